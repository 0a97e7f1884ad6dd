/*
 * Runs the program without a window, driven by a text script on a virtual clock. AddScript cuts
 * the text into lines, ParseLine turns them into messages and Push queues them with the waits
 * collected so far. PollMessage hands out the front event once its waits are over, and Deliver
 * starts the waits of the next one. Empty polls, Sleep and WaitMessage move the clock on and then
 * check for a run that hangs. The screen is a picture in memory that script lines or the watchdog
 * can write as PNG.
 */
#include "platform/HeadlessBackend.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "platform/Cp1252.h"
#include "platform/ImageFiles.h"

namespace quor {

namespace {

std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> out;
    std::istringstream ss{std::string(line)};
    std::string w;
    while (ss >> w) out.push_back(w);
    return out;
}

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(u8(c)));
    return s;
}

bool ParseInt(const std::string& s, i32& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    long x = std::strtol(s.c_str(), &end, 10);
    // The whole word must be a number. strtol returns its largest or smallest value on overflow,
    // which the limits also reject, and what passes fits in an i32.
    if (*end != '\0' || x < -1000000000L || x > 1000000000L) return false;
    v = i32(x);
    return true;
}

// Named keys: virtual key and, for keys that type a character, that character.
struct NamedKey {
    const char* name;
    u32 vk;
};
const NamedKey kNamedKeys[] = {
    {"home", kVkHome}, {"end", kVkEnd}, {"up", kVkUp}, {"down", kVkDown}, {"left", kVkLeft},
    {"right", kVkRight}, {"pgup", kVkPrior}, {"pgdn", kVkNext}, {"del", kVkDelete}, {"ins", kVkInsert},
    {"enter", kVkReturn}, {"esc", kVkEscape}, {"tab", kVkTab}, {"back", kVkBack}, {"space", kVkSpace},
    {"ctrl", kVkControl}, {"shift", kVkShift}, {"alt", kVkMenu},
};

constexpr u32 kClickMs = 30;

// Packs a repeat count of 1, the scan code from bit 16 and the Alt flag in bit 29. Enter has scan
// code 0x1C and gives 0x001C0001, or 0x201C0001 with Alt.
i32 KeyLParam(u32 vk, bool alt) { return i32(1u | (ScanCodeOfVk(vk) << 16) | (alt ? (1u << 29) : 0u)); }

// The screen storage of the last backend, taken by the next one: a fresh
// screen-sized picture is fresh memory, a page fault on every first write.
std::vector<u32> HeadlessBackendSpareScreen;

}  // namespace

HeadlessBackend::HeadlessBackend(i32 width, i32 height) {
    screen_.px = std::move(HeadlessBackendSpareScreen);
    screen_.Resize(width, height, 0xD0D0D0);
}

HeadlessBackend::~HeadlessBackend() { HeadlessBackendSpareScreen = std::move(screen_.px); }

void HeadlessBackend::Push(const Message& m, std::string what) {
    ScriptEvent e;
    e.m = m;
    e.waitMs = pendingWaitMs_;
    e.waitPolls = pendingWaitPolls_;
    // The waits belong to the next event alone. After "wait 100", the line "text ab" delays the a
    // by 100 ms and lets the b follow without a wait.
    pendingWaitMs_ = pendingWaitPolls_ = 0;
    e.what = std::move(what);
    queue_.push_back(std::move(e));
}

bool HeadlessBackend::AddScript(std::string_view text, std::string* error) {
    std::size_t pos = 0;
    // The end position itself is let through, so a last line without a newline is parsed too;
    // after a final newline this is just an empty line. On a bad line the events queued before it
    // stay in the queue.
    while (pos <= text.size()) {
        std::size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        std::string_view line = text.substr(pos, nl - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!ParseLine(line, error)) return false;
        pos = nl + 1;
    }
    return true;
}

bool HeadlessBackend::LoadScriptFile(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read script " + path;
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return AddScript(ss.str(), error);
}

