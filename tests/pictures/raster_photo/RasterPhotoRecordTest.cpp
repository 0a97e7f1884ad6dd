// Record 27: the default bytes (a golden file written from the field table
// of the record, independently of the code), the limits the loader holds
// damaged values within, the whole-record round trip and the method table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "pictures/raster_photo/RasterPhotoRecord.h"
#include "support/Fixture.h"

namespace quor::test {
namespace {

// Checks how one parameter record travels between the stored block and its struct. Each test
// starts from a new block filled with defaults. StoredBytes reads the record raw, past the loader,
// so the stored layout and the loader's corrections can be judged apart. The tests that change
// values load a struct, edit it, store it and load it into a second struct, which shows what came
// through. The last test looks only at the method lookup.
class RasterPhotoRecord : public RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        DefaultAllParams();
    }
    static std::string StoredBytes() {
        // The string gets its full length first, since the read writes straight into its buffer.
        std::string b(kRasterPhotoBytes, '\0');
        ReadParamRecord(kRasterPhotoRecord, b.data(), kRasterPhotoBytes);
        return b;
    }
};

TEST_F(RasterPhotoRecord, DefaultsAreTheGoldenBytesAndReadAsTheFields) {
    EXPECT_EQ(ParamRecordSize(kRasterPhotoRecord), kRasterPhotoBytes);
    ExpectGolden(StoredBytes(), "pictures/raster_photo_record27.bin");
    TRasterPhotoParams p;
    LoadRasterPhotoParams(p);
    EXPECT_FLOAT_EQ(p.TipWidth, 0.05f);
    EXPECT_FLOAT_EQ(p.FlankAngle, 45.0f);
    EXPECT_FLOAT_EQ(p.RasterDensity, 32.0f);
    // EXPECT_EQ binds its arguments by reference; the cast hands it a temporary value instead of
    // the struct's own field.
    EXPECT_EQ(i16(p.RasterMethod), 1);
    EXPECT_FLOAT_EQ(p.MaxDepth, 0.1f);
    EXPECT_TRUE(p.PicturePath.Empty());
    EXPECT_EQ(char(p.InvertLoaded), 'N');
    EXPECT_EQ(i16(p.ResultPalette), 1006);
    EXPECT_FLOAT_EQ(p.DitherScatter, 0.3f);
    EXPECT_EQ(i16(p.ToolSlot), 0);
    EXPECT_EQ(i16(p.PatternKind), 5);
    EXPECT_FLOAT_EQ(p.LowerCutoff, 0.01f);
    EXPECT_FLOAT_EQ(p.HatchFeed, 2.0f);
    // The loader's fallbacks are the defaults the store writes.
    const std::string bytes = StoredBytes();
    // Each limit entry names a byte offset into the record. memcpy fetches the four bytes because
    // such an offset need not be aligned for a float. Exact equality is right here, as no
    // arithmetic lies between the two values.
    for (i32 k = 0; k < kRasterPhotoLimitCount; ++k) {
        f32 v;
        std::memcpy(&v, bytes.data() + kRasterPhotoLimits[k].offset, 4);
        EXPECT_EQ(v, kRasterPhotoLimits[k].fallback) << "offset " << kRasterPhotoLimits[k].offset;
    }
    // Without a parameter block the loader gives the same record.
    delete[] ParamBlock;
    // Cleared at once, or the loader would still find the address of the freed block.
    ParamBlock = nullptr;
    TRasterPhotoParams q;
    LoadRasterPhotoParams(q);
    // Comparing the raw structs also covers the fields not checked by name above.
    EXPECT_EQ(std::memcmp(&p, &q, sizeof p), 0);
}

