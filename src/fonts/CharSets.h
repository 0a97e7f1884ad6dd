// Character sets (.ZEI): up to 100 vector drawings in slots 0..99, each a
// stream of compact op records with fixed-point numbers. The in-memory
// buffer of one file, loading and saving it, the encoder that turns a vector
// file into one or more numbered files, the decoder of a slot into vector
// records (the drawing import) and the conversion of a whole set into a
// .QZE font (codes 32..127 from slots 0..95).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr int kCharSetBufferSize = 50628;
constexpr int kCharSetLoadLimit = 50000;
constexpr int kCharSetSlots = 100;
constexpr int kCharSetSlotTable = 21;   // slot entry s at 21 + 6 s
constexpr int kCharSetOpArea = 627;     // first byte of the op records
constexpr int kCharSetEncodeSlot = 33;  // the encoder writes everything here
constexpr int kCharSetCurveMax = 100;   // points of one curve
constexpr int kCharSetFontRecordsMax = 5000;
constexpr const char* kCharSetSignature = "ubu 86            20";

// Message texts of the conversion's information box.
constexpr u16 kMsgCharSetCaption = 9460;
constexpr u16 kMsgCharSetDamaged = 9461;
constexpr u16 kMsgCharSetRange = 9462;
// The disk check's question.
constexpr u16 kMsgCharSetGoOn = 15, kMsgCharSetDiskFull = 59;

// The buffer of one file; empty while not allocated. CharSetAreaBytes is the
// length of the op area that holds real bytes (what a file gave, or what the
// encoder wrote): a slot reaching past it is damaged.
using TCharSetBuffer = std::vector<u8>;
extern TCharSetBuffer CharSetBuffer;
extern i32 CharSetAreaBytes;

// ---- fixed-point numbers ----

// The signed number at a uint16 and a hundredths byte (h >= 100: negative).
f64 CharSetSigned(u16 integer, u8 hundredths);
// The value rounded to the nearest hundredth, its magnitude held at
// 65535.99: the uint16 and the byte (plus 100 when negative unless
// unsignedForm).
void CharSetFixed(f64 value, bool unsignedForm, u16& integer, u8& hundredths);

// ---- the buffer ----

void ResetCharSet();
void LoadCharSetFile(std::string_view fileName);
void FreeCharSet();
f64 CharSetSlotWidth(int slot);
bool CharSetHasSlot(int slot);
// Start offset of a slot's ops (entry s, 0..100) in the op area.
u16 CharSetSlotStart(int slot);
void SetCharSetSlotStart(int slot, u16 start);
void SetCharSetSlotWidth(int slot, f64 width);

// ---- the drawing import ----

// Appends the slot's drawing, placed by the transform, to an open 13-byte
// channel (channel 0: only the view when drawing). False when the slot was
// damaged: an op record shorter than 2 bytes or past the op area, a range
// past the bytes loaded, an unknown op or a curve of more than 100 points
// (what came before is kept).
bool DecodeCharSetSlot(i32 channel, int slot, bool centre, f32 xOffset, f32 yOffset, f32 scale, f32 widthFactor,
                       f32 slant, f32 shear, f32 rotation, int curvePointsPerSpan, bool draw);

// ---- the export ----

// Writes the buffer as base name + two-digit number + ".ZEI" after the disk
// check; the starts of slots 34..100 become the fill position. Sets error
// for a number outside 1..99, a refused disk check or a failed write.
void SaveCharSetFile(const std::string& baseName, int fileNumber, i32 fill, bool& error);
// The records of a vector file as numbered character sets from fileNumber
// on; fileNumber returns the number of the last file.
void EncodeVectorFileToCharSets(const std::string& vectorFile, const std::string& baseName, int& fileNumber,
                                bool& error);

// ---- the font conversion ----

struct TCharSetFontResult {
    bool damaged = false;     // ops outside the table, too many records, bad ranges
    bool outOfRange = false;  // a value beyond the int16 range of a glyph op
};
// The records of one slot as the font takes them (kinds 10, 11, 13, 17, 18,
// untransformed), normalised when asked.
std::vector<TVectorRecord> CharSetSlotGlyphRecords(int slot, bool normalise, bool& damaged);
// Builds a .QZE font from the loaded buffer and frees it; reports a damaged
// set or a value out of range in an information box.
TCharSetFontResult ConvertCharSetToFont(const std::string& charSetName, const std::string& fontFile, bool normalise);

// The chord-length spline of the smoothed curves: through P0, P2 .. Pm-1,
// with P1 and Pm as the opening and closing handles, every span as
// perSpan line records (kind 10). Nothing for fewer than five points.
std::vector<TVectorRecord> SmoothCurveRecords(const std::vector<TVectorRecord>& points, int perSpan);

void InitCharSets();

}  // namespace quor
