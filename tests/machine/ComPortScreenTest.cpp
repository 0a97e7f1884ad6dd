// The serial layer's waits in the program's own screen and keyboard (the
// headless backend with its virtual clock): the notice in the prompt strip
// and a confirmed Esc through the abort question.
#include <algorithm>
#include <chrono>
#include <thread>

#include "foundation/base/CamState.h"
#include "foundation/screen/ScreenAreas.h"
#include "machine/ComPort.h"
#include "platform/Backend.h"
#include "platform/ImageFiles.h"
#include "support/Headless.h"
#include "support/PtyPeer.h"

namespace quor::test {
namespace {

// The real pause at the start of a serial wait, for a peer that answers
// every byte: it lasts until the reply can be read. On an idle machine the
// peer's reply comes well within the pause the layer asks for; a loaded
// machine can hold the peer's thread past it (its read of the byte alone
// then takes longer than the whole pause), which would make the reply late
// only in real time, not in the exchange. The pauses the layer asks for
// are kept, to check that they cover the peer's delay.
constexpr u32 kLatePeerDelayMs = 40;
constexpr u32 kLatePeerReplyBoundMs = 10000;  // a peer that never answers
bool gLatePeerAnswers = false;
u32 gLatePeerShortestPause = ~0u;

bool LatePeerWaitReadable(int fd, u32 ms) {
    if (!gLatePeerAnswers) return PlatformComClock().waitReadable(fd, ms);
    gLatePeerShortestPause = std::min(gLatePeerShortestPause, ms);
    return PlatformComClock().waitReadable(fd, kLatePeerReplyBoundMs);
}

class ComPortScreen : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        TopStripHeight = 51;
        PromptStripRight = 600;
        peer.MapPort(kPeerPort);
    }
    // Pixels of line 1 of the prompt strip that differ from the strip's white.
    static int LineOneInk(const Image& img) {
        int n = 0;
        for (i32 y = 34; y <= 48; ++y)
            for (i32 x = 4; x <= 596; ++x) n += img.At(x, y) != 0xFFFFFF;
        return n;
    }
    PtyPeer peer;
};

TEST_F(ComPortScreen, WaitShowsItsNoticeAndEndsOnConfirmedEsc) {
    OpenComPort(kPeerPort, 9600, 'N', 1, 8, 255, 0);
    ASSERT_EQ(ComError, 0);
    ComTimeoutGrace = 0;  // the peer stays silent
    CamError = 0;
    const std::string during = RunPath("during.png");
    Script("wait 2500\npng " + during + "\nwait 500\nkey Esc\nanswer yes\n");
    const u32 start = ClockTicks();
    WaitForComInput();
    EXPECT_EQ(ComError, kComEscape);
    EXPECT_GE(ClockTicks() - start, 3000u);
    EXPECT_EQ(CamError, 1);  // the confirmed abort
    Image shown;
    ASSERT_TRUE(LoadPng(during, shown));
    EXPECT_GT(LineOneInk(shown), 40);   // the notice
    EXPECT_EQ(LineOneInk(Screen()), 0);  // cleared at the end
    EXPECT_NE(ReadAll(RunPath("MENUREC.TXT")).find("Abbruch mit Esc-Taste"), std::string::npos);
    EXPECT_TRUE(ComPortIsOpen());
}

// A peer that answers in real time, late: the script's clock counts one ms
// per byte read, however long the reply took, so a key scripted for later
// is still waiting (a clock that ran on while polling put the script's next
// key ahead of a loaded machine's replies). Silence lets the clock run on as
// before: the key comes within the wait and ends it. While the peer answers,
// the waits' real pauses last until its reply is there (LatePeerWaitReadable).
TEST_F(ComPortScreen, LateRepliesCountOneMsPerByteOnTheScriptsClock) {
    peer.SetResponder([](u8 b) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kLatePeerDelayMs));
        return std::string{char(b + 1), char(b + 2), char(b + 3)};
    });
    OpenComPort(kPeerPort, 9600, 'N', 1, 8, 255, 0);
    ASSERT_EQ(ComError, 0);
    TComClock clock = PlatformComClock();
    clock.waitReadable = LatePeerWaitReadable;
    SetComClock(clock);
    gLatePeerShortestPause = ~0u;
    gLatePeerAnswers = true;
    CamError = 0;
    Script("wait 50\nkey Esc\nanswer yes\n");
    const u32 start = ClockTicks();
    for (u8 c : {u8('a'), u8('k')}) {
        ComWriteByte(c);
        for (int k = 1; k <= 3; ++k) EXPECT_EQ(ComReadByteWithinUntilKey(5000), char(c + k));
        EXPECT_EQ(ComError, 0);
    }
    // Six bytes, and the key polls of the two waits.
    EXPECT_LE(ClockTicks() - start, 10u);
    EXPECT_FALSE(Backend().ScriptEmpty()) << "the key came early";
    gLatePeerAnswers = false;
    EXPECT_GE(gLatePeerShortestPause, kLatePeerDelayMs) << "a pause too short for the peer";
    EXPECT_NE(gLatePeerShortestPause, ~0u) << "the waits never paused for the line";
    peer.SetAnswering(false);
    ComWriteByte('x');
    ComReadByteWithinUntilKey(5000);
    EXPECT_EQ(ComError, kComEscape);
    EXPECT_GE(ClockTicks() - start, 50u);
    EXPECT_LT(ClockTicks() - start, 5000u);
    EXPECT_TRUE(Backend().ScriptEmpty());
}

}  // namespace
}  // namespace quor::test
