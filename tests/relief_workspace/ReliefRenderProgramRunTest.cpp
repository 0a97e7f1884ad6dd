// The views of the relief workspace in scripted runs of the whole program:
// the render settings menu (1781) opened from the icon panel renders the
// relief, takes the light moved in the light direction dialog (the angle
// stops at 90), cycles the options and exports the rendered picture as a
// BMP that PIL reads; afterwards the working relief is the user's, byte
// for byte, also when the program ends from inside the menu. The height
// lines (1746) and the background difference (1780: the shifted copy, then
// the difference, against numpy) run from the same panel.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/ExchangeArgv.h"
#include "foundation/base/CommandState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "relief/BackgroundDifferenceMenu.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefLayerTestSupport.h"
#include "relief/ReliefRenderSettingsMenu.h"
#include "relief/ReliefRendering.h"
#include "relief/ReliefTestFiles.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "shell/IconPanel.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/IconSlots.h"
#include "support/MenuScript.h"
#include "support/OraclePython.h"
#include "support/PanelClicks.h"
#include "support/ProgramRun.h"
#include "ui/FileDialog.h"
#include "ui/MenuLists.h"
#include "ui/OwnButtons.h"

namespace quor {
namespace {

using test::ReliefFileBytes;
using test::ReliefSpec;

using test::ScriptAt;
std::string RrClick(i32 x, i32 y) { return test::ClickAt(x, y, 60); }
std::string RrClick(const TButtonRec& r) { return RrClick((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

std::string RrDialogName(const std::string& name) {
    const TButtonRec f = FileDialogLayout().nameField;
    const std::string at = ScriptAt((f.left + f.right) / 2, (f.top + f.bottom) / 2) + "\n";
    std::string s = "wait 200\nmove " + at + "wait 50\ndown left " + at + "wait 50\nup left " + at + "wait 100\nkey End\n";
    for (int i = 0; i < 24; ++i) s += "key Back\n";
    return s + "text " + name + "\nwait 20\nkey Enter\nwait 400\n";
}

constexpr auto RrTabSlot = test::PanelTabOf;
// The panel slot of a code under the tab of a menu set.
constexpr auto RrCodeSlot = test::IconSlotUnder;
// The tab (menu set) whose panel holds the code, and its slot there.
bool RrFind(TCommandCode code, i16& tabSet, int& slot) {
    for (i16 set = 44; set <= 50; ++set) {
        slot = RrCodeSlot(set, code);
        if (slot != 0 && RrTabSlot(set) != 0) {
            tabSet = set;
            return true;
        }
    }
    return false;
}
constexpr auto RrSlot = test::PanelSlot;

// The side menu of 1781 opened with the mouse at y: the centre of entry k.
TButtonRec RrMenuEntry(i16 y, int k) {
    TMenuList list;
    BuildReliefViewSettingsMenu(list, y, 1, 1, 2, false);
    return LayoutMenuList(list, 32, 176, 2).entries[std::size_t(k - 1)];
}
// The light dialog's pad button k (0..8, rows from the top) and OK.
std::string RrLightPad(int k) {
    const i32 left = ScreenWidth - 296, top = ViewTop + 32;
    return RrClick(left + 172 + 40 * (k % 3) + 20, top + 80 + 40 * (k / 3) + 20) + "wait 200\n";
}
std::string RrLightOk() { return RrClick(ScreenWidth - 296 + 202, ViewTop + 32 + 220); }

struct RrSeen {
    std::string runDir, pics, original;
    std::string afterMenu, tmrInMenu;
    std::string beforeDifference, shiftedBackground;
    bool entered = false, quitInside = false;
    f32 wx = 0;
    u8 options[3] = {};
};
RrSeen RrSeenNow;

std::string RrFile(const std::string& name) {
    std::ifstream f(RrSeenNow.runDir + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

void RrSession() {
    ShortString<255> folder(RrSeenNow.pics);
    WriteParamRecord(10, &folder, 256);
    RegisterCommandHandler(9944, 9945, [] {
        RrSeenNow.entered = true;
        ReliefWorkspaceCommand();
    });
    RegisterReliefWorkspaceCommand(kReliefViewSettingsCommand, kReliefViewSettingsCommand, [] {
        ReliefViewSettingsMenu();
        RrSeenNow.afterMenu = RrFile("RELAR0.TMR");
        std::vector<u8> r(2862);
        ReadParamRecord(5, r.data(), 2862);
        std::memcpy(&RrSeenNow.wx, r.data() + 95, 4);
        std::memcpy(RrSeenNow.options, r.data() + 117, 3);
    });
    RegisterReliefWorkspaceCommand(kBackgroundDifferenceCommand, kBackgroundDifferenceCommand, [] {
        if (RrSeenNow.shiftedBackground.empty() && !RrSeenNow.beforeDifference.empty()) RrSeenNow.shiftedBackground = RrFile("Hintergr.TMH");
        if (RrSeenNow.beforeDifference.empty()) RrSeenNow.beforeDifference = RrFile("RELAR0.TMR");
        BackgroundDifferenceMenu();
    });
    const int tab = RrTabSlot(45);
    ASSERT_NE(tab, 0) << "no Relief tab";
    i16 renderSet = 0, linesSet = 0;
    int render = 0, lines = 0;
    ASSERT_TRUE(RrFind(kReliefViewSettingsCommand, renderSet, render));
    ASSERT_TRUE(RrFind(1746, linesSet, lines));
    const int back = RrCodeSlot(renderSet, 9900);
    ASSERT_NE(back, 0);
    std::string s = "wait 2500\n" + RrClick(RrSlot(tab)) + "wait 800\n";
    s += RrClick(RrSlot(RrTabSlot(renderSet))) + "wait 800\n";
    // 1781: contrast, the light eight steps to the left from 30 (it stops
    // at 90), OK, detail, then the BMP export; Esc.
    const TButtonRec& r = RrSlot(render);
    const i16 y = i16((r.top + r.bottom) / 2);
    s += RrClick(r) + "wait 3000\npng render-opened.png\n";
    s += RrClick(RrMenuEntry(y, 5)) + RrClick(RrMenuEntry(y, 6)) + "wait 2000\n";
    s += RrClick(RrMenuEntry(y, 2)) + "wait 300\n";
    for (int k = 0; k < 8; ++k) s += RrLightPad(3);
    s += "png light-dialog.png\n" + RrLightOk() + "wait 300\n";
    s += RrClick(RrMenuEntry(y, 3)) + RrClick(RrMenuEntry(y, 7)) + RrDialogName("lit.BMP") + "wait 2000\n";
    s += "png render-exported.png\nwait 60\nkey Esc\nwait 2000\n";
    // 1746: the height lines.
    if (linesSet != renderSet) s += RrClick(RrSlot(RrTabSlot(linesSet))) + "wait 800\n";
    s += RrClick(RrSlot(lines)) + "wait 2000\npng height-lines.png\n";
    // 1780 from the Views menu of the menu bar: the shifted copy, then the
    // difference; its list opens at the mouse.
    const i16 mx = 600, my = 500;
    const auto entry = [&](int k) {
        TMenuList list;
        BuildBackgroundDifferenceList(list, mx, my);
        return LayoutMenuList(list, 21, 2, 0).entries[std::size_t(k - 1)];
    };
    const std::string open1780 = "move " + ScriptAt(mx, my) + "\nwait 60\nkey Alt+V\nwait 200\nkey F\nwait 400\n";
    s += open1780 + RrClick(entry(4)) + "wait 800\n";
    s += open1780 + RrClick(entry(1)) + "wait 2000\npng difference.png\n";
    s += RrClick(RrSlot(back)) + "wait 800\nquit\n";
    ASSERT_TRUE(test::RunningBackend->AddScript(s));
}

// The program ends while the menu is open.
void RrQuitSession() {
    RegisterCommandHandler(9944, 9945, [] {
        RrSeenNow.entered = true;
        ReliefWorkspaceCommand();
    });
    RegisterReliefWorkspaceCommand(kReliefViewSettingsCommand, kReliefViewSettingsCommand, [] {
        RrSeenNow.quitInside = true;
        ReliefViewSettingsMenu();
    });
    const int tab = RrTabSlot(45);
    i16 renderSet = 0;
    int render = 0;
    ASSERT_TRUE(tab && RrFind(kReliefViewSettingsCommand, renderSet, render));
    ASSERT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + RrClick(RrSlot(tab)) + "wait 800\n" +
                                                RrClick(RrSlot(RrTabSlot(renderSet))) + "wait 800\n" +
                                                RrClick(RrSlot(render)) + "wait 3000\nquit\n"));
}

class ReliefRenderRun : public test::ProgramRun {
protected:
    void Arrange() {
        WriteParams(2, 0);
        std::string par = ReadAll(RunPath("QUOR.PAR"));
        par[std::size_t(ParamRecordOffset(58) + 10)] = 1;
        WriteAll(RunPath("QUOR.PAR"), par);
        std::filesystem::create_directories(RunPath("pics"));
        std::vector<i16> h(30 * 40);
        for (std::size_t k = 0; k < h.size(); ++k) {
            const i32 c = i32(k % 40), r = i32(k / 40);
            h[k] = i16((c - 20) * (c - 20) + (r - 15) * (r - 15) < 100 ? 900 : 10 * c);
        }
        RrSeenNow = RrSeen{};
        RrSeenNow.original = ReliefFileBytes(ReliefSpec{.rows = 30, .columns = 40, .zmax = 900, .dx = 0.5f, .dy = 0.5f,
                                                   .name = "MINE"},
                                        h);
        WriteAll(RunPath("RELAR0.TMR"), RrSeenNow.original);
        RrSeenNow.runDir = RunDir();
        RrSeenNow.pics = WorkDir + "pics\\";
    }
};

TEST_F(ReliefRenderRun, RenderSettingsHeightLinesAndTheBackgroundDifference) {
    Arrange();
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = RrSession; }, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_TRUE(RrSeenNow.entered) << log;
    // The user's relief back byte for byte after the menu.
    EXPECT_EQ(RrSeenNow.afterMenu, RrSeenNow.original) << log;
    // The light angle stopped at 90; detail 2, smoothing 1, contrast 3 kept.
    EXPECT_FLOAT_EQ(RrSeenNow.wx, 90.0f);
    EXPECT_EQ(RrSeenNow.options[0], 2);
    EXPECT_EQ(RrSeenNow.options[1], 1);
    EXPECT_EQ(RrSeenNow.options[2], 3);
    // The rendered picture as a BMP that PIL reads: the relief's size, not
    // one grey.
    ASSERT_TRUE(Exists(RunPath("pics/lit.BMP"))) << log;
    const test::ArgvResult pil = test::RunArgv(
        {test::OraclePython(), "-c",
         "import sys; from PIL import Image; im = Image.open(sys.argv[1]); im.load(); "
         "lo, hi = im.convert('L').getextrema(); print(im.size[0], im.size[1], hi - lo)",
         RunPath("pics/lit.BMP")});
    ASSERT_EQ(pil.code, 0) << pil.err;
    std::istringstream seen(pil.out);
    int w = 0, h = 0, spread = 0;
    seen >> w >> h >> spread;
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 30);
    EXPECT_GT(spread, 20);
    for (const char* png : {"render-opened.png", "light-dialog.png", "render-exported.png", "height-lines.png"})
        EXPECT_TRUE(Exists(RunPath(png))) << png;
    // 1780: the background the shifted copy, the relief their difference.
    if (!RrSeenNow.shiftedBackground.empty()) {
        WriteAll(RunPath("before.TMR"), RrSeenNow.beforeDifference);
        WriteAll(RunPath("shifted.TMH"), RrSeenNow.shiftedBackground);
        EXPECT_TRUE(test::RunReliefOracle("relief_views.py", "shift '" + RunPath("before.TMR") + "' '" +
                                                                  RunPath("shifted.TMH") + "' 2 2"));
        EXPECT_TRUE(test::RunReliefOracle("relief_views.py", "combine '" + RunPath("before.TMR") + "' '" +
                                                                  RunPath("shifted.TMH") + "' 0 '" +
                                                                  RunPath("RELAR0.TMR") + "'"));
    } else {
        ADD_FAILURE() << "1780 did not run" << log;
    }
}

TEST_F(ReliefRenderRun, AProgramEndInsideTheMenuLeavesTheUsersRelief) {
    Arrange();
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = RrQuitSession; }, false), kExitQuitMessage);
    ASSERT_TRUE(RrSeenNow.quitInside) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), RrSeenNow.original);
}

}  // namespace
}  // namespace quor
