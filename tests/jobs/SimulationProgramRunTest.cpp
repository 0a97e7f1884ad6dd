// Command 1003 in scripted runs of the whole program: layer 0 holds a
// rectangle of 60 mm, its tool a ball of radius 1 at 0.4 mm and 1.2 m/min;
// the user has a working relief and a relief backup of their own. From the
// Extras menu the virtual 3D milling runs to its end with the light option
// (the milled relief, saved at its end, against the numpy stamp of the
// contour; the panel's lengths; a PNG of the shaded relief), then the 2D
// simulation with the track (a PNG of the track, the layer's tool colour
// along the contour). Afterwards, and after an Esc in the middle of the 3D
// milling, the working relief and the backup are byte for byte the user's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "SimulationTestSupport.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenCapture.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "jobs/SimulationMenu.h"
#include "jobs/SimulationRelief.h"
#include "jobs/VirtualMilling.h"
#include "platform/ImageFiles.h"
#include "relief/ReliefTestFiles.h"
#include "shell/MainLoop.h"
#include "shell/MenuFile.h"
#include "shell/ShellServices.h"
#include "support/MenuScript.h"
#include "support/Pil.h"
#include "support/Pixels.h"
#include "support/ProgramRun.h"
#include "toolpath/ToolTable.h"
#include "ui/MenuLists.h"

