/*
 * Converts between vector records and the text of CADD macro files, in memory only. For writing, a
 * TMcrWriter takes the records one by one in job order, because each line it writes starts at the
 * point it remembers from the record before. For reading, ReadMcrText splits the text into lines,
 * takes numbers through TMcrNumbers and turns circles and arcs into short line-tos. The end code
 * in the result is shared with the number reader, and setting it stops the reading.
 */
#include "exchange/CaddMcr.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "exchange/IllustratorImport.h"
#include "exchange/PlainTextRuns.h"
#include "foundation/base/MathConstants.h"

namespace quor {

namespace {

constexpr f64 kMcrTwoPi = 6.283185307179586476925;

void McrAdd(std::vector<TVectorRecord>& out, u8 kind, f64 x, f64 y) {
    out.push_back(TVectorRecord{kind, f32(x), f32(y), 0.0f});
}

// Segments of the arc about (cx, cy) from angle s by sweep w.
void McrArcSegments(f64 cx, f64 cy, f64 r, f64 s, f64 w, int resolution, bool withMove,
                    std::vector<TVectorRecord>& out) {
    const f64 a = std::max(1, resolution);
    if (withMove) McrAdd(out, 11, cx + r * std::cos(s), cy + r * std::sin(s));
    // Steps are 1/resolution radians and the exact end point is added last, so the last segment
    // takes up the remainder. A quarter turn (1.5708) at resolution 10 gives n = 16: points at 0.1
    // to 1.5 radians, then the end at 1.5708.
    const long n = std::lround(std::fabs(w * a));
    if (n > 2) {
        const f64 step = (w < 0 ? -1.0 : 1.0) / a;
        for (long k = 1; k < n; ++k) McrAdd(out, 10, cx + r * std::cos(s + f64(k) * step), cy + r * std::sin(s + f64(k) * step));
    } else {
        // A short arc still gets its middle point, so it does not collapse into a single chord.
        McrAdd(out, 10, cx + r * std::cos(s + w / 2), cy + r * std::sin(s + w / 2));
    }
    McrAdd(out, 10, cx + r * std::cos(s + w), cy + r * std::sin(s + w));
}

// Numbers of one line read one after the other.
struct TMcrNumbers {
    std::string_view line;
    std::size_t at = 0;
    i16* end = nullptr;
    f64 Next() {
        while (at < line.size() && !PlainNumberChar(line[at])) ++at;
        std::size_t stop = at;
        while (stop < line.size() && stop - at < std::size_t(kMcrNumberMax) && PlainNumberChar(line[stop])) ++stop;
        f64 v = 0;
        const bool read = stop > at && PlainRunToReal(line.substr(at, stop - at), v);
        at = stop;
        if (!read) {
            // A missing number never hides an earlier number error. It reads as 0, and the command
            // in hand is still carried out with that 0 before the reading ends.
            if (*end == kMcrEnded) *end = kMcrMissingNumber;
            return 0;
        }
        if (!std::isfinite(v) || std::fabs(v) > kMcrLargestMm) {
            *end = kMcrNumberError;
            return 0;
        }
        return v;
    }
};

}  // namespace

// In a text of 9 characters the point is at index 5 and the decimals at 6 to 8. "   12.500" is cut
// to "   12.5"; "   12.000" loses all three decimals and, through resize(5), the point as well.
std::string McrNumber(f64 v) {
    if (std::isnan(v)) v = 0;
    char text[64];
    const int n = std::snprintf(text, sizeof text, "%9.3f", v);
    // snprintf returns the length the full text would have had, so a huge value must be clamped to
    // what the buffer holds.
    std::string s(text, std::size_t(std::clamp(n, 0, int(sizeof text) - 1)));
    // Only a text of the full width loses its trailing zeros: a longer one
    // keeps all its decimals.
    if (s.size() == 9 && s[8] == '0') {
        s.resize(8);
        if (s[7] == '0') {
            s.resize(7);
            if (s[6] == '0') s.resize(5);
        }
    }
    const std::size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? s : s.substr(first);
}

std::string TMcrWriter::Opening() const {
    return "UN,M;\r\nOD,--,RB,--,MO,OR,--,TS,J,L,!;\r\nYC,  0;\r\nLC, 15;\r\nLT,  0;\r\nLW,  0;\r\n";
}

std::string TMcrWriter::Closing() const { return "PU;\r\nRB,++;\r\nOD,++;\r\nOR,--;\r\nTS,J,L,!;\r\nUN,M;\r\n"; }

std::string TMcrWriter::Record(const TVectorRecord& r) {
    switch (r.kind) {
    case 10:
    case 12: {
        // The text must be built before lastX and lastY change, as it needs the old point as its
        // start. Kind 12 becomes an ordinary line without its value.
        std::string s = "LI, " + McrNumber(lastX) + ", " + McrNumber(lastY) + ";\r\n    " + McrNumber(r.x) + ", " +
                        McrNumber(r.y) + ";\r\n";
        lastX = r.x;
        lastY = r.y;
        return s;
    }
    case 11:
        lastX = r.x;
        lastY = r.y;
        return {};
    case 128: {
        // Rounding and clamping happen in floating point, because converting an out-of-range value
        // or a NaN to int is undefined.
        const f64 x = std::isnan(r.x) ? 0.0 : std::round(f64(r.x));
        const int n = int(std::clamp(x, 0.0, f64(kMcrLayerMax)));
        // The layer starts at 0, matching the "YC,  0" of Opening, so a first marker for layer 0
        // writes nothing.
        if (n == layer) return {};
        layer = n;
        return "YC,  " + std::to_string(n) + ";\r\n";
    }
    default: return {};
    }
}

void McrArcThrough(f64 x1, f64 y1, f64 x2, f64 y2, f64 x3, f64 y3, int resolution, bool withMove,
                   std::vector<TVectorRecord>& out) {
    // The circumcentre by the determinant formula, relative to the first
    // point for precision.
    const f64 bx = x2 - x1, by = y2 - y1, cx = x3 - x1, cy = y3 - y1;
    const f64 d = 2 * (bx * cy - by * cx);
    const f64 scale = std::max({std::fabs(bx), std::fabs(by), std::fabs(cx), std::fabs(cy), 1e-300});
    // The limit grows with the square of the size, as d does, so the test works alike for small
    // and large arcs. Three equal points give d = 0 and are caught here, before the division by d.
    if (!std::isfinite(d) || std::fabs(d) <= 1e-12 * scale * scale) return;  // on one line
    const f64 b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    const f64 h = x1 + (cy * b2 - by * c2) / d, k = y1 + (bx * c2 - cx * b2) / d;
    const f64 r = std::hypot(x1 - h, y1 - k);
    const f64 s = std::atan2(y1 - k, x1 - h), e = std::atan2(y3 - k, x3 - h);
    // The sign of turn tells which way the points run: positive is counter-clockwise. For (1,0),
    // (0,1), (-1,0) it is 2, with s = 0 and e = pi. The sweep is first 3 pi and is then brought
    // down to pi, passing through the second point.
    const f64 turn = (y1 - y2) * x3 - (x1 - x2) * y3 + y2 * x1 - y1 * x2;
    f64 w = turn > 0 ? e - s + kMcrTwoPi : e - s - kMcrTwoPi;
    if (w > kMcrTwoPi) w -= kMcrTwoPi;
    if (w < -kMcrTwoPi) w += kMcrTwoPi;
    McrArcSegments(h, k, r, s, w, resolution, withMove, out);
}

TMcrRead ReadMcrText(std::string_view text, int resolution) {
    std::vector<std::string_view> lines;
    ForEachAiLine(text, [&](std::string_view l) { lines.push_back(l); });
    TMcrRead out;
    bool hasLast = false;
    f64 lastX = 0, lastY = 0;
    // Compares as f32 because the records store f32; comparing at f64 could add a needless move
    // between joined lines.
    auto atLast = [&](f64 x, f64 y) { return hasLast && f32(x) == f32(lastX) && f32(y) == f32(lastY); };
    for (std::size_t k = 0; k < lines.size() && out.end == kMcrEnded; ++k) {
        const std::string_view line = lines[k];
        if (line.size() < 2) continue;
        const char a = char(std::toupper(u8(line[0]))), b = char(std::toupper(u8(line[1])));
        TMcrNumbers here{line, 2, &out.end};
        auto following = [&](std::size_t n) {
            // A line past the end of the text reads as empty, so its numbers are reported as
            // missing.
            return TMcrNumbers{k + n < lines.size() ? lines[k + n] : std::string_view(), 0, &out.end};
        };
        if (a == 'L' && b == 'I') {
            const f64 x1 = here.Next(), y1 = here.Next();
            TMcrNumbers next = following(1);
            const f64 x2 = next.Next(), y2 = next.Next();
            // Leaving before anything is added drops the whole command; records of earlier
            // commands stay in the result.
            if (out.end == kMcrNumberError) break;
            if (!atLast(x1, y1)) McrAdd(out.records, 11, x1, y1);
            McrAdd(out.records, 10, x2, y2);
            lastX = x2, lastY = y2, hasLast = true;
            // The second line belongs to this command and must not be looked at as a command of
            // its own.
            ++k;
        } else if (a == 'P' && b == 'O') {
            const f64 x = here.Next(), y = here.Next();
            if (out.end == kMcrNumberError) break;
            McrAdd(out.records, 11, x, y);
            // A point is a move followed by a line-to of zero length.
            McrAdd(out.records, 10, x, y);
            lastX = x, lastY = y, hasLast = true;
        } else if (a == 'C' && b == '2') {
            const f64 x1 = here.Next(), y1 = here.Next();
            TMcrNumbers next = following(1);
            const f64 x2 = next.Next(), y2 = next.Next();
            if (out.end == kMcrNumberError) break;
            const f64 mx = (x1 + x2) / 2, my = (y1 + y2) / 2, r = std::hypot(x2 - x1, y2 - y1) / 2;
            McrArcSegments(mx, my, r, 0, kMcrTwoPi, resolution, true, out.records);
            // The circle starts and ends at angle 0, not at a given point. A diameter from (0,0)
            // to (0,10) has its centre at (0,5) and leaves the position at (5,5).
            lastX = mx + r, lastY = my, hasLast = true;
            ++k;
        } else if (a == 'A' && b == '3') {
            const f64 x1 = here.Next(), y1 = here.Next();
            TMcrNumbers second = following(1), third = following(2);
            const f64 x2 = second.Next(), y2 = second.Next(), x3 = third.Next(), y3 = third.Next();
            if (out.end == kMcrNumberError) break;
            const std::size_t before = out.records.size();
            McrArcThrough(x1, y1, x2, y2, x3, y3, resolution, !atLast(x1, y1), out.records);
            // Points on one line add no records, and the last position must then stay as it was.
            if (out.records.size() > before) {
                lastX = out.records.back().x, lastY = out.records.back().y, hasLast = true;
            }
            k += 2;
        } else if ((a == 'Y' && b == 'C') || (a == 'L' && b == 'C')) {
            here.Next();  // the layer or line colour: read, no further effect
        }
    }
    return out;
}

}  // namespace quor
