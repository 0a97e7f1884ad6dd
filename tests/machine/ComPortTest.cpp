// The serial layer against a pty peer: line settings read back from the
// device, the port map, every time limit and handshake case on the test
// clock, and the peer's hang-up, garbage, XOFF and silence ending in the
// named ComError with nothing left waiting.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <random>

#include "foundation/base/CamState.h"
#include "foundation/files/MessageTexts.h"
#include "machine/ComPort.h"
#include "machine/MachineOps.h"
#include "machine/SerialLine.h"
#include "shell/ShellServices.h"
#include "support/PtyPeer.h"

namespace quor::test {

namespace {

class ComPortLine : public PtyPortTest {};

struct LineCase {
    u32 baud;
    char parity;
    u8 stopBits, dataBits, handshake;
};

TEST_F(ComPortLine, SettingsReadBackFromTheDevice) {
    const LineCase cases[] = {
        {9600, 'E', 1, 7, 1},   {19200, 'O', 2, 8, 2},   {57600, 'N', 1, 8, 255},
        {115200, 'N', 1, 8, 3}, {250000, 'N', 1, 8, 4},  {9600, ' ', 1, 8, 255},
        {38400, 'E', 2, 5, 255},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.baud << " " << c.parity << c.dataBits << c.stopBits);
        OpenComPort(kPeerPort, c.baud, c.parity, c.stopBits, c.dataBits, c.handshake, 0);
        ASSERT_EQ(ComError, 0);
        // What the device holds: a pty keeps the speed in baud, the stop
        // bits and the sticky-parity bit, but forces 8 data bits without
        // parity, so those two are checked in what the layer applied.
        TSerialLineRead r, applied;
        ASSERT_TRUE(SerialReadLine(ComPortHandle(), r));
        ASSERT_TRUE(SerialDecodeImage(ComAppliedLine(), applied));
        for (const TSerialLineRead* line : {&r, &applied}) {
            EXPECT_EQ(line->outputSpeed, c.baud);
            EXPECT_EQ(line->inputSpeed, c.baud);
            EXPECT_TRUE(line->customSpeed);
            EXPECT_EQ(line->stopBits, c.stopBits);
            EXPECT_TRUE(line->raw);
            // Flow control is the layer's own, never the kernel's.
            EXPECT_FALSE(line->softFlow);
            EXPECT_FALSE(line->hardFlow);
        }
        EXPECT_EQ(applied.parity, c.parity);
        EXPECT_EQ(applied.dataBits, c.dataBits);
        EXPECT_EQ(r.stickyParity, c.parity == ' ');
    }
    CloseComPort();
    EXPECT_FALSE(ComPortIsOpen());
    EXPECT_EQ(ComPortHandle(), -1);
}

TEST_F(ComPortLine, BadOpensGiveTheirErrorAndLeaveNothingOpen) {
    WriteAll(RunPath("plain.txt"), "not a device");
    std::ofstream(RunPath("ComPorts.txt"), std::ios::app) << "4=/nonexistent/ttyQ9\n5=" << RunPath("plain.txt") << "\n";
    struct BadOpen {
        const char* what;
        i32 port;
        u32 baud;
        char parity;
        u8 stopBits, dataBits;
        i16 error;
    };
    const BadOpen cases[] = {
        {"port 0", 0, 9600, 'N', 1, 8, kComNotOpen},
        {"port 256", 256, 9600, 'N', 1, 8, kComNotOpen},
        {"missing device", 4, 9600, 'N', 1, 8, kComNotOpen},
        {"not a terminal", 5, 9600, 'N', 1, 8, kComSetupFailed},
        {"parity X", kPeerPort, 9600, 'X', 1, 8, kComSetupFailed},
        {"stop code 3", kPeerPort, 9600, 'N', 3, 8, kComSetupFailed},
        {"data bits 9", kPeerPort, 9600, 'N', 1, 9, kComSetupFailed},
        {"baud 0", kPeerPort, 0, 'N', 1, 8, kComSetupFailed},
    };
    for (const BadOpen& c : cases) {
        SCOPED_TRACE(c.what);
        Open();  // a bad open also ends the port that was open
        OpenComPort(c.port, c.baud, c.parity, c.stopBits, c.dataBits, 255, 0);
        EXPECT_EQ(ComError, c.error);
        EXPECT_FALSE(ComPortIsOpen());
        EXPECT_EQ(ComBytesWaiting(), 0);
    }
    // The refused settings left no lock behind: the device opens again.
    Open(19200);
    if (geteuid() != 0) {
        // Exclusive use: nobody else opens the line while the port is ours.
        const int other = open(peer.DevicePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        EXPECT_LT(other, 0);
        if (other >= 0) close(other);
    }
}

TEST_F(ComPortLine, PortMapLinesAndTheDefaultDevice) {
    struct MapCase {
        const char* file;
        i32 port;
        const char* path;
    };
    const MapCase cases[] = {
        {nullptr, 1, "/dev/ttyS0"},
        {nullptr, 4, "/dev/ttyS3"},
        {"3=/dev/ttyUSB0\n", 3, "/dev/ttyUSB0"},
        {" 12 = /dev/ttyACM1 \r\n", 12, "/dev/ttyACM1"},
        {"# my machine\n3=/dev/a\n3=/dev/b\n", 3, "/dev/a"},
        {"x=/dev/a\n3=\n=/dev/c\n", 3, "/dev/ttyS2"},
        {"1=/dev/a\n", 2, "/dev/ttyS1"},
        {"0003=/dev/a\n", 3, "/dev/ttyS2"},
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "(no file)");
        std::remove(RunPath("ComPorts.txt").c_str());
        if (c.file) WriteAll(RunPath("ComPorts.txt"), c.file);
        EXPECT_EQ(ComDevicePath(c.port), c.path);
    }
}

TEST_F(ComPortLine, ReadsAndWritesPassBytesUnchanged) {
    Open(115200, 'N', 1, 8);
    peer.SetResponder([](u8 b) { return b == '?' ? std::string("\r\n\x00\xFF ok", 7) : std::string(); });
    ComWriteString("V?", '\r');
    EXPECT_EQ(ComError, 0);
    ASSERT_TRUE(peer.AwaitReceived(3));
    EXPECT_EQ(peer.Received(), "V?\r");
    std::string got;
    for (int i = 0; i < 7; ++i) got += ComReadByte();
    EXPECT_EQ(ComError, 0);
    EXPECT_EQ(got, std::string("\r\n\x00\xFF ok", 7));
    EXPECT_EQ(ComBytesWaiting(), 0);
    // An answer that comes within the short limit.
    ComWriteByte('?');
    EXPECT_EQ(ComReadByteWithin500ms(), '\r');
    EXPECT_EQ(ComError, 0);
    ComPurgeInput();
    EXPECT_EQ(ComBytesWaiting(), 0);
}

TEST_F(ComPortLine, TimeLimitsOnTheTestClock) {
    Open();
    ComTimeoutGrace = 0;  // the peer stays silent
    WaitForComInput();
    EXPECT_EQ(ComError, kComTimeout);
    EXPECT_GT(ComTestNow(), 30000u);
    EXPECT_LE(ComTestNow(), 30002u);
    const std::string notice = MessageText(759, -39);
    EXPECT_EQ(ComNoticeEvents(), (std::vector<std::string>{"show " + notice + " @2001", "clear @30001"}));
    // Esc counts only once the notice is shown.
    EXPECT_GE(FirstComEscPoll(), 2001u);

    struct Limit {
        const char* what;
        char (*read)();
        i16 error;
        u32 endsAt;
    };
    const Limit limits[] = {
        {"within 500 ms", [] { return char(ComReadByteWithin500ms()); }, kComTimeout, 501},
        {"within 1234 ms", [] { return ComReadByteWithin(1234); }, kComNoReply, 1235},
        {"read byte", [] { return ComReadByte(); }, kComTimeout, 30001},
    };
    for (const Limit& l : limits) {
        SCOPED_TRACE(l.what);
        InstallComTestHarness();
        ComTimeoutGrace = 0;
        ComError = 0;
        const char c = l.read();
        EXPECT_TRUE(c == 0 || c == ' ');
        EXPECT_EQ(ComError, l.error);
        EXPECT_EQ(ComTestNow(), l.endsAt);
    }
}

TEST_F(ComPortLine, EscEndsTheWaits) {
    Open();
    ScheduleComEsc(2500);
    WaitForComInput();
    EXPECT_EQ(ComError, kComEscape);
    EXPECT_EQ(ComTestNow(), 2500u);

    InstallComTestHarness();
    ScheduleComEsc(100000);
    ComError = 0;
    EXPECT_EQ(ComReadByteUntilKey(), ' ');
    EXPECT_EQ(ComError, kComNoReply);
    EXPECT_EQ(ComTestNow(), 100000u);
}

TEST_F(ComPortLine, ReadsOnAClosedPortEndAtOnce) {
    ComError = 0;
    EXPECT_EQ(ComReadByteWithin500ms(), 0);
    EXPECT_EQ(ComError, kComNotOpen);
    ComError = 0;
    ScheduleComEsc(0);  // never: a wait would hang
    EXPECT_EQ(ComReadByteUntilKey(), ' ');
    EXPECT_EQ(ComError, kComNotOpen);
    ComError = 0;
    EXPECT_EQ(ComReadByte(), ' ');
    EXPECT_EQ(ComError, kComNotOpen);
    EXPECT_EQ(ComTestNow(), 0u);
    EXPECT_EQ(ComBytesWaiting(), 0);
}

TEST_F(ComPortLine, ModemLineHandshakes) {
    struct HandshakeCase {
        u8 code;
        bool cts, dsr, blocked;
    };
    const HandshakeCase cases[] = {
        {1, false, true, true},  {1, true, false, false}, {2, true, false, true},  {2, false, true, false},
        {9, true, false, true},  {255, false, false, false}, {4, false, false, false},
    };
    for (const HandshakeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "handshake " << int(c.code) << " cts " << c.cts << " dsr " << c.dsr);
        Open(9600, 'N', 1, 8, c.code);
        SetComLines(c.cts, c.dsr);
        EXPECT_EQ(ComHandshakeBlocked(), c.blocked);
    }
    // Code 4 and 255 never wait: the byte leaves without any time passing.
    Open(9600, 'N', 1, 8, 4);
    SetComLines(false, false);
    ComWriteByte('n');
    EXPECT_EQ(ComError, 0);
    EXPECT_EQ(ComTestNow(), 0u);
    ASSERT_TRUE(peer.AwaitReceived(1));

