/*
 * Distorts the vector records of a layer, purely in memory. A caller takes the extent of the
 * geometry, derives the parameters of one type from it, may change them, passes them through
 * LimitDistortionRadii and hands them with the records to DistortRecords. That function cuts lines
 * into pieces and sends the piece ends through DistortPoint. The pen position, carried from record
 * to record, is the only state kept between records.
 */
#include "drawing/LayerDistortion.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quor {
namespace {

// More records than this are refused (a damaged coordinate far out).
constexpr std::size_t kDistortMaxRecords = 4000000;

bool DistortLineKind(u8 kind) { return kind == 10 || kind == 12; }
bool DistortPointKind(u8 kind) { return kind == 11 || kind == 27; }

bool DistortFinite(const TVectorRecord& r) { return std::isfinite(r.x) && std::isfinite(r.y); }

// The extent of the geometry records (lines, moves, points).
bool DistortExtentOf(const std::vector<TVectorRecord>& recs, TExtent3D& e) {
    bool any = false;
    for (const TVectorRecord& r : recs) {
        if (!DistortLineKind(r.kind) && !DistortPointKind(r.kind)) continue;
        if (!any) {
            // The first geometry record seeds both corners whole, so no sentinel bounds are
            // needed.
            e.min = r;
            e.max = r;
            any = true;
        }
        // The casts make temporaries, because std::min and std::max take references and packed
        // fields cannot be bound to one.
        e.min.x = std::min(f32(e.min.x), f32(r.x));
        e.min.y = std::min(f32(e.min.y), f32(r.y));
        e.max.x = std::max(f32(e.max.x), f32(r.x));
        e.max.y = std::max(f32(e.max.y), f32(r.y));
    }
    return any;
}

}  // namespace

bool LayerGeometryExtent(const std::vector<TVectorRecord>& recs, TExtent3D& extent) {
    return DistortExtentOf(recs, extent) && DistortFinite(extent.min) && DistortFinite(extent.max);
}

f64 DistortionPieceLength(i32 fineness) {
    static constexpr f64 kLengths[5] = {0.05, 0.1, 0.25, 0.6, 1.5};
    return kLengths[std::clamp(fineness, 1, 5) - 1];
}

// For a positive radius the result rises with v and stays smaller than radius in size; v = radius
// = 10 gives about 7.07. A zero radius would divide by zero, so DistortRecords refuses it before
// mapping.
f64 SphereProfile(f64 v, f64 radius) { return radius * std::sin(std::atan(v / radius)); }

TDistortion DistortionPreset(i16 type, const TExtent3D& extent) {
    TDistortion d;
    d.type = type;
    d.x0 = extent.min.x;
    d.y0 = extent.min.y;
    d.x1 = extent.max.x;
    d.y1 = extent.max.y;
    d.cx = (d.x0 + d.x1) / 2.0;
    d.cy = (d.y0 + d.y1) / 2.0;
    const f64 w = d.x1 - d.x0, h = d.y1 - d.y0;
    // An extent of 100 by 60 gives R = 30 for type 1, 50 for type 2 and 40 for the others.
    d.radius = type == 1 ? h / 2.0 : type == 2 ? w / 2.0 : (w / 2.0 + h / 2.0) / 2.0;
    d.radius5 = d.radius * std::sin(std::atan(1.0));
    return d;
}

void LimitDistortionRadii(TDistortion& d) {
    const f64 h = d.y1 - d.y0;
    // An extent 60 wide and 100 high comes with a preset R of 40, which is raised to 50 here.
    if (d.type == 3) d.radius = std::max(d.radius, h / 2.0);
    if (d.type == 5) {
        // The largest |f(y - cy)| over the layer.
        const f64 far = std::max(std::fabs(d.y1 - d.cy), std::fabs(d.y0 - d.cy));
        // The profile rises with distance, so the edge farther from cy gives the largest mapped
        // height.
        d.radius5 = std::max(d.radius5, std::fabs(SphereProfile(far, d.radius)));
    }
}

