/*
 * Edits a contour, or a stretch of one, as a smooth curve and puts the result back at the end of
 * the current layer. SplineSectionCommand takes the contour out of the layer, finds the stretch
 * from up to three picks and hands SplineEditLoop a file that holds it. The loop loads the support
 * points into a TSplineLoop and runs its own commands until a write or a cancel. The picture is
 * drawn in XOR, so a change must erase the old state before it draws the new one. Once the contour
 * has left the layer, every exit goes through SplinePutBack.
 */
#include "commands/SplineEditCommands.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "commands/SplineEdit.h"
#include "drawing/ContourEdits.h"
#include "drawing/DataCheckDialog.h"
#include "drawing/NearestSearch.h"
#include "drawing/Picking.h"
#include "drawing/SelectionState.h"
#include "drawing/UndoStore.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/base/CommandState.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/CurveFlattening.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "shell/MainLoop.h"
#include "shell/MenuBar.h"
#include "platform/Backend.h"
#include "shell/ReadCommand.h"
#include "ui/ButtonBox.h"
#include "ui/InputLine.h"
#include "ui/PointInput.h"
#include "ui/PromptStrip.h"
#include "ui/Steppers.h"

namespace quor {

namespace {

constexpr i16 kSplineXor = 12;
constexpr u8 kSplineGiven = 10;
constexpr u8 kSplineAllGroups = 7;

std::string SplineText(u16 n) { return MessageText(i16(n), -kMessageTextLength); }

// Clearing p first keeps the kind of an earlier pick from passing as an answer. On false the
// callers leave their points alone.
bool SplineAsk(u16 prompt, TPointInput& p) {
    p = TPointInput{};
    InputPoint(SplineText(prompt), p);
    return p.kind == kSplineGiven;
}

struct TSplineLoop {
    TSplinePoints s;
    // Straight pieces per span, used both for the curve on the screen and for the curve written
    // back.
    int segments = 8;
    // Dots per inch for the next reduction. Each successful reduction halves it, so repeated
    // reductions get coarser.
    f32 resolution = kSplineStartResolution;
};

// Handles, curve and point markers in XOR: drawn twice they are gone.
void SplineOverlay(const TSplineLoop& st) {
    // The second draw erases only what it repeats exactly: st.s and st.segments must still be
    // those of the first draw, or parts of the old picture stay.
    const TSplinePoints& s = st.s;
    const int n = s.N();
    SetDrawMode(kRopXor, kSplineXor);
    ViewMoveTo(s.p[1].x, s.p[1].y);
    ViewLineTo(s.p[0].x, s.p[0].y);
    DrawPointMark(8, s.p[0].x, s.p[0].y);
    // The mode is set again after each mark, so that the next line is in XOR whatever mode the
    // mark leaves behind.
    SetDrawMode(kRopXor, kSplineXor);
    ViewMoveTo(s.p[std::size_t(n)].x, s.p[std::size_t(n)].y);
    ViewLineTo(s.p[std::size_t(n + 1)].x, s.p[std::size_t(n + 1)].y);
    DrawPointMark(8, s.p[std::size_t(n + 1)].x, s.p[std::size_t(n + 1)].y);
    SetDrawMode(kRopXor, kSplineXor);
    ViewMoveTo(s.p[1].x, s.p[1].y);
    for (const TSplinePoint& q : SplineCurve(s, st.segments)) ViewLineTo(q.x, q.y);
    for (int k = 1; k <= n; ++k) {
        SetDrawMode(kRopXor, kSplineXor);
        DrawPointMark(1, s.p[std::size_t(k)].x, s.p[std::size_t(k)].y);
    }
    CopyPenMode();
}

// Takes the first f32 of the record, rounded to a whole number. The buffer starts zeroed, so a
// read that fills in nothing gives 0, and that falls back to 4800 like any value below 1 or not
// finite.
void SplineResetResolution(TSplineLoop& st) {
    f32 first = 0;
    u8 rec[28] = {};
    ReadParamRecord(kSplineResolutionRecord, rec, i32(sizeof rec));
    std::memcpy(&first, rec, sizeof first);
    st.resolution = std::isfinite(first) && first >= 1.0f ? f32(std::lround(first)) : kSplineStartResolution;
}

// A support-point edit: the overlay off, the change, the overlay on.
template <class F>
void SplineEditStep(TSplineLoop& st, F change) {
    // The change runs on a copy, so a refused one leaves points and picture as they are. The old
    // overlay goes before st.s is replaced, because it can only be erased from the points it was
    // drawn with.
    TSplinePoints next = st.s;
    if (!change(next)) return;
    SplineOverlay(st);
    st.s = std::move(next);
    SplineOverlay(st);
}

void SplineResolutionStepper(TSplineLoop& st) {
    TStepperField f;
    f.value = f32(st.segments);
    f.minimum = kSplineSegmentsMin;
    f.maximum = kSplineSegmentsMax;
    f.step = 1;
    f.decimals = 0;
    StepperValueField(SplineText(kMsgSplineResolution), f);
    // Rounds, then limits: 7.6 becomes 8 and 1 is raised to 2. An unchanged count returns early
    // and saves a needless redraw.
    auto apply = [&](f32 v) {
        const int seg = std::clamp(int(std::lround(v)), kSplineSegmentsMin, kSplineSegmentsMax);
        if (seg == st.segments) return;
        SplineOverlay(st);
        st.segments = seg;
        SplineOverlay(st);
    };
    for (;;) {
        ButtonCode = 0;
        EditStepperLine(f);
        // Without typed text the field's value counts and shows on the screen at once; typed text
        // waits until the loop has ended.
        if (f.text.Empty()) apply(f.value);
        if (ButtonCode == 0) continue;
        if (!ActiveBackend()) break;
        // A click on the minus or plus strip keeps the field open for the next step.
        if (f.text.Empty() && ButtonCode == 2 && (MouseInRect(f.stripMinus) || MouseInRect(f.stripPlus))) continue;
        break;
    }
    if (ButtonCode == 2 && !f.text.Empty()) {
        i32 error = 0;
        const f32 typed = EvalNumberExpr(f.text.View(), error);
        // Limited while still an f32, so that a huge entry cannot overflow the rounding in apply:
        // 1e20 becomes 80. A faulty or non-finite expression is dropped and the count stays.
        if (error == 0 && std::isfinite(typed)) apply(std::clamp(typed, f32(kSplineSegmentsMin), f32(kSplineSegmentsMax)));
    }
    ClearPromptArea();
}

// Replaces the file's records and draws them only if the save worked. The result becomes the
// return value of SplineEditLoop.
bool SplineWrite(const std::string& file, const std::vector<TVectorRecord>& recs) {
    if (!SaveRecordList(file, recs, false)) return false;
    DrawRecordArray(recs.data(), i32(recs.size()), kRopCopy, CurrentLayerColor());
    return true;
}

// Codes the edit loop passes on to their ordinary handlers; other codes it does not know are
// ignored.
bool SplineIsViewCode(TCommandCode c) {
    return c == 1092 || c == 1101 || c == 1102 || c == 1105 || c == 1106 || c == 1107 || c == 1111;
}

// The contour back at the end of the layer, drawn in the layer colour.
void SplinePutBack(const std::vector<TVectorRecord>& recs) {
    // With no records nothing is appended or drawn, but the selection is emptied all the same.
    if (!recs.empty()) {
        SaveRecordList(CurrentLayerFile(), recs, true);
        DrawRecordArray(recs.data(), i32(recs.size()), kRopCopy, CurrentLayerColor());
    }
    SaveRecordList(kSelectionFile, {}, false);
    SelectionPresent = 0;
    CountAllLayerRecords();
}

}  // namespace

bool SplineEditLoop(const std::string& file) {
    // Comes before the load, so that whatever it changes in the file is already in the records
    // read below.
    if (ConfirmFlatten3D(file) == kCleanupCancelled) return false;
    TRecordList recs;
    TSplineLoop st;
    if (!LoadRecordList(file, recs) || !LoadSplinePoints(recs, st.s)) {
        ShowErrorNumber(kMsgSplineUnusable);
        return false;
    }
    // Must be settled before the first SplineOverlay, since later erasing has to use the same
    // count.
    st.segments = std::clamp(int(CurveSteps), kSplineSegmentsMin, kSplineSegmentsMax);
    SplineOverlay(st);
    const i16 previousSet = CurrentMenuSet;
    // The spline list stands in the icon panel's place until the edit ends.
    std::optional<TOwnMenuListScope> ownList(std::in_place);
    SelectMenu(kSplineMenuSet);
    SetMenuGroups(0);
    bool written = false;
    for (;;) {
        ReadCommand();
        const TCommandCode code = CurrentCommand;
        if (code == kCmdSplineWriteSupport || code == kCmdSplineWriteCurve) {
            // The overlay goes first, because SplineWrite draws the finished records in copy mode.
            // A failed save also ends the loop, with written still false.
            SplineOverlay(st);
            written = SplineWrite(file, code == kCmdSplineWriteSupport ? SplineSupportRecords(st.s)
                                                                     : SplineCurveRecords(st.s, st.segments));
            break;
        }
        if (code == kCmdSplineCancel || code == 9999 || (code == 0 && ButtonCode == 4)) {
            SplineOverlay(st);
            break;
        }
        TPointInput p;
        switch (code) {
            case kCmdSplineDelete:
                if (SplineAsk(kMsgSplinePick, p)) {
                    // The nearest entry may be a handle or an end point, and DeleteSplinePoint
                    // refuses those: with 5 support points (entries 0..6) only 2 to 4 can go.
                    const int k = NearestSplineEntry(st.s, p.x, p.y);
                    SplineEditStep(st, [&](TSplinePoints& s) { return DeleteSplinePoint(s, k); });
                    SplineResetResolution(st);
                }
                break;
            case kCmdSplineInsert:
                if (SplineAsk(kMsgSplinePick, p)) {
                    // a is the upper end of the span: a = 3 puts the new point between points 2
                    // and 3. Without a span there is no second prompt.
                    const int a = NearestSplineSpan(st.s, p.x, p.y);
                    TPointInput q;
                    if (a > 0 && SplineAsk(kMsgSplinePlace, q)) {
                        SplineEditStep(st, [&](TSplinePoints& s) { return InsertSplinePoint(s, a, q.x, q.y); });
                        SplineResetResolution(st);
                    }
                }
                break;
            case kCmdSplineMove:
                if (SplineAsk(kMsgSplinePick, p)) {
                    const int k = NearestSplineEntry(st.s, p.x, p.y);
                    const bool handle = k == 0 || k == st.s.L();
                    TPointInput q;
                    // Support points 1 and N stay fixed, which keeps an edited section joined to
                    // the rest of its contour. The handles at 0 and L may move and get a prompt of
                    // their own.
                    if ((handle || (k >= 2 && k <= st.s.N() - 1)) &&
                        SplineAsk(handle ? kMsgSplineHandle : kMsgSplinePlace, q)) {
                        SplineEditStep(st, [&](TSplinePoints& s) {
                            s.p[std::size_t(k)].x = q.x;
                            s.p[std::size_t(k)].y = q.y;
                            return true;
                        });
                        SplineResetResolution(st);
                    }
                }
                break;
            case kCmdSplineDouble: {
                bool ok = true;
                // ok carries a refusal out of the lambda, since SplineEditStep itself reports
                // nothing.
                SplineEditStep(st, [&](TSplinePoints& s) { return ok = DoubleSplinePoints(s); });
                if (!ok) ShowErrorNumber(kMsgSplineTooMany);
                else SplineResetResolution(st);
                break;
            }
            case kCmdSplineResolution: SplineResolutionStepper(st); break;
            case kCmdSplineReduce: {
                bool ok = true;
                // The width of one dot in mm: 4800 gives about 0.0053, and after one successful
                // reduction 2400 gives about 0.0106.
                const f32 t = 25.4f / st.resolution;
                SplineEditStep(st, [&](TSplinePoints& s) { return ok = ReduceSplinePoints(s, t); });
                if (!ok) ShowErrorNumber(kMsgSplineTooFew);
                else st.resolution /= 2;
                break;
            }
            default:
                if (SplineIsViewCode(code)) {
                    if (TCommandHandler h = CommandHandlerOf(code)) h();
                    // A single draw, not a pair: it relies on the handler having repainted the
                    // view without the overlay.
                    SplineOverlay(st);
                }
                break;
        }
        ClearPromptArea();
    }
    SetMenuGroups(kSplineAllGroups);
    // The spline list is released before the earlier menu set is selected again.
    ownList.reset();
    SelectMenu(previousSet);
    return written;
}

void SplineSectionCommand() {
    if (!PrepareCurrentLayer(kCheckPathRecords | kCheck3DRecords | kCheckPropertyLinks)) return;
    TPointInput p1;
    if (!SplineAsk(kMsgSplineFirst, p1)) return;
    const std::string layer = CurrentLayerFile();
    bool found = false;
    // A trial pick without removal: on a miss the command beeps and ends before it touches the
    // layer or saves an undo state.
    SelectContourAt(layer, p1, 0, found);
    SaveRecordList(kSelectionFile, {}, false);
    if (!found) {
        BeepBySetting();
        return;
    }
    // Has to come before the pick that removes the contour, so that the saved state still contains
    // it.
    SaveUndoState(kUndoCurrentLayer);
    SelectContourAt(layer, p1, kPickRemove, found);
    TRecordList c;
    if (!found || !LoadRecordList(kSelectionFile, c) || c.empty()) {
        SplinePutBack(c);
        return;
    }
    TQ2RRecord at = p1;
    i32 i1 = 0, i2 = 0, i3 = 0;
    // The record number found here serves as an index into c, which holds because c was read from
    // the same file.
    FindNearestInFile(kSelectionFile, at, i1, kSearchMark);
    TPointInput p2;
    if (!SplineAsk(kMsgSplineSecond, p2)) {
        SplinePutBack(c);
        return;
    }
    at = p2;
    FindNearestInFile(kSelectionFile, at, i2, kSearchMark);
    if (i2 < i1) std::swap(i1, i2);
    // Both picks on one record mean the whole contour, so no third pick is needed.
    if (i1 == i2) {
        SelectionPresent = 1;
        const bool written = SplineEditLoop(kSelectionFile);
        TRecordList edited;
        if (!written || !LoadRecordList(kSelectionFile, edited)) edited = c;
        // The old shape is painted over in the background colour before SplinePutBack draws the
        // new one; the other way round, the new line would be wiped out wherever the two overlap.
        if (written) DrawRecordArray(c.data(), i32(c.size()), kRopCopy, ViewBackColor);
        SplinePutBack(edited);
        return;
    }
    TPointInput p3;
    if (!SplineAsk(kMsgSplineThird, p3)) {
        SplinePutBack(c);
        return;
    }
    at = p3;
    FindNearestInFile(kSelectionFile, at, i3, kSearchMark);
    const i32 count = i32(c.size());
    // The third pick tells which part is meant: the records between i1 and i2, or the way round
    // through the contour's start. Only a closed contour has such a way round.
    const bool inner = i1 <= i3 && i3 < i2;
    const bool closed = std::fabs(c.front().x - c.back().x) <= kSplineClosedTolerance &&
                        std::fabs(c.front().y - c.back().y) <= kSplineClosedTolerance;
    if (!inner && !closed) {
        ShowErrorNumber(kMsgSplineOpenOuter);
        SplinePutBack(c);
        return;
    }
    // Either part needs at least three points. The inner one has i2 - i1 + 1 records, the outer
    // one count - (i2 - i1), as c[0] is left out: with count 10, i1 = 2 and i2 = 8 it is c[8],
    // c[9], c[1], c[2], so 4.
    if (inner ? i2 - i1 < 2 : count - (i2 - i1) < 3) {
        ShowErrorNumber(kMsgSplineShort);
        SplinePutBack(c);
        return;
    }
    TRecordList head, section, tail;
    // With 10 records, i1 = 3 and i2 = 6, head is 0..2, section 3..6 and tail 7..9. Both picked
    // records belong to the section.
    if (inner) {
        head.assign(c.begin(), c.begin() + i1);
        section.assign(c.begin() + i1, c.begin() + i2 + 1);
        tail.assign(c.begin() + i2 + 1, c.end());
    } else {
        section.assign(c.begin() + i2, c.end());
        if (i1 >= 1) {
            // c[0] is passed over because it lies on c.back(), already in the section. A move kind
            // in mid-section would start a second contour, which LoadSplinePoints refuses.
            TVectorRecord joint = c[1];
            joint.kind = joint.kind == 11 ? 10 : joint.kind;
            section.push_back(joint);
            section.insert(section.end(), c.begin() + 2, c.begin() + i1 + 1);
        }
        // Ends with c[i2], the section's first point, so the rebuilt contour closes again. Its
        // start has moved there from c[0].
        tail.assign(c.begin() + i1 + 1, c.begin() + i2 + 1);
    }
    SaveRecordList(kSplineSectionFile, section, false);
    SelectionPresent = 1;
    // c still holds the whole contour, so a cancel restores it as it was taken.
    if (!SplineEditLoop(kSplineSectionFile)) {
        SplinePutBack(c);
        return;
    }
    TRecordList edited;
    if (!LoadRecordList(kSplineSectionFile, edited) || edited.empty()) {
        SplinePutBack(c);
        return;
    }
    if (!inner) edited.front().kind = 11;
    TRecordList rebuilt = head;
    rebuilt.insert(rebuilt.end(), edited.begin(), edited.end());
    rebuilt.insert(rebuilt.end(), tail.begin(), tail.end());
    DrawRecordArray(c.data(), i32(c.size()), kRopCopy, ViewBackColor);
    SplinePutBack(rebuilt);
    DeleteFileIfExists(kSplineSectionFile);
}

}  // namespace quor
