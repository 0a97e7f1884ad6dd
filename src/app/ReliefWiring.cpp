// The relief core and the relief workspace: the commands, operation rows and services of src/relief/.
#include "app/SubsystemWiring.h"

#include <string>

#include "commands/OperationsMenu.h"
#include "drawing/DrawingServices.h"
#include "drawing/RedrawCommands.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/View.h"
#include "jobs/SimulationMenu.h"
#include "relief/BackgroundDifferenceMenu.h"
#include "relief/HeightBandCommands.h"
#include "relief/LevelCurveCommands.h"
#include "relief/LevelCurves.h"
#include "relief/PicturesToRelief.h"
#include "relief/PointMarkerDisplay.h"
#include "relief/ProfileMenu.h"
#include "relief/ProfileSweepMenu.h"
#include "relief/PicturesToReliefCommands.h"
#include "relief/QRL_Pack.h"
#include "relief/ReliefFileCommands.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefBordersMenu.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefFilterMenu.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefHandEditCommands.h"
#include "relief/ReliefHeightLinesDisplay.h"
#include "relief/ReliefPictureCommands.h"
#include "relief/ReliefPositionMenu.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "relief/ReliefRenderDisplay.h"
#include "relief/ReliefRenderSettingsMenu.h"
#include "relief/ReliefReshapeCommands.h"
#include "relief/ReliefSaveMenu.h"
#include "relief/ReliefScaleMenu.h"
#include "relief/ReliefSizeDialog.h"
#include "relief/SelectionReferenceCommand.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "shell/MainLoop.h"
#include "shell/ShellServices.h"
#include "shell/ShellToolServices.h"
#include "shell/StartServices.h"
#include "ui/FilePreviews.h"

