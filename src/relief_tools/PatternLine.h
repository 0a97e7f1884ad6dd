// The pattern along a line: forms placed at equal arc-length steps along
// the selected contours (open or closed), each turned to the contour's
// direction at its place or not, their sizes equal, growing along the
// contour, or growing to the middle and shrinking again. The form is a
// relief file of the user's own (-1) or a form of the point-pattern
// library: solid forms 1..5, gradient forms 6..23 (a profile gradient
// inside the outline), outline forms 24..57 (the profile swept along it).
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/ReliefLayers.h"
#include "toolpath/PropertyStore.h"
#include "toolpath/ReliefObjectProps.h"

namespace quor {

constexpr i16 kPatternLineOp = ptMustli;  // -960
constexpr i32 kPatternLineOwnFile = -1, kPatternLineLastForm = 57;
// Placements smaller than this place nothing (a growing or shrinking
// sequence can reach sizes of 0 and below).
constexpr f32 kPatternLineLeastSize = 0.01f;

// One placed form: the point, the contour's direction there (radians, in
// (0, 2 pi]) and the size.
struct TLinePlacement {
    f32 x = 0, y = 0;
    f32 direction = 0;
    f32 size = 1;
};

// Step equalisation: the step as given, or a whole number of steps on each
// contour (nearest, fewer and longer, more and shorter).
enum : i16 { kLineStepFixed = 0, kLineStepNearest = 1, kLineStepFewer = 2, kLineStepMore = 3 };
// Size sequences: equal, growing, growing to the middle and shrinking.
enum : i16 { kLineSizeEqual = 0, kLineSizeGrowing = 1, kLineSizeUpDown = 2 };

// The stored values with the defaults of a new pattern.
TPatternLineProps PatternLineDefaults();
// ReadMUSTLIObject: object n's values, the defaults without a line. Values
// out of range or not numbers fall back to the defaults or the limits; a
// form outside -1, 1..57 becomes 0 (nothing is built).
void ReadMUSTLIObject(i32 n, TPatternLineProps& p);
// WriteMUSTLIObject: the 12 values as the object of every contour of the
// file (the name as given).
bool WriteMUSTLIObject(const std::string& file, const TPatternLineProps& p);
// Makes the values safe to build with (see ReadMUSTLIObject).
void SanitizePatternLineValues(TPatternLineProps& p);

// The placements along the contours of the records, in contour order; a
// contour starts at every move (11), its points are the move and the
// following records of kinds 10 and 12. False (the list as far as it got)
// when the list would exceed kPatternRecordLimit placements.
bool PlacementsAlongContours(const TVectorRecord* records, i32 count, f32 distance, i16 equalisation,
                             i16 sizeMode, f32 sizeFactor, std::vector<TLinePlacement>& out);

// Builds the pattern along the contours of VekAR1.TMP into the working
// relief through one tool layer merged with the combine mode. fileName is
// the own relief file (-1) or the profile (6..57; read from SPVERL.TMP,
// where the caller copied it). CamError 1 when nothing was built.
void GeneratePatternLine(const TPatternLineProps& p, const std::string& fileName, u8 interactive);
// The same into a layer the caller opened and closes.
void PatternLineIntoLayer(const TPatternLineProps& p, const std::string& fileName, u8 interactive,
                          TReliefRaster& layer, i32& rowIndex);

}  // namespace quor
