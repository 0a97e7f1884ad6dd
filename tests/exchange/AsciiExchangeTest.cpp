// The ASCII record format: lines case by case, a job with path headers,
// arcs, Beziers and tool names written and read back (the text and both
// record files read by independent Python readers), the export with the arc
// fitting, and the import's flattening into the layer.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "../toolpath/PathRecordFiles.h"
#include "ExchangeArgv.h"
#include "exchange/AsciiExchange.h"
#include "exchange/AsciiExchangeCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolDefaults.h"
#include "platform/PascalFile.h"
#include "support/Fixture.h"
#include "toolpath/PathBlocks.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

TVectorRecord AsciiColourRecord(i32 rgb) {
    TVectorRecord r = MakeRecord(151, 0.5f, 0.0f);
    SetRecordInt(r, rgb);
    return r;
}

TEST(AsciiExchange, Lines) {
    struct Out {
        const char* what;
        TVectorRecord record;
        const char* line;
    };
    const Out outs[] = {
        {"a move", MakeRecord(11, 10, 20, 0), "PA 10 20 0\r\n"},
        {"linked to property block 3", MakeRecord(11, 1, 2, -1003), "PA 1 2 -1003\r\n"},
        {"three decimals trimmed", MakeRecord(10, 12.345f, 12.34f, 12.3f), "PE 12.345 12.34 12.3\r\n"},
        {"negative", MakeRecord(12, -0.5f, 12, -1.25f), "P3 -0.5 12 -1.25\r\n"},
        {"rounded to three places", MakeRecord(14, 1.00049f, 2.0006f, 0), "B1 1 2.001 0\r\n"},
        {"a colour outside the table", AsciiColourRecord(0x008080), "W2 0.5 0 15\r\n"},
        {"navy", AsciiColourRecord(0x000080), "W2 0.5 0 6\r\n"},
        {"red (low byte)", AsciiColourRecord(0x0000FF), "W2 0.5 0 12\r\n"},
        {"a layer switch", MakeRecord(128, 3, 0, 0), "BT 3 0 0\r\n"},
        {"154 is not written", MakeRecord(154, 1, 2, 3), ""},
        {"129 is not written", MakeRecord(129, 1, 2, 3), ""},
        {"an arc record", MakeRecord(13, 5, 6, -3.25f), "KR 5 6 -3.25\r\n"},
    };
    for (const Out& o : outs) EXPECT_EQ(AsciiTextOf(&o.record, 1), o.line) << o.what;

    struct In {
        const char* what;
        std::string text;
        std::vector<TVectorRecord> records;
        i32 skipped = 0;
    };
    const std::vector<In> ins = {
        {"a move", "PA 10 20 0\r\n", {MakeRecord(11, 10, 20, 0)}},
        {"any other characters separate numbers", "PA 12.5,7.25;0\n", {MakeRecord(11, 12.5f, 7.25f, 0)}},
        {"leading characters before the code", "  \t12PE 1 2 3", {MakeRecord(10, 1, 2, 3)}},
        {"lower-case code skipped", "pa 1 2 3\r\n", {}},
        {"unknown code and a short line", "XX 1 2 3\r\nPA\r\n", {}},
        {"a number missing or not converting", "PA 1 2\r\nPE 1 2 3.4.5\r\nPA 1 - 2\r\n", {}, 3},
        {"beyond a float", "PA 1 2 400000000000000000000000000000000000000000\r\nPA 1 nan 2\r\n", {}, 2},
        {"a line of more than 80 characters goes on as the next line",
         "PA 1 2 3" + std::string(72, ' ') + "PE 4 5 6\r\n", {MakeRecord(11, 1, 2, 3), MakeRecord(10, 4, 5, 6)}},
        {"colour index 4 and 6 are navy, others white", "W2 0 0 4\r\nW2 0 0 6\r\nW2 0 0 15\r\nW2 0 0 99\r\nW2 0 0 1.5\r\n",
         {AsciiColourRecord(0x000080), AsciiColourRecord(0x000080), AsciiColourRecord(0xFFFFFF),
          AsciiColourRecord(0xFFFFFF)}, 1},
    };
    for (const In& c : ins) {
        std::vector<TVectorRecord> got;
        i32 skipped = -1;
        ReadAsciiText(c.text, got, skipped);
        ASSERT_EQ(got.size(), c.records.size()) << c.what;
        for (std::size_t k = 0; k < got.size(); ++k) {
            TVectorRecord want = c.records[k];
            if (want.kind == 151) want.x = got[k].x;
            EXPECT_EQ(std::memcmp(&got[k], &want, sizeof want), 0) << c.what << " record " << k;
        }
        EXPECT_EQ(skipped, c.skipped) << c.what;
    }
}

