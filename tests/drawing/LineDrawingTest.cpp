// The drawing commands of points and lines under scripted input, one row per
// case: the layer before, the events (clicks, typed text, the keys A, E and
// S, the right button), the layer after, the selection a right click leaves
// and the button state at the end; every command pushes one undo level.
// Then the contour flash, the keyboard-line menu with the angles that give
// no point, and typed coordinates out of range.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "commands/GeometryInputCommands.h"
#include "commands/LineCommands.h"
#include "cycles/HelpLineFixture.h"
#include "cycles/SnapInputCommands.h"
#include "drawing/DrawingFixture.h"
#include "drawing/SelectionState.h"
#include "drawing/SnapMenu.h"
#include "drawing/UndoStore.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "support/RecordBuilders.h"
#include "ui/MenuLists.h"
#include "ui/UiFixture.h"

namespace quor {
namespace {

using test::L;
using test::M;
using test::Records;
using test::UndoLevels;
using test::operator+;

// The relative and polar rows start from the last point here, (30, 10): typing 5 5 under code 113
// gives (35, 15).
const Records kOpen = {M(10, 10), L(30, 10)};
// Three points and no closing segment, so a command that closes it has to add L(10, 10), which
// makes kClosed.
const Records kTriangle = {M(10, 10), L(30, 10), L(30, 30)};
const Records kClosed = kTriangle + Records{L(10, 10)};
// Stands in front of another contour where a row must prove that only the last contour is taken
// and earlier records stay.
const Records kSmall = {M(1, 1), L(2, 2)};

// A contour of 6,000 records starting at (30, 40).
Records LongContour() {
    // The points run in rows of 200, 0.1 apart in x and 0.5 apart in y: record 199 is (49.9, 40),
    // record 200 is (30, 40.5). No later point falls on the start (30, 40), so the contour stays
    // open and a wrongly found start would show in the closing record.
    Records r = {M(30, 40)};
    for (int i = 1; i < 6000; ++i) r.push_back(L(30 + (i % 200) * 0.1f, 40 + (i / 200) * 0.5f));
    return r;
}

void ExpectLineRecords(const Records& got, const Records& want, const char* what) {
    // The size check must come first and must be an ASSERT, as the loop indexes both lists by the
    // length of got. It leaves this helper only; the calling test goes on with its next check.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].kind, want[i].kind) << what << " record " << i;
        EXPECT_NEAR(got[i].x, want[i].x, 1e-4) << what << " record " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-4) << what << " record " << i;
        EXPECT_NEAR(got[i].value, want[i].value, 1e-4) << what << " record " << i;
    }
}

// 4 pixels per mm, world (0, 0) at pixel (0, 599); no snapping; the menu
// list (the area outside the view) at x 624 and above.
class LineDrawingTest : public test::InputTest {
protected:
    // With snapping off and no help lines, a click gives the plain world position of its pixel, so
    // the expected records can be written as the clicked coordinates.
    void SetUp() override {
        InputTest::SetUp();
        NewParamBlock();
        StartupSettings.SnapSquare = 0;
        StartupSettings.SnapLayer = kSnapNothing;
        test::StoreHelpLines({}, {}, false);
        CurrentLayer = 0;
        SelectionPresent = 0;
    }
    // Has to name the file of layer 0, the CurrentLayer set in SetUp, since Draw writes the layer
    // here and then runs the command on CurrentLayerFile().
    std::string LayerPath() { return RunPath("Layer0.TMP"); }
    // Polling the mouse is what moves the script on, so this loop ends once the last scripted
    // event has been taken.
    void Drain() {
        while (!Backend().ScriptEmpty()) MouseButtonState();
    }
    // Runs one command from a known state: it writes the layer, empties the selection file and
    // clears the selection, button and redraw state left by the previous case. The undo store is
    // not reset, so levels add up over the cases of a test.
    u16 Draw(i16 code, const Records& before, const std::string& script) {
        test::WriteRecords(LayerPath(), before);
        test::WriteRecords(RunPath("VekAR1.TMP"), {});
        SelectionPresent = 0;
        ButtonCode = 0;
        RedrawRequest = 0;
        Script("wait 300\n" + script);
        const u16 result = GeometryInput(CurrentLayerFile(), code);
        // A command can return before its script is used up. The remaining events are played out
        // here, so they can't reach the next case as input.
        Drain();
        return result;
    }
    // Moves first, then presses and releases at the same pixel, with polls after each step so that
    // the program sees each state. At 4 pixels per mm, (10, 20) becomes pixel (40, 519).
    static std::string Click(f32 x, f32 y, const std::string& button = "left") {
        const std::string at = ScreenAt(x, y);
        return "move " + at + "\npolls 3\ndown " + button + " " + at + "\npolls 3\nup " + button + " " + at +
               "\npolls 3\n";
    }
    // The numbers go in as one text and Enter ends the entry.
    static std::string Typed(const std::string& text) { return "text " + text + "\npolls 3\nkey Enter\npolls 3\n"; }
    // Places the pointer without a click, for the rows where a key such as A or E then takes the
    // point under it.
    static std::string MoveTo(f32 x, f32 y) { return "move " + ScreenAt(x, y) + "\npolls 3\n"; }
};

