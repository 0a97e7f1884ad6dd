/*
 * Turns strings into one-bit glyph pixels on an Image, or into a single text call on a vector
 * sink, with FreeType loading and rendering the glyphs. A FontKey gives a face name, the face
 * table turns that into a readable file, and the opened face stays cached under the key together
 * with the glyphs rendered from it. Measuring and drawing add up the same cached advances, so
 * alignment agrees with the reported width. The library, the table and the cache are plain globals
 * filled on first use, so calls belong on one thread. Pointing a face at another file empties the
 * face cache.
 */
#include "platform/TextRender.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <unistd.h>

#include <cmath>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace quor::text {

namespace {

// left and top place the bitmap relative to the pen on the baseline, top counting upwards. A glyph
// that could not be rendered keeps w and h at 0, so drawing it touches no pixel.
struct Glyph {
    i32 left = 0, top = 0, w = 0, h = 0, pitch = 0;
    i32 advX = 0, advY = 0;  // 26.6, rotated
    i32 advance = 0;         // unrotated advance in whole pixels
    std::vector<u8> bits;    // 1 bit per pixel, most significant first
};

// Owns the FT_Face, which has to be released while gLib still exists. The glyph map is keyed by
// character alone because size and angle are already part of the key this face is stored under.
struct Face {
    FT_Face face = nullptr;
    Metrics m;
    double cosA = 1, sinA = 0;
    double ppemX = 0, ppemY = 0;
    std::unordered_map<char32_t, Glyph> glyphs;
    ~Face() {
        if (face) FT_Done_Face(face);
    }
};

FT_Library gLib = nullptr;
std::map<std::string, std::unique_ptr<Face>> gFaces;

Face* GetFace(const FontKey& f) {
    std::string key = f.face + "|" + std::to_string(f.height) + "|" + std::to_string(f.width) + "|" +
                      std::to_string(f.escapement);
    auto it = gFaces.find(key);
    if (it != gFaces.end()) return it->second.get();
    // A failure here or at the open below is not cached, so the next call with the same key tries
    // again.
    if (!gLib && FT_Init_FreeType(&gLib) != 0) return nullptr;
    auto face = std::make_unique<Face>();
    // A face named "file:<path>" is that font file (the samples of the font
    // import's list); every other name goes through the face table.
    const bool ownFile = f.face.rfind("file:", 0) == 0;
    if (FT_New_Face(gLib, (ownFile ? f.face.substr(5) : FontFileOf(f.face)).c_str(), 0, &face->face) != 0) {
        face->face = nullptr;
        return nullptr;
    }
    FT_Face ft = face->face;
    double upem = ft->units_per_EM ? ft->units_per_EM : 2048;
    double asc = ft->ascender, desc = -double(ft->descender), avg = upem / 2;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2))) {
        // The OS/2 table's Windows ascent and descent take precedence, since they bound the cell
        // that a Windows cell height measures.
        if (os2->usWinAscent + os2->usWinDescent > 0) {
            asc = os2->usWinAscent;
            desc = os2->usWinDescent;
        }
        if (os2->xAvgCharWidth > 0) avg = os2->xAvgCharWidth;
    }
    // The cell height is ascent + descent; the width is the average advance.
    i32 h = f.height > 0 ? f.height : 16;
    // With height 16, 2048 units per em, ascent 1900 and descent 500 this is 16 * 2048 / 2400 =
    // 13.65 pixels per em. The ascent then rounds from 12.67 to 13, and the descent is the
    // remainder 3, so the two always add up to the height.
    double ppemY = h * upem / (asc + desc);
    double ppemX = f.width > 0 ? f.width * upem / avg : ppemY;
    // Sizes are 26.6 points; at 72 dpi a point is a pixel, so pixels per em can be passed
    // directly.
    FT_Set_Char_Size(ft, FT_F26Dot6(std::lround(ppemX * 64)), FT_F26Dot6(std::lround(ppemY * 64)), 72, 72);
    face->m.height = h;
    face->ppemX = ppemX;
    face->ppemY = ppemY;
    face->m.ascent = i32(std::lround(asc * ppemY / upem));
    face->m.descent = h - face->m.ascent;
    double a = f.escapement * M_PI / 1800.0;
    face->cosA = std::cos(a);
    face->sinA = std::sin(a);
    // Taken before the move empties the pointer. The object itself stays where it is until gFaces
    // is cleared, and pointers from here must not be kept beyond that.
    Face* out = face.get();
    gFaces.emplace(key, std::move(face));
    return out;
}

