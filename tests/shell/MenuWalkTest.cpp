// Menus that cannot silently drop a command. Scripted sessions click every
// entry of every menu list of the drawing workspace, every icon of every
// panel tab, every button of the graphic window's tool bar, every entry of
// the operation lists that run rows, every entry of the export aids and of
// the CAM-sort job preview, and the volume view's displays. A command on the not-available list
// (tests/fixtures/not-available.txt) must still answer "not available yet";
// every other one must run its routine without that line. So the list only
// shrinks: the work that wires a command takes its line off. The menu bar's
// titles are still drawn after every command. A click on a Relief tab of the
// icon panel enters the relief workspace: the codes clicked inside it are
// looked up in the relief loop's table, and its Back entry leaves it.
#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "commands/OperationsMenu.h"
#include "commands/SelectionCopies.h"
#include "drawing/SelectionState.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "exchange/ExportAidsMenu.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/view/View.h"
#include "jobs/CamSortFixture.h"
#include "jobs/CamSortPreviewMenu.h"
#include "jobs/CamSortWorkspace.h"
#include "platform/Cp1252.h"
#include "relief_workspace/ReliefExchangeMenus.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "shell/CommandTable.h"
#include "shell/IconPanel.h"
#include "shell/MainLoop.h"
#include "shell/MenuBar.h"
#include "shell/MenuFile.h"
#include "shell/ProgramStart.h"
#include "support/ProgramRun.h"
#include "toolpath/LayerChoice.h"
#include "toolpath/LayerChooserDialog.h"
#include "toolpath/ToolTable.h"
#include "ui/MenuLists.h"
#include "ui/OwnButtons.h"

