// The pattern tool's build: a grid of forms over the area of closed
// contours (inside, or outside with the invert switch) merged into the
// working relief. The form is a relief file of the user's own (-1), a line
// form 1..8 (the profile swept along straight, wavy or raised lines) or a
// library form 9..66 (outline forms swept with a profile, solid forms,
// outlines filled with a profile gradient). The grid can be shifted,
// turned, grown, or varied at random from a seed (repeatable: the same
// seed gives the same pattern on every run and rebuild).
#pragma once

#include <span>
#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/HeightProfiles.h"
#include "relief/ReliefLayers.h"
#include "toolpath/PropertyStore.h"
#include "toolpath/ReliefObjectProps.h"

namespace quor {

constexpr i16 kPatternOp = ptMustfl;  // -965
constexpr i32 kPatternOwnFile = -1, kPatternLastForm = 66;
// Smallest grid step in mm: also the least a random step can become.
constexpr f32 kPatternMinStep = 0.1f;
// A build needing more line records or placement points stops (text
// kMsgPatternTooLarge) and merges nothing.
constexpr std::size_t kPatternRecordLimit = 16000000;
constexpr i16 kMsgPatternTooLarge = 18500;

// The stored values with the defaults of a new pattern.
TPatternFillProps PatternDefaults();
// ReadMUSTFLObject: object n's values; the reader's defaults (form 0, which
// builds nothing) without a line. Values out of range or not numbers fall
// back to the defaults; a form number outside -1, 1..66 becomes 0.
void ReadMUSTFLObject(i32 n, TPatternFillProps& p);
// WriteMUSTFLObject: the 17 values as the object of every contour of the
// file (the name as given).
bool WriteMUSTFLObject(const std::string& file, const TPatternFillProps& p);
// Makes the values safe to build with: distances at least 0.1, step
// factors 1..10, scales 0.1..10, seed 0..100, numbers that are not finite
// replaced by the defaults.
void SanitizePatternValues(TPatternFillProps& p);

// The layouts, in the order they are built (exposed for tests). E is the
// extent of the contours; rotation in radians. Each seeds the generator
// itself: a seed above 0 is written into it, 0 seeds it from the clock.
// False when the layout would exceed kPatternRecordLimit records.
// Library forms: kind-10 points, turned about the centre of E.
bool PatternFormPoints(const TPatternFillProps& p, f64 rotation, TExtent2D E, std::vector<TVectorRecord>& points);
// Line forms 1..8: moves (11) and draws (10), raised lines as 27 and 12
// with z = h0; turned about the centre of E.
bool PatternLineRecords(const TPatternFillProps& p, f64 rotation, TExtent2D E, f32 h0,
                        std::vector<TVectorRecord>& records);
// Own relief file: the copy centres, turned about the centre of the grown
// extent.
bool PatternFileGridPoints(const TPatternFillProps& p, f64 rotation, TExtent2D E, std::vector<TVectorRecord>& points);

// Library form 9..66 at the point into the open layer (size 1, rotation
// 0): outline forms 9..43 swept with the profile, solid forms 44..48 with
// the two scales as radii, gradient forms 49..66 filled with the profile
// gradient.
void PlaceLibraryForm(i32 form, f32 x, f32 y, f32 scaleX, f32 scaleY, f32 base,
                      std::span<const TProfilePoint> profile, TReliefRaster& layer, i32& rowIndex);

// Builds the pattern into the working relief: one tool layer, the forms,
// the clip to the contours of VekAR1.TMP, merged with the combine mode.
// fileName is the form's source (relief file or profile); rotation in
// radians. CamError 1 when nothing was built.
void GeneratePattern(const TPatternFillProps& p, const std::string& fileName, f64 rotation, u8 interactive);
// The same into a layer the caller opened and closes.
void PatternIntoLayer(const TPatternFillProps& p, const std::string& fileName, f64 rotation, u8 interactive,
                      TReliefRaster& layer, i32& rowIndex);

}  // namespace quor
