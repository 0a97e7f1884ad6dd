/*
 * Runs the multi-axis projection from its parameter dialog to the result files and then lets the
 * user distort the result by two angles. The run takes either the graphic source or the layers,
 * and only a run that finished goes on to DistortionStep. That step projects a small probe path,
 * derives the starting angles from it and opens a menu for each result file. Previews are drawn in
 * XOR mode, so drawing one again with the same angles removes it, and each function must leave the
 * screen matching the angles it keeps. The loaded records, the file name and the stepper's angles
 * are shared through globals, which DistortionMenu fills before use.
 */
#include "projection/MultiAxisCommands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "commands/SelectionCopies.h"
#include "drawing/LayerQueries.h"
#include "drawing/RedrawCommands.h"
#include "drawing/VectorExtents.h"
#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewDraw.h"
#include "platform/PascalFile.h"
#include "projection/MultiAxisPaths.h"
#include "projection/ProjectionServices.h"
#include "projection/ProjectionSettingsDialog.h"
#include "projection/ProjectionWorkspace.h"
#include "projection/ReliefBodyCommands.h"
#include "relief/ProfilePaths.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "shell/DialogFields.h"
#include "shell/PLayerFiles.h"
#include "toolpath/PathBlocks.h"
#include "ui/MenuLists.h"
#include "ui/NumberFields.h"
#include "ui/ParamDialog.h"
#include "ui/Steppers.h"

namespace quor {

namespace {

constexpr i16 kMultiAxisDrawColour = 13;
constexpr i16 kDistortWriteColour = 13, kDistortPreviewColour = 12;
constexpr u8 kDistortRedrawMode = 16;
constexpr i16 kDistortStateEditable = 17, kDistortStateLocked = 19, kDistortStateOk = 33;

// The loaded result the transforms start from, and the file it came from.
std::vector<TVectorRecord> gDistortLoaded;
// Used only when DistortResult writes; it must name the file that gDistortLoaded was read from, or
// the wrong result is overwritten.
std::string gDistortFile;
// The stored angles while a stepper runs (its preview changes one).
f64 gDistortAx = 0, gDistortAy = 0;
// The stepper's callback receives nothing but a number, so this tells it which of the two angles
// to change.
bool gDistortEditX = true;

// The angles are kept in radians and shown in degrees, so 0.5236 reads 30.000.
std::string DistortAngleCaption(i16 text, f64 radians) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", radians / kDegToRad);
    return MsgCut(text, 29) + " " + buf + "\xB0";
}

// The first drawing must still use the old angles, because it is what erases them; the globals
// therefore always describe the preview now on the screen.
void DistortPreviewOf(f32 degrees) {
    // The old preview off, the new one on.
    DistortResult(false, gDistortAx, gDistortAy);
    (gDistortEditX ? gDistortAx : gDistortAy) = f64(degrees) * kDegToRad;
    DistortResult(false, gDistortAx, gDistortAy);
}

// Esc and the view's pen for a run on the screen.
TMultiAxisHooks MultiAxisDrawHooks() {
    TMultiAxisHooks hooks;
    hooks.escape = EscPressed;
    hooks.moveTo = ViewMoveTo;
    hooks.lineTo = ViewLineTo;
    return hooks;
}

}  // namespace

i16 ProjectMultiAxis(const std::string& source, const std::string& result, const std::string& reliefFile,
                     bool smoothing, f64 depth, f64 retract, const TProjectionSettings& s) {
    // The pen is set for the hooks, which draw while the file is projected; CopyPenMode ends that
    // state before a message can appear.
    SetDrawMode(kRopCopy, kMultiAxisDrawColour);
    const i16 stop = ProjectMultiAxisFile(source, result, reliefFile, ZSignMode != 0, smoothing, depth, retract,
                                          MultiAxisParamsOf(s), MultiAxisDrawHooks());
    CopyPenMode();
    if (stop == kMultiAxisSourceTilted)
        ShowInfo(MsgCut(kMsgSourceTilted1, 79) + "\r\n" + MsgCut(kMsgSourceTilted2, 79));
    // The code is passed on after the message, so the caller still has to end its own run.
    return stop;
}

