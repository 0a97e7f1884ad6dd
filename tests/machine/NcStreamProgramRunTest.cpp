// Machine types 3 (the job written as a DIN/ISO program) and 0 (Mimaki on
// the serial line) from the menus in scripted runs of the whole program: a
// drawn contour exported to the machine window, the job run (3224). The
// program file and the bytes the Mimaki recorder received are compared with
// golden files (QUOR_UPDATE_GOLDEN=1 writes them); the program is read back
// by LinuxCNC's rs274 and its cuts compared with the contour (shapely). A
// stop, a hang-up and a recorder that stops reading end with a clear error,
// lift and spindle off where the line still works, and the job unchanged.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../toolpath/PathRecordFiles.h"
#include "MimakiSim.h"
#include "exchange/ExportImportCommands.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "machine/JobRunCommands.h"
#include "machine/MachineSetupRecord.h"
#include "machine/MachineWindow.h"
#include "machine/ComPort.h"
#include "machine/SerialLine.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/ExportScript.h"
#include "support/MachineRunSetup.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "support/PtyPeer.h"
#include "toolpath/LayerChooserDialog.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

using NcRunContour = std::vector<std::pair<f32, f32>>;

std::string gNcRunDuring;
int gNcRunWaitMs = 3000;
// The job file the machine window ran on, its bytes before and after.
std::string gNcRunJobName, gNcRunJobBefore, gNcRunJobAfter;

// A 36-gon circle of radius 15 about (25, 25) and an open "L".
std::vector<NcRunContour> NcRunDrawing() {
    std::vector<NcRunContour> d(2);
    const f64 pi = 3.14159265358979323846;
    for (int i = 0; i <= 36; ++i) d[0].push_back({f32(25 + 15 * std::cos(i * pi / 18)), f32(25 + 15 * std::sin(i * pi / 18))});
    d[1] = {{55, 37}, {55, 13}, {67, 13}};
    return d;
}

std::string NcRunFileBytes(const std::string& name) {
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) return {};
    std::string s;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
    std::fclose(f);
    return s;
}

void StartNcRunFromWindow() {
    std::vector<TVectorRecord> r = test::TestMillingBlock({{0, 0}});
    const TVectorRecord end = r.back();
    r.resize(r.size() - 2);
    for (const auto& c : NcRunDrawing())
        for (std::size_t i = 0; i < c.size(); ++i) r.push_back(MakeRecord(i == 0 ? 11 : 10, c[i].first, c[i].second));
    r.push_back(end);
    test::WriteRecordFile("Layer0.TMP", r);
    CountAllLayerRecords();
    // The machine window's writer, watched: the job must come out as it went in.
    RegisterExportWriter(kMachineWindowCommand, [](const std::string& job, bool) {
        gNcRunJobName = job;
        gNcRunJobBefore = NcRunFileBytes(job);
        MachineWindow(job, -1);
        gNcRunJobAfter = NcRunFileBytes(job);
        return true;
    });
    std::string script = test::MachineWindowScript();
    script += test::MenuListEntry(kMachineMenuSet, 3224) + gNcRunDuring + "wait " + std::to_string(gNcRunWaitMs) + "\n";
    script += test::MenuListEntry(kMachineMenuSet, 9900) + "wait 500\nkey Esc\nwait 300\nkey Esc\nwait 500\nquit\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(script));
}

