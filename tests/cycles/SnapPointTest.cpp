// Snapping a point to data points and help lines: the square of half-width
// r (its corner not taken), the first of equal candidates, the data point
// before a help line on a tie, data snapping off, the sources by number,
// and help lines that are hidden.
#include <gtest/gtest.h>

#include "cycles/DataPointSnap.h"
#include "cycles/HelpLineCommands.h"
#include "cycles/HelpLineFixture.h"
#include "cycles/SnapInputCommands.h"
#include "drawing/DrawingFixture.h"
#include "foundation/base/CamState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "ui/UiFixture.h"

namespace quor {
namespace {

using test::Records;
using test::WriteRecords;

TVectorRecord Rec(u8 kind, f32 x, f32 y) { return TVectorRecord{kind, x, y, 0}; }

// 4 pixels per mm: the help-line radius is 2.5 mm.
class SnapPointTest : public test::InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        NewParamBlock();
        StartupSettings.SnapSquare = 8;  // 2 mm
        StartupSettings.SnapLayer = kSnapCurrentLayer;
        CurrentLayer = 0;
    }
    // Help lines in record 1, shown and snapping.
    void Lines(std::initializer_list<f32> vertical, std::initializer_list<f32> horizontal, bool on = true) {
        test::StoreHelpLines(vertical, horizontal, on);
    }
};

TEST_F(SnapPointTest, DataPointInsideTheSquareAndBelowTwiceRSquared) {
    struct Case {
        const char* what;
        Records file;
        f32 x, y;  // expected
        u8 kind;
    } cases[] = {
        {"nearest of two", {Rec(11, 11, 11), Rec(10, 10.5f, 10.2f)}, 10.5f, 10.2f, 10},
        {"corner of the square: 2r2", {Rec(10, 12, 12)}, 10, 10, 0},
        {"just inside the corner", {Rec(10, 11.99f, 11.99f)}, 11.99f, 11.99f, 10},
        {"outside in x", {Rec(12, 12.01f, 10)}, 10, 10, 0},
        {"first of equal candidates", {Rec(10, 11, 10), Rec(12, 9, 10), Rec(10, 10, 11)}, 11, 10, 10},
        {"other kinds are no data points", {Rec(1, 10, 10), Rec(150, 10, 10), Rec(27, 10, 10)}, 10, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteRecords("Snap.TMP", c.file);
        TQ2RRecord p{0, 10, 10};
        SnapToDataPoint("Snap.TMP", p, 2);
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_FLOAT_EQ(p.x, c.x);
        EXPECT_FLOAT_EQ(p.y, c.y);
    }
}

TEST_F(SnapPointTest, MissingSourceFileSetsCamErrorAndFindsNothing) {
    CamError = 0;
    TQ2RRecord p{0, 1, 2};
    SnapToDataPoint("NoSuch.TMP", p, 2);
    EXPECT_EQ(CamError, 1001);
    EXPECT_EQ(p.kind, 0);
    EXPECT_FLOAT_EQ(p.x, 1);
}

TEST_F(SnapPointTest, ManyBlocksAreAllSearched) {
    Records far(12000, Rec(10, 500, 500));
    far[11000] = Rec(12, 10.25f, 9.5f);
    WriteRecords("Layer0.TMP", far);
    TQ2RRecord p{0, 10, 10};
    SnapPoint(p, kSnapCurrentLayer);
    EXPECT_EQ(p.kind, 10);
    EXPECT_FLOAT_EQ(p.x, 10.25f);
    EXPECT_FLOAT_EQ(p.y, 9.5f);
}

TEST_F(SnapPointTest, DataPointAndHelpLine) {
    struct Case {
        const char* what;
        i16 radius;
        bool lines;
        f32 x, y;
        u8 kind;
    } cases[] = {
        // Data point 1 mm right, vertical line 1 mm left: the data point.
        {"tie: the data point", 8, true, 11, 10, 10},
        {"data snapping off: help lines only", 0, true, 9, 10, 10},
        {"both off: unchanged, kind 0", 0, false, 10, 10, 0},
        {"help lines hidden never snap", 8, false, 11, 10, 10},
    };
    WriteRecords("Layer0.TMP", {Rec(11, 11, 10)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartupSettings.SnapSquare = c.radius;
        Lines({9}, {}, c.lines);
        TQ2RRecord p{7, 10, 10};
        SnapPoint(p, kSnapCurrentLayer);
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_FLOAT_EQ(p.x, c.x);
        EXPECT_FLOAT_EQ(p.y, c.y);
    }
    // The nearer of the two wins: a line 0.5 mm away beats a data point 1 mm away.
    StartupSettings.SnapSquare = 8;
    Lines({9.5f}, {});
    TQ2RRecord p{0, 10, 10};
    SnapPoint(p, kSnapCurrentLayer);
    EXPECT_FLOAT_EQ(p.x, 9.5f);
}

TEST_F(SnapPointTest, SourcesByFlags) {
    WriteRecords("VekAR1.TMP", {Rec(11, 10.5f, 10)});
    WriteRecords("Layer0.TMP", {Rec(11, 9.5f, 10)});
    WriteRecords("Layer3.TMP", {Rec(11, 10, 10.5f)});
    Lines({}, {11});
    struct Case {
        i16 flags;
        f32 x, y;
    } cases[] = {
        {-2, 10.5f, 10},
        {i16(0x8000), 10.5f, 10},  // bit 15: the selection too
        {-1, 10.5f, 10},            // any negative value
        {0, 9.5f, 10},
        {3, 10, 10.5f},
        {51, 10, 11},               // no such layer: help lines only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        TQ2RRecord p{0, 10, 10};
        SnapPointFlags(p, c.flags);
        EXPECT_EQ(p.kind, 10);
        EXPECT_FLOAT_EQ(p.x, c.x);
        EXPECT_FLOAT_EQ(p.y, c.y);
    }
    // SnapPoint itself takes -1 as the current layer and -3 as no data.
    TQ2RRecord p{0, 10, 10};
    SnapPoint(p, kSnapCurrentLayer);
    EXPECT_FLOAT_EQ(p.x, 9.5f);
    p = {0, 10, 10};
    SnapPoint(p, kSnapNothing);
    EXPECT_FLOAT_EQ(p.y, 11);
}

TEST_F(SnapPointTest, CursorNearHelpLineWithinTenPixels) {
    Lines({20}, {30});
    struct Case {
        f32 x, y;
        bool near;
    } cases[] = {{22.25f, 0, true}, {22.5f, 0, false}, {0, 27.75f, true}, {40, 40, false}};
    for (const Case& c : cases) {
        CursorRec.x = c.x;
        CursorRec.y = c.y;
        EXPECT_EQ(CursorNearHelpLine(), c.near) << c.x << " " << c.y;
    }
    Lines({20}, {30}, false);
    CursorRec.x = 20;
    EXPECT_FALSE(CursorNearHelpLine());
}

TEST_F(SnapPointTest, ExtentSnapsOnlyWithHelpLinesOn) {
    Lines({9.25f, 15.5f}, {});
    TExtent2D e{{1, 10, 0}, {5, 20, 4}};
    SnapExtentToHelpLines(e);
    EXPECT_FLOAT_EQ(e.min.x, 10.5f);
    Lines({9.25f, 15.5f}, {}, false);
    e = {{1, 10, 0}, {5, 20, 4}};
    SnapExtentToHelpLines(e);
    EXPECT_FLOAT_EQ(e.min.x, 10);
}

}  // namespace
}  // namespace quor
