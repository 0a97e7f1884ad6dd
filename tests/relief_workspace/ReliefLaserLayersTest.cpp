// Relief laser layers: the depths of a plateau 0.5 mm high in layers of
// 0.2 mm for both orders (counted, not summed), the direction sets, the
// spot arithmetic, the row coupling, a damaged record 60 clamped into the
// dialog's limits, the hatch lines lying over the layer's material, the
// layers' colours, a relief too wide for the slicer refused before the
// first layer, and a run stopped by a full disk that keeps its paths but not the
// relief-made mark (the Z mode back as it was).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "cycles/HatchCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/settings/ParamStore.h"
#include "platform/PascalFile.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "relief/ReliefSlices.h"
#include "relief/ReliefTestFiles.h"
#include "relief_workspace/ReliefLaserCommands.h"
#include "relief_workspace/ReliefLaserLayers.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "support/Headless.h"
#include "support/Pixels.h"
#include "support/ViewSetup.h"
#include "support/Recorders.h"
#include "toolpath/CamFiles.h"
#include "ui/Palettes.h"

namespace quor {
namespace {

using test::ReliefSpec;

constexpr i32 kLlRows = 60, kLlColumns = 70;
constexpr f32 kLlStep = 0.1f, kLlDz = 0.01f;

// A plateau 0.5 mm high (raw 50) with a sloped rim on a flat ground.
std::vector<i16> LlPlateau() {
    std::vector<i16> v;
    for (i32 j = 0; j < kLlRows; ++j)
        for (i32 k = 0; k < kLlColumns; ++k) {
            const i32 edge = std::min({k - 10, kLlColumns - 11 - k, j - 10, kLlRows - 11 - j});
            v.push_back(i16(std::clamp(edge * 10, 0, 50)));
        }
    return v;
}

class ReliefLaserLayersTest : public test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        heights_ = LlPlateau();
        WriteAll(RunPath("RELAR0.TMR"),
                 test::ReliefFileBytes(ReliefSpec{.rows = kLlRows, .columns = kLlColumns, .zmin = 0, .zmax = 50,
                                                  .dx = kLlStep, .dy = kLlStep, .dz = kLlDz, .x0 = 0, .y0 = 0},
                                       heights_));
        savedZMode_ = ZSignMode;
        ZSignMode = 0;
        ReliefIoState = 0;
        CamError = 0;
    }
    void TearDown() override {
        // The cases switch the Z mode on; later tests expect it as found.
        ZSignMode = savedZMode_;
        ReliefIoState = 0;
        CamError = 0;
        faults::ClearFaults();
        HeadlessTest::TearDown();
    }
    static TLaserLayerSettings Settings(f32 t, i16 order, u8 set, char outline) {
        TLaserLayerSettings s;
        s.spacing = 0.2f;
        s.overlap = 0;
        s.thickness = t;
        s.order = order;
        s.directionSet = set;
        s.outline = outline;
        s.joined = 'N';
        s.oneWay = 1;
        return s;
    }
    std::vector<TVectorRecord> Paths() { return ReadWholeFile(PLayerTmpName(0)); }
    // The height (raw) of the plateau at a point: the highest cell within
    // half a cell (a point on a cell edge belongs to both cells).
    i32 HeightAt(f32 x, f32 y) const {
        i32 best = -32768;
        for (const f32 ex : {-0.0001f, 0.0001f})
            for (const f32 ey : {-0.0001f, 0.0001f}) {
                const i32 c = std::clamp(i32(std::lround((x + ex) / kLlStep)), 0, kLlColumns - 1);
                const i32 r = std::clamp(kLlRows - 1 - i32(std::lround((y + ey) / kLlStep)), 0, kLlRows - 1);
                best = std::max<i32>(best, heights_[std::size_t(r * kLlColumns + c)]);
            }
        return best;
    }
    std::vector<i16> heights_;
    u8 savedZMode_ = 0;
};

TEST(ReliefLaserLayerKernels, DepthsAreCountedNotSummed) {
    const auto round = [](const std::vector<f32>& d) {
        std::vector<i32> out;
        for (f32 v : d) out.push_back(i32(std::lround(v * 1000)));
        return out;
    };
    EXPECT_EQ(round(LaserLayerDepths(0.5f, 0.2f, 0)), (std::vector<i32>{200, 400}));
    EXPECT_EQ(round(LaserLayerDepths(0.5f, 0.2f, 1)), (std::vector<i32>{300, 100}));
    // 0.6 / 0.2: three layers, the last one at the bottom.
    EXPECT_EQ(round(LaserLayerDepths(0.6f, 0.2f, 0)), (std::vector<i32>{200, 400, 600}));
    EXPECT_EQ(LaserLayerDepths(1.0f, 0.1f, 0).size(), 10u);
    EXPECT_EQ(LaserLayerDepths(0.7f, 0.1f, 1).size(), 7u);
    EXPECT_TRUE(LaserLayerDepths(0.0f, 0.1f, 0).empty());
    EXPECT_TRUE(LaserLayerDepths(1.0f, 0.0f, 0).empty());
}

