/*
 * Shows the progress of a running job at the right edge of the screen, and also draws a job
 * summary, the job's place on the machine and a bar gauge. OpenRunWindow has to come first: it
 * sets the line positions that later drawing uses and records in shown what is on the screen.
 * UpdateRunWindow handles requests to stop, which it reports through abort in the shared
 * TRunProgress, and redraws changed values when a two-second boundary is crossed. ShowRunFinished
 * brings the display to its end state before CloseRunWindow removes the window.
 */
#include "machine/RunWindow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "foundation/base/CamState.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/ColorScheme.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/Icons.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/screen/SystemBoxes.h"
#include "foundation/screen/CharCells.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewDraw.h"
#include "machine/MachineReport.h"
#include "ui/ButtonBox.h"
#include "ui/Frames.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr i32 kRunWindowWidth = 175;
constexpr i32 kRunRowHeight = 16;

std::string RunText(i16 n, i16 len = kMessageTextLength) { return MessageText(n, i16(-len)); }

std::string RunFixed(f32 v, int decimals) {
    if (!std::isfinite(v)) return "-";
    // Large enough for the longest f32: a sign, 39 digits, the point and the 3 decimals used here
    // make 44 characters and the closing zero.
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, f64(v));
    return buf;
}

// A value right-aligned in its line of the value column, on the window's
// own colour.
void RunWindowValue(const TRunProgress& p, int line, const std::string& text) {
    HideMouseCursor();
    const i32 y = p.valueY[line];
    // The whole line is cleared first, so a shorter number leaves nothing of a longer one. valueY
    // comes from RunWindowGroup, which must have run for this line.
    GdiFillRect(p.valueLeft, y, p.valueRight, y + kRunRowHeight - 1, SchemeColor510);
    SetBkOpaque(false);
    SetDrawColor(kBlack);
    const i32 w = TextWidthCurrent(text);
    // A text wider than the column starts at its left edge and doesn't run into the icons.
    TextOutDos(std::max<i32>(p.valueLeft, p.valueRight - w), y, text);
    CopyPenMode();
}

// One group: a raised frame with its title on the first row and the value
// lines under it, each led by an icon or a short label. Gives the y below.
i32 RunWindowGroup(TRunProgress& p, i32 y, const std::string& title,
                   std::initializer_list<std::pair<int, const char*>> lines, bool iconLabels) {
    const i32 l = p.window.left + 4, r = p.window.right - 4;
    // Three lines make the frame 16 * 4 + 4 = 68 pixels high, and the next group begins 72 below
    // this one.
    const i32 bottom = y + kRunRowHeight * (1 + i32(lines.size())) + 4;
    DrawRaisedFrame(l, y, r, bottom);
    SetBkOpaque(false);
    SetDrawColor(kBlack);
    TextOutDos(l + 4, y + 2, title);
    i32 ly = y + 2 + kRunRowHeight;
    for (const auto& [line, label] : lines) {
        // Remembered for RunWindowValue, which later draws into this line without knowing the
        // group.
        p.valueY[line] = i16(ly);
        if (iconLabels) {
            DrawNamedBitmap(l + 4, ly, 16, 16, label, kSrcCopy);
        } else {
            SetDrawColor(kBlack);
            TextOutDos(l + 6, ly, label);
        }
        ly += kRunRowHeight;
    }
    CopyPenMode();
    return bottom + 4;
}

void RunWindowTimes(const TRunProgress& p) {
    TRunTimes t;
    // Without an estimate the times already on the screen stay.
    if (!EstimateRunTimes(p.done, p.total, TickCount() - p.startTick, t)) return;
    RunWindowValue(p, kRunLineElapsed, FormatRunTime(t.elapsedMs));
    RunWindowValue(p, kRunLineRemaining, FormatRunTime(t.remainingMs));
    RunWindowValue(p, kRunLineTotalTime, FormatRunTime(t.totalMs));
}