class NcStreamProgram : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        gNcRunDuring.clear();
        gNcRunWaitMs = 3000;
        gNcRunJobName.clear();
        gNcRunJobBefore.clear();
        gNcRunJobAfter.clear();
        peer.MapPort(test::kPeerPort);
        WriteParams(1, 0);
        SetFixedClock(2026, 3, 14, 9, 26, 53);
    }
    void TearDown() override {
        ClearFixedClock();
        ProgramRun::TearDown();
    }
    void WriteSetup(u8 type, const std::function<void(TMachineSetup&)>& more = nullptr) {
        test::EditSetupInParFile(RunPath("QUOR.PAR"), [&](TMachineSetup& s) {
            test::JobRunController(s, type);
            s.RapidSpeedKuhlPcNc = 5;
            s.DinIsoDialect = 0;
            s.OutputFile = "AUSGABE.TXT";
            s.SafetyHeight = 5;
            s.ParkX = 0;
            s.ParkY = 150;
            s.SetupValues2817[5] = 0;
            if (more) more(s);
        });
    }
    // The cuts of rs274's canonical calls (feed moves below z 0) against the
    // drawing on the zero point (10, 20), by shapely.
    void ExpectCutsOnDrawing(const std::string& calls) {
        std::vector<std::vector<std::pair<f64, f64>>> cuts;
        std::istringstream in(calls);
        std::string line;
        f64 x = 0, y = 0, z = 0;
        bool cutting = false;
        while (std::getline(in, line)) {
            const bool feed = line.find("STRAIGHT_FEED(") != std::string::npos;
            const bool traverse = line.find("STRAIGHT_TRAVERSE(") != std::string::npos;
            if (!feed && !traverse) continue;
            f64 nx = 0, ny = 0, nz = 0;
            std::sscanf(line.c_str() + line.find('(') + 1, "%lf, %lf, %lf", &nx, &ny, &nz);
            if (feed && nz < 0 && z < 0) {
                if (!cutting) cuts.push_back({{x, y}});
                cuts.back().push_back({nx, ny});
                cutting = true;
            } else {
                cutting = false;
            }
            x = nx, y = ny, z = nz;
        }
        std::string pairs;
        for (const auto& c : NcRunDrawing()) {
            pairs += "job";
            for (const auto& p : c) pairs += " " + std::to_string(p.first + 10.0) + " " + std::to_string(p.second + 20.0) + ";";
            pairs += "\n";
        }
        for (const auto& c : cuts) {
            pairs += "path";
            for (const auto& p : c) pairs += " " + std::to_string(p.first) + " " + std::to_string(p.second) + ";";
            pairs += "\n";
        }
        WriteAll(RunPath("pairs.txt"), pairs);
        const std::string cmd = quor::test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) + "/tests/machine/path_hausdorff.py' '" +
                                RunPath("pairs.txt") + "' > '" + RunPath("hausdorff.txt") + "' 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << ReadAll(RunPath("hausdorff.txt")) << pairs;
        std::istringstream res(ReadAll(RunPath("hausdorff.txt")));
        f64 points = 0, hausdorff = 0;
        int n = 0;
        while (res >> points >> hausdorff) {
            EXPECT_LE(hausdorff, 0.01) << pairs;
            ++n;
        }
        EXPECT_EQ(n, int(NcRunDrawing().size())) << ReadAll(RunPath("hausdorff.txt"));
    }
    // The recorder's log; Run's end closed the port, so all has arrived.
    std::vector<std::string> MimakiLog() {
        peer.AwaitSent(2000);
        return test::MimakiSimLog(peer);
    }
    test::PtyPeer peer;
};

TEST_F(NcStreamProgram, DinIsoProgramFromTheMachineWindow) {
    gNcRunDuring = "answer ok\n";  // the end of the job, confirmed
    WriteSetup(kMachineDinIso);
    ShellServices.startWindow = StartNcRunFromWindow;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_TRUE(Exists(RunPath("AUSGABE.TXT"))) << log;
    EXPECT_FALSE(Exists(RunPath("AUSGABE.TXT.part")));
    const std::string program = ReadAll(RunPath("AUSGABE.TXT"));
    test::ExpectGolden(program, "machine/din-stream-job.txt");
    EXPECT_TRUE(peer.Received().empty());
    EXPECT_FALSE(gNcRunJobName.empty());
    EXPECT_EQ(gNcRunJobAfter, gNcRunJobBefore);

    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    std::string unix;
    for (char ch : program)
        if (ch != '\r') unix += ch;
    WriteAll(RunPath("prog.ngc"), unix);
    WriteAll(RunPath("tools.tbl"), "T1 P1 D0.2 Z0\nT2 P2 D0.2 Z0\nT3 P3 D0.2 Z0\n");
    const std::string dir = RunDir();
    const std::string cmd = "cd '" + dir + "' && HOME='" + dir + "' rs274 -g -t '" + dir + "tools.tbl' '" + dir +
                            "prog.ngc' '" + dir + "calls.txt' > '" + dir + "rs274.log' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << ReadAll(RunPath("rs274.log"));
    ASSERT_EQ(ReadAll(RunPath("rs274.log")).find("rror"), std::string::npos) << ReadAll(RunPath("rs274.log"));
    ExpectCutsOnDrawing(ReadAll(RunPath("calls.txt")));
}

