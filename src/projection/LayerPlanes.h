// Planes given by three points with their depths: the inclined plane body
// (one plane in the settings record at byte 133) and the planes per drawing
// layer (51 blocks from byte 181, also the .PSP files of exactly those
// bytes). A plane is kept as its depth changes across the layout's width
// and height; a point's depth is x sx + y sy + c plus its own depth. The
// planes do not cut segments: a plane maps a straight segment to a
// straight one.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "projection/BodyProjection.h"
#include "projection/ProjectionSettings.h"

namespace quor {

#pragma pack(push, 1)
struct TLayerPlane {
    f32 depth[3];
    TQ2RRecord point[3];  // kind 10 once placed
    f32 widthChange;      // the depth change across the layout's width
    f32 heightChange;     // across its height
    u8 defined;
};
#pragma pack(pop)
static_assert(sizeof(TLayerPlane) == 48);
static_assert(offsetof(TLayerPlane, point) == 12);
static_assert(offsetof(TLayerPlane, widthChange) == 39);
static_assert(offsetof(TLayerPlane, heightChange) == 43);
static_assert(offsetof(TLayerPlane, defined) == 47);

constexpr i32 kInclinedPlaneAt = 133;
constexpr i32 kLayerPlanesAt = 181;
constexpr i32 kLayerPlaneCount = 51;
constexpr i32 kPlaneFileBytes = kLayerPlaneCount * i32(sizeof(TLayerPlane));
static_assert(kLayerPlanesAt == kInclinedPlaneAt + i32(sizeof(TLayerPlane)));
static_assert(kLayerPlanesAt + kPlaneFileBytes <= kProjRunMarkAt);
constexpr f32 kInclinedPlaneCode = 21, kLayerPlaneCode = 22;
constexpr i32 kPlaneCoreBlock = 300;
// Texts: not defined; below the surface; the layout not possible; the
// plane file refused.
constexpr i16 kMsgPlaneNotDefined = 302, kMsgPlaneBelowSurface = 380, kMsgPlaneTooSteep = 27,
              kMsgPlaneFileRefused = 28;

TLayerPlane InclinedPlaneOf(const TProjectionSettings& s);
void SetInclinedPlane(TProjectionSettings& s, const TLayerPlane& p);
TLayerPlane LayerPlaneOf(const TProjectionSettings& s, int layer);
void SetLayerPlane(TProjectionSettings& s, int layer, const TLayerPlane& p);

// The depth changes and the defined flag from the points and depths over
// the layout; a plane whose points coincide or lie on a line, a layout of
// no width or height, or numbers that are not finite leave it not
// defined. Returns the flag.
bool ComputePlane(TLayerPlane& p, const TExtent2D& layout);
bool ComputeInclinedPlane(TProjectionSettings& s, const TExtent2D& layout);
bool ComputeLayerPlane(TProjectionSettings& s, int layer, const TExtent2D& layout);

struct TPlaneDepth {
    f64 sx = 0, sy = 0, c = 0;
};
// The slopes and the constant of a defined plane; false when it is not
// defined (nothing may be projected onto it).
bool PlaneDepthOf(const TLayerPlane& p, const TExtent2D& layout, TPlaneDepth& d);
// The plane's depth under (x, y) plus the point's own depth z.
f64 PlaneDepthAt(const TPlaneDepth& d, f64 x, f64 y, f64 z);
// 8720: point 1 at (0, 0), point 2 at (Xmax, 0), point 3 at (Xmax, Ymax)
// with the depths of a direction angle a and an inclination b (degrees),
// shifted so that the smallest is 0.
void PlaneFromTwoAngles(TLayerPlane& p, f64 aDegrees, f64 bDegrees, const TExtent2D& layout);
// The start depth of the graphic source: the record's depth less the ball
// correction of the plane's slope; tooSteep when the correction exceeds
// the first tool value.
f32 SlopeCorrectedStartDepth(const TProjectionSettings& s, const TPlaneDepth& d, bool& tooSteep);
// The core's description of a plane: no subdivision, a contour's start
// point only for kind 10 or a first point on the move.
TBodyCore PlaneBodyCore(const TPlaneDepth& d, f32 bodyCode);
bool ProjectOntoInclinedPlane(const std::string& input, const std::string& output, f32 startDepth,
                              const TPlaneDepth& d, const TBodyRunHooks& hooks, TBodyRunState& run);

// ---- The planes per layer ----------------------------------------------------------

// The default of every block: depths 0, point 1 at the layout's top left,
// 2 at its top right, 3 at its bottom left, not defined.
TLayerPlane DefaultLayerPlane(const TExtent2D& layout);
void SetDefaultLayerPlanes(TProjectionSettings& s, const TExtent2D& layout);
// A .PSP image read over the planes, which are first set to the defaults.
// Refused (false, the planes left at the defaults): more than 2448 bytes,
// not whole blocks of 48, or a number that is not finite.
bool ReadPlaneBytes(const std::string& bytes, TProjectionSettings& s, const TExtent2D& layout);
bool LoadPlaneFile(const std::string& fileName, TProjectionSettings& s, const TExtent2D& layout);
// Written beside the name and put in its place when whole; false leaves a
// file of that name as it was.
bool SavePlaneFile(const std::string& fileName, const TProjectionSettings& s);
// The plane text: three lines a layer from 0 to highestLayer.
std::vector<std::string> PlaneTextLines(const TProjectionSettings& s, int highestLayer);
// One line read back into its point; false when the line is ignored.
bool ParsePlaneLine(const std::string& line, TProjectionSettings& s);

// A parts folder: each part file goes into the layer its name's first two
// characters read as (0..50); a name that reads as no layer, or as one
// outside 0..50, is skipped. The names are taken sorted; loads is empty
// when no part would load.
int PartLayerOfName(const std::string& name);
struct TPartsFolderPlan {
    std::vector<std::pair<std::string, int>> loads;
    std::string skipped;  // the last name skipped
    int skippedCount = 0;
};
TPartsFolderPlan PlanPartsFolder(std::vector<std::string> names);

// Layer n's file onto its plane, appended to output. A file without a tool
// header gets one (layer n's tool with the record's depth and first tool
// value, body code 22) and the block it opens an end record (kind 9) just
// before the file's next path header, or at its end. False when the run
// stopped.
bool ProjectLayerOntoPlane(const std::string& layerFile, const std::string& output, int layer,
                           const TPlaneDepth& d, const TProjectionSettings& s, const TBodyRunHooks& hooks,
                           TBodyRunState& run);
// The records of a layer file without a tool header as the core reads
// them: an end record inserted before the second path header, or appended.
std::vector<TVectorRecord> CloseGeneratedBlock(std::vector<TVectorRecord> records);

// The path blocks of a result (kind 1 to its kind 9, the count written
// into the kind-1 record's value) sorted by tool station (the kind-157
// value, 0..15) into PLayer<station>.TMP; PLayer0..15 are deleted first.
// A block without its end record ends before the next kind-1 record or
// at the end of the file. draw is called with every block copied (may be
// null); escPressed between blocks stops it (false).
struct TStationBlock {
    i32 first = 0, last = 0;
    i32 station = 0;
};
std::vector<TStationBlock> FindStationBlocks(std::vector<TVectorRecord>& records);
bool DistributeResultByStation(const std::string& file, void (*draw)(const std::vector<TVectorRecord>& block),
                               bool (*escPressed)());

}  // namespace quor
