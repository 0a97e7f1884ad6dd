/*
 * Computes the geometry of the pocket cycles: evenly spaced points along a contour, a circle
 * template laid over them, and the offset and clearing contours of the pocket. WriteTrochoidalPath
 * handles one contour at a time, puts WriteStartHelix in front if asked, resamples the contour and
 * appends the loop points in blocks. PrepareTrochoidOffsets passes the oriented selection through
 * a chain of work files and brings the results back with LoadFileIntoBuffer. Failures travel in
 * the shared CamError, which PrepareTrochoidOffsets clears on entry, so earlier errors must have
 * been dealt with before it is called.
 */
#include "cycles/TrochoidalPaths.h"

#include <algorithm>
#include <cmath>

#include "cycles/ContourDirection.h"
#include "cycles/ContourThinning.h"
#include "drawing/VectorExtents.h"
#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/settings/ParamStore.h"
#include "platform/PascalFile.h"
#include "toolpath/CamErrors.h"
#include "toolpath/CirclePaths.h"
#include "toolpath/CorrFiles.h"
#include "toolpath/CorrectionInterface.h"
#include "toolpath/LineClearing.h"
#include "toolpath/OffsetPockets.h"
#include "toolpath/PathOutput.h"
#include "toolpath/PathParams.h"
#include "toolpath/PieceLinking.h"

