// The stamp run: the contours of the stamp source become a multi-tool
// engraving. For up to ten tool entries it builds radius-corrected contour
// paths, V-tool paths or rest-corner hatchings (one work layer file
// WLayer<n>.TMP per entry) and clears the surrounding area into
// WLayer10.TMP. When the path builders fail it tries twice more with milder
// correction settings (the retry table). Record 7 itself is never changed:
// the run works on a copy.
#pragma once

#include <array>
#include <string>

#include "foundation/files/VectorRecords.h"
#include "pictures/stamp/StampClearing.h"
#include "platform/Pascal.h"
#include "toolpath/CorrectionSettings.h"
#include "toolpath/PathParams.h"

namespace quor {

using TStampTools = TStampTool[kStampTools];

constexpr i32 kStampTries = 3;
constexpr u16 kMsgStampCornerRadius = 1105;
constexpr u16 kMsgStampRestCorner1 = 628, kMsgStampRestCorner2 = 629;
constexpr i32 kCamErrorStampTipWidth = 51;
constexpr const char* kStampSortedFile = "VekARH01.TMP";
constexpr const char* kStampCornerFile = "VekAR1.ECK";

// The settings of the working copy of record 7 after try k (1..4): so try
// 2 runs with row 1 and try 3 with row 2.
struct TStampRetryRow {
    u8 thinning;          // byte 21
    f32 offsetOverlap;    // byte 12
    f32 angle0;           // byte 0
    f32 angle4;           // byte 4
};
inline constexpr std::array<TStampRetryRow, 4> kStampRetryRows{{
    {2, 10.0f, 15.0f, 15.0f},
    {1, 10.0f, 25.0f, 25.0f},
    {1, 12.0f, 18.0f, 20.0f},
    {1, 10.0f, 12.0f, 12.0f},
}};
void ApplyStampRetry(TPathParams& working, i32 k);

// What the preparation of a try found out about the entries.
struct TStampJob {
    u8 finishing = 0;       // the highest entry with a tool (0 when none)
    f32 offsetWidth = 0.0f; // the largest effective width + allowance
    i16 widestSlot = 0;     // the slot of that entry
    f32 tolerance = 0.0f;   // the correction tolerance of the offset width
};
// The finishing index and the widest entry (the first of equal widths).
TStampJob StampJobOf(const TStampTools& tools, f32 allowance);

// The ten tool entries of the correction settings over the tool table.
void BuildStampTools(const TCorrectionSettings& settings, TStampTools& tools);

// One try's preparation: entries checked (51 for a tip width at most
// 0.001; text 1105 for a corner radius), tolerance, work-layer headers, and
// the thinned and oriented contours in VekAR1.TMP.
void PrepareStampContours(const TStampTools& tools, f32 allowance, char raised, const TPathParams& working,
                          TStampJob& job);

// The paths of every entry and the clearing for the contours of VekAR1.TMP.
void EngraveStampGroup(const TStampTools& tools, const TStampJob& job, const TPathParams& working,
                       const TExtent2D& extent, char raised, char vMode, char method, f32 allowance, f32 band,
                       f32 angle, const std::string& frame);

// The whole run; angle in radians, frame the frame file of the view (empty
// for none). raised may be rewritten per group. A failure after the last
// try is reported and cleared; the caller marks the crossings of the new
// paths.
void StampRun(const TStampTools& tools, f32 angle, const TExtent2D& extent, char& raised, char& vMode, char& method,
              f32& allowance, f32& band, const std::string& frame = {});

// The try notices of the top strip ("2.Versuch", "3.Versuch").
constexpr u16 kMsgStampSecondTry = 16900, kMsgStampThirdTry = 16901;

}  // namespace quor
