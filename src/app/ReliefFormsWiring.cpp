// The relief forms (src/relief_forms/): each form tool registers its op's
// slots (RegisterReliefObjectType: tool, separate re-edit, rebuild entry)
// and its commands through the relief workspace's table, which the drawing
// workspace's relief menu reaches too. The special-forms and pattern menus
// start a tool by its op, so a registered op replaces the menus' stand-in.
#include "app/SubsystemWiring.h"

#include "relief_forms/Body3DFormMenu.h"
#include "relief_forms/EllipseForm.h"
#include "relief_forms/EllipseFormMenu.h"
#include "relief_forms/LatticeFormMenu.h"
#include "relief_forms/ChainFormMenu.h"
#include "relief_forms/WallFormMenu.h"
#include "relief_forms/EdgePlaneForm.h"
#include "relief_forms/EdgePlaneFormMenu.h"
#include "relief_forms/SandFormMenu.h"
#include "relief_forms/CharProjectionFormMenu.h"
#include "relief_forms/ContourCourseFormMenu.h"
#include "relief_forms/LineEqualiseFormMenu.h"
#include "relief_forms/SlopeFormMenu.h"
#include "relief_forms/EngravedLineForm.h"
#include "relief_forms/PolyEqualiseFormMenu.h"
#include "relief_forms/PolyRadiusFormMenu.h"
#include "relief_forms/EngravedLineEditor.h"
#include "relief_forms/EngravedLineFormMenu.h"
#include "relief_forms/Line3DForm.h"
#include "relief_forms/Line3DFormMenu.h"
#include "relief_forms/MirrorVertexFormMenu.h"
#include "relief_forms/DirectionSurfaceFormMenu.h"
#include "relief_forms/SupportPointSurfaceFormMenu.h"
#include "relief_forms/CylinderContourFormMenu.h"
#include "relief_forms/LineGradientFormMenu.h"
#include "relief_forms/GradientFormMenu.h"
#include "relief_forms/LayerInsertMenu.h"
// The cord, the ball surface and the point pattern.
#include "relief_forms/OrnamentPointsFormMenu.h"
#include "relief_forms/BallSurfaceFormMenu.h"
#include "relief_forms/TwistedCordFormMenu.h"
#include "relief_tools/ReliefObjectTable.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "toolpath/PropertyStore.h"

