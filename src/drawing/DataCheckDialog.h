// The frame every edit command runs first: the selection merged back into
// the current layer, an empty layer refused, and the layer checked for data
// the command cannot handle (path-block records, 3D points, contours tied
// to machining properties), which the user may strip, keep or cancel on.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

// Check flags of ConfirmDataCleanup and PrepareCurrentLayer.
constexpr u8 kCheckPathRecords = 1;
constexpr u8 kCheck3DRecords = 2;
constexpr u8 kCheckPropertyLinks = 4;

// ConfirmStripPathRecords and ConfirmFlatten3D results.
constexpr int kCleanupCancelled = 1;
constexpr int kCleanupKept = 2;
constexpr int kCleanupDone = 3;
constexpr int kCleanupNothing = 4;

// Message texts of the checks.
constexpr u16 kMsgCheckCaption = 1505;
constexpr u16 kMsgPathRecordsFound = 1632;
constexpr u16 kMsg3DRecordsFound = 1633;
constexpr u16 kMsgBothFound = 1634;
constexpr u16 kMsgStripQuestion = 1083;
constexpr u16 kMsgCheckCancel = 609;
constexpr u16 kMsgCheckKeep = 1493;
constexpr u16 kMsgCheckStrip = 134;
constexpr u16 kMsgLinksQuestion1 = 1018;
constexpr u16 kMsgLinksQuestion2 = 1019;

// True when the command may go on. The selection is merged into the current
// layer first; when that append fails the selection stays as it was and the
// result is false, with the file error pending in CamError.
bool PrepareCurrentLayer(u8 flags);
// True to go on (stripped or unchanged), false when cancelled (then the
// mouse button code is 4, as after a right click).
bool ConfirmDataCleanup(const std::string& file, i16 colour, u8 flags);
// The path-block question alone: 4 nothing to ask, 3 stripped, 2 kept,
// 1 cancelled.
int ConfirmStripPathRecords(const std::string& file);
// The 3D question alone: 3 nothing to ask or flattened, 2 kept, 1 cancelled.
int ConfirmFlatten3D(const std::string& file);
// Clears the links of contours to machining properties: the plain marks
// (-3, -5, -10, -11) without a question, any other after one question for
// the whole file. False when the user answered no.
bool ClearPropertyLinks(const std::string& file, i16 colour);

}  // namespace quor
