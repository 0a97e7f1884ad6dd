// Engraving on a relief in a scripted run of the whole program, entered
// from the Workspaces menu: in the projection workspace's relief body a
// grey picture PIL made becomes the working relief (1755), the current
// layer's contours are unrolled along a line (8798, automatic start),
// moved onto the relief's centre (8791, the sixth way) and projected
// (8718); out of the workspace the auto sequence (7911) lays the layer
// onto the relief with its step "PROJAKTLAYRELIEF" (the script prepares
// the source from the layer anew: the move, which acts on the workspace's
// source, is not in it); back in the workspace the results are shown in
// the 3D path view (1202, dialog and zoom rectangle) and go out through
// the export menu as a DIN/ISO program (9926), which LinuxCNC's
// interpreter reads without error: every cutting point lies at the
// relief's bilinear depth (numpy) plus the tool depth.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../exchange/ExchangeArgv.h"
#include "../nc/DinIsoJob.h"
#include "drawing/LayerCommands.h"
#include "drawing/TurnViewDialog.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/settings/ParamStore.h"
#include "projection/ProjectionSeams.h"
#include "projection/ProjectionSettings.h"
#include "projection/ProjectionTestSupport.h"
#include "shell/AutoSequence.h"
#include "shell/MenuFile.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/ExportReadBack.h"
#include "support/ExportScript.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "toolpath/ToolTable.h"
#include "ui/FileDialog.h"

