// Command 84 in scripted runs of the whole program: two overlapping
// rectangles and a circle in layer 0; from the Machining menu the user picks
// the kind of merge, the first rectangle, then the second rectangle and the
// circle, and the layer holds what shapely makes of them. An Esc during the
// merge of two large contours puts both back as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ClippingOracle.h"
#include "cycles/BooleanMergeDialog.h"
#include "drawing/DepthPointCommands.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/view/View.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/ClipMenuScript.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "../toolpath/PathRecordFiles.h"

namespace quor {
namespace {

using MergeRecs = std::vector<TVectorRecord>;

std::vector<MergeRecs> gMergeProbes;
int gMergeButton = 2;
bool gMergeLarge = false;
MergeRecs gMergeA, gMergeB;

std::size_t gMergePieces = 0;

void MergeProbe() {
    gMergeProbes.push_back(test::ReadRecordFile("Layer0.TMP"));
    gMergePieces = test::ReadRecordFile("VekAR2.TMP").size();
}

// A ring through screen pixels, in world coordinates.
MergeRecs MergePixelRing(const std::vector<std::pair<double, double>>& px) {
    std::vector<test::TClipXY> w;
    for (const auto& [x, y] : px) {
        f32 wx, wy;
        ScreenToWorld(i32(std::lround(x)), i32(std::lround(y)), wx, wy);
        w.push_back({wx, wy});
    }
    MergeRecs r;
    test::AddClipRing(r, w);
    return r;
}

MergeRecs MergePixelCircle(double cx, double cy, double r, int n) {
    std::vector<std::pair<double, double>> px;
    for (int i = 0; i < n; ++i) px.push_back({cx + r * std::cos(kTwoPi * i / n), cy - r * std::sin(kTwoPi * i / n)});
    return MergePixelRing(px);
}

std::string MergeScript() {
    const TBooleanMergeLayout l = BooleanMergeDialogLayout();
    const TButtonRec& b = l.buttons[gMergeButton];
    std::string s = "key Alt+M\nwait 300\n" + test::MenuListEntry(8, 84) + "wait 300\n" + test::TapCentre(b) +
                    "wait 300\n";
    if (gMergeLarge) {
        s += test::MoveClick(300, 400) + test::ScriptClick(900, 800, "right") + "wait 300\n";
        s += test::MoveClick(620, 400) + test::ScriptClick(900, 800, "right");
        // Esc while the operands are split: the question answered yes.
        s += "wait 400\nkey Esc\nanswer yes\nwait 1000\n";
    } else {
        s += test::MoveClick(300, 400) + test::ScriptClick(900, 800, "right") + "wait 300\n";
        s += test::MoveClick(620, 420) + "move 360 610\nwait 50\nclick left 360 610 shift\nwait 200\n" +
             test::ScriptClick(900, 800, "right") + "wait 1500\n";
    }
    return s;
}

class BooleanMergeSession : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gMergeProbes.clear();
        RegisterCommandHandler(3011, 3011, MergeProbe);
        ShellServices.startWindow = [] {
            MergeRecs layer;
            if (gMergeLarge) {
                gMergeA = MergePixelCircle(400, 400, 100, 20000);
                gMergeB = MergePixelCircle(520, 400, 100, 20000);
                layer = gMergeA;
                layer.insert(layer.end(), gMergeB.begin(), gMergeB.end());
            } else {
                gMergeA = MergePixelRing({{300, 300}, {500, 300}, {500, 500}, {300, 500}});
                gMergeB = MergePixelRing({{420, 380}, {620, 380}, {620, 460}, {420, 460}});
                const MergeRecs circle = MergePixelCircle(360, 540, 70, 180);
                gMergeB.insert(gMergeB.end(), circle.begin(), circle.end());
                layer = gMergeA;
                layer.insert(layer.end(), gMergeB.begin(), gMergeB.end());
            }
            test::WriteRecordFile("Layer0.TMP", layer);
            test::WriteRecordFile("A.TMP", gMergeA);
            test::WriteRecordFile("B.TMP", gMergeB);
            CountAllLayerRecords();
            ShellServices.redrawScreen(2);
            ASSERT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + MergeScript() + test::kProbe + "quit\n"));
        };
    }
    void TearDown() override {
        RegisterCommandHandler(3011, 3011, nullptr);
        gMergeLarge = false;
        ProgramRun::TearDown();
    }
};

