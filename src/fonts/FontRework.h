// Reworking glyphs and whole fonts without a screen: reversing the contours
// of a glyph file, judging and correcting contour directions (outer
// contours counter-clockwise, holes clockwise), scaling and measuring glyph
// files, the class kerning matrix of a rebuilt font, and appending a vector
// file with its arcs rounded.
#pragma once

#include <string>
#include <vector>

#include "fonts/QzeFont.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Limits of the direction check: flattened records examined, contours
// judged, points of one contour.
constexpr int kDirectionRecordsMax = 5000;
constexpr int kDirectionContoursMax = 500;
constexpr int kDirectionPointsMax = 5001;
// Arc steps per radian and curve steps the direction check flattens with.
constexpr int kDirectionArcSteps = 5, kDirectionCurveSteps = 8;

// The kind a record of kind k gets when reversed, next being the kind of the
// record that followed it (0 after the last). 0 drops the record; 255 means
// the records cannot be reversed record by record (arcs, smoothed curves).
u8 ReversedGlyphKind(u8 k, u8 next);
// The records from the last to the first with their new kinds; false (out
// unchanged) when one of them cannot be reversed so.
bool ReverseGlyphRecords(const std::vector<TVectorRecord>& in, std::vector<TVectorRecord>& out);
// Reverses every contour of a glyph file in place. Arcs and smoothed curves
// go through flattening, reversal and arc fitting with the font tolerance.
void ReverseGlyph(const std::string& file);

// One contour of a glyph as the direction check sees it.
struct TGlyphContourVerdict {
    int first = 0, last = 0;  // records of the glyph file, first is its move-to
    bool judged = false;      // closed, more than 3 points, inside the limits
    bool wrong = false;       // judged and running the wrong way
};
// The contours of the glyph's records (a contour starts at each move-to;
// records before the first move-to belong to none) with their verdicts.
std::vector<TGlyphContourVerdict> JudgeGlyphContours(const std::vector<TVectorRecord>& glyph);
// Reverses the contours of the glyph file judged wrong, each on its own;
// true when the file changed.
bool CorrectGlyphFileDirection(const std::string& file);

// Point kinds whose x and y are coordinates.
bool GlyphPointKind(u8 kind);
// x := x * factor, y := factor * (y + offset) for the points; arc radii
// times factor.
void ScaleGlyphFile(const std::string& file, f32 factor, f32 offset);

// The x range of a glyph file as the normalising pass measures it: min 0 and
// width 0 for a glyph without points (or fewer than 2 records).
struct TGlyphXRange {
    f32 minimum = 0, width = 0;
    bool empty = true;
};
TGlyphXRange MeasureGlyphX(const std::string& file);
// Moves the glyph file so that it starts at x = 0 and gives its range; a
// glyph of fewer than 2 records is emptied.
TGlyphXRange NormaliseGlyphFile(const std::string& file);
// An advance in font units held to what the 16-bit field can store.
f32 ClampedAdvance(double units);

// The class kerning matrix stored behind the glyph data of a font file;
// false when the file holds none.
bool ReadKerningMatrixOf(const std::string& font, const TQzeHeader& header, std::vector<u8>& matrix);
// Every value times factor, rounded and held to -127..127 (byte 0 kept).
void ScaleKerningMatrix(std::vector<u8>& matrix, f32 factor);

// Appends source to dest (both 13-byte record files), writing every arc
// rounded (radius to hundredths, angles to hundredths of a degree) and
// closing nearly closed contours.
void AppendRoundedArcs(const std::string& source, const std::string& dest);
// The rounded values of one arc (radius, start and sweep in radians).
void RoundArcValues(f32& radius, f32& start, f32& sweep);

}  // namespace quor
