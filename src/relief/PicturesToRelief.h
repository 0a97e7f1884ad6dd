// Pictures become reliefs: every pixel one grid point, its grey level (or
// palette index) the height, the brightest pixel the highest. BMP, GIF and
// JPEG go through the picture rasters' grey readers, 8-bit BMP and PCX have
// readers of their own that keep the palette index, TIFF goes to the grey
// TIFF reader of the file exchange. docs/picture-reliefs.md describes the
// heights, steps and checks.
//
// Every reader checks the picture before anything is written, converts into
// a scratch file beside the target and replaces the target only when the
// scratch file is a whole relief: a refused or damaged picture leaves the
// target (the working relief, its backup and its object layers) as it was.
// A picture moved into the working relief is the base of the rebuilds.
#pragma once

#include <string>
#include <string_view>

#include "platform/Pascal.h"

namespace quor {

// Texts: write error, picture refused, TIFF not readable.
constexpr i16 kMsgPtrWriteError = 8, kMsgPtrPictureRefused = 26, kMsgPtrTiffRefused = 4019;
// A picture wider or higher than its reader takes, named with its size
// (data/messages/side-files.txt).
constexpr i16 kMsgPtrTooLarge = 31504;

// What a reader made of a picture.
enum class TPictureRelief : u8 {
    Done = 0,       // the target holds the new relief
    NotPicture,     // an extension no reader takes: nothing happened
    Missing,        // the picture file does not exist: nothing happened
    Refused,        // the picture was refused (with its message); target unchanged
};

// The reader by the picture's extension (any letter case): .BMP, .GIF,
// .JPG/.JPEG, .PNG through GreyPictureToRelief, .PCX through PcxToRelief, .TIF/
// .TIFF through the file exchange's TIFF reader (4019 in an information box
// when it cannot read the picture, the box that says it is too large with
// its size for one larger than a relief holds).
//
// Every reader refuses a picture larger than it takes by the size its
// header names, before it decodes or allocates anything, with the box that
// says it is too large and the size (a file of a few bytes can name a
// picture of a billion pixels). A picture that ends before its rows do is
// refused with the cut-file notice ("Nothing of it was taken."), one whose
// data its format does not allow with the damaged-file notice.
TPictureRelief PictureToRelief(const std::string& picture, const std::string& target);
// kind 0 BMP, 1 GIF, 2 JPEG, 3 PNG: heights are the grey values (24-bit
// and 16-bit pictures 100 times grey), dz 0.0002 mm when the largest
// height is above 255, else 0.02 mm; steps from BmpResolution, GifStep,
// JpegResolution or PngResolution. The picture decoders' limits hold
// (kPictureMaxSide, kPictureMaxPixels: what a relief grid holds).
TPictureRelief GreyPictureToRelief(const std::string& picture, u8 kind, const std::string& target);
// An uncompressed 8-bit BMP: heights are the palette indices, dz 0.01 mm,
// steps 1000 / pixels per metre; wider than 8191 or higher than 65535
// pixels: too large.
TPictureRelief Bmp8ToRelief(const std::string& picture, const std::string& target);
// A PCX of 1 (one to four planes), 4 or 8 bits per pixel: heights are the
// pixel values, dz 0.01 mm, steps 25.4 / dpi; larger than a relief grid
// holds (ReliefGridHolds): too large.
TPictureRelief PcxToRelief(const std::string& picture, const std::string& target);

// The PCX fields a row decoder needs.
struct TPcxLayout {
    u8 encoding = 1;        // 0: every byte is data (8 bits only)
    u8 bitsPerPixel = 8;    // 1, 4 or 8
    u8 planes = 1;
    i32 bytesPerLine = 0;   // per plane
    i32 width = 0;          // pixels written per row
};
// Reads coded rows from a byte source. Decode returns false when the data
// ran out (Ended), a run passes the end of the row or the depth is not 1, 4
// or 8; otherwise row[0 .. width) holds the pixel values and rowMax the
// largest.
class TPcxRowDecoder {
public:
    TPcxRowDecoder(const TPcxLayout& layout, const u8* data, i64 size) : layout_(layout), data_(data), size_(size) {}
    bool Decode(i16* row, i32& rowMax);
    i64 Consumed() const { return at_; }
    bool Ended() const { return ended_; }

private:
    bool Next(u8& b);
    TPcxLayout layout_;
    const u8* data_;
    i64 size_, at_ = 0;
    bool ended_ = false;
};
// One row of the picture through the decoder (the routine's own name).
inline bool PcxDecodeRow(TPcxRowDecoder& decoder, i16* row, i32& rowMax) { return decoder.Decode(row, rowMax); }

// Millimetres per pixel. BmpResolution: 1000 / pixels per metre (at least
// 1 per metre), divided by 10 while the picture would be wider or higher
// than 10 m. GifStep: the longer side spans 100 mm from its first to its
// last pixel (100 mm per pixel for a one-pixel side). JpegResolution: 25.4
// / density of the last APP0 segment when both densities exceed 25.4, else
// 72 dpi; dx and dy stay as they were when the file is missing or does not
// start like a JPEG.
void BmpResolution(const std::string& picture, f32& dx, f32& dy);
void GifStep(i32 width, i32 height, f32& dx, f32& dy);
void JpegResolution(const std::string& picture, f32& dx, f32& dy);
// PngResolution: 1000 / pixels per metre of the pHYs chunk when it counts
// per metre, else 72 dpi as for a JPEG without densities.
void PngResolution(const std::string& picture, f32& dx, f32& dy);

// The seams' forms: true when the target holds the new relief.
bool Bmp8PictureToRelief(const std::string& picture, const std::string& target);
bool PcxPictureToRelief(const std::string& picture, const std::string& target);
// format 1 GIF, 2 JPEG, any other BMP.
bool GreyPictureFormatToRelief(const std::string& picture, const std::string& target, i16 format);

}  // namespace quor
