/*
 * Turns contours into a 3D path whose depth at each point follows from the distance to the contour
 * points and a depth curve. StampDepthFromFile and StampConversion both turn the contours into a
 * dense list of points, hatch the area where no path is given, load the curve and hand everything
 * to SdWalk. SdWalk cuts the path lines into steps, keeps a TStampWindow of nearby contour points,
 * asks for the depth at each step and appends the result through SdWriter. CamError carries errors
 * and user aborts between the stages, so it must be tested after each stage before the next one
 * uses its files.
 */
#include "relief/StampDepthCommands.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cmath>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "foundation/view/ViewFurniture.h"
#include "platform/PascalFile.h"
#include "relief/FlankProfileEditor.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefToolKit.h"
#include "toolpath/CamInput.h"
#include "toolpath/Hatching.h"
#include "ui/NumberFields.h"
#include "ui/NumberFormat.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr u16 kMsgStampNoContours = 42;

// The extension decides the record size, in upper or lower case; a name without a dot is read as
// 13-byte records.
bool SdNinePointFile(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    std::string ext = name.substr(dot);
    for (char& c : ext) c = char(std::toupper(u8(c)));
    return ext == ".Q2R" || ext == ".PLI";
}

// Points farther than 100 m from the origin (or no number) are taken as
// absent: they would put points by the billion along their segments.
bool SdNear100m(f32 x, f32 y) { return std::fabs(x) <= 100000.0f && std::fabs(y) <= 100000.0f; }

// A vector file of either record size as 13-byte records (z 0 for 9-byte).
void SdReadPath(const std::string& name, std::vector<TVectorRecord>& records) {
    records.clear();
    if (!SdNinePointFile(name)) {
        ReadRecordFile(name, records);
    } else {
        std::vector<TQ2RRecord> points;
        ReadPointFile(name, points);
        records.reserve(points.size());
        for (const TQ2RRecord& p : points) records.push_back(MakeRecord(p.kind, p.x, p.y));
    }
    // Both comparisons in SdNear100m fail for not-a-number, so such records go out here too.
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [](const TVectorRecord& r) { return !SdNear100m(r.x, r.y); }),
                  records.end());
}

// The output of a walk: records appended to the file in blocks, each drawn
// as it is written; the depth reduction's state.
struct SdWriter {
    TFile file;
    std::vector<TVectorRecord> buffer;
    // Depth of the last point written. -9999 marks a fresh start: no real depth is expected to
    // match it, so the next point is written.
    f32 last = -9999.0f;
    // Set while the newest point of a run of equal depth is held back; pendingX and pendingY are
    // its place.
    bool pending = false;
    f64 pendingX = 0, pendingY = 0;

    // Output is appended: a missing file is created first, and writing starts behind the last
    // record.
    bool Open(const std::string& name) {
        if (!FileExistsWild(name)) CreateEmptyFile(name);
        GuardedReset(file, name, i32(sizeof(TVectorRecord)), 2);
        if (!file.IsOpen()) return false;
        sys::Seek(file, sys::FileSize(file));
        return true;
    }
    void Flush() {
        i32 done = 0;
        if (!buffer.empty() && file.IsOpen()) GuardedBlockWrite(file, buffer.data(), i32(buffer.size()), done);
        buffer.clear();
    }
    void Put(const TVectorRecord& r) {
        // Flushing before the push keeps the buffer at no more than kStampOutputBlock records;
        // Close must write the rest.
        if (buffer.size() >= std::size_t(kStampOutputBlock)) Flush();
        buffer.push_back(r);
        if (r.kind == 11) ReliefMoveTo(r.x, r.y);
        else ReliefLineTo(r.x, r.y);
    }
    void Point(f64 x, f64 y, f32 depth) { Put(MakeRecord(12, f32(x), f32(y), depth)); }
    void WritePending() {
        if (pending) Point(pendingX, pendingY, last);
        pending = false;
    }
    // A point at its depth: written when it differs from the last depth by
    // more than the tolerance (after the pending point), else pending.
    void Depth(f64 x, f64 y, f32 depth, f32 tolerance) {
        // The comparison is with the last written depth, not the previous point, so a slow drift
        // cannot add up unseen. With last 1.0 and tolerance 0.0005, a depth of 1.0003 is held
        // back; 1.0006 then writes the held point at 1.0 and itself at 1.0006.
        const bool same = tolerance > 0 ? std::fabs(depth - last) <= tolerance : depth == last;
        if (same) {
            pending = true;
            pendingX = x;
            pendingY = y;
            return;
        }
        WritePending();
        Point(x, y, depth);
        last = depth;
    }
    void Close() {
        Flush();
        if (file.IsOpen()) GuardedClose(file);
    }
};

