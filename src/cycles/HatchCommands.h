// Hatching as a path block (50) and laser hatching in up to six directions
// (710): their forms, the laser tool and the runs after the forms. The hatch
// settings are parameter record 24 (THatchParams, 34 bytes, the angle in
// degrees), the tool, target layer and store-with-tool option record 32.
#pragma once

#include <string>
#include <vector>

#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"
#include "toolpath/CamCycleSettings.h"
#include "toolpath/Hatching.h"

namespace quor {

constexpr i16 kHatchParamRecord = 24;
constexpr i16 kMsgHatchFailed = 57;

// The form of command 50. result 3: cancelled (also when the tool is
// refused); otherwise records 32 and 24 hold the values and tool the
// chosen tool (slot -1 in params when it is not stored with the tool).
void HatchDialog(THatchParams& hatch, TCamCycleParams& params, TToolRecord& tool, u8& result);

// The run after the form on VekAR1.TMP: the hatch lines (and the source
// contours with 'J') into the target layer as one path block. Returns the
// hatcher's error byte (0 done). The undo level is pushed only when lines
// are written.
u8 RunHatch(THatchParams hatch, const TCamCycleParams& params, const TToolRecord& tool);

// Command 50.
void HatchCommand();

// The laser tool of a layer: the default tool in the layer's colour, named
// "Laser", depth 0, tip width and shaft radius width / 2, feeds 1,
// station 1.
void InitLaserTool(TToolRecord& tool, i16 layer, f32 width);

// The angles (degrees) of direction set k (1..6): i x 180 / k.
std::vector<f32> LaserHatchAngles(i32 set);

// The form of command 710; result 3 when cancelled. On acceptance records
// 32 and 24 are written and tool is the laser tool built from the values
// the form returned.
void LaserHatchDialog(THatchParams& hatch, TCamCycleParams& params, TToolRecord& tool, u8& result);

// The run after the form on VekAR1.TMP. False when nothing was written
// (a failed direction is reported with message 57 and its angle).
bool RunLaserHatch(THatchParams hatch, const TCamCycleParams& params, TToolRecord tool);

// Command 710.
void LaserHatchCommand();

}  // namespace quor
