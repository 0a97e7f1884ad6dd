/*
 * Runs the raster-photo workspace as a command loop of its own inside the main program. Entry
 * saves the palette and relief display mode, switches both to the workspace's own, and prepares
 * the layer files; leaving puts the saved settings back. In between, each command code goes
 * through one dispatch table, and an engraving command that reports success has its path file
 * previewed on the relief. The display choice, the depth and the kind of the last result are
 * shared through RasterPhoto. Two shorter sequences reuse the same entry and exit steps around a
 * single job, without the loop.
 */
#include "pictures/raster_photo/RasterPhotoWorkspace.h"

#include <cstring>
#include <string>
#include <vector>

#include "drawing/LayerQueries.h"
#include "drawing/ProjectCommands.h"
#include "drawing/Redraw.h"
#include "drawing/RedrawCommands.h"
#include "drawing/ViewCommands.h"
#include "exchange/ExportImportCommands.h"
#include "exchange/FormatMenus.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewCursor.h"
#include "nc/DinIsoExportCommands.h"
#include "nc/ZeroPointWindow.h"
#include "platform/Backend.h"
#include "pictures/raster_photo/DotEngraveCommand.h"
#include "pictures/raster_photo/GuidedRasterCommands.h"
#include "pictures/raster_photo/HatchEngraveCommand.h"
#include "pictures/raster_photo/LineCutCommand.h"
#include "pictures/raster_photo/PhotoCutCommand.h"
#include "pictures/raster_photo/PictureSizeWindow.h"
#include "pictures/raster_photo/RasterCutDialog.h"
#include "pictures/raster_photo/RasterPhotoRecord.h"
#include "relief/PicturesToReliefCommands.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefBordersMenu.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefFilterMenu.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "relief/ReliefRenderDisplay.h"
#include "relief/ReliefReshapeCommands.h"
#include "relief/ReliefScaleMenu.h"
#include "relief/ReliefSizeDialog.h"
#include "shell/HelpInfoMenu.h"
#include "shell/HtmlHelp.h"
#include "shell/MainLoop.h"
#include "shell/MenuBar.h"
#include "shell/ReadCommand.h"
#include "shell/SettingsMenu.h"
#include "shell/ShellServices.h"
#include "toolpath/CamInput.h"
#include "toolpath/ToolDialog.h"
#include "toolpath/ToolLibraryCommands.h"
#include "toolpath/ToolTable.h"
#include "ui/Palettes.h"
#include "ui/PromptStrip.h"

