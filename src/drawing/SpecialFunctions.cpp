/*
 * Edits lists of path records, works out the frame of a preview and tidies the line ends of text.
 * The record edits treat kinds 10 to 12 as path points, and SpecialValueIsMark tells a height in
 * value from a code stored there. An axis exchange takes two calls: ParseAxisCodes makes the
 * codes, and ExchangeAxesRecords applies them once the result is 0. Spike removal is layered:
 * RemoveSpikesRecords cuts the list into contours, RemoveContourSpikes runs passes over each, and
 * the header of every complete block is then worked out again. The functions that go line by line
 * share SpecialNextLine.
 */
#include "drawing/SpecialFunctions.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "foundation/files/FileChannels.h"
#include "toolpath/PathBlocks.h"

namespace quor {

f32 RoundEngravingDiameter = 0.0f;

// Both ends of the second range count: -917 and -901 are marks, -950 and -900 are not.
bool SpecialValueIsMark(f32 value) { return value <= -1000.0f || (value >= -917.0f && value <= -901.0f); }

// Returns 1 for a two-character text that does not start with a sign, 2 for an unknown letter or a
// repeated axis, otherwise 0; the first error found wins. "-x" gives axis 0 with sign -1, "XY"
// gives error 1. codes is filled even on an error, so test the result before using it.
int ParseAxisCodes(const std::array<std::string, 3>& texts, std::array<TAxisCode, 3>& codes) {
    int error = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string& t = texts[i];
        TAxisCode c;
        char letter = t.empty() ? ' ' : t[0];
        if (t.size() == 2) {
            if (t[0] == '-') c.sign = -1.0f;
            else if (t[0] != '+' && error == 0) error = 1;
            letter = t[1];
        }
        // toupper is defined only for unsigned char values and EOF, hence the cast.
        switch (std::toupper(static_cast<unsigned char>(letter))) {
            case 'X': c.axis = 0; break;
            case 'Y': c.axis = 1; break;
            case 'Z': c.axis = 2; break;
            default:
                if (error == 0) error = 2;
                break;
        }
        codes[i] = c;
    }
    if (error == 0 && (codes[0].axis == codes[1].axis || codes[0].axis == codes[2].axis ||
                       codes[1].axis == codes[2].axis))
        error = 2;
    return error;
}

void ExchangeAxesRecords(std::vector<TVectorRecord>& recs, const std::array<TAxisCode, 3>& codes) {
    for (TVectorRecord& r : recs) {
        if (r.kind < 10 || r.kind > 12) continue;
        const bool mark = r.kind != 12 && SpecialValueIsMark(r.value);
        // The old coordinates are saved first because the assignments below overwrite them one by
        // one. Codes Y, X, -Z turn (1, 2, 3) into (2, 1, -3). A mark stays in value, and an x or y
        // taken from Z then becomes 0.
        const f32 old[3] = {r.x, r.y, mark ? 0.0f : f32(r.value)};
        r.x = codes[0].sign * old[codes[0].axis];
        r.y = codes[1].sign * old[codes[1].axis];
        if (!mark) r.value = codes[2].sign * old[codes[2].axis];
    }
}

// A kind 11 record closer than d to the last kind 10 or 12 point becomes kind 10, so the contour
// runs on instead of starting anew. A kind 11 record left alone does not move the reference point.
// Returns the number joined.
i32 JoinNearbyRecords(std::vector<TVectorRecord>& recs, f32 d) {
    f64 px = -100000.0, py = -100000.0;
    i32 joined = 0;
    for (std::size_t i = 0; i < recs.size(); ++i) {
        TVectorRecord& r = recs[i];
        if (r.kind == 10 || r.kind == 12) {
            px = r.x, py = r.y;
        } else if (r.kind == 11 && i > 0 && !SpecialValueIsMark(r.value) && std::hypot(r.x - px, r.y - py) < d) {
            r.kind = 10;
            px = r.x, py = r.y;
            ++joined;
        }
    }
    return joined;
}

