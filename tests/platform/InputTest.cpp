// The key FIFO, key translation, mouse globals, cursors and the headless
// script with its virtual clock and watchdog.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <stdexcept>
#include <string>
#include <filesystem>
#include <vector>

#include "foundation/base/PlatformHelpers.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/ScreenState.h"
#include "platform/Backend.h"
#include "platform/HeadlessBackend.h"
#include "platform/ImageFiles.h"
#include "support/Headless.h"

using namespace quor;

namespace {

class Input : public test::HeadlessTest {
protected:
    Input() : HeadlessTest(320, 240) {}
    std::vector<int> Keys() {
        std::vector<int> out;
        while (KeyPressed() && out.size() < 64) out.push_back(ReadKey());
        return out;
    }
};

TEST_F(Input, KeyTranslationTable) {
    struct Case { const char* script; std::vector<int> want; };
    const Case cases[] = {
        {"key Home", {0, 71}}, {"key End", {0, 79}}, {"key Ctrl+Home", {0, 254}}, {"key Ctrl+End", {0, 255}},
        {"key Up", {0, 72}}, {"key PgDn", {0, 81}}, {"key Del", {0, 0x53}}, {"key F1", {0, 59}}, {"key F9", {0, 67}},
        {"key F10", {}}, {"key Ins", {}}, {"key Alt+Z", {0, 44}}, {"key Alt+z", {0, 44}}, {"key Alt+Q", {0, 16}},
        {"key Alt+L", {0, 38}}, {"key Alt+M", {0, 50}}, {"key Alt+1", {0, 120}}, {"key Alt+9", {0, 128}},
        {"key Alt+0", {0, 129}}, {"key Alt+-", {}}, {"key Alt+Home", {}}, {"key Alt+F1", {}}, {"key Ctrl+A", {1}}, {"key Ctrl+Z", {26}},
        {"key Enter", {13}}, {"key Esc", {27}}, {"key Back", {8}}, {"key Tab", {9}}, {"key a", {'a'}},
        {"key Shift+a", {'A'}}, {"text Zähler", {'Z', 132, 'h', 'l', 'e', 'r'}}, {"text °±ß€", {248, 241, 225, 0x80}},
        {"text 日", {}},
    };
    for (const Case& c : cases) {
        Script(c.script);
        EXPECT_EQ(Keys(), c.want) << c.script;
        EXPECT_EQ(MouseFlags & 8, 0) << c.script;  // Ctrl released again
    }
}

TEST_F(Input, SeventeenKeysKeepSixteenAndBeep) {
    for (char c = 'a'; c <= 'q'; ++c) PushKey(u8(c));
    EXPECT_EQ(KeyBuffer.count, 16);
    EXPECT_EQ(Backend().Beeps(), std::vector<i32>{0});
    std::vector<int> keys = Keys();
    ASSERT_EQ(keys.size(), 16u);
    EXPECT_EQ(keys.front(), 'a');
    EXPECT_EQ(keys.back(), 'p');
    PushKey('x');
    ClearKeyBuffer();
    EXPECT_FALSE(KeyPressed());
}

TEST_F(Input, AScriptedBurstWaitsWhileTheKeyBufferIsFull) {
    // A script hands over its keys as fast as the program reads them: none
    // is dropped, special keys stay whole, and the events behind wait.
    Script("text abcdefghijklmn\nkey Del\ntext opq\nkey Del\nclick left 5 5\n");
    MouseButtonState();
    EXPECT_EQ(KeyBuffer.count, 16);
    EXPECT_EQ(ButtonCode, 0);
    std::vector<int> want;
    for (char c = 'a'; c <= 'n'; ++c) want.push_back(c);
    want.insert(want.end(), {0, 0x53, 'o', 'p', 'q', 0, 0x53});
    EXPECT_EQ(Keys(), want);
    EXPECT_TRUE(Backend().Beeps().empty());
    EXPECT_FALSE(Backend().ScriptEmpty());
}

TEST_F(Input, MouseButtonsAndTheirCodes) {
    struct Case { const char* script; u8 code; i16 x, y; };
    const Case cases[] = {
        {"down left 10 20", 2, 10, 20}, {"up left 11 21", 0, 11, 21}, {"down right 5 6", 4, 5, 6},
        {"up right 5 6", 0, 5, 6}, {"down right 7 8 shift", 1, 7, 8}, {"up right 7 8 shift", 0, 7, 8},
        {"down middle 30 40", 1, 30, 40}, {"up middle 30 40", 1, 30, 40}, {"move 31 41", 0, 31, 41},
    };
    for (const Case& c : cases) {
        Script(c.script);
        i16 x, y;
        ReadMouse(x, y);
        EXPECT_EQ(MouseButtons(), c.code) << c.script;
        EXPECT_EQ(x, c.x) << c.script;
        EXPECT_EQ(y, c.y) << c.script;
    }
    Script("down left 1 1\nup left 1 1\ndown left 1 1\nup left 1 1\nwheel -240");
    int downs = 0;
    for (int k = 0; k < 8; ++k) {
        MouseButtonState();
        if (ButtonCode == 2) ++downs;
    }
    // All pumped in one go: a press that arrived with its release is still
    // seen as held for a few reads, so a quick click is never lost.
    EXPECT_GT(downs, 0);
    EXPECT_LT(downs, 8);
    EXPECT_EQ(WheelDelta, -240);
}

TEST_F(Input, DoubleClickGivesTwoButtonDowns) {
    Script("down left 1 1\nup left 1 1\ndown left 1 1\nup left 1 1");
    int downs = 0;
    // One message per poll, each scheduled a poll apart.
    for (int k = 0; k < 4; ++k) {
        Backend().AdvanceClock(0);
        Message m;
        ASSERT_TRUE(Backend().PollMessage(m, false));
        MainWndProc(MainWnd, m.msg, m.wParam, m.lParam);
        if (m.msg == kWmLeftDown) {
            ++downs;
            EXPECT_EQ(ButtonCode, 2);
        }
    }
    EXPECT_EQ(downs, 2);
}

TEST_F(Input, ScriptEventsWaitForPollsAndVirtualTime) {
    Script("polls 3\nkey Esc\nwait 500\nkey Enter");
    EXPECT_FALSE(KeyPressed());
    EXPECT_FALSE(KeyPressed());
    EXPECT_FALSE(KeyPressed());
    EXPECT_TRUE(KeyPressed());
    EXPECT_EQ(ReadKey(), 27);
    u32 t0 = TickCount();
    Delay(480);
    EXPECT_FALSE(KeyPressed());
    Delay(20);
    EXPECT_TRUE(KeyPressed());
    EXPECT_EQ(ReadKey(), 13);
    EXPECT_GE(TickCount() - t0, 495u);
}

TEST_F(Input, PngLineWritesTheScreenWhenItIsDue) {
    Screen().Resize(320, 240, 0x112233);
    Screen().Row(7)[5] = 0xABCDEF;
    Script("polls 2\npng " + RunPath("shot one.png") + "\nkey Enter");
    EXPECT_FALSE(KeyPressed());
    EXPECT_FALSE(Exists(RunPath("shot one.png")));
    EXPECT_FALSE(KeyPressed());
    EXPECT_FALSE(KeyPressed());
    EXPECT_TRUE(KeyPressed());
    Image shot;
    ASSERT_TRUE(LoadPng(RunPath("shot one.png"), shot));
    EXPECT_EQ(shot.w, 320);
    EXPECT_EQ(shot.At(5, 7), 0xABCDEFu);
    EXPECT_EQ(shot.At(6, 7), 0x112233u);
    std::string error;
    EXPECT_FALSE(Backend().AddScript("png", &error));
}

TEST_F(Input, WatchdogStopsAWaitThatNoScriptAnswers) {
    Backend().SetWatchdog(2000);
    WriteAll(RunPath("MENUREC.TXT"), "#0001 : first\r\n#0002 : last line\r\n");
    Script("key a");
    EXPECT_EQ(ReadKey(), 'a');
    u32 t0 = TickCount();
    try {
        ReadKey();
        FAIL() << "ReadKey returned";
    } catch (const WatchdogExpired& e) {
        std::string what = e.what();
        EXPECT_NE(what.find("no input for 2000 ms"), std::string::npos) << what;
        EXPECT_NE(what.find("key a"), std::string::npos) << what;
        EXPECT_NE(what.find(".png"), std::string::npos) << what;
        EXPECT_NE(what.find("#0002 : last line"), std::string::npos) << what;
    }
    EXPECT_GE(TickCount() - t0, 1990u);
    EXPECT_LE(TickCount() - t0, 2100u);
    bool png = false;
    for (const auto& e : std::filesystem::directory_iterator(RunDir()))
        if (e.path().extension() == ".png") png = true;
    EXPECT_TRUE(png);
}

// A started program runs in real time: while it is waited for, the
// script's next event and the watchdog come after as much real time as they
// say, and a wait the watchdog ended leaves the clock virtual again.
TEST_F(Input, AStartedProgramIsWaitedForInRealTime) {
    using Clock = std::chrono::steady_clock;
    const auto realMs = [](Clock::time_point since) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
    };
    Backend().SetWatchdog(500);
    Script("wait 300\nkey a");
    const Clock::time_point t0 = Clock::now();
    const u32 v0 = TickCount();
    int keys = 0;
    try {
        TStartedProgramWait pace;
        for (;;) {
            Delay(20);
            if (KeyPressed() && ReadKey() == 'a') ++keys;
        }
    } catch (const WatchdogExpired&) {
    }
    const u32 waited = TickCount() - v0;
    EXPECT_EQ(keys, 1);
    EXPECT_GE(waited, 800u);
    EXPECT_GE(realMs(t0), i64(waited));
    Backend().SetWatchdog(0);
    const Clock::time_point t1 = Clock::now();
    Delay(60000);
    EXPECT_LT(realMs(t1), 30000);
}

