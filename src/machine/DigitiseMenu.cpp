/*
 * Runs the operator's side of a surface scan and the two dialogs that edit the probing limits.
 * DigitiseMenu reads the stored limits once, connects the machine and then loops over a list menu.
 * The limits dialog, the taught corners and the scan all work on that one copy. During a scan
 * ScanProbeGrid gets DigShowField and DigShowPoint as callbacks, so drawing stays here and the
 * probing elsewhere. The copy is written back only after the machine is closed.
 * EditProbeFollowSettings does its own read, dialog and write, without a machine.
 */
#include "machine/DigitiseMenu.h"

#include <algorithm>
#include <array>
#include <string>

#include "drawing/RedrawCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/base/RealText.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewDraw.h"
#include "machine/JogPositionDialog.h"
#include "machine/MachineOps.h"
#include "machine/MachinePositions.h"
#include "machine/SurfaceProbing.h"
#include "ui/ParamDialog.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

std::string DigText(i16 n) { return MessageText(n, -kMessageTextLength); }

// Colours of the scan: the field, the marks and the prompt texts.
constexpr i16 kDigitiseColour = 12;
constexpr i16 kDigitiseTextBack = 261;

// The zoom must come before the outline: the five strokes are drawn in whatever view is current,
// so drawing first would leave them at the old scale.
void DigShowField(const TProbeLimits& l) {
    ClearPromptArea();
    ShowInfoLine(0,
                 DigText(kMsgDigitiseField) + StrReal(l.LeftX, 0, 3) + "  y0=" + StrReal(l.BottomY, 0, 3) +
                     "  x1=" + StrReal(l.RightX, 0, 3) + "  y1=" + StrReal(l.TopY, 0, 3),
                 kDigitiseTextBack, kDigitiseColour);
    TExtent2D box{};
    // The corners may be stored in either order, so the box is sorted here. LeftX 80 and RightX 20
    // give a box from 20 to 80.
    box.min = TQ2RRecord{1, std::min(f32(l.LeftX), f32(l.RightX)), std::min(f32(l.BottomY), f32(l.TopY))};
    box.max = TQ2RRecord{5, std::max(f32(l.LeftX), f32(l.RightX)), std::max(f32(l.BottomY), f32(l.TopY))};
    // A field without width or height is not zoomed to; its outline is still drawn, as a line or a
    // point, in the present view.
    if (box.max.x > box.min.x && box.max.y > box.min.y) ZoomToBox(box);
    SetPenColorCode(kDigitiseColour);
    ViewMoveTo(l.LeftX, l.BottomY);
    ViewLineTo(l.RightX, l.BottomY);
    ViewLineTo(l.RightX, l.TopY);
    ViewLineTo(l.LeftX, l.TopY);
    ViewLineTo(l.LeftX, l.BottomY);
}

void DigShowPoint(f32 x, f32 y, f32 z) {
    SetPenColorCode(kDigitiseColour);
    DrawPointMark(6, x, y);
    CellTextPlain(1, 2,
                  DigText(kMsgDigitisePoint) + StrReal(x, 0, 3) + "  py=" + StrReal(y, 0, 3) + "  pz=" + StrReal(z, 0, 3),
                  kDigitiseTextBack, kDigitiseColour);
}

// A corner taught with the jog dialog. With a reversed machine axis the
// other field coordinate is the one the machine's corner stands for.
void DigTeachCorner(TMachineSetup& setup, TProbeLimits& l, bool lowerLeft) {
    // A lower-case axis letter marks the reversed axis. Teaching the lower left with AxisLetterX
    // 'x' makes lowerLeft != flipX false, so x refers to RightX; the depth does not swap and
    // follows lowerLeft alone.
    const bool flipX = setup.AxisLetterX == 'x', flipY = setup.AxisLetterY == 'y';
    f32& x = (lowerLeft != flipX) ? l.LeftX : l.RightX;
    f32& y = (lowerLeft != flipY) ? l.BottomY : l.TopY;
    f32& depth = lowerLeft ? l.LowDepth : l.HighDepth;
    // The dialog starts from the corner's present values. As x, y and depth are references into
    // the limits, the three assignments after it store the result directly.
    TVectorRecord point = MakeRecord(12, x, y, depth);
    EnterPositionXYZ(setup, point);
    x = point.x;
    y = point.y;
    depth = point.value;
}

