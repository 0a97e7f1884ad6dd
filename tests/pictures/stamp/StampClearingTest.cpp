// Clearing of a stamp job: the methods' step arithmetic (band passes, line
// spacing, offset step), the method 'K' that only empties, unknown letters,
// merging of the point records, and the path services beside it (groups,
// refinement, levels with and without ramps, contours at a depth).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/LayerFiles.h"
#include "pictures/stamp/StampClearing.h"
#include "pictures/stamp/StampPaths.h"
#include "pictures/stamp/StampTestSupport.h"
#include "support/Fixture.h"

namespace quor::test {
namespace {

// The fixture holds the tool rows and path settings that Clear hands to ClearStampArea. SetUp
// builds both anew, so a test can change settings without touching the next one.
class StampClearing : public RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        CamError = 0;
        // All rows are emptied first, so that row 0 with slot 1 is the only tool the job can find.
        for (TStampTool& t : tools) t = EmptyCorrectionToolRow();
        tools[0].slot = 1;
        tools[0].FrS = 0.5f;
        tools[0].effectiveWidth = 1.0f;
        settings = StampPathParams();
    }
    // Only the method letter varies here. The tests judge the outcome by CamError and by the files
    // WLayer10.TMP and WLayer0.TMP.
    void Clear(char method) {
        ClearStampArea(tools, settings, TExtent2D{}, LayoutLimits, "", 'E', method, 1, 0.0f, 0.1f, 1.0f, 0.0f, 0);
    }
    TStampTool tools[kStampTools];
    TPathParams settings{};
};

TEST_F(StampClearing, BandSplitsIntoWholePasses) {
    // In the working rows the pass count is band / a rounded down, and the band is then shared
    // evenly, so the resulting step is never smaller than a.
    const struct {
        f32 band, a;
        bool work;
        i32 passes, error;
        f32 step;
    } cases[] = {
        {1.0f, 1.0f, true, 1, 0, 1.0f},    // exactly one step: one pass
        {2.5f, 1.0f, true, 2, 0, 1.25f},   // 2.5 steps: two passes of 1.25
        {3.0f, 1.0f, true, 3, 0, 1.0f},
        {0.5f, 1.0f, false, 0, 105, 0.0f},  // narrower than one step
        {0.0f, 1.0f, false, 0, 0, 0.0f},    // no band: nothing, no error
        {2.0f, 0.005f, false, 0, 0, 0.0f},  // step below 0.01: nothing
    };
    for (const auto& c : cases) {
        // A fresh result for each case, so that values left from an earlier row cannot satisfy the
        // checks.
        TBandSplit s;
        EXPECT_EQ(SplitStampBand(c.band, c.a, s), c.work) << c.band << "/" << c.a;
        EXPECT_EQ(s.passes, c.passes) << c.band;
        EXPECT_EQ(s.error, c.error) << c.band;
        // The step is compared only when there is work; the 0.0 in the refused rows is filler.
        if (c.work) {
            EXPECT_NEAR(s.step, c.step, 1e-6) << c.band;
        }
    }
}

TEST_F(StampClearing, SpacingAndStepFollowTheOverlaps) {
    // The overlap is a percentage of twice the value passed: 2 x 0.4 x (1 - 0 / 100) = 0.8, and
    // with 50 it is 0.4.
    settings.ÜZ = 0.0f;
    EXPECT_FLOAT_EQ(StampLineSpacing(settings, 0.4f), 0.8f);  // two tips
    settings.ÜZ = 50.0f;
    EXPECT_FLOAT_EQ(StampLineSpacing(settings, 0.4f), 0.4f);  // one tip
    // Here the percentage comes off the width itself: (1 - 10 / 100) x 1.0 = 0.9.
    settings.ÜO = 10.0f;
    EXPECT_FLOAT_EQ(StampOffsetStep(settings, 1.0f), 0.9f);
}

