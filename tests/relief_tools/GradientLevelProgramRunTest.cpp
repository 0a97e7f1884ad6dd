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
#include "relief_workspace/ReliefWorkspace.h"
#include "shell/IconPanel.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "support/ProgramRun.h"
#include "toolpath/PropertyContours.h"
#include "ui/OwnButtons.h"

namespace quor {
namespace {

std::string GlAt(i32 x, i32 y) { return std::to_string(x) + " " + std::to_string(y); }
std::string GlClick(const TButtonRec& r) {
    const i32 x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    return "move " + GlAt(x, y) + "\nwait 30\nclick left " + GlAt(x, y) + "\nwait 300\n";
}
std::string GlFrame(f32 x1, f32 y1, f32 x2, f32 y2) {
    i16 a = 0, b = 0, c = 0, d = 0;
    WorldToScreen(x1, y1, a, b);
    WorldToScreen(x2, y2, c, d);
    return "wait 200\nmove " + GlAt(a, b) + "\nwait 30\ndown left " + GlAt(a, b) + "\nwait 30\nmove " +
           GlAt((a + c) / 2, (b + d) / 2) + "\nwait 30\nmove " + GlAt(c, d) + "\nwait 30\nup left " + GlAt(c, d) +
           "\nwait 300\n";
}
std::string GlEntry(int n) {
    std::string s = "wait 100\nmove 10 1000\nwait 50\n";
    for (int k = 0; k < n; ++k) s += "key Down\nwait 20\n";
    return s + "key Enter\nwait 300\n";
}

// The tab and the slot of a code among the relief workspace's sets.
struct GlButton {
    int tab = 0, slot = 0;
};
GlButton GlFind(TCommandCode code) {
    const i16 was = PanelTabType;
    GlButton b;
    for (const i16 set : {i16(45), i16(46), i16(48), i16(44)}) {
        BuildIconPanel(set, false);
        int tab = 0;
        for (int t = 1; t <= 5; ++t)
            if ((*PanelEntries)[t].code == set) tab = t;
        if (tab == 0) continue;
        for (int s = 7; s <= kPanelSlots && b.slot == 0; ++s)
            if ((*PanelEntries)[s].code == code) b.slot = s;
        if (b.slot != 0) {
            b.tab = tab;
            break;
        }
    }
    BuildIconPanel(was, false);
    CurrentCommand = 0;
    CommandChosen = 0;
    return b;
}
const TButtonRec& GlSlot(int s) { return PanelSlots[std::size_t(s - 1)]; }
std::string GlPress(TCommandCode code) {
    const GlButton b = GlFind(code);
    EXPECT_NE(b.slot, 0) << code;
    std::string s;
    if (b.tab != 0) s += GlClick(GlSlot(b.tab)) + "wait 300\n";
    return s + GlClick(GlSlot(b.slot));
}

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
    std::string s = "wait 2500\n";
    for (int t = 1; t <= 5; ++t)
        if ((*PanelEntries)[t].code == 45) s += GlClick(GlSlot(t)) + "wait 800\n";
    ASSERT_TRUE(test::RunningBackend->AddScript(s + GlPress(1722)));
}

class GradientLevelRun : public test::ProgramRun {};

TEST_F(GradientLevelRun, AGradientAndALevelledBandAreMadeReEditedAndRebuilt) {
    WriteParams(2, 0);
    std::filesystem::create_directories(RunPath("PROJECT"));
    test::ReliefSpec spec = test::ObjectReliefSpec();
    // 30 mm at 0.2 mm: the level tool's radius of 0.5 mm spans 5 x 5 points.
    spec.rows = spec.columns = 150;
    spec.dx = spec.dy = 0.2f;
    WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(spec, std::vector<i16>(22500, 0)));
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
