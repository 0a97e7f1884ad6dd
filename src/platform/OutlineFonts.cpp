/*
 * Reads glyph outlines in font units through FreeType and lists the machine's scalable fonts
 * through fontconfig. A face has to be opened first; until then the queries give zero or empty
 * text. Opening also settles whether character codes go through a Unicode or a symbol map, and the
 * glyph index found that way or by name goes to LoadOutline. There FreeType walks the outline and
 * calls back the small functions below, which append points to one shared walk state.
 */
#include "platform/OutlineFonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TYPE1_TABLES_H

#include "platform/Cp1252.h"

namespace quor::outline {

// Owns both FreeType handles. The face goes first, since FT_Done_FreeType also frees the faces of
// its library and would leave this pointer dangling.
struct FaceData {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    bool symbol = false;
    ~FaceData() {
        if (face != nullptr) FT_Done_Face(face);
        if (library != nullptr) FT_Done_FreeType(library);
    }
};

namespace {

// FT_Error_String gives null when FreeType was built without its message table, hence the plain
// number.
std::string OutlineErrorText(FT_Error e) {
    const char* s = FT_Error_String(e);
    if (s != nullptr) return s;
    return "FreeType error " + std::to_string(int(e));
}

// State of one outline walk. capacity counts entries, not segments: a conic takes two and a cubic
// three. With capacity 4, a move and one cubic fill the list (1 + 3), so the closing line sets
// overflow.
struct OutlineWalk {
    std::vector<OutlinePoint>* out;
    int capacity;
    bool overflow = false;
    bool open = false;
    double startX = 0, startY = 0;
    void Put(u8 kind, double x, double y) {
        if (int(out->size()) >= capacity) {
            overflow = true;
            return;
        }
        out->push_back({kind, x, y});
    }
    // Adds the line back to the start even when the last point already lies there; without an open
    // contour it adds nothing.
    void Close() {
        if (open) Put(10, startX, startY);
        open = false;
    }
};

// FreeType reports no end of contour, so each move closes the one before, and must do so before
// the start point is overwritten. A non-zero return stops the walk.
int OutlineMoveTo(const FT_Vector* to, void* user) {
    auto* w = static_cast<OutlineWalk*>(user);
    w->Close();
    w->startX = double(to->x);
    w->startY = double(to->y);
    w->open = true;
    w->Put(11, w->startX, w->startY);
    return w->overflow ? 1 : 0;
}

int OutlineLineTo(const FT_Vector* to, void* user) {
    auto* w = static_cast<OutlineWalk*>(user);
    w->Put(10, double(to->x), double(to->y));
    return w->overflow ? 1 : 0;
}

int OutlineConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    auto* w = static_cast<OutlineWalk*>(user);
    w->Put(25, double(control->x), double(control->y));
    w->Put(26, double(to->x), double(to->y));
    return w->overflow ? 1 : 0;
}

int OutlineCubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* w = static_cast<OutlineWalk*>(user);
    w->Put(14, double(c1->x), double(c1->y));
    w->Put(15, double(c2->x), double(c2->y));
    w->Put(16, double(to->x), double(to->y));
    return w->overflow ? 1 : 0;
}

}  // namespace

// d_ holds an empty FaceData from the start, so the methods test only d_->face.
Face::Face() : d_(std::make_unique<FaceData>()) {}
Face::~Face() = default;

bool Face::Open(const std::string& file, int index, std::string& error) {
    // Drops any face opened earlier, even if this attempt then fails.
    d_ = std::make_unique<FaceData>();
    FT_Error e = FT_Init_FreeType(&d_->library);
    if (e == 0) e = FT_New_Face(d_->library, file.c_str(), FT_Long(index), &d_->face);
    if (e != 0) {
        error = OutlineErrorText(e);
        // The library may have started although the face failed; a fresh FaceData releases it and
        // leaves IsOpen false.
        d_ = std::make_unique<FaceData>();
        return false;
    }
    if (FT_Select_Charmap(d_->face, FT_ENCODING_UNICODE) != 0) {
        // With neither map the face still opens and symbol stays false.
        d_->symbol = FT_Select_Charmap(d_->face, FT_ENCODING_MS_SYMBOL) == 0;
    } else {
        // A symbol font keeps its glyphs in the private range even when it
        // also lists a (nearly empty) Unicode map.
        for (int i = 0; i < d_->face->num_charmaps; ++i)
            if (d_->face->charmaps[i]->encoding == FT_ENCODING_MS_SYMBOL) {
                FT_Set_Charmap(d_->face, d_->face->charmaps[i]);
                d_->symbol = true;
            }
    }
    return true;
}

// Needs an open face; without one it returns false and leaves error untouched. A later Open
// discards what was attached.
bool Face::Attach(const std::string& file, std::string& error) {
    if (d_->face == nullptr) return false;
    const FT_Error e = FT_Attach_File(d_->face, file.c_str());
    if (e != 0) error = OutlineErrorText(e);
    return e == 0;
}

