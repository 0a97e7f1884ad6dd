// The relief workspace in scripted runs of the whole program: entered by
// the Relief tab of the icon panel, it shows the entry panel, opens and
// saves a relief (1751, 1752), changes the display (1116 and the middle
// click that gives 1115) and is left by its Back entry with the drawing's
// selection, menu bar and view back; the pattern library enters the same
// loop; a damaged working relief is kept as its backup at entry; the level
// commands run in it one after the other as a user chooses them.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "commands/SelectionCopies.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/ScanRasterSize.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "relief/HeightBandCommands.h"
#include "relief/LevelChooserPanel.h"
#include "relief/LevelCurveCommands.h"
#include "relief/QRL_Pack.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefFileCommands.h"
#include "relief/ReliefLevelTestSupport.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "relief/ReliefSaveMenu.h"
#include "relief/ReliefTestFiles.h"
#include "relief_workspace/ReliefDisplayMenus.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "drawing/RedrawCommands.h"
#include "drawing/SelectionState.h"
#include "foundation/view/View.h"
#include "shell/IconPanel.h"
#include "shell/MainLoop.h"
#include "shell/MenuBar.h"
#include "shell/PatternLibraryWindow.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/IconSlots.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "ui/FileDialog.h"
#include "ui/MenuLists.h"
#include "ui/OwnButtons.h"

