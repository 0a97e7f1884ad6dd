/*
 * Runs the two unrolling variants from menu to redraw. Both go the same way: UnrollCheck, the
 * relief loaded into memory, an undo level, the layer file read as records, passed through the
 * functions of Unrolling.h, written back and drawn. The line variant first asks for start, angle
 * and step and turns the layer so that the line lies along x, since its remapping changes x alone.
 * The area variant has no dialog and works outwards from the layer's centre. The settings carry
 * the dialog's values and the source that is loaded again at the end.
 */
#include "projection/UnrollCommands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "commands/SelectionCopies.h"
#include "drawing/LayoutTransforms.h"
#include "drawing/UndoStore.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewDraw.h"
#include "projection/ProjectionServices.h"
#include "projection/ProjectionWorkspace.h"
#include "projection/ReliefBodyCommands.h"
#include "projection/Unrolling.h"
#include "relief/PointMarkerDisplay.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefRasters.h"
#include "relief_workspace/ReliefMillingCommands.h"
#include "ui/MenuLists.h"
#include "ui/ParamDialog.h"

namespace quor {

namespace {

constexpr f64 kDegreesToRadians = 3.14159265358979323846 / 180.0;
constexpr i16 kUnrolledColour = 12, kStartMarkerColour = 14;
constexpr i32 kLineFields = 5;
// Dialog results: cancelled, a pick request, field 1 changed.
constexpr u8 kUnrollDialogCancelled = 3, kDialogPick = 9, kDialogFirstChanged = 10;

std::string UnrollMsg(i16 n) { return ReliefBodyText(n); }

// The border counts as inside; the z range of the extent plays no part.
bool UnrollInside(const TExtent3D& e, f64 x, f64 y) {
    return x >= e.min.x && x <= e.max.x && y >= e.min.y && y <= e.max.y;
}

// The relief in memory, or false (nothing loaded).
bool UnrollLoadRelief(TReliefRaster& relief) {
    // The file is checked before it is loaded, and a relief without rows counts as not loaded. On
    // false the callers give up without a message.
    const std::string name = WorkReliefPath();
    if (CheckReliefFile(name) != TReliefCheck::Ok) return false;
    LoadReliefRecord(name, relief);
    return relief.Rows() > 0;
}

// The layer drawn as it is now, and the source taken from it again.
void ShowUnrolledLayer(TProjectionSettings& s) {
    // Call this after the layer file is written: the records are counted first, then drawn, and
    // the source comes last because it still holds the layer's old contents.
    const std::string layer = CurrentLayerFile();
    CountLayerRecordsOf(CurrentLayer);
    DrawVectorFile(layer, kRopCopy, kUnrolledColour, 0);
    ReloadGraphicSource(s);
    DrawProjectionSource(s.source);
}

}  // namespace

bool UnrollCheck(TProjectionSettings& s) {
    if (s.source == kSourceCorrected) {
        ShowInfo(UnrollMsg(kMsgUnrollNotCorrected));
        return false;
    }
    // A single record still counts as empty; a layer needs at least two to go on.
    if (FileRecordCount(CurrentLayerFile()) <= 1) {
        ShowInfo(UnrollMsg(kMsgUnrollLayerEmpty) + "\r\n" + UnrollMsg(kMsgUnrollNoData));
        return false;
    }
    const std::string relief = WorkReliefPath();
    if (!ReliefFileUsable(relief)) {
        ShowInfo(UnrollMsg(kMsgUnrollNoRelief) + "\r\n" + UnrollMsg(kMsgUnrollNoData));
        return false;
    }
    if (CheckReliefFile(relief) != TReliefCheck::Ok) {
        ShowError(MessageText(kMsgDamagedRelief, 39) + "\r\n" + relief);
        return false;
    }
    TExtent2D layer{};
    CurrentLayerExtent(false, layer);
    TExtent3D grid{};
    WorkReliefExtent(grid, false);
    // Both extents are parallel to the axes, so two opposite corners settle it. With a relief from
    // 0 to 100 and a layer from 20 to 105 in x, the max corner fails and the notice appears, yet
    // the result stays true.
    if (!UnrollInside(grid, layer.min.x, layer.min.y) || !UnrollInside(grid, layer.max.x, layer.max.y))
        ShowInfo(UnrollMsg(kMsgUnrollNote) + "\r\n" + UnrollMsg(kMsgUnrollBeyond1) + "\r\n" +
                 UnrollMsg(kMsgUnrollBeyond2));
    return true;
}

bool UnrollLineDialog(TProjectionSettings& s) {
    std::array<TParamField, kParamOutputRecord> f{};
    const bool automatic = s.unrollAuto == 'J';
    SetParamField(f[0], UnrollMsg(kMsgUnrollAuto), automatic ? 1.0f : 0.0f, 'B', 0, 1, 1, 0);
    SetParamField(f[1], UnrollMsg(kMsgUnrollStartX), s.unrollX, 'S', -9999, 9999, 8, 3);
    SetParamField(f[2], UnrollMsg(kMsgUnrollStartY), s.unrollY, 'S', -9999, 9999, 8, 3);
    SetParamField(f[3], UnrollMsg(kMsgUnrollAngle), s.unrollAngle, 'S', -360, 360, 8, 3);
    SetParamField(f[4], UnrollMsg(kMsgUnrollStep), s.unrollStep, 'S', 0.01f, 10, 8, 3);
    const std::string title = UnrollMsg(kMsgUnrollLineTitle) + MessageTextIndented(kMsgUnrollLineTitle2, 20);
    // The last state of the switch, so that fields are exchanged only when it really flips.
    bool wasAuto = automatic;
    u8 result = 0;
    for (;;) {
        // Each pass marks the start now in the fields, so a picked or computed start shows when
        // the dialog opens again.
        TQ2RRecord mark{};
        mark.x = f[1].Value;
        mark.y = f[2].Value;
        DrawNumberedMarker(mark, kStartMarkerColour, 0, kMarkerUnknownHeight);
        ParamDialog(title, f, kLineFields | 256, 0, 0, result);
        DrawMarker(0);
        if (result == kUnrollDialogCancelled) return false;
        if (result == kDialogFirstChanged) {
            const bool nowAuto = f[0].Value >= 0.5f;
            if (nowAuto && !wasAuto) {
                // The typed start and step kept; the layer's centre and the
                // relief's x step in their place.
                s.unrollX = f[1].Value;
                s.unrollY = f[2].Value;
                s.unrollStep = f[4].Value;
                TExtent2D layer{};
                CurrentLayerExtent(false, layer);
                TReliefHeader h{};
                ReadWorkReliefHeader(h);
                f[1].Value = (layer.min.x + layer.max.x) / 2;
                f[2].Value = (layer.min.y + layer.max.y) / 2;
                const f32 dx = h.dx;
                // Held to the range of the step field: a cell of 0.004 becomes 0.01, one of 25
                // becomes 10.
                f[4].Value = std::clamp(dx, 0.01f, 10.0f);
            } else if (!nowAuto && wasAuto) {
                // Switching off brings back the values put aside in s, or those s came with if the
                // dialog opened switched on. The angle is left alone both ways.
                f[1].Value = s.unrollX;
                f[2].Value = s.unrollY;
                f[4].Value = s.unrollStep;
            }
            wasAuto = nowAuto;
            continue;
        }
        if (result == kDialogPick) {
            // Fields count from 1 here: 2 and 3 are the start's x and y, f[1] and f[2]. A pick in
            // another field just opens the dialog again.
            const i32 focus = i32(ParamOutput(f).Min);
            if (focus == 2 || focus == 3) {
                TQ2RRecord p{};
                p.x = f[1].Value;
                p.y = f[2].Value;
                PointInputWithZ(p, 0, -2, kMarkerUnknownHeight);
                if (p.kind == 10) {
                    f[1].Value = p.x;
                    f[2].Value = p.y;
                }
            }
            continue;
        }
        // Any result not handled above confirms the values.
        break;
    }
    s.unrollAuto = f[0].Value >= 0.5f ? 'J' : 'N';
    s.unrollX = f[1].Value;
    s.unrollY = f[2].Value;
    s.unrollAngle = f[3].Value;
    s.unrollStep = f[4].Value;
    StoreProjectionSettings(s);
    return true;
}

void UnrollAlongLine(TProjectionSettings& s) {
    if (!UnrollCheck(s) || !UnrollLineDialog(s)) return;
    TExtent3D grid{};
    WorkReliefExtent(grid, false);
    const f64 x0 = s.unrollX, y0 = s.unrollY;
    // The dialog takes coordinates up to 9999 either way, so the start is tested against the
    // relief here; both tables take their first height at it.
    if (!UnrollInside(grid, x0, y0)) {
        ShowInfo(UnrollMsg(kMsgUnrollStartOutside) + "!\r\n" + UnrollMsg(kMsgUnrollStartHint1) + "\r\n" +
                 UnrollMsg(kMsgUnrollStartHint2));
        return;
    }
    // Loaded before the undo level is saved, so a relief that fails to load ends the command
    // without adding a level.
    TReliefRaster relief;
    if (!UnrollLoadRelief(relief)) return;
    SaveUndoLayer(u8(CurrentLayer));
    TUnrollTable forward, backward;
    i32 unset = 0;
    // The tables follow the line in the relief's own position, so the angle goes in as typed; only
    // the layer is turned afterwards.
    BuildUnrollTables(relief, x0, y0, s.unrollAngle, s.unrollStep, forward, backward, unset);
    const std::string layer = CurrentLayerFile();
    const TVectorRecord centre = MakeRecord(0, f32(x0), f32(y0));
    const f64 angle = f64(s.unrollAngle) * kDegreesToRadians;
    // Turning by the negative angle about the start brings the line onto x: for 30 degrees the
    // layer turns by -30 here and by 30 after the remapping.
    if (angle != 0) RotateVectorFile(layer, centre, -angle);
    std::vector<TVectorRecord> in, out;
    if (ReadVectorRecords(layer, in)) {
        UnrollRecordsAlongLine(in, forward, backward, x0, s.unrollStep, out);
        WriteVectorRecords(layer, out);
    }
    // Runs even when the records could not be read, or the layer would stay turned.
    if (angle != 0) RotateVectorFile(layer, centre, angle);
    ShowUnrolledLayer(s);
    ReportUnsetPoints(unset);
}

void UnrollArea(TProjectionSettings& s) {
    if (!UnrollCheck(s)) return;
    TReliefRaster relief;
    if (!UnrollLoadRelief(relief)) return;
    SaveUndoLayer(u8(CurrentLayer));
    TExtent2D extent{};
    CurrentLayerExtent(false, extent);
    TAreaUnroll a;
    // Points to the local raster, which must live until UnrollRecordsOverArea is done.
    a.relief = &relief;
    // The layer's centre, not the relief's, is the point that keeps its place: a layer from 10 to
    // 50 in x gives 30.
    a.cx = (f64(extent.min.x) + extent.max.x) / 2;
    a.cy = (f64(extent.min.y) + extent.max.y) / 2;
    a.sx = relief.header.dx;
    a.sy = relief.header.dy;
    const std::string layer = CurrentLayerFile();
    std::vector<TVectorRecord> in, out;
    if (ReadVectorRecords(layer, in)) {
        UnrollRecordsOverArea(a, in, out);
        WriteVectorRecords(layer, out);
    }
    ShowUnrolledLayer(s);
    ReportUnsetPoints(a.unsetSteps);
}

void UnrollMenu(TProjectionSettings& s) {
    TMenuList list;
    InitMenuList(list);
    list.Title = UnrollMsg(kMsgUnrollTitle);
    list.X = RightColumnLeft;
    list.Y = i16(TopStripHeight + 32);
    list.Captions[0] = UnrollMsg(kMsgUnrollLine);
    list.Captions[1] = UnrollMsg(kMsgUnrollArea);
    list.Keywords[0] = "_ABROLLENZEILE";
    list.Keywords[1] = "_ABROLLENARRAY";
    list.Result = 1;
    RunMenuList(list);
    // Captions, keywords and results go in step: entry 0 comes back as 1, entry 1 as 2. Any other
    // result starts no unrolling and clears CamError.
    if (list.Result == 1) UnrollAlongLine(s);
    else if (list.Result == 2) UnrollArea(s);
    else CamError = 0;
}

}  // namespace quor