// Walks the path lines of pathFile into the output with depths: the file
// conversion (weighted false: the reduction tolerance 0.0005, the step
// widened by 1 %, points of kind 12 walked too, the last depth running on
// along the line) or the stamp conversion.
void SdWalk(const std::string& pathFile, const std::string& output, const std::vector<TPathPoint>& contour,
            const TProfileCurve& curve, f32 step, bool weighted) {
    SdWriter out;
    if (!out.Open(output)) return;
    std::vector<TVectorRecord> path;
    SdReadPath(pathFile, path);
    ReliefSetDrawMode(kRopCopy, CurrentLayerColor());
    TStampWindow window;
    // Tolerance 0 makes Depth hold back only points of exactly equal depth.
    const f32 tolerance = weighted ? 0.0f : 0.0005f;
    // The extra 1 % keeps a segment that is a whole number of steps from getting one cell too
    // many: length 10 at step 1 gives 9.9, so 10 cells, where the undivided step gives 11.
    const f64 divide = weighted ? f64(step) : f64(step) * 1.01;
    auto depth = [&](f64 x, f64 y) {
        const f32 d = weighted ? WeightedDepthAtPoint(x, y, window, curve) : StampDepthAtPoint(x, y, window, curve);
        out.Depth(x, y, d, tolerance);
    };
    if (!weighted) ReliefProgressBegin(i32(path.size()));
    const TVectorRecord* prev = nullptr;
    for (std::size_t k = 0; k < path.size(); ++k) {
        const TVectorRecord& r = path[k];
        const bool finite = std::isfinite(r.x) && std::isfinite(r.y);
        // A line start is written as a move without depth, followed by a point at its depth.
        // Resetting last and pending keeps the previous line's depth out of this one.
        if (r.kind == 11 && finite) {
            KeepStampWindow(window, contour, r.y, r.y, curve, step);
            out.Put(MakeRecord(11, r.x, r.y));
            out.last = -9999.0f;
            out.pending = false;
            depth(r.x, r.y);
            out.WritePending();
        } else if ((r.kind == 10 || (!weighted && r.kind == 12)) && finite && prev) {
            KeepStampWindow(window, contour, prev->y, r.y, curve, step);
            const f64 dx = f64(r.x) - prev->x, dy = f64(r.y) - prev->y;
            if (std::fabs(dx) + std::fabs(dy) > 0) {
                // Cells are counted along the longer axis, not along the segment's length. The cap
                // of 1e7 is tested before the conversion to an integer, which a huge value would
                // overflow.
                const f64 cells = std::max(std::fabs(dx), std::fabs(dy)) / divide;
                const i64 n = cells < 1e7 ? i64(cells) + 1 : i64(1e7);
                out.pending = false;
                // The stamp conversion writes the first point of each segment anew; the file
                // conversion lets an even depth run on across segments.
                if (weighted) out.last = -9999.0f;
                // Starts at 1 because the point at t = 0 is the end of the previous segment.
                for (i64 j = 1; j <= n; ++j) {
                    const f64 t = f64(j) / f64(n);
                    depth(prev->x + t * dx, prev->y + t * dy);
                }
                // Writes the segment's end when it was held back, so corners of the path survive
                // at constant depth.
                out.WritePending();
            }
        }
        // Records of kinds that are not walked still move the start of the next segment, provided
        // they are finite.
        if (finite) prev = &r;
        if (!weighted) ReliefProgressShow(i32(k));
        if ((!weighted || k % 8 == 0) && EscPressedKeepClip()) {
            // The loop ends but Close still runs, so the points made before the abort stay in the
            // output.
            CamError = 1;
            break;
        }
    }
    out.Close();
}

