// The block layout, record copies, the start-up settings and the recovery
// decision of the parameter store.
#include <gtest/gtest.h>
#include <algorithm>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "app/Modules.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/geometry/CurveFlattening.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolDefaults.h"
#include "support/Fixture.h"

using namespace quor;

TEST(ParamStoreLayout, RecordOffsetsFollowTheTable) {
    // Offsets of records -1..83 as the file format fixes them.
    const i32 offsets[] = {
        0,     152,   317,   760,   1606,  1732,  1929,  4791,  4803,  4910,  4941,  5197,
        5453,  5709,  5965,  6221,  14774, 42774, 42834, 42883, 43100, 43151, 43407, 43967,
        48042, 48070, 48104, 48191, 48447, 48816, 49103, 49126, 49148, 49155, 49274, 49480,
        49736, 49824, 49836, 53838, 53998, 54254, 54766, 55278, 55395, 55476, 55919, 56339,
        56601, 56612, 56633, 56889, 57145, 57401, 57918, 58179, 58189, 58197, 58401, 58443,
        58570, 58595, 58615, 58871, 58886, 58903, 61463, 61933, 61959, 62215, 62377, 62380,
        62540, 62546, 62550, 62806, 63156, 64815, 64833, 65419, 65429, 65579, 69404, 69408,
        69444,
    };
    // Records run from -1 to 83, which makes 85 entries. A lost or doubled number in the table
    // stops the build instead of shifting the comparisons.
    static_assert(std::size(offsets) == 85);
    for (int n = -1; n <= 83; ++n) {
        // Record -1 sits at index 0, hence n + 1.
        EXPECT_EQ(ParamRecordOffset(TParamRecord(n)), offsets[n + 1]) << n;
        // Each record must end where the next one starts, so there are neither gaps nor overlaps:
        // record 0 starts at 152, is 165 bytes long and ends at 317, the start of record 1. The
        // last record has no successor and must end with the block.
        EXPECT_EQ(ParamRecordOffset(TParamRecord(n)) + ParamRecordSize(TParamRecord(n)),
                  n == 83 ? kParamBlockSize : offsets[n + 2])
            << n;
    }
    // Numbers outside the table are clamped: below it to the start of the block, above it to the
    // end. With the size 0 checked further down, record 999 is an empty range at the block's end.
    EXPECT_EQ(ParamRecordOffset(-5), 0);
    EXPECT_EQ(ParamRecordOffset(84), kParamBlockSize);
    // Uses the literal size, so a changed kParamBlockSize fails here even though the line above
    // would follow it.
    EXPECT_EQ(ParamRecordOffset(999), 69718);
    EXPECT_EQ(ParamRecordSize(14), 8553);
    EXPECT_EQ(ParamRecordSize(15), 200 * 140);
    EXPECT_EQ(ParamRecordSize(999), 0);
}

// Starts each test with a new, zeroed block and no defaults; a test that needs the factory values
// fills them in itself.
class ParamStoreMemoryTest : public test::RunDirTest {
protected:
    void SetUp() override {
        test::RunDirTest::SetUp();
        NewParamBlock();
    }
    // Writes a value's raw bytes at an offset within a record. T decides how many bytes are
    // written, so it must be the stored type. memcpy is used because packed fields need not be
    // aligned for T.
    template <typename T>
    void Set(TParamRecord n, int off, T v) {
        std::memcpy(ParamBlock + ParamRecordOffset(n) + off, &v, sizeof(T));
    }
};

