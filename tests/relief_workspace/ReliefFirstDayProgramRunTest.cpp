// The relief road as a new user takes it, in scripted runs of the whole
// program. Into the relief workspace from the Work menu; File › Import
// picture: a grey picture PIL made, sized in the dialog (the yes/no field
// answered N and J without leaving it, the width typed 50 with the
// proportions kept, the height typed 5); Tools › Special forms › ellipse
// form, its Z typed 2 and applied with its default combine mode ADD (+);
// Tools › Relief rebuilds the relief from its objects; Milling › Three-stage
// mill; Milling › Check paths 3D; Milling › Output paths as a DIN/ISO
// program that LinuxCNC's interpreter reads. Checked: the relief is 50 mm
// wide and 5.000 mm high as typed, the info panel follows the dialog and
// speaks the English set, after the form and after the rebuild the relief
// is the picture (PIL) plus the numpy cap, the 3D view shows the stage
// paths from above and from the front, the program reaches the relief's
// depth. Then the volume view (the tool bar's volume button) in its default
// display: computed and shown as a lit surface, the working relief kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../exchange/ExchangeArgv.h"
#include "commands/SelectionCopies.h"
#include "exchange/VolumeViewCommands.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "platform/ImageFiles.h"
#include "platform/PascalFile.h"
#include "relief/NewReliefDialog.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefInfoPanel.h"
#include "relief/ReliefTestFiles.h"
#include "relief_forms/EllipseFormMenu.h"
#include "relief_tools/ReliefRebuildCommands.h"
#include "relief_tools/ReliefView3DDisplay.h"
#include "relief_tools/ReliefWorkspaceRunSupport.h"
#include "relief_workspace/ReliefMilling.h"
#include "relief_workspace/ReliefMillingCommands.h"
#include "relief_workspace/ReliefMillingTestSupport.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "shell/MainLoop.h"
#include "shell/MenuFile.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/ExportScript.h"
#include "support/MenuScript.h"
#include "support/OraclePython.h"
#include "support/ProgramRun.h"
#include "support/RecordBuilders.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/ToolTable.h"
#include "ui/FileDialog.h"
#include "ui/MenuLists.h"
#include "ui/OwnButtons.h"

