// Scripted runs of the whole program: a layer holding a circle (an arc
// record) and a line clipped to a drawn rectangle from the layer clip menu,
// and one undo that restores it; a 600 x 400 job tiled into 300 x 300 tiles
// with 10 mm overlap from 3197, each tile exported as DIN/ISO and read by
// rs274; the export aids opened from the export menu, the corners smoothed
// once and the second try refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../nc/DinIsoJob.h"
#include "../nc/NcSafety.h"
#include "../nc/Record14.h"
#include "../toolpath/PathRecordFiles.h"
#include "exchange/ExportAidsMenu.h"
#include "exchange/ExportAidsServices.h"
#include "exchange/TilingDialog.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/ClipMenuScript.h"
#include "support/ExportScript.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "toolpath/LayerChoice.h"
#include "toolpath/ToolTable.h"
#include "exchange/ExportSettings.h"
#include "exchange/FormatMenus.h"
#include "foundation/screen/MainWindow.h"
#include "ui/MenuLists.h"

namespace quor {
namespace {

using ClipRecs = std::vector<TVectorRecord>;

std::vector<ClipRecs> gClipProbes;
ClipRecs gClipLayer, gClipLayer1;
std::string gClipPng;
f32 gRectX0, gRectY0, gRectX1, gRectY1;

void ClipProbe() { gClipProbes.push_back(test::ReadRecordFile("Layer0.TMP")); }

TVectorRecord ClipPixel(u8 kind, i32 sx, i32 sy) {
    f32 x, y;
    ScreenToWorld(sx, sy, x, y);
    return MakeRecord(kind, x, y);
}

// Layer 0 as the only layer of the export flags (record 19).
void FlagLayerZeroForExport() {
    TLayerChoiceFlags flags{};
    flags.flag[0] = 1;
    WriteParamRecord(kExportLayerChoiceRecord, flags.flag, kMaxLayers);
}

class ClipTilesRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gClipProbes.clear();
        RegisterCommandHandler(3011, 3011, ClipProbe);
    }
    void TearDown() override {
        RegisterCommandHandler(3011, 3011, nullptr);
        ProgramRun::TearDown();
    }
};

TEST_F(ClipTilesRun, ALayerClippedToADrawnRectangleAndUndone) {
    gClipPng = RunPath("clipped-layer.png");
    ShellServices.startWindow = [] {
        LayerCount = 0;
        CurrentLayer = 0;
        // A circle of 80 pixels about (420, 460) as one arc record, and a
        // line across it.
        const TVectorRecord start = ClipPixel(11, 500, 460), centre = ClipPixel(11, 420, 460);
        gClipLayer = {start, MakeRecord(13, start.x - centre.x, 0.0f, f32(kTwoPi)), ClipPixel(11, 250, 400),
                      ClipPixel(10, 650, 400)};
        test::WriteRecordFile("Layer0.TMP", gClipLayer);
        CountAllLayerRecords();
        ShellServices.redrawScreen(2);
        // The rectangle from (360, 300) to (600, 600): the circle's left
        // part and both ends of the line fall away.
        ScreenToWorld(360, 600, gRectX0, gRectY0);
        ScreenToWorld(600, 300, gRectX1, gRectY1);
        const std::string s = "wait 2500\n" + test::ClipMenuEntry(1) + test::MoveClick(360, 300, 300) +
                              test::MoveClick(600, 600, 800) + test::kRest + "png " + gClipPng + "\n" +
                              test::kProbe + "wait 300\n" + test::kUndo + "wait 500\n" + test::kProbe + "quit\n";
        ASSERT_TRUE(test::RunningBackend->AddScript(s));
    };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gClipProbes.size(), 2u) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_TRUE(Exists(gClipPng));
    const ClipRecs& clipped = gClipProbes[0];
    int lines = 0, moves = 0;
    f32 minX = 1e9f, maxX = -1e9f;
    for (const TVectorRecord& r : clipped) {
        ASSERT_TRUE(r.kind == 10 || r.kind == 11) << int(r.kind);
        const f32 x = r.x, y = r.y;
        // Snapping may move a corner by little: a pixel is about 0.5 mm.
        EXPECT_GE(x, gRectX0 - 1.0f);
        EXPECT_LE(x, gRectX1 + 1.0f);
        EXPECT_GE(y, gRectY0 - 1.0f);
        EXPECT_LE(y, gRectY1 + 1.0f);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        lines += r.kind == 10;
        moves += r.kind == 11;
    }
    // The circle's right part stays as many lines, the line as one piece.
    EXPECT_GT(lines, 20);
    EXPECT_GE(moves, 2);
    EXPECT_NEAR(minX, gRectX0, 1.0f);
    EXPECT_NEAR(maxX, gRectX1, 1.0f);
    // One undo gives the layer back as it was.
    EXPECT_EQ(test::RecordBytes(gClipProbes[1]), test::RecordBytes(gClipLayer));
}