    // CTS off holds code 1 until the line comes on.
    Open(9600, 'N', 1, 8, 1);
    SetComLineScript([](u32 now) { return now < 700 ? kSerialLineDsr : kSerialLineCts | kSerialLineDsr; });
    ComWriteByte('c');
    EXPECT_EQ(ComError, 0);
    EXPECT_EQ(ComTestNow(), 700u);
    ASSERT_TRUE(peer.AwaitReceived(2));
    EXPECT_EQ(peer.Received(), "nc");
}

TEST_F(ComPortLine, DeviceWithoutModemLinesCountsThemOn) {
    Open(9600, 'N', 1, 8, 1);
    SetComNoModemLines();
    EXPECT_FALSE(ComHandshakeBlocked());
    EXPECT_FALSE(ComHandshakeBlocked());
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    std::size_t count = 0;
    for (std::size_t at = log.find("without modem lines"); at != std::string::npos;
         at = log.find("without modem lines", at + 1))
        ++count;
    EXPECT_EQ(count, 1u);
}

TEST_F(ComPortLine, XonXoffFromThePeer) {
    Open(9600, 'N', 1, 8, 3);
    peer.Send("12\x13" "34");
    ASSERT_TRUE(RealWaitUntil([] { return ComHandshakeBlocked(); }));
    // Held: the write waits; Esc after the notice ends it and nothing leaves.
    ScheduleComEsc(5000);
    ComWriteString("ab", '\r');
    EXPECT_EQ(ComError, kComEscape);
    EXPECT_EQ(peer.Received(), "");
    ComError = 0;
    ScheduleComEsc(0);
    peer.Send("\x11" "5");
    ASSERT_TRUE(RealWaitUntil([] { return !ComHandshakeBlocked() && ComBytesWaiting() == 5; }));
    ComWriteByte('z');
    ASSERT_TRUE(peer.AwaitReceived(1));
    EXPECT_EQ(peer.Received(), "z");
    std::string got;
    while (ComBytesWaiting() > 0) got += char(ComReadByteRaw());
    EXPECT_EQ(got, "12345");  // XON and XOFF never reach a reader
}

