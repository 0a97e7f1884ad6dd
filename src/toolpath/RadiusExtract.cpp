#include "toolpath/RadiusExtract.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/VectorRecords.h"
#include "toolpath/CorrFiles.h"
#include "toolpath/CorrectionPrep.h"

namespace quor {

namespace {

constexpr i32 kRadiusExtractBlock = 1024;
constexpr f32 kRadiusExtractDuplicate = 0.001f;
constexpr f64 kEndNear = 8e-4;
// A stretch where the tool's room falls short of its radius by no more
// than this (mm) still counts as fitting: a tool exactly as wide as a gap
// passes it, although the miter joins of fine arcs make the offsets
// overlap there by some 1e-5. A deeper stretch ends the path where the
// room is exactly the radius, so that the pieces on either side meet.
constexpr f64 kShallow = 1e-4;
constexpr std::size_t kSecondBufferRecords = 4259;
constexpr std::size_t kCrossingListPoints = 8192;
constexpr i16 kReadFailed = 1011;
// How far the path's points round a convex corner may lie outside the arc
// of the tool radius round the corner's vertex (its chords touch the arc).
constexpr f64 kCornerExcess = 4e-4;
// The most steps a corner's arc is split into.
constexpr i32 kCornerStepsMax = 1024;
// A fan whose steps' offsets meet farther than this outside the arc keeps
// its steps: splitting them would move the path by as much toward what the
// core never saw.
constexpr f64 kCornerSplitLimit = 0.002;

// A buffered reader of one work file.
template <class Rec>
class BlockReader {
public:
    BlockReader(const char* name, i32 size) : file_(name, size, CorrIoFamily::Guarded) {
        buf_.resize(kRadiusExtractBlock);
    }
    bool Open() { return file_.Reset(); }
    // The next record where it lies in the buffer, valid until the next
    // call; null at the end or on a failed read (then failed() is set).
    const Rec* Next() {
        if (pos_ == fill_) {
            if (failed_) return nullptr;
            fill_ = file_.BlockRead(buf_.data(), kRadiusExtractBlock);
            pos_ = 0;
            if (CorrIoState != 0 && fill_ == 0) failed_ = true;
            if (fill_ == 0) return nullptr;
        }
        return &buf_[std::size_t(pos_++)];
    }
    bool Next(Rec& r) {
        const Rec* p = Next();
        if (p) r = *p;
        return p != nullptr;
    }
    bool failed() const { return failed_; }
    // Records in the file; 0 when it cannot be told.
    i64 Size() { return file_.Size(); }
    void Close() { file_.Close(); }

private:
    WorkFile file_;
    std::vector<Rec> buf_;
    i32 pos_ = 0, fill_ = 0;
    bool failed_ = false;
};

// A buffered writer that keeps its last record back at every flush and
// drops a point that repeats the last written one.
class PathWriter {
public:
    PathWriter(const std::string& name, bool draw) : file_(name, 13, CorrIoFamily::Guarded), draw_(draw) {
        buf_.reserve(kRadiusExtractBlock);
    }
    // Written over: the path of the last run is about as long, and a file
    // cut to nothing before it is written again is sent to the disk at once.
    bool Open() { return file_.RewriteOver(); }
    // The fields are written one by one where they go: a record put
    // together on the stack and copied whole is read back across the
    // narrower stores that made it, and the copy waits for them.
    void Put(u8 kind, f32 x, f32 y, f32 value, f32 tol, bool keepRepeats) {
        if (any_ && !keepRepeats && std::fabs(x - lastX_) <= tol && std::fabs(y - lastY_) <= tol) return;
        lastX_ = x;
        lastY_ = y;
        any_ = true;
        TVectorRecord& r = buf_.emplace_back();
        r.kind = kind;
        r.x = x;
        r.y = y;
        r.value = value;
        if (draw_) {
            if (kind == 11) CorrMoveTo(x, y);
            else CorrLineTo(x, y);
        }
        if (i32(buf_.size()) >= kRadiusExtractBlock) Flush(false);
    }
    void Flush(bool all) {
        i32 n = i32(buf_.size());
        i32 put = all ? n : n - 1;
        if (put > 0 && !failed_ && file_.BlockWrite(buf_.data(), put) < put) failed_ = true;
        if (all) buf_.clear();
        else buf_.erase(buf_.begin(), buf_.begin() + put);
    }
    bool Close() { return file_.Close(); }
    bool failed() const { return failed_; }

private:
    WorkFile file_;
    std::vector<TVectorRecord> buf_;
    f32 lastX_ = 0.0f, lastY_ = 0.0f;
    bool any_ = false;
    bool draw_;
    bool failed_ = false;
};

struct RatioPoint {
    f64 x, y;
    f32 ratio;
};

// The offset line of a segment: its start moved by the offset, its
// direction the segment's own.
struct OffsetLine {
    f64 x, y, dx, dy;
};

struct TRadiusExtractCrossing {
    CorrPoint at;    // on the b offset
    CorrPoint foot;  // on the segment, later the rest piece's end
};

enum class Ev : u8 { StartOut, StartIn, Point, Enter, Leave, EndOut, EndIn };

struct SecondRecord {
    u8 kind;
    CorrPoint p;
};

// A path point made at a fan's point, moved as if that point lay on the
// corner's vertex.
CorrPoint OnVertexFan(CorrPoint x, const TCorrFanMark* m) {
    if (!m) return x;
    return {x.x + (m->vx - m->x), x.y + (m->vy - m->y)};
}

bool SameFan(const TCorrFanMark& a, const TCorrFanMark& b) {
    return a.vx == b.vx && a.vy == b.vy && a.start == b.start && a.turn == b.turn && a.steps == b.steps;
}

// The steps of the polygon round a corner at distance d: every step's chord
// touches the arc of radius d round the vertex, its corners lie at most
// kCornerExcess outside it, and it takes no fewer steps than the fan.
i32 CornerSteps(const TCorrFanMark& m, f64 d) {
    const f64 widest = 2.0 * std::acos(d / (d + kCornerExcess));
    const f64 need = std::ceil(std::fabs(m.turn) / widest);
    return i32(std::clamp<f64>(need, f64(m.steps), f64(std::min(2 * m.steps, kCornerStepsMax))));
}

// Corner i (0 .. n - 1) of that polygon: between the chords that touch the
// arc at i and i + 1 steps from the fan's first direction.
CorrPoint CornerPoint(const TCorrFanMark& m, f64 d, i32 i, i32 n) {
    const f64 step = m.turn / n;
    const f64 a = m.start + (f64(i) + 0.5) * step;
    const f64 at = d / std::cos(step / 2.0);
    return {m.vx + at * std::cos(a), m.vy + at * std::sin(a)};
}

// The fan's steps meet at most kCornerSplitLimit outside the arc.
bool FineFan(const TCorrFanMark& m, f64 d) {
    return d * (1.0 / std::cos(std::fabs(m.turn) / m.steps / 2.0) - 1.0) <= kCornerSplitLimit;
}

TCorrVertex LineBetween(CorrPoint a, CorrPoint b) {
    TCorrVertex v{};
    v.x = a.x;
    v.y = a.y;
    SetSegmentTo(v, b);
    return v;
}

// The point where the ratio r is reached between p and q. A point of a
// shallow stretch (its ratio a little below r, still counted as fitting)
// may lie on the outer side: the point is then p itself, never one beyond.
CorrPoint Lerp(const RatioPoint& p, const RatioPoint& q, f64 u) {
    u = std::clamp(u, 0.0, 1.0);
    return {p.x + u * (q.x - p.x), p.y + u * (q.y - p.y)};
}

// Where the ray from a segment's end through the path point q meets the
// offset line g at ratio r. A point of a shallow stretch lies nearer the
// segment than g: the ray would meet g beyond it, far beyond where the ray
// runs nearly along a long segment (from the far end of a sliver toward
// the apex where its room closes), and there it lies in the room of
// another segment. Such a point is taken as it is.
// (TryIntersectLines of the line from the end through q with g, written
// out on scalars: the same operations in the same order. A point passed as
// a pair is stored in halves and loaded whole, and the load waits.)
CorrPoint RadiusExtractOnOffsetLine(f64 fromX, f64 fromY, const RatioPoint& q, const OffsetLine& g, f64 r) {
    if (f64(q.ratio) < r) return {q.x, q.y};
    const f64 adx = q.x - fromX, ady = q.y - fromY;
    const f64 cross = adx * g.dy - ady * g.dx;
    if (cross == 0.0) return {q.x, q.y};
    const f64 t = ((g.x - fromX) * g.dy - (g.y - fromY) * g.dx) / cross;
    return {fromX + t * adx, fromY + t * ady};
}

// The walk of one segment at ratio limit r along the offset line g: emits
// the path points with their value and the kind of event, and tells
// whether it ended where the tool fits. The tool does not fit where the
// ratio is r or below; a stretch of such points whose ratio nowhere falls
// below r by more than the shallow limit counts as fitting (in: the class
// of each point, filled here).
inline f64 Fraction(f64 ratio, f64 r) { return r > 0.0 ? ratio / r : 1.0; }

template <class Emit>
bool WalkSegment(const std::vector<RatioPoint>& pts, const TCorrVertex& p, const OffsetLine& g, f64 r, f64 shallow,
                 bool skip, std::vector<u8>& in, Emit&& emit) {
    const i32 v = i32(pts.size()) - 1;
    in.assign(pts.size(), 0);
    for (i32 k = 0; k <= v;) {
        if (!(f64(pts[std::size_t(k)].ratio) <= r)) {
            ++k;
            continue;
        }
        i32 e = k;
        f64 low = f64(pts[std::size_t(k)].ratio);
        while (e + 1 <= v && f64(pts[std::size_t(e + 1)].ratio) <= r) low = std::min(low, f64(pts[std::size_t(++e)].ratio));
        if (low < shallow)
            for (i32 q = k; q <= e; ++q) in[std::size_t(q)] = 1;
        k = e + 1;
    }
    bool outside;
    const RatioPoint& p0 = pts[0];
    if (!in[0]) {
        emit(u8(11), RadiusExtractOnOffsetLine(p.x, p.y, p0, g, r), 1.0, Ev::StartOut);
        outside = true;
    } else {
        if (!skip) emit(u8(11), CorrPoint{p0.x, p0.y}, Fraction(p0.ratio, r), Ev::StartIn);
        outside = false;
    }
    for (i32 k = 0; k < v; ++k) {
        const RatioPoint& a = pts[std::size_t(k)];
        const RatioPoint& b = pts[std::size_t(k + 1)];
        f64 ra = f64(a.ratio), rb = f64(b.ratio);
        if (outside) {
            if (in[std::size_t(k + 1)]) {
                emit(u8(10), Lerp(a, b, (ra - r) / (ra - rb)), 1.0, Ev::Enter);
                outside = false;
            }
        } else {
            if (!skip) emit(u8(10), CorrPoint{a.x, a.y}, Fraction(ra, r), Ev::Point);
            if (!in[std::size_t(k + 1)]) {
                emit(u8(skip ? 11 : 10), Lerp(a, b, (ra - r) / (ra - rb)), 1.0, Ev::Leave);
                outside = true;
            }
        }
    }
    const RatioPoint& last = pts[std::size_t(v)];
    if (outside) {
        const f64 ex = p.x + p.dx, ey = p.y + p.dy;
        if (std::fabs(last.x - ex) > kEndNear || std::fabs(last.y - ey) > kEndNear)
            emit(u8(10), RadiusExtractOnOffsetLine(ex, ey, last, g, r), 1.0, Ev::EndOut);
    } else if (!skip) {
        emit(u8(10), CorrPoint{last.x, last.y}, Fraction(last.ratio, r), Ev::EndIn);
    }
    return outside;
}

// The run of one extraction.
struct Extraction {
    u8 sideFlag = 0;
    f64 c = 0, b = 0, a = 0;
    bool skip = false;
    bool secondMode = false;
    f32 tol = 0.002f;
    PathWriter* out = nullptr;
    PathWriter* second = nullptr;
    bool firstOfContour = false;
    bool endedOutside = false;  // the previous segment's path ran to its end

