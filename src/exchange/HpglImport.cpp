/*
 * Turns a stream of plotter text into move and draw records in mm. Run refills a fixed buffer and
 * has ParsePlotterToken consume it piece by piece: a bare coordinate pair becomes a point, a
 * two-letter name goes to RunCommand, which changes pen and mode state or calls a geometry method.
 * All geometry passes through Put, which holds moves back, and Append, which gathers blocks for
 * Flush to hand to the write hook. The methods share the read position, the current point and
 * stop_, which ends the parsing once set, so callers test it after reading numbers.
 */
#include "exchange/HpglImport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "exchange/PlainTextRuns.h"

namespace quor {

namespace {

constexpr u8 kPlotterDraw = 10, kPlotterMove = 11;
constexpr u8 kPlotterEtx = 3, kPlotterEsc = 27;
constexpr int kPlotterNumberRun = 39;
// An entry takes at most three characters, so a list still shorter than 253 grows to 255 at the
// most.
constexpr std::size_t kPlotterListMax = 253;
constexpr f64 kPlotterPi = 3.14159265358979323846;
constexpr f64 kPlotterChordMin = 3.8197186, kPlotterChordMax = 80.0;

bool PlotterLetter(u8 c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
u8 PlotterUpper(u8 c) { return c >= 'a' && c <= 'z' ? u8(c - 'a' + 'A') : c; }
bool PlotterNumberByte(u8 c) { return PlainNumberChar(char(c)); }

// Commands listed whose parameters are skipped up to the next letter.
constexpr std::string_view kPlotterSkipToLetter =
    "EW PM WG AC FT LA LT PW RF WU IW PG RO RP SC AD CF CP DI DR DT DV ES LO SD SI SL SR TD BP CT DL EC MC MG MT PS "
    "QL ST CR NP PC SV TR Z0 SF ";
// Commands listed after which the input is read on; those of them that take
// numbers have them skipped up to the next letter (they would otherwise be
// taken as coordinates), LB and PE have their own skips.
constexpr std::string_view kPlotterListedPlain = "PE EP FP UL LB SA SS FR OH OI OP OS FI N  SB DC DP OD ";

// Names stand at every third position, two characters and a blank. Stepping by three keeps a match
// from straddling two names; a one-letter name such as N is stored with a blank as its second
// character.
bool PlotterInGroup(std::string_view group, const char m[2]) {
    for (std::size_t k = 0; k + 1 < group.size(); k += 3)
        if (group[k] == m[0] && group[k + 1] == m[1]) return true;
    return false;
}

bool PlotterIs(const char m[2], const char* two) { return m[0] == two[0] && m[1] == two[1]; }

// Where a skip that outlives the buffer goes on.
enum class TPlotterSkip : u8 { None, Label, ToSemicolon };

class TPlotterReader {
public:
    TPlotterReader(const TPlotterReadSettings& s, const TPlotterReadHooks& h) : set_(s), hooks_(h) {
        waiting_.reserve(kPlotterRecordBlock);
    }

    // Each round fills the buffer behind the unparsed rest, parses, and moves the new rest to the
    // front.
    TPlotterReadResult Run() {
        i64 total = 0;
        for (;;) {
            requested_ = kPlotterTextBuffer - size_;
            received_ = hooks_.read ? hooks_.read(buf_ + size_, requested_) : 0;
            // A negative count only sets the stop; the clamp below turns it into 0 so that size_
            // cannot shrink.
            if (received_ < 0) stop_ = true;  // the file could not be read on
            received_ = std::clamp(received_, 0, requested_);
            size_ += received_;
            total += received_;
            if (hooks_.progress) hooks_.progress(total);
            // While more input may come, parsing pauses at 80 or fewer remaining bytes, so that a
            // command normally has its numbers in the buffer. With 3000 bytes loaded, the last
            // token starts at position 2919 or earlier. After the final fill it runs to the last
            // byte.
            while (!stop_ && pos_ < size_ && (size_ - pos_ > kPlotterParseReserve || !MoreInput()))
                ParsePlotterToken();
            // After an early stop the rest can be longer than the parsed part, so the two areas
            // may overlap and memcpy would not do.
            std::memmove(buf_, buf_ + pos_, std::size_t(size_ - pos_));
            size_ -= pos_;
            pos_ = 0;
            if (stop_ || !MoreInput()) break;
        }
        // A label or encoded polyline that the end of the file cut.
        if (skip_ != TPlotterSkip::None) stop_ = true;
        // Records gathered before a stop are still written. Flush can itself set stop_, so it
        // comes before the result is filled.
        Flush();
        result_.stopped = stop_;
        result_.ignored = ignored_;
        result_.outputLayer = outputLayer_;
        return result_;
    }

private:
    // A completely filled request means there may be more. An input that ends exactly there costs
    // one further round, which receives 0 bytes.
    bool MoreInput() const { return received_ == requested_; }
    bool Have(i32 n = 1) const { return size_ - pos_ >= n; }
    u8 At(i32 k = 0) const { return buf_[pos_ + k]; }

    // The block is cleared after a failed write too, so the same records are not offered twice. A
    // missing write hook counts as a failure.
    void Flush() {
        if (waiting_.empty()) return;
        if (!hooks_.write || !hooks_.write(waiting_.data(), i32(waiting_.size()))) stop_ = true;
        waiting_.clear();
    }

    // One record into the block; points beyond the limit or not finite stop.
    // A move waits for the stroke it starts: a later move takes its place,
    // and one that no draw follows (a file's closing "PU0,0;", the pen's
    // last move before the next pen) makes no contour of its own.
    bool Put(u8 kind, f64 x, f64 y) {
        if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > kPlotterCoordLimit ||
            std::fabs(y) > kPlotterCoordLimit) {
            stop_ = true;
            return false;
        }
        const TVectorRecord r = MakeRecord(kind, f32(x), f32(y), 0.0f);
        if (kind == kPlotterMove) {
            move_ = r;
            moveWaits_ = true;
            return true;
        }
        // The waiting move goes out directly before its first draw. At 0.025 mm per unit,
        // PU0,0;PU400,0;PD400,400; gives a move to (10, 0) and a draw to (10, 10); the move to (0,
        // 0) was replaced.
        if (moveWaits_) {
            moveWaits_ = false;
            Append(move_);
        }
        Append(r);
        return true;
    }

    void Append(const TVectorRecord& r) {
        // Flushing before the push keeps the block at 5000 records or fewer, within the space
        // reserved by the constructor.
        if (waiting_.size() > std::size_t(kPlotterRecordBlock - 1)) Flush();
        waiting_.push_back(r);
        ++result_.records;
        if (hooks_.draw) hooks_.draw(r);
    }

    // Up to 39 characters that are no number are skipped, then up to 39
    // number characters converted. A run cut by the buffer's end while the
    // file goes on counts as malformed.
    bool ReadNumber(f64& v) {
        v = 0;
        for (int k = 0; k < kPlotterNumberRun && Have() && !PlotterNumberByte(At()); ++k) ++pos_;
        const i32 start = pos_;
        while (pos_ - start < kPlotterNumberRun && Have() && PlotterNumberByte(At())) ++pos_;
        // Digits that touch the buffer's end may go on in the next fill: 12 could be the start of
        // 1250. At the end of the input the same run is complete.
        const bool cut = !Have() && MoreInput();
        if (cut || !PlainRunToReal(std::string_view(reinterpret_cast<const char*>(buf_ + start),
                                                    std::size_t(pos_ - start)),
                                   v)) {
            v = 0;
            stop_ = true;
            return false;
        }
        return true;
    }

    // x, one character, y; both in mm.
    bool ReadPair(f64& x, f64& y) {
        if (!ReadNumber(x)) return false;
        // The separator is passed whatever it is. 1200,400 at 0.025 mm per unit gives 30 and 10
        // mm; angles and chords are read by ReadNumber directly and stay unscaled.
        if (Have()) ++pos_;
        if (!ReadNumber(y)) return false;
        x *= set_.stepSize;
        y *= set_.stepSize;
        return true;
    }

    void SkipToLetter() {
        while (Have() && !PlotterLetter(At())) ++pos_;
        // Unlike SkipPast, this skip leaves no state to resume from after a refill, so running out
        // of buffer while the file goes on stops the reading.
        if (!Have() && MoreInput()) stop_ = true;
    }

    // When the end byte is not in the buffer, everything is consumed and skip_ stays set; the next
    // token call goes on from there after the refill.
    void SkipPast(u8 end) {
        while (Have() && At() != end) ++pos_;
        if (Have()) {
            ++pos_;
            skip_ = TPlotterSkip::None;
        }
    }

    void ContinueSkip() {
        if (skip_ == TPlotterSkip::Label) SkipPast(terminator_);
        else SkipPast(';');
    }

    // Device control: ESC and what follows it, by the table of sequences.
    void Escape() {
        // Passes n bytes, or all that are left and stops. A token starts with more than 80 bytes
        // ahead unless the input has ended, so a shortage here means a cut file.
        auto skip = [&](i32 n) {
            if (!Have(n)) {
                pos_ = size_;
                stop_ = true;
                return;
            }
            pos_ += n;
        };
        if (!Have(2)) return skip(2);
        const u8 c = At(1);
        if (c == '%') return skip(4);
        if (c == 'E') return skip(2);
        if (c != '.') return skip(1);
        if (!Have(3)) return skip(3);
        const u8 d = At(2);
        // strchr also finds the string's closing zero, so d is tested apart; otherwise a zero byte
        // would pass for a listed code.
        if (std::strchr("()BEJKLORYZ", d) && d != 0) return skip(3);
        if (std::strchr("@HIMN", d) && d != 0) {
            pos_ += 3;
            while (Have() && At() != ':') ++pos_;
            // The instruction ends with ':'; without it it was cut short.
            if (!Have()) stop_ = true;
            else ++pos_;
            return;
        }
        skip(2);
    }

public:
    // Every call has to consume at least one byte or set stop_, or the loop in Run would not end.
    void ParsePlotterToken() {
        if (skip_ != TPlotterSkip::None) return ContinueSkip();
        const u8 c = At();
        if (c == kPlotterEtx || c == '\n' || c == '\r' || c == ' ' || c == ';') {
            ++pos_;
        } else if (c == kPlotterEsc) {
            Escape();
        } else if (PlotterNumberByte(c)) {
            // Coordinates are tokens of their own, not parameters of PU, PD or PA.
            // PD100,200,300,400; sets the pen down and then yields two pairs, with the comma
            // between them passed as an unknown byte.
            f64 x = 0, y = 0;
            if (!ReadPair(x, y)) return;
            newKind_ = penDown_ ? kPlotterDraw : kPlotterMove;
            newX_ = x;
            newY_ = y;
            AddPlotterPoint();
            if (Have() && At() == ';') ++pos_;
        } else if (PlotterLetter(c)) {
            // Lower case is raised, so pd and PD are the same command. A letter that is the very
            // last byte gets a zero as its second character.
            mn_[0] = char(PlotterUpper(c));
            mn_[1] = Have(2) ? char(PlotterUpper(At(1))) : '\0';
            pos_ += Have(2) ? 2 : 1;
            RunCommand();
            // One of each is passed, in this order, so a command closed by a semicolon, CR and LF
            // is consumed whole.
            for (const u8 end : {u8(';'), u8('\r'), u8('\n')})
                if (!stop_ && skip_ == TPlotterSkip::None && Have() && At() == end) ++pos_;
        } else {
            ++pos_;
        }
    }

    // The new point after the current one (relative mode: by its offset);
    // the first geometry after a start begins with a move.
    void AddPlotterPoint() {
        if (start_) {
            start_ = false;
            // A draw that comes first in an output needs a starting point, so a move to the
            // current point goes ahead of it. A first point that is itself a move needs none.
            if (newKind_ != kPlotterMove && !Put(kPlotterMove, curX_, curY_)) return;
        }
        const f64 x = absolute_ ? newX_ : curX_ + newX_, y = absolute_ ? newY_ : curY_ + newY_;
        if (!Put(newKind_, x, y)) return;
        // The current point advances only once Put has accepted the record. It is kept in double,
        // so long relative chains do not gather the records' single-precision rounding.
        curX_ = x;
        curY_ = y;
    }

    // Points on the arc about (cx, cy): q per radian, from a through sweep.
    void FlattenPlotterArc(bool startWithMove, f64 q, f64 sweep, f64 a, f64 r, f64 cx, f64 cy) {
        if (start_) {
            start_ = false;
            if (!startWithMove && !Put(kPlotterMove, curX_, curY_)) return;
        }
        // n is the signed number of segments. q takes its sign, so that 1 / q steps in the
        // direction of the sweep.
        const f64 n = sweep * q;
        if (n < 0) q = -q;
        auto point = [&](u8 kind, f64 angle) {
            if (!Put(kind, cx + r * std::cos(angle), cy + r * std::sin(angle))) return false;
            curX_ = cx + r * std::cos(angle);
            curY_ = cy + r * std::sin(angle);
            return true;
        };
        if (startWithMove && !point(kPlotterMove, a)) return;
        // A quarter turn at q = 12 gives n = 18.85, rounded to 19: 18 steps of 1/12 radian reach
        // 1.5, and the closing draw covers the rest to 1.571. With n at 2 or less, the arc gets
        // just its middle and its end.
        if (std::fabs(n) > 2) {
            f64 angle = a;
            const i64 steps = std::llround(std::fabs(n)) - 1;
            for (i64 k = 0; k < steps; ++k) {
                angle += 1 / q;
                if (!point(kPlotterDraw, angle)) return;
            }
        } else if (!point(kPlotterDraw, a + sweep / 2)) {
            return;
        }
        // The end is computed from the whole sweep, not from the summed steps, so their rounding
        // does not shift it.
        point(kPlotterDraw, a + sweep);
    }

    void NoteIgnoredCommand() {
        // Taken before the entry is added, since it tells the hook that the list was still empty.
        const bool first = ignored_.empty();
        if (ignored_.size() < kPlotterListMax) {
            ignored_ += mn_[0];
            if (mn_[1] != '\0') ignored_ += mn_[1];
            ignored_ += ';';
        }
        const std::size_t w = std::size_t(std::max(1, set_.listWidth));
        // The cut is made at the front, so the newest names stay visible.
        if (ignored_.size() > w) ignored_.erase(0, ignored_.size() - (w + 1));
        if (hooks_.showIgnored) hooks_.showIgnored(ignored_, first);
    }

    // Steps per radian: from a chord angle when one follows, else the
    // screen's arc resolution.
    f64 ReadChordSteps() {
        if (Have() && std::strchr("\n\r ,;", At()) && At() != 0) ++pos_;
        if (Have() && PlotterNumberByte(At())) {
            f64 chord = 0;
            if (!ReadNumber(chord)) return 1;
            // A chord of 5 gives 10.4, rounded to 10 steps per radian; 20 gives 2.6, raised to the
            // minimum and rounded to 4; 0.5 gives 104, limited to 80. A chord of 0 divides to
            // infinity and also ends at 80.
            return std::nearbyint(std::clamp(52.0 / chord, kPlotterChordMin, kPlotterChordMax));
        }
        return f64(std::max(1, set_.screenResolution));
    }

private:
    // The angle of (x, y) about the centre in [0, 2 pi).
    static f64 AngleAbout(f64 x, f64 y, f64 cx, f64 cy, f64 r) {
        // Without a radius there is no direction; the test also keeps the division below from a
        // zero or NaN divisor.
        if (!(r > 0)) return 0;
        // Rounding can push the quotient slightly past 1, where acos gives NaN, hence the clamp.
        // acos covers the upper half only; a point straight below the centre gives pi / 2 and is
        // mirrored to 3 pi / 2.
        const f64 a = std::acos(std::clamp((x - cx) / r, -1.0, 1.0));
        return y < cy ? 2 * kPlotterPi - a : a;
    }

    f64 SweepLimited(f64 s) const { return std::clamp(s, -2 * kPlotterPi, 2 * kPlotterPi); }

    void ArcAboutCentre(bool relative) {
        f64 ax = 0, ay = 0, degrees = 0;
        if (!ReadPair(ax, ay)) return;
        // The radius is not in the command: it is the distance from the current point to the
        // centre. From (10, 0) about (0, 0), 90 degrees gives radius 10, start angle 0 and an end
        // at (0, 10).
        const f64 cx = relative ? curX_ + ax : ax, cy = relative ? curY_ + ay : ay;
        const f64 r = std::hypot(curX_ - cx, curY_ - cy);
        const f64 start = AngleAbout(curX_, curY_, cx, cy, r);
        if (!ReadNumber(degrees)) return;
        // After TA, angles count in hundredths of a degree: 9000 means 90.
        if (hundredths_) degrees /= 100;
        const f64 sweep = SweepLimited(degrees * kPlotterPi / 180);
        const f64 q = ReadChordSteps();
        if (stop_) return;
        FlattenPlotterArc(false, q, sweep, start, r, cx, cy);
    }

    void ArcThreePoints(bool relative) {
        f64 mx = 0, my = 0, ex = 0, ey = 0;
        if (!ReadPair(mx, my) || !ReadPair(ex, ey)) return;
        if (relative) {
            mx += curX_;
            my += curY_;
            ex += curX_;
            ey += curY_;
        }
        // Read before the collinear test, so that a chord value is consumed even when nothing is
        // drawn and does not turn into a coordinate.
        const f64 q = ReadChordSteps();
        if (stop_) return;
        // The centre from the determinant, relative to the current point.
        const f64 bx = mx - curX_, by = my - curY_, dx = ex - curX_, dy = ey - curY_;
        const f64 cross = bx * dy - by * dx;
        const f64 b2 = bx * bx + by * by, d2 = dx * dx + dy * dy;
        // The limit grows with both lengths, so it judges the angle and not the size of the arc.
        // Written as a negated comparison, it also catches coinciding points and NaN.
        if (!(std::fabs(cross) > 1e-12 * std::sqrt(b2 * d2))) return;  // collinear: nothing
        // From (0, 0) through (1, 1) to (2, 0): cross is -2, b2 is 2, d2 is 4, which puts the
        // centre at (1, 0) with radius 1.
        const f64 ux = (dy * b2 - by * d2) / (2 * cross), uy = (bx * d2 - dx * b2) / (2 * cross);
        const f64 cx = curX_ + ux, cy = curY_ + uy, r = std::hypot(ux, uy);
        const f64 start = AngleAbout(curX_, curY_, cx, cy, r), end = AngleAbout(ex, ey, cx, cy, r);
        // The sign of cross gives the turning direction. Adding a full turn that way and taking
        // one off when it is too much leaves a sweep with the right sign: in the example 0 - pi -
        // 2 pi becomes -pi, a clockwise half circle through (1, 1).
        f64 sweep = end - start + (cross > 0 ? 2 * kPlotterPi : -2 * kPlotterPi);
        if (sweep > 2 * kPlotterPi) sweep -= 2 * kPlotterPi;
        if (sweep < -2 * kPlotterPi) sweep += 2 * kPlotterPi;
        FlattenPlotterArc(false, q, sweep, start, r, cx, cy);
    }

    void Circle() {
        f64 r = 0;
        if (!ReadNumber(r)) return;
        r *= set_.stepSize;
        const f64 q = ReadChordSteps();
        if (stop_) return;
        // Flattening carries the current point along the outline, so the centre is saved here and
        // put back afterwards; later relative coordinates count from it.
        const f64 cx = curX_, cy = curY_;
        FlattenPlotterArc(true, q, 2 * kPlotterPi, 0, r, cx, cy);
        if (stop_) return;
        curX_ = cx;
        curY_ = cy;
    }

    void Rectangle(bool relative) {
        f64 x = 0, y = 0;
        if (!ReadPair(x, y)) return;
        if (relative) {
            x += curX_;
            y += curY_;
        }
        // The pair has been read by now, so with the pen up its numbers are consumed and do not
        // become a point.
        if (!penDown_) return;
        const f64 sx = curX_, sy = curY_;
        const bool absolute = absolute_;
        // The corners are absolute. In relative mode AddPlotterPoint would add the current point
        // to them, so the mode is switched for the loop and restored after it.
        absolute_ = true;
        // From (0, 0) to (20, 10) the draws go to (20, 0), (20, 10), (0, 10) and back to (0, 0).
        const f64 corners[4][2] = {{x, sy}, {x, y}, {sx, y}, {sx, sy}};
        for (const auto& p : corners) {
            newKind_ = kPlotterDraw;
            newX_ = p[0];
            newY_ = p[1];
            AddPlotterPoint();
            if (stop_) break;
        }
        absolute_ = absolute;
        curX_ = sx;
        curY_ = sy;
    }

    void SelectPen() {
        if (!Have() || !PlotterNumberByte(At())) return;
        f64 v = 0;
        if (!ReadNumber(v)) return;
        // Pens beyond the layers wrap round. With 8 layers the divisor is 9: pen 8 chooses layer
        // 7, pen 9 gives 0 and changes nothing, pen 10 gives 1 and chooses layer 0.
        const f64 p = std::fmod(std::nearbyint(v), f64(set_.layerCount + 1));
        if (p <= 0 || i32(p) - 1 == outputLayer_) return;
        // The gathered records belong to the old output and have to leave before the hook switches
        // it. A move still waiting belongs there too and is dropped.
        Flush();
        if (stop_) return;
        moveWaits_ = false;
        if (!hooks_.openLayer || !hooks_.openLayer(i32(p) - 1)) {
            stop_ = true;
            return;
        }
        outputLayer_ = i32(p) - 1;
        // The new output has no point yet, so its first geometry has to open with a move.
        start_ = true;
    }

    // IP and IR: the pairs are dropped; a pair is read only when one follows.
    void InputPoints() {
        f64 x = 0, y = 0;
        if (!Have() || !PlotterNumberByte(At()) || !ReadPair(x, y)) return;
        if (Have() && std::strchr("\n\r ,;", At()) && At() != 0) ++pos_;
        if (Have() && PlotterNumberByte(At())) ReadPair(x, y);
    }

    void LabelTerminator() {
        terminator_ = kPlotterEtx;
        // The character is passed at once; if it is a letter, the skip that follows DT would
        // otherwise halt on it. DT with nothing before the line end or semicolon brings back ETX.
        if (Have() && At() != ';' && At() != '\r' && At() != '\n') terminator_ = At(), ++pos_;
    }

    void RunCommand() {
        const char* m = mn_;
        // The relative form is told by the R, which is the second letter in AR but the first in
        // RT.
        if (PlotterIs(m, "AA") || PlotterIs(m, "AR")) return ArcAboutCentre(m[1] == 'R');
        if (PlotterIs(m, "AT") || PlotterIs(m, "RT")) return ArcThreePoints(m[0] == 'R');
        if (PlotterIs(m, "CI")) return Circle();
        if (PlotterIs(m, "EA") || PlotterIs(m, "RA")) return Rectangle(false);
        if (PlotterIs(m, "ER") || PlotterIs(m, "RR")) return Rectangle(true);
        if (PlotterIs(m, "PA") || PlotterIs(m, "A ")) return void(absolute_ = true);
        if (PlotterIs(m, "PR")) return void(absolute_ = false);
        if (PlotterIs(m, "PD") || PlotterIs(m, "D ")) return void(penDown_ = true);
        if (PlotterIs(m, "PU") || PlotterIs(m, "U ")) return void(penDown_ = false);
        if (PlotterIs(m, "SP")) return SelectPen();
        if (PlotterIs(m, "TA")) {
            hundredths_ = true;
            return SkipToLetter();
        }
        if (PlotterIs(m, "IN") || PlotterIs(m, "VS")) return SkipToLetter();
        if (PlotterIs(m, "DF")) return;
        if (PlotterIs(m, "IP") || PlotterIs(m, "IR")) return InputPoints();
        if (PlotterIs(m, "SM") || PlotterIs(m, "FN") || PlotterIs(m, "FO")) {
            // The byte after the name is passed unread, so a letter there does not start a
            // command.
            if (Have()) ++pos_;
            return;
        }
        // The commands handled above have returned, so whatever gets here is listed, and the rest
        // of the method only decides how far to skip.
        NoteIgnoredCommand();
        if (PlotterIs(m, "UP")) {
            while (Have() && !std::strchr("; \r\n", At())) ++pos_;
            return;
        }
        if (PlotterInGroup(kPlotterSkipToLetter, m)) {
            if (PlotterIs(m, "DT")) LabelTerminator();
            return SkipToLetter();
        }
        // A name found in neither table falls through to the last loop, which goes on to the next
        // semicolon.
        if (PlotterInGroup(kPlotterListedPlain, m)) {
            if (PlotterIs(m, "LB")) {
                // Set before the first attempt, so that text longer than the buffer is taken up
                // again after each refill.
                skip_ = TPlotterSkip::Label;
                return ContinueSkip();
            }
            if (PlotterIs(m, "PE")) {
                skip_ = TPlotterSkip::ToSemicolon;
                return ContinueSkip();
            }
            if (!PlotterIs(m, "N ")) SkipToLetter();
            return;
        }
        while (Have() && At() != ';') ++pos_;
    }

    // Held by reference: settings and hooks have to outlive the reader.
    const TPlotterReadSettings& set_;
    const TPlotterReadHooks& hooks_;
    TPlotterReadResult result_;
    u8 buf_[kPlotterTextBuffer];
    i32 pos_ = 0, size_ = 0, requested_ = 0, received_ = 0;
    // Set by malformed input and by failed reads, writes or layer changes; nothing clears it.
    bool stop_ = false;
    std::vector<TVectorRecord> waiting_;
    // Valid only while moveWaits_ is set.
    TVectorRecord move_{};
    bool moveWaits_ = false;
    i32 outputLayer_ = -1;
    f64 curX_ = 0, curY_ = 0;
    u8 newKind_ = kPlotterMove;
    f64 newX_ = 0, newY_ = 0;
    bool penDown_ = false, absolute_ = true, start_ = true, hundredths_ = false;
    char mn_[2] = {0, 0};
    std::string ignored_;
    TPlotterSkip skip_ = TPlotterSkip::None;
    u8 terminator_ = kPlotterEtx;
};

}  // namespace

TPlotterReadResult ReadPlotterStream(const TPlotterReadSettings& settings, const TPlotterReadHooks& hooks) {
    // Each call gets its own reader, so pen state, modes and label terminator start afresh for
    // every input.
    TPlotterReader reader(settings, hooks);
    return reader.Run();
}

}  // namespace quor
