// Pictures to reliefs against PIL: fixtures written by PIL (and a few built
// byte by byte), each relief cell equal to what PIL decodes; the steps from
// the resolution fields; refused and damaged pictures that leave the
// working relief, its backup and its object layers byte for byte; mutated
// BMP, PCX and JPEG headers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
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
#include "support/FuzzMutation.h"
#include "support/Recorders.h"
#include "support/OraclePython.h"

namespace quor::test {
namespace {

// The contents of a fixture's .exp file: width, height, then w * h heights row by row from the
// top. That is the order ReliefHeights is compared in, so the two vectors can be matched directly.
struct PtrExpected {
    i32 w = 0, h = 0;
    std::vector<i16> v;
};

// Tests that pass CurrentReliefFile as the target go through the working relief, with its backup
// and object layers. Those that pass OUT.TMR, F.TMR or another name write a plain file beside it.
// SetUp therefore gives the working relief a known name first.
class PicturesToReliefTest : public RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        CurrentReliefFile = "RELAR0.TMR";
    }
    // Has the Python script write the pictures and their .exp files into the run folder. Tests
    // that read a fixture or call Expected need this call first; its stderr is printed when the
    // script fails.
    void MakeFixtures() {
        const ArgvResult r = RunArgv({quor::test::OraclePython(),
                                      std::string(QUOR_SOURCE_DIR) + "/tests/relief/oracles/picture_relief.py", "make",
                                      RunDir()});
        ASSERT_EQ(r.code, 0) << r.err;
    }
    // Reads what the script noted for one picture. If the .exp file cannot be opened, w and h stay
    // 0 and the vector stays empty, which the caller catches with its check that the width is
    // above 0.
    PtrExpected Expected(const std::string& name) {
        PtrExpected e;
        std::ifstream in(RunPath(name + ".exp"));
        in >> e.w >> e.h;
        e.v.resize(std::size_t(e.w) * std::size_t(e.h));
        for (i16& x : e.v) in >> x;
        return e;
    }
    // Copies the first 128 bytes of a relief over the header struct. A shorter file gives a header
    // of zeros, so a comparison fails instead of reading past the end of the string.
    TReliefHeader Header(const std::string& file) {
        TReliefHeader h{};
        const std::string b = ReadAll(RunPath(file));
        if (b.size() >= 128) std::memcpy(&h, b.data(), 128);
        return h;
    }
};

// Which reader, and the steps the picture's fields give.
struct PtrCase {
    const char* name;
    char reader;  // 'g' by extension (PictureToRelief), 'b' Bmp8ToRelief, 'p' PcxToRelief
    // Expected millimetres per column, per row and per height unit. Density in dots per inch gives
    // 25.4 / dpi, so 200 dpi is 0.127; a BMP's pixels per metre give 1000 / density, so 11811 is
    // about 0.0847.
    f32 dx, dy, dz;
};

