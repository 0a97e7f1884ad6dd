// The working relief leaves as a picture whose pixel value is its height
// scaled to 0..255: a PCX with a grey palette and an uncompressed 8-bit BMP
// with a given colour table. Also the 8-bit BMP header that the screen
// pictures share. docs/picture-reliefs.md gives the layouts.
#pragma once

#include <array>
#include <string>

#include "platform/Pascal.h"

namespace quor {

constexpr i32 kBmp8HeadBytes = 1078;  // file and info header, 256 colour quads
using TBmp8Head = std::array<u8, kBmp8HeadBytes>;

// Bytes 0..53: "BM", file size 1078 + padded width x height, pixel offset
// 1078, info header 40, width, height, 1 plane, 8 bits, no compression,
// image size, pixels per metre Round(1000 / step), 256 colours used.
void InitBmp8Header(TBmp8Head& header, i32 width, i32 height, f32 xStep, f32 yStep);
// The padded row length of an 8-bit BMP.
inline i32 Bmp8Stride(i32 width) { return (width + 3) / 4 * 4; }

// The grey of a height: (v - zmin) 255 div (zmax - zmin) within 0..255; 0
// for unset heights and for a relief whose zmax equals zmin.
u8 ReliefGrey(i32 v, i32 zmin, i32 zmax);

// The relief as an 8-bit PCX as wide as the relief (run-length coded rows
// padded with a 0 byte to an even length, grey palette), the cell size in
// the header (PcxPutCellSize). False and no picture when the relief is not a whole relief
// file, on Esc or when the picture cannot be written whole; an existing
// picture of that name is then left as it was.
bool ReliefToPcx(const std::string& relief, const std::string& picture);
// The relief as an 8-bit BMP, bottom row first, with the colour table of
// header bytes 54..1077. False as for ReliefToPcx.
bool ReliefToBmp8Table(const std::string& relief, const std::string& picture, const TBmp8Head& table);
// One coded PCX row (runs of at most 63 equal bytes) appended to out.
void PcxEncodeRow(const u8* bytes, i32 n, std::string& out);

// The relief's cell size in a PCX header's unused tail (bytes 74..85: the
// tag "QRCS", then dx and dy as floats), so that a relief made from the
// picture gets it back exactly. PcxCellSize reads it; false when the tag
// is missing or the header's dots per inch no longer round from it.
constexpr i32 kPcxCellSizeAt = 74;
constexpr char kPcxCellSizeTag[5] = "QRCS";
void PcxPutCellSize(u8* head, f32 dx, f32 dy);
bool PcxCellSize(const u8* head, f32& dx, f32& dy);

}  // namespace quor
