// The pattern library and the advert picture against a loopback server:
// complete downloads only, paging, the cache, the load of a drawing pattern
// and the picture rotation across starts.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/base/StandIns.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "platform/ImageFiles.h"
#include "shell/LoopbackHttp.h"
#include "shell/PatternLibraryWindow.h"
#include "shell/StartServices.h"
#include "shell/StartWindow.h"
#include "shell/WebAccess.h"
#include "support/Headless.h"

namespace quor {
namespace {

namespace fs = std::filesystem;

class PatternServerTest : public test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        const u8 r[3] = {};
        WriteParamRecord(69, r, 3);
        WriteAll(RunPath("QUORWEB.TXT"), "PatternServer=" + server.Base() + "\nAdvertServer=" + server.Base() + "\n");
        server.Serve("/Muster/leer.jpg", "empty tile");
    }
    // n patterns P0.SLD .. with thumbnails and bodies of 100 bytes.
    void ServeList(int n) {
        std::string list;
        for (int k = 0; k < n; ++k) {
            const std::string p = "P" + std::to_string(k);
            list += p + ".SLD #100; pattern " + std::to_string(k) + "\r\n";
            server.Serve("/Muster/" + p + ".jpg", "thumb");
            server.Serve("/Muster/" + p + ".SLD", std::string(100, char('a' + k % 26)));
        }
        server.Serve("/Muster/MusterListe_de.txt", list);
    }
    std::string Folder() { return RunPath("Muster/"); }
    test::LoopbackHttp server;
};

TEST_F(PatternServerTest, ACutTransferLeavesNothingAndIsFetchedAgain) {
    ServeList(3);
    LoadPatternList();
    ASSERT_EQ(PatternLibraryState.List.size(), 3u);
    server.CutShort("/Muster/P1.SLD");
    SelectPatternTile(2);
    EXPECT_FALSE(FetchChosenPattern());
    EXPECT_FALSE(Exists(Folder() + "P1.SLD"));
    for (const auto& e : fs::directory_iterator(Folder())) EXPECT_NE(e.path().extension(), ".part") << e.path();
    // Without a size in the list, a cut transfer still fails: the server
    // announced more than it sent.
    server.CutShort("/Muster/P1.SLD", false);
    EXPECT_TRUE(FetchChosenPattern());
    EXPECT_EQ(ReadAll(Folder() + "P1.SLD"), std::string(100, 'b'));
    EXPECT_EQ(server.Requests("/Muster/P1.SLD"), 2);
    // Once complete it is cached.
    EXPECT_TRUE(FetchChosenPattern());
    EXPECT_EQ(server.Requests("/Muster/P1.SLD"), 2);
}

TEST_F(PatternServerTest, PagesMoveThreeEntriesAndTilesBeyondTheEndAreEmpty) {
    ServeList(8);
    LoadPatternList();
    EXPECT_TRUE(PatternLibraryState.ScrollEnabled);
    EXPECT_EQ(PatternLibraryState.ScrollMax, 1);
    ScrollPatternTiles(1);
    const std::string names[6] = {"P3.SLD", "P4.SLD", "P5.SLD", "P6.SLD", "P7.SLD", ""};
    for (int i = 0; i < kPatternTiles; ++i) EXPECT_EQ(PatternLibraryState.Name[std::size_t(i)], names[i]) << i;
    EXPECT_EQ(PatternLibraryState.Picture[5], kEmptyTilePicture);
    EXPECT_EQ(PatternLibraryState.Details[0], "pattern 3  0.1kB");
    SelectPatternTile(2);
    EXPECT_EQ(PatternLibraryState.Selection, 5);  // entry P4, 1-based
    ServeList(6);
    LoadPatternList();
    EXPECT_FALSE(PatternLibraryState.ScrollEnabled);
}

TEST_F(PatternServerTest, EmptyingTheCacheTouchesOnlyThePatternFolderAndFetchesAgain) {
    ServeList(2);
    LoadPatternList();
    WriteAll(RunPath("keep.txt"), "mine");
    ASSERT_TRUE(Exists(Folder() + "P0.jpg"));
    ClearPatternCache();
    EXPECT_EQ(ReadAll(RunPath("keep.txt")), "mine");
    EXPECT_EQ(server.Requests("/Muster/P0.jpg"), 2);
    EXPECT_TRUE(Exists(Folder() + "P0.jpg"));
}

std::string gLoadedPath;

TEST_F(PatternServerTest, ADrawingPatternLoadsThroughTheDocumentRoutine) {
    StartServices.loadDrawingPattern = [](const std::string& path) {
        gLoadedPath = path;
        return true;
    };
    gLoadedPath.clear();
    ServeList(1);
    LoadPatternList();
    SelectPatternTile(1);
    ASSERT_TRUE(FetchChosenPattern());
    EXPECT_TRUE(LoadPattern(PatternLibraryState.ChosenPattern));
    EXPECT_EQ(gLoadedPath, PatternFolder() + "P0.SLD");
    // Reliefs wait for the relief core: nothing is loaded yet.
    ClearStandInCalls();
    WriteAll(Folder() + "R.QRP", "relief");
    // A relief pattern that does not unpack leaves the working relief's
    // base as it was.
    WriteAll(RunPath(kReliefBaseFile), "base");
    EXPECT_FALSE(LoadPattern("R.QRP"));
    EXPECT_EQ(ReadAll(RunPath(kReliefBaseFile)), "base");
    EXPECT_FALSE(LoadPattern("X.TXT"));
}

