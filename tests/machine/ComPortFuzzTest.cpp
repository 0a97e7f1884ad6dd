// Random streams and line events from the peer against the read routines,
// and random port-map files: every case ends with the bytes in order (XON and
// XOFF taken out under handshake 3) or with a named ComError and the port
// closed, never a hang. QUOR_COM_FUZZ_CASES sets the number of cases.
#include <cstdlib>
#include <random>

#include "machine/ComPort.h"
#include "support/PtyPeer.h"

namespace quor::test {
namespace {

int ComFuzzCases(int fallback) {
    const char* env = std::getenv("QUOR_COM_FUZZ_CASES");
    const int n = env ? std::atoi(env) : 0;
    return n > 0 ? n : fallback;
}

class ComPortFuzz : public PtyPortTest {};

TEST_F(ComPortFuzz, RandomStreamsAndHangUps) {
    std::mt19937 rng(20261214);
    const int cases = ComFuzzCases(150);
    for (int k = 0; k < cases; ++k) {
        SCOPED_TRACE(testing::Message() << "case " << k);
        PtyPeer line;
        line.MapPort(kPeerPort);
        InstallComTestHarness();
        const u8 handshake = rng() % 2 ? 3 : 255;
        const u32 baud = u32(9600 + rng() % 300000);
        const char parity = "NOE "[rng() % 4];
        const u8 stopBits = u8(1 + rng() % 2);
        const u8 dataBits = u8(7 + rng() % 2);
        OpenComPort(kPeerPort, baud, parity, stopBits, dataBits, handshake, 0);
        ASSERT_EQ(ComError, 0);
        std::string stream(rng() % 3000, '\0');
        for (char& c : stream) {
            const u32 r = rng();
            c = r % 16 == 0 ? '\x13' : r % 16 == 1 ? '\x11' : char(r >> 8);
        }
        std::string expected;
        bool held = false;
        for (char c : stream) {
            if (handshake == 3 && c == '\x13') held = true;
            else if (handshake == 3 && c == '\x11') held = false;
            else expected += c;
        }
        line.Send(stream);
        const bool hangUp = rng() % 5 == 0;
        if (hangUp) {
            ASSERT_TRUE(line.AwaitSent());
            line.HangUp();
        }
        std::string got;
        while (got.size() < expected.size() && ComError == 0) {
            switch (rng() % 4) {
                case 0: got += ComReadByte(); break;
                case 1: got += char(ComReadByteWithin500ms()); break;
                case 2: got += ComReadByteWithin(i32(rng() % 3000)); break;
                default:
                    ScheduleComEsc(ComTestNow() + 600000);  // a bound, never reached while bytes come
                    got += ComReadByteUntilKey();
                    ScheduleComEsc(0);
                    break;
            }
            if (ComError != 0) got.pop_back();
        }
        if (hangUp) {
            // Whatever came before the hang-up came in order; then the port is gone.
            EXPECT_EQ(got, expected.substr(0, got.size()));
            if (got.size() == expected.size()) ComReadByte();
            EXPECT_EQ(ComError, kComNotOpen);
            EXPECT_FALSE(ComPortIsOpen());
            continue;
        }
        ASSERT_EQ(ComError, 0);
        EXPECT_TRUE(got == expected);
        if (handshake == 3) {
            EXPECT_EQ(ComHandshakeBlocked(), held);
        }
        ComTimeoutGrace = 0;
        EXPECT_EQ(ComReadByteWithin500ms(), 0);
        EXPECT_EQ(ComError, kComTimeout);
        CloseComPort();
    }
}

TEST_F(ComPortFuzz, RandomPortMapFiles) {
    std::mt19937 rng(77);
    const std::string seeds[] = {"3=/dev/ttyUSB0\r\n", "1=/dev/a\n2=/dev/b\n", "# x\n 7 = /dev/c \n"};
    const int cases = ComFuzzCases(300);
    for (int k = 0; k < cases; ++k) {
        std::string file = seeds[std::size_t(k) % 3];
        const int edits = 1 + int(rng() % 8);
        for (int e = 0; e < edits && !file.empty(); ++e) {
            const std::size_t at = rng() % file.size();
            switch (rng() % 4) {
                case 0: file[at] = char(file[at] ^ (1 << (rng() % 8))); break;
                case 1: file.resize(at); break;
                case 2: {
                    const std::size_t len = rng() % 5000;
                    file.insert(at, std::string(len, char(rng())));
                    break;
                }
                default: file.insert(at, "=\n=" + std::to_string(rng()) + "="); break;
            }
        }
        WriteAll(RunPath("ComPorts.txt"), file);
        const i32 port = i32(rng() % 300);
        const std::string path = ComDevicePath(port);
        // A path or the default device, never opened here: a mutated map
        // may name a real terminal.
        EXPECT_FALSE(path.empty());
        EXPECT_EQ(path.find('\n'), std::string::npos);
    }
}

}  // namespace
}  // namespace quor::test
