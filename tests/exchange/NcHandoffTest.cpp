// The hand-off to a control program, with a fake program (a shell script
// that logs its arguments, its working folder and the NC file's size and
// checksum as it starts): every route as one table, the paths spelt with
// blanks and shell characters, a failed write, and the NC file against a
// direct write of the job.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../nc/DinIsoJob.h"
#include "../nc/Record14.h"
#include "exchange/DxfExport.h"
#include "exchange/ExportImportCommands.h"
#include "exchange/ExportSettings.h"
#include "exchange/NcHandoffCommand.h"
#include "exchange/PlotterOutputCommands.h"
#include "exchange/PlotterSettings.h"
#include "foundation/base/CamState.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "nc/DinIsoWriter.h"
#include "nc/NcOutput.h"
#include "platform/PascalFile.h"
#include "platform/Process.h"
#include "support/Fixture.h"
#include "support/Recorders.h"

namespace quor {
namespace {

namespace fs = std::filesystem;

constexpr const char* kJob = "VekAR1.TMP";

// Runs the program to its end, so that its log is complete when the
// hand-off returns.
bool StartAndWait(const std::vector<std::string>& argv, const std::string& dir) {
    const i32 pid = StartProcessIn(argv, dir);
    i32 code = 0;
    return pid != 0 && WaitProcess(pid, code);
}

class HandoffTest : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        SetFixedClock(2026, 3, 14, 9, 26, 53);
        NewParamBlock();
        ResetParamsToDefaults();
        OpenMessageFile();
        NcWriterServices.programTitle = [] { return std::string("QUOR"); };
        NcWriterServices.versionText = [] { return std::string("1.0"); };
        NcWriterServices.editHeaderLines = [](const std::string&, TNcHeaderLines&) {};
        NcWriterServices.pause = [](i32) {};
        NcWriterServices.redrawView = [](const std::string&) {};
        HandoffStart = StartAndWait;
        progDir_ = RunDir() + "ctl dir;$(id) 'q\"/";
        ncDir_ = RunDir() + "nc $(id);x/";
        fs::create_directories(progDir_);
        fs::create_directories(ncDir_);
        program_ = progDir_ + "fake ctl.sh";
        WriteAll(program_,
                 "#!/bin/sh\n"
                 "{ printf 'pwd=%s\\n' \"$(pwd)\"\n"
                 "  for a in \"$@\"; do printf 'arg=%s\\n' \"$a\"; done\n"
                 "  if [ -f \"$FAKE_NC\" ]; then printf 'size=%s\\n' \"$(wc -c < \"$FAKE_NC\")\";\n"
                 "  else echo 'size=none'; fi; } >> \"$FAKE_LOG\"\n");
        chmod(program_.c_str(), 0755);
        setenv("FAKE_LOG", RunPath("calls.log").c_str(), 1);
        WriteAll(RunPath(kJob), test::RecordBytes(test::DinIsoJob()));
    }
    void TearDown() override {
        faults::ClearFaults();
        ClearFixedClock();
        unsetenv("FAKE_NC");
        unsetenv("FAKE_LOG");
        RunDirTest::TearDown();
    }
    static std::string Sys(const std::string& os) { return sys::FromOsPath(os); }
    std::string progDir_, ncDir_, program_;
};