TEST_F(PicturesToReliefTest, HeightsAndStepsEqualWhatPilDecodes) {
    MakeFixtures();
    const PtrCase cases[] = {
        {"g1.bmp", 'g', 0.1f, 0.1f, 0.02f},           // 254 dpi
        {"g4.bmp", 'g', 1000.0f / 3937, 1000.0f / 3937, 0.02f},
        {"g8.bmp", 'g', 1000.0f / 11811, 1000.0f / 11811, 0.02f},
        {"g24.bmp", 'g', 1000.0f / 3937, 1000.0f / 3937, 0.0002f},  // a white pixel: 25500
        {"black.bmp", 'g', 1000.0f / 3780, 1000.0f / 3780, 0.02f},  // PIL's 96 dpi
        {"g.gif", 'g', 0.5f, 0.5f, 0.02f},             // 201 x 101: 100 mm over 200 steps
        {"q95.jpg", 'g', 0.127f, 0.127f, 0.0002f},     // 200 dpi
        {"noapp0.jpg", 'g', 0.35277778f, 0.35277778f, 0.0002f},
        {"wide.bmp", 'g', 1.0f, 1.0f, 0.02f},          // 4000 px at 1 per metre
        {"i8.bmp", 'b', 1000.0f / 11811, 1000.0f / 11811, 0.01f},
        {"w4095.bmp", 'b', 1000.0f / 3780, 1000.0f / 3780, 0.01f},  // rows of 4096 bytes
        {"p1.pcx", 'p', 0.254f, 0.254f, 0.01f},
        {"p8.pcx", 'p', 0.254f, 0.254f, 0.01f},
    };
    for (const PtrCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PtrExpected e = Expected(c.name);
        ASSERT_GT(e.w, 0);
        const std::string pic = RunPath(c.name);
        TPictureRelief r = TPictureRelief::NotPicture;
        if (c.reader == 'g') r = PictureToRelief(pic, "OUT.TMR");
        else if (c.reader == 'b') r = Bmp8ToRelief(pic, "OUT.TMR");
        else r = PcxToRelief(pic, "OUT.TMR");
        ASSERT_EQ(r, TPictureRelief::Done);
        ASSERT_EQ(CheckReliefFile("OUT.TMR"), TReliefCheck::Ok);
        const TReliefHeader h = Header("OUT.TMR");
        EXPECT_EQ(h.columns, e.w);
        EXPECT_EQ(h.rows, e.h);
        // The tolerance is relative because the steps in the table run from about 0.085 to 1 mm;
        // one absolute bound would be loose for the fine ones or tight for the coarse ones.
        EXPECT_NEAR(h.dx, c.dx, 1e-6 * c.dx);
        EXPECT_NEAR(h.dy, c.dy, 1e-6 * c.dy);
        EXPECT_FLOAT_EQ(h.dz, c.dz);
        const std::vector<i16> got = ReliefHeights(ReadAll(RunPath("OUT.TMR")));
        EXPECT_EQ(got, e.v);
        // The extremes are taken from the expected cells, not from the relief, so a header that
        // disagrees with its own cells is noticed.
        i16 lo = 32767, hi = -32767;
        for (i16 v : e.v) lo = std::min(lo, v), hi = std::max(hi, v);
        // A one-bit PCX is expected to carry the range of its depth, so the maximum must be 1
        // whatever the cells hold.
        if (c.reader == 'p' && std::string(c.name) == "p1.pcx") lo = 0, hi = 1;
        // The minimum in the header is compared with the lowest cell for the BMP, GIF and JPEG
        // cases; for PCX it is left out of the comparison.
        if (c.reader != 'p') {
            EXPECT_EQ(h.zmin, lo);
        }
        EXPECT_EQ(h.zmax, hi);
        // The millimetre range follows the step (a full grey range is 5.1 mm).
        EXPECT_FLOAT_EQ(h.zmaxMm, f32(h.zmax) * h.dz);
        EXPECT_FLOAT_EQ(h.zminMm, f32(h.zmin) * h.dz);
    }
    // OUT.TMR still holds the last case of the table, p8.pcx, and its label is the picture's name
    // without folder and extension. Adding a case after that one changes what this line has to
    // expect.
    EXPECT_EQ(Header("OUT.TMR").label.Str(), "p8");
    // White in a true-colour picture: 100 x grey with the single-precision
    // weights (whose sum lies just below 1), rounded: 25500, 5.1 mm high.
    ASSERT_EQ(PictureToRelief(RunPath("g24.bmp"), "W.TMR"), TPictureRelief::Done);
    EXPECT_EQ(Header("W.TMR").zmax, 25500);
    EXPECT_NEAR(Header("W.TMR").zmaxMm, 5.1f, 1e-5);
    // A picture whose lowest and highest heights are both 0 is a finished import, not a refusal,
    // although its height range is empty.
    ASSERT_EQ(PictureToRelief(RunPath("black.bmp"), "B.TMR"), TPictureRelief::Done);
    EXPECT_EQ(Header("B.TMR").zmin, 0);
    EXPECT_EQ(Header("B.TMR").zmax, 0);
}

