// The probe-and-mill menu's refusals and its bounds: the ZRK only, the
// probe length required, no repeat or save without a projection, a damaged
// store named and left alone, the window's job the original again when the
// menu ends, and the clamping table with the probe as tool keeping the
// user's tool-length mode in record 22.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ZrkTestSupport.h"
#include "foundation/base/CamState.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ToolRecord.h"
#include "toolpath/PathBlocks.h"
#include "machine/ClampingTableDialog.h"
#include "machine/ComPort.h"
#include "machine/MachineOps.h"
#include "machine/MachineSetupRecord.h"
#include "machine/ProbeAndMillMenu.h"
#include "machine/ProbeLimitsRecord.h"
#include "machine/ProjectionStore.h"
#include "support/Headless.h"
#include "support/MenuScript.h"
#include "support/Recorders.h"

namespace quor {
namespace {

std::string PamMenuText(i16 n) { return MessageText(n, -kMessageTextLength); }

class ProbeAndMillMenuTest : public test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        setup = test::ZrkTestSetup();
        setup.CurrentClampingEntry = 2;
        setup.ClampingEntries[1].Z = 4.5f;
        WriteMachineSetup(setup);
        TProbeLimits l = ReadProbeLimits();
        l.FollowValue = 5;
        WriteProbeLimits(l);
        MachineErrorState = 0;
        CamError = 0;
        WriteAll(RunPath("JOB.TMP"), std::string(13, '\0'));
        job.jobFile = "JOB.TMP";
        job.secondFile = "JOB.TMP";
    }
    // A store holding one move and one line after the note.
    void PutStore(const std::string& tail = "") {
        std::string bytes = ProjectionNote("15.12.2026 10:00:00", 0.5f);
        for (const TVectorRecord& r : {MakeRecord(11, 1, 2), MakeRecord(10, 3, 4)}) {
            std::string rec(13, '\0');
            std::memcpy(rec.data(), &r, 13);
            bytes += rec;
        }
        WriteAll(RunPath(kProjectionStoreName), bytes + tail);
    }
    TMachineSetup setup;
    TMachineJob job;
};

TEST_F(ProbeAndMillMenuTest, RefusalsChangeNothing) {
    test::BoxRecorder boxes(kIdNo);
    // Another controller: refused before the store is read.
    PutStore();
    TMachineSetup other = setup;
    other.MachineType = kMachineDinIso;
    ProbeAndMillMenu(other, job);
    EXPECT_EQ(job.jobFile, "JOB.TMP");
    EXPECT_FALSE(Exists(RunPath("JOB.BAK")));
    // No probe length: the probe is not made the tool.
    TProbeLimits l = ReadProbeLimits();
    l.FollowValue = 0;
    WriteProbeLimits(l);
    TMachineSetup s = setup;
    EXPECT_FALSE(UseProbeAsTool(s));
    EXPECT_EQ(std::memcmp(&s, &setup, sizeof s), 0);
    // A repeat without a projection, a save or repeat without a store.
    TProbeAndMillState state;
    RepeatProjectedMilling(s, job, state);
    std::remove(RunPath(kProjectionStoreName).c_str());
    EXPECT_FALSE(ConfirmProjectionData());
    const std::vector<std::string> want = {
        PamMenuText(kMsgProbeMillZrkOnly), PamMenuText(kMsgProbeLengthMissing), PamMenuText(kMsgDigitiseFirst),
        PamMenuText(kMsgNoProjectionData)};
    EXPECT_EQ(boxes.Texts(), want);
    // With a length the probe is the tool of station 99.
    l.FollowValue = 5;
    WriteProbeLimits(l);
    EXPECT_TRUE(UseProbeAsTool(s));
    EXPECT_EQ(i16(s.MeasureStation), kProbeStation);
    EXPECT_EQ(i16(s.SpindleStation), kProbeStation);
    EXPECT_EQ(f32(s.Stations[kProbeStation - 1].Length), 5.0f);
}

// The description (entry 8) names a text shipped into the program
// directory, in both languages.
TEST_F(ProbeAndMillMenuTest, DescriptionIsShipped) {
    const std::string name = PamMenuText(kMsgProbeMillDescription);
    EXPECT_TRUE(Exists(RunPath(name))) << name;
    EXPECT_TRUE(Exists(RunPath("AbtFraes_de.txt")));
    TMenuList list = ProbeAndMillMenuList(300, 300);
    EXPECT_EQ(list.Captions[7].Str(), PamMenuText(kMsgProbeMillEntryFirst + 7));
    EXPECT_EQ(list.PictureName.Str(), kProbeMillPicture);
}

