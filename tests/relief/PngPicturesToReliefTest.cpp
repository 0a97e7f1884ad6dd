// PNG pictures to reliefs: fixtures written by PIL, each beside the same
// pixels in a format the import took before (BMP). Grey, grey with alpha,
// one bit, palette, colour and colour with alpha give exactly the relief of
// their BMP (one grey rule for every picture); 16-bit grey gives 100 times
// its grey, sample / 257 rounded, and 16-bit colour the weighted grey of
// its samples at the same precision (numpy); the steps come from the pHYs
// chunk (72 dpi without one). The picture kind of the import offers and
// accepts .PNG; cut and damaged files are told as such.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "exchange/ExchangeArgv.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileNotices.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/WorkFileNames.h"
#include "platform/ImageFiles.h"
#include "relief/PicturesToRelief.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefTestFiles.h"
#include "support/Fixture.h"
#include "support/OraclePython.h"
#include "support/Recorders.h"
#include "ui/FileKinds.h"

namespace quor::test {
namespace {

class PngPicturesToRelief : public RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        CurrentReliefFile = "RELAR0.TMR";
        const ArgvResult r = RunArgv({quor::test::OraclePython(),
                                      std::string(QUOR_SOURCE_DIR) + "/tests/relief/oracles/png_relief.py", "make",
                                      RunDir()});
        ASSERT_EQ(r.code, 0) << r.err;
    }
    TReliefHeader Header(const std::string& file) {
        TReliefHeader h{};
        const std::string b = ReadAll(RunPath(file));
        if (b.size() >= 128) std::memcpy(&h, b.data(), 128);
        return h;
    }
};

TEST_F(PngPicturesToRelief, EveryPixelFormatGivesTheReliefOfTheSamePicture) {
    const f32 dpi300 = 1000.0f / 11811;
    struct Case {
        const char* png;
        const char* same;  // the same pixels as BMP
        f32 step;          // from the PNG's own resolution
    } cases[] = {{"l8.png", "l8.bmp", dpi300},   {"la.png", "l8.bmp", dpi300}, {"b1.png", "b1.bmp", dpi300},
                 {"p8.png", "p8.bmp", dpi300},   {"rgb.png", "rgb.bmp", 0.35277778f},
                 {"rgba.png", "rgb.bmp", 0.35277778f}, {"rgbi.png", "rgb.bmp", 0.35277778f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.png);
        ASSERT_EQ(PictureToRelief(RunPath(c.same), "BMP.TMR"), TPictureRelief::Done);
        ASSERT_EQ(PictureToRelief(RunPath(c.png), "PNG.TMR"), TPictureRelief::Done);
        ASSERT_EQ(CheckReliefFile("PNG.TMR"), TReliefCheck::Ok);
        const TReliefHeader b = Header("BMP.TMR"), p = Header("PNG.TMR");
        EXPECT_EQ(p.columns, b.columns);
        EXPECT_EQ(p.rows, b.rows);
        EXPECT_EQ(p.zmin, b.zmin);
        EXPECT_EQ(p.zmax, b.zmax);
        EXPECT_FLOAT_EQ(p.dz, b.dz);
        EXPECT_NEAR(p.dx, c.step, 1e-6 * c.step);
        EXPECT_NEAR(p.dy, c.step, 1e-6 * c.step);
        EXPECT_EQ(ReliefHeights(ReadAll(RunPath("PNG.TMR"))), ReliefHeights(ReadAll(RunPath("BMP.TMR"))));
    }
}

// Interlaced pictures of every small size (passes without a row or a
// column) decode to the pixels of their twins that are not interlaced, and
// count as whole.
TEST_F(PngPicturesToRelief, InterlacedPicturesReadAsTheirPlainTwins) {
    for (const char* size : {"1x1", "2x3", "7x1", "1x7", "4x4", "5x9", "17x13"}) {
        SCOPED_TRACE(size);
        DecodedImage plain, interlaced;
        ASSERT_TRUE(DecodePng(RunPath(std::string("n") + size + ".png"), plain));
        ASSERT_TRUE(DecodePng(RunPath(std::string("n") + size + "i.png"), interlaced));
        EXPECT_EQ(interlaced.rgb.px, plain.rgb.px);
        EXPECT_FALSE(interlaced.cut);
    }
}

