// Damaged relief files through the tool envelope relief, the block-maximum
// reduction and the resolution doubling: mutated seeds (bit flips, cut
// files, huge or zero counts, non-finite steps, a kind changed, appended
// bytes). Every case ends with a named ReliefIoState or a target that holds
// exactly the grid its header announces; the sanitizer build watches for
// reads and allocations beyond the file.
// QUOR_RELIEF_KERNELS_FUZZ_CASES sets the number of cases (default 300,
// fixed seed).
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRasters.h"
#include "relief/ReliefReduction.h"
#include "relief/ReliefRefine.h"
#include "relief/ReliefTestFiles.h"
#include "relief/ToolEnvelope.h"
#include "support/Fixture.h"

namespace quor {
namespace {

using test::ReliefSpec;

class ReliefKernelsFuzz : public test::RunDirTest {
protected:
    void TearDown() override {
        ReliefIoState = 0;
        CamError = 0;
        test::RunDirTest::TearDown();
    }
};

std::string KernFuzzMutate(std::string bytes, std::mt19937& rng) {
    const f32 odd[] = {std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::infinity(), -1e30f, 0.0f, 1e-30f};
    const u16 counts[] = {0, 1, 65535, 32768, 16385, 3};
    const int rounds = 1 + int(rng() % 3);
    for (int r = 0; r < rounds; ++r) {
        switch (rng() % 6) {
        case 0:
            if (!bytes.empty()) {
                const std::size_t at = rng() % bytes.size();
                bytes[at] = char(u8(bytes[at]) ^ u8(1u << (rng() % 8)));
            }
            break;
        case 1: bytes.resize(rng() % (bytes.size() + 1)); break;
        case 2:
            if (bytes.size() >= 6) {
                const std::size_t at = 2 + 2 * (rng() % 2);
                test::PutLe<u16>(bytes, at, counts[rng() % 6]);
            }
            break;
        case 3:
            if (bytes.size() >= 42) {
                const std::size_t at = 10 + 4 * (rng() % 8);
                test::PutLe<f32>(bytes, at, odd[rng() % 5]);
            }
            break;
        case 4:
            if (bytes.size() >= 2) bytes[rng() % 2] = char(rng() % 3 == 0 ? 10 : (rng() % 2 ? 2 : 255));
            break;
        default: {
            const std::size_t len = std::size_t(rng() % 9);
            bytes.append(len, char(rng()));
            break;
        }
        }
    }
    return bytes;
}

// A target is either absent, untouched, or a header and exactly its grid.
void KernFuzzCheckTarget(const std::string& bytes, const std::string& before) {
    if (bytes.empty() || bytes == before) return;
    ASSERT_GE(bytes.size(), 128u);
    const u16 rows = test::GetLe<u16>(bytes, 2), columns = test::GetLe<u16>(bytes, 4);
    const std::size_t cell = u8(bytes[1]) == 10 ? 4 : 2;
    EXPECT_EQ(bytes.size(), 128 + cell * std::size_t(rows) * columns);
}

TEST_F(ReliefKernelsFuzz, MutatedReliefFiles) {
    std::vector<i16> grid(9 * 11);
    for (std::size_t k = 0; k < grid.size(); ++k) grid[k] = i16((k * 733) % 4000 - 1000);
    grid[17] = kReliefUnset;
    const std::string seed = test::ReliefFileBytes(
        ReliefSpec{.rows = 9, .columns = 11, .zmin = -1000, .zmax = 2999, .dx = 0.1f, .dy = 0.1f, .dz = 0.001f}, grid);
    const char* env = std::getenv("QUOR_RELIEF_KERNELS_FUZZ_CASES");
    const int cases = env ? std::atoi(env) : 300;
    std::mt19937 rng(4143);
    for (int n = 0; n < cases; ++n) {
        SCOPED_TRACE(n);
        WriteAll(RunPath("SRC.TMR"), KernFuzzMutate(seed, rng));
        WriteAll(RunPath("OUT.TMR"), "before");
        switch (n % 3) {
        case 0: {
            const TEnvelopeKind kind = TEnvelopeKind(rng() % 4);
            ToolEnvelopeRelief("SRC.TMR", "OUT.TMR", kind, 0, f32(rng() % 40), 0.3f, 0.5f);
            break;
        }
        case 1: {
            const i32 rx = i32(rng() % 5);
            ReduceReliefMax("SRC.TMR", "OUT.TMR", rx, i32(rng() % 5));
            break;
        }
        default: DoubleReliefResolution("SRC.TMR", "OUT.TMR"); break;
        }
        const i16 state = ReliefIoState;
        ReliefIoState = 0;
        CamError = 0;
        const std::string out = ReadAll(RunPath("OUT.TMR"));
        if (state != 0) {
            // A refused source never touches the target; a failure later
            // (a short row) may leave what was written.
            if (state == kReliefIoMissing || state == 2 || state == kReliefIoAborted) {
                EXPECT_EQ(out, "before");
            }
            continue;
        }
        KernFuzzCheckTarget(out, "before");
    }
}

}  // namespace
}  // namespace quor
