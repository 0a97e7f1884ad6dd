/*
 * Projects vector files onto the working relief and runs the command loop around that.
 * ReliefBodyModule looks up the code just read in a table and calls the row's handler with the
 * shared settings record; codes without a row do nothing. A projection checks the relief and the
 * source first, then asks for the tool, and only then touches the result files, gathering depth,
 * unset points and a stop request over the files in one run record. Moving the source works out a
 * shift from the menu entry and rewrites the source files with it. Errors travel through CamError,
 * which the loop clears after each command.
 */
#include "projection/ReliefBodyCommands.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cycles/SnapInputCommands.h"
#include "drawing/LayerQueries.h"
#include "drawing/RedrawCommands.h"
#include "drawing/VectorExtents.h"
#include "drawing/ViewCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/base/RealText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "foundation/view/ViewFurniture.h"
#include "platform/Backend.h"
#include "platform/PascalFile.h"
#include "projection/ProjectionBodyDisplay.h"
#include "projection/ProjectionSeams.h"
#include "projection/ProjectionServices.h"
#include "projection/ProjectionSettingsDialog.h"
#include "projection/ProjectionWorkspace.h"
#include "projection/ReliefPathProjection.h"
#include "relief/PicturesToReliefCommands.h"
#include "relief/ProfilePaths.h"
#include "relief/ReliefFileCommands.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "relief_workspace/ReliefExchangeMenus.h"
#include "relief_workspace/ReliefMillingCommands.h"
#include "shell/MainLoop.h"
#include "shell/MenuBar.h"
#include "shell/PLayerFiles.h"
#include "shell/ReadCommand.h"
#include "shell/SettingsMenu.h"
#include "ui/InputLine.h"
#include "ui/MenuLists.h"
#include "ui/NumberFormat.h"
#include "ui/PointInput.h"
#include "toolpath/PathBlocks.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr u8 kReliefBodyRedrawMode = 7;
constexpr i16 kReliefCentreColour = 14, kRbcReferenceColour = 12;
constexpr f64 kLeastShift = 0.001;
constexpr TCommandCode kReliefBodyBack = 9900;

std::string RbcMsg(i16 n) { return ReliefBodyText(n); }

// The view is redrawn first and the projection source after it, so that the source lies on top.
// The callback is a plain function pointer, so the lambdas passed in cannot capture anything.
void RedrawBodyView(const TProjectionSettings& s, void (*view)(u8 mode)) {
    view(kReliefBodyRedrawMode);
    DrawProjectionSource(s.source);
}

// The result files a run writes (the graphic source only PLayer0).
std::vector<int> RunResultLayers(const TProjectionSettings& s) {
    std::vector<int> n;
    const int last = s.source == kSourceGraphic ? 0 : kLastProjectionLayer;
    for (int k = 0; k <= last; ++k) n.push_back(k);
    return n;
}

// Mode 1: the result copied into VekAR1.TMP, which is then projected into
// the emptied result; false when there is no result to take.
bool TakeResultAsSource(const std::string& result) {
    // A missing result is created empty, so the file exists afterwards even though there is
    // nothing to project.
    if (!sys::FileExists(result)) {
        CreateEmptyFile(result);
        return false;
    }
    // The result is both input and output of a repeated projection, so it must be copied away
    // before it is emptied; the other order would lose it.
    TransferVectorFile(result, kProjectionExportFile, kTransferReplace, CurrentLayerColor());
    CreateEmptyFile(result);
    return true;
}

}  // namespace

