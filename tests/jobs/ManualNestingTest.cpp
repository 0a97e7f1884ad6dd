// The items of nesting by hand: found in a grouped layer (a path block of
// two contours gives two items with the block's tool), picked by start
// within range, moved and turned with every position record (arc centres
// and arc start angles among them), and written back without separators.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

#include "TrackFiles.h"
#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "foundation/settings/ParamStore.h"
#include "jobs/ContourGrouping.h"
#include "jobs/ManualNesting.h"
#include "support/Fixture.h"

namespace quor::test {
namespace {

TrackRecs NestSeparated(const std::vector<TrackRecs>& groups) {
    TrackRecs r = {MakeRecord(11, -50, -50, 4)};  // before every item: never moved
    for (const TrackRecs& g : groups) {
        r.push_back(MakeRecord(128, -1, 0, 0));
        r.insert(r.end(), g.begin(), g.end());
    }
    return r;
}

TEST(ManualNestingItems, ItemsBeginAtSeparatorsAndNeedADrawnSegment) {
    TrackRecs recs = NestSeparated({TrackRectangle(0, 0, 10, 10, true, 3), {}, TrackRectangle(20, 0, 30, 5, true)});
    const std::vector<TNestItem> items = BuildNestItems(recs);
    ASSERT_EQ(items.size(), 2u) << "the empty group is begun anew, not counted";
    EXPECT_EQ(+items[0].first, 1);
    EXPECT_EQ(+items[0].last, 6);
    EXPECT_EQ(+items[1].first, 8);
    EXPECT_EQ(+items[1].last, i32(recs.size()) - 1);
    EXPECT_EQ(+items[0].start.value, 3.0f);
    EXPECT_EQ(+items[1].box.min.x, 20.0f);
    EXPECT_EQ(+items[1].box.max.y, 5.0f);
    EXPECT_EQ(items[1].end.kind, 10);

    // Nearest start: a tie goes to the first, 10000 mm away picks nothing.
    EXPECT_EQ(NearestNestItem(items, 10, 0), 0);
    EXPECT_EQ(NearestNestItem(items, 19, 1), 1);
    EXPECT_EQ(NearestNestItem(items, 10030, 0), -1);
    EXPECT_EQ(NearestNestItem({}, 0, 0), -1);
}

TEST(ManualNestingItems, MoveAndTurnCarryArcsAndCentres) {
    // A contour with a kind-19 centre and a kind-13 arc, a feed header and
    // a tool header record that must not move.
    TrackRecs g = {MakeRecord(150, 1.5f, 0.5f, 30), MakeRecord(11, 10, 0, 7), MakeRecord(10, 20, 0),
                   MakeRecord(19, 20, 5, 1),         MakeRecord(10, 20, 10), MakeRecord(13, 5, 0.25f, 1.0f),
                   MakeRecord(10, 10, 10),           MakeRecord(10, 10, 0)};
    TrackRecs recs = NestSeparated({g});
    std::vector<TNestItem> items = BuildNestItems(recs);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(+items[0].tool.SnR, 1.5f);
    EXPECT_EQ(+items[0].tool.FrS, 0.5f);
    TNestItem& it = items[0];
    MoveNestItem(recs, it, 5, -2);
    EXPECT_EQ(+recs[0].x, -50.0f) << "records before the first item stay";
    EXPECT_EQ(+recs[2].x, 1.5f) << "header values are not positions";
    EXPECT_EQ(+recs[5].x, 25.0f);
    EXPECT_EQ(+recs[5].y, 3.0f) << "the arc centre moves with the item";
    EXPECT_EQ(+recs[7].y, 0.25f) << "an arc's start angle does not move";
    EXPECT_EQ(+it.start.x, 15.0f);
    EXPECT_EQ(+it.box.min.y, -2.0f);

    const TrackRecs before = recs;
    TurnNestItem(recs, it, 90.0);
    auto turned = [&](std::size_t k) {
        const double dx = before[k].x - 15.0, dy = before[k].y + 2.0;
        return std::pair<double, double>{15.0 - dy, -2.0 + dx};
    };
    for (std::size_t k : {3u, 4u, 5u, 6u, 8u, 9u}) {
        if (!RecordHoldsPoint(before[k])) continue;
        EXPECT_NEAR(recs[k].x, turned(k).first, 1e-4) << k;
        EXPECT_NEAR(recs[k].y, turned(k).second, 1e-4) << k;
    }
    EXPECT_NEAR(recs[7].y, 0.25 + kPi / 2, 1e-6) << "the arc's start angle turns";
    EXPECT_EQ(+recs[7].x, 5.0f);
    EXPECT_EQ(+recs[7].value, 1.0f);
    EXPECT_EQ(+recs[2].x, 1.5f);
    // The box is the box of the turned points: 10 wide in y, 10 in x.
    EXPECT_NEAR(it.box.min.x, 5.0, 1e-4);
    EXPECT_NEAR(it.box.max.x, 15.0, 1e-4);
    EXPECT_NEAR(it.box.min.y, -2.0, 1e-4);
    EXPECT_NEAR(it.box.max.y, 8.0, 1e-4);

    // Back: separators go, everything else stays, move-to values too.
    const TrackRecs out = NestRecordsForLayer(recs);
    ASSERT_EQ(out.size(), recs.size() - 1);
    EXPECT_EQ(+out[0].value, 4.0f);
    EXPECT_EQ(+out[2].value, 7.0f);
    EXPECT_EQ(out[6].kind, 13);
}

class ManualNestingFiles : public RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        CamError = 0;
    }
};

