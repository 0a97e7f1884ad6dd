// Map files for other programs: a bitmap cut into JPEG tiles of at most
// 400 pixels (.tkq), an 8-bit bitmap stored row by row in a run-length
// code with a row offset table (.tkp), and a text file of track points
// appended to a layer file as one contour.
#pragma once

#include <string>
#include <vector>

#include "platform/Pascal.h"

namespace quor {

#pragma pack(push, 1)
struct TTileMapHeader {
    i32 width, height;          // of the picture, pixels
    i32 tileWidth, tileHeight;  // TW, TH
    i32 across, down;           // TX, TY
    i32 zero, one;              // 0 and 1
    u8 reserved[96];
};
#pragma pack(pop)
static_assert(sizeof(TTileMapHeader) == 128);

constexpr i32 kTileStep = 400;
constexpr i32 kMaxTiles = 2500;
constexpr i32 kTileQuality = 90;
constexpr i32 kBmpHeadBytes = 1078;
constexpr i32 kMaxRunLengthWidth = 16383;

// The row code: control c >= 128 and one byte stand for c - 127 copies of
// it; c < 128 is followed by c bytes taken as they are.
std::vector<u8> PackRow(const u8* row, std::size_t s);
// Decodes until the code ends (a block cut short gives what it holds).
std::vector<u8> UnpackRow(const u8* code, std::size_t n);

// A map is written beside its name (".part" added) and takes the name's
// place when whole; WriteFailed: the write error was shown and the map that
// was there is kept.
enum class TMapResult : u8 { Written, BadBitmap, TooManyTiles, WriteFailed };
// The .tkp of an 8-bit uncompressed BMP: "Falsches BMP-Format!" for any
// other file, one whose rows lie past its end included (nothing written).
// A row that does not decode to itself is reported ("Codierfehler") and
// kept. Progress goes to the kernel signals, a step per row.
TMapResult BuildRunLengthMap(const std::string& bitmap, const std::string& output);
// The tile layout of a picture: TX, TY, TW, TH.
struct TTileLayout {
    i32 across = 0, down = 0, width = 0, height = 0;
};
TTileLayout TileLayoutOf(i32 pictureWidth, i32 pictureHeight);
// The .tkq of a picture file; tiles pass through the scratch files
// Segment0.jpg and Segment1.jpg of scratchFolder (deleted afterwards).
// Edge pixels beyond the picture are white.
TMapResult BuildTileMapFile(const std::string& bitmap, const std::string& output, const std::string& scratchFolder);

// The points of a track text: lines beginning with "O" give x and y (the
// first two numbers); others and unreadable ones are skipped. Appended to
// the layer file as kind 11 then 10; the number of points, -1 when a file
// could not be opened.
i64 AppendTrack(const std::string& trackFile, const std::string& layerFile);
// The first two numbers of a line (false when it has fewer).
bool TrackPointOf(const std::string& line, f64& x, f64& y);

}  // namespace quor