TEST_F(Input, QuitMessageEndsTheProgramWith255) {
    Script("quit");
    try {
        PumpMessages();
        FAIL();
    } catch (const ProgramHalted& h) {
        EXPECT_EQ(h.code, 255);
    }
}

TEST_F(Input, EndOfAScriptedRunIsTheQuitMessage) {
    Backend().SetEndIsQuit(true);
    Script("key a");
    try {
        ReadKey();  // the pump that brings the key meets the end of the script
        FAIL();
    } catch (const ProgramHalted& h) {
        EXPECT_EQ(h.code, 255);
    }
}

TEST_F(Input, TermSignalBecomesTheQuitMessage) {
    InstallQuitSignals();
    std::raise(SIGTERM);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
    try {
        PumpMessages();
        FAIL();
    } catch (const ProgramHalted& h) {
        EXPECT_EQ(h.code, 255);
    }
}

TEST_F(Input, ResizeWaitsForTheIdlePoll) {
    Script("size 200 100");
    PumpMessages();
    EXPECT_EQ(Screen().w, 320);
    int painted = 0;
    ViewKind = 0;
    PaintRedrawHook = [] { GdiLine(0, 0, 5, 0); };
    ApplyPendingResize();
    (void)painted;
    EXPECT_EQ(Screen().w, 200);
    EXPECT_EQ(ScreenWidth, 199);
    EXPECT_EQ(ScreenHeight, 99);
}

