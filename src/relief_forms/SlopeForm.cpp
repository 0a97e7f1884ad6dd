/*
 * Fills the inside of the selected contours with a sloping surface, either a plane through three
 * points or a surface led by the edges of four corners. Both fills load the contours, then compute
 * heights span by span from the walk in ReliefFormFrame and store them through StoreFormHeight.
 * Refusals travel in CamError, so ReportSlopeRefusal has to run after a fill, before the code is
 * overwritten.
 */
#include "relief_forms/SlopeForm.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/Geometry2D.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefToolKit.h"
#include "relief_forms/ReliefFormFrame.h"

namespace quor {

namespace {

// The contours of the selection; CamError kSlopeTooFewRecords for three
// records or fewer.
bool SlpLoad(std::vector<TVectorRecord>& records) {
    TExtent2D extent{};
    i32 count = 0;
    LoadSelectionWithExtent(records, extent, count);
    if (count <= 3) {
        CamError = kSlopeTooFewRecords;
        return false;
    }
    records.resize(std::size_t(count));
    return true;
}

// The four-point surface's height on the scan line at x from the sorted
// crossings of the edge lines (x, z); coincident points are passed over.
f64 SlpInterpolate(const std::vector<std::array<f64, 2>>& s, f64 x) {
    const std::size_t n = s.size();
    std::size_t k = n - 1;
    for (std::size_t i = 0; i + 1 < n; ++i)
        if (s[i][0] >= x) {
            k = i;
            break;
        }
    // Takes the pair around x, or the outermost pair when x lies outside, which then extends that
    // line. At least two points are needed. With (0, 1) and (4, 3), x 1 gives 1 + 1 * 2 / 4 = 1.5.
    std::size_t a = k == 0 ? 0 : k - 1, b = k == 0 ? 1 : k;
    // The next distinct point beyond b, else the previous one before a.
    while (b + 1 < n && s[b][0] == s[a][0]) ++b;
    while (a > 0 && s[b][0] == s[a][0]) --a;
    // All points share one x, so there is no slope to divide by and the larger of the two heights
    // is used.
    if (s[b][0] == s[a][0]) return std::max(s[a][1], s[b][1]);
    return s[a][1] + (x - s[a][0]) * (s[b][1] - s[a][1]) / (s[b][0] - s[a][0]);
}

}  // namespace

bool SlopeIsThreePoint(const TSlopePoints& points) {
    // The test is exact: one non-zero number in P4 is enough to make the form four-point.
    const TVectorRecord& p = points[3];
    return p.x == 0 && p.y == 0 && p.value == 0;
}

void FillSlope3Layer(TSlopePoints p, TReliefRaster& layer, i32& rowIndex) {
    std::vector<TVectorRecord> records;
    if (!SlpLoad(records)) return;
    TExtent3D relief{};
    WorkReliefExtent(relief, false);
    const TExtent2D extent{TQ2RRecord{1, relief.min.x, relief.min.y}, TQ2RRecord{5, relief.max.x, relief.max.y}};
    f64 riseX = 0, riseY = 0, a = 0, b = 0;
    if (!CircleThrough3Alt(p[0], p[1], p[2], p[0].value, p[1].value, p[2].value, extent, riseX, riseY, &a, &b)) {
        CamError = kSlopeNoPlane;
        return;
    }
    // The slopes themselves: the same plane, and a relief one column or one
    // row wide divides by nothing.
    const f64 c = f64(p[0].value) - (a * p[0].x + b * p[0].y);
    const f64 dz = layer.header.dz;
    const i32 columns = layer.Columns();
    WalkContourSpanRanges(std::move(records), layer, rowIndex, [&](const TFormSpan& s) {
        // A single column would make the divisor of step zero.
        if (s.first == s.last) return;
        // The heights are taken at the exact crossings and spread evenly over the rounded columns.
        // With a 0.1, b and c 0 and crossings 1.2 and 2.8 on columns 2 to 6, zl is 0.12, step 0.04
        // and column 4 gets 0.2.
        const f64 zl = a * s.xLeft + b * s.scanY + c, zr = a * s.xRight + b * s.scanY + c;
        const f64 step = (zr - zl) / f64(s.last - s.first);
        for (i32 j = s.first; j <= s.last; ++j)
            StoreFormHeight(s.row, j, columns, zl + step * f64(j - s.first), dz, false);
    });
}

void FillSlope4Layer(TSlopePoints p, TReliefRaster& layer, i32& rowIndex) {
    // Refused only when all three comparisons hold, and before the contours are loaded.
    if (p[0].x >= p[1].x && p[2].x < p[3].x && p[3].y < p[0].y) {
        CamError = kSlopeNoPlane;
        return;
    }
    std::vector<TVectorRecord> records;
    if (!SlpLoad(records)) return;
    // The pairs go round the outline P1, P2, P4, P3; the diagonals are not used.
    const std::array<std::array<std::size_t, 2>, 4> edges = {{{0, 1}, {1, 3}, {2, 3}, {0, 2}}};
    const f64 dx = layer.header.dx, dz = layer.header.dz, x0 = layer.header.x0;
    const i32 columns = layer.Columns();
    WalkContourSpanRanges(std::move(records), layer, rowIndex, [&](const TFormSpan& s) {
        if (s.xLeft == s.xRight) return;
        std::vector<std::array<f64, 2>> found;
        for (const auto& e : edges) {
            const TVectorRecord &S = p[e[0]], &T = p[e[1]];
            // A level edge has no single crossing with a scan line and would divide by zero.
            if (T.y == S.y) continue;
            const f64 t = (s.scanY - S.y) / (f64(T.y) - S.y);
            found.push_back({S.x + t * (f64(T.x) - S.x), S.value + t * (f64(T.value) - S.value)});
        }
        if (found.size() < 2) return;
        // Ascending x, the later of equal points first; beyond 10000 none.
        std::vector<std::array<f64, 2>> sorted;
        std::vector<bool> taken(found.size(), false);
        for (;;) {
            f64 best = kNoCrossingX;
            std::size_t at = found.size();
            for (std::size_t k = 0; k < found.size(); ++k)
                if (!taken[k] && found[k][0] <= best) {
                    best = found[k][0];
                    at = k;
                }
            if (at == found.size()) break;
            taken[at] = true;
            sorted.push_back(found[at]);
        }
        if (sorted.size() < 2) return;
        for (i32 j = s.first; j <= s.last; ++j)
            StoreFormHeight(s.row, j, columns, SlpInterpolate(sorted, x0 + f64(j) * dx), dz, true);
    });
}

void ReportSlopeRefusal() {
    // A code such as 1, set when Esc stops the walk, matches neither branch and shows no text.
    if (CamError == kSlopeTooFewRecords) {
        ShowInfo(MessageText(kMsgSlopeTooFewRecords, -39) + " " + MessageText(kMsgSlopeTooFewRecords2, -39));
        CamError = 0;
    } else if (CamError == kSlopeNoPlane) {
        ShowInfo(MessageText(kMsgSlopeNoPlane, -39));
        CamError = 0;
    }
}

}  // namespace quor
