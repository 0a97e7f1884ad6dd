/*
 * Parses an SVG drawing with libxml2 and turns its shapes into move and line-to records in mm,
 * with y pointing up. ReadSvgFile calls ReadSvgRecords, which loads the text for ReadSvgText;
 * there SvgWalk goes down the element tree, pushes transforms, has SvgShape collect one element's
 * points in SvgReaderState, and SvgFlush maps and appends them. Curves end in SvgCubic, which
 * looks at the transform stack to choose its pieces, so an element's transforms must be pushed
 * before its shape is built. The first error code sticks and ends the walk, and the caller's
 * vector is then left unchanged.
 */
#include "exchange/SvgImport.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "foundation/base/MathConstants.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/CurveFlattening.h"
#include "foundation/settings/ParamStore.h"
#include "platform/PascalFile.h"

namespace quor {

namespace {

constexpr f64 kSvgCoordLimit = 1.0e7;
// The chord error of curves in the drawing (mm); a finer curve setting
// gives more pieces still.
constexpr f64 kSvgCurveTolerance = 0.01;

struct SvgPt {
    f64 x, y;
};

struct SvgReaderState {
    // Outermost transform first: the view box scale, if there is one, then those of the groups
    // down to the current element.
    std::vector<TSvgTransform> stack;
    std::vector<TVectorRecord>* out = nullptr;
    std::vector<SvgPt> pts;     // current element, SVG coordinates
    std::vector<u8> kinds;      // 11 move, 10 line
    TSvgReadResult result;
    bool failed() const { return result.code != kSvgOk; }
    void fail(i16 code) {
        if (result.code == kSvgOk) result.code = code;
    }
};

bool SvgFinite(f64 v) { return std::isfinite(v) && std::fabs(v) <= kSvgCoordLimit; }

// xmlGetProp hands over a copy that the caller must free. A missing attribute and an empty one
// both give an empty string; SvgHasAttr tells them apart.
std::string SvgAttr(xmlNode* node, const char* name) {
    xmlChar* v = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!v) return {};
    std::string s(reinterpret_cast<const char*>(v));
    xmlFree(v);
    return s;
}

bool SvgHasAttr(xmlNode* node, const char* name) {
    return xmlHasProp(node, reinterpret_cast<const xmlChar*>(name)) != nullptr;
}

// A number at pos (SVG number syntax); false when none is there.
bool SvgNumberAt(const std::string& s, std::size_t& pos, f64& value) {
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == ',' || s[pos] == '\t' || s[pos] == '\n' || s[pos] == '\r'))
        ++pos;
    std::size_t p = pos;
    if (p < s.size() && (s[p] == '+' || s[p] == '-')) ++p;
    bool digits = false;
    while (p < s.size() && std::isdigit(static_cast<unsigned char>(s[p]))) ++p, digits = true;
    if (p < s.size() && s[p] == '.') {
        ++p;
        while (p < s.size() && std::isdigit(static_cast<unsigned char>(s[p]))) ++p, digits = true;
    }
    if (!digits) return false;
    // The exponent is taken when a digit follows it: "2em" reads as 2 and leaves pos on the e,
    // where a unit can still be read.
    if (p < s.size() && (s[p] == 'e' || s[p] == 'E')) {
        std::size_t q = p + 1;
        if (q < s.size() && (s[q] == '+' || s[q] == '-')) ++q;
        if (q < s.size() && std::isdigit(static_cast<unsigned char>(s[q]))) {
            while (q < s.size() && std::isdigit(static_cast<unsigned char>(s[q]))) ++q;
            p = q;
        }
    }
    value = std::strtod(s.substr(pos, p - pos).c_str(), nullptr);
    pos = p;
    return true;
}