namespace quor {
namespace {

using test::ScriptAt;

constexpr i32 kFdPictureWidth = 61, kFdPictureHeight = 41;

std::string FdDialogName(const std::string& name) {
    const TButtonRec f = FileDialogLayout().nameField;
    const std::string at = ScriptAt((f.left + f.right) / 2, (f.top + f.bottom) / 2) + "\n";
    std::string s = "wait 200\nmove " + at + "wait 50\ndown left " + at + "wait 50\nup left " + at + "wait 100\nkey End\n";
    for (int i = 0; i < 24; ++i) s += "key Back\n";
    return s + "text " + name + "\nwait 20\nkey Enter\nwait 400\n";
}

std::string FdCleared(const std::string& value) {
    std::string s = "key End\n";
    for (int k = 0; k < 12; ++k) s += "key Back\n";
    return s + "text " + value + "\nkey Enter\nwait 50\n";
}

// Entry n of the side menu that just opened, by keys.
std::string FdSideEntry(int n) { return test::WorkspaceEntry(n); }

// An entry of the 3D view's own menu list.
std::string FdView3DEntry(TCommandCode code) {
    const auto lines = ReadMenuRecord(kView3DMenuSet);
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (TCommandCode(lines[k].Number()) == code)
            return test::Tap((MenuListRect.left + MenuListRect.right) / 2, MenuListRect.top + 17 * i32(k + 1) + 8) +
                   "wait 400\n";
    ADD_FAILURE() << "no entry " << code;
    return "";
}

struct FdSeen {
    std::string runDir, pics;
    std::string afterImport, afterForm, rebuilt, objects;
    std::vector<u32> panelEnglish, panelGerman;
    std::array<std::string, 3> stagePaths{};
    i32 viewLeft = 0, viewTop = 0, viewRight = 0, viewBottom = 0;
    bool imported = false, formed = false, rebuiltRan = false, milled = false, viewed = false, output = false;
    TCommandHandler importRow = nullptr, formsRow = nullptr, rebuildRow = nullptr, view3DRow = nullptr;
};
FdSeen FdNow;

std::string FdFile(const std::string& name) {
    std::ifstream f(FdNow.runDir + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// The relief info panel's pixels as the screen holds them.
std::vector<u32> FdPanelPixels() {
    const Image& s = test::RunningBackend->Screen();
    std::vector<u32> v;
    for (i32 y = ScreenHeight - kReliefInfoPanelHeight; y < ScreenHeight; ++y)
        for (i32 x = ScreenWidth - kReliefInfoPanelWidth; x < ScreenWidth; ++x) v.push_back(s.At(x, y) & 0xFFFFFF);
    return v;
}

std::vector<u32> FdPanelPixelsOf(const Image& s) {
    std::vector<u32> v;
    for (i32 y = ScreenHeight - kReliefInfoPanelHeight; y < ScreenHeight; ++y)
        for (i32 x = ScreenWidth - kReliefInfoPanelWidth; x < ScreenWidth; ++x) v.push_back(s.At(x, y) & 0xFFFFFF);
    return v;
}

std::vector<TVectorRecord> FdRecords(const std::string& bytes) {
    std::vector<TVectorRecord> r(bytes.size() / sizeof(TVectorRecord));
    if (!r.empty()) std::memcpy(r.data(), bytes.data(), r.size() * sizeof(TVectorRecord));
    return r;
}

void FdUseMessageSet(const std::string& file) {
    sys::Close(MessageFile);
    if (file.empty()) {
        OpenMessageFile();
        return;
    }
    sys::Assign(MessageFile, ProgramDir + file);
    sys::Reset(MessageFile, 1);
}

void FdTools() { test::StoreTwoToolMilling('B', 0); }

// File › Import picture, the size dialog beside the raster info window.
void FdImport() {
    std::string s = FdDialogName("road.BMP") + "wait 300\npng dialog-open.png\n";
    // N and J keep the yes/no field; Enter goes on to the width.
    s += "key N\nwait 50\nkey J\nwait 50\nkey Enter\nwait 50\n" + FdCleared("50") + "wait 100\npng dialog-width.png\n";
    // The length as scaled; the height typed 5; OK.
    s += "key Enter\nwait 50\n" + FdCleared("5") + "key F1\nwait 400\n";
    ASSERT_TRUE(test::RunningBackend->AddScript(s));
    FdNow.importRow();
    FdNow.imported = true;
    FdNow.afterImport = FdFile("RELAR0.TMR");
    // The panel as the workspace draws it, in the English set and in the
    // German one.
    DrawReliefInfoPanel();
    FdNow.panelEnglish = FdPanelPixels();
    FdUseMessageSet("QUOR_DE.TX0");
    DrawReliefInfoPanel();
    FdNow.panelGerman = FdPanelPixels();
    FdUseMessageSet("");
    DrawReliefInfoPanel();
    // Views › Library params, the one entry still to come: its answer
    // stands in the top strip.
    ASSERT_TRUE(test::RunningBackend->AddScript("wait 300\npng workspace.png\n" + test::BarMenuEntry('V', 49, 1782) +
                                                "wait 300\npng library-params.png\n" +
                                                test::BarMenuEntry('T', 48, 1822)));
}

// Tools › Special forms, the ellipse form: Z typed 2, applied (ADD).
void FdForm() {
    ASSERT_TRUE(test::RunningBackend->AddScript(FdSideEntry(9) + "wait 500\n" + FdSideEntry(kEllipseEntryZ) +
                                                "wait 200\ntext 2\nkey Enter\nwait 300\n" +
                                                FdSideEntry(kEllipseEntryApply) + "wait 500\n"));
    FdNow.formsRow();
    FdNow.formed = true;
    FdNow.afterForm = FdFile("RELAR0.TMR");
    FdNow.objects = FdFile(ReliefObjectsFile());
    ASSERT_TRUE(test::RunningBackend->AddScript("wait 300\n" + test::BarMenuEntry('T', 48, 1731)));
}

void FdRebuild() {
    FdNow.rebuildRow();
    FdNow.rebuiltRan = true;
    FdNow.rebuilt = FdFile("RELAR0.TMR");
    ASSERT_TRUE(test::RunningBackend->AddScript("wait 500\n" + test::BarMenuEntry('M', 47, 1757)));
}

void FdMill() {
    ASSERT_TRUE(test::RunningBackend->AddScript("wait 300\npng stages.png\nkey F1\nwait 500\n"));
    ReliefStagedMilling();
    FdNow.milled = StagePathsFromRelief();
    for (int n = 0; n < 3; ++n) FdNow.stagePaths[std::size_t(n)] = FdFile("PLayer" + std::to_string(n) + ".TMP");
    ASSERT_TRUE(test::RunningBackend->AddScript("wait 500\n" + test::BarMenuEntry('M', 47, 1201)));
}

// Milling › Check paths 3D: from above as it opens, the turning ended with
// the right button, then the preset from the front; Esc leaves.
void FdView3D() {
    FdNow.viewLeft = ViewLeft;
    FdNow.viewTop = ViewTop;
    FdNow.viewRight = ViewRight;
    FdNow.viewBottom = ViewBottom;
    const std::string c = ScriptAt((ViewLeft + ViewRight) / 2, (ViewTop + ViewBottom) / 2);
    ASSERT_TRUE(test::RunningBackend->AddScript("wait 1500\npng paths-above.png\nclick right " + c + "\nwait 300\n" +
                                                FdView3DEntry(1833) + "wait 1200\npng paths-front.png\nkey Esc\nwait 800\n"));
    FdNow.view3DRow();
    FdNow.viewed = true;
    ASSERT_TRUE(test::RunningBackend->AddScript("wait 500\n" + test::BarMenuEntry('M', 47, 9926)));
}

void FdOutput() {
    const std::string out = "wait 300\n" + test::ExportMenuEntry(3107, MouseX, MouseY) + "wait 500\n" +
                            test::DinIsoSettingsOk() + test::TapCentre(FileDialogLayout().nameField) +
                            "text ROAD\nwait 20\nkey Enter\nwait 800\nkey Esc\nwait 500\nquit\n";
    ASSERT_TRUE(test::RunningBackend->AddScript(out));
    FdNow.output = ReliefPathOutput();
}

void FdSession() {
    ShortString<255> folder(FdNow.pics);
    WriteParamRecord(10, &folder, 256);
    FdTools();
    FdNow.importRow = ReliefWorkspaceHandlerOf(3306);
    FdNow.formsRow = ReliefWorkspaceHandlerOf(1822);
    FdNow.rebuildRow = ReliefWorkspaceHandlerOf(1731);
    FdNow.view3DRow = ReliefWorkspaceHandlerOf(1201);
    ASSERT_NE(FdNow.importRow, nullptr);
    ASSERT_NE(FdNow.formsRow, nullptr);
    ASSERT_NE(FdNow.rebuildRow, nullptr);
    ASSERT_NE(FdNow.view3DRow, nullptr);
    RegisterReliefWorkspaceCommand(3306, 3306, FdImport);
    RegisterReliefWorkspaceCommand(1822, 1822, FdForm);
    RegisterReliefWorkspaceCommand(1731, 1731, FdRebuild);
    RegisterReliefWorkspaceCommand(1757, 1757, FdMill);
    RegisterReliefWorkspaceCommand(1201, 1201, FdView3D);
    RegisterReliefWorkspaceCommand(9926, 9926, FdOutput);
    ASSERT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + test::BarMenuEntry('K', 37, 9944) + "wait 1500\n" +
                                                test::BarMenuEntry('F', 45, 3306)));
}

class ReliefFirstDayRun : public test::ProgramRun {
protected:
    std::vector<i16> PictureHeights() {
        const test::ArgvResult r = test::RunArgv({test::OraclePython(),
                                                  std::string(QUOR_SOURCE_DIR) + "/tests/relief/oracles/picture_relief.py",
                                                  "dump", RunPath("pics/road.BMP")});
        EXPECT_EQ(r.code, 0) << r.err;
        // "w h mode dpi-x dpi-y", then the values.
        std::istringstream in(r.out);
        std::string first;
        std::getline(in, first);
        std::istringstream head(first);
        int w = 0, h = 0;
        head >> w >> h;
        // A grey picture's height is the rounded weighted grey of its entry
        // (single-precision 0.3, 0.59, 0.11, summed in double), as the
        // picture oracle's grey pictures have it.
        const f64 wr = f32(0.3f), wg = f32(0.59f), wb = f32(0.11f);
        std::vector<i16> v(std::size_t(w * h));
        for (i16& x : v) {
            int g = 0;
            in >> g;
            x = i16(std::floor(g * wr + g * wg + g * wb + 0.5));
        }
        return v;
    }
    // The numpy cap of the ellipse form (R = Q = 10, Z 2) on the relief's
    // grid, top row first, 0 where the form sets nothing.
    std::vector<i16> Cap(const TReliefHeader& h, f32 xc, f32 yc) {
        char grid[256], form[256];
        std::snprintf(grid, sizeof grid, "%d %d %.9g %.9g %.9g %.9g %.9g", int(h.rows), int(h.columns), f64(h.dx),
                      f64(h.dy), f64(h.dz), f64(h.x0), f64(h.y0));
        std::snprintf(form, sizeof form, "0 10 10 -2 %.9g %.9g", f64(yc), f64(xc));
        const test::ArgvResult r = test::RunArgv({test::OraclePython(),
                                                  std::string(QUOR_SOURCE_DIR) + "/tests/relief_forms/oracles/ellipse_cap.py",
                                                  grid, form, RunPath("cap.raw")});
        EXPECT_EQ(r.code, 0) << r.err;
        const std::string raw = ReadAll(RunPath("cap.raw"));
        std::vector<i16> layer(raw.size() / 2);
        std::memcpy(layer.data(), raw.data(), layer.size() * 2);
        std::vector<i16> top(layer.size());
        for (i32 j = 0; j < h.rows; ++j)
            for (i32 i = 0; i < h.columns; ++i) {
                const i16 v = layer[std::size_t(j * h.columns + i)];
                top[std::size_t((h.rows - 1 - j) * h.columns + i)] = v == kReliefUnset ? 0 : v;
            }
        return top;
    }
    // Pixels of the view that differ from their row's most common colour.
    static long OffBackground(const Image& img, i32 x1, i32 y1, i32 x2, i32 y2) {
        long n = 0;
        for (i32 y = y1; y <= y2; ++y) {
            std::map<u32, int> count;
            for (i32 x = x1; x <= x2; ++x) ++count[img.At(x, y) & 0xFFFFFF];
            u32 back = 0;
            int most = 0;
            for (const auto& [c, k] : count)
                if (k > most) back = c, most = k;
            for (i32 x = x1; x <= x2; ++x) n += (img.At(x, y) & 0xFFFFFF) != back;
        }
        return n;
    }
};

TEST_F(ReliefFirstDayRun, PictureSizeFormRebuildStagesPaths3DAndExport) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    WriteParams(1, 1);
    std::filesystem::create_directories(RunPath("pics"));
    const std::string make =
        "from PIL import Image\nimport math,sys\nw,h=61,41\nim=Image.new('L',(w,h))\n"
        "im.putdata([int(90+50*math.sin(x/7.0)*math.cos(y/5.0)+0.5*x) for y in range(h) for x in range(w)])\n"
        "im.save(sys.argv[1])\n";
    const test::ArgvResult made = test::RunArgv({test::OraclePython(), "-c", make, RunPath("pics/road.BMP")});
    ASSERT_EQ(made.code, 0) << made.err;
    FdNow = FdSeen{};
    FdNow.pics = WorkDir + "pics\\";
    FdNow.runDir = RunDir();
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = FdSession; }, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_TRUE(FdNow.imported) << log;