// Every grey level of a picture becomes the height step it names, cell for
// cell: grey v gives v (white 255) in 8-bit grey BMPs and GIFs, 100 v in
// true-colour BMPs and colour JPEGs (one flat grey per picture, which the
// decoding keeps).
TEST_F(PicturesToReliefTest, GreyLevelsBecomeTheirOwnHeightSteps) {
    // The pixel at x, y is x + 16 * y, so the 16 x 16 picture holds 0 to 255 once each in reading
    // order, and the expected cells are just the numbers counted up. The RGB picture repeats that
    // value in all three channels.
    const std::string make =
        "from PIL import Image\nimport sys\nd=sys.argv[1]\n"
        "v=[(x+16*y)%256 for y in range(16) for x in range(16)]\n"
        "im=Image.new('L',(16,16));im.putdata(v);im.save(d+'/l8.bmp');im.save(d+'/l8.gif')\n"
        "Image.merge('RGB',(im,im,im)).save(d+'/rgb.bmp')\n"
        "for g in (0,1,127,254,255):\n"
        "    Image.new('RGB',(8,8),(g,g,g)).save(d+'/flat%d.jpg'%g,quality=100)\n";
    const ArgvResult r = RunArgv({quor::test::OraclePython(), "-c", make, RunDir()});
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<i16> grey;
    for (i32 k = 0; k < 256; ++k) grey.push_back(i16(k));
    std::vector<i16> grey100;
    // The largest value, 100 x 255 = 25500, still fits the signed 16-bit cell, whose limit is
    // 32767.
    for (i16 v : grey) grey100.push_back(i16(100 * v));
    const struct {
        const char* name;
        const std::vector<i16>* want;
    } cases[] = {{"l8.bmp", &grey}, {"l8.gif", &grey}, {"rgb.bmp", &grey100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(PictureToRelief(RunPath(c.name), "OUT.TMR"), TPictureRelief::Done);
        EXPECT_EQ(ReliefHeights(ReadAll(RunPath("OUT.TMR"))), *c.want);
        // Both expected vectors rise from first to last, so the last element is also the maximum
        // the header must name.
        EXPECT_EQ(Header("OUT.TMR").zmax, c.want->back());
    }
    for (const i16 g : {0, 1, 127, 254, 255}) {
        SCOPED_TRACE(g);
        ASSERT_EQ(PictureToRelief(RunPath("flat" + std::to_string(g) + ".jpg"), "OUT.TMR"), TPictureRelief::Done);
        // The flat JPEGs are 8 x 8, hence 64 equal cells: grey 127, for example, must give 12700
        // in each of them.
        EXPECT_EQ(ReliefHeights(ReadAll(RunPath("OUT.TMR"))), std::vector<i16>(64, i16(100 * g)));
    }
}

// Covers two PCX layouts with exact cells written here: four bits per pixel with an odd row
// length, and a file whose bytes are not run-length coded.
TEST_F(PicturesToReliefTest, HandBuiltPcxDepthsAndRawEncoding) {
    MakeFixtures();
    // Three bytes of 0xAB hold six nibbles, but the row keeps five of them, 10 11 10 11 10. The
    // last nibble is padding and must not slip into a cell.
    ASSERT_EQ(PcxToRelief(RunPath("p4.pcx"), "P4.TMR"), TPictureRelief::Done);
    // Nibbles high first; the run of 3 pairs of 0xAB.
    EXPECT_EQ(ReliefHeights(ReadAll(RunPath("P4.TMR"))), (std::vector<i16>{1, 2, 3, 4, 5, 10, 11, 10, 11, 10}));
    EXPECT_EQ(Header("P4.TMR").zmax, 11);
    // In a run-length coded PCX a byte from 192 up is a repeat count. Here 200, 193, 255 and 192
    // must come out as pixels, so the reader has to follow the encoding field of the header.
    ASSERT_EQ(PcxToRelief(RunPath("raw8.pcx"), "R8.TMR"), TPictureRelief::Done);
    EXPECT_EQ(ReliefHeights(ReadAll(RunPath("R8.TMR"))), (std::vector<i16>{200, 193, 5, 0, 255, 192, 192, 1}));
    EXPECT_FLOAT_EQ(Header("R8.TMR").dx, 0.254f);
}

// A 16-bit BMP (5 bits a channel), built here: each height is 30 red + 59
// green + 11 blue with the channels times 8.
TEST_F(PicturesToReliefTest, SixteenBitBmpGivesTheFixedWeightGrey) {
    // One white, blue, green and red pixel, a mixed one and black. White gives 248 x 100 = 24800.
    // 0x1234 splits into red 4, green 17 and blue 20, so its height is 30 x 32 + 59 x 136 + 11 x
    // 160 = 10744.
    const std::vector<u16> words = {0x7FFF, 0x001F, 0x03E0, 0x7C00, 0x1234, 0x0000};
    // 14 bytes of file header and 40 of info header. A 16-bit picture has no palette here, so the
    // pixels start right at offset 54.
    std::string b(54, '\0');
    b[0] = 'B';
    b[1] = 'M';
    PutLe<u32>(b, 10, 54);
    PutLe<u32>(b, 14, 40);
    PutLe<i32>(b, 18, 3);
    PutLe<i32>(b, 22, 2);
    PutLe<u16>(b, 26, 1);
    PutLe<u16>(b, 28, 16);
    // 10000 pixels per metre are 0.1 mm per pixel, the step checked at the end.
    PutLe<i32>(b, 38, 10000);
    PutLe<i32>(b, 42, 10000);
    // Bottom row first, rows padded to 8 bytes.
    for (int r : {1, 0}) {
        for (int c = 0; c < 3; ++c) b.append(reinterpret_cast<const char*>(&words[std::size_t(3 * r + c)]), 2);
        // Three pixels of two bytes make 6, and BMP rows end on a multiple of four, so two bytes
        // of padding follow.
        b.append(2, '\0');
    }
    // The file size is written last because the rows are appended after the header was filled in:
    // 54 + 2 x 8 = 70 bytes.
    PutLe<u32>(b, 2, u32(b.size()));
    WriteAll(RunPath("w16.bmp"), b);
    ASSERT_EQ(PictureToRelief(RunPath("w16.bmp"), "W.TMR"), TPictureRelief::Done);
    std::vector<i16> want;
    for (u16 w : words) want.push_back(i16(30 * ((w >> 10) & 31) * 8 + 59 * ((w >> 5) & 31) * 8 + 11 * (w & 31) * 8));
    EXPECT_EQ(ReliefHeights(ReadAll(RunPath("W.TMR"))), want);
    EXPECT_FLOAT_EQ(Header("W.TMR").dz, 0.0002f);
    EXPECT_FLOAT_EQ(Header("W.TMR").dx, 0.1f);
}

// The extension picks the reader whatever its case, and the contents do not: valid BMP bytes named
// x.TGA are no picture. An unknown extension and an absent file have results of their own, apart
// from Refused, and both leave the working relief untouched.
TEST_F(PicturesToReliefTest, ExtensionsInAnyCaseAndOthersLeaveTheTarget) {
    MakeFixtures();
    const std::string g8 = ReadAll(RunPath("g8.bmp"));
    WriteAll(RunPath("UP.BMP"), g8);
    WriteAll(RunPath("mixed.Jpeg"), ReadAll(RunPath("q95.jpg")));
    ASSERT_EQ(PictureToRelief(RunPath("UP.BMP"), "A.TMR"), TPictureRelief::Done);
    ASSERT_EQ(PictureToRelief(RunPath("g8.bmp"), "B.TMR"), TPictureRelief::Done);
    EXPECT_EQ(ReliefHeights(ReadAll(RunPath("A.TMR"))), ReliefHeights(ReadAll(RunPath("B.TMR"))));
    ASSERT_EQ(PictureToRelief(RunPath("mixed.Jpeg"), "J.TMR"), TPictureRelief::Done);
    WriteAll(RunPath("RELAR0.TMR"), "old relief");
    WriteAll(RunPath("x.TGA"), g8);
    EXPECT_EQ(PictureToRelief(RunPath("x.TGA"), CurrentReliefFile), TPictureRelief::NotPicture);
    EXPECT_EQ(PictureToRelief(RunPath("gone.bmp"), CurrentReliefFile), TPictureRelief::Missing);
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), "old relief");
}