// Parses one script line into no, one or several queued events. Blank lines and lines starting
// with # are accepted and do nothing; a line that cannot be parsed queues nothing and puts its
// text in the error.
bool HeadlessBackend::ParseLine(std::string_view line, std::string* error) {
    std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') return true;
    line.remove_prefix(first);
    std::vector<std::string> w = Words(line);
    std::string cmd = Lower(w[0]);
    std::string what(line);
    auto fail = [&]() {
        if (error) *error = "bad script line: " + what;
        return false;
    };
    auto push = [&](u32 msg, u32 wp, i32 lp, u32 mods = 0) {
        Message m;
        m.msg = msg;
        m.wParam = wp;
        m.lParam = lp;
        m.mods = mods;
        Push(m, what);
    };
    if (cmd == "wait" || cmd == "polls") {
        // Waits add up until an event takes them: "wait 50" twice holds the next event back for
        // 100 ms.
        i32 v;
        if (w.size() != 2 || !ParseInt(w[1], v) || v < 0) return fail();
        (cmd == "wait" ? pendingWaitMs_ : pendingWaitPolls_) += u32(v);
        return true;
    }
    if (cmd == "text") {
        std::size_t p = line.find_first_of(" \t");
        if (p == std::string_view::npos) return fail();
        // Only the one separator after the command is dropped, so further blanks are typed as
        // well. The characters come without key-down and key-up messages.
        std::string bytes = Utf8ToCp1252Dropped(line.substr(p + 1));
        for (char ch : bytes) push(kWmChar, u8(ch), 1);
        return true;
    }
    if (cmd == "key" || cmd == "keydown" || cmd == "keyup") {
        if (w.size() != 2) return fail();
        std::string spec = w[1];
        u32 mods = 0;
        // Modifier prefixes may come in any order and case. Only the prefixes are cut off; the
        // rest keeps its case, because "key a" and "key A" type different characters.
        for (;;) {
            std::string l = Lower(spec);
            if (l.rfind("ctrl+", 0) == 0) { mods |= kModCtrl; spec.erase(0, 5); }
            else if (l.rfind("shift+", 0) == 0) { mods |= kModShift; spec.erase(0, 6); }
            else if (l.rfind("alt+", 0) == 0) { mods |= kModAlt; spec.erase(0, 4); }
            else break;
        }
        u32 vk = 0;
        int ch = -1;  // the character this key types, if any
        std::string l = Lower(spec);
        for (const NamedKey& k : kNamedKeys)
            if (l == k.name) vk = k.vk;
        if (vk == kVkSpace) ch = ' ';
        // The length test leaves a single f to be handled as a letter; f1 to f12 become function
        // keys.
        if (!vk && l.size() >= 2 && l[0] == 'f') {
            i32 n;
            if (ParseInt(l.substr(1), n) && n >= 1 && n <= 12) vk = kVkF1 + u32(n - 1);
        }
        if (!vk) {
            std::string b = Utf8ToCp1252Dropped(spec);
            // What is neither a named nor a function key must come down to exactly one
            // Windows-1252 byte, so a misspelt key name fails here.
            if (b.size() != 1) return fail();
            ch = u8(b[0]);
            u8 up = u8(std::toupper(u8(b[0])));
            // Letters and digits use their upper-case character as virtual key. Other characters
            // share the code 0xBA, for which ScanCodeOfVk gives 0, and are told apart only by the
            // character message.
            vk = (up >= 'A' && up <= 'Z') || (up >= '0' && up <= '9') ? up : 0xBA;
        }
        if (cmd == "keydown") { push(kWmKeyDown, vk, KeyLParam(vk, mods & kModAlt), mods); return true; }
        // Bits 30 and 31 mark a release, as in the key-up messages of Windows.
        if (cmd == "keyup") { push(kWmKeyUp, vk, KeyLParam(vk, mods & kModAlt) | i32(0xC0000000u), mods); return true; }
        // A full key press is sent as a keyboard would send it: modifiers down in the order Ctrl,
        // Shift, Alt, then the key, then the releases in reverse order. All these messages carry
        // the full modifier set, even the first press and the last release.
        if (mods & kModCtrl) push(kWmKeyDown, kVkControl, KeyLParam(kVkControl, false), mods);
        if (mods & kModShift) push(kWmKeyDown, kVkShift, KeyLParam(kVkShift, false), mods);
        if (mods & kModAlt) {
            push(kWmKeyDown, kVkMenu, KeyLParam(kVkMenu, true), mods);
            // With Alt, a key that types a character sends kWmSysChar in place of its key-down;
            // its key-up still follows below.
            if (ch >= 0) push(kWmSysChar, u32(ch), KeyLParam(vk, true), mods);
            else push(kWmKeyDown, vk, KeyLParam(vk, true), mods);
        } else {
            push(kWmKeyDown, vk, KeyLParam(vk, false), mods);
            // With Ctrl held no character is typed. Shift only turns letters to upper case:
            // "shift+1" still types 1, so a shifted sign has to be written as itself.
            if (ch >= 0 && !(mods & kModCtrl)) {
                u8 c = u8(ch);
                if (mods & kModShift) c = u8(std::toupper(c));
                push(kWmChar, c, KeyLParam(vk, false), mods);
            }
        }
        push(kWmKeyUp, vk, KeyLParam(vk, mods & kModAlt) | i32(0xC0000000u), mods);
        if (mods & kModAlt) push(kWmKeyUp, kVkMenu, KeyLParam(kVkMenu, false) | i32(0xC0000000u), mods);
        if (mods & kModShift) push(kWmKeyUp, kVkShift, KeyLParam(kVkShift, false) | i32(0xC0000000u), mods);
        if (mods & kModCtrl) push(kWmKeyUp, kVkControl, KeyLParam(kVkControl, false) | i32(0xC0000000u), mods);
        return true;
    }
    if (cmd == "move") {
        i32 x, y;
        if (w.size() < 3 || !ParseInt(w[1], x) || !ParseInt(w[2], y)) return fail();
        u32 mods = 0;
        for (std::size_t k = 3; k < w.size(); ++k) {
            std::string m = Lower(w[k]);
            if (m == "shift") mods |= kModShift;
            else if (m == "ctrl") mods |= kModCtrl;
            else return fail();
        }
        push(kWmMouseMove, 0, MakeLParam(x, y), mods);  // buttons filled in on delivery
        return true;
    }
    if (cmd == "down" || cmd == "up" || cmd == "click") {
        i32 x, y;
        if (w.size() < 4 || !ParseInt(w[2], x) || !ParseInt(w[3], y)) return fail();
        std::string btn = Lower(w[1]);
        u32 mods = 0;
        for (std::size_t k = 4; k < w.size(); ++k) {
            std::string m = Lower(w[k]);
            if (m == "shift") mods |= kModShift;
            else if (m == "ctrl") mods |= kModCtrl;
            else return fail();
        }
        u32 down, upMsg;
        if (btn == "left") { down = kWmLeftDown; upMsg = kWmLeftUp; }
        else if (btn == "right") { down = kWmRightDown; upMsg = kWmRightUp; }
        else if (btn == "middle") { down = kWmMiddleDown; upMsg = kWmMiddleUp; }
        else return fail();
        // A click runs through both pushes. A wait from earlier lines goes to the press, and the
        // click's own delay goes to the release.
        if (cmd != "up") push(down, 0, MakeLParam(x, y), mods);
        // A click's release comes 30 ms of virtual time after its press, as
        // a hand's does, so the loops see the button held for some rounds.
        if (cmd == "click") pendingWaitMs_ += kClickMs;
        if (cmd != "down") push(upMsg, 0, MakeLParam(x, y), mods);
        return true;
    }
    if (cmd == "wheel") {
        i32 d;
        // The delta must fit in 16 bits, as it travels in the high word: -120 becomes 0xFF880000.
        if (w.size() != 2 || !ParseInt(w[1], d) || d < -32768 || d > 32767) return fail();
        push(kWmWheel, u32(u16(i16(d))) << 16, MakeLParam(ptrX_, ptrY_));
        return true;
    }
    if (cmd == "answer") {
        if (w.size() != 2) return fail();
        std::string a = Lower(w[1]);
        u32 code;
        if (a == "yes") code = kAnswerYes;
        else if (a == "no") code = kAnswerNo;
        else if (a == "ok") code = kAnswerOk;
        else if (a == "cancel") code = kAnswerCancel;
        else return fail();
        push(kWmBoxAnswer, code, 0);
        return true;
    }
    if (cmd == "png") {
        std::size_t p = line.find_first_of(" \t");
        std::size_t start = p == std::string_view::npos ? p : line.find_first_not_of(" \t", p);
        if (start == std::string_view::npos) return fail();
        // The event holds an empty message and is known by its file name alone. PollMessage writes
        // the picture when its turn comes and does not hand the message to the program.
        Push(Message(), what);
        queue_.back().png = std::string(line.substr(start));
        return true;
    }
    if (cmd == "quit" && w.size() == 1) { push(kWmQuit, 0, 0); return true; }
    if (cmd == "close" && w.size() == 1) { push(kWmClose, 0, 0); return true; }
    if (cmd == "activate" && w.size() == 1) { push(kWmActivate, 0, 0); return true; }
    if (cmd == "paint" && w.size() == 1) { push(kWmPaint, 0, 0); return true; }
    if (cmd == "size") {
        i32 x, y;
        if (w.size() != 3 || !ParseInt(w[1], x) || !ParseInt(w[2], y) || x < 1 || y < 1 || x > 8192 || y > 8192)
            return fail();
        push(kWmSize, u32(x), y);
        return true;
    }
    return fail();
}

