// Tracks as wide as the tool: the pixels of a path drawn with a constant pen
// radius held against shapely's buffer of the path at the view's scale, a
// V-tool track that widens with depth, round ends where the clip box cuts a
// stroke, the header-tool and colour flags, the one-pixel line of radius 0
// and the XOR box.
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "drawing/DrawingFixture.h"
#include "drawing/TrackDisplayCommands.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/view/View.h"
#include "support/Headless.h"
#include "support/ViewSetup.h"
#include "support/OraclePython.h"

namespace quor::test {
namespace {

constexpr u32 kBlackPixel = 0;
constexpr i16 kPaint = 9;

class TrackDisplay : public HeadlessTest {
protected:
    TrackDisplay() : HeadlessTest(640, 480) {}
    void SetUp() override {
        HeadlessTest::SetUp();
        LoadTestPalette();
        PlaceView(kView640);
        ClearScreen(kBlackPixel);
    }
    bool Painted(i32 x, i32 y) { return Pixel(x, y) != kBlackPixel; }
    // Painted pixels of a screen column between two rows.
    int ColumnRun(i32 x, i32 y1, i32 y2) {
        int n = 0;
        for (i32 y = y1; y <= y2; ++y) n += Painted(x, y);
        return n;
    }
    i32 Sx(f32 x) {
        i16 sx, sy;
        WorldToScreen(x, 0, sx, sy);
        return sx;
    }
    i32 Sy(f32 y) {
        i16 sx, sy;
        WorldToScreen(0, y, sx, sy);
        return sy;
    }
    static TRecordBuffer Buffer(std::vector<TVectorRecord>& v) {
        TRecordBuffer b;
        b.records = v.data();
        b.count = i32(v.size());
        b.capacity = b.count;
        return b;
    }
    // The painted pixels round a path into the oracle's input: the path's
    // bounding box widened by the radius and 4 pixels.
    void AddCase(std::ofstream& f, const std::vector<std::pair<f32, f32>>& path, f32 radius) {
        char buf[200];
        std::snprintf(buf, sizeof buf, "%.9g %d %d %.9g %.9g %.9g\n", double(ViewScaleX), ViewLeft, ViewBottom,
                      double(ViewOriginX), double(ViewOriginY), double(radius));
        f << buf;
        f32 minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
        for (const auto& [x, y] : path) {
            f << x << " " << y << " ";
            minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
        const f32 m = radius + 4.0f / ViewScaleX;
        const i32 x0 = std::max<i32>(Sx(minX - m), ViewLeft + 1), x1 = std::min<i32>(Sx(maxX + m), ViewRight - 1);
        const i32 y0 = std::max<i32>(Sy(maxY + m), ViewTop + 1), y1 = std::min<i32>(Sy(minY - m), ViewBottom - 1);
        f << "\n" << x0 << " " << y0 << " " << x1 << " " << y1 << "\n";
        for (i32 y = y0; y <= y1; ++y) {
            std::string row;
            for (i32 x = x0; x <= x1; ++x) row += Painted(x, y) ? '1' : '0';
            f << row << "\n";
        }
    }
    // shapely's verdict per case: "missing extra where".
    std::vector<std::string> Oracle(const std::string& in, std::size_t cases) {
        const std::string out = RunPath("verdict.txt");
        const std::string cmd = quor::test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
                                "/tests/drawing/oracles/track_buffer.py' '" + in + "' '" + out + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        std::vector<std::string> v;
        std::ifstream r(out);
        std::string line;
        while (std::getline(r, line)) v.push_back(line);
        EXPECT_EQ(v.size(), cases);
        return v;
    }
};

TEST_F(TrackDisplay, ConstantRadiusTracksAgreeWithShapelysBuffer) {
    const std::vector<std::vector<std::pair<f32, f32>>> paths = {
        {{20, 20}, {110, 30}},
        {{20, 80}, {60, 80}, {60, 30}, {100, 70}},  // a right angle and an acute turn
        {{15, 15}, {125, 90}, {120, 20}, {40, 60}},
    };
    const std::string in = RunPath("tracks.txt");
    std::ofstream f(in);
    std::vector<std::string> names;
    for (const f32 radius : {0.6f, 2.0f, 4.3f})
        for (std::size_t k = 0; k < paths.size(); ++k) {
            ClearScreen(kBlackPixel);
            Records r;
            for (const auto& [x, y] : paths[k]) r.push_back(MakeRecord(r.empty() ? 11 : 10, x, y));
            WriteRecords("Path.TMP", r);
            DrawPathWithToolWidth("Path.TMP", kPaint, true, radius);
            AddCase(f, paths[k], radius);
            names.push_back("path " + std::to_string(k) + ", radius " + std::to_string(radius));
        }
    f.close();
    const std::vector<std::string> verdicts = Oracle(in, names.size());
    for (std::size_t k = 0; k < verdicts.size() && k < names.size(); ++k)
        EXPECT_EQ(verdicts[k].substr(0, 4), "0 0 ") << names[k] << ": " << verdicts[k];
    Backend().DumpPng(RunPath("track-buffer.png"));
}

TEST_F(TrackDisplay, AVToolTrackWidensWithDepth) {
    // 90-degree V tool: the width grows by the depth; the segment goes from
    // depth 0 at x 10 to depth 4 at x 90.
    TToolRecord tool = DefaultTrackTool();
    tool.FWi = 45.0f;
    tool.SnR = 20.0f;
    std::vector<TVectorRecord> v = {MakeRecord(11, 10, 50, 0), MakeRecord(12, 90, 50, 4)};
    DrawTrackBuffer(Buffer(v), 0, kRopCopy, tool, kPaint);
    const i32 top = Sy(80), bottom = Sy(20);
    int last = 0;
    for (const f32 x : {20.0f, 40.0f, 60.0f, 80.0f}) {
        const int run = ColumnRun(Sx(x), top, bottom);
        const f32 width = 0.1f + (x - 10.0f) / 20.0f;  // mm each side at this x
        EXPECT_NEAR(run, 2.0f * width * ViewScaleX, 3.0f) << "x " << x;
        EXPECT_GT(run, last) << "x " << x;
        last = run;
    }
    Backend().DumpPng(RunPath("track-vtool.png"));
}

TEST_F(TrackDisplay, StrokesAreCutAtTheEnlargedWindowWithRoundEnds) {
    // The view in the middle of the screen, so that the 100-pixel margin of
    // the clip box lies on the screen.
    PlaceView({200, 150, 400, 300, 50.0f, 37.5f, 50.0f, 37.5f});
    ClearScreen(kBlackPixel);
    WriteRecords("Path.TMP", {MakeRecord(11, -80, 20), MakeRecord(10, 130, 20)});
    DrawPathWithToolWidth("Path.TMP", kPaint, false, 3.0f);  // 12 pixels
    const i32 axis = Sy(20), left = ViewLeft - 100, right = ViewRight + 100;
    EXPECT_TRUE(Painted(left - 11, axis));
    EXPECT_FALSE(Painted(left - 14, axis)) << "nothing past the clip box and its end circle";
    EXPECT_FALSE(Painted(right + 14, axis));
    EXPECT_TRUE(Painted(right + 11, axis));
    // Round, not square: the corner of a square end stays empty.
    EXPECT_FALSE(Painted(left - 10, axis - 10));
    EXPECT_FALSE(Painted(right + 10, axis + 10));
    EXPECT_TRUE(Painted(left + 1, axis - 11));
    Backend().DumpPng(RunPath("track-clipped.png"));
}

TEST_F(TrackDisplay, HeaderToolsAndTheColourFlag) {
    // A path block whose header gives a tip of 3 mm at depth 1; the caller's
    // tool is the default (0.1 mm).
    auto run = [&](u8 flags) {
        ClearScreen(kBlackPixel);
        std::vector<TVectorRecord> v = {MakeRecord(150, 20.0f, 3.0f, 0.0f), MakeRecord(156, 0.0f, 1.0f, 0.0f),
                                        MakeRecord(11, 20, 50), MakeRecord(10, 100, 50)};
        DrawTrackBuffer(Buffer(v), flags, kRopCopy, DefaultTrackTool(), kPaint);
        return ColumnRun(Sx(60), Sy(70), Sy(30));
    };
    const int header = run(0);
    EXPECT_NEAR(header, 2 * 3.0 * 4, 2);
    EXPECT_EQ(CountPixels(TestPaletteColour(kPaint), ViewLeft, ViewTop, ViewRight, ViewBottom),
              CountPixels(TestPaletteColour(kPaint), 0, 0, 639, 479));
    const int ignored = run(kTrackNoHeaderTool);
    EXPECT_LE(ignored, 3) << "flag 0x20: the caller's tool";
    run(kTrackColour12);
    EXPECT_GT(CountPixels(TestPaletteColour(12), ViewLeft, ViewTop, ViewRight, ViewBottom), 100);
    EXPECT_EQ(CountPixels(TestPaletteColour(kPaint), ViewLeft, ViewTop, ViewRight, ViewBottom), 0);
}

TEST_F(TrackDisplay, RadiusZeroIsAOnePixelLine) {
    WriteRecords("Path.TMP", {MakeRecord(11, 20, 50), MakeRecord(10, 100, 50)});
    DrawPathWithToolWidth("Path.TMP", kPaint, true, 0.0f);
    EXPECT_EQ(ColumnRun(Sx(60), Sy(70), Sy(30)), 1);
    ClearScreen(kBlackPixel);
    DrawPathWithToolWidth("Path.TMP", kPaint, true, 0.1f);  // 0.4 pixel: no circles
    EXPECT_LE(ColumnRun(Sx(60), Sy(70), Sy(30)), 2);
    EXPECT_EQ(ColumnRun(Sx(100) + 1, Sy(70), Sy(30)), 0);
}

TEST_F(TrackDisplay, XorBoxOnlyWhollyInsideTheView) {
    XorFillBox(MakeBox(10, 10, 20, 20), kPaint);
    const int filled = CountPixels(kBlackPixel, Sx(10), Sy(20), Sx(20), Sy(10));
    EXPECT_EQ(filled, 0);
    XorFillBox(MakeBox(10, 10, 20, 20), kPaint);
    EXPECT_EQ(CountPixels(kBlackPixel, Sx(10), Sy(20), Sx(20), Sy(10)), (Sx(20) - Sx(10) + 1) * (Sy(10) - Sy(20) + 1));
    XorFillBox(MakeBox(-5, 10, 20, 20), kPaint);
    EXPECT_EQ(CountPixels(kBlackPixel, 0, 0, 639, 479), 640 * 480) << "a box partly outside is not filled";
}

}  // namespace
}  // namespace quor::test
