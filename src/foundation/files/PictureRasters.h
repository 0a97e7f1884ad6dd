// Picture files as rasters for the picture tools and for drawing: grey
// levels (a weighted sum of the channels) or palette indices, read from BMP,
// GIF, JPEG and PNG files; the grey weights; conversions between the formats.
// File names are system form.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ImageFiles.h"

namespace quor {

// Rows of values, row 0 first; each row holds the raster's width.
using TRasterRows = std::vector<std::vector<i16>>;

struct TRgbTriple {
    u8 r = 0, g = 0, b = 0;
};
using TRasterPalette = std::array<TRgbTriple, 256>;

// CamError of a picture whose pixel format a grey conversion does not take
// (32 bits), or of a file that cannot be read as its format.
constexpr i32 kErrPictureFormat = 200;

// The grey weights: red 0.3, green 0.59, blue 0.11 after start-up and after
// every conversion. grey = trunc(red wr + green wg + blue wb).
extern f32 GreyWeightRed, GreyWeightGreen, GreyWeightBlue;

// The grey rule of every picture read as a relief: the weighted grey of a
// colour 0x00RRGGBB times the scale, rounded to the nearest whole number,
// so the grey a picture names is the height step it gets: a palette entry
// (v, v, v) gives v, white 255 (25500 with the scale 100). The truncation
// of the weighted grey would take every grey but black one step low (the
// f32 weights add up to a hair below 1).
i32 ReliefGreyLevel(u32 rgb, f64 scale);
// The same rule on 16-bit colour samples at their full precision: 100 times
// the weighted grey of the samples / 257 (the grey of an 8-bit picture),
// rounded, as 16-bit grey keeps every step of its samples.
i32 ReliefDeepGreyLevel(u16 red, u16 green, u16 blue);

void InitPictureRasters();
void StandardWeights();
// One weight for the next conversion, kept within 0..1; the other two share
// the rest in their old proportion (equally when the old weight was 1).
void SetRedWeight(f32 x);
void SetGreenWeight(f32 x);
void SetBlueWeight(f32 x);

void AllocRaster(i32 width, i32 height, TRasterRows& rows);
void FreeRaster(TRasterRows& rows);

// Grey rasters. 1 bit: 255 for a set bit, else 0; 4 and 8 bits: the grey
// of the palette entry; 15 and 16 bits: 100 times the grey with the fixed
// weights (11, 59, 30 per cent); 24 bits: the weighted grey, 100 times it
// with the percent flag; 32 bits: none, CamError 200. Width, height and rows
// are cleared first. The percent flag is the reading of pictures into
// reliefs: its greys follow ReliefGreyLevel (rounded), the others are cut.
void LoadPictureGrey(const DecodedImage& bitmap, bool percent, i32& width, i32& height, TRasterRows& rows);
void LoadJpegGrey(std::string_view fileName, bool percent, i32& width, i32& height, TRasterRows& rows);
// Whether the picture the last of these loaders read ended before its end
// marker (a JPEG cut short: its missing rows are grey; a PNG or GIF whose
// pixels came whole).
bool LastPictureCut();
// Why the last of these loaders gave no raster (None when it gave one), and
// for a picture too large the size its header names.
struct TPictureReadFault {
    TPictureFault fault = TPictureFault::None;
    i64 width = 0, height = 0;
};
TPictureReadFault LastPictureFault();
void LoadGifGrey(std::string_view fileName, bool percent, i32& width, i32& height, TRasterRows& rows);
void LoadBmpGrey(std::string_view fileName, bool percent, i32& width, i32& height, TRasterRows& rows);
// PNG as the others by its pixel format; 16-bit grey gives 100 times its
// grey (sample / 257) rounded with the percent flag, else the grey cut;
// 16-bit colour with the percent flag ReliefDeepGreyLevel, else the grey of
// its high bytes cut.
void LoadPngGrey(std::string_view fileName, bool percent, i32& width, i32& height, TRasterRows& rows);

// Indexed rasters: 4- and 8-bit pictures give their palette indices and
// palette; every other format gives grey levels (1 bit 0 or 255, the rest
// weighted) with a grey ramp as its palette, so that drawing through the
// palette is right for all of them.
void LoadPictureIndexed(const DecodedImage& bitmap, i32& width, i32& height, TRasterRows& rows,
                        TRasterPalette& palette);
void LoadGifIndexed(std::string_view fileName, i32& width, i32& height, TRasterRows& rows, TRasterPalette& palette);
void LoadBmpIndexed(std::string_view fileName, i32& width, i32& height, TRasterRows& rows, TRasterPalette& palette);

// Conversions; false when the source cannot be read or the target written.
bool BmpToJpeg(std::string_view bmpFile, std::string_view jpegFile, i32 quality);
// The GIF's indices and colour map as an 8-bit BMP.
bool GifToBmp(std::string_view gifFile, std::string_view bmpFile);

// The operating-system path of a system-form name; empty when it has none.
std::string OsPathOf(std::string_view name, bool forCreate);

}  // namespace quor