void HeadlessBackend::Deliver(const ScriptEvent& e) {
    // The waits of the next event count from here, both in time and in polls. The last twelve
    // script lines are kept for the watchdog's report.
    lastEventAt_ = now_;
    pollsSince_ = 0;
    recent_.push_back(e.what);
    if (recent_.size() > 12) recent_.pop_front();
}

// Gives out at most one event per call, strictly in script order. A call that returns false counts
// as an empty poll and moves the clock on by 1 ms, so a loop that only polls still reaches the
// next event.
bool HeadlessBackend::PollMessage(Message& m, bool inBox) {
    if (!queue_.empty()) {
        ScriptEvent& e = queue_.front();
        // Both waits must be over. The unsigned difference stays right when the clock wraps.
        bool due = now_ - lastEventAt_ >= e.waitMs && pollsSince_ >= e.waitPolls;
        // A box answer stays at the front until a message box asks, and holds back everything
        // behind it.
        bool blocked = e.m.msg == kWmBoxAnswer && !inBox;
        if (due && !e.png.empty()) {
            DumpPng(e.png);
            // The event is a reference into the queue, so it must be delivered before it is
            // popped.
            Deliver(e);
            queue_.pop_front();
        } else if (due && !blocked) {
            m = e.m;
            // Mouse messages carry the buttons and modifiers held.
            u32 mk = ((m.mods & kModShift) ? u32(kMkShift) : 0u) | ((m.mods & kModCtrl) ? u32(kMkControl) : 0u);
            switch (m.msg) {
            case kWmLeftDown: held_ |= kMkLeft; break;
            case kWmLeftUp: held_ &= ~kMkLeft; break;
            case kWmRightDown: held_ |= kMkRight; break;
            case kWmRightUp: held_ &= ~kMkRight; break;
            case kWmMiddleDown: held_ |= kMkMiddle; break;
            case kWmMiddleUp: held_ &= ~kMkMiddle; break;
            default: break;
            }
            if (m.msg >= kWmMouseMove && m.msg <= kWmMiddleUp) {
                // The button state has been updated by now: a press includes its own button and a
                // release no longer does.
                m.wParam = held_ | mk;
                // The casts to i16 bring back the sign of positions outside the window: -5 is
                // packed as 0xFFFB and read as -5 again.
                ptrX_ = i16(m.lParam & 0xFFFF);
                ptrY_ = i16(u32(m.lParam) >> 16);
            }
            Deliver(e);
            queue_.pop_front();
            return true;
        }
    } else if (endIsQuit_) {
        // When the script has ended, one quit message is sent. After that each message box that
        // asks is answered No, so that open boxes close and the program can reach its end.
        if (!quitSent_) {
            quitSent_ = true;
            quitAt_ = now_;
            std::fprintf(stderr, "quor: the input script ended\n");
            m = Message();
            m.msg = kWmQuit;
            return true;
        }
        if (inBox) {
            m = Message();
            m.msg = kWmBoxAnswer;
            m.wParam = kAnswerNo;
            return true;
        }
    }
    // An empty poll moves the virtual clock on.
    ++now_;
    ++pollsSince_;
    KeepPace();
    CheckWatchdog(inBox);
    CheckScriptStuck(inBox);
    return false;
}

