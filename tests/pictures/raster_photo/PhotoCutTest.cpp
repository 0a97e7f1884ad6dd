// The photo cut: the per-level spacing and angle tables, record 70 held
// within its dialog limits, a flat picture refused before the relief moves,
// the working relief back from RELAR0.BAK on every way out (a failing slice
// included), one closed path block over a grey picture, and the level
// contours against numpy's pixel counts and potrace (photo_cut_oracle.py).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "pictures/raster_photo/PhotoCutCommand.h"
#include "pictures/raster_photo/PictureEngraveSupport.h"
#include "pictures/raster_photo/RasterCutTestSupport.h"
#include "drawing/ScanRaster.h"
#include "platform/PascalFile.h"
#include "relief/PicturesToRelief.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefRotateMirror.h"
#include "relief/ReliefTestFiles.h"
#include "support/Headless.h"
#include "support/Recorders.h"

namespace quor::test {
namespace {

class PhotoCut : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        DefaultRasterParams();
    }
    static TPhotoCutParams Stored() {
        TPhotoCutParams p{};
        LoadPhotoCutParams(p);
        return p;
    }
    // A relief of 60 x 40 heights rising to the right (0..255), 0.2 mm steps.
    void Ramp() {
        WriteAll(RunPath("RELAR0.TMR"),
                 RasterRelief(40, 60, 0.2f, 0.2f, [](i32 c, i32) { return i16(c * 255 / 59); }));
    }
};

TEST_F(PhotoCut, LevelTablesFollowCountDensitySpacingAndAngleMode) {
    // The defaults: N 16, tip 0.05, density 0, spacing 20: 2.4 / i mm at 45
    // degrees, two directions, an end gap of 10 %.
    TPhotoCutParams p = Stored();
    EXPECT_EQ(p.LevelCount, 16);
    EXPECT_EQ(p.DirectionCount, 2);
    EXPECT_FLOAT_EQ(p.EndGapPercent, 10.0f);
    EXPECT_FLOAT_EQ(p.PhotoTool.FrS, 0.05f);
    TPhotoLevelTables t{};
    FillPhotoLevelTables(p, t);
    for (int i = 1; i <= 16; ++i) {
        EXPECT_NEAR(t.SpacingPerLevel[i], 2.4 / i, 1e-5) << i;
        EXPECT_FLOAT_EQ(t.AnglePerLevel[i], 45.0f) << i;
    }
    for (int i = 17; i <= 32; ++i) {
        EXPECT_FLOAT_EQ(t.SpacingPerLevel[i], 0.1f);
        EXPECT_FLOAT_EQ(t.AnglePerLevel[i], 0.0f);
    }
    // One level: 25 / (density + 25) x tip x (spacing / 20 + 2).
    p.LevelCount = 1;
    p.DensityValue = 5;
    p.SpacingValue = 40;
    FillPhotoLevelTables(p, t);
    EXPECT_NEAR(t.SpacingPerLevel[1], 25.0 / 30.0 * 0.05 * 4.0, 1e-6);
    EXPECT_FLOAT_EQ(t.SpacingPerLevel[2], 0.1f);
    // Alternating and falling angles over four levels.
    struct Case {
        i16 mode;
        f32 angles[4];
    };
    for (const Case& c : {Case{-1, {45, 90, 135, 0}}, Case{-2, {135, 90, 45, 0}}, Case{30, {30, 30, 30, 30}}}) {
        p.LevelCount = 4;
        p.AngleMode = c.mode;
        FillPhotoLevelTables(p, t);
        for (int i = 1; i <= 4; ++i) EXPECT_FLOAT_EQ(t.AnglePerLevel[i], c.angles[i - 1]) << c.mode << " " << i;
    }
    EXPECT_EQ(PhotoLevelFileName(1), "FotoSch01.TMP");
    EXPECT_EQ(PhotoLevelFileName(32), "FotoSch32.TMP");
}

