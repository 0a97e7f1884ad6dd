// The DXF export from the menus in a scripted run of the whole program: a
// rectangle and a circle, "Export paths", the export menu's DXF entry, the
// file named, the settings dialog (saved as a picture) with 3 decimals;
// ezdxf then reads and audits the file and finds the drawing in it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "../toolpath/PathRecordFiles.h"
#include "DxfExportSupport.h"
#include "exchange/DxfExport.h"
#include "exchange/ExportImportCommands.h"
#include "exchange/ExportSettings.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/ExportScript.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "ui/FileDialog.h"

namespace quor {
namespace {

// Takes a drawing through the menus to a DXF file and checks that file with ezdxf. The test sets
// gDxfShots to the run directory and puts StartDxfRun into ShellServices.startWindow before Run.
// The hook takes no arguments, so the directory reaches it through this global. StartDxfRun writes
// the drawing into a layer file and queues the keys and taps, ending in quit. After Run returns,
// the test works only on what the session left on disk.
std::string gDxfShots;

void StartDxfRun() {
    std::vector<TVectorRecord> job = test::TestMillingBlock({{0, 0}, {40, 0}, {40, 20}, {0, 20}, {0, 0}});
    std::vector<std::pair<f32, f32>> circle;
    // 73 points 5 degrees apart. The first and last both fall on (80, 10), up to rounding, so the
    // outline closes.
    for (int k = 0; k <= 72; ++k) {
        const double a = k * 2 * 3.14159265358979 / 72;
        circle.emplace_back(f32(70 + 10 * std::cos(a)), f32(10 + 10 * std::sin(a)));
    }
    const std::vector<TVectorRecord> round = test::TestMillingBlock(circle);
    job.insert(job.end(), round.begin(), round.end());
    test::WriteRecordFile("Layer0.TMP", job);
    // The layer file was written directly, so the count has to follow the write.
    CountAllLayerRecords();
    std::array<u8, 51> layers{};
    layers[0] = 1;
    WriteParamRecord(19, layers.data(), 51);
    // The tap point is worked out from the dialog's own layout for the present screen size, so it
    // moves with the button.
    const TLayerChoiceLayout c = LayoutLayerChoice(7, LayerCount, 4, ScreenWidth, ScreenHeight);
    const i32 ax = (c.actionButton.left + c.actionButton.right) / 2,
              ay = (c.actionButton.top + c.actionButton.bottom) / 2;
    std::string script = "wait 500\nkey Alt+O\nwait 300\n" + test::MenuListEntry(3, 3198) + "wait 500\n" +
                         test::Tap(ax, ay) + "wait 800\n" + test::ExportMenuEntry(kDxfExportCommand, ax, ay) +
                         "wait 800\n";
    script += test::TapCentre(FileDialogLayout().nameField) + "text DRAWING\nwait 20\nkey Enter\nwait 800\n";
    script += "png " + gDxfShots + "dxf-settings.png\n";
    // The 3 typed here is what the test looks for later, both as 40.000 in the file and as the
    // stored decimals byte.
    script += "key Ctrl+Y\nwait 20\ntext 3\nwait 20\nkey F1\nwait 1500\nkey Esc\nwait 500\nquit\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(script));
}

class DxfRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
    }
};

TEST_F(DxfRun, RectangleAndCircleFromTheExportMenu) {
    gDxfShots = RunDir();
    ShellServices.startWindow = StartDxfRun;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_TRUE(Exists(RunPath("dxf-settings.png")));
    std::string file;
    // Where file names are case-sensitive these are two different files, so either spelling of the
    // extension is accepted.
    for (const char* name : {"DRAWING.DXF", "DRAWING.dxf"})
        if (Exists(RunPath(name))) file = RunPath(name);
    ASSERT_FALSE(file.empty()) << log;
    const std::string text = ReadAll(file);
    // Three decimals for lines, as typed, and the setting kept.
    EXPECT_NE(text.find(" 11\r\n40.000\r\n 21\r\n0.000\r\n"), std::string::npos);
    const std::string par = ReadAll(RunPath("QUOR.PAR"));
    const std::size_t at = std::size_t(ParamRecordOffset(kExportSettingsRecord));
    ASSERT_GE(par.size(), at + kDxfModeAt + 1);
    // The unary plus turns the byte into an int, so a failure prints a number and not a control
    // character.
    EXPECT_EQ(+u8(par[at + kDxfDecimalsAt]), 3);
    EXPECT_EQ(+u8(par[at + kDxfModeAt]), 1);

    const test::DxfSeen seen = test::ReadDxfWithEzdxf(file);
    ASSERT_TRUE(seen.read) << seen.failure;
    EXPECT_EQ(seen.auditErrors, 0);
    EXPECT_EQ(seen.auditFixes, 0);
    // The rectangle's sides, on the tool's station 3.
    const std::vector<std::array<double, 4>> sides = {{0, 0, 40, 0}, {40, 0, 40, 20}, {40, 20, 0, 20}, {0, 20, 0, 0}};
    for (const auto& s : sides) {
        // The sides may stand anywhere among the lines, but each must run in the drawn direction,
        // from its first point to its second.
        bool found = false;
        for (const auto& l : seen.lines)
            found = found || (std::fabs(l.x1 - s[0]) < 1e-3 && std::fabs(l.y1 - s[1]) < 1e-3 &&
                              std::fabs(l.x2 - s[2]) < 1e-3 && std::fabs(l.y2 - s[3]) < 1e-3);
        EXPECT_TRUE(found) << s[0] << "," << s[1] << " - " << s[2] << "," << s[3];
    }
    for (const auto& l : seen.lines) EXPECT_EQ(l.layer, "3");
    // The circle: arcs about its centre or, unfitted, chords on it.
    double sweep = 0;
    for (const auto& a : seen.arcs) {
        EXPECT_EQ(a.layer, "3");
        EXPECT_NEAR(a.cx, 70, 0.02);
        EXPECT_NEAR(a.cy, 10, 0.02);
        EXPECT_NEAR(a.r, 10, 0.02);
        sweep += a.end - a.start;
    }
    if (!seen.arcs.empty()) {
        EXPECT_NEAR(sweep, 360, 1.0);
    }
    // 72 chords would give 72 starting points on the circle. The corners of the rectangle lie well
    // off it and add nothing.
    int onCircle = 0;
    for (const auto& l : seen.lines)
        if (std::fabs(std::hypot(l.x1 - 70, l.y1 - 10) - 10) < 0.01) ++onCircle;
    EXPECT_TRUE(!seen.arcs.empty() || onCircle >= 70) << onCircle;
}

}  // namespace
}  // namespace quor