f64 SdDistanceSq(const TPathPoint& p, f64 x, f64 y) {
    const f64 dx = f64(p.x) - x, dy = f64(p.y) - y;
    return dx * dx + dy * dy;
}

// Calls each(point) for the window points whose x lies within reach of x.
template <typename Each>
void SdNear(const TStampWindow& w, f64 x, f64 reach, Each each) {
    // The binary search needs the points sorted by x. Only x is limited here; the callers test the
    // true distance.
    auto it = std::lower_bound(w.points.begin(), w.points.end(), x - reach,
                               [](const TPathPoint& p, f64 v) { return f64(p.x) < v; });
    for (; it != w.points.end() && f64(it->x) <= x + reach; ++it) each(*it);
}

}  // namespace

f32 StampCurveDepth(const TProfileCurve& curve, f64 d) {
    // The negated test also sends a distance that is not a number to the end height. Below the
    // length, d = 0.057 with a curve step of 0.01 gives sample 5.
    if (!(d < curve.length) || !(curve.step > 0)) return curve.endHeight;
    const i64 k = std::clamp<i64>(i64(d / curve.step), 0, kProfileSampleCount - 1);
    return curve.samples[k];
}

// The test looks at the y range alone, so a window must not be reused with another contour list or
// after that list has changed.
void KeepStampWindow(TStampWindow& window, const std::vector<TPathPoint>& contour, f64 y1, f64 y2,
                     const TProfileCurve& curve, f32 step) {
    const f64 lo = std::min(y1, y2), hi = std::max(y1, y2), L = curve.length;
    if (lo - L >= window.low && hi + L <= window.high) return;
    // The margin of 3 steps lets neighbouring lines share one window. At y = 10 with length 5 and
    // step 0.1 it spans 4.7 to 15.3: a line at 10.2 needs 5.2 to 15.2 and keeps it, one at 10.4
    // needs up to 15.4 and rebuilds it.
    window.low = lo - L - 3.0 * step;
    window.high = hi + L + 3.0 * step;
    window.points.clear();
    for (const TPathPoint& p : contour)
        if (p.y >= window.low && p.y <= window.high) window.points.push_back(p);
    // SdNear relies on this order.
    std::sort(window.points.begin(), window.points.end(),
              [](const TPathPoint& a, const TPathPoint& b) { return a.x < b.x; });
}

f32 StampDepthAtPoint(f64 x, f64 y, const TStampWindow& window, const TProfileCurve& curve) {
    // Starting at the curve's length means that, with no nearer point, the curve is asked at its
    // full length and returns the end height. Squares are compared so that only one root is taken.
    f64 best = curve.length;
    f64 bestSq = best * best;
    SdNear(window, x, best, [&](const TPathPoint& p) {
        const f64 dsq = SdDistanceSq(p, x, y);
        if (dsq < bestSq) bestSq = dsq;
    });
    return StampCurveDepth(curve, std::sqrt(bestSq));
}

// A weight shrinks both the reach and the depth difference from E. With L = 10, E = 4, w = 0.5 and
// d = 2, the point counts since 5 > 2; if the curve gives 3 at d / w = 4, the candidate is 0.5 x 3
// + 0.5 x 4 = 3.5. A weight of 1 gives the plain curve depth.
f32 WeightedDepthAtPoint(f64 x, f64 y, const TStampWindow& window, const TProfileCurve& curve) {
    const f64 L = curve.length, E = curve.endHeight;
    f64 depth = E;
    SdNear(window, x, L, [&](const TPathPoint& p) {
        const f64 w = p.weight;
        if (!(w > 0)) return;
        const f64 d = std::sqrt(SdDistanceSq(p, x, y));
        if (!(L * w > d)) return;
        const f64 candidate = w * StampCurveDepth(curve, d / w) + (1.0 - w) * E;
        depth = std::min(depth, candidate);
    });
    return f32(depth);
}

