// Random parameter sets for the lattice and wall generators, values that
// are no numbers, zero, negative or huge among them: every run ends, writes
// at most the pattern limit, and a pattern of finite values holds no point
// that is not a number.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "foundation/base/CamState.h"
#include "relief/ReliefGuardedIo.h"
#include "relief_forms/PatternLines.h"
#include "relief_forms/ReliefFormTestSupport.h"

namespace quor {
namespace {

class PatternLinesFuzz : public test::FormToolTest {};

TEST_F(PatternLinesFuzz, RandomParameterSetsEndBoundedWithoutStrayPoints) {
    std::mt19937 rng(1217);
    std::uniform_real_distribution<f32> any(-60, 60), pick(0, 1);
    const f32 odd[] = {0, -1, 1e-6f, 1e9f, -1e9f, std::nanf(""), INFINITY, -INFINITY};
    auto value = [&] { return pick(rng) < 0.25f ? odd[std::size_t(pick(rng) * 7.99f)] : any(rng); };
    for (int k = 0; k < 120; ++k) {
        const f32 x1 = value(), y1 = value(), x2 = value(), y2 = value();
        const TExtent2D box{TQ2RRecord{1, x1, y1}, TQ2RRecord{5, x2, y2}};
        const f32 w = value() / 10, zh = value() / 10, angle = value() * 6, p = std::fabs(value()) / 6;
        const u8 s = pick(rng) < 0.5f ? 1 : 0;
        const bool finite = std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2) &&
                            std::isfinite(w) && std::isfinite(zh) && std::isfinite(angle) && std::isfinite(p);
        CamError = 0;
        EraseIfExists(RunPath(kPatternLinesFile));
        const bool whole = k % 2 == 0 ? GenerateLatticeStrands(kPatternLinesFile, box, s, w, zh, angle, p)
                                      : GenerateWallJoints(kPatternLinesFile, box, angle, std::fabs(w), p);
        EXPECT_EQ(whole, CamError == 0);
        const std::string bytes = ReadAll(RunPath(kPatternLinesFile));
        EXPECT_LE(i64(bytes.size() / sizeof(TVectorRecord)), kPatternRecordsMax);
        if (!finite || !whole) continue;
        for (const TVectorRecord& r : test::RecordsOf(bytes)) {
            ASSERT_TRUE(std::isfinite(f32(r.x)) && std::isfinite(f32(r.y)) && std::isfinite(f32(r.value))) << k;
        }
    }
    CamError = 0;
    TakeReliefResult();
}

}  // namespace
}  // namespace quor
