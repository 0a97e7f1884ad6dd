// The TDriver project writer: a job of three path blocks against its golden
// file and read back by tests/exchange/tdp_reader.py; jobs the table cannot
// take (more than 100 blocks, a tool record without its path header)
// refused with their box and no file; the name block; the stored path.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "../toolpath/PathRecordFiles.h"
#include "ExchangeArgv.h"
#include "exchange/TdpExportCommands.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "platform/PascalFile.h"
#include "shell/PictureStore.h"
#include "support/Fixture.h"
#include "support/Recorders.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

TVectorRecord TdpRec(u8 kind, f32 x, f32 y, f32 v = 0) { return MakeRecord(kind, x, y, v); }

TVectorRecord TdpName(u8 kind, const std::string& piece) {
    TVectorRecord r = MakeRecord(kind, 0, 0);
    u8* b = reinterpret_cast<u8*>(&r);
    b[1] = u8(piece.size());
    std::memcpy(b + 2, piece.data(), piece.size());
    return r;
}

// One path block as export preparation writes it: the 13 header records,
// a square of side s at (x0, 0) and the end record.
void TdpBlock(std::vector<TVectorRecord>& job, int n, f32 x0, f32 s, const std::string& name) {
    job.push_back(TdpRec(1, x0, 0));
    job.push_back(TdpRec(5, x0 + s, s));
    job.push_back(TdpRec(6, 1, 0));
    TVectorRecord seven = TdpRec(7, f32(n), 0);
    SetRecordInt(seven, n);
    job.push_back(seven);
    job.push_back(TdpRec(150, 3.0f + f32(n), 0.1f * f32(n + 1), 30.0f));
    TVectorRecord colour = TdpRec(151, 0.05f, 0);
    SetRecordInt(colour, 0x0000FF << (8 * (n % 3)));
    job.push_back(colour);
    job.push_back(TdpName(152, name.substr(0, 11)));
    job.push_back(TdpName(153, name.size() > 10 ? name.substr(10) : std::string()));
    job.push_back(TdpRec(154, 0, 0));
    job.push_back(TdpRec(155, 0, 0, 0.5f + f32(n)));
    job.push_back(TdpRec(156, 2.0f, 0.2f * f32(n + 1), 1.5f));
    job.push_back(TdpRec(157, 18000, 100, f32(n + 1)));
    job.push_back(TdpRec(11, x0, 0, -0.2f));
    job.push_back(TdpRec(10, x0 + s, 0, -0.2f));
    job.push_back(TdpRec(10, x0 + s, s, -0.2f));
    job.push_back(TdpRec(10, x0, s, -0.2f));
    job.push_back(TdpRec(9, 0, 0));
}

std::vector<TVectorRecord> TdpThreeBlocks() {
    std::vector<TVectorRecord> job;
    TdpBlock(job, 0, 0, 10, "Gravierer 0.2 mm  ");
    TdpBlock(job, 1, 20, 5, "Fraeser 3mm");
    TdpBlock(job, 2, 40, 2, "");
    return job;
}

std::vector<std::string> TdpRead(const std::string& path) {
    const test::ArgvResult r =
        test::RunArgv({quor::test::OraclePython(), std::string(QUOR_SOURCE_DIR) + "/tests/exchange/tdp_reader.py", path});
    EXPECT_EQ(r.code, 0) << r.err;
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

class TdpExportTest : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        OpenMessageFile();
        LayoutLimits.min.x = 0;
        LayoutLimits.min.y = 0;
        LayoutLimits.max.x = 300;
        LayoutLimits.max.y = 200;
    }
};

TEST_F(TdpExportTest, ThreeBlocksGoldenAndReadBack) {
    std::string bytes;
    ASSERT_EQ(BuildTdpBytes(TdpThreeBlocks(), "C:\\JOBS\\PLATE1.TDP", bytes), 0);
    test::ExpectGolden(bytes, "exchange/three-blocks.tdp");
    WriteAll(RunPath("PLATE1.TDP"), bytes);
    const auto lines = TdpRead(RunPath("PLATE1.TDP"));
    ASSERT_EQ(lines.size(), 1u + 12u + 1u + 3u + 1u);
    EXPECT_EQ(lines[0], "header TDRIVER-Projekt-Datei True 1 1 3 3 PLATE1.TDP True 12");
    EXPECT_EQ(lines[1], "rec 11 0.000 0.000 -0.200");
    EXPECT_EQ(lines[12], "rec 10 40.000 2.000 -0.200");
    EXPECT_EQ(lines[13], "trailer True QUOR True");
    // Tool values, record range, limits, name, length (three sides), colour.
    EXPECT_EQ(lines[14].substr(0, 41), "path 3.000 0.100 0.050 2.000 0.200 1.500 ");
    EXPECT_NE(lines[14].find(" 18000.000 100.000 0 30 1 0 4 0.00 0.00 300.00 200.00 'Gravierer 0.2 mm\\x00' True 30.000 "
                             "000000FF True 500 True"),
              std::string::npos)
        << lines[14];
    EXPECT_NE(lines[15].find(" 30 2 4 4 0.00 0.00 300.00 200.00 'Fraeser 3mm\\x00' True 15.000 0000FF00 True 1500 True"),
              std::string::npos)
        << lines[15];
    EXPECT_NE(lines[16].find(" 30 3 8 4 0.00 0.00 300.00 200.00 '\\x00' True 6.000 00FF0000 True 2500 True"),
              std::string::npos)
        << lines[16];
    EXPECT_EQ(lines[17], "order 0 1 2 3");
}

