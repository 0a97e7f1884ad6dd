// The cord pattern tool ("KORDEL", op -969, pattern menu item 7): a twisted
// cord along any contours. A ridge whose cross-section is the user's profile
// follows every contour; the ridge is cut into a row of slanted beads, each
// rounded by a small profile of its own, and only the beads reach the
// relief: the cells between two beads stay unset and keep the relief. The
// tool itself is TwistedCordFormMenu.h.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/CombineMode.h"
#include "relief/ReliefLayers.h"

namespace quor {

constexpr i16 kCordHint = 1810;
// More beads than this are not laid (CamError 12, nothing merged): a cord
// far longer than its spacing.
constexpr f64 kCordBeadsMax = 1000000;
constexpr i32 kCordTooMany = 12;
// Limits of the side menu's steppers (percent, percent, degrees).
constexpr f32 kCordShareMin = 10, kCordShareMax = 100, kCordGapMin = -90, kCordGapMax = 100, kCordAngleMin = -80,
              kCordAngleMax = 80;

// The working values of a cross profile of length L: the bead half-length
// hl = L - L share / 100, the bead profile size bs = share L / 100 (both at
// least 0.01), the gap term t = gap / 100 share L / 50 (at least 0.01) and
// the bead spacing sp = share L / 50 + t (at least L / 10).
struct TCordSizes {
    f64 halfLength = 0, beadSize = 0, gapTerm = 0, spacing = 0;
};
TCordSizes CordSizes(f64 length, f64 share, f64 gap);

// The bead centres of a cord over the records: every contour cut into
// drawn pieces and gaps of sp / 2 each (restarted at each contour); a bead
// at the end of every drawn piece that a new piece or contour follows, and
// at the last point of the output when it lies at least 0.9 sp from the
// previous bead (from the output's first point when there was none). Each
// bead's axis angle: the direction from the previous point (the one before
// it when that lies closer than sp / 20) turned by pi/2 and the bead angle.
struct TCordBead {
    f64 x = 0, y = 0, axis = 0;
};
// Empty when more than kCordBeadsMax pieces would be cut.
std::vector<TCordBead> CordBeads(const std::vector<TVectorRecord>& records, f64 spacing, f64 angleDegrees);
// The number of drawn pieces the spacing cuts the contours into (their
// drawn length over the spacing, and one a contour).
f64 CordPieceCount(const std::vector<TVectorRecord>& records, f64 spacing);

// The layer step: ridge and beads over the contours of VekAR1.TMP into the
// open layer (the base height added to the ridge). Nothing for an empty
// profile name, a profile of length 0 or values that are not numbers. Esc
// sets CamError 1, too many beads CamError 12.
void FillCordLayer(const std::string& profile, f32 baseHeight, f32 share, f32 gap, f32 angle, TReliefRaster& layer,
                   i32& rowIndex);
// The bead combine: every set ridge cell without a bead becomes unset, the
// others get the bead's value added, kept within -32766..32767.
void CombineCordLayers(TReliefRaster& ridge, const TReliefRaster& beads);
// The compute routine: one layer, FillCordLayer, closed with the mode.
void ComputeCord(const std::string& profile, TCombineMode mode, u8 progress, f32 baseHeight, f32 share, f32 gap,
                 f32 angle);

}  // namespace quor
