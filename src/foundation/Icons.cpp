/*
 * Finds icons by name as PNG files below the icons folder of the current directory and draws them
 * to DrawDC. LoadNamedBitmap turns a name into a bitmap handle, with a placeholder when no picture
 * can be loaded, and the drawing functions delete that handle after use. InitIcons must run first,
 * or names without a leading underscore give no bitmap.
 */
#include "foundation/Icons.h"

#include <strings.h>

#include <algorithm>
#include <filesystem>

#include "foundation/DisplayText.h"
#include "foundation/DrawLayer.h"
#include "platform/Cp1252.h"
#include "platform/ImageFiles.h"

namespace quor {

// 1 when InitIcons found the icons folder, otherwise 0.
i32 IconLibrary = 0;

namespace {

// A folder of the current directory, found whatever its case.
std::string FindEntry(const std::filesystem::path& dir, const std::string& name, bool wantDir) {
    // With the error code, a folder that cannot be opened gives an empty result instead of an
    // exception.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir.empty() ? "." : dir, ec)) {
        if (e.is_directory(ec) != wantDir) continue;
        if (strcasecmp(e.path().filename().c_str(), name.c_str()) == 0)
            return (dir.empty() ? e.path().filename() : dir / e.path().filename()).string();
    }
    return std::string();
}

// Capitals in Windows-1252 lie 32 below the small letters, so 0xE4 becomes 0xC4. The division sign
// 0xF7 is no letter and stays.
std::string UpperKeyword(const std::string& ansi) {
    std::string out = ansi;
    for (char& c : out) {
        u8 b = u8(c);
        if (b >= 'a' && b <= 'z') c = char(b - 32);
        else if (b >= 0xE0 && b <= 0xFE && b != 0xF7) c = char(b - 32);
    }
    return out;
}

}  // namespace

void InitIcons() { IconLibrary = FindEntry("", "icons", true).empty() ? 0 : 1; }

// A leading underscore selects the program subfolder and works even when IconLibrary is 0:
// "_arrow" looks for ARROW.PNG there. The handle stays 0 for an empty name or an absent library.
void LoadNamedBitmap(const std::string& name, HBitmap& bitmap) {
    bitmap = 0;
    std::string ansi = DosConversionOn() ? DisplayBytes(name) : name;
    bool own = !ansi.empty() && ansi[0] == '_';
    if (own) ansi.erase(0, 1);
    if (ansi.empty()) return;
    if (!own && IconLibrary == 0) return;
    std::string dir = FindEntry("", "icons", true);
    if (own && !dir.empty()) dir = FindEntry(dir, "program", true);
    // Capitals are made before the UTF-8 conversion because UpperKeyword works on single bytes.
    std::string file = dir.empty() ? std::string() : FindEntry(dir, Cp1252ToUtf8(UpperKeyword(ansi)) + ".PNG", false);
    Image img;
    if (!file.empty() && LoadPng(file, img)) {
        bitmap = NewBitmap(std::move(img));
        return;
    }
    bitmap = NewPlaceholderBitmap(UpperKeyword(ansi));
}

// Takes over the handle: it is deleted even when nothing could be drawn, so the caller must not
// use it again.
void DrawBitmapHandle(HBitmap bitmap, i32 x, i32 y, i32 width, i32 height, u32 rop) {
    if (bitmap == 0) return;
    const Image* img = BitmapPixels(bitmap, width, height);
    if (img && DrawDC) gfx::BlitRop3(*DrawDC, x, y, *img, 0, 0, width, height, rop);
    DeleteBitmap(bitmap);
}

void DrawNamedBitmap(i32 x, i32 y, i32 width, i32 height, const std::string& name, u32 rop) {
    HBitmap b;
    LoadNamedBitmap(name, b);
    DrawBitmapHandle(b, x, y, width, height, rop);
}

void DrawNamedBitmapKeyed(i32 x, i32 y, i32 width, i32 height, const std::string& name, u32 keyColor,
                          u32 newColor) {
    HBitmap b;
    LoadNamedBitmap(name, b);
    if (b == 0) return;
    const Image* src = BitmapPixels(b, width, height);
    Image work(std::max(width, 0), std::max(height, 0));
    if (src) work = gfx::CopyOut(*src, 0, 0, width, height);
    DeleteBitmap(b);
    // Larger pictures are drawn without the colour swap: 60 x 86 = 5160 pixels is still
    // recoloured, 72 x 72 = 5184 is not. The 64-bit product cannot overflow.
    if (i64(width) * i64(height) <= 5160)
        for (u32& p : work.px)
            if (p == keyColor) p = newColor;
    if (DrawDC) gfx::Blit(*DrawDC, x, y, work, 0, 0, work.w, work.h, gfx::kRopCopyPen);
}

// Clears the flag, after which names without an underscore load nothing.
void FreeLibraryHandle(i32 handle) {
    if (handle != 0 && handle == IconLibrary) IconLibrary = 0;
}

}  // namespace quor