void RadialShiftRecords(std::vector<TVectorRecord>& recs, f32 r) {
    for (TVectorRecord& v : recs) {
        if (v.kind < 10 || v.kind > 12) continue;
        const f64 radius = std::hypot(f64(v.x), f64(v.y));
        if (!(radius > 0.0)) continue;
        // Moves the point along its ray from the origin: (3, 4) with r 5 has radius 5, so f is 2
        // and the result (6, 8). The origin itself has no direction and was skipped above.
        const f64 f = (radius + r) / radius;
        v.x = f32(v.x * f);
        v.y = f32(v.y * f);
    }
}

namespace {

f64 SpikeDistance(const TVectorRecord& a, const TVectorRecord& b) { return std::hypot(f64(a.x) - b.x, f64(a.y) - b.y); }

// One pass over the kept records; true when something was removed. After
// each step a and j move on to j and k, a removed k included (its point
// stays the place the path went on from).
bool SpikePass(const std::vector<TVectorRecord>& c, std::vector<bool>& removed, f32 d) {
    const i32 n = i32(c.size());
    auto nextKept = [&](i32 i) {
        for (++i; i < n && removed[std::size_t(i)]; ++i) {}
        return i;
    };
    bool any = false;
    // The first record is never j or k, so the start of the contour survives every pass.
    i32 a = nextKept(-1);
    if (a >= n) return false;
    i32 j = nextKept(a);
    for (i32 k = nextKept(j); k < n; k = nextKept(k)) {
        const TVectorRecord &pa = c[std::size_t(a)], &pj = c[std::size_t(j)], &pk = c[std::size_t(k)];
        if (SpikeDistance(pk, pj) < kSpikeSamePoint) {
            removed[std::size_t(k)] = true;
            // The path went from a to j and straight back: (0,0), (1,0), (0,0) with d 2 keeps only
            // the first point.
            any = true;
        } else if (SpikeDistance(pk, pa) < kSpikeSamePoint && SpikeDistance(pa, pj) < d) {
            bool near = true;
            // Records skipped here fell in earlier passes but must also lie within d of a, or a
            // long spike would vanish piece by piece from its tip. For x = 0, 1, 2, 1, 0 and d
            // 1.5, the first pass takes the tip, and the second stops because the removed 2 is too
            // far away.
            for (i32 m = a + 1; near && m < k; ++m)
                if (m != j && !(SpikeDistance(c[std::size_t(m)], pa) < d)) near = false;
            if (near) {
                removed[std::size_t(j)] = removed[std::size_t(k)] = true;
                any = true;
            }
        }
        a = j;
        j = k;
    }
    return any;
}

}  // namespace

std::vector<TVectorRecord> RemoveContourSpikes(const std::vector<TVectorRecord>& contour, bool repeat, f32 d) {
    if (contour.size() <= 2) return contour;
    std::vector<TVectorRecord> c = contour;
    std::vector<bool> removed(c.size(), false);
    // The pass comes first in the test, so it runs once even without repeat. Each successful pass
    // removes at least one more record, so the loop ends.
    while (SpikePass(c, removed, d) && repeat) {}
    std::vector<TVectorRecord> out;
    out.reserve(c.size());
    for (std::size_t i = 0; i < c.size(); ++i)
        if (!removed[i]) out.push_back(c[i]);
    return out;
}

