#include "toolpath/ToolpathFixture.h"

#include <cstdio>

#include "foundation/settings/ParamStore.h"

namespace quor::fake {

std::string LayerName(int n) { return "Layer" + std::to_string(n) + ".TMP"; }
std::string WLayerName(int n) { return "WLayer" + std::to_string(n) + ".TMP"; }
std::string PLayerName(int n) { return "PLayer" + std::to_string(n) + ".TMP"; }

TPathParams PathParamsSample() {
    TPathParams p{};
    p.A2 = 25.0f;
    p.A3 = 25.0f;
    p.ÜZ = 30.0f;
    p.ÜO = 10.0f;
    p.value16 = 1.0f;
    p.PN = 2;
    p.DC = 1;
    p.BL = 2;
    p.SI = 1;
    p.AZ = 1;
    p.AV = 1;
    p.flag29 = 1;
    return p;
}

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
