// Clipping of vector files to a rectangle: the edge cases as one table,
// random paths with arcs and Bezier spans against shapely, the removal of
// empty path blocks, and damaged layer files.
#include "exchange/Clipping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "drawing/VectorFlattening.h"
#include "exchange/ClippingSupport.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/CurveFlattening.h"
#include "foundation/settings/ParamStore.h"
#include "support/Fixture.h"
#include "support/RecordBuilders.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

using test::L;
using test::M;
using test::R;

// Stands for a damaged coordinate, both in the edge-case table and among the values that
// ClipMutate writes into records.
constexpr f32 kClipNaN = std::numeric_limits<f32>::quiet_NaN();

// Every test gets its own run directory and default parameters, so clipping starts from the same
// settings whichever tests ran before.
class ClippingTest : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        // The clip turns arcs and Bezier spans into lines, so a step count of 0 left by the
        // defaults is raised to 8; a count already set stands.
        if (CurveSteps == 0) CurveSteps = 8;
    }

    // Runs one clip through real files: the records are written to CLIPIN.TMP, ClipVectorFile cuts
    // them into CLIPOUT.TMP, and that file is read back. Points come back with (dx, dy)
    // subtracted, so (150, 100) with the offset (100, 50) returns as (50, 50). Both names are
    // reused by each call, so a test must take its result from the return value, not from the
    // files of an earlier call.
    std::vector<TVectorRecord> Clip(const std::vector<TVectorRecord>& in, TClipRect r, f32 dx = 0, f32 dy = 0) {
        test::WriteClipRecords(RunPath("CLIPIN.TMP"), in);
        ClipVectorFile("CLIPIN.TMP", "CLIPOUT.TMP", 0, r.xMin, r.yMin, r.xMax, r.yMax, dx, dy);
        return test::ReadClipRecords(RunPath("CLIPOUT.TMP"));
    }
};

// The rectangle and the input are in source coordinates; the expected output is in target
// coordinates, after dx and dy have been subtracted.
struct ClipCase {
    const char* what;
    TClipRect rect;
    f32 dx, dy;
    std::vector<TVectorRecord> in, out;
};

// Lists records as kind(x,y,value) for failure messages. The kind is cast to int because a u8
// would be streamed as a character.
std::string ClipShow(const std::vector<TVectorRecord>& v) {
    std::ostringstream s;
    for (const TVectorRecord& r : v) s << int(r.kind) << "(" << r.x << "," << r.y << "," << r.value << ") ";
    return s.str();
}

