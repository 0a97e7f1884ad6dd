/*
 * Turns contours, or a piece of the current relief, into tilted polygons in space and writes their
 * heights into a relief layer. Compute3DForm opens the layer, Form3DLayer reads the selected
 * records and picks the path, and the layer is closed with the combine mode. For walls and faces,
 * Build3DFormBody makes one record list that Rasterise3DBody cuts into polygons; for the relief
 * form, R3fReliefCells emits a polygon for each grid cell. Both paths end in Rasterise3DPolygon,
 * which fills between paired crossings of scan lines and keeps the greater height per cell.
 * CamError stops the loops between polygons.
 */
#include "relief_forms/Body3DForm.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/geometry/Geometry2D.h"
#include "relief/ContourFill.h"
#include "relief/ReliefExtract.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefToolKit.h"
#include "relief/TriangleRaster.h"
#include "relief_forms/ReliefFormFrame.h"
#include "relief_tools/ReliefObjectTable.h"

namespace quor {

namespace {

f32 R3fRadians(f32 degrees) { return f32(f64(degrees) * std::numbers::pi / 180.0); }

bool R3fIsLine(u8 kind) { return kind == 10 || kind == 12; }

// One crossing of a scan line with its height.
struct R3fCrossing {
    // The height z is in the records' units, not yet in layer steps; used marks a crossing already
    // taken into a span.
    f64 x, z;
    bool used;
};

// The crossings of the line at y: false when the line passes through a
// segment end or their count is odd.
bool R3fCrossings(const TVectorRecord* r, i32 count, f64 y, std::vector<R3fCrossing>& out) {
    out.clear();
    for (i32 k = 1; k < count; ++k) {
        const TVectorRecord a = r[k - 1], b = r[k];
        if (b.kind == 11 || b.kind == k3DFormSeparator || a.kind == k3DFormSeparator) continue;
        const f64 ya = a.y, yb = b.y;
        // Tested before the horizontal case, so a segment lying on the line also makes it fail. A
        // corner on the line could count once, twice or not at all and upset the pairing.
        if (ya == y || yb == y) return false;
        if (ya == yb) continue;
        const f64 t = (y - ya) / (yb - ya);
        if (!(t > 0 && t < 1)) continue;
        out.push_back({f64(a.x) + t * (f64(b.x) - a.x), f64(a.value) + t * (f64(b.value) - a.value), false});
    }
    return out.size() % 2 == 0;
}

// The not yet used crossing of largest x (the later of equal ones); -1 none.
i32 R3fRightmost(const std::vector<R3fCrossing>& c) {
    i32 best = -1;
    for (i32 k = 0; k < i32(c.size()); ++k)
        if (!c[std::size_t(k)].used && (best < 0 || c[std::size_t(k)].x >= c[std::size_t(best)].x)) best = k;
    return best;
}

// Heights run linearly from left to right in layer steps. With x0 0, dx 0.5 and dz 0.01, a span
// from x 1, z 1 to x 3, z 3 covers columns 2 to 6, starts at 100 and rises by 50 a column to 300.
void R3fSpan(i16* row, i32 columns, const TReliefHeader& h, const R3fCrossing& left, const R3fCrossing& right) {
    const f64 dx = h.dx, dz = h.dz, x0 = h.x0;
    i32 first = Round((left.x - x0) / dx), last = Round((right.x - x0) / dx);
    if (last < 0 || first > columns - 1 || first > last) return;
    first = std::max(first, 0);
    last = std::min(last, columns - 1);
    const f64 step = last > first ? (right.z - left.z) / f64(last - first) / dz : 0.0;
    f64 value = left.z / dz;
    for (i32 c = first; c <= last; ++c, value += step) {
        if (!std::isfinite(value)) continue;
        const i16 v = i16(std::clamp<f64>(std::nearbyint(value), kFormLowestValue, kFormHighestValue));
        // Where polygons overlap the greatest height stays, so their order does not matter.
        if (v > row[c]) row[c] = v;
    }
}

// The extent of the records' draw, point (and reference) records in x, y, z.
void R3fExtent(const std::vector<TVectorRecord>& r, f64 lo[3], f64 hi[3], bool withMoves) {
    lo[0] = lo[1] = lo[2] = 1e300;
    hi[0] = hi[1] = hi[2] = -1e300;
    for (const TVectorRecord& q : r) {
        if (q.kind == k3DFormSeparator || (!withMoves && q.kind == 11)) continue;
        const f64 v[3] = {q.x, q.y, q.value};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], v[k]);
            hi[k] = std::max(hi[k], v[k]);
        }
    }
}

