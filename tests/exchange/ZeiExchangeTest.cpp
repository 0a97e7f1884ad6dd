// Drawings and projects as .ZEI character sets: the group codes of the
// layers, the file names of a drawing (cut to six characters, a second file
// for a large drawing) and of a project's groups, the drawing read back
// within the encoding's hundredths, and a project of two groups read back
// as two path blocks with their headers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../fonts/FontFixture.h"
#include "../toolpath/PathRecordFiles.h"
#include "exchange/ZeiExchangeCommands.h"
#include "fonts/CharSets.h"
#include "foundation/base/ColorConversion.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/MessageTexts.h"
#include "platform/PascalFile.h"
#include "shell/PictureStore.h"

namespace quor {
namespace {

std::string gZeiChosen;
void ZeiAnswerFile(const std::string&, const std::string&, u8, u8, std::string& name) { name = gZeiChosen; }

class ZeiExchangeTest : public test::FontTest {
protected:
    void SetUp() override {
        FontTest::SetUp();
        saved_ = SelectFileHook;
        SelectFileHook = ZeiAnswerFile;
    }
    void TearDown() override {
        SelectFileHook = saved_;
        FreeCharSet();
        FontTest::TearDown();
    }
    std::string Sys(const std::string& name) { return sys::FromOsPath(RunPath(name)); }
    // Slot 33 ("A") of a set decoded with the identity transform.
    std::vector<TVectorRecord> CharacterA(const std::string& file) {
        LoadCharSetFile(Sys(file));
        i32 ch = 0;
        OpenChannel("SLOT.TMP", 2, ch, 2);
        EXPECT_NE(ch, 0);
        DecodeCharSetSlot(ch, 33, false, 0, 0, 1, 1, 0, 0, 0, 4, false);
        CloseChannel(ch);
        FreeCharSet();
        return test::ReadRecordFile(RunPath("SLOT.TMP"));
    }
    SelectFileProc saved_ = nullptr;
};

TEST(ZeiLayerCode, Table) {
    const std::string codes = "123456789" "0" "A" "S" "BCDEFGHIJKLMNOPQR" "TUVWXY";
    for (int layer = 0; layer < int(codes.size()); ++layer) EXPECT_EQ(ZeiLayerCode(layer), codes[std::size_t(layer)]) << layer;
    for (int layer : {35, 36, 99, 255}) EXPECT_EQ(ZeiLayerCode(layer), 'Z') << layer;
}

// ABCDEFGH.ZEI gives ABCDEF01.ZEI, read back within the hundredths; a
// drawing too large for one set goes on in ABCDEF02.ZEI.
TEST_F(ZeiExchangeTest, DrawingExportNamesAndReadBack) {
    const std::vector<TVectorRecord> job = {MakeRecord(11, 1.234f, 2.345f), MakeRecord(10, 30.5f, 2.345f),
                                            MakeRecord(10, 30.5f, 20.004f), MakeRecord(10, 1.234f, 2.345f),
                                            MakeRecord(11, 50, 50), MakeRecord(10, 60.126f, 55.553f)};
    test::WriteRecordFile(RunPath("VekAR1.TMP"), job);
    gZeiChosen = Sys("ABCDEFGH.ZEI");
    ASSERT_TRUE(ExportZeiDrawing("VekAR1.TMP"));
    EXPECT_TRUE(Exists(RunPath("ABCDEF01.ZEI")));
    EXPECT_FALSE(Exists(RunPath("ABCDEF02.ZEI")));
    const auto back = CharacterA("ABCDEF01.ZEI");
    ASSERT_EQ(back.size(), job.size());
    for (std::size_t k = 0; k < job.size(); ++k) {
        EXPECT_EQ(+back[k].kind, +job[k].kind) << k;
        EXPECT_NEAR(back[k].x, job[k].x, 0.005) << k;
        EXPECT_NEAR(back[k].y, job[k].y, 0.005) << k;
    }

    std::vector<TVectorRecord> big{MakeRecord(11, 0, 0)};
    for (int k = 1; k <= 9000; ++k) big.push_back(MakeRecord(10, f32(k % 100), f32(k / 100) + 0.37f * f32(k % 2)));
    test::WriteRecordFile(RunPath("VekAR1.TMP"), big);
    ASSERT_TRUE(ExportZeiDrawing("VekAR1.TMP"));
    EXPECT_TRUE(Exists(RunPath("ABCDEF02.ZEI")));
}

void ZeiBlock(std::vector<TVectorRecord>& job, int layer, f32 x0) {
    for (u8 kind : {1, 5, 6}) job.push_back(MakeRecord(kind, 0, 0));
    TVectorRecord seven = MakeRecord(7, f32(layer), 0);
    SetRecordInt(seven, layer);
    job.push_back(seven);
    for (u8 kind = 150; kind <= 157; ++kind) job.push_back(MakeRecord(kind, 0, 0));
    job.push_back(MakeRecord(11, x0, 0));
    job.push_back(MakeRecord(10, x0 + 10, 0));
    job.push_back(MakeRecord(10, x0 + 10, 5));
    job.push_back(MakeRecord(9, 0, 0));
}

// Blocks of layers 0, 10 and 11 become the groups 1, A and S (the name cut
// to five characters); read back, the groups S, A and 1 give three blocks
// on layers 0, 1 and 2 in that order, each with its 12 header records.
TEST_F(ZeiExchangeTest, ProjectOutAndBackAsPathBlocks) {
    std::vector<TVectorRecord> job;
    ZeiBlock(job, 0, 0);
    ZeiBlock(job, 10, 100);
    ZeiBlock(job, 11, 200);
    test::WriteRecordFile(RunPath("VekAR1.TMP"), job);
    gZeiChosen = Sys("PROJECT.ZEI");
    ASSERT_TRUE(ExportZeiProject("VekAR1.TMP"));
    for (const char* name : {"PROJE101.ZEI", "PROJEA01.ZEI", "PROJES01.ZEI"}) EXPECT_TRUE(Exists(RunPath(name))) << name;

    // Only the groups A and 1 of the set.
    std::remove(RunPath("PROJES01.ZEI").c_str());
    test::WriteRecordFile(RunPath("Layer4.TMP"), {MakeRecord(11, -1, -1)});
    ASSERT_TRUE(ReadZeiProject(Sys("PROJE101.ZEI"), "Layer4.TMP"));
    const auto recs = test::ReadRecordFile(RunPath("Layer4.TMP"));
    ASSERT_EQ(recs.size(), 1u + 2 * (12u + 3u + 1u));
    const f32 firstX[2] = {100, 0};  // group A (layer 10's block) first
    for (int n = 0; n < 2; ++n) {
        const TVectorRecord* b = &recs[1 + std::size_t(n) * 16];
        SCOPED_TRACE(n);
        const u8 kinds[12] = {1, 5, 6, 7, 150, 151, 152, 153, 154, 155, 156, 157};
        for (int k = 0; k < 12; ++k) EXPECT_EQ(+b[k].kind, kinds[k]) << k;
        EXPECT_EQ(RecordInt(b[0]), 16);
        EXPECT_NEAR(b[0].x, firstX[n], 0.005);
        EXPECT_NEAR(b[1].x, firstX[n] + 10, 0.005);
        EXPECT_NEAR(b[1].y, 5, 0.005);
        EXPECT_EQ(RecordInt(b[3]), n);
        EXPECT_EQ(f32(b[3].x), f32(n));
        EXPECT_EQ(f32(b[4].x), 2.0f);  // SnR
        EXPECT_EQ(RecordInt(b[5]), DosColorToRgb(i16(n)));
        const char* name1 = reinterpret_cast<const char*>(&b[6]) + 1;
        const char* name2 = reinterpret_cast<const char*>(&b[7]) + 1;
        EXPECT_EQ(std::string(name1, 12), std::string("\x0bZEI Projekt", 12));
        EXPECT_EQ(std::string(name2, 12), std::string("\x0bt         \0", 12));
        EXPECT_EQ(f32(b[9].value), 1.0f);   // EVZ
        EXPECT_EQ(f32(b[10].x), 2.0f);      // Vxy
        EXPECT_EQ(f32(b[11].value), f32(n + 1));
        EXPECT_EQ(+b[12].kind, 11);
        EXPECT_NEAR(b[12].x, firstX[n], 0.005);
        EXPECT_EQ(+b[15].kind, 9);
    }

    // A name outside the pattern: message 2 and nothing written.
    test::BoxRecorder boxes;
    EXPECT_FALSE(ReadZeiProject(Sys("PROJE7X1.ZEI"), "Layer4.TMP"));
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find(MessageText(i16(kMsgZeiProjectName), -39)), std::string::npos);
    EXPECT_EQ(test::ReadRecordFile(RunPath("Layer4.TMP")).size(), recs.size());
}

}  // namespace
}  // namespace quor
