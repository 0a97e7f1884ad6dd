/*
 * Draws the current relief file as a turned and tilted surface, painting into an off-screen raster
 * that is shown once at the end. The settings come from one parameter record, and their mode picks
 * either the row drawing (lines, points, quads) or the coloured triangles. Both start with
 * SvPrepare, which checks the file, fills the shared TSvView and zooms the view. They then open
 * the file, build the colour table and create the raster, and only after that may points be
 * projected. Rows are read one at a time from the largest y to the smallest, so later rows cover
 * earlier ones and no depth is stored.
 */
#include "relief/ReliefSurfaceViewDisplay.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "platform/PascalFile.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefHeightLinesDisplay.h"
#include "relief/ReliefRendering.h"
#include "ui/Palettes.h"
#include "ui/PointInput.h"
#include "ui/ViewPads.h"

namespace quor {

namespace {

constexpr f64 kSvDegree = 3.14159265358979323846 / 180.0;
// In quad mode the interior is painted with the fill value first and the sides with the line value
// on top; the fill is what hides the rows drawn before.
constexpr u8 kSvLine = 0, kSvFill = 255;
constexpr u8 kSvDialogOk = 2;

// Settings of record 5 for the surface view, angles in degrees.
struct TSvSettings {
    f32 tilt = 30, turn = 30;
    i16 mode = kSurfaceModeQuads;
    u8 option = 1;
};

// The buffer is zeroed first, so a stored record shorter than kRenderRecordBytes leaves zeros at
// its end. A mode of 0 from such a record then falls back to quads. Angles that are not finite
// become 0 so that no cosine or sine spoils the projection.
TSvSettings SvRead(std::vector<u8>& r) {
    r.assign(std::size_t(kRenderRecordBytes), 0);
    ReadParamRecord(kRenderRecord, r.data(), std::min(kRenderRecordBytes, ParamRecordSize(kRenderRecord)));
    TSvSettings s;
    std::memcpy(&s.tilt, r.data() + kSurfaceTiltByte, 4);
    std::memcpy(&s.turn, r.data() + kSurfaceTurnByte, 4);
    std::memcpy(&s.mode, r.data() + kSurfaceModeByte, 2);
    s.option = r[kViewDialogOptionByte];
    if (!std::isfinite(s.tilt)) s.tilt = 0;
    if (!std::isfinite(s.turn)) s.turn = 0;
    if (s.mode < kSurfaceModeQuads || s.mode > kSurfaceModeColour) s.mode = kSurfaceModeQuads;
    if (s.option > 3) s.option = 1;
    return s;
}

// Only the fields of this view are patched into r, which must be the buffer SvRead filled: the
// record's other bytes go back just as they were read.
void SvWrite(std::vector<u8>& r, const TSvSettings& s, i16 firstView) {
    std::memcpy(r.data() + kSurfaceTiltByte, &s.tilt, 4);
    std::memcpy(r.data() + kSurfaceTurnByte, &s.turn, 4);
    std::memcpy(r.data() + kSurfaceModeByte, &s.mode, 2);
    std::memcpy(r.data() + kSurfaceFirstViewByte, &firstView, 2);
    r[kViewDialogOptionByte] = s.option;
    WriteParamRecord(kRenderRecord, r.data(), std::min(kRenderRecordBytes, ParamRecordSize(kRenderRecord)));
}

// x and y are raster pixels with y growing downwards; v is the height in file units, carried along
// so that Polygon can interpolate it for the colour.
struct TSvPoint {
    f64 x, y, v;
};

// The view of one drawing: the relief's grid, the turn and tilt, the
// raster, the rows that can reach the view.
struct TSvView {
    TReliefHeader h{};
    i32 rows = 0, columns = 0, zmin = 0, zmax = 0;
    // cx and cy are the centre of the relief measured from its origin; the cosines and sines are
    // worked out once in SvPrepare, as Project runs for every point.
    f64 dx = 1, dy = 1, dz = 1, cx = 0, cy = 0, cT = 1, sT = 0, cR = 1, sR = 0, turn = 0;
    i32 first = -1, last = 0;  // candidate rows: first < j <= last (quads, lines) or first <= i <= last
    // Stays null until the drawing routine creates it after SvPrepare; Project, Line and Polygon
    // all use it unchecked.
    std::unique_ptr<ViewRaster> raster;
    std::array<u8, 65536> colours{};