TEST_F(StampClearing, NoClearingEmptiesTheLayerAndMergesNothing) {
    settings.flag28 = 1;  // merging on, in both directions
    const std::vector<TVectorRecord> layer0 = {MakeRecord(11, 0, 0), MakeRecord(10, 5, 0), MakeRecord(10, 5, 5)};
    for (u8 target : {u8(0), u8(1)}) {
        settings.AZ = target;
        PutStampRecords(RunPath("WLayer0.TMP"), layer0);
        // Old records must be there beforehand, or the empty check would prove nothing. Had they
        // been merged before the emptying, layer 0 would hold 3 + 2 = 5 records.
        PutStampRecords(RunPath("WLayer10.TMP"), {MakeRecord(11, 1, 1), MakeRecord(10, 2, 2)});
        Clear('K');
        EXPECT_EQ(CamError, 0);
        EXPECT_TRUE(GetStampRecords(RunPath("WLayer10.TMP")).empty());
        EXPECT_EQ(GetStampRecords(RunPath("WLayer0.TMP")).size(), layer0.size());
    }
}

TEST_F(StampClearing, UnknownLetterIsRefusedWithoutWriting) {
    for (char m : {'X', 'k', '\0', 'E'}) {
        // Reset in each round, since a 9999 left by the previous letter would pass the check.
        CamError = 0;
        Clear(m);
        EXPECT_EQ(CamError, 9999) << m;
        // Even an empty file fails this check: the letter has to be refused before the layer is
        // created.
        EXPECT_FALSE(Exists(RunPath("WLayer10.TMP"))) << m;
    }
}

TEST_F(StampClearing, MergingMovesThePointRecordsOnly) {
    const TVectorRecord header = MakeRecord(150, 1, 2, 3);
    PutStampRecords(RunPath("A.TMP"), {header, MakeRecord(11, 0, 0), MakeRecord(12, 1, 0, 0.5f), MakeRecord(9, 0, 0),
                                       MakeRecord(10, 2, 0)});
    PutStampRecords(RunPath("B.TMP"), {header});
    AppendPointRecords("A.TMP", "B.TMP");
    const std::vector<TVectorRecord> b = GetStampRecords(RunPath("B.TMP"));
    // The header already in B plus the records of kinds 11, 12 and 10 from A. A's own header (150)
    // and the record of kind 9 stay out.
    ASSERT_EQ(b.size(), 4u);
    EXPECT_EQ(b[0].kind, 150);
    EXPECT_EQ(b[1].kind, 11);
    EXPECT_EQ(b[2].kind, 12);
    EXPECT_EQ(b[3].kind, 10);
    AppendPointRecords("Missing.TMP", "B.TMP");  // nothing to append
    EXPECT_EQ(GetStampRecords(RunPath("B.TMP")).size(), 4u);
}

TEST_F(StampClearing, RefinementLevelOneKeepsTheFile) {
    const std::vector<TVectorRecord> square = {MakeRecord(11, 0, 0), MakeRecord(10, 4, 0), MakeRecord(10, 4, 4),
                                               MakeRecord(10, 0, 0)};
    PutStampRecords(RunPath("R.TMP"), square);
    RefineContours("R.TMP", 1, 1, -1);
    EXPECT_EQ(GetStampRecords(RunPath("R.TMP")).size(), square.size());
    RefineContours("R.TMP", 1, 4, -1);
    const std::vector<TVectorRecord> r = GetStampRecords(RunPath("R.TMP"));
    // The opening record stays, and each of the three segments becomes four: 1 + 3 x 4 = 13. The
    // first segment is 4 long, so its new points lie at x = 1 and x = 2.
    ASSERT_EQ(r.size(), 1u + 3u * 4u);
    EXPECT_FLOAT_EQ(r[1].x, 1.0f);
    EXPECT_FLOAT_EQ(r[2].x, 2.0f);
    EXPECT_EQ(r[4].kind, 10);
}

