// The simulation worker on its own thread: frames of points stamped into
// the rows and written into the relief file, against a numpy stamp of the
// same cutter profile at the same tool positions; the batch bounds; cells
// no frame cut keep the file's value; the shade of a relief and its scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "SimulationTestSupport.h"
#include "jobs/SimulationWorker.h"
#include "relief/ReliefTestFiles.h"
#include "support/Fixture.h"
#include "support/RecordBuilders.h"

namespace quor {
namespace {

class SimWorkerThread : public test::RunDirTest {
protected:
    void TearDown() override {
        test::SimTestEnd();
        test::RunDirTest::TearDown();
    }
};

// Frames as the 3D milling sends them (each after the first starts with
// the previous frame's last point as a move and a point), worker by worker;
// the relief file then holds minus the numpy stamp of all of them, within
// one height step plus the stamper's sampling (a quarter grid step times
// the steepest profile slope that cuts) away from the cut's centre lines.
TEST_F(SimWorkerThread, FramesOnTheWorkerMatchTheNumpyStamp) {
    struct Case {
        const char* what;
        TToolRecord tool;
    };
    const std::vector<Case> cases = {{"ball", test::SimTestTool(0, 0, 1, 1)},
                                     {"V with a tip", test::SimTestTool(0.1f, 30, 0, 1.2f)}};
    const std::vector<std::vector<TVectorRecord>> frames = {
        {test::R(11, 2, 2, -1), test::R(12, 2, 2, 0.6f), test::R(12, 10, 3, 0.6f), test::R(12, 14, 8, 0.3f)},
        {test::R(11, 14, 8, 0.3f), test::R(12, 14, 8, 0.3f), test::R(12, 6, 12, 0.3f), test::R(11, 3, 12, 0.5f),
         test::R(12, 3, 4, 0.5f)},
    };
    constexpr i32 kRows = 161, kCols = 201;
    constexpr f32 kD = 0.1f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::SimTestBlock(kRows, kCols, kD, c.tool, 1.5f, 4 * kD);
        std::vector<TVectorRecord> all;
        for (const auto& f : frames) {
            BeginSimulation(f.data(), i32(f.size()));
            EXPECT_TRUE(JoinSimulationThread());
            EXPECT_TRUE(SimulationBlock.written);
            all.insert(all.end(), f.begin(), f.end());
        }
        test::WriteSimPath("batch.raw", all);
        char args[512];
        std::snprintf(args, sizeof args, "'%s' '%s' %d %d %.9g %.9g 0 0 %.9g '%s'",
                      RunPath(kCutterProfileFile).c_str(), RunPath("batch.raw").c_str(), kRows, kCols, f64(kD),
                      f64(kD), f64(4 * kD), RunPath("want.raw").c_str());
        ASSERT_TRUE(test::RunSimOracle("sim_stamp.py", args));
        const std::string want = ReadAll(RunPath("want.raw"));
        const std::vector<i16> got = test::ReliefHeights(ReadAll(RunPath("RELAR0.TMR")));
        ASSERT_EQ(got.size(), std::size_t(kRows * kCols));
        ASSERT_EQ(want.size(), got.size() * 8);
        const TProfileCurve& curve = SimulationBlock.profile;
        f64 slope = 0;
        for (i32 k = 1; k < kProfileSampleCount; ++k)
            if (curve.samples[0] - curve.samples[k] < 0.6f)
                slope = std::max(slope, (f64(curve.samples[k - 1]) - curve.samples[k]) / curve.step);
        i32 cut = 0, misses = 0;
        for (std::size_t k = 0; k < got.size(); ++k) {
            f64 w = 0;
            std::memcpy(&w, want.data() + 8 * k, 8);
            if (w > 0) ++cut;
            const f64 expect = w > 0 ? -w : (k == 0 ? 0.07 : 0.0);
            const f64 tolerance = 0.01 * 1.0001 + slope * kD / 4;
            if (std::fabs(got[k] * 0.01 - expect) > tolerance && ++misses < 5)
                ADD_FAILURE() << "cell " << k << " got " << got[k] << " want " << expect;
        }
        EXPECT_GT(cut, 1000);
        EXPECT_EQ(got[0], 7) << "a cell no frame cut keeps the file's value";
        test::SimTestEnd();
    }
}

// All points of a batch on one spot: the bounds are the spot grown by the
// margin on every side; nothing else of the grid is written.
TEST_F(SimWorkerThread, BoundsOfOneSpotAreTwiceTheMargin) {
    test::SimTestBlock(41, 41, 0.5f, test::SimTestTool(0, 0, 1, 1), 1.25f, 1.0f);
    const std::vector<TVectorRecord> spot = {test::R(11, 10, 10, 0.4f), test::R(12, 10, 10, 0.4f),
                                             test::R(12, 10, 10, 0.4f)};
    BeginSimulation(spot.data(), 3);
    JoinSimulationThread();
    const TExtent2D& b = SimulationBlock.bounds;
    EXPECT_FLOAT_EQ(+b.min.x, 8.75f);
    EXPECT_FLOAT_EQ(+b.max.x, 11.25f);
    EXPECT_FLOAT_EQ(+b.min.y, 8.75f);
    EXPECT_FLOAT_EQ(+b.max.y, 11.25f);
    const std::vector<i16> got = test::ReliefHeights(ReadAll(RunPath("RELAR0.TMR")));
    // File row 20 is memory row 20 (y 10): the centre is cut 0.4 deep.
    EXPECT_EQ(got[20 * 41 + 20], -40);
    i32 cut = 0;
    for (i16 v : got) cut += v < 0;
    EXPECT_GT(cut, 4);
    EXPECT_LT(cut, 25) << "only the tool's footprint at the spot";
}

// A relief file that is not there: the worker reports the frame unwritten
// and the main thread still joins it.
TEST_F(SimWorkerThread, MissingFileIsReportedNotFatal) {
    test::SimTestBlock(11, 11, 0.5f, test::SimTestTool(0, 0, 1, 1), 1.0f, 1.0f);
    SimulationBlock.reliefFile = "GONE.TMR";
    const std::vector<TVectorRecord> f = {test::R(11, 2, 2, 0.4f), test::R(12, 4, 2, 0.4f)};
    BeginSimulation(f.data(), 2);
    EXPECT_TRUE(JoinSimulationThread());
    EXPECT_FALSE(SimulationBlock.written);
    EXPECT_FALSE(JoinSimulationThread()) << "no worker is left";
}

// The shade: a flat relief gives one value everywhere (the angle between
// its normal and the light); a slope that faces the light is brighter and
// grows the scale (unchanged false), a darker one leaves it (unchanged).
TEST_F(SimWorkerThread, ShadeValuesAndTheirScale) {
    auto raster = [](i16 slopePerColumn) {
        TReliefRaster r;
        InitReliefHeader(r.header, 8, 8, 0, 100, 1.0f, 1.0f, 0.01f, 0, 0, 0, "S");
        EXPECT_TRUE(AllocLayerRows(r));
        for (i32 j = 0; j < 8; ++j)
            for (i32 i = 0; i < 8; ++i) r.Row(j)[i] = i16(-slopePerColumn * i);
        return r;
    };
    ShadeMaximum = 0;
    bool unchanged = true;
    TReliefRaster flat = raster(0);
    ShadeRelief(flat, kSimLightX, kSimLightY, kSimLightZ, unchanged);
    EXPECT_FALSE(unchanged);
    // Cell (0, 0): light vector from the cell at (0, 8 - 0, 0) to the
    // light point, normal (0, 0, 2).
    const f64 lx = -5000.0, ly = 8.0 - 5000.0, lz = 6000.0, ll = std::sqrt(lx * lx + ly * ly + lz * lz);
    const f64 e = std::sqrt((lx / ll) * (lx / ll) + (ly / ll) * (ly / ll) + (1 - lz / ll) * (1 - lz / ll));
    EXPECT_NEAR(flat.Row(0)[0], std::lround((std::sqrt(2.0) - e) * 16000), 1);
    EXPECT_EQ(flat.Row(7)[7], flat.Row(6)[6]) << "the last row and column copy their neighbours";
    const u16 first = ShadeMaximum;
    EXPECT_EQ(flat.header.zmax, i16(first));
    TReliefRaster again = raster(0);
    ShadeRelief(again, kSimLightX, kSimLightY, kSimLightZ, unchanged);
    EXPECT_TRUE(unchanged);
    // Heights falling to the right (x grows): the surface tilts away from
    // the light at x -5000, darker; rising to the right faces it.
    TReliefRaster away = raster(50);
    ShadeRelief(away, kSimLightX, kSimLightY, kSimLightZ, unchanged);
    EXPECT_TRUE(unchanged);
    EXPECT_LT(away.Row(2)[2], flat.Row(2)[2]);
    TReliefRaster toward = raster(-50);
    ShadeRelief(toward, kSimLightX, kSimLightY, kSimLightZ, unchanged);
    EXPECT_FALSE(unchanged) << "a brighter shade redraws the whole view";
    EXPECT_GT(ShadeMaximum, first);
}

}  // namespace
}  // namespace quor
