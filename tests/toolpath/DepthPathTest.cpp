// The V-carve depth path: depth from the room the tool has, the clip of the
// full-depth stretches, and the cutter cone held inside the contour (GEOS).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CorrOracle.h"
#include "foundation/base/CamState.h"
#include "PathRecordFiles.h"
#include "support/Fixture.h"
#include "toolpath/CorrectionInterface.h"
#include "toolpath/DepthPath.h"

namespace quor::test {
namespace {

class DepthPathTest : public RunDirTest {
protected:
    std::vector<TVectorRecord> Write(const std::vector<TVectorRecord>& in, u8 clip, f32 k, f32 D) {
        WriteRecordFile(RunPath("IN.TMP"), in);
        WriteRecordFile(RunPath("OUT.TMP"), {});
        CamError = 0;
        WriteDepthPath("IN.TMP", "OUT.TMP", clip, k, D, -1);
        return ReadRecordFile(RunPath("OUT.TMP"));
    }
};

// Full room everywhere: a move, one point at depth D, then lines at D.
TEST_F(DepthPathTest, FullRoomCutsAtFullDepth) {
    auto out = Write({MakeRecord(11, 1, 1, 1), MakeRecord(10, 2, 1, 1), MakeRecord(10, 3, 1, 1)}, 0, 1.0f, 2.0f);
    EXPECT_EQ(CamError, 0);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].kind, 11);
    EXPECT_EQ(out[1].kind, 12);
    EXPECT_FLOAT_EQ(out[1].value, 2.0f);
    for (std::size_t i = 2; i < 4; ++i) {
        EXPECT_EQ(out[i].kind, 10);
        EXPECT_FLOAT_EQ(out[i].value, 2.0f);
    }
}

// The room running out between two points: depth 0 half way, nothing
// beyond it; the path comes back with a move where the room returns.
TEST_F(DepthPathTest, RoomRunningOutEndsAtTheSurface) {
    auto out = Write({MakeRecord(11, 0, 1, 0.5f), MakeRecord(10, 2, 1, 0.5f), MakeRecord(10, 4, 1, -0.5f),
                      MakeRecord(10, 6, 1, -0.5f), MakeRecord(10, 8, 1, 0.5f)},
                     0, 1.0f, 2.0f);
    ASSERT_EQ(out.size(), 7u);
    EXPECT_EQ(out[2].kind, 12);
    EXPECT_FLOAT_EQ(out[2].value, 1.0f);
    EXPECT_EQ(out[3].kind, 12);
    EXPECT_FLOAT_EQ(out[3].x, 3.0f);
    EXPECT_FLOAT_EQ(out[3].value, 0.0f);
    EXPECT_EQ(out[4].kind, 11);
    EXPECT_FLOAT_EQ(out[4].x, 7.0f);
    EXPECT_FLOAT_EQ(out[6].x, 8.0f);
    EXPECT_FLOAT_EQ(out[6].value, 1.0f);
}

// With the clip flag and D = 3 the stretch at 2.99 is left out: the path
// rises to 2.98, stops, and comes back with a move at 2.98.
TEST_F(DepthPathTest, ClipLeavesOutTheFullDepth) {
    const f32 D = 3.0f;
    auto v = [D](f32 z) { return z / D; };
    auto out = Write({MakeRecord(11, 0, 0, v(1.0f)), MakeRecord(10, 1, 0, v(1.0f)), MakeRecord(10, 2, 0, v(2.99f)),
                      MakeRecord(10, 3, 0, v(2.99f)), MakeRecord(10, 4, 0, v(1.0f))},
                     1, 1.0f, D);
    ASSERT_EQ(out.size(), 7u);
    const u8 kinds[] = {11, 12, 12, 12, 11, 12, 12};
    const f32 depths[] = {0.0f, 1.0f, 1.0f, 2.98f, 0.0f, 2.98f, 1.0f};
    for (std::size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].kind, kinds[i]) << i;
        EXPECT_NEAR(out[i].value, depths[i], 1e-5) << i;
    }
    EXPECT_NEAR(out[3].x, 2.0f - 0.01f / 1.99f, 1e-4);
}

