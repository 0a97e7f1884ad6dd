/*
 * Builds a stage's working relief from the mesh files and traces the crown outline, chaining the
 * calls so that a failed grid, raster or trace skips the steps that depend on it.
 */
#include "dental/DentalStageCommands.h"

#include <string>

#include "dental/DentalMeshRelief.h"
#include "dental/DentalScreenDisplay.h"
#include "dental/DentalStagePaths.h"
#include "dental/DentalWorkLog.h"
#include "drawing/RedrawCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/files/MessageTexts.h"
#include "relief/ReliefGrid.h"
#include "shell/PLayerFiles.h"

namespace quor {

namespace {

constexpr u8 kDscRedrawMode = 18, kDscRedrawFlags = 8;
constexpr i16 kDscStatusColour = 274, kDscStatusBackground = 261;

}  // namespace

void WriteStageHeader(const TToolRecord& tool) { WriteLayerHeader(tool, 0, kDentalStageFile); }

void RasterizeCrownAndConnectors(const TDentalJobParams& job, std::string_view crownFile,
                                 std::string_view connectorFile, f32 angleDeg, f32 extraMargin, f32 cell, u8 redraw) {
    // Tested ahead of CamError, so an empty crown name replaces an error already pending.
    if (crownFile.empty()) {
        CamError = kDentalNoModel;
        return;
    }
    if (CamError != 0) return;
    TExtent3D e;
    // The margin grows with the cell: RELVAUF 0.5, extraMargin 1 and cell 0.1 give 1 + 1 + 0.2 =
    // 2.2.
    StageMeshExtent(job, crownFile, angleDeg, 2.0f * job.RELVAUF + extraMargin + 2.0f * cell, e);
    if (!NewMeshRelief(e, cell)) return;
    DrawDentalBlank(job);
    if (!RasterizeMeshLayer(job, crownFile, connectorFile, angleDeg, true, true)) return;
    if (redraw != 0) RedrawWithMode("", kDscRedrawMode, kDscRedrawFlags);
}

void MakeCrownOutline(TDentalJobParams& job) {
    StatusText(1, 2, MessageTextRaw(u16(kMsgCrownOutline)) + "    ", kDscStatusColour, kDscStatusBackground);
    RasterizeMeshFile(job, kDentalCrownFile, 0.0f, 2.0f * job.RELVAUF);
    std::string relief;
    WorkReliefName(relief);
    if (CamError == 0) ReliefOutlineToFile(relief, kDentalCrownOutline, 2, 0.0f, 0.1f);
    // Reached only when both the relief and the outline went through; after a failure GRKVORH
    // keeps its previous value.
    if (CamError == 0) job.GRKVORH = 1;
}

}  // namespace quor
