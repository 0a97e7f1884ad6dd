// A relief file turned into the picture of its own surface under one point
// light, for the previews of triangle models: afterwards the file holds the
// brightness of each cell (0 facing away, 22627 facing the light squarely;
// the header's lowest value 0, its highest the brightest cell) and its
// heights wait in a scratch file beside it. The user's working relief and
// its backup are never touched; nothing is drawn.
#pragma once

#include <string>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Where the heights of a shaded file wait: its name with this extension.
constexpr const char* kShadeHeightsExtension = ".SHB";
std::string ShadeHeightsName(const std::string& reliefFile);

// The light of the picture, in the relief's world coordinates (mm).
TVectorRecord ShadeLight();

// Shades the file in place (default: the working relief). Record 58 carries
// the grey display mode while the picture is computed and is byte for byte
// as found afterwards. A failure (the file missing or damaged, Esc) leaves
// CamError set and the file with its heights.
void ShadeWorkRelief(const std::string& reliefFile);
void ShadeWorkRelief();

// The preview's use: shaded, the heights dropped; true when shaded.
bool ShadeReliefPicture(const std::string& reliefFile);

}  // namespace quor
