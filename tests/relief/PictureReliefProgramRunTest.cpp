// Pictures and reliefs in scripted runs of the whole program: a JPEG loaded
// as the background relief from the tool bar's background menu and the view
// saved as a BMP through the work frame menu (1002, Extras menu); then the
// relief workspace's picture codes (its table): the JPEG imported and sized
// by the dialog beside the raster info window, the raster info window on
// its own, the relief exported as BMP, PCX and JPEG (PIL reads them back),
// and a cut JPEG and a PNG that names 30000 x 30000 pixels, both refused
// with the working relief byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/ExchangeArgv.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/PictureRasters.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefPictureCommands.h"
#include "relief/ReliefSizeDialog.h"
#include "relief/ReliefTestFiles.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "ui/FileDialog.h"
#include "ui/OwnButtons.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

using test::ScriptAt;

// Typed into the file dialog: the name field cleared, the name, Enter.
std::string PrrDialogName(const std::string& name) {
    const TButtonRec f = FileDialogLayout().nameField;
    const std::string at = ScriptAt((f.left + f.right) / 2, (f.top + f.bottom) / 2) + "\n";
    std::string s = "wait 200\nmove " + at + "wait 50\ndown left " + at + "wait 50\nup left " + at + "wait 100\nkey End\n";
    for (int i = 0; i < 24; ++i) s += "key Back\n";
    return s + "text " + name + "\nwait 20\nkey Enter\nwait 400\n";
}

std::string PrrClick(int x, int y) {
    return "move " + ScriptAt(x, y) + "\nwait 50\ndown left " + ScriptAt(x, y) + "\nwait 50\nup left " +
           ScriptAt(x, y) + "\nwait 300\n";
}

void (*PrrRun(i16 code))() {
    for (const TReliefPictureCommandRow& row : ReliefPictureCommandTable)
        if (row.code == code) return row.run;
    return nullptr;
}

