// The pattern along a line: the placements against a model built on
// shapely's LineString.interpolate (oracles/pattern_line.py), the step
// table of a contour of length 95, turning, the size sequences, the short
// and degenerate contours; the build into the working relief (the contour
// file kept, sizes below 0.01 skipped, an own relief file placed along the
// contour) and the stored values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "relief_forms/ReliefFormTestSupport.h"
#include "relief_tools/PatternCopiesTestSupport.h"
#include "relief_tools/PatternLine.h"
#include "relief_tools/ReliefObjectTestSupport.h"

namespace quor {
namespace {

using test::Rec;

struct PlnCase {
    const char* what;
    std::vector<TVectorRecord> contours;
    f32 distance;
    i16 equalisation, sizeMode;
    f32 factor;
};

class PatternLine : public test::FormToolTest {
protected:
    std::vector<TLinePlacement> Oracle(const PlnCase& c) {
        const std::string in = RunPath("line-in.txt"), out = RunPath("line-out.txt");
        {
            std::ofstream f(in);
            for (const TVectorRecord r : c.contours) f << int(r.kind) << " " << test::ExactReal(r.x) << " "
                                                         << test::ExactReal(r.y) << "\n";
        }
        char args[600];
        std::snprintf(args, sizeof args, "'%s' %.9g %d %d %.9g '%s'", in.c_str(), f64(c.distance),
                      int(c.equalisation), int(c.sizeMode), f64(c.factor), out.c_str());
        EXPECT_TRUE(test::RunReliefOracle("../../relief_tools/oracles/pattern_line.py", args));
        std::vector<TLinePlacement> want;
        std::ifstream f(out);
        TLinePlacement q;
        while (f >> q.x >> q.y >> q.direction >> q.size) want.push_back(q);
        return want;
    }
    static std::vector<TLinePlacement> Placed(const PlnCase& c) {
        std::vector<TLinePlacement> out;
        EXPECT_TRUE(PlacementsAlongContours(c.contours.data(), i32(c.contours.size()), c.distance, c.equalisation,
                                            c.sizeMode, c.factor, out));
        return out;
    }
    static std::vector<TVectorRecord> Line95() { return {Rec(11, 0, 0), Rec(10, 95, 0)}; }
};

TEST_F(PatternLine, PlacementsEqualTheInterpolationModel) {
    const std::vector<TVectorRecord> wavy = {Rec(11, 0, 0),  Rec(10, 7, 3),   Rec(10, 7, 3),  Rec(10, 12, 11),
                                             Rec(12, 20, 9), Rec(10, 20, 30), Rec(10, 3, 25)};
    std::vector<TVectorRecord> two = test::Square(30, 0, 20);
    for (const TVectorRecord r : wavy) two.push_back(r);
    const PlnCase cases[] = {
        {"95 fixed", Line95(), 10, 0, 0, 1},
        {"95 nearest", Line95(), 10, 1, 0, 1},
        {"95 fewer", Line95(), 10, 2, 0, 1},
        {"95 more", Line95(), 10, 3, 0, 1},
        {"square nearest", test::Square(0, 0, 20), 10, 1, 0, 1},
        {"square fixed 7", test::Square(0, 0, 20), 7, 0, 1, 1.25f},
        {"wavy, a zero-length segment", wavy, 4.3f, 3, 2, 1.5f},
        {"wavy fewer", wavy, 6, 2, 1, 0.9f},
        {"two contours", two, 5, 1, 2, 2},
    };
    for (const PlnCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<TLinePlacement> want = Oracle(c), got = Placed(c);
        ASSERT_FALSE(want.empty());
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t k = 0; k < got.size(); ++k) {
            EXPECT_NEAR(got[k].x, want[k].x, 2e-3) << k;
            EXPECT_NEAR(got[k].y, want[k].y, 2e-3) << k;
            EXPECT_NEAR(got[k].direction, want[k].direction, 1e-5) << k;
            EXPECT_NEAR(got[k].size, want[k].size, 1e-5) << k;
        }
    }
}

TEST_F(PatternLine, StepTableOfALineOf95) {
    struct Row {
        i16 mode;
        std::size_t count;
        f32 step;
    };
    for (const Row& r : {Row{0, 10, 10.0f}, Row{1, 11, 9.5f}, Row{2, 10, 95.0f / 9}, Row{3, 11, 9.5f}}) {
        SCOPED_TRACE(r.mode);
        const std::vector<TLinePlacement> got = Placed({"", Line95(), 10, r.mode, 0, 1});
        ASSERT_EQ(got.size(), r.count);
        for (std::size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k].x, f32(k) * r.step, 1e-3) << k;
        // Along +x the direction is 2 pi.
        EXPECT_NEAR(got[0].direction, 2 * kPi, 1e-6);
    }
}

