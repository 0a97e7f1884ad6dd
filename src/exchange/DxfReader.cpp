/*
 * Turns a DXF drawing into three output files: vector records, text lines and line type records.
 * Lines are read in pairs as a group code and a value, and a state machine sorts the groups into
 * header values, tables, blocks and one pending entity, which is finished when the next keyword
 * arrives. Inside a block the entity is stored in block coordinates; in the ENTITIES section it is
 * mapped to millimetres and written, with inserts expanded recursively. Tables, blocks and header
 * units must therefore come before ENTITIES. One record budget covers stored and written items,
 * and error lines, version and units go out through globals, so two reads must not overlap.
 */
#include "exchange/DxfReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fonts/QzeFont.h"
#include "fonts/TextStore.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/geometry/CurveFlattening.h"
#include "platform/Cp1252.h"
#include "platform/PascalFile.h"

namespace quor {

TDxfLimits DxfReadLimits;
// Polled after each group while reading. An empty function is allowed, because Run tests it before
// the call.
std::function<bool()> DxfReaderEscPressed = KernelEscPressed;
// Line of a group code that could not be parsed, or 0 when none was met.
i64 DxfErrorLine = 0;
// Stays -1 when the file ends with its EOF group; otherwise the number of lines read when the
// input ran out.
i64 DxfCutLine = -1;
// The digits of $ACADVER, such as 1015 for AC1015, or 0 when no version was found.
int DxfFileVersion = 0;
// The unit code settled when ENTITIES begins; it stays 0 for a file without that section or
// without a known unit.
int DxfFileUnits = 0;

// Millimetres per drawing unit for an $INSUNITS code: a length of 12 under code 2 (feet) becomes
// 3657.6. A code without a case, millimetres and unitless among them, leaves coordinates as they
// are.
f64 DxfUnitFactor(int insUnits) {
    switch (insUnits) {
    case 1: return 25.4;
    case 2: return 304.8;
    case 5: return 10.0;
    case 6: return 1000.0;
    default: return 1.0;
    }
}

// Lines of the DXF file, ended as DetectLineEnding found: a line longer than
// the reader takes is read whole and cut, so code and value lines stay paired.
class TDxfLineSource {
public:
    // The file is opened in binary so that carriage returns and line feeds reach Next unchanged.
    // The mode is the value DetectLineEnding gave for the same file.
    bool Open(const std::string& name, i16 mode) {
        std::string osPath;
        if (sys::ToOsPath(name, false, osPath) != 0) return false;
        in_.open(osPath, std::ios::binary);
        mode_ = mode;
        return bool(in_);
    }
    // Gives the next line without its ending and returns false at the end of the file. Mode 1 ends
    // a line at a carriage return and drops line feeds; the other modes end it at a line feed.
    // With "0\r\nLINE\r\n" in mode 0 the results are "0" and "LINE".
    bool Next(std::string& line) {
        line.clear();
        const char end = mode_ == 1 ? '\r' : '\n';
        const char skip = mode_ == 1 ? '\n' : '\r';
        // Tells an empty line, where at least its terminator was read, from the end of the file. A
        // last line without a terminator also counts as a line.
        bool any = false;
        for (;;) {
            if (at_ == size_) {
                in_.read(buf_, sizeof buf_);
                size_ = std::size_t(in_.gcount());
                at_ = 0;
                if (size_ == 0) break;
            }
            const char ch = buf_[at_++];
            any = true;
            if (ch == end) break;
            // In mode 0 a carriage return goes only when a line feed follows, or when it is the
            // last byte of the buffer and the next byte cannot be seen yet. In other modes it is
            // dropped wherever it stands.
            if (ch == skip && (mode_ != 0 || at_ == size_ || buf_[at_] == '\n')) continue;
            if (line.size() < std::size_t(kDxfLineMax)) line += ch;
        }
        if (any) ++lineNo_;
        return any;
    }
    // Counts the lines handed out, so right after Next it is the 1-based number of the line just
    // returned.
    i64 LineNo() const { return lineNo_; }

private:
    std::ifstream in_;
    i16 mode_ = 0;
    // The buffer lies inside the object, so a local instance takes 64 KB of stack; ReadDxfFile
    // puts its own on the heap.
    char buf_[65536];
    std::size_t at_ = 0, size_ = 0;
    i64 lineNo_ = 0;
};

namespace {

// Put drops a point this close to the last one of the same kind.
constexpr f64 kDxfDupDistance = 0.001;
// Measured in the units of the coordinates at hand: millimetres once the unit map is applied,
// drawing units for curves that Store has to flatten inside a block.
constexpr f64 kDxfFlattenTolerance = 0.001;
// Number of vector records gathered in memory before they are written in one go.
constexpr std::size_t kDxfVectorBuffer = 1000;
constexpr f64 kDxfFiniteBound = 1e15;  // beyond this a value is no usable coordinate
constexpr i16 kMsgDxfRelease = 31040;    // the first line of the later-release notice

// Strips blanks and tabs at both ends; a string of nothing else becomes empty. Group codes are
// commonly padded on the left, and values go through here too, so texts lose their outer blanks.
std::string DxfTrim(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    return s.substr(a, b - a);
}

// The whole string must be a number: "+5" gives 5, while "10x" and an empty string fail. The range
// is symmetric, so -2147483648 is refused. On failure v keeps its old value.
bool DxfParseInt(const std::string& s, int& v) {
    if (s.empty()) return false;
    const char* p = s.data();
    const char* e = p + s.size();
    if (*p == '+') ++p;
    long long x = 0;
    auto r = std::from_chars(p, e, x);
    if (r.ec != std::errc() || r.ptr != e || x < -2147483647LL || x > 2147483647LL) return false;
    v = int(x);
    return true;
}

// Takes the leading number and ignores what follows it: "12abc" gives 12 and "abc" gives 0.
// Infinity and NaN can come out of here, so callers test values with DxfUsable or isfinite before
// relying on them.
f64 DxfParseFloat(const std::string& s) {
    if (s.empty()) return 0;
    char* end = nullptr;
    const f64 v = std::strtod(s.c_str(), &end);
    if (end == s.c_str()) return 0;
    return v;
}

// A whole number of a group value, kept within int range.
int DxfInt(f64 v) { return std::isfinite(v) ? int(std::clamp(v, -1e9, 1e9)) : 0; }

// The bound lies far inside the range of a 32-bit float, so a usable value stays finite when a
// record narrows it.
bool DxfUsable(f64 v) { return std::isfinite(v) && std::fabs(v) <= kDxfFiniteBound; }

std::string DxfCutName(const std::string& s) { return s.substr(0, std::size_t(kDxfNameMax)); }

// Reduces an angle whose magnitude exceeds a full turn to its remainder.
f64 DxfReduceAngle(f64 a) {
    // The remainder keeps the sign of the angle: -7 rad becomes about -0.717. An angle of exactly
    // one turn is not reduced.
    if (std::fabs(a) > kTwoPi) a = std::fmod(a, kTwoPi);
    return a;
}

// Brings an angle into the range from 0 to one turn. The remainder keeps its sign, so a negative
// one is lifted by a turn: -90 degrees becomes 270. A whole number of turns gives 0, which the
// ellipse code counts on when it detects a full sweep.
f64 DxfWrapPositive(f64 a) {
    a = std::fmod(a, kTwoPi);
    if (a < 0) a += kTwoPi;
    return a;
}

// Windows-1252 letters and signs to their places in the text store's DOS page.
struct TDxfPagePair {
    u8 from, to;
};
constexpr TDxfPagePair kDxfAnsiToDos[] = {
    {0xB0, 0xF8}, {0xB1, 0xF1}, {0xB2, 0xFD}, {0xB6, 0xE3}, {0xAA, 0xA6}, {0xB5, 0xE6}, {0xBA, 0xA7},
    {0xC0, 0xB7}, {0xC1, 0xB5}, {0xC2, 0xB6}, {0xC3, 0xC7}, {0xC4, 0x8E}, {0xC5, 0x8F}, {0xC6, 0x92},
    {0xC7, 0x80}, {0xC8, 0xD4}, {0xC9, 0x90}, {0xCA, 0xD2}, {0xCB, 0xD3}, {0xCC, 0xDE}, {0xCD, 0xD6},
    {0xCE, 0xD7}, {0xCF, 0xD8}, {0xD0, 0xD1}, {0xD1, 0xA5}, {0xD3, 0xE0}, {0xD4, 0xE2}, {0xD5, 0xE5},
    {0xD6, 0x99}, {0xD8, 0x9D}, {0xD9, 0xEB}, {0xDA, 0xE9}, {0xDB, 0xEA}, {0xDC, 0x9A}, {0xDD, 0xED},
    {0xDE, 0xE8}, {0xDF, 0xE1}, {0xE0, 0x85}, {0xE1, 0xA0}, {0xE2, 0x83}, {0xE3, 0xC6}, {0xE4, 0x84},
    {0xE5, 0x86}, {0xE6, 0x91}, {0xE7, 0x87}, {0xE8, 0x8A}, {0xE9, 0x82}, {0xEA, 0x88}, {0xEB, 0x89},
    {0xEC, 0x8D}, {0xED, 0xA1}, {0xEE, 0x8C}, {0xEF, 0x8B}, {0xF0, 0xD0}, {0xF1, 0xA4}, {0xF2, 0x95},
    {0xF3, 0xA2}, {0xF4, 0x93}, {0xF5, 0xE4}, {0xF6, 0x94}, {0xF8, 0x9B}, {0xF9, 0x97}, {0xFA, 0xA3},
    {0xFB, 0x96}, {0xFC, 0x81}, {0xFD, 0xEC}, {0xFE, 0xE7}, {0xFF, 0x98},
};

// A byte without an entry passes unchanged. The table starts above 0x7F, so ASCII is never
// altered.
u8 DxfAnsiByteToDos(u8 b) {
    for (const TDxfPagePair& p : kDxfAnsiToDos)
        if (p.from == b) return p.to;
    return b;
}

// Appends exactly one byte per character: ASCII directly, others by way of Windows-1252 to the DOS
// page, and '?' where Windows-1252 has no place for the character.
void DxfAppendCodePoint(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
        return;
    }
    u8 b = 0;
    if (UnicodeToCp1252(c, b)) out += char(DxfAnsiByteToDos(b));
    else out += '?';
}

// Gives -1 for anything but a hex digit, which callers use as the failure mark.
int DxfHexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A vector record with the values as 32-bit floats.
TVectorRecord DxfRec(u8 kind, f64 x, f64 y, f64 v) { return TVectorRecord{kind, f32(x), f32(y), f32(v)}; }

// Tests the values after narrowing: 1e39 is finite as a 64-bit float but not as a 32-bit one.
bool DxfRecordFinite(const TVectorRecord& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.value);
}

// Segments the flattening needs for an arc of radius r and this sweep.
f64 DxfSegmentsNeeded(f64 r, f64 sweep) { return ArcStepsForTolerance(r, sweep, kDxfFlattenTolerance); }

}  // namespace

// Places a block: a point is taken relative to the base (bx, by), scaled, turned by r and moved to
// (ix, iy). With a quarter turn, scale 2, base (1, 0) and insertion point (10, 0), the block point
// (2, 0) lands on (10, 2). The shift in e and f is chosen so that the base point itself falls on
// the insertion point.
TDxfAffine DxfInsertMap(f64 r, f64 sx, f64 sy, f64 ix, f64 iy, f64 bx, f64 by) {
    const f64 cr = r == 0 ? 1.0 : std::cos(r), sr = r == 0 ? 0.0 : std::sin(r);
    TDxfAffine m;
    m.a = cr * sx;
    m.b = -sr * sy;
    m.c = sr * sx;
    m.d = cr * sy;
    m.e = ix - (m.a * bx + m.b * by);
    m.f = iy - (m.c * bx + m.d * by);
    return m;
}

