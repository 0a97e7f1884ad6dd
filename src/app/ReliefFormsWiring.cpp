// The relief forms (src/relief_forms/): each form tool registers its op's
// slots (RegisterReliefObjectType: tool, separate re-edit, rebuild entry)
// and its commands through the relief workspace's table, which the drawing
// workspace's relief menu reaches too. The special-forms and pattern menus
// start a tool by its op, so a registered op replaces the menus' stand-in.
#include "app/SubsystemWiring.h"

#include "relief_forms/RelEllip.h"
#include "relief_forms/RelEllipMenu.h"
#include "relief_forms/RelSurf3Menu.h"
#include "relief_forms/RelSurfDirMenu.h"
#include "relief_forms/RelSurfMenu.h"
#include "relief_tools/ReliefObjectTable.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "toolpath/PropertyStore.h"

namespace quor {

void WireReliefForms() {
    // The ellipse form: command 1727, special forms item 9, op -989.
    RegisterReliefObjectType(ptEllips,
                             {.tool = EllipseFormTool, .reEdit = EditEllipseForm, .reapply = ReapplyEllipseObject});
    RegisterReliefWorkspaceCommand(kEllipseFormCommand, kEllipseFormCommand, NewEllipseForm);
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
}

}  // namespace quor
