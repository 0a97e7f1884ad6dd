// The vhf and Kuhlmann controllers from the menus in scripted runs of the
// whole program: a drawing with a circle and text strokes exported to the
// machine window, the job run (3224) on the simulators on a pseudo-terminal
// (or, with port 0, into MKontr_vhf.DAT). The bytes the controllers
// received are compared with golden files (QUOR_UPDATE_GOLDEN=1 writes
// them), the vhf path rebuilt from them with the drawing, and the Kuhlmann
// tool-length probe with the simulator's surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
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
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/ExportScript.h"
#include "support/MachineRunSetup.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "support/PtyPeer.h"
#include "support/TextControllerSims.h"
#include "toolpath/LayerChooserDialog.h"

namespace quor {
namespace {

using TextRunContour = std::vector<std::pair<f32, f32>>;

std::string gTextRunShots;
// Virtual time the script gives the run before it leaves the window.
int gTextRunWaitMs = 3000;
// What the script does while the job runs.
std::string gTextRunDuring;

// A 72-gon circle of radius 15 about (25, 25) and the strokes of an "S"
// (two arcs) and an "L".
std::vector<TextRunContour> TextRunDrawing() {
    std::vector<TextRunContour> d(3);
    const f64 pi = 3.14159265358979323846;
    for (int i = 0; i <= 72; ++i) d[0].push_back({f32(25 + 15 * std::cos(i * pi / 36)), f32(25 + 15 * std::sin(i * pi / 36))});
    for (int i = 0; i <= 54; ++i) {
        const f64 a = i * 5 * pi / 180;
        d[1].push_back({f32(60 + 6 * std::cos(a)), f32(31 + 6 * std::sin(a))});
    }
    for (int i = 1; i <= 54; ++i) {
        const f64 a = (90 - i * 5) * pi / 180;
        d[1].push_back({f32(60 + 6 * std::cos(a)), f32(19 + 6 * std::sin(a))});
    }
    d[2] = {{75, 37}, {75, 13}, {87, 13}};
    return d;
}

std::vector<TVectorRecord> TextRunBlock(const std::vector<TextRunContour>& contours) {
    std::vector<TVectorRecord> r = test::TestMillingBlock({{0, 0}});
    const TVectorRecord end = r.back();
    r.resize(r.size() - 2);  // the block's own single point and its end
    for (const auto& c : contours)
        for (std::size_t i = 0; i < c.size(); ++i) r.push_back(MakeRecord(i == 0 ? 11 : 10, c[i].first, c[i].second));
    r.push_back(end);
    return r;
}

void StartTextRunFromWindow() {
    test::WriteRecordFile("Layer0.TMP", TextRunBlock(TextRunDrawing()));
    CountAllLayerRecords();
    std::string script = test::MachineWindowScript();
    script += test::MenuListEntry(kMachineMenuSet, 3224) + gTextRunDuring + "wait " + std::to_string(gTextRunWaitMs) +
              "\n";
    script += "png " + gTextRunShots + "after-run.png\n";
    script += test::MenuListEntry(kMachineMenuSet, 9900) + "wait 500\nkey Esc\nwait 300\nkey Esc\nwait 500\nquit\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(script));
}

class TextControllerProgram : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        gTextRunDuring.clear();
        gTextRunWaitMs = 3000;
        peer.MapPort(test::kPeerPort);
        WriteParams(1, 0);
    }
    void TearDown() override {
        peer.SetResponder(nullptr);
        ProgramRun::TearDown();
    }
    // The setup of the run: the type on port (0: the command file), the
    // arc tolerance 0.02 mm.
    void WriteSetup(u8 type, u8 port, const std::function<void(TMachineSetup&)>& more = nullptr) {
        test::EditSetupInParFile(RunPath("QUOR.PAR"), [&](TMachineSetup& s) {
            test::JobRunController(s, type, port);
            s.RapidSpeedKuhlPcNc = 5;
            s.KuhlStopAtClose = 'N';
            s.KuhlReference = "111111111111111";
            if (more) more(s);
        });
        std::string par = ReadAll(RunPath("QUOR.PAR"));
        const f32 tol = 0.02f;
        std::memcpy(par.data() + std::size_t(ParamRecordOffset(0)) + 27, &tol, sizeof tol);
        WriteAll(RunPath("QUOR.PAR"), par);
    }
    // The cut path against the drawing placed on the zero point (10, 20):
    // every drawing point within the tolerance and rounding of the path.
    void ExpectPathMatchesDrawing(const test::SimCuts& cuts) {
        const std::vector<TextRunContour> d = TextRunDrawing();
        ASSERT_EQ(cuts.size(), d.size());
        for (std::size_t k = 0; k < d.size(); ++k) {
            for (const auto& p : d[k]) {
                f64 best = 1e9;
                const auto& c = cuts[k];
                for (std::size_t i = 0; i + 1 < c.size(); ++i) {
                    const f64 ax = c[i].x, ay = c[i].y, bx = c[i + 1].x, by = c[i + 1].y;
                    const f64 px = p.first + 10.0, py = p.second + 20.0;
                    const f64 l2 = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
                    const f64 t = l2 > 0 ? std::clamp(((px - ax) * (bx - ax) + (py - ay) * (by - ay)) / l2, 0.0, 1.0) : 0.0;
                    best = std::min(best, std::hypot(ax + t * (bx - ax) - px, ay + t * (by - ay) - py));
                }
                EXPECT_LE(best, 0.02 + 0.01) << k;
            }
        }
    }