void ClipProbeBoth() {
    gClipProbes.push_back(test::ReadRecordFile("Layer0.TMP"));
    gClipProbes.push_back(test::ReadRecordFile("Layer1.TMP"));
}

// All layers to a rectangle with its corner moved to the origin: both
// layers keep only what lay inside, shifted; one undo restores both.
TEST_F(ClipTilesRun, AllLayersClippedToTheOrigin) {
    RegisterCommandHandler(3011, 3011, ClipProbeBoth);
    ShellServices.startWindow = [] {
        LayerCount = 1;
        CurrentLayer = 0;
        gClipLayer = {ClipPixel(11, 250, 400), ClipPixel(10, 650, 400)};
        gClipLayer1 = {ClipPixel(11, 420, 200), ClipPixel(10, 420, 700)};
        test::WriteRecordFile("Layer0.TMP", gClipLayer);
        test::WriteRecordFile("Layer1.TMP", gClipLayer1);
        CountAllLayerRecords();
        ShellServices.redrawScreen(2);
        ScreenToWorld(360, 600, gRectX0, gRectY0);
        ScreenToWorld(600, 300, gRectX1, gRectY1);
        const std::string s = "wait 2500\n" + test::ClipMenuEntry(4) + test::MoveClick(360, 300, 300) +
                              test::MoveClick(600, 600, 800) + test::kRest + test::kProbe + "wait 300\n" +
                              test::kUndo + "wait 500\n" + test::kProbe + "quit\n";
        ASSERT_TRUE(test::RunningBackend->AddScript(s));
    };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gClipProbes.size(), 4u) << ReadAll(RunPath("MENUREC.TXT"));
    const f32 w = gRectX1 - gRectX0, h = gRectY1 - gRectY0;
    for (int layer = 0; layer < 2; ++layer) {
        SCOPED_TRACE(layer);
        const ClipRecs& r = gClipProbes[std::size_t(layer)];
        ASSERT_EQ(r.size(), 2u);
        for (const TVectorRecord& p : r) {
            const f32 x = p.x, y = p.y;
            EXPECT_GE(x, -1.0f);
            EXPECT_LE(x, w + 1.0f);
            EXPECT_GE(y, -1.0f);
            EXPECT_LE(y, h + 1.0f);
        }
    }
    // The horizontal line now runs across the whole rectangle from x 0.
    EXPECT_NEAR(gClipProbes[0][0].x, 0.0f, 1.0f);
    EXPECT_NEAR(gClipProbes[0][1].x, w, 1.0f);
    EXPECT_EQ(test::RecordBytes(gClipProbes[2]), test::RecordBytes(gClipLayer));
    EXPECT_EQ(test::RecordBytes(gClipProbes[3]), test::RecordBytes(gClipLayer1));
}

// The job: a frame 5 mm inside the 600 x 400 plate and a diagonal.
ClipRecs TilingLayer() {
    return {MakeRecord(11, 5, 5),   MakeRecord(10, 595, 5), MakeRecord(10, 595, 395), MakeRecord(10, 5, 395),
            MakeRecord(10, 5, 5),   MakeRecord(11, 20, 20), MakeRecord(10, 580, 380)};
}

