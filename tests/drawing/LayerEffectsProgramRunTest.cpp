// Scripted runs of the whole program: the 2D effects list (1400) from the
// "Draw more" menu bending the layer (square, cylinder, sphere), and the
// 3D depth list of the Extra menu (kink lines, the tool refused; its
// cutting at lines is run in tests/cycles/BooleanMergeProgramRunTest.cpp). The lists open at the view cursor: the wrapped command adds the
// clicks on its list once it knows where the list lies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "drawing/DepthPointCommands.h"
#include "drawing/DrawingFixture.h"
#include "drawing/LayerDistortionCommands.h"
#include "drawing/RecordScans.h"
#include "foundation/base/CommandState.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ToolRecord.h"
#include "foundation/view/View.h"
#include "platform/ImageFiles.h"
#include "shell/MainLoop.h"
#include "shell/MenuFile.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "support/RecordBuilders.h"
#include "toolpath/ToolTable.h"

namespace quor {
namespace {

using test::L;
using test::M;
using test::R;
using test::Records;

// Runs the whole program under a script and compares Layer0.TMP afterwards with records computed
// directly by the drawing functions. RunWith installs a start hook that makes the layer and queues
// the menu clicks; the wrapped list command then queues the click on its entry, the test's own
// answers and a tail that probes the layer and quits. Hooks and handlers are plain functions, so
// the test's choices reach them through these globals, which have to be set before RunWith.
std::vector<Records> gEffectsLooks;
Records gEffectsLayer;
std::string (*gEffectsAfter)() = nullptr;  // what follows the click on the list entry
// Counted from 1, as the entries are seen in the list; EffectsListTap subtracts 1 for the index.
i32 gEffectsEntry = 0;
// Optional; called by the start hook before the layer is made, for instance to give tool 0 its
// depth.
void (*gEffectsSettings)() = nullptr;

// Handles command 3011 and keeps a copy of the layer at that moment. The tests ask for exactly one
// look, so a run that never got as far as the probe fails there and prints the menu log.
void EffectsLook() { gEffectsLooks.push_back(test::ReadRecords("Layer0.TMP")); }

std::string EffectsTapAt(i32 x, i32 y) {
    const std::string p = std::to_string(x) + " " + std::to_string(y);
    return "move " + p + "\nwait 50\ndown left " + p + "\npolls 3\nup left " + p + "\nwait 300\n";
}
// Lays the list out with the same arguments the menu is expected to use and taps the middle of the
// chosen entry. The result depends on where the list opens, so it is only valid when called from
// within the command.
std::string EffectsListTap(TMenuList& list) {
    const TButtonRec e = LayoutMenuList(list, 21, 2, 0).entries[std::size_t(gEffectsEntry - 1)];
    return EffectsTapAt((e.left + e.right) / 2, (e.top + e.bottom) / 2);
}
// Gives whole pixels, so a world point goes into the script rounded; picks need some room around
// them.
std::string EffectsAt(f32 x, f32 y) {
    i16 sx = 0, sy = 0;
    WorldToScreen(x, y, sx, sy);
    return std::to_string(sx) + " " + std::to_string(sy);
}
std::string EffectsClickWorld(f32 x, f32 y) {
    const std::string p = EffectsAt(x, y);
    return "move " + p + "\nwait 50\ndown left " + p + "\nwait 50\nup left " + p + "\nwait 200\n";
}
// A right click at a fixed place. It follows each pick in the kink test, and the same gesture
// cancels the parameter screen.
const std::string kEffectsRight = "move 900 800\nwait 50\ndown right 900 800\nwait 50\nup right 900 800\nwait 300\n";
const std::string kEffectsTail = test::kProbe + "wait 300\nquit\n";

// A world rectangle around the view's middle, in mm from a corner point.
f32 gEffectsOx = 0, gEffectsOy = 0;
// Needs the program's view, so the start hook calls it before anything that uses the corner point.
void EffectsOrigin() { ScreenToWorld(500, 600, gEffectsOx, gEffectsOy); }

class LayerEffectsRun : public test::ProgramRun {
public:
    // Clears the looks and the settings hook left by the previous test. The entry and the answers
    // are not cleared, so each test sets both itself.
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gEffectsLooks.clear();
        gEffectsSettings = nullptr;
        RegisterCommandHandler(3011, 3011, EffectsLook);
        // The list is filled once here just to find its entry, and the script is queued before
        // DistortionMenu opens the real one and starts taking input. If queueing fails, the
        // assertion leaves the lambda and the menu is not opened.
        RegisterCommandHandler(kCmdDistortionMenu, kCmdDistortionMenu, [] {
            TMenuList list;
            FillDistortionMenu(list);
            ASSERT_TRUE(test::RunningBackend->AddScript(EffectsListTap(list) + (gEffectsAfter ? gEffectsAfter() : std::string()) + kEffectsTail));
            DistortionMenu();
        });
        RegisterCommandHandler(kCmdDepthList, kCmdDepthList, [] {
            TMenuList list;
            FillDepthList(list);
            ASSERT_TRUE(test::RunningBackend->AddScript(EffectsListTap(list) + (gEffectsAfter ? gEffectsAfter() : std::string()) + kEffectsTail));
            DepthList();
        });
    }
    void TearDown() override {
        RegisterCommandHandler(3011, 3011, nullptr);
        ProgramRun::TearDown();
    }
    // Starts with the layer made by make (world coordinates known then) and
    // opens the command from its menu.
    void RunWith(Records (*make)(), std::string (*menuEntry)()) {
        // Static because the start hook is a lambda without captures; both are assigned on every
        // call, so a later run does not see the earlier test's functions.
        static Records (*sMake)();
        static std::string (*sEntry)();
        sMake = make;
        sEntry = menuEntry;
        // The order matters: the corner point comes first because the layer is built from it, the
        // settings come before the layer, and the file is written before the records are counted
        // and the screen is redrawn. The menu clicks are queued last, with a wait ahead of them.
        ShellServices.startWindow = [] {
            EffectsOrigin();
            if (gEffectsSettings) gEffectsSettings();
            gEffectsLayer = sMake();
            test::WriteRecords("Layer0.TMP", gEffectsLayer);
            CountAllLayerRecords();
            CheckPathRecords = 0;
            Check3DRecords = 0;
            ShellServices.redrawScreen(2);
            ASSERT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + sEntry()));
        };
        EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
        SavePng(RunPath("effects.png"), lastScreen_);
    }
};

