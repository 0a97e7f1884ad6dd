// Grey TIFF pictures to and from relief files. A picture becomes a relief
// of one 16-bit height per pixel (8-bit samples keep their value at 0.01 mm
// a step; 16-bit samples v become (v - 32768) / 2 toward zero at 0.0001 mm);
// a relief becomes an uncompressed 16-bit grey TIFF scaled to 0 .. 65535.
// Reading goes through libtiff (byte orders, strip layouts and the
// compressions it decodes); the RAW exchange format of an outside converter
// is kept as a reader and writer of its own. docs/tiff-reliefs.md.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

// Results of ImportTiffAsRelief.
constexpr i16 kTiffReliefOk = 0;
constexpr i16 kTiffReliefUnreadable = -1;   // missing, not a TIFF, or damaged data
constexpr i16 kTiffReliefCompressed = -2;   // a compression or layout not read here
constexpr i16 kTiffReliefPhotometric = -3;  // not one channel of 8 or 16 bit grey
constexpr i16 kTiffReliefTooLarge = -4;     // above 65535 pixels a side or more points than a relief holds

#pragma pack(push, 1)
// The header of a RAW picture file (little-endian); the rows follow, top
// row first, 1 byte or 2 (unsigned, little-endian) per sample.
struct TRawImageHeader {
    i32 headerSize;      // 32
    i32 width;           // above 1
    i32 height;          // above 1
    i32 bytesPerSample;  // 1; anything else reads as 2
    f64 xDpi;
    f64 yDpi;
};
#pragma pack(pop)
static_assert(sizeof(TRawImageHeader) == 32);

// Reads the first picture of a TIFF into the relief file (created or
// rewritten). Modes 0 and 1 read it; mode 2 (the outside converter's route)
// does nothing. An empty TIFF name does nothing. On any result but 0 the
// relief file is left empty (length 0). The relief is named after the
// picture's file name (no folder, no extension, at most 63 characters).
void ImportTiffAsRelief(const std::string& tiffFile, const std::string& reliefFile, i16 mode, i16& result);
// The width and height the first picture's directory names; false when the
// file is no TIFF libtiff can open or names no size.
bool TiffPictureSize(const std::string& tiffFile, i64& width, i64& height);
// Writes the relief as a 16-bit grey TIFF (little-endian, one strip,
// resolution in pixels per cm); modes 0 and 1 write, mode 2 does nothing,
// an empty TIFF name does nothing. The TIFF is replaced only when written
// whole. False when nothing was written: the relief cannot be read, or its
// samples do not fit one strip of 32-bit offsets.
bool ExportReliefAsTiff(const std::string& reliefFile, const std::string& tiffFile, i16 mode);

// A RAW picture into a relief file: nothing (false) unless the header was
// read whole with width and height above 1. A resolution of 0 (with
// multiImage, x of 0 takes y first) gives 508 dpi for both. Rows are read
// while whole rows remain and Esc is not pressed; the header then carries
// the range of the rows written.
bool ReadRawAsRelief(const std::string& rawFile, const std::string& reliefFile, const std::string& reliefName,
                     bool multiImage);
// A relief as a RAW picture of 2 bytes per sample scaled to 0 .. 65535.
bool WriteReliefAsRaw(const std::string& reliefFile, const std::string& rawFile);

// The 16-bit sample a relief height becomes: round((h - zmin) x 65535 /
// (zmax - zmin)) within 0 .. 65535; 0 for every height when zmin = zmax.
u16 ReliefHeightToSample(i16 h, i16 zmin, i16 zmax);

// The preview services' form: mode 1, true when the relief was written.
bool TiffToReliefFile(const std::string& tiffFile, const std::string& reliefFile);
// The relief tools' form: the result code.
i16 ImportTiffAsReliefResult(const std::string& tiffFile, const std::string& reliefFile, i16 mode);

}  // namespace quor
