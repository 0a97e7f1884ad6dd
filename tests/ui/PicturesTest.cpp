// Pictures on the screen: picture files scaled into rectangles, 8-bit
// bitmaps with transparency and brightening, pictures by name from the
// generated archives, help pictures, picture windows and the picture box.
#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <vector>

#include "foundation/base/ProgramDirs.h"
#include "foundation/files/PictureArchive.h"
#include "platform/ImageFiles.h"
#include "ui/ButtonBox.h"
#include "ui/HelpPictures.h"
#include "ui/MenuLists.h"
#include "ui/ParamDialog.h"
#include "ui/Pictures.h"
#include "UiFixture.h"

namespace quor::test {
namespace {

constexpr u32 kBack = 0x102030;
constexpr u32 kLogoNavy = 0x1E3C78;  // the logo's badge

class Pictures : public UiTest {
protected:
    // An 8-bit BMP in the run directory: index(x, y), palette entry i.
    void WriteBmp8(const std::string& name, i32 w, i32 h, u8 (*index)(i32, i32), u32 (*colour)(i32)) {
        std::vector<u8> px;
        for (i32 y = 0; y < h; ++y)
            for (i32 x = 0; x < w; ++x) px.push_back(index(x, y));
        std::vector<u32> palette;
        for (i32 i = 0; i < 256; ++i) palette.push_back(colour(i));
        ASSERT_TRUE(SaveBmp8(RunPath(name), w, h, px, palette));
    }
    std::string Log() { return ReadAll(RunPath("MENUREC.TXT")); }
    // No work file of the picture routines is left behind.
    bool NoWorkFiles() {
        for (const auto& e : std::filesystem::directory_iterator(RunDir()))
            if (e.path().filename().string().rfind("_BildDat", 0) == 0) return false;
        return true;
    }
};

u32 RowColour(i32 i) { return (u32(i) << 16) | (u32(255 - i) << 8) | 7u; }

// 200 x 100 into 100 x 100 without margin: scale 0.5, rows of 101 pixels
// clipped to 100, target rows 1 to 50 from source rows 2, 3, 6, 7, ...,
// 98, 99; row 0 stays empty.
TEST_F(Pictures, PictureFileIsScaledRowByRow) {
    WriteBmp8("rows.bmp", 200, 100, [](i32, i32 y) { return u8(y); }, RowColour);
    ClearScreen(kBack);
    DrawPictureFile("rows.bmp", 100, 50, 200, 150, 0);
    for (i32 x : {99, 200}) EXPECT_EQ(CountPixels(kBack, x, 0, x, 599), 600) << "column " << x;
    EXPECT_EQ(CountPixels(kBack, 100, 50, 199, 50), 100);  // row 0
    for (i32 r = 1; r <= 50; ++r) {
        const i32 source = 4 * ((r - 1) / 2) + 2 + (r - 1) % 2;
        ASSERT_EQ(CountPixels(RowColour(source), 100, 50 + r, 199, 50 + r), 100) << "row " << r;
    }
    EXPECT_EQ(CountPixels(kBack, 100, 101, 199, 599), 100 * 499);
}

// A 1-bit picture shows black and white; a rectangle no larger than its
// margins draws nothing; a missing file is noted in the session log.
TEST_F(Pictures, OneBitPicturesSmallRectanglesAndMissingFiles) {
    // 8 x 4 in stripes of two columns, rows bottom first, palette black and white.
    std::string bmp = std::string("BM", 2) + std::string(52, '\0') + std::string("\0\0\0\0\xFF\xFF\xFF\0", 8) +
                      std::string(4 * 4, '\0');
    auto put32 = [&](std::size_t at, u32 v) { std::memcpy(bmp.data() + at, &v, 4); };
    put32(10, 62), put32(14, 40), put32(18, 8), put32(22, 4);
    bmp[26] = 1, bmp[28] = 1;
    for (int row = 0; row < 4; ++row) bmp[62 + 4 * std::size_t(row)] = char(0x33);
    WriteAll(RunPath("mono.bmp"), bmp);
    ClearScreen(kBack);
    DrawPictureFile("mono.bmp", 10, 10, 18, 14, 0);
    for (i32 y = 11; y <= 13; ++y)
        for (i32 x = 10; x <= 17; ++x) ASSERT_EQ(Pixel(x, y), (x - 10) % 4 < 2 ? 0u : 0xFFFFFFu) << x << "," << y;
    EXPECT_EQ(CountPixels(kBack, 10, 10, 17, 10), 8);

    const Image before = ClearScreen(kBack);
    DrawPictureFile("mono.bmp", 100, 100, 110, 110, 5);
    DrawPictureFile("mono.bmp", 100, 100, 110, 110, 6);
    DrawPictureFile("missing.gif", 100, 100, 300, 300, 0);
    EXPECT_TRUE(SameScreen(before));
    EXPECT_NE(Log().find("#0000 : QImage . Datei missing.gif nicht gefunden!"), std::string::npos) << Log();
}

u8 Framed(i32 x, i32 y) { return x == 0 || y == 0 || x == 9 || y == 5 ? 0 : u8(1 + (x + y) % 3); }
u32 Greys(i32 i) { return u32(40 * i) * 0x010101u; }

// The top left pixel's index is transparent; 24-bit files and widths of
// 8192 are refused; the limits cut rows and columns; gamma brightens.
TEST_F(Pictures, Bitmap8TransparencyLimitsAndRefusals) {
    WriteBmp8("f.bmp", 10, 6, Framed, Greys);
    Image before = StripedScreen();
    DrawBitmap8("f.bmp", kTransparentTopLeft, 20, 100, 100, 30, 1.0);
    for (i32 y = 0; y < 6; ++y)
        for (i32 x = 0; x < 10; ++x) {
            const u32 want = Framed(x, y) == 0 ? before.At(20 + x, 30 + y) : Greys(Framed(x, y));
            ASSERT_EQ(Pixel(20 + x, 30 + y), want) << x << "," << y;
        }
    // An explicit index, none, and the limits: maxHeight + 1 rows, maxWidth columns.
    before = StripedScreen();
    DrawBitmap8("f.bmp", 2, 20, 2, 4, 30, 1.0);
    for (i32 y = 0; y < 6; ++y)
        for (i32 x = 0; x < 10; ++x) {
            const bool drawn = y <= 2 && x < 4 && Framed(x, y) != 2;
            ASSERT_EQ(Pixel(20 + x, 30 + y), drawn ? Greys(Framed(x, y)) : before.At(20 + x, 30 + y)) << x << "," << y;
        }
    DrawBitmap8("f.bmp", kNoTransparency, 100, 100, 100, 100, 3.0);
    EXPECT_EQ(Pixel(100, 100), 0xAAAAAAu);  // round(0 / 3 + 255 - 256 / 3)
    EXPECT_EQ(Pixel(101, 101), 0xD2D2D2u);  // 120 -> round(120 / 3 + 255 - 256 / 3)

    Image rgb(10, 6, 0xFF0000);
    ASSERT_TRUE(SaveBmp(RunPath("rgb.bmp"), rgb));
    WriteBmp8("wide.bmp", 8192, 1, [](i32, i32) { return u8(1); }, Greys);
    WriteBmp8("cut.bmp", 10, 6, Framed, Greys);
    std::filesystem::resize_file(RunPath("cut.bmp"), 1078 + 12 * 5);
    before = StripedScreen();
    for (const char* f : {"rgb.bmp", "wide.bmp", "cut.bmp", "none.bmp"}) DrawBitmap8(f, -1, 0, 100, 8192, 0, 1.0);
    EXPECT_TRUE(SameScreen(before));
}

// By the name's last four characters: ".GIF" from TKSBild.DAT scaled into
// the rectangle, ".hpx" an 8-bit bitmap file as it is, other names (also
// ".gif" in lower case) a named bitmap where the icon library holds one.
TEST_F(Pictures, PicturesByNameFollowTheirExtension) {
    ClearScreen(kBack);
    DrawPictureByName("_TEKVOLG.GIF", 10, 10, 194, 120, -1);
    EXPECT_GT(CountPixels(kLogoNavy, 10, 10, 204, 130), 194 * 60);
    EXPECT_TRUE(NoWorkFiles());

    WriteBmp8("pic.hpx", 10, 6, Framed, Greys);
    DrawPictureByName("pic.hpx", 300, 10, 10, 6, 0);
    EXPECT_EQ(Pixel(300, 10), kBack);
    EXPECT_EQ(Pixel(301, 11), Greys(Framed(1, 1)));

    ClearScreen(kBack);
    DrawPictureByName("Abbruch", 400, 100, 32, 32, -1);
    EXPECT_LT(CountPixels(kBack, 400, 100, 431, 131), 32 * 32);  // the icon library's picture
    // A name the icon library does not hold, nor the program archive as a
    // GIF: the place stays as it was (no stand-in face).
    const Image before = ClearScreen(kBack);
    DrawPictureByName("_tekvolg.gif", 400, 100, 32, 32, -1);
    DrawPictureByName("_PLUSNAECHSTE", 400, 100, 32, 32, -1);
    EXPECT_TRUE(SameScreen(before));
    EXPECT_TRUE(NoWorkFiles());
}

// The pictures the relief's dialogs and list menus name without an
// extension are drawn from the program's archive where the icon library
// has none, the archive's picture as it is (rows 1 on at their size): the
// parameter dialogs' (border, wall, lattice, correction filter), the zero
// point window's and the render settings' (DrawPictureByName), and the
// borders and scale menus' (a list menu's picture).
TEST_F(Pictures, DialogPicturesWithoutAnExtensionComeFromTheProgramArchive) {
    const struct {
        const char* name;
        i32 w, h;
    } pictures[] = {{"RelRandBild", 192, 63},    {"RelMauerBild", 160, 100},   {"RelGitterEing", 160, 100},
                    {"RelKorrFilter", 180, 80},  {"_RELIEFNULLPUNKT", 101, 85}, {"RenderBild", 160, 200},
                    {"ReliefGrenzen", 40, 40},   {"ReliefSkalieren", 50, 40}};
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.name);
        const std::string file = RunPath("want.gif");
        ASSERT_TRUE(ExtractArchivePicture(ProgramDir + kProgramPictureArchive, std::string(p.name) + ".GIF", file));
        Image want;
        ASSERT_TRUE(LoadGif(file, want));
        ASSERT_EQ(want.w, p.w);
        ASSERT_EQ(want.h, p.h);
        ClearScreen(kBack);
        DrawPictureByName(p.name, 100, 50, p.w, p.h, -1);
        DrawMenuPicture(p.name, 400, 50, p.w, p.h);
        i32 differ = 0;
        for (i32 y = 1; y < p.h; ++y)
            for (i32 x = 0; x < p.w; ++x) {
                differ += (Pixel(100 + x, 50 + y) & 0xFFFFFF) != (want.At(x, y) & 0xFFFFFF);
                differ += (Pixel(400 + x, 50 + y) & 0xFFFFFF) != (want.At(x, y) & 0xFFFFFF);
            }
        EXPECT_EQ(differ, 0);
    }
    // Through a list menu, as the relief's borders menu shows it.
    TMenuList m;
    InitMenuList(m);
    m.X = 100;
    m.Y = 80;
    m.Title = "Limits";
    m.Captions[0] = "Entry";
    m.PictureName = "ReliefGrenzen";
    m.PictureWidth = 40;
    m.PictureHeight = 40;
    Script("polls 20\nkey F9\nkey Esc\n");
    const Image shot = WhileOpen([&] { RunMenuList(m); });
    ASSERT_EQ(shot.w, 800);
    EXPECT_GT(std::count(shot.px.begin(), shot.px.end(), 0xD02828u), 100);  // the limits' red frame
    EXPECT_TRUE(NoWorkFiles());
}

