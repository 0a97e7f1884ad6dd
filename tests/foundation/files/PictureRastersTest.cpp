// Grey and indexed rasters of picture files, checked against what PIL reads
// from the same files; the grey weights; the conversions between formats.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "foundation/base/CamState.h"
#include "foundation/files/PictureRasters.h"
#include "platform/PascalFile.h"
#include "support/Fixture.h"
#include "support/Pil.h"

namespace quor {
namespace {

// The fixtures are written once for the suite, outside the run directory.
class PictureRasters : public test::RunDirTest {
protected:
    static void SetUpTestSuite() {
        char tmpl[] = "/tmp/quor-pil-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        folder_ = tmpl;
        ASSERT_TRUE(test::WritePilFixtures(folder_)) << "python3-pil is needed";
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(folder_); }
    // A fixture as the system names it, and what PIL read from it.
    static std::string Name(const std::string& file) { return sys::FromOsPath(folder_ + "/" + file); }
    static test::PilLines Pil(const std::string& file) { return test::PilFixture(folder_, file); }
    static std::vector<i32> Flat(const TRasterRows& rows) {
        std::vector<i32> out;
        for (const auto& r : rows) out.insert(out.end(), r.begin(), r.end());
        return out;
    }
    static std::string folder_;
};
std::string PictureRasters::folder_;

// Greys by pixel format: 1 bit 0 or 255, palette formats the weighted grey
// of their entry, 15 and 16 bits the hundredfold fixed-weight grey of their
// words, 24 bits the weighted grey (100 times it with the percent flag).
// With the percent flag (pictures read as reliefs) the greys are rounded,
// without it cut.
TEST_F(PictureRasters, GreyLoadsFollowThePixelFormat) {
    enum class Expect { Index255, Grey, Grey100, WordGrey, ReliefGrey, ReliefGrey100 };
    const struct {
        const char* file;
        bool percent;
        Expect expect;
    } cases[] = {
        {"bmp1.bmp", false, Expect::Index255}, {"bmp4.bmp", false, Expect::Grey},
        {"bmp8.bmp", false, Expect::Grey},     {"bmp8.bmp", true, Expect::ReliefGrey},
        {"bmp15.bmp", false, Expect::WordGrey}, {"bmp16.bmp", true, Expect::WordGrey},
        {"bmp24.bmp", false, Expect::Grey},    {"bmp24.bmp", true, Expect::ReliefGrey100},
        {"pic.gif", false, Expect::Grey},      {"pic.gif", true, Expect::ReliefGrey},
        {"pic.jpg", false, Expect::Grey},      {"pic.jpg", true, Expect::ReliefGrey100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.percent ? " percent" : ""));
        const test::PilLines pil = Pil(c.file);
        ASSERT_TRUE(pil.Has("size"));
        std::vector<i32> want;
        switch (c.expect) {
        case Expect::Index255:
            for (i32 v : pil.Ints("index")) want.push_back(v ? 255 : 0);
            break;
        case Expect::Grey: want = pil.Ints("grey"); break;
        case Expect::Grey100: want = pil.Ints("grey100"); break;
        case Expect::ReliefGrey: want = pil.Ints("reliefgrey"); break;
        case Expect::ReliefGrey100: want = pil.Ints("reliefgrey100"); break;
        case Expect::WordGrey:
            want = test::ParsePilLines(ReadAll(folder_ + "/" + std::string(c.file).substr(0, 5) + ".txt"))
                       .Ints("wordgrey");
            break;
        }
        const std::string name = Name(c.file);
        i32 w = -1, h = -1;
        TRasterRows rows;
        CamError = 0;
        if (name.ends_with(".jpg")) LoadJpegGrey(name, c.percent, w, h, rows);
        else if (name.ends_with(".gif")) LoadGifGrey(name, c.percent, w, h, rows);
        else LoadBmpGrey(name, c.percent, w, h, rows);
        EXPECT_EQ(CamError, 0);
        EXPECT_EQ(w, pil.Ints("size")[0]);
        EXPECT_EQ(h, pil.Ints("size")[1]);
        EXPECT_EQ(Flat(rows), want);
    }
}

// A 32-bit picture has no grey conversion; a file that is not a picture of
// its kind neither.
TEST_F(PictureRasters, ThirtyTwoBitsAndUnreadableFilesGiveError200) {
    WriteAll(RunPath("text.bmp"), "not a picture");
    for (const std::string& file : {Name("bmp32.bmp"), std::string("text.bmp"), std::string("missing.bmp")}) {
        SCOPED_TRACE(file);
        CamError = 0;
        i32 w = 5, h = 5;
        TRasterRows rows(3);
        LoadBmpGrey(file, false, w, h, rows);
        EXPECT_EQ(CamError, kErrPictureFormat);
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 0);
        EXPECT_TRUE(rows.empty());
    }
    CamError = 0;
}

