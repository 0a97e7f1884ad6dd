/*
 * Sweeps a height profile between two guide curves, optionally over a centre curve that carries
 * its apex. SweepGuideCurves loads the profile, opens a layer, picks the sweep, scales the result
 * if asked and merges it. Both sweeps resample the curves to matching points; the line between a
 * pair is a rung, and neighbouring rungs with neighbouring profile points span quads that are
 * rasterised one by one. Failures set the shared CamError and the layer is freed instead of
 * merged. The curves are expected in the form MakeHeldCurve gives them, with the start repeated as
 * record 1.
 */
#include "relief_tools/GuideCurves.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "foundation/base/CamState.h"
#include "foundation/files/MessageTexts.h"
#include "relief/ContourFill.h"
#include "relief/HeightProfiles.h"
#include "relief/ReliefFaceRaster.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayers.h"
#include "relief/ReliefToolKit.h"
#include "relief_tools/ReliefHeightHelpers.h"

namespace quor {

namespace {

// Indexed by the resolution after clamping, so kGuideResolutionLast must not exceed the last
// index, 5.
constexpr i32 kGcvCounts[] = {100, 200, 400, 800, 1600, 2500};
// The resolution names are consecutive texts from this number on, so resolution 2 is text 29604.
constexpr i16 kMsgGcvResolution0 = 29602;
constexpr u8 kGcvApexKind = 16;
// When the split falls this close to an existing profile point, that point is used, which avoids a
// sliver segment.
constexpr f64 kGcvSplitSlack = 0.005;

// Distance in the plane; heights are left out, so curve lengths and steps are plan lengths as
// well.
f64 GcvDist(const TVectorRecord& a, const TVectorRecord& b) {
    const f64 dx = f64(b.x) - a.x, dy = f64(b.y) - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

TVectorRecord GcvLerp(const TVectorRecord& a, const TVectorRecord& b, f64 t) {
    // The height in value is interpolated with the position, and the result is an ordinary line
    // point of kind 10.
    return MakeRecord(10, f32(a.x + t * (f64(b.x) - a.x)), f32(a.y + t * (f64(b.y) - a.y)),
                      f32(a.value + t * (f64(b.value) - a.value)));
}

std::string GcvUpperExtension(const std::string& name) {
    const std::size_t dot = name.find_last_of('.');
    const std::size_t slash = name.find_last_of("/\\");
    // A dot before the last slash belongs to a folder: "a.b/wave" has no extension, while
    // "a.b/wave.pli" gives ".PLI" with its dot.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string e = name.substr(dot);
    for (char& c : e) c = char(std::toupper(static_cast<unsigned char>(c)));
    return e;
}

// Both curves resampled to the same count N; false (message) when a curve
// is too short for the grid.
bool GcvRungs(const TReliefRaster& layer, const TGuideCurves& curves, i16 resolution, std::vector<TVectorRecord>& s1,
              std::vector<TVectorRecord>& s2) {
    const f64 dx = layer.header.dx, dy = layer.header.dy;
    const f64 g = std::min(dx, dy);
    const f64 L1 = GuideCurveLength(curves.curve1), L2 = GuideCurveLength(curves.curve2);
    // The negated comparisons also catch lengths and grid steps that are not numbers. A curve
    // under two grid cells has no room for a strip.
    if (!(g > 0) || !(L1 >= 2 * g) || !(L2 >= 2 * g)) {
        ShowInfo(MessageText(kMsgGuideCurveTooShort, -39));
        CamError = 1;
        return false;
    }
    const i32 N = GuideSampleCount(resolution, L1, L2, g);
    // N equal steps make N + 1 points; the limit of N + 2 leaves one spare for rounding. Equal N
    // on both curves is what pairs point i of one with point i of the other, however different
    // their lengths.
    ResampleCurve(curves.curve1, L1 / N, s1, std::size_t(N) + 2);
    ResampleCurve(curves.curve2, L2 / N, s2, std::size_t(N) + 2);
    return true;
}

// The profile's cells between the rungs A-B and A2-B2.
void GcvSweepPart(TReliefRaster& layer, const TVectorRecord& A, const TVectorRecord& B, const TVectorRecord& A2,
                  const TVectorRecord& B2, const std::vector<TQ2RRecord>& profile, f32 W, bool scale, f32 base) {
    TVectorRecord corners[4];
    // Written as k + 1 < size because size - 1 would wrap round for an empty profile. A refused
    // quad is left out and the sweep goes on.
    for (std::size_t k = 0; k + 1 < profile.size(); ++k)
        if (SweepQuad(A, B, A2, B2, profile[k], profile[k + 1], W, scale, base, corners)) RasteriseQuad(layer, corners);
}

}  // namespace

i32 GuideResolutionCount(i16 resolution) {
    return kGcvCounts[std::clamp<i32>(resolution, 0, kGuideResolutionLast)];
}

i16 ResolutionNameText(i16 resolution) {
    return i16(kMsgGcvResolution0 + std::clamp<i32>(resolution, 0, kGuideResolutionLast));
}

std::string ResolutionName(i16 resolution) { return MessageText(ResolutionNameText(resolution), -39); }

i32 GuideSampleCount(i16 resolution, f64 length1, f64 length2, f64 gridStep) {
    const i32 table = GuideResolutionCount(resolution);
    auto limit = [&](f64 L) {
        // Steps finer than two grid cells add work but no detail. With table count 200 and grid
        // step 0.5, a length of 100 would give steps of 0.5, so it is limited to 100 / 1 = 100.
        // The result is at least 1, as the caller divides by it.
        if (L / table < 2 * gridStep) return std::max<i32>(1, i32(std::min(L / (2 * gridStep), f64(table))));
        return table;
    };
    // The larger count serves both curves: lengths 100 and 300 in that example allow 100 and 200,
    // so 200 is used and the shorter curve is sampled more finely.
    return std::max(limit(length1), limit(length2));
}

f64 GuideCurveLength(const std::vector<TVectorRecord>& curve) {
    f64 L = 0;
    for (std::size_t k = 1; k < curve.size(); ++k) L += GcvDist(curve[k - 1], curve[k]);
    return L;
}

void ResampleCurve(const std::vector<TVectorRecord>& curve, f64 step, std::vector<TVectorRecord>& out,
                   std::size_t maxPoints) {
    out.clear();
    if (curve.size() < 2 || !(step > 0) || maxPoints == 0) return;
    // The walk begins at record 1 because a held curve repeats its start there; the pair 0 to 1
    // adds no output point.
    TVectorRecord first = curve[1];
    first.kind = 10;
    out.push_back(first);
    // Both are distances from the start: walked to the beginning of the current segment, next to
    // the point still to be placed. A length of 10 with step 2.5 gives points at 0, 2.5, 5, 7.5
    // and 10.
    f64 walked = 0, next = step;
    for (std::size_t k = 2; k < curve.size() && out.size() < maxPoints; ++k) {
        const f64 len = GcvDist(curve[k - 1], curve[k]);
        // One long segment may take several points and a short one none; next carries over, so the
        // spacing is not restarted at corners.
        while (next <= walked + len && out.size() < maxPoints) {
            // A segment without length would divide by zero; its end point is used instead.
            out.push_back(GcvLerp(curve[k - 1], curve[k], len > 0 ? (next - walked) / len : 1.0));
            next += step;
        }
        walked += len;
    }
    TVectorRecord last = curve.back();
    last.kind = 10;
    // Rounding can push next just past the end, so the end point is added here. The half-step test
    // prevents doubling it when the loop has already placed it.
    if (out.size() < maxPoints && GcvDist(out.back(), last) > step / 2) out.push_back(last);
}

void LoadGuideProfile(const std::string& fileName, std::vector<TQ2RRecord>& profile) {
    profile.clear();
    // An unknown extension or an unreadable file leaves the profile empty, which SweepGuideCurves
    // reports as no profile.
    const std::string ext = GcvUpperExtension(fileName);
    if (ext == ".TM1" || ext == ".TMP") {
        std::vector<TVectorRecord> records;
        if (!ReadRecordFile(fileName, records)) return;
        // In record files the header kinds are skipped at the start alone; the point files below
        // drop them wherever they stand.
        std::size_t k = 0;
        while (k < records.size() && IsProfileHeaderKind(records[k].kind)) ++k;
        for (; k < records.size() && profile.size() < std::size_t(kGuideProfilePointsMax); ++k) {
            const TVectorRecord r = records[k];
            if (std::isfinite(r.x) && std::isfinite(r.y)) profile.push_back(TQ2RRecord{r.kind, r.x, r.y});
        }
    } else if (ext == ".Q2R" || ext == ".PLI") {
        std::vector<TQ2RRecord> records;
        if (!ReadPointFile(fileName, records)) return;
        for (const TQ2RRecord& r : records) {
            // Points beyond the limit are cut off without an error, which also shortens the width
            // taken from the last point.
            if (profile.size() >= std::size_t(kGuideProfilePointsMax)) break;
            const f32 x = r.x, y = r.y;
            if (!IsProfileHeaderKind(r.kind) && std::isfinite(x) && std::isfinite(y)) profile.push_back(r);
        }
    }
}

f32 GuideProfileWidth(const std::vector<TQ2RRecord>& profile) {
    if (profile.size() < 2) return 0.0f;
    // Last x minus first x, not the largest extent, so it can be zero or negative; the sweeps
    // depend on callers testing for a positive width.
    return f32(profile.back().x - profile.front().x);
}

void SplitProfileAtApex(const std::vector<TQ2RRecord>& profile, std::vector<TQ2RRecord>& left,
                        std::vector<TQ2RRecord>& right) {
    left.clear();
    right.clear();
    if (profile.empty()) return;
    // The size stands for "no apex marked"; otherwise the first record of the apex kind wins.
    std::size_t at = profile.size();
    for (std::size_t k = 0; k < profile.size(); ++k)
        if (profile[k].kind == kGcvApexKind) {
            at = k;
            break;
        }
    if (at < profile.size()) {
        // The apex goes into both halves, so the two swept parts meet without a gap.
        left.assign(profile.begin(), profile.begin() + std::ptrdiff_t(at) + 1);
        right.assign(profile.begin() + std::ptrdiff_t(at), profile.end());
    } else {
        // Where the arc length reaches the width.
        const f64 W = GuideProfileWidth(profile);
        // For (0,0), (4,3), (8,0) the width is 8 and both segments measure 5. The second is
        // reached with 5 walked, so 3 of its 5 lie inside: t = 0.6 and the split point is (6.4,
        // 1.2). The halves then have widths 6.4 and 1.6.
        f64 walked = 0;
        left.push_back(profile[0]);
        std::size_t k = 1;
        for (; k < profile.size(); ++k) {
            const f64 dx = f64(profile[k].x) - profile[k - 1].x, dy = f64(profile[k].y) - profile[k - 1].y;
            const f64 len = std::sqrt(dx * dx + dy * dy);
            if (walked + len >= W) {
                const f64 inside = W - walked;
                if (inside > kGcvSplitSlack && len - inside > kGcvSplitSlack) {
                    const f64 t = inside / len;
                    const TQ2RRecord c{kGcvApexKind, f32(profile[k - 1].x + t * dx), f32(profile[k - 1].y + t * dy)};
                    left.push_back(c);
                    right.push_back(c);
                } else if (len - inside <= kGcvSplitSlack) {
                    left.push_back(profile[k]);
                    right.push_back(profile[k]);
                    // This point is already in both halves, so the copy loop below must begin
                    // after it.
                    ++k;
                } else {
                    // The split lies on the previous point, which the left half received in the
                    // round before.
                    right.push_back(profile[k - 1]);
                }
                break;
            }
            walked += len;
            left.push_back(profile[k]);
        }
        // Rounding may keep the arc length just under the width, for instance in a flat profile,
        // and the loop then ends without a split. The right half becomes the last point alone, has
        // no width, and SweepQuad draws nothing for it.
        if (right.empty()) right.push_back(profile.back());
        for (; k < profile.size(); ++k) right.push_back(profile[k]);
    }
    // SweepQuad takes x / W as the share of the rung, so the right half has to start at 0; its
    // heights stay as they are.
    const f32 shift = right.front().x;
    for (TQ2RRecord& r : right) r.x = r.x - shift;
}

bool SweepQuad(const TVectorRecord& A, const TVectorRecord& B, const TVectorRecord& A2, const TVectorRecord& B2,
               const TQ2RRecord& P, const TQ2RRecord& Q, f32 W, bool scale, f32 baseHeight, TVectorRecord corners[4]) {
    // The width is the divisor below. A half that consists of one point arrives here with width 0
    // and is refused.
    if (!(W > 0) || !std::isfinite(W)) return false;
    auto place = [&](const TVectorRecord& a, const TVectorRecord& b, const TQ2RRecord& p) {
        const f64 d = GcvDist(a, b);
        // With scaling, heights grow with the rung: profile width 10 on a rung of 25 gives 2.5, so
        // a profile height of 2 becomes 5.
        const f64 f = scale ? d / W : 1.0;
        // A rung without length puts the profile points at its start, where the two curves touch.
        const f64 t = d > 0 ? f64(p.x) / W : 0.0;
        TVectorRecord r = GcvLerp(a, b, t);
        // The profile height is added to the line between the two curve heights, so the surface
        // follows curves that rise or fall.
        r.value = f32(a.value + t * (f64(b.value) - a.value) + f64(p.y) * f + baseHeight);
        return r;
    };
    // The corners run round the quad, P and Q on the first rung, then Q and P on the second.
    // Swapping the last two would cross its edges.
    corners[0] = place(A, B, P);
    corners[1] = place(A, B, Q);
    corners[2] = place(A2, B2, Q);
    corners[3] = place(A2, B2, P);
    return true;
}

void RasteriseQuad(TReliefRaster& layer, const TVectorRecord corners[4]) {
    TVectorRecord p[kFaceRecords];
    for (i32 k = 0; k < 4; ++k) p[k] = corners[k];
    // The face has to be closed, so the first corner is repeated as the fifth record.
    p[4] = corners[0];
    // One coordinate that is not finite drops the whole quad before it reaches the rasteriser.
    for (const TVectorRecord& r : p)
        if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.value)) return;
    RasterizeFace(layer, p, TFaceScan::FloatRangeFirstSpan);
}

