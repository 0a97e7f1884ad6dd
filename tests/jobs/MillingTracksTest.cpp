// The track display on the headless screen at 4 px per mm: the track of a
// line, a circle and a path file is as wide as the tool cuts (twice the
// width from the tool axis, times the scale, within a pixel); a tool
// without station or of width up to 0.0011 mm leaves the bare contour; a
// closed contour marked -1 or -2 is offset to one side whatever its
// direction, the same side by correction and by plain outline, also when
// it is longer than the in-memory block; the limits of the tool window.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "TrackFiles.h"
#include "foundation/base/CamState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "jobs/MillingTrackCommands.h"
#include "jobs/MillingTrackToolWindow.h"
#include "drawing/SelectionState.h"
#include "shell/MainLoop.h"
#include "support/Headless.h"
#include "support/ViewSetup.h"
#include "toolpath/ToolTable.h"

namespace quor::test {
namespace {

constexpr u32 kTrackBack = 0;

class MillingTracks : public HeadlessTest {
protected:
    MillingTracks() : HeadlessTest(640, 480) {}
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        LoadTestPalette();
        PlaceView(kView640);
        ClearScreen(kTrackBack);
        SelectionPresent = 0;
        LayerCount = 15;
        for (u8& v : LayerVisible) v = 0;
        LayerVisible[0] = 1;
        CurrentLayer = 0;
        SetOptions(0, 0);
    }
    void SetOptions(u8 b113, u8 b114) {
        std::array<u8, kTrackOptionBytes> rec{};
        ReadParamRecord(0, rec.data(), kTrackOptionBytes);
        rec[113] = b113;
        rec[114] = b114;
        WriteParamRecord(0, rec.data(), kTrackOptionBytes);
    }
    void SetTool(f32 frs, u16 station) {
        TToolRecord t{};
        GetTool(t, 0);
        t.WSt = station;
        t.FrS = frs;
        t.FWi = 0.0f;
        t.FrK = 0.0f;
        t.SnR = 5.0f;
        t.FEt = 1.0f;
        t.Sof = 0.0f;
        PutTool(t, 0);
    }
    void Draw(const TrackRecs& layer) {
        ClearScreen(kTrackBack);
        WriteTrackFile(RunPath("Layer0.TMP"), layer);
        CamError = 0;
        DrawMillingTracks();
    }
    i32 Sx(f32 x) { return RoundPixel(x * ViewScaleX) + ViewLeft; }
    i32 Sy(f32 y) { return ViewBottom - RoundPixel(y * ViewScaleY); }
    bool PaintedAt(f32 x, f32 y) { return Pixel(Sx(x), Sy(y)) != kTrackBack; }
    // The painted pixels of a screen column between two world heights.
    int Run(f32 x, f32 y1, f32 y2) {
        int n = 0;
        for (i32 y = Sy(y2); y <= Sy(y1); ++y) n += Pixel(Sx(x), y) != kTrackBack;
        return n;
    }
};

// A path block: header records with the tool values (tip 1.0 from the
// axis, depth 1, station 1), then a cut at full depth.
TrackRecs TrackPathBlock() {
    return {MakeRecord(150, 3.0f, 1.0f, 0.0f), MakeRecord(156, 1.0f, 1.0f, 0.0f), MakeRecord(157, 0.0f, 0.0f, 1.0f),
            MakeRecord(11, 20, 50, 0.0f),       MakeRecord(12, 20, 50, 1.0f),       MakeRecord(12, 120, 50, 1.0f),
            MakeRecord(9, 0, 0)};
}

TEST_F(MillingTracks, TrackWidthIsTheCutAtTheViewScale) {
    struct Case {
        const char* name;
        TrackRecs layer;
        f32 frs;
        u16 station;
        f32 x, y1, y2;  // the column measured
        int pixels;     // -1: only the contour's line
    } cases[] = {
        {"line", TrackPolygon({{20, 50}, {120, 50}}), 1.5f, 1, 70, 40, 60, 12},
        {"circle", TrackCircle(70, 50, 20, 180), 1.5f, 1, 70, 62, 78, 12},
        {"path file", TrackPathBlock(), 1.5f, 1, 70, 40, 60, 8},  // the header's tool
        {"no station", TrackPolygon({{20, 50}, {120, 50}}), 1.5f, 0, 70, 40, 60, -1},
        {"width 0.001", TrackPolygon({{20, 50}, {120, 50}}), 0.001f, 1, 70, 40, 60, -1},
        {"width 0.0011", TrackPolygon({{20, 50}, {120, 50}}), 0.0011f, 1, 70, 40, 60, -1},
    };
    for (const Case& c : cases) {
        SetTool(c.frs, c.station);
        // Path files keep the layer colour here, so black colour records
        // cannot hide the track.
        SetOptions(8, 0);
        Draw(c.layer);
        const int run = Run(c.x, c.y1, c.y2);
        if (c.pixels < 0) {
            EXPECT_GE(run, 1) << c.name << ": the contour is drawn";
            EXPECT_LE(run, 2) << c.name;
        } else {
            EXPECT_NEAR(run, c.pixels, 1) << c.name;
        }
        EXPECT_EQ(CamError, 0) << c.name;
    }
}

TEST_F(MillingTracks, SideMarksOffsetToOneSideWhateverTheDirection) {
    SetTool(2.0f, 1);
    struct Seen {
        bool outside, inside;
    };
    // Mark, exact correction: the side seen for both directions.
    for (const bool exact : {false, true}) {
        SetOptions(0, exact ? 8 : 0);
        std::array<Seen, 2> byMark{};
        for (int m = 0; m < 2; ++m) {
            const f32 mark = m == 0 ? kTrackMarkLeft : kTrackMarkRight;
            std::array<Seen, 2> byDirection{};
            for (int d = 0; d < 2; ++d) {
                Draw(TrackRectangle(40, 30, 80, 70, d == 0, mark));
                // 3 mm beside the left edge: inside the band of an offset
                // to that side, outside a centre track.
                byDirection[std::size_t(d)] = {PaintedAt(37, 50), PaintedAt(43, 50)};
                EXPECT_EQ(CamError, 0);
            }
            SCOPED_TRACE(std::string(exact ? "exact" : "plain") + " mark " + std::to_string(int(mark)));
            EXPECT_EQ(byDirection[0].outside, byDirection[1].outside);
            EXPECT_EQ(byDirection[0].inside, byDirection[1].inside);
            EXPECT_NE(byDirection[0].outside, byDirection[0].inside) << "one side only";
            byMark[std::size_t(m)] = byDirection[0];
        }
        EXPECT_NE(byMark[0].outside, byMark[1].outside) << "the marks offset to opposite sides";
        // -1 cuts inside the contour, -2 outside.
        EXPECT_TRUE(byMark[0].inside);
        EXPECT_TRUE(byMark[1].outside);
    }
}

// A contour longer than the memory block keeps its mark: the track lies
// where the short contour's does, not on the contour itself.
TEST_F(MillingTracks, LongMarkedContourKeepsItsOffset) {
    SetTool(2.0f, 1);
    for (const bool exact : {false, true}) {
        SetOptions(0, exact ? 8 : 0);
        std::vector<std::array<bool, 2>> seen;
        for (const int points : {180, 2 * kTrackContourBlock + 600}) {
            Draw(TrackCircle(70, 50, 20, points, kTrackMarkRight));
            seen.push_back({PaintedAt(70, 73), PaintedAt(70, 69)});
        }
        EXPECT_EQ(seen[0], seen[1]) << (exact ? "exact" : "plain");
        EXPECT_TRUE(seen[1][0]) << "3 mm outside lies in the offset track";
        EXPECT_FALSE(seen[1][1]) << "1 mm inside lies outside it";
    }
}

// Hidden layers and a present selection: only what is shown is drawn, the
// selection in colour 12 alone.
TEST_F(MillingTracks, SelectionAloneAndHiddenLayersLeftOut) {
    SetTool(1.5f, 1);
    WriteTrackFile(RunPath("VekAR1.TMP"), TrackPolygon({{20, 20}, {120, 20}}));
    SelectionPresent = 1;
    Draw(TrackPolygon({{20, 50}, {120, 50}}));
    EXPECT_EQ(Run(70, 40, 60), 0) << "the layer is not drawn beside the selection";
    EXPECT_NEAR(Run(70, 10, 30), 12, 1);
    SelectionPresent = 0;
    LayerVisible[0] = 0;
    Draw(TrackPolygon({{20, 50}, {120, 50}}));
    EXPECT_EQ(Run(70, 40, 60), 0);
}

TEST(MillingTrackToolLimits, FieldsRefuseAboveTheirLimits) {
    TToolRecord t{};
    t.SnR = 2.5f;
    EXPECT_FLOAT_EQ(TrackToolFieldLimit(1, t), 2.5f);
    EXPECT_FLOAT_EQ(TrackToolFieldLimit(2, t), 89.0f);
    EXPECT_FLOAT_EQ(TrackToolFieldLimit(3, t), 99.999f);
}

}  // namespace
}  // namespace quor::test
