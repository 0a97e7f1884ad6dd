// The isel ADI export: the lines of the writer's cases as one table (the
// first tool, layer and station tools, the coordinate limit, the empty
// job), Esc and failed writes that leave no end line and the chosen file
// as it was, and the notice count of limited coordinates.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "PlotterOutputSupport.h"
#include "exchange/IselAdiExportCommands.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/MessageTexts.h"
#include "platform/PascalFile.h"
#include "support/Fixture.h"
#include "support/Recorders.h"

namespace quor {
namespace {

using test::PlotterRec;

class IselAdiExportTest : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        test::ResetPlotterTestState();
        IselEscPressed = [] { return false; };
    }
    void TearDown() override {
        IselEscPressed = KernelEscPressed;
        faults::ClearFaults();
        RunDirTest::TearDown();
    }
};

TEST_F(IselAdiExportTest, Lines) {
    const struct {
        const char* name;
        std::vector<TVectorRecord> job;
        std::string body;  // between the header and the end line
        i32 clamped;
    } cases[] = {
        {"empty job", {}, "", 0},
        {"first move selects tool 1", {PlotterRec(11, 12.5f, -3.25f)}, "5,1,0\r\n3,1250,-325\r\n", 0},
        {"draws and points", {PlotterRec(11, 0, 0), PlotterRec(10, 1, 2), PlotterRec(12, 3, 4, -1)},
         "5,1,0\r\n3,0,0\r\n4,100,200\r\n4,300,400\r\n", 0},
        {"limited at 2000 mm", {PlotterRec(11, 2500, -2500.5f)}, "5,1,0\r\n3,200000,-200000\r\n", 2},
        {"one tool line per layer", {PlotterRec(128, 3, 0), PlotterRec(128, 3, 0), PlotterRec(11, 1, 1)},
         "5,4,0\r\n3,100,100\r\n", 0},
        {"station of the path header",
         {PlotterRec(157, 18000, 0, 7), PlotterRec(11, 0, 0), PlotterRec(157, 18000, 0, 7)},
         "5,7,0\r\n3,0,0\r\n", 0},
        {"arcs and heights are not used", {PlotterRec(19, 5, 5, 1), PlotterRec(27, 1, 1, 2), PlotterRec(9, 0, 0)}, "",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::WritePlotterJobFile(RunPath("VekAR1.TMP"), c.job);
        EXPECT_TRUE(WriteIselAdi("VekAR1.TMP", "JOB.OUT"));
        EXPECT_EQ(ReadAll(RunPath("JOB.OUT")), "3072,0,0\r\n" + c.body + "2,0,0\r\n");
        EXPECT_EQ(LastIselClamped(), c.clamped);
    }
}

TEST_F(IselAdiExportTest, EscAndFailedWritesLeaveNoEndLine) {
    std::vector<TVectorRecord> job;
    for (int k = 0; k < 12000; ++k) job.push_back(PlotterRec(k % 2 ? 10 : 11, f32(k % 100), 1));
    test::WritePlotterJobFile(RunPath("VekAR1.TMP"), job);
    static int polls = 0;
    IselEscPressed = [] { return ++polls == 2; };
    // The walk stops after the second block and writes no end line.
    {
        polls = 0;
        std::string text;
        TIselWriter w;
        w.sink = &text;
        EXPECT_FALSE(WriteIselRecords(w, job.data(), job.size()));
        FlushIselBuffer(w);
        EXPECT_EQ(polls, 2);
        EXPECT_EQ(text.find("\r\n2,0,0"), std::string::npos);
        std::size_t lines = 0;
        for (char ch : text) lines += ch == '\n';
        EXPECT_EQ(lines, 1u + 1 + 10000);  // header, tool, two blocks
    }
    // Through a file: Esc, a write that fails on its first or a later block,
    // and a close that fails. The file chosen keeps what it held and nothing
    // is left beside it.
    const struct {
        const char* name;
        bool esc;
        int failedWrite;  // the write that fails, 0 none
        bool failedClose;
    } cases[] = {
        {"Esc", true, 0, false},
        {"first write fails", false, 1, false},
        {"a later write fails", false, 3, false},
        {"the close fails", false, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(RunPath("JOB.OUT"), "3072,0,0\r\n2,0,0\r\n");
        polls = c.esc ? 0 : -1000000;
        if (c.failedWrite > 0) faults::FailOperation("JOB.OUT.part", c.failedWrite, ENOSPC, faults::Op::Write, 1000);
        if (c.failedClose) faults::FailOperation("JOB.OUT.part", 1, EIO, faults::Op::Close);
        test::BoxRecorder boxes;
        EXPECT_FALSE(WriteIselAdi("VekAR1.TMP", "JOB.OUT"));
        faults::ClearFaults();
        ASSERT_EQ(boxes.Texts().size(), 1u);
        EXPECT_NE(boxes.Texts()[0].find(MessageText(kMsgIselStopped, -kMessageTextLength)), std::string::npos);
        EXPECT_EQ(ReadAll(RunPath("JOB.OUT")), "3072,0,0\r\n2,0,0\r\n");
        EXPECT_FALSE(Exists(RunPath("JOB.OUT.part")));
    }
    // A name that cannot be made, and no file at all: nothing claims to be whole.
    IselEscPressed = [] { return false; };
    {
        test::BoxRecorder boxes;
        EXPECT_FALSE(WriteIselAdi("VekAR1.TMP", RunPath("NO-SUCH-FOLDER/JOB.OUT")));
        EXPECT_EQ(boxes.Texts().size(), 1u);
    }
    TIselWriter w;
    w.fileOpen = false;
    EXPECT_FALSE(WriteIselRecords(w, job.data(), job.size()));
    EXPECT_TRUE(w.failed);
    EXPECT_EQ(w.buffer.find("\r\n2,0,0"), std::string::npos);
    // A whole program replaces the earlier file.
    WriteAll(RunPath("JOB.OUT"), "old");
    EXPECT_TRUE(WriteIselAdi("VekAR1.TMP", "JOB.OUT"));
    EXPECT_EQ(ReadAll(RunPath("JOB.OUT")).substr(0, 10), "3072,0,0\r\n");
    EXPECT_FALSE(Exists(RunPath("JOB.OUT.part")));
}

}  // namespace
}  // namespace quor