    std::vector<RatioPoint> pts;
    std::vector<u8> inside;  // scratch of the walks
    std::vector<TRadiusExtractCrossing> entering, leaving;     // whole run
    std::vector<TRadiusExtractCrossing*> segCrossings;          // this segment, in order
    std::vector<bool> segEntering;
    std::vector<SecondRecord> pieces;             // a-pieces of this segment
    std::vector<std::size_t> segIndex;            // index into entering/leaving
    // The fan points at the segment's start and end (null where none).
    const TCorrFanMark* startFan = nullptr;
    const TCorrFanMark* endFan = nullptr;

    void WritePathPoint(u8 kind, CorrPoint p, f64 value) {
        if (secondMode) return;
        out->Put(kind, f32(p.x), f32(p.y), f32(value), kRadiusExtractDuplicate, firstOfContour);
    }
    void WriteSecondPathPoint(u8 kind, CorrPoint p) { second->Put(kind, f32(p.x), f32(p.y), 1.0f, tol, false); }

    void Segment(const TCorrVertex& p);
    void RestPieces(const TCorrVertex& p, bool startedOutside);
    void LinkPass();
};

void Extraction::Segment(const TCorrVertex& p) {
    const CorrPoint ov = SegmentOffsetVector(p, sideFlag, b);
    const f64 ovx = ov.x, ovy = ov.y;
    // Field by field: a copy of the whole record would be read across the
    // stores that made it.
    const OffsetLine g{p.x + ovx, p.y + ovy, p.dx, p.dy};
    const f64 r = b / c;
    const f64 shallow = r - kShallow / c;
    if (!secondMode) {
        const bool joins = skip && !firstOfContour && endedOutside;
        // Round a convex corner the path is a polygon whose chords touch the
        // arc of radius b round the corner's vertex itself. The fan that
        // rounds the corner in the contours has a radius of its own and its
        // centre up to 0.0017 from the vertex: taken as its steps' offsets
        // meet, the path's corner lay 1.4996-1.5014 from the outline at b 1.5
        // in steps of 5 degrees. A point made at a fan's point moves as that
        // point would onto the vertex (the fan's steps are parallel to those
        // of a fan shrunk onto it, and each step's offset line moves along
        // itself by the difference of its ends' moves). Where the fan's steps
        // meet no more than kCornerSplitLimit outside the arc, a step the tool
        // fits all along is split so that the polygon's corners lie at most
        // kCornerExcess outside it (at most twice the fan's steps: the corner
        // of the step before, moved onto the vertex, lies no farther along
        // the edge than the first split corner).
        const bool alongFan =
            startFan && endFan && SameFan(*startFan, *endFan) && endFan->step == startFan->step + 1 &&
            FineFan(*startFan, b) &&
            std::all_of(pts.begin(), pts.end(), [&](const RatioPoint& q) { return f64(q.ratio) >= shallow; });
        endedOutside = WalkSegment(pts, p, g, r, shallow, skip, inside, [&](u8 kind, CorrPoint x, f64 value, Ev ev) {
            // The path runs on from the previous segment's end: its start
            // is a line, however small the gap the two pieces leave.
            if (ev == Ev::StartOut && joins) kind = 10;
            if (alongFan && ev == Ev::EndOut) return;  // the next step's corners follow
            if (alongFan && ev == Ev::StartOut) {
                // The polygon's corners within this step of the fan.
                const i32 n = CornerSteps(*startFan, b);
                const i32 first = i32(std::ceil(f64(startFan->step) * n / startFan->steps - 0.5));
                const i32 last = i32(std::ceil(f64(startFan->step + 1) * n / startFan->steps - 0.5)) - 1;
                for (i32 i = first; i <= last; ++i)
                    WritePathPoint(i == first ? kind : u8(10), CornerPoint(*startFan, b, i, n), value);
                return;
            }
            if (ev == Ev::StartOut) x = OnVertexFan(x, startFan);
            if (ev == Ev::EndOut) x = OnVertexFan(x, endFan);
            WritePathPoint(kind, x, value);
        });
        return;
    }
    // Second radius: the b-walk only records its crossings with their feet.
    std::vector<std::pair<bool, TRadiusExtractCrossing>> cross;
    bool startedOutside = false;
    WalkSegment(pts, p, g, r, shallow, true, inside, [&](u8, CorrPoint x, f64, Ev ev) {
        if (ev == Ev::StartOut) startedOutside = true;
        if (ev != Ev::Enter && ev != Ev::Leave) return;
        CorrPoint f{x.x - ovx, x.y - ovy};
        cross.push_back({ev == Ev::Enter, TRadiusExtractCrossing{x, ClampToSegment(f, p)}});
    });
    segIndex.clear();
    segEntering.clear();
    for (auto& [enter, cr] : cross) {
        std::vector<TRadiusExtractCrossing>& list = enter ? entering : leaving;
        segIndex.push_back(list.size());
        segEntering.push_back(enter);
        list.push_back(cr);
    }
    RestPieces(p, startedOutside);
}

void Extraction::RestPieces(const TCorrVertex& p, bool startedOutside) {
    const CorrPoint ov = SegmentOffsetVector(p, sideFlag, a);
    const OffsetLine g2{p.x + ov.x, p.y + ov.y, p.dx, p.dy};
    pieces.clear();
    WalkSegment(pts, p, g2, a / c, (a - kShallow) / c, true, inside, [&](u8 kind, CorrPoint x, f64, Ev) { pieces.push_back({kind, x}); });
    if (segIndex.empty()) {
        if (!startedOutside)
            for (const SecondRecord& s : pieces) WriteSecondPathPoint(s.kind, s.p);
        return;
    }
    const i32 n = i32(pieces.size());
    i32 cur = -1;  // index of the buffered point the current point lies after
    CorrPoint curPt{};
    auto writePassed = [&](i32 upTo) {
        for (i32 q = cur + 1; q <= upTo && q < n; ++q) WriteSecondPathPoint(pieces[std::size_t(q)].kind, pieces[std::size_t(q)].p);
    };
    for (std::size_t e = 0; e < segIndex.size(); ++e) {
        bool enter = segEntering[e];
        TRadiusExtractCrossing& cr = (enter ? entering : leaving)[segIndex[e]];
        TCorrVertex normal = LineBetween(cr.at, cr.foot);
        i32 found = -1;
        CorrPoint x{};
        for (i32 k = std::max(cur, 0); k + 1 < n; ++k) {
            if (pieces[std::size_t(k + 1)].kind != 10) continue;
            CorrPoint from = (k == cur) ? curPt : pieces[std::size_t(k)].p;
            TCorrVertex piece = LineBetween(from, pieces[std::size_t(k + 1)].p);
            CorrPoint hit;
            if (TryIntersectLines(normal, piece, hit) && WithinSegmentExtentFine(hit, piece)) {
                found = k;
                x = hit;
                break;
            }
        }
        if (found < 0) {
            if (!enter) writePassed(n - 1);
            cur = n - 1;
            continue;
        }
        if (enter) {
            WriteSecondPathPoint(11, x);
        } else {
            writePassed(found);
            WriteSecondPathPoint(10, x);
        }
        cr.foot = x;
        cur = found;
        curPt = x;
    }
    if (segEntering.back()) writePassed(n - 1);
}

void Extraction::LinkPass() {
    const f64 t = tol;
    for (const TRadiusExtractCrossing& e : entering) {
        for (std::size_t j = 0; j < leaving.size(); ++j) {
            const TRadiusExtractCrossing& l = leaving[j];
            if (std::fabs(l.at.x - e.at.x) <= t && std::fabs(l.at.y - e.at.y) <= t) {
                WriteSecondPathPoint(11, l.foot);
                WriteSecondPathPoint(10, e.foot);
                leaving[j] = leaving.back();
                leaving.pop_back();
                break;
            }
        }
    }
}

// The contours of the prepared file whose room lies inside them and is
// too small for a tool of radius t: a disc of radius t covers pi t^2, so a
// contour of less area cannot hold it, whatever its shape (a sliver, a
// spike, a tiny hole), and neither can any contour nested in it. Decided
// by the signed area of the contour as given, so a spike or a near-zero
// area cannot turn the side round; the walks along such a contour would
// otherwise come out on its far side. The radius is taken 0.001 short, so
// only contours clearly too small are left out.
std::vector<u8> RoomlessContours(u8 sideFlag, f64 t, const std::vector<TCorrFileRecord>& prepared) {
    std::vector<u8> roomless;
    const f64 fit = t - 0.001;
    if (!(fit > 0.0)) return roomless;
    const f64 least = kPi * fit * fit;
    struct Outline {
        std::vector<CorrPoint> p;
        f64 area = 0.0;  // as given, carried by the first point
        f64 x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    };
    std::vector<Outline> cs;
    for (const TCorrFileRecord& r : prepared) {
        if (r.kind == 11 || cs.empty()) {
            cs.emplace_back();
            cs.back().area = r.value;
        }
        Outline& o = cs.back();
        const f64 px = r.x, py = r.y;  // the record is packed
        o.p.push_back({px, py});
        o.x0 = std::min(o.x0, px);
        o.y0 = std::min(o.y0, py);
        o.x1 = std::max(o.x1, px);
        o.y1 = std::max(o.y1, py);
    }
    roomless.assign(cs.size(), 0);
    std::vector<std::size_t> small;
    for (std::size_t i = 0; i < cs.size(); ++i) {
        if (cs[i].p.size() < 2) continue;
        const f64 area = cs[i].area;
        // Counterclockwise (positive) holds its room inside when the offset
        // lies left of the direction of travel.
        const bool roomInside = sideFlag ? area > 0.0 : area < 0.0;
        if (roomInside && std::fabs(area) < least) {
            roomless[i] = 1;
            small.push_back(i);
        }
    }
    for (std::size_t a : small) {
        const Outline& o = cs[a];
        for (std::size_t i = 0; i < cs.size(); ++i) {
            if (roomless[i] || cs[i].p.empty()) continue;
            const CorrPoint q = cs[i].p[0];
            if (q.x < o.x0 || q.x > o.x1 || q.y < o.y0 || q.y > o.y1) continue;
            bool in = false;
            for (std::size_t k = 0, j = o.p.size() - 1; k < o.p.size(); j = k++) {
                const CorrPoint& u = o.p[k];
                const CorrPoint& w = o.p[j];
                if ((u.y > q.y) != (w.y > q.y) && q.x < (w.x - u.x) * (q.y - u.y) / (w.y - u.y) + u.x) in = !in;
            }
            if (in) roomless[i] = 1;
        }
    }
    return roomless;
}

}  // namespace

f32 LinkTolerance(i16 index) {
    if (index < 1 || index > 5) index = 1;
    return kLinkToleranceTable[index - 1];
}

CorrPoint ClampToSegment(CorrPoint p, const TCorrVertex& s) {
    CorrPoint st = StartOf(s), en = SegmentEnd(s);
    f64 m = s.steep ? p.y : p.x;
    f64 ms = s.steep ? st.y : st.x;
    f64 me = s.steep ? en.y : en.x;
    bool forward = me >= ms;
    if (forward ? m < ms : m > ms) return st;
    if (forward ? m > me : m < me) return en;
    return p;
}

bool WithinSegmentExtentFine(CorrPoint p, const TCorrVertex& s) {
    f64 a = s.steep ? s.y : s.x;
    f64 e = a + (s.steep ? s.dy : s.dx);
    f64 m = s.steep ? p.y : p.x;
    return m > std::min(a, e) - 1e-6 && m < std::max(a, e) + 1e-6;
}

void ExtractRadiusPath(const std::string& secondName, const std::string& outName, u8 side, f32 c, f32 b, f32 a,
                       u8 skip, i16 colour, i16 toleranceIndex, f32 room) {
    const bool draw = colour >= 0 && CamError >= -1;
    if (draw) CorrSetDrawMode(kDrawModeCopy, colour);
    Extraction x;
    x.sideFlag = u8((side ^ 1) & 1);
    x.c = c;
    x.b = b;
    x.a = a;
    x.skip = skip != 0;
    x.secondMode = a > 0.0f;
    x.tol = LinkTolerance(toleranceIndex);
    i16 failure = 0;
    auto fail = [&](i16 code) {
        if (failure == 0) failure = code != 0 ? code : kReadFailed;
    };

    BlockReader<TCorrFileRecord> prepared("VekAR7.TMP", 25);
    BlockReader<TCorrFileRecord> points("VekAR6.TMP", 25);
    BlockReader<i32> index("VekAR5.TMP", 4);
    PathWriter out(outName, draw);
    PathWriter second(secondName, draw);
    x.out = &out;
    x.second = &second;
    CorrIoState = 0;
    bool open = prepared.Open() && points.Open() && index.Open() && out.Open();
    if (open && x.secondMode) open = second.Open();
    if (!open) fail(CorrIoState);
    if (!(c > 0.0f) || !(b >= 0.0f) || !(a >= 0.0f)) open = false;  // no ratio to compare with

    if (open) {
        x.pts.reserve(256);
        if (x.secondMode) {
            x.entering.reserve(kCrossingListPoints);
            x.leaving.reserve(kCrossingListPoints);
            x.pieces.reserve(kSecondBufferRecords);
        }
        // The prepared contours are read once: the room test and the walks
        // both go through them.
        std::vector<TCorrFileRecord> contours;
        contours.reserve(std::size_t(std::max<i64>(prepared.Size(), 0)));
        while (const TCorrFileRecord* rec = prepared.Next()) contours.push_back(*rec);
        if (prepared.failed()) fail(CorrIoState);
        // Contours too small for the tool give no path.
        const f32 fit = room < 0.0f ? (x.secondMode ? a : b) : room;
        const std::vector<u8> roomless = RoomlessContours(x.sideFlag, fit, contours);
        std::size_t contour = 0;
        std::size_t nextContourRecord = 0;
        // The records are read where they lie (a copy of a packed record is
        // read back across the stores that made it).
        auto nextPrepared = [&]() -> const TCorrFileRecord* {
            if (nextContourRecord >= contours.size()) return nullptr;
            return &contours[nextContourRecord++];
        };
        const TCorrFileRecord* first = nextPrepared();
        const TCorrFileRecord* cur = first;
        const TCorrFileRecord* next = nullptr;
        bool haveVertex = first != nullptr;
        // The fan of a prepared point, where the marks of the last
        // preparation are those of this file.
        const std::vector<TCorrFanMark>& marks = CorrFanMarks;
        auto fanOf = [&](const TCorrFileRecord* rec) -> const TCorrFanMark* {
            const std::size_t at = std::size_t(rec - contours.data());
            if (at >= marks.size() || !marks[at].onFan) return nullptr;
            const f64 px = rec->x, py = rec->y;  // the record is packed
            return marks[at].x == px && marks[at].y == py ? &marks[at] : nullptr;
        };
        i32 i0 = 0, i1 = 0;
        bool haveIndex = index.Next(i0);
        bool startOfContour = true;
        while (haveVertex && haveIndex && failure == 0) {
            if (!index.Next(i1)) break;  // i0 was the total
            // The segment runs from the current vertex to the next one, or
            // back to the contour's first vertex at the contour's end.
            const TCorrFileRecord* following = nextPrepared();
            bool more = following != nullptr;
            if (more) next = following;
            bool closes = !more || next->kind == 11;
            CorrPoint end = closes ? CorrPoint{first->x, first->y} : CorrPoint{next->x, next->y};
            TCorrVertex p = LineBetween({cur->x, cur->y}, end);
            if (i1 < i0) { fail(kReadFailed); break; }
            x.pts.clear();
            for (i32 k = i0; k < i1; ++k) {
                const TCorrFileRecord* r = points.Next();
                if (!r) { fail(points.failed() ? CorrIoState : kReadFailed); break; }
                // Field by field: see PathWriter::Put.
                RatioPoint& q = x.pts.emplace_back();
                q.x = r->x;
                q.y = r->y;
                q.ratio = f32(r->value);
            }
            if (failure != 0) break;
            x.firstOfContour = startOfContour;
            // A single point is the apex where the segment's room closes:
            // the path at b runs between the rays from both of the
            // segment's ends through that same point. A second point moved
            // along the segment would turn the end ray and shift the path's
            // end by up to a micron toward the neighbour.
            if (x.pts.size() == 1) x.pts.push_back(x.pts[0]);
            // A segment without any point of the core yields nothing.
            const bool tooSmall = contour < roomless.size() && roomless[contour];
            x.startFan = fanOf(cur);
            x.endFan = fanOf(closes ? first : next);
            if (x.pts.size() >= 2 && !tooSmall) x.Segment(p);
            else x.endedOutside = false;
            startOfContour = closes;
            if (closes) {
                ++contour;
                if (!more) break;
                first = next;
            }
            cur = next;
            i0 = i1;
        }
        if (!haveIndex && index.failed()) fail(CorrIoState);
        out.Flush(true);
        if (out.failed()) fail(CorrIoState);
        if (x.secondMode && failure == 0) {
            x.LinkPass();
            second.Flush(true);
            if (second.failed()) fail(CorrIoState);
        }
    }
    prepared.Close();
    points.Close();
    index.Close();
    if (!out.Close()) fail(CorrIoState);
    if (x.secondMode && !second.Close()) fail(CorrIoState);
    if (failure != 0 && CamError <= 0) CamError = failure;
}

}  // namespace quor
