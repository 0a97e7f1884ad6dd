// The scanner workspace in a scripted run of the whole program: entered from
// the Photo menu (9917), the scanner entry run with quor-scan on SANE's test
// device while a stale picture waits on the clipboard (the scan wins), the
// scan saved as PCX and compared with PIL's reading of QSCAN.TIF; then a
// 1-bit PCX logo loaded (8201), a rectangle cleared (8212), a triangle
// inverted (8220), the raster saved, inverted twice (8214), and vectorised
// (8002, method 2, quality 2, 600 dpi) into the current layer, back in the
// drawing workspace. The saved rasters show each edit; the contours agree
// with potrace's on the edited picture. A second run stops waiting for a
// scanner program that never ends with Esc.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>

#include "drawing/LayerCommands.h"
#include "drawing/ScanFixtures.h"
#include "drawing/ScanViewCommands.h"
#include "drawing/ScanRaster.h"
#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "pictures/ScanTestSupport.h"
#include "pictures/scan/ScanPictures.h"
#include "pictures/scan/ScannerWorkspace.h"
#include "pictures/scan/VectoriseCommand.h"
#include "shell/MainLoop.h"
#include "shell/MenuBar.h"
#include "shell/MenuFile.h"
#include "shell/ProgramStart.h"
#include "shell/ScreenLayout.h"
#include "shell/ShellServices.h"
#include "support/ChildProcess.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "ui/FileDialog.h"
#include "ui/MenuLists.h"

