/*
 * Lets the operator choose where a run begins and writes the answer into the job. ChooseRunStart
 * leads to the panel or to the one-path choice. RunStartPanel opens the window, draws the job and
 * enters a loop that turns mouse presses and keys into button numbers until result leaves 0. An
 * action that moves the start changes the job first; then the stretch between the old and new
 * start is drawn and an XOR marker follows. That marker is erased by drawing it again, so its
 * stored position may change only while it is hidden.
 */
#include "machine/RunStartPanel.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>
#include <vector>

#include "drawing/RedrawCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KeyCodes.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/base/RealText.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/screen/SystemBoxes.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "machine/JobRunCommands.h"
#include "machine/MachineReport.h"
#include "machine/MachineWindow.h"
#include "machine/RunStartChoice.h"
#include "machine/RunWindow.h"
#include "platform/Backend.h"
#include "shell/HelpWindow.h"
#include "toolpath/ToolDialog.h"
#include "toolpath/ToolTable.h"
#include "ui/Frames.h"
#include "ui/ParamDialog.h"
#include "ui/PointInput.h"
#include "ui/ScreenWindows.h"
#include "ui/TextFieldEditor.h"

namespace quor {

namespace {

constexpr i16 kRunStartDoneColour = 13;
constexpr i16 kRunStartMarkColour = 12;
// Colours of a value in the icon rows: the first when its maximum is above 1, so that there is
// something to choose, the second otherwise.
constexpr i16 kRunStartBusyRow = 274;
constexpr i16 kRunStartIdleRow = 7;
constexpr u8 kRunStartTopStep = 15;
constexpr u32 kRunStartFirstRepeatMs = 800, kRunStartRepeatMs = 50;
constexpr i16 kRunStartPanelWidth = 176, kRunStartPanelTop = 68, kRunStartPanelBottom = 592;
// Both have to stay multiples of 16, because RunStartDrawRow divides a button's top by 16 to find
// its text row: 224 gives row 14, and each further button lies three rows lower.
constexpr i32 kRunStartIconTop = 224, kRunStartIconPitch = 48;
constexpr i16 kRunStartCancelQuestion = 29;
constexpr u16 kRunStartNoData = 42;
constexpr u8 kRunStartViewMode = 20;  // the machine window's job view

std::string RunStartText(i16 n) { return MessageText(n, -kMessageTextLength); }

i32 RunStartLeft() { return ScreenWidth - kRunStartPanelWidth; }

// Draws records from..to of the job file: lines and points to their point,
// moves (and the first record) only move there.
void RunStartDrawRecords(const TMachineJob& job, i64 from, i64 to, i16 colour) {
    // Gathered over all blocks and drawn with one call, so the line isn't interrupted at a block
    // boundary.
    std::vector<TVectorRecord> part;
    for (i64 at = from; at <= to; at += kJobReadBlock) {
        // Both ends belong to the range, hence the + 1: from 0 to 0 asks for one record.
        const auto r = ReadJobRecords(job, at, std::min<i64>(kJobReadBlock, to - at + 1));
        for (const TVectorRecord& q : r) {
            if (q.kind != 10 && q.kind != 11 && q.kind != 12) continue;
            // A skipped record leaves no gap, as the next line starts from the last point kept.
            if (!std::isfinite(q.x) || !std::isfinite(q.y)) continue;
            TVectorRecord p = q;
            // The first record kept becomes a move whatever its kind, since the line leading to it
            // starts outside the range. Kind 12 is drawn as a line of kind 10.
            p.kind = (q.kind == 11 || part.empty()) ? 11 : 10;
            part.push_back(p);
        }
        if (r.size() < std::size_t(kJobReadBlock)) break;
    }
    if (part.size() > 1) DrawRecordArray(part.data(), i32(part.size()), kRopCopy, colour);
}

// The XOR start marker on and off.
void RunStartToggleMarker(TRunStartPanel& p) {
    // A second drawing at the same place brings the old pixels back. markerShown isn't touched
    // here, so the caller has to keep it in step.
    HideMouseCursor();
    SetDrawMode(kRopXor, kRunStartMarkColour);
    DrawPointMark(1, p.markerX, p.markerY);
    CopyPenMode();
}

// Erases the marker before new coordinates are stored, because erasing draws with markerX and
// markerY. If the record can't be read or has no finite position, markerShown stays false and the
// next call has nothing to erase.
void RunStartPlaceMarker(TRunStartPanel& p, i32 record) {
    if (p.markerShown) RunStartToggleMarker(p);
    p.markerShown = false;
    const auto r = ReadJobRecords(*p.job, record, 1);
    if (r.size() != 1 || !std::isfinite(r[0].x) || !std::isfinite(r[0].y)) return;
    p.markerX = r[0].x;
    p.markerY = r[0].y;
    RunStartToggleMarker(p);
    p.markerShown = true;
}

// The colour of a stretch between two starts: done forward, the layer's
// colour when the start went back.
i16 RunStartStretchColour(i32 from, i32 to) { return to > from ? kRunStartDoneColour : CurrentLayerColor(); }

// The start moved from old to the job's start: the drawing follows.
void RunStartShowMove(TRunStartPanel& p, i32 old) {
    const i32 now = p.job->startRecord;
    if (now == old) return;
    DrawPathStretch(p, old, now, RunStartStretchColour(old, now));
}

std::string RunStartOf(i32 value, i32 maximum) { return std::to_string(value) + "/" + std::to_string(maximum); }

// The row text of button k (12..16): the value row under its label.
void RunStartDrawRow(const TRunStartPanel& p, int k) {
    const TMachineJob& job = *p.job;
    const TButtonRec r = RunStartButtonRect(k);
    // Pixels become text cells of 8 by 16, starting just right of the icon. On a screen 1024 wide
    // the icon ends at 894, which gives column 112; button 13 with its top at 272 gives row 17.
    const i32 column = (r.right + 8) / 8;
    const i32 row = r.top / 16;
    std::string value;
    i32 maximum = 1;
    switch (k) {
        case kRunStartArray: {
            const TJobRepeatFields f = ReadJobRepeatFields(*p.setup);
            value = RunStartOf(job.startColumn, f.columns) + " x " + RunStartOf(job.startRow, f.rows);
            // The larger count decides the colour, so an array of 1 x 5 still shows as a choice.
            maximum = std::max<i32>(f.columns, f.rows);
            break;
        }
        case kRunStartPath: value = RunStartOf(job.startPath, job.pathCount), maximum = job.pathCount; break;
        case kRunStartDepth: value = RunStartOf(job.startCutDepth, p.cutDepths), maximum = p.cutDepths; break;
        case kRunStartPickContourButton: {
            // The job counts paths from 1, the vector from 0. A start path of 0 is read as 1, and
            // one past the end shows 0 contours.
            const std::size_t path = std::size_t(std::max<i32>(job.startPath, 1) - 1);
            maximum = path < job.paths.size() ? job.paths[path].contourCount : 0;
            value = RunStartOf(job.startContour, maximum);
            break;
        }
        default: break;
    }
    HideMouseCursor();
    std::string label = RunStartText(i16(kMsgRunStartRowArray + (k - kRunStartArray)));
    // The fixed 14 characters overwrite what a longer text left behind; anything beyond them is
    // cut off.
    label.resize(14, ' ');
    CellText(column, row, label, kFace, kBlack, false);
    // Button 16 has no value of its own: after a segment is picked, the row of button 15 shows the
    // contour.
    if (k == kRunStartPickPointButton) return;
    value.resize(14, ' ');
    CellText(column, row + 1, value, kFace, maximum > 1 ? kRunStartBusyRow : kRunStartIdleRow, false);
    CopyPenMode();
}

// The bar compares step sizes, not indices, and is full at step 15.
void RunStartDrawGauge(const TRunStartPanel& p) {
    DrawBarGauge(RunStartButtonRect(kRunStartGauge), JogStepSize(kRunStartTopStep), JogStepSize(p.step));
}

// The active group framed in the mark colour, the others in the face colour.
void RunStartDrawGroups(const TRunStartPanel& p) {
    HideMouseCursor();
    static constexpr int kFirst[4] = {kRunStartSmaller, kRunStartMinusMm, kRunStartMinusPos, kRunStartMinusContour};
    static constexpr int kLast[4] = {kRunStartLarger, kRunStartPlusMm, kRunStartPlusPos, kRunStartPlusContour};
    for (int g = 0; g < 4; ++g) {
        const TButtonRec a = RunStartButtonRect(kFirst[g]), b = RunStartButtonRect(kLast[g]);
        // All four frames are painted each time, since the face colour is what removes the frame
        // of the group that was active before.
        SetDrawMode(kRopCopy, g + 1 == p.group ? kRunStartMarkColour : kFace);
        GdiFrameRect(a.left - 3, a.top - 3, b.right + 3, b.bottom + 3);
    }
    CopyPenMode();
}

// Leaves out the text rows beside the icons: they need the cut depth count, which RunStartPanel
// finds later before drawing them.
void DrawRunStartPanel(const TRunStartPanel& p) {
    HideMouseCursor();
    DrawPlainButton(RunStartLeft(), kRunStartPanelTop, ScreenWidth, RunStartText(kMsgRunStartTitle),
                    kRunStartPanelBottom);
    DrawTextButton("<", RunStartButtonRect(kRunStartSmaller), kFace, kBlack, false);
    DrawTextButton(">", RunStartButtonRect(kRunStartLarger), kFace, kBlack, false);
    // The order has to match buttons 4 to 9, because the loop adds its index to the first button
    // number.
    const std::string captions[6] = {"- mm", "+ mm", "- Pos", "+ Pos", RunStartText(kMsgRunStartMinusContour),
                                     RunStartText(kMsgRunStartPlusContour)};
    for (int k = 0; k < 6; ++k) DrawTextButton(captions[k], RunStartButtonRect(kRunStartMinusMm + k), kFace, kBlack, false);
    DrawButton("Esc", "Abbruch", RunStartButtonRect(kRunStartCancel), kFace, kBlack, 0);
    DrawButton("OK", "OK", RunStartButtonRect(kRunStartOk), kFace, kBlack, 0);
    // The icon buttons carry their key letter.
    static constexpr const char* kIcons[6] = {"SchErzeug", "Werkzeug", "SpanTiefen", "PaintObjekt", "AbPosition",
                                              "AbStartweg"};
    static constexpr const char* kKeys[6] = {"F", "W", "W", "K", "V", "X"};
    for (int k = 0; k < 6; ++k)
        DrawButton(kKeys[k], kIcons[k], RunStartButtonRect(kRunStartArray + k), kFace, kBlack, 0);
    RunStartDrawGauge(p);
    RunStartDrawGroups(p);
}

// The array part dialog (button 12).
void RunStartArrayDialog(TRunStartPanel& p) {
    const TJobRepeatFields f = ReadJobRepeatFields(*p.setup);
    // The mode has to be 'J' and one direction needs at least two parts, so 1 x 2 opens the dialog
    // and 1 x 1 doesn't.
    if (f.arrayMode != 'J' || (f.columns <= 1 && f.rows < 2)) return;
    TMachineJob& job = *p.job;
    std::array<TParamField, kParamOutputRecord> fields{};
    SetParamField(fields[0], RunStartText(kMsgRunStartArrayColumn), f32(job.startColumn), 'I', 1,
                  f32(std::max<i16>(f.columns, 1)), 5, 0);
    SetParamField(fields[1], RunStartText(kMsgRunStartArrayRow), f32(job.startRow), 'I', 1,
                  f32(std::max<i16>(f.rows, 1)), 5, 0);
    const std::string title = RunStartText(kMsgRunStartArrayTitle) + " (" + std::to_string(f.columns) + " x " +
                              std::to_string(f.rows) + ")";
    if (ParamDialogPlain(title, fields, 2) == 3) return;
    // The dialog returns floats, so they are rounded and limited again. Taking at least 1 as the
    // upper limit keeps the range valid for a count of 0, which std::clamp requires.
    job.startColumn = i16(std::clamp<long>(std::lround(fields[0].Value), 1, std::max<i16>(f.columns, 1)));
    job.startRow = i16(std::clamp<long>(std::lround(fields[1].Value), 1, std::max<i16>(f.rows, 1)));
    RunStartDrawRow(p, kRunStartArray);
}

// The path and cut-depth dialog (buttons 13 and 14).
void RunStartPathDialog(TRunStartPanel& p) {
    TMachineJob& job = *p.job;
    if (job.pathCount <= 1 && p.cutDepths <= 1) return;
    std::array<TParamField, kParamOutputRecord> fields{};
    SetParamField(fields[0], RunStartText(kMsgRunStartPathField), f32(job.startPath), 'I', 1,
                  f32(std::max<i32>(job.pathCount, 1)), 5, 0);
    SetParamField(fields[1], RunStartText(kMsgRunStartDepthField), f32(job.startCutDepth), 'I', 1,
                  f32(std::max<i32>(p.cutDepths, 1)), 5, 0);
    const std::string title = RunStartText(kMsgRunStartPathTitle) + " (" + std::to_string(job.pathCount) + ") " +
                              RunStartText(kMsgRunStartPathDepths) + " (" + std::to_string(p.cutDepths) + ")";
    if (ParamDialogPlain(title, fields, 2) == 3) return;
    const i16 path = i16(std::clamp<long>(std::lround(fields[0].Value), 1, std::max<i32>(job.pathCount, 1)));
    // Limited by the count for the path that was current when the dialog opened; the new path's
    // own count is applied further down.
    i16 depth = i16(std::clamp<long>(std::lround(fields[1].Value), 1, std::max<i32>(p.cutDepths, 1)));
    // Only a changed depth on an unchanged path keeps the exact start record. Other confirmed
    // input, even with nothing changed, puts the start on the path's first record.
    if (path != job.startPath || depth == job.startCutDepth) {
        const i32 old = job.startRecord;
        job.startPath = path;
        job.startRecord = PathFirstRecord(job, path);
        RecountStartContour(job);
        RunStartShowMove(p, old);
        p.shownStart = job.startRecord;
    }
    job.startCutDepth = depth;
    // Counted once the new path is stored. Going from a path with 5 depths to one with 3, a typed
    // 4 passes the first limit and ends up as 3.
    p.cutDepths = CountCutDepths(job);
    // A path with fewer cut depths keeps a depth it has.
    if (job.startCutDepth > p.cutDepths) job.startCutDepth = i16(p.cutDepths);
    for (int k = kRunStartPath; k <= kRunStartPickContourButton; ++k) RunStartDrawRow(p, k);
}

// Holds the state of a pressed button between passes: held is its number or 0, firstPress is true
// until the first repetition, and pressTick is the time it last acted. Keys and mouse both end in
// Run, so they behave alike.
struct RunStartLoop {
    TRunStartPanel& p;
    int held = 0;
    bool firstPress = true;
    u32 pressTick = 0;

