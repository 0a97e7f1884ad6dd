// The contents of the logical palette: entries 0..31 hold the fixed colours
// that colour codes 0..31 name, entries 32..PaletteEntryCount the ramp that
// shaded reliefs, height maps and photo engravings are drawn with. The ramp
// comes from one of the presets 1001..1023 (grey, inverted and blue-tinted
// grey, rainbow, and fourteen adjustable curves kept in parameter record 74).
// Also the view colour layout, the colour tables of exported 8-bit bitmaps,
// height-to-colour tables and the palette strip of the menu bar.
#pragma once

#include <array>
#include <cstddef>
#include <type_traits>

#include "platform/Pascal.h"

namespace quor {

// A colour code for contrasting marks, set by the view colour layout.
extern i16 AccentColor;
// x of the palette strip in the menu bar (0: no room; the menu bar's layout
// sets it) and whether the strip was drawn.
extern i16 PaletteStripX;
extern u8 PaletteStripShown;
// Added to scaled heights by the height tables (start-up sets 42).
extern u8 PaletteOffset;

// Parameter record 74: fourteen curve presets of 25 bytes. The controls are
// stored minus 127.
#pragma pack(push, 1)
struct TCurvePreset {
    f32 red = 0, green = 0, blue = 0;
    f32 start = 0;
    f32 master = 0;
    u8 unused[4] = {};
    u8 invert = 0;
};
struct TCurvePresets {
    TCurvePreset preset[14];
};
#pragma pack(pop)
static_assert(sizeof(TCurvePreset) == 25 && offsetof(TCurvePreset, master) == 16);
static_assert(offsetof(TCurvePreset, invert) == 24);
static_assert(sizeof(TCurvePresets) == 350 && std::is_trivially_copyable_v<TCurvePresets>);
constexpr i16 kCurvePresetRecord = 74;

struct TRgb8 {
    u8 r = 0, g = 0, b = 0;
    bool operator==(const TRgb8&) const = default;
};
using TColourTable = std::array<TRgb8, 256>;

void InitPalettes();

TCurvePresets ReadCurvePresets();
void WriteCurvePresets(const TCurvePresets& presets);

// BuildDefaultPalette, then ApplyPaletteLayout.
void ApplyDefaultPalette();
// Entries 0..31 and, with at least 32 entries, the grey ramp (blue-tinted
// while the dental workspace runs).
void BuildDefaultPalette();
// The view colour layout of record 3 byte 52 (low three bits): the view's
// background and XOR colours, the work area's grid, the view gradient and
// AccentColor.
void ApplyPaletteLayout();
// Fills the ramp by preset number (any number outside the presets gives the
// black-to-white ramp).
void SelectPalettePreset(i16 preset);
// The preset of record 3 bytes 50-51.
void ApplyConfiguredPalette();
// By ShadeContrast: below 0 the inverse grey, else the gamma grey of
// |ShadeContrast / 10|.
void ApplyContrastRamp();

// Ramps over entries 32..PaletteEntryCount; none below 32 entries. A ramp of
// one entry takes the ramp's start colour.
void GreyRamp();
void GreyBlueRamp();
void InverseGreyRamp();
// x is kept within 0.1..1 and every value within 0..255.
void GammaGreyRamp(f64 x);
// The grey ramp, reversed unless the flags hold 1.
void ReversibleGreyRamp(u8 flags);
// Flags 1: variant 1 (magenta, red, yellow, white), else variant 2 (blue,
// green, yellow, white); 4: reversed.
void RainbowRamp(u8 flags);
// Curve preset k of record 74.
void CurvePresetRamp(i32 k);
void CurvePresetRampOf(const TCurvePreset& preset);

// u = t / 256, v = 1 - u: start v^2 + 2uv control + 255 u^2 when start > 0,
// else start + 2uv control + 255 u^2; within 0..255.
f64 CurveValue(f64 control, f64 t, f64 start);
// The 256 colours of a curve preset (without its invert flag).
TColourTable CurveTable(const TCurvePreset& preset);

// The 256 (blue, green, red, 0) quads at byte 54 of an 8-bit bitmap's file
// header, for the configured preset.
void BitmapColourTable(std::array<u8, 1078>& header);
// Ramp entries per height unit: PaletteEntryCount - 32 (or PaletteEntryCount
// when it is at most 32) over max(high - low, 1).
f32 ColourScale(i32 high, i32 low);
// The same over a height range in mm: (PaletteEntryCount - 32, or
// PaletteEntryCount when it is at most 32) / |high - low|, a range of 0
// counting as 1; the palette strip drawn when drawStrip is set.
void HeightColourFactor(u8 drawStrip, f32& factor, f32 low, f32 high);
f32 HeightColourScale(f32 low, f32 high);
// table[i] = round(i ColourScale + PaletteOffset) within 0..255.
void BuildHeightColourTable(i32 high, i32 low, std::array<u8, 65536>& table);
void BuildHeightColourTableScaled(i32 high, i32 low, std::array<u8, 65536>& table, f32 factor);
// i x 0x010101.
void GreyRgbTable(std::array<i32, 256>& table);

// The ramp as a bar of h + 1 rows from the top entry down, with ticks and
// the labels 0 and 1 at its left.
void DrawPaletteBar(i32 x, i32 y, i32 h, i32 w);
// The bar in the menu bar at PaletteStripX.
void DrawPaletteStrip();

}  // namespace quor