TEST_F(BooleanMergeSession, UnionIntersectionAndDifferenceFromTheMachiningMenu) {
    struct Op {
        int button;
        const char* shapely;
    };
    std::vector<std::string> asks;
    int k = 0;
    for (const Op& op : {Op{2, "union"}, Op{3, "inter"}, Op{5, "a_minus_b"}, Op{4, "b_minus_a"}}) {
        SCOPED_TRACE(op.shapely);
        gMergeButton = op.button;
        EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
        ASSERT_EQ(gMergeProbes.size(), 1u) << ReadAll(RunPath("MENUREC.TXT"));
        const std::string out = "RESULT" + std::to_string(k++) + ".TMP";
        test::WriteRecordFile(out, gMergeProbes[0]);
        asks.push_back("bool " + RunPath("A.TMP") + " " + RunPath("B.TMP") + " " + op.shapely);
        asks.push_back("area " + RunPath(out));
        gMergeProbes.clear();
    }
    const std::vector<test::TClipOracle> o = test::AskClipOracleBatch(asks, RunPath("asks.txt"));
    ASSERT_EQ(o.size(), asks.size());
    for (std::size_t i = 0; i < asks.size(); i += 2) {
        SCOPED_TRACE(asks[i]);
        ASSERT_GT(o[i].a, 0.0);
        EXPECT_NEAR(o[i + 1].a, o[i].a, o[i].a * 0.001);
        EXPECT_EQ(o[i + 1].n, o[i].n);
    }
}

TEST_F(BooleanMergeSession, EscDuringALargeMergeLeavesBothOperands) {
    gMergeLarge = true;
    gMergeButton = 2;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gMergeProbes.size(), 1u) << ReadAll(RunPath("MENUREC.TXT"));
    const MergeRecs& layer = gMergeProbes[0];
    ASSERT_EQ(layer.size(), gMergeA.size() + gMergeB.size()) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_TRUE(LogHas("", "Abbruch mit Esc-Taste")) << ReadAll(RunPath("MENUREC.TXT"));
    // The Esc came while the first circle was being cut: part of its pieces
    // were written.
    EXPECT_GT(gMergePieces, 0u);
    EXPECT_LT(gMergePieces, gMergeA.size());
    // Both circles are back, point for point.
    MergeRecs both = gMergeA;
    both.insert(both.end(), gMergeB.begin(), gMergeB.end());
    int same = 0;
    for (std::size_t i = 0; i < layer.size(); ++i)
        same += layer[i].kind == both[i].kind && layer[i].x == both[i].x && layer[i].y == both[i].y;
    EXPECT_EQ(same, int(layer.size()));
}


// The boundary command of the layer clip menu: layer 0 cut to the square of
// layer 1 (its last entry), and the cut at picked lines, the third entry of
// the Extra menu's depth list.
std::vector<MergeRecs> gBoundaryProbes;
std::string (*gBoundaryScript)() = nullptr;
MergeRecs gBoundaryLayer0, gBoundaryLayer1;

void BoundaryProbe() {
    gBoundaryProbes.push_back(test::ReadRecordFile("Layer0.TMP"));
    gBoundaryProbes.push_back(test::ReadRecordFile("Layer1.TMP"));
}

class BoundarySession : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gBoundaryProbes.clear();
        RegisterCommandHandler(3011, 3011, BoundaryProbe);
        ShellServices.startWindow = [] {
            LayerCount = 1;
            CurrentLayer = 0;
            gBoundaryLayer0 = MergePixelRing({{300, 300}, {500, 300}, {500, 500}, {300, 500}});
            MergeRecs line = MergePixelRing({{250, 400}, {550, 400}});
            line.pop_back();  // an open line: move-to and line-to
            gBoundaryLayer0.insert(gBoundaryLayer0.end(), line.begin(), line.end());
            gBoundaryLayer1 = MergePixelRing({{350, 250}, {450, 250}, {450, 550}, {350, 550}});
            test::WriteRecordFile("Layer0.TMP", gBoundaryLayer0);
            test::WriteRecordFile("Layer1.TMP", gBoundaryLayer1);
            CountAllLayerRecords();
            ShellServices.redrawScreen(2);
            ASSERT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + gBoundaryScript()));
        };
    }
    void TearDown() override {
        RegisterCommandHandler(3011, 3011, nullptr);
        ProgramRun::TearDown();
    }
};

