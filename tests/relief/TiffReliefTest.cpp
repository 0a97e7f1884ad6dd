// Grey TIFF pictures to reliefs and back: pictures made by raw2tiff and
// tiffcp (byte orders, strips, compressions, photometric 0 and 1) against
// PIL's pixel arrays, the written TIFF read by tiffinfo, tiffdump and PIL,
// the RAW exchange format, refusals and mutated pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/ExchangeArgv.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefTestFiles.h"
#include "relief/TiffRelief.h"
#include "support/Fixture.h"
#include "support/FuzzMutation.h"
#include "support/OraclePython.h"

namespace quor::test {
namespace {

// Makes small pictures and reliefs in the test's run directory, converts them with the code under
// test and compares the results with other readers. Inputs come from raw samples with known edge
// values, so the expected heights can be worked out here without the importer. Outside tools get
// full run paths, while the functions under test get bare names that land in the same directory.
// Failed conversions are checked as closely as good ones: a refused import empties its target, a
// refused export or RAW read leaves the target as it was. Several tests reuse file names from case
// to case, so each case writes its input before converting.
class TiffReliefTest : public RunDirTest {
protected:
    // Runs a tool of libtiff; the test fails when it does not end with 0.
    void Tool(const std::vector<std::string>& args) {
        const ArgvResult r = RunArgv(args);
        // ASSERT_EQ returns from the function it stands in, so Tool has to return void. It leaves
        // only this helper: the failure is recorded and the calling test goes on.
        ASSERT_EQ(r.code, 0) << args[0] << ": " << r.err;
    }
    // A grey picture of w x h samples (8 or 16 bits) made by raw2tiff, at
    // 254 dots per inch.
    void MakeGrey(const std::string& name, const std::string& raw, int w, int h, int bits, const char* photometric) {
        // The samples go to raw2tiff as the host's memory holds them, so 16-bit values are in host
        // byte order.
        WriteAll(RunPath(name + ".raw"), raw);
        Tool({"raw2tiff", "-w", std::to_string(w), "-l", std::to_string(h), "-d", bits == 8 ? "byte" : "short", "-b",
              "1", "-p", photometric, "-c", "none", RunPath(name + ".raw"), RunPath(name)});
        // Tags 282 and 283 are the x and y resolution, and 296 with value 2 makes the unit an
        // inch. 254 dots per inch give 25.4 / 254 = 0.1 mm between samples, the dx and dy the
        // import test expects.
        Tool({"tiffset", "-s", "282", "254", RunPath(name)});
        Tool({"tiffset", "-s", "283", "254", RunPath(name)});
        Tool({"tiffset", "-s", "296", "2", RunPath(name)});
    }
    // PIL's samples of a picture, row by row; its mode in mode.
    std::vector<i32> Pil(const std::string& name, std::string& mode) {
        const ArgvResult r = RunArgv({quor::test::OraclePython(), std::string(QUOR_SOURCE_DIR) + "/tests/relief/tiff_oracle.py",
                                      RunPath(name)});
        // EXPECT_EQ rather than ASSERT_EQ, because the function returns a value. When the script
        // prints nothing, w and h stay 0 and the result is an empty vector.
        EXPECT_EQ(r.code, 0) << r.err;
        std::istringstream in(r.out);
        int w = 0, h = 0;
        in >> mode >> w >> h;
        std::vector<i32> v(std::size_t(w) * std::size_t(h));
        for (i32& x : v) in >> x;
        return v;
    }
};

// Gives n samples as raw bytes, one or two bytes each. The generator has a fixed seed, so a given
// n, bits and seed yield the same picture on each run.
std::string TiffSamples(int n, int bits, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s;
    for (int i = 0; i < n; ++i) {
        u32 v = rng();
        if (bits == 16) {
            // The edges of the conversion come first.
            const u16 edges[] = {0, 65535, 32769, 32768, 32767, 1};
            // Fixed values fill the first six samples, so tests can check known positions: sample
            // 0 is black, sample 1 is full scale, and samples 2 to 4 lie around the middle.
            const u16 x = i < 6 ? edges[i] : u16(v);
            s.append(reinterpret_cast<const char*>(&x), 2);
        } else {
            // Both ends of the 8-bit range are present, 0 first and 255 second, whatever the
            // generator gives.
            s.push_back(char(i < 2 ? (i == 0 ? 0 : 255) : int(v & 0xFF)));
        }
    }
    return s;
}

// The relief heights the samples become.
std::vector<i16> TiffExpected(const std::vector<i32>& samples, int bits, bool inverted) {
    std::vector<i16> out;
    for (i32 v : samples) {
        // White-is-zero samples are turned round before the scaling: a 16-bit 0 becomes 65535 and
        // then height 16383, an 8-bit 0 becomes 255.
        if (inverted) v = (bits == 8 ? 255 : 65535) - v;
        // 8-bit samples are heights as they are. 16-bit samples are centred on 32768 and halved to
        // fit i16: 0 gives -16384 and 65535 gives 32767 / 2 = 16383. The division truncates
        // towards zero, so 32767, 32768 and 32769 all become 0; a shift or a floor would turn
        // 32767 into -1.
        out.push_back(bits == 8 ? i16(v) : i16((v - 32768) / 2));
    }
    return out;
}

// Each variant stores the same samples in another layout, so one set of PIL samples serves as the
// reference for all of them and a difference points to the reading of that layout.
TEST_F(TiffReliefTest, PicturesBecomeReliefsAsPilReadsThem) {
    struct Variant {
        const char* name;
        std::vector<std::string> tiffcp;  // options; empty: the picture as raw2tiff wrote it
        bool whiteIsZero;
    };
    const Variant variants[] = {
        {"II, strips of 40 rows", {}, false},
        {"MM", {"-B"}, false},
        {"one row a strip", {"-r", "1"}, false},
        {"LZW", {"-c", "lzw"}, false},
        {"PackBits, MM", {"-c", "packbits", "-B"}, false},
        {"white is zero", {}, true},
        {"white is zero, LZW, rows of 3", {"-c", "lzw", "-r", "3"}, true},
    };
    for (int bits : {8, 16}) {
        const std::string raw = TiffSamples(200 * 100, bits, unsigned(bits));
        MakeGrey("base.tif", raw, 200, 100, bits, "minisblack");
        // Built from the same raw bytes as base.tif; only the photometric tag differs. The PIL
        // samples of base.tif therefore hold for both, and TiffExpected does the inversion.
        MakeGrey("white.tif", raw, 200, 100, bits, "miniswhite");
        std::string mode;
        const std::vector<i32> pil = Pil("base.tif", mode);
        EXPECT_EQ(mode, bits == 8 ? "L" : "I;16");
        for (const Variant& v : variants) {
            SCOPED_TRACE(std::to_string(bits) + " bit, " + v.name);
            std::string file = v.whiteIsZero ? "white.tif" : "base.tif";
            if (!v.tiffcp.empty()) {
                std::vector<std::string> args = {"tiffcp"};
                // tiffcp takes its options before the file names. variant.tif is written anew for
                // each variant that has options.
                args.insert(args.end(), v.tiffcp.begin(), v.tiffcp.end());
                args.push_back(RunPath(file));
                args.push_back(RunPath("variant.tif"));
                Tool(args);
                file = "variant.tif";
            }
            // Starts at a value that is no result code, so the 0 checked below must have been
            // written by the import.
            i16 result = 99;
            ImportTiffAsRelief(file, "PIC.TMR", 1, result);
            ASSERT_EQ(result, 0);
            ASSERT_EQ(CheckReliefFile("PIC.TMR"), TReliefCheck::Ok);
            const std::string bytes = ReadAll(RunPath("PIC.TMR"));
            TReliefHeader h;
            // Copies the 128 header bytes out of the string, which avoids reading them through a
            // pointer of another type.
            std::memcpy(&h, bytes.data(), 128);
            EXPECT_EQ(u16(h.rows), 100);
            EXPECT_EQ(u16(h.columns), 200);
            EXPECT_NEAR(f32(h.dx), 0.1f, 1e-6f);
            EXPECT_NEAR(f32(h.dy), 0.1f, 1e-6f);
            EXPECT_EQ(f32(h.dz), bits == 8 ? 0.01f : 0.0001f);
            // The relief is named after the picture without its four-character ".tif": "base",
            // "white" or "variant".
            EXPECT_EQ(h.name.Str(), file.substr(0, file.size() - 4));
            const std::vector<i16> expected = TiffExpected(pil, bits, v.whiteIsZero);
            const std::vector<i16> got = ReliefHeights(bytes);
            EXPECT_TRUE(got == expected);
            // The header's limits must be the true extremes of the stored heights, not the range
            // the sample type allows.
            EXPECT_EQ(i16(h.zmin), *std::min_element(expected.begin(), expected.end()));
            EXPECT_EQ(i16(h.zmax), *std::max_element(expected.begin(), expected.end()));
            // Pins the scaling to literal numbers, apart from TiffExpected: samples 0, 65535 and
            // 32769 come first. The inverted pictures are left out because their ends are swapped.
            if (bits == 16 && !v.whiteIsZero) {
                EXPECT_EQ(got[0], -16384);
                EXPECT_EQ(got[1], 16383);
                EXPECT_EQ(got[2], 0);
            }
        }
    }
}

// Pictures that are not read: the result code, and the relief left empty.
TEST_F(TiffReliefTest, RefusedPicturesLeaveAnEmptyRelief) {
    const std::string raw = TiffSamples(64 * 48, 8, 3);
    MakeGrey("grey.tif", raw, 64, 48, 8, "minisblack");
    // Three times the grey bytes is just the 64 x 48 x 3 bytes an RGB picture of this size needs.
    WriteAll(RunPath("rgb.raw"), raw + raw + raw);
    Tool({"raw2tiff", "-w", "64", "-l", "48", "-b", "3", "-p", "rgb", RunPath("rgb.raw"), RunPath("rgb.tif")});
    Tool({"tiffcp", "-t", RunPath("grey.tif"), RunPath("tiled.tif")});
    // A bilevel picture in CCITT group 4, as fax and scan programs write it.
    Tool({quor::test::OraclePython(), "-c",
          "from PIL import Image; Image.new('1', (64, 48), 1).save('" + RunPath("fax.tif") + "', compression='group4')"});
    const std::string grey = ReadAll(RunPath("grey.tif"));
    // The picture alone has 64 x 48 = 3072 sample bytes, so 900 bytes cannot hold it.
    WriteAll(RunPath("cut.tif"), grey.substr(0, 900));  // strips past the end of the file
    WriteAll(RunPath("junk.tif"), "II*\0junkjunkjunk");
    // 70000 x 10 in a directory of its own.
    std::string wide = std::string("II*\0", 4) + std::string("\x08\0\0\0", 4);
    // Appends one 12-byte directory entry: tag, type, a count of 1 and the value. The numbers are
    // written in host order, which fits the "II" mark on a little-endian host; there a SHORT also
    // sits in the first two bytes of the value field, as TIFF wants.
    auto entry = [&](u16 tag, u16 type, u32 value) {
        wide.append(reinterpret_cast<const char*>(&tag), 2);
        wide.append(reinterpret_cast<const char*>(&type), 2);
        const u32 one = 1;
        wide.append(reinterpret_cast<const char*>(&one), 4);
        wide.append(reinterpret_cast<const char*>(&value), 4);
    };
    // Must equal the number of entry calls below, which are in ascending tag order as TIFF
    // requires.
    const u16 entries = 8;
    wide.append(reinterpret_cast<const char*>(&entries), 2);
    entry(256, 4, 70000);
    entry(257, 4, 10);
    entry(258, 3, 8);
    entry(259, 3, 1);
    entry(262, 3, 1);
    // The directory ends at 8 + 2 + 8 x 12 + 4 = 110, so offset 200 lies in the zero padding added
    // when the file is written.
    entry(273, 4, 200);
    entry(278, 4, 10);
    // 70000 x 10 bytes are claimed though the file has only 410. The expected code is still -4 and
    // not the -1 of cut.tif, so the width has to be refused ahead of the missing data.
    entry(279, 4, 700000);
    wide.append(4, '\0');
    WriteAll(RunPath("wide.tif"), wide + std::string(300, '\0'));
    const struct {
        const char* file;
        i16 result;
    } cases[] = {{"rgb.tif", -3}, {"fax.tif", -3}, {"tiled.tif", -2}, {"cut.tif", -1},
                 {"junk.tif", -1}, {"none.tif", -1}, {"wide.tif", -4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The old content makes the emptying visible: without it, an import that never touched the
        // target could not be told from one that cleared it.
        WriteAll(RunPath("PIC.TMR"), "old relief");
        i16 result = 0;
        ImportTiffAsRelief(c.file, "PIC.TMR", 0, result);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(ReadAll(RunPath("PIC.TMR")), "");
    }
    // An empty name and the converter's mode do nothing.
    WriteAll(RunPath("PIC.TMR"), "old relief");
    // Starts at 5 to show that doing nothing still sets the result to 0.
    i16 result = 5;
    ImportTiffAsRelief("", "PIC.TMR", 1, result);
    EXPECT_EQ(result, 0);
    ImportTiffAsRelief("grey.tif", "PIC.TMR", 2, result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadAll(RunPath("PIC.TMR")), "old relief");
    EXPECT_FALSE(ExportReliefAsTiff("PIC.TMR", "", 1));
}

// Builds the bytes of a relief file and hands the heights back for comparison. It needs at least
// two cells, since the first two are set to the limits.
std::string TiffTestRelief(i32 rows, i32 columns, i16 zmin, i16 zmax, std::vector<i16>& heights) {
    heights.resize(std::size_t(rows) * std::size_t(columns));
    // Steps of 37 wrapped into the range zmin to zmax scatter the heights: with -500 and 1200,
    // cell 2 gets -500 + 74 = -426.
    for (std::size_t k = 0; k < heights.size(); ++k) heights[k] = i16(zmin + i32(k * 37 % std::size_t(zmax - zmin + 1)));
    // With the limits in cells 0 and 1, the header's zmin and zmax really occur, and the tests
    // know which samples must be 0 and 65535.
    heights[0] = zmin;
    heights[1] = zmax;
    // dx and dy differ so that a mix-up of the two axes shows.
    return ReliefFileBytes(ReliefSpec{.rows = rows, .columns = columns, .zmin = zmin, .zmax = zmax, .dx = 0.1f,
                                      .dy = 0.25f, .dz = 0.01f},
                           heights);
}

// The written TIFF: read without a warning by tiffinfo, 11 tags in
// tiffdump, PIL's samples scaled from the heights, and read back within
// one height step.
TEST_F(TiffReliefTest, ReliefsBecomeSixteenBitPictures) {
    std::vector<i16> heights;
    WriteAll(RunPath("R.TMR"), TiffTestRelief(30, 40, -500, 1200, heights));
    ASSERT_TRUE(ExportReliefAsTiff("R.TMR", "out.tif", 1));
    const ArgvResult info = RunArgv({"tiffinfo", RunPath("out.tif")});
    EXPECT_EQ(info.code, 0);
    EXPECT_EQ(info.err, "");
    EXPECT_NE(info.out.find("Image Width: 40 Image Length: 30"), std::string::npos) << info.out;
    // 0.1 mm between columns is 100 pixels per cm, and 0.25 mm between rows is 40.
    EXPECT_NE(info.out.find("Resolution: 100, 40 pixels/cm"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Bits/Sample: 16"), std::string::npos);
    const ArgvResult dump = RunArgv({"tiffdump", RunPath("out.tif")});
    EXPECT_EQ(dump.err, "");
    // The strip starts at 162: 8 header bytes, 2 for the entry count, 11 x 12 for the entries, 4
    // for the next-directory offset and 2 x 8 for the two resolution fractions. Its length is 30 x
    // 40 x 2 = 2400. A tag added or removed shifts the offset by 12.
    for (const char* line : {"ImageWidth (256) LONG (4) 1<40>", "ImageLength (257) LONG (4) 1<30>",
                             "BitsPerSample (258) SHORT (3) 1<16>", "Compression (259) SHORT (3) 1<1>",
                             "Photometric (262) SHORT (3) 1<1>", "StripOffsets (273) LONG (4) 1<162>",
                             "RowsPerStrip (278) LONG (4) 1<30>", "StripByteCounts (279) LONG (4) 1<2400>",
                             "ResolutionUnit (296) SHORT (3) 1<3>"})
        EXPECT_NE(dump.out.find(line), std::string::npos) << line << "\n" << dump.out;
    EXPECT_NE(dump.out.find("Directory 0: offset 8 (0x8) next 0 (0)"), std::string::npos) << dump.out;
    std::string mode;
    const std::vector<i32> pil = Pil("out.tif", mode);
    EXPECT_EQ(mode, "I;16");
    ASSERT_EQ(pil.size(), heights.size());
    // The range of 1700 height steps is stretched over 0 to 65535, about 38.5 sample steps each.
    // Height -426 lies 74 above the minimum and becomes 2852.7, rounded to 2853.
    for (std::size_t k = 0; k < heights.size(); ++k)
        ASSERT_EQ(pil[k], i32(std::lround((heights[k] + 500) * 65535.0 / 1700.0))) << k;
    EXPECT_EQ(pil[0], 0);
    EXPECT_EQ(pil[1], 65535);

    i16 result = 9;
    ImportTiffAsRelief("out.tif", "BACK.TMR", 1, result);
    ASSERT_EQ(result, 0);
    const std::vector<i16> back = ReliefHeights(ReadAll(RunPath("BACK.TMR")));
    ASSERT_EQ(back.size(), heights.size());
    for (std::size_t k = 0; k < heights.size(); ++k) {
        // Undoes the importer's centring and halving, which can lose one sample step. Sample 2853
        // is stored as -14957 and comes back as 2854, which is height -425.97 against the original
        // -426.
        const double sample = back[k] * 2.0 + 32768.0;
        EXPECT_NEAR(-500 + sample * 1700.0 / 65535.0, heights[k], 1.0) << k;
    }
    TReliefHeader h;
    // The string from ReadAll lives until the end of this statement, so the copy has to be made
    // within it.
    std::memcpy(&h, ReadAll(RunPath("BACK.TMR")).data(), 128);
    EXPECT_NEAR(f32(h.dx), 0.1f, 1e-6f);
    EXPECT_NEAR(f32(h.dy), 0.25f, 1e-6f);

    // A flat relief writes every sample as 0; a broken one writes nothing.
    WriteAll(RunPath("F.TMR"), ReliefFileBytes(ReliefSpec{.rows = 3, .columns = 4, .zmin = 7, .zmax = 7},
                                              std::vector<i16>(12, 7)));
    ASSERT_TRUE(ExportReliefAsTiff("F.TMR", "flat.tif", 0));
    EXPECT_EQ(Pil("flat.tif", mode), std::vector<i32>(12, 0));
    // 140 bytes leave 12 after the 128 of the header, while twelve 16-bit heights need 24.
    WriteAll(RunPath("B.TMR"), ReadAll(RunPath("F.TMR")).substr(0, 140));
    WriteAll(RunPath("keep.tif"), "kept");
    // keep.tif is the target of both refused exports, so its content is checked once after them:
    // neither the broken relief nor mode 2 may touch it.
    EXPECT_FALSE(ExportReliefAsTiff("B.TMR", "keep.tif", 1));
    EXPECT_FALSE(ExportReliefAsTiff("F.TMR", "keep.tif", 2));
    EXPECT_EQ(ReadAll(RunPath("keep.tif")), "kept");
    // With equal limits there is no range to divide by, and the result has to be 0.
    EXPECT_EQ(ReliefHeightToSample(3, 3, 3), 0);
}

// The RAW exchange format, as an outside converter reads and writes it.
TEST_F(TiffReliefTest, RawPicturesBothWays) {
    std::vector<i16> heights;
    WriteAll(RunPath("R.TMR"), TiffTestRelief(5, 6, 0, 300, heights));
    ASSERT_TRUE(WriteReliefAsRaw("R.TMR", "R.RAW"));
    const std::string raw = ReadAll(RunPath("R.RAW"));
    ASSERT_EQ(raw.size(), 32u + 5 * 6 * 2);
    TRawImageHeader rh;
    std::memcpy(&rh, raw.data(), 32);
    EXPECT_EQ(rh.headerSize, 32);
    EXPECT_EQ(rh.width, 6);
    EXPECT_EQ(rh.height, 5);
    EXPECT_EQ(rh.bytesPerSample, 2);
    // The header holds dots per inch: 25.4 / 0.1 = 254 for x and 25.4 / 0.25 = 101.6 for y.
    EXPECT_NEAR(rh.xDpi, 254.0, 1e-3);
    EXPECT_NEAR(rh.yDpi, 101.6, 1e-3);
    // The samples follow the 32-byte header directly. Cell 0 holds zmin and cell 1 zmax, so they
    // span the full 16-bit range.
    EXPECT_EQ(GetLe<u16>(raw, 32), 0);
    EXPECT_EQ(GetLe<u16>(raw, 34), 65535);

    ASSERT_TRUE(ReadRawAsRelief("R.RAW", "BACK.TMR", "Back", false));
    const std::string back = ReadAll(RunPath("BACK.TMR"));
    ASSERT_EQ(CheckReliefFile("BACK.TMR"), TReliefCheck::Ok);
    // The original limits 0 and 300 do not return: reading applies the same centring and halving
    // as the 16-bit TIFF import.
    EXPECT_EQ(ReliefHeights(back)[0], -16384);
    EXPECT_EQ(ReliefHeights(back)[1], 16383);

    // 1 byte a sample with no resolution: 508 dpi, values kept; a
    // multi-image file takes y's resolution for a missing x.
    TRawImageHeader one{32, 3, 2, 1, 0.0, 0.0};
    std::string bytes(reinterpret_cast<const char*>(&one), 32);
    bytes += std::string("\x01\x02\x03\xFA\xFB\xFC", 6);
    WriteAll(RunPath("ONE.RAW"), bytes);
    ASSERT_TRUE(ReadRawAsRelief("ONE.RAW", "ONE.TMR", "One", false));
    TReliefHeader h;
    std::memcpy(&h, ReadAll(RunPath("ONE.TMR")).data(), 128);
    // 25.4 / 508 = 0.05 mm.
    EXPECT_NEAR(f32(h.dx), 0.05f, 1e-6f);
    EXPECT_EQ(f32(h.dz), 0.01f);
    EXPECT_EQ(i16(h.zmin), 1);
    // Bytes count as unsigned: 0xFC is 252, not -4.
    EXPECT_EQ(i16(h.zmax), 252);
    EXPECT_EQ(ReliefHeights(ReadAll(RunPath("ONE.TMR"))), (std::vector<i16>{1, 2, 3, 250, 251, 252}));
    one.xDpi = 0.0;
    one.yDpi = 127.0;
    // Only the header is replaced; the six samples behind it stay.
    std::memcpy(bytes.data(), &one, 32);
    WriteAll(RunPath("TWO.RAW"), bytes);
    ASSERT_TRUE(ReadRawAsRelief("TWO.RAW", "TWO.TMR", "Two", true));
    std::memcpy(&h, ReadAll(RunPath("TWO.TMR")).data(), 128);
    // 25.4 / 127 = 0.2 mm, taken from y because x is still 0. The last argument, true, marks the
    // file as one of several images.
    EXPECT_NEAR(f32(h.dx), 0.2f, 1e-6f);
    // A short last row is left out, and the header says so.
    WriteAll(RunPath("CUT.RAW"), bytes.substr(0, 32 + 4));
    // Four samples are left at a width of 3: one full row and one sample over, which is dropped.
    // The relief still passes the check because its row count follows the data, not the RAW
    // header.
    ASSERT_TRUE(ReadRawAsRelief("CUT.RAW", "CUT.TMR", "Cut", false));
    EXPECT_EQ(CheckReliefFile("CUT.TMR"), TReliefCheck::Ok);
    EXPECT_EQ(ReliefHeights(ReadAll(RunPath("CUT.TMR"))), (std::vector<i16>{1, 2, 3}));
    // A header that is short or names a width of 1 writes nothing.
    WriteAll(RunPath("KEEP.TMR"), "kept");
    for (const std::string& b : {bytes.substr(0, 20), [&] {
             std::string s = bytes;
             const i32 w = 1;
             // The width is the four bytes at offset 4, after the header size.
             std::memcpy(s.data() + 4, &w, 4);
             return s;
         }()}) {
        WriteAll(RunPath("BAD.RAW"), b);
        EXPECT_FALSE(ReadRawAsRelief("BAD.RAW", "KEEP.TMR", "Keep", false));
        EXPECT_EQ(ReadAll(RunPath("KEEP.TMR")), "kept");
    }
}

// Mutated pictures: a result code, and a relief that is whole or empty; the
// seeds cut short are refused.
TEST_F(TiffReliefTest, FuzzedPictures) {
    const char* env = std::getenv("QUOR_FUZZ_ITERATIONS");
    // The variable allows longer runs; text that is not a number gives 0 with atoi and skips the
    // random loop, but not the edge files.
    const int iterations = env ? std::atoi(env) : 300;
    const std::string raw = TiffSamples(24 * 16, 8, 5);
    MakeGrey("seed.tif", raw, 24, 16, 8, "minisblack");
    // Differs from the plain seed in compression, byte order and strip count, so mutations also
    // reach the decoder, the byte swapping and the handling of several strips.
    Tool({"tiffcp", "-c", "lzw", "-B", "-r", "2", RunPath("seed.tif"), RunPath("seed_lzw.tif")});
    MakeGrey("seed16.tif", TiffSamples(24 * 16, 16, 6), 24, 16, 16, "minisblack");
    const std::string seeds[] = {ReadAll(RunPath("seed.tif")), ReadAll(RunPath("seed_lzw.tif")),
                                 ReadAll(RunPath("seed16.tif"))};
    // Each seed cut at 10, 50, 75 and 90 % (refused: nothing of it taken),
    // with 0xFF headers and count bombs.
    for (const std::string& seed : seeds)
        for (const TFuzzEdgeFile& edge : FuzzEdgeFiles(seed)) {
            SCOPED_TRACE(edge.what);
            WriteAll(RunPath("f.tif"), edge.bytes);
            i16 result = 0;
            ImportTiffAsRelief("f.tif", "F.TMR", 1, result);
            // The codes run from -4 to 0, as in the refusal test; anything outside means the
            // result was not set properly.
            EXPECT_GE(result, -4);
            EXPECT_LE(result, 0);
            if (edge.cut) { EXPECT_NE(result, 0); }
            // A mutated file may still be a valid picture, so success is allowed, but then the
            // relief must be consistent; after a refusal nothing may remain of it or of the one
            // from the round before.
            if (result == 0) {
                EXPECT_EQ(CheckReliefFile("F.TMR"), TReliefCheck::Ok);
            } else {
                EXPECT_EQ(ReadAll(RunPath("F.TMR")), "");
            }
        }
    // The fixed seed repeats the same sequence of mutations, so a failing round can be reproduced.
    std::mt19937 rng(99);
    for (int it = 0; it < iterations; ++it) {
        // Works on a fresh copy, so mutations do not pile up. The 3 has to match the number of
        // seeds.
        std::string s = seeds[it % 3];
        switch (rng() % 4) {
            case 0:
                // Flips one bit six times at random places; hitting the same bit twice restores
                // it.
                for (int k = 0; k < 6; ++k) s[rng() % s.size()] ^= char(1u << (rng() % 8));
                break;
            // The new length is 0 to size - 1, so the file always gets shorter and may become
            // empty.
            case 1: s.resize(rng() % s.size()); break;
            case 2: {  // counts and offsets in the directory
                const u32 vals[] = {0, 0xFFFF, 0xFFFFFFFFu, 70000, 1u << 31};
                // Picks offsets 8 to 127, just past the file header, without regard to field
                // borders, so a value can also straddle two fields. The test below keeps the four
                // bytes inside the file.
                const std::size_t at = 8 + rng() % 120;
                if (at + 4 <= s.size()) std::memcpy(&s[at], &vals[rng() % 5], 4);
                break;
            }
            default: {
                // Both values read the same in either byte order, so the count needs no swapping
                // for the "MM" seed.
                const u16 count = rng() % 2 ? 0 : 0xFFFF;  // entries of the first directory
                u32 dir;
                std::memcpy(&dir, s.data() + 4, 4);
                // Bytes 4 to 7 hold the directory's offset in the file's own order. An "MM" file
                // needs them swapped on a little-endian host, or the count would be written in the
                // wrong place or not at all.
                if (s[0] == 'M') dir = __builtin_bswap32(dir);
                if (dir + 2 <= s.size()) std::memcpy(&s[dir], &count, 2);
                break;
            }
        }
        WriteAll(RunPath("f.tif"), s);
        i16 result = 0;
        ImportTiffAsRelief("f.tif", "F.TMR", 1, result);
        EXPECT_GE(result, -4);
        EXPECT_LE(result, 0);
        if (result == 0) {
            // ASSERT ends the test at the first bad round instead of reporting each later one.
            ASSERT_EQ(CheckReliefFile("F.TMR"), TReliefCheck::Ok);
        } else {
            ASSERT_EQ(ReadAll(RunPath("F.TMR")), "");
        }
    }
}

}  // namespace
}  // namespace quor::test
