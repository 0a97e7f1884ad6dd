// Outline fonts through FreeType and the installed-font list through
// fontconfig: a face opened from a file (TrueType, OpenType, Type 1 as .pfb,
// .pfa or .t1 with its .afm attached), glyphs looked up by Windows-1252 code
// or by name, and a glyph's outline in font units as move, line, quadratic
// and cubic records.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Pascal.h"

namespace quor::outline {

// Record kinds of an outline: 11 move to, 10 line to, 25 quadratic control
// point and 26 its end point, 14/15 the two cubic control points and 16 the
// cubic end point.
struct OutlinePoint {
    u8 kind;
    double x, y;
};

struct FaceData;
class Face {
public:
    Face();
    ~Face();
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;
    // False with FreeType's error text when the file is no font it reads.
    bool Open(const std::string& file, int index, std::string& error);
    // Attaches a metrics file (the .afm of a Type 1 font).
    bool Attach(const std::string& file, std::string& error);
    bool IsOpen() const;
    int UnitsPerEm() const;
    int Ascender() const;
    int Descender() const;
    int GlyphCount() const;
    std::string Family() const;
    std::string Style() const;
    // The glyph of a Windows-1252 code (Unicode map; symbol fonts at
    // 0xF000 + code); 0 when there is none.
    u32 GlyphOfCp1252(u8 code) const;
    u32 GlyphOfName(const std::string& name) const;
    // The glyph's name (empty when the font keeps no names).
    std::string GlyphName(u32 glyph) const;
    // The outline unscaled and unhinted, every contour closed by a line to
    // its start; the record count, 0 without outline, -1 when more than
    // capacity records (out then holds nothing).
    int LoadOutline(u32 glyph, std::vector<OutlinePoint>& out, int capacity) const;

private:
    std::unique_ptr<FaceData> d_;
};

struct InstalledFont {
    std::string family, style, file, format;
    int index = 0;
    bool bold = false, italic = false;
};
// Every scalable installed font (fontconfig), in the order fontconfig lists.
std::vector<InstalledFont> ListInstalledFonts();

}  // namespace quor::outline
