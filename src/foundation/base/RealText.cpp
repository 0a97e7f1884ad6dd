#include "foundation/base/RealText.h"

#include <cstdio>

namespace quor {

namespace {

std::string Cut20(std::string s) {
    if (s.size() > 20) s.resize(20);
    return s;
}

}  // namespace

std::string StrReal(f32 x, i32 width, i32 decimals) {
    char buf[512];
    if (width < 0) width = 0;
    if (decimals < 0) decimals = 0;
    if (width > 255) width = 255;
    if (decimals > 30) decimals = 30;
    std::snprintf(buf, sizeof buf, "%*.*f", int(width), int(decimals), double(x));
    return buf;
}

std::string FormatReal(i32 width, i32 decimals, f32 x) {
    if (decimals < width) {
        std::string s = StrReal(x, width, decimals);
        if (width == 8 && s.size() > 8) s.resize(8);
        return Cut20(s);
    }
    std::string s = StrReal(x, 10, decimals);
    if (decimals > width && decimals == 3) {
        // The three places after the point are the last three characters,
        // also when the value overflows the 10 columns (a negative
        // six-digit value has 11).
        const std::size_t n = s.size();
        if (n >= 10 && s[n - 1] == '0') {
            s.resize(n - 1);
            if (s[n - 2] == '0') {
                s.resize(n - 2);
                if (s[n - 3] == '0') s.resize(n - 4);
            }
        }
    }
    std::size_t p = s.find_first_not_of(' ');
    s = p == std::string::npos ? std::string() : s.substr(p);
    return Cut20(s);
}

}  // namespace quor
