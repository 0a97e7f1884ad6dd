// The layout functions (command 26) and the work frame (command 27) from
// the menus in scripted runs of the whole program: the reference-point move
// of the current layer, the layer-mode switch, moving, distorting and
// rotating all layers, the list of the row of copies left unused, and the
// work frame fitted around the data; one undo gives back every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "drawing/DrawingFixture.h"
#include "drawing/LayoutFunctionsMenu.h"
#include "drawing/LayoutTransforms.h"
#include "drawing/SelectionState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "shell/DialogFields.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "shell/WorkFrame.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "ui/MenuLists.h"

namespace quor {
namespace {

using test::HeldTap;
using test::kProbe;
using test::kRest;
using test::kUndo;
using test::Pack;
using test::ReadRecords;
using test::Records;
using test::TypedField;
using test::WriteRecords;

struct FunctionsSnapshot {
    Records layer0, layer1;
    TExtent2D limits;
    TExtent2D storedLimits;  // of parameter record 3
};
std::vector<FunctionsSnapshot> gFunctionsProbes;
std::string (*gFunctionsScript)() = nullptr;

// Layer 0: a 100 x 50 rectangle from (30, 40); layer 1: a line inside it.
const Records kLayer0 = {MakeRecord(11, 30, 40), MakeRecord(10, 130, 40), MakeRecord(10, 130, 90),
                         MakeRecord(10, 30, 90), MakeRecord(10, 30, 40)};
const Records kLayer1 = {MakeRecord(11, 50, 50), MakeRecord(10, 60, 60)};

void ProbeFunctions() {
    FunctionsSnapshot s{ReadRecords("Layer0.TMP"), ReadRecords("Layer1.TMP"), LayoutLimits, {}};
    std::memcpy(&s.storedLimits, ParamBlock + ParamRecordOffset(3) + 14, sizeof s.storedLimits);
    gFunctionsProbes.push_back(s);
}

const std::string kLayoutMenu = "key Alt+A\nwait 50\nkey F\nwait 300\n";
// The menu comes back after each function: Esc leaves it.
const std::string kLeave = "wait 200\nkey Esc\nwait 100\n";

// An entry of the layout menu opened with the mouse at the resting place,
// in the given layer mode.
std::string LayoutEntry(int entry, u8 mode) {
    const u8 saved = AllLayersMode;
    AllLayersMode = mode;
    const std::array<ShortString<39>, 11> lines = LayoutFunctionsTextLines();
    TMenuList list;
    FillLayoutFunctionsList(list, lines.data());
    AllLayersMode = saved;
    list.X = 1000;
    list.Y = 900 - 32;
    const TButtonRec e = LayoutMenuList(list, 21, 2, 0).entries[std::size_t(entry - 1)];
    return HeldTap((e.left + e.right) / 2, (e.top + e.bottom) / 2);
}

// The nine-point chooser sits at the right edge above the view's bottom:
// position p (3 top left .. 11 bottom right), then OK.
std::string ChoosePoint(int p) {
    const int left = ScreenWidth - 161, bottom = std::max(ViewBottom - 106, 112), top = bottom - 112;
    const int row = (p - 3) / 3, column = (p - 3) % 3;
    return HeldTap(left + 15 + column * 63, top + 32 + row * 31) + HeldTap(left + 123, bottom - 97);
}

void ArrangeFunctions() {
    LayerCount = 1;
    CurrentLayer = 0;
    AllLayersMode = 0;
    WriteRecords("Layer0.TMP", kLayer0);
    WriteRecords("Layer1.TMP", kLayer1);
    WriteRecords("VekAR1.TMP", {});
    SelectionPresent = 0;
    CountAllLayerRecords();
    LayoutLimits.min = {1, 0, 0};
    LayoutLimits.max = {5, 200, 150};
    ASSERT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + kRest + kProbe + gFunctionsScript() + "quit\n"));
}

