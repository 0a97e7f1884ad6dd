// HP-GL from the Export menu in a scripted run of the whole program: a
// drawing on one layer goes out through the menu's HP-GL entry and the
// layer dialog; the file holds the plotter start, the drawing's moves
// in plotter units and the end, and hp2xx reads it.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "NciSupport.h"
#include "exchange/PlotterSettings.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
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

void StartHpglExportRun() {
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
    std::string script = "wait 500\n" + test::BarMenuEntry('X', 33, 3103) + "wait 800\n" + test::Tap(ax, ay) +
                         "wait 800\n";
    script += test::TapCentre(FileDialogLayout().nameField) + "text JOB\nwait 20\nkey Enter\nwait 1500\n";
    script += "wait 500\nquit\n";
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
}

}  // namespace
}  // namespace quor
