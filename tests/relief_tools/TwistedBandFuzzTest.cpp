// The twisted band and the mirror surface over damaged input: selection
// files mutated record by record (kinds, coordinates that are not numbers or
// far off the grid, short files) build a band or a surface or nothing, and
// end; stored object lines with damaged fields read as values a build can
// use. The sanitizer build watches the conversions.
// QUOR_RELIEF_FUZZ_CASES sets the number of cases for long runs.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "relief_forms/ReliefFormTestSupport.h"
#include "relief_tools/MirrorSurface.h"
#include "relief_tools/MirrorSurfaceMenu.h"
#include "relief_tools/ReliefObjectTestSupport.h"
#include "relief_tools/TwistedBand.h"
#include "relief_tools/TwistedBandMenu.h"
#include "support/FuzzMutation.h"

namespace quor {
namespace {

class MirrorBandFuzz : public test::FormToolTest {
protected:
    template <typename Fill>
    std::vector<i16> Layer(Fill fill) {
        TReliefRaster layer;
        i32 row = 0;
        OpenLayer(layer, row);
        fill(layer, row);
        std::vector<i16> out;
        for (i32 j = 0; j < layer.Rows(); ++j) out.insert(out.end(), layer.Row(j), layer.Row(j) + layer.Columns());
        FreeLayer(layer);
        return out;
    }
};

TEST_F(MirrorBandFuzz, DamagedSelectionsBuildNothingOrABandWithoutACrash) {
    // Lines, a closed square and points, mutated: every build ends, and a
    // failed one merges nothing.
    std::vector<TVectorRecord> good = {test::Rec(11, 3, 10, -1001), test::Rec(10, 9, 12), test::Rec(12, 14, 8)};
    for (const TVectorRecord& r : test::Square(4, 4, 6)) good.push_back(r);
    const std::string bytes = test::RecordBytes(good);
    std::mt19937 rng(215);
    const int cases = test::FuzzCases("QUOR_RELIEF_FUZZ_CASES", 60);
    TTwistedBandParams p;
    p.resolution = 0.5f;
    for (int k = 0; k < cases; ++k) {
        const std::string mutated = test::MutateOutsideBytes(bytes, rng);
        WriteAll(RunPath("VekAR1.TMP"), mutated);
        CamError = 0;
        ASSERT_EQ(Layer([&](TReliefRaster& l, i32&) { TwistedBandIntoLayer(p, l); }).size(), 1600u);
    }
    // Stored lines of the object with damaged fields read as usable values.
    const char* lines[] = {"DREHBA", "DREHBA nan 1 1 18 0 0 4 0", "DREHBA 3 inf -inf nan -5 x 4 nan",
                           "DREHBA 1 1 1 18 1e30 0 4 0"};
    for (const char* line : lines) {
        WriteAll(RunPath("EIGENSCH.TMP"), std::string("#000001\r\n") + line + "\r\n");
        TReliefToolValues v;
        ReadDREHBAObject(1, v);
        const TTwistedBandParams q = BandParamsOf(v);
        SCOPED_TRACE(line);
        EXPECT_TRUE(q.resolution >= kBandResolutionMin && q.resolution <= kBandResolutionMax);
        for (f32 x : {q.factorX, q.factorY, q.twistAngle, q.baseHeight, q.targetHeight}) EXPECT_TRUE(std::isfinite(x));
    }
}

TEST_F(MirrorBandFuzz, DamagedSelectionsGiveAMirrorSurfaceOrNothing) {
    std::vector<TVectorRecord> good = test::Square(2.1f, 2.1f, 9, -1001);
    for (const TVectorRecord& r : test::Square(5.1f, 5.1f, 2)) good.push_back(r);
    const std::string bytes = test::RecordBytes(good);
    std::mt19937 rng(1735);
    const int cases = test::FuzzCases("QUOR_RELIEF_FUZZ_CASES", 60);
    TProfileCurve profile;
    MirrorProfileToWork2(gtRadius, 0, 2);
    LoadMirrorProfile(profile);
    for (int k = 0; k < cases; ++k) {
        WriteAll(RunPath("VekAR1.TMP"), test::MutateOutsideBytes(bytes, rng));
        CamError = 0;
        const std::vector<i16> v = Layer([&](TReliefRaster& l, i32& r) {
            MirrorSurfaceFromSelection(l, r, profile, u8(k % 3), 0.3f, -0.2f, 0.5f, 1.5f, -0.1f);
        });
        for (i16 h : v) ASSERT_TRUE(h == kReliefUnset || h >= -32766);
    }
    // Stored lines with damaged fields read as usable values.
    const char* lines[] = {"SURFA2", "SURFA2 nan nan nan nan nan nan nan nan nan nan", "SURFA2 1 0 5 -5 9 -9 0 300 7 4",
                           "SURFA2 inf -inf 0.5 0 1 1 -1e30 2 1 4"};
    for (const char* line : lines) {
        WriteAll(RunPath("EIGENSCH.TMP"), std::string("#000001\r\n") + line + "\r\n");
        TReliefToolValues v;
        ReadSURFA2Object(1, v);
        const TMirrorSurfaceValues m = MirrorValuesOf(v);
        SCOPED_TRACE(line);
        for (f32 x : {m.height, m.width, m.asymmetryX, m.asymmetryY, m.tiltX, m.tiltY, m.base})
            EXPECT_TRUE(std::isfinite(x));
        EXPECT_LE(m.direction, kMirrorColumns);
        EXPECT_EQ(m.gradientType, MirrorGradientType(m.gradientType));
    }
}

}  // namespace
}  // namespace quor