bool MultiAxisParametersDialog(TProjectionSettings& s) {
    DialogFields f;
    // The slopes are stored in radians and edited in degrees; rad below turns them back.
    auto deg = [](f32 radians) { return f32(f64(radians) / kDegToRad); };
    const int yMax = f.Real(kMsgYSlopeMax, deg(s.ySlopeMax), -90, 90);
    const int yMin = f.Real(kMsgYSlopeMin, deg(s.ySlopeMin), -90, 90);
    const int xMax = f.Real(kMsgXSlopeMax, deg(s.xSlopeMax), -90, 90);
    const int xMin = f.Real(kMsgXSlopeMin, deg(s.xSlopeMin), -90, 90);
    const int yAdd = f.Real(kMsgYSlopeAdd, deg(s.ySlopeAdd), -90, 90);
    const int xAdd = f.Real(kMsgXSlopeAdd, deg(s.xSlopeAdd), -90, 90);
    const int band = f.Real(kMsgTiltDeadBand, deg(s.tiltChange), 0, 10);
    const int retract = f.Real(kMsgRetract, s.retract, -90, 90);
    // Any stored direction other than 2 is shown as the first choice, and the same rule holds when
    // it is read back.
    const int direction = f.List(kMsgDepthDirection, s.depthDirection == 2 ? 2 : 1,
                                 {MsgCut(kMsgAlongAxis, 29), MsgCut(kMsgVertical, 29)});
    const int px = f.Real(kMsgProbeX, s.probeX, -10000, 10000);
    const int py = f.Real(kMsgProbeY, s.probeY, -10000, 10000);
    const int extent = f.Real(kMsgContourExtent, s.contourExtent, 0, 10000);
    const int spread = f.Real(kMsgContourSpread, s.contourSpread, 0, 180);
    // The settings are changed only after this test, so leaving the dialog with 3 keeps the record
    // as it was.
    if (ParamDialogHelp(MsgCut(kMsgMultiAxisTitle, 39), f.All(), f.Count(), "", 0, 0) == 3) return false;
    auto rad = [&](int k) { return f32(f64(f.Value(k)) * kDegToRad); };
    s.ySlopeMax = rad(yMax);
    s.ySlopeMin = rad(yMin);
    s.xSlopeMax = rad(xMax);
    s.xSlopeMin = rad(xMin);
    s.ySlopeAdd = rad(yAdd);
    s.xSlopeAdd = rad(xAdd);
    s.tiltChange = rad(band);
    s.retract = f.Value(retract);
    s.depthDirection = i16(f.IntValue(direction) == 2 ? 2 : 1);
    s.probeX = f.Value(px);
    s.probeY = f.Value(py);
    s.contourExtent = f.Value(extent);
    // Stored as entered, without the conversion to radians that the slopes get.
    s.contourSpread = f.Value(spread);
    StoreProjectionSettings(s);
    return true;
}

bool MultiAxisProjectionRun(TProjectionSettings& s) {
    const std::string relief = WorkReliefPath();
    // A relief file of 128 bytes or less counts as no data, as does a missing source.
    if (FileSizeOf(relief) <= 128 || !ProjectionSourceExists(0, s.source)) {
        ShowErrorNumber(kMsgProjNoData);
        return false;
    }
    u8 answer = kToolDialogGo;
    ProjectionToolDialog(0, s, 3, false, answer);
    if (answer == kToolDialogStop) return false;
    ApplyDepthOffset(s, 0);
    s.zMax = 0;
    RaiseProjectionSteps(reinterpret_cast<u8*>(&s));
    s.runMark = 0;
    i16 stop = kMultiAxisRunDone;
    if (s.source == kSourceGraphic) {
        const std::string result = PLayerTmpName(0);
        // The result file is prepared before the run: empty when the source brings its own tool
        // header, otherwise with a header made for the current layer and the record's tool values.
        if (HasToolHeader(kGraphicSourceFile))
            CreateEmptyFile(result);
        else
            WriteProjectionHeader(i16(CurrentLayer), true, result, kMultiAxisBodyCode, s.depth, s.value46,
                                  s.cornerRadius);
        stop = ProjectMultiAxis(kGraphicSourceFile, result, relief, true, s.depth, s.retract, s);
        // Works on the finished result file, so it has to come after the projection and before the
        // distortion reads that file.
        ConstantTiltForSmallContours(result, s.contourExtent, s.contourSpread);
        DeletePLayerFiles(1);
    } else {
        TMultiAxisLayersRun run;
        run.relief = relief;
        run.zSign = ZSignMode != 0;
        run.depth = s.depth;
        run.retract = s.retract;
        run.extentLimit = s.contourExtent;
        run.spreadLimit = s.contourSpread;
        run.params = MultiAxisParamsOf(s);
        run.hooks = MultiAxisDrawHooks();
        SetDrawMode(kRopCopy, kMultiAxisDrawColour);
        stop = ProjectMultiAxisLayers(run);
        CopyPenMode();
        // Shown once for the whole run, however many sources were tilted.
        if (run.tiltedSources > 0)
            ShowInfo(MsgCut(kMsgSourceTilted1, 79) + "\r\n" + MsgCut(kMsgSourceTilted2, 79));
    }
    if (stop == kMultiAxisRunStopped) {
        // The run's results are gone (all of them for 'W'): no distortion.
        if (s.source == kSourceGraphic) CreateEmptyFile(PLayerTmpName(0));
        // Tells the callers that the user stopped, which the false result alone does not.
        CamError = 1;
        return false;
    }
    // Any other code also ends here without a distortion, but CamError is left alone.
    if (stop != kMultiAxisRunDone) return false;
    DistortionStep(s);
    return true;
}

