// Bitmaps by handle: icons, saved screen areas and work bitmaps live in one
// table and are named by a non-zero handle (0 means none).
#pragma once

#include <string>

#include "platform/Image.h"

namespace quor {

using HBitmap = u32;

HBitmap NewBitmap(Image img);
// A placeholder for an icon without a drawing: drawn as a tile of the size
// asked for, showing the first letters of name.
HBitmap NewPlaceholderBitmap(const std::string& name);
// The pixels of a bitmap; a placeholder is made at w x h first. Null for an
// unknown handle.
const Image* BitmapPixels(HBitmap h, i32 w = 0, i32 h2 = 0);
bool BitmapExists(HBitmap h);
void DeleteBitmap(HBitmap h);
// Deletes a bitmap and hands back its pixels, so that their storage can
// serve again; an empty picture for an unknown handle.
Image TakeBitmapPixels(HBitmap h);
i32 LiveBitmapCount();

void InitBitmaps();

}  // namespace quor