TEST_F(PatternLine, ClosedContoursDropTheirStartAndSizesFollowTheSequences) {
    // A closed square of 80 walked in 8 steps ends on its start: 8 forms.
    const std::vector<TLinePlacement> closed = Placed({"", test::Square(0, 0, 20), 10, 1, 2, 1.5f});
    ASSERT_EQ(closed.size(), 8u);
    // At 20 the first side still holds the place (2 pi); up the right-hand
    // side the direction is pi/2.
    EXPECT_NEAR(closed[2].direction, 2 * kPi, 1e-6);
    EXPECT_NEAR(closed[3].direction, kPi / 2, 1e-6);
    const f32 closedSizes[] = {1, 1.5f, 2, 2.5f, 3, 2.5f, 2, 1.5f};
    for (std::size_t k = 0; k < 8; ++k) EXPECT_FLOAT_EQ(closed[k].size, closedSizes[k]) << k;
    const f32 f = 1.5f;
    struct Seq {
        f32 length;
        i16 mode;
        std::vector<f32> sizes;
    };
    const Seq seqs[] = {
        {40, 2, {1, f, 2 * f - 1, f, 1}},
        {30, 2, {1, f, f, 1}},
        {30, 1, {1, f, 2 * f - 1, 3 * f - 2}},
        {30, 0, {f, f, f, f}},
    };
    for (const Seq& s : seqs) {
        const std::vector<TLinePlacement> got =
            Placed({"", {Rec(11, 0, 0), Rec(10, s.length, 0)}, 10, 1, s.mode, f});
        ASSERT_EQ(got.size(), s.sizes.size());
        for (std::size_t k = 0; k < got.size(); ++k) EXPECT_FLOAT_EQ(got[k].size, s.sizes[k]) << k;
    }
    // A closed contour of 4 placements: 1, f, 2f - 1, f.
    const std::vector<TLinePlacement> four = Placed({"", test::Square(0, 0, 10), 10, 1, 2, f});
    ASSERT_EQ(four.size(), 4u);
    EXPECT_FLOAT_EQ(four[3].size, f);
    EXPECT_FLOAT_EQ(four[2].size, 2 * f - 1);
}

// Contours too short for one step place one form at their start; a contour
// of length 0 and points that are not numbers divide by nothing.
TEST_F(PatternLine, ShortAndDegenerateContoursPlaceAtTheStartOrNothing) {
    for (i16 mode : {i16(1), i16(2), i16(3)}) {
        const std::vector<TLinePlacement> got = Placed({"", {Rec(11, 2, 3), Rec(10, 2.5f, 3)}, 10, mode, 0, 1});
        ASSERT_EQ(got.size(), 1u) << mode;
        EXPECT_EQ(got[0].x, 2.0f);
        EXPECT_EQ(got[0].y, 3.0f);
    }
    const std::vector<TLinePlacement> point = Placed({"", {Rec(11, 4, 4), Rec(10, 4, 4), Rec(10, 4, 4)}, 1, 0, 0, 1});
    ASSERT_EQ(point.size(), 1u);
    EXPECT_FLOAT_EQ(point[0].direction, f32(kPi));
    EXPECT_TRUE(std::isfinite(point[0].x));
    EXPECT_TRUE(Placed({"", {Rec(11, 0, 0), Rec(10, NAN, 1)}, 1, 1, 0, 1}).empty());
    EXPECT_TRUE(Placed({"", {Rec(11, 0, 0)}, 1, 1, 0, 1}).empty());
}

TEST_F(PatternLine, BuildKeepsTheContoursAndSkipsVanishingSizes) {
    WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes({Rec(11, 2, 10), Rec(10, 18, 10)}));
    const std::string contours = ReadAll(RunPath("VekAR1.TMP"));
    const std::string flat = Relief();
    TPatternLineProps p = PatternLineDefaults();
    p.form = 3;  // a solid form: no profile
    p.distance = 4;
    p.scaleX = p.scaleY = 3;
    GeneratePatternLine(p, "", 0);
    EXPECT_EQ(CamError, 0);
    const std::string first = Relief();
    EXPECT_NE(first, flat);
    EXPECT_EQ(ReadAll(RunPath("VekAR1.TMP")), contours);
    // Growing down with factor 0.1 reaches sizes of 0 and below: those are
    // skipped, the first ones placed.
    WriteAll(RunPath("RELAR0.TMR"), flat);
    p.sizeMode = kLineSizeGrowing;
    p.sizeFactor = 0.1f;
    GeneratePatternLine(p, "", 0);
    EXPECT_EQ(CamError, 0);
    EXPECT_NE(Relief(), flat);
    // A gradient form leaves the contour file as it was.
    WriteAll(RunPath("Grad.TMP"), test::RecordBytes({Rec(11, 0, 0), Rec(10, 1, 1)}));
    WriteAll(RunPath("SPVERL.TMP"), ReadAll(RunPath("Grad.TMP")));
    p = PatternLineDefaults();
    p.form = 10;
    p.turn = 'J';
    GeneratePatternLine(p, RunPath("Grad.TMP"), 0);
    EXPECT_EQ(ReadAll(RunPath("VekAR1.TMP")), contours);
    // One record: nothing built.
    WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes({Rec(11, 2, 10)}));
    WriteAll(RunPath("RELAR0.TMR"), flat);
    GeneratePatternLine(PatternLineDefaults(), "", 0);
    EXPECT_EQ(CamError, 1);
    EXPECT_EQ(Relief(), flat);
}

