// The lines the shell writes into the prompt strip, compared pixel for pixel
// with the strip's own information line.
#include <filesystem>

#include "foundation/base/CommandState.h"
#include "foundation/base/DisplayText.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/screen/ScreenAreas.h"
#include "shell/MainLoop.h"
#include "shell/MenuFile.h"
#include "shell/ProgramStart.h"
#include "support/Headless.h"
#include "ui/PromptStrip.h"

namespace quor {
namespace {

constexpr u32 kGreyPixel = 0x808080;

class StripLines : public test::HeadlessTest {
protected:
    StripLines() : HeadlessTest(800, 600) {}
    void SetUp() override {
        HeadlessTest::SetUp();
        TopStripHeight = 51;
        PromptStripRight = 600;
        RightColumnLeft = 601;
    }
    // The screen that line 1 of the given text gives on a fresh grey screen.
    Image Expected(const std::string& text) {
        ClearScreen(kGreyPixel);
        InitPromptStrip();
        ShowInfoLine(1, text, 261, 274);
        return Screen();
    }
    int InkInLine1() { return CountPixels(0x000000, 8, 34, PromptStripRight - 2, 49); }
};

TEST_F(StripLines, PlaceholderOfAMissingCommandIsLineOneOfTheStrip) {
    OpenMenuFile();
    CurrentCommand = 15;
    ASSERT_EQ(NotAvailableText(15), "Navigator: not available yet");
    ClearScreen(kGreyPixel);
    DispatchCommand(15);
    EXPECT_EQ(+StripInUse, 3);
    const Image shown = Screen();
    EXPECT_GT(InkInLine1(), 20);
    EXPECT_TRUE(Expected("Navigator: not available yet").px == shown.px);
}

TEST_F(StripLines, ProjectFolderLineOnlyWhenTheFolderIsCreated) {
    ASSERT_FALSE(std::filesystem::exists(RunPath("PROJECT")));
    ClearScreen(kGreyPixel);
    EnsureProjectFolder();
    ASSERT_TRUE(std::filesystem::is_directory(RunPath("PROJECT")));
    const Image shown = Screen();
    EXPECT_GT(InkInLine1(), 20);
    EXPECT_TRUE(Expected("Create " + DisplayPath(WorkDir + "PROJECT")).px == shown.px) << "shown with slashes";

    // The folder exists: nothing is said.
    InitPromptStrip();
    const Image before = ClearScreen(kGreyPixel);
    EnsureProjectFolder();
    EXPECT_EQ(+StripInUse, 0);
    EXPECT_TRUE(Screen().px == before.px);
}

}  // namespace
}  // namespace quor
