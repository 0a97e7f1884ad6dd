// Fuzz of the Kuhlmann reply readers and the number reader: mutated reply
// streams (bit flips, cuts, repeats, long runs, bytes that are no text)
// from a fixed seed. A reply either arrives whole (at most 255 characters,
// ended by LF) or ends with the transport kind; the number reader never
// reads outside its text and gives only finite numbers.
// QUOR_KUHL_FUZZ_CASES sets the number of cases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "TextDriverTestSupport.h"
#include "machine/ComPort.h"
#include "machine/KuhlmannDriver.h"
#include "machine/MachineOps.h"

namespace quor::test {
namespace {

// Reads the case count from the environment. Text that is no number becomes 0 in atoi and is
// raised to 1, so a set variable cannot turn the fuzz into an empty loop.
int KuhlFuzzCases(int fallback) {
    const char* v = std::getenv("QUOR_KUHL_FUZZ_CASES");
    return v ? std::max(1, std::atoi(v)) : fallback;
}

// Valid replies stand beside a bare "0" and "1" without a line end, a number too large for f64
// (1e400) and the words nan and inf, so the hard cases occur even before an edit.
const std::vector<std::string> kKuhlFuzzSeeds = {
    "OS 1 0 B\r\n", "OS 1 0 N\r\n", "OX 1234.5\r\n", "OE 0\r\n", "OT 1.5 2.5 -3.25\r\n", "0", "1",
    "OT +1e3 -.5 7\r\n", "OT 1e400 2 3\r\n", "OT nan inf -inf\r\n",
};

// Applies one to four edits to its own copy of the seed. The empty checks keep the modulo from
// dividing by zero once a cut has left nothing.
std::string KuhlFuzzMutate(std::mt19937& rng, std::string s) {
    const int edits = 1 + int(rng() % 4);
    for (int e = 0; e < edits; ++e) {
        switch (rng() % 6) {
            case 0:
                if (!s.empty()) s[rng() % s.size()] ^= char(1u << (rng() % 8));
                break;
            case 1:
                if (!s.empty()) s.resize(rng() % s.size());
                break;
            case 2: {
                const std::size_t at = rng() % (s.size() + 1);
                const std::size_t len = 1 + rng() % 300;
                // A run of up to 300 equal digits can push a reply past the 255 character limit.
                s.insert(at, std::string(len, char('0' + rng() % 10)));
                break;
            }
            case 3: s += s; break;
            case 4: {
                const std::size_t at = rng() % (s.size() + 1);
                s.insert(at, 1, char(rng() & 0xFF));
                break;
            }
            default: s.insert(rng() % (s.size() + 1), "-+.-9e99999"); break;
        }
    }
    return s;
}

TEST(KuhlFuzz, TakeNumber) {
    std::mt19937 rng(20261215);
    const int cases = KuhlFuzzCases(300) * 10;
    for (int i = 0; i < cases; ++i) {
        const std::string s = KuhlFuzzMutate(rng, kKuhlFuzzSeeds[rng() % kKuhlFuzzSeeds.size()]);
        std::size_t pos = 0;
        for (int k = 0; k < 4; ++k) {
            // Starts at -1 so that the check for 0 after a failure proves the reader wrote the
            // value itself.
            f64 v = -1;
            const std::size_t before = pos;
            const bool ok = KuhlTakeNumber(s, pos, v);
            ASSERT_LE(pos, s.size());
            ASSERT_GE(pos, before);
            ASSERT_TRUE(std::isfinite(v));
            if (!ok) {
                ASSERT_EQ(v, 0.0);
            }
        }
    }
}

class KuhlReplyFuzz : public PtyPortTest {
protected:
    // The port is closed before the base fixture goes down, and the global error state is cleared
    // for the next test.
    void TearDown() override {
        CloseComPort();
        MachineErrorState = 0;
        PtyPortTest::TearDown();
    }
};

TEST_F(KuhlReplyFuzz, MutatedReplyStreams) {
    Open();
    ComTimeoutGrace = 0;
    std::mt19937 rng(1215);
    const int cases = KuhlFuzzCases(300);
    for (int i = 0; i < cases; ++i) {
        const std::string reply = KuhlFuzzMutate(rng, kKuhlFuzzSeeds[rng() % kKuhlFuzzSeeds.size()]);
        // Bytes left behind by the previous reply, such as text after its LF, would otherwise be
        // read as the start of this one.
        ComPurgeInput();
        peer.Send(reply);
        ASSERT_TRUE(peer.AwaitSent());
        // Waits for the first byte only. An empty reply asks for 0 bytes, so the wait ends at
        // once.
        ASSERT_TRUE(RealWaitUntil([&] { return ComBytesWaiting() >= i16(std::min<std::size_t>(reply.size(), 1)); }));
        MachineErrorState = 0;
        ComError = 0;
        if (rng() % 3 == 0) {
            const char c = KuhlReadProbeInput();
            if (MachineErrorState == 0) {
                ASSERT_TRUE(c == '0' || c == '1') << i;
            } else {
                // Only the low byte holds the kind; the communication error sits above it and may
                // differ from case to case.
                ASSERT_EQ(MachineErrorState & 0xFF, kMachineErrorTransport) << i;
            }
        } else {
            std::string line;
            const bool ok = KuhlReadReply(line);
            if (ok) {
                ASSERT_EQ(MachineErrorState, 0);
                ASSERT_LE(line.size(), 255u);
                ASSERT_EQ(line.back(), '\n');
                std::size_t pos = 0;
                f64 v = 0;
                while (KuhlTakeNumber(line, pos, v)) ASSERT_TRUE(std::isfinite(v));
            } else {
                ASSERT_EQ(MachineErrorState & 0xFF, kMachineErrorTransport) << i;
            }
        }
        // A bad reply must not close the port, because the next case sends over the same one.
        ASSERT_TRUE(ComPortIsOpen());
    }
}

}  // namespace
}  // namespace quor::test
