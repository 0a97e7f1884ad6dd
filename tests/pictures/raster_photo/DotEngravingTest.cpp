// The dot engraving of two-tone pictures against PIL: the dots lie on the
// pixels PIL finds above the middle of the grey range (with and without
// inversion), visited in alternating rows or columns; the machine variant
// plunges and lifts at each dot behind one opening record. A flat picture
// gives only the closing record, thousands of dots are written in blocks,
// three greys warn and still dot by the threshold, an order outside 0/1
// walks the rows, and a tool the check refuses writes nothing.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "pictures/raster_photo/DotEngravingCommands.h"
#include "pictures/raster_photo/HatchEngraving.h"
#include "pictures/raster_photo/PictureEngraveSupport.h"
#include "pictures/raster_photo/RasterCutTestSupport.h"
#include "relief/PicturesToRelief.h"
#include "relief/ReliefRasters.h"
#include "shell/PLayerFiles.h"
#include "support/Headless.h"
#include "support/Recorders.h"
#include "toolpath/ToolTable.h"

namespace quor::test {
namespace {

class DotEngraving : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        params = DefaultRasterParams();
        PutTool(BuiltInHatchTool(), 0);
    }
    // The picture of a kind as the working relief (0.1 mm per pixel).
    void Picture(const std::string& kind, int w, int h) {
        ASSERT_TRUE(MakeEngravePicture(RunPath("P.BMP"), kind, w, h, 10000));
        ASSERT_EQ(PictureToRelief("P.BMP", "RELAR0.TMR"), TPictureRelief::Done);
    }
    // WriteDots with the settings; the records after the layer header.
    std::vector<TVectorRecord> Dots(u8 variant, i16 order, u8 invert, bool* written = nullptr) {
        TRasterPhotoParams p = params;
        p.ToolSlot = variant == kDotMachine ? kMachineDotToolSlot : 0;
        p.DotOrder = order;
        p.InvertPicture = invert;
        StoreRasterPhotoParams(p);
        TToolRecord tool{};
        DotToolFor(tool, p.ToolSlot);
        WriteLayerHeader(tool, 0, "HEAD.TMP");
        const std::size_t head = ReadVectorRecords(RunPath("HEAD.TMP")).size();
        std::remove(RunPath("WLayer0.TMP").c_str());
        TReliefRaster raster;
        LoadReliefRecord("RELAR0.TMR", raster);
        header = raster.header;
        const bool ok = WriteDots(raster, variant);
        if (written) *written = ok;
        std::vector<TVectorRecord> r = ReadVectorRecords(RunPath("WLayer0.TMP"));
        if (r.size() < head) return {};
        return std::vector<TVectorRecord>(r.begin() + std::ptrdiff_t(head), r.end());
    }
    f32 X(int c) const { return f32(f64(header.x0) + f64(c) * header.dx); }
    f32 Y(int r) const { return f32(f64(header.y0) + f64(header.rows - 1) * header.dy - f64(r) * header.dy); }
    // The records a dot list must give.
    std::vector<TVectorRecord> Expected(const std::vector<std::pair<int, int>>& dots, u8 variant, int order) {
        std::vector<TVectorRecord> v;
        for (std::size_t k = 0; k < dots.size(); ++k) {
            const f32 x = X(dots[k].second), y = Y(dots[k].first);
            if (variant == kDotMachine) {
                if (k == 0) v.push_back(MakeRecord(28, x, y, -0.1f));
                v.push_back(MakeRecord(12, x, y, -0.1f));
                v.push_back(MakeRecord(12, x, y, 0.1f));
            } else {
                v.push_back(MakeRecord(11, x, y, 0.0f));
                v.push_back(MakeRecord(10, x, y, 0.1f));
            }
        }
        // The last pixel visited.
        const int rows = header.rows, cols = header.columns;
        int r = rows - 1, c = (rows - 1) % 2 == 0 ? cols - 1 : 0;
        if (order == 1) {
            c = cols - 1;
            r = (cols - 1) % 2 == 0 ? rows - 1 : 0;
        }
        v.push_back(MakeRecord(28, X(c), Y(r), 0.0f));
        return v;
    }
    static void ExpectSame(const std::vector<TVectorRecord>& got, const std::vector<TVectorRecord>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t k = 0; k < got.size(); ++k) {
            ASSERT_EQ(got[k].kind, want[k].kind) << k;
            ASSERT_EQ(f32(got[k].x), f32(want[k].x)) << k;
            ASSERT_EQ(f32(got[k].y), f32(want[k].y)) << k;
            ASSERT_EQ(f32(got[k].value), f32(want[k].value)) << k;
        }
    }
    TRasterPhotoParams params;
    TReliefHeader header{};
};