namespace quor {

void WireReliefForms() {
    // The ellipse form: command 1727, special forms item 9, op -989.
    RegisterReliefObjectType(ptEllips,
                             {.tool = EllipseFormTool, .reEdit = EditEllipseForm, .reapply = ReapplyEllipseObject});
    RegisterReliefWorkspaceCommand(kEllipseFormCommand, kEllipseFormCommand, NewEllipseForm);
    // The edge and plane tool: command 1723, op -993.
    RegisterReliefObjectType(ptRandfl, {.tool = ReliefToolEdgePlane, .reEdit = nullptr,
                                        .reapply = ReapplyEdgePlaneObject});
    RegisterReliefWorkspaceCommand(kEdgePlaneCommand, kEdgePlaneCommand, NewEdgePlane);
    // The pattern menu's lattice (item 1, op -984), wall (2, -981), sand
    // (5, -979) and chain (8, -966).
    RegisterReliefObjectType(ptGitter, {.tool = ReliefToolLattice, .reEdit = nullptr,
                                        .reapply = ReapplyLatticeObject});
    RegisterReliefObjectType(ptRmauer, {.tool = ReliefToolWall, .reEdit = nullptr, .reapply = ReapplyWallObject});
    RegisterReliefObjectType(ptSand, {.tool = ReliefToolSand, .reEdit = nullptr, .reapply = ReapplySandObject});
    RegisterReliefObjectType(ptRkette, {.tool = ReliefToolChain, .reEdit = nullptr, .reapply = ReapplyChainObject});
    // The slope (1721 three points, 1777 four; a re-edit's stored P4 decides
    // the form), the line equalisation (1725, special forms item 5), the
    // contour course (1803, item 7), the character projection (1800, item 8).
    RegisterReliefObjectType(ptSchraeg, {.tool = SlopeFormTool, .reEdit = nullptr, .reapply = ReapplySlopeObject});
    RegisterReliefWorkspaceCommand(kSlope3Command, kSlope3Command, NewSlope3);
    RegisterReliefWorkspaceCommand(kSlope4Command, kSlope4Command, NewSlope4);
    RegisterReliefObjectType(ptLiniea, {.tool = ReliefToolLineEqualise, .reEdit = nullptr,
                                        .reapply = ReapplyLineEqualisationObject});
    RegisterReliefWorkspaceCommand(kLineEqualiseCommand, kLineEqualiseCommand, NewLineEqualisation);
    RegisterReliefObjectType(ptKontur, {.tool = ReliefToolContourCourse, .reEdit = nullptr,
                                        .reapply = ReapplyContourCourseObject});
    RegisterReliefWorkspaceCommand(kContourCourseCommand, kContourCourseCommand, NewContourCourse);
    RegisterReliefObjectType(ptStreka, {.tool = ReliefToolCharProjection, .reEdit = nullptr,
                                        .reapply = ReapplyCharProjectionObject});
    RegisterReliefWorkspaceCommand(kCharProjectionCommand, kCharProjectionCommand, NewCharProjection);
    // The engraved line: command 1743, op -983 with the editor as its
    // separate re-edit entry.
    RegisterReliefObjectType(ptLingra, {.tool = EngravedLineTool, .reEdit = EngravedLineEditor,
                                        .reapply = ReapplyEngravedLineObject});
    RegisterReliefWorkspaceCommand(kEngravedLineCommand, kEngravedLineCommand, ReliefToolEngravedLine);
    // The 3D line: command 1812, op -967.
    RegisterReliefObjectType(ptLine3d, {.tool = ReliefTool3DLine, .reEdit = nullptr, .reapply = Reapply3DLineObject});
    RegisterReliefWorkspaceCommand(kLine3DCommand, kLine3DCommand, Line3DCommand);
    // The direction surface: command 1808, special forms item 3, op -971.
    RegisterReliefObjectType(ptSurfar, {.tool = ReliefToolDirectionSurface, .reEdit = nullptr,
                                        .reapply = ReapplyDirectionSurfaceObject});
    RegisterReliefWorkspaceCommand(kDirectionSurfaceCommand, kDirectionSurfaceCommand, NewDirectionSurface);
    // The surface through support points: command 1726, special forms item
    // 6, op -980.
    RegisterReliefObjectType(ptSurfas, {.tool = ReliefToolSurface, .reEdit = nullptr, .reapply = ReapplySurfaceObject});
    RegisterReliefWorkspaceCommand(kSurfaceCommand, kSurfaceCommand, NewSurface);
    // The mirror-vertex surface: command 1770, special forms item 4, op -982.
    RegisterReliefObjectType(ptSurfa3, {.tool = ReliefToolMirrorVertex, .reEdit = nullptr,
                                        .reapply = ReapplyMirrorVertexObject});
    RegisterReliefWorkspaceCommand(kMirrorVertexCommand, kMirrorVertexCommand, NewMirrorVertex);
    // The cylinder contour: command 1729, special forms item 13, op -987.
    RegisterReliefObjectType(ptKozyli, {.tool = ReliefToolCylinderContour, .reEdit = nullptr,
                                        .reapply = ReapplyCylinderContourObject});
    RegisterReliefWorkspaceCommand(kCylinderContourCommand, kCylinderContourCommand, CylinderContourCommand);
    // The line gradient: command 1717, op -986.
    RegisterReliefObjectType(ptLinver,
                             {.tool = ReliefToolLineGradient, .reEdit = nullptr, .reapply = ReapplyLineGradientObject});
    RegisterReliefWorkspaceCommand(kLineGradientCommand, kLineGradientCommand, LineGradientCommand);
    // The gradient: command 1728, op -988.
    RegisterReliefObjectType(ptVerlau,
                             {.tool = ReliefToolGradient, .reEdit = nullptr, .reapply = ReapplyGradientObject});
    RegisterReliefWorkspaceCommand(kGradientCommand, kGradientCommand, GradientCommand);
    // The relief layer insert: command 1804, op -974.
    RegisterReliefObjectType(ptEinfueg, {.tool = ReliefToolLayerInsert, .reEdit = nullptr,
                                         .reapply = ReapplyLayerInsertObject});
    RegisterReliefWorkspaceCommand(kLayerInsertCommand, kLayerInsertCommand, LayerInsertCommand);
    // The 3D form (command 1805, special forms item 11, op -973), the poly
    // radius (1807, item 10, op -972) and the polyline equalisation with
    // its ridge curves (1809, item 12, op -970).
    RegisterReliefObjectType(ptFlae3d, {.tool = ReliefTool3DForm, .reEdit = nullptr, .reapply = Reapply3DFormObject});
    RegisterReliefWorkspaceCommand(k3DFormCommand, k3DFormCommand, New3DForm);
    RegisterReliefObjectType(ptPolyra,
                             {.tool = ReliefToolPolyRadius, .reEdit = nullptr, .reapply = ReapplyPolyRadiusObject});
    RegisterReliefWorkspaceCommand(kPolyRadiusCommand, kPolyRadiusCommand, NewPolyRadius);
    RegisterReliefObjectType(ptPolyla, {.tool = ReliefToolPolyEqualise, .reEdit = nullptr,
                                        .reapply = ReapplyPolyEqualiseObject});
    RegisterReliefWorkspaceCommand(kPolyEqualiseCommand, kPolyEqualiseCommand, NewPolyEqualise);
    // The cord (pattern menu item 7, op -969), the ball surface (command
    // 1811, special forms item 2, op -968) and the point pattern (pattern
    // menu item 10, op -978).
    RegisterReliefObjectType(ptKordel, {.tool = ReliefToolCord, .reEdit = nullptr, .reapply = ReapplyCordObject});
    RegisterReliefObjectType(ptBallfl, {.tool = ReliefToolBallSurface, .reEdit = nullptr,
                                        .reapply = ReapplyBallSurfaceObject});
    RegisterReliefWorkspaceCommand(kBallSurfaceCommand, kBallSurfaceCommand, NewBallSurface);
    RegisterReliefObjectType(ptOrnpkt, {.tool = ReliefToolPointPattern, .reEdit = nullptr,
                                        .reapply = ReapplyPointPatternObject});
}

}  // namespace quor
