// The arc fitting of the text-protocol drivers (vhf, Kuhlmann): consecutive
// feed moves at one depth are collected into a run, and a run whose points
// lie on a circle within the arc tolerance leaves as one arc command instead
// of many short straight moves, so that a flattened contour is milled as
// arcs. One collector with two policies: the vhf driver scales the segment
// midpoint test by the radius, the Kuhlmann driver tests every midpoint
// against the tolerance itself and refines the run's middle point.
//
// The collector sends nothing itself: a finished run goes to the driver's
// straight and arc routines (TArcSink). Points are vector records: kind 11 a
// rapid move, 12 a feed move, x and y in mm, value the depth in mm; any other
// kind forces the pending run out.
#pragma once

#include <array>
#include <functional>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

enum class TArcPolicy : u8 { Vhf, Kuhlmann };

constexpr int kArcRunCapacity = 1000;
constexpr f32 kArcNoRunHeight = -99999.0f;
// A joint turning by more than 50 degrees (or with one segment ten times the
// other) ends a run: the squared length of the sum of the unit vectors.
constexpr double kArcCuspLimit = 3.2855752;
constexpr f32 kArcCollinearRadius = 9999.99f;
constexpr f32 kArcRadiusCap = 9999.999f;
constexpr f32 kArcMinRadius = 0.017f;
constexpr f64 kArcRadPerDegree = 0.017453292519943295;

// The arc of the last run emitted (radians, mm; sweep > 0 counter-clockwise).
struct TArcParams {
    f32 radius = 0, startAngle = 0, sweep = 0;
    f32 centreX = 0, centreY = 0;
    f32 sense = 0;        // 1 when the run turns counter-clockwise
    bool collinear = false;
    f64 fullRadius = 0;   // the radius before the cap (the straight-move rule)
};

// Where a run goes: a straight move (kind 11 or 12) to a point, or an arc
// from the run's first point over the arc parameters to its end point.
struct TArcSink {
    std::function<void(u8 kind, f32 x, f32 y, f32 depth)> straight;
    std::function<void(const TArcParams& arc, const TVectorRecord& end)> arc;
};

struct TArcCollector {
    TArcPolicy policy = TArcPolicy::Vhf;
    f32 tolerance = 0;  // mm; 0: no fitting (the drivers then bypass the collector)
    std::array<TVectorRecord, kArcRunCapacity> points{};
    u16 runLength = 0;
    f32 runHeight = kArcNoRunHeight;
    f32 lastChord = 0;
    bool lastTest = false;  // result of the last deviation test
    bool runFits = false;   // result of the last arc test
    TVectorRecord middle{};        // middle point of the last test
    TVectorRecord fittedMiddle{};  // middle point of the last test that held
    f32 largestDeviation = 0;      // of the last deviation test
    TArcParams arc;                // of the last run emitted
    TArcSink sink;
};

// A fresh collector: run empty, run height "none", last chord 0.
void VhfResetCollector(TArcCollector& c, TArcPolicy policy, f32 tolerance);

// One move into the collector (kind 11 rapid, 12 feed, other: force out).
void VhfCollectPoint(TArcCollector& c, const TVectorRecord& point);
// Sends what the run holds and empties it (run height "none"): the end of a
// contour before a feed change, a spindle stop, a tool change or the close.
void VhfForceOut(TArcCollector& c);

// The arc test of the run's n points (the chord to the last-but-one point
// must not shrink, then the deviation test); sets runFits.
bool VhfArcTest(TArcCollector& c);
// The middle point of n points: where the perpendicular bisector of the
// chord first to last crosses the polyline (first segment from the start),
// else the point at index n / 2.
TVectorRecord VhfRunMiddlePoint(const TVectorRecord* pts, int n);
// Whether the n points lie on the circle through the first, the given
// middle and the last point within the tolerance, by the policy. Records
// the largest deviation.
bool VhfArcDeviationTest(TArcCollector& c, const TVectorRecord& middle);
// The arc from first through middle to last.
TArcParams VhfArcParameters(const TVectorRecord& first, const TVectorRecord& middle, const TVectorRecord& last);
// Emits the first n points as one run (arc, one straight move or straight
// moves); the last chord goes back to 0.
void VhfEmitRun(TArcCollector& c, int n);
// Emits the whole run: nothing for 0 or 1 points, a straight move for 2.
void VhfFlushRun(TArcCollector& c);
// The Kuhlmann policy's middle point: up to two moves towards the centre
// while the largest deviation does not grow; the result of its test.
bool KuhlRefineMiddlePoint(TArcCollector& c);

}  // namespace quor