i32 RunPercent(f32 done, f32 total) {
    // A total of 0 gives infinity or NaN, which is shown as 0 percent.
    const f64 v = f64(done) / f64(total) * 100.0;
    return std::isfinite(v) ? Round(f32(v)) : 0;
}

}  // namespace

void OpenRunWindow(TRunProgress& p) {
    HideMouseCursor();
    TScreenWindow& w = p.window;
    w = TScreenWindow{};
    w.left = i16(ScreenWidth - kRunWindowWidth);
    w.right = ScreenWidth;
    // The window is 448 pixels high. On a screen of 480 it ends at 452 when it starts at 4, but at
    // 500 it would run off the bottom if it started at 52.
    w.top = i16(ScreenHeight <= 550 ? 4 : 52);
    w.rows = 28;
    w.bottom = i16(w.top + 28 * kRunRowHeight);
    OpenScreenWindow(w);
    DrawPlainButton(w.left, w.top, w.right, RunText(kMsgRunTitle, 15), w.bottom);
    p.valueLeft = i16(w.left + 28);
    p.valueRight = i16(w.right - 12);
    i32 y = w.top + 30;
    y = RunWindowGroup(p, y, RunText(kMsgRunPart), {{kRunLinePart, ""}}, false);
    y = RunWindowGroup(p, y, RunText(kMsgRunCounter), {{kRunLineCounter, ""}}, false);
    y = RunWindowGroup(p, y, RunText(kMsgRunProgress),
                       {{kRunLinePercent, "Prozent"}, {kRunLineDone, "Millimeter"}, {kRunLineTotal, "Summe"}}, true);
    y = RunWindowGroup(p, y, RunText(kMsgRunTimes, 20),
                       {{kRunLineElapsed, "ZeitVerstrichen"}, {kRunLineRemaining, "ZeitBenoetigt"},
                        {kRunLineTotalTime, "Summe"}},
                       true);
    y = RunWindowGroup(p, y, RunText(kMsgRunFeeds, 20), {{kRunLineFeedXY, "xy"}, {kRunLineFeedZ, "z"}}, false);
    y = RunWindowGroup(p, y, RunText(kMsgRunTool), {{kRunLineTool, "Werkzeug"}}, true);
    SetBkOpaque(false);
    SetDrawColor(kMarkColour);
    TextOutDos(w.left + 8, y, RunText(kMsgRunEscEnds, 17));
    CopyPenMode();

    // These calls need the positions set by the groups above, so they can't come earlier.
    RunWindowValue(p, kRunLinePart, std::to_string(p.partNumber));
    RunWindowValue(p, kRunLineCounter, std::to_string(p.counter));
    RunWindowValue(p, kRunLinePercent, "0");
    RunWindowValue(p, kRunLineDone, RunFixed(p.done, 0));
    RunWindowValue(p, kRunLineTotal, RunFixed(p.total, 0));
    RunWindowValue(p, kRunLineElapsed, "0");
    RunWindowValue(p, kRunLineRemaining, "0");
    RunWindowValue(p, kRunLineTotalTime, "0");
    RunWindowValue(p, kRunLineFeedXY, RunFixed(p.feedXY, 3));
    RunWindowValue(p, kRunLineFeedZ, RunFixed(p.feedZ, 3));
    RunWindowValue(p, kRunLineTool, std::to_string(p.tool));
    // The clock starts after the window has been built, so building it doesn't count as running
    // time.
    p.startTick = TickCount();
    p.tickBucket = p.startTick / 2000;
    p.updateCount = 0;
    // Has to match the values just drawn, because later updates draw only what differs from shown.
    p.shown = TRunShown{};
    p.shown.partNumber = p.partNumber;
    p.shown.counter = p.counter;
    p.shown.done = p.done;
    p.shown.total = p.total;
    p.shown.percent = 0;
    p.shown.feedXY = p.feedXY;
    p.shown.feedZ = p.feedZ;
    p.shown.tool = p.tool;
    // The click that started the run must not be taken by UpdateRunWindow as a wish to stop.
    WaitButtonsReleased();
}

