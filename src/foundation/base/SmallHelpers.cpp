#include "foundation/base/SmallHelpers.h"

#include <cmath>
#include <cstdio>

#include "foundation/base/PlatformHelpers.h"

namespace quor {

void SplitAtChar(std::string_view text, char separator, std::vector<std::string>& fields, i32& count) {
    fields.clear();
    std::string cur;
    for (char c : text) {
        if (c == separator) {
            fields.push_back(cur);
            cur.clear();
            if (int(fields.size()) == kMaxSplitFields) break;  // the rest is dropped
        } else {
            cur += c;
        }
    }
    if (int(fields.size()) < kMaxSplitFields && !cur.empty()) fields.push_back(cur);
    count = i32(fields.size());
}

std::string TabField(std::string_view text, i32 n) {
    if (n < 0) return std::string();
    std::size_t start = 0;
    for (i32 k = 0; k < n; ++k) {
        std::size_t t = text.find('\t', start);
        if (t == std::string_view::npos) return std::string();
        start = t + 1;
    }
    std::size_t end = text.find('\t', start);
    if (end == std::string_view::npos) return std::string();
    return std::string(text.substr(start, end - start));
}

void TabField(std::string_view text, i32 n, std::string& field) { field = TabField(text, n); }

i32 TabFieldInt(std::string_view text, i32 n) {
    i32 pos = 0;
    i32 v = ValInt(TabField(text, n), pos);
    return pos == 0 ? v : 0;
}

f32 PointFxX(const TPointFx& p) {
    i16 i = p.xInt;
    u16 f = p.xFract;
    return f32(double(i) + double(f) / 65536.0);
}

f32 PointFxY(const TPointFx& p) {
    i16 i = p.yInt;
    u16 f = p.yFract;
    return f32(double(i) + double(f) / 65536.0);
}

void PointFxToFloats(const TPointFx& p, f32& x, f32& y) {
    x = PointFxX(p);
    y = PointFxY(p);
}

namespace {
void ToFixed(f32 v, i16& whole, u16& fract) {
    double c = std::isnan(v) ? 0.0 : double(v);
    if (c < -32768.0) c = -32768.0;
    if (c > 32767.0) c = 32767.0;
    double fl = std::floor(c);
    whole = i16(fl);
    fract = u16(Trunc((c - fl) * 65536.0));
}
}  // namespace

void FloatsToPointFx(TPointFx& p, f32 x, f32 y) {
    i16 w;
    u16 f;
    ToFixed(x, w, f);
    p.xInt = w;
    p.xFract = f;
    ToFixed(y, w, f);
    p.yInt = w;
    p.yFract = f;
}

void FormatThousandths(std::string& text, i32 x) {
    char b[32];
    std::snprintf(b, sizeof b, "%4.3f", double(x) / 1000.0);
    text = std::string(" ") + b;
}

std::string SecondsToHms(i64 seconds) {
    const i64 rest = seconds % 3600;
    char b[80];
    std::snprintf(b, sizeof b, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(rest / 60), static_cast<long long>(rest % 60));
    return b;
}

i32 ContrastGreyColor(i32 viewBackColor) { return viewBackColor == 274 ? 15 : 8; }

bool ByteToBool(i32 value) { return (value & 0xFF) != 0; }

void TrimBlanksFrom(ShortStr& s, int position) {
    int p = position - 1;
    if (p > s.Length()) p = s.Length();
    while (p >= 1 && s.At(p) == ' ') --p;
    s.SetLength(p < 0 ? 0 : p);
}

void AbortPreview() { throw TPreviewAbort{}; }

void EmptyProc() {}

}  // namespace quor