TEST_F(ComPortLine, LayerSendsXoffWhenItsQueueFillsAndXonWhenItEmpties) {
    Open(9600, 'N', 1, 8, 3);
    peer.Send(std::string(800, 'q'));
    ASSERT_TRUE(RealWaitUntil([] { return ComBytesWaiting() == 800; }));
    ASSERT_TRUE(peer.AwaitReceived(1));
    EXPECT_EQ(peer.Received(), "\x13");
    for (int i = 0; i < 288; ++i) ComReadByteRaw();
    EXPECT_EQ(peer.Received(), "\x13");  // 512 still wait
    ComReadByteRaw();
    ASSERT_TRUE(peer.AwaitReceived(2));
    EXPECT_EQ(peer.Received(), "\x13\x11");
}

TEST_F(ComPortLine, ByteDelayIsSpentOnTheClockPerByte) {
    Open(9600, 'N', 1, 8, 255, 5);
    ComWriteString("abcd", '\r');
    EXPECT_EQ(ComError, 0);
    EXPECT_EQ(ComTestNow(), 25u);
    EXPECT_TRUE(ComReadyToSend());
    EXPECT_EQ(ComTestNow(), 30u);
    ASSERT_TRUE(peer.AwaitReceived(5));
    EXPECT_EQ(peer.Received(), "abcd\r");
}

