// The corner edits and measuring in a scripted run of the whole program,
// each started from its menu and picking at pixels of the view: a 40 x 30
// rectangle gets one corner rounded (630), its start moved to the middle of
// the top edge (607), is measured between two corners (600, the top strip
// compared with the readout drawn there directly), loses its left edge
// (619), and one undo gives that edge back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "commands/SelectionCopies.h"
#include "cycles/CornerEdits.h"
#include "drawing/RecordScans.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/CharCells.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "shell/DialogFields.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "../toolpath/PathRecordFiles.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

using CornerRunRecs = std::vector<TVectorRecord>;

std::vector<CornerRunRecs> gCornerLooks;
std::string gCornerReadout;
int gCornerProbes = 0;
void CornerRunLook() {
    if (++gCornerProbes == 3) {
        // The third probe follows 600: the readout drawn where 600 puts it,
        // for the screenshot after.
        CellText(1, 2, gCornerReadout, kWhite, kBlack, false);
        return;
    }
    gCornerLooks.push_back(test::ReadRecordFile("Layer0.TMP"));
}

std::string CornerRunShape(const CornerRunRecs& r) {
    std::string s;
    for (const TVectorRecord& v : r) {
        char buf[80];
        std::snprintf(buf, sizeof buf, "%d(%.3f,%.3f,%g) ", v.kind, double(v.x), double(v.y), double(v.value));
        s += buf;
    }
    return s;
}

TVectorRecord gCornerOrigin;
CornerRunRecs gCornerRect;
std::string gCornerPngA, gCornerPngB;

TVectorRecord CornerMm(u8 kind, f32 x, f32 y) { return MakeRecord(kind, gCornerOrigin.x + x, gCornerOrigin.y + y); }
struct TCornerPx {
    int x, y;
};
TCornerPx CornerPx(f32 x, f32 y) {
    i16 sx = 0, sy = 0;
    WorldToScreen(gCornerOrigin.x + x, gCornerOrigin.y + y, sx, sy);
    return {sx, sy};
}

class CornerEditsSession : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gCornerLooks.clear();
        gCornerProbes = 0;
        RegisterCommandHandler(3011, 3011, CornerRunLook);
    }
    void TearDown() override {
        RegisterCommandHandler(3011, 3011, nullptr);
        ProgramRun::TearDown();
    }
};

const std::string kCornerEsc = "key Esc\nwait 300\n";

void StartCornerSession() {
    f32 wx = 0, wy = 0;
    ScreenToWorld(400, 650, wx, wy);
    gCornerOrigin = MakeRecord(11, wx, wy);
    gCornerRect = {CornerMm(11, 0, 0), CornerMm(10, 40, 0), CornerMm(10, 40, 30), CornerMm(10, 0, 30),
                   CornerMm(10, 0, 0)};
    test::WriteRecordFile("Layer0.TMP", gCornerRect);
    CountAllLayerRecords();
    CheckPathRecords = 0;
    Check3DRecords = 0;
    // The dialog opens on a rounding arc of 5 mm.
    ParamPut<f32>(0, 124, 5.0f);
    ParamPut<u8>(0, 128, 1);
    ShellServices.redrawScreen(2);
    const TCornerPx c = CornerPx(40, 30), top = CornerPx(20, 30), a = CornerPx(0, 0), b = CornerPx(40, 0),
                    left = CornerPx(0, 15);
    std::string s = test::BarMenuEntry('Y', 22, 630) + "wait 300\nkey F1\nwait 300\n" + test::MoveTap(c.x, c.y) +
                    kCornerEsc + test::kProbe;
    s += test::BarMenuEntry('A', 10, 607) + test::MoveTap(top.x, top.y) + test::MoveTap(top.x, top.y) + kCornerEsc +
         test::kProbe;
    s += test::BarMenuEntry('R', 9, 600) + test::MoveTap(a.x, a.y) + test::MoveTap(b.x, b.y) + "wait 200\npng " +
         gCornerPngA + "\nwait 50\n" + kCornerEsc + test::kProbe + "wait 100\npng " + gCornerPngB + "\nwait 50\n";
    s += test::ModifyEntry(619) + test::MoveTap(left.x, left.y) + kCornerEsc + test::kProbe;
    s += test::kUndo + test::kProbe;
    ASSERT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + s + "wait 300\nquit\n"));
}

TEST_F(CornerEditsSession, RoundStartMeasureAndCutARectangle) {
    gCornerPngA = RunPath("corner-measure.png");
    gCornerPngB = RunPath("corner-expected.png");
    ShellServices.startWindow = [] {
        StartCornerSession();
        // The probe after 600 draws the readout of the two corners.
        TQ2RRecord a{11, gCornerRect[0].x, gCornerRect[0].y}, b{10, gCornerRect[1].x, gCornerRect[1].y};
        gCornerReadout = FormatDistanceReadout(a, b);
    };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gCornerLooks.size(), 4u) << ReadAll(RunPath("MENUREC.TXT"));
    // 630: the corner at (40, 30) by a quarter arc about (35, 25).
    CornerRunRecs rounded;
    ASSERT_TRUE(RoundContourCorner(gCornerRect, 2, 5, kCornerArc, rounded));
    EXPECT_EQ(CornerRunShape(gCornerLooks[0]), CornerRunShape(rounded));
    for (std::size_t k = 2; k + 2 < rounded.size(); ++k)
        EXPECT_NEAR(std::hypot(f64(rounded[k].x) - gCornerOrigin.x - 35, f64(rounded[k].y) - gCornerOrigin.y - 25),
                    5.0, 0.001);
    // 607: the start at the foot point on the top edge, the contour closed
    // there, the rest in order.
    const CornerRunRecs& started = gCornerLooks[1];
    ASSERT_EQ(started.size(), rounded.size() + 1);
    const TVectorRecord s0 = started[0], top = gCornerRect[2];
    EXPECT_EQ(s0.kind, 11);
    EXPECT_EQ(f64(s0.y), f64(top.y)) << "on the top edge";
    EXPECT_NEAR(f64(s0.x) - gCornerOrigin.x, 20.0, 1.0 / ViewScaleX);
    EXPECT_EQ(CornerRunShape({started.back()}), CornerRunShape({MakeRecord(10, s0.x, s0.y)}));
    EXPECT_EQ(CornerRunShape({started[1], started[2]}), CornerRunShape({gCornerRect[3], gCornerRect[4]}))
        << "D and A follow the new start";
    // 600: the top strip shows the readout of A to B exactly as drawn there.
    const std::string cmd = quor::test::OraclePython() + " " + QUOR_SOURCE_DIR + "/tests/cycles/corner_strip.py same " +
                            gCornerPngA + " " + gCornerPngB + " " +
                            std::to_string(8 * (gCornerReadout.size() + 1));
    FILE* pipe = popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    int diff = -1, dark = 0;
    ASSERT_EQ(std::fscanf(pipe, "%d %d", &diff, &dark), 2) << cmd;
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(diff, 0) << "the strip after 600 against the readout drawn directly";
    EXPECT_GT(dark, 8 * int(gCornerReadout.size())) << "text in the strip";
    // 619 on the left edge: the segment D - A gone, the contour open in two
    // pieces; one undo gives it back.
    EXPECT_EQ(CornerRunShape(gCornerLooks[2]), CornerRunShape(DeleteSegmentRecords(started, 2)));
    EXPECT_EQ(CornerRunShape(gCornerLooks[3]), CornerRunShape(started));
}

}  // namespace
}  // namespace quor
