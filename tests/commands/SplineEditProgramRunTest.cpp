// "Spline edit" (command 649, menu "Tidy") in scripted runs of the whole
// program: the whole contour doubled and written as a curve through its
// support points, an inner section doubled and written back between the
// untouched rest, and "Cancel" leaving the layer byte for byte; menu set
// 24 on screen (PNG).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "commands/SplineEdit.h"
#include "commands/SplineEditCommands.h"
#include "drawing/DrawingFixture.h"
#include "drawing/RecordScans.h"
#include "drawing/UndoStore.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/geometry/CurveFlattening.h"
#include "foundation/view/View.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"

namespace quor {
namespace {

using test::Records;

struct TSplineRun {
    std::vector<int> picks;  // record indices clicked at the prompts
    std::vector<TCommandCode> codes;
    bool closed = false;
    std::string answer;  // the box the command shows ("answer ok"), if any
};
TSplineRun gSplineRun;
Records gSplineLayer;
std::vector<Records> gSplineLooks;
std::string gSplinePng;

void SplineLook() { gSplineLooks.push_back(test::ReadRecords("Layer0.TMP")); }

void ArrangeSpline() {
    CheckPathRecords = 0;
    Check3DRecords = 0;
    f32 x0, y0, x1, y1;
    ScreenToWorld(300, 600, x0, y0);
    ScreenToWorld(360, 600, x1, y1);
    const f32 step = x1 - x0;
    gSplineLayer.clear();
    for (int i = 0; i < 9; ++i) {
        if (gSplineRun.closed) {
            const double a = 2 * 3.14159265358979323846 * (i % 8) / 8;
            gSplineLayer.push_back(MakeRecord(i == 0 ? 11 : 10, x0 + f32(3 * step * std::cos(a)),
                                              y0 + f32(3 * step * std::sin(a))));
        } else {
            gSplineLayer.push_back(
                MakeRecord(i == 0 ? 11 : 10, x0 + f32(i) * step, y0 + f32(std::sin(i * 0.8)) * step));
        }
    }
    test::WriteRecords("Layer0.TMP", gSplineLayer);
    CountAllLayerRecords();
    ShellServices.redrawScreen(2);
    std::string s = test::TidyEntry(kCmdSplineEdit);
    for (int k : gSplineRun.picks) {
        i32 sx = 0, sy = 0;
        WorldToScreen32(gSplineLayer[std::size_t(k)].x, gSplineLayer[std::size_t(k)].y, sx, sy);
        s += test::ScriptClick(sx, sy);
    }
    if (!gSplineRun.answer.empty()) s += gSplineRun.answer + "\nwait 300\n";
    s += "wait 300\npng " + gSplinePng + "spline-loop.png\n";
    for (TCommandCode c : gSplineRun.codes) s += test::MenuListEntry(kSplineMenuSet, c) + "wait 300\n";
    s += "wait 300\nmove 1000 900\nwait 300\nkey Alt+F\nwait 50\nkey O\nwait 200\n";
    ASSERT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + s + "quit\n"));
}

class SplineSession : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gSplineLooks.clear();
        gSplinePng = RunDir();
        RegisterCommandHandler(3011, 3011, SplineLook);
        ShellServices.startWindow = ArrangeSpline;
    }
    void TearDown() override {
        RegisterCommandHandler(3011, 3011, nullptr);
        ProgramRun::TearDown();
    }
    void Session(const TSplineRun& r) {
        gSplineRun = r;
        EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
        ASSERT_EQ(gSplineLooks.size(), 1u) << ReadAll(RunPath("MENUREC.TXT"));
    }
};

