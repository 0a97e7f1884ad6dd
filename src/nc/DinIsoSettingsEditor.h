// The DIN/ISO settings screen: the controller in use with its NC file
// extension, nine general values of record 14 and the controller's own
// options. Every edit goes to a working copy; only OK writes record 14.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "foundation/screen/ScreenAreas.h"
#include "nc/DinIsoSettings.h"
#include "ui/ParamDialog.h"
#include "ui/ScreenWindows.h"

namespace quor {

constexpr int kDinIsoEditorButtons = 17;
// Buttons: 0 title strip, 1 small cancel icon, 2 small OK icon, 3 options,
// 4 OK, 5 cancel, 6 dialect name, 7 extension, 8..16 the value rows.
constexpr int kEdTitle = 0, kEdCancelIcon = 1, kEdOkIcon = 2, kEdOptions = 3, kEdOk = 4, kEdCancel = 5,
              kEdDialect = 6, kEdExtension = 7, kEdFirstRow = 8, kEdLastRow = 16;

struct TDinIsoEditorState {
    i16 left = 0, top = 0, right = 0, bottom = 0;  // content: the window below its title bar
    TScreenWindow window;
    std::array<TButtonRec, kDinIsoEditorButtons> buttons{};
    u8 result = 0;  // 0 running, 2 OK, 3 cancel
    TDinIsoSettings work{};
    ShortString<kDinIsoNameLength> shownName;
    i32 shownDialect = 0;
    i32 layoutWidth = 350;
};

// The open screen's state; null while it is closed.
extern TDinIsoEditorState* DinIsoEditor;

// Runs the screen on record 14: after OK the dialect of the working copy
// (also written as CurrentDialect with the rest of record 14), after cancel
// -1 and record 14 unchanged. With no dialect stored the strip is empty and
// OK opens the picker first; no choice there keeps the screen open.
// Without a window nothing can be chosen (-1).
TDinIsoDialect EditDinIsoSettings();

// The window and buttons of the screen where it opens.
void LayoutDinIsoEditor(TDinIsoEditorState& st);
// The character cell of value row `button` (8..16).
i32 DinIsoEditorValueColumn(const TDinIsoEditorState& st);
i32 DinIsoEditorRow(const TDinIsoEditorState& st, int button);

// The road of an export that does not fix its dialect.
TDinIsoDialect PickDinIsoDialect();

// The options dialog of the shown dialect on the working copy.
void EditDialectOptions();

// The options form of dialect d: the dialog's fields with the values of s,
// and how each field is stored back. No form (false) for 74, 75, 101..103.
struct TDialectOptionsForm {
    std::array<TParamField, kParamOutputRecord> fields{};
    int count = 0;
    i16 helpNumber = 7800;
    std::vector<std::function<void(const TParamField&, TDinIsoSettings&)>> store;
};
bool BuildDialectOptionsForm(const TDinIsoSettings& s, TDinIsoDialect d, TDialectOptionsForm& form);
// Writes the fields back into s (lists rounded).
void StoreDialectOptionsForm(const TDialectOptionsForm& form, TDinIsoSettings& s);

// The texts of the numbering modes 0..4.
std::string NumberingModeText(int mode);

void InitDinIsoSettingsEditor();

}  // namespace quor
