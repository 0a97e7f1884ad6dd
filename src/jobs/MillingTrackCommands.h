// The milling-track display: every contour and path of the selection or of
// the visible layers drawn with a pen as wide as its tool cuts, contours
// with a side mark or a machining property shown as the path the machining
// will take (the contour offset to its side, drill holes, pocket passes),
// and the text lines of the visible layers. The drawing goes to the view
// only; the drawing data does not change.
#pragma once

#include <string>

#include "foundation/settings/ToolRecord.h"
#include "jobs/TrackContours.h"
#include "platform/Pascal.h"

namespace quor {

void InitMillingTracks();

// Command 1306 (also the text workspace's track display). Leaves CamError
// at 1 after Esc.
void DrawMillingTracks();

// The parts, on the state DrawMillingTracks sets up (options and the
// command's copy of the tool table); they can be called alone after
// BeginMillingTracks.
void BeginMillingTracks();
void DrawLayerTracks(int layer, const std::string& file, i16 colour);
void DrawPathLayerTracks(int layer, const std::string& file, i16 colour);
void DrawTextTracks();
void DrawContourTracks(const std::string& file, const TToolRecord& tool, i16 colour, f32 width);
void DrawPathFileTracks(const TToolRecord& tool, const std::string& file, i16 colour);
// The contour in VekAR2.TMP offset by the signed distance into VekAR10.TMP,
// by cutter-radius correction (exact) or as the plain outline; true when
// the offset holds at least two records and no error is pending.
bool OffsetContourTrack(bool exact, f32 distance);
// The closed contours of a file filled in the colour, rows one screen pixel
// apart.
void FillContourAreas(const std::string& file, i16 colour);

}  // namespace quor
