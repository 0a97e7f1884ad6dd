// The screen of the dental workspace: status texts that also go into the
// work log, the about window, the frame around the graphic view, and the
// blank with its usable area drawn into the view.
#pragma once

#include <string_view>

#include "dental/DentalJobRecord.h"
#include "platform/Pascal.h"

namespace quor {

// The view's colours of the blank and of its usable area (0x00BBGGRR).
constexpr i32 kDentalBlankFill = 0x00FFE6E6;   // RGB(230, 230, 255)
constexpr i32 kDentalUsableFill = 0x00820000;  // RGB(0, 0, 130)
constexpr const char* kDentalStagePreview = "QDent5.TMP";
constexpr const char* kDentalLogo = "_TekvolG.BMP";

// AppendWorkLog(text), then the text in character cells at column, row.
void StatusText(u8 column, u8 row, std::string_view text, i16 colour1, i16 colour2);
// The about window until a key or a mouse button.
void DentalAboutScreen();
// The top strip and the right column in the workspace colour, and the line
// above the strip's lower edge.
void DrawDentalScreenFrame();
// The view zoomed to the blank; the blank, its usable box and the stage
// preview drawn.
void DrawDentalBlank(const TDentalJobParams& job);

}  // namespace quor