TEST_F(ClippingTest, EdgeCases) {
    const TClipRect box{0, 0, 20, 20};
    // In the second case the line to (25, 5) is cut at x = 20, the line to (25, 15) lies wholly
    // outside, and the line back enters at (20, 15), which therefore needs a move. In the 3D case
    // the cut at x = 0 is halfway from -10 to 10, so the height there is half of -2, namely -1,
    // and the start becomes a kind 12 record because the move in front of it keeps height 0.
    const std::vector<ClipCase> cases = {
        {"a line from outside starts with a move at the edge", box, 0, 0, {M(-10, 5), L(10, 5)}, {M(0, 5), L(10, 5)}},
        {"leaving and coming back: a line to the exit, a move to the re-entry",
         box, 0, 0,
         {M(5, 5), L(25, 5), L(25, 15), L(5, 15)},
         {M(5, 5), L(20, 5), M(20, 15), L(5, 15)}},
        {"the corner moved to the origin", {100, 50, 200, 150}, 100, 50,
         {M(150, 100), L(160, 100)}, {M(50, 50), L(60, 50)}},
        {"headers pass unchanged and unshifted, markers pass", {100, 50, 200, 150}, 100, 50,
         {R(1, 300, 300), R(150, 7, 8, 9), R(128, 3, 0), M(150, 100), L(160, 100), R(9, 1, 2)},
         {R(1, 300, 300), R(150, 7, 8, 9), R(128, 3, 0), M(50, 50), L(60, 50), R(9, 1, 2)}},
        {"a path wholly outside leaves nothing", box, 0, 0, {M(30, 30), L(40, 40), L(50, 30)}, {}},
        {"a point that is no number ends the path", box, 0, 0,
         {M(1, 1), L(2, 2), L(kClipNaN, 5), L(3, 3), L(4, 4)},
         {M(1, 1), L(2, 2), M(3, 3), L(4, 4)}},
        {"a move that is no number draws no line from the last point", box, 0, 0,
         {M(1, 1), L(2, 2), M(5, kClipNaN), L(3, 3), L(4, 4)},
         {M(1, 1), L(2, 2), M(3, 3), L(4, 4)}},
        {"huge coordinates are cut like any", box, 0, 0, {M(-1e30f, 5), L(1e30f, 5)}, {M(0, 5), L(20, 5)}},
        {"degenerate rectangle: a crossing line leaves its crossing point", {5, 0, 5, 20}, 0, 0,
         {M(0, 10), L(10, 10)}, {M(5, 10), L(5, 10)}},
        {"degenerate rectangle: a line on it stays", {5, 0, 5, 20}, 0, 0, {M(5, 2), L(5, 8)}, {M(5, 2), L(5, 8)}},
        {"3D points: the move, the cut start with its height, the end", box, 0, 0,
         {M(-10, 5), R(12, 10, 5, -2)}, {M(0, 5), R(12, 0, 5, -1), R(12, 10, 5, -2)}},
        {"other kinds do not reach the target", box, 0, 0,
         {R(0, 1, 1), R(22, 2, 0), R(27, 3, 3), R(133, 1, 1), R(200, 1, 1), M(1, 1), L(2, 2)},
         {M(1, 1), L(2, 2)}},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto got = Clip(c.in, c.rect, c.dx, c.dy);
        // Must stop the test here on a mismatch, because the loop below indexes both lists by the
        // same i.
        ASSERT_EQ(got.size(), c.out.size()) << ClipShow(got);
        for (std::size_t i = 0; i < got.size(); ++i) {
            // Kinds must match exactly, coordinates only within 1e-4. A coordinate that is no
            // number also fails these checks, since no comparison with it holds.
            EXPECT_EQ(got[i].kind, c.out[i].kind) << i << ": " << ClipShow(got);
            EXPECT_NEAR(got[i].x, c.out[i].x, 1e-4) << i << ": " << ClipShow(got);
            EXPECT_NEAR(got[i].y, c.out[i].y, 1e-4) << i << ": " << ClipShow(got);
            EXPECT_NEAR(got[i].value, c.out[i].value, 1e-4) << i << ": " << ClipShow(got);
        }
    }
}

// Arcs and Bezier spans inside the rectangle are kept as lines along them;
// the layer marker between them passes.
TEST_F(ClippingTest, CurvesInsideAreKeptAsLines) {
    // The arc record holds radius 5, start angle 0 and a sweep of pi. From (10, 10) that puts the
    // centre at (5, 10) and the end at (0, 10), exactly on the rectangle's left edge, so the edge
    // itself has to count as inside. The records 14, 15 and 16 are the span's two control points
    // and its end point (18, 10).
    const auto got = Clip({M(10, 10), R(13, 5, 0, 3.14159265f), R(128, 2, 0), R(14, 12, 14), R(15, 16, 14),
                           R(16, 18, 10), R(17, 19, 12), R(18, 19, 15), R(17, 18, 18)},
                          {0, 0, 40, 40});
    // Guards front() below, which is undefined on an empty list.
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front().kind, 11);
    EXPECT_EQ(test::ClipKindsOnly(got, {128}).size(), 1u);
    const auto lines = test::ClipKindsOnly(got, {10});
    // The input has no record of kind 10, so every line counted here comes from a flattened curve;
    // a curve replaced by a single chord would not reach this number.
    ASSERT_GT(lines.size(), 6u) << ClipShow(got);
    // The half circle from (10, 10) at angle 0 ends at (0, 10) (centre 5, 10).
    bool halfCircleEnd = false;
    // Searches all line ends instead of testing one index, because the position of the arc's last
    // line depends on the number of flattening steps.
    for (const TVectorRecord& r : lines)
        if (std::abs(r.x - 0.0f) < 1e-3 && std::abs(r.y - 10.0f) < 1e-3) halfCircleEnd = true;
    EXPECT_TRUE(halfCircleEnd) << ClipShow(got);
    // The Bezier span ends on its end point.
    bool bezierEnd = false;
    for (const TVectorRecord& r : lines)
        if (std::abs(r.x - 18.0f) < 1e-3 && std::abs(r.y - 10.0f) < 1e-3) bezierEnd = true;
    EXPECT_TRUE(bezierEnd) << ClipShow(got);
}

