// Picture files to and from 32-bit images: BMP by our own code, JPEG through
// libjpeg, GIF through giflib, PNG through libpng. Paths are operating-system
// paths. Loaders return false and leave out empty on any fault.
#pragma once

#include <string>
#include <vector>

#include "platform/Image.h"

namespace quor {

// The largest picture a reader takes: each side at most 32768 pixels and at
// most as many pixels as the relief grid holds (two bytes a point below
// 1 GiB), the largest raster a picture goes into. Every decoder checks the
// size its header names against it before it allocates or decodes
// anything, so a small file that names a huge picture costs nothing.
// Within those limits a picture is also refused when the machine's free
// memory cannot hold it at kPictureBytesPerPixel a pixel (the decoded
// picture beside the raster it fills, at most): a picture the machine
// cannot hold would drive the program into swap or get it killed, with the
// user's unsaved work.
constexpr i64 kPictureMaxSide = 32768;
constexpr i64 kPictureMaxPixels = 536870911;
constexpr i64 kPictureBytesPerPixel = 8;
bool PictureSizeTaken(i64 width, i64 height);
bool PictureFitsMemory(i64 width, i64 height);

// Why a decoder gave no picture.
enum class TPictureFault : u8 {
    None,
    Unsupported,  // not this format, or a pixel format the reader does not take
    TooLarge,     // the header names a picture beyond the limits above
    Cut,          // the file ends before the picture is whole
    Damaged,      // data the format does not allow (a check sum, a code, a size)
};

// A picture file as it is stored: its pixel format and, up to 8 bits per
// pixel, its palette and indices; 15- and 16-bit pixels keep their words.
// rgb holds every pixel as 0x00RRGGBB. BMP gives 1, 4, 8, 15 (5-5-5),
// 16 (5-6-5), 24 or 32 bits; GIF always 8 bits (indices into its colour
// map); JPEG 24 bits.
struct DecodedImage {
    u8 bits = 0;
    std::vector<u32> palette;  // 0x00RRGGBB; entries the file holds (bits <= 8)
    std::vector<u16> values;   // per pixel, rows top to bottom: the palette index (bits <= 8) or the word (15, 16)
    Image rgb;
    // The file ended before its end marker, the picture was kept: a JPEG
    // (the rows past the cut are the decoder's grey), a PNG or GIF whose
    // pixels came whole before the end went missing.
    bool cut = false;
    // PNG 16-bit grey: values hold the 16-bit samples, bits is 24 and rgb
    // their 8-bit grey.
    bool deepGrey = false;
    // PNG 16-bit colour: deepRgb holds three 16-bit samples a pixel (red,
    // green, blue), bits is 24 and rgb their high bytes.
    std::vector<u16> deepRgb;
    // A decoder that gave no picture says why; with TooLarge the size the
    // header names.
    TPictureFault fault = TPictureFault::None;
    i64 declaredWidth = 0, declaredHeight = 0;
    i32 Width() const { return rgb.w; }
    i32 Height() const { return rgb.h; }
    u16 Value(i32 x, i32 y) const { return values[std::size_t(y) * std::size_t(rgb.w) + std::size_t(x)]; }
};

// rgbOfIndexed false: a picture whose values hold it (1, 4 or 8 bits per
// pixel; PNG 16-bit grey and colour) keeps only its size in rgb (no pixels).
bool DecodeBmp(const std::string& path, DecodedImage& out, bool rgbOfIndexed = true);
// The first frame; the frames after it are passed over without decoding
// (a file that ends among them keeps the first frame and sets cut).
bool DecodeGif(const std::string& path, DecodedImage& out);
bool DecodeJpeg(const std::string& path, DecodedImage& out);
// PNG: palette pictures (any depth) and grey of 1 to 8 bits give 8 bits
// with their palette (a grey ramp for grey), 16-bit grey the deep grey,
// 16-bit colour the deep colour, 8-bit colour 24 bits; alpha is dropped.
// The deflate stream is inflated only as far as the rows the header names.
// A file that ends after its last row (before its end chunk) keeps the
// picture and sets cut; one that ends before is refused as cut.
bool DecodePng(const std::string& path, DecodedImage& out, bool rgbOfIndexed = true);
// Decoded at 1/2, 1/4 or 1/8 of its size where that still covers
// minWidth x minHeight (0: full size), for pictures shown smaller.
bool DecodeJpegReduced(const std::string& path, i32 minWidth, i32 minHeight, DecodedImage& out);
// By the file's first bytes (BMP, GIF or JPEG).
bool DecodePictureFile(const std::string& path, DecodedImage& out);

bool LoadBmp(const std::string& path, Image& out);
bool SaveBmp(const std::string& path, const Image& img);  // 24 bits per pixel
bool LoadJpeg(const std::string& path, Image& out);
bool LoadGif(const std::string& path, Image& out);        // first frame
bool LoadPng(const std::string& path, Image& out);  // DecodePng's colours; a cut file is no picture
bool SavePng(const std::string& path, const Image& img);
// The image as indices into its distinct colours (sorted); false when it has
// more than 256.
bool IndexImage(const Image& img, std::vector<u8>& indices, std::vector<u32>& palette);
// JPEG of quality 1..100 (values outside are clamped).
bool SaveJpeg(const std::string& path, const Image& img, i32 quality);
// GIF: exact with up to 256 colours, else through a 6 x 7 x 6 colour cube.
bool SaveGif(const std::string& path, const Image& img);
// An 8-bit BMP with a full 256-entry palette (missing entries black):
// indices rows top to bottom, palette 0x00RRGGBB.
bool SaveBmp8(const std::string& path, i32 w, i32 h, const std::vector<u8>& indices, const std::vector<u32>& palette);
// By the file's first bytes.
bool LoadImageFile(const std::string& path, Image& out);

}  // namespace quor
