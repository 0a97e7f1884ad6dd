// The tool-changer stations of the machine setup: the changer settings with
// the positions of one station at a time (ToolChangerSetup), and the tool
// lengths of eight stations at a time (ToolLengthTable). Both edit the
// caller's setup directly and always write it to record 22 when they end
// (right mouse button or F1); there is no cancel.
#pragma once

#include "foundation/screen/ScreenAreas.h"
#include "machine/MachineSetupRecord.h"
#include "platform/Pascal.h"

namespace quor {

enum : i16 {
    kMsgStationLengthLabel = 943,
    kMsgChangerPresent = 945,
    kMsgChangerCaption = 946,
    kMsgChangerCount = 980,
    kMsgChangerLength = 1066,
    kMsgStationNumber = 1067,
    kMsgStationX = 1068,
    kMsgStationY = 1069,
    kMsgStationZ = 1070,
    kMsgStationX2 = 1071,
    kMsgStationY2 = 1072,
    kMsgLengthTableCaption = 1073,
    kMsgTeachStation = 1608,
    kMsgTeachApproach = 1609,
};

constexpr i16 kToolStationFirst = 1, kToolStationLast = 99;
// The first station the length table shows: 1..92 (rows n..n+7).
constexpr i16 kLengthTableRows = 8, kLengthTableLastStart = 92;

// The four arrow buttons of both dialogs, top to bottom.
enum : int { kStationArrowBackFar, kStationArrowBack, kStationArrowOn, kStationArrowOnFar, kStationArrows };

// The station shown after an arrow of ToolChangerSetup: -1 not below 1,
// -5 (below 7: 1), +5 (above 93: 99), +1 not above 99.
i16 StepShownStation(i16 station, int arrow);
// The first station of ToolLengthTable after an arrow: -1 not below 1,
// -8 (at 9 or below: 1), +8 (at 84 or above: 92), +1 not above 92.
i16 StepLengthTableStart(i16 first, int arrow);

// Where the dialogs lie on the current screen.
struct TToolStationsFrame {
    i32 left = 0, top = 0, right = 0, bottom = 0;
    i32 labelColumn = 0, valueColumn = 0;
    i32 upperTop = 0, upperBottom = 0;  // changer settings box (setup dialog only)
    i32 boxTop = 0, boxBottom = 0;      // station or length box
    i32 firstRow = 0;                   // character row of the box's first field
    i32 upperFirstRow = 0;              // character row of the changer settings' first field
};
TToolStationsFrame ToolChangerSetupFrame();
TToolStationsFrame ToolLengthTableFrame();
TButtonRec StationArrowRect(const TToolStationsFrame& frame, int arrow);

void ToolChangerSetup(TMachineSetup& setup);
void ToolLengthTable(TMachineSetup& setup);

}  // namespace quor