// The help picture goes into the bottom right corner within the margins,
// transparent where the logo's white background is; one that does not fit
// is not drawn. GIF and 8-bit BMP entries both draw; no work file stays.
TEST_F(Pictures, HelpPicturesSitInTheCornerWhenTheyFit) {
    for (const char* name : {"_TEKVOLG.GIF", "_TekvolG.BMP"}) {
        SCOPED_TRACE(name);
        ClearScreen(kBack);
        DrawHelpPicture(100, 100, 300, -1, 60, 97, 1.0, name, 250);
        EXPECT_EQ(Pixel(300 - 97 - 6 + 3, 250 - 60 - 6 + 26), kLogoNavy);
        EXPECT_EQ(Pixel(300 - 97 - 6, 250 - 60 - 6), kBack);  // transparent corner
        EXPECT_EQ(CountPixels(kLogoNavy, 0, 0, 799, 599), CountPixels(kLogoNavy, 197, 184, 293, 243));
        EXPECT_TRUE(NoWorkFiles());
    }
    const Image before = ClearScreen(kBack);
    DrawHelpPicture(100, 100, 209, -1, 60, 97, 1.0, "_TEKVOLG.GIF", 250);  // 97 < 109 - 12 fails
    DrawHelpPicture(100, 100, 400, 0, 60, 97, 1.0, "_TEKVOLG.GIF", 222);   // 60 < 122 - 62 fails
    DrawHelpPicture(100, 100, 400, -1, 60, 97, 1.0, "NOSUCH.GIF", 400);
    EXPECT_TRUE(SameScreen(before));
    EXPECT_TRUE(NoWorkFiles());
}

