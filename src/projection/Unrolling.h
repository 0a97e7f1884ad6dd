// Unrolling a drawing onto the working relief: its distances become
// lengths over the relief's surface, so that a letter 10 mm wide covers
// 10 mm of the slope it lies on.
//
// Along a line: two tables walk from the start point in the line's
// direction and against it in equal steps s, summing the 3D length a_i of
// the relief profile; the ratio r_i = i s / a_i turns a distance f measured
// along the line into f r, the plane distance whose profile length is f.
// The drawing is turned so that the line runs along +x, its x remapped and
// turned back. Over the area: each point's x is walked from the layer's
// centre along x at its y until the profile length reaches the point's
// distance, and likewise y.
//
// Heights are the raw values times dz (ReliefUnrollHeight: outside the
// grid the edge continues flat; over unset cells the last valid height is
// kept).
#pragma once

#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/ReliefLayers.h"

namespace quor {

constexpr i32 kUnrollMaxSteps = 40000;
// Middle points closer than this to the line of their neighbours go.
constexpr f64 kUnrollCollinear = 0.0001;
// Area remap: a point this close to the centre keeps its coordinate.
constexpr f64 kUnrollCentreTolerance = 0.0001;

struct TUnrollTable {
    f64 step = 0;
    i32 n = 0;
    std::vector<f64> ratio;  // r_0 .. r_n, r_0 = 1
    std::vector<f64> arc;    // a_0 .. a_n, a_0 = 0
};

// The table from the start in the direction (degrees) up to the limit
// point (forward: the relief's maximum x and y; backward: its minimum).
// unsetSteps counts heights taken over from the step before.
void BuildUnrollTable(const TReliefRaster& relief, f64 startX, f64 startY, f64 angleDegrees, f64 step,
                      f64 limitX, f64 limitY, TUnrollTable& table, i32& unsetSteps);
// Both tables of a line (the backward one for the angle + 180, brought
// within -360..360); the step is max(min(dx, dy), step).
void BuildUnrollTables(const TReliefRaster& relief, f64 startX, f64 startY, f64 angleDegrees, f64 step,
                       TUnrollTable& forward, TUnrollTable& backward, i32& unsetSteps);
// The new x of a point at x on the line turned to +x from x0.
f64 UnrollRemap(const TUnrollTable& forward, const TUnrollTable& backward, f64 x0, f64 x);

// The writer of unrolled records: equal repeats dropped, middle points on
// the line of their neighbours removed, a move ends every chain.
class TUnrollWriter {
public:
    explicit TUnrollWriter(std::vector<TVectorRecord>& out) : out_(out) {}
    void Put(const TVectorRecord& r);
    void Finish();

private:
    std::vector<TVectorRecord>& out_;
    TVectorRecord a_{}, p_{}, last_{};
    bool haveA_ = false, haveP_ = false, haveLast_ = false;
};

// The records of a layer turned along +x, rewritten by the line remap:
// segments cut at the step (2768) along x, every point remapped.
void UnrollRecordsAlongLine(const std::vector<TVectorRecord>& in, const TUnrollTable& forward,
                            const TUnrollTable& backward, f64 x0, f64 cutStep, std::vector<TVectorRecord>& out);

// The area remap of one point about the centre (cx, cy) with the steps.
struct TAreaUnroll {
    const TReliefRaster* relief = nullptr;
    f64 cx = 0, cy = 0, sx = 1, sy = 1;
    i32 unsetSteps = 0;
};
void UnrollPointOverArea(TAreaUnroll& a, f64 x, f64 y, f64& nx, f64& ny);
void UnrollRecordsOverArea(TAreaUnroll& a, const std::vector<TVectorRecord>& in, std::vector<TVectorRecord>& out);

}  // namespace quor