namespace quor {

u8 RasterViewFlag = 0;
TRasterPhotoState RasterPhoto;

namespace {

constexpr u8 kRasterRedrawMode = 7;
constexpr u8 kRasterCursor = 132;
constexpr u8 kRasterViewKind = 7, kDrawingViewKind = 2;
constexpr TCommandCode kRasterLeave = 9998;
constexpr i16 kRasterPaletteRecord = 3, kRasterViewRecord = 7;

std::string RpMsg(i16 n, i16 length) { return MessageText(n, i16(-length)); }

// Reads just the first 52 bytes of the record, enough to reach the two-byte number at byte 50. It
// is copied out bytewise, as the buffer gives no alignment for an i16.
i16 PaletteNumber() {
    u8 r[kPaletteNumberByte + 2] = {};
    ReadParamRecord(kRasterPaletteRecord, r, kPaletteNumberByte + 2);
    i16 n = 0;
    std::memcpy(&n, r + kPaletteNumberByte, 2);
    return n;
}

// Reads the leading bytes before writing them back, so that the settings in bytes 0 to 49 survive.
// The number is only stored here; SetWorkspacePalette also applies it.
void StorePaletteNumber(i16 n) {
    u8 r[kPaletteNumberByte + 2] = {};
    ReadParamRecord(kRasterPaletteRecord, r, kPaletteNumberByte + 2);
    std::memcpy(r + kPaletteNumberByte, &n, 2);
    WriteParamRecord(kRasterPaletteRecord, r, kPaletteNumberByte + 2);
}

void RasterRedraw() { RedrawView(std::string(), LayoutLimits, kRasterRedrawMode); }

// Records the kind of result before drawing it, because RasterViewCommand later decides by it how
// to run the view.
void ShowResultAs(i16 kind) {
    RasterPhoto.LastResultKind = kind;
    ShowRasterResult(RasterPhoto.ResultDisplay, RasterPhoto.ResultPalette, RasterPhoto.ResultDepth);
}

// Entry steps 1 and 2.
void EnterDepthAndDisplay() {
    RasterPhoto.ResultDepth = kRasterResultDepth;
    SetZSignMode(0);
    // The mode has to be saved before the next line overwrites it, or leaving would restore grey
    // instead of the user's mode.
    RasterPhoto.savedDisplayMode = ReliefDisplayMode();
    SetReliefDisplayMode(kReliefModeGrey);
}

// Entry steps 5 to 8.
void EnterScreen() {
    CamError = 0;
    // Set ahead of the tool bar and drawing calls, since this is the view context the screen
    // layout goes by.
    ActiveWorkspaceCode = kRasterPhotoWorkspaceCode;
    RestoreToolBar();
    std::string work;
    WorkReliefName(work);
    // A relief already there is kept; only a missing file is created, empty.
    if (!FileExistsWild(work)) CreateEmptyFile(work);
    HideMouseCursor();
    CursorMode = kRasterCursor;
    LastCursorMode = kRasterCursor;
    ViewKind = kRasterViewKind;
    // Read before the work palette is stored over it in the same record. RestoreEntrySettings
    // depends on this order.
    RasterPhoto.savedPalette = PaletteNumber();
    SetWorkspacePalette(kRasterWorkPalette);
    DrawPaletteStrip();
    RasterRedraw();
}

// The palette and the relief display mode as found at entry.
void RestoreEntrySettings() {
    SetReliefDisplayMode(RasterPhoto.savedDisplayMode);
    StorePaletteNumber(RasterPhoto.savedPalette);
}

// Takes the display choice from the record once, at entry. A later change to the record therefore
// shows only when the workspace is entered again. The sixteen layer files are erased so that
// results of an earlier run do not count as data for the output command.
void EnterRasterLoop() {
    EnterDepthAndDisplay();
    RasterPhoto.LastResultKind = kResultNone;
    TRasterPhotoParams p{};
    LoadRasterPhotoParams(p);
    RasterPhoto.ResultDisplay = p.ResultDisplay;
    RasterPhoto.ResultPalette = p.ResultPalette;
    for (int n = 0; n < 16; ++n) EraseIfExists(WLayerTmpName(n));
    EnterScreen();
}

// Entry of the main-loop sequences: the W-layer files emptied, not erased.
void EnterShortSequence() {
    EnterDepthAndDisplay();
    ClearWLayerFiles();
    EnterScreen();
}

// The hatch sequence passes true and empties the export job; the dots sequence passes false and
// leaves the job file as it is.
void LeaveShortSequence(bool emptyJob) {
    RestoreEntrySettings();
    if (emptyJob) CreateEmptyFile(kExportJobFile);
    ViewKind = kDrawingViewKind;
    ActiveWorkspaceCode = 0;
}

// Wraps the loop between suspending and resuming the drawing view. The order matters: the drawing
// is put aside before the workspace changes the screen, and comes back after the loop has restored
// its settings.
void RunWorkspace(TCommandCode first) {
    SuspendDrawingView();
    ShellServices.freeFontCache();
    ShellServices.freeMarkerList();
    {
        // The workspace's list stands in the icon panel's place while it
        // runs; Esc goes back as the shown list's Back entry does.
        const TOwnMenuListScope ownList(kRasterLeave, kEscChoosesListBack);
        SelectMenuWithPicture(kRasterPhotoMenuSet, kRasterPhotoPicture);
        // Set last, directly before the loop, which takes its first command from here.
        CurrentCommand = first;
        RasterPhotoWorkspaceLoop();
    }
    // Kept over the resume call, so that the code that ended the loop, such as 9999, still reaches
    // the main loop.
    const TCommandCode leaving = CurrentCommand;
    ResumeDrawingView(0);
    CurrentCommand = leaving;
}

}  // namespace

bool RasterReliefUsable() {
    std::string work;
    WorkReliefName(work);
    return ReliefFileUsable(work);
}

void SetWorkspacePalette(i16 n) {
    StorePaletteNumber(n);
    ApplyConfiguredPalette();
}

// Palettes other than 1007 fall back to 1006. The preview reads layer file 0 alone, and afterwards
// the work palette is set again, so that the preview colours do not stay on for the following
// commands.
void ShowRasterResult(i16 kind, i16 palette, f32 depth) {
    if (kind == 0) {
        RedrawView(std::string(), LayoutLimits, 4);
        return;
    }
    if (kind != 1 && kind != 2) return;
    SetWorkspacePalette(palette == kRasterPreviewPalette ? kRasterPreviewPalette : kRasterWorkPalette);
    ShowPathAsRelief(WLayerTmpName(0), kind == 2, depth);
    SetWorkspacePalette(kRasterWorkPalette);
}

// The clamp in LoadRasterPhotoParams leaves ToolSlot alone, so the range is enforced here, before
// a command uses the slot. Slot 199 stays, while -1 or 1001 becomes 0 and is written back.
void CheckRasterToolSlot() {
    TRasterPhotoParams p{};
    LoadRasterPhotoParams(p);
    if (p.ToolSlot < 0 || p.ToolSlot > kRasterToolSlotMax) {
        p.ToolSlot = 0;
        StoreRasterPhotoParams(p);
    }
    EnsureRasterCutTool(p.ToolSlot);
}

// Switches the background off in the stored view record while the view command runs, then puts the
// old value back. The flag is raised for raster and dot results, not for lines, and cleared
// afterwards.
void RasterViewCommand() {
    const i16 kind = RasterPhoto.LastResultKind;
    if (kind == kResultRaster || kind == kResultDots) RasterViewFlag = 1;
    u8 r[kViewBackgroundByte + 1] = {};
    ReadParamRecord(kRasterViewRecord, r, kViewBackgroundByte + 1);
    const u8 old = r[kViewBackgroundByte];
    r[kViewBackgroundByte] = 0;
    WriteParamRecord(kRasterViewRecord, r, kViewBackgroundByte + 1);
    RunViewCommand(std::string(), 36);
    RasterViewFlag = 0;
    // Read again, so that whatever the view command stored in the other bytes is kept and only the
    // background byte goes back.
    ReadParamRecord(kRasterViewRecord, r, kViewBackgroundByte + 1);
    r[kViewBackgroundByte] = old;
    WriteParamRecord(kRasterViewRecord, r, kViewBackgroundByte + 1);
}

// Changes the record only; the drawing below still uses the display choice loaded at entry.
void SetPreviewDisplay() {
    TRasterPhotoParams p{};
    LoadRasterPhotoParams(p);
    p.ResultDisplay = 1;
    StoreRasterPhotoParams(p);
    ShowRasterResult(RasterPhoto.ResultDisplay, RasterPhoto.ResultPalette, RasterPhoto.ResultDepth);
}

// Needs both a usable relief and at least one filled layer file, else it reports missing data and
// changes nothing. Otherwise the layers are gathered into the job file and the output mode picks
// the way out: 0 and 1 open the export menu, 2 hands the job on directly. With another mode the
// job is written but not sent.
void RasterOutputCommand() {
    if (!RasterReliefUsable() || !AnyLayerFileUsed(1)) {
        ShowErrorNumber(kMsgRasterNoData);
        return;
    }
    // Remembered because the export can put up its own menu; the workspace's set is selected again
    // below.
    const i16 set = CurrentMenuSet;
    CreateEmptyFile(kExportJobFile);
    WriteLayersToFile(kExportJobFile, 1);
    const u8 mode = GetOutputMode();
    if (mode == 0 || mode == 1) {
        ExportMenu(kExportJobFile);
    } else if (mode == 2) {
        // The dispatcher gets no code as an argument, so the command is placed in the shared
        // variable before the call.
        CurrentCommand = kHandOffCommand;
        ExportImportDispatch(kExportJobFile, false);
    }
    SelectMenuWithPicture(set, kRasterPhotoPicture);
    // Clears the hand-off code, so that the loop's end test sees 0 and the workspace carries on.
    CurrentCommand = 0;
    RasterRedraw();
}

// Only stores the entry palette number without applying it; the screen is brought back by
// ResumeDrawingView in RunWorkspace.
void LeaveRasterPhotoWorkspace() {
    RestoreEntrySettings();
    CreateEmptyFile(kExportJobFile);
    ViewKind = kDrawingViewKind;
    ActiveWorkspaceCode = 0;
}

// Commands that engrave return whether they produced a path, and only then is the result kind
// changed and the preview drawn. A cancelled command thus leaves the last result in force. Codes
// not listed, among them 0 and 9998, do nothing here.
bool RasterPhotoDispatch(TCommandCode code) {
    TRasterPhotoState& s = RasterPhoto;
    switch (code) {
        case 944:
        case 945: ToolTableCommand(0, 0); return true;
        case 1091: InfoScreen(); return true;
        case 1092: ColourSettingsMenu(); return true;
        // The view commands are handed redraw mode 7, the workspace's own, so that zooming draws
        // the same kind of picture as RasterRedraw.
        case 1101: RunViewCommand(std::string(), kRasterRedrawMode); return true;
        case 1102: Redraw(std::string(), kRasterRedrawMode); return true;
        case 1104: RasterViewCommand(); return true;
        case 1105: RasterRedraw(); return true;
        case 1106: ZoomOutView(std::string(), kRasterRedrawMode); return true;
        case 1107: ZoomWindowCommand(kRasterRedrawMode); return true;
        case 1111: ZoomToExtents(std::string(), kRasterRedrawMode); return true;
        case 1114: ZoomMenu(std::string(), kRasterRedrawMode, 255); return true;
        case 1702:
            RestoreReliefFromBak();
            RasterRedraw();
            return true;
        case kOneStepRasterCommand: (void)OneStepRasterCut(); return true;
        case kOneStepOptionsCommand: OneStepOptions(); return true;
        case kGuidedRasterCommand:
        case kGuidedHatchCommand: {
            const i16 kind = code == kGuidedRasterCommand ? GuidedRasterCut(s.ResultDisplay, s.ResultPalette)
                                                          : GuidedHatchCut(s.ResultDisplay, s.ResultPalette);
            // The guided commands are given the display choice and report the kind themselves, so
            // no ShowResultAs follows. kResultNone keeps the earlier kind.
            if (kind != kResultNone) s.LastResultKind = kind;
            return true;
        }
        case 1705: SetPreviewDisplay(); return true;
        case 1738:
            ReliefRotateMirrorMenu();
            // Rotating or scaling can change the relief's extent, so the view is fitted to it
            // again.
            ZoomToRelief();
            return true;
        case 1740:
            ReliefScaleMenu(1);
            ZoomToRelief();
            return true;
        case 1741: ReliefFilterMenu(); return true;
        case 1750: ReliefRasterInfoCommand(); return true;
        case 1755: (void)ImportPictureRelief(1); return true;
        case 1762: ReliefBordersMenu(1); return true;
        case 1763:
        case 1764:
            // Comes before the cut so that the tool slot is valid when the command starts; 1763
            // and 1764 share the path and differ in mode and result kind.
            CheckRasterToolSlot();
            if (RasterCutCommand(code == 1763 ? kRasterCutMode : kDitherCutMode))
                ShowResultAs(code == 1763 ? kResultRaster : kResultDots);
            return true;
        case 1765:
            if (PhotoCutCommand()) ShowResultAs(kResultLines);
            return true;
        case kRasterHatchCommand:
            CheckRasterToolSlot();
            if (HatchEngraveCommand(s.ResultDepth, 0)) ShowResultAs(kResultLines);
            return true;
        case kRasterDitherDotsCommand:
            CheckRasterToolSlot();
            if (DitherDotsCommand()) ShowResultAs(kResultDots);
            return true;
        case kRasterLineCutCommand:
            CheckRasterToolSlot();
            if (RunLineCut(s.ResultDepth)) ShowResultAs(kResultLines);
            return true;
        case 3095: SaveToolLibrary(); return true;
        case 3096: LoadToolLibrary(); return true;
        case 3123:
            if (AnyLayerFileUsed(1)) TakeOverWorkLayers(1);
            return true;
        case 7901: HelpInfoMenu(); return true;
        case 7940: OpenHtmlHelpStart(); return true;
        case kRasterOutputCommand:
        case kRasterOutputCommand2: RasterOutputCommand(); return true;
        default: return false;
    }
}

// Enters, runs an optional first command, then reads and dispatches until a code of 9998 or more
// stands in CurrentCommand. The test comes after the dispatch, so a command can end the loop by
// leaving such a code, or keep it going by setting 0.
void RasterPhotoWorkspaceLoop() {
    // Taken before the entry steps, whose screen and file calls could change the shared variable.
    const TCommandCode first = CurrentCommand;
    EnterRasterLoop();
    // A command the caller asked for runs before the first reading.
    if (first != 0 && u16(first) < u16(kRasterLeave)) {
        RasterPhotoDispatch(first);
        WaitMouseRelease();
    }
    CurrentCommand = 0;
    // Bounded only by the user: every pass waits in ReadCommand. Without a
    // window there is nobody to read from, and the loop ends at once.
    do {
        if (ActiveBackend() == nullptr) {
            // The break still leads to LeaveRasterPhotoWorkspace, so the saved settings are
            // restored without a window too.
            CurrentCommand = kRasterLeave;
            break;
        }
        ReadCommand();
        CamError = 0;
        RestoreToolBar();
        RasterPhotoDispatch(CurrentCommand);
        WaitMouseRelease();
    } while (u16(CurrentCommand) < u16(kRasterLeave));
    LeaveRasterPhotoWorkspace();
}

void EnterRasterPhotoWorkspace(TCommandCode first) { RunWorkspace(first); }

void RasterPhotoWorkspaceCommand() { RunWorkspace(0); }

void RasterPhotoFromPatternLibrary() { RunWorkspace(0); }

// Hands its own code on as the first command: 1790 enters the workspace and starts the hatch
// engraving at once.
void RasterPhotoMenuCommand() { RunWorkspace(CurrentCommand); }

// Together with HatchNcDialectOfCommand this splits a code into its two choices: 1795 is variant 2
// with dialect 107, 1796 variant 1 with 117, 1797 variant 2 with 117.
i16 HatchVariantOfCommand(TCommandCode command) { return command == 1795 || command == 1797 ? 2 : 1; }

i16 HatchNcDialectOfCommand(TCommandCode command) {
    if (command == 1794) return 111;
    if (command == 1796 || command == 1797) return 117;
    return 107;
}

// Leads from choosing a picture to the NC export, with questions between. When no picture is
// chosen, only the entry and exit steps run. The preview is fixed to kind 1 and palette 1007,
// whatever the record says.
void PictureHatchToNcCommand(TCommandCode command) {
    EnterShortSequence();
    f32 depth = kRasterResultDepth;
    if (ChoosePictureAsRelief()) {
        if (HatchEngraveCommand(depth, HatchVariantOfCommand(command)))
            ShowRasterResult(1, kRasterPreviewPalette, depth);
        // Decides by the files and not by the engraving's return value. The entry emptied the
        // layer files, so an earlier result cannot pass for this one, and a cancelled engraving
        // ends in the message below.
        if (RasterReliefUsable() && AnyLayerFileUsed(1)) {
            CreateEmptyFile(kExportJobFile);
            WriteLayersToFile(kExportJobFile, u16(1 | kLayersKeepView));
            // The zero point is settled on the finished job file before the question, so the
            // export starts with it in place. Answering no skips the export, and the job is
            // emptied on leaving.
            ChooseZeroPoint(kExportJobFile);
            if (AskQuestion(RpMsg(kMsgPathsWritten, 20) + "\r\n" + RpMsg(kMsgRasterNcQuestion, 39)))
                ExportDinIsoWithDialect(kExportJobFile, HatchNcDialectOfCommand(command));
            RasterRedraw();
        } else {
            ShowErrorNumber(kMsgRasterNoData);
        }
    }
    LeaveShortSequence(true);
}

// MachineDotsRun does the whole job between entry and exit, and its outcome is not examined here.
void PictureDotsToNcCommand() {
    EnterShortSequence();
    MachineDotsRun();
    LeaveShortSequence(false);
}

}  // namespace quor
