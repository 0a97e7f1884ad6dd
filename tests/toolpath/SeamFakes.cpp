#include "toolpath/SeamFakes.h"

#include <cstdio>
#include <cstring>

#include "foundation/FileChannels.h"

namespace quor::fake {

std::vector<u8> param7;
i32 layerRecordCounts[51];
u8 currentLayer = 0;
i16 currentCommand = 0;

namespace {

void ReadParam(i16 record, void* dest, i32 bytes) {
    if (record == 7 && bytes > 0) std::memcpy(dest, param7.data(), std::size_t(bytes < 107 ? bytes : 107));
}

bool AnyUsed(int family) {
    for (int n = 0; n < 16; ++n) {
        const std::string name = family == 1 ? WLayerName(n) : family == 2 ? PLayerName(n) : LayerName(n);
        if (FileExistsWild(name) && FileRecordCount(name) > 0) return true;
    }
    return false;
}

i16 RgbToCode(u32 rgb) {
    if (rgb == 0) return 0;
    for (i16 c = 1; c <= 14; ++c)
        if (c != 4 && u32(ColorRgb(c)) == rgb) return c;
    return 15;
}

}  // namespace

std::string LayerName(int n) { return "Layer" + std::to_string(n) + ".TMP"; }
std::string WLayerName(int n) { return "WLayer" + std::to_string(n) + ".TMP"; }
std::string PLayerName(int n) { return "PLayer" + std::to_string(n) + ".TMP"; }

i32 ColorRgb(i16 code) {
    static const i32 t[15] = {0,        0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x000080, 0xC0C0C0,
                              0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF};
    return code >= 0 && code <= 14 ? t[code] : 0;
}

SeamFakes::SeamFakes() : old_(GetToolpathSeam()) {
    param7.assign(107, 0);
    std::memset(layerRecordCounts, 0, sizeof layerRecordCounts);
    currentLayer = 0;
    currentCommand = 0;
    TToolpathSeam s{};
    s.readParamRecord = ReadParam;
    s.currentLayer = [] { return currentLayer; };
    s.setLayerRecordCount = [](int layer, i32 count) {
        if (layer >= 0 && layer < 51) layerRecordCounts[layer] = count;
    };
    s.layerTmpName = LayerName;
    s.wLayerTmpName = WLayerName;
    s.pLayerTmpName = PLayerName;
    s.anyLayerFileUsed = AnyUsed;
    s.layerColor = [](i16 n) { return u8(n % 14 + 1); };
    s.dosColorToRgb = ColorRgb;
    s.rgbToDosColor = RgbToCode;
    s.currentCommand = [] { return currentCommand; };
    SetToolpathSeam(s);
}

SeamFakes::~SeamFakes() { SetToolpathSeam(old_); }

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
