// Nill & Ritz LOG files from the menus in scripted runs of the whole
// program: a milled rectangle goes out through "Export paths" and the export
// menu's Nill & Ritz entry (the golden file), and the file comes back
// through the Import menu into an empty drawing as the same contour in one
// path block of the tool the file names.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "../toolpath/PathRecordFiles.h"
#include "NillRitzSupport.h"
#include "exchange/NillRitzCommands.h"
#include "exchange/PictureExportCommands.h"
#include "exchange/PrintSettings.h"
#include "support/Pil.h"
#include "foundation/settings/ParamStore.h"
#include "platform/PascalFile.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/ExportScript.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "toolpath/LayerChooserDialog.h"
#include "ui/FileDialog.h"

namespace quor {
namespace {

const char* const kNillRitzRunGolden =
    ">\tKOPF\r\n{\r\nNill & Ritz engraving data of QUOR\r\nNR-LOGO\r\nV=3.0\r\nINFO=QUOR\r\nSIZE=0\t0\t40\t20\t40\r\n"
    "SCALE=1000\r\nOFFSET=0,0,0\r\n}\r\n>\tOBJ=0\r\nDF\t1\r\nMVZ\t16.667\r\nMV\t33.333\r\nMAF\t2\r\nMAS\t1\r\nMVS\t0\r\n"
    "WD\t3\t1.5\t0\r\nGEO\t0\t0\r\nGE\t40\t0\r\nGE\t40\t20\r\nGE\t0\t20\r\nGE\t0\t0\r\nENDOBJ\r\n";
std::string gNillRitzRunDir, gNillRitzRunName;
i16 gNillRitzRunCode = 0;

const std::vector<std::pair<f32, f32>> kNillRitzRunSquare = {{0, 0}, {40, 0}, {40, 20}, {0, 20}, {0, 0}};

void StartNillRitzExportRun() {
    std::array<u8, 51> layers{};
    layers[0] = 1;
    WriteParamRecord(19, layers.data(), 51);
    const TLayerChoiceLayout c = LayoutLayerChoice(7, LayerCount, 4, ScreenWidth, ScreenHeight);
    const i32 ax = (c.actionButton.left + c.actionButton.right) / 2,
              ay = (c.actionButton.top + c.actionButton.bottom) / 2;
    std::string script = "wait 500\nkey Alt+O\nwait 300\n" + test::MenuListEntry(3, 3198) + "wait 500\n" +
                         test::Tap(ax, ay) + "wait 800\n" + test::ExportMenuEntry(gNillRitzRunCode, ax, ay) +
                         "wait 800\n";
    script += test::TapCentre(FileDialogLayout().nameField) + "text " + gNillRitzRunName + "\nwait 20\nkey Enter\nwait 800\n";
    script += "wait 1500\nkey Esc\nwait 500\nkey Esc\nwait 500\nquit\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(script));
}

void StartNillRitzImportRun() {
    std::string script = "wait 500\n" + test::ImportMenuEntry(kNillRitzImportCommand) + "wait 800\n";
    script += test::TapCentre(FileDialogLayout().nameField) + "text " +
              sys::FromOsPath(gNillRitzRunDir + gNillRitzRunName) + "\nwait 20\nkey Enter\nwait 1500\nquit\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(script));
}

// The picture settings: 1000 x 500 lines, JPEG quality 90.
void NillRitzRunPictureSettings() {
    TPrintSettings s = ReadPrintSettings();
    s.Rendering = 'N';
    s.LineWidth = 1;
    s.PictureWidth = 1000;
    s.PictureHeight = 500;
    s.JpegQuality = 90;
    WritePrintSettings(s);
}

void StartNillRitzPictureRun() {
    NillRitzRunPictureSettings();
    std::array<u8, 51> layers{};
    layers[0] = 1;
    WriteParamRecord(19, layers.data(), 51);
    const TLayerChoiceLayout c = LayoutLayerChoice(7, LayerCount, 4, ScreenWidth, ScreenHeight);
    const i32 ax = (c.actionButton.left + c.actionButton.right) / 2,
              ay = (c.actionButton.top + c.actionButton.bottom) / 2;
    std::string script;
    for (const char* name : {"PIC.GIF", "PIC.JPG"}) {
        script += "wait 500\nkey Alt+O\nwait 300\n" + test::MenuListEntry(3, 3198) + "wait 500\n" + test::Tap(ax, ay) +
                  "wait 800\n" + test::ExportMenuEntry(kPictureExportCommand, ax, ay) + "wait 800\n" +
                  test::TapCentre(FileDialogLayout().nameField) + "text " + name +
                  "\nwait 20\nkey Enter\nwait 800\nkey F1\nwait 1500\nkey Esc\nwait 500\nkey Esc\nwait 500\n";
    }
    EXPECT_TRUE(test::RunningBackend->AddScript(script + "quit\n"));
}

class NillRitzRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gNillRitzRunDir = RunDir();
    }
};

