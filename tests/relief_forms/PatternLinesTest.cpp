// The lattice, wall and spiral line generators against the record lists of
// a Python transcription of their rules (tests/relief_forms/oracles/
// pattern_lines.py): lattices of width 0 and more, smoothed, turned by
// 30 degrees, pitch and width limits; a wall, one lower than a row, a
// turned one; spirals with the closing circles of each end mode and the
// values that give none. A write that fails stops the generator at once,
// and the spiral's list grows past any fixed size.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "relief/ReliefGuardedIo.h"
#include "relief_forms/PatternLines.h"
#include "relief_forms/ReliefFormTestSupport.h"

namespace quor {
namespace {

using test::ExactReal;

// What the Python script answered: its records, or the none flag when it printed the single word
// none in place of a pattern.
struct PlExpected {
    bool none = false;
    std::vector<TVectorRecord> records;
};

class PatternLines : public test::FormToolTest {
protected:
    // Runs the script with the output path as its last argument, then reads that file back, one
    // record a line as kind, x, y, value. The check on the run is an EXPECT because gtest's ASSERT
    // macros need a function that returns void.
    PlExpected Oracle(const std::string& args) {
        PlExpected e;
        EXPECT_TRUE(test::RunFormOracle("pattern_lines.py", args + " '" + RunPath("want.txt") + "'"));
        std::ifstream f(RunPath("want.txt"));
        std::string line;
        while (std::getline(f, line)) {
            if (line == "none") {
                e.none = true;
                continue;
            }
            std::istringstream in(line);
            int k = 0;
            // Numbers missing from a line stay 0. The doubles are narrowed to f32 below, so both
            // sides are compared as stored records.
            double x = 0, y = 0, z = 0;
            in >> k >> x >> y >> z;
            e.records.push_back(MakeRecord(u8(k), f32(x), f32(y), f32(z)));
        }
        return e;
    }
    // The single quotes keep the four numbers together as one argument of the script.
    static std::string Box(f32 x1, f32 y1, f32 x2, f32 y2) {
        return "'" + ExactReal(x1) + " " + ExactReal(y1) + " " + ExactReal(x2) + " " + ExactReal(y2) + "'";
    }
    static TExtent2D Extent(f32 x1, f32 y1, f32 x2, f32 y2) {
        return TExtent2D{TQ2RRecord{1, x1, y1}, TQ2RRecord{5, x2, y2}};
    }
    // Reads the file that the lattice and wall generators share, so it has to be called before the
    // next one runs.
    std::vector<TVectorRecord> Written() { return test::RecordsOf(ReadAll(RunPath(kPatternLinesFile))); }
    // Compares in order. An ASSERT here leaves only this helper, so the calling test goes on to
    // its next case; the size check comes first because the loop indexes both lists by the same k.
    static void ExpectSame(const std::vector<TVectorRecord>& got, const std::vector<TVectorRecord>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t k = 0; k < got.size(); ++k) {
            SCOPED_TRACE(k);
            ASSERT_EQ(got[k].kind, want[k].kind);
            EXPECT_NEAR(got[k].x, want[k].x, 2e-4);
            EXPECT_NEAR(got[k].y, want[k].y, 2e-4);
            EXPECT_NEAR(got[k].value, want[k].value, 2e-4);
        }
    }
};

TEST_F(PatternLines, LatticesFollowTheTranscription) {
    const struct Case {
        const char* what;
        f32 x1, y1, x2, y2;
        u8 smoothing;
        f32 w, zh, angle, p;
    } cases[] = {
        {"width 0: one point a node, heights alternating", 0, 0, 20, 12, 0, 0, 2, 0, 5},
        {"width 1: a flat piece at each node", 0, 0, 20, 12, 0, 1, 2, 0, 5},
        {"smoothed: Bezier ramps, a pitch beyond the box", 0, 0, 20, 12, 1, 1, 2, 0, 5},
        {"smoothed with width 0", 2, 3, 17, 11, 1, 0, 1.5f, 0, 4},
        {"turned by 30 degrees", 0, 0, 20, 12, 0, 1, 2, 30, 5},
        {"a pitch below 0.1 is 0.1, a width above it the pitch", 0, 0, 0.5f, 0.4f, 0, 3, 1, 0, 0.05f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // CamError is global and outlives a case, so it is cleared before each run for the check
        // at the end to speak of this run alone.
        CamError = 0;
        ASSERT_TRUE(GenerateLatticeStrands(kPatternLinesFile, Extent(c.x1, c.y1, c.x2, c.y2), c.smoothing, c.w, c.zh,
                                           c.angle, c.p));
        // The arguments follow the order of the generator's own parameters. The u8 smoothing goes
        // through to_string, which promotes it to int and gives the digit 0 or 1, not a raw
        // character.
        const PlExpected want = Oracle("lattice " + Box(c.x1, c.y1, c.x2, c.y2) + " " + std::to_string(c.smoothing) +
                                       " " + ExactReal(c.w) + " " + ExactReal(c.zh) + " " + ExactReal(c.angle) + " " +
                                       ExactReal(c.p));
        // Two empty lists would pass ExpectSame, so an oracle without output must fail here.
        ASSERT_FALSE(want.records.empty());
        ExpectSame(Written(), want.records);
        EXPECT_EQ(CamError, 0);
    }
}

TEST_F(PatternLines, WallsFollowTheTranscription) {
    const struct Case {
        const char* what;
        f32 x1, y1, x2, y2, angle, d, e;
    } cases[] = {
        {"rows of 2 with bricks of 5", 0, 0, 20, 12, 0, 2, 5},
        {"a box lower than one row still has its first row", 0, 0, 20, 1, 0, 2, 5},
        {"turned by 30 degrees", 1, 2, 15, 9, 30, 2, 5},
        {"values below 0.1 are 0.1", 0, 0, 0.5f, 0.3f, 0, 0.01f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CamError = 0;
        ASSERT_TRUE(GenerateWallJoints(kPatternLinesFile, Extent(c.x1, c.y1, c.x2, c.y2), c.angle, c.d, c.e));
        const PlExpected want = Oracle("wall " + Box(c.x1, c.y1, c.x2, c.y2) + " " + ExactReal(c.angle) + " " +
                                       ExactReal(c.d) + " " + ExactReal(c.e));
        ExpectSame(Written(), want.records);
    }
}

TEST_F(PatternLines, SpiralsFollowTheTranscription) {
    // The path runs from r0 to r1: r0 = 1 with r1 = 10 goes outwards, the reverse inwards. The
    // none flag holds the result expected of both the generator and the script. The step 0.0015
    // lies just under pi/2000, about 0.00157.
    const struct Case {
        const char* what;
        char mode;
        f32 z1, z0, dz, dr, da, a0, r1, r0;
        bool none;
    } cases[] = {
        {"E outwards: the circle before", 'E', 10, 0, 0, 2, 0.3f, 0, 10, 1, false},
        {"E inwards: the circle after", 'E', 10, 0, 0, 2, 0.3f, 0.5f, 1, 10, false},
        {"J outwards: the circle after, climbing", 'J', 3, 0.5f, 1, 2, 0.25f, 0, 8, 2, false},
        {"K: both circles, clockwise", 'K', 10, 0, 0, 1.5f, -0.2f, 1, 6, 2, false},
        {"no circle for another mode", 'X', 10, 0, 0, 2, 0.3f, 0, 10, 1, false},
        {"equal radii and no rise: none", 'E', 10, 0, 0, 2, 0.3f, 0, 5, 5, true},
        {"an angle step of pi/2000 or less: none", 'E', 10, 0, 0, 2, 0.0015f, 0, 10, 1, true},
        {"radius change and rise both 0.009 or less: none", 'E', 10, 0, 0.009f, 0.009f, 0.3f, 0, 10, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TVectorRecord> got;
        // Starts at -1 so that the 0 expected of a refused spiral must have been written by the
        // generator.
        i32 count = -1;
        // Unlike the lattice and wall calls, true here means that there is no spiral.
        const bool none = GenerateSpiral(got, count, c.mode, c.z1, c.z0, c.dz, c.dr, c.da, c.a0, c.r1, c.r0, 3, 4);
        const PlExpected want = Oracle(std::string("spiral ") + c.mode + " " + ExactReal(c.z1) + " " + ExactReal(c.z0) +
                                       " " + ExactReal(c.dz) + " " + ExactReal(c.dr) + " " + ExactReal(c.da) + " " +
                                       ExactReal(c.a0) + " " + ExactReal(c.r1) + " " + ExactReal(c.r0) + " 3 4");
        EXPECT_EQ(none, c.none);
        EXPECT_EQ(want.none, c.none);
        if (c.none) {
            EXPECT_EQ(count, 0);
            continue;
        }
        // The list may be longer than the points in use; count tells where they end, so the rest
        // is cut off before comparing.
        got.resize(std::size_t(count));
        ExpectSame(got, want.records);
    }
}

TEST_F(PatternLines, TheSpiralListGrowsPastTwoHundredThousandPoints) {
    // 100 turns of 4000 steps: 400,000 points where the caller's list used
    // to end at 200,000.
    std::vector<TVectorRecord> got(10);
    i32 count = 0;
    // Radius 1 to 11 at 0.1 a turn makes the 100 turns. The step of about 0.0015708 sits right at
    // the pi/2000 limit, so a finer one would give no spiral at all.
    ASSERT_FALSE(GenerateSpiral(got, count, 'X', 1000, 0, 0, 0.1f, 6.2831853f / 4000, 0, 11, 1, 0, 0));
    EXPECT_GT(count, 390000);
    EXPECT_GE(got.size(), std::size_t(count));
    // Mode X adds no closing circle, so the last point is the end of the spiral itself, at radius
    // 11 around the centre 0, 0.
    EXPECT_NEAR(std::hypot(got[std::size_t(count - 1)].x, got[std::size_t(count - 1)].y), 11, 0.01);
}

// A quarter turn about (1, 0) takes (x, y) to (1 - y, x - 1): (2, 0) becomes (1, 1) and (0, 2)
// becomes (-1, -1). The record of kind 5 stays at (7, 7), and values are kept throughout.
TEST_F(PatternLines, RotatingTurnsEveryPointRecordAndLeavesOthers) {
    const std::vector<TVectorRecord> in = {MakeRecord(11, 2, 0), MakeRecord(10, 1, 1, 3), MakeRecord(12, 0, 2, 4),
                                           MakeRecord(27, -1, 0), MakeRecord(5, 7, 7), MakeRecord(10, 1, 0)};
    WriteAll(RunPath("rot.tmp"), test::RecordBytes(in));
    // The angle is in radians, atan(1) * 2 being pi/2, while RotatedBoundingBox below takes
    // degrees. The file is named without its folder and rewritten in place.
    ASSERT_TRUE(RotateFileRecords("rot.tmp", TQ2RRecord{10, 1, 0}, std::atan(1.0) * 2));
    const std::vector<TVectorRecord> out = test::RecordsOf(ReadAll(RunPath("rot.tmp")));
    const f32 want[][2] = {{1, 1}, {0, 0}, {-1, -1}, {1, -2}, {7, 7}, {1, 0}};
    ASSERT_EQ(out.size(), in.size());
    for (std::size_t k = 0; k < out.size(); ++k) {
        EXPECT_EQ(out[k].kind, in[k].kind);
        EXPECT_NEAR(out[k].x, want[k][0], 1e-5) << k;
        EXPECT_NEAR(out[k].y, want[k][1], 1e-5) << k;
        EXPECT_EQ(f32(out[k].value), f32(in[k].value));
    }
    // The box turns about its centre (2, 1), so its half sizes 2 and 1 change places: x runs over
    // 2 ± 1 and y over 1 ± 2.
    TExtent2D box = Extent(0, 0, 4, 2);
    RotatedBoundingBox(box, 90);
    EXPECT_NEAR(box.min.x, 1, 1e-5);
    EXPECT_NEAR(box.max.x, 3, 1e-5);
    EXPECT_NEAR(box.min.y, -1, 1e-5);
    EXPECT_NEAR(box.max.y, 3, 1e-5);
}

TEST_F(PatternLines, AFailedWriteStopsTheGeneratorWithError50) {
    // A folder in the file's place: nothing can be written.
    std::filesystem::create_directories(RunPath("blocked.tmp"));
    CamError = 0;
    EXPECT_FALSE(GenerateLatticeStrands("blocked.tmp", Extent(0, 0, 400, 400), 1, 1, 2, 0, 0.5f));
    EXPECT_EQ(CamError, kPatternWriteFailed);
    CamError = 0;
    EXPECT_FALSE(GenerateWallJoints("blocked.tmp", Extent(0, 0, 400, 400), 10, 1, 1));
    EXPECT_EQ(CamError, kPatternWriteFailed);
    CamError = 0;
    TakeReliefResult();
    // A box far larger than its pitch is no pattern: error 12, no hang.
    EXPECT_FALSE(GenerateWallJoints(kPatternLinesFile, Extent(0, 0, 1e9f, 1e9f), 0, 0.1f, 0.1f));
    // Rows of 0.1 over a height of 1e9 would be 1e10 rows.
    EXPECT_EQ(CamError, kPatternTooLarge);
    CamError = 0;
    TakeReliefResult();
}

TEST_F(PatternLines, EscConfirmedStopsAtTheNextRowWithACancel) {
    Script("key esc\nanswer yes\n");
    CamError = 0;
    EXPECT_FALSE(GenerateWallJoints(kPatternLinesFile, Extent(0, 0, 100, 100), 0, 0.5f, 0.5f));
    EXPECT_EQ(CamError, 1);
    // An empty script shows that both the key and the answer to the question were consumed.
    EXPECT_TRUE(Backend().ScriptEmpty());
    // Far fewer rows than the 201 of the whole wall were written.
    EXPECT_LT(Written().size(), std::size_t(201 * 20));
    CamError = 0;
}

}  // namespace
}  // namespace quor