    // Buttons 1 and 3 to 9 repeat while held; number 2, the gauge, lies between them and is left
    // out.
    static bool Repeats(int k) { return k == kRunStartSmaller || (k >= kRunStartLarger && k <= kRunStartPlusContour); }

    // Relies on the order of the button numbers: up to 3 is group 1, 4 and 5 are group 2, 6 and 7
    // group 3. Run calls it for 1 to 9 only.
    static u8 GroupOf(int k) {
        if (k <= kRunStartLarger) return 1;
        if (k <= kRunStartPlusMm) return 2;
        if (k <= kRunStartPlusPos) return 3;
        return 4;
    }

    void SelectGroup(u8 g) {
        if (g == p.group) return;
        p.group = g;
        RunStartDrawGroups(p);
    }

    // The old start is noted before the job changes, because the stretch between the two is what
    // gets drawn. When StepStartPosition reports false, the drawing and the rows are left alone.
    void Step(TStartStep kind) {
        TMachineJob& job = *p.job;
        const i32 old = job.startRecord;
        if (!StepStartPosition(job, kind, JogStepSize(p.step))) return;
        RunStartShowMove(p, old);
        p.shownStart = job.startRecord;
        RunStartDrawRow(p, kRunStartPickContourButton);
    }

    // After a no, result stays 0 and the panel goes on.
    void Cancel() {
        bool yes = false;
        AskMessage(kRunStartCancelQuestion, yes);
        if (yes) p.result = 3;
    }