// A finished import into the working relief moves the previous one to RELAR0.BAK byte for byte,
// removes the object layer that belonged to it and leaves no .part file behind.
TEST_F(PicturesToReliefTest, ImportIntoTheWorkingReliefKeepsTheOldOneAsBackup) {
    MakeFixtures();
    const std::string old = ReliefFileBytes(ReliefSpec{.rows = 1, .columns = 2, .zmax = 3}, {1, 3});
    WriteAll(RunPath("RELAR0.TMR"), old);
    WriteAll(RunPath("RO1.TMR"), "layer");
    ASSERT_EQ(PictureToRelief(RunPath("g8.bmp"), CurrentReliefFile), TPictureRelief::Done);
    EXPECT_EQ(ReadAll(RunPath("RELAR0.BAK")), old);
    EXPECT_FALSE(Exists(RunPath("RO1.TMR")));
    EXPECT_EQ(Header("RELAR0.TMR").columns, 7);
    EXPECT_FALSE(Exists(RunPath("RELAR0.TMR.part")));
}

// A valid 8-bit BMP of w x h, bottom-up unless topDown; row r of the
// picture (top first) holds r * 10 + column.
std::string PtrBmp8(i32 w, i32 h, bool topDown) {
    // Rows are padded to a multiple of four bytes: a width of 3 takes 4 bytes, 5 takes 8 and 40
    // stays 40.
    const i32 stride = (w + 3) / 4 * 4;
    // 1078 is 14 + 40 bytes of headers and a palette of 256 x 4 bytes. The palette stays zero, so
    // heights that match the stored bytes show that the 8-bit reader takes the index itself and
    // not its colour.
    std::string b(1078 + std::size_t(stride) * std::size_t(h), '\0');
    b[0] = 'B';
    b[1] = 'M';
    PutLe<u32>(b, 2, u32(b.size()));
    PutLe<u32>(b, 10, 1078);
    PutLe<u32>(b, 14, 40);
    PutLe<i32>(b, 18, w);
    // A negative height marks a BMP whose first stored row is the top one.
    PutLe<i32>(b, 22, topDown ? -h : h);
    PutLe<u16>(b, 26, 1);
    PutLe<u16>(b, 28, 8);
    // 2000 and 4000 pixels per metre give steps of 0.5 and 0.25 mm; they differ so that swapped
    // axes would show.
    PutLe<i32>(b, 38, 2000);
    PutLe<i32>(b, 42, 4000);
    for (i32 r = 0; r < h; ++r) {
        // Bottom-up files store the last row first: with h = 2, picture row 0 lands in file row 1.
        const i32 fileRow = topDown ? r : h - 1 - r;
        // A byte keeps just the low eight bits, so in the 40 x 30 seed the values wrap: row 25,
        // column 6 would be 256 and is stored as 0.
        for (i32 c = 0; c < w; ++c) b[1078 + std::size_t(fileRow * stride + c)] = char(r * 10 + c);
    }
    return b;
}