// One kept piece of our output: its move flag and its two ends.
struct ClipPiece {
    // 1 when a move came after the previous line, 0 when the piece continues it. It is an int so
    // that sscanf can fill it with %d from the oracle's answer.
    int move;
    double x0, y0, x1, y1;
};

// Turns clipped records into separate pieces in source coordinates by adding (dx, dy) back. A move
// only sets the start point and the flag; the next line uses the flag up. So move (5, 5), line
// (20, 5), line (20, 9) gives one piece with flag 1 and one with flag 0. Other kinds are skipped
// and leave the current point where it was.
std::vector<ClipPiece> ClipPiecesOf(const std::vector<TVectorRecord>& out, f32 dx, f32 dy) {
    std::vector<ClipPiece> pieces;
    double cx = 0, cy = 0;
    bool moved = false;
    for (const TVectorRecord& r : out) {
        const double x = double(r.x) + dx, y = double(r.y) + dy;
        if (r.kind == 11) {
            cx = x, cy = y, moved = true;
        } else if (r.kind == 10) {
            pieces.push_back({moved ? 1 : 0, cx, cy, x, y});
            cx = x, cy = y, moved = false;
        }
    }
    return pieces;
}

// Random polylines with arcs and Bezier spans, clipped to rectangles that
// hold them, cross them, or shrink to a line; the pieces equal shapely's
// intersection of each flattened segment with the rectangle, and a move
// opens exactly the pieces that start a run.
TEST_F(ClippingTest, AgreesWithShapely) {
    // The fixed seed makes a failing index refer to the same input on the next run with the same
    // library.
    std::mt19937 rng(1841);
    std::uniform_real_distribution<double> coord(-60, 60), unit(0, 1);
    std::string oracleInput;
    std::vector<ClipPiece> ours;
    char line[160];
    for (int round = 0; round < 48; ++round) {
        std::vector<TVectorRecord> in;
        for (int path = 0; path < 4; ++path) {
            // Each draw gets its own statement here and below. Written as two arguments of one
            // call, the draws could happen in either order, and the input would differ between
            // compilers.
            const double x0 = coord(rng);
            const double y0 = coord(rng);
            in.push_back(M(f32(x0), f32(y0)));
            for (int k = 0; k < 10; ++k) {
                const double pick = unit(rng);
                // About 60 percent of the steps are lines, 20 percent arcs and 20 percent Bezier
                // spans. Arcs get a radius from 5 to 35 and a sweep of 0.3 to 3.3 radians in
                // either direction.
                if (pick < 0.6) {
                    const double x = coord(rng);
                    const double y = coord(rng);
                    in.push_back(L(f32(x), f32(y)));
                } else if (pick < 0.8) {
                    const double radius = unit(rng);
                    const double start = unit(rng);
                    const double turn = unit(rng);
                    const double sweep = unit(rng);
                    in.push_back(R(13, f32(5 + 30 * radius), f32(6.28 * start),
                                   f32((turn < 0.5 ? -1 : 1) * (0.3 + 3 * sweep))));
                } else {
                    for (const u8 kind : {14, 15, 16}) {
                        const double x = coord(rng);
                        const double y = coord(rng);
                        in.push_back(R(kind, f32(x), f32(y)));
                    }
                }
            }
        }
        TClipRect rect{};
        switch (round % 4) {
            case 0: rect = {-100, -100, 100, 100}; break;  // holds everything
            case 1: rect = {-30, -20, 25, 35}; break;
            case 2: rect = {-10, -50, -10, 50}; break;      // a vertical line
            default: {
                // Corners are drawn in any order and sorted by min and max below, since the
                // rectangle needs its lower bound first.
                const double a = coord(rng), b = coord(rng), c = coord(rng), d = coord(rng);
                rect = {f32(std::min(a, b)), f32(std::min(c, d)), f32(std::max(a, b)), f32(std::max(c, d))};
            }
        }
        // Odd rounds move the rectangle's corner to the origin, even rounds keep the offset 0, so
        // both ways of output are compared.
        const f32 dx = round % 2 ? rect.xMin : 0.0f, dy = round % 2 ? rect.yMin : 0.0f;
        // The same offset goes into the clip and into ClipPiecesOf, which cancels it, so the
        // pieces are comparable with the oracle's unshifted ones.
        for (const ClipPiece& p : ClipPiecesOf(Clip(in, rect, dx, dy), dx, dy)) ours.push_back(p);
        // The same flattening the clip uses, as segments for the oracle.
        std::snprintf(line, sizeof line, "rect %.9g %.9g %.9g %.9g\n", rect.xMin, rect.yMin, rect.xMax, rect.yMax);
        oracleInput += line;
        double cx = 0, cy = 0;
        // Sees the flattened path and writes one line per segment with both its ends, which is why
        // a move needs no coordinates. Kinds other than 10 and 11 return before the current point
        // is updated, so they cannot shift the start of the next segment.
        TCurveFlattener flat(kFlattenKeepPoints, [&](const TVectorRecord& r) {
            if (r.kind == 11) {
                oracleInput += "move\n";
            } else if (r.kind == 10) {
                // Nine significant digits carry a single-precision value through text without
                // loss.
                std::snprintf(line, sizeof line, "seg %.9g %.9g %.9g %.9g\n", cx, cy, double(r.x), double(r.y));
                oracleInput += line;
            } else {
                return;
            }
            cx = r.x, cy = r.y;
        });
        for (const TVectorRecord& r : in) flat.Take(r);
    }
    WriteAll(RunPath("clip_oracle.txt"), oracleInput);
    const std::string cmd = quor::test::OraclePython() + " " + QUOR_SOURCE_DIR + "/tests/exchange/clip_oracle.py " +
                            RunPath("clip_oracle.txt");
    FILE* pipe = popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<ClipPiece> expected;
    char answer[256];
    while (std::fgets(answer, sizeof answer, pipe)) {
        ClipPiece p{};
        // Only complete "keep" lines count; anything else the script prints is passed over, and a
        // lost piece then shows up in the size check.
        if (std::sscanf(answer, "keep %d %lf %lf %lf %lf", &p.move, &p.x0, &p.y0, &p.x1, &p.y1) == 5)
            expected.push_back(p);
    }
    // The output has been read to its end before this, so the script is not cut off while writing.
    // A script that fails after printing part of its answer is caught by its exit status.
    ASSERT_EQ(pclose(pipe), 0) << cmd;
    // Keeps the comparison from passing on little or no data.
    ASSERT_GT(expected.size(), 400u);
    ASSERT_EQ(ours.size(), expected.size());
    // Both lists follow the order of rounds and segments, so equal indices mean the same piece.
    for (std::size_t i = 0; i < ours.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ours[i].move, expected[i].move);
        EXPECT_NEAR(ours[i].x0, expected[i].x0, 1e-4);
        EXPECT_NEAR(ours[i].y0, expected[i].y0, 1e-4);
        EXPECT_NEAR(ours[i].x1, expected[i].x1, 1e-4);
        EXPECT_NEAR(ours[i].y1, expected[i].y1, 1e-4);
    }
}