TEST_F(RasterPhotoRecord, DamagedValuesAreHeldWithinTheDialogLimits) {
    const f32 nan = std::numeric_limits<f32>::quiet_NaN(), inf = std::numeric_limits<f32>::infinity();
    struct Case {
        const char* what;
        // Lambdas without captures convert to plain function pointers, so the NaN and the infinity
        // come in as arguments instead of being captured.
        void (*damage)(TRasterPhotoParams&, f32, f32);
        bool (*holds)(const TRasterPhotoParams&);
    };
    // A finite number out of range moves to the nearer limit: tip width 5 becomes 1.0. NaN has no
    // nearer limit and gives the default, and so does an infinite density: 32, not the upper limit
    // 31000. A method number off the list falls back to a fixed choice, 11 to 1. The "kept" cases
    // guard against holding too tightly; method 7 survives although no dialog offers it.
    const Case cases[] = {
        {"tip width 0", [](TRasterPhotoParams& p, f32, f32) { p.TipWidth = 0; },
         [](const TRasterPhotoParams& p) { return p.TipWidth == 0.01f; }},
        {"tip width NaN", [](TRasterPhotoParams& p, f32 n, f32) { p.TipWidth = n; },
         [](const TRasterPhotoParams& p) { return p.TipWidth == 0.05f; }},
        {"tip width 5", [](TRasterPhotoParams& p, f32, f32) { p.TipWidth = 5; },
         [](const TRasterPhotoParams& p) { return p.TipWidth == 1.0f; }},
        {"flank angle 0", [](TRasterPhotoParams& p, f32, f32) { p.FlankAngle = 0; },
         [](const TRasterPhotoParams& p) { return p.FlankAngle == 1.0f; }},
        {"flank angle 90", [](TRasterPhotoParams& p, f32, f32) { p.FlankAngle = 90; },
         [](const TRasterPhotoParams& p) { return p.FlankAngle == 85.0f; }},
        {"density 0", [](TRasterPhotoParams& p, f32, f32) { p.RasterDensity = 0; },
         [](const TRasterPhotoParams& p) { return p.RasterDensity == 4.0f; }},
        {"density NaN", [](TRasterPhotoParams& p, f32 n, f32) { p.RasterDensity = n; },
         [](const TRasterPhotoParams& p) { return p.RasterDensity == 32.0f; }},
        {"density infinite", [](TRasterPhotoParams& p, f32, f32 i) { p.RasterDensity = i; },
         [](const TRasterPhotoParams& p) { return p.RasterDensity == 32.0f; }},
        {"density 1e9", [](TRasterPhotoParams& p, f32, f32) { p.RasterDensity = 1e9f; },
         [](const TRasterPhotoParams& p) { return p.RasterDensity == 31000.0f; }},
        {"method 0", [](TRasterPhotoParams& p, f32, f32) { p.RasterMethod = 0; },
         [](const TRasterPhotoParams& p) { return p.RasterMethod == 1; }},
        {"method 11", [](TRasterPhotoParams& p, f32, f32) { p.RasterMethod = 11; },
         [](const TRasterPhotoParams& p) { return p.RasterMethod == 1; }},
        {"method 7 kept", [](TRasterPhotoParams& p, f32, f32) { p.RasterMethod = 7; },
         [](const TRasterPhotoParams& p) { return p.RasterMethod == 7; }},
        {"dither density -1", [](TRasterPhotoParams& p, f32, f32) { p.DitherDensity = -1; },
         [](const TRasterPhotoParams& p) { return p.DitherDensity == -0.5f; }},
        {"gradation 0.7", [](TRasterPhotoParams& p, f32, f32) { p.Gradation = 0.7f; },
         [](const TRasterPhotoParams& p) { return p.Gradation == 0.5f; }},
        {"max depth NaN", [](TRasterPhotoParams& p, f32 n, f32) { p.MaxDepth = n; },
         [](const TRasterPhotoParams& p) { return p.MaxDepth == 0.1f; }},
        {"hatch method 12", [](TRasterPhotoParams& p, f32, f32) { p.HatchMethod = 12; },
         [](const TRasterPhotoParams& p) { return p.HatchMethod == 0; }},
        {"upper cutoff 0.5", [](TRasterPhotoParams& p, f32, f32) { p.UpperCutoff = 0.5f; },
         [](const TRasterPhotoParams& p) { return p.UpperCutoff == 0.8f; }},
        {"built-in tool slot kept", [](TRasterPhotoParams& p, f32, f32) { p.ToolSlot = 1001; },
         [](const TRasterPhotoParams& p) { return p.ToolSlot == 1001; }},
        {"picture width NaN", [](TRasterPhotoParams& p, f32 n, f32) { p.PictureWidth = n; },
         [](const TRasterPhotoParams& p) { return p.PictureWidth == 1.0f; }},
        {"picture width 5000 kept", [](TRasterPhotoParams& p, f32, f32) { p.PictureWidth = 5000; },
         [](const TRasterPhotoParams& p) { return p.PictureWidth == 5000.0f; }},
    };
    for (const Case& c : cases) {
        TRasterPhotoParams p;
        LoadRasterPhotoParams(p);
        c.damage(p, nan, inf);
        StoreRasterPhotoParams(p);
        TRasterPhotoParams got;
        LoadRasterPhotoParams(got);
        // A NaN that slipped through fails here too, since it equals nothing. EXPECT rather than
        // ASSERT lets the loop go on to the reset and the remaining cases.
        EXPECT_TRUE(c.holds(got)) << c.what;
        // Without this reset the next case would load the value the last one left, such as tip
        // width 0.01, and no longer differ from the defaults in one field only.
        DefaultAllParams();
    }
}

