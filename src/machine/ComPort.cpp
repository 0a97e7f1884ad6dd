// Sections: module state and the clock; input queue, XON/XOFF and hang-up
// (ComPullInput); the shared wait (ComAwaitByte); open, close and the port
// map; reads; handshake and writes; purges.
#include "machine/ComPort.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <fstream>
#include <thread>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/CommandState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "machine/SerialLine.h"
#include "platform/Backend.h"
#include "platform/PascalFile.h"

namespace quor {

i16 ComError = 0;
i32 ComNoticeDelay = 2000;
u32 ComTimeoutGrace = 250;
u32 ComReplyGrace = 100;
TComPortServices ComPortServices;

namespace {

constexpr u8 kComXon = 0x11;
constexpr u8 kComXoff = 0x13;
constexpr std::size_t kComXoffAbove = 768;  // queued bytes before XOFF is sent
constexpr std::size_t kComXonBelow = 512;   // queued bytes before XON is sent again
// Input is taken from the device only while fewer bytes than this wait in
// the layer's queue; beyond it the kernel holds them.
constexpr std::size_t kComQueueCap = 16384;
constexpr u8 kComHandshakeNone = 255;
constexpr u32 kComInputLimitMs = 30000;
constexpr u32 kComShortLimitMs = 500;
constexpr u32 kComQuestionPeriodMs = 600000;
constexpr i16 kMsgComWaiting = 759;
constexpr i16 kMsgComAbort = 29;

struct TComPortState {
    bool open = false;
    int fd = -1;
    u8 handshake = kComHandshakeNone;
    u8 byteDelay = 0;
    std::deque<u8> input;      // received bytes without XON/XOFF
    bool held = false;         // the peer sent XOFF
    bool xoffSent = false;     // we asked the peer to hold
    bool outputStalled = false;  // the last write found the output queue full
    bool noModemLinesLogged = false;
    TSerialLineImage kept;     // the settings of the last successful open
    // The bytes written since the open, the most recent kComHistoryMax of
    // them, and where the commands among them start (stream positions).
    u64 written = 0;
    u32 baud = 0;  // of the open, for the send queue's bound
    // The send pacing: one byte's line time at the open's settings, and the
    // line clock's time at which the line will have carried every byte
    // written (0: nothing written yet).
    u32 byteUs = 0;
    u64 lineFreeUs = 0;
    std::deque<u8> history;
    std::deque<u64> commandStarts;
    // Receipts: the readiness query the layer puts between the commands of
    // a driver whose controller answers one, the byte that ends an answer
    // (-1: every byte is one), the queries not answered yet (the stream
    // position after each and the line clock's time at which the line will
    // have carried it), what the controller has read for certain, and where
    // the last query was put.
    struct TComReceipt {
        u64 mark = 0;
        u64 carriedUs = 0;
    };
    std::string receiptQuery;
    int receiptEnd = -1;
    std::deque<TComReceipt> receipts;
    u64 confirmed = 0;
    u64 lastQuery = 0;
};

constexpr std::size_t kComHistoryMax = 65536;
// The output queue holds at most this much line time: a stop reaches the
// machine that much later at worst.
constexpr u32 kComQueueAheadMs = 500;
constexpr u64 kComLineAheadUs = u64(kComQueueAheadMs) * 1000;

TComPortState gComPort;
TComClock gComClock;
TComLineStatus gComLineStatus = nullptr;
TComOutputQueued gComOutputQueued = SerialOutputQueued;
u32 gComDiscards = 0;
TComBetweenCommands gComLook = nullptr;
void* gComLookContext = nullptr;

u32 ComPlatformNow() { return ClockTicks(); }
void ComPlatformSleep(u32 ms) { ClockSleep(ms); }

bool ComPollReadable(int fd, u32 ms) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, int(std::min<u32>(ms, 1u << 30))) > 0;
}

u32 ComNow() { return gComClock.now(); }
void ComSleep(u32 ms) { gComClock.sleep(ms); }

