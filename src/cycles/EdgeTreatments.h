// Edge treatments of the top edges of contours: a chamfer cut with a
// V-cutter, given by its width or its depth, and a round-over cut with a
// corner-radius cutter in several passes along a quarter circle. Each
// treatment turns its geometry into a tool depth and a lateral offset and
// lets the contour-milling path builder write one path block per pass into
// the target layer.
#pragma once

#include <vector>

#include "cycles/ContourMilling.h"
#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"
#include "toolpath/CamCycleSettings.h"

namespace quor {

// Texts of the edge treatments.
constexpr i16 kMsgEdgeMenuTitle = 4193;
constexpr i16 kMsgEdgeByWidth = 4194;
constexpr i16 kMsgEdgeByDepth = 4195;
constexpr i16 kMsgEdgeRoundOver = 4196;
constexpr i16 kMsgChamferWidth = 4197;
constexpr i16 kMsgChamferDepth = 4198;
constexpr i16 kMsgChamferExtra = 4199;
constexpr i16 kMsgRoundOverRadius = 4200;
constexpr i16 kMsgRoundOverPasses = 4201;
constexpr i16 kMsgFlankTooSmall = 4202;
constexpr i16 kMsgCutTooDeep = 4203;
constexpr i16 kMsgNoCornerRadius = 4204;
constexpr i16 kMsgFlankOnRoundOver = 4205;

// Depth of the chamfer cut and the lateral offset of the tool centre.
struct TEdgeCut {
    f32 depth = 0;
    f32 offset = 0;
    i16 side = 1;  // 1 raised (outside), 2 recessed (inside)
};

// The chamfer of a V-cutter with the flank angle: by width the depth is
// width / tan(flank) + extra, by depth it is the size + extra; the offset
// is tan(flank) x extra.
TEdgeCut ChamferCut(f32 flankDegrees, f32 size, f32 extra, bool byWidth);
// The refusal of a chamfer tool and depth: 4202 a flank angle below 5
// degrees, 4203 a cut deeper than the tool; 0 accepted.
i16 ChamferRefusal(const TToolRecord& tool, f32 depth);

// The passes of a round-over of radius R with a cutter of corner radius
// FrK, n passes along the quarter circle (step 90 / (n + 2) degrees), the
// deepest last.
std::vector<TEdgeCut> RoundOverPasses(f32 radius, f32 cornerRadius, i32 passes);
// The refusal of a round-over tool: 4204 a corner radius below 0.1, 4205 a
// flank angle, 4203 a deepest pass below the tool's depth; 0 accepted.
i16 RoundOverRefusal(const TToolRecord& tool, f32 radius, i32 passes);

// One pass: the working record carries the offset override, the working
// tool the depth. VekAR1.TMP keeps the thinned input for the next pass.
void MillEdgePass(TCamCycleParams& work, TToolRecord& tool);

}  // namespace quor
