// The help-line table of parameter record 1 and the computations on it:
// snapping a point (x and y on their own, strictly inside the radius, the
// earlier entry on a tie), adding up to 50 lines per direction, deleting
// without gaps, the nearest line and snapping a whole extent.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "cycles/HelpLineRecord.h"
#include "support/Fixture.h"

namespace quor {
namespace {

THelpLineTable Table(std::initializer_list<f32> vertical, std::initializer_list<f32> horizontal) {
    THelpLineTable t{};
    DeleteAllHelpLines(t);
    int i = 0;
    for (f32 v : vertical) t.vertical[i++] = v;
    i = 0;
    for (f32 h : horizontal) t.horizontal[i++] = h;
    t.shown = t.snap = 1;
    return t;
}

TEST(HelpLineTable, PointSnapsInEachAxisStrictlyInsideTheRadius) {
    // r = 2.5 mm (10 pixels at 4 pixels per mm).
    const THelpLineTable t = Table({10, 20}, {50});
    struct Case {
        f32 x, y;
        u8 kind;
        f32 sx, sy, dx, dy;
    } cases[] = {
        {12.25f, 0, 10, 10, 0, 2.25f, 2.5f},         // 9 pixels from x = 10
        {12.5f, 0, 0, 12.5f, 0, 2.5f, 2.5f},         // 10 pixels: no snap
        {19, 51, 10, 20, 50, 1, 1},                  // both axes at once
        {15, 30, 0, 15, 30, 2.5f, 2.5f},             // nothing near
        {7.75f, 47.75f, 10, 10, 50, 2.25f, 2.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        TQ2RRecord p{0, c.x, c.y};
        f32 dx = -1, dy = -1;
        SnapToHelpLineTable(t, p, dx, dy, 2.5f);
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_FLOAT_EQ(p.x, c.sx);
        EXPECT_FLOAT_EQ(p.y, c.sy);
        EXPECT_FLOAT_EQ(dx, c.dx);
        EXPECT_FLOAT_EQ(dy, c.dy);
    }
}

TEST(HelpLineTable, EqualDistancesKeepTheEarlierEntryAndTheListEndsAtItsFirstFreeSlot) {
    THelpLineTable t = Table({12, 8}, {});
    TQ2RRecord p{0, 10, 0};
    f32 dx = 0, dy = 0;
    SnapToHelpLineTable(t, p, dx, dy, 2.5f);
    EXPECT_FLOAT_EQ(p.x, 12);
    // A line behind the end of the list does not count.
    t = Table({30}, {});
    t.vertical[1] = kNoHelpLine;
    t.vertical[2] = 10.5f;
    p = {0, 10, 0};
    SnapToHelpLineTable(t, p, dx, dy, 2.5f);
    EXPECT_EQ(p.kind, 0);
    EXPECT_FLOAT_EQ(p.x, 10);
    EXPECT_EQ(HelpLineCount(t, true), 1);
}

TEST(HelpLineTable, FiftyLinesPerDirectionAndDeletingClosesTheGap) {
    THelpLineTable t = Table({}, {});
    for (int k = 1; k <= kHelpLinesMax; ++k) ASSERT_TRUE(AddHelpLine(t, true, f32(k)));
    EXPECT_FALSE(AddHelpLine(t, true, 99));  // the 51st vertical line
    EXPECT_TRUE(AddHelpLine(t, false, 99));  // horizontal ones count apart
    for (int s = kHelpLinesMax; s < kHelpLineSlots; ++s) EXPECT_FLOAT_EQ(t.vertical[s], kNoHelpLine) << s;
    EXPECT_EQ(HelpLineCount(t, true), 50);

    DeleteHelpLine(t, true, 2);  // slot 2 held 2.0: 3.0 moves into it
    EXPECT_FLOAT_EQ(t.vertical[0], 1);
    EXPECT_FLOAT_EQ(t.vertical[1], 3);
    EXPECT_FLOAT_EQ(t.vertical[48], 50);
    EXPECT_FLOAT_EQ(t.vertical[49], kNoHelpLine);
    EXPECT_TRUE(AddHelpLine(t, true, 77));
    EXPECT_FLOAT_EQ(t.vertical[49], 77);
}

TEST(HelpLineTable, DeleteAllKeepsTheSpareByte) {
    THelpLineTable t = Table({1, 2}, {3});
    t.spare = 0x5A;
    DeleteAllHelpLines(t);
    EXPECT_EQ(t.shown, 0);
    EXPECT_EQ(t.snap, 0);
    EXPECT_EQ(t.spare, 0x5A);
    for (int s = 0; s < kHelpLineSlots; ++s) {
        EXPECT_FLOAT_EQ(t.vertical[s], kNoHelpLine);
        EXPECT_FLOAT_EQ(t.horizontal[s], kNoHelpLine);
    }
}

TEST(HelpLineTable, NearestLine) {
    struct Case {
        THelpLineTable t;
        f32 x, y;
        bool found;
        f32 position;
        bool vertical;
        int slot;
    } cases[] = {
        {Table({10, 30}, {100}), 29, 0, true, 30, true, 2},
        {Table({10}, {5}), 13, 8, true, 5, false, 1},       // equal distances: the horizontal line
        {Table({}, {}), 0, 0, false, 0, false, 0},
        {Table({20000}, {}), 0, 0, false, 0, false, 0},      // 10000 mm or farther: ignored
        {Table({}, {1, 2, 3}), 0, 2.9f, true, 3, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        f32 pos = 0;
        bool vertical = false;
        int slot = 0;
        EXPECT_EQ(NearestHelpLine(c.t, TQ2RRecord{0, c.x, c.y}, pos, vertical, slot), c.found);
        if (!c.found) continue;
        EXPECT_FLOAT_EQ(pos, c.position);
        EXPECT_EQ(vertical, c.vertical);
        EXPECT_EQ(slot, c.slot);
    }
}

TEST(HelpLineTable, ExtentSnapsByItsNearestEdgeOrMiddle) {
    // r = 2.5 mm; at 4 pixels per mm 3 pixels are 0.75 mm and 2 pixels 0.5.
    struct Case {
        const char* what;
        THelpLineTable t;
        f32 minX, maxX;
        f32 wantMinX;
    } cases[] = {
        // Left edge 3 px from x = 9.25, middle 2 px from x = 15.5: the middle wins.
        {"middle nearer", Table({9.25f, 15.5f}, {}), 10, 20, 10.5f},
        // Right edge (+0.5) and middle (-0.5) tie: the right edge wins.
        {"tie edge and middle", Table({14.5f, 20.5f}, {}), 10, 20, 10.5f},
        // Middle (-0.5) and left edge (+0.5) tie: the middle goes first.
        {"tie middle and left", Table({10.5f, 14.5f}, {}), 10, 20, 9.5f},
        {"nothing within 2.5 mm", Table({5}, {}), 10, 20, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TExtent2D e{{1, c.minX, 0}, {5, c.maxX, 4}};
        SnapExtentToHelpLineTable(c.t, e, 2.5f);
        EXPECT_FLOAT_EQ(e.min.x, c.wantMinX);
        EXPECT_FLOAT_EQ(e.max.x - e.min.x, c.maxX - c.minX);
        EXPECT_FLOAT_EQ(e.min.y, 0);  // no horizontal lines
        EXPECT_FLOAT_EQ(e.max.y, 4);
    }
    // y on its own: the bottom edge 1 mm from y = -1.
    TExtent2D e{{1, 0, 0}, {5, 10, 4}};
    SnapExtentToHelpLineTable(Table({}, {-1}), e, 2.5f);
    EXPECT_FLOAT_EQ(e.min.y, -1);
    EXPECT_FLOAT_EQ(e.max.y, 3);
    EXPECT_FLOAT_EQ(e.min.x, 0);
}

class HelpLineRecordStore : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
    }
};

TEST_F(HelpLineRecordStore, RecordOneHoldsTheTableByteForByte) {
    THelpLineTable t = Table({12.5f}, {-3});
    t.spare = 7;
    WriteHelpLineTable(t);
    u8 raw[443];
    ReadParamRecord(1, raw, 443);
    f32 v = 0;
    std::memcpy(&v, raw + 0, 4);
    EXPECT_FLOAT_EQ(v, 12.5f);
    std::memcpy(&v, raw + 4, 4);
    EXPECT_FLOAT_EQ(v, kNoHelpLine);
    std::memcpy(&v, raw + 220, 4);
    EXPECT_FLOAT_EQ(v, -3);
    EXPECT_EQ(raw[440], 1);
    EXPECT_EQ(raw[441], 1);
    EXPECT_EQ(raw[442], 7);
    THelpLineTable back{};
    ReadHelpLineTable(back);
    EXPECT_EQ(std::memcmp(&back, &t, kHelpLineRecordBytes), 0);
}

}  // namespace
}  // namespace quor