// Each row is a full run of Draw, checked against the layer file, the selection file and the undo
// count. Where a right click ends the drawing, the last contour moves out of the layer into the
// selection: kSmall + kTriangle leaves kSmall, with kTriangle selected.
TEST_F(LineDrawingTest, CommandRows) {
    const Records longContour = LongContour();
    // Row 117 types length 20 and angle 52. The nearest multiple of 15 is 45, so both offsets are
    // 20 * 0.7071 = 14.142 and the point is (44.142, 24.142).
    const f64 r45 = 20 * M_SQRT1_2;
    struct Row {
        const char* what;
        i16 code;
        Records before;
        // For code 117 a click sets the end by its x: (46, 22) is 16 right of (30, 10), the angle
        // 36.9 becomes 30, x stays 46 and y becomes 10 + 16 * tan 30 = 19.24.
        std::string script;
        Records after;
        int result;  // -1: not checked
        // Expected content of VekAR1.TMP; empty also means that SelectionPresent must be 0
        // afterwards.
        Records selection;
    } rows[] = {
        {"105 on an empty layer asks a start point", 105, {}, Click(10, 20), {M(10, 20)}, 2, {}},
        {"105 continues an open contour", 105, kOpen, Click(30, 30), kOpen + Records{L(30, 30)}, 2, {}},
        {"105 takes typed arithmetic", 105, kOpen, Typed("10-2.5 20"), kOpen + Records{L(7.5f, 20)}, 2, {}},
        {"105 with A starts anew", 105, kOpen, MoveTo(50, 50) + "text A\npolls 3\n", kOpen + Records{M(50, 50)}, 2,
         {}},
        {"105 with E ends at the cursor", 105, kOpen, MoveTo(40, 20) + "text e\npolls 3\n",
         kOpen + Records{L(40, 20)}, 2, {}},
        {"105 with S closes on the start", 105, kTriangle, MoveTo(60, 60) + "text S\npolls 3\n", kClosed, 2, {}},
        {"105 after a closed contour asks a start point", 105, kClosed, Click(50, 50), kClosed + Records{M(50, 50)},
         2, {}},
        {"a click near the start closes exactly", 105, kTriangle, Click(10.5f, 10.25f), kClosed, 2, {}},
        {"the right button selects the contour just drawn", 105, kSmall + kTriangle, Click(60, 60, "right"), kSmall,
         4, kTriangle},
        {"leaving the view and coming back cancels", 102, {}, "move 700 100\npolls 3\nmove 100 300\npolls 3\n", {}, 4,
         {}},
        {"102 writes a start point", 102, kOpen, Typed("5 6"), kOpen + Records{M(5, 6)}, 2, {}},
        {"103 writes an end point", 103, kOpen, Click(20, 20), kOpen + Records{L(20, 20)}, 2, {}},
        {"103 on an empty layer: error 67", 103, {}, "answer ok\n", {}, -1, {}},
        {"104 writes a start point", 104, kOpen, Click(20, 20), kOpen + Records{M(20, 20)}, 2, {}},
        {"94 writes a point contour", 94, kOpen, Click(20, 25), kOpen + Records{M(20, 25), L(20, 25)}, 2, {}},
        {"93 left button: end point", 93, kOpen, Click(20, 20), kOpen + Records{L(20, 20)}, 2, {}},
        {"93 right button: start point", 93, kOpen, Click(20, 20, "right"), kOpen + Records{M(20, 20)}, 2, {}},
        {"113 start point dx dy", 113, kOpen, Typed("5 5"), kOpen + Records{M(35, 15)}, 2, {}},
        {"114 line dx dy", 114, kOpen, Typed("10 -5"), kOpen + Records{L(40, 5)}, 2, {}},
        {"115 start point polar", 115, kOpen, Typed("10 90"), kOpen + Records{M(30, 20)}, 2, {}},
        {"116 line polar", 116, kOpen, Typed("10 180"), kOpen + Records{L(20, 10)}, 2, {}},
        // The cursor at (46, 22) lies 36.9 degrees from (30, 10).
        {"117 rasters the cursor", 117, kOpen, Click(46, 22), kOpen + Records{L(46, f32(10 + 16 * std::tan(M_PI / 6)))},
         2, {}},
        {"117 rounds a typed angle", 117, kOpen, Typed("20 52"), kOpen + Records{L(f32(30 + r45), f32(10 + r45))}, 2,
         {}},
        {"106 from the current point adds no move-to", 106, kOpen, Click(30, 10) + Click(30, 30),
         kOpen + Records{L(30, 30)}, 2, {}},
        {"106 elsewhere starts a contour", 106, kOpen, Click(50, 50) + Click(60, 50),
         kOpen + Records{M(50, 50), L(60, 50)}, 2, {}},
        {"123 until the right button", 123, kOpen, Click(50, 50) + Click(60, 50) + Click(60, 60) + Click(0, 0, "right"),
         kOpen, 4, {M(50, 50), L(60, 50), L(60, 60)}},
        {"131 with two numbers", 131, kOpen, Typed("10 20"), kOpen + Records{L(10, 20)}, 2, {}},
        {"131 with three numbers", 131, kOpen, Typed("10 20 5"), kOpen + Records{MakeRecord(12, 10, 20, 5)}, 2, {}},
        {"131 with the edit field", 131, kOpen, Click(40, 40) + "key Ctrl+A\npolls 3\n" + Typed("1 2 3"),
         kOpen + Records{MakeRecord(12, 1, 2, 3)}, -1, {}},
        {"131 with the edit field left by Esc", 131, kOpen, Click(40, 40) + "key Esc\npolls 3\n",
         kOpen + Records{L(40, 40)}, -1, {}},
        {"108 closes the contour", 108, kTriangle, "", kClosed, -1, {}},
        {"236 closes the contour", 236, kTriangle, "", kClosed, -1, {}},
        {"108 on a closed contour writes nothing", 108, kClosed, "", kClosed, -1, {}},
        {"108 without any move-to writes nothing", 108, {L(5, 5), L(6, 6)}, "", {L(5, 5), L(6, 6)}, -1, {}},
        {"108 on a long contour closes on its real start", 108, longContour, "", longContour + Records{L(30, 40)}, -1,
         {}},
        {"90 removes the last contour", 90, kSmall + kTriangle, "", kSmall, -1, {}},
        {"90 removes a long contour whole", 90, kSmall + longContour, "", kSmall, -1, {}},
        {"90 on one record empties the layer", 90, {M(1, 1)}, "", {}, -1, {}},
        {"91 removes the last record", 91, kTriangle, "", kOpen, -1, {}},
        {"91 on a one-record layer empties it", 91, {M(5, 5)}, "", {}, -1, {}},
        {"229 removes an end-point record alone", 229, {M(10, 10), MakeRecord(13, 5, 0, 1), MakeRecord(0, 20, 10)}, "",
         {M(10, 10), MakeRecord(13, 5, 0, 1)}, -1, {}},
        {"229 after an end-point record removes two", 229,
         {M(10, 10), MakeRecord(13, 5, 0, 1), MakeRecord(0, 20, 10), L(30, 10)}, "",
         {M(10, 10), MakeRecord(13, 5, 0, 1)}, -1, {}},
        {"229 without an end-point record removes one", 229, kTriangle, "", kOpen, -1, {}},
        {"a code without a routine runs the frame only", 150, kOpen, "", kOpen, -1, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Read before Draw, because the store carries over from row to row and only the difference
        // can be checked.
        const int levels = UndoLevels();
        const u16 result = Draw(r.code, r.before, r.script);
        ExpectLineRecords(test::ReadRecords(LayerPath()), r.after, r.what);
        ExpectLineRecords(test::ReadRecords(RunPath("VekAR1.TMP")), r.selection, r.what);
        // The flag and the selection file have to agree; a flag without records, or records
        // without the flag, fails here.
        EXPECT_EQ(SelectionPresent != 0, !r.selection.empty());
        if (r.result >= 0) {
            EXPECT_EQ(result, r.result);
        }
        // The store holds at most kUndoLevels, so the count stops there instead of growing by one.
        // Rows that write nothing, such as 108 on a closed contour, must push a level too.
        EXPECT_EQ(UndoLevels(), std::min(levels + 1, int(kUndoLevels)));
    }
}

TEST_F(LineDrawingTest, MiddleButtonSnapsToAnEndPoint) {
    // The pointer is at (200, 300), the place of the middle click below, when the probe menu is
    // laid out.
    Script("move 200 300\npolls 3\n");
    Drain();
    TMenuList probe;
    BuildSnapMenu(probe);
    const TMenuListLayout lay = LayoutMenuList(probe, 21, 2, 0);
    // Menu entries count from 1, the layout's list from 0.
    const TButtonRec& e = lay.entries[std::size_t(kSnapEndPoint - 1)];
    const std::string entry = std::to_string((e.left + e.right) / 2) + " " + std::to_string((e.top + e.bottom) / 2);
    // The second contour puts the current point at (60, 40), so (30, 10) can be reached only by
    // snapping to an older end point. The click at (30.5, 10.5) is 2 pixels off in each direction.
    const Records before = kOpen + Records{M(40, 40), L(60, 40)};
    const u16 result = Draw(105, before,
                            "down middle 200 300\npolls 3\nup middle 200 300\npolls 3\nmove " + entry +
                                "\npolls 3\ndown left " + entry + "\npolls 3\nup left " + entry + "\npolls 3\n" +
                                Click(30.5f, 10.5f));
    EXPECT_EQ(result, kInputAccepted);
    ExpectLineRecords(test::ReadRecords(LayerPath()), before + Records{L(30, 10)}, "snapped end point");
}

TEST_F(LineDrawingTest, ClosingFlashesTheContour) {
    const u32 before = Backend().Ticks();
    const std::size_t beeps = Backend().Beeps().size();
    Draw(105, kTriangle, MoveTo(60, 60) + "text S\npolls 3\n");
    // Closing gives exactly one beep.
    EXPECT_EQ(Backend().Beeps().size(), beeps + 1);
    EXPECT_GE(Backend().Ticks() - before, u32(kFlashMs));
    // Afterwards the contour stands in the layer colour: the middle of the
    // closing segment from (30, 30) to (10, 10).
    const u32 rgb = u32(ColorCodeToRgb(CurrentLayerColor()));
    // ColorCodeToRgb has red in the low byte and Pixel has it in the high one, so the outer bytes
    // are swapped: 0x0000FF becomes 0xFF0000.
    const u32 pixel = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
    // The middle of the segment is (20, 20) mm, at 4 pixels per mm pixel (80, 519).
    EXPECT_EQ(Pixel(80, 599 - 80), pixel);

    // The flash itself: the contour in colour 12.
    GeometryState.contourStartIndex = 0;
    // The state is set by hand to the closed triangle now in the layer: four records from index 0,
    // the closing one included. With three, the segment under the tested pixel would be left out.
    GeometryState.count = 4;
    GeometryState.mode = 1;
    GeometryState.target = CurrentLayerFile();
    DrawLastContour(kFlashColour);
    const u32 c12 = u32(ColorCodeToRgb(kFlashColour));
    EXPECT_EQ(Pixel(80, 599 - 80), ((c12 & 0xFF) << 16) | (c12 & 0xFF00) | ((c12 >> 16) & 0xFF));
}

// All cases start at (30, 10). Entry 7 with 45 5 goes 5 right and so 5 up, to (35, 15); entry 8
// with 135 5 goes 5 up and so 5 left, to (25, 15). At 90 degrees no height belongs to a dx of 5,
// and at 0 degrees no width belongs to a dy of 5.
TEST_F(LineDrawingTest, KeyboardLinesGiveNoPointAtTheirBadAngles) {
    Script("move 300 300\npolls 3\n");
    Drain();
    struct Case {
        i16 entry;
        std::string typed;
        Records written;  // after kOpen; empty: none, the contour selected
    } cases[] = {
        {7, "90 5", {}},                // angle and dx, straight up
        {7, "270 5", {}},
        {8, "0 5", {}},                 // angle and dy, flat
        {8, "180 5", {}},
        {5, "3 5", {}},                 // length not above dx
        {7, "45 5", {L(35, 15)}},
        {8, "135 5", {L(25, 15)}},
        {1, "5 5", {M(35, 15)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TMenuList probe;
        // A copy of the menu is built only to find the pixel of the entry; the command opens its
        // own.
        BuildKeyboardLineMenu(probe);
        const TMenuListLayout lay = LayoutMenuList(probe, 21, 2, 0);
        const TButtonRec& e = lay.entries[std::size_t(c.entry - 1)];
        const std::string at = std::to_string((e.left + e.right) / 2) + " " + std::to_string((e.top + e.bottom) / 2);
        // The script picks the entry, types the two numbers and puts the pointer back at (300,
        // 300), so each case lays out its menu with the pointer at the same place.
        Draw(135, kOpen,
             "move " + at + "\npolls 3\ndown left " + at + "\npolls 3\nup left " + at + "\npolls 3\n" + Typed(c.typed) +
                 "move 300 300\npolls 3\n");
        if (c.written.empty()) {
            // kOpen was the only contour, so its move to the selection leaves the layer empty.
            ExpectLineRecords(test::ReadRecords(LayerPath()), {}, c.typed.c_str());
            ExpectLineRecords(test::ReadRecords(RunPath("VekAR1.TMP")), kOpen, c.typed.c_str());
        } else {
            ExpectLineRecords(test::ReadRecords(LayerPath()), kOpen + c.written, c.typed.c_str());
        }
    }
}

TEST_F(LineDrawingTest, TypedCoordinatesOutOfRangeAreRefused) {
    // The last: beyond the range of a 32-bit float. The refusal box comes
    // (the script's answer waits for it), the prompt stays, Esc ends.
    for (const char* typed : {"2000000 5", "5 -10000000", "1000000000000000000000000000000000000000 5"}) {
        SCOPED_TRACE(typed);
        const u16 result = Draw(103, kSmall + kOpen, Typed(typed) + "answer ok\npolls 5\nkey Esc\npolls 3\n");
        // The refusal itself doesn't end the command; Esc at the returned prompt does, and that
        // gives the cancelled result.
        EXPECT_EQ(result, kInputCancelled);
        ExpectLineRecords(test::ReadRecords(LayerPath()), kSmall, typed);  // the contour went to the selection
        ExpectLineRecords(test::ReadRecords(RunPath("VekAR1.TMP")), kOpen, typed);
    }
    // Relative and height inputs are bounded the same way.
    struct Bounded {
        i16 code;
        const char* typed;
        // Decides the script: with a box it needs an answer and then Esc, without one the command
        // ends by itself. 999999 0 passes the prompt, but from x 30 it leads to 1000029, past the
        // limit of 1000000.
        bool box;  // refused at the prompt (else refused when the point is made)
    };
    // A relative or polar entry takes exactly two numbers; one is refused
    // rather than giving way to the pointer.
    for (const Bounded& b : {Bounded{114, "999999 0", false}, Bounded{131, "1 2 3000000", true},
                             Bounded{116, "900000*900000 0", true}, Bounded{114, "5", true}, Bounded{116, "10", true}}) {
        // In 900000*900000 each factor is within the limit and the product is not, so the check
        // has to be on the computed value.
        const char* typed = b.typed;
        SCOPED_TRACE(typed);
        Draw(b.code, kSmall + kOpen, Typed(typed) + (b.box ? "answer ok\npolls 5\nkey Esc\npolls 3\n" : ""));
        ExpectLineRecords(test::ReadRecords(LayerPath()), kSmall, typed);
    }
}

// Keys typed straight after a refusal are the new entry: the key buffer is
// not emptied again when the prompt comes back.
TEST_F(LineDrawingTest, KeysTypedAfterARefusalAreTheNewEntry) {
    // No polls stand between the answer and the new text, so 7 8 may already be waiting when the
    // prompt returns. If the buffer were emptied then, the entry would be lost.
    const u16 result = Draw(103, kOpen, "text abc\npolls 3\nkey Enter\nanswer ok\ntext 7 8\nkey Enter\npolls 5\n");
    EXPECT_EQ(result, kInputAccepted);
    ExpectLineRecords(test::ReadRecords(LayerPath()), kOpen + Records{L(7, 8)}, "abc, then 7 8");
}

}  // namespace
}  // namespace quor