TEST_F(Pictures, PictureWindowAndPictureBox) {
    const Image before = StripedScreen();
    TScreenWindow w;
    DrawPictureWindow(50, 40, "_TEKVOLG.GIF", w, "Sub", "Title", 60, 97);
    EXPECT_EQ(w.right, 50 + 97 + 28);
    EXPECT_EQ(w.bottom, 40 + 60 + 16 + 44);
    EXPECT_GT(CountPixels(kLogoNavy, 64, 70, 64 + 97, 70 + 60), 97 * 30);
    CloseScreenWindow(w);
    EXPECT_TRUE(SameScreen(before));

    // Two lines: 60 + 32 + 64 high and as wide as the picture, centred on the view.
    ClearScreen(kBack);
    PictureTextBox("Box", {"", "first line", "", "second", "", ""}, "_TEKVOLG.GIF", 97, 60);
    const i32 height = 60 + 32 + 64, width = 97 + 16;
    const i32 cx = (ViewLeft + ViewRight) / 2, top = (ViewTop + ViewBottom) / 2 - height / 2, left = cx - width / 2;
    EXPECT_NE(Pixel(cx, top), kBack);
    EXPECT_EQ(Pixel(cx, top - 1), kBack);
    EXPECT_NE(Pixel(cx, top + height), kBack);
    EXPECT_EQ(Pixel(cx, top + height + 1), kBack);
    EXPECT_NE(Pixel(left, top + 50), kBack);
    EXPECT_EQ(Pixel(left - 1, top + 50), kBack);
    EXPECT_GT(CountPixels(kLogoNavy, cx - 48, top + 32, cx + 48, top + 92), 97 * 30);
    EXPECT_GT(CountPixels(0x000000, left + 5, top + 60 + 48, left + width - 5, top + 60 + 80), 20);  // the lines
}