// A length in mm: mm, cm, in, px (1/96 in), pt (1/72 in); no unit is one mm.
f64 SvgLength(SvgReaderState& st, const std::string& text) {
    std::size_t pos = 0;
    f64 v = 0;
    if (!SvgNumberAt(text, pos, v)) return 0;
    if (!SvgFinite(v)) {
        st.fail(kSvgBadNumber);
        return 0;
    }
    std::string unit = text.substr(pos, 2);
    if (unit == "cm") return v * 10.0;
    if (unit == "in") return v * 25.4;
    if (unit == "px") return v * 25.4 / 96.0;
    if (unit == "pt") return v * 25.4 / 72.0;
    return v;
}

f64 SvgLengthAttr(SvgReaderState& st, xmlNode* node, const char* name) { return SvgLength(st, SvgAttr(node, name)); }

// Parses a transform list and pushes its entries in order; false on a stack overflow.
bool SvgPushTransforms(SvgReaderState& st, const std::string& text) {
    // The position in this table plus 1 is the kind SvgApply switches on, and ReadSvgText builds
    // its scale with 2 directly, so the order is fixed.
    static const char* const kNames[] = {"translate", "scale", "rotate", "skewX", "skewY", "matrix"};
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && !std::isalpha(static_cast<unsigned char>(text[pos]))) ++pos;
        if (pos >= text.size()) break;
        int kind = 0;
        for (int k = 0; k < 6; ++k) {
            std::size_t len = std::strlen(kNames[k]);
            if (text.compare(pos, len, kNames[k]) == 0) {
                kind = k + 1;
                pos += len;
                break;
            }
        }
        std::size_t open = text.find('(', pos), close = text.find(')', pos);
        // An unknown name or missing parentheses end the list; the entries before stay in force
        // and the result is still true.
        if (kind == 0 || open == std::string::npos || close == std::string::npos || close < open) break;
        std::string args = text.substr(open + 1, close - open - 1);
        pos = close + 1;
        // One place more than a matrix needs, so that a seventh argument shows up in count and the
        // entry is turned down.
        f64 n[7];
        int count = 0;
        std::size_t p = 0;
        f64 v;
        while (count < 7 && SvgNumberAt(args, p, v)) {
            if (!SvgFinite(v)) {
                st.fail(kSvgBadNumber);
                return false;
            }
            n[count++] = v;
        }
        TSvgTransform t;
        t.kind = u8(kind);
        bool ok = false;
        switch (kind) {
            case 1: ok = count == 1 || count == 2; t.v[0] = f32(n[0]); t.v[1] = count == 2 ? f32(n[1]) : 0.0f; break;
            case 2: ok = count == 1 || count == 2; t.v[0] = f32(n[0]); t.v[1] = count == 2 ? f32(n[1]) : f32(n[0]); break;
            case 3:
                ok = count == 1 || count == 3;
                t.v[0] = f32(n[0]);
                if (count == 3) t.v[1] = f32(n[1]), t.v[2] = f32(n[2]);
                break;
            case 4: case 5: ok = count == 1; t.v[0] = f32(n[0]); break;
            case 6: ok = count == 6; for (int i = 0; i < 6 && ok; ++i) t.v[i] = f32(n[i]); break;
        }
        if (!ok) continue;
        if (int(st.stack.size()) >= kSvgStackMax) {
            st.fail(kSvgStackTooDeep);
            return false;
        }
        st.stack.push_back(t);
    }
    return true;
}

// Maps a point by one transform. Angles are in degrees; rotate(90 10 0) takes (11, 0) to (10, 1),
// a clockwise turn to the eye as y points down in SVG. The matrix is stored by columns, so x
// becomes v[0] x + v[2] y + v[4].
SvgPt SvgApply(const TSvgTransform& t, SvgPt p) {
    switch (t.kind) {
        case 1: return {p.x + t.v[0], p.y + t.v[1]};
        case 2: return {p.x * t.v[0], p.y * t.v[1]};
        case 3: {
            f64 a = f64(t.v[0]) * kDegToRad, c = std::cos(a), s = std::sin(a);
            f64 dx = p.x - t.v[1], dy = p.y - t.v[2];
            return {t.v[1] + dx * c - dy * s, t.v[2] + dx * s + dy * c};
        }
        case 4: return {p.x + std::tan(f64(t.v[0]) * kDegToRad) * p.y, p.y};
        case 5: return {p.x, p.y + std::tan(f64(t.v[0]) * kDegToRad) * p.x};
        case 6: return {t.v[0] * p.x + t.v[2] * p.y + t.v[4], t.v[1] * p.x + t.v[3] * p.y + t.v[5]};
        default: return p;
    }
}

