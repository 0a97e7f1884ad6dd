/*
 * Turns the pattern settings into move-to and line-to records cut to the picture. BuildLinePattern
 * clamps a copy of the settings and picks the wave or the circle builder by kind. The wave builder
 * makes one template line, thins it if the whole would grow too large, then repeats and turns it;
 * the circle builder computes its circles directly. Both pass their points through a
 * TPatternClipper that appends to the caller's vector, so a crossing set adds to the first.
 */
#include "pictures/raster_photo/LinePattern.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

#include "foundation/base/MathConstants.h"

#include "exchange/Clipping.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/geometry/CurveFlattening.h"
#include "foundation/geometry/Geometry2D.h"

namespace quor {

namespace {

constexpr f64 kPatternDegree = 0.017453292519943295;

// Walks move-to and line-to points, clips each segment to the picture and
// appends what remains, opening a new line with a move-to wherever the
// visible part restarts.
class TPatternClipper {
public:
    TPatternClipper(std::vector<TVectorRecord>& out, f64 xmax, f64 ymax)
        : out_(out), rect_{0.0f, 0.0f, f32(xmax), f32(ymax)} {}

    // Writes no record yet: the move-to comes with the first visible segment, so a line wholly
    // outside the picture leaves nothing behind.
    void MoveTo(f64 x, f64 y) {
        x_ = x;
        y_ = y;
        newLine_ = true;
    }

    void LineTo(f64 x, f64 y) {
        TClipPoint a{x_, y_, 0.0}, b{x, y, 0.0};
        bool startOutside = false;
        const bool kept = ClipSegmentToRect(rect_, a, b, startOutside);
        // Once a line has left the picture, its next visible segment starts outside; without a new
        // move-to it would be joined to the exit point by a false stroke.
        if (startOutside) newLine_ = true;
        if (kept) {
            if (newLine_) {
                out_.push_back(MakeRecord(11, f32(a.x), f32(a.y), 0.0f));
                newLine_ = false;
            }
            out_.push_back(MakeRecord(10, f32(b.x), f32(b.y), 0.0f));
        }
        // The unclipped end is kept as the next start; taking the clipped b instead would bend the
        // following segment.
        x_ = x;
        y_ = y;
    }