// Each route: what it needs, where it writes, what it starts.
TEST_F(HandoffTest, EveryRoute) {
    const std::string nc = ncDir_ + "part one.NC";
    struct Row {
        int route;
        TDinIsoDialect dialect;  // -1: writes nothing
        std::string ncFile;      // where the program goes
        std::string log;         // the fake program's log; empty: not started
        bool plotter = false;    // an HP-GL plotter job instead of DIN/ISO
        bool dxf = false;        // a DXF file with the stored DXF settings
    };
    const std::string wpc = progDir_ + "WINPCNC.TMP";
    const std::vector<Row> rows = {
        {1, 9, nc, "pwd=" + ncDir_.substr(0, ncDir_.size() - 1) + "\narg=part one.NC\nsize="},
        {2, 50, nc, "pwd=" + RunDir().substr(0, RunDir().size() - 1) + "\narg=" + nc + "\nsize="},
        {3, 9, nc, "pwd=" + RunDir().substr(0, RunDir().size() - 1) + "\narg=" + nc + "\narg=/RESTORE\nsize="},
        // Started before the file is written: it watches its own job file.
        {4, 58, wpc, "pwd=" + RunDir().substr(0, RunDir().size() - 1) + "\nsize=none\n"},
        {5, 0, wpc, "pwd=" + RunDir().substr(0, RunDir().size() - 1) + "\nsize=none\n", true},
        {6, 115, RunDir() + "kinetic.nc", ""},
        {7, 86, RunDir() + "mach3 job.tap", ""},
        {8, 0, nc, "pwd=" + RunDir().substr(0, RunDir().size() - 1) + "\nsize=", false, true},
        {9, 0, nc, "pwd=" + RunDir().substr(0, RunDir().size() - 1) + "\nsize=", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("route " + std::to_string(r.route));
        TDinIsoSettings s = test::StoredRecord14();
        s.HandoffRoute = i16(r.route);
        s.CurrentDialect = 3;
        s.HandoffNcFile = Sys(nc);
        s.IselEditascPath = Sys(program_);
        s.CharlyRobotPath = Sys(program_);
        s.IselRemotePath = Sys(program_);
        s.WinPcNcPath = Sys(program_);
        s.LaserProgramPath = Sys(program_);
        s.KineticNcPath = Sys(RunDir() + "kinetic.nc");
        s.Mach3Path = Sys(RunDir() + "mach3 job.tap");
        test::StoreRecord14(s);
        std::remove(RunPath("calls.log").c_str());
        for (const std::string& f : {nc, wpc, RunDir() + "kinetic.nc", RunDir() + "mach3 job.tap"}) fs::remove(f);
        setenv("FAKE_NC", r.ncFile.c_str(), 1);
        CamError = 0;
        const bool wrote = HandOffNcFile(kJob);
        EXPECT_EQ(wrote, r.dialect >= 0);
        EXPECT_EQ(+test::StoredRecord14().CurrentDialect, r.dialect >= 0 && !r.plotter && !r.dxf ? r.dialect : 3);
        const std::string log = Exists(RunPath("calls.log")) ? ReadAll(RunPath("calls.log")) : std::string();
        EXPECT_EQ(log.substr(0, r.log.size()), r.log);
        if (r.log.empty()) {
            EXPECT_EQ(log, "");
        }
        if (r.dialect < 0) {
            EXPECT_FALSE(Exists(nc));
            continue;
        }
        ASSERT_TRUE(Exists(r.ncFile));
        // Those started after the write see the whole file.
        if (r.route <= 3) {
            EXPECT_NE(log.find("size=" + std::to_string(fs::file_size(r.ncFile)) + "\n"), std::string::npos);
        }
        if (r.route >= 8) {
            // Started once, without arguments, after the whole file was written.
            EXPECT_EQ(log, r.log + std::to_string(fs::file_size(r.ncFile)) + "\n");
        }
        if (r.dxf) {
            ASSERT_TRUE(ExportDxfWithSettings(kJob, "DIRECT.DXF"));
            EXPECT_EQ(ReadAll(r.ncFile), ReadAll(RunPath("DIRECT.DXF")));
            EXPECT_NE(ReadAll(r.ncFile).find("LINE"), std::string::npos);
            continue;
        }
        if (r.plotter) {
            // The plotter output's HP-GL, as a direct write gives it.
            ASSERT_TRUE(WritePlotterJob(kJob, "DIRECT.PLT", -1));
            EXPECT_EQ(ReadAll(r.ncFile), ReadAll(RunPath("DIRECT.PLT")));
            if (r.route == 9) {
                EXPECT_NE(log.find("size=" + std::to_string(fs::file_size(r.ncFile)) + "\n"), std::string::npos);
            }
            continue;
        }
        // The file a direct write of the job gives, byte for byte.
        std::string name;
        FileNamePart(Sys(r.ncFile), 'N', name);
        WriteDinIsoProgram(kJob, "DIRECT.NC", name, true, r.dialect);
        EXPECT_EQ(ReadAll(r.ncFile), ReadAll(RunPath("DIRECT.NC")));
        EXPECT_FALSE(Exists(r.ncFile + ".part"));
    }
}

// Route 2's dialect 50 is read by LinuxCNC's interpreter without error.
TEST_F(HandoffTest, RouteTwoProgramPassesRs274) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0);
    TDinIsoSettings s = test::StoredRecord14();
    s.HandoffRoute = 2;
    s.HandoffNcFile = Sys(ncDir_ + "r2.NC");
    s.CharlyRobotPath = Sys(program_);
    test::StoreRecord14(s);
    ASSERT_TRUE(HandOffNcFile(kJob));
    std::string calls;
    EXPECT_TRUE(test::InterpretWithRs274(RunDir(), "G90.1\n" + ReadAll(ncDir_ + "r2.NC") + "M2\n",
                                         "T1 P1 D1.0 Z0 ;a\nT3 P3 D1.0 Z0 ;b\n", calls))
        << ReadAll(RunPath("rs274.log"));
}

