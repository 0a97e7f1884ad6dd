#include "relief_workspace/ReliefLayerCommands.h"

#include <array>
#include <string>

#include "drawing/RedrawCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/files/MessageTexts.h"
#include "relief/LevelRoughing.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "relief_workspace/ReliefLayerMilling.h"
#include "shell/PLayerFiles.h"
#include "toolpath/ToolTable.h"
#include "ui/NumberFormat.h"
#include "ui/ParamDialog.h"
#include "ui/PopupLists.h"

namespace quor {

namespace {

using TLayerFields = std::array<TParamField, kParamOutputRecord>;

std::string LayerLabel(i16 n) { return MessageText(n, 39); }

f32 LayerYes(char c) { return c == 'J' ? 1.0f : 0.0f; }
char LayerLetter(f32 v) { return v == 1.0f ? 'J' : 'N'; }

void LayerToolField(TParamField& f, const TReliefStage& s) {
    // -1 (no tool yet) is shown as it is; OK refuses it.
    SetParamField(f, LayerLabel(kMsgLayerRowTool), f32(s.tool), 'W', -1, kLayerToolMax, 4, 0);
    f.ToolFlags = 0x21;
}

// The resolution as the list of its choices (full resolution .. very
// coarse); the dialog frees the list.
void LayerResolutionField(TParamField& f, i16 resolution) {
    SetParamField(f, LayerLabel(kMsgLayerResolution), resolution, 'A', kLayerResolutionMin, kLayerResolutionMax, 16,
                  0);
    NewPopupList(f.List);
    for (i16 k = 0; k <= kLayerResolutionMax - kLayerResolutionMin; ++k)
        f.List->Entries[std::size_t(k)] = MessageText(i16(kMsgLayerResolutionFirst + k), 20);
}

// The command's common start: the relief, its Z range and the stage block.
bool LayerCommandStart(TLayerJob& job, TReliefStages& stages) {
    CamError = 0;
    if (!CheckReliefPresent()) return false;
    WorkReliefExtent(job.extent, ZSignMode != 0);
    if (!ReliefZRangeWarning(job.extent)) return false;
    job.topHeight = job.extent.max.value;
    LayerZRange(job.extent, ZSignMode != 0);
    job.absolute = ZSignMode != 0;
    job.topZ = job.extent.max.value;
    LoadReliefStages(stages);
    BoundLayerStage(stages.stage[0]);
    return true;
}

// OK: the tool checked (message on an unusable one), the block stored.
bool LayerCommandConfirm(TLayerJob& job, TReliefStages& stages) {
    TReliefStage& s = stages.stage[0];
    job.toolSlot = s.tool;
    if (s.tool >= 0 && s.tool <= kLayerToolMax) GetTool(job.tool, s.tool);
    if (!LayerToolUsable(s.tool, job.tool)) {
        ShowError(MessageText(kMsgLayerToolUnusable, 39));
        CamError = 1;
        return false;
    }
    s.toolKind = 2;
    SaveReliefStages(stages);
    job.stage = s;
    return true;
}

void LayerCommandRun(bool outlines) {
    TLayerJob job;
    job.outlines = outlines;
    TReliefStages stages{};
    if (!LayerCommandStart(job, stages)) return;
    job.resolution = LayerResolutionChoice();
    const u8 result = outlines ? LayerOutlineDialog(stages.stage[0], job.resolution)
                               : LayerRoughingDialog(stages.stage[0]);
    if (result != 8) {
        CamError = 1;
        return;
    }
    if (!LayerCommandConfirm(job, stages)) return;
    if (outlines) SaveLayerOptions(LayerSlopeAngle(), job.resolution);
    job.resolution = LayerResolutionChoice();
    RedrawDefault();
    DeletePLayerFiles(0);
    StartStopwatch();
    RunLayerJob(job);
    if (outlines) ShowElapsedTime();
}

}  // namespace

void LayerRoughingOptionsDialog() {
    TLayerFields f{};
    SetParamField(f[0], LayerLabel(kMsgLayerSlope), LayerSlopeAngle(), 'S', kLayerSlopeMin, kLayerSlopeMax, 8, 3);
    LayerResolutionField(f[1], LayerResolutionChoice());
    if (ParamDialogPlain(LayerLabel(kMsgLayerOptionsTitle), f, 2) != 8) return;
    SaveLayerOptions(f[0].Value, i16(f[1].Value));
}

u8 LayerRoughingDialog(TReliefStage& s) {
    for (;;) {
        TLayerFields f{};
        LayerToolField(f[0], s);
        SetParamField(f[1], LayerLabel(kMsgLayerRowCount), s.layers, 'I', kLayerCountMin, kLayerCountMax, 5, 0);
        SetParamField(f[2], LayerLabel(kMsgLayerStep), s.stepPercent, 'I', kLayerStepMin, kLayerStepMax, 4, 0);
        SetParamField(f[3], LayerLabel(kMsgLayerWiden), LayerYes(s.widenArea), 'B', 0, 1, 4, 0);
        SetParamField(f[4], LayerLabel(kMsgLayerAngle), s.pathAngle, 'S', -kLayerAngleLimit, kLayerAngleLimit, 8, 3);
        SetParamField(f[5], LayerLabel(kMsgLayerOutline), LayerYes(s.addOutline), 'B', 0, 1, 4, 0);
        SetParamField(f[6], LayerLabel(kMsgLayerMode), LayerYes(s.clearingMode), 'B', 0, 1, 4, 0);
        SetParamField(f[7], LayerLabel(kMsgLayerAllowance), s.allowance, 'S', 0, kLayerAllowanceMax, 8, 3);
        SetParamField(f[8], LayerLabel(kMsgLayerParameters), 0, 'D', 0, 1, 4, 0);
        const u8 r = ParamDialogPlain(LayerLabel(kMsgLayerRoughingTitle), f, 9);
        if (r == 3) return 3;
        s.tool = i16(f[0].Value);
        s.layers = i16(f[1].Value);
        s.stepPercent = i16(f[2].Value);
        s.widenArea = LayerLetter(f[3].Value);
        s.pathAngle = f[4].Value;
        s.addOutline = LayerLetter(f[5].Value);
        s.clearingMode = LayerLetter(f[6].Value);
        s.allowance = f[7].Value;
        BoundLayerStage(s);
        if (f[8].Value == 1.0f) {
            LayerRoughingOptionsDialog();
            continue;
        }
        if (r == 8) return 8;
    }
}

u8 LayerOutlineDialog(TReliefStage& s, i16& resolution) {
    TLayerFields f{};
    LayerToolField(f[0], s);
    SetParamField(f[1], LayerLabel(kMsgLayerRowCount), s.layers, 'I', kLayerCountMin, kLayerCountMax, 5, 0);
    LayerResolutionField(f[2], resolution);
    const u8 r = ParamDialogPlain(LayerLabel(kMsgLayerOutlineTitle), f, 3);
    if (r != 8) return 3;
    s.tool = i16(f[0].Value);
    s.layers = i16(f[1].Value);
    resolution = i16(f[2].Value);
    BoundLayerStage(s);
    return 8;
}

void ReliefLayerRoughing() { LayerCommandRun(false); }
void ReliefLayerOutlines() { LayerCommandRun(true); }

}  // namespace quor