u64 ComLineNow() {
    if (gComClock.lineNowUs) return gComClock.lineNowUs();
    using namespace std::chrono;
    return u64(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

void ComLineSleep(u32 us) {
    if (gComClock.lineSleepUs) gComClock.lineSleepUs(us);
    else std::this_thread::sleep_for(std::chrono::microseconds(us));
}

// One byte's time on the line: start bit, data bits, a parity bit (odd,
// even and space parity carry one), stop bits; rounded up to whole us.
u32 ComByteTimeUs(u32 baud, char parity, u8 stopBits, u8 dataBits) {
    if (baud == 0) return 0;
    const u32 bits = 1u + dataBits + (parity == 'N' ? 0u : 1u) + stopBits;
    return u32((u64(bits) * 1000000u + baud - 1) / baud);
}

void ComForgetPort() {
    gComPort.open = false;
    gComPort.fd = -1;
    gComPort.input.clear();
    gComPort.held = false;
    gComPort.xoffSent = false;
    gComPort.outputStalled = false;
    gComPort.written = 0;
    gComPort.byteUs = 0;
    gComPort.lineFreeUs = 0;
    gComPort.history.clear();
    gComPort.commandStarts.clear();
    gComPort.receiptQuery.clear();
    gComPort.receiptEnd = -1;
    gComPort.receipts.clear();
    gComPort.confirmed = 0;
    gComPort.lastQuery = 0;
}

// A byte the device took: kept with its stream position; the line carries
// it after what was written before.
void ComRecordWritten(u8 b) {
    if (gComPort.byteUs > 0) gComPort.lineFreeUs = std::max(gComPort.lineFreeUs, ComLineNow()) + gComPort.byteUs;
    ++gComPort.written;
    gComPort.history.push_back(b);
    if (gComPort.history.size() > kComHistoryMax) gComPort.history.pop_front();
    const u64 oldest = gComPort.written - gComPort.history.size();
    while (!gComPort.commandStarts.empty() && gComPort.commandStarts.front() < oldest)
        gComPort.commandStarts.pop_front();
}

// The device is gone (hang-up, failed read or write): nothing more can be
// sent, so the port is closed at once.
void ComPortLost() {
    if (gComPort.open) {
        SerialShared(gComPort.fd);
        ::close(gComPort.fd);
    }
    ComForgetPort();
    ComError = kComNotOpen;
}

// XON/XOFF of the layer itself: one byte straight to the device, also while
// the peer holds us.
void ComSendFlowControl() {
    if (!gComPort.open || gComPort.handshake != 3) return;
    const std::size_t queued = gComPort.input.size();
    u8 b = 0;
    if (!gComPort.xoffSent && queued > kComXoffAbove) b = kComXoff;
    else if (gComPort.xoffSent && queued < kComXonBelow) b = kComXon;
    else return;
    if (::write(gComPort.fd, &b, 1) == 1) gComPort.xoffSent = b == kComXoff;
}

// Moves what the device received into the layer's queue, taking out XON and
// XOFF under handshake 3.
void ComPullInput() {
    if (!gComPort.open) return;
    u8 buf[512];
    while (gComPort.input.size() < kComQueueCap) {
        const std::size_t room = std::min(sizeof buf, kComQueueCap - gComPort.input.size());
        const ssize_t n = ::read(gComPort.fd, buf, room);
        if (n > 0) {
            for (ssize_t i = 0; i < n; ++i) {
                const u8 b = buf[i];
                if (gComPort.handshake == 3 && b == kComXoff) gComPort.held = true;
                else if (gComPort.handshake == 3 && b == kComXon) gComPort.held = false;
                else gComPort.input.push_back(b);
            }
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        ComPortLost();  // read() = 0 or EIO: hung up
        return;
    }
    ComSendFlowControl();
}

// The line time written ahead of what the line can have carried, on the
// line clock.
u64 ComAheadOfLine() {
    if (gComPort.lineFreeUs == 0) return 0;
    const u64 now = ComLineNow();
    return gComPort.lineFreeUs > now ? gComPort.lineFreeUs - now : 0;
}

// Keeps what was written within kComQueueAheadMs of line time ahead of
// what the line can have carried, on the line clock, which needs nothing of
// the port: waits until count more bytes fit under the bound. The bytes
// wait here, not in a buffer of the port, the adapter or the controller, so
// that a stop is not held up behind them. The wait is bounded (a clock that
// jumps), and is about a byte's time once the line is busy.
void ComPaceLine(u64 count) {
    if (gComPort.baud == 0 || gComPort.byteUs == 0) return;
    const u64 need = count * gComPort.byteUs;
    const u64 room = kComLineAheadUs > need ? kComLineAheadUs - need : 0;
    const u64 start = ComLineNow();
    for (u64 ahead = ComAheadOfLine(); ahead > room; ahead = ComAheadOfLine()) {
        if (ComLineNow() - start > kComLineAheadUs + 1000000u) break;
        ComLineSleep(u32(std::min<u64>(ahead - room, 20000)));
    }
}

// The pacing of one byte: the line clock, then, where the port reports its
// output queue, that count too (ten bits a byte): an adapter whose queue
// does not drain is waited for only as long as its bytes should take plus a
// second; the write then finds the queue full like any blocked handshake.
void ComPaceOutput() {
    if (gComPort.baud == 0) return;
    ComPaceLine(1);
    const u32 ahead = std::max<u32>(1, u32(u64(gComPort.baud) * kComQueueAheadMs / 10000));
    int queued = gComOutputQueued(gComPort.fd);
    if (queued <= 0 || u32(queued) < ahead) return;
    const u32 start = ComNow();
    const u32 limit = u32(u64(queued) * 10000 / gComPort.baud) + 1000;
    while (queued > 0 && u32(queued) >= ahead && u32(ComNow() - start) <= limit) {
        ComSleep(1);
        queued = gComOutputQueued(gComPort.fd);
    }
}

// True once the output queue takes a byte again after a write found it full;
// a hang-up closes the port.
bool ComOutputWritable() {
    pollfd p{gComPort.fd, POLLOUT, 0};
    if (poll(&p, 1, 0) <= 0) return false;
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
        ComPortLost();
        return true;
    }
    return (p.revents & POLLOUT) != 0;
}

void ComShowNotice() {
    ComPortServices.showWaitNotice(MessageText(kMsgComWaiting, -39));
    ComPortServices.clearKeyBuffer();
}

enum class ComWaitEnd { Byte, Limit, Escape, Lost };

// Polls until a byte waits, more than limitMs pass (negative: no limit) or
// a confirmed Esc (any time with escAlways, else once the notice is shown).
// Its first pause is a real wait on the line of up to ComReplyGrace, which
// ends with the first byte: the usual reply comes within it, and a clock of
// its own (a scripted run's) does not run ahead of a peer that answers in
// real time, past the script's next key. Before a limit is declared the
// line gets one real wait of ComTimeoutGrace.
ComWaitEnd ComAwaitByteOnLine(i64 limitMs, bool notice, bool escAlways) {
    ComPullInput();
    if (!gComPort.open) return ComWaitEnd::Lost;
    if (!gComPort.input.empty()) return ComWaitEnd::Byte;
    const u32 start = ComNow();
    i64 firstStretch = std::min<i64>(std::min(ComReplyGrace, ComTimeoutGrace), limitMs < 0 ? ComReplyGrace : limitMs);
    bool shown = false;
    ComWaitEnd end = ComWaitEnd::Byte;
    for (;;) {
        ComPullInput();
        if (!gComPort.open) {
            end = ComWaitEnd::Lost;
            break;
        }
        if (!gComPort.input.empty()) break;
        const i64 elapsed = i64(u32(ComNow() - start));
        if (limitMs >= 0 && elapsed > limitMs) {
            gComClock.waitReadable(gComPort.fd, ComTimeoutGrace);
            ComPullInput();
            end = !gComPort.open ? ComWaitEnd::Lost : gComPort.input.empty() ? ComWaitEnd::Limit : ComWaitEnd::Byte;
            break;
        }
        if (notice && !shown && elapsed > ComNoticeDelay) {
            ComShowNotice();
            shown = true;
        }
        if ((escAlways || shown) && ComPortServices.escPressed()) {
            end = ComWaitEnd::Escape;
            break;
        }
        if (firstStretch > 0) {
            gComClock.waitReadable(gComPort.fd, u32(firstStretch));
            firstStretch = 0;
        } else {
            ComSleep(1);
        }
    }
    if (shown) ComPortServices.clearWaitNotice();
    return end;
}

// A byte that waits has taken its time on the line: a clock of its own
// counts it (byteTaken), whatever the real wait for it took.
ComWaitEnd ComAwaitByte(i64 limitMs, bool notice, bool escAlways) {
    const ComWaitEnd end = ComAwaitByteOnLine(limitMs, notice, escAlways);
    if (end == ComWaitEnd::Byte && gComClock.byteTaken) gComClock.byteTaken();
    return end;
}

// Answers that wait are taken as receipts: each one shows that the
// controller has read everything written before its query.
void ComTakeReceipts() {
    if (gComPort.receipts.empty()) return;
    ComPullInput();
    bool taken = false;
    while (!gComPort.receipts.empty() && !gComPort.input.empty()) {
        const u8 b = gComPort.input.front();
        gComPort.input.pop_front();
        taken = true;
        if (gComPort.receiptEnd >= 0 && b != u8(gComPort.receiptEnd)) continue;
        gComPort.confirmed = std::max(gComPort.confirmed, gComPort.receipts.front().mark);
        gComPort.receipts.pop_front();
    }
    if (taken) ComSendFlowControl();
}

// Sleeps on the line clock until it reaches atUs (at most a second and a
// half of line time, for a clock that jumps).
void ComAwaitLineTime(u64 atUs) {
    const u64 start = ComLineNow();
    for (u64 now = start; now < atUs && now - start <= kComLineAheadUs * 3; now = ComLineNow())
        ComLineSleep(u32(std::min<u64>(atUs - now, 20000)));
}

// Waits for the oldest query's answer once the line has carried the query:
// false when none came within limitMs, on Esc (confirmed, once the notice
// shows) and when the port was lost; the queries then count as unanswered.
// With the notice (the send pacing's wait) the receipts end, with ComError
// 5 for the silence and 1000 for Esc. The wait runs on the line clock: the
// controller takes the line in real time, whatever clock the program runs
// on.
bool ComAwaitOldestReceipt(u32 limitMs, bool notice) {
    const u64 mark = gComPort.receipts.front().mark;
    ComAwaitLineTime(gComPort.receipts.front().carriedUs);
    const u64 start = ComLineNow();
    bool shown = false;
    ComWaitEnd end = ComWaitEnd::Byte;
    for (;;) {
        ComTakeReceipts();
        if (!gComPort.open) {
            end = ComWaitEnd::Lost;
            break;
        }
        if (gComPort.receipts.empty() || gComPort.receipts.front().mark != mark) break;
        const u64 waited = ComLineNow() - start;
        if (waited > u64(limitMs) * 1000) {
            end = ComWaitEnd::Limit;
            break;
        }
        if (notice && !shown && ComNoticeDelay >= 0 && waited > u64(ComNoticeDelay) * 1000) {
            ComShowNotice();
            shown = true;
        }
        if (shown && ComPortServices.escPressed()) {
            end = ComWaitEnd::Escape;
            break;
        }
        ComLineSleep(1000);
    }
    if (shown) ComPortServices.clearWaitNotice();
    if (end == ComWaitEnd::Byte) return true;
    gComPort.receipts.clear();
    if (!notice || end == ComWaitEnd::Lost) return false;
    // A controller that stopped answering: the bound cannot be kept.
    gComPort.receiptQuery.clear();
    ComError = end == ComWaitEnd::Limit ? kComTimeout : kComEscape;
    return false;
}

// Where the controller answers a readiness query: before a command starts,
// what was written holds less than kComQueueAheadMs of line time ahead of
// what the controller has confirmed (less the longest command), else the
// command waits for the answers, up to the layer's 30 s with its notice and
// Esc; every half of that a query goes out.
constexpr u64 kComCommandMax = 16;

// True when a query is due before the command (it goes out with
// ComPutQuery once the command may start).
bool ComHoldForReceipts() {
    if (gComPort.receiptQuery.empty() || gComPort.byteUs == 0 || ComError != 0) return false;
    const u64 bound = kComLineAheadUs / gComPort.byteUs;
    ComTakeReceipts();
    const u64 room = bound > 2 * kComCommandMax ? bound - kComCommandMax : bound / 2 + 1;
    while (gComPort.open && !gComPort.receipts.empty() && gComPort.written - gComPort.confirmed > room)
        if (!ComAwaitOldestReceipt(kComInputLimitMs, true)) return false;
    if (!gComPort.open || gComPort.receiptQuery.empty()) return false;
    return gComPort.written - gComPort.lastQuery >= room / 2;
}

void ComPutQuery() {
    gComPort.commandStarts.push_back(gComPort.written);
    for (char c : gComPort.receiptQuery) {
        ComWriteByte(u8(c));
        if (ComError != 0 || !gComPort.open) return;
    }
    gComPort.lastQuery = gComPort.written;
    gComPort.receipts.push_back({gComPort.written, gComPort.lineFreeUs});
}

void ComByteDelay() {
    if (gComPort.byteDelay > 0) ComSleep(gComPort.byteDelay);
}

bool ComParityLetterValid(char p) { return p == 'N' || p == 'O' || p == 'E' || p == ' '; }

std::string ComTrim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// The port number of a map line "n=path", 0 when the line is not one.
i32 ComMapLinePort(const std::string& key) {
    if (key.empty() || key.size() > 3) return 0;
    i32 n = 0;
    for (char c : key) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

}  // namespace

TComClock PlatformComClock() { return TComClock{ComPlatformNow, ComPlatformSleep, ComPollReadable, ClockLineByte}; }

void SetComClock(const TComClock& clock) { gComClock = clock; }

void SetComLineStatus(TComLineStatus status) { gComLineStatus = status; }

void SetComOutputQueued(TComOutputQueued queued) { gComOutputQueued = queued ? queued : SerialOutputQueued; }

void SetComBetweenCommands(TComBetweenCommands look, void* context) {
    gComLook = look;
    gComLookContext = context;
}

void InitComPort() {
    if (gComPort.open) {
        SerialShared(gComPort.fd);
        ::close(gComPort.fd);
    }
    gComPort = TComPortState{};
    gComLook = nullptr;
    gComLookContext = nullptr;
    ComError = 0;
    ComNoticeDelay = 2000;
    ComTimeoutGrace = 250;
    ComReplyGrace = 100;
    gComClock = PlatformComClock();
    gComLineStatus = SerialModemLines;
    gComOutputQueued = SerialOutputQueued;
    gComDiscards = 0;
}

std::string ComDevicePath(i32 port) {
    std::string os;
    if (sys::ToOsPath(WorkDir + "ComPorts.txt", false, os) == 0) {
        std::ifstream in(os, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            const auto eq = line.find('=');
            if (eq == std::string::npos) continue;
            const std::string path = ComTrim(line.substr(eq + 1));
            if (!path.empty() && ComMapLinePort(ComTrim(line.substr(0, eq))) == port) return path;
        }
    }
    return "/dev/ttyS" + std::to_string(port - 1);
}

void OpenComPort(i32 port, u32 baud, char parity, u8 stopBits, u8 dataBits, u8 handshake, u8 byteDelay) {
    if (gComPort.open) {
        SerialShared(gComPort.fd);
        ::close(gComPort.fd);
        ComForgetPort();
    }
    ComError = kComNotOpen;
    if (port < 1 || port > 255) return;
    const std::string path = ComDevicePath(port);
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    SerialExclusive(fd);
    gComPort.open = true;
    gComPort.fd = fd;
    gComPort.baud = baud;
    gComPort.byteUs = ComByteTimeUs(baud, parity, stopBits, dataBits);
    ComError = kComSetupFailed;
    gComPort.byteDelay = byteDelay;
    // Settings the line cannot take leave nothing open: a caller that stops
    // on 7 would otherwise keep the device locked.
    if (!ComParityLetterValid(parity) || (stopBits != 1 && stopBits != 2) || dataBits < 5 || dataBits > 8 ||
        baud == 0 || SerialApplyLine(fd, baud, parity, stopBits, dataBits, &gComPort.kept) != 0) {
        CloseComPort();
        return;
    }
    // Code 4 is what the plotter, laser and interface dialogs store for "no
    // handshake".
    gComPort.handshake = handshake == 4 ? kComHandshakeNone : handshake;
    // Only stale input is dropped: a fresh descriptor has no output of its
    // own, and flushing output would, on a pseudo-terminal, throw away what
    // the previous connection wrote and the device has not read yet.
    SerialFlush(fd, true, false);
    SerialRaiseDtrRts(fd);  // a device without modem lines refuses; that is fine
    ComError = kComOk;
}

void OpenComPort(const TComSettings& s) {
    OpenComPort(s.Port, s.Baud, s.Parity, s.StopBits, s.DataBits, s.Handshake, s.ByteDelay);
}

void CloseComPort() {
    if (!gComPort.open) return;
    // What was written still goes out (the last commands of a sequence are
    // usually the switching off); only unread input is dropped. The wait is
    // bounded, for an adapter that stopped sending.
    const int queued = gComOutputQueued(gComPort.fd);
    if (queued > 0) ComDrainOutput(u32(queued) * 20 + 1000);
    if (!gComPort.open) return;
    ComPurgeInput();
    SerialShared(gComPort.fd);
    ::close(gComPort.fd);
    ComForgetPort();
}

int ComOutputQueued() { return gComPort.open ? gComOutputQueued(gComPort.fd) : 0; }

u64 ComLineAheadUs() { return gComPort.open ? ComAheadOfLine() : 0; }

u32 ComByteLineUs() { return gComPort.open ? gComPort.byteUs : 0; }

bool ComDrainOutput(u32 limitMs) {
    const u32 start = ComNow();
    for (;;) {
        if (!gComPort.open) return false;
        const int queued = gComOutputQueued(gComPort.fd);
        if (queued <= 0) break;
        if (u32(ComNow() - start) > limitMs) return false;
        ComSleep(1);
    }
    // The line carries the rest in its own time, whatever the port reports.
    const u64 ahead = ComAheadOfLine();
    if (ahead == 0) return true;
    const u64 limitUs = u64(limitMs) * 1000;
    const u64 lineStart = ComLineNow();
    for (u64 left = ahead; left > 0; left = ComAheadOfLine()) {
        const u64 spent = ComLineNow() - lineStart;
        if (spent >= limitUs) return false;
        ComLineSleep(u32(std::min<u64>({left, limitUs - spent, 20000})));
    }
    return gComPort.open;
}

void ComStartReceipts(std::string_view query, int answerEnd) {
    if (!gComPort.open) return;
    gComPort.receiptQuery = std::string(query);
    gComPort.receiptEnd = answerEnd;
    gComPort.receipts.clear();
    gComPort.confirmed = gComPort.written;
    gComPort.lastQuery = gComPort.written;
}

void ComEndReceipts() {
    gComPort.receiptQuery.clear();
    gComPort.receipts.clear();
}

u64 ComBytesConfirmed() { return gComPort.confirmed; }

void ComBeginCommand(std::size_t length) {
    if (!gComPort.open) return;
    const bool query = ComHoldForReceipts();
    if (!gComPort.open) return;
    // The query and the whole command find room under the bound before the
    // look at the input: a stop seen there leaves the line nothing beyond
    // what the bound allowed when the stop came.
    ComPaceLine(u64(length) + (query ? gComPort.receiptQuery.size() : 0));
    if (ComError == 0 && gComLook) gComLook(gComLookContext);
    if (!gComPort.open) return;
    if (query) ComPutQuery();
    if (!gComPort.open) return;
    if (gComPort.commandStarts.empty() || gComPort.commandStarts.back() != gComPort.written)
        gComPort.commandStarts.push_back(gComPort.written);
}

u64 ComBytesWritten() { return gComPort.written; }

u32 ComDiscards() { return gComDiscards; }

u64 ComDiscardUnsent() {
    // The stop: what follows is the safe end, which waits for no answer.
    ComEndReceipts();
    if (!gComPort.open) return gComPort.written;
    const int queued = gComOutputQueued(gComPort.fd);
    if (queued <= 0) return gComPort.written;
    SerialFlush(gComPort.fd, false, true);
    ++gComDiscards;
    gComPort.outputStalled = false;
    const u64 end = gComPort.written;
    const u64 oldest = end - gComPort.history.size();
    const u64 sent = end - std::min<u64>(u64(queued), end - oldest);
    // The command the line was in the middle of: it starts before what was
    // sent and ends after it.
    u64 commandEnd = sent;
    for (auto it = gComPort.commandStarts.rbegin(); it != gComPort.commandStarts.rend(); ++it) {
        if (*it >= sent) {
            commandEnd = *it;
            continue;
        }
        if (it == gComPort.commandStarts.rbegin()) commandEnd = end;
        break;
    }
    if (gComPort.commandStarts.empty() || gComPort.commandStarts.front() >= sent) commandEnd = sent;
    // What was dropped takes no line time.
    const u64 dropped = end - sent;
    const u64 now = ComLineNow();
    const u64 dropUs = dropped * gComPort.byteUs;
    gComPort.lineFreeUs = gComPort.lineFreeUs > now + dropUs ? gComPort.lineFreeUs - dropUs : now;
    std::vector<u8> rest;
    for (u64 k = sent; k < commandEnd; ++k) rest.push_back(gComPort.history[std::size_t(k - oldest)]);
    gComPort.history.resize(std::size_t(sent - oldest));
    gComPort.written = sent;
    while (!gComPort.commandStarts.empty() && gComPort.commandStarts.back() >= sent) gComPort.commandStarts.pop_back();
    // The rest of that command, so that the next one is not read as its
    // operands.
    const i16 held = ComError;
    ComError = 0;
    for (u8 b : rest) {
        if (ComError != 0 || !gComPort.open) break;
        ComWriteByteRaw(b);
    }
    if (ComError == 0) ComError = held;
    return gComPort.written;
}

void RestoreComState() {
    if (gComPort.open && gComPort.kept.valid) SerialApplyImage(gComPort.fd, gComPort.kept);
}

bool ComPortIsOpen() { return gComPort.open; }

const TSerialLineImage& ComAppliedLine() { return gComPort.kept; }

int ComPortHandle() { return gComPort.open ? gComPort.fd : -1; }

bool ComPortWorks() { return gComPort.open && ComError != kComNotOpen; }

i16 ComBytesWaiting() {
    if (!gComPort.open) return 0;
    ComPullInput();
    return i16(std::min<std::size_t>(gComPort.input.size(), 32767));
}

void WaitForComInput() {
    if (!gComPort.open) {
        ComError = kComNotOpen;
        return;
    }
    switch (ComAwaitByte(kComInputLimitMs, true, false)) {
        case ComWaitEnd::Limit: ComError = kComTimeout; break;
        case ComWaitEnd::Escape: ComError = kComEscape; break;
        case ComWaitEnd::Lost:
        case ComWaitEnd::Byte: break;
    }
}

u8 ComReadByteRaw() {
    if (!gComPort.open) return 0;
    if (gComPort.input.empty()) ComPullInput();
    if (gComPort.input.empty()) return 0;
    const u8 b = gComPort.input.front();
    gComPort.input.pop_front();
    ComSendFlowControl();
    return b;
}

char ComReadByte() {
    if (!gComPort.open) {
        ComError = kComNotOpen;
        return ' ';
    }
    WaitForComInput();
    if (ComError != 0 || !gComPort.open) return ' ';
    return char(ComReadByteRaw());
}

u8 ComReadByteWithin500ms() {
    if (!gComPort.open) {
        ComError = kComNotOpen;
        return 0;
    }
    switch (ComAwaitByte(kComShortLimitMs, false, false)) {
        case ComWaitEnd::Byte: return ComReadByteRaw();
        case ComWaitEnd::Limit: ComError = kComTimeout; return 0;
        default: return 0;
    }
}

char ComReadByteUntilKey() {
    if (!gComPort.open) {
        ComError = kComNotOpen;
        return ' ';
    }
    switch (ComAwaitByte(-1, true, true)) {
        case ComWaitEnd::Byte: return char(ComReadByteRaw());
        case ComWaitEnd::Escape: ComError = kComNoReply; return ' ';
        default: return ' ';
    }
}

char ComReadByteWithin(i32 ms) {
    if (!gComPort.open) {
        ComError = kComNotOpen;
        return ' ';
    }
    switch (ComAwaitByte(std::max<i32>(ms, 0), false, false)) {
        case ComWaitEnd::Byte: return char(ComReadByteRaw());
        case ComWaitEnd::Limit: ComError = kComNoReply; return ' ';
        default: return ' ';
    }
}

char ComReadByteWithinUntilKey(i32 ms) {
    if (!gComPort.open) {
        ComError = kComNotOpen;
        return ' ';
    }
    switch (ComAwaitByte(std::max<i32>(ms, 0), true, true)) {
        case ComWaitEnd::Byte: return char(ComReadByteRaw());
        case ComWaitEnd::Limit: ComError = kComNoReply; return ' ';
        case ComWaitEnd::Escape: ComError = kComEscape; return ' ';
        case ComWaitEnd::Lost: return ' ';
    }
    return ' ';
}

void ComHostSleep(u32 ms) { ComSleep(ms); }

u32 ComClockNow() { return ComNow(); }

bool ComHandshakeBlocked() {
    if (!gComPort.open) return false;
    if (gComPort.outputStalled) {
        if (!ComOutputWritable()) return true;
        gComPort.outputStalled = false;
        if (!gComPort.open) return false;
    }
    if (gComPort.handshake == kComHandshakeNone) return false;
    if (gComPort.handshake == 3) {
        ComPullInput();
        return gComPort.open && gComPort.held;
    }
    u32 lines = 0;
    const int err = gComLineStatus(gComPort.fd, lines);
    if (err == ENOTTY || err == EINVAL) {
        if (!gComPort.noModemLinesLogged) {
            LogCommand(u16(CurrentCommand), "serial port without modem lines: CTS and DSR taken as on");
            gComPort.noModemLinesLogged = true;
        }
        return false;
    }
    if (err != 0) return false;
    return !(lines & (gComPort.handshake == 1 ? kSerialLineCts : kSerialLineDsr));
}

void WaitWhileHandshakeBlocked() {
    if (!ComHandshakeBlocked()) return;
    const u32 start = ComNow();
    u32 periodStart = start;
    bool shown = false;
    while (ComHandshakeBlocked()) {
        const u32 now = ComNow();
        if (u32(now - periodStart) > kComQuestionPeriodMs) {
            const std::string question = MessageText(kMsgComWaiting, -39) + "\r\n" + MessageText(kMsgComAbort, -39);
            if (AskQuestion(question)) {
                ComError = kComHandshakeGiveUp;
                break;
            }
            periodStart = ComNow();
        } else if (!shown && i64(u32(now - start)) > ComNoticeDelay) {
            ComShowNotice();
            shown = true;
        }
        if (shown && ComPortServices.escPressed()) {
            ComError = kComEscape;
            break;
        }
        ComSleep(1);
    }
    if (shown) {
        ComPortServices.clearWaitNotice();
        if (CamError == 0) CamError = -1;
    }
}

void ComWriteByteRaw(u8 b) {
    if (!gComPort.open) return;
    ComPaceOutput();
    if (!gComPort.open) return;  // lost while the line was busy
    for (;;) {
        const ssize_t n = ::write(gComPort.fd, &b, 1);
        if (n == 1) {
            ComRecordWritten(b);
            return;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The output queue is full: a lasting stall is a blocked
            // handshake, with its notice, Esc and give-up question.
            gComPort.outputStalled = true;
            WaitWhileHandshakeBlocked();
            if (ComError != 0 || !gComPort.open) return;
            continue;
        }
        // Unplugged adapter, hang-up: retrying would never end.
        ComPortLost();
        return;
    }
}

void ComWriteString(std::string_view s, char extra) {
    auto one = [](u8 b) {
        ComByteDelay();
        WaitWhileHandshakeBlocked();
        if (ComError == 0) ComWriteByteRaw(b);
    };
    // After an error nothing more is written, nor waited for.
    ComBeginCommand(s.size() + 1);
    for (char c : s) {
        if (ComError != 0) return;
        one(u8(c));
    }
    if (ComError == 0) one(u8(extra));
}

bool ComReadyToSend() {
    ComByteDelay();
    WaitWhileHandshakeBlocked();
    return ComError == 0;
}

void ComWriteByte(u8 b) {
    ComByteDelay();
    WaitWhileHandshakeBlocked();
    if (ComError == 0) ComWriteByteRaw(b);
}

void ComWriteByteWaitKey(u8 b) {
    ComByteDelay();
    while (ComHandshakeBlocked()) {
        if (ComPortServices.escPressed()) {
            // A command byte sent without its data would make the controller
            // read the next command as operands: after Esc nothing leaves.
            ComError = kComEscape;
            return;
        }
        ComSleep(1);
    }
    ComWriteByteRaw(b);
}

void ComPurgeAll() {
    if (!gComPort.open) return;
    // Queries dropped with the output are never answered.
    gComPort.receipts.clear();
    gComPort.lastQuery = gComPort.written;
    SerialFlush(gComPort.fd, true, true);
    gComPort.input.clear();
    gComPort.outputStalled = false;
    ComSendFlowControl();
}

void ComPurgeInput() {
    if (!gComPort.open) return;
    // The answers to the layer's own queries come first, so that none is
    // read as the reply to the driver's next question; one that does not
    // come in time ends the receipts. The next query waits for half the
    // bound again.
    while (gComPort.open && !gComPort.receipts.empty())
        if (!ComAwaitOldestReceipt(kComShortLimitMs, false)) break;
    if (!gComPort.open) return;
    gComPort.lastQuery = gComPort.written;
    SerialFlush(gComPort.fd, true, false);
    gComPort.input.clear();
    ComSendFlowControl();
}

}  // namespace quor