// A parameter dialog shows its field's ".GIF" picture from TKSBild.DAT.
TEST_F(Pictures, ParameterDialogShowsItsPictureFromTheUserArchive) {
    std::array<TParamField, kParamOutputRecord> f{};
    f[0].Kind = 'S';
    f[0].Label = "Depth:";
    f[0].Value = 1;
    f[0].Width = 8;
    f[0].PictureName = "_TEKVOLG.GIF";
    f[0].PictureWidth = 97;
    f[0].PictureHeight = 60;
    Script("polls 20\nkey F9\nkey Esc\n");
    u8 result = 0;
    const Image shot = WhileOpen([&] { ParamDialog("Test", f, 1, 1, 0, result); });
    ASSERT_EQ(shot.w, 800);
    EXPECT_EQ(CountPixels(kLogoNavy, 0, 0, 799, 599), 0);  // the dialog has closed again
    i32 navy = 0;
    for (u32 p : shot.px) navy += p == kLogoNavy;
    EXPECT_GT(navy, 97 * 30);
    EXPECT_TRUE(NoWorkFiles());
}

// A list menu's picture file: a BMP scaled as picture files are (its first
// row left out), an .hpx file as an 8-bit bitmap (every row).
TEST_F(Pictures, ListMenusShowTheirPictures) {
    WriteBmp8("menu.BMP", 40, 30, [](i32, i32 y) { return u8(y); }, RowColour);
    WriteBmp8("menu.hpx", 40, 30, [](i32, i32 y) { return u8(y); }, RowColour);
    for (const char* name : {"menu.BMP", "menu.hpx"}) {
        SCOPED_TRACE(name);
        TMenuList m;
        InitMenuList(m);
        m.X = 100;
        m.Y = 80;
        m.Title = "Pictures";
        m.Captions[0] = "Entry";
        m.PictureName = name;
        m.PictureWidth = 40;
        m.PictureHeight = 30;
        Script("polls 20\nkey F9\nkey Esc\n");
        const Image shot = WhileOpen([&] { RunMenuList(m); });
        ASSERT_EQ(shot.w, 800);
        int rows = 0;
        for (i32 i = 0; i < 30; ++i) rows += std::count(shot.px.begin(), shot.px.end(), RowColour(i)) >= 40;
        const bool bitmap = std::string(name) == "menu.hpx";
        EXPECT_EQ(rows, bitmap ? 30 : 29);
        EXPECT_EQ(std::count(shot.px.begin(), shot.px.end(), RowColour(0)), bitmap ? 40 : 0);
    }
}

}  // namespace
// A JPEG cut at half is drawn as far as it was read and noted in the
// session log once, however often it is drawn again; the whole file is drawn
// without a note.
TEST_F(Pictures, CutJpegIsDrawnAndNoted) {
    Image noise(120, 90, 0);
    u32 seed = 99;
    for (u32& p : noise.px) {
        seed = seed * 1103515245u + 12345u;
        p = (seed >> 8) & 0xFFFFFFu;
    }
    ASSERT_TRUE(SaveJpeg(RunPath("whole.jpg"), noise, 90));
    const std::string jpeg = ReadAll(RunPath("whole.jpg"));
    WriteAll(RunPath("cut.jpg"), jpeg.substr(0, jpeg.size() / 2));
    const std::string note = "QImage . Cut file read in part: ";
    for (const char* name : {"whole.jpg", "cut.jpg", "cut.jpg"}) {
        ClearScreen(kBack);
        DrawPictureFile(name, 100, 100, 220, 190, 0);
        EXPECT_LT(CountPixels(kBack, 100, 101, 219, 189), 119 * 89 / 10) << name;
    }
    const std::string log = Log();
    EXPECT_EQ(log.find(note + "whole.jpg"), std::string::npos) << log;
    const std::size_t at = log.find(note + "cut.jpg");
    EXPECT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find(note, at + 1), std::string::npos) << log;
}

// A folder (or a file that cannot be read) given as a picture: the
// decoders answer false, nothing is thrown.
TEST_F(Pictures, AFolderAsAPictureIsAReadError) {
    for (const char* name : {"DIR.BMP", "DIR.JPG", "DIR.GIF", "DIR.PNG"}) {
        const std::string path = RunPath(name);
        std::filesystem::create_directory(path);
        DecodedImage d;
        Image img;
        EXPECT_FALSE(DecodeBmp(path, d)) << name;
        EXPECT_FALSE(DecodeJpeg(path, d)) << name;
        EXPECT_FALSE(DecodePictureFile(path, d)) << name;
        EXPECT_FALSE(LoadImageFile(path, img)) << name;
    }
}

}  // namespace quor::test