// Maps points of an entity's own plane, given by its normal, to the x and y of the drawing; depth
// is dropped. For the normal (0, 0, -1) the x axis comes out as (-1, 0) and the y axis as (0, 1),
// so (5, 3) becomes (-5, 3).
TDxfAffine DxfOcsMap(f64 nx, f64 ny, f64 nz, f64 elevation) {
    const f64 len = std::sqrt(nx * nx + ny * ny + nz * nz);
    // A missing, tiny or non-finite normal gives the identity map. The negated comparison also
    // catches NaN, which a plain "len <= 1e-12" would let through.
    if (!(len > 1e-12) || !std::isfinite(len)) return TDxfAffine{};
    nx /= len, ny /= len, nz /= len;
    if (nx == 0 && ny == 0 && nz == 1) return TDxfAffine{};
    // The arbitrary-axis rule: Ax = Wy x N near the z axis, else Wz x N.
    f64 ax, ay, az;
    // Close to the z axis the product of (0, 0, 1) and the normal shrinks towards zero length, so
    // another axis is used there. The branch keeps the length al, the divisor below, well away
    // from zero.
    if (std::fabs(nx) < 1.0 / 64 && std::fabs(ny) < 1.0 / 64) {
        ax = nz, ay = 0, az = -nx;  // (0,1,0) x N
    } else {
        ax = -ny, ay = nx, az = 0;  // (0,0,1) x N
    }
    const f64 al = std::sqrt(ax * ax + ay * ay + az * az);
    ax /= al, ay /= al, az /= al;
    const f64 bx = ny * az - nz * ay, by = nz * ax - nx * az;  // N x Ax (x and y parts)
    TDxfAffine m;
    m.a = ax;
    m.b = bx;
    m.c = ay;
    m.d = by;
    // The plane's origin lies at the elevation along the unit normal; what counts here is its x
    // and y part.
    m.e = elevation * nx;
    m.f = elevation * ny;
    return m;
}

// The inner map i is applied first, then o. If i shifts by (1, 0) and o doubles, (3, 0) becomes
// (8, 0); with the arguments swapped it would be (7, 0).
TDxfAffine DxfCompose(const TDxfAffine& o, const TDxfAffine& i) {
    TDxfAffine m;
    m.a = o.a * i.a + o.b * i.c;
    m.b = o.a * i.b + o.b * i.d;
    m.c = o.c * i.a + o.d * i.c;
    m.d = o.c * i.b + o.d * i.d;
    m.e = o.a * i.e + o.b * i.f + o.e;
    m.f = o.c * i.e + o.d * i.f + o.f;
    return m;
}

// Replaces a polyline segment, whose bulge is in X4, by a line or a counter-clockwise arc. The
// bulge is the tangent of a quarter of the arc's angle. From (0, 0) to (2, 0) with bulge 1 the
// angle t is a half turn and R is 1, which gives the centre (1, 0) and an arc from 180 to 0
// degrees, the lower half.
void DxfBulgeToArc(TDxfEntity& e) {
    const f64 b = e.X4;
    // The line is the result for a zero or non-finite bulge and for coinciding end points, where
    // no radius can be computed.
    e.kind = kDxfLine;
    const f64 dx = e.X2 - e.X1, dy = e.Y2 - e.Y1;
    const f64 c = std::hypot(dx, dy);
    if (b == 0 || !(c > 0) || !std::isfinite(b)) return;
    const f64 t = 4.0 * std::atan(b);
    const f64 R = c / (2.0 * std::sin(t / 2.0));
    const f64 u = std::atan2(dy, dx);
    const f64 dir = u + (kPi - t) / 2.0;
    const f64 cx = e.X1 + R * std::cos(dir), cy = e.Y1 + R * std::sin(dir);
    f64 a0 = std::atan2(e.Y1 - cy, e.X1 - cx), a1 = std::atan2(e.Y2 - cy, e.X2 - cx);
    // A negative bulge runs clockwise and makes R negative. Arcs here run counter-clockwise, so
    // the ends change places and the same curve is described from its other end.
    if (R < 0) std::swap(a0, a1);
    e.kind = kDxfArc;
    e.X1 = cx;
    e.Y1 = cy;
    e.X2 = std::fabs(R);
    e.Y2 = 0;
    // From here X4 and Y4 hold start and end angle in radians; the bulge is gone.
    e.X4 = a0;
    e.Y4 = a1;
}

namespace {

// The image of an axis-parallel ellipse arc (radii rx, ry, parameters from
// t0 to t1 counter-clockwise) under the linear part of m.
void DxfMapCurve(const TDxfEntity& e, const TDxfAffine& m, std::vector<TDxfEntity>& out, TDxfInfoFlags& flags,
                 i64 maxSegments) {
    // The result is a circle or arc again, an axis-parallel ellipse or its arc, or a chain of
    // lines, tried in this order. A curve is kept as one entity where the map allows it, which
    // costs fewer records than lines.
    const bool full = e.kind == kDxfCircle;
    // A zero Y2 marks a true circle, whose single radius is X2.
    const f64 rx = std::fabs(e.X2), ry = e.Y2 == 0 ? std::fabs(e.X2) : std::fabs(e.Y2);
    f64 t0 = full ? 0.0 : DxfReduceAngle(e.X4), t1 = full ? kTwoPi : DxfReduceAngle(e.Y4);
    if (!full) {
        f64 sweep = t1 - t0;
        // Arcs pass through angle zero when the end is smaller than the start: 350 to 10 degrees
        // gives a sweep of 20, so t1 becomes 370.
        if (sweep < 0) sweep += kTwoPi;
        t1 = t0 + sweep;
    }
    // Columns of the linear map applied to the radii.
    const f64 c1x = m.a * rx, c1y = m.c * rx, c2x = m.b * ry, c2y = m.d * ry;
    const f64 cx = m.a * e.X1 + m.b * e.Y1 + m.e, cy = m.c * e.X1 + m.d * e.Y1 + m.f;
    // Lengths of the images of the two radii. With the determinant below, whose sign shows
    // mirroring, they decide which form the result can take.
    const f64 l1 = std::hypot(c1x, c1y), l2 = std::hypot(c2x, c2y);
    const f64 det = c1x * c2y - c1y * c2x;
    const f64 scale = std::max(l1, l2);
    // The tolerance grows with the size of the curve but does not fall below 1e-9, so rounding in
    // the map does not turn a circle into lines.
    const f64 eps = 1e-9 * std::max(1.0, scale);
    TDxfEntity r = e;
    r.X1 = cx;
    r.Y1 = cy;
    r.nx = 0, r.ny = 0, r.nz = 1;
    // A zero radius, or a map that collapses the curve to a point, yields nothing and raises no
    // flag.
    if (!(scale > 0)) return;
    // The image is a circle when both radii keep one length and stay perpendicular. The dot
    // product grows with the square of the size, hence the extra factor on its tolerance.
    if (std::fabs(l1 - l2) <= eps && std::fabs(c1x * c2x + c1y * c2y) <= eps * scale) {
        // A circle: turned by phi, mirrored when the determinant is negative.
        const f64 phi = std::atan2(c1y, c1x);
        r.X2 = l1;
        r.Y2 = 0;
        if (!full) {
            if (det >= 0) {
                r.X4 = DxfWrapPositive(t0 + phi);
                r.Y4 = DxfWrapPositive(t1 + phi);
            } else {
                // Mirroring reverses the direction, so the old end becomes the new start. An arc
                // from 0 to 90 degrees mirrored in x has phi = 180 degrees and comes out as 90 to
                // 180.
                r.X4 = DxfWrapPositive(phi - t1);
                r.Y4 = DxfWrapPositive(phi - t0);
            }
        }
        out.push_back(r);
        return;
    }
    // The images of the radii still lie along x and y, so two radii and the angles are enough to
    // describe the curve.
    if (std::fabs(c1y) <= eps && std::fabs(c2x) <= eps) {
        // An axis-parallel ellipse; mirrored in x, in y, or turned half round.
        const bool mx = c1x < 0, my = c2y < 0;
        r.X2 = std::fabs(c1x);
        r.Y2 = std::fabs(c2y);
        if (!full) {
            if (mx && my) {
                r.X4 = DxfWrapPositive(t0 + kPi);
                r.Y4 = DxfWrapPositive(t1 + kPi);
            } else if (mx) {
                // Mirrored in x, the parameter t becomes a half turn minus t, and the ends swap to
                // keep the arc counter-clockwise.
                r.X4 = DxfWrapPositive(kPi - t1);
                r.Y4 = DxfWrapPositive(kPi - t0);
            } else if (my) {
                // Mirrored in y, t becomes -t, again with the ends swapped.
                r.X4 = DxfWrapPositive(-t1);
                r.Y4 = DxfWrapPositive(-t0);
            } else {
                r.X4 = DxfWrapPositive(t0);
                r.Y4 = DxfWrapPositive(t1);
            }
        }
        out.push_back(r);
        return;
    }
    // Any other map: the curve as line entities.
    const f64 n = DxfSegmentsNeeded(scale, t1 - t0);
    // The count is compared as a floating-point number before it is cast, so a huge one cannot
    // overflow the int. The curve is then dropped whole, not drawn coarsely.
    if (n > f64(maxSegments)) {
        flags |= kDxfValueRefused;
        return;
    }
    const int segs = std::max(1, int(n));
    f64 px = cx + c1x * std::cos(t0) + c2x * std::sin(t0), py = cy + c1y * std::cos(t0) + c2y * std::sin(t0);
    for (int k = 1; k <= segs; ++k) {
        const f64 t = t0 + (t1 - t0) * f64(k) / segs;
        const f64 qx = cx + c1x * std::cos(t) + c2x * std::sin(t), qy = cy + c1y * std::cos(t) + c2y * std::sin(t);
        TDxfEntity l = e;
        l.kind = kDxfLine;
        l.X1 = px, l.Y1 = py, l.X2 = qx, l.Y2 = qy;
        l.Z1 = e.Z1, l.Z2 = e.Z1;
        l.nx = 0, l.ny = 0, l.nz = 1;
        out.push_back(l);
        // Each piece starts at the very values where the last one ended, so the chain has no gaps.
        px = qx, py = qy;
    }
}

}  // namespace

// Appends the image of src under m to out, which may be no entity, one, or many lines when a curve
// has to be flattened. The map must already contain the entity's own coordinate system, since
// results carry the normal (0, 0, 1) and are not resolved again. Inserts are not mapped here;
// callers handle them first.
void TransformDxfEntity(const TDxfEntity& src, const TDxfAffine& m, std::vector<TDxfEntity>& out,
                        TDxfInfoFlags& flags, i64 maxSegments) {
    if (!src.finite) {
        flags |= kDxfValueRefused;
        return;
    }
    TDxfEntity e = src;
    // Done before mapping, because the bulge belongs to the entity's own plane; as an arc it goes
    // through the mirroring rules of DxfMapCurve.
    if (e.kind == kDxfSegment) DxfBulgeToArc(e);
    auto map = [&m](f64& x, f64& y) {
        const f64 nx = m.a * x + m.b * y + m.e, ny = m.c * x + m.d * y + m.f;
        x = nx, y = ny;
    };
    switch (e.kind) {
        case kDxfPoint:
            map(e.X1, e.Y1);
            break;
        case kDxfLine:
            map(e.X1, e.Y1);
            map(e.X2, e.Y2);
            break;
        case kDxfSolid:
            map(e.X1, e.Y1);
            map(e.X2, e.Y2);
            map(e.X3, e.Y3);
            map(e.X4, e.Y4);
            break;
        case kDxfCircle:
        case kDxfArc: {
            // Radii, centre and angles are tested here because an arc made from a bulge gets
            // values that no earlier check has seen.
            if (!DxfUsable(e.X2) || !DxfUsable(e.Y2) || !DxfUsable(e.X1) || !DxfUsable(e.Y1) ||
                (e.kind == kDxfArc && (!std::isfinite(e.X4) || !std::isfinite(e.Y4)))) {
                flags |= kDxfValueRefused;
                return;
            }
            std::vector<TDxfEntity> got;
            DxfMapCurve(e, m, got, flags, maxSegments);
            for (TDxfEntity& g : got) out.push_back(std::move(g));
            return;
        }
        case kDxfEllipse: {
            // The centre takes the full map, the two axis vectors just its linear part. The curve
            // is centre + U cos t + V sin t, and an affine map keeps that form, so the parameters
            // in X4 and Y4 stay as they are.
            map(e.X1, e.Y1);
            const f64 ux = m.a * e.X2 + m.b * e.Y2, uy = m.c * e.X2 + m.d * e.Y2;
            const f64 vx = m.a * e.X3 + m.b * e.Y3, vy = m.c * e.X3 + m.d * e.Y3;
            e.X2 = ux, e.Y2 = uy, e.X3 = vx, e.Y3 = vy;
            break;
        }
        case kDxfChain:
            for (std::array<f64, 2>& q : e.points) map(q[0], q[1]);
            break;
        case kDxfText: {
            // A zero in the second alignment point means not given and takes the first point's
            // coordinate. This must come before the mapping, after which a zero can no longer be
            // recognised.
            if (e.Y3 == 0) e.Y3 = e.X1;
            if (e.Z3 == 0) e.Z3 = e.Y1;
            const f64 rot = DxfReduceAngle(e.X4);
            const f64 dx = std::cos(rot), dy = std::sin(rot);
            const f64 ux = m.a * dx + m.b * dy, uy = m.c * dx + m.d * dy;
            // Stretch along the text's baseline. Area grows by the determinant, so dividing that
            // by the stretch gives the one across the baseline. For scales 2 and 3 at angle 0,
            // along is 2 and across is 3: the height triples and the width factor becomes two
            // thirds.
            const f64 along = std::hypot(ux, uy);
            const f64 det = m.a * m.d - m.b * m.c;
            map(e.X1, e.Y1);
            map(e.Y3, e.Z3);
            // A map that flattens the plane leaves height, width and angle untouched, and the
            // division below is avoided.
            if (along > 0 && det != 0) {
                const f64 across = std::fabs(det) / along;
                e.X4 = DxfWrapPositive(std::atan2(uy, ux));
                e.X2 *= across;
                const f64 wf = e.X3 == 0 ? 1.0 : e.X3;
                // A negative width factor marks mirrored text.
                e.X3 = wf * along / across * (det < 0 ? -1.0 : 1.0);
            }
            break;
        }
        default:
            break;
    }
    // The map has taken up the entity's own normal; leaving the old one would apply it a second
    // time when a block is inserted.
    e.nx = 0, e.ny = 0, e.nz = 1;
    out.push_back(std::move(e));
}

