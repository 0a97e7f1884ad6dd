/*
 * Takes the inlay commands up to the point where milling starts. The two milling commands prepare
 * the selected contours, remember them as the source, let a form fill in the parameters and tools,
 * and pass everything to the kernel once the form is accepted. The offset command has no form: it
 * corrects VekAR1.TMP twice by way of two work files and adds the result to the current layer.
 * CamError carries a failure from one step to the next.
 */
#include "cycles/InlayCommands.h"

#include "cycles/ContourMilling.h"
#include "cycles/ContourMillingDialog.h"
#include "cycles/InlayDialog.h"
#include "cycles/Inlays.h"
#include "drawing/DataCheckDialog.h"
#include "drawing/RedrawCommands.h"
#include "drawing/SelectionCommands.h"
#include "drawing/SelectionState.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/view/ViewDraw.h"
#include "toolpath/CamErrors.h"
#include "toolpath/CamInput.h"
#include "toolpath/CorrectionInterface.h"
#include "toolpath/PathParams.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr const char* kInlayCommandInput = "VekAR1.TMP";
constexpr const char* kInlayCommandFirst = "VekAR10.TMP";
constexpr const char* kInlayCommandSecond = "VekAR11.TMP";
constexpr i16 kInlayCommandRedraw = 2;

// Writing zero records without appending leaves an existing but empty file, so no path of an
// earlier run can be counted as a new result.
void InlayCommandEmpty(const std::string& name) {
    WriteRecordsAside(name, sizeof(TVectorRecord), nullptr, 0, false);
}

}  // namespace

void InlayOffsetToLayer(f32 x) {
    HideMouseCursor();
    TPathParams rec7 = ReadPathParams();
    rec7.GL = 0;
    InlayCommandEmpty(kInlayCommandFirst);
    CamError = 0;
    CorrectAndBuildPath(kInlayCommandInput, kInlayCommandFirst, kInlayMarkColour, x, x, rec7);
    // A file with a single record holds no path, so the second correction needs at least two
    // records and CamError still at 0.
    if (CamError == 0 && CountVectorRecords(kInlayCommandFirst) > 1) {
        rec7.GL = 1;
        InlayCommandEmpty(kInlayCommandSecond);
        // Starts from the first result, on the other side and with twice the distance: for x = 3
        // the path goes 3 one way and 6 back, ending 3 beyond the source contour.
        CorrectAndBuildPath(kInlayCommandFirst, kInlayCommandSecond, 8, 2.0f * x, 2.0f * x, rec7);
        DrawVectorFile(kInlayCommandFirst, 0, kInlayMarkColour, 0);
        if (CamError == 0 && CountVectorRecords(kInlayCommandSecond) > 1) {
            TransferVectorFile(kInlayCommandSecond, CurrentLayerFile(), kTransferDraw, CurrentLayerColor());
            CountCurrentLayerRecords();
        }
    }
    if (CamError > 0) ReportCamError();
}


void BuildInlayMenu(TMenuList& list) {
    InitMenuList(list);
    list.X = CursorPosX;
    list.Y = i16(CursorPosY - 32);
    list.Title = MessageText(kMsgInlayTitle, 20);
    list.Captions[0] = MessageText(kMsgShoulderInlayTitle, 39);
    list.Captions[1] = MessageText(kMsgClearingInlayTitle, 39);
    list.Keywords[0] = "_IntarsieSchult";
    list.Keywords[1] = "_IntarsieAbr";
    list.Result = 1;
}

void InlayMenuCommand() {
    TMenuList list;
    BuildInlayMenu(list);
    RunMenuList(list);
    if (list.Result == 1) ShoulderInlay();
    else if (list.Result == 2) ClearingInlay();
    else CamError = 0;
}

void ShoulderInlay() {
    if (!EnsureCheckedSelection()) return;
    if (!ConfirmDataCleanup(kInlayCommandInput, kSelectionWorkColour, kCleanupFlagsMilling)) return;
    // Taken before the milling, because MillShoulderInlay clears the selection and puts it back
    // from this source.
    const TMillingSource source = TakeMillingSource();
    TCamCycleParams p{};
    TToolRecord toolA{}, toolB{};
    u8 result = 0;
    ShoulderInlayDialog(p, toolA, toolB, result);
    if (result != kMillingAccepted) return;
    HideMouseCursor();
    MillShoulderInlay(p, toolA, toolB, source);
}

void ClearingInlay() {
    CamError = 0;
    // Read before PrepareCamInput, so that MillClearingInlay can restore the state the command
    // started with.
    const bool hadSelection = SelectionPresent;
    PrepareCamInput();
    if (CamError != 0) {
        CamError = 0;
        RedrawScreen(kInlayCommandRedraw);
        return;
    }
    const TMillingSource source = TakeMillingSource();
    TCamCycleParams p{};
    TToolRecord tool{};
    // Starts as cancelled: if the cleanup is declined, the form is skipped and the command still
    // runs through the common ending below.
    u8 result = kMillingCancelled;
    if (ConfirmDataCleanup(kInlayCommandInput, kSelectionWorkColour, kCleanupFlagsMilling))
        ClearingInlayDialog(p, tool, result);
    if (result == kMillingAccepted) {
        HideMouseCursor();
        MillClearingInlay(p, tool, source, hadSelection);
    }
    ClearPromptArea();
    CamError = 0;
    RedrawScreen(kInlayCommandRedraw);
}

}  // namespace quor
