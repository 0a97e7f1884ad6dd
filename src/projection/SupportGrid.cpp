/*
 * Keeps a grid of node heights consistent in memory and on disk, and turns it into a smooth
 * surface that can be asked for a height or a body depth at a point. A grid comes from a new
 * header with zeroed arrays or from a checked file image; the preparation step then derives
 * tangents, extremes, mirror axis and basis table. Height and depth queries read those derived
 * values, so they need the preparation first and again after a change of heights. The work area is
 * shared through the global LayoutLimits, which the limits check may itself change.
 */
#include "projection/SupportGrid.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "projection/BodyProjection.h"
#include "projection/ProjectionSettings.h"
#include "relief/ProfilePaths.h"
#include "relief/ReliefGuardedIo.h"

namespace quor {

namespace {

constexpr std::size_t kSgHeaderBytes = sizeof(TSupportGrid);

bool SgFinite(f32 v) { return std::isfinite(v); }

// Mirroring doubles the intervals, not the nodes: 5 nodes make 4 intervals, or 8 when mirrored,
// because the axis node is shared by both halves.
u16 SgIntervals(u16 nodes, bool mirrored) { return u16((mirrored ? 2 : 1) * (i32(nodes) - 1)); }

// The five arrays share one cell index, so they must have the same size.
void SgAllocArrays(TSupportSurface& s, i32 count) {
    for (std::vector<f32>* a : {&s.heights, &s.rowTx, &s.rowTz, &s.colTy, &s.colTz}) a->assign(std::size_t(count), 0.0f);
}

}  // namespace

TSupportGrid DefaultSupportGrid() {
    TSupportGrid g{};
    g.count = 0;
    g.nx = g.ny = 3;
    g.rowLength = g.rows = 5;
    g.mirror = '0';
    g.heightMode = 'N';
    g.limits = LayoutLimits;
    return g;
}

// The header is left alone, count included; callers set the count to 0 or put in a new header
// afterwards.
void FreeSupportGrid(TSupportSurface& s) {
    for (std::vector<f32>* a : {&s.heights, &s.rowTx, &s.rowTz, &s.colTy, &s.colTz}) {
        a->clear();
        a->shrink_to_fit();
    }
}

void InitSupportGrid(TSupportSurface& s) {
    FreeSupportGrid(s);
    s.grid = DefaultSupportGrid();
}

bool AllocSupportGrid(TSupportSurface& s) {
    // The product is formed in 32 bits because 1000 x 1000 cells would not fit the 16-bit count. A
    // grid of 125 x 125 nodes has 16129 cells and passes; 126 x 126 has 16384 and is refused.
    const i32 count = (i32(s.grid.nx) + 2) * (i32(s.grid.ny) + 2);
    // The old arrays go before the size is tested, so a refusal leaves no grid at all.
    FreeSupportGrid(s);
    if (count > kSupportCellsMax || count < kSupportCellsMin) {
        s.grid.count = 0;
        ShowErrorNumber(u16(kMsgSupportGridSize));
        return false;
    }
    s.grid.count = u16(count);
    SgAllocArrays(s, count);
    return true;
}

bool ClampSupportHeightValues(std::vector<f32>& heights) {
    bool changed = false;
    for (f32& h : heights) {
        // Finiteness is tested before the clamp, since a NaN would pass through the comparisons.
        // 1500 becomes 1000, but infinity becomes 0, not the limit.
        const f32 v = !SgFinite(h) ? 0.0f : std::clamp(h, -kSupportHeightLimit, kSupportHeightLimit);
        if (v != h || !SgFinite(h)) {
            h = v;
            changed = true;
        }
    }
    return changed;
}

void ClampSupportHeights(TSupportSurface& s) {
    if (s.grid.count == 0 || !ClampSupportHeightValues(s.heights)) return;
    bool drop = false;
    // The heights are already clamped when the question comes up: a no keeps them so, a yes drops
    // the whole grid. Callers therefore have to look at the count afterwards.
    AskMessage(kMsgSupportGridClamped, drop);
    if (drop) {
        FreeSupportGrid(s);
        s.grid.count = 0;
    }
}

bool CheckSupportGridHeader(const TSupportGrid& g, i64 fileSize) {
    const i32 nx = g.nx, ny = g.ny;
    if (nx < kSupportNodesMin || nx > kSupportNodesMax || ny < kSupportNodesMin || ny > kSupportNodesMax) return false;
    const i32 count = (nx + 2) * (ny + 2);
    if (count < kSupportCellsMin || count > kSupportCellsMax || g.count != count) return false;
    if (g.rowLength != nx + 2 || g.rows != ny + 2) return false;
    const char mirror = g.mirror, mode = g.heightMode;
    if ((mirror != '0' && mirror != 'X' && mirror != 'Y') || (mode != 'N' && mode != 'K')) return false;
    // The intervals must agree with the mirror letter, as the steps and the drawn nodes are based
    // on them.
    if (g.intervalsX != SgIntervals(g.nx, mirror == 'X') || g.intervalsY != SgIntervals(g.ny, mirror == 'Y'))
        return false;
    const f32 sx = g.stepX, sy = g.stepY, top = g.highest;
    const f32 x0 = g.limits.min.x, y0 = g.limits.min.y, x1 = g.limits.max.x, y1 = g.limits.max.y;
    // Written as a negated conjunction so that a NaN, which fails every comparison, is refused
    // too.
    if (!(SgFinite(sx) && sx > 0 && SgFinite(sy) && sy > 0 && SgFinite(top))) return false;
    if (!(SgFinite(x0) && SgFinite(y0) && SgFinite(x1) && SgFinite(y1) && x0 < x1 && y0 < y1)) return false;
    // A 3 x 3 grid has 25 cells and must be 146 bytes long; a negative size skips this test.
    return fileSize < 0 || fileSize == i64(kSgHeaderBytes) + 4 * i64(count);
}

bool WriteSupportGridImage(std::string_view name, const TSupportGrid& g, const std::vector<f32>& heights) {
    std::string bytes(kSgHeaderBytes + 4 * heights.size(), '\0');
    std::memcpy(bytes.data(), &g, kSgHeaderBytes);
    if (!heights.empty()) std::memcpy(bytes.data() + kSgHeaderBytes, heights.data(), 4 * heights.size());
    // Beside the name first: a full disk or a kill leaves the grid that was
    // there (measured heights are not made again without probing).
    const i16 state = ReliefIoState;
    const bool whole = WriteFileBeside(name, bytes.data(), i32(bytes.size()));
    ReliefIoState = state;
    return whole;
}

void WriteSupportGridFile(TSupportSurface& s) {
    ClampSupportHeights(s);
    // Tested after the clamping, which may just have dropped the grid.
    if (s.grid.count == 0) return;
    WriteSupportGridImage(kSupportGridWorkFile, s.grid, s.heights);
}

i16 ReadSupportGridImage(std::string_view name, TSupportGrid& g, std::vector<f32>& heights) {
    const i64 size = FileSizeOf(name);
    TSupportGrid head{};
    if (size < i64(kSgHeaderBytes) || !ReadFileHead(name, &head, i32(kSgHeaderBytes))) return kMsgSupportGridNone;
    // The node counts are checked before they are multiplied.
    const i32 nx = head.nx, ny = head.ny;
    // Too few nodes count as bad data and too many as a size error, so the general header check,
    // which cannot tell them apart, comes last.
    if (nx < kSupportNodesMin || ny < kSupportNodesMin) return kMsgSupportGridData;
    if (nx > kSupportNodesMax || ny > kSupportNodesMax) return kMsgSupportGridSize;
    if ((nx + 2) * (ny + 2) > kSupportCellsMax) return kMsgSupportGridSize;
    if (!CheckSupportGridHeader(head, size)) return kMsgSupportGridData;
    // The checked header bounds this buffer: 16370 cells make at most 65526 bytes.
    std::string bytes(std::size_t(size), '\0');
    if (!ReadFileHead(name, bytes.data(), i32(size))) return kMsgSupportGridData;
    std::vector<f32> values(std::size_t(head.count));
    // Copied rather than read in place, because the heights start at byte 46, which is not a
    // multiple of 4.
    std::memcpy(values.data(), bytes.data() + kSgHeaderBytes, 4 * values.size());
    for (f32 v : values)
        if (!SgFinite(v)) return kMsgSupportGridData;
    // The outputs are set only here, so every refusal above leaves the caller's grid untouched.
    g = head;
    heights = std::move(values);
    return 0;
}

bool TakeSupportGridFile(TSupportSurface& s, std::string_view name, bool adaptLimits) {
    TSupportGrid g{};
    std::vector<f32> heights;
    const i16 refused = ReadSupportGridImage(name, g, heights);
    if (refused != 0) {
        ShowErrorNumber(u16(refused));
        return false;
    }
    // The question works on the local header while the old grid is still whole; a yes changes this
    // header, a no may change LayoutLimits instead.
    if (adaptLimits) CheckGridLimits(g);
    FreeSupportGrid(s);
    s.grid = g;
    // Gives the tangent arrays zeros of the new size; the height zeros are replaced at once by the
    // values read.
    SgAllocArrays(s, g.count);
    s.heights = std::move(heights);
    return true;
}

bool ReadSupportGridFile(TSupportSurface& s) {
    if (!TakeSupportGridFile(s, kSupportGridWorkFile, false)) return false;
    ClampSupportHeights(s);
    return s.grid.count != 0;
}

// Count and heights are not touched, so existing values are stretched over the new area. For a
// width of 400 and 5 nodes the step is 100, or 50 when mirrored in X, where the nodes cover only
// the left half.
void UpdateGridGeometry(TSupportGrid& g) {
    g.rowLength = u16(g.nx + 2);
    g.rows = u16(g.ny + 2);
    g.intervalsX = SgIntervals(g.nx, g.mirror == 'X');
    g.intervalsY = SgIntervals(g.ny, g.mirror == 'Y');
    const f32 x0 = LayoutLimits.min.x, y0 = LayoutLimits.min.y, x1 = LayoutLimits.max.x, y1 = LayoutLimits.max.y;
    g.stepX = g.intervalsX > 0 ? (x1 - x0) / f32(g.intervalsX) : 0.0f;
    g.stepY = g.intervalsY > 0 ? (y1 - y0) / f32(g.intervalsY) : 0.0f;
    g.limits = LayoutLimits;
}

bool CheckGridLimits(TSupportGrid& g) {
    const f32 a[4] = {g.limits.min.x, g.limits.min.y, g.limits.max.x, g.limits.max.y};
    const f32 b[4] = {LayoutLimits.min.x, LayoutLimits.min.y, LayoutLimits.max.x, LayoutLimits.max.y};
    // The comparison is exact, so even a rounding difference in a limit raises the question.
    if (std::equal(a, a + 4, b)) return false;
    bool adapt = false;
    AskTwoLines(MessageText(kMsgSupportGridLimits1, -60), MessageText(kMsgSupportGridLimits2, -60), adapt);
    if (adapt) {
        UpdateGridGeometry(g);
        // True means the header itself changed and its file is out of date.
        return true;
    }
    // Only limits that make a work area are taken over.
    if (SgFinite(a[0]) && SgFinite(a[1]) && SgFinite(a[2]) && SgFinite(a[3]) && a[0] < a[2] && a[1] < a[3])
        LayoutLimits = g.limits;
    return false;
}

// ---- The surface ------------------------------------------------------------------

void SupportSplineTangents(const f32* position, const f32* height, i32 cells, std::ptrdiff_t stride, f32* tPosition,
                           f32* tHeight) {
    // Solves T[k-1] + 4 T[k] + T[k+1] = 3 (P[k+1] - P[k-1]) for the inner cells, with both end
    // tangents fixed at 0. Positions 0, 1, 2, 3 give the tangents 0, 1.2, 1.2, 0.
    const i32 m = cells - 1;
    auto at = [stride](i32 k) { return std::ptrdiff_t(k) * stride; };
    tPosition[at(0)] = tHeight[at(0)] = 0;
    tPosition[at(m)] = tHeight[at(m)] = 0;
    if (m < 2) return;
    const std::size_t n = std::size_t(m);
    std::vector<f64> q(n), wp(n), wh(n);
    q[1] = 4;
    wp[1] = 3.0 * (f64(position[at(2)]) - position[at(0)]);
    wh[1] = 3.0 * (f64(height[at(2)]) - height[at(0)]);
    for (i32 k = 2; k <= m - 1; ++k) {
        // Forward elimination. The pivots fall from 4 to 3.75 and on towards about 3.732, so the
        // divisions never meet a zero.
        q[std::size_t(k)] = 4.0 - 1.0 / q[std::size_t(k - 1)];
        wp[std::size_t(k)] = 3.0 * (f64(position[at(k + 1)]) - position[at(k - 1)]) - wp[std::size_t(k - 1)] / q[std::size_t(k - 1)];
        wh[std::size_t(k)] = 3.0 * (f64(height[at(k + 1)]) - height[at(k - 1)]) - wh[std::size_t(k - 1)] / q[std::size_t(k - 1)];
    }
    f64 dp = wp[std::size_t(m - 1)] / q[std::size_t(m - 1)], dh = wh[std::size_t(m - 1)] / q[std::size_t(m - 1)];
    tPosition[at(m - 1)] = f32(dp);
    tHeight[at(m - 1)] = f32(dh);
    // Back substitution carries the unrounded f64 values from cell to cell; only the stored
    // tangents are rounded to f32.
    for (i32 k = m - 2; k >= 1; --k) {
        dp = (wp[std::size_t(k)] - dp) / q[std::size_t(k)];
        dh = (wh[std::size_t(k)] - dh) / q[std::size_t(k)];
        tPosition[at(k)] = f32(dp);
        tHeight[at(k)] = f32(dh);
    }
}

void PrepareSupportSurface(TSupportSurface& s, bool toolCorrection, const TProjectionSettings& settings) {
    TSupportGrid& g = s.grid;
    const f32 x0 = g.limits.min.x, y0 = g.limits.min.y, x1 = g.limits.max.x, y1 = g.limits.max.y;
    // The axis is the middle of the work area, where the last measured node of a mirrored grid
    // lies.
    s.axis = g.mirror == 'X' ? (x0 + x1) / 2 : g.mirror == 'Y' ? (y0 + y1) / 2 : 0.0f;
    // The four cubic Hermite weights for p0, p1, t0 and t1 at k / 10. Halfway they are 0.5, 0.5,
    // 0.125 and -0.125.
    for (i32 k = 0; k <= kSupportBasisIntervals; ++k) {
        const f32 t = f32(k) / f32(kSupportBasisIntervals), t2 = t * t, t3 = t2 * t;
        s.basis[k][0] = 2 * t3 - 3 * t2 + 1;
        s.basis[k][1] = -2 * t3 + 3 * t2;
        s.basis[k][2] = t3 - 2 * t2 + t;
        s.basis[k][3] = t3 - t2;
    }
    if (g.count == 0 || s.heights.size() != g.count) return;
    const i32 w = g.rowLength, h = g.rows;
    const f32 sx = g.stepX, sy = g.stepY;
    // The lift changes the heights in place, so it must come before extremes and tangents, and a
    // second preparation of the same surface would add it again.
    if (toolCorrection)
        AddSlopeLift(s.heights.data(), w, h, sx, sy, g.heightMode == 'K' ? 1 : 0,
                     ProjectionFieldF32(settings, kProjCornerRadiusAt));
    // Only real nodes count, not the border ring. The start values lie outside the height limit of
    // 1000, so the first node replaces both.
    f32 zmin = 10000, zmax = -10000;
    for (i32 j = 1; j <= i32(g.ny); ++j)
        for (i32 i = 1; i <= i32(g.nx); ++i) {
            const f32 v = s.heights[std::size_t(SupportCell(g, i, j))];
            zmin = std::min(zmin, v);
            zmax = std::max(zmax, v);
        }
    s.zmin = zmin;
    s.zmax = zmax;
    g.highest = zmax;
    const std::size_t nw = std::size_t(w), nh = std::size_t(h);
    std::vector<f32> px(nw), py(nh);
    // Positions count from the border cell, not from the work area; only their differences enter
    // the tangents.
    for (i32 k = 0; k < w; ++k) px[std::size_t(k)] = f32(k) * sx;
    for (i32 k = 0; k < h; ++k) py[std::size_t(k)] = f32(k) * sy;
    for (i32 j = 0; j < h; ++j) {
        const std::size_t row = std::size_t(j * w);
        SupportSplineTangents(px.data(), &s.heights[row], w, 1, &s.rowTx[row], &s.rowTz[row]);
    }
    // Column positions are the same for every column; they are read with
    // the column's stride from a strided copy.
    std::vector<f32> pyStrided(nw * nh);
    for (i32 j = 0; j < h; ++j)
        for (i32 i = 0; i < w; ++i) pyStrided[std::size_t(j * w + i)] = py[std::size_t(j)];
    for (i32 i = 0; i < w; ++i)
        SupportSplineTangents(&pyStrided[std::size_t(i)], &s.heights[std::size_t(i)], h, w, &s.colTy[std::size_t(i)],
                              &s.colTz[std::size_t(i)]);
}

f32 EvalHermiteAtX(const TSupportSurface& s, f32 p0x, f32 p0z, f32 p1x, f32 p1z, f32 t0x, f32 t0z, f32 t1x, f32 t1z,
                   f32 a) {
    constexpr i32 n = kSupportBasisIntervals;
    f32 pos[n + 1], hgt[n + 1];
    for (i32 k = 0; k <= n; ++k) {
        const f32* b = s.basis[k];
        pos[k] = b[0] * p0x + b[1] * p1x + b[2] * t0x + b[3] * t1x;
        hgt[k] = b[0] * p0z + b[1] * p1z + b[2] * t0z + b[3] * t1z;
    }
    const f32 span = p1x - p0x;
    // The position along the curve need not be linear in the parameter, so the proportional sample
    // is only a first guess. It is clamped to the table before the search.
    f64 guess = span != 0 ? std::round(f64(a - p0x) * n / f64(span)) : 0.0;
    if (!std::isfinite(guess)) guess = 0;
    i32 g = i32(std::clamp(guess, 0.0, f64(n)));
    // The search ends with g in 1..n and the samples g - 1 and g around a, or with the first or
    // last pair when a lies outside, which then extrapolates. With positions 0, 1, .. 10 and a =
    // 3.4 the guess 3 moves to 4, and the height lies 0.4 of the way from sample 3 to 4.
    if (pos[g] > a) {
        while (g > 1 && !(pos[g - 1] < a)) --g;
        if (g == 0) g = 1;
    } else {
        while (g < n && !(pos[g] > a)) ++g;
        if (g == 0) g = 1;
    }
    const f32 d = pos[g] - pos[g - 1];
    // Coinciding positions would divide by zero.
    if (d == 0) return hgt[g - 1];
    return hgt[g - 1] + (hgt[g] - hgt[g - 1]) * (a - pos[g - 1]) / d;
}

f32 SupportSurfaceHeight(const TSupportSurface& s, f32 x, f32 y) {
    const TSupportGrid& g = s.grid;
    if (g.count == 0 || s.heights.size() != g.count) return 0;
    // Folds the unmeasured half onto the measured one: with the axis at 200, x = 300 is read at
    // 100.
    if (g.mirror == 'X' && x > s.axis) x = 2 * s.axis - x;
    if (g.mirror == 'Y' && y > s.axis) y = 2 * s.axis - y;
    const f32 minX = g.limits.min.x, minY = g.limits.min.y, sx = g.stepX, sy = g.stepY;
    const f32 u = x - minX, v = y - minY;
    // Cell c lies between array columns c + 1 and c + 2. The clamp keeps c + 2 at most nx + 1, the
    // border ring, so points outside use the nearest cell's curve extended.
    const i32 c = i32(std::clamp(std::trunc(f64(u) / sx), 0.0, f64(g.nx - 1)));
    const i32 r = i32(std::clamp(std::trunc(f64(v) / sy), 0.0, f64(g.ny - 1)));
    auto cell = [&](i32 i, i32 j) { return std::size_t(SupportCell(g, i, j)); };
    const f32 f = (u - f32(c) * sx) / sx;
    f32 z[2], ty[2], tz[2];
    for (i32 k = 0; k < 2; ++k) {
        const i32 j = r + 1 + k;
        const std::size_t a = cell(c + 1, j), b = cell(c + 2, j);
        z[k] = EvalHermiteAtX(s, f32(c) * sx, s.heights[a], f32(c + 1) * sx, s.heights[b], s.rowTx[a], s.rowTz[a],
                              s.rowTx[b], s.rowTz[b], u);
        // The column tangents exist only at nodes; between two columns they are blended linearly
        // by the fraction f.
        ty[k] = s.colTy[a] + (s.colTy[b] - s.colTy[a]) * f;
        tz[k] = s.colTz[a] + (s.colTz[b] - s.colTz[a]) * f;
    }
    // The two row curves supply the end heights, and a last segment along Y joins them.
    return EvalHermiteAtX(s, f32(r) * sy, z[0], f32(r + 1) * sy, z[1], ty[0], tz[0], ty[1], tz[1], v);
}

f32 SupportBodyDepth(const TSupportSurface& s, const TProjectionSettings& settings, f32 x, f32 y) {
    const TSupportGrid& g = s.grid;
    // Half the mean of the two steps: points may lie this far outside the work area before they
    // are pulled back to that edge.
    const f32 e = (ProjectionFieldF32(settings, kProjStepXAt) + ProjectionFieldF32(settings, kProjStepYAt)) / 4;
    const f32 minX = g.limits.min.x, minY = g.limits.min.y, maxX = g.limits.max.x, maxY = g.limits.max.y;
    x = std::clamp(x, minX - e, maxX + e);
    y = std::clamp(y, minY - e, maxY + e);
    // The cap limits how far an overshoot of the spline can rise above the highest node.
    const f32 h = std::min(SupportSurfaceHeight(s, x, y), s.zmax + ProjectionFieldF32(settings, kProjValue46At) / 2);
    // With values from 2 to 5, a value of 5 is depth 0 in mode 'K' and depth 3 in mode 'N'.
    return g.heightMode == 'K' ? s.zmax - h : h - s.zmin;
}

void CompleteGridBorder(TSupportSurface& s) {
    TSupportGrid& g = s.grid;
    if (g.count == 0 || s.heights.size() != g.count) return;
    const i32 nx = g.nx, ny = g.ny;
    auto H = [&](i32 i, i32 j) -> f32& { return s.heights[std::size_t(SupportCell(g, i, j))]; };
    f32 top = 0;
    for (i32 j = 1; j <= ny; ++j)
        for (i32 i = 1; i <= nx; ++i) top = std::max(top, H(i, j));
    g.highest = top;
    for (i32 i = 1; i <= nx; ++i) {
        // Continues the slope of the last two nodes: 5 at the edge and 3 inside give 7 on the
        // ring.
        H(i, 0) = 2 * H(i, 1) - H(i, 2);
        H(i, ny + 1) = 2 * H(i, ny) - H(i, ny - 1);
    }
    for (i32 j = 1; j <= ny; ++j) {
        H(0, j) = 2 * H(1, j) - H(2, j);
        H(nx + 1, j) = 2 * H(nx, j) - H(nx - 1, j);
    }
    // The corners read the ring cells, so they come after both edge loops.
    H(0, 0) = (H(1, 0) + H(0, 1)) / 2;
    H(nx + 1, 0) = (H(nx, 0) + H(nx + 1, 1)) / 2;
    H(0, ny + 1) = (H(1, ny + 1) + H(0, ny)) / 2;
    H(nx + 1, ny + 1) = (H(nx, ny + 1) + H(nx + 1, ny)) / 2;
}

}  // namespace quor