    void Run(int k) {
        // Using a step button also makes its group the active one, so that + and - continue with
        // the same kind of step.
        if (k >= kRunStartSmaller && k <= kRunStartPlusContour) SelectGroup(GroupOf(k));
        switch (k) {
            case kRunStartSmaller:
                // At either end, 0 or 15, a further press changes and draws nothing.
                if (p.step > 0) --p.step, RunStartDrawGauge(p);
                break;
            case kRunStartLarger:
                if (p.step < kRunStartTopStep) ++p.step, RunStartDrawGauge(p);
                break;
            case kRunStartMinusMm: Step(TStartStep::MinusMm); break;
            case kRunStartPlusMm: Step(TStartStep::PlusMm); break;
            case kRunStartMinusPos: Step(TStartStep::MinusPos); break;
            case kRunStartPlusPos: Step(TStartStep::PlusPos); break;
            case kRunStartMinusContour: Step(TStartStep::MinusContour); break;
            case kRunStartPlusContour: Step(TStartStep::PlusContour); break;
            case kRunStartCancel: Cancel(); break;
            case kRunStartOk: p.result = 2; break;
            case kRunStartArray: RunStartArrayDialog(p); break;
            case kRunStartPath:
            case kRunStartDepth: RunStartPathDialog(p); break;
            case kRunStartPickContourButton:
                PickStartInView(RunStartText(kMsgRunStartPickContour), false, p);
                RunStartDrawRow(p, kRunStartPickContourButton);
                break;
            case kRunStartPickPointButton:
                PickStartInView(RunStartText(kMsgRunStartPickPoint), true, p);
                RunStartDrawRow(p, kRunStartPickContourButton);
                break;
            case kRunStartDistance:
                StartByDistance(p);
                for (int r = kRunStartPath; r <= kRunStartPickContourButton; ++r) RunStartDrawRow(p, r);
                break;
            default: break;
        }
    }

