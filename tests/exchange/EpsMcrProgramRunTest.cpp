// EPS, Illustrator and Generic CADD files from the menus in scripted runs of
// the whole program. Run 1: a rectangle and a circle go out through "Export
// paths" and the export menu's EPS entry (settings dialog confirmed: arcs as
// Bezier curves); ghostscript reads the file, sees curves on the circle and
// draws ink only on the job's lines and on all of them. Run 2: ps2ai.ps
// output joined into two Illustrator layers is imported, undone once and
// imported again: both layers hold its paths exactly once (the undo took
// both back). Run 3: the job goes out as MCR and comes back through the
// Import menu into an empty layer unchanged.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "../toolpath/PathRecordFiles.h"
#include "EpsSupport.h"
#include "exchange/CaddMcr.h"
#include "exchange/EpsExport.h"
#include "exchange/FormatMenus.h"
#include "exchange/IllustratorImport.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/settings/ParamStore.h"
#include "platform/PascalFile.h"
#include "shell/ShellServices.h"
#include "support/ExportScript.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "ui/FileDialog.h"
#include "ui/MenuLists.h"

namespace quor {
namespace {

// The Start functions take no arguments, so the run directory reaches them through this variable.
// Each test sets it before Run, and names are appended directly, so it must end in a separator.
std::string gEpsRunDir;
constexpr u8 kEpsRunEmptyLayer = 5;

// Script lines that put the full path of a file in the run directory into the file dialog's name
// field and confirm it with Enter.
std::string EpsRunOpenFile(const std::string& name) {
    return test::TapCentre(FileDialogLayout().nameField) + "text " + sys::FromOsPath(gEpsRunDir + name) +
           "\nwait 20\nkey Enter\nwait 1500\n";
}

// 73 points in steps of 5 degrees on a circle of radius 10 about (70, 10): k = 0 gives (80, 10), k
// = 18 gives (70, 20). k = 72 comes back to the start, which closes the contour.
std::vector<std::pair<f32, f32>> EpsRunCircle() {
    std::vector<std::pair<f32, f32>> circle;
    for (int k = 0; k <= 72; ++k) {
        const double a = k * 2 * 3.14159265358979 / 72;
        circle.emplace_back(f32(70 + 10 * std::cos(a)), f32(10 + 10 * std::sin(a)));
    }
    return circle;
}

std::vector<TVectorRecord> EpsRunJob() {
    std::vector<TVectorRecord> job = test::TestMillingBlock({{0, 0}, {40, 0}, {40, 20}, {0, 20}, {0, 0}});
    const std::vector<TVectorRecord> round = test::TestMillingBlock(EpsRunCircle());
    job.insert(job.end(), round.begin(), round.end());
    return job;
}

// "Export paths" of layer 0 up to the export menu's entry of code.
std::string EpsRunExportTo(i16 code) {
    // The layer file has to exist before the records are counted, or the count would miss the job.
    test::WriteRecordFile("Layer0.TMP", EpsRunJob());
    CountAllLayerRecords();
    // Of the 51 layer flags only the first is set, so the export takes layer 0 whatever
    // CurrentLayer is. StartMcrRun relies on this when it points CurrentLayer at another layer.
    std::array<u8, 51> layers{};
    layers[0] = 1;
    WriteParamRecord(19, layers.data(), 51);
    const TLayerChoiceLayout c = LayoutLayerChoice(7, LayerCount, 4, ScreenWidth, ScreenHeight);
    // The centre of the action button, computed from the same layout function with the current
    // screen size. It serves for the tap and again as the position handed to ExportMenuEntry.
    const i32 ax = (c.actionButton.left + c.actionButton.right) / 2,
              ay = (c.actionButton.top + c.actionButton.bottom) / 2;
    return "wait 500\nkey Alt+O\nwait 300\n" + test::MenuListEntry(3, 3198) + "wait 500\n" + test::Tap(ax, ay) +
           "wait 800\n" + test::ExportMenuEntry(code, ax, ay) + "wait 800\n";
}

void StartEpsExportRun() {
    std::string script = EpsRunExportTo(kEpsExportCommand);
    // The picture is taken before F1 confirms the settings dialog, while the dialog is still on
    // screen.
    script += "png " + gEpsRunDir + "eps-settings.png\nkey F1\nwait 500\n";
    script += test::TapCentre(FileDialogLayout().nameField) + "text DRAWING\nwait 20\nkey Enter\nwait 1500\n";
    script += "key Esc\nwait 500\nquit\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(script));
}

void StartAiImportRun() {
    CurrentLayer = 0;
    CountAllLayerRecords();
    // Import, undo, import again. The layers are read only after the program has ended, so records
    // left behind by the undo would show up there as a second copy.
    std::string script = "wait 500\n" + test::ImportMenuEntry(kIllustratorImportCommand) + EpsRunOpenFile("TWO.AI") +
                         "png " + gEpsRunDir + "ai-imported.png\n" + test::kUndo + "wait 500\n";
    script += test::ImportMenuEntry(kIllustratorImportCommand) + EpsRunOpenFile("TWO.AI") + "quit\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(script));
}

void StartMcrRun() {
    std::string script = EpsRunExportTo(kMcrExportCommand);
    script += test::TapCentre(FileDialogLayout().nameField) + "text DRAWING\nwait 20\nkey Enter\nwait 1500\n";
    script += "key Esc\nwait 500\nkey Esc\nwait 500\n";
    // Set while the script is being built, before any of it is played. The export is steered by
    // the layer flags, so only the import is directed to this layer.
    CurrentLayer = kEpsRunEmptyLayer;
    script += test::ImportMenuEntry(kMcrImportCommand) + EpsRunOpenFile("DRAWING.MCR") + "png " + gEpsRunDir +
              "mcr-imported.png\nquit\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(script));
}

class EpsMcrRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
    }
    // Returns the path of the first name that exists, or an empty string. The callers pass both
    // spellings of the extension, since file names may be case sensitive.
    std::string Found(std::initializer_list<const char*> names) {
        for (const char* name : names)
            if (Exists(RunPath(name))) return RunPath(name);
        return std::string();
    }
};