namespace quor {
namespace {

using test::ReliefFileBytes;
using test::ReliefSpec;

using test::ScriptAt;
std::string RwClick(i32 x, i32 y, const char* button = "left") {
    return "move " + ScriptAt(x, y) + "\nwait 30\nclick " + button + " " + ScriptAt(x, y) + "\nwait 60\n";
}
std::string RwClick(const TButtonRec& r) { return RwClick((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// Typed into a file dialog: the name field cleared, the name, Enter.
std::string RwDialogName(const std::string& name) {
    const TButtonRec f = FileDialogLayout().nameField;
    const std::string at = ScriptAt((f.left + f.right) / 2, (f.top + f.bottom) / 2) + "\n";
    std::string s = "wait 200\nmove " + at + "wait 50\ndown left " + at + "wait 50\nup left " + at + "wait 100\nkey End\n";
    for (int i = 0; i < 24; ++i) s += "key Back\n";
    return s + "text " + name + "\nwait 20\nkey Enter\nwait 400\n";
}

// The icon panel's tab of a menu set (the Relief tab's is 45) and the slot
// of a code in the panel of a tab type.
constexpr auto RwTabSlot = test::PanelTabOf;
constexpr auto RwCodeSlot = test::IconSlotUnder;
constexpr auto RwSlot = test::PanelSlot;

// The clicks on entries of a menu that opens 32 pixels above the mouse,
// each at the point where the click before it left the mouse.
template <typename Build>
std::string RwMenuClicks(i16& x, i16& y, const std::vector<int>& entries, Build build, i16 rowHeight, i16 font,
                         i16 minWidth, bool redraws) {
    std::string s;
    for (int k : entries) {
        TMenuList list;
        build(list, x, y);
        const TButtonRec e = LayoutMenuList(list, rowHeight, font, minWidth).entries[std::size_t(k - 1)];
        x = i16(e.left + 12);
        y = i16((e.top + e.bottom) / 2);
        // A choice that redraws the view polls Esc as it draws: the next
        // click waits until it is drawn.
        s += "wait 60\n" + RwClick(x, y) + (redraws ? "wait 3000\n" : "");
    }
    return s;
}

// What the session saw.
struct RwSeen {
    std::string runDir, pics;
    std::string selection;                      // VekAR1.TMP before the entry
    std::string afterOpen, saved;               // working relief after 1751, the saved file
    std::array<std::string, 7> entryValues{};   // the entry panel's values
    u16 contextInside = 0;
    u8 displayModeAfter1116 = 0, displayModeAfter1115 = 0;
    // After the workspace ended.
    std::string selectionAfter;
    i16 barFirstCode = 0, menuSet = 0, menuSetBefore = 0;
    u16 contextAfter = 9;
    u8 activeAfter = 9;
    bool entered = false;
    int backSlot = 0;
};
RwSeen Seen;

void RwSquareSelection() {
    WriteVectorRecords(kSelectionFile, {{11, 20, 20, 0}, {10, 40, 20, 0}, {10, 40, 40, 0}, {10, 20, 40, 0},
                                        {10, 20, 20, 0}});
    SelectionPresent = 1;
}

std::string RwFile(const char* name) {
    std::ifstream f(Seen.runDir + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

void RwEnterAndWatch() {
    Seen.entered = true;
    Seen.menuSetBefore = CurrentMenuSet;
    ReliefWorkspaceCommand();
    Seen.selectionAfter = RwFile("VekAR1.TMP");
    Seen.barFirstCode = MenuBarItems[1].code;
    Seen.menuSet = CurrentMenuSet;
    Seen.contextAfter = ViewContext;
    Seen.activeAfter = ReliefWorkspaceActive;
    test::RunningBackend->DumpPng("after-leaving.png");
}

void RwOpenAndWatch() {
    Seen.contextInside = ViewContext;
    std::array<std::string, 7> labels;
    ReliefEntryInfoTexts(labels, Seen.entryValues);
    OpenReliefCommand();
    Seen.afterOpen = RwFile("RELAR0.TMR");
}

void RwSession() {
    ShortString<255> folder(Seen.pics);
    WriteParamRecord(kReliefFolderRecord, &folder, 256);
    RwSquareSelection();
    Seen.selection = RwFile("VekAR1.TMP");
    RegisterCommandHandler(9944, 9945, RwEnterAndWatch);
    RegisterReliefWorkspaceCommand(1751, 1751, RwOpenAndWatch);
    RegisterReliefWorkspaceCommand(1116, 1116, [] {
        ReliefDisplayModeMenu();
        Seen.displayModeAfter1116 = ReliefDisplayMode();
        // The rest of the script, now that the workspace's tool bar is laid
        // out: 1115 by the middle click on the redraw button (shaded view,
        // grey picture again, OK), then Back.
        const TButtonRec& r = StatusButtons[2];
        i16 x = i16((r.left + r.right) / 2), y = i16((r.top + r.bottom) / 2);
        // RwMenuClicks moves x and y along the lists it opens: the click
        // before it is made first.
        std::string s = RwClick(x, y, "middle");
        s += RwMenuClicks(x, y, {3, 1, 7}, BuildReliefDisplaySettingsList, 21, 2, 0, false);
        s += "wait 3000\npng display-changed.png\n" + RwClick(RwSlot(Seen.backSlot)) + "wait 800\nquit\n";
        test::RunningBackend->AddScript(s);
    });
    RegisterReliefWorkspaceCommand(1115, 1115, [] {
        if (ReliefDisplaySettingsMenu()) RedrawDefault();
        Seen.displayModeAfter1115 = ReliefDisplayMode();
    });
    const int tab = RwTabSlot(45);
    ASSERT_NE(tab, 0) << "no Relief tab";
    const int open = RwCodeSlot(44, 1751), save = RwCodeSlot(44, 1752), modes = RwCodeSlot(44, 1116),
              back = RwCodeSlot(44, 9900);
    ASSERT_TRUE(open && save && modes && back);
    Seen.backSlot = back;
    std::string s = "wait 2500\n" + RwClick(RwSlot(tab)) + "wait 800\npng entry-summary.png\n";
    s += RwClick(RwSlot(open)) + RwDialogName("in.QRP");
    // 1752 opens the save menu; its first entry saves the whole relief.
    const TButtonRec& sv = RwSlot(save);
    i16 sx = i16((sv.left + sv.right) / 2), sy = i16((sv.top + sv.bottom) / 2);
    s += RwClick(sx, sy);
    s += RwMenuClicks(sx, sy, {1}, [](TMenuList& l, i16, i16) { ReliefSaveMenuList(l); }, 32, 176, 2, false);
    s += RwDialogName("saved.QRL");
    // 1116: grey; the menu closes after the pick.
    const TButtonRec& m = RwSlot(modes);
    i16 x = i16((m.left + m.right) / 2), y = i16((m.top + m.bottom) / 2);
    s += RwClick(x, y);
    s += RwMenuClicks(x, y, {4}, BuildReliefDisplayModeMenu, 32, 176, 2, true) + "wait 200\n";
    ASSERT_TRUE(test::RunningBackend->AddScript(s));
}

class ReliefWorkspaceRun : public test::ProgramRun {
protected:
    std::string packed_;
    void Arrange() {
        WriteParams(2, 0);
        std::string par = ReadAll(RunPath("QUOR.PAR"));
        par[std::size_t(ParamRecordOffset(58) + 10)] = 1;  // the grey view: the lit one polls Esc on every row
        WriteAll(RunPath("QUOR.PAR"), par);
        std::filesystem::create_directories(RunPath("pics"));
        WriteAll(RunPath("RELAR0.TMR"), ReliefFileBytes(ReliefSpec{.rows = 2, .columns = 2, .zmax = 4, .name = "MINE"},
                                                        {1, 2, 3, 4}));
        std::vector<i16> h(30 * 40);
        for (std::size_t k = 0; k < h.size(); ++k) h[k] = i16((k % 40) * 10 + (k / 40));
        packed_ = ReliefFileBytes(ReliefSpec{.rows = 30, .columns = 40, .zmax = 419, .dx = 2, .dy = 2, .name = "PACKED"}, h);
        WriteAll(RunPath("pics/src.QRL"), packed_);
        ASSERT_TRUE(PackReliefFile(RunPath("pics/src.QRL"), RunPath("pics/in.QRP")));
        Seen = RwSeen{};
        Seen.runDir = RunDir();
        Seen.pics = WorkDir + "pics\\";
    }
};

TEST_F(ReliefWorkspaceRun, EnteredByTheReliefTabOpensSavesChangesTheDisplayAndLeavesByBack) {
    Arrange();
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = RwSession; }, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_TRUE(Seen.entered) << log;
    EXPECT_EQ(Seen.contextInside, 1);
    // The entry panel: the working relief 2 x 2, the parked square counted
    // as one closed contour of five points.
    EXPECT_EQ(Seen.entryValues[0], "2x2");
    EXPECT_EQ(Seen.entryValues[3], "");
    EXPECT_EQ(Seen.entryValues[4], "5");
    EXPECT_EQ(Seen.entryValues[5], "1");
    EXPECT_EQ(Seen.entryValues[6], "0");
    EXPECT_TRUE(Exists(RunPath("entry-summary.png")));
    // 1751 and 1752: the packed relief opened, then saved byte for byte.
    EXPECT_EQ(Seen.afterOpen, packed_) << log;
    EXPECT_EQ(ReadAll(RunPath("pics/saved.QRL")), packed_);
    // 1116 ended on the grey picture; 1115 too, after the shaded view.
    EXPECT_EQ(Seen.displayModeAfter1116, 1);
    EXPECT_EQ(Seen.displayModeAfter1115, 1);
    EXPECT_NE(log.find(" Rendern"), std::string::npos) << log;
    EXPECT_NE(log.find(" Standard Graubild"), std::string::npos) << log;
    EXPECT_TRUE(Exists(RunPath("display-changed.png")));
    // Left by Back: the selection back byte for byte, menu bar 0, the
    // drawing's menu set and the drawing workspace's context.
    EXPECT_EQ(Seen.selectionAfter, Seen.selection);
    EXPECT_EQ(Seen.barFirstCode, 9902);
    EXPECT_EQ(Seen.menuSet, Seen.menuSetBefore);
    EXPECT_EQ(Seen.contextAfter, 0);
    EXPECT_EQ(Seen.activeAfter, 0);
    EXPECT_TRUE(Exists(RunPath("after-leaving.png")));
}

// The pattern library loads a packed relief and enters the same loop: the
// Z sign mode reset, the selection parked and given back.
void RwLibrarySession() {
    RwSquareSelection();
    Seen.selection = RwFile("VekAR1.TMP");
    SetZSignMode(1);
    const int back = RwCodeSlot(44, 9900);
    ASSERT_NE(back, 0);
    ASSERT_TRUE(test::RunningBackend->AddScript("wait 800\npng library-entry.png\n" + RwClick(RwSlot(back)) + "wait 400\nquit\n"));
    Seen.menuSetBefore = CurrentMenuSet;
    Seen.entered = LoadPattern("lib.QRP");
    Seen.contextInside = ZSignMode;
    Seen.selectionAfter = RwFile("VekAR1.TMP");
    Seen.barFirstCode = MenuBarItems[1].code;
    Seen.contextAfter = ViewContext;
    Seen.menuSet = CurrentMenuSet;
}

TEST_F(ReliefWorkspaceRun, ThePatternLibraryEntersTheSameLoop) {
    Arrange();
    std::filesystem::create_directories(RunPath("Muster"));
    std::filesystem::copy_file(RunPath("pics/in.QRP"), RunPath("Muster/lib.QRP"));
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = RwLibrarySession; }, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_TRUE(Seen.entered);
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), packed_);
    EXPECT_EQ(Seen.contextInside, 0);  // the Z sign mode
    EXPECT_NE(log.find("#9900 : "), std::string::npos) << log;
    EXPECT_EQ(Seen.selectionAfter, Seen.selection);
    EXPECT_EQ(Seen.barFirstCode, 9902);
    EXPECT_EQ(Seen.contextAfter, 0);
    EXPECT_EQ(Seen.menuSet, Seen.menuSetBefore);
    EXPECT_TRUE(Exists(RunPath("library-entry.png")));
}

// A damaged working relief at entry: kept as RELAR0.BAK with its named
// result in the log, the user told (message 42), the workspace runs; an
// empty working relief is the workspace without a relief.
struct RwDamaged {
    const char* name;
    std::string bytes;
    const char* logged;  // empty: nothing moved
};
std::vector<RwDamaged> Damaged;
std::vector<std::string> BakAfter, WorkAfter;
std::size_t DamagedAt = 0;

void RwDamagedEntry() {
    std::ofstream(Seen.runDir + "RELAR0.TMR", std::ios::binary | std::ios::trunc) << Damaged[DamagedAt].bytes;
    std::remove((Seen.runDir + "RELAR0.BAK").c_str());
    ReliefWorkspaceCommand();
    BakAfter.push_back(RwFile("RELAR0.BAK"));
    WorkAfter.push_back(RwFile("RELAR0.TMR"));
    ++DamagedAt;
}

void RwDamagedSession() {
    RegisterCommandHandler(9944, 9945, RwDamagedEntry);
    const int tab = RwTabSlot(45);
    const int back = RwCodeSlot(44, 9900);
    ASSERT_TRUE(tab && back);
    std::string s = "wait 2500\n";
    for (const RwDamaged& d : Damaged) {
        s += RwClick(RwSlot(tab));
        if (*d.logged) s += "answer ok\n";
        s += "wait 300\n" + RwClick(RwSlot(back)) + "wait 300\n";
    }
    ASSERT_TRUE(test::RunningBackend->AddScript(s + "quit\n"));
}

TEST_F(ReliefWorkspaceRun, ADamagedWorkingReliefIsKeptAsItsBackupAtEntry) {
    Arrange();
    std::string badKind = ReliefFileBytes(ReliefSpec{.rows = 3, .columns = 3, .zmax = 8}, std::vector<i16>(9, 4));
    badKind[0] = 7;
    const std::string wide = ReliefFileBytes(ReliefSpec{.rows = 3, .columns = 3, .zmax = 8, .dx = 6000}, std::vector<i16>(9, 4));
    const std::string shortFile = ReliefFileBytes(ReliefSpec{.rows = 3, .columns = 3, .zmax = 8}, std::vector<i16>(9, 4)).substr(0, 100);
    Damaged = {{"damaged kind", badKind, "(bad kind)"},
               {"12 m wide", wide, "Fehler Reliefdatei!"},
               {"cut inside the header", shortFile, "(too short)"},
               {"empty", "", ""}};
    BakAfter.clear();
    WorkAfter.clear();
    DamagedAt = 0;
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = RwDamagedSession; }, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_EQ(BakAfter.size(), Damaged.size()) << log;
    for (std::size_t k = 0; k < Damaged.size(); ++k) {
        SCOPED_TRACE(Damaged[k].name);
        if (*Damaged[k].logged) {
            EXPECT_EQ(BakAfter[k], Damaged[k].bytes);
            EXPECT_EQ(WorkAfter[k], "");
            EXPECT_NE(log.find(Damaged[k].logged), std::string::npos) << log;
        } else {
            EXPECT_EQ(BakAfter[k], "");
        }
    }
    EXPECT_NE(log.find("#9944 : Fehler Reliefdatei!"), std::string::npos) << log;
}


// The level commands in one session: 1789 floods the dome by 50 % (keys in
// its menu, 50 typed) and Undo brings it back; 1720 draws ten layers, then a
// level curve picked on the dome's flank, then the same moved inward by two
// grid steps in the chooser; the Relief views tab shows 1748, which writes
// the wire grid and shows it in the 3D view (left by the right button and
// Esc). A scan picture loaded before stays as it was.
struct RwLevelSeen {
    std::string before, flooded, undone, layers, outer, inner, gridFile, notAvailable;
    int levelRuns = 0;
    i32 scanWidth = 0, scanHeight = 0;
    // The panel slots the script clicks.
    int undo = 0, levels = 0, back = 0, viewsTab = 0, grid = 0, viewsBack = 0;
};
RwLevelSeen Level;
constexpr const char* kRwScanPicture = "Scan0.TMP";

// The mouse off the menu that just opened, then its entry by keys.
std::string RwMenuEntryByKeys(int entry) {
    std::string s = "wait 200\nmove 10 " + std::to_string(ScreenHeight - 10) + "\nwait 60\n";
    for (int k = 0; k < entry; ++k) s += "key Down\nwait 20\n";
    return s + "key Enter\nwait 300\n";
}

// The chooser's buttons and a click that waits for the previews.
std::string RwChooserOk() { return "wait 400\n" + RwClick(ScreenWidth - 36, kChooserTop + 15); }
std::string RwOffsetPlus() {
    return "wait 400\n" + RwClick(ScreenWidth - kChooserWidth + 4 + 154, kChooserTop + 88 + 15);
}

void RwLevelSession() {
    std::ofstream(Seen.runDir + kRwScanPicture, std::ios::binary) << std::string(64, '\x5A');
    ScanWidth = 64;
    ScanHeight = 8;
    const int tab = RwTabSlot(45), flood = RwCodeSlot(44, 1789);
    Level.viewsTab = RwTabSlot(48);
    Level.undo = RwCodeSlot(44, 1702);
    Level.levels = RwCodeSlot(44, 1720);
    Level.back = RwCodeSlot(44, 9900);
    Level.grid = RwCodeSlot(48, 1748);
    Level.viewsBack = RwCodeSlot(48, 9900);
    ASSERT_TRUE(tab && flood && Level.viewsTab && Level.undo && Level.levels && Level.back && Level.grid &&
                Level.viewsBack);
    RegisterReliefWorkspaceCommand(1789, 1789, [] {
        Level.before = RwFile("RELAR0.TMR");
        ReliefFloodCommand();
        Level.flooded = RwFile("RELAR0.TMR");
        // The rest, now that the relief is in the view: a point on the
        // dome's flank (column 6, row 15 from the top).
        i16 px = 0, py = 0;
        WorldToScreen(16.0f, 24.0f, px, py);
        const std::string pick = RwClick(px, py);
        const std::string levels = RwClick(RwSlot(Level.levels));
        std::string s = RwClick(RwSlot(Level.undo)) + "wait 400\n";
        s += levels + RwMenuEntryByKeys(3) + "key Enter\nwait 800\n";
        s += levels + RwMenuEntryByKeys(1) + "wait 400\n" + pick + RwChooserOk();
        s += levels + RwMenuEntryByKeys(1) + "wait 400\n" + pick + RwOffsetPlus() + RwOffsetPlus() + RwChooserOk();
        s += "wait 400\n" + RwClick(RwSlot(Level.viewsTab)) + "wait 800\n" + RwClick(RwSlot(Level.grid)) + "wait 1500\n";
        s += RwClick((ViewLeft + ViewRight) / 2, (ViewTop + ViewBottom) / 2, "right") + "wait 300\nkey Esc\nwait 800\n";
        s += RwClick(RwSlot(Level.viewsBack)) + "wait 400\n" + RwClick(RwSlot(Level.back)) + "wait 800\nquit\n";
        test::RunningBackend->AddScript(s);
    });
    RegisterReliefWorkspaceCommand(1702, 1702, [] {
        ReliefUndo();
        Level.undone = RwFile("RELAR0.TMR");
    });
    RegisterReliefWorkspaceCommand(1720, 1720, [] {
        LevelCurvesMenu();
        switch (++Level.levelRuns) {
        case 1: Level.layers = RwFile("VekArZw.TMP"); break;
        case 2: Level.outer = test::LevelCurveText(Seen.runDir + "VekArZw.TMP"); break;
        default: Level.inner = test::LevelCurveText(Seen.runDir + "VekArZw.TMP"); break;
        }
    });
    RegisterReliefWorkspaceCommand(1748, 1748, [] {
        Level.notAvailable = NotAvailableText(CurrentCommand);
        std::remove((Seen.runDir + "VekAR2.TMP").c_str());
        ShowReliefWireGrid();
        Level.gridFile = RwFile("VekAR2.TMP");
        Level.scanWidth = ScanWidth;
        Level.scanHeight = ScanHeight;
    });
    ASSERT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + RwClick(RwSlot(tab)) + "wait 800\n" +
                                                RwClick(RwSlot(flood)) + RwMenuEntryByKeys(2) +
                                                "text 50\nkey Enter\nwait 800\n"));
}

