/*
 * Runs one of the clearing strategies on the contours in VekAR1.TMP and puts the resulting path
 * into the file of a layer. RunClearingEntry turns the entry number into a layer and a set of
 * flags; the strategy then chains the toolpath kernels, handing paths on through shared work files
 * or record lists, and appends to or replaces the layer. CamError is the common failure channel: a
 * strategy stops when a kernel has set it. PathParallelStrategy and TrochoidGeneral rewrite
 * VekAR1.TMP on the way, so the contours must be gathered again before another entry is run on
 * them.
 */
#include "clearing/ClearingBench.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "clearing/CircleSpiral.h"
#include "clearing/ClearingPointLists.h"
#include "clearing/SideEngagement.h"
#include "cycles/CentreSpiral.h"
#include "cycles/ContourDirection.h"
#include "cycles/ContourThinning.h"
#include "cycles/TrochoidLoops.h"
#include "drawing/ContourEdits.h"
#include "drawing/ContourOrder.h"
#include "drawing/CornerSmoothing.h"
#include "drawing/RecordScans.h"
#include "drawing/VectorExtents.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "toolpath/CamErrors.h"
#include "toolpath/CorrectionInterface.h"
#include "toolpath/LineClearing.h"
#include "toolpath/OffsetPockets.h"
#include "toolpath/PathParams.h"
#include "toolpath/PieceLinking.h"