TEST_F(PhotoCut, DamagedRecordSeventyIsHeldWithinTheDialogLimits) {
    // A level count beyond the 32 tables and two-digit names, a density of
    // -25 (a division by zero), numbers that are none, directions that hatch
    // nothing.
    TPhotoCutParams bad = Stored();
    bad.LevelCount = 40;
    bad.DensityValue = -25;
    bad.SpacingValue = std::numeric_limits<f32>::quiet_NaN();
    bad.AngleMode = 300;
    bad.EndGapPercent = -5;
    bad.DirectionCount = 0;
    bad.JoinLines = 'x';
    bad.AddOutlines = 'J';
    StorePhotoCutParams(bad);
    TPhotoCutParams p = Stored();
    EXPECT_EQ(p.LevelCount, 32);
    EXPECT_FLOAT_EQ(p.DensityValue, -20.0f);
    EXPECT_FLOAT_EQ(p.SpacingValue, 20.0f);
    EXPECT_EQ(p.AngleMode, 180);
    EXPECT_FLOAT_EQ(p.EndGapPercent, 0.0f);
    EXPECT_EQ(p.DirectionCount, 1);
    EXPECT_EQ(p.JoinLines, 'N');
    EXPECT_EQ(p.AddOutlines, 'J');
    bad.LevelCount = -3;
    bad.DirectionCount = 9;
    bad.AngleMode = -7;
    StorePhotoCutParams(bad);
    p = Stored();
    EXPECT_EQ(p.LevelCount, 1);
    EXPECT_EQ(p.DirectionCount, 6);
    EXPECT_EQ(p.AngleMode, -2);
    TPhotoLevelTables t{};
    FillPhotoLevelTables(p, t);
    EXPECT_TRUE(std::isfinite(t.SpacingPerLevel[1]));
}

TEST_F(PhotoCut, FlatPictureIsRefusedBeforeTheReliefMoves) {
    WriteAll(RunPath("RELAR0.TMR"), RasterRelief(20, 30, 0.5f, 0.5f, [](i32, i32) { return i16(128); }, 128, 128));
    WriteAll(RunPath("RELAR0.BAK"), "older backup");
    const std::string before = ReadAll(RunPath("RELAR0.TMR"));
    BoxRecorder boxes;
    EXPECT_FALSE(PhotoCutRun(Stored()));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find("No data"), std::string::npos);
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), before);
    EXPECT_EQ(ReadAll(RunPath("RELAR0.BAK")), "older backup");
    EXPECT_FALSE(Exists(RunPath("WLayer0.TMP")));
}

TEST_F(PhotoCut, GreyRampGivesOneClosedBlockAndTheReliefComesBack) {
    Ramp();
    const std::string before = ReadAll(RunPath("RELAR0.TMR"));
    TPhotoCutParams p = Stored();
    p.LevelCount = 4;
    p.DirectionCount = 1;
    p.AngleMode = 0;
    p.AddOutlines = 'J';
    CamError = 0;
    ASSERT_TRUE(PhotoCutRun(p));
    EXPECT_EQ(CamError, 0);
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), before);
    EXPECT_FALSE(Exists(RunPath("RELAR0.BAK")));
    for (int i = 1; i <= 4; ++i) EXPECT_FALSE(Exists(RunPath(PhotoLevelFileName(i16(i))))) << i;
    EXPECT_FALSE(Exists(RunPath("VekQ2R0.Q2R")));
    const std::vector<TVectorRecord> r = ReadVectorRecords(RunPath("WLayer0.TMP"));
    ASSERT_GT(r.size(), 13u);
    // The header's count names the block's last record, the end record.
    i32 lines = 0;
    f32 lowest = 1e9f, highest = -1e9f;
    for (std::size_t k = 12; k + 1 < r.size(); ++k) {
        const TVectorRecord rec = r[k];
        if (rec.kind != 10 && rec.kind != 11) continue;
        const f32 x = rec.x, y = rec.y;
        EXPECT_GE(x, -0.7f);
        EXPECT_LE(x, 12.5f);
        if (rec.kind == 11) ++lines;
        lowest = std::min(lowest, y);
        highest = std::max(highest, y);
    }
    EXPECT_GT(lines, 10);
    EXPECT_LT(lowest, 1.0f);
    EXPECT_GT(highest, 7.0f);
    // Level 1 covers all but the brightest half step, so its lines reach
    // from the left edge; the brightest columns stay blank.
    f32 rightmost = -1e9f;
    for (std::size_t k = 12; k + 1 < r.size(); ++k) {
        const f32 x = r[k].x;
        if (r[k].kind == 10) rightmost = std::max(rightmost, x);
    }
    EXPECT_LT(rightmost, 11.8f - 0.5f * 11.8f / 4.0f + 0.8f);
}