TEST_F(ComPortLine, BlockedHandshakeAsksEveryTenMinutes) {
    // CTS stays off for 20 minutes and some; the user answers no twice.
    Open(9600, 'N', 1, 8, 1);
    SetComLineScript([](u32 now) { return now < 1200500 ? kSerialLineDsr : kSerialLineCts | kSerialLineDsr; });
    InstallComQuestionAnswers({false, false});
    CamError = 0;
    ComWriteByte('w');
    EXPECT_EQ(ComError, 0);
    ASSERT_EQ(ComQuestions().askedAt.size(), 2u);
    EXPECT_EQ(ComQuestions().askedAt[0], 600001u);
    EXPECT_EQ(ComQuestions().askedAt[1], 1200002u);
    EXPECT_EQ(ComQuestions().texts[0], MessageText(759, -39) + "\r\n" + MessageText(29, -39));
    EXPECT_EQ(CamError, -1);  // the notice was shown
    ASSERT_TRUE(peer.AwaitReceived(1));

    // No, then yes: given up with 6, nothing sent.
    InstallComTestHarness();
    SetComLines(false, true);
    InstallComQuestionAnswers({false, true});
    ComWriteByte('x');
    EXPECT_EQ(ComError, kComHandshakeGiveUp);
    EXPECT_EQ(ComQuestions().askedAt.size(), 2u);
    EXPECT_EQ(peer.Received(), "w");
}

TEST_F(ComPortLine, EscDuringWaitKeySendsNothing) {
    Open(9600, 'N', 1, 8, 1);
    SetComLines(false, true);
    ScheduleComEsc(50);
    ComWriteByteWaitKey('c');
    EXPECT_EQ(ComError, kComEscape);
    EXPECT_EQ(ComTestNow(), 50u);
    // The next byte that may go is the first the peer sees.
    ComError = 0;
    SetComLines(true, true);
    ComWriteByteWaitKey('m');
    ASSERT_TRUE(peer.AwaitReceived(1));
    EXPECT_EQ(peer.Received(), "m");
}

TEST_F(ComPortLine, HangUpDuringAWriteClosesThePort) {
    Open(9600, 'N', 1, 8, 255);
    peer.SetReading(false);
    AtComTestTime(3000, [this] { peer.HangUp(); });
    ScheduleComEsc(0);
    // The pty fills up, the write stalls and waits; the hang-up ends it.
    for (int i = 0; i < 1000000 && ComError == 0; ++i) ComWriteByte(u8('a' + i % 26));
    EXPECT_EQ(ComError, kComNotOpen);
    EXPECT_FALSE(ComPortIsOpen());
    EXPECT_GE(ComTestNow(), 3000u);
    EXPECT_LE(ComTestNow(), 3002u);
    EXPECT_FALSE(ComPortWorks());
    // Everything after it does nothing and says the port is gone.
    ComWriteString("more", '\r');
    EXPECT_EQ(ComReadByte(), ' ');
    EXPECT_EQ(ComError, kComNotOpen);
}

TEST_F(ComPortLine, StalledOutputAsksLikeABlockedHandshake) {
    Open(9600, 'N', 1, 8, 255);
    peer.SetReading(false);
    InstallComQuestionAnswers({true});
    for (int i = 0; i < 1000000 && ComError == 0; ++i) ComWriteByte('s');
    EXPECT_EQ(ComError, kComHandshakeGiveUp);
    // The pacing spent the line time of what filled the pty before the
    // stall; the notice shows 2001 ms into the stall, the question 600001.
    const auto notices = ComNoticeEvents();
    ASSERT_FALSE(notices.empty());
    const u32 shownAt = u32(std::stoul(notices[0].substr(notices[0].rfind('@') + 1)));
    ASSERT_GE(shownAt, 2001u);
    EXPECT_EQ(ComQuestions().askedAt, std::vector<u32>{shownAt - 2001u + 600001u});
    EXPECT_TRUE(ComPortIsOpen());
    CloseComPort();
}