// Mode 0 returns the bytes as they are, mode 1 converts byte by byte, and mode 2 decodes UTF-8 and
// resolves \U+XXXX. Apart from mode 0, every character yields one byte, so the caller may cut the
// result at any length.
std::string DxfTextToStorePage(const std::string& s, int mode) {
    if (mode == 0) return s;
    std::string out;
    if (mode == 1) {
        for (char ch : s) out += char(DxfAnsiByteToDos(u8(ch)));
        return out;
    }
    const std::u32string cps = Utf8Decode(s);
    for (std::size_t i = 0; i < cps.size(); ++i) {
        // \U+XXXX: four hex digits naming a character.
        if (cps[i] == U'\\' && i + 6 < cps.size() + 0 && (cps[i + 1] == U'U' || cps[i + 1] == U'u') &&
            cps[i + 2] == U'+') {
            int v = 0;
            bool ok = true;
            for (std::size_t k = 3; k < 7; ++k) {
                // Code points from 0x80 up are ruled out before the cast, so a wide character
                // cannot pass for a hex digit after losing its upper bits.
                const int h = cps[i + k] < 0x80 ? DxfHexValue(char(cps[i + k])) : -1;
                if (h < 0) ok = false;
                else v = v * 16 + h;
            }
            // With \U+00E9 the value is 0xE9, which ends up as the DOS byte 0x82. The step of 6
            // plus the loop's own increment skips the seven characters. A damaged escape falls
            // through and is copied as plain text.
            if (ok) {
                DxfAppendCodePoint(out, char32_t(v));
                i += 6;
                continue;
            }
        }
        DxfAppendCodePoint(out, cps[i] == 0xFFFD ? U'?' : cps[i]);
    }
    return out;
}

namespace {

// Sizes the fixed array in DxfDeBoor, so a higher degree has to be refused before that function is
// called.
constexpr int kDxfSplineDegreeMax = 25;
// Bounds the recursion where a piece does not get flat enough, for instance through rounding at
// very large coordinates.
constexpr int kDxfSplineDepthMax = 24;

// A point of the B-spline at t in the span k (de Boor, in homogeneous
// coordinates when weighted).
std::array<f64, 2> DxfDeBoor(int p, int k, f64 t, const std::vector<f64>& u, const std::vector<f64>& w,
                             const std::vector<std::array<f64, 2>>& c) {
    // The caller must ensure that p is within the maximum, that k lies from p to the last control
    // point and that there is one weight per point or none. DxfSplinePoints checks this. The
    // control points used are k - p to k.
    std::array<std::array<f64, 3>, kDxfSplineDegreeMax + 1> d{};
    for (int j = 0; j <= p; ++j) {
        const std::size_t i = std::size_t(j + k - p);
        const f64 wi = w.empty() ? 1.0 : w[i];
        d[std::size_t(j)] = {c[i][0] * wi, c[i][1] * wi, wi};
    }
    // Each round blends neighbours until d[p] is the point. With degree 1, knots 0 0 1 1, points
    // (0, 0) and (2, 4) and t = 0.25 in span 1, the factor is 0.25 and the result (0.5, 1). The
    // inner loop runs downwards because d[j - 1] is still needed from the previous round.
    for (int r = 1; r <= p; ++r)
        for (int j = p; j >= r; --j) {
            const std::size_t i = std::size_t(j + k - p);
            const f64 den = u[i + std::size_t(p - r + 1)] - u[i];
            // Repeated knots make the denominator zero; the factor 0 then keeps the lower
            // neighbour instead of dividing.
            const f64 a = den > 0 ? (t - u[i]) / den : 0.0;
            for (int q = 0; q < 3; ++q)
                d[std::size_t(j)][std::size_t(q)] =
                    (1 - a) * d[std::size_t(j - 1)][std::size_t(q)] + a * d[std::size_t(j)][std::size_t(q)];
        }
    const std::array<f64, 3>& h = d[std::size_t(p)];
    // Weights are positive, so the blended weight h[2] is too.
    return {h[0] / h[2], h[1] / h[2]};
}

// Distance of m from the line through a and b, by way of the cross product: for (0, 0), (4, 0) and
// m = (2, 1) it is 4 / 4 = 1. When a and b coincide there is no line, and the distance to a
// counts.
f64 DxfChordDeviation(const std::array<f64, 2>& a, const std::array<f64, 2>& b, const std::array<f64, 2>& m) {
    const f64 dx = b[0] - a[0], dy = b[1] - a[1];
    const f64 len = std::hypot(dx, dy);
    if (!(len > 0)) return std::hypot(m[0] - a[0], m[1] - a[1]);
    return std::fabs((m[0] - a[0]) * dy - (m[1] - a[1]) * dx) / len;
}

}  // namespace

// Flattens a spline into points within the tolerance. On false the output is empty, and
// EmitDxfEntity draws the control polygon instead. The knot count must be points + degree + 1: a
// cubic with 4 points needs 8 knots.
bool DxfSplinePoints(int degree, const std::vector<f64>& knots, const std::vector<f64>& weights,
                     const std::vector<std::array<f64, 2>>& control, f64 tolerance, i64 maxPoints,
                     std::vector<std::array<f64, 2>>& out) {
    out.clear();
    const int p = degree;
    const std::size_t n = control.size();
    if (p < 1 || p > kDxfSplineDegreeMax || n < std::size_t(p) + 1 || knots.size() != n + std::size_t(p) + 1)
        return false;
    if (!weights.empty() && weights.size() != n) return false;
    // A zero or negative weight could bring the divisor in DxfDeBoor to zero.
    for (f64 w : weights)
        if (!(w > 0) || !DxfUsable(w)) return false;
    // Falling knots would give spans of negative length, so such a list is refused.
    for (std::size_t i = 0; i < knots.size(); ++i)
        if (!std::isfinite(knots[i]) || (i > 0 && knots[i] < knots[i - 1])) return false;
    // The curve is defined between these two knots; without any length there is nothing to draw.
    if (!(knots[n] > knots[std::size_t(p)])) return false;
    bool tooMany = false;
    auto put = [&](const std::array<f64, 2>& q) {
        // Once the limit is hit, the flag stops the recursion and both loops, and the spline is
        // refused whole, not cut short.
        if (i64(out.size()) >= maxPoints) tooMany = true;
        else out.push_back(q);
    };
    // Each span from a few even pieces, each piece halved while its middle
    // lies off its chord by more than the tolerance.
    std::function<void(int, f64, const std::array<f64, 2>&, f64, const std::array<f64, 2>&, int)> piece =
        [&](int k, f64 t0, const std::array<f64, 2>& a, f64 t1, const std::array<f64, 2>& b, int depth) {
            if (tooMany) return;
            const f64 tm = (t0 + t1) / 2;
            const std::array<f64, 2> m = DxfDeBoor(p, k, tm, knots, weights, control);
            // The middle stands for the piece in the flatness test. When it is too far off, it
            // becomes the end of one half and the start of the other.
            if (depth < kDxfSplineDepthMax && DxfChordDeviation(a, b, m) > tolerance) {
                piece(k, t0, a, tm, m, depth + 1);
                piece(k, tm, m, t1, b, depth + 1);
                return;
            }
            // Just the end of a piece is stored: its start was stored by the piece before, or by
            // the first put below.
            put(b);
        };
    // In an S-shaped piece the middle can lie on the chord although the curve does not, which
    // would end the halving too soon. Cutting each span into even pieces first, 8 for a cubic,
    // makes that unlikely.
    const int first = 2 * p + 2;
    put(DxfDeBoor(p, p, knots[std::size_t(p)], knots, weights, control));
    for (int k = p; k < int(n) && !tooMany; ++k) {
        const f64 s0 = knots[std::size_t(k)], s1 = knots[std::size_t(k) + 1];
        // Repeated knots give spans of zero length, which hold no part of the curve.
        if (!(s1 > s0)) continue;
        std::array<f64, 2> a = DxfDeBoor(p, k, s0, knots, weights, control);
        for (int j = 1; j <= first && !tooMany; ++j) {
            // The last piece ends at s1 itself, since the computed value could differ by rounding
            // and leave the span.
            const f64 t0 = s0 + (s1 - s0) * (j - 1) / first, t1 = j == first ? s1 : s0 + (s1 - s0) * j / first;
            const std::array<f64, 2> b = DxfDeBoor(p, k, t1, knots, weights, control);
            piece(k, t0, a, t1, b, 0);
            a = b;
        }
    }
    if (tooMany) {
        out.clear();
        return false;
    }
    for (const std::array<f64, 2>& q : out)
        if (!DxfUsable(q[0]) || !DxfUsable(q[1])) {
            out.clear();
            return false;
        }
    return true;
}

// Reduces formatted text to the plain characters of its first line: "\H2.5;Valve\PDN 50" gives
// "Valve". Braces are dropped, escaped signs kept, and stacked parts joined, so "\S1^2;" gives
// "1/2". Reading ends at \P or a line break.
std::string DxfMTextFirstLine(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\n' || c == '\r') break;
        if (c == '{' || c == '}') continue;
        // A backslash at the very end has no code letter after it and is copied as text.
        if (c != '\\' || i + 1 >= s.size()) {
            out += c;
            continue;
        }
        const char k = s[++i];
        if (k == 'P') break;
        if (k == '\\' || k == '{' || k == '}') {
            out += k;
        } else if (k == '~') {
            out += ' ';
        } else if (k == 'U' || k == 'u') {
            out += '\\';
            out += k;  // \U+XXXX: decoded with the code page
        } else if (k == 'S') {
            // Stacked text up to ';': its parts with a slash between.
            for (++i; i < s.size() && s[i] != ';'; ++i) out += (s[i] == '^' || s[i] == '#') ? '/' : s[i];
        } else if (std::strchr("fFHWQTACcp", k) != nullptr) {
            while (i < s.size() && s[i] != ';') ++i;  // a code with a value up to ';'
        }
        // Any other code (\L, \O, \K, ...) is a switch without a value.
    }
    return out;
}