// The same picture stored in both row orders must give the same cells, top row first.
TEST_F(PicturesToReliefTest, TopDownBmpIsReadTopRowFirst) {
    for (bool topDown : {false, true}) {
        WriteAll(RunPath("t.bmp"), PtrBmp8(3, 2, topDown));
        ASSERT_EQ(Bmp8ToRelief(RunPath("t.bmp"), "T.TMR"), TPictureRelief::Done);
        EXPECT_EQ(ReliefHeights(ReadAll(RunPath("T.TMR"))), (std::vector<i16>{0, 1, 2, 10, 11, 12})) << topDown;
        EXPECT_FLOAT_EQ(Header("T.TMR").dx, 0.5f);
        EXPECT_FLOAT_EQ(Header("T.TMR").dy, 0.25f);
    }
}

// A PCX header of 8 bits, one plane, run-length coded.
std::string PtrPcx8(i32 w, i32 h, i32 bytesPerLine) {
    std::string b(128, '\0');
    b[0] = 10;
    b[1] = 5;
    b[2] = 1;
    b[3] = 8;
    // PCX names its corners inclusively and the minimum corner stays 0, so the maximum is one less
    // than the size. The line length is passed separately, which lets a caller make it disagree
    // with the width.
    PutLe<u16>(b, 8, u16(w - 1));
    PutLe<u16>(b, 10, u16(h - 1));
    b[65] = 1;
    PutLe<u16>(b, 66, u16(bytesPerLine));
    return b;
}

TEST_F(PicturesToReliefTest, DamagedPicturesLeaveTheWorkingReliefAsItWas) {
    MakeFixtures();
    const std::string good = PtrBmp8(3, 2, false);
    std::string tooHigh = good;
    PutLe<i32>(tooHigh, 22, 50);  // rows the file does not hold
    std::string past = good;
    PutLe<u32>(past, 10, 5000);   // pixels past the end
    std::string fourBits = good;
    // The header now claims four bits per pixel, a depth the 8-bit reader turns down as a format
    // and not as damage.
    PutLe<u16>(fourBits, 28, 4);
    std::string zeroWide = good;
    PutLe<i32>(zeroWide, 18, 0);
    std::string wrapped = PtrPcx8(3, 1, 4) + "\x01\x02\x03\x04";
    // The maximum stays at 2 while the minimum becomes 9, so width computed as maximum - minimum +
    // 1 would be -6.
    PutLe<u16>(wrapped, 4, 9);    // xmin above xmax
    // Eight pixels of eight bits need 8 bytes, but the header allows 4 per line.
    std::string shortLine = PtrPcx8(8, 1, 4) + "\x01\x02\x03\x04";
    // The low six bits of 0xC6 are the count, so the byte 7 would be repeated six times and run
    // over the end of the row.
    std::string runPast = PtrPcx8(4, 2, 4) + "\xC6\x07" "\x01\x02";  // a run of 6 in a row of 4
    // 0xC4 repeats the 7 four times and fills the first row exactly. The other two rows are
    // absent, so this counts as a file that ends early, not as a damaged run.
    std::string cut = PtrPcx8(4, 3, 4) + "\xC4\x07";                    // one row of three
    std::string bitPlanes = PtrPcx8(3, 1, 4) + "\x01\x02\x03\x04";
    bitPlanes[65] = 3;             // 8 bits in 3 planes: not read
    std::string jpegCut = ReadAll(RunPath("q95.jpg")).substr(0, 200);
    std::string gifCut = ReadAll(RunPath("g.gif")).substr(0, 40);
    struct Case {
        const char* name;
        std::string bytes;
        char reader;
        const char* message;  // the text shown, or the error number
    } const cases[] = {
        {"high.bmp", tooHigh, 'b', "This file ends before its end mark"},
        {"past.bmp", past, 'b', "This file ends before its end mark"},
        {"four.bmp", fourBits, 'b', "This picture format cannot be read"},
        {"zero.bmp", zeroWide, 'b', "This picture format cannot be read"},
        {"w8192.bmp", ReadAll(RunPath("w8192.bmp")), 'b', "This picture is too large"},
        {"wrap.pcx", wrapped, 'g', "This picture format cannot be read"},
        {"line.pcx", shortLine, 'g', "This picture format cannot be read"},
        {"planes.pcx", bitPlanes, 'g', "This picture format cannot be read"},
        {"run.pcx", runPast, 'g', "This file is damaged"},
        {"cut.pcx", cut, 'g', "This file ends before its end mark"},
        {"cut.jpg", jpegCut, 'g', "This file ends before its end mark"},
        {"cut.gif", gifCut, 'g', "This file ends before its end mark"},
        {"trunc.bmp", good.substr(0, 60), 'g', "This file ends before its end mark"},
    };
    const std::string working = ReliefFileBytes(ReliefSpec{.rows = 1, .columns = 2, .zmax = 9, .name = "MINE"}, {4, 9});
    const std::string backup = ReliefFileBytes(ReliefSpec{.rows = 1, .columns = 1, .name = "BAK"}, {1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All three files are written anew for each case, so a change made by one case cannot
        // carry over into the next.
        WriteAll(RunPath("RELAR0.TMR"), working);
        WriteAll(RunPath("RELAR0.BAK"), backup);
        WriteAll(RunPath("RO1.TMR"), "layer");
        WriteAll(RunPath(c.name), c.bytes);
        BoxRecorder boxes;
        const TPictureRelief r = c.reader == 'b' ? Bmp8ToRelief(RunPath(c.name), CurrentReliefFile)
                                                 : PictureToRelief(RunPath(c.name), CurrentReliefFile);
        EXPECT_EQ(r, TPictureRelief::Refused);
        EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), working);
        EXPECT_EQ(ReadAll(RunPath("RELAR0.BAK")), backup);
        EXPECT_TRUE(Exists(RunPath("RO1.TMR")));
        EXPECT_FALSE(Exists(RunPath("RELAR0.TMR.part")));
        ASSERT_FALSE(boxes.Boxes().empty());
        if (c.message[0] != 0) {
            bool found = false;
            // The text is looked for inside the boxes, not compared whole, because a box may carry
            // more than the message itself.
            for (const std::string& t : boxes.Texts()) found = found || t.find(c.message) != std::string::npos;
            EXPECT_TRUE(found) << boxes.Texts()[0];
        }
    }
}

