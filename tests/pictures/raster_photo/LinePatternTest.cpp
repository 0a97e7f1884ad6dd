// The line pattern of the line cut: patterns of every form at several
// angles and flags written to a file and checked by an independent shapely
// model (line_pattern_oracle.py), the thinning of very dense patterns, and
// damaged records that must neither hang nor flood the memory.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "exchange/Clipping.h"
#include "foundation/base/CamState.h"
#include "pictures/raster_photo/LinePattern.h"
#include "pictures/raster_photo/LinePatternDisplay.h"
#include "pictures/raster_photo/RasterCutTestSupport.h"
#include "support/Fixture.h"
#include "support/OraclePython.h"

namespace quor::test {
namespace {

int RunPatternOracle(const std::string& args, std::string& output) {
    const std::string cmd = OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
                            "/tests/pictures/raster_photo/line_pattern_oracle.py' " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    output.clear();
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) output.append(buf, n);
    const int rc = pclose(p);
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

struct PatternCase {
    i16 kind;
    f32 angle, spacing, amplitude, waveLength, corner;
    u8 alternate, cross;
};

class LinePattern : public RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        params = DefaultRasterParams();
        CamError = 0;
    }
    void Apply(const PatternCase& c) {
        params.PatternKind = c.kind;
        params.LineAngle = c.angle;
        params.LineSpacing = c.spacing;
        params.Amplitude = c.amplitude;
        params.WaveLength = c.waveLength;
        params.XOffset = 0;
        params.CornerDistance = c.corner;
        params.Alternate = c.alternate;
        params.CrossHatch = c.cross;
    }
    static std::string Settings(const PatternCase& c) {
        char s[256];
        std::snprintf(s, sizeof s, "kind=%d angle=%g spacing=%g amp=%g wave=%g corner=%g alternate=%d cross=%d",
                      c.kind, double(c.angle), double(c.spacing), double(c.amplitude), double(c.waveLength),
                      double(c.corner), c.alternate, c.cross);
        return s;
    }
    TRasterPhotoParams params;
};

TEST_F(LinePattern, EveryFormAgainstTheShapelyModel) {
    const f32 X = 60.0f, Y = 40.0f;
    const PatternCase cases[] = {
        // straight lines: amplitude 0 with any wave kind, the two axes, a
        // slant, meander and crossing
        {1, 0, 2, 0, 10, 0, 0, 0},
        {1, 90, 2.5f, 0, 10, 0, 0, 0},
        {3, 30, 1.5f, 0, 10, 0, 1, 0},
        {6, -45, 3, 0, 10, 0, 0, 1},
        {1, 0, 2, 80, 10, 0, 1, 0},  // kind 1 with an amplitude: straight, shifted by half of it
        // the five waves
        {2, 0, 4, 40, 8, 0, 0, 0},
        {3, 20, 4, 60, 10, 0, 1, 0},
        {4, 45, 5, 80, 6, 0, 0, 1},
        {5, -30, 4, 50, 7, 0, 0, 0},
        {6, 90, 4, 30, 9, 0, 1, 1},
        // circles: corners, edges and centre, corner distance 0, positive
        // and negative, alternating, crossed (14 adds the bottom middle)
        {10, 0, 3, 0, 10, 0, 0, 0},
        {12, 0, 2, 0, 10, 5, 1, 0},
        {14, 0, 2.5f, 0, 10, 0, 0, 1},
        {15, 0, 3, 0, 10, -8, 0, 0},
        {18, 0, 4, 0, 10, 0, 1, 1},
        // no pattern
        {7, 0, 2, 0, 10, 0, 0, 0},
    };
    int k = 0;
    for (const PatternCase& c : cases) {
        SCOPED_TRACE(Settings(c));
        Apply(c);
        const std::string file = RunPath("pattern" + std::to_string(k++) + ".vec");
        WriteLinePattern(false, params, file, X, Y);
        EXPECT_EQ(CamError, 0);
        ASSERT_TRUE(Exists(file));
        std::string out;
        EXPECT_EQ(RunPatternOracle("check '" + file + "' 60 40 " + Settings(c), out), 0) << out;
    }
}

