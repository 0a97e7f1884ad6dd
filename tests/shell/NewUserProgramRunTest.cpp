// What a new user meets in the first hour, each in a scripted run of the
// whole program: Save as with one click on Save after typing a name lands
// in the user's documents folder, and the program's own files are refused;
// a typed point that is no point is refused with a message and never
// replaced by the pointer; an import entry that is not built keeps its line
// on the screen.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "drawing/DrawingFixture.h"
#include "drawing/SelectionState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/ScreenAreas.h"
#include "platform/ImageFiles.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "ui/FileDialog.h"

namespace quor {
namespace {

using test::ReadRecords;
using test::Records;
using test::ScriptAt;
using test::WriteRecords;

std::string gNewUserRunDir;
std::string gNewUserScript;  // the script after the start, built in the run
std::vector<Records> gNewUserProbes;

// The layer as the user sees it: the mouse into the menus moves the contour
// just drawn into the selection.
void ProbeNewUserLayer() {
    Records r = ReadRecords(gNewUserRunDir + "Layer0.TMP");
    if (SelectionPresent) {
        const Records sel = ReadRecords(gNewUserRunDir + "VekAR1.TMP");
        r.insert(r.end(), sel.begin(), sel.end());
    }
    gNewUserProbes.push_back(r);
}

// A single click: pressed and released 30 ms later, as a hand does.
std::string Click(const TButtonRec& r) {
    return "click left " + ScriptAt((r.left + r.right) / 2, (r.top + r.bottom) / 2) + "\nwait 300\n";
}

class NewUserRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gNewUserRunDir = RunPath("");
        gNewUserProbes.clear();
        gNewUserScript.clear();
        RegisterCommandHandler(3011, 3011, ProbeNewUserLayer);
    }
    void TearDown() override {
        RegisterCommandHandler(3011, 3011, nullptr);
        ProgramRun::TearDown();
    }
};

// ---- Saving -----------------------------------------------------------------------

void ArrangeSaving() {
    WriteRecords("Layer0.TMP", {MakeRecord(11, 0, 0), MakeRecord(10, 40, 0), MakeRecord(10, 40, 20)});
    CountAllLayerRecords();
    const TFileDialogLayout L = FileDialogLayout();
    std::string s = "wait 2500\n";
    // Save as: a name typed into the field, then one click on Save.
    s += "key Alt+F\nwait 80\nkey A\nwait 500\npng save-as.png\n";
    s += Click(L.nameField) + "text door\nwait 50\n" + Click(L.ok) + "wait 500\n";
    // Save as again, onto the program's own menu file, typed with slashes:
    // refused with a box, the dialog stays and is cancelled.
    s += "key Alt+F\nwait 80\nkey A\nwait 500\n";
    s += Click(L.nameField) + "key Ctrl+A\ntext " + gNewUserRunDir + "QUOR.TXT\nwait 50\n" + Click(L.ok);
    s += "answer ok\nwait 300\n" + Click(L.cancel) + "wait 300\n";
    ASSERT_TRUE(test::RunningBackend->AddScript(s + "quit\n"));
}

TEST_F(NewUserRun, SaveAsTakesTheFirstClickStartsInTheUsersFolderAndRefusesTheProgramsFiles) {
    const std::string home = RunPath("home");
    ASSERT_EQ(::mkdir(home.c_str(), 0755), 0);
    ::setenv("HOME", home.c_str(), 1);
    const std::string menuFile = ReadAll(RunPath("QUOR.TXT"));
    ShellServices.startWindow = ArrangeSaving;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    EXPECT_TRUE(Exists(home + "/door.SLD")) << "one click on Save after typing the name saves, in the home folder";
    EXPECT_FALSE(Exists(RunPath("door.SLD")));
    EXPECT_EQ(ReadAll(RunPath("QUOR.TXT")), menuFile);
    EXPECT_TRUE(Exists(RunPath("save-as.png")));
}

// ---- Typed points -----------------------------------------------------------------

void ArrangeTypedPoints() {
    std::string s = "wait 2500\nmove 700 500\nwait 50\n";
    // Rectangle XY: the first corner typed; "abc" for the size is refused
    // with a box, so are three numbers (one of them huge) and a size beyond
    // reach; then the size typed properly.
    s += "key Alt+D\nwait 80\nkey T\nwait 200\ntext 0 0\nwait 50\nkey Enter\nwait 200\n";
    s += "text abc\nwait 50\nkey Enter\nanswer ok\nwait 200\npng refused.png\n";
    s += "text 1e300 99999999999999999999\nwait 50\nkey Enter\nanswer ok\nwait 200\n";
    s += "text 5 2000000\nwait 50\nkey Enter\nanswer ok\nwait 200\n";
    s += "text 30 20\nwait 50\nkey Enter\nwait 300\n" + test::kToMenus + test::kProbeWait100;
    // The same command, "abc" refused and then given up with Esc: no record.
    s += "key Alt+D\nwait 80\nkey T\nwait 200\ntext 50 50\nwait 50\nkey Enter\nwait 200\n";
    s += "text abc\nwait 50\nkey Enter\nanswer ok\nwait 200\nkey Esc\nwait 300\n" + test::kToMenus +
         test::kProbeWait100;
    ASSERT_TRUE(test::RunningBackend->AddScript(s + "quit\n"));
}

