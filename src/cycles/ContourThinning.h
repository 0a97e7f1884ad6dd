// Thinned copies of vector work files: the contours of one file are copied
// into another with the points dropped that lie within a tolerance of the
// line through their neighbours, so that traced, sampled or offset contours
// become light enough for the radius correction, pockets and output. Only
// move-to and line-to records are copied, each with its value; a contour
// that did not end on its start stays open. File failures are reported
// through CorrIoState; CamError is not touched.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

// Longest contour the copy writes, in records.
constexpr i32 kThinnedContourMax = 32766;
// Line-to records of one contour held in memory; a longer contour is first
// thinned through a scratch file.
constexpr i32 kThinContourSlots = 49149;
// Scratch file of that pre-pass, and the one used when a caller copies from
// or into it.
inline constexpr const char* kThinScratch = "VekAR2.TMP";
inline constexpr const char* kThinScratchOther = "VekAR2X.TMP";

// The scale factor F of a mode: -4..-1 (rounded) give S / 500, / 200, / 100,
// / 50 for a source extent whose larger side is S; -5 and every other mode
// give 1. A multiplier above 1 multiplies F (not for -5). Coincident points
// (S = 0) give 1.
f32 ThinningScale(f32 mode, f32 multiplier, f64 extentSize);

// Copies the contours of source into dest (rewritten), each thinned with
// tolerance in units of F (at least 0.0001); mode -6 copies the file byte
// for byte. colour > 0 draws every written contour in that colour code.
// reserved is accepted and ignored. A missing source leaves dest as it was.
void CopyThinnedVectorFile(const std::string& source, const std::string& dest, i16 colour, f32 tolerance, f32 mode,
                           f32 multiplier, f32 reserved);

}  // namespace quor
