// Command 20 from the menu in scripted runs of the whole program: limits
// with a chosen zero point or a free origin, the option fields, the
// all-layers toggle and cancel; the layout functions from the dialog's
// buttons with one undo each; the drawing placed by dragging with typed
// coordinates, F3 turns (shapely as oracle) and a declined text
// conversion. Screens of modes 8 and 141 are kept.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "drawing/DrawingFixture.h"
#include "drawing/LayoutLimits.h"
#include "drawing/LayoutLimitsDialog.h"
#include "drawing/LayoutTransforms.h"
#include "drawing/SelectionState.h"
#include "fonts/TextLayoutSupport.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "support/AffineOracle.h"
#include "support/ProgramRun.h"

namespace quor {
namespace {

using test::Pack;
using test::ReadRecords;
using test::Records;
using test::WriteRecords;

struct Probe {
    TExtent2D limits{};
    u8 options[18] = {};
    u8 allLayers = 0;
    std::string layer0, layer1, texts;
};

std::vector<Probe> gProbes;
std::string gScript, gRunDir;
Records gLayer0, gLayer1;
bool gWithText = false;

std::string Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}
void Spit(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

void TakeProbe() {
    Probe p;
    p.limits = LayoutLimits;
    std::memcpy(p.options, LayoutOptions, 18);
    p.allLayers = AllLayersMode;
    p.layer0 = Pack(ReadRecords("Layer0.TMP"));
    p.layer1 = Pack(ReadRecords("Layer1.TMP"));
    p.texts = Slurp(gRunDir + "HS01.TMP");
    gProbes.push_back(p);
}

TExtent2D Box(f32 x0, f32 y0, f32 x1, f32 y1) {
    TExtent2D b{};
    b.min = TQ2RRecord{1, x0, y0};
    b.max = TQ2RRecord{5, x1, y1};
    return b;
}

void Arrange() {
    LayerCount = 1;
    CurrentLayer = 0;
    AllLayersMode = 0;
    LayoutLimits = Box(0, 0, 300, 200);
    WriteRecords("Layer0.TMP", gLayer0);
    WriteRecords("Layer1.TMP", gLayer1);
    WriteRecords("VekAR1.TMP", {});
    SelectionPresent = 0;
    if (gWithText) {
        Spit(gRunDir + "T.QZE", test::TestFontBytes());
        TTextLine line = test::TestLine("AB", 76, 40, 40);
        line.layer = 0;
        Spit(gRunDir + "HS01.TMP", test::StoreBytes(test::TestHeader(), {line}));
    }
    CountAllLayerRecords();
    ASSERT_TRUE(test::RunningBackend->AddScript(gScript + "quit\n"));
}

std::string XY(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }
std::string Tap(int x, int y) {
    return "move " + XY(x, y) + "\nwait 50\ndown left " + XY(x, y) + "\npolls 3\nup left " + XY(x, y) + "\nwait 200\n";
}
std::string Field(const std::string& v) {
    return "key Ctrl+Y\nwait 20\ntext " + v + "\nwait 20\nkey Enter\nwait 50\n";
}

// The dialog sits at (0, 48): field row r at y 96 + 16 (r - 1), values from
// x 200; the title bar's buttons; the layout functions at the right; the
// zero points from (366, 212) 56 and 30 pixels apart.
const std::string kOpen = "key Alt+A\nwait 50\nkey Y\nwait 200\n";
const std::string kProbe = "key Alt+F\nwait 50\nkey O\nwait 50\n";
const std::string kUndo = "key Alt+E\nwait 50\nkey U\nwait 150\n";
std::string Row(int r) { return Tap(220, 104 + 16 * (r - 1)); }
const std::string kOk = Tap(460, 59), kCancel = Tap(484, 59), kAllLayers = Tap(436, 59);
std::string Function(int k) { return Tap(417, 90 + 32 * k); }
std::string ZeroPoint(int row, int column) { return Tap(371 + 56 * column, 217 + 30 * row); }
const std::string kFreeOrigin = Tap(331, 247);

class LayoutLimitsSession : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gProbes.clear();
        gRunDir = RunPath("");
        gLayer0 = {MakeRecord(11, 10, 10), MakeRecord(10, 30, 10), MakeRecord(17, 30, 20), MakeRecord(18, 10, 20),
                   MakeRecord(0, 10, 10)};
        gLayer1 = {MakeRecord(11, 100, 100), MakeRecord(10, 120, 110)};
        gWithText = false;
        RegisterCommandHandler(3011, 3011, TakeProbe);
        RegisterCommandHandler(3012, 3012, [] { LayoutLimitsDialog(kLimitsCamSortMode); });
        ShellServices.startWindow = Arrange;
    }
    void TearDown() override {
        RegisterCommandHandler(3011, 3011, nullptr);
        RegisterCommandHandler(3012, 3012, nullptr);
        ProgramRun::TearDown();
    }
    std::string RunScript(const std::string& s) {
        gScript = "wait 2500\n" + s;
        EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
        return ReadAll(RunPath("MENUREC.TXT"));
    }
};