class LayoutFunctionsSession : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gFunctionsProbes.clear();
        RegisterCommandHandler(3011, 3011, ProbeFunctions);
        ShellServices.startWindow = ArrangeFunctions;
    }
    void TearDown() override {
        RegisterCommandHandler(3011, 3011, nullptr);
        ProgramRun::TearDown();
    }
};

using PointMap = TVectorRecord (*)(TVectorRecord);
Records Mapped(const Records& r, PointMap f) {
    Records out;
    for (const TVectorRecord& x : r) out.push_back(f(x));
    return out;
}

void ExpectMapped(const Records& got, const Records& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(+got[i].kind, +want[i].kind) << what << " " << i;
        EXPECT_NEAR(+got[i].x, +want[i].x, 1e-3) << what << " " << i;
        EXPECT_NEAR(+got[i].y, +want[i].y, 1e-3) << what << " " << i;
        EXPECT_EQ(+got[i].value, +want[i].value) << what << " " << i;
    }
}

void ExpectLimits(const TExtent2D& e, f32 x1, f32 y1, f32 x2, f32 y2, const std::string& what) {
    EXPECT_NEAR(+e.min.x, x1, 1e-3) << what;
    EXPECT_NEAR(+e.min.y, y1, 1e-3) << what;
    EXPECT_NEAR(+e.max.x, x2, 1e-3) << what;
    EXPECT_NEAR(+e.max.y, y2, 1e-3) << what;
}

void ExpectOriginal(const FunctionsSnapshot& s, const std::string& what) {
    EXPECT_EQ(Pack(s.layer0), Pack(kLayer0)) << what;
    EXPECT_EQ(Pack(s.layer1), Pack(kLayer1)) << what;
    ExpectLimits(s.limits, 0, 0, 200, 150, what);
}

std::string LayoutScript() {
    std::string s;
    // Current-layer mode: the top right of the limits to the origin.
    s += kLayoutMenu + LayoutEntry(12, 0) + ChoosePoint(5) + kLeave + kRest + kProbe + kUndo + kProbe;
    // The row of copies: its list left with Esc, then the menu; then all
    // layers.
    s += kLayoutMenu + LayoutEntry(13, 0) + kLeave + kLeave + kRest;
    s += kLayoutMenu + LayoutEntry(1, 0) + kLeave + kRest;
    // Move by (15, -5), distort to 50 % in x, rotate by 90 degrees about
    // the layout's centre: each on every layer, each undone.
    s += kLayoutMenu + LayoutEntry(10, 1) + TypedField("15") + TypedField("-5") + "key F1\nwait 100\n" + kLeave +
         kRest + kProbe + kUndo + kProbe;
    s += kLayoutMenu + LayoutEntry(8, 1) + TypedField("50") + "key F1\nwait 100\n" + kLeave + kRest + kProbe + kUndo +
         kProbe;
    s += kLayoutMenu + LayoutEntry(14, 1) + TypedField("90") + "key F1\nwait 100\n" + kLeave + kRest + kProbe + kUndo +
         kProbe;
    return s;
}

