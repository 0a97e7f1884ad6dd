#include "exchange/AptImport.h"

#include <algorithm>
#include <cstring>

#include "exchange/PlainTextRuns.h"
#include "foundation/base/KernelSignals.h"

namespace quor {

namespace {

constexpr f32 kAptExtentStart = 10000.0f;
constexpr int kAptEscEvery = 64;            // statements between two Esc polls
constexpr std::size_t kAptProgressStep = 4096;  // characters between progress updates
constexpr u8 kAptMove = 11, kAptPointZ = 12, kAptEnd = 9;

// The statements of a text one by one, with the offset after each.
class TAptStatementReader {
public:
    explicit TAptStatementReader(std::string_view text) : text_(text) {}

    // The next non-empty statement; false at the end of the text.
    bool Next(std::string& statement) {
        statement.clear();
        std::string line;
        while (NextLine(line)) {
            const bool comment = line.find("$$") != std::string::npos;
            std::size_t end = line.size();
            while (end > 0 && line[end - 1] == ' ') --end;
            if (!comment && end > 0 && line[end - 1] == '$') {
                // Continued in the next line.
                statement += line.substr(0, end - 1);
                if (statement.size() > std::size_t(kAptStatementMax)) statement.resize(kAptStatementMax);
                continue;
            }
            statement += line;
            if (statement.size() > std::size_t(kAptStatementMax)) statement.resize(kAptStatementMax);
            const std::size_t first = statement.find_first_not_of(' ');
            if (first == std::string::npos) {
                statement.clear();
                continue;
            }
            statement.erase(0, first);
            return true;
        }
        const std::size_t first = statement.find_first_not_of(' ');
        if (first == std::string::npos) return false;
        statement.erase(0, first);
        return true;
    }
    std::size_t Offset() const { return at_; }

private:
    // One line: characters below code 14 (other than tab) end it, tabs are
    // blanks, letters are upper-cased and runs of blanks become one.
    bool NextLine(std::string& line) {
        line.clear();
        while (at_ < text_.size() && u8(text_[at_]) < 14 && text_[at_] != '\t') ++at_;
        if (at_ >= text_.size()) return false;
        while (at_ < text_.size() && (u8(text_[at_]) >= 14 || text_[at_] == '\t')) {
            char c = text_[at_++];
            if (c == '\t') c = ' ';
            if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
            if (c == ' ' && !line.empty() && line.back() == ' ') continue;
            if (line.size() < std::size_t(kAptStatementMax)) line += c;
        }
        return true;
    }
    std::string_view text_;
    std::size_t at_ = 0;
};

// The next number of the statement from pos: skip to a number character,
// take the run; false when there is none or it does not convert.
bool AptNumber(std::string_view s, std::size_t& pos, f64& value) {
    while (pos < s.size() && !PlainNumberChar(s[pos])) ++pos;
    const std::size_t start = pos;
    while (pos < s.size() && PlainNumberChar(s[pos])) ++pos;
    return PlainRunToReal(s.substr(start, pos - start), value);
}

// Three numbers that a 32-bit float holds.
bool AptThree(std::string_view s, f32& x, f32& y, f32& z) {
    std::size_t pos = 0;
    f64 v[3];
    for (f64& n : v)
        if (!AptNumber(s, pos, n) || !PlainFitsF32(n)) return false;
    x = f32(v[0]);
    y = f32(v[1]);
    z = f32(v[2]);
    return true;
}

void AptNamePiece(TVectorRecord& r, u8 kind, const char* eleven) {
    r.kind = kind;
    u8 bytes[12];
    bytes[0] = 11;
    std::memcpy(bytes + 1, eleven, 11);
    std::memcpy(reinterpret_cast<u8*>(&r) + 1, bytes, sizeof bytes);
}

bool AptStarts(std::string_view s, std::string_view keyword) { return s.substr(0, keyword.size()) == keyword; }

// The end of the part program: FINI, or the post-processor's END.
bool AptEndStatement(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s == "FINI" || s == "END";
}

// Lines of the text, a last one without its line end included.
i32 AptLineCount(std::string_view text) {
    const std::size_t ends = std::size_t(std::count(text.begin(), text.end(), '\n'));
    const std::size_t n = ends + (!text.empty() && text.back() != '\n' ? 1 : 0);
    return i32(std::min<std::size_t>(n, 0x7fffffff));
}

}  // namespace

std::vector<std::string> AptStatements(std::string_view text) {
    std::vector<std::string> out;
    TAptStatementReader reader(text);
    std::string s;
    while (reader.Next(s)) out.push_back(s);
    return out;
}

void AptHeader(f32 minX, f32 minY, f32 maxX, f32 maxY, f32 feed, f32 speed, TVectorRecord* h) {
    h[0] = MakeRecord(1, minX, minY, 0.0f);
    h[1] = MakeRecord(5, maxX, maxY, 1.0f);
    h[2] = MakeRecord(6, 1.0f, 0.0f, 0.0f);
    h[3] = MakeRecord(7, 1.0f, 0.0f);
    SetRecordInt(h[3], 1);
    h[4] = MakeRecord(150, 2.0f, 0.0f, 0.0f);
    h[5] = MakeRecord(151, 0.0f, 0.0f);
    SetRecordInt(h[5], kAptHeaderColour);
    AptNamePiece(h[6], 152, "           ");
    AptNamePiece(h[7], 153, "       TKS ");
    h[8] = MakeRecord(154, 0.0f, 0.0f, 0.0f);
    h[9] = MakeRecord(155, 0.0f, 0.0f, feed);
    h[10] = MakeRecord(156, feed, 0.0f, 0.0f);
    h[11] = MakeRecord(157, speed, 0.0f, 1.0f);
}

void ReadAptText(std::string_view text, TAptRead& out) {
    out = TAptRead{};
    KernelProgressBeginPart(i32(std::min<std::size_t>(text.size(), 0x7fffffff)));
    out.records.resize(12);
    f32 fromZ = 0;
    f32 lastX = 0, lastY = 0, lastZ = 0;
    f32 minX = kAptExtentStart, minY = kAptExtentStart, maxX = -kAptExtentStart, maxY = -kAptExtentStart;
    auto widen = [&](f32 x, f32 y) {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    };
    TAptStatementReader reader(text);
    std::string s;
    std::size_t shown = 0;
    for (int count = 1; reader.Next(s); ++count) {
        if (count % kAptEscEvery == 0 && KernelEscPressed()) {
            out.records.clear();
            out.texts.clear();
            out.cancelled = true;
            return;
        }
        if (reader.Offset() - shown >= kAptProgressStep) {
            shown = reader.Offset();
            KernelProgressShow(i32(std::min<std::size_t>(shown, 0x7fffffff)));
        }
        const std::string_view st = s;
        f32 x = 0, y = 0, z = 0;
        if (AptStarts(st, "GOTO/")) {
            if (!AptThree(st.substr(5), x, y, z)) {
                ++out.skipped;
                continue;
            }
            z = z - fromZ;
            const bool cut = z != 0 || (lastZ != 0 && (x != lastX || y != lastY));
            out.records.push_back(MakeRecord(cut ? kAptPointZ : kAptMove, x, y, z));
            lastX = x;
            lastY = y;
            lastZ = z;
            widen(x, y);
            ++out.points;
        } else if (AptStarts(st, "FROM/")) {
            if (!AptThree(st.substr(5), x, y, z)) {
                ++out.skipped;
                continue;
            }
            fromZ = z;
            out.records.push_back(MakeRecord(kAptMove, x, y, 0.0f));
            lastX = x;
            lastY = y;
            lastZ = 0;
            widen(x, y);
            ++out.points;
        } else if (AptStarts(st, "FEDRAT/")) {
            std::size_t pos = 7;
            f64 f = 0;
            if (AptNumber(st, pos, f) && PlainFitsF32(f / 1000.0) && f32(f / 1000.0) < out.feed)
                out.feed = f32(f / 1000.0);
        } else if (AptStarts(st, "SPINDL/")) {
            std::size_t pos = 7;
            f64 n = 0;
            if (AptNumber(st, pos, n) && PlainFitsF32(n) && f32(n) > out.speed) out.speed = f32(n);
        } else if (AptStarts(st, "CUTTER/") || AptStarts(st, "$$")) {
            if (out.texts.size() < std::size_t(kAptTextLinesShown))
                out.texts.emplace_back(st.substr(AptStarts(st, "$$") ? 2 : 7));
        } else if (AptEndStatement(st)) {
            out.ended = true;
        }
    }
    out.lines = AptLineCount(text);
    out.records.push_back(MakeRecord(kAptEnd, 0.0f, 0.0f, 0.0f));
    AptHeader(minX, minY, maxX, maxY, out.feed, out.speed, out.records.data());
}

}  // namespace quor
