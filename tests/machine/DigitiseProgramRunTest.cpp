// Surface digitising from the menus in a scripted run of the whole program:
// the machine window (export menu) with the ZRK type and the simulator on
// the port map, "Digitise surface" (3229), the field typed into the
// probing limits, both corners taken in the jog dialog, the scan started.
// The working relief "RelTast" matches the simulator's sphere cap within
// one height step (numpy); the scan's bytes are golden. A second run is
// stopped with Esc: the machine is parked and no relief is built.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../toolpath/PathRecordFiles.h"
#include "exchange/ExportImportCommands.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "machine/DigitiseMenu.h"
#include "machine/MachineSetupRecord.h"
#include "machine/MachineWindow.h"
#include "machine/ProbeLimitsRecord.h"
#include "machine/SurfaceProbing.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/ExportScript.h"
#include "support/MachineRunSetup.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "support/PtyPeer.h"
#include "support/ZrkSim.h"
#include "toolpath/LayerChooserDialog.h"
#include "ui/MenuLists.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

bool gDigitiseEsc = false;
std::string gDigitiseShots;

// The digitising menu opens where the mouse was last pressed: first on the
// 3229 entry, then on the entry tapped before.
std::array<i32, 2> gDigitiseMouse{0, 0};

void DigitiseMouseOnEntry() {
    const auto lines = ReadMenuRecord(kMachineMenuSet);
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (lines[k].Number() == 3229)
            gDigitiseMouse = {(MenuListRect.left + MenuListRect.right) / 2, MenuListRect.top + 17 * i32(k + 1) + 8};
}

std::string DigitiseEntry(int entry) {
    TMenuList list;
    DigitiseMenuList(list, i16(gDigitiseMouse[0]), i16(gDigitiseMouse[1]));
    const TMenuListLayout lay = LayoutMenuList(list, 21, 2, 0);
    const TButtonRec& r = lay.entries[std::size_t(entry - 1)];
    gDigitiseMouse = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    return test::Tap(gDigitiseMouse[0], gDigitiseMouse[1]) + "wait 300\n";
}

void StartDigitiseFromWindow() {
    test::WriteRecordFile("Layer0.TMP", test::TestMillingBlock({{0, 0}, {40, 0}, {40, 20}, {0, 20}, {0, 0}}));
    CountAllLayerRecords();
    std::string script = test::MachineWindowScript();
    // 3229 connects and opens the list; the mouse stays on the entry.
    const std::string open = test::MenuListEntry(kMachineMenuSet, 3229) + "wait 3000\n";
    DigitiseMouseOnEntry();
    script += open;
    // 1: the field 0..20 x 0..10 at 2 mm, paths 1 and 4.
    const std::string menu = script;
    std::string s = DigitiseEntry(1) + "wait 300\n";
    for (const char* v : {"0", "0", "20", "10", "2", "2", "1", "4"}) s += test::TypedField(v);
    s += "wait 100\nkey F1\nwait 300\n";
    // 2 and 3: the corners taken in the jog dialog where it starts.
    for (int corner : {2, 3})
        s += DigitiseEntry(corner) + "wait 2000\nkey X\nkey Y\nkey Z\nkey E\nanswer yes\nwait 2000\n";
    s += "png " + gDigitiseShots + "digitise-menu.png\n";
    // 4: the scan.
    // The 50 points take about 200 ms of the script's clock (one ms per byte
    // read from the controller): Esc comes in the middle.
    std::string scan = DigitiseEntry(4);
    if (gDigitiseEsc) scan = scan.substr(0, scan.rfind("wait ")) + "key Esc\nanswer yes\n";
    s += scan;
    s += "wait 600000\n";
    s += "png " + gDigitiseShots + "digitise-relief.png\n";
    script = menu + s + test::MenuListEntry(kMachineMenuSet, 9900) + "wait 500\nkey Esc\nwait 300\nkey Esc\nwait 500\nquit\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(script));
}

class DigitiseProgram : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        peer.MapPort(test::kPeerPort);
        sim.Attach(peer);
        sim.SetSurface(test::ZrkSimSurface::SphereCap(10, 5, 100, 5), {0.001, 0.001, 0.001});
        WriteParams(1, 0);
        test::EditSetupInParFile(RunPath("QUOR.PAR"), test::ProbingController);
        std::string par = ReadAll(RunPath("QUOR.PAR"));
        // The corners are taken at the depth stored with them: 3 mm.
        TProbeLimits l{};
        std::memcpy(&l, par.data() + std::size_t(ParamRecordOffset(16)), sizeof l);
        l.LowDepth = 3;
        l.HighDepth = 3;
        std::memcpy(par.data() + std::size_t(ParamRecordOffset(16)), &l, sizeof l);
        WriteAll(RunPath("QUOR.PAR"), par);
    }
    void TearDown() override {
        peer.SetResponder(nullptr);
        ProgramRun::TearDown();
    }
    TProbeLimits StoredLimits() {
        const std::string par = ReadAll(RunPath("QUOR.PAR"));
        TProbeLimits l{};
        std::memcpy(&l, par.data() + std::size_t(ParamRecordOffset(16)), sizeof l);
        return l;
    }

    test::PtyPeer peer;
    test::ZrkSim sim;
};

TEST_F(DigitiseProgram, ScanBuildsTheReliefOfTheSurface) {
    gDigitiseShots = RunDir();
    gDigitiseEsc = false;
    ShellServices.startWindow = StartDigitiseFromWindow;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_EQ(sim.Probes(), 50) << log;
    const TProbeLimits l = StoredLimits();
    EXPECT_FLOAT_EQ(l.RightX, 20);
    EXPECT_FLOAT_EQ(l.PointsPerRow, 10);
    EXPECT_FLOAT_EQ(l.RowCount, 5);
    const std::string relief = RunPath("RELAR0.TMR");
    ASSERT_TRUE(Exists(relief)) << log;
    const std::string head = ReadAll(relief).substr(0, 128);
    f32 dz = 0;
    std::memcpy(&dz, head.data() + 18, 4);
    const std::string cmd = quor::test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
                            "/tests/machine/probed_surface.py' relief '" + relief + "' 3 " +
                            std::to_string(f64(dz) + 0.001) + " sphere 10 5 100 5";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    // The scan's bytes: from the move to the first point's start depth to
    // the park move.
    const std::string got = peer.Received();
    const std::size_t first = got.find("f37");
    ASSERT_NE(first, std::string::npos);
    const std::size_t last = got.rfind('7');
    const std::size_t end = got.find('g', last);
    ASSERT_GT(first, 10u);
    test::ExpectGolden(got.substr(first - 10, end - (first - 10)), "machine/zrk_digitise_run.bin");
    for (const char* shot : {"digitise-menu.png", "digitise-relief.png"})
        EXPECT_TRUE(Exists(RunPath(shot))) << shot;
}

TEST_F(DigitiseProgram, EscParksAndBuildsNoRelief) {
    gDigitiseShots = RunDir();
    gDigitiseEsc = true;
    ShellServices.startWindow = StartDigitiseFromWindow;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_LT(sim.Probes(), 50) << log;
    EXPECT_GT(sim.Probes(), 0) << log;
    EXPECT_FALSE(Exists(RunPath("RELAR0.TMR")) && ReadAll(RunPath("RELAR0.TMR")).find("RelTast") != std::string::npos);
    for (int i = 0; i < 300 && sim.Transmitting(); ++i) peer.AwaitReceived(peer.Received().size() + 1, 10);
    EXPECT_EQ(sim.Position(), (std::array<i32, 3>{0, 0, 0}));
}

}  // namespace
}  // namespace quor