TEST_F(ParamStoreMemoryTest, NewBlockIsZeroAndCopiesStayInsideIt) {
    for (i32 i = 0; i < kParamBlockSize; ++i) ASSERT_EQ(ParamBlock[i], 0) << i;
    const u8 data[] = {1, 2, 3, 4, 5};
    WriteParamRecord(69, data, 3);
    // The buffer is longer than the count and prefilled with 9, so a read of more than 3 bytes
    // would show at index 3.
    u8 back[5] = {9, 9, 9, 9, 9};
    ReadParamRecord(69, back, 3);
    EXPECT_EQ(back[0], 1);
    EXPECT_EQ(back[2], 3);
    EXPECT_EQ(back[3], 9);
    SetOutputMode(7);
    EXPECT_EQ(GetOutputMode(), 7);
    // Byte 1 still holds the 2 written above, so setting the output mode did not spill into the
    // next byte of record 69.
    EXPECT_EQ(ParamBlock[ParamRecordOffset(69) + 1], 2);

    // A count running past the block's end is cut at the end.
    std::vector<u8> big(1000, 0xAB);
    // Record 83 starts at 69444, which leaves 69718 - 69444 = 274 bytes. The rest of the 1000 must
    // be dropped, in the write here and in the read below, where index 273 is the last byte
    // filled.
    WriteParamRecord(83, big.data(), 1000);
    EXPECT_EQ(ParamBlock[kParamBlockSize - 1], 0xAB);
    std::vector<u8> out(1000, 0);
    ReadParamRecord(83, out.data(), 1000);
    EXPECT_EQ(out[273], 0xAB);
    EXPECT_EQ(out[274], 0);  // not read: outside the block
    WriteParamRecord(999, big.data(), 10);  // nothing to write past the end
    // A negative count must copy nothing. The target was zero before, so the check below would
    // reveal a stray 0xAB.
    WriteParamRecord(0, big.data(), -4);
    EXPECT_EQ(ParamBlock[ParamRecordOffset(0)], 0);
}

TEST_F(ParamStoreMemoryTest, FreshDefaultsGiveTheStartUpSettings) {
    DefaultAllParams();
    ApplyParamsToGlobals();
    // LayerCount is the stored count less one: record 3 holds 32 at byte 60.
    EXPECT_EQ(LayerCount, 31);
    EXPECT_EQ(ArcPrecision, 26);
    EXPECT_EQ(CurveSteps, 10);
    // Unary plus hands over a copy of the value. EXPECT_EQ takes its arguments by reference, which
    // a packed field cannot be bound to.
    EXPECT_EQ(+LayoutLimits.min.x, 0.0f);
    EXPECT_EQ(+LayoutLimits.max.x, 100.0f);
    EXPECT_EQ(+LayoutLimits.max.y, 100.0f);
    EXPECT_EQ(StartupSettings.FastPathLimit, 16000);
    EXPECT_EQ(StartupSettings.PolylineMax, 8000);
    EXPECT_EQ(StartupSettings.DisplayMode, 2);
    EXPECT_EQ(StartupSettings.SoundMode, 2);
    EXPECT_EQ(StartupSettings.ShadeContrast, 5);
    EXPECT_EQ(StartupSettings.AuxLayerNumber, 15);
    EXPECT_EQ(StartupSettings.SnapLayer, -1);
    EXPECT_FALSE(StartupSettings.HelpLineSnap);
    EXPECT_NEAR(ArcMinStepsPerRad, 3.8197186, 1e-6);
    EXPECT_EQ(ArcMaxStepsPerRad, 80.0f);
}

