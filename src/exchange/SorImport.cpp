/*
 * Turns the text of a SOR program into vector records: 11 for a move, 10 for a line-to, 12 for a
 * point with depth, 128 for a tool. A first pass notes where the blocks start; a second runs MAIN
 * and, through CALL, the subprograms, which recurse into the same reader. Curves and fillets
 * become short line-tos on the way. A subprogram appends its records in its own coordinates, and
 * the CALL then scales, turns, mirrors and shifts them in place, inner calls before outer ones.
 * The steps share one status code; once it holds an error, no further record is appended and the
 * loops end.
 */
#include "exchange/SorImport.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "exchange/FileExchangeServices.h"
#include "exchange/SorFormat.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/CurveFlattening.h"
#include "platform/PascalFile.h"
#include "toolpath/CorrFiles.h"

namespace quor {

// Polled after each line, both while indexing and while running, so a long program can be stopped
// in either pass.
bool (*SorReadEscPressed)() = KernelEscPressed;
// Set by ReadSorText: the number of lines when the last block has no END, otherwise -1. It does
// not change the status code, so a cut program is still run as far as it goes.
i64 SorCutLine = -1;

std::string SorErrorText(i16 code) {
    if (code < kSorBlockNotClosed || code > kSorUnreadable) return std::string();
    return MessageText(i16(kSorErrorMessageBase + code), -39);
}

namespace {

constexpr f64 kSorFilletMin = 0.05;        // shorter legs give no fillet
constexpr f64 kSorFilletStraight = 0.01;   // a turn this close to a reversal gives none
constexpr f64 kSorScaleMin = 0.0001, kSorScaleMax = 10000.0;
constexpr std::size_t kSorMirrorMax = 3;

// The comma belongs here because it may stand for the decimal point. Signs belong too, so "10-5"
// is taken as one text and then refused, not read as two numbers.
bool SorIsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '+' || c == ',' || c == '-' || c == '.'; }
bool SorIsWordChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// kind is that of the record the point stands for (10, 11 or 12); 0 means no point yet. Only kind
// 12 carries a z.
struct TSorPoint {
    u8 kind = 0;
    f64 x = 0, y = 0, z = 0;
};

// One read: the lines, the subprogram table and the drawing state shared by
// every nesting level (each running block keeps its own fillet and origin).
struct TSorReader {
    std::vector<std::string_view> lines;
    std::vector<SorSubprogramEntry> table;
    // The next free row of the table. It starts at 1 because row 0 is kept for MAIN.
    i32 count = 1;
    i16 code = kSorOk;
    std::string unknown;
    std::vector<TVectorRecord>* out = nullptr;
    // pending is the last move, held back until something is drawn; current is where the pen
    // stands; previous is the point before it, which gives SorFillet the first leg of a corner.
    TSorPoint pending, current, previous;
    bool pendingSet = false;
    f64 fillet = 0;
    int depth = 0;
    // Counts over all nesting levels together, since nested repeats multiply: 99 repeats inside a
    // block that is itself repeated 99 times make 10000 runs.
    i64 linesRun = 0;
    TSorLimits limits;
    // The line being run and the scan position in it (0-based).
    std::string_view line;
    std::size_t pos = 0;
    // The last block has no "END": the program is cut short.
    bool lastBlockOpen = false;

    std::string Keyword();
    std::string Word();
    f64 Number() { return ReadSorNumber(line, pos, code); }
    bool CounterClockwise();

    void IndexSorLines();
    void RunSorBlock(i32 entry);
    void RunSorCall();
    void Execute(const std::string& keyword, bool& ended);

