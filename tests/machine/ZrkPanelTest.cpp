// The ZRK status panel drawn on the headless screen: lamps on and off where
// the state says so, the potentiometer square filled in its own colour, only
// changed lines drawn again, and a line lost under a running controller (the
// simulator on a pseudo-terminal hanging up).
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/Icons.h"
#include "machine/ZrkDriver.h"
#include "machine/ZrkStatusPanel.h"
#include "platform/ImageFiles.h"
#include "ui/Palettes.h"
#include "support/Headless.h"
#include "support/Pixels.h"
#include "ZrkTestSupport.h"

namespace quor::test {
namespace {

constexpr u32 kZrkLampOn = 0xFF20C020;
constexpr u32 kZrkLampOff = 0xFF606060;

class ZrkPanel : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // An icon library with two lamps of their own colours.
        std::filesystem::create_directory(RunPath("icons"));
        ASSERT_TRUE(SavePng(RunPath("icons/AKTIONEIN.PNG"), Image(25, 25, kZrkLampOn)));
        ASSERT_TRUE(SavePng(RunPath("icons/AKTIONAUS.PNG"), Image(25, 25, kZrkLampOff)));
        InitIcons();
        BuildDefaultPalette();
        WireZrkScreen();
    }
    void TearDown() override {
        ZrkFreeState();
        CloseComPort();
        SetMachineDriver(kMachineZrk, nullptr);
        MachineErrorState = 0;
        HeadlessTest::TearDown();
    }
    // Whether the text cells of a line show the message: drawing it again
    // over them changes no pixel. The cells are put back as they were.
    bool LineShows(i32 line, i16 message) {
        const TZrkPanelBox b = ZrkPanelBox();
        const i32 column = b.left / 8 + 4, row = b.top / 16 + 2 + line;
        const auto at = [&](i32 x, i32 y) -> u32& {
            return Screen().px[std::size_t(y) * std::size_t(Screen().w) + std::size_t(x)];
        };
        const auto cells = [&] {
            std::vector<u32> px;
            for (i32 y = 16 * row; y < 16 * row + 16; ++y)
                for (i32 x = 8 * column; x < 8 * column + 8 * 13; ++x) px.push_back(at(x, y));
            return px;
        };
        const std::vector<u32> before = cells();
        std::string text = MessageText(message, -kMessageTextLength);
        text.resize(13, ' ');
        CellText(column, row, text, 260, 0, false);
        const bool same = cells() == before;
        std::size_t k = 0;
        for (i32 y = 16 * row; y < 16 * row + 16; ++y)
            for (i32 x = 8 * column; x < 8 * column + 8 * 13; ++x) at(x, y) = before[k++];
        ++Screen().version;
        return same;
    }
    // The lamp of a line, as pixels.
    std::vector<u32> Lamp(i32 line) {
        const TZrkPanelBox b = ZrkPanelBox();
        std::vector<u32> px;
        for (i32 y = ZrkPanelLineY(line) + 3; y < ZrkPanelLineY(line) + 13; ++y)
            for (i32 x = b.left + 8; x < b.left + 20; ++x) px.push_back(Pixel(x, y) & 0xFFFFFF);
        return px;
    }
};

