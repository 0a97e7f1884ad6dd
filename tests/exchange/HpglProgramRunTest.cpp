// HP-GL from the Export menu in a scripted run of the whole program: a
// drawing on one layer goes out through the menu's HP-GL entry and the
// layer dialog; the file holds the plotter start, the drawing's moves
// in plotter units and the end, and hp2xx reads it. Back through the
// Import menu: an HP-GL file with a label lands in the layers by pen
// without strokes from the label, a damaged file gets message 58 and
// keeps what was read before the damage, and a vhf file follows the
// layer's drawing as a path block.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "../toolpath/PathRecordFiles.h"
#include "NciSupport.h"
#include "HpglImportSupport.h"
#include "exchange/HpglImport.h"
#include "exchange/IselAdiExportCommands.h"
#include "exchange/VhfImportCommands.h"
#include "exchange/PlotterSettings.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/screen/ScreenState.h"
#include "platform/ImageFiles.h"
#include "platform/PascalFile.h"
#include "platform/Process.h"
#include "shell/ShellServices.h"
#include "support/ExportScript.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "ui/FileDialog.h"
#include "ui/MenuLists.h"

namespace quor {
namespace {

std::string gHpglRunDir;
i16 gHpglRunExport = 3103;

i32 gHpglView[4];  // the view's box on the screen

// The drawn pixels of a box of a picture (the dark ones: the drawing is
// black on hp2xx's white and on the view's, where grid and frames are
// light) as a grid of cells over their own extent.
constexpr int kHpglInkCells = 32;
struct HpglInk {
    std::vector<u8> grid = std::vector<u8>(kHpglInkCells * kHpglInkCells, 0);
    int cells = 0;
    f64 aspect = 0;
};
HpglInk HpglInkGrid(const Image& img, i32 l, i32 t, i32 r, i32 b) {
    auto ink = [&](i32 x, i32 y) {
        const u32 p = img.px[std::size_t(y) * std::size_t(img.w) + std::size_t(x)];
        return (p & 0xff) < 80 && ((p >> 8) & 0xff) < 80 && ((p >> 16) & 0xff) < 80;
    };
    i32 x0 = r, y0 = b, x1 = l - 1, y1 = t - 1;
    for (i32 y = t; y < b; ++y)
        for (i32 x = l; x < r; ++x)
            if (ink(x, y)) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    HpglInk out;
    if (x1 < x0) return out;
    out.aspect = f64(x1 - x0 + 1) / f64(y1 - y0 + 1);
    for (i32 y = y0; y <= y1; ++y)
        for (i32 x = x0; x <= x1; ++x)
            if (ink(x, y)) {
                const int gx = std::min(kHpglInkCells - 1, int(i64(x - x0) * kHpglInkCells / (x1 - x0 + 1)));
                const int gy = std::min(kHpglInkCells - 1, int(i64(y - y0) * kHpglInkCells / (y1 - y0 + 1)));
                u8& c = out.grid[std::size_t(gy * kHpglInkCells + gx)];
                if (!c) ++out.cells;
                c = 1;
            }
    return out;
}
// Cells of a with no cell of b at most one cell away.
int HpglInkMisses(const HpglInk& a, const HpglInk& b) {
    int misses = 0;
    for (int y = 0; y < kHpglInkCells; ++y)
        for (int x = 0; x < kHpglInkCells; ++x) {
            if (!a.grid[std::size_t(y * kHpglInkCells + x)]) continue;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    const int u = x + dx, v = y + dy;
                    near = u >= 0 && v >= 0 && u < kHpglInkCells && v < kHpglInkCells &&
                           b.grid[std::size_t(v * kHpglInkCells + u)];
                }
            misses += !near;
        }
    return misses;
}

void StartHpglExportRun() {
    gHpglView[0] = ViewLeft;
    gHpglView[1] = ViewTop;
    gHpglView[2] = ViewRight;
    gHpglView[3] = ViewBottom;
    test::WriteRecordFile("Layer0.TMP", test::NciThreeToolJob());
    CountAllLayerRecords();
    TPlotterSettings s{};
    ReadPlotterSettings(s);
    s.StepSize = 0.025f;
    s.Separator = ',';
    s.OffsetX = 0;
    s.OffsetY = 0;
    s.FileExtension = "PLT";
    WritePlotterSettings(s);
    std::array<u8, 51> layers{};
    layers[0] = 1;
    WriteParamRecord(19, layers.data(), 51);
    const TLayerChoiceLayout c = LayoutLayerChoice(7, LayerCount, 4, ScreenWidth, ScreenHeight);
    const i32 ax = (c.actionButton.left + c.actionButton.right) / 2,
              ay = (c.actionButton.top + c.actionButton.bottom) / 2;
    std::string script = "wait 500\n" + test::BarMenuEntry('X', 33, gHpglRunExport) + "wait 800\n" + test::Tap(ax, ay) +
                         "wait 800\n";
    script += test::TapCentre(FileDialogLayout().nameField) + "text JOB\nwait 20\nkey Enter\nwait 1500\n";
    // The mouse off the view, so that its cross lines go.
    script += "move " + std::to_string(ScreenWidth - 2) + " " + std::to_string(ScreenHeight - 2) + "\nwait 300\npng " +
              gHpglRunDir + "view.png\nwait 500\nquit\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(script));
}

constexpr u8 kHpglRunLayer = 5;

void StartHpglImportRun() {
    CurrentLayer = kHpglRunLayer;
    CountAllLayerRecords();
    TPlotterSettings s{};
    ReadPlotterSettings(s);
    s.StepSize = 0.025f;
    WritePlotterSettings(s);
    auto open = [](const std::string& name) {
        return test::TapCentre(FileDialogLayout().nameField) + "text " + sys::FromOsPath(gHpglRunDir + name) +
               "\nwait 20\nkey Enter\nwait 1500\n";
    };
    std::string script = "wait 500\n" + test::ImportMenuEntry(kHpglImportCommand) + open("LABELS.PLT");
    script += test::ImportMenuEntry(kHpglImportCommand) + open("CUT.PLT") + "answer ok\nwait 500\n";
    script += test::ImportMenuEntry(kVhfImportCommand) + open("MILL.PLT") + "quit\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(script));
}

class HpglRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
    }
};