namespace quor {
namespace {

std::string gSimRunUser, gSimRunBackup;
// The working relief and the backup at each probe (the program's exit
// empties the backup, so they are read while it runs).
std::vector<std::string> gSimRunReliefs, gSimRunBackups;
std::string gSimRunMilled;  // the milled relief as the run left it
f64 gSimRunTotal = 0, gSimRunProcessed = 0;
i32 gSimRunTrackPixels = 0;
u32 gSimRunToolColour = 0;  // the layer tool's colour as the screen shows it
std::vector<Image> gSimRunScreens;  // the screen at each probe
bool gSimRunEsc = false;

std::string SimRunRelief(i16 base) {
    test::ReliefSpec spec{.rows = 5, .columns = 9, .zmin = base, .zmax = i16(base + 44), .dx = 3, .dy = 3};
    std::vector<i16> h(45);
    for (i32 k = 0; k < 45; ++k) h[std::size_t(k)] = i16(base + 2 * k);
    return test::ReliefFileBytes(spec, h);
}

std::string SimRunRead(const char* name) {
    std::string s;
    if (FILE* f = std::fopen(name, "rb")) {
        char buf[4096];
        std::size_t n = 0;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
        std::fclose(f);
    }
    return s;
}

void SimRunWrite(const char* name, const std::string& bytes) {
    if (FILE* f = std::fopen(name, "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

// The centre of entry k of a simulation menu as the run lays it out when
// the mouse stands at mouseY.
void SimRunEntry(const std::string& title, const std::vector<std::string>& captions, i16 rowHeight, i32 mouseY,
                 i32 k, i32& x, i32& y) {
    TMenuList m;
    InitMenuList(m);
    m.X = ScreenWidth;
    m.Y = i16(mouseY - 32);
    m.Title = title;
    for (std::size_t i = 0; i < captions.size(); ++i) {
        m.Captions[i] = captions[i];
        m.States[i] = 257;
    }
    const TMenuListLayout l = LayoutMenuList(m, rowHeight, 2, 176);
    const TButtonRec& e = l.entries[std::size_t(k - 1)];
    x = (e.left + e.right) / 2;
    y = (e.top + e.bottom) / 2;
}

std::string SimRunText(i16 n) { return MessageText(n, -kMessageTextLength); }

// Extras, 1003, then entry `mode` of the root menu and the OK entry of the
// option menu; the mouse y of each step follows the tap before it.
std::string SimRunChoose(i32 mode) {
    const auto lines = ReadMenuRecord(10);
    i32 row = 0;
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (lines[k].Number() == 1003) row = i32(k + 1);
    const i32 menuY = MenuListRect.top + 17 * row + 8;
    std::string s = "key Alt+A\nwait 300\n" + test::MenuListEntry(10, 1003) + "wait 300\n";
    const std::string title = SimRunText(kMsgSimTitle);
    i32 x = 0, y = 0;
    SimRunEntry(title, {"2D " + title, SimRunText(kMsgSimOnForm), SimRunText(kMsgSimVirtual3D)}, 36, menuY, mode, x,
                y);
    s += test::Tap(x, y) + "wait 300\n";
    TSimulationOptions o;
    o.Load();
    const std::string factor = SimRunText(kMsgSimFeedFactor) + ": 1.000";
    const std::string on = SimRunText(kMsgSimToggleOn), off = SimRunText(kMsgSimToggleOff);
    i32 ox = 0, oy = 0;
    if (mode == 3) {
        SimRunEntry(SimRunText(kMsgSimVirtual3D),
                    {factor, SimRunText(kMsgSimGrid) + " 2D: " + GridOptionName(o.Get(kSimOptGrid)),
                     SimRunText(kMsgSimGrid) + " 3D: " + GridOptionName(o.Get(kSimOptStep3D)),
                     SimRunText(kMsgSimLight) + ": " + (o.Get(kSimOptLight) == 1 ? on : off), SimRunText(kMsgSimPalette),
                     SimRunText(kMsgSimOk)},
                    24, y, 6, ox, oy);
    } else {
        SimRunEntry("2D " + title,
                    {SimRunText(o.Get(kSimOptTrack) == 1 ? kMsgSimTrackOn : kMsgSimTrackOff),
                     SimRunText(o.Get(kSimOptRapid) == 1 ? kMsgSimRapidOn : kMsgSimRapidOff), factor,
                     SimRunText(kMsgSimOk)},
                    24, y, 4, ox, oy);
    }
    return s + test::Tap(ox, oy);
}

void SimRunProbe() {
    LastSimulationLengths(gSimRunTotal, gSimRunProcessed);
    gSimRunReliefs.push_back(SimRunRead("RELAR0.TMR"));
    gSimRunBackups.push_back(SimRunRead("RELAR0.BAK"));
    // The track: pixels of the tool's colour along the bottom edge (y 5).
    i16 sx1 = 0, sy = 0, sx2 = 0, sy2 = 0;
    WorldToScreen(8, 5, sx1, sy);
    WorldToScreen(22, 5, sx2, sy2);
    TToolRecord t{};
    GetTool(t, 0);
    gSimRunToolColour = test::Rgb(ColorCodeToRgb(t.colour));
    gSimRunTrackPixels = test::CountColour(test::RunningBackend->Screen(), gSimRunToolColour, sx1, sy - 3, sx2, sy + 3);
    gSimRunScreens.push_back(test::RunningBackend->Screen());
}

// Layer 0 with its rectangle and tool, the options (the light on: the 3D
// milling shows the shaded relief); then the view on the work area.
void SimRunStartLayer() {
    test::WriteSimPath("Layer0.TMP", {test::M(5, 5), test::L(25, 5), test::L(25, 15), test::L(5, 15), test::L(5, 5)});
    TToolRecord t = test::SimTestTool(0, 0, 1, 1, 0.4f, 1.2f);
    t.colour = 10;
    PutTool(t, 0);
    CountAllLayerRecords();
    TSimulationOptions o;
    o.Load();
    o.Set(kSimOptLight, 1);
    o.Set(kSimOptTrack, 1);
    o.Set(kSimOptGrid, 2);
    o.Set(kSimOptStep3D, 2);
    o.Store();
}

void SimRunShowWorkArea() {
    LayoutLimits = MakeBox(0, 0, 30, 20);
    ShellServices.redrawWithView(LayoutLimits, 2);
}

class SimulationSession : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gSimRunMilled.clear();
        gSimRunReliefs.clear();
        gSimRunBackups.clear();
        gSimRunTotal = gSimRunProcessed = 0;
        gSimRunTrackPixels = 0;
        gSimRunScreens.clear();
        RegisterCommandHandler(3011, 3011, SimRunProbe);
        ShellServices.startWindow = [] {
            SimRunStartLayer();
            gSimRunUser = SimRunRelief(20);
            gSimRunBackup = SimRunRelief(700);
            SimRunWrite("RELAR0.TMR", gSimRunUser);
            SimRunWrite("RELAR0.BAK", gSimRunBackup);
            SimulationMilledHook = [](const std::string& file) { gSimRunMilled = SimRunRead(file.c_str()); };
            SimRunShowWorkArea();
            std::string script = "wait 2000\n" + SimRunChoose(3);
            if (gSimRunEsc) {
                script += "wait 1500\nkey Esc\nanswer yes\nwait 3000\n" + test::kProbe;
            } else {
                // The 60 mm take 3 s at 1.2 m/min in either mode.
                script += "wait 6000\npng shaded.png\n" + test::kProbe + SimRunChoose(1) +
                          "wait 6000\npng track.png\n" + test::kProbe;
            }
            ASSERT_TRUE(test::RunningBackend->AddScript(script + "quit\n"));
        };
    }
    void TearDown() override {
        RegisterCommandHandler(3011, 3011, nullptr);
        gSimRunEsc = false;
        ProgramRun::TearDown();
    }
};

TEST_F(SimulationSession, VirtualMillingAndTrackFromTheMenu) {
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    EXPECT_NEAR(gSimRunTotal, 60.0, 0.06) << "the panel's total length";
    EXPECT_NEAR(gSimRunProcessed, gSimRunTotal, 0.001 * gSimRunTotal) << "milled to the end";
    EXPECT_TRUE(Exists(RunPath("shaded.png")));
    EXPECT_TRUE(Exists(RunPath("track.png")));
    EXPECT_GT(gSimRunTrackPixels, 20) << "the track in the tool's colour along the bottom edge";
    EXPECT_FALSE(Exists(RunPath("Capture"))) << "a capture only with show mode 10";
    ASSERT_EQ(gSimRunReliefs.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(gSimRunReliefs[k], gSimRunUser) << k;
        EXPECT_EQ(gSimRunBackups[k], gSimRunBackup) << k;
    }
    EXPECT_FALSE(Exists(RunPath(kSimParkedRelief)));
    // The milled relief against numpy: the contour cut at 0.4 mm.
    ASSERT_GT(gSimRunMilled.size(), 128u);
    TReliefHeader h{};
    std::memcpy(&h, gSimRunMilled.data(), 128);
    WriteAll(RunPath("milled.tmr"), gSimRunMilled);
    test::WriteSimPath(RunPath("batch.raw"), {test::R(11, 5, 5, 0), test::R(12, 5, 5, 0.4f), test::R(12, 25, 5, 0.4f),
                                              test::R(12, 25, 15, 0.4f), test::R(12, 5, 15, 0.4f),
                                              test::R(12, 5, 5, 0.4f)});
    char args[512];
    std::snprintf(args, sizeof args, "'%s' '%s' %d %d %.9g %.9g %.9g %.9g 1 '%s'", RunPath(kCutterProfileFile).c_str(),
                  RunPath("batch.raw").c_str(), i32(h.rows), i32(h.columns), f64(h.dx), f64(h.dy), f64(h.x0),
                  f64(h.y0), RunPath("want.raw").c_str());
    ASSERT_TRUE(test::RunSimOracle("sim_stamp.py", args));
    const std::string want = ReadAll(RunPath("want.raw"));
    const std::vector<i16> got = test::ReliefHeights(gSimRunMilled);
    ASSERT_EQ(want.size(), got.size() * 8);
    // The ball's slope where it cuts 0.4 deep is below 1.4.
    const f64 tolerance = f64(h.dz) * 1.0001 + 1.4 * f64(h.dx) / 4;
    i32 cut = 0, misses = 0;
    for (std::size_t k = 0; k < got.size(); ++k) {
        f64 w = 0;
        std::memcpy(&w, want.data() + 8 * k, 8);
        if (w > 0) ++cut;
        if (std::fabs(got[k] * f64(h.dz) + w) > tolerance && ++misses < 5)
            ADD_FAILURE() << "cell " << k << " got " << got[k] << " want " << -w;
    }
    EXPECT_GT(cut, 100);
}

TEST_F(SimulationSession, EscInTheMiddleKeepsTheUsersRelief) {
    gSimRunEsc = true;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    EXPECT_GT(gSimRunProcessed, 1.0);
    EXPECT_LT(gSimRunProcessed, gSimRunTotal - 1.0) << "stopped in the middle";
    ASSERT_EQ(gSimRunReliefs.size(), 1u);
    EXPECT_EQ(gSimRunReliefs[0], gSimRunUser);
    EXPECT_EQ(gSimRunBackups[0], gSimRunBackup);
    EXPECT_FALSE(Exists(RunPath(kSimParkedRelief)));
}

// Show mode 10: each run of the 2D player from the menu leaves the screen
// as the player left it in the capture folder, under the next number. On
// the 1280 x 1024 screen the player's window and the marker at the path's
// end (5, 5) lie outside the region, so the probe after each run sees the
// captured pixels one for one.
class SimulationCapture : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gSimRunScreens.clear();
        RegisterCommandHandler(3011, 3011, SimRunProbe);
        ShellServices.startWindow = [] {
            SimRunStartLayer();
            SimRunShowWorkArea();
            MainWindowShowMode = kCaptureShowMode;
            const std::string script = "wait 2000\n" + SimRunChoose(1) + "wait 6000\n" + test::kProbe +
                                       SimRunChoose(1) + "wait 6000\n" + test::kProbe;
            ASSERT_TRUE(test::RunningBackend->AddScript(script + "quit\n"));
        };
    }
    void TearDown() override {
        RegisterCommandHandler(3011, 3011, nullptr);
        ProgramRun::TearDown();
    }
};

TEST_F(SimulationCapture, EachRunLeavesTheScreenUnderTheNextNumber) {
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gSimRunScreens.size(), 2u);
    EXPECT_FALSE(Exists(RunPath("Capture/00003.BMP")));
    for (i32 k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const test::PilLines pil = test::PilRead(RunPath(k == 0 ? "Capture/00001.BMP" : "Capture/00002.BMP"));
        ASSERT_EQ(pil.Ints("size"), (std::vector<i32>{kCaptureWidth, kCaptureHeight}));
        const std::vector<u32> rgb = pil.Hex("rgb");
        ASSERT_EQ(rgb.size(), std::size_t(kCaptureWidth * kCaptureHeight));
        const Image& screen = gSimRunScreens[std::size_t(k)];
        i32 track = 0, wrong = 0;
        for (i32 cy = 0; cy < kCaptureHeight; ++cy)
            for (i32 cx = 0; cx < kCaptureWidth; ++cx) {
                const u32 got = rgb[std::size_t(cy * kCaptureWidth + cx)];
                track += got == gSimRunToolColour;
                if (got != (screen.At(cx + kCaptureLeft, cy + kCaptureTop) & 0xFFFFFF) && ++wrong < 5)
                    ADD_FAILURE() << "pixel " << cx << ", " << cy;
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(track, 20000) << "the track in the tool's colour";
    }
}

}  // namespace
}  // namespace quor