TEST_F(PicturesToReliefTest, StepsOfTheResolutionFields) {
    f32 dx = 0, dy = 0;
    GifStep(1, 1, dx, dy);
    EXPECT_EQ(dx, 100.0f);  // a one-pixel picture: no division by zero
    // The longer side spans 100 mm, measured over steps between pixels: 201 pixels have 200 steps,
    // so each is 0.5 mm.
    GifStep(101, 201, dx, dy);
    EXPECT_FLOAT_EQ(dy, 0.5f);
    // JPEG densities: the last APP0 counts; 25.4 and below give 72 dpi.
    auto jpeg = [&](std::vector<std::pair<u16, u16>> densities) {
        // Builds a file of a start mark, one APP0 segment per density pair and an end mark. There
        // is no frame, so the resolution has to come from the segments alone.
        std::string b = "\xFF\xD8";
        for (auto [x, y] : densities) {
            std::string seg = "\xFF\xE0";
            seg += '\0';
            // The segment length counts itself: 2 length bytes, 5 of the name with its zero, 2
            // version, 1 unit, 4 density and 2 thumbnail bytes make 16.
            seg += char(16);
            // The explicit length of 8 is needed because the text contains a zero byte, at which a
            // plain literal would end.
            seg += std::string("JFIF\0\x01\x02\x01", 8);
            // JPEG stores numbers high byte first, unlike the BMP and PCX fields that PutLe
            // writes.
            seg += char(x >> 8), seg += char(x & 0xFF), seg += char(y >> 8), seg += char(y & 0xFF);
            seg += std::string(2, '\0');
            b += seg;
        }
        b += "\xFF\xD9";
        WriteAll(RunPath("d.jpg"), b);
        // No resolution is negative, so -1 shows whether the call set the values.
        dx = dy = -1;
        JpegResolution(RunPath("d.jpg"), dx, dy);
    };
    jpeg({{300, 150}});
    EXPECT_FLOAT_EQ(dx, 25.4f / 300);
    EXPECT_FLOAT_EQ(dy, 25.4f / 150);
    jpeg({{300, 300}, {100, 100}});
    EXPECT_FLOAT_EQ(dx, 0.254f);
    jpeg({{1, 1}});
    EXPECT_FLOAT_EQ(dx, 0.35277778f);
    // One low density discards both: 300 alone would give dy about 0.085, but with 25 beside it dy
    // too becomes 25.4 / 72.
    jpeg({{25, 300}});
    EXPECT_FLOAT_EQ(dy, 0.35277778f);
    WriteAll(RunPath("d.jpg"), "GIF89a");
    dx = -1;
    JpegResolution(RunPath("d.jpg"), dx, dy);
    EXPECT_EQ(dx, -1.0f);  // not a JPEG: nothing set
}