TEST_F(EpsMcrRun, EpsFromTheExportMenuDrawnByGhostscript) {
    gEpsRunDir = RunDir();
    // Paint variant 1 (strokes only), so that the page shows lines alone.
    std::string par = ReadAll(RunPath("QUOR.PAR"));
    const std::size_t at = std::size_t(ParamRecordOffset(0));
    ASSERT_GT(par.size(), at + kEpsCurveAt);
    // The setting is changed in the parameter file before Run, so that the program starts with it.
    par[at + kEpsPaintAt] = char(kEpsStroke);
    WriteAll(RunPath("QUOR.PAR"), par);
    ShellServices.startWindow = StartEpsExportRun;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_FALSE(LogHas("#3102", "not available")) << log;
    EXPECT_TRUE(Exists(RunPath("eps-settings.png")));
    const std::string file = Found({"DRAWING.EPS", "DRAWING.eps"});
    ASSERT_FALSE(file.empty()) << log;
    // Read again after the run: the paint variant must have survived the confirmed dialog, and the
    // curve setting must be Bezier arcs. The unary plus turns the byte into an int, so a failure
    // prints a number.
    par = ReadAll(RunPath("QUOR.PAR"));
    EXPECT_EQ(+u8(par[at + kEpsPaintAt]), kEpsStroke);
    EXPECT_EQ(+u8(par[at + kEpsCurveAt]), kEpsBezierArcs);
    int code = 0;
    std::string err;
    const std::vector<test::EpsSeenOp> ops = test::EpsThroughGs(file, RunDir(), code, err);
    ASSERT_EQ(code, 0) << err;
    // Millimetres per PostScript point, 72 points being 25.4 mm.
    const double mm = 25.4 / 72;
    int curves = 0;
    for (const test::EpsSeenOp& o : ops) {
        if (o.op != "c") continue;
        ++curves;
        // The last two of the six operands of c are the curve's end point, which must lie on the
        // circle. The control points before it lie off the circle and are not checked.
        EXPECT_NEAR(std::hypot(o.v[4] * mm - 70, o.v[5] * mm - 10), 10, 0.02);
    }
    EXPECT_GE(curves, 4) << "the circle as Bezier curves";
    // Ink only near the job's lines (3 mm wide: the tool's track) and on
    // all of them, at 2 pixels per mm.
    const test::ArgvResult drawn = test::EpsToPgm(file, RunDir(), RunPath("drawn.pgm"), int(100 / mm), int(40 / mm), 51);
    ASSERT_EQ(drawn.code, 0) << drawn.err;
    const test::EpsGrey g = test::ReadPgm(ReadAll(RunPath("drawn.pgm")));
    ASSERT_GT(g.width, 0);
    const double ppm = 51 / 25.4;
    // A point belongs to the rectangle when it is inside the box widened by tol and also near one
    // of the four side lines. Without the box, the side lines would count as endless. With tol 2,
    // (41, 10) passes and the middle, (20, 10), does not.
    auto onJob = [](double x, double y, double tol) {
        const bool rect = (x > -tol && x < 40 + tol && y > -tol && y < 20 + tol) &&
                          (std::fabs(x) <= tol || std::fabs(x - 40) <= tol || std::fabs(y) <= tol ||
                           std::fabs(y - 20) <= tol);
        return rect || std::fabs(std::hypot(x - 70, y - 10) - 10) <= tol;
    };
    int dark = 0, stray = 0;
    for (int py = 0; py < g.height; ++py)
        for (int px = 0; px < g.width; ++px)
            if (g.Dark(px, py)) {
                ++dark;
                // Takes the pixel's centre. PGM rows run from the top while the page's y runs
                // upwards, hence the subtraction from the height. The 2 mm are half the 3 mm track
                // plus about one pixel.
                if (!onJob((px + 0.5) / ppm, (g.height - py - 0.5) / ppm, 2.0)) ++stray;
            }
    // A blank page would have no stray ink either, so a least amount of ink is demanded.
    EXPECT_GT(dark, 200);
    EXPECT_EQ(stray, 0);
    int missed = 0;
    for (int k = 0; k < 360; ++k) {
        const double a = k * 3.14159265358979 / 180;
        // For each k, one point on the circle at k degrees and one on the rectangle, alternating
        // between bottom and top: k = 9 gives (1, 20), k = 18 gives (2, 0).
        const double pts[2][2] = {{70 + 10 * std::cos(a), 10 + 10 * std::sin(a)}, {k / 9.0, k % 2 == 0 ? 0.0 : 20.0}};
        for (const auto& p : pts) {
            const int px = int(p[0] * ppm), py = g.height - 1 - int(p[1] * ppm);
            bool found = false;
            // Ink within two pixels, about 1 mm, counts as a hit and absorbs the rounding. Near
            // the page edge the window leaves the picture, where Dark answers false.
            for (int dy = -2; dy <= 2 && !found; ++dy)
                for (int dx = -2; dx <= 2 && !found; ++dx) found = g.Dark(px + dx, py + dy);
            if (!found) ++missed;
        }
    }
    EXPECT_EQ(missed, 0);
}

