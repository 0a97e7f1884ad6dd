// The probing limits (parameter record 16): the field of surface
// digitising, its grid resolution, the adaptive probing path and the values
// of the probe-and-mill dialog. The offsets are part of the parameter file.
#pragma once

#include <cstddef>
#include <type_traits>

#include "platform/Pascal.h"

namespace quor {

constexpr i16 kProbeLimitsRecord = 16;

#pragma pack(push, 1)
struct TProbeLimits {
    f32 LeftX;        // 0   field left X, mm
    f32 BottomY;      // 4   field bottom Y, mm
    f32 LowDepth;     // 8   depth taken at the lower-left corner; after a scan the lowest height
    f32 RightX;       // 12  field right X, mm
    f32 TopY;         // 16  field top Y, mm
    f32 HighDepth;    // 20  depth taken at the upper-right corner; after a scan the highest height
    f32 ResolutionX;  // 24  probing resolution X (probe-and-mill: X and Y), mm
    f32 ResolutionY;  // 28  probing resolution Y, mm
    f32 MinPath;      // 32  minimum probing path Z, mm
    f32 MaxPath;      // 36  maximum probing path Z, mm
    f32 PointsPerRow; // 40  written by the scan
    f32 RowCount;     // 44  written by the scan
    f32 ReferenceX;   // 48  probe-and-mill: reference point of the depth profile
    f32 ReferenceY;   // 52
    f32 FollowValue;  // 56  probe-and-mill: edited with the others, not read
};
#pragma pack(pop)
static_assert(sizeof(TProbeLimits) == 60);
static_assert(offsetof(TProbeLimits, LowDepth) == 8);
static_assert(offsetof(TProbeLimits, RightX) == 12);
static_assert(offsetof(TProbeLimits, HighDepth) == 20);
static_assert(offsetof(TProbeLimits, ResolutionX) == 24);
static_assert(offsetof(TProbeLimits, MinPath) == 32);
static_assert(offsetof(TProbeLimits, MaxPath) == 36);
static_assert(offsetof(TProbeLimits, PointsPerRow) == 40);
static_assert(offsetof(TProbeLimits, RowCount) == 44);
static_assert(offsetof(TProbeLimits, ReferenceX) == 48);
static_assert(offsetof(TProbeLimits, FollowValue) == 56);
static_assert(std::is_trivially_copyable_v<TProbeLimits>);

TProbeLimits ReadProbeLimits();
void WriteProbeLimits(const TProbeLimits& limits);
// The maximum path is kept above the minimum: raised to minimum + 0.01
// when it is not larger (both dialogs apply it on OK).
void KeepMaxPathAboveMin(TProbeLimits& limits);

}  // namespace quor
