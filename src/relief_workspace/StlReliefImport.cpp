/*
 * Does the calculations and file passes behind the STL import, without drawing or asking anything.
 * The passes read the triangle work file in blocks as vector records, three to a triangle, and
 * close it again themselves. From the extent come the scale factor, the rotation centre and the
 * preview cube; from the triangles come the thinned preview, the edge counts and the turned
 * extent. Mind the units: StlWrapAngle and StlWheelTurn work in degrees, while
 * RotatedTriangleExtent hands its angles straight to RotatePoint3D, and its callers convert them
 * first.
 */
#include "relief_workspace/StlReliefImport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/PascalFile.h"
#include "relief/ReliefGuardedIo.h"

namespace quor {

// Bit 1 shows the wires, 2 the grey relief and 4 the lit one, so 5 starts with wires over the lit
// relief. As a global it keeps the choice from one import to the next.
u8 StlPreviewDisplayFlags = 5;

void StlBoundingCube(const TExtent3D& extent, TVectorRecord& centre, TExtent3D& cube) {
    const f64 hx = (f64(extent.max.x) - extent.min.x) / 2, hy = (f64(extent.max.y) - extent.min.y) / 2;
    const f64 hz = (f64(extent.max.value) - extent.min.value) / 2;
    centre = TVectorRecord{};
    centre.kind = 11;
    centre.x = f32(f64(extent.min.x) + hx);
    centre.y = f32(f64(extent.min.y) + hy);
    centre.value = f32(f64(extent.min.value) + hz);
    // Half the space diagonal plus 4 percent: no turn about the centre can carry a corner out of
    // the cube. A flat model of 60 x 80 has half sides 30 and 40, a half diagonal of 50, and r =
    // 52.
    const f64 r = 1.04 * std::sqrt(hx * hx + hy * hy + hz * hz);
    cube = TExtent3D{};
    cube.min.kind = 1;
    cube.max.kind = 5;
    cube.min.x = f32(centre.x - r);
    cube.min.y = f32(centre.y - r);
    cube.min.value = f32(centre.value - r);
    cube.max.x = f32(centre.x + r);
    cube.max.y = f32(centre.y + r);
    cube.max.value = f32(centre.value + r);
}

f32 StlLargeModelFactor(const TExtent3D& extent) {
    const f64 ex = f64(extent.max.x) - extent.min.x, ey = f64(extent.max.y) - extent.min.y;
    const f64 ez = f64(extent.max.value) - extent.min.value;
    const f64 largest = std::max({ex, ey, ez});
    // One side over the limit is enough. With 9999 mm as the limit and 1000 mm as the target, a
    // model 20000 mm long gets 0.05. A size that is not finite gives 1, as dividing by it would
    // yield no usable factor.
    if (!std::isfinite(largest) || !(ex > kStlLargeModel || ey > kStlLargeModel || ez > kStlLargeModel)) return 1;
    return f32(kStlScaledSize / largest);
}

// Scales about the origin, so the position shrinks along with the size: a corner at 10000 lands at
// 500 with factor 0.05.
void ScaleStlExtent(TExtent3D& extent, f32 factor) {
    for (TVectorRecord* r : {&extent.min, &extent.max}) {
        r->x *= factor;
        r->y *= factor;
        r->value *= factor;
    }
}

i32 StlPreviewStep(i64 triangles) {
    if (triangles <= 200000) return 1;
    if (triangles <= 500000) return 2;
    if (triangles <= 1000000) return 3;
    return 4;
}

i32 LoadStlPreviewTriangles(std::string_view triangleFile, std::vector<TTriangleRecord>& buffer) {
    buffer.clear();
    TFile f;
    sys::Assign(f, triangleFile);
    FileMode = 0;
    sys::Reset(f, i32(sizeof(TVectorRecord)));
    FileMode = 2;
    if (IOResult() != 0) return 0;
    const i64 records = sys::FileSize(f);
    IOResult();
    // The -1 tells a mesh too large to buffer from the 0 of a file that could not be opened or
    // held nothing.
    if (records > kStlPreviewRecordsMax) {
        sys::Close(f);
        IOResult();
        return -1;
    }
    const i64 triangles = records / 3;
    const i32 k = StlPreviewStep(triangles);
    buffer.reserve(std::size_t(triangles / k + 1));
    std::vector<TTriangleRecord> block(static_cast<std::size_t>(kTriangleReadBlock));
    TTriangleRecord slot{};
    i64 read = 0;
    for (i64 left = triangles; left > 0;) {
        const i64 want = std::min<i64>(left, kTriangleReadBlock);
        i64 done = 0;
        // The count is in vector records while the block holds triangles; this relies on a
        // triangle being exactly three vector records with no gap.
        sys::BlockRead(f, block.data(), want * 3, &done);
        if (IOResult() != 0 || done < 3) break;
        for (i64 t = 0; t < done / 3; ++t) {
            slot = block[std::size_t(t)];
            // Keeps the last of each group of k. 200001 triangles have step 2: 100000 are kept
            // here and the odd last one below, 100001 in all, which is just what was reserved.
            if (++read % k == 0) buffer.push_back(slot);
        }
        left -= done / 3;
        if (done < want * 3) break;
    }
    // A last group shorter than k keeps its last triangle too.
    if (read % k != 0) buffer.push_back(slot);
    sys::Close(f);
    IOResult();
    return i32(buffer.size());
}

namespace {

// A corner as its coordinates in steps of 0.0001 mm: points apart only by
// the rounding noise of the program that wrote the file are one (a sphere's
// seam and poles computed twice). Beyond the range of the steps the bits
// of the coordinate stand for it.
constexpr f64 kStlCornerStepsPerMm = 10000.0;
using TStlCornerKey = std::array<i64, 3>;
// Ordered by a and then by b, which brings equal edges side by side when CountStlMeshEdges sorts
// them.
struct TStlEdgeKey {
    TStlCornerKey a, b;  // a < b
    bool operator<(const TStlEdgeKey& o) const { return a != o.a ? a < o.a : b < o.b; }
    bool operator==(const TStlEdgeKey& o) const { return a == o.a && b == o.b; }
};

TStlCornerKey StlCornerKey(const TVectorRecord& r) {
    const f32 v[3] = {r.x, r.y, r.value};
    TStlCornerKey k{};
    for (int a = 0; a < 3; ++a) {
        // 12.34567 and 12.34568 both round to step 123457 and so count as one coordinate.
        const f64 q = std::nearbyint(f64(v[a]) * kStlCornerStepsPerMm);
        // The bound stays well inside the range of i64, so the conversion is defined. The
        // substitute keys below start at the smallest i64 and reach up by less than 2^32, so they
        // cannot meet a real step count.
        if (std::isfinite(q) && std::fabs(q) < 4.0e18) {
            k[std::size_t(a)] = i64(q);
        } else {
            u32 bits = 0;
            std::memcpy(&bits, &v[a], 4);
            k[std::size_t(a)] = std::numeric_limits<i64>::min() + i64(bits);
        }
    }
    return k;
}

}  // namespace

TStlMeshEdges CountStlMeshEdges(std::string_view triangleFile) {
    TStlMeshEdges result;
    TFile f;
    sys::Assign(f, triangleFile);
    FileMode = 0;
    sys::Reset(f, i32(sizeof(TVectorRecord)));
    FileMode = 2;
    if (IOResult() != 0) return result;
    const i64 triangles = sys::FileSize(f) / 3;
    if (IOResult() != 0 || triangles > kStlEdgeCheckMax) {
        sys::Close(f);
        IOResult();
        return result;
    }
    std::vector<TStlEdgeKey> edges;
    edges.reserve(std::size_t(3 * triangles));
    std::vector<TTriangleRecord> block(static_cast<std::size_t>(kTriangleReadBlock));
    i64 read = 0;
    while (read < triangles) {
        const i64 want = std::min<i64>(triangles - read, kTriangleReadBlock);
        i64 done = 0;
        sys::BlockRead(f, block.data(), want * 3, &done);
        // A short or failed block leaves read below triangles, and the result is then returned
        // unchecked instead of with partial counts.
        if (IOResult() != 0 || done < want * 3) break;
        for (i64 t = 0; t < want; ++t) {
            const TTriangleRecord& tri = block[std::size_t(t)];
            const TStlCornerKey k[3] = {StlCornerKey(tri.corners[0]), StlCornerKey(tri.corners[1]),
                                        StlCornerKey(tri.corners[2])};
            for (int e = 0; e < 3; ++e) {
                const TStlCornerKey& p = k[e];
                const TStlCornerKey& q = k[(e + 1) % 3];
                // An edge of a facet folded to a line or a point is no edge.
                if (p == q) continue;
                // Neighbouring facets normally run along their common edge in opposite directions;
                // putting the smaller corner first gives both the same key.
                edges.push_back(p < q ? TStlEdgeKey{p, q} : TStlEdgeKey{q, p});
            }
        }
        read += want;
    }
    sys::Close(f);
    IOResult();
    if (read < triangles) return result;
    std::sort(edges.begin(), edges.end());
    for (std::size_t i = 0; i < edges.size();) {
        // Counts how often one edge occurs: once is open, twice is joined, more is over-shared. A
        // closed tetrahedron gives 12 entries in 6 pairs; without one facet, 3 of its edges stand
        // alone.
        std::size_t j = i + 1;
        while (j < edges.size() && edges[j] == edges[i]) ++j;
        if (j - i == 1) ++result.open;
        else if (j - i > 2) ++result.overShared;
        i = j;
    }
    result.checked = true;
    return result;
}

f32 StlWrapAngle(f32 angle) {
    // Folds by a single turn, so the result lies within 180 degrees for input up to 540: 190
    // becomes -170, and 180 itself stays.
    if (std::fabs(angle) > 180) angle += angle >= 0 ? -360.0f : 360.0f;
    return angle;
}

// A wheel delta of 120 is 5 degrees: from 178 it leads to 183, which folds to -177.
f32 StlWheelTurn(f32 angle, i32 wheelDelta) { return StlWrapAngle(angle + f32(wheelDelta) / 120.0f * 5.0f); }

u8 StlPreviewDisplayChoice(u8 flags, i32 entry) {
    // The wires switch on their own, while grey and lit exclude each other, and something stays on
    // throughout. Entry 2 turns 5 into 3; entry 3 on 4 would leave nothing and gives 1; entry 1 on
    // 1 gives 4.
    switch (entry) {
    case 1:
        flags ^= 1;
        if ((flags & 7) == 0) flags = 4;
        break;
    case 2:
    case 3: {
        const u8 bit = entry == 2 ? 2 : 4;
        if ((flags & bit) == 0) {
            flags = u8((flags & 1) | bit);
        } else {
            flags = u8(flags & ~bit);
            if ((flags & 7) == 0) flags = 1;
        }
        break;
    }
    default: break;
    }
    return flags;
}

bool RotatedTriangleExtent(std::string_view triangleFile, const TVectorRecord& centre, f32 angleXY, f32 angleYZ,
                           f32 angleXZ, TExtent3D& extent) {
    extent = TExtent3D{};
    extent.min.kind = 1;
    extent.max.kind = 5;
    // The limits start inside out. When no finite point is found they stay that way and the return
    // is false, so the extent must not be used then.
    extent.min.x = extent.min.y = extent.min.value = 1000000;
    extent.max.x = extent.max.y = extent.max.value = -1000000;
    TFile f;
    sys::Assign(f, triangleFile);
    FileMode = 0;
    sys::Reset(f, i32(sizeof(TVectorRecord)));
    FileMode = 2;
    if (IOResult() != 0) return false;
    bool any = false;
    std::vector<TVectorRecord> block(std::size_t(kTriangleReadBlock) * 3);
    for (;;) {
        i64 done = 0;
        sys::BlockRead(f, block.data(), i64(block.size()), &done);
        if (IOResult() != 0 || done <= 0) break;
        for (i64 i = 0; i < done; ++i) {
            f32 x = block[std::size_t(i)].x, y = block[std::size_t(i)].y, z = block[std::size_t(i)].value;
            // One broken corner is left out on its own; the rest of its triangle still counts.
            if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) continue;
            RotatePoint3D(x, y, z, centre, angleXY, angleYZ, angleXZ);
            // The extent's fields are packed: compared as values.
            if (x < extent.min.x) extent.min.x = x;
            if (y < extent.min.y) extent.min.y = y;
            if (z < extent.min.value) extent.min.value = z;
            if (x > extent.max.x) extent.max.x = x;
            if (y > extent.max.y) extent.max.y = y;
            if (z > extent.max.value) extent.max.value = z;
            any = true;
        }
        if (done < i64(block.size())) break;
    }
    sys::Close(f);
    IOResult();
    return any;
}

void WidenStlExtent(TExtent3D& extent) {
    const f64 hx = (f64(extent.max.x) - extent.min.x) / 2, hy = (f64(extent.max.y) - extent.min.y) / 2;
    const f64 mx = f64(extent.min.x) + hx, my = f64(extent.min.y) + hy;
    // The margin is 5 percent of the larger half side, the same on both axes: a plan of 200 x 100
    // gets 5 on each side and becomes 210 x 110. The heights are not touched.
    const f64 m = 0.05 * std::max(hx, hy);
    extent.min.x = f32(mx - hx - m);
    extent.max.x = f32(mx + hx + m);
    extent.min.y = f32(my - hy - m);
    extent.max.y = f32(my + hy + m);
}

std::string StlZeroShiftName(f32 value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.4f", f64(value));
    std::string name = std::string("STL #ZKORR ") + buffer;
    if (name.size() > 63) name.resize(63);
    return name;
}

}  // namespace quor
