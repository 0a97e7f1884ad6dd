// Line types, dots along contours and symbols at dots: the kernels behind
// the line-type command. A contour is cut into the dashes and gaps of a
// pattern; a pattern of one dot and one gap sets dots at an even spacing (a
// dot is a move-to followed by a line-to to the same point); dots can be
// merged when they lie close together and replaced by small shapes.
// Everything here works on whole files in memory without fixed limits.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr int kLineTypeDashes = 12;
constexpr int kLineTypeCount = 4;
constexpr i16 kLineTypeRecord = 18;

#pragma pack(push, 1)
struct TLineType {
    u8 tag;                        // kept with the type, unused here
    u8 count;                      // dashes used, 1..12
    f32 length;                    // sum of the absolute values of the used dashes
    f32 dashes[kLineTypeDashes];   // mm: 0 or more drawn (0 a dot), below 0 a gap
};
struct TLineTypeSettings {
    u8 chosen;                     // 1..4
    TLineType types[kLineTypeCount];
};
#pragma pack(pop)
static_assert(sizeof(TLineType) == 54);
static_assert(sizeof(TLineTypeSettings) == 217);

// Settings of record 0 used by the dots and symbols.
constexpr i32 kPointSpacingOffset = 14;  // f32, 0.1..999.999
constexpr i32 kSymbolShapeOffset = 18;   // byte 1 triangle, 2 rectangle, 3 ellipse
constexpr i32 kSymbolWidthOffset = 19;   // f32, 0.01..99.999
constexpr i32 kSymbolHeightOffset = 23;  // f32

// The shortest pattern that is cut; shorter ones would cut at one point.
constexpr f64 kMinPatternLength = 0.001;

TLineTypeSettings ReadLineTypeSettings();
void WriteLineTypeSettings(const TLineTypeSettings& s);
// The chosen type's number; one outside 1..4 counts as 1.
int ChosenLineTypeNumber(const TLineTypeSettings& s);

// A pattern that can be cut: a count of 2..12 and dashes whose absolute
// values add up to kMinPatternLength or more, every one a finite number.
// Any other type is used as one dash: the records are copied unchanged.
bool LineTypeCuts(const TLineType& t);
// Sum of the absolute values of dashes 1..count (count held within 1..12).
f64 LineTypePatternLength(const TLineType& t);
// After an edit: the count becomes the number of the last non-zero dash
// (at least 1), the length the sum of the used dashes.
void FinishLineType(TLineType& t);
// Two dashes: a dot and a gap of the spacing.
TLineType DotLineType(f32 spacing);

// The working pattern for a contour of the length: a copy of the type; with
// fit and a pattern that cuts, scaled so that it repeats a whole k times
// when k (the nearest whole number to contour / pattern length) exceeds 1.
TLineType FitDashPattern(const TLineType& type, f64 contourLength, bool fit);

// One contour (its first record is the start, written as a move) cut by the
// pattern into out. A pattern that does not cut copies the records.
void EmitDashes(const std::vector<TVectorRecord>& contour, const TLineType& pattern,
                std::vector<TVectorRecord>& out);

// Cuts every contour of the records (a move starts one; line-tos and points
// belong to it; other kinds are passed over) by the type, fitted to each
// contour with fit.
void DashContours(const TVectorRecord* records, i64 count, std::vector<TVectorRecord>& out, bool fit,
                  const TLineType& type);

// Reads the source whole, erases it from the view, cuts it and writes the
// result as the destination (which may be the source), drawn in colour 12.
// False (the destination as it was) when the source cannot be read.
bool DashVectorFile(const std::string& source, const std::string& destination, const TLineType& type, bool fit);

// The dots (line-to and point records) of the selection file merged: every
// dot removes the later ones closer than m in x and in y; the file becomes
// move-to + line-to pairs at the dots left. From 5000 dots on the user is
// asked: no leaves the file, yes goes on with the first 4999.
// Nothing happens with 2 records or fewer. False when the user said no or
// a file operation failed.
bool MergeNearPoints(f32 m);

// The dots of the selection at the spacing (dash the selection with a dot
// pattern, then merge dots closer than 1% of the spacing).
bool DotSelectionFile(f32 spacing);

// A symbol around (0, 0) at z 0: shape 1 triangle, 2 rectangle, 3 ellipse
// with the width and height; any other shape gives nothing.
void BuildSymbolShape(int shape, f32 width, f32 height, std::vector<TVectorRecord>& out);

// Appends the selection to the current layer file with every dot replaced
// by the symbol moved to it; false (nothing written) for an unknown shape or
// a failed file operation.
bool ReplacePointsBySymbols(int shape, f32 width, f32 height);

}  // namespace quor
