// Points recorded by jogging on the ZRK simulator from scripted keys: two
// records per confirmed position relative to the fixture zero, a repeated
// confirmation appends nothing, reversed axis letters negate, the park
// answer, the layer that no longer exists and a machine that does not
// answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "../toolpath/PathRecordFiles.h"
#include "ZrkTestSupport.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "machine/JogPointRecordingCommands.h"
#include "machine/JogPositionDialog.h"
#include "support/Headless.h"
#include "support/Recorders.h"

namespace quor::test {
namespace {

TEST(JogPointRecords, RelativeToTheZeroAndNegatedByLowerCaseLetters) {
    TMachineSetup s{};
    s.CurrentClampingEntry = 2;
    s.ClampingEntries[1].X = 100;
    s.ClampingEntries[1].Y = 50;
    s.ClampingEntries[1].Z = 4;
    const struct {
        char x, y, z;
        bool recordZ;
        TVectorRecord first, second;
    } cases[] = {
        {'X', 'Y', 'Z', true, MakeRecord(11, 10, -5, 0), MakeRecord(12, 10, -5, 3)},
        {'x', 'Y', 'Z', true, MakeRecord(11, -10, -5, 0), MakeRecord(12, -10, -5, 3)},
        {'X', 'y', 'z', true, MakeRecord(11, 10, 5, 0), MakeRecord(12, 10, 5, -3)},
        {'X', 'Y', 'Z', false, MakeRecord(11, 10, -5, 0), MakeRecord(10, 10, -5, 0)},
    };
    for (const auto& c : cases) {
        s.AxisLetterX = c.x;
        s.AxisLetterY = c.y;
        s.AxisLetterZ = c.z;
        const auto r = JogPointRecords(s, c.recordZ, 7, 45, 110);
        for (int k = 0; k < 2; ++k) {
            const TVectorRecord& want = k == 0 ? c.first : c.second;
            SCOPED_TRACE((std::string{c.x, c.y, c.z} + " record " + std::to_string(k)));
            EXPECT_EQ(r[std::size_t(k)].kind, want.kind);
            EXPECT_FLOAT_EQ(r[std::size_t(k)].x, want.x);
            EXPECT_FLOAT_EQ(r[std::size_t(k)].y, want.y);
            EXPECT_FLOAT_EQ(r[std::size_t(k)].value, want.value);
        }
    }
}

class JogRecordingScreen : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        peer.MapPort(kPeerPort);
        sim.Attach(peer);
        SetMachineDriver(kMachineZrk, &ZrkDriver());
        setup = ZrkTestSetup();
        setup.Travel[0] = 300;
        setup.Travel[1] = 200;
        setup.Travel[2] = 80;
        setup.ZeroAtConnect = 'N';
        setup.ProbeMonitor = 'N';
        setup.CurrentPosX = setup.CurrentPosY = 0;
        setup.ParkPosX = 50;
        setup.ParkPosY = 60;
        setup.ParkPosZ = 0;
        setup.CurrentClampingEntry = 1;
        setup.ClampingEntries[0].X = 1;
        setup.ClampingEntries[0].Y = 0.5f;
        setup.ClampingEntries[0].Z = 1;
        WriteMachineSetup(setup);
        if (LayerCount < 14) LayerCount = 15;
        CreateEmptyFile(LayerTmpName(14));
        MachineErrorState = 0;
        CamError = 0;
    }
    void TearDown() override {
        peer.SetResponder(nullptr);
        ZrkFreeState();
        CloseComPort();
        MachineErrorState = 0;
        HeadlessTest::TearDown();
    }
    void Run(const std::string& keys) {
        Script("polls 20\n" + keys);
        RecordJogPoints(setup);
        EXPECT_TRUE(Backend().ScriptEmpty());
    }
    // The layer file as the program reads it.
    static std::vector<TVectorRecord> Layer14() {
        std::vector<TVectorRecord> out;
        i32 ch = 0;
        OpenChannel(LayerTmpName(14), 1, ch, 0);
        if (ch == 0) return out;
        const bool own = VectorBuf13 == nullptr;
        if (own) VectorBuffers(1, true);
        i32 count = 0;
        ReadChannel(ch, kChannelBlock, count);
        if (count > 0) out.assign(VectorBuf13, VectorBuf13 + count);
        if (own) VectorBuffers(1, false);
        CloseChannel(ch);
        return out;
    }

    PtyPeer peer;
    ZrkSim sim;
    TMachineSetup setup;
};