// Tool names: two halves of ten characters, written as one W3 line and read
// back as the 152/153 pair with a 154 after them.
TEST(AsciiExchange, ToolNames) {
    TToolRecord tool{};
    InitToolRecord(tool, 1);
    tool.Nam = "V-Cutter 60 degrees long";
    TPathHeader h{};
    BuildPathHeader(2, tool, h, kPathKindMilling);
    const std::string text = AsciiTextOf(&h[6], 3);
    EXPECT_EQ(text, "W3 V-Cutter 60 degrees \r\n");
    std::vector<TVectorRecord> back;
    i32 skipped = 0;
    ReadAsciiText(text, back, skipped);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(std::memcmp(back.data(), &h[6], 3 * sizeof(TVectorRecord)), 0);
    // A short name ends at its NUL; a line end in a name never reaches the file.
    TVectorRecord odd[2];
    std::memcpy(odd, &h[6], sizeof odd);
    reinterpret_cast<u8*>(&odd[1])[3] = '\n';
    EXPECT_EQ(AsciiTextOf(odd, 2), "W3 V-Cutter 60\r\n");
    ReadAsciiText("W3 ab\r\n", back, skipped);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(RecordNamePiece(back[0]), std::string_view("ab\0", 3));
    EXPECT_EQ(u8(reinterpret_cast<const u8*>(&back[1])[1]), 1u);
}

// A job of path blocks with everything the format carries.
std::vector<TVectorRecord> AsciiJob() {
    std::vector<TVectorRecord> job;
    const char* names[] = {"Flat 3mm", "Engraver 0.2 tip 30 deg"};
    for (int block = 0; block < 2; ++block) {
        TToolRecord tool{};
        InitToolRecord(tool, i16(block + 2));
        tool.Nam = names[block];
        tool.VXY = 1.25f + f32(block);
        tool.Spd = 18000;
        TPathHeader h{};
        BuildPathHeader(u16(block + 1), tool, h, kPathKindMilling);
        SetRecordInt(h[5], block == 0 ? 0x008080 : 0x0000FF);
        for (int k = 0; k < 12; ++k) job.push_back(h[k]);
        job.push_back(MakeRecord(11, 10.0f * f32(block), 20, -1003));
        job.push_back(MakeRecord(10, 30.125f, 20.5f, 0));
        job.push_back(MakeRecord(13, 30, 30, 1.5707963f));
        job.push_back(MakeRecord(10, 20, 40, 0));
        job.push_back(MakeRecord(14, 15, 45, 0));
        job.push_back(MakeRecord(15, 5, 45, 0));
        job.push_back(MakeRecord(16, 0, 40, 0));
        job.push_back(MakeRecord(12, -0.0004f, 39.9996f, -2.5f));
        job.push_back(MakeRecord(17, 1, 2, 0));
        job.push_back(MakeRecord(18, 3, 4, 0));
        job.push_back(MakeRecord(129, 1, 2, 3));
        job.push_back(MakeRecord(128, 4, 0, 0));
        job.push_back(h[12]);
    }
    return job;
}