// The scan and, when it ran to its end, the relief. True when the menu ends.
bool DigStartScan(TMachineSetup& setup, TProbeLimits& l) {
    TProbeScanView view;
    view.showField = DigShowField;
    view.showPoint = DigShowPoint;
    // An empty field, a grid that is too large or a file failure returns false, so the menu comes
    // back and the limits can be corrected. Esc and a machine error end the menu without building
    // a relief from a partial scan.
    const TProbeScanEnd end = ScanProbeGrid(setup, l, view);
    switch (end) {
    case TProbeScanEnd::EmptyField: ShowError(DigText(kMsgDigitiseEmptyField)); return false;
    case TProbeScanEnd::GridTooLarge:
        ShowError(DigText(kMsgDigitiseTooLarge1) + "\r\n" + DigText(kMsgDigitiseTooLarge2));
        return false;
    case TProbeScanEnd::FileFailed: ShowError(DigText(kMsgDigitiseFileFailed)); return false;
    case TProbeScanEnd::Escaped:
    case TProbeScanEnd::MachineError: return true;
    case TProbeScanEnd::Completed: break;
    }
    const TProbeReliefEnd built = ProbeGridToRelief();
    // A failed relief is reported, but the screen is still redrawn and the menu still ends,
    // because the scan itself is done.
    if (built != TProbeReliefEnd::Built)
        ShowError(DigText(kMsgDigitiseNoRelief) + "\r\n" + ProbeReliefEndName(built));
    RedrawDefault();  // mode 7: the working relief
    return true;
}

void DigFieldRow(TParamField& f, i16 label, f32 value, f32 lo, f32 hi) {
    SetParamField(f, DigText(label), value, 'S', lo, hi, 8, 3);
}

}  // namespace

void DigitiseMenuList(TMenuList& list, i16 mouseX, i16 mouseY) {
    InitMenuList(list);
    list.X = mouseX;
    // Kept on the screen near the top edge: mouseY 100 gives 68, mouseY 20 gives 0 instead of -12.
    list.Y = i16(std::max(0, mouseY - 32));
    list.Title = DigText(kMsgDigitiseTitle);
    // The order is tied to the switch in DigitiseMenu, where entry k here arrives as Result k + 1.
    static constexpr i16 kEntries[kDigitiseMenuEntries] = {kMsgDigitiseLimits, kMsgDigitiseLowerLeft,
                                                           kMsgDigitiseUpperRight, kMsgDigitiseStart};
    for (int k = 0; k < kDigitiseMenuEntries; ++k) {
        list.Captions[std::size_t(k)] = DigText(kEntries[k]);
        list.States[std::size_t(k)] = 1;
    }
}

bool ProbeLimitsDialog(TProbeLimits& l) {
    std::array<TParamField, kParamOutputRecord> f{};
    DigFieldRow(f[0], kMsgLimitsLeft, l.LeftX, -10000, 10000);
    DigFieldRow(f[1], kMsgLimitsBottom, l.BottomY, -10000, 10000);
    DigFieldRow(f[2], kMsgLimitsRight, l.RightX, -10000, 10000);
    DigFieldRow(f[3], kMsgLimitsTop, l.TopY, -10000, 10000);
    DigFieldRow(f[4], kMsgLimitsResolutionX, l.ResolutionX, 0.01f, 99.999f);
    DigFieldRow(f[5], kMsgLimitsResolutionY, l.ResolutionY, 0.01f, 99.999f);
    DigFieldRow(f[6], kMsgLimitsMinPath, l.MinPath, 0.1f, 99.999f);
    DigFieldRow(f[7], kMsgLimitsMaxPath, l.MaxPath, 0.1f, 99.999f);
    // Result 3 is the cancel; leaving before the first assignment keeps the caller's limits as
    // they were.
    if (ParamDialogPlain(DigText(kMsgProbeLimitsTitle), f, 8) == 3) return false;
    l.LeftX = f[0].Value;
    l.BottomY = f[1].Value;
    l.RightX = f[2].Value;
    l.TopY = f[3].Value;
    l.ResolutionX = f[4].Value;
    l.ResolutionY = f[5].Value;
    l.MinPath = f[6].Value;
    l.MaxPath = f[7].Value;
    // The rows check each path only against its own range, so the relation between the two has to
    // be restored after both are taken over.
    KeepMaxPathAboveMin(l);
    return true;
}

