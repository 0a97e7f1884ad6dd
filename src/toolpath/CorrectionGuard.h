// The gouge guard of the radius correction. Every path built from a
// correction is held against the contours the core was given, on both sides
// of its band: no segment of it may come nearer to them than the tool radius
// less 0.001 mm, every chain must lie on the side the correction asked for,
// no point may lie farther from them than the rounding of the corners allows
// (plus 0.001), and no stretch of the exact offset may be left without a
// path beside it. A path that fails is replaced by the offset built as the
// boundary of the contours' buffer by the tool's disc (GEOS, round joins),
// held against the same tests; when that fails too the correction ends with
// CamError 20 naming the contour. A core run that refuses in its walks
// (CamError 8 or 13) takes the same second route at the extraction.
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
    bool tooFar = false;   // a point farther from the contours than the band allows
    bool gap = false;      // a stretch of the exact offset with no path beside it
    i32 contour = 0;       // 1-based, in the order of the corrected file
    f64 x = 0.0, y = 0.0;  // the path's point nearest to that contour
    f64 distance = 0.0;    // from there to the contour
};

// How often the second route ran since the module started: paths checked,
// paths that failed the guard (the buffered offset built for them),
// paths replaced by the buffered offset (or emptied with CamError 20), and
// core refusals answered by the buffered offset.
struct TGuardTally {
    i32 checked = 0;
    i32 failed = 0;
    i32 replaced = 0;
    i32 refusals = 0;
};
extern TGuardTally CorrectionGuardTally;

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

// The farthest a point of a path at tool radius r may lie from the kept
// contours: corners that turn by less than the rounding angle u are joined
// at the crossing of their offsets, larger ones are rounded in steps below
// u, so the farthest is r / cos(u / 2) (u taken as 1 degree at least and
// 120 degrees at most), plus 0.001.
f64 GuardFarthestDistance(f32 r);

// The other half of the band on a path at tool radius r: no point of it
// (nor of its segments) farther from the contours than
// GuardFarthestDistance (tooFar), and the path complete (gap): the exact
// offset at r, sampled along every contour (each segment's offset line and
// the arc round each corner that turns away from the offset side; at most
// r / 2 apart, at most a hundredth of the contour's length), has a path
// segment within the band's width of every sample that no contour comes
// nearer to than r. An empty path is complete only where nothing of the
// exact offset is left. Where CheckCorrectedPath held these very records
// just before, a closed chain that winds once round a convex contour within
// the band covers that contour's whole offset, and its samples are not
// taken (the verdict is the same either way).
TGuardVerdict CheckPathNearAndWhole(const TVectorRecord* path, i32 count, f32 r);

// Both halves on a path in one check: CheckCorrectedPath's verdict where it
// fails, else CheckPathNearAndWhole's as after it (the same verdicts, without
// keeping a copy of the records to compare).
TGuardVerdict CheckCorrectedPathBothSides(const TVectorRecord* path, i32 count, f32 r);

// The core's refusal in its walks (8: a walk past its bound, 13: no
// vector where a segment's piece starts or ends), noted by the core in
// place of CamError; 0 after a run that did not refuse.
void NoteCoreRefusal(i32 code);
i32 CoreRefusalPending();

// The extraction after a refused core run: the buffered offset at tool
// radius b written into outName (records of value 1, the full depth) and
// an empty secondName when a rest radius a is asked for. CamError 100
// where the buffer is empty, the refusal's own code where GEOS gives no
// answer. False (nothing done) when the last run did not refuse.
bool ExtractFromBufferInstead(const std::string& secondName, const std::string& outName, f32 b, f32 a);

// The offset of the kept contours at tool radius r as the boundary of their
// buffer by the disc (GEOSBufferWithParams_r, round joins): closed chains
// (move-to, lines, the first point again), each running as the contour it
// offsets. The arcs are chords of the true arc, none nearer than r less
// 0.0004. False when GEOS gives no answer; an empty out where
// nothing fits.
bool BufferedOffsetPath(f32 r, std::vector<TVectorRecord>& out);

// The guard on a built path file at tool radius r (both halves): a path that
// passes stays; one that fails is replaced by the buffered offset when that
// passes (CamError 100 and an empty file where the buffer is empty), else the
// file is emptied and CamError is 20 with CamErrorContour, CamErrorX,
// CamErrorY. An empty path (the builder's 100) is held against the exact
// offset too: where the buffer has loops they replace it (CamError 0). A
// path whose only fault is a stretch left out stays where the buffered
// offset fails the guard too (it cuts nothing it should not); a buffered
// offset whose only fault is such a stretch replaces a path that gouges or
// strays. An empty buffer leaves a path that keeps clear of the contours as
// it is (GEOS loses whole regions beside micron edges).
void GuardCorrectedPath(const std::string& pathFile, f32 r);

void InitCorrectionGuard();

}  // namespace quor
