// The gouge guard of the radius correction. Every path built from a
// correction is held against the contours the core was given: no segment of
// it may come nearer to them than the tool radius less 0.001 mm, and every
// chain must lie on the side the correction asked for. A path that fails is
// replaced by the offset built as the boundary of the contours' buffer by
// the tool's disc (GEOS, round joins), held against the same test; when that
// fails too the correction ends with CamError 20 naming the contour.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// What the guard found on a path: nothing (ok), or the first place where a
// segment comes too near the contours, or a chain on the wrong side of the
// contour nearest to it.
struct TGuardVerdict {
    bool ok = true;
    bool wrongSide = false;
    i32 contour = 0;       // 1-based, in the order of the corrected file
    f64 x = 0.0, y = 0.0;  // the path's point nearest to that contour
    f64 distance = 0.0;    // from there to the contour
};

// The guard is on unless a measurement turns it off.
extern bool CorrectionGuardOn;

// Keeps the contours of a core run (13-byte records: kind 11 starts a
// contour, 10 continues it, other kinds are passed over as the core passes
// them; the closing point may repeat the first)
// with the run's side (1: offset to the right of the direction of travel)
// and rounding angle. The core calls it for every run.
void KeepCorrectionInput(const TVectorRecord* records, i32 count, u8 side, f32 roundAngle);

// The least distance a path at tool radius r may come to the contours:
// r - 0.001 (half the radius for radii of 0.002 and below).
f64 GuardDistance(f32 r);

// Holds a path (move-to 11, line-to 10 or 12) at tool radius r against the
// kept contours. O(n log n): runs of consecutive contour segments that fit
// a line or an arc within 0.0002 stand for their segments (the others go
// alone or by fours under their chord), found through a uniform grid.
TGuardVerdict CheckCorrectedPath(const TVectorRecord* path, i32 count, f32 r);

// The offset of the kept contours at tool radius r as the boundary of their
// buffer by the disc (GEOSBufferWithParams_r, round joins): closed chains
// (move-to, lines, the first point again), each running as the contour it
// offsets. The arcs are chords of a polygon round the true arc, none nearer
// than r. False when GEOS gives no answer; an empty out where nothing fits.
bool BufferedOffsetPath(f32 r, std::vector<TVectorRecord>& out);

// The guard on a built path file at tool radius r: a path that passes stays;
// one that fails is replaced by the buffered offset when that passes
// (CamError 100 and an empty file where the buffer is empty), else the file
// is emptied and CamError is 20 with CamErrorContour, CamErrorX, CamErrorY.
void GuardCorrectedPath(const std::string& pathFile, f32 r);

void InitCorrectionGuard();

}  // namespace quor
