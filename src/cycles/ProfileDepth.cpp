/*
 * Gives points along tool paths a depth that depends on how far they lie from a set of contours,
 * read off a profile curve. The paths come from a file or, when no name is given, from hatching
 * the contours. Each path segment is sampled at small steps, and each sample's distance to the
 * nearest contour is looked up in the curve. Runs of equal depth are thinned on the way out.
 * Errors are left in CamError, 0 meaning none, and the output file gets its records only after a
 * complete walk.
 */
#include "cycles/ProfileDepth.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "exchange/FileExchangeServices.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/geometry/Geometry2D.h"
#include "toolpath/CamErrors.h"
#include "toolpath/CorrFiles.h"
#include "toolpath/Hatching.h"
#include "toolpath/Q2RFiles.h"

namespace quor {

namespace {

// Stands for no depth written yet: the first point after a reset differs from it and is written at
// once.
constexpr f32 kProfileDepthNone = -9999.0f;
constexpr i32 kProfileDepthLoadBlock = 5000;
// Points beyond this are damage; a segment is sampled at most this often.
constexpr f64 kProfileDepthFar = 1e9;
constexpr i64 kProfileDepthMaxSamples = 1000000;
constexpr TChannelMode kProfileDepthNarrowMode = 3;

bool ProfileDepthDrawn(u8 kind) { return kind == 10 || kind == 12; }
// A coordinate that is not a number fails the comparison too and so counts as damaged.
bool ProfileDepthFinite(const TVectorRecord& r) {
    return std::fabs(f64(r.x)) <= kProfileDepthFar && std::fabs(f64(r.y)) <= kProfileDepthFar;
}

// Reads a path file of 13- or 9-byte records (the value of 9-byte ones 0).
bool LoadDepthPaths(const std::string& name, std::vector<TVectorRecord>& out) {
    out.clear();
    if (FileModeOfName(name) != kProfileDepthNarrowMode) return ReadWholeFile(name, out);
    std::vector<u8> bytes;
    if (!ReadWholeFile(name, i32(sizeof(TQ2RRecord)), bytes)) return false;
    // The whole division leaves out a cut-off record at the end. The records are copied out with
    // memcpy because they lie packed in the byte buffer and need not be aligned.
    const std::size_t n = bytes.size() / sizeof(TQ2RRecord);
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        TQ2RRecord r;
        std::memcpy(&r, bytes.data() + i * sizeof r, sizeof r);
        out.push_back(MakeRecord(r.kind, r.x, r.y));
    }
    return true;
}

// The writer with its thinning: a point of the same depth as the last one
// written waits; a change of depth writes the waiting one first.
struct TDepthWriter {
    std::vector<TVectorRecord>& out;
    f32 lastDepth = kProfileDepthNone;
    bool pending = false;
    TVectorRecord waiting{};

    void Put(const TVectorRecord& r) {
        out.push_back(r);
        if (r.kind == 11) CorrMoveTo(r.x, r.y);
        else CorrLineTo(r.x, r.y);
    }
    void Reset() {
        lastDepth = kProfileDepthNone;
        pending = false;
    }
    void Flush() {
        if (pending) Put(MakeRecord(12, waiting.x, waiting.y, lastDepth));
        pending = false;
    }
    // Five points with the depths -1, -1, -1, -2, -2 give four records: the first at once, the
    // third when the fourth brings a new depth, the fourth itself, and the fifth on Flush. The
    // second is overwritten while waiting. Without the final Flush a path would end too early.
    void Point(f64 x, f64 y, f32 depth) {
        if (depth != lastDepth) {
            Flush();
            Put(MakeRecord(12, f32(x), f32(y), depth));
            lastDepth = depth;
        } else {
            waiting = MakeRecord(12, f32(x), f32(y), depth);
            pending = true;
        }
    }
};

}  // namespace

// Records of other kinds are dropped, and so is one at the same place as the record kept before
// it. Right after a move-to such a record stays, which keeps a start pair whole.
std::vector<TVectorRecord> StoreDepthContours(const std::vector<TVectorRecord>& records) {
    std::vector<TVectorRecord> kept;
    bool afterMove = false;
    for (const TVectorRecord& r : records) {
        if (r.kind == 11) {
            kept.push_back(r);
            afterMove = true;
        } else if (ProfileDepthDrawn(r.kind)) {
            if (kept.empty()) {
                // A file that starts drawing: its first point is the move.
                kept.push_back(MakeRecord(11, r.x, r.y));
                afterMove = false;
                continue;
            }
            const TVectorRecord& prev = kept.back();
            if (afterMove || prev.x != r.x || prev.y != r.y) kept.push_back(r);
            afterMove = false;
        }
    }
    return kept;
}