// A visit left at once: the stored projection was the job to mill while
// the menu was open; afterwards the window's job is the original again. A
// damaged store is named and nothing is restored.
TEST_F(ProbeAndMillMenuTest, JobIsTheOriginalAfterTheMenu) {
    test::BoxRecorder boxes;
    PutStore();
    Script("key Esc\nwait 100\n");
    ProbeAndMillMenu(setup, job);
    EXPECT_EQ(job.jobFile, "JOB.TMP");
    EXPECT_EQ(job.secondFile, "JOB.TMP");
    EXPECT_EQ(ReadAll(RunPath("JOB.BAK")).size(), 26u);
    EXPECT_EQ(MachineErrorState, 0);
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_EQ(f32(setup.ClampingEntries[1].Z), 4.5f);

    std::remove(RunPath("JOB.BAK").c_str());
    PutStore("cut");
    Script("key Esc\nwait 100\n");
    ProbeAndMillMenu(setup, job);
    EXPECT_EQ(job.jobFile, "JOB.TMP");
    EXPECT_FALSE(Exists(RunPath("JOB.BAK")));
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], PamMenuText(kMsgProjectionDamaged) + "\r\n" + PamMenuText(kMsgProjectionPartial));
}

// The table with the probe as tool stores record 22 when left with a click
// outside; the tool-length mode stored is the user's, not the probe's.
TEST_F(ProbeAndMillMenuTest, ClampingWithTheProbeKeepsTheLengthMode) {
    setup.ToolLengthMode = 1;
    WriteMachineSetup(setup);
    const TClampingFrame f = ClampingFrame();
    Script(test::MoveTap(f.left - 20, f.bottom + 20));
    TProbeAndMillState state;
    ProbeAndMillClamping(setup, state);
    EXPECT_EQ(int(setup.ToolLengthMode), 1);
    const TMachineSetup stored = ReadMachineSetup();
    EXPECT_EQ(int(stored.ToolLengthMode), 1);
    EXPECT_EQ(i16(stored.SpindleStation), kProbeStation);
    EXPECT_EQ(state.SavedEntryZ, 4.5f);
}

// A surface probing that fails part way (the controller silent at the
// third probe): nothing is milled, the clamping entry keeps its Z, and the
// previous store stays byte for byte.
class ProbeAndMillFailureTest : public test::ZrkTest {
protected:
    void SetUp() override {
        ZrkTest::SetUp();
        for (int k = 0; k < 3; ++k) setup.MmPerStep[k] = 0.001f;
        setup.Travel[0] = 300;
        setup.Travel[1] = 250;
        setup.Travel[2] = 60;
        setup.ZeroAtConnect = 'N';
        setup.AxisLetterX = 'X';
        setup.AxisLetterY = 'Y';
        setup.AxisLetterZ = 'Z';
        setup.ZeroPointIndex = 1;
        setup.ClampingEntries[0].X = 0;
        setup.ClampingEntries[0].Y = 0;
        setup.ClampingEntries[0].Z = 5;
        setup.ProbingSpeed = 60;
        TProbeLimits l = ReadProbeLimits();
        l.ResolutionX = 2;
        l.MinPath = 1;
        l.MaxPath = 4;
        l.FollowValue = 5;
        WriteProbeLimits(l);
    }
};

TEST_F(ProbeAndMillFailureTest, FailedProbingMillsAndStoresNothing) {
    sim.SetSurface(test::ZrkSimSurface::TiltedPlane(2, 5, 0), {0.001, 0.001, 0.001});
    TToolRecord t{};
    InitToolRecord(t, 1);
    t.FEt = 0.3f;
    t.WSt = 99;
    TPathHeader h{};
    BuildPathHeader(0, t, h, kPathKindMilling);
    std::vector<TVectorRecord> job(&h[0], &h[0] + kPathHeaderRecords);
    job.push_back(MakeRecord(11, 10, 10));
    job.push_back(MakeRecord(10, 30, 10));
    job.push_back(h[12]);
    std::string bytes(job.size() * 13, '\0');
    std::memcpy(bytes.data(), job.data(), bytes.size());
    WriteAll(RunPath("JOB.TMP"), bytes);
    const std::string previous = ProjectionNote("01.12.2026 09:00:00", 0) + std::string(13, '\x0B');
    WriteAll(RunPath(kProjectionStoreName), previous);

    TMachineJob machineJob;
    machineJob.jobFile = "JOB.TMP";
    machineJob.secondFile = "JOB.TMP";
    TProbeAndMillState state;
    state.SavedEntryZ = 5;
    test::BoxRecorder boxes;
    ComTimeoutGrace = 300;
    sim.SetProbeFault(3, test::ZrkSimProbeFault::Silent);
    ProbeAndMill(setup, machineJob, state, 1);
    state.RunFlag = 1;
    EXPECT_GE(sim.Probes(), 3);
    EXPECT_FALSE(state.ProbedOk);
    EXPECT_EQ(machineJob.jobFile, "JOB.TMP");
    EXPECT_EQ(f32(setup.ClampingEntries[0].Z), 5.0f);
    EXPECT_EQ(StoreProjection(state, machineJob, "15.12.2026 10:00:00"), TProjectionStoreEnd::NothingToStore);
    EXPECT_EQ(ReadAll(RunPath(kProjectionStoreName)), previous);
    // The probe never went deeper than the surface: no cut.
    const auto trace = sim.PositionTrace();
    for (const auto& p : trace) EXPECT_LE(p[2], i32(std::lround((2 + std::tan(5 * 3.14159265358979 / 180) * p[0] * 0.001) * 1000)) + 2);
    EXPECT_FALSE(boxes.Texts().empty());
    MachineErrorState = 0;
    CamError = 0;
}

}  // namespace
}  // namespace quor