TEST_F(StampClearing, LevelsWithoutRampsKeepEveryPointAtTheDepth) {
    std::vector<TVectorRecord> level;
    AddPolygon(level, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    const std::vector<TVectorRecord> flat = LevelWithRamps(level, 2.0f, 3.0f, 90.0f);
    ASSERT_EQ(flat.size(), level.size());
    // Starts at 1 because record 0 is the opening move, whose value is not tested.
    for (std::size_t i = 1; i < flat.size(); ++i) EXPECT_FLOAT_EQ(flat[i].value, 3.0f);
    // 45 degrees: the drop of 1 mm is taken along the first millimetre, then
    // the whole square at the depth and back to where the ramp ended.
    const std::vector<TVectorRecord> ramp = LevelWithRamps(level, 2.0f, 3.0f, 45.0f);
    // The ramp's end is an extra point on the first edge and is passed again at the close, hence
    // at least 5 + 2 = 7 records.
    ASSERT_GE(ramp.size(), flat.size() + 2);
    EXPECT_EQ(ramp[0].kind, 11);
    EXPECT_FLOAT_EQ(ramp[1].value, 2.0f);
    EXPECT_NEAR(ramp[2].x, 1.0f, 1e-5);
    EXPECT_NEAR(ramp[2].value, 3.0f, 1e-5);
    for (std::size_t i = 2; i < ramp.size(); ++i) EXPECT_NEAR(ramp[i].value, 3.0f, 1e-5) << i;
    // The path has to run past its start by the length of the ramp; stopping at (0, 0) would leave
    // the sloped first millimetre above the full depth.
    EXPECT_NEAR(ramp.back().x, 1.0f, 1e-5);
    EXPECT_NEAR(ramp.back().y, 0.0f, 1e-5);
}

TEST_F(StampClearing, ContoursAtDepthOpenWithAMoveAndSkipRepeats) {
    const std::vector<TVectorRecord> c = {MakeRecord(11, 0, 0), MakeRecord(10, 1, 0), MakeRecord(10, 1.0004f, 0),
                                          MakeRecord(10, 1, 1)};
    const std::vector<TVectorRecord> out = ContoursAtDepth(c, 0.7f);
    // Four in and four out, but not the same four: the first point yields a move at 0 and a point
    // at 0.7, while the point only 0.0004 from its predecessor is dropped.
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].kind, 11);
    EXPECT_FLOAT_EQ(out[0].value, 0.0f);
    EXPECT_EQ(out[1].kind, 12);
    EXPECT_FLOAT_EQ(out[1].value, 0.7f);
    EXPECT_FLOAT_EQ(out[3].y, 1.0f);
}

TEST_F(StampClearing, GroupsComeOutOneByOne) {
    std::vector<TVectorRecord> sorted;
    AddPolygon(sorted, {{1, 1}, {2, 1}, {2, 2}});
    AddPolygon(sorted, {{0, 0}, {5, 0}, {5, 5}, {0, 5}});
    // A record of kind 128 ends a group; it is not copied into the group file.
    sorted.push_back(MakeRecord(128, 0, 0));
    AddPolygon(sorted, {{10, 0}, {15, 0}, {15, 5}});
    sorted.push_back(MakeRecord(128, 0, 0));
    PutStampRecords(RunPath("S.TMP"), sorted);
    // The read position is carried from call to call, so it starts at 0 and goes back in
    // unchanged.
    i32 position = 0;
    bool enclosing = false;
    ASSERT_TRUE(NextContourGroup("S.TMP", "G.TMP", position, enclosing));
    // Triangle and square with their closing points: 4 + 5 = 9. The square surrounds the triangle
    // although it comes second, and that sets enclosing.
    EXPECT_EQ(GetStampRecords(RunPath("G.TMP")).size(), 9u);
    EXPECT_TRUE(enclosing);
    ASSERT_TRUE(NextContourGroup("S.TMP", "G.TMP", position, enclosing));
    // 4 rather than 13, so G.TMP is replaced by each group and not extended.
    EXPECT_EQ(GetStampRecords(RunPath("G.TMP")).size(), 4u);
    EXPECT_FALSE(NextContourGroup("S.TMP", "G.TMP", position, enclosing));
}

}  // namespace
}  // namespace quor::test
