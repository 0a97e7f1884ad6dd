// PNG pictures to reliefs: fixtures written by PIL, each beside the same
// pixels in a format the import took before (BMP). Grey, grey with alpha,
// one bit, palette, colour and colour with alpha give exactly the relief of
// their BMP (one grey rule for every picture); 16-bit grey gives 100 times
// its grey, sample / 257 rounded (numpy); the steps come from the pHYs
// chunk (72 dpi without one). The picture kind of the import offers and
// accepts .PNG.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "exchange/ExchangeArgv.h"
#include "foundation/base/CamState.h"
#include "foundation/files/WorkFileNames.h"
#include "relief/PicturesToRelief.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefTestFiles.h"
#include "support/Fixture.h"
#include "support/OraclePython.h"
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
                 {"rgba.png", "rgb.bmp", 0.35277778f}};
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

TEST_F(PngPicturesToRelief, SixteenBitGreyKeepsItsFinerSteps) {
    ASSERT_EQ(PictureToRelief(RunPath("l16.png"), "DEEP.TMR"), TPictureRelief::Done);
    std::ifstream in(RunPath("l16.exp"));
    i32 w = 0, h = 0;
    in >> w >> h;
    std::vector<i16> want(std::size_t(w) * std::size_t(h));
    for (i16& v : want) in >> v;
    const TReliefHeader head = Header("DEEP.TMR");
    EXPECT_EQ(i32(head.columns), w);
    EXPECT_EQ(i32(head.rows), h);
    EXPECT_EQ(ReliefHeights(ReadAll(RunPath("DEEP.TMR"))), want);
    // White is 25500, as in a true-colour picture: 5.1 mm at 0.0002 mm.
    EXPECT_EQ(head.zmax, 25500);
    EXPECT_EQ(head.zmin, 0);
    EXPECT_FLOAT_EQ(head.dz, 0.0002f);
    EXPECT_NEAR(head.dx, 0.127f, 1e-6);
}

TEST_F(PngPicturesToRelief, ThePictureKindOffersPngAndDamagedFilesAreRefused) {
    std::string filter, allowed;
    BuildFileFilter(".BMP", 15, filter, allowed);
    EXPECT_NE(filter.find("*.png"), std::string::npos) << filter;
    std::string name = "relief.png";
    EXPECT_TRUE(CheckChosenExtension(name, allowed)) << allowed;
    // A PNG cut in its data, and one that is no PNG: refused, the working
    // relief as it was.
    const std::string png = ReadAll(RunPath("rgb.png"));
    WriteAll(RunPath("cut.png"), png.substr(0, png.size() / 2));
    WriteAll(RunPath("none.png"), "not a picture at all");
    WriteAll(RunPath("RELAR0.TMR"), ReliefFileBytes(ReliefSpec{.rows = 2, .columns = 2, .zmax = 4}, {1, 2, 3, 4}));
    const std::string before = ReadAll(RunPath("RELAR0.TMR"));
    for (const char* bad : {"cut.png", "none.png"}) {
        EXPECT_EQ(PictureToRelief(RunPath(bad), "RELAR0.TMR"), TPictureRelief::Refused) << bad;
        EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), before) << bad;
        CamError = 0;
    }
}

}  // namespace
}  // namespace quor::test
