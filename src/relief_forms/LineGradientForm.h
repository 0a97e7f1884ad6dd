// The line gradient: a ridge (or, subtracting, a groove) along one straight
// segment whose cross-section blends from a first profile at the start A to
// a second at the end B. Each profile's length is the half-width at its
// end, so the outline is a trapezoid around the segment; cells beyond the
// segment's ends are left (square ends). Its objects are "LINVER" lines
// (op -986): both profiles, the base height and the combine mode;
// parameter record 52 keeps the last accepted values.
//
// This file computes; the tool is LineGradientFormMenu.h.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/CombineMode.h"
#include "relief/HeightProfiles.h"
#include "relief/ReliefLayers.h"

namespace quor {

constexpr i16 kLineGradientCommand = 1717;
constexpr i16 kLineGradientRecord = 52;

#pragma pack(push, 1)
// Parameter record 52: the last accepted line gradient.
struct TLineGradientParams {
    f32 baseHeight;
    ShortString<255> profile1;
    ShortString<255> profile2;
    TCombineMode mode;
};
#pragma pack(pop)
static_assert(sizeof(TLineGradientParams) == 517);
static_assert(offsetof(TLineGradientParams, baseHeight) == 0);
static_assert(offsetof(TLineGradientParams, profile1) == 4);
static_assert(offsetof(TLineGradientParams, profile2) == 260);
static_assert(offsetof(TLineGradientParams, mode) == 516);

// The values of one line gradient.
struct TLineGradient {
    std::string profile1, profile2;
    f32 base = 0;
    TCombineMode mode = cmAdd;
};
// Record 52 (a base height that is not a number reads as 0).
TLineGradient LoadLineGradientParams();
void StoreLineGradientParams(const TLineGradient& g);
// Object n's line (the same rule for the base height).
TLineGradient ReadLineGradientObject(i32 n);

// The segment of the selection: its first two records. False for fewer.
bool LineGradientSegment(const std::vector<TVectorRecord>& records, TVectorRecord& a, TVectorRecord& b);
// The selection is one open segment: at most two records, whose first two
// points are 0.001 or more apart.
bool IsSingleSegment(const std::vector<TVectorRecord>& records);
// The outline: move A - N1, draws to B - N2, B + N2, A + N1, A - N1 (Nk the
// segment's normal of length Lk), z 0.
std::vector<TVectorRecord> LineGradientOutline(const TVectorRecord& a, const TVectorRecord& b, f32 l1, f32 l2);
// The height of the grid point (x, y): with t the point's parameter along
// A-B (the point skipped outside 0..1 and for a segment of length 0), o its
// distance from the segment, a = t L and the half-width w = L1 + (L2 - L1)
// a / L, each profile read at o / w (its end height for w <= 0) and blended
// by a / L, plus the base. Not a number for a skipped point.
f64 LineGradientHeight(const TProfileCurve& p1, const TProfileCurve& p2, const TVectorRecord& a,
                       const TVectorRecord& b, f64 base, f64 x, f64 y);
// Writes the shape for the segment of VekAR1.TMP into the open layer (a
// cell takes a value only when it is larger). Esc sets CamError 1.
void RasteriseLineGradient(const std::string& profile1, const std::string& profile2, f32 base, TReliefRaster& layer,
                           i32& rowIndex);
// Opens a layer, rasterises and closes it with the mode.
void ComputeLineGradient(const std::string& profile1, const std::string& profile2, TCombineMode mode, f32 base);
// The rebuild entry of object n (its segment in VekAR1.TMP): nothing when
// inactive; its stored layer merged when it fits; else computed when both
// profiles exist. RO<n>.TMR becomes the layer computed here, and is erased
// when none was.
void ReapplyLineGradientObject(i32 n);

}  // namespace quor
