// The tool of a layer made an engraver for the scripted runs that project
// and export: the plunge depth given, no corner radius, and what the tool
// table leaves empty filled in so that the paths can be cut and exported.
#pragma once

#include "foundation/settings/ToolRecord.h"
#include "toolpath/ToolTable.h"

namespace quor::test {

// Layer's tool depth deep with no corner radius; a tip radius of 0.1 mm,
// feeds of 1 m/min in X/Y and 0.5 m/min down, and station 1 where the
// table has none. station above 0: that tool-change station in any case.
inline void PutEngravingTool(int layer, f32 depth, u16 station = 0) {
    TToolRecord t{};
    GetTool(t, layer);
    t.FEt = depth;
    t.FrK = 0;
    if (!(t.FrS > 0)) t.FrS = 0.1f;
    if (!(t.VXY > 0)) t.VXY = 1;
    if (!(t.EVZ > 0)) t.EVZ = 0.5f;
    if (station > 0) t.WSt = station;
    else if (t.WSt == 0) t.WSt = 1;
    PutTool(t, layer);
}

}  // namespace quor::test
