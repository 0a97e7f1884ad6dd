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
#include "foundation/settings/ToolDefaults.h"
#include "jobs/PathBlockTable.h"
#include "toolpath/PathBlocks.h"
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
std::string gNavAfter;        // script lines after the entries
bool gNavHeaders = false;     // the layer of three blocks with whole path headers
bool gNavKeepLayer = false;   // the layer as the last session left it

// Three blocks with whole path headers: stations 2, 3, 1 and names "B",
// "C", "A"; the first links to edit record 7 (kind-151 y 107).
test::TrackRecs NavHeaderLayer() {
    test::TrackRecs r;
    const char* names[3] = {"B", "C", "A"};
    const u16 stations[3] = {2, 3, 1};
    for (int k = 0; k < 3; ++k) {
        TToolRecord tool{};
        InitToolRecord(tool, i16(k + 2));
        tool.Nam = names[k];
        tool.WSt = stations[k];
        tool.FEt = 0.2f * f32(k + 1);
        TPathHeader h{};
        BuildPathHeader(u16(k + 1), tool, h, 10.0f);
        if (k == 0) h[5].y = 107;
        r.insert(r.end(), h.rec, h.rec + kPathHeaderRecords);
        const test::TrackRecs sq = test::TrackRectangle(f32(10 + 30 * k), 10, f32(30 + 30 * k), 30, true);
        r.insert(r.end(), sq.begin(), sq.end());
        r.push_back(MakeRecord(9, 0, 0, 0));
    }
    return r;
}

std::string NavEntryTap(const TMenuList& list, int entry, i16 rowHeight = 20, i16 minWidth = 176) {
    TMenuList m = list;
    const TMenuListLayout lay = LayoutMenuList(m, rowHeight, 2, minWidth);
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
    s += gNavAfter;
    return s + "png navigator.png\nwait 100\nkey Esc\nwait 300\nquit\n";
}

class BlockNavigatorRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        ShellServices.startWindow = [] {
            if (!gNavKeepLayer) test::WriteTrackFile("Layer0.TMP", gNavHeaders ? NavHeaderLayer() : NavRunLayer());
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
    void TearDown() override {
        gNavAfter.clear();
        gNavHeaders = false;
        gNavKeepLayer = false;
        ProgramRun::TearDown();
    }
};

// A tool name without the blanks the header pads it with.
std::string NavName(const TPathBlockEntry& b) {
    std::string n = b.tool.Nam.Str();
    while (!n.empty() && n.back() == ' ') n.pop_back();
    return n;
}

// The tools of the layer's blocks as the scan reads them back.
std::vector<TPathBlockEntry> NavBlocksOf(const test::TrackRecs& recs) {
    const TBlockTableScan scan = ScanPathBlocks(recs);
    EXPECT_EQ(scan.fault, TBlockScanFault::None);
    return scan.blocks;
}

TEST_F(BlockNavigatorRun, ToolsOfAllBlocksEditedKeepTheEditLink) {
    // Entry 9: the tool dialog starts at the current (first) block; a new
    // shaft radius typed and confirmed goes into that block's header
    // records only.
    gNavHeaders = true;
    gNavEntries = {9};
    gNavAfter = "wait 300\nkey Enter\nwait 50\ntext 3.5\nkey Enter\nwait 100\npng navtools.png\nkey F1\nwait 300\n";
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const test::TrackRecs out = test::ReadTrackFile(RunPath("Layer0.TMP"));
    ASSERT_EQ(out.size(), NavHeaderLayer().size());
    const std::vector<TPathBlockEntry> blocks = NavBlocksOf(out);
    ASSERT_EQ(blocks.size(), 3u);
    const std::vector<TPathBlockEntry> before = NavBlocksOf(NavHeaderLayer());
    ASSERT_EQ(before.size(), 3u);
    EXPECT_EQ(+blocks[0].tool.SnR, 3.5f);
    EXPECT_NE(+before[0].tool.SnR, 3.5f);
    EXPECT_EQ(NavName(blocks[0]), "B");
    for (int k = 1; k < 3; ++k) {
        EXPECT_EQ(+blocks[std::size_t(k)].tool.SnR, +before[std::size_t(k)].tool.SnR);
        EXPECT_EQ(+blocks[std::size_t(k)].tool.WSt, +before[std::size_t(k)].tool.WSt);
        EXPECT_EQ(NavName(blocks[std::size_t(k)]), NavName(before[std::size_t(k)]));
    }
    EXPECT_EQ(BlockEditPosition(out, blocks[0]), 7) << "the link to the edit record stays";
}

