// Exact tool heights over a relief: where the tip of an upright cutter
// stands when it is lowered at a point of the plane until it touches one of
// the relief's grid points (a drop cutter over the grid points, whatever
// point of the plane it is lowered at), and by how much a straight move
// between two tip positions passes below those heights. Every relief path
// maker gives its points these heights and splits each straight move that
// would dip below them by more than the path tolerance, so that no point of
// a feed move lies deeper than the relief (plus the stage's allowance) less
// that tolerance. A blend of the tool envelope's nodes is never used for a
// path height: on a wall it falls far below where the cutter can stand.
//
// The cutter is the one of the tool envelope (ToolProfileHeight): FrS the
// radius of the flat bottom, FWi the flank angle, FrK the corner radius, SnR
// the largest radius. Heights are in mm: raw x dz for 16-bit reliefs, the
// stored heights for float ones (z0 is not added, as the path depths leave
// it out). docs/relief-milling-kernels.md holds the readings.
#pragma once

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "platform/Pascal.h"

namespace quor {

// The cutter's surface height above its tip at a distance from its axis.
struct TCutterProfile {
    f64 frs = 0, frk = 0, snr = 0, fwi = 0;
    f64 reach = 0;            // the largest radius at which the cutter has a surface
    f64 flankTan = 0, flankOffset = 0, rhoA = 0;  // the straight flank beyond the corner arc
    bool corner = false, flankUpright = false;
    f64 flankCot = 0;         // the cone of a cutter without corner radius
    // The cutter counts this much wider (mm): its height at rho is the one
    // at rho - slack, so a height holds for every point within slack of
    // where it was taken (a program's coordinates are rounded).
    f64 slack = 0;
    // Height above the tip at rho (0 <= rho <= reach).
    f64 At(f64 rho) const {
        rho -= slack;
        if (rho <= frs) return 0.0;
        const f64 d = rho - frs;
        if (corner) {
            if (!flankUpright && rho > rhoA) return d * flankTan + flankOffset;
            return frk - std::sqrt(std::max(0.0, frk * frk - d * d));
        }
        return d * flankCot;
    }
};

// False for a cutter ToolShapeUsable refuses.
bool MakeCutterProfile(f32 FrS, f32 FWi, f32 FrK, f32 SnR, TCutterProfile& profile);

// The relief's grid and the cutter, ready for queries (read-only, so one
// object serves any number of paths).
struct TToolHeights {
    i32 columns = 0, rows = 0;
    f64 dx = 1, dy = 1, x0 = 0, y0 = 0, z0 = 0;
    f64 top = 0;                  // the highest height (the depth reference of the paths)
    std::vector<f32> cells;       // heights in mm, y index 0 first; unset cells -infinity
    i32 blockColumns = 0, blockRows = 0;
    std::vector<f32> blockTops;   // the highest height of each block of 4 x 4 cells
    TCutterProfile cutter;
    // A floor of the cutter's height by the squared distance from its axis
    // (the searches pass over a grid point without the square root and the
    // profile when even the floor rules it out): cutterFloor[k] is no higher
    // than the cutter at any distance rho with rho^2 >= k / cutterFloorScale
    // (the cutter rises with the distance).
    std::vector<f64> cutterFloor;
    f64 cutterFloorScale = 0;
    f64 CutterFloor(f64 rho2) const {
        const f64 k = rho2 * cutterFloorScale;
        const std::size_t last = cutterFloor.size() - 1;
        if (!(k > 0.0)) return cutterFloor[0];
        return cutterFloor[k < f64(last) ? std::size_t(k) : last];
    }
    bool Loaded() const { return columns > 0 && rows > 0; }
};

// A tip position: x, y and the tip's height (mm, upward).
struct TTipPoint {
    f64 x = 0, y = 0, z = 0;
};

// Loads the relief file (16-bit or float) for the cutter. False, with
// ReliefIoState set (2 for an unusable cutter or grid steps, the loaders'
// codes otherwise), when it cannot serve.
bool LoadToolHeights(std::string_view reliefName, f32 FrS, f32 FWi, f32 FrK, f32 SnR, TToolHeights& heights);

// The tip height of the cutter lowered at (x, y) onto the grid points under
// it. False when no set grid point lies under the cutter.
bool ToolTipHeight(const TToolHeights& heights, f64 x, f64 y, f64& height);
// The same; witness receives the grid point the cutter rests on (index
// j x columns + i; -1 when none). A hint (such a point, or -1) is tried
// first: the witness of a point nearby usually bounds the search at once.
bool ToolTipHeight(const TToolHeights& heights, f64 x, f64 y, f64& height, i64& witness, i64 hint);
// The cutter's heights over the grid points near a sample on a column
// line at the height y of a row of samples (a pass along the rows): the
// same for every column, so a row of samples is searched without roots or
// the profile. Made anew when y changes.
struct TRowKernel {
    f64 y = 0;
    bool made = false;
    i32 j1 = 0, j2 = -1, span = 0;  // the rows, and the columns either side
    // (j2 - j1 + 1) rows of 2 span + 1: the cutter's height negated,
    // -infinity beyond the reach.
    std::vector<f64> cutter;
};
// ToolTipHeight at (x0 + column dx, y) through the kernel: the same height
// and witness (within rounding) as the search.
bool ToolTipHeightOnColumn(const TToolHeights& heights, i32 column, f64 y, TRowKernel& kernel, f64& height,
                           i64& witness);
// Whether the grid point (an index as above) lies within the cutter's
// reach of (x, y), and the tip height the cutter takes on it alone there
// (-infinity beyond the reach).
bool ToolHeightsReaches(const TToolHeights& heights, i64 point, f64 x, f64 y);
f64 ToolTipHeightOn(const TToolHeights& heights, i64 point, f64 x, f64 y);

// The largest amount by which the straight move from a to b lies below the
// tip heights along it (tip heights minus the move's height), when that is
// above floor; floor otherwise. at receives where (0 at a, 1 at b; -1 when
// nothing lies above floor).
f64 MoveDipBelow(const TToolHeights& heights, const TTipPoint& a, const TTipPoint& b, f64 floor, f64& at);

// The points to put between a and b so that no point of the move lies
// deeper than the tip heights plus the allowance less the tolerance (its
// working value, ToolHeightsWorkingTolerance): each split point where the
// grid point that dipped deepest is cleared, at least at its tip height
// plus the allowance, appended to out in the order of the move.
void SplitMoveAboveRelief(const TToolHeights& heights, const TTipPoint& a, const TTipPoint& b, f64 allowance,
                          f64 tolerance, std::vector<TTipPoint>& out);
// The same with the move's dip known: what MoveDipBelow gave for the move
// less the allowance with the working tolerance as its floor (at as it
// returned it; a negative at: not known).
void SplitMoveAboveRelief(const TToolHeights& heights, const TTipPoint& a, const TTipPoint& b, f64 allowance,
                          f64 tolerance, f64 dip, f64 at, std::vector<TTipPoint>& out);

// The depth reference of the path files: a path depth is reference minus
// the tip height. zSign: max(0, -z0) (the Z sign mode), else the relief's
// highest height.
f64 ToolHeightsDepthReference(const TToolHeights& heights, bool zSign);

// The slack of the loaded heights: half a micron each way in x and y, the
// rounding of a program's coordinates to three decimals.
constexpr f64 kToolHeightsPlaneSlack = 0.001;

// The smallest path tolerance the split works to (mm): a tolerance of 0
// would split without end at the grid's rounding.
constexpr f64 kToolHeightsMinTolerance = 0.001;
// What a program's rounding of Z to three decimals may add (mm): the split
// and the lift keep this much inside the tolerance.
constexpr f64 kToolHeightsRounding = 0.001;
// The tolerance the split and the lift work to: the path tolerance less
// the rounding, at least kToolHeightsMinTolerance.
f64 ToolHeightsWorkingTolerance(f64 tolerance);

}  // namespace quor