// Never returns null: a failed load is cached as an empty glyph. A character the font lacks gets
// index 0, the font's missing-glyph shape. Later insertions leave returned pointers valid, as
// unordered_map does not move its elements.
const Glyph* GetGlyph(Face& face, const FontKey& f, char32_t ch) {
    auto it = face.glyphs.find(ch);
    if (it != face.glyphs.end()) return &it->second;
    FT_Face ft = face.face;
    Glyph g;
    FT_UInt idx = FT_Get_Char_Index(ft, ch);
    // The transform stays set on the FT_Face, so it is cleared to measure the upright advance.
    // That one is rounded to whole pixels: 600 in 26.6 gives (600 + 32) >> 6 = 9.
    FT_Set_Transform(ft, nullptr, nullptr);
    if (FT_Load_Glyph(ft, idx, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) == 0)
        g.advance = i32((ft->glyph->advance.x + 32) >> 6);
    if (f.escapement != 0) {
        FT_Matrix mx;
        // A counter-clockwise rotation in 16.16 fixed point, in FreeType's frame with y upwards.
        mx.xx = FT_Fixed(std::lround(face.cosA * 65536));
        mx.xy = FT_Fixed(std::lround(-face.sinA * 65536));
        mx.yx = FT_Fixed(std::lround(face.sinA * 65536));
        mx.yy = FT_Fixed(std::lround(face.cosA * 65536));
        FT_Set_Transform(ft, &mx, nullptr);
    }
    if (FT_Load_Glyph(ft, idx, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0) {
        FT_GlyphSlot s = ft->glyph;
        if (s->format != FT_GLYPH_FORMAT_BITMAP) FT_Render_Glyph(s, FT_RENDER_MODE_MONO);
        const FT_Bitmap& bm = s->bitmap;
        g.left = s->bitmap_left;
        g.top = s->bitmap_top;
        g.w = i32(bm.width);
        g.h = i32(bm.rows);
        // Rows are stored tightly, 10 pixels in 2 bytes, while FreeType's rows may be padded;
        // hence the separate pitches in the copy.
        g.pitch = (g.w + 7) / 8;
        g.bits.assign(std::size_t(g.pitch) * std::size_t(g.h), 0);
        for (i32 y = 0; y < g.h; ++y) {
            const u8* src = bm.buffer + std::ptrdiff_t(y) * bm.pitch;
            if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
                for (i32 b = 0; b < g.pitch; ++b) g.bits[std::size_t(y * g.pitch + b)] = src[b];
            } else {
                for (i32 x = 0; x < g.w; ++x)
                    if (src[x] >= 128) g.bits[std::size_t(y * g.pitch + x / 8)] |= u8(0x80 >> (x & 7));
            }
        }
        g.advX = i32(s->advance.x);
        g.advY = i32(s->advance.y);
    }
    // Upright text advances by whole pixels, so the pen ends exactly where the summed widths say.
    // Rotated text keeps the 26.6 advances.
    if (f.escapement == 0) {
        g.advX = g.advance * 64;
        g.advY = 0;
    }
    FT_Set_Transform(ft, nullptr, nullptr);
    return &face.glyphs.emplace(ch, std::move(g)).first->second;
}

}  // namespace

