// The job run on the Kuhlmann simulator when the controller fails during
// the tool-length probing of the first tool change: Esc, no answer,
// garbage, a 300-character reply and a hang-up each end the run with one
// report, the tool leaves the sensor and the spindle stops while the line
// works, and every command the controller got is whole.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../toolpath/PathRecordFiles.h"
#include "TextDriverTestSupport.h"
#include "foundation/files/MessageTexts.h"
#include "machine/ComPort.h"
#include "machine/JobRunCommands.h"
#include "machine/KuhlmannDriver.h"
#include "machine/MachineJob.h"
#include "machine/MachineOps.h"
#include "machine/MachineReport.h"
#include "support/Headless.h"
#include "support/Recorders.h"

namespace quor::test {
namespace {

struct KuhlRunFault {
    const char* name;
    KuhlSim::Fault fault;
    bool esc;
    bool lineWorks;
};

class KuhlmannJobRun : public HeadlessTest, public ::testing::WithParamInterface<KuhlRunFault> {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        InstallComTestHarness();
        peer.MapPort(kPeerPort);
        sim.Attach(peer);
        SetMachineDriver(kMachineKuhlmann, &KuhlmannDriver());
        setup = TextDriverSetup(kMachineKuhlmann);
        SetArcTolerance(0.0f);
        setup.FixedSafetyHeight = 'N';
        setup.ToolPlaces = 0;
        setup.ToolLengthMode = 1;
        setup.SpindleStation = 2;
        setup.Stations[1].Length = 0;
        setup.Stations[2].Length = 0;
        setup.SensorX = 150;
        setup.SensorY = 100;
        setup.SensorDepth = 10;
        setup.ProbeHeight = 24;
        setup.SendSpindleSpeeds = 'J';
        setup.JobOption335 = 'N';
        setup.Option344 = 'N';
        setup.LastX = 0;
        setup.LastY = 0;
        setup.AxisAssign[0] = 'X';
        setup.AxisAssign[1] = 'Y';
        setup.AxisAssign[2] = 'Z';
        setup.ZeroPointIndex = 1;
        setup.ClampingEntries[0] = TZeroPoint{};
        setup.ClampingEntries[0].CentreOnX = 'N';
        setup.ClampingEntries[0].CentreOnY = 'N';
        setup.JobOption3913 = 'N';
        setup.JobOption3914 = 'N';
        setup.ReferenceAtOpen = 'N';
        WriteJobRepeatFields(setup, TJobRepeatFields{});
        MachineErrorState = 0;
        ComError = 0;
    }
    void TearDown() override {
        peer.SetResponder(nullptr);
        KuhlFreeState();
        CloseComPort();
        SetMachineDriver(kMachineKuhlmann, nullptr);
        MachineErrorState = 0;
        HeadlessTest::TearDown();
    }
    PtyPeer peer;
    KuhlSim sim;
    TMachineSetup setup;
};

TEST_P(KuhlmannJobRun, FailureWhileProbingEndsSafely) {
    const KuhlRunFault& f = GetParam();
    BoxRecorder boxes(kIdYes);
    sim.SetSurfaceDepth(23.3);
    sim.SetFault(f.fault, 5);  // after OS, OE, OT and two probe inputs
    // Esc 3 s into the wait for the silent controller (after its notice).
    if (f.esc) sim.SetOnFault([] { ScheduleComEsc(ComTestNow() + 3000); });
    ComTimeoutGrace = 300;  // a real wait before silence counts, short for the silent cases
    WriteRecordFile(RunPath("KJOB.TMP"), TestMillingBlock({{10, 10}, {30, 10}, {30, 20}, {10, 10}}));
    TMachineJob job;
    job.jobFile = "KJOB.TMP";
    ScanMachineJob(job, false, 0);
    ASSERT_EQ(job.status, kMachineJobUsable);
    RunMachineJob(job, true, setup);
    ScheduleComEsc(0);
    EXPECT_EQ(MachineErrorState, 0);
    EXPECT_EQ(f32(setup.Stations[2].Length), 0.0f);  // no length from a failed probe
    EXPECT_FALSE(ComPortIsOpen());
    // One report: the transport error (none for Esc, which the user chose).
    int transport = 0;
    for (const auto& t : boxes.Texts()) transport += t.find(MessageText(kMsgMachineTransport, -kMessageTextLength)) != std::string::npos;
    EXPECT_EQ(transport, f.esc ? 0 : 1) << ::testing::PrintToString(boxes.Texts());
    EXPECT_LE(boxes.Texts().size(), 1u) << ::testing::PrintToString(boxes.Texts());
    const std::string got = sim.Received();
    const std::size_t lastProbe = got.rfind("LI 5 ");
    ASSERT_NE(lastProbe, std::string::npos);
    const std::string after = got.substr(lastProbe + 5);
    if (f.lineWorks) {
        // Out of the sensor at rapid speed, spindle off, the abort, outputs off.
        const std::string end = "\x1b O*A\nFK8A FK9A ";
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            const std::string r = sim.Received();
            if (r.size() >= end.size() && r.compare(r.size() - end.size(), end.size(), end) == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        const std::string tail = sim.Received().substr(lastProbe + 5);
        EXPECT_EQ(tail, "V 5\r\nZ 150 100 0\r\nFKSA\r\n\x1b O*H\nFK8A FK9A \x1b O*A\nFK8A FK9A ")
            << ::testing::PrintToString(tail);
    } else {
        EXPECT_EQ(after, "");
    }
    // No move after the failure reached the work.
    EXPECT_EQ(got.find("Z 10 10 -"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, KuhlmannJobRun,
    ::testing::Values(KuhlRunFault{"NoAnswer", KuhlSim::Fault::Silent, false, true},
                      KuhlRunFault{"Esc", KuhlSim::Fault::Silent, true, true},
                      KuhlRunFault{"Garbage", KuhlSim::Fault::Garbage, false, true},
                      KuhlRunFault{"LongReply", KuhlSim::Fault::LongReply, false, true},
                      KuhlRunFault{"HangUp", KuhlSim::Fault::HangUp, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quor::test
