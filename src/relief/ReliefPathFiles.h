// Reliefs from path files and measured point lists.
//
// A path file (13-byte vector records without a header: move-to, line-to,
// points with z, path headers with the tool depth) is drawn into an
// existing relief file: every segment lays a line of heights into the grid,
// a grid point keeping the higher (mode 1) or the lower (mode 2) of the
// heights that reach it; short gaps are interpolated afterwards and the
// points still unset get the base height.
//
// A point list is a text file with x, y and z on each line (any character
// outside "+-.0123456789Ee" separates the numbers); lines beginning with
// "M" or "NEWROW" start a new contour. It becomes a vector file of move-to
// (kind 11) and point (kind 12) records, split into contours by a joining
// rule. Both point readers share one line reader: a line ends at a line
// feed, a carriage return or the end of the file, and only its first 255
// characters are read (the rest of a longer line is dropped).
//
// ReliefIoState after a call: 0 done; 1 Esc, or a path conversion refused
// (a target of one column or row, an extent without width or height);
// 2 a damaged input (a path file whose size is no whole number of records,
// a point list shorter than 2 bytes); 3 a line of a point list without
// three numbers and without a contour mark, or a list without any point;
// 1001 an input that does not open. A refused path conversion leaves the target as it was.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "platform/PascalFile.h"

namespace quor {

// Write modes of the path drawing.
constexpr u8 kPathKeepHigher = 1, kPathKeepLower = 2;
// The records read and written at a time.
constexpr i32 kPointReadBlock = 5000;
// ReliefIoState codes of the converters.
constexpr i16 kPathIoRefused = 1, kPathIoDamaged = 2, kPointIoFormat = 3;
// The characters of a point list line that are read.
constexpr i32 kPointLineMax = 255;

// ---- Path files into a relief ---------------------------------------------------

// Draws the path file into the target relief (see above). The extent maps
// x and y to columns and rows (its maximum z is the top height, its minimum
// z the base height of the points left unset); the name (at most 63
// characters) goes into the target's header; fillValue is the raw value
// the grid starts with (-32767: every point unset). The gap limits are
// those of the layers' gap rule.
void ReliefFromPathFile(std::string_view pathFile, const TExtent3D& extent, std::string_view target,
                        std::string_view name, f32 fillValue, i32 rowGapLimit, i32 columnGapLimit, u8 mode);
// One step of the drawing: the line from the previous point to (column,
// row) with heights interpolated linearly, the end point included.
void DrawPathStep(u8 kind, i32 column, i32 row, f32 height);
// The write modes on the selected row (ReliefRowBuffer): Round(height /
// dz), kept within -32766..32767 so that a height never becomes unset.
void KeepHigherGridValue(f32 height, i32 column, f32 dz);
void KeepLowerGridValue(f32 height, i32 column, f32 dz);

// ---- Point lists into vector files ----------------------------------------------

// Joining rules of PointFileToVectors: 1 one contour; 2 a new contour
// where x falls, 3 where x rises, 4 where y falls, 5 where y rises.
// count: the records written (0 when the reading failed).
void PointFileToVectors(std::string_view textFile, std::string_view vectorFile, u8 rule, f32 fx, f32 fy, f32 fz,
                        i32& count);
void PointFileToVectorsUniform(std::string_view textFile, std::string_view vectorFile, f32 factor, u8 rule,
                               i32& count);
// Point lists laid out in rows (rule 1: a new contour where y changes) or
// in columns (rule 2: where x changes); contours counts the move-to
// records.
void PointGridFileToVectors(std::string_view textFile, std::string_view vectorFile, u8 rule, f32 factor, i32& count,
                            i32& contours);

// The line reading of both readers. A number char is one of "+-.0123456789Ee".
bool IsNumberChar(char c);
// Takes the next number from the line: characters up to the first number
// char are skipped, the run of number chars is converted, and the number,
// its run and the one character after it leave the line. False when the
// line holds no number char or the run is no finite number.
bool ParseNumberField(std::string& line, f64& value);
// One line of a text file as both readers take it: up to a line feed, a
// carriage return (a line feed right after it belongs to the same end:
// afterCr carries that to the next call) or the end of the file; the first
// kPointLineMax characters are kept. False at the end of the file with
// nothing read; a failed read sets ReliefIoState.
bool ReadPointListLine(TTextFile& f, std::string& line, bool& afterCr);
// Up to three numbers of a line with the contour marks ("M" and the two
// characters after it, "NEWROW"); returns how many numbers were read.
i32 ParsePointLine(std::string line, f64 numbers[3], bool& newContour);

// The record output: records collect in blocks written whole.
struct TPointRecordOutput {
    TFile* file = nullptr;
    std::vector<TVectorRecord> pending;
    i32 written = 0;
};
void AppendPointRecord(TPointRecordOutput& out, u8 kind, f32 x, f32 y, f32 value);
void FlushPointRecords(TPointRecordOutput& out);

}  // namespace quor