    void Append(const TVectorRecord& r);
    void WritePending();
    void SorMoveTo(f64 x, f64 y);
    void SorLineTo(f64 x, f64 y);
    void PointWithDepth(f64 x, f64 y, f64 d);
    void SorArcPoints(f64 startDeg, f64 sweepDeg, f64 r, f64 cx, f64 cy);
    void SorFillet(f64 nx, f64 ny);
    void ArcThreePoints(f64 x1, f64 y1, f64 x2, f64 y2, f64 x3, f64 y3);
};

// A line that begins with a blank gives an empty keyword, which Execute passes over. pos is left
// behind the keyword, where the arguments are then read.
std::string TSorReader::Keyword() {
    pos = 0;
    std::string k;
    while (pos < line.size() && line[pos] != ' ' && k.size() < std::size_t(kSorKeywordMax)) {
        const char c = line[pos++];
        k += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    }
    return k;
}

std::string TSorReader::Word() {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    const std::size_t first = pos;
    while (pos < line.size() && SorIsWordChar(line[pos])) ++pos;
    std::string w(line.substr(first, pos - first));
    // A comment ends the arguments: with pos at the end of the line, the next Number finds
    // nothing.
    if (pos < line.size() && line[pos] == ';') pos = line.size();
    return w;
}

bool TSorReader::CounterClockwise() {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    if (pos >= line.size()) {
        code = kSorCancelled;
        return false;
    }
    return line[pos] == '+';
}

// Stores the line of each PR, so a CALL can name a block that stands further down. A PR inside an
// open block is an error, so only the last block can lack its END. With two subprograms of one
// name CALL finds the first; with two MAIN blocks the later one replaces the earlier.
void TSorReader::IndexSorLines() {
    bool open = false;
    for (std::size_t n = 0; n < lines.size() && code == kSorOk; ++n) {
        line = lines[n];
        const std::string k = Keyword();
        if (k == "PR") {
            if (open) {
                code = kSorBlockNotClosed;
            } else if (count >= kSorMaxBlocks) {
                code = kSorTooManyBlocks;
            } else {
                open = true;
                std::string name = Word();
                // Names are cut here and in RunSorCall to the same length, so a longer name still
                // matches its CALL.
                if (name.size() > std::size_t(kSorNameMax)) name.resize(std::size_t(kSorNameMax));
                if (name == kSorMainName) {
                    table[0] = {name, i32(n)};
                } else {
                    table[std::size_t(count)] = {name, i32(n)};
                    ++count;
                }
            }
        } else if (k == "END") {
            open = false;
        }
        if (code == kSorOk && SorReadEscPressed()) code = kSorCancelled;
    }
    lastBlockOpen = open;
}

void TSorReader::Append(const TVectorRecord& r) {
    if (code != kSorOk) return;
    if (i64(out->size()) >= limits.records) {
        code = kSorTooLarge;
        return;
    }
    // A tool record is exempt because its x holds a tool number, not a coordinate.
    if (r.kind != 128 && (!std::isfinite(r.x) || !std::isfinite(r.y) || std::fabs(r.x) > kSorMaxCoordinate ||
                          std::fabs(r.y) > kSorMaxCoordinate)) {
        code = kSorBadNumber;
        return;
    }
    out->push_back(r);
}

// Of several moves in a row only the last reaches the output: "M 0 0", "M 5 5", "D 9 5" gives a
// move to (5, 5) and a line-to (9, 5).
void TSorReader::WritePending() {
    if (!pendingSet) return;
    pendingSet = false;
    Append(TVectorRecord{11, f32(pending.x), f32(pending.y), 0});
}

void TSorReader::SorMoveTo(f64 x, f64 y) {
    if (pending.kind == 11 && pending.x == x && pending.y == y) return;
    pending = {11, x, y, 0};
    pendingSet = true;
    previous = current;
    current = pending;
    fillet = 0;
}

void TSorReader::SorLineTo(f64 x, f64 y) {
    // The fillet must come before the new record: SorFillet expects the corner to be the last
    // record in the output and takes it back.
    if (fillet > 0) SorFillet(x, y);
    WritePending();
    Append(TVectorRecord{10, f32(x), f32(y), 0});
    previous = current;
    current = {10, x, y, 0};
}

void TSorReader::PointWithDepth(f64 x, f64 y, f64 d) {
    fillet = 0;
    WritePending();
    previous = current;
    // The program counts depth positive into the material, the record negative: "D3A 1 2 3" is
    // stored with -3. Kind 12 also keeps SorFillet from rounding at this point.
    current = {12, x, y, -d};
    Append(TVectorRecord{12, f32(x), f32(y), f32(-d)});
}

// Draws the arc as line-tos. Only a full circle moves to its start; a shorter arc carries on from
// the current point.
void TSorReader::SorArcPoints(f64 startDeg, f64 sweepDeg, f64 r, f64 cx, f64 cy) {
    // The angle formulas divide by the radius: no radius, no arc.
    if (!(r > 0) || code != kSorOk) return;
    if (std::fabs(sweepDeg) > 360.0) sweepDeg = std::copysign(360.0, sweepDeg);
    const f64 start = startDeg * kDegToRad, sweep = sweepDeg * kDegToRad;
    auto at = [&](f64 a, f64& x, f64& y) {
        x = cx + r * std::cos(a);
        y = cy + r * std::sin(a);
    };
    f64 x = 0, y = 0;
    if (std::fabs(sweepDeg) == 360.0) {
        at(start, x, y);
        SorMoveTo(x, y);
    }
    // Steps per radian, growing with the radius between the two limits. With 10 steps per radian a
    // quarter turn gives m = 15.7 and 16 steps: points at 0.1 to 1.5 rad, then the end point.
    const f64 density = std::clamp(r / 8.0 * f64(ScreenResolution()), f64(ArcMinStepsPerRad), f64(ArcMaxStepsPerRad));
    const f64 m = sweep * density;
    if (std::fabs(m) > 2.0) {
        const f64 step = std::copysign(1.0 / density, sweep);
        const i64 steps = std::llround(std::fabs(m));
        for (i64 k = 1; k < steps && code == kSorOk; ++k) {
            at(start + f64(k) * step, x, y);
            SorLineTo(x, y);
        }
    } else {
        at(start + sweep / 2, x, y);
        SorLineTo(x, y);
    }
    // The end comes from the sweep itself, not from the step count, so rounding the number of
    // steps cannot shift it.
    at(start + sweep, x, y);
    SorLineTo(x, y);
}

// The fillet at the current point (the corner) before the line to (nx, ny):
// the corner record is taken back and replaced by the tangent point and the
// arc. Only a corner between two line-tos is rounded.
void TSorReader::SorFillet(f64 nx, f64 ny) {
    const f64 r = fillet;
    // Cleared before the tests, so a fillet serves one corner only, even when that corner turns
    // out not to be one that is rounded.
    fillet = 0;
    if (current.kind != 10 || out->empty() || out->back().kind != 10 || pendingSet) return;
    const f64 d1x = current.x - previous.x, d1y = current.y - previous.y;
    const f64 d2x = nx - current.x, d2y = ny - current.y;
    // A leg is too short only when both its x and its y part are below the limit. The third test
    // catches a path that returns to where it came from. Failing sets the shared code and so ends
    // the whole read, not just this corner.
    if ((std::fabs(d1x) < kSorFilletMin && std::fabs(d1y) < kSorFilletMin) ||
        (std::fabs(d2x) < kSorFilletMin && std::fabs(d2y) < kSorFilletMin) ||
        (std::fabs(nx - previous.x) < kSorFilletMin && std::fabs(ny - previous.y) < kSorFilletMin)) {
        code = kSorFilletFailed;
        return;
    }
    // The sign tells a left turn from a right one and so the side of the arc's centre. For (0, 0),
    // (10, 0), (10, 10) it is 100, a left turn: a1 is -90 degrees, a2 is 0 and the turn t is 90.
    const f64 cross = d1x * (ny - previous.y) - d1y * (nx - previous.x);
    const f64 h = cross > 0 ? kPi / 2 : -kPi / 2;
    const f64 a1 = std::atan2(d1y, d1x) - h, a2 = std::atan2(d2y, d2x) - h;
    f64 t = a2 - a1;
    while (t > kPi) t -= kTwoPi;
    while (t < -kPi) t += kTwoPi;
    if (std::fabs(t) > kPi - kSorFilletStraight) {
        code = kSorFilletFailed;
        return;
    }
    // Distance from the corner to each tangent point. With radius 2 in that example it is 2, so f1
    // is 0.8 and the first tangent point (8, 0). A negative f1 or f2 means the leg is shorter than
    // this distance.
    const f64 l = std::fabs(std::tan(t / 2)) * r;
    const f64 len1 = std::hypot(d1x, d1y), len2 = std::hypot(d2x, d2y);
    const f64 f1 = (len1 - l) / len1, f2 = (len2 - l) / len2;
    if (f1 < 0 || f2 < 0) {
        code = kSorFilletFailed;
        return;
    }
    out->pop_back();
    const f64 tx = previous.x + f1 * d1x, ty = previous.y + f1 * d1y;
    Append(TVectorRecord{10, f32(tx), f32(ty), 0});
    current = {10, tx, ty, 0};
    std::array<TVectorRecord, kCurveRecordsMax> arc{};
    i16 n = 0;
    ArcToRecords(arc.data(), n, f32(tx), f32(ty), 0.0f, f32(r), f32(r), f32(a1), f32(t));
    for (i16 k = 0; k < n; ++k) {
        TVectorRecord p = arc[std::size_t(k)];
        // The arc goes out as plain line-tos, which are also among the kinds that RunSorCall
        // places.
        p.kind = 10;
        p.value = 0;
        Append(p);
        // Keeping current at the arc's end makes the next leg start there, so a following fillet
        // has only the remaining length to use.
        current = {10, p.x, p.y, 0};
    }
}

void TSorReader::ArcThreePoints(f64 x1, f64 y1, f64 x2, f64 y2, f64 x3, f64 y3) {
    // The slopes below divide by these two differences, so y1 is raised a little until neither is
    // 0.
    for (int k = 0; k < 3 && (y3 - y1 == 0 || y2 - y1 == 0); ++k) y1 += 0.001;
    if (y3 - y1 == 0 || y2 - y1 == 0) return;
    const f64 ax = x2 - x1, ay = y2 - y1, bx = x3 - x1, by = y3 - y1;
    const f64 det = ax * by - ay * bx;
    // Equal slopes: the three points lie on one line.
    if (ax / ay == bx / by || det == 0) return;
    // The centre is equally far from the three points, which gives two linear equations, solved by
    // determinants. For (0, 0), (1, 1), (0, 2): det is 2, c1 is 1, c2 is 2, and the centre is (0,
    // 1).
    const f64 c1 = (ax * (x1 + x2) + ay * (y1 + y2)) / 2, c2 = (bx * (x1 + x3) + by * (y1 + y3)) / 2;
    const f64 cx = (c1 * by - ay * c2) / det, cy = (ax * c2 - c1 * bx) / det;
    const f64 r = std::hypot(x1 - cx, y1 - cy);
    if (!std::isfinite(r) || r > kSorMaxCoordinate) {
        code = kSorBadNumber;
        return;
    }
    const f64 a1 = std::atan2(y1 - cy, x1 - cx), a3 = std::atan2(y3 - cy, x3 - cx);
    // det above 0 means counter-clockwise. Adding a turn and taking it off again when too much
    // gives the sweep its right sign: from 350 to 10 degrees, 10 - 350 + 360 = 20.
    f64 sweep = det > 0 ? a3 - a1 + kTwoPi : a3 - a1 - kTwoPi;
    if (sweep > kTwoPi) sweep -= kTwoPi;
    else if (sweep < -kTwoPi) sweep += kTwoPi;
    if (current.x != x1 || current.y != y1) SorMoveTo(x1, y1);
    SorArcPoints(a1 / kDegToRad, sweep / kDegToRad, r, cx, cy);
}

// The angle of a point on the circle about (cx, cy) with radius r, 0..2 pi.
f64 SorCircleAngle(f64 px, f64 py, f64 cx, f64 cy, f64 r) {
    const f64 f = (px - cx) / r;
    f64 a = kPi / 2 - std::atan(f / std::sqrt(std::fabs(1.00001 - f * f)));
    if (py < cy) a = kTwoPi - a;
    return a;
}

void TSorReader::Execute(const std::string& k, bool& ended) {
    if (k == "M" || k == "MR" || k == "D" || k == "DR" || k == "PIK") {
        // The numbers are read from left to right because each declarator is finished before the
        // next. Passing several Number() calls as arguments of one function would lose that order.
        f64 x = Number(), y = Number();
        if (code != kSorOk) return;
        if (k == "MR" || k == "DR") {
            x += current.x;
            y += current.y;
        }
        // PIK takes both branches: a move and a line-to at the same point.
        if (k[0] == 'M' || k == "PIK") SorMoveTo(x, y);
        if (k[0] == 'D' || k == "PIK") SorLineTo(x, y);
    } else if (k == "D3A") {
        const f64 x = Number(), y = Number(), z = Number();
        if (code == kSorOk) PointWithDepth(x, y, z);
    } else if (k == "OB" || k == "OBM") {
        const f64 start = Number(), sweep = Number(), r = Number();
        // The centre is placed so that the arc begins at the current point: from (10, 0) with
        // start 0 and radius 10 it is (0, 0). OBM names its own centre instead.
        f64 cx = current.x - r * std::cos(start * kDegToRad), cy = current.y - r * std::sin(start * kDegToRad);
        if (k == "OBM") {
            cx = Number();
            cy = Number();
        }
        if (code == kSorOk) SorArcPoints(start, sweep, r, cx, cy);
    } else if (k == "O") {
        const f64 cx = Number(), cy = Number(), r = Number(), ex = Number(), ey = Number();
        if (code != kSorOk) return;
        const bool ccw = CounterClockwise();
        if (code != kSorOk || !(r > 0)) return;
        const f64 a1 = SorCircleAngle(current.x, current.y, cx, cy, r), a2 = SorCircleAngle(ex, ey, cx, cy, r);
        // Equal start and end angles leave a whole turn, so an end point equal to the start draws
        // the full circle.
        f64 sweep = ccw ? a2 - a1 + kTwoPi : a2 - a1 - kTwoPi;
        if (sweep > kTwoPi) sweep -= kTwoPi;
        else if (sweep < -kTwoPi) sweep += kTwoPi;
        SorArcPoints(a1 / kDegToRad, sweep / kDegToRad, r, cx, cy);
    } else if (k == "OP") {
        std::array<f64, 6> v{};
        for (f64& a : v) a = Number();
        if (code == kSorOk) ArcThreePoints(v[0], v[1], v[2], v[3], v[4], v[5]);
    } else if (k == "OK") {
        const f64 r = Number();
        if (code != kSorOk || !(r > 0)) return;
        const TSorPoint c = current;
        SorMoveTo(c.x + r, c.y);
        SorArcPoints(0, 360, r, c.x, c.y);
    } else if (k == "R") {
        const f64 r = Number();
        if (code == kSorOk) fillet = r;
    } else if (k == "RQ" || k == "RQA") {
        const f64 a = Number(), b = Number(), c = Number(), d = Number();
        if (code != kSorOk) return;
        // RQ gives width and height, RQA the opposite corner: "RQ 1 2 10 5" and "RQA 1 2 11 7"
        // draw the same rectangle.
        const f64 x2 = k == "RQ" ? a + c : c, y2 = k == "RQ" ? b + d : d;
        SorMoveTo(a, b);
        SorLineTo(x2, b);
        SorLineTo(x2, y2);
        SorLineTo(a, y2);
        SorLineTo(a, b);
    } else if (k == "WZ") {
        const f64 n = Number();
        if (code != kSorOk) return;
        // A held move is written first, so it keeps its place before the tool record.
        WritePending();
        Append(TVectorRecord{128, f32(std::round(n)), 0, 0});
    } else if (k == "CALL") {
        RunSorCall();
    } else if (k == "END") {
        ended = true;
    } else if (k == "PR" || k == "RA" || k == "RE") {
    } else if (!k.empty() && k[0] != ';') {
        // An unknown keyword does not stop the read; it is collected for the caller, with control
        // characters shown as "?".
        for (char c : k) {
            if (unknown.size() >= kSorUnknownWordsMax) break;
            unknown += (u8(c) < 32 || c == 127) ? '?' : c;
        }
        if (unknown.size() < kSorUnknownWordsMax) unknown += ' ';
    }
}

// Runs from the block's PR line, which Execute ignores, to its END. The line index is local, so
// after a CALL has changed line and pos the caller still goes on with its own next line.
void TSorReader::RunSorBlock(i32 entry) {
    fillet = 0;
    previous.kind = 0;
    std::size_t n = std::size_t(table[std::size_t(entry)].line);
    bool ended = false;
    while (!ended && n < lines.size() && code == kSorOk) {
        if (++linesRun > limits.linesRun) {
            code = kSorTooLarge;
            break;
        }
        line = lines[n];
        const std::string k = Keyword();
        Execute(k, ended);
        if (code == kSorOk && SorReadEscPressed()) code = kSorCancelled;
        ++n;
    }
}

void TSorReader::RunSorCall() {
    // Marks the first record of the subprogram. p only moves forward, so this call places each
    // record once, while an outer CALL places it again with its own values.
    std::size_t p = out->size();
    std::string name = Word();
    if (name.size() > std::size_t(kSorNameMax)) name.resize(std::size_t(kSorNameMax));
    i32 found = -1;
    for (i32 e = 1; e < count && found < 0 && !name.empty(); ++e)
        if (table[std::size_t(e)].name == name) found = e;
    f64 scale = Number(), factor = Number(), angle = Number(), step = Number();
    std::string mirror = Word();
    if (mirror.size() > kSorMirrorMax) mirror.resize(kSorMirrorMax);
    const f64 repeatValue = Number();
    // Arguments may be left out: they read as 0, and the range tests turn scale and factor 0 into
    // 1. "CALL A" thus runs A once, unscaled and unturned. A malformed number keeps its error.
    if (code == kSorNoNumber) code = kSorOk;
    if (!(scale >= kSorScaleMin && scale <= kSorScaleMax)) scale = 1;
    if (!(factor >= kSorScaleMin && factor <= kSorScaleMax)) factor = 1;
    const i64 repeats = std::llround(repeatValue);
    TSorPoint origin = current;
    // A CALL to an unknown name, or with negative repeats, draws nothing and is no error.
    if (code != kSorOk || found < 0 || repeats < 0) return;
    // Bounds the recursion, so a subprogram that calls itself ends with an error.
    if (depth >= kSorMaxNesting) {
        code = kSorNestingTooDeep;
        return;
    }
    const bool mirrorX = mirror.find('X') != std::string::npos, mirrorY = mirror.find('Y') != std::string::npos;
    const f64 callerFillet = fillet;
    for (i64 run = 0; run <= repeats && code == kSorOk; ++run) {
        ++depth;
        RunSorBlock(found);
        --depth;
        const f64 c = std::cos(angle * kDegToRad), s = std::sin(angle * kDegToRad);
        // The order matters: scale, turn, mirror, shift. With scale 2, angle 90, mirror Y and
        // origin (5, 5), the point (10, 0) becomes (20, 0), (0, 20), (0, -20) and at last (5,
        // -15).
        auto place = [&](f64& x, f64& y) {
            const f64 sx = x * scale, sy = y * scale;
            x = sx * c - sy * s;
            y = sx * s + sy * c;
            if (mirrorX) x = -x;
            if (mirrorY) y = -y;
            x += origin.x;
            y += origin.y;
        };
        for (; p < out->size(); ++p) {
            TVectorRecord& r = (*out)[p];
            if (r.kind != 10 && r.kind != 11 && r.kind != 12) continue;
            f64 x = r.x, y = r.y;
            place(x, y);
            if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > kSorMaxCoordinate ||
                std::fabs(y) > kSorMaxCoordinate) {
                if (code == kSorOk) code = kSorBadNumber;
                break;
            }
            r.x = f32(x);
            r.y = f32(y);
        }
        place(current.x, current.y);
        // The next run starts where this one ended, with scale and angle carried on: scale 1,
        // factor 0.5 and step 30 give a second run at half size, turned 30 degrees further.
        origin = current;
        scale *= factor;
        angle += step;
    }
    // RunSorBlock clears the fillet, so an R given before the CALL is put back for the caller's
    // next corner.
    fillet = callerFillet;
    current = origin;
}

}  // namespace

