// The forms of the inlays: the own window of the shoulder inlay (two tools
// with their profiles, two layers, shoulder and depths of the second part)
// and the parameter form of the clearing inlay.
#pragma once

#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"
#include "toolpath/CamCycleSettings.h"

namespace quor {

constexpr i16 kMsgInlayToolA = 2681, kMsgInlayLayerA = 2682, kMsgInlayToolB = 2683, kMsgInlayLayerB = 2684;
constexpr i16 kMsgInlayShoulder = 2685, kMsgInlaySecondDepth = 2686, kMsgInlaySide = 2687;
constexpr i16 kMsgInlayFinish = 2688, kMsgInlayBoxA = 2689, kMsgInlayBoxB = 2690;
constexpr i16 kMsgInlayDepthNote1 = 2691, kMsgInlayDepthNote2 = 2692, kMsgInlayVariant = 2949;
constexpr i16 kMsgInlayFinishPercent = 2951;

// The largest shoulder width a tool B of the tip width allows.
f32 ShoulderWidthLimit(f32 tipWidthB);
// The variant as the form shows it: 1 unless it is 1 or 2.
u8 ShownInlayVariant(u8 stored);

// Reads record 32 and runs the shoulder inlay's window over it. On 8 record
// 32 has been written and tool A checked; 3 cancelled (also a failed check
// and a second depth not above tool A's depth).
void ShoulderInlayDialog(TCamCycleParams& params, TToolRecord& toolA, TToolRecord& toolB, u8& result);
// The clearing inlay's form: on acceptance record 32 is written and the
// tool of the slot fetched and checked (a failed check gives 3).
void ClearingInlayDialog(TCamCycleParams& params, TToolRecord& tool, u8& result);

}  // namespace quor
