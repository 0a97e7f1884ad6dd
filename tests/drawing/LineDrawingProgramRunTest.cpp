// Drawing lines in a scripted run of the whole program, all from the menus:
// a closed polyline (Draw more, End point: clicks and the key S), a line by
// typed relative values (Draw, Line XY), one by typed polar values (Draw,
// Line angle), a point with a height (Draw more, 3D point), a freehand line
// (Draw, Freehand line). The probe (File, Open drawing) takes the layer and
// the selection. Drawing commands repeat while the mouse stays in the view;
// moving it into the menus ends the one that waits.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "drawing/DrawingFixture.h"
#include "drawing/SelectionState.h"
#include "foundation/view/View.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/ProgramRun.h"

namespace quor {
namespace {

using test::ReadRecords;
using test::Records;
using test::operator+;

struct Probe {
    Records layer, selection;
    u8 selectionPresent = 0;
};
std::vector<Probe> gProbes;
std::string gRunDir;
f32 gWx[1280], gWy[1024];  // world x and y of screen pixels

// The layer as the user sees it: a cancelled input (the mouse into the
// menus) moves the contour just drawn into the selection, which the next
// drawing command merges back.
void TakeProbe() {
    Records r = ReadRecords(gRunDir + "Layer0.TMP");
    if (SelectionPresent) {
        const Records sel = ReadRecords(gRunDir + "VekAR1.TMP");
        r.insert(r.end(), sel.begin(), sel.end());
    }
    gProbes.push_back({r, ReadRecords(gRunDir + "VekAR1.TMP"), SelectionPresent});
}

const std::string kProbe = "key Alt+F\nwait 50\nkey O\nwait 100\n";
// The mouse into the menu list ends a command that waits for the next point.
const std::string kToMenus = "move 1150 300\nwait 100\n";
std::string At(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }
std::string Click(int x, int y) { return "move " + At(x, y) + "\nwait 50\nclick left " + At(x, y) + "\nwait 100\n"; }
std::string Typed(const std::string& t) { return "text " + t + "\nwait 50\nkey Enter\nwait 100\n"; }

// The freehand path: out and up, not back to its start.
const std::vector<std::pair<int, int>> kSketch = {{600, 500}, {640, 500}, {680, 480}, {700, 440}, {700, 400}};

void Arrange() {
    f32 unused;
    for (int p = 0; p < 1280; ++p) ScreenToWorld(p, 0, gWx[p], unused);
    for (int p = 0; p < 1024; ++p) ScreenToWorld(0, p, unused, gWy[p]);
    std::string s = "wait 2500\n";
    // The closed polyline: every click gives a point and chooses the command
    // again; S closes it.
    s += "key Alt+R\nwait 50\nkey E\nwait 100\n" + Click(400, 400) + Click(500, 400) + Click(500, 300);
    s += "text S\nwait 400\npng " + gRunDir + "review-polyline.png\n" + kToMenus + kProbe;
    // Relative and polar lines, the point with height.
    s += "key Alt+D\nwait 50\nkey X\nwait 100\n" + Typed("10-2.5 -5") + kToMenus;
    s += "key Alt+D\nwait 50\nkey A\nwait 100\n" + Typed("20 90") + kToMenus;
    s += "key Alt+R\nwait 50\nkey P\nwait 100\n" + Typed("5 6 7") + kProbe;
    // The freehand line.
    s += "key Alt+D\nwait 50\nkey F\nwait 100\nmove " + At(kSketch[0].first, kSketch[0].second) + "\nwait 50\n";
    s += "down left " + At(kSketch[0].first, kSketch[0].second) + "\nwait 50\n";
    for (std::size_t i = 1; i < kSketch.size(); ++i)
        s += "move " + At(kSketch[i].first, kSketch[i].second) + "\nwait 50\n";
    s += "up left " + At(kSketch.back().first, kSketch.back().second) + "\nwait 100\n" + kProbe;
    ASSERT_TRUE(test::RunningBackend->AddScript(s + "quit\n"));
}

class LineDrawingSession : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gProbes.clear();
        gRunDir = RunPath("");
        RegisterCommandHandler(3011, 3011, TakeProbe);
        ShellServices.startWindow = Arrange;
    }
    void TearDown() override {
        RegisterCommandHandler(3011, 3011, nullptr);
        ProgramRun::TearDown();
    }
};

void ExpectRecords(const Records& got, const Records& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].kind, want[i].kind) << what << " " << i;
        EXPECT_NEAR(got[i].x, want[i].x, 1e-3) << what << " " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-3) << what << " " << i;
        EXPECT_NEAR(got[i].value, want[i].value, 1e-4) << what << " " << i;
    }
}

TEST_F(LineDrawingSession, DrawsPolylineLinesHeightPointAndFreehandFromTheMenus) {
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gProbes.size(), 3u) << ReadAll(RunPath("MENUREC.TXT"));
    auto W = [](u8 kind, int px, int py) { return MakeRecord(kind, gWx[px], gWy[py]); };

    const Records polyline = {W(11, 400, 400), W(10, 500, 400), W(10, 500, 300), W(10, 400, 400)};
    ExpectRecords(gProbes[0].layer, polyline, "closed polyline");

    const f32 x1 = polyline.back().x + 7.5f, y1 = polyline.back().y - 5;
    const Records lines = polyline + Records{MakeRecord(10, x1, y1), MakeRecord(10, x1, y1 + 20),
                                             MakeRecord(12, 5, 6, 7)};
    ExpectRecords(gProbes[1].layer, lines, "typed lines and the height point");
    EXPECT_EQ(gProbes[1].selectionPresent, 0);

    // The freehand line: one record per mouse position; its work file is
    // left empty.
    Records sketch;
    for (const auto& [px, py] : kSketch) sketch.push_back(W(sketch.empty() ? 11 : 10, px, py));
    ExpectRecords(gProbes[2].layer, lines + sketch, "freehand line");
    EXPECT_TRUE(gProbes[2].selection.empty());
    EXPECT_EQ(gProbes[2].selectionPresent, 0);
}

}  // namespace
}  // namespace quor