bool FindApexOnRung(const TVectorRecord& A, const TVectorRecord& B, const std::vector<TVectorRecord>& centre,
                    TVectorRecord& apex) {
    if (centre.size() < 2) return false;
    // In a held centre curve records 0 and 1 are the same point, so the search begins with the
    // segment from record 1.
    const std::size_t from = centre[1].kind == 12 ? 1 : 0;
    const f64 rx = f64(B.x) - A.x, ry = f64(B.y) - A.y;
    for (std::size_t k = from + 1; k < centre.size(); ++k) {
        const TVectorRecord& c0 = centre[k - 1];
        const TVectorRecord& c1 = centre[k];
        const f64 sx = f64(c1.x) - c0.x, sy = f64(c1.y) - c0.y;
        // Zero for a segment parallel to the rung or without length, which has no single crossing.
        const f64 den = rx * sy - ry * sx;
        if (den == 0) continue;
        const f64 qx = f64(c0.x) - A.x, qy = f64(c0.y) - A.y;
        // Rung (0,0) to (10,0) and centre segment (4,-2) to (4,2) give den = 40, t = 16 / 40 = 0.4
        // and u = 20 / 40 = 0.5, so they cross at (4, 0).
        const f64 t = (qx * sy - qy * sx) / den;  // along the rung
        const f64 u = (qx * ry - qy * rx) / den;  // along the centre segment
        // Touching an end of the rung or segment counts as a crossing. The first hit along the
        // centre curve wins if it crosses the rung more than once.
        if (t < 0 || t > 1 || u < 0 || u > 1) continue;
        // Interpolated on the centre curve and not on the rung, so the apex takes the centre
        // curve's height.
        apex = GcvLerp(c0, c1, u);
        return true;
    }
    return false;
}

