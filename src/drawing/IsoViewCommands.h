// Isometric previews of 3D paths in the 2D view: points are turned about a
// vertical axis through the middle of their box and tilted, so that height
// becomes screen height (a parallel projection). A pen opened for a box
// moves and draws point by point and can record the projected points as 2D
// records into VekAR2.TMP; beside it a whole vector file in a fixed view and
// a box turned by two angles.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/GuardedFiles.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr const char* kIsoRecordFile = "VekAR2.TMP";
constexpr i32 kIsoRecordBlock = 1000;
constexpr f32 kIsoNoReference = 10000.0f;

// The pen state, owned by the caller and passed to every routine.
struct TIsoPen {
    i16 belowColour = 7, aboveColour = 8, strokeColour = 7;
    f64 turn = 0, tilt = 0;  // radians
    f64 cosTilt = 1, sinTilt = 0;
    // x, y: the middle of the box; value: the reference height of the
    // shaded lines.
    TVectorRecord centre{};
    f32 lastZ = 0;
    u8 penDown = 0;
    u8 recording = 0;
    TFile file;
    std::vector<TVectorRecord> buffer;
    i16 count = 0;
    u8 boxShown = 0;
    // The projected corners: 0-3 at the minimum height, 4-7 at the maximum,
    // each (min x, min y), (max x, min y), (max x, max y), (min x, max y).
    TQ2RRecord corners[8] = {};
};

// The projection of (x, y, z) for the pen (world millimetres of the view).
void IsoProject(const TIsoPen& pen, f32 x, f32 y, f32 z, f32& sx, f32& sy);

// Opens the pen for the box: pen-down when penMode is 'J', angles in
// degrees; fitView zooms the view to the projected box (unless recording);
// record creates VekAR2.TMP afresh. Draws the box and marks the origin.
void IsoBegin(const TExtent3D& box, TIsoPen& pen, f32 turnDegrees, f32 tiltDegrees, char penMode, bool fitView,
              bool record);
void IsoMoveTo(TIsoPen& pen, f32 x, f32 y, f32 z);
void IsoPenTo(TIsoPen& pen, f32 x, f32 y, f32 z);
// Drawn in the above-colour when this or the previous point lies above the
// reference height, else in the below-colour.
void IsoLineToShaded(TIsoPen& pen, f32 x, f32 y, f32 z);
// Writes the last records and closes VekAR2.TMP; draws the front box edges
// again over the paths.
void IsoFinish(TIsoPen& pen);

// The top of the colour index range of the gradient lines.
i32 PaletteColourCount();

struct TIsoGradientSegment {
    f32 endX = 0, endY = 0, endZ = 0;
    f32 startX = 0, startY = 0, startZ = 0;
    f32 base = 0, scale = 1;
};
// The line from the start to the end in pieces of one palette colour per
// index step (index PaletteColourCount - round((z - base) x scale), kept in
// 0..PaletteColourCount); the start moves to the end.
void IsoGradientLine(TIsoGradientSegment& segment);
// The colour indices of the pieces IsoGradientLine draws.
std::vector<i32> IsoGradientIndices(const TIsoGradientSegment& segment);

// A whole vector file turned 20 degrees and tilted 60 in the view fitted to
// the box; aborted when Esc stopped it.
void IsoFilePreview(const std::string& fileName, const TExtent3D& box, bool& aborted);
// The box turned about the origin by angleA in the XY plane, then angleB in
// the YZ plane (radians), in the view fitted to it.
void IsoBoxPreview(const TExtent3D& box, f64 angleA, f64 angleB);

// The rectangle (minimum size 1 mm each way) widened to the view's aspect
// ratio, equally on both sides.
TExtent2D IsoFitToView(TExtent2D rect);

}  // namespace quor