// 16-bit grey gives 100 times its grey, sample / 257 rounded; 16-bit colour
// the grey rule at the samples' full precision (the high bytes alone were
// up to 0.0114 mm off): every cell as numpy computes it from the samples
// PIL or ImageMagick wrote. White is 25500, as in a true-colour picture:
// 5.1 mm at 0.0002 mm.
TEST_F(PngPicturesToRelief, SixteenBitSamplesKeepEveryStep) {
    const struct {
        const char* png;
        const char* heights;
        f32 step;
    } cases[] = {{"l16.png", "l16.exp", 0.127f}, {"rgb16.png", "rgb16.exp", 0.35277778f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.png);
        ASSERT_EQ(PictureToRelief(RunPath(c.png), "DEEP.TMR"), TPictureRelief::Done);
        std::ifstream in(RunPath(c.heights));
        i32 w = 0, h = 0;
        in >> w >> h;
        std::vector<i16> want(std::size_t(w) * std::size_t(h));
        for (i16& v : want) in >> v;
        const TReliefHeader head = Header("DEEP.TMR");
        ASSERT_EQ(i32(head.columns), w);
        ASSERT_EQ(i32(head.rows), h);
        const std::vector<i16> got = ReliefHeights(ReadAll(RunPath("DEEP.TMR")));
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t k = 0; k < want.size(); ++k) EXPECT_EQ(got[k], want[k]) << "cell " << k % w << ", " << k / w;
        EXPECT_EQ(head.zmax, 25500);
        EXPECT_EQ(head.zmin, 0);
        EXPECT_FLOAT_EQ(head.dz, 0.0002f);
        EXPECT_NEAR(head.dx, c.step, 1e-6);
    }
    // 255 in every channel: 0.99 of the lowest 8-bit step, not 0.
    EXPECT_EQ(ReliefHeights(ReadAll(RunPath("DEEP.TMR")))[2], 99);
}

// A PNG cut in its data is refused as cut, one with a damaged check sum as
// damaged, one that is no PNG as a format not supported; one whose end
// chunk alone is missing keeps its whole rows with the cut-file notice.
// Refusals leave the working relief as it was.
TEST_F(PngPicturesToRelief, ThePictureKindOffersPngAndCutOrDamagedFilesAreTold) {
    OpenMessageFile();
    std::string filter, allowed;
    BuildFileFilter(".BMP", 15, filter, allowed);
    EXPECT_NE(filter.find("*.png"), std::string::npos) << filter;
    std::string name = "relief.png";
    EXPECT_TRUE(CheckChosenExtension(name, allowed)) << allowed;
    const std::string png = ReadAll(RunPath("rgb.png"));
    const std::size_t idat = png.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    std::string crc = png;
    crc[idat + 6] = char(crc[idat + 6] ^ 0x10);  // a bit of the deflate data: the chunk's check sum fails
    const std::size_t iend = png.find("IEND");
    ASSERT_NE(iend, std::string::npos);
    struct Case {
        const char* name;
        std::string bytes;
        TPictureRelief result;
        std::string box;  // the whole text, or a part of it
    } const cases[] = {
        {"cut.png", png.substr(0, png.size() / 2), TPictureRelief::Refused,
         FileCutNoticeText(RunPath("cut.png"), i64(png.size() / 2), TCutAt::Byte, false)},
        {"crc.png", crc, TPictureRelief::Refused, MessageText(kMsgFileDamaged, -39) + "\r\n" + RunPath("crc.png")},
        {"none.png", "not a picture at all", TPictureRelief::Refused, "not supported"},
        {"noend.png", png.substr(0, iend - 4), TPictureRelief::Done,
         FileCutNoticeText(RunPath("noend.png"), i64(iend - 4), TCutAt::Byte, true)},
    };
    WriteAll(RunPath("RELAR0.TMR"), ReliefFileBytes(ReliefSpec{.rows = 2, .columns = 2, .zmax = 4}, {1, 2, 3, 4}));
    const std::string before = ReadAll(RunPath("RELAR0.TMR"));
    ASSERT_EQ(PictureToRelief(RunPath("rgb.png"), "WHOLE.TMR"), TPictureRelief::Done);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(RunPath(c.name), c.bytes);
        BoxRecorder boxes;
        EXPECT_EQ(PictureToRelief(RunPath(c.name), "RELAR0.TMR"), c.result);
        ASSERT_EQ(boxes.Texts().size(), 1u);
        EXPECT_NE(boxes.Texts()[0].find(c.box), std::string::npos) << boxes.Texts()[0];
        if (c.result == TPictureRelief::Refused) {
            EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), before);
        } else {
            EXPECT_EQ(ReliefHeights(ReadAll(RunPath("RELAR0.TMR"))), ReliefHeights(ReadAll(RunPath("WHOLE.TMR"))));
        }
        CamError = 0;
    }
}

}  // namespace
}  // namespace quor::test