TEST_F(ClipTilesRun, ABigJobGoesOutTileByTileAsDinIso) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    ShellServices.startWindow = [] {
        LayerCount = 0;
        CurrentLayer = 0;
        LayoutLimits.min = {1, 0, 0};
        LayoutLimits.max = {5, 600, 400};
        test::WriteRecordFile("Layer0.TMP", TilingLayer());
        CountAllLayerRecords();
        TToolRecord t{};
        GetTool(t, 0);
        t.WSt = 3;
        t.FEt = 0.2f;
        t.VXY = 1.2f;
        t.EVZ = 0.3f;
        PutTool(t, 0);
        TDinIsoSettings d = test::StoredRecord14();
        d.CurrentDialect = 0;
        d.NumberingMode = 1;
        test::StoreRecord14(d);
        FlagLayerZeroForExport();
        ShellServices.redrawScreen(2);
        const TLayerChoiceLayout chooser = LayoutLayerChoice(7, LayerCount, 0, ScreenWidth, ScreenHeight);
        const TTilingDialogLayout tiling = LayoutTilingDialog();
        std::string s = "wait 2500\nkey Alt+O\nwait 300\n" + test::MenuListEntry(3, 3197) + "wait 500\n" +
                        test::TapCentre(chooser.actionButton) + "wait 800\n" + test::TapCentre(tiling.ok) +
                        "wait 500\n";
        // Each tile: yes to its question, DIN/ISO from the export menu that
        // opens where the mouse is, the stored dialect, the file named.
        i32 mx = (tiling.ok.left + tiling.ok.right) / 2, my = (tiling.ok.top + tiling.ok.bottom) / 2;
        const TButtonRec& name = FileDialogLayout().nameField;
        for (int k = 1; k <= 6; ++k) {
            s += "answer yes\nwait 500\n" + test::ExportMenuEntry(3107, mx, my) + "wait 500\n" +
                 test::DinIsoSettingsOk() + test::TapCentre(name) + "text TILE" + std::to_string(k) +
                 "\nwait 20\nkey Enter\nwait 800\nkey Esc\nwait 500\n";
            mx = (name.left + name.right) / 2;
            my = (name.top + name.bottom) / 2;
        }
        ASSERT_TRUE(test::RunningBackend->AddScript(s + "wait 500\nquit\n"));
    };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    int found = 0;
    for (int k = 1; k <= 6; ++k) {
        SCOPED_TRACE(k);
        std::string path;
        for (const char* ext : {".NC", ".nc", ".TXT", ".CNC", ".ngc", ".DIN"})
            if (path.empty() && Exists(RunPath("TILE" + std::to_string(k) + ext))) path = RunPath("TILE" + std::to_string(k) + ext);
        if (path.empty()) {
            for (const auto& e : std::filesystem::recursive_directory_iterator(RunDir()))
                if (e.path().stem() == "TILE" + std::to_string(k)) path = e.path().string();
        }
        ASSERT_FALSE(path.empty()) << ReadAll(RunPath("MENUREC.TXT"));
        ++found;
        std::string calls;
        ASSERT_TRUE(test::InterpretWithRs274(RunDir(), ReadAll(path), "T1 P1 D1.0 Z0 ;a\nT3 P3 D1.0 Z0 ;b\n", calls,
                                             test::Rs274MachineParams()))
            << ReadAll(path) << ReadAll(RunPath("rs274.log"));
        int feeds = 0;
        for (const test::TCanonMove& m : test::CanonMoves(calls)) {
            if (m.kind != 'F') continue;
            ++feeds;
            // Every cut lies in its tile, moved to the tile's own origin.
            EXPECT_GE(m.to.x, -0.01);
            EXPECT_LE(m.to.x, 300.01);
            EXPECT_GE(m.to.y, -0.01);
            EXPECT_LE(m.to.y, 300.01);
        }
        EXPECT_GT(feeds, 0) << ReadAll(path);
    }
    EXPECT_EQ(found, 6);
}

std::string gTilingPng;

// Esc in the tiling window: the width typed there is kept in record 21,
// and no tile is asked for or output.
TEST_F(ClipTilesRun, EscInTheTilingWindowKeepsTheSettingsAndOutputsNothing) {
    gTilingPng = RunPath("tiling-window.png");
    ShellServices.startWindow = [] {
        LayerCount = 0;
        CurrentLayer = 0;
        LayoutLimits.min = {1, 0, 0};
        LayoutLimits.max = {5, 600, 400};
        test::WriteRecordFile("Layer0.TMP", TilingLayer());
        CountAllLayerRecords();
        TToolRecord t{};
        GetTool(t, 0);
        t.WSt = 3;
        PutTool(t, 0);
        FlagLayerZeroForExport();
        ShellServices.redrawScreen(2);
        const TLayerChoiceLayout chooser = LayoutLayerChoice(7, LayerCount, 0, ScreenWidth, ScreenHeight);
        const TTilingDialogLayout tiling = LayoutTilingDialog();
        const std::string s = "wait 2500\nkey Alt+O\nwait 300\n" + test::MenuListEntry(3, 3197) + "wait 500\n" +
                              test::TapCentre(chooser.actionButton) + "wait 800\n" + test::TypedField("250") +
                              "wait 300\npng " + gTilingPng + "\n" + test::TapCentre(tiling.esc) + "wait 800\nquit\n";
        ASSERT_TRUE(test::RunningBackend->AddScript(s));
    };
    // A tile question would wait for an answer the script never gives.
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    EXPECT_TRUE(Exists(gTilingPng));
    const std::string par = ReadAll(RunPath("QUOR.PAR"));
    const std::size_t at = std::size_t(ParamRecordOffset(TParamRecord(21)) + 8);
    ASSERT_GE(par.size(), at + 8);
    f32 width = 0, height = 0;
    std::memcpy(&width, par.data() + at, 4);
    std::memcpy(&height, par.data() + at + 4, 4);
    EXPECT_EQ(width, 250.0f);
    EXPECT_EQ(height, 300.0f);
    EXPECT_FALSE(LogHas("#3107"));
}

