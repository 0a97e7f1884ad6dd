// The four-point slope, the line equalisation and the character projection
// under the sanitizers with random quadrilaterals (corners coinciding, on
// one line, far away, not numbers), guides and contours (self-crossing,
// pen-up draws, single points, huge coordinates) and stroke polylines:
// nothing reads or writes outside its buffers, every set cell is a height
// (never the unset value by a wrap), nothing hangs.
// QUOR_RELIEF_FUZZ_CASES sets the number of cases for long runs.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "foundation/base/CamState.h"
#include "relief_forms/CharProjectionForm.h"
#include "relief_forms/LineEqualiseForm.h"
#include "relief_forms/SlopeBandTestSupport.h"
#include "relief_forms/SlopeForm.h"
#include "support/FuzzMutation.h"

namespace quor {
namespace {

class SlopeBandFuzz : public test::SlopeBandTest {
protected:
    void SetUp() override {
        SlopeBandTest::SetUp();
        UseFlatRelief(test::SlopeBandSpec(48, 48));
    }
    f32 Real(f32 low, f32 high) {
        static const f32 odd[] = {0.0f, 1e-7f, 1e6f, -1e6f, 3e38f, std::numeric_limits<f32>::quiet_NaN(),
                                  std::numeric_limits<f32>::infinity()};
        if (rng_() % 9 == 0) return odd[rng_() % std::size(odd)];
        return std::uniform_real_distribution<f32>(low, high)(rng_);
    }
    std::vector<TVectorRecord> Contours() {
        std::vector<TVectorRecord> r;
        const int n = int(rng_() % 12);
        for (int k = 0; k < n; ++k) {
            u8 kind = k == 0 || rng_() % 6 == 0 ? 11 : 10;
            f32 z = 0;
            if (kind == 10 && rng_() % 8 == 0) z = -10000;
            if (rng_() % 10 == 0) kind = 12;
            // Points snapped to the grid now and then: vertices on scan lines.
            f32 x = Real(-5, 30), y = Real(-5, 30);
            if (rng_() % 4 == 0) y = std::round(y * 2) / 2 + 0.05f;
            r.push_back(test::Rec(kind, x, y, z));
        }
        if (!r.empty() && rng_() % 2 == 0) r.push_back(test::Rec(10, r.front().x, r.front().y));
        return r;
    }
    static void ExpectHeights(const std::vector<i16>& cells) {
        for (i16 v : cells) ASSERT_GE(v, -32767);
    }
    std::mt19937 rng_{22222};
};

TEST_F(SlopeBandFuzz, RandomQuadrilateralsGuidesContoursAndStrokes) {
    WriteAll(RunPath("FUZZ.PLI"), std::string("\x0a\0\0\0\0\0\0\x80\x3f\x0a\0\0\0\x40\0\0\0\0", 18));
    const int cases = test::FuzzCases("QUOR_RELIEF_FUZZ_CASES", 80);
    for (int c = 0; c < cases; ++c) {
        SCOPED_TRACE(c);
        const std::vector<TVectorRecord> contours = Contours();
        UseSelection(contours);
        TSlopePoints p{};
        for (TVectorRecord& q : p) {
            const f32 x = Real(-10, 35);
            const f32 y = Real(-10, 35);
            q = MakeRecord(10, x, y, Real(-5, 5));
        }
        if (rng_() % 4 == 0) p[1] = p[0];
        if (rng_() % 4 == 0) p[3].y = p[2].y;
        CamError = 0;
        ExpectHeights(Layer([&](TReliefRaster& l, i32& r) { FillSlope4Layer(p, l, r); }));
        CamError = 0;
        ExpectHeights(Layer([&](TReliefRaster& l, i32& r) { FillSlope3Layer(p, l, r); }));
        TGuidePoints g{TQ2RRecord{u8(rng_() % 2 ? 10 : 0), Real(-5, 30), Real(-5, 30)},
                       TQ2RRecord{u8(rng_() % 2 ? 10 : 0), Real(-5, 30), Real(-5, 30)}};
        CamError = 0;
        ExpectHeights(Layer([&](TReliefRaster& l, i32& r) {
            const u8 step = u8(rng_() % 8);
            const i16 profile = i16(i32(rng_() % 7) - 2);
            FillLineEqualisationLayer(l, r, g, step, profile, Real(-3, 3));
        }));
        CamError = 0;
        ExpectHeights(Layer([&](TReliefRaster& l, i32& r) {
            FillCharProjectionLayer(RunPath("FUZZ.PLI"), u8(rng_() % 2), Real(-1, 1), l, r);
        }));
    }
    CamError = 0;
}

}  // namespace
}  // namespace quor
