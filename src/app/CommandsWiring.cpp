// The construction and edit commands: the geometry input (90-399) and the
// operations dispatcher (50-80, 700-799) with the rows of this subsystem;
// other subsystems set their own rows in their wiring files.
#include "app/SubsystemWiring.h"

#include "commands/ArrayCommands.h"
#include "commands/DragTransformCommand.h"
#include "commands/GeometryInputCommands.h"
#include "commands/LatheProfileCommand.h"
#include "commands/LayerArrayCommands.h"
#include "commands/LayerListingCommands.h"
#include "commands/OperationsMenu.h"
#include "commands/PolarArrayDialog.h"
#include "commands/SelectionListMenus.h"
#include "commands/SplineEditCommands.h"
#include "commands/TangentCommands.h"
#include "commands/TracedSmoothingCommand.h"
#include "drawing/LayerCommands.h"
#include "exchange/ExportAidsServices.h"
#include "shell/MainLoop.h"
#include "shell/ShellToolServices.h"

namespace quor {

namespace {

// The drawing commands 90-399 that have a routine: one input into the current
// layer each. Codes without a routine keep the not-available line.
void WireGeometryInput() {
    for (i16 code = 90; code <= 399; ++code)
        if (GeometryRoutineOf(code)) RegisterCommandHandler(code, code, GeometryInputCommand);
}

// The operations menu: one dispatcher for 50-68, 70-80 and 700-799 over its
// rows; 69 deletes the selection through it; 81 copies from another layer.
void WireOperations() {
    SetOperationRow(51, MillingPathList);
    SetOperationRow(55, ReverseSelectionCommand);
    SetOperationRow(57, [] { ArraySelection(kArrayRow); });
    SetOperationRow(58, [] { ArraySelection(kArrayGrid); });
    SetOperationRow(59, SplitSelectionAtCrossings);
    SetOperationRow(60, MirrorList);
    SetOperationRow(61, MirrorAboutLine);
    SetOperationRow(62, RotateList);
    SetOperationRow(63, [] { DragTransform(kDragShear, kDragOnce); });
    SetOperationRow(66, SizeList);
    SetOperationRow(67, [] { MoveCopyList(0); });
    SetOperationRow(68, [] { MoveCopyList(1); });
    SetOperationRow(69, DeleteSelection);
    SetOperationRow(75, [] { MoveSelectionToLayer(0); });
    SetOperationRow(76, [] { MoveSelectionToLayer(1); });
    SetOperationRow(78, PolarArraySelection);
    SetOperationRow(706, ArrayList);
    SetOperationRow(707, CourseList3D);
    SetOperationRow(796, LatheProfileJob);
    SetOperationRow(799, ImportPartAsSelection);
    RegisterCommandHandler(50, 68, OperationsDispatch);
    RegisterCommandHandler(69, 69, DeleteCommand);
    RegisterCommandHandler(70, 80, OperationsDispatch);
    RegisterCommandHandler(700, 799, OperationsDispatch);
    RegisterCommandHandler(kCmdCopyFromLayer, kCmdCopyFromLayer, CopyFromLayer);
}

}  // namespace

void WireCommands() {
    WireGeometryInput();
    WireOperations();
    RegisterCommandHandler(642, 642, TracedContourSmoothingCommand);
    // The layer contents listing and, for the export aids, the statistics
    // and the tools of a job as listings.
    RegisterCommandHandler(8915, 8915, ListLayerContentsCommand);
    ExportAidsServices.layerStatisticsListing = LayerStatisticsListing;
    ExportAidsServices.jobToolList = JobToolListing;
    // The row and grid of whole layers for the layout functions and the
    // stamp workspace.
    ShellToolServices.layerArrayList = [](u8 flags) {
        LayerArrayList(flags);
        return true;
    };
    RegisterCommandHandler(kCmdSplineEdit, kCmdSplineEdit, SplineSectionCommand);
    RegisterCommandHandler(kCmdTangentContour, kCmdTangentContour, TangentContourCommand);
}

}  // namespace quor
