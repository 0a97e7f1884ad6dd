// The .QZE format without file access: header values, glyph table, kerning
// classes and pairs, font file names and building a font in memory.
#include <cstring>

#include "fonts/QzeFont.h"

namespace quor {

namespace {

constexpr double kFontValue = 180900000.0;

struct KernPairRow {
    char first;
    // Index before this row's first pair, so a pair's index is base + position + 1. A starts at 0
    // and has eight partners, so F carries 7 and starts at 8; adding a partner shifts the bases of
    // the later rows.
    int base;
    const char* seconds;
};

const KernPairRow kKernPairs[] = {
    {'A', -1, "'TVWYvwy"},
    {'F', 7, ",.A"},
    {'L', 10, "'TVWYy"},
    {'O', 16, "T"},
    {'P', 17, ",.A"},
    {'R', 20, "TVWY"},
    {'T', 24, ",-.:;AOacejorsuwy"},
    {'V', 41, ",-.:;Aaejoruy"},
    {'W', 54, ",-.Aaejoruy"},
    {'Y', 65, ",-.:;Aaejopquv"},
    {'f', 79, "'"},
    {'r', 80, "',-."},
    {'v', 84, ",."},
    {'w', 86, ",."},
    {'y', 88, ",."},
    {'\'', 90, "s"},
};

// Appends hundredths of a unit as a signed 16-bit value, low byte first: -1.0 becomes -100 and is
// stored as 9C FF. Values beyond the 16-bit range are clamped.
void PutI16(std::vector<u8>& v, double value) {
    i16 n = ClampI16(Round64(value * 100.0));
    v.push_back(u8(u16(n) & 0xFF));
    v.push_back(u8(u16(n) >> 8));
}

}  // namespace

void InitFontHeader(TQzeHeader& header) {
    header = TQzeHeader{};
    header.signature = "Tekvol";
    header.fontValue = EncodeReal48(kFontValue);
    header.fontByte = 1;
    header.fontName = "KeinName";
    header.kernFactor = 0;
    header.fontValueReciprocal = EncodeReal48(1.0 / kFontValue);
}

TQzeGlyphEntry* GlyphEntry(TQzeHeader& header, int c) {
    if (c < kFirstGlyphCode || c > 256) return nullptr;
    return &header.glyphs[c - kFirstGlyphCode];
}

const TQzeGlyphEntry* GlyphEntry(const TQzeHeader& header, int c) {
    if (c < kFirstGlyphCode || c > 256) return nullptr;
    return &header.glyphs[c - kFirstGlyphCode];
}

i32 GlyphDataSize(const TQzeHeader& header) {
    TQzeGlyphEntry e;
    // Copied out bytewise because the packed 6-byte entries give no alignment guarantee for the
    // offset.
    std::memcpy(&e, &header.glyphs[256 - kFirstGlyphCode], sizeof e);
    return e.offset;
}

bool HeaderGlyphPresent(const TQzeHeader& header, int c) {
    if (c < kFirstGlyphCode || c > 255) return false;
    TQzeGlyphEntry a, b;
    std::memcpy(&a, GlyphEntry(header, c), sizeof a);
    std::memcpy(&b, GlyphEntry(header, c + 1), sizeof b);
    // A glyph's length is the distance to the next entry's offset, which is why entry 256 has to
    // exist for code 255. A code with an advance but no ops, such as a blank, counts as absent.
    return b.offset > a.offset;
}

// The classes run from 1 to 77 without a gap, one per code: digits take 5..14, capitals 19..44,
// small letters 45..70. 'C' gives 19 + 2 = 21.
u8 KernClass(int code) {
    switch (code) {
        case '!': return 1;
        case ',': return 2;
        case '.': return 3;
        case '/': return 4;
        case ':': return 15;
        case ';': return 16;
        case '=': return 17;
        case '?': return 18;
        case 0x81: return 71;  // u umlaut
        case 0x84: return 72;  // a umlaut
        case 0x8E: return 73;  // A umlaut
        case 0x94: return 74;  // o umlaut
        case 0x99: return 75;  // O umlaut
        case 0x9A: return 76;  // U umlaut
        case 0xE1: return 77;  // sharp s
        default: break;
    }
    if (code >= '0' && code <= '9') return u8(5 + code - '0');
    if (code >= 'A' && code <= 'Z') return u8(19 + code - 'A');
    if (code >= 'a' && code <= 'z') return u8(45 + code - 'a');
    return 0;
}

void FillKernClassMap(TKerningTable& table) {
    for (int c = kFirstGlyphCode; c <= 256; ++c) table.classMap[c - kFirstGlyphCode] = KernClass(c);
}

i16 KernPairIndex(u8 first, u8 second) {
    for (const KernPairRow& row : kKernPairs) {
        if (u8(row.first) != first) continue;
        const char* p = std::strchr(row.seconds, char(second));
        // strchr also finds the terminating zero, so a second code of 0 must be refused: for F it
        // would give 7 + 3 + 1 = 11, the index of the first L pair.
        if (second == 0 || p == nullptr) return -1;
        return i16(row.base + int(p - row.seconds) + 1);
    }
    return -1;
}

std::string FontFileName(std::string_view name) {
    std::string s(name);
    // With a dot present, the folder and the last extension go first; the cut at the first
    // remaining dot follows below. C:\X\A.B.QZE becomes A.B and then A.
    if (s.find('.') != std::string::npos) {
        std::size_t slash = s.find_last_of("\\/:");
        if (slash != std::string::npos) s.erase(0, slash + 1);
        std::size_t dot = s.rfind('.');
        if (dot != std::string::npos) s.erase(dot);
    }
    std::size_t dot = s.find('.');
    if (dot != std::string::npos) s.erase(dot);
    if (s.size() > 12) s.resize(12);
    if (s.empty()) return "G1500010.QZE";
    return s + ".QZE";
}

void InitFontBuilder(TQzeFontBuilder& b, std::string_view fontName) {
    InitFontHeader(b.header);
    b.header.fontName = fontName;
    for (auto& g : b.glyphBytes) g.clear();
}

void BuilderSetAdvance(TQzeFontBuilder& b, int c, double width) {
    TQzeGlyphEntry* e = GlyphEntry(b.header, c);
    if (e == nullptr || c > 255) return;
    i64 v = Round64(width * 100.0);
    u16 adv = u16(v < 0 ? 0 : (v > 65535 ? 65535 : v));
    std::memcpy(&e->advance, &adv, sizeof adv);
}

void BuilderMove(TQzeFontBuilder& b, int c, double x, double y) {
    if (c < kFirstGlyphCode || c > 255) return;
    std::vector<u8>& g = b.glyphBytes[c - kFirstGlyphCode];
    // Op byte 11 starts a stroke and 10 in BuilderLine continues it; either is followed by x and
    // y, five bytes in all.
    g.push_back(11);
    PutI16(g, x);
    PutI16(g, y);
}

void BuilderLine(TQzeFontBuilder& b, int c, double x, double y) {
    if (c < kFirstGlyphCode || c > 255) return;
    std::vector<u8>& g = b.glyphBytes[c - kFirstGlyphCode];
    g.push_back(10);
    PutI16(g, x);
    PutI16(g, y);
}

std::string FontImage(TQzeFontBuilder& b) {
    std::string data;
    // The loop runs through 256 to store the end of the data there. A code without ops gets the
    // same offset as its successor: with 33 holding 10 bytes and 32 none, the offsets start 0, 0,
    // 10.
    for (int c = kFirstGlyphCode; c <= 256; ++c) {
        i32 off = i32(data.size());
        std::memcpy(&GlyphEntry(b.header, c)->offset, &off, sizeof off);
        if (c <= 255) {
            const std::vector<u8>& g = b.glyphBytes[c - kFirstGlyphCode];
            data.append(reinterpret_cast<const char*>(g.data()), g.size());
        }
    }
    std::string out(reinterpret_cast<const char*>(&b.header), sizeof b.header);
    return out + data;
}

}  // namespace quor
