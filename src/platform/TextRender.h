// Screen text through FreeType: fonts by face name mapped to installed font
// files, sized the way a cell height and an average character width ask,
// rendered without anti-aliasing so screens are exact and repeatable.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Raster.h"

namespace quor::text {

struct FontKey {
    std::string face;     // e.g. "Courier New"
    i32 height = 16;      // cell height in pixels
    i32 width = 8;        // average character width in pixels
    i32 escapement = 0;   // tenths of a degree, counter-clockwise
};

struct Metrics {
    i32 ascent = 0;   // baseline to cell top
    i32 descent = 0;  // baseline to cell bottom
    i32 height = 0;
};

enum HAlign : i32 { kLeft = 0, kCenter = 1, kRight = 2 };
enum VAlign : i32 { kBottom = 0, kBaseline = 1, kTop = 2 };

// The one mapping from the face names the system asks for to font files:
// the face's own file, or when that is missing the first installed one of
// the others (empty when no font file is installed at all).
std::string FontFileOf(std::string_view face);

struct FontFaceFile {
    std::string face;     // as the system asks for it
    std::string file;     // the installed file that stands in for it
    std::string package;  // the Debian package that installs the file
};
// Every face the program draws with; the last row serves every other name.
const std::vector<FontFaceFile>& FontFaceTable();
// Points a face at another file (tests: a missing one); ResetFonts restores.
void SetFontFaceFile(std::string_view face, const std::string& file);

struct MissingFontFile {
    std::string face, file, package;
    std::string fallback;  // the file drawn instead; empty: none installed
};
// The faces whose own file is not installed.
std::vector<MissingFontFile> MissingFontFiles();

bool FontMetrics(const FontKey& f, Metrics& m);
// Advance width in pixels; -1 when the font cannot be loaded.
i32 TextWidth(const FontKey& f, std::u32string_view s);
// Draws s with its reference point at logical (x, y), in the context's text
// colour (copy mode, clipped); an opaque background fills the text cell.
void DrawText(gfx::Context& c, const FontKey& f, i32 x, i32 y, i32 halign, i32 valign, std::u32string_view s);

// Drops every loaded font (module reset).
void ResetFonts();

// Tests see the texts drawn: every DrawText call hands its reference point
// and text to the watcher before it draws (none by default; ResetFonts
// keeps it). Cell texts arrive one character at a time.
using TextWatcher = void (*)(i32 x, i32 y, std::u32string_view s);
void SetTextWatcher(TextWatcher watcher);

}  // namespace quor::text
