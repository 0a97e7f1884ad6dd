// The pieces of start-up, the main loop and the session log on their own.
#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <cstring>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/CommandState.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "platform/PascalFile.h"
#include "shell/MainLoop.h"
#include "shell/MenuFile.h"
#include "shell/ProgramInfo.h"
#include "shell/ProgramStart.h"
#include "shell/ReadCommand.h"
#include "shell/SessionLog.h"
#include "support/Fixture.h"
#include "ui/NumberFormat.h"

namespace quor {
namespace {

class ShellParts : public test::RunDirTest {
protected:
    void TearDown() override {
        faults::ClearFaults();
        test::RunDirTest::TearDown();
    }
    std::string Log() { return ReadAll(RunPath("MENUREC.TXT")); }
};

TEST(NumberFormat, FormatRealAndIntToText) {
    struct Case {
        i32 w, d;
        f32 x;
        const char* text;
    } cases[] = {{8, 3, 12.5f, "  12.500"}, {0, 3, 12.5f, "12.5"},     {0, 3, 7.0f, "7"},
                 {0, 1, 12.34f, "12.3"},    {3, 3, 1.25f, "1.250"},    {8, 3, 123456.789f, "123456.7"},
                 {0, 3, -0.5f, "-0.5"},     {0, 2, 1.5f, "1.50"},      {0, 3, 0.01f, "0.01"},
                 // Beyond ten columns the places still trim from the end.
                 {0, 3, -100000.0f, "-100000"}, {0, 3, -123456.5f, "-123456.5"}, {0, 3, 1234567.0f, "1234567"}};
    for (const Case& c : cases) EXPECT_EQ(FormatReal(c.w, c.d, c.x), c.text) << c.w << " " << c.d << " " << c.x;
    EXPECT_EQ(IntToText(-12, 0), "-12");
    EXPECT_EQ(IntToText(7, 4), "   7");
}

TEST(ProgramInfo, DurationAndVersion) {
    EXPECT_EQ(FormatDuration(3725), "1h : 02min : 05sec");
    EXPECT_EQ(FormatDuration(59), "0h : 00min : 59sec");
    EXPECT_EQ(FormatDuration(360000), "100h : 00min : 00sec");
    EXPECT_EQ(VersionText().rfind("Ver.: 8.204.6 231003 BC:", 0), 0u);
    EXPECT_EQ(DefaultMailClient(), "-");
}

TEST_F(ShellParts, LogOfMoreThan1000LinesKeepsItsLast1000) {
    for (int total : {1000, 1001, 1500}) {
        std::string text;
        for (int k = 0; k < total; ++k) text += "line " + std::to_string(k) + "\r\n";
        WriteAll(RunPath("MENUREC.TXT"), text);
        TrimSessionLog();
        const std::string out = Log();
        const int first = total > 1000 ? total - 1000 : 0;
        EXPECT_EQ(out.rfind("line " + std::to_string(first) + "\r\n", 0), 0u) << total;
        EXPECT_NE(out.find("line " + std::to_string(total - 1) + "\r\n"), std::string::npos) << total;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1000) << total;
        EXPECT_FALSE(Exists(RunPath("MENUREC.BAK")));
    }
}

TEST_F(ShellParts, ParameterLinesReadTheirFields) {
    LoadParams();
    u8* r3 = ParamBlock + ParamRecordOffset(3);
    u8* r0 = ParamBlock + ParamRecordOffset(0);
    r3[8] = 26;
    r3[9] = 10;
    const f32 ex = 2.5f, ck = 1234567.0f;
    std::memcpy(r3 + 0, &ex, 4);
    std::memcpy(r3 + 53, &ck, 4);
    r3[57] = 200;
    const i16 fl = -3;
    std::memcpy(r3 + 58, &fl, 2);
    r0[113] = 0x08;
    r0[114] = 0x14;
    EXPECT_EQ(EngravingParamLine1().rfind("EPar KA=26 SA=10 EX=2.5 EY=", 0), 0u) << EngravingParamLine1();
    EXPECT_EQ(EngravingParamLine2().rfind("EPar FR=200 FL=-3 KT=", 0), 0u) << EngravingParamLine2();
    EXPECT_EQ(MillingParamLine(), "FPar LF=1 FS=1 FK=0 KF=1");
}

TEST(DataFileCheck, LinesAndTheListOfOurFiles) {
    EXPECT_EQ(CheckDataFileLine("QUOR.TX0", "Meldungen", true),
              "\"QUOR.TX0\"           Meldungen           :  1 = vorhanden");
    EXPECT_EQ(CheckDataFileLine("*.QZE", "Font(s)", false), "\"*.QZE\"              Font(s)             :  0 = fehlt");
    for (const TDataFileCheck& c : DataFileChecks()) {
        const std::string n = c.name;
        EXPECT_EQ(n.find(".DLL"), std::string::npos) << n;
        EXPECT_NE(n, "VHF.DEV");
        EXPECT_NE(n, "ZUORD.ASC");
    }
}

TEST_F(ShellParts, DataCheckCountsSmallFilesAsMissing) {
    WriteAll(RunPath("TKSBiPrg.DAT"), std::string(10, 'x'));  // 10 bytes: missing
    WriteAll(RunPath("A.QZE"), std::string(11, 'x'));
    WriteAll(RunPath("Q4Help.TXT"), std::string(11, 'x'));
    WriteAll(RunPath("TKSBild.DAT"), std::string(11, 'x'));
    QuietMode = true;  // the box is not the point here
    CheckDataFiles();
    const std::string list = ReadAll(RunPath("FehlerDatei.TXT"));
    EXPECT_NE(list.find("\"TKSBiPrg.DAT\"       Info                :  0 = fehlt"), std::string::npos) << list;
    EXPECT_NE(list.find("\"*.QZE\"              Font(s)             :  1 = vorhanden"), std::string::npos);
    WriteAll(RunPath("TKSBiPrg.DAT"), std::string(11, 'x'));
    std::remove(RunPath("FehlerDatei.TXT").c_str());
    CheckDataFiles();
    EXPECT_FALSE(Exists(RunPath("FehlerDatei.TXT"))) << "a complete installation writes no list";
}

// In a run directory of its own: the texts come from its message file, and
// nothing is written where the tests were started.
class StartWarnings : public test::RunDirTest {};

TEST_F(StartWarnings, BoxTexts) {
    OpenMessageFile();
    EXPECT_EQ(StartWarningText(0), "");
    const std::string two = StartWarningText(kWarnWriteTest);
    EXPECT_EQ(two.rfind("F: 02\r\n", 0), 0u);
    EXPECT_EQ(std::count(two.begin(), two.end(), '\n'), 2);
    const std::string one = StartWarningText(kWarnProgramFiles);
    EXPECT_EQ(one.rfind("F: 01\r\n", 0), 0u);
    EXPECT_EQ(std::count(one.begin(), one.end(), '\n'), 4);
    const std::string five = StartWarningText(kWarnProgramFiles | kWarnParamError);
    EXPECT_EQ(five.rfind("F: 05\r\n", 0), 0u);
    EXPECT_EQ(std::count(five.begin(), five.end(), '\n'), 5);
}

TEST(ProgramFilesCheck, TopFolderAndX86Rule) {
    EXPECT_EQ(TopFolderOfPath("C:\\Programme\\Quor\\quor.exe"), "C:\\Programme\\");
    EXPECT_EQ(TopFolderOfPath("C:\\quor.exe"), "C:\\quor.exe");
    EXPECT_TRUE(InstalledUnderProgramFiles("C:\\Programme\\Quor\\quor.exe", "C:\\Programme\\"));
    EXPECT_TRUE(InstalledUnderProgramFiles("C:\\PROGRAM FILES\\Q\\quor.exe", "C:\\Program Files (x86)\\"));
    EXPECT_FALSE(InstalledUnderProgramFiles("C:\\Quor\\quor.exe", "C:\\Programme\\"));
    EXPECT_FALSE(InstalledUnderProgramFiles("\\home\\me\\quor\\quor", "\\usr\\"));
    EXPECT_TRUE(InstalledUnderProgramFiles("\\usr\\lib\\quor\\quor", "\\usr\\"));
}

// A layer of 30 GB holds more than 2^31 records: the count does not wrap,
// so the disk-space warning still comes.
TEST_F(ShellParts, LayerRecordCountPast27GbDoesNotWrap) {
    CurrentLayer = 1;
    WriteAll(RunPath("Layer1.TMP"), "");
    std::filesystem::resize_file(RunPath("Layer1.TMP"), 30000000000ull);  // sparse
    CountLayerRecordsOf(1);
    EXPECT_EQ(LayerRecordCounts[1], i64(30000000000ll / 13));
    faults::SetFakeDiskFree(20000000000ll);
    EXPECT_TRUE(DiskSpaceLow());
    std::filesystem::resize_file(RunPath("Layer1.TMP"), 0);
}

TEST_F(ShellParts, DiskSpaceTestComparesBytesWithAMargin) {
    CurrentLayer = 2;
    LayerRecordCounts[2] = 1000;  // 13,000 bytes
    faults::SetFakeDiskFree(5000);
    EXPECT_TRUE(DiskSpaceLow());
    faults::SetFakeDiskFree(13000 + (1 << 20));
    EXPECT_TRUE(DiskSpaceLow());
    faults::SetFakeDiskFree(13000 + (1 << 20) + 1);
    EXPECT_FALSE(DiskSpaceLow());
    // A record count equal to the free bytes was the old test's only case.
    faults::SetFakeDiskFree(1000);
    EXPECT_TRUE(DiskSpaceLow());
}

TEST_F(ShellParts, DispatchTableReachesHandlersAndThePlaceholder) {
    OpenMenuFile();
    // A command of a subsystem not built yet: logged, said in the strip.
    CurrentCommand = 1709;
    EXPECT_EQ(CommandHandlerOf(1709), &CommandNotAvailable);
    DispatchCommand(15);
    EXPECT_NE(Log().find("#1709 : "), std::string::npos);
    EXPECT_NE(Log().find("not available yet"), std::string::npos);
    // Codes the loop's table does not name answer with the placeholder too;
    // leaving the drawing workspace says where the user is; 0 is no command.
    EXPECT_EQ(CommandHandlerOf(500), &CommandNotAvailable);
    EXPECT_EQ(CommandHandlerOf(602), &CommandNotAvailable);
    EXPECT_NE(CommandHandlerOf(9998), nullptr);
    EXPECT_NE(CommandHandlerOf(9998), &CommandNotAvailable);
    EXPECT_EQ(CommandHandlerOf(0), nullptr);
    CurrentCommand = 1709;
    DispatchCommand(15);
    EXPECT_NE(Log().find("#1709 : Relief volume: not available yet"), std::string::npos) << Log();
    // A registered handler replaces the placeholder.
    static int calls = 0;
    calls = 0;
    RegisterCommandHandler(3011, 3012, [] { ++calls; });
    CurrentCommand = 3012;
    DispatchCommand(15);
    EXPECT_EQ(calls, 1);
    RegisterCommandHandler(3011, 3012, nullptr);
    // Relief and projection workspaces only with their bit.
    RegisterCommandHandler(9944, 9948, [] { ++calls; });
    RegisterCommandHandler(9915, 9915, [] { ++calls; });
    RegisterCommandHandler(9931, 9931, [] { ++calls; });
    calls = 0;
    for (TCommandCode c : {9944, 9945, 9948, 9915, 9931}) {
        CurrentCommand = c;
        DispatchCommand(0x01);
    }
    EXPECT_EQ(calls, 0);
    for (TCommandCode c : {9944, 9945, 9948, 9915, 9931}) {
        CurrentCommand = c;
        DispatchCommand(15);
    }
    EXPECT_EQ(calls, 5);
    RegisterCommandHandler(9915, 9948, nullptr);
}

TEST(ReadCommandHelpers, RepeatableCommands) {
    for (TCommandCode c : {69, 84, 93, 101, 105, 107, 114, 116, 121, 611, 613, 618, 633, 635, 651, 653, 1112, 1115})
        EXPECT_TRUE(IsRepeatableCommand(c)) << c;
    for (TCommandCode c : {0, 41, 92, 102, 115, 612, 619, 3011, 9999}) EXPECT_FALSE(IsRepeatableCommand(c)) << c;
}

}  // namespace
}  // namespace quor
