// Map files: the row code's golden bytes and random round trips; .tkp files
// of bottom-up and top-down bitmaps decoded by a Python reader and compared
// with PIL's rows; damaged bitmaps refused with nothing written; .tkq
// headers, tables and tiles read back by PIL; the track import.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "platform/PascalFile.h"
#include "support/Fixture.h"
#include "support/Recorders.h"
#include "utilities/MapFiles.h"
#include "UtilityToolFiles.h"

namespace quor {
namespace {

namespace fs = std::filesystem;


std::vector<u8> Packed(const std::vector<u8>& row) { return PackRow(row.data(), row.size()); }
std::vector<u8> Unpacked(const std::vector<u8>& code) { return UnpackRow(code.data(), code.size()); }

TEST(RowCode, GoldenBytes) {
    // A head byte of 128 or more is a run: head minus 127 copies of the next byte. So 255 stands
    // for 128 copies and 128 for a single one; 129 equal bytes need both blocks.
    EXPECT_EQ(Packed(std::vector<u8>(128, 9)), (std::vector<u8>{255, 9}));
    EXPECT_EQ(Packed(std::vector<u8>(129, 9)), (std::vector<u8>{255, 9, 128, 9}));
    // A head below 128 is the number of literal bytes that follow. The first byte of a row goes
    // out as a run of one, then {2, 2, 3} holds the remaining two.
    EXPECT_EQ(Packed({1, 2, 3}), (std::vector<u8>{128, 1, 2, 2, 3}));
    EXPECT_EQ(Packed({7}), (std::vector<u8>{128, 7}));
    EXPECT_EQ(Packed({}), std::vector<u8>{});
    // A literal block ends before a repeated byte: 1 alone, 2 as a literal of one, then 129 for
    // two copies of 3.
    EXPECT_EQ(Packed({1, 2, 3, 3}), (std::vector<u8>{128, 1, 1, 2, 129, 3}));
    std::vector<u8> row;
    for (int k = 0; k < 127; ++k) row.push_back(u8(k));
    // The last value repeats, so a long literal stretch close to the block limit is followed by a
    // run of two.
    row.push_back(126);
    const std::vector<u8> code = Packed(row);
    EXPECT_EQ(Unpacked(code), row);
    EXPECT_EQ(code[0], 128);  // the first byte alone
    EXPECT_EQ(Unpacked({5, 1, 2}), (std::vector<u8>{1, 2})) << "a block cut short gives what it holds";
    // A run head without its value byte gives nothing and must not read past the end.
    EXPECT_EQ(Unpacked({200}), std::vector<u8>{});
}

TEST(RowCode, RandomRowsRoundTrip) {
    std::mt19937 rng(2461);
    for (int k = 0; k < 400; ++k) {
        std::vector<u8> row;
        const size_t s = size_t(4 + rng() % 3000);
        while (row.size() < s) {
            if (rng() % 2) {
                // Runs of up to 300 bytes have to be split at 128, and with only four values
                // neighbouring runs often merge into longer ones.
                const std::size_t len = 1 + rng() % 300;
                row.insert(row.end(), len, u8(rng() % 4));
            } else {
                // Lengths of 126 to 128 lie on both sides of the literal limit of 127. Per step n
                // falls by one and the row grows by one, so the value moves by -6 and neighbours
                // always differ.
                for (size_t n = 126 + rng() % 3; n > 0; --n) row.push_back(u8(n * 7 + row.size()));
            }
        }
        // The last piece may overshoot the chosen length; cutting it also ends rows in the middle
        // of a run or literal.
        row.resize(s);
        const std::vector<u8> code = Packed(row);
        ASSERT_EQ(Unpacked(code), row) << k;
        // Every block is whole: literal blocks of at most 127, runs of at most 128.
        for (size_t p = 0; p < code.size();) p += code[p] >= 128 ? 2 : 1 + code[p];
    }
}

class MapFiles : public test::RunDirTest {
protected:
    std::string Sys(const std::string& name) { return sys::FromOsPath(RunPath(name)); }
};

TEST_F(MapFiles, RunLengthMapsReadBackByPython) {
    // A width of 37 is not a multiple of four, so the bitmap's rows carry padding bytes that are
    // not pixels; 256 needs none. "topdown" reverses the row order in the file.
    for (const char* shape : {"37 23", "37 23 topdown", "1 1", "256 300"}) {
        test::MapOracle(std::string("bmp8 '") + RunPath("m.bmp") + "' " + shape, RunDir());
        ASSERT_EQ(BuildRunLengthMap(Sys("m.bmp"), Sys("m.tkp")), TMapResult::Written) << shape;
        const std::string seen = test::MapOracle("tkp '" + RunPath("m.bmp") + "' '" + RunPath("m.tkp") + "'", RunDir());
        EXPECT_EQ(seen.substr(0, 5), "rows ") << shape;
        EXPECT_NE(seen.find(" ok"), std::string::npos) << shape << ": " << seen;
    }
}

TEST_F(MapFiles, DamagedBitmapsAreRefusedWithNothingWritten) {
    test::MapOracle("bmp8 '" + RunPath("good.bmp") + "' 40 10", RunDir());
    const std::string good = ReadAll(RunPath("good.bmp"));
    // Overwrites header bytes of a fresh copy in place, so each case differs from the good bitmap
    // in one field only. The patch has to lie inside the file, as memcpy checks nothing.
    auto patched = [&](size_t at, std::vector<u8> bytes) {
        std::string b = good;
        std::memcpy(b.data() + at, bytes.data(), bytes.size());
        return b;
    };
    // The numbers are little-endian header fields: {0x40, 0x42, 0x0F, 0} is 0x0F4240, or 1000000,
    // and {0, 0x40, 0, 0} is 16384. A height of 2^31 is the smallest negative value when read as
    // signed 32 bits, and has no positive counterpart in that type.
    const std::vector<std::pair<const char*, std::string>> bad = {
        {"2^31 rows announced", patched(22, {0, 0, 0, 0x80})},
        {"a million rows", patched(22, {0x40, 0x42, 0x0F, 0})},
        {"pixels past the end", patched(10, {0xFF, 0xFF, 0, 0})},
        {"24 bits", patched(28, {24, 0})},
        {"compressed", patched(30, {1, 0, 0, 0})},
        {"2 planes", patched(26, {2, 0})},
        {"width 0", patched(18, {0, 0, 0, 0})},
        {"width 16384", patched(18, {0, 0x40, 0, 0})},
        {"not BM", patched(0, {'M', 'B'})},
        {"cut in the palette", good.substr(0, 1000)},
        {"cut in the rows", good.substr(0, good.size() - 1)},
        {"empty", std::string()},
    };
    test::BoxRecorder boxes;
    for (const auto& [why, bytes] : bad) {
        WriteAll(RunPath("bad.bmp"), bytes);
        // Clearing the record for each case makes the size check below mean exactly one message
        // per damaged file.
        boxes.Clear();
        EXPECT_EQ(BuildRunLengthMap(Sys("bad.bmp"), Sys("bad.tkp")), TMapResult::BadBitmap) << why;
        EXPECT_FALSE(fs::exists(RunPath("bad.tkp"))) << why;
        ASSERT_EQ(boxes.Texts().size(), 1u) << why;
        EXPECT_EQ(boxes.Texts()[0], "Wrong BMP format!") << why;
    }
    // A missing file gives the same result as a damaged one.
    EXPECT_EQ(BuildRunLengthMap(Sys("missing.bmp"), Sys("bad.tkp")), TMapResult::BadBitmap);
}

TEST_F(MapFiles, TileMapsReadBackByPil) {
    struct Row {
        int w, h;
        std::string want;
    };
    // The wanted text holds the picture size, the tile size, the columns and rows of tiles. A side
    // is split into as few tiles of at most 400 as possible, and their size is rounded up: 850
    // needs 3 tiles of 284, 420 needs 2 of 210, and 401 already needs 2 of 201.
    const std::vector<Row> rows = {
        {401, 400, "401 400 201 400 2 1 ok"},
        {400, 400, "400 400 400 400 1 1 ok"},
        {850, 420, "850 420 284 210 3 2 ok"},
        {60, 40, "60 40 60 40 1 1 ok"},
    };
    for (const Row& r : rows) {
        const std::string shape = std::to_string(r.w) + " " + std::to_string(r.h);
        test::MapOracle("bmp24 '" + RunPath("p.bmp") + "' " + shape, RunDir());
        ASSERT_EQ(BuildTileMapFile(Sys("p.bmp"), Sys("p.tkq"), Sys("")), TMapResult::Written) << shape;
        EXPECT_EQ(test::MapOracle("tkq '" + RunPath("p.bmp") + "' '" + RunPath("p.tkq") + "'", RunDir()), r.want + "\n");
        // The Segment files must not be left behind in the folder passed as the third argument.
        EXPECT_FALSE(fs::exists(RunPath("Segment0.jpg")));
        EXPECT_FALSE(fs::exists(RunPath("Segment1.jpg")));
    }
    EXPECT_EQ(ReadAll(RunPath("p.tkq")).size() > 128 + 8, true);
    // More than 2500 tiles: refused, nothing written.
    test::MapOracle("bmp24 '" + RunPath("wide.bmp") + "' 1000001 1", RunDir());
    // A width of 1000001 at 400 per tile needs 2501 tiles, one more than the limit.
    EXPECT_EQ(BuildTileMapFile(Sys("wide.bmp"), Sys("wide.tkq"), Sys("")), TMapResult::TooManyTiles);
    EXPECT_FALSE(fs::exists(RunPath("wide.tkq")));
    // The first two letters are right, but the file ends long before a full bitmap header.
    WriteAll(RunPath("junk.bmp"), "BMjunk");
    EXPECT_EQ(BuildTileMapFile(Sys("junk.bmp"), Sys("junk.tkq"), Sys("")), TMapResult::BadBitmap);
    EXPECT_FALSE(fs::exists(RunPath("junk.tkq")));
}

TEST_F(MapFiles, TrackPointsAppendAsOneContour) {
    // The layer already holds one contour, so the test can see that the track is added behind it
    // and not written over it.
    const TVectorRecord before[] = {MakeRecord(11, 1, 2), MakeRecord(10, 3, 4)};
    WriteAll(RunPath("Layer4.TMP"), std::string(reinterpret_cast<const char*>(before), sizeof before));
    // Only lines starting with O count, and each needs two numbers: "O only 1" has one and is
    // dropped. Text such as "x=" is skipped, a plus sign is accepted, and a third number is
    // ignored. The last line has no line end and must still be read. That leaves 12.5/-3, 7/8.25,
    // 1/2 and 9/9.
    WriteAll(RunPath("track.txt"), "TKGPS Track 2024\r\nO 12.5 -3\r\nO only 1\r\nO x=+7 y=8.25 z=1\r\nP 5 6\r\n"
                                   "O 1e 2\r\nO - 5\r\nO 3.5.1 2\r\nO 9 9");
    // "1e" reads as 1; "-" and "3.5.1" are no numbers.
    EXPECT_EQ(AppendTrack(Sys("track.txt"), Sys("Layer4.TMP")), 4);
    const auto recs = test::LayerRecords(RunPath("Layer4.TMP"));
    ASSERT_EQ(recs.size(), 6u);
    // The first track point has kind 11, which starts a new contour, so the track is not joined to
    // the points before it.
    EXPECT_EQ(recs[2].kind, 11);
    EXPECT_FLOAT_EQ(+recs[2].x, 12.5f);
    EXPECT_FLOAT_EQ(+recs[2].y, -3.0f);
    EXPECT_EQ(recs[3].kind, 10);
    EXPECT_FLOAT_EQ(+recs[3].x, 7.0f);
    EXPECT_FLOAT_EQ(+recs[3].y, 8.25f);
    EXPECT_FLOAT_EQ(+recs[4].x, 1.0f);
    EXPECT_FLOAT_EQ(+recs[4].y, 2.0f);
    EXPECT_FLOAT_EQ(+recs[5].x, 9.0f);
    // A track file that cannot be found gives -1, which differs from 0 points read.
    EXPECT_EQ(AppendTrack(Sys("none.txt"), Sys("Layer4.TMP")), -1);
    // CamError is shared state, so it is set back after the missing file to keep later tests
    // unaffected.
    CamError = 0;
}

}  // namespace
}  // namespace quor
