// The dental job's settings: the access prompt that guards them, the
// parameter menu with its dialogs (blank margin and scaling, the three
// milling stages, the tools, the NC positions) and the two settings dialogs
// of the workspace (view, connectors).
#pragma once

#include <span>
#include <string>

#include "dental/DentalJobFile.h"
#include "dental/DentalJobRecord.h"
#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

// The six digits that open the parameter menu.
constexpr const char* kDentalAccessCode = "807961";

// Message texts of the settings.
constexpr i16 kMsgDsAccessTitle = 625, kMsgDsAccessPrompt = 2526;
constexpr i16 kMsgDsParamMenuTitle = 3594;
constexpr i16 kMsgDsParamTools = 1683, kMsgDsParamSaveTools = 3597, kMsgDsParamLoadTools = 3598;
constexpr i16 kMsgDsParamMaterial = 3599, kMsgDsParamSaveJob = 3600, kMsgDsParamOk = 192;
constexpr i16 kMsgDsMaterialTitle = 3557, kMsgDsRoughingTitle = 3576, kMsgDsFinishingTitle = 3587;
constexpr i16 kMsgDsFineFinishingTitle = 3592;
constexpr i16 kMsgDsNcPositionsTitle = 30101, kMsgDsToolTableTitle = 540;
constexpr i16 kMsgDsViewSettingsTitle = 287, kMsgDsConnectorSettingsTitle = 2345;
constexpr i16 kMsgDsChoiceYes = 100, kMsgDsChoiceNo = 101;
// The roughing dialog's field of the cut-out contour's offset.
constexpr i16 kMsgDsCutOutOffset = 32136;

// Whether the code typed is the access code (compared in full after the
// DOS code-page conversion; letters come in as capitals).
bool DentalAccessCodeMatches(std::string text);
// Asks for the access code (the blank drawn first when redraw is set); true
// when the typed code matches.
bool DentalAccessPrompt(const TDentalJobParams& job, bool redraw);

// One field of the job's parameter dialogs. The dialog's range (min, max)
// and the fault range of the job checks (fault) stand side by side: a value
// the dialog accepts is never a fault.
enum class TDentalFieldStore : u8 { F32, I16, Bool, I16Less1 };
struct TDentalDialogField {
    i16 label;           // message text
    i16 offset;          // in TDentalJobParams
    TDentalFieldStore store;
    char kind;           // 'S' number, 'I' integer, 'A' choice
    f32 min, max;
    u8 decimals;
    TDentalRange fault;  // the range CheckDentalJobRanges refuses outside of
    i16 choices[3];      // message texts of an 'A' field (0 none; 100/101 the yes-no pair)
};
enum class TDentalDialog : u8 { Material, Roughing, Finishing, FineFinishing };
std::span<const TDentalDialogField> DentalDialogFields(TDentalDialog d);

// The value a field shows for the job, and the job field written from a
// dialog value (integer and choice values rounded; a choice of the yes-no
// pair stores entry 2 as true; VFRGEGE shown as its value + 1).
f32 DentalFieldValue(const TDentalJobParams& job, const TDentalDialogField& f);
void StoreDentalField(TDentalJobParams& job, const TDentalDialogField& f, f32 value);

// Each runs its dialog and writes the fields into the job only when the
// dialog is accepted (true).
bool MaterialDialog(TDentalJobParams& job);
bool RoughingDialog(TDentalJobParams& job);
bool FinishingDialog(TDentalJobParams& job);
bool FineFinishingDialog(TDentalJobParams& job);
// The tool table (parameter record 15) for the dental tools; stored on OK.
void DentalToolDialog();
// Start (X, Y), end (X, Y) and safety height of the DIN/ISO settings
// (parameter record 14, bytes 0, 4, 12, 16, 20); stored on OK.
bool NcPositionsDialog();

// The parameter menu's list (eleven entries, at the screen's right edge 32
// pixels below the top strip) with an entry marked.
constexpr i16 kDentalParameterEntries = 11;
void DentalParameterMenuList(TMenuList& list, i16 marked);
// The parameter menu over the working copy: true when it was left with OK
// (the job then stored as record 75), false when closed without a choice
// (nothing stored; the working copy keeps the dialogs accepted).
bool DentalParameterMenu(TDentalJobParams& job);
bool DentalParameters(TDentalJobParams& job);

// The view settings (ruler, TURNSTEP, preview cell, PLACEVAL): true on OK,
// which writes record 3 byte 85, the job (record 75) and the project
// table's copies. previewChanged: the preview cell size changed.
bool DentalViewSettingsDialog(TDentalJobParams& job, bool& previewChanged);
// The connector settings (CONNDIAM, CONNSEGS, VIEWOPT, CONNZOFF, CONNEXT);
// record 75 written on OK.
void ConnectorSettingsDialog(TDentalJobParams& job);

// The commands: 1097 view settings (the caches deleted when the preview
// cell changed), 3518 connector settings, and entry 2 of the settings menu.
void DentalViewSettingsCommand();
void ConnectorSettingsCommand();
void DentalParametersEntry();

}  // namespace quor