TEST_F(EpsMcrRun, IllustratorLayersImportedUndoneAndAgain) {
    gEpsRunDir = RunDir();
    WriteAll(RunPath("a.ps"), "%!PS\nnewpath 100 200 moveto 300 200 lineto 300 400 lineto closepath stroke\nshowpage\n");
    WriteAll(RunPath("b.ps"), "%!PS\nnewpath 50 50 moveto 50 150 lineto 150 150 lineto stroke\nshowpage\n");
    std::string converted[2];
    for (int k = 0; k < 2; ++k) {
        const test::ArgvResult r = test::RunArgv({"gs", "-q", "-dNODISPLAY", "-dBATCH", "-dNOPAUSE", "-dSAFER",
                                                  "--permit-file-read=" + RunDir(), "ps2ai.ps",
                                                  RunPath(k == 0 ? "a.ps" : "b.ps")});
        ASSERT_EQ(r.code, 0) << r.err;
        converted[k] = r.out;
    }
    // Joins the two files into one: the first up to its trailer, the + 1 keeping the line break,
    // then a layer end, then the second from its %%EndSetup on. The result has one header, and its
    // only trailer is the second file's.
    WriteAll(RunPath("TWO.AI"), converted[0].substr(0, converted[0].find("\n%%Trailer") + 1) + "%AI5_EndLayer--\n" +
                                    converted[1].substr(converted[1].find("%%EndSetup")));
    ShellServices.startWindow = StartAiImportRun;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_FALSE(LogHas("#3006", "not available")) << log;
    EXPECT_TRUE(LogHas("#0632", "UnDo")) << log;
    const double mm = 25.4 / 72;
    const std::vector<TVectorRecord> one = test::ReadRecordFile(RunPath("Layer0.TMP")),
                                     two = test::ReadRecordFile(RunPath("Layer1.TMP"));
    // Expected points in PostScript units, scaled to mm below, so 100 becomes about 35.28. The
    // first path ends where it began because of its closepath; the second stays open with three
    // points.
    const std::vector<std::array<double, 2>> wantOne = {{100, 200}, {300, 200}, {300, 400}, {100, 200}},
                                             wantTwo = {{50, 50}, {50, 150}, {150, 150}};
    // The exact sizes prove the undo: a first import left in place would give 8 and 6 records
    // instead of 4 and 3.
    ASSERT_EQ(one.size(), wantOne.size()) << log;
    ASSERT_EQ(two.size(), wantTwo.size()) << log;
    for (std::size_t k = 0; k < one.size(); ++k) {
        EXPECT_NEAR(one[k].x, wantOne[k][0] * mm, 0.01);
        EXPECT_NEAR(one[k].y, wantOne[k][1] * mm, 0.01);
    }
    for (std::size_t k = 0; k < two.size(); ++k) {
        EXPECT_NEAR(two[k].x, wantTwo[k][0] * mm, 0.01);
        EXPECT_NEAR(two[k].y, wantTwo[k][1] * mm, 0.01);
    }
}