int gInputPaints = 0;

TEST_F(Input, PaintLineRedrawsWhereverTheProgramPolls) {
    // Any loop that pumps the messages (a dialog's field, a menu) gets the
    // paint, not only the command loop.
    AcquireDrawDC();
    Script("paint");
    ViewKind = 0;
    gInputPaints = 0;
    PaintRedrawHook = [] { ++gInputPaints; };
    const u32 paints = ViewPaints;
    PumpMessages();
    EXPECT_EQ(gInputPaints, 1);
    EXPECT_EQ(ViewPaints, paints + 1);  // windows over the view learn of it
}

TEST_F(Input, PointerWarpsLandOnTheClientPixel) {
    i16 l, t;
    GetWindowOrigin(l, t);
    SetMousePos(i16(100 + l + 2), i16(50 + t - 2));
    EXPECT_EQ(Backend().PointerX(), 100);
    EXPECT_EQ(Backend().PointerY(), 50);
    SetWindowTitle("M\x81hle");  // DOS u-umlaut
    EXPECT_EQ(Backend().Title(), "M\xC3\xBChle");
}

// Named apart from the Cursor type of the X11 headers, which other test files
// of this group include.
class InputCursor : public Input {
protected:
    void SetUp() override {
        Input::SetUp();
        u8 rgb[13 * 3] = {};
        rgb[12 * 3] = 255;
        SetPaletteEntries(rgb, 0, 13);
        ViewLeft = 20;
        ViewTop = 20;
        ViewRight = 300;
        ViewBottom = 220;
    }
};