// Leaving the parameter dialog with a cancel starts no run.
void MultiAxisProjection(TProjectionSettings& s) {
    if (!MultiAxisParametersDialog(s)) return;
    MultiAxisProjectionRun(s);
}


void DistortResult(bool write, f64 ax, f64 ay) {
    // Computed from the loaded records each time, never from an earlier distortion, so repeated
    // changes of an angle do not add up.
    const std::vector<TVectorRecord> out = DistortRecords(gDistortLoaded, ax, ay);
    // Copy mode makes the written result stay on the screen; XOR mode lets a second call with the
    // same angles take the preview away.
    SetDrawMode(write ? kRopCopy : kRopXor, write ? kDistortWriteColour : kDistortPreviewColour);
    for (const TVectorRecord& r : out)
        if (r.kind != kTiltRecordKind) ViewDrawRecord(r);
    if (write) {
        WriteVectorRecords(gDistortFile, out);
    } else {
        // The preview also gets a box around its points. It is drawn in the same XOR mode, so the
        // call that erases the paths erases the box too.
        f32 x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool any = false;
        for (const TVectorRecord& r : out) {
            if (r.kind != 10 && r.kind != 11 && r.kind != 12) continue;
            const f32 x = r.x, y = r.y;
            // The first point sets both corners; starting from 0 would always pull the box to the
            // origin.
            if (!any) x0 = x1 = x, y0 = y1 = y;
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            any = true;
        }
        if (any) {
            TExtent2D box{};
            box.min.x = x0, box.min.y = y0, box.max.x = x1, box.max.y = y1;
            ViewDrawBox(box);
        }
    }
    CopyPenMode();
}