// Requirements unmet: box 3117, nothing written or started, record 14 kept.
// With the marker file beside it, route 4 starts nothing.
TEST_F(HandoffTest, MissingProgramAndMarkerFile) {
    const std::string nc = ncDir_ + "p.NC";
    for (int route : {1, 2, 3, 4, 6, 7}) {
        SCOPED_TRACE(route);
        TDinIsoSettings s = test::StoredRecord14();
        s.HandoffRoute = i16(route);
        s.HandoffNcFile = Sys(nc);
        for (auto* p : {&s.IselEditascPath, &s.CharlyRobotPath, &s.IselRemotePath, &s.WinPcNcPath}) *p = Sys(RunDir() + "none");
        s.KineticNcPath = ShortString<255>();
        s.Mach3Path = ShortString<255>();
        test::StoreRecord14(s);
        const TDinIsoSettings before = test::StoredRecord14();
        test::BoxRecorder boxes;
        EXPECT_FALSE(HandOffNcFile(kJob));
        ASSERT_EQ(boxes.Texts().size(), 1u);
        EXPECT_NE(boxes.Texts()[0].find(MessageText(kMsgHandoffNotSetUp, -39)), std::string::npos);
        const TDinIsoSettings after = test::StoredRecord14();
        EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
        EXPECT_FALSE(Exists(nc));
    }
    TDinIsoSettings s = test::StoredRecord14();
    s.HandoffRoute = 4;
    s.WinPcNcPath = Sys(program_);
    test::StoreRecord14(s);
    WriteAll(progDir_ + "WinPCNC.fil", "");
    std::remove(RunPath("calls.log").c_str());
    EXPECT_TRUE(HandOffNcFile(kJob));
    EXPECT_TRUE(Exists(progDir_ + "WINPCNC.TMP"));
    EXPECT_FALSE(Exists(RunPath("calls.log")));
}

// A write that fails keeps the old NC file, starts nothing and leaves the
// stored dialect; route 1 without an NC path takes the default and keeps it.
TEST_F(HandoffTest, FailedWriteKeepsTheOldFile) {
    const std::string nc = ncDir_ + "old.NC";
    WriteAll(nc, "OLD PROGRAM\n");
    TDinIsoSettings s = test::StoredRecord14();
    s.HandoffRoute = 2;
    s.CurrentDialect = 3;
    s.HandoffNcFile = Sys(nc);
    s.CharlyRobotPath = Sys(program_);
    test::StoreRecord14(s);
    faults::FailOperation("old.NC.part", 1, ENOSPC, faults::Op::Write, 1000);
    std::remove(RunPath("calls.log").c_str());
    EXPECT_FALSE(HandOffNcFile(kJob));
    EXPECT_EQ(ReadAll(nc), "OLD PROGRAM\n");
    EXPECT_FALSE(Exists(nc + ".part"));
    EXPECT_FALSE(Exists(RunPath("calls.log")));
    EXPECT_EQ(+test::StoredRecord14().CurrentDialect, 3);
    faults::ClearFaults();

    s.HandoffRoute = 1;
    s.HandoffNcFile = ShortString<255>();
    s.IselEditascPath = Sys(RunDir() + "none");
    test::StoreRecord14(s);
    test::BoxRecorder boxes;
    EXPECT_FALSE(HandOffNcFile(kJob));
    s.IselEditascPath = Sys(program_);
    test::StoreRecord14(s);
    EXPECT_EQ(PlanHandoff(s, 1).ncFile, kIselDefaultNcFile);
}

