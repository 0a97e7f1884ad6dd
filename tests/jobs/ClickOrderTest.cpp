// The click order's item list and copy rules, and the contour grouping it
// shares with the nesting: a path block split per group with copies of its
// header, plain contours grouped behind separators in one rotation sense.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TrackFiles.h"
#include "foundation/base/CamState.h"
#include "foundation/settings/ParamStore.h"
#include "jobs/ClickOrder.h"
#include "jobs/ContourGrouping.h"
#include "support/Fixture.h"

namespace quor::test {
namespace {

// Twice the signed area of a contour's records (counter-clockwise > 0).
double OrderSignedArea(const std::vector<TVectorRecord>& r, std::size_t from, std::size_t to) {
    double a = 0;
    for (std::size_t k = from; k + 1 < to; ++k) a += double(r[k].x) * r[k + 1].y - double(r[k + 1].x) * r[k].y;
    return a;
}

TEST(ClickOrderItems, PlainAndGroupedItems) {
    TrackRecs recs = TrackRectangle(0, 0, 10, 10, true);          // 0..4
    const TrackRecs b = TrackRectangle(20, 0, 30, 10, true, 7);   // 5..9
    recs.insert(recs.end(), b.begin(), b.end());
    std::vector<TOrderItem> items;
    ASSERT_EQ(BuildOrderItems(recs, false, items), 2);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(+items[0].first, 0);
    EXPECT_EQ(+items[1].first, 5);
    EXPECT_EQ(+items[2].first, 10);
    EXPECT_EQ(+items[0].end.x, 0.0f);  // the rectangle closes at its start
    EXPECT_EQ(+items[1].start.x, 20.0f);

    // Grouped: a separator begins an item counted at its move-to; a second
    // separator before the move-to moves the beginning on.
    TrackRecs g = {MakeRecord(128, -1, 0, 0)};
    g.insert(g.end(), recs.begin(), recs.begin() + 5);
    g.push_back(MakeRecord(128, -1, 0, 5));
    g.push_back(MakeRecord(128, -1, 0, 6));
    g.insert(g.end(), b.begin(), b.end());
    ASSERT_EQ(BuildOrderItems(g, true, items), 2);
    EXPECT_EQ(+items[0].first, 0);
    EXPECT_EQ(+items[1].first, 7);

    // Copy back: move-to values 0, separators dropped.
    std::vector<TVectorRecord> out;
    CopyRecordRange(g, items[1].first - 1, items[2].first - 1, out);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[0].kind, 11);
    EXPECT_EQ(+out[0].value, 0.0f);
}

TEST(ClickOrderItems, NearestStartTiesAndTooManyItems) {
    std::vector<TOrderItem> items(4);
    const f32 xs[3] = {0, 10, -10};
    for (int k = 0; k < 3; ++k) {
        items[std::size_t(k)].available = 1;
        items[std::size_t(k)].start = MakeRecord(11, xs[k], 0);
    }
    EXPECT_EQ(NearestOrderItem(items, 3, 4, 0), 0);
    EXPECT_EQ(NearestOrderItem(items, 3, 5, 0), 0) << "equal distances: the earlier item";
    EXPECT_EQ(NearestOrderItem(items, 3, 9000, 0), 1) << "however far, below 10000 mm";
    EXPECT_EQ(NearestOrderItem(items, 3, 20000, 0), -1);
    items[0].available = 0;
    EXPECT_EQ(NearestOrderItem(items, 3, 0, 0), 1) << "ties between 1 and 2: the earlier";

    // 65536 move-tos are one more item than the list holds.
    std::vector<TVectorRecord> many(std::size_t(kOrderItemCapacity), MakeRecord(11, 0, 0));
    EXPECT_EQ(BuildOrderItems(many, false, items), -1);
    EXPECT_TRUE(items.empty());
    many.pop_back();
    EXPECT_EQ(BuildOrderItems(many, false, items), kOrderItemMax);
}

class ContourGroupingFiles : public RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        CamError = 0;
    }
    // A path block: header records of kinds 1, 5, 150, 152 and its paths.
    static TrackRecs Block(const std::vector<TrackRecs>& paths) {
        TrackRecs r = {MakeRecord(1, 0, 0), MakeRecord(5, 100, 100), MakeRecord(150, 1, 2, 3),
                       MakeRecord(152, 4, 5, 6)};
        for (const TrackRecs& p : paths) r.insert(r.end(), p.begin(), p.end());
        r.push_back(MakeRecord(9, 0, 0, 0));
        return r;
    }
};