// Reads one group, that is two lines. False means either the end of the input or a failure, and
// the caller tells them apart by the error. A failure stays: later calls return at once.
bool ReadDxfGroup(TDxfLineSource& in, int& code, std::string& value, f64& number, TDxfReadError& error) {
    if (error != kDxfOk) return false;
    std::string codeLine;
    if (!in.Next(codeLine)) return false;
    const std::string trimmed = DxfTrim(codeLine);
    if (!DxfParseInt(trimmed, code)) {
        // A blank last line is the end of the file, not a damaged group.
        std::string probe;
        // A blank code line with another line after it is a damaged group. Probing for that line
        // consumes it, which is why one is taken off the line number below.
        if (trimmed.empty() && !in.Next(probe)) return false;
        error = kDxfBadGroupCode;
        DxfErrorLine = in.LineNo() - (trimmed.empty() ? 1 : 0);
        return false;
    }
    std::string v;
    // When the file ends right after a code line, the value is empty and the group is still
    // delivered; the next call reports the end.
    in.Next(v);
    value = DxfTrim(v);
    // Codes below 10 carry text, so their number stays 0 and the caller reads the value itself.
    number = 0;
    if (code >= 10 && code <= 999 && code != 310) number = DxfParseFloat(value);
    return true;
}

namespace {

// Tells Group what the coming values belong to. Keywords and header variables set it; in kNone
// values are ignored, apart from the section name ENTITIES.
enum class DxfState : u8 { kNone, kBlock, kStyle, kLayer, kLineType, kExtMin, kExtMax, kLtScale, kCodePage, kEntity,
                           kPolylineHeader, kInsUnits, kMeasurement };

// The groups of an entity of a later release, gathered until it is finished.
struct TDxfLaterEntity {
    std::vector<std::array<f64, 3>> vertices;  // LWPOLYLINE: x, y, bulge
    bool closed = false;
    int degree = 3;                            // SPLINE
    std::vector<f64> knots, weights;
    std::vector<std::array<f64, 2>> control, fit;
    // The parameters are in radians, and their defaults stand for the full ellipse.
    f64 ratio = 1, start = 0, end = kTwoPi;    // ELLIPSE
    std::string text;                          // MTEXT: chunks (group 3) and the last part (group 1)
    // Direction of the text's baseline; as long as both stay 0, the rotation angle of group 50
    // counts.
    f64 dirX = 0, dirY = 0;
    // Runs from 1 to 9 in rows of three, from top left to bottom right.
    int attachment = 1;
};

// One reading run with its tables, blocks and output files. The order is OpenOutputs, Run,
// CloseOutputs. CloseOutputs is needed after a failure as well, because no destructor closes the
// files.
class TDxfReaderRun {
public:
    TDxfInfoFlags flags = 0;
    TDxfReadError error = kDxfOk;

    // False when a path cannot be converted or a file cannot be created. Files opened up to that
    // point stay open until CloseOutputs.
    bool OpenOutputs(const std::string& vec, const std::string& text, const std::string& lt) {
        std::string p1, p2, p3;
        if (sys::ToOsPath(vec, true, p1) != 0 || sys::ToOsPath(text, true, p2) != 0 ||
            sys::ToOsPath(lt, true, p3) != 0)
            return false;
        vecFile_ = std::fopen(p1.c_str(), "wb");
        textFile_ = std::fopen(p2.c_str(), "wb");
        ltFile_ = std::fopen(p3.c_str(), "wb");
        return vecFile_ && textFile_ && ltFile_;
    }
    // Line types are written here, not as they are read, because their scale depends on $LTSCALE
    // and on the drawing unit, settled when ENTITIES begins. An element of 0.5 with a scale of 2
    // in an inch drawing becomes 25.4.
    void CloseOutputs() {
        FlushVectors();
        if (ltFile_) {
            for (const TDxfLineType& t : lineTypes_) {
                TDxfLineTypeRecord r{};
                r.index = u8(t.index & 0xFF);
                r.elementCount = std::min<u8>(t.elementCount, u8(kDxfPatternMax));
                f32 length = f32(f64(t.patternLength) * ltScale_ * unitScale_);
                if (!std::isfinite(length)) length = 0;
                for (int k = 0; k < kDxfPatternMax; ++k) {
                    const f32 v = f32(f64(t.elements[std::size_t(k)]) * ltScale_ * unitScale_);
                    r.elements[k] = std::isfinite(v) ? v : 0.0f;
                    // One element that overflows is written as 0 and also sets the length of the
                    // whole pattern to 0.
                    if (!std::isfinite(v)) length = 0;
                }
                r.patternLength = length;
                if (std::fwrite(&r, sizeof r, 1, ltFile_) != 1 && error == kDxfOk) error = kDxfWriteFailed;
            }
        }
        // Closing can fail when buffered bytes do not reach the disk, so its result counts as a
        // write. The first error is kept, and the cleared pointers make a second call do nothing.
        for (std::FILE** f : {&vecFile_, &textFile_, &ltFile_}) {
            if (*f && std::fclose(*f) != 0 && error == kDxfOk) error = kDxfWriteFailed;
            *f = nullptr;
        }
    }

    void Run(TDxfLineSource& in);
    void Group(int code, const std::string& v, f64 num);
    int codePage_ = 1;  // 0 keep DOS bytes, 1 Windows-1252, 2 UTF-8

private:
    std::FILE* vecFile_ = nullptr;
    std::FILE* textFile_ = nullptr;
    std::FILE* ltFile_ = nullptr;
    std::vector<TVectorRecord> buffer_;
    // One budget shared by entities kept in blocks, vector records and text lines.
    i64 recordsUsed_ = 0;

    // In the three tables an entry's index equals its position, and entries are not removed.
    // LayerLineType and the name lookups in EmitDxfEntity and WriteText depend on that.
    std::vector<TDxfLayer> layers_;
    std::vector<TDxfLineType> lineTypes_;
    std::vector<TDxfStyle> styles_;
    // Blocks are held by pointer so that current_, the stacks and the count keys stay valid while
    // the vector grows.
    std::vector<std::unique_ptr<TDxfBlock>> blocks_;
    std::map<std::string, std::size_t> blockByName_;
    // Block that Store adds to, null before the first block and in the ENTITIES section.
    TDxfBlock* current_ = nullptr;

    DxfState state_ = DxfState::kNone;
    bool inEntities_ = false;
    f64 ltScale_ = 1.0;
    f64 ext_[2][3] = {{0, 0, 0}, {0, 0, 0}};

    TDxfEntity ent_;
    // True while ent_ holds something to deliver. Finish does nothing without it, so skipped
    // keywords and the first vertex of a polyline leave no entity.
    bool pending_ = false;
    TDxfLaterEntity later_;

    // The drawing unit: $INSUNITS and $MEASUREMENT as read (-1 none), the
    // factor to millimetres once the ENTITIES section began.
    int insUnits_ = -1, measurement_ = -1;
    // Stays 1 while tables and blocks are read, so these are kept in drawing units.
    f64 unitScale_ = 1.0;

    // The polyline being read.
    bool inPolyline_ = false;
    bool closed_ = false;
    // Offset added to each vertex, taken from the polyline's own point.
    f64 baseX_ = 0, baseY_ = 0, baseZ_ = 0;
    int vertices_ = 0;
    f64 firstX_ = 0, firstY_ = 0, firstZ_ = 0;
    f64 lastX_ = 0, lastY_ = 0, lastZ_ = 0;
    // A bulge belongs to the segment that starts at its vertex, so it waits here until the next
    // vertex opens that segment.
    f64 heldBulge_ = 0;
    TDxfEntity polyHead_;  // layer, line type and extrusion of the polyline

    // What was last written.
    u16 lastLayer_ = 0xFFFF;
    // The tables stop short of 0xFFFF entries, so this start value matches no index, and the first
    // entity counts as a change of layer and line type.
    u16 lastLineType_ = 0xFFFF;
    bool haveCompare_ = false;
    TVectorRecord compare_{};
    // Blocks being expanded at this moment, outermost first; meeting one of them again means a
    // block contains itself.
    std::vector<const TDxfBlock*> insertStack_;
    // Records an expansion of a block at a nesting depth gives at least,
    // counted before the expansion (a block changes: counted again).
    std::map<std::pair<const TDxfBlock*, int>, i64> expansionCount_;
    std::vector<const TDxfBlock*> countStack_;

    // Asks whether the budget is used up and, if so, also raises the flag, so the question alone
    // marks the result as incomplete.
    bool Capped() {
        if (recordsUsed_ < DxfReadLimits.records) return false;
        flags |= kDxfRecordsCapped;
        return true;
    }

    // The buffer is emptied even when the write fails; the error then ends Run.
    void FlushVectors() {
        if (!buffer_.empty() && vecFile_) {
            if (std::fwrite(buffer_.data(), sizeof(TVectorRecord), buffer_.size(), vecFile_) != buffer_.size() &&
                error == kDxfOk)
                error = kDxfWriteFailed;
        }
        buffer_.clear();
    }

    // Leaves out a point of kind 10 or 11 that repeats the last one of its kind. The reference
    // point moves only when a record is kept: after a kind 10 point at x = 0, one at 0.0006 is
    // dropped, but one at 0.0012 is measured from 0 and kept, so small steps add up. Other kinds,
    // such as a layer change, reset the comparison.
    void Put(const TVectorRecord& r) {
        if (r.kind == 10 || r.kind == 11) {
            if (haveCompare_ && compare_.kind == r.kind && std::hypot(f64(compare_.x) - r.x, f64(compare_.y) - r.y) <=
                                                                 kDxfDupDistance)
                return;
            compare_ = r;
            haveCompare_ = true;
        } else if (r.kind == 12) {
            compare_ = r;
            haveCompare_ = true;
        } else {
            haveCompare_ = false;
        }
        if (Capped()) return;
        ++recordsUsed_;
        buffer_.push_back(r);
        if (buffer_.size() >= kDxfVectorBuffer) FlushVectors();
    }

    // A listed BYBLOCK and an unknown name both give index 0, but the unknown name also raises the
    // flag.
    u16 LineTypeOf(const std::string& name) {
        for (const TDxfLineType& t : lineTypes_)
            if (t.name == name) return t.name == "BYBLOCK" ? 0 : t.index;
        flags |= kDxfLineTypeMissing;
        return 0;
    }
    u16 LayerOf(const std::string& name) {
        for (const TDxfLayer& l : layers_)
            if (l.name == name) return l.index;
        flags |= kDxfUnknownLayer;
        // An unknown name gets its own entry, so files without tables keep their layers.
        if (layers_.size() < 0xFFFE) {
            TDxfLayer l;
            l.name = name;
            l.index = u16(layers_.size());
            layers_.push_back(l);
            return l.index;
        }
        // The table is full, so the entity falls back to the layer with index 0.
        return 0;
    }
    u16 LayerLineType(u16 layer) const {
        return layer < layers_.size() ? layers_[layer].lineType : kDxfNoLineType;
    }
    // Last resort when neither the entity nor its layer names a line type; 0 if the table has no
    // such entry.
    u16 ContinuousIndex() const {
        for (const TDxfLineType& t : lineTypes_)
            if (t.name == "CONTINUOUS") return t.index;
        return 0;
    }

    // Starts an entity from defaults, so nothing of the previous one carries over. It is delivered
    // when the next keyword calls Finish.
    void NewEntity(u8 kind) {
        ent_ = TDxfEntity{};
        ent_.kind = kind;
        // In a text, 0 as width factor or second alignment point means not given;
        // TransformDxfEntity and WriteText test for it.
        if (kind == kDxfText || kind == kDxfMText) ent_.X3 = 0, ent_.Y3 = 0, ent_.Z3 = 0;
        later_ = TDxfLaterEntity{};
        pending_ = true;
        state_ = DxfState::kEntity;
    }
    u16 StyleOf(const std::string& name) {
        for (const TDxfStyle& st : styles_)
            if (st.name == name) return st.index;
        flags |= kDxfUnknownStyle;
        return 0;
    }
    TDxfAffine UnitMap() const {
        TDxfAffine m;
        m.a = m.d = unitScale_;
        return m;
    }
    void StartEntities();
    // The values an entity of a later release holds while it is read are
    // bounded like the records of the import.
    bool LaterFull(std::size_t held) {
        if (i64(held) < DxfReadLimits.records) return false;
        flags |= kDxfRecordsCapped;
        return true;
    }

