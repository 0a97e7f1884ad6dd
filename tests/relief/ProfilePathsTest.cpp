// The flank and projection path helpers against independent readings in
// tests/relief/oracles/profile_paths.py: offset polylines against shapely's
// parallel offset (smooth profiles), the flat cut of a sharp peak, the
// short and duplicate cases and a loop behind an inner corner; the
// tool-centre path of a profile against its distance to the profile
// (shapely), the copy for d <= 0, the widening flag, an empty source and a
// profile at negative x; the slope lift against numpy's gradient; the rise
// threshold; the projection's steps and view mark in parameter record 5;
// the parked contours as flat lines; the fuzz test of the offset and the
// flank path over mutated contour files.
// QUOR_PROFILE_FUZZ_CASES sets the number of fuzz cases (default 300).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ProfilePaths.h"
#include "relief/ProjectionContourDisplay.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayerTestSupport.h"
#include "relief/ReliefTestFiles.h"
#include "relief/ReliefToolKit.h"
#include "support/FuzzMutation.h"
#include "support/Headless.h"
#include "toolpath/CorrectionInterface.h"
#include "ui/Palettes.h"

namespace quor {
namespace {

using PpRecs = std::vector<TVectorRecord>;

std::string PpBytes(const PpRecs& r) {
    return std::string(reinterpret_cast<const char*>(r.data()), r.size() * sizeof(TVectorRecord));
}

// The first point becomes the move (kind 11) and the others lines (kind 10), because r is still
// empty only when the first record is made.
PpRecs PpPolyline(const std::vector<std::pair<f32, f32>>& pts) {
    PpRecs r;
    for (const auto& [x, y] : pts) r.push_back(MakeRecord(r.empty() ? 11 : 10, x, y));
    return r;
}

class ProfilePaths : public test::RunDirTest {
protected:
    void SetUp() override {
        test::RunDirTest::SetUp();
        NewParamBlock();
        DefaultAllParams();
    }
    // Damaged contour files can leave an error in CamError and ReliefIoState; both go back to 0
    // before the base class cleans up.
    void TearDown() override {
        CamError = 0;
        ReliefIoState = 0;
        test::RunDirTest::TearDown();
    }
    // Whole records only: a tail shorter than 13 bytes is dropped, which lets the fuzz test load
    // files of any length.
    PpRecs Records(const std::string& name) {
        const std::string b = ReadAll(RunPath(name));
        PpRecs r(b.size() / sizeof(TVectorRecord));
        if (!r.empty()) std::memcpy(r.data(), b.data(), r.size() * sizeof(TVectorRecord));
        return r;
    }
    // The script writes its answer to the file named in its arguments, so args has to name
    // oracle.txt of the run directory as the output. EXPECT is used because a fatal assertion
    // cannot stand in a function that returns a value.
    std::string Oracle(const std::string& args) {
        EXPECT_TRUE(test::RunReliefOracle("profile_paths.py", args));
        return ReadAll(RunPath("oracle.txt"));
    }
};

TEST_F(ProfilePaths, OffsetOfSmoothProfilesIsShapelysParallelOffset) {
    struct Case {
        const char* what;
        f32 distance;
        std::function<f32(f32)> y;
    };
    const Case cases[] = {
        {"a sine arc", 0.3f, [](f32 x) { return 0.5f * std::sin(x); }},
        {"a parabola", 0.2f, [](f32 x) { return 0.25f * x * x; }},
        {"a falling cosine", 0.4f, [](f32 x) { return std::cos(0.7f * x); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<f32, f32>> pts;
        // 41 points at a spacing of 0.075 cover x from 0 to 3. The bends between neighbours are
        // gentle enough that each point gives exactly one offset point.
        for (i32 k = 0; k <= 40; ++k) pts.emplace_back(f32(k) * 0.075f, c.y(f32(k) * 0.075f));
        const PpRecs line = PpPolyline(pts);
        // The offset works in place, so line keeps the original for the oracle and for the
        // comparison of the kinds.
        PpRecs out = line;
        TExtent2D extent{};
        EXPECT_EQ(OffsetPolylinePoints(out, extent, c.distance), 0);
        ASSERT_EQ(out.size(), line.size());
        WriteAll(RunPath("line.raw"), PpBytes(line));
        WriteAll(RunPath("out.raw"), PpBytes(out));
        const std::string worst = Oracle("offset '" + RunPath("line.raw") + "' '" + RunPath("out.raw") + "' " +
                                         std::to_string(c.distance) + " '" + RunPath("oracle.txt") + "'");
        EXPECT_LT(std::stod(worst), 1e-3);
        // Kinds and values of the records stay; the extent is the points'.
        for (std::size_t k = 0; k < out.size(); ++k) EXPECT_EQ(+out[k].kind, +line[k].kind);
        f32 top = -1e9f;
        // The extent has to come from the moved points, not from the source: its upper limit must
        // equal the highest offset y exactly.
        for (const TVectorRecord& r : out) top = std::max(top, f32(r.y));
        EXPECT_EQ(f32(extent.max.y), top);
    }
}

TEST_F(ProfilePaths, OffsetCutsPeaksFlatAndKeepsShortAndLoopingPathsSound) {
    // A sharp peak: flat at the peak's height + d, two points.
    PpRecs peak = PpPolyline({{0, 0}, {1, 2}, {2, 0}});
    TExtent2D extent{};
    // The flat lies at 2 + 0.5 = 2.5. The peak is symmetrical about x = 1, so its two points lie
    // equally far to the left and right and their x add up to 2.
    OffsetPolylinePoints(peak, extent, 0.5f);
    ASSERT_EQ(peak.size(), 4u);
    EXPECT_FLOAT_EQ(f32(peak[1].y), 2.5f);
    EXPECT_FLOAT_EQ(f32(peak[2].y), 2.5f);
    EXPECT_LT(f32(peak[1].x), 1.0f);
    EXPECT_GT(f32(peak[2].x), 1.0f);
    EXPECT_NEAR(f32(peak[1].x) + f32(peak[2].x), 2.0f, 1e-5);
    EXPECT_EQ(+peak[3].kind, 10);
    // A gentle bend: one point.
    PpRecs gentle = PpPolyline({{0, 0}, {1, 0.05f}, {2, 0}});
    // With a rise of only 0.05 over a length of 1 the corner is not cut: three records stay three.
    OffsetPolylinePoints(gentle, extent, 0.5f);
    EXPECT_EQ(gentle.size(), 3u);

    // Two records: nothing. Three with a duplicate: the duplicate goes.
    PpRecs two = PpPolyline({{0, 0}, {1, 1}});
    const PpRecs twoBefore = two;
    OffsetPolylinePoints(two, extent, 0.5f);
    // Compared as bytes, so kinds and values have to stay as well as the coordinates.
    EXPECT_EQ(PpBytes(two), PpBytes(twoBefore));
    PpRecs dup = PpPolyline({{0, 0}, {0, 0}, {1, 1}});
    OffsetPolylinePoints(dup, extent, 0.5f);
    ASSERT_EQ(dup.size(), 2u);
    // Two records are left once the duplicate is gone, and two are not offset. A shift of 0.5
    // across this 45 degree line would have moved x by about 0.35.
    EXPECT_EQ(f32(dup[1].x), 1.0f);

    // A narrow valley with a falling bottom: the offset point of the first
    // inner corner lies right of and below the next one and goes.
    PpRecs valley = PpPolyline({{0, 2}, {1, 0.05f}, {1.2f, 0}, {2.2f, 2}});
    OffsetPolylinePoints(valley, extent, 0.5f);
    // Four records become three, and x has to rise from each record to the next; a loop left in
    // the path would run backwards somewhere.
    ASSERT_EQ(valley.size(), 3u);
    for (std::size_t k = 1; k < valley.size(); ++k) EXPECT_GT(f32(valley[k].x), f32(valley[k - 1].x));
}

TEST_F(ProfilePaths, FlankPathKeepsItsDistanceAboveTheProfile) {
    const PpRecs profile = PpPolyline({{0, 0}, {1, 0.2f}, {2, 0.8f}, {3, 1.0f}, {4, 1.05f}});
    WriteAll(RunPath("FLANK.TMP"), PpBytes(profile));
    // The second round writes to the same PATH.TMP, so the shorter distance is also tested over an
    // existing target.
    for (f32 d : {0.5f, 0.25f}) {
        SCOPED_TRACE(d);
        FlankToToolPath("FLANK.TMP", "PATH.TMP", 0, d);
        ASSERT_FALSE(Records("PATH.TMP").empty());
        const std::string got = Oracle("flank '" + RunPath("FLANK.TMP") + "' '" + RunPath("PATH.TMP") + "' " +
                                       std::to_string(d) + " '" + RunPath("oracle.txt") + "'");
        i32 count = 0;
        double worst = 0, lowest = 0;
        // All three numbers have to be read; with fewer the limits below would be tested against
        // the starting zeros.
        ASSERT_EQ(std::sscanf(got.c_str(), "%d %lf %lf", &count, &worst, &lowest), 3);
        EXPECT_GT(count, 2);
        // worst is held to 0.02, while lowest may not be negative at all: the path may be a little
        // inexact but not on the wrong side.
        EXPECT_LT(worst, 0.02);
        EXPECT_GE(lowest, 0.0);
    }
    // d <= 0: a copy.
    for (f32 d : {0.0f, -1.0f}) {
        FlankToToolPath("FLANK.TMP", "COPY.TMP", 0, d);
        // A byte comparison, so the copy has to keep kinds and values too.
        EXPECT_EQ(ReadAll(RunPath("COPY.TMP")), PpBytes(profile));
    }
    // An empty source: an empty target.
    WriteAll(RunPath("NONE.TMP"), "");
    // The target holds a full profile beforehand, so the test fails if the call merely returns and
    // leaves the old path in place.
    WriteAll(RunPath("OLD.TMP"), PpBytes(profile));
    FlankToToolPath("NONE.TMP", "OLD.TMP", 1, 0.5f);
    EXPECT_EQ(ReadAll(RunPath("OLD.TMP")), "");
    // At negative x the right-most point is the profile's own.
    WriteAll(RunPath("NEG.TMP"), PpBytes(PpPolyline({{-5, 0}, {-3, 0.5f}, {-1, 0.7f}})));
    // The frame file is written on the way to the path and stays behind, which lets the test look
    // at the step in between.
    FlankToToolPath("NEG.TMP", "PATH.TMP", 0, 0.5f);
    const PpRecs frame = Records(kFlankFrameFile);
    ASSERT_EQ(frame.size(), 3u + 5u);
    // The right-most profile point is (-1, 0.7), and -1 + 0.5 = -0.5 at the same height. A search
    // for the largest x that started from 0 would give 0.5 here.
    EXPECT_FLOAT_EQ(f32(frame[5].x), -0.5f);
    EXPECT_FLOAT_EQ(f32(frame[5].y), 0.7f);
}

TEST_F(ProfilePaths, FlankPathWidensLeftOnlyForARisingProfileWithTheFlag) {
    // Rises above its first point (the first point is the lowest).
    const PpRecs rising = PpPolyline({{0, 0}, {1, 0.5f}, {2, 1.2f}, {3, 1.4f}});
    const PpRecs falling = PpPolyline({{0, 1.4f}, {1, 1.2f}, {2, 0.5f}, {3, 0}});
    struct Case {
        const char* what;
        PpRecs profile;
        u8 widen;
        bool leftPart;
    };
    const Case cases[] = {
        {"rising with the flag", rising, 1, true},
        {"rising without the flag", rising, 0, false},
        {"falling with the flag", falling, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(RunPath("FLANK.TMP"), PpBytes(c.profile));
        FlankToToolPath("FLANK.TMP", "PATH.TMP", c.widen, 0.5f);
        const PpRecs path = Records("PATH.TMP");
        ASSERT_FALSE(path.empty());
        f32 minX = 1e9f;
        for (const TVectorRecord& r : path) minX = std::min(minX, f32(r.x));
        // The profiles begin at x = 0 and the distance is 0.5, so even a widened path may not pass
        // -0.5, apart from rounding. A path that reaches beyond -0.05 counts as having a left
        // part.
        EXPECT_GE(minX, -0.5f - 1e-4f);
        EXPECT_EQ(minX < -0.05f, c.leftPart) << minX;
    }
}

TEST_F(ProfilePaths, SlopeLiftIsTheNumpyGradientModel) {
    struct Case {
        const char* what;
        i32 rows, cols;
        f32 sx, sy, r;
        u8 add;
        std::function<f32(i32, i32)> h;
    };
    // The last three grids have a single sample along one or both axes, where no difference
    // between neighbours exists. The subtracted case takes the lift off the heights instead of
    // adding it.
    const Case cases[] = {
        {"a bumpy grid", 7, 9, 0.5f, 0.25f, 1.5f, 1, [](i32 j, i32 i) { return std::sin(0.7f * i) + 0.3f * j * j; }},
        {"subtracted", 5, 6, 0.2f, 0.3f, 2.0f, 0, [](i32 j, i32 i) { return 0.1f * i * j - 0.2f * j; }},
        {"one row", 1, 8, 0.5f, 0.5f, 1.0f, 1, [](i32, i32 i) { return 0.3f * i * i; }},
        {"one column", 6, 1, 0.5f, 0.5f, 1.0f, 1, [](i32 j, i32) { return 0.5f * j; }},
        {"one cell", 1, 1, 0.5f, 0.5f, 1.0f, 1, [](i32, i32) { return 3.0f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<f32> grid(std::size_t(c.rows * c.cols));
        for (i32 j = 0; j < c.rows; ++j)
            for (i32 i = 0; i < c.cols; ++i) grid[std::size_t(j * c.cols + i)] = c.h(j, i);
        // The grid has to reach the disk before the next call, which changes it in place; the
        // oracle starts from the untouched heights.
        WriteAll(RunPath("grid.raw"), std::string(reinterpret_cast<const char*>(grid.data()), grid.size() * 4));
        // AddSlopeLift takes columns before rows, while the oracle's arguments take rows before
        // columns. Swapping one of them would go unnoticed in a square grid, but not in these.
        AddSlopeLift(grid.data(), c.cols, c.rows, c.sx, c.sy, c.add, c.r);
        char args[512];
        std::snprintf(args, sizeof args, "slope '%s' %d %d %g %g %g %d '%s'", RunPath("grid.raw").c_str(), c.rows,
                      c.cols, double(c.sx), double(c.sy), double(c.r), c.add, RunPath("want.raw").c_str());
        ASSERT_TRUE(test::RunReliefOracle("profile_paths.py", args));
        const std::string want = ReadAll(RunPath("want.raw"));
        ASSERT_EQ(want.size(), grid.size() * 4);
        for (std::size_t k = 0; k < grid.size(); ++k) {
            f32 w = 0;
            // Copied out because the bytes of a string need not be aligned for an f32.
            std::memcpy(&w, want.data() + 4 * k, 4);
            EXPECT_NEAR(grid[k], w, 1e-5) << k;
        }
    }
    // Flat: unchanged. A plane of gradient 1 with r = 1: 1/cos(45 deg) - 1 each.
    std::vector<f32> flat(30, 2.5f), plane(30);
    // Each of the 5 rows holds 0, 0.5 up to 2.5 at a column spacing of 0.5, which is gradient 1
    // along the row and 0 across the rows.
    for (std::size_t k = 0; k < plane.size(); ++k) plane[k] = f32(k % 6) * 0.5f;
    AddSlopeLift(flat.data(), 6, 5, 0.5f, 0.5f, 1, 1.0f);
    const std::vector<f32> before = plane;
    AddSlopeLift(plane.data(), 6, 5, 0.5f, 0.5f, 1, 1.0f);
    for (std::size_t k = 0; k < flat.size(); ++k) {
        EXPECT_EQ(flat[k], 2.5f);
        EXPECT_NEAR(plane[k] - before[k], 0.41421f, 1e-5);
    }
    EXPECT_NEAR(BallSlopeLift(1.0f, 1.0f), 0.41421356f, 1e-6);
    EXPECT_EQ(BallSlopeLift(2.0f, 0.0f), 0.0f);
}

TEST_F(ProfilePaths, RiseThresholdAndParkedContours) {
    struct Case {
        f32 top;
        bool rises;
    };
    // The move sets the level 1.0, and a point has to lie more than 0.002 above it: 1.002 is not
    // enough, 1.0021 is.
    for (const Case& c : {Case{1.002f, false}, Case{1.0021f, true}, Case{0.5f, false}}) {
        WriteAll(RunPath("R.TMP"), PpBytes({MakeRecord(11, 0, 1.0f), MakeRecord(10, 1, c.top), MakeRecord(10, 2, 1)}));
        EXPECT_EQ(ProfileFileRises("R.TMP"), c.rises) << c.top;
    }
    // Header records before the first move do not set the threshold.
    WriteAll(RunPath("R.TMP"), PpBytes({MakeRecord(136, 0, 9), MakeRecord(11, 0, 1), MakeRecord(10, 1, 1.5f)}));
    // If the header's y of 9 were taken as the level, the 1.5 could not rise above it.
    EXPECT_TRUE(ProfileFileRises("R.TMP"));
    EXPECT_FALSE(ProfileFileRises("MISSING.TMP"));

    const PpRecs parked = {MakeRecord(11, 1, 2, 7),  MakeRecord(10, 3, 4, 5),  MakeRecord(12, 5, 6, 3),
                           MakeRecord(13, 7, 8, 1),  MakeRecord(27, 9, 9, 2),  MakeRecord(1, 0, 0),
                           MakeRecord(11, 2, 2, 0), MakeRecord(10, 3, 3, -10000)};
    WriteAll(RunPath(ParkedSelectionFile), PpBytes(parked));
    ParkedContoursToSelection();
    // Eight records become five. A move keeps its value, here 7; a line loses its own, so 5 and
    // -10000 are gone; kind 12 turns into a line. The records of kinds 13, 27 and 1 leave nothing
    // behind.
    const PpRecs want = {MakeRecord(11, 1, 2, 7), MakeRecord(10, 3, 4), MakeRecord(10, 5, 6), MakeRecord(11, 2, 2),
                         MakeRecord(10, 3, 3)};
    EXPECT_EQ(ReadAll(RunPath(kToolSelectionFile)), PpBytes(want));
    // The selection still holds the five records from above, so an empty parked file has to clear
    // it.
    WriteAll(RunPath(ParkedSelectionFile), "");
    ParkedContoursToSelection();
    EXPECT_EQ(ReadAll(RunPath(kToolSelectionFile)), "");
}

class ProfilePathsBoxes : public test::HeadlessTest {
protected:
    void SetUp() override {
        test::HeadlessTest::SetUp();
        NewParamBlock();
        DefaultAllParams();
        // A flat relief of 4 x 4 points at a spacing of 0.2, the grid against which the projection
        // steps are measured. The 16 heights match rows times columns.
        test::ReliefSpec s;
        s.rows = s.columns = 4;
        s.dx = s.dy = 0.2f;
        WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(s, std::vector<i16>(16, 0)));
    }
    void TearDown() override {
        CamError = 0;
        test::HeadlessTest::TearDown();
    }
    // The buffer starts from the stored record, so fields other than the two steps and the flag
    // keep their stored values. The steps are copied in by byte offset, which need not be aligned
    // for an f32.
    static std::vector<u8> Settings(f32 x, f32 y, u8 silent) {
        std::vector<u8> s(kProjectionParamBytes);
        ReadParamRecord(kProjectionParamRecord, s.data(), kProjectionParamBytes);
        std::memcpy(&s[kProjectionStepX], &x, 4);
        std::memcpy(&s[kProjectionStepY], &y, 4);
        s[kProjectionRaiseSilently] = silent;
        return s;
    }
    // Reads the stored record, not the buffer handed to RaiseProjectionSteps, so the tests see
    // what was saved.
    static std::pair<f32, f32> StoredSteps() {
        std::vector<u8> s(kProjectionParamBytes);
        ReadParamRecord(kProjectionParamRecord, s.data(), kProjectionParamBytes);
        f32 x = 0, y = 0;
        std::memcpy(&x, &s[kProjectionStepX], 4);
        std::memcpy(&y, &s[kProjectionStepY], 4);
        return {x, y};
    }
};

TEST_F(ProfilePathsBoxes, ProjectionStepsAreRaisedToTheReliefGrid) {
    struct Case {
        const char* what;
        f32 x, y;
        u8 silent;
        const char* answer;  // empty: no box
        f32 wantX, wantY;
    };
    // One step below the grid is enough to set both: 0.5 and 0.1 become 0.2 and 0.2. With no step
    // below 0.2 there is no box and nothing is stored.
    const Case cases[] = {
        {"silently", 0.5f, 0.1f, 1, "", 0.2f, 0.2f},
        {"after yes", 0.5f, 0.1f, 0, "yes", 0.2f, 0.2f},
        {"no leaves the record", 0.5f, 0.1f, 0, "no", 0.1f, 0.1f},
        {"coarse enough", 0.3f, 0.25f, 0, "", 0.1f, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 0.1 in both steps is stored before each case. A case that expects 0.1 afterwards thus
        // proves that the record was not written, since its own settings hold other steps.
        std::vector<u8> settings = Settings(0.1f, 0.1f, 0);
        WriteParamRecord(kProjectionParamRecord, settings.data(), kProjectionParamBytes);
        settings = Settings(c.x, c.y, c.silent);
        // An answer is scripted only for the cases that open a box.
        if (*c.answer) Script(std::string("answer ") + c.answer);
        RaiseProjectionSteps(settings.data());
        const auto [x, y] = StoredSteps();
        EXPECT_FLOAT_EQ(x, c.wantX);
        EXPECT_FLOAT_EQ(y, c.wantY);
    }
    std::vector<u8> s = Settings(0.1f, 0.1f, 0);
    s[kViewRecordMark] = 1;
    WriteParamRecord(kProjectionParamRecord, s.data(), kProjectionParamBytes);
    EXPECT_TRUE(ViewRecordMarked(1));
    EXPECT_FALSE(ViewRecordMarked(0));
}

TEST_F(ProfilePathsBoxes, ProjectionFilesAndContours) {
    // A missing file is told with a box, so each call that is expected to fail gets its answer
    // beforehand.
    Script("answer ok");
    EXPECT_FALSE(ProjectionFilesReady(0));
    const PpRecs two = PpPolyline({{0, 1}, {2, 3.5f}});
    WriteAll(RunPath(kProjectionResultFile), PpBytes(two));
    EXPECT_TRUE(ProjectionFilesReady(0));
    Script("answer ok");
    // With argument 1 the result file alone does not suffice; the second file has to be there too.
    EXPECT_FALSE(ProjectionFilesReady(1));
    WriteAll(RunPath(kProjectionSecondFile), PpBytes(two));
    EXPECT_TRUE(ProjectionFilesReady(1));

    // The record list and top start with old content, so a missing file has to clear both rather
    // than leave them.
    std::vector<TVectorRecord> recs = {MakeRecord(1, 0, 0)};
    f32 factor = 0, top = 5;
    LoadProjectionContour("MISSING.TMP", 0, recs, factor, top, 0.5f);
    EXPECT_TRUE(recs.empty());
    EXPECT_EQ(top, 0.0f);
    // Without records the scale falls back to the range 0 to 1, and the 0.5 plays no part.
    EXPECT_FLOAT_EQ(factor, HeightColourScale(0.0f, 1.0f));
    WriteAll(RunPath("C.TMP"), PpBytes(PpPolyline({{0, 1}, {1, 4}, {2, 2}})));
    LoadProjectionContour("C.TMP", 0, recs, factor, top, 0.5f);
    EXPECT_EQ(recs.size(), 3u);
    EXPECT_EQ(top, 4.0f);
    // The heights run from 1 to 4 and the last argument, 0.5, is taken off both ends: 0.5 to 3.5.
    // top itself stays at the unshifted 4.
    EXPECT_FLOAT_EQ(factor, HeightColourScale(0.5f, 3.5f));
}

i32 PpFuzzCases() {
    // The same variable sets the number of cases in ProfileMenuTest.cpp, so one setting scales
    // both fuzz tests.
    const char* env = std::getenv("QUOR_PROFILE_FUZZ_CASES");
    return env ? std::max(1, std::atoi(env)) : 300;
}

TEST_F(ProfilePaths, FuzzOffsetAndFlankPathsOverMutatedContourFiles) {
    std::vector<std::pair<f32, f32>> pts;
    for (i32 k = 0; k <= 24; ++k) pts.emplace_back(f32(k) * 0.2f, 0.4f * std::sin(f32(k) * 0.6f));
    const std::string seed = PpBytes(PpPolyline(pts));
    std::mt19937 rng(1723);
    for (i32 n = 0; n < PpFuzzCases(); ++n) {
        const std::string bytes = test::MutateOutsideBytes(seed, rng, 13);
        WriteAll(RunPath("FUZZ.TMP"), bytes);
        // The offset gets only the whole records, whereas FlankToToolPath below reads the mutated
        // file itself, torn tail included.
        PpRecs recs = Records("FUZZ.TMP");
        TExtent2D extent{};
        // Odd cases offset to one side and even cases to the other, so both signs of the distance
        // meet damaged points.
        OffsetPolylinePoints(recs, extent, n % 2 ? 0.3f : -0.2f);
        // Every tenth case also runs the flank path: 30 of 300. The flag is set where n divides by
        // 3 as well, at 0, 30, 60 and so on, which makes 10 of them.
        if (n % 10 == 0) {
            FlankToToolPath("FUZZ.TMP", "OUT.TMP", u8(n % 3 == 0), 0.3f);
            // Whatever the input held, the target has to consist of whole records.
            EXPECT_EQ(ReadAll(RunPath("OUT.TMP")).size() % 13, 0u);
        }
        // Cleared after each case, so an error from one damaged file does not carry over into the
        // next.
        CamError = 0;
        ReliefIoState = 0;
    }
}

}  // namespace
}  // namespace quor
