// The steps of the milling job that show something: the stage file's tool
// header, the working relief of a stage from the crown and connector files
// (the blank drawn while it is built), and the crown outline with its line
// in the work log.
#pragma once

#include <string_view>

#include "dental/DentalJobRecord.h"
#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"

namespace quor {

// PLayer0.TMP := the tool's path header (layer 0).
void WriteStageHeader(const TToolRecord& tool);
// RELAR0.TMR for a roughing or finishing stage: the crown (and, unless the
// name is empty, the connector) file seen at angleDeg (0 or 180), over the
// extent enlarged by 2 RELVAUF + extraMargin + 2 cell, cell x cell, gaps
// filled and median filtered; the blank drawn; with redraw the view redrawn.
// An empty crown name sets CamError -1002.
void RasterizeCrownAndConnectors(const TDentalJobParams& job, std::string_view crownFile,
                                 std::string_view connectorFile, f32 angleDeg, f32 extraMargin, f32 cell, u8 redraw);
// The crown outline QDent1.TMP from Krone.TMP at angle 0 and cell
// 2 RELVAUF (mode 2, tolerance 0.1); GRKVORH := 1 when it was made.
void MakeCrownOutline(TDentalJobParams& job);

}  // namespace quor
