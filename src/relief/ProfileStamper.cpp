/*
 * Stamps a tool profile along points and contours into a relief layer of 16-bit heights. For each
 * point or segment the code finds the grid rows and columns in reach, takes each cell's distance
 * from the tool axis, looks up the profile height there and passes it to StampWrite, which decides
 * whether the cell changes. StampToolAlongRecords walks a record list with swept segments and
 * round caps; SweepProfileOneSide works on one side of the contours and fills outer corners with
 * wedges. Both stop their walk once CamError is above 0, which Esc brings about, and the cells
 * written until then keep their new heights.
 */
#include "relief/ProfileStamper.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/geometry/Geometry2D.h"
#include "relief/ContourFill.h"
#include "relief/LayerGaps.h"
#include "relief/ReliefGuardedIo.h"

namespace quor {

namespace {

// Each new try lies dy / 20 higher, so the sixth is a quarter of a row step above the grid line.
constexpr i32 kStampRaiseTries = 6;

// What one stamp needs, gathered once per call.
struct StampCtx {
    // Layer and profile are borrowed from the caller and must outlive the context.
    TReliefRaster* layer;
    const TProfileCurve* profile;
    f64 radius, step;
    // minMode 1 keeps the lower of old and new height, other values the higher. A nonzero above
    // makes heights relative to the reference and drops those not over kStampAboveLimit.
    u8 minMode, above;
    // Added to the height just before the division by dz.
    f64 base;
};

bool StampFinitePoint(const TVectorRecord& r) { return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.value); }

// A profile with a length and step to stamp; the empty profile stamps nothing.
bool StampUsable(const TReliefRaster& layer, const TProfileCurve& p) {
    const TReliefHeader& h = layer.header;
    // dx, dy, dz and the profile step are divisors later on, and the scan loops end only because
    // dy is positive. dz may be negative; only 0 and values that are not finite are refused.
    return layer.Rows() > 0 && p.length > 0 && std::isfinite(p.length) && p.step > 0 && std::isfinite(p.step) &&
           h.dx > 0 && h.dy > 0 && std::isfinite(h.dx) && std::isfinite(h.dy) && h.dz != 0 && std::isfinite(h.dz);
}

// The profile's length becomes the radius of the stamp: no cell farther from the axis is cut.
StampCtx StampMakeCtx(TReliefRaster& layer, const TProfileCurve& p, u8 minMode, u8 above, f32 base) {
    return StampCtx{&layer, &p, p.length, p.step, minMode, above, base};
}

// The layer row of y (Round, kept within the grid); the global row buffer
// is not touched.
i16* StampRowAt(const TReliefRaster& layer, f64 y) {
    const TReliefHeader& h = layer.header;
    const f64 r = std::nearbyint((y - h.y0) / h.dy);
    const i32 rows = layer.Rows();
    // The limits are applied before the cast, as converting a float beyond the i32 range is
    // undefined. A y outside the grid lands on the first or last row.
    const i32 i = r < 0 ? 0 : r > rows - 1 ? rows - 1 : i32(r);
    return layer.Row(i);
}

// The sample of the point stamp: no interpolation, index kept below 2000.
f64 StampSampleAt(const TProfileCurve& p, f64 d) {
    // Takes the sample at or before d: with step 0.5 and d = 1.9 the index is 3, the sample for
    // 1.5.
    const f64 k = std::trunc(d / p.step);
    return p.samples[k >= 1999 ? 1999 : k < 0 ? 0 : i32(k)];
}

// The sweep's profile: linear between samples, the end height at and beyond R.
f64 StampInterpAt(const TProfileCurve& p, f64 d) {
    if (d >= p.length) return p.endHeight;
    const f64 kf = std::trunc(d / p.step);
    // Sample 1999 has no successor to interpolate towards, so it is returned as it is. Below it,
    // step 0.5 and d = 1.8 give k = 3 and a share of 0.6 on the way from sample 3 to sample 4.
    if (kf >= 1999) return p.samples[1999];
    const i32 k = kf < 0 ? 0 : i32(kf);
    return p.samples[k] + (d - k * f64(p.step)) / p.step * (f64(p.samples[k + 1]) - p.samples[k]);
}

void StampWrite(i16* row, i32 i, f64 h, f64 base, f64 dz, u8 minMode) {
    f64 raw = std::nearbyint((h + base) / dz);
    // False only for NaN, which must not reach the cast; infinite values are caught by the clamp.
    if (!(raw == raw)) return;
    raw = std::clamp(raw, -32766.0, 32767.0);
    const i16 v = i16(raw);
    if (minMode == 1) {
        // An unset cell takes the first height that comes, as its low marker value would otherwise
        // win every comparison for the lower one.
        if (v < row[i] || row[i] < kReliefUnsetBelow) row[i] = v;
    } else if (v > row[i]) {
        row[i] = v;
    }
}

// Keeps the column number within i32 before the cast; the callers then limit it to the grid.
i32 StampColumn(f64 c, bool roundIt) {
    const f64 r = roundIt ? std::nearbyint(c) : std::trunc(c);
    if (r < -1e9) return -1000000000;
    if (r > 1e9) return 1000000000;
    return i32(r);
}

// The point stamp with zz the height of the tool's axis point.
void StampPointCore(const StampCtx& c, f64 px, f64 py, f64 zz) {
    TReliefRaster& layer = *c.layer;
    const TReliefHeader& h = layer.header;
    const f64 R = c.radius, R2 = R * R;
    TExtent2D ext{};
    ext.min.y = f32(py - R);
    ext.max.y = f32(py + R);
    f64 yStart = 0, yEnd = 0;
    GridScanRange(yStart, yEnd, h, ext);
    const i32 columns = layer.Columns();
    for (i32 j = 0;; ++j) {
        const f64 y = yStart - f64(j) * h.dy;
        if (!(y >= yEnd)) break;
        const f64 e = (y - py) * (y - py);
        // The scan range can hold a line just outside the circle; without this test the root below
        // would be taken of a negative number.
        if (e > R2) continue;
        const f64 half = std::sqrt(R2 - e);
        // Cutting off at the left end and rounding at the right may take in a column too many but
        // loses none within R; the test of d2 then decides for each cell.
        i32 first = StampColumn((px - half - h.x0) / h.dx, false);
        if (first < 0) first = 0;
        if (first >= columns) continue;
        i32 last = StampColumn((px + half - h.x0) / h.dx, true);
        if (last > columns - 1) last = columns - 1;
        if (last < 0) continue;
        i16* row = StampRowAt(layer, y);
        const f64 ox = px - h.x0;
        for (i32 i = first; i <= last; ++i) {
            const f64 ddx = i * f64(h.dx) - ox;
            const f64 d2 = ddx * ddx + e;
            if (d2 > R2) continue;
            const f64 hh = StampSampleAt(*c.profile, std::sqrt(d2)) + zz;
            // Heights at or below the limit leave the cell alone, even where it is still unset.
            if (c.above && hh <= kStampAboveLimit) continue;
            StampWrite(row, i, hh, c.base, h.dz, c.minMode);
        }
    }
}

// The x of the crossings of the scan line with a closed polygon (four
// vertices): walks the edges from the last vertex to the first, then in
// order. False (after the retries) when no pair was found.
template <class Quad>
bool StampQuadCrossings(const Quad& q, i32 nq, f64& y, f64 raise, f64& xa, f64& xb) {
    // A line through a vertex cannot be counted reliably, so y is raised and the edges are walked
    // again. At the highest vertex this lifts the line out of the polygon and the result is false;
    // at the lowest it moves the line inside.
    for (i32 attempt = 0; attempt < kStampRaiseTries; ++attempt) {
        i32 n = 0;
        bool onVertex = false;
        f64 xs[4];
        for (i32 k = 0; k < nq; ++k) {
            const auto& a = q[(k + nq - 1) % nq];
            const auto& b = q[k];
            if (a[1] == y) onVertex = true;
            if (a[1] == b[1]) continue;
            const f64 t = (y - a[1]) / (b[1] - a[1]);
            // Both ends of an edge are excluded, so a vertex shared by two edges is not entered
            // twice; onVertex reports that case instead.
            if (t > 0.0 && t < 1.0 && n < 4) xs[n++] = a[0] + t * (b[0] - a[0]);
        }
        if (!onVertex && n >= 2) {
            xa = std::min(xs[0], xs[1]);
            xb = std::max(xs[0], xs[1]);
            return true;
        }
        if (!onVertex && n == 0) return false;
        y += raise;
    }
    return false;
}

// The columns of a span, Round at both ends; false when it misses the row.
bool StampSpanColumns(const TReliefRaster& layer, f64 xa, f64 xb, i32& first, i32& last) {
    const TReliefHeader& h = layer.header;
    const i32 columns = layer.Columns();
    // Rounding can take in a column up to half a dx outside the span, so the callers have to test
    // each cell's distance themselves.
    first = StampColumn((xa - h.x0) / h.dx, true);
    if (first < 0) first = 0;
    if (first >= columns) return false;
    last = StampColumn((xb - h.x0) / h.dx, true);
    if (last > columns - 1) last = columns - 1;
    return last >= 0;
}

// Calls visit(row, column, x, y) for every grid point of the quad's spans.
template <class Visit>
void StampScanQuad(const TReliefRaster& layer, const f64 (&q)[4][2], Visit visit) {
    const TReliefHeader& h = layer.header;
    f64 top = q[0][1], bottom = q[0][1];
    for (const auto& v : q) {
        top = std::max(top, v[1]);
        bottom = std::min(bottom, v[1]);
    }
    // The scan starts at the grid line SnapRowY returns for the highest vertex and goes down by dy
    // until it is below the quad or the grid's y0.
    const f64 first = SnapRowY(h, f32(top));
    const f64 raise = h.dy / 20.0;
    for (i32 j = 0;; ++j) {
        // A line through a vertex is raised for its crossings only: the row
        // and the heights stay those of the grid line (a raise kept for the
        // following lines let the heights drift off their rows).
        const f64 y = first - f64(j) * h.dy;
        if (!(y >= bottom) || !(y >= h.y0)) break;
        // A copy is raised here, so y still names the row and is the y that visit receives.
        f64 crossAt = y;
        f64 xa = 0, xb = 0;
        if (!StampQuadCrossings(q, 4, crossAt, raise, xa, xb)) continue;
        i32 c0 = 0, c1 = 0;
        if (!StampSpanColumns(layer, xa, xb, c0, c1)) continue;
        i16* row = StampRowAt(layer, y);
        for (i32 i = c0; i <= c1; ++i) visit(row, i, f64(h.x0) + i * f64(h.dx), y);
    }
}

// The swept quad of one segment longer than dx (z of A and B as given).
void StampSegmentCore(const StampCtx& c, const TVectorRecord& a, const TVectorRecord& b, f64 reference) {
    const TReliefHeader& h = c.layer->header;
    f32 nx = 0, ny = 0;
    SegmentNormal(nx, ny, a.x, a.y, b.x, b.y, c.radius);
    // A rectangle around the segment, reaching one normal to either side. The round ends are not
    // part of it and need point stamps.
    const f64 q[4][2] = {{f64(a.x) - nx, f64(a.y) - ny},
                         {f64(b.x) - nx, f64(b.y) - ny},
                         {f64(b.x) + nx, f64(b.y) + ny},
                         {f64(a.x) + nx, f64(a.y) + ny}};
    // The callers let only segments longer than dx through, so len2 is above 0 when it divides
    // below.
    const f64 ex = f64(b.x) - a.x, ey = f64(b.y) - a.y, len2 = ex * ex + ey * ey;
    StampScanQuad(*c.layer, q, [&](i16* row, i32 i, f64 x, f64 y) {
        const f64 t = ((x - a.x) * ex + (y - a.y) * ey) / len2;
        f64 d, z;
        // The foot of the grid point lies on the segment, and z is interpolated there. From A (0,
        // 0) with z 0 to B (10, 0) with z 5, the point (4, 3) gets t = 0.4, d = 3 and z = 2.
        // Points past an end, brought in by the rounded spans, use the nearer end point.
        if (t >= 0.0 && t <= 1.0) {
            d = std::hypot(x - (a.x + t * ex), y - (a.y + t * ey));
            z = a.value + t * (f64(b.value) - a.value);
        } else {
            const f64 da = std::hypot(x - a.x, y - a.y), db = std::hypot(x - b.x, y - b.y);
            if (db <= da) {
                d = db;
                z = b.value;
            } else {
                d = da;
                z = a.value;
            }
        }
        // The spans are rounded out to whole columns: a grid point beyond
        // the cutter's reach is not cut (as in the point stamp), else it
        // took the profile's end height and came out deeper than the tool.
        if (d > c.radius) return;
        if (c.above) z -= reference;
        const f64 hh = z + StampInterpAt(*c.profile, d);
        if (c.above && hh <= kStampAboveLimit) return;
        StampWrite(row, i, hh, c.base, h.dz, c.minMode);
    });
}

f64 StampHorizontalLength(const TVectorRecord& a, const TVectorRecord& b) {
    return std::hypot(f64(b.x) - a.x, f64(b.y) - a.y);
}

// Whether P lies left of or on the line a -> b (1) or right of it (0).
u8 StampLeftOrOn(f64 ax, f64 ay, f64 bx, f64 by, f64 px, f64 py) {
    return OrientationValue(ax, ay, bx, by, px, py) >= 0.0 ? 1 : 0;
}

}  // namespace