int MergeMoves(const MergeRecs& r) {
    int n = 0;
    for (const TVectorRecord& v : r) n += v.kind == 11;
    return n;
}

TEST_F(BoundarySession, ARectangleCutAtALineFromTheExtraMenu) {
    // The list opens at the cursor: once it is known, the tap on its third
    // entry, the rectangle and the line follow. The tool has no depth: the
    // cut runs all the same.
    RegisterCommandHandler(kCmdDepthList, kCmdDepthList, [] {
        TMenuList list;
        FillDepthList(list);
        const TButtonRec e = LayoutMenuList(list, 21, 2, 0).entries[2];
        ASSERT_TRUE(test::RunningBackend->AddScript(
            test::MoveClick((e.left + e.right) / 2, (e.top + e.bottom) / 2) + "wait 300\n" +
            test::MoveClick(400, 500) + test::ScriptClick(900, 800, "right") + "wait 300\n" +
            test::MoveClick(260, 400) + test::ScriptClick(900, 800, "right") + "wait 800\n" + test::kProbe + "quit\n"));
        DepthList();
    });
    gBoundaryScript = [] { return test::BarMenuEntry('A', 10, kCmdDepthList) + "wait 300\n"; };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gBoundaryProbes.size(), 2u) << ReadAll(RunPath("MENUREC.TXT"));
    const MergeRecs& layer = gBoundaryProbes[0];
    // Three pieces, the first and the last meeting at the start; the line
    // is gone.
    EXPECT_EQ(MergeMoves(layer), 3) << ReadAll(RunPath("MENUREC.TXT"));
    double length = 0;
    for (std::size_t i = 1; i < layer.size(); ++i)
        if (layer[i].kind == 10) length += std::hypot(layer[i].x - layer[i - 1].x, layer[i].y - layer[i - 1].y);
    double square = 0;
    for (std::size_t i = 1; i < 5; ++i)
        square += std::hypot(gBoundaryLayer0[i].x - gBoundaryLayer0[i - 1].x, gBoundaryLayer0[i].y - gBoundaryLayer0[i - 1].y);
    EXPECT_NEAR(length, square, 1e-3);
    EXPECT_NEAR(layer.front().x, layer.back().x, 1e-4);
    EXPECT_NEAR(layer.front().y, layer.back().y, 1e-4);
}

TEST_F(BoundarySession, LayerZeroCutToTheContoursOfLayerOne) {
    // The dialog proposes layer 1; Enter takes it.
    gBoundaryScript = [] { return test::ClipMenuEntry(5) + "key Enter\nwait 800\n" + test::kProbe + "quit\n"; };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gBoundaryProbes.size(), 2u) << ReadAll(RunPath("MENUREC.TXT"));
    const MergeRecs& layer = gBoundaryProbes[0];
    ASSERT_FALSE(layer.empty()) << ReadAll(RunPath("MENUREC.TXT"));
    // Only what lies inside the strip of layer 1 stays: two pieces of the
    // square's sides and the middle of the line.
    f32 minX = 1e9f, maxX = -1e9f;
    for (const TVectorRecord& r : layer) {
        minX = std::min(minX, +r.x);
        maxX = std::max(maxX, +r.x);
    }
    EXPECT_NEAR(minX, gBoundaryLayer1[0].x, 1e-3);
    EXPECT_NEAR(maxX, gBoundaryLayer1[1].x, 1e-3);
    EXPECT_EQ(MergeMoves(layer), 3);
    EXPECT_EQ(gBoundaryProbes[1].size(), gBoundaryLayer1.size());
}

}  // namespace
}  // namespace quor