// Skips to the next number character and leaves pos behind the number. A missing number and a
// malformed one get different codes, because RunSorCall forgives only the first. "-12,5" gives
// -12.5; "1.2.3" is refused.
f64 ReadSorNumber(std::string_view line, std::size_t& pos, i16& code) {
    while (pos < line.size() && !SorIsNumberChar(line[pos])) {
        if (line[pos] == ';') {
            pos = line.size();
            break;
        }
        ++pos;
    }
    const std::size_t first = pos;
    while (pos < line.size() && SorIsNumberChar(line[pos])) ++pos;
    std::string text(line.substr(first, pos - first));
    if (text.empty()) {
        if (code != kSorBadNumber) code = kSorNoNumber;
        return 0;
    }
    const std::size_t comma = text.find(',');
    if (comma != std::string::npos) text[comma] = '.';
    // Optional sign, digits with at most one point, at least one digit.
    std::size_t at = 0;
    const bool negative = text[0] == '-';
    if (text[0] == '+' || text[0] == '-') at = 1;
    const std::string_view body = std::string_view(text).substr(at);
    const bool digits = body.find_first_of("0123456789") != std::string_view::npos;
    const bool clean = body.find_first_not_of("0123456789.") == std::string_view::npos &&
                       std::count(body.begin(), body.end(), '.') <= 1;
    f64 v = 0;
    if (digits && clean) {
        const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), v);
        // Infinity serves as the mark for unusable text, so malformed, overflowing and too large
        // values leave through the one test below.
        if (ec != std::errc() || end != body.data() + body.size()) v = HUGE_VAL;
    } else {
        v = HUGE_VAL;
    }
    if (!std::isfinite(v) || std::fabs(v) > kSorMaxCoordinate) {
        code = kSorBadNumber;
        return 0;
    }
    return negative ? -v : v;
}