// A move is turned as if at height 0, whatever its value field holds.
void R3fTurn(TVectorRecord& r, const TVectorRecord& centre, f32 turn, f32 tilt) {
    f32 x = r.x, y = r.y, z = r.kind == 11 ? 0.0f : f32(r.value);
    RotatePointZX(x, y, z, centre, turn, tilt);
    r.x = x;
    r.y = y;
    r.value = z;
}

// Subtracts the plane through the three reference points (their turned
// heights) over the extent: nothing when they give no plane.
void R3fLevel(std::vector<TVectorRecord>& body, const TVectorRecord ref[3]) {
    f64 lo[3], hi[3];
    R3fExtent(body, lo, hi, true);
    if (!(lo[0] <= hi[0])) return;
    const TExtent2D extent{TQ2RRecord{1, f32(lo[0]), f32(lo[1])}, TQ2RRecord{5, f32(hi[0]), f32(hi[1])}};
    f64 riseX = 0, riseY = 0, sx = 0, sy = 0;
    if (!CircleThrough3Alt(ref[0], ref[1], ref[2], ref[0].value, ref[1].value, ref[2].value, extent, riseX, riseY, &sx,
                           &sy))
        return;
    const f64 x1 = ref[0].x, y1 = ref[0].y, z1 = ref[0].value;
    for (TVectorRecord& q : body) {
        if (q.kind == k3DFormSeparator) continue;
        q.value = f32(f64(q.value) - (z1 + sx * (f64(q.x) - x1) + sy * (f64(q.y) - y1)));
    }
}

}  // namespace

// A form outside the known range falls back to the walls.
i16 Clamp3DForm(i32 form) { return form >= k3DFormWalls && form <= k3DFormRelief ? i16(form) : k3DFormWalls; }

// Applies to kind 10 alone; point records of kind 12 keep their kind at any height.
void PenUpDrawsToMoves(std::vector<TVectorRecord>& records) {
    for (TVectorRecord& r : records)
        if (r.kind == 10 && f32(r.value) <= kPathBreakZ) {
            r.kind = 11;
            r.value = 0;
        }
}

