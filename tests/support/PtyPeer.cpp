#include "support/PtyPeer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <stdexcept>

#include "foundation/files/MessageTexts.h"
#include "machine/ComPort.h"
#include "machine/SerialLine.h"

namespace quor::test {

PtyPeer::PtyPeer() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) throw std::runtime_error("no pseudo-terminal");
    char name[128];
    if (ptsname_r(master_, name, sizeof name) != 0) throw std::runtime_error("no pseudo-terminal name");
    devicePath_ = name;
    // Without an open slave the master reports a hang-up; holding one keeps
    // the line up while the system opens and closes its side.
    slaveHold_ = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    thread_ = std::thread([this] { Serve(); });
}

namespace {
std::atomic<const PtyPeer*> gCatchUpPeer{nullptr};
}  // namespace

bool PtyPeer::CatchUpWaitReadable(int fd, u32 ms) {
    // A peer that does not read (a full line on purpose) has nothing to
    // catch up with.
    const PtyPeer* peer = gCatchUpPeer.load();
    if (peer && peer->reading_.load()) (void)peer->AwaitDrained(10000);
    return PlatformComClock().waitReadable(fd, ms);
}

void PtyPeer::PauseAfterCatchUp() {
    gCatchUpPeer = this;
    TComClock clock = PlatformComClock();
    clock.waitReadable = CatchUpWaitReadable;
    SetComClock(clock);
}

PtyPeer::~PtyPeer() {
    const PtyPeer* self = this;
    if (gCatchUpPeer.compare_exchange_strong(self, nullptr)) SetComClock(PlatformComClock());
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (master_ >= 0) close(master_);
    if (slaveHold_ >= 0) close(slaveHold_);
    ForgetPortMap();
}

void PtyPeer::MapPort(int n) const {
    mapLine_ = std::to_string(n) + '=' + devicePath_ + "\r\n";
    std::ofstream out("ComPorts.txt", std::ios::binary | std::ios::trunc);
    out << mapLine_;
}

void PtyPeer::ForgetPortMap() {
    if (mapLine_.empty()) return;
    std::string now;
    {
        std::ifstream in("ComPorts.txt", std::ios::binary);
        now.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Another peer mapped since: its map stays.
    if (now == mapLine_) {
        std::ofstream out("ComPorts.txt", std::ios::binary | std::ios::trunc);
        out << mapLine_.substr(0, mapLine_.size() - 2) << ".gone\r\n";
    }
    mapLine_.clear();
}

void PtyPeer::SetResponder(Responder r) {
    std::lock_guard lock(mutex_);
    responder_ = std::move(r);
}

void PtyPeer::Send(std::string_view bytes) {
    std::lock_guard lock(mutex_);
    pending_.append(bytes);
}

void PtyPeer::SendGarbage(std::size_t count, u32 seed) {
    std::mt19937 rng(seed);
    std::string s(count, '\0');
    for (char& c : s) c = char(rng() & 0xFF);
    Send(s);
}

void PtyPeer::HangUp() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (master_ >= 0) close(master_);
    master_ = -1;
    // The held slave would keep the line alive: the hang-up is the end of
    // the whole pty for the system's side.
    if (slaveHold_ >= 0) close(slaveHold_);
    slaveHold_ = -1;
    ForgetPortMap();
}

void PtyPeer::Settle() const {
    if (std::this_thread::get_id() == owner_ && reading_.load() && !ComPortIsOpen()) (void)AwaitDrained(10000);
}

std::string PtyPeer::Received() const {
    Settle();
    std::lock_guard lock(mutex_);
    return received_;
}

bool PtyPeer::AwaitReceived(std::size_t count, int ms) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return received_.size() >= count; });
}

bool PtyPeer::AwaitSent(int ms) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return pending_.empty(); });
}

