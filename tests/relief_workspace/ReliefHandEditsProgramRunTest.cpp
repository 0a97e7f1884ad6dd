// The hand edits of the relief in scripted runs of the whole program, as a
// user chooses them: the relief workspace entered by the Relief tab of the
// icon panel, every command picked by its icon, its menus answered by keys
// and its picks and strokes made with the mouse on the relief. A tilted
// plane is shown in section and its row appended to the drawing (1710),
// cells are raised with the point editor (1711), a height line drawn
// (1712), the plane levelled by three picks (1719), the brush stepped to
// size 3 and run as maximum, then switched to minimum inside the stroke by
// the middle button (1713). The corrections menu's dialogs follow: a
// height range swept and replaced by a typed value, a rise and an angle
// typed in, two-point levelling along x and along y. Undo (1702) after
// each change gives the relief before it byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "foundation/base/CommandState.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "relief/ReliefHandEditCommands.h"
#include "relief/ReliefTestFiles.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "shell/IconPanel.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/IconSlots.h"
#include "support/PanelClicks.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "ui/OwnButtons.h"

namespace quor {
namespace {

using test::ReliefFileBytes;
using test::ReliefHeights;
using test::ReliefSpec;

// The plane: 10 rows of 14 cells, 2 mm apart, rising 0.6 mm a column
// towards +x and 0.4 mm a row towards +y (file row 0 the top row).
constexpr i32 kHrRows = 10, kHrColumns = 14;
constexpr f32 kHrStep = 2.0f, kHrX0 = 10.0f, kHrY0 = 20.0f;
constexpr TCommandCode kHrUndo = 1702;

i16 HrPlane(i32 c, i32 r) { return i16(2000 + 60 * c - 40 * r); }

std::vector<i16> HrPlaneHeights() {
    std::vector<i16> h;
    for (i32 r = 0; r < kHrRows; ++r)
        for (i32 c = 0; c < kHrColumns; ++c) h.push_back(HrPlane(c, r));
    return h;
}

using test::ScriptAt;

// The screen point of a cell: a fifth of a cell off its grid point, the
// same cell whether the pick rounds or cuts.
std::string HrCell(i32 c, i32 r) {
    i16 x = 0, y = 0;
    WorldToScreen(kHrX0 + (f32(c) + 0.2f) * kHrStep, kHrY0 + (f32(kHrRows - 1 - r) - 0.2f) * kHrStep, x, y);
    return ScriptAt(x, y);
}
std::string HrMove(i32 c, i32 r) { return "move " + HrCell(c, r) + "\nwait 60\n"; }
// A press held for 60 ms at a cell.
std::string HrPress(i32 c, i32 r, const char* button = "left") {
    const std::string at = HrCell(c, r);
    return "move " + at + "\nwait 40\ndown " + button + " " + at + "\nwait 60\nup " + button + " " + at + "\nwait 100\n";
}
// Entry n of the menu that just opened, by keys, the mouse away from it:
// to the lower left corner, or to the middle of the screen for a menu that
// opens where the mouse was left in that corner.
std::string HrKeys(int n, bool fromCorner = false) {
    const std::string away = fromCorner ? ScriptAt(ScreenWidth / 2, ScreenHeight / 2) : ScriptAt(10, ScreenHeight - 10);
    std::string s = "wait 200\nmove " + away + "\nwait 60\n";
    for (int k = 0; k < n; ++k) s += "key Down\nwait 20\n";
    return s + "key Enter\nwait 300\n";
}

// One step of a session: the command chosen by its icon and what the user
// then does (built when the command starts, the relief in the view).
struct HrStep {
    TCommandCode code;
    std::function<std::string()> drive;
};
// What a step saw.
struct HrDone {
    TCommandCode code = 0;
    std::string before, after, parkedBefore, parkedAfter;
};

struct HrSession {
    std::string runDir;
    std::vector<HrStep> steps;
    std::vector<HrDone> done;
    std::map<TCommandCode, TCommandHandler> wired;
    std::map<TCommandCode, std::string> slots;  // the click on each icon
    std::string back;
};
HrSession Hr;

std::string HrFile(const char* name) {
    std::ifstream f(Hr.runDir + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Every step's command: the script of what the user does in it and the
// click on the next icon queued, then the wired command run.
void HrRun() {
    HrDone d;
    d.code = CurrentCommand;
    d.before = HrFile("RELAR0.TMR");
    d.parkedBefore = HrFile("VekArZw.TMP");
    const std::size_t i = Hr.done.size();
    std::string s = i < Hr.steps.size() ? Hr.steps[i].drive() + "wait 1500\n" : std::string();
    s += i + 1 < Hr.steps.size() ? Hr.slots[Hr.steps[i + 1].code] + "wait 400\n" : Hr.back + "wait 800\nquit\n";
    test::RunningBackend->AddScript(s);
    if (const auto w = Hr.wired.find(d.code); w != Hr.wired.end()) w->second();
    d.after = HrFile("RELAR0.TMR");
    d.parkedAfter = HrFile("VekArZw.TMP");
    Hr.done.push_back(std::move(d));
}

std::string HrSlotClick(i16 tabType, TCommandCode code) {
    const int k = test::IconSlotUnder(tabType, code);
    EXPECT_NE(k, 0) << "no icon of " << code << " in the panel of " << tabType;
    if (k == 0) return std::string();
    const TButtonRec& r = test::PanelSlot(k);
    return test::ScriptClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void HrSessionStart() {
    for (const HrStep& step : Hr.steps)
        if (!Hr.wired.count(step.code)) {
            Hr.wired[step.code] = ReliefWorkspaceHandlerOf(step.code);
            ASSERT_NE(Hr.wired[step.code], nullptr) << step.code;
            Hr.slots[step.code] = HrSlotClick(44, step.code);
            RegisterReliefWorkspaceCommand(step.code, step.code, HrRun);
        }
    Hr.back = HrSlotClick(44, 9900);
    const std::string reliefTab = test::ReliefTabClick();
    ASSERT_FALSE(reliefTab.empty());
    test::RunningBackend->AddScript("wait 2500\n" + reliefTab + "wait 500\n" + Hr.slots[Hr.steps.front().code] +
                                    "wait 400\n");
}

class ReliefHandEditsRun : public test::ProgramRun {
protected:
    void Arrange(std::vector<HrStep> steps) {
        WriteParams(2, 0);
        std::string par = ReadAll(RunPath("QUOR.PAR"));
        par[std::size_t(ParamRecordOffset(58) + 10)] = 1;  // the grey view
        WriteAll(RunPath("QUOR.PAR"), par);
        const std::vector<i16> h = HrPlaneHeights();
        const auto [lo, hi] = std::minmax_element(h.begin(), h.end());
        WriteAll(RunPath("RELAR0.TMR"),
                 ReliefFileBytes(ReliefSpec{.rows = kHrRows, .columns = kHrColumns, .zmin = *lo, .zmax = *hi,
                                            .dx = kHrStep, .dy = kHrStep, .dz = 0.01f, .x0 = kHrX0, .y0 = kHrY0,
                                            .name = "PLANE"},
                                 h));
        plane_ = ReadAll(RunPath("RELAR0.TMR"));
        Hr = HrSession{};
        Hr.runDir = RunDir();
        Hr.steps = std::move(steps);
    }
    // Runs the session; false when a step is missing (the log printed).
    bool RunSession() {
        EXPECT_EQ(Run("", [] { ShellServices.startWindow = HrSessionStart; }, false), kExitQuitMessage);
        const std::string log = ReadAll(RunPath("MENUREC.TXT"));
        EXPECT_EQ(Hr.done.size(), Hr.steps.size()) << log;
        if (Hr.done.size() != Hr.steps.size()) return false;
        for (std::size_t k = 0; k < Hr.steps.size(); ++k) EXPECT_EQ(Hr.done[k].code, Hr.steps[k].code) << "step " << k;
        return true;
    }
    // Each change is taken back by the undo after it, byte for byte.
    void ExpectUndone(std::size_t step) {
        ASSERT_LT(step + 1, Hr.done.size());
        EXPECT_EQ(Hr.done[step + 1].code, kHrUndo);
        EXPECT_EQ(Hr.done[step + 1].after, Hr.done[step].before) << "step " << step;
    }
    static std::vector<i16> Cells(const std::string& relief) { return ReliefHeights(relief); }
    static i16 At(const std::vector<i16>& v, i32 c, i32 r) { return v[std::size_t(r * kHrColumns + c)]; }
    std::string plane_;
};

HrStep HrUndoStep() { return {kHrUndo, [] { return std::string(); }}; }

// The Done-when road: section and its row, raise, height line, three-point
// levelling and the brush, each change undone.
TEST_F(ReliefHandEditsRun, SectionRaiseLineLevelAndBrushThroughTheMenus) {
    Arrange({
        // 1710: over row 4, the section in a picture; the middle button
        // offers the height line, its only entry taken.
        {kReliefSectionCommand,
         [] {
             return "wait 300\n" + HrMove(3, 4) + HrMove(6, 4) + "wait 200\npng section.png\n" + "move " +
                    HrCell(6, 4) + "\nwait 40\nclick middle " + HrCell(6, 4) + "\nwait 100\n" + HrKeys(1);
         }},
        // 1711: "raise to" (entry 3), the reference picked at (12, 1), the
        // left button held over three cells of row 5, the right button
        // ends the run and Esc the menu.
        {kReliefPointEditCommand,
         [] {
             return HrKeys(3) + HrPress(12, 1) + HrMove(2, 5) + "down left " + HrCell(2, 5) + "\nwait 60\n" +
                    HrMove(3, 5) + HrMove(4, 5) + "up left " + HrCell(4, 5) + "\nwait 200\npng raised.png\n" +
                    HrPress(4, 5, "right") + "wait 200\nkey Esc\nwait 300\n";
         }},
        HrUndoStep(),
        // 1712: from (1, 8) to (10, 2).
        {kReliefHeightLineCommand,
         [] { return "wait 200\n" + HrPress(1, 8) + "wait 100\n" + HrPress(10, 2) + "wait 200\npng line.png\n"; }},
        HrUndoStep(),
        // 1719 entry 4: three picks on the plane.
        {kReliefCorrectionCommand,
         [] {
             return HrKeys(4) + HrPress(1, 1) + "wait 100\n" + HrPress(11, 2) + "wait 100\n" + HrPress(3, 8) +
                    "wait 1500\npng levelled.png\n";
         }},
        HrUndoStep(),
        // 1713: the size stepped to 3 (entry 4, the menu comes back), then
        // maximum; a stroke at (5, 5); the middle button, minimum; a
        // stroke at (10, 7); the right button ends the brush.
        {kReliefBrushCommand,
         [] {
             return HrKeys(4) + HrKeys(2, true) + "wait 200\n" + HrPress(5, 5) + "move " + HrCell(5, 5) +
                    "\nwait 40\nclick middle " + HrCell(5, 5) + "\nwait 100\n" + HrKeys(3) + "wait 200\n" +
                    HrPress(10, 7) + "wait 200\npng brushed.png\n" + HrPress(10, 7, "right");
         }},
        HrUndoStep(),
    });
    ASSERT_TRUE(RunSession());
    const std::vector<i16> plane = HrPlaneHeights();

    // 1710: the relief unchanged; row 4 appended to the parked contours,
    // its points at the row's heights, and the section drawn.
    const HrDone& section = Hr.done[0];
    EXPECT_EQ(section.after, plane_);
    ASSERT_EQ(section.parkedAfter.size(), section.parkedBefore.size() + 13u * kHrColumns);
    const std::string added = section.parkedAfter.substr(section.parkedBefore.size());
    for (i32 c = 0; c < kHrColumns; ++c) {
        EXPECT_EQ(u8(added[std::size_t(13 * c)]), c == 0 ? 11 : 10);
        EXPECT_FLOAT_EQ(test::GetLe<f32>(added, std::size_t(13 * c + 1)), kHrX0 + kHrStep * f32(c));
        EXPECT_FLOAT_EQ(test::GetLe<f32>(added, std::size_t(13 * c + 5)),
                        f32(f64(kHrY0) + f64(HrPlane(c, 4)) * f64(0.01f)))
            << c;
    }
    for (const char* png : {"section.png", "raised.png", "line.png", "levelled.png", "brushed.png"})
        EXPECT_TRUE(Exists(RunPath(png))) << png;

    // 1711: the three cells raised to the reference height, the rest kept;
    // the header's top follows.
    std::vector<i16> want = plane;
    for (i32 c = 2; c <= 4; ++c) want[std::size_t(5 * kHrColumns + c)] = HrPlane(12, 1);
    EXPECT_EQ(Cells(Hr.done[1].after), want);
    ExpectUndone(1);

    // 1712: columns 2 to 9 between the picks, the heights linear along the
    // line (no half-way rounding on this line).
    want = plane;
    const i32 z1 = HrPlane(1, 8), z2 = HrPlane(10, 2);
    for (i32 k = 1; k < 9; ++k) {
        const i32 row = i32(std::lround(8.0 + k * (2.0 - 8.0) / 9.0));
        want[std::size_t(row * kHrColumns + 1 + k)] = i16(std::lround(z1 + k * f64(z2 - z1) / 9.0));
    }
    EXPECT_EQ(Cells(Hr.done[3].after), want);
    ExpectUndone(3);

    // 1719 by three points: flat within one height step.
    const std::vector<i16> levelled = Cells(Hr.done[5].after);
    ASSERT_EQ(levelled.size(), plane.size());
    const auto [lo, hi] = std::minmax_element(levelled.begin(), levelled.end());
    EXPECT_LE(*hi - *lo, 1);
    ExpectUndone(5);

    // 1713: the 3 x 3 block from (4, 4) at its highest height, the block
    // from (9, 6) at its lowest.
    want = plane;
    for (i32 r = 4; r <= 6; ++r)
        for (i32 c = 4; c <= 6; ++c) want[std::size_t(r * kHrColumns + c)] = HrPlane(6, 4);
    for (i32 r = 6; r <= 8; ++r)
        for (i32 c = 9; c <= 11; ++c) want[std::size_t(r * kHrColumns + c)] = HrPlane(9, 8);
    EXPECT_EQ(Cells(Hr.done[7].after), want);
    ExpectUndone(7);
}

// The corrections menu through its dialogs: a range swept and replaced by
// a typed value, a rise along x typed, an angle towards +y typed, and the
// plane levelled by two picks along x and along y; each undone.
TEST_F(ReliefHandEditsRun, CorrectionsMenuDialogsAndTwoPointLevelling) {
    Arrange({
        // Entry 1: the left button held over (2, 3), (3, 3) and (4, 3)
        // (20.00 to 21.20 mm), the right button; the range kept, the new
        // value 25 mm typed.
        {kReliefCorrectionCommand,
         [] {
             return HrKeys(1) + HrMove(2, 3) + "down left " + HrCell(2, 3) + "\nwait 60\n" + HrMove(3, 3) +
                    HrMove(4, 3) + "up left " + HrCell(4, 3) + "\nwait 60\n" + HrPress(4, 3, "right") +
                    "wait 300\npng range-dialog.png\nkey Enter\nwait 50\nkey Enter\nwait 50\n" + test::TypedField("25");
         }},
        HrUndoStep(),
        // Entry 5: a rise of 1 mm along x, 0 along y, OK (F1).
        {kReliefCorrectionCommand,
         [] { return HrKeys(5) + "wait 200\npng rise-dialog.png\n" + test::TypedField("1") + "key F1\nwait 200\n"; }},
        HrUndoStep(),
        // Entry 6: 10 degrees towards 90 degrees (+y), OK.
        {kReliefCorrectionCommand,
         [] { return HrKeys(6) + "wait 200\n" + test::TypedField("10") + test::TypedField("90") + "key F1\nwait 200\n"; }},
        HrUndoStep(),
        // Entries 2 and 3: two picks along x, then along y.
        {kReliefCorrectionCommand, [] { return HrKeys(2) + HrPress(2, 4) + "wait 100\n" + HrPress(11, 4); }},
        HrUndoStep(),
        {kReliefCorrectionCommand, [] { return HrKeys(3) + HrPress(5, 1) + "wait 100\n" + HrPress(5, 8); }},
        HrUndoStep(),
    });
    ASSERT_TRUE(RunSession());
    const std::vector<i16> plane = HrPlaneHeights();

    // The range 2000..2120 becomes 2500 (25 mm), wherever it lies.
    std::vector<i16> want = plane;
    for (i16& v : want)
        if (v >= 2000 && v <= 2120) v = 2500;
    EXPECT_EQ(Cells(Hr.done[0].after), want);
    EXPECT_TRUE(Exists(RunPath("range-dialog.png")));
    ExpectUndone(0);

    // A ramp of 100 raw units from the first to the last column, then the
    // lowest height at 0.
    const auto ramped = [&](i32 rx, i32 ry) {
        std::vector<i32> v;
        for (i32 r = 0; r < kHrRows; ++r)
            for (i32 c = 0; c < kHrColumns; ++c)
                v.push_back(HrPlane(c, r) + i32(std::lround(f64(r) * ry / (kHrRows - 1))) +
                            i32(std::lround(f64(c) * rx / (kHrColumns - 1))));
        const i32 m = *std::min_element(v.begin(), v.end());
        std::vector<i16> out;
        for (const i32 x : v) out.push_back(i16(x - m));
        return out;
    };
    EXPECT_EQ(Cells(Hr.done[2].after), ramped(100, 0));
    EXPECT_TRUE(Exists(RunPath("rise-dialog.png")));
    ExpectUndone(2);

    // 10 degrees towards +y over the 18 mm from the first to the last row:
    // the bottom row lowered by tan 10 x 18 mm = 3.17 mm against the top.
    const i32 ry = -i32(std::lround(std::tan(10.0 * 3.14159265358979323846 / 180.0) * 18.0 / f64(0.01f)));
    EXPECT_EQ(ry, -317);
    EXPECT_EQ(Cells(Hr.done[4].after), ramped(0, ry));
    ExpectUndone(4);

    // Along x every row ends level, along y every column.
    const std::vector<i16> alongX = Cells(Hr.done[6].after), alongY = Cells(Hr.done[8].after);
    for (i32 r = 0; r < kHrRows; ++r)
        for (i32 c = 1; c < kHrColumns; ++c) EXPECT_LE(std::abs(At(alongX, c, r) - At(alongX, 0, r)), 1) << c << " " << r;
    for (i32 c = 0; c < kHrColumns; ++c)
        for (i32 r = 1; r < kHrRows; ++r) EXPECT_LE(std::abs(At(alongY, c, r) - At(alongY, c, 0)), 1) << c << " " << r;
    ExpectUndone(6);
    ExpectUndone(8);
}

}  // namespace
}  // namespace quor