void SvgMove(SvgReaderState& st, f64 x, f64 y) { st.pts.push_back({x, y}), st.kinds.push_back(11); }
void SvgLine(SvgReaderState& st, f64 x, f64 y) { st.pts.push_back({x, y}), st.kinds.push_back(10); }

void SvgAddRecords(SvgReaderState& st, const TVectorRecord* recs, i16 n) {
    for (i16 i = 0; i < n; ++i) SvgLine(st, recs[i].x, recs[i].y);
}

void SvgCubic(SvgReaderState& st, SvgPt p0, SvgPt p1, SvgPt p2, SvgPt p3);

// An elliptic arc (radii rx, ry, turned by phi with cosine cp and sine sp,
// about (cx, cy)) from parameter t1 over dt as cubic pieces of at most 45
// degrees, each within 5e-6 of the radius of the arc; the last piece ends
// at end when given.
void SvgArcCubics(SvgReaderState& st, f64 cx, f64 cy, f64 rx, f64 ry, f64 cp, f64 sp, f64 t1, f64 dt, SvgPt from,
                  const SvgPt* end) {
    // The small subtraction absorbs rounding: a full turn over 45 degrees is 8 and must not come
    // out as 9 pieces. A quarter turn gives 2.
    int pieces = int(std::ceil(std::fabs(dt) / (kPi / 4) - 1e-9));
    if (pieces < 1) pieces = 1;
    // k is the length of the control arms on the unit circle, about 0.265 for 45 degrees; it takes
    // the sign of dt, so one formula serves both directions.
    f64 step = dt / pieces, k = 4.0 / 3.0 * std::tan(step / 4);
    auto at = [&](f64 ex, f64 ey) {
        return SvgPt{cx + cp * (rx * ex) - sp * (ry * ey), cy + sp * (rx * ex) + cp * (ry * ey)};
    };
    for (int i = 0; i < pieces; ++i) {
        f64 a = t1 + i * step, b = a + step;
        SvgPt c1 = at(std::cos(a) - k * std::sin(a), std::sin(a) + k * std::cos(a));
        SvgPt c2 = at(std::cos(b) + k * std::sin(b), std::sin(b) - k * std::cos(b));
        // The last piece takes the given end as it is, so the path goes on from exactly the point
        // in the file and rounding leaves no gap.
        SvgPt to = (i == pieces - 1 && end) ? *end : at(std::cos(b), std::sin(b));
        SvgCubic(st, from, c1, c2, to);
        from = to;
    }
}

// Elliptic arc of radii rx, ry about (cx, cy) from angle a0 over sweep (radians).
void SvgArc(SvgReaderState& st, f64 cx, f64 cy, f64 rx, f64 ry, f64 a0, f64 sweep) {
    SvgArcCubics(st, cx, cy, rx, ry, 1.0, 0.0, a0, sweep, SvgPt{cx + rx * std::cos(a0), cy + ry * std::sin(a0)},
                 nullptr);
}

