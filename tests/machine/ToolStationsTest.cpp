// The tool-changer stations: the arrows of both dialogs, the changer
// settings and station fields edited from scripted input and saved however
// the dialog is left, and a station taught by jogging the ZRK simulator on
// a pseudo-terminal.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "ZrkTestSupport.h"
#include "foundation/base/CamState.h"
#include "machine/JogPositionDialog.h"
#include "machine/MachineOps.h"
#include "machine/ToolStationsDialog.h"
#include "support/Headless.h"
#include "support/MenuScript.h"
#include "support/Recorders.h"

namespace quor::test {
namespace {

TEST(ToolStationArrows, StepTable) {
    struct Case {
        i16 from;
        int arrow;
        i16 station, first;  // ToolChangerSetup's station, ToolLengthTable's first row
    } const cases[] = {
        {95, kStationArrowOnFar, 99, 92},  {4, kStationArrowBackFar, 1, 1},  {7, kStationArrowBackFar, 2, 1},
        {93, kStationArrowOnFar, 98, 92},  {99, kStationArrowOn, 99, 92},    {1, kStationArrowBack, 1, 1},
        {50, kStationArrowOn, 51, 51},     {10, kStationArrowBackFar, 5, 2}, {83, kStationArrowOnFar, 88, 91},
        {84, kStationArrowOnFar, 89, 92},  {9, kStationArrowBackFar, 4, 1},  {92, kStationArrowOn, 93, 92},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " arrow " + std::to_string(c.arrow));
        EXPECT_EQ(StepShownStation(c.from, c.arrow), c.station);
        if (c.from <= kLengthTableLastStart) {
            EXPECT_EQ(StepLengthTableStart(c.from, c.arrow), c.first);
        }
    }
    // The length table never shows a row past station 99.
    for (i16 first = 1; first <= kLengthTableLastStart; ++first)
        for (int arrow = 0; arrow < kStationArrows; ++arrow) {
            const i16 next = StepLengthTableStart(first, arrow);
            EXPECT_GE(next, 1);
            EXPECT_LE(next + kLengthTableRows - 1, 99);
        }
}

class ToolStationsScreen : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        peer.MapPort(kPeerPort);
        peer.PauseAfterCatchUp();
        sim.Attach(peer);
        SetMachineDriver(kMachineZrk, &ZrkDriver());
        setup = ZrkTestSetup();
        setup.Travel[0] = 300;
        setup.Travel[1] = 200;
        setup.Travel[2] = 80;
        setup.Travel[3] = 360;
        setup.ZeroAtConnect = 'N';
        setup.ToolChangerPresent = 'N';
        WriteMachineSetup(setup);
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
    static std::string Cell(i32 column, i32 row) { return MoveTap(column * 8 + 24, row * 16 + 8); }
    static std::string RightClickOn(const TToolStationsFrame& f) {
        return ScriptClick(f.left + 40, f.bottom - 4, "right");
    }
    static std::string Arrow(const TToolStationsFrame& f, int k) { return TapCentre(StationArrowRect(f, k)); }

    PtyPeer peer;
    ZrkSim sim;
    TMachineSetup setup;
};

// 'Y' is stored as 'J'; the right button leaves and still saves everything.
TEST_F(ToolStationsScreen, ChangerSettingsAndStationFields) {
    const TToolStationsFrame f = ToolChangerSetupFrame();
    std::string script = Cell(f.valueColumn, f.upperFirstRow) + "key Y\nwait 20\nkey Enter\nwait 50\n" +
                         "text 250\nwait 20\nkey Enter\nwait 50\ntext 4\nwait 20\nkey Esc\nwait 50\n";
    // Station 1, +5 gives 6; its X and Y typed; then the right button.
    script += Arrow(f, kStationArrowOnFar) + Cell(f.valueColumn, f.firstRow + 1) +
              "text 10.5\nwait 20\nkey Enter\nwait 50\ntext 7\nwait 20\nkey Esc\nwait 50\n";
    script += "png " + RunPath("changer.png") + "\n" + RightClickOn(f);
    Script(script);
    ToolChangerSetup(setup);
    const TMachineSetup stored = ReadMachineSetup();
    EXPECT_EQ(stored.ToolChangerPresent, 'J');
    EXPECT_FLOAT_EQ(f32(stored.ToolChangerLength), 250.0f);
    EXPECT_EQ(i16(stored.ToolChangerCount), 4);
    EXPECT_FLOAT_EQ(f32(stored.Stations[5].X), 10.5f);
    EXPECT_FLOAT_EQ(f32(stored.Stations[5].Y), 7.0f);
    EXPECT_FLOAT_EQ(f32(stored.Stations[0].X), 0.0f);
}

// Down on the last row scrolls one station on: the ninth length typed is
// station 9's; a value outside 0..9999.999 is refused.
TEST_F(ToolStationsScreen, LengthTableScrollsAndSaves) {
    const TToolStationsFrame f = ToolLengthTableFrame();
    std::string script = Cell(f.valueColumn, f.firstRow + 7) + "text 8.25\nwait 20\nkey Enter\nwait 50\n" +
                         "text 9.5\nwait 20\nkey Enter\nwait 50\nkey Esc\nwait 50\n";
    script += Arrow(f, kStationArrowOnFar) + Arrow(f, kStationArrowOnFar);
    script += Cell(f.valueColumn, f.firstRow) + "text -3\nwait 20\nkey Enter\nwait 50\nkey Esc\nwait 50\n";
    script += RightClickOn(f);
    Script(script);
    ToolLengthTable(setup);
    const TMachineSetup stored = ReadMachineSetup();
    EXPECT_FLOAT_EQ(f32(stored.Stations[7].Length), 8.25f);
    EXPECT_FLOAT_EQ(f32(stored.Stations[8].Length), 9.5f);
    EXPECT_FLOAT_EQ(f32(stored.Stations[17].Length), 1.0f);  // row 1 after the scroll and two +8: station 18
}

// F2 on the X field jogs the machine and takes where it stands.
TEST_F(ToolStationsScreen, TeachingByJoggingTheController) {
    BoxRecorder boxes(kIdNo);  // no move to the park position afterwards
    const TToolStationsFrame f = ToolChangerSetupFrame();
    std::string script = Cell(f.valueColumn, f.firstRow + 1) + "key F2\n";
    // The connection and the pause come first (virtual time runs ahead of
    // the controller's answers): the keys wait until the dialog is up.
    script += "wait 20000\nkey Right\nkey Up\nkey Up\nkey X\nkey Y\nkey Z\nwait 100\nkey E\nwait 500\n";
    script += "key Esc\nwait 50\n" + RightClickOn(f);
    Script(script);
    ToolChangerSetup(setup);
    const TMachineSetup stored = ReadMachineSetup();
    EXPECT_FLOAT_EQ(f32(stored.Stations[0].X), 2.0f);
    EXPECT_FLOAT_EQ(f32(stored.Stations[0].Y), 4.0f);
    EXPECT_FLOAT_EQ(f32(stored.Stations[0].Z), 0.0f);
    ASSERT_TRUE(peer.AwaitReceived(1));
    // The controller stands where the station was taught (0.01 mm a step).
    for (int k = 0; k < 200 && sim.Position() != (std::array<i32, 3>{200, 400, 0}); ++k)
        peer.AwaitReceived(peer.Received().size() + 1, 50);
    EXPECT_EQ(sim.Position(), (std::array<i32, 3>{200, 400, 0}));
}

}  // namespace
}  // namespace quor::test