TEST_F(HpglRun, ExportMenuWritesHpglThatHp2xxReads) {
    gHpglRunDir = RunDir();
    ShellServices.startWindow = StartHpglExportRun;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_FALSE(LogHas("#3103", "not available")) << log;
    const std::string out = ReadAll(RunPath("JOB.PLT"));
    ASSERT_EQ(out.substr(0, 5), "IN;\r\n") << log;
    // The first square's corner (20, 0) in plotter units, and the end.
    EXPECT_NE(out.find("PD800,0;\r\n"), std::string::npos) << out;
    EXPECT_EQ(out.substr(out.size() - 14), "PU0,0;\r\nSP0;\r\n");
    std::string error;
    const i32 pid = StartProcessIn({"hp2xx", "-q", "-m", "svg", "-f", "job.svg", "JOB.PLT"}, RunDir(), &error);
    ASSERT_GT(pid, 0) << error;
    i32 code = -1;
    ASSERT_TRUE(WaitProcess(pid, code));
    if (code == 127) GTEST_SKIP() << "hp2xx not installed";
    EXPECT_EQ(code, 0);
    EXPECT_NE(ReadAll(RunPath("job.svg")).find("<path"), std::string::npos);
    // hp2xx's picture of the file against our view after the export: the
    // drawn pixels of both over their own extent agree cell by cell.
    std::string hpError;
    ASSERT_TRUE(test::RunHp2xx(RunDir(), {"-m", "png", "-f", "job.png", "JOB.PLT"}, hpError)) << hpError;
    Image theirs, ours;
    ASSERT_TRUE(LoadPng(RunPath("job.png"), theirs));
    ASSERT_TRUE(LoadPng(RunPath("view.png"), ours));
    const HpglInk a = HpglInkGrid(theirs, 0, 0, theirs.w, theirs.h);
    // The view inside the dark lines along its left and top edges.
    const HpglInk b = HpglInkGrid(ours, gHpglView[0] + 1, gHpglView[1] + 2, gHpglView[2], gHpglView[3]);
    ASSERT_GT(a.cells, 0);
    ASSERT_GT(b.cells, 0);
    EXPECT_NEAR(a.aspect, b.aspect, 0.08 * a.aspect);
    EXPECT_LE(HpglInkMisses(a, b) + HpglInkMisses(b, a), (a.cells + b.cells) / 50) << RunDir();
}