// Three confirmations, the third at the second's place: four records
// relative to the zero (1, 0.5); Esc ends, the park answer yes leaves the
// park position remembered.
TEST_F(JogRecordingScreen, RepeatedPositionAppendsNothing) {
    BoxRecorder boxes(kIdYes);
    Run("wait 50\nkey F1\n"                                     // layer 14, no Z
        "wait 2000\nkey Right\nkey X\nwait 100\nkey E\n"         // (2, 0)
        "wait 2000\nkey Up\nkey Y\nwait 100\nkey E\n"            // (2, 2)
        "wait 2000\nkey E\n"                                     // the same again
        "wait 2000\nkey Esc\n");
    const auto r = Layer14();
    ASSERT_EQ(r.size(), 4u);
    const TVectorRecord want[4] = {MakeRecord(11, 1, -0.5f, 0), MakeRecord(10, 1, -0.5f, 0),
                                   MakeRecord(11, 1, 1.5f, 0), MakeRecord(10, 1, 1.5f, 0)};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(r[std::size_t(k)].kind, want[k].kind) << k;
        EXPECT_FLOAT_EQ(r[std::size_t(k)].x, want[k].x) << k;
        EXPECT_FLOAT_EQ(r[std::size_t(k)].y, want[k].y) << k;
        EXPECT_FLOAT_EQ(r[std::size_t(k)].value, 0) << k;
    }
    EXPECT_EQ(LayerRecordCounts[14], 4);
    const TMachineSetup stored = ReadMachineSetup();
    EXPECT_FLOAT_EQ(+stored.CurrentPosX, 50);
    EXPECT_FLOAT_EQ(+stored.CurrentPosY, 60);
}

// With Z: the point record holds the depth; the records equal where the
// simulator was sent, less the fixture zero.
TEST_F(JogRecordingScreen, RecordsWithZMatchTheSimulator) {
    BoxRecorder boxes(kIdYes);
    Run("wait 50\nkey Down\nwait 20\nkey Y\nwait 20\nkey F1\n"
        "wait 2000\nkey Right\nkey Right\nkey X\nkey Tab\nkey Down\nkey Z\nwait 100\nkey E\n"
        "wait 2000\nkey Esc\n");
    const auto r = Layer14();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].kind, 11);
    EXPECT_EQ(r[1].kind, 12);
    // 0.01 mm a step: the machine's place when the point was confirmed.
    // The simulator takes the bytes on the peer's thread, so the last moves
    // may still be on the line when the dialog has ended: awaited.
    const std::array<i32, 3> place{i32((r[1].x + 1) * 100 + 0.5f), i32((r[1].y + 0.5f) * 100),
                                   i32((r[1].value + 1) * 100 + 0.5f)};
    EXPECT_TRUE(peer.AwaitTaken([&] {
        const auto trace = sim.PositionTrace();
        return std::find(trace.begin(), trace.end(), place) != trace.end();
    }));
    EXPECT_FLOAT_EQ(r[1].x, 3);
    EXPECT_FLOAT_EQ(r[1].y, -0.5f);
    EXPECT_FLOAT_EQ(r[1].value, 1);
}

TEST_F(JogRecordingScreen, LayerGoneOrPortRefused) {
    // A layer file gone before it is opened: the open's error, no connection.
    EraseIfExists(LayerTmpName(14));
    {
        BoxRecorder boxes(kIdYes);
        Run("wait 50\nkey F1\n");
        EXPECT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_TRUE(sim.Commands().empty());
    }
    // A port that cannot be opened: nothing recorded, the setup not saved,
    // the layer counted, the error reported once.
    CreateEmptyFile(LayerTmpName(14));
    LayerRecordCounts[14] = 99;
    setup.Com.Port = 7;  // not mapped
    setup.CurrentPosX = 7;
    BoxRecorder boxes(kIdYes);
    Run("wait 50\nkey F1\n");
    EXPECT_TRUE(Layer14().empty());
    EXPECT_EQ(LayerRecordCounts[14], 0);
    EXPECT_FLOAT_EQ(+ReadMachineSetup().CurrentPosX, 0);
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(MachineErrorState, 0);
}

TEST_F(JogRecordingScreen, TypesWithoutRecording) {
    for (u8 type : {kMachineMimaki, kMachineNone, kMachineDinIso, kMachineVhf, kMachineGravograph, kMachineRoland3D}) {
        setup.MachineType = type;
        BoxRecorder boxes(kIdYes);
        RecordJogPoints(setup);
        ASSERT_EQ(boxes.Boxes().size(), 1u) << int(type);
        EXPECT_EQ(boxes.Texts()[0], MessageText(kMsgRecordWrongType, -kMessageTextLength));
    }
}

}  // namespace
}  // namespace quor::test