void DistortionMenu(const std::string& file, f64& ax, f64& ay, const TProjectionSettings& s) {
    // Redrawn before the first preview, so the XOR drawing starts from a fresh view.
    RedrawView(kGraphicSourceFile, CurrentViewWindow(), kDistortRedrawMode);
    gDistortFile = file;
    gDistortLoaded.clear();
    ReadVectorRecords(file, gDistortLoaded);
    DistortResult(false, ax, ay);
    i16 selected = 1;
    // At the top of each pass exactly one preview is on the screen, the one of ax and ay. Every
    // way through the loop has to restore that, or leftovers of old previews stay visible.
    for (;;) {
        TMenuList list;
        InitMenuList(list);
        list.X = RightColumnLeft;
        list.Y = i16(TopStripHeight + 176);
        list.Title = MsgCut(kMsgDistortionTitle, 39);
        list.Captions[0] = DistortAngleCaption(kMsgDistortX, ax);
        list.Captions[1] = DistortAngleCaption(kMsgDistortY, ay);
        list.Captions[2] = MsgCut(kMsgDistortOk, 29);
        list.Keywords[0] = "VERZERRX";
        list.Keywords[1] = "VERZERRY";
        list.Keywords[2] = "OK";
        // An angle can be edited only when the probe had an offset in that direction, since
        // otherwise nothing was measured for it.
        list.States[0] = s.probeX != 0 ? kDistortStateEditable : kDistortStateLocked;
        list.States[1] = s.probeY != 0 ? kDistortStateEditable : kDistortStateLocked;
        list.States[2] = kDistortStateOk;
        list.Result = selected;
        RunMenuList(list);
        if (list.Result == 3) {
            // Takes the preview off before the result is drawn in copy mode and written to the
            // file.
            DistortResult(false, ax, ay);
            DistortResult(true, ax, ay);
            return;
        }
        if (list.Result != 1 && list.Result != 2) {
            // Esc: the preview off, the file as it was.
            DistortResult(false, ax, ay);
            return;
        }
        selected = list.Result;
        const bool editX = list.Result == 1;
        // A locked row may still be returned by the menu, so it is refused here as well; the
        // preview has not changed and needs no redraw.
        if ((editX && s.probeX == 0) || (!editX && s.probeY == 0)) continue;
        // The callback's angles start out equal to those of the visible preview, otherwise its
        // first erase would draw a second one.
        gDistortAx = ax;
        gDistortAy = ay;
        gDistortEditX = editX;
        f32 degrees = f32((editX ? ax : ay) / kDegToRad);
        u8 result = 0;
        StepperInput(MsgCut(editX ? kMsgDistortX : kMsgDistortY, 29), i16(ScreenWidth / 8), 6, 1, degrees, -90.0f,
                     90.0f, 0.1f, 3, result, DistortPreviewOf);
        // The preview shown now is of the angles the stepper left.
        DistortResult(false, gDistortAx, gDistortAy);
        // With result 3 the stepper's value is dropped and ax and ay keep their earlier angles;
        // otherwise the value is limited to -90..90 degrees and stored in radians.
        if (result != 3) {
            const f64 v = std::clamp(f64(degrees), -90.0, 90.0) * kDegToRad;
            (editX ? ax : ay) = v;
        }
        // Shows the angles that were kept, which may differ from the last ones the stepper
        // previewed.
        DistortResult(false, ax, ay);
    }
}

void DistortionStep(TProjectionSettings& s) {
    if (s.probeX == 0 && s.probeY == 0) return;
    TExtent2D e{};
    if (s.source == kSourceGraphic) FileExtentBusy(kGraphicSourceFile, true, e);
    else VisibleLayersExtent(1, e);
    // The probe starts at the centre of the source: an extent from 10 to 50 gives 30.
    const f32 cx = (e.min.x + e.max.x) / 2, cy = (e.min.y + e.max.y) / 2;
    // Two spots, the centre and the centre moved by the probe offsets, each as a kind-11 and a
    // kind-12 record at the same place.
    const std::vector<TVectorRecord> probe = {MakeRecord(11, cx, cy, 0), MakeRecord(12, cx, cy, 0),
                                              MakeRecord(11, cx + s.probeX, cy + s.probeY, 0),
                                              MakeRecord(12, cx + s.probeX, cy + s.probeY, 0)};
    WriteVectorRecords(kProbePathFile, probe);
    CreateEmptyFile(kProbeResultFile);
    // Smoothing is off and depth and retract are 0, so none of them enters the measurement. The
    // return code is not used; ProbeAngles decides whether the result can serve.
    ProjectMultiAxis(kProbePathFile, kProbeResultFile, WorkReliefPath(), false, 0, 0, s);
    std::vector<TVectorRecord> result;
    ReadVectorRecords(kProbeResultFile, result);
    f64 ax = 0, ay = 0;
    // Without usable angles no menu opens and the projected result stays as it is.
    if (!ProbeAngles(result, ax, ay)) return;
    if (s.source == kSourceGraphic) {
        DistortionMenu(PLayerTmpName(0), ax, ay, s);
    } else {
        // ax and ay are passed by reference, so the angles set for one layer's file are the
        // starting angles for the next.
        for (int n = 0; n <= kLastProjectionLayer; ++n) DistortionMenu(PLayerTmpName(n), ax, ay, s);
    }
    gDistortLoaded.clear();
}

}  // namespace quor