// Stamps the whole disc of the profile around one point, whose value is the height of the tool
// axis. A layer or profile that is not usable, or a point that is not finite, leaves the layer
// unchanged without a report.
void StampToolAtPoint(const TVectorRecord& point, u8 AboveMode, u8 MinMode, TReliefRaster& layer,
                      const TProfileCurve& profile, f32 Base, f32 Reference) {
    if (!StampUsable(layer, profile) || !StampFinitePoint(point)) return;
    const StampCtx c = StampMakeCtx(layer, profile, MinMode, AboveMode, Base);
    const f64 zz = AboveMode ? f64(point.value) - Reference : f64(point.value);
    StampPointCore(c, point.x, point.y, zz);
}

// Sweeps the segment and, if asked, caps its end. The start is not capped when the segment is
// long, so a caller that wants a round start must stamp it before.
void StampToolAlongSegment(TVectorRecord from, const TVectorRecord& to, TReliefRaster& layer,
                           const TProfileCurve& profile, u8 MinMode, u8 AboveMode, f32 Base, f32 Reference,
                           u8 capAtEnd) {
    if (!StampUsable(layer, profile) || !StampFinitePoint(from) || !StampFinitePoint(to)) return;
    const StampCtx c = StampMakeCtx(layer, profile, MinMode, AboveMode, Base);
    if (StampHorizontalLength(from, to) > layer.header.dx) {
        StampSegmentCore(c, from, to, Reference);
        if (capAtEnd) StampToolAtPoint(to, AboveMode, MinMode, layer, profile, Base, Reference);
    } else if (capAtEnd) {
        // A segment no longer than dx is not swept: one stamp at its start, at the higher of both
        // heights, stands for it, and without a cap it leaves no trace. The change stays local
        // because from is a copy.
        from.value = std::max(f32(from.value), f32(to.value));
        StampToolAtPoint(from, AboveMode, MinMode, layer, profile, Base, Reference);
    }
}

