// The scan raster's picture files: 1-bit PCX and BMP pictures (PIL-made and
// hand-written) read into Scan0.TMP bit for bit, damaged headers refused
// with the raster kept, the loader's extension rules, record 8, the PCX copy
// read back by PIL, and mutated pictures that must never crash a reader.
// A picture whose data end before its rows is kept with the cut-file notice.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "drawing/ScanFixtures.h"
#include "drawing/ScanRaster.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileNotices.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "pictures/ScanTestSupport.h"
#include "pictures/scan/ScanPictureCommands.h"
#include "pictures/scan/ScanPictures.h"
#include "support/Fixture.h"
#include "support/FuzzMutation.h"
#include "support/Recorders.h"

namespace quor::test {
namespace {

class ScanPictures : public RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        ScanDpi = 300;
        CamError = 0;
    }
    // Whether a box showed the cut-file notice.
    static bool ToldCut(const BoxRecorder& boxes) {
        const std::string notice = MessageText(kMsgFileCut, -39);
        EXPECT_FALSE(notice.empty());
        for (const std::string& t : boxes.Texts())
            if (t.find(notice) != std::string::npos) return true;
        return false;
    }
    // A known raster in place before a reader runs.
    std::string PlaceOldRaster() {
        const std::string old = ScanBits(32, 6, [](i32 x, i32 y) { return (x + y) % 3 == 0; });
        WriteAll(RunPath("Scan0.TMP"), old);
        ScanWidth = 32;
        ScanHeight = 6;
        return old;
    }
};