TEST(ReliefLaserLayerKernels, SpotCouplingAndStoredRecordClamped) {
    EXPECT_FLOAT_EQ(LaserSpotWidth(0.07f, 30), 0.1f);
    EXPECT_FLOAT_EQ(LaserSpacingOfSpot(0.1f, 30), 0.07f);
    EXPECT_EQ(LaserHatchAngles(4), (std::vector<f32>{0, 45, 90, 135}));
    TLaserLayerSettings before;
    before.joined = 'N';
    before.oneWay = 1;
    TLaserLayerSettings s = before;
    s.joined = 'J';
    CoupleLaserRows(s, before);
    EXPECT_EQ(s.oneWay, 0);  // joined makes the lines alternate
    const TLaserLayerSettings joined = s;
    s.oneWay = 1;
    CoupleLaserRows(s, joined);
    EXPECT_EQ(s.joined, 'N');  // one-way undoes the joining
    // A record from the store with a direction set, spacing and thickness
    // outside the dialog's limits.
    TLaserLayerSettings bad;
    bad.directionSet = 9;
    bad.spacing = 0;
    bad.thickness = -1;
    bad.overlap = std::numeric_limits<f32>::quiet_NaN();
    bad.joined = 'x';
    bad.order = 7;
    ClampLaserSettings(bad);
    EXPECT_EQ(bad.directionSet, 6);
    EXPECT_FLOAT_EQ(bad.spacing, kLaserSpacingMin);
    EXPECT_FLOAT_EQ(bad.thickness, kLaserThicknessMin);
    EXPECT_FLOAT_EQ(bad.overlap, 30);
    EXPECT_EQ(bad.joined, 'N');
    EXPECT_EQ(bad.order, 1);
}

// Both orders give two layers at the expected depths; every hatch point
// lies over material at its layer (the plateau at least top - d - one z
// step high under it); the Z mode comes back and the run is relief-made.
TEST_F(ReliefLaserLayersTest, TwoLayersOverTheirMaterialInBothOrders) {
    for (const i16 order : {i16(0), i16(1)}) {
        SCOPED_TRACE(order);
        ZSignMode = 1;
        EXPECT_EQ(RunLaserLayers(Settings(0.2f, order, 2, 'J')), 2);
        EXPECT_EQ(ZSignMode, 1);
        EXPECT_LE(CamError, 0);
        EXPECT_TRUE(StagePathsFromRelief());
        std::set<i32> depths;
        i32 points = 0, outside = 0;
        const std::vector<TVectorRecord> recs = Paths();
        ASSERT_GT(recs.size(), 12u);
        for (std::size_t k = 12; k < recs.size(); ++k) {
            const TVectorRecord& r = recs[k];
            if (r.kind != 12) continue;
            depths.insert(i32(std::lround(r.value * 10)));
            ++points;
            if (HeightAt(r.x, r.y) < 50 - i32(std::lround(r.value * 100)) - 1) ++outside;
        }
        EXPECT_EQ(depths, order == 0 ? (std::set<i32>{2, 4}) : (std::set<i32>{1, 3}));
        EXPECT_GT(points, 50);
        EXPECT_EQ(outside, 0);
        // The relief is back as it was.
        EXPECT_EQ(CheckReliefFile(RunPath("RELAR0.TMR")), TReliefCheck::Ok);
        TReliefHeader h{};
        ASSERT_TRUE(ReadReliefHeaderFile(RunPath("RELAR0.TMR"), h));
        EXPECT_EQ(h.columns, kLlColumns);
    }
}

