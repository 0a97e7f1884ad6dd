// Picture to relief to milled relief in a scripted run of the whole
// program: a grey picture PIL made (400 x 300 pixels) is loaded as the
// working relief (3306) and sized to 5 mm high in the size dialog beside
// it; in the relief workspace, entered from the Work menu, the Milling menu's
// Three-stage mill (1757) mills it in two stages (stage 1 a 6 mm flat,
// strategy B; stage 3 a 2 mm ball, strategy B, 25 %: chosen in the
// dialog's strategy menu over the stored R, its path angle 0 typed in the
// stepper that follows), and the menu's Output paths (9926) sends the stage
// paths through the export menu and the DIN/ISO writer as a G-code program
// that LinuxCNC's interpreter reads without error. Its feed moves span the
// relief's height range with the top at 0, and along its own path the
// finishing follows the exact heights from both sides; LinuxCNC's
// image-to-gcode on the same picture (same ball, pixel size, depth and
// step-over, rows) is read beside it and reported. While the dialog stands the window is
// painted (with the drawing's relief background switched on): the relief
// view is redrawn under it and the dialog built again as it stood; the
// strategy menu and the stepper are on the screen in their pictures.
// Afterwards the single-stage dialogs of 1788 and 1787 are opened from the
// menu and left with Esc, which deletes no stage path.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "../exchange/ExchangeArgv.h"
#include "../nc/Record14.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "drawing/Redraw.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewFurniture.h"
#include "platform/ImageFiles.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefPictureCommands.h"
#include "relief/ReliefRasters.h"
#include "relief_workspace/ReliefMilling.h"
#include "relief_workspace/ReliefMillingCommands.h"
#include "relief_workspace/ReliefMillingDialog.h"
#include "relief_workspace/ReliefMillingTestSupport.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/ArcTolerance.h"
#include "support/ExactDrop.h"
#include "support/ExportScript.h"
#include "support/MenuScript.h"
#include "support/OraclePython.h"
#include "support/ProgramRun.h"
#include "toolpath/ToolTable.h"
#include "ui/FileDialog.h"

