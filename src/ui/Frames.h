// The look of the own windows: raised and sunken 3D frames, button faces in
// fifteen fill styles, caption bars, sunken input boxes and etched lines.
// Screen pixels, rectangles inclusive.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

// Scheme colours (0x00BBGGRR); the field colour is SchemeColor510 and the
// inset shadow InsetShadowColor of the view furniture.
extern i32 FaceColor;
extern i32 FaceColorAlt;
extern i32 FaceColorPale;
extern i32 SunkenPanelColor;
extern i32 InsetLightColor;

void InitFrames();

void DrawRaisedFrame(i32 l, i32 t, i32 r, i32 b);
void DrawSunkenFrame(i32 l, i32 t, i32 r, i32 b);
void DrawInsetFrame(i32 l, i32 t, i32 r, i32 b);
void DrawSunkenPanel(i32 l, i32 t, i32 r, i32 b);
void DrawSunkenBox(i32 l, i32 t, i32 r, i32 inset, i32 b);
void DrawCellBox(i32 column, i32 row, i32 width);
void DrawFieldBox(i32 l, i32 t, i32 r, i32 b);
void DrawFieldBoxColour(i32 l, i32 t, i32 r, i32 rgb, i32 b);
void DrawEtchedHLine(i32 x1, i32 y, i32 x2);
void DrawEtchedVLine(i32 x, i32 y1, i32 y2);

void DrawStyledButton(i32 l, i32 t, i32 r, i32 style, const std::string& caption, i32 b);
void DrawPlainButton(i32 l, i32 t, i32 r, const std::string& caption, i32 b);
void DrawGradientButton(i32 l, i32 t, i32 r, const std::string& caption, i32 b);
void DrawCaptionBar(i32 l, i32 t, i32 r, const std::string& caption, i32 captionStyle, i32 b);
void DrawGlossCaption(i32 l, i32 t, i32 r, const std::string& caption, i32 b);
// The text without as many leading characters as it takes for its pixel
// width (current font) to be at most width.
void FitTextFromLeft(const std::string& text, i32 width, std::string& out);
void DrawGradientCaption(i32 l, i32 t, i32 r, const std::string& caption, i32 b);

void FillGradientBar(i32 l, i32 t, i32 r, i32 b);
void FillGradientBarWarm(i32 l, i32 t, i32 r, i32 b);
void FillGradientRect(i32 x1, i32 t, i32 x2, i32 b);
void FillShadedRect(i32 x1, i32 t, i32 x2, f64 f1, f64 f2, i32 b);

// A line in a colour code with a solid pen of width 1 (copy mode).
void CodeLine(i16 code, i32 x1, i32 y1, i32 x2, i32 y2);
// Windows-order RGB from three channels.
constexpr i32 Rgb(i32 r, i32 g, i32 b) { return r | (g << 8) | (b << 16); }

}  // namespace quor
