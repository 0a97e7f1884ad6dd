#include "toolpath/RadiusCorrection.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "toolpath/CorrectionTies.h"
#include "toolpath/CamErrors.h"
#include "toolpath/CorrectionGuard.h"

namespace quor {

namespace {

constexpr f64 kFacingAngle = 3.1398473;  // 180 degrees - 0.1 degree
constexpr f64 kTie = 3.3e-4;
constexpr i32 kTieCapacity = 299;
constexpr i32 kGridSide = 128;
constexpr i32 kCellListBytes = 20480000;
constexpr i64 kOverflowBytes = 81920000;
constexpr i32 kMaxCandidates = 32767;
constexpr i32 kMaxControlVectors = 32765;
constexpr i32 kWalkSteps = 7999;       // the least bound of a walk
constexpr i32 kPointCapacity = 1024;  // first size of the walks' lists
constexpr i32 kOutputSlots = 16384;
constexpr i32 kOutputFlushAt = 8192;
constexpr i32 kIndexSlots = 8192;
// Every point a band clip can give lies within this distance of the band's
// bounds (the extent tests allow 4e-4 along the main coordinate).
constexpr f64 kRadiusCorrectionBoxMargin = 1e-3;
// Segments of one convex run that turn by less than this between them
// cannot bound each other's room.
constexpr f64 kConvexRunApart = 3.1;
// Up to this many bands left after the own convex stretch are box-tested
// one by one instead of in packed groups.
constexpr i32 kRadiusCorrectionFewBands = 8;

// An array left uninitialised: the band records are filled by block as the
// queries reach them, so most of their pages are never touched.
template <class T>
class RadiusCorrectionArray {
public:
    // Keeps the memory of an earlier run when it is large enough: fresh
    // pages cost a fault each, which weighs more than the work on them.
    void Reset(std::size_t n) {
        if (n > room_ || !data_) {
            data_.reset(new T[n]);
            room_ = n;
        }
        size_ = n;
    }
    void Release() {
        data_.reset();
        size_ = room_ = 0;
    }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* data() { return data_.get(); }
    T& back() { return data_[size_ - 1]; }

private:
    std::unique_ptr<T[]> data_;
    std::size_t size_ = 0;
    std::size_t room_ = 0;
};

// Grid of cells.
i32 gNx = 0, gNy = 0;
i32 gCap = 0, gOvf = 0;
f64 gCell = 0.0;
std::unique_ptr<u16[]> gCellCounts;
std::unique_ptr<i32[]> gCellLists;
CorrOverflowStore* gOverflow = nullptr;

// Per segment.
// The corners of every band (S start, S end, O end, O start), by global
// segment number, and the unit direction of its segment.
struct BandBox {
    alignas(16) f64 xs[4];  // corner x
    alignas(16) f64 ys[4];  // corner y
    f64 ux, uy;
    f64 lo[2], hi[2];  // the band's extent along (ux, uy) and (-uy, ux)
};
RadiusCorrectionArray<BandBox> gBandBox;
// The box of every band widened by the clip margin, and its segment's
// direction, packed: the first test of a candidate reads only this.
struct BandReach {
    f64 x0, y0, x1, y1;
    f32 angle;
};
RadiusCorrectionArray<BandReach> gBandReach;
std::vector<i32> gSegStamp;  // global segment -> last segment that collected it
// Runs of segments joined by smooth corners that turn away from the
// offset side (a rounding fan and the edges it joins): per global segment
// the run's number and the turn from the run's first segment.
std::vector<i32> gConvexRun;
std::vector<f64> gConvexTurn;
// How far the segments that give a segment no bisector for being on its
// convex run reach along the contour: the run's segments from gRunBehind[g]
// places before g to gRunAhead[g] places after it (along the contour, round
// its end) all turn by less than kConvexRunApart from g. The query leaves
// them out before the packed test.
std::vector<i32> gRunBehind, gRunAhead;
std::vector<i32> gCandidates;
// The cell lists a query reads: each holds ascending segment numbers.
struct CellRun {
    const i32* begin;
    const i32* end;
};
std::vector<CellRun> gRuns;
std::vector<i32> gHitCells;  // index (row * kGridSide + column) of every cell read
bool gRunsOverflow = false;  // a cell read spills into the overflow store
// Every band once more, in groups of four consecutive segment numbers
// (group q holds segments 4q .. 4q + 3, the last group filled up with
// entries that meet nothing), each with its box rounded outward to 32-bit
// floats, its segment's direction and the band's own axes with its extents
// along them (BandBox); and each cell's list as runs of consecutive numbers.
// A query joins the runs of its cells and tests their bands four at a time,
// looking closer only at the few left. Made only when no cell spilled.
struct PackGroup {
    alignas(16) f32 x0[4];
    alignas(16) f32 y0[4];
    alignas(16) f32 x1[4];
    alignas(16) f32 y1[4];
    alignas(16) f32 angle[4];
    alignas(16) f32 ux[4];
    alignas(16) f32 uy[4];
    alignas(16) f32 lo0[4];
    alignas(16) f32 hi0[4];
    alignas(16) f32 lo1[4];
    alignas(16) f32 hi1[4];
    i32 seg[4];
};
bool gPacked = false;
RadiusCorrectionArray<PackGroup> gPack;
struct SegRun {
    i32 from, to;  // segments from .. to - 1
};
std::vector<i32> gCellRunStart;  // cell idx: runs gCellRunStart[idx] .. gCellRunStart[idx + 1]
std::vector<SegRun> gCellRuns;
std::vector<SegRun> gQueryRuns;
// The cells gQueryRuns was joined from, and whether they held too many
// entries: the next band along a contour mostly reads the same cells.
std::vector<i32> gQueryCells;
bool gQueryTooMany = false;
// Blocks of kPackBlock consecutive bands: a rectangle round all their
// corners (centre, unit axes e1 and (-e1y, e1x), half extents) and the
// direction sectors their segments take. A block the query's band lies
// apart from along its own axes, with no segment near the facing
// direction, is passed over whole: each of its bands would be found apart
// by the exact test.
constexpr i32 kPackBlock = 16;
constexpr i32 kPackSectors = 64;
struct PackBlock {
    f64 mx, my, e1x, e1y, h1, h2;
    u64 sectors;
    bool open;  // a corner or direction that is not a number: never passed over
};
std::vector<PackBlock> gPackBlocks;
f64 gBlockSlack = 0.0;

inline i32 PackSector(f64 angle) {
    const f64 t = angle * (kPackSectors / kTwoPi);
    return t >= 0.0 && t < f64(kPackSectors) ? i32(t) : (t >= f64(kPackSectors) ? kPackSectors - 1 : 0);
}
f32 gPackSlack = 0.0f;  // how far the 32-bit projections may be off
f64 gBandCornerReach = 0.0;  // no less than the magnitude of any band corner coordinate
// The boxes, axes and packed form of a block's bands (BandBox, BandReach,
// PackGroup, PackBlock) are worked out the first time a query needs one of
// them: on rings of fine steps most bands are never looked at as a
// candidate. Per block of kPackBlock bands: 1 once done.
std::vector<u8> gBandBlockReady;
void PrepareBandBlock(i32 block);
i32 ContourOfSegment(i32 g);
inline void EnsureBand(i32 g) {
    if (!gBandBlockReady[std::size_t(g / kPackBlock)]) PrepareBandBlock(g / kPackBlock);
}
bool gCandidatesFiltered = false;  // gCandidates already passed the box test
std::vector<u64> gCandidateBits;  // one bit per segment, all clear between queries
// The cells each band's sides pass through, once each, in the order the
// sides first reach them: band g's are gBandCells[gBandCellStart[g] ..
// gBandCellStart[g + 1]). Noted while the grid is built, read by the query.
std::vector<i32> gBandCellStart;
std::unique_ptr<i32[]> gBandCells;  // not cleared: only the entries noted are read
i32 gBandCellCount = 0, gBandCellRoom = 0;
std::vector<i32> gCellMark;  // per cell: 1 + the last band noted in it
std::vector<f64> gTurn;        // turn of every store entry
std::vector<CorrPoint> gFwdP, gBwdP;
std::vector<i32> gFwdV, gBwdV;
f64 gReference = 0.0;

// Output.
CorrSink* gPointSink = nullptr;
CorrSink* gIndexSink = nullptr;
std::vector<TCorrFileRecord> gOut;  // kOutputSlots records, gOutCount of them in use
i32 gOutCount = 0;
std::vector<i32> gIndexBuf;
i32 gRecordCount = 0;
bool gFirstPending = false;
TCorrFileRecord gFirstRecord{};

// The segment being corrected.
const TCorrVertex* gS = nullptr;
const TCorrVertex* gO = nullptr;
i32 gContour = 0, gSegment = 0, gSegCount = 0, gGlobal = 0;
i32 gNextSegment = 0, gPrevSegment = 0;  // neighbours of gSegment on its contour
CorrPoint gOffsetVector{0.0, 0.0};  // from the segment to its offset, length r
f64 gOffsetCross = 1e-19;  // its cross product with the segment (at least 1e-19 in size)

CorrTieList gTie(kTie, kTieCapacity);

inline f64 MainOf(const TCorrVertex& v, CorrPoint p) { return v.steep ? p.y : p.x; }
inline f64 MainSign(const TCorrVertex& v) { return (v.steep ? v.dy : v.dx) >= 0.0 ? 1.0 : -1.0; }
inline bool RadiusCorrectionNear(CorrPoint a, CorrPoint b, f64 tol) {
    return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol;
}

// v.d := point - v.p and the steep flag, without the slope.
void SetSegmentVector(TCorrVertex& v, CorrPoint p) {
    v.dx = p.x - v.x;
    v.dy = p.y - v.y;
    v.steep = std::fabs(v.dy) >= std::fabs(v.dx) ? 1 : 0;
}

TCorrVertex LineFrom(CorrPoint a, CorrPoint b) {
    TCorrVertex v{};
    v.x = a.x;
    v.y = a.y;
    SetSegmentVector(v, b);
    return v;
}

bool WithinSegmentExtent(CorrPoint p, const TCorrVertex& v) {
    f64 s = v.steep ? v.y : v.x;
    f64 e = s + (v.steep ? v.dy : v.dx);
    f64 c = v.steep ? p.y : p.x;
    f64 lo = std::min(s, e) - 4e-4, hi = std::max(s, e) + 4e-4;
    return c > lo && c < hi;
}

// --- grid -------------------------------------------------------------------

// The least and greatest of x * ux + y * uy over the band's corners.
inline void ProjectBand(const BandBox& b, f64 ux, f64 uy, f64& lo, f64& hi) {
#ifdef __SSE2__
    const __m128d vx = _mm_set1_pd(ux), vy = _mm_set1_pd(uy);
    const __m128d d01 = _mm_add_pd(_mm_mul_pd(_mm_load_pd(b.xs), vx), _mm_mul_pd(_mm_load_pd(b.ys), vy));
    const __m128d d23 = _mm_add_pd(_mm_mul_pd(_mm_load_pd(b.xs + 2), vx), _mm_mul_pd(_mm_load_pd(b.ys + 2), vy));
    const __m128d mn = _mm_min_pd(d01, d23), mx = _mm_max_pd(d01, d23);
    lo = _mm_cvtsd_f64(_mm_min_sd(mn, _mm_unpackhi_pd(mn, mn)));
    hi = _mm_cvtsd_f64(_mm_max_sd(mx, _mm_unpackhi_pd(mx, mx)));
#else
    lo = 1e300;
    hi = -1e300;
    for (i32 i = 0; i < 4; ++i) {
        f64 d = b.xs[i] * ux + b.ys[i] * uy;
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
#endif
}

// Round (half to even) without the call: the conversion rounds in the
// current mode, as Round does; out of range it gives the one value that
// sends the rare case to Round itself.
inline i32 RadiusCorrectionRound(f64 v) {
#ifdef __SSE2__
    const i32 r = _mm_cvtsd_si32(_mm_set_sd(v));
    if (r != std::numeric_limits<i32>::min()) return r;
#endif
    return Round(v);
}

// A point with its unrounded and its rounded cell coordinates.
struct CellPoint {
    CorrPoint p;
    f64 col, row;
    i32 ic, ir;
};

inline CellPoint ToCellPoint(CorrPoint p) {
    CellPoint q;
    q.p = p;
    q.col = (p.x - CorrBoundsMinX) / gCell;
    q.row = (p.y - CorrBoundsMinY) / gCell;
    q.ic = RadiusCorrectionRound(q.col);
    q.ir = RadiusCorrectionRound(q.row);
    return q;
}

// v held to 0 .. hi.
[[gnu::always_inline]] inline i32 RadiusCorrectionClamp(i32 v, i32 hi) { return v < 0 ? 0 : (v > hi ? hi : v); }

// Visits the cells a side passes through, column by column for a steep side,
// row by row for a flat one (a stretch of cells in whichever order: only
// the set of cells matters). Every cell is clamped to the grid; a side whose
// ends lie in the grid's cells has every cell between them there too
// (Clamp false).
template <bool Clamp, class Visit>
[[gnu::always_inline]] inline void WalkSideCells(const CellPoint& pa, const CellPoint& pb, Visit&& visit) {
    const i32 nx1 = gNx - 1, ny1 = gNy - 1;
    auto clampTo = [](i32 v, i32 hi) __attribute__((always_inline)) {
        return Clamp ? RadiusCorrectionClamp(v, hi) : v;
    };
    // The cells of column c from row r0 to row r1, or of row r from column
    // c0 to c1.
    auto column = [&](i32 c, i32 r0, i32 r1) __attribute__((always_inline)) {
        c = clampTo(c, nx1);
        const i32 hi = clampTo(r0 > r1 ? r0 : r1, ny1);
        for (i32 r = clampTo(r0 < r1 ? r0 : r1, ny1); r <= hi; ++r) visit(c, r);
    };
    auto row = [&](i32 r, i32 c0, i32 c1) __attribute__((always_inline)) {
        r = clampTo(r, ny1);
        const i32 hi = clampTo(c0 > c1 ? c0 : c1, nx1);
        for (i32 c = clampTo(c0 < c1 ? c0 : c1, nx1); c <= hi; ++c) visit(c, r);
    };
    const CorrPoint a = pa.p, b = pb.p;
    const f64 ca = pa.col, ra = pa.row;
    const i32 ica = pa.ic, ira = pa.ir, icb = pb.ic, irb = pb.ir;
    f64 dx = b.x - a.x, dy = b.y - a.y;
    if (std::fabs(dy) >= std::fabs(dx)) {
        if (ica == icb || dy == 0.0) {
            column(ica, ira, irb);
            return;
        }
        f64 k = dx / dy;
        f64 base = ca - ra * k;
        i32 c0 = ica, r0 = ira, c1 = icb, r1 = irb;
        if (c0 > c1) { std::swap(c0, c1); std::swap(r0, r1); }
        i32 lo = r0 < r1 ? r0 : r1, hi = r0 < r1 ? r1 : r0;
        i32 cur = r0;
        for (i32 c = c0; c < c1; ++c) {
            i32 e = RadiusCorrectionRound((c + 0.5 - base) / k);
            e = e < lo ? lo : (e > hi ? hi : e);
            column(c, cur, e);
            cur = e;
        }
        column(c1, cur, r1);
    } else {
        if (ira == irb) {
            row(ira, ica, icb);
            return;
        }
        f64 k = dy / dx;
        f64 base = ra - k * ca;
        i32 r0 = ira, c0 = ica, r1 = irb, c1 = icb;
        if (r0 > r1) { std::swap(r0, r1); std::swap(c0, c1); }
        i32 lo = c0 < c1 ? c0 : c1, hi = c0 < c1 ? c1 : c0;
        i32 cur = c0;
        for (i32 r = r0; r < r1; ++r) {
            i32 e = RadiusCorrectionRound((r + 0.5 - base) / k);
            e = e < lo ? lo : (e > hi ? hi : e);
            row(r, cur, e);
            cur = e;
        }
        row(r1, cur, c1);
    }
}

[[gnu::always_inline]] inline void AddToCell(i32 col, i32 row, i32 number) {
    if (CamError > 0) return;
    u16& count = gCellCounts[std::size_t(row * kGridSide + col)];
    i32 n = count;
    i64 cn = i64(col) + i64(row) * gNx;
    if (n < gCap) {
        if (n > 0 && gCellLists[std::size_t(cn * gCap + n - 1)] == number) return;
        gCellLists[std::size_t(cn * gCap + n)] = number;
    } else {
        if (!CorrOverflowMade) {
            if (!gOverflow->Create()) { CamError = 4; return; }
            CorrOverflowMade = 1;
        }
        // The count is 16 bits wide: a list never grows past it.
        if (n >= gCap + gOvf - 1 || n >= 65535) { CamError = 9; return; }
        i32 last = n == gCap ? gCellLists[std::size_t(cn * gCap + gCap - 1)] : gOverflow->Read(cn * gOvf + (n - 1 - gCap));
        if (last == number) return;
        if (!gOverflow->Write(cn * gOvf + (n - gCap), number)) { CamError = 4; return; }
    }
    count = u16(n + 1);
}

// A cell the band has already been noted in holds it as its last entry:
// the band's other sides that reach the cell again add nothing.
[[gnu::always_inline]] inline void RegisterInCell(i32 c, i32 r, i32 number) {
    const i32 idx = r * kGridSide + c;
    if (gCellMark[std::size_t(idx)] == number + 1) return;
    AddToCell(c, r, number);
    gCellMark[std::size_t(idx)] = number + 1;
    if (gBandCellCount == gBandCellRoom) {
        const i32 room = gBandCellRoom * 2 + 64;
        std::unique_ptr<i32[]> more(new i32[std::size_t(room)]);
        std::memcpy(more.get(), gBandCells.get(), std::size_t(gBandCellCount) * sizeof(i32));
        gBandCells = std::move(more);
        gBandCellRoom = room;
    }
    gBandCells[std::size_t(gBandCellCount++)] = idx;
}

// Registers the band of segment s and its offset o (corners s0, s1, o0, o1)
// in the cells its four sides pass through. A band whose corners all lie in
// one cell touches that cell alone. The corners are read from the records
// here: passed in by value they were stored to the stack one coordinate at
// a time and loaded back as pairs, which waits for the stores.
void RegisterBandInGrid(const TCorrVertex& s, const TCorrVertex& o, i32 number) {
    const CellPoint a = ToCellPoint(StartOf(s)), b = ToCellPoint(SegmentEnd(s));
    const CellPoint c = ToCellPoint(StartOf(o)), d = ToCellPoint(SegmentEnd(o));
    if (a.ic == b.ic && a.ic == c.ic && a.ic == d.ic && a.ir == b.ir && a.ir == c.ir && a.ir == d.ir) {
        RegisterInCell(RadiusCorrectionClamp(a.ic, gNx - 1), RadiusCorrectionClamp(a.ir, gNy - 1), number);
        return;
    }
    auto visit = [number](i32 col, i32 row) __attribute__((always_inline)) { RegisterInCell(col, row, number); };
    auto inGrid = [](const CellPoint& p) { return u32(p.ic) < u32(gNx) && u32(p.ir) < u32(gNy); };
    if (inGrid(a) && inGrid(b) && inGrid(c) && inGrid(d)) {
        WalkSideCells<false>(a, b, visit);
        WalkSideCells<false>(c, d, visit);
        WalkSideCells<false>(b, d, visit);
        WalkSideCells<false>(a, c, visit);
    } else {
        WalkSideCells<true>(a, b, visit);
        WalkSideCells<true>(c, d, visit);
        WalkSideCells<true>(b, d, visit);
        WalkSideCells<true>(a, c, visit);
    }
}

void ShowCorrectionProgress(i32 position) {
    CorrProgressShow(position);
    CorrSetDrawMode(kDrawModeCopy, 12);
    CorrEscPressed();
}

void BuildSegmentGrid() {
    f32 cell = CorrCellSize;
    f64 w = CorrBoundsMaxX - CorrBoundsMinX, h = CorrBoundsMaxY - CorrBoundsMinY;
    // Cells across an extent, held far below the i32 range so that a tiny
    // cell cannot overflow the count.
    auto across = [](f64 extent, f32 size) { return Trunc(std::min(extent / size, 1.0e9)) + 5; };
    i32 nx = across(w, cell);
    while (nx >= 127) {
        cell = f32(cell * f32(nx + 5) / 128.0f);
        nx = across(w, cell);
    }
    i32 ny = across(h, cell);
    while (ny >= 127) {
        cell = f32(cell * f32(ny + 4) / 128.0f);
        nx = across(w, cell);
        ny = across(h, cell);
    }
    CorrCellSize = cell;
    gCell = cell;
    CorrBoundsMinX -= 2.0 * gCell;
    CorrBoundsMinY -= 2.0 * gCell;
    gNx = nx;
    gNy = ny;
    for (i32 r = 0; r < ny; ++r) std::memset(&gCellCounts[std::size_t(r * kGridSide)], 0, std::size_t(nx) * sizeof(u16));
    i32 cells = nx * ny;
    gCap = kCellListBytes / (cells * 4);
    gOvf = i32(kOverflowBytes / (i64(cells) * 4));
    if (8192 - gCap <= gOvf) gOvf = gCap > 8191 ? 0 : 8191 - gCap;
    gCellMark.assign(std::size_t(kGridSide * kGridSide), 0);

    const TCorrContourList& pc = *PreparedContours;
    const TCorrContourList& oc = *OffsetContourList;
    gBandBox.Reset(std::size_t(pc.first[std::size_t(pc.count)]));
    // Every band corner lies within the distance of a prepared vertex (the
    // bounds hold them all), give or take the rounding of a sum: the slacks
    // of the packed tests need no closer figure.
    gBandCornerReach = std::max({std::fabs(CorrBoundsMinX), std::fabs(CorrBoundsMaxX), std::fabs(CorrBoundsMinY),
                                 std::fabs(CorrBoundsMaxY)});
    gBandCornerReach += 1.001 * f64(CorrRadius) + 1e-9 * gBandCornerReach;
    gBandReach.Reset(gBandBox.size());
    gBandBlockReady.assign((gBandBox.size() + kPackBlock - 1) / kPackBlock, 0);
    {
        // A filler entry closes the last group: a box beyond every other, no
        // direction.
        PackGroup empty{};
        for (i32 l = 0; l < 4; ++l) {
            empty.x0[l] = empty.y0[l] = HUGE_VALF;
            empty.x1[l] = empty.y1[l] = -HUGE_VALF;
            empty.angle[l] = std::numeric_limits<f32>::quiet_NaN();
            empty.seg[l] = -1;
        }
        gPack.Reset((gBandBox.size() + 3) / 4);
        if (!gPack.empty()) gPack.back() = empty;
        gPackBlocks.resize(gBandBlockReady.size());
    }
    gSegStamp.assign(gBandBox.size(), -1);
    gCandidateBits.assign(gBandBox.size() / 64 + 1, 0);
    gBandCellStart.assign(gBandBox.size() + 1, 0);
    const i32 room = i32(std::min<std::size_t>(gBandBox.size() * 4, 0x10000000));
    if (!gBandCells || room > gBandCellRoom) gBandCells.reset(new i32[std::size_t(room)]);
    gBandCellRoom = std::max(gBandCellRoom, room);
    gBandCellCount = 0;
    for (i32 c = 0; c < pc.count; ++c) {
        const auto& sp = pc.block[std::size_t(c)];
        const auto& op = oc.block[std::size_t(c)];
        i32 first = pc.first[std::size_t(c)];
        for (std::size_t k = 0; k < sp.size(); ++k) {
            i32 g = first + i32(k);
            RegisterBandInGrid(sp[k], op[k], g);
            gBandCellStart[std::size_t(g + 1)] = gBandCellCount;
        }
        ShowCorrectionProgress(first + i32(sp.size()));
        if (CamError > 0) return;
    }
}

// --- candidates and control vectors ------------------------------------------

// The cells the current band's sides pass through that hold another
// segment besides it.
void QueryBandCells() {
    const i32* cell = gBandCells.get() + gBandCellStart[std::size_t(gGlobal)];
    const i32* end = gBandCells.get() + gBandCellStart[std::size_t(gGlobal + 1)];
    for (; cell != end; ++cell) {
        const i32 idx = *cell;
        const i32 n = gCellCounts[std::size_t(idx)];
        if (n < 2) continue;
        const i64 cn = i64(idx % kGridSide) + i64(idx / kGridSide) * gNx;
        const i32* list = &gCellLists[std::size_t(cn * gCap)];
        gRuns.push_back({list, list + std::min(n, gCap)});
        gHitCells.push_back(idx);
        if (n > gCap) gRunsOverflow = true;
    }
}

// A float no greater (RadiusCorrectionFloatDown) or no less (...Up) than v:
// a rounded value on the wrong side moves out by more than its rounding.
inline f32 RadiusCorrectionFloatDown(f64 v) {
    f32 f = f32(v);
    return f64(f) > v ? f32(f - (std::fabs(f) * 2.4e-7f + 1e-30f)) : f;
}
inline f32 RadiusCorrectionFloatUp(f64 v) {
    f32 f = f32(v);
    return f64(f) < v ? f32(f + (std::fabs(f) * 2.4e-7f + 1e-30f)) : f;
}

// Whether candidate g can give the current segment a control vector at all:
// bands whose widened boxes do not meet share no piece of a bisector (every
// point a clip gives lies within the margin of its band); only a facing
// segment is measured across such a gap.
inline bool CandidateMayMeet(const BandReach& own, f64 ownAngle, i32 g) {
    const BandReach& e = gBandReach[std::size_t(g)];
    return !((e.x0 > own.x1 || e.x1 < own.x0 || e.y0 > own.y1 || e.y1 < own.y0) &&
             !(std::fabs(AngleDifference(e.angle, ownAngle)) > kFacingAngle));
}

// The boxes, axes and extents of the bands of one block, each band packed
// into its group, and the block's rectangle (see PackGroup, PackBlock).
void PrepareBandBlock(i32 block) {
    gBandBlockReady[std::size_t(block)] = 1;
    const i32 segments = i32(gBandBox.size());
    const i32 from = block * kPackBlock, to = std::min(segments, from + kPackBlock);
    const TCorrContourList& pc = *PreparedContours;
    const TCorrContourList& oc = *OffsetContourList;
    i32 j = ContourOfSegment(from);
    for (i32 g = from; g < to; ++g) {
        while (g >= pc.first[std::size_t(j + 1)]) ++j;
        const std::size_t k = std::size_t(g - pc.first[std::size_t(j)]);
        const TCorrVertex& sk = pc.block[std::size_t(j)][k];
        const TCorrVertex& ok = oc.block[std::size_t(j)][k];
        const CorrPoint s0 = StartOf(sk), s1 = SegmentEnd(sk);
        const CorrPoint o0 = StartOf(ok), o1 = SegmentEnd(ok);
        BandBox& bb = gBandBox[std::size_t(g)];
        const CorrPoint corners[4] = {s0, s1, o1, o0};
        for (i32 i = 0; i < 4; ++i) {
            bb.xs[i] = corners[i].x;
            bb.ys[i] = corners[i].y;
        }
        f64 len = std::hypot(sk.dx, sk.dy);
        bb.ux = len > 0.0 ? sk.dx / len : 1.0;
        bb.uy = len > 0.0 ? sk.dy / len : 0.0;
        BandReach& br = gBandReach[std::size_t(g)];
        br.x0 = std::min({s0.x, s1.x, o0.x, o1.x}) - kRadiusCorrectionBoxMargin;
        br.y0 = std::min({s0.y, s1.y, o0.y, o1.y}) - kRadiusCorrectionBoxMargin;
        br.x1 = std::max({s0.x, s1.x, o0.x, o1.x}) + kRadiusCorrectionBoxMargin;
        br.y1 = std::max({s0.y, s1.y, o0.y, o1.y}) + kRadiusCorrectionBoxMargin;
        br.angle = sk.angle;
        ProjectBand(bb, bb.ux, bb.uy, bb.lo[0], bb.hi[0]);
        ProjectBand(bb, -bb.uy, bb.ux, bb.lo[1], bb.hi[1]);

        PackGroup& pg = gPack[std::size_t(g / 4)];
        const i32 l = g % 4;
        pg.seg[l] = g;
        pg.x0[l] = RadiusCorrectionFloatDown(br.x0);
        pg.y0[l] = RadiusCorrectionFloatDown(br.y0);
        pg.x1[l] = RadiusCorrectionFloatUp(br.x1);
        pg.y1[l] = RadiusCorrectionFloatUp(br.y1);
        pg.angle[l] = br.angle;
        pg.ux[l] = f32(bb.ux);
        pg.uy[l] = f32(bb.uy);
        pg.lo0[l] = f32(bb.lo[0]);
        pg.hi0[l] = f32(bb.hi[0]);
        pg.lo1[l] = f32(bb.lo[1]);
        pg.hi1[l] = f32(bb.hi[1]);
    }
    PackBlock& pb = gPackBlocks[std::size_t(block)];
    pb.e1x = gBandBox[std::size_t(from)].ux;
    pb.e1y = gBandBox[std::size_t(from)].uy;
    f64 lo1 = HUGE_VAL, hi1 = -HUGE_VAL, lo2 = HUGE_VAL, hi2 = -HUGE_VAL;
    pb.open = std::isnan(pb.e1x) || std::isnan(pb.e1y);
    pb.sectors = 0;
    for (i32 g = from; g < to; ++g) {
        const BandBox& bb = gBandBox[std::size_t(g)];
        for (i32 k = 0; k < 4; ++k) {
            if (std::isnan(bb.xs[k]) || std::isnan(bb.ys[k])) pb.open = true;
            const f64 p1 = bb.xs[k] * pb.e1x + bb.ys[k] * pb.e1y;
            const f64 p2 = bb.ys[k] * pb.e1x - bb.xs[k] * pb.e1y;
            lo1 = std::min(lo1, p1);
            hi1 = std::max(hi1, p1);
            lo2 = std::min(lo2, p2);
            hi2 = std::max(hi2, p2);
        }
        const f64 a = gBandReach[std::size_t(g)].angle;
        if (std::isnan(a)) pb.open = true;
        else pb.sectors |= u64(1) << PackSector(a);
    }
    const f64 c1 = (lo1 + hi1) / 2.0, c2 = (lo2 + hi2) / 2.0;
    pb.mx = c1 * pb.e1x - c2 * pb.e1y;
    pb.my = c1 * pb.e1y + c2 * pb.e1x;
    pb.h1 = (hi1 - lo1) / 2.0;
    pb.h2 = (hi2 - lo2) / 2.0;
    if (!std::isfinite(pb.mx) || !std::isfinite(pb.my) || !std::isfinite(pb.h1) || !std::isfinite(pb.h2))
        pb.open = true;
}

// Packs the runs of the cell lists (see PackGroup); the bands themselves
// are packed by block as the queries reach them (PrepareBandBlock).
void PackCellLists() {
    gPacked = false;
    if (CorrOverflowMade) return;
    // Rounding the corners, the axes and the extents to 32 bits and the
    // products and sums of a projection each move it by a few units of the
    // last place of the largest coordinate; this slack covers them all.
    gPackSlack = f32(4e-6 * (gBandCornerReach + 1.0));
    gBlockSlack = 1e-9 * (gBandCornerReach + 1.0);
    gCellRunStart.assign(std::size_t(kGridSide * kGridSide + 1), 0);
    gCellRuns.clear();
    for (i32 idx = 0; idx < kGridSide * kGridSide; ++idx) {
        gCellRunStart[std::size_t(idx)] = i32(gCellRuns.size());
        const i32 r = idx / kGridSide, c = idx % kGridSide;
        if (r >= gNy || c >= gNx) continue;
        const i32 n = gCellCounts[std::size_t(idx)];
        const i32* list = &gCellLists[std::size_t((i64(c) + i64(r) * gNx) * gCap)];
        // The lists lie gCap entries apart, too far for the hardware to
        // fetch the next one ahead: its start is asked for while this one
        // is read.
        if (c + 1 < gNx) __builtin_prefetch(list + gCap);
        for (i32 k = 0; k < n; ++k) {
            if (!gCellRuns.empty() && i32(gCellRuns.size()) > gCellRunStart[std::size_t(idx)] &&
                gCellRuns.back().to == list[k])
                gCellRuns.back().to = list[k] + 1;
            else
                gCellRuns.push_back({list[k], list[k] + 1});
        }
    }
    gCellRunStart[std::size_t(kGridSide * kGridSide)] = i32(gCellRuns.size());
    gQueryCells.clear();
    gQueryRuns.clear();
    gQueryTooMany = false;
    gPacked = true;
}

// The segments of all the cells the current band reads, as disjoint runs
// (kept from the last band when it read the same cells); false when the
// cells hold more entries than the candidate limit.
bool JoinQueryRuns() {
    if (gHitCells == gQueryCells) return !gQueryTooMany;
    gQueryCells = gHitCells;
    i64 entries = 0;
    for (i32 idx : gHitCells) entries += gCellCounts[std::size_t(idx)];
    gQueryTooMany = entries > kMaxCandidates;
    gQueryRuns.clear();
    if (gQueryTooMany) return false;
    for (i32 idx : gHitCells)
        gQueryRuns.insert(gQueryRuns.end(), gCellRuns.begin() + gCellRunStart[std::size_t(idx)],
                          gCellRuns.begin() + gCellRunStart[std::size_t(idx + 1)]);
    std::sort(gQueryRuns.begin(), gQueryRuns.end(), [](const SegRun& a, const SegRun& b) { return a.from < b.from; });
    std::size_t joined = 0;
    for (const SegRun& run : gQueryRuns) {
        if (joined > 0 && run.from <= gQueryRuns[joined - 1].to)
            gQueryRuns[joined - 1].to = std::max(gQueryRuns[joined - 1].to, run.to);
        else
            gQueryRuns[joined++] = run;
    }
    gQueryRuns.resize(joined);
    return true;
}

// gQueryRuns without the stretch of the current segment's convex run whose
// segments MakeControlVector turns down (gRunBehind, gRunAhead): on a ring
// of fine steps that is nearly every band its cells hold.
std::vector<SegRun> gOffRunQuery;
// The stretch by global numbers, ascending: round the contour's end it comes
// in two pieces. Returns the number of pieces.
[[gnu::always_inline]] inline i32 OwnRunStretch(SegRun cut[2]) {
    const i32 first = gGlobal - gSegment, n = gSegCount;
    const i32 lo = gSegment - gRunBehind[std::size_t(gGlobal)];
    const i32 hi = gSegment + gRunAhead[std::size_t(gGlobal)];  // both within the stretch
    i32 cuts = 0;
    if (lo < 0) {
        cut[cuts++] = {first, first + hi + 1};
        cut[cuts++] = {first + n + lo, first + n};
    } else if (hi >= n) {
        cut[cuts++] = {first, first + hi - n + 1};
        cut[cuts++] = {first + lo, first + n};
    } else {
        cut[cuts++] = {first + lo, first + hi + 1};
    }
    return cuts;
}

// Whether every cell the current band reads holds nothing but segments of
// its own convex stretch (a cell's list ascends, so its first and last
// entries bound it): then no candidate is left and the cells need not be
// joined. Only with the packed runs (no cell spilled into the overflow
// store).
bool CellsHoldOwnRunOnly() {
    SegRun cut[2];
    const i32 cuts = OwnRunStretch(cut);
    const i32* cell = gBandCells.get() + gBandCellStart[std::size_t(gGlobal)];
    const i32* end = gBandCells.get() + gBandCellStart[std::size_t(gGlobal + 1)];
    for (; cell != end; ++cell) {
        const i32 idx = *cell;
        if (gCellCounts[std::size_t(idx)] < 2) continue;
        // The cell's runs (PackCellLists) start at its first entry and end
        // after its last.
        const i32 from = gCellRuns[std::size_t(gCellRunStart[std::size_t(idx)])].from;
        const i32 last = gCellRuns[std::size_t(gCellRunStart[std::size_t(idx + 1)] - 1)].to - 1;
        bool inside = false;
        for (i32 k = 0; k < cuts && !inside; ++k) inside = from >= cut[k].from && last < cut[k].to;
        if (!inside) return false;
    }
    return true;
}

const std::vector<SegRun>& QueryRunsOffOwnRun() {
    SegRun cut[2];
    const i32 cuts = OwnRunStretch(cut);
    gOffRunQuery.clear();
    for (const SegRun& run : gQueryRuns) {
        i32 from = run.from;
        for (i32 k = 0; k < cuts && from < run.to; ++k) {
            if (cut[k].to <= from || cut[k].from >= run.to) continue;
            if (cut[k].from > from) gOffRunQuery.push_back({from, cut[k].from});
            from = std::max(from, cut[k].to);
        }
        if (from < run.to) gOffRunQuery.push_back({from, run.to});
    }
    return gOffRunQuery;
}

// Appends the segment numbers marked in words loWord..hiWord of a bit set to
// the candidates in ascending order and clears those words.
void TakeMarkedSegments(u64* bits, i32 loWord, i32 hiWord) {
    for (i32 w = loWord; w <= hiWord; ++w) {
        u64 word = bits[w];
        bits[w] = 0;
        while (word) {
            gCandidates.push_back(w * 64 + __builtin_ctzll(word));
            word &= word - 1;
        }
    }
}

// The candidates that pass CandidateMayMeet, ascending, read from the packed
// bands: whole blocks and then four bands at a time are passed over where
// the exact tests would find them apart (separated along an axis, or boxes
// apart), unless they may face the segment (a window round the facing
// direction, far wider than the error of a difference of two floats); only
// the bands left are tested exactly. False when the cells hold too many
// entries to count them the usual way.
bool CollectByPackedCells() {
    if (!JoinQueryRuns()) return false;
    const std::vector<SegRun>& runs = QueryRunsOffOwnRun();
    if (runs.empty()) return true;
    EnsureBand(gGlobal);
    const BandReach& own = gBandReach[std::size_t(gGlobal)];
    const f64 ownAngle = gS->angle;
    u64* bits = gCandidateBits.data();
    i32 lo = 0x7fffffff, hi = -1;
    auto consider = [&](i32 g) {
        if (g < 0) return;  // a filler
        u64& w = bits[g >> 6];
        const u64 m = u64(1) << (g & 63);
        if ((w & m) != 0 || !CandidateMayMeet(own, ownAngle, g)) return;
        w |= m;
        lo = std::min(lo, g);
        hi = std::max(hi, g);
        gCandidates.push_back(g);
    };
    // A few bands left (a neighbour's edge beside a ring): the exact box
    // test on each costs less than setting up the packed one.
    i32 left = 0;
    for (const SegRun& run : runs) left += run.to - run.from;
    if (left <= kRadiusCorrectionFewBands) {
        for (const SegRun& run : runs)
            for (i32 g = run.from; g < run.to; ++g) {
                EnsureBand(g);
                consider(g);
            }
    } else {
#ifdef __SSE2__
        const __m128 ox0 = _mm_set1_ps(RadiusCorrectionFloatDown(own.x0));
        const __m128 oy0 = _mm_set1_ps(RadiusCorrectionFloatDown(own.y0));
        const __m128 ox1 = _mm_set1_ps(RadiusCorrectionFloatUp(own.x1));
        const __m128 oy1 = _mm_set1_ps(RadiusCorrectionFloatUp(own.y1));
        const __m128 oa = _mm_set1_ps(own.angle);
        const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
        const __m128 faceLo = _mm_set1_ps(3.1397f), faceHi = _mm_set1_ps(3.1435f);
        // The own band's corners, and the gap beyond which the exact test
        // (BandsApart) surely finds the bands apart as well.
        const BandBox& ob = gBandBox[std::size_t(gGlobal)];
        __m128 cx[4], cy[4];
        for (i32 k = 0; k < 4; ++k) {
            cx[k] = _mm_set1_ps(f32(ob.xs[k]));
            cy[k] = _mm_set1_ps(f32(ob.ys[k]));
        }
        const __m128 gap = _mm_set1_ps(f32(2.0 * kRadiusCorrectionBoxMargin) + gPackSlack);
        // The sectors round the facing direction, with room to spare.
        u64 facing = 0;
        {
            const f64 back = f64(own.angle) + kPi;
            if (!std::isfinite(back)) facing = ~u64(0);
            else
                for (f64 t : {back - 0.01, back, back + 0.01}) {
                    f64 w = t;
                    while (w >= kTwoPi) w -= kTwoPi;
                    while (w < 0.0) w += kTwoPi;
                    facing |= u64(1) << PackSector(w);
                }
        }
        // Whether the own band lies apart from a whole block along its own two
        // axes (the first two tests of BandsApart, for every band of the block).
        auto blockApart = [&](const PackBlock& pb) {
            if (pb.open || (pb.sectors & facing) != 0) return false;
            auto apart = [&](f64 ux, f64 uy, f64 lo, f64 hi) {
                const f64 c = pb.mx * ux + pb.my * uy;
                const f64 rad = pb.h1 * std::fabs(pb.e1x * ux + pb.e1y * uy) +
                                pb.h2 * std::fabs(pb.e1x * uy - pb.e1y * ux) + gBlockSlack;
                return lo > c + rad + 2.0 * kRadiusCorrectionBoxMargin || c - rad > hi + 2.0 * kRadiusCorrectionBoxMargin;
            };
            return apart(ob.ux, ob.uy, ob.lo[0], ob.hi[0]) || apart(-ob.uy, ob.ux, ob.lo[1], ob.hi[1]);
        };
        // Whether the own corners, projected on (ux, uy), lie apart from lo..hi.
        auto apartOn = [&](__m128 ux, __m128 uy, __m128 lo, __m128 hi) {
            __m128 p0 = _mm_add_ps(_mm_mul_ps(cx[0], ux), _mm_mul_ps(cy[0], uy));
            __m128 p1 = _mm_add_ps(_mm_mul_ps(cx[1], ux), _mm_mul_ps(cy[1], uy));
            __m128 p2 = _mm_add_ps(_mm_mul_ps(cx[2], ux), _mm_mul_ps(cy[2], uy));
            __m128 p3 = _mm_add_ps(_mm_mul_ps(cx[3], ux), _mm_mul_ps(cy[3], uy));
            const __m128 mn = _mm_min_ps(_mm_min_ps(p0, p1), _mm_min_ps(p2, p3));
            const __m128 mx = _mm_max_ps(_mm_max_ps(p0, p1), _mm_max_ps(p2, p3));
            return _mm_or_ps(_mm_cmpgt_ps(lo, _mm_add_ps(mx, gap)), _mm_cmpgt_ps(mn, _mm_add_ps(hi, gap)));
        };
        const PackGroup* pack = gPack.data();
        // The four bands of group pg that belong to the run.
        auto testGroup = [&](const PackGroup* pg, const SegRun& run) {
            // Bands not facing and apart on one of the entry's axes, or
            // with boxes apart, give no control vector (MakeControlVector).
            // The axis along the entry's segment parts most of them.
            const __m128 d = _mm_and_ps(_mm_sub_ps(_mm_load_ps(pg->angle), oa), absMask);
            const __m128 face = _mm_and_ps(_mm_cmpgt_ps(d, faceLo), _mm_cmplt_ps(d, faceHi));
            const __m128 ux = _mm_load_ps(pg->ux), uy = _mm_load_ps(pg->uy);
            const __m128 along = apartOn(ux, uy, _mm_load_ps(pg->lo0), _mm_load_ps(pg->hi0));
            u32 keep = u32(~_mm_movemask_ps(_mm_andnot_ps(face, along))) & 15u;
            // Only the run's own segments.
            const i32 first = i32(pg - pack) * 4;
            if (first < run.from) keep &= 15u << (run.from - first);
            if (first + 4 > run.to) keep &= 15u >> (first + 4 - run.to);
            if (!keep) return;
            const __m128 apart = _mm_or_ps(_mm_or_ps(_mm_cmpgt_ps(_mm_load_ps(pg->x0), ox1),
                                                     _mm_cmplt_ps(_mm_load_ps(pg->x1), ox0)),
                                           _mm_or_ps(_mm_cmpgt_ps(_mm_load_ps(pg->y0), oy1),
                                                     _mm_cmplt_ps(_mm_load_ps(pg->y1), oy0)));
            keep &= u32(~_mm_movemask_ps(_mm_andnot_ps(face, apart))) & 15u;
            if (!keep) return;
            const __m128 across =
                apartOn(_mm_xor_ps(uy, _mm_set1_ps(-0.0f)), ux, _mm_load_ps(pg->lo1), _mm_load_ps(pg->hi1));
            keep &= u32(~_mm_movemask_ps(_mm_andnot_ps(face, across))) & 15u;
            while (keep) {
                consider(pg->seg[__builtin_ctz(keep)]);
                keep &= keep - 1;
            }
        };
        for (const SegRun& run : runs)
            for (i32 block = run.from / kPackBlock; block * kPackBlock < run.to; ++block) {
                if (!gBandBlockReady[std::size_t(block)]) PrepareBandBlock(block);
                if (blockApart(gPackBlocks[std::size_t(block)])) continue;
                const i32 from = std::max(run.from, block * kPackBlock);
                const i32 to = std::min(run.to, (block + 1) * kPackBlock);
                for (i32 q = from / 4; q < (to + 3) / 4; ++q) testGroup(pack + q, run);
            }
#else
        for (const SegRun& run : runs)
            for (i32 g = run.from; g < run.to; ++g) {
                EnsureBand(g);
                consider(g);
            }
#endif
    }
    if (gCandidates.empty()) return true;
    const i32 loWord = lo >> 6, hiWord = hi >> 6;
    if (std::size_t(hiWord - loWord) > 64 + 4 * gCandidates.size()) {
        std::sort(gCandidates.begin(), gCandidates.end());
        for (i32 g : gCandidates) bits[g >> 6] = 0;
        return true;
    }
    gCandidates.clear();
    TakeMarkedSegments(bits, loWord, hiWord);
    return true;
}

// Reads every listed cell in full, overflow included, and sorts.
void CollectFromCellsSorted() {
    const i32 stamp = gGlobal;
    auto take = [&](i32 g) {
        i32& st = gSegStamp[std::size_t(g)];
        if (st == stamp) return;
        st = stamp;
        gCandidates.push_back(g);
    };
    for (const CellRun& run : gRuns) {
        const i32 cn = i32((run.begin - gCellLists.get()) / gCap);
        const i32 n = gCellCounts[std::size_t((cn / gNx) * kGridSide + cn % gNx)];
        for (const i32* p = run.begin; p != run.end; ++p) take(*p);
        for (i32 m = gCap; m < n; ++m) take(gOverflow->Read(i64(cn) * gOvf + (m - gCap)));
    }
    std::sort(gCandidates.begin(), gCandidates.end());
}

// Marks the cells' segments in a bit set over the segment numbers and reads
// the marks back in ascending order; false (nothing marked) when the marks
// would span far more words than there are entries to read.
bool CollectByMarks() {
    i32 lo = 0x7fffffff, hi = -1;
    std::size_t entries = 0;
    for (const CellRun& run : gRuns) {
        lo = std::min(lo, run.begin[0]);
        hi = std::max(hi, run.end[-1]);
        entries += std::size_t(run.end - run.begin);
    }
    const i32 loWord = lo >> 6, hiWord = hi >> 6;
    if (std::size_t(hiWord - loWord) > 64 + 4 * entries) return false;
    u64* bits = gCandidateBits.data();
    for (const CellRun& run : gRuns)
        for (const i32* p = run.begin; p != run.end; ++p) bits[*p >> 6] |= u64(1) << (*p & 63);
    TakeMarkedSegments(bits, loWord, hiWord);
    return true;
}

// The ascending list of all segments registered in the cells the band of the
// current segment passes through. A cell's list holds each segment once, in
// ascending order (segments are registered in order).
void CollectCandidates() {
    gCandidates.clear();
    gRuns.clear();
    gHitCells.clear();
    gRunsOverflow = false;
    gCandidatesFiltered = false;
    if (gPacked && CellsHoldOwnRunOnly()) return;
    QueryBandCells();
    if (gRuns.empty()) return;
    if (gPacked && !gRunsOverflow && CollectByPackedCells()) {
        gCandidatesFiltered = true;
        return;
    }
    if (gRunsOverflow || !CollectByMarks()) CollectFromCellsSorted();
    if (!gCandidates.empty()) EnsureBand(gGlobal);
    for (i32 g : gCandidates) EnsureBand(g);
    if (i32(gCandidates.size()) > kMaxCandidates) {
        CamError = 6;
        gCandidates.resize(std::size_t(kMaxCandidates));
    }
}

// Up to two points of v's line inside the band of t (offset u).
i32 ClipToBand(const TCorrVertex& v, const TCorrVertex& t, const TCorrVertex& u, CorrPoint p, CorrPoint q,
               CorrPoint out[2]) {
    // The line meets the band's four sides; the piece inside runs between
    // the outermost of those meetings. A line through a corner meets two
    // sides there, so the meetings are not simply the first two found.
    CorrPoint hit[4];
    i32 n = 0;
    CorrPoint x;
    TCorrVertex endConn = LineFrom(SegmentEnd(t), SegmentEnd(u));
    if (TryIntersectLines(v, endConn, x) && WithinSegmentExtent(x, endConn)) hit[n++] = x;
    TCorrVertex startConn = LineFrom(StartOf(t), StartOf(u));
    if (TryIntersectLines(v, startConn, x) && WithinSegmentExtent(x, startConn)) hit[n++] = x;
    if (WithinSegmentExtent(q, u)) hit[n++] = q;
    if (WithinSegmentExtent(p, t)) hit[n++] = p;
    if (n == 0) return 0;
    auto along = [&](CorrPoint a) { return (a.x - v.x) * v.dx + (a.y - v.y) * v.dy; };
    i32 lo = 0, hi = 0;
    for (i32 k = 1; k < n; ++k) {
        if (along(hit[k]) < along(hit[lo])) lo = k;
        if (along(hit[k]) > along(hit[hi])) hi = k;
    }
    out[0] = hit[lo];
    if (RadiusCorrectionNear(hit[lo], hit[hi], 1e-4)) return 1;
    out[1] = hit[hi];
    return 2;
}

void SetSlopeKeepingSteep(TCorrVertex& v) {
    if (v.steep) v.slope = v.dy != 0.0 ? f32(v.dx / v.dy) : 0.0f;
    else v.slope = v.dx != 0.0 ? f32(v.dy / v.dx) : 0.0f;
}

// True when an axis along one of the two segments separates the bands by
// more than the margins: every point a clip of a band gives lies within
// kRadiusCorrectionBoxMargin of the band, so then the two clips cannot overlap. Each band
// keeps its extent along its own two axes; only the other band is projected.
inline bool SeparatedOn(f64 a0, f64 a1, const BandBox& b, f64 ux, f64 uy) {
    f64 b0, b1;
    ProjectBand(b, ux, uy, b0, b1);
    return a0 > b1 + 2.0 * kRadiusCorrectionBoxMargin || b0 > a1 + 2.0 * kRadiusCorrectionBoxMargin;
}

bool BandsApart(const BandBox& a, const BandBox& b) {
    return SeparatedOn(a.lo[0], a.hi[0], b, a.ux, a.uy) || SeparatedOn(a.lo[1], a.hi[1], b, -a.uy, a.ux) ||
           SeparatedOn(b.lo[0], b.hi[0], a, b.ux, b.uy) || SeparatedOn(b.lo[1], b.hi[1], a, -b.uy, b.ux);
}

// The convex runs of every contour. A corner belongs to a run when it is
// smooth and turns away from the offset side (or not at all); any other
// corner starts a new run.
void FindConvexRuns() {
    const TCorrContourList& pc = *PreparedContours;
    gConvexRun.assign(std::size_t(pc.first[std::size_t(pc.count)]), 0);
    gConvexTurn.assign(gConvexRun.size(), 0.0);
    i32 run = 0;
    for (i32 c = 0; c < pc.count; ++c) {
        const auto& sp = pc.block[std::size_t(c)];
        const i32 n = i32(sp.size()), first = pc.first[std::size_t(c)];
        if (n == 0) continue;
        auto turn = [&](i32 i) {  // at the start of segment i, > 0 toward the offset side
            const f64 m = AngleDifference(sp[std::size_t(i)].angle, sp[std::size_t((i + n - 1) % n)].angle);
            return CorrSideFlag ? m : -m;
        };
        auto convex = [&](i32 i) { return sp[std::size_t(i)].kind == ckSmooth && turn(i) <= 0.0; };
        // Start at a corner that breaks a run; a contour convex all round is
        // one run from its first segment.
        i32 start = 0;
        for (i32 i = 0; i < n; ++i)
            if (!convex(i)) {
                start = i;
                break;
            }
        f64 total = 0.0;
        ++run;
        for (i32 k = 0; k < n; ++k) {
            const i32 i = (start + k) % n;
            if (k > 0) {
                if (convex(i)) {
                    total -= turn(i);
                } else {
                    ++run;
                    total = 0.0;
                }
            }
            gConvexRun[std::size_t(first + i)] = run;
            gConvexTurn[std::size_t(first + i)] = total;
        }
    }
}

// The reach of every segment along its convex run (gRunBehind, gRunAhead):
// the stretch round it whose segments MakeControlVector turns down for
// lying on the same run and turning by less than kConvexRunApart. A run's
// turns grow along it, so that stretch is one piece of the run; a run whose
// turns do not grow (not a number) reaches nowhere.
void FindConvexRunReach() {
    const TCorrContourList& pc = *PreparedContours;
    gRunBehind.assign(gConvexRun.size(), 0);
    gRunAhead.assign(gConvexRun.size(), 0);
    std::vector<i32> order;  // the run's segments (contour indices) in run order
    std::vector<f64> turns;  // and their turns
    for (i32 c = 0; c < pc.count; ++c) {
        const i32 n = i32(pc.block[std::size_t(c)].size()), first = pc.first[std::size_t(c)];
        if (n == 0) continue;
        const i32* run = gConvexRun.data() + first;
        const f64* turn = gConvexTurn.data() + first;
        // Runs begin where the run number changes from the segment before
        // (round the contour's end); a contour of one run begins where its
        // turn falls back (the corner that broke it), else at 0.
        i32 start = -1;
        for (i32 i = 0, prev = n - 1; i < n && start < 0; prev = i++)
            if (run[i] != run[prev]) start = i;
        for (i32 i = 0, prev = n - 1; i < n && start < 0; prev = i++)
            if (turn[i] < turn[prev]) start = i;
        if (start < 0) start = 0;
        for (i32 k = 0, i = start; k < n;) {
            order.clear();
            turns.clear();
            const i32 number = run[i];
            for (; k < n && run[i] == number; ++k) {
                order.push_back(i);
                turns.push_back(turn[i]);
                if (++i == n) i = 0;
            }
            const i32 len = i32(order.size());
            const f64* t = turns.data();
            bool grows = true;
            for (i32 q = 1; q < len && grows; ++q) grows = t[q] >= t[q - 1];
            if (!grows) continue;
            auto near = [t](i32 a, i32 b) { return std::fabs(t[a] - t[b]) < kConvexRunApart; };
            i32 hi = 0;  // last run place within reach ahead
            i32 lo = 0;  // first run place within reach behind
            for (i32 q = 0; q < len; ++q) {
                if (hi < q) hi = q;
                while (hi + 1 < len && near(hi + 1, q)) ++hi;
                while (lo < q && !near(lo, q)) ++lo;
                if (!near(q, q)) continue;
                gRunAhead[std::size_t(first + order[std::size_t(q)])] = hi - q;
                gRunBehind[std::size_t(first + order[std::size_t(q)])] = q - lo;
            }
        }
    }
}

bool MakeFacingControlVector(const TCorrVertex& s, const TCorrVertex& o, const TCorrVertex& sk, const TCorrVertex& ok,
                             TCorrVertex& v) {
    TCorrVertex startConn = LineFrom(StartOf(s), StartOf(o));
    TCorrVertex endConn = LineFrom(SegmentEnd(s), SegmentEnd(o));
    // Midline between the segment and the facing one.
    CorrPoint x1 = IntersectLines(startConn, sk);
    CorrPoint x2 = IntersectLines(endConn, sk);
    CorrPoint a = MidPoint(StartOf(s), x1), b = MidPoint(SegmentEnd(s), x2);
    v = TCorrVertex{};
    v.x = a.x;
    v.y = a.y;
    v.dx = b.x - a.x;
    v.dy = b.y - a.y;
    v.steep = s.steep;
    // Cut to the ends of the own band.
    CorrPoint vs = IntersectLines(v, startConn), ve = IntersectLines(v, endConn);
    if (!WithinSegmentExtent(vs, startConn)) return false;
    v.x = vs.x;
    v.y = vs.y;
    v.dx = ve.x - vs.x;
    v.dy = ve.y - vs.y;
    // And to the part that lies within the band of the facing segment.
    TCorrVertex kStart = LineFrom(StartOf(sk), StartOf(ok));
    TCorrVertex kEnd = LineFrom(SegmentEnd(sk), SegmentEnd(ok));
    CorrPoint k1 = IntersectLines(v, kStart), k2 = IntersectLines(v, kEnd);
    f64 sign = MainSign(s);
    auto m = [&](CorrPoint p) { return sign * MainOf(s, p); };
    CorrPoint vLoP = vs, vHiP = ve;
    if (m(vLoP) > m(vHiP)) std::swap(vLoP, vHiP);
    CorrPoint kLoP = k1, kHiP = k2;
    if (m(kLoP) > m(kHiP)) std::swap(kLoP, kHiP);
    CorrPoint lo = m(vLoP) >= m(kLoP) ? vLoP : kLoP;
    CorrPoint hi = m(vHiP) <= m(kHiP) ? vHiP : kHiP;
    if (!(m(lo) < m(hi))) return false;
    v.x = lo.x;
    v.y = lo.y;
    v.dx = hi.x - lo.x;
    v.dy = hi.y - lo.y;
    v.steep = s.steep;
    SetSlopeKeepingSteep(v);
    UpdateSegmentAngle(v);
    return true;
}

// The control vector that candidate segment sk (offset ok) gives the current
// segment: the bisector of their lines inside both bands, or the midline of
// facing segments.
bool MakeControlVector(i32 contour, i32 index, i32 global, const TCorrVertex& sk, const TCorrVertex& ok,
                       TCorrVertex& v) {
    const TCorrVertex& s = *gS;
    const TCorrVertex& o = *gO;
    // Segments of nearly the same direction still bound each other: on an
    // arc of fine steps toward the offset side the neighbours' bisectors
    // are what closes a segment's room when the arc collapses. Only lines
    // without a crossing have no bisector.
    if (global == gGlobal) return false;
    if (contour == gContour) {
        if (index == gNextSegment && sk.kind == ckSmooth) return false;
        if (index == gPrevSegment && s.kind == ckSmooth) return false;
    }
    // Two segments of one convex run turning by less than a half turn
    // between them: their bands lie side by side round the run's outside
    // and share no room. Only the tolerances of the clips could make them
    // meet, near the fan's centre, and such a bisector drew the walks of a
    // small fan down to that centre.
    if (gConvexRun[std::size_t(global)] == gConvexRun[std::size_t(gGlobal)] &&
        std::fabs(gConvexTurn[std::size_t(global)] - gConvexTurn[std::size_t(gGlobal)]) < kConvexRunApart)
        return false;
    f64 a = AngleDifference(sk.angle, s.angle);
    if (std::fabs(a) > kFacingAngle) return MakeFacingControlVector(s, o, sk, ok, v);
    // Bands that lie apart cannot share a piece of the bisector.
    if (BandsApart(gBandBox[std::size_t(gGlobal)], gBandBox[std::size_t(global)])) return false;

    CorrPoint p, q;
    if (!TryIntersectLines(s, sk, p) || !TryIntersectLines(o, ok, q)) return false;
    v = LineFrom(p, q);
    CorrPoint c1[2], c2[2];
    if (ClipToBand(v, s, o, p, q, c1) < 2) return false;
    if (ClipToBand(v, sk, ok, p, q, c2) < 2) return false;

    // Overlap of the two clips along v's main coordinate.
    auto m = [&](CorrPoint pt) { return MainOf(v, pt); };
    CorrPoint lo1 = c1[0], hi1 = c1[1];
    if (m(lo1) > m(hi1)) std::swap(lo1, hi1);
    CorrPoint lo2 = c2[0], hi2 = c2[1];
    if (m(lo2) > m(hi2)) std::swap(lo2, hi2);
    CorrPoint lo = m(lo1) >= m(lo2) ? lo1 : lo2;
    CorrPoint hi = m(hi1) <= m(hi2) ? hi1 : hi2;
    if (!(m(lo) < m(hi))) return false;

    UpdateSegmentSlope(v);
    bool forward;  // from lo to hi
    if (v.steep == s.steep) {
        forward = (s.steep ? s.dy : s.dx) >= 0.0;
    } else {
        f64 vs = std::fabs(f64(v.slope)), ss = std::fabs(f64(s.slope));
        bool alongX = (v.steep && vs >= ss) || (!v.steep && vs < ss);
        if (alongX) forward = (s.dx >= 0.0) == (lo.x <= hi.x);
        else forward = (s.dy >= 0.0) == (lo.y <= hi.y);
    }
    CorrPoint from = forward ? lo : hi, to = forward ? hi : lo;
    v = TCorrVertex{};
    v.x = from.x;
    v.y = from.y;
    SetSegmentTo(v, to);
    UpdateSegmentAngle(v);
    return true;
}

i32 ContourOfSegment(i32 g) {
    const TCorrContourList& pc = *PreparedContours;
    const i32* first = pc.first.data();
    // The first contour j >= 1 whose first segment exceeds g, minus one.
    const i32* it = std::upper_bound(first + 1, first + pc.count, g);
    return i32(it - first) - 1;
}

void BuildControlVectors() {
    TCorrVertex* store = CorrVertexStore->v;
    i32 n = 0;
    CorrVertexStore->count = 0;
    CollectCandidates();
    const TCorrContourList& pc = *PreparedContours;
    const TCorrContourList& oc = *OffsetContourList;
    // The candidates ascend, so their contours do too.
    i32 j = gCandidates.empty() ? 0 : ContourOfSegment(gCandidates.front());
    const BandReach& own = gBandReach[std::size_t(gGlobal)];
    const f64 ownAngle = gS->angle;
    for (i32 g : gCandidates) {
        if (!gCandidatesFiltered && !CandidateMayMeet(own, ownAngle, g)) continue;
        while (g >= pc.first[std::size_t(j + 1)]) ++j;
        i32 k = g - pc.first[std::size_t(j)];
        const TCorrVertex& sk = pc.block[std::size_t(j)][std::size_t(k)];
        const TCorrVertex& ok = oc.block[std::size_t(j)][std::size_t(k)];
        TCorrVertex v;
        if (!MakeControlVector(j, k, g, sk, ok, v)) continue;
        v.kind = 0;
        v.seg = g;
        store[n++] = v;
        if (n >= kMaxControlVectors) {
            CamError = 7;
            break;
        }
    }
    store[n] = *gO;
    store[n].seg = -1;
    CorrVertexStore->count = i16(n + 1);
}

// --- finding the ends and walking ----------------------------------------------

// The tie list (toolpath/CorrectionTies.h) holds every entry within kTie of
// the nearest so far, nearest first, at most kTieCapacity of them.
void TieReset() { gTie.Reset(); }

void TieInsert(i32 entry, f64 dist, CorrPoint x) { gTie.Offer(entry, dist, x); }

// smallest: smallest turn wins, else largest; farther: ties go to the farther.
const CorrTie* TiePick(bool smallest, bool farther) {
    const CorrTie* best = nullptr;
    for (const CorrTie& t : gTie.Entries()) {
        f64 turn = gTurn[std::size_t(t.entry)];
        if (!best) { best = &t; continue; }
        f64 bt = gTurn[std::size_t(best->entry)];
        bool better = smallest ? (farther ? turn <= bt : turn < bt) : (farther ? turn >= bt : turn > bt);
        if (better) best = &t;
    }
    return best;
}

i32 FindVectorOnConnector(bool endKind, const TCorrVertex& l) {
    const TCorrVertex* store = CorrVertexStore->v;
    i32 n = CorrVertexStore->count;
    TieReset();
    CorrPoint base = StartOf(l);
    for (i32 e = 0; e < n; ++e) {
        CorrPoint x;
        if (!TryIntersectLines(l, store[e], x)) continue;
        CorrPoint ref = endKind ? SegmentEnd(store[e]) : StartOf(store[e]);
        if (!(std::fabs(x.x - ref.x) <= kTie && std::fabs(x.y - ref.y) <= kTie)) continue;
        TieInsert(e, std::fabs(MainOf(l, x) - MainOf(l, base)), x);
    }
    const CorrTie* t = endKind ? TiePick(false, true) : TiePick(true, false);
    return t ? t->entry : n - 1;
}

i32 FindEndVector() {
    i32 n = CorrVertexStore->count;
    const auto& sp = PreparedContours->block[std::size_t(gContour)];
    const auto& op = OffsetContourList->block[std::size_t(gContour)];
    i32 next = (gSegment + 1) % gSegCount;
    if (sp[std::size_t(next)].kind != ckSmooth) {
        i32 want = PreparedContours->first[std::size_t(gContour)] + next;
        for (i32 e = 0; e < n - 1; ++e)
            if (CorrVertexStore->v[e].seg == want) return e;
        CamError = 13;
        return n - 1;
    }
    return FindVectorOnConnector(true, LineFrom(StartOf(sp[std::size_t(next)]), StartOf(op[std::size_t(next)])));
}

i32 FindStartVector() {
    i32 n = CorrVertexStore->count;
    i32 prev = (gSegment - 1 + gSegCount) % gSegCount;
    if (gS->kind != ckSmooth) {
        i32 want = PreparedContours->first[std::size_t(gContour)] + prev;
        for (i32 e = 0; e < n - 1; ++e)
            if (CorrVertexStore->v[e].seg == want) return e;
        CamError = 13;
        return n - 1;
    }
    return FindVectorOnConnector(false, LineFrom(StartOf(*gS), StartOf(*gO)));
}

// The walks. A step goes from the current point along the current vector
// to the nearest crossing with an entry that turns less toward the contour
// (forward) or more (backward); with no crossing it takes an entry that
// continues at the vector's end. A walk may come back to an entry (the
// offset segment between two obstacles), so it is bounded by a step count
// that grows with the store: a walk that runs past it goes round in a
// circle. The lists grow as far as the walks go.
struct Walk {
    std::vector<CorrPoint>& pt;  // pt[0] the start point, pt[k] the k-th found
    std::vector<i32>& vec;       // vec[k] the vector leading to pt[k]
    bool forward;
};

bool WalkStep(Walk& w, i32 i) {
    const TCorrVertex* store = CorrVertexStore->v;
    const i32 n = CorrVertexStore->count;
    const i32 ai = w.vec[std::size_t(i)];
    const TCorrVertex& a = store[ai];
    const CorrPoint c = w.pt[std::size_t(i - 1)];
    const f64 sign = w.forward ? MainSign(a) : -MainSign(a);
    const CorrPoint far = w.forward ? SegmentEnd(a) : StartOf(a);
    const f64 mc = MainOf(a, c), mFar = MainOf(a, far);
    const f64 baseline = gTurn[std::size_t(ai)];
    const i32 excl = i > 1 ? w.vec[std::size_t(i - 1)] : -1;
    TieReset();
    for (i32 e = 0; e < n; ++e) {
        if (e == ai || e == excl) continue;
        const f64 turn = gTurn[std::size_t(e)];
        if (w.forward ? !(turn < baseline) : !(turn > baseline)) continue;
        CorrPoint x;
        if (!TryIntersectLines(a, store[e], x)) continue;
        const f64 mx = MainOf(a, x);
        if (!(sign * (mx - mc) > 0.0) || !(sign * (mx - mFar) < 2.2e-4)) continue;
        if (!WithinSegmentExtent(x, store[e])) continue;
        TieInsert(e, std::fabs(mc - mx), x);
    }
    if (gTie.Empty()) {
        for (i32 e = 0; e < n; ++e) {
            if (e == ai || e == excl) continue;
            CorrPoint x = w.forward ? StartOf(store[e]) : SegmentEnd(store[e]);
            if (std::fabs(x.x - far.x) <= kTie && std::fabs(x.y - far.y) <= kTie)
                TieInsert(e, std::fabs(mc - MainOf(a, w.forward ? x : far)), w.forward ? x : far);
        }
    }
    const CorrTie* t = TiePick(w.forward, false);
    if (!t) return false;
    if (std::size_t(i + 1) >= w.vec.size()) {
        w.vec.resize(std::size_t(i) + 2);
        w.pt.resize(std::size_t(i) + 2);
    }
    w.vec[std::size_t(i + 1)] = t->entry;
    w.pt[std::size_t(i)] = t->x;
    return true;
}

// --- output -----------------------------------------------------------------

void FlushCorrectedPoints(bool all) {
    i32 n = gOutCount;
    i32 put = all ? n : n - 1;
    if (put > 0) {
        i32 done = gPointSink->Write(gOut.data(), put);
        if (done < put) CamError = 4;
    }
    if (all) {
        gOutCount = 0;
    } else if (put > 0) {
        gOut[0] = gOut[std::size_t(put)];
        gOutCount = 1;
    }
}

void AppendCorrectedPoint(const TCorrFileRecord& r) {
    gOut[std::size_t(gOutCount++)] = r;
    ++gRecordCount;
    if (gOutCount >= kOutputFlushAt) FlushCorrectedPoints(false);
}

void FlushSegmentIndex() {
    if (gIndexBuf.empty()) return;
    i32 n = i32(gIndexBuf.size());
    if (gIndexSink->Write(gIndexBuf.data(), n) < n) CamError = 4;
    gIndexBuf.clear();
}

void AppendSegmentIndex(i32 value) {
    gIndexBuf.push_back(value);
    if (i32(gIndexBuf.size()) >= kIndexSlots) FlushSegmentIndex();
}

// The record is written straight into its slot (and the point read where it
// lies): a record put together on the stack and copied on in 16-byte pieces
// is read back across the narrower stores that made it, and the copy waits
// for them.
void EmitCorrectedPoint(const CorrPoint& p) {
    const TCorrVertex& s = *gS;
    const CorrPoint nv = gOffsetVector;
    // The foot on the segment's line: IntersectLines of the line through p
    // along nv with the segment, written out (the cross product is the
    // segment's own).
    const f64 sdx = s.dx, sdy = s.dy;
    const f64 t = ((s.x - p.x) * sdy - (s.y - p.y) * sdx) / gOffsetCross;
    const CorrPoint f{p.x + t * nv.x, p.y + t * nv.y};
    f32 ratio = std::fabs(nv.y) >= std::fabs(nv.x) ? f32(std::fabs((p.y - f.y) / nv.y))
                                                    : f32(std::fabs((p.x - f.x) / nv.x));
    TCorrFileRecord& r = gOut[std::size_t(gOutCount)];
    r.kind = gFirstPending ? 11 : 10;
    r.x = p.x;
    r.y = p.y;
    r.value = f64(ratio);
    if (gFirstPending) {
        gFirstRecord = r;
        gFirstPending = false;
    }
    ++gOutCount;
    ++gRecordCount;
    if (gOutCount >= kOutputFlushAt) FlushCorrectedPoints(false);
}

// --- one segment ------------------------------------------------------------

void CorrectSegment() {
    BuildControlVectors();
    if (CamError > 0) return;
    const TCorrVertex* store = CorrVertexStore->v;
    i32 n = CorrVertexStore->count;
    i32 oi = n - 1;
    if (n == 1) {
        EmitCorrectedPoint(StartOf(*gO));
        EmitCorrectedPoint(SegmentEnd(*gO));
        return;
    }
    const TCorrVertex& s = *gS;
    gReference = CorrSideFlag ? f64(s.angle) - kPi / 2.0 : f64(s.angle) + kPi / 2.0;
    if (gReference < 0.0) gReference += kTwoPi;
    else if (gReference >= kTwoPi) gReference -= kTwoPi;
    gTurn.resize(std::size_t(n));
    for (i32 e = 0; e < n; ++e) gTurn[std::size_t(e)] = std::fabs(AngleDifference(store[e].angle, gReference));

    const auto& sp = PreparedContours->block[std::size_t(gContour)];
    u8 nextKind = sp[std::size_t((gSegment + 1) % gSegCount)].kind;

    Walk fwd{gFwdP, gFwdV, true};
    Walk bwd{gBwdP, gBwdV, false};
    const i32 maxSteps = std::max(kWalkSteps, 4 * n + 16);

    i32 a = FindEndVector();
    gBwdP[0] = SegmentEnd(store[a]);
    gBwdV[1] = a;
    bool back1 = WalkStep(bwd, 1);
    i32 b = FindStartVector();
    gFwdP[0] = StartOf(store[b]);
    gFwdV[1] = b;

    auto& P = gFwdP;
    auto& B = gBwdP;
    // P[1..] := the backward points from B[from] down to B[1], after P[at].
    auto takeBackward = [&](i32 at, i32 from) {
        if (P.size() < std::size_t(at + from + 1)) P.resize(std::size_t(at + from + 1));
        for (i32 q = 1; q <= from; ++q) P[std::size_t(at + q)] = B[std::size_t(from + 1 - q)];
    };
    i32 f = 0;
    if (b != a || a == oi) {
        // A forward walk that comes to the end point itself has found the
        // piece: beyond it, it can only run out along another vector and
        // back (the end vector is one of several that meet there).
        auto atEnd = [&](i32 i) { return RadiusCorrectionNear(P[std::size_t(i)], B[0], 3e-4); };
        if (!back1) {
            if (b != a) {
                i32 i = 1;
                bool end = false;
                while (i <= maxSteps && WalkStep(fwd, i)) {
                    if ((end = atEnd(i))) break;
                    ++i;
                }
                if (i > maxSteps) CamError = 8;
                f = end ? i : i - 1;
            }
        } else {
            i32 i = 1;
            bool met = false;
            for (; i <= maxSteps; ++i) {
                if (!WalkStep(fwd, i)) break;
                if (RadiusCorrectionNear(P[std::size_t(i)], B[1], 1e-4) || atEnd(i)) {
                    met = true;
                    break;
                }
            }
            if (met) {
                f = i;
            } else {
                f = std::min(i, maxSteps + 1) - 1;
                i32 j = 2;
                if (f == 0) {
                    while (j <= maxSteps && WalkStep(bwd, j)) ++j;
                    if (j > maxSteps) CamError = 8;
                    f = j - 1;
                    takeBackward(0, f);
                } else {
                    // The backward walk may come back to the start point
                    // itself: the forward walk then went the wrong way (up
                    // a bisector that does not bound the segment's room),
                    // and the backward points alone are the piece.
                    bool metP = false, metStart = false;
                    for (; j <= maxSteps; ++j) {
                        if (!WalkStep(bwd, j)) break;
                        if (RadiusCorrectionNear(B[std::size_t(j)], P[1], 3e-4)) {
                            metP = true;
                            break;
                        }
                        if (RadiusCorrectionNear(B[std::size_t(j)], P[0], 3e-4)) {
                            metStart = true;
                            break;
                        }
                    }
                    if (metP) {
                        takeBackward(0, j);
                        f = j;
                    } else if (metStart) {
                        takeBackward(0, j - 1);
                        f = j - 1;
                    } else {
                        const i32 jn = std::min(j, maxSteps + 1) - 1;
                        i32 fk = -1, fl = -1;
                        if (f >= 2 && jn >= 2) {
                            // The first point the two walks share.
                            for (i32 l = 2; l <= jn && fk < 0; ++l)
                                for (i32 k = 2; k <= f; ++k)
                                    if (RadiusCorrectionNear(P[std::size_t(k)], B[std::size_t(l)], 1e-4)) {
                                        fk = k;
                                        fl = l;
                                        break;
                                    }
                        }
                        if (fk >= 0) {
                            takeBackward(fk, fl - 1);
                            f = fk + fl - 1;
                        } else {
                            takeBackward(f, jn);
                            f += jn;
                        }
                    }
                }
            }
        }
        if (s.kind != ckBlunt) EmitCorrectedPoint(P[0]);
        for (i32 q = 1; q <= f; ++q) EmitCorrectedPoint(P[std::size_t(q)]);
    } else {
        if (s.kind != ckBlunt) EmitCorrectedPoint(P[0]);
    }
    if (nextKind != ckBlunt) EmitCorrectedPoint(B[0]);
}

void CorrectAllSegments() {
    gOut.resize(kOutputSlots);
    gOutCount = 0;
    gIndexBuf.clear();
    gIndexBuf.reserve(kIndexSlots);
    gCandidates.reserve(4096);
    gFwdP.assign(kPointCapacity, CorrPoint{0.0, 0.0});
    gBwdP.assign(kPointCapacity, CorrPoint{0.0, 0.0});
    gFwdV.assign(kPointCapacity, 0);
    gBwdV.assign(kPointCapacity, 0);
    gRecordCount = 0;
    const TCorrContourList& pc = *PreparedContours;
    const TCorrContourList& oc = *OffsetContourList;
    bool stopped = false;
    for (gContour = 0; gContour < pc.count && !stopped; ++gContour) {
        const auto& sp = pc.block[std::size_t(gContour)];
        const auto& op = oc.block[std::size_t(gContour)];
        gSegCount = i32(sp.size());
        gFirstPending = true;
        for (gSegment = 0; gSegment < gSegCount; ++gSegment) {
            gGlobal = pc.first[std::size_t(gContour)] + gSegment;
            gNextSegment = (gSegment + 1) % gSegCount;
            gPrevSegment = (gSegment - 1 + gSegCount) % gSegCount;
            AppendSegmentIndex(gRecordCount);
            ShowCorrectionProgress(gGlobal + 1);
            if (CamError > 0) { stopped = true; break; }
            gS = &sp[std::size_t(gSegment)];
            gO = &op[std::size_t(gSegment)];
            gOffsetVector = SegmentOffsetVector(*gS, CorrSideFlag, CorrRadius);
            gOffsetCross = gOffsetVector.x * gS->dy - gOffsetVector.y * gS->dx;
            if (std::fabs(gOffsetCross) < 1e-19) gOffsetCross = 1e-19;
            CorrectSegment();
        }
        if (stopped) break;
        if (!gFirstPending) {
            TCorrFileRecord r = gFirstRecord;
            r.kind = 10;
            AppendCorrectedPoint(r);
        }
    }
    if (!stopped && CamError <= 0) {
        // End mark: the last contour's first point again, as a move.
        TCorrFileRecord r = gFirstRecord;
        r.kind = 11;
        AppendCorrectedPoint(r);
        FlushCorrectedPoints(true);
        AppendSegmentIndex(gRecordCount);
        FlushSegmentIndex();
    }
    gOutCount = 0;
    gIndexBuf.clear();
    gS = gO = nullptr;
}

// Between runs the buffers keep their memory (cleared, so every run starts
// from the same state); InitRadiusCorrection gives it back.
void ClearCoreBuffers() {
    gCandidates.clear();
    gRuns.clear();
    gHitCells.clear();
    gPacked = false;
    gCandidatesFiltered = false;
    gCellRunStart.clear();
    gCellRuns.clear();
    gQueryRuns.clear();
    gOffRunQuery.clear();
    gPackBlocks.clear();
    gCandidateBits.clear();
    gBandBlockReady.clear();
    gSegStamp.clear();
    gBandCellStart.clear();
    gBandCellCount = 0;
    gCellMark.clear();
    gConvexRun.clear();
    gConvexTurn.clear();
    gRunBehind.clear();
    gRunAhead.clear();
    gTurn.clear();
    gFwdP.clear();
    gBwdP.clear();
    gFwdV.clear();
    gBwdV.clear();
    gOut.clear();
    gOutCount = 0;
    gIndexBuf.clear();
    gTie.Reset();
}

void ReleaseCoreBuffers() {
    gCellCounts.reset();
    gCellLists.reset();
    std::vector<i32>().swap(gCandidates);
    std::vector<CellRun>().swap(gRuns);
    std::vector<i32>().swap(gHitCells);
    gPacked = false;
    gCandidatesFiltered = false;
    std::vector<i32>().swap(gCellRunStart);
    std::vector<SegRun>().swap(gCellRuns);
    std::vector<SegRun>().swap(gQueryRuns);
    std::vector<SegRun>().swap(gOffRunQuery);
    std::vector<PackBlock>().swap(gPackBlocks);
    gPack.Release();
    std::vector<u64>().swap(gCandidateBits);
    gBandBox.Release();
    gBandReach.Release();
    std::vector<u8>().swap(gBandBlockReady);
    std::vector<i32>().swap(gSegStamp);
    std::vector<i32>().swap(gBandCellStart);
    gBandCells.reset();
    gBandCellCount = gBandCellRoom = 0;
    std::vector<i32>().swap(gCellMark);
    std::vector<i32>().swap(gConvexRun);
    std::vector<f64>().swap(gConvexTurn);
    std::vector<i32>().swap(gRunBehind);
    std::vector<i32>().swap(gRunAhead);
    std::vector<f64>().swap(gTurn);
    std::vector<CorrPoint>().swap(gFwdP);
    std::vector<CorrPoint>().swap(gBwdP);
    std::vector<i32>().swap(gFwdV);
    std::vector<i32>().swap(gBwdV);
    std::vector<TCorrFileRecord>().swap(gOut);
    gOutCount = 0;
    std::vector<i32>().swap(gIndexBuf);
    gTie.Release();
}

}  // namespace

void RunRadiusCorrectionOn(const TVectorRecord* records, i32 count, u8 side, f32 r, f32 roundAngle, f32 cornerLimit,
                           CorrTargets& targets) {
    // The grid's cells are sized from the distance: 0, below 0 or not a
    // number leaves nothing to size them by (the sizing would never end).
    // A radius above 10,000 mm is no tool's: refused as well.
    if (!(r > 0.0f) || !std::isfinite(r) || r > 10000.0f) {
        CamError = 103;
        return;
    }
    // A point that is no number or infinite has no place to offset from:
    // the contour is named, nothing is corrected.
    for (i32 k = 0, contour = 0; k < count; ++k) {
        const TVectorRecord& rec = records[k];
        if (rec.kind != 10 && rec.kind != 11) continue;
        if (rec.kind == 11 || contour == 0) ++contour;
        const f32 x = rec.x, y = rec.y;
        if (!std::isfinite(x) || !std::isfinite(y)) {
            CamErrorContour = contour;
            CamErrorX = CamErrorY = 0.0;
            CamError = ceCorrectionNotANumber;
            return;
        }
    }
    // The guard holds the paths built from this run against its contours.
    KeepCorrectionInput(records, count, side, roundAngle);
    AllocateCorrectionStores();
    if (!gCellLists) gCellLists.reset(new i32[std::size_t(kCellListBytes / 4)]);
    gOverflow = &targets.overflow;
    CorrRadius = r;
    u8 flag = u8((side ^ 1) & 1);
    CorrBoundsMinX = CorrBoundsMinY = 1000000.0;
    CorrBoundsMaxX = CorrBoundsMaxY = -1000000.0;
    PrepareCorrectionRecords(records, count, flag, roundAngle, cornerLimit, targets.prepared);
    // Nothing left to correct (every contour collapsed): no data.
    if (CamError <= 0 && PreparedContours->count == 0) CamError = 100;
    const bool prepared = CamError <= 0;
    if (CamError <= 0) {
        gPointSink = &targets.points;
        gIndexSink = &targets.index;
        CorrIoState = 0;
        if (!targets.points.Open() || !targets.index.Open()) CamError = CorrIoState != 0 ? CorrIoState : 4;
        if (CamError <= 0) {
            i32 total = PreparedContours->first[std::size_t(PreparedContours->count)];
            CorrProgressBeginPart(total);
            if (!gCellCounts) gCellCounts.reset(new u16[std::size_t(kGridSide * kGridSide)]);
            BuildSegmentGrid();
            if (CorrOverflowMade && CamError <= 0 && !gOverflow->Reopen()) CamError = 4;
            if (CamError <= 0) PackCellLists();
            if (CamError <= 0) {
                FindConvexRuns();
                FindConvexRunReach();
                CorrProgressBeginPart(total);
                CorrectAllSegments();
            }
        }
        targets.points.Close();
        targets.index.Close();
        gPointSink = nullptr;
        gIndexSink = nullptr;
    }
    FreeContourCopies();
    if (CorrOverflowMade) gOverflow->Discard();
    CorrOverflowMade = 0;
    gOverflow = nullptr;
    ClearCoreBuffers();
    ReleaseCorrectionStores();
    // A walk that ran past its bound (8) or found no vector where a piece
    // starts or ends (13) on prepared contours is the core's own failure,
    // not the input's: the extraction takes the buffered offset instead.
    if (prepared && (CamError == 8 || CamError == 13)) {
        NoteCoreRefusal(CamError);
        CamError = 0;
    }
}

void RunRadiusCorrection(const std::string& fileName, u8 side, f32 r, f32 roundAngle, f32 cornerLimit) {
    std::vector<TVectorRecord> recs = LoadCorrectionInput(fileName);
    FileSink prepared("VekAR7.TMP", 25, CorrIoFamily::Checked);
    FileSink points("VekAR6.TMP", 25, CorrIoFamily::Guarded);
    FileSink index("VekAR5.TMP", 4, CorrIoFamily::Guarded);
    FileOverflowStore overflow("VekAR3.TMP");
    CorrTargets targets{prepared, points, index, overflow};
    RunRadiusCorrectionOn(recs.data(), i32(recs.size()), side, r, roundAngle, cornerLimit, targets);
}

void InitRadiusCorrection() {
    InitCorrectionGuard();
    ReleaseCoreBuffers();
    gNx = gNy = gCap = gOvf = 0;
    gCell = 0.0;
    gOverflow = nullptr;
    gPointSink = gIndexSink = nullptr;
    gRecordCount = 0;
    gFirstPending = false;
    gFirstRecord = TCorrFileRecord{};
    gS = gO = nullptr;
    gContour = gSegment = gSegCount = gGlobal = 0;
    gNextSegment = gPrevSegment = 0;
    gReference = 0.0;
    gTie.Reset();
}

}  // namespace quor