// The search starts at the limit, so the result is never larger and an empty list gives the limit
// itself. The limit is the curve length, an f32 whose square is exact in f64, so the root gives it
// back exactly and ProfileDepthAt answers with the end height for points that far away or farther.
f64 ContourDistance(const std::vector<TVectorRecord>& contours, f64 x, f64 y, f64 limit) {
    f64 best = limit * limit;
    for (std::size_t i = 1; i < contours.size(); ++i) {
        const TVectorRecord& r = contours[i];
        if (r.kind != 11) {
            f32 d2 = 0.0f;
            bool inside = false;
            // The foot counts only when it lies within the segment. For (0, 0) to (10, 0) the
            // point (5, 3) is 3 away by its foot, while (13, 4) is 5 away by the end point tested
            // below. A move-to has no segment leading to it, so separate contours are not joined.
            SegmentFootDist2(contours[i - 1], r, d2, x, y, inside);
            if (inside && f64(d2) < best) best = d2;
        }
        const f64 dx = f64(r.x) - x, dy = f64(r.y) - y;
        best = std::min(best, dx * dx + dy * dy);
    }
    // The first move-to's own point counts too.
    if (!contours.empty()) {
        const f64 dx = f64(contours[0].x) - x, dy = f64(contours[0].y) - y;
        best = std::min(best, dx * dx + dy * dy);
    }
    return std::sqrt(best);
}

f32 ProfileDepthAt(const TProfileCurve& curve, f64 distance) {
    if (!(distance < f64(curve.length))) return curve.endHeight;
    // With a step of 0.5 a distance of 1.3 gives floor(2.6), so sample 2; there is no
    // interpolation between samples. The clamp keeps the last sample in use when length reaches
    // beyond the table.
    const f64 k = std::floor(distance / f64(curve.step));
    const i32 index = std::clamp<i32>(i32(std::max(0.0, k)), 0, kProfileSampleCount - 1);
    return curve.samples[index];
}

// Has to pass before sampling: ProfileDepthAt divides by the step, and the thinning compares
// depths for equality, which a value that is not a number never meets.
bool ProfileCurveUsable(const TProfileCurve& curve) {
    if (!(curve.length > 0.0f) || !std::isfinite(curve.length)) return false;
    if (!(curve.step > 0.0f) || !std::isfinite(curve.step) || !std::isfinite(curve.endHeight)) return false;
    for (const f32 s : curve.samples)
        if (!std::isfinite(s)) return false;
    return true;
}

std::vector<TVectorRecord> ProfileDepthRecords(const std::vector<TVectorRecord>& contours,
                                               const std::vector<TVectorRecord>& paths, const TProfileCurve& curve,
                                               f32 spacing, f32 sampleFactor, bool& cancelled) {
    cancelled = false;
    std::vector<TVectorRecord> out;
    TDepthWriter w{out};
    const f64 limit = curve.length;
    auto eval = [&](f64 x, f64 y) { w.Point(x, y, ProfileDepthAt(curve, ContourDistance(contours, x, y, limit))); };
    KernelProgressBeginPart(i32(std::min<std::size_t>(paths.size(), 0x7FFFFFFF)));
    const TVectorRecord* prev = nullptr;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const TVectorRecord& r = paths[i];
        if (!ProfileDepthFinite(r)) {
            // A damaged point ends the path it is on.
            prev = nullptr;
            w.Reset();
        } else if (r.kind == 11) {
            w.Put(MakeRecord(11, r.x, r.y, 0.0f));
            w.Reset();
            // The move-to is written with value 0; the depth of the start follows as a point at
            // the same place.
            eval(r.x, r.y);
            prev = &r;
        } else if (ProfileDepthDrawn(r.kind)) {
            if (prev && (prev->x != r.x || prev->y != r.y)) {
                w.Reset();
                const f64 sx = prev->x, sy = prev->y, dx = f64(r.x) - sx, dy = f64(r.y) - sy;
                const f64 step = sy == f64(r.y) ? 1.01 * spacing / 2.0 : 1.01 * spacing * sampleFactor;
                // The larger of the two extents is divided, not the length. A horizontal segment
                // of 10 with spacing 1 has a step of 0.505, so 10 / 0.505 = 19.8 gives n = 20
                // samples, the last one at the end point. The added 1 also keeps n above 0 for
                // very short segments.
                const i64 n = std::min<i64>(i64(std::max(std::fabs(dx), std::fabs(dy)) / step) + 1,
                                            kProfileDepthMaxSamples);
                for (i64 k = 1; k <= n; ++k) eval(sx + dx * f64(k) / f64(n), sy + dy * f64(k) / f64(n));
                w.Flush();
            }
            prev = &r;
        }
        if ((i & 255) == 0) KernelProgressShow(i32(i));
        if (KernelEscPressed()) {
            cancelled = true;
            break;
        }
    }
    return out;
}

