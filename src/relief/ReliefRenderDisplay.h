// The relief kept in "RELAR0.BAK" rendered as a lit grey picture that takes
// the working relief's place, so that every relief view and picture export
// shows it: optionally seen tilted and turned (TiltRelief), reduced for a
// fast render, smoothed, then lit from a point (ShadeReliefPointLight). The
// caller moves the relief to "RELAR0.BAK" first and puts it back after.
// The milling simulation's light option and the picture previews render
// through it too.
#pragma once

#include <string>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// The reduced copy of a fast render.
constexpr const char* kRenderReducedFile = "RELAR1.BAK";

// contrast 1..4 (factor 0.5, 1, 2, 4; only the tilted view uses it),
// detail 1 fast (large reliefs reduced by their size class) or 2 fine,
// smoothing 1 the 7 x 7 kernel, 2 the 5 x 5 kernel, else none; tilt and
// turn in radians; the light point's x, y, value are its position (mm). A
// draw flag of 0 or more draws the result grey, -1 only writes it.
// CamError 1 when Esc stopped it or the relief was missing, empty or
// damaged: then the working relief is not written.
void RenderReliefView(u8 contrast, u8 detail, u8 smoothing, f64 tilt, f64 turn, const TVectorRecord& light,
                      i16 drawFlag);
// The same from the relief file source into the file target (the lit
// pictures of previews that must not touch the user's relief).
void RenderReliefFileView(const std::string& source, const std::string& target, u8 contrast, u8 detail,
                          u8 smoothing, f64 tilt, f64 turn, const TVectorRecord& light, i16 drawFlag);

// The preview of a path file as a relief: milled over the layout limits
// (top z = value) with the tools of the file's own headers, drawn grey and,
// with show3D, rendered seen tilted by 30 and turned by -30 degrees; then
// the user's working relief and its backup are put back byte for byte
// (also after an Esc), and parameter record 5 is as it was. Nothing for a
// missing or empty file or one without tool headers in its first 500
// records.
void ShowPathAsRelief(const std::string& pathFile, bool show3D, f32 value);
// Where the preview parks the user's relief backup meanwhile.
constexpr const char* kPreviewParkedBak = "RELAR0.PBK";

// The milling simulation's light option: the relief in "RELAR0.BAK" lit
// from (x, y, z) and drawn (contrast 2, fast, no smoothing, plan view).
// True when rendered.
bool RenderSimulationLight(f32 lightX, f32 lightY, f32 lightZ);

}  // namespace quor
