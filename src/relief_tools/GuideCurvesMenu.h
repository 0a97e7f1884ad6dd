// The guide-curve tool (command 1820, op -959): two guide curves and an
// optional centre curve picked one by one from the contour pool, the side
// menu (profile, resolution, scale heights, base and target height,
// combine mode, preview, apply), the curves written back as one joined
// object, and the re-apply routine of the stored objects.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "relief_tools/GuideCurves.h"

namespace quor {

constexpr i16 kMsgGuidePick1 = 29625, kMsgGuidePick2 = 29626, kMsgGuidePickCentre = 29627,
              kMsgGuideTargetHeight = 29624;

// The values of a new tool run: "Standard", no target height, no base
// height, heights scaled, OR (max), no profile.
TGuideCurveProps GuideCurveDefaults();
// A stored object's values: the resolution clamped into 0..5.
void ReadGuideCurveObject(i32 n, TGuideCurveProps& values);

void ReliefToolGuideCurves(u8 flag);
void GuideCurvesCommand();
void ReapplyGuideCurveObject(i32 n);

// The held curves of the running tool.
TGuideCurves& HeldGuideCurves();
// One pick from the contour pool with the prompt: the picked contour as a
// held curve (empty when nothing was picked); VekAR1.TMP emptied.
std::vector<TVectorRecord> PickGuideCurve(const std::string& prompt, bool withTip);
// The held curves with their directions and labels "1", "2", "Z".
void DrawGuideCurves();
// Frees the held curves; with giveBack they go to the contour pool first.
void ReleaseGuideCurves(bool giveBack);
// Message 4241 when the starts of the curves lie far apart.
void CheckGuideCurveStarts();

}  // namespace quor