    test::PtyPeer peer;
};

TEST_F(TextControllerProgram, VhfJobOnTheControllerAndIntoTheCommandFile) {
    // On the port: the bytes as the golden file holds them, VHF.DEV first.
    WriteSetup(kMachineVhf, u8(test::kPeerPort));
    WriteAll(RunPath("VHF.DEV"), "{vhf cnc750 set-up}\r\nIN;\r\n");
    test::VhfSim sim;
    sim.Attach(peer);
    gTextRunShots = RunDir();
    gTextRunDuring = "answer ok\n";  // the end of the job, confirmed
    ShellServices.startWindow = StartTextRunFromWindow;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    const std::string bytes = peer.Received();
    ASSERT_FALSE(bytes.empty()) << log;
    test::ExpectGolden(bytes, "machine/vhf_job.txt");
    const std::vector<std::string> commands = test::VhfSimCommands(bytes);
    int arcs = 0;
    for (const auto& c : commands) arcs += c.rfind("AA", 0) == 0;
    EXPECT_GE(arcs, 3);
    EXPECT_EQ(commands.back(), "RM0");  // the spindle stops after the last cut and lift
    ExpectPathMatchesDrawing(test::VhfSimRebuild(commands, 0.01, 0.01, 0.01));
}

// The right button while the job runs, the abort question answered yes:
// the run's last commands are the end of the cut, the lift and the spindle
// stop, every command whole.
TEST_F(TextControllerProgram, VhfStopClickEndsLiftedWithSpindleOff) {
    // 2 ms before every byte: the run takes virtual time, so the click
    // comes while it runs.
    WriteSetup(kMachineVhf, u8(test::kPeerPort), [](TMachineSetup& s) { s.Com.ByteDelay = 2; });
    WriteAll(RunPath("VHF.DEV"), "");
    test::VhfSim sim;
    sim.Attach(peer);
    gTextRunShots = RunDir();
    gTextRunDuring = "wait 150\nclick right 100 200\nanswer yes\n";
    ShellServices.startWindow = StartTextRunFromWindow;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    const std::string bytes = peer.Received();
    ASSERT_FALSE(bytes.empty()) << log;
    EXPECT_EQ(bytes.back(), ';');  // no command cut short
    std::vector<std::string> c = test::VhfSimCommands(bytes);
    // The spindle stop, repeated by the safe end of the close.
    ASSERT_GE(c.size(), 3u);
    EXPECT_EQ(c.back(), "RM0");
    while (c.size() > 1 && c.back() == "RM0") c.pop_back();
    EXPECT_TRUE(c.back() == "ZA0" || c.back().rfind("A3", 0) == 0) << c.back();  // the lift
    EXPECT_EQ(c[c.size() - 2], "VS-100000");
    // Stopped short of the job's end: not every contour was cut.
    EXPECT_LT(test::VhfSimRebuild(c, 0.01, 0.01, 0.01).size(), TextRunDrawing().size()) << log;
}