TEST_F(ParamStoreMemoryTest, StartUpFieldsAreClampedToTheirRanges) {
    DefaultAllParams();
    struct Case { u8 layers; u8 arc; u8 steps; u8 wantLayerCount; i16 wantArc; u8 wantSteps; };
    // The stored layer count is limited to 16 to 51 and LayerCount is one less, so 0 gives 15 and
    // 52 gives 50. Arc steps are held within 3 to 80 and curve steps within 2 to 80. The last two
    // rows sit exactly on the limits and must pass unchanged.
    const Case cases[] = {
        {0, 0, 0, 15, 3, 2},        // zero layers, zero arc steps, no curve steps
        {52, 255, 255, 50, 80, 80}, // above the layer tables and the step caps
        {255, 1, 1, 50, 3, 2},
        {16, 3, 2, 15, 3, 2},       // lowest valid values pass
        {51, 80, 80, 50, 80, 80},   // highest valid values pass
    };
    for (const Case& c : cases) {
        Set<u8>(3, 60, c.layers);
        Set<u8>(3, 8, c.arc);
        Set<u8>(3, 9, c.steps);
        // Set again for each case, because applying the parameters may lower it. With a LayerCount
        // of 15 a current layer of 40 would lie beyond the last layer.
        CurrentLayer = 40;
        ApplyParamsToGlobals();
        EXPECT_EQ(LayerCount, c.wantLayerCount) << int(c.layers);
        EXPECT_LE(CurrentLayer, LayerCount);
        EXPECT_EQ(ArcPrecision, c.wantArc);
        EXPECT_EQ(CurveSteps, c.wantSteps);
    }
    // NaN compares false with everything, so a plain test for below the minimum or above the
    // maximum would let it through. The grid step and the layout limit must fall back to a usable
    // number.
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    Set<f32>(3, 0, nan);
    Set<f32>(3, 4, -5.0f);
    Set<f32>(3, 53, 1e30f);
    Set<f32>(3, 14 + 1, nan);  // layout minimum x
    Set<i32>(0, 105, 0);
    Set<i32>(0, 109, 1000000);
    Set<u8>(3, 13, 9);
    Set<u8>(3, 63, 0);
    // As a signed i16 these bits would read -5536. The expected result is 50, the upper end of the
    // range.
    Set<u16>(3, 88, 60000);
    Set<u8>(3, 102, 7);
    Set<u8>(3, 10, 0xFF);
    // An ordinary value in another record, which has to arrive unchanged as CylinderDiameter.
    Set<f32>(14, 8, 42.5f);
    ApplyParamsToGlobals();
    EXPECT_EQ(CylinderDiameter, 42.5f);
    const TStartupSettings& s = StartupSettings;
    EXPECT_EQ(s.GridStepX, 10.0f);
    EXPECT_EQ(s.GridStepY, 10.0f);
    EXPECT_EQ(s.CursorRadius, 0.0f);
    EXPECT_EQ(+LayoutLimits.min.x, 0.0f);
    EXPECT_EQ(s.FastPathLimit, 500);
    EXPECT_EQ(s.PolylineMax, 8000);
    EXPECT_EQ(s.SoundMode, 3);
    EXPECT_EQ(s.DisplayMode, 1);
    EXPECT_EQ(s.AuxLayerNumber, 50);
    EXPECT_EQ(s.DotMode, 2);
    EXPECT_EQ(s.ViewOptions, 0xCF);  // bits 0x10 and 0x20 cleared
}

TEST(ParamStoreRecovery, LoadPlanTakesTheNewestFullFile) {
    // A missing file is -1, distinct from size 0: an empty QUOR.PAR exists, counts as damaged and
    // is set aside, while a missing one leaves nothing to move.
    const i64 full = kParamBlockSize, missing = -1;
    struct Case { i64 main, bak, alt; bool aside; TParamSource want; };
    const Case cases[] = {
        {full, missing, missing, false, TParamSource::Main},
        {full, full, full, false, TParamSource::Main},          // stale backup: QUOR.PAR wins
        {missing, full, full, false, TParamSource::Backup},     // cut off between the renames
        {missing, 100, full, false, TParamSource::Previous},    // half-written backup
        {missing, missing, full, false, TParamSource::Previous},
        {69717, full, full, true, TParamSource::Backup},        // damaged: set aside, the complete backup
        {69717, 100, full, true, TParamSource::Previous},       // damaged beside a half-written backup
        {69719, missing, missing, true, TParamSource::Defaults},
        {0, missing, missing, true, TParamSource::Defaults},
        {missing, missing, missing, false, TParamSource::Defaults},
        {missing, 69719, 5, false, TParamSource::Defaults},
    };
    for (const Case& c : cases) {
        // The plan is worked out from the sizes alone, so these cases need no files on disk.
        TParamLoadPlan p = PlanParamLoad({c.main, c.bak, c.alt});
        EXPECT_EQ(p.setMainAside, c.aside) << c.main << " " << c.bak << " " << c.alt;
        EXPECT_EQ(p.source, c.want) << c.main << " " << c.bak << " " << c.alt;
    }
    // A full file that cannot be a settings file counts as damaged.
    TParamFilesFound zeros{full, missing, full};
    // The size is right but the content is refused, which must have the same effect as a wrong
    // size. There is no backup in this case, so the previous file comes next.
    zeros.mainPlausible = false;
    EXPECT_TRUE(PlanParamLoad(zeros).setMainAside);
    EXPECT_EQ(PlanParamLoad(zeros).source, TParamSource::Previous);
    // With the previous file refused as well, no source is left but the defaults.
    zeros.previousPlausible = false;
    EXPECT_EQ(PlanParamLoad(zeros).source, TParamSource::Defaults);
}

