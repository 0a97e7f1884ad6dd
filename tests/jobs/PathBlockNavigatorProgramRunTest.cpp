// Command 858 in scripted runs of the whole program, from the Select menu:
// layer 0 holds five path blocks and a plain contour between them. The
// fourth block is moved to the front and confirmed (the plain contour is
// kept); a reorder left without OK leaves the file byte for byte; deleting
// the last block leaves four. PNGs are kept.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TrackFiles.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "jobs/PathBlockNavigatorCommand.h"
#include "shell/MenuFile.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"

namespace quor {
namespace {

test::TrackRecs NavRunLayer() {
    test::TrackRecs r;
    for (int k = 0; k < 5; ++k) {
        test::TrackRecs b = {MakeRecord(1, 0, 0), MakeRecord(150, f32(k + 1), 0.5f, 0), MakeRecord(156, 1, 2, 5)};
        const test::TrackRecs sq = test::TrackRectangle(f32(10 + 30 * k), 10, f32(30 + 30 * k), 30, true);
        b.insert(b.end(), sq.begin(), sq.end());
        b.push_back(MakeRecord(9, 0, 0, 0));
        r.insert(r.end(), b.begin(), b.end());
        if (k == 2) {
            const test::TrackRecs plain = test::TrackRectangle(10, 60, 30, 80, true, 77);
            r.insert(r.end(), plain.begin(), plain.end());
        }
    }
    return r;
}

std::vector<int> gNavEntries;   // entries of the navigator menu; 100 + k: entry k of the reorder menu
bool gNavEndReorderWithEsc = false;

std::string NavEntryTap(const TMenuList& list, int entry) {
    TMenuList m = list;
    const TMenuListLayout lay = LayoutMenuList(m, 20, 2, 176);
    const TButtonRec& e = lay.entries[std::size_t(entry - 1)];
    return test::MoveTap((e.left + e.right) / 2, (e.top + e.bottom) / 2) + "wait 200\n";
}

std::string NavRunScript() {
    std::string s = "wait 500\n" + test::BarMenuEntry('S', 16, 858) + "wait 400\n";
    const TMenuList nav = BlockNavigatorMenuList();
    for (int e : gNavEntries) {
        if (e >= 100) s += NavEntryTap(ReorderBlocksMenuList(true), e - 100);
        else s += NavEntryTap(nav, e);
    }
    if (gNavEndReorderWithEsc) s += "key Esc\nwait 200\n";
    return s + "png navigator.png\nwait 100\nkey Esc\nwait 300\nquit\n";
}

class BlockNavigatorRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        ShellServices.startWindow = [] {
            test::WriteTrackFile("Layer0.TMP", NavRunLayer());
            CountAllLayerRecords();
            LayoutLimits = MakeBox(0, 0, 200, 100);
            ShellServices.redrawWithView(LayoutLimits, 2);
            ASSERT_TRUE(test::RunningBackend->AddScript(NavRunScript()));
        };
    }
    // The shaft radius marks of the blocks in layer order.
    std::vector<int> BlockOrder(const test::TrackRecs& recs) {
        std::vector<int> order;
        for (const TVectorRecord& r : recs)
            if (r.kind == 150) order.push_back(int(r.x));
        return order;
    }
};

TEST_F(BlockNavigatorRun, FourthBlockToTheFrontKeepsThePlainContour) {
    gNavEntries = {4, 4, 4, 5, 102, 106};
    gNavEndReorderWithEsc = false;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const test::TrackRecs out = test::ReadTrackFile(RunPath("Layer0.TMP"));
    EXPECT_EQ(out.size(), NavRunLayer().size());
    EXPECT_EQ(BlockOrder(out), (std::vector<int>{4, 1, 2, 3, 5}));
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(+out[0].value, 77.0f) << "the contour outside the blocks stays, before the first block";
    EXPECT_TRUE(Exists(RunPath("navigator.png")));
}

TEST_F(BlockNavigatorRun, ReorderWithoutOkLeavesTheLayerByteForByte) {
    gNavEntries = {4, 5, 102};
    gNavEndReorderWithEsc = true;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const test::TrackRecs out = test::ReadTrackFile(RunPath("Layer0.TMP"));
    const test::TrackRecs in = NavRunLayer();
    ASSERT_EQ(out.size(), in.size());
    EXPECT_EQ(std::memcmp(out.data(), in.data(), in.size() * sizeof(TVectorRecord)), 0);
}

TEST_F(BlockNavigatorRun, DeletingTheLastBlockLeavesFour) {
    gNavEntries = {2, 6};
    gNavEndReorderWithEsc = false;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    EXPECT_EQ(BlockOrder(test::ReadTrackFile(RunPath("Layer0.TMP"))), (std::vector<int>{1, 2, 3, 4}));
}

}  // namespace
}  // namespace quor
