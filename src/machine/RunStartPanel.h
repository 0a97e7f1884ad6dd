// The choice of where a run or graphic output begins: a small menu (a start
// chosen in the start panel, or one path only), the start panel beside the
// drawing view with the job drawn in it, and the panel's ways to place the
// start without stepping (a typed milled distance, a picked contour or
// segment). The steps themselves work on the job file in RunStartChoice;
// this side draws and asks.
#pragma once

#include <array>
#include <string>

#include "foundation/files/VectorRecords.h"
#include "machine/MachineJob.h"
#include "machine/MachineSetupRecord.h"
#include "platform/Pascal.h"
#include "ui/MenuLists.h"
#include "ui/OwnButtons.h"

namespace quor {

// Texts of the start choice.
enum : i16 {
    kMsgRunStartPickPoint = 32,
    kMsgRunStartPickContour = 45,
    kMsgRunStartRowArray = 842,  // 842..846: the labels of the rows of buttons 12..16
    kMsgRunStartArrayTitle = 847,
    kMsgRunStartArrayColumn = 848,
    kMsgRunStartArrayRow = 849,
    kMsgRunStartPathTitle = 850,
    kMsgRunStartPathDepths = 851,
    kMsgRunStartPathField = 852,
    kMsgRunStartDepthField = 853,
    kMsgRunStartTitle = 854,
    kMsgRunStartMenuTitle = 2437,
    kMsgRunStartOnePath = 2438,
    kMsgRunStartMenuHelp = 2439,  // 2439..2441
    kMsgRunStartOnePathTitle = 2442,
    kMsgRunStartDistanceTitle = 32640,
    kMsgRunStartDistanceLabel = 32641,
    kMsgRunStartMinusContour = 32642,
    kMsgRunStartPlusContour = 32643,
};

// The panel's 17 buttons.
enum : int {
    kRunStartSmaller = 1, kRunStartGauge = 2, kRunStartLarger = 3,
    kRunStartMinusMm = 4, kRunStartPlusMm = 5, kRunStartMinusPos = 6, kRunStartPlusPos = 7,
    kRunStartMinusContour = 8, kRunStartPlusContour = 9, kRunStartCancel = 10, kRunStartOk = 11,
    kRunStartArray = 12, kRunStartPath = 13, kRunStartDepth = 14, kRunStartPickContourButton = 15,
    kRunStartPickPointButton = 16, kRunStartDistance = 17, kRunStartButtons = 17,
};

// What the open panel keeps.
struct TRunStartPanel {
    TMachineJob* job = nullptr;
    const TMachineSetup* setup = nullptr;
    u8 step = 9;       // index into the jog steps
    u8 group = 1;      // 1 step size, 2 mm, 3 records, 4 contours
    u8 result = 0;     // 0 running, 2 OK, 3 cancelled
    i32 cutDepths = 1;
    i32 shownStart = 0;     // the start the drawing shows
    f32 distance = 0;       // the last distance typed, mm
    bool markerShown = false;
    f32 markerX = 0, markerY = 0;
};

// The menu of the start choice at (x, y) (the window opens 32 pixels higher);
// help holds its three help lines.
TMenuList RunStartChoiceMenu(i16 x, i16 y, const std::array<ShortString<39>, 11>& help);
std::array<ShortString<39>, 11> RunStartChoiceHelp();

// True when a start was chosen; the job's start and end fields are set.
bool ChooseRunStart(const TMachineSetup& setup, TMachineJob& job);
// The start panel: true on OK (the edited start kept), false otherwise
// (the saved start back).
bool RunStartPanel(TMachineJob& job, const TMachineSetup& setup);
// How long a held step button waits before it acts again, ms: 800 before
// the first repetition, then 50.
u32 PanelButtonRepeatWait(bool firstRepetition);
// Where the panel's button k (1..17) lies on the screen.
TButtonRec RunStartButtonRect(int k);

// Draws the job's records between two indices (lines and moves) in a
// colour, then moves the start marker to record to.
void DrawPathStretch(TRunStartPanel& panel, i32 from, i32 to, i16 colour);
// The view zoomed to the job, the job drawn, the part before the saved
// start in the done colour.
void DrawStartPreview(TRunStartPanel& panel);
// The dialog of the milled distance to start from, and the start at that distance.
void StartByDistance(TRunStartPanel& panel);
// A point picked in the view: the start at its nearest segment of the start
// path (segmentStart) or at that segment's contour.
void PickStartInView(const std::string& prompt, bool segmentStart, TRunStartPanel& panel);
// A number typed into a 10-character box at (column, row): Enter 2, Esc 3
// or the field's other results in result; a value outside minimum..maximum
// (or not a number) is refused with a beep and edited again. The value is
// written back limited to the range.
void EditNumberField(f32& value, i16 column, i16 row, u8& result, u8 decimals, f32 minimum, f32 maximum);

}  // namespace quor