TEST_F(ScanPictures, ReadersGiveTheRasterBitForBit) {
    struct Case {
        const char* file;
        const char* bits;
        bool pcx;
    };
    // Width 13: 2 bytes a row, the three pad bits clear, Width 16. Colour 0
    // black (PIL's BMP, hand-written) is inverted, colour 0 white is not; a
    // top-down BMP reads its first stored row as the top; a BMP cut in its
    // last stored row (the top row) gives a white top row.
    const Case cases[] = {
        {"w13.pcx", "w13.bits", true},           {"lower.pcx", "lower.bits", true},
        {"w13.bmp", "w13_bmp.bits", false},      {"w13_white0.bmp", "w13_bmp.bits", false},
        {"w13_black0.bmp", "w13_bmp.bits", false}, {"w13_topdown.bmp", "w13_bmp.bits", false},
        {"w13_cut.bmp", "w13_cut_bmp.bits", false}, {"w203.pcx", "w203.bits", true},
        {"w203.bmp", "w203.bits", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = ScanPictureDir() + c.file;
        BoxRecorder boxes;
        const i16 r = c.pcx ? ReadScanPcx(path) : ReadScanBmp(path);
        EXPECT_EQ(r, kScanReadDone);
        EXPECT_EQ(ToldCut(boxes), std::string(c.file).find("_cut") != std::string::npos);
        const std::string want = ReadAll(ScanPictureDir() + c.bits);
        EXPECT_EQ(ScanWidth * ScanHeight / 8, i32(want.size()));
        EXPECT_TRUE(ReadAll(RunPath("Scan0.TMP")) == want);
        EXPECT_EQ(ScanWidth % 8, 0);
        EXPECT_EQ(CamError, 0);
    }
    EXPECT_EQ(ReadScanPcx(ScanPictureDir() + "w13.pcx"), 0);
    EXPECT_EQ(ScanWidth, 16);
    EXPECT_EQ(ScanHeight, 9);
}

TEST_F(ScanPictures, APcxWhoseDataEndEarlyReadsWhiteBeyond) {
    BoxRecorder boxes;
    ASSERT_EQ(ReadScanPcx(ScanPictureDir() + "w13_cut.pcx"), 0);
    EXPECT_TRUE(ToldCut(boxes));
    EXPECT_EQ(ScanHeight, 9);
    const std::string got = ReadAll(RunPath("Scan0.TMP"));
    const std::string full = ReadAll(ScanPictureDir() + "w13.bits");
    ASSERT_EQ(got.size(), full.size());
    // The four code bytes give at most the first two rows; the rest is white.
    for (std::size_t k = 4; k < got.size(); ++k) EXPECT_EQ(got[k], 0) << k;
}

TEST_F(ScanPictures, DamagedHeadersAreRefusedAndTheRasterStays) {
    const std::string pcx = ReadAll(ScanPictureDir() + "w13.pcx");
    const std::string bmp = ReadAll(ScanPictureDir() + "w13.bmp");
    auto put16 = [](std::string s, std::size_t at, u16 v) {
        s[at] = char(v & 0xFF);
        s[at + 1] = char(v >> 8);
        return s;
    };
    auto put32 = [](std::string s, std::size_t at, u32 v) {
        for (int k = 0; k < 4; ++k) s[at + std::size_t(k)] = char((v >> (8 * k)) & 0xFF);
        return s;
    };
    struct Case {
        const char* what;
        std::string bytes;
        bool pcx;
        i16 result;
    };
    const Case cases[] = {
        {"pcx xmax below xmin", put16(pcx, 8, 0), true, kScanReadRefused},  // xmin 0: put xmin above
        {"pcx width beyond 8B", put16(pcx, 8, 100), true, kScanReadRefused},
        {"pcx no bytes per line", put16(pcx, 66, 0), true, kScanReadRefused},
        {"pcx 8 bits", [&] { std::string s = pcx; s[3] = 8; return s; }(), true, kScanReadRefused},
        {"pcx two planes", [&] { std::string s = pcx; s[65] = 2; return s; }(), true, kScanReadRefused},
        {"pcx wider than 65535", put16(put16(put16(pcx, 4, 0), 8, 65535), 66, 8192), true, kScanReadTooLarge},
        {"bmp width 0", put32(bmp, 18, 0), false, kScanReadRefused},
        {"bmp height 0", put32(bmp, 22, 0), false, kScanReadRefused},
        {"bmp offset past the file", put32(bmp, 10, 100000), false, kScanReadRefused},
        {"bmp compressed", put32(bmp, 30, 1), false, kScanReadRefused},
        {"bmp 4 bits", put16(bmp, 28, 4), false, kScanReadRefused},
        {"bmp higher than 65535", put32(bmp, 22, 70000), false, kScanReadTooLarge},
        {"bmp wider than 65535", put32(bmp, 18, 70000), false, kScanReadTooLarge},
        {"pcx header cut short", pcx.substr(0, 100), true, kScanReadRefused},
        {"bmp header cut short", bmp.substr(0, 30), false, kScanReadRefused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = c.bytes;
        if (std::string(c.what) == "pcx xmax below xmin") bytes = put16(bytes, 4, 20);
        const std::string old = PlaceOldRaster();
        WriteAll(RunPath(c.pcx ? "bad.pcx" : "bad.bmp"), bytes);
        const i16 r = c.pcx ? ReadScanPcx(RunPath("bad.pcx")) : ReadScanBmp(RunPath("bad.bmp"));
        EXPECT_EQ(r, c.result);
        EXPECT_TRUE(ReadAll(RunPath("Scan0.TMP")) == old);
        EXPECT_EQ(ScanWidth, 32);
        EXPECT_EQ(ScanHeight, 6);
    }
}

TEST_F(ScanPictures, TheLoaderPicksTheReaderByExtension) {
    BoxRecorder boxes;
    // A GIF and a file of 9 bytes do nothing and show nothing.
    for (const char* name : {"pic.gif", "tiny.pcx"}) {
        const std::string old = PlaceOldRaster();
        LoadScanPicture(ScanPictureDir() + name);
        EXPECT_TRUE(ReadAll(RunPath("Scan0.TMP")) == old) << name;
        EXPECT_EQ(ScanWidth, 32) << name;
    }
    EXPECT_TRUE(boxes.Boxes().empty());
    // The extension's case does not matter; the settings are stored.
    WriteAll(RunPath("LOGO.pcx"), ReadAll(ScanPictureDir() + "w13.pcx"));
    LoadScanPicture(RunPath("LOGO.pcx"));
    EXPECT_EQ(ScanWidth, 16);
    EXPECT_EQ(i32(ReadScanSettings().Width), 16);
    EXPECT_EQ(i32(ReadScanSettings().Height), 9);
    EXPECT_TRUE(boxes.Boxes().empty());
    // An unsupported picture shows message 26; a too large one the
    // information box; both keep the raster.
    std::string eight = ReadAll(ScanPictureDir() + "w13.pcx");
    eight[3] = 8;
    WriteAll(RunPath("eight.PCX"), eight);
    const std::string old = PlaceOldRaster();
    LoadScanPicture(RunPath("eight.PCX"));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], MessageText(kMsgScanUnsupported, -39));
    std::string huge = ReadAll(ScanPictureDir() + "w13.bmp");
    huge[22] = char(0x70);
    huge[23] = char(0x11);
    huge[24] = char(0x01);  // 70000 rows
    WriteAll(RunPath("huge.bmp"), huge);
    LoadScanPicture(RunPath("huge.bmp"));
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_NE(boxes.Texts()[1].find(">99999px"), std::string::npos);
    EXPECT_TRUE(ReadAll(RunPath("Scan0.TMP")) == old);
    EXPECT_EQ(ScanHeight, 6);
}

TEST_F(ScanPictures, PutScanSettingsKeepsTheVectorisingOptions) {
    TScanSettings s;
    s.FitArcs = 'J';
    s.Smoothing = 150;
    s.Accuracy = 9;
    WriteParamRecord(kScanSettingsRecord, &s, i32(sizeof s));
    ScanWidth = 4000;
    ScanHeight = 3000;
    ScanDpi = 600;
    ScanQuality = 2;
    ScanMethod = 4;
    PutScanSettings();
    const TScanSettings got = ReadScanSettings();
    EXPECT_EQ(i32(got.Width), 4000);
    EXPECT_EQ(i32(got.Height), 3000);
    EXPECT_EQ(i32(got.Dpi), 600);
    EXPECT_EQ(int(got.Quality), 2);
    EXPECT_EQ(int(got.Method), 4);
    EXPECT_EQ(char(got.FitArcs), 'J');
    EXPECT_EQ(i32(got.Smoothing), 150);
    EXPECT_EQ(i32(got.Accuracy), 9);
}

