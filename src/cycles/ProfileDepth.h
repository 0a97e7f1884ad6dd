// 3D paths whose depth follows a height profile over the distance to the
// nearest contour: flat paths (or, without them, hatch lines laid inside the
// contours) are sampled along their segments, each sample gets the profile's
// height at its distance from the contours, and runs of equal depth keep only
// their first and last points. A kernel of the photo and relief engraving.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/HeightProfiles.h"
#include "toolpath/CamErrors.h"

namespace quor {

// The profile the kernel reads (a work file the caller fills).
inline constexpr const char* kProfileDepthCurveFile = "VekAR12.TMP";

// CamError of a profile that cannot be used (no points, length 0, samples
// or step that are not numbers).
constexpr i32 kProfileDepthBadProfile = ceProfileUnusable;

// The contours as the kernel keeps them: per contour its move-to and every
// following line-to or point record that differs from the one before it.
std::vector<TVectorRecord> StoreDepthContours(const std::vector<TVectorRecord>& records);

// The distance from (x, y) to the nearest stored contour segment or point,
// at most limit.
f64 ContourDistance(const std::vector<TVectorRecord>& contours, f64 x, f64 y, f64 limit);

// The depth of a distance: the end height from the profile's length on,
// else the sample at trunc(distance / step).
f32 ProfileDepthAt(const TProfileCurve& curve, f64 distance);

// True when the profile can be used: a length above 0, a step above 0 and
// every sample and the end height a number.
bool ProfileCurveUsable(const TProfileCurve& curve);

// The 3D records (move-tos value 0, point records with their depth) of the
// path records against the contours, as appended to the output.
std::vector<TVectorRecord> ProfileDepthRecords(const std::vector<TVectorRecord>& contours,
                                               const std::vector<TVectorRecord>& paths, const TProfileCurve& curve,
                                               f32 spacing, f32 sampleFactor, bool& cancelled);

// The whole run: contour file (13-byte), path file (13- or 9-byte by its
// name; empty: hatch the contours at the spacing), output file (must exist;
// the result is appended only when complete). Errors in CamError: 1 Esc,
// 40..45 the hatcher's, kProfileDepthBadProfile, file codes.
void ProfileDepthByContourDistance(const std::string& contourFile, const std::string& pathFile,
                                   const std::string& outputFile, f32 spacing, f32 sampleFactor);

}  // namespace quor
