// The relief tools: the relief-tool objects (rebuild, replay, re-edit by
// type) and the tools of src/relief_tools/. Each tool module registers its
// op's slots here (RegisterReliefObjectType) and its commands through the
// relief workspace's table (RegisterReliefWorkspaceCommand).
#include "app/SubsystemWiring.h"

#include "relief/ProfileSweep.h"
#include "relief/ProfileSweepMenu.h"
#include "relief_tools/ReliefObjectBrowserCommands.h"
#include "relief_tools/GuideCurvesMenu.h"
#include "relief_tools/HammerBlowsMenu.h"
#include "relief_tools/LevelToolMenu.h"
#include "relief_tools/MirrorSurfaceMenu.h"
#include "relief_tools/PatternLine.h"
#include "relief_tools/PatternLineMenu.h"
#include "relief_tools/PatternTool.h"
#include "relief_tools/PatternToolMenu.h"
#include "relief_tools/ProfileGradientMenu.h"
#include "relief_tools/ReliefInsertMenu.h"
#include "relief_tools/ReliefObjectCommands.h"
#include "relief_tools/ReliefObjectMenus.h"
#include "relief_tools/ReliefObjectTable.h"
#include "relief_tools/ReliefRebuildCommands.h"
#include "relief_tools/ReliefView3DDisplay.h"
#include "relief/LevelCurves.h"
#include "shell/MainLoop.h"
#include "relief_tools/SculptingMenu.h"
#include "relief_tools/TwistedBandMenu.h"
#include "relief_tools/SpiralPatternMenu.h"
#include "relief_tools/WaveToolMenu.h"
#include "relief_tools/WeaveToolMenu.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "toolpath/PropertyStore.h"