namespace {

// The values that changed since they were last drawn, and the times.
void RunWindowDrawValues(TRunProgress& p) {
    TRunShown& s = p.shown;
    if (p.partNumber != s.partNumber) {
        s.partNumber = p.partNumber;
        RunWindowValue(p, kRunLinePart, std::to_string(p.partNumber));
    }
    if (p.counter != s.counter) {
        s.counter = p.counter;
        RunWindowValue(p, kRunLineCounter, std::to_string(p.counter));
    }
    if (p.done != s.done) {
        s.done = p.done;
        const i32 percent = RunPercent(p.done, p.total);
        // The percent is redrawn only when its rounded number moves: going from 10.1 to 10.4
        // leaves the 10 alone.
        if (percent != s.percent) {
            s.percent = percent;
            char buf[16];
            std::snprintf(buf, sizeof buf, "%3d", percent);
            RunWindowValue(p, kRunLinePercent, buf);
        }
        RunWindowValue(p, kRunLineDone, RunFixed(p.done, 0));
        if (p.total != s.total) {
            s.total = p.total;
            RunWindowValue(p, kRunLineTotal, RunFixed(p.total, 0));
        }
    }
    if (p.feedXY != s.feedXY) {
        s.feedXY = p.feedXY;
        RunWindowValue(p, kRunLineFeedXY, RunFixed(p.feedXY, 3));
    }
    if (p.feedZ != s.feedZ) {
        s.feedZ = p.feedZ;
        RunWindowValue(p, kRunLineFeedZ, RunFixed(p.feedZ, 3));
    }
    if (p.tool != s.tool) {
        s.tool = p.tool;
        RunWindowValue(p, kRunLineTool, std::to_string(p.tool));
    }
    // Drawn without comparison, since the time goes on even when no other value changes.
    RunWindowTimes(p);
}

}  // namespace

namespace {

bool RunWindowHolds(const TRunProgress& p, i16 x, i16 y) {
    const TScreenWindow& w = p.window;
    return x >= w.left && x <= w.right && y >= w.top && y <= w.bottom;
}

}  // namespace

// Only looks and decides: it asks nothing and leaves abort alone. A waiting key of whatever kind
// is enough, while a left click counts only inside the window.
bool RunWindowStopWaiting(const TRunProgress& p) {
    return KeyBuffer.count > 0 || CloseRequested() || ButtonCode == 4 ||
           (ButtonCode == 2 && RunWindowHolds(p, MouseX, MouseY));
}

void UpdateRunWindow(TRunProgress& p, bool force) {
    i16 mx = 0, my = 0;
    ReadMouse(mx, my);
    const bool inWindow = RunWindowHolds(p, mx, my);
    // Esc ("<Esc> = end" under the values) asks the same question as a click.
    const bool esc = TakeEscKey();
    // The close box during a job asks the same question first; once the job
    // has ended on the machine the close goes on to the quit question.
    const bool close = !p.abort && TakeCloseRequest();
    if ((ButtonCode == 2 && inWindow) || ButtonCode == 4 || esc || close) {
        // Only a mouse button has to be released; Esc and the close box leave nothing held.
        if (!esc && !close) WaitButtonsReleased();
        if (AskQuestion(RunText(kMsgRunAbort))) p.abort = true;
        // The click is used up here, whatever the answer: a left click in
        // the window lies over the menu list, where the loop after the run
        // would take it for a choice (the job started again).
        ButtonCode = 0;
        // TakeCloseRequest has used up the request, so after a yes the close message is posted
        // again.
        if (close && p.abort) {
            Message m;
            m.msg = kWmClose;
            PostMainMessage(m);
        }
    }
    // A path without a length to show still takes Esc and the clicks above.
    if (!(p.total > 0)) return;
    // Ticks 2000 to 3999 give 1 and 4000 gives 2, so a redraw is due when a boundary is crossed,
    // which can be soon after opening.
    const u32 bucket = TickCount() / 2000;
    if (force || bucket != p.tickBucket) {
        ++p.updateCount;
        p.tickBucket = bucket;
    }
    if (!force && p.updateCount == 0) return;
    p.updateCount = 0;
    RunWindowDrawValues(p);
}

