/*
 * Turns G-code text into a list of vector records. ReadDinIsoProgram cuts the stream into lines
 * and hands them to one TDinIsoReader, whose modal state (motion, target, centre, radius, tool)
 * carries over from line to line. Line collects the words of a block, then Motion writes the move
 * from the current position to the target and advances that position when the move was accepted.
 * Calculation runs in program units; the inch factor is applied as records are made.
 * CleanupImportedMoves is a separate pass over a finished list.
 */
#include "nc/DinIsoImport.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/base/MathConstants.h"

namespace quor {

namespace {

constexpr f64 kDinIsoUnset = -10000.0;
constexpr std::size_t kDinIsoLineMax = 255;
// These three limits are in program units, before the inch factor: the smallest arc radius, the
// allowed difference between start and end radius, and the excess of a chord over the diameter.
constexpr f64 kDinIsoMinRadius = 0.001;
constexpr f64 kDinIsoCentreFit = 0.003;
constexpr f64 kDinIsoChordSlack = 0.002;

enum class DinIsoMotion : u8 { None, Rapid, Straight, Clockwise, CounterClockwise };
enum class DinIsoCentreReading : u8 { Undecided, Incremental, Absolute };

bool DinIsoAddressLetter(char c) {
    return std::strchr("ABCFGIJKRSTXYZ", c) != nullptr && c != '\0';
}
bool DinIsoNumberChar(char c) { return (c >= '0' && c <= '9') || c == '+' || c == ',' || c == '-' || c == '.'; }
bool DinIsoDigit(char c) { return c >= '0' && c <= '9'; }

// One line's reading state over the whole program.
class TDinIsoReader {
public:
    TDinIsoReader(u8 options, const TDinIsoReadHooks& hooks) : options_(options), hooks_(hooks) {
        unit_ = (options & kDinIsoInch) ? 25.4 : 1.0;
        threeD_ = (options & kDinIso3D) != 0;
    }

