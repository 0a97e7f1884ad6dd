// The settings of the raster-photo commands: parameter record 27, 369 bytes,
// read and written whole. Every command loads it through
// LoadRasterPhotoParams, edits its own copy and stores the copy back with
// StoreRasterPhotoParams only when its dialog was confirmed. The defaults
// are written by DefaultRasterPhotoParams (foundation/settings/
// ParamDefaults), which the parameter store runs when it rebuilds its file.
// docs/raster-cut.md gives what each field means to which command.
#pragma once

#include <cstddef>
#include <type_traits>

#include "foundation/settings/ParamStore.h"
#include "platform/Pascal.h"

namespace quor {

constexpr TParamRecord kRasterPhotoRecord = 27;
constexpr i32 kRasterPhotoBytes = 369;

#pragma pack(push, 1)
struct TRasterPhotoParams {
    f32 TipWidth;              // flat tip of the V tool, mm
    f32 FlankAngle;            // flank to tool axis, degrees
    f32 RasterDensity;         // N: raster step R = 2 sqrt(N) TipWidth
    i16 RasterMethod;          // 1..10, kRasterMethods
    f32 DepthCorrection;       // per cent, methods 1..4
    f32 ToolOffset;            // mm above the surface (method 2 strokes)
    f32 MaxDepth;              // mm, drill and dither methods
    i16 WhiteThreshold;        // raw distance below zmax that counts as white (methods 5..7)
    ShortString<255> PicturePath;  // picture of the one-step raster cut
    f32 PictureWidth;          // mm
    f32 PictureHeight;         // mm
    char InvertLoaded;         // 'J': invert the loaded picture relief
    char FilterLoaded;         // 'J': filter the loaded picture relief (window 7)
    i16 ResultDisplay;         // 0 redraw, 1 preview on the relief, 2 with the 3D view
    i16 ResultPalette;         // 1007 or 1006
    f32 DitherDensity;         // dither cell size factor 1 + this
    f32 DitherScatter;         // random dot displacement, fraction of the dot pitch
    f32 DitherBrightness;      // subtracted from the graded darkness
    f32 Gradation;             // bend of the grey gradation curve
    u8 InvertPicture;          // 1: negative
    i16 ToolSlot;              // tool table slot; 1001/1002 the built-in tools
    f32 WidthPercent;          // hatch spacing, per cent of the tool width
    f32 LineSpacing;           // line cut, mm
    f32 WaveLength;            // line cut, mm
    f32 Amplitude;             // line cut, per cent of the wave length
    f32 XOffset;               // line cut, per cent
    f32 CornerDistance;        // line cut circle patterns, mm
    u8 Alternate;              // line cut: alternate directions
    u8 CrossHatch;             // line cut: crossing line set
    i16 PatternKind;           // line cut pattern
    f32 LineAngle;             // degrees
    i16 HatchMethod;           // 0..9
    f32 ZStep;                 // mm per Z level
    f32 LowerCutoff;           // normalised depth at or below it: 0
    f32 UpperCutoff;           // normalised depth at or above it: 1
    i16 DotOrder;              // 0 rows, 1 columns
    f32 HatchFeed;             // hatch variant 1 feed
};
#pragma pack(pop)

static_assert(sizeof(TRasterPhotoParams) == kRasterPhotoBytes);
static_assert(std::is_trivially_copyable_v<TRasterPhotoParams>);
static_assert(offsetof(TRasterPhotoParams, TipWidth) == 0);
static_assert(offsetof(TRasterPhotoParams, FlankAngle) == 4);
static_assert(offsetof(TRasterPhotoParams, RasterDensity) == 8);
static_assert(offsetof(TRasterPhotoParams, RasterMethod) == 12);
static_assert(offsetof(TRasterPhotoParams, DepthCorrection) == 14);
static_assert(offsetof(TRasterPhotoParams, ToolOffset) == 18);
static_assert(offsetof(TRasterPhotoParams, MaxDepth) == 22);
static_assert(offsetof(TRasterPhotoParams, WhiteThreshold) == 26);
static_assert(offsetof(TRasterPhotoParams, PicturePath) == 28);
static_assert(offsetof(TRasterPhotoParams, PictureWidth) == 284);
static_assert(offsetof(TRasterPhotoParams, PictureHeight) == 288);
static_assert(offsetof(TRasterPhotoParams, InvertLoaded) == 292);
static_assert(offsetof(TRasterPhotoParams, FilterLoaded) == 293);
static_assert(offsetof(TRasterPhotoParams, ResultDisplay) == 294);
static_assert(offsetof(TRasterPhotoParams, ResultPalette) == 296);
static_assert(offsetof(TRasterPhotoParams, DitherDensity) == 298);
static_assert(offsetof(TRasterPhotoParams, DitherScatter) == 302);
static_assert(offsetof(TRasterPhotoParams, DitherBrightness) == 306);
static_assert(offsetof(TRasterPhotoParams, Gradation) == 310);
static_assert(offsetof(TRasterPhotoParams, InvertPicture) == 314);
static_assert(offsetof(TRasterPhotoParams, ToolSlot) == 315);
static_assert(offsetof(TRasterPhotoParams, WidthPercent) == 317);
static_assert(offsetof(TRasterPhotoParams, LineSpacing) == 321);
static_assert(offsetof(TRasterPhotoParams, WaveLength) == 325);
static_assert(offsetof(TRasterPhotoParams, Amplitude) == 329);
static_assert(offsetof(TRasterPhotoParams, XOffset) == 333);
static_assert(offsetof(TRasterPhotoParams, CornerDistance) == 337);
static_assert(offsetof(TRasterPhotoParams, Alternate) == 341);
static_assert(offsetof(TRasterPhotoParams, CrossHatch) == 342);
static_assert(offsetof(TRasterPhotoParams, PatternKind) == 343);
static_assert(offsetof(TRasterPhotoParams, LineAngle) == 345);
static_assert(offsetof(TRasterPhotoParams, HatchMethod) == 349);
static_assert(offsetof(TRasterPhotoParams, ZStep) == 351);
static_assert(offsetof(TRasterPhotoParams, LowerCutoff) == 355);
static_assert(offsetof(TRasterPhotoParams, UpperCutoff) == 359);
static_assert(offsetof(TRasterPhotoParams, DotOrder) == 363);
static_assert(offsetof(TRasterPhotoParams, HatchFeed) == 365);

// ---- The mark methods ----------------------------------------------------------

// Which dialog offers a method.
enum class TRasterMethodDialog : u8 { None, RasterCut, DitherCut };

struct TRasterMethodInfo {
    i16 value;
    const char* what;            // plain words, for logs and documents
    TRasterMethodDialog offeredBy;
    u16 nameText;                // message text of its name in the dialog (0: none)
    i16 nameLength;              // characters of that text shown
    const char* nameSuffix;      // appended to the name ("  9p" ...)
};

constexpr i16 kRasterMethodFirst = 1, kRasterMethodLast = 10;
constexpr i16 kRasterMethodDefault = 1;
constexpr i16 kRasterMethodPlunge = 1, kRasterMethodStroke = 2, kRasterMethodLine3D = 3, kRasterMethodStepped = 4,
              kRasterMethodDrill3 = 5, kRasterMethodDrill6 = 6, kRasterMethodDotLines = 7, kRasterMethodDither3 = 8,
              kRasterMethodDither4 = 9, kRasterMethodDither5 = 10;

// Names of the methods in the two cut dialogs.
constexpr u16 kMsgRasterMethodPlunge = 1484, kMsgRasterMethodStroke = 1486, kMsgRasterMethodLine3D = 1485,
              kMsgRasterMethodDither = 1260;
// The range of the values from -0.5 to +0.5 in the lists ("[-0.5..+0.5]")
// and in the captions of their steppers ("[+/-0.5]").
constexpr i16 kMsgHalfRangeList = 32200, kMsgHalfRangeStepper = 32201;
// The stepped line's name in the raster cut dialog (3488 holds the picture
// export's "picture too large").
constexpr u16 kRasterMethodSteppedText = 14205;

inline constexpr TRasterMethodInfo kRasterMethods[] = {
    {1, "single plunge per cell, depth by grey value", TRasterMethodDialog::RasterCut, kMsgRasterMethodPlunge, 20, ""},
    {2, "V stroke per cell, depth by grey value", TRasterMethodDialog::RasterCut, kMsgRasterMethodStroke, 20, ""},
    {3, "3D line through the cell centres, depth by grey value", TRasterMethodDialog::RasterCut,
     kMsgRasterMethodLine3D, 20, ""},
    {4, "stepped 3D line, one flat piece per cell", TRasterMethodDialog::RasterCut, kRasterMethodSteppedText, 16, ""},
    {5, "drill matrix of up to 3 plunges per cell", TRasterMethodDialog::None, 0, 0, ""},
    {6, "drill matrix of up to 6 plunges per cell", TRasterMethodDialog::None, 0, 0, ""},
    {7, "plunges along the columns by accumulated darkness", TRasterMethodDialog::None, 0, 0, ""},
    {8, "dither, 3 by 3 dot cell", TRasterMethodDialog::DitherCut, kMsgRasterMethodDither, 39, "  9p"},
    {9, "dither, 4 by 4 dot cell", TRasterMethodDialog::DitherCut, kMsgRasterMethodDither, 39, " 16p"},
    {10, "dither, 5 by 5 dot cell", TRasterMethodDialog::DitherCut, kMsgRasterMethodDither, 39, " 25p"},
};

// The table row of a method; null outside 1..10.
const TRasterMethodInfo* RasterMethodInfo(i16 method);

// ---- Loading and storing ------------------------------------------------------------

// Record 27 as stored, every field with dialog limits held within them: a
// value that is not a number (or infinite) takes the field's default, one
// outside the limits the nearer limit; RasterMethod outside 1..10 becomes 1
// and HatchMethod outside 0..9 becomes 0. Fields no dialog edits keep their
// bytes (ToolSlot keeps 1001 and 1002), except that the picture size takes
// its default when it is not a number. Without a parameter block: the
// defaults.
void LoadRasterPhotoParams(TRasterPhotoParams& params);
// The clamping of LoadRasterPhotoParams, on a record in memory.
void ClampRasterPhotoParams(TRasterPhotoParams& params);
// Writes the whole record.
void StoreRasterPhotoParams(const TRasterPhotoParams& params);

// A real field with its dialog limits and default, by byte offset.
struct TRasterPhotoLimit {
    u16 offset;
    f32 minimum, maximum, fallback;
};
// The real fields LoadRasterPhotoParams holds within limits (the picture
// size has no limits: its range is the whole float range).
extern const TRasterPhotoLimit kRasterPhotoLimits[];
extern const i32 kRasterPhotoLimitCount;

}  // namespace quor