    // The button a key stands for, 0 none (group keys act here).
    int KeyButton(u8 key) {
        switch (UpperKey(key)) {
            case 'S': SelectGroup(1); return 0;
            case 'M': SelectGroup(2); return 0;
            case 'P': SelectGroup(3); return 0;
            case 'B': SelectGroup(4); return 0;
            // Goes round the groups: 1, 2, 3, 4 and back to 1, as 4 % 4 + 1 is 1.
            case kKeyTab: SelectGroup(u8(p.group % 4 + 1)); return 0;
            case '+': {
                // Groups count from 1 and the table from 0: with group 3 active, + gives button 7
                // and - gives button 6.
                static constexpr int kPlus[4] = {kRunStartLarger, kRunStartPlusMm, kRunStartPlusPos, kRunStartPlusContour};
                return kPlus[p.group - 1];
            }
            case '-': {
                static constexpr int kMinus[4] = {kRunStartSmaller, kRunStartMinusMm, kRunStartMinusPos,
                                                  kRunStartMinusContour};
                return kMinus[p.group - 1];
            }
            case 'F': return kRunStartArray;
            case 'W': return kRunStartPath;
            case 'K': return kRunStartPickContourButton;
            case 'V': return kRunStartPickPointButton;
            case 'X': return kRunStartDistance;
            case 'E': return kRunStartOk;
            default: return 0;
        }
    }


