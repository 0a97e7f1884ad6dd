// The isel ADI export: the lines of the writer's cases as one table (the
// first tool, layer and station tools, the coordinate limit, the empty
// job), Esc and a failed write that leave no end line, and the notice
// count of limited coordinates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlotterOutputSupport.h"
#include "exchange/IselAdiExportCommands.h"
#include "foundation/base/KernelSignals.h"
#include "support/Fixture.h"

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
    int polls = 0;
    static int* pollCount = nullptr;
    pollCount = &polls;
    IselEscPressed = [] { return ++*pollCount == 2; };
    EXPECT_FALSE(WriteIselAdi("VekAR1.TMP", "JOB.OUT"));
    const std::string out = ReadAll(RunPath("JOB.OUT"));
    EXPECT_EQ(polls, 2);
    EXPECT_EQ(out.find("\r\n2,0,0"), std::string::npos);
    std::size_t lines = 0;
    for (char ch : out) lines += ch == '\n';
    EXPECT_EQ(lines, 1u + 1 + 10000);  // header, tool, two blocks
    // A device without room: the writing fails, nothing claims to be whole.
    IselEscPressed = [] { return false; };
    EXPECT_FALSE(WriteIselAdi("VekAR1.TMP", "/dev/full"));
    TIselWriter w;
    w.fileOpen = false;
    EXPECT_FALSE(WriteIselRecords(w, job.data(), job.size()));
    EXPECT_TRUE(w.failed);
    EXPECT_EQ(w.buffer.find("\r\n2,0,0"), std::string::npos);
}

}  // namespace
}  // namespace quor