// Builds the body flat first, then turns it about its centre, so the steps depend on their order.
// The result is a run of closed wall polygons, each opened by a move, and for the faces form a
// separator followed by the flattened contours. Fewer than two records, or nothing left to draw,
// gives an empty list.
std::vector<TVectorRecord> Build3DFormBody(const std::vector<TVectorRecord>& records, i16 form, bool levelling,
                                           f32 heightScale, f32 baseHeight, f32 tilt, f32 turn, f32 wallHeight,
                                           bool preview) {
    std::vector<TVectorRecord> body;
    if (records.size() < 2) return body;
    // Step 2: draw and point records, a move only before one of them.
    std::vector<TVectorRecord> reduced;
    for (std::size_t k = 0; k < records.size(); ++k) {
        const u8 kind = records[k].kind;
        // A trailing move, or one followed by another move, would only start an empty contour and
        // is dropped.
        if (R3fIsLine(kind) || (kind == 11 && k + 1 < records.size() && R3fIsLine(records[k + 1].kind)))
            reduced.push_back(records[k]);
    }
    // Step 3: the walls.
    const f32 h = wallHeight;
    for (std::size_t k = 0; k < reduced.size(); ++k) {
        TVectorRecord& r = reduced[k];
        if (r.kind == 11) {
            r.value = 0;
            continue;
        }
        // Each segment becomes a closed upright rectangle of six records: a move, then down-left,
        // down-right, up-right, up-left and down-left again. The record before may be a move,
        // whose x and y are then the segment's start.
        if (k > 0) {
            const f32 px = reduced[k - 1].x, py = reduced[k - 1].y, cx = r.x, cy = r.y;
            body.push_back(MakeRecord(11, px, py, 0));
            body.push_back(MakeRecord(12, px, py, 0));
            body.push_back(MakeRecord(12, cx, cy, 0));
            body.push_back(MakeRecord(12, cx, cy, h));
            body.push_back(MakeRecord(12, px, py, h));
            body.push_back(MakeRecord(12, px, py, 0));
        }
        // The reduced records are flattened in place because the faces step below reuses them as
        // the outline at height 0.
        r.kind = 10;
        r.value = 0;
    }
    // Step 4: the faces.
    if (form == k3DFormFaces && !preview) {
        body.push_back(MakeRecord(k3DFormSeparator, 0, 0, 0));
        body.insert(body.end(), reduced.begin(), reduced.end());
    }
    if (body.empty()) return body;
    // Step 5: the extent and its centre.
    f64 lo[3], hi[3];
    R3fExtent(body, lo, hi, false);
    if (!(lo[0] <= hi[0])) {
        body.clear();
        return body;
    }
    // Widens a thin extent about its middle, so 3.0 to 3.2 becomes 2.5 to 3.7. Otherwise contours
    // along a straight line could put the reference points on one line, which gives no plane to
    // level by.
    for (int k = 0; k < 2; ++k)
        if (hi[k] - lo[k] < 1.0) {
            lo[k] -= 0.5;
            hi[k] += 0.5;
        }
    const TVectorRecord centre =
        MakeRecord(10, f32((lo[0] + hi[0]) / 2), f32((lo[1] + hi[1]) / 2), f32((lo[2] + hi[2]) / 2));
    // Step 6: the reference points.
    body.push_back(MakeRecord(k3DFormReference, f32(lo[0]), f32(hi[1]), h));
    body.push_back(MakeRecord(k3DFormReference, f32(hi[0]), f32(hi[1]), h));
    body.push_back(MakeRecord(k3DFormReference, f32((lo[0] + hi[0]) / 2), f32(lo[1]), h));
    // Step 7: turned, tilted, mirrored at the largest z.
    const f32 turnRad = R3fRadians(turn), tiltRad = R3fRadians(tilt);
    f64 top = -1e300;
    for (TVectorRecord& r : body) {
        if (r.kind == k3DFormSeparator) continue;
        R3fTurn(r, centre, turnRad, tiltRad);
        if (r.kind != 11) top = std::max(top, f64(r.value));
    }
    // Mirroring swaps high and low: with a top of 12, a point at 12 becomes 0 and one at 5 becomes
    // 7. It needs the top over the whole turned body, hence the second pass.
    for (TVectorRecord& r : body)
        if (r.kind != k3DFormSeparator) r.value = f32(top - f64(r.value));
    // Step 8: the reference points off, the levelling.
    TVectorRecord ref[3];
    // Taken off from the back, so ref[0] to ref[2] end up in the order they were added.
    for (int k = 2; k >= 0; --k) {
        ref[k] = body.back();
        body.pop_back();
    }
    // A preview keeps the turned and mirrored shape, without levelling, scale or base height.
    if (preview) return body;
    if (levelling) R3fLevel(body, ref);
    // Step 9: the scale.
    for (TVectorRecord& r : body)
        if (r.kind != k3DFormSeparator) r.value = f32(f64(r.value) * heightScale + baseHeight);
    return body;
}