TEST_F(LayoutFunctionsSession, ReferencePointModeSwitchMoveDistortRotateEachUndoneOnce) {
    gFunctionsScript = LayoutScript;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_EQ(gFunctionsProbes.size(), 9u) << log;
    ExpectOriginal(gFunctionsProbes[0], "start");
    // Top right at the origin: the limits end at (0, 0), only the current
    // layer went with them.
    ExpectLimits(gFunctionsProbes[1].limits, -200, -150, 0, 0, "reference point");
    ExpectMapped(gFunctionsProbes[1].layer0,
                 Mapped(kLayer0,
                        [](TVectorRecord r) {
                            r.x -= 200;
                            r.y -= 150;
                            return r;
                        }),
                 "reference point");
    EXPECT_EQ(Pack(gFunctionsProbes[1].layer1), Pack(kLayer1));
    ExpectOriginal(gFunctionsProbes[2], "reference point undone");

    EXPECT_TRUE(LogHas("#0026 : Row of copies")) << log;
    EXPECT_FALSE(LogHas("#0026 : Row of copies: ")) << log;
    EXPECT_TRUE(LogHas("#0026 : All layers")) << log;

    auto both = [](const FunctionsSnapshot& s, PointMap f, const std::string& what) {
        ExpectMapped(s.layer0, Mapped(kLayer0, f), what);
        ExpectMapped(s.layer1, Mapped(kLayer1, f), what);
        ExpectLimits(s.limits, 0, 0, 200, 150, what);
    };
    both(
        gFunctionsProbes[3],
        [](TVectorRecord r) {
            r.x += 15;
            r.y -= 5;
            return r;
        },
        "move");
    ExpectOriginal(gFunctionsProbes[4], "move undone");
    // About the lower left of the drawing's extent (30, 40).
    both(
        gFunctionsProbes[5],
        [](TVectorRecord r) {
            r.x = 30 + (r.x - 30) * 0.5f;
            return r;
        },
        "distort");
    ExpectOriginal(gFunctionsProbes[6], "distort undone");
    // About the layout's centre (100, 75).
    both(
        gFunctionsProbes[7],
        [](TVectorRecord r) {
            const f32 x = r.x, y = r.y;
            r.x = 100 - (y - 75);
            r.y = 75 + (x - 100);
            return r;
        },
        "rotate");
    ExpectOriginal(gFunctionsProbes[8], "rotate undone");
    EXPECT_TRUE(LogHas("#0026 : Move in X and Y . ", "X:   15.000; Y:   -5.000")) << log;
    EXPECT_TRUE(LogHas("#0026 : Distort in percent . ", "=   50.000")) << log;
    EXPECT_TRUE(LogHas("#0026 : Rotate . ", "90.000")) << log;
}

// Command 27 with margins 10 and 5 and the bottom left as reference: the
// limits (0, 0)-(120, 60) stored in the view settings, the drawing's corner
// at (10, 5); one undo puts drawing and limits back.
std::string WorkFrameScript() {
    // The menu opens at the right edge; entry 8 is OK.
    return "move 1270 432\nwait 50\nkey Alt+A\nwait 50\nkey W\nwait 300\n" + HeldTap(1260, 400 + 24 + 4 + 7 * 21 + 10) +
           kRest + kProbe + kUndo + kProbe;
}

void ArrangeWorkFrame() {
    ParamPut<u8>(3, kFrameModeAt, 1);
    ParamPut<u8>(3, kFrameReferenceAt, kRefLeft | kRefBottom);
    ParamPut<f32>(3, kFrameMarginXAt, 10);
    ParamPut<f32>(3, kFrameMarginYAt, 5);
    ArrangeFunctions();
    AllLayersMode = 1;
}

TEST_F(LayoutFunctionsSession, WorkFrameFitsTheLimitsAroundTheDataAndOneUndoRestores) {
    gFunctionsScript = WorkFrameScript;
    ShellServices.startWindow = ArrangeWorkFrame;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_EQ(gFunctionsProbes.size(), 3u) << log;
    ExpectOriginal(gFunctionsProbes[0], "start");
    ExpectLimits(gFunctionsProbes[1].limits, 0, 0, 120, 60, "work frame");
    ExpectLimits(gFunctionsProbes[1].storedLimits, 0, 0, 120, 60, "stored");
    auto moved = [](TVectorRecord r) {
        r.x -= 20;
        r.y -= 35;
        return r;
    };
    ExpectMapped(gFunctionsProbes[1].layer0, Mapped(kLayer0, moved), "work frame");
    ExpectMapped(gFunctionsProbes[1].layer1, Mapped(kLayer1, moved), "work frame");
    ExpectOriginal(gFunctionsProbes[2], "work frame undone");
}

}  // namespace
}  // namespace quor