bool SweepBetweenCurves(TReliefRaster& layer, const TGuideCurves& curves, const std::vector<TQ2RRecord>& profile,
                        i16 resolution, bool scale, f32 baseHeight) {
    std::vector<TVectorRecord> s1, s2;
    if (!GcvRungs(layer, curves, resolution, s1, s2)) return false;
    const f32 W = GuideProfileWidth(profile);
    // Rounding can leave one curve with a point more than the other; the surplus point has no
    // partner and is not used.
    const std::size_t M = std::min(s1.size(), s2.size());
    for (std::size_t i = 0; i + 1 < M; ++i) {
        GcvSweepPart(layer, s1[i], s2[i], s1[i + 1], s2[i + 1], profile, W, scale, baseHeight);
        // Asked once per strip. The layer is then partly filled, and false tells the caller to
        // discard it.
        if (ReliefEscPressed()) {
            CamError = 1;
            return false;
        }
    }
    return true;
}

bool SweepWithCentreCurve(TReliefRaster& layer, const TGuideCurves& curves, const std::vector<TQ2RRecord>& profile,
                          i16 resolution, f32 baseHeight) {
    std::vector<TVectorRecord> s1, s2;
    if (!GcvRungs(layer, curves, resolution, s1, s2)) return false;
    std::vector<TQ2RRecord> left, right;
    SplitProfileAtApex(profile, left, right);
    // The halves are swept with their own widths, so each one fills its part of the rung
    // completely, wherever the centre curve crosses.
    const f32 W = GuideProfileWidth(profile), W1 = GuideProfileWidth(left), W2 = GuideProfileWidth(right);
    const std::size_t M = std::min(s1.size(), s2.size());
    for (std::size_t i = 0; i + 1 < M; ++i) {
        TVectorRecord C{}, C2{};
        // Both rungs of a strip must meet the centre curve. If one misses it, the strip is swept
        // with the undivided profile from curve to curve.
        if (FindApexOnRung(s1[i], s2[i], curves.centre, C) && FindApexOnRung(s1[i + 1], s2[i + 1], curves.centre, C2)) {
            GcvSweepPart(layer, s1[i], C, s1[i + 1], C2, left, W1, false, baseHeight);
            GcvSweepPart(layer, C, s2[i], C2, s2[i + 1], right, W2, false, baseHeight);
        } else {
            GcvSweepPart(layer, s1[i], s2[i], s1[i + 1], s2[i + 1], profile, W, false, baseHeight);
        }
        if (ReliefEscPressed()) {
            CamError = 1;
            return false;
        }
    }
    return true;
}