// The lines are views into text, which must stay unchanged until the run is over. A last line
// without a line end counts too.
void ReadSorText(std::string_view text, std::vector<TVectorRecord>& out, std::string& unknownWords, i16& code,
                 const TSorLimits& limits) {
    TSorReader rd;
    rd.out = &out;
    rd.limits = limits;
    rd.table.assign(std::size_t(kSorMaxBlocks), SorSubprogramEntry{});
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view l = text.substr(start, end - start);
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        rd.lines.push_back(l);
        start = end + 1;
    }
    SorCutLine = -1;
    rd.IndexSorLines();
    if (rd.code == kSorOk && rd.lastBlockOpen) SorCutLine = i64(rd.lines.size());
    if (rd.table[0].line >= 0) rd.RunSorBlock(0);
    else rd.code = kSorNoMain;
    unknownWords = rd.unknown;
    code = rd.code;
}

void ReadSorProgram(const std::string& sorFile, const std::string& outputFile, std::string& unknownWords,
                    i16& code, std::size_t maxUnknown) {
    unknownWords.clear();
    code = kSorOk;
    SorCutLine = -1;
    WorkFile output(outputFile, i32(sizeof(TVectorRecord)), CorrIoFamily::Guarded);
    // The output starts empty, so nothing of an earlier read is taken for this one.
    if (!output.Rewrite()) {
        code = kSorWriteFailed;
        return;
    }
    std::vector<u8> bytes;
    const i32 size = FileSizeByName(sorFile);
    if (!sys::FileExists(sorFile) || i64(size) > kSorMaxFileBytes || !ReadWholeFile(sorFile, 1, bytes)) {
        output.Close();
        code = kSorUnreadable;
        return;
    }
    std::vector<TVectorRecord> records;
    ReadSorText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), records, unknownWords,
                code);
    if (unknownWords.size() > maxUnknown) unknownWords.resize(maxUnknown);
    // Records read before an error are written as well, so the output is complete only when code
    // is kSorOk.
    if (!records.empty() && output.BlockWrite(records.data(), i32(records.size())) != i32(records.size()))
        code = kSorWriteFailed;
    if (!output.Close() && code == kSorOk) code = kSorWriteFailed;
}

}  // namespace quor