TEST_F(SplineSession, WholeContourDoubledAndWrittenAsItsCurve) {
    Session({{0, 0}, {kCmdSplineDouble, kCmdSplineWriteCurve}, false, ""});
    if (HasFatalFailure()) return;
    EXPECT_TRUE(LogHas("#0649"));
    EXPECT_TRUE(Exists(RunPath("spline-loop.png")));
    TSplinePoints s;
    ASSERT_TRUE(LoadSplinePoints(gSplineLayer, s));
    ASSERT_TRUE(DoubleSplinePoints(s));
    const Records& got = gSplineLooks[0];
    const int seg = std::clamp(int(CurveSteps), kSplineSegmentsMin, kSplineSegmentsMax);
    ASSERT_EQ(int(got.size()), 1 + (s.N() - 1) * seg) << test::Show(got);
    EXPECT_EQ(got[0].kind, 11);
    // The curve runs through every doubled support point.
    for (int k = 2; k <= s.N(); ++k) {
        EXPECT_NEAR(+got[std::size_t((k - 1) * seg)].x, +s.p[std::size_t(k)].x, 1e-3) << k;
        EXPECT_NEAR(+got[std::size_t((k - 1) * seg)].y, +s.p[std::size_t(k)].y, 1e-3) << k;
    }
}

TEST_F(SplineSession, InnerSectionGoesBackBetweenTheUntouchedRest) {
    Session({{2, 6, 4}, {kCmdSplineDouble, kCmdSplineWriteSupport}, false, ""});
    if (HasFatalFailure()) return;
    const Records& got = gSplineLooks[0];
    // Records 0-1 and 7-8 unchanged; the section 2..6 doubled (5 -> 8).
    ASSERT_EQ(got.size(), 2u + 8u + 2u) << test::Show(got);
    EXPECT_EQ(test::Pack(Records(got.begin(), got.begin() + 2)), test::Pack(Records(gSplineLayer.begin(), gSplineLayer.begin() + 2)));
    EXPECT_EQ(test::Pack(Records(got.end() - 2, got.end())), test::Pack(Records(gSplineLayer.end() - 2, gSplineLayer.end())));
    EXPECT_EQ(got[2].kind, 10);
    EXPECT_EQ(+got[2].x, +gSplineLayer[2].x);
    EXPECT_EQ(+got[9].x, +gSplineLayer[6].x);
}

TEST_F(SplineSession, CancelLeavesTheLayerByteForByte) {
    Session({{0, 0}, {kCmdSplineDouble, kCmdSplineCancel}, false, ""});
    if (HasFatalFailure()) return;
    EXPECT_EQ(test::Pack(gSplineLooks[0]), test::Pack(gSplineLayer));
}

TEST_F(SplineSession, OuterSectionOfAClosedContourIsRebuiltAroundTheSeam) {
    TSplineRun r{{2, 6, 7}, {kCmdSplineDouble, kCmdSplineWriteSupport}, true, ""};
    r.closed = true;
    Session(r);
    if (HasFatalFailure()) return;
    const Records& got = gSplineLooks[0];
    // The section 6..8, 1..2 (5 points) doubled to 8, then records 3..6.
    ASSERT_EQ(got.size(), 8u + 4u) << test::Show(got);
    EXPECT_EQ(got[0].kind, 11);
    EXPECT_EQ(+got[0].x, +gSplineLayer[6].x);
    EXPECT_EQ(+got[0].y, +gSplineLayer[6].y);
    EXPECT_EQ(test::Pack(Records(got.end() - 4, got.end())),
              test::Pack(Records(gSplineLayer.begin() + 3, gSplineLayer.begin() + 7)));
}

TEST_F(SplineSession, RefusedSectionsKeepTheLayer) {
    struct TCase {
        const char* what;
        TSplineRun run;
    } cases[] = {
        {"outer section of an open contour", {{2, 6, 7}, {}, false, "answer ok"}},
        {"section too short", {{2, 3, 2}, {}, false, "answer ok"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        Session(c.run);
        if (HasFatalFailure()) return;
        EXPECT_EQ(test::Pack(gSplineLooks[0]), test::Pack(gSplineLayer));
        TearDown();
        SetUp();
    }
}

}  // namespace
}  // namespace quor