namespace quor {

namespace {

// A relief file from outside (a .QRL behind a background picture) is
// checked before it is copied in; a damaged one is refused and logged.
bool CopyOutsideRelief(const std::string& from, const std::string& relief) {
    // The check reads the source first, so a refused file returns before CopyReliefFile runs and
    // the target named by relief is left as it was.
    const TReliefCheck check = CheckReliefFile(from);
    if (check != TReliefCheck::Ok) {
        // The log line carries the source path and the name of the check result, so the reason for
        // a refusal is kept even though the caller only receives false.
        LogCommand(0, "Relief refused: " + from + " (" + ReliefCheckName(check) + ")");
        return false;
    }
    // The result is inverted: true from CopyReliefFile becomes false here, the same value a
    // refused file gives. Keep the negation when changing this line, because UnpackOutsideRelief
    // also reports success as true.
    return !CopyReliefFile(from, relief);
}

// A packed relief from outside is unpacked beside its target and put in its
// place only when whole; a damaged one is refused and logged.
bool UnpackOutsideRelief(const std::string& from, const std::string& relief) {
    // No separate check comes first as in CopyOutsideRelief; the unpacker's own result decides.
    // Only Ok counts as success, and every other value is logged by name and returned as false.
    const TQrpUnpack result = UnpackReliefFileResult(from, relief);
    if (result == TQrpUnpack::Ok) return true;
    LogCommand(0, "Relief refused: " + from + " (" + QrpUnpackName(result) + ")");
    return false;
}

// The drawing extent of the working relief; an extent stays empty while
// there is no usable relief.
void WorkReliefExtent2D(TExtent2D& extent) {
    // Returning here leaves extent untouched, so the caller must pass one that is already empty;
    // old limits in it would otherwise pass for those of the relief.
    if (!ReliefFileUsable(CurrentReliefFile)) return;
    TExtent3D e;
    WorkReliefExtent(e, false);
    // Only x and y are carried over. The z range of the relief has no place in a drawing extent
    // and is dropped.
    extent.min.x = e.min.x;
    extent.min.y = e.min.y;
    extent.max.x = e.max.x;
    extent.max.y = e.max.y;
}

// Copies the view globals as they stand at the moment of the call. The result does not follow
// later changes, so after a zoom or a change of window the transform has to be fetched again.
void ReliefViewOfScreen(TReliefViewTransform& t) {
    t.originX = ViewOriginX;
    t.originY = ViewOriginY;
    t.scaleX = ViewScaleX;
    t.scaleY = ViewScaleY;
    t.left = ViewLeft;
    t.top = ViewTop;
    t.right = ViewRight;
    t.bottom = ViewBottom;
    t.maxX = ViewMaxX;
    t.maxY = ViewMaxY;
}

void ReliefScreenLine(i32 x1, i32 y1, i32 x2, i32 y2, i16 colourCode) {
    // Mode and colour must be set before the line is drawn, and nothing restores them afterwards,
    // so later drawing starts from this copy mode and colour until it sets its own.
    SetDrawMode(kRopCopy, colourCode);
    GdiLine(x1, y1, x2, y2);
}

// The whole-relief edits of the relief workspace: position, scale, filters,
// borders and height limits, the extracts (the save menu of 1752 is the
// relief file commands' row).
void WireWholeReliefEdits() {
    // The two codes are the first and last of a range; giving the same constant twice binds
    // exactly one command. A range such as 944 to 945 would send both codes to one handler.
    RegisterReliefWorkspaceCommand(kReliefPositionMenuCommand, kReliefPositionMenuCommand, ReliefPositionMenu);
    // A handler takes no arguments, so the lambda supplies the fixed 0 that ReliefScaleMenu needs;
    // the borders menu below is wrapped for the same reason.
    RegisterReliefWorkspaceCommand(kReliefScaleMenuCommand, kReliefScaleMenuCommand, [] { ReliefScaleMenu(0); });
    RegisterReliefWorkspaceCommand(kReliefFilterMenuCommand, kReliefFilterMenuCommand, ReliefFilterMenu);
    RegisterReliefWorkspaceCommand(kReliefBordersMenuCommand, kReliefBordersMenuCommand, [] { ReliefBordersMenu(0); });
    RegisterReliefWorkspaceCommand(kReliefExtractCommand, kReliefExtractCommand, ExportExtractCommand);
    RegisterReliefWorkspaceCommand(kReliefExtractContourCommand, kReliefExtractContourCommand,
                                   ExportUnderContoursCommand);
    RegisterReliefWorkspaceCommand(kReliefBorderDialogCommand, kReliefBorderDialogCommand, AddBorderCommand);
    RegisterReliefWorkspaceCommand(kReliefLevelChooserCommand, kReliefLevelChooserCommand, ShowLevelChooser);
}

// The views of the relief workspace: height lines, the lit view with its
// settings, the background difference; the simulation's light option.
void WireReliefViews() {
    RegisterReliefWorkspaceCommand(kReliefHeightLinesCommand, kReliefHeightLinesCommand, DrawReliefHeightLines);
    RegisterReliefWorkspaceCommand(kBackgroundDifferenceCommand, kBackgroundDifferenceCommand,
                                   BackgroundDifferenceMenu);
    RegisterReliefWorkspaceCommand(kReliefViewSettingsCommand, kReliefViewSettingsCommand, ReliefViewSettingsMenu);
    // This is a service slot and not a command: the simulation calls the relief renderer through
    // it, so its own code need not name the relief function.
    SimulationServices.renderLitRelief = RenderSimulationLight;
}

// The hand edits: section view, point editor, height line, brush and the
// corrections menu.
void WireReliefHandEdits() {
    RegisterReliefWorkspaceCommand(kReliefSectionCommand, kReliefSectionCommand, ShowReliefSection);
    RegisterReliefWorkspaceCommand(kReliefPointEditCommand, kReliefPointEditCommand, ReliefPointEditCommand);
    RegisterReliefWorkspaceCommand(kReliefHeightLineCommand, kReliefHeightLineCommand, DrawReliefHeightLine);
    RegisterReliefWorkspaceCommand(kReliefBrushCommand, kReliefBrushCommand, ReliefBrushCommand);
    RegisterReliefWorkspaceCommand(kReliefCorrectionCommand, kReliefCorrectionCommand, ReliefRangeTiltCommand);
}

}  // namespace

// Fills the service slots and command tables through which other subsystems reach the relief code.
// The slots store functions without calling them, so the state these use, such as the current
// relief file or the view, is read at each later call and not during wiring.
void WireRelief() {
    ShellToolServices.copyReliefFile = CopyOutsideRelief;
    ShellToolServices.unpackReliefFile = UnpackOutsideRelief;
    ShellToolServices.bmpToRelief = Bmp8PictureToRelief;
    ShellToolServices.pcxToRelief = PcxPictureToRelief;
    ShellToolServices.pictureToGreyRelief = GreyPictureFormatToRelief;
    ShellToolServices.reliefScaleDialog = [] { ReliefSizeCommand(kScaleToMillimetres, 1); };
    StartServices.loadPictureAsRelief = ImportPictureAsRelief;
    // Bound here in the general command table; the relief workspace binds the same code to the
    // same menu in its own table, so a change of handler has to be made in both.
    RegisterCommandHandler(kWorkFrameMenuCommand, kWorkFrameMenuCommand, WorkFrameMenu);
    RegisterCommandHandler(kProfileMenuCommand, kProfileMenuCommand, ProfileMenuCommand);
    RegisterReliefWorkspaceCommand(kReliefRotateMirrorCommand, kReliefRotateMirrorCommand, ReliefRotateMirrorMenu);
    RegisterReliefWorkspaceCommand(kProfileSweepCommand, kProfileSweepCommand, ProfileSweepCommand);
    // The previews share the shell's unpacker, so a damaged file met while previewing is refused
    // and logged in the same way.
    FilePreviewServices.unpackRelief = UnpackOutsideRelief;
    ShellServices.saveReliefCommand = SaveReliefCommand;
    // CurrentReliefFile is looked up inside the lambda, so the answer follows a change of working
    // relief. WorkReliefExtent2D applies the same test before it reads limits.
    StartServices.reliefFileUsable = [] { return ReliefFileUsable(CurrentReliefFile); };
    DrawingServices.reliefExtent = WorkReliefExtent2D;
    DrawingServices.drawRelief = DrawRelief;
    DrawingServices.drawReliefOutline = DrawReliefShadow;
    DrawingServices.drawReliefSlope = DrawSlopeShadedRelief;
    DrawingServices.drawReliefPicture = DrawReliefBackground;
    ReliefViewServices.viewTransform = ReliefViewOfScreen;
    ReliefViewServices.screenLine = ReliefScreenLine;
    // The pen and frame functions are bound directly, without the SetDrawMode call that
    // ReliefScreenLine makes first, so code using them has to choose mode and colour itself.
    ReliefViewServices.penMoveTo = GdiMoveTo;
    ReliefViewServices.penLineTo = GdiLineTo;
    ReliefViewServices.frameRect = GdiFrameRect;
    // Callers choose only the mode; the text argument of Redraw is fixed as empty.
    ReliefViewServices.redraw = [](u8 mode) { Redraw("", mode); };
    RegisterReliefWorkspaceCommand(kLevelCurvesCommand, kLevelCurvesCommand, LevelCurvesMenu);
    RegisterReliefWorkspaceCommand(kReliefWireGridCommand, kReliefWireGridCommand, ShowReliefWireGrid);
    RegisterReliefWorkspaceCommand(kReliefFloodCommand, kReliefFloodCommand, ReliefFloodCommand);
    WireWholeReliefEdits();
    WireReliefViews();
    WireReliefHandEdits();
    RegisterReliefWorkspaceCommand(kMeasureDistanceCommand, kMeasureDistanceCommand, [] { MeasureDistance(); });
    ShellServices.freeMarkerList = FreeMarkerList;
    // This binding uses an operation row number, not a command code range, so it is kept apart
    // from the registrations above.
    SetOperationRow(77, SaveSelectionWithReference);
}

}  // namespace quor