// Reports a run that ends with its script but cannot get there, either because the quit was sent
// and input is still awaited or because a box answer finds no box. Nothing is reset, so a callback
// that returns is called again at the next check.
void HeadlessBackend::CheckScriptStuck(bool inBox) {
    if (!endIsQuit_ || !onStuck_) return;
    if (queue_.empty() && quitSent_ && !inBox && now_ - quitAt_ >= kScriptStuckMs) {
        onStuck_("the input script ended while the program still waits for input in a menu or list");
        return;
    }
    if (!queue_.empty() && queue_.front().m.msg == kWmBoxAnswer && !inBox && now_ - lastEventAt_ >= kScriptStuckMs)
        onStuck_("the script's line \"" + queue_.front().what + "\" waits for a message box that does not open");
}

void HeadlessBackend::Sleep(u32 ms) {
    // The time passes at once, in one step. It does not count as a poll, so an event held back by
    // "polls" is not brought nearer.
    now_ += ms;
    KeepPace();
    CheckWatchdog(false);
    CheckScriptStuck(false);
}

void HeadlessBackend::WaitMessage(u32 ms, bool inBox) {
    // Virtual time runs on to the next scripted event, at most ms; an event
    // counted in polls or due now ends the wait at once.
    u32 step = ms;
    if (!queue_.empty()) {
        const ScriptEvent& e = queue_.front();
        const bool blocked = e.m.msg == kWmBoxAnswer && !inBox;
        const u32 since = now_ - lastEventAt_;
        if (!blocked) {
            // With an event due 30 ms after the last one, 10 ms gone and ms at 50, the step is 20.
            // An event still counting polls gives 0, because only polling can bring it on.
            if (pollsSince_ < e.waitPolls || since >= e.waitMs) step = 0;
            else step = std::min(ms, e.waitMs - since);
        }
    } else if (endIsQuit_ && (!quitSent_ || inBox)) {
        // A quit message or a No answer is ready for the next poll, so there is nothing to wait
        // for.
        step = 0;
    }
    if (step == 0) return;
    now_ += step;
    KeepPace();
    CheckWatchdog(inBox);
    CheckScriptStuck(inBox);
}

