/*
 * Turns the job record into keyed text lines and back, both ways through one table that gives each
 * key its byte offset, type and allowed range. Saving joins the lines and the end marker, then
 * appends the raw tool records, inside a file written beside the target. Loading runs the same
 * parser over memory or a file, into a copy of the job; the copy, record 75 and the tool table are
 * taken over only when the marker and the whole tool block were read. CamError is the shared error
 * state, which the block reader clears and restores around its reads. At workspace entry the same
 * range table repairs a damaged record.
 */
#include "dental/DentalJobFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "dental/DentalWorkLog.h"
#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolDefaults.h"
#include "toolpath/ToolTable.h"

namespace quor {

namespace {

using PatType = TDentalFieldType;
using PatRange = TDentalRange;

// Written after each line. The reader needs just the LF and drops a CR, so files with bare LF line
// ends read the same.
constexpr char kPatLineEnd[] = "\r\n";
// Characters of a value line that are taken; the rest of the line is read
// and dropped.
constexpr std::size_t kDentalValueMax = 255;

}  // namespace

// Offsets are bytes into the packed record: array elements step by 4 for f32 and by 2 for i16. A
// point takes 13 bytes, a kind byte and three f32, so the second point's x lies at 13 + 1 = 14.
// The number of rows must match kDentalJobKeyCount: a missing row would leave a null key for
// FindKey to compare with.
const TDentalJobKey kDentalJobKeys[kDentalJobKeyCount] = {
    {"QDSTLNAME", kDjSTLNAME, PatType::Str, PatRange::Any},
    {"QDGRENZKO", kDjGRENZKO, PatType::Str, PatRange::Any},
    {"QDAFRAESD", kDjAFRAESD, PatType::Str, PatRange::Any},
    {"QDACNCTER", kDjACNCTER, PatType::Str, PatRange::Any},
    {"QDMATX___", kDjMATX, PatType::F32, PatRange::Positive},
    {"QDMATY___", kDjMATY, PatType::F32, PatRange::Positive},
    {"QDMATZ___", kDjMATZ, PatType::F32, PatRange::Positive},
    {"QDRANDXY_", kDjRANDXY, PatType::F32, PatRange::Positive},
    {"QDMATSKAR", kDjMATSKAR, PatType::I16, PatRange::Any},
    {"QDMATSKAX", kDjMATSKAX, PatType::F32, PatRange::Positive},
    {"QDMATSKAY", kDjMATSKAY, PatType::F32, PatRange::Positive},
    {"QDMATSKAZ", kDjMATSKAZ, PatType::F32, PatRange::Positive},
    {"QDBLANKNR", kDjBLANKNR, PatType::I16, PatRange::BlankNumber},
    {"QDMSTAER1", kDjMSTAER + 0, PatType::F32, PatRange::NotNegative},
    {"QDMSTAER2", kDjMSTAER + 4, PatType::F32, PatRange::NotNegative},
    {"QDMSTAER3", kDjMSTAER + 8, PatType::F32, PatRange::NotNegative},
    {"QDMSTAER4", kDjMSTAER + 12, PatType::F32, PatRange::NotNegative},
    {"QDMBLANX1", kDjMBLANX + 0, PatType::F32, PatRange::Positive},
    {"QDMBLANX2", kDjMBLANX + 4, PatType::F32, PatRange::Positive},
    {"QDMBLANX3", kDjMBLANX + 8, PatType::F32, PatRange::Positive},
    {"QDMBLANX4", kDjMBLANX + 12, PatType::F32, PatRange::Positive},
    {"QDMBLANX5", kDjMBLANX + 16, PatType::F32, PatRange::Positive},
    {"QDMBLANX6", kDjMBLANX + 20, PatType::F32, PatRange::Positive},
    {"QDMBLANY1", kDjMBLANY + 0, PatType::F32, PatRange::Positive},
    {"QDMBLANY2", kDjMBLANY + 4, PatType::F32, PatRange::Positive},
    {"QDMBLANY3", kDjMBLANY + 8, PatType::F32, PatRange::Positive},
    {"QDMBLANY4", kDjMBLANY + 12, PatType::F32, PatRange::Positive},
    {"QDMBLANY5", kDjMBLANY + 16, PatType::F32, PatRange::Positive},
    {"QDMBLANY6", kDjMBLANY + 20, PatType::F32, PatRange::Positive},
    {"QDBLFORM1", kDjBLFORM + 0, PatType::I16, PatRange::BlankForm},
    {"QDBLFORM2", kDjBLFORM + 2, PatType::I16, PatRange::BlankForm},
    {"QDBLFORM3", kDjBLFORM + 4, PatType::I16, PatRange::BlankForm},
    {"QDBLFORM4", kDjBLFORM + 6, PatType::I16, PatRange::BlankForm},
    {"QDBLFORM5", kDjBLFORM + 8, PatType::I16, PatRange::BlankForm},
    {"QDBLFORM6", kDjBLFORM + 10, PatType::I16, PatRange::BlankForm},
    {"QDRELVAUF", kDjRELVAUF, PatType::F32, PatRange::CellSize},
    {"QDRELSAUF", kDjRELSAUF, PatType::F32, PatRange::CellSize},
    // Points: x, y, z after the kind byte; the kind is not in the file.
    {"QDRMMAT0X", kDjRMMAT + 1, PatType::F32, PatRange::Any},
    {"QDRMMAT0Y", kDjRMMAT + 5, PatType::F32, PatRange::Any},
    {"QDRMMAT0Z", kDjRMMAT + 9, PatType::F32, PatRange::Any},
    {"QDRMMAT1X", kDjRMMAT + 14, PatType::F32, PatRange::Any},
    {"QDRMMAT1Y", kDjRMMAT + 18, PatType::F32, PatRange::Any},
    {"QDRMMAT1Z", kDjRMMAT + 22, PatType::F32, PatRange::Any},
    {"QDRMORG0X", kDjRMORG + 1, PatType::F32, PatRange::Any},
    {"QDRMORG0Y", kDjRMORG + 5, PatType::F32, PatRange::Any},
    {"QDRMORG0Z", kDjRMORG + 9, PatType::F32, PatRange::Any},
    {"QDRMORG1X", kDjRMORG + 14, PatType::F32, PatRange::Any},
    {"QDRMORG1Y", kDjRMORG + 18, PatType::F32, PatRange::Any},
    {"QDRMORG1Z", kDjRMORG + 22, PatType::F32, PatRange::Any},
    {"QDRMSKA0X", kDjRMSKA + 1, PatType::F32, PatRange::Any},
    {"QDRMSKA0Y", kDjRMSKA + 5, PatType::F32, PatRange::Any},
    {"QDRMSKA0Z", kDjRMSKA + 9, PatType::F32, PatRange::Any},
    {"QDRMSKA1X", kDjRMSKA + 14, PatType::F32, PatRange::Any},
    {"QDRMSKA1Y", kDjRMSKA + 18, PatType::F32, PatRange::Any},
    {"QDRMSKA1Z", kDjRMSKA + 22, PatType::F32, PatRange::Any},
    {"QDDREHMPX", kDjDREHMP + 1, PatType::F32, PatRange::Any},
    {"QDDREHMPY", kDjDREHMP + 5, PatType::F32, PatRange::Any},
    {"QDDREHMPZ", kDjDREHMP + 9, PatType::F32, PatRange::Any},
    {"QDADREHWI", kDjADREHWI, PatType::F32, PatRange::Any},
    {"QDFREIGRZ", kDjFREIGRZ, PatType::F32, PatRange::Any},
    {"QDFREISCH", kDjFREISCH, PatType::F32, PatRange::Any},
    {"QDFREIREC", kDjFREIREC, PatType::Bool, PatRange::Any},
    {"QDGRKOAUT", kDjGRKOAUT, PatType::I16, PatRange::Any},
    {"QDGRKVORH", kDjGRKVORH, PatType::Bool, PatRange::Any},
    {"QDDNAMEIN", kDjDNAMEIN, PatType::Bool, PatRange::Any},
    {"QDVRANDKO", kDjVRANDKO, PatType::F32, PatRange::Any},
    {"QDSRANDKO", kDjSRANDKO, PatType::F32, PatRange::Any},
    {"QDVFROFFS", kDjVFROFFS, PatType::F32, PatRange::Any},
    {"QDVVORSER", kDjVVORSER, PatType::F32, PatRange::Any},
    {"QDVVERFAH", kDjVVERFAH, PatType::I16, PatRange::Choice3},
    {"QDVFRWZNR", kDjVFRWZNR, PatType::I16, PatRange::ToolSlot},
    {"QDVFRSLEN", kDjVFRSLEN, PatType::F32, PatRange::Any},
    {"QDVFRSCHS", kDjVFRSCHS, PatType::F32, PatRange::Any},
    {"QDVFREINW", kDjVFREINW, PatType::F32, PatRange::Any},
    {"QDVFRAUSZ", kDjVFRAUSZ, PatType::F32, PatRange::Any},
    {"QDVFRVERD", kDjVFRVERD, PatType::I16, PatRange::Any},
    {"QDVFRAPPR", kDjVFRAPPR, PatType::I16, PatRange::Any},
    {"QDVFRGEGE", kDjVFRGEGE, PatType::I16, PatRange::Any},
    {"QDVFRBAAB", kDjVFRBAAB, PatType::F32, PatRange::Any},
    {"QDVFRFRBA", kDjVFRFRBA, PatType::F32, PatRange::Any},
    {"QDVFRMITR", kDjVFRMITR, PatType::I16, PatRange::Any},
    {"QDVFRU180", kDjVFRU180, PatType::F32, PatRange::Any},
    {"QDVFRU000", kDjVFRU000, PatType::F32, PatRange::Any},
    {"QDVFRSCHZ", kDjVFRSCHZ, PatType::I16, PatRange::Choice3},
    {"QDVFKONFF", kDjVFKONFF, PatType::F32, PatRange::Any},
    {"QDSCHWZNR", kDjSCHWZNR, PatType::I16, PatRange::ToolSlot},
    {"QDSCHVERF", kDjSCHVERF, PatType::I16, PatRange::Choice3},
    {"QDSCHSLEN", kDjSCHSLEN, PatType::F32, PatRange::Any},
    {"QDSCHSCWI", kDjSCHSCWI, PatType::F32, PatRange::Any},
    {"QDSCHSTWY", kDjSCHSTWY, PatType::F32, PatRange::Any},
    {"QDSCHBAAB", kDjSCHBAAB, PatType::F32, PatRange::Any},
    {"QDSCHVERD", kDjSCHVERD, PatType::I16, PatRange::Any},
    {"QDFSCVERF", kDjFSCVERF, PatType::I16, PatRange::Choice3},
    {"QDFSCWZNR", kDjFSCWZNR, PatType::I16, PatRange::ToolSlot},
    {"QDFSCSLEN", kDjFSCSLEN, PatType::F32, PatRange::Any},
    {"QDFSCSCWI", kDjFSCSCWI, PatType::F32, PatRange::Any},
    {"QDFSCBAAB", kDjFSCBAAB, PatType::F32, PatRange::Any},
};

namespace {

// Plain byte addresses. The offsets need not be aligned for an f32 or i16, so the callers copy
// values with memcpy instead of reading through a cast pointer.
u8* FieldBytes(TDentalJobParams& job, const TDentalJobKey& k) { return reinterpret_cast<u8*>(&job) + k.offset; }
const u8* FieldBytes(const TDentalJobParams& job, const TDentalJobKey& k) {
    return reinterpret_cast<const u8*>(&job) + k.offset;
}

// Bytes a field fills in the record. A text takes its length byte and 255 characters whatever its
// length, so copying 256 bytes moves the whole field.
int FieldSize(PatType type) {
    switch (type) {
        case PatType::Str: return 256;
        case PatType::F32: return 4;
        case PatType::I16: return 2;
        case PatType::Bool: return 1;
    }
    return 0;
}

// Widens a field to f64 so that one range test serves the numeric types and the flags. A text
// gives 0, which says nothing about it; CheckDentalJobRanges skips texts before asking.
f64 FieldNumber(const TDentalJobParams& job, const TDentalJobKey& k) {
    const u8* p = FieldBytes(job, k);
    switch (k.type) {
        case PatType::F32: {
            f32 v;
            std::memcpy(&v, p, 4);
            return v;
        }
        case PatType::I16: {
            i16 v;
            std::memcpy(&v, p, 2);
            return v;
        }
        case PatType::Bool: return *p;
        case PatType::Str: break;
    }
    return 0;
}

// The text of an f32 field: four decimals in at least ten characters.
std::string PatFixedText(f32 v) {
    // Room enough for the largest f32: 39 digits, a sign, the point and four decimals make 45
    // characters.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%10.4f", f64(v));
    return buf;
}

// The value may follow its key without a blank, as in -1234.5, whose text -1234.5000 fills the ten
// places. The reader can still part them because a key is exactly nine characters long. A blank
// number of 3 becomes "QDBLANKNR  3".
std::string KeyLine(const TDentalJobParams& job, const TDentalJobKey& k) {
    std::string line = k.key;
    const u8* p = FieldBytes(job, k);
    switch (k.type) {
        case PatType::Str: {
            ShortStr s;
            std::memcpy(&s, p, sizeof s);
            line += " " + s.Str();
            break;
        }
        case PatType::F32: {
            f32 v;
            std::memcpy(&v, p, 4);
            line += PatFixedText(v);
            break;
        }
        case PatType::I16: {
            i16 v;
            std::memcpy(&v, p, 2);
            line += "  " + std::to_string(v);
            break;
        }
        case PatType::Bool: line += *p ? "  1" : "  0"; break;
    }
    return line + kPatLineEnd;
}

// Takes off spaces but no tabs, so a number with a tab in front of it fails the test in
// DecimalText.
std::string_view SkipBlanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return s;
}

// A decimal number: leading blanks, a sign, digits with an optional point
// and an optional exponent, nothing after it. No hexadecimal, no words.
bool DecimalText(std::string_view s, bool integer) {
    s = SkipBlanks(s);
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    // Digits on both sides of the point are counted together: ".5" and "5." pass, while a lone
    // sign or point has none and fails.
    std::size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (!integer && i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return false;
    // An exponent must bring at least one digit of its own, so "1e5" and "1E-3" pass and "1e" does
    // not.
    if (!integer && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exp = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++exp;
        if (exp == 0) return false;
    }
    // Whatever is left over makes the text no number, even a trailing blank: "12 " and "12mm" both
    // fail.
    return i == s.size();
}

// A real as f32: 0 when the text is no finite decimal number.
f32 RealOfText(std::string_view s) {
    // Text that is no number becomes 0, and the field's range then decides. With "abc", QDMATX___
    // must be above 0 and keeps its old value, while QDADREHWI takes any finite number and becomes
    // 0. Once this test has passed, the text holds at least one digit, so front() below has a
    // character to look at.
    if (!DecimalText(s, false)) return 0.0f;
    s = SkipBlanks(s);
    if (s.front() == '+') s.remove_prefix(1);  // from_chars takes no plus sign
    f64 d = 0;
    // from_chars expects a point as the decimal sign whatever the locale. It reports 1e400 as out
    // of range; 1e39 fits an f64 but not an f32 and is caught by the comparison with the f32
    // limit.
    const std::from_chars_result r = std::from_chars(s.data(), s.data() + s.size(), d);
    // Out of range is a fault of its own: no finite f32.
    if (r.ec != std::errc() || !std::isfinite(d) || std::fabs(d) > f64(std::numeric_limits<f32>::max())) return 0.0f;
    return f32(d);
}

// An integer: 0 when the text is no decimal integer in the 32-bit range.
i64 IntegerOfText(std::string_view s) {
    if (!DecimalText(s, true)) return 0;
    s = SkipBlanks(s);
    bool negative = false;
    if (s.front() == '+' || s.front() == '-') {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // The magnitude is gathered without its sign and given up above 2147483648, long before an i64
    // could overflow. That limit is one more than the largest i32, so that -2147483648 gets
    // through; the same digits without the minus fail the last test.
    i64 v = 0;
    for (char c : s) {
        v = v * 10 + (c - '0');
        if (v > i64(std::numeric_limits<i32>::max()) + 1) return 0;
    }
    v = negative ? -v : v;
    if (v < i64(std::numeric_limits<i32>::min()) || v > i64(std::numeric_limits<i32>::max())) return 0;
    return v;
}

// The match is exact, letter case and trailing underscores included. A key that occurs twice in a
// file is stored twice, so the later line wins if its value is accepted.
const TDentalJobKey* FindKey(std::string_view key) {
    for (const TDentalJobKey& k : kDentalJobKeys)
        if (key == k.key) return &k;
    return nullptr;
}

// Stores a value line into its field; false when the value is a fault and
// the field was left as it was.
bool StoreValue(TDentalJobParams& job, const TDentalJobKey& k, std::string_view value) {
    u8* p = FieldBytes(job, k);
    switch (k.type) {
        // A text is not refused: an empty value empties the field. The full 256 bytes are copied,
        // so no tail of the earlier text stays behind the new one.
        case PatType::Str: {
            const ShortStr s(SkipBlanks(value));
            std::memcpy(p, &s, sizeof s);
            return true;
        }
        case PatType::F32: {
            const f32 v = RealOfText(value);
            // Tested before the copy, so a refused value leaves the bytes of the field untouched.
            if (DentalValueRefused(k.range, v)) return false;
            std::memcpy(p, &v, 4);
            return true;
        }
        case PatType::I16: {
            const i64 n = IntegerOfText(value);
            // The range is tested on the full number, before it is cut to 16 bits. For a choice of
            // 1 to 3 the text 65537 is refused here; cut first, it would have become 1 and passed.
            if (DentalValueRefused(k.range, f64(n))) return false;
            // Stored in 16 bits, as the field holds it.
            const i16 v = i16(u16(u64(n) & 0xFFFFu));
            std::memcpy(p, &v, 2);
            return true;
        }
        // Just the number 1 sets the flag. Other numbers, words and an empty value clear it, and
        // none of them counts as refused.
        case PatType::Bool: *p = IntegerOfText(value) == 1 ? 1 : 0; return true;
    }
    return true;
}

// The byte sources of the reader: bytes in memory, or an open file read in
// blocks. Next gives -1 at the end.
struct MemorySource {
    std::string_view bytes;
    std::size_t pos = 0;
    // The byte goes through u8 so that 0xFF comes out as 255 and is not mistaken for the -1 that
    // marks the end. pos doubles as the count of bytes taken.
    int Next() { return pos < bytes.size() ? int(u8(bytes[pos++])) : -1; }
};

// Reads ahead in blocks of up to 4096 bytes, so the file position runs in front of the parser.
// consumed counts the bytes handed out, not those read, and ReadDentalJobParams uses it to put the
// position back. The TFile is only referred to and must stay open while the source is used.
struct FileSource {
    explicit FileSource(TFile& file) : f(file) {}
    TFile& f;
    std::string block;
    std::size_t pos = 0;
    std::size_t consumed = 0;
    bool ended = false;
    int Next() {
        if (pos == block.size()) {
            if (ended) return -1;
            block.assign(4096, '\0');
            i32 done = 0;
            // Asking for no more than what is left keeps the last, shorter block from looking like
            // a failed read.
            const i32 left = FileSize(f) - FilePos(f);
            if (left <= 0) {
                ended = true;
                return -1;
            }
            // CamError is cleared so that a value above 0 after the read can come from this read
            // alone. After a good read the earlier value returns; after a failed one the read
            // error stays set.
            const i32 before = CamError;
            CamError = 0;
            BlockRdL(f, block.data(), std::min<i32>(left, i32(block.size())), done);
            if (CamError > 0 || done <= 0) {
                // A byte that cannot be read ends the reading.
                CamError = kErrReadLn;
                LogCommand(0, "\" -> ReadStr()");
                ended = true;
                // With block and pos both emptied and ended set, a further call gives -1 again
                // instead of handing out bytes of the failed block.
                block.clear();
                pos = 0;
                return -1;
            }
            CamError = before;
            // Cut to what was really read; otherwise the zero bytes it was filled with would reach
            // the parser as file content.
            block.resize(std::size_t(done));
            pos = 0;
        }
        ++consumed;
        return int(u8(block[pos++]));
    }
};

// The rest of a line: up to its LF or the end, CR dropped, leading blanks
// skipped, at most kDentalValueMax characters kept. The blanks are skipped
// before counting: the writer puts one before every text, and a name of
// full length must come back whole.
template <class Source>
std::string RestOfLine(Source& src) {
    // Bytes past the kept length are still read up to the LF, so the next key starts at the
    // beginning of its line. Blanks at the end of the value are kept.
    std::string s;
    for (int c = src.Next(); c >= 0 && c != '\n'; c = src.Next())
        if (c != '\r' && !(s.empty() && c == ' ') && s.size() < kDentalValueMax) s.push_back(char(c));
    return s;
}

// Fills the job as the lines come in, so a caller that must not keep half a file passes a copy. A
// key is simply the next nine bytes, line ends included; a line with fewer than nine characters
// before its line end would therefore draw bytes of the following line into its key and put the
// reading out of step.
template <class Source>
TDentalJobRead ParseKeys(Source& src, TDentalJobParams& job) {
    TDentalJobRead r;
    for (;;) {
        char key[kDentalKeyLength];
        int got = 0;
        int c = 0;
        while (got < kDentalKeyLength && (c = src.Next()) >= 0) key[got++] = char(c);
        if (got < kDentalKeyLength) return r;  // the file ended before the end marker
        const std::string_view k(key, std::size_t(kDentalKeyLength));
        // The rest of the line is taken before the key is looked at. An unknown key's line is thus
        // passed over whole, and after the end marker the source stands behind its LF, where the
        // tool records begin.
        const std::string value = RestOfLine(src);
        if (k == kDentalJobEndKey) {
            r.endMarker = true;
            return r;
        }
        if (const TDentalJobKey* found = FindKey(k))
            if (!StoreValue(job, *found, value)) ++r.refused;
    }
}

}  // namespace

std::vector<int> DentalJobWriteOrder() {
    std::vector<int> order;
    for (int i = 0; i < kDentalJobKeyCount; ++i) order.push_back(i);
    // Looks the place up by key, so the exchange below still finds its two rows when the table
    // grows. Both keys are in the table, so the 0 at the end is not reached for them.
    const auto at = [](const char* key) {
        for (int i = 0; i < kDentalJobKeyCount; ++i)
            if (std::strcmp(kDentalJobKeys[i].key, key) == 0) return std::size_t(i);
        return std::size_t(0);
    };
    // The two rows are neighbours in the table, so exchanging them moves no other line. The reader
    // goes by key and does not depend on this order.
    std::swap(order[at("QDFSCVERF")], order[at("QDFSCWZNR")]);
    return order;
}

// Ends in a backslash, so a file name can be appended directly, as PrepareDentalJob does with
// Krone.STL.
std::string DentalModuleFolder() { return ProgramDir + "QDental\\"; }

std::string DentalJobText(const TDentalJobParams& job) {
    std::string text;
    for (int i : DentalJobWriteOrder()) text += KeyLine(job, kDentalJobKeys[i]);
    text += std::string(kDentalJobEndKey) + kPatLineEnd;
    return text;
}

// The text is built whole and written in one call. No result is returned; SaveDentalJobTo looks at
// CamError afterwards.
void WriteDentalJobParams(TFile& f, const TDentalJobParams& job) {
    const std::string text = DentalJobText(job);
    i32 done = 0;
    BlockWrL(f, text.data(), i32(text.size()), done);
}

TDentalJobRead ParseDentalJobText(std::string_view bytes, TDentalJobParams& job) {
    MemorySource src{bytes};
    TDentalJobRead r = ParseKeys(src, job);
    // Without an end marker the parser has run to the end, and this is the length of all the
    // bytes.
    r.consumed = src.pos;
    return r;
}

bool ReadDentalJobParams(TFile& f, TDentalJobParams& job, i32* refused) {
    // The text need not begin at the start of the file, and block reading leaves the position too
    // far on. If the text starts at 0 and takes 2500 bytes, the first block may already hold tool
    // records; the seek goes back to 0 + 2500. Without a marker the position stays where the
    // reading stopped.
    const i32 start = FilePos(f);
    FileSource src(f);
    const TDentalJobRead r = ParseKeys(src, job);
    if (refused) *refused = r.refused;
    // The tool block starts right after the end-marker line.
    if (r.endMarker) Seek(f, start + i32(src.consumed));
    return r.endMarker;
}

bool DentalValueRefused(TDentalRange range, f64 v) {
    // Infinity and not-a-number are refused even for a field that takes anything. Text values
    // arrive here finite, since RealOfText turns such input into 0; this test matters for fields
    // checked straight from a stored record.
    if (!std::isfinite(v)) return true;
    switch (range) {
        case PatRange::Any: return false;
        // The lower limit is the f32 nearest to 0.005, which lies slightly below the f64 0.005.
        // With the f64 as the limit, a field set to exactly 0.005 would be refused.
        case PatRange::CellSize: return !(v >= f64(0.005f) && v <= 1.0);
        case PatRange::ToolSlot: return !(v >= 0 && v <= kToolSlots - 1);
        case PatRange::Choice3: return !(v >= 1 && v <= 3);
        case PatRange::BlankNumber: return !(v >= -1 && v <= 6);
        case PatRange::BlankForm: return !(v >= 1 && v <= 2);
        case PatRange::Positive: return !(v > 0);
        case PatRange::NotNegative: return !(v >= 0);
    }
    return false;
}

// The replacement is copied without a test of its own, so previous must already hold allowed
// values. PrepareDentalJob passes the factory defaults.
i32 CheckDentalJobRanges(TDentalJobParams& job, const TDentalJobParams& previous) {
    i32 n = 0;
    for (const TDentalJobKey& k : kDentalJobKeys) {
        if (k.type == PatType::Str || !DentalValueRefused(k.range, FieldNumber(job, k))) continue;
        std::memcpy(FieldBytes(job, k), FieldBytes(previous, k), std::size_t(FieldSize(k.type)));
        ++n;
    }
    return n;
}

bool SaveDentalJobTo(const std::string& fileName, const TDentalJobParams& job) {
    // The whole tool table is read although just its first 840 bytes, slots 0 to 5, go into the
    // file. This happens before the file is opened for writing.
    std::vector<u8> table(static_cast<std::size_t>(kToolTableSize));
    ReadParamRecord(kToolTableRecord, table.data(), kToolTableSize);
    return WriteBeside(fileName, [&](TFile& out) {
        WriteDentalJobParams(out, job);
        i32 done = 0;
        // The tools are not written after a failed text write. A short tool block also counts as
        // failure, because the loader would refuse such a file.
        if (CamError <= 0) BlockWrL(out, table.data(), kDentalToolBlockSize, done);
        return CamError <= 0 && done == kDentalToolBlockSize;
    });
}

namespace {

// The six dental tools a slot gets when it is incomplete at workspace entry.
struct TDentalDefaultTool {
    const char* name;
    f32 radius, feed, plunge;
    i32 speed;
    u16 station;
};
// The position in the list is the tool slot. The first row reads: radius 1.5, feed 0.9, plunge
// feed 0.3, speed 30000, station 1. The escape \xe4 puts one byte into the name, whatever encoding
// this source is saved in.
constexpr TDentalDefaultTool kDentalDefaultTools[kDentalToolCount] = {
    {"Vorfr\xe4sen", 1.5f, 0.9f, 0.3f, 30000, 1},   {"Schlichten", 0.5f, 1.7f, 1.7f, 30000, 2},
    {"Feinschlicht.", 0.4f, 0.6f, 0.6f, 40000, 3},  {"Vorfr\xe4sen 1", 1.0f, 0.3f, 0.3f, 30000, 2},
    {"Schlichten 1", 0.5f, 0.7f, 0.7f, 30000, 5},   {"Feinschlicht.", 0.4f, 0.6f, 0.6f, 40000, 6},
};

void LogRefusedValues(i32 refused) {
    if (refused <= 0) return;
    // The log exists while the workspace runs; a job read without it is
    // not logged.
    if (!FileExistsWild(DentalWorkLogName())) return;
    AppendWorkLog("Werte verworfen = " + std::to_string(refused));
}

// Takes the whole tool records of block into slots 0..5 of the table; a
// record that cannot be a tool keeps its slot.
void TakeToolBlock(const std::string& block, TDentalJobLoadResult& result) {
    // Read whole because it is also written back whole: the slots from 6 on and the refused ones
    // must return with what they held.
    TToolTable table;
    ReadParamRecord(kToolTableRecord, &table, kToolTableSize);
    const int whole = int(std::min<std::size_t>(block.size() / sizeof(TToolRecord), kDentalToolCount));
    for (int slot = 0; slot < whole; ++slot) {
        TToolRecord t;
        std::memcpy(&t, block.data() + std::size_t(slot) * sizeof(TToolRecord), sizeof t);
        // The record is raw bytes from a file, so its name length is checked first; a length byte
        // above 40 refuses the tool before its other fields are judged.
        if (t.Nam.len > 40 || ToolRecordImplausible(t)) {
            result.toolsKept.push_back(slot);
            continue;
        }
        table.slots[slot] = t;
        ++result.toolsTaken;
    }
    WriteParamRecord(kToolTableRecord, &table, kToolTableSize);
}

}  // namespace

TDentalJobLoadResult LoadDentalJobFrom(const std::string& fileName, TDentalJobParams& job) {
    TDentalJobLoadResult result;
    if (FileSizeOf(fileName) < kDentalToolBlockSize) {
        result.state = TDentalJobLoad::TooShort;
        ShowInfo(MessageText(kMsgDentalJobIncomplete, -39));
        return result;
    }
    TFile f;
    Assign(f, fileName);
    // A record size of 1 makes positions and sizes count in bytes, which the seek behind the end
    // marker relies on.
    Reset(f, 1, 0);
    if (!f.IsOpen()) return result;
    // A file without its end marker is cut short or no job file: nothing of
    // it is taken.
    TDentalJobParams read = job;
    // The reading starts from a copy of the current job, so keys the file lacks keep the current
    // values, and a file given up later leaves the caller's job as it was.
    const bool marker = ReadDentalJobParams(f, read, &result.refusedValues);
    // The tool block is read whole before anything is taken: a file cut
    // inside it would leave slots with tools it did not name.
    std::string block(std::size_t(kDentalToolBlockSize), '\0');
    i32 done = 0;
    const i32 size = marker ? FileSize(f) : 0;
    const i32 at = marker ? FilePos(f) : 0;
    // The position stands behind the end marker's line. Bytes after the 840 of the tool block are
    // allowed and ignored; with fewer left nothing is read, done stays 0 and the file counts as
    // cut.
    if (marker && size - at >= kDentalToolBlockSize) BlockRdL(f, block.data(), kDentalToolBlockSize, done);
    const bool whole = marker && done == kDentalToolBlockSize;
    result.state = !marker ? TDentalJobLoad::NoEndMarker : whole ? TDentalJobLoad::Loaded : TDentalJobLoad::ToolsCut;
    Close(f);
    if (!whole) {
        ShowInfo(MessageText(kMsgDentalJobIncomplete, -39));
        return result;
    }
    // Set before the copy, so the working job and the stored record both carry the name of the
    // file.
    read.PATNAME = fileName;
    job = read;
    WriteDentalJobRecord(job);
    TakeToolBlock(block, result);
    LogRefusedValues(result.refusedValues);
    // The file counts as loaded even when single tools were refused; the box then names their
    // slots. For slots 2 and 5 the list reads "2, 5".
    if (!result.toolsKept.empty()) {
        std::string slots;
        for (int s : result.toolsKept) slots += (slots.empty() ? "" : ", ") + std::to_string(s);
        ShowInfo(MessageText(kMsgDentalJobIncomplete, -39) + "\r\n" + MessageText(kMsgDentalToolNumber, -39) + ": " +
                 slots);
    }
    return result;
}

void SetDefaultDentalTool(i16 slot, std::string_view name, i32 spindleSpeed, f32 radius, f32 feed, f32 plungeFeed,
                          u16 station) {
    TToolRecord t;
    GetTool(t, slot);
    // A complete tool stays as the user set it. An incomplete one is replaced together with the
    // fields that were filled in, such as its name and feeds.
    if (ToolMissingFields(t, 30) == 0) return;
    InitToolRecord(t, 0);
    t.Nam = name;
    t.FEt = 0.0f;
    t.Off = 1.0f;
    t.FrK = radius;
    t.SnR = 1.5f;
    t.VXY = feed;
    t.EVZ = plungeFeed;
    t.Spd = f32(spindleSpeed);
    t.WSt = station;
    t.colour = LayerColor(slot);
    PutTool(t, slot);
}

// The changes to the job stay in the working copy: record 75 is not written here. Refilled tools,
// however, go to the tool table at once.
void PrepareDentalJob(TDentalJobParams& job) {
    ReadDentalJobRecord(job);
    // A damaged record keeps the factory values where it holds faults.
    TDentalJobParams defaults;
    // The defaults come as a byte image of the record and must supply at least as many bytes as
    // the structure has.
    const std::vector<u8> bytes = DentalJobDefaults();
    std::memcpy(&defaults, bytes.data(), sizeof defaults);
    LogRefusedValues(CheckDentalJobRanges(job, defaults));
    job.RMORG.min.kind = 0;
    job.RMSKA.min.kind = 0;
    for (int slot = 0; slot < kDentalToolCount; ++slot) {
        const TDentalDefaultTool& t = kDentalDefaultTools[slot];
        SetDefaultDentalTool(i16(slot), t.name, t.speed, t.radius, t.feed, t.plunge, t.station);
    }
    const std::string crown = DentalModuleFolder() + "Krone.STL";
    // An existing model name is kept, and without the crown file the name stays empty. When the
    // crown is taken, GRENZKO is emptied with it so that no earlier entry stays beside the new
    // model.
    if (job.STLNAME.Empty() && FileExistsWild(crown)) {
        job.STLNAME = crown;
        job.GRENZKO = "";
    }
}

}  // namespace quor
