// Builds the icon library from data/icons/icons.txt: for every "KEYWORD
// theme-icon" line the theme's own 16 x 16 picture becomes
// <out>/<KEYWORD>.PNG and its 24 x 24 picture, centred in 25 x 25,
// <out>/25/<KEYWORD>.PNG. Transparent parts are laid over the key colour
// 192,192,192 (which the icon panel replaces by its face), since the
// program's pictures carry no alpha. A listed icon the theme lacks stops the
// build with its name.
#include <png.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/ImageFiles.h"

using namespace quor;

namespace {

namespace fs = std::filesystem;

// The theme's picture of that name and size: the full-colour one first,
// else the symbolic one.
std::string FindThemeIcon(const fs::path& theme, const std::string& size, const std::string& name) {
    const fs::path dir = theme / size;
    std::error_code ec;
    for (const char* suffix : {".png", "-symbolic.symbolic.png"})
        for (const auto& context : fs::directory_iterator(dir, ec)) {
            const fs::path p = context.path() / (name + suffix);
            if (fs::is_regular_file(p, ec)) return p.string();
        }
    return std::string();
}

bool ReadOverKey(const std::string& file, Image& out) {
    png_image pi;
    std::memset(&pi, 0, sizeof pi);
    pi.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&pi, file.c_str())) return false;
    pi.format = PNG_FORMAT_BGRA;
    Image img(i32(pi.width), i32(pi.height));
    if (!png_image_finish_read(&pi, nullptr, img.px.data(), 0, nullptr)) {
        png_image_free(&pi);
        return false;
    }
    for (u32& p : img.px) {
        const u32 a = p >> 24;
        u32 rgb = 0;
        for (int s = 0; s < 24; s += 8) {
            const u32 c = (p >> s) & 0xFF;
            rgb |= ((c * a + 0xC0 * (255 - a) + 127) / 255) << s;
        }
        p = rgb;
    }
    out = std::move(img);
    return true;
}

// The picture centred on a key-coloured square of the given side.
Image OnSquare(const Image& src, i32 side) {
    Image out(side, side);
    for (u32& p : out.px) p = 0xC0C0C0;
    const i32 ox = (side - src.w) / 2, oy = (side - src.h) / 2;
    for (i32 y = 0; y < src.h; ++y)
        for (i32 x = 0; x < src.w; ++x) {
            const i32 tx = ox + x, ty = oy + y;
            if (tx >= 0 && ty >= 0 && tx < side && ty < side)
                out.px[std::size_t(ty * side + tx)] = src.px[std::size_t(y * src.w + x)];
        }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: MakeIcons <icons.txt> <theme folder> <output folder>\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "MakeIcons: cannot read " << argv[1] << "\n";
        return 1;
    }
    const fs::path theme = argv[2], out = argv[3];
    fs::create_directories(out / "25");
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        std::string keyword, icon;
        if (!(ls >> keyword >> icon)) {
            std::cerr << argv[1] << ":" << lineNo << ": expected a keyword and an icon name\n";
            return 1;
        }
        const struct {
            const char* size;
            i32 side;
            fs::path file;
        } sizes[2] = {{"16x16", 16, out / (keyword + ".PNG")}, {"24x24", 25, out / "25" / (keyword + ".PNG")}};
        for (const auto& s : sizes) {
            const std::string file = FindThemeIcon(theme, s.size, icon);
            Image img;
            if (file.empty() || !ReadOverKey(file, img)) {
                std::cerr << argv[1] << ":" << lineNo << ": the theme has no " << s.size << " icon " << icon << "\n";
                return 1;
            }
            if (!SavePng(s.file.string(), OnSquare(img, s.side))) {
                std::cerr << "MakeIcons: cannot write " << s.file << "\n";
                return 1;
            }
        }
    }
    return 0;
}
