// Relief clearing by traced level contours: the relief is cut at a series of
// heights, each cut becomes a 1-bit raster in the scanner's layout, the
// raster's edges are traced into contours, and the contours of every level
// become paths at that level's depth (layer clearing) or, for the dental
// module, chains that descend level by level (OrderLevelContours).
//
// The scanner's raster files Scan0.TMP and Scan1.TMP are the tracers' input;
// the user's raster there (and the scanner settings in memory) is put aside
// before and restored afterwards, so the scanner workspace keeps its picture.
//
// Work files in WorkDir: VekAR1.TMP, VekAR2.TMP (one level's contours),
// VekAR3.TMP (a level's copy, or all levels for the dental module),
// VekQ2R0.Q2R and VekQ2R1.Q2R (deleted at the end).
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/ReliefGrid.h"

namespace quor {

// At most this many levels, whatever count is asked for.
constexpr i32 kLayerMaxLevels = 1000;
// The tracing resolution in dots per inch that sets the optimiser's grid.
constexpr i32 kLayerTraceResolution = 20000;
// Message text of the progress line: "<851> i/count  c mm".
constexpr i16 kMsgLayerSlicing = 851;

// One level of the loop: cut height c (relief heights, z0 included as in
// the extent), depth b (c less the level offset) and whether it is the
// last; the band's top for the ramps.
struct TLayerLevel {
    i32 index = 0;
    f32 cut = 0.0f;
    f32 depth = 0.0f;
    f32 bandTop = 0.0f;
    bool last = false;
};

// The levels of the loop for an extent's z range (minimum taken as at most
// 0), a level count (at most 1000) and offset, with dz the relief's height
// step; empty when the band step is not above 0.
std::vector<TLayerLevel> LayerLevels(f32 minZ, f32 maxZ, f32 dz, i32 levelCount, f32 levelOffset);

// Traces Scan0.TMP (mark file Scan1.TMP) into the output file with origin
// (originX, originY) and the relief's grid steps. mode 0 the edge tracer
// with smoothing and arc fitting, 1 the polygon tracer, 2 the smoothing
// tracer with the tracing parameter as its strength (below 1: mode 1).
// draw: the tracer draws and the optimiser's colour is 269 (else 256).
// Errors are left in CamError.
void TraceLevelContours(const TReliefHeader& header, i32 mode, i32 tracingParameter, bool draw,
                        const std::string& outputName, i32 resolution, f32 originY, f32 originX);

// Appends every level's contours to the output file as tagged pass records
// at the level's depth, with ramps of ramp angle (degrees) when their
// length is above 0.01 mm. colour >= 0 shows the progress line and draws.
// Returns the CamError that stopped it (reported here), 0 when done; on an
// error the output is restored to what it held before, so the caller
// writes no partial stage. A relief that cannot be read: ceNoData, nothing
// written.
i32 ClearReliefByLayers(const std::string& reliefName, const std::string& outputName, i16 colour, f32 rampAngle,
                        const TReliefHeader& header, const TExtent3D& extent, i32 levelCount,
                        i32 tracingParameter, i32 erosionCount, f32 levelOffset);

// Writes all levels' contours, ordered into descending chains, to the
// output file (rewritten). The extent's z range counts down from the
// relief's top (lower z, at most 0); each level is sliced at its cut, the
// level offset below its depth, and each contour's move-to carries its
// level depth below the top.
// reverse turns every traced contour round. Returns CamError (1 after a
// confirmed Esc: no ordering, output not written).
i32 SliceContoursByLayers(const std::string& reliefName, const std::string& outputName, bool showProgress,
                          const TReliefHeader& header, const TExtent3D& extent, bool reverse, i32 levelCount,
                          i32 tracingParameter, i32 erosionCount, f32 levelOffset);

// Traces the relief's contour at depth below its top into the output file
// (rewritten). zSign: the relief's heights count from z0 (absolute slice).
// Returns CamError (ceNoData for a relief that cannot be read).
i32 TraceReliefLevel(const std::string& reliefName, const std::string& outputName, i32 erosionCount, bool zSign,
                     i32 tracingParameter, f32 depth);

// Rewrites (or, with append, appends to the output) the contours of the
// input as chains: from the shallowest open contour along the line from its
// centre towards the nearest contour of the deepest level, down through the
// contours crossed on that line, each entered at the crossing and run as a
// closed loop from there. At most one contour: copied unchanged.
void OrderLevelContours(const TReliefHeader& header, const std::string& inputName, const std::string& outputName,
                        bool append);

}  // namespace quor
