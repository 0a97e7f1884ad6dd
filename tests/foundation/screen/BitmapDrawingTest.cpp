// Drawing into a picture and saving it: PIL reads our GIF pixel for pixel,
// our BMP exactly and our JPEG of quality 90 within a small tolerance; the
// scheme chooser picture of the build shows each scheme's colours.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/base/CamState.h"
#include "foundation/files/PictureArchive.h"
#include "foundation/screen/BitmapDrawing.h"
#include "foundation/screen/ColorScheme.h"
#include "foundation/screen/DrawLayer.h"
#include "support/Headless.h"
#include "support/Pil.h"

namespace quor {
namespace {

class BitmapDrawing : public test::HeadlessTest {
protected:
    // A smooth picture (as a JPEG keeps it well), with a flat square unless
    // it becomes a JPEG (whose halved colour resolution blurs its edges).
    void DrawPicture(std::unique_ptr<TDrawingBitmap>& bitmap, gfx::Context*& saved, bool square = true) {
        BeginBitmapDrawing(bitmap, 64, 48, saved);
        for (i32 x = 0; x < 64; ++x) {
            SetPenRgb(i32(RgbRef(u32(4 * x), 128, u32(255 - 4 * x))));
            GdiLine(x, 0, x, 48);
        }
        if (square) GdiFillRect(20, 10, 40, 30, i32(RgbRef(250, 250, 40)));
    }
};

TEST_F(BitmapDrawing, SavedPicturesOpenInPil) {
    gfx::Context* const window = DrawDC;
    for (const char* name : {"pic.GIF", "pic.bmp", "pic.jpg"}) {
        SCOPED_TRACE(name);
        const bool jpeg = std::string(name) == "pic.jpg";
        std::unique_ptr<TDrawingBitmap> bitmap;
        gfx::Context* saved = nullptr;
        DrawPicture(bitmap, saved, !jpeg);
        EXPECT_EQ(saved, window);
        EXPECT_EQ(DrawDC, &bitmap->context);
        const Image drawn = bitmap->image;
        EXPECT_EQ(drawn.At(30, 20), jpeg ? 0x788087u : 0xFAFA28u);
        CamError = 0;
        SaveBitmapAs(name, 90, bitmap, saved);
        EXPECT_EQ(DrawDC, window);
        EXPECT_FALSE(bitmap);
        EXPECT_EQ(CamError, 0);
        const test::PilLines pil = test::PilRead(RunPath(name));
        ASSERT_EQ(pil.Ints("size"), (std::vector<i32>{64, 48}));
        const std::vector<u32> rgb = pil.Hex("rgb");
        if (!jpeg) {
            EXPECT_EQ(rgb, drawn.px);
            continue;
        }
        double sum = 0;
        int worst = 0;
        for (std::size_t k = 0; k < rgb.size(); ++k)
            for (int sh : {0, 8, 16}) {
                const int d = std::abs(i32((rgb[k] >> sh) & 0xFF) - i32((drawn.px[k] >> sh) & 0xFF));
                sum += d;
                worst = std::max(worst, d);
            }
        EXPECT_LT(sum / (3.0 * double(rgb.size())), 2.0);
        EXPECT_LT(worst, 16);
    }
}

// Another extension saves nothing; a BMP that cannot be written sets 102.
TEST_F(BitmapDrawing, OtherExtensionsAndFailedWrites) {
    gfx::Context* const window = DrawDC;
    std::unique_ptr<TDrawingBitmap> bitmap;
    gfx::Context* saved = nullptr;
    DrawPicture(bitmap, saved);
    SaveBitmapAs("pic.png", 90, bitmap, saved);
    EXPECT_FALSE(Exists(RunPath("pic.png")));
    EXPECT_FALSE(bitmap);
    EXPECT_EQ(DrawDC, window);
    CamError = 0;
    DrawPicture(bitmap, saved);
    SaveBitmapAs("nofolder\\pic.BMP", 90, bitmap, saved);
    EXPECT_EQ(CamError, kErrBitmapSave);
    EXPECT_EQ(DrawDC, window);
    CamError = 0;
}

// Cell k of the chooser (137 x 111, four across) shows every colour of
// scheme k + 1.
TEST_F(BitmapDrawing, ColourLayoutPictureShowsEachScheme) {
    ASSERT_TRUE(ExtractArchivePicture(kUserPictureArchive, "ColorLayout.gif", "layout.gif"));
    const test::PilLines pil = test::PilRead(RunPath("layout.gif"));
    ASSERT_EQ(pil.Ints("size"), (std::vector<i32>{550, 332}));
    const std::vector<u32> rgb = pil.Hex("rgb");
    for (i32 k = 0; k < kColourSchemeCount; ++k) {
        SCOPED_TRACE(k);
        const TColourScheme& s = ColourSchemeOf(k + 1);
        std::vector<u32> inCell;
        for (i32 y = 111 * (k / 4); y < 111 * (k / 4) + 110; ++y)
            for (i32 x = 137 * (k % 4); x < 137 * (k % 4) + 136; ++x) inCell.push_back(rgb[std::size_t(550 * y + x)]);
        for (i32 ref : {s.menuBack, s.iconKey, s.field, s.insetShadow, s.insetLight, s.viewBase, s.viewGradient,
                        s.topStrip, s.ruler, s.panel, s.layerList, s.scheme511, s.sunkenPanel, s.face, s.faceAlt,
                        s.scheme509})
            EXPECT_NE(std::count(inCell.begin(), inCell.end(), ColorRefToPixel(u32(ref))), 0) << std::hex << ref;
    }
}

}  // namespace
}  // namespace quor
