// Z-level roughing of a reduced hemisphere in four levels with each
// strategy: every pass point lies outside the material of its level (numpy's
// slice h >= the level, tests/relief/oracles/relief_heights.py), the levels
// are the equal steps from 0, and the user's scan raster, the scanner
// settings and record 8 are as they were. Beside it the small helpers:
// percentages, tool allowances, the stage path file and the view record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "drawing/ScanRaster.h"
#include "foundation/base/CamState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/ScanRasterSize.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/settings/ParamStore.h"
#include "relief/LevelRoughing.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayerTestSupport.h"
#include "relief/ReliefTestFiles.h"
#include "support/Fixture.h"
#include "support/Headless.h"
#include "shell/ScreenLayout.h"
#include "toolpath/CamFiles.h"
#include "ui/PromptStrip.h"

namespace quor {
namespace {

using test::ReliefSpec;

constexpr i32 kHemiRows = 36, kHemiColumns = 40;
constexpr f32 kHemiStep = 0.5f, kHemiDz = 0.01f;

std::vector<i16> Hemisphere() {
    std::vector<i16> v;
    for (i32 j = 0; j < kHemiRows; ++j)
        for (i32 k = 0; k < kHemiColumns; ++k) {
            const f64 d2 = ((k - 19.6) * (k - 19.6) + (j - 17.3) * (j - 17.3)) / (13.0 * 13.0);
            v.push_back(i16(d2 < 1.0 ? std::lround(1000.0 * std::sqrt(1.0 - d2)) : 0));
        }
    return v;
}

std::string RoughNum(f64 v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.9g", v);
    return b;
}

class LevelRoughing : public test::RunDirTest {
protected:
    void SetUp() override {
        test::RunDirTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        // No ramps between the levels: every pass point lies at its level.
        u8 record0[80] = {};
        ReadParamRecord(0, record0, 71);
        const f32 angle = 0.0f;
        std::memcpy(record0 + 67, &angle, 4);
        WriteParamRecord(0, record0, 71);
        spec_ = ReliefSpec{.rows = kHemiRows, .columns = kHemiColumns, .zmin = 0, .zmax = 1000, .dx = kHemiStep,
                           .dy = kHemiStep, .dz = kHemiDz, .x0 = 12, .y0 = 7};
        WriteAll(RunPath("RELAR1.TMR"), test::ReliefFileBytes(spec_, Hemisphere()));
        WriteAll(RunPath("hemi.raw"), test::RawI16(Hemisphere()));
    }
    void TearDown() override {
        ReliefIoState = 0;
        CamError = 0;
        test::RunDirTest::TearDown();
    }
    ReliefSpec spec_;
};

TEST_F(LevelRoughing, PassesKeepOutOfTheMaterialOfTheirLevel) {
    TReliefHeader h{};
    ASSERT_TRUE(ReadReliefHeaderFile("RELAR1.TMR", h));
    TExtent3D extent{};
    ReliefHeaderExtent(h, extent, false);
    // A loaded scan picture, its settings and record 8 survive.
    WriteAll(RunPath("Scan0.TMP"), std::string(96, '\x71'));
    LoadScanSettings();
    ScanWidth = 96;
    ScanHeight = 8;
    ScanQuality = 1;
    ScanMethod = 4;
    u8 record8[16] = {}, record8After[16] = {};
    ReadParamRecord(kScanSettingsRecord, record8, 14);
    for (const TLevelStrategy strategy : {kLevelContours, kLevelOffsets, kLevelHatching}) {
        SCOPED_TRACE(std::string("strategy ") + strategy);
        ASSERT_TRUE(StartStagePathFile(1, 1));
        const i32 error = ReliefLevelRoughing(PLayerTmpName(1), false, strategy, -1, h, extent, 4, 0.0f, 0.0f, 1.0f);
        EXPECT_EQ(error, 0);
        const std::vector<TVectorRecord> recs = ReadWholeFile(PLayerTmpName(1));
        ASSERT_GT(recs.size(), 12u);
        std::ostringstream passes;
        std::set<i32> levels;
        for (std::size_t k = 12; k < recs.size(); ++k) {
            const TVectorRecord& r = recs[k];
            if (r.kind != 12) continue;
            const i32 cut = i32(std::lround(r.value / kHemiDz));
            levels.insert(cut);
            passes << cut << " " << RoughNum(r.x) << " " << RoughNum(r.y) << "\n";
        }
        // Levels at 2.5, 5 and 7.5 mm at least (the top one may hold nothing).
        for (const i32 l : {250, 500, 750}) EXPECT_EQ(levels.count(l), 1u) << l;
        for (const i32 l : levels) EXPECT_TRUE(l == 250 || l == 500 || l == 750 || l == 1000) << l;
        WriteAll(RunPath("passes.txt"), passes.str());
        ASSERT_TRUE(test::RunReliefOracle("relief_heights.py",
                                          "clear '" + RunPath("hemi.raw") + "' 36 40 12 7 0.5 0.5 '" +
                                              RunPath("passes.txt") + "' '" + RunPath("inside.txt") + "'"));
        EXPECT_EQ(ReadAll(RunPath("inside.txt")), "") << "pass points inside the material";
        EXPECT_EQ(ReadAll(RunPath("Scan0.TMP")), std::string(96, '\x71'));
        EXPECT_EQ(ScanWidth, 96);
        EXPECT_EQ(ScanHeight, 8);
        EXPECT_EQ(ScanQuality, 1);
        EXPECT_EQ(ScanMethod, 4);
        ReadParamRecord(kScanSettingsRecord, record8After, 14);
        EXPECT_EQ(std::memcmp(record8, record8After, 14), 0);
        EXPECT_FALSE(Exists(RunPath("VekQ2R0.Q2R")));
    }
}

TEST_F(LevelRoughing, AFlatReliefMakesNoLevels) {
    TReliefHeader h{};
    ASSERT_TRUE(ReadReliefHeaderFile("RELAR1.TMR", h));
    TExtent3D extent{};
    ReliefHeaderExtent(h, extent, false);
    extent.min.value = extent.max.value = 0.0f;
    ASSERT_TRUE(StartStagePathFile(1, 1));
    EXPECT_EQ(ReliefLevelRoughing(PLayerTmpName(1), false, kLevelContours, -1, h, extent, 4, 0.0f, 0.0f, 1.0f), 0);
    EXPECT_EQ(ReadWholeFile(PLayerTmpName(1)).size(), 12u);
}

TEST_F(LevelRoughing, MillingHelpers) {
    EXPECT_FLOAT_EQ(PercentOfSum(25.0f, 2.0f, 6.0f), 2.0f);
    struct Case {
        i32 kind;
        f32 b, c, grow;
    } cases[] = {{1, 0.3f, 0.5f, 1.0f}, {0, 0.5f, 0.3f, 1.0f}, {2, 0.3f, 0.5f, 0.5f}, {3, 0.2f, 0.1f, 0.2f}};
    for (const Case& c : cases) {
        f32 v1 = 1.0f, v2 = 2.0f;
        AddToolAllowance(v1, v2, c.kind, c.b, c.c);
        EXPECT_FLOAT_EQ(v1, 1.0f + c.grow) << c.kind;
        EXPECT_FLOAT_EQ(v2, 2.0f + c.grow) << c.kind;
    }
    // The stage file opens with the header records 1, 5, 6, 7, 150..157.
    ASSERT_TRUE(StartStagePathFile(2, 3));
    const std::vector<TVectorRecord> head = ReadWholeFile(PLayerTmpName(2));
    ASSERT_EQ(head.size(), 12u);
    const u8 kinds[] = {1, 5, 6, 7, 150, 151, 152, 153, 154, 155, 156, 157};
    for (std::size_t k = 0; k < 12; ++k) EXPECT_EQ(head[k].kind, kinds[k]) << k;
    // The view record's value and flag.
    SetMillingTopZ(2.75f);
    std::vector<u8> record(static_cast<std::size_t>(kReliefViewRecordBytes));
    ReadParamRecord(kReliefViewRecord, record.data(), kReliefViewRecordBytes);
    f32 v = 0;
    std::memcpy(&v, record.data() + 13, 4);
    EXPECT_FLOAT_EQ(v, 2.75f);
    EXPECT_EQ(record[2723], 1);
    EXPECT_FLOAT_EQ(ReliefAngleSetting(), 0.0f);
}

// Each level's line in the prompt strip stands alone: a shorter one after
// a longer one leaves none of the last one's digits (the text has no box
// of its own).
class LevelRoughingLine : public test::HeadlessTest {};

TEST_F(LevelRoughingLine, EachLevelIsWrittenOnAClearedStrip) {
    const auto strip = [&] {
        std::vector<u32> v;
        for (i32 y = 17; y < TopStripHeight; ++y)
            for (i32 x = 0; x < PromptStripRight; ++x) v.push_back(Pixel(x, y));
        return v;
    };
    // The strip of a 1280-pixel screen.
    TopStripHeight = kTopStripHeight;
    PromptStripRight = 1000;
    ClearPromptArea();
    const std::vector<u32> blank = strip();
    StripInUse = 0;
    ShowRoughingLevel(99, 150, 12.375f);
    ShowRoughingLevel(100, 150, 2.5f);
    const std::vector<u32> after = strip();
    ClearPromptArea();
    StripInUse = 0;
    ShowRoughingLevel(100, 150, 2.5f);
    const std::vector<u32> alone = strip();
    EXPECT_NE(alone, blank);
    EXPECT_EQ(after, alone);
}

}  // namespace
}  // namespace quor
