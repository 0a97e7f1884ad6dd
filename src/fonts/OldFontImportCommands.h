// Older single-line font formats turned into .QZE fonts: packed fonts
// (.BIN, glyph programs of letters and 7-bit packed numbers) and record
// fonts (.LZ1, a directory over 13-byte vector records). Each conversion
// asks before it replaces a font of the same name and builds the new font
// beside the old one, so a failed run leaves the old font in place.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Message texts of the conversions.
constexpr u16 kMsgOldFontBadData = 58, kMsgOldFontBadCommand = 1234, kMsgOldFontExists = 2244, kMsgOldFontOverwrite = 122;

// ---- packed fonts ----

constexpr int kPackedHeaderSize = 2560;
constexpr int kPackedOffsetTable = 1024;   // 256 int32 glyph offsets
constexpr int kPackedProgramMax = 4000;    // bytes of one glyph program
constexpr double kPackedUnit = 0.0016658065;
constexpr double kPackedAngleUnit = 6.0178952608764485e-06;  // radians
constexpr double kPackedRadiusUnit = 0.00083287578;

// A packed point coordinate in units: 14 bits, 0x2000 the sign.
i32 PackedCoordinate(u8 b1, u8 b2);
// Packed 21-bit numbers of three bytes.
i32 PackedSigned21(const u8* b);
i32 PackedUnsigned21(const u8* b);

// One decoded glyph program: its records (kinds 11, 10, 13), the end
// position of its "E" command (0 without one) and the command bytes that
// were not understood, in order.
struct TPackedGlyph {
    std::vector<TVectorRecord> records;
    double endX = 0;
    std::vector<u8> unknown;
};
// Decodes n program bytes; a command whose operands run past the bytes ends
// the glyph there.
TPackedGlyph DecodePackedProgram(const u8* program, int n);
// Writes the glyph program of a source code (0..255) of the packed font as
// vector records into the target file (the codes 34, 35, 60, 62, 94 and
// codes without a glyph give an empty file); unknown command bytes are
// shown one by one. endX gets the "E" position. False when the target
// cannot be written.
bool ReadPackedGlyph(const std::string& source, const std::string& target, int sourceCode, double& endX);
// Moves the glyph of a vector file so that its smallest x is 0; the width
// (largest - smallest x, never below 0).
double NormaliseImportedGlyph(const std::string& file);
// Converts a packed font: codes 32..255 from the same source codes, with
// the short flag codes 32..63 from the source codes 0..31. The source name
// becomes the full path of the new font. False (nothing changed) when the
// user keeps an existing font or the font cannot be written.
bool ConvertPackedFont(std::string& source, bool shortFlag);

// ---- record fonts ----

constexpr int kLz1EntrySize = 20;
constexpr int kLz1EntriesMax = 256;

struct TLz1Entry {
    u8 code = 0;
    i32 first = 0;  // 1-based index of the first record
    i32 count = 0;
};
struct TLz1Directory {
    std::vector<TLz1Entry> entries;
    i64 recordBase = 0;   // file offset of record 1
    i64 recordCount = 0;  // whole records behind the directory
};
// Reads the directory of a record font: 0, 1 when the file is missing (an
// empty directory), -1 for an entry count outside 0..256 or a directory
// longer than the file. Entries whose records lie outside the file are
// shown with message 58 and the code and left out.
int ReadLz1Directory(const std::string& source, TLz1Directory& dir);
// Writes the records of a code as glyph records into the target file:
// kinds 10 and 11 copied, 14 as 18 and 15 as 17, other kinds shown with
// message 58 and dropped. False when the target cannot be written.
bool ReadLz1Glyph(const std::string& source, const TLz1Directory& dir, const std::string& target, int code);
// The largest x of a glyph file as the decoder draws it, 0 when negative.
double MeasureLz1Glyph(const std::string& file);
// Converts a record font for the codes 32..255; the source name becomes the
// new font's name without folder and extension and the edited font's state
// 1. False as for ConvertPackedFont, or for a damaged directory (message
// 58).
bool ConvertLz1Font(std::string& source);

// The .QZE file a conversion writes for a source (full path in the work
// directory), and the question before an existing one is replaced: true to
// go on.
std::string ConvertedFontPath(const std::string& source);
bool MayReplaceFont(const std::string& target);

}  // namespace quor