bool PtyPeer::AwaitDrained(int ms) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // Bytes written into the pty reach its far end through the kernel's
    // buffer work; a poll that finds nothing waits for that work first. So
    // two of the thread's empty polls after this call (the first may have
    // begun before it) mean that everything written before it is readable
    // or read.
    const u64 looks = emptyLooks_.load();
    for (;;) {
        int waiting = 0;
        {
            std::lock_guard lock(mutex_);
            if (master_ < 0) return true;
            if (ioctl(master_, FIONREAD, &waiting) != 0) waiting = 0;
        }
        // Looked at after the pty: a read that emptied it counts until its
        // bytes are in received_.
        if (waiting == 0 && !inRead_.load() && emptyLooks_.load() >= looks + 2) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::milliseconds(5));
    }
}

bool PtyPeer::AwaitTaken(const std::function<bool()>& pred) const {
    for (int k = 0; k < 200; ++k) {
        if (pred()) return true;
        AwaitReceived(Received().size() + 1, 50);
    }
    return pred();
}

void PtyPeer::FlushOut() {
    std::lock_guard lock(mutex_);
    while (!pending_.empty()) {
        const ssize_t n = write(master_, pending_.data(), pending_.size());
        if (n <= 0) break;
        pending_.erase(0, std::size_t(n));
    }
    if (pending_.empty()) changed_.notify_all();
}

void PtyPeer::Serve() {
    using Clock = std::chrono::steady_clock;
    char buf[4096];
    // With a line rate the peer takes what the pty holds at once and lets it
    // arrive at the line's pace: a byte arrives (is received and answered)
    // one byte time after the one before it, or after
    // the line fell idle. A pty gives what it holds whenever this thread
    // gets to it; reading it at once keeps a busy machine's delays of this
    // thread out of what the line carries (a flush by the system side would
    // otherwise drop bytes a real line had carried meanwhile). The line
    // falls idle when everything taken has arrived; bytes taken next start
    // to cross at the last look that found the pty empty, not later than
    // they came. While the peer is not reading, the line carries nothing.
    std::string line;                   // taken, not arrived yet
    Clock::time_point lineAt = Clock::now();  // when line[0] starts to cross
    Clock::time_point emptyAt = lineAt;
    bool wasReading = true;
    while (!stop_) {
        bool wantOut;
        {
            std::lock_guard lock(mutex_);
            wantOut = !pending_.empty();
        }
        const u32 baud = lineBaud_.load();
        const bool reading = reading_.load();
        std::chrono::microseconds byteTime{0};
        if (baud > 0) byteTime = std::chrono::microseconds((u64(lineBits_.load()) * 1000000 + baud - 1) / baud);
        if (reading && !wasReading && lineAt < Clock::now()) lineAt = Clock::now();
        wasReading = reading;
        // A look that finds the pty empty shows it empty at some moment after
        // the look began: the bytes seen next were written after that. The
        // time is taken before the poll, so that this thread running late
        // after it cannot hold back when the line starts to carry them.
        const Clock::time_point lookAt = Clock::now();
        pollfd p{master_, short((reading ? POLLIN : 0) | (wantOut ? POLLOUT : 0)), 0};
        poll(&p, 1, reading ? (line.empty() ? 2 : 1) : 1);
        if (wantOut) FlushOut();
        std::string arrived;
        if (reading && (p.revents & POLLIN)) {
            inRead_ = true;
            const ssize_t n = read(master_, buf, sizeof buf);
            if (n > 0) {
                if (baud > 0) {
                    if (line.empty()) lineAt = std::max(lineAt, emptyAt);
                    line.append(buf, std::size_t(n));
                } else {
                    arrived.assign(buf, std::size_t(n));
                }
            }
            if (n <= 0 && arrived.empty()) inRead_ = false;
        } else if (reading) {
            emptyAt = lookAt;
            ++emptyLooks_;
            changed_.notify_all();  // AwaitDrained counts the looks
        }
        if (baud > 0 && reading && !line.empty()) {
            const auto now = Clock::now();
            const std::size_t due =
                now <= lineAt ? 0 : std::min<std::size_t>(line.size(), std::size_t((now - lineAt) / byteTime));
            if (due > 0) {
                arrived.assign(line, 0, due);
                line.erase(0, due);
                lineAt += byteTime * i64(due);
            }
        }
        if (arrived.empty()) {
            // Bytes taken but still crossing count as a read under way.
            inRead_ = !line.empty();
            continue;
        }
        std::string answer;
        {
            std::lock_guard lock(mutex_);
            received_ += arrived;
            if (answering_ && responder_)
                for (char c : arrived) answer += responder_(u8(c));
            pending_ += answer;
            inRead_ = !line.empty();
            changed_.notify_all();
        }
        if (hangUpRequested_) {
            FlushOut();  // a reply cut short still reaches the system
            std::lock_guard lock(mutex_);
            close(master_);
            master_ = -1;
            if (slaveHold_ >= 0) close(slaveHold_);
            slaveHold_ = -1;
            pending_.clear();
            changed_.notify_all();
            return;
        }
    }
}

