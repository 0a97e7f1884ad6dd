// Interface colours of the colour scheme that the drawing layer reads
// (Windows order 0x00BBGGRR), and the table of the thirteen schemes that the
// scheme selection sets them from.
#pragma once

#include "platform/Pascal.h"

namespace quor {

extern i32 PanelColor;
extern i32 SchemeColor509;
extern i32 SchemeColor510;
extern i32 SchemeColor511;
// The view's base colour, which some view colour layouts use as the
// gradient colour.
extern i32 ViewBaseColor;

// The sixteen interface colours of one scheme (0x00BBGGRR).
struct TColourScheme {
    i32 menuBack, iconKey, field, insetShadow, insetLight, viewBase, viewGradient, topStrip, ruler, panel, layerList,
        scheme511, sunkenPanel, face, faceAlt, scheme509;
};
constexpr int kColourSchemeCount = 12;  // numbered 1..12; any other number is the default
// Scheme n for 1..12, the default scheme for any other number.
const TColourScheme& ColourSchemeOf(i32 n);

void InitColorScheme();

}  // namespace quor
