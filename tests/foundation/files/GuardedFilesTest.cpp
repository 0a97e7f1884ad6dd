#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/GuardedFiles.h"
#include "support/Fixture.h"

using namespace quor;

namespace {

struct TextCall {
    i32 x, y, color;
    std::string text;
};
std::vector<TextCall> gTextCalls;
void RecordText(i32 x, i32 y, i32 color, std::string_view text) {
    gTextCalls.push_back({x, y, color, std::string(text)});
}

class GuardedFiles : public quor::test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        gTextCalls.clear();
        old_ = GetIoResultTextHook();
        SetIoResultTextHook(RecordText);
    }
    void TearDown() override {
        SetIoResultTextHook(old_);
        RunDirTest::TearDown();
    }
    std::string Log() { return ReadAll(RunPath("MENUREC.TXT")); }

    TextAtHook old_ = nullptr;
};

}  // namespace

TEST_F(GuardedFiles, LogLinesAreNumberedAndTheLogIsCreated) {
    ASSERT_FALSE(Exists(RunPath("MENUREC.TXT")));
    LogCommand(0, "x");
    LogCommand(612, "Befehl");
    LogCommand(12345, "five");
    EXPECT_EQ(Log(), "#0000 : x\r\n#0612 : Befehl\r\n#12345 : five\r\n");
    std::string longText(300, 'a');
    std::string line = LogLine(7, longText);
    EXPECT_EQ(line.size(), 255u);
    EXPECT_EQ(line.substr(253), "\r\n");
    EXPECT_EQ(line.substr(0, 11), "#0007 : aaa");
}