namespace quor {
namespace {

// ---- The list of codes still allowed to answer "not available" -----------------------------

struct TListed {
    std::string caption;
    std::string area;
    int line = 0;
};

std::string Trim(std::string s) {
    const std::size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    const std::size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Only the subsystems 15 to 22 may still owe a command: the provider ends
// in "subsystem n: " and the routine of that subsystem the command waits
// for. Empty when it does, else what is wrong.
std::string ProviderFault(const std::string& provider) {
    static const std::regex kProvider(R"(.*\bsubsystem (\d+): [a-zA-Z0-9].*[^ ]$)");
    std::smatch m;
    if (!std::regex_match(provider, m, kProvider)) return "names no \"subsystem n: routine\"";
    const int subsystem = std::stoi(m[1].str());
    if (subsystem < 15 || subsystem > 22) return "names subsystem " + m[1].str() + ", not one of 15 to 22";
    return "";
}

// A listed command, or entry (1-based) of the list a command opens; entry 0
// is the command itself.
using TListKey = std::pair<TCommandCode, int>;

// "code | caption | area" or "code.entry | caption | area" per line; '#'
// starts a comment line.
std::map<TListKey, TListed> ReadNotAvailableList() {
    std::map<TListKey, TListed> out;
    std::ifstream in(test::FixturePath("not-available.txt"));
    EXPECT_TRUE(in.good()) << "tests/fixtures/not-available.txt is missing";
    std::string l;
    int n = 0;
    while (std::getline(in, l)) {
        ++n;
        l = Trim(l);
        if (l.empty() || l[0] == '#') continue;
        std::vector<std::string> f;
        std::stringstream ss(l);
        for (std::string part; std::getline(ss, part, '|');) f.push_back(Trim(part));
        int code = 0, entry = 0;
        bool number = false;
        if (!f.empty()) {
            const int got = std::sscanf(f[0].c_str(), "%d.%d", &code, &entry);
            number = got == 1 ? std::to_string(code) == f[0]
                              : got == 2 && entry > 0 && std::to_string(code) + "." + std::to_string(entry) == f[0];
        }
        if (f.size() != 3 || !number || f[1].empty() || f[2].empty()) {
            ADD_FAILURE() << "not-available.txt line " << n << " is not \"code | caption | area\": " << l;
            continue;
        }
        const std::string fault = ProviderFault(f[2]);
        EXPECT_TRUE(fault.empty()) << "not-available.txt line " << n << " (" << f[0] << ") " << fault;
        const TListKey key{TCommandCode(code), entry};
        EXPECT_EQ(out.count(key), 0u) << "not-available.txt lists " << f[0] << " twice";
        out[key] = {f[1], f[2], n};
    }
    return out;
}

// ---- The walks -----------------------------------------------------------------------------

// How a walked entry reaches its command.
enum class Via : u8 {
    Loop,     // chosen through the menu loop: logged as chosen, run by the loop's table
    OwnList,  // an entry of an operation's own list: runs its row directly
    Entry,    // an entry of the list a command opens, in a round of that command
};

struct TWalked {
    TCommandCode code;
    std::string caption;
    std::string where;
    Via via = Via::Loop;
    int entry = 0;  // Via::Entry: the entry (1-based) and the command's round
    int round = 0;
    bool relief = false;  // clicked inside the relief workspace
};

struct TWalk {
    std::vector<TWalked> walked;
    std::vector<std::string> log;
    std::vector<int> barMissingAtPass;
    int passes = 0;
};

TWalk* Current = nullptr;
void (*OriginalReport)() = nullptr;
// A dry walk only records what it would click, and quits at once.
bool Dry = false;

void Finish(const std::string& script) { test::RunningBackend->AddScript((Dry ? "" : script) + "quit\n"); }

std::string WalkAt(i32 x, i32 y) { return std::to_string(x) + " " + std::to_string(y); }
std::string WalkClick(i32 x, i32 y) { return "move " + WalkAt(x, y) + "\nwait 20\nclick left " + WalkAt(x, y) + "\nwait 40\n"; }
std::pair<i32, i32> Mid(const TButtonRec& r) { return {(+r.left + +r.right) / 2, (+r.top + +r.bottom) / 2}; }
std::string WalkClick(const TButtonRec& r) { return WalkClick(Mid(r).first, Mid(r).second); }

void Add(TCommandCode code, std::string caption, std::string where, Via via = Via::Loop, bool relief = false) {
    Current->walked.push_back({code, std::move(caption), std::move(where), via, 0, 0, relief});
}

// A workspace entered from a list turns the menu bar off and is left only
// by the Back (9900) or Leave (9998) entry of its own menu set: command,
// then that set.
constexpr std::pair<TCommandCode, i16> kWorkspaceSets[] = {{9920, 20}, {9911, 11}, {9918, 18}, {9912, 12},
                                                           {9945, 45}, {9948, 48}, {9917, 17}, {9931, 31},
                                                           {3498, 19}, {9929, 29},
                                                           // The raster-photo workspace, and the photo menu's
                                                           // engravings that start inside it.
                                                           {9923, 23}, {1790, 23}, {1793, 23}, {1798, 23}};

// Clicks the Back or Leave entry of a workspace's menu set.
std::string LeaveWorkspace(i16 set) {
    const auto lines = ReadMenuRecord(set);
    for (int i = 0; i < kMenuRecordLines; ++i)
        if (lines[std::size_t(i)].Number() == 9900 || lines[std::size_t(i)].Number() == 9998)
            return WalkClick(RightColumnLeft + 40, MenuListRect.top + 17 * (i + 1) + 8);
    ADD_FAILURE() << "menu set " << set << " has no Back entry";
    return "";
}

// What a code clicked inside the relief workspace runs: the loop's own rows
// (back, menu switch) count as built.
bool ReliefCodeRuns(TCommandCode code) {
    const TReliefCommandRow* row = ReliefCommandRowOf(code);
    if (row == nullptr) return false;
    const TCommandHandler h = ReliefRowHandler(code);
    return (row->steps & kRowLoop) || (h != nullptr && h != CommandNotAvailable);
}

// A built command may open a window of its own: Esc leaves it (and is
// logged as a cancel on the next line when no window took it).
std::string AfterCommand(TCommandCode code, bool relief = false) {
    if (relief) {
        const TReliefCommandRow* row = ReliefCommandRowOf(code);
        const bool own = row != nullptr && (row->steps & kRowLoop);
        return ReliefCodeRuns(code) && !own ? "key Esc\nwait 40\n" : "";
    }
    const TCommandHandler h = CommandHandlerOf(code);
    if (h == nullptr || h == CommandNotAvailable) return "";
    // The settings menu: its first tab's dialog, then the tab box. The PDF
    // import: its file dialog, then its window.
    std::string after = code == 1092 || code == 3007 ? "key Esc\nwait 40\nkey Esc\nwait 40\n" : "key Esc\nwait 40\n";
    // The nesting checks the drawing for crossing contours first, polling
    // for Esc: the next click waits until that check is over.
    if (code == 663) after += "wait 3000\n";
    // The dental, raster-photo, projection and stamp lists go back on Esc
    // as on their Back entry: a second Esc (after the one for a window the
    // entry opened) leaves them.
    for (const auto& [c, set] : kWorkspaceSets)
        if (c == code)
            after += set == 19 || set == 23 || set == 29 || set == 31 ? "key Esc\nwait 40\n" : LeaveWorkspace(set);
    // The relief workspace's first set is the menu bar's: X leaves it.
    if (code == 9944) after += "key X\nwait 40\n";
    // The special-tools menu comes back after Esc; the right button ends it.
    if (code == 7944) after += "click right 600 500\nwait 40\n";
    // "New sign" starts with the save question over a drawing with data:
    // the mouse leaves the panel (no help tip grows over its tabs while the
    // box waits) and Esc answers it. Over an empty drawing that Esc leaves
    // the layout limits; then the text workspace (Esc hands B, its Back, to
    // the menu), the tool table and the export's layer dialog. Over a
    // drawing the rest falls on it, where set 9 has no key B.
    if (code == 37)
        after = "move 600 500\nwait 40\n" + after + "key Esc\nwait 40\nkey B\nwait 40\nkey Esc\nwait 40\nkey Esc\nwait 40\n";
    return after;
}

// Boxes answer at once (no to a question), so that the walk goes on.
i32 AnswerBox(std::string_view, std::string_view, u16 flags) { return (flags & 0x0F) == kMbYesNo ? kIdNo : kIdOk; }

// The menu bar's text: dark pixels along the titles.
int BarTextPixels() {
    const Image& s = test::RunningBackend->Screen();
    int n = 0;
    for (i32 y = 3; y < 16; ++y)
        for (i32 x = 8; x < std::min<i32>(MenuBarTextEnd(), s.w); ++x)
            if ((s.Row(y)[x] & 0xFFFFFF) == 0) ++n;
    return n;
}

// A small closed square near the middle of the view.
void SelectSquare() {
    f32 x = 0, y = 0;
    ScreenToWorld(500, 400, x, y);
    WriteVectorRecords(kSelectionFile, {{11, x, y, 0}, {10, x + 10, y, 0}, {10, x + 10, y + 10, 0},
                                        {10, x, y + 10, 0}, {10, x, y, 0}});
    SelectionPresent = 1;
}

// Every pass of the main loop reports the pending error first: the bar must
// show its titles there.
void CheckBarThenReport() {
    ++Current->passes;
    if (BarTextPixels() < 200) Current->barMissingAtPass.push_back(Current->passes);
    OriginalReport();
}

// The commands that work on the selection find one, as when the user
// selected before choosing them: without it an operation would only ask for
// a selection and never reach its row. The walk wraps their handlers.
std::array<TCommandHandler, 10000> gUnwrapped{};

void SelectThenRun() {
    SelectSquare();
    gUnwrapped[std::size_t(CurrentCommand)]();
}

void WrapSelectionCommands() {
    gUnwrapped.fill(nullptr);
    for (TCommandCode code = 1; code < kLeaveWorkspace; ++code) {
        const TCommandHandler h = CommandHandlerOf(code);
        if (h == nullptr || h == CommandNotAvailable) continue;
        const bool row = (h == OperationsDispatch && OperationNeedsSelection(code)) || h == DeleteCommand;
        if (!row && !IsSelectionCommand(code)) continue;
        gUnwrapped[std::size_t(code)] = h;
        RegisterCommandHandler(code, code, SelectThenRun);
    }
}

i32 BarItemX(int k) { return MenuBarItems[std::size_t(k)].x + 10; }

// The click on entry i of the menu list shown in the right column.
std::string ListEntryClick(int i) { return WalkClick(RightColumnLeft + 40, MenuListRect.top + 17 * (i + 1) + 8); }

// An operation's own list opens 32 pixels above the pointer, where the
// pointer chose the operation: entry k of it.
TButtonRec OwnListEntry(TMenuList& list, i32 x, i32 y, int k) {
    list.X = i16(x);
    list.Y = i16(y - 32);
    return LayoutMenuList(list, 21, 2, 0).entries[std::size_t(k)];
}

// The entries of the operations' own lists: the milling-path list of row 51
// and the 3D course list of row 707, opened from the list entry at (x, y).
std::string WalkOwnLists(TCommandCode code, const std::string& where, i32 x, i32 y, const std::string& open) {
    std::string script;
    if (code == 51) {
        for (std::size_t k = 0; k < kMillingPathRows.size(); ++k) {
            TMenuList list;
            BuildMillingPathList(list);
            const TCommandCode row = kMillingPathRows[k];
            Add(row, list.Captions[k].Str(), where + ", its list's entry " + std::to_string(k + 1), Via::OwnList);
            script += open + WalkClick(OwnListEntry(list, x, y, int(k))) + (OperationRow(row) ? "key Esc\nwait 40\n" : "");
        }
    } else if (code == 707) {
        // Entries 1 and 2 run the 3D course itself; entry 3 runs the ramp row.
        TMenuList list;
        std::array<ShortString<39>, 11> lines;
        BuildCourseList3D(list, lines);
        Add(kCourseRampRow, list.Captions[2].Str(), where + ", its list's entry 3", Via::OwnList);
        script += open + WalkClick(OwnListEntry(list, x, y, 2)) + "key Esc\nwait 40\n";
    }
    return script;
}

// The menu lists: each bar item's set, then each of its entries.
void WalkLists() {
    std::string script = "wait 2500\n";
    for (int k = 1; k <= 25; ++k) {
        const i16 barCode = MenuBarItems[std::size_t(k)].code;
        if (barCode < 9900) continue;
        const auto lines = ReadMenuRecord(i16(barCode - 9900));
        for (int i = 0; i < kMenuRecordLines; ++i) {
            const TCommandCode code = lines[std::size_t(i)].Number();
            const std::string caption = lines[std::size_t(i)].Caption(18);
            if (code == 0 || caption.empty()) continue;
            const std::string where = "list " + std::to_string(barCode - 9900) + " entry " + std::to_string(i);
            Add(code, caption, where);
            const std::string open = WalkClick(BarItemX(k), 10) + ListEntryClick(i);
            script += open + AfterCommand(code);
            script += WalkOwnLists(code, where, RightColumnLeft + 40, MenuListRect.top + 17 * (i + 1) + 8, open);
        }
    }
    Finish(script);
}

// The icon panel: each tab, then each icon of it (the selection commands
// are shown enabled: they find a selection when chosen).
void WalkPanel() {
    ShellServices.selectionPresent = [] { return true; };
    std::map<int, std::vector<TPanelEntry>> tabs;
    std::vector<int> tabSlots;
    for (int t = 1; t <= 5; ++t)
        if ((*PanelEntries)[t].code != 0) tabSlots.push_back(t);
    const i16 firstTab = (*PanelEntries)[tabSlots.front()].code;
    for (int t : tabSlots) {
        BuildIconPanel((*PanelEntries)[t].code, true);
        for (int s = 7; s <= kPanelSlots; ++s) tabs[t].push_back((*PanelEntries)[s]);
    }
    BuildIconPanel(firstTab, true);
    // Building a relief tab chose its workspace's command: nothing is chosen
    // before the first click.
    CurrentCommand = 0;
    CommandChosen = 0;
    std::string script = "wait 2500\n";
    for (int t : tabSlots) {
        // A Relief tab enters the relief workspace (or, inside it, switches
        // to its set); its Back entry, walked like the others, leaves it.
        const bool relief = (*PanelEntries)[t].code >= 44;
        int back = 0;
        for (int s = 7; s <= kPanelSlots; ++s) {
            const TPanelEntry& e = tabs[t][std::size_t(s - 7)];
            if (e.code == 0) continue;
            const TCommandCode code = TCommandCode(e.code < 0 ? -e.code : e.code);
            if (relief && code == 9900) back = s;
            Add(code, e.caption.Str(), "tab " + std::to_string(t) + " slot " + std::to_string(s), Via::Loop, relief);
            script += WalkClick(PanelSlots[std::size_t(t - 1)]) + WalkClick(PanelSlots[std::size_t(s - 1)]) +
                      AfterCommand(code, relief);
        }
        if (relief) {
            EXPECT_NE(back, 0) << "relief tab " << t << " has no Back entry";
            if (back != 0) script += WalkClick(PanelSlots[std::size_t(t - 1)]) + WalkClick(PanelSlots[std::size_t(back - 1)]);
        }
    }
    Finish(script);
}

// The tool bar of the drawing workspace: what a left click on each button
// chooses. The help button (help mode) and the select button (the select
// state) choose no command.
struct TToolBarButton {
    const char* name;
    const TButtonRec* rec;
    TCommandCode code;
};

std::vector<TToolBarButton> ToolBarLayout() {
    static const TButtonRec corner = ButtonRec(1, ScreenWidth - 50, 0, ScreenWidth - 25, 25);
    return {
        {"layer", &StatusButtons[0], 7926},          {"view normal", &StatusButtons[2], 1105},
        {"zoom out", &StatusButtons[3], 1106},       {"zoom in", &StatusButtons[4], 1107},
        {"start point", &StatusButtons[5], 40},      {"milling track", &StatusButtons[7], 1306},
        {"volume view", &StatusButtons[8], 1841},    {"grid view", &StatusButtons[9], 1840},
        {"undo", &ToolBarButtons[kTbUndo], 632},     {"redo", &ToolBarButtons[kTbRedo], 636},
        {"save", &ToolBarButtons[kTbSave], 3113},    {"printer", &ToolBarButtons[kTbPrinter], 3232},
        {"export", &ToolBarButtons[kTbExport], 3189}, {"background", &ToolBarButtons[kTbBackground], 1113},
        {"select", &ToolBarButtons[kTbSelect], 1110}, {"pan", &ToolBarButtons[kTbPan], 1112},
        {"show all", &ToolBarButtons[kTbShowAll], 1111}, {"new view", &ToolBarButtons[kTbNewView], 1102},
        {"parameter", &ToolBarButtons[kTbParameter], 1092}, {"title corner", &corner, 945},
    };
}

bool Shown(const TButtonRec& r) { return r.right > r.left && r.bottom > r.top && r.right <= ScreenWidth; }

void WalkToolBar() {
    std::string script = "wait 2500\n";
    for (const TToolBarButton& b : ToolBarLayout()) {
        if (!Shown(*b.rec)) continue;
        // The caption the program gives the command where no menu shows it.
        const std::string text = NotAvailableText(b.code);
        Add(b.code, text.substr(0, text.rfind(": ")), std::string("tool bar ") + b.name);
        script += WalkClick(*b.rec) + AfterCommand(b.code);
    }
    // Every button the bar shows is walked, but help and select: they choose
    // no command.
    const std::vector<TToolBarButton> layout = ToolBarLayout();
    auto walked = [&](const TButtonRec& r) {
        return std::any_of(layout.begin(), layout.end(), [&](const TToolBarButton& b) { return b.rec == &r; });
    };
    for (int i = 0; i < kStatusButtons; ++i)
        EXPECT_TRUE(i == 6 || !Shown(StatusButtons[i]) || walked(StatusButtons[i])) << "status button " << i;
    for (int i = 0; i < kToolBarIcons; ++i)
        EXPECT_TRUE(i == kTbHelp || !Shown(ToolBarButtons[i]) || walked(ToolBarButtons[i])) << kToolBarIconNames[i];
    Finish(script);
}

// ---- The lists that commands open ---------------------------------------------------------

// The export aids (3193: the export's layer choice confirmed, then the
// aids' list at the right of the view) and the job preview (3412 of the
// CAM-sort workspace, its list at the right edge): each entry in a round of
// its own, the command chosen anew for each. Their entries answer under
// the code that is current (the command's own, or one an entry sets), so
// the walk writes a line into the log as each round's command starts, and
// what the log holds up to the next such line is the entry's.
constexpr TCommandCode kAidsCode = 3193, kCamSortCode = 9918, kPreviewCode = 3412;
constexpr int kAidsEntries = 14;

std::map<TCommandCode, TCommandHandler> gRoundHandler;
std::map<TCommandCode, int> gRounds;

// The mark of a round; the log may add to its line (an Esc marks it
// aborted), so it ends in a character of its own.
std::string RoundMark(TCommandCode code, int round) {
    return "menu walk: " + std::to_string(code) + " round " + std::to_string(round) + ";";
}

// A press held for a few polls: the layer choice's buttons take the press
// and the release apart.
std::string WalkTap(std::pair<i32, i32> at) {
    const std::string p = WalkAt(at.first, at.second);
    return "move " + p + "\nwait 20\ndown left " + p + "\npolls 3\nup left " + p + "\nwait 100\n";
}

// The job preview builds its job from the objects of the CAM-sort work
// file: one placed part, as the user would have gathered it.
void PlaceCamSortPart() {
    test::TCsBlock b;
    b.tool = "Mill";
    b.path = test::CsSquare(0, 0, 20);
    const test::CsRecs part = test::CsObject("PART", 40, 40, {b});
    WriteVectorRecords(kCamSortFile, part);
}

void StartRound() {
    const TCommandCode code = CurrentCommand;
    LogCommand(0, RoundMark(code, ++gRounds[code]));
    if (code == kPreviewCode) PlaceCamSortPart();
    gRoundHandler[code]();
}

// Where a bar item's list holds the code: item and line.
bool FindInBarLists(TCommandCode code, int& item, int& line) {
    for (int k = 1; k <= 25; ++k) {
        const i16 barCode = MenuBarItems[std::size_t(k)].code;
        if (barCode < 9900) continue;
        const auto lines = ReadMenuRecord(i16(barCode - 9900));
        for (int i = 0; i < kMenuRecordLines; ++i)
            if (lines[std::size_t(i)].Number() == code && !lines[std::size_t(i)].Caption(18).empty()) {
                item = k;
                line = i;
                return true;
            }
    }
    ADD_FAILURE() << "no menu list holds " << code;
    return false;
}

// What closes the window an aids entry opens (none: the two 3D views,
// which are not there yet).
std::string AfterAidsEntry(int k) { return k == 10 || k == 11 ? "" : "key Esc\nwait 60\n"; }

// The relief import menu's rows that wait for other subsystems' readers
// (3308 rows 2, 3 and 5 to 12), in the relief workspace entered from the
// workspaces' list: the import menu chosen from the workspace's file set,
// then the row, each in a round of its own. Their captions as the menu
// shows them, in UTF-8 as the list file is written.
constexpr TCommandCode kReliefFileCode = 9945, kReliefImportCode = 3308;
constexpr i16 kReliefFileSet = 45;
constexpr int kReliefImportSeamRows[] = {2, 3, 5, 6, 7, 8, 9, 10, 11, 12};

std::string WalkReliefImportRows() {
    const auto set = ReadMenuRecord(kReliefFileSet);
    int importLine = -1;
    for (int i = 0; i < kMenuRecordLines; ++i)
        if (set[std::size_t(i)].Number() == kReliefImportCode) importLine = i;
    EXPECT_GE(importLine, 0) << "the relief file set has no import menu";
    int item = 0, line = 0;
    if (importLine < 0 || !FindInBarLists(kReliefFileCode, item, line)) return "";
    gRoundHandler[kReliefImportCode] = ReliefWorkspaceHandlerOf(kReliefImportCode);
    RegisterReliefWorkspaceCommand(kReliefImportCode, kReliefImportCode, StartRound);
    // The menu opens 32 pixels above the click on its list entry.
    const i16 keepX = MouseX, keepY = MouseY;
    MouseX = i16(RightColumnLeft + 40);
    MouseY = i16(MenuListRect.top + 17 * (importLine + 1) + 8);
    TMenuList menu;
    BuildReliefImportMenu(menu, false);
    const TMenuListLayout lay = LayoutMenuList(menu, 21, 2, 0);
    MouseX = keepX;
    MouseY = keepY;
    std::string script = WalkClick(BarItemX(item), 10) + ListEntryClick(line) + "wait 500\n";
    int round = 0;
    for (const int k : kReliefImportSeamRows) {
        Current->walked.push_back({kReliefImportCode, Cp1252ToUtf8(menu.Captions[std::size_t(k - 1)].Str()),
                                   "relief import menu entry " + std::to_string(k), Via::Entry, k, ++round});
        script += ListEntryClick(importLine) + "wait 300\n" + WalkClick(lay.entries[std::size_t(k - 1)]) + "wait 300\n";
        // The support-point rows open their file dialog: Esc closes it.
        script += "key Esc\nwait 300\n";
    }
    return script + LeaveWorkspace(kReliefFileSet);
}

// The volume view (1841, the tool bar's volume button) over the square of
// layer 0 milled by tool 0, each round by keys with the pointer off the
// list that opens where it stands: round 1 computes in the default display
// (the lit surface, its turning ended with the right button, Esc leaves
// it); rounds 2 to 7 switch the display to the relief and take entry k - 1
// of its display list (palette, zoom, cursor height, sections, 3D view,
// save), then close what it opened and the list. The palette's Esc is
// followed by a redraw of the lit relief that asks, on an Esc, whether to
// stop (the walk answers no): the list's Esc waits until it is drawn.
constexpr TCommandCode kVolumeCode = 1841;
constexpr int kVolumeDisplayEntries = 6;

std::string VolumeKeys(int entry, std::pair<i32, i32> away) {
    std::string s = "move " + WalkAt(away.first, away.second) + "\nwait 40\n";
    for (int k = 0; k < entry; ++k) s += "key Down\nwait 20\n";
    return s + "key Enter\nwait 300\n";
}

std::string WalkVolumeView() {
    if (!Shown(StatusButtons[8])) {
        ADD_FAILURE() << "the tool bar shows no volume button";
        return "";
    }
    gRoundHandler[kVolumeCode] = CommandHandlerOf(kVolumeCode);
    RegisterCommandHandler(kVolumeCode, kVolumeCode, StartRound);
    const std::pair<i32, i32> centre{(ViewLeft + ViewRight) / 2, (ViewTop + ViewBottom) / 2};
    const std::pair<i32, i32> corner{ViewLeft + 60, ViewBottom - 60};
    const std::string right = "click right " + WalkAt(centre.first, centre.second) + "\nwait 300\n";
    std::string script;
    int round = 0;
    Current->walked.push_back({kVolumeCode, "Surf", "volume view, default display", Via::Entry, 4, ++round});
    script += WalkClick(StatusButtons[8]) + "wait 300\n" + VolumeKeys(4, centre) + "wait 2000\n" + right +
              "key Esc\nwait 800\n";
    for (int k = 1; k <= kVolumeDisplayEntries; ++k) {
        Current->walked.push_back({kVolumeCode, "Relief", "volume view, display entry " + std::to_string(k),
                                   Via::Entry, 4, ++round});
        const std::string close = k == 5   ? "wait 2000\n" + right + "key Esc\nwait 800\n"
                                  : k == 1 ? "key Esc\nwait 3000\n"
                                           : "key Esc\nwait 300\n";
        script += WalkClick(StatusButtons[8]) + "wait 300\n" + VolumeKeys(3, centre) + VolumeKeys(4, corner) +
                  "wait 2000\n" + VolumeKeys(k, centre) + close + "key Esc\nwait 500\nkey Esc\nwait 100\n";
    }
    return script;
}

void WalkEntryLists() {
    // A drawing to export: a square on layer 0, the layer chosen.
    LayerCount = 0;
    CurrentLayer = 0;
    WriteVectorRecords(LayerTmpName(0), {{11, 20, 20, 0}, {10, 120, 20, 0}, {10, 120, 90, 0}, {10, 20, 90, 0},
                                         {10, 20, 20, 0}});
    CountAllLayerRecords();
    TToolRecord t{};
    GetTool(t, 0);
    t.WSt = 3;
    // A ball that mills the square in the volume view.
    t.FrK = 1.0f;
    t.SnR = 1.0f;
    t.FEt = 0.5f;
    PutTool(t, 0);
    TLayerChoiceFlags flags{};
    flags.flag[0] = 1;
    WriteParamRecord(kExportLayerChoiceRecord, flags.flag, kMaxLayers);
    gRounds.clear();
    for (TCommandCode code : {kAidsCode}) {
        gRoundHandler[code] = CommandHandlerOf(code);
        RegisterCommandHandler(code, code, StartRound);
    }
    gRoundHandler[kPreviewCode] = CamSortHandlerOf(kPreviewCode);
    RegisterCamSortCommand(kPreviewCode, kPreviewCode, StartRound);

    std::string script = "wait 2500\n";
    int item = 0, line = 0;
    // The export aids.
    if (FindInBarLists(kAidsCode, item, line)) {
        const TLayerChoiceLayout chooser = LayoutLayerChoice(7, LayerCount, 4, ScreenWidth, ScreenHeight);
        const std::pair<i32, i32> action = Mid(chooser.actionButton);
        const i16 keepY = MouseY;
        MouseY = i16(action.second);
        TMenuList aids;
        BuildExportAidsMenu(aids);
        const TMenuListLayout lay = LayoutMenuList(aids, 21, 2, 0);
        MouseY = keepY;
        for (int k = 1; k <= kAidsEntries; ++k) {
            Current->walked.push_back({kAidsCode, aids.Captions[std::size_t(k - 1)].Str(),
                                       "export aids entry " + std::to_string(k), Via::Entry, k, k});
            script += WalkClick(BarItemX(item), 10) + ListEntryClick(line) + "wait 300\n" + WalkTap(action) +
                      "wait 600\n" + WalkClick(lay.entries[std::size_t(k - 1)]) + "wait 300\n" + AfterAidsEntry(k) +
                      "key Esc\nwait 100\nkey Esc\nwait 60\n";
        }
    }
    // The job preview, in the CAM-sort workspace: entries 7 and 8 end it.
    const auto camSort = ReadMenuRecord(kCamSortMenuSet);
    int previewLine = -1;
    for (int i = 0; i < kMenuRecordLines; ++i)
        if (camSort[std::size_t(i)].Number() == kPreviewCode) previewLine = i;
    EXPECT_GE(previewLine, 0) << "the CAM-sort menu has no job preview";
    if (previewLine >= 0 && FindInBarLists(kCamSortCode, item, line)) {
        script += WalkClick(BarItemX(item), 10) + ListEntryClick(line) + "wait 500\n";
        TMenuList preview;
        BuildJobPreviewMenu(preview);
        const TMenuListLayout lay = LayoutMenuList(preview, 21, 2, 0);
        for (int k = 1; k <= kJobPreviewEntries; ++k) {
            Current->walked.push_back({kPreviewCode, preview.Captions[std::size_t(k - 1)].Str(),
                                       "job preview entry " + std::to_string(k), Via::Entry, k, k});
            // Entry 1 opens nothing; 3 and 4 the 3D view's turning dialog and
            // its Z level, which Esc leaves; the others a window Esc leaves.
            const std::string after = k == 1 ? "" : k == 3 || k == 4 ? "key Esc\nwait 100\nkey Esc\nwait 100\n"
                                                                     : "key Esc\nwait 60\n";
            script += ListEntryClick(previewLine) + "wait 500\n" + WalkClick(lay.entries[std::size_t(k - 1)]) +
                      "wait 300\n" + after + (k <= 6 ? "key Esc\nwait 100\n" : "");
        }
        script += LeaveWorkspace(kCamSortMenuSet);
    }
    script += WalkReliefImportRows();
    script += WalkVolumeView();
    Finish(script);
}

// ---- The checks ----------------------------------------------------------------------------

std::string Key(TCommandCode code) {
    char key[16];
    std::snprintf(key, sizeof key, "#%04d : ", int(code));
    return key;
}

// The captions of the code's "not available yet" lines in the log.
// "#code : caption: not available yet", an Esc that nothing took may follow.
std::set<std::string> NotAvailableCaptions(const std::vector<std::string>& log, TCommandCode code) {
    const std::string key = Key(code), na = ": not available yet";
    std::set<std::string> out;
    for (const std::string& l : log) {
        const std::size_t at = l.find(na);
        if (l.rfind(key, 0) == 0 && at != std::string::npos && at >= key.size())
            out.insert(l.substr(key.size(), at - key.size()));
    }
    return out;
}

bool SaysNotAvailable(const std::vector<std::string>& log, TCommandCode code) {
    return !NotAvailableCaptions(log, code).empty();
}

// The log lines of a command's round: behind its mark up to the next mark
// of any round; none when the round never started.
std::vector<std::string> RoundLines(const std::vector<std::string>& log, TCommandCode code, int round, bool& started) {
    const std::string mark = Key(0) + RoundMark(code, round);
    std::vector<std::string> out;
    started = false;
    for (const std::string& l : log) {
        if (l.rfind(Key(0) + "menu walk: ", 0) == 0) {
            if (started) break;
            started = l.rfind(mark, 0) == 0;
            continue;
        }
        if (started) out.push_back(l);
    }
    return out;
}

enum class Kind : u8 { Lists, Panel, ToolBar, EntryLists };

class MenuWalk : public test::ProgramRun {
protected:
    static std::map<Kind, TWalk>& Walks() {
        static std::map<Kind, TWalk> walks;
        return walks;
    }

    // Runs a walk once per test program.
    const TWalk& Walked(Kind kind) {
        auto& walks = Walks();
        if (auto it = walks.find(kind); it != walks.end()) return it->second;
        return Run(kind, walks[kind], false);
    }

    TWalk& Run(Kind kind, TWalk& w, bool dry) {
        Dry = dry;
        static void (*Walker)() = nullptr;
        Walker = kind == Kind::Lists   ? WalkLists
                 : kind == Kind::Panel ? WalkPanel
                 : kind == Kind::ToolBar ? WalkToolBar
                                         : WalkEntryLists;
        WriteParams(kind == Kind::Panel ? 2 : 1, 0);
        std::remove(RunPath("MENUREC.TXT").c_str());
        Current = &w;
        ShellServices.startWindow = [] {
            WrapSelectionCommands();
            Walker();
        };
        OriginalReport = ShellServices.reportCamError;
        ShellServices.reportCamError = CheckBarThenReport;
        EXPECT_EQ(ProgramRun::Run("", [] {
            TMessageBoxHooks h = GetMessageBoxHooks();
            h.show = AnswerBox;
            SetMessageBoxHooks(h);
        }, false), kExitQuitMessage);
        Current = nullptr;
        Dry = false;
        ShellServices = saved_;
        w.log = LogLines();
        EXPECT_FALSE(w.walked.empty());
        return w;
    }

    // Each walked code: on the list it answers "not available yet"; off the
    // list it runs.
    void Check(Kind kind) {
        const TWalk& w = Walked(kind);
        const auto listed = ReadNotAvailableList();
        for (const TWalked& e : w.walked) {
            SCOPED_TRACE(e.where + ": " + std::to_string(e.code) + " " + e.caption);
            if (e.via == Via::Entry) {
                bool started = false;
                const std::vector<std::string> lines = RoundLines(w.log, e.code, e.round, started);
                EXPECT_TRUE(started) << "the round's command never started";
                const bool said = std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
                    return l.find(": not available yet") != std::string::npos;
                });
                if (listed.count({e.code, e.entry}))
                    EXPECT_TRUE(said) << "it runs now: remove its line from tests/fixtures/not-available.txt";
                else
                    EXPECT_FALSE(said) << "an entry was dropped: it answers \"not available yet\" but is not on "
                                          "tests/fixtures/not-available.txt";
                continue;
            }
            const bool said = SaysNotAvailable(w.log, e.code);
            if (listed.count({e.code, 0})) {
                EXPECT_TRUE(said) << "it runs now: remove its line from tests/fixtures/not-available.txt";
            } else {
                EXPECT_FALSE(said) << "a command was dropped: it answers \"not available yet\" but is not on "
                                      "tests/fixtures/not-available.txt";
                if (e.relief) {
                    EXPECT_TRUE(ReliefCodeRuns(e.code)) << "no row of the relief loop runs it";
                } else if (e.via == Via::Loop) {
                    const TCommandHandler h = CommandHandlerOf(e.code);
                    EXPECT_TRUE(h != nullptr && h != CommandNotAvailable) << "no routine runs it";
                } else {
                    EXPECT_NE(OperationRow(e.code), nullptr) << "no row runs it";
                }
            }
            if (e.via == Via::Loop) {
                const std::string key = Key(e.code);
                const bool chosen =
                    std::any_of(w.log.begin(), w.log.end(), [&](const std::string& l) { return l.rfind(key, 0) == 0; });
                EXPECT_TRUE(chosen) << "the click chose nothing";
            }
        }
        EXPECT_TRUE(w.barMissingAtPass.empty()) << "menu bar titles missing at pass " << w.barMissingAtPass.front()
                                                << " of " << w.passes;
    }
};

TEST_F(MenuWalk, EveryMenuListEntryRunsOrIsListedAsNotAvailable) {
    Check(Kind::Lists);
    // 3193 is the export aids menu, captioned by what it is; the output
    // commands of the relief and photo workspaces are not on the I/O menu.
    bool exportAids = false;
    for (const TWalked& w : Walked(Kind::Lists).walked) {
        if (w.code == 3193) exportAids = w.caption == "Export aids";
        if (w.where.rfind("list 3 ", 0) == 0) {
            EXPECT_TRUE(w.code != 9926 && w.code != 9927) << w.where;
        }
    }
    EXPECT_TRUE(exportAids);
}

TEST_F(MenuWalk, EveryIconPanelEntryRunsOrIsListedAsNotAvailable) {
    Check(Kind::Panel);
    // The Relief tabs' icons were clicked inside the relief workspace, and
    // its Back entry left it.
    const TWalk& w = Walked(Kind::Panel);
    EXPECT_TRUE(std::any_of(w.walked.begin(), w.walked.end(), [](const TWalked& e) { return e.relief; }));
    EXPECT_TRUE(std::any_of(w.log.begin(), w.log.end(), [](const std::string& l) { return l.rfind("#9900 : ", 0) == 0; }));
}

TEST_F(MenuWalk, EveryToolBarButtonRunsOrIsListedAsNotAvailable) { Check(Kind::ToolBar); }

TEST_F(MenuWalk, EveryExportAidsAndJobPreviewEntryRunsOrIsListedAsNotAvailable) { Check(Kind::EntryLists); }

// The list holds only commands of the subsystems 15 to 22, each line with
// the routine it waits for; the list itself is read by every walk.
TEST(NotAvailableList, EveryLineNamesASubsystemOf15To22AndTheRoutine) {
    const struct {
        const char* provider;
        bool ok;
    } cases[] = {
        {"relief workspace, row 1751, subsystem 15: relief open and save commands", true},
        {"projection workspace 31, subsystem 20: projection workspace", true},
        {"extras, subsystem 22: extras menu", true},
        {"the drawing workspace dispatches no such command (subsystem 4)", false},
        {"layout functions, subsystem 3: layout functions", false},
        {"spline edit, subsystem 5: spline edit", false},
        {"relief workspace, subsystem 23: relief workspace loop", false},
        {"relief workspace, subsystem 16", false},
        {"relief workspace, subsystem 16: ", false},
        {"relief workspace, subsystem 16, relief workspace loop", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ProviderFault(c.provider).empty(), c.ok) << c.provider;
    EXPECT_FALSE(ReadNotAvailableList().empty());
}

// A listed code must still be reached by a walk, under a caption the menus
// show it by. Dry walks: the program only starts and the walks list what
// they would click.
TEST_F(MenuWalk, EveryListedCodeIsStillReached) {
    std::map<TListKey, std::set<std::string>> reached;
    for (Kind k : {Kind::Lists, Kind::Panel, Kind::ToolBar, Kind::EntryLists}) {
        TWalk w;
        for (const TWalked& e : Run(k, w, true).walked) reached[{e.code, e.entry}].insert(e.caption);
    }
    for (const auto& [key, l] : ReadNotAvailableList()) {
        SCOPED_TRACE("not-available.txt line " + std::to_string(l.line) + ": " + std::to_string(key.first) +
                     (key.second ? "." + std::to_string(key.second) : std::string()));
        const auto it = reached.find(key);
        if (it == reached.end()) {
            ADD_FAILURE() << "no menu, panel, tool bar or operation list reaches it any more: remove its line";
            continue;
        }
        EXPECT_TRUE(it->second.count(l.caption)) << "its line says \"" << l.caption << "\", the menus \""
                                                 << *it->second.begin() << "\"";
    }
}

}  // namespace
}  // namespace quor
