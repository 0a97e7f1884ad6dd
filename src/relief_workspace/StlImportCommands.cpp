/*
 * Brings triangle meshes and scanner points into the working relief, and writes the relief out
 * again as points. ImportStlRelief drives the mesh path: read and scale, load the preview, let the
 * user turn the model, then rasterise. A TStlImport record carries extent, centre and angles from
 * step to step, while the triangles stay unturned in kStlTriangleFile, so each step applies the
 * angles itself. The converter commands end in that same import; the scanner commands go through a
 * relief file of their own. Errors travel in the globals CamError and ReliefIoState, which the
 * steps clear, set and hand over, so the order of those assignments matters.
 */
#include "relief_workspace/StlImportCommands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "drawing/Redraw.h"
#include "drawing/RedrawCommands.h"
#include "exchange/Stl.h"
#include "drawing/TriangleRelief.h"
#include "foundation/base/DisplayText.h"
#include "foundation/base/CamState.h"
#include "foundation/base/CommandState.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/FileNotices.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/ExternalPrograms.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/WindowTitle.h"
#include "platform/Backend.h"
#include "platform/PascalFile.h"
#include "relief/GreyReliefWindow.h"
#include "relief/NewReliefDialog.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefBase.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGridReductionCommands.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRotateMirror.h"
#include "relief_workspace/ReliefExchangeCommands.h"
#include "relief_workspace/ScanPointData.h"
#include "relief_workspace/StlReliefImport.h"
#include "shell/HelpWindow.h"
#include "ui/FileSelection.h"
#include "ui/Frames.h"
#include "ui/MenuLists.h"
#include "ui/OwnButtons.h"
#include "ui/ButtonBox.h"
#include "ui/PromptStrip.h"
#include "ui/ScreenWindows.h"
#include "ui/Steppers.h"

