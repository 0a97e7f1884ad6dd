// The metafile import from the Import menu in a scripted run of the whole
// program: a placeable-header metafile of 1440 units per inch comes into
// the current layer upright and at its size, as wmf2svg reads it; then a
// metafile broken in its second record shows its message (answered) and
// keeps the outline read before it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../toolpath/PathRecordFiles.h"
#include "WmfSupport.h"
#include "exchange/WmfImportCommands.h"
#include "foundation/files/LayerFiles.h"
#include "platform/PascalFile.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/ExportScript.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "ui/FileDialog.h"

namespace quor {
namespace {

std::string gWmfRunDir;
constexpr u8 kWmfRunLayer = 2;

std::string WmfOpenFile(const std::string& name) {
    return test::TapCentre(FileDialogLayout().nameField) + "text " + sys::FromOsPath(gWmfRunDir + name) +
           "\nwait 20\nkey Enter\nwait 1500\n";
}

void StartWmfRun() {
    CurrentLayer = kWmfRunLayer;
    CountAllLayerRecords();
    std::string script = "wait 500\n" + test::ImportMenuEntry(kWmfImportCommand) + WmfOpenFile("PLINE.WMF") +
                         "png " + gWmfRunDir + "wmf-imported.png\n";
    script += test::ImportMenuEntry(kWmfImportCommand) + WmfOpenFile("CUT.WMF") + "answer ok\nwait 500\nquit\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(script));
}

class WmfImportRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
    }
};

TEST_F(WmfImportRun, PlaceableMetafileUprightAndDamagedOneNamed) {
    if (!test::Wmf2SvgInstalled()) GTEST_SKIP() << "wmf2svg not installed";
    gWmfRunDir = RunDir();
    const auto fixtures = test::WriteWmfFixtures(RunDir());
    ASSERT_FALSE(fixtures.empty());
    ASSERT_EQ(fixtures[0].name, "PLINE.WMF");
    WriteAll(RunPath("CUT.WMF"), test::WmfHeaderBytes(1, true) + test::WmfRecordBytes(0x0325, {2, 0, 0, 1440, 0}) +
                                     test::WmfRecordBytes(0x0201, {}, 0));
    ShellServices.startWindow = StartWmfRun;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_FALSE(LogHas("#3018", "not available")) << log;
    EXPECT_TRUE(Exists(RunPath("wmf-imported.png"))) << log;

    const auto recs = test::ReadRecordFile(RunPath("Layer" + std::to_string(kWmfRunLayer) + ".TMP"));
    ASSERT_EQ(recs.size(), 5u) << log;
    std::string err;
    const auto oracle = test::WmfOracle(RunPath("PLINE.WMF"), err);
    ASSERT_EQ(oracle.size(), 3u) << err;
    std::vector<double> u, v, x, y;
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(+recs[k].kind, k == 0 ? 11 : 10);
        u.push_back(oracle[k].x);
        v.push_back(oracle[k].y);
        x.push_back(recs[k].x);
        y.push_back(recs[k].y);
    }
    double ax = 0, bx = 0, ay = 0, by = 0;
    EXPECT_LT(test::WmfFitAxis(u, x, ax, bx), 0.01);
    EXPECT_LT(test::WmfFitAxis(v, y, ay, by), 0.01);
    EXPECT_LT(ay, 0.0);  // upright
    // 1440 units an inch: the first edge's 1440 units across are 25.4 mm.
    EXPECT_NEAR(recs[1].x - recs[0].x, 25.4, 1e-3);
    // The damaged file: its first outline, one inch long, stayed.
    EXPECT_EQ(+recs[3].kind, 11);
    EXPECT_NEAR(recs[4].x - recs[3].x, 25.4, 1e-3);
}

}  // namespace
}  // namespace quor