    // Turns the point about the centre, then adds the tilted y and the raised height: a tilt of 0
    // gives the plan, 90 degrees the side view. With tilt 30, turn 0, dz 1, y = 100 about a centre
    // at y = 0 and height 10, v is 100 * 0.866 + 10 * 0.5 = 91.6. The last line changes to pixels
    // and flips y, because raster rows count from the top.
    TSvPoint Project(f64 x, f64 y, i16 height) const {
        const f64 rx = x - cx, ry = y - cy;
        const f64 u = cx + rx * cR - ry * sR;
        const f64 yt = cy + rx * sR + ry * cR;
        const f64 v = yt * cT + f64(height) * dz * sT;
        return {(u - ViewOriginX) * ViewScaleX, raster->Height() - (v - ViewOriginY) * ViewScaleY, f64(height)};
    }
    // The table is indexed from zmin: with zmin -20, a height of 5.4 takes entry 25. Heights
    // outside the table use its first or last entry.
    u8 Colour(f64 height) const {
        return colours[std::size_t(std::clamp(i32(std::lround(height)) - zmin, 0, 65535))];
    }
    // A line clipped to the raster first, then stepped along its longer
    // axis; both ends included.
    void Line(TSvPoint a, TSvPoint b, u8 value) const {
        const f64 w = raster->Width(), hgt = raster->Height();
        f64 t0 = 0, t1 = 1;
        const f64 ddx = b.x - a.x, ddy = b.y - a.y;
        const f64 p[4] = {-ddx, ddx, -ddy, ddy};
        // The clip window runs from -1 to the width and the height, so a clipped end may lie one
        // pixel outside the raster.
        const f64 q[4] = {a.x + 1, w - a.x, a.y + 1, hgt - a.y};
        for (int k = 0; k < 4; ++k) {
            // The line runs parallel to this edge: it is either wholly outside it or not cut by
            // it, and dividing by p would fail.
            if (p[k] == 0) {
                if (q[k] < 0) return;
                continue;
            }
            const f64 r = q[k] / p[k];
            // A negative p means the line enters across this edge, a positive one that it leaves.
            // For a = (-51, 10), b = (49, 10) the left edge gives -50 / -100 = 0.5, so drawing
            // starts at x = -1. Once the entry lies behind the exit, the line misses the raster.
            if (p[k] < 0) t0 = std::max(t0, r);
            else t1 = std::min(t1, r);
            if (t0 > t1) return;
        }
        // Clipping before rounding keeps the coordinates within the range of i32 and limits the
        // steps to about the raster's size, however far outside the ends lie.
        const f64 x0 = a.x + t0 * ddx, y0 = a.y + t0 * ddy, x1 = a.x + t1 * ddx, y1 = a.y + t1 * ddy;
        const i32 ix0 = i32(std::lround(x0)), iy0 = i32(std::lround(y0)), ix1 = i32(std::lround(x1)),
                  iy1 = i32(std::lround(y1));
        const i32 nx = ix1 - ix0, ny = iy1 - iy0;
        const i32 n = std::max(std::abs(nx), std::abs(ny));
        if (n == 0) {
            raster->Set(ix0, iy0, value);
            return;
        }
        for (i32 k = 0; k <= n; ++k) {
            // The longer axis moves one pixel per step, so the line has no gaps; the other is
            // computed afresh from k and gathers no error. From (0, 0) to (4, 2) the rows are 0,
            // 1, 1, 2, 2.
            if (std::abs(nx) >= std::abs(ny))
                raster->Set(ix0 + (nx > 0 ? k : -k), iy0 + i32(std::lround(f64(ny) / std::abs(nx) * k)), value);
            else
                raster->Set(ix0 + i32(std::lround(f64(nx) / std::abs(ny) * k)), iy0 + (ny > 0 ? k : -k), value);
        }
    }
    // Rows of a polygon's span cut at y + 0.001 (its first row) or y -
    // 0.001 with its edges (strictly inside an edge), clipped to the
    // raster; fill gives the value of a span pixel.
    template <typename Fill>
    void Polygon(const TSvPoint* pts, int count, f64 widen, bool strict, Fill fill) const {
        f64 lo = pts[0].y, hi = pts[0].y;
        for (int k = 1; k < count; ++k) {
            lo = std::min(lo, pts[k].y);
            hi = std::max(hi, pts[k].y);
        }
        // firstRow is kept apart from the clipped start because the cut below depends on the
        // polygon's own first row, even when that lies above the raster.
        const i32 firstRow = Round(lo), lastRow = Round(hi);
        const i32 from = std::max(firstRow, 0), to = std::min(lastRow, raster->Height() - 1);
        const i32 w = raster->Width();
        for (i32 r = from; r <= to; ++r) {
            // The small shift keeps the cut off corners that lie on whole rows. A polygon from y =
            // 10 to 14 is cut at 10.001, 10.999 and so on to 13.999; a cut at exactly 10 or 14
            // would meet edges only at their ends, which the strict test rejects.
            const f64 y = r == firstRow ? r + 0.001 : r - 0.001;
            f64 xa = 0, va = 0, xb = 0, vb = 0;
            int found = 0;
            for (int k = 0; k < count; ++k) {
                const TSvPoint& s = pts[k];
                const TSvPoint& t = pts[(k + 1) % count];
                // An edge along the row has no single crossing and would divide by zero; its
                // neighbours supply the ends of the span.
                if (t.y == s.y) continue;
                const f64 e = (y - s.y) / (t.y - s.y);
                // The strict test takes neither end of an edge. The other takes the start but not
                // the end, so a corner shared by two edges counts once.
                if (strict ? !(e > 0 && e < 1) : !(e >= 0 && e < 1)) continue;
                const f64 x = s.x + e * (t.x - s.x), v = s.v + e * (t.v - s.v);
                // Only the leftmost and rightmost crossings are kept, each with its height. A quad
                // that folds over itself in projection is therefore filled from one extreme to the
                // other.
                if (found == 0 || x < xa) {
                    if (found == 0) {
                        xb = x;
                        vb = v;
                    }
                    xa = x;
                    va = v;
                } else if (x > xb) {
                    xb = x;
                    vb = v;
                }
                ++found;
            }
            if (found < 2) continue;
            // Widening both ends lets neighbouring polygons overlap rather than leave a gap of a
            // pixel; the clamp keeps far-off values within what Round can turn into an i32.
            const f64 left = std::clamp(xa - widen, -4.0, f64(w) + 4.0);
            const f64 right = std::clamp(xb + widen, -4.0, f64(w) + 4.0);
            const i32 start = Round(left);
            const i32 n = std::max(Round(right) - start, 0);
            // Crossings that coincide would otherwise divide by zero.
            const f64 span = std::max(xb - xa, 1e-9);
            // Pixels in the widened margin take the height of the nearer end instead of running
            // past it. With crossings at 10.4 (height 100) and 20.4 (height 200), pixel 10 gets
            // 100 and pixel 15 gets 146.
            for (i32 k = std::max(start, 0); k <= std::min(start + n, w - 1); ++k)
                raster->Set(k, r, fill(va + (std::clamp(f64(k), xa, xb) - xa) / span * (vb - va)));
        }
    }
};

// A height below the threshold marks a grid point without data; segments, quads and triangles that
// touch one are left out.
bool SvUnset(i16 v) { return v < kReliefUnsetBelow; }

// Reads the header, fits the relief into the view or lets the user pick a
// rectangle, and finds the candidate rows. False: nothing to draw.
bool SvPrepare(TSvView& sv, bool fit, f64 tilt, f64 turn) {
    if (CheckReliefFile(CurrentReliefFile) != TReliefCheck::Ok) return false;
    if (!ReadReliefHeaderFile(CurrentReliefFile, sv.h)) return false;
    sv.rows = sv.h.rows;
    sv.columns = sv.h.columns;
    if (sv.rows == 0 || sv.columns == 0) return false;
    sv.zmin = sv.h.zmin;
    sv.zmax = sv.h.zmax;
    sv.dx = sv.h.dx;
    sv.dy = sv.h.dy;
    sv.dz = sv.h.dz;
    // The extent is made relative to the header's origin, because the drawing loops count x and y
    // from 0 in steps of dx and dy.
    const f64 x0 = sv.h.x0, y0 = sv.h.y0;
    TExtent3D e{};
    ReliefHeaderExtent(sv.h, e, false);
    const f64 minX = e.min.x - x0, minY = e.min.y - y0, maxX = e.max.x - x0, maxY = e.max.y - y0;
    sv.cx = (minX + maxX) / 2;
    sv.cy = (minY + maxY) / 2;
    sv.turn = turn;
    sv.cT = std::cos(tilt);
    sv.sT = std::sin(tilt);
    sv.cR = std::cos(turn);
    sv.sR = std::sin(turn);
    const i32 w = ViewRight - ViewLeft - 4, h = ViewBottom - ViewTop - 4;
    if (w <= 0 || h <= 0) return false;
    if (fit) {
        // Each of the four corners is projected at the lowest and the highest height. Since the
        // projection is linear, the box round these eight points holds the whole surface.
        f64 umin = 1e300, umax = -1e300, vmin = 1e300, vmax = -1e300;
        const f64 corners[4][2] = {{minX, minY}, {maxX, minY}, {maxX, maxY}, {minX, maxY}};
        for (const auto& c : corners) {
            f64 u = c[0], yt = c[1];
            RotateAboutCentre(u, yt, turn, sv.cx, sv.cy);
            for (const f64 z : {sv.zmin * sv.dz, sv.zmax * sv.dz}) {
                const f64 v = yt * sv.cT + z * sv.sT;
                umin = std::min(umin, u);
                umax = std::max(umax, u);
                vmin = std::min(vmin, v);
                vmax = std::max(vmax, v);
            }
        }
        const f64 aspect = f64(w) / f64(h);
        // The box is widened on one axis to the shape of the view, about its middle. With aspect 2
        // and a box of 100 by 100, u grows by 50 on each side to 200 by 100. The lower bounds keep
        // a flat box from dividing by zero.
        f64 bw = std::max(umax - umin, 1e-6), bh = std::max(vmax - vmin, 1e-6);
        if (bw / bh < aspect) {
            const f64 grow = bh * aspect - bw;
            umin -= grow / 2;
            umax += grow / 2;
        } else {
            const f64 grow = bw / aspect - bh;
            vmin -= grow / 2;
            vmax += grow / 2;
        }
        TExtent2D box{};
        box.min = {1, f32(umin), f32(vmin)};
        box.max = {5, f32(umax), f32(vmax)};
        ZoomToBox(box);
        sv.first = -1;
        sv.last = sv.rows - 1;
        return true;
    }
    TExtent2D rect{};
    bool ok = false;
    InputRectangle(rect, ok);
    if (!ok) return false;
    ZoomToBox(rect);
    // All rows are candidates until the range below narrows them; -1 is used because the row loop
    // tests j > first and row 0 must pass.
    sv.first = -1;
    sv.last = sv.rows - 1;
    // Seen from the side (cos T near 0) every row may reach the view.
    if (std::fabs(sv.cT) > 1e-6) {
        const f64 zlo = std::min(sv.zmin * sv.dz, 0.0), zhi = std::max(sv.zmax * sv.dz, 0.0), range = zhi - zlo;
        const f64 ymaxT = (f64(ViewMaxY) - zlo) / sv.cT;
        const f64 yminT = (f64(ViewOriginY) - zlo - range * sv.sT) / sv.cT;
        f64 ylo = 1e300, yhi = -1e300;
        const f64 pts[4][2] = {{ViewOriginX, yminT}, {ViewMaxX, yminT}, {ViewMaxX, ymaxT}, {ViewOriginX, ymaxT}};
        // The corners of the strip are turned back by -turn to get the range of the relief's own y
        // that the picked rectangle can touch.
        for (const auto& c : pts) {
            f64 x = c[0], y = c[1];
            RotateAboutCentre(x, y, -turn, sv.cx, sv.cy);
            ylo = std::min(ylo, y);
            yhi = std::max(yhi, y);
        }
        // Row 0 holds the largest y, so rows count against y: with 101 rows and dy 0.5, y = 10
        // lies in row 100 - 20 = 80. The quotient is limited before the cast, as y can be huge
        // when cos T is small.
        const auto rowOf = [&](f64 y) {
            const f64 r = f64(sv.rows - 1) - std::round(std::clamp(y / sv.dy, -1e9, 1e9));
            return i32(std::clamp(r, 0.0, f64(sv.rows - 1)));
        };
        sv.first = rowOf(yhi);
        sv.last = rowOf(ylo);
        if (sv.first > sv.last) std::swap(sv.first, sv.last);
    }
    return true;
}

// A steeper tilt gives a lower density, and so a wider row step in DrawReliefRowView. At 30
// degrees the cosine 0.866 rounds to 9 and gives 0.95; at 60 degrees 5 gives 0.8. Cosines near 0
// and negative ones take 0.6.
f64 SvDensity(f64 cT) {
    switch (Round(cT * 10)) {
    case 2:
    case 3: return 0.7;
    case 4:
    case 5: return 0.8;
    case 6:
    case 7: return 0.9;
    case 8:
    case 9: return 0.95;
    case 10: return 1.0;
    default: return 0.6;
    }
}

// Opens the relief for reading rows at any position.
bool SvReadRow(TFile& f, i32 columns, i32 j, std::vector<i16>& row) {
    // f must already be open with records of two bytes, one height each, so header and rows are
    // counted in the same unit; row needs space for columns heights. A short read counts as
    // failure, and the drawing loops then stop and show what they have.
    sys::Seek(f, kReliefHeaderRecords + i64(j) * columns);
    if (IOResult() != 0) return false;
    i32 done = 0;
    GuardedBlockRead(f, row.data(), columns, done);
    return done == columns;
}

// Also reached after Esc or a failed read, so a partly drawn picture is still shown.
void SvFinish(TSvView& sv) {
    sv.raster->Show();
    ViewProjectionState = 2;
}

}  // namespace

void DrawReliefRowView(i32 style, bool fit, f64 tilt, f64 turn) {
    TSvView sv;
    if (!SvPrepare(sv, fit, tilt, turn)) return;
    HideMouseCursor();
    TFile f;
    GuardedReset(f, CurrentReliefFile, 2, 0);
    if (!f.IsOpen()) return;
    BuildHeightColourTable(sv.zmax, sv.zmin, sv.colours);
    sv.raster = std::make_unique<ViewRaster>();
    const i32 rows = sv.rows, columns = sv.columns;
    std::vector<i16> row(static_cast<std::size_t>(columns)), prev(static_cast<std::size_t>(columns));
    const f64 density = SvDensity(sv.cT);
    ReliefProgressBegin(rows);
    if (style == 1 || style == 2) {
        // Aims at drawn rows about 3 pixels apart before the tilt. With density 0.95, dy 0.1 and
        // 10 pixels per unit, 6 / 1.9 rounds to 3, so every third row is drawn; zoomed in, the
        // step stays at least 1.
        const i32 step = std::max(1, Round(6.0 / (density * 2 * sv.dy * ViewScaleY)));
        i32 count = 0;
        for (i32 j = 0; j < rows; j += step, ++count) {
            if (!SvReadRow(f, columns, j, row)) break;
            if (j > sv.first && j <= sv.last) {
                const f64 y = f64(rows - 1 - j) * sv.dy;
                TSvPoint last = sv.Project(0, y, row[0]);
                // Column 0 has no left neighbour, so its point is set before the loop, which
                // starts at column 1.
                if (style == 2 && !SvUnset(row[0])) sv.raster->Set(Round(last.x), Round(last.y), sv.Colour(row[0]));
                for (i32 c = 1; c < columns; ++c) {
                    const TSvPoint p = sv.Project(c * sv.dx, y, row[std::size_t(c)]);
                    if (style == 1) {
                        if (!SvUnset(row[std::size_t(c - 1)]) && !SvUnset(row[std::size_t(c)])) sv.Line(last, p, kSvLine);
                    } else if (!SvUnset(row[std::size_t(c)])) {
                        sv.raster->Set(Round(p.x), Round(p.y), sv.Colour(row[std::size_t(c)]));
                    }
                    // Moved on even past an unset point, so that last is the projection of column
                    // c - 1 whenever a segment is drawn.
                    last = p;
                }
            }
            ReliefProgressShow(j);
            if (count % 4 == 3 && ReliefEscPressed()) break;
        }
    } else {
        // Quads are about 6 pixels wide, and their rows lie twice as far apart as in the line and
        // point styles.
        const i32 hs = std::max(1, Round(6.0 / (sv.dx * ViewScaleX)));
        const i32 step = std::max(1, Round(6.0 / (density * sv.dy * ViewScaleY)));
        bool havePrev = false;
        f64 prevY = 0;
        for (i32 j = 0; j < rows; j += step) {
            if (!SvReadRow(f, columns, j, row)) break;
            const f64 y = f64(rows - 1 - j) * sv.dy;
            if (havePrev && j > sv.first && j <= sv.last) {
                const auto quad = [&](i32 c) {
                    const i32 c2 = std::min(c + hs, columns - 1);
                    // The corners run round the quad (near left, near right, far right, far left),
                    // so each one and the next form a side for the outline.
                    const i16 hts[4] = {row[std::size_t(c)], row[std::size_t(c2)], prev[std::size_t(c2)], prev[std::size_t(c)]};
                    for (const i16 v : hts)
                        if (SvUnset(v)) return;
                    const TSvPoint q[4] = {sv.Project(c * sv.dx, y, hts[0]), sv.Project(c2 * sv.dx, y, hts[1]),
                                           sv.Project(c2 * sv.dx, prevY, hts[2]), sv.Project(c * sv.dx, prevY, hts[3])};
                    sv.Polygon(q, 4, 0.4, true, [](f64) { return kSvFill; });
                    for (int k = 0; k < 4; ++k) sv.Line(q[k], q[(k + 1) % 4], kSvLine);
                };
                // For a turn between 0 and 180 degrees higher columns lie farther back, so the row
                // is drawn from the right; otherwise from the left. Either way nearer quads cover
                // farther ones.
                if (sv.turn > 0) {
                    for (i32 c = columns - 1 - hs; c >= 0; c -= hs) quad(c);
                } else {
                    for (i32 c = 0; c + hs < columns; c += hs) quad(c);
                }
            }
            // Done for rows outside the candidates too, so the first candidate row finds its far
            // edge ready; the swap avoids a copy, as row is overwritten by the next read.
            prev.swap(row);
            prevY = y;
            havePrev = true;
            ReliefProgressShow(j);
            if (ReliefEscPressed()) break;
        }
    }
    GuardedClose(f);
    SvFinish(sv);
}

// Unlike the row styles this uses every row and joins each to the next by two triangles per strip,
// so only two rows are in memory at a time.
void DrawReliefColourSurface(bool fit, f64 tilt, f64 turn) {
    TSvView sv;
    if (!SvPrepare(sv, fit, tilt, turn)) return;
    HideMouseCursor();
    TFile f;
    GuardedReset(f, CurrentReliefFile, 2, 0);
    if (!f.IsOpen()) return;
    BuildHeightColourTable(sv.zmax, sv.zmin, sv.colours);
    sv.raster = std::make_unique<ViewRaster>();
    const i32 rows = sv.rows, columns = sv.columns;
    std::vector<i16> prev(static_cast<std::size_t>(columns)), cur(static_cast<std::size_t>(columns));
    const auto colour = [&](f64 v) { return sv.Colour(v); };
    ReliefProgressBegin(rows);
    if (SvReadRow(f, columns, 0, prev)) {
        for (i32 i = 0; i + 1 < rows; ++i) {
            if (!SvReadRow(f, columns, i + 1, cur)) break;
            if (i >= sv.first && i <= sv.last) {
                const f64 yPrev = f64(rows - 1 - i) * sv.dy, yCur = yPrev - sv.dy;
                i32 p = 0;
                TSvPoint lastCur = sv.Project(0, yCur, cur[0]), lastPrev = sv.Project(0, yPrev, prev[0]);
                while (p < columns - 1) {
                    // Joins columns while both rows keep their heights, which saves triangles on
                    // flat ground. The loop stops on the first differing column, so a run longer
                    // than one cell steps back: with heights 5 5 5 8 over 5 5 5 5 the strips are
                    // columns 0 to 2 and 2 to 3, and only the last one slopes.
                    i32 q = p + 1;
                    while (q < columns - 1 && cur[std::size_t(q)] == cur[std::size_t(p)] &&
                           prev[std::size_t(q)] == prev[std::size_t(p)])
                        ++q;
                    if ((cur[std::size_t(q)] != cur[std::size_t(p)] || prev[std::size_t(q)] != prev[std::size_t(p)]) &&
                        q - 1 > p)
                        --q;
                    const TSvPoint pc = sv.Project(q * sv.dx, yCur, cur[std::size_t(q)]);
                    const TSvPoint pp = sv.Project(q * sv.dx, yPrev, prev[std::size_t(q)]);
                    // Testing the two ends is enough, since the points inside a run equal its left
                    // end.
                    if (!SvUnset(cur[std::size_t(p)]) && !SvUnset(prev[std::size_t(p)]) && !SvUnset(cur[std::size_t(q)]) &&
                        !SvUnset(prev[std::size_t(q)])) {
                        // The two triangles share the diagonal from the near right to the far left
                        // corner.
                        const TSvPoint t1[3] = {lastCur, pc, lastPrev};
                        const TSvPoint t2[3] = {pc, lastPrev, pp};
                        sv.Polygon(t1, 3, 0.45, false, colour);
                        sv.Polygon(t2, 3, 0.45, false, colour);
                    }
                    // The right edge becomes the left edge of the next strip, also when this one
                    // was skipped for unset heights.
                    lastCur = pc;
                    lastPrev = pp;
                    p = q;
                }
            }
            prev.swap(cur);
            ReliefProgressShow(i);
            if (ReliefEscPressed()) break;
        }
    }
    GuardedClose(f);
    SvFinish(sv);
}

// Reads the record afresh, so whatever the dialog stored passes through SvRead's limits before it
// is used.
void DrawReliefSurfaceView(bool fit) {
    std::vector<u8> r;
    const TSvSettings s = SvRead(r);
    const f64 tilt = f64(s.tilt) * kSvDegree, turn = f64(s.turn) * kSvDegree;
    switch (s.mode) {
    case kSurfaceModeLines: DrawReliefRowView(1, fit, tilt, turn); break;
    case kSurfaceModePoints: DrawReliefRowView(2, fit, tilt, turn); break;
    case kSurfaceModeColour: DrawReliefColourSurface(fit, tilt, turn); break;
    default: DrawReliefRowView(3, fit, tilt, turn); break;
    }
}

void ReliefSurfaceViewCommand() {
    std::vector<u8> r;
    TSvSettings s = SvRead(r);
    // Stored before the dialog opens, so the first-view flag and the corrected settings stay in
    // the record even when the user cancels.
    SvWrite(r, s, 1);
    WaitMouseRelease();
    u8 result = 0;
    ViewRotationDialog(s.turn, s.tilt, s.mode, s.option, result);
    if (result != kSvDialogOk) return;
    SvWrite(r, s, 1);
    DrawReliefSurfaceView(true);
}

}  // namespace quor