TEST_F(ComPortLine, HangUpWhileReading) {
    Open();
    peer.HangUp();
    EXPECT_EQ(ComReadByte(), ' ');
    EXPECT_EQ(ComError, kComNotOpen);
    EXPECT_FALSE(ComPortIsOpen());
}

TEST_F(ComPortLine, GarbageBurstArrivesWhole) {
    Open(115200, 'N', 1, 8, 255);
    peer.SendGarbage(65536, 7);
    std::string sent(65536, '\0');
    {
        std::mt19937 rng(7);
        for (char& c : sent) c = char(rng() & 0xFF);
    }
    std::string got;
    got.reserve(sent.size());
    while (got.size() < sent.size() && ComError == 0) got += ComReadByte();
    EXPECT_EQ(ComError, 0);
    EXPECT_TRUE(got == sent);
    EXPECT_EQ(ComBytesWaiting(), 0);
}

TEST_F(ComPortLine, RestoreAppliesTheSettingsOfTheLastOpen) {
    Open(9600, 'E', 1, 7);
    TSerialLineImage other;
    ASSERT_EQ(SerialApplyLine(ComPortHandle(), 250000, 'N', 2, 8, &other), 0);
    RestoreComState();
    TSerialLineRead r;
    ASSERT_TRUE(SerialReadLine(ComPortHandle(), r));
    EXPECT_EQ(r.outputSpeed, 9600u);
    EXPECT_EQ(r.stopBits, 1);
    TSerialLineRead applied;
    ASSERT_TRUE(SerialDecodeImage(ComAppliedLine(), applied));
    EXPECT_EQ(applied.parity, 'E');
    EXPECT_EQ(applied.dataBits, 7);
}

// Dropping what the line has not sent never leaves half a command: the rest
// of the command the line had begun goes out again, nothing after it. A pty
// reports no queue, so the test gives the queue (the bytes the peer has not
// read); the flush itself is the device's (a pty drops only what it has not
// moved across yet).
int gQueuedForTest = 0;
int QueuedForTest(int) { return gQueuedForTest; }