TEST_F(LinePattern, DensePatternsAreThinnedBelowTheLimits) {
    // 1000 mm square, 0.1 mm lines of S-curves: 22,000 lines of about 8,800
    // records each would pass 16,000,000 many times over; the template is
    // thinned so the whole pattern stays below the limit, the crossing set
    // included.
    for (u8 cross : {u8(0), u8(1)}) {
        SCOPED_TRACE(int(cross));
        Apply({6, 30, 0.1f, 50, 10, 0, 0, cross});
        std::vector<TVectorRecord> out;
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(BuildLinePattern(params, 1000.0f, 1000.0f, false, out));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
        EXPECT_GT(out.size(), 100000u);
        EXPECT_LT(i64(out.size()), kLinePatternCapacity);
        i64 moves = 0;
        for (const TVectorRecord& r : out) moves += r.kind == 11;
        // Every line (and with crossing every line of both sets) still has
        // its place in the picture.
        EXPECT_GE(moves, cross ? 2 * 9000 : 9000);
    }
}

TEST_F(LinePattern, DamagedRecordsNeitherHangNorFloodTheMemory) {
    const f32 nan = std::numeric_limits<f32>::quiet_NaN(), inf = std::numeric_limits<f32>::infinity();
    const struct {
        f32 spacing, waveLength, amplitude, corner, angle;
        i16 kind;
        f32 xmax, ymax;
    } cases[] = {
        {0, 10, 50, 0, 0, 2, 50, 50},     {nan, 10, 50, 0, 0, 3, 50, 50},  {2, 0, 50, 0, 0, 5, 50, 50},
        {2, nan, 50, 0, 0, 6, 50, 50},    {2, 1e-6f, 80, 0, 0, 4, 50, 50}, {-5, 10, 50, 0, 0, 1, 50, 50},
        {0, 10, 0, nan, inf, 14, 50, 50}, {2, 10, 50, 0, 0, 10, 0, 50},    {2, 10, 50, 0, 0, 11, nan, 50},
        {2, 10, 50, 0, 0, 14, 1, 1e7f},   {2, 10, 50, 0, 0, 2, inf, inf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " spacing " + std::to_string(c.spacing));
        params.LineSpacing = c.spacing;
        params.WaveLength = c.waveLength;
        params.Amplitude = c.amplitude;
        params.CornerDistance = c.corner;
        params.LineAngle = c.angle;
        params.PatternKind = c.kind;
        std::vector<TVectorRecord> out;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(BuildLinePattern(params, c.xmax, c.ymax, true, out));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
        EXPECT_LE(i64(out.size()), kLinePatternCapacity);
        for (const TVectorRecord& r : out) {
            ASSERT_TRUE(std::isfinite(r.x) && std::isfinite(r.y));
            ASSERT_TRUE(r.kind == 10 || r.kind == 11);
        }
    }
}

TEST_F(LinePattern, ClippingKeepsWhatLiesInsideAndDropsWhatDoesNot) {
    const struct {
        f64 x0, y0, x1, y1;
        bool kept;
        f64 cx0, cy0, cx1, cy1;
    } cases[] = {
        {1, 1, 9, 9, true, 1, 1, 9, 9},        // inside
        {-5, 5, 15, 5, true, 0, 5, 10, 5},      // through both sides
        {-5, -5, 15, 15, true, 0, 0, 10, 10},   // through two corners
        {-5, 11, 15, 11, false, 0, 0, 0, 0},    // above
        {-5, 8, 8, 21, false, 0, 0, 0, 0},      // past the corner
        {5, 5, 5, 20, true, 5, 5, 5, 10},       // leaves upward
        {0, 10, 10, 10, true, 0, 10, 10, 10},   // on the edge
    };
    const TClipRect rect{0, 0, 10, 10};
    for (const auto& c : cases) {
        TClipPoint a{c.x0, c.y0, 0}, b{c.x1, c.y1, 0};
        bool startOutside = false;
        ASSERT_EQ(ClipSegmentToRect(rect, a, b, startOutside), c.kept) << c.x0 << " " << c.y0;
        EXPECT_EQ(startOutside, c.x0 < 0 || c.x0 > 10 || c.y0 < 0 || c.y0 > 10);
        if (!c.kept) continue;
        EXPECT_NEAR(a.x, c.cx0, 1e-12);
        EXPECT_NEAR(a.y, c.cy0, 1e-12);
        EXPECT_NEAR(b.x, c.cx1, 1e-12);
        EXPECT_NEAR(b.y, c.cy1, 1e-12);
    }
}

}  // namespace
}  // namespace quor::test
