// The window as a desktop program's: the close box asks the quit question,
// a new size lays the screen out again, and opening and closing every
// pull-down menu leaves the menu bar's titles as they were.
#include <csignal>
#include <string>

#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/screen/SystemBoxes.h"
#include "foundation/settings/ParamStore.h"
#include "platform/TextRender.h"
#include "shell/MenuBar.h"
#include "shell/ProgramStart.h"
#include "shell/ScreenLayout.h"
#include "support/ProgramRun.h"

namespace quor {
namespace {

class ProgramWindow : public test::ProgramRun {};

TEST_F(ProgramWindow, CloseBoxAsksTheQuitQuestion) {
    WriteParams(1, 0);
    const int code = Run("wait 2500\nclose\nanswer no\nwait 200\nclose\nanswer yes\n");
    EXPECT_EQ(code, kExitNormal) << "a yes ends as quitting from the menu does";
    int asked = 0;
    for (const std::string& l : LogLines()) asked += l.rfind("#9999 : ", 0) == 0;
    EXPECT_EQ(asked, 2) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_TRUE(LogHas("#0000 : Ende: "));
    EXPECT_EQ(ReadAll(RunPath("QUOR.PAR")).size(), std::size_t(kParamBlockSize));
}

TEST_F(ProgramWindow, NewSizeLaysTheScreenOutAgain) {
    WriteParams(1, 0);
    EXPECT_EQ(Run("wait 2500\nsize 1000 700\nwait 200\nmove 500 300\nwait 100\n"), kExitQuitMessage);
    EXPECT_EQ(ScreenWidth, 999);
    EXPECT_EQ(ScreenHeight, 699);
    EXPECT_EQ(RightColumnLeft, 999 - kRightColumnWidth);
    const i32 listLeft = MenuListRect.left;  // a packed field, read by value
    EXPECT_EQ(listLeft, RightColumnLeft);
    EXPECT_LT(ViewRight, RightColumnLeft);
    EXPECT_LE(ViewBottom, 699);
    ASSERT_EQ(lastScreen_.w, 1000);
    // The menu bar and the list are drawn in the new width.
    int barText = 0;
    for (i32 y = 3; y < 16; ++y)
        for (i32 x = 8; x < MenuBarTextEnd(); ++x) barText += (lastScreen_.Row(y)[x] & 0xFFFFFF) == 0;
    EXPECT_GT(barText, 200);
}

// A scripted click is a press and a release the menu loop sees.
TEST_F(ProgramWindow, PlainClickChoosesAListEntry) {
    WriteParams(1, 0);
    EXPECT_EQ(Run("wait 2500\nmove 1143 93\nwait 20\nclick left 1143 93\nwait 40\n"), kExitQuitMessage);
    // Command 38 (New drawing) is logged as chosen, built or not.
    EXPECT_TRUE(LogHas("#0038 :", "New drawing")) << ReadAll(RunPath("MENUREC.TXT"));
}

Image BarBefore;
void KeepBarAndOpenEveryPullDown() {
    BarBefore = test::RunningBackend->Screen();
    std::string script = "wait 500\n";
    for (int k = 1; k <= 25; ++k) {
        if (MenuBarItems[std::size_t(k)].code < 9900) continue;
        const std::string at = std::to_string(MenuBarItems[std::size_t(k)].x + 10) + " 10";
        script += "move " + at + "\nwait 20\nclick left " + at + "\nwait 100\nkey Esc\nmove 400 500\nwait 100\n";
    }
    test::RunningBackend->AddScript(script + "quit\n");
}

TEST_F(ProgramWindow, OpeningAndClosingEveryPullDownKeepsTheMenuBar) {
    WriteParams(2, 0);
    ShellServices.startWindow = KeepBarAndOpenEveryPullDown;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(BarBefore.w, lastScreen_.w);
    int differ = 0;
    for (i32 y = 0; y < 17; ++y)
        for (i32 x = 0; x < MenuBarTextEnd() + 8; ++x) differ += BarBefore.Row(y)[x] != lastScreen_.Row(y)[x];
    EXPECT_EQ(differ, 0);
}

}  // namespace
}  // namespace quor

namespace quor {
namespace {

// A face whose file is not installed is named with its package, and the
// screen draws it with a face that exists.
TEST_F(ProgramWindow, MissingFontFileIsNamedAndAnotherFaceDrawn) {
    WriteParams(1, 0);
    testing::internal::CaptureStderr();
    const int code = Run("wait 2500\nmove 500 400\nwait 100\n",
                         [] { text::SetFontFaceFile("Tahoma", "/usr/share/fonts/none/DejaVuSansCondensed.ttf"); });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, kExitQuitMessage);
    EXPECT_NE(err.find("/usr/share/fonts/none/DejaVuSansCondensed.ttf (Debian package fonts-dejavu-extra)"),
              std::string::npos) << err;
    EXPECT_TRUE(LogHas("#0000 : Font file missing: /usr/share/fonts/none/DejaVuSansCondensed.ttf"));
    EXPECT_NE(text::FontFileOf("Tahoma"), "");
    EXPECT_NE(text::FontFileOf("Tahoma"), "/usr/share/fonts/none/DejaVuSansCondensed.ttf");
    // The menu bar's titles (narrow face) are drawn all the same.
    int barText = 0;
    for (i32 y = 3; y < 16; ++y)
        for (i32 x = 8; x < MenuBarTextEnd(); ++x) barText += (lastScreen_.Row(y)[x] & 0xFFFFFF) == 0;
    EXPECT_GT(barText, 200);
}

}  // namespace
}  // namespace quor

namespace quor {
namespace {

// A quit signal that comes while a box waits (here the quit question of the
// close box) ends the program as the quit message does, after the exit
// procedure has saved the settings.
i32 RaiseThenAsk(std::string_view caption, std::string_view text, u16 flags) {
    std::raise(SIGINT);
    return ShowMessageBox(caption, text, flags);
}

TEST_F(ProgramWindow, QuitSignalInAnOpenBoxEndsThroughTheExitProcedure) {
    WriteParams(1, 0);
    const int code = Run("wait 2500\nclose\nwait 200\n", [] {
        InstallQuitSignals();
        TMessageBoxHooks h = GetMessageBoxHooks();
        h.show = RaiseThenAsk;
        SetMessageBoxHooks(h);
    });
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
    EXPECT_EQ(code, kExitQuitMessage);
    EXPECT_TRUE(LogHas("#9999 : "));
    EXPECT_TRUE(LogHas("#0000 : Ende: "));
    EXPECT_EQ(ReadAll(RunPath("QUOR.PAR")).size(), std::size_t(kParamBlockSize));
}

}  // namespace
}  // namespace quor
