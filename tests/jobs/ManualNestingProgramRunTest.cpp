// Command 648 in scripted runs of the whole program, from the Edit paths
// menu: three squares of layer 0 are dragged apart by their starts (one
// turned twice with F3 while held), the right button writes the layer; a
// shapely check finds them on the plate, apart, one turned by 60 degrees.
// The PNG is kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "TrackFiles.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "jobs/ManualNestingCommand.h"
#include "shell/MenuFile.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

// One drag in world coordinates: the press lands on fromX, fromY, which must be a square's start
// because items are picked by their start. turnsF3 is the number of F3 presses made at the target
// before the button is released.
struct TManualDrag {
    f32 fromX, fromY, toX, toY;
    int turnsF3;
};
// Read by the captureless startWindow lambda through ManualNestScript, so a test must set it
// before calling Run.
std::vector<TManualDrag> gManualDrags;
f32 gManualLayoutWidth = 200;

// Builds the whole input script from gManualDrags. WorldToScreen depends on the current view, so
// call this only after redrawWithView; earlier, the pixel positions would belong to another view.
std::string ManualNestScript() {
    const auto lines = ReadMenuRecord(22);
    int index = 0;
    for (int i = 0; i < kMenuRecordLines; ++i)
        if (lines[std::size_t(i)].Number() == 648) index = i;
    // Recomputes where the tap on entry 648 lands, since the small menu is laid out from that
    // point. Rows are 17 pixels apart: index 2 gives top + 17 * 3 + 8 = top + 59.
    const i32 mx = RightColumnLeft + 40, my = MenuListRect.top + 17 * (index + 1) + 8;
    std::array<ShortString<39>, 11> text{};
    TMenuList m = ManualNestingMenu(i16(mx), i16(my), text);
    const TMenuListLayout lay = LayoutMenuList(m, 21, 2, 0);
    std::string s = "wait 500\n" + test::TidyEntry(648) + "wait 300\n" +
                    test::MoveTap((lay.entries[0].left + lay.entries[0].right) / 2,
                                  (lay.entries[0].top + lay.entries[0].bottom) / 2) +
                    "wait 300\n";
    for (const TManualDrag& d : gManualDrags) {
        i16 fx = 0, fy = 0, tx = 0, ty = 0;
        WorldToScreen(d.fromX, d.fromY, fx, fy);
        WorldToScreen(d.toX, d.toY, tx, ty);
        s += "move " + test::ScriptAt(fx, fy) + "\nwait 100\ndown left " + test::ScriptAt(fx, fy) + "\nwait 150\n";
        // The first step snaps the start onto the cursor; the rest follows
        // the cursor's displacement.
        s += "move " + test::ScriptAt((fx + tx) / 2, (fy + ty) / 2) + "\nwait 100\n";
        s += "move " + test::ScriptAt(tx, ty) + "\nwait 100\n";
        // The turns come while the left button is still down; after the release no item is held to
        // turn.
        for (int k = 0; k < d.turnsF3; ++k) s += "key F3\nwait 100\n";
        s += "up left " + test::ScriptAt(tx, ty) + "\nwait 200\n";
    }
    // The picture is taken before the right click, so it shows the command still running with all
    // parts placed.
    return s + "png nest-by-hand.png\nwait 100\nclick right 700 500\nwait 300\nquit\n";
}

// Returns the checker's output without trailing line ends, "ok" on success. Standard error is
// merged in, so a Python traceback shows up in the failed comparison.
std::string ManualNestOracle(const std::string& layer, int contours, double turn, int turned) {
    char args[256];
    // The plate is fixed at 200 by 100 and must agree with gManualLayoutWidth and its half. Three
    // contours with one turned by 60 give " 0 0 200 100 3 60.000 1".
    std::snprintf(args, sizeof args, " 0 0 200 100 %d %.3f %d", contours, turn, turned);
    const std::string cmd = quor::test::OraclePython() + " " + QUOR_SOURCE_DIR +
                            "/tests/jobs/oracles/manual_nest_check.py " + layer + args + " 2>&1";
    std::string out;
    if (FILE* pipe = popen(cmd.c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, pipe)) out += line;
        // A non-zero exit spoils the text, so a printed "ok" alone cannot pass.
        if (pclose(pipe) != 0) out += "(oracle failed)";
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

class ManualNestRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        ShellServices.startWindow = [] {
            test::TrackRecs all;
            // Squares of side 20 starting at x = 10, 40 and 70, leaving gaps of 10.
            for (int k = 0; k < 3; ++k) {
                const test::TrackRecs s = test::TrackRectangle(f32(10 + 30 * k), 10, f32(30 + 30 * k), 30, true);
                all.insert(all.end(), s.begin(), s.end());
            }
            test::WriteTrackFile("Layer0.TMP", all);
            CountAllLayerRecords();
            LayoutLimits = MakeBox(0, 0, gManualLayoutWidth, gManualLayoutWidth / 2);
            ShellServices.redrawWithView(LayoutLimits, 2);
            ASSERT_TRUE(test::RunningBackend->AddScript(ManualNestScript()));
        };
    }
};

TEST_F(ManualNestRun, ThreePartsDraggedApartOneTurnedTwice) {
    gManualLayoutWidth = 200;
    // The second square's diagonal is about 28.3, so turned about its start at (110, 50) it stays
    // within x 81.7 to 138.3 in either direction, clear of the first (up to x = 40) and the third
    // (from x = 160).
    gManualDrags = {{10, 10, 20, 60, 0}, {40, 10, 110, 50, 2}, {70, 10, 160, 20, 0}};
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    // Two F3 presses must add up to 60 degrees, 30 for each.
    EXPECT_EQ(ManualNestOracle(RunPath("Layer0.TMP"), 3, 60.0, 1), "ok");
    EXPECT_TRUE(Exists(RunPath("nest-by-hand.png")));
}

}  // namespace
}  // namespace quor