// 8- and 4-bit pictures and GIFs keep PIL's indices and palette; 1 bit gives
// 0 or 255 and 24 and 32 bits the weighted greys, all with a grey palette.
TEST_F(PictureRasters, IndexedLoadsGivePilsIndicesAndPalette) {
    for (const char* file : {"bmp8.bmp", "bmp4.bmp", "pic.gif", "bmp1.bmp", "bmp24.bmp", "bmp32.bmp"}) {
        SCOPED_TRACE(file);
        const test::PilLines pil = Pil(file);
        i32 w = 0, h = 0;
        TRasterRows rows;
        TRasterPalette palette;
        const std::string name = file;
        if (name.ends_with(".gif")) LoadGifIndexed(Name(file), w, h, rows, palette);
        else LoadBmpIndexed(Name(file), w, h, rows, palette);
        ASSERT_EQ(w, pil.Ints("size")[0]);
        ASSERT_EQ(h, pil.Ints("size")[1]);
        std::vector<u32> colours;
        for (const TRgbTriple& c : palette) colours.push_back((u32(c.r) << 16) | (u32(c.g) << 8) | c.b);
        if (pil.fields.at("mode")[0] == "P") {
            EXPECT_EQ(Flat(rows), pil.Ints("index"));
            const std::vector<u32> want = pil.Hex("palette");
            ASSERT_LE(want.size(), colours.size());
            EXPECT_EQ(std::vector<u32>(colours.begin(), colours.begin() + std::ptrdiff_t(want.size())), want);
        } else {
            std::vector<i32> want = pil.Ints("grey");
            if (name == "bmp1.bmp")
                for (i32& v : want) v = v ? 255 : 0;
            EXPECT_EQ(Flat(rows), want);
            for (std::size_t k = 0; k < colours.size(); ++k) ASSERT_EQ(colours[k], u32(k) * 0x010101u) << k;
        }
    }
}

// One weight set, the other two share the rest; a weight that is already 1
// set again leaves numbers, not NaN. Every conversion puts them back.
TEST_F(PictureRasters, WeightsRebalanceAndReturnAfterAConversion) {
    SetRedWeight(1.0f);
    SetRedWeight(1.0f);
    EXPECT_EQ(GreyWeightRed, 1.0f);
    EXPECT_EQ(GreyWeightGreen, 0.0f);
    EXPECT_EQ(GreyWeightBlue, 0.0f);
    SetRedWeight(0.5f);
    EXPECT_FLOAT_EQ(GreyWeightGreen, 0.25f);
    EXPECT_FLOAT_EQ(GreyWeightBlue, 0.25f);

    StandardWeights();
    SetBlueWeight(-3.0f);  // kept within 0..1
    EXPECT_EQ(GreyWeightBlue, 0.0f);
    EXPECT_FLOAT_EQ(GreyWeightRed, 0.3f / 0.89f);
    EXPECT_FLOAT_EQ(GreyWeightGreen, 0.59f / 0.89f);
    EXPECT_LE(GreyWeightRed + GreyWeightGreen + GreyWeightBlue, 1.0f);

    // Red alone: the grey of each pixel is its red channel.
    SetRedWeight(1.0f);
    i32 w = 0, h = 0;
    TRasterRows rows;
    LoadBmpGrey(Name("bmp24.bmp"), false, w, h, rows);
    const std::vector<u32> rgb = Pil("bmp24.bmp").Hex("rgb");
    ASSERT_EQ(rgb.size(), std::size_t(w) * std::size_t(h));
    for (std::size_t k = 0; k < rgb.size(); ++k)
        ASSERT_EQ(rows[k / std::size_t(w)][k % std::size_t(w)], i32(rgb[k] >> 16)) << k;
    EXPECT_EQ(GreyWeightRed, 0.3f);
    EXPECT_EQ(GreyWeightGreen, 0.59f);
    EXPECT_EQ(GreyWeightBlue, 0.11f);
}

// A GIF becomes an 8-bit BMP with the same indices and colours; a BMP a
// JPEG close to it.
TEST_F(PictureRasters, ConversionsKeepThePicture) {
    ASSERT_TRUE(GifToBmp(Name("pic.gif"), "pic8.bmp"));
    const test::PilLines gif = Pil("pic.gif"), bmp = test::PilRead(RunPath("pic8.bmp"));
    EXPECT_EQ(bmp.fields.at("mode")[0], "P");
    EXPECT_EQ(bmp.Ints("index"), gif.Ints("index"));
    EXPECT_EQ(bmp.Hex("rgb"), gif.Hex("rgb"));

    ASSERT_TRUE(BmpToJpeg(Name("bmp24.bmp"), "out.jpg", 100));
    const std::vector<u32> a = Pil("bmp24.bmp").Hex("rgb"), b = test::PilRead(RunPath("out.jpg")).Hex("rgb");
    ASSERT_EQ(a.size(), b.size());
    double sum = 0;
    for (std::size_t k = 0; k < a.size(); ++k)
        for (int sh : {0, 8, 16}) sum += std::abs(i32((a[k] >> sh) & 0xFF) - i32((b[k] >> sh) & 0xFF));
    EXPECT_LT(sum / (3.0 * double(a.size())), 24.0);  // a noisy 7 x 5 picture with halved colour resolution

    EXPECT_FALSE(GifToBmp("missing.gif", "x.bmp"));
    EXPECT_FALSE(BmpToJpeg(Name("pic.gif"), "x.jpg", 90));
    EXPECT_FALSE(Exists(RunPath("x.jpg")));
}

}  // namespace
}  // namespace quor