struct BlockCase {
    const char* what;
    std::vector<TVectorRecord> in, out;
};

TEST_F(ClippingTest, EmptyPathBlocksGoWithTheirHeaders) {
    const TVectorRecord head = R(1, 0, 0), ext = R(5, 9, 9), tool = R(150, 1, 2), end = R(9, 0, 0);
    // A block runs from a kind 1 header to a kind 9 record. In the fifth case the second header
    // restarts the block, which then closes without a point: the records from that header to the
    // end go, while the first header and its point stay.
    const std::vector<BlockCase> cases = {
        {"a block without points goes whole", {M(1, 1), head, ext, tool, end, L(2, 2)}, {M(1, 1), L(2, 2)}},
        {"a block with one point stays whole", {head, ext, tool, M(3, 3), end}, {head, ext, tool, M(3, 3), end}},
        {"a point before the block keeps no empty block", {M(1, 1), L(2, 2), head, tool, end}, {M(1, 1), L(2, 2)}},
        {"a closing record without a block stays and resets nothing",
         {end, head, L(1, 1), end, end}, {end, head, L(1, 1), end, end}},
        {"a header inside a block starts it anew", {head, M(1, 1), head, tool, end}, {head, M(1, 1)}},
        {"an unclosed block stays", {head, tool}, {head, tool}},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TVectorRecord> v = c.in;
        // The removal works in place and returns how many records remain, so the vector has to be
        // cut to that count before it is compared.
        v.resize(std::size_t(RemoveEmptyPathBlocksIn(v.data(), i32(v.size()))));
        // Comparing bytes demands that kept records are untouched in every field; it is meaningful
        // because a record is 13 bytes, one for the kind and twelve for three floats, with no
        // padding.
        EXPECT_EQ(test::ClipRecordBytes(v), test::ClipRecordBytes(c.out)) << ClipShow(v);
    }
}

