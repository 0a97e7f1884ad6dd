// The caption of the main window: product and version, layout kind, the
// open document, the work-area size and the tool of the current layer; in
// the relief workspace the working relief's size and name instead.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

// The version number every caller passes.
constexpr f32 kProgramVersion = 8204.0f;

void UpdateWindowTitle(f32 version);
// The relief part: text shown after the size (empty when none) and the
// width and height texts ("0.0" when there is no usable relief).
void ReliefTitleInfo(std::string& text, std::string& width, std::string& height);
void ToolTitleText(std::string& text);
void LayoutKindSuffix(std::string& text);
// The whole caption for the current state.
std::string WindowTitleText(f32 version);

}  // namespace quor