void StampToolAtPointAbove(const TVectorRecord& point, const TProfileCurve& profile, TReliefRaster& layer,
                           f32 Reference) {
    StampToolAtPoint(point, 1, 0, layer, profile, 0.0f, Reference);
}

// Caps the end in any case, also when the segment is too short to sweep, but not the start. In a
// chain of segments each start is covered by the cap of the one before; the very first is left to
// the caller.
void StampToolAlongSegmentAbove(const TVectorRecord& from, const TVectorRecord& to, TReliefRaster& layer,
                                f32 Reference, const TProfileCurve& profile) {
    if (!StampUsable(layer, profile) || !StampFinitePoint(from) || !StampFinitePoint(to)) return;
    if (StampHorizontalLength(from, to) > layer.header.dx)
        StampSegmentCore(StampMakeCtx(layer, profile, 0, 1, 0.0f), from, to, Reference);
    StampToolAtPointAbove(to, profile, layer, Reference);
}

// Joins each drawn record to the point before it and returns how many points were skipped. For
// kinds 11, 10, 10 with RoundEnds 0, the first segment is capped because another line-to follows,
// while the start and the last end stay uncapped. The caller's array is changed: kind-10 records
// get value 0.
i32 StampToolAlongRecords(TVectorRecord* records, i32 count, TReliefRaster& layer, const TProfileCurve& profile,
                          u8 MinMode, u8 AboveMode, u8 RoundEnds, f32 Base, f32 Reference) {
    i32 skipped = 0, used = 0;
    bool havePrev = false;
    TVectorRecord prev{};
    for (i32 k = 0; k < count && CamError <= 0; ++k) {
        TVectorRecord& r = records[k];
        const bool point = r.kind == 10 || r.kind == 11 || r.kind == 12 || r.kind == 13 || r.kind == 27;
        // Moves and line-to records take z 0; the others carry their z.
        const bool finite = std::isfinite(r.x) && std::isfinite(r.y) &&
                            (r.kind == 10 || r.kind == 11 || std::isfinite(r.value));
        if (point) ++used;
        // A skipped point does not replace prev, so the next drawn record is joined to the last
        // usable point and the gap is bridged by a straight segment.
        if (point && !finite) {
            ++skipped;
        } else if (r.kind == 10 || r.kind == 12) {
            if (r.kind == 10) r.value = 0.0f;
            if (havePrev) {
                // A contour's start is stamped once, when its first drawn record arrives and lies
                // elsewhere than the move.
                if (prev.kind == 11 && !SameRecordPoint2(prev, r) && RoundEnds == 1)
                    StampToolAtPoint(prev, AboveMode, MinMode, layer, profile, Base, Reference);
                // A following kind-10 record forces the cap, which fills the outer side of the
                // joint. The last record, and one followed by any other kind, goes by RoundEnds.
                const u8 cap = (k < count - 1 && records[k + 1].kind == 10) ? 1 : RoundEnds;
                StampToolAlongSegment(prev, r, layer, profile, MinMode, AboveMode, Base, Reference, cap);
            }
            prev = r;
            havePrev = true;
        } else if (r.kind == 13 || r.kind == 27) {
            // These kinds stamp nothing; they only set the start of the next segment and, unlike a
            // move, keep their z.
            prev = r;
            havePrev = true;
        } else if (r.kind == 11) {
            prev = r;
            prev.value = 0.0f;
            havePrev = true;
        }
        if (ReliefEscPressed()) CamError = 1;
    }
    // Only a list without a single usable point is reported as aborted; a list that holds no
    // points at all is not.
    if (used > 0 && skipped == used) ReliefIoState = kReliefIoAborted;
    return skipped;
}

