// Pictures of the job: for each rendering and each of BMP, GIF and JPEG
// (quality 90 and 10) PIL reads the size and mode as set and ImageMagick's
// identify agrees on the size; BMP and GIF hold exactly the pixels of our own
// rendering of the job into a picture of that size (netpbm's giftopnm reads
// the GIF a second time), JPEG within a mean difference. Wide lines only in
// the line rendering; an unknown extension writes nothing; a write that
// fails sets 102 and leaves no file; a picture too large for the memory is
// refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ExchangeArgv.h"
#include "PrintSupport.h"
#include "exchange/PictureExportCommands.h"
#include "exchange/PrintRenderCommands.h"
#include "exchange/PrintSettings.h"
#include "foundation/base/CamState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/BitmapDrawing.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "platform/PascalFile.h"
#include "support/Headless.h"
#include "support/Pil.h"
#include "support/RecordBuilders.h"
#include "ui/Palettes.h"
#include "ui/ScreenWindows.h"

namespace quor {
namespace {

constexpr i32 kPicW = 200, kPicH = 100;

std::vector<TVectorRecord> PictureJob() {
    std::vector<TVectorRecord> job = {MakeRecord(128, 1, 0), MakeRecord(11, 10, 10), MakeRecord(10, 280, 10),
                                      MakeRecord(10, 280, 90), MakeRecord(10, 10, 90), MakeRecord(10, 10, 10),
                                      MakeRecord(128, 2, 0), MakeRecord(11, 50, 30), MakeRecord(10, 150, 70),
                                      MakeRecord(10, 200, 30), MakeRecord(10, 50, 30)};
    return job;
}

class PictureExport : public test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        DefaultAllParams();
        LayerCount = 3;
        LayoutLimits = MakeBox(0, 0, 300, 100);
        test::WriteJobFile(RunPath("VekAR1.TMP"), PictureJob());
    }
    void TearDown() override {
        faults::ClearFaults();
        CamError = 0;
        HeadlessTest::TearDown();
    }
    static TPrintSettings Settings(char rendering, i16 lineWidth = 1, i16 quality = 90) {
        TPrintSettings s = ReadPrintSettings();
        s.Rendering = rendering;
        s.Colour = 'J';
        s.LineWidth = lineWidth;
        s.PictureWidth = kPicW;
        s.PictureHeight = kPicH;
        s.JpegQuality = quality;
        return s;
    }
    // Our own rendering of the job into a picture of the same size.
    static Image Reference(const TPrintSettings& s) {
        std::unique_ptr<TDrawingBitmap> bitmap;
        gfx::Context* saved = nullptr;
        EXPECT_TRUE(BeginBitmapDrawing(bitmap, s.PictureWidth, s.PictureHeight, saved));
        const std::vector<TPaletteEntry> palette = PaletteBuffer;
        ApplyDefaultPalette();
        TViewStateSnapshot view;
        SaveViewState(view);
        ViewLeft = 0;
        ViewTop = 0;
        ViewRight = s.PictureWidth;
        ViewBottom = s.PictureHeight;
        FitViewToExtent(LayoutLimits);
        RenderBySetting("VekAR1.TMP", s);
        RestoreViewState(view);
        Image img = bitmap->image;
        DrawDC = saved;
        PaletteBuffer = palette;
        return img;
    }
    static int Marked(const std::vector<u32>& px) {
        int n = 0;
        for (u32 p : px) n += (p & 0xFFFFFF) != 0xFFFFFF ? 1 : 0;
        return n;
    }
};

