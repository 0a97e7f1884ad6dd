// "Tangent contour" (command 85, menu "Extras") in scripted runs of the
// whole program: a tangent from a point to a polygonal circle, a common
// tangent of two circles, and a right click at the contour prompt that
// leaves the layer byte for byte and pushes no undo level.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "commands/TangentCommands.h"
#include "commands/Tangents.h"
#include "foundation/screen/MouseCursor.h"
#include "drawing/DrawingFixture.h"
#include "drawing/RecordScans.h"
#include "drawing/UndoStore.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/view/View.h"
#include "shell/MenuFile.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"

namespace quor {
namespace {

using test::Records;
using test::operator+;

// What one look at the running program finds: the records of the selection and layer files as read
// at that moment, and the number of undo levels that hold something.
struct TTangentLook {
    Records selection, layer;
    int undoLevels = 0;
};
// Filled by the command handler during the run and read by the tests after it. The hooks are plain
// functions without access to the fixture, so they share their data through these globals.
std::vector<TTangentLook> gTangentLooks;

struct TTangentRun {
    int mode = 0;  // 0 point to contour, 1 right click at the prompt, 2 two contours
};
TTangentRun gTangentRun;
Records gTangentLayer;
TVectorRecord gTangentFrom{};
std::string gTangentPng;

void TangentLook() {
    TTangentLook l;
    l.selection = test::ReadRecords("VekAR1.TMP");
    l.layer = test::ReadRecords("Layer0.TMP");
    // Empty levels stay out of the count, so a run that pushes nothing gives 0 whatever the length
    // of the stack.
    for (const TUndoLevel& level : UndoStack) l.undoLevels += UndoLevelEmpty(level) ? 0 : 1;
    gTangentLooks.push_back(l);
}

// Gives 37 records: a move, 35 lines and a closing line. With i % 36 the last record is computed
// at angle 0 again, so it repeats the first point exactly.
Records RunCircle(f32 cx, f32 cy, f32 r) {
    Records c;
    for (int i = 0; i <= 36; ++i) {
        const double a = 2 * 3.14159265358979323846 * (i % 36) / 36;
        c.push_back(MakeRecord(i == 0 ? 11 : 10, f32(cx + r * std::cos(a)), f32(cy + r * std::sin(a))));
    }
    return c;
}

// The tap on a row of the pop-up menu as it opens after the menu entry
// (the view cursor where the menu list was tapped).
std::string TangentMenuRow(int row) {
    const auto menu = ReadMenuRecord(10);
    int at = 0;
    while (at < kMenuRecordLines && menu[std::size_t(at)].Number() != 85) ++at;
    // The layout depends on the cursor, so the cursor is put where the script will tap the menu
    // entry and restored afterwards. An entry at index 3 gives top + 17 * 4 + 8 = top + 76.
    const i16 savedX = CursorPosX, savedY = CursorPosY;
    CursorPosX = i16(RightColumnLeft + 40);
    CursorPosY = i16(MenuListRect.top + 17 * (at + 1) + 8);
    std::array<ShortString<39>, 11> lines{};
    TMenuList list;
    BuildTangentMenu(list, lines);
    const TMenuListLayout lay = LayoutMenuList(list, 21, 2, 0);
    CursorPosX = savedX;
    CursorPosY = savedY;
    // Rows count from 1, so row 1 is entries[0].
    return test::TapCentre(lay.entries[std::size_t(row - 1)]) + "wait 300\n";
}

std::string ClickAtWorld(f32 x, f32 y, const std::string& button = "left") {
    i32 sx = 0, sy = 0;
    // The pixel is fixed while the script is being built; the click meets the point as long as the
    // view does not change before it is played.
    WorldToScreen32(x, y, sx, sy);
    return test::ScriptClick(sx, sy, button);
}

void ArrangeTangent() {
    CheckPathRecords = 0;
    Check3DRecords = 0;
    f32 x0, y0, x1, y1;
    ScreenToWorld(700, 500, x0, y0);
    ScreenToWorld(760, 500, x1, y1);
    // The radius is the world width of 60 screen pixels, which keeps the circle a size that can be
    // clicked at any zoom. In mode 2 the second centre lies four radii to the right, leaving a gap
    // of two radii.
    const f32 r = std::fabs(x1 - x0);
    gTangentLayer = RunCircle(x0, y0, r);
    if (gTangentRun.mode == 2) gTangentLayer = gTangentLayer + RunCircle(x0 + 4 * r, y0, r);
    test::WriteRecords("Layer0.TMP", gTangentLayer);
    // The layer file was replaced directly, so the record counts and the picture are brought up to
    // date before the script clicks on it.
    CountAllLayerRecords();
    ShellServices.redrawScreen(2);
    std::string s = test::BarMenuEntry('A', 10, 85) + "wait 300\npng " + gTangentPng + "tangent-menu.png\n";
    if (gTangentRun.mode == 2) {
        s += TangentMenuRow(2) + ClickAtWorld(x0, y0 + r) + ClickAtWorld(x0 + 4 * r, y0 + r);
    } else {
        f32 fx, fy;
        // 300 pixels left of the centre and 80 off its height, about 310 away against a radius of
        // 60, so the point lies outside the circle and a tangent exists.
        ScreenToWorld(400, 420, fx, fy);
        gTangentFrom = MakeRecord(11, fx, fy);
        s += TangentMenuRow(1) + ClickAtWorld(fx, fy) +
             ClickAtWorld(x0, y0 + r, gTangentRun.mode == 1 ? "right" : "left");
    }
    s += "wait 800\npng " + gTangentPng + "tangent-result.png\nkey Alt+F\nwait 50\nkey O\nwait 200\n";
    ASSERT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + s + "quit\n"));
}