std::vector<ClipRecs> gAidsProbes;

TEST_F(ClipTilesRun, ExportAidsSmoothCornersOnce) {
    gAidsProbes.clear();
    ShellServices.startWindow = [] {
        LayerCount = 0;
        CurrentLayer = 0;
        LayoutLimits.min = {1, 0, 0};
        LayoutLimits.max = {5, 300, 200};
        test::WriteRecordFile("Layer0.TMP", {MakeRecord(11, 20, 20), MakeRecord(10, 120, 20), MakeRecord(10, 120, 90),
                                             MakeRecord(10, 20, 90), MakeRecord(10, 20, 20)});
        CountAllLayerRecords();
        TToolRecord t{};
        GetTool(t, 0);
        t.WSt = 3;
        PutTool(t, 0);
        // The aids' tool listing stands in as the probe of the job file.
        ExportAidsServices.jobToolList = [](const std::string& job) {
            gAidsProbes.push_back(test::ReadRecordFile(job));
        };
        ShellServices.redrawScreen(2);
        FlagLayerZeroForExport();
        const TLayerChoiceLayout chooser = LayoutLayerChoice(7, LayerCount, 4, ScreenWidth, ScreenHeight);
        const i32 ax = (chooser.actionButton.left + chooser.actionButton.right) / 2,
                  ay = (chooser.actionButton.top + chooser.actionButton.bottom) / 2;
        // The export menu opens at the chooser's button; the aids (its third
        // favourite) at the right of the view at the height of that entry.
        const i16 savedX = MouseX, savedY = MouseY;
        MouseX = i16(ax);
        MouseY = i16(ay);
        TMenuList exportMenu;
        BuildExportMenu(ReadExportFavourites(), exportMenu);
        const TButtonRec aidsEntry = LayoutMenuList(exportMenu, 21, 2, 0).entries[2];
        MouseX = savedX;
        MouseY = savedY;
        // The aids menu opens anew after each entry, at the height of the
        // click that chose it.
        i16 menuY = i16((aidsEntry.top + aidsEntry.bottom) / 2);
        auto aidsTap = [&menuY](int entry) {
            const i16 keepY = MouseY;
            MouseY = menuY;
            TMenuList m;
            BuildExportAidsMenu(m);
            MouseY = keepY;
            const TButtonRec e = LayoutMenuList(m, 21, 2, 0).entries[std::size_t(entry - 1)];
            menuY = i16((e.top + e.bottom) / 2);
            return test::TapCentre(e) + "wait 300\n";
        };
        std::string s = "wait 2500\nkey Alt+O\nwait 300\n" + test::MenuListEntry(3, 3198) + "wait 500\n" +
                        test::Tap(ax, ay) + "wait 800\n" + test::ExportMenuEntry(3193, ax, ay) + "wait 800\n";
        s += aidsTap(3);                                            // the job as prepared
        s += aidsTap(7) + "wait 200\nkey Enter\nwait 800\n";      // smooth corners
        s += aidsTap(3);                                            // the smoothed job
        s += aidsTap(7) + "wait 200\nanswer ok\nwait 300\n";      // refused: 3102
        s += aidsTap(3);
        s += "key Esc\nwait 300\nkey Esc\nwait 500\nquit\n";
        ASSERT_TRUE(test::RunningBackend->AddScript(s));
    };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gAidsProbes.size(), 3u) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_GT(gAidsProbes[1].size(), gAidsProbes[0].size());
    EXPECT_EQ(test::RecordBytes(gAidsProbes[2]), test::RecordBytes(gAidsProbes[1]));
}

}  // namespace
}  // namespace quor
