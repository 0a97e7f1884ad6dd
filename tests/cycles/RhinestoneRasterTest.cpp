// Rhinestone templates from a picture: the level of every stone held
// against the grey PIL reads from the same picture, the grid resampled to
// the pitch, the statistics list, corner marks, the steps' state rules
// (step 3 twice, the layer count raised, the stop in the hole step) and
// damaged pictures, and the user's relief kept through a full disk.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "../toolpath/PathRecordFiles.h"
#include "cycles/RhinestoneRaster.h"
#include "cycles/RhinestoneRasterCommand.h"
#include "cycles/Rhinestones.h"
#include "cycles/StoneHoles.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolDefaults.h"
#include "relief/PicturesToRelief.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefScaling.h"
#include "relief/ReliefTestFiles.h"
#include "support/Fixture.h"
#include "support/Pil.h"
#include "platform/PascalFile.h"
#include "support/Recorders.h"
#include "toolpath/ToolTable.h"
#include "support/OraclePython.h"

namespace quor {
namespace {
namespace rhinestone_raster {

using Recs = std::vector<TVectorRecord>;

class RhinestoneRaster : public test::RunDirTest {
protected:
    void SetUp() override {
        test::RunDirTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        CamError = 0;
        LayerCount = 32;
        const std::string cmd = quor::test::OraclePython() + " " + QUOR_SOURCE_DIR +
                                "/tests/cycles/raster_pictures.py " + RunDir();
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        savedRelief_ = CurrentReliefFile;
        CurrentReliefFile = "RELAR0.TMR";
    }
    void TearDown() override {
        CurrentReliefFile = savedRelief_;
        test::RunDirTest::TearDown();
    }
    Recs Layer(i32 n) { return test::ReadRecordFile(RunPath("Layer" + std::to_string(n) + ".TMP")); }
    std::string savedRelief_;
};

i32 PilLevel(i32 g, i32 gmin, i32 gmax, i32 n) { return RasterLevelOf(g, gmin, gmax, n); }

TEST_F(RhinestoneRaster, LevelOfAHeight) {
    struct Case {
        i32 h, zmin, zmax, n, level;
    };
    const Case cases[] = {
        {60, 60, 200, 2, 0},   {200, 60, 200, 2, 1},  {129, 60, 200, 2, 0}, {131, 60, 200, 2, 1},
        {130, 60, 200, 2, 0},  // a half goes to the even level
        {5, 0, 10, 3, 1},      {15, 10, 20, 3, 1},    {25, 0, 100, 3, 0}, {75, 0, 100, 3, 2},  // halves to even
        {7, 7, 7, 4, 0},       // no span: every cell in level 0
        {kReliefUnset, 0, 100, 5, 0}, {100, 0, 100, 16, 15},
    };
    for (const Case& c : cases) EXPECT_EQ(RasterLevelOf(c.h, c.zmin, c.zmax, c.n), c.level) << c.h << " " << c.n;
}

// Every stone of each picture lies in the level of the grey PIL reads at
// its cell; the last column gets no stone; stones of a row lie dx apart.
TEST_F(RhinestoneRaster, StoneLevelsFollowThePicturesGreys) {
    struct Case {
        const char* picture;
        i32 levels;
    };
    for (const Case c : {Case{"two.bmp", 2}, Case{"greys.gif", 4}, Case{"greys.gif", 16}}) {
        SCOPED_TRACE(c.picture);
        const i32 first = FirstLevelLayer();
        ClearLevelLayers(kRasterLevelsMax, first);
        ASSERT_EQ(PictureToRelief(RunPath(c.picture), CurrentReliefFile), TPictureRelief::Done);
        const test::PilLines pil = test::PilRead(RunPath(c.picture));
        // The greys as a relief reads them (rounded).
        const std::vector<i32> size = pil.Ints("size"), grey = pil.Ints("reliefgrey");
        ASSERT_EQ(size.size(), 2u);
        const i32 w = size[0], h = size[1];
        ASSERT_EQ(grey.size(), std::size_t(w * h));
        i32 gmin = 1 << 20, gmax = -1;
        for (i32 g : grey) {
            gmin = std::min(gmin, g);
            gmax = std::max(gmax, g);
        }
        TReliefHeader rh{};
        ASSERT_TRUE(ReadWorkReliefHeader(rh));
        ASSERT_EQ(rh.columns, w);
        ASSERT_EQ(rh.rows, h);
        ASSERT_TRUE(CellsToLevelLayers(CurrentReliefFile, c.levels, first));
        std::vector<int> seen(std::size_t(w * h), 0);
        i32 stones = 0;
        for (i32 k = 0; k < c.levels; ++k) {
            const Recs recs = Layer(first + k);
            ASSERT_TRUE(RecordsHoldOnlyStones(recs.data(), i32(recs.size())));
            for (const TVectorRecord& r : recs) {
                if (r.kind != 11) continue;
                const i32 i = i32(std::lround((r.x - rh.dx / 2) / rh.dx));
                const i32 d = i32(std::lround((f32(h) * rh.dy - rh.dy / 2 - r.y) / rh.dy));
                ASSERT_TRUE(i >= 0 && i < w - 1 && d >= 0 && d < h) << r.x << " " << r.y;
                EXPECT_NEAR(f32(r.x), i * rh.dx + rh.dx / 2, 1e-4);
                EXPECT_EQ(PilLevel(grey[std::size_t(d * w + i)], gmin, gmax, c.levels), k) << i << " " << d;
                ++seen[std::size_t(d * w + i)];
                ++stones;
            }
        }
        EXPECT_EQ(stones, h * (w - 1));
        for (i32 d = 0; d < h; ++d)
            for (i32 i = 0; i + 1 < w; ++i) EXPECT_EQ(seen[std::size_t(d * w + i)], 1);
    }
}

TEST_F(RhinestoneRaster, ResampledGridKeepsItsSizeAndTakesThePitch) {
    TFloatRelief g;
    InitReliefHeader(g.header, 3, 11, 0, 100, 1.0f, 2.0f, 0.01f, 0, 0, 0, "R");
    for (i32 r = 0; r < 3; ++r)
        for (i32 c = 0; c < 11; ++c) g.z.push_back(f32(10 * c));
    ASSERT_TRUE(WriteFloatRelief(CurrentReliefFile, g));
    ASSERT_TRUE(ResampleReliefToPitch(CurrentReliefFile, 0.5f));
    TFloatRelief out;
    ASSERT_TRUE(ReadFloatRelief(CurrentReliefFile, out));
    EXPECT_EQ(out.header.columns, 21);
    EXPECT_EQ(out.header.rows, 5);
    EXPECT_FLOAT_EQ(out.header.dx, 0.5f);
    EXPECT_FLOAT_EQ(out.header.dy, 1.0f);
    EXPECT_EQ(out.header.zmax, 100);
    for (i32 c = 0; c < 21; ++c) EXPECT_NEAR(out.z[std::size_t(2 * 21 + c)], 5.0 * c, 0.51) << c;
    // A grid past the format's limits is refused and the relief stays.
    const std::string before = ReadAll(RunPath(CurrentReliefFile));
    EXPECT_FALSE(ResampleReliefToPitch(CurrentReliefFile, 0.00001f));
    EXPECT_EQ(ReadAll(RunPath(CurrentReliefFile)), before);
}

TEST_F(RhinestoneRaster, StatisticsListsEveryLevelAndTheTotal) {
    const i32 first = FirstLevelLayer();
    LayerRecordCounts[first] = 20;
    LayerRecordCounts[first + 1] = 6;
    LayerRecordCounts[first + 2] = 0;
    const std::string file = RunPath(kRasterStatisticsFile);
    ASSERT_TRUE(WriteLevelStatisticsFile(file, 3, first));
    const std::string text = ReadAll(file);
    std::vector<std::string> lines;
    for (std::size_t a = 0, b; (b = text.find("\r\n", a)) != std::string::npos; a = b + 2)
        lines.push_back(text.substr(a, b - a));
    ASSERT_EQ(lines.size(), 4u) << text;
    EXPECT_EQ(lines[0], "Layer:16  Stones into level layers =    10");
    EXPECT_EQ(lines[1].substr(lines[1].size() - 6), "     3");
    EXPECT_EQ(lines[3], "Stones  =    13");
}

TEST_F(RhinestoneRaster, CornerMarksBesideTheLimits) {
    LayoutLimits.min = TQ2RRecord{1, 0, 0};
    LayoutLimits.max = TQ2RRecord{5, 100, 50};
    const auto pts = CornerMarkPoints(LayoutLimits, 10, 5);
    const f32 want[4][2] = {{-10, -5}, {-10, 55}, {110, 55}, {110, -5}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(int(pts[std::size_t(k)].kind), 11);
        EXPECT_FLOAT_EQ(f32(pts[std::size_t(k)].x), want[k][0]);
        EXPECT_FLOAT_EQ(f32(pts[std::size_t(k)].y), want[k][1]);
    }
    const i32 first = FirstLevelLayer();
    ClearLevelLayers(2, first);
    const Recs stones = {MakeRecord(11, 5, 5), MakeRecord(10, 5, 5)};
    for (i32 k = 0; k < 2; ++k) test::WriteRecordFile(RunPath("Layer" + std::to_string(first + k) + ".TMP"), stones);
    // Hole marks smaller than the tool: nothing written.
    TToolRecord t{};
    GetTool(t, 1);
    t.WSt = 1;
    t.FEt = 1.0f;
    t.FrS = 0.5f;
    t.FWi = 0;
    t.FrK = 0;
    PutTool(t, 1);
    TRhinestoneParams p = ReadRhinestoneParams();
    p.tool = 1;
    p.markKind = 2;
    p.markDiameter = 0.1f;
    p.markDx = 10;
    p.markDy = 5;
    EXPECT_FALSE(WriteCornerMarks(2, p));
    for (i32 k = 0; k < 2; ++k) EXPECT_EQ(Layer(first + k).size(), 2u);
    // Circles: the stones stay in front, a circle of the diameter at each
    // corner follows.
    p.markKind = 1;
    p.markDiameter = 4.0f;
    ASSERT_TRUE(WriteCornerMarks(2, p));
    for (i32 k = 0; k < 2; ++k) {
        const Recs recs = Layer(first + k);
        ASSERT_GT(recs.size(), 2u + 4 * 8);
        EXPECT_EQ(f32(recs[0].x), 5.0f);
        int circles = 0;
        for (std::size_t j = 2; j < recs.size(); ++j) {
            if (recs[j].kind == 11) ++circles;
            const f64 dx = std::fabs(recs[j].x) < 50 ? recs[j].x + 10.0 : recs[j].x - 110.0;
            const f64 dy = std::fabs(recs[j].y) < 25 ? recs[j].y + 5.0 : recs[j].y - 55.0;
            EXPECT_NEAR(std::hypot(dx, dy), 2.0, 0.01);
        }
        EXPECT_EQ(circles, 4);
        EXPECT_EQ(LayerRecordCounts[first + k], i64(recs.size()));
    }
}

// Step 3 twice gives the same level layers; the layer count is raised to
// 32 and the level layers start at 16; after a stop in the hole step the
// converted layers are emptied and step 3 refills every level.
TEST_F(RhinestoneRaster, StepsKeepTheLevelLayersSound) {
    LayerCount = 10;
    EXPECT_TRUE(CheckLevelLayers(kRasterLevelsMax));
    EXPECT_EQ(LayerCount, 32);
    EXPECT_EQ(FirstLevelLayer(), 16);
    TRasterRun run;
    run.picture = RunPath("two.bmp");
    ASSERT_TRUE(LoadRasterPicture(run, RunPath(kRasterPreviewFile)));
    EXPECT_GT(FileSizeOf(kRasterPreviewFile), 1078);
    run.levels = 2;
    run.state = 2;
    RunRasterStep(run, 3, RunPath(kRasterPreviewFile));
    EXPECT_EQ(run.state, 3);
    const Recs dark = Layer(16), light = Layer(17);
    ASSERT_EQ(dark.size() + light.size(), std::size_t(2 * 20 * 39));
    RunRasterStep(run, 3, RunPath(kRasterPreviewFile));
    EXPECT_EQ(test::BytesOfRecords(Layer(16)), test::BytesOfRecords(dark));
    EXPECT_EQ(test::BytesOfRecords(Layer(17)), test::BytesOfRecords(light));
    // Out of order: statistics before step 3, circles before step 3.
    TRasterRun early = run;
    early.state = 2;
    RunRasterStep(early, 6, RunPath(kRasterPreviewFile));
    EXPECT_EQ(early.state, 2);
    EXPECT_EQ(test::BytesOfRecords(Layer(16)), test::BytesOfRecords(dark));
    // The hole step stopped after the first level.
    ASSERT_TRUE(StonesToHoleCycles(16, 1, 1.0f));
    ASSERT_FALSE(RecordsHoldOnlyStones(Layer(16).data(), i32(Layer(16).size())));
    RasterHolesStopped(run);
    EXPECT_EQ(run.state, 2);
    EXPECT_TRUE(Layer(16).empty());
    EXPECT_EQ(test::BytesOfRecords(Layer(17)), test::BytesOfRecords(light));
    RunRasterStep(run, 3, RunPath(kRasterPreviewFile));
    EXPECT_EQ(run.state, 3);
    EXPECT_EQ(test::BytesOfRecords(Layer(16)), test::BytesOfRecords(dark));
    EXPECT_EQ(test::BytesOfRecords(Layer(17)), test::BytesOfRecords(light));
}

// One grey value: one level, every stone in the first level layer.
TEST_F(RhinestoneRaster, OneGreyGivesOneLevel) {
    TFloatRelief g;
    InitReliefHeader(g.header, 4, 5, 77, 77, 1.0f, 1.0f, 0.01f, 0, 0, 0, "F");
    g.z.assign(20, 77.0f);
    ASSERT_TRUE(WriteFloatRelief(CurrentReliefFile, g));
    ASSERT_TRUE(QuantiseReliefHeights(3));
    const i32 first = FirstLevelLayer();
    ClearLevelLayers(3, first);
    ASSERT_TRUE(CellsToLevelLayers(CurrentReliefFile, 3, first));
    EXPECT_EQ(Layer(first).size(), std::size_t(2 * 4 * 4));
    EXPECT_TRUE(Layer(first + 1).empty());
    EXPECT_TRUE(Layer(first + 2).empty());
}

// Damaged pictures: refused, no relief made, no level layer touched.
TEST_F(RhinestoneRaster, DamagedPicturesAreRefused) {
    const std::string good = ReadAll(RunPath("two.bmp"));
    auto patched = [&](std::size_t at, u32 v) {
        std::string s = good;
        for (int k = 0; k < 4; ++k) s[at + std::size_t(k)] = char((v >> (8 * k)) & 0xFF);
        return s;
    };
    const std::string cases[] = {
        good.substr(0, 60),            // cut inside the header
        good.substr(0, good.size() / 2),  // cut inside the rows
        patched(18, 0),                // zero width
        patched(22, 0),                // zero height
        patched(18, 0x7FFFFFF0u),      // huge width
        patched(46, 100000u),          // a palette past the file
    };
    const i32 first = FirstLevelLayer();
    ClearLevelLayers(kRasterLevelsMax, first);
    int n = 0;
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(n);
        const std::string name = "bad" + std::to_string(n++) + ".bmp";
        WriteAll(RunPath(name), bytes);
        EraseIfExists(CurrentReliefFile);
        TRasterRun run;
        run.picture = RunPath(name);
        EXPECT_FALSE(LoadRasterPicture(run, RunPath(kRasterPreviewFile)));
        EXPECT_FALSE(Exists(RunPath(CurrentReliefFile)));
        for (i32 k = 0; k < kRasterLevelsMax; ++k) EXPECT_EQ(FileSizeOf(LayerTmpName(first + k)), 0);
    }
}

TEST_F(RhinestoneRaster, UserReliefSurvivesAFullDiskAndAFailedGiveBack) {
    const std::string user = test::ReliefFileBytes(test::ReliefSpec{.rows = 2, .columns = 2}, {1, 2, 3, 4});
    const std::string picture = test::ReliefFileBytes(test::ReliefSpec{.rows = 2, .columns = 2}, {9, 9, 9, 9});
    WriteAll(RunPath("RELAR0.TMR"), user);
    bool kept = false;
    ASSERT_TRUE(KeepRasterUserRelief(kept));
    EXPECT_TRUE(kept);
    EXPECT_EQ(ReadAll(RunPath(kRasterUserReliefBak)), user);
    WriteAll(RunPath("RELAR0.TMR"), picture);  // the run's relief
    // A full disk: no block can be written; the relief goes back all the same.
    faults::FailOperation("RELAR0.TMR.part", 1, ENOSPC, faults::Op::Write, 100);
    EXPECT_TRUE(GiveBackRasterUserRelief(true));
    faults::ClearFaults();
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), user);
    EXPECT_FALSE(Exists(RunPath(kRasterUserReliefBak)));
    // The rename fails as well: the user's relief stays kept, message 8,
    // the run's relief whole; the next run puts the user's back first.
    ASSERT_TRUE(KeepRasterUserRelief(kept));
    WriteAll(RunPath("RELAR0.TMR"), picture);
    {
        test::BoxRecorder boxes;
        faults::FailOperation(kRasterUserReliefBak, 1, EIO, faults::Op::Rename);
        faults::FailOperation("RELAR0.TMR.part", 1, ENOSPC, faults::Op::Write, 100);
        EXPECT_FALSE(GiveBackRasterUserRelief(true));
        faults::ClearFaults();
        EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{MessageText(8, -39)}));
    }
    CamError = 0;
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), picture);
    EXPECT_EQ(ReadAll(RunPath(kRasterUserReliefBak)), user);
    ASSERT_TRUE(KeepRasterUserRelief(kept));
    EXPECT_TRUE(kept);
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), user);
    EXPECT_EQ(ReadAll(RunPath(kRasterUserReliefBak)), user);
    // Without a relief of the user's the run's relief is removed at the end.
    EraseIfExists(kRasterUserReliefBak);
    EXPECT_TRUE(GiveBackRasterUserRelief(false));
    EXPECT_FALSE(Exists(RunPath("RELAR0.TMR")));
}

}  // namespace rhinestone_raster
}  // namespace
}  // namespace quor