PtyPeer::Responder LineResponder(std::function<std::string(const std::string& line)> answer, char terminator) {
    auto line = std::make_shared<std::string>();
    return [answer = std::move(answer), terminator, line](u8 b) -> std::string {
        if (char(b) != terminator) {
            *line += char(b);
            return std::string();
        }
        std::string whole;
        whole.swap(*line);
        return answer(whole);
    };
}

// ---- The layer's test clock and screen -------------------------------------

namespace {

std::atomic<u32> gPtyTestNow{0};
std::atomic<u32> gPtyEscAt{0};
std::atomic<u32> gPtyFirstEscPoll{0};
std::mutex gPtyNoticeMutex;
std::vector<std::string> gPtyNotices;
std::function<u32(u32)> gPtyLineScript;
std::atomic<u32> gPtyLines{kSerialLineCts | kSerialLineDsr};
std::atomic<bool> gPtyNoModemLines{false};
std::vector<std::pair<u32, std::function<void()>>> gPtyTimeEvents;

u32 PtyTestNow() { return gPtyTestNow.load(); }

void PtyTestSleep(u32 ms) {
    gPtyTestNow += ms;
    const u32 now = gPtyTestNow.load();
    for (std::size_t i = 0; i < gPtyTimeEvents.size();) {
        if (gPtyTimeEvents[i].first > now) {
            ++i;
            continue;
        }
        auto event = std::move(gPtyTimeEvents[i].second);
        gPtyTimeEvents.erase(gPtyTimeEvents.begin() + std::ptrdiff_t(i));
        event();
    }
}

// The line clock of the send pacing runs on the test clock: pacing moves
// test time on by the line time it waits for.
std::atomic<u32> gPtyLineUs{0};  // below the test clock's millisecond

u64 PtyTestLineNow() { return u64(gPtyTestNow.load()) * 1000 + gPtyLineUs.load(); }

void PtyTestLineSleep(u32 us) {
    const u64 t = u64(gPtyLineUs.load()) + us;
    gPtyLineUs = u32(t % 1000);
    PtyTestSleep(u32(t / 1000));
}

bool PtyTestWaitReadable(int fd, u32 ms) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, int(ms)) > 0;
}

void PtyTestShowNotice(const std::string& text) {
    std::lock_guard lock(gPtyNoticeMutex);
    gPtyNotices.push_back("show " + text + " @" + std::to_string(gPtyTestNow.load()));
}

void PtyTestClearNotice() {
    std::lock_guard lock(gPtyNoticeMutex);
    gPtyNotices.push_back("clear @" + std::to_string(gPtyTestNow.load()));
}

void PtyTestClearKeys() {}

bool PtyTestEscPressed() {
    const u32 now = gPtyTestNow.load();
    u32 none = 0;
    gPtyFirstEscPoll.compare_exchange_strong(none, now == 0 ? 1 : now);
    const u32 at = gPtyEscAt.load();
    return at != 0 && now >= at;
}