TEST_F(ReliefWorkspaceRun, TheLevelCommandsRunOneAfterTheOther) {
    Arrange();
    const std::vector<i16> dome = test::LevelDome();
    WriteAll(RunPath("RELAR0.TMR"), ReliefFileBytes(test::LevelDomeSpec(), dome));
    WriteAll(RunPath("dome.raw"), test::RawI16(dome));
    Level = RwLevelSeen{};
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = RwLevelSession; }, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    // 1789: half of the range 1..9 mm above the lowest point, 5 mm, as the
    // numpy model floods it; Undo gives the dome back byte for byte.
    ASSERT_FALSE(Level.flooded.empty()) << log;
    ASSERT_TRUE(test::RunReliefOracle("relief_heights.py", "flood '" + RunPath("dome.raw") +
                                                               "' 30 34 100 900 0.01 5 '" + RunPath("want.raw") + "'"));
    EXPECT_EQ(test::ReliefHeights(Level.flooded), test::FromRawI16(ReadAll(RunPath("want.raw"))));
    EXPECT_EQ(Level.undone, Level.before);
    // 1720: ten layers along skimage's and gdal's contours within a grid
    // step, then a level curve moved inward that lies inside the unshifted one.
    ASSERT_EQ(Level.levelRuns, 3) << log;
    WriteAll(RunPath("layers.TMP"), Level.layers);
    test::ExpectLayersFollowPeers(RunPath("layers.TMP"), RunDir(), test::LevelDomeSpec(), dome, 1.0, 10);
    ASSERT_FALSE(Level.outer.empty());
    ASSERT_FALSE(Level.inner.empty());
    EXPECT_NE(Level.inner, Level.outer);
    WriteAll(RunPath("outer.txt"), Level.outer);
    WriteAll(RunPath("inner.txt"), Level.inner);
    ASSERT_TRUE(test::RunReliefOracle("relief_heights.py", "inside '" + RunPath("inner.txt") + "' '" +
                                                               RunPath("outer.txt") + "' '" + RunPath("inside.txt") + "'"));
    EXPECT_EQ(ReadAll(RunPath("inside.txt")), "1\n");
    // 1748: the grid written and shown in the 3D view.
    EXPECT_FALSE(Level.gridFile.empty());
    EXPECT_EQ(log.find("#1748 : " + Level.notAvailable), std::string::npos) << log;
    // The scan picture untouched.
    EXPECT_EQ(ReadAll(RunPath(kRwScanPicture)), std::string(64, '\x5A'));
    EXPECT_EQ(Level.scanWidth, 64);
    EXPECT_EQ(Level.scanHeight, 8);
}

