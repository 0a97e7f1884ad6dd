// What the graphic view shows besides the drawing: the shaded background,
// the dot grid, the rulers, the work area (plate) with margins, centre lines
// and origin mark, the layer column, the colour rules of layers and stored
// RGB values, and the shaded bands of strips and captions.
#pragma once

#include <string>

#include "foundation/base/ColorConversion.h"
#include "foundation/files/VectorRecords.h"

namespace quor {

// Colour-scheme colours, Windows order 0x00BBGGRR.
extern i32 ViewGradientColor;
extern i32 TopStripColor;
extern i32 RulerColor;
extern i32 LayerListColor;
extern i32 InsetShadowColor;

extern u8 ViewOptions;     // 0x40: draw the frame file
extern u8 WorkAreaGridOn;  // grid lines inside the work area
extern u8 GridShown;       // the dot grid was drawn at this scale (the cursor snaps)
extern u8 LayerUsed[51];

void InitViewFurniture();

void DrawViewBackground();
void DrawRulersAndLegend();
void DrawHorizontalRuler();
void DrawVerticalRuler();
void DrawGridDots();
void DrawWorkArea(bool filled);
void DrawWorkAreaFrame();
void DrawWorkAreaOutline(bool withOptions);
void DrawLayerList();

// Ruler step (1, 2 or 5 x 10^k mm) and its decimals for a scale in pixels
// per mm; GridStep is the same step.
void RulerStep(f32 scale, f32& step, i16& decimals);
f32 GridStep(f32 scale);

// Margins of a work area in mm from the option record (option byte, left,
// bottom, then a second point with right, top).
struct TWorkAreaMargins {
    f32 left = 0, bottom = 0, right = 0, top = 0;
};
TWorkAreaMargins WorkAreaMarginsOf(const TExtent2D& limits, f32 left, f32 bottom, f32 right, f32 top);
// The margins of LayoutLimits and LayoutOptions.
void WorkAreaMargins(f32& left, f32& bottom, f32& right, f32& top);

i16 LayerLabelColor(i16 layer);
std::string FormatTrimmed(f32 x, i16 decimals);

void VerticalGradient(i32 x1, i32 y1, i32 x2, i32 y2, i32 rgb, f32 fTop, f32 fBottom);
void DrawTopStripGradient(bool wholeWidth);
void DrawShadedBand(i32 x1, i32 x2, i32 y);
void DrawShadedBandWarm(i32 x1, i32 x2, i32 y);
void DrawShadedBandDark(i32 x1, i32 x2, i32 y);

}  // namespace quor