std::string PrrWorking() {
    std::ifstream f("RELAR0.TMR", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

struct PrrSteps {
    std::string pics, afterImport, afterCancel, afterBad, afterBomb;
    bool cancelScaled = true;
    f32 redAfterColour = 0;
    i32 toolX = 0, toolY = 0;
};
PrrSteps PrrStepsNow;

void PrrSession() {
    ShortString<255> folder(PrrStepsNow.pics);
    WriteParamRecord(10, &folder, 256);
    std::string script = PrrDialogName("photo.JPG");
    // The size dialog beside the raster info window: proportions kept, the
    // width typed as 40 mm, OK with F1.
    script += "wait 300\npng size-dialog.png\nkey Enter\nwait 50\nkey End\n";
    for (int k = 0; k < 12; ++k) script += "key Back\n";
    script += "text 40\nkey Enter\nwait 50\nkey F1\nwait 400\n";
    // The percent dialog without the info window, cancelled with Esc.
    script += "wait 300\npng percent-dialog.png\nkey Esc\nwait 300\n";
    // The raster info window: a right click closes it.
    // A left click outside the close button leaves it open.
    script += "wait 300\npng raster-info.png\n" + PrrClick(640, 600) +
              "down right 640 600\nwait 50\nup right 640 600\nwait 300\n";
    // The grey weights: "Standard colour", then "Apply" ends it.
    const auto entry = [](int k) { return PrrClick(1104 + 40, ViewTop + 160 + 24 + 4 + (k - 1) * 21 + 10); };
    script += "wait 300\npng colour-dialog.png\n" + entry(4) + entry(7);
    script += PrrDialogName("out.BMP") + PrrDialogName("out.PCX") + PrrDialogName("photo2.JPG");
    script += PrrDialogName("bad.JPG") + "answer ok\nwait 200\n";
    script += PrrDialogName("grey30000.png") + "answer ok\nwait 200\n";
    ASSERT_TRUE(test::RunningBackend->AddScript(script + "quit\n"));
    PrrRun(3306)();
    PrrStepsNow.afterImport = PrrWorking();
    PrrStepsNow.cancelScaled = ReliefSizeCommand(kScaleByPercent, 1);
    PrrStepsNow.afterCancel = PrrWorking();
    PrrRun(1750)();
    GreyWeightRed = 0.5f;
    PrrRun(11)();
    PrrStepsNow.redAfterColour = GreyWeightRed;
    PrrRun(1766)();
    PrrRun(1765)();
    ExportReliefJpg();
    PrrRun(3306)();
    PrrStepsNow.afterBad = PrrWorking();
    PrrRun(3306)();
    PrrStepsNow.afterBomb = PrrWorking();
}

class PictureReliefRun : public test::ProgramRun {
protected:
    void Arrange() {
        WriteParams(1, 1);
        std::filesystem::create_directories(RunPath("pics"));
        const test::ArgvResult r = test::RunArgv({quor::test::OraclePython(),
                                                  std::string(QUOR_SOURCE_DIR) +
                                                      "/tests/relief/oracles/picture_relief.py",
                                                  "make", RunPath("pics")});
        ASSERT_EQ(r.code, 0) << r.err;
        WriteAll(RunPath("pics/photo.JPG"), ReadAll(RunPath("pics/q95.jpg")));
        WriteAll(RunPath("pics/bad.JPG"), ReadAll(RunPath("pics/q95.jpg")).substr(0, 300));
        const test::ArgvResult bombs = test::RunArgv(
            {quor::test::OraclePython(), std::string(QUOR_SOURCE_DIR) + "/tests/relief/oracles/picture_bombs.py", "make",
             RunPath("pics")});
        ASSERT_EQ(bombs.code, 0) << bombs.err;
        WriteAll(RunPath("pics/photo2.BMP"), "the user's own picture");
        PrrStepsNow = PrrSteps{};
        PrrStepsNow.pics = WorkDir + "pics\\";
    }
    std::string Py(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {quor::test::OraclePython(),
                                         std::string(QUOR_SOURCE_DIR) + "/tests/relief/oracles/picture_relief.py"};
        argv.insert(argv.end(), args.begin(), args.end());
        const test::ArgvResult r = test::RunArgv(argv);
        EXPECT_EQ(r.code, 0) << r.err;
        return r.out;
    }
    // q95.jpg's heights as PIL decodes them.
    std::vector<i16> Expected() {
        std::ifstream in(RunPath("pics/q95.jpg.exp"));
        int w = 0, h = 0;
        in >> w >> h;
        std::vector<i16> v(std::size_t(w * h));
        for (i16& x : v) in >> x;
        return v;
    }
};

TEST_F(PictureReliefRun, BackgroundJpegAndTheViewSavedThroughTheWorkFrameMenu) {
    Arrange();
    // Record 10 (the picture folder) in the parameter file: the pictures.
    std::string par = ReadAll(RunPath("QUOR.PAR"));
    const std::string folder = WorkDir + "pics\\";
    par[std::size_t(ParamRecordOffset(10))] = char(folder.size());
    par.replace(std::size_t(ParamRecordOffset(10)) + 1, folder.size(), folder);
    WriteAll(RunPath("QUOR.PAR"), par);
    Run("wait 2500\n");
    const TButtonRec b = ToolBarButtons[kTbBackground];
    const int bx = (b.left + b.right) / 2, by = (b.top + b.bottom) / 2;
    ASSERT_GT(bx, 0);
    const std::string park = "move " + ScriptAt(1270, 400) + "\nwait 50\n";
    const int code =
        Run("wait 2500\n" + PrrClick(bx, by) + "wait 300\n" +
            PrrClick(1200, 66 + 24 + 4 + 10) + PrrDialogName("photo.JPG") + "wait 500\npng " +
            RunPath("background.png") + "\n" + park + "key Alt+A\nwait 100\nkey K\nwait 300\n" +
            PrrClick(1258, 400 - 32 + 24 + 4 + 21 + 10) + PrrDialogName("view.BMP") + "wait 3000\n" + park +
            "key Alt+A\nwait 100\nkey K\nwait 300\n" + PrrClick(1258, 400 - 32 + 24 + 4 + 10) +
            PrrDialogName("area.BMP") + "wait 3000\n");
    EXPECT_EQ(code, kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    // The background relief is the grey relief of the JPEG, as PIL decodes it.
    const std::string back = ReadAll(RunPath("Hintergr.TMH"));
    ASSERT_GE(back.size(), 128u) << log;
    EXPECT_EQ(test::GetLe<u16>(back, 4), 16);
    EXPECT_EQ(test::ReliefHeights(back), Expected());
    EXPECT_FLOAT_EQ(test::GetLe<f32>(back, 10), 0.127f);
    EXPECT_TRUE(LogHas("#1002 : ")) << log;
    EXPECT_FALSE(LogHas("#1002 : ", "not available"));
    // The view as an 8-bit BMP at 300 dpi that PIL reads.
    ASSERT_TRUE(Exists(RunPath("pics/view.BMP"))) << log;
    const std::string view = ReadAll(RunPath("pics/view.BMP"));
    EXPECT_EQ(test::GetLe<i32>(view, 38), 11811);
    EXPECT_EQ(test::GetLe<u16>(view, 28), 8);
    std::istringstream dump(Py({"dump", RunPath("pics/view.BMP")}));
    int w = 0, h = 0;
    std::string mode;
    dump >> w >> h >> mode;
    EXPECT_EQ(w, test::GetLe<i32>(view, 18));
    EXPECT_EQ(h, test::GetLe<i32>(view, 22));
    EXPECT_GT(w, 100);
    EXPECT_EQ(mode, "P");
    // The work area (the layout limits on the screen) as a smaller picture.
    ASSERT_TRUE(Exists(RunPath("pics/area.BMP"))) << log;
    const std::string area = ReadAll(RunPath("pics/area.BMP"));
    EXPECT_GT(test::GetLe<i32>(area, 18), 2);
    EXPECT_LE(test::GetLe<i32>(area, 18), w);
    EXPECT_EQ(area.size(), std::size_t(1078 + (test::GetLe<i32>(area, 18) + 3) / 4 * 4 * test::GetLe<i32>(area, 22)));
}

TEST_F(PictureReliefRun, ImportSizeInfoExportsAndADamagedPicture) {
    Arrange();
    const int code = Run("", [] { ShellServices.startWindow = PrrSession; }, false);
    EXPECT_EQ(code, kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    // The import: PIL's heights, sized by the dialog to 40 mm wide with
    // the proportions kept (16 x 12 pixels at 200 dpi).
    const std::string& rel = PrrStepsNow.afterImport;
    ASSERT_GE(rel.size(), 128u) << log;
    EXPECT_EQ(test::ReliefHeights(rel), Expected());
    const f32 dx = test::GetLe<f32>(rel, 10), dy = test::GetLe<f32>(rel, 14), dz = test::GetLe<f32>(rel, 18);
    // The typed width exactly: leaving the length field as shown (three
    // decimals) scales nothing.
    EXPECT_NEAR(dx, 40.0f / 15, 1e-6);
    EXPECT_NEAR(dy, dx, 1e-3);
    const i32 range = test::GetLe<i16>(rel, 8) - test::GetLe<i16>(rel, 6);
    const f32 ratio = 40.0f / (15 * 0.127f);
    // The height scaled with the width, exactly: range x dz is the typed
    // extent.
    EXPECT_NEAR(f32(range) * dz, f32(range) * 0.0002f * ratio, 1e-5);
    EXPECT_TRUE(Exists(RunPath("size-dialog.png")));
    // The cancelled percent dialog: nothing scaled, no second undo level.
    EXPECT_FALSE(PrrStepsNow.cancelScaled);
    EXPECT_EQ(PrrStepsNow.afterCancel, rel);
    EXPECT_TRUE(Exists(RunPath("RelSichU0.TMP")));
    EXPECT_FALSE(Exists(RunPath("RelSichU1.TMP")));
    EXPECT_TRUE(Exists(RunPath("percent-dialog.png")));
    EXPECT_TRUE(Exists(RunPath("raster-info.png")));
    EXPECT_FLOAT_EQ(PrrStepsNow.redAfterColour, 0.3f);  // the standard weights
    EXPECT_TRUE(Exists(RunPath("colour-dialog.png")));
    // The exports, read back by PIL, equal the grey formula.
    const std::vector<i16> heights = test::ReliefHeights(rel);
    const i32 zmin = test::GetLe<i16>(rel, 6), zmax = test::GetLe<i16>(rel, 8);
    auto grey = [&](i16 v) { return i32((i64(v) - zmin) * 255 / (zmax - zmin)); };
    for (const char* file : {"pics/out.BMP", "pics/out.PCX"}) {
        SCOPED_TRACE(file);
        std::istringstream dump(Py({"dump", RunPath(file)}));
        int w = 0, h = 0;
        std::string mode;
        f64 dpiX = 0, dpiY = 0;
        dump >> w >> h >> mode >> dpiX >> dpiY;
        // The PCX too is as wide as the relief: its even line length pads
        // the bytes, not the picture.
        ASSERT_EQ(w, 16) << log;
        ASSERT_EQ(h, 12);
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) {
                int v = 0;
                dump >> v;
                EXPECT_EQ(v, grey(heights[std::size_t(r * 16 + c)])) << r << " " << c;
            }
    }
    // The JPEG: its intermediate BMP never touched the user's picture.
    EXPECT_EQ(ReadAll(RunPath("pics/photo2.BMP")), "the user's own picture");
    ASSERT_TRUE(Exists(RunPath("pics/photo2.JPG"))) << log;
    std::istringstream d(Py({"diff", RunPath("pics/photo2.JPG"), RunPath("pics/out.BMP")}));
    f64 mean = 99, most = 999, refMean = 0, refMost = 0;
    d >> mean >> most >> refMean >> refMost;
    // Within the loss of quality 90 (PIL's own encoding of the same BMP).
    EXPECT_LE(mean, refMean + 0.5);
    EXPECT_LE(most, refMost + 4);
    EXPECT_FALSE(Exists(RunPath(kReliefJpegScratch)));
    // The damaged JPEG: the working relief byte for byte; it was cut.
    EXPECT_EQ(PrrStepsNow.afterBad, PrrStepsNow.afterImport);
    EXPECT_NE(log.find("Cut file refused (byte 300): "), std::string::npos) << log;
    // The PNG of 875 KB that names 30000 x 30000 pixels: refused by its
    // header as too large, the working relief byte for byte.
    EXPECT_EQ(PrrStepsNow.afterBomb, PrrStepsNow.afterImport);
    EXPECT_NE(log.find("Picture too large (30000 x 30000): "), std::string::npos) << log;
}

}  // namespace
}  // namespace quor