std::string ReliefBodyText(i16 n) {
    std::string s = MessageText(n, -39);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string WorkReliefPath() {
    std::string name;
    WorkReliefName(name);
    return name;
}

void ReportUnsetPoints(i32 count) {
    if (count <= 0) return;
    ShowInfo(RbcMsg(kMsgReliefUnsetPoints) + " " + std::to_string(count) + "\r\n" +
             RbcMsg(kMsgReliefUnsetPoints2));
}

// The refusals before the run leave the result files as they were; only a run stopped on the way
// empties them.
bool ReliefProjection(TProjectionSettings& s, i16 mode) {
    TExtent3D extent{};
    WorkReliefExtent(extent, true);
    if (!ReliefZRangeWarning(extent)) {
        CamError = 1;
        return false;
    }
    const std::string relief = WorkReliefPath();
    if (!ReliefFileUsable(relief) || !ProjectionSourceExists(u8(mode), s.source)) {
        ShowErrorNumber(kMsgProjNoData);
        return false;
    }
    // The relief is read by its header: a file whose structure does not
    // match it is refused before anything is written.
    if (CheckReliefFile(relief) != TReliefCheck::Ok) {
        ShowError(MessageText(kMsgDamagedRelief, 39) + "\r\n" + relief);
        CamError = 1;
        return false;
    }
    // The answer starts as go, so the run is given up here only when it comes back as stop.
    u8 answer = kToolDialogGo;
    ProjectionToolDialog(u8(mode), s, 3, false, answer);
    if (answer == kToolDialogStop) return false;
    ApplyDepthOffset(s, u8(mode));
    // Projecting the sources starts the greatest depth afresh, while projecting the results again
    // keeps the depth reached so far.
    if (mode == 0) s.zMax = 0;
    // The steps must be settled before the project lambda below reads stepX and stepY from the
    // record.
    RaiseProjectionSteps(reinterpret_cast<u8*>(&s));
    StartStopwatch();
    s.runMark = 0;

    TReliefHeader header{};
    ReadReliefHeaderFile(relief, header);
    // One run record serves all files of the run, so the greatest depth and the unset points cover
    // the whole projection and not just the last layer.
    TReliefBodyRun run;
    const bool zSign = ZSignMode != 0;
    auto project = [&](const std::string& from, const std::string& into, f32 depth) {
        ProjectOntoRelief(from, into, relief, header, zSign, s.stepX, s.stepY, depth, run);
    };
    if (s.source == kSourceGraphic) {
        const std::string result = PLayerTmpName(0);
        if (mode == 1) {
            if (TakeResultAsSource(result)) project(kProjectionExportFile, result, s.depth);
        } else {
            // A graphic without a tool header of its own gets one from the current layer and the
            // record. It has to be written before the projection, as it belongs at the head of the
            // result.
            if (HasToolHeader(kGraphicSourceFile)) {
                CreateEmptyFile(result);
            } else {
                WriteProjectionHeader(i16(CurrentLayer), true, result, kReliefBodyCode, s.depth, s.value46,
                                      s.cornerRadius);
            }
            project(kGraphicSourceFile, result, s.depth);
        }
        DeletePLayerFiles(1);
    } else {
        // The loop ends at the first stop. These files are projected with a fixed depth of 1,
        // whereas the graphic uses the record's depth.
        for (int n = 0; n <= kLastProjectionLayer && !run.stop; ++n) {
            const std::string result = PLayerTmpName(n);
            if (mode == 1) {
                if (TakeResultAsSource(result)) project(kProjectionExportFile, result, 1.0f);
            } else {
                // The result is emptied even when the layer has no source file, so that nothing
                // from an earlier run survives in it.
                CreateEmptyFile(result);
                if (sys::FileExists(WLayerTmpName(n))) project(WLayerTmpName(n), result, 1.0f);
            }
        }
    }
    if (run.stop) {
        // A stopped run leaves no partial result.
        for (int n : RunResultLayers(s)) CreateEmptyFile(PLayerTmpName(n));
        CamError = 1;
        return false;
    }
    // After a first run to 3.2, a repeated projection reaching 2.5 leaves 3.2 standing; projecting
    // the sources again starts from 0 and gives 2.5.
    const f32 before = s.zMax;
    const f32 zMax = std::max(before, run.maxDepth);
    s.zMax = zMax;
    ShowZMax(zMax);
    ShowElapsedTime();
    ReportUnsetPoints(run.unsetPoints);
    // A run marked as failed has still updated zMax and shown its reports; the return value passes
    // the failure on.
    return !run.failed;
}

// ---- Moving the source over the relief ---------------------------------------------------

void VectorShift(i16 entry, const TVectorShiftInput& in, f64& dx, f64& dy) {
    dx = 0;
    dy = 0;
    switch (entry) {
    case 1:
        if (in.typed >= 2) {
            // Typed values are a target for the reference corner: 100, 50 with the corner at 20,
            // 10 gives a shift of 80, 40.
            dx = in.a - in.refX;
            dy = in.b - in.refY;
        } else {
            dx = in.cursorX - in.refX;
            dy = in.cursorY - in.refY;
        }
        break;
    case 2:
        if (in.typed >= 2) {
            // Here the typed values are the shift itself, wherever the source lies.
            dx = in.a;
            dy = in.b;
        } else {
            dx = in.cursorX - in.refX;
            dy = in.cursorY - in.refY;
        }
        break;
    case 3: dx = in.typed >= 1 ? in.a : in.cursorX - in.refX; break;
    // The single typed value is in a, although it is meant for Y.
    case 4: dy = in.typed >= 1 ? in.a : in.cursorY - in.refY; break;
    case 5:
        // The relief's centre is itself the shift, so whatever lay at the origin lands on that
        // centre, and the source keeps its offset from the origin.
        dx = in.reliefCx;
        dy = in.reliefCy;
        break;
    case 6:
        // Centre onto centre: a source centred at 30, 20 and a relief at 50, 50 give a shift of
        // 20, 30.
        dx = in.reliefCx - in.sourceCx;
        dy = in.reliefCy - in.sourceCy;
        break;
    default: break;
    }
}

namespace {

void MarkWorldPoint(f64 x, f64 y, i16 colour) {
    i16 sx = 0, sy = 0;
    WorldToScreen(f32(x), f32(y), sx, sy);
    DrawCrossMark(sx, sy, colour);
}

std::string ShiftField(const char* label, f64 v) { return label + FormatReal(8, 3, f32(v)); }

// The coordinates the status line shows for the entry.
std::string ShiftStatus(i16 entry, const TVectorShiftInput& in) {
    // These are the same differences VectorShift takes for the cursor, so the status line shows
    // the shift a click there would give before snapping.
    const f64 ox = in.cursorX - in.refX, oy = in.cursorY - in.refY;
    switch (entry) {
    case 1: return ShiftField("x=", in.cursorX) + ShiftField(" y=", in.cursorY);
    case 2: return ShiftField("dx=", ox) + ShiftField(" dy=", oy);
    case 3: return ShiftField("dx=", ox);
    default: return ShiftField("dy=", oy);
    }
}

// Entries 1..4: the typed text or the cursor; false after Esc.
bool AskShiftPoint(i16 entry, TVectorShiftInput& in) {
    // Indexed by entry - 1, so the entry must lie between 1 and 4; VectorPosition keeps to that.
    static const u16 kPrompts[] = {kRawMsgPlacePoint, kRawMsgShiftBoth, kRawMsgShiftX, kRawMsgShiftY};
    ShowPrompt(MessageTextRaw(kPrompts[entry - 1]));
    MarkWorldPoint(in.reliefCx, in.reliefCy, kReliefCentreColour);
    MarkWorldPoint(in.refX, in.refY, kRbcReferenceColour);
    // The click that chose the menu entry must be over, and waiting keys dropped, before the
    // button code is reset; otherwise they could be taken as the answer to this prompt.
    WaitMouseRelease();
    ClearKeyBuffer();
    ButtonCode = 0;
    ShortStr text;
    // NaN is unequal to every number, so the first pass always shows the status line, even with
    // the cursor at 0, 0.
    f32 seenX = NAN, seenY = NAN;
    do {
        EditInputLine(text);
        // Without a backend no button could end the loop, so it is ended here with a code that
        // counts as a cancel.
        if (!ActiveBackend()) ButtonCode = 4;
        const f32 cx = CursorRec.x, cy = CursorRec.y;
        if (cx != seenX || cy != seenY) {
            seenX = cx;
            seenY = cy;
            in.cursorX = cx;
            in.cursorY = cy;
            ShowStatusText(ShiftStatus(entry, in));
        }
    } while (ButtonCode == 0);
    if (ButtonCode != 2) return false;
    TQ2RRecord cursor{};
    // The snapped point replaces the raw cursor position only once the input is confirmed.
    SnapMousePoint(cursor);
    in.cursorX = cursor.x;
    in.cursorY = cursor.y;
    TParsedPoints points{};
    i16 count = 0;
    // Empty input leaves the count at 0, which makes VectorShift use the cursor.
    if (!text.Str().empty()) ParseCoordinates(text.Str(), points, 0, count);
    in.typed = count;
    in.a = points.p[0].x;
    in.b = points.p[0].y;
    return true;
}

}  // namespace

// Shows the six ways to move the source, works out the shift and rewrites the source files. A
// cancelled point leaves the shift at zero, so the files stay untouched and only the prompt is
// cleared.
void VectorPosition(TProjectionSettings& s) {
    TMenuList list;
    InitMenuList(list);
    i16 mx = 0, my = 0;
    ReadMouse(mx, my);
    list.X = mx;
    list.Y = i16(my - 32);
    list.Title = RbcMsg(kMsgVectorPositionTitle);
    const i16 texts[] = {kMsgVectorPositionEntry1, kMsgVectorPositionEntry2, kMsgVectorPositionEntry3,
                         kMsgVectorPositionEntry4, kMsgVectorPositionEntry5, kMsgVectorPositionEntry6};
    for (std::size_t k = 0; k < 6; ++k) list.Captions[k] = RbcMsg(texts[k]);
    list.Result = 1;
    RunMenuList(list);
    const i16 entry = list.Result;
    if (entry < 1 || entry > 6) {
        CamError = 0;
        return;
    }
    TExtent2D source{};
    // For layer sources the reference corner and centre come from the visible layers only, while
    // the shift further down goes to each layer file that exists.
    if (s.source == kSourceGraphic) FileExtent(kGraphicSourceFile, true, source);
    else VisibleLayersExtent(kFamilyWLayers, source);
    TExtent3D relief{};
    WorkReliefExtent(relief, false);
    TVectorShiftInput in;
    in.refX = source.min.x;
    in.refY = source.min.y;
    // Widening to f64 before adding keeps the sum from being rounded to f32; limits of 10 and 30
    // give a centre of 20.
    in.sourceCx = (f64(source.min.x) + source.max.x) / 2;
    in.sourceCy = (f64(source.min.y) + source.max.y) / 2;
    in.reliefCx = (f64(relief.min.x) + relief.max.x) / 2;
    in.reliefCy = (f64(relief.min.y) + relief.max.y) / 2;
    f64 dx = 0, dy = 0;
    if (entry <= 4) {
        if (AskShiftPoint(entry, in)) VectorShift(entry, in, dx, dy);
    } else {
        VectorShift(entry, in, dx, dy);
    }
    // The files are rewritten when either axis moves by at least 0.001: 0.0004 across and 0.5 up
    // is a move, 0.0004 in both is not.
    if (std::fabs(dx) >= kLeastShift || std::fabs(dy) >= kLeastShift) {
        const TVectorRecord centre{};
        const TVectorRecord shift = MakeRecord(0, f32(dx), f32(dy));
        if (s.source == kSourceGraphic) {
            TransformVectorFile(kGraphicSourceFile, centre, shift, 1);
        } else {
            for (int n = 0; n <= kLastProjectionLayer; ++n)
                if (sys::FileExists(WLayerTmpName(n))) TransformVectorFile(WLayerTmpName(n), centre, shift, 1);
        }
        DrawViewBackground();
        RedrawView(kGraphicSourceFile, CurrentViewWindow(), kReliefBodyRedrawMode);
        DrawProjectionSource(s.source);
    }
    // Needed after a cancelled input as well, since AskShiftPoint leaves its prompt standing.
    ClearPromptArea();
}

// ---- The module's loop -------------------------------------------------------------------

namespace {

struct TReliefBodyRow {
    TCommandCode code;
    void (*run)(TProjectionSettings& s);
};

// Each code may appear only once, because the loop does not stop at the first match and would run
// both rows. The results of ReliefProjection are dropped here.
const TReliefBodyRow kReliefBodyRows[] = {
    {1092, [](TProjectionSettings&) { ColourSettingsMenu(); }},
    {1102, [](TProjectionSettings& s) {
         RedrawBodyView(s, [](u8 m) { Redraw(kGraphicSourceFile, m); });
     }},
    {1105, [](TProjectionSettings& s) {
         RedrawBodyView(s, [](u8 m) { RedrawView(kGraphicSourceFile, CurrentViewWindow(), m); });
     }},
    {1106, [](TProjectionSettings& s) {
         RedrawBodyView(s, [](u8 m) { ZoomOutView(kGraphicSourceFile, m); });
     }},
    {1107, [](TProjectionSettings& s) { RedrawBodyView(s, ZoomWindowCommand); }},
    {1111, [](TProjectionSettings& s) {
         RedrawBodyView(s, [](u8 m) { ZoomToExtents(kGraphicSourceFile, m); });
     }},
    {1750, [](TProjectionSettings&) { ReliefRasterInfoCommand(); }},
    {1751, [](TProjectionSettings&) { OpenReliefCommand(); }},
    {1755, [](TProjectionSettings&) { (void)ImportPictureRelief(0); }},
    {1758, [](TProjectionSettings&) { ZSignModeDialog(); }},
    {3301, [](TProjectionSettings&) { ImportRlfCommand(); }},
    {3303, [](TProjectionSettings&) { ReliefExchangeServices.importPointsTm1Lines(); }},
    {3304, [](TProjectionSettings&) { ReliefExchangeServices.importPointsAnyFile(); }},
    {3305, [](TProjectionSettings&) { ImportBffCommand(); }},
    {8718, [](TProjectionSettings& s) { ReliefProjection(s, 0); }},
    {8728, [](TProjectionSettings& s) { ReliefProjection(s, 0); }},
    {8719, [](TProjectionSettings& s) { ReliefProjection(s, 1); }},
    {8791, VectorPosition},
    {8798, [](TProjectionSettings& s) { ProjectionServices.unrollingMenu(s); }},
    {8799, ShowResultIn3DCorner},
};

}  // namespace

void ReliefBodyModule(TProjectionSettings& s) {
    // The constant is an offset within the whole record, so the start of bodyFirst is subtracted
    // to get the index.
    s.bodyFirst[kProjectionRaiseSilently - kProjBodyFirstAt] = 0;
    RedrawView(kGraphicSourceFile, CurrentViewWindow(), kReliefBodyRedrawMode);
    DrawProjectionSource(s.source);
    // Code 0 matches no row, so the first pass only brings the lamp up to date and reads the first
    // command, instead of acting on the one that opened the module.
    CurrentCommand = 0;
    // Back (9900) returns to the workspace, 9998 and 9999 leave it.
    while (CurrentCommand < kLeaveWorkspace && CurrentCommand != kReliefBodyBack) {
        // The code is copied because a handler may change CurrentCommand while the table is still
        // being searched.
        const TCommandCode code = CurrentCommand;
        for (const TReliefBodyRow& r : kReliefBodyRows)
            if (r.code == code) r.run(s);
        // A command may have written or emptied result files, so the lamp's state is worked out
        // from the files again after each one.
        PLayerDataPresent = AnyLayerHasData(kFamilyPLayers) ? 1 : 0;
        DrawPLayerLamp();
        // An error ends with the command that caused it; left set, it would still be there when
        // the next one starts.
        CamError = 0;
        WaitMouseRelease();
        ReadCommand();
    }
    // The record is stored once, whichever command ended the loop, so changes made by the handlers
    // are kept on leaving too.
    StoreProjectionSettings(s);
}

}  // namespace quor
