/*
 * Finds closed contours made of arcs that together form one circle and replaces each with a move,
 * a single full arc and a closing line-to. MergeCircleContourRecords cuts the list into contours,
 * CircleOfContour tests each one, and whatever fails the test is copied unchanged. The file
 * version wraps this with reading and writing back.
 */
#include "exchange/CircleContours.h"

#include <cmath>
#include <string>
#include <vector>

#include "exchange/FileExchangeServices.h"

namespace quor {

namespace {

constexpr f32 kCircleFullSweep = 6.2831855f;
constexpr std::size_t kCircleMinRecords = 2, kCircleMaxRecords = 8;

// The centre, radius and direction may be half filled when ok is false, so they count only when it
// is true.
struct TCircleFound {
    bool ok = false;
    f64 cx = 0, cy = 0, r = 0;
    bool ccw = true;
};

// Whether records [first, last) form one circle; see the header.
TCircleFound CircleOfContour(const std::vector<TVectorRecord>& in, std::size_t first, std::size_t last, f64 tol) {
    TCircleFound c;
    f64 x = in[first].x, y = in[first].y;
    bool haveArc = false;
    for (std::size_t i = first + 1; i < last; ++i) {
        const TVectorRecord& r = in[i];
        if (r.kind == 13) {
            const f64 rad = r.x, s = r.y, w = r.value;
            if (!std::isfinite(rad) || !std::isfinite(s) || !std::isfinite(w) || rad <= 0 || w == 0) return c;
            // An arc record holds radius, start angle and sweep but no centre, which follows from
            // the current point: at (10,0) with radius 5 and angle 0 it is (5,0). The position
            // must therefore be carried along through every record.
            const f64 cx = x - rad * std::cos(s), cy = y - rad * std::sin(s);
            // The first arc sets the circle; later ones must agree in centre, radius and
            // direction.
            if (!haveArc) {
                c.cx = cx;
                c.cy = cy;
                c.r = rad;
                c.ccw = w > 0;
                haveArc = true;
            } else if (std::hypot(cx - c.cx, cy - c.cy) > tol || std::fabs(rad - c.r) > tol || (w > 0) != c.ccw) {
                return c;
            }
            x = cx + rad * std::cos(s + w);
            y = cy + rad * std::sin(s + w);
        } else {
            x = r.x;
            y = r.y;
        }
    }
    if (!haveArc) return c;
    // Line-tos must lie on the circle, and the contour must close.
    for (std::size_t i = first; i < last; ++i)
        if (in[i].kind != 13 && std::fabs(std::hypot(in[i].x - c.cx, in[i].y - c.cy) - c.r) > tol) return c;
    if (std::hypot(x - in[first].x, y - in[first].y) > tol) return c;
    c.ok = true;
    return c;
}

}  // namespace

std::vector<TVectorRecord> MergeCircleContourRecords(const std::vector<TVectorRecord>& in, f32 tolerance) {
    std::vector<TVectorRecord> out;
    out.reserve(in.size());
    // A tolerance that is negative or not a number becomes 0, which demands exact agreement.
    const f64 tol = std::isfinite(tolerance) && tolerance > 0 ? f64(tolerance) : 0.0;
    std::size_t i = 0;
    while (i < in.size()) {
        if (in[i].kind != 11) {
            out.push_back(in[i++]);
            continue;
        }
        // A contour is a move with the line-tos and arcs directly after it; a record of another
        // kind ends it.
        std::size_t end = i + 1;
        while (end < in.size() && (in[end].kind == 10 || in[end].kind == 13)) ++end;
        const std::size_t n = end - i;
        const TCircleFound c = n >= kCircleMinRecords && n <= kCircleMaxRecords ? CircleOfContour(in, i, end, tol)
                                                                                 : TCircleFound{};
        if (!c.ok) {
            out.insert(out.end(), in.begin() + std::ptrdiff_t(i), in.begin() + std::ptrdiff_t(end));
        } else {
            const TVectorRecord& m = in[i];
            out.push_back(m);
            // The full arc starts at the angle of the original move, so the circle begins where
            // the contour did.
            const f32 start = f32(std::atan2(f64(m.y) - c.cy, f64(m.x) - c.cx));
            out.push_back(TVectorRecord{13, f32(c.r), start, c.ccw ? kCircleFullSweep : -kCircleFullSweep});
            // Ends exactly on the start point, free of the rounding in the arc's f32 numbers.
            out.push_back(TVectorRecord{10, m.x, m.y, m.value});
        }
        i = end;
    }
    return out;
}

void MergeCircleContours(const std::string& file, f32 tolerance) {
    std::vector<TVectorRecord> recs;
    if (!ReadWholeFile(file, recs)) return;
    const std::vector<TVectorRecord> out = MergeCircleContourRecords(recs, tolerance);
    WriteRecordsAside(file, i32(sizeof(TVectorRecord)), out.data(), i64(out.size()), false);
}

}  // namespace quor