TEST_F(HpglRun, ExportMenuWritesIselAdi) {
    gHpglRunExport = kIselExportCommand;
    ShellServices.startWindow = StartHpglExportRun;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    gHpglRunExport = 3103;
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_FALSE(LogHas("#3108", "not available")) << log;
    const std::string out = ReadAll(RunPath("JOB.OUT"));
    ASSERT_EQ(out.substr(0, 17), "3072,0,0\r\n5,1,0\r\n") << log;
    // The first square's corner (20, 0) in hundredths of a mm, and the end.
    EXPECT_NE(out.find("\r\n4,2000,0\r\n"), std::string::npos) << out;
    EXPECT_EQ(out.substr(out.size() - 7), "2,0,0\r\n");
}

TEST_F(HpglRun, ImportMenuReadsPensIntoLayers) {
    gHpglRunDir = RunDir();
    WriteAll(RunPath("LABELS.PLT"), "IN;PU0,0;PD400,0;SP1;PU0,0;PD400,0,400,400;PU0,800;LBPD4000,4000 AA0,0,90\x03;"
                                    "SP2;PU800,800;PD1200,800;SP0;\r\n");
    WriteAll(RunPath("CUT.PLT"), "IN;SP3;PU0,0;PD40,0;PD400,");
    WriteAll(RunPath("MILL.PLT"),
             "T1;\r\n/T1 FrS=0.300 Spd=15000;\r\nGA1000,0,-2000;PA1000,0,500;PA2000,0,500;T0;\r\n");
    ShellServices.startWindow = StartHpglImportRun;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_FALSE(LogHas("#3008", "not available")) << log;
    auto layer = [&](int n) { return test::ReadRecordFile(RunPath("Layer" + std::to_string(n) + ".TMP")); };
    struct Want {
        u8 kind;
        f32 x, y;
    };
    auto expect = [](const std::vector<TVectorRecord>& got, const std::vector<Want>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t k = 0; k < want.size(); ++k) {
            EXPECT_EQ(got[k].kind, want[k].kind) << k;
            EXPECT_NEAR(got[k].x, want[k].x, 1e-4) << k;
            EXPECT_NEAR(got[k].y, want[k].y, 1e-4) << k;
        }
    };
    // Before the first pen: the current layer; pen n: layer n - 1; the
    // label leaves nothing, nor does the move before it, which no stroke
    // follows.
    const auto current = layer(kHpglRunLayer);
    const std::size_t first = std::min<std::size_t>(2, current.size());
    expect(std::vector<TVectorRecord>(current.begin(), current.begin() + std::ptrdiff_t(first)),
           {{11, 0, 0}, {10, 10, 0}});
    expect(layer(0), {{11, 0, 0}, {10, 10, 0}, {10, 10, 10}});
    expect(layer(1), {{11, 20, 20}, {10, 30, 20}});
    // The damaged file: what came before the cut, on pen 3's layer only, so
    // that layer became current and the next import landed there.
    const auto cut = layer(2);
    expect(std::vector<TVectorRecord>(cut.begin(), cut.begin() + std::ptrdiff_t(std::min<std::size_t>(2, cut.size()))),
           {{11, 0, 0}, {10, 1, 0}});
    EXPECT_EQ(current.size(), 2u);
    // The vhf file: a path block of station 1 after the layer's drawing.
    const auto mill = cut;
    ASSERT_EQ(mill.size(), 2u + 12 + 4) << log;
    EXPECT_EQ(mill[2].kind, 1);
    EXPECT_FLOAT_EQ(f32(mill[6].y), 0.3f);
    EXPECT_FLOAT_EQ(f32(mill[13].x), 15000.0f);
    EXPECT_FLOAT_EQ(f32(mill[13].value), 1.0f);
    const u8 kinds[] = {27, 12, 12, 9};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(mill[std::size_t(14 + k)].kind, kinds[k]) << k;
    EXPECT_FLOAT_EQ(f32(mill[16].x), 2.0f);
}

}  // namespace
}  // namespace quor
