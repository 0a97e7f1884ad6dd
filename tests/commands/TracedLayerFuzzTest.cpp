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
#include <vector>

#include "commands/BitCanvas.h"
#include "commands/TracedCorners.h"
#include "commands/TracedFixtures.h"
#include "foundation/base/CamState.h"
#include "support/Fixture.h"

namespace quor {
namespace {

std::string TracedFuzzMutate(std::string bytes, std::mt19937& rng) {
    auto pick = [&](std::size_t n) { return n == 0 ? std::size_t(0) : std::size_t(rng() % n); };
    const int kind = int(rng() % 6);
    const std::size_t records = bytes.size() / 13;
    switch (kind) {
        case 0:  // bit flips anywhere
            for (int k = 0; k < 1 + int(rng() % 8); ++k)
                if (!bytes.empty()) bytes[pick(bytes.size())] ^= char(1u << (rng() % 8));
            break;
        case 1:  // cut inside a record
            bytes.resize(pick(bytes.size() + 1));
            break;
        case 2: {  // coordinates that are no number, infinite or huge
            const f32 values[] = {std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::infinity(),
                                  -std::numeric_limits<f32>::infinity(), 3.0e38f, -3.0e38f, 1e-38f};
            for (int k = 0; k < 1 + int(rng() % 4) && records > 0; ++k) {
                const f32 v = values[rng() % 6];
                std::memcpy(&bytes[pick(records) * 13 + 1 + 4 * (rng() % 2)], &v, 4);
            }
            break;
        }
        case 3:  // a record repeated many times (zero-length steps)
            if (records > 0) {
                const std::string r = bytes.substr(pick(records) * 13, 13);
                std::string run;
                for (int k = 0; k < 50; ++k) run += r;
                bytes.insert(pick(records) * 13, run);
            }
            break;
        case 4:  // stray kinds
            for (int k = 0; k < 3 && records > 0; ++k) bytes[pick(records) * 13] = char(rng() % 256);
            break;
        default:  // everything on one point or one line
            for (std::size_t r = 1; r < records; ++r) std::memcpy(&bytes[r * 13 + 5], &bytes[5], 4);
            break;
    }
    return bytes;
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
