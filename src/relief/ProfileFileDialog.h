// The profile file dialog of the relief tools: a window at the right edge
// of the screen in which the user shapes a parametric profile by five values
// with a live preview, opens a profile file of the project folder, draws
// one with the polyline profile editor, or saves the current profile under
// a new name. The five values are remembered per profile kind in parameter
// record 45; the files written carry them in their header
// (relief/ProfileFileHeader).
#pragma once

#include <array>
#include <string>

#include "foundation/screen/ScreenAreas.h"
#include "platform/Pascal.h"
#include "relief/ProfileFileHeader.h"
#include "ui/ScreenWindows.h"

namespace quor {

constexpr i16 kMsgProfileDialogTitle = 2168, kMsgProfileValueLabel1 = 2169, kMsgProfileStepper1 = 2165,
              kMsgProfileStepper4 = 568, kMsgProfileStepper5 = 569, kMsgProfileEditorButton = 1936;
constexpr i16 kProfileDialogHelp = 7806;
constexpr i32 kProfileDialogRows = 21, kProfileDialogButtons = 12;
// Buttons: 0 title strip, 1 cancel, 2 OK, 3 save as, 4 open, 5 help, 6..10
// the value rows, 11 the editor.
constexpr i32 kPdTitle = 0, kPdCancel = 1, kPdOk = 2, kPdSaveAs = 3, kPdOpen = 4, kPdHelp = 5, kPdFirstValue = 6,
              kPdEditor = 11;

struct ProfileDialogState {
    TScreenWindow window;
    i16 valueColumn = 0, firstValueRow = 0;
    TProfileValues values{};
    TButtonRec preview{};
    std::array<TButtonRec, kProfileDialogButtons> buttons{};
    std::string name;
    u8 kind = 0;
};
// The open dialog's state; null outside it.
extern ProfileDialogState* ActiveProfileDialog;

// The screen mapping of the preview: x' = left + scale (x - minX), y' =
// bottom - scale (y - minY).
struct TProfilePreviewFit {
    f64 scale = 0, minX = 0, minY = 0;
    i32 left = 0, bottom = 0, top = 0, right = 0;
    bool ok = false;
};
// The fit of the shape of the values in the preview box (the extent of the
// shape with its appended half-width record, y from 0 at least; none below
// 0.01 of width or height).
TProfilePreviewFit ProfilePreviewFitOf(const TButtonRec& box, const TProfileValues& values, u8 kind);

// The bare name of a file of the project folder, else the full name, with
// slashes as the screen shows paths: the caption of a profile dialog.
std::string ProfileCaptionName(const std::string& name);
// A point mark of a profile preview: type 8 a small frame, else a cross.
void DrawProfileMark(i32 type, i32 x, i32 y);
// The window and its buttons at a place (x from ScreenWidth - 328, y from
// ViewTop + 15 unless dragged).
void LayOutProfileDialog(ProfileDialogState& s, i16 top);
void DrawProfileShapePreview(const ProfileDialogState& s);
// A save-mode file choice of kind 5 in the project folder; empty when the
// user cancelled. An existing file of the name stays until the new profile
// replaces it.
void ChooseProjectSaveName(std::string& name);
// Result 1 (a file opened or drawn), 2 (OK) or 3 (cancelled); the name and
// the values are handed back in every case.
i16 ProfileFileDialog(std::string& name, TProfileValues& values, u8 kind);
// Kinds 0, 1 and 3 (3 numbered and shaped like 1); any other kind returns
// at once. The panel is the caller's preview panel (used when its right
// edge lies right of its left edge).
void ChooseProfileFile(std::string& name, i32 maxLength, const TScreenWindow& panel, u8 kind);

}  // namespace quor
