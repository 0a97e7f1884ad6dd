// Help pictures of the own dialogs, taken by name from the program's picture
// archive and drawn into a corner with an optional brightening and a
// transparent background; 8-bit bitmaps drawn row by row; framed picture
// windows with a title and a subtitle.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "ui/ScreenWindows.h"

namespace quor {

// Transparency of DrawBitmap8: the palette index of the top row's first pixel.
constexpr i16 kTransparentTopLeft = 256;
constexpr i16 kNoTransparency = -1;

// The help picture name of TKSBiPrg.DAT into the bottom right corner of the
// rectangle; margin < 0 gives the narrow margins (6). Nothing is drawn unless
// the picture fits inside the margins.
void DrawHelpPicture(i32 left, i32 top, i32 right, i32 margin, i32 height, i32 width, f64 gamma,
                     const std::string& name, i32 bottom);
// Extracts one archive picture into the work directory and draws it at
// (x, y) within maxWidth x maxHeight, transparent where the top left pixel's
// colour is: GIF entries through an 8-bit BMP, 8-bit BMP entries directly;
// other formats draw nothing. The temporary files are removed.
void DrawArchivePictureAt(const std::string& archive, const std::string& name, i32 x, f64 gamma, i32 y,
                          i32 maxHeight, i32 maxWidth);
// An uncompressed 8-bit BMP, its top row at y, at most maxWidth x
// (maxHeight + 1) pixels. transparent: 256 the top left pixel's index,
// 0..255 that index, anything else none. With gamma other than 1 every
// palette channel c becomes round(c / gamma + 255 - 256 / gamma). Files of
// another format, 8192 pixels wide or more, or cut short draw nothing.
void DrawBitmap8(const std::string& file, i16 transparent, i32 x, i32 maxHeight, i32 maxWidth, i32 y, f64 gamma);
// A framed picture window at (x, y) showing the picture of that name in
// width x height, with a title (centred at the top) and a subtitle (at the
// bottom) when they are not empty. The caller closes w.
void DrawPictureWindow(i32 x, i32 y, const std::string& pictureName, TScreenWindow& w, const std::string& subtitle,
                       const std::string& title, i32 height, i32 width);

}  // namespace quor
