// Pixel bombs: small files (picture_bombs.py) whose headers name more pixels
// than a relief or raster holds, through every reader that takes their
// format: the relief import by extension, the picture decoders and the
// loaders of the file previews and the drawn pictures. Each is refused by
// its header with the box that says it is too large and the size, within
// a second of processor time and 100 MB of memory; a deflate stream that
// inflates far beyond the rows its header names and a GIF whose later frame
// names 65535 x 65535 are taken at the same cost. Beside them the fuzz
// target of the picture readers over mutated bombs and damaged PNGs
// (QUOR_FUZZ_CASES sets its cases).
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/ExchangeArgv.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileNotices.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/PictureRasters.h"
#include "platform/ImageFiles.h"
#include "platform/PascalFile.h"
#include "relief/PicturesToRelief.h"
#include "relief/ReliefGrid.h"
#include "support/Fixture.h"
#include "support/FuzzMutation.h"
#include "support/OraclePython.h"
#include "support/Recorders.h"
#include "support/ResourceUse.h"

namespace quor::test {
namespace {

constexpr f64 kBombSeconds = 1.0;
constexpr i64 kBombBytes = 100 << 20;

struct BombFile {
    std::string name;
    i64 width = 0, height = 0, bytes = 0;
};

class PictureBombs : public RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        OpenMessageFile();
        const ArgvResult r = RunArgv({OraclePython(),
                                      std::string(QUOR_SOURCE_DIR) + "/tests/relief/oracles/picture_bombs.py", "make",
                                      RunDir()});
        ASSERT_EQ(r.code, 0) << r.err;
        std::ifstream in(RunPath("names.txt"));
        BombFile f;
        while (in >> f.name >> f.width >> f.height >> f.bytes) files_.push_back(f);
        ASSERT_EQ(files_.size(), 11u);
    }
    // The reader's call within the bounds of a bomb.
    void Bounded(const std::string& what, const std::function<void()>& read) {
        const TResourceUse use = MeasureResourceUse(read);
        EXPECT_LE(use.cpuSeconds, kBombSeconds) << what;
        ASSERT_TRUE(use.peakMeasured);
        EXPECT_LE(use.peakGrowthBytes, kBombBytes) << what;
    }
    std::vector<BombFile> files_;
};

TEST_F(PictureBombs, RefusedByTheirHeadersWithTheirSize) {
    const std::string tooLarge = MessageText(kMsgPtrTooLarge, -39);
    ASSERT_FALSE(tooLarge.empty());
    for (const BombFile& f : files_) {
        SCOPED_TRACE(f.name);
        EXPECT_LT(f.bytes, 1000000);
        // The two files whose pictures are small: the rest of their data
        // is passed over, not decoded.
        const bool taken = f.name == "inflate.png" || f.name == "later.gif";
        const std::string path = RunPath(f.name);
        const std::string size = std::to_string(f.width) + " x " + std::to_string(f.height);

        WriteAll(RunPath("F.TMR"), "target");
        BoxRecorder boxes;
        TPictureRelief r = TPictureRelief::NotPicture;
        Bounded("relief import", [&] { r = PictureToRelief(path, "F.TMR"); });
        if (taken) {
            EXPECT_EQ(r, TPictureRelief::Done);
            EXPECT_EQ(CheckReliefFile("F.TMR"), TReliefCheck::Ok);
            EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Texts()[0];
        } else {
            EXPECT_EQ(r, TPictureRelief::Refused);
            EXPECT_EQ(ReadAll(RunPath("F.TMR")), "target");
            ASSERT_EQ(boxes.Texts().size(), 1u);
            EXPECT_EQ(boxes.Texts()[0], tooLarge + "\r\n" + size);
        }
        CamError = 0;

        // The decoders of the previews, the drawn pictures and the start
        // window's picture, by the file's own format.
        const std::string ext = f.name.substr(f.name.size() - 3);
        DecodedImage d;
        bool read = false;
        if (ext == "png") Bounded("PNG decoder", [&] { read = DecodePng(path, d); });
        else if (ext == "gif") Bounded("GIF decoder", [&] { read = DecodeGif(path, d); });
        else if (ext == "jpg") Bounded("JPEG decoder", [&] { read = DecodeJpegReduced(path, 64, 64, d); });
        else if (ext == "bmp") Bounded("BMP decoder", [&] { read = DecodeBmp(path, d); });
        else continue;  // PCX and TIFF have readers of their own: the relief import above
        EXPECT_EQ(read, taken);
        if (taken) {
            EXPECT_EQ(d.Width() * i64(d.Height()), f.width * f.height);
        } else {
            EXPECT_EQ(d.fault, TPictureFault::TooLarge);
            EXPECT_EQ(d.declaredWidth, f.width);
            EXPECT_EQ(d.declaredHeight, f.height);
        }
        Image img;
        Bounded("picture file", [&] { read = LoadImageFile(path, img); });
        EXPECT_EQ(read, taken);
        TRasterRows rows;
        i32 w = 0, h = 0;
        TRasterPalette palette;
        Bounded("raster", [&] {
            if (ext == "gif") LoadGifIndexed(path, w, h, rows, palette);
            else if (ext == "bmp") LoadBmpIndexed(path, w, h, rows, palette);
            else if (ext == "jpg") LoadJpegGrey(path, false, w, h, rows);
            else LoadPngGrey(path, false, w, h, rows);
        });
        EXPECT_EQ(i64(w) * h, taken ? f.width * f.height : 0);
        CamError = 0;
    }
}