namespace {

// The faces the system asks for, the files that stand in for them and the
// Debian packages those files come from. The last row is the face for
// every other name.
std::vector<FontFaceFile> gFaceTable;

const std::vector<FontFaceFile>& DefaultFaceTable() {
    static const std::vector<FontFaceFile> kTable{
        {"Courier New", "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf", "fonts-liberation"},
        {"Tahoma", "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf", "fonts-dejavu-extra"},
        {"Lucida Console", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", "fonts-dejavu-core"},
        {"Arial", "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", "fonts-liberation"},
    };
    return kTable;
}

// Files tried, in this order, for a face whose own file is missing.
const char* const kFallbackFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf",
};

bool FileReadable(const std::string& path) { return !path.empty() && access(path.c_str(), R_OK) == 0; }

// Names must match exactly, including case. The reference points into gFaceTable and ends with the
// next ResetFonts.
const FontFaceFile& RowOf(std::string_view face) {
    const std::vector<FontFaceFile>& t = FontFaceTable();
    for (const FontFaceFile& f : t)
        if (f.face == face) return f;
    return t.back();  // Arial, MS Sans Serif and the rest
}

// The first readable file among the face's own and the fallbacks; empty
// when there is none at all.
std::string ExistingFileFor(const FontFaceFile& row) {
    if (FileReadable(row.file)) return row.file;
    for (const FontFaceFile& f : FontFaceTable())
        if (FileReadable(f.file)) return f.file;
    for (const char* f : kFallbackFiles)
        if (FileReadable(f)) return f;
    return std::string();
}

}  // namespace

// An empty table means not filled yet, so clearing it is enough to bring the defaults back.
const std::vector<FontFaceFile>& FontFaceTable() {
    if (gFaceTable.empty()) gFaceTable = DefaultFaceTable();
    return gFaceTable;
}

void SetFontFaceFile(std::string_view face, const std::string& file) {
    FontFaceTable();
    for (FontFaceFile& f : gFaceTable)
        if (f.face == face) f.file = file;
    // The cache key holds the face name but not its file, so faces already open would go on
    // drawing from the old file.
    gFaces.clear();
}

std::vector<MissingFontFile> MissingFontFiles() {
    std::vector<MissingFontFile> out;
    for (const FontFaceFile& f : FontFaceTable())
        if (!FileReadable(f.file)) out.push_back({f.face, f.file, f.package, ExistingFileFor(f)});
    return out;
}

std::string FontFileOf(std::string_view face) { return ExistingFileFor(RowOf(face)); }

bool FontMetrics(const FontKey& f, Metrics& m) {
    Face* face = GetFace(f);
    if (!face) return false;
    m = face->m;
    return true;
}

namespace {

TextWatcher gTextWatcher = nullptr;

// The same placement as on the screen, handed to a vector sink as one text.
void DrawTextToSink(gfx::Context& c, const FontKey& f, i32 x, i32 y, i32 halign, i32 valign, std::u32string_view s) {
    if (s.empty() || c.rop == gfx::kRopNop) return;
    Face* face = GetFace(f);
    if (!face) return;
    i32 width = 0;
    for (char32_t ch : s) width += GetGlyph(*face, f, ch)->advance;
    double hx = halign == kCenter ? -width / 2 : (halign == kRight ? -width : 0);
    // y marks the top, baseline or bottom of the cell. With ascent 13, descent 3 and y = 100,
    // upright top-aligned text has its baseline at 113 and bottom-aligned text at 97.
    double vy = valign == kTop ? face->m.ascent : (valign == kBottom ? -face->m.descent : 0);
    // Turns the alignment offset with the text, y pointing down. At 90 degrees, right-aligned text
    // 40 wide starts 40 pixels below y and runs up to it. The origin is left out because the sink
    // adds it.
    double bx = double(x) + hx * face->cosA + vy * face->sinA;
    double by = double(y) - hx * face->sinA + vy * face->cosA;
    c.sink->Text(c, bx, by, std::u32string(s), FontFileOf(f.face), face->ppemX, face->ppemY, f.escapement / 10.0);
}

}  // namespace

