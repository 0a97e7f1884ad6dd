/*
 * Closes holes in a height raster and evens it out, in place. Gaps are filled along rows or
 * columns by one line routine that interpolates between the heights on both sides, or point by
 * point from the rows above and below. Smoothing blends the inner rows with neighbours read from a
 * window of unsmoothed copies. The raster functions do nothing while CamError is above 0.
 */
#include "relief/LayerGaps.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "foundation/base/CamState.h"

namespace quor {

namespace {

bool LgapSet(i32 v) { return v >= kReliefUnsetBelow; }

// The window of seven unsmoothed rows around the centre row.
class LgapWindow {
public:
    LgapWindow(const TReliefRaster& raster) : raster_(raster), columns_(raster.Columns()) {
        for (auto& copy : copies_) copy.assign(std::size_t(columns_), 0);
    }
    // Takes rows centre - 3 .. centre + 3: the three new ones and the others
    // carried over, all copied before they were smoothed.
    void MoveTo(i32 centre) {
        // A step of one row shifts the copies and reads a single new row, still unsmoothed because
        // it lies ahead. A jump reads all seven again, some perhaps smoothed already, so the
        // centre has to advance one by one.
        if (centre == first_ + 1) {
            std::rotate(std::begin(copies_), std::begin(copies_) + 1, std::end(copies_));
            Copy(6, centre + 3);
        } else {
            for (i32 k = 0; k < 7; ++k) Copy(k, centre - 3 + k);
        }
        first_ = centre;
    }
    // The copy of the row at offset o (-3 .. 3) from the centre.
    const i16* At(i32 o) const { return copies_[std::size_t(o + 3)].data(); }

private:
    void Copy(i32 slot, i32 row) {
        std::memcpy(copies_[std::size_t(slot)].data(), raster_.Row(row), std::size_t(columns_) * 2);
    }
    const TReliefRaster& raster_;
    i32 columns_;
    // Holds the last centre; -10 makes the first move copy all seven rows.
    i32 first_ = -10;
    std::vector<i16> copies_[7];
};

void LgapDiagonal(i16* p, const LgapWindow& w, i32 d, i32 columns) {
    const i16* below = w.At(-d);
    const i16* above = w.At(d);
    const i16* centre = w.At(0);
    for (i32 k = d; k <= columns - 1 - d; ++k) {
        const i32 a = below[k - d], b = below[k + d], e = above[k + d], f = above[k - d];
        if (!LgapSet(centre[k]) || !LgapSet(a) || !LgapSet(b) || !LgapSet(e) || !LgapSet(f)) continue;
        // The result lies halfway between the running value and the mean of the four corners: 100
        // with corners of 200 becomes 150.
        const f32 g = ((f32(a + b) / 2.0f) + (f32(e + f) / 2.0f)) / 2.0f;
        p[k] = i16(Round((f64(p[k]) + f64(g)) / 2.0));
    }
}

void LgapPair(i16* p, const i16* centre, const i16* lo, const i16* hi, i32 shift, i32 first, i32 last) {
    for (i32 k = first; k <= last; ++k) {
        const i32 a = lo[k - shift], c = hi[k + shift];
        if (!LgapSet(centre[k]) || !LgapSet(a) || !LgapSet(c)) continue;
        // The integer division drops a half towards 0: 100 with a mean of 101 gives 201 / 2 = 100.
        p[k] = i16((i32(p[k]) + Round(f64(a + c) / 2.0)) / 2);
    }
}

void LgapHorizontal(i16* p, const LgapWindow& w, i32 d, i32 columns) {
    LgapPair(p, w.At(0), w.At(0), w.At(0), d, d, columns - 1 - d);
}

void LgapVertical(i16* p, const LgapWindow& w, i32 d, i32 columns) {
    // Without a sideways shift the column range is the same for every distance.
    LgapPair(p, w.At(0), w.At(-d), w.At(d), 0, 1, columns - 2);
}

}  // namespace

void FillLineGaps(i16* line, i32 count, std::ptrdiff_t stride, i32 maximumGap) {
    enum { kBefore, kInData, kInGap } state = kBefore;
    i32 s = 0, b = 0;
    for (i32 t = 0; t < count; ++t) {
        const i32 v = line[t * stride];
        switch (state) {
        case kBefore:
            if (v > kReliefUnset) state = kInData;
            break;
        case kInData:
            // The value before the gap must be a height: after -32768 a
            // gap would be interpolated from the unset mark.
            if (v == kReliefUnset && line[(t - 1) * stride] >= kReliefUnsetBelow) {
                s = t - 1;
                b = line[s * stride];
                state = kInGap;
            }
            break;
        case kInGap:
            if (v > kReliefUnset) {
                // d is one more than the number of unset points: 10 at index 3 and 22 at index 6
                // give d = 3 and a slope of 4, so 14 and 18 go between. A wider gap stays, as does
                // one that reaches the end of the line.
                const i32 d = t - s;
                if (d <= maximumGap) {
                    const f32 m = f32(v - b) / f32(d);
                    for (i32 i = 1; i < d; ++i) line[(s + i) * stride] = i16(Round(f64(i) * f64(m) + f64(b)));
                }
                state = kInData;
            }
            break;
        }
    }
}

void FillRowGaps(TReliefRaster& raster, i32 maximumGap) {
    if (CamError > 0) return;
    for (i32 i = 0; i < raster.Rows(); ++i) FillLineGaps(raster.Row(i), raster.Columns(), 1, maximumGap);
}

void FillColumnGaps(TReliefRaster& raster, i32 maximumGap) {
    if (CamError > 0) return;
    const i32 rows = raster.Rows(), columns = raster.Columns();
    if (rows == 0 || columns == 0) return;
    // Column by column through one contiguous copy of the layer's rows.
    std::vector<i16> column(static_cast<std::size_t>(rows));
    for (i32 k = 0; k < columns; ++k) {
        for (i32 i = 0; i < rows; ++i) column[std::size_t(i)] = raster.Row(i)[k];
        FillLineGaps(column.data(), rows, 1, maximumGap);
        for (i32 i = 0; i < rows; ++i) raster.Row(i)[k] = column[std::size_t(i)];
    }
}

void FillPointGaps(TReliefRaster& raster) {
    if (CamError > 0) return;
    const i32 rows = raster.Rows(), columns = raster.Columns();
    for (i32 i = 1; i + 1 < rows; ++i) {
        const i16* upper = raster.Row(i - 1);
        const i16* lower = raster.Row(i + 1);
        i16* row = raster.Row(i);
        for (i32 k = 1; k + 1 < columns; ++k) {
            // Both neighbours must be heights, so a gap two rows high stays open and no fill feeds
            // the next one.
            if (row[k] != kReliefUnset || upper[k] <= kReliefUnset || lower[k] <= kReliefUnset) continue;
            row[k] = i16(Round((f64(upper[k]) + f64(lower[k])) / 2.0));
        }
    }
}

void SmoothLayer(TReliefRaster& raster, i32 radius) {
    if (CamError > 0) return;
    const i32 rows = raster.Rows(), columns = raster.Columns();
    // The window needs three rows on either side, so the outer three at top and bottom are never
    // smoothed.
    if (rows < 7 || columns < 3) return;
    const i32 r = std::clamp(radius, 1, 4);
    LgapWindow w(raster);
    for (i32 c = 3; c <= rows - 4; ++c) {
        w.MoveTo(c);
        i16* p = raster.Row(c);
        // Each pass halves the weight of what came before, so the order matters: with radius 1 and
        // all neighbours set, the old value keeps 1/8, the diagonals get 1/8, the horizontal pair
        // 1/4 and the vertical pair 1/2.
        LgapDiagonal(p, w, 1, columns);
        if (r > 1) LgapDiagonal(p, w, 2, columns);
        if (r > 2) LgapDiagonal(p, w, 3, columns);
        LgapHorizontal(p, w, 1, columns);
        LgapVertical(p, w, 1, columns);
        if (r > 1) {
            LgapHorizontal(p, w, 2, columns);
            LgapVertical(p, w, 2, columns);
        }
        if (r > 2) {
            LgapHorizontal(p, w, 3, columns);
            LgapVertical(p, w, 3, columns);
        }
        // Distance 4 works only along the row, as the window reaches just three rows up and down.
        if (r > 3) LgapHorizontal(p, w, 4, columns);
    }
}

}  // namespace quor