void DistortPoint(const TDistortion& d, f64& x, f64& y) {
    const f64 R = d.radius;
    switch (d.type) {
        case 1:
            y = d.cy + SphereProfile(y - d.cy, R);
            break;
        case 2:
            x = d.cx + SphereProfile(x - d.cx, R);
            break;
        case 3: {
            const f64 dy = y - d.cy;
            // With R = 10 and dy = 6 the factor is sqrt(100 - 36) / 10 = 0.8; fabs keeps the root
            // real when dy exceeds R.
            x = d.cx + std::sqrt(std::fabs(R * R - dy * dy)) / R * (x - d.cx);
            break;
        }
        case 4: {
            const f64 vx = x - d.cx, vy = y - d.cy;
            const f64 r = std::hypot(vx, vy);
            const f64 a = std::atan2(vy, vx);
            const f64 f = SphereProfile(r, R);
            x = d.cx + f * std::cos(a);
            y = d.cy + f * std::sin(a);
            break;
        }
        case 5: {
            const f64 xs = SphereProfile(x - d.cx, R), ys = SphereProfile(y - d.cy, R);
            const f64 R5 = d.radius5;
            x = d.cx + std::sqrt(std::fabs(R5 * R5 - ys * ys)) / R5 * xs;
            y = d.cy + ys;
            break;
        }
        case 6:
            x = d.cx + SphereProfile(x - d.cx, R);
            y = d.cy + SphereProfile(y - d.cy, R);
            break;
        default:
            break;
    }
}

bool DistortRecords(const std::vector<TVectorRecord>& in, const TDistortion& d, std::vector<TVectorRecord>& out) {
    if (d.type < 0 || d.type > 6) return false;
    for (const TVectorRecord& r : in)
        if ((DistortLineKind(r.kind) || DistortPointKind(r.kind)) && !DistortFinite(r)) return false;
    const f64 w = d.x1 - d.x0, h = d.y1 - d.y0;
    if (!std::isfinite(w) || !std::isfinite(h)) return false;
    std::vector<TVectorRecord> res;
    res.reserve(in.size());
    if (d.type == 0) {
        // Sides that agree when rounded to a thousandth count as square. Two zero sides also end
        // here, before the ratio would be 0 / 0.
        if (std::round(w * 1000.0) == std::round(h * 1000.0)) return false;
        const f64 ratio = std::min(w, h) / std::max(w, h);
        for (TVectorRecord r : in) {
            if (w > h) r.x = f32(ratio * r.x);
            else r.y = f32(ratio * r.y);
            res.push_back(r);
        }
        out.swap(res);
        return true;
    }
    // The negated comparisons also refuse a NaN.
    if (!(w > 0.0) || !(h > 0.0) || !(d.radius > 0.0) || !std::isfinite(d.radius)) return false;
    if (d.type == 5 && !(d.radius5 > 0.0)) return false;
    const f64 piece = DistortionPieceLength(d.fineness);
    f64 px = 0.0, py = 0.0;
    for (const TVectorRecord& r : in) {
        if (DistortPointKind(r.kind)) {
            f64 x = r.x, y = r.y;
            DistortPoint(d, x, y);
            res.push_back(TVectorRecord{r.kind, f32(x), f32(y), r.value});
            // Only kind 11 moves the pen; a kind 27 point leaves the start of the next line where
            // it was.
            if (r.kind == 11) px = r.x, py = r.y;
            continue;
        }
        if (!DistortLineKind(r.kind)) {
            res.push_back(r);
            continue;
        }
        const f64 dx = r.x - px, dy = r.y - py;
        // Types 1 and 2 change one coordinate by its own value alone, so only travel along that
        // coordinate bends a line; a horizontal line under type 1 stays one piece.
        const f64 length = d.type == 1 ? std::fabs(dy) : d.type == 2 ? std::fabs(dx) : std::hypot(dx, dy);
        // A layer whose pieces would not fit any layer file stays as it is.
        const f64 count = length > piece ? std::floor(length / piece) + 1.0 : 1.0;
        // The count is checked as a floating value before it is converted, since converting a huge
        // one would be undefined. A length of 1.0 with a piece of 0.25 gives floor(4) + 1 = 5
        // pieces of 0.2.
        if (!(count <= f64(kDistortMaxRecords)) || res.size() + std::size_t(count) > kDistortMaxRecords) return false;
        const i64 pieces = i64(count);
        for (i64 s = 1; s <= pieces; ++s) {
            const f64 t = f64(s) / f64(pieces);
            // The last piece takes the record's own end, so rounding in t cannot open a gap to the
            // next line.
            f64 x = s == pieces ? f64(r.x) : px + t * dx, y = s == pieces ? f64(r.y) : py + t * dy;
            DistortPoint(d, x, y);
            res.push_back(TVectorRecord{r.kind, f32(x), f32(y), r.value});
        }
        // The pen keeps the undistorted end, because the next line is cut in source coordinates
        // and mapped afterwards.
        px = r.x;
        py = r.y;
    }
    out.swap(res);
    return true;
}

}  // namespace quor