TEST_F(NillRitzRun, ExportedFromTheMenuAndReadBackIntoAnEmptyDrawing) {
    test::WriteRecordFile(RunPath("Layer0.TMP"), test::TestMillingBlock(kNillRitzRunSquare));
    gNillRitzRunCode = kNillRitzExportCommand;
    gNillRitzRunName = "PROG.LOG";
    ShellServices.startWindow = StartNillRitzExportRun;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    EXPECT_FALSE(LogHas("#3129", "not available"));
    const std::string text = ReadAll(RunPath("PROG.LOG"));
    EXPECT_EQ(text, kNillRitzRunGolden) << text;

    // Into an empty drawing through the Import menu.
    test::WriteRecordFile(RunPath("Layer0.TMP"), {});
    gNillRitzRunCode = kNillRitzImportCommand;
    ShellServices.startWindow = StartNillRitzImportRun;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    EXPECT_FALSE(LogHas("#3029", "not available"));
    const std::vector<TVectorRecord> back = test::ReadRecordFile(RunPath("Layer0.TMP"));
    const std::vector<TVectorRecord> pts = test::NillRitzPoints(back);
    ASSERT_EQ(pts.size(), kNillRitzRunSquare.size());
    for (std::size_t k = 0; k < pts.size(); ++k) {
        EXPECT_EQ(pts[k].kind, k == 0 ? 11 : 10);
        EXPECT_EQ(f32(pts[k].x), kNillRitzRunSquare[k].first);
        EXPECT_EQ(f32(pts[k].y), kNillRitzRunSquare[k].second);
    }
    // One path block: 12 header records with the file's tool, the end record.
    ASSERT_EQ(back.size(), pts.size() + 13);
    EXPECT_EQ(back[0].kind, 1);
    EXPECT_EQ(back.back().kind, 9);
    EXPECT_EQ(back[10].kind, 156);
    EXPECT_EQ(f32(back[10].y), 2.0f);  // the depth of the test tool
    EXPECT_EQ(f32(back[11].value), 3.0f);  // station 3
}

// The job saved from the export menu as a 1000 x 500 GIF and JPEG: PIL reads
// both at that size, the rectangle's edges where the fit of the layout
// limits puts them, the JPEG within a mean difference of the GIF.
TEST_F(NillRitzRun, PicturesFromTheExportMenu) {
    test::WriteRecordFile(RunPath("Layer0.TMP"), test::TestMillingBlock(kNillRitzRunSquare));
    ShellServices.startWindow = StartNillRitzPictureRun;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    EXPECT_FALSE(LogHas("#3133", "not available"));
    const test::PilLines gif = test::PilRead(RunPath("PIC.GIF")), jpg = test::PilRead(RunPath("PIC.JPG"));
    ASSERT_EQ(gif.Ints("size"), (std::vector<i32>{1000, 500}));
    ASSERT_EQ(jpg.Ints("size"), (std::vector<i32>{1000, 500}));
    const std::vector<u32> a = gif.Hex("rgb"), b = jpg.Hex("rgb");
    ASSERT_EQ(a.size(), b.size());
    int marked = 0;
    double sum = 0;
    for (std::size_t k = 0; k < a.size(); ++k) {
        marked += a[k] != 0xFFFFFF ? 1 : 0;
        for (int sh : {0, 8, 16}) sum += std::abs(i32((a[k] >> sh) & 0xFF) - i32((b[k] >> sh) & 0xFF));
    }
    // The outline of a 40 x 20 mm rectangle: hundreds of pixels, not a fill.
    EXPECT_GT(marked, 200);
    EXPECT_LT(marked, 20000);
    EXPECT_LT(sum / (3.0 * double(a.size())), 4.0);
}

}  // namespace
}  // namespace quor