// Mutated pictures: bit flips, cuts, huge counts. Nothing may crash, and a
// picture the reader refuses leaves the target alone.
TEST_F(PicturesToReliefTest, MutatedPicturesFuzz) {
    MakeFixtures();
    int rounds = 300;
    // Text that is not a number reads as 0, which is raised to one round.
    if (const char* env = std::getenv("QUOR_FUZZ_CASES")) rounds = std::max(1, std::atoi(env));
    const std::string seeds[] = {ReadAll(RunPath("i8.bmp")), ReadAll(RunPath("p8.pcx")), ReadAll(RunPath("p1.pcx")),
                                 ReadAll(RunPath("q95.jpg")), PtrBmp8(5, 3, true)};
    const char* names[] = {"f.bmp", "f.pcx", "f.pcx", "f.jpg", "f.bmp"};
    std::mt19937 rng(157);
    BoxRecorder boxes;
    for (int k = 0; k < rounds; ++k) {
        const std::size_t s = rng() % 5;
        std::string b = seeds[s];
        switch (rng() % 4) {
        case 0:
            for (int f = 0; f < 4; ++f) b[rng() % b.size()] ^= char(1 << (rng() % 8));
            break;
        case 1: b.resize(rng() % b.size()); break;
        case 2: {
            // A huge or negative count in a header field.
            const std::size_t at = std::size_t(rng() % std::min<std::size_t>(70, b.size() - 4));
            PutLe<u32>(b, at, rng() % 2 ? 0xFFFFFFFFu : 0x7FFF0000u);
            break;
        }
        default:
            // Starts after the 128-byte PCX header and sprinkles bytes from 0xC0 to 0xFF, which a
            // PCX reader takes as repeat counts of 0 to 63.
            for (std::size_t i = 128; i < b.size(); i += 1 + rng() % 7) b[i] = char(0xC0 | (rng() % 64));
            break;
        }
        WriteAll(RunPath(names[s]), b);
        WriteAll(RunPath("F.TMR"), "target");
        TPictureRelief r = TPictureRelief::NotPicture;
        if (s == 0 || s == 4) r = Bmp8ToRelief(RunPath(names[s]), "F.TMR");
        else if (s == 3) {
            // JPEG rounds test the density reader alone: whatever the bytes say, the steps must be
            // finite numbers. No relief is written, so the target check below is skipped.
            f32 dx = 0, dy = 0;
            JpegResolution(RunPath(names[s]), dx, dy);
            EXPECT_TRUE(std::isfinite(dx) && std::isfinite(dy));
            continue;
        } else {
            r = PcxToRelief(RunPath(names[s]), "F.TMR");
        }
        if (r == TPictureRelief::Done) {
            EXPECT_EQ(CheckReliefFile("F.TMR"), TReliefCheck::Ok);
        } else {
            EXPECT_EQ(ReadAll(RunPath("F.TMR")), "target");
        }
        boxes.Clear();
    }
}

// A colour picture of 40 x 30 for the PNG seed the program writes.
Image PtrColours() {
    Image img(40, 30);
    // Red reaches 39 x 6 = 234 and green 29 x 8 = 232, so neither spills into the channel above
    // it; the blue product goes up to 1131 and needs the remainder.
    for (i32 y = 0; y < img.h; ++y)
        for (i32 x = 0; x < img.w; ++x) img.Row(y)[x] = u32(x * 6) << 16 | u32(y * 8) << 8 | u32((x * y) % 256);
    return img;
}

