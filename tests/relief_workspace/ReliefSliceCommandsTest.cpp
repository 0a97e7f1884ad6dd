// The parts of milling by slices below its menus: the slice plan set by
// depth or by count, the raw limits of the bands, the box of the cells that
// hold material and its margin, the crop margin of record 29; and damaged
// reliefs through the box search (the sanitizer build watches the reads).
// QUOR_RELIEF_SLICE_FUZZ_CASES sets the number of fuzz cases (default 60).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefTestFiles.h"
#include "relief_workspace/ReliefSliceCommands.h"
#include "support/Fixture.h"
#include "support/FuzzMutation.h"

namespace quor {
namespace {

class ReliefSlices : public test::RunDirTest {
protected:
    void SetUp() override {
        test::RunDirTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
    }
    void TearDown() override {
        ReliefIoState = 0;
        CamError = 0;
        test::RunDirTest::TearDown();
    }
};

TEST(ReliefSlicePlan, ByDepthAndByCount) {
    TSlicePlan p = InitialSlicePlan(10.0f);
    EXPECT_FLOAT_EQ(p.depth, 10.0f / 3.0f);
    EXPECT_EQ(p.count, 3);
    EXPECT_FALSE(p.byCount);
    struct Row {
        f32 depth;
        i32 count;
    };
    // 4 x 2 < 10 gives a third band; an exact division none.
    for (const Row r : {Row{4.0f, 3}, Row{5.0f, 2}, Row{2.5f, 4}, Row{0.1f, 100}, Row{9.99f, 2}}) {
        SetSliceDepth(p, r.depth);
        EXPECT_EQ(p.count, r.count) << r.depth;
        EXPECT_FLOAT_EQ(p.depth, r.depth);
        EXPECT_FALSE(p.byCount);
    }
    SetSliceCount(p, 4.0f);
    EXPECT_FLOAT_EQ(p.depth, 2.5f);
    EXPECT_EQ(p.count, 4);
    EXPECT_TRUE(p.byCount);
    // Out of the stepper's limits: kept within 2..99; no number changes
    // nothing.
    SetSliceCount(p, 500.0f);
    EXPECT_EQ(p.count, 99);
    SetSliceCount(p, 0.0f);
    EXPECT_EQ(p.count, 2);
    SetSliceCount(p, std::numeric_limits<f32>::quiet_NaN());
    SetSliceDepth(p, std::numeric_limits<f32>::quiet_NaN());
    SetSliceDepth(p, 0.0f);
    EXPECT_EQ(p.count, 2);
    EXPECT_FLOAT_EQ(p.depth, 5.0f);
}

TEST(ReliefSlicePlan, BandsFromTheTopDownClippedAtTheLowestHeight) {
    TReliefHeader h{};
    h.zmin = 0;
    h.zmax = 1000;
    h.dz = 0.01f;
    h.z0 = 0.0f;
    // T = 10, D = 4: 10..6, 6..2, 2..0.
    struct Band {
        f32 bottom, top;
        i32 lower, upper;
    };
    for (const Band b : {Band{6, 10, 600, 1000}, Band{2, 6, 200, 600}, Band{-2, 2, 0, 200}}) {
        i32 lower = 0, upper = 0;
        SliceBandLimits(h, b.bottom, b.top, lower, upper);
        EXPECT_EQ(lower, b.lower) << b.top;
        EXPECT_EQ(upper, b.upper) << b.top;
    }
    // The origin counts: z0 = -3 shifts every raw limit.
    h.z0 = -3.0f;
    i32 lower = 0, upper = 0;
    SliceBandLimits(h, 3.0f, 7.0f, lower, upper);
    EXPECT_EQ(lower, 600);
    EXPECT_EQ(upper, 1000);
}

std::string SliceBoxRelief(const std::vector<i16>& h, i32 rows, i32 columns) {
    return test::ReliefFileBytes(
        test::ReliefSpec{.rows = rows, .columns = columns, .zmin = 0, .zmax = 50, .dx = 0.5f, .dy = 0.25f, .dz = 0.01f},
        h);
}

TEST_F(ReliefSlices, DataBoxOfTheMaterialAndItsMarginWithinTheGrid) {
    // 6 columns, 5 rows; material in columns 2..3 of file rows 1..2.
    std::vector<i16> h(30, 0);
    h[1 * 6 + 2] = 10;
    h[2 * 6 + 3] = 50;
    WriteAll(RunPath("band.TMR"), SliceBoxRelief(h, 5, 6));
    TReliefDataBox box;
    ASSERT_TRUE(FindReliefDataBox(RunPath("band.TMR"), box));
    EXPECT_EQ(box.firstColumn, 2);
    EXPECT_EQ(box.lastColumn, 3);
    EXPECT_EQ(box.firstRow, 1);
    EXPECT_EQ(box.lastRow, 2);
    EXPECT_FALSE(box.Empty());
    // A margin of 1 mm: 2 columns (dx 0.5) and 4 rows (dy 0.25) each side,
    // kept at the last cell, never one past it.
    TReliefHeader header{};
    header.rows = 5;
    header.columns = 6;
    header.dx = 0.5f;
    header.dy = 0.25f;
    GrowReliefDataBox(box, header, 1.0f);
    EXPECT_EQ(box.firstColumn, 0);
    EXPECT_EQ(box.lastColumn, 5);
    EXPECT_EQ(box.firstRow, 0);
    EXPECT_EQ(box.lastRow, 4);

    // A band with nothing above its floor: an empty box, which the slice
    // loop skips instead of cropping to an inverted window.
    WriteAll(RunPath("flat.TMR"), SliceBoxRelief(std::vector<i16>(30, 0), 5, 6));
    ASSERT_TRUE(FindReliefDataBox(RunPath("flat.TMR"), box));
    EXPECT_TRUE(box.Empty());
    // Missing and cut files are refused with an empty box.
    EXPECT_FALSE(FindReliefDataBox(RunPath("none.TMR"), box));
    EXPECT_TRUE(box.Empty());
    const std::string whole = SliceBoxRelief(h, 5, 6);
    WriteAll(RunPath("cut.TMR"), whole.substr(0, whole.size() - 7));
    EXPECT_FALSE(FindReliefDataBox(RunPath("cut.TMR"), box));
}

TEST_F(ReliefSlices, CropMarginOfRecord29KeptWithinItsLimits) {
    EXPECT_EQ(ParamRecordSize(kSliceMarginRecord), kSliceMarginOffset + 4);
    EXPECT_EQ(LoadSliceMargin(), 0.0f);
    SaveSliceMargin(2.5f);
    EXPECT_EQ(LoadSliceMargin(), 2.5f);
    // The bytes before the margin stay as they were.
    std::vector<u8> before(std::size_t(kSliceMarginOffset + 4));
    ReadParamRecord(kSliceMarginRecord, before.data(), i32(before.size()));
    EXPECT_EQ(before[0], u8('J'));
    for (const f32 bad : {std::numeric_limits<f32>::quiet_NaN(), -3.0f, 5000.0f}) {
        std::memcpy(before.data() + kSliceMarginOffset, &bad, 4);
        WriteParamRecord(kSliceMarginRecord, before.data(), i32(before.size()));
        const f32 m = LoadSliceMargin();
        EXPECT_TRUE(m >= 0.0f && m <= 100.0f) << bad;
    }
    SaveSliceMargin(5000.0f);
    EXPECT_EQ(LoadSliceMargin(), 100.0f);
}

TEST_F(ReliefSlices, DamagedReliefsThroughTheBoxSearch) {
    std::mt19937 rng(20261217);
    std::vector<i16> h;
    for (i32 k = 0; k < 13 * 11; ++k) h.push_back(i16((k * 37) % 51));
    const std::string seed = SliceBoxRelief(h, 11, 13);
    const int cases = test::FuzzCases("QUOR_RELIEF_SLICE_FUZZ_CASES", 60);
    for (int c = 0; c < cases; ++c) {
        SCOPED_TRACE(c);
        WriteAll(RunPath("band.TMR"), test::MutateOutsideBytes(seed, rng, 2));
        TReliefDataBox box;
        if (!FindReliefDataBox(RunPath("band.TMR"), box)) {
            EXPECT_TRUE(box.Empty());
            continue;
        }
        TReliefHeader header{};
        ASSERT_TRUE(ReadReliefHeaderFile(RunPath("band.TMR"), header));
        if (box.Empty()) continue;
        GrowReliefDataBox(box, header, 3.0f);
        EXPECT_GE(box.firstColumn, 0);
        EXPECT_GE(box.firstRow, 0);
        EXPECT_LT(box.lastColumn, i32(header.columns));
        EXPECT_LT(box.lastRow, i32(header.rows));
        CamError = 0;
    }
}

}  // namespace
}  // namespace quor
