// The 3D view of path files (commands 1202, 1204, 1205 and the views of
// the projection, relief, stamp, CAM-sort and export workspaces): the
// paths drawn isometrically with their depths, or both angles 0, in plan
// coloured by depth with the palette strip.
//
// Flags: 0x80 the fixed view (tilt 60, turn 30, display mode 4, no
// dialog); 0x01 the zoom (the view is not fitted to the paths); 0x0E the
// files: 0 WLayer<n>.TMP, 2 PLayer<n>.TMP, 4 Layer<n>.TMP, 6 the current
// layer's file, 8 VekAR1.TMP. Angles, display mode and Z level persist in
// parameter record 5 (the fixed view changes none of them).
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr u8 kView3DFixed = 0x80, kView3DZoom = 0x01, kView3DFamilyMask = 0x0E;
constexpr u8 kView3DWLayers = 0, kView3DPLayers = 2, kView3DLayers = 4, kView3DCurrentLayer = 6,
             kView3DWorkFile = 8;
// The Z level that stands for none.
constexpr f32 kView3DNoLevel = 10000.0f;
constexpr i16 kMsgView3DNoData = 42;
// Travel colours of display modes 1, 2, 3; the tool vectors'.
constexpr i16 kTravelColour1 = 7, kTravelColour2 = 3, kTravelColour3 = 12, kToolVectorColour = 3;

// The file of index n for the flags ("" when the family has none there);
// family 8 is workFile.
std::string Path3DFileName(int n, u8 flags, const std::string& workFile = "VekAR1.TMP");
void View3DPaths(u8 flags);
// The same with another file in place of VekAR1.TMP (the CAM-sort job).
void View3DPathsOf(const std::string& workFile, u8 flags);

// What one file's drawing puts on the screen, for checks: lines (travel or
// cut, with their colour) in world coordinates with depth.
struct TView3DStroke {
    f32 x1, y1, z1, x2, y2, z2;
    i16 colour;
    bool travel;
};
// The strokes of a file's records in a display mode (the drawing without
// the screen); tool vectors are strokes of kToolVectorColour.
void View3DStrokes(const std::vector<TVectorRecord>& records, u8 mode, f32 toolDepth, i16 layerColour,
                   i16 deepColour, f32 zLevel, f32 vectorLength, std::vector<TView3DStroke>& out);
// The Z level as stored: below the range the smallest depth, above it
// 10000 (no level).
f32 View3DLevelOf(f32 typed, f32 smallest, f32 largest);

}  // namespace quor