// Holds back a header until it is complete and a contour until its end is known. The two never
// wait at the same time, so the output keeps the input order.
std::vector<TVectorRecord> RemoveSpikesRecords(const std::vector<TVectorRecord>& recs, bool repeat, f32 d,
                                               i32 contourLimit) {
    std::vector<TVectorRecord> out, pending, header;
    out.reserve(recs.size());
    bool collecting = false, inBlock = false;
    // An index, because out may reallocate while the block grows.
    std::size_t headerAt = 0;
    TExtent2D extent = EmptyPathExtent();
    auto finishContour = [&] {
        if (pending.empty()) return;
        for (const TVectorRecord& r : RemoveContourSpikes(pending, repeat, d)) {
            out.push_back(r);
            if (inBlock) WidenExtent(extent, r.x, r.y);
        }
        pending.clear();
    };
    // A header that never completed goes out as it came.
    auto flushHeader = [&] {
        if (!collecting) return;
        out.insert(out.end(), header.begin(), header.end());
        header.clear();
        collecting = false;
    };
    // Contours must be finished before this call, so that extent is complete. The header is
    // written back over the same number of records, so no position shifts.
    auto closeBlock = [&](const TVectorRecord& end) {
        const std::size_t endAt = out.size();
        out.push_back(end);
        TPathHeader h{};
        std::copy(out.begin() + std::ptrdiff_t(headerAt), out.begin() + std::ptrdiff_t(headerAt + kPathHeaderRecords),
                  h.rec);
        h[12] = end;
        CompletePathHeader(h, extent, i32(headerAt), i32(endAt));
        std::copy(h.rec, h.rec + kPathHeaderRecords, out.begin() + std::ptrdiff_t(headerAt));
        inBlock = false;
    };
    for (const TVectorRecord& r : recs) {
        const u8 k = r.kind;
        if (k == kKindExtentMin) {
            // Waiting points belong to the old block and must widen its extent before it is
            // closed; only then may extent be reset. A block still open gets an end record made
            // here.
            finishContour();
            flushHeader();
            if (inBlock) closeBlock(TVectorRecord{kKindBlockEnd, 0, 0, 0});
            header.assign(1, r);
            collecting = true;
            extent = EmptyPathExtent();
            continue;
        }
        if (collecting && (k == kKindExtentMax || k == kKindHeader6 || k == kKindHeader7 ||
                           (k >= kKindToolShape && k <= kKindToolLast))) {
            header.push_back(r);
            if (k == kKindToolLast) {
                if (header.size() == std::size_t(kPathHeaderRecords)) {
                    headerAt = out.size();
                    out.insert(out.end(), header.begin(), header.end());
                    header.clear();
                    collecting = false;
                    inBlock = true;
                } else {
                    flushHeader();
                }
            }
            continue;
        }
        flushHeader();
        switch (k) {
            case 11:
                finishContour();
                pending.push_back(r);
                break;
            case 10:
            case 12:
                // A contour at the limit is searched in pieces: with limit 3, five records go as
                // three and two, and a spike across the cut stays.
                if (i32(pending.size()) >= contourLimit) finishContour();
                pending.push_back(r);
                break;
            case kKindBlockEnd:
                finishContour();
                if (inBlock) closeBlock(r);
                else out.push_back(r);
                break;
            default:
                // Arcs, curves, points, markers and the rest stay in place.
                finishContour();
                out.push_back(r);
                break;
        }
    }
    finishContour();
    flushHeader();
    if (inBlock) closeBlock(TVectorRecord{kKindBlockEnd, 0, 0, 0});
    return out;
}

void TPreviewProjection::Project(f64 x, f64 y, f64 z, f64& px, f64& py) const {
    constexpr f64 kTurn = 0.3490658504;
    const f64 c = std::cos(kTurn), s = std::sin(kTurn);
    const f64 dx = x - cx, dy = y - cy;
    // Turns by 20 degrees about (cx, cy), then tilts by 60. A greater z lowers py: with cx and cy
    // 0, the point (0, 0, 10) gives about -8.66.
    px = cx + dx * c - dy * s;
    const f64 ty = cy + dx * s + dy * c;
    py = ty * std::cos(kTurn * 3.0) - z * std::sin(kTurn * 3.0);
}

