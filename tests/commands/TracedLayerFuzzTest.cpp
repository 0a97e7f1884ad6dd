// Mutated layer files (bit flips, cut records, runs of huge or non-finite
// coordinates, repeated points, stray kinds) through the corner restoration
// and the canvas rasteriser: never a crash, only the named statuses, and
// no coordinate that is no number in the result. QUOR_TRACED_FUZZ_CASES
// sets the number of cases for long runs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "commands/BitCanvas.h"
#include "commands/TracedCorners.h"
#include "commands/TracedFixtures.h"
#include "foundation/base/CamState.h"
#include "support/Fixture.h"
#include "support/FuzzMutation.h"

namespace quor {
namespace {

std::string TracedFuzzMutate(std::string bytes, std::mt19937& rng) {
    return test::MutateOutsideBytes(std::move(bytes), rng, 13, 6);
}

class TracedLayerFuzz : public test::RunDirTest {};

TEST_F(TracedLayerFuzz, MutatedLayersGiveStatusesNeverNumbersThatAreNone) {
    std::vector<std::string> seeds;
    for (double deg : {0.0, 17.0}) {
        const auto recs = test::TraceStaircase(test::TurnedPolygon(test::TracedEll(), deg), 25.4 / 300);
        seeds.emplace_back(reinterpret_cast<const char*>(recs.data()), recs.size() * 13);
    }
    const char* env = std::getenv("QUOR_TRACED_FUZZ_CASES");
    const int cases = env ? std::atoi(env) : 300;
    std::mt19937 rng(20261214u);
    for (int c = 0; c < cases; ++c) {
        SCOPED_TRACE(c);
        WriteAll(RunPath("FUZZ.TMP"), TracedFuzzMutate(seeds[std::size_t(c) % seeds.size()], rng));
        CamError = 0;
        const u8 status = RestoreTracedCorners("FUZZ.TMP", "OUT.TMP", u8(c % 4), f32(25.4 / 300), 2);
        EXPECT_TRUE(status == kTracedOk || status == kTracedZPoint || status == kTracedLineWithoutMove ||
                    status == kTracedTooLarge)
            << int(status);
        const std::string out = ReadAll(RunPath("OUT.TMP"));
        for (std::size_t k = 0; k + 13 <= out.size(); k += 13) {
            f32 x, y;
            std::memcpy(&x, &out[k + 1], 4);
            std::memcpy(&y, &out[k + 5], 4);
            ASSERT_TRUE(std::isfinite(x) && std::isfinite(y)) << k / 13;
        }
        TBitCanvas canvas;
        canvas.maxX = 10;
        canvas.maxY = 10;
        canvas.pixelSizeX = canvas.pixelSizeY = 0.05f;
        canvas.sizePolicy = kCanvasRefuseLarge;
        InitBitCanvas(canvas);
        const u8 drawn = RasteriseVectorFile(canvas, "FUZZ.TMP", false, c % 3 == 0 ? 0.0f : 0.2f);
        EXPECT_TRUE(drawn == kTracedOk || drawn == kTracedTooLarge) << int(drawn);
    }
}

}  // namespace
}  // namespace quor