TEST_F(BlockNavigatorRun, BlocksSortedByToolName) {
    // Entry 10, then the third criterion (the tool name) by the keys.
    gNavHeaders = true;
    gNavEntries = {10};
    gNavAfter = "wait 300\nkey Down\nkey Down\nkey Down\nkey Enter\nwait 300\n";
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const test::TrackRecs out = test::ReadTrackFile(RunPath("Layer0.TMP"));
    ASSERT_EQ(out.size(), NavHeaderLayer().size());
    const std::vector<TPathBlockEntry> blocks = NavBlocksOf(out);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(NavName(blocks[0]), "A");
    EXPECT_EQ(NavName(blocks[1]), "B");
    EXPECT_EQ(NavName(blocks[2]), "C");
    EXPECT_EQ(BlockEditPosition(out, blocks[1]), 7) << "block B moved with its link";
}

TEST_F(BlockNavigatorRun, ViewAidsMarkDepthsAndPositions) {
    // Entry 11, then the deepest parts, a level (F1 takes
    // the proposed deepest level) and the 3D positions; the layer stays.
    gNavHeaders = true;
    gNavEntries = {11};
    const TMenuList view = BlockViewMenuList();
    gNavAfter = "wait 300\n" + NavEntryTap(view, 2, 21, 0) + NavEntryTap(view, 3, 21, 0) + "wait 200\nkey F1\nwait 200\n" +
                NavEntryTap(view, 4, 21, 0) + "png navview.png\nkey Esc\nwait 200\n";
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const test::TrackRecs out = test::ReadTrackFile(RunPath("Layer0.TMP"));
    const test::TrackRecs in = NavHeaderLayer();
    ASSERT_EQ(out.size(), in.size());
    EXPECT_EQ(std::memcmp(out.data(), in.data(), in.size() * sizeof(TVectorRecord)), 0);
    EXPECT_TRUE(Exists(RunPath("navview.png")));
}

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

// The depth-pass dialog of the split: the pass depth typed as 0.1, OK.
const std::string kNavPassDialog = "wait 300\nkey Enter\nwait 50\ntext 0.1\nwait 50\nkey F1\nwait 800\n";

TEST_F(BlockNavigatorRun, SecondBlockSplitIntoDepthPasses) {
    // Entry 4 (next), entry 8: block 2 (0.4 mm deep) in passes of 0.1; the
    // blocks before and after stay as they were.
    gNavHeaders = true;
    gNavEntries = {4, 8};
    gNavAfter = kNavPassDialog + "png navpasses.png\n";
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const test::TrackRecs out = test::ReadTrackFile(RunPath("Layer0.TMP"));
    const test::TrackRecs in = NavHeaderLayer();
    const std::vector<TPathBlockEntry> before = NavBlocksOf(in), blocks = NavBlocksOf(out);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_NE(blocks[1].tool.pathOption, 0) << "the block carries the depth-pass flag";
    EXPECT_GT(blocks[1].end - blocks[1].start, before[1].end - before[1].start) << "four passes instead of one";
    EXPECT_GE(BlockEditPosition(out, blocks[1]), 0) << "the block before the passes is recorded";
    EXPECT_EQ(std::memcmp(out.data(), in.data(), std::size_t(before[0].end + 1) * sizeof(TVectorRecord)), 0);
    const std::size_t tail = in.size() - std::size_t(before[2].start);
    EXPECT_EQ(std::memcmp(out.data() + (out.size() - tail), in.data() + before[2].start, tail * sizeof(TVectorRecord)),
              0);
}

TEST_F(BlockNavigatorRun, DepthPassesTakenBackRestoreTheLayer) {
    // Split as above in one session; in the next, entry 13 on the second
    // block takes the passes back: the layer as it was, byte for byte.
    gNavHeaders = true;
    gNavEntries = {4, 8};
    gNavAfter = kNavPassDialog;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_GT(test::ReadTrackFile(RunPath("Layer0.TMP")).size(), NavHeaderLayer().size());
    gNavKeepLayer = true;
    gNavEntries = {4, 13};
    gNavAfter = "png navback.png\n";
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const test::TrackRecs out = test::ReadTrackFile(RunPath("Layer0.TMP"));
    const test::TrackRecs in = NavHeaderLayer();
    ASSERT_EQ(out.size(), in.size());
    EXPECT_EQ(std::memcmp(out.data(), in.data(), in.size() * sizeof(TVectorRecord)), 0);
}

}  // namespace
}  // namespace quor
