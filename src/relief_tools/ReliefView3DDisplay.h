// The 3D relief view: a small workspace of its own (menu set 25) that shows
// 3D data turned in space in the graphic view. The vector view draws path
// and layer files as 3D lines at their milling depth; the surface view draws
// the working relief as a grey or lit surface. Both turn with the mouse or
// by seven preset views and keep their state in parameter record 58.
#pragma once

#include <string>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/ReliefLayers.h"

namespace quor {

constexpr i16 kView3DMenuSet = 25;
constexpr i16 kView3DRotationEntry = 8;
// Texts: no working relief; the top strip's line during the rotation; the
// settings dialog's labels and title.
constexpr i16 kMsgView3DEndInput = 17500;

// "WLayer" (the stamp paths), "PLayer" (the stage paths) or a vector file.
void ReliefView3D(const std::string& name);
// The working relief as a surface; nothing without one (text 3178).
void ReliefSurfaceView3D();
// The current layer file in the vector view, then the plan redrawn.
void LayerView3DCommand();

void View3DLoop();
void View3DDispatch();
// The preset angles in degrees: WIXZ a, WIYZ b, WIXY c.
void PresetView3D(f32 a, f32 b, f32 c);
void RotateViewInteractive();
void DrawSurfaceScene3D();
// One quad file rotated, rasterised, shaded (draw mode 1) and drawn, at n
// points a side. False when Esc stopped it.
bool RenderSurfaceFile(const char* fileName, i16 n);
void DrawSurfaceGrid(const TReliefRaster& grid);
void DrawVectorScene3D();
void DrawView3DOverlays();
// The whole model at the angles of record 58 (surface or vector).
void DrawView3DModel();

}  // namespace quor
