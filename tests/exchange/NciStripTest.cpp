// What a damaged NCI file leaves in the prompt strip once its read ends:
// the last unknown code with its parameter line in line 0 and the notice in
// line 1, pixel for pixel as the strip draws them; the read goes on past it.
#include <string>

#include "exchange/MastercamCommands.h"
#include "exchange/NciImport.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/ScreenAreas.h"
#include "support/Headless.h"
#include "ui/PromptStrip.h"

namespace quor {
namespace {

constexpr u32 kNciStripGrey = 0x808080;

class NciStrip : public test::HeadlessTest {
protected:
    NciStrip() : HeadlessTest(800, 600) {}
    void SetUp() override {
        HeadlessTest::SetUp();
        OpenMessageFile();
        TopStripHeight = 51;
        PromptStripRight = 600;
        RightColumnLeft = 601;
    }
};

TEST_F(NciStrip, TheLastNoticeOfADamagedFileStandsInTheStrip) {
    WriteAll(RunPath("BAD.NCI"), "1\r\n0 1 2\r\n7777\r\nzz\x01\r\n1003\r\n0 0 0\r\n");
    ClearScreen(kNciStripGrey);
    InitPromptStrip();
    ResetTopStrip();
    ShowInfoLine(0, "7777 : zz?", 261, 274);
    ShowInfoLine(1, MessageText(kMsgNciUnknownCode, 64), 261, 274);
    const Image expected = Screen();
    ClearScreen(kNciStripGrey);
    InitPromptStrip();
    EXPECT_TRUE(ReadNciFile(RunPath("BAD.NCI"), RunPath("OUT.TMP"), 1));
    EXPECT_GT(CountPixels(0x000000, 8, 34, PromptStripRight - 2, 49), 20);
    // The strip itself (the view below may show the progress of the read).
    int differ = 0;
    for (i32 y = 0; y < TopStripHeight; ++y)
        for (i32 x = 0; x < PromptStripRight; ++x) differ += expected.At(x, y) != Screen().At(x, y);
    EXPECT_EQ(differ, 0);
}

}  // namespace
}  // namespace quor