TEST_F(ManualNestingFiles, ABlockOfTwoContoursGivesTwoItemsWithItsTool) {
    TrackRecs src = {MakeRecord(1, 0, 0), MakeRecord(5, 100, 100), MakeRecord(150, 2, 0.1f, 60),
                     MakeRecord(156, 3, -1.5f, 5)};
    for (const TrackRecs& p : {TrackRectangle(0, 0, 10, 10, true), TrackRectangle(40, 0, 50, 10, true)})
        src.insert(src.end(), p.begin(), p.end());
    src.push_back(MakeRecord(9, 0, 0, 0));
    WriteTrackFile("src.TMP", src);
    ASSERT_TRUE(GroupContoursIntoFile("src.TMP", "dst.TMP"));
    TrackRecs recs = ReadTrackFile("dst.TMP");
    std::vector<TNestItem> items = BuildNestItems(recs);
    ASSERT_EQ(items.size(), 2u);
    for (const TNestItem& it : items) {
        EXPECT_EQ(+it.tool.SnR, 2.0f);
        EXPECT_EQ(+it.tool.FEt, -1.5f);
        EXPECT_EQ(recs[std::size_t(it.first)].kind, 1);
        EXPECT_EQ(recs[std::size_t(it.last)].kind, 9);
    }
    // The second moved away: the first keeps its points.
    MoveNestItem(recs, items[1], 0, 30);
    const TrackRecs out = NestRecordsForLayer(recs);
    int headers = 0;
    for (const TVectorRecord& r : out) headers += r.kind == 150;
    EXPECT_EQ(headers, 2);
    EXPECT_NEAR(items[1].box.min.y, 30.0, 1e-6);
    EXPECT_NEAR(items[0].box.min.y, 0.0, 1e-6);
}

TEST(ManualNestingItems, BrokenRecordsAreRefusedAndMutatedListsDoNotCrash) {
    TrackRecs good = NestSeparated({TrackRectangle(0, 0, 10, 10, true), TrackRectangle(20, 0, 30, 5, true)});
    EXPECT_TRUE(NestRecordsUsable(good));
    TrackRecs nan = good;
    nan[3].x = std::numeric_limits<f32>::quiet_NaN();
    EXPECT_FALSE(NestRecordsUsable(nan));
    TrackRecs far = good;
    far[3].y = 1e9f;
    EXPECT_FALSE(NestRecordsUsable(far));

    // Mutated record lists: items always lie inside the list, and moving
    // and turning them touches nothing outside.
    const char* env = std::getenv("QUOR_FUZZ_CASES");
    const int cases = env ? std::atoi(env) : 400;
    std::mt19937 rng(648);
    for (int c = 0; c < cases; ++c) {
        TrackRecs r = good;
        const int edits = 1 + int(rng() % 6);
        for (int e = 0; e < edits; ++e) {
            if (r.empty()) break;
            const std::size_t k = rng() % r.size();
            switch (rng() % 4) {
                case 0: r[k].kind = u8(rng()); break;
                case 1: r.resize(k); break;
                case 2: r[k].x = std::numeric_limits<f32>::infinity(); break;
                default: r.insert(r.begin() + long(k), MakeRecord(u8(rng() % 2 ? 128 : 1), 0, 0)); break;
            }
        }
        std::vector<TNestItem> items = BuildNestItems(r);
        for (TNestItem& it : items) {
            ASSERT_GE(it.first, 0);
            ASSERT_LE(it.first, it.last);
            ASSERT_LT(it.last, i32(r.size()));
            MoveNestItem(r, it, 1, 1);
            TurnNestItem(r, it, 30);
        }
        (void)NestRecordsForLayer(r);
    }
}

}  // namespace
}  // namespace quor::test
