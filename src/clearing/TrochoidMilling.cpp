/*
 * Builds clearing paths from closed contours: loops along an offset centre path, line, offset or
 * spiral clearing of the area inside, and a helix down a contour. The contours arrive in the work
 * file VekAR1.TMP; TrochPrepareInput parks an oriented copy and sizes the buffers, then
 * PrepareTrochoidPaths writes a thinned copy back and derives the contour pass, the centre path
 * and the clearing path from it. TrochoidAroundContours, SpiralPocketKernel and
 * SpiralContourKernel run this preparation first and append their results to the target file. The
 * work files have fixed names and are reused between steps, so a step must load its result before
 * the next one writes. Errors travel in CamError and are tested after each stage that the next one
 * depends on.
 */
#include "clearing/TrochoidMilling.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "clearing/CircleSpiral.h"
#include "clearing/ClearingBench.h"
#include "clearing/SideEngagement.h"
#include "cycles/CentreSpiral.h"
#include "cycles/ContourDirection.h"
#include "cycles/ContourThinning.h"
#include "cycles/TrochoidLoops.h"
#include "drawing/ContourEdits.h"
#include "drawing/CornerSmoothing.h"
#include "drawing/VectorExtents.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "toolpath/CirclePaths.h"
#include "toolpath/CorrectionInterface.h"
#include "toolpath/LineClearing.h"
#include "toolpath/OffsetPockets.h"
#include "toolpath/PathParams.h"
#include "toolpath/PieceLinking.h"

