#include "dental/DentalConnectors.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/geometry/Geometry2D.h"
#include "relief/TriangleRaster.h"

namespace quor {

namespace {

constexpr f64 kDcDegree = 0.0174532925199433;
// Points of two triangles closer than this in x and y join them.
constexpr f32 kDcJoinDistance = 0.001f;

// The placement undone: minus the position, then the XZ, YZ and XY turns
// taken back in that order (PlaceMesh turns XY, YZ, XZ and then moves).
void DcToObject(const TDentalObject& object, TVectorRecord& p) {
    const TVectorRecord origin{};
    const TVectorRecord position = object.position, orientation = object.orientation;
    f32 x = p.x - position.x, y = p.y - position.y, z = p.value;
    RotatePoint3D(x, y, z, origin, 0, 0, -orientation.x);
    RotatePoint3D(x, y, z, origin, 0, -orientation.y, 0);
    RotatePoint3D(x, y, z, origin, -orientation.value, 0, 0);
    p.x = x;
    p.y = y;
    p.value = z;
}

f32 DcDistanceXY(const TVectorRecord& a, const TVectorRecord& b) {
    return f32(std::hypot(f64(a.x) - f64(b.x), f64(a.y) - f64(b.y)));
}

}  // namespace

i32 ConnectorSegments(const TDentalJobParams& job) {
    return std::clamp<i32>(job.CONNSEGS, kConnectorSegmentsMin, kConnectorSegmentsMax);
}

void RingPoint(const TVectorRecord& centre, TVectorRecord& point, f32 radius, f32 angle, f32 axisAngleDeg) {
    point.kind = kConnectorPointKind;
    f32 x = centre.x, y = centre.y - radius * std::cos(angle), z = centre.value + radius * std::sin(angle);
    RotatePointZX(x, y, z, centre, f32(axisAngleDeg * kDcDegree), 0);
    point.x = x;
    point.y = y;
    point.value = z;
}

void SnapToCrown(const TVectorRecord& outer, TVectorRecord& inner, const TRecordBuffer& crown,
                 const TVectorRecord& innerEnd, f32 extension) {
    const f64 l = std::hypot(f64(inner.x) - f64(outer.x), f64(inner.y) - f64(outer.y));
    if (!(l >= kConnectorShortestAxis)) return;
    const f64 pushX = extension / l * (f64(inner.x) - f64(outer.x));
    const f64 pushY = extension / l * (f64(inner.y) - f64(outer.y));
    const bool above = inner.value >= innerEnd.value;
    const f32 level = inner.value;
    bool found = false;
    for (i32 j = 0; j + 1 < crown.count; ++j) {
        const TVectorRecord a = crown.records[j], b = crown.records[j + 1];
        const bool counts = above ? (a.value >= level || b.value >= level) : (a.value <= level || b.value <= level);
        if (!counts) continue;
        f32 x = 0, y = 0;
        if (SegmentIntersect(x, y, outer.x, outer.y, inner.x, inner.y, a.x, a.y, b.x, b.y)) {
            inner.x = x;
            inner.y = y;
            found = true;
        }
    }
    if (found) {
        inner.x = f32(inner.x + pushX);
        inner.y = f32(inner.y + pushY);
    }
}

bool ConnectorPrism(const TDentalJobParams& job, const TDentalObject& object, TVectorRecord* buffer, i32& count,
                    const TRecordBuffer& crown, f32 radius, i32 segments, TVectorRecord inner, TVectorRecord outer) {
    count = 0;
    if (!(DcDistanceXY(inner, outer) >= kConnectorShortestAxis)) return false;
    const i32 n = std::clamp<i32>(segments, kConnectorSegmentsMin, kConnectorSegmentsMax);
    inner.value += job.CONNZOFF;
    outer.value += job.CONNZOFF;
    const f64 c = 360.0 / n;
    f64 t = c / 2 + 90;
    f64 phi = std::atan2(f64(inner.y) - f64(outer.y), f64(inner.x) - f64(outer.x)) / kDcDegree;
    if (phi < 0) phi += 360;
    TVectorRecord o0{}, i0{};
    RingPoint(outer, o0, radius, f32(t * kDcDegree), f32(phi));
    RingPoint(inner, i0, radius, f32(t * kDcDegree), f32(phi));
    SnapToCrown(o0, i0, crown, inner, job.CONNEXT);
    for (i32 k = 1; k <= n; ++k) {
        t += c;
        TVectorRecord ok{}, ik{};
        RingPoint(outer, ok, radius, f32(t * kDcDegree), f32(phi));
        RingPoint(inner, ik, radius, f32(t * kDcDegree), f32(phi));
        SnapToCrown(ok, ik, crown, inner, job.CONNEXT);
        const TVectorRecord tri[6] = {o0, i0, ok, ok, ik, i0};
        for (const TVectorRecord& p : tri) {
            if (count >= kConnectorTriangles * 3) break;
            TVectorRecord q = p;
            q.kind = kConnectorPointKind;
            DcToObject(object, q);
            buffer[count++] = q;
        }
        o0 = ok;
        i0 = ik;
    }
    count /= 3;
    return true;
}

i32 MarkConnectedPiece(TRecordBuffer& connectors, i32 found) {
    const i32 triangles = connectors.count / 3;
    if (found < 0 || found / 3 >= triangles) return 0;
    std::vector<u8> marked(std::size_t(triangles), 0);
    std::vector<i32> queue{found / 3};
    marked[std::size_t(found / 3)] = 1;
    i32 total = 0;
    while (!queue.empty()) {
        const i32 t = queue.back();
        queue.pop_back();
        ++total;
        for (i32 u = 0; u < triangles; ++u) {
            if (marked[std::size_t(u)]) continue;
            bool joined = false;
            for (i32 a = 0; a < 3 && !joined; ++a) {
                const TVectorRecord p = connectors.records[3 * u + a];
                if (p.kind != kConnectorPointKind) continue;
                for (i32 b = 0; b < 3 && !joined; ++b) {
                    const TVectorRecord q = connectors.records[3 * t + b];
                    joined = std::fabs(p.x - q.x) < kDcJoinDistance && std::fabs(p.y - q.y) < kDcJoinDistance;
                }
            }
            if (joined) {
                marked[std::size_t(u)] = 1;
                queue.push_back(u);
            }
        }
    }
    for (i32 u = 0; u < triangles; ++u)
        if (marked[std::size_t(u)])
            for (i32 a = 0; a < 3; ++a) connectors.records[3 * u + a].kind = kConnectorMarkedKind;
    return total;
}

void ObjectPointOf(const TDentalObject& object, f32& x, f32& y) {
    const TVectorRecord position = object.position, orientation = object.orientation;
    f32 px = x - position.x, py = y - position.y, pz = 0;
    const TVectorRecord origin{};
    RotatePoint3D(px, py, pz, origin, -orientation.value, 0, 0);
    x = px;
    y = py;
}

}  // namespace quor