void ShowRunFinished(TRunProgress& p) {
    // The last update may lie before the end of the path, so the full length is set to show 100
    // percent.
    if (p.total > 0) p.done = p.total;
    p.updateCount = 0;
    p.shown.done = -1;  // the percent and the length drawn whatever they read
    p.shown.percent = -1;
    RunWindowDrawValues(p);
    PresentIfChanged(true);
}

void CloseRunWindow(TRunProgress& p) {
    // Leaves the final values readable for a moment.
    Delay(500);
    HideMouseCursor();
    CloseScreenWindow(p.window);
}

void ShowJobSummary(const TMachineSetup& setup, const TJobToolData& job) {
    const u8 type = EffectiveMachineType(setup);
    if (type == kMachineVhf || type == kMachineGravograph || type == kMachineRoland3D) return;
    std::array<std::string, 7> labels, values;
    auto trimmed = [](std::string s) {
        s.erase(0, s.find_first_not_of(' '));
        return s;
    };
    const u8 mode = setup.ToolLengthMode;
    labels[0] = RunText(kMsgSummaryMeasuring);
    // Modes 1 to 3 stand for three consecutive messages, so mode 2 takes the one after
    // kMsgMeasuringFirst. Other modes leave the value empty.
    values[0] = (mode >= 1 && mode <= 3) ? trimmed(MessageText(i16(kMsgMeasuringFirst + mode - 1), -8)) : "";
    labels[1] = RunText(kMsgSummaryToolChange);
    values[1] = MessageText(setup.ToolChangerPresent == 'J' ? kMsgYes : kMsgNo, -5);
    labels[2] = RunText(kMsgSummaryToolCount);
    values[2] = std::to_string(job.toolCount);
    // Without a second count, row 3 stays blank and the rows below keep their places.
    if (job.secondCount > 0) {
        labels[3] = RunText(kMsgSummarySecondCount);
        values[3] = std::to_string(job.secondCount);
    }
    // largest starts at 0, so it can't fall below that. Figures of 2, NaN and 5 give a sum of
    // 7.000 and a largest of 5.000.
    f32 sum = 0, largest = 0;
    for (f32 f : job.figures) {
        if (!std::isfinite(f)) continue;
        sum += f;
        largest = std::max(largest, f);
    }
    labels[4] = RunText(kMsgSummaryFigureSum);
    values[4] = RunFixed(sum, 3);
    labels[5] = RunText(kMsgSummaryFigureMax);
    values[5] = RunFixed(largest, 3);
    labels[6] = RunText(kMsgSummaryStation);
    values[6] = std::to_string(setup.SpindleStation);
    ShowInfoPanel(labels, values);
}

