// The clamping-device table: the entries in record 22, the table's stepping
// and field order, leaving it (written or restored), the start question of
// the probing cycles and the Z-level touch on the simulated controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "ZrkTestSupport.h"
#include "foundation/base/CamState.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/SystemBoxes.h"
#include "machine/ClampingTableDialog.h"
#include "machine/ComPort.h"
#include "machine/MachineOps.h"
#include "machine/MachineReport.h"
#include "machine/ProbeCycleDialog.h"
#include "machine/ProbeLimitsRecord.h"
#include "machine/ZrkDriver.h"
#include "machine/ZrkStatusPanel.h"
#include "support/Headless.h"
#include "support/MenuScript.h"
#include "support/Recorders.h"
#include "ui/MenuLists.h"

namespace quor {
namespace {

// The setup from ZrkTestSetup supplies the defaults: entry 1 current, and each entry with Z 1.5,
// both flags 'N' and an empty name. The test then overwrites single bytes to check that the
// readers limit a bad value themselves and don't rely on the record being clean.
TEST(ClampingRecord, DefaultsAndDamagedBytesReadSafely) {
    TMachineSetup s = test::ZrkTestSetup();
    EXPECT_EQ(int(s.CurrentClampingEntry), 1);
    for (const TClampingEntry& e : s.ClampingEntries) {
        EXPECT_EQ(f32(e.Z), 1.5f);
        EXPECT_EQ(char(e.FlagA), 'N');
        EXPECT_EQ(char(e.FlagB), 'N');
        EXPECT_TRUE(e.Name.Empty());
    }
    // The entry byte from a record or a parameter file: 0 and anything
    // above 20 count as entry 1, never as station or probing bytes.
    for (const u8 stored : {u8(0), u8(21), u8(255)}) {
        s.CurrentClampingEntry = stored;
        EXPECT_EQ(ClampingEntryNumber(s), 1) << int(stored);
        // Addresses are compared, not contents: the entries still hold equal defaults, so only the
        // address shows that the first one was chosen.
        EXPECT_EQ(&CurrentClampingEntryOf(s), &s.ClampingEntries[0]);
    }
    s.CurrentClampingEntry = 20;
    // Entry numbers count from 1 and the array from 0, so number 20, the highest valid one, is
    // index 19.
    EXPECT_EQ(&CurrentClampingEntryOf(s), &s.ClampingEntries[19]);
    // A name length byte above 37 stops at the entry's own 37 characters.
    std::memset(static_cast<void*>(&s.ClampingEntries[4].Name), 'A', sizeof s.ClampingEntries[4].Name);
    // The fill above also covers the length byte, so the length is set after it. The next entry's
    // name is filled too: a reader that trusted the 200 would run on past the 37 characters and
    // the cell would no longer be 37 A's and two blanks.
    s.ClampingEntries[4].Name.len = 200;
    s.ClampingEntries[5].Name = "next";
    EXPECT_EQ(ClampingNameCell(s.ClampingEntries[4]), std::string(37, 'A') + "  ");
}

// Steps stop at 1 and 20 and don't wrap. The sound flag marks a step that is held at an end, but
// also a step of five that lands exactly on one: 6 - 5 = 1 and 15 + 5 = 20 sound, while 7 - 5 = 2
// and 14 + 5 = 19 don't. A stored 0 counts as entry 1 first, so 0 + 1 gives 2.
TEST(ClampingTableLogic, EntryStepsAndFieldOrder) {
    struct Case {
        int from, delta, to;
        bool sound;
    } const steps[] = {{1, -1, 1, true},   {1, +1, 2, false},  {1, -5, 1, true},   {6, -5, 1, true},
                       {7, -5, 2, false},  {6, +5, 11, false}, {15, +5, 20, true}, {14, +5, 19, false},
                       {20, +1, 20, true}, {20, -1, 19, false}, {20, +5, 20, true}, {0, +1, 2, false}};
    for (const Case& c : steps) {
        const TClampingStep s = StepClampingEntry(c.from, c.delta);
        EXPECT_EQ(s.entry, c.to) << c.from << " " << c.delta;
        EXPECT_EQ(s.sound, c.sound) << c.from << " " << c.delta;
    }
    // The second argument is a movement code: 2 and 5 go one field on, 4 goes one back and 0
    // stays. Fields 7 and 13 are the ends, where a further move keeps the field instead of
    // wrapping.
    EXPECT_EQ(NextClampingField(7, 2), 8);
    EXPECT_EQ(NextClampingField(12, 5), 13);
    EXPECT_EQ(NextClampingField(13, 2), 13);
    EXPECT_EQ(NextClampingField(7, 4), 7);
    EXPECT_EQ(NextClampingField(10, 4), 9);
    EXPECT_EQ(NextClampingField(10, 0), 10);
}

TEST(ClampingTableLogic, UnsetStartsPerCycle) {
    TMachineSetup s = test::ZrkTestSetup();
    // Z is 4 here and the starts still count as unset, because only X and Y decide. SetCycleStarts
    // in turn fills X and Y and must leave Z at 4.
    for (auto& r : s.RectStart) r = TProbeStart{0, 0, 4};
    EXPECT_TRUE(CycleHasUnsetStart(s, TProbeCycleKind::Rectangle));
    SetCycleStarts(s, TProbeCycleKind::Rectangle, 12.5f, 7.25f);
    for (const auto& r : s.RectStart) {
        EXPECT_EQ(f32(r.X), 12.5f);
        EXPECT_EQ(f32(r.Y), 7.25f);
        EXPECT_EQ(f32(r.Z), 4.0f);
    }
    EXPECT_FALSE(CycleHasUnsetStart(s, TProbeCycleKind::Rectangle));
    // The three-edge cycle does not look at -Y; one coordinate 0 is set.
    s.RectStart[3] = TProbeStart{0, 0, 4};
    // Start 0 is now (0, 7.25). A start is unset only when X and Y are both 0, since a single 0
    // can be a real position on an axis.
    s.RectStart[0].X = 0;
    EXPECT_FALSE(CycleHasUnsetStart(s, TProbeCycleKind::RectangleSpecial));
    s.CircleStart[1].X = s.CircleStart[1].Y = 0;
    // A circle start carries an angle as well. The 33 is a marker: it doesn't make the start count
    // as set, and it must survive the filling of X and Y.
    s.CircleStart[1].Angle = 33;
    EXPECT_TRUE(CycleHasUnsetStart(s, TProbeCycleKind::CircleOutside));
    SetCycleStarts(s, TProbeCycleKind::CircleOutside, 3, 4);
    EXPECT_EQ(f32(s.CircleStart[1].Angle), 33.0f);
    s.InnerStart = TProbeStart{0, 0, 1};
    EXPECT_TRUE(CycleHasUnsetStart(s, TProbeCycleKind::CircleInside));
}

// ---- The window -------------------------------------------------------------

class ClampingWindowTest : public test::HeadlessTest {
protected:
    // The setup is written to the record as well as kept in memory, so both begin equal and a test
    // can tell a saved change from one made only in memory. The two error states are globals and
    // would otherwise carry over from an earlier test.
    void SetUp() override {
        HeadlessTest::SetUp();
        setup = test::ZrkTestSetup();
        setup.MachineType = kMachineDinIso;
        setup.CurrentClampingEntry = 1;
        WriteMachineSetup(setup);
        f = ClampingFrame();
        MachineErrorState = 0;
        CamError = 0;
    }
    std::string TapRect(const TClampingRect& r) const {
        return test::MoveTap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // Window geometry from which the tests work out their click positions, so the scripts hold no
    // fixed coordinates for the table.
    TClampingFrame f;
    TMachineSetup setup;
};

// The entry runs 1, 6, 7, 8, 7, 6: the arrows add 5 and 1, PgDn goes one on and each PgUp one
// back. The typed value must therefore land in index 5, and leaving by the outside click must save
// both it and the entry number.
TEST_F(ClampingWindowTest, ArrowsPagesAndTypedValuesThenOutsideClickWrites) {
    // +5, +1, PgDn, PgUp, PgUp: entry 6; X typed; a click outside saves.
    Script(TapRect(ClampingArrowRect(f, 2)) + TapRect(ClampingArrowRect(f, 3)) + "key PgDn\nwait 50\nkey PgUp\nwait 50\n" +
           "key PgUp\nwait 50\n" + TapRect(ClampingValueRect(f, 1)) + test::TypedField("123.456") +
           test::MoveTap(f.left - 20, f.bottom + 20));
    EXPECT_EQ(ClampingDeviceTable(setup), kClampingResultOutside);
    EXPECT_EQ(int(setup.CurrentClampingEntry), 6);
    EXPECT_NEAR(f32(setup.ClampingEntries[5].X), 123.456f, 1e-4);
    // Reading the record back proves that the table wrote it; the checks above see only the
    // caller's copy.
    const TMachineSetup stored = ReadMachineSetup();
    EXPECT_EQ(int(stored.CurrentClampingEntry), 6);
    EXPECT_NEAR(f32(stored.ClampingEntries[5].X), 123.456f, 1e-4);
}

// The script moves to entry 2 and types a Z of 9.5 before Esc. The byte comparison covers the
// whole setup, so the current entry number has to return to 1 as well as Z to its old value.
TEST_F(ClampingWindowTest, EscRestoresTheCopy) {
    const TMachineSetup before = setup;
    Script(TapRect(ClampingArrowRect(f, 3)) + TapRect(ClampingValueRect(f, 3)) + test::TypedField("9.5") +
           "key Esc\nwait 100\n");
    EXPECT_EQ(ClampingDeviceTable(setup), kClampingResultEsc);
    EXPECT_EQ(std::memcmp(&setup, &before, sizeof setup), 0);
    EXPECT_EQ(f32(ReadMachineSetup().ClampingEntries[1].Z), 1.5f);
}

TEST_F(ClampingWindowTest, TeachingRefusesAStationOutsideTheTable) {
    test::BoxRecorder boxes;
    for (const i16 station : {i16(0), i16(100), i16(-3)}) {
        setup.MeasureStation = station;
        // Z is set anew for each station, so that a refused call which still stored something
        // would show. The table result must stay 0 too, as the caller's table is to remain open.
        setup.ClampingEntries[2].Z = 4.0f;
        u8 tableResult = 0;
        EXPECT_FALSE(TeachClampingPosition(setup, 3, tableResult));
        EXPECT_EQ(int(tableResult), 0);
        EXPECT_EQ(f32(setup.ClampingEntries[2].Z), 4.0f);
    }
    // One box for each of the three refused stations.
    ASSERT_EQ(boxes.Texts().size(), 3u);
    EXPECT_NE(boxes.Texts()[0].find(MessageText(kMsgClampingBadStation, -kMessageTextLength)), std::string::npos);
}

// The recorder answers the question with Yes, upon which the four starts take X 140 and Y 60 from
// entry 3 (index 2) and keep their own Z of 5. The recorder has to exist before the cycle is
// called, because the question comes ahead of the dialog.
TEST_F(ClampingWindowTest, UnsetRectangleStartsTakeTheEntryOnYes) {
    for (auto& r : setup.RectStart) r = TProbeStart{0, 0, 5};
    setup.ClampingEntries[2].X = 140;
    setup.ClampingEntries[2].Y = 60;
    test::BoxRecorder yes(kIdYes);
    Script("key Esc\nwait 100\n");  // the cycle's dialog left at once
    ProbeCycleForEntry(setup, TProbeCycleKind::Rectangle, 3);
    for (const auto& r : setup.RectStart) {
        EXPECT_EQ(f32(r.X), 140.0f);
        EXPECT_EQ(f32(r.Y), 60.0f);
        EXPECT_EQ(f32(r.Z), 5.0f);
    }
    EXPECT_EQ(f32(setup.ClampingEntries[2].X), 140.0f);  // nothing measured
    ASSERT_FALSE(yes.Texts().empty());
    // The question is one box made of three consecutive message texts, joined by line breaks.
    EXPECT_EQ(yes.Texts()[0], MessageText(kMsgUnsetStartFirst, -kMessageTextLength) + "\r\n" +
                                  MessageText(kMsgUnsetStartFirst + 1, -kMessageTextLength) + "\r\n" +
                                  MessageText(kMsgUnsetStartFirst + 2, -kMessageTextLength));
}

// ---- Z level on the simulated controller ---------------------------------------

class ZLevelTest : public test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // The screen hooks are global, so they are saved before WireZrkScreen replaces them;
        // TearDown puts them back.
        savedScreen_ = ZrkScreen;
        WireZrkScreen();
        peer.MapPort(test::kPeerPort);
        peer.PauseAfterCatchUp();
        sim.Attach(peer);
        SetMachineDriver(kMachineZrk, &ZrkDriver());
        setup = test::ZrkTestSetup();
        // One step is 0.001 mm, which gives the scale between the setup's millimetres and the
        // simulator's steps: 50 mm is 50000 steps.
        for (int k = 0; k < 3; ++k) setup.MmPerStep[k] = 0.001f;
        setup.Travel[0] = 300;
        setup.Travel[1] = 250;
        setup.Travel[2] = 60;
        setup.ZeroAtConnect = 'N';
        // With 'N' here ZLevelProbe shows a notice and sends nothing, so the touch tests depend on
        // this 'J'.
        setup.AutoProbing = 'J';
        setup.AxisLetterX = 'X';
        setup.AxisLetterY = 'Y';
        WriteMachineSetup(setup);
        // The limits are read, changed in one value and written back, which keeps the others. The
        // 30 is what the probe adds to the touched surface height.
        TProbeLimits limits = ReadProbeLimits();
        limits.FollowValue = 30.0f;
        WriteProbeLimits(limits);
        sim.SetSurface(test::ZrkSimSurface::TiltedPlane(12.345, 0, 0), {0.001, 0.001, 0.001});
        MachineErrorState = 0;
        CamError = 0;
    }
    // The responder is detached before the driver state is freed and the port closed, so the
    // simulator no longer answers while the line is being taken down. The base class comes last,
    // as it was set up first.
    void TearDown() override {
        peer.SetResponder(nullptr);
        ZrkFreeState();
        CloseComPort();
        SetMachineDriver(kMachineZrk, nullptr);
        ZrkScreen = savedScreen_;
        MachineErrorState = 0;
        // FailuresLeaveTheEntry sets this global to 300; later tests get 250 again.
        ComTimeoutGrace = 250;
        HeadlessTest::TearDown();
    }
    test::PtyPeer peer;
    test::ZrkSim sim;
    TMachineSetup setup;

private:
    TZrkScreen savedScreen_;
};

// F1 starts the probing from the dialog, and the long wait leaves room for the whole search.
const std::string kZLevelGo = "wait 200\nkey F1\nwait 600000\n";

TEST_F(ZLevelTest, TouchGivesSurfacePlusProbeLength) {
    f32 z = 0;
    Script(kZLevelGo);
    ZLevelProbe(setup, z, 50, 40, 0);
    // A surface at 12.345 plus the 30 from the limits gives 42.345. The tolerance is one step of
    // 0.001 mm and a little for float rounding.
    EXPECT_NEAR(z, 12.345f + 30.0f, 0.0011);
    // The entry takes it through the menu command.
    setup.ClampingEntries[2].X = 50;
    // Entry 3 is index 2: its X and Y say where to probe, and the result goes into its Z.
    setup.ClampingEntries[2].Y = 40;
    Script(kZLevelGo);
    ZLevelProbeForEntry(setup, 3);
    EXPECT_NEAR(f32(setup.ClampingEntries[2].Z), 42.345f, 0.0011);
}

// Esc in the dialog: nothing sent, the entry keeps its Z.
TEST_F(ZLevelTest, FailuresLeaveTheEntry) {
    test::BoxRecorder boxes;
    ComTimeoutGrace = 300;
    // Each attempt starts from a Z of 7 and clears the error states afterwards, so one failure
    // can't affect the next.
    auto attempt = [&](const std::string& script) {
        setup.ClampingEntries[2].X = 50;
        setup.ClampingEntries[2].Y = 40;
        setup.ClampingEntries[2].Z = 7.0f;
        Script(script);
        ZLevelProbeForEntry(setup, 3);
        EXPECT_EQ(f32(setup.ClampingEntries[2].Z), 7.0f);
        MachineErrorState = 0;
        CamError = 0;
    };
    {
        SCOPED_TRACE("dialog Esc");
        attempt("wait 200\nkey Esc\nwait 100\n");
        // This needs the Esc case to run first: the received text is gathered over the whole test,
        // and the silent case below does send.
        EXPECT_EQ(peer.Received(), "");
    }
    {
        // The controller stops answering: the line's error, no height.
        SCOPED_TRACE("silent controller");
        sim.SetSilent(true);
        attempt("wait 200\nkey F1\nwait 20000\nkey Esc\nwait 600000\n");
        // Something was sent, so the attempt failed on the missing answer and not because probing
        // never began.
        EXPECT_NE(peer.Received(), "");
    }
}

// After the touch the probe goes back up: the last move the controller
// received ends at Z 0.
TEST_F(ZLevelTest, TouchEndsWithTheRetract) {
    f32 z = 0;
    Script(kZLevelGo);
    ZLevelProbe(setup, z, 50, 40, 0);
    ASSERT_GT(z, 0.0f);
    // The simulator reads the line on its own thread and may take the last
    // bytes a moment after the probe returns: the retract is waited for (5 s).
    std::vector<std::string> commands;
    std::vector<std::array<i32, 3>> trace;
    std::size_t lastMove = 0;
    for (int wait = 0; wait < 500; ++wait) {
        commands = sim.Commands();
        trace = sim.PositionTrace();
        // The trace is fetched after the commands and the simulator may advance in between, so the
        // two can differ in length; the loop below stops at the shorter one.
        lastMove = commands.size();
        for (std::size_t k = 0; k < commands.size() && k < trace.size(); ++k)
            if (commands[k].rfind("abs", 0) == 0 || commands[k].rfind("rel", 0) == 0) lastMove = k;
        // An index equal to the number of commands means that no move was found yet.
        if (lastMove < commands.size() && trace[lastMove][2] == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_LT(lastMove, commands.size());
    EXPECT_EQ(trace[lastMove][2], 0);
    // X and Y still stand at the probed point, 50 and 40 mm in steps, so the retract is a pure Z
    // move.
    EXPECT_EQ(trace[lastMove][0], 50000);
    EXPECT_EQ(trace[lastMove][1], 40000);
}

// A bore measured and accepted from the table's probing menu, then the
// table left with Esc: the entry and record 22 are as before the visit.
TEST_F(ZLevelTest, EscAfterAProbingCycleDropsTheMeasuredCentre) {
    // The bore is given in steps: centre (80, 60) mm, radius 8 mm, top at 2 mm. Z counts
    // downwards, so the start at (79, 61, 5) lies inside the bore, about 1.4 mm off its centre and
    // 3 mm below the top.
    test::ZrkSimWorkpiece bore;
    bore.kind = test::ZrkSimWorkpiece::Bore;
    bore.cx = 80000;
    bore.cy = 60000;
    bore.r = 8000;
    bore.topZ = 2000;
    sim.AddWorkpiece(bore);
    setup.InnerStart = TProbeStart{79, 61, 5};
    setup.ProbeTravel = 30;
    setup.ProbeTipDiameter = 0;
    setup.CurrentClampingEntry = 4;
    setup.ClampingEntries[3].X = 11;
    setup.ClampingEntries[3].Y = 22;
    WriteMachineSetup(setup);
    const TMachineSetup before = setup;
    TMenuList list = ProbingMenuList(setup, 600, 400);
    // The menu is laid out here for the point (600, 400), and the script moves the pointer there
    // before F2, so the computed entry positions match the menu that opens.
    const TMenuListLayout lay = LayoutMenuList(list, 21, 2, 0);
    const TProbeDialogFrame f = ProbeDialogFrame();
    auto tap = [](const TButtonRec& r) { return test::MoveTap((r.left + r.right) / 2, (r.top + r.bottom) / 2); };
    const auto kind = TProbeCycleKind::CircleInside;
    test::BoxRecorder boxes;
    Script("move 600 400\nwait 50\nkey F2\nwait 300\n" + tap(lay.entries[4]) + "wait 300\n" +
           tap(ProbeDialogRecord(f, kind, kProbeRecordProbe)) + "wait 600000\n" +
           tap(ProbeDialogRecord(f, kind, kProbeRecordAccept)) + "wait 300\nkey Esc\nwait 100\n");
    EXPECT_EQ(ClampingDeviceTable(setup), kClampingResultEsc);
    // Without this check the comparison below would also pass if the script had missed the menu
    // and nothing had been probed.
    EXPECT_GT(sim.InputQueries(), 0);
    EXPECT_EQ(std::memcmp(&setup, &before, sizeof setup), 0);
    const TMachineSetup stored = ReadMachineSetup();
    EXPECT_EQ(f32(stored.ClampingEntries[3].X), 11.0f);
    EXPECT_EQ(f32(stored.ClampingEntries[3].Y), 22.0f);
}

// The rectangle with only its two Y edges probed: the accepted centre
// changes only the entry's Y; a click outside the table writes it.
TEST_F(ZLevelTest, OnlyTheMeasuredCentreCoordinateIsTaken) {
    // In Y the block runs from 59.567 to 100.433 mm, so its centre is (59.567 + 100.433) / 2 = 80.
    // Its X centre would be 120, which must not appear in the entry.
    test::ZrkSimWorkpiece block;
    block.kind = test::ZrkSimWorkpiece::Block;
    block.x0 = 90000;
    block.x1 = 150000;
    block.y0 = 59567;
    block.y1 = 100433;
    block.topZ = 2000;
    sim.AddWorkpiece(block);
    // The four starts lie about 10 mm outside the block, one per side, at Z 5 and so below its top
    // at 2.
    setup.RectStart[0] = TProbeStart{80, 80, 5};
    setup.RectStart[1] = TProbeStart{120, 50, 5};
    setup.RectStart[2] = TProbeStart{160, 80, 5};
    setup.RectStart[3] = TProbeStart{120, 110, 5};
    setup.ProbeTravel = 30;
    setup.ProbeTipDiameter = 0;
    setup.CurrentClampingEntry = 4;
    setup.ClampingEntries[3].X = 11;
    setup.ClampingEntries[3].Y = 22;
    WriteMachineSetup(setup);
    TMenuList list = ProbingMenuList(setup, 600, 400);
    const TMenuListLayout lay = LayoutMenuList(list, 21, 2, 0);
    const TProbeDialogFrame f = ProbeDialogFrame();
    const TClampingFrame table = ClampingFrame();
    auto tap = [](const TButtonRec& r) { return test::MoveTap((r.left + r.right) / 2, (r.top + r.bottom) / 2); };
    const auto kind = TProbeCycleKind::Rectangle;
    std::string script = "move 600 400\nwait 50\nkey F2\nwait 300\n" + tap(lay.entries[1]) + "wait 300\n";
    // Directions count from 1, so 2 and 4 are the starts at index 1 and 3, the two sides facing
    // along Y. Each is chosen by its square and then probed.
    for (int d : {2, 4})
        script += tap(ProbeDialogRecord(f, kind, kProbeRecordFirstSquare + d - 1)) +
                  tap(ProbeDialogRecord(f, kind, kProbeRecordProbe)) + "wait 600000\n";
    script += tap(ProbeDialogRecord(f, kind, kProbeRecordAccept)) + "wait 300\n" +
              test::MoveTap(table.left - 20, table.bottom + 20);
    test::BoxRecorder boxes;
    Script(script);
    EXPECT_EQ(ClampingDeviceTable(setup), kClampingResultOutside);
    const TMachineSetup stored = ReadMachineSetup();
    EXPECT_EQ(f32(stored.ClampingEntries[3].X), 11.0f);
    EXPECT_NEAR(f32(stored.ClampingEntries[3].Y), 80.0f, 0.002);
}

// No surface within the Z travel: the search ends at the travel with the
// probe's box, goes back up and leaves the machine switched off.
TEST_F(ZLevelTest, NoSurfaceWithinTheTravelEndsThere) {
    // A short Z axis keeps the search (and its virtual time) short.
    setup.Travel[2] = 15;
    // The surface lies at 100 mm, far beyond the 15 mm of Z travel.
    sim.SetSurface(test::ZrkSimSurface::TiltedPlane(100.0, 0, 0), {0.001, 0.001, 0.001});
    test::BoxRecorder boxes;
    // Z starts at 5 so that the 0 expected below must have been set by the probe.
    f32 z = 5;
    Script(kZLevelGo);
    ZLevelProbe(setup, z, 50, 40, 0);
    EXPECT_EQ(z, 0.0f);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], MessageText(kMsgMachineProbeMissed, -kMessageTextLength));
    // A missed surface is reported by the box alone and is not left behind as a machine error.
    EXPECT_EQ(MachineErrorState, 0);
    std::vector<std::string> commands;
    std::vector<std::array<i32, 3>> trace;
    for (int wait = 0; wait < 500; ++wait) {
        commands = sim.Commands();
        if (!commands.empty() && commands.back() == "T") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back(), "T");
    trace = sim.PositionTrace();
    // Z counts downwards, so the deepest point is the largest value. The bounds below are 15 mm in
    // steps and 1 mm less: the search must use up nearly all the travel but not exceed it.
    i32 deepest = 0;
    for (const auto& p : trace) deepest = std::max(deepest, p[2]);
    EXPECT_LE(deepest, 15000);  // the Z travel, in steps
    EXPECT_GE(deepest, 14000);
    EXPECT_EQ(sim.Position()[2], 0);
}

TEST_F(ZLevelTest, WithoutAutomaticProbingOnlyTheNotice) {
    test::BoxRecorder boxes;
    // Only the copy in memory is changed and the record still says 'J', so the probe has to go by
    // the setup it is given. No script is needed, as no dialog opens.
    setup.AutoProbing = 'N';
    f32 z = 5;
    ZLevelProbe(setup, z, 50, 40, 0);
    EXPECT_EQ(z, 0.0f);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(peer.Received(), "");
}

}  // namespace
}  // namespace quor