TEST(ParamStoreRecovery, PlausibilityRefusesBlocksNoSessionWrites) {
    std::vector<u8> block(std::size_t(kParamBlockSize), 0);
    EXPECT_FALSE(ParamBlockPlausible(block.data())) << "all zeros";
    std::fill(block.begin(), block.end(), u8(0xFF));
    EXPECT_FALSE(ParamBlockPlausible(block.data())) << "all 0xFF";
    // This test has no fixture, so it sets up the modules and the block itself before the defaults
    // can be written.
    InitModules();
    NewParamBlock();
    DefaultAllParams();
    EXPECT_TRUE(ParamBlockPlausible(ParamBlock)) << "the defaults";
}

TEST(ToolDefaults, ToolRecordKeepsBytes134To137) {
    TToolRecord t;
    // Filling with 0xFF first makes it visible which bytes InitToolRecord writes and which it
    // leaves alone; on a zeroed record the two would look the same.
    std::memset(static_cast<void*>(&t), 0xFF, sizeof(t));
    InitToolRecord(t, -3);
    u8 b[140];
    std::memcpy(b, &t, 140);
    for (int i = 134; i <= 137; ++i) EXPECT_EQ(b[i], 0xFF) << i;
    EXPECT_EQ(b[0], 53);
    EXPECT_EQ(b[1], 0);
    EXPECT_EQ(+t.Off, 1.0f);
    EXPECT_EQ(+t.SnR, 2.0f);
    EXPECT_EQ(+t.VXY, 2.0f);
    EXPECT_EQ(+t.EVZ, 1.0f);
    EXPECT_EQ(+t.colour, -3);
    // Bytes 86 to 133 and 138 to 139 are cleared, so only the four bytes between them keep their
    // old content.
    for (int i = 86; i <= 133; ++i) EXPECT_EQ(b[i], 0) << i;
    EXPECT_EQ(b[138], 0);
    EXPECT_EQ(b[139], 0);

    u8 path[kPathSettingsSize + 1];
    // A guard byte directly behind the settings: a write one byte too long would change it.
    path[kPathSettingsSize] = 0xEE;
    DefaultPathSettings(path);
    EXPECT_EQ(path[106], 86);
    EXPECT_EQ(path[kPathSettingsSize], 0xEE);
}

TEST(LayerColors, ColourCodeOfALayer) {
    struct Case { i16 layer; i16 back; u8 want; };
    // Colours repeat every 50 layers and the sign is ignored: 77 gives the colour of 27, 199 that
    // of 49, and -1 that of 1. The background matters for layer 0 and its repeats, where 261 gives
    // 8 and 274 gives 7.
    const Case cases[] = {
        {0, 261, 8}, {0, 274, 7}, {27, 261, 8}, {50, 274, 7}, {1, 0, 6},  {2, 0, 2},
        {3, 0, 3},   {4, 0, 1},   {5, 0, 5},    {6, 0, 14},   {7, 0, 10}, {8, 0, 11},
        {9, 0, 9},   {10, 0, 13}, {11, 0, 16},  {26, 0, 31},  {38, 0, 16}, {-1, 0, 6},
        {-50, 0, 8}, {77, 0, 8},  {199, 0, 27},
    };
    for (const Case& c : cases) EXPECT_EQ(LayerColorOn(c.layer, c.back), c.want) << c.layer;
}
