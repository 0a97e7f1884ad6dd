// The job run from the menus in a scripted run of the whole program: a
// rectangle's paths exported to the machine window, and the window's "run
// the job" entry runs it on the ZRK simulator on a pseudo-terminal: the controller traces the
// rectangle at the cut depth, ends lifted with the spindle off, and the
// setup is stored with the machine's last position.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "../toolpath/PathRecordFiles.h"
#include "exchange/ExportImportCommands.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "machine/JobRunCommands.h"
#include "machine/MachineSetupRecord.h"
#include "machine/MachineWindow.h"
#include "machine/ToolChangeCommand.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/ExportScript.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "support/PtyPeer.h"
#include "support/ZrkSim.h"
#include "toolpath/LayerChooserDialog.h"

namespace quor {
namespace {

std::string gJobRunShots;
// What the script does while the job runs.
std::string gJobRunDuring;
// The machine window's entry the script chooses.
i16 gJobRunEntry = 3224;

void StartJobRunFromWindow() {
    test::WriteRecordFile("Layer0.TMP", test::TestMillingBlock({{0, 0}, {40, 0}, {40, 20}, {0, 20}, {0, 0}}));
    CountAllLayerRecords();
    std::array<u8, 51> layers{};
    layers[0] = 1;
    WriteParamRecord(19, layers.data(), 51);
    const TLayerChoiceLayout c = LayoutLayerChoice(7, LayerCount, 4, ScreenWidth, ScreenHeight);
    const i32 ax = (c.actionButton.left + c.actionButton.right) / 2,
              ay = (c.actionButton.top + c.actionButton.bottom) / 2;
    std::string script = "wait 500\nkey Alt+O\nwait 300\n" + test::MenuListEntry(3, 3198) + "wait 500\n" +
                         test::Tap(ax, ay) + "wait 800\n" + test::ExportMenuEntry(kMachineWindowCommand, ax, ay) +
                         "wait 800\n";
    script += test::MenuListEntry(kMachineMenuSet, gJobRunEntry) + gJobRunDuring + "wait 3000\n";
    script += "png " + gJobRunShots + "after-run.png\n";
    script += test::MenuListEntry(kMachineMenuSet, 9900) + "wait 500\nkey Esc\nwait 300\nkey Esc\nwait 500\nquit\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(script));
}

class JobRunProgram : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        peer.MapPort(test::kPeerPort);
        sim.Attach(peer);
        WriteParams(1, 0);
        std::string par = ReadAll(RunPath("QUOR.PAR"));
        const std::size_t at = std::size_t(ParamRecordOffset(22));
        TMachineSetup s;
        std::memcpy(&s, par.data() + at, sizeof s);
        s.MachineType = kMachineZrk;
        s.ToolPlaces = 0;
        s.Com = TComSettings{u8(test::kPeerPort), 9600, 'N', 1, 8, 255, 0};
        for (int a = 0; a < 3; ++a) s.MmPerStep[a] = 0.01f;
        s.ZeroAtConnect = 'N';
        s.FixedSafetyHeight = 'N';
        s.JobOption335 = 'J';
        s.Travel[0] = 300;
        s.Travel[1] = 200;
        s.Travel[2] = 80;
        s.SpindleStation = 3;  // the job's tool is in the spindle
        s.Stations[2].Length = 0;
        s.ToolLengthMode = 3;
        s.SendSpindleSpeeds = 'J';
        s.Option344 = 'N';
        s.LastX = 0;
        s.LastY = 0;
        s.AxisAssign[0] = 'X';
        s.AxisAssign[1] = 'Y';
        s.AxisAssign[2] = 'Z';
        s.ZeroPointIndex = 1;
        s.ZeroPoints[0].X = 10;
        s.ZeroPoints[0].Y = 20;
        s.ZeroPoints[0].Z = 0;
        s.ZeroPoints[0].CentreOnX = 'N';
        s.ZeroPoints[0].CentreOnY = 'N';
        s.JobOption3913 = 'N';
        s.JobOption3914 = 'N';
        WriteJobRepeatFields(s, TJobRepeatFields{});
        std::memcpy(par.data() + at, &s, sizeof s);
        WriteAll(RunPath("QUOR.PAR"), par);
    }
    void TearDown() override {
        peer.SetResponder(nullptr);
        ProgramRun::TearDown();
    }

    test::PtyPeer peer;
    test::ZrkSim sim;
};