    // The size as typed: 50 mm wide, the length scaled with it, 5.000 mm
    // high (the typed height left width and length alone).
    TReliefHeader h{};
    ASSERT_GE(FdNow.afterImport.size(), 128u);
    std::memcpy(&h, FdNow.afterImport.data(), 128);
    ASSERT_EQ(h.columns, kFdPictureWidth);
    ASSERT_EQ(h.rows, kFdPictureHeight);
    EXPECT_NEAR(f64(h.columns - 1) * h.dx, 50.0, 1e-3);
    EXPECT_NEAR(f64(h.rows - 1) * h.dy, 50.0 * (kFdPictureHeight - 1) / (kFdPictureWidth - 1), 1e-3);
    EXPECT_NEAR((f64(h.zmax) - h.zmin) * h.dz, 5.0, 0.0005);
    EXPECT_NEAR(f64(h.zmaxMm) - h.zminMm, 5.0, 0.0005);
    const std::vector<i16> picture = PictureHeights();
    EXPECT_EQ(test::ReliefHeights(FdNow.afterImport), picture);

    // The info panel followed the typed width while the dialog stood.
    Image opened, widened, workspace;
    ASSERT_TRUE(LoadPng(RunPath("dialog-open.png"), opened));
    ASSERT_TRUE(LoadPng(RunPath("dialog-width.png"), widened));
    EXPECT_NE(FdPanelPixelsOf(opened), FdPanelPixelsOf(widened));
    // The workspace's panel on the screen is the English set's, which the
    // German set would not draw.
    ASSERT_TRUE(LoadPng(RunPath("workspace.png"), workspace));
    EXPECT_EQ(FdPanelPixelsOf(workspace), FdNow.panelEnglish);
    EXPECT_NE(FdNow.panelGerman, FdNow.panelEnglish);

