/*
 * Lays flat and standing links in turn along the selected contours and stamps a wire profile along
 * them into a relief layer. ComputeChain opens the layer, FillChainLayer checks the values and
 * loads the contours, LayOutChain fills three lists of outlines, and KtStamp stamps each list.
 * Each run of at least two records gets its own pitch and its own link templates, which KtPlace
 * turns and moves into position. Failures are passed on through CamError, which also makes the
 * remaining stamps do nothing.
 */
#include "relief_forms/ChainForm.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "foundation/base/CamState.h"
#include "foundation/geometry/CurveFlattening.h"
#include "foundation/geometry/Geometry2D.h"
#include "relief/HeightProfiles.h"
#include "relief/ProfileStamper.h"
#include "relief/ProjectNames.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefToolKit.h"

namespace quor {

namespace {

constexpr f64 kKtPi = std::numbers::pi;
constexpr i16 kKtLinkColour = 13;
constexpr i32 kKtTooMany = 12;

// ---- Templates ----------------------------------------------------------------------

void KtArc(std::vector<TVectorRecord>& out, f64 sx, f64 sy, f64 rx, f64 ry, f64 start, f64 sweep) {
    TVectorRecord arc[kCurveRecordsMax];
    i16 n = 0;
    ArcToRecordsB(arc, n, f32(sx), f32(sy), 0.0f, f32(rx), f32(ry), f32(start), f32(sweep));
    for (i16 k = 0; k < n; ++k) out.push_back(arc[k]);
}

std::vector<TVectorRecord> KtFlatTemplate(f64 r, f64 s) {
    std::vector<TVectorRecord> t;
    t.push_back(MakeRecord(11, f32(-s / 2), f32(r)));
    if (s > 0) t.push_back(MakeRecord(10, f32(s / 2), f32(r)));
    KtArc(t, s / 2, r, r, r, kKtPi / 2, -kKtPi);
    if (s > 0) t.push_back(MakeRecord(10, f32(-s / 2), f32(-r)));
    KtArc(t, -s / 2, -r, r, r, -kKtPi / 2, -kKtPi);
    for (TVectorRecord& rec : t) rec.value = 0;
    return t;
}

// The bar lies along x, is as long as the flat link (c) and carries its height in z. Shape 1 is
// level at 2t, shape 2 ramps between t and 2t over r / 2 at each end, and shape 3 rises from 0 to
// 2t in a quarter ellipse over r.
std::vector<TVectorRecord> KtStandingTemplate(i32 v, f64 r, f64 s, f64 t) {
    const f64 c = 2 * r + s;
    std::vector<TVectorRecord> o;
    auto point = [&o](f64 x, f64 z) { o.push_back(MakeRecord(12, f32(x), 0.0f, f32(z))); };
    if (v == 1) {
        o.push_back(MakeRecord(11, f32(-c / 2), 0.0f, f32(2 * t)));
        point(-c / 2, 2 * t);
        point(c / 2, 2 * t);
    } else if (v == 2) {
        o.push_back(MakeRecord(11, f32(-c / 2), 0.0f, 0.0f));
        for (int i = 1; i <= 8; ++i) point(-c / 2 + (r / 2) * i / 8.0, t + t * i / 8.0);
        point(c / 2 - r / 2, 2 * t);
        for (int i = 1; i <= 8; ++i) point(c / 2 - r / 2 + (r / 2) * i / 8.0, 2 * t - t * i / 8.0);
    } else if (v == 3) {
        o.push_back(MakeRecord(11, f32(-c / 2), 0.0f, 0.0f));
        std::vector<TVectorRecord> arc;
        KtArc(arc, -c / 2, 0, r, 1, kKtPi, -kKtPi / 2);
        // The arc was built with a y radius of 1, so its y is a fraction of the full height 2t and
        // becomes the z of the point.
        for (const TVectorRecord& a : arc) point(a.x, 2 * t * a.y);
        point(c / 2 - r, 2 * t);
        arc.clear();
        KtArc(arc, c / 2 - r, 1, r, 1, kKtPi / 2, -kKtPi / 2);
        for (const TVectorRecord& a : arc) point(a.x, 2 * t * a.y);
    } else {
        o.push_back(MakeRecord(11, f32(-c / 2), 0.0f, f32(2 * t)));
        o.push_back(MakeRecord(10, f32(c / 2), 0.0f, f32(2 * t)));
    }
    return o;
}

// The template turned by the angle about the origin and moved to the
// centre, appended; the outline drawn with the copy pen.
void KtPlace(std::vector<TVectorRecord>& list, const std::vector<TVectorRecord>& shape, f64 cx, f64 cy, f64 angle) {
    const TVectorRecord origin = MakeRecord(10, 0.0f, 0.0f);
    ReliefSetDrawMode(kDrawModeCopy, kKtLinkColour);
    for (TVectorRecord r : shape) {
        f32 x = r.x, y = r.y;
        RotateAboutB(x, y, origin, angle);
        r.x = f32(x + cx);
        r.y = f32(y + cy);
        list.push_back(r);
        if (r.kind == 11) ReliefMoveTo(r.x, r.y);
        else ReliefLineTo(r.x, r.y);
    }
}

// Stamps a list with the standard wire profile of the kind and size.
void KtStamp(TReliefRaster& layer, std::vector<TVectorRecord>& list, i32 ty, f64 size, f32 b, bool above) {
    if (list.empty() || CamError != 0) return;
    StandardProfileToWork2(ty, f32(size), 0.0f);
    auto curve = std::make_unique<TProfileCurve>();
    LoadProfileCurve(kProfileEditorFile, curve->samples, curve->length, curve->step, curve->endHeight);
    f32 m = 0;
    if (above) ProfileMaxHeight(*curve, m);
    StampToolAlongRecords(list.data(), i32(list.size()), layer, *curve, 0, above ? 1 : 0, 1, b, m);
}

}  // namespace

i32 ChainShape(i32 v) { return v >= 1 && v <= 3 ? v : 2; }
i32 ChainWireProfile(i32 ty) { return ty == 0 || ty == 1 || ty == 129 || ty == 3 ? ty : 3; }
i32 ChainEqualising(i32 a) { return a >= 0 && a <= 3 ? a : 1; }

// A link is 2r + s long and the basic pitch is 2t shorter, so neighbours overlap by 2t: r 3, s 4,
// t 1 give links of length 10 at a pitch of 8.
TChainPitch ChainRunPitch(f64 length, i32 a, f64 r, f64 s, f64 t) {
    TChainPitch p;
    const f64 p0 = 2 * (r - t) + s;
    p.pitch = p0;
    p.r = r;
    p.s = s;
    if (a < 1 || a > 3 || !(p0 > 0) || !std::isfinite(length)) return p;
    // f counts pairs of links, which keeps n even. For length 100 and p0 8, f is 6.25: a 1 and a 2
    // give 12 links at pitch 8.333, a 3 gives 14 at 7.143.
    const f64 f = length / p0 / 2;
    f64 n = 0;
    if (a == 1) n = 2 * std::nearbyint(f);
    else if (a == 2) n = 2 * std::trunc(f);
    else n = f - std::trunc(f) <= 0.05 ? 2 * std::nearbyint(f) : 2 * (std::trunc(f) + 1);
    // A run shorter than about one pitch gets no count: laid out
    // unequalised.
    if (!(n >= 2) || n > 2e9) return p;
    p.links = i32(n);
    p.pitch = length / n;
    const f64 d = p.pitch - p0;
    if (d > 0) {
        p.s = s + d;
    } else if (s >= -d) {
        p.s = s + d;
    } else {
        // The straight part cannot absorb the whole shortening, so it drops to 0 and the radius
        // takes half the rest, because the pitch contains 2r. With r 3, s 0, t 1, length 44 and a
        // 3, the pitch goes from 4 to 3.667 and r to 2.833.
        p.s = 0;
        p.r = r - (-d - s) / 2;
    }
    return p;
}

TChainLinks LayOutChain(const std::vector<TVectorRecord>& records, i32 v, i32 a, f64 r, f64 s, f64 t) {
    TChainLinks out;
    const std::size_t n = records.size();
    std::size_t start = 0;
    while (start < n && !out.tooMany) {
        std::size_t end = start + 1;
        while (end < n && records[end].kind != 11) ++end;
        if (end - start >= 2) {
            f64 length = 0;
            for (std::size_t k = start + 1; k < end; ++k)
                length += std::hypot(f64(records[k].x) - records[k - 1].x, f64(records[k].y) - records[k - 1].y);
            const TChainPitch p = ChainRunPitch(length, a, r, s, t);
            const std::vector<TVectorRecord> flat = KtFlatTemplate(p.r, p.s);
            const std::vector<TVectorRecord> bar = {MakeRecord(11, 0.0f, f32(p.r)), MakeRecord(10, 0.0f, f32(-p.r))};
            const std::vector<TVectorRecord> standing = KtStandingTemplate(v, p.r, p.s, t);
            // A run begins with a flat link, so an even count ends it with a standing one and the
            // alternation carries on across the seam of a closed contour.
            bool nextFlat = true;
            f64 px = records[start].x, py = records[start].y;  // the previous link's end
            f64 cx = px, cy = py, covered = 0;
            auto place = [&](f64 x2, f64 y2) {
                if (out.flatCount + out.standingCount >= kChainLinksMax) {
                    out.tooMany = true;
                    return;
                }
                const f64 mx = (px + x2) / 2, my = (py + y2) / 2;
                // atan loses the direction of travel, which does no harm because the link shapes
                // look the same after a half turn. The separate case for equal x avoids dividing
                // by zero.
                const f64 angle = x2 == px ? kKtPi / 2 : std::atan((y2 - py) / (x2 - px));
                if (nextFlat) {
                    KtPlace(out.flat, flat, mx, my, angle);
                    KtPlace(out.bars, bar, mx, my, angle);
                    ++out.flatCount;
                } else {
                    KtPlace(out.standing, standing, mx, my, angle);
                    ++out.standingCount;
                }
                nextFlat = !nextFlat;
                px = x2;
                py = y2;
            };
            for (std::size_t k = start + 1; k < end && !out.tooMany; ++k) {
                const f64 tx = records[k].x, ty = records[k].y;
                while (!out.tooMany) {
                    const f64 e = std::hypot(tx - cx, ty - cy);
                    // covered is below the pitch here, so e is above 0 whenever the test holds and
                    // the division is valid. At pitch 8 a segment of 20 ends links at 8 and 16 and
                    // carries 4 into the next segment.
                    if (covered + e > p.pitch) {
                        const f64 along = p.pitch - covered;
                        const f64 ex = cx + (tx - cx) / e * along, ey = cy + (ty - cy) / e * along;
                        place(ex, ey);
                        cx = ex;
                        cy = ey;
                        covered = 0;
                        continue;
                    }
                    covered += e;
                    cx = tx;
                    cy = ty;
                    if (covered == p.pitch) {
                        place(tx, ty);
                        covered = 0;
                    }
                    break;
                }
            }
            // Rounding can leave the last link slightly short of a full pitch, so a rest within t
            // / 2 of it still gets a link. With pitch 8 and t 1, a rest of 7.6 is filled and 7.4
            // stays empty.
            if (!out.tooMany && covered > p.pitch - t / 2) place(records[end - 1].x, records[end - 1].y);
        }
        start = end;
    }
    return out;
}

void FillChainLayer(TReliefRaster& layer, i32& rowIndex, i32 v, i32 a, f32 r, f32 s, f32 t, f32 mi, f32 b, i32 ty) {
    (void)rowIndex;
    v = ChainShape(v);
    a = ChainEqualising(a);
    ty = ChainWireProfile(ty);
    std::vector<TVectorRecord> records;
    TExtent2D extent{};
    i32 count = 0;
    LoadSelectionWithExtent(records, extent, count);
    records.resize(std::size_t(std::clamp<i32>(count, 0, i32(records.size()))));
    // The comparisons are written negated so that NaN is refused too. The limit of r / 3 on t also
    // keeps the basic pitch positive, which the walk in LayOutChain relies on.
    if (records.size() < 2 || !(r >= 0.1f) || !(t >= 0.05f) || !(t <= r / 3) || !std::isfinite(r) ||
        !std::isfinite(s) || !(s >= 0) || !std::isfinite(mi) || !std::isfinite(b)) {
        CamError = 1;
        return;
    }
    if (mi > 1) mi = 1;
    TChainLinks links = LayOutChain(records, v, a, r, s, t);
    if (links.tooMany) {
        CamError = kKtTooMany;
        return;
    }
    KtStamp(layer, links.flat, ty, t, b, false);
    // The bar's wire is a share of t: mi 0.5 with t 2 stamps size 1. Zero or a negative mi leaves
    // the bars out.
    if (mi > 0) KtStamp(layer, links.bars, ty, f64(mi) * t, b, false);
    KtStamp(layer, links.standing, ty, t, b, true);
}

void ComputeChain(i32 v, i32 a, TCombineMode mode, f32 r, f32 s, f32 t, f32 mi, f32 b, i32 ty, u8 progress) {
    (void)progress;
    TReliefRaster layer;
    i32 rowIndex = 0;
    OpenLayer(layer, rowIndex);
    if (CamError == 0) FillChainLayer(layer, rowIndex, v, a, r, s, t, mi, b, ty);
    // This runs whatever CamError holds, so the layer opened above is also closed after a refused
    // or failed chain.
    CloseLayer(layer, 0, mode);
}

}  // namespace quor