TEST_F(EpsMcrRun, McrOutAndBackUnchanged) {
    gEpsRunDir = RunDir();
    ShellServices.startWindow = StartMcrRun;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    for (const char* code : {"#3124", "#3017"}) EXPECT_FALSE(LogHas(code, "not available")) << log;
    const std::string file = Found({"DRAWING.MCR", "DRAWING.mcr"});
    ASSERT_FALSE(file.empty()) << log;
    // The job's contours: its moves and lines.
    std::vector<TVectorRecord> want;
    // Other kinds in the milling blocks are not expected back from the MCR file, so they are left
    // out of the comparison.
    for (const TVectorRecord& r : EpsRunJob())
        if (r.kind == 10 || r.kind == 11 || r.kind == 12) want.push_back(r);
    const std::vector<TVectorRecord> back =
        test::ReadRecordFile(RunPath("Layer" + std::to_string(kEpsRunEmptyLayer) + ".TMP"));
    ASSERT_EQ(back.size(), want.size()) << log;
    for (std::size_t k = 0; k < want.size(); ++k) {
        // Kind 12 comes back as kind 10, while 10 and 11 keep their kind. The coordinates have
        // passed through text, hence the small tolerance.
        EXPECT_EQ(back[k].kind, want[k].kind == 12 ? 10 : want[k].kind) << k;
        EXPECT_NEAR(back[k].x, want[k].x, 0.0005) << k;
        EXPECT_NEAR(back[k].y, want[k].y, 0.0005) << k;
    }
}

}  // namespace
}  // namespace quor