TEST_F(PatternServerTest, WithoutAServerNothingIsFetched) {
    WriteAll(RunPath("QUORWEB.TXT"), "PatternServer=\n");
    EXPECT_FALSE(InternetConnected(TWebAddress::PatternServer));
    EXPECT_FALSE(DownloadPatternFile("P0.SLD", Folder() + "P0.SLD"));
    EXPECT_FALSE(DownloadFile("file:///etc/passwd", RunPath("x")));
    EXPECT_EQ(server.TotalRequests(), 0);
}

// The advert picture: BMP bodies decode, whatever the name says.
std::string PictureBytes(u32 colour, const std::string& dir) {
    const Image img(4, 4, colour);
    const std::string p = dir + "pic.bmp";
    EXPECT_TRUE(SaveBmp(p, img));
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

i16 AdvertNumber() {
    u8 r[3];
    ReadParamRecord(69, r, 3);
    i16 n;
    std::memcpy(&n, r + 1, 2);
    return n;
}

TEST_F(PatternServerTest, AdvertPicturesRotateAcrossStartsAndACutDownloadKeepsTheOld) {
    std::string bodies[6];
    for (int n = 0; n < 6; ++n) {
        bodies[n] = PictureBytes(u32(0x100000 * (n + 1)), RunDir());
        server.Serve("/bilder/" + AdvertPictureName(n), bodies[n]);
    }
    const std::string local = RunPath("QMedia/TekvolW.jpg");
    // Each start shows the picture the previous start fetched.
    const int expected[] = {0, 1, 2, 3, 4, 5, 1, 2};
    for (int start = 0; start < 8; ++start) {
        InitStartWindow();
        Script("key Esc\n");
        AdvertWindow();
        if (start + 1 < 8) {
            EXPECT_EQ(ReadAll(local), bodies[expected[start + 1]]) << start;
            EXPECT_EQ(AdvertNumber(), expected[start + 1] % 5 + 1) << start;
        }
    }
    u8 r[3] = {0, 9, 0};
    WriteParamRecord(69, r, 3);
    InitStartWindow();
    Script("key Esc\n");
    AdvertWindow();
    EXPECT_EQ(ReadAll(local), bodies[5]);
    EXPECT_EQ(AdvertNumber(), 1);
    // A cut or undecodable download keeps the picture.
    server.CutShort("/bilder/" + AdvertPictureName(1));
    InitStartWindow();
    Script("key Esc\n");
    AdvertWindow();
    EXPECT_EQ(ReadAll(local), bodies[5]);
    server.Serve("/bilder/" + AdvertPictureName(2), "not a picture");
    InitStartWindow();
    Script("key Esc\n");
    AdvertWindow();
    EXPECT_EQ(ReadAll(local), bodies[5]);
    // A JPEG that arrives whole from the server but ends before its end
    // marker decodes in part: not put in place either.
    // Noise: the scan data outweigh the headers, so half the file ends in it.
    Image noise(96, 96, 0);
    u32 seed = 4242;
    for (u32& p : noise.px) {
        seed = seed * 1103515245u + 12345u;
        p = (seed >> 8) & 0xFFFFFFu;
    }
    ASSERT_TRUE(SaveJpeg(RunPath("half.jpg"), noise, 90));
    DecodedImage half;
    WriteAll(RunPath("half2.jpg"), ReadAll(RunPath("half.jpg")).substr(0, ReadAll(RunPath("half.jpg")).size() / 2));
    ASSERT_TRUE(DecodeJpeg(RunPath("half2.jpg"), half));  // it does decode, in part
    EXPECT_TRUE(half.cut);
    const std::string jpeg = ReadAll(RunPath("half.jpg"));
    for (int n = 0; n < 6; ++n) server.Serve("/bilder/" + AdvertPictureName(n), jpeg.substr(0, jpeg.size() / 2));
    InitStartWindow();
    Script("key Esc\n");
    AdvertWindow();
    EXPECT_EQ(ReadAll(local), bodies[5]);
    EXPECT_FALSE(Exists(RunPath("QMedia/TekvolW.jpg.part")));
}

TEST_F(PatternServerTest, WithoutAnAdvertServerNoConnectionIsMade) {
    WriteAll(RunPath("QUORWEB.TXT"), "PatternServer=" + server.Base() + "\n");
    InitWebAccess();
    AdvertWindow();
    EXPECT_EQ(DownloadsStarted, 0);
    EXPECT_EQ(server.TotalRequests(), 0);
    EXPECT_FALSE(Exists(RunPath("QMedia/TekvolW.jpg")));
}

}  // namespace
}  // namespace quor
