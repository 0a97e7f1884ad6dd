/*
 * Swaps the toolpath seam for one that answers colour lookups locally, and puts the previous seam
 * back on destruction. The fixture holds that swap as a member, so it is in force before SetUp
 * runs. The log helpers use a relative path, so they depend on the current directory.
 */
#include "toolpath/SeamFakes.h"

#include <cstdio>

#include "foundation/DrawLayer.h"
#include "foundation/ParamStore.h"

namespace quor::fake {

i16 RgbToCode(u32 rgb) {
    // Code 4 has the RGB of 6 and comes back as 6.
    for (i16 c = 0; c <= 14; ++c)
        if (c != 4 && u32(DosColorToRgb(c)) == rgb) return c;
    // 15 doubles as the fallback for unmatched colours, so the loop stops at 14.
    return 15;
}

// Saves the current seam before replacing it; overlapping instances must be destroyed in reverse
// order.
SeamFakes::SeamFakes() : old_(GetToolpathSeam()) {
    TToolpathSeam s{};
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
    // Only text ended by CR LF counts, so an unterminated last line is dropped.
    for (std::size_t nl; (nl = all.find("\r\n", at)) != std::string::npos; at = nl + 2)
        lines.push_back(all.substr(at, nl - at));
    return lines;
}

}  // namespace quor::fake