TEST_F(InputCursor, HideTwiceErasesOnce) {
    const u8 modes[] = {3, 127, 0, 1};
    for (u8 mode : modes) {
        Image before = ClearScreen(0x404040);
        CursorMode = mode;
        CrosshairPattern = 0x3333;
        CursorRadiusPx = 8;
        for (int k = 0; k < 40; ++k) {
            CursorCircle[k][0] = k < 20 ? 8 : -8;
            CursorCircle[k][1] = k % 20 - 10;
        }
        PickSquarePx = 3;
        CursorPosX = 100;
        CursorPosY = 80;
        DrawMouseCursor(CursorPosX, CursorPosY);
        EXPECT_TRUE(CursorShown);
        EXPECT_NE(Screen().px, before.px) << int(mode);
        HideMouseCursor();
        EXPECT_EQ(Screen().px, before.px) << int(mode);
        HideMouseCursor();
        EXPECT_EQ(Screen().px, before.px) << int(mode);
    }
}

TEST_F(InputCursor, CursorDrawingKeepsTheCallersState) {
    ClearScreen(0);
    SetDrawMode(kRopCopy, 12);
    SetLineStyle(0, 0xFFFF, 2);
    SetViewPort(10, 10, 100, 100);
    CursorMode = 127;
    DrawMouseCursor(200, 100);
    EXPECT_EQ(Pixel(200, 101), 0xFF0000u);  // the arrow's tip row, outside the view port
    GdiLine(0, 0, 10, 0);
    EXPECT_EQ(Pixel(15, 10), 0xFF0000u);
    EXPECT_EQ(DrawDC->rop, kRopCopy);
    EXPECT_EQ(PenRecord.width, 2);
}

TEST_F(InputCursor, SystemCursorsChangeOnlyWithTheMode) {
    CursorMode = 5;
    DrawMouseCursor(10, 10);
    EXPECT_EQ(Backend().Cursor(), SysCursor::Cross);
    Backend().SetCursor(SysCursor::Arrow);
    DrawMouseCursor(11, 11);
    EXPECT_EQ(Backend().Cursor(), SysCursor::Arrow);
    CursorMode = 2;
    Image before = Screen();
    DrawMouseCursor(10, 10);
    EXPECT_EQ(Screen().px, before.px);
}

}  // namespace

namespace quor {
namespace {

// After the script's end the quit message goes out; a program that still
// waits outside a box (say in the recovery menu of an early quit) is ended
// by the stuck handler within bounded virtual time.
TEST(ScriptEnd, WaitAfterTheEndCallsTheStuckHandler) {
    HeadlessBackend b;
    b.SetEndIsQuit(true);
    std::string why;
    b.SetScriptStuckHandler([&](const std::string& w) {
        why = w;
        throw std::runtime_error("stuck");
    });
    Message m;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(b.PollMessage(m, false));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(m.msg, u32(kWmQuit));
    int polls = 0;
    EXPECT_THROW(
        for (; polls < 1000000; ++polls) b.PollMessage(m, false), std::runtime_error);
    EXPECT_LE(polls, int(HeadlessBackend::kScriptStuckMs) + 1);
    EXPECT_NE(why.find("waits for input in a menu or list"), std::string::npos) << why;
    // Inside a box the end answers "no" instead.
    HeadlessBackend box;
    box.SetEndIsQuit(true);
    box.SetScriptStuckHandler([](const std::string&) { throw std::runtime_error("stuck"); });
    testing::internal::CaptureStderr();
    box.PollMessage(m, false);
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(box.PollMessage(m, true));
    EXPECT_EQ(m.msg, u32(kWmBoxAnswer));
}

}  // namespace
}  // namespace quor
