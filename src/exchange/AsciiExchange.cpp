/*
 * Converts vector records to lines of text and back, with one code table for both directions. The
 * writer holds a first name record back until the next record shows whether its second half
 * follows, so Finish must come after the last Take. The reader cuts the text into pieces of
 * bounded length and parses each on its own, so a bad line costs only itself. It all works on
 * memory; opening and saving files is left to the callers.
 */
#include "exchange/AsciiExchange.h"

#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "exchange/PlainTextRuns.h"

namespace quor {

namespace {

struct TAsciiCode {
    u8 kind;
    const char* code;
};
// Both lookups take the first match, so a kind or a code entered twice would hide the later entry
// and break the round trip.
constexpr TAsciiCode kAsciiCodes[] = {
    {0, "F0"},   {1, "R0"},   {5, "R1"},   {10, "PE"},  {11, "PA"},  {12, "P3"},  {13, "KR"},
    {14, "B1"},  {15, "B2"},  {16, "BE"},  {17, "ST"},  {18, "SP"},  {128, "BT"}, {150, "W1"},
    {151, "W2"}, {152, "W3"}, {155, "W6"}, {156, "W7"}, {157, "W8"},
};
constexpr u8 kAsciiColourKind = 151, kAsciiName1 = 152, kAsciiName2 = 153, kAsciiNameSpare = 154;
constexpr std::size_t kAsciiNameHalf = 10;

constexpr std::array<i32, 16> kAsciiColours = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                               0x000080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                               0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// The characters of a name record's string: at most ten, to the first
// character below a blank (a NUL ends it; a line end must not reach the
// file, where it would start a record line of its own).
std::string AsciiNamePiece(const TVectorRecord& r) {
    const std::string_view piece = RecordNamePiece(r);
    std::string s;
    for (char c : piece) {
        // The cast matters where char is signed: characters above 127 would be negative there and
        // would end the name early.
        if (u8(c) < 32) break;
        s += c;
    }
    return s;
}

// Lays a name half over the bytes after the kind: a length byte, up to ten characters and a NUL.
// The length counts the NUL, so "ABC" is stored as 4, A, B, C, 0 and an empty half as 1, 0.
void AsciiPutName(TVectorRecord& r, u8 kind, std::string_view ten) {
    std::memset(&r, 0, sizeof r);
    r.kind = kind;
    u8* bytes = reinterpret_cast<u8*>(&r) + 1;
    const std::size_t n = ten.size() < kAsciiNameHalf ? ten.size() : kAsciiNameHalf;
    bytes[0] = u8(n + 1);
    if (n > 0) std::memcpy(bytes + 1, ten.data(), n);
    bytes[1 + n] = 0;
}

// Passes over anything that cannot belong to a number, then takes the longest run that can. pos is
// left just behind the run, so repeated calls walk along the line; at its end the run is empty and
// the answer false.
bool AsciiNextRun(std::string_view line, std::size_t& pos, std::string_view& run) {
    while (pos < line.size() && !PlainNumberChar(line[pos])) ++pos;
    const std::size_t start = pos;
    while (pos < line.size() && PlainNumberChar(line[pos])) ++pos;
    run = line.substr(start, pos - start);
    return !run.empty();
}

bool AsciiReal(std::string_view line, std::size_t& pos, f32& v) {
    std::string_view run;
    f64 d = 0;
    // The range is checked before the narrowing, because converting a double beyond the range of a
    // float is undefined in C++.
    if (!AsciiNextRun(line, pos, run) || !PlainRunToReal(run, d) || !PlainFitsF32(d)) return false;
    v = f32(d);
    return true;
}

bool AsciiInteger(std::string_view line, std::size_t& pos, i64& v) {
    std::string_view run;
    f64 d = 0;
    // A run with a point is refused rather than rounded, so "3.0" is no index. The range test is
    // negated so that a NaN would fail it too.
    if (!AsciiNextRun(line, pos, run) || run.find('.') != std::string_view::npos || !PlainRunToReal(run, d) ||
        !(d >= -2147483648.0 && d <= 2147483647.0))
        return false;
    v = i64(d);
    return true;
}

void AsciiLine(std::string_view line, std::vector<TVectorRecord>& out, i32& skipped) {
    // Everything below 'A' is passed over, blanks and digits included, so "12 PE 1 2 3" is read
    // from "PE" on. A line with fewer than three characters from there is dropped without being
    // counted.
    std::size_t at = 0;
    while (at < line.size() && u8(line[at]) < u8('A')) ++at;
    if (line.size() - at < 3) return;
    const int kind = AsciiKindOfCode(line.substr(at, 2));
    if (kind < 0) return;
    if (kind == kAsciiName1) {
        // The code and one separator are stepped over; the length test above keeps at + 3 within
        // the line, where substr would otherwise throw. "MILL 12 ROUND" is split into "MILL 12 RO"
        // and "UND", and characters after the twentieth are not kept.
        const std::string_view name = line.substr(at + 3, kAsciiNameMax);
        TVectorRecord r;
        AsciiPutName(r, kAsciiName1, name.substr(0, kAsciiNameHalf));
        out.push_back(r);
        AsciiPutName(r, kAsciiName2, name.size() > kAsciiNameHalf ? name.substr(kAsciiNameHalf, kAsciiNameHalf)
                                                                  : std::string_view());
        out.push_back(r);
        out.push_back(MakeRecord(kAsciiNameSpare, 0.0f, 0.0f, 0.0f));
        return;
    }
    // Starting behind both code characters keeps the digit of a code such as F0 or W1 from being
    // read as x.
    std::size_t pos = at + 2;
    f32 x = 0, y = 0, value = 0;
    if (!AsciiReal(line, pos, x) || !AsciiReal(line, pos, y)) {
        ++skipped;
        return;
    }
    if (kind == kAsciiColourKind) {
        i64 index = 0;
        if (!AsciiInteger(line, pos, index)) {
            ++skipped;
            return;
        }
        TVectorRecord r = MakeRecord(u8(kind), x, y);
        SetRecordInt(r, AsciiIndexColour(index));
        out.push_back(r);
        return;
    }
    if (!AsciiReal(line, pos, value)) {
        ++skipped;
        return;
    }
    out.push_back(MakeRecord(u8(kind), x, y, value));
}

}  // namespace

const char* AsciiCodeOfKind(u8 kind) {
    for (const TAsciiCode& c : kAsciiCodes)
        if (c.kind == kind) return c.code;
    return nullptr;
}

int AsciiKindOfCode(std::string_view code) {
    for (const TAsciiCode& c : kAsciiCodes)
        if (code == c.code) return c.kind;
    return -1;
}

i32 AsciiColourIndex(i32 rgb) {
    // Entry 4 holds the same colour and the search would stop there, so 6 is answered before the
    // loop.
    if (rgb == 0x000080) return 6;
    for (std::size_t k = 0; k < kAsciiColours.size(); ++k)
        if (kAsciiColours[k] == rgb) return i32(k);
    return 15;
}

i32 AsciiIndexColour(i64 index) {
    if (index < 0 || index > 14) return 0xFFFFFF;
    return kAsciiColours[std::size_t(index)];
}

std::string AsciiNumber(f32 v) {
    std::array<char, 400> buf{};
    std::snprintf(buf.data(), buf.size(), "%.3f", f64(v));
    std::string s = buf.data();
    const std::size_t point = s.find('.');
    // Exactly three decimals must follow the point before zeros are cut: 12.300 becomes 12.3, and
    // 12.000 loses its point as well and becomes 12. Text without a point, such as an infinity,
    // passes unchanged.
    if (point != std::string::npos && s.size() == point + 4) {
        if (s.back() == '0') {
            s.pop_back();
            if (s.back() == '0') {
                s.pop_back();
                if (s.back() == '0') s.resize(point);
            }
        }
    }
    return s;
}

void TAsciiWriter::WriteName(const TVectorRecord* second, std::string& out) {
    // The first ten characters of each half; the NUL that ends the joined
    // name ends the line's name as well.
    std::string name = AsciiNamePiece(first_);
    if (second) name += AsciiNamePiece(*second);
    out += "W3 ";
    out += name;
    out += "\r\n";
    pending_ = false;
}

void TAsciiWriter::Take(const TVectorRecord& r, std::string& out) {
    // A waiting first half is settled before anything else. A second half completes its line and
    // is used up; any other record lets the name go out alone and is then handled as usual.
    if (pending_) {
        if (r.kind == kAsciiName2) {
            WriteName(&r, out);
            return;
        }
        WriteName(nullptr, out);
    }
    if (r.kind == kAsciiName1) {
        // Kept as a copy, so the caller may reuse its record buffer before the second half
        // arrives.
        first_ = r;
        pending_ = true;
        return;
    }
    const char* code = r.kind == kAsciiName2 ? nullptr : AsciiCodeOfKind(r.kind);
    if (!code) return;
    out += code;
    out += ' ';
    out += AsciiNumber(r.x);
    out += ' ';
    out += AsciiNumber(r.y);
    out += ' ';
    if (r.kind == kAsciiColourKind) out += std::to_string(AsciiColourIndex(RecordInt(r)));
    else out += AsciiNumber(r.value);
    out += "\r\n";
}

void TAsciiWriter::Finish(std::string& out) {
    if (pending_) WriteName(nullptr, out);
}

std::string AsciiTextOf(const TVectorRecord* records, std::size_t count) {
    TAsciiWriter w;
    std::string out;
    for (std::size_t k = 0; k < count; ++k) w.Take(records[k], out);
    w.Finish(out);
    return out;
}

void ReadAsciiText(std::string_view text, std::vector<TVectorRecord>& out, i32& skipped) {
    out.clear();
    skipped = 0;
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        // To the LF (CR dropped), at most 80 characters: the rest of a longer
        // line is the next line.
        line.clear();
        // A line of 200 characters is parsed as pieces of 80, 80 and 40, each as a line of its
        // own.
        while (at < text.size() && text[at] != '\n' && line.size() < std::size_t(kAsciiLineMax)) {
            if (text[at] != '\r') line += text[at];
            ++at;
        }
        // After exactly 80 characters a CR may still stand here; the next round then yields an
        // empty line, which AsciiLine ignores.
        if (at < text.size() && text[at] == '\n') ++at;
        AsciiLine(line, out, skipped);
    }
}

}  // namespace quor