// Within the limits a picture the free memory cannot hold is refused the
// same way, by its header, and taken again once the memory is there.
TEST_F(PictureBombs, PicturesBeyondTheFreeMemoryAreRefusedByTheirHeaders) {
    const std::string path = RunPath("WIDE.PNG");
    ASSERT_TRUE(SavePng(path, Image(1024, 256, 0x00808080u)));
    const i64 needs = 1024 * 256 * kPictureBytesPerPixel;
    WriteAll(RunPath("F.TMR"), "target");
    faults::SetFakeFreeMemory(needs - 1);
    BoxRecorder boxes;
    DecodedImage d;
    EXPECT_FALSE(DecodePng(path, d));
    EXPECT_EQ(d.fault, TPictureFault::TooLarge);
    EXPECT_EQ(PictureToRelief(path, "F.TMR"), TPictureRelief::Refused);
    EXPECT_EQ(ReadAll(RunPath("F.TMR")), "target");
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], MessageText(kMsgPtrTooLarge, -39) + "\r\n1024 x 256");
    CamError = 0;
    faults::SetFakeFreeMemory(needs);
    EXPECT_TRUE(DecodePng(path, d));
    EXPECT_EQ(PictureToRelief(path, "F.TMR"), TPictureRelief::Done);
    faults::SetFakeFreeMemory(-1);
}

// The fuzz target of the picture readers over the bombs that stay small
// when their sizes are mutated (the JPEG frame headers and the 875 KB PNG
// mutate into pictures within the limits that cost what a picture of that
// size costs), a PNG, the same cut inside its data and with a damaged check
// sum, and a GIF with a later frame too large: mutated, through the relief
// import and the decoders. No report under the sanitizers, a relief that
// passes the check or a refusal that leaves the target, a cut file never
// taken without its notice, and no call beyond the bombs' bounds.
TEST_F(PictureBombs, MutatedBombsAndDamagedPngsFuzz) {
    OpenMessageFile();
    Image img(24, 16);
    for (i32 y = 0; y < img.h; ++y)
        for (i32 x = 0; x < img.w; ++x) img.Row(y)[x] = u32(x * 10) << 16 | u32(y * 15) << 8 | u32(x ^ y);
    ASSERT_TRUE(SavePng(RunPath("seed.png"), img));
    const std::string png = ReadAll(RunPath("seed.png"));
    std::string crc = png;
    const std::size_t idat = crc.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    crc[idat + 8] = char(crc[idat + 8] ^ 0x04);
    struct Seed {
        std::string name, bytes;
    };
    std::vector<Seed> seeds = {{"m.png", png}, {"m.png", crc}, {"m.png", png.substr(0, png.size() * 2 / 3)}};
    for (const char* bomb : {"bits32768.png", "screen.gif", "frame.gif", "later.gif", "wide.bmp", "big.pcx", "big.tif"})
        seeds.push_back({std::string("m") + (bomb + std::string(bomb).rfind('.')), ReadAll(RunPath(bomb))});
    const std::string cutNotice = MessageText(kMsgFileCut, -39);
    std::mt19937 rng(273);
    const int cases = FuzzCases("QUOR_FUZZ_CASES", 200);
    for (int n = -i32(seeds.size()); n < cases; ++n) {
        // First every seed as it is, then the mutations.
        const Seed& seed = seeds[std::size_t(n < 0 ? n + i32(seeds.size()) : n) % seeds.size()];
        const std::string bytes = n < 0 ? seed.bytes : MutateOutsideBytes(seed.bytes, rng, 1);
        SCOPED_TRACE(seed.name + " case " + std::to_string(n));
        WriteAll(RunPath(seed.name), bytes);
        WriteAll(RunPath("F.TMR"), "target");
        BoxRecorder boxes;
        TPictureRelief r = TPictureRelief::NotPicture;
        Bounded("relief import", [&] { r = PictureToRelief(RunPath(seed.name), "F.TMR"); });
        if (r == TPictureRelief::Done) {
            ASSERT_EQ(CheckReliefFile("F.TMR"), TReliefCheck::Ok);
            const bool cut = bytes.size() < seed.bytes.size() && seed.bytes.compare(0, bytes.size(), bytes) == 0;
            bool told = false;
            for (const std::string& t : boxes.Texts()) told = told || t.find(cutNotice) != std::string::npos;
            if (cut) { EXPECT_TRUE(told) << "a cut picture taken as whole"; }
        } else {
            ASSERT_EQ(ReadAll(RunPath("F.TMR")), "target");
            EXPECT_FALSE(boxes.Boxes().empty()) << "refused without a word";
        }
        CamError = 0;
        Image out;
        Bounded("picture file", [&] { LoadImageFile(RunPath(seed.name), out); });
        DecodedImage d;
        Bounded("PNG decoder", [&] { DecodePng(RunPath(seed.name), d, false); });
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace quor::test
