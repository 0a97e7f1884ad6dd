// The PC-NC, isel, Gravograph and Roland machines from the menus in
// scripted runs of the whole program: text strokes exported to the machine
// window and run (3224) on the simulators on a pseudo-terminal, or with
// port 0 into the command files. The bytes received and the command files
// are compared with golden files (QUOR_UPDATE_GOLDEN=1 writes them), and
// the path each recorder rebuilds with the strokes placed on the zero
// point. Controller faults end the run with one error box.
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
#include "support/EngraverSims.h"
#include "support/ExportScript.h"
#include "support/MachineRunSetup.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "support/PtyPeer.h"
#include "toolpath/LayerChooserDialog.h"

namespace quor {
namespace {

using EngrContour = std::vector<std::pair<f32, f32>>;

// What the script does while the job runs, and after the run's wait.
std::string gEngrDuring;
std::string gEngrAfter;
int gEngrWaitMs = 3000;

// The strokes of an "N", an "O" (a 36-gon) and a "T".
std::vector<EngrContour> EngrDrawing() {
    std::vector<EngrContour> d(4);
    d[0] = {{5, 5}, {5, 25}, {17, 5}, {17, 25}};
    const f64 pi = 3.14159265358979323846;
    for (int i = 0; i <= 36; ++i) d[1].push_back({f32(32 + 8 * std::cos(i * pi / 18)), f32(15 + 10 * std::sin(i * pi / 18))});
    d[2] = {{45, 25}, {59, 25}};
    d[3] = {{52, 25}, {52, 5}};
    return d;
}

std::vector<TVectorRecord> EngrBlock() {
    std::vector<TVectorRecord> r = test::TestMillingBlock({{0, 0}});
    const TVectorRecord end = r.back();
    r.resize(r.size() - 2);
    for (const auto& c : EngrDrawing())
        for (std::size_t i = 0; i < c.size(); ++i) r.push_back(MakeRecord(i == 0 ? 11 : 10, c[i].first, c[i].second));
    r.push_back(end);
    return r;
}

void StartEngrRunFromWindow() {
    test::WriteRecordFile("Layer0.TMP", EngrBlock());
    CountAllLayerRecords();
    std::string script = test::MachineWindowScript();
    script += test::MenuListEntry(kMachineMenuSet, 3224) + gEngrDuring + "wait " + std::to_string(gEngrWaitMs) + "\n" +
              gEngrAfter;
    script += test::MenuListEntry(kMachineMenuSet, 9900) + "wait 500\nkey Esc\nwait 300\nkey Esc\nwait 500\nquit\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(script));
}

class EngraverProgram : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        gEngrDuring.clear();
        gEngrAfter.clear();
        gEngrWaitMs = 3000;
        peer.MapPort(test::kPeerPort);
        WriteParams(1, 0);
    }
    void TearDown() override {
        peer.SetResponder(nullptr);
        ProgramRun::TearDown();
    }
    void WriteSetup(u8 type, u8 port, const std::function<void(TMachineSetup&)>& more = nullptr) {
        test::EditSetupInParFile(RunPath("QUOR.PAR"), [&](TMachineSetup& s) {
            test::JobRunController(s, type, port, u8(type == kMachinePcNc ? 3 : 255));
            s.RapidSpeedKuhlPcNc = 5;
            s.SpindleMinRpm = 5000;
            s.SpindleMaxRpm = 30000;
            s.ReferenceAtOpen = 'N';
            s.ReferenceAtToolChange = 'N';
            if (more) more(s);
        });
    }
    // Every drawing point, placed on the zero point (10, 20), lies within
    // one motor step of the rebuilt path, and every cut is a drawing stroke.
    void ExpectPathMatchesDrawing(const test::SimCuts& cuts, f64 step) {
        const std::vector<EngrContour> d = EngrDrawing();
        ASSERT_EQ(cuts.size(), d.size());
        for (std::size_t k = 0; k < d.size(); ++k) {
            const auto& c = cuts[k];
            ASSERT_GE(c.size(), 2u) << k;
            for (const auto& p : d[k]) {
                f64 best = 1e9;
                const f64 px = p.first + 10.0, py = p.second + 20.0;
                for (std::size_t i = 0; i + 1 < c.size(); ++i) {
                    const f64 ax = c[i].x, ay = c[i].y, bx = c[i + 1].x, by = c[i + 1].y;
                    const f64 l2 = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
                    const f64 t = l2 > 0 ? std::clamp(((px - ax) * (bx - ax) + (py - ay) * (by - ay)) / l2, 0.0, 1.0) : 0.0;
                    best = std::min(best, std::hypot(ax + t * (bx - ax) - px, ay + t * (by - ay) - py));
                }
                EXPECT_LE(best, step) << k;
            }
        }
    }
    std::string RunJob() {
        ShellServices.startWindow = StartEngrRunFromWindow;
        EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
        return ReadAll(RunPath("MENUREC.TXT"));
    }

    test::PtyPeer peer;
};

TEST_F(EngraverProgram, PcncJobOnTheController) {
    WriteSetup(kMachinePcNc, u8(test::kPeerPort));
    test::PcncSim sim;
    sim.Attach(peer);
    gEngrWaitMs = 60000;  // the homing reply may take the line's time limit
    gEngrDuring = "answer ok\n";  // the end of the job, confirmed
    const std::string log = RunJob();
    const std::string bytes = peer.Received();
    ASSERT_FALSE(bytes.empty()) << log;
    test::ExpectGolden(bytes, "machine/pcnc_job.txt");
    ExpectPathMatchesDrawing(test::PcncRebuild(test::PcncCommands(bytes)), 0.001);
}