namespace quor {

namespace {

// These names are shared with other clearing code: CircleSpiralClear uses VekAR2 to VekAR5 and
// VekAR10 as scratch, so nothing kept there survives a call to it.
const std::string kBenchInput = "VekAR1.TMP";
const std::string kBenchWork2 = "VekAR2.TMP";
const std::string kBenchWork3 = "VekAR3.TMP";
const std::string kBenchWork8 = "VekAR8.TMP";
const std::string kBenchWork9 = "VekAR9.TMP";
const std::string kBenchWork10 = "VekAR10.TMP";
const std::string kBenchParked = "VekArZw.TMP";
// Colour code of the trochoid previews and of the reversed contours.
constexpr i16 kBenchPreviewColour = 12;
// The trochoid layouts: loop step and corner loop size.
constexpr f32 kBenchTrochoidStep = 1.0f;
// An absolute size, not a share: TrochoidRectangle divides it by half the short side, so a
// rectangle 20 wide starts its corner loops with the value 0.5 / 10 = 0.05.
constexpr f32 kBenchTrochoidCorner = 0.5f;
// The centre line of the general trochoid layout.
constexpr f32 kBenchCentreValue = 50.0f;
// With this factor MarkPathSizes lets the size run out at a value of about 0.01, because 0.99 *
// 1.0101 is 0.999999; a value of 1 keeps the full scale.
constexpr f32 kBenchSizeFactor = 1.0101f;
// Repeated points: |dx| + |dy| within this counts as the same point.
constexpr f64 kBenchRepeatDistance = 0.0001;

void BenchAppendToLayer(i32 layer, const std::vector<TVectorRecord>& recs) {
    AppendClearingList(LayerTmpName(layer), recs);
    CountLayerRecordsOf(layer);
}

void BenchAppendFileToLayer(i32 layer, const std::string& file) {
    AppendClearingFile(file, LayerTmpName(layer));
    CountLayerRecordsOf(layer);
}

// A layer that holds records is replaced only when the user says so.
bool BenchMayReplace(i32 layer) {
    if (ClearingFileRecords(LayerTmpName(layer)) <= 0) return true;
    return AskQuestion(MessageText(i16(kMsgClearingReplaceLayer), -39) + " " + std::to_string(layer) + "?");
}

// Unlike the two append helpers above this one may write nothing: when the user declines, the
// computed path is dropped and the layer stays as it was.
void BenchReplaceLayer(i32 layer, const std::vector<TVectorRecord>& recs) {
    if (!BenchMayReplace(layer)) return;
    SaveRecordList(LayerTmpName(layer), recs, false);
    CountLayerRecordsOf(layer);
}

i16 BenchColour(i32 layer) { return i16(LayerColor(i16(layer))); }

// Signed area of a closed ring of points (counter-clockwise > 0).
f64 BenchRingArea(const std::vector<TVectorRecord>& ring) {
    // Sums the cross products of neighbouring points without the step from the last point to the
    // first, so the ring has to repeat its first point at the end. The ring (0,0), (2,0), (2,1),
    // (0,1), (0,0) sums to 4 and gives 2. Writing the bound as k + 1 keeps an empty ring from
    // wrapping around.
    f64 a = 0;
    for (std::size_t k = 0; k + 1 < ring.size(); ++k)
        a += f64(ring[k].x) * ring[k + 1].y - f64(ring[k + 1].x) * ring[k].y;
    return a / 2;
}

}  // namespace

i32 ClearingStrategyLayer(i32 entry) {
    // Entries 16 to 18 share layer 15 with entry 3, so each of them replaces what another left
    // there. TrochoidAlongLines has the 15 written in and does not read this table; change both
    // together.
    static constexpr i32 kLayers[kClearingStrategyCount] = {13, 14, 15, 17, 18, 19, 20, 21, 22,
                                                            23, 24, 25, 26, 27, 28, 15, 15, 15};
    return entry >= 1 && entry <= kClearingStrategyCount ? kLayers[entry - 1] : 0;
}

std::string ClearingStrategyCaption(i32 entry) {
    // The entry is not checked here: 1 to 18 give the texts 4214 to 4231, and 19 would already
    // fetch the one-contour message.
    return MessageText(i16(kMsgClearingCaptionFirst + entry - 1), -49);
}

void RunClearingEntry(i32 entry, f32 x, const std::string& frame) {
    const i32 layer = ClearingStrategyLayer(entry);
    switch (entry) {
    // The flags are reorder, rounding and marking. Marking also decides how the layer is written:
    // entry 1 appends, entries 2 and 3 replace.
    case 1: LineClearStrategy(layer, false, false, false, x); break;
    case 2: LineClearStrategy(layer, true, false, true, x); break;
    case 3: LineClearStrategy(layer, true, true, true, x); break;
    // The flags are diameterRule, reorder and rounding. Each group of three runs plain, then
    // reordered, then reordered and rounded; 7 to 9 differ from 4 to 6 only in the ring kernel.
    case 4: PathParallelStrategy(layer, false, false, false, x, frame); break;
    case 5: PathParallelStrategy(layer, false, true, false, x, frame); break;
    case 6: PathParallelStrategy(layer, false, true, true, x, frame); break;
    case 7: PathParallelStrategy(layer, true, false, false, x, frame); break;
    case 8: PathParallelStrategy(layer, true, true, false, x, frame); break;
    case 9: PathParallelStrategy(layer, true, true, true, x, frame); break;
    case 10: ContourSpiralStrategy(layer, false, x); break;
    case 11: ContourSpiralStrategy(layer, true, x); break;
    case 12: CircleSpiralStrategy(layer, false, x); break;
    case 13: CircleSpiralStrategy(layer, true, x); break;
    case 14: TrochoidalStrategy(layer, tsCircle, x); break;
    case 15: TrochoidalStrategy(layer, tsEllipse, x); break;
    case 16: TrochoidAlongLines(tsCircle); break;
    case 17: TrochoidAlongLines(tsArc); break;
    case 18: TrochoidAlongLines(tsEllipse); break;
    default: break;
    }
    // LineClearStrategy and TrochoidGeneral just stop when a kernel fails and leave CamError set,
    // so the user hears of it here.
    if (CamError > 0) ReportCamError();
}

// ---- Lines ----------------------------------------------------------------------

void LineClearStrategy(i32 layer, bool reorder, bool rounding, bool marking, f32 x) {
    const i16 colour = BenchColour(layer);
    std::vector<TVectorRecord> contourList = ReadClearingList(kBenchInput);
    // LineClearContours gets a single file name and leaves its lines in that file, so it works on
    // a copy. The contours themselves stay in contourList for the link steps.
    SaveRecordList(kBenchWork9, contourList, false);
    const TRecordBuffer contours = RecordBufferOver(contourList);
    LineClearContours(kBenchWork9, "", 1, x, 0.0f, LayoutLimits, colour);
    if (CamError != 0) return;
    // LinkNearestPieces adds to its destination; without emptying it, the path of an earlier run
    // would stand in front of the lines.
    MakeEmptyFile(kBenchWork10);
    LinkNearestPieces(kBenchWork9, kBenchWork10, contours, 1, 1, colour, x);
    if (CamError != 0) return;
    if (reorder) {
        // A new order gives the pieces new neighbours, so the links have to be made a second time.
        // The result is copied back to VekAR10.TMP, where the steps below expect the path with or
        // without reordering.
        OrderContoursByTravel(kBenchWork10);
        if (CamError != 0) return;
        MakeEmptyFile(kBenchWork9);
        LinkNearestPieces(kBenchWork10, kBenchWork9, contours, 1, 1, colour, x);
        if (CamError != 0) return;
        CopyFileBlocks(kBenchWork9, kBenchWork10, false);
    }
    // Rounding follows linking so that the corners between lines and links are rounded as well.
    if (rounding) SmoothCornersInPlace(kBenchWork10, 5, x / 2);
    if (marking) {
        std::vector<TVectorRecord> recs = ReadClearingList(kBenchWork10);
        MarkSideEngagement(recs, false, x, x / 5, 1.0f, kClearingMarkPercent, true);
        // Nothing has been written to the layer yet, so a failure leaves it untouched.
        if (CamError != 0) return;
        BenchReplaceLayer(layer, recs);
    } else {
        BenchAppendFileToLayer(layer, kBenchWork10);
    }
}

// ---- Path-parallel ------------------------------------------------------------------

void PathParallelStrategy(i32 layer, bool diameterRule, bool reorder, bool rounding, f32 x,
                          const std::string& frame) {
    const i16 colour = BenchColour(layer);
    // The oriented contours are parked because VekAR1.TMP is about to be overwritten: the thinned
    // copy goes back under that name, is reversed there and is then read by the correction.
    MakeEmptyFile(kBenchParked);
    AppendContoursOriented(kBenchInput, kBenchParked, 0, 1, 0);

    // The core: the first offset path at x, then the rings, linked.
    TPathParams rec = ReadPathParams();
    // The steps below run only while CamError is 0; a value left from before would suppress the
    // core and the rings.
    CamError = 0;
    TExtent2D parked{};
    FileExtent2D(kBenchParked, parked);
    // One tolerance, taken from the contours' extent and x, serves the thinning, the correction
    // and the ring kernels alike.
    const f32 t = CorrectionTolerance(parked, x);
    CopyThinnedVectorFile(kBenchParked, kBenchInput, 1, 0.0001f, -f32(rec.PN), t, 0.01f);
    ReverseContours(kBenchInput, kBenchPreviewColour);
    if (CamError == 0) RadiusCorrectFile(kBenchInput, 1, t, 0.436332f, 0.628319f);
    // Emptied before the error check so that after a failed correction firstList reads as empty
    // and not as the path of an earlier run.
    MakeEmptyFile(kBenchWork3);
    if (CamError == 0) {
        BuildPathRetry(kBenchInput, kBenchWork8, 1, t, x, colour, 1);
        if (CamError == 0) CopyFileBlocks(kBenchWork8, kBenchWork3, false);
    }
    std::vector<TVectorRecord> firstList = ReadClearingList(kBenchWork3);
    const TRecordBuffer first = RecordBufferOver(firstList);
    // Whatever an earlier command left in the link file does not belong in
    // front of the passes.
    MakeEmptyFile(kBenchWork9);
    if (CamError == 0) {
        rec.GL = 1;
        // The box is widened by x on every side and then joined with the layout limits. Contours
        // from 0 to 100 with x = 1 need at least -1 to 101.
        TExtent2D box = parked;
        box.min.x -= x;
        box.min.y -= x;
        box.max.x += x;
        box.max.y += x;
        UnionExtent(box, LayoutLimits, box);
        MakeEmptyFile(kBenchWork10);
        if (diameterRule)
            ClearAreaByOffsets(kBenchWork10, frame, 1, colour, box, rec, t, x, x, t);
        else
            OffsetPocket(kBenchWork10, frame, 1, colour, box, rec, t, x, x, t);
        // The pocket kernels use the link file as scratch.
        MakeEmptyFile(kBenchWork9);
        // The rings are linked against the first offset path, not against the contour, and with 2
        // * x as the distance, twice that of the later link step.
        if (CamError == 0) LinkNearestPieces(kBenchWork10, kBenchWork9, first, 0, rec.AV, colour, 2 * x);
    }
    // Appended behind the rings, the path nearest the contour runs last, unless the reordering
    // below moves it.
    if (!firstList.empty()) SaveRecordList(kBenchWork9, firstList, true);
    if (CamError > 0) {
        ReportCamError();
        return;
    }

    // VekAR1.TMP now holds the thinned and reversed contours, and these are what the new links are
    // made with. VekAR9.TMP carries the path here and VekAR10.TMP is scratch, the other way round
    // than in LineClearStrategy.
    if (reorder) {
        std::vector<TVectorRecord> contourList = ReadClearingList(kBenchInput);
        const TRecordBuffer contours = RecordBufferOver(contourList);
        OrderContoursByTravel(kBenchWork9);
        if (CamError != 0) return;
        MakeEmptyFile(kBenchWork10);
        LinkNearestPieces(kBenchWork9, kBenchWork10, contours, 1, 1, colour, x);
        if (CamError != 0) return;
        CopyFileBlocks(kBenchWork10, kBenchWork9, false);
    }
    if (rounding) SmoothCornersInPlace(kBenchWork9, 5, x / 2);
    BenchAppendFileToLayer(layer, kBenchWork9);
}

// ---- Contour spiral --------------------------------------------------------------------

void ContourSpiralStrategy(i32 layer, bool rounding, f32 x) {
    if (!IsSingleContourFile(kBenchInput)) {
        ShowInfo(MessageText(i16(kMsgClearingOneContour), -39));
        return;
    }
    std::vector<TVectorRecord> contour = ReadClearingList(kBenchInput);
    std::vector<TVectorRecord> spiral;
    i32 n = 0;
    TVectorRecord entry{};
    // The spiral has n records; a statistics record may follow at index n, which is not part of
    // the path.
    SpiralToContour(contour.data(), i32(contour.size()), spiral, n, entry, -1, x, 0.1f, 0.5f, false, -1);
    // The size is tested before index n is read, and x must be positive because it divides. With x
    // = 0.5 and y = 1.25 the ratio is 2.5 and the warning shows 2.500; exactly 2 does not warn. It
    // is information only, the path is still written.
    if (n > 3 && i32(spiral.size()) > n && spiral[std::size_t(n)].kind == kKindSpiralStatistics &&
        spiral[std::size_t(n)].x > 0) {
        const f64 ratio = f64(spiral[std::size_t(n)].y) / f64(spiral[std::size_t(n)].x);
        if (ratio > 2.0) {
            char text[64];
            std::snprintf(text, sizeof text, "%.3f", ratio);
            ShowInfo(MessageText(i16(kMsgClearingWarning), -39) + "\n" +
                     MessageText(i16(kMsgClearingCutRatio), -39) + text);
        }
    }
    // Cuts off the statistics record, which would otherwise go into the layer as a path point; a
    // negative count becomes an empty list.
    spiral.resize(std::size_t(std::max(n, 0)));
    if (CamError > 0 || spiral.empty()) return;
    std::vector<TVectorRecord> path;
    if (rounding) {
        i32 written = 0;
        SmoothCornersOneSided(spiral.data(), i32(spiral.size()), path, 5, x, true, written);
        path.resize(std::size_t(std::max(written, 0)));
    } else {
        path = spiral;
    }
    if (path.empty()) return;
    // The move-to separates the spiral from what the layer already holds. The contour pass below
    // starts with a line-to instead and so continues from the last spiral point, which is why it
    // must be appended directly after it.
    path[0].kind = 11;
    BenchAppendToLayer(layer, path);

    // The final pass runs on the contour and joins the spiral without a lift.
    std::vector<TVectorRecord> pass;
    if (rounding)
        CutBackContourCorners(contour, pass, 0.75f * x, 0);
    else
        pass = contour;
    if (pass.empty()) return;
    pass[0].kind = 10;
    BenchAppendToLayer(layer, pass);
}

// ---- Circle spiral -----------------------------------------------------------------------

void CircleSpiralStrategy(i32 layer, bool links, f32 x) {
    if (links && !IsSingleContourFile(kBenchInput)) {
        ShowInfo(MessageText(i16(kMsgClearingOneContour), -39));
        return;
    }
    // The spiral is appended straight to the layer file, so only the count has to be renewed here.
    // With x = 1 the pitch is 1 and the start radius 0.8. A link distance of 0 lies below
    // kSpiralLinkMin, so entry 12 gets its pieces in file order.
    CircleSpiralClear(kBenchInput, LayerTmpName(layer), 1, x, 0.8f * x, 3.0f, 1.0f, 3.0f, links ? 20.0f : 0.0f);
    CountLayerRecordsOf(layer);
}

// ---- Trochoids ---------------------------------------------------------------------------

void TrochoidRectangle(const std::vector<TVectorRecord>& contour, i32 shape, f32 step, f32 corner,
                       std::vector<TVectorRecord>& out) {
    const TExtent2D e = PointListExtent(contour);
    const f64 w = f64(e.max.x) - e.min.x, h = f64(e.max.y) - e.min.y;
    const f64 S = std::min(w, h);
    // A contour without width or height would make the divisions below fail; out stays as it is.
    if (!(S > 0)) return;
    // f is the corner loop size as a share of the half side, and d simplifies to S / 2 - corner.
    // For S = 20 and corner 0.5, f is 0.05 and d is 9.5, so the start point lies 0.5 from both
    // edges and a loop of radius 0.5 touches them.
    const f64 f = corner / (S / 2), d = (S - S * f) / 2;
    const f32 scale = f32(S / 2);
    // Each segment's loops are gathered behind the ones before.
    std::vector<TVectorRecord> loops;
    auto seg = [&](TVectorRecord a, TVectorRecord b, i32 segShape, f32 segStep) {
        i32 n = 0;
        // A request for ellipses overrides the shape of every segment; otherwise each segment
        // keeps the shape chosen for its place in the layout.
        TrochoidLoopsAlongSegment(a, b, true, scale, segStep, shape == tsEllipse ? tsEllipse : segShape, loops, n,
                                  -1);
        // Only the first n records belong to this segment; the clamp keeps the range inside the
        // list whatever count comes back.
        out.insert(out.end(), loops.begin(), loops.begin() + std::clamp<std::ptrdiff_t>(n, 0, std::ptrdiff_t(loops.size())));
    };
    auto rec = [](u8 kind, f64 px, f64 py, f64 v) { return MakeRecord(kind, f32(px), f32(py), f32(v)); };
    if (std::fabs(w - h) < 0.001) {
        const f64 cx = (f64(e.min.x) + e.max.x) / 2, cy = (f64(e.min.y) + e.max.y) / 2;
        seg(rec(11, cx - d, cy - d, f), rec(10, cx, cy, 1.0), tsCircle, step);
        // Starts with a line-to at the centre, where the segment before ended, so the first
        // diagonal and this one form one path.
        seg(rec(10, cx, cy, 1.0), rec(10, cx - d, cy + d, f), tsArc, 2 * step);
        // The value fits the place: 0.2 * S from the centre leaves 0.3 * S to the edges, which is
        // 0.6 of the half side. For S = 20 that is 4 from the centre, 6 from the edges and a loop
        // size of 6.
        seg(rec(11, cx + d, cy + d, f), rec(10, cx + 0.2 * S, cy + 0.2 * S, 0.6), tsCircle, 2 * step);
        seg(rec(11, cx + d, cy - d, f), rec(10, cx + 0.2 * S, cy - 0.2 * S, 0.6), tsCircle, 2 * step);
        return;
    }
    // The centres of the squares at the two ends of the long side. A rectangle of 40 by 20 at the
    // origin gives (10, 10) and (30, 10). When it is taller than wide, the ends lie above each
    // other and the corner choices below swap their axes.
    const f64 ex = e.min.x + S / 2, ey = e.min.y + S / 2, gx = e.max.x - S / 2, gy = e.max.y - S / 2;
    const bool wide = w > h;
    seg(rec(11, ex - d, ey - d, f), rec(10, ex, ey, 1.0), tsCircle, step);
    seg(rec(10, ex, ey, 1.0), wide ? rec(10, ex - d, ey + d, f) : rec(10, ex + d, ey - d, f), tsArc, 2 * step);
    seg(rec(11, gx + d, gy + d, f), rec(10, gx + 0.2 * S, gy + 0.2 * S, 0.6), tsCircle, step);
    seg(wide ? rec(11, gx + d, gy - d, f) : rec(11, gx - d, gy + d, f),
        wide ? rec(10, gx + 0.2 * S, gy - 0.2 * S, 0.6) : rec(10, gx - 0.2 * S, gy + 0.2 * S, 0.6), tsCircle, step);
    // With both ends opened, full-size loops run from the far centre back to the near one and take
    // the middle.
    seg(rec(11, gx, gy, 1.0), rec(10, ex, ey, 1.0), tsTwoArcs, step);
}

void TrochoidRoundShape(std::vector<TVectorRecord>& contour, f32 step, std::vector<TVectorRecord>& out) {
    const TExtent2D e = PointListExtent(contour);
    // A quarter of the smaller extent is half the radius of a circle: 40 across gives 10.
    const f32 size = std::min(e.max.x - e.min.x, e.max.y - e.min.y) / 4;
    // The loops are shifted to the left of the travel: the contour runs
    // counter-clockwise so that they lie inside it.
    std::vector<TVectorRecord> ring;
    for (const TVectorRecord& r : contour)
        if (IsClearingPoint(r.kind)) ring.push_back(r);
    if (BenchRingArea(ring) < 0) {
        std::reverse(ring.begin(), ring.end());
        if (!ring.empty()) {
            // Reversing puts the old move-to at the end, so the kinds are set anew; without this
            // the path would begin with a line-to.
            ring.front().kind = 11;
            for (std::size_t k = 1; k < ring.size(); ++k) ring[k].kind = 10;
        }
    }
    for (TVectorRecord& r : ring) r.value = 1.0f;
    // Starting the count at the current size makes the loops follow what out already holds.
    i32 n = i32(out.size());
    TrochoidLoopsAlongPaths(ring.data(), i32(ring.size()), out, n, size, step, 50, true, 0x105,
                            kBenchPreviewColour);
    out.resize(std::size_t(std::max(n, 0)));
    // The caller gets the ring as it was run: points only, counter-clockwise, each with the value
    // 1.
    contour = ring;
}

bool TrochoidGeneral(i32 shape, f32 step, std::vector<TVectorRecord>& out, i16 colour) {
    const f32 d = 1.05f * kBenchCentreValue;
    MakeEmptyFile(kBenchParked);
    // As in PathParallelStrategy, the input is parked and then overwritten by its thinned and
    // reversed form.
    AppendContoursOriented(kBenchInput, kBenchParked, 0, 1, 0);
    CopyThinnedVectorFile(kBenchParked, kBenchInput, 1, 0.0001f, -100.0f, d, 0.01f);
    ReverseContours(kBenchInput, kBenchPreviewColour);
    if (CamError == 0) RadiusCorrectFile(kBenchInput, 1, d, 0.436332f, 0.628319f);
    // The centre lines of the shape, not a tool path: small shapes keep theirs.
    if (CamError == 0) RadiusCorrectToFile("", kBenchWork2, 1, d, kBenchCentreValue, 0.0f, 0, -1, 1, 0.0f);
    if (CamError != 0) return false;
    // MarkPathSizes appends, so old records have to go first.
    MakeEmptyFile(kBenchWork3);
    MarkPathSizes(kBenchWork2, kBenchWork3, 0, colour, kBenchCentreValue, kBenchSizeFactor);
    std::vector<TVectorRecord> sized = ReadClearingList(kBenchWork3);
    std::vector<TVectorRecord> copied;
    // Points that the centre lines pass again are left out, so the loops are not laid there twice.
    DropRepeatedPoints(sized, copied);
    copied = WithTrochoidStartSizes(copied);
    i32 n = i32(out.size());
    // The scale is 1 because the values are already real sizes after MarkPathSizes, unlike the
    // shares of the half side used for rectangles.
    TrochoidLoopsAlongPaths(copied.data(), i32(copied.size()), out, n, 1.0f, step, 50, true, shape,
                            kBenchPreviewColour);
    out.resize(std::size_t(std::max(n, 0)));
    return true;
}

void TrochoidalStrategy(i32 layer, i32 shape, f32 x) {
    const f32 step = x * kBenchTrochoidStep;
    std::vector<TVectorRecord> contour = ReadClearingList(kBenchInput);
    TRecordBuffer buffer = RecordBufferOver(contour);
    std::vector<TVectorRecord> out;
    // The special layouts come first because they work from the outline alone; what is neither a
    // single rectangle nor round goes through the centre line, the only branch that can fail.
    if (IsSingleContour(buffer) && IsAxisRectangle(buffer)) {
        TrochoidRectangle(contour, shape, step, kBenchTrochoidCorner, out);
    } else if (RoundShapeKind(buffer) != 0) {
        // Round contours do not receive the shape, so entries 14 and 15 give the same loops here.
        TrochoidRoundShape(contour, step, out);
    } else if (!TrochoidGeneral(shape, step, out, BenchColour(layer))) {
        return;
    }
    BenchAppendToLayer(layer, out);
}

void TrochoidAlongLines(i32 shape) {
    std::vector<TVectorRecord> recs = ReadClearingList(kBenchInput);
    // The value 1 gives uniform loops of the scale passed below, 2.0 with step 1.0, whatever tool
    // value the entry was started with.
    for (TVectorRecord& r : recs) r.value = 1.0f;
    std::vector<TVectorRecord> out;
    i32 n = 0;
    TrochoidLoopsAlongPaths(recs.data(), i32(recs.size()), out, n, 2.0f, 1.0f, 50, true, shape,
                            kBenchPreviewColour);
    out.resize(std::size_t(std::max(n, 0)));
    BenchReplaceLayer(15, out);
}

// ---- Helpers of the layouts ------------------------------------------------------------------

void DropRepeatedPoints(const std::vector<TVectorRecord>& in, std::vector<TVectorRecord>& out) {
    const THoldBack holdBack = [](const TVectorRecord& r, const NearPointCells& copied, std::size_t count) {
        // A move-to is kept even on a repeated point, or a stretch would lose its start. The count
        // is tested before the neighbour search, which is the costly part.
        return r.kind != 11 && count > 3 && copied.NearestDistance(r) <= kBenchRepeatDistance;
    };
    CopyPointsHoldingBack(in, out, kBenchRepeatDistance, holdBack);
}

void MarkPathSizes(const std::string& source, const std::string& destination, u8 /*flag*/, i16 /*colour*/,
                   f32 scale, f32 factor) {
    const std::vector<TVectorRecord> in = ReadClearingList(source);
    std::vector<TVectorRecord> out;
    bool open = false;  // a stretch is being written
    bool havePrev = false;
    TVectorRecord prev{};
    f64 prevSize = 0;
    for (const TVectorRecord& r : in) {
        if (!IsClearingPoint(r.kind)) continue;
        // With scale 50 and factor 1.0101 a value of 1 gives 50, 0.5 gives about 24.75, and 0
        // gives about -0.5, where the path is cut.
        const f64 size = ((f64(r.value) - 1.0) * factor + 1.0) * scale;
        if (r.kind == 11 || !havePrev) {
            // A stretch starting at size 0 or below writes nothing yet, but the point is still
            // remembered in prev so that the crossing can be found from it.
            open = false;
            if (size > 0) {
                out.push_back(MakeRecord(11, r.x, r.y, f32(size)));
                open = true;
            }
        } else if (size > 0 && prevSize > 0) {
            if (!open) out.push_back(MakeRecord(11, prev.x, prev.y, f32(prevSize)));
            out.push_back(MakeRecord(12, r.x, r.y, f32(size)));
            open = true;
        } else if (size > 0 || prevSize > 0) {
            // The size crosses 0 inside the stretch: cut there.
            const f64 t = prevSize / (prevSize - size);
            const f32 cx = f32(prev.x + t * (f64(r.x) - prev.x)), cy = f32(prev.y + t * (f64(r.y) - prev.y));
            if (size > 0) {
                out.push_back(MakeRecord(11, cx, cy, 0.0f));
                out.push_back(MakeRecord(12, r.x, r.y, f32(size)));
                open = true;
            } else {
                out.push_back(MakeRecord(12, cx, cy, 0.0f));
                open = false;
            }
        } else {
            open = false;
        }
        prev = r;
        prevSize = size;
        havePrev = true;
    }
    // An empty result leaves the destination untouched.
    if (!out.empty()) SaveRecordList(destination, out, true);
}

void CutBackContourCorners(const std::vector<TVectorRecord>& in, std::vector<TVectorRecord>& out, f32 length,
                           u8 side) {
    out.clear();
    std::size_t k = 0;
    while (k < in.size()) {
        std::size_t end = k + 1;
        while (end < in.size() && in[end].kind != 11) ++end;
        std::vector<TVectorRecord> ring;
        for (std::size_t i = k; i < end; ++i)
            if (IsClearingPoint(in[i].kind)) ring.push_back(in[i]);
        // More than 3 points means at least a triangle with its start repeated; the ends may
        // differ by less than 0.001 in each axis.
        const bool closed = ring.size() > 3 && std::fabs(ring.front().x - ring.back().x) < 0.001f &&
                            std::fabs(ring.front().y - ring.back().y) < 0.001f;
        if (!closed) {
            // Open pieces go through with all their records, whereas closed ones are rebuilt from
            // their points and lose records of other kinds.
            out.insert(out.end(), in.begin() + std::ptrdiff_t(k), in.begin() + std::ptrdiff_t(end));
            k = end;
            continue;
        }
        // Without the repeated closing point the neighbours can be taken modulo m, and the corner
        // at the start is visited once, like the others.
        ring.pop_back();
        const f64 sense = BenchRingArea(ring) + f64(ring.back().x) * ring.front().y -
                                  f64(ring.front().x) * ring.back().y >= 0
                              ? 1.0
                              : -1.0;
        const std::size_t m = ring.size();
        std::vector<TVectorRecord> cut;
        for (std::size_t i = 0; i < m; ++i) {
            const TVectorRecord& p = ring[(i + m - 1) % m];
            const TVectorRecord& c = ring[i];
            const TVectorRecord& q = ring[(i + 1) % m];
            const f64 ax = f64(c.x) - p.x, ay = f64(c.y) - p.y, bx = f64(q.x) - c.x, by = f64(q.y) - c.y;
            const f64 la = std::hypot(ax, ay), lb = std::hypot(bx, by);
            const f64 turn = std::atan2(ax * by - ay * bx, ax * bx + ay * by) * sense;
            // side 0: corners that turn with the contour (convex), 1 against it.
            const bool wanted = side == 0 ? turn > 0 : turn < 0;
            // Edges of no length, from repeated points, have no direction and would be divided by
            // below; their corner is kept as it is.
            if (la < 1e-9 || lb < 1e-9 || !wanted || std::fabs(turn) <= 40.0 * kDegToRad) {
                cut.push_back(MakeRecord(10, c.x, c.y, c.value));
                continue;
            }
            // Half an edge is the limit so that the cuts from its two ends cannot overlap. On an
            // edge 1 long with length 0.75 both take 0.5 and meet in the middle.
            const f64 da = std::min(f64(length), la / 2), db = std::min(f64(length), lb / 2);
            // The corner is replaced by one point on each edge, both with its value. In a square
            // of side 10 with length 0.75 the corner (10, 0) becomes (9.25, 0) and (10, 0.75).
            cut.push_back(MakeRecord(10, f32(c.x - ax / la * da), f32(c.y - ay / la * da), c.value));
            cut.push_back(MakeRecord(10, f32(c.x + bx / lb * db), f32(c.y + by / lb * db), c.value));
        }
        cut.front().kind = 11;
        // Closed with the new first point, since the old start may itself have been cut away.
        cut.push_back(MakeRecord(10, cut.front().x, cut.front().y, cut.front().value));
        out.insert(out.end(), cut.begin(), cut.end());
        k = end;
    }
}

}  // namespace quor
