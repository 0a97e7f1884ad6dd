// Stone layers turned into what a template sheet needs: a circle of the
// hole diameter around every stone, or one path block in which every stone
// is peck-drilled (a hole no wider than the tool's cut) or milled as a
// round hole.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cycles/DrillHoles.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"

namespace quor {

constexpr i16 kMsgNotStoneLayer = 3955;

// Whether the records are stone point pairs only: move-to records, each
// followed only by line-to records at its point (within 0.001). The whole
// file is checked.
bool RecordsHoldOnlyStones(const TVectorRecord* records, i32 count);
bool FileHoldsOnlyPoints(const std::string& fileName);

// Runs before each stone; false stops the conversion there.
using TStoneStep = std::function<bool()>;

// The closed circle of the diameter around the origin: a move-to at (r, 0)
// and the line-to records of a full turn.
std::vector<TVectorRecord> StoneCircleTemplate(f32 diameter);
// Rewrites the layer file with one circle per stone (its move-to records,
// in file order). False when a file failed.
bool StonesToCircles(i16 layer, f32 diameter, const TStoneStep& step = {});

// The cycle of one stone appended to the layer file (see DrillOneHole):
// drill type 1, the first plunge at record 35's percentage.
bool StoneHoleCycle(f32 x, f32 y, f32 finishRadius, f32 toolWidth, const TToolRecord& tool, i16 layer);

// One path block of the stones' cycles at the points appended to the
// layer file (its contents stay in front).
bool StoneHoleBlock(const THoleList& holes, i16 layer, const TToolRecord& tool, f32 toolWidth, f32 finishRadius,
                    const TStoneStep& step = {});

// Rewrites the layer file as one path block of hole cycles with the tool of
// the slot: finishing radius diameter / 2 - ToolWidthAtDepth (0 with
// message 1425 when negative), a depth below 0.001 taken as 0.001.
bool StonesToHoleCycles(i16 layer, i16 slot, f32 diameter, const TStoneStep& step = {});
// The same with a tool and its width the caller prepared (one tool for
// several layers); the message of a hole smaller than the tool is shown
// once per layer.
bool StonesToHoleCyclesWithTool(i16 layer, const TToolRecord& tool, f32 toolWidth, f32 diameter,
                                const TStoneStep& step = {});

}  // namespace quor