TEST_F(ScanPictures, TheExportedPcxReadsBackInPilAsTheRaster) {
    ASSERT_EQ(ReadScanPcx(ScanPictureDir() + "w203.pcx"), 0);
    const std::string raster = ReadAll(RunPath("Scan0.TMP"));
    ASSERT_TRUE(ScanToPcxFile(RunPath("copy.pcx"), ScanWidth, ScanHeight));
    const PilScan pil = PilReadsScan(RunPath("copy.pcx"));
    EXPECT_EQ(pil.width, ScanWidth);
    EXPECT_EQ(pil.height, ScanHeight);
    EXPECT_TRUE(pil.bits == raster);
    // And our reader takes it back unchanged.
    ASSERT_EQ(ReadScanPcx(RunPath("copy.pcx")), 0);
    EXPECT_TRUE(ReadAll(RunPath("Scan0.TMP")) == raster);
}

// Mutated pictures: bit flips, cuts, huge sizes. A reader gives 0, 1 or 2,
// never crashes, and a refusal leaves the raster as it was.
TEST_F(ScanPictures, MutatedPicturesNeverCrashAReader) {
    const char* env = std::getenv("QUOR_FUZZ_CASES");
    const int cases = env ? std::atoi(env) : 300;
    const std::string seeds[] = {ReadAll(ScanPictureDir() + "w203.pcx"), ReadAll(ScanPictureDir() + "w13.pcx"),
                                 ReadAll(ScanPictureDir() + "w203.bmp"), ReadAll(ScanPictureDir() + "w13_white0.bmp")};
    // The seeds cut at 10, 50, 75 and 90 % (kept with the notice or
    // refused), their 0xFF headers and count bombs.
    for (std::size_t which = 0; which < 4; ++which)
        for (const TFuzzEdgeFile& edge : FuzzEdgeFiles(seeds[which], 70)) {
            SCOPED_TRACE(edge.what);
            const std::string old = PlaceOldRaster();
            const bool pcx = which < 2;
            WriteAll(RunPath(pcx ? "fuzz.pcx" : "fuzz.bmp"), edge.bytes);
            CamError = 0;
            BoxRecorder boxes;
            const i16 r = pcx ? ReadScanPcx(RunPath("fuzz.pcx")) : ReadScanBmp(RunPath("fuzz.bmp"));
            ASSERT_TRUE(r == 0 || r == 1 || r == 2);
            if (r != 0) {
                EXPECT_TRUE(ReadAll(RunPath("Scan0.TMP")) == old);
            } else {
                EXPECT_EQ(i64(ReadAll(RunPath("Scan0.TMP")).size()), i64(ScanWidth / 8) * ScanHeight);
                if (edge.cut) { EXPECT_TRUE(ToldCut(boxes)); }
            }
        }
    std::mt19937 rng(20261214);
    for (int n = 0; n < cases; ++n) {
        const std::size_t which = std::size_t(n) % 4;
        std::string b = seeds[which];
        switch (rng() % 4) {
        case 0:
            for (int k = 0; k < 8; ++k) b[rng() % b.size()] ^= char(1 << (rng() % 8));
            break;
        case 1: b.resize(rng() % b.size()); break;
        case 2:  // a header field set huge or zero
            for (int k = 0; k < 2; ++k) {
                const std::size_t at = rng() % std::min<std::size_t>(b.size(), 70);
                b[at] = char(rng() % 2 ? 0xFF : 0x00);
            }
            break;
        default:  // run codes scattered over the data
            for (int k = 0; k < 64 && b.size() > 129; ++k) b[128 + rng() % (b.size() - 128)] = char(0xC0 | (rng() % 64));
            break;
        }
        const std::string old = PlaceOldRaster();
        const bool pcx = which < 2;
        WriteAll(RunPath(pcx ? "fuzz.pcx" : "fuzz.bmp"), b);
        CamError = 0;
        const i16 r = pcx ? ReadScanPcx(RunPath("fuzz.pcx")) : ReadScanBmp(RunPath("fuzz.bmp"));
        ASSERT_TRUE(r == 0 || r == 1 || r == 2) << n;
        if (r != 0) {
            ASSERT_TRUE(ReadAll(RunPath("Scan0.TMP")) == old) << n;
            ASSERT_EQ(ScanWidth, 32) << n;
        } else {
            ASSERT_EQ(i64(ReadAll(RunPath("Scan0.TMP")).size()), i64(ScanWidth / 8) * ScanHeight) << n;
        }
    }
}

}  // namespace
}  // namespace quor::test
