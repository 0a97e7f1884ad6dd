// The weave (1817), the wave (1818) and the spiral (pattern menu 1736, item
// 11) in a scripted run of the whole program, from the relief workspace's
// icons: a figure-of-eight woven (preview, apply), a line waved, a spiral
// laid about a typed centre; the rebuild (1731) gives the relief byte for
// byte, and again with every stored layer gone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "relief_forms/FormProgramRunSupport.h"
#include "relief_forms/ReliefFormTestSupport.h"
#include "relief_tools/ReliefObjectMenus.h"
#include "relief_tools/ReliefRebuildCommands.h"
#include "relief_tools/WaveToolMenu.h"
#include "relief_tools/WeaveToolMenu.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "shell/IconPanel.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "support/ProgramRun.h"

namespace quor {
namespace {

// Runs the program once under a scripted user and records the relief after each step. The test
// lays down a flat relief and starts the program with BwrSession, which registers wrappers for the
// weave, the wave, the pattern menu and the rebuild. Each wrapper queues the script for its own
// command, calls that command and copies the relief file into Bwr. The script ends by pressing the
// next icon, so the commands form a chain that the second rebuild closes with a quit. The wrappers
// capture nothing, so Bwr carries the results back to the test.
struct BwrSeen {
    std::string runDir;
    bool wiredWeave = false, wiredWave = false;
    int rebuilds = 0;
    std::string woven, waved, spiral, store, rebuilt, rebuiltAfresh;
};
BwrSeen Bwr;

// The name is joined directly to runDir, which must therefore end in a separator. A file that
// cannot be opened reads as an empty string.
std::string BwrFile(const std::string& name) {
    std::ifstream f(Bwr.runDir + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}
// Truncates the pool first, so a tool finds only the contours written for it and none of the
// previous tool's.
void BwrPool(const std::vector<TVectorRecord>& contours) {
    std::ofstream(Bwr.runDir + kContourPoolFile, std::ios::binary | std::ios::trunc) << test::RecordBytes(contours);
}
std::string BwrEntry(int n) { return test::FormRunEntry(n) + "wait 3000\n"; }

std::vector<TVectorRecord> BwrFigureEight() {
    std::vector<TVectorRecord> r;
    // 122 points span one full turn from a quarter turn on, so the curve starts at its right end
    // (28, 20) and fills x 4 to 28, y 14 to 26. It crosses itself at (16, 20), at k = 30.25 and
    // 90.75, so the crossing falls inside segments and not on a point.
    for (int k = 0; k <= 121; ++k) {
        const double t = 1.5707963 + 6.2831853 * k / 121;
        r.push_back(MakeRecord(k == 0 ? 11 : 10, f32(16 + 12 * std::sin(t)), f32(20 + 6 * std::sin(2 * t))));
    }
    // The rounded angles and sines need not return exactly to the start; copying the first point
    // closes the curve exactly.
    r.back().x = r.front().x;
    r.back().y = r.front().y;
    return r;
}

void BwrSession() {
    SwitchCurrentLayer(3, false);
    ToolInputFromPool = 1;
    // Both handlers are looked up before the registrations below, which put the wrappers in their
    // place.
    Bwr.wiredWeave = ReliefWorkspaceHandlerOf(kWeaveCommand) == WeaveCommand;
    Bwr.wiredWave = ReliefWorkspaceHandlerOf(kWaveCommand) == WaveCommand;
    RegisterReliefWorkspaceCommand(kWeaveCommand, kWeaveCommand, [] {
        BwrPool(BwrFigureEight());
        // Queued before WeaveCommand is called, because the command's own menu is worked by these
        // steps; the closing press leads on to the wave.
        test::RunningBackend->AddScript(BwrEntry(14) + "png weave-run.png\n" + BwrEntry(15) +
                                        test::FormRunPress(kWaveCommand));
        WeaveCommand();
        Bwr.woven = BwrFile("RELAR0.TMR");
    });
    RegisterReliefWorkspaceCommand(kWaveCommand, kWaveCommand, [] {
        BwrPool({MakeRecord(11, 4, 4), MakeRecord(10, 28, 5)});
        test::RunningBackend->AddScript(BwrEntry(12) + test::FormRunPress(1736));
        WaveCommand();
        Bwr.waved = BwrFile("RELAR0.TMR");
    });
    RegisterReliefWorkspaceCommand(1736, 1736, [] {
        test::RunningBackend->AddScript(test::FormRunEntry(11) + test::FormRunEntry(2) +
                                        "wait 100\ntext 16 20\nkey Enter\nwait 300\n" + BwrEntry(8) +
                                        "png spiral-run.png\n" + test::FormRunPress(1731));
        ReliefPatternMenu();
        Bwr.spiral = BwrFile("RELAR0.TMR");
        Bwr.store = BwrFile("EIGENSCH.TMP");
    });
    RegisterReliefWorkspaceCommand(1731, 1731, [] {
        // The same icon serves both rebuilds, and the counter tells them apart: the first pass
        // queues another press of 1731, the second queues the quit.
        if (++Bwr.rebuilds == 1) {
            test::RunningBackend->AddScript("wait 3000\n" + test::FormRunPress(1731));
            RebuildReliefCommand();
            Bwr.rebuilt = BwrFile("RELAR0.TMR");
            // Removes RO000001.TMR to RO000003.TMR, one for each of the three objects, so the
            // second rebuild cannot draw on them.
            for (int n = 1; n <= 3; ++n) std::filesystem::remove(Bwr.runDir + "RO00000" + std::to_string(n) + ".TMR");
            return;
        }
        test::RunningBackend->AddScript("wait 3000\nquit\n");
        RebuildReliefCommand();
        Bwr.rebuiltAfresh = BwrFile("RELAR0.TMR");
    });
    ASSERT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + test::FormRunPress(kWeaveCommand)));
}

class BandToolsWholeRun : public test::ProgramRun {};

TEST_F(BandToolsWholeRun, WeaveWaveAndSpiralFromTheWorkspaceRebuildByteForByte) {
    WriteParams(2, 0);
    std::filesystem::create_directories(RunPath("PROJECT"));
    WriteAll(RunPath("RELAR0.TMR"), test::FlatFormRelief64Bytes());
    const std::string flat = ReadAll(RunPath("RELAR0.TMR"));
    // Bwr is global, so it is reset here, and runDir is set before Run because the session already
    // reads it.
    Bwr = BwrSeen{};
    Bwr.runDir = RunDir();
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = BwrSession; }, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_TRUE(Bwr.wiredWeave);
    EXPECT_TRUE(Bwr.wiredWave);
    std::size_t at = 0;
    for (const char* line : {"#000001\r\nRWEAVE ", "#000002\r\nRWEAS1 ", "#000003\r\nRSCHNE "}) {
        // Each search starts where the last one matched, so the three objects must stand in the
        // store in the order they were made.
        const std::size_t found = Bwr.store.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << Bwr.store << log;
        at = found;
    }
    // The spiral about the typed centre.
    EXPECT_NE(Bwr.store.find(" 16 20 10 0 1 "), std::string::npos) << Bwr.store;
    // Each tool must have changed the relief; otherwise the rebuild comparisons below would also
    // hold for tools that did nothing.
    EXPECT_NE(Bwr.woven, flat);
    EXPECT_NE(Bwr.waved, Bwr.woven);
    EXPECT_NE(Bwr.spiral, Bwr.waved);
    ASSERT_EQ(Bwr.rebuilds, 2) << log;
    EXPECT_EQ(test::ReliefHeights(Bwr.rebuilt), test::ReliefHeights(Bwr.spiral));
    EXPECT_EQ(test::ReliefHeights(Bwr.rebuiltAfresh), test::ReliefHeights(Bwr.spiral));
    for (const char* png : {"weave-run.png", "spiral-run.png"}) EXPECT_TRUE(Exists(RunPath(png))) << png;
}

}  // namespace
}  // namespace quor
