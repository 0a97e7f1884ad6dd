// The 3D relief view in scripted runs of the whole program. The surface view
// (1747) opened from the relief workspace's icons starts turning: a drag
// turns the hemisphere, the right button ends the turning; the seven preset
// views are chosen from the view's own menu, the settings dialog changes the
// resolution and the background; Esc leaves, and the working relief is the
// user's byte for byte. The wire grid (1748) and the stage paths (1201) open
// the vector view the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "foundation/base/CommandState.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "platform/ImageFiles.h"
#include "relief/LevelCurveCommands.h"
#include "relief/ReliefTestFiles.h"
#include "relief_tools/ReliefView3DDisplay.h"
#include "relief_tools/View3DSettingsDialog.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "foundation/files/VectorRecords.h"
#include "shell/IconPanel.h"
#include "support/IconSlots.h"
#include "support/PanelClicks.h"
#include "toolpath/PathBlocks.h"
#include "shell/MainLoop.h"
#include "shell/MenuBar.h"
#include "shell/MenuFile.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/MenuScript.h"
#include "support/Pixels.h"
#include "support/ProgramRun.h"

namespace quor {
namespace {

using test::ReliefFileBytes;
using test::ReliefSpec;

using test::ScriptAt;

// An entry of the 3D view's own menu list.
std::string V3Entry(TCommandCode code) {
    const auto lines = ReadMenuRecord(kView3DMenuSet);
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (TCommandCode(lines[k].Number()) == code)
            return test::Tap((MenuListRect.left + MenuListRect.right) / 2, MenuListRect.top + 17 * i32(k + 1) + 8) +
                   "wait 400\n";
    ADD_FAILURE() << "no entry " << code;
    return "";
}
// The settings dialog by keys: the resolution list (open, at 1000) up to
// 400, Tab through the three switches, the background list (at 1) down to
// 6, F1.
std::string V3DialogKeys() {
    return "key Up\nkey Up\nkey Up\nwait 100\nkey Tab\nwait 100\nkey Tab\nwait 100\nkey Tab\nwait 100\nkey Tab\n"
           "wait 200\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nwait 100\npng dialog-done.png\nkey F1\n";
}

struct V3Seen {
    std::string runDir, original, afterSurface, afterGrid;
    TView3DRecord afterRecord{};
    i32 cx = 0, cy = 0, left = 0, top = 0, right = 0, bottom = 0;
    bool surfaceRan = false, gridRan = false;
};
V3Seen V3Now;

std::string V3File(const std::string& name) {
    std::ifstream f(V3Now.runDir + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

void V3Session() {
    RegisterCommandHandler(9944, 9945, [] { ReliefWorkspaceCommand(); });
    RegisterReliefWorkspaceCommand(1747, 1747, [] {
        V3Now.cx = (ViewLeft + ViewRight) / 2;
        V3Now.cy = (ViewTop + ViewBottom) / 2;
        V3Now.left = ViewLeft + 3;
        V3Now.top = ViewTop + 3;
        V3Now.right = ViewRight - 3;
        V3Now.bottom = ViewBottom - 3;
        // In the view: the drag turns, the right button ends the turning.
        const std::string c = ScriptAt(V3Now.cx, V3Now.cy);
        std::string s = "wait 1500\npng opened.png\nmove " + c + "\nwait 50\ndown left " + c + "\nwait 50\n";
        for (int k = 1; k <= 6; ++k) s += "move " + ScriptAt(V3Now.cx + 15 * k, V3Now.cy - 5 * k) + "\nwait 40\n";
        s += "up left " + ScriptAt(V3Now.cx + 90, V3Now.cy - 30) + "\nwait 1500\npng turned.png\n";
        s += "click right " + c + "\nwait 500\n";
        for (TCommandCode p = 1830; p <= 1836; ++p) s += V3Entry(p) + "wait 1200\npng preset-" + std::to_string(p) + ".png\n";
        s += V3Entry(1092) + "wait 500\npng settings.png\n" + V3DialogKeys() +
             "key F1\nwait 2500\npng yellow.png\nclick right " + c + "\nwait 300\nkey Esc\nwait 800\n";
        s += "move 600 500\nwait 60\nkey Alt+V\nwait 300\nkey G\nwait 1500\npng wire-grid.png\nclick right " + c +
             "\nwait 300\nkey Esc\nwait 800\n";
        // The stage paths (1201 of the milling menu) in the vector view.
        s += "move 600 500\nwait 60\nkey Alt+M\nwait 300\nkey K\nwait 1500\npng stage-paths.png\nclick right " + c +
             "\nwait 300\nkey Esc\nwait 800\nquit\n";
        test::RunningBackend->AddScript(s);
        ReliefSurfaceView3D();
        V3Now.surfaceRan = true;
        V3Now.afterSurface = V3File("RELAR0.TMR");
        ReadParamRecord(kView3DRecord, &V3Now.afterRecord, i32(sizeof V3Now.afterRecord));
    });
    RegisterReliefWorkspaceCommand(1748, 1748, [] {
        ShowReliefWireGrid();
        V3Now.gridRan = true;
        V3Now.afterGrid = V3File("RELAR0.TMR");
    });
    const std::string reliefTab = test::ReliefTabClick();
    ASSERT_FALSE(reliefTab.empty());
    const std::string s = "wait 2500\n" + reliefTab + "move 600 500\nwait 60\nkey Alt+V\nwait 300\nkey I\n";
    ASSERT_TRUE(test::RunningBackend->AddScript(s));
}

class ReliefView3DRun : public test::ProgramRun {
protected:
    void Arrange() {
        WriteParams(2, 0);
        std::vector<i16> h(61 * 61, 0);
        for (i32 r = 0; r < 61; ++r)
            for (i32 c = 0; c < 61; ++c) {
                const f64 x = c * 0.5 - 15.0, y = r * 0.5 - 15.0, q = 144.0 - x * x - y * y;
                if (q > 0) h[std::size_t(r * 61 + c)] = i16(std::lround(std::sqrt(q) / 0.005));
            }
        V3Now = V3Seen{};
        V3Now.original =
            ReliefFileBytes(ReliefSpec{.rows = 61, .columns = 61, .zmax = 2400, .dx = 0.5f, .dy = 0.5f, .dz = 0.005f,
                                       .name = "DOME"},
                            h);
        WriteAll(RunPath("RELAR0.TMR"), V3Now.original);
        V3Now.runDir = RunDir();
        // Stage paths made by the relief milling: the tool's header records
        // (their fields hold feeds and sizes far off the paths, a colour as
        // an integer: black, the tool's colour 0), then a zig-zag over the
        // dome at depths below its top.
        TToolRecord tool{};
        tool.VXY = 20000.0f;
        tool.Spd = 18000.0f;
        TPathHeader header{};
        BuildPathHeader(0, tool, header, 40.0f);
        std::vector<TVectorRecord> paths(header.rec, header.rec + 12);
        for (int k = 0; k < 12; ++k) {
            const f32 y = 2.0f + 2.2f * k;
            paths.push_back({11, 1, y, 0});
            for (int i = 1; i <= 14; ++i) paths.push_back({12, 2.0f * i, y, 0.4f * f32(k % 4)});
        }
        std::string pathBytes(paths.size() * sizeof(TVectorRecord), '\0');
        std::memcpy(pathBytes.data(), paths.data(), pathBytes.size());
        WriteAll(RunPath("PLayer0.TMP"), pathBytes);
        std::string par = ReadAll(RunPath("QUOR.PAR"));
        par[std::size_t(ParamRecordOffset(5) + kStagePathsFromReliefByte)] = 1;
        // The view's record: resolution 1000, the view's own background.
        const i16 resolution = 1000, background = 1;
        std::memcpy(par.data() + ParamRecordOffset(kView3DRecord) + 20, &resolution, 2);
        std::memcpy(par.data() + ParamRecordOffset(kView3DRecord) + 124, &background, 2);
        WriteAll(RunPath("QUOR.PAR"), par);
    }
    Image Png(const std::string& name) {
        Image img;
        EXPECT_TRUE(LoadPng(RunPath(name), img)) << name;
        return img;
    }
};

TEST_F(ReliefView3DRun, SurfaceViewTurnedByMouseAndPresetsSettingsChangedReliefKept) {
    Arrange();
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = V3Session; }, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_TRUE(V3Now.surfaceRan) << log;
    // The user's relief back byte for byte after the view.
    EXPECT_EQ(V3Now.afterSurface, V3Now.original);
    // The settings: background 6 (yellow), resolution 400, the model gone.
    const i16 background = V3Now.afterRecord.background, resolution = V3Now.afterRecord.resolution1,
              model = V3Now.afterRecord.modelState;
    EXPECT_EQ(background, 6);
    EXPECT_EQ(resolution, 400);
    EXPECT_EQ(model, -1);
    const Image opened = Png("opened.png"), turned = Png("turned.png");
    const Image above = Png("preset-1830.png"), front = Png("preset-1833.png"), behind = Png("preset-1836.png");
    const Image yellow = Png("yellow.png");
    if (opened.w == 0 || yellow.w == 0) return;
    const i32 cx = V3Now.cx, cy = V3Now.cy;
    // The view's background: its most common colour.
    const auto backOf = [&](const Image& img) {
        std::map<u32, int> count;
        for (i32 y = cy - 400; y <= cy + 400; y += 7)
            for (i32 x = cx - 400; x <= cx + 400; x += 7) ++count[img.At(x, y) & 0xFFFFFF];
        u32 best = 0;
        int most = 0;
        for (const auto& [colour, n] : count)
            if (n > most) best = colour, most = n;
        return best;
    };
    const auto differing = [&](const Image& a, const Image& b) {
        int n = 0;
        for (i32 y = cy - 100; y <= cy + 100; y += 5)
            for (i32 x = cx - 100; x <= cx + 100; x += 5) n += ((a.At(x, y) ^ b.At(x, y)) & 0xFFFFFF) != 0;
        return n;
    };
    // From above the dome's top is lit grey in the middle of the view (off
    // the axes and the centre cross).
    const u32 top = above.At(cx - 25, cy + 25) & 0xFFFFFF;
    EXPECT_EQ(top >> 16, (top >> 8) & 0xFF);
    EXPECT_EQ(top & 0xFF, (top >> 8) & 0xFF);
    EXPECT_GT(top & 0xFF, 40u);
    EXPECT_NE(backOf(above), top);
    // The drag turned the model: the picture changed.
    EXPECT_GT(differing(opened, turned), 40);
    // From the front and from behind the dome stands as a half disc above
    // its base: grey inside, the background below the base.
    EXPECT_GT(differing(above, front), 40);
    for (const Image* side : {&front, &behind}) {
        const u32 back = backOf(*side);
        EXPECT_NE(side->At(cx - 25, cy - 60) & 0xFFFFFF, back);
        EXPECT_EQ(side->At(cx - 25, cy + 200) & 0xFFFFFF, back);
    }
    // The yellow background of the settings around the dome.
    EXPECT_GT(test::CountColour(yellow, 0xFCFF71u, cx - 400, cy - 400, cx + 400, cy + 400), 20000);
    // The wire grid opens the vector view over the same relief: lines on the
    // view's background.
    EXPECT_TRUE(V3Now.gridRan) << log;
    EXPECT_EQ(V3Now.afterGrid, V3Now.original);
    const Image grid = Png("wire-grid.png");
    if (grid.w == 0) return;
    const u32 gridBack = backOf(grid);
    int lines = 0;
    for (i32 x = cx - 200; x <= cx + 200; ++x) lines += (grid.At(x, cy) & 0xFFFFFF) != gridBack;
    EXPECT_GT(lines, 3);
    // The stage paths drawn as lines on the view's background.
    const Image stage = Png("stage-paths.png");
    if (stage.w == 0) return;
    const u32 back = backOf(stage);
    int drawn = 0;
    for (i32 y = cy - 400; y <= cy + 400; y += 2)
        for (i32 x = cx - 400; x <= cx + 400; x += 2) drawn += (stage.At(x, y) & 0xFFFFFF) != back;
    EXPECT_GT(drawn, 200) << log;
    // The paths in the tool's colour (black on the light view) fill the view
    // zoomed to them: the headers' far fields take no part in the zoom.
    i32 x0 = 1 << 20, x1 = -1, y0 = 1 << 20, y1 = -1;
    for (i32 y = cy - 400; y <= cy + 400; ++y)
        for (i32 x = cx - 400; x <= cx + 400; ++x)
            if ((stage.At(x, y) & 0xFFFFFF) == 0) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    EXPECT_GT(x1 - x0, 300) << log;
    EXPECT_GT(y1 - y0, 200) << log;
}

}  // namespace
}  // namespace quor
