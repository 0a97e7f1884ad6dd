// The screen pieces around a machine run: the run window at the right edge
// (part, counter, progress in percent and mm, elapsed, remaining and total
// time, feeds, tool; a click asks whether to abort), the summary panel of
// the job's tool figures, the job drawn on the machine table, and the bar
// gauge of the jog dialog's step sizes. The report of machine failures is
// machine/MachineReport.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "foundation/screen/ScreenAreas.h"
#include "machine/MachineSetupRecord.h"
#include "ui/ScreenWindows.h"

namespace quor {

// Texts of the run window and the summary.
enum : i16 {
    kMsgRunAbort = 29,
    kMsgRunEscEnds = 371,
    kMsgRunTitle = 827,
    kMsgRunPart = 828,
    kMsgRunProgress = 829,
    kMsgRunCounter = 830,
    kMsgRunTool = 834,
    kMsgRunTimes = 2471,
    kMsgRunFeeds = 2472,
    kMsgSummaryToolCount = 2466,
    kMsgSummarySecondCount = 2467,
    kMsgSummaryStation = 2468,
    kMsgSummaryMeasuring = 2469,
    kMsgSummaryToolChange = 2470,
    kMsgSummaryFigureSum = 2721,
    kMsgSummaryFigureMax = 2722,
    kMsgMeasuringFirst = 1579,  // 1579..1581 for setup 395 = 1..3
};

// The values as last drawn, so that only changes are drawn again.
struct TRunShown {
    i16 partNumber = -1, counter = -1;
    f32 done = -1, total = -1;
    i32 percent = -1;
    f32 feedXY = -1, feedZ = -1;
    i32 tool = -1;
};

// The value lines of the run window, top to bottom.
enum : int {
    kRunLinePart, kRunLineCounter, kRunLinePercent, kRunLineDone, kRunLineTotal, kRunLineElapsed,
    kRunLineRemaining, kRunLineTotalTime, kRunLineFeedXY, kRunLineFeedZ, kRunLineTool, kRunLines
};

// Owned by the caller: part number 1, counter 0 and the rest 0 before the
// window opens; done, total, feeds, tool and the counters while the job runs.
struct TRunProgress {
    i16 partNumber = 1;
    i16 counter = 0;
    f32 done = 0;
    f32 total = 0;
    f32 feedXY = 0;
    f32 feedZ = 0;
    i32 tool = 0;
    bool abort = false;  // the user confirmed the abort question
    TRunShown shown;
    u32 startTick = 0, tickBucket = 0;
    i32 updateCount = 0;
    TScreenWindow window;
    i16 valueY[kRunLines] = {};        // top of each value line
    i16 valueLeft = 0, valueRight = 0;  // the value column
};

void OpenRunWindow(TRunProgress& progress);
// The abort question on a click, then at most every 2 s (unless forced) the
// values that changed and the time estimate.
void UpdateRunWindow(TRunProgress& progress, bool force);
// Whether input that UpdateRunWindow takes waits, after a pump: a key (Esc
// asks, others are dropped), the close box, the right button, the left one
// inside the window. Looks only, takes nothing and does not wait.
bool RunWindowStopWaiting(const TRunProgress& progress);
// The figures of a job the machine finished: the whole length done (100 %)
// and every value as it stands, drawn now, without looking at the input.
void ShowRunFinished(TRunProgress& progress);
void CloseRunWindow(TRunProgress& progress);

// The job's tool figures for the summary: the number of tools, a second
// count shown when positive, and one path figure per tool.
struct TJobToolData {
    i32 toolCount = 0;
    i32 secondCount = 0;
    std::vector<f32> figures;
};
void ShowJobSummary(const TMachineSetup& setup, const TJobToolData& job);

// What the placement picture needs of a job: its file (13-byte records) and
// its extent as two 9-byte records.
struct TJobHeader {
    std::string jobFile;
    TExtent2D extent{};
};
void ShowJobPlacement(const TJobHeader& job, const TMachineSetup& setup);

// A gauge of value against maximum in the rectangle, with the value in
// figures; an empty gauge for a maximum that is not above 0.
void DrawBarGauge(const TButtonRec& rect, f32 maximum, f32 value);

}  // namespace quor