TEST_F(ComPortLine, DiscardCompletesTheCommandTheLineBegan) {
    struct Case {
        const char* what;
        int queued;           // of the 16 bytes written
        bool marked;          // the driver marked its commands
        const char* resent;   // what the peer gets after the discard
        u64 left;             // bytes written that left or will leave
    };
    const Case cases[] = {
        {"InTheMiddleOfTheSecond", 10, true, "BBBBBB", 12},
        {"AtTheStartOfTheThird", 4, true, "", 12},
        {"InTheFirst", 15, true, "AAA", 4},
        {"WithoutMarks", 10, false, "", 6},
        {"NothingQueued", 0, true, "", 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open();
        // Counted before the writes: the peer's thread may still take a
        // byte or two as it stops reading, and those belong to the prefix.
        const std::size_t before = peer.Received().size();
        peer.SetReading(false);
        for (const char* command : {"AAAA", "BBBBBBBB", "CCCC"}) {
            if (c.marked) ComBeginCommand();
            for (const char* b = command; *b; ++b) ComWriteByteRaw(u8(*b));
        }
        ASSERT_EQ(ComBytesWritten(), 16u);
        gQueuedForTest = c.queued;
        SetComOutputQueued(QueuedForTest);
        EXPECT_EQ(ComDiscardUnsent(), c.left);
        EXPECT_EQ(ComBytesWritten(), c.left);
        SetComOutputQueued(nullptr);
        // A pty's flush drops only what the kernel has not moved across
        // yet: the peer gets a prefix of the 16 bytes, then the rest of the
        // begun command.
        peer.SetReading(true);
        const std::string all = "AAAABBBBBBBBCCCC";
        CloseComPort();
        EXPECT_TRUE(peer.AwaitReceived(before + (c.queued == 0 ? all.size() : std::string(c.resent).size())));
        EXPECT_TRUE(peer.AwaitDrained());
        const std::string got = peer.Received().substr(before);
        ASSERT_GE(got.size(), std::string(c.resent).size()) << got;
        const std::string prefix = got.substr(0, got.size() - std::string(c.resent).size());
        EXPECT_EQ(got.substr(prefix.size()), c.resent) << got;
        EXPECT_EQ(all.compare(0, prefix.size(), prefix), 0) << got;
        if (c.queued == 0) {
            EXPECT_EQ(got, all);
        }
    }
}

// The send queue holds at most half a second of line time: a device whose
// queue drains at the line's speed (9600 baud, 960 bytes a second on the
// test clock) never has more than 480 bytes waiting, and 2000 bytes take
// the time the line needs for all but the last half second.
u32 gDrainStart = 0;
int DrainingQueue(int) {
    const u64 drained = u64(ComTestNow() - gDrainStart) * 960 / 1000;
    const u64 written = ComBytesWritten();
    return written > drained ? int(written - drained) : 0;
}

TEST_F(ComPortLine, SendQueueHoldsHalfASecondOfLineTime) {
    Open(9600);
    gDrainStart = ComTestNow();
    SetComOutputQueued(DrainingQueue);
    int most = 0;
    for (int k = 0; k < 2000; ++k) {
        ComWriteByteRaw(u8('a' + k % 26));
        most = std::max(most, DrainingQueue(0));
    }
    const u32 took = ComTestNow() - gDrainStart;
    SetComOutputQueued(nullptr);
    EXPECT_EQ(ComError, 0);
    EXPECT_LE(most, 481);
    EXPECT_GE(took, 1500u);  // (2000 - 480) bytes at 960 a second
    EXPECT_LE(took, 1700u);
    EXPECT_TRUE(peer.AwaitReceived(2000));
}

// The same bound where the port reports no queue at all (a pty, many USB
// adapters): the layer reckons the line time itself from the open's
// settings (start bit, data bits, a parity bit for odd, even and space
// parity, stop bits). Written bytes never stand more than 0.5 s of line
// time ahead of what the line can have carried; 2 s of line time take that
// time but the last half second, and the drain waits for that rest.
TEST_F(ComPortLine, PacingByTheLineClockWithoutAQueueCount) {
    struct Case {
        u32 baud;
        char parity;
        u8 stopBits, dataBits;
        u32 bits;
    };
    const Case cases[] = {
        {9600, 'N', 1, 8, 10}, {9600, 'E', 2, 7, 11}, {19200, ' ', 1, 8, 11}, {2400, 'O', 1, 5, 8}, {115200, 'N', 2, 8, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.baud << " " << c.parity << int(c.dataBits) << int(c.stopBits));
        Open(c.baud, c.parity, c.stopBits, c.dataBits);
        ASSERT_EQ(ComOutputQueued(), 0) << "a pty reports no queue";
        const u64 byteUs = (u64(c.bits) * 1000000 + c.baud - 1) / c.baud;
        EXPECT_EQ(ComByteLineUs(), byteUs);
        const std::size_t before = peer.Received().size();
        const u32 start = ComTestNow();
        u64 most = 0;
        const u64 kBytes = 2000000 / byteUs;
        for (u64 k = 0; k < kBytes; ++k) {
            ComWriteByteRaw(u8('a' + k % 26));
            most = std::max(most, ComLineAheadUs());
        }
        EXPECT_EQ(ComError, 0);
        EXPECT_LE(most, 500000u);
        EXPECT_GE(most, 500000u - byteUs) << "the bound is used, not more";
        const u64 lineUs = kBytes * byteUs;
        const u32 took = ComTestNow() - start;
        EXPECT_NEAR(f64(took), f64(lineUs - 500000) / 1000.0, 2.0);
        EXPECT_TRUE(ComDrainOutput(1000));
        EXPECT_EQ(ComLineAheadUs(), 0u);
        EXPECT_NEAR(f64(ComTestNow() - start), f64(lineUs) / 1000.0, 2.0);
        EXPECT_TRUE(peer.AwaitReceived(before + kBytes));
        CloseComPort();
    }
}

TEST_F(ComPortLine, ProgramExitClosesThePort) {
    Open();
    ShellServices.closeMachineDriver();
    EXPECT_FALSE(ComPortIsOpen());
    Open();
    ShellServices.closeComPort();
    EXPECT_FALSE(ComPortIsOpen());
}

}  // namespace
}  // namespace quor::test
