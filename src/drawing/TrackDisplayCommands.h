// Paths shown as milling tracks: a pen as wide as the tool swept along every
// segment. The thick pen, a path file drawn with a constant pen radius, the
// track renderer that follows the tool values of path header records and the
// depth of 3D points, its file wrappers, and a small XOR box filler.
#pragma once

#include <string>

#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"

namespace quor {

// The pen of one stroke: target (world, mm), clip box (world), start and end
// radius (pixels), the pen position (pixels), the pixel row of the window
// bottom and the pixel column of the window's left edge.
struct TThickPen {
    f32 targetX = 0, targetY = 0;
    f32 clipMinX = 0, clipMinY = 0, clipMaxX = 0, clipMaxY = 0;
    f32 startRadius = 0, endRadius = 0;
    f32 penX = 0, penY = 0;
    i32 baseY = 0;
    i32 leftX = 0;
    // The next stroke starts where the pen was moved to: a circle of the
    // start radius marks where the tool went in.
    bool startCap = true;
};

// Track flags.
enum : u8 {
    kTrackModeMask = 0x03,    // 0 width by depth; 1 points at path depth as full-width lines
    kTrackColour12 = 0x08,    // everything in colour 12
    kTrackLayerTool = 0x10,   // the current layer's tool
    kTrackNoHeaderTool = 0x20 // ignore the tool values of path headers
};

// Set by the raster photo workspace while it redraws: line points are shown
// as two-pixel ticks instead of tracks.
extern u8 TrackPointDisplay;

void InitTrackDisplay();

// The tool of a track when the caller asks for no layer tool.
TToolRecord DefaultTrackTool();
// The pen radius in mm of a tool at a depth: the tip width when the tool's
// flag byte selects a fixed width, else its cutting width at the depth
// (negative depths count as 0). The tool itself is not changed.
f32 TrackWidthAt(const TToolRecord& tool, f32 depth);

// The pen for strokes in the view: clip box = visible window plus 100
// pixels each side; viewPort: pixels relative to the graphic view port,
// else to the whole client area.
TThickPen TrackPen(bool viewPort);
// Strokes from the view pen's world position to the target with the two
// radii, clipped to the clip box, and moves the view pen there.
void ThickPenTo(TThickPen& pen);

// A path file with a pen of constant radius (mm); clip: drawing limited to
// the graphic view port.
void DrawPathWithToolWidth(const std::string& file, i16 colour, bool clip, f32 radius);
// The track renderer. colour > 0: the start colour, replaced at layer and
// colour records; < 0: the fixed colour |colour|.
void DrawTrackBuffer(const TRecordBuffer& buffer, u8 flags, i16 rop, const TToolRecord& tool, i16 colour);
void DrawTrackFile(const std::string& file, u8 flags, i16 colour, const TToolRecord& tool);
// When the file exists: the current layer's tool (flag 0x10) or the default
// tool, then DrawTrackFile. A code pending in CamError survives it.
void DrawLayerTrack(const std::string& file, u8 flags, i16 colour);
// DrawTrackFile; with overlay a second pass with flags 0x21 in the fixed
// colour 13 (colour 14) or 14.
void DrawTrackWithOverlay(const std::string& file, u8 flags, i16 colour, const TToolRecord& tool, bool overlay);

// One line per pixel row from top to bottom, each from left to right + 1.
void XorFillRows(i32 left, i32 top, i32 right, i32 bottom);
// Fills the box (minimum and maximum corner) in XOR when it lies wholly
// inside the visible window.
void XorFillBox(const TExtent2D& box, i16 colour);

}  // namespace quor