bool SweepGuideCurves(const TGuideCurves& curves, const TGuideCurveProps& values) {
    std::vector<TQ2RRecord> profile;
    LoadGuideProfile(values.name, profile);
    const f32 W = GuideProfileWidth(profile);
    // Tested before a layer is opened, so there is nothing to free on this path.
    if (profile.size() < 2 || !(W > 0) || !std::isfinite(W)) {
        // A profile without width cannot be swept.
        ShowInfo(MessageText(kMsgGuideNoProfile, -39));
        return false;
    }
    TReliefRaster layer;
    i32 rowIndex = 0;
    OpenLayer(layer, rowIndex);
    if (CamError != 0) {
        FreeLayer(layer);
        return false;
    }
    // The clamp is done in 32 bits before narrowing, so a stored value outside the range cannot
    // wrap into it.
    const i16 resolution = i16(std::clamp<i32>(values.resolution, 0, kGuideResolutionLast));
    // A centre with fewer than two points has no segment and counts as absent. Height scaling
    // applies without a centre curve alone; the other sweep works with unscaled heights.
    const bool built = curves.centre.size() < 2
                           ? SweepBetweenCurves(layer, curves, profile, resolution, values.scaleHeights == 1,
                                                values.baseHeight)
                           : SweepWithCentreCurve(layer, curves, profile, resolution, values.baseHeight);
    if (!built) {
        // Makes sure a failed sweep leaves an error behind, while a higher code that is already
        // set is kept.
        CamError = std::max<i16>(CamError, 1);
        FreeLayer(layer);
        return false;
    }
    // Target height 0 means no scaling. It has to happen before CloseLayer, since the layer is
    // merged with the relief there.
    if (values.targetHeight != 0 && std::isfinite(values.targetHeight)) ScaleLayerToHeight(layer, values.targetHeight);
    CloseLayer(layer, 0, values.mode);
    return CamError == 0;
}

