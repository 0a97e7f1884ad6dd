#include "nc/NcWords.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "nc/NcOutput.h"

namespace quor {

namespace {

constexpr double kPow10[] = {1.0, 10.0, 100.0, 1000.0, 10000.0};
constexpr u64 kPow10Int[] = {1, 10, 100, 1000, 10000};
constexpr double kExactLimit = 4503599627370496.0;  // 2^52
constexpr double kDegPerRad = 57.29577951308232;

// A small fixed text that cuts what goes beyond its limit.
struct Text {
    char buf[64];
    int len = 0;
    int limit = 63;
    void Add(const char* s, int n) {
        if (n > limit - len) n = limit - len;
        if (n <= 0) return;
        std::memcpy(buf + len, s, std::size_t(n));
        len += n;
    }
    void Add(std::string_view s) { Add(s.data(), int(s.size())); }
    void Add(const Text& t) { Add(t.buf, t.len); }
    std::string Str() const { return std::string(buf, std::size_t(len)); }
};

int PutUnsigned(char* out, u64 v) {
    char tmp[24];
    int n = 0;
    do {
        tmp[n++] = char('0' + v % 10);
        v /= 10;
    } while (v > 0);
    for (int i = 0; i < n; ++i) out[i] = tmp[n - 1 - i];
    return n;
}

// The value with d decimals (0..4), rounded to d decimals with ties to even
// as ordinary fixed-point formatting does, no leading blanks. A value that
// rounds to zero is written without a sign. out holds at least 64 bytes.
// milli: the value is taken times 1000 first (d must then be 0).
int FixedText(double v, int d, char* out, bool milli = false) {
    const double scaled = v * (milli ? 1000.0 : kPow10[d]);
    if (std::fabs(scaled) < kExactLimit && double(float(v)) == v) {
        // A 32-bit float times a power of ten up to 10^4 is exact in a
        // double, so this rounding is the one of the exact value.
        const double r = std::nearbyint(scaled);
        int len = 0;
        u64 m;
        if (r < 0) {
            out[len++] = '-';
            m = u64(-r);
        } else {
            m = u64(r);
        }
        len += PutUnsigned(out + len, m / kPow10Int[d]);
        if (d > 0) {
            out[len++] = '.';
            u64 frac = m % kPow10Int[d];
            for (int i = d - 1; i >= 0; --i) {
                out[len + i] = char('0' + frac % 10);
                frac /= 10;
            }
            len += d;
        }
        return len;
    }
    char tmp[128];
    int n = std::snprintf(tmp, sizeof tmp, "%.*f", d, milli ? scaled : v);
    if (n < 0) n = 0;
    if (n > int(sizeof tmp) - 1) n = int(sizeof tmp) - 1;
    int start = 0;
    if (n > 0 && tmp[0] == '-') {
        bool zero = true;
        for (int i = 1; i < n; ++i)
            if (tmp[i] >= '1' && tmp[i] <= '9') zero = false;
        if (zero) start = 1;
    }
    int len = n - start;
    if (len > 63) len = 63;
    std::memcpy(out, tmp + start, std::size_t(len));
    return len;
}

bool HasPoint(const char* s, int len) { return std::memchr(s, '.', std::size_t(len)) != nullptr; }

// Drops up to maxCount trailing zeros of a text holding a point.
int DropZeros(const char* s, int len, int maxCount) {
    if (!HasPoint(s, len)) return len;
    while (maxCount > 0 && len > 0 && s[len - 1] == '0') {
        --len;
        --maxCount;
    }
    return len;
}

int DropPoint(const char* s, int len) { return (len > 0 && s[len - 1] == '.') ? len - 1 : len; }

int IntegerText(double value, char* out) {
    i64 v = Round64(value);
    char tmp[24];
    int len = 0;
    if (v < 0) {
        tmp[len++] = '-';
        len += PutUnsigned(tmp + len, u64(0) - u64(v));
    } else {
        len = PutUnsigned(tmp, u64(v));
    }
    if (len > 15) len = 15;
    std::memcpy(out, tmp, std::size_t(len));
    return len;
}

bool AddsPoint(TDinIsoDialect d) {
    switch (d) {
        case 4: case 27: case 28: case 30: case 32: case 33: case 38: case 43: case 60:
        case 61: case 84: case 89: case 90: case 104: case 116:
            return true;
        default:
            return false;
    }
}

// The number of a dialect into out (at least 64 bytes); gives its length.
int FormatNumber(double value, TDinIsoDialect d, char* out) {
    int len;
    switch (d) {
        case 9: case 106:
            len = IntegerText(value * 1000.0, out);
            break;
        case 87: {
            char t[64];
            int n = FixedText(value, 0, t, true);
            len = 0;
            if (!(n > 0 && t[0] == '-')) out[len++] = '+';
            std::memcpy(out + len, t, std::size_t(n));
            len += n;
            break;
        }
        case 23: case 126:
            len = FixedText(value, 3, out);
            len = DropZeros(out, len, 2);
            break;
        case 25: case 45: case 81: case 113: case 120:
            len = FixedText(value, 4, out);
            len = DropZeros(out, len, 4);
            break;
        case 26:
            len = FixedText(value, 4, out);
            len = DropZeros(out, len, 3);
            break;
        case 31:
            len = FixedText(value, 2, out);
            break;
        case 80:
            len = FixedText(value / 25.4, 4, out);
            len = DropPoint(out, DropZeros(out, len, 4));
            break;
        default:
            len = FixedText(value, 3, out);
            len = DropPoint(out, DropZeros(out, len, 3));
            if (d == 48) {
                if (len > 8) len = 8;
            } else if (AddsPoint(d)) {
                if (!HasPoint(out, len)) out[len++] = '.';
            } else if (d == 42 || d == 118) {
                if (!HasPoint(out, len)) {
                    out[len++] = '.';
                    out[len++] = '0';
                }
            }
            break;
    }
    return len > kNcNumberMax ? kNcNumberMax : len;
}

// Adds a letter word (letter text, then the number of value) to t.
void AddWord(Text& t, std::string_view letter, double value, TDinIsoDialect d) {
    char num[72];
    int n = FormatNumber(value, d, num);
    t.Add(letter);
    t.Add(num, n);
}

const char* RotaryWordLetter(u8 letter) {
    switch (letter) {
        case 1: return " A";
        case 2: return " B";
        case 3: return " C";
        default: return nullptr;
    }
}

void XWord(Text& t, double x, const TNcExportContext& ctx) {
    const TDinIsoDialect d = ctx.Dialect;
    if (ctx.WrapActive && ctx.WrapAxis == 1) {
        // No letter known for the rotary axis: no word.
        if (const char* l = RotaryWordLetter(ctx.RotaryLetter)) AddWord(t, l, x * double(ctx.WrapFactor), d);
        return;
    }
    switch (d) {
        case 11: AddWord(t, " X", -x, d); break;
        case 44: AddWord(t, " X ", x, d); break;
        case 74: case 102: AddWord(t, " Z", x, d); break;
        case 103: AddWord(t, " X", 2.0 * x, d); break;
        default: AddWord(t, " X", x, d); break;
    }
}

void YWord(Text& t, double y, const TNcExportContext& ctx) {
    const TDinIsoDialect d = ctx.Dialect;
    if (ctx.WrapActive && ctx.WrapAxis == 2) {
        if (const char* l = RotaryWordLetter(ctx.RotaryLetter)) AddWord(t, l, y * double(ctx.WrapFactor), d);
        return;
    }
    switch (d) {
        case 11: case 100: AddWord(t, " Z", y, d); break;
        case 44: AddWord(t, " Y ", y, d); break;
        case 74: case 80: AddWord(t, " Y", -y, d); break;
        case 102: AddWord(t, " C", y * double(ctx.WrapFactor), d); break;
        case 103: AddWord(t, " C", y, d); break;
        default: AddWord(t, " Y", y, d); break;
    }
}

// Appends a word without its first character.
void AddTail(Text& t, const Text& word) {
    if (word.len > 0) t.Add(word.buf + 1, word.len - 1);
}

void AddToolOffsetWord(Text& t, i32 n) {
    t.Add(" D+");
    std::string z = FormatZeroPadded(i16(n), 2);
    t.Add(z);
}

void AddPowerWord(Text& t, double value) {
    if (!(value > 0.0)) value = 0.0;  // NaN too
    if (value > 1.0) value = 1.0;
    char num[24];
    int n = PutUnsigned(num, u64(Round64(value * 15000.0)));
    t.Add(" S");
    t.Add(num, n);
}

bool WritesAlways(TDinIsoDialect d) { return d == 9 || d == 12 || d == 31 || d == 106; }

double Resolution(TDinIsoDialect d) {
    switch (d) {
        case 25: case 26: case 45: case 80: case 81: case 113: case 120: return 10000.0;
        case 48: return 100.0;
        default: return 1000.0;
    }
}

Text MoveWords(TVectorRecord& r, TNcExportContext& ctx) {
    const TDinIsoDialect d = ctx.Dialect;
    Text t;
    t.limit = kNcMoveWordsMax;
    TVectorRecord& cur = ctx.LastWritten;

    if (d == 9 || d == 12 || d == 106) {
        if (std::fabs(double(r.x) - double(cur.x)) < 0.001 &&
            std::fabs(double(r.y) - double(cur.y)) < 0.001 &&
            std::fabs(double(r.value) - double(cur.value)) < 0.001)
            return t;
    }
    const bool always = WritesAlways(d);

    f32 x = r.x;
    RoundToNcResolution(x, ctx);
    r.x = x;
    if (x != cur.x || always) {
        cur.x = x;
        if (ctx.TurretWrap) {
            AddWord(t, " Z", x, d);
        } else if (d == 44) {
            Text w;
            XWord(w, x, ctx);
            AddTail(t, w);
        } else {
            XWord(t, x, ctx);
        }
    }

    if (ctx.WrapActive && d == 18) {
        f32 z = r.value;
        RoundToNcResolution(z, ctx);
        r.value = z;
        if (z != cur.value) {
            cur.value = z;
            AddWord(t, " Z", -double(z), d);
        }
        f32 y = r.y;
        RoundToNcResolution(y, ctx);
        r.y = y;
        if (y != cur.y) {
            cur.y = y;
            YWord(t, y, ctx);
        }
        return t;
    }

    f32 y = r.y;
    RoundToNcResolution(y, ctx);
    r.y = y;
    if (y != cur.y || always || (ctx.WrapActive && d == 1)) {
        if (ctx.TurretWrap) {
            f32 delta = f32(double(y) - double(cur.y));
            RoundToNcResolution(delta, ctx);
            if (delta != 0.0f) {
                cur.y = f32(double(cur.y) + double(delta));
                AddWord(t, " H", -double(ctx.WrapFactor) * double(delta), d);
            }
        } else {
            cur.y = y;
            if (d == 44) {
                Text w;
                YWord(w, y, ctx);
                if (t.len > 0) {
                    t.Add(",");
                    t.Add(w);
                } else {
                    AddTail(t, w);
                }
            } else {
                YWord(t, y, ctx);
            }
        }
    }

    f32 z = r.value;
    RoundToNcResolution(z, ctx);
    r.value = z;
    if (z != cur.value || always) {
        cur.value = z;
        const double zd = z;
        switch (d) {
            case 38: case 93:
                break;
            case 11: AddWord(t, " Y", -zd, d); break;
            case 25: case 31: case 45: case 80: case 81: case 113: AddWord(t, " Z", zd, d); break;
            case 32: AddWord(t, ctx.TurretWrap ? " X" : " Z", -zd, d); break;
            case 44: AddWord(t, t.len > 0 ? ", Z " : "Z ", -zd, d); break;
            case 74: AddWord(t, " X", -zd, d); break;
            case 87:
                AddWord(t, " Z", -zd, d);
                AddToolOffsetWord(t, ctx.CurrentTool);
                break;
            case 102:
                AddWord(t, " X", double(ctx.DinIsoSettings.CylinderDiameter) - zd, d);
                break;
            case 107: case 111: case 117: AddPowerWord(t, zd); break;
            default: AddWord(t, " Z", -zd, d); break;
        }
    }
    return t;
}

Text XYWords(TVectorRecord& p, TNcExportContext& ctx) {
    f32 x = p.x, y = p.y;
    RoundToNcResolution(x, ctx);
    RoundToNcResolution(y, ctx);
    p.x = x;
    p.y = y;
    ctx.LastWritten.x = x;
    ctx.LastWritten.y = y;
    Text t;
    XWord(t, x, ctx);
    YWord(t, y, ctx);
    return t;
}

}  // namespace

std::string FormatNcCoordinate(double value, const TNcExportContext& ctx) {
    char out[72];
    int n = FormatNumber(value, ctx.Dialect, out);
    return std::string(out, std::size_t(n));
}

std::string FormatNcCoordinateNeg(double value, const TNcExportContext& ctx) {
    return FormatNcCoordinate(-value, ctx);
}

std::string FormatNcInteger(double value) {
    char out[24];
    int n = IntegerText(value, out);
    return std::string(out, std::size_t(n));
}

std::string FormatZeroPadded(i16 n, int width) {
    char num[16];
    int len = std::snprintf(num, sizeof num, "%d", int(n));
    std::string s;
    if (width > len) s.assign(std::size_t(width - len), '0');
    s.append(num, std::size_t(len));
    return s;
}

void RoundToNcResolution(f32& value, const TNcExportContext& ctx) {
    const double f = Resolution(ctx.Dialect);
    value = f32(std::nearbyint(double(value) * f) / f);
}

std::string NcXWord(double x, const TNcExportContext& ctx) {
    Text t;
    XWord(t, x, ctx);
    return t.Str();
}

std::string NcYWord(double y, const TNcExportContext& ctx) {
    Text t;
    YWord(t, y, ctx);
    return t.Str();
}

std::string NcMoveWords(TVectorRecord& r, TNcExportContext& ctx) { return MoveWords(r, ctx).Str(); }

std::string NcAngleWords(const TVectorRecord& r, TNcExportContext& ctx) {
    if (ctx.Dialect != 39 && ctx.Dialect != 108) return std::string();
    Text t;
    if (r.x != ctx.LastAuxWritten.x) {
        AddWord(t, " A", double(ctx.AuxScaleA) * (double(r.x) * kDegPerRad), ctx.Dialect);
        ctx.LastAuxWritten.x = r.x;
    }
    if (r.y != ctx.LastAuxWritten.y) {
        AddWord(t, " B", double(ctx.AuxScaleB) * (double(r.y) * kDegPerRad), ctx.Dialect);
        ctx.LastAuxWritten.y = r.y;
    }
    return t.Str();
}

std::string NcPowerWord(double value) {
    Text t;
    AddPowerWord(t, value);
    return t.Str();
}

std::string NcToolOffsetWord(i32 n) {
    Text t;
    AddToolOffsetWord(t, n);
    return t.Str();
}

std::string NcXYWords(TVectorRecord& p, TNcExportContext& ctx) { return XYWords(p, ctx).Str(); }

std::string NcSafetyMoveWords(TNcExportContext& ctx) {
    TVectorRecord r = ctx.MoveTarget;
    r.value = -ctx.DinIsoSettings.SafetyHeight;
    return MoveWords(r, ctx).Str();
}

void NcRapidXYLine(TVectorRecord& p, TNcExportContext& ctx) {
    Text line;
    line.Add("G0");
    line.Add(XYWords(p, ctx));
    WriteNcLine(std::string_view(line.buf, std::size_t(line.len)), ctx);
}

void NcFmaxXYLine(TVectorRecord& p, TNcExportContext& ctx) {
    Text line;
    line.Add("L");
    line.Add(XYWords(p, ctx));
    line.Add(" FMAX");
    WriteNcLine(std::string_view(line.buf, std::size_t(line.len)), ctx);
}

}  // namespace quor