namespace quor {
namespace {

using test::PutRecords;
using test::Rec;
using test::ScriptAt;

struct TEngraveRun {
    std::string dir;
    std::vector<std::string> boxes;
    TMessageBoxHooks original{};
    bool probed = false;
};
TEngraveRun gEngrave;

i32 EngraveBox(std::string_view caption, std::string_view text, u16 flags) {
    gEngrave.boxes.emplace_back(text);
    return gEngrave.original.show(caption, text, flags);
}

// The entry of code in menu set set: its tap, and where it was.
std::string EngraveEntry(i16 set, TCommandCode code, i32* x = nullptr, i32* y = nullptr) {
    i32 ex = 0, ey = 0;
    if (!test::MenuListEntryPlace(set, code, ex, ey)) return "";
    if (x) *x = ex;
    if (y) *y = ey;
    return test::Tap(ex, ey) + "wait 300\n";
}

// A list menu's entry n by keys, the mouse off the list.
std::string ListEntryByKeys(int n) {
    std::string s = "move 10 " + std::to_string(ScreenHeight - 10) + "\nwait 60\n";
    for (int k = 0; k < n; ++k) s += "key Down\nwait 20\n";
    return s + "key Enter\nwait 400\n";
}

// The results and the relief kept before the program ends (1714).
void EngraveProbe() {
    namespace fs = std::filesystem;
    fs::copy_file(gEngrave.dir + "PLayer0.TMP", gEngrave.dir + "result.ref", fs::copy_options::overwrite_existing);
    fs::copy_file(gEngrave.dir + "RELAR0.TMR", gEngrave.dir + "relief.ref", fs::copy_options::overwrite_existing);
    gEngrave.probed = true;
}

std::string PictureName(const std::string& name) {
    const TButtonRec f = FileDialogLayout().nameField;
    const std::string at = ScriptAt((f.left + f.right) / 2, (f.top + f.bottom) / 2) + "\n";
    std::string s = "wait 200\nmove " + at + "wait 50\ndown left " + at + "wait 50\nup left " + at + "wait 100\nkey End\n";
    for (int i = 0; i < 24; ++i) s += "key Back\n";
    return s + "text " + name + "\nwait 20\nkey Enter\nwait 400\n";
}

void ArrangeEngraveRun() {
    if (GetMessageBoxHooks().show != EngraveBox) gEngrave.original = GetMessageBoxHooks();
    TMessageBoxHooks hooks = gEngrave.original;
    hooks.show = EngraveBox;
    SetMessageBoxHooks(hooks);
    ProjectionServices.showReliefCursorHeight = EngraveProbe;
    ShortString<255> folder(WorkDir + "pics\\");
    WriteParamRecord(10, &folder, 256);
    // The current layer: three small letters' strokes (more records than
    // the script step's least source).
    PutRecords(gEngrave.dir + "Layer1.TMP",
               {Rec(11, 6, 6), Rec(10, 6, 10), Rec(10, 8, 10), Rec(10, 8, 8), Rec(10, 6, 8), Rec(11, 10, 6),
                Rec(10, 11, 10), Rec(10, 12, 6), Rec(11, 14, 6), Rec(10, 14, 10), Rec(10, 16, 10), Rec(11, 14, 8),
                Rec(10, 15.5f, 8), Rec(11, 14, 6), Rec(10, 16, 6), Rec(11, 10.5f, 8), Rec(10, 11.5f, 8)});
    CountLayerRecordsOf(1);
    MakeLayerCurrent(1);
    // Steps finer than any grid: the projection asks to raise them to the
    // relief's (yes).
    TProjectionSettings ps{};
    ReadProjectionSettings(ps);
    ps.stepX = ps.stepY = kProjStepMin;
    StoreProjectionSettings(ps);
    // The layer's tool passes the projection's tool check.
    EnsureReliefStartTool(1);
    TToolRecord tool{};
    GetTool(tool, 1);
    tool.WSt = 1;
    PutTool(tool, 1);
    // The script the auto sequence runs, and its folder.
    {
        std::ofstream ast(gEngrave.dir + "LAYRELIEF.AST");
        ast << "%PROJAKTLAYRELIEF\n";
    }
    ShortString<255> astFolder(WorkDir);
    WriteParamRecord(kAstFolderRecord, &astFolder, 256);
    // The 3D path view: its dialog's preview variant, turned and tilted.
    ps.viewTurn = 30;
    ps.viewTilt = 50;
    ps.viewMode = 1;
    ps.viewOther[kTurnVariantOffset - kProjViewTurnAt - 4] = 1;
    ps.viewOther[kTurnVariantOffset - kProjViewTurnAt - 3] = 0;
    StoreProjectionSettings(ps);
    const std::string png = "png " + gEngrave.dir;
    std::string s = "wait 2500\n" + test::BarMenuEntry('K', 37, 9931) + "wait 800\nanswer yes\nwait 800\n";
    s += EngraveEntry(31, 9943) + "wait 300\n" + png + "relief-body.png\n";
    // The picture as the working relief, 5 mm high in its size dialog.
    s += EngraveEntry(143, 1755) + PictureName("relief.BMP") +
         "wait 300\nkey Enter\nwait 50\nkey Enter\nwait 50\nkey Enter\nwait 50\nkey End\n";
    for (int k = 0; k < 12; ++k) s += "key Back\n";
    s += "text 5\nkey Enter\nwait 50\nkey F1\nwait 600\n" + png + "relief-made.png\n";
    // Unrolled along a line (automatic start and step, OK), then onto the
    // relief's centre, projected (the tool dialog's OK) and shown in the
    // picture corner.
    s += EngraveEntry(143, 8798) + ListEntryByKeys(1) + "key J\nwait 300\nkey F1\nwait 800\n" + png +
         "unrolled.png\n";
    s += EngraveEntry(143, 8791) + ListEntryByKeys(6) + "wait 300\n" + png + "moved.png\n";
    s += EngraveEntry(143, 8718) + "wait 300\nkey F1\nwait 300\nanswer yes\nwait 1000\n" + png + "projected.png\n";
    s += EngraveEntry(143, 8799) + "wait 500\n" + png + "projected-3d.png\n";
    s += EngraveEntry(143, 9900) + "wait 500\n" + EngraveEntry(31, 9998) + "wait 800\n";
    // The auto sequence's run: the script step lays the layer onto the
    // relief (the tool dialog's OK).
    s += test::BarMenuEntry('K', 37, 7911) + "wait 300\n" + ListEntryByKeys(2) + PictureName("LAYRELIEF.AST") +
         "wait 300\nkey F1\nwait 1500\n" + png + "script-projected.png\n";
    // Back in the workspace: the results in the 3D path view (1202: the
    // dialog's OK, then the zoom rectangle over the view).
    s += test::BarMenuEntry('K', 37, 9931) + "wait 800\n";
    const TButtonRec ok = TurnViewButtonRect(12, false, false);
    s += EngraveEntry(31, 1202) + "wait 300\n" + png + "view-dialog.png\n" + test::Tap((ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2) +
         "wait 500\n" + png + "view-drawn.png\n" + test::Tap(50, 870) + "wait 100\n" + test::Tap(270, 1015) + "wait 800\n" + png +
         "engraved-3d.png\n";
    s += EngraveEntry(31, 1714);
    // The results as a DIN/ISO program.
    i32 ex = 0, ey = 0;
    s += EngraveEntry(31, 9926, &ex, &ey);  // where the export menu opens
    s += "wait 300\n" + test::DinIsoFromExportMenu(ex, ey, "ENGRAVE");
    s += EngraveEntry(31, 9998) + "wait 800\n" + png + "engraving-left.png\n";
    ASSERT_TRUE(test::RunningBackend->AddScript(s + "quit\n"));
}

class ReliefEngravingRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gEngrave = TEngraveRun{};
        gEngrave.dir = RunDir();
        ShellServices.startWindow = ArrangeEngraveRun;
    }
    void TearDown() override {
        if (gEngrave.original.show) SetMessageBoxHooks(gEngrave.original);
        ProgramRun::TearDown();
    }
};

TEST_F(ReliefEngravingRun, PictureReliefUnrolledMovedProjectedAndExported) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0) << "rs274 is missing";
    std::filesystem::create_directories(RunPath("pics"));
    const std::string make =
        "from PIL import Image\nimport math,sys\nw,h=240,180\nim=Image.new('L',(w,h))\n"
        "im.putdata([int(127+90*math.sin(x/19.0)*math.cos(y/23.0)) for y in range(h) for x in range(w)])\n"
        "im.save(sys.argv[1])\n";
    const test::ArgvResult made = test::RunArgv({test::OraclePython(), "-c", make, RunPath("pics/relief.BMP")});
    ASSERT_EQ(made.code, 0) << made.err;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    std::string boxes;
    for (const std::string& b : gEngrave.boxes) boxes += b + "\n";
    ASSERT_TRUE(gEngrave.probed) << log << boxes;
    for (const char* png :
         {"relief-made.png", "unrolled.png", "moved.png", "projected.png", "script-projected.png", "engraved-3d.png",
          "engraving-left.png"})
        EXPECT_TRUE(Exists(RunPath(png))) << png;
    TProjectionSettings s{};
    ReadParamRecord(kProjectionRecord, &s, kProjectionRecordBytes);
    const f32 depth = s.depth;

    // Every point of the result at the relief's bilinear depth plus the
    // tool depth (the source moved onto the relief's centre).
    const auto answers = test::AskRecordOracle(
        RunDir(), {"depths:relief.ref:result.ref:0:" + std::to_string(-depth)}, "relief_engraving.py");
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_EQ(answers[0].size(), 1u);
    std::istringstream in(answers[0][0]);
    f64 worst = 0, hole = 0;
    int count = 0;
    in >> worst >> count >> hole;
    EXPECT_GT(count, 10) << boxes;
    EXPECT_LT(worst, 1e-3);

    // The program: read by rs274 without an error; its cutting points at
    // the same depths within 0.01.
    std::string program, calls;
    ASSERT_NO_FATAL_FAILURE(
        test::ReadExportWithRs274(RunDir(), "ENGRAVE", "T1 P1 D1.0 Z0 ;engraver\n", calls, log, &program));
    std::ofstream points(RunPath("cuts.txt"));
    int feeds = 0;
    for (const test::TCanonMove& mv : test::CanonMoves(calls))
        // Feed moves into the work; the approach down to Z 0 is none.
        if (mv.kind == 'F' && mv.to.z < 0) {
            points << mv.to.x << " " << mv.to.y << " " << mv.to.z << "\n";
            ++feeds;
        }
    points.close();
    EXPECT_GT(feeds, 10);
    const auto nc = test::AskRecordOracle(RunDir(), {"cuts:relief.ref:cuts.txt:" + std::to_string(depth)},
                                          "relief_engraving.py");
    ASSERT_EQ(nc.size(), 1u);
    ASSERT_EQ(nc[0].size(), 1u);
    EXPECT_LT(std::stod(nc[0][0]), 0.01) << program.substr(0, 2000);
}

}  // namespace
}  // namespace quor