std::string Limits(const TExtent2D& b) {
    std::ostringstream s;
    s << +b.min.x << " " << +b.min.y << " " << +b.max.x << " " << +b.max.y;
    return s.str();
}

f32 Option(const Probe& p, int at) {
    f32 v;
    std::memcpy(&v, p.options + at, 4);
    return v;
}

TEST_F(LayoutLimitsSession, TheDialogSetsLimitsOptionsAndTheLayerModeAndCancelRestores) {
    const std::string shot8 = RunPath("limits-mode8.png"), shot141 = RunPath("limits-mode141.png"),
                      frame = RunPath("limits-frame.png");
    std::string s = kOpen + "png " + shot8 + "\n" + ZeroPoint(0, 2) + Field("100") + kOk + "wait 300\npng " + frame +
                    "\n" + kProbe;
    s += kOpen + kFreeOrigin + Field("200") + Field("0") + Field("100") + Field("30") + kOk + kProbe;
    s += kOpen + Row(7) + "key J\nwait 50\n" + Field("60") + Field("40") + kOk + kProbe;
    s += kOpen + kAllLayers + kOk + kProbe;
    s += kOpen + Field("123") + Row(5) + "key J\nwait 50\n" + kCancel + kProbe;
    s += "key Alt+F\nwait 50\nkey D\nwait 200\npng " + shot141 + "\n" + kCancel;
    const std::string log = RunScript(s);
    ASSERT_EQ(gProbes.size(), 5u) << log;
    EXPECT_EQ(Limits(gProbes[0].limits), "-100 -200 0 0") << "top right, width 100";
    EXPECT_EQ(Limits(gProbes[1].limits), "100 0 200 30") << "free origin 200..100 swapped";
    EXPECT_EQ(gProbes[2].options[0] & kOptionMargins, kOptionMargins);
    EXPECT_EQ(Option(gProbes[2], 1), 40.0f) << "60 refused, 40 taken";
    EXPECT_FALSE(lastBeeps_.empty());
    EXPECT_EQ(gProbes[2].allLayers, 0);
    EXPECT_EQ(gProbes[3].allLayers, 1);
    EXPECT_EQ(Limits(gProbes[4].limits), Limits(gProbes[3].limits));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(gProbes[4].options), 18),
              std::string(reinterpret_cast<char*>(gProbes[3].options), 18));
    EXPECT_EQ(gProbes[4].layer0, Pack(gLayer0)) << "no function ran";
    for (const std::string& png : {shot8, shot141, frame}) EXPECT_FALSE(ReadAll(png).empty()) << png;
    EXPECT_NE(ReadAll(shot8), ReadAll(shot141));
}

// Each function from its button, then one undo: limits, both layers and the
// text store come back byte for byte.
TEST_F(LayoutLimitsSession, TheLayoutFunctionsWithOneUndoEach) {
    gWithText = true;
    std::string s = kProbe;
    for (int k = 0; k < 3; ++k) s += kOpen + Function(k) + "wait 300\n" + kProbe + kUndo + kProbe;
    s += kOpen + kAllLayers + Function(2) + "wait 300\n" + kProbe + kUndo + kProbe;
    const std::string log = RunScript(s);
    ASSERT_EQ(gProbes.size(), 9u) << log;
    const Probe& before = gProbes[0];
    for (std::size_t k = 2; k < gProbes.size(); k += 2) {
        EXPECT_EQ(Limits(gProbes[k].limits), Limits(before.limits)) << k;
        EXPECT_EQ(std::memcmp(&gProbes[k].limits, &before.limits, 18), 0) << k;
        EXPECT_EQ(gProbes[k].layer0, before.layer0) << k;
        EXPECT_EQ(gProbes[k].layer1, before.layer1) << k;
        EXPECT_EQ(gProbes[k].texts, before.texts) << k;
    }
    EXPECT_NE(Limits(gProbes[1].limits), Limits(before.limits)) << "fitted";
    EXPECT_NE(gProbes[3].layer0, before.layer0) << "centred";
    EXPECT_NE(gProbes[3].texts, before.texts) << "the text line moved along";
    EXPECT_EQ(gProbes[3].layer1, before.layer1) << "current layer only";
    EXPECT_EQ(Limits(gProbes[5].limits), "-150 -100 150 100");
    EXPECT_EQ(Limits(gProbes[7].limits), "-150 -100 150 100");
    EXPECT_NE(gProbes[7].layer1, before.layer1) << "all layers moved";
}