TEST_F(ContourGroupingFiles, PathBlocksSplitPerGroupWithTheirHeader) {
    // Block 1: an outer contour with two islands; block 2: two separate
    // contours.
    TrackRecs src = Block({TrackRectangle(0, 0, 50, 50, true), TrackRectangle(5, 5, 15, 15, false),
                           TrackRectangle(30, 30, 40, 40, false)});
    const TrackRecs two = Block({TrackRectangle(60, 0, 70, 10, true), TrackRectangle(80, 0, 90, 10, true)});
    src.insert(src.end(), two.begin(), two.end());
    WriteTrackFile("src.TMP", src);
    ASSERT_TRUE(GroupContoursIntoFile("src.TMP", "dst.TMP"));
    const TrackRecs out = ReadTrackFile("dst.TMP");
    // Three blocks of 12 header records, their paths and an end record.
    std::vector<std::size_t> starts;
    for (std::size_t k = 0; k < out.size(); ++k)
        if (out[k].kind == 1) starts.push_back(k);
    ASSERT_EQ(starts.size(), 3u);
    const std::size_t sizes[3] = {12 + 15 + 1, 12 + 5 + 1, 12 + 5 + 1};
    for (std::size_t b = 0; b < 3; ++b) {
        const std::size_t s = starts[b];
        EXPECT_EQ(out[s + 1].kind, 5);
        EXPECT_EQ(out[s + 4].kind, 150);
        EXPECT_EQ(+out[s + 4].value, 3.0f);
        EXPECT_EQ(out[s + 6].kind, 152);
        EXPECT_EQ(out[s + 5].kind, 0) << "a slot whose kind did not occur holds zeros";
        EXPECT_EQ(out[s + 12].kind, 11);
        const std::size_t end = b + 1 < 3 ? starts[b + 1] : out.size();
        EXPECT_EQ(end - s, sizes[b]) << b;
        EXPECT_EQ(out[end - 1].kind, 9);
    }
    EXPECT_FALSE(Exists(RunPath("VekARH01.TMP")));
    EXPECT_FALSE(Exists(RunPath("VekARH03.TMP")));
}

TEST_F(ContourGroupingFiles, PlainContoursComeBackGroupedInOneSense) {
    // The outer contour clockwise, its island counter-clockwise, and a
    // second contour clockwise: all turned, outer ones counter-clockwise.
    TrackRecs src = TrackRectangle(0, 0, 50, 50, false);
    const TrackRecs hole = TrackRectangle(10, 10, 20, 20, true);
    const TrackRecs other = TrackRectangle(100, 0, 120, 20, false);
    src.insert(src.end(), hole.begin(), hole.end());
    src.insert(src.end(), other.begin(), other.end());
    WriteTrackFile("src.TMP", src);
    ASSERT_TRUE(GroupContoursIntoFile("src.TMP", "dst.TMP"));
    const TrackRecs out = ReadTrackFile("dst.TMP");
    ASSERT_EQ(out.size(), 2u + 15u);
    ASSERT_EQ(out[0].kind, 128);
    EXPECT_EQ(+out[0].x, -1.0f);
    std::size_t second = 0;
    for (std::size_t k = 1; k < out.size(); ++k)
        if (out[k].kind == 128) second = k;
    ASSERT_GT(second, 0u);
    EXPECT_EQ(second, 11u) << "the outer contour with its island first";
    EXPECT_EQ(+out[0].value, 11.0f) << "the sorted records read with the group";
    EXPECT_EQ(+out[second].value, 17.0f);
    // The first group holds the outer contour counter-clockwise and its
    // island clockwise, in whichever order the sort gave them.
    const double a = OrderSignedArea(out, 1, 6), b = OrderSignedArea(out, 6, 11);
    EXPECT_DOUBLE_EQ(std::max(a, b), 5000.0);
    EXPECT_DOUBLE_EQ(std::min(a, b), -200.0);
    EXPECT_GT(OrderSignedArea(out, 12, 17), 0);
}

}  // namespace
}  // namespace quor::test