void HeadlessBackend::StartedProgramWait(bool waiting) {
    // Only the first call with true sets the starting points; repeating it does not shift the
    // pace.
    if (waiting && !paced_) {
        pacedSince_ = std::chrono::steady_clock::now();
        pacedFrom_ = now_;
    }
    paced_ = waiting;
}

void HeadlessBackend::KeepPace() {
    if (!paced_) return;
    // Sleeps until as much real time has passed as virtual time since the wait began: from 200 to
    // 500 on the virtual clock means 300 ms after the start. When the real clock is already
    // further, this returns at once.
    std::this_thread::sleep_until(pacedSince_ + std::chrono::milliseconds(now_ - pacedFrom_));
}

void HeadlessBackend::CheckWatchdog(bool inBox) {
    // Works only for runs that do not end with their script; the others are covered by
    // CheckScriptStuck. An interval of 0 turns it off.
    if (endIsQuit_ || watchdogMs_ == 0) return;
    bool waiting = queue_.empty() || (queue_.front().m.msg == kWmBoxAnswer && !inBox);
    if (!waiting || now_ - lastEventAt_ < watchdogMs_) return;
    // Starting the interval anew keeps a callback that returns from being called again at each
    // following poll.
    lastEventAt_ = now_;
    ++watchdogFired_;
    // The process id and the count keep the pictures of parallel runs and of repeated reports
    // apart.
    std::string png = "watchdog-" + std::to_string(getpid()) + "-" + std::to_string(watchdogFired_) + ".png";
    bool wrote = DumpPng(png);
    std::string report = "watchdog: no input for " + std::to_string(watchdogMs_) + " ms of virtual time";
    report += queue_.empty() ? " and the script is empty" : " and the script waits for a message box";
    report += wrote ? "; screen written to " + png : "; the screen could not be written";
    report += "\nlast events:";
    for (const std::string& s : recent_) report += "\n  " + s;
    // A log that cannot be opened is left out of the report. Otherwise the whole file is read, but
    // no more than its last ten lines are kept.
    std::ifstream log(logPath_, std::ios::binary);
    if (log) {
        std::deque<std::string> tail;
        std::string l;
        while (std::getline(log, l)) {
            tail.push_back(l);
            if (tail.size() > 10) tail.pop_front();
        }
        report += "\nlog tail:";
        for (const std::string& s : tail) report += "\n  " + s;
    }
    // Without a callback the exception passes out of the poll, sleep or wait that made the check.
    if (onWatchdog_) onWatchdog_(report);
    else throw WatchdogExpired(report);
}

void HeadlessBackend::WarpPointer(i32 x, i32 y) {
    // Only the stored position changes; no mouse-move message is queued.
    ptrX_ = x;
    ptrY_ = y;
}

// Nothing is played: a file that can be opened counts as played, and its path is recorded.
bool HeadlessBackend::PlayWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    sounds_.push_back(path);
    return true;
}

bool HeadlessBackend::DumpPng(const std::string& path) const { return SavePng(path, screen_); }

}  // namespace quor