class TangentSession : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gTangentLooks.clear();
        gTangentPng = RunDir();
        // The handler must be in place before Run, and the looks emptied, since the globals
        // outlive each test.
        RegisterCommandHandler(3011, 3011, TangentLook);
        ShellServices.startWindow = ArrangeTangent;
    }
    void TearDown() override {
        RegisterCommandHandler(3011, 3011, nullptr);
        ProgramRun::TearDown();
    }
    void Session(int mode) {
        // Set before Run, because ArrangeTangent reads the mode while the program starts.
        gTangentRun.mode = mode;
        EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
        // A failed ASSERT leaves only this method, so the tests ask HasFatalFailure before they
        // touch gTangentLooks[0].
        ASSERT_EQ(gTangentLooks.size(), 1u) << ReadAll(RunPath("MENUREC.TXT"));
    }
};

TEST_F(TangentSession, FromAPointTheLineTouchesTheCircleAndStartsItsContour) {
    Session(0);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(LogHas("#0085"));
    const TTangentLook& l = gTangentLooks[0];
    EXPECT_TRUE(l.layer.empty());
    EXPECT_EQ(l.undoLevels, 1);
    // The circle split at the touching vertex, then the tangent line.
    ASSERT_EQ(l.selection.size(), gTangentLayer.size() + 1 + 2);
    // The tangent is appended last: of 37 + 1 + 2 = 40 records it takes 38 and 39, running from
    // the clicked point to the touching vertex.
    const TVectorRecord& a = l.selection[l.selection.size() - 2];
    const TVectorRecord& b = l.selection.back();
    EXPECT_EQ(a.kind, 11);
    EXPECT_EQ(b.kind, 10);
    // The unary plus makes a temporary copy, as the test macros take references and these cannot
    // bind to fields of the packed 13-byte record.
    EXPECT_NEAR(+a.x, +gTangentFrom.x, 1e-3);
    EXPECT_NEAR(+a.y, +gTangentFrom.y, 1e-3);
    int starts = 0;
    // Skips the opening move at 0 and the two tangent records, so the one move left to find is the
    // split.
    for (std::size_t k = 1; k + 2 < l.selection.size(); ++k)
        if (l.selection[k].kind == 11) {
            ++starts;
            EXPECT_EQ(+l.selection[k].x, +b.x);
            EXPECT_EQ(+l.selection[k].y, +b.y);
        }
    EXPECT_EQ(starts, 1);
    // Every vertex of the circle on one side of the tangent.
    int left = 0, right = 0;
    for (const TVectorRecord& p : gTangentLayer) {
        // Cross product of the tangent with the vector to p: positive on the left, negative on the
        // right. The touching vertex gives about 0 and falls within the tolerance.
        const double c = (double(b.x) - a.x) * (double(p.y) - a.y) - (double(b.y) - a.y) * (double(p.x) - a.x);
        left += c > 1e-6;
        right += c < -1e-6;
    }
    EXPECT_TRUE(left == 0 || right == 0) << left << " " << right;
    EXPECT_TRUE(Exists(RunPath("tangent-menu.png")));
}

TEST_F(TangentSession, RightClickAtThePromptChangesNothing) {
    Session(1);
    if (HasFatalFailure()) return;
    EXPECT_EQ(test::Pack(gTangentLooks[0].layer), test::Pack(gTangentLayer));
    EXPECT_TRUE(gTangentLooks[0].selection.empty());
    EXPECT_EQ(gTangentLooks[0].undoLevels, 0);
}

TEST_F(TangentSession, TwoCirclesGetTheirCommonTangentOnThePickedSide) {
    Session(2);
    if (HasFatalFailure()) return;
    const TTangentLook& l = gTangentLooks[0];
    EXPECT_TRUE(l.layer.empty());
    EXPECT_EQ(l.undoLevels, 1);
    // The tops of both circles (records 9 of 36) joined.
    const TVectorRecord top1 = gTangentLayer[9], top2 = gTangentLayer[37 + 9];
    // Record 9 stands at 9 * 10 = 90 degrees, and the second circle starts at record 37. The
    // search wants the move on the first circle and the line on the second.
    bool found = false;
    for (std::size_t k = 0; k + 1 < l.selection.size(); ++k)
        if (l.selection[k].kind == 11 && l.selection[k + 1].kind == 10 &&
            std::fabs(l.selection[k].x - top1.x) < 1e-4 && std::fabs(l.selection[k].y - top1.y) < 1e-4 &&
            std::fabs(l.selection[k + 1].x - top2.x) < 1e-4 && std::fabs(l.selection[k + 1].y - top2.y) < 1e-4)
            found = true;
    EXPECT_TRUE(found) << test::Show(l.selection);
    // Each circle gains one record where it is split, and the tangent adds two: 74 + 2 + 2 = 78.
    EXPECT_EQ(l.selection.size(), gTangentLayer.size() + 2 + 2);
}

}  // namespace
}  // namespace quor
