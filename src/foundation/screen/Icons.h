// Icons by name: PNG files named by the upper-cased keyword, the library in
// the folder "icons" of the program directory (built from data/icons, with
// 25 x 25 tool-bar pictures in "icons/25") and the program's own icons
// ("_" names) in "icons/program". A name without a drawing gets a generated
// tile with its caption, so no button is ever blank.
#pragma once

#include <string>

#include "foundation/screen/Bitmaps.h"

namespace quor {

extern i32 IconLibrary;  // 0 when the icon library is missing

void InitIcons();
void LoadNamedBitmap(const std::string& name, HBitmap& bitmap);
// The same for a face of that size: 25 x 25 and larger take the library's
// tool-bar picture (icons/25) where there is one.
void LoadNamedBitmapFor(const std::string& name, i32 width, i32 height, HBitmap& bitmap);
// Whether the icon library (or the program's own pictures, for a name
// starting with "_") holds a picture of that name.
bool NamedPictureExists(const std::string& name);
void DrawBitmapHandle(HBitmap bitmap, i32 x, i32 y, i32 width, i32 height, u32 rop);
void DrawNamedBitmap(i32 x, i32 y, i32 width, i32 height, const std::string& name, u32 rop);
void DrawNamedBitmapKeyed(i32 x, i32 y, i32 width, i32 height, const std::string& name, u32 keyColor,
                          u32 newColor);
void FreeLibraryHandle(i32 handle);

// Ternary raster operations of bitmap copies.
enum : u32 { kSrcCopy = 0x00CC0020, kSrcInvert = 0x00660046, kSrcAnd = 0x008800C6, kSrcPaint = 0x00EE0086,
             kNotSrcCopy = 0x00330008 };

}  // namespace quor
