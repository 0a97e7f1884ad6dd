/*
 * Builds concentric circles, concentric rectangles or rounded rectangular spirals over a rectangle
 * and writes them as flat vector records. The two entry points open the output file, check the
 * numbers once, hand over to the generator of the letter, then flush and close. The generators
 * share one output state, whose penUp flag turns the next point into a move-to. Circles overrun
 * the rectangle and are clipped through a work file once the output is closed. Spiral T is built
 * only from the outside in and its file is turned round afterwards for the other direction, while
 * the other shapes have their own code for both directions.
 */
#include "clearing/ConcentricLaps.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cycles/ContourDirection.h"
#include "drawing/VectorCopies.h"
#include "exchange/Clipping.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/geometry/CurveFlattening.h"
#include "platform/PascalFile.h"
#include "relief/ReliefGuardedIo.h"

namespace quor {

namespace {

// Output behind a 2000-record buffer; penUp makes the next point a move-to.
// Points within 0.001 mm in x and y of the last one written are dropped
// when dropNear is set (move-tos are always written).
struct TLapOut {
    TFile file;
    std::vector<TVectorRecord> buffer;
    bool penUp = true;
    bool dropNear = false;
    bool havePoint = false;
    f64 lastX = 0, lastY = 0;
};

// The buffer is emptied in each case, so records offered while the file is not open are dropped
// instead of piling up.
void LapFlush(TLapOut& o) {
    if (!o.buffer.empty() && o.file.IsOpen()) {
        i32 done = 0;
        GuardedBlockWrite(o.file, o.buffer.data(), i32(o.buffer.size()), done);
    }
    o.buffer.clear();
}

void LapPoint(TLapOut& o, f64 x, f64 y) {
    const bool move = o.penUp;
    // The distance is taken from the last point written, not the last one offered, so tiny steps
    // add up: with steps of 0.0004 along x the third point, 0.0012 away, is written.
    if (!move && o.dropNear && o.havePoint && std::fabs(x - o.lastX) < 0.001 && std::fabs(y - o.lastY) < 0.001)
        return;
    // Flushing before the push keeps the buffer from growing past its record limit.
    if (i32(o.buffer.size()) >= kLetterBufferRecords) LapFlush(o);
    o.buffer.push_back(MakeRecord(move ? 11 : 10, f32(x), f32(y), 0.0f));
    o.penUp = false;
    o.havePoint = true;
    o.lastX = x;
    o.lastY = y;
}

bool LapFinite(f64 v) { return std::isfinite(v); }

// Infinite or NaN values would spoil the lap counts and end tests below. The order of the corners
// is not checked here.
bool LapUsable(f64 x1, f64 y1, f64 x2, f64 y2, f64 s) {
    return LapFinite(x1) && LapFinite(y1) && LapFinite(x2) && LapFinite(y2) && LapFinite(s) && s > 0;
}

// The most laps a rectangle can take at step-over s.
i64 LapCap(f64 x1, f64 y1, f64 x2, f64 y2, f64 s) {
    const f64 side = std::max(std::fabs(x2 - x1), std::fabs(y2 - y1));
    // A side of 100 at step 10 gives n = 12 and a cap of 13. The comparison with 1e7 comes before
    // the cast, because a double too large for i64 has no defined conversion.
    const f64 n = side / s + 2;
    return n > 1e7 ? i64(1e7) : i64(n) + 1;
}

void LapCircles(TLapOut& o, bool inward, f64 x1, f64 y1, f64 x2, f64 y2, f64 s) {
    const f64 cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    // The factor lies just above the square root of 2, so the full radius reaches past the corners
    // even of a square. For 100 x 60 it is 70.75, while the corners are 58.3 from the centre.
    const f64 big = 1.415 * std::max((x2 - x1) / 2, (y2 - y1) / 2);
    std::vector<TVectorRecord> arc(kCurveRecordsMax);
    // This count only guards against an endless loop; the radius tests below normally end the run
    // first.
    i64 left = LapCap(x1, y1, x2, y2, s) * 2;
    auto circle = [&](f64 r) {
        // Lifting the pen keeps the circles separate; without it a line would join each circle to
        // the one before.
        o.penUp = true;
        LapPoint(o, cx + r, cy);
        i16 n = 0;
        ArcToRecordsB(arc.data(), n, f32(cx + r), f32(cy), 0.0f, f32(r), f32(r), 0.0f, f32(kTwoPi));
        for (i16 i = 0; i < n; ++i) LapPoint(o, arc[i].x, arc[i].y);
    };
    if (inward) {
        for (i64 k = 0; left-- > 0; ++k) {
            // The radius is computed from k each time, so rounding errors do not add up. With big
            // 70.75 and s 10 the radii run from 70.75 down to 10.75, since 0.75 is below the limit
            // of 1.
            const f64 r = big - f64(k) * s;
            if (!(r >= 0.1 * s)) break;
            circle(r);
        }
    } else {
        for (i64 k = 1; left-- > 0; ++k) {
            // Outward the radii are multiples of the step, so the remainder ends up at the rim and
            // not at the centre. With big 70.75 and s 10 they run from 10 to 60, as 70 exceeds the
            // limit of 69.75.
            const f64 r = f64(k) * s;
            if (!(r <= big - 0.1 * s)) break;
            circle(r);
        }
    }
}

// Five points close the lap. With y pointing up they run counter-clockwise from the upper left
// corner.
void LapRectangle(TLapOut& o, f64 x1, f64 y1, f64 x2, f64 y2) {
    o.penUp = true;
    LapPoint(o, x1, y2);
    LapPoint(o, x1, y1);
    LapPoint(o, x2, y1);
    LapPoint(o, x2, y2);
    LapPoint(o, x1, y2);
}

void LapRectangles(TLapOut& o, bool inward, f64 x1, f64 y1, f64 x2, f64 y2, f64 s) {
    i64 left = LapCap(x1, y1, x2, y2, s);
    if (inward) {
        // A rectangle of 100 x 60 at step 10 gives laps of 100 x 60, 80 x 40 and 60 x 20; the next
        // would be 40 x 0 and ends the loop.
        while (left-- > 0 && x2 - x1 >= 0.1 * s && y2 - y1 >= 0.1 * s) {
            LapRectangle(o, x1, y1, x2, y2);
            x1 += s;
            y1 += s;
            x2 -= s;
            y2 -= s;
        }
        return;
    }
    // The margin d is the same on all four sides and leaves a start rectangle whose shorter side
    // is s: 100 x 60 at step 10 gives d = 25 and a start of 50 x 10. A side not longer than s
    // leaves no room and nothing is written.
    const f64 b = (x2 - x1 - s) / 2, c = (y2 - y1 - s) / 2;
    if (b <= 0 || c <= 0) return;
    const f64 d = std::min(b, c);
    f64 ix1 = x1 + d, iy1 = y1 + d, ix2 = x2 - d, iy2 = y2 - d;
    do {
        LapRectangle(o, ix1, iy1, ix2, iy2);
        ix1 -= s;
        iy1 -= s;
        ix2 += s;
        iy2 += s;
    } while (ix1 >= x1 + 0.1 * s && left-- > 0);
    LapRectangle(o, ix1, iy1, ix2, iy2);
}

// The points of a clockwise quarter circle of radius q that starts at
// (sx, sy) at angle a (the start point is not included).
void QuarterArcPoints(f64 sx, f64 sy, f64 a, f64 q, std::vector<std::pair<f64, f64>>& pts) {
    pts.clear();
    const f64 sweep = -kPi / 2;
    // The centre lies q back from the start point against direction a, so the arc begins exactly
    // where the previous line ended.
    const f64 cx = sx - q * std::cos(a), cy = sy - q * std::sin(a);
    // Rate is the number of chords per radian, four times the radius within limits. A radius of 5
    // gives 20 and so 31 chords for the quarter; the lower limit still gives 6.
    f64 rate = 2 * (q + q);
    rate = std::max(rate, 3.8197186);
    rate = std::min(rate, q + q > 500 ? 115.0 : 80.0);
    const f64 count = std::fabs(sweep) * rate;
    if (count > 2) {
        const i32 n = std::max(2, i32(std::lround(count)));
        for (i32 i = 1; i < n; ++i) {
            const f64 t = a + sweep * f64(i) / n;
            pts.emplace_back(cx + q * std::cos(t), cy + q * std::sin(t));
        }
    } else if (count >= 1.5) {
        pts.emplace_back(cx + q * std::cos(a + sweep / 2), cy + q * std::sin(a + sweep / 2));
    }
    // The end point is computed straight from the full sweep, so it does not depend on the number
    // of chords.
    pts.emplace_back(cx + q * std::cos(a + sweep), cy + q * std::sin(a + sweep));
}

void SpiralArc(TLapOut& o, f64 sx, f64 sy, f64 a, f64 q, std::vector<std::pair<f64, f64>>& pts) {
    // With no radius the caller has already written the corner itself, so there is nothing to add.
    if (q <= 0) return;
    QuarterArcPoints(sx, sy, a, q, pts);
    for (const auto& p : pts) LapPoint(o, p.first, p.second);
}

void SpiralT(TLapOut& o, f64 x1, f64 y1, f64 x2, f64 y2, f64 s, f64 rounding) {
    const f64 bx1 = x1, by1 = y1, bx2 = x2, by2 = y2;
    // A rounding that is negative or not a number counts as 0, and half of each side is the upper
    // limit so that two corners fit on one side.
    f64 q = std::min({LapFinite(rounding) ? std::max(rounding, 0.0) : 0.0, (x2 - x1) / 2, (y2 - y1) / 2});
    std::vector<std::pair<f64, f64>> pts;
    if (x2 - x1 > s / 2) {
        // This lead-in arc belongs to an imagined lap one step below the rectangle, and only its
        // points inside are written. With q below s none are inside, the pen stays up, and the
        // first point of the loop becomes the move-to.
        QuarterArcPoints(x1 + q, y1 - s, 3 * kPi / 2, q, pts);
        pts.insert(pts.begin(), {x1 + q, y1 - s});
        o.penUp = true;
        for (const auto& p : pts) {
            if (p.first >= bx1 && p.first <= bx2 && p.second >= by1 && p.second <= by2) LapPoint(o, p.first, p.second);
        }
    }
    i64 left = LapCap(x1, y1, x2, y2, s);
    while (left-- > 0 && y2 - y1 >= s / 2 && x2 - x1 >= s / 2) {
        f64 xa = x1 + q, xb = x2 - q, ya = y1 + q, yb = y2 - q;
        LapPoint(o, x1, yb);
        SpiralArc(o, x1, yb, kPi, q, pts);
        LapPoint(o, xb, y2);
        SpiralArc(o, xb, y2, kPi / 2, q, pts);
        LapPoint(o, x2, ya);
        SpiralArc(o, x2, ya, 0, q, pts);
        // The sides move in before the bottom run, top and bottom only after its corner, which
        // joins one turn to the next without a jump. For 100 x 60, step 10 and radius 5 the bottom
        // run ends at x = 15, the corner at (10, 5), and the next turn climbs at x = 10.
        x1 += s;
        x2 -= s;
        if (x2 - x1 < s / 2) break;
        q = std::min(q, (x2 - x1) / 2);
        xa = x1 + q;
        LapPoint(o, xa, y1);
        SpiralArc(o, xa, y1, 3 * kPi / 2, q, pts);
        y1 += s;
        y2 -= s;
        q = std::min(q, (y2 - y1) / 2);
        // The height may have become negative above; a negative radius must not get into the next
        // turn.
        q = std::max(q, 0.0);
    }
    if (x2 - x1 > 0 && y2 - y1 > 0) {
        LapPoint(o, x1, y2);
        LapPoint(o, x2, y2);
    }
}

struct TSpiralCorner {
    f64 x, y;
};

// Writes the corners of the proportional spiral with their rounding.
void WriteRoundedCorners(TLapOut& o, const std::vector<TSpiralCorner>& c, f64 x1, f64 y1, f64 x2, f64 y2, f64 s) {
    o.penUp = true;
    // Corners held at the centre line can fall on each other, so near points are dropped in this
    // spiral only.
    o.dropNear = true;
    const std::size_t n = c.size();
    for (std::size_t i = 0; i < n; ++i) {
        const TSpiralCorner& k = c[i];
        if (i == 0 || i + 1 == n) {
            LapPoint(o, k.x, k.y);
            continue;
        }
        // Corners close to an edge stay sharp, which includes those on the outermost turn, where
        // the distance is 0. Further in, the rounding grows with the distance from the edges.
        const f64 dx = std::min(k.x - x1, x2 - k.x), dy = std::min(k.y - y1, y2 - k.y);
        if (dx < s / 2 || dy < s / 2) {
            LapPoint(o, k.x, k.y);
            continue;
        }
        const TSpiralCorner& p = c[i - 1];
        const TSpiralCorner& nx = c[i + 1];
        const f64 inLen = std::hypot(k.x - p.x, k.y - p.y), outLen = std::hypot(nx.x - k.x, nx.y - k.y);
        if (inLen <= 0 || outLen <= 0) {
            LapPoint(o, k.x, k.y);
            continue;
        }
        // The legs are horizontal and vertical in turn, so the direction of the incoming one
        // decides which of the two distances belongs to which leg.
        const bool inHorizontal = std::fabs(k.y - p.y) <= std::fabs(k.x - p.x);
        f64 legIn = inHorizontal ? dx : dy;
        f64 legOut = inHorizontal ? dy : dx;
        // Using at most half of a leg keeps the curves of neighbouring corners from overlapping.
        if (legIn > inLen / 2) legIn = inLen / 2;
        if (legOut > outLen / 2) legOut = outLen / 2;
        const f64 ax = k.x - (k.x - p.x) / inLen * legIn, ay = k.y - (k.y - p.y) / inLen * legIn;
        const f64 bx = k.x + (nx.x - k.x) / outLen * legOut, by = k.y + (nx.y - k.y) / outLen * legOut;
        i32 segs = i32(std::max(std::lround(legIn / s), std::lround(legOut / s)));
        segs = std::clamp(segs, 2, 100);
        LapPoint(o, ax, ay);
        // A quadratic curve with the sharp corner as its control point; it starts at the point
        // just written and ends on the outgoing leg. Legs of 30 and 20 at step 5 give 6 segments.
        for (i32 j = 1; j <= segs; ++j) {
            const f64 t = f64(j) / segs, u = 1 - t;
            LapPoint(o, u * u * ax + 2 * u * t * k.x + t * t * bx, u * u * ay + 2 * u * t * k.y + t * t * by);
        }
    }
}

void SpiralC(TLapOut& o, bool inward, f64 x1, f64 y1, f64 x2, f64 y2, f64 s) {
    const f64 cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    const f64 hw = (x2 - x1) / 2, hh = (y2 - y1) / 2;
    if (!(hw > 0) || !(hh > 0)) return;
    // The longer side uses the full step and the shorter one less in proportion, so both reach the
    // centre in the same turn: 100 x 60 at step 10 gives steps of 10 and 6, five turns each.
    const f64 sx = hw >= hh ? s : s * hw / hh;
    const f64 sy = hw >= hh ? s * hh / hw : s;
    std::vector<TSpiralCorner> c;
    i64 left = LapCap(x1, y1, x2, y2, std::min(sx, sy)) + 2;
    // One bit for each side that has reached its limit (8 top, 4 right, 2 bottom, 1 left); 15 ends
    // the spiral.
    int bits = 0;
    if (inward) {
        // Top, right and bottom start one step outside because each is moved before its first use
        // in the loop.
        f64 top = y2 + sy, right = x2 + sx, bottom = y1 - sy, lft = x1;
        c.push_back({lft, bottom});
        while (left-- > 0) {
            top -= sy;
            if (top <= cy) top = cy, bits |= 8;
            c.push_back({lft, top});
            right -= sx;
            if (right <= cx) right = cx, bits |= 4;
            c.push_back({right, top});
            bottom += sy;
            if (bottom >= cy) bottom = cy, bits |= 2;
            c.push_back({right, bottom});
            lft += sx;
            if (lft >= cx) lft = cx, bits |= 1;
            c.push_back({lft, bottom});
            if (bits == 15) break;
        }
    } else {
        f64 bottom = cy - sy;
        c.push_back({cx, cy});
        if (bottom <= y1) bottom = y1, bits |= 2;
        c.push_back({cx, bottom});
        f64 right = cx + sx, top = cy + sy, lft = cx - sx;
        if (right >= x2) right = x2, bits |= 4;
        if (top >= y2) top = y2, bits |= 8;
        if (lft <= x1) lft = x1, bits |= 1;
        while (left-- > 0) {
            c.push_back({right, bottom});
            c.push_back({right, top});
            c.push_back({lft, top});
            bottom -= sy;
            if (bottom <= y1) bottom = y1, bits |= 2;
            c.push_back({lft, bottom});
            // Tested only after the bottom corner, so the last turn is finished along the edges
            // before the loop ends.
            if (bits == 15) break;
            right += sx;
            if (right >= x2) right = x2, bits |= 4;
            top += sy;
            if (top >= y2) top = y2, bits |= 8;
            lft -= sx;
            if (lft <= x1) lft = x1, bits |= 1;
        }
    }
    WriteRoundedCorners(o, c, x1, y1, x2, y2, s);
}

}  // namespace

void ConcentricLaps(TStrategyLetter letter, char direction, std::string_view outputName, f64 x1, f64 y1, f64 x2,
                    f64 y2, f64 stepOver) {
    TLapOut o;
    GuardedRewrite(o.file, outputName, 13);
    if (!o.file.IsOpen()) return;
    // Unusable numbers still leave a newly created, empty file, so no earlier content remains
    // under this name.
    const bool usable = LapUsable(x1, y1, x2, y2, stepOver);
    if (usable && letter == 'k') LapCircles(o, direction == 'A', x1, y1, x2, y2, stepOver);
    if (usable && letter == 't') LapRectangles(o, direction == 'A', x1, y1, x2, y2, stepOver);
    LapFlush(o);
    GuardedClose(o.file);
    // Clipping opens the file by name, so it has to be flushed and closed first. The clipped
    // result goes through the work file and is copied back only when the clipping reports success.
    if (usable && letter == 'k' && ReliefIoState == 0) {
        const std::string out(outputName);
        if (ClipVectorFile(out, kLapsClipFile, 0, f32(x1), f32(y1), f32(x2), f32(y2), 0.0f, 0.0f))
            CopyVectorFile(kLapsClipFile, out);
    }
}

void RoundedSpiral(TStrategyLetter letter, char direction, std::string_view outputName, f64 x1, f64 y1, f64 x2,
                   f64 y2, f64 stepOver, f64 rounding) {
    TLapOut o;
    GuardedRewrite(o.file, outputName, 13);
    if (!o.file.IsOpen()) return;
    const bool usable = LapUsable(x1, y1, x2, y2, stepOver);
    if (usable && letter == 'T') SpiralT(o, x1, y1, x2, y2, stepOver, rounding);
    if (usable && letter == 'C') SpiralC(o, direction == 'A', x1, y1, x2, y2, stepOver);
    LapFlush(o);
    GuardedClose(o.file);
    // SpiralT knows no direction and has worked from the outside in; reversing the closed file
    // gives the outward path.
    if (usable && letter == 'T' && direction != 'A' && ReliefIoState == 0) ReversePathFile(std::string(outputName));
}

}  // namespace quor