bool Face::IsOpen() const { return d_->face != nullptr; }
int Face::UnitsPerEm() const { return d_->face ? int(d_->face->units_per_EM) : 0; }
int Face::Ascender() const { return d_->face ? int(d_->face->ascender) : 0; }
int Face::Descender() const { return d_->face ? int(d_->face->descender) : 0; }
int Face::GlyphCount() const { return d_->face ? int(d_->face->num_glyphs) : 0; }
std::string Face::Family() const { return d_->face && d_->face->family_name ? d_->face->family_name : ""; }
std::string Face::Style() const { return d_->face && d_->face->style_name ? d_->face->style_name : ""; }

// A symbol font is asked in the private range: code 0x41 becomes 0xF041. Glyph 0 means no such
// character or no open face.
u32 Face::GlyphOfCp1252(u8 code) const {
    if (d_->face == nullptr) return 0;
    if (d_->symbol) return FT_Get_Char_Index(d_->face, FT_ULong(0xF000 + code));
    return FT_Get_Char_Index(d_->face, FT_ULong(Cp1252ToUnicode(code)));
}

u32 Face::GlyphOfName(const std::string& name) const {
    if (d_->face == nullptr || !FT_HAS_GLYPH_NAMES(d_->face)) return 0;
    return FT_Get_Name_Index(d_->face, name.c_str());
}

std::string Face::GlyphName(u32 glyph) const {
    if (d_->face == nullptr || !FT_HAS_GLYPH_NAMES(d_->face)) return "";
    char buf[64] = {};
    if (FT_Get_Glyph_Name(d_->face, glyph, buf, sizeof buf) != 0) return "";
    return buf;
}

// Returns the number of entries, 0 for a blank or unreadable glyph, or -1 when capacity is too
// small; out is empty in the last two cases.
int Face::LoadOutline(u32 glyph, std::vector<OutlinePoint>& out, int capacity) const {
    out.clear();
    if (d_->face == nullptr || glyph >= u32(d_->face->num_glyphs)) return 0;
    if (FT_Load_Glyph(d_->face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return 0;
    FT_GlyphSlot slot = d_->face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_points == 0) return 0;
    FT_Outline_Funcs funcs{};
    funcs.move_to = OutlineMoveTo;
    funcs.line_to = OutlineLineTo;
    funcs.conic_to = OutlineConicTo;
    funcs.cubic_to = OutlineCubicTo;
    OutlineWalk walk;
    walk.out = &out;
    walk.capacity = capacity;
    const FT_Error e = FT_Outline_Decompose(&slot->outline, &funcs, &walk);
    // No further move follows the last contour, so it is closed here. This can itself overflow, so
    // the test comes after it, and before that of e, which an overflowing callback also makes
    // non-zero.
    if (!walk.overflow) walk.Close();
    if (walk.overflow) {
        out.clear();
        return -1;
    }
    if (e != 0) {
        out.clear();
        return 0;
    }
    return int(out.size());
}

std::vector<InstalledFont> ListInstalledFonts() {
    std::vector<InstalledFont> list;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) return list;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_WEIGHT, FC_SLANT, FC_FILE, FC_INDEX, FC_FONTFORMAT, nullptr);
    FcFontSet* set = FcFontList(config, pattern, objects);
    if (set != nullptr) {
        for (int i = 0; i < set->nfont; ++i) {
            FcPattern* p = set->fonts[i];
            FcChar8* s = nullptr;
            InstalledFont f;
            // Family and file are required; a font lacking either is skipped, while other missing
            // properties keep their defaults. The strings belong to the set, which is therefore
            // destroyed only after the loop.
            if (FcPatternGetString(p, FC_FAMILY, 0, &s) != FcResultMatch) continue;
            f.family = reinterpret_cast<const char*>(s);
            if (FcPatternGetString(p, FC_FILE, 0, &s) != FcResultMatch) continue;
            f.file = reinterpret_cast<const char*>(s);
            if (FcPatternGetString(p, FC_STYLE, 0, &s) == FcResultMatch) f.style = reinterpret_cast<const char*>(s);
            if (FcPatternGetString(p, FC_FONTFORMAT, 0, &s) == FcResultMatch) f.format = reinterpret_cast<const char*>(s);
            int v = 0;
            if (FcPatternGetInteger(p, FC_INDEX, 0, &v) == FcResultMatch) f.index = v;
            if (FcPatternGetInteger(p, FC_WEIGHT, 0, &v) == FcResultMatch) f.bold = v >= FC_WEIGHT_BOLD;
            // Oblique counts as italic too.
            if (FcPatternGetInteger(p, FC_SLANT, 0, &v) == FcResultMatch) f.italic = v != FC_SLANT_ROMAN;
            list.push_back(std::move(f));
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return list;
}

}  // namespace quor::outline
