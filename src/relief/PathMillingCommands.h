// Milling a path file into a new working relief: the relief that the paths
// of a job leave when each point is stamped with its cutter (the milling
// simulation, the CAM-sort volume view and the relief workspace show it).
// The old working relief goes to "RELAR0.BAK" first; an Esc puts it back.
#pragma once

#include <string_view>

#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"

namespace quor {

// The grid factor of a resolution type: 0 0.25, 1 0.5, 3 2, 4 3, 5 4,
// any other 1 (times the view's pixel size).
f32 PathMillResolutionFactor(u8 resolutionType);

// A new zero working relief over the extent, the path file milled into a
// layer (special records as points) and subtracted from it; the view zooms
// to the extent and, with draw above 0, the relief is drawn in grey.
// Aborted: the layer is dropped; after an Esc (CamError 1) the old relief
// comes back unchanged (nothing of the job is written into it). Without a
// tool the new relief stays and the old one stays in "RELAR0.BAK".
void MillPathIntoRelief(u8 resolutionType, const TExtent3D& extent, const TToolRecord& tool,
                        std::string_view pathFile, f32 zOffset, i32 draw, bool& aborted);

// Mills a path file (at least 14 bytes, else nothing) into a new working
// relief over its extent (widened by the layout limits unless keepExtent),
// the top raised to the current layer's tool depth FEt, all point depths
// raised by minus the file's lowest z when that is below 0, with the tool of
// the current layer until the file's own headers name one. An extent
// narrower or lower than 0.1 mm: aborted, nothing changed.
void MillPathFile(std::string_view pathFile, bool keepExtent, u8 resolutionType, i32 draw, bool& aborted);

// The name the clearing and picture code use.
inline void CalcMilledRelief(std::string_view pathFile, bool keepExtent, u8 resolutionType, bool& aborted,
                             i32 draw) {
    MillPathFile(pathFile, keepExtent, resolutionType, draw, aborted);
}

}  // namespace quor