// The table holds one record per path header: more than 100 blocks, or a
// tool record of a block without its header (which would fill a record
// past the table), refuse the job with message 1290 and write no file.
TEST_F(TdpExportTest, JobsTheTableCannotTakeAreRefused) {
    std::vector<TVectorRecord> many;
    for (int n = 0; n < 101; ++n) TdpBlock(many, n % 50, f32(n), 1, "T");
    std::vector<TVectorRecord> headless = TdpThreeBlocks();
    headless.erase(headless.begin() + 17 + 4);  // the second block's kind 150
    std::vector<TVectorRecord> hundred;
    for (int n = 0; n < 100; ++n) TdpBlock(hundred, n % 50, f32(n), 1, "T");
    struct Case {
        const char* what;
        std::vector<TVectorRecord> job;
        u16 refused;
    };
    const std::vector<Case> cases = {{"101 blocks", many, kMsgTdpTooManyBlocks},
                                     {"157 without 150", headless, kMsgTdpTooManyBlocks},
                                     {"100 blocks", hundred, 0}};
    for (const Case& c : cases) {
        std::string bytes;
        EXPECT_EQ(BuildTdpBytes(c.job, "A.TDP", bytes), c.refused) << c.what;
        test::WriteRecordFile(RunPath("VekAR1.TMP"), c.job);
        test::BoxRecorder boxes;
        std::remove(RunPath("OUT.TDP").c_str());
        EXPECT_EQ(WriteTdpFile("VekAR1.TMP", "OUT.TDP"), c.refused == 0) << c.what;
        EXPECT_EQ(Exists(RunPath("OUT.TDP")), c.refused == 0) << c.what;
        if (c.refused != 0) {
            ASSERT_EQ(boxes.Texts().size(), 1u) << c.what;
            EXPECT_NE(boxes.Texts()[0].find(MessageText(i16(c.refused), -39)), std::string::npos);
        }
    }
}

// The name block holds the file's own name without its folder, cut to 13.
TEST_F(TdpExportTest, NameBlock) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"C:\\A\\B\\PLATE1.TDP", "PLATE1.TDP"}, {"PLATE1.TDP", "PLATE1.TDP"},
        {"\\X\\LONGERNAME12.TDP", "LONGERNAME12."}};
    for (const auto& [path, name] : cases) {
        std::string bytes;
        ASSERT_EQ(BuildTdpBytes(TdpThreeBlocks(), path, bytes), 0);
        EXPECT_EQ(bytes[40], char(name.size())) << path;
        EXPECT_EQ(bytes.substr(41, name.size()), name) << path;
        EXPECT_EQ(bytes.substr(41 + name.size(), 13 - name.size()), std::string(13 - name.size(), ' ')) << path;
    }
}

std::string gTdpChosen;
void TdpAnswerFile(const std::string&, const std::string&, u8, u8, std::string& name) { name = gTdpChosen; }

// A stored path whose folder is missing: message 2387 and the choice of the
// path; cancelled, nothing is written. Chosen in an existing folder, the
// path is stored and the file written; a second export asks first.
TEST_F(TdpExportTest, StoredPath) {
    const SelectFileProc saved = SelectFileHook;
    SelectFileHook = TdpAnswerFile;
    test::WriteRecordFile(RunPath("VekAR1.TMP"), TdpThreeBlocks());
    ShortString<255> missing("\\NOWHERE\\DEEP\\JOB.TDP");
    WriteParamRecord(kTdpPathRecord, &missing, 256);
    test::BoxRecorder boxes(kIdNo);
    gTdpChosen.clear();
    EXPECT_FALSE(ExportTdpToStoredPath("VekAR1.TMP"));
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find(MessageText(i16(kMsgTdpNoFolder), -39)), std::string::npos);

    gTdpChosen = sys::FromOsPath(RunPath("JOB.TDP"));
    boxes.Clear();
    EXPECT_TRUE(ExportTdpToStoredPath("VekAR1.TMP"));
    EXPECT_TRUE(Exists(RunPath("JOB.TDP")));
    ShortString<255> stored;
    ReadParamRecord(kTdpPathRecord, &stored, 256);
    EXPECT_EQ(stored.Str(), gTdpChosen);
    EXPECT_FALSE(ExportTdpToStoredPath("VekAR1.TMP"));  // the question answered no
    ASSERT_EQ(boxes.Texts().size(), 2u);
    EXPECT_NE(boxes.Texts()[1].find(MessageText(i16(kMsgTdpAsk2), -39)), std::string::npos);
    SelectFileHook = saved;
}

}  // namespace
}  // namespace quor