// A clipped job: the block whose points all lay outside is gone with its
// header; the block with one point inside stays with its extent records.
TEST_F(ClippingTest, ClippingRemovesTheBlocksItEmptied) {
    const TVectorRecord head = R(1, -5, -5), ext = R(5, 50, 50), tool = R(150, 1, 2), end = R(9, 0, 0);
    const auto got = Clip({head, ext, tool, M(30, 30), L(40, 40), end, head, ext, tool, M(5, 5), L(30, 5), end},
                          {0, 0, 20, 20});
    // The header and the extent record keep (-5, -5) and (50, 50) although both lie outside the
    // rectangle; only path points are cut, here (30, 5) to (20, 5).
    const std::vector<TVectorRecord> want = {head, ext, tool, M(5, 5), L(20, 5), end};
    EXPECT_EQ(test::ClipRecordBytes(got), test::ClipRecordBytes(want)) << ClipShow(got);
}

// A missing source gives an empty target, also over an old one.
TEST_F(ClippingTest, MissingSourceGivesEmptyTarget) {
    // The old content makes the test notice a target that is merely left alone.
    test::WriteClipRecords(RunPath("CLIPOUT.TMP"), {M(1, 1), L(2, 2)});
    ClipVectorFile("NOSUCH.TMP", "CLIPOUT.TMP", 0, 0, 0, 10, 10, 0, 0);
    EXPECT_TRUE(Exists(RunPath("CLIPOUT.TMP")));
    EXPECT_TRUE(ReadAll(RunPath("CLIPOUT.TMP")).empty());
}

// Returns a copy of the bytes with one to eight random damages. The loop also ends once a cut has
// left nothing, because the remainders by bytes.size() would then divide by zero.
std::string ClipMutate(std::string bytes, std::mt19937& rng) {
    const f32 odd[] = {kClipNaN, std::numeric_limits<f32>::infinity(), -std::numeric_limits<f32>::infinity(),
                       1e30f, -3e38f, 3e38f, 0.0f, 1e-30f};
    const u8 kinds[] = {1, 5, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 21, 25, 26, 128, 150, 0, 255};
    const int edits = 1 + int(rng() % 8);
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
        // May name the place just behind the last whole record: 195 bytes give 0 to 15, and record
        // 15 would end at 208. The cases below therefore check the bounds before writing.
        const std::size_t rec = rng() % (bytes.size() / 13 + 1);
        switch (rng() % 5) {
            case 0: bytes[rng() % bytes.size()] ^= char(1 << (rng() % 8)); break;
            case 1: bytes.resize(rng() % bytes.size()); break;
            case 2:
                if (rec * 13 + 13 <= bytes.size()) {
                    const f32 v = odd[rng() % std::size(odd)];
                    // Overwrites one of the three floats, which start at bytes 1, 5 and 9 of a
                    // record. They are not aligned, hence memcpy.
                    std::memcpy(bytes.data() + rec * 13 + 1 + 4 * (rng() % 3), &v, 4);
                }
                break;
            case 3:
                if (rec * 13 < bytes.size()) bytes[rec * 13] = char(kinds[rng() % std::size(kinds)]);
                break;
            // Inserts at a multiple of 13, or at the end of the data if that is nearer, which adds
            // 26,000 bytes each time.
            default:
                // A run of nested headers.
                bytes.insert(std::min(bytes.size(), rec * 13), test::ClipRecordBytes(std::vector<TVectorRecord>(
                                                                   2000, R(1, 0, 0))));
        }
    }
    return bytes;
}

