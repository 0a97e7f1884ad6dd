#include "toolpath/PathParams.h"

#include <cstdio>
#include <cstring>

#include "toolpath/ToolpathSeam.h"

namespace quor {

namespace {

constexpr std::size_t kLogLineMax = 80;

// A real with three decimals and no padding.
std::string Real3(f32 v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", double(v));
    return buf;
}

std::string Flag(u8 b) { return b ? "1" : "0"; }

std::string Cut(std::string s) {
    if (s.size() > kLogLineMax) s.resize(kLogLineMax);
    return s;
}

}  // namespace

TPathParams ReadPathParams() {
    TPathParams p;
    std::memset(&p, 0, sizeof p);
    ReadParamRecord(kPathParamsRecord, &p, sizeof p);
    return p;
}

std::string PathParamsAnglesLine(const TPathParams& p) {
    return Cut("AKor A2=" + Real3(p.A2) + " A3=" + Real3(p.A3) + " GL=" + Flag(p.GL) +
               " \xDCZ=" + Real3(p.ÜZ) + " \xDCO=" + Real3(p.ÜO));
}

std::string PathParamsFlagsLine(const TPathParams& p) {
    return Cut("AKor DC=" + Flag(p.DC) + " AZ=" + Flag(p.AZ) + " AV=" + Flag(p.AV) + " AN=" + Flag(p.AN) +
               " PN=" + std::to_string(p.PN) + " BL=" + std::to_string(p.BL) + " SI=" + std::to_string(p.SI));
}

void LogPathParameters() {
    const TPathParams p = ReadPathParams();
    LogCommand(kLogPathAngles, PathParamsAnglesLine(p));
    LogCommand(kLogPathFlags, PathParamsFlagsLine(p));
}

}  // namespace quor