class AsciiFileTest : public test::RunDirTest {
protected:
    std::string Oracle(const char* mode, const std::string& file) {
        const test::ArgvResult r = test::RunArgv(
            {quor::test::OraclePython(), std::string(QUOR_SOURCE_DIR) + "/tests/exchange/ascii_oracle.py", mode, RunPath(file)});
        EXPECT_EQ(r.code, 0) << r.err;
        return r.out;
    }
};

TEST_F(AsciiFileTest, JobWrittenAndReadBack) {
    test::WriteRecordFile(RunPath("JOB.TMP"), AsciiJob());
    ASSERT_TRUE(WriteAsciiFile(RunPath("JOB.TMP"), RunPath("JOB.TXT")));
    const std::string fromJob = Oracle("job", "JOB.TMP");
    EXPECT_NE(fromJob.find("NAME 'Engraver 0.2 tip 30 '"), std::string::npos) << fromJob;
    EXPECT_NE(fromJob.find("151 0.000 0.000 #ffffff"), std::string::npos) << fromJob;
    EXPECT_EQ(Oracle("text", "JOB.TXT"), fromJob);
    // Read back: the records the format carries, as the job held them.
    std::vector<TVectorRecord> back;
    i32 skipped = 0;
    ReadAsciiText(ReadAll(RunPath("JOB.TXT")), back, skipped);
    EXPECT_EQ(skipped, 0);
    test::WriteRecordFile(RunPath("BACK.TMP"), back);
    EXPECT_EQ(Oracle("job", "BACK.TMP"), fromJob);
}

TEST_F(AsciiFileTest, FailedWriteKeepsTheOldFile) {
    test::WriteRecordFile(RunPath("JOB.TMP"), AsciiJob());
    WriteAll(RunPath("OUT.TXT"), "old");
    faults::FailOperation("OUT.TXT.part", 1, ENOSPC, faults::Op::Write, 1000);
    EXPECT_FALSE(WriteAsciiFile(RunPath("JOB.TMP"), RunPath("OUT.TXT")));
    EXPECT_EQ(ReadAll(RunPath("OUT.TXT")), "old");
    faults::ClearFaults();
    // Fewer than two records: nothing is asked and nothing written.
    test::WriteRecordFile(RunPath("ONE.TMP"), {MakeRecord(11, 1, 2, 0)});
    EXPECT_FALSE(ExportAscii(RunPath("ONE.TMP")));
}

// The import flattens curves into lines and leaves the header records out.
TEST_F(AsciiFileTest, ImportFlattensIntoTheLayer) {
    WriteAll(RunPath("IN.TXT"),
             "W1 1 2 3\r\nW3 Flat\r\nPA 0 0 0\r\nPE 10 0 0\r\nB1 10 10 0\r\nB2 0 10 0\r\nBE 0 0 0\r\npa 5 5 0\r\n");
    test::WriteRecordFile(RunPath("L.TMP"), {});
    ASSERT_TRUE(ReadAsciiFile(RunPath("IN.TXT"), RunPath("L.TMP")));
    const auto layer = test::ReadRecordFile(RunPath("L.TMP"));
    ASSERT_GT(layer.size(), 4u);
    EXPECT_EQ(layer[0].kind, 11);
    for (const TVectorRecord& r : layer) {
        EXPECT_TRUE(r.kind == 10 || r.kind == 11) << int(r.kind);
        EXPECT_LE(f32(r.x), 10.0f);
    }
    EXPECT_NEAR(f32(layer.back().x), 0.0f, 1e-4);
    EXPECT_NEAR(f32(layer.back().y), 0.0f, 1e-4);
    // A failed write of the scratch file: message 28, the layer as it was.
    const std::string before = ReadAll(RunPath("L.TMP"));
    faults::FailOperation("VekAR2.TMP.part", 1, ENOSPC, faults::Op::Write, 1000);
    EXPECT_FALSE(ReadAsciiFile(RunPath("IN.TXT"), RunPath("L.TMP")));
    faults::ClearFaults();
    EXPECT_EQ(ReadAll(RunPath("L.TMP")), before);
}

}  // namespace
}  // namespace quor