void SvgCubic(SvgReaderState& st, SvgPt p0, SvgPt p1, SvgPt p2, SvgPt p3) {
    // One buffer for all calls: its points must be copied out, as SvgAddRecords does, before the
    // next curve is flattened, and two threads must not read drawings at the same time.
    static TVectorRecord buf[kCurveRecordsMax + 1];
    auto r = [](SvgPt p) { return TVectorRecord{10, f32(p.x), f32(p.y), 0.0f}; };
    i16 n = 0;
    // The pieces from the curve's size in the drawing (mm): its points
    // through the transforms as the flush maps them.
    SvgPt q[4] = {p0, p1, p2, p3};
    for (SvgPt& p : q)
        for (std::size_t k = st.stack.size(); k-- > 0;) p = SvgApply(st.stack[k], p);
    // The larger count wins. Measured in the drawing, a curve 1 unit wide under scale(100) gets
    // the pieces a 100 mm curve needs, though the points made below stay in the element's own
    // coordinates until SvgFlush maps them. The y mirroring is left out here because it changes no
    // size.
    const int steps = std::max<int>(SvgCurveSegments(), CubicStepsForTolerance(q[0].x, q[0].y, q[1].x, q[1].y, q[2].x,
                                                                               q[2].y, q[3].x, q[3].y,
                                                                               kSvgCurveTolerance));
    CubicBezierToRecords(r(p0), r(p1), r(p2), r(p3), steps, buf, n);
    SvgAddRecords(st, buf, n);
}

// An SVG endpoint arc as cubic pieces.
void SvgEndpointArc(SvgReaderState& st, SvgPt p0, f64 rx, f64 ry, f64 phiDeg, bool large, bool sweepFlag, SvgPt p1) {
    if (p0.x == p1.x && p0.y == p1.y) return;
    rx = std::fabs(rx), ry = std::fabs(ry);
    if (rx == 0 || ry == 0) {
        SvgLine(st, p1.x, p1.y);
        return;
    }
    f64 phi = phiDeg * kDegToRad, cp = std::cos(phi), sp = std::sin(phi);
    f64 dx = (p0.x - p1.x) / 2, dy = (p0.y - p1.y) / 2;
    f64 x1 = cp * dx + sp * dy, y1 = -sp * dx + cp * dy;
    f64 lam = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
    // Radii too small to span the ends grow until they just do: from (0, 0) to (10, 0) with radius
    // 3, lam is 25/9 and both become 5.
    if (lam > 1) rx *= std::sqrt(lam), ry *= std::sqrt(lam);
    f64 num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    f64 den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    // After such growth num should be 0 and rounding can put it just below, which the maximum
    // catches before the root.
    f64 co = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0.0;
    if (large == sweepFlag) co = -co;
    f64 cxp = co * rx * y1 / ry, cyp = -co * ry * x1 / rx;
    f64 cx = cp * cxp - sp * cyp + (p0.x + p1.x) / 2, cy = sp * cxp + cp * cyp + (p0.y + p1.y) / 2;
    auto ang = [](f64 ux, f64 uy, f64 vx, f64 vy) { return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy); };
    f64 t1 = ang(1, 0, (x1 - cxp) / rx, (y1 - cyp) / ry);
    f64 dt = ang((x1 - cxp) / rx, (y1 - cyp) / ry, (-x1 - cxp) / rx, (-y1 - cyp) / ry);
    // atan2 gives the turn within half a circle either way; the flag sets its direction, so -90
    // degrees with sweepFlag set becomes 270.
    if (!sweepFlag && dt > 0) dt -= kTwoPi;
    if (sweepFlag && dt < 0) dt += kTwoPi;
    SvgArcCubics(st, cx, cy, rx, ry, cp, sp, t1, dt, p0, &p1);
}

