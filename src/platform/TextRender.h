// Screen text through FreeType: fonts by face name mapped to installed font
// files, sized the way a cell height and an average character width ask,
// rendered without anti-aliasing so screens are exact and repeatable.
#pragma once

#include <string>
#include <string_view>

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

// The one mapping from the face names the system asks for to font files.
std::string FontFileOf(std::string_view face);

bool FontMetrics(const FontKey& f, Metrics& m);
// Advance width in pixels; -1 when the font cannot be loaded.
i32 TextWidth(const FontKey& f, std::u32string_view s);
// Draws s with its reference point at logical (x, y), in the context's text
// colour (copy mode, clipped); an opaque background fills the text cell.
void DrawText(gfx::Context& c, const FontKey& f, i32 x, i32 y, i32 halign, i32 valign, std::u32string_view s);

// Drops every loaded font (module reset).
void ResetFonts();

}  // namespace quor::text