// A tool without room between its tip and its width (flat, or a fixed
// offset at the tip width) is refused: no infinite, NaN or upside-down
// depths. Factors that are no number are refused by the writer too.
TEST_F(DepthPathTest, NoRoomAboveTheTipIsRefused) {
    WriteRecordFile(RunPath("SQ.TMP"), RingsToRecords({Rect(0, 0, 10, 10)}));
    CamError = 0;
    RadiusCorrectFile("SQ.TMP", 0, 2.0f, kRound20, kPiF);
    ASSERT_EQ(CamError, 0);
    for (f32 width : {0.5f, 0.5005f, 0.3f}) {
        TCorrectionToolRow row{};
        row.colour = -1;
        row.FEt = 1.0f;
        row.FrS = 0.5f;
        row.effectiveWidth = width;
        row.strategy = '3';
        WriteRecordFile(RunPath("OUT.TMP"), {});
        CamError = 0;
        BuildDepthPath("OUT.TMP", 0, row, 2.0f, 0.0f);
        EXPECT_EQ(CamError, 51) << width;
        EXPECT_TRUE(ReadRecordFile(RunPath("OUT.TMP")).empty());
    }
    for (f32 k : {0.0f, -1.0f, std::numeric_limits<f32>::infinity(), std::nanf("")}) {
        auto out = Write({MakeRecord(11, 1, 1, 1), MakeRecord(10, 2, 1, 1)}, 0, k, 1.0f);
        EXPECT_EQ(CamError, 51);
        EXPECT_TRUE(out.empty());
    }
}

struct VCase {
    const char* name;
    std::vector<Ring> rings;
    f32 D;
    double deepest;  // the depth the room allows
    bool clipTest;   // the room varies: the clip leaves the slopes
};

// A V cutter of 30 degrees with a 0.1 tip: every point keeps the cone inside
// the contour, the path reaches the depth the room allows, and with the
// clip flag nothing within 0.02 of D is left.
TEST_F(DepthPathTest, VCutterConeStaysInsideTheContour) {
    const double tanW = std::tan(30.0 * M_PI / 180.0);
    const f32 tip = 0.1f;
    const std::vector<VCase> cases = {
        {"slot", {Rect(0, 0, 20, 1.5)}, 2.0f, (0.75 - tip) / tanW, true},
        {"letter O", {Circle(0, 0, 10, 180), Circle(0, 0, 6, 120, true)}, 1.0f, 1.0, false},
        {"tapered slot", {{{0, -0.25}, {20, -1.5}, {20, 1.5}, {0, 0.25}}}, 1.0f, 1.0, true},
        // Too small for the full width, wide enough for the tip: engraved shallow.
        {"small dot", {Circle(0, 0, 0.5, 60)}, 2.0f, (0.5 - tip) / tanW, false},
    };
    for (const VCase& vc : cases) {
        for (char strategy : {'3', 'A'}) {
            if (strategy == 'A' && !vc.clipTest) continue;
            SCOPED_TRACE(testing::Message() << vc.name << " " << strategy);
            TCorrectionToolRow row{};
            row.slot = 1;
            row.colour = -1;
            row.FEt = vc.D;
            row.FrS = tip;
            row.FWi = 30.0f;
            row.effectiveWidth = f32(tip + vc.D * tanW);
            row.strategy = strategy;
            const f32 c = CorrectionToleranceOf(row.effectiveWidth);
            WriteRecordFile(RunPath("V.TMP"), RingsToRecords(vc.rings));
            WriteRecordFile(RunPath("OUT.TMP"), {});
            CamError = 0;
            RadiusCorrectFile("V.TMP", 0, c, kRound20, kPiF);
            ASSERT_EQ(CamError, 0);
            BuildDepthPath("OUT.TMP", 0, row, c, 0.0f);
            ASSERT_EQ(CamError, 0);
            const auto out = ReadRecordFile(RunPath("OUT.TMP"));
            ASSERT_FALSE(out.empty());
            EXPECT_EQ(out[0].kind, 11);
            double deepest = 0;
            for (std::size_t i = 0; i < out.size(); ++i) {
                const TVectorRecord& r = out[i];
                ASSERT_TRUE(r.kind == 10 || r.kind == 11 || r.kind == 12);
                const f32 z = r.value;  // the record is packed: no reference to its fields
                ASSERT_TRUE(std::isfinite(z));
                ASSERT_GE(z, 0.0f);
                ASSERT_LE(z, vc.D);
                if (strategy == 'A') {
                    EXPECT_LE(z, vc.D - 0.02f + 1e-4) << i;
                }
                deepest = std::max(deepest, double(z));
                const double room = DistToRings({r.x, r.y}, vc.rings);
                EXPECT_GE(room, tip + z * tanW - 0.01) << "record " << i << " at " << r.x << " " << r.y;
            }
            const double allowed = strategy == 'A' ? std::min(vc.deepest, vc.D - 0.02) : vc.deepest;
            EXPECT_NEAR(deepest, allowed, 0.02);
        }
    }
}

}  // namespace
}  // namespace quor::test