void ProfileDepthByContourDistance(const std::string& contourFile, const std::string& pathFile,
                                   const std::string& outputFile, f32 spacing, f32 sampleFactor) {
    CamError = 0;
    // Written as negations so that values that are not numbers are refused as well.
    if (!(spacing >= kHatchMinSpacing) || !std::isfinite(spacing) || !(sampleFactor > 0.0f) ||
        !std::isfinite(sampleFactor)) {
        CamError = ceHatchBadData;
        return;
    }
    {
        // An output that cannot be opened ends the run with 1001 before any hatching or distance
        // work. The inner block ends the life of the WorkFile before WriteRecordsAside uses the
        // same name.
        WorkFile out(outputFile, i32(sizeof(TVectorRecord)), CorrIoFamily::Guarded);
        if (!out.Reset()) {
            CorrIoState = 0;
            CamError = 1001;
            return;
        }
    }
    std::string paths = pathFile;
    if (paths.empty()) {
        // Fewer than four records end the run without an error; even a closed triangle takes a
        // move-to and three lines.
        if (FileRecordCount(contourFile) < 4) return;
        if (!TransferVectorFile(contourFile, kHatchSourceFile, kTransferReplace, -1)) {
            if (CamError == 0) CamError = 1011;
            return;
        }
        THatchParams p{};
        p.spacing = spacing;
        p.inset = 0.1f * spacing;
        p.angle = 0.0f;
        p.boundsFromData = 1;
        p.linkSegments = 1;
        p.oneWay = 0;
        u8 error = heNone;
        HatchQ2R(kHatchSourceFile, kHatchLinesFile, -1, p, error);
        if (error != heNone) {
            SetCamErrorFromHatch(error);
            return;
        }
        // The hatching can fail in two ways, by its own error value or by a file error in
        // CorrIoState, so both are tested before its lines are used as paths.
        if (CorrIoState != 0) {
            CamError = CorrIoState;
            return;
        }
        paths = kHatchLinesFile;
    }
    std::vector<TVectorRecord> source;
    if (!ReadWholeFile(contourFile, source)) {
        CamError = CorrIoState != 0 ? CorrIoState : 1011;
        return;
    }
    // Polls for Esc once per 5000 records, so 12000 records give three polls.
    for (std::size_t at = 0; at < source.size(); at += kProfileDepthLoadBlock)
        if (KernelEscPressed()) {
            CamError = 1;
            return;
        }
    const std::vector<TVectorRecord> contours = StoreDepthContours(source);
    auto curve = std::make_unique<TProfileCurve>();
    LoadProfileCurve(kProfileDepthCurveFile, curve->samples, curve->length, curve->step, curve->endHeight);
    if (!ProfileCurveUsable(*curve)) {
        CamError = kProfileDepthBadProfile;
        return;
    }
    std::vector<TVectorRecord> pathRecs;
    if (!LoadDepthPaths(paths, pathRecs)) {
        CamError = CorrIoState != 0 ? CorrIoState : 1011;
        return;
    }
    // Set before the walk, because the writer draws each record as it is made.
    CorrSetDrawMode(kDrawModeCopy, CurrentLayerColor());
    bool cancelled = false;
    const std::vector<TVectorRecord> out =
        ProfileDepthRecords(contours, pathRecs, *curve, spacing, sampleFactor, cancelled);
    if (cancelled) {
        // Nothing of a cut-short walk reaches the output.
        CamError = 1;
        return;
    }
    // An empty result is not written and leaves CamError at 0.
    if (!out.empty() && !WriteRecordsAside(outputFile, i32(sizeof(TVectorRecord)), out.data(), i64(out.size()), true))
        CamError = CorrIoState != 0 ? CorrIoState : 1011;
}

}  // namespace quor