bool LoadGuideCurves(const std::string& fileName, TGuideCurves& curves) {
    // Emptied before reading, so a failed load leaves no curves from an earlier one.
    curves = TGuideCurves{};
    std::vector<TVectorRecord> records;
    if (!ReadRecordFile(fileName, records)) return false;
    std::vector<TVectorRecord>* target[] = {&curves.curve1, &curves.curve2, &curves.centre};
    std::size_t at = 0;
    for (TVectorRecord r : records) {
        // A marker is an ordinary line point with a special value. It opens the next curve and is
        // turned back into a start of kind 11 with height 0; a third marker ends the reading, as
        // there are three targets.
        if (r.kind == 10 && r.value == kGuideCurveMarker) {
            if (++at > 2) break;
            r.kind = 11;
            r.value = 0;
        }
        target[at]->push_back(r);
    }
    return true;
}

bool WriteGuideCurves(const std::string& fileName, const TGuideCurves& curves, bool join) {
    std::vector<TVectorRecord> records;
    // A file of at most two records is replaced; a longer one is kept and the curves are appended
    // to it.
    if (ReadRecordFile(fileName, records) && records.size() <= 2) records.clear();
    const std::vector<TVectorRecord>* parts[] = {&curves.curve1, &curves.curve2, &curves.centre};
    for (std::size_t k = 0; k < 3; ++k) {
        for (std::size_t j = 0; j < parts[k]->size(); ++j) {
            TVectorRecord r = (*parts[k])[j];
            // The start of the second and third curve becomes the marker that LoadGuideCurves
            // splits at. Without join the records go out unchanged.
            if (join && k > 0 && j == 0) {
                r.kind = 10;
                r.value = kGuideCurveMarker;
            }
            records.push_back(r);
        }
    }
    return WriteRecordFile(fileName, records.data(), i32(records.size()));
}