// Every seed cut at 10, 50, 75 and 90 %, with a header of 0xFF and with
// count bombs: a relief that passes the check or a refusal that leaves the
// target; a cut picture is never taken without its notice.
TEST_F(PicturesToReliefTest, CutPicturesAndCountBombs) {
    MakeFixtures();
    ASSERT_TRUE(SavePng(RunPath("seed.png"), PtrColours()));
    OpenMessageFile();
    const std::string cutNotice = MessageText(kMsgFileCut, -39);
    // An empty notice would be found in any box text, and the check that a cut picture was
    // announced would pass without meaning.
    ASSERT_FALSE(cutNotice.empty());
    struct Reader {
        const char* what;
        std::string seed;
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing; each one
        // fixes its reader, its format number and the target F.TMR.
        TPictureRelief (*run)(const std::string& picture);
    };
    const Reader readers[] = {
        {"8-bit BMP", PtrBmp8(40, 30, false), "e.bmp", [](const std::string& p) { return Bmp8ToRelief(p, "F.TMR"); }},
        {"8-bit PCX", ReadAll(RunPath("p8.pcx")), "e.pcx", [](const std::string& p) { return PcxToRelief(p, "F.TMR"); }},
        {"1-bit PCX", ReadAll(RunPath("p1.pcx")), "e.pcx", [](const std::string& p) { return PcxToRelief(p, "F.TMR"); }},
        {"grey BMP", ReadAll(RunPath("i8.bmp")), "e.bmp",
         [](const std::string& p) { return GreyPictureToRelief(p, 0, "F.TMR"); }},
        {"grey JPEG", ReadAll(RunPath("q95.jpg")), "e.jpg",
         [](const std::string& p) { return GreyPictureToRelief(p, 2, "F.TMR"); }},
        {"GIF", ReadAll(RunPath("g.gif")), "e.gif",
         [](const std::string& p) { return GreyPictureToRelief(p, 1, "F.TMR"); }},
        {"PNG", ReadAll(RunPath("seed.png")), "e.png", [](const std::string& p) { return GreyPictureToRelief(p, 3, "F.TMR"); }},
    };
    for (const Reader& r : readers) {
        for (const TFuzzEdgeFile& edge : FuzzEdgeFiles(r.seed, 64)) {
            SCOPED_TRACE(std::string(r.what) + ", " + edge.what);
            WriteAll(RunPath(r.name), edge.bytes);
            WriteAll(RunPath("F.TMR"), "target");
            // A new recorder for each file, so a cut notice found in it belongs to this picture
            // and not to an earlier one.
            BoxRecorder boxes;
            const TPictureRelief result = r.run(RunPath(r.name));
            bool told = false;
            for (const std::string& t : boxes.Texts()) told = told || t.find(cutNotice) != std::string::npos;
            if (result == TPictureRelief::Done) {
                EXPECT_EQ(CheckReliefFile("F.TMR"), TReliefCheck::Ok);
                // Accepting a cut picture is allowed as long as the user was told; keeping quiet
                // about it is the failure.
                if (edge.cut) { EXPECT_TRUE(told) << "a cut picture taken as whole"; }
            } else {
                EXPECT_EQ(ReadAll(RunPath("F.TMR")), "target");
            }
            // The error state is global, so it is cleared before the next file is read.
            CamError = 0;
        }
    }
}

// A picture of 10^6 x 10^6 pixels is refused as too large, with its size;
// so is an 8-bit BMP wider than the 8-bit reader takes.
TEST_F(PicturesToReliefTest, TooLargePicturesSaySo) {
    OpenMessageFile();
    const std::string tooLarge = MessageText(kMsgPtrTooLarge, -39);
    ASSERT_FALSE(tooLarge.empty());
    // The header alone is changed; the file keeps its 1078 + 8 bytes. The size therefore has to be
    // judged before the pixel data, or the answer would be that the file ends early.
    std::string huge = PtrBmp8(4, 2, false);
    PutLe<i32>(huge, 18, 1000000);
    PutLe<i32>(huge, 22, 1000000);
    std::string wide = PtrBmp8(4, 2, false);
    // Only the width grows, so the box must name 9000 x 2. This size is over the 8-bit reader's
    // width limit, not over a limit on the pixel count.
    PutLe<i32>(wide, 18, 9000);
    struct Case {
        const char* what;
        std::string bytes;
        bool grey;
        const char* size;
    } cases[] = {
        {"10^6 x 10^6 through the grey reader", huge, true, "1000000 x 1000000"},
        {"10^6 x 10^6 through the 8-bit reader", huge, false, "1000000 x 1000000"},
        {"9000 wide through the 8-bit reader", wide, false, "9000 x 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(RunPath("big.bmp"), c.bytes);
        WriteAll(RunPath("F.TMR"), "target");
        BoxRecorder boxes;
        const TPictureRelief r = c.grey ? GreyPictureToRelief(RunPath("big.bmp"), 0, "F.TMR")
                                        : Bmp8ToRelief(RunPath("big.bmp"), "F.TMR");
        EXPECT_EQ(r, TPictureRelief::Refused);
        EXPECT_EQ(ReadAll(RunPath("F.TMR")), "target");
        ASSERT_EQ(boxes.Texts().size(), 1u);
        // Searching backwards from position 0 can match at the start alone, so this checks that
        // the box begins with the message; the size may follow anywhere after it.
        EXPECT_EQ(boxes.Texts()[0].rfind(tooLarge, 0), 0u) << boxes.Texts()[0];
        EXPECT_NE(boxes.Texts()[0].find(c.size), std::string::npos) << boxes.Texts()[0];
        CamError = 0;
    }
}

}  // namespace
}  // namespace quor::test
