// The machining cycles: help lines (the menu loop turns a middle click near
// one into 1695), drilling in patterns and single holes, the clearing
// patterns, centring the selection on a contour, and contour and layer
// milling with their operation rows; the boolean merge of contours (84)
// and the boundary commands, which wait in the Extra menu for their own
// menus (docs/clipping-kernels.md); the stretch and point edits of contours
// (docs/stretch-and-point-edits.md); a new contour start, segment
// deletion, single corners, alignment and measuring (docs/corner-edits.md).
#include "app/SubsystemWiring.h"

#include "commands/OperationsMenu.h"
#include "cycles/BooleanMergeCommands.h"
#include "cycles/ClippingKernels.h"
#include "cycles/ClearingPatternCommand.h"
#include "cycles/ContourMillingCommand.h"
#include "cycles/ContourStretchCommands.h"
#include "cycles/CornerEditCommands.h"
#include "cycles/DrillCommands.h"
#include "cycles/DrillingPositionCommand.h"
#include "cycles/EdgeTreatmentCommands.h"
#include "cycles/HatchCommands.h"
#include "cycles/HelpLineCommands.h"
#include "cycles/MeasureCommands.h"
#include "cycles/InlayCommands.h"
#include "cycles/LeadsAndTabsCommands.h"
#include "cycles/MillingPathCommand.h"
#include "cycles/MultiHeadDrillCommands.h"
#include "cycles/PointEditCommands.h"
#include "cycles/PropertyCycleCommands.h"
#include "cycles/RhinestoneCommands.h"
#include "cycles/RhinestoneRasterCommand.h"
#include "cycles/SnapInputCommands.h"
#include "cycles/TrochoidalPocketCommand.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/view/ViewDraw.h"
#include "shell/MainLoop.h"
#include "shell/ShellServices.h"

namespace quor {

void WireCycles() {
    ShellServices.cursorNearHelpLine = CursorNearHelpLine;
    RegisterCommandHandler(1695, 1695, HelpLineCommand1695);
    RegisterCommandHandler(1696, 1696, HelpLineCommand1696);
    RegisterCommandHandler(1697, 1697, HelpLineCommand1697);
    RegisterCommandHandler(1698, 1698, HelpLineCommand1698);
    RegisterCommandHandler(801, 801, DrillPatternCommand);
    RegisterCommandHandler(805, 805, SingleDrillCommand);
    RegisterCommandHandler(855, 855, ClearingPatternCommand);
    // Drilling heads of several spindles with their named set-ups.
    RegisterCommandHandler(802, 802, MultiHeadDrillCommand);
    // Rhinestone templates: stones along paths and in areas, then circles
    // or hole cycles for every stone.
    RegisterCommandHandler(803, 803, RhinestoneLayoutCommand);
    // Drilling-position marks at the centre, corners or edge middles of
    // the work area.
    RegisterCommandHandler(800, 800, DrillingPositionCommand);
    // Rhinestone templates from a picture: stones by grey level.
    RegisterCommandHandler(804, 804, RhinestoneRasterCommand);
    SetOperationRow(703, CentreSelectionOnContour);
    // Contour milling with radius correction, the take-over as a path, the
    // layer milled with its own settings.
    SetOperationRow(701, ContourMillingCommand);
    SetOperationRow(797, ContourMillingCommand);
    SetOperationRow(798, ContourToPathCommand);
    SetOperationRow(702, LayerMillingCommand);
    // Chamfers and round-overs of top edges.
    SetOperationRow(714, ChamferCommand);
    // The inlays: the menu of both kinds and the clearing inlay directly.
    SetOperationRow(709, InlayMenuCommand);
    SetOperationRow(713, ClearingInlay);
    // A milling path of one kind from the selected contours.
    SetOperationRow(700, MillingPathCommand);
    // Hatching as a path block, and laser hatching in up to six directions.
    SetOperationRow(50, HatchCommand);
    SetOperationRow(710, LaserHatchCommand);
    // Cut-outs, pockets, paths, holes, helical bores and countersinks from
    // the selected contours, one menu.
    RegisterCommandHandler(857, 857, MachiningPropertyCycles);
    // Trochoidal loops along the contours, trochoidal cuts and pockets and
    // the spiral pocket over the selection (Extras menu).
    RegisterCommandHandler(862, 862, TrochoidalPocketCommand);
    RegisterCommandHandler(84, 84, BooleanMergeCommand);
    // One stretch of a contour replaced or deleted; single points deleted,
    // moved or given a height.
    RegisterCommandHandler(614, 614, ReplaceStretchByLine);
    RegisterCommandHandler(615, 615, ReplaceStretchByCorner);
    RegisterCommandHandler(616, 616, ReplaceStretchByArc);
    RegisterCommandHandler(611, 611, ReplaceStretchByCurve);
    RegisterCommandHandler(620, 620, DeleteContourStretch);
    RegisterCommandHandler(613, 613, DeletePointsCommand);
    RegisterCommandHandler(618, 618, MovePointsCommand);
    RegisterCommandHandler(627, 627, SetPointHeightCommand);
    // A new contour start, one segment deleted, single corners shaped.
    RegisterCommandHandler(607, 607, SetContourStartCommand);
    // Approach and retract moves and holding tabs on closed contours.
    RegisterCommandHandler(853, 853, ApproachMovesCommand);
    RegisterCommandHandler(854, 854, HoldingTabsCommand);
    RegisterCommandHandler(619, 619, DeleteSegmentCommand);
    RegisterCommandHandler(630, 630, RoundCornerCommand);
    RegisterCommandHandler(612, 612, AlignPointsToLineCommand);
    // Measuring in the drawing, shown in the top strip.
    RegisterCommandHandler(600, 600, MeasureDistanceCommand);
    RegisterCommandHandler(606, 606, MeasureFrameCommand);
    RegisterCommandHandler(601, 601, MeasureLineCommand);
    SetClipSquareMarkHook([](i32 halfSize, i32 colour, f64 x, f64 y) {
        SetDrawMode(kRopCopy, i16(colour));
        DrawSquareMark(i16(halfSize), f32(x), f32(y));
    });
}

}  // namespace quor