void HatchStampArea(const std::string& contourFile, f32 step) {
    // An early return sets no error and leaves the hatch files as they were, so a caller that
    // needs fresh lines must check the count itself.
    if (FileRecordCount(contourFile) < 4) return;
    TransferVectorFile(contourFile, kStampHatchSource, kTransferReplace, -1);
    THatchParams p{};
    p.spacing = step / 10.0f;
    p.angle = 0;
    p.boundsFromData = 1;
    u8 error = 0;
    HatchQ2R(kStampHatchSource, kStampHatchLines, -1, p, error);
    // The offset keeps hatch errors apart from 1, the code of a user abort.
    if (error != 0) CamError = i32(error) + 20;
}

void StampDepthFromFile(const std::string& contourFile, const std::string& pathFile, const std::string& output,
                        f32 step) {
    ClearPromptArea();
    CamError = 0;
    // Only the step comes from the caller; the other settings stay at their defaults so that the
    // shared check can be used.
    TStampSettings probe{};
    probe.step = step;
    if (const u16 refusal = StampSettingsRefusal(probe)) {
        ShowErrorNumber(refusal);
        return;
    }
    std::vector<TVectorRecord> contourRecords;
    SdReadPath(contourFile, contourRecords);
    // Fewer than 4 records hold no area: the hatch file of an earlier job
    // must not be walked instead.
    if (pathFile.empty() && contourRecords.size() < 4) {
        ShowErrorNumber(kMsgStampNoContours);
        return;
    }
    std::string walk = pathFile;
    if (walk.empty()) {
        HatchStampArea(contourFile, step);
        walk = kStampHatchLines;
    }
    if (CamError != 0) return;
    std::vector<TPathPoint> contour;
    // StampDepthAtPoint ignores the weight, so 1 is only a filler here.
    RecordsToPointVector(contourRecords.data(), i32(contourRecords.size()), contour, step, 1.0f);
    if (ReliefIoState == kReliefIoAborted) CamError = 1;
    if (CamError != 0) return;
    TProfileCurve curve;
    LoadProfileSamples(kStampDepthCurveFile, curve, 1.0f, 1.0f);
    // SdWalk is what opens the output, so this last refusal still leaves it untouched.
    if (!(curve.length > 0) || !(curve.step > 0)) {
        ShowErrorNumber(kMsgStampNoContours);
        return;
    }
    SdWalk(walk, output, contour, curve, step, false);
}

void CorrectionPointsFromFile(const std::string& file, std::vector<TPathPoint>& contour, std::size_t layer0Count,
                              const TProfileCurve& curve, u8 mode, u8 percent, f32 step) {
    const f64 p = f64(percent) / 100.0;
    if (p < 0.01) return;
    std::vector<TVectorRecord> records;
    SdReadPath(file, records);
    std::vector<TPathPoint> along;
    RecordsToPointVector(records.data(), i32(records.size()), along, step, 1.0f);
    if (ReliefIoState == kReliefIoAborted) {
        CamError = 1;
        return;
    }
    TStampWindow layer0;
    // A separate copy of the layer 0 points: contour grows in the loop below and may already hold
    // points of earlier correction layers, which must not count in the distances. It holds the
    // whole layer, so KeepStampWindow is not needed.
    layer0.points.assign(contour.begin(), contour.begin() + std::ptrdiff_t(std::min(layer0Count, contour.size())));
    std::sort(layer0.points.begin(), layer0.points.end(),
              [](const TPathPoint& a, const TPathPoint& b) { return a.x < b.x; });
    const f64 E = curve.endHeight;
    ReliefSetDrawMode(kRopCopy, 12);
    for (std::size_t k = 0; k < along.size(); ++k) {
        const TPathPoint& q = along[k];
        const f64 c = StampDepthAtPoint(q.x, q.y, layer0, curve);
        // With E = 4 and c = 2, mode 1 at 50 percent and mode 2 at 25 percent both give 1, hence
        // the weight 1 - 1 / 4 = 0.75.
        const f64 corrected = mode == 1 ? c * (1.0 - p) : std::max(c - E * p, 0.0);
        // A curve ending at height 0 gives no weight to take from.
        const f64 weight = E > 0 ? 1.0 - corrected / E : 1.0;
        contour.push_back(TPathPoint{q.x, q.y, f32(weight)});
        ReliefPointMark(3, q.x, q.y);
        if (k % 8 == 0 && EscPressedKeepClip()) {
            CamError = 1;
            return;
        }
    }
}

