#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/PlatformHelpers.h"
#include "platform/PascalFile.h"
#include "support/Fixture.h"
#include "foundation/files/FileNames.h"
#include "foundation/screen/Clipboard.h"

using namespace quor;

namespace {
class Helpers : public quor::test::RunDirTest {};
}  // namespace

TEST(CodePage, ElevenPairsBothWaysAndDosTextMode) {
    const u8 pairs[11][2] = {{129, 252}, {132, 228}, {142, 196}, {148, 246}, {153, 214}, {154, 220},
                             {225, 223}, {227, 182}, {241, 177}, {248, 176}, {253, 178}};
    DosTextMode = 1;
    for (const auto& p : pairs) {
        EXPECT_EQ(AnsiCharToDos(p[1]), p[0]);
        EXPECT_EQ(DosCharToAnsi(p[0]), p[1]);
    }
    EXPECT_EQ(AnsiCharToDos('A'), 'A');
    EXPECT_EQ(AnsiCharToDos(0xE9), 0xE9);  // e-acute has no pair
    std::string s = "\x81\x84x";
    DosStrToAnsi(s);
    EXPECT_EQ(s, "\xfc\xe4x");
    DosTextMode = 0;
    std::string t = "\x81";
    DosStrToAnsi(t);
    EXPECT_EQ(t, "\x81");
    EXPECT_EQ(DosCharToAnsi(129), 129);
    EXPECT_EQ(ToCStringDos("\x94"), "\x94");
    DosTextMode = 1;
    EXPECT_EQ(ToCStringDos("\x94"), "\xf6");
}

TEST(EvalNumberExpr, LeftToRightWithoutPrecedence) {
    struct Case { const char* s; f32 want; i32 err; };
    const Case cases[] = {
        {"2+3*4", 20.0f, 0}, {"10:4", 2.5f, 0}, {"1,5", 1.5f, 0}, {"", 0.0f, 255},
        {"12 3", 3.0f, 0},   {"-5", -5.0f, 0},   {"3*", 3.0f, 0},  {"7 ", 0.0f, 255},
        {"2x3", 6.0f, 0},    {"8/2/2", 2.0f, 0}, {"1.2.3", 0.0f, 4}, {"4/0", 4.0f, 1},
        {"*5", 5.0f, 0},     {"1e2", 100.0f, 0},
    };
    for (const Case& c : cases) {
        i32 err = -1;
        EXPECT_FLOAT_EQ(EvalNumberExpr(c.s, err), c.want) << c.s;
        EXPECT_EQ(err, c.err) << c.s;
    }
    CylinderDiameter = -100.0f;  // the magnitude counts
    i32 err = -1;
    EXPECT_NEAR(EvalNumberExpr("W90", err), 78.5398f, 1e-3);
    EXPECT_EQ(err, 0);
    CylinderDiameter = 0.0f;
}

TEST(Val, PositionsOfTheFirstBadCharacter) {
    struct Case { const char* s; i64 v; i32 pos; };
    const Case ints[] = {{"123", 123, 0}, {" -42", -42, 0}, {"12a", 0, 3}, {"", 0, 1}, {"$1F", 31, 0},
                         {"2147483647", 2147483647, 0}, {"2147483648", 0, 10}, {"-2147483648", -2147483647 - 1, 0},
                         {"+", 0, 2}, {"1 ", 0, 2}};
    for (const Case& c : ints) {
        i32 pos = -1;
        EXPECT_EQ(ValInt(c.s, pos), c.v) << c.s;
        EXPECT_EQ(pos, c.pos) << c.s;
    }
    i32 pos = -1;
    EXPECT_EQ(ValInt64("9223372036854775807", pos), INT64_MAX);
    EXPECT_EQ(pos, 0);
    struct FCase { const char* s; double v; i32 pos; };
    const FCase floats[] = {{"1.5", 1.5, 0}, {"-.25", -0.25, 0}, {"1e3", 1000.0, 0}, {"1e", 0, 3},
                            {"1,5", 0, 2},   {"", 0, 1},          {"3.", 3.0, 0},     {"x", 0, 1}};
    for (const FCase& c : floats) {
        EXPECT_DOUBLE_EQ(ValFloat(c.s, pos), c.v) << c.s;
        EXPECT_EQ(pos, c.pos) << c.s;
    }
}

TEST(ShortStrings, Helpers) {
    EXPECT_EQ(Blanks(3), "   ");
    EXPECT_EQ(PadRight("ab", 4), "ab  ");
    EXPECT_EQ(PadLeft("ab", 4), "  ab");
    EXPECT_EQ(PadLeft("abcde", 4), "abcde");
    EXPECT_EQ(TrimLeftStr("  a "), "a ");
    std::string u = "\xe4\xf6\xfc\xdfxy";
    UpperCaseUml(u);
    EXPECT_EQ(u, "\xc4\xd6\xdc\xdfXY");  // sharp s stays
    EXPECT_EQ(LastPosOfChar('\\', "C:\\A\\B"), 5);
    EXPECT_EQ(LastPosOfChar('\\', "\\AB"), 1);
    EXPECT_EQ(LastPosOfChar('x', "ab"), 1);
    EXPECT_EQ(LastPosOfChar('x', ""), 0);
    std::string s = "abcdef";
    CutToPixelWidth(s, 33);  // 8 pixels a character without the drawing layer
    EXPECT_EQ(s, "abcd");
    CutToPixelWidthLeft(s, 16);
    EXPECT_EQ(s, "cd");
    CutToPixelWidth(s, -1);
    EXPECT_EQ(s, "cd");
    EXPECT_EQ(CStringToShort(std::string(300, 'q').c_str()).Length(), 255);
    EXPECT_EQ(MulLong(2000000000, 3), 6000000000LL);
    EXPECT_EQ(ShadeRgb(0x00FF1080, 0x20), 0x00FF30A0u);
    EXPECT_EQ(ShadeRgb(0x00051080, -0x10), 0x00000070u);
}