namespace quor {

namespace {

// Records written per block of loop points.
constexpr std::size_t kTrochoidWriteBlock = 2000;
// The angle step of the start helix: 4 degrees.
constexpr f32 kTrochoidalPathsHelixStep = 0.0698f;

bool TrochoidSegmentKind(u8 k) { return k == 10 || k == 12; }
// A point record may end a contour but adds no length, hence the wider test beside
// TrochoidSegmentKind.
bool TrochoidContourRecord(u8 k) { return k == 10 || k == 12 || k == 0; }

// The min and max tests are independent, because the first point after a reset has to set both.
void TrochoidWiden(TExtent3D& e, const TVectorRecord& r) {
    // Copies: the packed fields cannot be bound to references.
    const f32 x = r.x, y = r.y, z = r.value;
    if (x < e.min.x) e.min.x = x;
    if (y < e.min.y) e.min.y = y;
    if (z < e.min.value) e.min.value = z;
    if (x > e.max.x) e.max.x = x;
    if (y > e.max.y) e.max.y = y;
    if (z > e.max.value) e.max.value = z;
}

}  // namespace

void ResampleContour(const TVectorRecord* records, i32 count, std::vector<TVectorRecord>& dest, f64 step,
                     i32& outCount) {
    dest.clear();
    outCount = 0;
    // Written as !(step > 0.0) so that NaN is refused as well; a step of 0 would never end the
    // loop below.
    if (!records || count <= 0 || !(step > 0.0) || !std::isfinite(step)) return;
    // Points into records and not into dest, so it stays valid when dest grows.
    const TVectorRecord* prev = nullptr;
    for (i32 i = 0; i < count; ++i) {
        const TVectorRecord& r = records[i];
        if (r.kind == 11) {
            dest.push_back(r);
            prev = &r;
            continue;
        }
        if (!TrochoidSegmentKind(r.kind)) {
            // Other records that hold a point move the start of the next segment without emitting
            // anything.
            if (RecordHoldsPoint(r)) prev = &r;
            continue;
        }
        if (prev) {
            const f64 dx = f64(r.x) - prev->x, dy = f64(r.y) - prev->y, dz = f64(r.value) - prev->value;
            // The length is measured in the plane, so a change of depth does not alter the
            // spacing; z is merely interpolated along.
            const f64 len = std::sqrt(dx * dx + dy * dy);
            // Points at k x step from the first vertex while more than one
            // step of the segment remains before them.
            for (i64 k = 1; len - f64(k - 1) * step > step; ++k) {
                // Measured from the first vertex each time, so rounding does not add up. A segment
                // of length 10 with step 3 gives points at 3, 6 and 9; one of length 9 gives 3 and
                // 6, its end vertex being left out.
                const f64 t = f64(k) * step / len;
                dest.push_back(MakeRecord(r.kind, f32(prev->x + t * dx), f32(prev->y + t * dy), f32(prev->value + t * dz)));
            }
        }
        // Spacing starts afresh at each vertex: the remainder is not carried over, and a segment
        // no longer than one step emits nothing.
        prev = &r;
    }
    outCount = i32(dest.size());
}

bool WriteStartHelix(i16 colour, const std::string& file, f32 d, f32 D, f32 radius, f32 cy, f32 cx) {
    // D is the divisor below, so zero and negative pitches are refused here and end in the same
    // CamError as a failed write.
    bool ok = std::isfinite(d) && std::isfinite(D) && D > 0.0f;
    if (ok) {
        // Example: d 5 and D 2 make 2.5 turns, f is 0.5 and the start angle is pi. Two and a half
        // turns from there end on angle 0.
        const f64 g = f64(d) / f64(D);
        const f64 f = g - std::trunc(g);
        TSpiralParams p;
        p.centreX = cx;
        p.centreY = cy;
        // Equal radii together with a radius step of 0 turn the spiral writer into a plain helix.
        p.startRadius = radius;
        p.endRadius = radius;
        p.startAngle = f32((1.0 - f) * kTwoPi);
        // A whole number of turns gives f = 0 and thus a full 2 pi, which is the same direction as
        // 0.
        if (p.startAngle >= f32(kTwoPi)) p.startAngle = 0.0f;
        p.angleStep = kTrochoidalPathsHelixStep;
        p.radiusStep = 0.0f;
        p.depthStep = D;
        p.startDepth = 0.0f;
        p.endDepth = d;
        ok = WriteSpiralPath(file, 'N', colour, p) == 0;
    }
    if (!ok) CamError = kTrochoidHelixFailed;
    return ok;
}

void WriteTrochoidalPath(const TVectorRecord* records, i32 count, i32 templateSize, i16 colour, TExtent3D& extent,
                         const std::string& file, char helix, f32 d, f32 D, bool ccw, f32 E, f32 F) {
    // Done before the checks, so that empty input still leaves a reset extent and an existing
    // file.
    InitExtent3D(extent);
    CreateFileIfMissing(file);
    if (templateSize <= 0 || !records || count <= 0) return;
    // E is both divisor and resampling step, so zero, negative, NaN and infinite values must stop
    // here.
    if (!(E > 0.0f) || !std::isfinite(E) || !std::isfinite(F)) {
        CamError = kTrochoidZeroLength;
        return;
    }
    std::vector<f64> tx(static_cast<std::size_t>(templateSize)), ty(static_cast<std::size_t>(templateSize));
    for (i32 k = 0; k < templateSize; ++k) {
        // With 100 points and ccw, k = 25 lies at (0, F). Point 0 lies at (F, 0), the angle on
        // which the start helix comes to rest.
        const f64 t = (ccw ? 1.0 : -1.0) * kTwoPi * f64(k) / f64(templateSize);
        tx[std::size_t(k)] = F * std::cos(t);
        ty[std::size_t(k)] = F * std::sin(t);
    }
    if (colour >= 0) CorrSetDrawMode(kDrawModeCopy, colour);
    std::vector<TVectorRecord> work, points, block;
    block.reserve(kTrochoidWriteBlock);
    i32 at = 0;
    while (at < count) {
        // One contour: its move-to up to the last line-to or point record.
        while (at < count && records[at].kind != 11) ++at;
        if (at >= count) break;
        const i32 first = at++;
        i32 last = first;
        while (at < count && records[at].kind != 11) {
            if (TrochoidContourRecord(records[at].kind)) last = at;
            ++at;
        }
        // A lone move-to has no path to travel.
        if (last - first + 1 < 2) continue;
        work.assign(records + first, records + last + 1);
        // Written before the append channel is opened, so that the helix stands ahead of the loops
        // in the file.
        if (helix == 'J' && !WriteStartHelix(colour, file, d, D, F, work[0].y, work[0].x)) return;
        f64 len = 0.0;
        for (std::size_t i = 1; i < work.size(); ++i) {
            if (!TrochoidSegmentKind(work[i].kind)) continue;
            len += std::hypot(f64(work[i].x) - work[i - 1].x, f64(work[i].y) - work[i - 1].y);
        }
        if (!(len > 0.0)) {
            CamError = kTrochoidZeroLength;
            continue;
        }
        // Expected number of points, kept as a floating value so that an enormous contour can be
        // refused before any conversion to an integer. Length 50, E 1 and 100 template points give
        // 5001.
        const f64 m = std::round(len / E * templateSize) + 1.0;
        if (m > f64(kTrochoidMaxPoints)) {
            // Too many loop points to hold: the contour is skipped whole
            // rather than milled part of the way.
            CamError = kTrochoidTooManyPoints;
            continue;
        }
        i32 n = 0;
        points.reserve(std::size_t(m) + 1);
        // While the template goes round once, the centre moves on by E: for E 1 and 100 points
        // that is 0.01 per point.
        ResampleContour(work.data(), i32(work.size()), points, f64(E) / templateSize, n);
        const i32 channel = OpenAppendChannel(file);
        if (channel == 0) {
            CamError = kTrochoidHelixFailed;
            return;
        }
        bool failed = false;
        for (i32 k = 0; k < n && !failed; ++k) {
            const TVectorRecord& p = points[std::size_t(k)];
            const std::size_t t = std::size_t(k % templateSize);
            // Only the very first point is a move-to, and only without a helix, which has already
            // brought the tool to this spot.
            const bool move = k == 0 && helix != 'J';
            // Kind and depth of the resampled point are ignored: the loops cut at d whatever z the
            // contour carries.
            const TVectorRecord r =
                MakeRecord(move ? 11 : 12, f32(p.x + tx[t]), f32(p.y + ty[t]), move ? 0.0f : d);
            TrochoidWiden(extent, r);
            if (colour >= 0) {
                if (move) CorrMoveTo(r.x, r.y);
                else CorrLineTo(r.x, r.y);
            }
            block.push_back(r);
            if (block.size() >= kTrochoidWriteBlock) {
                failed = !WriteRecordsToChannel(channel, block.data(), i32(block.size()));
                block.clear();
            }
        }
        if (!failed && !block.empty()) failed = !WriteRecordsToChannel(channel, block.data(), i32(block.size()));
        // The block is reused for the next contour, so nothing may remain in it.
        block.clear();
        // Closed before the failure test, so that the channel is released on the error path too.
        CloseChannel(channel);
        if (failed) {
            CamError = ceIoFirst;
            return;
        }
    }
}

void LoadFileIntoBuffer(const std::string& file, TRecordBuffer& b) {
    TFile f;
    Assign(f, file);
    // With a record size of 13 bytes, FileSize and BlockRdL count in records instead of bytes.
    Reset(f, 13, 0);
    if (!f.IsOpen()) {
        b.count = 0;
        return;
    }
    const i64 n = FileSize(f);
    // When the file is too large, b.count keeps its old value, so callers must test CamError
    // before they use b.
    if (n > b.capacity || !b.records) {
        if (n > 0) {
            CamError = kTrochoidBufferFull;
            Close(f);
            return;
        }
    }
    i32 done = 0;
    if (n > 0) BlockRdL(f, b.records, i32(n), done);
    b.count = done;
    Close(f);
}

void PrepareTrochoidOffsets(TRecordBuffer& p, TRecordBuffer& q, TRecordBuffer& c, TExtent2D& extent, i16 colour,
                            char loops, f32 o, char outline, f32 r, const TCamCycleParams& params,
                            const std::string& frame) {
    TPathParams rec7 = ReadPathParams();
    // The steps below run only while CamError is 0, so an error left from earlier would silence
    // them all.
    CamError = 0;
    FileExtentBusy(kTrochoidOriented, true, extent);
    const f32 b = TrochoidClearance(o, r, params);
    const f32 t = CorrectionTolerance(extent, b);
    CopyThinnedVectorFile(kTrochoidOriented, kTrochoidInput, 12, 0.0001f, -f32(rec7.PN), t, 0.01f);
    if (CamError == 0 && params.sideCode == params.orientation) ReverseContours(kTrochoidInput, 12);
    const u8 side = params.sideCode == 2 ? 1 : 0;
    // Limits the angle here as well, for callers that do not come through RunTrochoidCycle.
    const f32 rounding = std::clamp(params.roundingAngle, 5.0f, 180.0f) * f32(kDegToRad);
    if (CamError == 0) RadiusCorrectFile(kTrochoidInput, side, t, rounding, 0.6283f);
    // All distances share VekAR8.TMP, so each result has to be loaded before the next offset is
    // built.
    const auto offsetInto = [&](f32 distance, TRecordBuffer& buffer) {
        if (CamError != 0) return;
        BuildPathRetry(kTrochoidInput, kTrochoidOffset, side, t, distance, colour, 1);
        if (CamError == 0) LoadFileIntoBuffer(kTrochoidOffset, buffer);
    };
    if (outline == 'J') offsetInto(r, p);
    if (loops == 'J') offsetInto(o, q);
    const i16 method = params.areaClearing;
    if (method < 1 || method > 3) return;
    offsetInto(b, c);
    if (CamError != 0) return;
    const u8 inside = params.orientation == 2 ? 1 : 0;
    const f32 angle = f32(params.lineAngle * kDegToRad);
    i32 written = 0;
    if (method == 1 || method == 2) {
        // Line spacing: r 5 with 40 percent overlap gives (2 - 0.8) x 5 = 6, the same amount
        // TrochoidClearance adds to o.
        const f32 s = (2.0f - params.overlap / 50.0f) * r;
        // Saved first because c serves as a buffer for the linking and finally receives the
        // clearing passes.
        SaveVectorFile(kTrochoidClearLines, c, written);
        CreateEmptyFile(kTrochoidClearLinked);
        if (method == 1) {
            LineClearContours(kTrochoidClearLines, frame, inside, s, angle, LayoutLimits, colour);
            if (CamError == 0) LinkNearestPieces(kTrochoidClearLines, kTrochoidClearLinked, c, 1, rec7.AV, colour, s);
        } else {
            LineClearInBoundary(kTrochoidClearLines, kTrochoidClearLinked, frame, inside, s, angle, LayoutLimits,
                                colour);
        }
    } else {
        // rec7 is a local copy; this change is not written back here.
        rec7.GL = params.sideCode == 2 ? 1 : 0;
        TExtent2D area = extent;
        area.min.x -= t;
        area.min.y -= t;
        area.max.x += t;
        area.max.y += t;
        UnionExtent2D(area, LayoutLimits, area);
        CreateEmptyFile(kTrochoidClearRings);
        OffsetPocket(kTrochoidClearRings, frame, inside, colour, area, rec7, t, (1.0f - params.overlap / 100.0f) * r, b,
                     t);
        CreateEmptyFile(kTrochoidClearLinked);
        if (CamError == 0) LinkNearestPieces(kTrochoidClearRings, kTrochoidClearLinked, c, 0, rec7.AV, colour, 2 * b);
    }
    // All three methods leave their result in VekAR3.TMP, so one load serves them all and replaces
    // the plain offset in c.
    if (CamError == 0) LoadFileIntoBuffer(kTrochoidClearLinked, c);
}

// With o 7.7, r 5 and 40 percent overlap, methods 1 and 2 give 13.7, method 3 gives 10.7 and
// method 4 stays at 7.7.
f32 TrochoidClearance(f32 o, f32 r, const TCamCycleParams& params) {
    switch (params.areaClearing) {
        case 1:
        case 2: return o + r * (2.0f - params.overlap / 50.0f);
        case 3: return o + r * (1.0f - params.overlap / 100.0f);
        default: return o;
    }
}

}  // namespace quor
