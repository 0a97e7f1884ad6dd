// The .QZE single-line vector font: file header with the glyph table for the
// codes 32..255, the two kerning schemes (pair list and class matrix), font
// file naming and the one-font cache the layout draws from.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/Pascal.h"

namespace quor {

constexpr int kQzeHeaderSize = 1661;
constexpr int kKernMatrixSize = 6401;
constexpr int kGlyphBufferSize = 65535;
constexpr int kFirstGlyphCode = 32;
constexpr int kGlyphEntryCount = 225;  // codes 32..256; 256 only marks the end

#pragma pack(push, 1)
struct TQzeGlyphEntry {
    i32 offset;   // first op byte, counted from the start of the glyph data
    u16 advance;  // advance width in hundredths of a font unit
};

struct TQzeHeader {
    ShortString<7> signature;
    Real48 fontValue;
    u8 fontByte;
    ShortString<32> fontName;
    TQzeGlyphEntry glyphs[kGlyphEntryCount];
    i8 pairKerning[256];  // 92 used, tenths of a font unit
    u8 kernFactor;        // font editor's kerning factor, hundredths
    Real48 fontValueReciprocal;
};

struct TKerningTable {
    u8 classMap[kGlyphEntryCount];   // codes 32..256
    i8 matrix[kKernMatrixSize];      // byte 0 unused
    u8 valid;                        // 1: the matrix is in use
};
#pragma pack(pop)

static_assert(sizeof(TQzeGlyphEntry) == 6);
static_assert(sizeof(TQzeHeader) == kQzeHeaderSize);
static_assert(offsetof(TQzeHeader, fontValue) == 8);
static_assert(offsetof(TQzeHeader, fontByte) == 14);
static_assert(offsetof(TQzeHeader, fontName) == 15);
static_assert(offsetof(TQzeHeader, glyphs) == 48);
static_assert(offsetof(TQzeHeader, pairKerning) == 1398);
static_assert(offsetof(TQzeHeader, kernFactor) == 1654);
static_assert(offsetof(TQzeHeader, fontValueReciprocal) == 1655);
static_assert(std::is_trivially_copyable_v<TQzeHeader>);
static_assert(sizeof(TKerningTable) == 6627);

// ---- format helpers (no file access) ----

// Fills a header with the values of a new, empty font.
void InitFontHeader(TQzeHeader& header);
// Offset of the end of the glyph data (entry of code 256).
i32 GlyphDataSize(const TQzeHeader& header);
// Glyph table entry of code c (32..256), null outside.
TQzeGlyphEntry* GlyphEntry(TQzeHeader& header, int c);
const TQzeGlyphEntry* GlyphEntry(const TQzeHeader& header, int c);
bool HeaderGlyphPresent(const TQzeHeader& header, int c);

// Fixed kerning class of a code (0 = no kerning).
u8 KernClass(int code);
void FillKernClassMap(TKerningTable& table);
// Index of a listed character pair, -1 when not listed.
i16 KernPairIndex(u8 first, u8 second);

// File name of a font: name only, at most 12 characters, ".QZE".
std::string FontFileName(std::string_view name);

// A font being built in memory: glyph op bytes per code, advances in font
// units. FontImage gives the bytes of the complete file.
struct TQzeFontBuilder {
    TQzeHeader header;
    std::vector<u8> glyphBytes[224];  // codes 32..255
};
void InitFontBuilder(TQzeFontBuilder& b, std::string_view fontName);
void BuilderSetAdvance(TQzeFontBuilder& b, int c, double width);
void BuilderMove(TQzeFontBuilder& b, int c, double x, double y);
void BuilderLine(TQzeFontBuilder& b, int c, double x, double y);
// Header (with the glyph offsets filled in) followed by the glyph data.
std::string FontImage(TQzeFontBuilder& b);

// ---- the font cache ----

extern ShortString<16> CurrentFontName;
extern TQzeHeader FontHeader;
// Glyph data of the loaded font when it fits in memory.
extern std::vector<u8> GlyphData;
extern bool GlyphDataLoaded;
extern std::vector<TKerningTable> KerningTable;  // empty or one table

void InitFontCache();
void FreeFontCache();
void LoadFont(std::string_view name);
void ReloadFont();
void NewFont();
void CreateDefaultFontFile(std::string_view fontFile);
void SaveKerningMatrix();
void SetCurrentFontFile(std::string_view path);
std::string GetCurrentFontFile();
std::string ConfirmNewFontFile(std::string_view path);

bool GlyphPresent(int c);
f32 GlyphAdvance(int c);
void SetGlyphAdvance(int c, f32 width);
void SetPairKerning(u8 first, u8 second, int value);
void ClearKerningMatrix();
i16 KernMatrixIndex(bool useMatrix, u8 first, u8 second);
i16 KerningValue(u8 first, u8 second);
void SetKerningValue(u8 first, u8 second, int value);

// Reads glyph bytes of the loaded font when its data is not held in memory:
// up to n bytes at the given offset into the glyph data; the count read.
int ReadGlyphBytesFromFile(i32 offset, u8* dst, int n);

}  // namespace quor
