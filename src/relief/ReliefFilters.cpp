// Relief correction filters. The spike and ball filters stream the file
// through three rows (above, at and below the row filtered; the row above
// already filtered); the median filter works on the raster in memory.
#include "relief/ReliefFilters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/base/CamState.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRasters.h"
#include "relief/ReliefStreams.h"
#include "relief/ReliefTransforms.h"

namespace quor {

namespace {

using RfRow = std::vector<i16>;

// Takes an i32, so that computed heights and raw cells can be tested alike.
inline bool RfSet(i32 v) { return v >= kReliefUnsetBelow; }

// For 2, 9, 5 the inner part gives min(9, 5) = 5 and the outer max(2, 5) = 5, the middle value,
// whatever the order of the arguments.
inline i32 RfMedian3(i32 a, i32 b, i32 c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

// The lower limit is the smallest height that counts as set, so a computed height can never turn
// into a hole.
inline i16 RfClampHeight(i32 v) { return i16(std::clamp(v, i32(kReliefUnsetBelow), 32767)); }

// Streams a relief through a three-row window: row 0 and the last row are
// written as read, every row between after filter(above, row, below).
template <typename Filter>
void RfStreamFilter(std::string_view source, std::string_view target, i32 minRows, bool filterOn, Filter filter) {
    ReliefIoState = ReliefSourceState(source);
    if (ReliefIoState != 0) return;
    TReliefInStream in(source, 1 << 18);
    TReliefHeader h{};
    if (!in.Ok() || !in.Bytes(&h, kReliefHeaderSize)) {
        ReliefIoState = kReliefIoRefused;
        return;
    }
    ValidateReliefHeader(h);
    const i32 rows = h.rows, columns = h.columns;
    // When filtering is off, the same loop runs as a plain copy, so a small relief or an unusable
    // value still yields a complete target.
    const bool filtering = filterOn && rows >= minRows;
    TReliefOutStream out(target, 1 << 18);
    if (!out.Ok()) {
        ReliefIoState = kReliefIoRewrite;
        return;
    }
    u8 head[kReliefHeaderSize];
    ReliefHeaderFileBytes(h, head);
    out.Put(head, kReliefHeaderSize);
    const i64 bytes = 2 * i64(columns);
    RfRow a(std::size_t(columns), 0), m(a), b(a);
    auto read = [&](RfRow& row) { return in.Bytes(row.data(), bytes); };
    if (filtering) ReliefProgressBegin(rows);
    i32 i = 0;
    bool whole = read(b);  // b: the next row to write or filter
    for (; whole && i < rows; ++i) {
        // The two swaps turn the three buffers round without copying cells. At i = 1 row 0 moves
        // from m to a and row 1 from b to m, and b is free for row 2. As m was filtered in place,
        // a holds the filtered row above.
        std::swap(a, m);
        std::swap(m, b);  // a: the row above (filtered), m: row i
        const bool last = i + 1 == rows;
        // The last row has nothing below it; reading on would fail and make a whole file look
        // damaged.
        if (!last && !read(b)) {
            whole = false;
            break;
        }
        if (filtering && i > 0 && !last) filter(h, a.data(), m.data(), b.data(), columns);
        out.Put(m.data(), bytes);
        if (filtering) ReliefProgressShow(i + 1);
    }
    if (!whole) {
        out.Drop();
        ReliefIoState = kReliefIoRefused;
        return;
    }
    // The target is replaced only at this point, after every row has been read and written.
    if (!out.Commit()) ReliefIoState = kReliefIoRewrite;
}

// The ball step for the point c with the pair (p, n); s the spacing, q the
// squared radius (mm).
void RfBallStep(i16& c, i32 p, i32 n, f64 dz, f64 s, f64 q) {
    if (!RfSet(c) || !RfSet(p) || !RfSet(n)) return;
    // e is the height of p in mm and f the height halfway between p and n. c lies above that
    // halfway point in plan, at distance s from each.
    const f64 e = f64(p) * dz, f = (f64(n) * dz + e) / 2.0;
    const f64 rise = f - e;
    // g is the squared distance from the middle of the chord p to n to the centre of a ball
    // through both. At zero or below the ball is too small to span the chord, and c simply takes
    // the middle height.
    const f64 g = q - (s * s + rise * rise);
    if (g <= 0) {
        c = RfClampHeight(Round(f / dz));
        return;
    }
    const f64 len = std::sqrt(s * s + rise * rise);
    // A point above the chord is held by a ball whose centre lies below it, a point under the
    // chord by one whose centre lies above; the sign of d chooses the side.
    const bool above = f64(c) > f / dz;
    const f64 d = above ? -std::sqrt(g) : std::sqrt(g);
    // The centre is found by going d from the chord's middle at right angles to the chord. x is
    // measured from p, so c stands at x = s.
    const f64 x = s - d * rise / len, z = f + d * s / len;
    const f64 h = std::sqrt(std::max(0.0, q - (s - x) * (s - x)));
    // A bump is only ever lowered and a dip only raised. With s 1, p and n 0 and radius 5, the
    // centre is at -4.899 and the ball's top at 0.101 mm, so at dz 0.001 a height of 500 becomes
    // 101 while 80 stays.
    if (above) c = RfClampHeight(std::min<i32>(c, Round((z + h) / dz)));
    else c = RfClampHeight(std::max<i32>(c, Round((z - h) / dz)));
}

}  // namespace

void SpikeFilterFile(std::string_view source, std::string_view target, i32& changed, f32 tolerance) {
    changed = 0;
    i32 count = 0;
    RfStreamFilter(source, target, kSpikeFilterMinRows, true,
                   [&](const TReliefHeader& h, const i16* a, i16* m, const i16* b, i32 columns) {
                       // The tolerance becomes a count of height steps: 0.1 mm at dz 0.001 is 100.
                       // The absolute value is needed because a negative dz passes header
                       // validation.
                       const i32 t = std::abs(Round(f64(tolerance) / f64(h.dz)));
                       const i64 t2 = 2 * i64(t);
                       for (i32 i = 1; i + 1 < columns; ++i) {
                           const i32 c = m[i];
                           const i32 n[8] = {a[i - 1], a[i], a[i + 1], m[i - 1], m[i + 1], b[i - 1], b[i], b[i + 1]};
                           if (!RfSet(c) || std::any_of(n, n + 8, [](i32 v) { return !RfSet(v); })) continue;
                           // |c - (x + y) / 2| > t, in whole numbers.
                           auto out = [&](i32 x, i32 y) { return std::abs(i64(2) * c - x - y) > t2; };
                           // The point must stand out from the mean of all four opposite pairs:
                           // row, column and both diagonals. A ridge or step edge usually agrees
                           // with the pair along its own direction and so survives.
                           if (out(m[i - 1], m[i + 1]) && out(a[i], b[i]) && out(a[i - 1], b[i + 1]) &&
                               out(a[i + 1], b[i - 1])) {
                               i32 sum = 0;
                               for (i32 v : n) sum += v;
                               // With t 100, a point of 500 among eight zeros gives 1000 > 200 for
                               // each pair and becomes 0. The row above and the left neighbour may
                               // already hold filtered heights at this point.
                               m[i] = RfClampHeight(Round(f64(sum) / 8.0));
                               ++count;
                           }
                       }
                   });
    // The count stands only when the target was written whole, so a failed run reports no changes.
    changed = ReliefIoState == 0 ? count : 0;
}

void MedianFilterRaster(TReliefRaster& raster, i32& changed, bool progress) {
    changed = 0;
    const i32 rows = raster.Rows(), columns = raster.Columns();
    if (raster.IsFloat() || rows < kMedianFilterMinRows || columns < 1) return;
    if (progress) ReliefProgressBegin(rows);
    // The raster is overwritten row by row, so the window works on copies; otherwise a replaced
    // point would influence its neighbours.
    auto copy = [&](i32 r) { return RfRow(raster.Row(r), raster.Row(r) + columns); };
    // Row medians of an edge row from its unfiltered copy.
    auto rowMedian = [&](const RfRow& v, i16* to) {
        for (i32 i = 1; i + 1 < columns; ++i) {
            const i32 l = v[std::size_t(i - 1)], c = v[std::size_t(i)], r = v[std::size_t(i + 1)];
            if (!RfSet(c) || !RfSet(l) || !RfSet(r)) continue;
            const i32 d = RfMedian3(l, c, r);
            if (d != c) {
                to[i] = i16(d);
                ++changed;
            }
        }
    };
    // The middle row of the window written into its row of the raster.
    auto middle = [&](const RfRow& a, const RfRow& m, const RfRow& b, i16* to) {
        // The first and last columns have a neighbour on one side only, so they use just the
        // median along the column.
        auto edge = [&](i32 i) {
            const i32 x = a[std::size_t(i)], c = m[std::size_t(i)], y = b[std::size_t(i)];
            if (!RfSet(c) || !RfSet(x) || !RfSet(y)) return;
            const i32 d = RfMedian3(x, c, y);
            if (d != c) {
                to[i] = i16(d);
                ++changed;
            }
        };
        edge(0);
        // A raster one column wide would otherwise have the same point counted twice.
        if (columns > 1) edge(columns - 1);
        for (i32 i = 1; i + 1 < columns; ++i) {
            const i32 c = m[std::size_t(i)], l = m[std::size_t(i - 1)], r = m[std::size_t(i + 1)];
            const i32 x = a[std::size_t(i)], y = b[std::size_t(i)];
            if (!RfSet(c) || !RfSet(l) || !RfSet(r) || !RfSet(x) || !RfSet(y)) continue;
            const i32 d = RfMedian3(l, c, r);
            if (d == c) continue;
            const i32 e = RfMedian3(x, c, y);
            if (e == c) continue;
            // Reached only when the point is the middle value neither of its row nor of its
            // column. For 90 with 10 and 20 beside it and 30 and 40 above and below, the medians
            // are 20 and 40 and the result is 30.
            to[i] = i16((d + e) / 2);
            ++changed;
        }
    };
    RfRow a = copy(0), m = copy(1), b = copy(2);
    rowMedian(a, raster.Row(0));
    middle(a, m, b, raster.Row(1));
    // r is the row entering the window from below, so the row being written is r - 1.
    for (i32 r = 3; r < rows; ++r) {
        a = std::move(m);
        m = std::move(b);
        b = copy(r);
        middle(a, m, b, raster.Row(r - 1));
        if (progress) ReliefProgressShow(r);
    }
    // b still holds the unfiltered copy of the last row, which the loop never wrote as a middle
    // row.
    rowMedian(b, raster.Row(rows - 1));
}

void MedianFilterFile(std::string_view source, std::string_view target, i32& changed) {
    changed = 0;
    ReliefIoState = ReliefSourceState(source);
    if (ReliefIoState != 0) return;
    TReliefRaster r;
    LoadReliefRecord(source, r);
    if (ReliefIoState != 0 || r.Rows() == 0) {
        if (ReliefIoState == 0) ReliefIoState = kReliefIoRefused;
        return;
    }
    i32 count = 0;
    MedianFilterRaster(r, count, true);
    // The count reaches the caller only after the raster was written successfully; until then it
    // stays 0.
    if (WriteRasterFile(r, target)) changed = count;
}

void BallFilterFile(std::string_view source, std::string_view target, f32 v) {
    const bool usable = std::isfinite(v) && v > 0.0f;
    // The given value is squared to get the radius, and the step function wants the radius
    // squared: 5 means a radius of 25 mm and q 625.
    const f64 radius = f64(v) * f64(v), q = radius * radius;
    RfStreamFilter(source, target, kBallFilterMinRows, usable,
                   [&](const TReliefHeader& h, const i16* a, i16* m, const i16* b, i32 columns) {
                       const f64 dz = h.dz, s = h.dx;
                       // Three passes in place, each working on the results of the one before:
                       // first against the rows above and below, then along the row from left to
                       // right, then back. The return pass keeps the result from leaning to one
                       // side.
                       for (i32 i = 1; i + 1 < columns; ++i) RfBallStep(m[i], a[i], b[i], dz, s, q);
                       for (i32 i = 1; i + 1 < columns; ++i) RfBallStep(m[i], m[i - 1], m[i + 1], dz, s, q);
                       for (i32 i = columns - 2; i >= 1; --i) RfBallStep(m[i], m[i + 1], m[i - 1], dz, s, q);
                   });
}

}  // namespace quor
