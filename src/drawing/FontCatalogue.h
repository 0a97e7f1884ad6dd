// The font catalogue QUORQZE.PAR: the .QZE fonts of the program folder with
// their font names, so that the font chooser lists them without opening
// every file. Building it (long names shortened to the 12 characters a text
// line holds, sorted by file or font name), reading it back, the empty font
// LEER.QZE and the start-up test for fonts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Pascal.h"

namespace quor {

constexpr const char* kFontCatalogueFile = "QUORQZE.PAR";
constexpr const char* kEmptyFontFile = "LEER.QZE";
constexpr int kMaxCatalogueFonts = 2000;
constexpr int kCatalogueFileNameSize = 25;  // string[24]
constexpr int kCatalogueFontNameSize = 33;  // string[32]

// Message texts of the catalogue.
constexpr int kMsgNoFontFound = 5;
constexpr int kMsgNoFontFiles = 289;
constexpr int kMsgBuildingFontList = 814;
constexpr int kMsgFontLeftOut = 9200;

struct TFontCatalogue {
    std::vector<std::string> fileNames;  // without folder
    std::vector<std::string> fontNames;  // empty unless read with the names
};

// Reads ProgramDir + QUORQZE.PAR. The count is clamped to 0..2000 and to the
// entries the file's size holds; a missing or unreadable file gives none.
// Without withFontNames only the file names are read.
TFontCatalogue ReadFontCatalogue(bool withFontNames);

// The comparison key of a font name: umlauts and sharp s of both code
// pages spelt out (UE, AE, OE, SS), ASCII letters upper-cased, at most 32
// characters.
std::string FontSortKey(std::string_view fontName);

// Scans the program folder for .QZE fonts, shortens names longer than 12
// characters (never onto an existing file; a font that gets no free name or
// whose rename fails is left out and reported), sorts by file name or by
// font name and writes QUORQZE.PAR. No font at all: LEER.QZE is written and
// becomes the one entry. The names of the fonts left out.
std::vector<std::string> BuildFontCatalogue(bool byFileName);

// Writes the 1661-byte font header in memory as a new file (nothing for an
// empty name); false when it could not be written.
bool WriteFontHeaderFile(std::string_view name);

// The chooser's sample when none is given: "ABC", A umlaut, "abc", o umlaut,
// "123", u umlaut, "!&?", sharp s (DOS code page).
std::string DefaultFontSample();
// Lays the sample (at most 30 characters) out in the font into the vector
// file out: glyphs of 10 font units per capital, side by side from x = 1
// with 2.5 units between them, characters without a glyph skipped, until x
// passes unitsWide. The records written.
i32 LayFontSample(std::string_view fontFile, std::string_view sample, f32 unitsWide, const std::string& out);

// Error 289 when the current folder holds no *.QZE file.
void CheckFontFilesPresent();

}  // namespace quor
