/*
 * Fills a rectangle with flat clearing passes and writes them to a record file.
 * ClearRectangleByLetter creates the file, checks the numbers and hands the rectangle to one
 * generator; BoxCornerEllipseSpiral does the same for the spiral alone. The generators do no file
 * work themselves: they pass points to LetterPoint, which makes each a move-to or a line-to by the
 * shared penUp flag and sends full buffers to the file. A generator sets penUp where it wants a
 * lift. The entry functions must call LetterFlush before closing, because the last points are
 * still in memory then.
 */
#include "clearing/LetterStrategies.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/base/MathConstants.h"
#include "foundation/files/VectorRecords.h"
#include "platform/PascalFile.h"
#include "relief/ReliefGuardedIo.h"

namespace quor {

namespace {

// The output of a letter: records behind a buffer of 2000, and the pen-up
// flag that makes the next point a move-to.
struct TLetterOut {
    TFile file;
    std::vector<TVectorRecord> buffer;
    bool penUp = true;
};

// The buffer is emptied whether or not the write succeeded, so after a file error the passes run
// on without the memory growing.
void LetterFlush(TLetterOut& o) {
    if (!o.buffer.empty() && o.file.IsOpen()) {
        i32 done = 0;
        GuardedBlockWrite(o.file, o.buffer.data(), i32(o.buffer.size()), done);
    }
    o.buffer.clear();
}

// Flushing before the push keeps the buffer at kLetterBufferRecords or less. Clearing penUp makes
// the following points line-tos until a generator sets the flag again.
void LetterPoint(TLetterOut& o, f64 x, f64 y) {
    if (i32(o.buffer.size()) >= kLetterBufferRecords) LetterFlush(o);
    o.buffer.push_back(MakeRecord(o.penUp ? 11 : 10, f32(x), f32(y), 0.0f));
    o.penUp = false;
}

// Each round writes two lines, the second backwards; the link down the side is cut too, since
// penUp is left alone. With y1 = 0, y2 = 10 and s = 4 the lines lie at 10, 6 and 2, and -2 ends
// the loop.
void LetterLinesH(TLetterOut& o, f64 x1, f64 y1, f64 x2, f64 y2, f64 s) {
    for (;;) {
        LetterPoint(o, x1, y2);
        LetterPoint(o, x2, y2);
        y2 -= s;
        if (y2 < y1) break;
        LetterPoint(o, x2, y2);
        LetterPoint(o, x1, y2);
        y2 -= s;
        if (!(y2 >= y1)) break;
    }
}

void LetterLinesI(TLetterOut& o, f64 x1, f64 y1, f64 x2, f64 y2, f64 s) {
    do {
        o.penUp = true;
        LetterPoint(o, x1, y2);
        LetterPoint(o, x2, y2);
        y2 -= s;
    } while (y2 >= y1);
}

void LetterLinesV(TLetterOut& o, f64 x1, f64 y1, f64 x2, f64 y2, f64 s) {
    for (;;) {
        LetterPoint(o, x1, y2);
        LetterPoint(o, x1, y1);
        x1 += s;
        if (x1 > x2) break;
        LetterPoint(o, x1, y1);
        LetterPoint(o, x1, y2);
        x1 += s;
        if (!(x1 <= x2)) break;
    }
}

void LetterLinesW(TLetterOut& o, f64 x1, f64 y1, f64 x2, f64 y2, f64 s) {
    do {
        o.penUp = true;
        LetterPoint(o, x1, y1);
        LetterPoint(o, x1, y2);
        x1 += s;
    } while (x1 <= x2);
}

// Inward, a lap ends at its lower left corner and the next starts at its own upper left one, so a
// slanted link takes the place of the later lap's left side.
void LetterLaps(TLetterOut& o, bool inward, f64 x1, f64 y1, f64 x2, f64 y2, f64 s) {
    if (inward) {
        LetterPoint(o, x1, y1);
        f64 lx1 = x1, ly1 = y1, lx2 = x2, ly2 = y2;
        do {
            LetterPoint(o, x1, y2);
            LetterPoint(o, x2, y2);
            LetterPoint(o, x2, y1);
            LetterPoint(o, x1, y1);
            lx1 = x1, ly1 = y1, lx2 = x2, ly2 = y2;
            x1 += s;
            y1 += s;
            x2 -= s;
            y2 -= s;
        } while (!(x2 - x1 < 0.1 * s || y2 - y1 < 0.1 * s));
        // A last lap more than 2 s wide and high leaves its middle farther
        // than s from every lap (up to a tenth of s wide): a line along the
        // middle, from the last lap's corner, takes it.
        const f64 ix1 = lx1 + s, iy1 = ly1 + s, ix2 = lx2 - s, iy2 = ly2 - s;
        // Example: 10 by 4.05 with s = 1 gives laps of 10 by 4.05 and 8 by 2.05. The next would be
        // 0.05 high, under a tenth of s, so the loop stops and a line at half height runs from 2
        // to 8 along X.
        if (ix2 > ix1 && iy2 > iy1) {
            if (ix2 - ix1 >= iy2 - iy1) {
                LetterPoint(o, ix1, (iy1 + iy2) / 2);
                LetterPoint(o, ix2, (iy1 + iy2) / 2);
            } else {
                LetterPoint(o, (ix1 + ix2) / 2, iy1);
                LetterPoint(o, (ix1 + ix2) / 2, iy2);
            }
        }
        return;
    }
    // The central lap is s wide across the shorter side and keeps the difference of the sides
    // along the other. For 20 by 10 and s = 2, d is 4 and the laps lie 4, 2 and 0 from the edges.
    // A rectangle no more than s wide or high gets no passes.
    const f64 b = (x2 - x1 - s) / 2, c = (y2 - y1 - s) / 2;
    if (b <= 0 || c <= 0) return;
    const f64 d = std::min(b, c);
    f64 ix1 = x1 + d, iy1 = y1 + d, ix2 = x2 - d, iy2 = y2 - d;
    LetterPoint(o, ix1, iy1);
    do {
        LetterPoint(o, ix2, iy1);
        LetterPoint(o, ix2, iy2);
        LetterPoint(o, ix1, iy2);
        LetterPoint(o, ix1, iy1);
        ix1 -= s;
        iy1 -= s;
        ix2 += s;
        iy2 += s;
    } while (ix1 >= x1 + 0.1 * s);
    // The lap on the edges themselves is written apart from the loop, which stops within a tenth
    // of s of them. It needs a fifth point because it starts at the lower right corner and the
    // bottom side would otherwise be left to the slanted link.
    LetterPoint(o, x2, y1);
    LetterPoint(o, x2, y2);
    LetterPoint(o, x1, y2);
    LetterPoint(o, x1, y1);
    LetterPoint(o, x2, y1);
}

void LetterPairs(TLetterOut& o, bool inward, f64 x1, f64 y1, f64 x2, f64 y2, f64 s) {
    if (inward) {
        // The middle must be taken before the loop moves y1 and y2 towards each other.
        const f64 m = (y1 + y2) / 2;
        do {
            o.penUp = true;
            LetterPoint(o, x1, y2);
            LetterPoint(o, x2, y2);
            o.penUp = true;
            LetterPoint(o, x2, y1);
            LetterPoint(o, x1, y1);
            y1 += s;
            y2 -= s;
        } while (y2 - y1 >= 0.1 * s);
        o.penUp = true;
        LetterPoint(o, x1, m);
        LetterPoint(o, x2, m);
        return;
    }
    const f64 b = (y2 - y1 - s) / 2;
    if (b <= 0) return;
    f64 g = y1 + b, k = y2 - b;
    // The lower line runs right and the upper one left, the reverse of the inward pairs. In both
    // cases the side still to be cleared lies to the right of the run.
    auto pair = [&](f64 lower, f64 upper) {
        o.penUp = true;
        LetterPoint(o, x1, lower);
        LetterPoint(o, x2, lower);
        o.penUp = true;
        LetterPoint(o, x2, upper);
        LetterPoint(o, x1, upper);
    };
    do {
        pair(g, k);
        g -= s;
        k += s;
    } while (g >= y1 + 0.1 * s);
    // The last pair may stop up to 1.1 s short of the edges: a pair on the
    // edges themselves where it stopped more than s short.
    const f64 last = g + s;
    // For a height of 10.1 and s = 2 the pairs start 4.05 and 2.05 from the edges; 2.05 is more
    // than s, so the edge pair is added. For a height of 10 the last pair is exactly 2 away and
    // nothing is added.
    if (last - y1 > s) pair(y1, y2);
}

// ---- Spirals -------------------------------------------------------------------------

struct TLetterSpiral {
    TLetterOut* out = nullptr;
    bool clipped = false;  // L: points clamped into the rectangle
    f64 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // 0 while the last point was inside, 1 after the first point outside, 2 after further ones;
    // only zero or not zero is tested.
    i32 clampState = 0;
    f64 boundaryX = 0, boundaryY = 0;
};

// A stretch outside is replaced by a lift between two boundary points. In a rectangle from 0 to 10
// both ways, the points (9,5), (11,6), (12,8), (9,9) become a line to (10,6), a move-to at (10,8)
// and a line to (9,9).
void LetterSpiralPoint(TLetterSpiral& sp, f64 x, f64 y) {
    TLetterOut& o = *sp.out;
    if (!sp.clipped) {
        LetterPoint(o, x, y);
        return;
    }
    const f64 cxp = std::clamp(x, sp.x1, sp.x2), cyp = std::clamp(y, sp.y1, sp.y2);
    if (cxp == x && cyp == y) {
        if (o.penUp && sp.clampState != 0) {
            LetterPoint(o, sp.boundaryX, sp.boundaryY);
        }
        sp.clampState = 0;
        LetterPoint(o, x, y);
        return;
    }
    if (sp.clampState == 0) {
        LetterPoint(o, cxp, cyp);
        o.penUp = true;
        sp.clampState = 1;
    } else {
        sp.clampState = 2;
    }
    sp.boundaryX = cxp;
    sp.boundaryY = cyp;
}

// The elliptic spiral over the rectangle: inscribed (scale 1), or scaled
// about the centre; clipped to the rectangle when asked. snap puts a centre
// within 0.1 of an axis on it.
void LetterSpiral(TLetterOut& o, bool clipped, bool inward, f64 x1, f64 y1, f64 x2, f64 y2, f64 s, f64 e,
                  f64 scale, bool snap) {
    f64 cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    if (snap && std::fabs(cx) < 0.1) cx = 0;
    if (snap && std::fabs(cy) < 0.1) cy = 0;
    const f64 a = (x2 - x1) / 2 * scale, b = (y2 - y1) / 2 * scale;
    if (!(a > 0) || !(b > 0)) return;
    const bool chord = !(e > kConstantChordAngleStep);
    // Target chord length. A step of 2c / (ra + rb) radians on the mean radius (ra + rb) / 2 gives
    // a chord of about c: with both radii 50 and c = 0.5 the step is 0.01. Small radii are held to
    // about 15 degrees a step.
    const f64 c = std::min(0.5, 10 * std::max(s, (x2 - x1 + y2 - y1) / 1000));
    // Growth of each semi-axis per radian of turning.
    const f64 perRadian = s / kTwoPi;
    // The larger semi-axis changes by s per turn and the smaller in proportion, so the ellipse
    // keeps its shape. With a = 50, b = 25 and s = 2 a turn changes them by 2 and 1.
    const f64 ga = a >= b ? perRadian : perRadian * a / b;
    const f64 gb = a >= b ? perRadian * b / a : perRadian;
    const f64 sign = inward ? -1.0 : 1.0;
    TLetterSpiral sp;
    sp.out = &o;
    sp.clipped = clipped;
    sp.x1 = x1;
    sp.y1 = y1;
    sp.x2 = x2;
    sp.y2 = y2;
    // Outward the larger semi-axis starts at s / 2 and the smaller one in
    // proportion, so that both reach the enclosing ellipse together and the
    // last lap stays inside the rectangle.
    f64 ra = inward ? a : (a >= b ? s / 2 : s / 2 * a / b);
    f64 rb = inward ? b : (a >= b ? s / 2 * b / a : s / 2);
    f64 t = 0;
    auto stepNow = [&]() {
        if (!chord) return e;
        const f64 sum = ra + rb;
        return sum > 0 ? std::min(2 * c / sum, 0.2617994) : 0.2617994;
    };
    // One turn at the present radii. The angle t is shared with the spiral loop, so lap and spiral
    // join where the other left off.
    auto fullLap = [&]() {
        f64 turned = 0;
        while (turned < kTwoPi) {
            LetterSpiralPoint(sp, cx + ra * std::cos(t), cy + rb * std::sin(t));
            const f64 st = stepNow();
            t += sign * st;
            if (t >= kTwoPi) t -= kTwoPi;
            if (t < 0) t += kTwoPi;
            turned += st;
        }
    };
    // The unclipped spiral first runs the outer ellipse once, as its radii shrink from the first
    // step on. The clipped one skips this lap, which would lie outside the rectangle.
    if (inward) {
        if (!clipped) fullLap();
    } else if (clipped) {
        LetterPoint(o, cx, cy);
    }
    for (;;) {
        if (inward ? ra < 0 : ra >= a) break;
        LetterSpiralPoint(sp, cx + ra * std::cos(t), cy + rb * std::sin(t));
        const f64 st = stepNow();
        t += sign * st;
        if (t >= kTwoPi) t -= kTwoPi;
        if (t < 0) t += kTwoPi;
        ra += sign * st * ga;
        rb += sign * st * gb;
    }
    if (!inward && !clipped) {
        // The closing lap on the enclosing ellipse itself, not one step past it.
        ra = std::min(ra, a);
        rb = std::min(rb, b);
        fullLap();
    }
}

// ---- Rays ------------------------------------------------------------------------------

void LetterRays(TLetterOut& o, TStrategyLetter letter, f64 x1, f64 y1, f64 x2, f64 y2, f64 s) {
    const f64 cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    const f64 a = (x2 - x1) / 2, b = (y2 - y1) / 2;
    const f64 big = std::max(a, b);
    if (!(big > 0)) return;
    // As many rays as steps of s fit the circle of the larger half side: 50 and s = 2 give 157.08,
    // so 157 rays. The cap keeps the conversion to an integer in range, and a quotient that
    // overflows gives one ray.
    const f64 turns = kTwoPi / (s / big);
    i64 n = std::isfinite(turns) ? i64(std::nearbyint(std::min(turns, 1e7))) : 1;
    if (n < 1) n = 1;
    const bool toBoundary = letter == 'O' || letter == 'P';
    const bool zigzag = letter == 'M' || letter == 'O';
    for (i64 k = 0; k < n; ++k) {
        const f64 t = kTwoPi * (1.0 - f64(k) / f64(n));
        f64 rx = cx + a * std::cos(t), ry = cy + b * std::sin(t);
        // The ray's end point goes in by value, so it may also be the output. If no side is met,
        // the point on the ellipse stays.
        if (toBoundary) ClipRayToRectangle(cx, cy, rx, ry, x1, y1, x2, y2, rx, ry);
        if (!zigzag) {
            o.penUp = true;
            LetterPoint(o, cx, cy);
            LetterPoint(o, rx, ry);
        } else if (k % 2 == 0) {
            LetterPoint(o, cx, cy);
            LetterPoint(o, rx, ry);
        } else {
            LetterPoint(o, rx, ry);
            LetterPoint(o, cx, cy);
        }
    }
}

bool LetterFinite(f64 v) { return std::isfinite(v); }

}  // namespace

// The ray is centre + t * (dx, dy), with t = 1 at the given point. From (50,30) in a 100 by 60
// rectangle through (60,60), the right side is met at y = 180 and rejected; the top is met at t =
// 1, giving (60,60). The slack keeps rounding from losing a hit on a corner, and the clamp puts it
// back on the side. A point equal to the centre has no direction and gives false.
bool ClipRayToRectangle(f64 cx, f64 cy, f64 px, f64 py, f64 x1, f64 y1, f64 x2, f64 y2, f64& outX, f64& outY) {
    const f64 dx = px - cx, dy = py - cy;
    constexpr f64 kRaySlack = 1e-9;
    // The sides in order right, top, left, bottom: vertical ones by x.
    const struct {
        bool vertical;
        f64 at;
    } sides[4] = {{true, x2}, {false, y2}, {true, x1}, {false, y1}};
    for (const auto& side : sides) {
        const f64 d = side.vertical ? dx : dy;
        if (d == 0) continue;
        const f64 t = (side.at - (side.vertical ? cx : cy)) / d;
        if (!(t > 0)) continue;
        if (side.vertical) {
            const f64 y = cy + t * dy;
            if (y < y1 - kRaySlack || y > y2 + kRaySlack) continue;
            outX = side.at;
            outY = std::clamp(y, y1, y2);
        } else {
            const f64 x = cx + t * dx;
            if (x < x1 - kRaySlack || x > x2 + kRaySlack) continue;
            outX = std::clamp(x, x1, x2);
            outY = side.at;
        }
        return true;
    }
    return false;
}

void ClearRectangleByLetter(TStrategyLetter letter, char direction, std::string_view outputName, f64 x1, f64 y1,
                            f64 x2, f64 y2, f64 stepOver, f64 angleStep) {
    TLetterOut o;
    GuardedRewrite(o.file, outputName, 13);
    if (!o.file.IsOpen()) return;
    const f64 s = stepOver;
    // Tested after the file is created, so unusable values still replace an old file with an empty
    // one. A step of 0 would keep the line loops from ending.
    const bool usable = LetterFinite(x1) && LetterFinite(y1) && LetterFinite(x2) && LetterFinite(y2) &&
                        LetterFinite(s) && s > 0;
    const bool inward = direction == 'A';
    if (usable) {
        switch (letter) {
            case 'H': LetterLinesH(o, x1, y1, x2, y2, s); break;
            case 'I':
            case 'h': LetterLinesI(o, x1, y1, x2, y2, s); break;
            case 'V': LetterLinesV(o, x1, y1, x2, y2, s); break;
            case 'W':
            case 'v': LetterLinesW(o, x1, y1, x2, y2, s); break;
            case 'R': LetterLaps(o, inward, x1, y1, x2, y2, s); break;
            case 'S': LetterPairs(o, inward, x1, y1, x2, y2, s); break;
            case 'K': LetterSpiral(o, false, inward, x1, y1, x2, y2, s, angleStep, 1.0, true); break;
            // At 1.415, just above the square root of 2, the ellipse encloses the corners, so the
            // clipped spiral reaches them.
            case 'L': LetterSpiral(o, true, inward, x1, y1, x2, y2, s, angleStep, 1.415, true); break;
            case 'M':
            case 'N':
            case 'O':
            case 'P': LetterRays(o, letter, x1, y1, x2, y2, s); break;
            default: break;
        }
    }
    LetterFlush(o);
    GuardedClose(o.file);
}

void BoxCornerEllipseSpiral(char direction, std::string_view outputName, f64 x1, f64 y1, f64 x2, f64 y2,
                            f64 stepOver, f64 angleStep) {
    TLetterOut o;
    GuardedRewrite(o.file, outputName, 13);
    if (!o.file.IsOpen()) return;
    const bool usable = LetterFinite(x1) && LetterFinite(y1) && LetterFinite(x2) && LetterFinite(y2) &&
                        LetterFinite(stepOver) && stepOver > 0;
    // Unclipped, the spiral leaves the box: for 100 by 60 the semi-axes are about 70.7 and 42.4.
    if (usable)
        LetterSpiral(o, false, direction == 'A', x1, y1, x2, y2, stepOver, angleStep, kBoxCornerEllipseScale, false);
    LetterFlush(o);
    GuardedClose(o.file);
}

}  // namespace quor