namespace quor {
namespace {

constexpr i32 kLogoDpi = 600;

struct TScannerRunPlan {
    std::string dir;
    i32 w = 0, h = 0;
    // The raster's width: the PCX lines hold an even number of bytes.
    i32 rw = 0;
    // The cleared box and the inverted triangle, on the grid (rows from the
    // top).
    i32 c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    i32 tc[3] = {}, tr[3] = {};
    std::string program;
    bool stuck = false;
    // The view as the workspace lays it out (no rulers, no left strip).
    i32 viewLeft = 0, viewTop = 0, viewRight = 0, viewBottom = 0;
};
TScannerRunPlan gPlan;

std::string ScannerMenuTap(i32 x, i32 y, i32 entry) {
    MouseX = i16(x);
    MouseY = i16(y);
    TMenuList m;
    std::array<ShortString<39>, 11> lines{};
    std::array<u8, 3> actions{};
    BuildScannerMenu(m, lines, ScannerProgram(), actions);
    const TMenuListLayout lay = LayoutMenuList(m, 21, 2, 0);
    return test::TapCentre(lay.entries[std::size_t(entry)]);
}

// The tap on a menu-list entry of the workspace's set, and where it lands.
std::string EntryTap(TCommandCode code, i32& x, i32& y) {
    const auto lines = ReadMenuRecord(kScannerWorkspace);
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (TCommandCode(lines[k].Number()) == code) {
            x = (MenuListRect.left + MenuListRect.right) / 2;
            y = MenuListRect.top + 17 * i32(k + 1) + 8;
        }
    return test::Tap(x, y);
}
std::string Entry(TCommandCode code) {
    i32 x = 0, y = 0;
    return EntryTap(code, x, y);
}

std::string FileName(const std::string& name) {
    return "wait 500\n" + test::TapCentre(FileDialogLayout().nameField) + "text " + name +
           "\nwait 20\nkey Enter\nwait 800\n";
}

// The screen point of grid corner (c, r) once the logo is fitted into the
// view as the workspace fits it.
void CornerOnScreen(i32 c, i32 r, i32& sx, i32& sy) {
    const f64 s = std::min(std::min(f64(gPlan.viewBottom - gPlan.viewTop + 1) / gPlan.h,
                                    f64(gPlan.viewRight - gPlan.viewLeft + 1) / gPlan.rw),
                           4.0);
    i32 n = 1;
    bool reduces = false;
    ScanZoomStep(s, n, reduces);
    const f64 k = reduces ? 1.0 / n : f64(n);
    sx = gPlan.viewLeft + i32(std::lround(c * k));
    sy = gPlan.viewBottom - i32(std::lround((gPlan.h - r) * k));
}

std::string ClickCorner(i32 c, i32 r, const std::string& button = "left") {
    i32 x = 0, y = 0;
    CornerOnScreen(c, r, x, y);
    return test::ScriptClick(x, y, button);
}

void ArrangeScannerRun() {
    // The workspace's view: laid out as the workspace lays it out, then the
    // drawing's again.
    ResetViewLayout();
    gPlan.viewLeft = ViewLeft;
    gPlan.viewTop = ViewTop;
    gPlan.viewRight = ViewRight;
    gPlan.viewBottom = ViewBottom;
    ApplyRulerSettings();
    // The picture folder (record 10) is the run directory; record 8 asks for
    // 600 dpi, method 2, quality 2, no arcs.
    u8 r[kScanFolderRecordBytes] = {};
    r[0] = u8(WorkDir.size());
    std::memcpy(r + 1, WorkDir.data(), WorkDir.size());
    WriteParamRecord(kScanFolderRecord, r, kScanFolderRecordBytes);
    TScanSettings s;
    s.Dpi = kLogoDpi;
    s.Method = 2;
    s.Quality = 2;
    s.FitArcs = 'N';
    WriteParamRecord(kScanSettingsRecord, &s, i32(sizeof s));
    u8 p[kScannerProgramRecordBytes] = {};
    p[0] = u8(gPlan.program.size());
    std::memcpy(p + 1, gPlan.program.data(), gPlan.program.size());
    WriteParamRecord(kScannerProgramRecord, p, kScannerProgramRecordBytes);
    // Layer 1 is the current layer.
    MakeLayerCurrent(1);
    // A picture left on the clipboard from before the scan.
    test::RunningBackend->SetClipboardImage(Image(12, 4, 0));

    const std::string png = "png " + gPlan.dir;
    std::string s8202;
    {
        i32 x = 0, y = 0;
        s8202 = EntryTap(8202, x, y);  // sets where the menu opens
        s8202 += "wait 300\n" + ScannerMenuTap(x, y, 1);
    }
    std::string script = "wait 2500\n" + test::BarMenuEntry('H', 30, kScannerWorkspaceCommand) + "wait 800\n" +
                         png + "scanner-entered.png\n" + s8202;
    if (gPlan.stuck) {
        // The program never ends: Esc, confirmed, stops the waiting.
        script += "wait 500\nkey Esc\nanswer yes\nwait 500\n" + png + "scanner-stopped.png\n" + Entry(9998) + "wait 500\n";
        ASSERT_TRUE(test::RunningBackend->AddScript(script + "quit\n"));
        return;
    }
    script += "wait 30000\n" + png + "scanner-scanned.png\n" + Entry(8203) + FileName("scan.pcx");
    script += Entry(8201) + FileName("logo.pcx") + png + "scanner-logo.png\n";
    // 8212: the box, then the click that applies it.
    script += Entry(8212) + "wait 300\n" + ClickCorner(gPlan.c1, gPlan.r1) + ClickCorner(gPlan.c2, gPlan.r2) +
              "wait 200\n" + ClickCorner(gPlan.w / 2, gPlan.h / 2) + "wait 300\n";
    // 8220: three corners, the right button ends, a left click applies.
    script += Entry(8220) + "wait 300\n";
    for (int k = 0; k < 3; ++k) script += ClickCorner(gPlan.tc[k], gPlan.tr[k]);
    script += ClickCorner(gPlan.w / 2, gPlan.h / 2, "right") + "wait 200\n" + ClickCorner(gPlan.w / 2, gPlan.h / 2) +
              "wait 300\n" + png + "scanner-edited.png\n";
    script += Entry(8203) + FileName("edited.pcx");
    script += Entry(8214) + "answer yes\nwait 500\n" + Entry(8214) + "answer yes\nwait 500\n";
    TButtonRec ok, cancel;
    VectoriseDialogButtons(ok, cancel);
    script += Entry(8002) + "wait 500\n" + png + "scanner-dialog.png\n" + test::TapCentre(ok) + "wait 3000\n" +
              test::kRest + png + "scanner-vectorised.png\n";
    ASSERT_TRUE(test::RunningBackend->AddScript(script + "quit\n"));
}

class ScannerWorkspaceRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        // No left strip: the view's left edge is where the workspace has it.
        WriteParams(1, 0);
        gPlan = TScannerRunPlan{};
        gPlan.dir = RunDir();
        // SANE with its test device only.
        const std::string sane = RunPath("sane");
        std::filesystem::create_directories(sane);
        WriteAll(sane + "/dll.conf", "test\n");
        ASSERT_EQ(setenv("SANE_CONFIG_DIR", sane.c_str(), 1), 0);
        ShellServices.startWindow = ArrangeScannerRun;
    }
    void TearDown() override {
        EndScannerProgram();
        unsetenv("SANE_CONFIG_DIR");
        ProgramRun::TearDown();
    }
    // A scanner program (no extension: the chooser takes any executable).
    // It notes its process id in scanner.pid, and what it prints goes to
    // scanner.out: a program still running when its test ends never holds
    // the test's own output open.
    std::string Program(const std::string& body) {
        const std::string path = RunPath("scanner");
        WriteAll(path, "#!/bin/sh\necho $$ > '" + RunPath("scanner.pid") + "'\nexec > '" + RunPath("scanner.out") +
                           "' 2>&1\n" + body + "\n");
        chmod(path.c_str(), 0755);
        return path;
    }
    // The process id the scanner program noted, 0 while it has noted none.
    int NotedPid() {
        std::istringstream in(ReadAll(RunPath("scanner.pid")));
        int pid = 0;
        return in >> pid ? pid : 0;
    }
    // The scanner program's process id once it has noted it (0 when it has
    // not within a minute).
    int ScannerPid() {
        int pid = 0;
        test::WaitUntil([&] { return (pid = NotedPid()) != 0; }, std::chrono::seconds(60));
        return pid;
    }
    // Whether the scanner program still runs (it is this process's child
    // until it is collected).
    static bool Running(int pid) { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0; }
    // The program the run left running (Esc leaves it alone; a run that
    // failed may leave it scanning) ends with its test.
    void EndScannerProgram() {
        const int pid = NotedPid();
        if (!Running(pid)) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
};

TEST_F(ScannerWorkspaceRun, ScanEditAndVectoriseAgreeWithPilAndPotrace) {
    ASSERT_EQ(std::system("command -v scanimage > /dev/null 2>&1"), 0) << "scripts/deps.sh installs sane-utils";
    std::string out;
    ASSERT_EQ(test::RunScanOracle("text '" + RunDir() + "' logo /usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf 60 'Q8'", &out), 0) << out;
    std::istringstream size(ReadAll(RunPath("logo.size")));
    size >> gPlan.w >> gPlan.h;
    ASSERT_GT(gPlan.w, 40);
    gPlan.rw = (gPlan.w + 15) / 16 * 16;
    gPlan.c1 = 3;
    gPlan.r1 = 4;
    gPlan.c2 = gPlan.w / 3;
    gPlan.r2 = gPlan.h - 6;
    gPlan.tc[0] = gPlan.w / 2, gPlan.tr[0] = 2;
    gPlan.tc[1] = gPlan.w - 4, gPlan.tr[1] = gPlan.h - 3;
    gPlan.tc[2] = gPlan.w / 2, gPlan.tr[2] = gPlan.h - 3;
    gPlan.program = Program("QUOR_SCAN_DPI=50 exec '" + std::string(QUOR_SOURCE_DIR) +
                            "/scripts/quor-scan' --test-picture Grid -x 40 -y 40");
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));

    // The scan: what PIL reads from QSCAN.TIF, not the stale clipboard.
    const test::PilScan tif = test::PilReadsScan(RunPath("QSCAN.TIF"));
    const test::PilScan scan = test::PilReadsScan(RunPath("scan.PCX"));
    ASSERT_GT(tif.width, 0) << log;
    EXPECT_EQ(scan.width, (tif.width + 7) / 8 * 8);
    EXPECT_EQ(scan.height, tif.height);
    EXPECT_TRUE(scan.bits == tif.bits);

    // The edits on the logo: the box white, the triangle's inside inverted,
    // the rest as drawn.
    const std::string logo = ReadAll(RunPath("logo.raw"));
    const test::PilScan edited = test::PilReadsScan(RunPath("edited.PCX"));
    ASSERT_EQ(edited.width, gPlan.rw) << log;
    ASSERT_EQ(edited.height, gPlan.h);
    auto side = [](f64 ax, f64 ay, f64 bx, f64 by, f64 px, f64 py) { return (bx - ax) * (py - ay) - (by - ay) * (px - ax); };
    const f64 orient = side(gPlan.tc[0], gPlan.tr[0], gPlan.tc[1], gPlan.tr[1], gPlan.tc[2], gPlan.tr[2]) > 0 ? 1 : -1;
    int inverted = 0, cleared = 0;
    for (i32 y = 0; y < gPlan.h; ++y)
        for (i32 x = 0; x < gPlan.w; ++x) {
            const bool was = test::ScanBit(logo, gPlan.w, x, y), now = test::ScanBit(edited.bits, edited.width, x, y);
            if (x >= gPlan.c1 && x < gPlan.c2 && y >= gPlan.r1 && y < gPlan.r2) {
                EXPECT_FALSE(now) << x << "," << y;
                ++cleared;
                continue;
            }
            // The pixel centre's distance inside the triangle (negative
            // outside); a band of 1.5 pixels along its edges is not judged.
            f64 d = 1e9;
            for (int k = 0; k < 3; ++k) {
                const int j = (k + 1) % 3;
                const f64 len = std::hypot(gPlan.tc[j] - gPlan.tc[k], gPlan.tr[j] - gPlan.tr[k]);
                d = std::min(d, orient * side(gPlan.tc[k], gPlan.tr[k], gPlan.tc[j], gPlan.tr[j], x + 0.5, y + 0.5) / len);
            }
            if (d > 1.5) {
                EXPECT_NE(now, was) << x << "," << y;
                ++inverted;
            } else if (d < -1.5) {
                EXPECT_EQ(now, was) << x << "," << y;
            }
        }
    EXPECT_GT(cleared, 100);
    EXPECT_GT(inverted, 100);

    // 8214 twice leaves the edited raster; 8002 traced it into the current
    // layer, and the program is back in the drawing workspace.
    const std::string raster = ReadAll(RunPath("Scan0.TMP"));
    EXPECT_TRUE(raster == edited.bits);
    EXPECT_EQ(ViewWorkspaceMode, 0);
    EXPECT_NE(CurrentMenuSet, kScannerWorkspace);
    ASSERT_EQ(CurrentLayer, 1);
    const std::string layer = RunPath("Layer1.TMP");
    WriteAll(RunPath("edited.pbm"), "P4\n" + std::to_string(gPlan.rw) + " " + std::to_string(gPlan.h) + "\n" + raster);
    EXPECT_EQ(test::RunScanOracle("compare '" + layer + "' '" + RunPath("edited.pbm") + "' " +
                                  std::to_string(f32(std::round(25.4 / kLogoDpi * 16384.0) / 16384.0)), &out), 0)
        << out << log;
    for (const char* png : {"scanner-entered.png", "scanner-scanned.png", "scanner-edited.png", "scanner-vectorised.png"})
        EXPECT_TRUE(Exists(RunPath(png))) << png;
}

TEST_F(ScannerWorkspaceRun, EscStopsWaitingForAScannerThatNeverEnds) {
    gPlan.stuck = true;
    gPlan.w = gPlan.h = 100;
    gPlan.program = Program("exec sleep 600");
    const std::string before = "untouched";
    WriteAll(RunPath("Scan0.TMP"), before);
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    EXPECT_EQ(ReadAll(RunPath("Scan0.TMP")), before);
    // The program was left alone (TearDown ends it).
    const int pid = ScannerPid();
    ASSERT_GT(pid, 0) << "the scanner program did not start";
    EXPECT_TRUE(Running(pid)) << "the scanner program was ended";
}

}  // namespace
}  // namespace quor
