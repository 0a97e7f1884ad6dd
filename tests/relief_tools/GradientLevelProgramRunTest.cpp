// The profile gradient (1722) and the level tool (1773) in a scripted run of
// the whole program: in the relief workspace the user frames a square of
// the contour pool for the gradient, previews and applies it; frames a
// square across its edge for the level tool, switches it to the contour band,
// previews twice and applies; re-edits the gradient (applied as it stands)
// and rebuilds with 1731: the relief bytes are those after the level tool.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "drawing/SelectionState.h"
#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/view/View.h"
#include "relief_tools/LevelToolMenu.h"
#include "relief_tools/ProfileGradientMenu.h"
#include "relief_tools/ReliefObjectTestSupport.h"
#include "relief_tools/ReliefRebuildCommands.h"
#include "relief_tools/ReliefWorkspaceRunSupport.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "shell/IconPanel.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "support/PanelClicks.h"
#include "support/ProgramRun.h"
#include "toolpath/PropertyContours.h"
#include "ui/OwnButtons.h"

namespace quor {
namespace {

// The workspace's script steps (ReliefWorkspaceRunSupport.h) under this run's names.
constexpr auto GlEntry = test::WorkspaceEntry;
constexpr auto GlPress = test::WorkspacePress;
std::string GlFrame(f32 x1, f32 y1, f32 x2, f32 y2) { return test::WorkspaceFrame(x1, y1, x2, y2, 300); }

struct GlSeen {
    std::string runDir;
    bool wiredGradient = false, wiredLevel = false;
    int gradientRuns = 0, levelRuns = 0;
    std::string afterGradient, afterLevel, afterReEdit, rebuilt, store;
};
GlSeen GlRun;

std::string GlFile(const std::string& name) {
    std::ifstream f(GlRun.runDir + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// The gradient's square and the level tool's across its corner.
const std::vector<TVectorRecord> kGlInner = test::Square(8, 8, 12);
const std::vector<TVectorRecord> kGlOuter = test::Square(14, 14, 12);

// Side-menu entries.
constexpr int kGlGradientPreview = 10, kGlGradientApply = 11, kGlLevelBand = 5, kGlLevelPreview = 7,
              kGlLevelApply = 8;

void GlSession() {
    GlRun.wiredGradient = ReliefWorkspaceHandlerOf(1722) == ProfileGradientCommand;
    GlRun.wiredLevel = ReliefWorkspaceHandlerOf(1773) == LevelToolCommand;
    SwitchCurrentLayer(3, false);
    std::vector<TVectorRecord> pool = kGlInner;
    pool.insert(pool.end(), kGlOuter.begin(), kGlOuter.end());
    std::ofstream(GlRun.runDir + "VekAR1.TMP", std::ios::binary | std::ios::trunc) << test::RecordBytes(pool);
    SelectionPresent = 1;
    RegisterReliefWorkspaceCommand(1722, 1722, [] {
        if (++GlRun.gradientRuns > 1) return;
        test::RunningBackend->AddScript(GlFrame(6, 6, 22, 22) + GlEntry(kGlGradientPreview) +
                                        "png gradient-preview.png\n" + GlEntry(kGlGradientApply) + "wait 300\n" +
                                        GlPress(1773));
        ProfileGradientCommand();
        GlRun.afterGradient = GlFile("RELAR0.TMR");
    });
    RegisterReliefWorkspaceCommand(1773, 1773, [] {
        ++GlRun.levelRuns;
        test::RunningBackend->AddScript(GlFrame(12, 12, 28, 28) + GlEntry(kGlLevelBand) + GlEntry(kGlLevelPreview) +
                                        "wait 3000\npng level-preview.png\n" + GlEntry(kGlLevelPreview) + "wait 3000\n" +
                                        GlEntry(kGlLevelApply) + "wait 300\n" + GlPress(1730));
        LevelToolCommand();
        GlRun.afterLevel = GlFile("RELAR0.TMR");
    });
    // 1730: the first object of the layer picked for its re-edit, then its
    // tool by its type (the object commands' part).
    RegisterReliefWorkspaceCommand(1730, 1730, [] {
        test::RunningBackend->AddScript(GlEntry(kGlGradientApply) + "wait 300\n" + GlPress(1731));
        i32 pos = 0, n = 0;
        ReadNextLayerObject(pos, n);
        OpenReliefToolByOp();
        GlRun.afterReEdit = GlFile("RELAR0.TMR");
    });
    RegisterReliefWorkspaceCommand(1731, 1731, [] {
        test::RunningBackend->AddScript("wait 300\npng rebuilt.png\nwait 300\nquit\n");
        RebuildReliefCommand();
        GlRun.rebuilt = GlFile("RELAR0.TMR");
        GlRun.store = GlFile("EIGENSCH.TMP");
    });
    const std::string s = "wait 2500\n" + test::ReliefTabClick();
    ASSERT_TRUE(test::RunningBackend->AddScript(s + GlPress(1722)));
}

class GradientLevelRun : public test::ProgramRun {};

TEST_F(GradientLevelRun, AGradientAndALevelledBandAreMadeReEditedAndRebuilt) {
    WriteParams(2, 0);
    std::filesystem::create_directories(RunPath("PROJECT"));
    // 30 mm at 0.2 mm: the level tool's radius of 0.5 mm spans 5 x 5 points.
    WriteAll(RunPath("RELAR0.TMR"), test::FlatWorkspaceReliefBytes());
    GlRun = GlSeen{};
    GlRun.runDir = RunDir();
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = GlSession; }, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_TRUE(GlRun.wiredGradient);
    EXPECT_TRUE(GlRun.wiredLevel);
    ASSERT_EQ(GlRun.gradientRuns, 1) << log;
    ASSERT_EQ(GlRun.levelRuns, 1) << log;
    EXPECT_GT(test::ReliefHeaderOf(GlRun.afterGradient).zmax, 50);
    EXPECT_NE(GlRun.afterLevel, GlRun.afterGradient);
    EXPECT_NE(GlRun.store.find("SPIEGF \""), std::string::npos) << GlRun.store;
    EXPECT_NE(GlRun.store.find("RSSKAL 1 5 0.5 0 0 0 3"), std::string::npos) << GlRun.store;
    ASSERT_FALSE(GlRun.rebuilt.empty()) << log;
    EXPECT_EQ(GlRun.rebuilt, GlRun.afterLevel);
    for (const char* png : {"gradient-preview.png", "level-preview.png", "rebuilt.png"})
        EXPECT_TRUE(Exists(RunPath(png))) << png;
}

}  // namespace
}  // namespace quor