    void Finish();
    void Deliver(const TDxfEntity& e);
    bool LaterGroup(int code, const std::string& v, f64 num);
    bool LwPolylineGroup(int code, f64 num);
    bool SplineGroup(int code, f64 num);
    bool EllipseGroup(int code, f64 num);
    bool MTextGroup(int code, const std::string& v, f64 num);
    void FinishLater(std::vector<TDxfEntity>& out);
    void ClosePolyline();
    void StartVertex();
    void Keyword(const std::string& v);
    void EntityGroup(int code, const std::string& v, f64 num);
    void Store(const TDxfEntity& e);
    void WriteInsert(const TDxfEntity& ins, const TDxfAffine& outer, int depth);
    i64 ExpansionRecords(const TDxfBlock* block, int depth);
    void EmitDxfEntity(const TDxfEntity& e);
    void WriteText(const TDxfEntity& e);
    void WriteLayerRecords(u16 layer, const std::string& name);
};

// An entity as it is kept or written: its own coordinate system resolved.
TDxfAffine DxfEntityOcs(const TDxfEntity& e) {
    // Points, lines and the entities of later releases with points in the
    // drawing's own coordinates.
    if (e.kind == kDxfPoint || e.kind == kDxfLine || e.kind == kDxfEllipse || e.kind == kDxfChain) return TDxfAffine{};
    if (e.nx == 0 && e.ny == 0 && e.nz == 1) return TDxfAffine{};
    return DxfOcsMap(e.nx, e.ny, e.nz, 0.0);
}

// Keeps an entity in its block in drawing units, with its own plane already resolved. A tilted
// curve can become many lines here, and each counts against the budget.
void TDxfReaderRun::Store(const TDxfEntity& e) {
    if (!current_) return;
    if (Capped()) return;
    // The block is about to change, so counts made for it or for blocks that insert it no longer
    // hold.
    expansionCount_.clear();
    if (e.kind == kDxfInsert) {
        // An insert keeps its normal and placement as read, because WriteInsert works out the map
        // when the block is drawn.
        current_->entities.push_back(e);
        ++recordsUsed_;
        return;
    }
    std::vector<TDxfEntity> got;
    TransformDxfEntity(e, DxfEntityOcs(e), got, flags, DxfReadLimits.arcSegments);
    for (TDxfEntity& g : got) {
        if (Capped()) return;
        current_->entities.push_back(std::move(g));
        ++recordsUsed_;
    }
}

// Delivers the pending entity once. The flag is cleared first, so a second call does nothing.
void TDxfReaderRun::Finish() {
    if (!pending_) return;
    pending_ = false;
    TDxfEntity& e = ent_;
    // Kind 0 marks an entity in paper space, see group 67, and is not drawn.
    if (e.kind == 0) return;
    // This range test relies on the later kinds standing next to each other, from kDxfEllipse to
    // kDxfMText.
    if (e.kind >= kDxfEllipse && e.kind <= kDxfMText) {
        std::vector<TDxfEntity> parts;
        FinishLater(parts);
        for (const TDxfEntity& part : parts) Deliver(part);
        return;
    }
    Deliver(e);
}

// An entity into the current block, or written through the drawing unit.
void TDxfReaderRun::Deliver(const TDxfEntity& e) {
    if (!inEntities_) {
        Store(e);
        return;
    }
    if (e.kind == kDxfInsert) {
        WriteInsert(e, UnitMap(), 0);
        return;
    }
    std::vector<TDxfEntity> got;
    // Plane and unit go into one map, so a curve is flattened once and the tolerance applies in
    // millimetres.
    TransformDxfEntity(e, DxfCompose(UnitMap(), DxfEntityOcs(e)), got, flags, DxfReadLimits.arcSegments);
    for (const TDxfEntity& g : got) EmitDxfEntity(g);
}

// At least one record for every entity an expansion writes and for every
// nested insert (its layer records), in the order WriteInsert goes: inserts
// it would refuse (too deep, a block inside itself, no block) count
// nothing. The sum stops growing past the record bound.
i64 TDxfReaderRun::ExpansionRecords(const TDxfBlock* block, int depth) {
    // One more than the limit: a sum cut off here is still seen as too large. Without the cut, ten
    // levels of ten inserts each would already stand for ten thousand million records.
    const i64 past = DxfReadLimits.records + 1;
    if (depth >= DxfReadLimits.nesting || std::find(countStack_.begin(), countStack_.end(), block) != countStack_.end())
        return 0;
    // Results are remembered per block and depth, so a block inserted many times is walked once
    // for each depth.
    const auto known = expansionCount_.find({block, depth});
    if (known != expansionCount_.end()) return known->second;
    countStack_.push_back(block);
    i64 n = 0;
    for (const TDxfEntity& e : block->entities) {
        if (n >= past) break;
        ++n;
        if (e.kind != kDxfInsert || !e.finite) continue;
        const auto found = blockByName_.find(e.reference);
        if (found != blockByName_.end()) n += ExpansionRecords(blocks_[found->second].get(), depth + 1);
    }
    countStack_.pop_back();
    n = std::min(n, past);
    expansionCount_[{block, depth}] = n;
    return n;
}

// Draws a block through its insert, calling itself for nested ones. The map outer takes the
// insert's surroundings to millimetres: the drawing unit at depth 0, the parent's complete map
// further down.
void TDxfReaderRun::WriteInsert(const TDxfEntity& ins, const TDxfAffine& outer, int depth) {
    if (!ins.finite) {
        flags |= kDxfValueRefused;
        return;
    }
    const auto found = blockByName_.find(ins.reference);
    if (found == blockByName_.end()) {
        flags |= kDxfUnknownBlock;
        return;
    }
    const TDxfBlock* block = blocks_[found->second].get();
    // Stops a block that contains itself, directly or through others, as well as nesting beyond
    // the limit.
    if (depth >= DxfReadLimits.nesting ||
        std::find(insertStack_.begin(), insertStack_.end(), block) != insertStack_.end()) {
        flags |= kDxfNestingRefused;
        return;
    }
    // An expansion that cannot fit is refused before it starts: a few
    // nested inserts can stand for more records than any drawing holds.
    if (depth == 0) {
        const i64 expansion = ExpansionRecords(block, 0);
        if (recordsUsed_ + expansion > DxfReadLimits.records) {
            // Marks the budget as used up, so that everything later in the drawing is dropped too,
            // instead of some parts appearing and others not.
            recordsUsed_ = DxfReadLimits.records;
            Capped();
            return;
        }
    }
    const f64 sx = ins.X3, sy = ins.Y3;
    const TDxfAffine own = DxfInsertMap(DxfReduceAngle(ins.X4), sx, sy, ins.X1, ins.Y1, block->baseX, block->baseY);
    TDxfAffine ocs = TDxfAffine{};
    if (!(ins.nx == 0 && ins.ny == 0 && ins.nz == 1)) ocs = DxfOcsMap(ins.nx, ins.ny, ins.nz, 0.0);
    // Read from right to left: placement in the insert's plane, that plane to the drawing, then
    // the surroundings.
    const TDxfAffine m = DxfCompose(outer, DxfCompose(ocs, own));
    insertStack_.push_back(block);
    std::vector<TDxfEntity> got;
    for (const TDxfEntity& be : block->entities) {
        if (error != kDxfOk || Capped()) break;
        TDxfEntity e = be;
        // Without a line type of its own an entity takes its layer's. On the layer with index 0 it
        // takes the insert's if the layer has none.
        if (e.lineType == kDxfNoLineType) {
            e.lineType = LayerLineType(e.layer);
            if (e.lineType == kDxfNoLineType && e.layer == 0) e.lineType = ins.lineType;
        }
        if (e.kind == kDxfInsert) {
            // Its layer and line type records, then its block's entities.
            TDxfEntity marker = e;
            // With kind 0 EmitDxfEntity writes the layer and line type records and then stops, as
            // no geometry belongs to that kind.
            marker.kind = 0;
            EmitDxfEntity(marker);
            // Passed down as the insert's line type, so that the nested block's entities can
            // inherit it in turn.
            if (e.lineType == kDxfNoLineType) e.lineType = ins.lineType;
            WriteInsert(e, m, depth + 1);
            continue;
        }
        got.clear();
        TransformDxfEntity(e, m, got, flags, DxfReadLimits.arcSegments);
        for (const TDxfEntity& g : got) EmitDxfEntity(g);
    }
    // The loop above is left by break and not by return, so each push is matched by this pop.
    insertStack_.pop_back();
}

// The ENTITIES section begins: the drawing unit is settled (the header
// lies before it) and the extent records are written in millimetres.
void TDxfReaderRun::StartEntities() {
    inEntities_ = true;
    // From now on entities are written and no longer stored in a block.
    current_ = nullptr;
    // A missing or zero unit counts as none. If $MEASUREMENT then says 0, the drawing is taken as
    // inches, which gives the factor 25.4.
    int units = insUnits_ > 0 ? insUnits_ : 0;
    if (units == 0 && measurement_ == 0) units = 1;
    DxfFileUnits = units;
    unitScale_ = DxfUnitFactor(units);
    const f64 k = unitScale_;
    // Equal corners in x or y, as when the header gave no extents, describe no area and are not
    // written.
    if (ext_[0][0] != ext_[1][0] && ext_[0][1] != ext_[1][1] && DxfUsable(ext_[0][0]) && DxfUsable(ext_[0][1]) &&
        DxfUsable(ext_[1][0]) && DxfUsable(ext_[1][1])) {
        Put(DxfRec(1, k * ext_[0][0], k * ext_[0][1], DxfUsable(ext_[0][2]) ? k * ext_[0][2] : 0));
        Put(DxfRec(5, k * ext_[1][0], k * ext_[1][1], DxfUsable(ext_[1][2]) ? k * ext_[1][2] : 0));
    }
}

// Announces a layer in three records: its index, then its name in two parts laid as raw bytes over
// the fields after the kind byte. FOUNDATION-WALLS is split into FOUNDATION and -WALLS. Characters
// after the 21st are lost. The record must be packed into 13 bytes for this to fit.
void TDxfReaderRun::WriteLayerRecords(u16 layer, const std::string& name) {
    Put(DxfRec(128, layer, 0, 0));
    TVectorRecord a{};
    a.kind = 152;
    u8* p = reinterpret_cast<u8*>(&a) + 1;
    // The length covers ten characters, padded with blanks, and the closing zero in p[11].
    p[0] = 11;
    for (int k = 0; k < 10; ++k) p[1 + k] = u8(std::size_t(k) < name.size() ? name[std::size_t(k)] : ' ');
    p[11] = 0;
    Put(a);
    TVectorRecord b{};
    b.kind = 153;
    u8* q = reinterpret_cast<u8*>(&b) + 1;
    const std::string rest = name.size() > 10 ? name.substr(10, 11) : std::string();
    q[0] = u8(rest.size());
    for (std::size_t k = 0; k < rest.size(); ++k) q[1 + k] = u8(rest[k]);
    // Eleven characters and the length byte fill the twelve bytes, so the zero is written only if
    // there is room for it.
    if (rest.size() + 1 < 12) q[1 + rest.size()] = 0;
    Put(b);
}

// Writes one entity that is already in millimetres. Layer and line type go out just when they
// differ from the last ones written, so entities must be written one after another through this
// method.
void TDxfReaderRun::EmitDxfEntity(const TDxfEntity& e) {
    if (Capped()) return;
    if (e.layer != lastLayer_) {
        lastLayer_ = e.layer;
        // A layer outside the table still gets a name, the one kept in the entity itself.
        WriteLayerRecords(e.layer, e.layer < layers_.size() ? layers_[e.layer].name : e.layerName);
    }
    u16 lt = e.lineType;
    // The order is the entity's own line type, then its layer's, then CONTINUOUS.
    if (lt == kDxfNoLineType) lt = LayerLineType(e.layer);
    if (lt == kDxfNoLineType) {
        flags |= kDxfLineTypeMissing;
        lt = ContinuousIndex();
    }
    if (lt != lastLineType_) {
        lastLineType_ = lt;
        Put(DxfRec(22, lt, 0, 0));
    }
    // The records are gathered first and written after a check of all of them, so an entity with a
    // bad value leaves no half-drawn part.
    std::vector<TVectorRecord> recs;
    switch (e.kind) {
        case kDxfPoint:
            // Move and draw go to the same spot. Put compares records of the same kind, so the
            // second one is not dropped as a duplicate.
            recs = {DxfRec(11, e.X1, e.Y1, 0), DxfRec(10, e.X1, e.Y1, e.Z1)};
            break;
        case kDxfLine:
            if (e.Z1 != 0 || e.Z2 != 0)
                recs = {DxfRec(11, e.X1, e.Y1, 0), DxfRec(12, e.X1, e.Y1, e.Z1), DxfRec(12, e.X2, e.Y2, e.Z2)};
            else
                recs = {DxfRec(11, e.X1, e.Y1, 0), DxfRec(10, e.X2, e.Y2, 0)};
            break;
        case kDxfCircle: {
            const f64 ry = e.Y2 == 0 ? e.X2 : e.Y2;
            // The negated test also refuses a NaN radius.
            if (!(e.X2 > 0) || DxfSegmentsNeeded(std::max(e.X2, ry), kTwoPi) > f64(DxfReadLimits.arcSegments)) {
                flags |= kDxfValueRefused;
                return;
            }
            // The centre itself is not written: it follows from the start point, radius and start
            // angle. A circle of radius 2 around (5, 0) starts at (7, 0), followed by one full
            // turn with negative sweep.
            recs.push_back(DxfRec(11, e.X1 + e.X2, e.Y1, 0));
            if (e.X2 != ry) {
                // With two different radii the curve takes two records, one for the radii and one
                // for start and sweep.
                recs.push_back(DxfRec(20, e.X2, ry, 0));
                recs.push_back(DxfRec(21, 0, -kTwoPi, 0));
            } else {
                recs.push_back(DxfRec(13, e.X2, 0, -kTwoPi));
            }
            break;
        }
        case kDxfArc: {
            const f64 ry = e.Y2 == 0 ? e.X2 : e.Y2;
            f64 sweep = e.Y4 - e.X4;
            // From 350 to 10 degrees the difference is -340, and a turn added gives the real sweep
            // of 20.
            if (sweep < 0) sweep += kTwoPi;
            if (!(e.X2 > 0) || DxfSegmentsNeeded(std::max(e.X2, ry), sweep) > f64(DxfReadLimits.arcSegments)) {
                flags |= kDxfValueRefused;
                return;
            }
            recs.push_back(DxfRec(11, e.X1 + e.X2 * std::cos(e.X4), e.Y1 + ry * std::sin(e.X4), 0));
            if (e.X2 != ry) {
                recs.push_back(DxfRec(20, e.X2, ry, 0));
                recs.push_back(DxfRec(21, e.X4, sweep, 0));
            } else {
                recs.push_back(DxfRec(13, e.X2, e.X4, sweep));
            }
            break;
        }
        case kDxfSolid: {
            // DXF lists the corners of a solid crosswise, so the outline goes 1, 2, 4, 3 and back
            // to 1; in the order 1, 2, 3, 4 it would form a bow tie.
            recs = {DxfRec(11, e.X1, e.Y1, 0), DxfRec(10, e.X2, e.Y2, 0), DxfRec(10, e.X4, e.Y4, 0),
                    DxfRec(10, e.X3, e.Y3, 0), DxfRec(10, e.X1, e.Y1, 0)};
            break;
        }
        case kDxfText:
            WriteText(e);
            return;
        case kDxfEllipse: {
            // The longer of the two axis vectors sets the number of segments.
            const f64 r = std::max(std::hypot(e.X2, e.Y2), std::hypot(e.X3, e.Y3));
            const f64 n = DxfSegmentsNeeded(r, e.Y4 - e.X4);
            if (!(r > 0) || n > f64(DxfReadLimits.arcSegments)) {
                flags |= kDxfValueRefused;
                return;
            }
            const int segs = std::max(1, int(n));
            for (int k = 0; k <= segs; ++k) {
                const f64 t = e.X4 + (e.Y4 - e.X4) * f64(k) / segs;
                const f64 c = std::cos(t), s = std::sin(t);
                recs.push_back(DxfRec(k == 0 ? 11 : 10, e.X1 + e.X2 * c + e.X3 * s, e.Y1 + e.Y2 * c + e.Y3 * s, 0));
            }
            break;
        }
        case kDxfChain: {
            // A spline through its points where degree, knots and weights fit
            // together, else its control polygon.
            std::vector<std::array<f64, 2>> curve;
            const bool spline = !e.knots.empty() && DxfSplinePoints(e.degree, e.knots, e.weights, e.points,
                                                                    kDxfFlattenTolerance, DxfReadLimits.arcSegments,
                                                                    curve);
            const std::vector<std::array<f64, 2>>& pts = spline ? curve : e.points;
            for (std::size_t k = 0; k < pts.size(); ++k)
                recs.push_back(DxfRec(k == 0 ? 11 : 10, pts[k][0], pts[k][1], 0));
            break;
        }
        default:
            return;
    }
    // Checked after the values were narrowed to 32 bits, where a large number can turn infinite.
    for (const TVectorRecord& r : recs)
        if (!DxfRecordFinite(r)) {
            flags |= kDxfValueRefused;
            return;
        }
    for (const TVectorRecord& r : recs) Put(r);
}

// Writes a text line to its own file at once, without the buffer of the vector records, but
// against the same budget.
void TDxfReaderRun::WriteText(const TDxfEntity& e) {
    if (!e.hasText) return;
    std::string text = DxfTextToStorePage(e.reference, codePage_);
    // Cut after the conversion, because the limit counts bytes of the stored page and not those of
    // the DXF file.
    if (text.size() > std::size_t(kDxfTextMax)) text.resize(std::size_t(kDxfTextMax));
    if (text.empty()) return;
    TTextLine line{};
    const bool aligned = e.halign == 3;
    // Y3 and Z3 hold the second alignment point; TransformDxfEntity has filled them from the first
    // where none was given.
    line.x = f32(aligned ? e.X1 : e.Y3);
    line.y = f32(e.Z3);
    std::string styleName = e.style < styles_.size() ? styles_[e.style].name : std::string();
    line.font = FontFileName(styleName);
    line.caseMode = 'K';
    line.height = f32(e.X2);
    line.widthMode = 'V';
    line.widthFactor = f32(e.X3 == 0 ? 1.0 : e.X3);
    line.lineWidth = 0;
    line.slant = f32(e.Y4 * (180.0 / kPi));
    line.spacing = 2.5f;
    // The low bits hold the horizontal and the top two bits the vertical position. Centred text at
    // the top is 26 combined with 0xC0, which is 218.
    u8 al = 12;
    if (e.halign == 1) al = 26;
    else if (e.halign == 2) al = 18;
    const u8 vparts[] = {0x40, 0x80, 0xC0};
    al = u8(al | vparts[std::min<int>(e.valign, 2)]);
    line.alignment = al;
    line.radius = 0;
    line.angle = f32(e.X4 * (180.0 / kPi));
    line.direction = 'P';
    line.lineGap = 0;
    line.text = text;
    line.layer = e.layer;
    // All values are tested as stored, and a text with an unusable one is refused whole.
    if (!std::isfinite(line.x) || !std::isfinite(line.y) || !std::isfinite(line.height) ||
        !std::isfinite(line.widthFactor) || !std::isfinite(line.slant) || !std::isfinite(line.angle)) {
        flags |= kDxfValueRefused;
        return;
    }
    if (Capped()) return;
    ++recordsUsed_;
    if (std::fwrite(&line, sizeof line, 1, textFile_) != 1 && error == kDxfOk) error = kDxfWriteFailed;
}

// ---- Entities of later releases -------------------------------------------------

// The groups an entity of a later release reads itself; the layer, line
// type, paper space and extrusion groups go the common way (true: taken).
bool TDxfReaderRun::LaterGroup(int code, const std::string& v, f64 num) {
    switch (ent_.kind) {
    case kDxfLwPolyline: return LwPolylineGroup(code, num);
    case kDxfSpline: return SplineGroup(code, num);
    case kDxfEllipse: return EllipseGroup(code, num);
    case kDxfMText: return MTextGroup(code, v, num);
    default: return false;
    }
}

// Group 10 opens a vertex, and groups 20 and 42 complete the last one, so x has to come first.
// Codes reported as not taken go on to EntityGroup.
bool TDxfReaderRun::LwPolylineGroup(int code, f64 num) {
    std::vector<std::array<f64, 3>>& vs = later_.vertices;
    switch (code) {
    case 10:
        // A vertex count only the file's size bounds: the record bound holds.
        if (LaterFull(vs.size())) return true;
        vs.push_back({num, 0, 0});
        return true;
    case 20:
        if (!vs.empty()) vs.back()[1] = num;
        return true;
    case 42:
        if (!vs.empty()) vs.back()[2] = num;
        return true;
    case 70:
        later_.closed = (DxfInt(num) & 1) != 0;
        return true;
    default:
        // Widths, counts and elevation are not drawn.
        return code != 8 && code != 6 && code != 67 && !(code >= 210 && code <= 230);
    }
}

bool TDxfReaderRun::SplineGroup(int code, f64 num) {
    // Knots, weights, control and fit points together count against the limit.
    const std::size_t held = later_.knots.size() + later_.weights.size() + later_.control.size() + later_.fit.size();
    auto room = [this, held] { return !LaterFull(held); };
    switch (code) {
    case 70: later_.closed = (DxfInt(num) & 1) != 0; return true;
    case 71: later_.degree = DxfInt(num); return true;
    case 40:
        if (room()) later_.knots.push_back(num);
        return true;
    case 41:
        if (room()) later_.weights.push_back(num);
        return true;
    case 10:
        if (room()) later_.control.push_back({num, 0});
        return true;
    case 20:
        if (!later_.control.empty()) later_.control.back()[1] = num;
        return true;
    case 11:
        if (room()) later_.fit.push_back({num, 0});
        return true;
    case 21:
        if (!later_.fit.empty()) later_.fit.back()[1] = num;
        return true;
    default:
        // Points are in the drawing's coordinates: the normal is not used.
        return code != 8 && code != 6 && code != 67;
    }
}

bool TDxfReaderRun::EllipseGroup(int code, f64 num) {
    TDxfEntity& e = ent_;
    switch (code) {
    case 10: e.X1 = num; return true;
    case 20: e.Y1 = num; return true;
    case 30: e.Z1 = num; return true;
    // The end of the major axis is given relative to the centre, so it is a vector. FinishLater
    // derives the minor axis from it and the ratio.
    case 11: e.X2 = num; return true;
    case 21: e.Y2 = num; return true;
    case 40: later_.ratio = num; return true;
    case 41: later_.start = num; return true;
    case 42: later_.end = num; return true;
    case 230: e.nz = num; return true;  // only its sign: which way the minor axis turns
    default: return code != 8 && code != 6 && code != 67;
    }
}

bool TDxfReaderRun::MTextGroup(int code, const std::string& v, f64 num) {
    TDxfEntity& e = ent_;
    switch (code) {
    case 1:
    case 3:
        // Parts are joined in the order they arrive. The length is tested before adding, so the
        // text can pass the bound by one part.
        if (later_.text.size() < 4 * std::size_t(kDxfLineMax)) later_.text += v;
        return true;
    case 7: e.style = StyleOf(v); return true;
    case 10: e.X1 = num; return true;
    case 20: e.Y1 = num; return true;
    case 40: e.X2 = num; return true;
    case 50: e.X4 = num * kDegToRad; return true;
    case 11: later_.dirX = num; return true;
    case 21: later_.dirY = num; return true;
    case 71: later_.attachment = std::clamp(DxfInt(num), 1, 9); return true;
    default: return code != 8 && code != 6 && code != 67 && !(code >= 210 && code <= 230);
    }
}

// The finished entity of a later release as entities of the R12 kinds.
void TDxfReaderRun::FinishLater(std::vector<TDxfEntity>& out) {
    // Carries layer, line type, normal and the finite mark over to each resulting entity.
    TDxfEntity base = ent_;
    base.points.clear();
    switch (ent_.kind) {
    case kDxfLwPolyline: {
        // Segments like those of a POLYLINE, each with the bulge of its start.
        const std::vector<std::array<f64, 3>>& vs = later_.vertices;
        const std::size_t n = vs.size();
        // Four vertices give three segments, or four when closed; a single vertex gives none. The
        // modulo below leads the closing segment back to the first vertex.
        const std::size_t segs = n < 2 ? 0 : (later_.closed ? n : n - 1);
        for (std::size_t i = 0; i < segs; ++i) {
            const std::array<f64, 3>& a = vs[i];
            const std::array<f64, 3>& b = vs[(i + 1) % n];
            TDxfEntity s = base;
            s.kind = kDxfSegment;
            s.X1 = a[0], s.Y1 = a[1], s.X2 = b[0], s.Y2 = b[1], s.X4 = a[2];
            s.Z1 = s.Z2 = 0;
            // The bulge has to be finite but need not be a usable coordinate, since it is a ratio.
            s.finite = base.finite && DxfUsable(a[0]) && DxfUsable(a[1]) && DxfUsable(b[0]) && DxfUsable(b[1]) &&
                       std::isfinite(a[2]);
            out.push_back(std::move(s));
        }
        break;
    }
    case kDxfSpline: {
        TDxfEntity c = base;
        c.kind = kDxfChain;
        c.nx = 0, c.ny = 0, c.nz = 1;
        if (!later_.control.empty()) {
            c.points = later_.control;
            c.knots = later_.knots;
            c.weights = later_.weights;
            c.degree = later_.degree;
        } else {
            // Without control points there are no knots either, and EmitDxfEntity joins the fit
            // points by straight lines.
            c.points = later_.fit;
            if (later_.closed && c.points.size() > 2) c.points.push_back(c.points.front());
        }
        // A single point has no length to draw and is left out without a flag.
        if (c.points.size() >= 2) out.push_back(std::move(c));
        break;
    }
    case kDxfEllipse: {
        // The minor axis: the major one turned a quarter about the normal,
        // times the ratio.
        TDxfEntity el = base;
        const f64 turn = base.nz < 0 ? -1.0 : 1.0;
        // For a major axis (4, 0) and ratio 0.5 the minor axis is (0, 2), or (0, -2) when the
        // normal points down.
        el.X3 = -turn * later_.ratio * base.Y2;
        el.Y3 = turn * later_.ratio * base.X2;
        f64 t0 = later_.start, t1 = later_.end;
        if (!std::isfinite(t0) || !std::isfinite(t1) || !std::isfinite(later_.ratio)) {
            flags |= kDxfValueRefused;
            break;
        }
        t0 = DxfWrapPositive(t0);
        t1 = DxfWrapPositive(t1);
        // An end at or before the start means the curve runs through zero: 270 to 90 degrees
        // becomes 270 to 450. The full ellipse from 0 to one turn wraps to 0 and 0 and gets its
        // turn back here.
        if (t1 <= t0 + 1e-12) t1 += kTwoPi;
        el.X4 = t0, el.Y4 = t1;
        el.nx = 0, el.ny = 0, el.nz = 1;
        if (std::hypot(el.X2, el.Y2) > 0) out.push_back(std::move(el));
        break;
    }
    case kDxfMText: {
        TDxfEntity t = base;
        t.kind = kDxfText;
        t.reference = DxfMTextFirstLine(later_.text);
        t.hasText = !t.reference.empty();
        // A direction vector, when present, takes precedence over the angle read from group 50.
        if (later_.dirX != 0 || later_.dirY != 0) t.X4 = std::atan2(later_.dirY, later_.dirX);
        const int a = later_.attachment - 1;
        // Attachment 6, the right end of the middle row, gives a = 5, hence halign 2 and valign 1.
        t.halign = u8(a % 3);
        t.valign = u8(2 - a / 3);
        t.Y3 = t.X1, t.Z3 = t.Y1;
        out.push_back(std::move(t));
        break;
    }
    default:
        break;
    }
}

// Opens the segment that ends at this vertex. The first vertex only supplies a start point, so n
// vertices give n - 1 segments, and ClosePolyline adds the last one when needed.
void TDxfReaderRun::StartVertex() {
    if (!inPolyline_) {
        // A VERTEX outside a polyline is no entity.
        ent_ = TDxfEntity{};
        pending_ = false;
        state_ = DxfState::kEntity;
        return;
    }
    ++vertices_;
    ent_ = TDxfEntity{};
    ent_.kind = kDxfSegment;
    ent_.layer = polyHead_.layer;
    ent_.layerName = polyHead_.layerName;
    ent_.lineType = polyHead_.lineType;
    ent_.nx = polyHead_.nx, ent_.ny = polyHead_.ny, ent_.nz = polyHead_.nz;
    if (vertices_ >= 2) {
        ent_.X1 = lastX_;
        ent_.Y1 = lastY_;
        ent_.Z1 = lastZ_;
        ent_.X4 = heldBulge_;
        // The end starts out equal to the start, so a vertex with just one of its coordinates
        // keeps the other from the vertex before.
        ent_.X2 = lastX_;
        ent_.Y2 = lastY_;
        heldBulge_ = 0;
    }
    pending_ = false;  // until its end point is read
    state_ = DxfState::kEntity;
}

// Adds the segment from the last vertex back to the first when the polyline is closed, then clears
// the polyline state. The last regular segment must already be delivered, which Keyword ensures by
// calling Finish first.
void TDxfReaderRun::ClosePolyline() {
    if (inPolyline_ && closed_ && vertices_ >= 2) {
        TDxfEntity s = TDxfEntity{};
        s.kind = kDxfSegment;
        s.layer = ent_.kind == kDxfSegment ? ent_.layer : polyHead_.layer;
        s.lineType = ent_.kind == kDxfSegment ? ent_.lineType : polyHead_.lineType;
        s.nx = polyHead_.nx, s.ny = polyHead_.ny, s.nz = polyHead_.nz;
        s.X1 = lastX_, s.Y1 = lastY_, s.Z1 = lastZ_;
        s.X2 = firstX_, s.Y2 = firstY_;
        s.X4 = heldBulge_;
        // This segment did not pass through EntityGroup, so its values are checked here.
        s.finite = std::isfinite(s.X4) && DxfUsable(s.X1) && DxfUsable(s.Y1) && DxfUsable(s.X2) && DxfUsable(s.Y2);
        ent_ = s;
        pending_ = true;
        Finish();
    }
    inPolyline_ = false;
    closed_ = false;
    baseX_ = baseY_ = baseZ_ = 0;
    vertices_ = 0;
    heldBulge_ = 0;
    ent_ = TDxfEntity{};
    pending_ = false;
}

void TDxfReaderRun::Keyword(const std::string& v) {
    // An entity ends where the next keyword begins, so the previous one is delivered before any
    // state changes.
    Finish();
    if (v == "SECTION" || v == "ATTRIB" || v == "ENDBLK" || v == "ENDTAB" || v == "ATTDEF") {
        state_ = DxfState::kNone;
        ent_ = TDxfEntity{};
        if (inPolyline_ && v != "ATTRIB") ClosePolyline();
    } else if (v == "BLOCK") {
        // A block after the start of ENTITIES is not collected; its groups are ignored.
        if (inEntities_) {
            state_ = DxfState::kNone;
            current_ = nullptr;
        } else if (!Capped()) {
            blocks_.push_back(std::make_unique<TDxfBlock>());
            current_ = blocks_.back().get();
            state_ = DxfState::kBlock;
        }
    } else if (v == "STYLE") {
        state_ = DxfState::kStyle;
    } else if (v == "LAYER") {
        state_ = DxfState::kLayer;
    } else if (v == "LTYPE") {
        state_ = DxfState::kLineType;
    } else if (v == "LINE") {
        NewEntity(kDxfLine);
    } else if (v == "3DLINE") {
        NewEntity(kDxfLine);
        flags |= kDxfSolidMet;
    } else if (v == "SOLID" || v == "TRACE") {
        NewEntity(kDxfSolid);
        flags |= kDxfSolidMet;
    } else if (v == "CIRCLE") {
        NewEntity(kDxfCircle);
    } else if (v == "ARC") {
        NewEntity(kDxfArc);
    } else if (v == "POINT") {
        NewEntity(kDxfPoint);
    } else if (v == "INSERT") {
        NewEntity(kDxfInsert);
    } else if (v == "TEXT") {
        NewEntity(kDxfText);
    } else if (v == "LWPOLYLINE" || v == "SPLINE" || v == "ELLIPSE" || v == "MTEXT") {
        // Also ends a polyline that came without its SEQEND.
        if (inPolyline_) ClosePolyline();
        NewEntity(v == "LWPOLYLINE" ? kDxfLwPolyline : v == "SPLINE" ? kDxfSpline : v == "ELLIPSE" ? kDxfEllipse
                                                                                                 : kDxfMText);
    } else if (v == "POLYLINE") {
        if (inPolyline_) ClosePolyline();
        inPolyline_ = true;
        closed_ = false;
        vertices_ = 0;
        baseX_ = baseY_ = baseZ_ = 0;
        heldBulge_ = 0;
        // Layer, line type and normal of the polyline gather here, and StartVertex copies them to
        // each segment.
        polyHead_ = TDxfEntity{};
        ent_ = TDxfEntity{};
        pending_ = false;
        state_ = DxfState::kPolylineHeader;
    } else if (v == "VERTEX") {
        StartVertex();
    } else if (v == "SEQEND") {
        ClosePolyline();
        state_ = DxfState::kNone;
    } else {
        // Anything else: its groups fill a scratch entity that is never written.
        if (inPolyline_) ClosePolyline();
        ent_ = TDxfEntity{};
        pending_ = false;
    }
}

void TDxfReaderRun::EntityGroup(int code, const std::string& v, f64 num) {
    TDxfEntity& e = ent_;
    const bool text = e.kind == kDxfText;
    const bool segment = e.kind == kDxfSegment;
    // True from the second vertex on, where the point being read is a segment's end and not the
    // polyline's start.
    const bool later = segment && vertices_ >= 2;
    // Covers coordinates, sizes, angles and the normal. It stands before LaterGroup so that values
    // of the later kinds are checked too; one unusable value refuses the entity.
    if (((code >= 10 && code <= 59) || (code >= 210 && code <= 239)) && !DxfUsable(num)) e.finite = false;
    if (e.kind >= kDxfEllipse && e.kind <= kDxfMText && LaterGroup(code, v, num)) return;
    switch (code) {
        case 1:
            if (text) {
                e.reference = v;
                e.hasText = true;
            }
            break;
        case 6:
            e.lineType = LineTypeOf(v);
            break;
        case 7:
            if (text) e.style = StyleOf(v);
            break;
        case 8:
            e.layer = LayerOf(v);
            e.layerName = DxfCutName(v);
            break;
        case 10:
            // The end point is also remembered as the start of the next segment. Setting pending_
            // below makes the segment deliverable.
            if (later) e.X2 = num + baseX_, lastX_ = e.X2;
            else e.X1 = num + baseX_;
            // The first vertex is kept for the closing segment.
            if (segment && vertices_ == 1) lastX_ = e.X1, firstX_ = e.X1;
            if (later) pending_ = true;
            break;
        case 20:
            if (later) e.Y2 = num + baseY_, lastY_ = e.Y2;
            else e.Y1 = num + baseY_;
            if (segment && vertices_ == 1) lastY_ = e.Y1, firstY_ = e.Y1;
            if (later) pending_ = true;
            break;
        // In a text these codes give the second alignment point, elsewhere the second point of the
        // entity.
        case 11: (text ? e.Y3 : e.X2) = num; break;
        case 21: (text ? e.Z3 : e.Y2) = num; break;
        case 12: e.X3 = num; break;
        case 22: e.Y3 = num; break;
        case 13: e.X4 = num; break;
        case 23: e.Y4 = num; break;
        case 30:
            if (later) lastZ_ = num + baseZ_;
            else e.Z1 = num + baseZ_;
            if (segment && vertices_ == 1) lastZ_ = e.Z1, firstZ_ = e.Z1;
            break;
        case 31:
            if (!text) e.Z2 = num;
            break;
        case 38:
        case 39:
            e.Z1 = num;
            e.Z2 = num;
            break;
        case 40:
            // In a vertex this code is a width and must not overwrite the end point held in X2.
            if (!segment) e.X2 = num;
            break;
        case 41: e.X3 = num; break;
        case 42:
            // A later vertex's bulge belongs to the next segment, so it is held back, while X4
            // keeps the bulge of the segment's start.
            if (segment) {
                if (later) heldBulge_ = num;
                else e.X4 = num, heldBulge_ = num;
            } else {
                e.Y3 = num;
            }
            break;
        case 43: e.Z3 = num; break;
        case 50:
            // X4 of a segment holds its bulge, which an angle given with the vertex would destroy.
            if (!segment) e.X4 = num * kDegToRad;
            break;
        case 51:
            if (!segment) e.Y4 = num * kDegToRad;
            break;
        case 67:
            // Paper space: kind 0 makes Finish drop the entity. Within blocks the group has no
            // effect.
            if (inEntities_ && num != 0) e.kind = 0;
            break;
        case 72:
            if (text) {
                const int h = DxfInt(num);
                // The two horizontal modes without a setting of their own are folded in: 4 counts
                // as centred and 5 as right. An unknown value changes nothing.
                if (h == 0) e.halign = 0;
                else if (h == 1 || h == 4) e.halign = 1;
                else if (h == 2 || h == 5) e.halign = 2;
                else if (h == 3) e.halign = 3;
            }
            break;
        case 73:
            if (text) {
                const int h = DxfInt(num);
                // Baseline and bottom share 0, middle is 1, and anything higher counts as top.
                e.valign = u8(h <= 1 ? 0 : h == 2 ? 1 : 2);
            }
            break;
        case 210: e.nx = num; break;
        case 220: e.ny = num; break;
        case 230: e.nz = num; break;
        default:
            break;
    }
}

// Sorts a group by its code: 0 is a keyword, 2 a name and 9 a header variable. The rest goes by
// the current state.
void TDxfReaderRun::Group(int code, const std::string& v, f64 num) {
    if (code == 0) {
        Keyword(v);
        return;
    }
    if (code == 2) {
        if (state_ == DxfState::kBlock && current_) {
            current_->name = v;
            // The first block of a name stays the one that inserts find; a later namesake is
            // stored but not reachable by name.
            if (!blockByName_.count(v)) blockByName_[v] = std::size_t(blocks_.size() - 1);
        } else if (state_ == DxfState::kNone && v == "ENTITIES") {
            if (!inEntities_) StartEntities();
        } else if (state_ == DxfState::kStyle && styles_.size() < 0xFFFE) {
            // Names are added without looking for duplicates; StyleOf finds the first.
            styles_.push_back(TDxfStyle{DxfCutName(v), u16(styles_.size())});
        } else if (state_ == DxfState::kLayer) {
            bool known = false;
            for (const TDxfLayer& l : layers_) known = known || l.name == DxfCutName(v);
            if (!known && layers_.size() < 0xFFFE) {
                TDxfLayer l;
                l.name = DxfCutName(v);
                l.index = u16(layers_.size());
                layers_.push_back(l);
            }
        } else if (state_ == DxfState::kLineType && lineTypes_.size() < 0xFFFE) {
            TDxfLineType t;
            t.name = DxfCutName(v);
            t.index = u16(lineTypes_.size());
            lineTypes_.push_back(t);
        } else if (state_ == DxfState::kEntity && ent_.kind == kDxfInsert) {
            ent_.reference = v;
        }
        return;
    }
    if (code == 9) {
        if (v == "$EXTMIN") state_ = DxfState::kExtMin;
        else if (v == "$EXTMAX") state_ = DxfState::kExtMax;
        else if (v == "$LTSCALE") state_ = DxfState::kLtScale;
        else if (v == "$DWGCODEPAGE") state_ = DxfState::kCodePage;
        else if (v == "$INSUNITS") state_ = DxfState::kInsUnits;
        else if (v == "$MEASUREMENT") state_ = DxfState::kMeasurement;
        else state_ = DxfState::kNone;
        return;
    }
    switch (state_) {
        case DxfState::kBlock:
            if (!current_) break;
            if (code == 10) current_->baseX = DxfUsable(num) ? num : 0;
            else if (code == 20) current_->baseY = DxfUsable(num) ? num : 0;
            else if (code == 30) current_->baseZ = DxfUsable(num) ? num : 0;
            break;
        case DxfState::kExtMin:
        case DxfState::kExtMax: {
            const int k = state_ == DxfState::kExtMin ? 0 : 1;
            if (code == 10) ext_[k][0] = num;
            else if (code == 20) ext_[k][1] = num;
            else if (code == 30) ext_[k][2] = num;
            break;
        }
        case DxfState::kLtScale:
            // A zero, negative or unusable scale is ignored, and the value before it stands.
            if (code == 40 && DxfUsable(num) && num > 0) ltScale_ = num;
            break;
        case DxfState::kInsUnits:
            if (code == 70) insUnits_ = DxfInt(num);
            break;
        case DxfState::kMeasurement:
            if (code == 70) measurement_ = DxfInt(num);
            break;
        case DxfState::kCodePage: {
            std::string up = v;
            for (char& ch : up) ch = char(std::toupper(u8(ch)));
            // A page name containing DOS in either case leaves the bytes as they are; other names
            // are read as Windows-1252. From version 1021 on, UTF-8 overrides both.
            if (up.find("DOS") != std::string::npos) codePage_ = 0;
            else codePage_ = 1;
            if (DxfFileVersion >= 1021) codePage_ = 2;
            break;
        }
        case DxfState::kLineType: {
            if (lineTypes_.empty()) break;
            // The groups describe the line type whose name was read last.
            TDxfLineType& t = lineTypes_.back();
            if (code == 40) t.patternLength = DxfUsable(num) ? f32(num) : 0.0f;
            else if (code == 49 && t.elementsRead < kDxfPatternMax)
                t.elements[t.elementsRead++] = DxfUsable(num) ? f32(num) : 0.0f;
            else if (code == 73) t.elementCount = u8(std::clamp<f64>(DxfUsable(num) ? num : 0, 0, kDxfPatternMax));
            break;
        }
        case DxfState::kLayer:
            // Looked up at once, so the line type has to be in the table before the layer that
            // uses it.
            if (code == 6 && !layers_.empty()) layers_.back().lineType = LineTypeOf(v);
            break;
        case DxfState::kPolylineHeader:
            if (code == 10) baseX_ = DxfUsable(num) ? num : 0;
            else if (code == 20) baseY_ = DxfUsable(num) ? num : 0;
            else if (code == 30) baseZ_ = DxfUsable(num) ? num : 0;
            else if (code == 70) {
                const int f = DxfInt(num);
                closed_ = (f & 1) != 0;
                // Any flag set, closed among them, discards the offset read so far, and the
                // vertices are taken as they stand.
                if (f != 0) baseX_ = baseY_ = baseZ_ = 0;
            } else if (code == 8) {
                polyHead_.layer = LayerOf(v);
                polyHead_.layerName = DxfCutName(v);
            } else if (code == 6) {
                polyHead_.lineType = LineTypeOf(v);
            } else if (code == 210) {
                polyHead_.nx = num;
            } else if (code == 220) {
                polyHead_.ny = num;
            } else if (code == 230) {
                polyHead_.nz = num;
            } else if (code == 67 && inEntities_ && num != 0) {
                inPolyline_ = false;  // paper space: the vertices are skipped
            }
            break;
        case DxfState::kEntity:
            EntityGroup(code, v, num);
            break;
        default:
            break;
    }
}

// Feeds groups to the state machine until EOF, the end of the input, a failure or a cancel.
void TDxfReaderRun::Run(TDxfLineSource& in) {
    int code = 0;
    std::string value;
    f64 num = 0;
    i64 groups = 0;
    bool ended = false;
    while (ReadDxfGroup(in, code, value, num, error)) {
        if (code == 0 && value == "EOF") {
            ended = true;
            break;
        }
        Group(code, value, num);
        // Progress is shown once per 256 groups, and the count is held below the limit of a 32-bit
        // integer.
        if ((++groups & 255) == 0) KernelProgressShow(i32(std::min<i64>(groups, 2000000000)));
        if (DxfReaderEscPressed && DxfReaderEscPressed()) {
            error = kDxfCancelled;
            break;
        }
        if (error != kDxfOk) break;
    }
    if (error == kDxfOk) {
        // The EOF group does not go through Keyword, so the last entity and an open polyline are
        // finished here. After an error they are left out.
        Finish();
        if (inPolyline_) ClosePolyline();
        if (!ended) DxfCutLine = in.LineNo();
    }
}

// The digits of $ACADVER from the first 51 lines, 0 when none.
int DxfVersionOf(const std::string& name, i16 mode) {
    // Uses a reader of its own, so the main one still starts at the first line. The lines
    // "$ACADVER", "1" and "AC1015" give 1015; another group code than 1, or signs after the
    // digits, give 0.
    TDxfLineSource in;
    if (!in.Open(name, mode)) return 0;
    std::string line, next;
    for (int k = 0; k < 51 && in.Next(line); ++k) {
        if (DxfTrim(line) != "$ACADVER") continue;
        if (!in.Next(next) || DxfTrim(next) != "1") return 0;
        if (!in.Next(next)) return 0;
        const std::string t = DxfTrim(next);
        std::size_t at = 0;
        while (at < t.size() && !(t[at] >= '0' && t[at] <= '9')) ++at;
        int v = 0;
        return DxfParseInt(t.substr(at), v) ? v : 0;
    }
    return 0;
}

// The release a user knows a DXF version by ($ACADVER AC1015 is AutoCAD
// 2000); a version without a known release keeps its AC name.
std::string DxfReleaseName(int v) {
    static const std::pair<int, const char*> kReleases[] = {{1012, "R13"},  {1014, "R14"},  {1015, "2000"},
                                                            {1018, "2004"}, {1021, "2007"}, {1024, "2010"},
                                                            {1027, "2013"}, {1032, "2018"}};
    for (const auto& [version, release] : kReleases)
        if (version == v) return release;
    return "AC" + std::to_string(v);
}

// Tells the user about a release later than 1009 and lets the reading go on. Without a version,
// which is 0, nothing is shown.
void DxfVersionWarning(int v) {
    if (v <= 1009) return;
    std::string text = MessageText(kMsgDxfRelease, -39) + " " + DxfReleaseName(v);
    for (i16 n : {i16(3154), i16(3155), i16(3156), i16(3157), i16(2486), i16(2487)})
        text += "\r\n" + MessageText(n, -39);
    ShowInfo(text);
}

}  // namespace

