// The layer distortions: seven mappings of a whole layer (squeeze to a
// square, cylinder about a horizontal or a vertical axis, barrel in x,
// sphere, sphere with barrel, separable cushion). Lines are cut into short
// pieces first so that they bend.
#pragma once

#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// The extent of the line, move and point records; false when there are
// none or a coordinate is not finite.
bool LayerGeometryExtent(const std::vector<TVectorRecord>& recs, TExtent3D& extent);

// Piece length (mm) of fineness 1..5.
f64 DistortionPieceLength(i32 fineness);

struct TDistortion {
    i16 type = 0;                        // 0..6
    f64 x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // layer extent
    f64 cx = 0, cy = 0;                  // axis or centre
    f64 radius = 0;                      // R
    f64 radius5 = 0;                     // R5 of type 5
    i32 fineness = 3;                    // q
};

// The preset parameters of a type for an extent: centre in the middle,
// R by type (1: h/2, 2: w/2, 3..6: (w/2 + h/2) / 2), q = 3, R5 = R sin 45.
TDistortion DistortionPreset(i16 type, const TExtent3D& extent);
// Raises R of type 3 to half the layer height and R5 of type 5 to the
// largest mapped |y|, so that the x factor stays within 0..1.
void LimitDistortionRadii(TDistortion& d);

// The sphere profile about 0: R sin(atan(v / R)).
f64 SphereProfile(f64 v, f64 radius);
// The mapping of one point (types 1..6).
void DistortPoint(const TDistortion& d, f64& x, f64& y);

// Maps the records of a layer. Type 0 scales the longer side by shorter /
// longer about the origin (every record). Types 1..6 cut line-to records
// (kinds 10 and 12, keeping kind and value) into pieces no longer than the
// piece length and map the piece ends; move-to and point records (kinds 11
// and 27) are mapped as they are; all other records are kept unchanged.
// False (out untouched) when nothing may change: non-finite coordinates, a
// zero-size extent, a square layer for type 0.
bool DistortRecords(const std::vector<TVectorRecord>& in, const TDistortion& d, std::vector<TVectorRecord>& out);

}  // namespace quor