// Routes 5, 8 and 9 with a stored serial or printer plotter route, and
// with a write that fails: the job goes into the NC file or nowhere, the
// old file stays on a failure and the program is started only after a
// whole write.
TEST_F(HandoffTest, PlotterAndDxfRoutesWriteTheFileOrNothing) {
    const std::string nc = ncDir_ + "laser job.NC";
    const std::string wpc = progDir_ + "WINPCNC.TMP";
    struct Row {
        int route;
        char plotterRoute;  // stored in the plotter settings
        bool writeFails;
    };
    const std::vector<Row> rows = {
        {5, 'N', false}, {5, 'D', false}, {9, 'N', false}, {9, 'D', false}, {8, 'N', false},
        {5, 'J', true},  {8, 'J', true},  {9, 'J', true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("route " + std::to_string(r.route) + " plotter route " + r.plotterRoute +
                     (r.writeFails ? " failing" : ""));
        TDinIsoSettings s = test::StoredRecord14();
        s.HandoffRoute = i16(r.route);
        s.CurrentDialect = 3;
        s.HandoffNcFile = Sys(nc);
        s.WinPcNcPath = Sys(program_);
        s.LaserProgramPath = Sys(program_);
        test::StoreRecord14(s);
        TPlotterSettings ps{};
        ReadPlotterSettings(ps);
        ps.Route = r.plotterRoute;
        WritePlotterSettings(ps);
        const std::string target = r.route == 5 ? wpc : nc;
        WriteAll(target, "OLD JOB\n");
        std::remove(RunPath("calls.log").c_str());
        setenv("FAKE_NC", target.c_str(), 1);
        if (r.writeFails) faults::FailOperation(fs::path(target).filename().string() + ".part", 1, ENOSPC, faults::Op::Write, 1000);
        test::BoxRecorder boxes;
        CamError = 0;
        const bool wrote = HandOffNcFile(kJob);
        faults::ClearFaults();
        EXPECT_EQ(wrote, !r.writeFails);
        EXPECT_EQ(+test::StoredRecord14().CurrentDialect, 3);
        EXPECT_FALSE(Exists(target + ".part"));
        const std::string log = Exists(RunPath("calls.log")) ? ReadAll(RunPath("calls.log")) : std::string();
        const std::string body = ReadAll(target);
        if (r.writeFails) {
            EXPECT_EQ(body, "OLD JOB\n");
            // Route 5's program was started before the write, as it always is.
            if (r.route == 5) {
                EXPECT_NE(log.find("size=8\n"), std::string::npos) << log;
            } else {
                EXPECT_EQ(log, "");
            }
            continue;
        }
        EXPECT_NE(body, "OLD JOB\n");
        EXPECT_EQ(body.rfind(r.route == 8 ? "  0\r\nSECTION" : "IN;", 0), 0u) << body.substr(0, 40);
        if (r.route != 5) {
            EXPECT_EQ(log, "pwd=" + RunDir().substr(0, RunDir().size() - 1) + "\nsize=" + std::to_string(body.size()) + "\n");
        }
    }
}

// Route 0 repeats the last export format with the direct flag; a hand-off
// code first (a damaged record) counts as none and does not run itself.
TEST_F(HandoffTest, RouteZeroRepeatsTheLastFormat) {
    static std::vector<std::string> seen;
    seen.clear();
    ClearExchangeFormats();
    RegisterExportWriter(3104, [](const std::string& job, bool direct) {
        seen.push_back(job + (direct ? " direct" : ""));
        return true;
    });
    RegisterExportWriter(3107, [](const std::string& job, bool direct) {
        seen.push_back("din " + job + (direct ? " direct" : ""));
        return true;
    });
    RegisterExportWriter(kHandOffCommand, [](const std::string& job, bool) { return HandOffNcFile(job); });
    TDinIsoSettings s = test::StoredRecord14();
    s.HandoffRoute = 0;
    test::StoreRecord14(s);
    EXPECT_TRUE(HandOffRouteIsDirect());
    const struct {
        TFormatFavourites favs;
        std::vector<std::string> seen;
    } cases[] = {
        {{3107, 3104, 0}, {"din VekAR1.TMP direct"}},
        {{3104, 3107, 0}, {"VekAR1.TMP"}},
        {{3113, 3107, 0}, {}},
    };
    for (const auto& c : cases) {
        seen.clear();
        WriteExportFavourites(c.favs);
        CurrentCommand = kHandOffCommand;
        ExportImportDispatch(kJob, false);
        EXPECT_EQ(seen, c.seen);
    }
}

}  // namespace
}  // namespace quor
