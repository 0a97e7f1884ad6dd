// The twisted band: a closed outline (a form of the point-pattern library,
// stretched by two factors) swept along the selected contours while it
// turns about the path, like a twisted ribbon or a cord. The path is cut
// into stations; at every station the outline, turned by the station's
// angle, stands across the path as a ring; neighbouring rings are joined
// by quadrilateral faces in the face work file VekAR2.TMP, which is
// rasterised into the tool layer, cleaned of gaps and optionally scaled to
// a target height.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/CombineMode.h"
#include "relief/ReliefLayers.h"

namespace quor {

// The values of one band, in the order the object line stores them.
struct TTwistedBandParams {
    i16 formNumber = 0;     // outline form 0..17
    f32 factorX = 1;        // stretch across the path
    f32 factorY = 1;        // stretch in height
    f32 twistAngle = 18;    // degrees per mm of path
    f32 resolution = 0.2f;  // largest distance between stations, mm
    f32 baseHeight = 0;     // stored and edited; the build gives it no role
    TCombineMode mode = cmAdd;
    f32 targetHeight = 0;   // above 0.009: the layer's highest point
};

constexpr i16 kBandLastForm = 17;
// Station kinds: the start of a closed and of an open contour, a station
// along the path.
constexpr u8 kBandClosedStart = 253, kBandOpenStart = 254, kBandAlong = 10;
// A ring has at most this many outline points: a form with more is refused.
constexpr i32 kBandRingLimit = 200;
// Stations grow beyond the 200000 of old; a path that would need more than
// this many (coordinates far off the grid) is refused instead of filling
// the memory.
constexpr i64 kBandStationCeiling = 50000000;
// The resolution's limits, and the shortest closed contour a band follows.
constexpr f32 kBandResolutionMin = 0.01f, kBandResolutionMax = 1.0f, kBandMinClosedLength = 0.001f;
// Heights are scaled only for a target above this.
constexpr f32 kBandScaleAbove = 0.009f;
constexpr const char* kBandFaceFile = "VekAR2.TMP";
constexpr i16 kMsgBandTooManyPoints = 29805;

#pragma pack(push, 1)
// One station: kind, position, twist angle in radians.
struct TBandStation {
    u8 kind;
    f32 x, y, z;
    f32 angle;
};
#pragma pack(pop)
static_assert(sizeof(TBandStation) == 17);

// One point of a ring, relative to its station.
struct TBandRingPoint {
    f64 x, y, z;
};

// Values that are not numbers fall back to the tool's defaults; the
// resolution is kept within 0.01..1.
void SanitizeBandParams(TTwistedBandParams& p);
// The outline of a form (centre 0, half sizes 1) with x times fx and y
// times fy.
void ScaleFormOutline(std::vector<TVectorRecord>& outline, f32 fx, f32 fy);
// The twist rate along a contour: on an open one the given rate; on a
// closed one (first and last point within 0.001) 2 pi c / L with c the
// whole turns nearest to L times the rate over 2 pi; 0 for a closed
// contour shorter than 0.001 (it is not followed).
f64 TwistRate(const std::vector<TVectorRecord>& contour, f64 twist, bool& closed);
// The stations of one contour (move record first): the first at the move
// record with angle 0 and the start kind; each following segment cut into
// trunc(length / resolution) + 1 equal pieces when longer than the
// resolution (else one), a station of kind 10 at the end of each piece, the
// angle growing by k times the piece's length. The list grows as needed;
// false (and no stations) beyond kBandStationCeiling.
bool TwistStations(const std::vector<TVectorRecord>& contour, f64 k, f32 resolution, u8 startKind,
                   std::vector<TBandStation>& stations);
// The normal of station i across the path (not normalised again when two
// segments are averaged; (-0.1, 0.1) at a dead end).
void StationNormal(const std::vector<TBandStation>& stations, std::size_t i, bool closed, f64& nx, f64& ny);
// The outline turned by the station's angle and stood across the path
// along the normal: (n.x u', n.y u', v' + z) for each outline point.
void RotatedFormRing(const std::vector<TVectorRecord>& outline, const TBandStation& station, f64 nx, f64 ny,
                     std::vector<TBandRingPoint>& ring);
// The faces between two rings: for every outline segment j, j + 1 a move
// and four points (ring a j, a j+1, b j+1, b j, a j), each plus its
// station's x and y. Segments ending at a move record join nothing.
void WriteBandFaces(const std::vector<TVectorRecord>& outline, const TBandStation& sa,
                    const std::vector<TBandRingPoint>& a, const TBandStation& sb,
                    const std::vector<TBandRingPoint>& b, std::vector<TVectorRecord>& faces);
// The faces of the whole path (contours cut at move records; records of
// kinds 10 and 12 follow the contour, others are skipped) written to the
// face file. twist in radians per mm. CamError 1 when the path has at most
// one record, a contour gives fewer than two stations or too many, the outline has
// more than 200 points or the file could not be written. Returns the
// faces written.
i64 BuildTwistedBandFaces(const std::vector<TVectorRecord>& path, const std::vector<TVectorRecord>& outline,
                          f64 twist, f32 resolution, const std::string& faceFile);
// The face file into the open layer: rasterised, row gaps of up to 2 and
// single points filled, median filtered, scaled to the target above 0.009.
void RasteriseTwistedBand(TReliefRaster& layer, f32 targetHeight, const std::string& faceFile);
// The band of the selection (VekAR1.TMP) into the open layer.
void TwistedBandIntoLayer(const TTwistedBandParams& p, TReliefRaster& layer);

}  // namespace quor