// Fills one polygon, or several contours split by moves, by the even-odd rule. One vertex that is
// not finite drops the whole polygon.
void Rasterise3DPolygon(const TVectorRecord* records, i32 count, TReliefRaster& layer, i32& rowIndex) {
    const TReliefHeader& h = layer.header;
    const f64 dy = h.dy;
    if (count < 2 || !(dy > 0) || !std::isfinite(dy) || !(h.dx > 0) || !(h.dz > 0)) return;
    f32 xmin = 1e30f, ymin = 1e30f, xmax = -1e30f, ymax = -1e30f;
    for (i32 k = 0; k < count; ++k) {
        const TVectorRecord r = records[k];
        const f32 x = r.x, y = r.y, z = r.value;
        if (r.kind == k3DFormSeparator) continue;
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return;
        xmin = std::min(xmin, x);
        ymin = std::min(ymin, y);
        xmax = std::max(xmax, x);
        ymax = std::max(ymax, y);
    }
    if (!(ymin <= ymax)) return;
    const TExtent2D extent{TQ2RRecord{1, xmin, ymin}, TQ2RRecord{5, xmax, ymax}};
    f64 yStart = 0, yEnd = 0;
    GridScanRange(yStart, yEnd, h, extent);
    std::vector<R3fCrossing> crossings;
    const i32 columns = layer.Columns();
    for (f64 y = yStart; y >= yEnd; y -= dy) {
        f64 line = y;
        bool found = false;
        // A line that hits a corner or has an odd count is moved down by a twentieth of a row and
        // tried again: with dy 0.1, at y, y - 0.005, y - 0.01 and so on. After the last try the
        // row is left out.
        for (i32 t = 0; t < k3DFormScanTries && !found; ++t, line -= dy / 20.0) found = R3fCrossings(records, count, line, crossings);
        if (!found || crossings.empty()) continue;
        i16* row = SelectLayerRow(layer, rowIndex, line);
        // Crossings are paired from the right: at x 1, 4, 6 and 9 the spans are 6 to 9 and then 1
        // to 4, leaving the gap between them untouched.
        while (true) {
            const i32 right = R3fRightmost(crossings);
            if (right < 0) break;
            crossings[std::size_t(right)].used = true;
            const i32 left = R3fRightmost(crossings);
            if (left < 0) break;
            crossings[std::size_t(left)].used = true;
            R3fSpan(row, columns, h, crossings[std::size_t(left)], crossings[std::size_t(right)]);
        }
        if (ReliefEscPressed()) {
            // CamError also ends the callers' loops, so Esc stops the whole body and not just this
            // polygon.
            CamError = 1;
            return;
        }
    }
}

// Before the separator each move ends one polygon, and so does the separator or the end of the
// list. The records after it go as a single polygon, so that a contour inside another leaves a
// hole. Parts of three records or fewer are skipped.
void Rasterise3DBody(const std::vector<TVectorRecord>& body, TReliefRaster& layer, i32& rowIndex) {
    const i32 n = i32(body.size());
    i32 separator = n;
    for (i32 k = 0; k < n; ++k)
        if (body[std::size_t(k)].kind == k3DFormSeparator) {
            separator = k;
            break;
        }
    i32 start = 0;
    for (i32 k = 1; k <= separator && CamError == 0; ++k) {
        if (k < separator && body[std::size_t(k)].kind != 11) continue;
        if (k - start > 3) Rasterise3DPolygon(body.data() + start, k - start, layer, rowIndex);
        start = k;
    }
    if (separator + 1 < n && n - separator - 1 > 3 && CamError == 0)
        Rasterise3DPolygon(body.data() + separator + 1, n - separator - 1, layer, rowIndex);
}

