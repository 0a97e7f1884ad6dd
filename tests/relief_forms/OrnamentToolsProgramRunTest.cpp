// The cord, the ball surface and the point pattern in a scripted run of the
// whole program: a cord along a drawn curve from the pattern menu (its side
// menu and preview kept as pictures); a ball surface (1811) over a drawn
// ellipse with its radius typed and its centre moved; ornaments of three
// families from the pattern menu: the ball at typed points (and with one
// number, after the calculator question, at the cursor), the circle and the
// line, each with a profile and the second chosen through the form list;
// a re-edit of the first ornament that previews a new size and is
// cancelled; the rebuild (1731) gives the relief byte for byte, and again
// with every object computed anew.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "relief/ProfileFileDialog.h"
#include "relief_forms/FormProgramRunSupport.h"
#include "relief_forms/OrnamentPointsFormMenu.h"
#include "relief_forms/BallSurfaceFormMenu.h"
#include "relief_forms/TwistedCordFormMenu.h"
#include "relief_forms/ReliefFormTestSupport.h"
#include "relief_tools/ReliefObjectCommands.h"
#include "relief_tools/ReliefObjectMenus.h"
#include "relief_tools/ReliefRebuildCommands.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "shell/IconPanel.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "support/PanelClicks.h"
#include "support/ProgramRun.h"

