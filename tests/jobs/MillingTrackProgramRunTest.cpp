// Commands 1306 and 1305 in scripted runs of the whole program: layer 0
// holds a line and a circle, its tool cuts 1.5 mm from the axis. 1306 from
// the View menu draws tracks as wide as the cut at the view's scale (PNG of
// the screen kept in the run directory); 1305 from the Machining menu
// refuses a tip above the shaft, a flank above 89 and a depth above 99.999
// (asking again: Esc then keeps the old value), takes the values typed after, previews the tracks of the edited tool and
// stores it for the layer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TrackFiles.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/View.h"
#include "platform/ImageFiles.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/MenuScript.h"
#include "support/Pixels.h"
#include "support/ProgramRun.h"
#include "toolpath/ToolTable.h"

namespace quor {
namespace {

struct TTrackRunProbe {
    int lineRun = 0;    // pixels of the layer colour across the line
    int tipRun = 0;     // pixels of the tip's colour 14 across the line
    int circleRun = 0;  // across the circle's top
    f32 scale = 0.0f;
    TToolRecord tool{};  // slot 0 of the tool table
};
std::vector<TTrackRunProbe> gTrackRunProbes;
// The script between the two probes, built once the screen is laid out.
std::string (*gTrackRunTail)() = nullptr;
int gTrackRunPng = 0;

// Layer-colour pixels of the screen column at world x between two heights.
int TrackRunColumn(f32 x, f32 y1, f32 y2, i16 code) {
    i16 sx = 0, top = 0, bottom = 0;
    WorldToScreen(x, y2, sx, top);
    WorldToScreen(x, y1, sx, bottom);
    const Image& img = test::RunningBackend->Screen();
    return test::CountColour(img, test::Rgb(ColorCodeToRgb(code)), sx, top, sx, bottom);
}

void TrackRunProbe() {
    TTrackRunProbe p;
    p.scale = ViewScaleX;
    p.lineRun = TrackRunColumn(30, 35, 45, LayerColor(0));
    p.tipRun = TrackRunColumn(30, 35, 45, 14);
    p.circleRun = TrackRunColumn(60, 54, 66, LayerColor(0));
    GetTool(p.tool, 0);
    gTrackRunProbes.push_back(p);
    SavePng("tracks" + std::to_string(gTrackRunPng++) + ".png", test::RunningBackend->Screen());
}

class MillingTrackSession : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gTrackRunProbes.clear();
        gTrackRunPng = 0;
        RegisterCommandHandler(3011, 3011, TrackRunProbe);
        ShellServices.startWindow = [] {
            test::TrackRecs layer = test::TrackPolygon({{20, 40}, {100, 40}});
            const test::TrackRecs circle = test::TrackCircle(60, 50, 10, 120);
            layer.insert(layer.end(), circle.begin(), circle.end());
            test::WriteTrackFile("Layer0.TMP", layer);
            TToolRecord t{};
            GetTool(t, 0);
            t.WSt = 1;
            t.FrS = 1.5f;
            t.FWi = 0.0f;
            t.FrK = 0.0f;
            t.SnR = 2.0f;
            t.FEt = 1.0f;
            PutTool(t, 0);
            CountAllLayerRecords();
            // The tip's own track over the preview (record 0, byte 113 bit 3).
            u8 options[165] = {};
            ReadParamRecord(0, options, 165);
            options[113] |= 8;
            WriteParamRecord(0, options, 165);
            LayoutLimits = MakeBox(0, 0, 120, 80);
            ShellServices.redrawWithView(LayoutLimits, 2);
            ASSERT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + test::kProbe + gTrackRunTail() + "wait 300\n" +
                                                        test::kProbe + "quit\n"));
        };
    }
    void TearDown() override {
        RegisterCommandHandler(3011, 3011, nullptr);
        ProgramRun::TearDown();
    }
};

TEST_F(MillingTrackSession, ToolTrackFromTheViewMenu) {
    gTrackRunTail = [] { return "key Alt+W\nwait 300\n" + test::MenuListEntry(28, 1306) + "wait 800\n"; };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gTrackRunProbes.size(), 2u) << ReadAll(RunPath("MENUREC.TXT"));
    const TTrackRunProbe& before = gTrackRunProbes[0];
    const TTrackRunProbe& after = gTrackRunProbes[1];
    ASSERT_GT(after.scale, 2.0f);
    EXPECT_LE(before.lineRun, 2) << "the bare contour before";
    EXPECT_NEAR(after.lineRun, 2 * 1.5 * after.scale, 1.0);
    EXPECT_NEAR(after.circleRun, 2 * 1.5 * after.scale, 1.0);
    EXPECT_TRUE(Exists(RunPath("tracks1.png")));
}

TEST_F(MillingTrackSession, AdaptToolRefusesOutOfRangeValuesAndStoresTheTool) {
    gTrackRunTail = [] {
        const i32 left = ScreenWidth - 176;
        auto field = [&](int k) { return test::MoveClick(left + 60, (15 + k) * 16 + 8); };
        auto button = [&](int k) { return test::MoveClick(left + 60, 19 * 16 + 8 + 34 * k + 16, 300); };
        // Each field: a value above its limit (refused with a beep, asked
        // again), then one within; the depth's field is left with Esc.
        return "key Alt+M\nwait 300\n" + test::MenuListEntry(8, 1305) + "wait 300\n" + field(1) +
               test::TypedField("5") + test::TypedField("1") + field(2) + test::TypedField("95") +
               test::TypedField("20") + field(3) + test::TypedField("150") + "key Esc\nwait 50\n" + button(0) +
               button(1) + test::kRest;
    };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gTrackRunProbes.size(), 2u) << ReadAll(RunPath("MENUREC.TXT"));
    const TToolRecord& t = gTrackRunProbes[1].tool;
    EXPECT_FLOAT_EQ(+t.FrS, 1.0f);
    EXPECT_FLOAT_EQ(+t.FWi, 20.0f);
    EXPECT_FLOAT_EQ(+t.FEt, 1.0f) << "150 refused, the field left with Esc keeps the depth";
    EXPECT_GE(lastBeeps_.size(), 3u) << "each refused value beeps";
    // The preview drew the line with the edited tool: its width at depth 1
    // is the tip and the flank's tan(20 degrees); the tip's track lies over
    // its middle.
    const TTrackRunProbe& after = gTrackRunProbes[1];
    EXPECT_NEAR(after.lineRun + after.tipRun, 2 * (1.0 + 0.36397) * after.scale, 1.0);
    EXPECT_NEAR(after.tipRun, 2 * 1.0 * after.scale, 1.0);
}

}  // namespace
}  // namespace quor