// The order matters because all layers share one scratch file: layer 0 must be hatched and turned
// into points before the correction layers overwrite it. The hatch lines of layer 0 stay in their
// own file for the walk at the end.
void StampConversion(const std::string& output) {
    const TStampSettings settings = ReadStampSettings();
    if (const u16 refusal = StampSettingsRefusal(settings)) {
        ShowErrorNumber(refusal);
        return;
    }
    const f32 step = settings.step;
    DrawViewBackground();
    LayerWithTextsToFile(kStampLayerScratch, 0);
    HatchStampArea(kStampLayerScratch, step);
    DrawCoordPanel(true);
    if (CamError != 0) return;
    std::vector<TPathPoint> contour;
    PathToPointVector(kStampLayerScratch, contour, step, 1.0f);
    if (ReliefIoState == kReliefIoAborted) CamError = 1;
    if (CamError != 0) return;
    // Taken before any correction points are appended, so it marks where layer 0 ends in contour.
    const std::size_t layer0Count = contour.size();
    TProfileCurve curve;
    LoadProfileSamples(kStampDepthCurveFile, curve, 1.0f, 1.0f);
    for (int n = 1; n <= 3; ++n) {
        // The settings hold pairs of mode and percent: layer 2 uses entries 2 and 3. A zero in
        // either skips the layer.
        const u8 mode = settings.correction[2 * (n - 1)], percent = settings.correction[2 * (n - 1) + 1];
        if (mode == 0 || percent == 0) continue;
        LayerWithTextsToFile(kStampLayerScratch, i16(n));
        if (CamError == 0) {
            if (mode == 1 || mode == 2) {
                CorrectionPointsFromFile(kStampLayerScratch, contour, layer0Count, curve, mode, percent, step);
            } else if (mode == 3 && n == 1) {
                PathToPointVector(kStampLayerScratch, contour, step, f32(percent) / 100.0f);
                if (ReliefIoState == kReliefIoAborted) CamError = 1;
            }
        }
        // Code 100 from one correction layer does not stop the conversion; other codes remain and
        // end it below.
        if (CamError == 100) CamError = 0;
    }
    if (CamError != 0) return;
    SdWalk(kStampHatchLines, output, contour, curve, step, true);
}

void StampConversionCommand() {
    if (FileRecordCount(kStampContourFile) <= 0) {
        ShowErrorNumber(kMsgStampNoContours);
        return;
    }
    i16 result = 0;
    f64 cosine = 1;
    // The editor comes first because the conversion reads the depth curve it makes; result 3
    // leaves with nothing written to the path layer.
    FlankProfileEditor(result, cosine, 1);
    if (result == 3) return;
    StartStopwatch();
    // StampConversion tests CamError but does not clear it, so an old error would stop it at once.
    CamError = 0;
    HideMouseCursor();
    StampConversion(WLayerTmpName(kStampPathLayer));
    ShowElapsedTime();
}

}  // namespace quor
