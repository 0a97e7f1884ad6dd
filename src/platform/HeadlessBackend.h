// The headless backend: an in-memory framebuffer, input from a script, a
// virtual clock, recorded beeps and sounds, and a watchdog that stops a run
// which waits for input the script will never give.
//
// Script lines (one event each; '#' starts a comment):
//   key NAME            NAME: Home End Up Down Left Right PgUp PgDn Del Ins
//                       F1..F12 Enter Esc Tab Back Space or one character;
//                       prefixes Ctrl+ Shift+ Alt+ (e.g. "key Ctrl+Home", "key Alt+Z")
//   keydown NAME / keyup NAME
//   text STRING         characters as typed (UTF-8)
//   move X Y [shift] [ctrl]
//   down|up|click left|right|middle X Y [shift] [ctrl]
//                       click: the release 30 ms of virtual time after the press
//   wheel DELTA         120 per notch, negative towards the user
//   answer yes|no|ok|cancel    the answer of the next message box
//   quit | close | activate | size W H
//   wait MS             the next event comes MS ms of virtual time later
//   polls N             the next event comes after N more polls
//   png PATH            writes the screen as a PNG file when it is due
// Due events are handed over in one poll; while the program's key buffer
// has no room for a special key, the rest of the script waits (a burst of
// keys is never dropped the way the 16-key buffer drops a real overflow).
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Backend.h"

namespace quor {

// Thrown by the default watchdog handler.
struct WatchdogExpired : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ScriptEvent {
    Message m;
    u32 waitMs = 0;     // virtual time after the previous event
    u32 waitPolls = 0;  // polls after the previous event
    std::string what;   // the script line, for reports
    std::string png;    // not empty: a screen dump, not a message
};

class HeadlessBackend : public Backend {
public:
    explicit HeadlessBackend(i32 width = 1280, i32 height = 1024);
    ~HeadlessBackend() override;

    // Appends script lines; false with a message naming the bad line.
    bool AddScript(std::string_view text, std::string* error = nullptr);
    bool LoadScriptFile(const std::string& path, std::string* error = nullptr);
    void Push(const Message& m, std::string what = std::string());
    bool ScriptEmpty() const { return queue_.empty(); }

    // Watchdog on virtual time: fires when no event was delivered for ms
    // while the script is empty (or waits on a box that is not open).
    void SetWatchdog(u32 ms) { watchdogMs_ = ms; }
    void SetWatchdogHandler(std::function<void(const std::string&)> h) { onWatchdog_ = std::move(h); }
    void SetLogPath(std::string p) { logPath_ = std::move(p); }
    // Scripted program runs: the end of the script is the quit message and
    // boxes asked afterwards are answered "no".
    void SetEndIsQuit(bool on) { endIsQuit_ = on; }
    // Scripted program runs: called (it must not return) when the run can
    // never end by itself: the script has ended and the program still waits
    // for input outside a box, or the script's next line is an answer and no
    // box opens, for kScriptStuckMs of virtual time. The text names the wait.
    void SetScriptStuckHandler(std::function<void(const std::string&)> h) { onStuck_ = std::move(h); }
    static constexpr u32 kScriptStuckMs = 10000;

    const std::vector<i32>& Beeps() const { return beeps_; }
    const std::vector<std::string>& Sounds() const { return sounds_; }
    const std::string& Title() const { return title_; }
    SysCursor Cursor() const { return cursor_; }
    i32 PointerX() const { return ptrX_; }
    i32 PointerY() const { return ptrY_; }
    bool Captured() const { return captured_; }
    u32 Presents() const { return presents_; }
    void AdvanceClock(u32 ms) { now_ += ms; }
    bool DumpPng(const std::string& path) const;

    Image& Screen() override { return screen_; }
    void ResizeScreen(i32 w, i32 h) override { screen_.Resize(w, h, 0xD0D0D0); }
    bool PollMessage(Message& m, bool inBox) override;
    void Present() override { ++presents_; }
    u32 Ticks() override { return now_; }
    void Sleep(u32 ms) override;
    // One ms of the script's clock per byte, however long the peer took in
    // real time: a reply's latency never moves the script's events.
    void LineByteTaken() override { Sleep(1); }
    // While the program waits for a program it started, the clock runs on no
    // faster than real time: the script's next event and the watchdog come
    // after as much real time as they say, however long the started program
    // takes to be scheduled.
    void StartedProgramWait(bool waiting) override;
    void WaitMessage(u32 ms, bool inBox) override;
    void WarpPointer(i32 x, i32 y) override;
    void SetCursor(SysCursor c) override { cursor_ = c; }
    void SetTitle(const std::string& utf8) override { title_ = utf8; }
    void Capture(bool on) override { captured_ = on; }
    void Beep(i32 kind) override { beeps_.push_back(kind); }
    bool PlayWav(const std::string& path) override;
    void StopSound() override { sounds_.push_back("stop"); }
    std::string ClipboardText() override { return clipboard_; }
    void SetClipboardText(const std::string& utf8) override { clipboard_ = utf8; }
    bool ClipboardImage(Image& out) override {
        if (clipboardImage_.w <= 0) return false;
        out = clipboardImage_;
        return true;
    }
    // Puts a picture on the clipboard (an empty image clears it).
    void SetClipboardImage(Image img) { clipboardImage_ = std::move(img); }
    u32 ButtonsHeld() override { return held_; }
    bool IsHeadless() const override { return true; }

private:
    bool ParseLine(std::string_view line, std::string* error);
    void CheckWatchdog(bool inBox);
    void Deliver(const ScriptEvent& e);
    // Waits in real time until the real clock has caught up with the
    // virtual one, while a started program is waited for.
    void KeepPace();

    Image screen_;
    std::deque<ScriptEvent> queue_;
    u32 pendingWaitMs_ = 0, pendingWaitPolls_ = 0;
    u32 now_ = 1000;
    u32 lastEventAt_ = 1000;
    u32 pollsSince_ = 0;
    u32 watchdogMs_ = 60000;
    bool endIsQuit_ = false;
    bool quitSent_ = false;
    std::function<void(const std::string&)> onWatchdog_;
    std::function<void(const std::string&)> onStuck_;
    u32 quitAt_ = 0;
    void CheckScriptStuck(bool inBox);
    std::string logPath_ = "MENUREC.TXT";
    std::deque<std::string> recent_;
    std::vector<i32> beeps_;
    std::vector<std::string> sounds_;
    std::string title_, clipboard_;
    Image clipboardImage_;
    SysCursor cursor_ = SysCursor::Arrow;
    i32 ptrX_ = 0, ptrY_ = 0;
    bool captured_ = false;
    u32 presents_ = 0;
    u32 held_ = 0;
    u32 watchdogFired_ = 0;
    bool paced_ = false;
    std::chrono::steady_clock::time_point pacedSince_{};
    u32 pacedFrom_ = 0;
};

}  // namespace quor
