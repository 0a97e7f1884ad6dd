// Rhinestone layouts and stone layers: the placement along contours (count
// rules, growth, closed contours), the removal of close stones, the raster
// with and without a seed, rows, rings and patterns inside areas held
// against shapely, and stone layers turned into circles and hole cycles.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "../toolpath/PathRecordFiles.h"
#include "ClippingOracle.h"
#include "cycles/Rhinestones.h"
#include "cycles/StoneHoles.h"
#include "foundation/base/CamState.h"
#include "foundation/base/RandomGenerator.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolDefaults.h"
#include "relief/ExtentRotation.h"
#include "support/Fixture.h"
#include "support/Recorders.h"
#include "toolpath/ToolTable.h"
#include "support/OraclePython.h"

namespace quor {
namespace {
namespace rhinestones {

using Recs = std::vector<TVectorRecord>;

// Coordinates are held as double although the records carry f32, so the expected positions and
// distances in the tests are worked out without a second rounding.
struct StoneXY {
    double x, y;
};

// Gives the points as one contour in a new record list. Areas with holes are made by appending a
// second such list to the first, so the outer ring and the hole end up in the same file.
Recs StoneRing(const std::vector<test::TClipXY>& pts) {
    Recs r;
    test::AddClipRing(r, pts);
    return r;
}

// The stones of a layer file: its move-to points.
std::vector<StoneXY> LayerStones(const Recs& recs) {
    // A stone is stored as a move-to and a line-to at the same point. Taking only kind 11
    // therefore gives one entry per stone, in the order of the file, which the tests with fixed
    // expected positions rely on.
    std::vector<StoneXY> out;
    for (const TVectorRecord& r : recs)
        if (r.kind == 11) out.push_back({r.x, r.y});
    return out;
}

// The code under test works on global state (parameter block, LayoutLimits, CamError) and on files
// in the run directory. The fixture resets those globals before each test, and the tests write
// their own input and layer files.
class Rhinestones : public test::RunDirTest {
protected:
    void SetUp() override {
        test::RunDirTest::SetUp();
        // The parameter block has to exist before the defaults are written into it. Every test
        // then starts from these defaults and changes only the fields it needs.
        NewParamBlock();
        ResetParamsToDefaults();
        LayoutLimits.min = TQ2RRecord{1, 0, 0};
        // The work area of 200 by 100 comes back in HoleCyclesPeckOrMillByTheToolWidth, where the
        // header of the cycle block must carry this extent.
        LayoutLimits.max = TQ2RRecord{5, 200, 100};
        CamError = 0;
    }
    // shapely: stones, stones outside the area shrunk by inset, closest pair.
    void Oracle(const std::string& area, const std::string& stones, double inset, double d, int& n, int& outside,
                double& closest) {
        const std::string cmd = quor::test::OraclePython() + " " + QUOR_SOURCE_DIR +
                                "/tests/cycles/stone_oracle.py " + RunPath(area) + " " + RunPath(stones) + " " +
                                std::to_string(inset) + " " + std::to_string(d);
        // The results are preset to -1. A script that prints nothing leaves them so, and the
        // callers' checks on the stone count and on outside == 0 then fail instead of passing on
        // old values.
        n = outside = -1;
        closest = -1;
        // ASSERT_* leaves only this helper, not the test that called it. The caller goes on with
        // whatever is in n, outside and closest, so its own checks still have to hold for the
        // values left there.
        FILE* pipe = popen(cmd.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char line[256] = {};
        if (std::fgets(line, sizeof line, pipe)) std::sscanf(line, "%d %d %lf", &n, &outside, &closest);
        // pclose waits for the script and gives its exit status. A script that fails after
        // printing a line is caught here, with the whole command shown for running it by hand.
        ASSERT_EQ(pclose(pipe), 0) << cmd;
    }
    // The tests search its texts for a message and count the hits. A test that runs several cases
    // has to clear it between them, or earlier messages are counted again.
    test::BoxRecorder boxes_;
};

// The text is looked up by its message number, so the tests compare with the program's own message
// table and carry no wording of their own.
std::string StoneText(i16 n) { return MessageText(n, -kMessageTextLength); }

TEST_F(Rhinestones, RecordLayoutAndDefaults) {
    EXPECT_EQ(ParamRecordSize(kRhinestoneRecord), kRhinestoneRecordSize);
    const TRhinestoneParams p = ReadRhinestoneParams();
    EXPECT_EQ(p.layer, 16);
    EXPECT_EQ(p.outline, 'J');
    EXPECT_EQ(p.keepSource, 'N');
    EXPECT_FLOAT_EQ(p.pitch, 2.0f);
    EXPECT_FLOAT_EQ(p.minDistance, 1.0f);
    EXPECT_EQ(p.seed, 1);
    // With the default pitch of 2.0 each level diameter is 1.9.
    for (f32 d : p.levelDiameters) EXPECT_FLOAT_EQ(d, p.pitch - 0.1f);
    // A minimum distance above the pitch is stored as pitch - 0.01.
    TRhinestoneParams q = p;
    q.minDistance = 5.0f;
    ClampStoneDistance(q);
    EXPECT_FLOAT_EQ(q.minDistance, 1.99f);
}

// The placement along one contour, case by case.
TEST_F(Rhinestones, PlacementAlongContours) {
    const Recs square = StoneRing(test::ClipRect(0, 0, 10, 10));
    // The line is 5.25 pitches long. Rule 0 keeps the pitch of 2 and leaves 0.5 over at the end,
    // rules 1 and 2 spread 5 gaps of 2.1, and rule 3 takes 6 gaps of 1.75. Rules 1 and 2 agree at
    // this length, so the cases do not tell them apart.
    const Recs line = {MakeRecord(11, 0, 0), MakeRecord(10, 10.5f, 0)};
    const Recs longLine = {MakeRecord(11, 0, 0), MakeRecord(10, 20, 0)};
    struct Case {
        const char* name;
        const Recs* recs;
        i16 rule;
        f32 growth;
        std::vector<double> xs;  // along x (the line cases)
        std::size_t count;
    };
    // The factor is about 0.99981 and puts the last stone at 10.5 * e = 10.498 rather than 10.5.
    // That difference is well above the tolerance of 1e-4, so the expected values fail without it.
    const double e = 10.5 / 10.502;  // the end record raised by 0.002
    // Growth adds to the gap and does not multiply it. On the line of length 20 the gaps 2, 2.5,
    // 3, 3.5, 4 and 4.5 end at 19.5; the next gap of 5 would reach 24.5, so the row has 7 stones.
    const std::vector<Case> cases = {
        {"line rule 0", &line, 0, 1.0f, {0, 2, 4, 6, 8, 10}, 6},
        {"line rule 1", &line, 1, 1.0f, {0, 2.1 * e, 4.2 * e, 6.3 * e, 8.4 * e, 10.5 * e}, 6},
        {"line rule 2", &line, 2, 1.0f, {0, 2.1 * e, 4.2 * e, 6.3 * e, 8.4 * e, 10.5 * e}, 6},
        {"line rule 3", &line, 3, 1.0f, {0, 1.75 * e, 3.5 * e, 5.25 * e, 7 * e, 8.75 * e, 10.5 * e}, 7},
        // Growth 1.5: spacing 2, 2.5, 3, ...; the count rule is ignored.
        {"growth 1.5", &longLine, 1, 1.5f, {0, 2, 4.5, 7.5, 11, 15, 19.5}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TStoneList list;
        TStoneNotes notes;
        StonesAlongRecords(c.recs->data(), i32(c.recs->size()), 2.0f, c.rule, c.growth, list, notes);
        // The count is a fatal check because the loop below indexes the list by the expected
        // positions.
        ASSERT_EQ(list.size(), c.count);
        for (std::size_t i = 0; i < c.xs.size(); ++i) {
            EXPECT_NEAR(list[i].x, c.xs[i], 1e-4) << i;
            EXPECT_NEAR(list[i].y, 0.0, 1e-6) << i;
            EXPECT_EQ(list[i].weight, 1.0f);
        }
        EXPECT_EQ(notes.pitchShrunk, 0);
    }
    // The closed square: 20 stones every 2 along the outline from the start
    // corner, the closing point not doubled.
    TStoneList list;
    TStoneNotes notes;
    StonesAlongRecords(square.data(), i32(square.size()), 2.0f, 0, 1.0f, list, notes);
    ASSERT_EQ(list.size(), 20u);
    for (std::size_t k = 0; k < 20; ++k) {
        // t is the path length from the start corner, and each side covers 10 of it. For k = 7, t
        // is 14 and the stone sits at (10, 4) on the second side; for k = 16, t is 32 and it sits
        // at (0, 8) on the last. The outline is 40 long, so k = 20 would be the start corner
        // again.
        const double t = 2.0 * double(k);
        const double x = t <= 10 ? t : t <= 20 ? 10 : t <= 30 ? 30 - t : 0;
        const double y = t <= 10 ? 0 : t <= 20 ? t - 10 : t <= 30 ? 10 : 40 - t;
        EXPECT_NEAR(list[k].x, x, 1e-4) << k;
        EXPECT_NEAR(list[k].y, y, 1e-4) << k;
    }
    // Several contours, other record kinds skipped, a contour shorter than
    // 0.01 gets nothing.
    const Recs mixed = {MakeRecord(11, 0, 5), MakeRecord(150, 99, 99), MakeRecord(12, 4, 5),
                        MakeRecord(11, 50, 50), MakeRecord(10, 50.005f, 50), MakeRecord(11, 0, 9),
                        MakeRecord(10, 2, 9)};
    // The list still holds the square's 20 stones and is emptied so that only the stones of the
    // next call are compared.
    list.clear();
    StonesAlongRecords(mixed.data(), i32(mixed.size()), 2.0f, 0, 1.0f, list, notes);
    // Kind 12 is followed like a line-to, which gives the stones at x = 0, 2 and 4. The kind 150
    // record at (99, 99) neither bends nor ends that contour, and the 0.005 long contour at (50,
    // 50) adds no stone.
    const std::vector<StoneXY> want = {{0, 5}, {2, 5}, {4, 5}, {0, 9}, {2, 9}};
    ASSERT_EQ(list.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(list[i].x, want[i].x, 1e-4);
        EXPECT_NEAR(list[i].y, want[i].y, 1e-4);
    }
}

// A shrinking pitch stops at 1 % of the pitch with message 3954, once per
// contour, and the whole run is written to the layer.
TEST_F(Rhinestones, ShrinkingPitchIsHeldWithOneMessage) {
    TRhinestoneParams p = ReadRhinestoneParams();
    p.growth = 0.5f;
    // The held gap is only 0.02. The minimum distance has to be below it, or the stones of the
    // shrunk part would count as too close to each other.
    p.minDistance = 0.001f;
    test::WriteRecordFile(RunPath("src.tmp"), {MakeRecord(11, 0, 0), MakeRecord(10, 10, 0)});
    // The layer starts empty, so all records read back come from this one run.
    test::WriteRecordFile(RunPath("Layer3.TMP"), {});
    PlaceStonesAlongFile(p, "src.tmp", "Layer3.TMP");
    const std::vector<StoneXY> s = LayerStones(test::ReadRecordFile(RunPath("Layer3.TMP")));
    ASSERT_GT(s.size(), 200u);
    // The gaps are 2, 1.5, 1 and 0.5. The next would be 0 and the row would never reach its end,
    // so the gap is held at 1 % of 2, which is 0.02, from x = 5 on. The remaining 5 units take
    // about 250 stones, hence the check for more than 200.
    const std::vector<double> first = {0, 2, 3.5, 4.5, 5.0, 5.02, 5.04};
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_NEAR(s[i].x, first[i], 1e-4) << i;
    EXPECT_NEAR(s.back().x - s[s.size() - 2].x, 0.02, 1e-4);
    EXPECT_LE(s.back().x, 10.0 + 1e-4);
    int shown = 0;
    // Counts the boxes that contain the text. The gap is held for some 250 steps, yet the contour
    // may report it just once.
    for (const std::string& t : boxes_.Texts()) shown += t.find(StoneText(kMsgStonePitchShrunk)) != std::string::npos;
    EXPECT_EQ(shown, 1);
    // Every pair is written as a move-to and a line-to at the stone, value 0.
    const Recs recs = test::ReadRecordFile(RunPath("Layer3.TMP"));
    ASSERT_EQ(recs.size(), 2 * s.size());
    for (std::size_t i = 0; i < recs.size(); i += 2) {
        EXPECT_EQ(recs[i].kind, 11);
        EXPECT_EQ(recs[i + 1].kind, 10);
        // The unary plus hands the macro a value instead of a reference to the record's field. The
        // comparison is exact because both records of a stone must carry the same coordinates.
        EXPECT_EQ(+recs[i].x, +recs[i + 1].x);
        EXPECT_EQ(+recs[i].y, +recs[i + 1].y);
        EXPECT_EQ(+recs[i].value, 0.0f);
        EXPECT_EQ(+recs[i + 1].value, 0.0f);
    }
}

// A run never holds more than 200,000 stones: three long lines at the
// smallest pitch fill the list, the rest is dropped with one message.
TEST_F(Rhinestones, StoneListIsCappedWithOneMessage) {
    TRhinestoneParams p = ReadRhinestoneParams();
    // At this pitch each line of length 10000 takes about 100,000 stones, so the first two lines
    // use up the limit.
    p.pitch = 0.1f;
    p.minDistance = 0.05f;
    p.countRule = 0;
    p.growth = 1;
    test::WriteRecordFile(RunPath("lines.tmp"), {MakeRecord(11, 0, 0), MakeRecord(10, 10000, 0), MakeRecord(11, 0, 5),
                                                 MakeRecord(10, 10000, 5), MakeRecord(11, 0, 9),
                                                 MakeRecord(10, 10000, 9)});
    test::WriteRecordFile(RunPath("Layer11.TMP"), {});
    PlaceStonesAlongFile(p, "lines.tmp", "Layer11.TMP");
    const std::vector<StoneXY> s = LayerStones(test::ReadRecordFile(RunPath("Layer11.TMP")));
    ASSERT_EQ(s.size(), kStoneListMax);
    // The last stone lies on the second line, y = 5. The third line at y = 9 gets none, so the
    // list keeps the first stones in file order.
    EXPECT_NEAR(s.back().y, 5.0, 1e-6);
    int shown = 0;
    for (const std::string& t : boxes_.Texts()) shown += t.find(StoneText(kMsgStoneListFull)) != std::string::npos;
    EXPECT_EQ(shown, 1);
}

// Of two close stones the later is kept; removed stones still count.
TEST_F(Rhinestones, CloseStonesLeaveTheLaterOne) {
    // A weight of -1 marks a removed stone; the entries stay where they are, so the indexes can be
    // compared one by one. At 1.0 the stone at 0 falls to the one at 0.5, those at 3 and 3.4 fall
    // to later neighbours and 3.8 stays. Of the two equal stones at (9, 9) the second stays.
    TStoneList l = {{0, 0, 1}, {0.5f, 0, 1}, {3, 0, 1}, {3.4f, 0, 1}, {3.8f, 0, 1}, {9, 9, 1}, {9, 9, 1}};
    RemoveCloseStones(l, i32(l.size()), 1.0f);
    const std::vector<f32> want = {-1, 1, -1, -1, 1, -1, 1};
    for (std::size_t i = 0; i < l.size(); ++i) EXPECT_EQ(l[i].weight, want[i]) << i;

    // The buckets give the pairwise rule's result on a scattered run.
    TStoneList big;
    // A fixed seed gives the same scattered stones on every run, so a mismatch can be repeated.
    SetRandomSeed(17);
    for (int i = 0; i < 3000; ++i) big.push_back({f32(NextRandomUnit() * 60), f32(NextRandomUnit() * 40), 1});
    TStoneList pairwise = big;
    // The plain form of the rule: a stone falls as soon as any later stone is closer than the
    // distance. The weight of that later stone is not looked at, which is how removed stones still
    // count. The comparison is strict, so stones at exactly the distance both stay.
    for (std::size_t i = 0; i + 1 < pairwise.size(); ++i)
        for (std::size_t j = i + 1; j < pairwise.size(); ++j) {
            const double dx = double(pairwise[j].x) - pairwise[i].x, dy = double(pairwise[j].y) - pairwise[i].y;
            if (dx * dx + dy * dy < 1.3 * 1.3) {
                pairwise[i].weight = -1;
                break;
            }
        }
    RemoveCloseStones(big, i32(big.size()), 1.3f);
    for (std::size_t i = 0; i < big.size(); ++i) ASSERT_EQ(big[i].weight, pairwise[i].weight) << i;

    // The full list of 200,000 stones ends in well under a few seconds.
    TStoneList full;
    // A grid of 500 by 400 stones, 0.8 apart. Each stone but the last has a later neighbour within
    // 1.0, to its right or, at the end of a row, in the next row. So the first must be removed and
    // the last, with no later stone, must stay.
    for (int i = 0; i < 200000; ++i) full.push_back({f32(i % 500) * 0.8f, f32(i / 500) * 0.8f, 1});
    const auto t0 = std::chrono::steady_clock::now();
    RemoveCloseStones(full, i32(full.size()), 1.0f);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_LT(s, 5.0);
    EXPECT_EQ(full.back().weight, 1.0f);
    EXPECT_EQ(full.front().weight, -1.0f);
}

TEST_F(Rhinestones, RasterWithoutSeedIsAPlainGrid) {
    const Recs square = StoneRing(test::ClipRect(0, 0, 10, 10));
    test::WriteRecordFile(RunPath("area.tmp"), square);
    test::WriteRecordFile(RunPath("Layer4.TMP"), {});
    TRhinestoneParams p = ReadRhinestoneParams();
    p.pitch = 2;
    p.rowPitch = 2;
    p.growth = 1;
    p.yFactor = 1;
    p.angle = 0;
    p.seed = 0;
    p.outline = 'N';
    // The distance is below the grid step of 2, so the removal takes no stone and all 25 grid
    // points inside the area are left.
    p.minDistance = 1.5f;
    RasterStonesInArea(p, "area.tmp", "Layer4.TMP");
    const std::vector<StoneXY> s = LayerStones(test::ReadRecordFile(RunPath("Layer4.TMP")));
    ASSERT_EQ(s.size(), 25u);
    for (std::size_t i = 0; i < 25; ++i) {
        // The rows run from the top down and each from left to right, starting half a pitch inside
        // the area. Stone 7 is the third of the second row: x = 1 + 2 * 2 = 5, y = 9 - 2 = 7.
        EXPECT_NEAR(s[i].x, 1 + 2 * double(i % 5), 1e-5) << i;
        EXPECT_NEAR(s[i].y, 9 - 2 * double(i / 5), 1e-5) << i;
    }
    // The raster itself also holds the row y = -1 and the points x = 11.
    TStoneNotes notes;
    TExtent2D e{};
    e.min = TQ2RRecord{1, 0, 0};
    e.max = TQ2RRecord{5, 10, 10};
    const Recs raster = BuildStoneRaster(e, 2, 2, 1, 1, 0, 0, notes);
    // Six columns, x = 1 to 11, by six rows, y = 9 to -1. Of these 36 points 11 lie outside the
    // square, which leaves the 25 stones found in the layer above.
    EXPECT_EQ(raster.size(), 36u);
    EXPECT_NEAR(raster.back().x, 11, 1e-6);
    EXPECT_NEAR(raster.back().y, -1, 1e-6);
    // A shrinking step cannot make a row endless: the raster stops full.
    const Recs shrinking = BuildStoneRaster(e, 2, 2, 0.5f, 1, 0, 0, notes);
    EXPECT_EQ(shrinking.size(), kStoneRasterMax);
    EXPECT_TRUE(notes.listFull);
}

TEST_F(Rhinestones, SeededRasterRepeatsAndStaysInsideTheArea) {
    // An L-shaped area with a square hole.
    Recs area = StoneRing({{0, 0}, {40, 0}, {40, 15}, {15, 15}, {15, 30}, {0, 30}});
    const Recs hole = StoneRing(test::ClipRect(4, 4, 10, 10));
    area.insert(area.end(), hole.begin(), hole.end());
    test::WriteRecordFile(RunPath("area.tmp"), area);
    TRhinestoneParams p = ReadRhinestoneParams();
    p.pitch = 2.5f;
    p.rowPitch = 2.2f;
    p.growth = 0.8f;
    p.yFactor = 0.7f;
    p.angle = 30;
    p.seed = 7;
    p.outline = 'J';
    p.countRule = 1;
    p.minDistance = 1.6f;
    std::vector<Recs> runs;
    // The first two runs share a seed and must match byte for byte; the third has another seed and
    // must differ.
    for (i16 seed : {i16(7), i16(7), i16(8)}) {
        p.seed = seed;
        test::WriteRecordFile(RunPath("Layer5.TMP"), {});
        RasterStonesInArea(p, "area.tmp", "Layer5.TMP");
        runs.push_back(test::ReadRecordFile(RunPath("Layer5.TMP")));
    }
    // Two empty layers would also be equal, so the runs must first hold a fair number of records.
    ASSERT_GT(runs[0].size(), 100u);
    ASSERT_EQ(runs[0].size(), runs[1].size());
    EXPECT_EQ(test::BytesOfRecords(runs[0]), test::BytesOfRecords(runs[1]));
    EXPECT_NE(test::BytesOfRecords(runs[0]), test::BytesOfRecords(runs[2]));
    int n = 0, outside = 0;
    double closest = 0;
    // The layer file still holds the last run, the one with seed 8. The count is therefore
    // compared with runs[2], at two records per stone.
    Oracle("area.tmp", "Layer5.TMP", 0.0, p.minDistance, n, outside, closest);
    EXPECT_EQ(n, int(runs[2].size() / 2));
    EXPECT_EQ(outside, 0);
    EXPECT_GE(closest, p.minDistance - 1e-4);
}

// Rows and rings inside areas: every stone inside the area shrunk by the
// edge distance (the stone radius here), none closer than d; the outline
// flag alone decides whether stones sit on the shrunk outline.
TEST_F(Rhinestones, RowsAndRingsInsideTheShrunkArea) {
    Recs area = StoneRing(test::ClipRect(0, 0, 30, 20));
    const Recs hole = StoneRing(test::ClipCircle(20, 10, 4, 48, false));
    area.insert(area.end(), hole.begin(), hole.end());
    struct Case {
        i16 kind;
        u8 outline;
    };
    for (const Case c : {Case{2, 'N'}, Case{2, 'J'}, Case{3, 'N'}, Case{3, 'J'}}) {
        SCOPED_TRACE(testing::Message() << "fill " << c.kind << " outline " << char(c.outline));
        // PrepareStoneArea is given no file names: it works from kStoneInputFile, and its lines
        // are then taken from kStoneLinesFile. The oracle has its own copy of the area, so its
        // answer does not depend on what happens to the input file.
        test::WriteRecordFile(RunPath(kStoneInputFile), area);
        test::WriteRecordFile(RunPath("area.tmp"), area);
        test::WriteRecordFile(RunPath("Layer6.TMP"), {});
        TRhinestoneParams p = ReadRhinestoneParams();
        p.fillKind = c.kind;
        p.outline = c.outline;
        p.edgeDistance = 1.0f;
        p.angle = 45;
        p.pitch = 2.5f;
        p.minDistance = 2.0f;
        p.countRule = 1;
        CamError = 0;
        // This has to run before the placement, which follows the lines it prepares for the
        // current fill kind and outline flag.
        PrepareStoneArea(p);
        EXPECT_EQ(CamError, 0);
        PlaceStonesAlongFile(p, kStoneLinesFile, "Layer6.TMP");
        int n = 0, outside = 0;
        double closest = 0;
        // The inset equals edgeDistance, so the script measures against the rectangle from (1, 1)
        // to (29, 19) and the hole widened by 1.
        Oracle("area.tmp", "Layer6.TMP", 1.0, p.minDistance, n, outside, closest);
        EXPECT_GT(n, 25);
        EXPECT_EQ(outside, 0);
        EXPECT_GE(closest, p.minDistance - 1e-4);
        // Stones on the shrunk outline of the rectangle's long sides.
        int onOutline = 0;
        for (const StoneXY& s : LayerStones(test::ReadRecordFile(RunPath("Layer6.TMP"))))
            if (s.x > 3 && s.x < 27 && (std::fabs(s.y - 1) < 0.02 || std::fabs(s.y - 19) < 0.02)) ++onOutline;
        // Outline stones come first in the list, so row stones close to
        // them win; some remain on the outline all the same.
        if (c.outline == 'J') {
            EXPECT_GE(onOutline, 1);
        } else if (c.kind == 2) {
            EXPECT_EQ(onOutline, 0);
        }
    }
}

TEST_F(Rhinestones, PatternsClippedToTheArea) {
    Recs area = StoneRing(test::ClipCircle(0, 0, 15, 64));
    // The hole's edges lie at 2.6, while the check below uses 2.59. Stones set on the hole's
    // outline therefore pass, and only those truly inside the hole fail.
    const Recs hole = StoneRing(test::ClipRect(-2.6, -2.6, 2.6, 2.6));
    area.insert(area.end(), hole.begin(), hole.end());
    test::WriteRecordFile(RunPath("area.tmp"), area);
    for (i16 kind : {i16(1), i16(2), i16(3)}) {
        for (u8 outline : {u8('N'), u8('J')}) {
            SCOPED_TRACE(testing::Message() << "pattern " << kind << " outline " << char(outline));
            TRhinestoneParams p = ReadRhinestoneParams();
            p.patternKind = kind;
            p.rowPitch = 3;
            p.pitch = 2;
            p.minDistance = 1.5f;
            p.countRule = 1;
            p.outline = outline;
            test::WriteRecordFile(RunPath("Layer7.TMP"), {});
            // The pattern lines go to kStoneLinesFile, already clipped to the area, and the
            // placement reads them from there. The result is fatal when false, since the placement
            // would otherwise work on lines from an earlier case.
            ASSERT_TRUE(BuildStonePattern(p, 0, 0, "area.tmp", kStoneLinesFile));
            PlaceStonesAlongFile(p, kStoneLinesFile, "Layer7.TMP");
            int n = 0, outside = 0;
            double closest = 0;
            Oracle("area.tmp", "Layer7.TMP", 0.0, p.minDistance, n, outside, closest);
            EXPECT_GT(n, 30);
            EXPECT_EQ(outside, 0);
            EXPECT_GE(closest, p.minDistance - 1e-4);
            // No stone inside the hole.
            for (const StoneXY& s : LayerStones(test::ReadRecordFile(RunPath("Layer7.TMP"))))
                EXPECT_FALSE(std::fabs(s.x) < 2.59 && std::fabs(s.y) < 2.59) << s.x << " " << s.y;
        }
    }
    // An area of fewer than 2 records gives no lines.
    test::WriteRecordFile(RunPath("one.tmp"), {MakeRecord(11, 0, 0)});
    EXPECT_FALSE(BuildStonePattern(ReadRhinestoneParams(), 0, 0, "one.tmp", kStoneLinesFile));
}

TEST_F(Rhinestones, ExtentAndRecordRotation) {
    TExtent2D e{};
    e.min = TQ2RRecord{1, 0, 0};
    e.max = TQ2RRecord{5, 10, 10};
    TExtent2D g = e;
    GrowAndRotateExtent(g, 0.0, 1.0);
    EXPECT_FLOAT_EQ(g.min.x, -1);
    EXPECT_FLOAT_EQ(g.max.y, 11);
    // The extent is changed in place, so the second case needs a new copy of the original.
    g = e;
    GrowAndRotateExtent(g, kPi / 4, 1.0);
    // The half side grows from 5 to 6. Turned by 45 degrees, the square reaches 6 * sqrt(2), about
    // 8.49, from its centre (5, 5), which gives -3.49 at the left and 13.49 at the top.
    EXPECT_NEAR(g.min.x, 5 - 6 * std::sqrt(2.0), 1e-4);
    EXPECT_NEAR(g.max.y, 5 + 6 * std::sqrt(2.0), 1e-4);
    Recs r = {MakeRecord(10, 2, 0), MakeRecord(150, 2, 0), MakeRecord(27, 1, 1, 3), MakeRecord(11, 1, 0)};
    // A quarter turn about (1, 0) takes (2, 0) to (1, 1) and (1, 1) to (0, 0). The kind 150 record
    // keeps its coordinates, the value of the kind 27 record is not touched, and the point at the
    // centre stays.
    RotateRecordArray(r.data(), i32(r.size()), MakeRecord(10, 1, 0), kPi / 2);
    EXPECT_NEAR(r[0].x, 1, 1e-6);
    EXPECT_NEAR(r[0].y, 1, 1e-6);
    EXPECT_EQ(+r[1].x, 2.0f);
    EXPECT_NEAR(r[2].x, 0, 1e-6);
    EXPECT_NEAR(r[2].y, 0, 1e-6);
    EXPECT_EQ(+r[2].value, 3.0f);
    EXPECT_NEAR(r[3].x, 1, 1e-6);
    // The program's generator: state x 134775813 + 1.
    SetRandomSeed(1);
    // From state 1 the next state is 1 * 134775813 + 1 = 134775814, and the number returned is
    // that state divided by 2 to the power 32. The new state stays in RandomState for the next
    // call.
    EXPECT_DOUBLE_EQ(NextRandomUnit(), 134775814.0 / 4294967296.0);
    EXPECT_EQ(RandomState, 134775814u);
}

// ---- Stone layers -----------------------------------------------------------

Recs StonePairs(const std::vector<StoneXY>& s) {
    // Builds the same pairs of move-to and line-to that the placement writes, so the conversions
    // can be tested without running a layout first.
    Recs r;
    for (const StoneXY& p : s) {
        r.push_back(MakeRecord(11, f32(p.x), f32(p.y)));
        r.push_back(MakeRecord(10, f32(p.x), f32(p.y)));
    }
    return r;
}

TEST_F(Rhinestones, OnlyStoneLayersAreConverted) {
    const Recs stones = StonePairs({{1, 2}, {5, 5}});
    EXPECT_TRUE(RecordsHoldOnlyStones(stones.data(), i32(stones.size())));
    const Recs line = {MakeRecord(11, 0, 0), MakeRecord(10, 5, 0)};
    EXPECT_FALSE(RecordsHoldOnlyStones(line.data(), i32(line.size())));
    // A line after the first 1000 records is found as well.
    std::vector<StoneXY> many;
    // 700 stones make 1400 records, so the line added after them starts well behind the first
    // 1000.
    for (int i = 0; i < 700; ++i) many.push_back({double(i), 1});
    Recs late = StonePairs(many);
    late.insert(late.end(), line.begin(), line.end());
    test::WriteRecordFile(RunPath("Layer8.TMP"), late);
    EXPECT_FALSE(FileHoldsOnlyPoints("Layer8.TMP"));
    // The pair after the header is a proper stone, but a single record of another kind is enough
    // for the answer to be no.
    const Recs header = {MakeRecord(1, 0, 0), MakeRecord(11, 1, 1), MakeRecord(10, 1, 1)};
    EXPECT_FALSE(RecordsHoldOnlyStones(header.data(), i32(header.size())));
}

TEST_F(Rhinestones, StonesBecomeCircles) {
    const std::vector<StoneXY> s = {{10, 10}, {20, 15}, {-5, 3}};
    test::WriteRecordFile(RunPath("Layer9.TMP"), StonePairs(s));
    // The layer is converted in place: Layer9.TMP holds the stones before the call and the circles
    // after it.
    ASSERT_TRUE(StonesToCircles(9, 2.0f));
    const Recs out = test::ReadRecordFile(RunPath("Layer9.TMP"));
    std::vector<Recs> circles;
    for (const TVectorRecord& r : out) {
        // Each move-to opens a new circle. The check after it makes sure the file begins with one,
        // since back() on an empty list is undefined.
        if (r.kind == 11) circles.emplace_back();
        ASSERT_FALSE(circles.empty());
        circles.back().push_back(r);
    }
    ASSERT_EQ(circles.size(), 3u);
    // The record count kept for the layer must follow the rewritten file, which is longer than the
    // six records of the three stones.
    EXPECT_EQ(LayerRecordCounts[9], i64(out.size()));
    for (std::size_t k = 0; k < 3; ++k) {
        const Recs& c = circles[k];
        ASSERT_GT(c.size(), 8u);
        // Diameter 2 gives radius 1, and each circle starts at the point to the right of its
        // stone. The circles come in the order of the stones.
        EXPECT_NEAR(c.front().x, s[k].x + 1, 1e-5);
        EXPECT_NEAR(c.front().y, s[k].y, 1e-5);
        EXPECT_NEAR(c.back().x, c.front().x, 1e-3);
        EXPECT_NEAR(c.back().y, c.front().y, 1e-3);
        for (const TVectorRecord& r : c) {
            EXPECT_NEAR(std::hypot(r.x - s[k].x, r.y - s[k].y), 1.0, 1e-4);
            if (&r != &c.front()) {
                EXPECT_EQ(r.kind, 10);
            }
        }
    }
}

// The tool: FrS as its cut (ToolWidthAtDepth of a cylinder), 2 mm deep.
TToolRecord StoneTool(f32 width) {
    TToolRecord t{};
    // The general setup comes first; the assignments after it put the values of this test over
    // whatever it has set.
    InitToolRecord(t, 3);
    t.FrS = width;
    t.SnR = 5;
    t.FWi = 0;
    t.FrK = 0;
    t.FEt = 2;
    t.Smx = 1;
    t.BrZ = 0.5f;
    t.Sof = 0;
    t.WSt = 1;
    return t;
}

TEST_F(Rhinestones, HoleCyclesPeckOrMillByTheToolWidth) {
    PutTool(StoneTool(1.0f), 4);
    const std::vector<StoneXY> s = {{30, 20}, {50, 20}, {40, 35}};
    struct Case {
        f32 diameter;
        double radius;  // the largest distance of the block's points from their stone
        bool message;
    };
    // The expected radii show that FrS = 1 counts as a radius. Diameter 6 leaves 6 / 2 - 1 = 2 for
    // the tool's path around the stone, diameter 2 leaves 0 and the tool goes down at the centre.
    // At diameter 1 the tool is too wide; it still goes down at the centre, but with a message.
    for (const Case c : {Case{2.0f, 0.0, false}, Case{6.0f, 2.0, false}, Case{1.0f, 0.0, true}}) {
        SCOPED_TRACE(c.diameter);
        boxes_.Clear();
        // The conversion replaces the stones in the layer, so each case has to write them again.
        test::WriteRecordFile(RunPath("Layer10.TMP"), StonePairs(s));
        ASSERT_TRUE(StonesToHoleCycles(10, 4, c.diameter));
        const Recs out = test::ReadRecordFile(RunPath("Layer10.TMP"));
        ASSERT_GT(out.size(), 13u);
        // One block: the header's extent is the work area.
        EXPECT_EQ(out[0].kind, 1);
        EXPECT_EQ(+out[0].x, 0.0f);
        EXPECT_EQ(out[1].kind, 5);
        EXPECT_EQ(+out[1].x, 200.0f);
        EXPECT_EQ(+out[1].y, 100.0f);
        EXPECT_EQ(out.back().kind, 9);
        int blocks = 0;
        for (const TVectorRecord& r : out) blocks += r.kind == 9;
        EXPECT_EQ(blocks, 1);
        std::vector<double> far(s.size(), 0.0);
        double deepest = 0;
        // Starts behind the first 12 records, so the block's opening does not enter the distances,
        // and stops before the closing kind 9 record.
        for (std::size_t i = 12; i + 1 < out.size(); ++i) {
            const TVectorRecord& r = out[i];
            if (r.kind != 10 && r.kind != 11 && r.kind != 12 && r.kind != 27) continue;
            // Each point is assigned to its nearest stone. The stones are at least 18 apart and
            // the paths reach only 2 from them, so the assignment is clear.
            std::size_t k = 0;
            for (std::size_t j = 1; j < s.size(); ++j)
                if (std::hypot(r.x - s[j].x, r.y - s[j].y) < std::hypot(r.x - s[k].x, r.y - s[k].y)) k = j;
            far[k] = std::max(far[k], std::hypot(r.x - s[k].x, r.y - s[k].y));
            if (r.kind == 12 || r.kind == 27) deepest = std::max(deepest, std::fabs(double(r.value)));
        }
        for (double f : far) EXPECT_NEAR(f, c.radius, 2e-3);
        EXPECT_NEAR(deepest, 2.0, 1e-4);
        int shown = 0;
        for (const std::string& t : boxes_.Texts()) shown += t.find(StoneText(kMsgToolWiderThanHole)) != std::string::npos;
        // There are three stones in the layer, but the message may come only once for the whole
        // run.
        EXPECT_EQ(shown, c.message ? 1 : 0);
    }
}

}  // namespace rhinestones
}  // namespace
}  // namespace quor