// Damaged layer files: sizes off the record grid, values that are no
// number, huge values, 200,000 nested headers. Every whole record is
// processed; no point that is no number reaches the target.
TEST_F(ClippingTest, DamagedFilesAreClippedWhole) {
    int cases = 300;
    // The environment can ask for a longer or shorter run; text that is no number counts as 0 and
    // is raised to one case.
    if (const char* env = std::getenv("QUOR_CLIP_FUZZ_CASES")) cases = std::max(1, std::atoi(env));
    std::vector<TVectorRecord> seedRecords = {R(1, 0, 0), R(5, 10, 10), R(150, 1, 1), M(-5, 1), L(5, 5),
                                              R(13, 3, 0, 2), R(14, 2, 9), R(15, 7, 9), R(16, 8, 1),
                                              R(17, 9, 2), R(18, 9, 6), R(17, 5, 8), R(128, 2, 0), R(12, 4, 4, -1),
                                              R(9, 0, 0)};
    const std::string seed = test::ClipRecordBytes(seedRecords);
    // The nested headers as a fixed case.
    WriteAll(RunPath("NEST.TMP"), test::ClipRecordBytes(std::vector<TVectorRecord>(200000, R(1, 0, 0))) + "xyz");
    // The three trailing bytes are no whole record and must not reach the target, while the
    // headers all stay because none of their blocks is closed.
    ClipVectorFile("NEST.TMP", "NESTOUT.TMP", 0, 0, 0, 10, 10, 0, 0);
    EXPECT_EQ(ReadAll(RunPath("NESTOUT.TMP")).size(), 200000u * 13);
    std::mt19937 rng(102);
    for (int i = 0; i < cases; ++i) {
        SCOPED_TRACE(i);
        const std::string bytes = ClipMutate(seed, rng);
        WriteAll(RunPath("FUZZ.TMP"), bytes);
        ClipVectorFile("FUZZ.TMP", "FUZZOUT.TMP", 0, -3, -3, 8, 8, 1, 1);
        // Only path points are checked, since headers pass unclipped and may carry any damaged
        // value.
        for (const TVectorRecord& r : test::ReadClipRecords(RunPath("FUZZOUT.TMP")))
            if (r.kind == 10 || r.kind == 11 || r.kind == 12) {
                // Copied into locals because the test macros take references, and the floats
                // inside a 13-byte record are not aligned.
                const f32 x = r.x, y = r.y;
                ASSERT_TRUE(std::isfinite(x) && std::isfinite(y));
                // The rectangle from -3 to 8 less the offset 1 gives -4 to 7; the extra 0.001
                // allows for rounding.
                EXPECT_GE(x, -4.001f);
                EXPECT_LE(x, 7.001f);
                EXPECT_GE(y, -4.001f);
                EXPECT_LE(y, 7.001f);
            }
        // Runs on the damaged source itself, not on the clipped result. The removal can only drop
        // records, so the file must never grow.
        RemoveEmptyPathBlocks("FUZZ.TMP");
        EXPECT_LE(ReadAll(RunPath("FUZZ.TMP")).size(), bytes.size());
    }
}

}  // namespace
}  // namespace quor