// The Z sign mode at start is the stored one (parameter record 3 byte 81),
// whatever a run before it in the same process left: a run that switches
// it on (as the Z menu does) stores it on; a start from parameters with it
// off has it off, and one from parameters with it on has it on.
std::vector<u8> ZmAtStart;
void (*ZmStart)() = nullptr;

void ZmWatch() {
    ZmAtStart.push_back(ZSignMode);
    ASSERT_TRUE(test::RunningBackend->AddScript("wait 300\nquit\n"));
}
void ZmWatchAndSwitchOn() {
    ZmWatch();
    SetZSignMode(1);
}

TEST_F(ReliefWorkspaceRun, TheZSignModeAtStartIsTheStoredOne) {
    const std::size_t at = std::size_t(ParamRecordOffset(kZSignModeRecord) + kZSignModeByte);
    const auto run = [&](char stored, void (*start)()) {
        WriteParams(1, 1);
        std::string par = ReadAll(RunPath("QUOR.PAR"));
        par[at] = stored;
        WriteAll(RunPath("QUOR.PAR"), par);
        ZmStart = start;
        EXPECT_EQ(Run("", [] { ShellServices.startWindow = ZmStart; }, false), kExitQuitMessage);
    };
    ZmAtStart.clear();
    run(0, ZmWatchAndSwitchOn);
    EXPECT_EQ(ReadAll(RunPath("QUOR.PAR"))[at], 1);
    run(0, ZmWatch);
    run(1, ZmWatch);
    EXPECT_EQ(ZmAtStart, (std::vector<u8>{0, 0, 1}));
    // The unit tests after this one expect the mode off.
    ZSignMode = 0;
}

}  // namespace
}  // namespace quor
