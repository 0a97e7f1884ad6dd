// The navigator's block table: blocks found with their tool and length, no
// fixed limit on their count, damaged layers refused; blocks written in a
// new order keep the records outside blocks; replace, remove and pick.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "TrackFiles.h"
#include "foundation/settings/ToolDefaults.h"
#include "jobs/PathBlockTable.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/ToolTable.h"

namespace quor::test {
namespace {

// A path block: kind 1, 150 (shaft radius marks it), 156 (plunge depth),
// a square path of side 10 at x0, the end record.
TrackRecs NavBlock(f32 x0, f32 mark) {
    TrackRecs r = {MakeRecord(1, 0, 0), MakeRecord(150, mark, 0.5f, 0), MakeRecord(156, 1, 2, 5)};
    const TrackRecs sq = TrackRectangle(x0, 0, x0 + 10, 10, true);
    r.insert(r.end(), sq.begin(), sq.end());
    r.push_back(MakeRecord(9, 0, 0, 0));
    return r;
}

TrackRecs NavLayer(int blocks, bool withPlain) {
    TrackRecs r;
    for (int k = 0; k < blocks; ++k) {
        const TrackRecs b = NavBlock(f32(20 * k), f32(k + 1));
        r.insert(r.end(), b.begin(), b.end());
        if (withPlain && k == 1) {
            const TrackRecs plain = TrackRectangle(500, 500, 510, 510, true, 77);
            r.insert(r.end(), plain.begin(), plain.end());
        }
    }
    return r;
}

TEST(PathBlockTable, BlocksToolsLengthsAndNoFixedLimit) {
    const TrackRecs recs = NavLayer(3, true);
    const TBlockTableScan scan = ScanPathBlocks(recs);
    ASSERT_EQ(scan.fault, TBlockScanFault::None);
    ASSERT_EQ(scan.blocks.size(), 3u);
    EXPECT_EQ(scan.blocks[0].start, 0);
    EXPECT_EQ(scan.blocks[0].end, 8);
    EXPECT_EQ(scan.blocks[2].start, 9 + 5 + 9);
    EXPECT_EQ(+scan.blocks[1].tool.SnR, 2.0f);
    EXPECT_EQ(+scan.blocks[1].tool.FEt, 2.0f);
    // The square's 40 mm and one plunge of 2 mm.
    EXPECT_NEAR(scan.blocks[0].length, 42.0, 1e-4);

    const TBlockTableScan many = ScanPathBlocks(NavLayer(250, false));
    ASSERT_EQ(many.blocks.size(), 250u) << "every block has its own entry";
    EXPECT_EQ(many.blocks[249].start, 249 * 9);
    EXPECT_EQ(+many.blocks[249].tool.SnR, 250.0f);
}

TEST(PathBlockTable, DamagedLayersAreFaults) {
    TrackRecs open = NavLayer(2, false);
    open.pop_back();  // the last block never ends
    EXPECT_EQ(ScanPathBlocks(open).fault, TBlockScanFault::OpenBlock);
    TrackRecs nested = NavLayer(2, false);
    nested.erase(nested.begin() + 8);  // the first block runs into the second
    EXPECT_EQ(ScanPathBlocks(nested).fault, TBlockScanFault::OpenBlock);
    TrackRecs nan = NavLayer(2, false);
    nan[4].y = std::numeric_limits<f32>::quiet_NaN();
    const TBlockTableScan s = ScanPathBlocks(nan);
    EXPECT_EQ(s.fault, TBlockScanFault::BrokenRecord);
    EXPECT_EQ(s.faultRecord, 4);

    // Mutated layers: a scan either fails or gives blocks inside the list,
    // and every operation on them stays inside it.
    const char* env = std::getenv("QUOR_FUZZ_CASES");
    const int cases = env ? std::atoi(env) : 400;
    std::mt19937 rng(858);
    const TrackRecs seed = NavLayer(4, true);
    for (int c = 0; c < cases; ++c) {
        TrackRecs r = seed;
        for (int e = 1 + int(rng() % 5); e > 0 && !r.empty(); --e) {
            const std::size_t k = rng() % r.size();
            switch (rng() % 4) {
                case 0: r[k].kind = u8(rng() % 2 ? 9 : 1); break;
                case 1: r.resize(k); break;
                case 2: r[k].x = std::numeric_limits<f32>::infinity(); break;
                default: r[k].kind = u8(rng()); break;
            }
        }
        const TBlockTableScan scan = ScanPathBlocks(r);
        if (scan.fault != TBlockScanFault::None) continue;
        std::vector<i32> order;
        for (std::size_t k = scan.blocks.size(); k-- > 0;) order.push_back(i32(k));
        ASSERT_EQ(BlocksInOrder(r, scan.blocks, order).size(), r.size());
        for (const TPathBlockEntry& b : scan.blocks) {
            ASSERT_LE(b.start, b.end);
            ASSERT_LT(b.end, i32(r.size()));
            (void)ReplaceBlockRecords(r, b, {});
            (void)BlockEditPosition(r, b);
        }
        (void)BlockNearestTo(r, i32(scan.blocks.size()), 5, 5);
    }
}

TEST(PathBlockTable, NewOrderKeepsRecordsOutsideBlocks) {
    const TrackRecs recs = NavLayer(4, true);
    const TBlockTableScan scan = ScanPathBlocks(recs);
    ASSERT_EQ(scan.blocks.size(), 4u);
    const TrackRecs out = BlocksInOrder(recs, scan.blocks, {3, 0, 1, 2});
    ASSERT_EQ(out.size(), recs.size());
    // The plain contour first, as it stood; then block 4, 1, 2, 3.
    EXPECT_EQ(out[0].kind, 11);
    EXPECT_EQ(+out[0].value, 77.0f);
    const TBlockTableScan again = ScanPathBlocks(out);
    ASSERT_EQ(again.blocks.size(), 4u);
    const f32 marks[4] = {4, 1, 2, 3};
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(+again.blocks[k].tool.SnR, marks[k]) << k;

    // A layer of blocks only in its own order comes back byte for byte.
    const TrackRecs plain = NavLayer(3, false);
    const TBlockTableScan p = ScanPathBlocks(plain);
    const TrackRecs same = BlocksInOrder(plain, p.blocks, {0, 1, 2});
    EXPECT_EQ(std::memcmp(same.data(), plain.data(), plain.size() * sizeof(TVectorRecord)), 0);
}

TEST(PathBlockTable, ReplaceRemoveAndPick) {
    const TrackRecs recs = NavLayer(3, false);
    const TBlockTableScan scan = ScanPathBlocks(recs);
    const TrackRecs removed = ReplaceBlockRecords(recs, scan.blocks[2], {});
    EXPECT_EQ(ScanPathBlocks(removed).blocks.size(), 2u);
    const TrackRecs replaced = ReplaceBlockRecords(recs, scan.blocks[1], BlockRecords(recs, scan.blocks[0]));
    const TBlockTableScan r = ScanPathBlocks(replaced);
    ASSERT_EQ(r.blocks.size(), 3u);
    EXPECT_EQ(+r.blocks[1].tool.SnR, 1.0f);
    EXPECT_EQ(+r.blocks[2].tool.SnR, 3.0f);
    // The move-to nearest the point names its block.
    EXPECT_EQ(BlockNearestTo(recs, 3, 41, 1), 2);
    EXPECT_EQ(BlockNearestTo(recs, 3, 19, 0), 1);
    EXPECT_EQ(BlockNearestTo(recs, 3, 50000, 0), -1);
    // No colour record, or one with y 0: no edit record.
    EXPECT_EQ(BlockEditPosition(recs, scan.blocks[0]), -1);
    TrackRecs tagged = recs;
    tagged.insert(tagged.begin() + 2, MakeRecord(151, 0, 164, 0));
    EXPECT_EQ(BlockEditPosition(tagged, ScanPathBlocks(tagged).blocks[0]), 64);
}

// A block with a whole path header: its tool is found and rewritten in
// place, and the rewrite keeps the kind-151 y, the link to the block's
// edit record. A block with a header cut short has no place to write.
TEST(PathBlockTable, ToolHeaderRewrittenInPlaceKeepsTheEditLink) {
    TToolRecord tool{};
    InitToolRecord(tool, 3);
    tool.Nam = "Old";
    TPathHeader h{};
    BuildPathHeader(1, tool, h, 10.0f);
    h[5].y = 107;  // edit record 7
    TrackRecs recs = TrackRectangle(200, 0, 210, 10, true);  // a plain contour first
    const i32 start = i32(recs.size());
    recs.insert(recs.end(), h.rec, h.rec + kPathHeaderRecords);
    const TrackRecs sq = TrackRectangle(0, 0, 10, 10, true);
    recs.insert(recs.end(), sq.begin(), sq.end());
    recs.push_back(MakeRecord(9, 0, 0, 0));
    const TBlockTableScan scan = ScanPathBlocks(recs);
    ASSERT_EQ(scan.blocks.size(), 1u);
    const i32 at = ToolHeaderPosition(recs, scan.blocks[0]);
    ASSERT_EQ(at, start + 4);
    tool.Nam = "Engraver 30";
    tool.FEt = 0.25f;
    tool.WSt = 4;
    UpdateToolHeaderInArray(recs.data(), at, tool);
    EXPECT_EQ(+recs[std::size_t(at + 1)].y, 107.0f);
    EXPECT_EQ(BlockEditPosition(recs, scan.blocks[0]), 7);
    const TBlockTableScan again = ScanPathBlocks(recs);
    ASSERT_EQ(again.blocks.size(), 1u);
    EXPECT_EQ(again.blocks[0].tool.Nam, "Engraver 30");
    EXPECT_EQ(+again.blocks[0].tool.FEt, 0.25f);
    EXPECT_EQ(+again.blocks[0].tool.WSt, 4);

    // kind 1, 150..153 and the end: no room for the eight tool records.
    const TrackRecs cut = {MakeRecord(1, 0, 0), MakeRecord(150, 1, 0, 0), MakeRecord(151, 0, 0, 0),
                           MakeRecord(152, 0, 0, 0), MakeRecord(153, 0, 0, 0), MakeRecord(9, 0, 0, 0)};
    const TBlockTableScan short1 = ScanPathBlocks(cut);
    ASSERT_EQ(short1.blocks.size(), 1u);
    EXPECT_EQ(ToolHeaderPosition(cut, short1.blocks[0]), -1);
}

}  // namespace
}  // namespace quor::test