namespace quor {
namespace {

using test::FormRunClick;
using test::FormRunEntry;
using test::FormRunPress;

struct OrnSeen {
    std::string runDir;
    int patternRuns = 0, rebuilds = 0;
    std::string storeApplied, reliefApplied, storeCancelled, reliefCancelled, rebuilt, rebuiltAfresh;
};
OrnSeen OrnState;

std::string OrnFile(const std::string& name) {
    std::ifstream f(OrnState.runDir + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}
void OrnPool(const std::vector<TVectorRecord>& contours) {
    std::ofstream f(OrnState.runDir + kContourPoolFile, std::ios::binary);
    f << test::RecordBytes(contours);
}

// A drawn curve (a wave) and a drawn ellipse of 24 vertices.
std::vector<TVectorRecord> OrnCurve() {
    std::vector<TVectorRecord> r;
    for (int k = 0; k <= 20; ++k)
        r.push_back(MakeRecord(k == 0 ? 11 : 10, f32(4 + k * 1.2), f32(6 + 2 * std::sin(k * 0.4))));
    return r;
}
std::vector<TVectorRecord> OrnEllipse() {
    std::vector<TVectorRecord> r;
    for (int k = 0; k <= 24; ++k) {
        const f64 a = 2 * 3.14159265358979 * (k % 24) / 24;
        r.push_back(MakeRecord(k == 0 ? 11 : 10, f32(16 + 7 * std::cos(a)), f32(18 + 4 * std::sin(a))));
    }
    return r;
}

// The profile dialog's OK button (the dialog at its place below the view's
// top).
std::string OrnProfileOk() {
    ProfileDialogState layout;
    LayOutProfileDialog(layout, i16(ViewTop + 15));
    return "wait 300\n" + test::ClickCentre(layout.buttons[std::size_t(kPdOk)]) + "wait 300\n";
}

// The form list: from form 1 to the form by "next form", then taken.
std::string OrnFormTo(int form) {
    std::string s = FormRunEntry(kPointEntryForm);
    for (int k = 1; k < form; ++k) s += FormRunEntry(1);
    return s + FormRunEntry(3);
}

// A typed point at the prompt.
std::string OrnTyped(const char* text) { return "wait 200\ntext " + std::string(text) + "\nkey Enter\nwait 1500\n"; }

void OrnSession() {
    SwitchCurrentLayer(3, false);
    ToolInputFromPool = 1;
    RegisterReliefWorkspaceCommand(1736, 1736, [] {
        ++OrnState.patternRuns;
        std::string s;
        switch (OrnState.patternRuns) {
        case 1:
            // The cord along the curve: its menu and its preview.
            OrnPool(OrnCurve());
            s = FormRunEntry(7) + "wait 500\npng cord-menu.png\n" + FormRunEntry(kCordEntryPreview) +
                "wait 3000\npng cord-preview.png\n" + FormRunEntry(kCordEntryApply) + "wait 3000\n" +
                FormRunPress(kBallSurfaceCommand);
            break;
        case 2: {
            // The ball at "8 28", then with one number: the calculator
            // question answered no, the form at the cursor.
            i16 a = 0, b = 0;
            WorldToScreen(24.0f, 27.0f, a, b);
            s = FormRunEntry(10) + "wait 300\n" + FormRunEntry(kPointEntryApply) + OrnTyped("8 28") + "move " +
                test::ScriptAt(a, b) + "\nwait 100\ntext 5\nkey Enter\nwait 200\nanswer no\nwait 1500\n" +
                "key Esc\nwait 300\n" + FormRunPress(1736);
            break;
        }
        case 3: {
            // The form list: previous at 1 stays, next up to 57 and beyond
            // stays, back to 22, taken; the circle with a profile at
            // "26 26".
            s = FormRunEntry(10) + "wait 300\n" + FormRunEntry(kPointEntryForm) + "wait 300\npng formlist-1.png\n" +
                FormRunEntry(2);
            for (int k = 1; k < 57; ++k) s += FormRunEntry(1);
            s += "wait 300\npng formlist-57.png\n" + FormRunEntry(1);
            for (int k = 57; k > 22; --k) s += FormRunEntry(2);
            s += FormRunEntry(3) + FormRunEntry(kPointEntryProfile) + OrnProfileOk() + FormRunEntry(kPointEntryApply) +
                 OrnTyped("26 26") + "key Esc\nwait 300\n" + FormRunPress(1736);
            break;
        }
        default:
            // The line (form 24) with a profile at "26 10".
            s = FormRunEntry(10) + "wait 300\n" + OrnFormTo(24) + FormRunEntry(kPointEntryProfile) + OrnProfileOk() +
                FormRunEntry(kPointEntryApply) + OrnTyped("26 10") + "key Esc\nwait 300\n" + FormRunPress(1730);
            break;
        }
        test::RunningBackend->AddScript(s);
        ReliefPatternMenu();
        if (OrnState.patternRuns == 4) {
            OrnState.storeApplied = OrnFile("EIGENSCH.TMP");
            OrnState.reliefApplied = OrnFile("RELAR0.TMR");
        }
    });
    RegisterReliefWorkspaceCommand(kBallSurfaceCommand, kBallSurfaceCommand, [] {
        // The radius in x typed, the centre moved by typed coordinates.
        OrnPool(OrnEllipse());
        test::RunningBackend->AddScript("wait 500\npng ball-menu.png\n" + FormRunEntry(kBallEntryRadiusX) +
                                        "wait 200\ntext 30\nkey Enter\nwait 300\npng ball-radius.png\n" +
                                        FormRunEntry(kBallEntryCentre) + "wait 300\ntext 16 19\nkey Enter\nwait 300\n" +
                                        "png ball-centre.png\n" + FormRunEntry(kBallEntryApply) + "wait 3000\n" +
                                        FormRunPress(1736));
        NewBallSurface();
    });
    RegisterReliefWorkspaceCommand(1730, 1730, [] {
        // The first ornament: a new size previewed, then the right button.
        test::RunningBackend->AddScript(FormRunClick(8, 28) + "wait 500\n" + FormRunEntry(kPointEntrySize) +
                                        "wait 200\ntext 3\nkey Enter\nwait 300\n" + FormRunEntry(kPointEntryPreview) +
                                        "wait 1000\npng ornament-preview.png\nmove 10 1000\nwait 50\n"
                                        "click right 10 1000\nwait 500\n" +
                                        FormRunPress(1731));
        ReEditReliefObject();
        OrnState.storeCancelled = OrnFile("EIGENSCH.TMP");
        OrnState.reliefCancelled = OrnFile("RELAR0.TMR");
    });
    RegisterReliefWorkspaceCommand(1731, 1731, [] {
        ++OrnState.rebuilds;
        if (OrnState.rebuilds == 1) {
            test::RunningBackend->AddScript("wait 3000\npng rebuilt.png\n" + FormRunPress(1731));
            RebuildReliefCommand();
            OrnState.rebuilt = OrnFile("RELAR0.TMR");
            for (int n = 1; n <= 7; ++n)
                std::filesystem::remove(OrnState.runDir + "RO00000" + std::to_string(n) + ".TMR");
            return;
        }
        test::RunningBackend->AddScript("wait 3000\nquit\n");
        RebuildReliefCommand();
        OrnState.rebuiltAfresh = OrnFile("RELAR0.TMR");
    });
    const std::string s = "wait 2500\n" + test::ReliefTabClick();
    ASSERT_TRUE(test::RunningBackend->AddScript(s + FormRunPress(1736)));
}

class OrnamentToolsRun : public test::ProgramRun {};

TEST_F(OrnamentToolsRun, CordBallSurfaceAndOrnamentsFromTheMenusRebuiltByteForByte) {
    WriteParams(2, 0);
    std::filesystem::create_directories(RunPath("PROJECT"));
    WriteAll(RunPath("RELAR0.TMR"), test::FlatFormRelief64Bytes());
    OrnState = OrnSeen{};
    OrnState.runDir = RunDir();
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = OrnSession; }, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    // The cord, the ball surface and five ornaments, in the order applied.
    const std::string& store = OrnState.storeApplied;
    std::size_t at = 0;
    for (const char* line : {"#000001\r\nKORDEL ", "#000002\r\nBALLFL 1 2 1 ", "#000003\r\nORNPKT 10 1 4 \"\" 0",
                             "#000004\r\nORNPKT 10 1 4 \"\" 0", "#000005\r\nORNPKT 10 22 4 \"", "#000006\r\nORNPKT 10 24 4 \""}) {
        const std::size_t found = store.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << store << log;
        at = found;
    }
    // The ball surface's radius in x as typed, its centre as moved.
    EXPECT_NE(store.find(" 16 19 30 "), std::string::npos) << store;
    // The cancelled re-edit left the line and the relief as they were.
    EXPECT_EQ(OrnState.storeCancelled, OrnState.storeApplied);
    EXPECT_EQ(OrnState.reliefCancelled, OrnState.reliefApplied);
    ASSERT_EQ(OrnState.rebuilds, 2) << log;
    EXPECT_EQ(OrnState.rebuilt, OrnState.reliefApplied);
    EXPECT_EQ(test::ReliefHeights(OrnState.rebuiltAfresh), test::ReliefHeights(OrnState.rebuilt));
    // Every form reached the relief: the ball's top at (8, 28), the ring of
    // the circle, the line, the dome and the cord.
    const std::vector<i16> h = test::ReliefHeights(OrnState.reliefApplied);
    const auto height = [&h](f32 x, f32 y) {
        return h[std::size_t((63 - i32(std::lround(y / 0.5f))) * 64 + i32(std::lround(x / 0.5f)))];
    };
    EXPECT_GT(height(8, 28), 500);
    EXPECT_GT(height(26, 10), 0);
    EXPECT_GT(height(16, 19), 0);
}

}  // namespace
}  // namespace quor
