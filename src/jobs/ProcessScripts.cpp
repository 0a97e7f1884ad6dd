/*
 * Turns the binary process area held in a byte buffer into text scripts, one file per process, and
 * splits script lines back into keyword and operands. Writing goes from the directory offsets to
 * the records in between; each record is matched by opcode to a table row, whose values are
 * bounds-checked before they are turned into text. Damage ends a process with a note, and the
 * lines decoded before it are kept. Reading starts with a line reader whose cursor the number,
 * word and letter functions move on, so operands must be fetched in the order they stand.
 */
#include "jobs/ProcessScripts.h"

#include <cmath>
#include <algorithm>
#include <cstring>

#include "foundation/base/PlatformHelpers.h"
#include "foundation/base/RealText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"

namespace quor {

namespace {

// What one value of a record line is read from.
enum class AblField : u8 {
    // Unused slot: it adds neither a blank nor text to the line.
    None,
    Packed,      // F8 AblN(a, b)
    // The hundredths byte carries the sign here too: bytes 1 and 150 give -1.5.
    ByteReal,    // F8 of whole byte a and hundredths byte b
    Letter,      // the character at a
    UpperLetter, // the character at a, upper-cased
    ByteWhole,   // F0 of byte a
    Int32Whole,  // F0 of the 32-bit integer at a
    Word16,      // F8 of the unsigned 16-bit value at a
    ByteF8,      // F8 of byte a
    ZeiName,     // short string at a, right-trimmed, ".ZEI"
};

// Byte positions count from the record's length byte, which is position 0; b matters only for the
// kinds that have a hundredths byte.
struct AblValue {
    AblField kind;
    u8 a, b;
};

// One row of the opcode table: the keyword literal, up to three values (or
// the record's text) and the marker character (0: none).
struct AblOpcode {
    u8 opcode;
    const char* literal;
    // A text row returns before values and marker are looked at, so those columns have no effect
    // on it.
    bool text;
    AblValue values[3];
    u8 marker;
};

constexpr AblValue kAblNo{AblField::None, 0, 0};
constexpr AblValue AblN(u8 w, u8 h) { return {AblField::Packed, w, h}; }
constexpr AblValue AblBr(u8 w, u8 h) { return {AblField::ByteReal, w, h}; }
constexpr AblValue AblLet(u8 p) { return {AblField::Letter, p, 0}; }
constexpr AblValue AblUp(u8 p) { return {AblField::UpperLetter, p, 0}; }
constexpr AblValue AblB0(u8 p) { return {AblField::ByteWhole, p, 0}; }

// Opcode 4 is decoded apart (frame origin, frame size or a comment).
constexpr AblOpcode kAblOpcodes[] = {
    {1, "GERADE2   ", false, {AblN(2, 4), AblN(6, 8), AblLet(5)}, 0},
    {2, "POSITION2 ", false, {AblN(2, 4), AblN(6, 8), AblLet(5)}, 0},
    {3, "KREIS     ", false, {AblN(2, 4), AblN(6, 5), AblN(8, 10)}, 0},
    {5, "TEXTESC   :", true, {kAblNo, kAblNo, kAblNo}, 0},
    {6, "HOEHE", false, {AblN(2, 4), kAblNo, kAblNo}, 0},
    {7, "VERZERR   ", false, {AblBr(2, 3), kAblNo, kAblNo}, 0},
    {8, "EINTAUCHT ", false, {AblN(2, 4), kAblNo, kAblNo}, 21},
    {9, "ZEICHABST ", false, {AblBr(2, 3), kAblNo, kAblNo}, 0},
    {10, "ZEILEABST ", false, {AblBr(2, 3), kAblNo, kAblNo}, 0},
    {11, "MODUS     ", false, {AblUp(5), kAblNo, kAblNo}, 0},
    {12, "ANMERKUNG OFLANTAST ", false, {AblUp(2), kAblNo, kAblNo}, 27},
    {13, "LFDNR     ", false, {{AblField::Int32Whole, 2, 0}, {AblField::Int32Whole, 6, 0}, kAblNo}, 0},
    {14, "STOP      ", false, {kAblNo, kAblNo, kAblNo}, 21},
    {15, "RUFEABL   ", false, {AblB0(2), kAblNo, kAblNo}, 0},
    {16, "NEIGUNGSW ", false, {AblN(2, 4), kAblNo, kAblNo}, 0},
    {17, "KREISBESR ", false, {AblN(2, 4), AblN(6, 8), AblLet(5)}, 0},
    {18, "LADEZEICH ", false, {{AblField::ZeiName, 4, 0}, AblB0(2), kAblNo}, 21},
    {19, "TEXTBREIT ", false, {AblN(2, 4), kAblNo, kAblNo}, 0},
    {20, "FRAESERRAD", false, {AblN(2, 4), kAblNo, kAblNo}, 0},
    {21, "VOLLKREIS ", false, {AblN(2, 4), AblUp(5), kAblNo}, 0},
    {22, "RECHTECK  ", false, {AblN(2, 4), AblN(6, 8), AblUp(9)}, 0},
    {23, "SCHILDEND ", false, {kAblNo, kAblNo, kAblNo}, 27},
    {24, "VORSCHUB  ", false, {AblB0(2), kAblNo, kAblNo}, 21},
    {26, "SPLISTART ", false, {{AblField::Word16, 2, 0}, {AblField::ByteF8, 4, 0}, kAblNo}, 0},
    {27, "SPLINEEND ", false, {kAblNo, kAblNo, kAblNo}, 0},
    {28, "KALIBRIER ", false, {kAblNo, kAblNo, kAblNo}, 27},
    {29, "OFLANTASZ ", false, {AblN(2, 4), kAblNo, kAblNo}, 27},
    {33, "3DOFFSETZ ", false, {AblN(2, 4), kAblNo, kAblNo}, 27},
    {34, "WERKZEUG  ", false, {AblB0(2), kAblNo, kAblNo}, 0},
    {35, "RGVAUS    ", false, {kAblNo, kAblNo, kAblNo}, 27},
    {36, "RGVEIN    ", false, {kAblNo, kAblNo, kAblNo}, 27},
    {40, "SPIEGEL   ", false, {AblN(2, 4), kAblNo, kAblNo}, 0},
    {41, "SPINDELDR ", false, {AblN(2, 4), kAblNo, kAblNo}, 21},
    {42, "WARTEEING ", false, {AblB0(2), kAblNo, kAblNo}, 27},
    {43, "AUSGSETZ  ", false, {AblB0(2), kAblNo, kAblNo}, 27},
    {44, "AUSGLOESCH", false, {AblB0(2), kAblNo, kAblNo}, 27},
    {101, "GERADE3   ", false, {AblN(2, 4), AblN(6, 5), AblN(8, 10)}, 0},
    {102, "POSITION3 ", false, {AblN(2, 4), AblN(6, 5), AblN(8, 10)}, 0},
    {105, "TEXTRET   :", true, {kAblNo, kAblNo, kAblNo}, 0},
};

const AblOpcode* FindAblOpcode(u8 opcode) {
    for (const AblOpcode& row : kAblOpcodes)
        if (row.opcode == opcode) return &row;
    return nullptr;
}

// The last byte position a value reads.
int AblValueEnd(const AblValue& v, const u8* record, int length) {
    // Callers compare the result with the record length before reading. The hundredths byte may
    // lie before the whole number, hence the maximum: AblN(6, 5) ends at byte 7, not 5.
    switch (v.kind) {
        case AblField::None: return 0;
        case AblField::Packed: return std::max(v.a + 1, int(v.b));
        case AblField::ByteReal: return std::max(int(v.a), int(v.b));
        case AblField::Letter: case AblField::UpperLetter: case AblField::ByteWhole: case AblField::ByteF8:
            return v.a;
        case AblField::Int32Whole: return v.a + 3;
        case AblField::Word16: return v.a + 1;
        // The name's length byte is read only if it lies inside the record; otherwise its own
        // position is returned, which already fails the caller's check.
        case AblField::ZeiName: return v.a < length ? v.a + record[v.a] : v.a;
    }
    return 0;
}

// Low byte first, assembled bytewise so that p may be odd: bytes 44 and 1 give 300.
u16 AblWord(const u8* r, int p) { return u16(r[p] | (r[p + 1] << 8)); }

// Hundredths of 100 and more mean a negative number, so the sign survives a whole part of zero: 0
// with 125 is -0.25, and 12 with 150 is -12.5.
f64 AblSignedPair(f64 whole, u8 h) { return h < 100 ? whole + h / 100.0 : -(whole + (h - 100) / 100.0); }

char AblUpper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

std::string F8(f64 v) { return FormatReal(8, 3, f32(v)); }
std::string F0(f64 v) { return FormatReal(0, 3, f32(v)); }

// Does no bounds check of its own; AblValueEnd must have been found below the record length first.
std::string AblValueText(const AblValue& v, const u8* r) {
    switch (v.kind) {
        case AblField::None: return std::string();
        case AblField::Packed: return F8(AblNumber(r, v.a, v.b));
        case AblField::ByteReal: return F8(AblSignedPair(r[v.a], r[v.b]));
        case AblField::Letter: return std::string(1, char(r[v.a]));
        case AblField::UpperLetter: return std::string(1, AblUpper(char(r[v.a])));
        case AblField::ByteWhole: return F0(r[v.a]);
        case AblField::Int32Whole: {
            i32 n = 0;
            // Copied rather than read through a pointer, because position a need not be aligned
            // for a 32-bit integer.
            std::memcpy(&n, r + v.a, 4);
            return F0(f64(n));
        }
        case AblField::Word16: return F8(AblWord(r, v.a));
        case AblField::ByteF8: return F8(r[v.a]);
        case AblField::ZeiName: {
            std::string s(reinterpret_cast<const char*>(r + v.a + 1), r[v.a]);
            while (!s.empty() && s.back() == ' ') s.pop_back();
            return s + ".ZEI";
        }
    }
    return std::string();
}

// The 7-bit national letters of the engraving systems as code page 437.
u8 AblConvertChar(u8 c) {
    switch (c) {
        case 64: return 21;
        case 91: return 142;
        case 92: return 153;
        case 93: return 154;
        case 123: return 132;
        case 124: return 148;
        case 125: return 129;
        case 126: return 225;
        case 174: return 27;
        case 175: return 26;
        default: return c;
    }
}

std::string AblRecordText(const u8* r, int length, bool convert) {
    std::string s;
    // Text starts after the length and opcode bytes and leaves out the record's last byte: a
    // record of length 8 yields bytes 2 to 6, five characters, and one of length 3 yields an empty
    // text.
    for (int p = 2; p < length - 1; ++p) s += char(convert ? AblConvertChar(r[p]) : r[p]);
    return s;
}

std::string AblDamagedNote(i64 offset) {
    return "ANMERKUNG Datensatz bei Byte " + std::to_string(offset) + " fehlerhaft, Ablauf endet hier";
}

}  // namespace

// The caller must make sure that w, w + 1 and h lie inside the record.
f64 AblNumber(const u8* record, int w, int h) { return AblSignedPair(AblWord(record, w), record[h]); }

void AblPack(f64 value, u16& whole, u8& hundredths) {
    const bool negative = value < 0;
    // Rounding comes before the split, so 1.999 becomes 200 cents and then 2 and 0. Rounding the
    // fraction alone could give 100 hundredths, which AblSignedPair reads as a minus sign.
    const i64 cents = std::llround(std::fabs(value) * 100.0);
    // Only the whole part is capped: 70000.25 is stored as 65535 and 25. In range, -12.5 becomes
    // 12 and 150.
    whole = u16(std::min<i64>(cents / 100, 65535));
    hundredths = u8(cents % 100 + (negative ? 100 : 0));
}

// The caller guarantees that length bytes are readable. False means the record is too short for
// its opcode, and in that case nothing has been added to lines.
bool DecodeAblRecord(const u8* record, int length, int index, bool convert, std::vector<std::string>& lines) {
    if (length < 2) return false;
    const u8 opcode = record[1];
    if (opcode == 4) {
        // Opcode 4 depends on the record's place in the process: the first record is the frame
        // origin, the second the frame size, and any later one a comment. Byte 10 is the last one
        // read, hence the minimum length of 11.
        if (index <= 1) {
            if (length < 11) return false;
            lines.push_back(std::string("ANMERKUNG ") + (index == 0 ? "RAHMENOR" : "RAHMENGR") + " " +
                            F8(AblNumber(record, 4, 6)) + " " + F8(AblNumber(record, 8, 10)));
            return true;
        }
        if (length < 3) return false;
        lines.push_back("ANMERKUNG " + AblRecordText(record, length, convert));
        return true;
    }
    const AblOpcode* row = FindAblOpcode(opcode);
    if (row == nullptr) {
        // An unknown opcode still has a usable length, so a placeholder line is written and
        // decoding goes on with the next record.
        lines.emplace_back("leer");
        return true;
    }
    if (row->text) {
        if (length < 3) return false;
        std::string text = AblRecordText(record, length, convert);
        // Full pieces go out first as TEXT& lines, and the remainder follows under the row's own
        // keyword. A text of exactly kAblTextSplit characters is not split, so a split text never
        // ends in an empty piece.
        while (text.size() >= std::size_t(kAblTextSplit + 1)) {
            lines.push_back("TEXT&     :" + text.substr(0, kAblTextSplit));
            text.erase(0, kAblTextSplit);
        }
        lines.push_back(row->literal + text);
        return true;
    }
    // All values are checked before the first is read, so a short record cannot leave half a line
    // behind.
    for (const AblValue& v : row->values)
        if (v.kind != AblField::None && AblValueEnd(v, record, length) >= length) return false;
    std::string line = row->literal;
    for (const AblValue& v : row->values)
        if (v.kind != AblField::None) line += " " + AblValueText(v, record);
    if (row->marker != 0) line += std::string(" ") + char(row->marker);
    lines.push_back(line);
    return true;
}

// Numbers outside 0 to 99 share the file of the nearest limit: 120 gives Ablauf99.TMA.
std::string ScriptFileName(int k) { return "Ablauf" + std::to_string(std::clamp(k, 0, 99)) + ".TMA"; }

std::vector<std::string> ProcessScriptLines(const std::vector<u8>& bytes, int k, bool convert) {
    std::vector<std::string> lines;
    const i64 size = i64(bytes.size());
    if (k < 0 || k >= kAblProcesses || size < kAblRecordArea) return lines;
    // Offsets are relative to kAblRecordArea. A process ends where the next one starts, and the
    // last one takes its end from kAblEndOffset. An empty or reversed range gives no lines at all,
    // not even the heading.
    const i64 start = AblWord(bytes.data(), kAblDirectory + kAblDirectoryEntry * k);
    const i64 end = AblWord(bytes.data(), k == kAblProcesses - 1 ? kAblEndOffset
                                                                  : kAblDirectory + kAblDirectoryEntry * (k + 1));
    if (start >= end) return lines;
    lines.push_back("ANMERKUNG Ablauf: " + std::to_string(k));
    i64 pos = start;
    // Counts records, not lines, since a split text adds several lines but is one record;
    // DecodeAblRecord needs this for opcode 4.
    int index = 0;
    while (pos < end) {
        const i64 at = kAblRecordArea + pos;
        // Past the buffer the length counts as 0, and a length of 0 must stop the loop because pos
        // would never advance. With start 100 and end 130, records of 12 and 18 bytes fit; a
        // second one of 20 would reach 132 and count as damaged.
        const i64 length = at < size ? bytes[std::size_t(at)] : 0;
        // A record must lie whole inside the process and the bytes read.
        if (length == 0 || pos + length > end || at + length > size ||
            !DecodeAblRecord(bytes.data() + at, int(length), index, convert, lines)) {
            // The note gives the offset from the start of the buffer, not from the start of the
            // process.
            lines.push_back(AblDamagedNote(at));
            break;
        }
        pos += length;
        ++index;
    }
    return lines;
}

void DeleteScriptFiles() {
    for (int k = 0; k < kAblProcesses; ++k) EraseIfExists(ScriptFileName(k));
}

bool AppendScriptLine(const std::string& file, std::string_view line) {
    // An empty line counts as success and neither creates nor opens the file.
    if (line.empty()) return true;
    TFile f;
    Assign(f, file);
    if (FileExistsStr(file)) {
        // With a record size of 1, size and position count bytes, so seeking to the file size
        // appends.
        Reset(f, 1, 2);
        if (!f.IsOpen()) return false;
        Seek(f, FileSize(f));
    } else {
        Rewrite(f, 1);
        if (!f.IsOpen()) return false;
    }
    std::string bytes(line);
    bytes += "\r\n";
    i32 done = 0;
    BlockWrL(f, bytes.data(), i32(bytes.size()), done);
    Close(f);
    // A short write is reported as failure, though the part already written stays in the file.
    return done == i32(bytes.size());
}

int WriteProcessScripts(const std::vector<u8>& bytes, bool convert) {
    // Old files go first, because a process without lines is skipped below and would otherwise
    // keep its earlier script.
    DeleteScriptFiles();
    int written = 0;
    for (int k = 0; k < kAblProcesses; ++k) {
        const std::vector<std::string> lines = ProcessScriptLines(bytes, k, convert);
        if (lines.empty()) continue;
        std::string text;
        for (const std::string& l : lines)
            if (!l.empty()) text += l + "\r\n";
        TFile f;
        Assign(f, ScriptFileName(k));
        Rewrite(f, 1);
        // A file that cannot be opened is passed over and the other processes are still written;
        // the result counts only files written in full.
        if (!f.IsOpen()) continue;
        i32 done = 0;
        BlockWrL(f, text.data(), i32(text.size()), done);
        Close(f);
        if (done == i32(text.size())) ++written;
    }
    return written;
}

// ---- script lines ----

namespace {

// Characters that may form one expression for EvalNumberExpr. Lower-case x and both cases of W
// belong to it, so such a letter in an operand also starts a number.
bool ScriptNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == ',' || c == '-' || c == '+' || c == '*' || c == 'x' ||
           c == '/' || c == ':' || c == 'W' || c == 'w';
}

}  // namespace

