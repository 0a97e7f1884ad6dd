// The cord and the ball surface under the sanitizers with parameter sets
// and contours of any value: reals that are no numbers, huge or tiny,
// profiles of no length, contours of one point or far outside the grid.
// Every cell of the relief stays a set height (none becomes the unset value
// or wraps), nothing reads or writes outside its buffers, and the work
// stays bounded (a cord far longer than its spacing is refused with
// CamError 12). QUOR_RELIEF_FUZZ_CASES sets the number of cases for long
// runs.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief_forms/BallSurfaceForm.h"
#include "relief_forms/TwistedCordForm.h"
#include "relief_forms/ReliefFormTestSupport.h"
#include "support/FuzzMutation.h"
#include "support/Recorders.h"

namespace quor {
namespace {

class OrnamentFuzz : public test::FormToolTest {
protected:
    // A value of any kind, mostly within the grid's range.
    static f32 Any(std::mt19937& rng, f32 low, f32 high) {
        static const f32 odd[] = {0.0f, -0.0f, 1e-7f, 0.001f, 0.0099f, 0.01f, 1e9f, -1e9f, 3e38f,
                                  std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::infinity(),
                                  -std::numeric_limits<f32>::infinity()};
        if (rng() % 6 == 0) return odd[rng() % std::size(odd)];
        return std::uniform_real_distribution<f32>(low, high)(rng);
    }
    // One to three contours of one to eight points.
    void Contours(std::mt19937& rng) {
        std::vector<TVectorRecord> r;
        for (int c = int(rng() % 3) + 1; c > 0; --c) {
            const int n = int(rng() % 8) + 1;
            for (int k = 0; k < n; ++k) {
                const f32 x = Any(rng, -2, 22);
                const f32 y = Any(rng, -2, 22);
                r.push_back(test::Rec(k == 0 ? 11 : 10, x, y));
            }
            if (rng() % 2) r.push_back(test::Rec(10, r[r.size() - std::size_t(n)].x, r[r.size() - std::size_t(n)].y));
        }
        WriteAll(RunPath(kObjectSelectionFile), test::RecordBytes(r));
    }
    void Profile(std::mt19937& rng) {
        std::string bytes;
        for (int n = int(rng() % 5); n > 0; --n) {
            const TQ2RRecord p{12, Any(rng, 0, 5), Any(rng, -2, 3)};
            bytes.append(reinterpret_cast<const char*>(&p), sizeof p);
        }
        WriteAll(RunPath("FUZZ.PLI"), bytes);
    }
    void ExpectEverySet(int k) {
        for (const i16 v : test::ReliefHeights(Relief())) ASSERT_NE(v, kReliefUnset) << "case " << k;
    }
};

TEST_F(OrnamentFuzz, CordsOfAnyValuesKeepEveryCellAndStayBounded) {
    std::mt19937 rng(20261227);
    const int cases = test::FuzzCases("QUOR_RELIEF_FUZZ_CASES", 60);
    test::BoxRecorder boxes;
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < cases; ++k) {
        Contours(rng);
        Profile(rng);
        const TCombineMode mode = TCombineMode(rng() % 8);
        const f32 base = Any(rng, -2, 2);
        const f32 share = Any(rng, 10, 100);
        const f32 gap = Any(rng, -90, 100);
        const f32 angle = Any(rng, -80, 80);
        ComputeCord(RunPath("FUZZ.PLI"), mode, 0, base, share, gap, angle);
        ASSERT_TRUE(CamError == 0 || CamError == kCordTooMany) << "case " << k << ": " << CamError;
        CamError = 0;
        ReliefIoState = 0;
        ExpectEverySet(k);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(120));
}

TEST_F(OrnamentFuzz, BallSurfacesOfAnyValuesKeepEveryCell) {
    std::mt19937 rng(20261228);
    const int cases = test::FuzzCases("QUOR_RELIEF_FUZZ_CASES", 60);
    test::BoxRecorder boxes;
    for (int k = 0; k < cases; ++k) {
        Contours(rng);
        const u8 t = u8(rng() % 256);
        const u8 f = u8(rng());
        const TCombineMode mode = TCombineMode(rng() % 8);
        const f32 h = Any(rng, 0, 5);
        const f32 w = Any(rng, 0, 5);
        const f32 b = Any(rng, -2, 2);
        const f32 cx = Any(rng, 0, 20);
        const f32 cy = Any(rng, 0, 20);
        const f32 rx = Any(rng, 0, 40);
        const f32 ry = Any(rng, 0, 40);
        ComputeBallSurface(t, f, mode, h, w, b, cx, cy, rx, ry, 0);
        ASSERT_EQ(CamError, 0) << "case " << k;
        ReliefIoState = 0;
        ExpectEverySet(k);
    }
}

}  // namespace
}  // namespace quor
