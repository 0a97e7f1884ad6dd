// The help and info menu, the information screen and the start window in
// scripted runs of the whole program.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "platform/ImageFiles.h"
#include "shell/HelpInfoMenu.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "shell/StartWindow.h"
#include "support/ChildProcess.h"
#include "support/ProgramRun.h"
#include "ui/MenuLists.h"

namespace quor {
namespace {

class HelpMenuRun : public test::ProgramRun {
protected:
    u8 StartByte() {
        const std::string par = ReadAll(RunPath("QUOR.PAR"));
        return u8(par.at(std::size_t(ParamRecordOffset(0) + kStartWindowByte)));
    }
    Image Load(const std::string& name) {
        Image img;
        EXPECT_TRUE(LoadPng(RunPath(name), img)) << name;
        return img;
    }
    // A click on entry k (1-based) of the help menu, which opens at the
    // cursor (its entries 216 pixels right of it, 21 pixels apart); the menu
    // opens again where the click left the cursor.
    std::string ClickEntry(int k) {
        cx_ = i16(cx_ + 216);
        cy_ = i16(cy_ + 5 + 21 * (k - 1));
        const std::string at = std::to_string(cx_) + " " + std::to_string(cy_);
        return "move " + at + "\nwait 50\nclick left " + at + "\nwait 300\n";
    }
    static constexpr const char* kOpenHelpMenu = "move 400 300\nwait 50\nkey Alt+L\nwait 50\nkey H\nwait 300\n";
    i16 cx_ = 400, cy_ = 300;
};

// Choice rows of the start window on the 1280 x 1024 screen.
constexpr const char* kChoice1 = "click left 600 380\n";
constexpr const char* kChoice6 = "click left 600 630\n";

TEST_F(HelpMenuRun, AFreshStartShowsTheStartWindowUntilChoiceSixSwitchesItOff) {
    ASSERT_EQ(Run("wait 3000\npng " + RunPath("start.png") + "\n" + kChoice6 + "wait 300\npng " + RunPath("after.png") +
                  "\n"),
              kExitQuitMessage);
    EXPECT_EQ(StartChoice, 6);
    EXPECT_EQ(StartByte() & kStartWindowBit, 0);
    const Image shown = Load("start.png"), after = Load("after.png");
    // The window's face in the middle of the screen, gone after the choice.
    EXPECT_NE(shown.At(640, 520), after.At(640, 520));
    ASSERT_EQ(Run("wait 3000\npng " + RunPath("second.png") + "\n"), kExitQuitMessage);
    EXPECT_EQ(StartChoice, -1);
    EXPECT_EQ(Load("second.png").At(640, 520), after.At(640, 520));
}

bool gCleared = false;

TEST_F(HelpMenuRun, ChoiceOneAnsweredCancelClearsNothingAndChoiceThreeDoesNothing) {
    WriteParams(1, 1, true);
    // Unsaved work: a drawing layer with data.
    ASSERT_EQ(Run("wait 2500\nclick left 600 480\nwait 300\n"), kExitQuitMessage);  // choice 3
    EXPECT_EQ(StartChoice, 3);
    const std::string layer = std::string(13 * 4, 'x');
    WriteAll(RunPath("Layer0.TMP"), layer);
    gCleared = false;
    const int code = Run(std::string("wait 2500\n") + kChoice1 + "wait 300\nkey Esc\nwait 300\n", [] {
        ShellServices.anyLayerHasData = [](i16) { return true; };
        ShellServices.clearWorkData = [](u16) { gCleared = true; };
    });
    EXPECT_EQ(code, kExitQuitMessage);
    EXPECT_EQ(StartChoice, 1);
    EXPECT_FALSE(gCleared);
}

TEST_F(HelpMenuRun, ChoiceFiveOpensTheHelpStartPageWithTheDocumentHandler) {
    WriteParams(1, 1, true);
    std::filesystem::create_directories(RunPath("help"));
    WriteAll(RunPath("help/index.htm"), "<html></html>");
    const test::FakeDocumentHandler handler(RunDir());
    const int code = Run("wait 2500\nclick left 600 580\nwait 1500\n");
    EXPECT_EQ(code, kExitQuitMessage);
    EXPECT_EQ(StartChoice, 5);
    const std::string opened = handler.Opened();
    EXPECT_NE(opened.find("help/index.htm"), std::string::npos) << opened;
}

// Each entry in a run of its own; Esc ends the menu.
TEST_F(HelpMenuRun, EntryOneTogglesTheStartWindow) {
    WriteParams(1, 1);
    EXPECT_EQ(Run(std::string("wait 2500\n") + kOpenHelpMenu + ClickEntry(1) + "key Esc\nwait 300\n"), kExitQuitMessage);
    EXPECT_TRUE(LogHas("#7901 : ")) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_EQ(StartByte() & kStartWindowBit, kStartWindowBit);
}

TEST_F(HelpMenuRun, ResetAnsweredNoChangesNothing) {
    WriteParams(1, 1);
    EXPECT_EQ(Run(std::string("wait 2500\n") + kOpenHelpMenu + ClickEntry(2) + "answer no\nwait 300\nkey Esc\nwait 300\n"),
              kExitQuitMessage);
    EXPECT_EQ(ReadAll(RunPath("QUOR.PAR"))[std::size_t(ParamRecordOffset(3) + 63)], 1);
    EXPECT_TRUE(ParamSetAsideName.empty());
}

TEST_F(HelpMenuRun, EntryFourShowsTheSessionLogAndEntryFiveTheComputerWindow) {
    WriteParams(1, 1);
    EXPECT_EQ(Run(std::string("wait 2500\n") + kOpenHelpMenu + ClickEntry(4) + "key Esc\nwait 300\nkey Esc\nwait 300\n"),
              kExitQuitMessage);
    EXPECT_TRUE(LogHas("#0000 : Edit: ")) << ReadAll(RunPath("MENUREC.TXT"));
    cx_ = 400;
    cy_ = 300;
    std::string script = std::string("wait 2500\n") + kOpenHelpMenu + ClickEntry(5);
    script += "png " + RunPath("perf.png") + "\nkey Esc\nwait 300\nkey Esc\nwait 300\n";
    EXPECT_EQ(Run(script), kExitQuitMessage);
    const Image perf = Load("perf.png");
    EXPECT_NE(perf.At(640, 60), perf.At(640, 400));  // the window's frame over the view
}

TEST_F(HelpMenuRun, ResetAnsweredYesTakesTheDefaultsAndSetsTheOldFileAside) {
    WriteParams(1, 1);
    const std::string old = ReadAll(RunPath("QUOR.PAR"));
    const std::string script =
        std::string("wait 2500\n") + kOpenHelpMenu + ClickEntry(2) + "answer yes\nwait 300\nkey Esc\nwait 300\n";
    EXPECT_EQ(Run(script), kExitQuitMessage);
    ASSERT_FALSE(ParamSetAsideName.empty());
    const std::string defaults = ReadAll(test::GoldenPath("QUOR.PAR.default"));
    EXPECT_EQ(ReadAll(RunPath("QUOR.PAR"))[std::size_t(ParamRecordOffset(3) + 63)],
              defaults[std::size_t(ParamRecordOffset(3) + 63)]);
    bool asideKept = false;
    for (const auto& e : std::filesystem::directory_iterator(RunDir()))
        asideKept = asideKept || (e.path().filename() != "QUOR.PAR" && ReadAll(e.path().string()) == old);
    EXPECT_TRUE(asideKept);
}

TEST_F(HelpMenuRun, InfoScreenShowsTheRunTimeAndClosesOnAKey) {
    WriteParams(1, 1);
    const std::string script = "wait 2500\nmove 400 300\nwait 50\nkey Alt+L\nwait 50\nkey S\nwait 300\npng " +
                               RunPath("info.png") + "\nkey Space\nwait 300\npng " + RunPath("closed.png") + "\n";
    EXPECT_EQ(Run(script), kExitQuitMessage);
    EXPECT_TRUE(LogHas("#1091 : ")) << ReadAll(RunPath("MENUREC.TXT"));
    // The cue could not be played here: the warning beep instead.
    EXPECT_FALSE(lastBeeps_.empty());
    const Image info = Load("info.png"), closed = Load("closed.png");
    int dark = 0;
    for (int y = 390; y < 460; ++y)
        for (int x = 450; x < 800; ++x) dark += (info.At(x, y) & 0xFFFFFF) == 0x000064;
    EXPECT_GT(dark, 50);
    EXPECT_NE(info.At(640, 300), closed.At(640, 300));
}

}  // namespace
}  // namespace quor