struct EngrCase {
    const char* name;
    u8 type;
    test::EngraverKind kind;
    const char* file;
};

class EngraverProgramTypes : public EngraverProgram, public ::testing::WithParamInterface<EngrCase> {};

// On the port: the bytes as the golden file holds them, the path within a
// motor step; with port 0 the same commands as lines of the command file,
// the question answered yes opens it in the text window.
TEST_P(EngraverProgramTypes, JobOnThePortAndIntoTheCommandFile) {
    const EngrCase& c = GetParam();
    WriteSetup(c.type, u8(test::kPeerPort));
    gEngrDuring = "answer ok\n";  // the end of the job, confirmed
    std::string log = RunJob();
    const std::string bytes = peer.Received();
    ASSERT_FALSE(bytes.empty()) << log;
    test::ExpectGolden(bytes, std::string("machine/") + c.name + "_job.txt");
    ExpectPathMatchesDrawing(test::EngraverRebuild(c.kind, test::EngraverSplit(c.kind, bytes), 0.01), 0.01);

    WriteSetup(c.type, 0);
    gEngrDuring.clear();
    gEngrAfter = "answer yes\nwait 1000\nkey Esc\nwait 500\nanswer ok\nwait 300\n";
    log = RunJob();
    ASSERT_TRUE(Exists(RunPath(c.file))) << log;
    const std::string file = ReadAll(RunPath(c.file));
    test::ExpectGolden(file, std::string("machine/") + c.name + "_job_file.txt");
    EXPECT_EQ(test::EngraverSplit(c.kind, file), test::EngraverSplit(c.kind, bytes));
    EXPECT_EQ(peer.Received(), bytes);  // nothing more on the port
}

INSTANTIATE_TEST_SUITE_P(Types, EngraverProgramTypes,
                         ::testing::Values(EngrCase{"gravograph", kMachineGravograph, test::EngraverKind::Gravograph,
                                                    "MKontr_Gravo.DAT"},
                                           EngrCase{"roland3d", kMachineRoland3D, test::EngraverKind::Roland3D,
                                                    "MKontr_Roland.DAT"},
                                           EngrCase{"roland2d", kMachineRoland2D, test::EngraverKind::Roland2D,
                                                    "MKontr_Roland.DAT"}),
                         [](const ::testing::TestParamInfo<EngrCase>& i) { return std::string(i.param.name); });

TEST_F(EngraverProgram, IselRunSendsNothing) {
    WriteSetup(kMachineIsel, u8(test::kPeerPort));
    const std::string log = RunJob();
    EXPECT_TRUE(peer.Received().empty()) << log;
}

// The homing answered with silence, endless garbage or a hang-up: one
// error box; Esc during the wait (confirmed): the user's stop, no box. The
// line's last command is the close's "@M0" where it still works.
TEST_F(EngraverProgram, PcncHomingFaults) {
    struct Fault {
        test::PcncSim::Fault fault;
        bool lineWorks;
        const char* during;
    };
    for (const Fault f : {Fault{test::PcncSim::Fault::Silent, true, "answer ok\n"},
                          Fault{test::PcncSim::Fault::Garbage, true, "answer ok\n"},
                          Fault{test::PcncSim::Fault::HangUp, false, "answer ok\n"},
                          Fault{test::PcncSim::Fault::Silent, true, "wait 5000\nkey Esc\nanswer yes\n"}}) {
        test::PtyPeer local;
        local.MapPort(test::kPeerPort);
        WriteSetup(kMachinePcNc, u8(test::kPeerPort));
        test::PcncSim sim;
        sim.Attach(local);
        sim.SetFault(f.fault);
        gEngrWaitMs = 1000;
        gEngrDuring = f.during;
        const std::string log = RunJob();
        const std::string got = local.Received();
        EXPECT_EQ(got.find("@M2"), std::string::npos) << log;
        EXPECT_EQ(got.find("V0,"), std::string::npos);
        if (f.lineWorks) {
            ASSERT_GE(got.size(), 4u) << log;
            EXPECT_EQ(got.substr(got.size() - 4), "@M0\r") << log;
        }
        local.SetResponder(nullptr);
    }
}

// The right button while the Gravograph cuts, the abort question answered
// yes: the last commands are the lift and the spindle off, every command
// whole.
TEST_F(EngraverProgram, GravographStopEndsLiftedWithSpindleOff) {
    WriteSetup(kMachineGravograph, u8(test::kPeerPort), [](TMachineSetup& s) { s.Com.ByteDelay = 2; });
    gEngrDuring = "wait 150\nclick right 100 200\nanswer yes\n";
    const std::string log = RunJob();
    const std::vector<std::string> c = test::EngraverSplit(test::EngraverKind::Gravograph, peer.Received());
    ASSERT_GE(c.size(), 3u) << log;
    EXPECT_EQ(c.back(), "! 0") << log;
    std::size_t k = c.size() - 1;
    while (k > 0 && c[k] == "! 0") --k;
    EXPECT_EQ(c[k].rfind("Z ", 0), 0u) << c[k];
    EXPECT_EQ(c[k].substr(c[k].rfind(' ')), " 0");  // at the surface
    EXPECT_EQ(std::find(c.begin(), c.end(), "H"), c.end());  // no home run after a stop
}

}  // namespace
}  // namespace quor
