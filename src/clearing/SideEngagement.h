// The climb/conventional check of a path: the path is walked in small steps
// and at each step a probe looks sideways to the left of the direction of
// travel for a path cut earlier. Where it meets none the tool still has
// uncut material on that side (conventional milling) and the stretch is
// marked; on request feed records are put in so that the marked stretches
// run with a reduced feed. The clearing strategies, the trochoidal milling
// and the clearing automat run it on their own paths; commands 666 and 667
// on the current layer.
#pragma once

#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// The most records the expanded or rewritten path may hold (CamError 301
// beyond).
constexpr i32 kSideEngagementLimit = 200000;
// CamError of a path that does not fit.
constexpr i32 kSideEngagementTooLong = 301;
// Colour codes of the drawn marking: free (conventional) and cut (climb).
constexpr i16 kSideEngagementFreeColour = 12;
constexpr i16 kSideEngagementCutColour = 2;
// A feed change inside a path: a path-header record of this kind, x the
// feed.
constexpr u8 kFeedChangeKind = 156;

// Marks the path of the records (line-to and point records, kinds 10 and 12,
// from move-tos, kind 11) with probes of length 1.1 width every step mm.
// draw: each sub-stretch is drawn in colour 12 when free, 2 when not
// (through the draw hook). write: the records are replaced by the expanded
// path (line-to records with the mark 1.0 free or 0 in their value, move-tos
// with 0, other kinds copied) with a feed record of the current feed x
// percent / 100 before every marked stretch and one of the current feed
// after it; kind-156 records in the path set the current feed (one that is
// not a positive number is kept but does not change it), which starts as
// startFeed, and the depth (y) and tool value that the feed records carry
// (0 and 0 before any). Without write the records stay as they are. CamError 301 when
// the expanded or rewritten path passes 200,000 records (the records then
// hold what was written until then), 1 after a confirmed Esc (polled per
// record; the records then stay as they were). Records whose point is not a finite number end the current
// polyline; a zero-length segment and a line-to before any move-to write
// nothing.
void MarkSideEngagement(std::vector<TVectorRecord>& records, bool draw, f32 width, f32 step, f32 startFeed,
                        f32 percent, bool write);

// Drawing of the marking: a stretch from (x1, y1) to (x2, y2) in a colour
// code, in copy mode. Unset: nothing is drawn.
using SideEngagementDrawHook = void (*)(i16 colour, f32 x1, f32 y1, f32 x2, f32 y2);
void SetSideEngagementDrawHook(SideEngagementDrawHook hook);

}  // namespace quor