namespace quor {

namespace {

constexpr i16 kStlInfoBack = 261, kStlInfoText = 0;
// The run holds its angles in degrees; the rotation calls get them times this factor, so 90
// becomes about 1.5708.
constexpr f32 kStlDegrees = 3.14159265358979f / 180.0f;
constexpr i32 kStlInfoMax = 60;
constexpr const char* kScanReliefFile = "RELAR1.TMR";
constexpr i16 kSicTitleValue = 8204;
constexpr i16 kStlWireColour = 274;

std::string StlText(i16 n) { return MessageText(n, -kMessageTextLength); }

// Keeps the plan of an extent and drops its heights. The corner kinds 1 and 5 are the ones
// StlBoundingCube and RotatedTriangleExtent also set.
TExtent2D StlXYBox(const TExtent3D& e) {
    TExtent2D box{};
    box.min.kind = 1;
    box.max.kind = 5;
    box.min.x = e.min.x;
    box.min.y = e.min.y;
    box.max.x = e.max.x;
    box.max.y = e.max.y;
    return box;
}

// The width is a minimum, filled with blanks on the left: 12.5 with width 7 and 3 decimals gives
// one blank and 12.500, and a longer number simply takes more room.
std::string StlFixed(f64 v, int width, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%*.*f", width, decimals, v);
    return buffer;
}

// Each preview triangle turned by the run's angles: from the buffer, or
// from the work file when the buffer holds none.
template <typename F>
void ForEachPreviewTriangle(const TStlImport& run, F f) {
    const f32 a = run.angleXY * kStlDegrees, b = run.angleYZ * kStlDegrees, c = run.angleXZ * kStlDegrees;
    // The triangle comes in by value, so the buffered mesh stays as it was read. Each redraw
    // starts again from the run's absolute angles; turning the stored corners would add one
    // redraw's angles to the next.
    auto turn = [&](TTriangleRecord t) {
        for (TVectorRecord& p : t.corners) {
            f32 x = p.x, y = p.y, z = p.value;  // the record's fields are packed
            RotatePoint3D(x, y, z, run.centre, a, b, c);
            p.x = x;
            p.y = y;
            p.value = z;
        }
        f(t);
    };
    // A count of -1 (too many records to buffer) and a count of 0 both go on to the work file,
    // which is then read in full, without thinning.
    if (run.previewCount > 0) {
        for (const TTriangleRecord& t : run.preview) turn(t);
        return;
    }
    TFile in;
    sys::Assign(in, kStlTriangleFile);
    // FileMode is a global that Reset looks at: 0 opens for reading. It goes back to 2 before the
    // result is tested, so a failed open leaves it restored too.
    FileMode = 0;
    sys::Reset(in, i32(sizeof(TTriangleRecord)));
    FileMode = 2;
    if (IOResult() != 0) return;
    std::vector<TTriangleRecord> block(static_cast<std::size_t>(kTriangleReadBlock));
    for (;;) {
        i64 done = 0;
        sys::BlockRead(in, block.data(), i64(block.size()), &done);
        if (IOResult() != 0 || done <= 0) break;
        for (i64 k = 0; k < done; ++k) turn(block[std::size_t(k)]);
        // A block that was not filled is the last one.
        if (done < i64(block.size())) break;
    }
    sys::Close(in);
    IOResult();
}

// The preview relief of the turned triangles over the preview cube.
void BuildStlPreviewRelief(const TStlImport& run) {
    // The turned triangles go to a file of their own, because the relief is built from a named
    // file. The grid is laid over run.cube and not over the turned extent, so its spacing stays
    // the same at all angles.
    TFile out;
    sys::Assign(out, kStlPreviewTriangles);
    sys::Rewrite(out, i32(sizeof(TTriangleRecord)));
    if (IOResult() != 0) return;
    std::vector<TTriangleRecord> block;
    auto flush = [&] {
        if (!block.empty()) sys::BlockWrite(out, block.data(), i64(block.size()));
        IOResult();
        block.clear();
    };
    ForEachPreviewTriangle(run, [&](const TTriangleRecord& t) {
        block.push_back(t);
        if (block.size() >= std::size_t(kTriangleReadBlock)) flush();
    });
    flush();
    sys::Close(out);
    IOResult();
    // What the build leaves in CamError concerns the preview alone; the former value goes back so
    // that the import around it does not take it for its own error.
    const i32 was = CamError;
    BuildReliefFromTriangles(kStlPreviewTriangles, run.cube, kStlOrientationPreviewGrid, kStlOrientationPreviewGrid, 0, 0, 0,
                             kStlPreviewRelief);
    CamError = was;
}

void DrawStlExtentText(const TExtent3D& e) {
    // Shows sizes, not positions. The first operand is widened to double, so each difference is
    // formed in double as well.
    const std::string text = StlText(kMsgStlExtent) + StlFixed(f64(e.max.x) - e.min.x, 7, 3) + "  Y=" +
                             StlFixed(f64(e.max.y) - e.min.y, 7, 3) + "  Z=" + StlFixed(f64(e.max.value) - e.min.value, 7, 3);
    CellTextPlain(1, 2, text, kStlInfoBack, kStlInfoText);
}

// The rectangles come from the same function the dialog tests its clicks against, so a button is
// drawn where it reacts.
void DrawStlButtons() {
    const TStlDialogButtons b = StlOrientationButtons();
    DrawTextButton(MessageText(kMsgCancel, -16), b.cancel, 0, kBlack, false);
    DrawTextButton("OK", b.ok, 0, kBlack, false);
    DrawTextButton(StlText(kMsgStlDisplay), b.display, 0, kBlack, false);
    DrawTextButton(StlText(kMsgStlHelp), b.help, 0, kBlack, false);
}

// The steppers at the right edge in text rows 5, 9 and 13.
i16 StlStepperRow(int k) { return i16(5 + 4 * k); }

void OpenAngleStepper(TStepperField& s, int k, const std::string& caption, f32 value) {
    s = TStepperField{};
    s.value = value;
    // Wider than the half turn StlWrapAngle folds to, so 270 lies within the limits and then
    // becomes -90.
    s.minimum = -360;
    s.maximum = 360;
    s.decimals = 1;
    OpenStepperField(i16(ScreenWidth / 8), StlStepperRow(k), "|" + caption, s);
    s.step = 5;
    // Typed only after a click into the value box: the dialog stays
    // responsive to the wheel and its buttons.
    s.typing = 0;
}

// A repaint of the window: the frame, the buttons and the steppers, each
// under its caption bar (the frame covers the bars the steppers opened with).
void DrawStlDialogFrame(TScreenWindow& w, TStepperField* steppers, const std::string* captions) {
    DrawGradientButton(w.left, w.top, w.right, StlText(kMsgStlDialogTitle), w.bottom);
    CellTextPlain(w.left / 8 + 1, 2, StlText(kMsgStlDialogCaption), kStlInfoBack, kStlInfoText);
    DrawStlButtons();
    for (int k = 0; k < 3; ++k) {
        const TScreenWindow& sw = steppers[k].window;
        DrawStyledButton(sw.left, sw.top, sw.right, 2, "|" + captions[k], sw.bottom);
        DrawStepperBoxes(steppers[k]);
    }
}

}  // namespace

// Takes the same column and row as OpenAngleStepper; if one of them moves, the other must move
// with it.
void PlaceStlAngleStepper(int k, TStepperField& stepper) {
    PlaceStepperWindow(i16(ScreenWidth / 8), StlStepperRow(k), 1, false, stepper);
}

TStlDialogButtons StlOrientationButtons() {
    TStlDialogButtons b;
    const i32 top = MenuListRect.top + 17 * 13 + 35 + 72;
    // Four equal columns with a gap of 4 pixels. With RightColumnLeft 800 and ScreenWidth 1024,
    // left is 804 and the width (1024 - 4 - 804) / 4 = 54: cancel spans 804 to 854 and OK starts
    // at 858. Below 160 pixels of room the minimum of 40 takes over.
    const i32 left = RightColumnLeft + 4, width = std::max<i32>(40, (ScreenWidth - 4 - left) / 4);
    auto at = [&](int k) { return ButtonRec(1, left + k * width, top, left + (k + 1) * width - 4, top + 24); };
    b.cancel = at(0);
    b.ok = at(1);
    b.display = at(2);
    b.help = at(3);
    return b;
}

void ShowStlMeshEdges(const TStlMeshEdges& edges) {
    // An unchecked mesh has not been counted to the end, so its numbers say nothing about it.
    if (!edges.checked || (edges.open == 0 && edges.overShared == 0)) return;
    const std::string text = StlText(kMsgStlNotClosed) + "\r\n" + StlText(kMsgStlOpenEdges) + " " +
                             std::to_string(edges.open) + "\r\n" + StlText(kMsgStlOverSharedEdges) + " " +
                             std::to_string(edges.overShared);
    LogTimestamped("STL mesh not closed: " + std::to_string(edges.open) + " open edges, " +
                   std::to_string(edges.overShared) + " edges of more than two facets");
    ShowInfo(text);
}

bool ReadStlForImport(TStlImport& run) {
    std::string info;
    TExtent3D extent{};
    // The reader reports through ReliefIoState. It is cleared first so that no older error counts,
    // then moved to CamError and cleared again for the next step.
    ReliefIoState = 0;
    const i32 triangles = ReadStlFile(run.fileName, kStlTriangleFile, extent, kStlInfoMax, info);
    const TStlReadEnd end = LastStlReadEnd();
    CamError = ReliefIoState;
    ReliefIoState = 0;
    if (CamError == 0) ShowInfoLine(0, DisplayPath(info), kStlInfoBack, kStlInfoText);
    if (CamError != 0) return false;
    // A read without an error can still yield no facets. CamError is then 0, and the false return
    // with the message is the sign of failure.
    if (triangles <= 0) {
        ShowInfo((end.cut ? MessageText(kMsgFileCut, -39) + "\r\n" : std::string()) + StlText(kMsgStlNoFacets) +
                 "\r\n" + run.fileName);
        return false;
    }
    // A file that ends before its end mark or its facet count is told; what
    // was read stays for the user to judge in the orientation dialog.
    if (end.cut) ShowFileCutNotice(run.fileName, end.lastRead, end.ascii ? TCutAt::Line : TCutAt::Byte);
    // Counted before any scaling, while the coordinates are as read. Corners are compared in steps
    // of 0.0001 mm, and in a model shrunk to a twentieth, separate corners could fall into one
    // step.
    ShowStlMeshEdges(CountStlMeshEdges(kStlTriangleFile));
    const f32 factor = StlLargeModelFactor(extent);
    if (factor != 1) {
        ShowInfo(StlText(kMsgStlLargeModel) + "\r\n" + StlText(kMsgStlModelSize) + " " +
                 StlFixed(f64(extent.max.x) - extent.min.x, 8, 0) + " x " + StlFixed(f64(extent.max.y) - extent.min.y, 8, 0) +
                 " x " + StlFixed(f64(extent.max.value) - extent.min.value, 8, 0) + "\r\n" + StlText(kMsgStlScaled));
        // The work file and the extent must shrink by the same factor, because the rotation centre
        // is worked out from the extent and applied to the file's points. An error in the
        // rewriting is caught by the test of CamError below.
        ScaleRecordFile(kStlTriangleFile, factor);
        CamError = ReliefIoState;
        ReliefIoState = 0;
        // The centre and the preview cube follow the scaled model.
        ScaleStlExtent(extent, factor);
        run.scaled = true;
    }
    // Written as a negated comparison so that a NaN limit fails too. X and Y need a real width,
    // while a model flat in Z passes as long as its heights are finite.
    if (CamError != 0 || !(extent.min.x < extent.max.x) || !(extent.min.y < extent.max.y) ||
        !std::isfinite(extent.min.value) || !std::isfinite(extent.max.value))
        return false;
    run.extent = extent;
    StlBoundingCube(extent, run.centre, run.cube);
    return true;
}

void DrawStlPreview(const TStlImport& run) {
    // The view is the plan of the cube, which does not depend on the angles, so the model keeps
    // its scale on the screen while it turns.
    RedrawView(std::string(), StlXYBox(run.cube), kModeDrawing);
    // A request left at 1 would make the dialog loop take the next stepper result 3 for a repaint
    // instead of a cancel.
    RedrawRequest = 0;
    const u8 flags = StlPreviewDisplayFlags;
    // Bits 2 and 4 both need the preview relief, and 4 wins if both are set. The relief is drawn
    // before the wires of bit 1 so that the lines end up on top.
    if (flags & 6) {
        BuildStlPreviewRelief(run);
        if (flags & 4) DrawShadedReliefFile(kStlPreviewRelief, -1);
        else DrawGreyReliefFile(kStlPreviewRelief, ViewTop + 1, ViewBottom);
    }
    TExtent3D turned{};
    const f32 a = run.angleXY * kStlDegrees, b = run.angleYZ * kStlDegrees, c = run.angleXZ * kStlDegrees;
    if (flags & 1) {
        ReliefSetDrawMode(kDrawModeCopy, kStlWireColour);
        ForEachPreviewTriangle(run, [](const TTriangleRecord& t) {
            // X and Y alone are used, so the wires show the turned model from above. The fourth
            // call closes the triangle.
            ReliefMoveTo(t.corners[0].x, t.corners[0].y);
            ReliefLineTo(t.corners[1].x, t.corners[1].y);
            ReliefLineTo(t.corners[2].x, t.corners[2].y);
            ReliefLineTo(t.corners[0].x, t.corners[0].y);
        });
        // The rotated edges of the model extent.
        const TExtent3D& e = run.extent;
        TVectorRecord corners[8];
        // The bits of k choose the corner: 1 takes the largest X, 2 the largest Y, 4 the largest
        // Z. Corner 5 thus has the largest X and Z and the smallest Y.
        for (int k = 0; k < 8; ++k) {
            f32 x = (k & 1) ? e.max.x : e.min.x, y = (k & 2) ? e.max.y : e.min.y;
            f32 z = (k & 4) ? e.max.value : e.min.value;
            RotatePoint3D(x, y, z, run.centre, a, b, c);
            corners[k] = TVectorRecord{};
            corners[k].x = x;
            corners[k].y = y;
            corners[k].value = z;
        }
        // Joins each corner to those that differ from it in one bit still clear, which draws each
        // of the 12 edges once: corner 0 goes to 1, 2 and 4, corner 3 just to 7, and corner 7
        // starts none.
        for (int k = 0; k < 8; ++k)
            for (int bit = 1; bit <= 4; bit <<= 1)
                if ((k & bit) == 0) {
                    ReliefMoveTo(corners[k].x, corners[k].y);
                    ReliefLineTo(corners[k | bit].x, corners[k | bit].y);
                }
    }
    // Measured on the whole work file, not on the buffer, so the sizes shown are right even when
    // the preview is thinned out.
    if (RotatedTriangleExtent(kStlTriangleFile, run.centre, a, b, c, turned)) DrawStlExtentText(turned);
}

void StlPreviewDisplayMenu() {
    TMenuList m;
    InitMenuList(m);
    m.X = i16(RightColumnLeft);
    m.Y = i16(ViewTop + 32);
    m.Title = StlText(kMsgStlDisplay);
    // The order is tied to the flag bits: entry k stands for bit 1 << k here, and its number k + 1
    // is what StlPreviewDisplayChoice expects. Moving an entry means changing both.
    const i16 entries[3] = {kMsgStlTriangles, kMsgStlGrey, kMsgStlLit};
    const char* keywords[3] = {"RasterCut", "Relief", "RenderLicht"};
    for (int k = 0; k < 3; ++k) {
        m.Captions[std::size_t(k)] = StlText(entries[k]);
        m.Keywords[std::size_t(k)] = keywords[k];
        m.States[std::size_t(k)] = (StlPreviewDisplayFlags & (1 << k)) ? 1 : 2;
    }
    m.Result = 1;
    RunMenuList(m);
    // A result outside 1 to 3 leaves the display as it was.
    if (m.Result >= 1 && m.Result <= 3) StlPreviewDisplayFlags = StlPreviewDisplayChoice(StlPreviewDisplayFlags, m.Result);
    CamError = 0;
}

bool StlOrientationDialog(TStlImport& run) {
    ShowArrowCursor();
    TScreenWindow w;
    const TStlDialogButtons buttons = StlOrientationButtons();
    w.left = RightColumnLeft;
    w.right = ScreenWidth;
    w.top = 0;
    // The window's height follows from the button row, so moving the buttons resizes the frame
    // with them.
    w.bottom = i16(buttons.ok.bottom + 6);
    w.rows = RowsForHeight(w.bottom + 1);
    HideMouseCursor();
    OpenScreenWindow(w);
    TStepperField steppers[3];
    // These point into the run, so an angle written through them is at once the one DrawStlPreview
    // uses.
    f32* angles[3] = {&run.angleXY, &run.angleYZ, &run.angleXZ};
    const std::string captions[3] = {StlText(kMsgStlAngleXY), StlText(kMsgStlAngleYZ),
                                     StlText(kMsgStlAngleXZ) + " XZ"};
    for (int k = 0; k < 3; ++k) OpenAngleStepper(steppers[k], k, captions[k], *angles[k]);
    DrawStlDialogFrame(w, steppers, captions);
    WaitMouseRelease();
    ClearKeyBuffer();
    DrawStlPreview(run);
    int target = 0;
    bool cancelled = false, accepted = false;
    // Keeps the run's angle, the stepper's value and the number on the screen equal, and makes k
    // the stepper the wheel turns next. The stepper must get the folded value: left at 270 while
    // the run holds -90, it would count as changed on each pass of the loop.
    auto take = [&](int k, f32 value) {
        *angles[k] = StlWrapAngle(value);
        steppers[k].value = *angles[k];
        ShowStepperValue(steppers[k]);
        target = k;
    };
    while (!cancelled && !accepted) {
        bool changed = false, repainted = false;
        // The input is read once a turn and every stepper is served that
        // event: a click or an Enter reaches the stepper under the mouse
        // however short it is.
        ReadStepperEvent();
        for (int k = 0; k < 3 && !changed && !repainted && !cancelled && !accepted; ++k) {
            TStepperField& s = steppers[k];
            const bool typed = ServeStepperEvent(s);
            // A wheel turn goes to the stepper changed last (XY at the
            // start); Esc cancels; Enter does not end it.
            if (WheelDelta != 0) {
                const i16 wheel = WheelDelta;
                // Taken and cleared together, so that one movement of the wheel is applied once.
                WheelDelta = 0;
                take(target, StlWheelTurn(*angles[target], wheel));
                changed = true;
            }
            if (ExtendedKeyFlag == 0 && PendingKey == 27) cancelled = true;
            else if (s.result == 3 && RedrawRequest == 1) {
                // A repaint of the window, not a cancel.
                RedrawRequest = 0;
                DrawStlPreview(run);
                DrawStlDialogFrame(w, steppers, captions);
                repainted = true;
            } else if (s.result == 3) cancelled = true;
            else if (s.value != *angles[k]) {
                take(k, s.value);
                changed = true;
            } else if (ButtonCode == 2) {
                if (ButtonClicked(buttons.ok)) accepted = true;
                else if (ButtonClicked(buttons.cancel)) cancelled = true;
                else if (ButtonClicked(buttons.display)) {
                    // The menu and the help page both count as a change, so the preview is drawn
                    // afresh after them.
                    StlPreviewDisplayMenu();
                    changed = true;
                } else if (ButtonClicked(buttons.help)) {
                    ShowHelpNumber(kStlHelpPage);
                    changed = true;
                }
            }
            // The field read the input on: the rest of the event is gone.
            if (typed) break;
        }
        // Drawn after the steppers have been served, so one event costs at most one redraw for a
        // change, however long the mesh takes.
        if (changed) DrawStlPreview(run);
        // Without a window no input can ever come: as cancelled.
        if (!accepted && !ActiveBackend()) cancelled = true;
    }
    // Closed in the reverse of the order they were opened in, with the frame last.
    for (int k = 2; k >= 0; --k) CloseScreenWindow(steppers[k].window);
    CloseScreenWindow(w);
    if (cancelled) return false;
    bool turned = false;
    for (int k = 0; k < 3; ++k) {
        // Catches a value that still stands in a stepper when OK ends the loop. It is limited
        // first and folded after: 400 becomes 360 and then 0.
        const f32 value = StlWrapAngle(std::clamp(steppers[k].value, -360.0f, 360.0f));
        if (value != *angles[k]) {
            *angles[k] = value;
            turned = true;
        }
    }
    // Leaves the screen showing the angles that will be rasterised.
    if (turned) DrawStlPreview(run);
    return true;
}

bool RasterizeStlToRelief(TStlImport& run) {
    CamError = 0;
    const f32 a = run.angleXY * kStlDegrees, b = run.angleYZ * kStlDegrees, c = run.angleXZ * kStlDegrees;
    TExtent3D turned{};
    // Comes before anything is altered, so a work file without usable points leaves the relief and
    // the limits alone.
    if (!RotatedTriangleExtent(kStlTriangleFile, run.centre, a, b, c, turned)) {
        CamError = 1;
        return false;
    }
    WidenStlExtent(turned);
    const TExtent2D box = StlXYBox(turned);
    // From here the limits hold the widened plan of the model. Each way out that makes no relief
    // has to put the old ones back; after a success the new ones stay.
    const TExtent2D limitsBefore = LayoutLimits;
    LayoutLimits = box;
    RedrawView(std::string(), box, kModeReliefSet);
    TReliefKept kept;
    // Nothing has been kept when this fails, so there is nothing to put back and giveUp must not
    // be used.
    if (!KeepReliefForImport(kept)) {
        LayoutLimits = limitsBefore;
        return false;
    }
    // For failures after the old relief was kept. That relief goes back before the redraw, so the
    // redraw shows it again, and CamError becomes 1 when no step has set it.
    auto giveUp = [&] {
        PutBackKeptRelief(kept);
        LayoutLimits = limitsBefore;
        if (CamError == 0) CamError = 1;
        ReliefIoState = 0;
        Redraw(std::string(), kModeReliefSet);
        return false;
    };
    // The height range and lowest Z are those of the turned model itself: the margin added above
    // widens X and Y only.
    if (!AskNewReliefGrid(turned.max.value - turned.min.value, turned.min.value)) return giveUp();
    const bool made = ScanIntoWorkingRelief([&](TReliefRaster& layer) {
        // Reads the full, unturned work file and passes on the run's angles; the thinned preview
        // has no part in the result.
        RasterizeTriangleFile(kStlTriangleFile, layer, run.centre, a, b, c, true);
    });
    if (!made) return giveUp();
    TReliefHeader h{};
    if (ReadWorkReliefHeader(h)) {
        // The same name ApplyStlZeroShift writes for a no, so the header is already right if the
        // question is not asked.
        h.name = kStlUnshiftedName;
        WriteReliefHeaderFile(CurrentReliefFile, h);
    }
    Redraw(std::string(), kModeReliefSet);
    return true;
}

void ApplyStlZeroShift(bool shift) {
    TReliefHeader h{};
    if (!ReadWorkReliefHeader(h)) return;
    if (shift) {
        // zmax counts height steps of dz, so s is the height of the top above z0. With zmax 2000,
        // dz 0.01 and z0 5, s is 20: the name records the old top, 25, and z0 becomes -20, which
        // puts the top at 0. The name must be made before z0 is overwritten.
        const f32 s = f32(h.zmax) * h.dz;
        h.name = StlZeroShiftName(h.z0 + s);
        h.z0 = -s;
    } else {
        h.name = kStlUnshiftedName;
    }
    WriteReliefHeaderFile(CurrentReliefFile, h);
    if (shift) EnsureZSignMode();
}

void AskStlZeroShift() {
    TReliefHeader h{};
    // Read here just to find out whether there is a relief to ask about; the shift reads its own
    // copy of the header.
    if (!ReadWorkReliefHeader(h)) return;
    ApplyStlZeroShift(AskQuestion(StlText(kMsgStlZeroQuestion)));
}

bool ImportStlRelief(const std::string& name) {
    TStlImport run;
    // Both are remembered before the first preview, which moves the view to the model's cube. A
    // cancelled dialog puts them back.
    run.viewBox = LayoutLimits;
    const TExtent2D viewBefore = ViewBox;
    std::string file = name;
    if (file.empty()) file = ChooseExchangeFile(kStlImportFolderRecord, ".STL", 0);
    CamError = 0;
    if (file.empty()) return false;
    run.fileName = file;
    if (!ReadStlForImport(run)) return false;
    // Loaded after the scaling, so that the buffered triangles and run.centre are of the same
    // size.
    run.previewCount = LoadStlPreviewTriangles(kStlTriangleFile, run.preview);
    const bool accepted = StlOrientationDialog(run);
    // The buffer can be large and has served its purpose, so its memory is given up before the
    // rasterising starts.
    run.preview.clear();
    run.preview.shrink_to_fit();
    // The preview's files go whether the dialog was accepted or not.
    EraseIfExists(kStlPreviewTriangles);
    EraseIfExists(kStlPreviewRelief);
    if (!accepted) {
        LayoutLimits = run.viewBox;
        ViewBox = viewBefore;
        ZoomToBox(viewBefore);
        Redraw(std::string(), kModeReliefSet);
        return false;
    }
    return RasterizeStlToRelief(run);
}

// ---- IGES and VDA through a converter ---------------------------------------------

std::string ConverterProgramPath() {
    ShortString<255> path;
    // The record is a Pascal short string: one length byte and up to 255 characters, hence 256
    // bytes. SetConverterProgramPath writes the same layout.
    ReadParamRecord(kConverterProgramRecord, &path, 256);
    return path.Str();
}

void SetConverterProgramPath(const std::string& path) {
    ShortString<255> p(path);
    WriteParamRecord(kConverterProgramRecord, &p, 256);
}

std::vector<std::string> ConverterArguments(const std::string& program, const std::string& file) {
    std::string os;
    // The name is passed in the system's form, or as it stands when it cannot be converted. It is
    // one element of its own, so blanks in it do not split it.
    const std::string argument = sys::ToOsPath(file, false, os) == 0 ? os : file;
    return {program, argument};
}

void ConvertAndImportMesh(const std::string& extension) {
    const std::string program = ConverterProgramPath();
    if (program.empty()) return;
    const std::string file = ChooseExchangeFile(kStlImportFolderRecord, extension, 0);
    if (file.empty()) return;
    RunProgramAndWait(ConverterArguments(program, file), 1);
    // The name of the converter's output is not known here, so the import gets an empty one and
    // asks with its own file dialog. It has to follow the wait, or the file might not be there to
    // choose.
    ImportStlRelief(std::string());
    CreateEmptyFile(kSecondReliefFile);
}

void ChooseConverterProgram() {
    std::string file;
    SelectFile(std::string(), ".*", TFileKind(10), TFileDialogMode(0), file);  // any file: converters are executables of any name
    // An empty answer keeps the program chosen before.
    if (!file.empty()) SetConverterProgramPath(file);
}

void IgesVdaImportMenu() {
    const std::string program = ConverterProgramPath();
    // One state serves the three entries that start the converter and depends on whether a program
    // is set. The fourth entry, which chooses the program, has a fixed state and so does not
    // depend on it.
    const i16 state = program.empty() ? 19 : 17;
    static ShortString<39> lines[11];
    // Filled anew on each call: five consecutive messages, 2376 to 2380, then six blank lines.
    for (int k = 0; k < 11; ++k) lines[k] = k < 5 ? StlText(i16(kMsgConverterText1 + k)) : std::string();
    TMenuList m;
    InitMenuList(m);
    m.X = i16(RightColumnLeft);
    m.Y = i16(ViewTop + 32);
    m.Title = "Mastercam " + StlText(kMsgConverterImport);
    m.PictureName = kConverterPicture;
    m.PictureWidth = 247;
    m.PictureHeight = 44;
    m.TextLines = lines;
    const std::string import = StlText(kMsgConverterImport);
    m.Captions[0] = import + " IGES";
    m.Captions[1] = import + " VDA";
    m.Captions[2] = import + " " + StlText(kMsgConverterAlone);
    m.Captions[3] = program.empty() ? StlText(kMsgNoConverter) : program;
    m.Keywords[0] = "IMPORT";
    m.Keywords[1] = "IMPORT";
    m.Keywords[2] = "MasterCamIcon";
    m.Keywords[3] = "MasterCamIcon";
    m.States[0] = m.States[1] = m.States[2] = state;
    m.States[3] = 33;
    m.Result = 1;
    RunMenuList(m);
    switch (m.Result) {
    case 1: ConvertAndImportMesh(".IGS"); break;
    case 2: ConvertAndImportMesh(".VDA"); break;
    case 3:
        // Starts the converter without a file, and no import follows.
        if (!program.empty()) RunProgramAndWait(std::vector<std::string>{program}, 1);
        break;
    case 4: ChooseConverterProgram(); break;
    default: CamError = 0; break;
    }
    if (m.Result >= 1) UpdateWindowTitle(f32(kSicTitleValue));
}

// ---- Scanner point files -------------------------------------------------------------

bool ScanPointFileToRelief(const std::string& name) {
    ReadScanPointFile(name, kScanReliefFile);
    if (CamError != 0 || CheckReliefFile(kScanReliefFile) != TReliefCheck::Ok) {
        EraseIfExists(kScanReliefFile);
        // The user is told by the message below, so both states are cleared and the failure does
        // not carry over into the next command.
        CamError = 0;
        ReliefIoState = 0;
        ShowInfo(StlText(kMsgScanImportFailed));
        return false;
    }
    // Comes only after the scanned relief has passed its check. From here on a failure has to
    // bring the old relief back from the backup, as the branch below does.
    RenameReliefToBak();
    // The export turns the heights over in the same way, so a relief written out and read in again
    // comes back the right way up.
    TransformReliefRows(kScanReliefFile, CurrentReliefFile, kInvertHeights);
    if (CamError != 0 || CheckReliefFile(CurrentReliefFile) != TReliefCheck::Ok) {
        RestoreReliefFromBak();
        CamError = 0;
        ReliefIoState = 0;
        ShowInfo(StlText(kMsgScanImportFailed));
        return false;
    }
    // Works on the heights already turned over, and comes before the relief is taken as the base,
    // so that the base is the finished relief.
    RescanReliefRange(CurrentReliefFile);
    // The points brought in: what the rebuilds from objects start from.
    TakeReliefAsBase();
    return true;
}

void ImportScanPointData() {
    const std::string name = ChooseExchangeFile(kStlImportFolderRecord, ".DAT", 0);
    if (name.empty()) return;
    ScanPointFileToRelief(name);
    // Redraws after a failure as well, which then shows the old relief.
    Redraw(std::string(), kModeReliefSet);
}

void ReliefToScanPointFile(const std::string& name) {
    if (!ReliefFileUsable(CurrentReliefFile)) {
        ShowErrorNumber(u16(kMsgNoUsableRelief));
        return;
    }
    // The turned-over copy goes to the scratch relief, so the working relief itself is not changed
    // by an export.
    TransformReliefRows(CurrentReliefFile, kScanReliefFile, kInvertHeights);
    if (CamError != 0) return;
    // The earlier state is set aside and cleared, so that what ReliefIoState holds after the
    // output stems from this write. ReliefWriteSaid gets the earlier one.
    const i16 state = ReliefIoState;
    ReliefIoState = 0;
    OutputScanPointFile(kScanReliefFile, name);
    ReliefWriteSaid(state);
}

void ExportScanPointData() {
    const std::string name = ChooseExchangeFile(kReliefExportFolderRecord, ".DAT", 1);
    if (name.empty()) return;
    ReliefToScanPointFile(name);
}

}  // namespace quor
