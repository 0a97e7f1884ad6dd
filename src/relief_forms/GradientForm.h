// The gradient: the area of one closed contour filled with heights running
// linearly from a reference height at a reference part of the contour (one
// vertex, one edge or a chain of edges) to a contour height at the contour.
// Every cell looks along the ray from its nearest reference point through
// the cell to the contour and takes the height at its place on that ray.
// Its objects are "VERLAU" lines (op -988): the reference height, the
// contour height and the combine mode; the reference is marked inside the
// object's contour (a kind-12 record with z -1 before its first vertex, one
// with z -2 after its last). Parameter record 54 keeps the last values.
//
// This file computes and edits the contour's marks; the tool is
// GradientFormMenu.h.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/CombineMode.h"
#include "relief/ReliefLayers.h"

namespace quor {

constexpr i16 kGradientCommand = 1728;
constexpr i16 kGradientRecord = 54;
constexpr f32 kGradientMarkStart = -1.0f, kGradientMarkEnd = -2.0f;

// Reference kinds.
enum : u8 { kGradientNoReference = 0, kGradientPoint = 1, kGradientVector = 2, kGradientPath = 3 };

#pragma pack(push, 1)
// Parameter record 54: the last accepted gradient.
struct TGradientParams {
    f32 referenceHeight;
    f32 contourHeight;
    u8 referenceKind;
    TCombineMode mode;
};
#pragma pack(pop)
static_assert(sizeof(TGradientParams) == 10);
static_assert(offsetof(TGradientParams, contourHeight) == 4);
static_assert(offsetof(TGradientParams, referenceKind) == 8);
static_assert(offsetof(TGradientParams, mode) == 9);

struct TGradient {
    f32 referenceHeight = 0, contourHeight = 0;
    TCombineMode mode = cmAdd;
};
// Record 54 (heights that are not numbers read as 0).
TGradient LoadGradientParams();
void StoreGradientParams(const TGradient& g, u8 kind);
// Object n's line (the same rule).
TGradient ReadGradientObject(i32 n);

// The working lists of a computation: the outline (every record but the
// marks, kind 12 read as 10; z the contour height, the reference vertices'
// z the reference height) and the reference vertices. Marks that are not
// one -1 followed by one -2 give an empty reference.
struct TGradientLists {
    std::vector<TVectorRecord> outline;
    std::vector<TVectorRecord> reference;
};
TGradientLists BuildGradientLists(const std::vector<TVectorRecord>& records, f32 contourHeight,
                                  f32 referenceHeight);
// The reference kind of the marks: the records between them counted up to
// 3; 0 without a well-formed pair.
u8 GradientReferenceKind(const std::vector<TVectorRecord>& records);

// The height of the grid point (x, y): R the nearest reference point, C the
// ray's hit on the outline nearest to the point (hits at R ignored), the
// height zR + (zC - zR) |P - R| / |C - R| (zR for |C - R| = 0). Not a
// number without a hit, with a hit below 0 or a height below 0.0005.
f64 GradientHeight(const TGradientLists& lists, f64 referenceHeight, f64 x, f64 y);

// Fills the open layer from the contour of VekAR1.TMP (read whole); nothing
// without a reference. Esc sets CamError 1.
void RasteriseGradient(f32 contourHeight, f32 referenceHeight, TReliefRaster& layer, i32& rowIndex);
// Opens a layer, rasterises and closes it with the mode; nothing (no layer)
// without a reference. With a drawing, every cell that gets a height is
// shown through it while the walk runs.
using TGradientCellDrawing = void (*)(f64 x, f64 y);
void ComputeGradient(TCombineMode mode, f32 contourHeight, f32 referenceHeight,
                     TGradientCellDrawing drawing = nullptr);
// The rebuild entry of object n (its contour in VekAR1.TMP). RO<n>.TMR is
// the layer computed here, or none.
void ReapplyGradientObject(i32 n);

// The contour without its marks: false (nothing changed) when the first and
// the last record are not one point (within 0.001). Otherwise moves and
// records with z >= 0 are kept, marks and other negative z dropped (the
// whole file; VekAR1.TMP is replaced only when written whole, and kept gets
// the records). True when more than 3 records were read.
bool CleanGradientRecords(std::vector<TVectorRecord>& records);
bool CleanGradientContour(std::vector<TVectorRecord>* kept = nullptr);

// The marks set on a clean closed contour (records: a move, draws, the
// closing record). Vertex i: a point (i >= 0), the edge i-1..i (i >= 1), or
// the chain i-1..j (a path). A pick of the start or of the closing record
// turns the contour by one vertex first so that the reference lies inside
// it; the object tag stays on the first record. False for an index outside
// the contour.
bool MarkReferencePoint(std::vector<TVectorRecord>& records, i32 i);
bool MarkReferenceVector(std::vector<TVectorRecord>& records, i32 i);
bool MarkReferencePath(std::vector<TVectorRecord>& records, i32 i, i32 j);

}  // namespace quor
