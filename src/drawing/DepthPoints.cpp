#include "drawing/DepthPoints.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quor {

namespace {

constexpr f64 kDepthNear = 0.001;

struct TDepthSegment {
    f64 ax, ay, bx, by;
};

bool DepthGeometryKind(u8 kind) { return kind == 10 || kind == 11 || kind == 12; }

// The segments of a line file: every line record with the record before it.
std::vector<TDepthSegment> DepthSegments(const std::vector<TVectorRecord>& lines) {
    std::vector<TDepthSegment> segs;
    for (std::size_t j = 1; j < lines.size(); ++j) {
        const TVectorRecord &a = lines[j - 1], &b = lines[j];
        if (b.kind == 11 || !DepthGeometryKind(b.kind) || !DepthGeometryKind(a.kind)) continue;
        if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) continue;
        segs.push_back(TDepthSegment{a.x, a.y, b.x, b.y});
    }
    return segs;
}

// Parameters t along p->q of its crossings with the segments, sorted.
std::vector<f64> DepthCrossings(f64 px, f64 py, f64 qx, f64 qy, const std::vector<TDepthSegment>& segs) {
    std::vector<f64> ts;
    const f64 dx = qx - px, dy = qy - py;
    for (const TDepthSegment& s : segs) {
        const f64 ex = s.bx - s.ax, ey = s.by - s.ay;
        const f64 den = dx * ey - dy * ex;
        if (den == 0.0 || !std::isfinite(den)) continue;
        const f64 wx = s.ax - px, wy = s.ay - py;
        const f64 t = (wx * ey - wy * ex) / den;
        const f64 u = (wx * dy - wy * dx) / den;
        constexpr f64 kEps = 1e-12;
        if (t < -kEps || t > 1.0 + kEps || u < -kEps || u > 1.0 + kEps) continue;
        ts.push_back(std::clamp(t, 0.0, 1.0));
    }
    std::sort(ts.begin(), ts.end());
    return ts;
}

bool DepthNear(const TVectorRecord& r, f64 x, f64 y) { return std::hypot(r.x - x, r.y - y) < kDepthNear; }

}  // namespace

bool IsNonCutValue(f32 value) { return value <= -10000.0f || (value >= -917.0f && value <= -901.0f); }

std::vector<TVectorRecord> VertexDepthRecords(const std::vector<TVectorRecord>& contour, i32 index, f32 z,
                                              f32 toolDepth) {
    const i32 n = i32(contour.size());
    std::vector<TVectorRecord> out;
    if (n == 0) return out;
    const TVectorRecord& c0 = contour[0];
    const bool closes = n > 1 && contour[std::size_t(n - 1)].x == c0.x && contour[std::size_t(n - 1)].y == c0.y;
    auto cut = [](TVectorRecord r, f32 v) {
        if ((r.kind == 10 && !IsNonCutValue(r.value)) || r.kind == 12) {
            r.kind = 12;
            r.value = v;
        }
        return r;
    };
    out.push_back(c0);
    i32 from = 1;
    if (n >= 2 && contour[1].kind == 10 && !IsNonCutValue(contour[1].value)) {
        const bool startZ = index == 0 || (index == n - 1 && closes);
        out.push_back(TVectorRecord{12, c0.x, c0.y, startZ ? z : toolDepth});
        out.push_back(TVectorRecord{12, contour[1].x, contour[1].y, index == 1 ? z : toolDepth});
        from = 2;
    } else if (n >= 2) {
        TVectorRecord r = contour[1];
        if (index == 1) r.value = z;
        out.push_back(r);
        from = 2;
    }
    for (i32 k = from; k < n; ++k) {
        const TVectorRecord& r = contour[std::size_t(k)];
        const bool getsZ = k == index || (k == n - 1 && index == 0 && closes);
        if (r.kind == 12) out.push_back(getsZ ? cut(r, z) : r);
        else out.push_back(cut(r, getsZ ? z : toolDepth));
    }
    return out;
}

std::vector<TVectorRecord> WindowDepthRecords(const std::vector<TVectorRecord>& selection, const TExtent2D& window,
                                              f32 z, f32 toolDepth) {
    std::vector<TVectorRecord> out;
    auto inside = [&](const TVectorRecord& r) {
        return r.x >= window.min.x && r.x <= window.max.x && r.y >= window.min.y && r.y <= window.max.y;
    };
    TVectorRecord start{};
    bool afterStart = false;
    for (const TVectorRecord& r : selection) {
        if (r.kind == 11) {
            out.push_back(r);
            start = r;
            afterStart = true;
            continue;
        }
        if (r.kind == 10 && !IsNonCutValue(r.value)) {
            if (afterStart && inside(start)) out.push_back(TVectorRecord{12, start.x, start.y, z});
            out.push_back(TVectorRecord{12, r.x, r.y, inside(r) ? z : toolDepth});
        } else if (r.kind == 12) {
            out.push_back(TVectorRecord{12, r.x, r.y, inside(r) ? z : r.value});
        } else {
            out.push_back(r);
        }
        afterStart = false;
    }
    return out;
}

bool KinkDepthRecords(const std::vector<TVectorRecord>& contours, const std::vector<TVectorRecord>& kinks,
                      f32 toolDepth, f32 z, std::vector<TVectorRecord>& out, bool (*stop)()) {
    const std::vector<TDepthSegment> segs = DepthSegments(kinks);
    out.clear();
    f64 px = 0.0, py = 0.0;
    bool afterStart = false;
    for (std::size_t k = 0; k < contours.size(); ++k) {
        if (stop && k % 8 == 7 && stop()) return false;
        const TVectorRecord& r = contours[k];
        const bool cutRecord = (r.kind == 10 && !IsNonCutValue(r.value)) || r.kind == 12;
        if (r.kind == 11 || !cutRecord || !std::isfinite(r.x) || !std::isfinite(r.y)) {
            out.push_back(r);
            afterStart = r.kind == 11;
            if (DepthGeometryKind(r.kind)) px = r.x, py = r.y;
            continue;
        }
        // A depth point right after a start keeps its place; a line-to there
        // first repeats the start as a depth point.
        if (afterStart && r.kind == 10) out.push_back(TVectorRecord{12, f32(px), f32(py), toolDepth});
        afterStart = false;
        TVectorRecord end{12, r.x, r.y, r.kind == 12 ? r.value : toolDepth};
        const f64 length = std::hypot(r.x - px, r.y - py);
        for (f64 t : DepthCrossings(px, py, r.x, r.y, segs)) {
            if (t * length >= 10000.0) continue;
            const f64 cx = px + t * (r.x - px), cy = py + t * (r.y - py);
            if (!out.empty() && out.back().kind == 12 && DepthNear(out.back(), cx, cy)) {
                out.back().value = z;
            } else if (DepthNear(end, cx, cy)) {
                end.value = z;
            } else {
                out.push_back(TVectorRecord{12, f32(cx), f32(cy), z});
            }
        }
        out.push_back(end);
        px = r.x, py = r.y;
    }
    return true;
}

}  // namespace quor