namespace quor {
namespace {

using test::ScriptAt;

std::string MrDialogName(const std::string& name) {
    const TButtonRec f = FileDialogLayout().nameField;
    const std::string at = ScriptAt((f.left + f.right) / 2, (f.top + f.bottom) / 2) + "\n";
    std::string s = "wait 200\nmove " + at + "wait 50\ndown left " + at + "wait 50\nup left " + at + "wait 100\nkey End\n";
    for (int i = 0; i < 24; ++i) s += "key Back\n";
    return s + "text " + name + "\nwait 20\nkey Enter\nwait 400\n";
}

struct MrSeen {
    std::string pics;
    TReliefHeader header{};
    f32 allowance = 0;  // the roughing stays this far above the relief
    bool milled = false, output = false;
    TReliefStages stored{};  // record 25 after the dialog
    std::string runDir;
    // PLayer0..2.TMP after the output and after the cancelled 1787.
    std::array<std::string, 3> paths{}, cancelled{};
};
MrSeen MrNow;

std::string MrFileBytes(const std::string& name) {
    std::ifstream f(MrNow.runDir + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// The stages window: PgDn to the empty stage 2 and on to stage 3 and back
// (the column moves), a click on stage 3's strategy row and Enter open the
// strategy menu; its fourth entry (rows at an angle, B) taken by keys with
// the mouse off the menu; 0 typed in the path angle's stepper; the help
// button and its window closed; OK.
std::string MrStrategyByMenu() {
    const TStageDialogLayout l = StageDialogLayout(3);
    const TButtonRec row = StageRowRect(l, 2, 3);  // stage 3, strategy row
    std::string s = "wait 300\npng stages-dialog.png\nkey PgDn\nwait 100\npng stage-two-column.png\nkey PgDn\n"
                    "wait 100\nkey PgUp\nwait 100\n";
    // The window is painted again (uncovered): the view is redrawn under
    // the dialog, which is built again over it as it stood.
    s += "wait 200\npng before-paint.png\npaint\nwait 300\npng after-paint.png\n";
    // Painted again while the strategy row waits for its key.
    s += "move " + ScriptAt(row.left + 12, row.top + 8) + "\nwait 50\n" + test::TapCentre(row) +
         "wait 200\npng strategy-row.png\npaint\nwait 300\npng strategy-row-painted.png\n" +
         "key Enter\nwait 300\npng strategy-menu.png\n";
    // And while the strategy menu stands: the menu draws itself again, the
    // dialog is built again when it closes.
    s += "paint\nwait 300\npng strategy-menu-painted.png\n";
    s += "move 10 " + std::to_string(ScreenHeight - 10) + "\nwait 60\n";
    for (int k = 0; k < 4; ++k) s += "key Down\nwait 20\n";
    s += "key Enter\nwait 300\npng path-angle.png\ntext 0\nkey Enter\nwait 300\npng stages-chosen.png\n";
    s += test::TapCentre(l.help) + "wait 300\npng stages-help.png\nkey Esc\nwait 300\nkey F1\nwait 500\n";
    return s;
}

// Stage 3's strategy and angle are chosen in the dialog: stored as R and
// 30 degrees first.
void MrTools() { test::StoreTwoToolMilling('R', 30); }

// 1757 and 9926 as the workspace runs them, watched. The dialog's script
// is laid out in the workspace's view; after the milling the Milling menu
// is opened again for 9926, whose export menu opens where the mouse stands.
void MrMill() {
    ASSERT_TRUE(test::RunningBackend->AddScript(MrStrategyByMenu()));
    // The drawing's views show the relief under the contours: a paint in
    // the relief workspace still redraws the relief itself.
    const u8 options = ViewOptions;
    ViewOptions = u8(ViewOptions | kShowRelief);
    ReliefStagedMilling();
    ViewOptions = options;
    MrNow.milled = StagePathsFromRelief();
    LoadReliefStages(MrNow.stored);
    ASSERT_TRUE(test::RunningBackend->AddScript("wait 500\n" + test::BarMenuEntry('M', 47, 9926)));
}

void MrOutput() {
    const std::string out = "wait 300\npng export-menu.png\n" + test::ExportMenuEntry(3107, MouseX, MouseY) +
                            "wait 500\npng din-settings.png\n" + test::DinIsoSettingsOk() +
                            test::TapCentre(FileDialogLayout().nameField) +
                            "png nc-name.png\ntext RELIEF\nwait 20\nkey Enter\nwait 800\npng exported.png\nkey Esc\nwait 500\n";
    // Then the single-stage dialogs from the Milling menu, each left with
    // Esc: roughing (1788) and finishing (1787).
    const std::string single = test::BarMenuEntry('M', 47, 1788) + "wait 500\npng roughing-dialog.png\nkey Esc\nwait 500\n" +
                               test::BarMenuEntry('M', 47, 1787) + "wait 500\npng finishing-dialog.png\nkey Esc\nwait 500\nquit\n";
    ASSERT_TRUE(test::RunningBackend->AddScript(out + single));
    MrNow.output = ReliefPathOutput();
    for (int n = 0; n < 3; ++n) MrNow.paths[std::size_t(n)] = MrFileBytes("PLayer" + std::to_string(n) + ".TMP");
}

void MrSession() {
    ShortString<255> folder(MrNow.pics);
    WriteParamRecord(10, &folder, 256);
    MrTools();
    RegisterReliefWorkspaceCommand(1757, 1757, MrMill);
    RegisterReliefWorkspaceCommand(9926, 9926, MrOutput);
    RegisterReliefWorkspaceCommand(1787, 1787, [] {
        ReliefFinishingCommand();
        for (int n = 0; n < 3; ++n) MrNow.cancelled[std::size_t(n)] = MrFileBytes("PLayer" + std::to_string(n) + ".TMP");
    });
    // The picture, then the size dialog: its height (the third value, the
    // proportions kept) typed as 5 mm, OK with F1.
    std::string s = MrDialogName("relief.BMP") + "wait 300\nkey Enter\nwait 50\nkey Enter\nwait 50\nkey Enter\n" +
                    "wait 50\nkey End\n";
    for (int k = 0; k < 12; ++k) s += "key Back\n";
    s += "text 5\nkey Enter\nwait 50\nkey F1\nwait 400\n";
    ASSERT_TRUE(test::RunningBackend->AddScript(s));
    for (const TReliefPictureCommandRow& row : ReliefPictureCommandTable)
        if (row.code == 3306) row.run();
    ReadWorkReliefHeader(MrNow.header);
    TStageSettings set;
    LoadStageSettings(set);
    MrNow.allowance = set.zOffset;
    // Into the relief workspace from the Work menu (Relief), then Milling,
    // Three-stage mill from its menu bar.
    ASSERT_TRUE(test::RunningBackend->AddScript("wait 1500\n" + test::BarMenuEntry('K', 37, 9944) +
                                                "wait 1500\npng relief-workspace.png\n" +
                                                test::BarMenuEntry('M', 47, 1757)));
}

class ReliefMillingRun : public test::ProgramRun {};

struct MrStats {
    int feeds = 0;
    f64 length = 0, minutes = 0, zmin = 0, zmax = 0;
};

MrStats MrPeerStats(const std::string& program) {
    const test::ArgvResult r = test::RunArgv(
        {test::OraclePython(), std::string(QUOR_SOURCE_DIR) + "/bench/relief_milling_peer.py", "stats", program, "1000"});
    MrStats s;
    std::istringstream in(r.out);
    in >> s.feeds >> s.length >> s.minutes >> s.zmin >> s.zmax;
    return s;
}

TEST_F(ReliefMillingRun, PictureToReliefToMilledProgram) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    WriteParams(1, 1);
    std::filesystem::create_directories(RunPath("pics"));
    const std::string make =
        "from PIL import Image\nimport math,sys\nw,h=400,300\nim=Image.new('L',(w,h))\n"
        "im.putdata([int(127+80*math.sin(x/23.0)*math.cos(y/17.0)+40*math.cos((x+y)/31.0)) for y in range(h) for x in range(w)])\n"
        "im.save(sys.argv[1])\n";
    const test::ArgvResult made = test::RunArgv({test::OraclePython(), "-c", make, RunPath("pics/relief.BMP")});
    ASSERT_EQ(made.code, 0) << made.err;
    MrNow = MrSeen{};
    MrNow.pics = WorkDir + "pics\\";
    MrNow.runDir = RunDir();
    const int code = Run("", [] { ShellServices.startWindow = MrSession; }, false);
    EXPECT_EQ(code, kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_TRUE(MrNow.milled) << log;
    EXPECT_TRUE(MrNow.output) << log;
    // The paint redrew the relief view under the dialog and built the
    // raster info and the dialog again as they stood: the screens before
    // and after agree over the info window, the dialog (but for the field
    // being edited: stage 2's tool number, whose caret blinks) and the view
    // below the dialog. (What the workspace itself keeps on the screen, its
    // info panel and coordinates, is the workspace's to draw again.)
    {
        Image before, after;
        ASSERT_TRUE(LoadPng(RunPath("before-paint.png"), before));
        ASSERT_TRUE(LoadPng(RunPath("after-paint.png"), after));
        ASSERT_EQ(before.w, after.w);
        ASSERT_EQ(before.h, after.h);
        const TStageDialogLayout l = StageDialogLayout(3);
        const TButtonRec field = StageRowRect(l, 1, 1);
        auto differ = [&](i32 x1, i32 y1, i32 x2, i32 y2) {
            long n = 0;
            for (i32 y = y1; y <= y2; ++y)
                for (i32 x = x1; x <= x2; ++x)
                    if (!(x >= field.left - 2 && x <= field.right + 2 && y >= field.top - 2 && y <= field.bottom + 2))
                        n += (before.At(x, y) & 0xFFFFFF) != (after.At(x, y) & 0xFFFFFF);
            return n;
        };
        EXPECT_EQ(differ(0, 0, l.window.left + 440, l.window.top - 1), 0) << "raster info";
        EXPECT_EQ(differ(l.window.left, l.window.top, l.window.right, l.window.bottom), 0) << "dialog";
        EXPECT_EQ(differ(ViewLeft + 8, l.window.bottom + 1, ViewRight - 8, ViewBottom - 8), 0) << "view";
        // The same while stage 3's strategy row waited for its key.
        Image row, painted;
        ASSERT_TRUE(LoadPng(RunPath("strategy-row.png"), row));
        ASSERT_TRUE(LoadPng(RunPath("strategy-row-painted.png"), painted));
        long rowDiffer = 0;
        for (i32 y = l.window.top; y <= l.window.bottom; ++y)
            for (i32 x = l.window.left; x <= l.window.right; ++x)
                rowDiffer += (row.At(x, y) & 0xFFFFFF) != (painted.At(x, y) & 0xFFFFFF);
        EXPECT_EQ(rowDiffer, 0) << "dialog, strategy row";
        // After the menu that the paint met and the stepper, the dialog
        // stands whole: its title bar and labels as before the paints.
        Image chosen;
        ASSERT_TRUE(LoadPng(RunPath("stages-chosen.png"), chosen));
        long frameDiffer = 0;
        for (i32 y = l.window.top; y <= l.window.bottom; ++y)
            for (i32 x = l.window.left; x < 8 * 17; ++x)
                frameDiffer += (before.At(x, y) & 0xFFFFFF) != (chosen.At(x, y) & 0xFFFFFF);
        EXPECT_EQ(frameDiffer, 0) << "dialog after the menu's paint";
        // Something was shown to compare: the dialog's face is not the view's.
        EXPECT_NE(before.At(l.window.right - 100, l.window.bottom - 20), before.At(l.window.right - 100, l.window.bottom + 60));
    }
    // The strategy menu and the path angle's stepper were on the screen
    // when their pictures were taken: each picture differs from the dialog
    // alone (after the paint; after the stepper closed) by a window's worth
    // of pixels beside the dialog.
    {
        Image dialog, menu, stepper, chosen;
        ASSERT_TRUE(LoadPng(RunPath("after-paint.png"), dialog));
        ASSERT_TRUE(LoadPng(RunPath("strategy-menu.png"), menu));
        ASSERT_TRUE(LoadPng(RunPath("path-angle.png"), stepper));
        ASSERT_TRUE(LoadPng(RunPath("stages-chosen.png"), chosen));
        const TButtonRec w = StageDialogLayout(3).window;
        auto beside = [&](const Image& a, const Image& b) {
            long n = 0;
            for (i32 y = 0; y < std::min(a.h, b.h); ++y)
                for (i32 x = w.right + 1; x < std::min(a.w, b.w); ++x)
                    n += (a.At(x, y) & 0xFFFFFF) != (b.At(x, y) & 0xFFFFFF);
            return n;
        };
        EXPECT_GT(beside(dialog, menu), 20000);   // eleven icon entries
        EXPECT_GT(beside(chosen, stepper), 3000);  // the stepper's window
    }
    // The single-stage dialogs opened (their windows 496 pixels wide over
    // the view) and, left with Esc, deleted no stage path.
    {
        Image before, rough, finish;
        ASSERT_TRUE(LoadPng(RunPath("exported.png"), before));
        ASSERT_TRUE(LoadPng(RunPath("roughing-dialog.png"), rough));
        ASSERT_TRUE(LoadPng(RunPath("finishing-dialog.png"), finish));
        const TButtonRec w = StageDialogLayout(1).window;
        auto inside = [&](const Image& a, const Image& b) {
            long n = 0;
            for (i32 y = w.top; y <= w.bottom; ++y)
                for (i32 x = w.left; x <= w.right; ++x) n += (a.At(x, y) & 0xFFFFFF) != (b.At(x, y) & 0xFFFFFF);
            return n;
        };
        EXPECT_GT(inside(before, rough), 40000);
        EXPECT_GT(inside(before, finish), 40000);
        // The two titles differ.
        EXPECT_GT(inside(rough, finish), 0);
    }
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(MrNow.cancelled[std::size_t(n)], MrNow.paths[std::size_t(n)]) << n;
        if (n != 1) {
            EXPECT_GT(MrNow.paths[std::size_t(n)].size(), 1000u) << n;
        }
    }
    // The strategy menu and the stepper set stage 3.
    EXPECT_EQ(test::Val(MrNow.stored.stage[2].letter), 'B');
    EXPECT_FLOAT_EQ(test::Val(MrNow.stored.stage[2].pathAngle), 0.0f);
    EXPECT_EQ(MrNow.header.columns, 400);
    EXPECT_EQ(MrNow.header.rows, 300);
    const f64 range = f64(i32(MrNow.header.zmax) - i32(MrNow.header.zmin)) * f64(MrNow.header.dz);
    EXPECT_NEAR(range, 5.0, 0.05);

    std::string program, programPath;
    for (const auto& f : std::filesystem::recursive_directory_iterator(RunDir()))
        if (f.is_regular_file() && f.path().stem() == "RELIEF") {
            programPath = f.path().string();
            program = ReadAll(programPath);
        }
    ASSERT_FALSE(program.empty()) << log;
    std::string calls;
    ASSERT_TRUE(test::InterpretWithRs274(RunDir(), program, "T1 P1 D6.0 Z0 ;flat\nT2 P2 D2.0 Z0 ;ball\n", calls))
        << ReadAll(RunPath("rs274.log"));
    const test::TFeedSpan span = test::FeedSpan(calls);
    EXPECT_GT(span.feeds, 1000);
    // (a) the depth range: the finishing reaches the relief's lowest
    // height with its top at 0; only the roughing, which keeps its
    // allowance, runs above the top.
    EXPECT_NEAR(span.lo, -range, 0.05);
    EXPECT_GE(span.hi, -0.05);
    EXPECT_LE(span.hi, MrNow.allowance + 0.05);

    // The peer on the same picture: ball 2 mm, the relief's pixel size,
    // 5 mm deep, the step-over (25 % of FrS + FrK = 0.25 mm) in pixels, rows.
    const f64 step = f64(MrNow.header.dx);
    const int pixelStep = std::max(1, int(std::lround(0.25 / step)));
    const test::ArgvResult peer = test::RunArgv({test::OraclePython(),
                                                 std::string(QUOR_SOURCE_DIR) + "/bench/relief_milling_peer.py", "run",
                                                 RunPath("pics/relief.BMP"), std::to_string(step), "5", "2",
                                                 std::to_string(pixelStep), RunPath("peer.ngc")});
    ASSERT_EQ(peer.code, 0) << peer.err;
    const MrStats ours = MrPeerStats(programPath), theirs = MrPeerStats(RunPath("peer.ngc"));
    EXPECT_GT(theirs.feeds, 0) << peer.err;

    // (b) coverage: the ball stamped along the feed moves of each program
    // (ours: the moves of the ball, station 2) over the relief; the share
    // left higher than the best ball surface by more than the scallop of
    // our step-over and 0.02 mm, and the points cut below the relief by
    // more than 0.011 mm (the path tolerance of 0.01 mm and the program's
    // rounding): our paths take the exact heights of the ball over the
    // grid and split every move that would dip below them, image-to-gcode
    // on the same picture dips up to 0.3 mm.
    WriteAll(RunPath("ours-calls.txt"), calls);
    std::string peerCalls;
    ASSERT_TRUE(test::InterpretWithRs274(RunDir(), ReadAll(RunPath("peer.ngc")), "T1 P1 D2.0 Z0 ;ball\n", peerCalls));
    WriteAll(RunPath("peer-calls.txt"), peerCalls);
    const std::string relief = ReadAll(RunPath("RELAR0.TMR"));
    ASSERT_GT(relief.size(), 128u);
    WriteAll(RunPath("relief.raw"), relief.substr(128));
    const TReliefHeader& h = MrNow.header;
    const test::ArgvResult cover = test::RunArgv(
        {test::OraclePython(), std::string(QUOR_SOURCE_DIR) + "/tests/relief_workspace/oracles/ball_coverage.py",
         RunPath("relief.raw"), std::to_string(h.rows), std::to_string(h.columns), std::to_string(h.dx),
         std::to_string(h.dy), std::to_string(h.dz), "1.0", "0.25", "0.02", "0.011", RunPath("ours-calls.txt"), "2",
         RunPath("peer-calls.txt"), "0"});
    ASSERT_EQ(cover.code, 0) << cover.err;
    std::istringstream got(cover.out);
    f64 oursUncut = 1, peerUncut = 0;
    long oursGouged = -1, peerGouged = -1;
    got >> oursUncut >> oursGouged >> peerUncut >> peerGouged;
    EXPECT_EQ(oursGouged, 0) << cover.out;
    EXPECT_LE(oursUncut, peerUncut) << cover.out;
    std::printf("relief milling: ours %d feeds %.1f mm %.2f min z %.3f..%.3f uncut %.4f gouged %ld; image-to-gcode "
                "%d feeds %.1f mm %.2f min z %.3f..%.3f uncut %.4f gouged %ld (%s s)\n",
                ours.feeds, ours.length, ours.minutes, ours.zmin, ours.zmax, oursUncut, oursGouged, theirs.feeds,
                theirs.length, theirs.minutes, theirs.zmin, theirs.zmax, peerUncut, peerGouged, peer.out.c_str());

    // (c) both sides: along the finishing program's own path the ball's
    // cut lies within 0.01 mm of the exact cutter's on 99 % of the grid
    // points, and no sample of its moves dips below the exact heights.
    const test::TExactDropGrid g{h.rows, h.columns, h.dx, h.dy, h.dz, h.x0, h.y0, f64(h.zmax) * f64(h.dz)};
    test::TExactDropVerdict v;
    ASSERT_TRUE(test::JudgeExactDrop(RunPath("relief.raw"), g, 0, 0, test::kTwoToolBallRadius, test::kTwoToolBallRadius,
                                     RunPath("ours-calls.txt"), 2, 0, 0.01, 0.02, v));
    EXPECT_EQ(v.below, 0) << v.worst << " mm deep at " << v.x << " " << v.y;
    EXPECT_LE(v.OverShare(), 0.01) << v.over << " of " << v.nodes << " grid points, up to " << v.highest << " mm at "
                                   << v.hx << " " << v.hy;
}

}  // namespace
}  // namespace quor