    // The answer of the entry still to come is on the screen, not only in
    // the session log.
    EXPECT_TRUE(LogHas("#1782 : ", "not available")) << log;
    Image answered;
    ASSERT_TRUE(LoadPng(RunPath("library-params.png"), answered));
    long stripChanged = 0;
    for (i32 y = 17; y < TopStripHeight; ++y)
        for (i32 x = 0; x < PromptStripRight; ++x)
            stripChanged += (answered.At(x, y) & 0xFFFFFF) != (workspace.At(x, y) & 0xFFFFFF);
    EXPECT_GT(stripChanged, 100);

    // The form added to the picture, and so did the rebuild from objects
    // (it starts from the imported picture, not from a flat relief).
    ASSERT_TRUE(FdNow.formed) << log;
    ASSERT_TRUE(FdNow.rebuiltRan) << log;
    const std::vector<TVectorRecord> objects = FdRecords(FdNow.objects);
    ASSERT_FALSE(objects.empty()) << log;
    TReliefHeader after{};
    ASSERT_GE(FdNow.rebuilt.size(), 128u);
    std::memcpy(&after, FdNow.rebuilt.data(), 128);
    const std::vector<i16> cap = Cap(after, objects[0].x, objects[0].y);
    ASSERT_EQ(cap.size(), picture.size());
    std::vector<i16> want(picture.size());
    long capped = 0;
    for (std::size_t k = 0; k < want.size(); ++k) {
        want[k] = i16(picture[k] + cap[k]);
        capped += cap[k] > 0;
    }
    EXPECT_GT(capped, 100);
    EXPECT_EQ(test::ReliefHeights(FdNow.afterForm), want);
    EXPECT_EQ(test::ReliefHeights(FdNow.rebuilt), want);