TEST_F(DotEngraving, TwoTonePictureDotsArePilsPixelsAboveTheMiddle) {
    Picture("twotone", 37, 23);
    struct Case {
        u8 variant;
        i16 order;
        u8 invert;
    };
    for (const Case c : {Case{kDotDitherPicture, 0, 0}, Case{kDotDitherPicture, 0, 1}, Case{kDotDitherPicture, 1, 0},
                         Case{kDotMachine, 1, 1}, Case{kDotMachine, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << int(c.variant) << " order " << c.order << " invert " << int(c.invert));
        const auto dots = ExpectedDots(RunPath("P.BMP"), c.order, c.invert);
        ASSERT_GT(dots.size(), 20u);
        ASSERT_LT(dots.size(), 37u * 23u - 20u);
        const std::vector<TVectorRecord> got = Dots(c.variant, c.order, c.invert);
        ExpectSame(got, Expected(dots, c.variant, c.order));
    }
}

TEST_F(DotEngraving, FlatPictureGivesOnlyTheClosingRecord) {
    Picture("flat", 9, 5);
    BoxRecorder boxes;
    TReliefRaster raster;
    LoadReliefRecord("RELAR0.TMR", raster);
    EXPECT_FALSE(CountPictureTones(raster, 2));
    for (u8 variant : {kDotDitherPicture, kDotMachine}) {
        const std::vector<TVectorRecord> got = Dots(variant, 0, 0);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].kind, 28);
        EXPECT_EQ(f32(got[0].value), 0.0f);
        EXPECT_EQ(f32(got[0].y), Y(4));
    }
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(DotEngraving, ThousandsOfDotsAreWrittenInBlocks) {
    // 83 x 71 white pixels with one black: 5892 dots, 11784 records.
    Picture("white", 83, 71);
    TReliefRaster raster;
    LoadReliefRecord("RELAR0.TMR", raster);
    raster.Row(0)[0] = 0;
    raster.header.zmin = 0;
    SaveInt16Raster(raster, "RELAR0.TMR", false);
    const std::vector<TVectorRecord> got = Dots(kDotDitherPicture, 0, 0);
    ASSERT_EQ(got.size(), std::size_t(2 * (83 * 71 - 1) + 1));
    // Row 1 runs right to left: its first dot is the last column.
    EXPECT_EQ(f32(got[2 * 82].x), X(82));
    EXPECT_EQ(f32(got[2 * 82].y), Y(1));
    for (std::size_t k = 0; k + 1 < got.size(); k += 2) {
        ASSERT_EQ(got[k].kind, 11) << k;
        ASSERT_EQ(got[k + 1].kind, 10) << k;
        ASSERT_EQ(f32(got[k].x), f32(got[k + 1].x)) << k;
    }
}

TEST_F(DotEngraving, ThreeGreysWarnAndStillDotByTheThreshold) {
    Picture("grey3", 12, 4);
    BoxRecorder boxes;
    TReliefRaster raster;
    LoadReliefRecord("RELAR0.TMR", raster);
    EXPECT_TRUE(CountPictureTones(raster, 2));
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find("colour depth"), std::string::npos) << boxes.Texts()[0];
    const auto dots = ExpectedDots(RunPath("P.BMP"), 0, 0);
    ASSERT_EQ(dots.size(), 16u);  // only the white third
    const auto got = Dots(kDotDitherPicture, 0, 0);  // reads the header Expected places the dots by
    ExpectSame(got, Expected(dots, kDotDitherPicture, 0));
}

TEST_F(DotEngraving, AnOrderOtherThanColumnsWalksTheRows) {
    // A stored order outside 0 and 1 would write nothing at all.
    Picture("twotone", 20, 15);
    const auto dots = ExpectedDots(RunPath("P.BMP"), 0, 0);
    for (i16 order : {i16(2), i16(-1), i16(7)}) {
        const auto got = Dots(kDotDitherPicture, order, 0);
        ExpectSame(got, Expected(dots, 0, 0));
    }
}

TEST_F(DotEngraving, ARefusedToolWritesNothing) {
    Picture("twotone", 20, 15);
    TToolRecord flat = BuiltInHatchTool();
    flat.FWi = 2.0f;
    PutTool(flat, 0);
    BoxRecorder boxes;
    bool written = true;
    EXPECT_TRUE(Dots(kDotDitherPicture, 0, 0, &written).empty());
    EXPECT_FALSE(written);
    EXPECT_FALSE(Exists(RunPath("WLayer0.TMP")));
    EXPECT_FALSE(boxes.Texts().empty());
    // The machine tool passes its own check.
    EXPECT_TRUE(CheckDotTool(MachineDotTool()));
}

}  // namespace
}  // namespace quor::test
