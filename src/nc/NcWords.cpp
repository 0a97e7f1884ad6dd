// Sections: number text (fixed-point and integer texts); number forms of the
// dialects; axis words; move words; the public routines. Every dialect
// difference is read from the dialect's row of the traits table.
#include "nc/NcWords.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "nc/DialectTraits.h"
#include "nc/NcOutput.h"

namespace quor {

namespace {

constexpr double kPow10[] = {1.0, 10.0, 100.0, 1000.0, 10000.0};
constexpr u64 kPow10Int[] = {1, 10, 100, 1000, 10000};
constexpr double kExactLimit = 4503599627370496.0;  // 2^52
constexpr double kDegPerRad = 57.29577951308232;

// A small fixed text that cuts what goes beyond its limit.
struct TNcWordsText {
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
    void Add(const TNcWordsText& t) { Add(t.buf, t.len); }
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
int NcWordsFixedText(double v, int d, char* out, bool milli = false) {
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

// Trailing zeros and a bare point dropped after 3 decimals, as most dialects
// write a number.
int Decimals3Text(double value, char* out) {
    const int len = NcWordsFixedText(value, 3, out);
    return DropPoint(out, DropZeros(out, len, 3));
}

// The number in a dialect's form into out (at least 64 bytes); gives its length.
int FormatNumber(double value, const TNcDialectTraits& tr, char* out) {
    int len = 0;
    switch (tr.Number) {
        case TNcNumberForm::Decimals3:
            len = Decimals3Text(value, out);
            break;
        case TNcNumberForm::Decimals3Cut8:
            len = Decimals3Text(value, out);
            if (len > 8) len = 8;
            break;
        case TNcNumberForm::Decimals3Point:
            len = Decimals3Text(value, out);
            if (!HasPoint(out, len)) out[len++] = '.';
            break;
        case TNcNumberForm::Decimals3PointZero:
            len = Decimals3Text(value, out);
            if (!HasPoint(out, len)) {
                out[len++] = '.';
                out[len++] = '0';
            }
            break;
        case TNcNumberForm::Decimals3KeepOne:
            len = NcWordsFixedText(value, 3, out);
            len = DropZeros(out, len, 2);
            break;
        case TNcNumberForm::Decimals4KeepPoint:
            len = NcWordsFixedText(value, 4, out);
            len = DropZeros(out, len, 4);
            break;
        case TNcNumberForm::Decimals4KeepOne:
            len = NcWordsFixedText(value, 4, out);
            len = DropZeros(out, len, 3);
            break;
        case TNcNumberForm::Decimals2:
            len = NcWordsFixedText(value, 2, out);
            break;
        case TNcNumberForm::Inches4:
            len = NcWordsFixedText(value / 25.4, 4, out);
            len = DropPoint(out, DropZeros(out, len, 4));
            break;
        case TNcNumberForm::Micrometres:
            len = IntegerText(value * 1000.0, out);
            break;
        case TNcNumberForm::SignedMicrometres: {
            char t[64];
            int n = NcWordsFixedText(value, 0, t, true);
            if (!(n > 0 && t[0] == '-')) out[len++] = '+';
            std::memcpy(out + len, t, std::size_t(n));
            len += n;
            break;
        }
    }
    return len > kNcNumberMax ? kNcNumberMax : len;
}

// v times an axis factor of the traits; -1 is an exact negation.
double Times(double v, i8 factor) {
    if (factor == 1) return v;
    if (factor == -1) return -v;
    return double(factor) * v;
}

// Adds a letter word (letter text, then the number of value) to t.
void AddWord(TNcWordsText& t, std::string_view letter, double value, const TNcDialectTraits& tr) {
    char num[72];
    int n = FormatNumber(value, tr, num);
    t.Add(letter);
    t.Add(num, n);
}

void XWord(TNcWordsText& t, double x, const TNcExportContext& ctx, const TNcDialectTraits& tr) {
    if (ctx.WrapActive && ctx.WrapAxis == 1) {
        // No letter known for the rotary axis: no word.
        if (const char* l = NcRotaryLetterWord(ctx.RotaryLetter)) AddWord(t, l, x * double(ctx.WrapFactor), tr);
        return;
    }
    AddWord(t, tr.XLetter, Times(x, tr.XFactor), tr);
}

void YWord(TNcWordsText& t, double y, const TNcExportContext& ctx, const TNcDialectTraits& tr) {
    if (ctx.WrapActive && ctx.WrapAxis == 2) {
        if (const char* l = NcRotaryLetterWord(ctx.RotaryLetter)) AddWord(t, l, y * double(ctx.WrapFactor), tr);
        return;
    }
    double v = Times(y, tr.YFactor);
    if (tr.YTimesWrapFactor) v *= double(ctx.WrapFactor);
    AddWord(t, tr.YLetter, v, tr);
}

// Appends a word without its first character.
void AddTail(TNcWordsText& t, const TNcWordsText& word) {
    if (word.len > 0) t.Add(word.buf + 1, word.len - 1);
}

void AddToolOffsetWord(TNcWordsText& t, i32 n) {
    t.Add(" D+");
    std::string z = FormatZeroPadded(n, 2);
    t.Add(z);
}

void AddPowerWord(TNcWordsText& t, double value) {
    if (!(value > 0.0)) value = 0.0;  // NaN too
    if (value > 1.0) value = 1.0;
    char num[24];
    int n = PutUnsigned(num, u64(Round64(value * 15000.0)));
    t.Add(" S");
    t.Add(num, n);
}

f32 Rounded(f32 value, const TNcDialectTraits& tr) {
    const double f = tr.Resolution;
    return f32(std::nearbyint(double(value) * f) / f);
}

// Adds the word w of one axis to the move words t: comma-separated words
// get a "," before every word but the first, which loses its leading blank.
void AddJoined(TNcWordsText& t, const TNcWordsText& w, const TNcDialectTraits& tr) {
    if (!tr.CommaSeparated) {
        t.Add(w);
    } else if (t.len > 0) {
        t.Add(",");
        t.Add(w);
    } else {
        AddTail(t, w);
    }
}

// The word of the depth z, if the dialect writes one; a tool-offset word
// names tool.
void AddZWord(TNcWordsText& t, double z, const TNcDialectTraits& tr, const TNcExportContext& ctx, i32 tool) {
    TNcWordsText w;
    switch (tr.ZWord) {
        case TNcZWordForm::Word:
            AddWord(w, tr.ZLetter, Times(z, tr.ZFactor), tr);
            break;
        case TNcZWordForm::None:
            break;
        case TNcZWordForm::WordAndToolOffset:
            AddWord(w, tr.ZLetter, Times(z, tr.ZFactor), tr);
            AddToolOffsetWord(w, tool);
            break;
        case TNcZWordForm::FromDiameter:
            AddWord(w, tr.ZLetter, double(ctx.DinIsoSettings.CylinderDiameter) + Times(z, tr.ZFactor), tr);
            break;
        case TNcZWordForm::PowerWord:
            AddPowerWord(w, Times(z, tr.ZFactor));
            break;
        case TNcZWordForm::TurretX:
            AddWord(w, ctx.TurretWrap ? " X" : tr.ZLetter, Times(z, tr.ZFactor), tr);
            break;
    }
    if (w.len > 0) AddJoined(t, w, tr);
}

TNcWordsText MoveWords(TVectorRecord& r, TNcExportContext& ctx) {
    const TNcDialectTraits& tr = NcDialectTraits(ctx.Dialect);
    TNcWordsText t;
    t.limit = kNcMoveWordsMax;
    TVectorRecord& cur = ctx.LastWritten;

    if (tr.DropsTinyMoves) {
        if (std::fabs(double(r.x) - double(cur.x)) < 0.001 &&
            std::fabs(double(r.y) - double(cur.y)) < 0.001 &&
            std::fabs(double(r.value) - double(cur.value)) < 0.001)
            return t;
    }
    const bool always = tr.RepeatsAxisWords;

    const f32 x = Rounded(r.x, tr);
    r.x = x;
    if (x != cur.x || always) {
        cur.x = x;
        if (ctx.TurretWrap) {
            AddWord(t, " Z", x, tr);
        } else {
            TNcWordsText w;
            XWord(w, x, ctx, tr);
            AddJoined(t, w, tr);
        }
    }

    if (ctx.WrapActive && tr.RotaryZBeforeY) {
        const f32 z = Rounded(r.value, tr);
        r.value = z;
        if (z != cur.value) {
            cur.value = z;
            AddZWord(t, z, tr, ctx, ctx.CurrentTool);
        }
        const f32 y = Rounded(r.y, tr);
        r.y = y;
        if (y != cur.y) {
            cur.y = y;
            TNcWordsText w;
            YWord(w, y, ctx, tr);
            AddJoined(t, w, tr);
        }
        return t;
    }

    const f32 y = Rounded(r.y, tr);
    r.y = y;
    if (y != cur.y || always || (ctx.WrapActive && tr.RotaryRepeatsY)) {
        if (ctx.TurretWrap) {
            // On the turret the y change is an incremental rotary word.
            const f32 delta = Rounded(f32(double(y) - double(cur.y)), tr);
            if (delta != 0.0f) {
                cur.y = f32(double(cur.y) + double(delta));
                AddWord(t, " H", -double(ctx.WrapFactor) * double(delta), tr);
            }
        } else {
            cur.y = y;
            TNcWordsText w;
            YWord(w, y, ctx, tr);
            AddJoined(t, w, tr);
        }
    }

    const f32 z = Rounded(r.value, tr);
    r.value = z;
    if (z != cur.value || always) {
        cur.value = z;
        AddZWord(t, z, tr, ctx, ctx.CurrentTool);
    }
    return t;
}

TNcWordsText XYWords(TVectorRecord& p, TNcExportContext& ctx) {
    f32 x = p.x, y = p.y;
    RoundToNcResolution(x, ctx);
    RoundToNcResolution(y, ctx);
    p.x = x;
    p.y = y;
    ctx.LastWritten.x = x;
    ctx.LastWritten.y = y;
    const TNcDialectTraits& tr = NcDialectTraits(ctx.Dialect);
    TNcWordsText t;
    XWord(t, x, ctx, tr);
    YWord(t, y, ctx, tr);
    return t;
}

}  // namespace

const char* NcRotaryLetterWord(u8 letter) {
    switch (letter) {
        case 1: return " A";
        case 2: return " B";
        case 3: return " C";
        default: return nullptr;
    }
}

std::string FormatNcCoordinate(double value, const TNcExportContext& ctx) {
    char out[72];
    int n = FormatNumber(value, NcDialectTraits(ctx.Dialect), out);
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

std::string FormatNcDecimals3(double value) {
    char out[72];
    int n = Decimals3Text(value, out);
    return std::string(out, std::size_t(n));
}

std::string FormatZeroPadded(i32 n, int width) {
    char num[16];
    int len = std::snprintf(num, sizeof num, "%d", int(n));
    std::string s;
    if (width > len) s.assign(std::size_t(width - len), '0');
    s.append(num, std::size_t(len));
    return s;
}

void RoundToNcResolution(f32& value, const TNcExportContext& ctx) {
    value = Rounded(value, NcDialectTraits(ctx.Dialect));
}

std::string NcXWord(double x, const TNcExportContext& ctx) {
    TNcWordsText t;
    XWord(t, x, ctx, NcDialectTraits(ctx.Dialect));
    return t.Str();
}

std::string NcYWord(double y, const TNcExportContext& ctx) {
    TNcWordsText t;
    YWord(t, y, ctx, NcDialectTraits(ctx.Dialect));
    return t.Str();
}

std::string NcMoveWords(TVectorRecord& r, TNcExportContext& ctx) { return MoveWords(r, ctx).Str(); }

std::string NcDepthWord(double z, i32 tool, const TNcExportContext& ctx) {
    TNcWordsText t;
    AddZWord(t, z, NcDialectTraits(ctx.Dialect), ctx, tool);
    return t.Str();
}

u8 NcMultiAxisWords = 0;

std::string NcAngleWords(const TVectorRecord& r, TNcExportContext& ctx) {
    const TNcDialectTraits& tr = NcDialectTraits(ctx.Dialect);
    if (!tr.WritesAngleWords && NcMultiAxisWords < 2) return std::string();
    TNcWordsText t;
    if (tr.WritesAngleWords && r.x != ctx.LastAuxWritten.x) {
        AddWord(t, " A", double(ctx.AuxScaleA) * (double(r.x) * kDegPerRad), tr);
        ctx.LastAuxWritten.x = r.x;
    }
    if (r.y != ctx.LastAuxWritten.y) {
        const double scale = tr.WritesAngleWords ? double(ctx.AuxScaleB) : 1.0;
        AddWord(t, " B", scale * (double(r.y) * kDegPerRad), tr);
        ctx.LastAuxWritten.y = r.y;
    }
    if (NcMultiAxisWords >= 3 && r.value != ctx.LastAuxWritten.value) {
        AddWord(t, " C", double(r.value) * kDegPerRad, tr);
        ctx.LastAuxWritten.value = r.value;
    }
    return t.Str();
}

std::string NcPowerWord(double value) {
    TNcWordsText t;
    AddPowerWord(t, value);
    return t.Str();
}

std::string NcToolOffsetWord(i32 n) {
    TNcWordsText t;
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
    TNcWordsText line;
    line.Add("G0");
    line.Add(XYWords(p, ctx));
    WriteNcLine(std::string_view(line.buf, std::size_t(line.len)), ctx);
}

void NcFmaxXYLine(TVectorRecord& p, TNcExportContext& ctx) {
    TNcWordsText line;
    line.Add("L");
    line.Add(XYWords(p, ctx));
    line.Add(" FMAX");
    WriteNcLine(std::string_view(line.buf, std::size_t(line.len)), ctx);
}

}  // namespace quor