TEST_F(PictureExport, EveryRenderingInEveryFormat) {
    struct Format {
        const char* name;
        i16 quality;
        const char* mode;
    };
    for (char rendering : {'N', 'J', 'B'}) {
        const TPrintSettings base = Settings(rendering);
        const Image want = Reference(base);
        ASSERT_GT(Marked(want.px), 100) << rendering;
        for (const Format& f : {Format{"PIC.BMP", 90, "RGB"}, Format{"PIC.GIF", 90, "P"}, Format{"PIC.JPG", 90, "RGB"},
                                Format{"LOW.JPG", 10, "RGB"}}) {
            SCOPED_TRACE(std::string(1, rendering) + " " + f.name);
            CamError = 0;
            ASSERT_TRUE(DrawPictureFile("VekAR1.TMP", f.name, Settings(rendering, 1, f.quality)));
            EXPECT_EQ(CamError, 0);
            const test::PilLines pil = test::PilRead(RunPath(f.name));
            ASSERT_EQ(pil.Ints("size"), (std::vector<i32>{kPicW, kPicH}));
            ASSERT_TRUE(pil.Has("mode"));
            EXPECT_EQ(pil.fields.at("mode").at(0), f.mode);
            const test::ArgvResult id = test::RunArgv({"/usr/bin/identify", "-format", "%w %h", RunPath(f.name)});
            EXPECT_EQ(id.out, "200 100") << id.err;
            const std::vector<u32> rgb = pil.Hex("rgb");
            ASSERT_EQ(rgb.size(), want.px.size());
            std::vector<u32> wantRgb(want.px.size());
            for (std::size_t k = 0; k < wantRgb.size(); ++k) wantRgb[k] = want.px[k] & 0xFFFFFF;
            if (f.name[4] != 'J') {
                EXPECT_EQ(rgb, wantRgb);
                continue;
            }
            double sum = 0;
            for (std::size_t k = 0; k < rgb.size(); ++k)
                for (int sh : {0, 8, 16}) sum += std::abs(i32((rgb[k] >> sh) & 0xFF) - i32((wantRgb[k] >> sh) & 0xFF));
            EXPECT_LT(sum / (3.0 * double(rgb.size())), f.quality >= 90 ? 4.0 : 16.0);
        }
        // netpbm reads the GIF as PIL does.
        const test::ArgvResult ppm = test::RunArgv({"/usr/bin/giftopnm", RunPath("PIC.GIF")});
        ASSERT_EQ(ppm.code, 0) << ppm.err;
        const std::string head = "P6\n200 100\n255\n";
        ASSERT_EQ(ppm.out.substr(0, head.size()), head);
        ASSERT_EQ(ppm.out.size(), head.size() + std::size_t(3 * kPicW * kPicH));
        for (std::size_t k = 0; k < want.px.size(); ++k) {
            const u8* p = reinterpret_cast<const u8*>(ppm.out.data() + head.size() + 3 * k);
            ASSERT_EQ((u32(p[0]) << 16) | (u32(p[1]) << 8) | p[2], want.px[k] & 0xFFFFFF) << k;
        }
    }
}

TEST_F(PictureExport, WideLinesOnlyInTheLineRendering) {
    const int thin = Marked(Reference(Settings('N', 1)).px), wide = Marked(Reference(Settings('N', 5)).px);
    EXPECT_GT(wide, 2 * thin);
    for (const char rendering : {'J', 'B'}) {
        const Image wideRef = Reference(Settings(rendering, 5));
        const Image thinRef = Reference(Settings(rendering, 1));
        EXPECT_EQ(wideRef.px, thinRef.px) << rendering;
    }
}

TEST_F(PictureExport, UnknownExtensionFailedWritesAndMemory) {
    EXPECT_TRUE(DrawPictureFile("VekAR1.TMP", "PIC.PNG", Settings('N')));
    EXPECT_FALSE(Exists(RunPath("PIC.PNG")));
    for (const char* name : {"nofolder\\PIC.BMP", "nofolder\\PIC.GIF", "nofolder\\PIC.JPG"}) {
        CamError = 0;
        EXPECT_FALSE(DrawPictureFile("VekAR1.TMP", name, Settings('N'))) << name;
        EXPECT_EQ(CamError, kErrBitmapSave) << name;
    }
    // A file that cannot be written whole (a folder of that name) stays no picture.
    std::filesystem::create_directories(RunPath("DIR.GIF"));
    CamError = 0;
    EXPECT_FALSE(DrawPictureFile("VekAR1.TMP", "DIR.GIF", Settings('N')));
    EXPECT_EQ(CamError, kErrBitmapSave);
    EXPECT_TRUE(std::filesystem::is_directory(RunPath("DIR.GIF")));
    EXPECT_FALSE(Exists(RunPath("DIR.GIF.part")));
    // Not enough memory for the picture: refused, nothing written, no code.
    CamError = 0;
    faults::SetFakeFreeMemory(1000);
    gfx::Context* const window = DrawDC;
    EXPECT_FALSE(DrawPictureFile("VekAR1.TMP", "BIG.BMP", Settings('N')));
    EXPECT_EQ(CamError, 0);
    EXPECT_EQ(DrawDC, window);
    EXPECT_FALSE(Exists(RunPath("BIG.BMP")));
}

// The quality field only for a JPEG target: a stored quality of 0 comes
// back limited to 1 when the field was offered, else untouched.
TEST_F(PictureExport, QualityFieldOnlyForJpeg) {
    for (const auto& [name, quality] : std::vector<std::pair<std::string, i16>>{{"c:\\a.jpg", 1}, {"a.JPG", 1},
                                                                                 {"a.GIF", 0}, {"a.BMP", 0}}) {
        TPrintSettings s = Settings('N', 1, 0);
        WritePrintSettings(s);
        Script("polls 20\nkey F1\n");
        ASSERT_TRUE(PictureSettingsDialog(s, name)) << name;
        EXPECT_EQ(ReadPrintSettings().JpegQuality, quality) << name;
        EXPECT_EQ(ReadPrintSettings().PictureWidth, kPicW) << name;
    }
    Script("polls 20\nkey Esc\n");
    TPrintSettings s;
    EXPECT_FALSE(PictureSettingsDialog(s, "a.BMP"));
}

}  // namespace
}  // namespace quor
