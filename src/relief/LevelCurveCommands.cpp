/*
 * Runs the level-curve commands: a height is picked on the relief, adjusted in the level chooser
 * and handed to the tracing functions, after which the relief is redrawn. Curves of equal slope
 * take the same path, but on a slope map that stands in for the working relief for the time of the
 * command. That swap and the forced ZSignMode must be undone before the last redraw.
 */
#include "relief/LevelCurveCommands.h"

#include <array>
#include <string>

#include "foundation/base/ProgramDirs.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/MainWindow.h"
#include "relief/LevelChooserPanel.h"
#include "relief/LevelCurves.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "ui/MenuLists.h"
#include "ui/ParamDialog.h"
#include "ui/PromptStrip.h"

namespace quor {

// Redraws even when the relief was refused; the caller learns of that from the returned check.
TReliefCheck MultipleLayers(i32 count) {
    const TReliefCheck check = TraceLayerCurves(count);
    DrawRelief();
    return check;
}

void LevelCurveAtPoint() {
    const bool absolute = ZSignMode != 0;
    i32 v = 0, colour = 0;
    if (!PickReliefValue(v, colour, true, absolute) || MouseButtons() == 4) {
        DrawRelief();
        return;
    }
    TReliefHeader h{};
    ReadWorkReliefHeader(h);
    const f32 zoff = absolute ? h.z0 : 0.0f;
    // The cut starts one raw unit above the picked height: v 250 with dz 0.01 and no z0 gives
    // 2.51. Level and extent use the same absolute setting, so they share one zero.
    f32 level = f32(f64(v + 1) * f64(h.dz) + f64(zoff)), offset = 0.0f;
    TExtent3D extent{};
    WorkReliefExtent(extent, absolute);
    u8 result = 0;
    LevelOffsetChooser(level, offset, h, extent.min.value, extent.max.value, result);
    // TraceLevelCurve expects z0 in the level. Without ZSignMode it was left out for the chooser
    // and is added here: 2.51 with z0 -5 becomes -2.49.
    if (!absolute) level += h.z0;
    if (result != kLevelCancelled) TraceLevelCurve(h, level, offset);
    DrawRelief();
}

void SlopeLevelCurves() {
    const u8 savedSign = ZSignMode;
    // Makes z0 count in picking, chooser and previews alike, so the level needs no correction
    // afterwards.
    ZSignMode = 1;
    const std::string swap = WorkDir + std::string(kSlopeSwapRelief);
    // Moves the relief aside, so that SlopeRelief can read it from the swap name and write the map
    // under the working name. Mode 2 takes the steeper of both directions.
    if (ReliefFileExists(CurrentReliefFile)) GuardedRename(CurrentReliefFile, swap);
    if (SlopeRelief(swap, CurrentReliefFile, 2) == TReliefCheck::Ok) {
        DrawRelief();
        // The pick pushes no undo level: the slope map stands in the working
        // relief's place only for the time of this command.
        f32 x = 0, y = 0;
        i32 column = 0, row = 0, v = 0, colour = 0;
        TReliefPickOptions o;
        o.markOnClick = true;
        o.absolute = true;
        if (PickReliefPoint(std::string(), x, y, o, column, row, v, colour) && MouseButtons() == 2) {
            TReliefHeader h{};
            ReadWorkReliefHeader(h);
            // Raw values of the map are hundredths of a degree, so 4500 picked gives 45.01 plus
            // z0. The offset starts at one point spacing, which means one shrinking pass.
            f32 level = f32(f64(v + 1) * f64(h.dz) + f64(h.z0)), offset = h.dx;
            TExtent3D extent{};
            WorkReliefExtent(extent, true);
            u8 result = 0;
            LevelOffsetChooser(level, offset, h, extent.min.value, extent.max.value, result);
            if (result != kLevelCancelled) TraceLevelCurve(h, level, offset);
        }
    }
    // Clears the refused state that SlopeRelief may have left.
    ReliefIoState = 0;
    ZSignMode = savedSign;
    ClearPromptArea();
    // Must come before the redraw, which would otherwise show the slope map.
    if (ReliefFileExists(swap)) GuardedRename(swap, CurrentReliefFile);
    DrawRelief();
}

void MultipleLayersDialog() {
    std::array<TParamField, kParamOutputRecord> f{};
    SetParamField(f[0], MessageText(kMsgLayerCountLabel, -39), 10.0f, 'I', f32(kLevelMinLayers),
                  f32(kLevelMaxLayers), 5, 0);
    const u8 result = ParamDialogNoDim(MessageText(kMsgLayerCountTitle, -39), f, 1, "", 0, 0, 1);
    // Result 3 is cancel. The field holds a real number, hence the rounding.
    if (result != 3) MultipleLayers(Round(f[0].Value));
}

void LevelCurvesMenu() {
    if (!ReliefFileUsable(CurrentReliefFile)) {
        ShowErrorNumber(42);
        return;
    }
    TMenuList menu;
    InitMenuList(menu);
    menu.X = MouseX;
    menu.Y = i16(MouseY - 32);
    menu.Title = MessageText(kMsgLevelCurvesTitle, -20);
    menu.Captions[0] = MessageText(kMsgLevelAtPoint, -8);
    menu.Captions[1] = MessageText(kMsgLevelOfSlope, -8);
    menu.Captions[2] = MessageText(kMsgLevelCurvesEntry, -39);
    menu.Result = 1;
    RunMenuList(menu);
    switch (menu.Result) {
    case 1: LevelCurveAtPoint(); break;
    case 2: SlopeLevelCurves(); break;
    case 3: MultipleLayersDialog(); break;
    default: break;
    }
}

void ShowReliefWireGrid() {
    TReliefHeader h{};
    if (!ReadWorkReliefHeader(h)) return;
    // A hundredth of the relief width: 1000 columns at 0.1 give a spacing of 1, a line every 10
    // points. Heights are drawn threefold.
    const f32 spacing = f32(h.columns) * h.dx / 100.0f;
    const std::string grid = WorkDir + std::string(kWireGridFile);
    if (ReliefLineGrid(grid, spacing, 3.0f)) ReliefView3DServices.reliefView3D(grid);
    DrawRelief();
}

}  // namespace quor
