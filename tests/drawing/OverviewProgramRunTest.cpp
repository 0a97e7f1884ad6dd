// The overview navigator and panning in a scripted run of the whole
// program, from their tool-bar buttons: the overview opens over the view,
// Tab pages its frame and a click takes it as the view window; the pan
// button then drags the view by the dragged distance.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "drawing/DrawingFixture.h"
#include "drawing/OverviewCommands.h"
#include "drawing/Redraw.h"
#include "drawing/RedrawCommands.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/ProgramRun.h"
#include "support/ViewSetup.h"
#include "ui/OwnButtons.h"

namespace quor {
namespace {

using test::ExtentsNear;

using test::WriteRecords;

struct Snapshot {
    TExtent2D box{};
    f32 scaleX = 0, scaleY = 0;
};
std::vector<Snapshot> gSnapshots;
std::string gPngDir;
i32 gDragX = 0, gDragY = 0;  // where the drag starts

void Probe() { gSnapshots.push_back({ViewBox, ViewScaleX, ViewScaleY}); }

std::string At(i32 x, i32 y) { return std::to_string(x) + " " + std::to_string(y); }
std::string Click(i32 x, i32 y) {
    return "move " + At(x, y) + "\nwait 50\ndown left " + At(x, y) + "\nwait 50\nup left " + At(x, y) +
           "\nwait 100\n";
}
std::string Centre(const TButtonRec& r) { return Click((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
const std::string kProbe = "key Alt+F\nwait 50\nkey O\nwait 100\n";

void Arrange() {
    const f32 right = LayoutLimits.max.x, top = LayoutLimits.max.y;
    WriteRecords("Layer0.TMP", {MakeRecord(11, right * 0.1f, top * 0.9f), MakeRecord(10, right * 0.9f, top * 0.1f)});
    CountAllLayerRecords();
    ShellServices.redrawScreen(2);
    gDragX = (ViewLeft + ViewRight) / 2;
    gDragY = (ViewTop + ViewBottom) / 2;
    const std::string drag = "move " + At(gDragX, gDragY) + "\nwait 50\ndown left " + At(gDragX, gDragY) +
                             "\nwait 50\nmove " + At(gDragX + 20, gDragY + 15) + "\nwait 50\nmove " +
                             At(gDragX + 40, gDragY + 30) + "\nwait 50\nup left " + At(gDragX + 40, gDragY + 30) +
                             "\nwait 100\n";
    const std::string script =
        kProbe +
        // the overview: Tab to the next frame, a click beside the window takes it
        Centre(ToolBarButtons[kTbSelect]) + "wait 200\nkey Tab\nwait 100\npng " + gPngDir + "overview.png\n" +
        Click(ViewLeft + 5, ViewBottom - 5) + "wait 300\n" + kProbe +
        // the pan: a drag 40 right and 30 down
        Centre(ToolBarButtons[kTbPan]) + "wait 100\n" + drag + "wait 300\npng " + gPngDir + "pan.png\n" +
        "move " + At(ToolBarButtons[kTbSelect].left - 40, 10) + "\nwait 50\n" + kProbe;
    ASSERT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + script + "quit\n"));
}

class OverviewSession : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 1);
        gSnapshots.clear();
        gPngDir = RunDir();
        RegisterCommandHandler(3011, 3011, Probe);
        ShellServices.startWindow = Arrange;
    }
    void TearDown() override {
        RegisterCommandHandler(3011, 3011, nullptr);
        ProgramRun::TearDown();
    }
};

TEST_F(OverviewSession, ToolBarOverviewThenPan) {
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gSnapshots.size(), 3u) << ReadAll(RunPath("MENUREC.TXT"));
    const TExtent2D limits = LayoutLimits;
    EXPECT_TRUE(ExtentsNear(gSnapshots[0].box, limits, 0.001f));
    // The whole work area was in view: the overview started at its top-left
    // part of 1/2.5 and Tab moved it one frame to the right.
    const f32 w = limits.max.x - limits.min.x, h = limits.max.y - limits.min.y;
    const TExtent2D second =
        MakeBox(limits.min.x + w / 2.5f, limits.max.y - h / 2.5f, limits.min.x + 2 * w / 2.5f, limits.max.y);
    EXPECT_TRUE(ExtentsNear(gSnapshots[1].box, second, 0.01f)) << gSnapshots[1].box.min.x << " " << gSnapshots[1].box.min.y
                                                         << " " << gSnapshots[1].box.max.x << " "
                                                         << gSnapshots[1].box.max.y;
    // The drag moved the window the other way by 40 x 30 pixels of the view.
    const Snapshot& s = gSnapshots[1];
    const TExtent2D panned = MakeBox(second.min.x - 40 / s.scaleX, second.min.y + 30 / s.scaleY,
                                     second.max.x - 40 / s.scaleX, second.max.y + 30 / s.scaleY);
    EXPECT_TRUE(ExtentsNear(gSnapshots[2].box, panned, 0.01f));
    EXPECT_FLOAT_EQ(gSnapshots[2].scaleX, s.scaleX);
    for (const char* c : {"#1110 : ", "#1112 : "}) {
        EXPECT_TRUE(LogHas(c)) << c << ReadAll(RunPath("MENUREC.TXT"));
        EXPECT_FALSE(LogHas(c, "not available")) << c;
    }
    EXPECT_TRUE(Exists(RunPath("overview.png")));
    EXPECT_TRUE(Exists(RunPath("pan.png")));
}

}  // namespace
}  // namespace quor