    // The stage paths, seen in the 3D view from above and from the front.
    ASSERT_TRUE(FdNow.milled) << log;
    EXPECT_GT(FdNow.stagePaths[0].size(), 13u * 1000);
    EXPECT_GT(FdNow.stagePaths[2].size(), 13u * 100);
    ASSERT_TRUE(FdNow.viewed) << log;
    Image above, front;
    ASSERT_TRUE(LoadPng(RunPath("paths-above.png"), above));
    ASSERT_TRUE(LoadPng(RunPath("paths-front.png"), front));
    const i32 l = FdNow.viewLeft + 30, t = FdNow.viewTop + 30, r = FdNow.viewRight - 30, b = FdNow.viewBottom - 30;
    EXPECT_GT(OffBackground(above, l, t, r, b), 15000) << log;
    EXPECT_GT(OffBackground(front, l, t, r, b), 5000) << log;
    // The two views differ by the paths themselves (what the view draws
    // around them, rulers and legend, stays where it was).
    long turned = 0;
    for (i32 y = t; y <= b; ++y)
        for (i32 x = l; x <= r; ++x) turned += (above.At(x, y) & 0xFFFFFF) != (front.At(x, y) & 0xFFFFFF);
    EXPECT_GT(turned, 15000) << log;

    // The program: LinuxCNC reads it; its cuts reach the relief's depth
    // (and the depth the ball sinks to between the floor's grid points).
    ASSERT_TRUE(FdNow.output) << log;
    std::string program;
    for (const auto& f : std::filesystem::recursive_directory_iterator(RunDir()))
        if (f.is_regular_file() && f.path().stem() == "ROAD") program = ReadAll(f.path().string());
    ASSERT_FALSE(program.empty()) << log;
    std::string calls;
    ASSERT_TRUE(test::InterpretWithRs274(RunDir(), program, "T1 P1 D6.0 Z0 ;flat\nT2 P2 D2.0 Z0 ;ball\n", calls))
        << ReadAll(RunPath("rs274.log"));
    const test::TFeedSpan span = test::FeedSpan(calls);
    EXPECT_GT(span.feeds, 1000);
    const auto [low, high] = std::minmax_element(want.begin(), want.end());
    const f64 depth = (f64(*high) - *low) * after.dz;
    EXPECT_LE(span.lo, -depth + 0.05);
    EXPECT_GE(span.lo, -depth - test::FloorSink(0.0f, test::kTwoToolBallRadius, after.dx, after.dy) - 0.05);
}