    bool Full() const { return i64(out_.size()) >= kLinePatternCapacity - 1; }

private:
    std::vector<TVectorRecord>& out_;
    TClipRect rect_;
    f64 x_ = 0, y_ = 0;
    bool newLine_ = true;
};

// ---- Wave patterns -------------------------------------------------------------

// One wave line along x at y = 0 from x0 until a step reaches x1; stops at
// the template's capacity.
void BuildWaveTemplate(TLinePatternKind kind, f64 x0, f64 x1, f64 A, f64 waveLength,
                       std::vector<TVectorRecord>& t) {
    t.clear();
    t.push_back(MakeRecord(11, f32(x0), 0.0f, 0.0f));
    const f64 h = waveLength / 2;
    auto room = [&](i64 more) { return i64(t.size()) + more <= kLineTemplateCapacity; };
    auto point = [&](f64 x, f64 y) { t.push_back(MakeRecord(10, f32(x), f32(y), 0.0f)); };
    TVectorRecord piece[kCurveRecordsMax];
    i16 count = 0;
    switch (kind) {
        case TLinePatternKind::Zigzag: {
            const f64 a = A / 2;
            f64 x = x0 + h / 2;
            do {
                if (!room(2)) return;
                point(x, +a);
                x += h;
                point(x, -a);
                x += h;
            } while (x < x1);
            return;
        }
        case TLinePatternKind::Trapezoid: {
            const f64 a = A / 2;
            f64 x = x0;
            do {
                if (!room(4)) return;
                // With h = 10 and x0 = 0 the flat top runs from 3.5 to 6.5 and the flat bottom
                // from 13.5 to 16.5, which leaves 6.5 to 13.5 for the flank.
                point(x + 0.35 * h, +a);
                point(x + 0.65 * h, +a);
                x += h;
                point(x + 0.35 * h, -a);
                point(x + 0.65 * h, -a);
                x += h;
            } while (x < x1);
            return;
        }
        case TLinePatternKind::CircularArc: {
            // Stays just under a half circle over the chord h; a higher arc would bulge out beyond
            // its own ends. A wave length of 10 with A = 8 gives h = 5 and a = 2.4995 instead of
            // 4.
            const f64 a = std::fmin(A / 2, 0.4999 * h);
            // ArcPrecision is shared with other code, so the loop below leaves by break, not by
            // return, to reach the line that puts the old value back.
            const i16 savedPrecision = ArcPrecision;
            ArcPrecision = 10;
            auto arc = [&](f64 xs, f64 xm, f64 ym, f64 xe) {
                const TVectorRecord s = MakeRecord(10, f32(xs), 0.0f), m = MakeRecord(10, f32(xm), f32(ym)),
                                    e = MakeRecord(10, f32(xe), 0.0f);
                f32 radius = 0, start = 0, sweep = 0;
                ArcThrough3(s, m, e, radius, start, sweep);
                if (sweep == 0.0f) {
                    if (room(1)) point(xe, 0);
                    return room(0);
                }
                ArcToRecords(piece, count, s.x, s.y, 0.0f, radius, radius, start, sweep);
                if (!room(count)) return false;
                for (i16 k = 0; k < count; ++k) point(piece[k].x, piece[k].y);
                return true;
            };
            f64 x = x0;
            do {
                if (!arc(x, x + h / 2, +a, x + h) || !arc(x + h, x + 1.5 * h, -a, x + 2 * h)) break;
                x += 2 * h;
            } while (x < x1);
            ArcPrecision = savedPrecision;
            return;
        }
        case TLinePatternKind::QuadCurve: {
            const f64 a = A / 2;
            f64 x = x0;
            do {
                // A quadratic curve reaches half the height of its middle control point: A = 4
                // puts the control points at +2 and -2 and the crests at +1 and -1.
                const TVectorRecord p0 = MakeRecord(10, f32(x), 0.0f), p1 = MakeRecord(10, f32(x + h / 2), f32(a)),
                                    p2 = MakeRecord(10, f32(x + h), 0.0f),
                                    p3 = MakeRecord(10, f32(x + 1.5 * h), f32(-a)),
                                    p4 = MakeRecord(10, f32(x + 2 * h), 0.0f);
                if (!room(40)) return;
                QuadBezierToRecords(p0, p1, p2, 20, piece, count);
                for (i16 k = 0; k < count; ++k) point(piece[k].x, piece[k].y);
                QuadBezierToRecords(p2, p3, p4, 20, piece, count);
                for (i16 k = 0; k < count; ++k) point(piece[k].x, piece[k].y);
                x += 2 * h;
            } while (x < x1);
            return;
        }
        case TLinePatternKind::SCurve: {
            const f64 a = 0.8 * A;
            f64 x = x0;
            do {
                // One cubic curve makes the whole wave; two control points of opposite sign, close
                // together in x, give the steep middle. The crest lies near 0.23 A, well below the
                // control height of 0.8 A.
                const TVectorRecord p0 = MakeRecord(10, f32(x), 0.0f), p1 = MakeRecord(10, f32(x + 0.95 * h), f32(a)),
                                    p2 = MakeRecord(10, f32(x + h), f32(-a)),
                                    p3 = MakeRecord(10, f32(x + 2 * h), 0.0f);
                if (!room(40)) return;
                CubicBezierToRecords(p0, p1, p2, p3, 40, piece, count);
                for (i16 k = 0; k < count; ++k) point(piece[k].x, piece[k].y);
                x += 2 * h;
            } while (x < x1);
            return;
        }
        default:
            point(x1, 0);
            return;
    }
}

void BuildWavePattern(const TRasterPhotoParams& p, TLinePatternKind kind, f64 xmax, f64 ymax,
                      std::vector<TVectorRecord>& out) {
    const f64 waveLength = p.WaveLength;
    const f64 A = waveLength * p.Amplitude / 100;
    // D grows by O and x0 moves by O, so the line as a whole shifts by O / 2: wave length 10 and
    // XOffset 25 give O = 5 and a shift of 2.5, a quarter wave.
    const f64 O = waveLength * p.XOffset / 50;
    const f64 angle = f64(p.LineAngle) * kPatternDegree;
    if (p.Amplitude < 0.1f) kind = TLinePatternKind::Straight;
    const f64 cx = xmax / 2, cy = ymax / 2;
    // The two sides together exceed the diagonal, so with no offset the field still covers the
    // picture after any turn about its centre.
    const f64 D = (xmax + ymax) * 1.1 + O;
    const f64 x0 = cx - D / 2 + O, x1 = cx + D / 2;
    const f64 y0 = cy - D / 2 - A / 2, y1 = cy + D / 2 + A / 2;
    const f64 spacing = p.LineSpacing;

    std::vector<TVectorRecord> line;
    line.reserve(1024);
    BuildWaveTemplate(kind, x0, x1, A, waveLength, line);

    // Thinning: keep record 0 and every d-th so the lines stay below the limit.
    const f64 n = std::trunc((y1 - y0) / spacing) + 1;
    const f64 limit = f64(p.CrossHatch ? kLinePatternCrossLimit : kLinePatternCapacity);
    const f64 total = n * f64(line.size());
    if (total >= limit) {
        // 20,000,000 records against 16,000,000 give a step of 2, against the crossing limit of
        // 8,000,000 a step of 3. Record 0 has to stay because it is the line's move-to.
        const f64 dd = std::trunc(total / limit) + 1;
        const std::size_t d = dd >= f64(line.size()) ? line.size() : std::size_t(dd);
        std::size_t kept = 0;
        for (std::size_t i = 0; i < line.size(); i += d) line[kept++] = line[i];
        line.resize(kept);
    }

    // Repetition, rotation, crossing and clipping in one pass: the copies
    // are made, turned about the centre and clipped as they come, so only
    // the clipped pattern is held.
    TPatternClipper clip(out, xmax, ymax);
    i64 made = 0;  // records of the unclipped pattern
    // made runs on through both calls, so the crossing set gets what the first left of the
    // capacity. It counts unclipped records; clip.Full() looks at those kept.
    auto emitSet = [&](f64 turn, i64 capacity) {
        const f64 c = std::cos(turn), s = std::sin(turn);
        auto put = [&](const TVectorRecord& r, f64 lift, u8 kindOf) {
            const f64 dx = f64(r.x) - cx, dy = f64(r.y) + lift - cy;
            const f64 x = cx + dx * c - dy * s, y = cy + dx * s + dy * c;
            if (kindOf == 11) clip.MoveTo(x, y);
            else clip.LineTo(x, y);
        };
        bool forward = true;
        const std::size_t m = line.size();
        for (i64 i = 0;; ++i) {
            const f64 y = y0 + f64(i) * spacing;
            if (!(y < y1)) break;
            if (made + i64(m) > capacity || clip.Full()) return false;
            if (forward || m < 2) {
                for (std::size_t k = 0; k < m; ++k) put(line[k], y, line[k].kind);
            } else {
                // Read backwards, the last point must open the line and record 0 must be drawn to;
                // the stored kinds would lose the stroke to record 0.
                put(line[m - 1], y, 11);
                for (std::size_t k = m - 1; k-- > 0;) put(line[k], y, 10);
            }
            made += i64(m);
            if (p.Alternate) forward = !forward;
        }
        return true;
    };
    if (line.empty() || !(spacing > 0)) return;
    emitSet(angle, kLinePatternCapacity);
    if (p.CrossHatch) emitSet(angle + kPi / 2, kLinePatternCapacity);
}

// ---- Circle patterns ----------------------------------------------------------------

f64 CirclePointsPerRadian(f64 r, bool preview) {
    // The step count of a circle is 2 pi times this value: at radius 15 the preview takes 8 and so
    // 50 steps, the full pattern 40 and 251.
    if (preview) {
        if (r < 5) return 2;
        if (r < 10) return 4;
        if (r < 20) return 8;
        if (r < 50) return 16;
        if (r < 100) return 24;
        return 32;
    }
    if (r < 1) return 2;
    if (r < 2) return 4;
    if (r < 5) return 10;
    if (r < 10) return 20;
    if (r < 20) return 40;
    return 80;
}

void BuildCircleSet(const TRasterPhotoParams& p, int position, f64 xmax, f64 ymax, bool preview,
                    std::vector<TVectorRecord>& out) {
    const f64 spacing = std::fmax(f64(p.LineSpacing), xmax / 4000);
    const f64 corner = p.CornerDistance;
    // Moves a corner centre out diagonally until it lies CornerDistance from the picture's corner:
    // 10 gives about 7.07 in x and in y.
    const f64 c = corner / std::sqrt(2.0);
    const f64 left = -c, right = xmax + c, bottom = -c, top = ymax + c;
    // Positions count by rows from the top left: 6 gives column 2 and row 1, the middle of the
    // right edge.
    const int column = (position - 1) % 3, row = (position - 1) / 3;
    const f64 mx = column == 0 ? left : column == 1 ? (left + right) / 2 : right;
    const f64 my = row == 0 ? top : row == 1 ? (bottom + top) / 2 : bottom;
    f64 first, limit;
    if (corner > 0) {
        first = corner + spacing;
        limit = std::hypot(right - left, top - bottom);
    } else {
        first = spacing / 2;
        limit = std::hypot(xmax, ymax);
    }
    // The angle where a circle opens and closes. It points away from the picture for the eight
    // centres on the border, so the seam falls outside; for the centre itself the seams line up to
    // the left.
    const f64 start = position <= 3 ? kPi / 2 : position <= 5 ? kPi : position == 6 ? 0.0 : 1.5 * kPi;
    if (!(spacing > 0) || !std::isfinite(first) || !std::isfinite(limit)) return;
    TPatternClipper clip(out, xmax, ymax);
    bool ccw = true;
    // A picture far longer than wide (a damaged header) would make millions
    // of circles that each leave a few records: the points computed are
    // bounded as well as the records kept.
    i64 circles = 0, points = 0;
    for (f64 r = first; r < limit; r = first + f64(++circles) * spacing) {
        if (clip.Full() || points > kPatternCirclePointBudget) return;
        const f64 g = CirclePointsPerRadian(r, preview);
        const f64 sweep = ccw ? 2 * kPi : -2 * kPi;
        i64 steps = std::llround(2 * kPi * g);
        if (steps > kPatternCirclePointsMax) steps = kPatternCirclePointsMax;
        points += steps;
        clip.MoveTo(mx + r * std::cos(start), my + r * std::sin(start));
        // The angle advances by 1 / g, which does not divide the full turn evenly: at g = 8 the
        // last of 50 steps starts at 6.125, and the closing LineTo covers the rest up to 2 pi.
        for (i64 k = 1; k < steps; ++k) {
            const f64 a = start + (ccw ? 1 : -1) * f64(k) / g;
            clip.LineTo(mx + r * std::cos(a), my + r * std::sin(a));
        }
        clip.LineTo(mx + r * std::cos(start + sweep), my + r * std::sin(start + sweep));
        if (p.Alternate) ccw = !ccw;
    }
}

}  // namespace

bool BuildLinePattern(const TRasterPhotoParams& params, f32 xmax, f32 ymax, bool preview,
                      std::vector<TVectorRecord>& out) {
    out.clear();
    // The record as the dialogs hold it: a damaged spacing or wave length
    // would never end the repetition or the template.
    TRasterPhotoParams p = params;
    ClampRasterPhotoParams(p);
    if (!(xmax > 0) || !(ymax > 0) || !std::isfinite(xmax) || !std::isfinite(ymax)) return true;
    const i16 kind = p.PatternKind;
    try {
        if (kind >= 1 && kind <= 6) {
            BuildWavePattern(p, TLinePatternKind(kind), xmax, ymax, out);
        } else if (kind >= 10 && kind <= 18) {
            const int position = kind - 9;
            BuildCircleSet(p, position, xmax, ymax, preview, out);
            if (p.CrossHatch) {
                // The opposite centre by position; entry 0 is unused. Position 5, the centre, has
                // no opposite and is crossed with circles about 8, the middle of the bottom edge.
                static constexpr int kMirror[10] = {0, 9, 8, 7, 6, 8, 4, 3, 2, 1};
                BuildCircleSet(p, kMirror[position], xmax, ymax, preview, out);
            }
        }
    } catch (const std::bad_alloc&) {
        out.clear();
        out.shrink_to_fit();
        return false;
    }
    return true;
}

bool WritePatternFile(std::string_view file, const std::vector<TVectorRecord>& records) {
    TFile f;
    Assign(f, file);
    Rewrite(f, i32(sizeof(TVectorRecord)));
    if (!f.IsOpen()) return false;
    bool ok = true;
    const std::size_t chunk = std::size_t(1) << 20;
    for (std::size_t at = 0; at < records.size() && ok; at += chunk) {
        const i32 want = i32(std::min(chunk, records.size() - at));
        i32 done = 0;
        BlockWrL(f, records.data() + at, want, done);
        ok = done == want;
    }
    // Comparing CamError around Close makes an error raised while closing count as a failed write,
    // while one that stood there before does not.
    const i32 before = CamError;
    Close(f);
    return ok && CamError == before;
}

}  // namespace quor
