/*
 * Turns outlines from installed TrueType or CFF faces and from Type 1 files into .QZE font images,
 * each a header of offsets and advances for characters 32 to 255 followed by the packed glyph
 * records. For installed faces, one group of functions lists families and styles as tab-separated
 * text, and another fills a TImportGlyphSet, normalises it in place and packs it; left edges must
 * be shifted before packing, because advances are measured from x = 0. For Type 1,
 * ConvertType1Font runs the whole chain on one TType1Font: check the encrypted part, read names
 * and boxes, attach outlines by glyph name, then write one or two fonts. Codes and counters left
 * in that structure tell the caller what was dropped.
 */
#include "fonts/FontImport.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <utility>

#include "fonts/GlyphExchange.h"
#include "fonts/QzeFont.h"
#include "foundation/base/CamState.h"
#include "platform/PascalFile.h"

namespace quor {

namespace {

// Both codes of a pair trade places in the glyph set. No code occurs twice, so the order of the
// pairs does not matter and a second swap restores the set.
constexpr int kImportUmlautSwap[7][2] = {{228, 132}, {246, 148}, {252, 129}, {196, 142}, {214, 153}, {220, 154}, {223, 225}};

// The host path of a system path (names matched without regard to case).
std::string ImportOsPath(const std::string& name, bool forCreate) {
    // An empty result means the path could not be resolved. The readers then fail to open it and
    // report the file as absent, and T1WriteFile tests for it before writing.
    std::string os;
    if (sys::ToOsPath(name, forCreate, os) != 0) return std::string();
    return os;
}

// The ok flag separates a file that cannot be opened from one that is merely empty, since both
// return an empty string.
std::string ImportReadWhole(const std::string& path, bool& ok) {
    std::ifstream in(ImportOsPath(path, false), std::ios::binary);
    ok = bool(in);
    if (!ok) return std::string();
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool ImportFileExists(const std::string& path) {
    std::ifstream in(ImportOsPath(path, false), std::ios::binary);
    return bool(in);
}

}  // namespace

// Returns the number of records, 0 for nothing to draw, or the negative result of LoadOutline
// unchanged. Glyph 0 stands for a missing character, so it gives 0 instead of the placeholder box.
// The buffer must have room for p.capacity records.
int ReadGlyphOutline(const TTFParRec& p) {
    if (p.face == nullptr || p.buffer == nullptr || p.code < 0 || p.code > 255) return 0;
    const u32 glyph = p.face->GlyphOfCp1252(u8(p.code));
    if (glyph == 0) return 0;
    std::vector<outline::OutlinePoint> points;
    const int n = p.face->LoadOutline(glyph, points, p.capacity);
    if (n <= 0) return n;
    for (int i = 0; i < n; ++i) p.buffer[i] = TVectorRecord{points[std::size_t(i)].kind, f32(points[std::size_t(i)].x), f32(points[std::size_t(i)].y), 0.0f};
    return n;
}

// Field 0 is the text before the first tab: in "1000", tab, "0", tab, "2048", n = 2 gives "2048".
// A field past the end returns an empty string, just like a field that is present but empty.
std::string ImportInfoField(std::string_view info, int n) {
    std::size_t start = 0;
    for (int i = 0; i < n; ++i) {
        const std::size_t tab = info.find('\t', start);
        if (tab == std::string_view::npos) return std::string();
        start = tab + 1;
    }
    const std::size_t end = info.find('\t', start);
    return std::string(info.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

// Codes outside 32 to 255 are clamped, not refused, so code 10 reaches the slot of the blank and
// writing through it changes that glyph.
std::vector<TVectorRecord>& ImportGlyph(TImportGlyphSet& set, int code) { return set.glyph[std::clamp(code, 32, 255) - 32]; }
const std::vector<TVectorRecord>& ImportGlyph(const TImportGlyphSet& set, int code) { return set.glyph[std::clamp(code, 32, 255) - 32]; }

void ReadFaceGlyphs(const TTFParRec& request, TImportGlyphSet& set) {
    std::vector<TVectorRecord> buffer(std::size_t(request.capacity) + 1);
    TTFParRec p = request;
    p.buffer = buffer.data();
    for (int c = 32; c <= 255; ++c) {
        p.code = c;
        const int n = ReadGlyphOutline(p);
        // The slot is cleared before the result is looked at, so a set used for a second face
        // keeps no outline of the first. Only negative results count as left out; a character the
        // face lacks just stays empty.
        std::vector<TVectorRecord>& g = ImportGlyph(set, c);
        g.clear();
        if (n > 0) g.assign(buffer.begin(), buffer.begin() + n);
        if (n < 0) ++set.leftOut;
    }
}

double ImportCapHeight(const TImportGlyphSet& set) {
    const std::vector<TVectorRecord>& e = ImportGlyph(set, 'E');
    const std::vector<TVectorRecord>& f = ImportGlyph(set, 'F');
    // E is measured only when it has more records than F; on a tie F is taken.
    const std::vector<TVectorRecord>& chosen = f.size() < e.size() ? e : f;
    double cap = 1000;
    if (chosen.size() > 3) {
        double top = -1;
        ForEachFlattenedPoint(chosen, [&](double, double y) { top = std::max(top, y); });
        cap = top;
    }
    // Covers an outline of three records or fewer as well as an implausibly low one, so the result
    // is at least 10 and can be used as a divisor.
    if (cap < 10) cap = 1000;
    return cap;
}

// Scaling is about the origin, so the baseline stays at y = 0 while left and right edges move in
// proportion.
void ScaleImportGlyphs(TImportGlyphSet& set, double factor) {
    for (auto& g : set.glyph)
        for (TVectorRecord& r : g) {
            r.x = f32(r.x * factor);
            r.y = f32(r.y * factor);
        }
}

void SwapImportUmlauts(TImportGlyphSet& set) {
    for (const auto& pair : kImportUmlautSwap) std::swap(ImportGlyph(set, pair[0]), ImportGlyph(set, pair[1]));
}

// Moves each glyph so that its leftmost point on or above the baseline lies at x = 0. Parts below
// the baseline do not count: with a stem at 50 and a tail reaching -100 the shift is 50, and the
// tail ends at -150.
void ShiftImportLeftEdges(TImportGlyphSet& set) {
    for (auto& g : set.glyph) {
        double left = 9999;
        ForEachFlattenedPoint(g, [&](double x, double y) {
            if (y >= -0.1) left = std::min(left, x);
        });
        // 9999 means no point qualified, as for an empty glyph or one lying wholly below the
        // baseline; such glyphs stay where they are.
        if (left == 0 || left == 9999) continue;
        for (TVectorRecord& r : g) r.x = f32(r.x - left);
    }
}

std::vector<u8> ImportedFontImage(const TImportGlyphSet& set, std::string_view fontName) {
    TQzeHeader header;
    InitFontHeader(header);
    header.fontName = fontName.substr(0, 32);
    std::vector<u8> data;
    u16 advances[kImportGlyphSlots] = {};
    for (int c = 32; c <= 255; ++c) {
        const std::vector<TVectorRecord>& g = ImportGlyph(set, c);
        // Offsets count from the start of the glyph data, not of the file. An empty glyph stores
        // the offset its successor will also get, so its length comes out as zero.
        const i32 offset = i32(data.size());
        std::memcpy(&GlyphEntry(header, c)->offset, &offset, 4);
        if (g.empty()) continue;
        for (const TVectorRecord& r : g) GlyphRecordToOp(r, data);
        double right = -1;
        ForEachFlattenedPoint(g, [&](double x, double) { right = std::max(right, x); });
        // The advance is 100 times the rightmost x, so 7.25 is stored as 725. A glyph with nothing
        // right of the origin is held at 0, and the upper clamp keeps the value within 16 bits.
        advances[c - 32] = u16(std::clamp<double>(std::round(100.0 * right), 0, 65535));
    }
    const i32 end = i32(data.size());
    // Entry 256 is the end mark: without it the length of character 255 could not be found from
    // the offsets.
    std::memcpy(&GlyphEntry(header, 256)->offset, &end, 4);
    // The blank normally has no outline and would keep advance 0, so it takes the width of E. This
    // must follow the loop that measures E and precede the copy into the header.
    advances[0] = advances['E' - 32];
    for (int c = 32; c <= 255; ++c) std::memcpy(&GlyphEntry(header, c)->advance, &advances[c - 32], 2);
    std::vector<u8> image(reinterpret_cast<const u8*>(&header), reinterpret_cast<const u8*>(&header) + kQzeHeaderSize);
    image.insert(image.end(), data.begin(), data.end());
    return image;
}

// Drops blanks, control characters, dots and characters not allowed in file names, then shortens
// the family so that a suffix of up to 12 characters always fits. "DejaVu Sans Condensed" with
// suffix "B" has room for 11 and gives "DejaVuSansCB.QZE". Different families can end up with the
// same name.
std::string ImportFontFileName(std::string_view family, std::string_view suffix) {
    std::string name;
    for (char ch : family) {
        const u8 b = u8(ch);
        if (b <= 32 || std::strchr("\\/:*?\"<>|.", ch) != nullptr) continue;
        name += ch;
    }
    const std::size_t room = 12 - std::min<std::size_t>(suffix.size(), 12);
    if (name.size() > room) name.resize(room);
    return name + std::string(suffix) + ".QZE";
}

// ---- installed fonts ----

namespace {

// This index is also the position in the four-character flag string: regular, bold, italic, bold
// italic.
int ImportStyleIndex(bool bold, bool italic) { return bold ? (italic ? 3 : 1) : (italic ? 2 : 0); }

}  // namespace

// The two lists run in parallel. A style line is four flags followed by five tab-led fields for
// each style whose flag is 1: charset, units per em, ascender minus descender, file and face
// index.
void EnumerateTrueTypeFonts(const std::vector<outline::InstalledFont>& fonts, std::vector<std::string>& families,
                            std::vector<std::string>& styles) {
    families.clear();
    styles.clear();
    std::map<std::string, T_FontInfo> byFamily;
    for (const outline::InstalledFont& f : fonts) {
        if (f.format != "TrueType" && f.format != "CFF") continue;
        T_FontInfo& info = byFamily[f.family];
        info.family = f.family;
        if (info.variants.size() < 1024) info.variants.push_back(f);
        info.count = i32(info.variants.size());
    }
    for (auto& [family, info] : byFamily) {
        std::string flags = "0000";
        std::string fields[4];
        // A regular-looking style name wins over other faces of the same
        // weight and slant (DejaVu Sans before DejaVu Sans Condensed).
        std::sort(info.variants.begin(), info.variants.end(), [](const outline::InstalledFont& a, const outline::InstalledFont& b) {
            // Shorter style names come first, so "Bold" is tried before "Condensed Bold"; the file
            // name settles ties and keeps the choice repeatable.
            return std::make_pair(a.style.size(), a.file) < std::make_pair(b.style.size(), b.file);
        });
        for (const outline::InstalledFont& v : info.variants) {
            const int s = ImportStyleIndex(v.bold, v.italic);
            if (flags[std::size_t(s)] == '1') continue;
            outline::Face face;
            std::string error;
            // A face that does not open leaves its flag at 0, so the next variant of the same
            // style still gets its turn.
            if (!face.Open(v.file, v.index, error)) continue;
            flags[std::size_t(s)] = '1';
            const int charset = face.GlyphOfCp1252('A') == 0 && face.GlyphOfCp1252(0x41) == 0 ? 2 : 0;
            fields[s] = "\t" + std::to_string(charset) + "\t" + std::to_string(face.UnitsPerEm()) + "\t" +
                        std::to_string(face.Ascender() - face.Descender()) + "\t" + v.file + "\t" + std::to_string(v.index);
        }
        // A family without a single usable face is left out of both lists, which keeps their
        // indexes matched.
        if (flags == "0000") continue;
        families.push_back(family);
        // Absent styles contribute nothing, so the fields of later styles close up. A reader has
        // to count the flags set before a style to find its fields, as BuildFontEntries does.
        styles.push_back(flags + fields[0] + fields[1] + fields[2] + fields[3]);
    }
}

void EnumerateTrueTypeFonts(std::vector<std::string>& families, std::vector<std::string>& styles) {
    EnumerateTrueTypeFonts(outline::ListInstalledFonts(), families, styles);
}

std::vector<TFontListEntry> BuildFontEntries(const std::vector<std::string>& families, const std::vector<std::string>& styles) {
    std::vector<TFontListEntry> entries;
    static constexpr const char* kCodes[4] = {"N ", "NI", "B ", "BI"};
    // Entries are listed regular, italic, bold, bold italic, while the flags hold bold before
    // italic; this table translates between the two orders.
    static constexpr int kFlagOf[4] = {0, 2, 1, 3};
    for (std::size_t i = 0; i < families.size() && i < styles.size() && i < 10000; ++i) {
        // On Windows a leading @ marks the vertical-writing variant of a font that is listed under
        // its plain name too.
        if (!families[i].empty() && families[i][0] == '@') continue;
        const std::string& line = styles[i];
        if (line.size() < 4) continue;
        // The per-style fields in flag order, five each.
        for (int k = 0; k < 4; ++k) {
            const int flag = kFlagOf[k];
            if (line[std::size_t(flag)] != '1') continue;
            int before = 0;
            for (int j = 0; j < flag; ++j) before += line[std::size_t(j)] == '1';
            std::string info;
            // For flags "1101" and flag 3, two styles come before, so the fields read are 11 to
            // 15. The text built starts and ends with a tab, so ImportInfoField finds the same
            // five fields at 1 to 5.
            for (int f = 0; f < 5; ++f) info += "\t" + ImportInfoField(line, 1 + before * 5 + f);
            entries.push_back({families[i] + "\t" + kCodes[k], info + "\t"});
        }
    }
    return entries;
}

// The inverse of the two-letter codes in BuildFontEntries, blanks included: "B" without its blank
// is not recognised and, like any other text, gives the regular flags.
std::string StyleFlags(std::string_view style) {
    if (style == "B ") return "0100";
    if (style == "NI") return "0010";
    if (style == "BI") return "0001";
    return "1000";
}

// Works byte by byte on Windows-1252 text and never changes the length, which the prefix
// comparison in FindFontEntry depends on.
std::string FontSearchUpper(std::string_view s) {
    std::string out(s);
    for (char& ch : out) {
        const u8 b = u8(ch);
        if (b >= 'a' && b <= 'z') ch = char(b - 32);
        else if (b == 0xE4) ch = char(0xC4);
        else if (b == 0xF6) ch = char(0xD6);
        else if (b == 0xFC) ch = char(0xDC);
    }
    return out;
}

// Returns the first entry in list order that begins with the typed text, ignoring case. Empty text
// would match every entry, so it is answered with -1 first.
int FindFontEntry(const std::vector<TFontListEntry>& entries, std::string_view typed) {
    if (typed.empty()) return -1;
    const std::string t = FontSearchUpper(typed);
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (FontSearchUpper(std::string_view(entries[i].display).substr(0, t.size())) == t) return int(i);
    return -1;
}

// ---- Type 1 ----

u8 DecryptType1Byte(u8 cipher, u16& r) {
    // The key moves on with the cipher byte, not the plain one, so bytes must be passed in order
    // with the same r. With r = 256 and cipher 3, the plain byte is 2 and r becomes 12550 after
    // the cut to 16 bits.
    const u8 plain = u8(cipher ^ (r >> 8));
    r = u16((u32(cipher) + r) * 52845u + 22719u);
    return plain;
}

namespace {

// A decimal number after blanks, read up to a blank, CR, LF or ";" (at
// most 7 characters); false when it is none.
bool T1ReadNumber(std::string_view s, std::size_t& pos, long& value) {
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t')) ++pos;
    std::string token;
    while (pos < s.size() && token.size() < 7 && s[pos] != ' ' && s[pos] != '\r' && s[pos] != '\n' && s[pos] != ';') token += s[pos++];
    if (token.empty()) return false;
    char* end = nullptr;
    value = std::strtol(token.c_str(), &end, 10);
    // "250.5" returns false yet leaves 250 in value; the AFM reader ignores the result for codes,
    // widths and boxes and so works with the whole part. An empty token leaves value as it was.
    return end != nullptr && *end == '\0';
}

std::string T1ReadToken(std::string_view s, std::size_t& pos, std::size_t limit) {
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t')) ++pos;
    std::string token;
    while (pos < s.size() && token.size() < limit && s[pos] != ' ' && s[pos] != ';' && s[pos] != '\r' && s[pos] != '\n' && s[pos] != '\t')
        token += s[pos++];
    return token;
}

// On success pos stands just behind the character found; on failure it is unchanged.
bool T1Seek(std::string_view s, std::size_t& pos, char ch) {
    const std::size_t at = s.find(ch, pos);
    if (at == std::string_view::npos) return false;
    pos = at + 1;
    return true;
}

// An empty name is what marks a slot as free, so a slot counts as taken only once a name has been
// stored in it.
int T1FreeOverflow(const TType1Font& font) {
    for (int i = kType1Overflow; i < kType1TableSize; ++i)
        if (font.table[i].name.Empty()) return i;
    return -1;
}

int T1FindName(const TType1Font& font, const std::string& name, int from, int to) {
    for (int i = from; i < to; ++i)
        if (!font.table[i].name.Empty() && font.table[i].name.View() == name) return i;
    return -1;
}

i16 T1Short(long v) { return i16(std::clamp<long>(v, -32768, 32767)); }

}  // namespace

// Resets the whole table, so it must run before DecodePfbCharStrings. The mapping file gives names
// to codes 0 to 255; the AFM text then adds width and box to each named glyph. Returns 0, or -25
// when an AFM is present but has no StartCharMetrics.
int ReadAfmMetrics(std::string_view mapping, std::string_view afm, bool afmPresent, TType1Font& font) {
    for (int i = 0; i < kType1TableSize; ++i) {
        font.table[i] = TType1GlyphEntry{};
        font.paths[i].clear();
    }
    font.mapping = !mapping.empty();
    std::size_t pos = 0;
    for (int e = 0; e < 256 && font.mapping; ++e) {
        if (!T1Seek(mapping, pos, 'C')) break;
        // Steps over the separator behind the letter. "C 196 ; N Adieresis ;" thus yields code 196
        // and the name Adieresis, stored at table[196].
        if (pos < mapping.size()) ++pos;
        long code = 0;
        const bool number = T1ReadNumber(mapping, pos, code);
        if (!T1Seek(mapping, pos, 'N')) break;
        if (pos < mapping.size()) ++pos;
        std::string name = T1ReadToken(mapping, pos, 19);
        if (!number || code < 0 || code > 255) {
            ++font.skippedCodes;
            continue;
        }
        // Names are cut to 15 characters here, in the AFM list and in the outline pass alike; a
        // different cut in one place would stop long names from matching.
        if (name.size() > 15) name.resize(15);
        font.table[code].name = name;
    }
    font.capHeight = 1000;
    // Without an AFM the boxes stay zero, so the fonts written later get outlines but advances of
    // 0.
    if (!afmPresent) return 0;
    static constexpr std::string_view kFull = "FullName ", kCap = "CapHeight ", kStart = "StartCharMetrics ";
    auto endsWith = [&](std::size_t end, std::string_view w) { return end >= w.size() && afm.substr(end - w.size(), w.size()) == w; };
    // i is the position just behind a possible keyword. The first StartCharMetrics ends the scan,
    // so FullName and CapHeight take effect only if they stand before it.
    for (std::size_t i = 1; i <= afm.size(); ++i) {
        if (endsWith(i, kFull)) {
            std::size_t e = i;
            std::string name;
            while (e < afm.size() && afm[e] != '\r' && afm[e] != '\n' && name.size() < 39) name += afm[e++];
            font.fullName = name;
        } else if (endsWith(i, kCap)) {
            std::size_t p = i;
            long v = 0;
            if (T1ReadNumber(afm, p, v)) font.capHeight = T1Short(v);
        } else if (endsWith(i, kStart)) {
            std::size_t p = i;
            long count = 0;
            if (!T1ReadNumber(afm, p, count)) count = 0;
            for (long n = 0; n < count; ++n) {
                // Seek the next line's C; EndCharMetrics ends the list.
                bool found = false;
                while (p < afm.size()) {
                    if (p + 3 <= afm.size() && FontSearchUpper(afm.substr(p, 3)) == "END") break;
                    if (afm[p] == 'C') {
                        found = true;
                        ++p;
                        break;
                    }
                    ++p;
                }
                if (!found) break;
                long code = 0, wx = 0, box[4] = {0, 0, 0, 0};
                T1ReadNumber(afm, p, code);
                std::size_t lineEnd = afm.find('\n', p);
                if (lineEnd == std::string_view::npos) lineEnd = afm.size();
                // The view starts at the beginning of the text so that positions in afm stay valid
                // in it, and stops at the line end so that a missing key is not picked up from the
                // next glyph.
                const std::string_view line = afm.substr(0, lineEnd);
                std::size_t q = p;
                if (T1Seek(line, q, 'X')) T1ReadNumber(line, q, wx);
                q = p;
                std::string name;
                if (T1Seek(line, q, 'N')) name = T1ReadToken(line, q, 19);
                // The search for the box starts behind the name: in "N B ; B 17 0 593 662" the
                // first B is the glyph's name, not the key.
                std::size_t b = q;
                if (T1Seek(line, b, 'B'))
                    for (long& v : box) T1ReadNumber(line, b, v);
                p = lineEnd;
                if (name.size() > 15) name.resize(15);
                int slot = -1;
                // With a mapping the name decides the slot and the AFM code is ignored; names not
                // mapped go to the overflow slots. Without one, the glyph goes to its own code,
                // and code -1, meaning unencoded, goes to overflow.
                if (font.mapping || code == -1) {
                    slot = font.mapping ? T1FindName(font, name, 1, 256) : -1;
                    if (slot < 0) slot = T1FreeOverflow(font);
                    if (slot < 0) {
                        ++font.leftOut;
                        continue;
                    }
                } else if (code < 0 || code > 255) {
                    ++font.skippedCodes;
                    continue;
                } else {
                    slot = int(code);
                }
                TType1GlyphEntry& e = font.table[slot];
                e.name = name;
                e.wx = T1Short(wx);
                e.llx = T1Short(box[0]);
                e.lly = T1Short(box[1]);
                e.urx = T1Short(box[2]);
                e.ury = T1Short(box[3]);
            }
            return 0;
        }
    }
    return -25;
}

// A plausibility test only: the decrypted text is searched and then discarded. Returns -21 without
// an eexec keyword and -22 when /Private followed by /CharStrings does not appear after
// decryption.
int CheckType1Eexec(std::string_view bytes) {
    std::size_t at = bytes.find("eexec");
    if (at == std::string_view::npos) return -21;
    std::size_t p = at + 5;
    while (p < bytes.size() && (bytes[p] == '\r' || bytes[p] == '\n' || bytes[p] == ' ' || bytes[p] == '\t')) ++p;
    // A .pfb segment header (0x80, type 2, four length bytes) before the
    // encrypted part.
    if (p + 6 <= bytes.size() && u8(bytes[p]) == 0x80 && bytes[p + 1] == 2) p += 6;
    std::string cipher;
    // Four hex digits in a row mean the encrypted part is written as hex text; otherwise it is
    // taken as raw bytes.
    const bool hex = p + 4 <= bytes.size() && std::all_of(bytes.begin() + std::ptrdiff_t(p), bytes.begin() + std::ptrdiff_t(p + 4),
                                                         [](char c) { return std::isxdigit(u8(c)) != 0; });
    if (hex) {
        int nibble = -1;
        for (std::size_t i = p; i < bytes.size(); ++i) {
            const char c = bytes[i];
            if (c == '\r' || c == '\n' || c == ' ' || c == '\t') continue;
            if (!std::isxdigit(u8(c))) break;
            const int v = std::isdigit(u8(c)) ? c - '0' : (std::tolower(u8(c)) - 'a' + 10);
            if (nibble < 0) {
                nibble = v;
            } else {
                cipher += char(nibble * 16 + v);
                nibble = -1;
            }
        }
    } else {
        cipher.assign(bytes.substr(p));
    }
    u16 r = kEexecKey;
    std::string plain(cipher.size(), '\0');
    // The leading filler bytes of the encrypted part are decrypted too and need no removal,
    // because only the two keywords are sought.
    for (std::size_t i = 0; i < cipher.size(); ++i) plain[i] = char(DecryptType1Byte(u8(cipher[i]), r));
    const std::size_t priv = plain.find("/Private");
    if (priv == std::string::npos) return -22;
    if (plain.find("/CharStrings", priv) == std::string::npos) return -22;
    return 0;
}

// Attaches each outline to the slot that already carries its name, or to a free overflow slot when
// the metrics did not mention it. A name mapped to several codes gets its outline only at the
// first of them.
void DecodePfbCharStrings(const outline::Face& face, TType1Font& font) {
    std::vector<outline::OutlinePoint> points;
    for (int g = 0; g < face.GlyphCount(); ++g) {
        std::string name = face.GlyphName(u32(g));
        if (name.empty() || name == ".notdef") continue;
        if (name.size() > 15) name.resize(15);
        int slot = T1FindName(font, name, 0, kType1TableSize);
        if (slot < 0) {
            slot = T1FreeOverflow(font);
            if (slot < 0) {
                ++font.leftOut;
                continue;
            }
            font.table[slot].name = name;
        }
        const int n = face.LoadOutline(u32(g), points, kImportRecordCapacity);
        // A glyph with a negative result keeps its name and box but no outline, so it is written
        // as an empty character with an advance.
        if (n < 0) ++font.tooLarge;
        if (n <= 0) continue;
        font.paths[slot] = points;
        font.table[slot].words = u16(std::min<int>(n, 65535));
    }
    for (int i = 0; i < kType1TableSize; ++i) {
        // The second font holds only characters 32 to 255, so outlines in overflow slots beyond
        // that range are never written and are counted here.
        if (i >= kType1Overflow + kImportGlyphSlots && !font.table[i].name.Empty() && !font.paths[i].empty()) ++font.leftOut;
    }
}

// The parameter first is the table slot that becomes character 32. With 32, character 65 comes
// from slot 65; with kType1Overflow, the same code takes the 34th overflow glyph.
std::vector<u8> WriteType1QzeFont(const TType1Font& font, int first, std::string_view fontName) {
    TQzeHeader header;
    InitFontHeader(header);
    header.fontByte = 0;
    header.fontName = fontName.substr(0, 32);
    // Brings the capitals to a height of 1000: a CapHeight of 662 gives a factor of about 1.51.
    // Values of 10 or less, or 30000 and up, leave the outline unscaled.
    const double scale = font.capHeight > 10 && font.capHeight < 30000 ? 1000.0 / font.capHeight : 1.0;
    auto put = [](std::vector<u8>& v, u8 op, double x, double y) {
        auto field = [](double d) {
            const double r = std::round(d);
            // Values that are not finite or do not fit 16 bits become 0, since converting them
            // directly would be undefined.
            return i16(std::isfinite(r) && r >= -32768 && r <= 32767 ? r : 0);
        };
        const i16 xs = field(x), ys = field(y);
        v.push_back(op);
        v.push_back(u8(u16(xs) & 0xFF));
        v.push_back(u8(u16(xs) >> 8));
        v.push_back(u8(u16(ys) & 0xFF));
        v.push_back(u8(u16(ys) >> 8));
    };
    std::vector<u8> data;
    for (int c = 32; c <= 255; ++c) {
        const i32 offset = i32(data.size());
        std::memcpy(&GlyphEntry(header, c)->offset, &offset, 4);
        const int slot = first + c - 32;
        u16 advance = 0;
        if (slot >= 0 && slot < kType1TableSize) {
            const TType1GlyphEntry& e = font.table[slot];
            // No real point has these coordinates, so the first record is never taken for a
            // repeat.
            double cx = 1e300, cy = 1e300;
            for (const outline::OutlinePoint& p : font.paths[slot]) {
                // A closing line onto the current point adds nothing.
                if (p.kind == 10 && p.x == cx && p.y == cy) continue;
                // Subtracting the left edge of the box puts the glyph at x = 0; y is only scaled,
                // which keeps the baseline.
                put(data, p.kind, (p.x - e.llx) * scale, p.y * scale);
                if (p.kind == 10 || p.kind == 11 || p.kind == 16) {
                    cx = p.x;
                    cy = p.y;
                }
            }
            // The advance is the scaled width of the box, not the AFM's WX. A box from 16 to 597
            // at CapHeight 662 gives 878; a result outside 0 to 1000 leaves the advance at 0.
            const double width = std::round((e.urx - e.llx) * scale);
            if (width >= 0 && width <= 1000) advance = u16(width);
        }
        std::memcpy(&GlyphEntry(header, c)->advance, &advance, 2);
    }
    const i32 end = i32(data.size());
    std::memcpy(&GlyphEntry(header, 256)->offset, &end, 4);
    std::vector<u8> image(reinterpret_cast<const u8*>(&header), reinterpret_cast<const u8*>(&header) + kQzeHeaderSize);
    image.insert(image.end(), data.begin(), data.end());
    return image;
}

// The order of the list decides when several files share the base name: .pfb wins over .pfa, and
// that over .t1.
std::string Type1FontFile(const std::string& basePath) {
    for (const char* ext : {".pfb", ".pfa", ".t1"})
        if (ImportFileExists(basePath + ext)) return basePath + ext;
    return std::string();
}

// Both names use at most eight characters of the file name. "text.pfb" gives "text.QZE" and
// "text___S.QZE"; "HEADINGS.pfb" gives "HEADINGS.QZE" and "HEADINGZ.QZE", the Z keeping the second
// from overwriting the first.
void Type1FontNames(std::string_view fontFile, std::string& mainFont, std::string& secondFont) {
    std::string n(fontFile);
    const std::size_t slash = n.find_last_of("\\/:");
    if (slash != std::string::npos) n.erase(0, slash + 1);
    const std::size_t dot = n.rfind('.');
    if (dot != std::string::npos) n.erase(dot);
    mainFont = n.substr(0, 8) + ".QZE";
    std::string s = n;
    while (s.size() < 8) s += '_';
    s.resize(8);
    s[7] = (s[7] == 'S' || s[7] == 's') ? 'Z' : 'S';
    secondFont = s + ".QZE";
}

namespace {

bool T1WriteFile(const std::string& path, const std::vector<u8>& image) {
    const std::string os = ImportOsPath(path, true);
    if (os.empty()) return false;
    std::ofstream out(os, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    return bool(out);
}

}  // namespace

// The base path carries no extension. Returns 0 on success, 1 for an unreadable mapping file, -1
// when the font file is missing or a font cannot be written, and otherwise the code of the step
// that failed.
int ConvertType1Font(const std::string& basePath, const std::string& mainFont, const std::string& secondFont,
                     const std::string& mappingFile, std::string& error, TType1Font* keep) {
    auto font = std::make_unique<TType1Font>();
    bool ok = false;
    std::string mapping;
    if (!mappingFile.empty()) {
        mapping = ImportReadWhole(mappingFile, ok);
        if (!ok) return 1;
    }
    const std::string fontFile = Type1FontFile(basePath);
    if (fontFile.empty()) return -1;
    const std::string bytes = ImportReadWhole(fontFile, ok);
    if (!ok) return -1;
    const int eexec = CheckType1Eexec(bytes);
    if (eexec != 0) return eexec;
    const std::string afmPath = basePath + ".afm";
    const std::string afm = ImportReadWhole(afmPath, ok);
    // A missing AFM is no error; the conversion goes on with default metrics.
    const bool afmPresent = ok;
    int result = ReadAfmMetrics(mapping, afm, afmPresent, *font);
    if (result != 0) return result;
    outline::Face face;
    if (!face.Open(ImportOsPath(fontFile, false), 0, error)) return -22;
    if (afmPresent) face.Attach(ImportOsPath(afmPath, false), error);
    DecodePfbCharStrings(face, *font);
    const std::string fullName = font->fullName.Str();
    if (!T1WriteFile(mainFont, WriteType1QzeFont(*font, 32, fullName))) result = -1;
    // The second font is written only after the main one succeeded, and an empty name skips it. If
    // it fails, the main font remains on disk although -1 is returned.
    if (result == 0 && !secondFont.empty() && !T1WriteFile(secondFont, WriteType1QzeFont(*font, kType1Overflow, "SonderZ. " + fullName)))
        result = -1;
    // The caller's copy is filled even when writing failed, but not when an earlier step returned,
    // so its counters are valid only after the outlines were read.
    if (keep != nullptr) *keep = *font;
    return result;
}

}  // namespace quor