bool GuideCurveStartsApart(const TGuideCurves& curves) {
    if (curves.curve1.empty() || curves.curve2.empty()) return false;
    TExtent2D e{};
    InitExtent2D(e);
    for (const auto* c : {&curves.curve1, &curves.curve2, &curves.centre})
        for (const TVectorRecord& r : *c) {
            // Records of other kinds do not count towards the extent, so they cannot enlarge the
            // diagonal the starts are measured against.
            if (r.kind != 10 && r.kind != 11 && r.kind != 12 && r.kind != 27) continue;
            const f32 x = r.x, y = r.y;
            // Packed fields: compared by value.
            if (x < e.min.x) e.min.x = x;
            if (y < e.min.y) e.min.y = y;
            if (x > e.max.x) e.max.x = x;
            if (y > e.max.y) e.max.y = y;
        }
    const f64 diagonal = std::hypot(f64(e.max.x) - e.min.x, f64(e.max.y) - e.min.y);
    f64 d = GcvDist(curves.curve1[0], curves.curve2[0]);
    // The larger of the two distances from the first curve's start decides, so one curve starting
    // at the far end is enough.
    if (!curves.centre.empty()) d = std::max(d, GcvDist(curves.curve1[0], curves.centre[0]));
    // With an extent of 30 by 40 the diagonal is 50, and starts more than about 16.7 apart give
    // true.
    return d > diagonal / 3;
}

void MakeHeldCurve(std::vector<TVectorRecord>& records) {
    if (records.empty()) return;
    // A second point within 0.001 already serves as the repeated start and is just marked. Calling
    // this again on a held curve therefore adds nothing.
    if (records.size() >= 2 && GcvDist(records[0], records[1]) <= 0.001) {
        records[1].kind = 12;
        return;
    }
    const TVectorRecord first = records[0];
    // Kind 12 at index 1 is what FindApexOnRung looks for, and ResampleCurve starts from this
    // record.
    records.insert(records.begin() + 1, MakeRecord(12, first.x, first.y, 0.0f));
}

}  // namespace quor
