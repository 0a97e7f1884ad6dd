// Offset pockets: an area cleared with rings parallel to its outline. Each
// ring is a further radius correction; the rings are made in rounds, each
// re-based on the last ring of the round before, with retries that loosen
// the correction when a ring escapes its box. Work files: VekAR8.TMP and
// VekAR11.TMP (alternating ring bases), VekAR9.TMP (thinned base of a
// round), VekAR10.TMP (the output of the pocket callers), VekAR12.TMP
// (boundary scratch), VekAR2.TMP (extraction output). Failures in CamError:
// 100 nothing left (the loops clear it), 103 a ring escaped, the correction
// kept failing, the step is too small or the rings do not shrink, 2 a ring
// crosses itself beyond repair; rings written before an error stay.
#pragma once

#include <string>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "toolpath/PathParams.h"

namespace quor {

// Kind of the pass marker record (x 0, y 0, value the marker value).
constexpr u8 kPassMarkerKind = 128;
// Smallest ring step; below it a ring would not shrink.
constexpr f32 kMinRingStep = 0.001f;
// Value at or above which ExtractFullDepthParts keeps a stretch.
constexpr f32 kFullDepthRatio = 0.49f;

// 0 while ClearOutlineByRings or ClearOutlineByDepthRings runs (and after
// one stopped at its first correction), 1 when it finished.
extern u8 OutlineClearingDone;

// Appends a pass marker to the file (created when missing).
void AppendPassMarker(const std::string& name, f32 value);

// The thinning tolerance of a ring step.
f32 ThinningTolerance(f32 step);

// Rings per round of a total distance b in steps c: round(b / c) within
// 1..100.
i32 RingsPerRound(f32 b, f32 c);

// The correction distance of a round of total offset x: the largest of
// 1.05 x, 0.03 and x + 0.01.
f32 RingLimit(f32 x);

// The ring at tool radius b from the last correction run (distance c) into
// the ring file; a piece left over raises b toward c (up to six attempts,
// then 103). colour < 0 draws nothing.
void OffsetRingWithRetry(const std::string& ringFile, u8 side, i16 colour, f32 b, f32 c);

// One round of n rings of step c from the base into the ring file, each
// appended to the output; the ring file keeps the last ring. mode 'V' keeps
// the rings in the base's box (+0.01), 'E' lets them grow by the round's
// offset. running is the running distance (grows by c per ring).
void RingRound(const std::string& base, const std::string& ringFile, const std::string& output, i32 n, f32 c,
               f32 running, char mode, i16 colour, const TPathParams& params);
// RingRound appending each ring through TransferVectorFile, drawn.
void RingRoundDrawn(const std::string& base, const std::string& ringFile, const std::string& output, i32 n, f32 c,
                    f32 running, char mode, i16 colour, const TPathParams& params);
// RingRound writing, per ring, a pass marker with the running distance to
// the ring file and the full-depth parts of the extraction at the ring's
// radius (DepthRing) to the output.
void DepthRingRound(const std::string& base, const std::string& ringFile, const std::string& output, i32 n, f32 c,
                    f32 running, i16 colour, const TPathParams& params);
// The full-depth parts at tool radius b of the last correction run
// (distance c) appended to the output.
void DepthRing(const std::string& output, u8 side, f32 c, f32 b, i16 colour);
// Appends the stretches of the extraction file whose value is at least
// 0.49 to the output, each opened by a move-to; values 0.
void ExtractFullDepthParts(const std::string& source, const std::string& output, i16 colour);

// Rounds of n rings of the step from VekAR11.TMP until nothing is left; at
// most as many rounds as the base's extent allows (then 103).
void OffsetPassLoop(const std::string& output, i32 n, i16 colour, const TPathParams& params, f32 step);
void DepthRingLoop(const std::string& output, i32 n, i16 colour, const TPathParams& params, f32 step);

// The rings of a pocket after the last correction run (distance e): first
// ring at d into VekAR11.TMP, the boundary (the file, or the box) appended
// to it and to the output unless noBoundary, then rings of step c, round(b
// / c) per round. Nothing for d below 0.01.
void OffsetPocket(const std::string& output, const std::string& boundary, u8 noBoundary, i16 colour,
                  const TExtent2D& box, const TPathParams& params, f32 b, f32 c, f32 d, f32 e);
// First ring at c (limit d), then depth rings of step 2 b, one per round.
void ClearAreaByOffsets(const std::string& output, const std::string& boundary, u8 noBoundary, i16 colour,
                        const TExtent2D& box, const TPathParams& params, f32 unused, f32 b, f32 c, f32 d);
// The first ring at c from the outline (also into VekAR3.TMP), then rings
// of step b, four per round.
void ClearOutlineByRings(const std::string& outline, const std::string& output, const TPathParams& params,
                         i16 colour, f32 b, f32 c);
void ClearOutlineByDepthRings(const std::string& outline, const std::string& output, const TPathParams& params,
                              i16 colour, f32 b, f32 c);
// The contours (reversed first for side 0) copied over the output and one
// round of round(b / c) rings of step c around them; the contours end
// VekAR8.TMP.
void OffsetRingsFromContours(const std::string& contours, const std::string& output, const TPathParams& params,
                             i16 colour, f32 b, f32 c);
// The first ring into VekAR11.TMP, then one drawn round of n rings.
void OffsetRingsDrawn(const std::string& unused, const std::string& output, const TPathParams& params, i16 colour,
                      i32 n, f32 step, f32 first, f32 limit, char mode);
// One round of n rings from VekAR11.TMP.
void SingleRingRound(const std::string& output, i32 n, i16 colour, const TPathParams& params, f32 step);

void InitOffsetPockets();

}  // namespace quor
