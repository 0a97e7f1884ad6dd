// The computing side of the 3D relief view: the model (the vector files in
// memory, or the relief's quad files), the view cube, the rotation by the
// mouse, and the surface picture: quads rotated and scan-converted into a
// square height grid, lit by a point light. The drawing and the command
// loop are ReliefView3DDisplay's.
#pragma once

#include <string>
#include <string_view>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/ReliefLayers.h"
#include "relief_tools/View3DSettings.h"
#include "relief_workspace/ReliefQuadFile.h"

namespace quor {

// 1 vector view, 3 surface view, 0 when no 3D view is open.
extern i16 View3DMode;
// The surface model files must be made again (set when a view opens).
extern u8 View3DModelStale;
// The vector model.
extern TRecordBuffer View3DVectors;
void InitReliefView3DModel();

constexpr i16 kView3DVectorMode = 1, kView3DSurfaceMode = 3;
constexpr const char* kView3DReliefCopy = "RELAR01.BAK";
constexpr const char* kView3DExtraQuads = "RCStege.TMP";
constexpr i16 kView3DDefaultResolution = 1000;
// The point light of the shaded surface (mm).
constexpr f32 kView3DLightX = -5000.0f, kView3DLightY = 5000.0f, kView3DLightZ = 6000.0f;

TView3DRecord ReadView3DRecord();
void WriteView3DRecord(const TView3DRecord& r);
// A resolution outside 400..1600 becomes 1000.
i16 CheckedView3DResolution(i16 value);
// The settings dialog's list index (1..7) of a resolution, and back.
i32 View3DResolutionIndex(i16 resolution);
i16 View3DResolutionOfIndex(i32 index);

// "WLayer": WLayer0..15.TMP in that order; "PLayer": PLayer15..0.TMP; any
// other name: that vector file. Missing files add nothing.
void LoadModelVectors(const std::string& name, TRecordBuffer& b);
// The vector model's extent as the view draws it: x and y of the drawn and
// move records (kinds 10 to 12) only, never of path headers (whose fields
// hold feeds, tool sizes and colours); z is minus the depth a point is drawn
// at (a kind-12 point's own value, else the last kind-156 header's, else 0).
// No point record: the empty extent (min above max).
void VectorModelExtent(const TRecordBuffer& b, TExtent3D& extent);
// The centre of the extent and 1.02 times its half diagonal on each axis:
// the model stays inside under any rotation. An empty extent (min above
// max) gives the cube of a point at the origin.
void ViewCubeOfExtent(const TExtent3D& extent, TExtent3D& cube);
// The surface model files from the working relief (only when stale and the
// source is the working relief): fractions, resampling, quad files, the
// model extent, model state 1 (-1 when the relief gives no quads) and the
// angles 0. Record 58 is written.
void RegenerateModel3D();
void RegenerateSurfaceModel(TView3DRecord& r);

// One step of the mouse rotation (angles in degrees): a drag of (dx, dy) mm
// with the cursor at (x, y), the rotation centre at (cx, cy) and the radius
// R. Near the centre it tilts (WIXZ, WIYZ, clamped to -90..90), near the
// rim it turns about the view axis (WIXY, wrapped into -180..180).
struct TView3DAngles {
    f32 wixy = 0, wiyz = 0, wixz = 0;
};
void RotationDragStep(TView3DAngles& a, f32 dx, f32 dy, f32 x, f32 y, f32 cx, f32 cy, f32 radius);
f32 WrapView3DAngle(f32 degrees);

// The surface grid "Surf": n x n points over the cube's x/y range, its z
// range mapped onto -32767..32767 around the middle (a range of at least
// minRange mm), every cell at the raw minimum. False when it cannot be
// allocated.
bool MakeSurfaceGrid(TReliefRaster& grid, i32 n, const TExtent3D& cube, f32 minRange);
// Rotates the quad's corners about the centre and scan-converts it into the
// grid (memory row r at y0 + r dy), keeping the higher value at every cell.
// A quad with a corner that is not a number, or one turned beyond
// 10 km, is skipped.
void RasteriseQuad(TReliefRaster& grid, TQuadRecord quad, const TVectorRecord& centre, f32 wixy, f32 wiyz,
                   f32 wixz);
// Every whole record of a quad file, read 20000 at a time; Esc (confirmed)
// between blocks stops with false and CamError 1.
bool RasteriseQuadFile(std::string_view fileName, TReliefRaster& grid, const TVectorRecord& centre, f32 wixy,
                       f32 wiyz, f32 wixz);
// Memory row 0 becomes the top row.
void ReverseGridRows(TReliefRaster& grid);
// Brightness 0..22627 of every cell above the raw minimum under the light
// (x, y, z in mm), -1 for the others; the raw range becomes -1 .. the
// largest value. Esc (confirmed, once a row) stops with false and CamError 1.
bool ShadeSurfaceGrid(TReliefRaster& grid, f32 lightX, f32 lightY, f32 lightZ);
// The background colour of the surface (0x00RRGGBB) for the index of
// record 58; 0 and 1 the configured view background.
u32 View3DBackgroundColour(i16 index, u32 configured);

}  // namespace quor