// A number where a letter could stand repeats the last command, except after Z. cur is the current
// point, start the one Z returns to, prev the last command in upper case, and have says whether a
// move was put out.
void SvgPathData(SvgReaderState& st, const std::string& d) {
    std::size_t pos = 0;
    char cmd = 0;
    SvgPt cur{0, 0}, start{0, 0}, lastCtrl{0, 0};
    char prev = 0;
    bool have = false;
    // Reads n numbers or gives false. With one missing, pos goes back and the path just ends
    // there, keeping its earlier segments; one out of range fails the whole drawing.
    auto nums = [&](int n, f64* v) {
        std::size_t save = pos;
        for (int i = 0; i < n; ++i) {
            if (!SvgNumberAt(d, pos, v[i])) {
                pos = save;
                return false;
            }
            if (!SvgFinite(v[i])) {
                st.fail(kSvgBadNumber);
                return false;
            }
        }
        return true;
    };
    while (pos < d.size() && !st.failed()) {
        while (pos < d.size() && (d[pos] == ' ' || d[pos] == ',' || d[pos] == '\t' || d[pos] == '\n' || d[pos] == '\r'))
            ++pos;
        if (pos >= d.size()) break;
        char c = d[pos];
        if (std::strchr("MmLlHhVvCcSsQqTtAaZz", c)) {
            cmd = c;
            ++pos;
        } else if (!cmd || cmd == 'Z' || cmd == 'z' || !(std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.')) {
            break;  // not path data: stop at the first error, as SVG renderers do
        }
        bool rel = std::islower(static_cast<unsigned char>(cmd));
        char up = char(std::toupper(static_cast<unsigned char>(cmd)));
        // The pairs of one relative curve segment all count from the point where the segment
        // began, not from one another.
        SvgPt base = rel ? cur : SvgPt{0, 0};
        f64 v[7];
        if (up == 'Z') {
            // The closing line-to is put out even when the path is already at its start, and
            // commands after Z go on from that start.
            if (have) SvgLine(st, start.x, start.y);
            cur = start;
            prev = 'Z';
            continue;
        }
        int need = up == 'M' || up == 'L' || up == 'T' ? 2 : up == 'H' || up == 'V' ? 1 : up == 'C' ? 6 : up == 'S' || up == 'Q' ? 4 : 7;
        if (!nums(need, v)) break;
        switch (up) {
            case 'M':
                cur = {base.x + v[0], base.y + v[1]};
                start = cur;
                SvgMove(st, cur.x, cur.y);
                have = true;
                cmd = rel ? 'l' : 'L';  // following pairs are line-tos
                break;
            case 'L': cur = {base.x + v[0], base.y + v[1]}; SvgLine(st, cur.x, cur.y); break;
            case 'H': cur.x = base.x + v[0]; SvgLine(st, cur.x, cur.y); break;
            case 'V': cur.y = (rel ? cur.y : 0) + v[0]; SvgLine(st, cur.x, cur.y); break;
            case 'C': case 'S': {
                SvgPt c1, c2, e;
                if (up == 'C') {
                    c1 = {base.x + v[0], base.y + v[1]}, c2 = {base.x + v[2], base.y + v[3]}, e = {base.x + v[4], base.y + v[5]};
                } else {
                    // Without a curve of the same family just before, the control point is cur
                    // itself. Otherwise the last one is mirrored: with cur (10, 0) and lastCtrl
                    // (8, 3) it becomes (12, -3).
                    bool refl = prev == 'C' || prev == 'S';
                    c1 = refl ? SvgPt{2 * cur.x - lastCtrl.x, 2 * cur.y - lastCtrl.y} : cur;
                    c2 = {base.x + v[0], base.y + v[1]}, e = {base.x + v[2], base.y + v[3]};
                }
                if (!have) SvgMove(st, cur.x, cur.y), have = true, start = cur;
                SvgCubic(st, cur, c1, c2, e);
                lastCtrl = c2, cur = e;
                break;
            }
            case 'Q': case 'T': {
                SvgPt q, e;
                if (up == 'Q') {
                    q = {base.x + v[0], base.y + v[1]}, e = {base.x + v[2], base.y + v[3]};
                } else {
                    bool refl = prev == 'Q' || prev == 'T';
                    q = refl ? SvgPt{2 * cur.x - lastCtrl.x, 2 * cur.y - lastCtrl.y} : cur;
                    e = {base.x + v[0], base.y + v[1]};
                }
                if (!have) SvgMove(st, cur.x, cur.y), have = true, start = cur;
                // A quadratic equals the cubic whose control points lie two thirds of the way from
                // each end to q: ends (0, 0) and (6, 0) with q (3, 3) give (2, 2) and (4, 2).
                SvgPt c1{cur.x + 2.0 / 3 * (q.x - cur.x), cur.y + 2.0 / 3 * (q.y - cur.y)};
                SvgPt c2{e.x + 2.0 / 3 * (q.x - e.x), e.y + 2.0 / 3 * (q.y - e.y)};
                SvgCubic(st, cur, c1, c2, e);
                lastCtrl = q, cur = e;
                break;
            }
            case 'A': {
                // Of the seven numbers only the end point can be relative; radii, angle and flags
                // are taken as they are.
                SvgPt e{base.x + v[5], base.y + v[6]};
                if (!have) SvgMove(st, cur.x, cur.y), have = true, start = cur;
                SvgEndpointArc(st, cur, v[0], v[1], v[2], v[3] != 0, v[4] != 0, e);
                cur = e;
                break;
            }
        }
        prev = up;
        if (i64(st.out->size() + st.pts.size()) > kSvgMaxRecords) st.fail(kSvgTooLarge);
    }
}

// A pair is needed for a point, so an odd last number is dropped; text that is not a number ends
// the list without an error.
void SvgPoints(SvgReaderState& st, const std::string& text, bool close) {
    std::size_t pos = 0;
    f64 x, y;
    bool first = true;
    SvgPt start{0, 0};
    while (SvgNumberAt(text, pos, x) && SvgNumberAt(text, pos, y)) {
        if (!SvgFinite(x) || !SvgFinite(y)) {
            st.fail(kSvgBadNumber);
            return;
        }
        if (first) SvgMove(st, x, y), start = {x, y}, first = false;
        else SvgLine(st, x, y);
    }
    if (close && !first) SvgLine(st, start.x, start.y);
}

void SvgShape(SvgReaderState& st, xmlNode* node, const std::string& name) {
    auto L = [&](const char* a) { return SvgLengthAttr(st, node, a); };
    if (name == "line") {
        SvgMove(st, L("x1"), L("y1"));
        SvgLine(st, L("x2"), L("y2"));
    } else if (name == "rect") {
        f64 x = L("x"), y = L("y"), w = L("width"), h = L("height"), rx = L("rx"), ry = L("ry");
        // A lone ry sets both radii; a lone rx does so through the ry test below.
        if (!SvgHasAttr(node, "rx") && SvgHasAttr(node, "ry")) rx = ry;
        if (w <= 0 || h <= 0) return;
        if (rx <= 0) {
            SvgMove(st, x, y);
            SvgLine(st, x + w, y), SvgLine(st, x + w, y + h), SvgLine(st, x, y + h), SvgLine(st, x, y);
            return;
        }
        if (ry <= 0) ry = rx;
        if (2 * rx > w || 2 * ry > h) return;
        // Runs clockwise to the eye from the top edge, each arc starting where the edge before it
        // ended; -90 degrees is the top because y points down. The last arc closes the outline at
        // (x + rx, y).
        SvgMove(st, x + rx, y);
        SvgLine(st, x + w - rx, y);
        SvgArc(st, x + w - rx, y + ry, rx, ry, -kPi / 2, kPi / 2);
        SvgLine(st, x + w, y + h - ry);
        SvgArc(st, x + w - rx, y + h - ry, rx, ry, 0, kPi / 2);
        SvgLine(st, x + rx, y + h);
        SvgArc(st, x + rx, y + h - ry, rx, ry, kPi / 2, kPi / 2);
        SvgLine(st, x, y + ry);
        SvgArc(st, x + rx, y + ry, rx, ry, kPi, kPi / 2);
    } else if (name == "circle" || name == "ellipse") {
        f64 cx = L("cx"), cy = L("cy");
        f64 rx = name == "circle" ? L("r") : L("rx"), ry = name == "circle" ? rx : L("ry");
        if (rx <= 0 || ry <= 0) return;
        SvgMove(st, cx + rx, cy);
        SvgArc(st, cx, cy, rx, ry, 0, kTwoPi);
    } else if (name == "polyline" || name == "polygon") {
        SvgPoints(st, SvgAttr(node, "points"), name == "polygon");
    } else if (name == "path") {
        SvgPathData(st, SvgAttr(node, "d"));
    }
}

void SvgFlush(SvgReaderState& st) {
    for (std::size_t i = 0; i < st.pts.size(); ++i) {
        SvgPt p = st.pts[i];
        // From the top of the stack down, so the innermost and rightmost transform acts first:
        // translate(10) scale(2) takes x = 3 to 6 and then to 16.
        for (std::size_t k = st.stack.size(); k-- > 0;) p = SvgApply(st.stack[k], p);
        // SVG's y runs down from the top edge; with height 100 a y of 30 becomes 70. This comes
        // after the transforms, which are stated in SVG's coordinates.
        p.y = st.result.height - p.y;
        if (!SvgFinite(p.x) || !SvgFinite(p.y)) {
            st.fail(kSvgBadNumber);
            break;
        }
        st.out->push_back(TVectorRecord{st.kinds[i], f32(p.x), f32(p.y), 0.0f});
    }
    st.pts.clear();
    st.kinds.clear();
    if (i64(st.out->size()) > kSvgMaxRecords) st.fail(kSvgTooLarge);
}

bool SvgIsSvg(xmlNode* n, const char* name) {
    return n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0;
}

void SvgWalk(SvgReaderState& st, xmlNode* first) {
    for (xmlNode* n = first; n && !st.failed(); n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        std::string name(reinterpret_cast<const char*>(n->name));
        if (name == "text") {
            st.result.hadText = true;
            continue;
        }
        // Elements whose content is not drawn where it stands; going into them would put out
        // definitions and clip shapes as if they were part of the drawing.
        if (name == "defs" || name == "clipPath" || name == "mask" || name == "symbol" || name == "pattern" ||
            name == "marker" || name == "linearGradient" || name == "radialGradient" || name == "metadata")
            continue;
        // Height of the stack before this element's transforms; cutting back to it below keeps
        // them from reaching its siblings. A failed push leaves without that, as the read is over
        // then.
        std::size_t depth = st.stack.size();
        if (!SvgPushTransforms(st, SvgAttr(n, "transform"))) break;
        if (name == "g" || name == "a" || name == "switch") {
            SvgWalk(st, n->children);
        } else if (name == "svg") {
            // a nested svg element: its children in the same coordinates
            SvgWalk(st, n->children);
        } else {
            SvgShape(st, n, name);
            if (!st.failed()) SvgFlush(st);
        }
        st.stack.resize(depth);  // the whole list of a group or element goes
    }
}

}  // namespace