TEST_F(TextControllerProgram, VhfExportModeWritesTheCommandFile) {
    WriteSetup(kMachineVhf, 0);
    gTextRunShots = RunDir();
    ShellServices.startWindow = StartTextRunFromWindow;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_TRUE(Exists(RunPath("MKontr_vhf.DAT"))) << log;
    const std::string file = ReadAll(RunPath("MKontr_vhf.DAT"));
    test::ExpectGolden(file, "machine/vhf_job_file.txt");
    EXPECT_EQ(file.rfind("Steuerungs-Initialisierung\r\n", 0), 0u);
    EXPECT_TRUE(peer.Received().empty());
    // The file's commands are the port run's (without the set-up file).
    const std::string golden = ReadAll(test::GoldenPath("machine/vhf_job.txt"));
    std::vector<std::string> port = test::VhfSimCommands(golden);
    std::vector<std::string> lines = test::VhfSimCommands(file.substr(file.find("\r\n") + 2));
    ASSERT_FALSE(port.empty());
    port.erase(port.begin());  // "IN"
    EXPECT_EQ(lines, port);
}

TEST_F(TextControllerProgram, KuhlmannJobWithToolLengthProbe) {
    WriteSetup(kMachineKuhlmann, u8(test::kPeerPort), [](TMachineSetup& s) {
        s.ToolLengthMode = 1;  // the machine's probe
        s.SpindleStation = 2;  // another tool in the spindle: a tool change with probing
        s.Stations[1].Length = 0;
        s.Stations[2].Length = 0;
        s.SensorX = 150;
        s.SensorY = 100;
        s.SensorDepth = 10;
        s.ProbeHeight = 24;
        s.ProbeValue397 = 50;
        s.ProbingSpeed = 1;
        s.SpindleRampTime = 0;
    });
    test::KuhlSim sim;
    sim.Attach(peer);
    sim.SetSurfaceDepth(23.3);
    gTextRunShots = RunDir();
    gTextRunWaitMs = 60000;  // the probing steps take their time
    gTextRunDuring = "answer ok\n";  // the end of the job, confirmed
    ShellServices.startWindow = StartTextRunFromWindow;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    const std::string bytes = sim.Received();
    ASSERT_FALSE(bytes.empty()) << log;
    test::ExpectGolden(bytes, "machine/kuhlmann_job.txt");
    EXPECT_NE(bytes.find("WZ 3\n"), std::string::npos);
    // The path of the "Z" moves and "AB" arcs, the probing at the sensor
    // left out, follows the drawing.
    test::SimCuts cuts;
    for (const auto& c : test::KuhlSimRebuild(test::KuhlSimLines(bytes))) {
        bool atSensor = true;
        for (const auto& p : c) atSensor = atSensor && p.x == 150 && p.y == 100;
        if (!atSensor) cuts.push_back(c);
    }
    ExpectPathMatchesDrawing(cuts);
    // The probe measured the simulator's surface: the tool's length is the
    // probing height minus it.
    TMachineSetup s;
    ASSERT_TRUE(test::ReadSetupInParFile(RunPath("QUOR.PAR"), s));
    const f32 length = s.Stations[2].Length;
    const i16 station = s.SpindleStation;
    EXPECT_NEAR(length, 24.0 - 23.3, 0.006) << log;
    EXPECT_EQ(station, 3);
}

}  // namespace
}  // namespace quor