TEST_F(RasterPhotoRecord, TheWholeRecordTravelsAndOnlyOnStore) {
    TRasterPhotoParams p;
    LoadRasterPhotoParams(p);
    p.PicturePath = "PROJECT\\PORTRAIT.BMP";
    // The numbers set here must lie within the loader's limits; a corrected value would make the
    // comparison of p and q fail.
    p.RasterMethod = 9;
    p.DitherScatter = 0.75f;
    p.ToolSlot = 17;
    p.HatchFeed = 3.5f;
    // Byte 28 stands just before the path text and is 0 while the stored path is empty. It has to
    // be read before the store, as this shows that editing p leaves the block alone.
    EXPECT_EQ(StoredBytes().substr(28, 1), std::string(1, '\0'));  // a copy changes nothing stored
    StoreRasterPhotoParams(p);
    TRasterPhotoParams q;
    LoadRasterPhotoParams(q);
    EXPECT_EQ(std::memcmp(&p, &q, sizeof p), 0);
    // The path is 20 characters long and its text starts at byte 29.
    EXPECT_EQ(StoredBytes().substr(29, 20), "PROJECT\\PORTRAIT.BMP");
}

TEST_F(RasterPhotoRecord, MethodTableNamesEachMethodAndItsDialog) {
    for (i16 m = 1; m <= 10; ++m) {
        const TRasterMethodInfo* info = RasterMethodInfo(m);
        // ASSERT stops the test here, because the lines below dereference the pointer.
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->value, m);
        // Methods 1 to 4 belong to the raster cut and 8 to 10 to the dither cut; 5 to 7 have an
        // entry but no dialog, and therefore no name text.
        const TRasterMethodDialog want = m <= 4 ? TRasterMethodDialog::RasterCut
                                         : m >= 8 ? TRasterMethodDialog::DitherCut
                                                  : TRasterMethodDialog::None;
        EXPECT_EQ(info->offeredBy, want) << m;
        EXPECT_EQ(info->nameText != 0, want != TRasterMethodDialog::None) << m;
    }
    EXPECT_EQ(RasterMethodInfo(0), nullptr);
    EXPECT_EQ(RasterMethodInfo(11), nullptr);
    // The text numbers of methods 2 and 3 run against the method order, so a name can't be worked
    // out by adding the method to a base number.
    EXPECT_EQ(RasterMethodInfo(1)->nameText, 1484);
    EXPECT_EQ(RasterMethodInfo(2)->nameText, 1486);
    EXPECT_EQ(RasterMethodInfo(3)->nameText, 1485);
    EXPECT_EQ(std::string(RasterMethodInfo(10)->nameSuffix), " 25p");
}

}  // namespace
}  // namespace quor::test
