// Contour preparation for the cutter-radius correction: the segment record
// with its small 2D geometry, the contour stores, the loading of the input
// into closed contours, the corner classes, the fan of points that rounds
// convex corners, the thinning retry and the offset of each contour.
#pragma once

#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "toolpath/CorrFiles.h"

namespace quor {

using TCornerKind = u8;
constexpr TCornerKind ckSmooth = 0;
constexpr TCornerKind ckSharp = 1;
constexpr TCornerKind ckBlunt = 2;

#pragma pack(push, 1)
// A vertex is the start of a segment that runs to the next vertex.
struct TCorrVertex {
    u8 kind;    // corner kind; in the control-vector store: non-zero = not valid
    u8 steep;   // 1 when abs(dy) >= abs(dx)
    i32 seg;    // control-vector store: global number of the producing segment
    f64 x;
    f64 y;
    f64 dx;
    f64 dy;
    f32 slope;  // dy/dx, or dx/dy when steep; 0 for a zero divisor
    f32 angle;  // direction, 0 .. 2 pi
};

struct TCorrFileRecord {
    u8 kind;  // 11 first point of a contour, 10 next point
    f64 x;
    f64 y;
    f64 value;
};

struct TCorrVertexStore {
    i16 count;
    TCorrVertex v[32766];
};
#pragma pack(pop)

static_assert(sizeof(TCorrVertex) == 46);
static_assert(offsetof(TCorrVertex, steep) == 1);
static_assert(offsetof(TCorrVertex, seg) == 2);
static_assert(offsetof(TCorrVertex, x) == 6);
static_assert(offsetof(TCorrVertex, y) == 14);
static_assert(offsetof(TCorrVertex, dx) == 22);
static_assert(offsetof(TCorrVertex, dy) == 30);
static_assert(offsetof(TCorrVertex, slope) == 38);
static_assert(offsetof(TCorrVertex, angle) == 42);
static_assert(std::is_trivially_copyable_v<TCorrVertex>);
static_assert(sizeof(TCorrFileRecord) == 25);
static_assert(offsetof(TCorrFileRecord, x) == 1);
static_assert(offsetof(TCorrFileRecord, y) == 9);
static_assert(offsetof(TCorrFileRecord, value) == 17);
static_assert(sizeof(TCorrVertexStore) == 1507238);

constexpr i32 kCorrStoreCapacity = 32766;
constexpr i32 kMaxCorrContours = 20000;

// PreparedContours / OffsetContourList: per contour its first global segment
// number (prepared list only, with the total as sentinel at index count) and
// its kept block of vertices.
struct TCorrContourList {
    i16 count = 0;
    std::vector<i32> first;                     // kMaxCorrContours + 1 slots
    std::vector<std::vector<TCorrVertex>> block;  // one per contour kept
};

struct CorrPoint {
    f64 x;
    f64 y;
};

// Run state of one correction.
extern TCorrVertexStore* CorrVertexStore;
extern TCorrContourList* PreparedContours;
extern TCorrContourList* OffsetContourList;
extern f32 CorrRadius;
extern f32 CorrCellSize;
extern i32 CorrVertexTotal;
extern f64 CorrBoundsMinX, CorrBoundsMinY, CorrBoundsMaxX, CorrBoundsMaxY;
extern u8 CorrSideFlag;     // 1: the offset lies left of the direction of travel
extern u8 CorrOverflowMade;  // the overflow store of the grid was created

// Bound on the thinning retries of one contour.
constexpr i32 kMaxThinningRetries = 16;

// Geometry on the segment record.
void UpdateSegmentSlope(TCorrVertex& v);
void SetSegmentTo(TCorrVertex& v, CorrPoint next);
// The small ones are inline: the core calls them for every candidate and
// every step of its walks.
inline CorrPoint SegmentEnd(const TCorrVertex& v) { return {v.x + v.dx, v.y + v.dy}; }
CorrPoint MidPoint(CorrPoint a, CorrPoint b);
inline CorrPoint IntersectLines(const TCorrVertex& a, const TCorrVertex& b) {
    f64 adx = a.dx, ady = a.dy, bdx = b.dx, bdy = b.dy;
    f64 cross = adx * bdy - ady * bdx;
    if (std::fabs(cross) < 1e-19) cross = 1e-19;
    f64 t = ((b.x - a.x) * bdy - (b.y - a.y) * bdx) / cross;
    return {a.x + t * adx, a.y + t * ady};
}
inline bool TryIntersectLines(const TCorrVertex& a, const TCorrVertex& b, CorrPoint& out) {
    f64 adx = a.dx, ady = a.dy, bdx = b.dx, bdy = b.dy;
    f64 cross = adx * bdy - ady * bdx;
    if (cross == 0.0) return false;
    f64 t = ((b.x - a.x) * bdy - (b.y - a.y) * bdx) / cross;
    out = {a.x + t * adx, a.y + t * ady};
    return true;
}
inline bool IntersectNearCorner(const TCorrVertex& a, const TCorrVertex& b, CorrPoint& out) {
    f64 adx = a.dx, ady = a.dy, bdx = b.dx, bdy = b.dy;
    f64 cross = adx * bdy - ady * bdx;
    if (cross == 0.0) return false;
    f64 ex = b.x - a.x, ey = b.y - a.y;
    f64 t = (ex * bdy - ey * bdx) / cross;
    f64 s = (ex * ady - ey * adx) / cross;
    if (!(t > 0.1) || !(s < 0.9)) return false;
    out = {a.x + t * adx, a.y + t * ady};
    return true;
}
inline CorrPoint SegmentOffsetVector(const TCorrVertex& v, u8 left, f64 length) {
    f64 dx = v.dx, dy = v.dy;
    f64 len = std::sqrt(dx * dx + dy * dy);
    if (len == 0.0) return {0.0, 0.0};
    f64 f = length / len;
    if (left) return {-dy * f, dx * f};
    return {dy * f, -dx * f};
}
inline void ShiftSegment(TCorrVertex& v, u8 left, f64 length) {
    CorrPoint o = SegmentOffsetVector(v, left, length);
    v.x += o.x;
    v.y += o.y;
}
void UpdateSegmentAngle(TCorrVertex& v);
// a - b folded into -pi .. pi.
inline f64 AngleDifference(f64 a, f64 b) {
    constexpr f64 kPi = 3.14159265358979323846;
    f64 d = a - b;
    if (d > kPi) d -= 2.0 * kPi;
    else if (d < -kPi) d += 2.0 * kPi;
    return d;
}
inline CorrPoint StartOf(const TCorrVertex& v) { return {v.x, v.y}; }

// Thinning of a closed record list (the record after the last repeats the
// first): keeps the first point, ends with the closing record; returns the
// new length. Never yields more points than given.
i32 ThinContourPoints(TVectorRecord* records, i32 count, f32 factor, f32 tolerance);
void GrowThinningTolerance(f32& tolerance, f32 factor);

// A point of the last preparation's output (in the order written) and,
// where it lies on a fan rounding a convex corner, that corner: its vertex
// as given, the direction of the offset at the fan's first point (the
// outward normal of the edge before it), the fan's turn, and the point's
// place in the fan (0 its first point, steps its last). The fan has a radius
// of its own and its centre up to 0.0017 from the vertex; the offset of the
// corner is the arc round the vertex itself. x and y repeat the point so
// that a reader of some other file of the same name finds no match.
struct TCorrFanMark {
    bool onFan;
    f64 x, y;
    f64 vx, vy;
    f64 start, turn;
    i32 step, steps;
};
extern std::vector<TCorrFanMark> CorrFanMarks;

// Preparation. The caller has allocated the stores, set CorrRadius and the
// bounds; the prepared contours go to the sink (VekAR7.TMP in a file run).
void PrepareCorrectionContours(const std::string& fileName, u8 side, f32 roundAngle, f32 cornerLimit,
                               CorrSink& prepared);
void PrepareCorrectionRecords(const TVectorRecord* records, i32 count, u8 side, f32 roundAngle,
                              f32 cornerLimit, CorrSink& prepared);
void ClassifyCorners();
void ThinCorrectionContour(f32 tolerance);

// Allocation and release of the stores of one run.
void AllocateCorrectionStores();
void FreeContourCopies();
void ReleaseCorrectionStores();

void InitCorrectionPrep();

}  // namespace quor