TEST_F(JobRunProgram, RectangleRunsOnTheController) {
    gJobRunShots = RunDir();
    gJobRunEntry = 3224;
    gJobRunDuring.clear();
    ShellServices.startWindow = StartJobRunFromWindow;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_TRUE(Exists(RunPath("after-run.png")));
    // Where the controller stood after each move, in steps.
    std::vector<std::array<long, 3>> at;
    long p[3] = {0, 0, 0};
    for (const auto& c : sim.Commands()) {
        std::istringstream in(c);
        std::string word;
        in >> word;
        if (word == "abs") {
            in >> p[0] >> p[1] >> p[2];
        } else if (word == "rel") {
            std::string code;
            long d[3] = {0, 0, 0};
            in >> code >> d[0] >> d[1] >> d[2];
            const unsigned bits = unsigned(std::stoul(code, nullptr, 16));
            for (int i = 0; i < 3; ++i) p[i] += (bits & (4u >> i)) ? -d[i] : d[i];
        } else {
            continue;
        }
        at.push_back({p[0], p[1], p[2]});
    }
    ASSERT_FALSE(at.empty()) << log;
    long deepest = 0;
    for (const auto& q : at) deepest = std::max(deepest, q[2]);
    EXPECT_GT(deepest, 0);
    // The corners at the cut depth: the rectangle on the zero point (10, 20).
    std::vector<std::array<long, 2>> corners;
    for (const auto& q : at)
        if (q[2] == deepest && (corners.empty() || corners.back() != std::array<long, 2>{q[0], q[1]}))
            corners.push_back({q[0], q[1]});
    const std::vector<std::array<long, 2>> want = {{1000, 2000}, {5000, 2000}, {5000, 4000}, {1000, 4000}, {1000, 2000}};
    EXPECT_EQ(corners, want);
    // Lifted, the spindle off, the line ended.
    EXPECT_EQ(sim.Position()[2], 0);
    EXPECT_FALSE(sim.Output(12));
    EXPECT_FALSE(sim.Transmitting());
    // The stored setup knows where the machine stands.
    const std::string par = ReadAll(RunPath("QUOR.PAR"));
    TMachineSetup s;
    std::memcpy(&s, par.data() + std::size_t(ParamRecordOffset(22)), sizeof s);
    EXPECT_NEAR(f32(s.LastX), 10.0f, 0.01f);
    EXPECT_NEAR(f32(s.LastY), 20.0f, 0.01f);
}

// The right button while the job runs, the abort question answered yes:
// the controller ends lifted with the spindle off, short of the cut.
TEST_F(JobRunProgram, StopClickLeavesTheMachineLifted) {
    gJobRunShots = RunDir();
    gJobRunEntry = 3224;
    gJobRunDuring = "wait 1\nclick right 100 200\nanswer yes\n";
    ShellServices.startWindow = StartJobRunFromWindow;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    const std::vector<std::string> commands = sim.Commands();
    ASSERT_FALSE(commands.empty()) << log;
    EXPECT_EQ(commands.back(), "T");
    // Stopped before the rectangle's far corner was reached.
    int feedMoves = 0;
    for (const auto& c : commands) feedMoves += c.rfind("rel ", 0) == 0;
    EXPECT_LT(feedMoves, 4) << log;
    EXPECT_EQ(sim.Position()[2], 0);
    EXPECT_FALSE(sim.Output(12));
    EXPECT_FALSE(sim.Output(13));
    EXPECT_FALSE(sim.Transmitting());
}

// The graphic output entry draws the job and leaves the machine alone: not
// a byte to the controller, and the setup as it was.
TEST_F(JobRunProgram, GraphicOutputTouchesNoMachine) {
    gJobRunShots = RunDir();
    gJobRunEntry = 3226;
    gJobRunDuring.clear();
    const std::string parBefore = ReadAll(RunPath("QUOR.PAR"));
    ShellServices.startWindow = StartJobRunFromWindow;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_NE(log.find("#3226"), std::string::npos) << log;
    EXPECT_TRUE(Exists(RunPath("after-run.png")));
    EXPECT_TRUE(peer.Received().empty()) << log;
    TMachineSetup before, after;
    const std::string par = ReadAll(RunPath("QUOR.PAR"));
    std::memcpy(&before, parBefore.data() + std::size_t(ParamRecordOffset(22)), sizeof before);
    std::memcpy(&after, par.data() + std::size_t(ParamRecordOffset(22)), sizeof after);
    EXPECT_EQ(after.JobOption3913, before.JobOption3913);
    EXPECT_EQ(after.LastX, before.LastX);
}

// The tool change entry: station 2 typed, the change by hand confirmed,
// the probe touches 25 mm down; the stored setup has station 2 in the
// spindle with the measured length.
TEST_F(JobRunProgram, ToolChangeStoresTheMeasuredLength) {
    {
        std::string par = ReadAll(RunPath("QUOR.PAR"));
        const std::size_t at = std::size_t(ParamRecordOffset(22));
        TMachineSetup s;
        std::memcpy(&s, par.data() + at, sizeof s);
        s.ToolChangerPresent = 'N';
        s.ToolLengthMode = 1;
        s.SensorX = 150;
        s.SensorY = 100;
        s.SensorDepth = 10;
        s.ProbeHeight = 40;
        s.Stations[1].Length = 5;
        s.SuctionAtOpen = 'J';
        std::memcpy(par.data() + at, &s, sizeof s);
        WriteAll(RunPath("QUOR.PAR"), par);
    }
    sim.SetProbeCount(2500);
    gJobRunShots = RunDir();
    gJobRunEntry = 3223;
    gJobRunDuring = "wait 300\ntext 2\nkey Enter\nanswer ok\n";
    ShellServices.startWindow = StartJobRunFromWindow;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_NE(log.find("#3223"), std::string::npos) << log;
    int probes = 0;
    for (const auto& c : sim.Commands()) probes += c == "7";
    EXPECT_EQ(probes, 1) << log;
    EXPECT_EQ(sim.Position()[2], 0);
    EXPECT_FALSE(sim.Transmitting());
    TMachineSetup s;
    const std::string par = ReadAll(RunPath("QUOR.PAR"));
    std::memcpy(&s, par.data() + std::size_t(ParamRecordOffset(22)), sizeof s);
    EXPECT_EQ(i16(s.SpindleStation), 2);
    EXPECT_NEAR(f32(s.Stations[1].Length), 15.0f, 0.01f);
    EXPECT_NEAR(f32(s.LastX), 150.0f, 0.01f);
    EXPECT_EQ(s.SuctionAtOpen, 'J');  // off only while the tool changed
}

}  // namespace
}  // namespace quor