void ShowJobPlacement(const TJobHeader& job, const TMachineSetup& setup) {
    const TExtent2D& e = job.extent;
    const f32 travelX = setup.Travel[0], travelY = setup.Travel[1];
    for (f32 v : {e.min.x, e.min.y, e.max.x, e.max.y, travelX, travelY})
        if (!std::isfinite(v)) return;  // nothing sensible to place
    f32 dx = 0, dy = 0;
    JobPlacementOffset(setup, e, dx, dy);
    if (!std::isfinite(dx) || !std::isfinite(dy)) return;
    const f32 jx1 = e.min.x + dx, jy1 = e.min.y + dy, jx2 = e.max.x + dx, jy2 = e.max.y + dy;
    TExtent2D box{};
    // Zero and both corners go into the minimum and maximum, so negative travel or a job outside
    // the machine area still fits. With a travel of 300 and a job from -10 to 40, x runs from -10
    // to 300.
    box.min = TQ2RRecord{1, std::min({0.0f, travelX, jx1, jx2}), std::min({0.0f, travelY, jy1, jy2})};
    box.max = TQ2RRecord{5, std::max({0.0f, travelX, jx1, jx2}), std::max({0.0f, travelY, jy1, jy2})};
    ZoomToBox(box);
    // The areas are filled before the job's lines, which would otherwise be covered.
    FillWorldRect(0, 0, travelX, travelY, kMarkColour);
    FillWorldRect(jx1, jy1, jx2, jy2, 10);

    if (!job.jobFile.empty()) {
        TFile f;
        Assign(f, job.jobFile);
        Reset(f, 13, 0);
        if (f.IsOpen()) {
            SetDrawMode(kRopCopy, kBlack);
            SetLineStyle(0, 0xFFFF, 1);
            std::vector<TVectorRecord> block(5000);
            // Counted in records, not bytes, as are got and the block of 5000.
            i32 remaining = FileSize(f);
            while (remaining > 0) {
                u16 got = 0;
                BlockRead(f, block.data(), u16(std::min<i32>(remaining, 5000)), got);
                // A read that brings nothing ends the loop, because remaining would no longer
                // fall.
                if (got == 0) break;
                remaining -= got;
                for (i32 k = 0; k < got; ++k) {
                    const TVectorRecord& r = block[std::size_t(k)];
                    // The file holds the job's own coordinates, so each point needs the same
                    // offset as the corners.
                    if (r.kind == 11) ViewMoveTo(r.x + dx, r.y + dy);
                    else if (r.kind == 10 || r.kind == 12) ViewLineTo(r.x + dx, r.y + dy);
                }
            }
            Close(f);
            CopyPenMode();
        }
    }

    ClearPromptArea();
    CellText(1, 2, "   OK   ", 10, kBlack, false);
    CellText(10, 2, " Error! ", kMarkColour, kBlack, false);
    auto corner = [](f32 x, f32 y) { return RunFixed(x, 3) + " / " + RunFixed(y, 3); };
    SetDrawColor(kBlack);
    DrawPointMark(2, jx1, jy1);
    DrawPointMark(2, jx2, jy2);
    DrawLabelAt(corner(jx1, jy1), kBlack, true, jx1, jy1);
    DrawLabelAt(corner(jx2, jy2), kBlack, false, jx2, jy2);
}

void DrawBarGauge(const TButtonRec& r, f32 maximum, f32 value) {
    HideMouseCursor();
    // The bar keeps a pixel free at each side. A gauge from 886 to 986 has 98 pixels to fill, and
    // half the maximum fills 49 of them, 887 to 935.
    const i32 w = r.right - r.left - 2;
    i32 filled = 0;
    if (maximum > 0 && std::isfinite(value)) {
        const f64 f = f64(w) / f64(maximum) * f64(value);
        // A value above the maximum fills the bar and a negative one leaves it empty; the number
        // printed over it isn't limited.
        filled = std::isfinite(f) ? i32(std::clamp<f64>(std::nearbyint(f), 0, w)) : 0;
    }
    if (filled > 0) GdiFillRect(r.left + 1, r.top + 2, r.left + filled, r.bottom - 2, ColorCodeToRgb(15));
    if (r.left + 1 + filled <= r.right - 1)
        GdiFillRect(r.left + 1 + filled, r.top + 2, r.right - 1, r.bottom - 2, ColorCodeToRgb(kFace));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%5.2f", std::isfinite(value) ? f64(value) : 0.0);
    const std::string text = buf;
    SetBkOpaque(false);
    SetDrawColor(kBlack);
    const i32 tw = TextWidthCurrent(text);
    TextOutDos((r.left + r.right - tw) / 2, (r.top + r.bottom) / 2 - 8, text);
    CopyPenMode();
}

}  // namespace quor
