#include "toolpath/SeamFakes.h"

#include <cstdio>

#include "foundation/ParamStore.h"

namespace quor::fake {

namespace {

i16 RgbToCode(u32 rgb) {
    if (rgb == 0) return 0;
    for (i16 c = 1; c <= 14; ++c)
        if (c != 4 && u32(ColorRgb(c)) == rgb) return c;
    return 15;
}

}  // namespace

i32 ColorRgb(i16 code) {
    static const i32 t[15] = {0,        0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x000080, 0xC0C0C0,
                              0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF};
    return code >= 0 && code <= 14 ? t[code] : 0;
}

SeamFakes::SeamFakes() : old_(GetToolpathSeam()) {
    TToolpathSeam s{};
    s.dosColorToRgb = ColorRgb;
    s.rgbToDosColor = RgbToCode;
    SetToolpathSeam(s);
}

SeamFakes::~SeamFakes() { SetToolpathSeam(old_); }

std::string LayerName(int n) { return "Layer" + std::to_string(n) + ".TMP"; }
std::string WLayerName(int n) { return "WLayer" + std::to_string(n) + ".TMP"; }
std::string PLayerName(int n) { return "PLayer" + std::to_string(n) + ".TMP"; }

void ToolpathTest::SetUp() {
    test::RunDirTest::SetUp();
    NewParamBlock();
}

void ToolpathTest::Restart() {
    std::remove("MENUREC.TXT");
    boxes_.Clear();
}

std::vector<std::string> LogLines() {
    std::vector<std::string> lines;
    std::FILE* f = std::fopen("MENUREC.TXT", "rb");
    if (!f) return lines;
    std::string all;
    char b[4096];
    for (std::size_t n; (n = std::fread(b, 1, sizeof b, f)) > 0;) all.append(b, n);
    std::fclose(f);
    std::size_t at = 0;
    for (std::size_t nl; (nl = all.find("\r\n", at)) != std::string::npos; at = nl + 2)
        lines.push_back(all.substr(at, nl - at));
    return lines;
}

}  // namespace quor::fake
