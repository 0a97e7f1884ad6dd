// The relief forms (src/relief_forms/): each form tool registers its op's
// slots (RegisterReliefObjectType: tool, separate re-edit, rebuild entry)
// and its commands through the relief workspace's table, which the drawing
// workspace's relief menu reaches too. The special-forms and pattern menus
// start a tool by its op, so a registered op replaces the menus' stand-in.
#include "app/SubsystemWiring.h"

#include "relief_forms/RelEllip.h"
#include "relief_forms/RelEllipMenu.h"
#include "relief_forms/RelLinGra.h"
#include "relief_forms/RelLinGraEditor.h"
#include "relief_forms/RelLinGraMenu.h"
#include "relief_forms/RelLine3D.h"
#include "relief_forms/RelLine3DMenu.h"
#include "relief_tools/ReliefObjectTable.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "toolpath/PropertyStore.h"

namespace quor {

void WireReliefForms() {
    // The ellipse form: command 1727, special forms item 9, op -989.
    RegisterReliefObjectType(ptEllips,
                             {.tool = EllipseFormTool, .reEdit = EditEllipseForm, .reapply = ReapplyEllipseObject});
    RegisterReliefWorkspaceCommand(kEllipseFormCommand, kEllipseFormCommand, NewEllipseForm);
    // The engraved line: command 1743, op -983 with the editor as its
    // separate re-edit entry.
    RegisterReliefObjectType(ptLingra, {.tool = EngravedLineTool, .reEdit = EngravedLineEditor,
                                        .reapply = ReapplyEngravedLineObject});
    RegisterReliefWorkspaceCommand(kEngravedLineCommand, kEngravedLineCommand, ReliefToolEngravedLine);
    // The 3D line: command 1812, op -967.
    RegisterReliefObjectType(ptLine3d, {.tool = ReliefTool3DLine, .reEdit = nullptr, .reapply = Reapply3DLineObject});
    RegisterReliefWorkspaceCommand(kLine3DCommand, kLine3DCommand, Line3DCommand);
}

}  // namespace quor