namespace {

// One wedge at V: the points within R of V that lie, for both lines, on
// the side the side byte does not name.
void StampWedge(const StampCtx& c, u8 side, f64 vx, f64 vy, f64 ax, f64 ay, f64 bx, f64 by) {
    // The lines run from (ax, ay) to V and from V to (bx, by), and their order fixes which sector
    // is cut. With side 0, V = (0, 0), A = (0, R) and B = (R, 0) the cells with x >= 0 and y >= 0
    // are stamped.
    TReliefRaster& layer = *c.layer;
    const TReliefHeader& h = layer.header;
    const f64 R = c.radius, R2 = R * R;
    TExtent2D ext{};
    ext.min.y = f32(vy - R);
    ext.max.y = f32(vy + R);
    f64 yStart = 0, yEnd = 0;
    GridScanRange(yStart, yEnd, h, ext);
    const i32 columns = layer.Columns();
    for (i32 j = 0;; ++j) {
        const f64 y = yStart - f64(j) * h.dy;
        if (!(y >= yEnd)) break;
        const f64 e = (y - vy) * (y - vy);
        if (e <= R2) {
            const f64 half = std::sqrt(R2 - e);
            i32 first = std::max(StampColumn((vx - half - h.x0) / h.dx, false), 0);
            i32 last = std::min(StampColumn((vx + half - h.x0) / h.dx, true), columns - 1);
            if (first < columns && last >= 0) {
                i16* row = StampRowAt(layer, y);
                for (i32 i = first; i <= last; ++i) {
                    const f64 x = f64(h.x0) + i * f64(h.dx);
                    const f64 d2 = (x - vx) * (x - vx) + e;
                    if (d2 > R2) continue;
                    // Points exactly on a line count as left, so they are stamped for side 0 and
                    // left out for side 1.
                    if (StampLeftOrOn(ax, ay, vx, vy, x, y) == side || StampLeftOrOn(vx, vy, bx, by, x, y) == side)
                        continue;
                    StampWrite(row, i, StampSampleAt(*c.profile, std::sqrt(d2)), c.base, h.dz, 0);
                }
            }
        }
        if (ReliefEscPressed()) {
            CamError = 1;
            return;
        }
    }
}

}  // namespace

