/*
 * Clears the inside of contours by a chosen strategy and appends the tool path to an output file.
 * ContourMillPaths drives a run: it thins and orients the input, corrects it by the tool size into
 * a boundary file, calls the strategy and appends the contour pass last. The stages pass their
 * data through fixed work files and report through CamError, which the next step tests before it
 * goes on. The automat runs several strategies on the same boundary, measures each path and keeps
 * the best. The context must come from ContourMillContextFor, and ContourMillPaths adds the
 * extent, the tolerance and the contour pass that the strategies read.
 */
#include "clearing/ContourMill.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "clearing/CircleSpiral.h"
#include "clearing/ClearingBench.h"
#include "clearing/ClearingPointLists.h"
#include "clearing/SideEngagement.h"
#include "clearing/ToolLoad.h"
#include "cycles/CentreSpiral.h"
#include "cycles/ContourDirection.h"
#include "cycles/ContourThinning.h"
#include "cycles/TrochoidLoops.h"
#include "drawing/ContourEdits.h"
#include "drawing/ContourOrder.h"
#include "drawing/CornerSmoothing.h"
#include "drawing/VectorExtents.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "foundation/base/RealText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "toolpath/CamErrors.h"
#include "toolpath/CorrFiles.h"
#include "toolpath/CorrectionInterface.h"
#include "toolpath/LineClearing.h"
#include "toolpath/OffsetPockets.h"
#include "toolpath/PathParams.h"
#include "toolpath/PieceLinking.h"

