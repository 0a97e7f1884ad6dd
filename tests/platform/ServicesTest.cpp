// Message boxes, icons, sound cues, external programs and picture files.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>

#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/Clipboard.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/ExternalPrograms.h"
#include "foundation/screen/Icons.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/Sounds.h"
#include "foundation/screen/SystemBoxes.h"
#include "platform/ImageFiles.h"
#include "platform/Process.h"
#include "support/Headless.h"

using namespace quor;
namespace fs = std::filesystem;

namespace {

class Services : public test::HeadlessTest {
protected:
    Services() : HeadlessTest(640, 480) {}
};

TEST_F(Services, BoxIsAnsweredFromTheScriptAndRestoresTheScreen) {
    Image before = ClearScreen(0x336699);
    struct Case { const char* script; u16 flags; i32 want; };
    const Case cases[] = {
        {"answer yes", kMbYesNo, kIdYes}, {"answer no", kMbYesNo, kIdNo}, {"answer ok", kMbOk, kIdOk},
        {"answer no", kMbOk, kIdOk}, {"key Esc", kMbYesNo, kIdNo}, {"key Enter", kMbYesNo, kIdYes},
        {"key n", kMbYesNo, kIdNo}, {"answer cancel", kMbYesNoCancel, kIdCancel},
        {"answer yes", kMbAbortRetryIgnore, kIdRetry},
    };
    for (const Case& c : cases) {
        Script(c.script);
        EXPECT_EQ(RunFlagsBox("QUOR", "Save the drawing?", u16(c.flags | kMbIconExclamation | kMbSystemModal)), c.want)
            << c.script;
        EXPECT_EQ(Screen().px, before.px) << c.script;
    }
    EXPECT_TRUE(IsPositiveAnswer(kIdIgnore));
    EXPECT_TRUE(IsPositiveAnswer(kIdAbort));
    EXPECT_FALSE(IsPositiveAnswer(kIdRetry));
    EXPECT_FALSE(IsPositiveAnswer(kIdCancel));
}

TEST_F(Services, BoxButtonsAnswerClicksAndAnAnswerWaitsForTheBox) {
    ClearScreen(0);
    BoxSpec spec;
    spec.caption = "QUOR";
    spec.text = "First line\r\nSecond line";
    spec.buttons = {kIdYes, kIdNo};
    i32 l, t, r, b;
    BoxButtonRect(spec, 1, l, t, r, b);
    Script("answer yes\nclick left " + std::to_string(l + 5) + " " + std::to_string(t + 5));
    // The pump outside a box leaves the answer for the box.
    PumpMessages();
    EXPECT_FALSE(Backend().ScriptEmpty());
    EXPECT_EQ(RunBox(spec), kIdYes);
    EXPECT_EQ(RunBox(spec), kIdNo);
    // The box draws a caption bar, the two text lines and the icon.
    DrawBox(spec, l, t, r, b);
    EXPECT_GT(CountPixels(0x000080, l, t, r, t + 20), 200);
    EXPECT_GT(CountPixels(0xFFFF00, l, t, r, b), 100);
    EXPECT_GT(CountPixels(0x000000, l + 50, t + 30, r - 10, t + 66), 40);
}

TEST_F(Services, QuitInsideABoxAnswersNoThenEndsTheProgram) {
    Script("quit");
    EXPECT_EQ(RunFlagsBox("QUOR", "Really?", kMbYesNo), kIdNo);
    try {
        PumpMessages();
        FAIL();
    } catch (const ProgramHalted& h) {
        EXPECT_EQ(h.code, 255);
    }
}

TEST_F(Services, BoxWithoutAWindowCountsAsClosed) {
    quor::Backend* b = ActiveBackend();
    SetActiveBackend(nullptr);
    EXPECT_EQ(RunFlagsBox("QUOR", "x", kMbYesNo), kIdNone);
    SetActiveBackend(b);
}

class Icons : public Services {
protected:
    void SetUp() override {
        Services::SetUp();
        fs::create_directories(RunPath("icons/program"));
        ASSERT_TRUE(SavePng(RunPath("icons/ABC.PNG"), Image(4, 4, 0xFF0000)));
        ASSERT_TRUE(SavePng(RunPath("icons/program/OWN.PNG"), Image(4, 4, 0x00FF00)));
        InitIcons();
        ASSERT_EQ(IconLibrary, 1);
        ClearScreen(0);
    }
};

TEST_F(Icons, NamesChooseLibraryOrOwnResources) {
    DrawNamedBitmap(10, 10, 4, 4, "abc", kSrcCopy);
    EXPECT_EQ(CountPixels(0xFF0000, 10, 10, 13, 13), 16);
    DrawNamedBitmap(20, 10, 4, 4, "_Own", kSrcCopy);
    EXPECT_EQ(CountPixels(0x00FF00, 20, 10, 23, 23), 16);
    // No drawing of that name in the library: a placeholder tile, never blank.
    DrawNamedBitmap(30, 10, 24, 24, "Own", kSrcCopy);
    EXPECT_GT(CountPixels(0xC0C0C0, 30, 10, 53, 33), 200);
    EXPECT_GT(CountPixels(0x000000, 31, 11, 52, 32), 10);  // its letters
    EXPECT_EQ(LiveBitmapCount(), 0);
    IconLibrary = 0;
    ClearScreen(0);
    DrawNamedBitmap(10, 10, 4, 4, "abc", kSrcCopy);
    EXPECT_EQ(CountPixels(0, 0, 0, 639, 479), 640 * 480);
    DrawNamedBitmap(20, 10, 4, 4, "_OWN", kSrcCopy);
    EXPECT_EQ(CountPixels(0x00FF00, 20, 10, 23, 23), 16);
    DrawNamedBitmap(20, 10, 4, 4, "_OWN", kSrcInvert);  // XOR back out
    EXPECT_EQ(CountPixels(0, 0, 0, 639, 479), 640 * 480);
}

TEST_F(Icons, KeyedDrawingRecoloursUpTo5160Pixels) {
    DrawNamedBitmapKeyed(0, 0, 60, 86, "NOPE", 0xC0C0C0, 0x123456);
    EXPECT_GT(CountPixels(0x123456, 0, 0, 59, 85), 3000);
    EXPECT_EQ(CountPixels(0xC0C0C0, 0, 0, 59, 85), 0);
    DrawNamedBitmapKeyed(100, 0, 61, 86, "NOPE", 0xC0C0C0, 0x123456);
    EXPECT_EQ(CountPixels(0x123456, 100, 0, 160, 85), 0);
    EXPECT_GT(CountPixels(0xC0C0C0, 100, 0, 160, 85), 3000);
}

TEST_F(Services, SoundCues) {
    EXPECT_FALSE(PlaySoundCue(0));
    EXPECT_FALSE(PlaySoundCue(-1));
    EXPECT_FALSE(PlaySoundCue(10));  // no file
    EXPECT_FALSE(PlaySoundCue(99));
    fs::create_directories(RunPath("QMedia"));
    WriteAll(RunPath("QMedia/StartAuf.wav"), "RIFF");
    SoundMode = 3;
    EXPECT_FALSE(PlaySoundCue(10));
    EXPECT_TRUE(CurrentSoundAlias.empty());
    SoundMode = 1;
    EXPECT_TRUE(PlaySoundCue(10));
    EXPECT_EQ(CurrentSoundAlias, "Mid10");
    EXPECT_TRUE(PlaySoundCue(0));
    EXPECT_TRUE(PlaySoundCue(-1));
    ASSERT_EQ(Backend().Sounds().size(), 3u);
    EXPECT_EQ(Backend().Sounds()[2], "stop");
    BeepKind(4);
    BeepKind(9);
    EXPECT_EQ(Backend().Beeps(), (std::vector<i32>{4, 0}));
}

TEST(CommandLine, SplitsByWindowsQuotingRules) {
    struct Case { const char* line; std::vector<std::string> want; };
    const Case cases[] = {
        {"prog a b", {"prog", "a", "b"}},
        {"  prog   \"a b\"  c ", {"prog", "a b", "c"}},
        {"x\"y z\"w", {"xy zw"}},
        {"prog \"\"", {"prog", ""}},
        {"\\PROG\\CONV.EXE \"C:\\My Files\\a.bmp\"", {"\\PROG\\CONV.EXE", "C:\\My Files\\a.bmp"}},
        {"", {}},
        {"a\tb", {"a", "b"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.want) << c.line;
}

TEST_F(Services, ProcessesReportExitCodesAndFailuresToStart) {
    i32 code = -5;
    EXPECT_TRUE(RunProcessAndWait(std::vector<std::string>{"sh", "-c", "exit 3"}, true, &code));
    EXPECT_EQ(code, 3);
    EXPECT_TRUE(RunProcessAndWait("sh -c \"test 'a b' = 'a b'\"", false));
    // A program with a system path: drive letter and case do not matter.
    EXPECT_TRUE(RunProcessAndWait("C:\\BIN\\SH -c \"exit 4\"", false));
    EXPECT_TRUE(RunProcessAndWait(std::vector<std::string>{"\\usr\\Bin\\sh", "-c", "exit 5"}, true, &code));
    EXPECT_EQ(code, 5);
    // A blank in a file name does not split the argument.
    WriteAll(RunPath("my file.txt"), "x");
    EXPECT_TRUE(RunProcessAndWait(std::vector<std::string>{"test", "-f", RunPath("my file.txt")}, true, &code));
    EXPECT_EQ(code, 0);
    Script("answer ok");
    EXPECT_FALSE(RunProcessAndWait("no-such-program-quor-test", false));
    EXPECT_TRUE(Backend().ScriptEmpty());  // the report box took the answer
    Script("answer ok");
    RunProgram("no-such-program-quor-test");
    EXPECT_TRUE(Backend().ScriptEmpty());
}

TEST_F(Services, RunProgramAndWaitEndsWhenTheUserIsBack) {
    u32 t0 = TickCount();
    RunProgramAndWait("true", 1);
    EXPECT_GE(TickCount() - t0, 120u);
    EXPECT_TRUE(Backend().Captured());
    // A held button keeps it waiting until it is released.
    Script("down left 5 5\nwait 300\nup left 5 5");
    t0 = TickCount();
    RunProgramAndWait("true", 1);
    EXPECT_GE(TickCount() - t0, 400u);
}

TEST(PictureFiles, BmpAndPngRoundTrip) {
    Image img(3, 2);
    img.px = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF, 0x000000};
    std::string bmp = testing::TempDir() + "quor-rt.bmp", png = testing::TempDir() + "quor-rt.png";
    ASSERT_TRUE(SaveBmp(bmp, img));
    Image back;
    ASSERT_TRUE(LoadBmp(bmp, back));
    EXPECT_EQ(back.w, 3);
    EXPECT_EQ(back.px, img.px);
    ASSERT_TRUE(SavePng(png, img));
    ASSERT_TRUE(LoadImageFile(png, back));
    EXPECT_EQ(back.px, img.px);
    // A truncated BMP is refused, not read past its end.
    std::FILE* f = std::fopen(bmp.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    fs::resize_file(bmp, 60);
    EXPECT_FALSE(LoadBmp(bmp, back));
    EXPECT_EQ(back.w, 0);
    std::remove(bmp.c_str());
    std::remove(png.c_str());
}

// A screen dump goes under a second name first and is put in place whole:
// nothing is left beside the picture, whether it was written or refused.
TEST(PictureFiles, PicturesPutInPlaceWhole) {
    const std::string dir = testing::TempDir() + "quor-png-aside/";
    fs::remove_all(dir);
    fs::create_directories(dir + "taken.png");
    const Image img(2, 2, 0x123456);
    ASSERT_TRUE(SavePng(dir + "ok.png", img));
    Image back;
    ASSERT_TRUE(LoadImageFile(dir + "ok.png", back));
    EXPECT_EQ(back.px, img.px);
    EXPECT_FALSE(fs::exists(dir + "ok.png.part"));
    // A folder holds the name: refused, and the folder stays as it was.
    EXPECT_FALSE(SavePng(dir + "taken.png", img));
    EXPECT_TRUE(fs::is_directory(dir + "taken.png"));
    EXPECT_FALSE(fs::exists(dir + "taken.png.part"));
    // Every picture writer over an older picture: a write that cannot be
    // made (its second name is held by a folder) leaves the older bytes.
    const std::vector<std::pair<const char*, std::function<bool(const std::string&)>>> savers = {
        {"old.bmp", [&](const std::string& p) { return SaveBmp(p, img); }},
        {"old.jpg", [&](const std::string& p) { return SaveJpeg(p, img, 80); }},
        {"old.gif", [&](const std::string& p) { return SaveGif(p, img); }},
        {"old.png", [&](const std::string& p) { return SavePng(p, img); }},
        {"old8.bmp", [](const std::string& p) { return SaveBmp8(p, 2, 2, {0, 1, 1, 0}, {0, 0xFFFFFF}); }},
    };
    for (const auto& [name, save] : savers) {
        const std::string path = dir + name;
        {
            std::FILE* f = std::fopen(path.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fputs("older picture", f);
            std::fclose(f);
        }
        fs::create_directories(path + ".part");
        EXPECT_FALSE(save(path)) << name;
        EXPECT_EQ(fs::file_size(path), 13u) << name;
        fs::remove_all(path + ".part");
        EXPECT_TRUE(save(path)) << name;
        EXPECT_FALSE(fs::exists(path + ".part")) << name;
        Image again;
        EXPECT_TRUE(LoadImageFile(path, again)) << name;
    }
    fs::remove_all(dir);
}

TEST(PictureFiles, PalettedBmp) {
    // 2 x 2, 8 bits per pixel, two palette entries, bottom row first.
    std::vector<u8> d = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 8, 0,
                         0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0,
                         0xFF, 0, 0, 0, 0, 0, 0xFF, 0,  // blue, red (B, G, R, 0)
                         1, 0, 0, 0, 0, 1, 0, 0};
    std::string path = testing::TempDir() + "quor-pal.bmp";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(d.data(), 1, d.size(), f);
    std::fclose(f);
    Image img;
    ASSERT_TRUE(LoadBmp(path, img));
    EXPECT_EQ(img.px, (std::vector<u32>{0x0000FF, 0xFF0000, 0xFF0000, 0x0000FF}));
    // A top-down picture of -2 rows reads the same rows in the other order; the
    // most negative height is refused.
    for (i32 h : {-2, i32(0x80000000u)}) {
        for (int k = 0; k < 4; ++k) d[22 + std::size_t(k)] = u8(u32(h) >> (8 * k));
        f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(d.data(), 1, d.size(), f);
        std::fclose(f);
        EXPECT_EQ(LoadBmp(path, img), h == -2) << h;
        std::vector<u32> want;
        if (h == -2) want = {0xFF0000, 0x0000FF, 0x0000FF, 0xFF0000};
        EXPECT_EQ(img.px, want) << h;
    }
    std::remove(path.c_str());
}

TEST(PictureFiles, JpegAndGifThroughTheirLibraries) {
    // Written by the libraries' own encoders, read by ours.
    std::string jpg = testing::TempDir() + "quor.jpg", gif = testing::TempDir() + "quor.gif";
    {
        std::FILE* f = std::fopen(jpg.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        jpeg_compress_struct c;
        jpeg_error_mgr err;
        c.err = jpeg_std_error(&err);
        jpeg_create_compress(&c);
        jpeg_stdio_dest(&c, f);
        c.image_width = 16;
        c.image_height = 8;
        c.input_components = 3;
        c.in_color_space = JCS_RGB;
        jpeg_set_defaults(&c);
        jpeg_set_quality(&c, 95, TRUE);
        jpeg_start_compress(&c, TRUE);
        std::vector<u8> row(16 * 3);
        for (int x = 0; x < 16; ++x) row[std::size_t(3 * x)] = x < 8 ? 255 : 0, row[std::size_t(3 * x + 2)] = x < 8 ? 0 : 255;
        while (c.next_scanline < c.image_height) {
            JSAMPROW r = row.data();
            jpeg_write_scanlines(&c, &r, 1);
        }
        jpeg_finish_compress(&c);
        jpeg_destroy_compress(&c);
        std::fclose(f);
    }
    Image img;
    ASSERT_TRUE(LoadImageFile(jpg, img));
    ASSERT_EQ(img.w, 16);
    EXPECT_GT((img.At(2, 4) >> 16) & 0xFF, 200u);
    EXPECT_GT(img.At(13, 4) & 0xFF, 200u);
    {
        // A second frame header after the scan fails inside the decoder once
        // the rows are being read: refused, and nothing is left allocated.
        std::vector<u8> bytes;
        std::FILE* f = std::fopen(jpg.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        for (int ch; (ch = std::fgetc(f)) != EOF;) bytes.push_back(u8(ch));
        std::fclose(f);
        ASSERT_GE(bytes.size(), 2u);
        bytes.resize(bytes.size() - 2);  // the end-of-image marker
        for (u8 b : {0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x08, 0x00, 0x10, 0x01, 0x01, 0x11, 0x00, 0xFF, 0xD9})
            bytes.push_back(b);
        std::string bad = testing::TempDir() + "quor-bad.jpg";
        f = std::fopen(bad.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        EXPECT_FALSE(LoadImageFile(bad, img));
        EXPECT_EQ(img.w, 0);
        std::remove(bad.c_str());
    }
    {
        int error = 0;
        GifFileType* g = EGifOpenFileName(gif.c_str(), false, &error);
        ASSERT_NE(g, nullptr);
        GifColorType colors[2] = {{0, 255, 0}, {255, 255, 0}};
        ColorMapObject* map = GifMakeMapObject(2, colors);
        EGifPutScreenDesc(g, 4, 2, 1, 0, map);
        EGifPutImageDesc(g, 0, 0, 4, 2, false, nullptr);
        GifPixelType rows[2][4] = {{0, 0, 1, 1}, {1, 1, 0, 0}};
        EGifPutLine(g, rows[0], 4);
        EGifPutLine(g, rows[1], 4);
        EGifCloseFile(g, &error);
        GifFreeMapObject(map);
    }
    ASSERT_TRUE(LoadImageFile(gif, img));
    EXPECT_EQ(img.px, (std::vector<u32>{0x00FF00, 0x00FF00, 0xFFFF00, 0xFFFF00, 0xFFFF00, 0xFFFF00, 0x00FF00, 0x00FF00}));
    std::remove(jpg.c_str());
    std::remove(gif.c_str());
    EXPECT_FALSE(LoadImageFile(jpg, img));
}

}  // namespace

namespace {

class Boxes : public Services {};

TEST_F(Boxes, QuestionsAndInformationGoThroughTheRenderer) {
    Script("down left 5 5\nwait 100\nup left 5 5\nanswer yes");
    EXPECT_TRUE(AskQuestion("Overwrite the file?"));
    EXPECT_EQ(ButtonCode, 0);  // asked only after the button was released
    Script("answer no");
    bool answer = true;
    EXPECT_FALSE(AskTwoLines("First", "Second", answer));
    EXPECT_FALSE(answer);
    Script("answer ok");
    ShowInfo("Done");
    EXPECT_TRUE(Backend().ScriptEmpty());
    // Quiet mode skips information and error boxes; questions are still asked.
    QuietMode = true;
    Script("answer ok");
    ShowInfo("Done");
    ShowErrorNumber(10002);
    EXPECT_FALSE(Backend().ScriptEmpty());
    Message left;
    EXPECT_TRUE(Backend().PollMessage(left, true));  // the unused answer
    Script("answer yes");
    EXPECT_TRUE(AskQuestion("Really?"));
    QuietMode = false;
}

TEST_F(Boxes, TwoLinesOfAQuestionShareOneBox) {
    BoxSpec one, two;
    one.caption = two.caption = "QUOR";
    one.text = "First line";
    two.text = "First line\r\nSecond line";
    one.buttons = two.buttons = {kIdYes, kIdNo};
    i32 l1, t1, r1, b1, l2, t2, r2, b2;
    ClearScreen(0);
    DrawBox(one, l1, t1, r1, b1);
    int lowOne = CountPixels(0x000000, l1 + 56, t1 + 52, r1 - 10, t1 + 63);
    ClearScreen(0);
    DrawBox(two, l2, t2, r2, b2);
    int lowTwo = CountPixels(0x000000, l2 + 56, t2 + 52, r2 - 10, t2 + 63);
    EXPECT_EQ(b2 - t2, b1 - t1);  // both fit beside the 32-pixel icon
    // The second line lies below the first, where a single line leaves nothing.
    EXPECT_EQ(lowOne, 0);
    EXPECT_GT(lowTwo, 20);
}

}  // namespace

namespace {

TEST_F(Services, FailedFileOperationShowsItsIoResultOnTheScreen) {
    u8 rgb[13 * 3] = {};
    rgb[12 * 3] = 255;
    SetPaletteEntries(rgb, 0, 13);
    ClearScreen(0xFFFFFF);
    TFile f;
    Assign(f, "no such file.dat");
    Reset(f, 1, 0);
    EXPECT_NE(CamError, 0);
    EXPECT_GT(CountPixels(0xFF0000, 8, 14, 120, 34), 20);
    EXPECT_EQ(CountPixels(0xFF0000, 0, 40, 639, 479), 0);
}

}  // namespace

namespace {

TEST_F(Services, ClipboardThroughTheBackend) {
    TextToClipboard("Gr\xFC\xDF");
    EXPECT_EQ(Backend().ClipboardText(), "Gr\xC3\xBC\xC3\x9F");
    Backend().SetClipboardText("\xE2\x82\xAC 5");
    EXPECT_EQ(ClipboardText(), "\x80 5");
    EXPECT_FALSE(ClipboardHasBitmap());
    Image pic(10, 3, 0xFFFFFF);
    pic.Row(1)[0] = 0;  // one black pixel
    Backend().SetClipboardImage(pic);
    EXPECT_TRUE(ClipboardHasBitmap());
    ASSERT_TRUE(ClipboardBitmapToScanFile());
    EXPECT_EQ(ScanWidth, 16);
    EXPECT_EQ(ScanHeight, 3);
    std::string scan = ReadAll(RunPath("Scan0.TMP"));
    ASSERT_EQ(scan.size(), 6u);
    EXPECT_EQ(u8(scan[2]), 0x80);
    EXPECT_EQ(u8(scan[0]), 0);
}

}  // namespace