i16 SvgCurveSegments() { return i16(CurveSteps); }

u16 SvgErrorMessage(i16 code) {
    switch (code) {
        case kSvgNotXml: return kMsgSvgNotXml;
        case kSvgStackTooDeep: return kMsgSvgStackTooDeep;
        case kSvgEmptyViewBox: return kMsgSvgEmptyViewBox;
        case kSvgBadNumber: return kMsgSvgBadNumber;
        case kSvgTooLarge: return kMsgSvgTooLarge;
        case kSvgUnreadable: case kSvgWriteFailed: return kMsgSvgUnreadable;
        default: return 0;
    }
}

TSvgReadResult ReadSvgText(std::string_view text, std::vector<TVectorRecord>& out) {
    SvgReaderState st;
    if (i64(text.size()) > kSvgMaxFileBytes) {
        st.fail(kSvgTooLarge);
        return st.result;
    }
    // No entity substitution, no DTD loading, no network. The parser's own
    // bounds on one text or attribute (10 MB) are lifted, since the file
    // bound above holds (a path of a large drawing passes 10 MB), unless the
    // document declares entities: their expansion keeps the parser's
    // guards.
    int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    if (text.find("<!ENTITY") == std::string_view::npos) options |= XML_PARSE_HUGE;
    xmlDocPtr doc = xmlReadMemory(text.data(), int(text.size()), "drawing.svg", nullptr, options);
    xmlNode* root = doc ? xmlDocGetRootElement(doc) : nullptr;
    if (!root || !SvgIsSvg(root, "svg")) {
        if (doc) xmlFreeDoc(doc);
        st.fail(kSvgNotXml);
        return st.result;
    }
    // Records gather here and reach out at the very end, so a failed read leaves the caller's
    // vector as it was.
    std::vector<TVectorRecord> records;
    st.out = &records;
    st.result.width = SvgLengthAttr(st, root, "width");
    // The height must be settled before SvgWalk, since SvgFlush mirrors y with it.
    st.result.height = SvgLengthAttr(st, root, "height");
    std::string vb = SvgAttr(root, "viewBox");
    if (!vb.empty() && !st.failed()) {
        f64 v[4];
        std::size_t pos = 0;
        int count = 0;
        while (count < 4 && SvgNumberAt(vb, pos, v[count])) ++count;
        // A view box with fewer than four numbers is ignored; one with four but no positive size
        // is an error.
        if (count == 4) {
            for (f64 x : v)
                if (!SvgFinite(x)) st.fail(kSvgBadNumber);
            if (!st.failed() && (v[2] <= 0 || v[3] <= 0)) st.fail(kSvgEmptyViewBox);
            if (!st.failed()) {
                if (st.result.width <= 0) st.result.width = v[2];
                if (st.result.height <= 0) st.result.height = v[3];
                // Units to mm: a width of 210 mm over a view box 2100 wide gives 0.1. Without a
                // width the view box size is taken as mm and the scale is 1. Pushed first, it acts
                // last, after the transforms of the elements.
                f64 sx = st.result.width / v[2], sy = st.result.height / v[3];
                st.stack.push_back(TSvgTransform{2, {f32(sx), f32(sy), 0, 0, 0, 0}});
                st.result.hasViewBox = true;
                st.result.viewBoxLimits.min = TQ2RRecord{1, f32(v[0] * sx), f32(v[1] * sy)};
                st.result.viewBoxLimits.max = TQ2RRecord{5, f32((v[0] + v[2]) * sx), f32((v[1] + v[3]) * sy)};
            }
        }
    }
    if (!st.failed() && SvgPushTransforms(st, SvgAttr(root, "transform"))) SvgWalk(st, root->children);
    xmlFreeDoc(doc);
    if (!st.failed()) out.insert(out.end(), records.begin(), records.end());
    return st.result;
}

