// Jobs exported as SOR programs and imported back: each tool's contours land
// on their own layer and lie within the arc sampling of the job's (shapely's
// Hausdorff distance), arc-fitted circles included; points with depth come
// back with their depth times the Z factor.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "SorSupport.h"
#include "exchange/SorCommands.h"
#include "exchange/SorExport.h"
#include "foundation/files/LayerFiles.h"

namespace quor {
namespace {

using test::SorRec;

class SorRoundTripTest : public test::SorTest {
protected:
    std::vector<TVectorRecord> Layer(int n) { return test::SorReadRecords(RunPath("Layer" + std::to_string(n) + ".TMP")); }
    void ClearLayers() {
        for (int n = 0; n < kMaxLayers; ++n) std::remove(RunPath("Layer" + std::to_string(n) + ".TMP").c_str());
    }
};

// A polygon on the circle about (cx, cy) from angle a0 over sweep (radians).
void SorTestArc(std::vector<TVectorRecord>& job, f64 cx, f64 cy, f64 r, f64 a0, f64 sweep, int steps, bool move) {
    for (int k = 0; k <= steps; ++k) {
        const f64 a = a0 + sweep * k / steps;
        job.push_back(SorRec(k == 0 && move ? 11 : 10, f32(cx + r * std::cos(a)), f32(cy + r * std::sin(a))));
    }
}

TEST_F(SorRoundTripTest, ToolLayersKeepTheirGeometry) {
    const f64 pi = 3.14159265358979;
    // Tool 1 (layer 0 of the job): a rectangle and a full circle.
    std::vector<TVectorRecord> tool1 = {SorRec(11, 0, 0), SorRec(10, 40, 0), SorRec(10, 40, 20), SorRec(10, 0, 20),
                                        SorRec(10, 0, 0)};
    SorTestArc(tool1, 70, 10, 10, 0, 2 * pi, 90, true);
    // Tool 2 (layer 1): an open contour of a line, a half arc and a line.
    std::vector<TVectorRecord> tool2 = {SorRec(11, 0, 40), SorRec(10, 20, 40)};
    SorTestArc(tool2, 30, 40, 10, pi, -pi, 60, false);
    tool2.push_back(SorRec(10, 60, 40));
    std::vector<TVectorRecord> job = {SorRec(128, 0, 0)};
    job.insert(job.end(), tool1.begin(), tool1.end());
    job.push_back(SorRec(128, 1, 0));
    job.insert(job.end(), tool2.begin(), tool2.end());

    for (const f32 tolerance : {0.0f, 0.01f}) {
        SCOPED_TRACE(tolerance);
        test::SetDxfArcTolerance(tolerance);
        PutJob(job);
        bool mode = false;
        ASSERT_TRUE(WriteSorProgram("VekAR1.TMP", "TRIP.SOR", tolerance > 0, 1, mode));
        const std::string program = ReadAll(RunPath("TRIP.SOR"));
        if (tolerance > 0) {
            // The circle went out as arcs, fitted and merged into one.
            EXPECT_NE(program.find(" 360 10\r\nWZ 2"), std::string::npos) << program;
        }
        ClearLayers();
        LayerCount = 15;
        CurrentLayer = 0;
        ASSERT_EQ(LoadSorProgram("TRIP.SOR", RunPath("Layer0.TMP")), 0);
        EXPECT_TRUE(Layer(0).empty());
        const double d1 = test::SorHausdorff(RunDir(), tool1, Layer(1));
        const double d2 = test::SorHausdorff(RunDir(), tool2, Layer(2));
        EXPECT_GE(d1, 0);
        EXPECT_LT(d1, 0.05);
        EXPECT_GE(d2, 0);
        EXPECT_LT(d2, 0.05);
    }
}

TEST_F(SorRoundTripTest, PointsKeepTheirDepthTimesTheZFactor) {
    const std::vector<TVectorRecord> job = {SorRec(156, 0, 1.5f, 0.25f), SorRec(157, 0, 0, 4),  SorRec(11, 0, 0),
                                            SorRec(12, 1, 1, 0.5f),      SorRec(12, 2, 1, 0.75f), SorRec(11, 5, 5),
                                            SorRec(10, 6, 5, 1.5f)};
    for (const i16 zFactor : {i16(1), i16(-1)}) {
        SCOPED_TRACE(zFactor);
        PutJob(job);
        bool mode = true;
        ASSERT_TRUE(WriteSorProgram("VekAR1.TMP", "DEPTH.SOR", false, zFactor, mode));
        ClearLayers();
        LayerCount = 15;
        CurrentLayer = 0;
        ASSERT_EQ(LoadSorProgram("DEPTH.SOR", RunPath("Layer0.TMP")), 0);
        // Tool 4 takes everything; the points come back with z = -(z + offset) x factor.
        const std::vector<TVectorRecord> got = Layer(4);
        std::vector<TVectorRecord> points;
        for (const TVectorRecord& r : got)
            if (r.kind == 12) points.push_back(r);
        ASSERT_GE(points.size(), 2u);
        EXPECT_NEAR(points[0].x, 1, 1e-4);
        EXPECT_NEAR(points[0].value, -(0.5 + 0.25) * zFactor, 1e-4);
        EXPECT_NEAR(points[1].x, 2, 1e-4);
        EXPECT_NEAR(points[1].value, -(0.75 + 0.25) * zFactor, 1e-4);
        // Plunges at the tool's depth and retracts to 0 are points with depth too.
        bool plunge = false;
        for (const TVectorRecord& p : points)
            plunge = plunge || (std::fabs(p.x - 5) < 1e-4 && std::fabs(p.value + (1.5 + 0.25) * zFactor) < 1e-4);
        EXPECT_TRUE(plunge);
    }
}

}  // namespace
}  // namespace quor