    void Line(const std::string& raw) {
        std::size_t at = 0;
        while (at < raw.size() && (u8(raw[at]) < 33 || u8(raw[at]) > 125)) ++at;
        if (at >= raw.size()) return;
        // Runs before the letter test below, which would drop a % line unseen.
        NoteProgramEnd(std::string_view(raw).substr(at));
        const char first = raw[at];
        if (!((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z'))) return;
        const std::string_view line(raw.data() + at, raw.size() - at);
        bool lastOk = true;
        bool axisWord = false;
        std::size_t i = 0;
        while (i < line.size()) {
            const char c = line[i];
            if (c == '(' || c == ';' || c == '[' || c == '{') break;
            if (!DinIsoAddressLetter(c)) {
                ++i;
                continue;
            }
            ++i;
            if (c == 'G') {
                // GWord leaves i at the digits; the loop then steps over them because they are not
                // address letters.
                if (!GWord(line, i)) break;
                continue;
            }
            // The number: the first run of number characters after the letter.
            std::size_t s = i;
            while (s < line.size() && !DinIsoNumberChar(line[s])) ++s;
            std::size_t e = s;
            while (e < line.size() && DinIsoNumberChar(line[e])) ++e;
            f64 v = 0.0;
            // An address letter with no number after it gives an empty text and ends the import
            // just like a malformed number.
            if (!Convert(line.substr(s, e - s), v)) {
                result.abort = DinIsoAbort::NumberError;
                lastOk = false;
                break;
            }
            lastOk = true;
            switch (c) {
                // Feeds above 30 are divided by 1000: F1200 is kept as 1.2, F30 stays 30.
                case 'F': f_ = v > 30.0 ? v / 1000.0 : v; break;
                // The last of I, J or R decides how arcs are built, and the choice holds for later
                // blocks that name none of them.
                case 'I': i_ = v; byRadius_ = false; axisWord = true; break;
                case 'J': j_ = v; byRadius_ = false; axisWord = true; break;
                case 'K':
                    // A block whose last number word is K makes no move; another number word after
                    // it sets lastOk again. The question is put once per program.
                    lastOk = false;
                    if (!askedK_) {
                        askedK_ = true;
                        if (hooks_.askK && !hooks_.askK()) {
                            result.abort = DinIsoAbort::Stopped;
                            return;
                        }
                    }
                    break;
                case 'R': r_ = v; byRadius_ = true; axisWord = true; break;
                case 'S': s_ = v; break;
                case 'T':
                    // T0 becomes tool 1. The change is just noted here; ToolChange carries it out
                    // at the next rapid or straight move.
                    t_ = v == 0.0 ? 1.0 : v;
                    toolPending_ = true;
                    break;
                case 'X': x_ = v; axisWord = true; break;
                case 'Y': y_ = v; axisWord = true; break;
                case 'Z': z_ = v; zGiven_ = true; axisWord = true; break;
                default: break;  // A, B, C
            }
        }
        if (result.abort != DinIsoAbort::None || !lastOk) return;
        // A block of M, S, F or T words only moves nothing: the modal arc
        // would otherwise run again from its own end as a full circle.
        if (axisWord) Motion();
    }

    TDinIsoReadResult result;

private:
    // Marks the program's end as the dialects write it (see programEnd).
    void NoteProgramEnd(std::string_view line) {
        const bool word = (line[0] >= 'A' && line[0] <= 'Z') || (line[0] >= 'a' && line[0] <= 'z');
        // sawWord_ keeps the % that opens a program from counting as its end.
        if (line[0] == '%' && sawWord_) result.programEnd = true;
        sawWord_ = sawWord_ || word;
        if (!word) return;
        std::string up;
        for (char c : line) {
            if (c == '(' || c == ';') break;
            up += char(std::toupper(u8(c)));
        }
        if (up.find("END PGM") != std::string::npos || up.find("PROGEND") != std::string::npos) {
            result.programEnd = true;
            return;
        }
        for (std::size_t k = 0; k < up.size(); ++k) {
            if (up[k] != 'M' || (k > 0 && up[k - 1] >= 'A' && up[k - 1] <= 'Z')) continue;
            std::size_t e = k + 1;
            // At most five digits are read, which keeps n small. M02 gives 2, and M300 gives 300,
            // so it is not taken for M30.
            int n = 0;
            while (e < up.size() && DinIsoDigit(up[e]) && e - k < 6) n = n * 10 + (up[e++] - '0');
            if (e > k + 1 && (n == 2 || n == 30 || n == 17 || n == 99)) result.programEnd = true;
        }
    }

    // A G word whose characters start at i; false when the rest of the line is ignored.
    bool GWord(std::string_view line, std::size_t& i) {
        auto at = [&](std::size_t k) -> char { return k < line.size() ? line[k] : '\0'; };
        const char c1 = at(i), c2 = at(i + 1);
        if (c1 == '\0') {
            motion_ = DinIsoMotion::None;
            return false;
        }
        if (!DinIsoDigit(c1)) return true;
        if (c1 == '0') {
            if (c2 == '\0' || !DinIsoDigit(c2) || c2 == '0') motion_ = DinIsoMotion::Rapid;
            else if (c2 == '1') motion_ = DinIsoMotion::Straight;
            else if (c2 == '2') motion_ = DinIsoMotion::Clockwise;
            else if (c2 == '3') motion_ = DinIsoMotion::CounterClockwise;
        } else if ((c1 == '1' || c1 == '2' || c1 == '3') && (c2 == '\0' || !DinIsoNumberChar(c2))) {
            // The single-digit forms need a following character that cannot continue a number,
            // otherwise G17 or G28 would read as G1 or G2.
            motion_ = c1 == '1' ? DinIsoMotion::Straight
                      : c1 == '2' ? DinIsoMotion::Clockwise : DinIsoMotion::CounterClockwise;
        } else if (c1 == '3' && (c2 == '0' || c2 == '1')) {
            motion_ = DinIsoMotion::None;
        } else if (c1 == '9' && c2 == '8') {
            return false;
        }
        return true;
    }

    // The whole text must be one number: 1-2 and 1.2.3 fail, as do values of 1.0e9 and above in
    // size.
    static bool Convert(std::string_view text, f64& v) {
        if (text.empty() || text.size() > 64) return false;
        std::string s(text);
        for (char& ch : s)
            if (ch == ',') ch = '.';
        char* end = nullptr;
        v = std::strtod(s.c_str(), &end);
        return end == s.c_str() + s.size() && std::isfinite(v) && std::fabs(v) < 1.0e9;
    }

    void Write(u8 kind, f64 x, f64 y, f64 value) {
        TVectorRecord r = MakeRecord(kind, f32(x), f32(y), f32(value));
        // Compared after narrowing to f32, so points that differ only beyond that precision
        // collapse to one record. Without the hasLast_ resets a point repeated after an arc or a
        // tool header would be lost.
        if (hasLast_ && last_.kind == kind && last_.x == r.x && last_.y == r.y && last_.value == r.value) return;
        result.records.push_back(r);
        last_ = r;
        hasLast_ = true;
    }

    void ToolChange() {
        if (!toolPending_) return;
        toolPending_ = false;
        if (!threeD_) return;
        const f64 n = std::round(t_);
        const u16 tool = u16(n < 1.0 ? 1.0 : (n > 65535.0 ? 65535.0 : n));
        if (blockOpen_) result.records.push_back(MakeRecord(9, 0.0f, 0.0f, 0.0f));
        std::vector<TVectorRecord> header;
        if (hooks_.toolHeader) hooks_.toolHeader(tool, f32(f_), f32(s_), header);
        result.records.insert(result.records.end(), header.begin(), header.end());
        hasLast_ = false;
        blockOpen_ = true;
    }

    bool XYGiven() const { return x_ != kDinIsoUnset && y_ != kDinIsoUnset; }
    f64 Z() const { return zGiven_ ? z_ : 0.0; }

    // Carries out the modal motion. An early return leaves curX_ and curY_ alone, so the next arc
    // still starts at the last accepted point.
    void Motion() {
        switch (motion_) {
            case DinIsoMotion::Rapid:
                ToolChange();
                if (!XYGiven()) return;
                // The stored value is the negative of the program's Z: Z-5 is written as 5, or as
                // 127 in an inch program.
                if (threeD_ && (options_ & kDinIsoRapidPoints)) Write(27, x_ * unit_, y_ * unit_, -Z() * unit_);
                else Write(11, x_ * unit_, y_ * unit_, 0.0);
                break;
            case DinIsoMotion::Straight:
                if (!XYGiven()) return;
                if (zGiven_ && z_ > result.highestZ) result.highestZ = z_;
                ToolChange();
                Straight();
                break;
            case DinIsoMotion::Clockwise:
            case DinIsoMotion::CounterClockwise:
                if (!XYGiven()) return;
                if (!(byRadius_ ? ArcFromRadius() : ArcFromCentre())) return;
                break;
            case DinIsoMotion::None:
                return;
        }
        curX_ = x_;
        curY_ = y_;
    }

    void Straight() {
        if (threeD_) Write(12, x_ * unit_, y_ * unit_, -Z() * unit_);
        else Write(10, x_ * unit_, y_ * unit_, 0.0);
        result.anyMotion = true;
    }

    void DetectCentreMode() {
        const f64 ds = std::hypot(curX_ - i_, curY_ - j_);
        const f64 de = std::hypot(x_ - i_, y_ - j_);
        const f64 c = std::hypot(x_ - curX_, y_ - curY_);
        const f64 ri = std::hypot(i_, j_);
        const f64 deInc = std::hypot(x_ - (curX_ + i_), y_ - (curY_ + j_));
        const bool absFits = std::fabs(ds - de) < kDinIsoCentreFit && c / 2.0 <= ds + kDinIsoCentreFit;
        const bool incFits = std::fabs(ri - deInc) < kDinIsoCentreFit && c / 2.0 <= ri + kDinIsoCentreFit;
        if (reading_ == DinIsoCentreReading::Undecided) {
            // Absolute is tried first, so an arc that fits both ways settles on absolute. An arc
            // that fits neither leaves the question open for the next one.
            if (absFits) {
                ++result.countAbsolute;
                reading_ = DinIsoCentreReading::Absolute;
            } else if (incFits) {
                ++result.countIncremental;
                reading_ = DinIsoCentreReading::Incremental;
            }
            return;
        }
        // Once decided the reading stays. Later arcs are just counted, under the other reading
        // when the decided one does not fit, and the caller compares the counts.
        const bool decidedAbs = reading_ == DinIsoCentreReading::Absolute;
        if (decidedAbs ? absFits : incFits) (decidedAbs ? result.countAbsolute : result.countIncremental)++;
        else if (decidedAbs ? incFits : absFits) (decidedAbs ? result.countIncremental : result.countAbsolute)++;
    }

    bool ArcFromCentre() {
        const u8 mode = options_ & kDinIsoCentreMask;
        bool incremental = mode == kDinIsoCentreIncremental;
        if (mode == kDinIsoCentreAuto) {
            DetectCentreMode();
            incremental = reading_ == DinIsoCentreReading::Incremental;
        }
        const f64 cx = incremental ? curX_ + i_ : i_;
        const f64 cy = incremental ? curY_ + j_ : j_;
        return WriteArc(cx, cy);
    }

    // Finds the centre on the perpendicular through the chord's midpoint, at distance d = sqrt(r^2
    // - h^2) with h half the chord. From (0,0) to (6,0) with R5, h is 3 and d is 4: G02 puts the
    // centre at (3,-4), and R-5 at (3,4) for the longer arc.
    bool ArcFromRadius() {
        const f64 mx = (curX_ + x_) / 2.0, my = (curY_ + y_) / 2.0;
        const f64 hx = curX_ - mx, hy = curY_ - my;
        const f64 h2 = hx * hx + hy * hy;
        const f64 h = std::sqrt(h2);
        const f64 r = std::fabs(r_);
        if (h2 > r_ * r_) {
            // A chord a little longer than the diameter is a half circle.
            if (2.0 * h <= 2.0 * r + kDinIsoChordSlack && r >= kDinIsoMinRadius) {
                // With R5 a chord of 10.001 lands here. WriteArc takes the radius afresh from the
                // start point, so it becomes 5.0005 and both ends are met.
                return WriteArc(mx, my);
            }
            ++result.longChords;
            Straight();
            return true;
        }
        const f64 d = std::sqrt(r_ * r_ - h2);
        if (h <= 0.0) return false;  // start and end coincide: no centre follows from R
        // Unit normal to the left of A->B.
        const f64 nx = -(y_ - curY_) / (2.0 * h), ny = (x_ - curX_) / (2.0 * h);
        const bool ccw = motion_ == DinIsoMotion::CounterClockwise;
        const bool left = (ccw && r_ >= 0.0) || (!ccw && r_ < 0.0);
        const f64 sgn = left ? 1.0 : -1.0;
        return WriteArc(mx + sgn * d * nx, my + sgn * d * ny);
    }

    // False when the radius is too small: nothing written, the position stays.
    bool WriteArc(f64 cx, f64 cy) {
        const f64 r = std::hypot(curX_ - cx, curY_ - cy);
        if (r < kDinIsoMinRadius) return false;
        // Angles are brought into 0 up to but not including kTwoPi. The second test catches a tiny
        // negative angle that rounds to kTwoPi when the turn is added.
        auto angle = [&](f64 px, f64 py) {
            f64 a = std::atan2(py - cy, px - cx);
            if (a < 0.0) a += kTwoPi;
            if (a >= kTwoPi) a -= kTwoPi;
            return a;
        };
        const f64 a1 = angle(curX_, curY_), a2 = angle(x_, y_);
        // Clockwise sweeps end up negative and counter-clockwise ones positive, at most one turn.
        // Clockwise from 90 to 0 degrees starts as -450 and is brought to -90; equal start and end
        // angles give a full turn.
        f64 sweep = motion_ == DinIsoMotion::Clockwise ? a2 - a1 - kTwoPi : a2 - a1 + kTwoPi;
        while (sweep > kTwoPi) sweep -= kTwoPi;
        while (sweep < -kTwoPi) sweep += kTwoPi;
        // Angles equal within rounding: a full circle.
        if (std::fabs(std::fabs(sweep) - kTwoPi) < 1.0e-12) sweep = motion_ == DinIsoMotion::Clockwise ? -kTwoPi : kTwoPi;
        else if (motion_ == DinIsoMotion::Clockwise && sweep > 0.0) sweep -= kTwoPi;
        else if (motion_ == DinIsoMotion::CounterClockwise && sweep < 0.0) sweep += kTwoPi;
        // The record holds radius, start angle and sweep in radians but no centre, so its place
        // after the preceding point matters. Just the radius takes the inch factor.
        result.records.push_back(MakeRecord(13, f32(r * unit_), f32(a1), f32(sweep)));
        hasLast_ = false;
        result.anyMotion = true;
        return true;
    }

    u8 options_;
    const TDinIsoReadHooks& hooks_;
    f64 unit_ = 1.0;
    bool threeD_ = false;
    DinIsoMotion motion_ = DinIsoMotion::Straight;
    f64 x_ = kDinIsoUnset, y_ = kDinIsoUnset, z_ = kDinIsoUnset;
    bool zGiven_ = false;
    f64 i_ = 0.0, j_ = 0.0, r_ = 0.0;
    bool byRadius_ = false;
    f64 f_ = 0.0, s_ = 0.0, t_ = 0.0;
    bool toolPending_ = false;
    f64 curX_ = 0.0, curY_ = 0.0;
    DinIsoCentreReading reading_ = DinIsoCentreReading::Undecided;
    bool blockOpen_ = false;
    bool askedK_ = false;
    TVectorRecord last_{};
    bool hasLast_ = false;
    bool sawWord_ = false;  // a line beginning with a letter was read

public:
    bool BlockOpen() const { return blockOpen_; }
};

}  // namespace

// Splits the lines itself, so LF, CR LF and lone CR all work. When poll asks to stop, abort stays
// None and the records read so far are returned.
TDinIsoReadResult ReadDinIsoProgram(std::istream& in, u8 options, const TDinIsoReadHooks& hooks) {
    TDinIsoReader reader(options, hooks);
    std::string line;
    line.reserve(kDinIsoLineMax);
    i64 done = 0;
    char buf[4096];
    bool stop = false;
    i64 lineLength = 0;
    i64 lines = 0;
    bool afterCr = false;
    auto endLine = [&] {
        reader.Line(line);
        done += lineLength + 2;
        line.clear();
        lineLength = 0;
        if (reader.result.abort != DinIsoAbort::None) stop = true;
        else if (hooks.poll && hooks.poll(done)) stop = true;
    };
    while (!stop && in) {
        in.read(buf, sizeof buf);
        const std::streamsize got = in.gcount();
        if (got <= 0) break;
        for (std::streamsize k = 0; k < got && !stop; ++k) {
            const char c = buf[k];
            // A lone carriage return ends a line too (old Mac files); the
            // empty line a CR LF pair leaves is skipped.
            if (c == '\n' || c == '\r') {
                if (c == '\r' || !afterCr) ++lines;
                afterCr = c == '\r';
                endLine();
            } else {
                afterCr = false;
                ++lineLength;
                if (line.size() < kDinIsoLineMax) line.push_back(c);
            }
        }
    }
    if (!stop && lineLength > 0) {
        ++lines;
        endLine();
    }
    reader.result.lines = lines;
    // Closes the last tool block, also after a stop by poll; an aborted list is left as it is.
    if (reader.result.abort == DinIsoAbort::None && reader.BlockOpen())
        reader.result.records.push_back(MakeRecord(9, 0.0f, 0.0f, 0.0f));
    return std::move(reader.result);
}

// Holds back a move-to and the first line-to after it until the next record shows whether that
// line is needed. Move (0,0), line (0.0005,0), line (10,0) becomes move (0,0), line (10,0).
void CleanupImportedMoves(std::vector<TVectorRecord>& records) {
    std::vector<TVectorRecord> out;
    out.reserve(records.size());
    TVectorRecord move{}, first{};
    bool hasMove = false, hasFirst = false;
    for (const TVectorRecord& r : records) {
        if (r.kind == 128) continue;
        if (hasFirst) {
            out.push_back(move);
            const bool near = std::hypot(f64(first.x) - move.x, f64(first.y) - move.y) <= 0.001;
            // A following move-to means the held line was the contour's whole content, so it is
            // kept however short.
            if (r.kind == 11 || !near) out.push_back(first);
            hasFirst = hasMove = false;
        }
        if (r.kind == 11) {
            move = r;
            hasMove = true;
        } else if (hasMove && r.kind == 10) {
            first = r;
            hasFirst = true;
        } else {
            if (hasMove) out.push_back(move);
            hasMove = false;
            out.push_back(r);
        }
    }
    // At the end a held line is a contour's single segment and stays; a held move-to alone is not
    // written.
    if (hasFirst) {
        out.push_back(move);
        out.push_back(first);
    }
    records.swap(out);
}

}  // namespace quor