TScriptLineReader ReadScriptLine(std::string_view raw) {
    TScriptLineReader r;
    r.line = std::string(raw.substr(0, kScriptLineMax));
    // The comment is cut before anything else is looked for, so a text after a colon also ends at
    // the first semicolon.
    const std::size_t semi = r.line.find(';');
    if (semi != std::string::npos) r.line.erase(semi);
    // The keyword ends at the first blank or tab, or with the line. A line that begins with a
    // blank has an empty keyword.
    std::size_t k = r.line.find(' ');
    if (k == std::string::npos) k = r.line.size();
    const std::size_t tab = r.line.find('\t');
    if (tab != std::string::npos && tab < k) k = tab;
    std::string word = r.line.substr(0, k);
    if (word.size() > std::size_t(kScriptKeywordMax)) word.resize(kScriptKeywordMax);
    for (char& c : word)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    r.keyword = word;
    // The cursor stands after the whole word, even if the keyword was shortened, so letters and
    // digits of the keyword are not taken for operands: for "GERADE2 10 20" it is 7.
    r.pos = k;
    return r;
}

// Skips everything that cannot be part of a number, letter operands included, so a letter standing
// before a number must be fetched first. From "GERADE2 10 20" successive calls give 10, 20 and
// then 0, as a missing operand reads as zero.
f64 ScriptNumber(TScriptLineReader& r) {
    const std::string& s = r.line;
    while (r.pos < s.size() && !ScriptNumberChar(s[r.pos])) ++r.pos;
    const std::size_t from = r.pos;
    while (r.pos < s.size() && ScriptNumberChar(s[r.pos])) ++r.pos;
    if (r.pos == from) return 0.0;
    i32 error = 0;
    const f32 v = EvalNumberExpr(std::string_view(s).substr(from, r.pos - from), error);
    // A faulty expression also gives 0, but the cursor has already passed it, so the next call
    // reads the following operand.
    if (error != 0 || !std::isfinite(v)) return 0.0;
    return v;
}

// A carriage return ends a word but is not skipped, so at the line's end further calls keep
// returning an empty word.
std::string ScriptWord(TScriptLineReader& r) {
    const std::string& s = r.line;
    while (r.pos < s.size() && (s[r.pos] == ' ' || s[r.pos] == '\t')) ++r.pos;
    const std::size_t from = r.pos;
    while (r.pos < s.size() && s[r.pos] != ' ' && s[r.pos] != '\t' && s[r.pos] != '\r') ++r.pos;
    return s.substr(from, r.pos - from);
}

// Consumes the whole word and returns only its first character in upper case; a blank stands for a
// missing operand.
char ScriptLetter(TScriptLineReader& r) {
    const std::string w = ScriptWord(r);
    return w.empty() ? ' ' : (w[0] >= 'a' && w[0] <= 'z' ? char(w[0] - 'a' + 'A') : w[0]);
}

// Independent of the cursor, and does not move it. The text begins right after the first colon
// with its blanks kept, and later colons belong to it: "TEXTESC   :A:B" gives "A:B".
std::string ScriptText(const TScriptLineReader& r) {
    const std::size_t colon = r.line.find(':');
    return colon == std::string::npos ? std::string() : r.line.substr(colon + 1);
}

}  // namespace quor
