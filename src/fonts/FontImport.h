// Outline fonts turned into .QZE fonts: the glyphs of the codes 32..255 of a
// TrueType/OpenType face read through the outline-font layer, scaled to cap
// height 10, umlauts moved to the places of the .QZE fonts, left edges at 0
// and advances measured; and Type 1 fonts with their metrics (.afm) and a
// code-to-name mapping file, glyphs without a code in a second font.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/OutlineFonts.h"
#include "platform/Pascal.h"

namespace quor {

// Message texts of the imports.
constexpr u16 kMsgImportFileNotFound = 49, kMsgImportFontFailed = 58, kMsgImportType1Title = 402, kMsgImportType1Source = 403,
              kMsgImportType1Main = 404, kMsgImportType1Second = 405, kMsgImportType1Mapping = 406;
constexpr u16 kMsgImportStep1 = 9470, kMsgImportStep2 = 9471, kMsgImportStep2Shown = 9472, kMsgImportStep3 = 9473,
              kMsgImportStep4 = 9474, kMsgImportNoFonts = 9475, kMsgImportCompleted = 9476, kMsgImportNotImported = 9477,
              kMsgImportLeftOut = 9478, kMsgImportTitle = 9479, kMsgImportSearch = 9480, kMsgImportChoice = 9481,
              kMsgImportColFamily = 9482, kMsgImportColStyle = 9483, kMsgImportColSample = 9484,
              kMsgImportCompleted2 = 9485, kMsgImportMenuCaption = 9486, kMsgImportUnreadable = 9487;

constexpr int kImportRecordCapacity = 30000;  // records of one glyph at most
constexpr int kImportGlyphSlots = 224;        // codes 32..255

// The parameters of one outline request.
struct TTFParRec {
    std::string family;
    std::string info;        // tab-separated: flags, character set, em size, cell height, file, face index
    u8 bold = 0, italic = 0;
    i32 code = 0;
    i32 reserved = 0;
    TVectorRecord* buffer = nullptr;
    i32 capacity = kImportRecordCapacity;
    i32 curveSegments = 10;
    u8 keepCurves = 1;
    const outline::Face* face = nullptr;  // the opened font of the request
};
// Records of the glyph of p.code written into p.buffer: the count, 0 when
// the code has no outline, -1 when the buffer would overflow.
int ReadGlyphOutline(const TTFParRec& p);

// Field n (from 0) of a tab-separated text.
std::string ImportInfoField(std::string_view info, int n);

// The glyphs of a conversion, one slot per code 32..255 (empty: no glyph).
struct TImportGlyphSet {
    std::vector<TVectorRecord> glyph[kImportGlyphSlots];
    int leftOut = 0;  // glyphs left out for too many records
};
std::vector<TVectorRecord>& ImportGlyph(TImportGlyphSet& set, int code);
const std::vector<TVectorRecord>& ImportGlyph(const TImportGlyphSet& set, int code);

// Reads every code 32..255 of an opened face.
void ReadFaceGlyphs(const TTFParRec& request, TImportGlyphSet& set);
// The cap height: the largest y of 'F' (of 'E' when 'F' has fewer records),
// curves flattened in 10 steps; 1000 without a glyph of more than 3 records
// or for a height below 10.
double ImportCapHeight(const TImportGlyphSet& set);
void ScaleImportGlyphs(TImportGlyphSet& set, double factor);
// Swaps the slots 228/132, 246/148, 252/129, 196/142, 214/153, 220/154 and
// 223/225.
void SwapImportUmlauts(TImportGlyphSet& set);
// Shifts each glyph so that its smallest x over points with y >= -0.1 is 0.
void ShiftImportLeftEdges(TImportGlyphSet& set);
// Calls point(x, y) for every point of the records, curves in 10 steps.
template <class F>
void ForEachFlattenedPoint(const std::vector<TVectorRecord>& records, F point);
// The whole font file: header (font name cut to 32 characters, advances
// 100 x the largest x, the space with the advance of 'E') and glyph ops.
std::vector<u8> ImportedFontImage(const TImportGlyphSet& set, std::string_view fontName);

// The font file name of a family and style suffix: blanks and characters
// not allowed in file names removed, cut to 12 - suffix length, suffix,
// ".QZE".
std::string ImportFontFileName(std::string_view family, std::string_view suffix);

// ---- installed fonts ----

struct T_FontInfo {
    i32 count = 0;  // variants found
    std::string family;
    std::vector<outline::InstalledFont> variants;  // 1024 at most
};
// Sorted unique family names and beside each its style line: the four
// flags (normal, bold, normal italic, bold italic) and, per style, a tab,
// character set, em size, cell height, file and face index of that style.
void EnumerateTrueTypeFonts(std::vector<std::string>& families, std::vector<std::string>& styles);
void EnumerateTrueTypeFonts(const std::vector<outline::InstalledFont>& fonts, std::vector<std::string>& families,
                            std::vector<std::string>& styles);
// The entries of the font list: display text (family, tab, style code) and
// info text (from a tab: character set, em size, cell height, file, index).
struct TFontListEntry {
    std::string display, info;
};
std::vector<TFontListEntry> BuildFontEntries(const std::vector<std::string>& families, const std::vector<std::string>& styles);
// The flags of a style code ("N ", "B ", "NI", "BI").
std::string StyleFlags(std::string_view style);
// Upper case of the search: a-z and the umlauts of the code page.
std::string FontSearchUpper(std::string_view s);
// Index of the first entry whose display text starts with the typed text,
// -1 for none or an empty text.
int FindFontEntry(const std::vector<TFontListEntry>& entries, std::string_view typed);

// ---- Type 1 ----

u8 DecryptType1Byte(u8 cipher, u16& r);
constexpr u16 kEexecKey = 55665, kCharStringKey = 4330;

struct TType1GlyphEntry {
    ShortString<15> name;
    i32 position = 0;
    u16 words = 0;
    i16 wx = 0, llx = 0, lly = 0, urx = 0, ury = 0;
};
constexpr int kType1TableSize = 512, kType1Overflow = 256;

struct TType1Font {
    TType1GlyphEntry table[kType1TableSize];
    std::vector<outline::OutlinePoint> paths[kType1TableSize];
    ShortString<39> fullName;
    i16 capHeight = 1000;
    int skippedCodes = 0;  // codes outside 0..255 in the mapping or the metrics
    int leftOut = 0;       // glyphs that found no place in the table
    int tooLarge = 0;      // glyphs left out for too many records
    bool mapping = false;
};
// Fills the table from the mapping text (empty: none) and the metrics text
// (afmPresent false: cap height 1000, no metrics); 0 or -25.
int ReadAfmMetrics(std::string_view mapping, std::string_view afm, bool afmPresent, TType1Font& font);
// Checks the encrypted part of a Type 1 file (binary .pfb segments, or
// binary or hexadecimal text after "eexec"): 0, -21 without "eexec", -22
// when the decrypted part has no private dictionary or no glyphs.
int CheckType1Eexec(std::string_view bytes);
// Reads the glyphs of the face into the table (names from the font, glyphs
// not named by the table into the overflow entries).
void DecodePfbCharStrings(const outline::Face& face, TType1Font& font);
// The .QZE image of table entries first..first+223 as codes 32..255.
std::vector<u8> WriteType1QzeFont(const TType1Font& font, int first, std::string_view fontName);
// The whole conversion into files; the result code (0, 1, -1, -10, -21,
// -22, -25); error gets FreeType's text when it refused the font.
int ConvertType1Font(const std::string& basePath, const std::string& mainFont, const std::string& secondFont,
                     const std::string& mappingFile, std::string& error, TType1Font* keep = nullptr);
// The font file of a base path: .pfb, .pfa or .t1 (any case); empty when none.
std::string Type1FontFile(const std::string& basePath);
// The two .QZE names of a Type 1 font file: the first 8 characters of the
// name, and the name padded with "_" to 8 with its 8th character S (Z when
// it already is S or s).
void Type1FontNames(std::string_view fontFile, std::string& mainFont, std::string& secondFont);

template <class F>
void ForEachFlattenedPoint(const std::vector<TVectorRecord>& records, F point) {
    double cx = 0, cy = 0;
    double q[2] = {0, 0};
    double c1[2] = {0, 0}, c2[2] = {0, 0};
    for (const TVectorRecord& r : records) {
        const double x = r.x, y = r.y;
        switch (r.kind) {
        case 10:
        case 11: point(x, y); cx = x; cy = y; break;
        case 25: q[0] = x; q[1] = y; break;
        case 26:
            for (int i = 1; i <= 10; ++i) {
                const double t = i / 10.0, u = 1 - t;
                point(u * u * cx + 2 * u * t * q[0] + t * t * x, u * u * cy + 2 * u * t * q[1] + t * t * y);
            }
            cx = x; cy = y;
            break;
        case 14: c1[0] = x; c1[1] = y; break;
        case 15: c2[0] = x; c2[1] = y; break;
        case 16:
            for (int i = 1; i <= 10; ++i) {
                const double t = i / 10.0, u = 1 - t;
                point(u * u * u * cx + 3 * u * u * t * c1[0] + 3 * u * t * t * c2[0] + t * t * t * x,
                      u * u * u * cy + 3 * u * u * t * c1[1] + 3 * u * t * t * c2[1] + t * t * t * y);
            }
            cx = x; cy = y;
            break;
        default: break;
        }
    }
}

}  // namespace quor
