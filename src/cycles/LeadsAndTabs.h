// Defined starts and holding tabs on closed contours, as record kernels
// that run without a window: a contour restarted at a picked foot point,
// tangential lead arcs or a ramp along the contour into that start, the last
// stretch raised into a holding tab, and the counting record of a path block
// refreshed after its records changed.
#pragma once

#include <vector>

#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"

namespace quor {

using TLeadRecords = std::vector<TVectorRecord>;

// Lead settings of parameter record 0 (see ReadLeadSettings).
struct TLeadSettings {
    u16 mode = 1;             // 1 arc in, 2 arc in and out, 3 ramp, 4 ramp with side offset
    u16 side = 1;             // 1 from the right, 2 from the left
    f32 arcAngle = 90.0f;     // degrees
    f32 radiusFactor = 2.0f;  // arc radius = factor x FrS
    f32 rampAngle = 30.0f;    // degrees
    f32 sideAngle = 1.0f;     // degrees
};

// The picked segment of a closed contour (records i - 1 and i) and the foot
// point of the pick on it, clamped to the segment. False for an open
// contour, an index out of range or a zero-length segment.
// The foot of the perpendicular from P on the segment a-b, clamped to it;
// false for a zero-length segment.
bool TabFootPoint(const TVectorRecord& a, const TVectorRecord& b, f32& x, f32& y, f32 px, f32 py);
bool LeadFootPoint(const TLeadRecords& contour, i32 i, f32 px, f32 py, f32& fx, f32& fy);

// The contour restarted at F on segment i: a move-to at F, records i ..
// last, 1 .. i - 1 and a closing record at F. Every record keeps its kind
// and value; the two records at F take the kind and depth of record i.
TLeadRecords RestartContourAtFoot(const TLeadRecords& contour, i32 i, f32 fx, f32 fy);

// Modes 1 and 2: the restarted contour with a tangential lead-in arc (and in
// mode 2 a lead-out arc) of radius factor x toolRadius on the chosen side.
// Lead records carry the depth of the contour at F. Empty when the arc is
// too short for two points. With a feed tool the reduced end feed goes over
// the contour's last stretch, set back before the lead-out.
TLeadRecords ArcApproachRecords(const TLeadRecords& contour, i32 i, f32 fx, f32 fy, const TLeadSettings& s,
                                f32 toolRadius, const TToolRecord* feedTool = nullptr);
// One lead arc around C through F covering the arc angle, as records: the
// lead-in from its start (a move-to) to F, the lead-out from F (F not
// repeated). kind/value are those of the lead records.
bool LeadArcRecords(f32 cx, f32 cy, f32 fx, f32 fy, f32 sweepSign, f32 arcAngleDeg, bool leadIn, u8 kind,
                    f32 value, TLeadRecords& out);

// Modes 3 and 4: the restarted contour entered by a ramp along its end down
// to the tool depth; L = tan(90 deg - ramp angle) x depth.
TLeadRecords RampApproachRecords(const TLeadRecords& contour, i32 i, f32 fx, f32 fy, const TLeadSettings& s,
                                 f32 depth);
f32 RampApproachLength(f32 rampAngleDeg, f32 depth);

// The reduced end feed (record 35) over the last stretch and the reset
// record after it, when active for this tool; true when records were added.
bool ReduceFeedAtContourEnd(TLeadRecords& records, const TToolRecord& tool);

// Tab length along the path G = W + 2 FrS and tab depth Z = FEt - B. False
// when the tool cannot take the tab (no station, FrS < 0.01, B + 0.1 > FEt).
bool PrepareTabValues(const TToolRecord& tool, f32 width, f32 height, f32& length, f32& depth);

// Length of the segments of a contour that end in a line-to or point record.
f64 TabContourLength(const TLeadRecords& contour);
// The contour's last stretch of length G raised to depth Z (kind-12 points).
// refused is set when the stretch already holds points with a depth; the
// records are then unchanged.
void InsertHoldingTab(TLeadRecords& records, bool& refused, f32 depth, f32 length);

// Placement 1: the contour restarted at F (negative values 0), its last
// stretch of G before F raised to Z.
TLeadRecords TabAtFootRecords(const TLeadRecords& contour, i32 i, f32 fx, f32 fy, f32 toolDepth, f32 depth,
                              f32 length, bool& refused);

// Placement 4 on a plain closed contour: the stretch of the contour G / 2
// either side of F on segment i (a move at T1, the contour's points
// between, a line at T2) and the narrow closed outline beside it, offset by
// -d and -d - 0.02 (right of the contour's direction). False when the
// contour is open, i is out of range or an offset fails.
bool TabOffsetLoopRecords(const TLeadRecords& contour, i32 i, f32 fx, f32 fy, f32 length, f32 distance,
                          TLeadRecords& stretch, TLeadRecords& loop);
// The outline's offset distance d = 2 (FrS + (FEt - B) tan FWi).
f32 TabOffsetDistance(const TToolRecord& tool, f32 height);

// Placement 3 over a whole layer: every contour gets a tab at its end, with
// G and Z from the tool of the block it lies in (header records 150..157;
// outside blocks layerTool). Counts refused tabs and tools that failed.
struct TTabRun {
    i32 tabs = 0;
    i32 refused = 0;
    i32 badTools = 0;
};
TLeadRecords TabsOnAllRecords(const TLeadRecords& in, const TToolRecord& layerTool, f32 width, f32 height,
                              TTabRun& run);

// Sets the count of every path block header (kind 1 before 5, 6, 7) to
// its records up to and including its end record, as closing a block does.
void PatchBlockCounts(TLeadRecords& records);

}  // namespace quor