    void Loop() {
        // The click that opened the panel has to end first, or it could press the button now under
        // the mouse.
        WaitMouseRelease();
        while (p.result == 0) {
            if (!ActiveBackend()) {
                p.result = 3;  // no window, no user: nothing chosen
                break;
            }
            // The view's tracking takes a typed key (upper case) into
            // PendingKey; Esc and N come as the right button.
            TrackViewCursor();
            // 255 stands for no key, and extended keys are treated as none. Resetting PendingKey
            // makes a key act once.
            const u8 key = ExtendedKeyFlag ? u8(255) : PendingKey;
            PendingKey = 255;
            int inside = 0;
            if (ButtonCode == 2)
                for (int k = 1; k <= kRunStartButtons && inside == 0; ++k)
                    if (k != kRunStartGauge && PointInRect(RunStartButtonRect(k), MouseX, MouseY)) inside = k;
            // Both ticks are unsigned 32-bit values, so their difference stays right when the
            // count wraps round to 0.
            const u32 now = TickCount();
            if (inside != 0) {
                // A newly pressed button acts at once, then waits 800 ms and after that 50 ms each
                // time: pressed at tick 1000, it acts again at 1800 and 1850 at the earliest.
                if (inside != held) {
                    held = inside;
                    firstPress = true;
                    pressTick = now;
                    Run(inside);
                    // The other buttons act once per press. Without this wait, a mouse still held
                    // down would open the same dialog again after it closed.
                    if (!Repeats(inside)) {
                        WaitMouseRelease();
                        held = 0;
                    }
                } else if (now - pressTick >= PanelButtonRepeatWait(firstPress)) {
                    firstPress = false;
                    pressTick = now;
                    Run(inside);
                }
                // The mouse goes first: a key read in this pass is dropped while a button is
                // pressed.
                continue;
            }
            // Releasing or leaving the button ends the hold, so the next press acts at once and
            // begins with the long wait.
            held = 0;
            if (ButtonCode == 4) {
                WaitMouseRelease();
                Run(kRunStartCancel);
            } else if (key != 255) {
                if (const int k = KeyButton(key)) Run(k);
            }
        }
    }
};

}  // namespace

u32 PanelButtonRepeatWait(bool firstRepetition) {
    return firstRepetition ? kRunStartFirstRepeatMs : kRunStartRepeatMs;
}

TButtonRec RunStartButtonRect(int k) {
    const i32 l = RunStartLeft() + 10, r = ScreenWidth - 10;
    // Paired buttons share the width with a gap of 6 pixels. On a screen 1024 wide l is 858, r
    // 1014 and mid 936, so the left one spans 858 to 933 and the right one 939 to 1014.
    const i32 mid = (l + r) / 2;
    auto pair = [&](i32 top, bool right) {
        return right ? ButtonRec(1, mid + 3, top, r, top + 24) : ButtonRec(1, l, top, mid - 3, top + 24);
    };
    switch (k) {
        case kRunStartSmaller: return ButtonRec(1, l, 96, l + 24, 118);
        case kRunStartGauge: return ButtonRec(1, l + 28, 96, r - 28, 118);
        case kRunStartLarger: return ButtonRec(1, r - 24, 96, r, 118);
        case kRunStartMinusMm:
        case kRunStartPlusMm: return pair(128, k == kRunStartPlusMm);
        case kRunStartMinusPos:
        case kRunStartPlusPos: return pair(160, k == kRunStartPlusPos);
        case kRunStartMinusContour:
        case kRunStartPlusContour: return pair(192, k == kRunStartPlusContour);
        case kRunStartCancel: return ButtonRec(1, l, kRunStartPanelBottom - 40, mid - 3, kRunStartPanelBottom - 12);
        case kRunStartOk: return ButtonRec(1, mid + 3, kRunStartPanelBottom - 40, r, kRunStartPanelBottom - 12);
        default: break;
    }
    if (k >= kRunStartArray && k <= kRunStartDistance) {
        // Button 12 starts at 224 and button 17 at 464, ending at 500, which leaves room above the
        // Cancel and OK buttons at 552.
        const i32 top = kRunStartIconTop + kRunStartIconPitch * (k - kRunStartArray);
        return ButtonRec(1, l, top, l + 36, top + 36);
    }
    return ButtonRec(0, 0, 0, 0, 0);
}

std::array<ShortString<39>, 11> RunStartChoiceHelp() {
    std::array<ShortString<39>, 11> help{};
    for (int i = 0; i < 3; ++i) help[std::size_t(i)] = RunStartText(i16(kMsgRunStartMenuHelp + i));
    return help;
}

TMenuList RunStartChoiceMenu(i16 x, i16 y, const std::array<ShortString<39>, 11>& help) {
    TMenuList m;
    InitMenuList(m);
    m.X = x;
    m.Y = i16(y - 32);
    m.Title = RunStartText(kMsgRunStartMenuTitle);
    // The menu points into the caller's array, so help has to live until the menu has been run.
    m.TextLines = help.data();
    m.Captions[0] = RunStartText(kMsgRunStartTitle);
    m.Keywords[0] = "AbMarke";
    m.Captions[1] = RunStartText(kMsgRunStartOnePath);
    m.Keywords[1] = "WERKZEUGOBJ";
    m.Result = 1;
    return m;
}

namespace {

// The run of one path only (entry 2 of the start choice).
bool RunStartOnePathChoice(TMachineJob& job) {
    if (job.status != kMachineJobUsable) {
        ShowErrorNumber(kRunStartNoData);
        return false;
    }
    // The tool dialog holds 200 tools: a longer job offers its first 200.
    const int shown = std::min<int>({job.pathCount, kToolSlots, int(job.tools.size()), int(job.paths.size())});
    if (shown <= 0) {
        ShowErrorNumber(kRunStartNoData);
        return false;
    }
    const std::vector<TToolRecord> before(job.tools.begin(), job.tools.begin() + shown);
    auto table = std::make_unique<TToolTable>();
    std::copy_n(job.tools.begin(), shown, table->slots);
    i16 index = 0;
    const bool chosen = ChooseToolFrom(RunStartText(kMsgRunStartOnePathTitle), *table, index, shown - 1, 0);
    // Edits made in the dialog go back into the job even if no path was chosen; chosen decides
    // only about the start.
    std::copy_n(table->slots, shown, job.tools.begin());
    job.status = kMachineJobUsable;
    bool changed = false;
    for (int i = 0; i < shown; ++i) {
        TJobPathInfo& path = job.paths[std::size_t(i)];
        const f32 depth = job.tools[std::size_t(i)].FEt;  // a copy: the record is packed
        // The path depth is raised but not lowered here: with 5 stored, a tool value of 3 leaves 5
        // and a value of 7 makes it 7.
        if (depth > path.pathDepth) path.pathDepth = depth;
        changed = changed || JobToolChanged(job.tools[std::size_t(i)], before[std::size_t(i)]);
    }
    if (changed) {
        ErrorSound();
        ShowHelpNumber(kHelpJobToolsChanged);
    }
    if (!chosen) return false;
    StartOnePath(job, std::clamp<i32>(index, 0, shown - 1));
    return true;
}

}  // namespace

bool ChooseRunStart(const TMachineSetup& setup, TMachineJob& job) {
    i16 entry = 1;
    // This type goes straight to the panel.
    if (EffectiveMachineType(setup) != kMachineRoland2D) {
        const auto help = RunStartChoiceHelp();
        TMenuList m = RunStartChoiceMenu(MouseX, MouseY, help);
        RunMenuList(m);
        entry = m.Result;
    }
    if (entry == 1) {
        const bool ok = RunStartPanel(job, setup);
        // Set whether or not the panel was confirmed, so that no end record from before limits
        // this job.
        job.endRecord = kJobToTheEnd;
        return ok;
    }
    if (entry == 2) return RunStartOnePathChoice(job);
    return false;
}

void DrawPathStretch(TRunStartPanel& p, i32 from, i32 to, i16 colour) {
    // from may be the larger index when the start went back. The records are drawn in file order
    // either way, but the marker goes to the new start, not to the higher index.
    RunStartDrawRecords(*p.job, std::min(from, to), std::max(from, to), colour);
    RunStartPlaceMarker(p, to);
}

void DrawStartPreview(TRunStartPanel& p) {
    const TMachineJob& job = *p.job;
    TExtent2D extent{};
    extent.min = TQ2RRecord{1, job.extentMin.x, job.extentMin.y};
    extent.max = TQ2RRecord{5, job.extentMax.x, job.extentMax.y};
    // A job without width or height, such as one upright line with x from 10 to 10, gives no area
    // to zoom to, so LayoutLimits takes its place.
    const bool usable = std::isfinite(extent.min.x) && std::isfinite(extent.min.y) && std::isfinite(extent.max.x) &&
                        std::isfinite(extent.max.y) && extent.max.x > extent.min.x && extent.max.y > extent.min.y;
    RedrawView(job.jobFile, usable ? extent : LayoutLimits, kRunStartViewMode);
    RunStartDrawRecords(job, 0, job.savedStartRecord, kRunStartDoneColour);
}

bool RunStartPanel(TMachineJob& job, const TMachineSetup& setup) {
    TRunStartPanel p;
    p.job = &job;
    p.setup = &setup;
    HideMouseCursor();
    TScreenWindow w;
    w.left = ClampI16(RunStartLeft());
    w.right = ClampI16(ScreenWidth);
    w.top = kRunStartPanelTop;
    w.bottom = kRunStartPanelBottom;
    w.rows = RowsForHeight(w.bottom - w.top + 1);
    OpenScreenWindow(w);
    DrawRunStartPanel(p);
    DrawStartPreview(p);
    RestoreSavedStart(job);
    p.shownStart = job.startRecord;
    {
        const auto r = ReadJobRecords(job, job.startRecord, 1);
        if (r.size() == 1 && std::isfinite(r[0].x) && std::isfinite(r[0].y)) {
            // A lasting mark in copy mode at the saved start. It stays there when the XOR marker
            // placed next moves away.
            SetDrawMode(kRopCopy, kRunStartMarkColour);
            DrawPointMark(4, r[0].x, r[0].y);
            CopyPenMode();
        }
    }
    RunStartPlaceMarker(p, job.startRecord);
    // The depth row shows this count, so it has to be known before the rows are drawn.
    p.cutDepths = CountCutDepths(job);
    for (int k = kRunStartArray; k <= kRunStartPickPointButton; ++k) RunStartDrawRow(p, k);
    const u8 cursor = CursorMode;
    CursorMode = 4;
    RunStartLoop loop{p};
    loop.Loop();
    CursorMode = cursor;
    HideMouseCursor();
    CloseScreenWindow(w);
    // Keeps the click that ended the panel from reaching what comes after it.
    WaitMouseRelease();
    if (p.result == 2) {
        // An Esc answered "no" on the way leaves no cancel mark for the run.
        CamError = 0;
        RecountStartContour(job);
        return true;
    }
    RestoreSavedStart(job);
    return false;
}

void EditNumberField(f32& value, i16 column, i16 row, u8& result, u8 decimals, f32 minimum, f32 maximum) {
    for (;;) {
        // Each pass begins with value, not with the refused text, so after an error the field
        // shows the previous number again.
        ShortStr text;
        text = StrReal(value, 10, decimals);
        std::string trimmed = text.Str();
        trimmed.erase(0, trimmed.find_first_not_of(' '));
        text = trimmed;
        TFieldResult r = 0;
        EditTextField(column, row, 10, 2, text, kWhite, kBlack, r);
        result = r;
        if (r == 3) break;
        i32 err = 0;
        const f32 typed = EvalNumberExpr(text.View(), err);
        if (err != 0) continue;
        // The negated form also refuses NaN, for which both comparisons are false.
        if (!(typed >= minimum && typed <= maximum)) {
            BeepBySetting();
            if (!ActiveBackend()) break;  // no user to type again
            continue;
        }
        value = typed;
        break;
    }
    // std::clamp would let a NaN through, so it is replaced first. This matters when such a value
    // was handed in and the field left with Esc.
    if (!std::isfinite(value)) value = minimum;
    value = std::clamp(value, minimum, maximum);
    HideMouseCursor();
    CellText(column, row, StrReal(value, 8, decimals), kWhite, kBlack, false);
    CopyPenMode();
}

void StartByDistance(TRunStartPanel& p) {
    TMachineJob& job = *p.job;
    const std::size_t path = std::size_t(std::max<i32>(job.startPath, 1) - 1);
    const f32 length = path < job.tools.size() ? JobMilledLength(job.tools[path]) : 0.0f;
    HideMouseCursor();
    TScreenWindow w;
    // Rounding to whole cells of 8 by 16 keeps frame and text aligned. On a screen of 1024 x 768,
    // left is 344, top 352, the text row 24 and the field's column 72.
    w.left = ClampI16(((ScreenWidth - 328) / 2) / 8 * 8);
    w.right = ClampI16(w.left + 328);
    w.top = ClampI16((ScreenHeight / 2) / 16 * 16 - 32);
    w.bottom = ClampI16(w.top + 69);
    w.rows = RowsForHeight(w.bottom - w.top + 1);
    OpenScreenWindow(w);
    const std::string title = RunStartText(kMsgRunStartDistanceTitle) + " [" + FormatReal(20, 20, p.distance) + " / " +
                              FormatReal(20, 20, length) + "]";
    DrawPlainButton(w.left, w.top, w.right, title, w.bottom);
    const i16 row = i16((w.top + 40) / 16);
    CellText(w.left / 8 + 1, row, RunStartText(kMsgRunStartDistanceLabel), kFace, kBlack, false);
    const i16 column = i16(w.right / 8 - 12);
    f32 value = p.distance;
    u8 result = 0;
    // Results 2 and 8 accept the number and 3 gives up; other results open the field again, unless
    // there is no backend.
    do {
        EditNumberField(value, column, row, result, 3, 0.0f, 100000000.0f);
    } while (result != 2 && result != 3 && result != 8 && ActiveBackend());
    HideMouseCursor();
    CloseScreenWindow(w);
    WaitMouseRelease();
    if (result == 3 || (result != 2 && result != 8)) return;
    const i32 old = p.shownStart;
    if (!StartAtDistance(job, value)) return;
    p.cutDepths = CountCutDepths(job);
    DrawPathStretch(p, old, job.startRecord, RunStartStretchColour(old, job.startRecord));
    p.shownStart = job.startRecord;
    // Stored only after a start was found, so the title and field of the next dialog show the last
    // distance that worked.
    p.distance = value;
}

void PickStartInView(const std::string& prompt, bool segmentStart, TRunStartPanel& p) {
    TMachineJob& job = *p.job;
    const u8 cursor = CursorMode;
    CursorMode = 0;
    TPointInput point{};
    InputPoint(prompt, point);
    CursorMode = cursor;
    // Only kind 10 is taken as a point; otherwise job, drawing and marker stay as they are.
    if (point.kind != 10) return;
    const i32 old = p.shownStart;
    StartAtPickedPoint(job, point.x, point.y, segmentStart);
    if (job.startRecord == old) return;
    DrawPathStretch(p, old, job.startRecord, RunStartStretchColour(old, job.startRecord));
    p.shownStart = job.startRecord;
}

}  // namespace quor
