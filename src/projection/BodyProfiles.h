// The rotation profiles of the polyring body that the frustum and torus
// dialogs write: the half cross-section of a cone stump or of a torus
// section into the body profile file ProjAr08.TMP (x the distance from the
// rotation axis, y the profile height), and the value each dialog derives
// from the others while the user types.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "projection/ProjectionSettings.h"

namespace quor {

// The dialogs' fields in the settings record.
constexpr i32 kFrustumD1At = 2724, kFrustumD2At = 2728, kFrustumAngleAt = 2732, kFrustumHeightAt = 2736;
constexpr i32 kTorusRingAt = 2740, kTorusRadiusAt = 2744, kTorusHeightAt = 2748, kTorusWidthAt = 2752;

// H = tan(A) (D2 - D1) / 2.
f64 FrustumHeightFromAngle(f64 d1, f64 d2, f64 angleDegrees);
// A = arctan(H / ((D2 - D1) / 2)) in degrees; with D1 = D2 there is no
// angle and the given one stays.
f64 FrustumAngleFromHeight(f64 d1, f64 d2, f64 height, f64 angleBefore);
// W = 2 sqrt(max(0, R^2 - (R - abs(H))^2)).
f64 TorusWidthFromHeight(f64 radius, f64 height);
// H = R - sqrt(max(R^2 - (W/2)^2, 0.000001)), negative when asked.
f64 TorusHeightFromWidth(f64 radius, f64 width, bool negative);

std::vector<TVectorRecord> FrustumProfile(const TProjectionSettings& s);
std::vector<TVectorRecord> TorusProfile(const TProjectionSettings& s);
// The profile as the whole file.
bool WriteProfileFile(const std::string& fileName, const std::vector<TVectorRecord>& records);
void WriteFrustumProfile(const TProjectionSettings& s);
void WriteTorusProfile(const TProjectionSettings& s);

// The points of a body profile (records of kinds 10 to 12, at most 5000),
// checked: a coordinate that is not a finite number, or an x falling back
// by 0.001 or more, leaves no profile (false, the lists emptied); fewer
// than two points count as no profile too.
bool ProfilePointsFromRecords(const std::vector<TVectorRecord>& records, std::vector<f64>& px,
                              std::vector<f64>& py);
// The profile's height at v: walked from the first point, the segment
// ends at the first point k >= 1 with x >= v (or the last point); linear
// from its start, at least 0.0001 past it (so before the first point the
// first segment's line there). beyond: v lies past the last point. Needs
// two points or more.
f64 ProfileHeightAt(const std::vector<f64>& px, const std::vector<f64>& py, f64 v, bool& beyond);

}  // namespace quor