// A closed rectangle of 40 by 20 mm with a sloping line inside. The line does not widen the
// extent, so the checks can write the extent down as the corner point plus 40 and 20.
Records EffectsRect() {
    const f32 x = gEffectsOx, y = gEffectsOy;
    return {M(x, y), L(x + 40, y), L(x + 40, y + 20), L(x, y + 20), L(x, y), M(x + 5, y + 10), L(x + 35, y + 12)};
}

// Entry k of the list (type k - 1) with the preset parameters confirmed:
// the layer afterwards equals the kernel's result for those parameters.
class LayerEffectsDistortRun : public LayerEffectsRun {
public:
    void Check(i32 entry) {
        // Entry 1 is applied without a parameter screen, so it gets no further answers; the other
        // entries get two Enters.
        gEffectsEntry = entry;
        // The screen starts on the radius: Enter on it and on the fineness.
        gEffectsAfter = entry == 1 ? nullptr : +[] { return std::string("wait 200\npng screen.png\nkey Enter\nwait 100\nkey Enter\nwait 500\n"); };
        RunWith(EffectsRect, [] { return test::BarMenuEntry('R', 9, kCmdDistortionMenu) + "wait 300\n"; });
        ASSERT_EQ(gEffectsLooks.size(), 1u) << ReadAll(RunPath("MENUREC.TXT"));
        const Records& out = gEffectsLooks[0];
        TExtent3D e{};
        e.min = R(1, gEffectsOx, gEffectsOy);
        e.max = R(5, gEffectsOx + 40, gEffectsOy + 20);
        // The expected result takes the same road as the command: the preset for the layer's
        // extent, then the radius limit, then the distortion of the layer as it was written.
        TDistortion d = DistortionPreset(i16(entry - 1), e);
        LimitDistortionRadii(d);
        Records want;
        ASSERT_TRUE(DistortRecords(gEffectsLayer, d, want));
        ASSERT_EQ(out.size(), want.size());
        // The screen hands its values back through 3-decimal fields.
        const f64 tol = entry == 1 ? 1e-4 : 2e-3;
        // Entry 1 never passes through the text fields and is held to 1e-4. For the others a field
        // can be off by 0.0005, and 2e-3 leaves room for what that does to the points. The unary
        // plus hands the macros a value instead of a reference into the record.
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(+out[i].kind, +want[i].kind) << i;
            EXPECT_NEAR(+out[i].x, +want[i].x, tol) << i;
            EXPECT_NEAR(+out[i].y, +want[i].y, tol) << i;
        }
        if (entry == 1) {
            // Record 1 is the corner at x + 40. Its whole world coordinate is halved, not its
            // distance from the rectangle, so the shape also moves towards 0.
            EXPECT_FLOAT_EQ(+out[1].x, (gEffectsOx + 40) / 2) << "x halved about 0";
        } else {
            EXPECT_GT(out.size(), gEffectsLayer.size()) << "lines were cut into pieces";
        }
    }
};