i32 TextWidth(const FontKey& f, std::u32string_view s) {
    Face* face = GetFace(f);
    if (!face) return -1;
    i32 w = 0;
    for (char32_t ch : s) w += GetGlyph(*face, f, ch)->advance;
    return w;
}

void SetTextWatcher(TextWatcher watcher) { gTextWatcher = watcher; }

void DrawText(gfx::Context& c, const FontKey& f, i32 x, i32 y, i32 halign, i32 valign, std::u32string_view s) {
    if (gTextWatcher && !s.empty()) gTextWatcher(x, y, s);
    if (c.sink) {
        DrawTextToSink(c, f, x, y, halign, valign, s);
        return;
    }
    i32 l, t, r, b;
    if (s.empty() || !gfx::ClipBox(c, l, t, r, b)) return;
    Face* face = GetFace(f);
    if (!face) return;
    i32 width = 0;
    for (char32_t ch : s) width += GetGlyph(*face, f, ch)->advance;
    double hx = halign == kCenter ? -width / 2 : (halign == kRight ? -width : 0);
    double vy = valign == kTop ? face->m.ascent : (valign == kBottom ? -face->m.descent : 0);
    // Baseline start in device pixels, in the text's rotated frame.
    double ox = double(x) + c.orgX + hx * face->cosA + vy * face->sinA;
    double oy = double(y) + c.orgY - hx * face->sinA + vy * face->cosA;
    Image& img = *c.target;
    if (c.bkOpaque && f.escapement == 0) {
        // Clamping is done in 64 bits, before the narrowing to i32, so text far outside the clip
        // box cannot wrap round into it.
        i64 x0 = std::max<i64>(i64(std::lround(ox)), l), x1 = std::min<i64>(i64(std::lround(ox)) + width - 1, r);
        i64 y0 = std::max<i64>(i64(std::lround(oy)) - face->m.ascent, t);
        i64 y1 = std::min<i64>(i64(std::lround(oy)) + face->m.descent - 1, b);
        for (i64 yy = y0; yy <= y1; ++yy) gfx::SpanRop(img, i32(yy), i32(x0), i32(x1), c.bkColor, gfx::kRopCopyPen);
    }
    // The pen is kept in 26.6 so that fractions of rotated advances carry over instead of being
    // rounded per glyph. Upright text starts on a whole pixel, in line with the background cell.
    i64 penX = i64(std::lround(ox * 64)), penY = i64(std::lround(oy * 64));
    u32 col = c.textColor & 0xFFFFFF;
    for (char32_t ch : s) {
        const Glyph* g = GetGlyph(*face, f, ch);
        i64 gx = (penX >> 6) + g->left, gy = (penY >> 6) - g->top;
        for (i32 j = 0; j < g->h; ++j) {
            i64 yy = gy + j;
            if (yy < t || yy > b) continue;
            u32* row = img.Row(i32(yy));
            const u8* bits = g->bits.data() + std::size_t(j) * std::size_t(g->pitch);
            for (i32 i = 0; i < g->w; ++i) {
                if (!(bits[i >> 3] & (0x80 >> (i & 7)))) continue;
                i64 xx = gx + i;
                // This test and the row test above are the only clipping; writes go straight into
                // the image.
                if (xx >= l && xx <= r) row[xx] = col;
            }
        }
        penX += g->advX;
        penY -= g->advY;  // FreeType's y grows upwards
    }
    ++img.version;
}

void ResetFonts() {
    gFaceTable.clear();
    // Faces go before the library, because FT_Done_FreeType destroys the faces still open and
    // ~Face would then release them a second time.
    gFaces.clear();
    if (gLib) {
        FT_Done_FreeType(gLib);
        gLib = nullptr;
    }
}

}  // namespace quor::text
