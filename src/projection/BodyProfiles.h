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

}  // namespace quor