namespace {

// The copy of the relief under the records, read; false when none.
bool R3fReliefCopy(const std::vector<TVectorRecord>& records, TReliefRaster& copy) {
    std::vector<TVectorRecord> r(records);
    TExtent2D e{};
    RecordsExtent(r.data(), i32(r.size()), e);
    TExtent3D extent{};
    extent.min = MakeRecord(1, e.min.x, e.min.y);
    extent.max = MakeRecord(5, e.max.x, e.max.y);
    EraseIfExists(k3DFormReliefCopy);
    ExtractReliefUnderContours(CurrentReliefFile, k3DFormReliefCopy, r.data(), i32(r.size()), extent, true);
    if (ReliefIoState != 0) {
        ReliefIoState = 0;
        return false;
    }
    ReadReliefRecord(k3DFormReliefCopy, copy);
    EraseIfExists(k3DFormReliefCopy);
    return copy.Rows() > 0 && copy.Columns() > 0;
}

// The copy's cells as polygons (every step-th corner), turned; each handed
// to emit.
template <typename Emit>
void R3fReliefCells(const TReliefRaster& copy, const T3DForm& f, i32 stepCells, bool level, Emit emit) {
    const TReliefHeader h = copy.header;
    TExtent3D ext{};
    ReliefHeaderExtent(h, ext, true);
    const TVectorRecord centre = MakeRecord(10, f32((f64(ext.min.x) + ext.max.x) / 2),
                                            f32((f64(ext.min.y) + ext.max.y) / 2),
                                            f32((f64(ext.min.value) + ext.max.value) / 2));
    const f32 turn = R3fRadians(f.turn), tilt = R3fRadians(f.tilt);
    // The reference points lie at height 0 and are turned like the corners, so their plane shows
    // how the tilted ground lies.
    TVectorRecord ref[3] = {MakeRecord(27, ext.min.x, ext.max.y, 0), MakeRecord(27, ext.max.x, ext.max.y, 0),
                            MakeRecord(27, f32((f64(ext.min.x) + ext.max.x) / 2), ext.min.y, 0)};
    for (TVectorRecord& r : ref) R3fTurn(r, centre, turn, tilt);
    bool planeOk = false;
    f64 sx = 0, sy = 0;
    if (level && f.levelling != 0) {
        const TExtent2D e2{TQ2RRecord{1, ext.min.x, ext.min.y}, TQ2RRecord{5, ext.max.x, ext.max.y}};
        f64 riseX = 0, riseY = 0;
        planeOk = CircleThrough3Alt(ref[0], ref[1], ref[2], ref[0].value, ref[1].value, ref[2].value, e2, riseX, riseY,
                                    &sx, &sy);
    }
    const i32 rows = copy.Rows(), columns = copy.Columns();
    const f64 dx = f64(h.dx) * stepCells, dy = f64(h.dy) * stepCells;
    // With 11 rows and a step of 5 the corners use rows 0, 5 and 10, which makes 3.
    const i32 rowsN = (rows - 1) / stepCells + 1, columnsN = (columns - 1) / stepCells + 1;
    // A corner outside the grid or on an unset cell is reported missing but still gets a place, at
    // height z0. A cell with some corners set therefore reaches down to z0 at the others.
    auto corner = [&](i32 q, i32 p, bool& missing) {
        missing = true;
        f64 z = h.z0;
        if (q >= 0 && q < rowsN && p >= 0 && p < columnsN) {
            const i16 v = copy.Row(q * stepCells)[p * stepCells];
            // The copy keeps its heights at 0 and above and marks unset
            // cells below 0.
            if (v >= 0) {
                missing = false;
                z = f64(h.z0) + f64(h.dz) * v;
            }
        }
        // Row 0 has the largest y: with 3 rows and a step of 1 it lies at y0 + 2 dy, and row 2 at
        // y0.
        const f64 x = p * dx + h.x0, y = f64(rowsN - 1 - q) * dy + h.y0;
        // For this form wallHeight is a factor on the relief's heights, not the height of a wall.
        TVectorRecord r = MakeRecord(12, f32(x), f32(y), f32(z * f.wallHeight));
        R3fTurn(r, centre, turn, tilt);
        if (planeOk)
            r.value = f32(f64(r.value) - (f64(ref[0].value) + sx * (f64(r.x) - ref[0].x) + sy * (f64(r.y) - ref[0].y)));
        if (level) r.value = f32(f64(r.value) + f.baseHeight);
        return r;
    };
    for (i32 r = 0; r < rowsN; ++r) {
        for (i32 k = 1; k <= columnsN; ++k) {
            bool ma = false, mb = false, mc = false, md = false;
            const TVectorRecord a = corner(r - 1, k - 1, ma), b = corner(r - 1, k, mb), c = corner(r, k - 1, mc),
                                d = corner(r, k, md);
            if (ma && mb && mc && md) continue;
            // The corners go round the rim, a, b, d, c and back to a; in the order a, b, c, d the
            // outline would cross itself.
            TVectorRecord poly[5] = {a, b, d, c, a};
            poly[0].kind = 11;
            if (!emit(poly)) return;
        }
    }
}

}  // namespace