namespace quor {

void WireReliefTools() {
    ClearReliefObjectTypes();
    RegisterReliefRebuild(RebuildReliefQuiet, RebuildReliefFull);
    RegisterReliefWorkspaceCommand(1731, 1731, RebuildReliefCommand);
    RegisterReliefWorkspaceCommand(1742, 1742, ReplayReliefCommand);
    // The new relief of 1715 is rebuilt from the objects at once.
    RegisterReliefWorkspaceCommand(1715, 1715, NewReliefThenRebuildCommand);

    // Single objects: re-edit, transform, delete or dissolve, copy back to
    // the contour pool; the tool menus and settings; the height readout.
    RegisterReliefWorkspaceCommand(1730, 1730, ReEditReliefObject);
    RegisterReliefWorkspaceCommand(1737, 1737, TransformReliefObject);
    RegisterReliefWorkspaceCommand(1732, 1732, DeleteReliefObject);
    RegisterReliefWorkspaceCommand(1772, 1772, CopyReliefObjectToPool);
    RegisterReliefWorkspaceCommand(1736, 1736, ReliefPatternMenu);
    RegisterReliefWorkspaceCommand(1822, 1822, ReliefSpecialFormsMenu);
    RegisterReliefWorkspaceCommand(1774, 1774, ReliefToolSettingsMenu);
    RegisterReliefWorkspaceCommand(1714, 1714, ShowReliefCursorHeight);
    // The object list: browse, order, new contours.
    RegisterReliefWorkspaceCommand(1733, 1733, ReliefObjectOrderCommand);
    RegisterReliefWorkspaceCommand(1734, 1734, ReliefObjectBrowserCommand);
    RegisterReliefWorkspaceCommand(1775, 1775, ReplaceObjectContoursCommand);

    // The 3D view: the main loop's view of the current layer (1201, 1840),
    // and the vector view the wire grid (1748) and the other workspaces call.
    RegisterCommandHandler(1201, 1201, LayerView3DCommand);
    RegisterCommandHandler(1840, 1840, LayerView3DCommand);
    ReliefView3DServices.reliefView3D = ReliefView3D;

    // The line and cylinder tool of the relief core (1724 is its command).
    RegisterReliefObjectType(ptStreck, {.tool = ProfileSweepTool, .reEdit = nullptr, .reapply = ReapplySweepObject});

    // The profile gradient (1722) and the level and edge run tool (1773).
    RegisterReliefObjectType(ptSpiegf, {.tool = ProfileGradientTool, .reEdit = nullptr,
                                        .reapply = ReapplyProfileGradient});
    RegisterReliefWorkspaceCommand(kProfileGradientCommand, kProfileGradientCommand, ProfileGradientCommand);
    RegisterReliefObjectType(ptRsskal, {.tool = LevelTool, .reEdit = nullptr, .reapply = ReapplyLevelTool});
    RegisterReliefWorkspaceCommand(kLevelToolCommand, kLevelToolCommand, LevelToolCommand);

    // Relief files and photos inserted (1769, 1829), re-edited by their own
    // entry.
    RegisterReliefObjectType(ptRelief,
                             {.tool = nullptr, .reEdit = ReEditReliefInsert, .reapply = ReapplyRELIEFObject});
    RegisterReliefWorkspaceCommand(kInsertReliefCommand, kInsertReliefCommand, InsertReliefNew);
    RegisterReliefWorkspaceCommand(kInsertPhotoCommand, kInsertPhotoCommand, InsertPictureAsRelief);

    // Sculpting along contours (1821).
    RegisterReliefObjectType(ptSculpt, {.tool = SculptingTool, .reEdit = nullptr, .reapply = ReapplySculpting});
    RegisterReliefWorkspaceCommand(kSculptingCommand, kSculptingCommand, SculptingCommand);

    // The pattern tool: item 3 of the pattern menu (1736).
    RegisterReliefObjectType(kPatternOp, {.tool = ReliefToolPattern, .reEdit = nullptr,
                                          .reapply = ReapplyPatternObject});

    // Guide curves (1820) and hammer blows (1814, item 4 of the pattern
    // menu).
    RegisterReliefObjectType(kGuideCurvesOp, {.tool = ReliefToolGuideCurves, .reEdit = nullptr,
                                              .reapply = ReapplyGuideCurveObject});
    RegisterReliefWorkspaceCommand(kGuideCurvesCommand, kGuideCurvesCommand, GuideCurvesCommand);
    RegisterReliefObjectType(kHammerOp, {.tool = ReliefToolHammer, .reEdit = nullptr, .reapply = ReapplyHammerObject});
    RegisterReliefWorkspaceCommand(kHammerCommand, kHammerCommand, HammerBlowsCommand);
    // The mirror surface: command 1735 and item 1 of the special-forms
    // menu; the twisted band: item 9 of the pattern menu.
    RegisterReliefObjectType(ptSurfa2, {.tool = MirrorSurfaceTool, .reEdit = nullptr,
                                        .reapply = ReapplySURFA2Object});
    RegisterReliefWorkspaceCommand(kMirrorSurfaceCommand, kMirrorSurfaceCommand, MirrorSurfaceCommand);
    RegisterReliefObjectType(ptDrehba, {.tool = ReliefToolTwistedBand, .reEdit = nullptr,
                                        .reapply = ReapplyTwistedBandObject});
    // Bands and spirals: the weave (1817, special forms 14), the wave
    // (1818, special forms 15) and the spiral (pattern menu item 11).
    RegisterReliefObjectType(kWeaveOp, {.tool = ReliefToolWeave, .reEdit = nullptr, .reapply = ReapplyWeaveObject});
    RegisterReliefWorkspaceCommand(kWeaveCommand, kWeaveCommand, WeaveCommand);
    RegisterReliefObjectType(kWaveOp, {.tool = ReliefToolWave, .reEdit = nullptr, .reapply = ReapplyWaveObject});
    RegisterReliefWorkspaceCommand(kWaveCommand, kWaveCommand, WaveCommand);
    RegisterReliefObjectType(kSpiralOp, {.tool = SpiralPatternTool, .reEdit = nullptr,
                                         .reapply = ReapplySpiralPattern});
    // The pattern along a line: item 6 of the pattern menu (1736).
    RegisterReliefObjectType(kPatternLineOp, {.tool = ReliefToolPatternLine, .reEdit = nullptr,
                                              .reapply = ReapplyPatternLineObject});
}

}  // namespace quor