TEST_F(ZrkPanel, LampsAndPotentiometerFollowTheState) {
    ZrkShowStatusPanel();
    ZrkState* st = ZrkCurrentState();
    ASSERT_NE(st, nullptr);
    st->flags = kZrkTransmission | kZrkSpindleOn | kZrkJoystick | 2;
    ZrkDrawStatus();
    EXPECT_TRUE(SavePng(RunPath("zrk-panel.png"), Screen()));

    const TZrkPanelBox b = ZrkPanelBox();
    EXPECT_EQ(b.right - b.left, kZrkPanelWidth);
    // Lines 0 (transmission), 1 (spindle) and 4 (joystick) are on, the rest off.
    const auto on = Lamp(1), off = Lamp(2);
    EXPECT_EQ(on, std::vector<u32>(on.size(), kZrkLampOn & 0xFFFFFF));
    EXPECT_EQ(off, std::vector<u32>(off.size(), kZrkLampOff & 0xFFFFFF));
    EXPECT_EQ(Lamp(0), on);
    EXPECT_EQ(Lamp(4), on);
    for (i32 line : {2, 3, 5, 6, 7, 8}) EXPECT_EQ(Lamp(line), off) << line;
    // Potentiometer 2 ("E1"): the square at the start of the second row is
    // in colour 12, the others in colour 10.
    const i32 y = ZrkPanelLineY(9);
    const u32 chosen = Rgb(ColorCodeToRgb(12)), other = Rgb(ColorCodeToRgb(10));
    EXPECT_EQ(Pixel(b.left + 9, y + 11) & 0xFFFFFF, chosen & 0xFFFFFF);
    EXPECT_EQ(Pixel(b.left + 9, y + 3) & 0xFFFFFF, other & 0xFFFFFF);
    EXPECT_EQ(Pixel(b.left + 21, y + 3) & 0xFFFFFF, other & 0xFFFFFF);
    EXPECT_EQ(Pixel(b.left + 21, y + 11) & 0xFFFFFF, other & 0xFFFFFF);
    EXPECT_EQ(st->drawnFlags, st->flags);

    // The spindle goes off: its lamp follows; the lamps that did not change
    // are not drawn again (a mark on one of them stays).
    Screen().px[std::size_t(ZrkPanelLineY(4) + 5) * std::size_t(Screen().w) + std::size_t(b.left + 10)] = 0x123456;
    st->flags = u16(st->flags & ~kZrkSpindleOn);
    ZrkDrawStatus();
    EXPECT_EQ(Lamp(1), off);
    EXPECT_EQ(Pixel(b.left + 10, ZrkPanelLineY(4) + 5) & 0xFFFFFF, 0x123456u);
}

// A hang-up under a running spindle: as soon as a move finds the line gone
// the panel says "line lost" and keeps the spindle lamp on, the state last
// known; the close keeps it on view. A controller on the line again shows
// transmission on.
TEST_F(ZrkPanel, LostLineShowsTheLastKnownSpindle) {
    OpenMessageFile();
    ASSERT_FALSE(MessageText(kMsgZrkLineLost, -kMessageTextLength).empty());
    InstallComTestHarness();
    ZrkSim sim;  // declared first: the peer's thread ends before the simulator goes
    PtyPeer peer;
    peer.MapPort(kPeerPort);
    sim.Attach(peer);
    SetMachineDriver(kMachineZrk, &ZrkDriver());
    TMachineSetup setup = ZrkTestSetup();
    MachineOpen(setup);
    ASSERT_EQ(MachineErrorState, 0);
    MachineSpindleOn(setup);
    const auto on = Lamp(1), off = Lamp(2);
    EXPECT_EQ(on, std::vector<u32>(on.size(), kZrkLampOn & 0xFFFFFF));
    EXPECT_TRUE(LineShows(0, kMsgZrkLineFirst));
    EXPECT_TRUE(LineShows(1, kMsgZrkLineFirst + 2));

    peer.HangUp();
    MachineMoveTo(setup, false, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(MachineErrorState, 0x0803);
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed" : "at the failure");
        if (closed) MachineClose(setup);
        EXPECT_TRUE(LineShows(0, kMsgZrkLineLost));
        EXPECT_FALSE(LineShows(0, kMsgZrkLineFirst + 1));
        EXPECT_EQ(Lamp(0), off);
        EXPECT_TRUE(LineShows(1, kMsgZrkLineFirst + 2));
        EXPECT_EQ(Lamp(1), on);
    }

    ZrkSim sim2;
    PtyPeer second;
    second.MapPort(kPeerPort);
    sim2.Attach(second);
    MachineOpen(setup);
    EXPECT_EQ(MachineErrorState, 0);
    EXPECT_TRUE(LineShows(0, kMsgZrkLineFirst));
    EXPECT_EQ(Lamp(0), on);
    MachineClose(setup);
    second.SetResponder(nullptr);
    peer.SetResponder(nullptr);
}

}  // namespace
}  // namespace quor::test