Records Moved(const Records& r, f32 dx, f32 dy) {
    Records m = r;
    for (TVectorRecord& x : m) {
        if (!RecordHoldsPoint(x)) continue;
        x.x = x.x + dx;
        x.y = x.y + dy;
    }
    return m;
}

TEST_F(LayoutLimitsSession, DragPlacesTheLowerLeftCornerOnTypedCoordinates) {
    const std::string s = kOpen + Function(3) + "move 700 500\nwait 100\nmove 720 520\nwait 100\ntext 50 20\n"
                                                "wait 50\nkey Enter\nwait 300\n" + kProbe;
    RunScript(s);
    ASSERT_EQ(gProbes.size(), 1u);
    EXPECT_EQ(gProbes[0].layer0, Pack(Moved(gLayer0, 40, 10)));
    EXPECT_EQ(gProbes[0].layer1, Pack(gLayer1));
}

TEST_F(LayoutLimitsSession, ThreeF3TurnTheDrawingByNinetyDegrees) {
    const std::string s = kOpen + Function(3) + "move 700 500\nwait 100\nkey F3\nwait 50\nmove 710 505\nwait 50\n"
                                                "key F3\nwait 50\nkey F3\nwait 50\ntext 50 20\nwait 50\nkey Enter\n"
                                                "wait 300\n" + kProbe;
    RunScript(s);
    ASSERT_EQ(gProbes.size(), 1u);
    WriteRecords(RunPath("BEFORE.TMP"), gLayer0);
    // The extent (10, 10)..(30, 20) moved by (40, 10): centre (60, 25).
    const std::string want = test::AskAffineOracle(RunPath("BEFORE.TMP"), "move 40 10;rotate 90 60 25");
    WriteAll(RunPath("AFTER.TMP"), gProbes[0].layer0);
    const std::string got = test::AskAffineOracle(RunPath("AFTER.TMP"), "move 0 0");
    std::istringstream a(want), b(got);
    double x, y;
    int n = 0;
    while (a >> x && b >> y) {
        EXPECT_NEAR(x, y, 1e-3) << n;
        ++n;
    }
    EXPECT_EQ(n, 10);
}

TEST_F(LayoutLimitsSession, DecliningTheTextConversionLeavesEverything) {
    gWithText = true;
    std::string s = kProbe;
    for (const std::string& layers : {std::string(), kAllLayers})
        s += kOpen + layers + Function(3) + "move 700 500\nwait 100\nkey F3\nwait 50\ntext 50 20\nwait 50\n"
                                            "key Enter\nwait 300\nkey Esc\nwait 300\n" + kProbe;
    RunScript(s);
    ASSERT_EQ(gProbes.size(), 3u);
    for (std::size_t k = 1; k < 3; ++k) {
        EXPECT_EQ(gProbes[k].layer0, gProbes[0].layer0) << k;
        EXPECT_EQ(gProbes[k].layer1, gProbes[0].layer1) << k;
        EXPECT_EQ(gProbes[k].texts, gProbes[0].texts) << k;
    }
}

TEST_F(LayoutLimitsSession, ALargeDrawingMovesWhole) {
    gLayer0.assign(30000, MakeRecord(10, 10, 10));
    gLayer0[0] = MakeRecord(11, 10, 10);
    gLayer0.back() = MakeRecord(10, 30, 20);
    const std::string s = kOpen + Function(3) + "move 700 500\nwait 100\nmove 705 510\nwait 100\ntext 50 20\n"
                                                "wait 50\nkey Enter\nwait 300\n" + kProbe;
    RunScript(s);
    ASSERT_EQ(gProbes.size(), 1u);
    EXPECT_EQ(gProbes[0].layer0, Pack(Moved(gLayer0, 40, 10)));
}

}  // namespace
}  // namespace quor