TEST_F(PhotoCut, AFailingSliceStillRestoresTheWorkingRelief) {
    Ramp();
    const std::string before = ReadAll(RunPath("RELAR0.TMR"));
    TPhotoCutParams p = Stored();
    p.LevelCount = 3;
    faults::FailOperation("Scan0.TMP", 1, EACCES, faults::Op::Open, 1000);
    CamError = 0;
    BoxRecorder boxes;
    EXPECT_TRUE(PhotoCutRun(p));
    faults::ClearFaults();
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), before);
    EXPECT_FALSE(Exists(RunPath("RELAR0.BAK")));
    for (int i = 1; i <= 3; ++i) EXPECT_FALSE(Exists(RunPath(PhotoLevelFileName(i16(i))))) << i;
    CamError = 0;
}

TEST_F(PhotoCut, LevelContoursAgreeWithNumpyAndPotrace) {
    ASSERT_EQ(std::system("command -v potrace > /dev/null 2>&1"), 0) << "potrace is missing";
    ASSERT_TRUE(MakeEngravePicture(RunPath("P.BMP"), "photo", 160, 120, 10000));
    ASSERT_EQ(PictureToRelief("P.BMP", "ORIG.TMR"), TPictureRelief::Done);
    // The photo cut traces with the settings in memory; quality 0 keeps the
    // outlines on the pixel edges (other tests leave other values).
    ScanQuality = 0;
    ScanMethod = 0;
    // The slices run over the inverted copy, as the command makes it.
    TransformReliefRows("ORIG.TMR", "RELAR0.TMR", kInvertHeights);
    ASSERT_EQ(RescanReliefRange("RELAR0.TMR"), TReliefCheck::Ok);
    TReliefHeader header{};
    ASSERT_TRUE(ReadReliefHeaderFile("ORIG.TMR", header));
    TExtent3D extent{};
    ReliefHeaderExtent(header, extent, false);
    const i32 n = 8;
    const f32 step = (extent.max.value - extent.min.value) / f32(n);
    f32 level = extent.max.value - step / 2.0f;
    i32 files = 0;
    for (i32 i = 1; i <= n; ++i, level -= step) {
        SliceLevelContours(1, header, extent, PhotoLevelFileName(i16(i)), level);
        ASSERT_EQ(CamError, 0) << i;
        files += Exists(RunPath(PhotoLevelFileName(i16(i)))) ? 1 : 0;
    }
    EXPECT_GE(files, n - 1);
    const std::string cmd = OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
                            "/tests/pictures/raster_photo/photo_cut_oracle.py' levels '" + RunPath("ORIG.TMR") + "' '" +
                            RunPath("RELAR0.TMR") + "' " + std::to_string(n) + " '" + RunDir() + "' 2>&1";
    FILE* f = popen(cmd.c_str(), "r");
    ASSERT_NE(f, nullptr);
    std::string out;
    char buf[4096];
    while (std::size_t k = std::fread(buf, 1, sizeof buf, f)) out.append(buf, k);
    const int rc = pclose(f);
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << out;
}

}  // namespace
}  // namespace quor::test