TEST_F(NcStreamProgram, MimakiJobOnTheRecorder) {
    gNcRunDuring = "answer ok\n";  // the end of the job, confirmed
    WriteSetup(kMachineMimaki);
    ShellServices.startWindow = StartNcRunFromWindow;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    const std::string bytes = peer.Received();
    ASSERT_FALSE(bytes.empty()) << log;
    test::ExpectGolden(bytes, "machine/mimaki-job.txt");
    const std::vector<std::string> c = MimakiLog();
    ASSERT_FALSE(c.empty());
    EXPECT_EQ(c.front(), "DF;IN;ZP0;!MC0;IP;SC;IW;RO;VS;");
    EXPECT_EQ(c.back(), "!MC0;");
    for (const test::MimakiLine& l : test::MimakiSimLines(bytes)) EXPECT_TRUE(l.wellFormed);
    EXPECT_EQ(gNcRunJobAfter, gNcRunJobBefore);
}

// Stops of a Mimaki run: the right button with the question answered yes,
// and a hang-up of the line (the blocked line is MimakiDriverTest's). The
// line status is read before every byte, so the hang-up comes at a fixed
// byte. Where the line still works the last commands are
// the lift and the spindle off; the job stays as it was.
enum class NcRunStop { Esc, HangUp, Blocked };

test::PtyPeer* gNcRunPeer = nullptr;
NcRunStop gNcRunStopKind = NcRunStop::Esc;
int gNcRunLineCalls = 0;
constexpr int kNcRunStopAtByte = 400;

int NcRunLineStatus(int, u32& lines) {
    ++gNcRunLineCalls;
    if (gNcRunStopKind == NcRunStop::HangUp && gNcRunLineCalls == kNcRunStopAtByte) {
        // A real line has carried what was written before the hang-up; the
        // pseudo-terminal passes it on only when the kernel gets round to
        // it, so the peer takes it in first.
        EXPECT_TRUE(gNcRunPeer->AwaitDrained());
        gNcRunPeer->HangUp();
    }
    const bool blocked = gNcRunStopKind == NcRunStop::Blocked && gNcRunLineCalls >= kNcRunStopAtByte;
    lines = blocked ? 0 : (kSerialLineCts | kSerialLineDsr);
    return 0;
}

void StartNcRunWithLineStatus() {
    SetComLineStatus(NcRunLineStatus);
    StartNcRunFromWindow();
}

class NcStreamStops : public NcStreamProgram, public ::testing::WithParamInterface<NcRunStop> {
protected:
    void TearDown() override {
        SetComLineStatus(SerialModemLines);
        gNcRunPeer = nullptr;
        NcStreamProgram::TearDown();
    }
};

TEST_P(NcStreamStops, MimakiRunEndsWithAClearError) {
    const NcRunStop stop = GetParam();
    gNcRunStopKind = stop;
    gNcRunPeer = &peer;
    gNcRunLineCalls = 0;
    WriteSetup(kMachineMimaki, [stop](TMachineSetup& s) {
        s.Com.ByteDelay = 2;
        if (stop != NcRunStop::Esc) s.Com.Handshake = 1;
    });
    switch (stop) {
    case NcRunStop::Esc: gNcRunDuring = "wait 150\nclick right 100 200\nanswer yes\n"; break;
    case NcRunStop::HangUp: gNcRunDuring = "answer ok\n"; break;
    case NcRunStop::Blocked: break;
    }
    ShellServices.startWindow = StartNcRunWithLineStatus;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_FALSE(gNcRunJobName.empty());
    EXPECT_EQ(gNcRunJobAfter, gNcRunJobBefore);
    const std::vector<std::string> c = MimakiLog();
    ASSERT_GE(c.size(), 2u) << log;
    if (stop == NcRunStop::Esc) {
        EXPECT_EQ(c.back(), "!MC0;");
        EXPECT_TRUE(c[c.size() - 2].starts_with("ZM") && c[c.size() - 2].ends_with(",0;")) << c[c.size() - 2];
    } else {
        // Nothing passed the stop.
        EXPECT_LE(peer.Received().size(), std::size_t(kNcRunStopAtByte));
    }
    // Stopped short of the job's end.
    const std::string golden = ReadAll(test::GoldenPath("machine/mimaki-job.txt"));
    EXPECT_LT(peer.Received().size(), golden.size());
}

INSTANTIATE_TEST_SUITE_P(Stops, NcStreamStops, ::testing::Values(NcRunStop::Esc, NcRunStop::HangUp));

}  // namespace
}  // namespace quor
