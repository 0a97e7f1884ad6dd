// Crown meshes turned and measured: the extent of a mesh held in memory
// after turning it by the three angles of an orientation record, and of a
// triangle work file turned about the rotary axis (the 180 degree side).
#pragma once

#include <string_view>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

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