// ---- The volume view ---------------------------------------------------------------------

struct FdVolumeSeen {
    std::string runDir, before, after;
    i32 cx = 0, cy = 0;
    bool ran = false;
};
FdVolumeSeen FdVolume;

void FdVolumeSession() {
    // A pocket's paths on layer 0 with their tool's header: a 2 mm ball at
    // 0.5 mm.
    TToolRecord ball{};
    ball.FrK = 1.0f;
    ball.SnR = 1.0f;
    ball.FEt = 0.5f;
    ball.WSt = 1;
    TPathHeader header{};
    BuildPathHeader(0, ball, header, 40.0f);
    std::vector<TVectorRecord> paths(header.rec, header.rec + 12);
    for (int k = 0; k <= 10; ++k) {
        const f32 y = 20.0f + 5.0f * f32(k);
        paths.push_back(test::R(11, 20, y, 0));
        paths.push_back(test::L(120, y));
    }
    paths.push_back(test::R(9, 0, 0, 0));
    LayerCount = 0;
    CurrentLayer = 0;
    WriteVectorRecords(LayerTmpName(0), paths);
    CountAllLayerRecords();
    PutTool(ball, 0);
    const TCommandHandler volume = CommandHandlerOf(1841);
    static TCommandHandler original = nullptr;
    original = volume;
    RegisterCommandHandler(1841, 1841, [] {
        // The settings menu opens at the pointer: its entry 4 computes.
        TMenuList m;
        BuildVolumeSettingsMenu(TVolumeViewSettings{}, m);
        const TMenuListLayout lay = LayoutMenuList(m, 21, 2, 0);
        FdVolume.cx = (ViewLeft + ViewRight) / 2;
        FdVolume.cy = (ViewTop + ViewBottom) / 2;
        const std::string c = ScriptAt(FdVolume.cx, FdVolume.cy);
        ASSERT_TRUE(test::RunningBackend->AddScript("wait 300\n" + test::TapCentre(lay.entries[3]) +
                                                    "wait 3000\npng volume.png\nclick right " + c +
                                                    "\nwait 300\nkey Esc\nwait 800\nquit\n"));
        original();
        FdVolume.ran = true;
        FdVolume.after = FdFile("RELAR0.TMR");
    });
    ASSERT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + test::TapCentre(StatusButtons[8])));
}

TEST_F(ReliefFirstDayRun, VolumeViewInItsDefaultDisplay) {
    WriteParams(1, 1);
    FdVolume = FdVolumeSeen{};
    FdVolume.runDir = RunDir();
    FdNow.runDir = RunDir();
    FdVolume.before = test::ReliefFileBytes(test::ReliefSpec{.rows = 2, .columns = 2}, {1, 2, 3, 4});
    WriteAll(RunPath("RELAR0.TMR"), FdVolume.before);
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = FdVolumeSession; }, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_TRUE(FdVolume.ran) << log;
    EXPECT_FALSE(LogHas("#1841 : ", "not available")) << log;
    // The working relief is the user's again.
    EXPECT_EQ(FdVolume.after, FdVolume.before);
    // The volume shown as a lit surface: grey shades off the view's
    // background around the middle of the view.
    Image shown;
    ASSERT_TRUE(LoadPng(RunPath("volume.png"), shown)) << log;
    std::map<u32, int> count;
    for (i32 y = FdVolume.cy - 200; y <= FdVolume.cy + 200; y += 2)
        for (i32 x = FdVolume.cx - 300; x <= FdVolume.cx + 300; x += 2) ++count[shown.At(x, y) & 0xFFFFFF];
    u32 back = 0;
    int most = 0;
    for (const auto& [c, k] : count)
        if (k > most) back = c, most = k;
    int grey = 0;
    for (const auto& [c, k] : count) {
        const u32 r = c >> 16, g = (c >> 8) & 0xFF, bl = c & 0xFF;
        if (c != back && r == g && g == bl && r > 20 && r < 250) grey += k;
    }
    EXPECT_GT(grey, 1000) << log;
}

}  // namespace
}  // namespace quor
