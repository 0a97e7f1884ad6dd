/*
 * Runs projection steps for scripts and for two single commands. A script first projects a source
 * into the P-layer files, which the later steps view in 3D, gather into one file or export. The
 * steps share record 5, the P-layer files and CamError. Each script step returns true even when it
 * fails, so only CamError 1 tells the script to stop.
 */
#include "projection/ProjectionCommands.h"

#include <string>

#include "drawing/LayerQueries.h"
#include "drawing/ScanViewCommands.h"
#include "drawing/SpiralCommand.h"
#include "exchange/FormatMenus.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/ScreenState.h"
#include "projection/ProjectionSeams.h"
#include "projection/ProjectionServices.h"
#include "projection/ProjectionWorkspace.h"
#include "relief/ReliefGrid.h"
#include "shell/MenuBar.h"
#include "shell/ScreenLayout.h"
#include "toolpath/CamInput.h"
#include "ui/Palettes.h"

namespace quor {

namespace {

constexpr i32 kLeastSourceRecords = 14;

std::string ScriptMsg(i16 n) {
    std::string s = MessageText(n, -39);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Whether the source of a kind holds more than a path header's worth.
bool ScriptSourcePresent(char kind) {
    if (kind == kSourceGraphic) return FileRecordCount(kGraphicSourceFile) >= kLeastSourceRecords;
    return CountLayerRecords(kFamilyWLayers) >= kLeastSourceRecords;
}

}  // namespace

bool GatherResultFiles() {
    if (!AnyLayerFileUsed(kFamilyPLayers)) return false;
    WriteLayersToFile(kProjectionExportFile, u16(kFamilyPLayers | TextLayerLastFlag()));
    return true;
}

void CopyResultsToLayer() { TakeOverWorkLayers(kFamilyPLayers); }

void Command852Settings() {
    SpiralCommand();
    TProjectionSettings s;
    // The record is read only after SpiralCommand has run, so anything that command stored in it
    // survives the write back.
    ReadProjectionSettings(s);
    s.source = kSourceGraphic;
    StoreProjectionSettings(s);
}

void ScriptProjectOntoRelief(char kind) {
    // Mode 2 holds for the run and is set to 0 at the bottom, so a failing step must fall through
    // the chain below and not return early.
    ViewWorkspaceMode = 2;
    TProjectionSettings& s = ProjectionSettings;
    ReadProjectionSettings(s);
    std::string relief;
    WorkReliefName(relief);
    TReliefHeader header{};
    // The relief's own steps replace the stored ones and are then limited, so 0.0005 becomes
    // 0.001. Without a readable header the stored steps are used.
    if (ReadReliefHeaderFile(relief, header)) {
        const f32 dx = header.dx, dy = header.dy;
        s.stepX = dx;
        s.stepY = dy;
        BringProjectionSettingsIntoRange(s);
    }
    s.zOffsetOn = 0;
    s.source = kind == kSourceGraphic ? kSourceGraphic : kSourceCorrected;
    StoreProjectionSettings(s);
    InitProjectionSettings(s);
    ApplyConfiguredPalette();
    // The graphic source is the current layer in VekAR2.TMP, the corrected
    // one the W-layer files: each is tested where it is.
    if (!ScriptSourcePresent(s.source)) {
        ShowInfo(ScriptMsg(kMsgProjScriptNoSource));
        CamError = 1;
    } else if (!CheckReliefPresent()) {
        CamError = 1;
    } else if (!ProjectionServices.projectOntoRelief(s, 0)) {
        CamError = 1;
    } else if (s.source == kSourceGraphic) {
        // A failed projection does not reach this deletion.
        DeleteStaleResultFiles();
    }
    RedrawRequest = 0;
    // Emptied whatever the outcome, so no earlier gathering stands beside the new results.
    CreateEmptyFile(kProjectionExportFile);
    PLayerDataPresent = AnyLayerHasData(kFamilyPLayers) ? 1 : 0;
    ViewWorkspaceMode = 0;
    ApplyRulerSettings();
}

bool ScriptProjectLayersOntoRelief(i16 mode) {
    // A mode other than 1 selects the current layer, not just 0.
    ScriptProjectOntoRelief(mode == 1 ? kSourceCorrected : kSourceGraphic);
    return true;
}

bool ScriptNormalProjection() {
    if (!AnyLayerFileUsed(kFamilyPLayers)) {
        CamError = 1;
        return true;
    }
    TProjectionSettings s;
    ReadProjectionSettings(s);
    // The view gets a local copy of the record; this step stores nothing it changes there.
    ProjectionServices.view3DPaths(s, kFixedResultView);
    return true;
}

bool ScriptGatherResults() {
    if (!GatherResultFiles()) {
        ShowInfo(ScriptMsg(kMsgProjNoResults));
        CamError = 1;
    }
    return true;
}

bool ScriptExportResults() {
    if (!GatherResultFiles()) {
        ShowInfo(ScriptMsg(kMsgProjNoResults));
        CamError = 1;
        return true;
    }
    ExportMenu(kProjectionExportFile);
    // Inside the workspace its menu set comes back over the export's.
    if (ProjectionWorkspaceNumber != 0) SelectMenuWithPicture(ProjectionWorkspaceNumber, kProjectionPicture);
    return true;
}

}  // namespace quor
