// The CAM-sort workspace (command 9918, left by 9900): finished parts laid
// out as objects in the work file "CAMSortDat.TM1" and their path blocks
// put into one machining order. The workspace loop with its command table,
// the object table, the settings record, the stored arrangements (.FPR),
// the object list text and the new, load and save commands.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "foundation/base/CommandState.h"
#include "foundation/files/VectorRecords.h"
#include "jobs/CamSortSettings.h"
#include "platform/Pascal.h"
#include "shell/CamSortData.h"
#include "shell/MainLoop.h"

namespace quor {

constexpr i16 kCamSortMenuSet = 18;
constexpr const char* kCamSortPicture = "M8-CamSort.gif";
constexpr TCommandCode kCamSortCommand = 9918, kCamSortLeave = 9900;
constexpr int kCamSortLoadFolderRecord = 50, kCamSortSaveFolderRecord = 11;
constexpr i16 kMsgCamSortNoObjects = 42, kMsgCamSortSaveFirst = 3716, kMsgCamSortNewQuestion = 3717;
constexpr i16 kMsgObjectListEmpty = 3708, kMsgObjectListTitle = 3709, kMsgObjectListReference = 3626;
constexpr i16 kMsgArrangementRefused = 3721;

// One object of the work file (header index, size with the header, extent,
// count record, name, reference record).
using TCamSortObjectEntry = TCamSortObject;

// The name records of an object: kinds 95, 94, 93 with 36 characters.
inline void EncodeObjectName(const std::string& name, std::array<TVectorRecord, 3>& records) {
    EncodeCamSortName(name, records);
}
inline std::string DecodeObjectName(const std::array<TVectorRecord, 3>& records) { return DecodeCamSortName(records); }

// The view of the work file by the display style, then the labels; with
// the view at the layout limits.
void RedrawCamSort();
void RedrawCamSortAtLimits();

// The settings of record 76 and the shared state the dialogs edit.
TCamSortSettings CamSortSettingsFromState();
void CamSortStateFromSettings(const TCamSortSettings& s);

// The object list text: a title naming the reference mode, a rule, an
// empty line and one line per object.
std::vector<std::string> ObjectListLines(const std::vector<TCamSortObjectEntry>& table, i16 referenceMode);
// 3416: written into "CAMSortWZ.TXT" and shown.
void WriteObjectList();

// 3413, 3414, 3420. Save returns whether the file was written.
void LoadArrangementCommand();
bool SaveArrangementCommand();
void NewArrangementCommand();

// A command of the workspace provided by another module (the object
// commands): registered over the workspace's own answer.
void RegisterCamSortCommand(TCommandCode first, TCommandCode last, TCommandHandler handler);
TCommandHandler CamSortHandlerOf(TCommandCode code);

// The workspace loop; runs until 9900 (or the quit command).
void CamSortWorkspace();
// 9918 from the main loop: the drawing's view set aside around the loop.
void CamSortWorkspaceCommand();

}  // namespace quor