TSvgReadResult ReadSvgRecords(const std::string& svgFile, std::vector<TVectorRecord>& out) {
    TSvgReadResult r;
    // The name is in the program's form (as the file dialog gives it).
    std::string osPath;
    if (sys::ToOsPath(svgFile, false, osPath) != 0) {
        r.code = kSvgUnreadable;
        return r;
    }
    // Asked before the file is loaded, so that an oversized one is not read into memory;
    // ReadSvgText tests again for callers that hold the text.
    if (FileSizeOf(svgFile) > kSvgMaxFileBytes) {
        r.code = kSvgTooLarge;
        return r;
    }
    std::ifstream in(osPath, std::ios::binary);
    if (!in.is_open()) {
        r.code = kSvgUnreadable;
        return r;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return ReadSvgText(ss.str(), out);
}

TSvgReadResult ReadSvgFile(const std::string& svgFile, const std::string& targetFile) {
    std::vector<TVectorRecord> records;
    TSvgReadResult r = ReadSvgRecords(svgFile, records);
    if (r.code != kSvgOk) return r;
    const TRecordBuffer b = RecordBufferOver(records);
    i32 written = 0;
    SaveVectorFile(targetFile, b, written);
    // A short count is the sign of a failed write; an empty drawing that writes 0 records passes.
    if (written != b.count) r.code = kSvgWriteFailed;
    return r;
}

}  // namespace quor
