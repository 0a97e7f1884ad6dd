// Command 647 in scripted runs of the whole program, from the Edit paths
// menu: layer 0 holds five squares in a row. Single contours: two picks
// and the right button put the picked ones first and the rest in their old
// order; picking all five ends by itself. Contour groups: an outer contour
// with its island stays one item. The layer file is read back; a PNG of
// the numbered order is kept in the run directory.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "TrackFiles.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/view/View.h"
#include "jobs/ClickOrderCommands.h"
#include "shell/MenuFile.h"
#include "shell/ShellServices.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"

namespace quor {
namespace {

// The starts of the five squares: (10 + 40 k, 10).
test::TrackRecs OrderRunSquares() {
    test::TrackRecs all;
    for (int k = 0; k < 5; ++k) {
        const test::TrackRecs s = test::TrackRectangle(f32(10 + 40 * k), 10, f32(30 + 40 * k), 30, true, f32(k + 1));
        all.insert(all.end(), s.begin(), s.end());
    }
    return all;
}

// The layer drawn before the run, and the script's picks (world points,
// "R" for the right button) with the entry of the small menu.
test::TrackRecs gOrderRunLayer;
std::vector<std::pair<f32, f32>> gOrderRunPicks;
bool gOrderRunRight = false;
int gOrderRunEntry = 1;

std::string OrderRunScript() {
    // The small menu opens where the Edit paths entry was tapped.
    const auto lines = ReadMenuRecord(22);
    int index = 0;
    for (int i = 0; i < kMenuRecordLines; ++i)
        if (lines[std::size_t(i)].Number() == 647) index = i;
    const i32 mx = RightColumnLeft + 40, my = MenuListRect.top + 17 * (index + 1) + 8;
    std::array<ShortString<39>, 11> text{};
    TMenuList m = PathOrderMenu(i16(mx), i16(my), text);
    const TMenuListLayout lay = LayoutMenuList(m, 21, 2, 0);
    std::string s = "wait 500\n" + test::TidyEntry(647) + "wait 300\n" +
                    test::MoveTap((lay.entries[std::size_t(gOrderRunEntry - 1)].left +
                                   lay.entries[std::size_t(gOrderRunEntry - 1)].right) / 2,
                                  (lay.entries[std::size_t(gOrderRunEntry - 1)].top +
                                   lay.entries[std::size_t(gOrderRunEntry - 1)].bottom) / 2) +
                    "wait 300\n";
    for (const auto& [x, y] : gOrderRunPicks) {
        i16 sx = 0, sy = 0;
        WorldToScreen(x, y, sx, sy);
        s += "move " + test::ScriptAt(sx + 3, sy - 3) + "\nwait 100\n" + test::DownUp(sx + 3, sy - 3) + "wait 200\n";
    }
    if (gOrderRunRight) s += "click right 700 500\nwait 300\n";
    return s + "png order.png\nwait 100\nquit\n";
}

class OrderRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        ShellServices.startWindow = [] {
            test::WriteTrackFile("Layer0.TMP", gOrderRunLayer);
            CountAllLayerRecords();
            LayoutLimits = MakeBox(0, 0, 200, 100);
            ShellServices.redrawWithView(LayoutLimits, 2);
            ASSERT_TRUE(test::RunningBackend->AddScript(OrderRunScript()));
        };
    }
    // The marks (move-to values of the squares, 1..5) in layer order.
    std::vector<int> LayerOrder() {
        std::vector<int> order;
        for (const TVectorRecord& r : test::ReadTrackFile(RunPath("Layer0.TMP")))
            if (r.kind == 11) order.push_back(int(r.x - 10) / 40 + 1);
        return order;
    }
};

TEST_F(OrderRun, TwoPicksThenTheRightButtonKeepTheRestInOrder) {
    gOrderRunLayer = OrderRunSquares();
    gOrderRunPicks = {{130, 10}, {52, 10}};  // squares 4 and 2
    gOrderRunRight = true;
    gOrderRunEntry = 1;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    EXPECT_EQ(LayerOrder(), (std::vector<int>{4, 2, 1, 3, 5}));
    for (const TVectorRecord& r : test::ReadTrackFile(RunPath("Layer0.TMP")))
        if (r.kind == 11) {
            EXPECT_EQ(+r.value, 0.0f) << "move-to values are cleared";
        }
    EXPECT_EQ(test::ReadTrackFile(RunPath("Layer0.TMP")).size(), 25u);
    EXPECT_TRUE(Exists(RunPath("order.png")));
}

TEST_F(OrderRun, PickingEveryItemEndsByItself) {
    gOrderRunLayer = OrderRunSquares();
    gOrderRunPicks = {{170, 10}, {130, 10}, {90, 10}, {50, 10}, {10, 10}};
    gOrderRunRight = false;
    gOrderRunEntry = 1;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    EXPECT_EQ(LayerOrder(), (std::vector<int>{5, 4, 3, 2, 1}));
}

TEST_F(OrderRun, ContourGroupsStayTogether) {
    // Square 1 gets an island: entry 2 makes it one item with it.
    gOrderRunLayer = OrderRunSquares();
    const test::TrackRecs island = test::TrackRectangle(15, 15, 25, 25, false);
    gOrderRunLayer.insert(gOrderRunLayer.begin() + 5, island.begin(), island.end());
    gOrderRunPicks = {{90, 10}};
    gOrderRunRight = true;
    gOrderRunEntry = 2;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const test::TrackRecs out = test::ReadTrackFile(RunPath("Layer0.TMP"));
    ASSERT_EQ(out.size(), 30u);
    for (const TVectorRecord& r : out) {
        EXPECT_NE(r.kind, 128) << "separators are not copied back";
    }
    // Square 3 first; the square with its island stays together.
    std::vector<f32> starts;
    for (const TVectorRecord& r : out)
        if (r.kind == 11) starts.push_back(+r.x);
    ASSERT_EQ(starts.size(), 6u);
    EXPECT_GE(starts[0], 89.0f);
    EXPECT_LE(starts[0], 111.0f);
    int firstSquare = -1;
    for (std::size_t k = 0; k < starts.size(); ++k)
        if (starts[k] < 31.0f && firstSquare < 0) firstSquare = int(k);
    ASSERT_GE(firstSquare, 0);
    EXPECT_LT(starts[std::size_t(firstSquare) + 1], 31.0f) << "the outer contour and its island are neighbours";
}

}  // namespace
}  // namespace quor
