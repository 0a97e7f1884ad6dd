/*
 * Translates LOG text into vector records and back, without opening files itself.
 * RunNillRitzReader feeds lines to HeaderLine up to the closing brace and the rest to BodyLine,
 * then calls Finish. The reader keeps its current point in file units, and relative moves, arcs
 * and curves start from it; offset and scale are applied on output, in Emit. Tool commands change
 * a tool record, from which a path header is built ahead of a later point. The writer needs Header
 * first, then Record in job order, then Finish, and keeps the last point because arcs continue
 * from it.
 */
#include "exchange/NillRitzLog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/base/ColorConversion.h"
#include "foundation/base/MathConstants.h"
#include "foundation/base/RealText.h"
#include "foundation/files/LayerColors.h"
#include "foundation/geometry/CurveFlattening.h"
#include "foundation/geometry/Geometry2D.h"
#include "foundation/settings/ToolDefaults.h"

namespace quor {

namespace {

// The equals sign is left out, so it separates like a blank or tab: SCALE=1000 gives SCALE and
// then 1000. The comma does belong to tokens.
bool NillRitzTokenChar(u8 c) { return (c >= '!' && c <= '<') || (c >= '>' && c <= '}'); }
// There is no exponent letter: 1.5E3 reads as 1.5, the E is consumed, and the next number is 3.
bool NillRitzNumberChar(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

f64 NillRitzLimit(f64 v, f64 low, f64 high) { return std::clamp(v, low, high); }

f64 NillRitzRad(f64 degrees) { return degrees * kDegToRad; }

}  // namespace

std::string NillRitzToken(std::string_view text, std::size_t& pos) {
    while (pos < text.size() && !NillRitzTokenChar(u8(text[pos]))) ++pos;
    const std::size_t start = pos;
    while (pos < text.size() && NillRitzTokenChar(u8(text[pos]))) ++pos;
    std::string token(text.substr(start, pos - start));
    if (pos < text.size()) ++pos;
    return token;
}

// Consumes the character after the run, which is how the commas of OFFSET=0,0,0 are passed. A
// token that does not begin like a number gives 0 and uses up one character: X5 reads as 0, then
// as 5.
f32 NillRitzNumber(std::string_view text, std::size_t& pos) {
    while (pos < text.size() && !NillRitzTokenChar(u8(text[pos]))) ++pos;
    const std::size_t start = pos;
    while (pos < text.size() && NillRitzNumberChar(text[pos])) ++pos;
    const std::string run(text.substr(start, pos - start));
    if (pos < text.size()) ++pos;
    if (run.empty()) return 0.0f;
    char* end = nullptr;
    const f64 v = std::strtod(run.c_str(), &end);
    // The whole run converts or the number counts as 0.
    if (end != run.c_str() + run.size()) return 0.0f;
    return f32(v);
}

// ---------------------------------------------------------------------------
// Reader

TNillRitzReader::TNillRitzReader(i16 layerColour, NillRitzRecordSink records, NillRitzNoticeSink notices)
    : records_(std::move(records)), notices_(std::move(notices)) {
    InitToolRecord(tool_, layerColour);
    tool_.Nam = kNillRitzToolName;
}

bool TNillRitzReader::HeaderLine(std::string_view line) {
    line = line.substr(0, std::min<std::size_t>(line.size(), kNillRitzLineMax));
    std::size_t pos = 0;
    const std::string token = NillRitzToken(line, pos);
    if (token == "SCALE") {
        const f32 s = NillRitzNumber(line, pos);
        // SCALE=1000 gives factor 1, SCALE=500 gives 2. A missing number reads as 0 and is refused
        // like a written zero.
        const f32 factor = f32(1000.0 / f64(s));
        if (s == 0.0f || !std::isfinite(s) || !std::isfinite(factor) || factor == 0.0f) {
            scaleUsable_ = false;
            return false;
        }
        xFactor_ = factor;
        // Keeps the sign of the y factor, so INFO=MGCAD may come before or after SCALE: from a y
        // factor of -1, SCALE=500 gives -2.
        yFactor_ = yFactor_ > 0 ? factor : -factor;
    } else if (token == "OFFSET") {
        offsetX_ = NillRitzNumber(line, pos);
        offsetY_ = NillRitzNumber(line, pos);
        offsetZ_ = NillRitzNumber(line, pos);
        if (!std::isfinite(offsetX_) || !std::isfinite(offsetY_) || !std::isfinite(offsetZ_)) scaleUsable_ = false;
    } else if (token == "INFO") {
        if (NillRitzToken(line, pos) == "MGCAD") yFactor_ = -yFactor_;
    } else if (token == "}") {
        return true;
    }
    return false;
}

// Tests the point as Emit will map it, but in f64, before anything is narrowed. z is shifted and
// not scaled.
bool TNillRitzReader::InBounds(f64 x, f64 y, f64 z) const {
    const f64 mx = (x + f64(offsetX_)) * f64(xFactor_), my = (y + f64(offsetY_)) * f64(yFactor_),
              mz = z + f64(offsetZ_);
    return std::isfinite(mx) && std::isfinite(my) && std::isfinite(mz) && std::fabs(mx) <= kNillRitzLargest &&
           std::fabs(my) <= kNillRitzLargest && std::fabs(mz) <= kNillRitzLargest;
}

// The block's last record is held back until the path's points are out; the next header or Finish
// writes it. Header records go straight to the sink, because Emit would shift and scale them.
void TNillRitzReader::EmitHeader() {
    if (endPending_) records_(pendingEnd_);
    TPathHeader header{};
    BuildPathHeader(tool_.WSt, tool_, header, kNillRitzPathKind);
    for (int k = 0; k < kPathBlockRecords - 1; ++k) records_(header[k]);
    pendingEnd_ = header[kPathBlockRecords - 1];
    endPending_ = true;
    headerDue_ = false;
}

// A due header is written here, so tool commands with no point after them produce none.
void TNillRitzReader::Emit(const TVectorRecord& r) {
    if (headerDue_) EmitHeader();
    TVectorRecord out{r.kind, f32((f64(r.x) + f64(offsetX_)) * f64(xFactor_)),
                      f32((f64(r.y) + f64(offsetY_)) * f64(yFactor_)), f32(f64(r.value) + f64(offsetZ_))};
    records_(out);
}

// Slots fill downwards, from the start point in curveCount_ to the end point in 0. With EB 3 the
// start goes to slot 3 and the next three points to 2, 1 and 0. The counter is then -1, which
// returns PointCommand to plain output; slots 2 and 1 are pushed as inner points and the curve
// runs from slot 3 to slot 0.
void TNillRitzReader::Collect() {
    curve_[curveCounter_] = current_;
    --curveCounter_;
    if (curveCounter_ >= 0) return;
    TGlyphCurveBuilder builder;
    for (int k = curveCount_ - 1; k >= 1; --k) PushGlyphPoint(builder, curve_[k]);
    AddCurvePoint(builder, curve_[curveCount_], curve_[0]);
    for (int k = 0; k < builder.outCount; ++k) {
        Emit(builder.out[k]);
        current_ = builder.out[k];
    }
}

// A refused point leaves current_ alone, so a relative move after it starts from the last accepted
// point. Inside a curve it takes no slot either.
void TNillRitzReader::PointCommand(u8 kind, f64 x, f64 y, f64 z, std::string_view token, std::string_view rest) {
    if (!InBounds(x, y, z)) {
        notices_(TNillRitzNotice::Unreadable, token, rest);
        return;
    }
    current_ = TVectorRecord{kind, f32(x), f32(y), f32(z)};
    if (curveCounter_ >= 0) Collect();
    else Emit(current_);
}

// Takes the start angle as seen from the circle's centre and a signed sweep, both in radians; the
// arc begins at the current point.
void TNillRitzReader::Arc(f64 r, f64 start, f64 sweep, std::string_view token, std::string_view rest) {
    TVectorRecord out[kCurveRecordsMax + 1];
    i16 count = 0;
    if (std::isfinite(r) && std::isfinite(start) && std::isfinite(sweep))
        ArcToRecords(out, count, current_.x, current_.y, current_.value, f32(r), f32(r), f32(start), f32(sweep));
    bool readable = std::isfinite(r) && std::isfinite(start) && std::isfinite(sweep);
    // The whole arc is tested before its first record goes out, so a refused arc leaves no part
    // behind.
    for (int k = 0; k < count && readable; ++k) readable = InBounds(out[k].x, out[k].y, out[k].value);
    if (!readable) {
        notices_(TNillRitzNotice::Unreadable, token, rest);
        return;
    }
    for (int k = 0; k < count; ++k) {
        out[k].kind = 10;
        Emit(out[k]);
        current_ = out[k];
    }
}

// MAF, MAS, MVS, WZ, WV and WD make a header due. DF, MP, MV and MVZ change the tool without doing
// so and show up in the next header that is written. Several commands in a row share one header,
// since headerDue_ is a flag.
void TNillRitzReader::ToolCommand(const std::string& t, std::string_view line, std::size_t pos) {
    auto next = [&] { return f64(NillRitzNumber(line, pos)); };
    auto station = [&](f64 n) { tool_.WSt = u16(std::lround(NillRitzLimit(n, 0, 999))); };
    // MV 50 becomes 3, and anything above about 333.3 ends at 20. The writer divides by the same
    // 0.06.
    auto feed = [&](f64 v) { tool_.VXY = f32(NillRitzLimit(v * 0.06, 0, 20)); };
    auto plunge = [&](f64 v) { tool_.EVZ = f32(NillRitzLimit(v * 0.06, 0, 20)); };
    auto speed = [&](f64 s) { tool_.Spd = f32(NillRitzLimit(s, 0, 100000)); };
    if (t == "DF") {
        tool_.colour = i16(LayerColor(i16(std::lround(NillRitzLimit(next(), 0, 50)))));
    } else if (t == "MAF") {
        tool_.FEt = f32(NillRitzLimit(next(), 0, 1000));
        headerDue_ = true;
    } else if (t == "MAS") {
        tool_.Off = f32(NillRitzLimit(next(), 0, 1000));
        headerDue_ = true;
    } else if (t == "MP") {
        tool_.FEt = 0.001f;
    } else if (t == "MV") {
        feed(next());
    } else if (t == "MVZ") {
        plunge(next());
    } else if (t == "MVS") {
        speed(next());
        headerDue_ = true;
    } else if (t == "WZ") {
        station(next());
        headerDue_ = true;
    } else if (t == "WV") {
        station(next());
        feed(next());
        plunge(next());
        speed(next());
        headerDue_ = true;
    } else if (t == "WD") {
        station(next());
        tool_.FrS = f32(NillRitzLimit(next(), 0, 100));
        // The file gives the full angle and the tool keeps half of it: 60 becomes 30.
        tool_.FWi = f32(NillRitzLimit(next(), 0, 179) / 2.0);
        headerDue_ = true;
    }
}

void TNillRitzReader::BodyLine(std::string_view line) {
    line = line.substr(0, std::min<std::size_t>(line.size(), kNillRitzLineMax));
    std::size_t pos = 0;
    const std::string t = NillRitzToken(line, pos);
    // Taken before any number is read, so a notice shows all parameters.
    const std::string_view rest = line.substr(std::min(pos, line.size()));
    auto next = [&] { return f64(NillRitzNumber(line, pos)); };
    if (t == ">" || t == "ENDOBJ") return;
    if (t == "GE" || t == "GEU" || t == "GEO") {
        // Separate declarators run from left to right, which keeps x before y. Calls to next() as
        // arguments of one function would have no fixed order.
        const f64 x = next(), y = next();
        PointCommand(t == "GEO" ? 11 : 10, x, y, 0, t, rest);
    } else if (t == "GD" || t == "GDU" || t == "GDO") {
        const f64 x = next(), y = next(), z = next();
        PointCommand(t == "GDO" ? 11 : 12, x, y, z, t, rest);
    } else if (t == "GR" || t == "GRU" || t == "GRO") {
        const f64 dx = next(), dy = next();
        PointCommand(t == "GRO" ? 11 : 10, f64(current_.x) + dx, f64(current_.y) + dy, 0, t, rest);
    } else if (t == "GW" || t == "GWU" || t == "GWO") {
        const f64 r = next(), a = NillRitzRad(next());
        // The angle is absolute: from (5, 5), GW 10 90 leads to (5, 15).
        PointCommand(t == "GWO" ? 11 : 10, f64(current_.x) + r * std::cos(a), f64(current_.y) + r * std::sin(a), 0, t,
                     rest);
    } else if (t == "EB") {
        const f64 n = next();
        // The rounded count is thus 1 to kNillRitzCurveMax, and the negated form also turns a NaN
        // away.
        if (!(n >= 0.5 && n < kNillRitzCurveMax + 0.5)) {
            // Room for the start and seven points: other counts are not a curve.
            notices_(TNillRitzNotice::UnknownKeyword, t, rest);
            return;
        }
        curveCount_ = i16(std::lround(n));
        curveCounter_ = curveCount_;
        Collect();
    } else if (t == "KW" || t == "KWP" || t == "KWU" || t == "KWN") {
        const f64 r = next(), a = next(), w = next();
        // The file gives the heading at the start, which is 90 degrees off the angle from the
        // centre. KWP 10 0 90 sets out to the right with start angle -90 and ends 10 to the right
        // and 10 up.
        if (t == "KWN") Arc(r, NillRitzRad(a + 90.0), -NillRitzRad(w), t, rest);
        else Arc(r, NillRitzRad(a - 90.0), NillRitzRad(w), t, rest);
    } else if (t == "KE" || t == "KEP" || t == "KEN") {
        const f64 cx = next(), cy = next(), ex = next(), ey = next();
        const f64 r = std::hypot(ex - cx, ey - cy);
        if (!std::isfinite(r) || !std::isfinite(cx) || !std::isfinite(cy)) {
            notices_(TNillRitzNotice::Unreadable, t, rest);
            return;
        }
        // So small an arc is dropped without a notice, and the current point stays.
        if (r < 0.001) return;
        f32 s = 0, e = 0;
        CircleAngle(s, current_.x, current_.y, cx, r, cy);
        CircleAngle(e, ex, ey, cx, r, cy);
        f64 sweep;
        if (t == "KEN") {
            // Equal start and end angles give a full turn, not an empty arc, because exactly 2 pi
            // is not reduced.
            sweep = f64(e) - f64(s) + kTwoPi;
            while (sweep > kTwoPi) sweep -= kTwoPi;
        } else {
            sweep = f64(e) - f64(s) - kTwoPi;
            while (sweep < -kTwoPi) sweep += kTwoPi;
        }
        Arc(r, s, sweep, t, rest);
    } else if (t == "KV" || t == "KVP" || t == "KVN") {
        const f64 r = next(), cx = next(), cy = next();
        // The circle starts at angle 0, the point cx + r, which is tested before current_ moves
        // there.
        if (!InBounds(cx + r, cy, current_.value)) {
            notices_(TNillRitzNotice::Unreadable, t, rest);
            return;
        }
        current_.x = f32(cx + r);
        current_.y = f32(cy);
        Arc(r, 0.0, f64(f32(kTwoPi)), t, rest);
    } else if (t == "DF" || t == "MAF" || t == "MAS" || t == "MP" || t == "MV" || t == "MVZ" || t == "MVS" ||
               t == "WZ" || t == "WV" || t == "WD") {
        ToolCommand(t, line, pos);
    } else {
        notices_(TNillRitzNotice::UnknownKeyword, t, rest);
    }
}

// Clearing the flag makes a second call do nothing.
void TNillRitzReader::Finish() {
    if (!endPending_) return;
    records_(pendingEnd_);
    endPending_ = false;
}

TNillRitzEnd RunNillRitzReader(TNillRitzReader& reader, const TNillRitzSource& source) {
    std::string line;
    while (!source.atEnd()) {
        source.read(line);
        if (reader.HeaderLine(line)) break;
        // Header lines emit no records, so nothing has reached the sink when the scale is refused.
        if (!reader.ScaleUsable()) return TNillRitzEnd::ScaleRefused;
        if (source.stop()) {
            reader.Finish();
            return TNillRitzEnd::Stopped;
        }
    }
    TNillRitzEnd end = TNillRitzEnd::Whole;
    // Runs at least once: after a file that ends with its header, BodyLine gets an empty line and
    // reports it as an unknown keyword.
    do {
        line.clear();
        if (!source.atEnd()) source.read(line);
        reader.BodyLine(line);
        if (source.stop()) {
            end = TNillRitzEnd::Stopped;
            break;
        }
    } while (!source.atEnd());
    reader.Finish();
    return end;
}

// ---------------------------------------------------------------------------
// Writer

std::string NillRitzValue(f32 v) {
    if (std::isfinite(v) && std::fabs(v) < 1.0e15f) return FormatReal(0, 3, v);
    if (!std::isfinite(v)) return "0";
    // The largest f32 has 39 digits before the point, which fits with sign and decimals.
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", f64(v));
    std::string s = text;
    // Trailing zeros of the decimals and a bare point dropped, as above.
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

void TNillRitzWriter::Line(std::string& out, std::string_view text) {
    out += text;
    out += "\r\n";
}

// Does nothing while an object is open, so further moves stay in the same one.
void TNillRitzWriter::ObjectStart(std::string& out) {
    if (objectOpen_) return;
    Line(out, ">\tOBJ=" + std::to_string(objectNumber_));
    objectOpen_ = true;
}

// The number advances only if an object was open, so repeated ends leave no gap. Clearing last_
// makes the next line-to go out even where it repeats the old point.
void TNillRitzWriter::EndObject(std::string& out) {
    if (objectOpen_) {
        Line(out, "ENDOBJ");
        ++objectNumber_;
        objectOpen_ = false;
    }
    last_ = TVectorRecord{};
}

void TNillRitzWriter::Header(const TExtent3D& extent, std::string_view notice, std::string& out) {
    Line(out, ">\tKOPF");
    Line(out, "{");
    Line(out, notice);
    Line(out, "NR-LOGO");
    Line(out, "V=3.0");
    Line(out, "INFO=QUOR");
    Line(out, "SIZE=" + NillRitzValue(extent.min.x) + "\t" + NillRitzValue(extent.min.y) + "\t" +
                  NillRitzValue(extent.max.x) + "\t" + NillRitzValue(extent.max.y) + "\t" +
                  NillRitzValue(extent.max.x - extent.min.x));
    // With this scale and a zero offset the reader's factor is 1 and nothing is shifted.
    Line(out, "SCALE=1000");
    Line(out, "OFFSET=0,0,0");
    Line(out, "}");
}

void TNillRitzWriter::Record(const TVectorRecord& r, std::string& out) {
    const auto near = [](f32 a, f32 b) { return std::fabs(f64(a) - f64(b)) <= 0.001; };
    switch (r.kind) {
    case 9:
    case 128: EndObject(out); break;
    case 10:
        // The comparison is with the last point written, so skipped steps add up: with x steps of
        // 0.0006 the first is dropped and the second written at 0.0012.
        if (last_.kind == 10 && near(r.x, last_.x) && near(r.y, last_.y)) break;
        Line(out, "GE\t" + NillRitzValue(r.x) + "\t" + NillRitzValue(r.y));
        last_ = r;
        break;
    case 11:
        ObjectStart(out);
        Line(out, "GEO\t" + NillRitzValue(r.x) + "\t" + NillRitzValue(r.y));
        last_ = r;
        break;
    case 12:
        if (last_.kind == 12 && near(r.x, last_.x) && near(r.y, last_.y) && near(r.value, last_.value)) break;
        Line(out, "GD\t" + NillRitzValue(r.x) + "\t" + NillRitzValue(r.y) + "\t" + NillRitzValue(r.value));
        last_ = r;
        break;
    case 13: {
        const f64 radius = r.x, w = r.value;
        f64 d = r.y;
        // The cap ends the loop for huge negative angles, where adding 2 pi no longer changes the
        // value.
        for (int k = 0; k < 1000 && d < 0; ++k) d += kTwoPi;
        f64 e;
        if (w > 0) {
            // Turns the angle from the centre into the heading the file wants. Radius 10, start
            // angle 0 and a sweep of 90 degrees give KWP 10 90 90; the reader takes the 90 off
            // again.
            e = d + kPi / 2;
            for (int k = 0; k < 1000 && e > kTwoPi; ++k) e -= kTwoPi;
        } else {
            e = d - kPi / 2;
            for (int k = 0; k < 1000 && e < 0; ++k) e += kTwoPi;
        }
        Line(out, std::string(w > 0 ? "KWP" : "KWN") + "\t" + NillRitzValue(f32(radius)) + "\t" +
                      NillRitzValue(f32(e / kDegToRad)) + "\t" + NillRitzValue(f32(std::fabs(w) / kDegToRad)));
        f32 x = 0, y = 0;
        ArcPointFromStart(x, y, last_.x, last_.y, radius, d, w);
        // The arc's end counts as a line-to, so the next arc starts there and a line-to repeating
        // it is dropped.
        last_ = TVectorRecord{10, x, y, 0};
        break;
    }
    case 132: last_ = TVectorRecord{}; break;
    case 150:
        ObjectStart(out);
        // Kept for the WD line, so this record has to come before its 157.
        tipWidth_ = r.y;
        flankAngle_ = r.value;
        last_ = TVectorRecord{};
        break;
    case 151: {
        i32 rgb = 0;
        // The field carries the bits of an integer, so they are copied and not converted.
        std::memcpy(&rgb, &r.value, sizeof rgb);
        Line(out, "DF\t" + std::to_string(RgbToDosColor(rgb)));
        last_ = TVectorRecord{};
        break;
    }
    case 155:
        Line(out, "MVZ\t" + NillRitzValue(f32(f64(r.value) / 0.06)));
        last_ = TVectorRecord{};
        break;
    case 156:
        Line(out, "MV\t" + NillRitzValue(f32(f64(r.x) / 0.06)));
        Line(out, "MAF\t" + NillRitzValue(r.y));
        Line(out, "MAS\t" + NillRitzValue(r.value));
        last_ = TVectorRecord{};
        break;
    case 157:
        Line(out, "MVS\t" + NillRitzValue(r.x));
        Line(out, "WD\t" + NillRitzValue(r.value) + "\t" + NillRitzValue(tipWidth_) + "\t" +
                      NillRitzValue(2.0f * flankAngle_));
        last_ = TVectorRecord{};
        break;
    default: break;
    }
}

// Closes the object when the job's last path had no end record.
void TNillRitzWriter::Finish(std::string& out) {
    if (objectOpen_) Line(out, "ENDOBJ");
    objectOpen_ = false;
}

}  // namespace quor
