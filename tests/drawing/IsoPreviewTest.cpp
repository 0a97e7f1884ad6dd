// The isometric pen and previews: projections against numpy's rotation
// matrices, the recording in blocks of 1000, the pen modes and shading, the
// gradient line's colour pieces and their clamping, the file preview's move
// handling, and boxes without width or height.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "drawing/DrawingFixture.h"
#include "drawing/IsoViewCommands.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/LayerColors.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/view/View.h"
#include "support/Headless.h"
#include "support/ViewSetup.h"
#include "support/OraclePython.h"

namespace quor::test {
namespace {

TExtent3D IsoBox(f32 x0, f32 y0, f32 z0, f32 x1, f32 y1, f32 z1) {
    TExtent3D b;
    b.min = TVectorRecord{1, x0, y0, z0};
    b.max = TVectorRecord{5, x1, y1, z1};
    return b;
}

i64 IsoFileRecords(const std::string& path) {
    std::ifstream f(path, std::ios::binary | std::ios::ate);
    return f ? i64(f.tellg()) / 13 : -1;
}

class IsoPreview : public HeadlessTest {
protected:
    IsoPreview() : HeadlessTest(640, 480) {}
    void SetUp() override {
        HeadlessTest::SetUp();
        LoadTestPalette();
        PlaceView(kView640);
    }
    int ColourPixels(int colour) {
        return CountPixels(TestPaletteColour(colour), ViewLeft, ViewTop, ViewRight, ViewBottom);
    }
};

TEST_F(IsoPreview, ProjectionMatchesTurnAboutTheMiddleThenTilt) {
    // numpy: R(turn) about the box's middle, then screen y = y' cos t - z sin t.
    const TExtent3D box = IsoBox(-10, 5, -3, 50, 45, 7);
    const f32 pairs[][2] = {{0, 0}, {30, 45}, {-60, 10}, {89.99f, 89.99f}, {200, 60}};
    const f32 points[][3] = {{0, 0, 0}, {50, 45, 7}, {-10, 5, -3}, {12.5f, 33, 2}};
    std::ostringstream in;
    std::vector<f32> got;
    for (const auto& p : pairs) {
        TIsoPen pen;
        IsoBegin(box, pen, p[0], p[1], 'J', false, false);
        for (const auto& q : points) {
            f32 sx, sy;
            IsoProject(pen, q[0], q[1], q[2], sx, sy);
            got.push_back(sx);
            got.push_back(sy);
            in << p[0] << ' ' << p[1] << ' ' << q[0] << ' ' << q[1] << ' ' << q[2] << '\n';
        }
    }
    WriteAll(RunPath("iso_in.txt"), in.str());
    const std::string py =
        "import numpy as np, sys\n"
        "cx, cy = 20.0, 25.0\n"
        "for line in open(sys.argv[1]):\n"
        "    a, t, x, y, z = map(float, line.split())\n"
        "    a, t = np.radians(a), np.radians(t)\n"
        "    R = np.array([[np.cos(a), -np.sin(a)], [np.sin(a), np.cos(a)]])\n"
        "    p = R @ np.array([x - cx, y - cy]) + np.array([cx, cy])\n"
        "    print('%.9g %.9g' % (p[0], p[1] * np.cos(t) - z * np.sin(t)))\n";
    WriteAll(RunPath("iso.py"), py);
    FILE* p = popen((quor::test::OraclePython() + " '" + RunPath("iso.py") + "' '" + RunPath("iso_in.txt") + "'").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::vector<f64> want;
    f64 v;
    while (std::fscanf(p, "%lf", &v) == 1) want.push_back(v);
    pclose(p);
    ASSERT_EQ(want.size(), got.size());
    for (std::size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], want[k], 2e-4) << k;
}

TEST_F(IsoPreview, RecordingWritesBlocksOfAThousandAndTheRestAtTheEnd) {
    TIsoPen pen;
    IsoBegin(IsoBox(0, 0, 0, 100, 100, 10), pen, 20, 30, 'J', true, true);
    const std::string file = RunPath(kIsoRecordFile);
    IsoMoveTo(pen, 0, 0, 0);
    for (int k = 1; k < 2500; ++k) IsoPenTo(pen, f32(k % 100), f32(k / 25), f32(k % 10));
    EXPECT_EQ(IsoFileRecords(file), 2000);
    IsoFinish(pen);
    EXPECT_EQ(IsoFileRecords(file), 2500);
    const std::string bytes = ReadAll(file);
    ASSERT_EQ(bytes.size(), 13u * 2500);
    // First a move, then lines, all with projected points and value 0.
    TVectorRecord r0, r1;
    std::memcpy(&r0, bytes.data(), 13);
    std::memcpy(&r1, bytes.data() + 13 * 2499, 13);
    EXPECT_EQ(r0.kind, 11);
    EXPECT_EQ(r1.kind, 10);
    f32 sx, sy;
    IsoProject(pen, f32(2499 % 100), f32(2499 / 25), f32(2499 % 10), sx, sy);
    const f32 rx = r1.x, ry = r1.y, rv = r1.value;
    EXPECT_FLOAT_EQ(rx, sx);
    EXPECT_FLOAT_EQ(ry, sy);
    EXPECT_EQ(rv, 0);
}

TEST_F(IsoPreview, PenModesAndShading) {
    const TExtent3D box = IsoBox(0, 0, 0, 100, 75, 10);
    {
        // Not 'J': nothing drawn, the points recorded as moves.
        ClearScreen(kBackPixel);
        TIsoPen pen;
        IsoBegin(box, pen, 0, 0, 'N', false, true);
        const int before = ColourPixels(pen.strokeColour);
        IsoMoveTo(pen, 10, 10, 0);
        IsoPenTo(pen, 90, 60, 0);
        IsoFinish(pen);
        EXPECT_EQ(ColourPixels(pen.strokeColour), before);
        const std::string bytes = ReadAll(RunPath(kIsoRecordFile));
        ASSERT_EQ(bytes.size(), 26u);
        EXPECT_EQ(bytes[0], 11);
        EXPECT_EQ(bytes[13], 11);
    }
    {
        // The default reference height: every shaded line in the below-colour;
        // a lowered reference: the above-colour.
        TIsoPen pen;
        IsoBegin(box, pen, 0, 0, 'J', false, false);
        ClearScreen(kBackPixel);
        IsoMoveTo(pen, 10, 20, 0);
        IsoLineToShaded(pen, 90, 20, 9);
        EXPECT_GT(ColourPixels(pen.belowColour), 50);
        EXPECT_EQ(ColourPixels(pen.aboveColour), 0);
        pen.centre.value = 5;
        ClearScreen(kBackPixel);
        IsoMoveTo(pen, 10, 40, 0);
        IsoLineToShaded(pen, 90, 40, 9);
        EXPECT_GT(ColourPixels(pen.aboveColour), 50);
    }
    {
        // A path at height z lies z sin t lower than at height 0.
        TIsoPen pen;
        IsoBegin(box, pen, 35, 40, 'J', false, false);
        f32 x0, y0, x1, y1;
        IsoProject(pen, 30, 20, 0, x0, y0);
        IsoProject(pen, 30, 20, 6, x1, y1);
        EXPECT_FLOAT_EQ(x1, x0);
        EXPECT_NEAR(y0 - y1, 6 * std::sin(40 * 3.14159265358979 / 180), 1e-5);
    }
}

TEST_F(IsoPreview, GradientPiecesCountOnePaletteStepEachAndStayInThePalette) {
    const i32 top = PaletteColourCount();
    ASSERT_GT(top, 20);
    struct Case {
        f32 startZ, endZ, base, scale;
        i32 first, last;
        std::size_t pieces;
    } cases[] = {
        {0, 10, 0, 1, top, top - 10, 11},                    // counting down by 1
        {10, 0, 0, 1, top - 10, top, 11},                    // and up
        {-5, 3, 0, 1, top, top - 3, 4},                      // below the base: clamped to the top
        {0, 1e9f, 0, 1, top, 0, std::size_t(top) + 1},       // a huge range: at most the palette
        {-1e30f, 1e30f, 0, 1e9f, top, 0, std::size_t(top) + 1},
        {4, 4, 0, 1, top - 4, top - 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endZ);
        TIsoGradientSegment s;
        s.startX = 10;
        s.startY = 10;
        s.startZ = c.startZ;
        s.endX = 90;
        s.endY = 60;
        s.endZ = c.endZ;
        s.base = c.base;
        s.scale = c.scale;
        const std::vector<i32> idx = IsoGradientIndices(s);
        ASSERT_EQ(idx.size(), c.pieces);
        EXPECT_EQ(idx.front(), c.first);
        EXPECT_EQ(idx.back(), c.last);
        IsoGradientLine(s);
        EXPECT_EQ(s.startX, 90);
        EXPECT_EQ(s.startY, 60);
    }
    // Drawn: both end colours of an 11-piece line show.
    TIsoGradientSegment s{90, 20, 10, 10, 20, 0, 0, 1};
    PaletteEntryCount = 20;
    IsoGradientLine(s);
    EXPECT_GT(ColourPixels(20), 0);
    EXPECT_GT(ColourPixels(10), 0);
}

TEST_F(IsoPreview, FilePreviewSkipsRepeatedMovesAndZeroLines) {
    const TExtent3D box = IsoBox(0, 0, 0, 100, 80, 10);
    const i16 colour = LayerColor(0);
    struct Case {
        Records records;
        bool draws;
    } cases[] = {
        {{MakeRecord(11, 10, 10), MakeRecord(11, 50, 40)}, false},
        {{MakeRecord(11, 10, 10), MakeRecord(11, 50, 40), MakeRecord(10, 50, 40)}, false},
        {{MakeRecord(11, 10, 10), MakeRecord(11, 50, 40), MakeRecord(10, 90, 40)}, true},
        {{MakeRecord(12, 20, 70), MakeRecord(10, 90, 70)}, true},
    };
    // What the view shows in that colour without any path.
    WriteAll(RunPath("iso.TMP"), "");
    ClearScreen(kBackPixel);
    bool none = true;
    IsoFilePreview("iso.TMP", box, none);
    const int baseline = ColourPixels(colour);
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(k);
        WriteAll(RunPath("iso.TMP"), Pack(cases[k].records));
        ClearScreen(kBackPixel);
        bool aborted = true;
        IsoFilePreview("iso.TMP", box, aborted);
        EXPECT_FALSE(aborted);
        EXPECT_EQ(ColourPixels(colour) > baseline, cases[k].draws) << ColourPixels(colour) << " over " << baseline;
        EXPECT_GT(ColourPixels(13), 100);  // the box
    }
}

TEST_F(IsoPreview, BoxesWithoutWidthOrHeightGiveAUsableView) {
    for (const TExtent3D& box : {IsoBox(5, 5, 0, 5, 5, 0), IsoBox(5, 5, 2, 5, 5, 2)}) {
        TIsoPen pen;
        IsoBegin(box, pen, 0, 0, 'J', true, false);
        EXPECT_TRUE(std::isfinite(ViewScaleX));
        EXPECT_GT(ViewMaxX - ViewOriginX, 0.99f);
        EXPECT_GT(ViewMaxY - ViewOriginY, 0.5f);
        bool aborted = true;
        IsoFilePreview("none.TMP", box, aborted);
        EXPECT_TRUE(std::isfinite(ViewScaleY));
        EXPECT_GT(ViewMaxX - ViewOriginX, 0.99f);
    }
    // Widened to the view's aspect equally on both sides.
    const TExtent2D r = IsoFitToView(MakeBox(0, 0, 100, 10));
    const f32 minY = r.min.y, maxY = r.max.y, minX = r.min.x, maxX = r.max.x;
    EXPECT_FLOAT_EQ(minY + maxY, 10);
    EXPECT_NEAR((maxX - minX) / (maxY - minY), f32(ViewRight - ViewLeft) / f32(ViewBottom - ViewTop), 1e-4);
    // The turned box: turning by 90 degrees in XY puts (10, 0, 0) on the y axis.
    IsoBoxPreview(IsoBox(0, 0, 0, 10, 4, 2), 3.14159265358979 / 2, 0);
    const f32 boxMinX = ViewBox.min.x, boxMaxX = ViewBox.max.x, boxMinY = ViewBox.min.y, boxMaxY = ViewBox.max.y;
    EXPECT_NEAR(boxMinX + boxMaxX, -4, 1e-4);
    EXPECT_NEAR(boxMinY + boxMaxY, 10, 1e-4);
    EXPECT_LE(boxMinX, -4);
    EXPECT_GT(ColourPixels(11), 50);
}

}  // namespace
}  // namespace quor::test
