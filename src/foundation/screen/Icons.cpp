#include "foundation/screen/Icons.h"

#include <algorithm>
#include <filesystem>
#include <unordered_map>

#include "foundation/base/DisplayText.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/screen/DrawLayer.h"
#include "platform/Cp1252.h"
#include "platform/ImageFiles.h"
#include "platform/PascalFile.h"

namespace quor {

i32 IconLibrary = 0;

namespace {

// Icon files found, or not found (empty), by the name asked for: every
// tool-bar redraw asks for each of its icons, and a name not spelt as on
// disk, or a face missing from the 25 x 25 folder, made each ask read the
// whole folder. The library does not change while the program runs;
// InitIcons starts the table afresh.
std::unordered_map<std::string, std::string>& IconFilesFound() {
    static std::unordered_map<std::string, std::string> found;
    return found;
}

std::string IconsOsPathOf(const std::string& name, bool wantDir) {
    std::unordered_map<std::string, std::string>& found = IconFilesFound();
    if (!wantDir) {
        auto it = found.find(name);
        if (it != found.end()) return it->second;
    }
    std::string os;
    std::error_code ec;
    if (sys::ToOsPath(name, false, os) != 0) os.clear();
    bool ok = !os.empty() && (wantDir ? std::filesystem::is_directory(os, ec) : std::filesystem::is_regular_file(os, ec));
    if (!ok) os.clear();
    if (!wantDir) found.emplace(name, os);
    return os;
}

// The pictures of the icon files, decoded once: the tool bar, the icon
// panel and the menus draw the same icons at every redraw, and each time a
// PNG file was read and decoded. ok false: the file did not decode (its
// placeholder is drawn). InitIcons empties it with the table above.
struct TIconPicture {
    bool ok = false;
    Image img;
};
std::unordered_map<std::string, TIconPicture> gIconPictures;

const TIconPicture& IconPictureOf(const std::string& file) {
    auto it = gIconPictures.find(file);
    if (it == gIconPictures.end()) {
        TIconPicture p;
        p.ok = LoadPng(file, p.img);
        it = gIconPictures.emplace(file, std::move(p)).first;
    }
    return it->second;
}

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

void InitIcons() {
    IconFilesFound().clear();
    gIconPictures.clear();
    IconLibrary = IconsOsPathOf(ProgramDir + "icons", true).empty() ? 0 : 1;
}

bool NamedPictureExists(const std::string& name) {
    std::string ansi = DosConversionOn() ? DisplayBytes(name) : name;
    const bool own = !ansi.empty() && ansi[0] == '_';
    if (own) ansi.erase(0, 1);
    if (ansi.empty() || (!own && IconLibrary == 0)) return false;
    return !IconsOsPathOf(ProgramDir + (own ? "icons\\program\\" : "icons\\") + UpperKeyword(ansi) + ".PNG", false)
                .empty();
}

void LoadNamedBitmap(const std::string& name, HBitmap& bitmap) { LoadNamedBitmapFor(name, 16, 16, bitmap); }

void LoadNamedBitmapFor(const std::string& name, i32 width, i32 height, HBitmap& bitmap) {
    bitmap = 0;
    std::string ansi = DosConversionOn() ? DisplayBytes(name) : name;
    bool own = !ansi.empty() && ansi[0] == '_';
    if (own) ansi.erase(0, 1);
    if (ansi.empty()) return;
    if (!own && IconLibrary == 0) return;
    const std::string folder = ProgramDir + (own ? "icons\\program\\" : "icons\\");
    const std::string leaf = UpperKeyword(ansi) + ".PNG";
    // A tool-bar sized face takes the 25 x 25 picture where there is one
    // (the library's and the program's own), so the picture is not cut
    // from or lost in a 16 x 16 one.
    std::string file;
    if (width >= 25 && height >= 25) file = IconsOsPathOf(folder + "25\\" + leaf, false);
    if (file.empty()) file = IconsOsPathOf(folder + leaf, false);
    if (!file.empty()) {
        const TIconPicture& picture = IconPictureOf(file);
        if (picture.ok) {
            bitmap = NewBitmap(picture.img);
            return;
        }
    }
    bitmap = NewPlaceholderBitmap(UpperKeyword(ansi));
}

void DrawBitmapHandle(HBitmap bitmap, i32 x, i32 y, i32 width, i32 height, u32 rop) {
    if (bitmap == 0) return;
    const Image* img = BitmapPixels(bitmap, width, height);
    if (img && DrawDC) gfx::BlitRop3(*DrawDC, x, y, *img, 0, 0, width, height, rop);
    DeleteBitmap(bitmap);
}

void DrawNamedBitmap(i32 x, i32 y, i32 width, i32 height, const std::string& name, u32 rop) {
    HBitmap b;
    LoadNamedBitmapFor(name, width, height, b);
    DrawBitmapHandle(b, x, y, width, height, rop);
}

void DrawNamedBitmapKeyed(i32 x, i32 y, i32 width, i32 height, const std::string& name, u32 keyColor,
                          u32 newColor) {
    HBitmap b;
    LoadNamedBitmapFor(name, width, height, b);
    if (b == 0) return;
    const Image* src = BitmapPixels(b, width, height);
    Image work(std::max(width, 0), std::max(height, 0));
    if (src) work = gfx::CopyOut(*src, 0, 0, width, height);
    DeleteBitmap(b);
    if (i64(width) * i64(height) <= 5160)
        for (u32& p : work.px)
            if (p == keyColor) p = newColor;
    if (DrawDC) gfx::Blit(*DrawDC, x, y, work, 0, 0, work.w, work.h, gfx::kRopCopyPen);
}

void FreeLibraryHandle(i32 handle) {
    if (handle != 0 && handle == IconLibrary) IconLibrary = 0;
}

}  // namespace quor
