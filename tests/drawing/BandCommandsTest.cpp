// Band outlines against shapely's buffers, the linear depth ramp, the even
// resampling of offsets and the zigzag band around closed contours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "drawing/BandCommands.h"
#include "drawing/DrawingFixture.h"
#include "drawing/SelectionState.h"
#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "support/Headless.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

using test::Pack;
using test::ReadRecords;
using test::Records;
using test::WriteRecords;

// Kind 11 starts a contour, kind 10 adds a point, and kind 12 adds a point that carries a depth in
// v.
TVectorRecord BandRec(u8 kind, f32 x, f32 y, f32 v = 0) { return TVectorRecord{kind, x, y, v}; }

// Makes n chords, counter-clockwise, as n + 1 records with all points on the circle, so the
// polygon lies slightly inside it.
Records CircleRecords(f32 cx, f32 cy, f32 r, int n) {
    Records out{BandRec(11, cx + r, cy)};
    for (int i = 1; i <= n; ++i)
        out.push_back(BandRec(10, cx + r * f32(std::cos(kTwoPi * i / n)), cy + r * f32(std::sin(kTwoPi * i / n))));
    // The computed last point can miss the start by a rounding error; copying the start's
    // coordinates closes the contour exactly.
    out.back().x = cx + r;
    out.back().y = cy;
    return out;
}

