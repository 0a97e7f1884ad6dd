// The multi-axis projection of the projection workspace: 8729 asks the
// parameters and then projects the sources onto the working relief with a
// tilt record in front of every point (MultiAxisPaths.h); 8730 only asks
// the parameters. A run that was not stopped is followed by the distortion
// step: the result turned as a whole about the machine origin by angles
// measured between the source's centre and a probe point at the probe
// offset from it, adjusted by the user with a live preview.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "projection/ProjectionSettings.h"

namespace quor {

// Texts: the dialog's title and labels, the list of depth directions, the
// notice for a source that is a multi-axis result already, the distortion
// menu's title and entries.
constexpr i16 kMsgMultiAxisTitle = 2957;
constexpr i16 kMsgYSlopeMax = 2968, kMsgYSlopeMin = 2969, kMsgXSlopeMax = 2970, kMsgXSlopeMin = 2971;
constexpr i16 kMsgYSlopeAdd = 2974, kMsgXSlopeAdd = 2975, kMsgAlongAxis = 2977, kMsgVertical = 2978,
              kMsgTiltDeadBand = 2979, kMsgRetract = 2980, kMsgDepthDirection = 2981, kMsgProbeX = 2982,
              kMsgProbeY = 2983, kMsgContourExtent = 3248, kMsgContourSpread = 3249;
constexpr i16 kMsgSourceTilted1 = 29000, kMsgSourceTilted2 = 2956;
constexpr i16 kMsgDistortionTitle = 29001, kMsgDistortX = 666, kMsgDistortY = 667, kMsgDistortOk = 787;

constexpr const char* kProbePathFile = "VekAR4.TMP";
constexpr const char* kProbeResultFile = "VekAR5.TMP";

// One file projected with the run's drawing and Esc; the notice for a
// source that holds tilt records. Returns the stop code.
i16 ProjectMultiAxis(const std::string& source, const std::string& result, const std::string& reliefFile,
                     bool smoothing, f64 depth, f64 retract, const TProjectionSettings& s);
// 8730: the dialog; false when cancelled, else stored as record 5.
bool MultiAxisParametersDialog(TProjectionSettings& s);
// The driver of 8729 after the dialog: every source file projected, then
// the distortion step. Esc ends the whole run and empties its results.
// False when nothing ran or the run was stopped.
bool MultiAxisProjectionRun(TProjectionSettings& s);
// 8729: the dialog, then the run.
void MultiAxisProjection(TProjectionSettings& s);

// Draws the loaded result transformed (write false: XOR preview with the
// extent's box) or writes it into its file and draws it (write true).
void DistortResult(bool write, f64 ax, f64 ay);
// The menu on one result file; the angles may be changed in it. Esc leaves
// the file as it was.
void DistortionMenu(const std::string& file, f64& ax, f64& ay, const TProjectionSettings& s);
// After a multi-axis projection: nothing when both probe offsets are 0.
void DistortionStep(TProjectionSettings& s);

}  // namespace quor
