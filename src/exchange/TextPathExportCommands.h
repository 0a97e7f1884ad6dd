// The commands that turn the drawing into a job file and send it on: the
// layers are chosen, export preparation writes the job (path blocks and the
// laid-out text lines), arcs are fitted when that option is on, and the job
// goes to the export menu, the hand-off, the save-as menu or straight to the
// last format used. However they end, the job file is emptied and the
// screen's menus and tool bar come back; a job that went out nowhere gets
// its serial numbers back.
#pragma once

#include <string>

#include "drawing/ExportJob.h"
#include "foundation/base/CommandState.h"
#include "platform/Pascal.h"
#include "toolpath/LayerChoice.h"

namespace quor {

constexpr const char* kJobFile = "VekAR1.TMP";
constexpr const char* kFittedJobFile = "VekAR2.TMP";
constexpr const char* kCopiesFile = "VekAR3.TMP";

// Flags of ExportTextPaths: the low four bits the layer-dialog mode.
constexpr i32 kExportDialogMask = 15;
constexpr i32 kExportSaveAs = 0x40;
constexpr i32 kExportPrint = 0x80;
constexpr u8 kRangeDialogMode = 7;

constexpr int kArcOptionRecord = 42, kArcOptionByte = 116;
constexpr i16 kMsgNoPaths = 42, kMsgNoPathsLayers = 3151, kMsgNoPathsEmpty = 3152, kMsgNoPathsCommand = 3153;
constexpr i16 kMsgCopiesTitle = 3290, kMsgCopiesLabel = 3291;
constexpr TCommandCode kDirectMillCommand = 3189;

// The layer choice: the dialog (unless skipped) on the flags of record 19
// and the remembered range text; the list from the range text in mode 7,
// else from the flags. False when the dialog was cancelled.
bool ExportLayerChoice(u8 mode, bool skipDialog, TLayerChoiceFlags& flags, TLayerList& list);

void ExportTextPaths(i32 flags);
// 3196 and 3189 on route 0: the last format again, without questions.
void DirectMachineExport();
// 3186: several copies of the job in one file, their serial numbers counting.
void RepeatedTextExport();
// 3184 and 3185: DIN/ISO dialects 117 and 107.
void DinIsoPresetExport(TCommandCode code);
// The CAM-sort workspace's export of its prepared job.
void SortWorkspaceExport();
void SaveAsMenu(const std::string& jobFile);
// The box after a preparation that produced no path.
void NoPathsMessage();
// Its text (CR LF between the parts).
std::string NoPathsText();

// A pull-down's export code: prepared as ExportTextPaths(7) prepares, then
// run as the export menu's entry. An import code: as the import menu's.
void ExportFormatCommand();
void ImportFormatCommand();

// The main loop's 3189: the direct export on route 0, else the hand-off.
void DirectMillCommand();

}  // namespace quor
