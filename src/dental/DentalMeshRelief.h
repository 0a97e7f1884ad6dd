// Crown meshes turned and measured: the extent of a mesh held in memory
// after turning it by the three angles of an orientation record, and of a
// triangle work file turned about the rotary axis (the 180 degree side).
#pragma once

#include <string_view>

#include "dental/DentalJobRecord.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

struct TReliefRaster;

// Mesh reliefs: the working relief RELAR0.TMR built from the crown job's
// triangle files (seen from above at 0 degrees, or turned about the rotary
// axis through the rotation centre: y' = 2 cy - y, z' = 2 cz - z at 180), or
// from a mesh in memory; the grid is the turned mesh's extent enlarged by a
// margin on each side, one cell per column, depth = height + 0.12 mm.

constexpr const char* kDentalCrownFile = "Krone.TMP";
constexpr const char* kDentalConnectorFile = "Stege.TMP";
constexpr const char* kDentalMarginFile = "Kante.TMP";
constexpr const char* kDentalCrownOutline = "QDent1.TMP";
constexpr f32 kMeshReliefExtraDepth = 0.12f;
constexpr f64 kDentalDegreesToRadians = 0.0174532925199433;
// Texts: the crown outline step; a mesh grid refused (not finite, too many
// columns or rows, or 1 GiB and more).
constexpr i16 kMsgCrownOutline = 3610;
constexpr i16 kMsgMeshGridRefused = 14600;

// The grid of a mesh relief over an enlarged extent: columns and rows =
// span / cell rounded + 1, dz = HeightStepForRange(1.5 depth), heights 0 ..
// depth / dz rounded.
struct TMeshReliefGrid {
    i32 rows = 0, columns = 0;
    i16 zmax = 0;
    f32 dz = 0;
};
// False when the grid cannot be a relief: a cell that is not a positive
// number, an extent or depth that is not finite, more than 65534 columns
// or 65535 rows, or 2 x rows x columns of 1 GiB or more.
bool PlanMeshRelief(const TExtent3D& extent, f32 cell, f32 depth, TMeshReliefGrid& grid);
// The flat working relief "DEFREL" over the extent's x/y range with origin
// (xmin, ymin, zmin) and depth zmax - zmin + 0.12. A refused grid shows
// text 14600, sets CamError 1 and writes nothing; false then.
bool NewMeshRelief(const TExtent3D& extent, f32 cell);

// Called with the layer after the triangles are in and before the gap
// filters (tests compare the raw z-buffer); nil in the program.
extern void (*DentalRasterProbe)(const TReliefRaster& layer);

// The x/y extent a stage relief is made over: the job's scaled model extent
// at angle 0, otherwise the crown file measured turned about the rotation
// centre; x and y widened by margin on each side.
void StageMeshExtent(const TDentalJobParams& job, std::string_view crownFile, f32 angleDeg, f32 margin,
                     TExtent3D& extent);
// Rasterises the files (an empty name skipped) turned by angleDeg about the
// rotation centre into a layer over the working relief, fills its gaps
// (rows of 3, single points), with median the 3 x 3 median, and merges it
// (COPY, object backup 0). False when CamError was set on the way.
bool RasterizeMeshLayer(const TDentalJobParams& job, std::string_view crownFile, std::string_view connectorFile,
                        f32 angleDeg, bool progress, bool median);
// One triangle file into the working relief (margin 3 cells, no drawing,
// no median).
void RasterizeMeshFile(const TDentalJobParams& job, std::string_view file, f32 angleDeg, f32 cell);
// The working relief from a mesh in memory turned about the origin (negateZ
// negates the buffer's z first, in place): margin 3 cells, gaps filled,
// smoothed with radius 1; cells no triangle reached stay unset (-32767).
void RasterizeMeshRecords(TRecordBuffer& mesh, u8 negateZ, f32 angXY, f32 angYZ, f32 angXZ, f32 cell);
// The crown outline from a mesh in memory with the orientation's angles
// (XY = z, YZ = y, XZ = x): relief at 2 RELVAUF, its outline (mode 2,
// tolerance 0.1) offset by the project's outline allowance + VFKONFF into
// QDent1.TMP and loaded into outline (left empty when CamError is set). An
// outline whose first and last points differ: CamError 1.
void CrownOutlineFromMesh(const TDentalJobParams& job, const TVectorRecord& orientation, TRecordBuffer& mesh,
                          TRecordBuffer& outline);
// The same without allowance and without the closedness test.
void MeshOutline(const TDentalJobParams& job, const TVectorRecord& orientation, TRecordBuffer& mesh,
                 TRecordBuffer& outline);

// The extent of the mesh's records, each turned about the centre (XY, then
// YZ, then XZ; a zero angle skips its plane). With negateZ every record's z
// is negated in the buffer first (it stays negated). Records whose numbers
// are not finite, before or after the turn, are left out; none left: the
// empty extent.
void RotatedMeshExtent(TRecordBuffer& mesh, const TVectorRecord& centre, TExtent3D& extent, u8 negateZ, f32 angXY,
                       f32 angYZ, f32 angXZ);
// The same without negating.
void MeshExtentAbout(TRecordBuffer& mesh, const TVectorRecord& centre, TExtent3D& extent, f32 angXY, f32 angYZ,
                     f32 angXZ);
// The extent of a triangle file (39-byte records, a shorter tail ignored)
// with every corner turned in the YZ plane by angleRad about the centre;
// read in blocks until a block comes out short or Esc is confirmed. A
// missing file or one without a finite corner: the empty extent.
void RotatedMeshFileExtent(std::string_view fileName, const TVectorRecord& centre, TExtent3D& extent, f32 angleRad,
                           f32 zero);

}  // namespace quor
