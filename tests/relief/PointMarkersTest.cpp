// Point markers and readouts on the headless screen: a marker drawn and
// removed leaves the screen byte for byte as it was (PNG pair), a marker at
// the view's left edge saves from ViewLeft on, an unknown height shows "?"
// in colour 14, an index beyond the list draws nothing; "Min=" stands 11
// pixels above "Max="; the path layers' extremes; moving a marker point by
// the mouse or typed coordinates; the distance measurement by scripted mouse
// (3-4-5) and its right-button end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/files/LayerFiles.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "platform/ImageFiles.h"
#include "relief/PointMarkerDisplay.h"
#include "relief/ReliefToolKit.h"
#include "support/Headless.h"
#include "support/Recorders.h"
#include "support/ViewSetup.h"

namespace quor {
namespace {

class PointMarkers : public test::HeadlessTest {
protected:
    PointMarkers() : HeadlessTest(640, 480) {}
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        DefaultAllParams();
        test::OpenMainWindow();
        test::LoadTestPalette();
        test::PlaceView(test::kView640);
        ClearScreen(test::kBackPixel);
    }
    void TearDown() override {
        FreeMarkerList();
        HeadlessTest::TearDown();
    }
    // Screen point of a world point of the 4 px/mm test view.
    static std::string At(f32 x, f32 y) {
        return std::to_string(i32(test::kView640.left + 4 * x)) + " " + std::to_string(i32(test::kView640.bottom - 4 * y));
    }
    static std::string Click(const std::string& button, const std::string& at) {
        return "move " + at + "\npolls 5\ndown " + button + " " + at + "\npolls 3\nup " + button + " " + at + "\npolls 3\n";
    }
    // The rows of the pixels that differ from before in columns x1..x2.
    std::pair<i32, i32> ChangedRows(const Image& before, i32 x1, i32 x2) {
        i32 top = 100000, bottom = -1;
        for (i32 y = 0; y < Screen().h; ++y)
            for (i32 x = x1; x <= x2; ++x)
                if (Screen().px[std::size_t(y * Screen().w + x)] != before.px[std::size_t(y * before.w + x)]) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return {top, bottom};
    }
};

TEST_F(PointMarkers, DrawnAndRemovedMarkersLeaveTheScreenAsItWas) {
    // Something under the markers that must come back.
    for (i32 y = 0; y < Screen().h; y += 3)
        for (i32 x = 0; x < Screen().w; ++x) Screen().px[std::size_t(y * Screen().w + x)] = u32(0x102030 + x);
    const Image before = Screen();
    SavePng(RunPath("markers-before.png"), before);
    const TQ2RRecord points[] = {{10, 20, 30}, {10, 50, 50}, {10, 100, 80}, {10, 60, 10}};
    for (i16 k = 0; k < 4; ++k) DrawNumberedMarker(points[k], 12, k, k == 1 ? kMarkerUnknownHeight : 1.25f * k);
    EXPECT_NE(Screen().px, before.px);
    for (i16 k : {2, 0, 3, 1}) DrawMarker(k);
    SavePng(RunPath("markers-after.png"), Screen());
    EXPECT_EQ(ChangedRows(before, 0, Screen().w - 1).second, -1);
    // An unnumbered marker keeps its background in entry 0.
    DrawNumberedMarker({10, 70, 70}, 13, -1, 0);
    EXPECT_NE(Screen().px, before.px);
    DrawMarker(-1);
    EXPECT_EQ(Screen().px, before.px);
    // A removed marker is removed once; a second removal changes nothing.
    DrawMarker(2);
    EXPECT_EQ(Screen().px, before.px);
}

TEST_F(PointMarkers, EdgesUnknownHeightsAndIndexesBeyondTheList) {
    // At the left edge the saved rectangle starts at ViewLeft.
    DrawNumberedMarker({10, 1, 50}, 12, 1, 2.0f);
    ASSERT_NE(MarkerList, nullptr);
    EXPECT_EQ(MarkerList[1].x1, test::kView640.left);
    EXPECT_EQ(MarkerList[1].x2, test::kView640.left + 4 + 40);
    // Outside the view: nothing drawn, the entry empty.
    DrawNumberedMarker({10, 200, 50}, 12, 2, 2.0f);
    EXPECT_EQ(MarkerList[2].x1, -1);
    // Height -9999: "?" in colour 14 right of the cross; a number in the
    // marker's colour otherwise.
    const i32 sx = test::kView640.left + 4 * 60, sy = test::kView640.bottom - 4 * 60;
    auto count = [&](u32 pixel) { return CountPixels(pixel, sx + 2, sy - 12, sx + 40, sy + 6); };
    DrawNumberedMarker({10, 60, 60}, 12, 3, kMarkerUnknownHeight);
    EXPECT_GT(count(test::TestPaletteColour(14)), 0);
    DrawMarker(3);
    DrawNumberedMarker({10, 60, 60}, 12, 3, 1.5f);
    EXPECT_EQ(count(test::TestPaletteColour(14)), 0);
    DrawMarker(3);
    // An index beyond the 4 entries has nothing to restore from: it draws
    // nothing and its removal does nothing.
    const Image before = Screen();
    for (i16 k : {4, 5, 200}) {
        DrawNumberedMarker({10, 60, 60}, 12, k, 1.0f);
        DrawMarker(k);
    }
    EXPECT_EQ(Screen().px, before.px);
    FreeMarkerList();
    EXPECT_EQ(MarkerList, nullptr);
    DrawMarker(0);  // nothing without a list
}

TEST_F(PointMarkers, MinStandsElevenPixelsAboveMax) {
    const TVectorRecord p = MakeRecord(12, 40, 40, -2.5f);
    const i32 sx = test::kView640.left + 160;
    const Image before = Screen();
    DrawValueLabel(p, 10, "Min=");
    const auto min = ChangedRows(before, sx + 6, sx + 60);
    ClearScreen(test::kBackPixel);
    DrawValueLabel(p, 9, "Max=");
    const auto max = ChangedRows(before, sx + 6, sx + 60);
    ASSERT_GE(min.second, 0);
    EXPECT_EQ(max.first - min.first, 11);
    EXPECT_EQ(max.second - min.second, 11);
}

TEST_F(PointMarkers, PathExtremesOfThePathLayers) {
    auto write = [&](int n, const std::vector<TVectorRecord>& recs) {
        ASSERT_TRUE(WriteRecordFile(PLayerTmpName(n), recs.data(), i32(recs.size())));
    };
    std::vector<TVectorRecord> a(13, MakeRecord(150, 0, 0)), b(13, MakeRecord(150, 0, 0));
    a.push_back(MakeRecord(12, 10, 10, -1.0f));
    a.push_back(MakeRecord(12, 20, 20, -3.0f));
    b.push_back(MakeRecord(12, 30, 30, -0.5f));
    b.push_back(MakeRecord(10, 35, 35, 99.0f));  // not a point with depth
    write(3, a);
    write(7, b);
    test::BoxRecorder boxes;
    const Image before = Screen();
    ShowPathZExtremes();
    EXPECT_TRUE(boxes.Boxes().empty());
    // Min at (20, 20), Max at (30, 30): labels right of both points.
    EXPECT_GE(ChangedRows(before, test::kView640.left + 86, test::kView640.left + 110).second, 0);
    EXPECT_GE(ChangedRows(before, test::kView640.left + 126, test::kView640.left + 150).second, 0);
    // No path layer with points: error 42.
    write(3, {});
    write(7, {});
    ShowPathZExtremes();
    EXPECT_EQ(boxes.Boxes().size(), 1u);
}

TEST_F(PointMarkers, MovingAMarkerPoint) {
    struct Case {
        const char* what;
        std::string script;
        f32 x, y;
        bool taken;
    };
    const Case cases[] = {
        {"left button takes the last cursor point", Click("left", At(30, 20)), 30, 20, true},
        {"typed coordinates", "move " + At(30, 20) + "\npolls 5\ntext 12.5 7\nkey Enter\npolls 3\n", 12.5f, 7, true},
        {"right button keeps the point", Click("right", At(30, 20)), 50, 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script("polls 3\n" + c.script);
        TVectorRecord r = MakeRecord(10, 50, 40, 1.5f);
        EditMarkerPoint(r, 0, -3);
        EXPECT_FLOAT_EQ(+r.x, c.x);
        EXPECT_FLOAT_EQ(+r.y, c.y);
        EXPECT_FLOAT_EQ(+r.value, 1.5f);
        TQ2RRecord p{10, 50, 40};
        Script("polls 3\n" + c.script);
        PointInputWithZ(p, 1, -3, 1.5f);
        EXPECT_EQ(p.kind, c.taken ? 10 : 0);
        DrawMarker(0);
        DrawMarker(1);
    }
}

// Typed with the depth: three numbers give x, y and the depth (two give x
// and y and leave it); the plain form takes no third number.
TEST_F(PointMarkers, ATypedPointWithItsDepth) {
    const struct {
        const char* typed;
        bool withDepth;
        f32 x, y, depth;
    } cases[] = {{"12.5 7 3.25", true, 12.5f, 7, 3.25f}, {"12.5 7", true, 12.5f, 7, 1.5f},
                 {"12.5 7 3.25", false, 50, 40, 1.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Script("polls 3\nmove " + At(30, 20) + "\npolls 5\ntext " + c.typed + "\nkey Enter\npolls 3\n");
        TQ2RRecord p{10, 50, 40};
        f32 depth = 1.5f;
        if (c.withDepth) PointInputWithZ(p, 1, -3, depth, true);
        else PointInputWithZ(p, 1, -3, depth);
        EXPECT_EQ(p.kind, 10);
        EXPECT_FLOAT_EQ(+p.x, c.x);
        EXPECT_FLOAT_EQ(+p.y, c.y);
        EXPECT_FLOAT_EQ(depth, c.depth);
        DrawMarker(1);
    }
}

TEST_F(PointMarkers, MeasuringADistanceByMouse) {
    EXPECT_EQ(DistanceReadoutText(3, 4), "dx=3.0000  dy=4.0000  R=5.0000  Wi=53.1301");
    Script("polls 3\n" + Click("left", At(10, 10)) + "move " + At(11, 12) + "\npolls 5\n" + Click("left", At(13, 14)));
    EXPECT_DOUBLE_EQ(MeasureDistance(), 5.0);
    Backend().DumpPng(RunPath("measure.png"));
    // Ended with the right button: 0, the rubber line erased.
    const Image before = Screen();
    Script("polls 3\n" + Click("left", At(10, 30)) + Click("right", At(20, 30)));
    EXPECT_EQ(MeasureDistance(), 0.0);
    // The row of the rubber line holds nothing of it between the points.
    const i32 y = test::kView640.bottom - 4 * 30;
    for (i32 x = test::kView640.left + 4 * 10 + 8; x < test::kView640.left + 4 * 20 - 4; ++x)
        ASSERT_EQ(Screen().px[std::size_t(y * Screen().w + x)], before.px[std::size_t(y * before.w + x)]) << x;
}

}  // namespace
}  // namespace quor
