// Command 604 in scripted runs of the whole program, from the Draw more
// menu: a letter "E" is selected in layer 0 beside a square that stays.
// The dialog starts at height 5 and angles 10 and 20; each stepper is
// stepped by presses that one read of the input sees (and angle A once by
// a hand-length tap): height 5.5, A 20, B 15; then -30 is typed into A's
// box and 25 into B's, and Enter accepts. The selection then holds the
// turned model (numpy worked it out on its own), is deselected into the
// layer and exported by "Export paths" (dialect 0), which LinuxCNC's
// interpreter reads without error, every cut between the model's depth and
// 0. Cancelling leaves the selection byte for byte. PNGs are kept.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TrackFiles.h"
#include "drawing/SelectionState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolDefaults.h"
#include "foundation/view/View.h"
#include "jobs/ThreeDEffectCommand.h"
#include "nc/DinIsoSettings.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/ExportScript.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "toolpath/ToolTable.h"
#include "../nc/DinIsoJob.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

constexpr f32 kEffectRunToolDepth = 0.1f;

test::TrackRecs EffectRunLetterE() {
    const f32 pts[][2] = {{10, 10}, {40, 10}, {40, 16}, {18, 16}, {18, 27}, {35, 27}, {35, 33},
                          {18, 33}, {18, 44}, {40, 44}, {40, 50}, {10, 50}, {10, 10}};
    test::TrackRecs r;
    for (std::size_t k = 0; k < std::size(pts); ++k) r.push_back(MakeRecord(k == 0 ? 11 : 10, pts[k][0], pts[k][1]));
    return r;
}

std::vector<test::TrackRecs> gEffectRunProbes;
// Cancelled: 1 by Esc, 2 by angle B's Abbruch after a step of B, each
// a press that one read sees.
int gEffectRunCancel = 0;
bool gEffectRunDamaged = false;  // the letter with one point not finite

test::TrackRecs EffectRunSelection() {
    test::TrackRecs r = EffectRunLetterE();
    if (gEffectRunDamaged) r[5].y = std::numeric_limits<f32>::quiet_NaN();
    return r;
}

void EffectRunProbe() { gEffectRunProbes.push_back(test::ReadTrackFile("VekAR1.TMP")); }

// The dialog's steps: each stepper changed by a press under the mouse, then
// values typed into A's box and B's box; Enter in B's box accepts.
std::string EffectRunStepperScript() {
    TStepperField height, angleA, angleB;
    PlaceEffectStepper(0, height);
    PlaceEffectStepper(1, angleA);
    PlaceEffectStepper(2, angleB);
    const TButtonRec& aPlus = angleA.plusBox;
    const std::string handTap = test::MoveTap((aPlus.left + aPlus.right) / 2, (aPlus.top + aPlus.bottom) / 2);
    return test::QuickTapCentre(height.plusBox) + handTap + test::QuickTapCentre(aPlus) +
           test::QuickTapCentre(angleB.minusBox) + "png effect-stepped.png\n" +
           test::QuickTapCentre(angleA.valueBox) + "text -30\nwait 200\n" + test::QuickTapCentre(angleB.valueBox) +
           "text 25\nwait 200\npng effect-typed.png\nkey Enter\nwait 800\n";
}

std::string EffectRunScript() {
    std::string s = "wait 2500\n" + test::BarMenuEntry('R', 9, 604) + "wait 500\n" + test::kRest +
                    "png effect-dialog.png\n";
    if (gEffectRunDamaged) return s + "answer ok\nwait 300\n" + test::kProbe + "quit\n";
    if (gEffectRunCancel == 1) return s + "key Esc\nwait 500\n" + test::kProbe + "quit\n";
    if (gEffectRunCancel == 2) {
        TStepperField angleB;
        PlaceEffectStepper(2, angleB);
        // The Abbruch icon is the rightmost one of the window's title.
        const std::string abbruch = test::QuickTap(angleB.window.right - 15, angleB.window.top + 15);
        return s + test::QuickTapCentre(angleB.plusBox) + abbruch + "wait 500\n" + test::kProbe + "quit\n";
    }
    s += EffectRunStepperScript() + "png effect-result.png\n" + test::kProbe;
    // Deselect all: the turned model goes into layer 0; then exported.
    s += test::BarMenuEntry('S', 16, 410) + "wait 300\n";
    return s + test::ExportPathsScript("PROG", "0") + "quit\n";
}

class ThreeDEffectRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gEffectRunProbes.clear();
        RegisterCommandHandler(3011, 3011, EffectRunProbe);
        ShellServices.startWindow = [] {
            CurrentLayer = 0;
            test::WriteTrackFile("Layer0.TMP", test::TrackRectangle(60, 10, 80, 30, true));
            test::WriteTrackFile("VekAR1.TMP", EffectRunSelection());
            SelectionPresent = 1;
            TToolRecord t{};
            InitToolRecord(t, 1);
            t.Nam = "Engraver 30";
            t.FrS = 0.1f;
            t.FWi = 30;
            t.FEt = kEffectRunToolDepth;
            t.VXY = 1;
            t.EVZ = 0.5f;
            t.Spd = 18000;
            t.WSt = 1;
            PutTool(t, 0);
            CountAllLayerRecords();
            LayoutLimits = MakeBox(0, 0, 200, 100);
            TDinIsoSettings s{};
            ReadParamRecord(kDinIsoSettingsRecord, &s, kDinIsoSettingsSize);
            s.CurrentDialect = 0;
            s.NumberingMode = 1;
            WriteParamRecord(kDinIsoSettingsRecord, &s, kDinIsoSettingsSize);
            test::SetArcTolerance(0.0f);
            ShellServices.redrawWithView(LayoutLimits, 2);
            ASSERT_TRUE(test::RunningBackend->AddScript(EffectRunScript()));
        };
    }
    void TearDown() override {
        RegisterCommandHandler(3011, 3011, nullptr);
        gEffectRunCancel = 0;
        gEffectRunDamaged = false;
        ProgramRun::TearDown();
    }
    std::string WrittenProgram() {
        for (const auto& e : std::filesystem::recursive_directory_iterator(RunDir()))
            if (e.is_regular_file() && e.path().stem() == "PROG") return e.path().string();
        return std::string();
    }
};

