// The dental objects in the view: the mesh preview (the outline and every
// k-th triangle of the crown and connector meshes, k from the mesh's size
// class), filled outlines and an outline drawn at its place in the blank.
#pragma once

#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// The preview code: bits 0-3 mode (1 outline, 2 and crown, 3 and
// connectors), bits 4-7 step (0 from the size class), bits 8-11 fineness
// (1 step / 1.8, 3 step * 2).
constexpr i32 kPreviewRecordsMax = 200000;

// The step of the size class of a triangle count, then the fineness field.
void SizeClassStep(i32 triangleCount, i16 code, i32& step);
// The records DrawMeshPreview draws.
std::vector<TVectorRecord> MeshPreviewRecords(const TRecordBuffer& crown, const TRecordBuffer& connectors,
                                              const TRecordBuffer& outline, u16 code);
void DrawMeshPreview(const TRecordBuffer& crown, const TRecordBuffer& connectors, const TRecordBuffer& outline,
                     u16 code);
// A closed contour of at most 8000 records filled in a colour (0x00BBGGRR).
void FillOutline(const TRecordBuffer& mesh, i32 rgb);
// PlaceMesh's copy drawn in a colour code (copy mode).
void DrawPlacedMesh(const TRecordBuffer& mesh, const TVectorRecord& orientation, const TVectorRecord& position,
                    i16 colour);

}  // namespace quor