// Copies of a relief file of the user's own along the line: a 5 x 5 mm
// block of height 1 turned with the contour; the build repeats byte for
// byte.
TEST_F(PatternLine, OwnReliefFileCopiesSitOnThePlacements) {
    test::ReliefSpec block;
    block.rows = block.columns = 11;
    block.dx = block.dy = 0.5f;
    block.zmax = 100;
    WriteAll(RunPath("block.TMR"), test::ReliefFileBytes(block, std::vector<i16>(121, 100)));
    WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes({Rec(11, 4, 10), Rec(10, 16, 10)}));
    const std::string flat = Relief();
    TPatternLineProps p = PatternLineDefaults();
    p.form = i16(kPatternLineOwnFile);
    p.distance = 12;
    p.stepEqualisation = kLineStepFixed;
    GeneratePatternLine(p, RunPath("block.TMR"), 0);
    ASSERT_EQ(CamError, 0);
    const std::string built = Relief();
    const std::vector<i16> h = test::ReliefHeights(built);
    // Cells of rows from the top: y = (39 - row) * 0.5. The copies' centres
    // are (4, 10) and (16, 10); between them (10, 10) stays flat.
    auto at = [&](f32 x, f32 y) { return h[std::size_t(i32(39 - y / 0.5f) * 40 + i32(x / 0.5f))]; };
    EXPECT_GT(at(4, 10), 0);
    EXPECT_GT(at(16, 10), 0);
    EXPECT_GT(at(5.5f, 11.5f), 0);
    EXPECT_EQ(at(10, 10), 0);
    EXPECT_EQ(at(4, 14), 0);
    WriteAll(RunPath("RELAR0.TMR"), flat);
    GeneratePatternLine(p, RunPath("block.TMR"), 0);
    EXPECT_EQ(Relief(), built);
}

TEST_F(PatternLine, StoredValuesRoundTripAndDefaultWithoutALine) {
    TPatternLineProps none;
    ReadMUSTLIObject(1, none);
    EXPECT_EQ(none.form, 1);
    EXPECT_EQ(none.distance, 10.0f);
    EXPECT_EQ(none.stepEqualisation, kLineStepNearest);
    EXPECT_EQ(none.turn, 'N');
    EXPECT_EQ(none.mode, cmMax);
    WriteAll(RunPath("EIGENSCH.TMP"), "#000001\r\nMUSTLI 30 \"p.pli\" 2.5 3 1 2 3 2 1.5 J 0.25 5\r\n");
    TPatternLineProps p;
    ReadMUSTLIObject(1, p);
    EXPECT_EQ(p.form, 30);
    EXPECT_EQ(p.name, "p.pli");
    EXPECT_EQ(p.distance, 2.5f);
    EXPECT_EQ(p.stepEqualisation, 3);
    EXPECT_EQ(p.scaleZ, 3.0f);
    EXPECT_EQ(p.sizeMode, 2);
    EXPECT_EQ(p.sizeFactor, 1.5f);
    EXPECT_EQ(p.turn, 'J');
    EXPECT_EQ(p.baseHeight, 0.25f);
    EXPECT_EQ(p.mode, TCombineMode(5));
}

// Copies turned with a slanting contour against the raster model of the
// insert (oracles/raster_insert.py) at the listed placements: the relief
// holds the model's heights where the model set them, 0 elsewhere.
TEST_F(PatternLine, TurnedCopiesEqualTheRasterModel) {
    WriteAll(RunPath("block.TMR"), test::SlopedBlockBytes());
    const std::vector<TVectorRecord> line = {Rec(11, 3, 4), Rec(10, 16, 15)};
    WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes(line));
    TPatternLineProps p = PatternLineDefaults();
    p.form = i16(kPatternLineOwnFile);
    p.distance = 6;
    p.turn = 'J';
    p.scaleX = p.scaleY = p.scaleZ = 0.8f;
    p.baseHeight = 0.05f;
    GeneratePatternLine(p, RunPath("block.TMR"), 0);
    ASSERT_EQ(CamError, 0);
    std::vector<TLinePlacement> placed;
    ASSERT_TRUE(PlacementsAlongContours(line.data(), 2, p.distance, p.stepEqualisation, p.sizeMode, p.sizeFactor,
                                        placed));
    ASSERT_EQ(placed.size(), 4u);
    std::vector<test::CopyPlace> places;
    for (const TLinePlacement& q : placed) places.push_back({f64(q.x), f64(q.y), f64(q.direction)});
    const std::vector<i16> model =
        test::RasterModelOfCopies(RunPath("RELAR2.TMR"), places, 0.05, 0.8, RunPath("model.raw"));
    i32 set = 0;
    test::ExpectModelHeights(model, test::ReliefHeights(Relief()), [](f32, f32) { return true; }, set);
    EXPECT_GT(set, 100);
}

}  // namespace
}  // namespace quor
