// The multi-axis output of the projection workspace (command 8850, only in
// the multi-axis mode): the results of the multi-axis projection gathered,
// converted for the chosen machine kind (XYZ, XYZB over a lying mould,
// XYZBC beside a standing mould) and exported as a DIN/ISO program with
// the machine's angle words, or copied into a drawing layer.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "projection/ProjectionSettings.h"

namespace quor {

constexpr const char* kMultiAxisGatherFile = "VekAR3.TMP";
constexpr const char* kMultiAxisHelpDocument = "MAchsen.rtf";
// Texts: the menu's two explanation lines, title and entries, the mould
// dialogs' titles and labels, the conversion's status, the collision
// notice and the notice for a damaged machine kind.
constexpr i16 kMsgOutputLine1 = 2958, kMsgOutputLine2 = 2959, kMsgMultiAxisOutputTitle = 2960, kMsgOutputXyz = 2961,
              kMsgOutputLying = 2962, kMsgOutputStanding = 2963, kMsgOutputLeft = 2964, kMsgOutputRight = 2965,
              kMsgOutputExport = 2966, kMsgOutputCopy = 2967, kMsgOutputHelp = 2396;
constexpr i16 kMsgBMax = 2970, kMsgBMin = 2971, kMsgCMax = 2972, kMsgCMin = 2973, kMsgMouldTurn = 2976,
              kMsgMouldDistance = 2984, kMsgTravelHeight = 2985, kMsgConverting = 193;
constexpr i16 kMsgCollision = 29002, kMsgCollision2 = 29003, kMsgMachineKindDamaged = 29004;

// The dialogs: false when cancelled; OK stores the values (angles in
// radians) in the record, which the menu then writes.
bool LyingMouldDialog(TProjectionSettings& s);
bool StandingMouldDialog(i16 side, TProjectionSettings& s);
// The conversion of the source file into the result file by the record's
// machine kind, with the DIN/ISO settings it sets and the collision
// notice. False (a notice, an empty result) for a kind outside 1..4.
bool ConvertMultiAxisFile(const std::string& source, const std::string& result, const TProjectionSettings& s);
// VekAR1.TMP into a drawing layer the user picks (appended, replaced, or
// nothing when the layer holds data).
void CopyResultToLayer();
// The help document "MAchsen.rtf" of the program directory.
void MultiAxisHelp();
// The DIN/ISO export of VekAR1.TMP (the stored dialect, or picked) with the
// angle words of the record's machine kind.
void MultiAxisExportMenu(TProjectionSettings& s);
// 8850.
void MultiAxisOutputMenu(TProjectionSettings& s);

}  // namespace quor
