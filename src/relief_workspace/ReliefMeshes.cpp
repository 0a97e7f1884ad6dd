#include "relief_workspace/ReliefMeshes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/DisplayText.h"
#include "foundation/base/RealText.h"
#include "relief/ReliefGuardedIo.h"
#include "toolpath/CorrFiles.h"

namespace quor {

namespace {

constexpr i32 kMeshBlockRecord = 32;
constexpr std::size_t kMeshFlushBytes = 1 << 16;
constexpr i32 kMeshViewColour = 13;
constexpr i32 kMeshCloseRounds = 64;

// One record of the block file: the integer form (connected variant) or
// the float form (closed variant), both 32 bytes.
struct TMeshBlockInts {
    i32 c0, r0, c1, r1;
    i32 h00, h01, h10, h11;
};
struct TMeshBlockFloats {
    f32 x0, y0, x1, y1;  // world x of c0 and c1, world y of r0 and r1
    f32 z00, z01, z10, z11;
};
static_assert(sizeof(TMeshBlockInts) == kMeshBlockRecord && sizeof(TMeshBlockFloats) == kMeshBlockRecord);

f64 MeshX(const TReliefHeader& h, i32 c) { return f64(c) * h.dx + h.x0; }
f64 MeshY(const TReliefHeader& h, i32 r) { return f64(i32(h.rows) - 1 - r) * h.dy + h.y0; }
f64 MeshZ(const TReliefHeader& h, i32 raw) { return f64(raw) * h.dz + h.z0; }

void MeshWrite(TFacetExport& run, const void* data, std::size_t n) {
    run.pending.append(static_cast<const char*>(data), n);
    if (run.pending.size() < kMeshFlushBytes) return;
    i32 done = 0;
    GuardedBlockWrite(run.out, run.pending.data(), i32(run.pending.size()), done);
    run.pending.clear();
}

void MeshFlush(TFacetExport& run) {
    if (run.pending.empty()) return;
    i32 done = 0;
    GuardedBlockWrite(run.out, run.pending.data(), i32(run.pending.size()), done);
    run.pending.clear();
}

void MeshText(TFacetExport& run, std::string_view line) {
    MeshWrite(run, line.data(), line.size());
    MeshWrite(run, "\r\n", 2);
}

void MeshGroup(TFacetExport& run, std::string_view code, std::string_view value) {
    MeshText(run, code);
    MeshText(run, value);
}

// One 50-byte facet: normal, three corners, attribute 0.
void MeshFacet(TFacetExport& run, const f32 v[3][3]) {
    f32 n[3];
    FacetNormal(v, n);
    u8 rec[kStlFacetBytes] = {};
    std::memcpy(rec, n, 12);
    std::memcpy(rec + 12, v, 36);
    MeshWrite(run, rec, kStlFacetBytes);
    ++run.count;
}

void MeshCorner(f32 out[3], f64 x, f64 y, f64 z) {
    out[0] = f32(x);
    out[1] = f32(y);
    out[2] = f32(z);
}

void MeshViewOutline(f64 x0, f64 y0, f64 x1, f64 y1, bool diagonal) {
    ReliefSetDrawMode(kDrawModeCopy, kMeshViewColour);
    ReliefMoveTo(x0, y0);
    ReliefLineTo(x1, y0);
    ReliefLineTo(x1, y1);
    ReliefLineTo(x0, y1);
    ReliefLineTo(x0, y0);
    if (diagonal) ReliefLineTo(x1, y1);
}

// The two triangles of a block from its corners in world coordinates.
void MeshQuadFacets(TFacetExport& run, const f32 p00[3], const f32 p01[3], const f32 p10[3], const f32 p11[3]) {
    f32 a[3][3], b[3][3];
    std::memcpy(a[0], p00, 12);
    std::memcpy(a[1], p11, 12);
    std::memcpy(a[2], p01, 12);
    std::memcpy(b[0], p00, 12);
    std::memcpy(b[1], p10, 12);
    std::memcpy(b[2], p11, 12);
    MeshFacet(run, a);
    MeshFacet(run, b);
}

void MeshDxfPoint(TFacetExport& run, char digit, f64 x, f64 y, f64 z) {
    const char codes[3][3] = {{'1', digit, 0}, {'2', digit, 0}, {'3', digit, 0}};
    MeshGroup(run, codes[0], DxfFaceNumber(f32(x)));
    MeshGroup(run, codes[1], DxfFaceNumber(f32(y)));
    MeshGroup(run, codes[2], DxfFaceNumber(f32(z)));
}

// ---- The connected variant ------------------------------------------------------

// A corner of a neighbour on a block's edge: its place along the edge and
// its raw height.
struct TEdgePoint {
    i32 at;
    i32 h;
};

// Blocks indexed by one of their edge lines, each list sorted along the line.
using TEdgeIndex = std::map<i32, std::vector<i32>>;

TEdgeIndex MeshIndex(const std::vector<TMeshBlockInts>& b, i32 TMeshBlockInts::*line, i32 TMeshBlockInts::*along) {
    TEdgeIndex index;
    for (i32 k = 0; k < i32(b.size()); ++k) index[b[std::size_t(k)].*line].push_back(k);
    for (auto& [key, list] : index)
        std::sort(list.begin(), list.end(), [&](i32 p, i32 q) { return b[std::size_t(p)].*along < b[std::size_t(q)].*along; });
    return index;
}

// The corners of the blocks on a line whose place along it lies strictly
// between lo and hi, in ascending order.
std::vector<TEdgePoint> MeshEdgePoints(const std::vector<TMeshBlockInts>& b, const TEdgeIndex& index, i32 lineValue,
                                       i32 TMeshBlockInts::*along, i32 TMeshBlockInts::*height, i32 lo, i32 hi) {
    std::vector<TEdgePoint> out;
    const auto it = index.find(lineValue);
    if (it == index.end()) return out;
    const std::vector<i32>& list = it->second;
    auto first = std::upper_bound(list.begin(), list.end(), lo,
                                  [&](i32 v, i32 k) { return v < b[std::size_t(k)].*along; });
    for (; first != list.end() && b[std::size_t(*first)].*along < hi; ++first)
        out.push_back({b[std::size_t(*first)].*along, b[std::size_t(*first)].*height});
    return out;
}

using TMeshPoints = std::vector<std::array<f32, 3>>;

// The triangles of a block split at the corners of its neighbours on its
// edges: bottom and top points by ascending x, left and right points from
// the top down. The lower-left half is a fan from P00 over the bottom
// points and one from the far point F over the left points; the upper-right
// half the mirror case from P11. Every triangle runs counter-clockwise seen
// from above, and every edge point is a corner of a triangle, so the block
// meets each neighbour edge for edge.
template <typename TTri>
void MeshBlockFans(const f32* p00, const f32* p01, const f32* p10, const f32* p11, const TMeshPoints& bottom,
                   const TMeshPoints& left, const TMeshPoints& top, const TMeshPoints& right, TTri tri) {
    TMeshPoints bp(bottom);
    bp.push_back({p11[0], p11[1], p11[2]});
    for (i32 m = i32(bottom.size()) - 1; m >= 0; --m) tri(p00, bp[std::size_t(m)].data(), bp[std::size_t(m) + 1].data());
    const f32* far = bp[0].data();
    if (!left.empty()) tri(left[0].data(), far, p00);
    for (std::size_t w = 1; w < left.size(); ++w) tri(left[w].data(), far, left[w - 1].data());
    tri(left.empty() ? p00 : left.back().data(), p10, far);
    if (!top.empty()) tri(p11, top[0].data(), p00);
    for (std::size_t w = 1; w < top.size(); ++w) tri(p11, top[w].data(), top[w - 1].data());
    const f32* far2 = top.empty() ? p00 : top.back().data();
    TMeshPoints rp(right);
    rp.push_back({p11[0], p11[1], p11[2]});
    for (i32 l = i32(right.size()) - 1; l >= 0; --l) tri(rp[std::size_t(l) + 1].data(), rp[std::size_t(l)].data(), far2);
    tri(rp[0].data(), p01, far2);
}

void MeshViewTriangle(const f32 v[3][3]) {
    ReliefMoveTo(v[0][0], v[0][1]);
    ReliefLineTo(v[1][0], v[1][1]);
    ReliefLineTo(v[2][0], v[2][1]);
    ReliefLineTo(v[0][0], v[0][1]);
}

void MeshConnected(TFacetExport& run, const std::vector<TMeshBlockInts>& b, TFacetCountShow show) {
    const TReliefHeader& h = run.raster->header;
    // Bottom points of A: top-left corners of blocks whose first row is A's
    // last; left points: top-right corners of blocks whose last column is
    // A's first; top points: bottom-left corners of blocks whose last row
    // is A's first; right points: top-left corners of blocks whose first
    // column is A's last.
    const TEdgeIndex byFirstRow = MeshIndex(b, &TMeshBlockInts::r0, &TMeshBlockInts::c0);
    const TEdgeIndex byLastColumn = MeshIndex(b, &TMeshBlockInts::c1, &TMeshBlockInts::r0);
    const TEdgeIndex byLastRow = MeshIndex(b, &TMeshBlockInts::r1, &TMeshBlockInts::c0);
    const TEdgeIndex byFirstColumn = MeshIndex(b, &TMeshBlockInts::c0, &TMeshBlockInts::r0);
    ReliefSetDrawMode(kDrawModeCopy, kMeshViewColour);
    auto tri = [&](const f32* p, const f32* q, const f32* s) {
        f32 v[3][3];
        std::memcpy(v[0], p, 12);
        std::memcpy(v[1], q, 12);
        std::memcpy(v[2], s, 12);
        MeshFacet(run, v);
        MeshViewTriangle(v);
    };
    for (const TMeshBlockInts& a : b) {
        auto point = [&](f32 out[3], i32 c, i32 r, i32 raw) { MeshCorner(out, MeshX(h, c), MeshY(h, r), MeshZ(h, raw)); };
        f32 p00[3], p01[3], p10[3], p11[3];
        point(p00, a.c0, a.r0, a.h00);
        point(p01, a.c1, a.r0, a.h01);
        point(p10, a.c0, a.r1, a.h10);
        point(p11, a.c1, a.r1, a.h11);
        auto along = [&](const std::vector<TEdgePoint>& pts, bool horizontal, i32 line) {
            TMeshPoints out(pts.size());
            for (std::size_t k = 0; k < pts.size(); ++k)
                if (horizontal) point(out[k].data(), pts[k].at, line, pts[k].h);
                else point(out[k].data(), line, pts[k].at, pts[k].h);
            return out;
        };
        const TMeshPoints bottom =
            along(MeshEdgePoints(b, byFirstRow, a.r1, &TMeshBlockInts::c0, &TMeshBlockInts::h00, a.c0, a.c1), true, a.r1);
        const TMeshPoints left = along(
            MeshEdgePoints(b, byLastColumn, a.c0, &TMeshBlockInts::r0, &TMeshBlockInts::h01, a.r0, a.r1), false, a.c0);
        const TMeshPoints top =
            along(MeshEdgePoints(b, byLastRow, a.r0, &TMeshBlockInts::c0, &TMeshBlockInts::h10, a.c0, a.c1), true, a.r0);
        const TMeshPoints right = along(
            MeshEdgePoints(b, byFirstColumn, a.c1, &TMeshBlockInts::r0, &TMeshBlockInts::h00, a.r0, a.r1), false, a.c1);
        MeshBlockFans(p00, p01, p10, p11, bottom, left, top, right, tri);
        if (show) show(run.count);
        if (ReliefEscPressed()) break;
    }
}

// ---- The closed variant ------------------------------------------------------------

f32 MeshLerp(f32 za, f32 zb, f32 a, f32 b, f32 at) { return za + (at - a) / (b - a) * (zb - za); }

// Blocks indexed by the exact value of one coordinate, sorted by another.
using TFloatIndex = std::map<f32, std::vector<i32>>;

TFloatIndex MeshFloatIndex(const std::vector<TMeshBlockFloats>& b, f32 TMeshBlockFloats::*line,
                           f32 TMeshBlockFloats::*along, bool descending) {
    TFloatIndex index;
    for (i32 k = 0; k < i32(b.size()); ++k) index[b[std::size_t(k)].*line].push_back(k);
    for (auto& [key, list] : index)
        std::sort(list.begin(), list.end(), [&](i32 p, i32 q) {
            return descending ? b[std::size_t(p)].*along > b[std::size_t(q)].*along
                              : b[std::size_t(p)].*along < b[std::size_t(q)].*along;
        });
    return index;
}

// Pass 1: corners of blocks lying strictly inside an edge of a block take
// the height of that edge there; blocks in file order, each change seen by
// the later blocks. A block whose own corner moves after it lent its edge
// to a smaller one would leave that one's corner off its edge, so the pass
// is repeated until no corner moves (the first round is the single pass;
// a corner depends only on larger blocks, so few rounds are needed).
// Neighbours come from the edge index: along one edge line the blocks do
// not overlap, so those with a corner strictly inside the edge are the run
// that starts inside it and the one before that run.
bool MeshCloseCorners(std::vector<TMeshBlockFloats>& b) {
    // N's bottom on A's top: N.y1 == A.y0; N's top on A's bottom: N.y0 ==
    // A.y1 (both sorted by x0). N's left on A's right: N.x0 == A.x1; N's
    // right on A's left: N.x1 == A.x0 (both sorted by y0 descending: from
    // the top down).
    const TFloatIndex byY1 = MeshFloatIndex(b, &TMeshBlockFloats::y1, &TMeshBlockFloats::x0, false);
    const TFloatIndex byY0 = MeshFloatIndex(b, &TMeshBlockFloats::y0, &TMeshBlockFloats::x0, false);
    const TFloatIndex byX0 = MeshFloatIndex(b, &TMeshBlockFloats::x0, &TMeshBlockFloats::y0, true);
    const TFloatIndex byX1 = MeshFloatIndex(b, &TMeshBlockFloats::x1, &TMeshBlockFloats::y0, true);
    auto along = [&](const TFloatIndex& index, f32 key, auto visit, auto startsInside, auto before) {
        const auto it = index.find(key);
        if (it == index.end()) return;
        const std::vector<i32>& list = it->second;
        auto first = std::partition_point(list.begin(), list.end(), [&](i32 k) { return before(b[std::size_t(k)]); });
        if (first != list.begin()) visit(b[std::size_t(*(first - 1))]);
        for (; first != list.end() && startsInside(b[std::size_t(*first)]); ++first) visit(b[std::size_t(*first)]);
    };
    bool moved = true;
    auto take = [&](f32& corner, f32 z) {
        if (corner != z) moved = true;
        corner = z;
    };
    for (i32 round = 0; round < kMeshCloseRounds && moved; ++round) {
        moved = false;
        for (std::size_t ai = 0; ai < b.size(); ++ai) {
            const TMeshBlockFloats a = b[ai];
            const TMeshBlockFloats* self = &b[ai];
            auto insideX = [&](f32 x) { return x > a.x0 && x < a.x1; };
            auto insideY = [&](f32 y) { return y < a.y0 && y > a.y1; };
            // Blocks above A: their bottom corners onto A's top edge.
            along(byY1, a.y0, [&](TMeshBlockFloats& n) {
                if (&n == self) return;
                if (insideX(n.x0)) take(n.z10, MeshLerp(a.z00, a.z01, a.x0, a.x1, n.x0));
                if (insideX(n.x1)) take(n.z11, MeshLerp(a.z00, a.z01, a.x0, a.x1, n.x1));
            }, [&](const TMeshBlockFloats& n) { return n.x0 < a.x1; }, [&](const TMeshBlockFloats& n) { return n.x0 <= a.x0; });
            // Blocks below A: their top corners onto A's bottom edge.
            along(byY0, a.y1, [&](TMeshBlockFloats& n) {
                if (&n == self) return;
                if (insideX(n.x0)) take(n.z00, MeshLerp(a.z10, a.z11, a.x0, a.x1, n.x0));
                if (insideX(n.x1)) take(n.z01, MeshLerp(a.z10, a.z11, a.x0, a.x1, n.x1));
            }, [&](const TMeshBlockFloats& n) { return n.x0 < a.x1; }, [&](const TMeshBlockFloats& n) { return n.x0 <= a.x0; });
            // Blocks right of A: their left corners onto A's right edge.
            along(byX0, a.x1, [&](TMeshBlockFloats& n) {
                if (&n == self) return;
                if (insideY(n.y0)) take(n.z00, MeshLerp(a.z01, a.z11, a.y0, a.y1, n.y0));
                if (insideY(n.y1)) take(n.z10, MeshLerp(a.z01, a.z11, a.y0, a.y1, n.y1));
            }, [&](const TMeshBlockFloats& n) { return n.y0 > a.y1; }, [&](const TMeshBlockFloats& n) { return n.y0 >= a.y0; });
            // Blocks left of A: their right corners onto A's left edge.
            along(byX1, a.x0, [&](TMeshBlockFloats& n) {
                if (&n == self) return;
                if (insideY(n.y0)) take(n.z01, MeshLerp(a.z00, a.z10, a.y0, a.y1, n.y0));
                if (insideY(n.y1)) take(n.z11, MeshLerp(a.z00, a.z10, a.y0, a.y1, n.y1));
            }, [&](const TMeshBlockFloats& n) { return n.y0 > a.y1; }, [&](const TMeshBlockFloats& n) { return n.y0 >= a.y0; });
            if (ReliefEscPressed()) return false;
        }
    }
    return true;
}

// A facet of the closed solid with the unit normal of its corners' cross
// product (outward, as the corners run counter-clockwise seen from outside).
void MeshSolidFacet(TFacetExport& run, const f32* p, const f32* q, const f32* s) {
    f32 v[3][3];
    std::memcpy(v[0], p, 12);
    std::memcpy(v[1], q, 12);
    std::memcpy(v[2], s, 12);
    const f64 ax = f64(v[1][0]) - v[0][0], ay = f64(v[1][1]) - v[0][1], az = f64(v[1][2]) - v[0][2];
    const f64 bx = f64(v[2][0]) - v[0][0], by = f64(v[2][1]) - v[0][1], bz = f64(v[2][2]) - v[0][2];
    f64 n[3] = {ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx};
    const f64 len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (len > 0)
        for (f64& c : n) c /= len;
    u8 rec[kStlFacetBytes] = {};
    const f32 nf[3] = {f32(n[0]), f32(n[1]), f32(n[2])};
    std::memcpy(rec, nf, 12);
    std::memcpy(rec + 12, v, 36);
    MeshWrite(run, rec, kStlFacetBytes);
    ++run.count;
}

// The closed solid: the surface of the blocks (corners already on their
// larger neighbours' edges) split at every T-junction, a wall from each rim
// segment down to the base and the base itself, a fan from a point inside
// it that is no grid point. Where the rim lies on the base the wall gives
// way and surface and base meet edge for edge. Every edge of the solid
// belongs to exactly two facets that run it in opposite directions.
void MeshClosedSolid(TFacetExport& run, const std::vector<TMeshBlockFloats>& b, f32 base) {
    const TFloatIndex byY0 = MeshFloatIndex(b, &TMeshBlockFloats::y0, &TMeshBlockFloats::x0, false);
    const TFloatIndex byY1 = MeshFloatIndex(b, &TMeshBlockFloats::y1, &TMeshBlockFloats::x0, false);
    const TFloatIndex byX0 = MeshFloatIndex(b, &TMeshBlockFloats::x0, &TMeshBlockFloats::y0, true);
    const TFloatIndex byX1 = MeshFloatIndex(b, &TMeshBlockFloats::x1, &TMeshBlockFloats::y0, true);
    // The corners of the blocks on one edge line strictly inside (lo, hi)
    // along it, in the index's order: x rising along a horizontal line, y
    // falling along a vertical one (the corner's place is the sort key).
    auto edgePoints = [&](const TFloatIndex& index, f32 key, bool horizontal, f32 lo, f32 hi, auto corner) {
        TMeshPoints out;
        const auto it = index.find(key);
        if (it == index.end()) return out;
        const std::vector<i32>& list = it->second;
        auto at = [&](i32 k) {
            const std::array<f32, 3> p = corner(b[std::size_t(k)]);
            return horizontal ? p[0] : p[1];
        };
        auto first = std::partition_point(list.begin(), list.end(),
                                          [&](i32 k) { return horizontal ? at(k) <= lo : at(k) >= hi; });
        for (; first != list.end() && (horizontal ? at(*first) < hi : at(*first) > lo); ++first)
            out.push_back(corner(b[std::size_t(*first)]));
        return out;
    };
    ReliefSetDrawMode(kDrawModeCopy, kMeshViewColour);
    auto tri = [&](const f32* p, const f32* q, const f32* s) {
        MeshSolidFacet(run, p, q, s);
        const f32 v[3][3] = {{p[0], p[1], p[2]}, {q[0], q[1], q[2]}, {s[0], s[1], s[2]}};
        MeshViewTriangle(v);
    };
    // The rim, by side: the corners of the blocks on it (one per place).
    std::map<f32, f32> south, north, west, east;
    f32 xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    bool any = false;
    for (const TMeshBlockFloats& a : b) {
        xMin = any ? std::min(xMin, a.x0) : a.x0;
        xMax = any ? std::max(xMax, a.x1) : a.x1;
        yMin = any ? std::min(yMin, a.y1) : a.y1;
        yMax = any ? std::max(yMax, a.y0) : a.y0;
        any = true;
    }
    if (!any) return;
    for (const TMeshBlockFloats& a : b) {
        const f32 p00[3] = {a.x0, a.y0, a.z00}, p01[3] = {a.x1, a.y0, a.z01};
        const f32 p10[3] = {a.x0, a.y1, a.z10}, p11[3] = {a.x1, a.y1, a.z11};
        const TMeshPoints bottom = edgePoints(byY0, a.y1, true, a.x0, a.x1, [](const TMeshBlockFloats& n) {
            return std::array<f32, 3>{n.x0, n.y0, n.z00};
        });
        TMeshPoints left = edgePoints(byX1, a.x0, false, a.y1, a.y0, [](const TMeshBlockFloats& n) {
            return std::array<f32, 3>{n.x1, n.y0, n.z01};
        });
        const TMeshPoints top = edgePoints(byY1, a.y0, true, a.x0, a.x1, [](const TMeshBlockFloats& n) {
            return std::array<f32, 3>{n.x0, n.y1, n.z10};
        });
        TMeshPoints right = edgePoints(byX0, a.x1, false, a.y1, a.y0, [](const TMeshBlockFloats& n) {
            return std::array<f32, 3>{n.x0, n.y0, n.z00};
        });
        MeshBlockFans(p00, p01, p10, p11, bottom, left, top, right, tri);
        if (a.y1 == yMin) south[a.x0] = a.z10, south[a.x1] = a.z11;
        if (a.y0 == yMax) north[a.x0] = a.z00, north[a.x1] = a.z01;
        if (a.x0 == xMin) west[a.y0] = a.z00, west[a.y1] = a.z10;
        if (a.x1 == xMax) east[a.y0] = a.z01, east[a.y1] = a.z11;
    }
    // The rim counter-clockwise seen from above: south by rising x, east by
    // rising y, north by falling x, west by falling y.
    TMeshPoints rim;
    for (const auto& [x, z] : south) rim.push_back({x, yMin, z});
    for (const auto& [y, z] : east)
        if (y > yMin) rim.push_back({xMax, y, z});
    for (auto it = north.rbegin(); it != north.rend(); ++it)
        if (it->first < xMax) rim.push_back({it->first, yMax, it->second});
    for (auto it = west.rbegin(); it != west.rend(); ++it)
        if (it->first < yMax && it->first > yMin) rim.push_back({xMin, it->first, it->second});
    const TReliefHeader& h = run.raster->header;
    // Half a cell off the grid: no corner of the surface lies there.
    const f32 centre[3] = {f32(h.x0 + (std::floor(f64(h.columns - 1) / 2) + 0.5) * h.dx),
                           f32(h.y0 + (std::floor(f64(h.rows - 1) / 2) + 0.5) * h.dy), base};
    for (std::size_t k = 0; k < rim.size(); ++k) {
        const std::array<f32, 3>& a = rim[k];
        const std::array<f32, 3>& c = rim[(k + 1) % rim.size()];
        const f32 aBase[3] = {a[0], a[1], base}, cBase[3] = {c[0], c[1], base};
        // The surface runs the rim from a to c; the wall back from c to a.
        if (a[2] != base) MeshSolidFacet(run, c.data(), a.data(), aBase);
        if (c[2] != base) MeshSolidFacet(run, c.data(), aBase, cBase);
        MeshSolidFacet(run, centre, cBase, aBase);
    }
}

template <typename T>
std::vector<T> MeshReadBlocks(TFacetExport& run) {
    std::vector<T> out;
    GuardedClose(run.blocks);
    GuardedReset(run.blocks, kMeshBlockRecord, 0);
    if (ReliefIoState != 0) return out;
    out.resize(std::size_t(std::max<i64>(0, sys::FileSize(run.blocks))));
    i32 done = 0;
    if (!out.empty()) GuardedBlockRead(run.blocks, out.data(), i32(out.size()), done);
    out.resize(std::size_t(std::max(0, done)));
    return out;
}

}  // namespace

// ---- Small helpers ----------------------------------------------------------------

i16 LowestSetHeight(const TReliefRaster& raster) {
    i32 low = 32768;
    for (i32 r = 0; r < raster.Rows(); ++r) {
        const i16* row = raster.Row(r);
        for (i32 c = 0; c < raster.Columns(); ++c)
            if (row[c] >= kReliefUnsetBelow && row[c] < low) low = row[c];
    }
    return low == 32768 ? i16(0) : i16(low);
}

std::string DxfFaceNumber(f32 x) {
    std::string s = StrReal(x, 10, 4);
    const std::size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? s : s.substr(first);
}

std::string ReliefCountsLine(const TReliefHeader& header) {
    return std::to_string(header.columns) + "Pkte. x " + std::to_string(header.rows) + "Pkte. / " +
           DxfFaceNumber(f32(header.columns) * header.dx) + "mm x " + DxfFaceNumber(f32(header.rows) * header.dy) + "mm";
}

void FacetNormal(const f32 v[3][3], f32 n[3]) {
    i32 ex = -1, ey = -1;  // an edge along x (same y), one along y (same x)
    for (i32 e = 0; e < 3; ++e) {
        const f32* p = v[e];
        const f32* q = v[(e + 1) % 3];
        if (p[1] == q[1] && p[0] != q[0] && ex < 0) ex = e;
        if (p[0] == q[0] && p[1] != q[1] && ey < 0) ey = e;
    }
    if (ex >= 0 && ey >= 0) {
        const f32* p = v[ex];
        const f32* q = v[(ex + 1) % 3];
        const f32* l = p[0] < q[0] ? p : q;
        const f32* r = p[0] < q[0] ? q : p;
        const f64 lx = std::hypot(f64(r[0]) - l[0], f64(r[2]) - l[2]);
        const f64 nx = (f64(l[2]) - r[2]) / lx;
        p = v[ey];
        q = v[(ey + 1) % 3];
        const f32* lo = p[1] < q[1] ? p : q;
        const f32* up = p[1] < q[1] ? q : p;
        const f64 ly = std::hypot(f64(up[1]) - lo[1], f64(up[2]) - lo[2]);
        const f64 ny = (f64(lo[2]) - up[2]) / ly;
        const f64 s = 1.0 - nx * nx - ny * ny;
        n[0] = f32(nx);
        n[1] = f32(ny);
        n[2] = s > 0 ? f32(std::sqrt(s)) : 0.0f;
        return;
    }
    const f64 ax = f64(v[1][0]) - v[0][0], ay = f64(v[1][1]) - v[0][1], az = f64(v[1][2]) - v[0][2];
    const f64 bx = f64(v[2][0]) - v[0][0], by = f64(v[2][1]) - v[0][1], bz = f64(v[2][2]) - v[0][2];
    f64 cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
    const f64 len = std::sqrt(cx * cx + cy * cy + cz * cz);
    if (len > 0) cx /= len, cy /= len, cz /= len;
    n[0] = f32(cx);
    n[1] = f32(cy);
    n[2] = f32(cz);
}

// ---- The blocks -------------------------------------------------------------------

bool FacetBlockFlat(const TFacetExport& run, i32 c0, i32 r0, i32 c1, i32 r1) {
    if (c1 <= c0 || r1 <= r0) return true;  // no area: nothing to test
    const f64 h00 = run.Height(c0, r0), h01 = run.Height(c1, r0), h10 = run.Height(c0, r1), h11 = run.Height(c1, r1);
    const f64 rows = r1 - r0, cols = c1 - c0;
    for (i32 i = r0; i <= r1; ++i) {
        const f64 e = h00 + f64(i - r0) * (h10 - h00) / rows;
        const f64 f = h01 + f64(i - r0) * (h11 - h01) / rows;
        for (i32 j = c0; j <= c1; ++j) {
            const f64 s = e + f64(j - c0) * (f - e) / cols;
            if (std::fabs(f64(run.Height(j, i)) - s) > run.rawTolerance) return false;
        }
    }
    return true;
}

void EmitFacetQuad(TFacetExport& run, i32 c0, i32 r0, i32 c1, i32 r1) {
    if (c1 <= c0 || r1 <= r0) return;
    const TReliefHeader& h = run.raster->header;
    const i32 h00 = run.Height(c0, r0), h01 = run.Height(c1, r0), h10 = run.Height(c0, r1), h11 = run.Height(c1, r1);
    const f64 x0 = MeshX(h, c0), x1 = MeshX(h, c1), y0 = MeshY(h, r0), y1 = MeshY(h, r1);
    switch (run.format) {
        case kMeshStlPlain: {
            f32 p00[3], p01[3], p10[3], p11[3];
            MeshCorner(p00, x0, y0, MeshZ(h, h00));
            MeshCorner(p01, x1, y0, MeshZ(h, h01));
            MeshCorner(p10, x0, y1, MeshZ(h, h10));
            MeshCorner(p11, x1, y1, MeshZ(h, h11));
            MeshQuadFacets(run, p00, p01, p10, p11);
            MeshViewOutline(x0, y0, x1, y1, true);
            return;
        }
        case kMeshDxfFaces:
            MeshGroup(run, "0", "3DFACE");
            MeshGroup(run, "8", "Relief");
            MeshDxfPoint(run, '0', x0, y0, MeshZ(h, h00));
            MeshDxfPoint(run, '1', x1, y0, MeshZ(h, h01));
            MeshDxfPoint(run, '2', x1, y1, MeshZ(h, h11));
            MeshDxfPoint(run, '3', x0, y1, MeshZ(h, h10));
            ++run.count;
            break;
        case kMeshStlConnected: {
            const TMeshBlockInts rec{c0, r0, c1, r1, h00, h01, h10, h11};
            i32 done = 0;
            GuardedBlockWrite(run.blocks, &rec, 1, done);
            break;
        }
        default: {
            const TMeshBlockFloats rec{f32(x0),          f32(y0),          f32(x1),          f32(y1),
                                       f32(MeshZ(h, h00)), f32(MeshZ(h, h01)), f32(MeshZ(h, h10)), f32(MeshZ(h, h11))};
            i32 done = 0;
            GuardedBlockWrite(run.blocks, &rec, 1, done);
            break;
        }
    }
    MeshViewOutline(x0, y0, x1, y1, false);
}

void SubdivideFacetBlock(TFacetExport& run, i32 c0, i32 r0, i32 c1, i32 r1) {
    const TReliefRaster& g = *run.raster;
    c1 = std::min(c1, g.Columns() - 1);
    r1 = std::min(r1, g.Rows() - 1);
    if (c1 <= c0 || r1 <= r0) return;  // a block of no area at the last column or row
    if (FacetBlockFlat(run, c0, r0, c1, r1)) {
        EmitFacetQuad(run, c0, r0, c1, r1);
        return;
    }
    const i32 u = (c1 - c0 + 1) / 2, v = (r1 - r0 + 1) / 2;
    const i32 cm = c0 + u, rm = r0 + v;
    auto test = [&](i32 a, i32 b, i32 c, i32 d) {
        if (!FacetBlockFlat(run, a, b, c, d)) return false;
        EmitFacetQuad(run, a, b, c, d);
        return true;
    };
    auto split = [&](i32 a, i32 b, i32 c, i32 d) { SubdivideFacetBlock(run, a, b, c, d); };
    auto emit = [&](i32 a, i32 b, i32 c, i32 d) { EmitFacetQuad(run, a, b, c, d); };
    if (u >= 2 && v >= 2) {
        if (test(c0, r0, c1, rm)) {
            if (!test(c0, rm, c1, r1)) split(c0, rm, cm, r1), split(cm, rm, c1, r1);
        } else if (test(c0, r0, cm, r1)) {
            if (!test(cm, r0, c1, r1)) split(cm, r0, c1, rm), split(cm, rm, c1, r1);
        } else if (test(c0, rm, c1, r1)) {
            split(c0, r0, cm, rm), split(cm, r0, c1, rm);
        } else if (test(cm, r0, c1, r1)) {
            split(c0, r0, cm, rm), split(c0, rm, cm, r1);
        } else {
            split(c0, r0, cm, rm), split(cm, r0, c1, rm), split(c0, rm, cm, r1), split(cm, rm, c1, r1);
        }
    } else if (u < 2 && v >= 2) {
        split(c0, r0, c1, rm), split(c0, rm, c1, r1);
    } else if (u >= 2) {
        split(c0, r0, cm, r1), split(cm, r0, c1, r1);
    } else if (test(c0, r0, c1, rm)) {
        emit(c0, rm, cm, r1), emit(cm, rm, c1, r1);
    } else if (test(c0, rm, c1, r1)) {
        emit(c0, r0, cm, rm), emit(cm, r0, c1, rm);
    } else if (test(c0, r0, cm, r1)) {
        emit(cm, r0, c1, rm), emit(cm, rm, c1, r1);
    } else if (test(cm, r0, c1, r1)) {
        emit(c0, r0, cm, rm), emit(c0, rm, cm, r1);
    } else {
        emit(c0, r0, cm, rm), emit(cm, r0, c1, rm), emit(c0, rm, cm, r1), emit(cm, rm, c1, r1);
    }
}

// ---- The file ---------------------------------------------------------------------

u32 WriteReliefFacetFile(const TReliefRaster& raster, std::string_view outputName, i32 divisor,
                         TFacetCountShow show, u8 format, f32 tolerance) {
    TFacetExport run;
    run.raster = &raster;
    run.format = format;
    const TReliefHeader& h = raster.header;
    run.rawTolerance = h.dz != 0 ? f64(tolerance) / f64(h.dz) : 0.0;
    run.lowest = LowestSetHeight(raster);
    const i32 rows = raster.Rows(), cols = raster.Columns();
    GuardedRewrite(run.blocks, kFacetBlockFile, kMeshBlockRecord);
    const i16 stateBefore = ReliefIoState;
    GuardedRewrite(run.out, sys::BesideName(outputName), 1);
    const bool stl = format != kMeshDxfFaces;
    if (stl) {
        std::string head = "TKS: " + OsFormPath(h.name.Str());
        if (head.size() > std::size_t(kStlHeaderTextMax)) head.resize(std::size_t(kStlHeaderTextMax));
        head.resize(std::size_t(kStlHeaderBytes), '\0');
        MeshWrite(run, head.data(), head.size());
        const u32 zero = 0;
        MeshWrite(run, &zero, 4);
    } else {
        MeshGroup(run, "999", OsFormPath(h.name.Str()));
        MeshGroup(run, "999", ReliefCountsLine(h));
        MeshGroup(run, "0", "SECTION");
        MeshGroup(run, "2", "ENTITIES");
    }
    divisor = std::max(1, divisor);
    const i32 b = std::max(1, std::min((cols + divisor - 1) / divisor, (rows + divisor - 1) / divisor));
    ReliefProgressBegin(rows);
    bool stopped = false;
    for (i32 r = 0; r < rows && !stopped; r += b) {
        ReliefProgressShow(r);
        for (i32 c = 0; c < cols; c += b) {
            SubdivideFacetBlock(run, c, r, c + b, r + b);
            if (show) show(run.count);
            if (ReliefEscPressed()) {
                stopped = true;
                break;
            }
        }
    }
    if (format == kMeshStlConnected) {
        const std::vector<TMeshBlockInts> blocks = MeshReadBlocks<TMeshBlockInts>(run);
        if (!stopped) MeshConnected(run, blocks, show);
    } else if (format == kMeshStlClosed) {
        std::vector<TMeshBlockFloats> blocks = MeshReadBlocks<TMeshBlockFloats>(run);
        // The base: the relief's zero, or its lowest point when that lies deeper.
        const f32 base = f32(std::min(f64(h.z0), MeshZ(h, run.lowest)));
        if (!stopped && MeshCloseCorners(blocks)) MeshClosedSolid(run, blocks, base);
    }
    if (!stl) {
        MeshGroup(run, "0", "ENDSEC");
        MeshGroup(run, "0", "EOF");
    }
    MeshFlush(run);
    if (stl) {
        sys::Seek(run.out, kStlHeaderBytes);
        const u32 count = run.count;
        i32 done = 0;
        GuardedBlockWrite(run.out, &count, 4, done);
    }
    GuardedClose(run.out);
    PutBesideInPlace(outputName, stateBefore);
    GuardedClose(run.blocks);
    GuardedDeleteFile(kFacetBlockFile);
    if (show) show(run.count);
    return run.count;
}

}  // namespace quor