// Direction set 4 hatches each layer at 0, 45, 90 and 135 degrees in this
// order, and the outline follows the fourth direction.
TEST_F(ReliefLaserLayersTest, DirectionSetFourThenTheOutline) {
    ASSERT_EQ(RunLaserLayers(Settings(0.5f, 0, 4, 'J')), 1);
    const std::vector<TVectorRecord> recs = Paths();
    // The direction of every two-point line (the hatch lines), in file
    // order, runs of one direction merged; the outline's many-point
    // contours end the layer.
    std::vector<i32> order;
    std::size_t k = 12;
    std::size_t lastHatch = 0;
    while (k < recs.size()) {
        std::size_t e = k + 1;
        while (e < recs.size() && recs[e].kind != 11) ++e;
        // A move record k, its points k + 1 .. e - 1 (the first at the
        // move's place).
        if (e - k == 3) {
            const f64 a = std::atan2(f64(recs[k + 2].y) - recs[k + 1].y, f64(recs[k + 2].x) - recs[k + 1].x);
            i32 deg = i32(std::lround(a * 180.0 / 3.14159265358979)) % 180;
            if (deg < 0) deg += 180;
            if (order.empty() || order.back() != deg) order.push_back(deg);
            lastHatch = k;
        }
        k = e;
    }
    EXPECT_EQ(order, (std::vector<i32>{0, 45, 90, 135}));
    // After the last hatch line come the outline's contours (more than two
    // points each).
    bool outlineAfter = false;
    for (std::size_t j = lastHatch + 3; j + 3 < recs.size(); ++j)
        if (recs[j].kind == 11 && recs[j + 1].kind == 12 && recs[j + 3].kind == 12) outlineAfter = true;
    EXPECT_TRUE(outlineAfter);
}

// Each layer is drawn in its own colour: the first in round(2 k) + the
// palette offset, the second in round(3 k) + the offset (k the colour
// factor of N + 3 for N layers), in either order; no third colour. At 20
// pixels per mm the outlines of the two sections lie apart.
TEST_F(ReliefLaserLayersTest, LayersDrawnInTheirColours) {
    test::OpenMainWindow();
    const test::TestView view{40, 30, 600, 450, 28.0f, 21.0f, 28.0f, 21.0f};
    test::PlaceView(view);
    ApplyDefaultPalette();
    const f32 k = ColourScale(2 + 3, 0);
    auto pixels = [this, k, &view](i32 step) {
        const i16 code = i16(std::clamp(i32(std::lround(f64(step) * k)) + i32(PaletteOffset), 0, 255));
        return CountPixels(test::Rgb(ColorCodeToRgb(code)), view.left, view.top, view.right, view.bottom);
    };
    ASSERT_NE(std::lround(2.0 * k), std::lround(3.0 * k));
    for (const i16 order : {i16(0), i16(1)}) {
        SCOPED_TRACE(order);
        ClearScreen(test::kBackPixel);
        TLaserLayerSettings s = Settings(0.2f, order, 1, 'J');
        s.spacing = 0.5f;
        ASSERT_EQ(RunLaserLayers(s), 2);
        EXPECT_GT(pixels(2), 20);
        EXPECT_GT(pixels(3), 20);
        EXPECT_EQ(pixels(4), 0);
    }
}

// A disk that runs short before the first layer: CamError 1200, the header
// stays, the relief is back and the paths are not marked as relief-made.
TEST_F(ReliefLaserLayersTest, FullDiskStopsWithoutTheMark) {
    ZSignMode = 1;
    faults::SetFakeDiskFree(100 * 1024 * 1024);
    test::BoxRecorder boxes;
    RunLaserLayers(Settings(0.2f, 0, 1, 'N'));
    EXPECT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(CamError, 1200);
    EXPECT_FALSE(StagePathsFromRelief());
    EXPECT_EQ(ZSignMode, 1);
    EXPECT_EQ(Paths().size(), 12u);
    TReliefHeader h{};
    ASSERT_TRUE(ReadReliefHeaderFile(RunPath("RELAR0.TMR"), h));
    EXPECT_EQ(h.columns, kLlColumns);
}

// A relief wider than the slicer takes is refused before the first layer:
// no stage file is touched.
TEST_F(ReliefLaserLayersTest, ReliefWiderThanTheSlicerIsRefused) {
    const i32 columns = kSliceMaxColumns;
    WriteAll(RunPath("RELAR0.TMR"),
             test::ReliefFileBytes(ReliefSpec{.rows = 2, .columns = columns, .zmin = 0, .zmax = 50, .dx = kLlStep,
                                              .dy = kLlStep, .dz = kLlDz},
                                   std::vector<i16>(std::size_t(2 * columns), 10)));
    WriteAll(RunPath("PLayer0.TMP"), "keep");
    test::BoxRecorder boxes;
    EXPECT_EQ(RunLaserLayers(Settings(0.2f, 0, 1, 'N')), 0);
    EXPECT_EQ(CamError, 1);
    EXPECT_EQ(ReadAll(RunPath("PLayer0.TMP")), "keep");
}

}  // namespace
}  // namespace quor