namespace quor {

namespace {

// Holds the caller's contours on entry. PrepareTrochoidPaths overwrites it with the thinned,
// possibly reversed and corrected copy, so it has to be filled again before another run.
const std::string kTrochInput = "VekAR1.TMP";
const std::string kTrochParked = "VekArZw.TMP";
// Takes the linked clearing path of strategies 1 to 4 and, at other times, the start helix of
// ContourSpiral.
const std::string kTrochWork3 = "VekAR3.TMP";
const std::string kTrochWork6 = "VekAR6.TMP";
// Takes each offset path in turn and later the result of CircleSpiral.
const std::string kTrochWork8 = "VekAR8.TMP";
const std::string kTrochWork9 = "VekAR9.TMP";
const std::string kTrochWork10 = "VekAR10.TMP";
// Colour code of the preparation's drawing (reversed and corrected input).
constexpr i16 kTrochPrepColour = 12;
// Records written per block.
constexpr std::size_t kTrochWriteBlock = 2000;
// The correction's corner limit (36 degrees).
constexpr f32 kTrochCornerLimit = 0.6283f;
// Spare capacity of the clearing buffer over the offset paths.
constexpr i32 kTrochClearingSpare = 20000;

// May be null, then nothing is drawn.
TrochoidDrawHook gTrochDraw = nullptr;

bool TrochIsPoint(u8 kind) { return kind == 10 || kind == 11 || kind == 12; }
bool TrochFinite(f32 v) { return std::isfinite(v); }
// Infinity and values that are not numbers fail as well as zero and negatives, so a divisor that
// passed here is usable.
bool TrochPositive(f32 v) { return std::isfinite(v) && v > 0.0f; }

// A negative colour switches the drawing off; the spiral kernels pass -1 for that.
void TrochDraw(i16 colour, const TVectorRecord* records, std::size_t n) {
    if (colour >= 0 && gTrochDraw != nullptr && n > 0) gTrochDraw(colour, records, i32(n));
}

// Records that are not points, or have a coordinate that is not finite, leave the extent as it is.
// The extent must have been through InitExtent2D first.
void TrochWiden(TExtent2D& e, const TVectorRecord& r) {
    if (!TrochIsPoint(r.kind) || !TrochFinite(r.x) || !TrochFinite(r.y)) return;
    e.min.x = std::min(f32(e.min.x), f32(r.x));
    e.min.y = std::min(f32(e.min.y), f32(r.y));
    e.max.x = std::max(f32(e.max.x), f32(r.x));
    e.max.y = std::max(f32(e.max.y), f32(r.y));
}

// The comparisons are negated so that a bound that is not a number also counts as empty.
bool TrochExtentEmpty(const TExtent2D& e) { return !(e.min.x <= e.max.x) || !(e.min.y <= e.max.y); }

// An empty extent on either side contributes nothing: an empty target takes the other one whole
// instead of mixing in its own bounds.
void TrochUnion(TExtent2D& into, const TExtent2D& other) {
    if (TrochExtentEmpty(other)) return;
    if (TrochExtentEmpty(into)) {
        into = other;
        return;
    }
    into.min.x = std::min(f32(into.min.x), f32(other.min.x));
    into.min.y = std::min(f32(into.min.y), f32(other.min.y));
    into.max.x = std::max(f32(into.max.x), f32(other.max.x));
    into.max.y = std::max(f32(into.max.y), f32(other.max.y));
}

TExtent2D TrochRecordsExtent(const std::vector<TVectorRecord>& recs) {
    TExtent2D e{};
    InitExtent2D(e);
    for (const TVectorRecord& r : recs) TrochWiden(e, r);
    return e;
}

i32 TrochRecordCount(const std::string& file) { return FileExistsWild(file) ? FileRecordCount(file) : 0; }

// Creates the file only when it is missing or has no records, so paths written to the target
// earlier are kept and new ones follow them.
void TrochEnsureTarget(const std::string& target) {
    if (TrochRecordCount(target) <= 0) MakeEmptyFile(target);
}

void TrochAppend(const std::string& target, const std::vector<TVectorRecord>& recs, i16 colour) {
    if (recs.empty()) return;
    TrochEnsureTarget(target);
    SaveRecordList(target, recs, true);
    TrochDraw(colour, recs.data(), recs.size());
}

// Writes through a block of kTrochWriteBlock records, drawing each block.
class TrochWriter {
public:
    // Target name and extent are held by reference and must outlive the writer. The extent grows
    // with each Put, not with the write to the file.
    TrochWriter(const std::string& target, i16 colour, TExtent2D& extent)
        : target_(target), colour_(colour), extent_(extent) {
        block_.reserve(kTrochWriteBlock);
    }
    void Put(const TVectorRecord& r) {
        // Flushing before the push keeps a block at 2000 records at most: 4500 records are written
        // as 2000 and 2000 here and the last 500 by the destructor.
        if (block_.size() >= kTrochWriteBlock) Flush();
        block_.push_back(r);
        TrochWiden(extent_, r);
    }
    void Flush() {
        if (block_.empty()) return;
        SaveRecordList(target_, block_, true);
        TrochDraw(colour_, block_.data(), block_.size());
        block_.clear();
    }
    // The rest of the block reaches the file only here, so the writer has to go out of scope
    // before the file is read or the outcome is judged.
    ~TrochWriter() { Flush(); }
    TrochWriter(const TrochWriter&) = delete;
    TrochWriter& operator=(const TrochWriter&) = delete;

private:
    const std::string& target_;
    i16 colour_;
    TExtent2D& extent_;
    std::vector<TVectorRecord> block_;
};

// The XY length of the contour's segments (kind 11 only moves); NaN when a
// point is not a number.
f64 TrochContourLength(const TVectorRecord* recs, i32 n) {
    // A kind 11 record sets the new start without adding length, and the flag keeps a list that
    // begins with a line-to from counting the way from the origin.
    f64 length = 0, px = 0, py = 0;
    bool have = false;
    for (i32 i = 0; i < n; ++i) {
        const TVectorRecord& r = recs[i];
        if (!TrochIsPoint(r.kind)) continue;
        if (!TrochFinite(r.x) || !TrochFinite(r.y)) return std::nan("");
        if (r.kind != 11 && have) length += std::hypot(f64(r.x) - px, f64(r.y) - py);
        px = r.x;
        py = r.y;
        have = true;
    }
    return length;
}

// The circle loops of one contour (form 1).
void TrochoidCircleLoops(const TVectorRecord* recs, i32 n, const std::vector<TVectorRecord>& tmpl, i16 colour,
                         TExtent2D& extent, const std::string& target, char startHelix, f32 depth, f32 hpitch) {
    const i32 m = i32(tmpl.size());
    std::vector<TVectorRecord> sampled;
    i32 sampledCount = 0;
    // With m template points the path is sampled every hpitch / m, so one turn of the template
    // moves the centre on by one pitch. For a pitch of 2 and 4 points the samples are 0.5 apart,
    // and each adds the next template point in turn. The template must not be empty;
    // LoopsAlongContours refuses n below 1.
    ResamplePath(recs, n, sampled, hpitch / f32(m), sampledCount);
    TrochWriter out(target, colour, extent);
    i32 t = 0;
    for (i32 j = 0; j < sampledCount; ++j) {
        const TVectorRecord& p = sampled[std::size_t(j)];
        const TVectorRecord& q = tmpl[std::size_t(t)];
        TVectorRecord r = MakeRecord(12, p.x + q.x, p.y + q.y, depth + q.value);
        // Without a start helix the path opens with a move-to at the template's height, which is
        // 0. With one, the first record stays a line-to, so the loops carry on from the end of the
        // helix.
        if (j == 0 && startHelix != kTrochoidYes) {
            r.kind = 11;
            r.value = q.value;
        }
        out.Put(r);
        if (++t == m) t = 0;
    }
}

// Form 1 does not get here, since LoopsAlongContours sends it to TrochoidCircleLoops. Forms other
// than 3 and 4 are run as circles by the shared kernel.
i32 TrochShapeCode(i32 form) {
    switch (form) {
    case 3: return tsArc;
    case 4: return tsEllipse;
    default: return tsCircle;
    }
}

// The records [first, last] of a contour list: runs from each move-to to
// the record before the next; the last ends at the array's last line-to or
// point record.
struct TTrochRun {
    // Index of the move-to that opens the run; count includes it.
    i32 first = 0;
    i32 count = 0;
};

// Records before the first move-to belong to no run, and move-tos after the last point are
// ignored. Kinds 11 10 10 11 12 11 give the runs {0, 3} and {3, 2}: the last point is at index 4,
// so the move-to at index 5 is dropped. Two move-tos in a row give a run of one record, which
// callers skip by its count.
std::vector<TTrochRun> TrochContourRuns(const TVectorRecord* recs, i32 count) {
    std::vector<TTrochRun> runs;
    i32 lastPoint = -1;
    for (i32 i = count - 1; i >= 0; --i)
        if (recs[i].kind == 10 || recs[i].kind == 12) {
            lastPoint = i;
            break;
        }
    i32 start = -1;
    for (i32 i = 0; i <= lastPoint; ++i) {
        if (recs[i].kind != 11) continue;
        if (start >= 0) runs.push_back({start, i - start});
        start = i;
    }
    if (start >= 0 && lastPoint >= start) runs.push_back({start, lastPoint - start + 1});
    return runs;
}

// The vertical pitch matters only when a start helix is asked for. A depth of 0 is accepted.
bool TrochLoopValuesUsable(f32 depth, f32 vpitch, char startHelix, f32 hpitch, f32 r) {
    if (!TrochPositive(hpitch) || !TrochPositive(r) || !TrochFinite(depth) || depth < 0.0f) return false;
    return startHelix != kTrochoidYes || TrochPositive(vpitch);
}

}  // namespace

void SetTrochoidDrawHook(TrochoidDrawHook hook) { gTrochDraw = hook; }

// The points start at angle 0 and the first one is not repeated at the end, so the template can be
// cycled without a double point. With n 4, both radii 1 and ccw it holds (1,0), (0,1), (-1,0),
// (0,-1). For n of 0 or less it is empty, and the divisor is held at 1.
void LoopTemplate(std::vector<TVectorRecord>& tmpl, i32& count, i32 n, f32 xRadius, f32 yRadius, bool ccw) {
    tmpl.clear();
    count = std::max(n, 0);
    tmpl.reserve(std::size_t(count));
    const f64 step = (ccw ? 1.0 : -1.0) * kTwoPi / f64(std::max(n, 1));
    for (i32 i = 0; i < count; ++i) {
        const f64 a = step * i;
        tmpl.push_back(MakeRecord(10, f32(xRadius * std::cos(a)), f32(yRadius * std::sin(a)), 0.0f));
    }
}

void ResamplePath(const TVectorRecord* records, i32 count, std::vector<TVectorRecord>& output, f32 h,
                  i32& outputCount) {
    output.clear();
    outputCount = 0;
    // A step of zero would keep the loop below from ending.
    if (!(h > 0.0f) || !std::isfinite(h)) return;
    f64 px = 0, py = 0, pz = 0;
    for (i32 i = 0; i < count; ++i) {
        const TVectorRecord& q = records[i];
        if (q.kind == 11) {
            output.push_back(q);
            px = q.x;
            py = q.y;
            pz = q.value;
            continue;
        }
        if (q.kind != 10 && q.kind != 12) continue;
        f64 length = std::hypot(f64(q.x) - px, f64(q.y) - py);
        // An infinite length would never shrink below h and the loop would not end, so such a
        // segment gives no points.
        if (std::isfinite(length)) {
            while (length > h) {
                // The fraction is taken of the length still left, which moves the point on by
                // exactly h each time. A segment of 10 with h 4 gives t 0.4 and a point at 4, then
                // t 0.667 and a point at 8; the 2 left end the loop, and measuring starts again at
                // the beginning of the next segment. The height is interpolated with the same
                // fraction.
                const f64 t = f64(h) / length;
                px += (f64(q.x) - px) * t;
                py += (f64(q.y) - py) * t;
                pz += (f64(q.value) - pz) * t;
                output.push_back(MakeRecord(q.kind, f32(px), f32(py), f32(pz)));
                length -= h;
            }
        }
        px = q.x;
        py = q.y;
        pz = q.value;
    }
    outputCount = i32(output.size());
}

// Goes down from 0 to depth on a constant radius around (x, y). The values and the size are
// checked before the target is touched, so those two errors leave the file as it was.
void StartHelix(i16 colour, const std::string& target, f32 x, f32 y, f32 r, f32 vpitch, f32 depth) {
    if (!TrochPositive(vpitch) || !TrochFinite(depth) || depth < 0.0f || !TrochFinite(r) || !TrochFinite(x) ||
        !TrochFinite(y)) {
        CamError = kCamErrTrochoidBadValue;
        return;
    }
    const f64 turns = f64(depth) / vpitch;
    // The number of angle steps is estimated up front, because a tiny pitch would otherwise ask
    // for an enormous path.
    if (turns * kTwoPi / kTrochoidHelixStep + 2.0 > f64(kTrochoidArrayLimit)) {
        CamError = kCamErrTrochoidArrayFull;
        return;
    }
    const f64 frac = turns - std::trunc(turns);
    TSpiralParams p;
    p.centreX = x;
    p.centreY = y;
    p.startRadius = r;
    p.endRadius = r;
    // The start angle is chosen so that the helix ends at angle 0, where the first loop template
    // point lies. A depth of 5 with pitch 2 makes 2.5 turns: starting at half a turn, it ends at
    // (x + r, y).
    p.startAngle = f32((1.0 - frac) * kTwoPi);
    p.angleStep = kTrochoidHelixStep;
    p.radiusStep = 0.0f;
    p.depthStep = vpitch;
    p.startDepth = 0.0f;
    p.endDepth = depth;
    TrochEnsureTarget(target);
    if (WriteSpiralPath(target, 'N', colour, p) != 0) CamError = kCamErrTrochoidHelix;
}

// The size is checked by the file's record count before loading and again on what was loaded. On
// failure the buffer is empty and CamError is set, so a path is not passed on cut short.
bool LoadBufferFile(const std::string& fileName, std::vector<TVectorRecord>& buffer, i32 capacity) {
    buffer.clear();
    if (TrochRecordCount(fileName) > capacity) {
        CamError = kCamErrTrochoidBufferFull;
        return false;
    }
    LoadRecordList(fileName, buffer);
    if (i32(buffer.size()) > capacity) {
        buffer.clear();
        CamError = kCamErrTrochoidBufferFull;
        return false;
    }
    return true;
}

// Expects CamError to be 0 on entry, since a code left from before would end the work after the
// first contour. The target exists and the extent is initialised before the values are checked, so
// callers can use both after a refusal.
void LoopsAlongContours(const TVectorRecord* records, i32 count, i32 n, i16 colour, TExtent2D& extent,
                        const std::string& target, char startHelix, i32 form, f32 depth, f32 vpitch, bool ccw,
                        f32 hpitch, f32 r) {
    TrochEnsureTarget(target);
    InitExtent2D(extent);
    if (!TrochLoopValuesUsable(depth, vpitch, startHelix, hpitch, r) || n < 1) {
        CamError = kCamErrTrochoidBadValue;
        return;
    }
    std::vector<TVectorRecord> tmpl;
    i32 tmplCount = 0;
    LoopTemplate(tmpl, tmplCount, n, r, r, ccw);
    // An error of one contour is reported once after the others have run.
    i32 pending = 0;
    for (const TTrochRun& run : TrochContourRuns(records, count)) {
        if (run.count < 2) continue;
        const TVectorRecord* c = records + run.first;
        const f64 length = TrochContourLength(c, run.count);
        // Catches a contour without length and also the not-a-number result for a bad point.
        if (!(length > 0.0)) {
            pending = kCamErrTrochoidZeroLength;
            continue;
        }
        // Turns along the contour times points per turn: a length of 100 with pitch 2 and n 36
        // gives 50 turns and 1801 points. Checking this first avoids building a path that is too
        // long.
        const f64 points = std::round(length / hpitch * n) + 1.0;
        if (points > kTrochoidLoopCap) {
            pending = kCamErrTrochoidTooManyLoops;
            continue;
        }
        if (startHelix == kTrochoidYes) {
            // Each contour gets its own helix around its first point. An error here ends the whole
            // run, unlike the two above, which skip just the contour.
            StartHelix(colour, target, c[0].x, c[0].y, r, vpitch, depth);
            if (CamError != 0) return;
        }
        if (form == 1) {
            TrochoidCircleLoops(c, run.count, tmpl, colour, extent, target, startHelix, depth, hpitch);
        } else {
            // The shared loop kernel stops at its output limit (CamError 2);
            // a path cut there is not written.
            std::vector<TVectorRecord> shaped;
            i32 shapedCount = 0;
            TrochoidLoopsFixedRadius(c, run.count, shaped, shapedCount, r, hpitch, n, ccw, TrochShapeCode(form), -1);
            if (CamError != 0) return;
            shaped.resize(std::size_t(std::max(shapedCount, 0)));
            TrochWriter out(target, colour, extent);
            for (const TVectorRecord& rec : shaped) out.Put(rec);
        }
        // The writers above have gone out of scope by now, so this also sees an error raised while
        // their last block was written.
        if (CamError != 0) return;
    }
    if (pending != 0) CamError = pending;
}

// Runs on the contours as they lie in the input file: there is no offset, and the loop centres
// follow the contours themselves.
void LoopsAlongSelection(bool ccw, i32 form, char startHelix, i16 colour, TExtent2D& extent,
                         const std::string& target, f32 depth, f32 vpitch, f32 hpitch, f32 r) {
    CamError = 0;
    std::vector<TVectorRecord> recs;
    LoadRecordList(kTrochInput, recs);
    LoopsAlongContours(recs.data(), i32(recs.size()), kTrochoidTemplatePoints, colour, extent, target, startHelix,
                       form, depth, vpitch, ccw, hpitch, r);
}

// The overlap is in percent. With w 10 and overlap 20 and no loops, strategies 1, 2, 5 and 6 give
// 10 x (2 - 0.4) = 16 and strategies 3 and 4 give 10 x (1.5 - 0.4) = 11. With loops, f 5 and r 4
// give 9 for strategies 3 to 6, and strategies 1 and 2 add 20 % of w to reach 11.
f32 FirstOffsetDistance(i32 strategy, char trochoid, f32 overlap, f32 f, f32 r, f32 w) {
    const bool loops = trochoid == kTrochoidYes;
    switch (strategy) {
    case 1:
    case 2: return loops ? f + r + w * overlap / 100.0f : w * (2.0f - overlap / 50.0f);
    case 3:
    case 4: return loops ? f + r : w * (1.5f - overlap / 50.0f);
    case 5:
    case 6: return loops ? f + r : w * (2.0f - overlap / 50.0f);
    default: return loops ? f : w;
    }
}

namespace {

// Strategies 1 and 2: lines inside the clearing buffer's contours.
void TrochClearByLines(std::vector<TVectorRecord>& clearing, i32 capacity, const TCamCycleParams& settings,
                       const TPathParams& rec7, f32 w, const TTrochoidFeed& feed) {
    SaveRecordList(kTrochWork9, clearing, false);
    MakeEmptyFile(kTrochWork3);
    const f32 s = w * (2.0f - settings.overlap / 50.0f);
    const f32 angle = settings.lineAngle * f32(kPi / 180.0);
    if (settings.areaClearing == 1) {
        LineClearContours(kTrochWork9, "", 2, s, angle, LayoutLimits, kTrochPrepColour);
        if (CamError != 0) return;
        // The linking needs the boundary contours, which are still in the clearing buffer; it may
        // be replaced only after this step.
        TRecordBuffer contours = RecordBufferOver(clearing);
        LinkNearestPieces(kTrochWork9, kTrochWork3, contours, 1, rec7.AV, kTrochPrepColour, s);
    } else {
        LineClearInBoundary(kTrochWork9, kTrochWork3, "", 2, s, angle, LayoutLimits, kTrochPrepColour);
    }
    if (CamError != 0) return;
    SmoothCornersInPlace(kTrochWork3, 5, s / 2.0f);
    // From 99.99 % up there is nothing to slow down, and the linked path is loaded without feed
    // records.
    if (settings.convFeedPercent < 99.99f) {
        std::vector<TVectorRecord> recs;
        LoadRecordList(kTrochWork3, recs);
        if (i32(recs.size()) > kTrochoidArrayLimit) recs.resize(std::size_t(kTrochoidArrayLimit));
        MarkSideEngagement(recs, false, s, s / 5.0f, feed.feed, settings.convFeedPercent, true);
        // The program writers take a feed record's y as the cutting depth.
        for (TVectorRecord& r : recs)
            if (r.kind == kFeedChangeKind) r.y = feed.depth;
        clearing = std::move(recs);
    } else {
        LoadBufferFile(kTrochWork3, clearing, capacity);
    }
}

// Strategies 3 and 4: offset rings inside the clearing buffer's contours.
void TrochClearByOffsets(std::vector<TVectorRecord>& clearing, i32 capacity, const TCamCycleParams& settings,
                         TPathParams rec7, const TExtent2D& extent, f32 w, f32 d, f32 e) {
    // rec7 is a copy, so this change stays inside the call.
    rec7.GL = settings.sideCode == 2 ? 1 : 0;
    TExtent2D grown = extent;
    grown.min.x -= e;
    grown.min.y -= e;
    grown.max.x += e;
    grown.max.y += e;
    UnionExtent(grown, LayoutLimits, grown);
    MakeEmptyFile(kTrochWork10);
    // With w 10 and overlap 20 this is 8, half the line spacing that TrochClearByLines uses for
    // the same values.
    const f32 s = w * (1.0f - settings.overlap / 100.0f);
    if (settings.areaClearing == 3)
        OffsetPocket(kTrochWork10, "", 2, kTrochPrepColour, grown, rec7, e, s, d, e);
    else
        ClearAreaByOffsets(kTrochWork10, "", 2, kTrochPrepColour, grown, rec7, e, s, d, e);
    if (CamError != 0) return;
    MakeEmptyFile(kTrochWork3);
    // As with the lines, the clearing buffer still holds the contours for the linking and is
    // overwritten only by the load at the end.
    TRecordBuffer contours = RecordBufferOver(clearing);
    LinkNearestPieces(kTrochWork10, kTrochWork3, contours, 0, rec7.AV, kTrochPrepColour, 2.0f * d);
    if (CamError != 0) return;
    SmoothCornersInPlace(kTrochWork3, 5, s / 2.0f);
    LoadBufferFile(kTrochWork3, clearing, capacity);
}

// The shorter side of the extent, so 80 x 30 gives 30; 0 when circle links are off or the extent
// is empty.
f32 TrochLinkSize(const TExtent2D& e, char circleLinks) {
    if (circleLinks != kTrochoidYes || TrochExtentEmpty(e)) return 0.0f;
    return std::min(f32(e.max.x - e.min.x), f32(e.max.y - e.min.y));
}

}  // namespace

void PrepareTrochoidPaths(std::vector<TVectorRecord>& contourPassBuf, std::vector<TVectorRecord>& centreBuf,
                          std::vector<TVectorRecord>& clearingBuf, i32 capacity, TExtent2D& extent, i16 colour,
                          f32 depth, f32 vpitch, f32 r, char trochoid, f32 f, char contourPass, f32 w,
                          const TCamCycleParams& settings, const TTrochoidFeed& feed) {
    (void)colour;
    const TPathParams rec7 = ReadPathParams();
    CamError = 0;
    contourPassBuf.clear();
    centreBuf.clear();
    clearingBuf.clear();
    // The caller's extent is that of the parked contours, before any offset. The tolerance below
    // is derived from it.
    FileExtentBusy(kTrochParked, true, extent);
    const i32 strategy = settings.areaClearing;
    const f32 d = FirstOffsetDistance(strategy, trochoid, settings.overlap, f, r, w);
    const f32 e = CorrectionTolerance(extent, d);
    CopyThinnedVectorFile(kTrochParked, kTrochInput, kTrochPrepColour, 0.0001f, -f32(rec7.PN), e, 0.01f);
    const bool side = settings.sideCode == 2;
    if (settings.sideCode == settings.orientation) ReverseContours(kTrochInput, kTrochPrepColour);
    if (CamError == 0)
        RadiusCorrectFile(kTrochInput, side ? 1 : 0, e, settings.roundingAngle * f32(kPi / 180.0), kTrochCornerLimit);
    // Does nothing once an error is set, so the calls below can follow each other and the first
    // error survives. Each path goes through the same work file and is loaded before the next call
    // overwrites it.
    const auto build = [&](f32 offset, std::vector<TVectorRecord>& buf, i32 cap) {
        if (CamError != 0) return;
        BuildPathRetry(kTrochInput, kTrochWork8, side ? 1 : 0, e, offset, kTrochPrepColour, 1);
        if (CamError == 0) LoadBufferFile(kTrochWork8, buf, cap);
    };
    if (contourPass == kTrochoidYes) build(w, contourPassBuf, capacity);
    if (trochoid == kTrochoidYes) build(f, centreBuf, capacity);
    const i32 clearingCap = std::min(capacity + kTrochClearingSpare, kTrochoidArrayLimit);
    // A strategy outside 1 to 6 leaves the clearing buffer empty. The spiral kernels set 0 to get
    // only the contour pass.
    if (strategy >= 1 && strategy <= 6) build(d, clearingBuf, clearingCap);
    if (CamError != 0 || clearingBuf.empty()) return;
    const f32 g = w * (2.0f - settings.overlap / 50.0f);
    switch (strategy) {
    case 1:
    case 2: TrochClearByLines(clearingBuf, clearingCap, settings, rec7, w, feed); break;
    case 3:
    case 4: TrochClearByOffsets(clearingBuf, clearingCap, settings, rec7, extent, w, d, e); break;
    case 5: ContourSpiral(clearingBuf, side, true, depth, vpitch, 0.8f * g, g); break;
    case 6:
        CircleSpiral(clearingBuf, settings.sideCode, TrochLinkSize(extent, settings.circleLinks), depth, vpitch, g);
        break;
    default: break;
    }
}

// Replaces the contour in the buffer by its spiral, led by a helix at the centre of the contour's
// extent when vpitch is above 0.01. If the helix fails or the result is too large, the buffer
// still holds the contour.
void ContourSpiral(std::vector<TVectorRecord>& buffer, bool side, bool rounding, f32 depth, f32 vpitch,
                   f32 helixRadius, f32 step) {
    std::vector<TVectorRecord> head;
    if (vpitch > 0.01f) {
        const TExtent2D e = TrochRecordsExtent(buffer);
        // StartHelix keeps records already in its target, so the work file has to be emptied
        // first.
        MakeEmptyFile(kTrochWork3);
        StartHelix(-1, kTrochWork3, (e.min.x + e.max.x) / 2.0f, (e.min.y + e.max.y) / 2.0f, helixRadius, vpitch,
                   depth);
        if (CamError != 0) return;
        LoadRecordList(kTrochWork3, head);
    }
    std::vector<TVectorRecord> spiral;
    i32 n = 0;
    TVectorRecord entry{};
    SpiralToContour(buffer.data(), i32(buffer.size()), spiral, n, entry, -1, step, 0.1f, 1.5f * helixRadius, false,
                    -1);
    // The record right after the n path records can carry statistics. When its y is more than
    // twice its x, the user is told the ratio: x 4 and y 10 show 2.500. This has to be read before
    // the resize below cuts it off the path.
    if (n > 3 && i32(spiral.size()) > n && spiral[std::size_t(n)].kind == kKindSpiralStatistics &&
        spiral[std::size_t(n)].x > 0.0f) {
        const f64 ratio = f64(spiral[std::size_t(n)].y) / f64(spiral[std::size_t(n)].x);
        if (ratio > 2.0) {
            char text[64];
            std::snprintf(text, sizeof text, "%.3f", ratio);
            ShowInfo(MessageText(i16(kMsgClearingWarning), -39) + "\n" + MessageText(i16(kMsgClearingCutRatio), -39) +
                     text);
        }
    }
    spiral.resize(std::size_t(std::max(n, 0)));
    if (i32(head.size() + spiral.size()) > kTrochoidArrayLimit) {
        CamError = kCamErrTrochoidArrayFull;
        return;
    }
    std::vector<TVectorRecord> path;
    if (rounding && !spiral.empty()) {
        i32 written = 0;
        SmoothCornersOneSided(spiral.data(), i32(spiral.size()), path, 5, step, side, written);
        path.resize(std::size_t(std::max(written, 0)));
    } else {
        path = std::move(spiral);
    }
    // Without a helix the spiral has to open with a move-to; with one it continues from the
    // helix's last point.
    if (head.empty() && !path.empty()) path[0].kind = 11;
    buffer = std::move(head);
    buffer.insert(buffer.end(), path.begin(), path.end());
}

void CircleSpiral(std::vector<TVectorRecord>& buffer, i16 direction, f32 linkSize, f32 depth, f32 vpitch, f32 step) {
    SaveRecordList(kTrochWork6, buffer, false);
    // The contours are in the work file by now. Emptying the buffer here means that a failed
    // spiral hands back no path, not the contour.
    buffer.clear();
    MakeEmptyFile(kTrochWork8);
    CircleSpiralClear(kTrochWork6, kTrochWork8, direction, step, 0.8f * step, 3.0f, vpitch, depth, linkSize);
    if (CamError != 0) return;
    LoadBufferFile(kTrochWork8, buffer, kTrochoidArrayLimit);
}

// Takes the records as one closed contour without looking at their kinds: each lap continues from
// the last record to records[1], so the last point has to lie on the first.
void HelixAlongContour(const TVectorRecord* records, i32 count, std::vector<TVectorRecord>& output,
                       i32& outputCount, TExtent2D& extent, f32 depth, f32 pitch) {
    output.clear();
    outputCount = 0;
    InitExtent2D(extent);
    if (!TrochPositive(pitch) || !TrochFinite(depth) || depth < 0.0f) {
        CamError = kCamErrTrochoidBadValue;
        return;
    }
    f64 length = 0;
    for (i32 i = 1; i < count; ++i)
        length += std::hypot(f64(records[i].x) - records[i - 1].x, f64(records[i].y) - records[i - 1].y);
    if (count < 2 || !(length > 0.0) || !std::isfinite(length)) {
        CamError = kCamErrTrochoidZeroLength;
        return;
    }
    const f64 lapsExact = std::round(f64(depth) / pitch);
    // The pitch is adjusted to fit a whole number of laps: depth 10 with pitch 3 gives 3 laps of
    // 3.333 each. At least one lap is made, so depth 1 with pitch 3 goes down in a single lap.
    const f64 laps = std::max(1.0, lapsExact);
    // Two start records plus all laps and the final one: 5 records and 3 laps make 2 + 4 x 4 = 18.
    // The sum is done in floating point before the conversion to an integer, so a tiny pitch ends
    // here as an error instead of overflowing.
    if (2.0 + (laps + 1.0) * (count - 1) > f64(kTrochoidArrayLimit)) {
        CamError = kCamErrTrochoidArrayFull;
        return;
    }
    const f64 used = f64(depth) / laps;
    output.reserve(std::size_t(2 + (i64(laps) + 1) * (count - 1)));
    output.push_back(MakeRecord(11, records[0].x, records[0].y, 0.0f));
    output.push_back(MakeRecord(12, records[0].x, records[0].y, 0.0f));
    f64 z = 0;
    for (i64 lap = 0; lap < i64(laps); ++lap)
        for (i32 i = 1; i < count; ++i) {
            // Each segment goes down by its share of the contour length. On a square of side 10
            // with 2 per lap, a side adds 0.5.
            z += used * std::hypot(f64(records[i].x) - records[i - 1].x, f64(records[i].y) - records[i - 1].y) / length;
            output.push_back(MakeRecord(12, records[i].x, records[i].y, f32(z)));
        }
    // A last lap at constant depth cuts away the ramp left by the lap before. It uses depth
    // itself, so rounding in the summed z does not reach the floor.
    for (i32 i = 1; i < count; ++i) output.push_back(MakeRecord(12, records[i].x, records[i].y, depth));
    for (const TVectorRecord& r : output) TrochWiden(extent, r);
    outputCount = i32(output.size());
}

namespace {

// Steps 1-3 shared by the closed-contour forms: orient the input and size
// the buffers; 0 when the input is too large (CamError 124).
i32 TrochPrepareInput(TCamCycleParams& settings) {
    CamError = 0;
    // Done before the clamp, which would let a value that is not a number through.
    if (!std::isfinite(settings.roundingAngle)) settings.roundingAngle = 20.0f;
    settings.roundingAngle = std::clamp(settings.roundingAngle, 5.0f, 180.0f);
    MakeEmptyFile(kTrochParked);
    AppendContoursOriented(kTrochInput, kTrochParked, 0, 1, 0);
    // Four times the input plus 10000, so 500 records give 12000. A usable capacity is thus never
    // 0, which leaves 0 free to signal the error. The 64-bit product cannot overflow.
    const i64 capacity = 4 * i64(TrochRecordCount(kTrochParked)) + 10000;
    if (capacity > kTrochoidArrayLimit) {
        CamError = kCamErrTrochoidInputTooLarge;
        return 0;
    }
    return i32(capacity);
}

}  // namespace

void TrochoidAroundContours(TCamCycleParams settings, char contourPass, char cornerFinish, TExtent2D& extent,
                            i16 colour, const std::string& target, char startHelix, i32 form, f32 depth,
                            f32 vpitch, bool ccw, f32 hpitch, f32 r, f32 f, f32 w, const TTrochoidFeed& feed) {
    InitExtent2D(extent);
    CamError = 0;
    // The vertical pitch is checked even without a start helix, because the spiral strategies use
    // it too; 0 is allowed there.
    if (!TrochLoopValuesUsable(depth, vpitch, startHelix, hpitch, r) || !TrochPositive(f) || !TrochPositive(w) ||
        !TrochFinite(vpitch) || vpitch < 0.0f) {
        CamError = kCamErrTrochoidBadValue;
        return;
    }
    const i32 capacity = TrochPrepareInput(settings);
    if (capacity == 0) return;
    std::vector<TVectorRecord> pass, centre, clearing;
    TExtent2D input{};
    PrepareTrochoidPaths(pass, centre, clearing, capacity, input, kTrochPrepColour, depth, vpitch, r, kTrochoidYes,
                         f, contourPass, w, settings, feed);
    if (cornerFinish == kTrochoidYes && !pass.empty()) {
        std::vector<TVectorRecord> cut;
        CutBackContourCorners(pass, cut, 0.75f * w, settings.sideCode == 2 ? 1 : 0);
        pass = std::move(cut);
    }
    TExtent2D loops{};
    InitExtent2D(loops);
    // The target receives the loops first, then the clearing path, then the contour pass. When the
    // loops report an error, the other two are not appended, but loops already written stay in the
    // file.
    if (CamError == 0)
        LoopsAlongContours(centre.data(), i32(centre.size()), kTrochoidTemplatePoints, colour, loops, target,
                           startHelix, form, depth, vpitch, ccw, hpitch, r);
    if (CamError == 0) {
        TrochAppend(target, clearing, colour);
        if (contourPass == kTrochoidYes) TrochAppend(target, pass, colour);
    }
    // Set after errors as well: the extent of the input, widened by whatever loops were written.
    extent = input;
    TrochUnion(extent, loops);
}

void SpiralPocketKernel(TCamCycleParams settings, char contourPass, i32 kind, TExtent2D& extent,
                        const std::string& target, char startHelix, f32 depth, f32 vpitch, f32 w) {
    InitExtent2D(extent);
    CamError = 0;
    // Without a start helix the pitch is passed on as 0, which makes ContourSpiral leave out its
    // helix.
    const f32 vp = startHelix == kTrochoidYes ? vpitch : 0.0f;
    if (!TrochPositive(w) || !TrochFinite(depth) || depth < 0.0f || !TrochFinite(vp) || vp < 0.0f ||
        (startHelix == kTrochoidYes && !(vp > 0.0f))) {
        CamError = kCamErrTrochoidBadValue;
        return;
    }
    const i32 capacity = TrochPrepareInput(settings);
    if (capacity == 0) return;
    // With clearing off and no loops, the preparation fills only the contour pass at offset w,
    // which is the raw material for the spirals. The argument contourPass decides merely whether
    // that pass is also written to the target. settings is a copy, so the caller's strategy is
    // unchanged.
    settings.areaClearing = 0;
    std::vector<TVectorRecord> pass, centre, clearing;
    PrepareTrochoidPaths(pass, centre, clearing, capacity, extent, kTrochPrepColour, depth, vp, w, kTrochoidNo, w,
                         kTrochoidYes, w, settings);
    if (CamError != 0) return;
    const f32 g = w * (2.0f - settings.overlap / 50.0f);
    const bool side = settings.sideCode == 2;
    std::vector<TVectorRecord> result;
    for (const TTrochRun& run : TrochContourRuns(pass.data(), i32(pass.size()))) {
        // A closed triangle, a move-to and three line-tos, is the smallest run that is worked on.
        if (run.count < 4) continue;
        // The spiral routines overwrite their buffer, and pass is still needed for the contour
        // pass below, so each run is copied.
        std::vector<TVectorRecord> buffer(pass.begin() + run.first, pass.begin() + run.first + run.count);
        if (kind == 1) {
            ContourSpiral(buffer, side, true, depth, vp, 0.8f * w, g);
        } else if (kind == 2) {
            const TExtent2D e = TrochRecordsExtent(buffer);
            CircleSpiral(buffer, settings.sideCode, TrochLinkSize(e, settings.circleLinks), depth, vp, g);
        } else {
            continue;
        }
        // The results are collected before anything is appended, so an error in one contour leaves
        // the target without any of them.
        if (CamError != 0) return;
        if (i32(result.size() + buffer.size()) > kTrochoidArrayLimit) {
            CamError = kCamErrTrochoidArrayFull;
            return;
        }
        result.insert(result.end(), buffer.begin(), buffer.end());
    }
    TrochAppend(target, result, -1);
    if (contourPass == kTrochoidYes) TrochAppend(target, pass, -1);
    TrochUnion(extent, TrochRecordsExtent(result));
}

// Prepares the contour pass at offset w as SpiralPocketKernel does, then runs HelixAlongContour on
// it instead of clearing the area. The helix is appended only when it was built without an error.
void SpiralContourKernel(TCamCycleParams settings, const std::string& target, TExtent2D& extent, f32 depth,
                         f32 pitch, f32 w) {
    InitExtent2D(extent);
    CamError = 0;
    if (!TrochPositive(w) || !TrochPositive(pitch) || !TrochFinite(depth) || depth < 0.0f) {
        CamError = kCamErrTrochoidBadValue;
        return;
    }
    const i32 capacity = TrochPrepareInput(settings);
    if (capacity == 0) return;
    settings.areaClearing = 0;
    std::vector<TVectorRecord> pass, centre, clearing;
    PrepareTrochoidPaths(pass, centre, clearing, capacity, extent, kTrochPrepColour, depth, 0.0f, w, kTrochoidNo, w,
                         kTrochoidYes, w, settings);
    if (CamError != 0) return;
    std::vector<TVectorRecord> helix;
    i32 n = 0;
    TExtent2D helixExtent{};
    HelixAlongContour(pass.data(), i32(pass.size()), helix, n, helixExtent, depth, pitch);
    if (CamError != 0) return;
    TrochAppend(target, helix, -1);
    TrochUnion(extent, helixExtent);
}

}  // namespace quor