int PtyTestLineStatus(int, u32& lines) {
    if (gPtyNoModemLines) return ENOTTY;
    lines = gPtyLineScript ? gPtyLineScript(gPtyTestNow.load()) : gPtyLines.load();
    return 0;
}

// Generous for the sanitizer build; it ends as soon as a byte comes.
constexpr u32 kPtyTestGraceMs = 10000;

}  // namespace

void InstallComTestHarness() {
    gPtyTestNow = 0;
    gPtyEscAt = 0;
    gPtyFirstEscPoll = 0;
    {
        std::lock_guard lock(gPtyNoticeMutex);
        gPtyNotices.clear();
    }
    gPtyLineScript = nullptr;
    gPtyLines = kSerialLineCts | kSerialLineDsr;
    gPtyNoModemLines = false;
    gPtyTimeEvents.clear();
    gPtyLineUs = 0;
    TComClock clock{PtyTestNow, PtyTestSleep, PtyTestWaitReadable};
    clock.lineNowUs = PtyTestLineNow;
    clock.lineSleepUs = PtyTestLineSleep;
    SetComClock(clock);
    SetComLineStatus(PtyTestLineStatus);
    ComTimeoutGrace = kPtyTestGraceMs;
    ComPortServices.showWaitNotice = PtyTestShowNotice;
    ComPortServices.clearWaitNotice = PtyTestClearNotice;
    ComPortServices.clearKeyBuffer = PtyTestClearKeys;
    ComPortServices.escPressed = PtyTestEscPressed;
}

u32 ComTestNow() { return gPtyTestNow.load(); }

void AtComTestTime(u32 atMs, std::function<void()> event) { gPtyTimeEvents.emplace_back(atMs, std::move(event)); }

void ScheduleComEsc(u32 atMs) { gPtyEscAt = atMs; }

u32 FirstComEscPoll() { return gPtyFirstEscPoll.load(); }

std::vector<std::string> ComNoticeEvents() {
    std::lock_guard lock(gPtyNoticeMutex);
    return gPtyNotices;
}

void SetComLines(bool cts, bool dsr) {
    gPtyLineScript = nullptr;
    gPtyNoModemLines = false;
    gPtyLines = (cts ? kSerialLineCts : 0) | (dsr ? kSerialLineDsr : 0);
}

void SetComLineScript(std::function<u32(u32 now)> linesAt) { gPtyLineScript = std::move(linesAt); }

void SetComNoModemLines() { gPtyNoModemLines = true; }

namespace {
ComQuestionLog gPtyQuestionLog;
}  // namespace

const ComQuestionLog& ComQuestions() { return gPtyQuestionLog; }

void InstallComQuestionAnswers(std::deque<bool> answers) {
    gPtyQuestionLog = ComQuestionLog{};
    gPtyQuestionLog.answers = std::move(answers);
    TMessageBoxHooks h;
    h.show = [](std::string_view, std::string_view text, u16) -> i32 {
        gPtyQuestionLog.askedAt.push_back(ComTestNow());
        gPtyQuestionLog.texts.emplace_back(text);
        bool yes = false;
        if (!gPtyQuestionLog.answers.empty()) {
            yes = gPtyQuestionLog.answers.front();
            gPtyQuestionLog.answers.pop_front();
        }
        return yes ? kIdYes : kIdNo;
    };
    SetMessageBoxHooks(h);
}

void PtyPortTest::SetUp() {
    RunDirTest::SetUp();
    InstallComTestHarness();
    peer.MapPort(kPeerPort);
}

void PtyPortTest::Open(u32 baud, char parity, u8 stopBits, u8 dataBits, u8 handshake, u8 delay) {
    OpenComPort(kPeerPort, baud, parity, stopBits, dataBits, handshake, delay);
    ASSERT_EQ(ComError, 0);
    ASSERT_TRUE(ComPortIsOpen());
}

bool PtyPortTest::RealWaitUntil(const std::function<bool()>& pred, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        pollfd p{ComPortHandle(), POLLIN, 0};
        poll(&p, 1, 1);
    }
    return true;
}

}  // namespace quor::test