// Reads one DXF file into the three named outputs. The flags report what was left out or replaced,
// while the error says why reading stopped. After an error other than a cancel, the records
// written before it stay in the files.
void ReadDxfFile(const std::string& dxfName, const std::string& vectorName, const std::string& textName,
                 const std::string& lineTypeName, TDxfInfoFlags& flags, TDxfReadError& error) {
    flags = 0;
    error = kDxfOk;
    DxfErrorLine = 0;
    DxfCutLine = -1;
    DxfFileVersion = 0;
    DxfFileUnits = 0;
    const i16 mode = DetectLineEnding(dxfName);
    auto in = std::make_unique<TDxfLineSource>();
    if (!in->Open(dxfName, mode)) {
        error = kDxfCannotRead;
        return;
    }
    DxfFileVersion = DxfVersionOf(dxfName, mode);
    DxfVersionWarning(DxfFileVersion);
    auto run = std::make_unique<TDxfReaderRun>();
    if (DxfFileVersion >= 1021) {
        // Later files are UTF-8 whatever their code page says.
        run->codePage_ = 2;
    }
    if (!run->OpenOutputs(vectorName, textName, lineTypeName)) {
        // Closes whichever of the files could be opened.
        run->CloseOutputs();
        error = kDxfCannotCreate;
        return;
    }
    KernelProgressBeginPart(100);
    run->Run(*in);
    // Comes before the results are copied, because flushing and closing can still set a write
    // error.
    run->CloseOutputs();
    flags = run->flags;
    error = run->error;
    // A cancelled run leaves no partial vector or text file behind.
    if (error == kDxfCancelled) {
        for (const std::string& n : {vectorName, textName}) {
            std::string os;
            if (sys::ToOsPath(n, false, os) == 0) std::remove(os.c_str());
        }
    }
}

}  // namespace quor
