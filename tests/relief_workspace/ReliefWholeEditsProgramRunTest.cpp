// The whole-relief edits in one scripted run of the program, as a user
// chooses them in the relief workspace: the relief reduced to 50 % (1740,
// the value typed), its zero point set to the centre in the zero-point
// picture (1739), a border that repeats the edges (1762, 'J'), the heights
// cut at a level picked on the relief (1762, upper limit), the correction
// filter (1741) and a rectangular extract saved (1767). Every relief equals
// its numpy or scipy oracle, and undo returns each earlier relief byte for
// byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/CommandState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "relief/LevelChooserPanel.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefBordersMenu.h"
#include "relief/ReliefFileCommands.h"
#include "relief/ReliefFilterMenu.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefPositionMenu.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "relief/ReliefReshapeTestSupport.h"
#include "relief/ReliefSaveMenu.h"
#include "relief/ReliefScaleMenu.h"
#include "relief/ReliefTestFiles.h"
#include "relief/ToolEnvelope.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "shell/IconPanel.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/IconSlots.h"
#include "support/MenuScript.h"
#include "support/PanelClicks.h"
#include "support/ProgramRun.h"
#include "ui/FileDialog.h"
#include "ui/MenuLists.h"
#include "ui/OwnButtons.h"

namespace quor {
namespace {

using test::ReliefFileBytes;
using test::ReliefSpec;

using test::ScriptAt;
std::string WeClick(i32 x, i32 y) { return test::ClickAt(x, y, 60); }

// Typed into a file dialog: the name field cleared, the name, Enter.
std::string WeDialogName(const std::string& name) {
    const TButtonRec f = FileDialogLayout().nameField;
    const std::string at = ScriptAt((f.left + f.right) / 2, (f.top + f.bottom) / 2) + "\n";
    std::string s = "wait 200\nmove " + at + "wait 50\ndown left " + at + "wait 50\nup left " + at + "wait 100\nkey End\n";
    for (int i = 0; i < 24; ++i) s += "key Back\n";
    return s + "text " + name + "\nwait 20\nkey Enter\nwait 400\n";
}

// The workspace's icon panel: where each command's slot lies, found before
// the workspace is entered (the panel of the tab type is built and the
// drawing's put back): 44 the workspace's first panel (relief file, edit
// and milling), 48 the views.
struct WeSlot {
    TCommandCode code;
    i16 tabType;
    i16 x = 0, y = 0, tabX = 0, tabY = 0;
};
std::vector<WeSlot> WeSlots;

void WeFindSlots() {
    WeSlots = {{1740, 44}, {1739, 44}, {1762, 44}, {1741, 44}, {1767, 44}, {1752, 44}, {1806, 48}};
    const i16 was = PanelTabType;
    for (WeSlot& w : WeSlots) {
        BuildIconPanel(w.tabType, false);
        if (const int k = test::PanelSlotOf(w.code); k != 0) {
            const TButtonRec& r = test::PanelSlot(k);
            w.x = i16((r.left + r.right) / 2);
            w.y = i16((r.top + r.bottom) / 2);
        }
        if (const int t = test::PanelTabOf(w.tabType); t != 0) {
            const TButtonRec& r = test::PanelSlot(t);
            w.tabX = i16((r.left + r.right) / 2);
            w.tabY = i16((r.top + r.bottom) / 2);
        }
        EXPECT_NE(w.x, 0) << "no slot of " << w.code << " in tab " << w.tabType;
    }
    test::RestorePanel(was);
}

// The click on a command's slot (another tab than the first clicked
// first); the mouse stays on the slot (x, y).
std::string WePanelEntry(i16 tabType, TCommandCode code, i16& x, i16& y) {
    for (const WeSlot& w : WeSlots)
        if (w.code == code && w.tabType == tabType) {
            x = w.x;
            y = w.y;
            std::string s;
            if (tabType != 44 && w.tabX != 0) s += WeClick(w.tabX, w.tabY) + "wait 400\n";
            return s + WeClick(x, y);
        }
    ADD_FAILURE() << "no slot of " << code;
    return "";
}

// An entry of a menu that opens 32 pixels above the mouse at (x, y); the
// mouse is left on the entry.
template <typename Build>
std::string WeMenuEntry(i16& x, i16& y, int entry, Build build) {
    TMenuList list;
    const i16 mx = MouseX, my = MouseY;
    MouseX = x;
    MouseY = y;
    build(list);
    MouseX = mx;
    MouseY = my;
    const TButtonRec e = LayoutMenuList(list, 21, 2, 0).entries[std::size_t(entry - 1)];
    x = i16(e.left + 12);
    y = i16((e.top + e.bottom) / 2);
    return "wait 80\n" + WeClick(x, y);
}

struct WeSeen {
    std::string runDir;
    std::vector<std::string> before, after, undone;
    std::string savedExtract;
    i32 pickColumn = 0, pickRow = 0;
};
WeSeen We;

std::string WeFile(const char* name) {
    std::ifstream f(We.runDir + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Each step: the relief before and after the command, then the script of
// the next step (the menus open where the last click left the mouse).
void WeStep(void (*command)(), std::string (*next)()) {
    We.before.push_back(WeFile("RELAR0.TMR"));
    command();
    We.after.push_back(WeFile("RELAR0.TMR"));
    if (next != nullptr) test::RunningBackend->AddScript(next());
}

std::string WeReduceScript() {
    i16 x = 0, y = 0;
    std::string s = WePanelEntry(44, 1740, x, y);
    s += WeMenuEntry(x, y, 3, [](TMenuList& l) { ReliefScaleMenuList(l); });
    return s + "wait 300\npng reduce-dialog.png\n" + test::TypedField("50") + "wait 1500\n";
}

std::string WeZeroPointScript() {
    i16 x = 0, y = 0;
    std::string s = WePanelEntry(44, 1739, x, y);
    s += WeMenuEntry(x, y, 5, [](TMenuList& l) { ReliefPositionMenuList(l); });
    const TZeroPointMarker m = ZeroPointMarkerOf(21);
    const i32 mx = ScreenWidth - 133 + 16 + m.x, my = y - 32 + 38 + m.y;
    return s + "wait 500\npng zero-point.png\n" + WeClick(mx, my) + "answer ok\nwait 1500\n";
}

// The relief moved to the zero point: the view fitted to it again (1739,
// entry 1) before anything is picked on it.
std::string WeFitScript() {
    i16 x = 0, y = 0;
    std::string s = WePanelEntry(44, 1739, x, y);
    return s + WeMenuEntry(x, y, 1, [](TMenuList& l) { ReliefPositionMenuList(l); }) + "wait 1500\n";
}

std::string WeBorderScript() {
    i16 x = 0, y = 0;
    std::string s = WePanelEntry(44, 1762, x, y);
    s += WeMenuEntry(x, y, 2, [](TMenuList& l) { ReliefBordersMenuList(l); });
    return s + "wait 400\npng border-dialog.png\n" + test::TypedField("1") + "key J\nwait 20\nkey Enter\nwait 20\nkey F1\nwait 1500\n";
}

std::string WeCutScript() {
    i16 x = 0, y = 0;
    std::string s = WePanelEntry(44, 1762, x, y);
    s += WeMenuEntry(x, y, 3, [](TMenuList& l) { ReliefBordersMenuList(l); });
    // A point in the middle of the relief.
    TReliefHeader h{};
    ReadWorkReliefHeader(h);
    We.pickColumn = h.columns / 2;
    We.pickRow = h.rows / 2;
    i16 px = 0, py = 0;
    // A fifth of a cell right of and below the cell's corner point: the same
    // cell whether the pick rounds or cuts.
    WorldToScreen(h.x0 + (f32(We.pickColumn) + 0.2f) * h.dx, h.y0 + (f32(h.rows - 1 - We.pickRow) - 0.2f) * h.dy, px,
                  py);
    s += "wait 400\n" + WeClick(px, py);
    return s + "wait 600\n" + WeClick(ScreenWidth - 36, kChooserTop + 15) + "wait 1500\n";
}

std::string WeFilterScript() {
    i16 x = 0, y = 0;
    std::string s = WePanelEntry(44, 1741, x, y);
    s += WeMenuEntry(x, y, 8, [](TMenuList& l) { ReliefFilterMenuList(l); });
    return s + "wait 400\npng correction-dialog.png\n" + test::TypedField("0.5") + "key F1\nwait 3000\n";
}

std::string WeExtractScript() {
    i16 x = 0, y = 0;
    std::string s = WePanelEntry(44, 1767, x, y);
    TReliefHeader h{};
    ReadWorkReliefHeader(h);
    i16 ax = 0, ay = 0, bx = 0, by = 0;
    WorldToScreen(h.x0 + 4.2f * h.dx, h.y0 + 3.2f * h.dy, ax, ay);
    WorldToScreen(h.x0 + 15.2f * h.dx, h.y0 + 12.2f * h.dy, bx, by);
    s += "wait 400\n" + WeClick(ax, ay) + "wait 100\nmove " + ScriptAt(bx, by) + "\nwait 100\n" + WeClick(bx, by);
    TMenuList list;
    ExtractDialogList(list, MakeBox(h.x0 + 4.2f * h.dx, h.y0 + 3.2f * h.dy, h.x0 + 15.2f * h.dx, h.y0 + 12.2f * h.dy), h,
                      ReadExtractSettings());
    const TButtonRec e = LayoutMenuList(list, 21, 2, 0).entries[8];
    s += "wait 500\npng extract-dialog.png\n" + WeClick(e.left + 12, (e.top + e.bottom) / 2);
    return s + WeDialogName("ext.QRL") + "wait 800\n";
}

void WeSession() {
    ShortString<255> folder(WorkDir + "pics\\");
    WriteParamRecord(kReliefFolderRecord, &folder, 256);
    RegisterReliefWorkspaceCommand(1740, 1740, [] { WeStep([] { ReliefScaleMenu(0); }, WeZeroPointScript); });
    RegisterReliefWorkspaceCommand(1739, 1739, [] {
        if (We.before.size() == 1) {
            WeStep(ReliefPositionMenu, WeFitScript);
        } else {
            ReliefPositionMenu();
            test::RunningBackend->AddScript(WeBorderScript());
        }
    });
    RegisterReliefWorkspaceCommand(1762, 1762, [] {
        const bool first = We.before.size() == 2;
        WeStep([] { ReliefBordersMenu(0); }, first ? WeCutScript : WeFilterScript);
    });
    RegisterReliefWorkspaceCommand(1741, 1741, [] { WeStep(ReliefFilterMenu, WeExtractScript); });
    RegisterReliefWorkspaceCommand(1767, 1767, [] {
        WeStep(ExportExtractCommand, nullptr);
        We.savedExtract = WeFile("pics/ext.QRL");
        // Undo, level by level.
        for (int k = 0; k < 5; ++k) {
            ReliefUndo();
            We.undone.push_back(WeFile("RELAR0.TMR"));
        }
        test::RunningBackend->AddScript("wait 300\nquit\n");
    });
    // Into the workspace by the Relief tab of the icon panel, then the
    // first step.
    const std::string reliefTab = test::ReliefTabClick();
    ASSERT_FALSE(reliefTab.empty());
    WeFindSlots();
    test::RunningBackend->AddScript("wait 2500\n" + reliefTab + "wait 500\n" + WeReduceScript());
}

class ReliefWholeEditsRun : public test::ProgramRun {};

TEST_F(ReliefWholeEditsRun, ReduceZeroPointBorderCutFilterAndExtract) {
    WriteParams(2, 0);
    std::string par = ReadAll(RunPath("QUOR.PAR"));
    par[std::size_t(ParamRecordOffset(58) + 10)] = 1;  // the grey view
    WriteAll(RunPath("QUOR.PAR"), par);
    std::filesystem::create_directories(RunPath("pics"));
    const i32 rows = 40, columns = 60;
    std::vector<i16> v(std::size_t(rows * columns));
    for (i32 r = 0; r < rows; ++r)
        for (i32 c = 0; c < columns; ++c) {
            const i32 dr = r - 20, dc = c - 30;
            v[std::size_t(r * columns + c)] = i16(std::max(0, 900 - dr * dr - dc * dc / 2) + (r * 7 + c * 3) % 11);
        }
    i16 lo = 0, hi = 0;
    test::SetRange(v, lo, hi);
    const ReliefSpec spec{.rows = rows, .columns = columns, .zmin = lo, .zmax = hi, .dx = 0.5f, .dy = 0.5f,
                          .dz = 0.01f, .x0 = 10, .y0 = 20, .name = "DOME"};
    WriteAll(RunPath("RELAR0.TMR"), ReliefFileBytes(spec, v));
    We = WeSeen{};
    We.runDir = RunDir();
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = WeSession; }, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_EQ(We.after.size(), 6u) << log;
    for (const char* png : {"reduce-dialog.png", "zero-point.png", "border-dialog.png", "correction-dialog.png",
                            "extract-dialog.png"})
        EXPECT_TRUE(Exists(RunPath(png))) << png;

    // 1740: 50 % equals the resampling oracle; the extent in mm stays.
    test::ReshapeOracle reshape(RunPath(""));
    reshape.Job("resample " + reshape.Grid("v.raw", v) + " 40 60 0.5 0.01 " + reshape.Path("half"));
    ASSERT_TRUE(reshape.Run());
    std::vector<i16> half = reshape.Result("half");
    ASSERT_GE(half.size(), 4u);
    half.erase(half.begin(), half.begin() + 4);
    const std::string reduced = We.after[0];
    EXPECT_EQ(test::GetLe<u16>(reduced, 2), 20);
    EXPECT_EQ(test::GetLe<u16>(reduced, 4), 30);
    EXPECT_EQ(test::ReliefHeights(reduced), half);
    EXPECT_FLOAT_EQ(30 * test::GetLe<f32>(reduced, 10), 60 * 0.5f);

    // 1739: code 21 centres x and y and puts the middle height at 0.
    const std::string centred = We.after[1];
    EXPECT_EQ(centred.substr(128), reduced.substr(128));
    const f32 dx = test::GetLe<f32>(centred, 10), dy = test::GetLe<f32>(centred, 14);
    EXPECT_FLOAT_EQ(test::GetLe<f32>(centred, 22), -29 * dx / 2);
    EXPECT_FLOAT_EQ(test::GetLe<f32>(centred, 26), -19 * dy / 2);
    const i16 zmin = test::GetLe<i16>(centred, 6), zmax = test::GetLe<i16>(centred, 8);
    EXPECT_FLOAT_EQ(test::GetLe<f32>(centred, 30), 0.01f * (-(f32(zmax) + f32(zmin)) / 2));

    // 1762 entry 2: a border of Round(1 / dx) cells repeating the edges.
    test::ReshapeOracle edits(RunPath(""), "whole_edits.py");
    const i32 c = std::max(1, Round(1.0 / f64(dx))), n = std::max(1, Round(1.0 / f64(dy)));
    const std::string cg = edits.Grid("centred.raw", test::ReliefHeights(centred));
    edits.Job("pad " + cg + " 20 30 " + std::to_string(c) + " " + std::to_string(n) + " J 0 " + edits.Path("bordered"));
    const std::string bordered = We.after[2];
    const i32 br = test::GetLe<u16>(bordered, 2), bc = test::GetLe<u16>(bordered, 4);
    EXPECT_EQ(br, 20 + 2 * n);
    EXPECT_EQ(bc, 30 + 2 * c);
    // 1762 entry 3: the band zmin .. picked value + 1.
    const std::vector<i16> bv = test::ReliefHeights(bordered);
    const i32 picked = bv[std::size_t(We.pickRow * bc + We.pickColumn)];
    const i16 bzmin = test::GetLe<i16>(bordered, 6);
    edits.Job("band " + edits.Grid("bordered.raw", bv) + " " + std::to_string(br) + " " + std::to_string(bc) + " " +
              std::to_string(bzmin) + " " + std::to_string(picked + 1) + " " + edits.Path("cut"));
    // 1741 entry 8: the closing by a flat cutter of 0.5 mm.
    const std::string cut = We.after[3];
    WriteAll(RunPath("CUT.TMR"), cut);
    ZSignMode = 1;
    TReliefHeader ch{};
    ASSERT_TRUE(ReadReliefHeaderFile(RunPath("CUT.TMR"), ch));
    ReliefAddBorderFile(kBorderLevel, RunPath("CUT.TMR"), RunPath("CUTB.TMR"), 0.5f, f32(ch.zmin) * ch.dz + ch.z0);
    TReliefHeader cb{};
    ASSERT_TRUE(ReadReliefHeaderFile(RunPath("CUTB.TMR"), cb));
    TToolFootprint fp;
    ASSERT_TRUE(BuildToolFootprint(cb, 0.5f, 0, 0, 0.5f, fp));
    WriteAll(RunPath("t.raw"), std::string(reinterpret_cast<const char*>(fp.entries.data()), fp.entries.size() * 4));
    edits.Job("closing " + edits.Grid("cut.raw", test::ReliefHeights(cut)) + " " + std::to_string(ch.rows) + " " +
              std::to_string(ch.columns) + " " + RunPath("t.raw") + " " + std::to_string(fp.ny) + " " +
              std::to_string(fp.nx) + " " + std::to_string((cb.columns - ch.columns) / 2) + " " +
              std::to_string((cb.rows - ch.rows) / 2) + " " + std::to_string(ch.zmin) + " " + edits.Path("closed"));
    ASSERT_TRUE(edits.Run());
    EXPECT_EQ(test::ReliefHeights(bordered), edits.Result("bordered"));
    EXPECT_EQ(test::ReliefHeights(cut), edits.Result("cut"));
    const std::string filtered = We.after[4];
    EXPECT_EQ(test::ReliefHeights(filtered), edits.Result("closed"));
    EXPECT_EQ(filtered.substr(22, 8), cut.substr(22, 8));  // x0, y0 kept

    // 1767: the saved extract is a window of the filtered relief as the
    // crop oracle cuts it; the working relief unchanged.
    EXPECT_EQ(We.after[5], filtered);
    ASSERT_GE(We.savedExtract.size(), 128u) << log;
    const i32 er = test::GetLe<u16>(We.savedExtract, 2), ec = test::GetLe<u16>(We.savedExtract, 4);
    const std::vector<i16> fv = test::ReliefHeights(filtered), ev = test::ReliefHeights(We.savedExtract);
    const i32 fr = test::GetLe<u16>(filtered, 2), fc = test::GetLe<u16>(filtered, 4);
    i32 found = -1;
    for (i32 r0 = 0; r0 + er <= fr && found < 0; ++r0)
        for (i32 c0 = 0; c0 + ec <= fc && found < 0; ++c0) {
            i32 m = 32767;
            for (i32 r = 0; r < er; ++r)
                for (i32 k = 0; k < ec; ++k) m = std::min<i32>(m, fv[std::size_t((r0 + r) * fc + c0 + k)]);
            bool same = true;
            for (i32 r = 0; r < er && same; ++r)
                for (i32 k = 0; k < ec && same; ++k)
                    same = ev[std::size_t(r * ec + k)] == fv[std::size_t((r0 + r) * fc + c0 + k)] - m;
            if (same) found = r0 * fc + c0;
        }
    ASSERT_GE(found, 0) << "the extract is no window of the relief";
    reshape.Job("crop " + reshape.Grid("f.raw", fv) + " " + std::to_string(fr) + " " + std::to_string(fc) + " " +
                std::to_string(found % fc) + " " + std::to_string(found / fc) + " " +
                std::to_string(found % fc + ec) + " " + std::to_string(found / fc + er) + " 0 " + reshape.Path("ext"));
    ASSERT_TRUE(reshape.Run());
    EXPECT_EQ(ev, reshape.Result("ext"));
    EXPECT_GT(er, 5);
    EXPECT_GT(ec, 5);

    // Undo: the filter, the cut, the border, the zero point, the reduction.
    ASSERT_EQ(We.undone.size(), 5u);
    EXPECT_EQ(We.undone[0], We.before[4]);
    EXPECT_EQ(We.undone[1], We.before[3]);
    EXPECT_EQ(We.undone[2], We.before[2]);
    EXPECT_EQ(We.undone[3], We.before[1]);
    EXPECT_EQ(We.undone[4], We.before[0]);
}


// The save menu, the border dialog and the display-only level chooser:
// 1752 saves the data area of a relief with a zero frame (the working
// relief unchanged), 1786 is cancelled and 1806 shows the chooser; each
// leaves a picture, none changes the relief.
struct WeOthers {
    std::string before, afterSave, afterBorder, afterChooser, saved;
};
WeOthers Others;

void WeOthersSession() {
    ShortString<255> folder(WorkDir + "pics\\");
    WriteParamRecord(kReliefFolderRecord, &folder, 256);
    RegisterReliefWorkspaceCommand(1752, 1752, [] {
        Others.before = WeFile("RELAR0.TMR");
        ReliefSaveMenu();
        Others.afterSave = WeFile("RELAR0.TMR");
        Others.saved = WeFile("pics/data.QRL");
        // 1786 has no icon: the Milling menu of the menu bar, its key G.
        const std::string s = "key Alt+M\nwait 100\nkey G\nwait 500\npng border-1786.png\nkey Esc\nwait 500\n";
        test::RunningBackend->AddScript(s);
    });
    RegisterReliefWorkspaceCommand(1786, 1786, [] {
        AddBorderCommand();
        Others.afterBorder = WeFile("RELAR0.TMR");
        i16 x = 0, y = 0;
        const std::string s = WePanelEntry(48, 1806, x, y) + "wait 800\npng chooser-1806.png\n" +
                              WeClick(ScreenWidth - 36, kChooserTop + 15) + "wait 800\n";
        test::RunningBackend->AddScript(s);
    });
    RegisterReliefWorkspaceCommand(1806, 1806, [] {
        ShowLevelChooser();
        Others.afterChooser = WeFile("RELAR0.TMR");
        test::RunningBackend->AddScript("wait 300\nquit\n");
    });
    const std::string reliefTab = test::ReliefTabClick();
    ASSERT_FALSE(reliefTab.empty());
    WeFindSlots();
    i16 x = 0, y = 0;
    std::string s = WePanelEntry(44, 1752, x, y) + "wait 500\npng save-menu-1752.png\n";
    TMenuList list;
    ReliefSaveMenuList(list);
    const TButtonRec e = LayoutMenuList(list, 32, 176, 2).entries[1];
    s += WeClick(e.left + 12, (e.top + e.bottom) / 2) + WeDialogName("data.QRL") + "wait 800\n";
    test::RunningBackend->AddScript("wait 2500\n" + reliefTab + "wait 500\n" + s);
}

TEST_F(ReliefWholeEditsRun, SaveMenuBorderDialogAndLevelChooser) {
    WriteParams(2, 0);
    std::string par = ReadAll(RunPath("QUOR.PAR"));
    par[std::size_t(ParamRecordOffset(58) + 10)] = 1;
    WriteAll(RunPath("QUOR.PAR"), par);
    std::filesystem::create_directories(RunPath("pics"));
    // 20 x 30 with a frame of 3 zero columns and 2 zero rows.
    const i32 rows = 20, columns = 30;
    std::vector<i16> v(std::size_t(rows * columns), 0);
    for (i32 r = 2; r < rows - 2; ++r)
        for (i32 c = 3; c < columns - 3; ++c) v[std::size_t(r * columns + c)] = i16(50 + (r * 13 + c * 7) % 400);
    i16 lo = 0, hi = 0;
    test::SetRange(v, lo, hi);
    WriteAll(RunPath("RELAR0.TMR"), ReliefFileBytes(ReliefSpec{.rows = rows, .columns = columns, .zmin = lo, .zmax = hi,
                                                               .dx = 1, .dy = 1, .dz = 0.01f, .x0 = 5, .y0 = 5},
                                                    v));
    Others = WeOthers{};
    We = WeSeen{};
    We.runDir = RunDir();
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = WeOthersSession; }, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_FALSE(Others.before.empty()) << log;
    EXPECT_EQ(Others.afterSave, Others.before);
    EXPECT_EQ(Others.afterBorder, Others.before);
    EXPECT_EQ(Others.afterChooser, Others.before);
    // The data area: columns 3 .. 26 and rows 2 .. 17 handed to the crop,
    // which keeps columns 3 .. 25 and rows 2 .. 16.
    test::ReshapeOracle reshape(RunPath(""));
    reshape.Job("crop " + reshape.Grid("v.raw", v) + " 20 30 3 2 26 17 0 " + reshape.Path("area"));
    ASSERT_TRUE(reshape.Run());
    ASSERT_GE(Others.saved.size(), 128u) << log;
    EXPECT_EQ(test::GetLe<u16>(Others.saved, 2), 15);
    EXPECT_EQ(test::GetLe<u16>(Others.saved, 4), 23);
    EXPECT_EQ(test::ReliefHeights(Others.saved), reshape.Result("area"));
    for (const char* png : {"save-menu-1752.png", "border-1786.png", "chooser-1806.png"})
        EXPECT_TRUE(Exists(RunPath(png))) << png;
}

}  // namespace
}  // namespace quor
