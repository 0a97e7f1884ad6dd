// The photo cut's slicing over damaged working reliefs: bit flips, cuts,
// headers with huge counts or a flat range, bytes appended. Nothing may
// crash or hang, and the working relief is byte for byte as it was after
// every run, whatever the slicing met.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "pictures/raster_photo/PhotoCutCommand.h"
#include "pictures/raster_photo/RasterCutTestSupport.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefTestFiles.h"
#include "support/FuzzMutation.h"
#include "support/Headless.h"
#include "support/Recorders.h"

namespace quor::test {
namespace {

class PhotoCutFuzz : public HeadlessTest {};

TEST_F(PhotoCutFuzz, DamagedReliefsNeverHangAndComeBackWhole) {
    DefaultRasterParams();
    TPhotoCutParams p{};
    LoadPhotoCutParams(p);
    p.LevelCount = 4;
    p.DirectionCount = 1;
    ReliefSpec s;
    s.rows = 11;
    s.columns = 15;
    s.zmax = 255;
    s.dx = s.dy = 0.5f;
    std::vector<i16> h(11 * 15);
    for (std::size_t k = 0; k < h.size(); ++k) h[k] = i16((k * 53) % 256);
    const std::string good = ReliefFileBytes(s, h);
    std::mt19937 rng(20261217);
    BoxRecorder boxes;
    for (int round = 0, n = FuzzCases("QUOR_FUZZ_CASES", 60); round < n; ++round) {
        SCOPED_TRACE(round);
        std::string bytes = MutateOutsideBytes(good, rng, 2);
        if (round % 7 == 0 && bytes.size() >= 6) bytes[2] = bytes[3] = bytes[4] = bytes[5] = char(0xFF);
        if (round % 7 == 3 && bytes.size() >= 10) bytes[8] = bytes[6], bytes[9] = bytes[7];  // zmax = zmin
        WriteAll(RunPath("RELAR0.TMR"), bytes);
        CamError = 0;
        ReliefIoState = 0;
        (void)PhotoCutRun(p);
        EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), bytes);
        EXPECT_FALSE(Exists(RunPath("RELAR0.BAK")));
        CamError = 0;
        ReliefIoState = 0;
    }
}

}  // namespace
}  // namespace quor::test