TEST_F(ThreeDEffectRun, LetterETurnedExportsAndReadsBack) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gEffectRunProbes.size(), 1u) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_EQ(ThreeDEffectState.result, 2);
    EXPECT_FLOAT_EQ(ThreeDEffectState.height, 5.5f);
    EXPECT_FLOAT_EQ(ThreeDEffectState.angleA, -30.0f);
    EXPECT_FLOAT_EQ(ThreeDEffectState.angleB, 25.0f);
    // 12 segments: the base (move-to and point, 12 points, the closing
    // line-to) and 6 wall records each.
    const test::TrackRecs& model = gEffectRunProbes[0];
    ASSERT_EQ(model.size(), 15u + 72u);
    f32 deepest = 0;
    for (const TVectorRecord& r : model) {
        if (r.kind == 11) {
            EXPECT_EQ(+r.value, 0.0f);
        }
        if (r.kind == 12) deepest = std::max(deepest, f32(r.value));
    }
    EXPECT_GT(deepest, 5.5f);  // the walls and the tilt
    EXPECT_TRUE(Exists(RunPath("effect-dialog.png")));
    EXPECT_TRUE(Exists(RunPath("effect-result.png")));

    // The square beside the letter stays in the layer.
    const test::TrackRecs layer = test::ReadTrackFile(RunPath("Layer0.TMP"));
    ASSERT_GE(layer.size(), 5u + model.size());
    const test::TrackRecs square = test::TrackRectangle(60, 10, 80, 30, true);
    EXPECT_EQ(std::memcmp(layer.data(), square.data(), square.size() * sizeof(TVectorRecord)), 0);

    // The program, read by LinuxCNC: every cut lies between -depth and 0 and
    // on the model numpy turned.
    const std::string path = WrittenProgram();
    ASSERT_FALSE(path.empty()) << ReadAll(RunPath("MENUREC.TXT"));
    std::string calls;
    ASSERT_TRUE(test::InterpretWithRs274(RunDir(), ReadAll(path), "T1 P1 D0.2 Z0 ;engraver\n", calls))
        << ReadAll(path) << ReadAll(RunPath("rs274.log"));
    std::ostringstream ends;
    int feeds = 0;
    for (const test::TCanonMove& m : test::CanonMoves(calls)) {
        if (m.kind == 'T' || m.to.z > 1e-4) continue;
        EXPECT_GE(m.to.z, -deepest - 1e-3);
        EXPECT_LE(m.to.z, 1e-4);
        // The square of the layer is cut at the tool depth: not the model's.
        if (m.to.x >= 59.9 && m.to.y <= 30.1 && m.to.x <= 80.1 && m.to.y >= 9.9 &&
            std::fabs(m.to.z + kEffectRunToolDepth) < 1e-4)
            continue;
        ends << m.to.x << " " << m.to.y << " " << m.to.z << "\n";
        ++feeds;
    }
    EXPECT_GT(feeds, 40);
    std::ofstream(RunPath("CUTS.TXT")) << ends.str();
    test::WriteTrackFile(RunPath("LETTER.TMP"), EffectRunLetterE());
    const std::string cmd = quor::test::OraclePython() + " " + QUOR_SOURCE_DIR +
                            "/tests/jobs/oracles/three_d_effect_check.py " + RunPath("LETTER.TMP") + " 5.5 -30 25 " +
                            std::to_string(kEffectRunToolDepth) + " " + RunPath("CUTS.TXT");
    FILE* pipe = popen(cmd.c_str(), "r");
    ASSERT_TRUE(pipe);
    char line[256] = {};
    ASSERT_TRUE(std::fgets(line, sizeof line, pipe));
    EXPECT_EQ(pclose(pipe), 0);
    std::istringstream in(line);
    double worst = -1, range = 0;
    int count = 0, unreached = -1;
    in >> worst >> count >> range >> unreached;
    EXPECT_LT(worst, 0.005) << line;
    EXPECT_NEAR(range, deepest, 1e-3) << line;
    EXPECT_EQ(unreached, 0) << line;
}

// Cancelled in the dialog, or refused before it opens (a point not finite,
// message 24143): the selection stays byte for byte.
void EffectRunExpectSelectionKept(u8 result) {
    ASSERT_EQ(gEffectRunProbes.size(), 1u);
    const test::TrackRecs in = EffectRunSelection();
    ASSERT_EQ(gEffectRunProbes[0].size(), in.size());
    EXPECT_EQ(std::memcmp(gEffectRunProbes[0].data(), in.data(), in.size() * sizeof(TVectorRecord)), 0);
    EXPECT_EQ(ThreeDEffectState.result, result);
}

TEST_F(ThreeDEffectRun, CancelLeavesTheSelection) {
    gEffectRunCancel = 1;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    EffectRunExpectSelectionKept(3);
}

TEST_F(ThreeDEffectRun, AngleBSteppedThenCancelledByItsAbbruch) {
    gEffectRunCancel = 2;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    EffectRunExpectSelectionKept(3);
    EXPECT_FLOAT_EQ(ThreeDEffectState.angleB, 25.0f);
}

TEST_F(ThreeDEffectRun, DamagedSelectionIsRefused) {
    gEffectRunDamaged = true;
    ThreeDEffectState = TThreeDEffectState{};
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    EffectRunExpectSelectionKept(0);
}

}  // namespace
}  // namespace quor
