// The far end of a serial line for tests of the serial layer and of every
// driver above it: a pseudo-terminal pair whose master side a thread of its
// own serves like a controller. It records every byte the system sends,
// answers through a script (a responder per byte, or per line), and can stop
// answering, stop reading (the system's output then backs up), send garbage
// or XON/XOFF, and hang up by closing the master. MapPort writes the port
// map of the run directory so that OpenComPort(n, ...) reaches the pty.
//
// Beside it the test clock of the layer: time passes only when the layer
// sleeps, a scheduled Esc, the recorded waiting notices, and modem lines
// that the test sets (a pty has none).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/Pascal.h"
#include "support/Fixture.h"

namespace quor::test {

class PtyPeer {
public:
    // Bytes to send back for each byte received (empty: nothing).
    using Responder = std::function<std::string(u8 byte)>;

    PtyPeer();
    ~PtyPeer();
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    // The slave device the system opens.
    const std::string& DevicePath() const { return devicePath_; }
    // Writes ComPorts.txt in the current (run) directory: port n is this pty.
    // Once the peer hangs up or goes, a map still naming it names a device
    // that is gone, as an unplugged adapter's: the kernel hands the freed pty
    // number to the next pty opened anywhere on the machine (another test
    // process's peer), which the system would otherwise open and talk to.
    void MapPort(int n) const;

    void SetResponder(Responder r);
    // Off: still records, answers nothing.
    void SetAnswering(bool on) { answering_ = on; }
    // Off: leaves what the system writes in the pty, which fills up.
    void SetReading(bool on) { reading_ = on; }
    // Lets what the system writes arrive no faster than a serial line
    // carries it at baud with bitsPerByte (start, data, parity and stop
    // bits), as a controller at the line's far end gets it (the pty itself
    // is read at once); 0: as fast as it comes.
    void SetLineRate(u32 baud, u32 bitsPerByte = 10) {
        lineBits_ = bitsPerByte;
        lineBaud_ = baud;
    }
    // Sends bytes now, in order with the answers.
    void Send(std::string_view bytes);
    void SendGarbage(std::size_t count, u32 seed);
    void SendXoff() { Send("\x13"); }
    void SendXon() { Send("\x11"); }
    // Closes the master: the system's side sees a hang-up.
    void HangUp();
    // Hangs up from the peer's own thread once the bytes received so far
    // are recorded (for a responder that decides to hang up).
    void RequestHangUp() { hangUpRequested_ = true; }

    // On the thread that made the peer (the one the system's side runs on)
    // while the system's port is closed: waits until the peer has taken in
    // everything written (the pty passes bytes on when the kernel gets round
    // to it, which on a busy machine can be well after the system closed its
    // side). Elsewhere, a responder on the peer's own thread among them, it
    // does nothing.
    void Settle() const;
    // What the peer has taken in, settled first.
    std::string Received() const;
    // Waits in real time (at most ms) until count bytes were received.
    bool AwaitReceived(std::size_t count, int ms = 10000) const;
    // Waits in real time until everything sent has left the peer.
    bool AwaitSent(int ms = 10000) const;
    // Waits in real time (at most ms) until the peer has taken in every byte
    // the system side wrote into the line (nothing left to read in the pty,
    // no read on its way), however late the peer's thread runs.
    bool AwaitDrained(int ms = 30000) const;
    // Waits (bounded, in real time) until pred holds of what the peer's
    // thread has taken in (a simulator fed by the responder): each round
    // waits at most 50 ms for one more byte, 200 rounds at most.
    bool AwaitTaken(const std::function<bool()>& pred) const;
    // For scripted runs against this peer: installs the platform clock with
    // its real pauses on the line (the wait for a reply, the last wait before
    // silence counts) begun only once the peer has taken in everything
    // written (bounded at 10 s). Those pauses stand for a controller's
    // answering time; a loaded machine can hold the peer's thread longer
    // than that before it reads a byte at all, and the run would take the
    // late reply for silence while the script's clock ran on. The platform
    // clock comes back when the peer goes.
    void PauseAfterCatchUp();

private:
    void Serve();
    void FlushOut();
    static bool CatchUpWaitReadable(int fd, u32 ms);
    void ForgetPortMap();

    int master_ = -1;
    int slaveHold_ = -1;  // keeps the line alive between the system's opens
    std::string devicePath_;
    mutable std::string mapLine_;  // what MapPort wrote, empty before
    std::thread::id owner_ = std::this_thread::get_id();
    std::atomic<bool> stop_{false};
    std::atomic<bool> answering_{true};
    std::atomic<bool> reading_{true};
    std::atomic<bool> hangUpRequested_{false};
    std::atomic<bool> inRead_{false};  // a read and its bookkeeping under way
    std::atomic<u64> emptyLooks_{0};   // polls for input that found none
    std::atomic<u32> lineBaud_{0};
    std::atomic<u32> lineBits_{10};
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::string received_;
    std::string pending_;  // answers and sends not yet written
    Responder responder_;
    std::thread thread_;
};

// A controller that answers whole lines: bytes up to the terminator are
// collected and answer(line) is sent back.
PtyPeer::Responder LineResponder(std::function<std::string(const std::string& line)> answer, char terminator = '\r');

// ---- The layer's test clock and screen -------------------------------------

// Installs the test clock (time moves only when the layer sleeps; the last
// real wait is a real poll of up to ComTimeoutGrace; the send pacing's line
// clock runs on it too, so pacing moves it on), records the waiting
// notices, answers Esc as scheduled and takes modem lines from SetComLines.
// ComTimeoutGrace becomes a generous real limit that ends early when a
// byte comes; a test that expects silence sets it to 0.
void InstallComTestHarness();
u32 ComTestNow();
// Runs event once the layer's sleeps reach the test time atMs (a hang-up
// in the middle of a wait, a line that comes on).
void AtComTestTime(u32 atMs, std::function<void()> event);
// Esc (confirmed) from this test time on; 0: never.
void ScheduleComEsc(u32 atMs);
// Test time of the first Esc poll, 0 when none happened.
u32 FirstComEscPoll();
// "show <text> @<ms>" and "clear @<ms>" in order.
std::vector<std::string> ComNoticeEvents();
// CTS and DSR as the line status seam reports them; a function of the test
// time may replace the fixed value.
void SetComLines(bool cts, bool dsr);
void SetComLineScript(std::function<u32(u32 now)> linesAt);
// A status as a device without modem lines gives it (ENOTTY).
void SetComNoModemLines();

// Answers to AskQuestion, taken in order (no when they run out), with the
// test time and text of each question.
struct ComQuestionLog {
    std::deque<bool> answers;
    std::vector<u32> askedAt;
    std::vector<std::string> texts;
};
const ComQuestionLog& ComQuestions();
void InstallComQuestionAnswers(std::deque<bool> answers);

// ---- A fixture: a run directory with a peer as port 3 -----------------------

constexpr int kPeerPort = 3;

class PtyPortTest : public RunDirTest {
protected:
    void SetUp() override;
    // Opens port 3 and asserts that it opened.
    void Open(u32 baud = 9600, char parity = 'N', u8 stopBits = 1, u8 dataBits = 8, u8 handshake = 255,
              u8 delay = 0);
    // Waits in real time (bounded) until pred holds, polling the port for
    // input between tries; no fixed sleep.
    static bool RealWaitUntil(const std::function<bool()>& pred, int ms = 10000);

    PtyPeer peer;
};

}  // namespace quor::test
