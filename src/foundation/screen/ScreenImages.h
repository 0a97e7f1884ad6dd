// The logical palette, pixel images (8-bit through the grey table, 32-bit
// 0x00RRGGBB), saved screen rectangles and the dimmed background of modal
// boxes.
#pragma once

#include <vector>

#include "foundation/screen/Bitmaps.h"
#include "foundation/screen/DrawLayer.h"

namespace quor {

// An 8-bit image: rows bottom first, each padded to a multiple of 4 bytes.
struct TGreyImage {
    u16 width = 0;
    u16 height = 0;
    const u8* pixels = nullptr;
};

// A 32-bit image (one row when height is 1): rows bottom first; pixel 0 of a
// row is its leftmost.
struct TRgbBlock {
    u16 width = 0;
    u16 height = 0;
    std::vector<u32> pixels;
};

constexpr u8 kPaletteReserved = 0x01;

extern u32 GreyTable[256];  // the grey header's colour table, pixels 0x00RRGGBB
extern bool GreyHeaderBuilt;
extern HBitmap DimSave;
extern bool DimOwner;
extern i32 WindowsVersionCode;

void InitScreenImages();

void SetPaletteEntries(const u8* rgb, i16 first, i16 count);
void GetPaletteRgb(i16 index, i16& r, i16& g, i16& b);
void GetOwnPaletteEntries(i16 start, i16 count, TPaletteEntry* entries);
void GetPaletteEntriesOf(i32 palette, i16 start, i16 count, TPaletteEntry* entries);
i16 PixelPaletteIndex(i16 x, i16 y);
void BuildGreyDibHeader();
void FreeGreyDibHeader();

void DrawGreyImage(i32 x, i32 y, const TGreyImage& image);
void DrawRgbImage(i32 x, i32 y, const TRgbBlock& block);
void DrawGreyPixel(i32 x, i32 y, u8 g);
void SetPixelIndex(i32 x, i32 y, i16 code);
void AllocRgbRow(TRgbBlock*& block, u16 width);
void FreeRgbRow(TRgbBlock*& block);
void SetRowPixel(TRgbBlock* block, i32 index, u32 rgb);
void SetRowGrey(TRgbBlock* block, i32 index, u8 g);
void DrawRgbRow(const TRgbBlock* block, i32 x, i32 y);

void SaveScreenRect(i32 x1, i32 y1, i32 x2, i32 y2, HBitmap& saved);
void PutSavedRect(i32 x, i32 y, HBitmap saved);
void RestoreScreenRect(i32 x, i32 y, HBitmap& saved);
void DiscardSavedRect(HBitmap& saved);
void DeleteSavedBitmap(HBitmap& saved);

void DimBackground(i16 alpha);
void RestoreBackground();
void DiscardBackground();

}  // namespace quor
