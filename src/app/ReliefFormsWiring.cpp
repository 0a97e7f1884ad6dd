// The relief forms (src/relief_forms/): each form tool registers its op's
// slots (RegisterReliefObjectType: tool, separate re-edit, rebuild entry)
// and its commands through the relief workspace's table, which the drawing
// workspace's relief menu reaches too. The special-forms and pattern menus
// start a tool by its op, so a registered op replaces the menus' stand-in.
#include "app/SubsystemWiring.h"

#include "relief_forms/RelEllip.h"
#include "relief_forms/RelEllipMenu.h"
#include "relief_forms/RelKoZylMenu.h"
#include "relief_forms/RelLinGrMenu.h"
#include "relief_forms/RelVerlMenu.h"
#include "relief_forms/RLayEinfMenu.h"
#include "relief_tools/ReliefObjectTable.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "toolpath/PropertyStore.h"

namespace quor {

void WireReliefForms() {
    // The ellipse form: command 1727, special forms item 9, op -989.
    RegisterReliefObjectType(ptEllips,
                             {.tool = EllipseFormTool, .reEdit = EditEllipseForm, .reapply = ReapplyEllipseObject});
    RegisterReliefWorkspaceCommand(kEllipseFormCommand, kEllipseFormCommand, NewEllipseForm);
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
}

}  // namespace quor