bool ProbeFollowDialog(TProbeLimits& l) {
    std::array<TParamField, kParamOutputRecord> f{};
    DigFieldRow(f[0], kMsgFollowReferenceX, l.ReferenceX, -9999, 9999);
    DigFieldRow(f[1], kMsgFollowReferenceY, l.ReferenceY, -9999, 9999);
    // One resolution is edited here, ResolutionX; ResolutionY keeps its value.
    DigFieldRow(f[2], kMsgFollowResolution, l.ResolutionX, 0.01f, 99.999f);
    DigFieldRow(f[3], kMsgFollowMinPath, l.MinPath, 0.1f, 99.999f);
    DigFieldRow(f[4], kMsgFollowMaxPath, l.MaxPath, 0.1f, 99.999f);
    DigFieldRow(f[5], kMsgFollowValue, l.FollowValue, 0.1f, 99.999f);
    if (ParamDialogHelp(DigText(kMsgFollowTitle), f, 6, kProbeFollowPicture, kProbeFollowPictureWidth,
                        kProbeFollowPictureHeight) == 3)
        return false;
    l.ReferenceX = f[0].Value;
    l.ReferenceY = f[1].Value;
    l.ResolutionX = f[2].Value;
    l.MinPath = f[3].Value;
    l.MaxPath = f[4].Value;
    l.FollowValue = f[5].Value;
    KeepMaxPathAboveMin(l);
    return true;
}

void EditProbeFollowSettings() {
    TProbeLimits l = ReadProbeLimits();
    if (ProbeFollowDialog(l)) WriteProbeLimits(l);
}

void DigitiseMenu(TMachineSetup& setup) {
    TProbeLimits limits = ReadProbeLimits();
    // Cleared first, so that the test after the connection sees only an error of this connection.
    MachineErrorState = 0;
    ReconnectZrk(setup);
    if (MachineErrorState != 0) {
        MachineCloseAndReport(setup);
        return;
    }
    bool ended = false;
    while (!ended) {
        i16 mx = 0, my = 0;
        ReadMouse(mx, my);
        TMenuList list;
        DigitiseMenuList(list, mx, my);
        RunMenuList(list);
        CamError = 0;
        // A Result outside 1 to 4 means that no entry was chosen and closes the menu. The break
        // leaves the loop, so the closing and writing below still happen.
        if (list.Result < 1 || list.Result > kDigitiseMenuEntries) break;
        // Entries 2 to 4 move the machine and need the ZRK type; the limits dialog works without
        // it.
        if (list.Result >= 2 && !IsZrkMachine(setup)) break;
        switch (list.Result) {
        case 1: ProbeLimitsDialog(limits); break;
        case 2: DigTeachCorner(setup, limits, true); break;
        case 3: DigTeachCorner(setup, limits, false); break;
        case 4: ended = DigStartScan(setup, limits); break;
        default: break;
        }
        CamError = 0;
    }
    MachineCloseAndReport(setup);
    // Reached on each way out after a successful connection, so edited limits and taught corners
    // are kept even when the scan was stopped.
    WriteProbeLimits(limits);
}

void DigitiseSurfaceCommand(TMachineWindow& window, i16) {
    // The copy keeps the forced machine type, and whatever the menu changes in the setup, out of
    // the window's own setup.
    TMachineSetup copy = window.setup;
    copy.MachineType = kMachineZrk;
    DigitiseMenu(copy);
}

}  // namespace quor
