// Arc fitting: runs of polyline points that lie on a circle within a
// tolerance become arc records, arc-centre records, a fresh polyline, or the
// same points with feed records that slow tight curves down.
//
// Point kinds 10 and 12 form runs (a kind-12 run keeps one z); kind 18 is
// written as kind 10 and starts a run; every other kind is copied and
// separates runs. Output records: kind 13 arc (x radius, y start angle,
// value signed sweep), kind 19 centre (x, y; value direction 1/0 in mode 1,
// the signed sweep in mode 2), each followed by the arc's end point; kind
// 156 feed records (x the feed, y and value from the last feed record read).
#pragma once

#include <string>
#include <vector>

#include "drawing/ArcFeedSettings.h"
#include "foundation/files/VectorRecords.h"

namespace quor {

// Flags: bits 0-2 the output mode, then the options.
constexpr u8 kArcModeMask = 7;
constexpr u8 kArcModeArc = 0;           // kind-13 arc records
constexpr u8 kArcModeCentre = 1;        // kind-19 with direction, split at maxSweep
constexpr u8 kArcModeCentreSweep = 2;   // kind-19 with the sweep
constexpr u8 kArcModePolyline = 7;      // the arc flattened again
// Modes 3-6 replace a run by a straight line to its end point.
constexpr u8 kArcFeedMode = 8;          // points kept, feed records by radius
constexpr u8 kArcBisectorMiddle = 64;   // middle point on the bisector, no corner breaks
constexpr u8 kArcNoProgress = 128;

constexpr int kArcRunMax = 1000;        // a run this long is emitted at once
constexpr int kArcPollEvery = 256;      // records between Esc polls and progress steps

// Factor on the tolerance that segment midpoints may deviate from a circle
// of radius r, by r truncated to whole millimetres: 1.2 below 5 mm, 1.5
// below 50, 2 below 250, 4 below 1000, 6 below 5000, otherwise 8 (also for
// a radius that is no number). The vhf driver's arc fitting takes it too.
f64 ArcDeviationDivisor(f64 r);
// Three points turn by more than 50 degrees or their segment lengths differ
// by more than a factor 10 (a zero length is no corner).
bool IsArcCorner(const TVectorRecord& a, const TVectorRecord& b, const TVectorRecord& c);
// Mode 0's end check: Q is the point 0.2 degrees short of the arc's end;
// while the end lies farther from Q than the run's last point does (+ 0.002
// mm), the sweep shrinks by 0.1 degree towards 0 (to 0.9 of itself from 0.2
// degree down). False after 15 shrinks: the arc is given up.
bool ArcEndCheck(double cx, double cy, double r, double start, double& sweep, double lastX, double lastY);
// The feed percentage (whole number) of radius r: P0 up to R0, linear
// between thresholds, P13 above R13.
i32 ArcFeedPercent(const TArcFeedSettings& s, f32 r);

// Record 42 of the parameter store.
void ReadArcFeedSettings(TArcFeedSettings& s);

// The fitter on records in memory; out is replaced and grows as needed. A
// maxSweep of 0 or less counts as a full turn. Sets CamError to 1 when Esc
// stops it (polled every kArcPollEvery records); what was made is in out.
void FitArcs(const TVectorRecord* in, i32 count, std::vector<TVectorRecord>& out, u8 flags, f32 maxRadius,
             f32 tolerance, f32 maxSweep, const TArcFeedSettings& feed);

// Reads source, fits with record 42's feed table and writes target (not
// written when the source is empty). CamError 0 at the start, 1 after Esc.
void FitArcsToFile(const std::string& source, const std::string& target, u8 flags, f32 maxRadius, f32 tolerance,
                   f32 maxSweep);

}  // namespace quor