TEST(FileNames, Parts) {
    std::string out = "unchanged";
    FileNamePart("C:\\A\\B.TXT", 'D', out);
    EXPECT_EQ(out, "C:\\A\\");
    FileNamePart("C:\\A\\B.TXT", 'E', out);
    EXPECT_EQ(out, ".TXT");
    FileNamePart("C:\\A\\B.TXT", 'N', out);
    EXPECT_EQ(out, "B");
    FileNamePart("C:\\A\\B.TXT", 'X', out);
    EXPECT_EQ(out, "B");
    EXPECT_EQ(FileNameNoExt("\\X\\.profile"), ".profile");
    EXPECT_EQ(FileNameNoExt("a.b.c"), "a.b");
    EXPECT_EQ(FileDirOf("NAME.TMP"), "");
    std::string d, n, e;
    SplitFileName("\\FOLDER\\LONGNAME.SLD", d, 4, n, 3, e, 10);
    EXPECT_EQ(d, "\\FOL");
    EXPECT_EQ(n, "LON");
    EXPECT_EQ(e, ".SLD");
}

TEST(TimeTexts, Formats) {
    EXPECT_EQ(FormatTimeText(9, 5, 0), "09:05:00 h ");
    EXPECT_EQ(FormatDateText(7, 3, 2026), "07.03.26  ");
    EXPECT_EQ(TimeText().size(), 11u);
    EXPECT_EQ(DateText().size(), 10u);
}

TEST_F(Helpers, FoldersSearchesAndQueries) {
    EXPECT_EQ(FullPathName(""), sys::GetCurrentDir() + "\\");
    EXPECT_EQ(FullPathName("A\\..\\B.TMP"), sys::GetCurrentDir() + "\\B.TMP");
    EXPECT_EQ(FullPathName("\\x\\.\\y"), "\\x\\y");
    ForceDirs("ONE\\TWO\\THREE\\");
    EXPECT_TRUE(DirExists("one\\two\\three"));
    WriteAll(RunPath("ONE/F.TM1"), "x");
    EXPECT_TRUE(FileExistsStr("one\\f.tm1"));
    EXPECT_NE(FileAgeOf("ONE\\F.TM1"), -1);
    EXPECT_EQ(FileAgeOf("NOPE"), -1);
    EXPECT_EQ(FileDateText("ONE\\F.TM1").size(), 19u);
    EXPECT_EQ(FileDateText("NOPE"), "");
    TFindEntry never;
    EXPECT_EQ(FindNextEntry(never), -1);
    FindCloseEntry(never);
    TFindEntry f;
    ASSERT_EQ(FindFirstEntry("ONE\\*.*", faAnyFile, f), 0);
    std::vector<std::string> names;
    do names.push_back(f.rec.Name);
    while (FindNextEntry(f) == 0);
    FindCloseEntry(f);
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "F.TM1", "TWO"}));
    faults::SetFakeDiskFree(5000);
    EXPECT_EQ(DiskFreeBytes(0), 5000);
    EXPECT_EQ(DiskFreeOfLetter('C'), 5000);
    faults::SetFakeFreeMemory(i64(1) << 40);
    EXPECT_EQ(FreePhysMemory(), INT32_MAX);
    EXPECT_LE(ComputerName().size(), 15u);
    std::string exe;
    ExecutablePath(exe, 255);
    EXPECT_FALSE(exe.empty());
    EXPECT_EQ(exe[0], '\\');
}

namespace {
TClipboardBitmap gBitmap;
int gPaletteSaves = 0, gPaletteRestores = 0;
}  // namespace

TEST_F(Helpers, ClipboardBitmapBecomesTheScanFile) {
    TClipboardHooks old = GetClipboardHooks();
    EXPECT_FALSE(ClipboardBitmapToScanFile());  // nothing on the clipboard
    TClipboardHooks h;
    h.hasBitmap = [] { return true; };
    h.getBitmap = [](TClipboardBitmap& b) { b = gBitmap; return true; };
    h.savePalette = [] { ++gPaletteSaves; };
    h.restorePalette = [] { ++gPaletteRestores; };
    SetClipboardHooks(h);
    for (u8 bpp : {u8(1), u8(24)}) {
        SCOPED_TRACE(int(bpp));
        gBitmap = TClipboardBitmap{};
        gBitmap.width = 10;
        gBitmap.height = 3;
        gBitmap.bitsPerPixel = bpp;
        u32 white = bpp == 1 ? 1u : 0xFFFFFFu, black = bpp == 1 ? 0u : 0u;
        gBitmap.pixels.assign(30, white);
        gBitmap.pixels[0] = black;       // row 0, x 0
        gBitmap.pixels[10 + 9] = black;  // row 1, x 9
        gPaletteSaves = gPaletteRestores = 0;
        ASSERT_TRUE(ClipboardBitmapToScanFile());
        EXPECT_EQ(ScanWidth, 16);
        EXPECT_EQ(ScanHeight, 3);
        EXPECT_EQ(ReadAll(RunPath("Scan0.TMP")), std::string("\x80\x00\x00\x40\x00\x00", 6));
        EXPECT_EQ(gPaletteSaves, 1);
        EXPECT_EQ(gPaletteRestores, 1);
    }
    EXPECT_EQ(CamError, 0);
    SetClipboardHooks(old);
}