void Relief3DFormLayer(const std::vector<TVectorRecord>& records, const T3DForm& f, TReliefRaster& layer,
                       i32& rowIndex) {
    if (records.size() < 4) return;
    TReliefRaster copy;
    if (!R3fReliefCopy(records, copy)) return;
    i32 done = 0;
    ReliefProgressBegin(std::max(1, copy.Rows() * copy.Columns()));
    R3fReliefCells(copy, f, 1, true, [&](TVectorRecord* poly) {
        Rasterise3DPolygon(poly, 5, layer, rowIndex);
        // Progress is shown once every 1024 polygons.
        if ((++done & 1023) == 0) ReliefProgressShow(done);
        return CamError == 0;
    });
}

std::vector<TVectorRecord> Relief3DFormOutlines(const std::vector<TVectorRecord>& records, const T3DForm& f) {
    std::vector<TVectorRecord> out;
    if (records.size() < 4) return out;
    TReliefRaster copy;
    if (!R3fReliefCopy(records, copy)) return out;
    // A coarse outline from every fifth corner, without levelling or base height. The first record
    // of each five stays a move and the rest become draws.
    R3fReliefCells(copy, f, 5, false, [&](TVectorRecord* poly) {
        out.insert(out.end(), poly, poly + 5);
        for (std::size_t k = out.size() - 4; k < out.size(); ++k) out[k].kind = 10;
        // Ends the walk once 400000 records, or 80000 polygons, are collected.
        return out.size() < 400000;
    });
    return out;
}

void Form3DLayer(const T3DForm& f, TReliefRaster& layer, i32& rowIndex) {
    std::vector<TVectorRecord> records;
    if (!ReadRecordFile(kObjectSelectionFile, records)) return;
    // Done before either path reads the records, so that pen-up draws count as gaps between
    // contours and build no walls.
    PenUpDrawsToMoves(records);
    const i16 form = Clamp3DForm(f.form);
    if (form == k3DFormRelief) {
        Relief3DFormLayer(records, f, layer, rowIndex);
        return;
    }
    const std::vector<TVectorRecord> body = Build3DFormBody(records, form, f.levelling != 0, f.heightScale,
                                                            f.baseHeight, f.tilt, f.turn, f.wallHeight, false);
    Rasterise3DBody(body, layer, rowIndex);
}

void Compute3DForm(i16 form, i16 levelling, TCombineMode mode, f32 baseHeight, f32 heightScale, f32 tilt, f32 turn,
                   f32 wallHeight) {
    T3DForm f;
    f.form = form;
    f.levelling = levelling;
    f.mode = mode;
    f.baseHeight = baseHeight;
    f.heightScale = heightScale;
    f.tilt = tilt;
    f.turn = turn;
    f.wallHeight = wallHeight;
    TReliefRaster layer;
    i32 rowIndex = 0;
    OpenLayer(layer, rowIndex);
    if (CamError == 0) Form3DLayer(f, layer, rowIndex);
    // The layer is closed whether or not the computation ran or was broken off.
    CloseLayer(layer, 0, mode);
}

}  // namespace quor
