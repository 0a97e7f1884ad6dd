// Probe-and-mill projection without the screen: a prepared job is probed
// with the ZRK controller's probe where its paths run, and VekAR10.TMP is
// written with every path point's depth increased by the surface depth
// measured there. Per block the surface comes from a probed grid round its
// paths (grid mode) or from a depth profile along a polyline that depends
// only on the distance from a reference point (profile mode).
//
// The role of a block is the value of its kind-157 header record (the tool
// station): below 9000 a normal block of group value div 100 (its station
// becomes value mod 100 in the copy); 9000 and above the depth-profile
// polyline of group value - 9000, 999 standing for every group.
//
// Depths are drawing depths (0 the zero plane, growing into the work);
// probe points are drawing points mapped with DrawingToMachine.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "machine/MachineSetupRecord.h"
#include "machine/ProbeLimitsRecord.h"
#include "platform/Pascal.h"

namespace quor {

constexpr const char* kProjectedJobFile = "VekAR10.TMP";
constexpr const char* kProbeGridName = "TastRel";
constexpr i32 kProfileGroupAll = 999;
constexpr i32 kProfileRoleFrom = 9000;
// More probe points than this in one block end the work (CamError 1).
constexpr i32 kProbePointLimit = 9999;
// Profiles are resampled and smoothed into at most this many points.
constexpr i32 kProfilePointLimit = 10000;

// A block of the job: a normal block by its first (kind 1) and end (kind 9)
// record index in the job copy; a profile by its first and last point in
// the profile point store.
struct TProbeBlockEntry {
    i16 group = 0;
    i32 first = 0;
    i32 last = 0;
};

// The tables of a scanned job; they grow with the job (no block is left out).
struct TProbeJobTables {
    std::vector<TProbeBlockEntry> blocks;
    std::vector<TProbeBlockEntry> profiles;
    std::vector<TVectorRecord> profilePoints;  // line records (kinds 10, 11, 12) of the profiles
};

// The probing role of a kind-157 value: true for a normal block (group and
// the real station), false for a profile (group; 999 every group).
bool ProbeBlockRole(f32 stationValue, i16& group, i16& station);

// Copies the job record by record to its ".BAK" name (the stations of the
// normal blocks replaced by value mod 100) and fills the tables; the name
// then denotes the copy. False when the job cannot be read or the copy
// written (CamError set by the file layer).
bool ScanJobBlocks(std::string& jobFile, TProbeJobTables& tables);

// A probe point: drawing x, y and the depth measured there.
struct TProbePoint {
    f32 x = 0, y = 0, depth = 0;
};

// What the projection shows and asks while it runs; entries may stay empty.
struct TProjectionView {
    void (*showProbePoint)(f32 x, f32 y, f32 depth) = nullptr;  // after each probe
    void (*markCell)(f32 x, f32 y) = nullptr;                    // a grid point to be probed
    void (*error)(i16 message) = nullptr;                        // an error box by message number
    void (*insertProbe)() = nullptr;                             // "insert the probe" and wait for OK
};

// Probes the points in order from a running offset that follows the
// surface like the digitiser's start depth; stores each depth (travel +
// offset); lowest and highest depth of the limits follow. A failed probe
// (-1 or a machine error) stores nothing and ends the list with
// MachineErrorState set (kMachineErrorProbe for a probe that touched
// nothing). Returns the number of points probed.
i32 ProbePointList(TMachineSetup& setup, TProbeLimits& limits, std::vector<TProbePoint>& points,
                   const TProjectionView& view);

// The probed grid of a block: i16 cells, x step = y step = resolution.
struct TProbeGrid {
    f32 x0 = 0, y0 = 0, step = 1, dz = 1;
    i32 columns = 0, rows = 0;
    std::vector<i16> cells;  // row-major, row 0 at y0; kProbeCellUnset before filling
    i16& At(i32 column, i32 row) { return cells[std::size_t(row) * std::size_t(columns) + std::size_t(column)]; }
    i16 At(i32 column, i32 row) const { return cells[std::size_t(row) * std::size_t(columns) + std::size_t(column)]; }
};
constexpr i16 kProbeCellUnset = -32768;

// The grid round a block's records: origin one resolution below the
// smallest x and y, extents rounded up to whole resolutions plus one,
// height step for the block's depth range (at least 100 mm). False when the
// block has no extent or the grid exceeds the digitiser's limits.
bool BuildProbeGrid(const std::vector<TVectorRecord>& block, f32 resolution, TProbeGrid& grid);
// The grid points along the block's paths (0.05 mm snap to a grid line),
// serpentine over the rows that have any; empty with CamError 1 on Esc.
std::vector<TProbePoint> GridProbePoints(const std::vector<TVectorRecord>& block, const TProbeGrid& grid,
                                         const TProjectionView& view);
// Each probed point sets its nearest cell, the unset direct neighbours and
// then the unset diagonal ones; cells still unset become 0.
void FillProbeGrid(TProbeGrid& grid, const std::vector<TProbePoint>& points);
// The surface depth at (x, y): bilinear between the four cells round it;
// 0 outside the grid.
f32 SurfaceDepthAt(const TProbeGrid& grid, f32 x, f32 y);

// The depth profile of profile mode: x = distance from the reference point,
// y = m - measured depth.
struct TDepthProfile {
    f32 refX = 0, refY = 0;
    TExtent2D window{};  // points outside have depth 0
    std::vector<TVectorRecord> points;
};
f32 ProfileDepthAt(const TDepthProfile& profile, f32 x, f32 y);

// The points of a profile polyline every h = length / round(length /
// resolution), the last polyline point added when more than h / 2 remains.
// False (nothing) for a polyline shorter than half the resolution;
// moreContours is set when a move follows a positive length.
bool ResampleProfile(const std::vector<TVectorRecord>& polyline, f32 resolution, std::vector<TProbePoint>& points,
                     bool& moreContours, f64& spacing);

// Writes the block's records (a normal block: first..last of the copy) with
// the surface depth added; appends to out. grid mode: 155 gets 33, steps
// of the resolution; profile mode: 32, steps of profileStep. False on Esc
// (CamError 1).
using TSurfaceDepthFn = f32 (*)(const void* surface, f32 x, f32 y);
bool WriteProjectedBlock(const std::vector<TVectorRecord>& block, const void* surface, TSurfaceDepthFn depthAt,
                         f32 step, bool profileMode, std::vector<TVectorRecord>& out);

enum class TProjectionEnd : u8 {
    Written,        // VekAR10.TMP holds the projected job
    NoBlocks,       // "Datenfehler!": no normal block
    NoProbe,        // the machine type has no probe: nothing written
    MachineError,   // probing failed (MachineErrorState set again after the report)
    Stopped,        // Esc, too many probe points, a grid too large (CamError 1)
    BadProfile,     // a profile polyline too short for the resolution
    FileFailed,     // the job could not be read or VekAR10.TMP written
};

// The whole run on a scanned job: see the header comment. window is the
// projection window of profile mode, profileStep its subdivision step.
// surfaceOffset gets the m of the last block projected in profile mode.
TProjectionEnd ProbeAndProjectBlocks(TMachineSetup& setup, const std::string& jobCopy, const TProbeJobTables& tables,
                                     const TExtent2D& window, f32 profileStep, f32& surfaceOffset,
                                     const TProjectionView& view);

}  // namespace quor
