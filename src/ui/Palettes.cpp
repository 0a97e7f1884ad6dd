#include "ui/Palettes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/files/LayerColors.h"
#include "foundation/screen/ColorScheme.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewFurniture.h"
#include "ui/Frames.h"

namespace quor {

i16 AccentColor = 5;
i16 PaletteStripX = 0;
u8 PaletteStripShown = 0;
u8 PaletteOffset = 16;

namespace {

// Entries 0..15 in 6-bit values (each becomes 4 v + 3).
constexpr u8 kFixedColours[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {50, 2, 2},   {30, 0, 30},  {42, 21, 0},  {39, 39, 39},
    {4, 4, 4},    {21, 21, 63}, {21, 63, 21}, {21, 63, 63}, {63, 8, 8},   {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};

constexpr i16 kRecord3 = 3;

u8 Six(i32 v) { return u8(4 * v + 3); }

i16 Record3I16(i32 at) {
    u8 r[128] = {};
    ReadParamRecord(kRecord3, r, std::min<i32>(ParamRecordSize(kRecord3), i32(sizeof r)));
    i16 v;
    std::memcpy(&v, r + at, 2);
    return v;
}

u8 Record3Byte(i32 at) {
    u8 r[128] = {};
    ReadParamRecord(kRecord3, r, std::min<i32>(ParamRecordSize(kRecord3), i32(sizeof r)));
    return r[at];
}

// Sets entries 32..PaletteEntryCount from colour(k); nothing below 32.
template <typename F>
void SetRamp(F colour) {
    if (PaletteEntryCount < 32) return;
    std::vector<u8> rgb;
    for (i32 k = 32; k <= PaletteEntryCount; ++k) {
        const TRgb8 c = colour(k);
        rgb.insert(rgb.end(), {c.r, c.g, c.b});
    }
    SetPaletteEntries(rgb.data(), 32, i16(PaletteEntryCount - 31));
}

// round((k - 32) top / (PaletteEntryCount - 32)); a ramp of one entry is at
// its start.
i32 RampScaled(i32 k, i32 top) {
    return PaletteEntryCount > 32 ? Round(f64((k - 32) * top) / f64(PaletteEntryCount - 32)) : 0;
}

// A linear ramp from black to (r, g, b).
void LinearRamp(i32 r, i32 g, i32 b) {
    SetRamp([&](i32 k) { return TRgb8{u8(RampScaled(k, r)), u8(RampScaled(k, g)), u8(RampScaled(k, b))}; });
}

// The rainbow colour of entry i (32..255) in 6-bit values.
void RainbowSix(i32 i, bool variant1, i32& r, i32& g, i32& b) {
    if (i >= 192) {
        r = 63, g = 63, b = i - 192;
    } else if (variant1) {
        if (i < 64) r = i, g = 0, b = i;
        else if (i < 128) r = 63, g = 0, b = 127 - i;
        else r = 63, g = i - 128, b = 0;
    } else {
        if (i < 64) r = 0, g = 0, b = i;
        else if (i < 128) r = 0, g = i - 64, b = 127 - i;
        else r = i - 128, g = 63, b = 0;
    }
}

TRgb8 RainbowColour(i32 entry, u8 flags) {
    const i32 i = (flags & 4) ? 287 - entry : entry;
    i32 r, g, b;
    RainbowSix(i, flags & 1, r, g, b);
    return TRgb8{Six(r), Six(g), Six(b)};
}

// The curve preset of a preset number, or -1.
i32 CurvePresetOf(i16 preset) {
    switch (preset) {
    case 1008: return 11;
    case 1010: return 0;
    case 1011: return 6;
    case 1012: return 1;
    case 1013: return 4;
    case 1014: return 2;
    case 1015: return 5;
    case 1016: return 12;
    case 1017: return 3;
    case 1018: return 7;
    case 1019: return 8;
    case 1020: return 9;
    case 1021: return 10;
    case 1022: return 13;
    default: return -1;
    }
}

}  // namespace

void InitPalettes() {
    AccentColor = 5;
    PaletteStripX = 0;
    PaletteStripShown = 0;
    PaletteOffset = 16;
}

TCurvePresets ReadCurvePresets() {
    TCurvePresets p;
    ReadParamRecord(kCurvePresetRecord, &p, i32(sizeof p));
    return p;
}

void WriteCurvePresets(const TCurvePresets& presets) {
    WriteParamRecord(kCurvePresetRecord, &presets, i32(sizeof presets));
}

void ApplyDefaultPalette() {
    BuildDefaultPalette();
    ApplyPaletteLayout();
}

void BuildDefaultPalette() {
    u8 rgb[32 * 3];
    for (i32 n = 0; n < 16; ++n)
        for (i32 c = 0; c < 3; ++c) rgb[3 * n + c] = Six(kFixedColours[n][c]);
    // 16 + 4b + a: (8a, 16b, 24 + 8a), blue-green tones.
    for (i32 b = 0; b < 4; ++b)
        for (i32 a = 0; a < 4; ++a) {
            u8* e = rgb + 3 * (16 + 4 * b + a);
            e[0] = Six(8 * a);
            e[1] = Six(16 * b);
            e[2] = Six(24 + 8 * a);
        }
    SetPaletteEntries(rgb, 0, i16(std::min<i32>(32, PaletteEntryCount + 1)));
    if (PaletteEntryCount < 32) return;
    if (DentalWorkspaceActive) GreyBlueRamp();
    else GreyRamp();
}

void ApplyPaletteLayout() {
    struct Layout {
        i16 back, xorCode;
        u8 grid;
        i32 gradient;  // 0 black; -1 ViewBaseColor, -2 FaceColorAlt, -3 SchemeColor511
        i16 accent;
    };
    static constexpr Layout kLayouts[8] = {
        {261, 261, 1, -1, 5}, {261, 261, 0, -1, 5}, {261, 261, 1, -1, 5}, {511, 511, 0, -1, 5},
        {274, 261, 0, 0, 7},  {261, 261, 0, -2, 5}, {261, 261, 1, -2, 5}, {511, 511, 0, -3, 5},
    };
    const Layout& l = kLayouts[Record3Byte(52) & 7];
    ViewBackColor = l.back;
    XorColor = l.xorCode;
    WorkAreaGridOn = l.grid;
    ViewGradientColor = l.gradient == -1 ? ViewBaseColor
                        : l.gradient == -2 ? FaceColorAlt
                        : l.gradient == -3 ? SchemeColor511 : l.gradient;
    AccentColor = l.accent;
}

void SelectPalettePreset(i16 preset) {
    switch (preset) {
    case 1001: RainbowRamp(1); break;
    case 1002: RainbowRamp(2); break;
    case 1003: RainbowRamp(1 + 4); break;
    case 1004: RainbowRamp(2 + 4); break;
    case 1007: ReversibleGreyRamp(0); break;
    case 1009: GreyBlueRamp(); break;
    case 1023: LinearRamp(51, 255, 0); break;
    default:
        if (CurvePresetOf(preset) >= 0) CurvePresetRamp(CurvePresetOf(preset));
        else LinearRamp(255, 255, 255);
        break;
    }
}

void ApplyConfiguredPalette() { SelectPalettePreset(Record3I16(50)); }

void ApplyContrastRamp() {
    const i16 contrast = StartupSettings.ShadeContrast;
    if (contrast < 0) InverseGreyRamp();
    else GammaGreyRamp(std::fabs(contrast / 10.0));
}

void GreyRamp() { LinearRamp(255, 255, 255); }

void GreyBlueRamp() {
    SetRamp([](i32 k) {
        const f64 x = PaletteEntryCount > 32 ? f64(k - 32) / f64(PaletteEntryCount - 32) : 0.0;
        return TRgb8{u8(Round(255 * x)), u8(Round(255 * x)), u8(130 + Round(125 * x))};
    });
}

void InverseGreyRamp() {
    SetRamp([](i32 k) {
        const u8 v = u8(std::max(0, 255 - (k - 32)));
        return TRgb8{v, v, v};
    });
}

void GammaGreyRamp(f64 x) {
    x = std::isnan(x) ? 1.0 : std::clamp(x, 0.1, 1.0);
    SetRamp([x](i32 k) {
        const u8 v = u8(Round(std::clamp((k - 32) / x + (1 - x) * 255, 0.0, 255.0)));
        return TRgb8{v, v, v};
    });
}

void ReversibleGreyRamp(u8 flags) {
    const bool reversed = !(flags & 1);
    SetRamp([reversed](i32 k) {
        const u8 v = u8(RampScaled(reversed ? PaletteEntryCount + 32 - k : k, 255));
        return TRgb8{v, v, v};
    });
}

void RainbowRamp(u8 flags) {
    SetRamp([flags](i32 k) { return RainbowColour(k, flags); });
}

void CurvePresetRamp(i32 k) {
    if (k < 0 || k >= 14) return;
    CurvePresetRampOf(ReadCurvePresets().preset[k]);
}

void CurvePresetRampOf(const TCurvePreset& preset) {
    const TColourTable table = CurveTable(preset);
    const bool invert = preset.invert != 0;
    SetRamp([&](i32 k) {
        i32 h = RampScaled(k, 255);
        if (invert) h = 255 - h;
        return table[std::size_t(h)];
    });
}

f64 CurveValue(f64 control, f64 t, f64 start) {
    const f64 u = t / 256.0, v = 1.0 - u;
    const f64 value = start > 0 ? start * v * v + 2 * u * v * control + 255 * u * u
                                : start + 2 * u * v * control + 255 * u * u;
    return std::clamp(value, 0.0, 255.0);
}

TColourTable CurveTable(const TCurvePreset& preset) {
    TColourTable table;
    const f64 start = preset.start;
    for (i32 i = 0; i < 256; ++i) {
        const f64 t = CurveValue(f64(preset.master) + 127, i, start);
        table[std::size_t(i)] = TRgb8{u8(Round(CurveValue(f64(preset.red) + 127, t, start))),
                                      u8(Round(CurveValue(f64(preset.green) + 127, t, start))),
                                      u8(Round(CurveValue(f64(preset.blue) + 127, t, start)))};
    }
    return table;
}

void BitmapColourTable(std::array<u8, 1078>& header) {
    const i16 preset = Record3I16(50);
    TColourTable table;
    if (preset >= 1001 && preset <= 1004) {
        const u8 flags = u8((preset == 1001 || preset == 1003 ? 1 : 2) + (preset >= 1003 ? 4 : 0));
        for (i32 i = 32; i < 256; ++i) table[std::size_t(i)] = RainbowColour(i, flags);
    } else if (preset == 1007) {
        for (i32 i = 0; i < 256; ++i) table[std::size_t(i)] = TRgb8{u8(255 - i), u8(255 - i), u8(255 - i)};
    } else if (preset == 1009) {
        for (i32 i = 0; i < 256; ++i) {
            const u8 g = u8(Round(255.0 * i / 256));
            table[std::size_t(i)] = TRgb8{g, g, u8(Round(125.0 * i / 256) - 126)};
        }
    } else if (CurvePresetOf(preset) >= 0) {
        table = CurveTable(ReadCurvePresets().preset[CurvePresetOf(preset)]);
    } else {
        for (i32 i = 0; i < 256; ++i) table[std::size_t(i)] = TRgb8{u8(i), u8(i), u8(i)};
    }
    for (std::size_t i = 0; i < 256; ++i) {
        u8* q = &header[54 + 4 * i];
        q[0] = table[i].b;
        q[1] = table[i].g;
        q[2] = table[i].r;
        q[3] = 0;
    }
}

f32 ColourScale(i32 high, i32 low) {
    const i32 n = PaletteEntryCount > 32 ? PaletteEntryCount - 32 : PaletteEntryCount;
    return f32(n) / f32(std::max(high - low, 1));
}

f32 HeightColourScale(f32 low, f32 high) {
    const i32 n = PaletteEntryCount > 32 ? PaletteEntryCount - 32 : PaletteEntryCount;
    f32 d = std::fabs(high - low);
    if (d == 0 || !std::isfinite(d)) d = 1;
    return f32(n) / d;
}

void HeightColourFactor(u8 drawStrip, f32& factor, f32 low, f32 high) {
    factor = HeightColourScale(low, high);
    if (drawStrip != 0) DrawPaletteStrip();
}

void BuildHeightColourTableScaled(i32 high, i32 low, std::array<u8, 65536>& table, f32 factor) {
    const f32 scale = ColourScale(high, low) * factor;
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = u8(std::clamp(Round(f64(i) * scale + PaletteOffset), 0, 255));
}

void BuildHeightColourTable(i32 high, i32 low, std::array<u8, 65536>& table) {
    BuildHeightColourTableScaled(high, low, table, 1.0f);
}

void GreyRgbTable(std::array<i32, 256>& table) {
    for (i32 i = 0; i < 256; ++i) table[std::size_t(i)] = i * 0x010101;
}

void DrawPaletteBar(i32 x, i32 y, i32 h, i32 w) {
    if (PaletteEntryCount <= 16 || h < 1) return;
    HideMouseCursor();
    for (i32 r = 0; r <= h; ++r) {
        SetDrawMode(kRopCopy, i16(Round(f64(PaletteEntryCount - 32) / h * (h - r)) + 32));
        GdiLine(x, y + r, x + w, y + r);
    }
    SetDrawMode(kRopCopy, 274);
    const i32 m = (h + 1) / 4;
    const i32 ticks[5][2] = {{0, 4}, {m - 1, 2}, {2 * m - 1, 3}, {3 * m - 1, 2}, {4 * m - 1, 4}};
    for (const auto& t : ticks) GdiLine(x - 1, y + t[0], x - 1 - t[1], y + t[0]);
    SetTextJustify(2, 2);
    TextOutSmallSized(x - 5, y + 1, "0", 4, 10);
    TextOutSmallSized(x - 5, y + h - 6, "1", 4, 10);
    SetTextJustify(0, 2);
    CopyPenMode();
    PaletteStripShown = 1;
}

void DrawPaletteStrip() {
    if (PaletteStripX <= 0 || PaletteEntryCount <= 16) return;
    HideMouseCursor();
    GdiFillRect(PaletteStripX - 10, 0, PaletteStripX + 16, 25, TopStripColor);
    DrawPaletteBar(PaletteStripX, 0, 25, 16);
}

}  // namespace quor