namespace quor {

namespace {

// The stages reuse these names for different data: VekAR9 holds the boundary in the line
// strategies and the current region in the spirals. The content therefore counts only within one
// stage.
const std::string kMillInput = "VekAR1.TMP";
const std::string kMillWork2 = "VekAR2.TMP";
const std::string kMillWork6 = "VekAR6.TMP";
const std::string kMillWork7 = "VekAR7.TMP";
const std::string kMillWork8 = "VekAR8.TMP";
const std::string kMillWork9 = "VekAR9.TMP";
const std::string kMillWork10 = "VekAR10.TMP";
// The correction's corner limit and the swirl's tool angle (radians).
constexpr f32 kMillCornerLimit = 0.6283f;
// Equal to 25 degrees.
constexpr f32 kMillSwirlAngle = 0.43633232f;
// Colour code of the thinned and reversed input.
constexpr i16 kMillThinColour = 12;
// Move records of a region start carry a value above this after nesting.
constexpr f32 kMillRegionMark = 10000.0f;
constexpr f64 kMillRevisitDistance = 0.0001;

// A file failure of the guarded wrappers becomes the run's error.
void MillTakeFileFailure() {
    // An error already in CamError is kept. The file state is cleared in each case, so an old
    // failure is not charged to a later stage.
    if (CorrIoState != 0 && CamError == 0) CamError = CorrIoState;
    CorrIoState = 0;
}

f32 MillSmallerSide(const TExtent2D& e) {
    const f32 w = e.max.x - e.min.x, h = e.max.y - e.min.y;
    // An extent turned inside out, with a minimum above its maximum, has no size; it gives 0.
    return w >= 0 && h >= 0 ? std::min(w, h) : 0.0f;
}

}  // namespace

TContourMillContext ContourMillContextFor(const TClearingLayerSettings& settings, const TToolRecord& tool) {
    TContourMillContext c;
    c.settings = settings;
    // Zeroed in the context's own copy before e is computed, so e is the tool width at depth alone
    // and the caller's settings stay as they are.
    c.settings.allowance = 0.0f;
    c.tool = tool;
    const f32 width = ToolWidthAtDepth(c.tool);
    c.e = width + c.settings.allowance;
    c.w = c.tool.FrS;
    // Twice the part of the width that is not overlapped: an overlap of 0 gives 2, 50 gives 1 and
    // 75 gives 0.5.
    c.s1 = 2.0f - c.settings.overlap / 50.0f;
    return c;
}

// Only feed change records are touched, and their x stays as it is. It has to run after the
// engagement marking, which puts these records into the list.
void SetFeedRecordDepths(std::vector<TVectorRecord>& records, const TToolRecord& tool) {
    for (TVectorRecord& r : records)
        if (r.kind == kFeedChangeKind) {
            r.y = tool.FEt;
            r.value = tool.Off;
        }
}

// ---- Lines ---------------------------------------------------------------------------

void ClearLinesToFile(const TContourMillContext& ctx, bool zigZag, const std::string& output) {
    const TClearingLayerSettings& s = ctx.settings;
    // The boundary file is also the result file of this method, so its contours are moved aside
    // before it is emptied.
    CopyFileBlocks(kMillBoundary, kMillWork9, false);
    MakeEmptyFile(kMillBoundary);
    const f32 spacing = ctx.s1 * ctx.w;
    const f32 angle = f32(s.lineAngle * kDegToRad);
    const std::string& frame = ctx.frame;
    // An overlap of 100 makes s1 and with it the spacing 0; the negated test also refuses a
    // spacing that is not a number.
    if (!(spacing > 0)) {
        CamError = 103;
        return;
    }
    if (zigZag) {
        const TPathParams rec7 = ReadPathParams();
        LineClearContours(kMillWork9, frame, 2, spacing, angle, LayoutLimits, -1);
        // Linking takes a buffer it could change, while the context is constant here, so it gets a
        // copy of the contour pass.
        std::vector<TVectorRecord> pass = ctx.contourPass;
        if (CamError == 0) LinkNearestPieces(kMillWork9, kMillBoundary, RecordBufferOver(pass), 1, rec7.AV, -1, spacing);
        if (CamError == 0) SmoothCornersInPlace(kMillBoundary, 5, ctx.s1 * ctx.e / 2);
    } else {
        LineClearInBoundary(kMillWork9, kMillBoundary, frame, 2, spacing, angle, LayoutLimits, -1);
    }
    if (CamError != 0) return;
    // From 99.99 upwards the marking is skipped and the path is appended as it stands.
    if (s.conventionalFeed < 99.99f) {
        std::vector<TVectorRecord> recs = ReadClearingList(kMillBoundary);
        MarkSideEngagement(recs, false, ctx.s1 * ctx.e, ctx.s1 * ctx.e / 5, ctx.tool.VXY, s.conventionalFeed, true);
        if (CamError != 0) return;
        SetFeedRecordDepths(recs, ctx.tool);
        AppendClearingList(output, recs);
    } else {
        AppendClearingFile(kMillBoundary, output);
    }
}

// ---- Offsets ---------------------------------------------------------------------------

void ClearOffsetsToFile(const TContourMillContext& ctx, bool offsetPocket, const std::string& output) {
    const TClearingLayerSettings& s = ctx.settings;
    TPathParams rec7 = ReadPathParams();
    // Changed only in the local copy of the parameters; the stored record keeps its value.
    rec7.GL = s.sideCode == 2 ? 1 : 0;
    TExtent2D grown = ctx.extent;
    // The area is widened by the correction tolerance on all sides and then joined with the layout
    // limits.
    grown.min.x -= ctx.f;
    grown.min.y -= ctx.f;
    grown.max.x += ctx.f;
    grown.max.y += ctx.f;
    UnionExtent(grown, LayoutLimits, grown);
    // Half of the line spacing used by ClearLinesToFile: with an overlap of 40 the step is 0.6
    // times w, the line spacing 1.2 times w.
    const f32 step = (1.0f - s.overlap / 100.0f) * ctx.w;
    MakeEmptyFile(kMillWork10);
    const std::string& frame = ctx.frame;
    if (offsetPocket)
        OffsetPocket(kMillWork10, frame, 2, -1, grown, rec7, ctx.f, step, ctx.e, ctx.f);
    else
        ClearAreaByOffsets(kMillWork10, frame, 2, -1, grown, rec7, ctx.f, step, ctx.e, ctx.f);
    MakeEmptyFile(kMillBoundary);
    std::vector<TVectorRecord> pass = ctx.contourPass;
    if (CamError == 0) LinkNearestPieces(kMillWork10, kMillBoundary, RecordBufferOver(pass), 0, rec7.AV, -1, 2 * ctx.e);
    if (CamError == 0) SmoothCornersInPlace(kMillBoundary, 5, (1.0f - s.overlap / 100.0f) * ctx.e / 2);
    if (CamError == 0) AppendClearingFile(kMillBoundary, output);
    MakeEmptyFile(kMillWork10);
}

// ---- Spirals by region -----------------------------------------------------------------------

void RegionCircleSpiral(std::vector<TVectorRecord>& region, i32 contours, i16 direction,
                        const std::string& output, bool circleLinks, f32 g) {
    // Links need a region of a single contour, one without holes; otherwise the link size is 0.
    const f32 link = circleLinks && contours == 1 ? MillSmallerSide(PointListExtent(region)) : 0.0f;
    MakeEmptyFile(kMillWork8);
    // Reads the region from the work file, which RegionSpiral has to write before this call.
    CircleSpiralClear(kMillWork9, kMillWork8, direction, g, 0.3f * g, 3.0f, 0.0f, 0.0f, link);
    AppendClearingFile(kMillWork8, output);
    MakeEmptyFile(kMillWork8);
    MakeEmptyFile(kMillWork7);
    MakeEmptyFile(kMillWork10);
}

void RegionContourSpiral(std::vector<TVectorRecord>& region, bool side, const std::string& output, bool messages,
                         f32 g) {
    std::vector<TVectorRecord> spiral;
    i32 n = 0;
    TVectorRecord entry{};
    // Each region starts without an error; the caller has already noted the first one of the
    // earlier regions.
    CamError = 0;
    SpiralToContour(region.data(), i32(region.size()), spiral, n, entry, -1, g, 0.3f * g, 0.1f, false, -1);
    // The reported count is used as an index and a size below, so it is held within the list.
    n = std::clamp<i32>(n, 0, i32(spiral.size()));
    // The statistics record stands directly behind the path's n records, so it has to be read
    // before the list is cut to n.
    const bool marker = i32(spiral.size()) > n && spiral[std::size_t(n)].kind == kKindSpiralStatistics;
    f64 ratio = 0;
    if (marker && spiral[std::size_t(n)].x > 0) ratio = f64(spiral[std::size_t(n)].y) / spiral[std::size_t(n)].x;
    if (messages) {
        if (CamError == kCamErrSpiralSpokeCrosses)
            ShowInfo(MessageText(i16(kMsgMillSpiralCrosses), 39));
        else if (CamError != 0)
            ShowInfo(MessageText(i16(kMsgMillSpiralFailed), 39));
        if (n > 3 && marker && ratio > 2.0)
            ShowInfo(MessageText(i16(kMsgMillStepWarning), 39) + "\n" + MessageText(i16(kMsgMillStepRatio), 39) +
                     FormatReal(0, 3, f32(ratio)));
    }
    // The automat reads this ratio to work out the smallest spacing of the spiral. Without a
    // statistics record the old value stays, so the automat sets it to 0 beforehand.
    if (marker) SpiralStepRatio = f32(ratio);
    spiral.resize(std::size_t(n));
    if (CamError != 0 || spiral.empty()) return;
    std::vector<TVectorRecord> path;
    i32 written = 0;
    SmoothCornersOneSided(spiral.data(), i32(spiral.size()), path, 5, g, side, written);
    path.resize(std::size_t(std::clamp<i32>(written, 0, i32(path.size()))));
    if (path.empty()) return;
    // The path is appended to what the output already holds; without a move-to the tool would cut
    // its way over from the last point.
    path[0].kind = 11;
    AppendClearingList(output, path);
}

void RegionSpiral(std::vector<TVectorRecord>& region, i32 contours, i16 direction, bool side,
                  const std::string& output, bool messages, bool circleLinks, i32 code, f32 g) {
    SaveRecordList(kMillWork9, region, false);
    // Only the circle spiral takes a region with holes; the contour spiral reports an error for
    // one.
    if (code == 6) {
        RegionCircleSpiral(region, contours, direction, output, circleLinks, g);
    } else if (contours == 1) {
        RegionContourSpiral(region, side, output, messages, g);
    } else {
        if (messages)
            ShowInfo(MessageText(i16(kMsgMillRegionHoles1), 39) + "\n" + MessageText(i16(kMsgMillRegionHoles2), 39));
        CamError = kCamErrRegionHasHoles;
    }
    MakeEmptyFile(kMillWork9);
}

// Splits the boundary into regions by the marks of the nesting order: a move-to with a value above
// the mark opens a region, a lower one adds a contour to it. Values of 10002, 2 and 10003 thus
// give a region of two contours and one of a single contour. A failed region does not stop the
// others.
void RegionSpirals(const std::string& boundary, i16 direction, bool side, const std::string& output, bool messages,
                   bool circleLinks, i32 code, f32 depth, f32 g) {
    (void)depth;
    if (!(g > 0)) {
        CamError = kCamErrSpiralRefused;
        return;
    }
    // The nesting order is made in place, so it works on a copy and leaves the boundary file as it
    // was.
    CopyFileBlocks(boundary, kMillWork6, false);
    OrderByNesting(kMillWork6, "", 3);
    if (CamError != 0) return;
    std::vector<TVectorRecord> recs = ReadClearingList(kMillWork6);
    std::vector<TVectorRecord> region;
    i32 contours = 0;
    i32 firstError = 0;
    auto flush = [&] {
        if (region.size() >= 2) {
            RegionSpiral(region, contours, direction, side, output, messages, circleLinks, code, g);
            if (CamError != 0 && firstError == 0) firstError = CamError;
        }
        region.clear();
        contours = 0;
    };
    for (TVectorRecord r : recs) {
        if (!IsClearingPoint(r.kind)) continue;
        if (r.kind == 11) {
            if (r.value > kMillRegionMark) {
                // The finished region goes out before the new contour is counted; at the first
                // mark it is still empty and nothing happens.
                flush();
                // The mark has done its work and must not travel on as the point's value.
                r.value = 0;
            }
            ++contours;
        }
        region.push_back(r);
    }
    // No mark follows the last region, so it is sent off here.
    flush();
    // A later region that succeeds leaves CamError at 0, which would hide the earlier failure.
    if (firstError != 0) CamError = firstError;
}

// ---- Morph swirl -------------------------------------------------------------------------------

bool MorphCore(const std::string& boundary, f32 r) {
    CamError = 0;
    CorrIoState = 0;
    // Five percent more than half the smaller side, so no circle of this radius fits into the
    // area. A width of 40 gives r = 20 and r2 = 21.
    const f32 r2 = 1.05f * r;
    MakeEmptyFile(kMillOrientedInput);
    AppendContoursOriented(boundary, kMillOrientedInput, 0, 0, 0);
    // The thinned contours overwrite the caller's boundary file, and the oriented input has been
    // rewritten as well. Whoever still needs either of them has to keep a copy.
    CopyThinnedVectorFile(kMillOrientedInput, boundary, -1, 0.0001f, -100.0f, r2, 0.01f);
    MillTakeFileFailure();
    if (CamError == 0) {
        ReverseContours(boundary, -1);
        if (CorrIoState == 1) CamError = 1;
        MillTakeFileFailure();
    }
    if (CamError == 0) RadiusCorrectFile(boundary, 1, r2, kMillSwirlAngle, kMillCornerLimit);
    // The centre lines of the pocket, not a tool path: small regions keep theirs.
    if (CamError == 0) RadiusCorrectToFile("", kMillWork2, 1, r2, r, 0.0f, 0, -1, 1, 0.0f);
    return CamError == 0;
}

void MorphOffsets(f32 r, f32 w) {
    // The boundary can be dropped here because MorphCore has already turned it into centre lines
    // in the second work file.
    MakeEmptyFile(kMillBoundary);
    // A centre line narrower than the tool keeps its sizes unscaled.
    const f32 factor = r - w / 2 > 1e-6f ? r / (r - w / 2) : 1.0f;
    MarkPathSizes(kMillWork2, kMillBoundary, 0, -1, r, factor);
}

void DropRevisitedPoints(const std::vector<TVectorRecord>& in, std::vector<TVectorRecord>& out) {
    // Picks each move-to, and any other point within the revisit distance of one already copied.
    // The second test waits until more than three points are copied.
    const THoldBack holdBack = [](const TVectorRecord& r, const NearPointCells& copied, std::size_t count) {
        return r.kind == 11 || (count > 3 && copied.NearestDistance(r) < kMillRevisitDistance);
    };
    CopyPointsHoldingBack(in, out, kMillRevisitDistance, holdBack);
}

// A stretch of the sized centre line that is shorter than its loops are
// large (the centre of a round pocket is a point) cannot sweep the insides
// of its loops: they get laps about the stretch's start, from the start out
// in steps of g to the size of its first loop, so that the last lap reaches
// the contour pass. The laps lie inside the first loop's circle, which the
// size keeps inside the pocket.
namespace {

struct TMorphStretch {
    f32 x = 0, y = 0;   // start
    f64 startSize = 0;  // the size of its first loop
    // Set when the stretch is shorter than its largest loop size, for example a length of 2 with a
    // size of 18.
    bool laps = false;
};

std::vector<TMorphStretch> MorphStretches(const std::vector<TVectorRecord>& sized) {
    std::vector<TMorphStretch> out;
    f64 length = 0, largest = 0;
    auto close = [&] {
        if (!out.empty()) out.back().laps = out.back().startSize > 0 && length < largest;
    };
    for (std::size_t k = 0; k < sized.size(); ++k) {
        const TVectorRecord& r = sized[k];
        if (r.kind == 11) {
            // The walk places loops only for a move-to with a line behind it.
            if (k + 1 >= sized.size() || (sized[k + 1].kind != 10 && sized[k + 1].kind != 12)) continue;
            // The previous stretch is judged while its length and largest size are still held;
            // both are reset just below.
            close();
            TMorphStretch st;
            st.x = r.x;
            st.y = r.y;
            // Taken from the first line record, because the move-to may carry a different size.
            st.startSize = sized[k + 1].value;
            out.push_back(st);
            length = 0;
            largest = std::max(0.0, f64(r.value));
            continue;
        }
        if (out.empty() || k == 0) continue;
        const TVectorRecord& q = sized[k - 1];
        const f64 d = std::hypot(f64(r.x) - q.x, f64(r.y) - q.y);
        // A single value that is not finite is left out, as it would spoil the whole sum.
        if (std::isfinite(d)) length += d;
        if (std::isfinite(f64(r.value))) largest = std::max(largest, f64(r.value));
    }
    close();
    return out;
}

void AppendMorphLaps(const TMorphStretch& st, f32 g, std::vector<TVectorRecord>& out) {
    constexpr int kLapPoints = 50;
    const f64 size = st.startSize;
    if (!(size > 0) || !(g > 0) || !std::isfinite(size)) return;
    out.push_back(MakeRecord(11, st.x, st.y));
    // Starting with the remainder makes the last lap end one step below the size: size 10 and g 3
    // give radii of 1, 4 and 7. Without a remainder the laps start at g, so size 9 gives 3 and 6.
    const f64 first = size - std::floor(size / g) * g;
    for (f64 r = first > 1e-3 ? first : first + g; r < size - 1e-3; r += g) {
        // The last point repeats the first and closes the lap. All laps begin at angle 0, so the
        // change to the next one is a short step of g along x.
        for (int i = 0; i <= kLapPoints; ++i) {
            const f64 a = kTwoPi * i / kLapPoints;
            out.push_back(MakeRecord(10, f32(st.x + r * std::cos(a)), f32(st.y + r * std::sin(a))));
        }
    }
}

}  // namespace

// Turns the boundary into centre lines with a size at each point, then places loops of that size
// along them in steps of g. The boundary file is used up on the way. Short stretches get
// additional laps in front of their loops.
void MorphSwirl(const std::string& boundary, const std::string& output, f32 g, f32 w) {
    TExtent2D e{};
    FileExtent2D(boundary, e);
    // Half the smaller side of the whole extent, not of a single contour; an empty boundary gives
    // 0 and error 103.
    const f32 r = MillSmallerSide(e) / 2;
    if (!(r > 0) || !(g > 0)) {
        CamError = 103;
        return;
    }
    if (!MorphCore(boundary, r)) return;
    MorphOffsets(r, w);
    std::vector<TVectorRecord> sized = ReadClearingList(kMillBoundary);
    std::vector<TVectorRecord> revisited;
    DropRevisitedPoints(sized, revisited);
    // A start on a corner of size 0 would otherwise get the full size of the
    // middle and leave the area.
    const std::vector<TVectorRecord> copied = WithTrochoidStartSizes(revisited);
    std::vector<TVectorRecord> loops;
    i32 n = 0;
    TrochoidLoopsAlongPaths(copied.data(), i32(copied.size()), loops, n, 1.0f, g, 50, true, 1, -1);
    loops.resize(std::size_t(std::clamp<i32>(n, 0, i32(loops.size()))));
    if (CamError != 0) return;
    // The laps go in front of their stretch's loops (each stretch's loops
    // open with a move-to at its start, which then joins the laps).
    const std::vector<TMorphStretch> stretches = MorphStretches(copied);
    std::vector<TVectorRecord> swirl;
    swirl.reserve(loops.size());
    std::size_t next = 0;
    for (TVectorRecord r : loops) {
        if (r.kind == 11 && next < stretches.size()) {
            // Each move-to uses up one stretch, even one without laps; otherwise the following
            // pairs would shift.
            const TMorphStretch& st = stretches[next++];
            if (st.laps) {
                AppendMorphLaps(st, g, swirl);
                // The laps have already opened with a move-to, so the loops follow as a line and
                // both form one path.
                r.kind = 10;
            }
        }
        swirl.push_back(r);
    }
    AppendClearingList(output, swirl);
}

// ---- Tool load -------------------------------------------------------------------------------------

void ToolLoadFile(const TClearingLayerSettings& settings, const TToolRecord& tool, const std::string& pathFile) {
    // The stored settings are read first so that the fields not set here keep their values.
    TToolLoadSettings s = ReadToolLoadSettings();
    s.upperAngle = settings.loadUpperAngle;
    s.lowerAngle = settings.loadLowerAngle;
    s.feedAbove = settings.loadFeedAbove;
    s.feedBelow = settings.loadFeedBelow;
    s.targetFile = pathFile;
    // The control gets no file name in its call, so the limits and the target file have to be
    // stored before it runs.
    WriteToolLoadSettings(s);
    // The same file is source and target, so the path is read into memory before the file is
    // emptied.
    std::vector<TVectorRecord> recs = ReadClearingList(pathFile);
    MakeEmptyFile(pathFile);
    if (recs.size() < 2) return;
    ToolLoadControlBlock(recs.data(), i32(recs.size()) - 1, tool);
}

// ---- Automat -----------------------------------------------------------------------------------------

void ClearingAutomat(const TContourMillContext& ctx, const std::string& output) {
    const TClearingLayerSettings& s = ctx.settings;
    const bool noPendulum = (s.criterion & kClearingNoPendulum) != 0;
    const i16 direction = s.sideCode;
    const f32 g = ctx.s1 * ctx.e;
    // The strategies overwrite the boundary file; the spirals below get it back from this copy.
    CopyFileBlocks(kMillBoundary, kMillBoundaryCopy, false);
    TClearingTable table;
    StartClearingTable(table);
    // A failed candidate stands in the table as an empty path.
    auto settle = [](const std::string& file) {
        const bool failed = CamError != 0;
        if (failed) MakeEmptyFile(file);
        // Clearing the error lets the next candidate run; the return value tells whether this one
        // succeeded.
        CamError = 0;
        return !failed;
    };

    MakeEmptyFile(kMillBest);
    // The lines are the first best path. When pendulum paths are ruled out the file stays empty,
    // but its result still gets a column in the table.
    if (!noPendulum) ClearLinesToFile(ctx, true, kMillBest);
    settle(kMillBest);
    TClearingResult best;
    MeasurePath(kMillBest, kClearingNameLines, ctx.tool, s.rapidFeed, best);
    best.minSpacing = best.maxSpacing = ctx.s1 * ctx.w;
    AppendResultColumn(best, table, true, ctx.tool);

    auto candidate = [&](const char* name, f32 smallest, f32 largest, bool ok, bool force) {
        TClearingResult c;
        MeasurePath(kMillCandidate, name, ctx.tool, s.rapidFeed, c);
        c.minSpacing = smallest;
        c.maxSpacing = largest;
        AppendResultColumn(c, table, false, ctx.tool);
        // A forced candidate wins without a comparison. The offsets are forced when the lines were
        // left out, since an empty path is no measure for them.
        if (force || (ok && BetterResult(best, c, s.criterion))) {
            // The file and its result change together, so that later comparisons measure the path
            // really kept.
            CopyFileBlocks(kMillCandidate, kMillBest, false);
            best = c;
        }
    };

    MakeEmptyFile(kMillCandidate);
    ClearOffsetsToFile(ctx, true, kMillCandidate);
    const bool offsetsOk = settle(kMillCandidate);
    const f32 ringStep = (1.0f - s.overlap / 100.0f) * ctx.w;
    candidate(kClearingNameOffsets, ringStep, ringStep, offsetsOk, noPendulum);

    if (s.orientation == 2) {
        for (i32 code : {5, 6}) {
            MakeEmptyFile(kMillCandidate);
            // Lines or an earlier pass may have left something else in the boundary file, so each
            // spiral starts from the saved contours.
            CopyFileBlocks(kMillBoundaryCopy, kMillBoundary, false);
            SpiralStepRatio = 0.0f;
            CamError = 0;
            RegionSpirals(kMillBoundary, direction, direction == 2, kMillCandidate, false, s.circleLinks == 'J',
                          code, ctx.tool.FEt, g);
            const bool ok = settle(kMillCandidate);
            // A ratio of 2 at g = 4 means a smallest spacing of 2. Without a ratio, and for the
            // circle spiral, g stands for both limits.
            const f32 smallest = code == 5 && SpiralStepRatio > 0 ? g / SpiralStepRatio : g;
            candidate(code == 5 ? kClearingNameContourSpiral : kClearingNameCircleSpiral, smallest, g, ok, false);
        }
    }

    MakeEmptyFile(kMillCandidate);
    // Comes last because the morph swirl overwrites the boundary it is given, here the saved copy.
    MorphSwirl(kMillBoundaryCopy, kMillCandidate, g, ctx.w);
    const bool morphOk = settle(kMillCandidate);
    candidate(kClearingNameMorph, g, g, morphOk, false);

    if (s.toolLoad == 'J' && best.pendulum == kClearingPendulumNo) {
        ToolLoadFile(s, ctx.tool, kMillBest);
        settle(kMillBest);
    }
    AppendClearingFile(kMillBest, output);
    EraseIfExists(kMillBest);
    EraseIfExists(kMillCandidate);
    EraseIfExists(kMillBoundaryCopy);
    SaveClearingReport(table);
}

// ---- Paths of a run ------------------------------------------------------------------------------------

void ContourMillPaths(TContourMillContext& ctx, TExtent2D& extent, i16 colour, const std::string& output) {
    const TClearingLayerSettings& s = ctx.settings;
    const TPathParams rec7 = ReadPathParams();
    CamError = 0;
    CorrIoState = 0;
    // Measured before any strategy runs, because the morph swirl rewrites the oriented input.
    FileExtent2D(kMillOrientedInput, extent);
    ctx.extent = extent;
    ctx.colour = colour;
    ctx.f = CorrectionTolerance(extent, ctx.e);
    const u8 side = s.sideCode == 2 ? 1 : 0;
    if (!(ctx.e > 0.001f) || !(ctx.w > 0)) CamError = 51;
    if (CamError == 0) {
        CopyThinnedVectorFile(kMillOrientedInput, kMillInput, kMillThinColour, 0.0001f, -f32(rec7.PN), ctx.f, 0.01f);
        MillTakeFileFailure();
    }
    // Equal codes mean that the contours run the wrong way round for the chosen side, so the
    // thinned copy is reversed before the correction.
    if (CamError == 0 && s.sideCode == s.orientation) {
        ReverseContours(kMillInput, kMillThinColour);
        if (CorrIoState == 1) CamError = 1;
        MillTakeFileFailure();
    }
    if (CamError == 0) RadiusCorrectFile(kMillInput, side, ctx.f, f32(s.roundingAngle * kDegToRad), kMillCornerLimit);
    MakeEmptyFile(kMillBoundary);
    if (CamError == 0) BuildPathRetry(kMillInput, kMillWork8, side, ctx.f, ctx.e, colour, 0);
    if (CamError != 0) return;
    // Kept in memory because the strategies overwrite the boundary file, while linking and the
    // final pass still need these contours.
    ctx.contourPass = ReadClearingList(kMillWork8);
    SaveRecordList(kMillBoundary, ctx.contourPass, false);
    if (ctx.contourPass.empty()) {
        CamError = 100;
        return;
    }
    // The cut-back corners go into a copy for the last pass only; the strategies keep linking
    // along the uncut contour.
    std::vector<TVectorRecord> finalPass = ctx.contourPass;
    if (s.cornerFinishing == 'J') CutBackContourCorners(ctx.contourPass, finalPass, 0.75f * ctx.e, side);

    const bool loadControl = s.toolLoad == 'J';
    // The load control rewrites a whole file, so the path is first collected apart from what the
    // output already holds.
    const std::string staging = loadControl ? std::string(kMillStaging) : output;
    if (loadControl) MakeEmptyFile(kMillStaging);
    const f32 g = ctx.s1 * ctx.e;
    switch (s.strategy) {
    case 1: ClearLinesToFile(ctx, true, output); break;
    case 2: ClearLinesToFile(ctx, false, output); break;
    case 3: ClearOffsetsToFile(ctx, true, staging); break;
    case 4: ClearOffsetsToFile(ctx, false, staging); break;
    case 5:
    case 6:
        RegionSpirals(kMillBoundary, s.sideCode, s.sideCode == 2, staging, true, s.circleLinks == 'J',
                      s.strategy, ctx.tool.FEt, g);
        break;
    case 7: MorphSwirl(kMillBoundary, staging, g, ctx.w); break;
    case 8: ClearingAutomat(ctx, output); break;
    default: break;
    }
    if (loadControl) {
        // Only strategies 3 to 7 write to the staging file. The lines go straight to the output,
        // and the automat applies the load control to its best path itself.
        if (CamError == 0 && s.strategy >= 3 && s.strategy <= 7) {
            ToolLoadFile(s, ctx.tool, kMillStaging);
            if (CamError == 0) AppendClearingFile(kMillStaging, output);
        }
        EraseIfExists(kMillStaging);
    }
    if (CamError != 0) return;
    // The contour is milled after the inside has been cleared, and only when no step has failed.
    AppendClearingList(output, finalPass);
}

}  // namespace quor