TEST_F(LayerEffectsDistortRun, SquareFromTheDrawMoreMenu) { Check(1); }
TEST_F(LayerEffectsDistortRun, CylinderAboutAVerticalAxis) { Check(3); }
TEST_F(LayerEffectsDistortRun, Sphere) { Check(5); }

// A radius typed on the screen bends by that radius; Esc and the right
// button leave the layer as it was.
class LayerEffectsScreenRun : public LayerEffectsRun {
public:
    void Check(int which);
};

void LayerEffectsScreenRun::Check(int which) {
    struct Case {
        std::string keys;
        f64 radius;  // 0: cancelled
    };
    // The first case types 7 into the radius field, confirms it, and confirms the fineness
    // unchanged. The other two leave the screen with Esc and with the right button.
    const Case cases[] = {{"text 7\nkey Enter\nwait 100\nkey Enter\nwait 500\n", 7.0},
                          {"key Esc\nwait 300\n", 0.0},
                          {"down right 900 800\nwait 50\nup right 900 800\nwait 300\n", 0.0}};
    // Static so that the lambda given to gEffectsAfter, a plain function pointer, can still read
    // it while the program runs.
    static std::string keys;
    {
        const Case& c = cases[which];
        keys = "wait 200\n" + c.keys;
        gEffectsEntry = 2;
        gEffectsAfter = [] { return keys; };
        RunWith(EffectsRect, [] { return test::BarMenuEntry('R', 9, kCmdDistortionMenu) + "wait 300\n"; });
        ASSERT_EQ(gEffectsLooks.size(), 1u) << ReadAll(RunPath("MENUREC.TXT"));
        // Radius 0 marks a cancelled screen: the layer must match byte for byte, and no distortion
        // is computed.
        if (c.radius == 0.0) {
            EXPECT_EQ(test::Pack(gEffectsLooks[0]), test::Pack(gEffectsLayer)) << c.keys;
            return;
        }
        TExtent3D e{};
        e.min = R(1, gEffectsOx, gEffectsOy);
        e.max = R(5, gEffectsOx + 40, gEffectsOy + 20);
        // Type 1 belongs to entry 2 chosen above. Only the radius differs from the preset, and it
        // is set before the limit is applied, so a typed value is limited as well.
        TDistortion d = DistortionPreset(1, e);
        d.radius = c.radius;
        LimitDistortionRadii(d);
        Records want;
        ASSERT_TRUE(DistortRecords(gEffectsLayer, d, want));
        ASSERT_EQ(gEffectsLooks[0].size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(+gEffectsLooks[0][i].y, +want[i].y, 2e-3) << i;
    }
}

TEST_F(LayerEffectsScreenRun, ATypedRadius) { Check(0); }
TEST_F(LayerEffectsScreenRun, EscCancels) { Check(1); }
TEST_F(LayerEffectsScreenRun, TheRightButtonCancels) { Check(2); }

// The first five records are the rectangle and the last two the line, an order the vertex checks
// rely on. The line runs 10 mm past both sides and so crosses the rectangle at (x + 20, y) and (x
// + 20, y + 20).
Records EffectsKinkLayer() {
    const f32 x = gEffectsOx, y = gEffectsOy;
    // A rectangle and a vertical kink line through it.
    return {M(x, y), L(x + 40, y), L(x + 40, y + 20), L(x, y + 20), L(x, y), M(x + 20, y - 10), L(x + 20, y + 30)};
}

// Reads tool 0 first so that its other fields stay as they are. The 0.5 comes back in the expected
// records as the depth of the vertices that get no depth of their own.
void EffectsDeepTool() {
    TToolRecord t{};
    GetTool(t, 0);
    t.FEt = 0.5f;
    t.WSt = 1;
    PutTool(t, 0);
}

std::string EffectsPickRectAndLine() {
    return EffectsClickWorld(gEffectsOx + 10, gEffectsOy) + kEffectsRight +
           EffectsClickWorld(gEffectsOx + 20, gEffectsOy + 25) + kEffectsRight;
}

TEST_F(LayerEffectsRun, KinkDepthsFromTheDepthList) {
    gEffectsSettings = EffectsDeepTool;
    gEffectsEntry = 2;
    gEffectsAfter = [] { return EffectsPickRectAndLine() + test::TypedField("2") + "wait 500\n"; };
    RunWith(EffectsKinkLayer, [] { return test::BarMenuEntry('A', 10, kCmdDepthList) + "wait 300\n"; });
    ASSERT_EQ(gEffectsLooks.size(), 1u) << ReadAll(RunPath("MENUREC.TXT"));
    const Records& out = gEffectsLooks[0];
    const f32 x = gEffectsOx, y = gEffectsOy;
    // The line went back; the rectangle got two depth vertices at x + 20.
    const Records want = {M(x, y),           R(12, x, y, 0.5f),       R(12, x + 20, y, 2), R(12, x + 40, y, 0.5f),
                          R(12, x + 40, y + 20, 0.5f), R(12, x + 20, y + 20, 2), R(12, x, y + 20, 0.5f),
                          R(12, x, y, 0.5f)};
    Records rect, line;
    // Sorts by position, as the order of the two contours is not what is tested. The new vertices
    // also lie at x + 20, but at y and y + 20, so they are not taken for the line's ends at y - 10
    // and y + 30. The rectangle grows from 5 to 8 records: a depth vertex at its start and two
    // crossings.
    for (const TVectorRecord& r : out) (r.x == x + 20 && (r.y == y - 10 || r.y == y + 30) ? line : rect).push_back(r);
    EXPECT_EQ(line.size(), 2u) << "the kink line stays in the drawing";
    ASSERT_EQ(rect.size(), want.size());
    for (std::size_t i = 0; i < rect.size(); ++i) {
        EXPECT_EQ(+rect[i].kind, +want[i].kind) << i;
        EXPECT_NEAR(+rect[i].x, +want[i].x, 1e-3) << i;
        EXPECT_NEAR(+rect[i].y, +want[i].y, 1e-3) << i;
        EXPECT_FLOAT_EQ(+rect[i].value, +want[i].value) << i;
    }
}

// A picked vertex, a dragged window and a cancelled depth question: the
// layer afterwards is the kernel's result for the picked contour, or the
// layer as it was, byte for byte.
class LayerEffectsVertexRun : public LayerEffectsRun {
public:
    void Check(int which);
};

void LayerEffectsVertexRun::Check(int which) {
    struct Case {
        const char* what;
        std::string (*after)();
        int want;  // 0 unchanged, 1 vertex 1 at depth 2, 2 window at depth 2
    };
    // The click at (x + 40, y) hits the rectangle's record 1. The window spans x + 25 to x + 45
    // and y - 5 to y + 5, which holds that same corner and leaves the kink line at x + 20 outside.
    const Case cases[] = {
        {"vertex", [] { return EffectsClickWorld(gEffectsOx + 40, gEffectsOy) + test::TypedField("2") + "wait 300\n"; },
         1},
        {"window",
         [] {
             const std::string a = EffectsAt(gEffectsOx + 25, gEffectsOy - 5), b = EffectsAt(gEffectsOx + 45, gEffectsOy + 5);
             return "move " + a + "\nwait 50\ndown left " + a + "\nwait 100\nmove " + b + "\nwait 100\nup left " + b +
                    "\nwait 300\n" + test::TypedField("2") + "wait 300\n";
         },
         2},
        {"cancel", [] { return EffectsClickWorld(gEffectsOx + 40, gEffectsOy) + "wait 200\nkey Esc\nwait 300\n"; }, 0},
    };
    {
        const Case& c = cases[which];
        gEffectsSettings = EffectsDeepTool;
        gEffectsEntry = 1;
        gEffectsAfter = c.after;
        RunWith(EffectsKinkLayer, [] { return test::BarMenuEntry('A', 10, kCmdDepthList) + "wait 300\n"; });
        ASSERT_EQ(gEffectsLooks.size(), 1u) << c.what << ReadAll(RunPath("MENUREC.TXT"));
        const Records rect(gEffectsLayer.begin(), gEffectsLayer.begin() + 5);
        const Records line(gEffectsLayer.begin() + 5, gEffectsLayer.end());
        // The picked contour goes back after the rest of the layer.
        Records want = line;
        // For a cancelled question this order, line before rectangle, is already the full
        // expectation; the other two cases start again from the line.
        want.insert(want.end(), rect.begin(), rect.end());
        if (c.want == 1) {
            want = line;
            // Vertex 1, depth 2 and tool depth 0.5 repeat the click, the typed field and
            // EffectsDeepTool; a change to one of those needs the same change here.
            const Records v = VertexDepthRecords(rect, 1, 2.0f, 0.5f);
            want.insert(want.end(), v.begin(), v.end());
        } else if (c.want == 2) {
            TExtent2D w{};
            // The same corners as the dragged window. The script's corners are rounded to pixels,
            // but the one vertex inside is 5 mm from the nearest edges, so the rounding does not
            // change which vertex is caught.
            w.min = TQ2RRecord{1, gEffectsOx + 25, gEffectsOy - 5};
            w.max = TQ2RRecord{5, gEffectsOx + 45, gEffectsOy + 5};
            want = line;
            const Records v = WindowDepthRecords(rect, w, 2.0f, 0.5f);
            want.insert(want.end(), v.begin(), v.end());
        }
        const Records& out = gEffectsLooks[0];
        ASSERT_EQ(out.size(), want.size()) << c.what;
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(+out[i].kind, +want[i].kind) << c.what << i;
            EXPECT_NEAR(+out[i].x, +want[i].x, 1e-3) << c.what << i;
            EXPECT_NEAR(+out[i].y, +want[i].y, 1e-3) << c.what << i;
            EXPECT_FLOAT_EQ(+out[i].value, +want[i].value) << c.what << i;
        }
        if (c.want == 0) {
            // The loop above allows 1e-3, which suits computed points; after a cancel nothing was
            // computed, so the bytes have to agree.
            EXPECT_EQ(test::Pack(out), test::Pack(want)) << "cancel restores the contour byte for byte";
        }
    }
}

TEST_F(LayerEffectsVertexRun, APickedVertex) { Check(0); }
TEST_F(LayerEffectsVertexRun, AWindowDraggedFromThePick) { Check(1); }
TEST_F(LayerEffectsVertexRun, ACancelledDepthRestoresTheLayer) { Check(2); }

// Chooses the same entry as the kink test but leaves out EffectsDeepTool. The layer must stay byte
// for byte as it was, and the log must show the refusal, matched on the first 10 characters of
// message 508, -39.
TEST_F(LayerEffectsRun, ATrimmingRunsWithoutADepthToolTheKinksDoNot) {
    gEffectsEntry = 2;
    gEffectsAfter = [] { return std::string("wait 300\nkey Enter\nwait 200\n"); };
    RunWith(EffectsKinkLayer, [] { return test::BarMenuEntry('A', 10, kCmdDepthList) + "wait 300\n"; });
    ASSERT_EQ(gEffectsLooks.size(), 1u) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_EQ(test::Pack(gEffectsLooks[0]), test::Pack(gEffectsLayer));
    EXPECT_TRUE(LogHas("", MessageText(508, -39).substr(0, 10))) << ReadAll(RunPath("MENUREC.TXT"));
}

}  // namespace
}  // namespace quor