// Sweeps the profile on one side of each contour, always keeping the higher height, and returns
// the number of records left out. Side 0 cuts to the left of the direction of travel and side 1 to
// the right. The z values of the records are not used; heights come from the profile and Base.
i32 SweepProfileOneSide(const TVectorRecord* records, i32 count, u8 side, TReliefRaster& layer,
                        const TProfileCurve& profile, u8 RoundEnds, f32 Base) {
    // Records that are not finite points take no part.
    std::vector<TVectorRecord> recs;
    recs.reserve(std::size_t(std::max(count, 0)));
    i32 skipped = 0;
    for (i32 k = 0; k < count; ++k) {
        if (std::isfinite(records[k].x) && std::isfinite(records[k].y)) recs.push_back(records[k]);
        else ++skipped;
    }
    if (count > 0 && skipped == count) ReliefIoState = kReliefIoAborted;
    // This return comes before the progress display and the gap filling, so the layer stays
    // unchanged.
    if (!StampUsable(layer, profile)) return skipped;
    const StampCtx c = StampMakeCtx(layer, profile, 0, 0, Base);
    const TReliefHeader& h = layer.header;
    // The sign sends the offset of each quad to the side that is to be cut.
    const f64 R = profile.length, r = side == 0 ? R : -R;
    // Segments up to a quarter of dx + dy are not swept on their own; with dx = dy = 0.1 the limit
    // is 0.05. They still count in the distance search if they end in kind 10.
    const f64 threshold = (f64(h.dx) + h.dy) / 4.0;
    const i32 n = i32(recs.size());
    const bool progress = count > 100;
    if (progress) ReliefProgressBegin(count - 1);

    // Segments that end in a kind-10 record: the candidates of the distance search.
    std::vector<i32> ends;
    for (i32 k = 1; k < n; ++k)
        if (recs[std::size_t(k)].kind == 10) ends.push_back(k);

    // The quad only picks the cells; the height comes from the nearest segment of all contours
    // that has the cell's foot on it. Where contours run close together, a cell thus gets the
    // height of the closer one, whichever quad is being scanned.
    auto heightAt = [&](i16* row, i32 i, f64 x, f64 y) {
        // Starts a little beyond the reach R, so farther segments are never chosen.
        f32 best = f32((R + 1) * (R + 1));
        i32 found = -1;
        for (i32 k : ends) {
            f32 d2 = 0;
            bool inside = false;
            SegmentFootDist2(recs[std::size_t(k - 1)], recs[std::size_t(k)], d2, x, y, inside);
            if (inside && d2 < best) {
                best = d2;
                found = k;
            }
        }
        if (found < 0) return;
        const TVectorRecord& a = recs[std::size_t(found - 1)];
        const TVectorRecord& b = recs[std::size_t(found)];
        // The nearest segment alone decides the side: a cell on its excluded side is given up, and
        // no other segment is tried.
        if (StampLeftOrOn(a.x, a.y, b.x, b.y, x, y) == side) return;
        const f64 d = std::sqrt(f64(best));
        // Only heights above 0 are written, so from R outwards and where the profile is not above
        // 0 the cell stays as it was.
        const f64 hh = d >= R ? 0.0 : StampInterpAt(profile, d);
        if (hh > 0) StampWrite(row, i, hh, Base, h.dz, 0);
    };

    // Contours: from a record of kind 11 or 27 to the record before the next.
    i32 start = 0;
    // Runs one step past the last record so that the final contour is closed off too. For kinds
    // 11, 10, 10, 11, 10 the contours are 0..2, found at k = 3, and 3..4, found at k = 5.
    for (i32 k = 0; k <= n && CamError <= 0; ++k) {
        if (k < n && (k == 0 || (recs[std::size_t(k)].kind != 11 && recs[std::size_t(k)].kind != 27))) continue;
        const i32 end = k - 1;  // the contour is start .. end
        if (end > start) {
            const TVectorRecord& s0 = recs[std::size_t(start)];
            const TVectorRecord& s1 = recs[std::size_t(end)];
            // Ends closer than 0.001 count as one point: the last corner is then joined to the
            // first segment, and no round ends are made.
            const bool closed = std::hypot(f64(s0.x) - s1.x, f64(s0.y) - s1.y) < 0.001;
            // The swept segments of the contour: index of their end record.
            std::vector<i32> swept;
            for (i32 m = start + 1; m <= end; ++m) {
                const TVectorRecord& b = recs[std::size_t(m)];
                if ((b.kind == 10 || b.kind == 12) &&
                    StampHorizontalLength(recs[std::size_t(m - 1)], b) > threshold)
                    swept.push_back(m);
            }
            auto offset = [&](i32 m, f64& ox, f64& oy) {
                f32 nx = 0, ny = 0;
                const TVectorRecord& a = recs[std::size_t(m - 1)];
                const TVectorRecord& b = recs[std::size_t(m)];
                SegmentNormal(nx, ny, a.x, a.y, b.x, b.y, r);
                ox = nx;
                oy = ny;
            };
            for (std::size_t s = 0; s < swept.size() && CamError <= 0; ++s) {
                const i32 m = swept[s];
                const TVectorRecord& a = recs[std::size_t(m - 1)];
                const TVectorRecord& b = recs[std::size_t(m)];
                f64 ox = 0, oy = 0;
                offset(m, ox, oy);
                // Reaches from the segment itself to one offset on the cut side, half the width of
                // the two-sided sweep.
                const f64 q[4][2] = {{a.x, a.y}, {b.x, b.y}, {b.x + ox, b.y + oy}, {a.x + ox, a.y + oy}};
                StampScanQuad(layer, q, heightAt);
                if (ReliefEscPressed()) CamError = 1;
                // The corner at b towards the next swept segment.
                i32 next = -1;
                // Short segments are passed over, so the corner is formed with the next segment
                // that was really swept.
                if (s + 1 < swept.size()) next = swept[s + 1];
                else if (closed && !swept.empty()) next = swept[0];
                if (next >= 0) {
                    const TVectorRecord& nb = recs[std::size_t(next)];
                    // A wedge is needed only where the cut side is the outer side of the turn, as
                    // the two quads gape there: right turns or straight runs for side 0, left
                    // turns for side 1. On the inner side the quads overlap.
                    if (u8(CrossNotPositive(a.x, a.y, b.x, b.y, nb.x, nb.y) ? 1 : 0) != side) {
                        f64 px = 0, py = 0;
                        offset(next, px, py);
                        const TVectorRecord& v = b;
                        StampWedge(c, side, v.x, v.y, v.x + ox, v.y + oy, v.x + px, v.y + py);
                    }
                }
            }
            if (!closed && RoundEnds == 1 && !swept.empty() && CamError <= 0) {
                const i32 m0 = swept.front(), m1 = swept.back();
                const TVectorRecord& a = recs[std::size_t(m0 - 1)];
                const TVectorRecord& b = recs[std::size_t(m0)];
                const f64 l0 = StampHorizontalLength(a, b);
                if (l0 > 0) {
                    const f64 ux = (f64(b.x) - a.x) / l0, uy = (f64(b.y) - a.y) / l0;
                    f64 ox = 0, oy = 0;
                    offset(m0, ox, oy);
                    // The quarter disc behind the start, between the backward extension of the
                    // first segment and its offset.
                    StampWedge(c, side, a.x, a.y, a.x - ux * R, a.y - uy * R, a.x + ox, a.y + oy);
                }
                const TVectorRecord& e0 = recs[std::size_t(m1 - 1)];
                const TVectorRecord& e1 = recs[std::size_t(m1)];
                const f64 l1 = StampHorizontalLength(e0, e1);
                if (l1 > 0 && CamError <= 0) {
                    const f64 ux = (f64(e1.x) - e0.x) / l1, uy = (f64(e1.y) - e0.y) / l1;
                    f64 ox = 0, oy = 0;
                    offset(m1, ox, oy);
                    // The quarter disc beyond the end. Offset and extension are passed in the
                    // reverse order to the start, since the sector now lies ahead of the segment.
                    StampWedge(c, side, e1.x, e1.y, e1.x + ox, e1.y + oy, e1.x + ux * R, e1.y + uy * R);
                }
            }
        }
        start = k;
        if (progress) ReliefProgressShow(k);
        if (ReliefEscPressed()) CamError = 1;
    }
    // Rows come first, so the column pass sees what they filled. Both passes cover the whole layer
    // and run also after Esc has ended the loop.
    FillRowGaps(layer, 2);
    FillColumnGaps(layer, 2);
    return skipped;
}

}  // namespace quor