TExtent2D PreviewBox(const TExtent3D& e, const TPreviewProjection& p, f64 aspect) {
    f64 x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (int i = 0; i < 8; ++i) {
        f64 px = 0, py = 0;
        // The bits of i choose the corner: 5 means max x, min y, max value.
        p.Project(i & 1 ? e.max.x : e.min.x, i & 2 ? e.max.y : e.min.y, i & 4 ? e.max.value : e.min.value, px, py);
        x0 = std::min(x0, px), x1 = std::max(x1, px);
        y0 = std::min(y0, py), y1 = std::max(y1, py);
    }
    // A flat box is widened to 1, which also keeps h from being zero in the division below.
    if (x1 - x0 < 1e-6) x0 -= 0.5, x1 += 0.5;
    if (y1 - y0 < 1e-6) y0 -= 0.5, y1 += 0.5;
    if (aspect > 0.0) {
        const f64 w = x1 - x0, h = y1 - y0;
        // Only the side that is too short grows, so the corners stay inside: 2 by 4 with aspect 1
        // gains 1 on the left and right.
        if (w / h < aspect) {
            const f64 grow = (h * aspect - w) / 2.0;
            x0 -= grow, x1 += grow;
        } else {
            const f64 grow = (w / aspect - h) / 2.0;
            y0 -= grow, y1 += grow;
        }
    }
    TExtent2D box{};
    box.min = TQ2RRecord{1, f32(x0), f32(y0)};
    box.max = TQ2RRecord{5, f32(x1), f32(y1)};
    return box;
}

namespace {

// The next line from at: its text and whether its end was exactly CR LF
// (false also for a last line without an end).
struct TSpecialTextLine {
    std::string_view text;
    bool crlf = false;
};
TSpecialTextLine SpecialNextLine(std::string_view s, std::size_t& at) {
    const std::size_t start = at;
    while (at < s.size() && s[at] != '\r' && s[at] != '\n') ++at;
    TSpecialTextLine line{s.substr(start, at - start), false};
    const std::size_t endStart = at;
    bool cr = false, lf = false;
    // Takes at most one CR and one LF, in either order, so a doubled LF still yields an empty
    // line.
    while (at < s.size() && ((s[at] == '\r' && !cr) || (s[at] == '\n' && !lf))) {
        (s[at] == '\r' ? cr : lf) = true;
        ++at;
    }
    line.crlf = s.substr(endStart, at - endStart) == "\r\n";
    return line;
}

}  // namespace

// in must not view out, which is cleared first. "a\nb" becomes "a\r\nb\r\n"; a missing last line
// end is added and counts as a change.
bool ConvertLineEndsText(std::string_view in, std::string& out) {
    out.clear();
    out.reserve(in.size() + in.size() / 16 + 2);
    bool changed = false;
    for (std::size_t at = 0; at < in.size();) {
        const TSpecialTextLine line = SpecialNextLine(in, at);
        out.append(line.text);
        out.append("\r\n");
        changed = changed || !line.crlf;
    }
    return changed;
}

std::string StripToAsciiText(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    for (char c : in) {
        const unsigned char b = static_cast<unsigned char>(c);
        // Control characters, line ends included, stay; zero bytes and those from 127 up go.
        if (b >= 1 && b <= 126) out.push_back(c);
    }
    return out;
}

// Bit 1 stands for a CR and bit 2 for an LF within the first 255 bytes, so 3 means both occur, not
// that they are paired.
u8 LineEndKindsOf(std::string_view head) {
    head = head.substr(0, 255);
    u8 bits = 0;
    if (head.find('\r') != std::string_view::npos) bits |= 1;
    if (head.find('\n') != std::string_view::npos) bits |= 2;
    return bits;
}

// An empty file and a failed read give 0, the same as a head without line ends.
u8 LineEndKinds(const std::string& file) {
    const i64 size = FileSizeOf(file);
    if (size <= 0) return 0;
    std::string head(std::size_t(std::min<i64>(size, 255)), '\0');
    if (!ReadFileHead(file, head.data(), i32(head.size()))) return 0;
    return LineEndKindsOf(head);
}

std::vector<std::string> FirstLines(std::string_view text, int count) {
    std::vector<std::string> lines;
    // Each text is cut to 30 bytes, but at still moves past the whole line.
    for (std::size_t at = 0; at < text.size() && int(lines.size()) < count;)
        lines.emplace_back(SpecialNextLine(text, at).text.substr(0, 30));
    return lines;
}

}  // namespace quor