// Runs python once for all queries and returns one line per answer, or nothing when it fails, so
// callers must check the size before indexing. The cd lets queries name files without a path, and
// dir must end in a slash because the answer file's name is appended directly.
std::vector<std::string> AskBandOracle(const std::string& dir, const std::vector<std::string>& queries) {
    std::string cmd = "cd '" + dir + "' && " + quor::test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
                      "/tests/drawing/oracles/band_oracle.py' bands.txt";
    for (const std::string& q : queries) cmd += " '" + q + "'";
    std::vector<std::string> out;
    if (std::system(cmd.c_str()) != 0) return out;
    std::ifstream in(dir + "bands.txt");
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

class BandCommandsTest : public test::HeadlessTest {
protected:
    // Each test starts with an empty layer 0 as the current layer, so whatever it later reads from
    // Layer0.TMP came from its own command.
    void SetUp() override {
        HeadlessTest::SetUp();
        CurrentLayer = 0;
        WriteRecords("Layer0.TMP", {});
    }
};

TEST_F(BandCommandsTest, RampCases) {
    struct TCase {
        const char* what;
        Records path;
        f32 start, end;
        Records want;
    };
    // Depth grows with the distance travelled: the first path is 4 + 6 = 10 long, so its corner
    // gets 5 x 4 / 10 = 2. In the second, the point already at the start has its depth 7 replaced
    // by 1.
    const std::vector<TCase> cases = {
        {"0 to 5 over 10: depth 0.5 x distance, a start point inserted",
         {BandRec(11, 0, 0), BandRec(10, 4, 0), BandRec(10, 4, 6)},
         0,
         5,
         {BandRec(11, 0, 0), BandRec(12, 0, 0, 0), BandRec(12, 4, 0, 2), BandRec(12, 4, 6, 5)}},
        {"second record already a point: nothing inserted",
         {BandRec(11, 0, 0), BandRec(12, 0, 0, 7), BandRec(10, 10, 0)},
         1,
         3,
         {BandRec(11, 0, 0), BandRec(12, 0, 0, 1), BandRec(12, 10, 0, 3)}},
    };
    for (const TCase& c : cases) {
        // The ramp rewrites its argument in place, so it gets a copy of the constant case.
        Records r = c.path;
        ASSERT_TRUE(ApplyLinearRamp(r, c.start, c.end)) << c.what;
        EXPECT_EQ(Pack(r), Pack(c.want)) << c.what << "\n" << test::Show(r);
    }
    Records two = {BandRec(11, 0, 0), BandRec(10, 1, 0), BandRec(11, 5, 5), BandRec(10, 6, 5)};
    EXPECT_EQ(RampPathLength(two), 0.0) << "several contours have no length";
    EXPECT_FALSE(ApplyLinearRamp(two, 0, 5));
}

TEST_F(BandCommandsTest, RampCommandKeepsTheFileWhenCancelledAndRampsOnOk) {
    const Records path = {BandRec(11, 0, 0), BandRec(10, 10, 0)};
    WriteRecords("P.TMP", path);
    Script("polls 20\nkey Esc\n");
    EXPECT_FALSE(Edit3DLinearRamp("P.TMP"));
    EXPECT_EQ(Pack(ReadRecords("P.TMP")), Pack(path));
    Script("polls 20\nkey Enter\nkey 2\nkey F1\n");
    ASSERT_TRUE(Edit3DLinearRamp("P.TMP"));
    const Records r = ReadRecords("P.TMP");
    // Two records become three because a kind-12 start point is inserted, which puts the path's
    // end, with the typed depth 2, at index 2.
    ASSERT_EQ(r.size(), 3u) << test::Show(r);
    EXPECT_NEAR(r[2].value, 2.0f, 1e-5);
}

TEST_F(BandCommandsTest, CircleResamplesIntoSixtyFourPoints) {
    // A circle of length about 31.4: 63 steps, 64 points with the first.
    const Records circle = CircleRecords(0, 0, 5, 200);
    // The length is summed over the chords, just under the true 31.416; 31.41 / 0.5 = 62.8, cut to
    // 62, plus 1 gives 63 steps.
    f64 len = 0;
    for (std::size_t i = 1; i < circle.size(); ++i)
        len += std::hypot(circle[i].x - circle[i - 1].x, circle[i].y - circle[i - 1].y);
    const i32 steps = i32(len / 0.5) + 1;
    EXPECT_EQ(steps, 63);
    const Records out = ResampleEvenly(circle, steps);
    EXPECT_EQ(out.size(), 64u);
    // Spacing is measured straight from point to point, slightly less than the step along the path
    // where it bends; the tolerance covers that.
    for (std::size_t i = 2; i < out.size(); ++i)
        EXPECT_NEAR(std::hypot(out[i].x - out[i - 1].x, out[i].y - out[i - 1].y), len / steps, 0.01) << i;
}

TEST_F(BandCommandsTest, BandOutlineAgainstShapely) {
    struct TCase {
        f32 width;
        bool round;
        const char* join;
    };
    const Records source = {BandRec(11, 0, 0), BandRec(10, 20, 0), BandRec(10, 20, 15), BandRec(10, 35, 15)};
    std::vector<std::string> q;
    int k = 0;
    for (const TCase c : {TCase{2.0f, true, "round"}, TCase{0.03f, true, "round"}, TCase{0.02f, true, "round"}}) {
        // SRC.TMP stays as the untouched source for the oracle. The selection is written afresh
        // and the layer emptied on each pass, so that one width's outline can't mix with the next.
        WriteRecords("SRC.TMP", source);
        WriteRecords("VekAR1.TMP", source);
        WriteRecords("Layer0.TMP", {});
        SelectionPresent = 1;
        BandOutline("VekAR1.TMP", "VekAR1.TMP", c.round, c.width);
        const std::string out = "OUT" + std::to_string(k++) + ".TMP";
        Records layer = ReadRecords("Layer0.TMP");
        if (c.width <= kBandStrokeOnly) layer = ReadRecords("Layer0.TMP");
        // The oracle runs only after the loop, when Layer0.TMP holds just the last case, so each
        // result is kept under its own name.
        WriteRecords(out, layer);
        // The first query reads area:OUT0.TMP:SRC.TMP:2.000000:round.
        q.push_back("area:" + out + ":SRC.TMP:" + std::to_string(c.width) + ":" + c.join);
    }
    const auto a = AskBandOracle(RunDir(), q);
    ASSERT_EQ(a.size(), q.size()) << "python3-shapely is needed";
    for (std::size_t i = 0; i < q.size(); ++i) {
        std::istringstream in(a[i]);
        // With these start values an empty answer fails both checks: the error stays 1 and the
        // counts stay 0 and -1.
        f64 err = 1;
        int ours = 0, theirs = -1;
        in >> err >> ours >> theirs;
        EXPECT_LT(err, 0.005) << q[i] << ": " << a[i];
        EXPECT_EQ(ours, theirs) << q[i] << ": " << a[i];
    }
}

TEST_F(BandCommandsTest, ZigzagAroundThreeCirclesKeepsTheSelection) {
    // The circles lie clear of each other: centres 20 apart against radii that sum to at most 11.
    const Records sel = CircleRecords(0, 0, 5, 72) + CircleRecords(20, 0, 4, 72) + CircleRecords(0, 20, 6, 72);
    WriteRecords("VekAR1.TMP", sel);
    SelectionPresent = 1;
    ZigzagBandCommand();
    EXPECT_EQ(Pack(ReadRecords("VekAR1.TMP")), Pack(sel)) << "the selection comes back whole";
    const Records layer = ReadRecords("Layer0.TMP");
    // Each zigzag is a single contour, so counting the move-tos counts the zigzags.
    int moves = 0;
    for (const TVectorRecord& r : layer) moves += r.kind == 11;
    EXPECT_EQ(moves, 3) << "three zigzags";
    WriteRecords("SRC.TMP", sel);
    const auto a = AskBandOracle(RunDir(), {"zigzag:Layer0.TMP:SRC.TMP:2"});
    ASSERT_EQ(a.size(), 1u) << "python3-shapely is needed";
    std::istringstream in(a[0]);
    f64 worst = 1;
    int alternating = 0;
    in >> worst >> alternating;
    EXPECT_LT(worst, 0.01) << a[0];
    EXPECT_EQ(alternating, 1) << a[0];
}

TEST_F(BandCommandsTest, ZigzagRefusesOpenContours) {
    // The last point (10, 10) differs from the start (0, 0), which makes the contour open.
    const Records open = {BandRec(11, 0, 0), BandRec(10, 10, 0), BandRec(10, 10, 10)};
    WriteRecords("VekAR1.TMP", open);
    SelectionPresent = 1;
    // The answer has to be scripted before the command runs, since nothing can reply once it is
    // under way.
    Script("answer ok\n");
    ZigzagBandCommand();
    // A refusal must leave both files alone: nothing is drawn on the layer and the selection stays
    // as written.
    EXPECT_TRUE(ReadRecords("Layer0.TMP").empty());
    EXPECT_EQ(Pack(ReadRecords("VekAR1.TMP")), Pack(open));
}

}  // namespace
}  // namespace quor