TEST_F(GuardedFiles, EveryFailingWrapperSetsItsCodeAndLogsTwoLines) {
    WriteAll(RunPath("SHORT.BIN"), "abc");
    struct Case {
        const char* what;
        std::function<void(TFile&)> run;
        i32 code;
        i32 io;
        std::string label;
    };
    const std::vector<Case> cases = {
        {"Reset", [](TFile& f) { Assign(f, "NOPE.TMP"); Reset(f, 13, 0); }, 1001, 2,
         "\" -> Reset() \"NOPE.TMP\""},
        {"Rewrite", [](TFile& f) { Assign(f, "NODIR\\A.TMP"); Rewrite(f, 13); }, 1008, 3, "\" -> Rewrite()"},
        {"ResetTX", [](TFile& f) { Assign(f, "NOPE.TXT"); EXPECT_FALSE(ResetTX(f)); }, 1003, 2,
         "\" -> ResetTX()"},
        {"RewriteT", [](TFile& f) { Assign(f, "NODIR\\A.TXT"); RewriteT(f); }, 1002, 3, "\" -> RewriteT()"},
        {"Close", [](TFile& f) { Close(f); }, 1004, 103, "\" -> Close()"},
        {"Erase", [](TFile& f) { Assign(f, "NOPE.TMP"); Erase(f); }, 1005, 2, "\" -> Erase()"},
        {"ReName", [](TFile& f) { Assign(f, "NOPE.TMP"); ReName(f, "B.TMP"); }, 1006, 2,
         "\" -> ReName(B.TMP)"},
        {"ReNameFile", [](TFile&) { ReNameFile("NOPE.TMP", "B.TMP"); }, 1006, 2,
         "\" -> ReNameFile(NOPE.TMP,B.TMP)"},
        {"PlaceBeside", [](TFile&) { EXPECT_FALSE(PlaceBeside("NOPE.TMP", true)); }, 1006, 2,
         "\" -> ReplaceFile(NOPE.TMP.part,NOPE.TMP)"},
        {"FilePos", [](TFile& f) { EXPECT_EQ(FilePos(f), 0); }, 1010, 103, "\" -> FilePos()"},
        {"FileSize", [](TFile& f) { EXPECT_EQ(FileSize(f), 0); }, 1010, 103, "\" -> FileSize()"},
        {"SetFAttr", [](TFile&) { SetFAttr("NOPE.TMP", faReadOnly); }, 1009, 2, "\" -> SetFAttr()"},
        {"BlockRead", [](TFile& f) { char b[4]; u16 d = 9; BlockRead(f, b, 1, d); EXPECT_EQ(d, 0); }, 1011, 103,
         "\" -> BlockRead()"},
        {"BlockRdL",
         [](TFile& f) {
             Assign(f, "SHORT.BIN");
             Reset(f, 1, 0);
             Seek(f, 3);
             char b[4];
             i32 d = 9;
             BlockRdL(f, b, 2, d);
             EXPECT_EQ(d, 0);
         },
         1011, 100, "\" -> BlockRdL() \"SHORT.BIN\""},
        {"BlockWrite", [](TFile& f) { u16 d = 9; BlockWrite(f, "a", 1, d); EXPECT_EQ(d, 0); }, 1011, 103,
         "\" -> BlockWrite()"},
        {"BlockWrL", [](TFile& f) { i32 d = 9; BlockWrL(f, "a", 1, d); EXPECT_EQ(d, 0); }, 1011, 103,
         "\" -> BlockWrL()"},
        {"ReadLn", [](TFile& f) { std::string s; ReadLn(f, s); }, 1007, 103, "\" -> ReadLn()"},
        {"ReadLnL", [](TFile& f) { std::string s; ReadLnL(f, s); }, 1007, 103, "\" -> ReadLnL()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(RunPath("MENUREC.TXT").c_str());
        gTextCalls.clear();
        CamError = 0;
        TFile f;
        c.run(f);
        EXPECT_EQ(CamError, c.code);
        std::string io = std::to_string(c.io);
        EXPECT_EQ(Log(), "#0000 : IOResult " + io + "\r\n#0000 : " + c.label + "\r\n");
        ASSERT_EQ(gTextCalls.size(), 1u);
        EXPECT_EQ(gTextCalls[0].x, 8);
        EXPECT_EQ(gTextCalls[0].y, 20);
        EXPECT_EQ(gTextCalls[0].color, 12);
        EXPECT_EQ(gTextCalls[0].text, "IOResult:" + io);
    }
}

TEST_F(GuardedFiles, AssignOfAnEmptyNameLogsLeer) {
    TFile f;
    Assign(f, "");
    EXPECT_EQ(CamError, 1007);
    EXPECT_EQ(Log(), "#0000 : Assign(\"leer\")\r\n");
    EXPECT_TRUE(f.name.empty());
}

TEST_F(GuardedFiles, LogCommandKeepsTheCallersStateAndFallsBackToStderr) {
    CamError = 42;
    SetIOResult(7);
    LogCommand(1, "a");
    EXPECT_EQ(CamError, 42);
    EXPECT_EQ(IOResult(), 7);
    // A log that cannot be opened: the line goes to stderr, nothing recurses.
    std::remove(RunPath("MENUREC.TXT").c_str());
    ASSERT_EQ(mkdir(RunPath("MENUREC.TXT").c_str(), 0777), 0);
    testing::internal::CaptureStderr();
    LogCommand(3, "lost");
    TFile f;
    Assign(f, "NOPE.TMP");
    Reset(f, 1, 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(CamError, 1001);
    EXPECT_EQ(err, "#0003 : lost\n#0000 : IOResult 2\n#0000 : \" -> Reset() \"NOPE.TMP\"\n");
}

TEST_F(GuardedFiles, AbortMarkGoesOnceOnTheLastLine) {
    LogCommand(612, "Kreis");
    MarkCommandAborted(612);
    MarkCommandAborted(612);
    EXPECT_EQ(Log(), "#0612 : Kreis : AbbruchEsc\r\n");
    EXPECT_EQ(CamError, 0);
    // A line more than 80 bytes before the end is left alone.
    LogCommand(0, std::string(90, 'z'));
    std::string before = Log();
    MarkCommandAborted(612);
    EXPECT_EQ(Log(), before);
}

TEST_F(GuardedFiles, BlockReadAtTheEndCountsWithoutError) {
    WriteAll(RunPath("V.TMP"), std::string(13 * 3, 'v'));
    TFile f;
    Assign(f, "v.tmp");
    Reset(f, 13, 0);
    char buf[13 * 5];
    u16 done = 0;
    BlockRead(f, buf, 5, done);
    EXPECT_EQ(done, 3);
    BlockRead(f, buf, 5, done);
    EXPECT_EQ(done, 0);
    i32 n = 0;
    Seek(f, 1);
    BlockRdL(f, buf, 5, n);  // some records arrive: no failure
    EXPECT_EQ(n, 2);
    Close(f);
    EXPECT_EQ(CamError, 0);
    EXPECT_FALSE(Exists(RunPath("MENUREC.TXT")));
}

TEST_F(GuardedFiles, ReNameFileReplacesTheTargetButNeverItself) {
    WriteAll(RunPath("A.TMP"), "new");
    WriteAll(RunPath("B.TMP"), "old");
    ReNameFile("A.TMP", "b.tmp");
    EXPECT_EQ(CamError, 0);
    EXPECT_FALSE(Exists(RunPath("A.TMP")));
    EXPECT_EQ(ReadAll(RunPath("b.tmp")), "new");
    ReNameFile("B.TMP", "b.Tmp");  // the same file under another spelling
    EXPECT_EQ(CamError, 0);
    EXPECT_EQ(ReadAll(RunPath("b.Tmp")), "new");
    // Without a source the move fails and the target stays.
    ReNameFile("GONE.TMP", "b.Tmp");
    EXPECT_EQ(CamError, 1006);
    EXPECT_EQ(ReadAll(RunPath("b.Tmp")), "new");
}

TEST_F(GuardedFiles, LineReaders) {
    WriteAll(RunPath("L.TXT"), "ab\r\ncdefg\nh");
    TFile f;
    Assign(f, "L.TXT");
    ASSERT_TRUE(ResetTX(f));
    std::string s;
    ReadLineLF(f, s, 255);
    EXPECT_EQ(s, "ab");
    ReadLineLF(f, s, 3);  // cut, the rest of the line is consumed
    EXPECT_EQ(s, "cde");
    ReadLineByMode(f, 0, s, 255);
    EXPECT_EQ(s, "h");
    Close(f);
    WriteAll(RunPath("M.TXT"), "x\r\ny\rz");
    Assign(f, "M.TXT");
    ASSERT_TRUE(ResetTX(f));
    ReadLineByMode(f, 1, s, 255);  // CR ends, LF is skipped
    EXPECT_EQ(s, "x");
    ReadLineCR(f, s, 255);
    EXPECT_EQ(s, "y");
    ShortStr ss;
    ReadLn(f, ss, 255);
    EXPECT_EQ(ss.Str(), "z");
    Close(f);
    EXPECT_EQ(CamError, 0);
}

TEST_F(GuardedFiles, SetFileDateTimeReportsAnIoCodeNeverCancelled) {
    WriteAll(RunPath("T.TMP"), "t");
    SetFileDateTime("t.tmp", "07.03.2026 09:05:00");
    EXPECT_EQ(CamError, 0);
    struct stat st;
    ASSERT_EQ(stat(RunPath("T.TMP").c_str(), &st), 0);
    std::tm tm{};
    localtime_r(&st.st_mtime, &tm);
    EXPECT_EQ(tm.tm_year, 126);
    EXPECT_EQ(tm.tm_mday, 7);
    EXPECT_EQ(tm.tm_min, 5);
    SetFileDateTime("T.TMP", "31.02.2026 10:00:00");
    EXPECT_EQ(CamError, 1009);
    CamError = 0;
    SetFileDateTime("NOPE.TMP", "01.01.2020 10:00:00");
    EXPECT_EQ(CamError, 2);
}

TEST_F(GuardedFiles, PrinterTextIsSpooledInAnsi) {
    TFile p;
    ASSERT_TRUE(OpenPrinterText(p));
    PutStrFlush(p, "\x84\x94");  // DOS a-umlaut, o-umlaut
    PutCharFlush(p, '!');
    ClosePrinterText(p);
    EXPECT_EQ(ReadAll(RunPath("PRINTER.TXT")), "\xe4\xf6!");
}