TEST_F(NewUserRun, TypedPointsThatAreNoPointsAreRefusedNeverReplacedByThePointer) {
    ShellServices.startWindow = ArrangeTypedPoints;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gNewUserProbes.size(), 2u);
    const Records& drawn = gNewUserProbes[0];
    ASSERT_FALSE(drawn.empty());
    for (const TVectorRecord& r : drawn) {
        if (r.kind != 10 && r.kind != 11) continue;
        const f32 x = r.x, y = r.y;
        EXPECT_TRUE(x == 0.0f || x == 30.0f) << x;
        EXPECT_TRUE(y == 0.0f || y == 20.0f) << y;
    }
    EXPECT_EQ(gNewUserProbes[1].size(), drawn.size()) << "the refused, then cancelled, rectangle wrote nothing";
}

// ---- Keys in pull-down menus -----------------------------------------------------

TEST_F(NewUserRun, PullDownKeysWorkWhereverThePointerIs) {
    WriteParams(2, 0);  // pull-down menus
    // Open drawing (the probe) three ways with the pointer away from the
    // menus: its hot key, Down to it and Enter; then with the pointer left
    // on the menu bar Esc closes the pull-down for good, and the hot key
    // works again after it.
    const std::string open = "key Alt+F\nwait 200\n";
    std::string s = "wait 2500\nmove 700 500\nwait 50\n";
    s += open + "key O\nwait 300\n";
    s += open + "key Down\nwait 50\nkey Down\nwait 50\nkey Down\nwait 50\nkey Enter\nwait 300\n";
    s += "move 12 8\nwait 50\n" + open + "key Esc\nwait 300\nmove 700 500\nwait 300\n";
    s += open + "key O\nwait 300\n";
    EXPECT_EQ(Run(s), kExitQuitMessage);
    EXPECT_EQ(gNewUserProbes.size(), 3u);
}

// ---- Entries not built yet ---------------------------------------------------------

// The top strip of a PNG as its pixels.
std::vector<u32> TopStrip(const std::string& png) {
    Image im;
    if (!LoadPng(png, im)) return {};
    std::vector<u32> px;
    for (i32 y = 0; y < TopStripHeight && y < im.h; ++y)
        for (i32 x = 0; x < im.w; ++x) px.push_back(im.At(x, y));
    return px;
}

TEST_F(NewUserRun, AnEntryNotBuiltShowsItsLineOnTheScreen) {
    // An entry not built yet (the first of the not-available list, from the
    // Import formats menu, the Import / Export list or the Photo menu): its
    // line stays in the top strip.
    struct Entry {
        const char* code;
        const char* menu;
        char key;
    };
    const Entry entries[] = {{"3017", "Alt+I", 'M'}, {"3029", "Alt+I", 'Z'}, {"3030", "Alt+I", 'H'},
                             {"3019", "Alt+I", 'C'}, {"3021", "Alt+I", 'L'}, {"3093", "Alt+O", 'L'},
                             {"1790", "Alt+H", 'C'}};
    const std::string list = ReadAll(test::FixturePath("not-available.txt"));
    const Entry* pick = nullptr;
    for (const Entry& e : entries)
        if (!pick && list.find("\n" + std::string(e.code) + " |") != std::string::npos) pick = &e;
    if (!pick) GTEST_SKIP() << "every such entry is built";
    const int code = Run("wait 2500\nmove 700 500\nwait 50\npng before.png\nkey " + std::string(pick->menu) +
                         "\nwait 100\npng menu.png\nkey " + std::string(1, pick->key) +
                         "\nwait 300\nmove 700 500\nwait 100\npng after.png\n");
    EXPECT_EQ(code, kExitQuitMessage);
    EXPECT_TRUE(LogHas("#" + std::string(pick->code) + " : ", "not available"));
    const std::vector<u32> menu = TopStrip(RunPath("menu.png")), after = TopStrip(RunPath("after.png"));
    ASSERT_FALSE(menu.empty());
    EXPECT_NE(menu, after) << "the strip shows the line, not the tool bar again";
}

}  // namespace
}  // namespace quor
