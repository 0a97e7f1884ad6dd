// Damaged relief files and parameter bytes through the background
// difference, the shifted copy, the tilted grid and the render settings:
// mutated seeds (bit flips, cut files, huge or zero counts, non-finite
// steps, a kind changed, appended bytes). A refused file leaves the working
// relief and the background as they were; whatever is written holds exactly
// the grid its header announces; settings read from any bytes are finite
// and in range. The sanitizer build watches for reads beyond the file.
// QUOR_RELIEF_RENDERING_FUZZ_CASES sets the number of cases (default 200,
// fixed seed).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/settings/ParamStore.h"
#include "relief/BackgroundDifference.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayers.h"
#include "relief/ReliefRendering.h"
#include "relief/ReliefTestFiles.h"
#include "support/Fixture.h"

namespace quor {
namespace {

using test::ReliefSpec;

// Each case writes a working relief and a background into the run directory, one damaged and one
// whole, then runs one of three operations on them and compares the files with what was written.
// After that the render record is damaged and read back through the settings reader. The
// operations report through the globals ReliefIoState and CamError, so these are cleared in every
// case and again on teardown, and a refusal cannot colour what follows.
class ReliefRenderingFuzz : public test::RunDirTest {
protected:
    void SetUp() override {
        test::RunDirTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        CurrentReliefFile = "RELAR0.TMR";
    }
    void TearDown() override {
        ReliefIoState = 0;
        CamError = 0;
        test::RunDirTest::TearDown();
    }
};

// Applies one to three rounds of damage, each to the result of the round before. An earlier cut
// may leave the text short or empty, so the branches that write at fixed places check the length
// first.
std::string RfMutate(std::string bytes, std::mt19937& rng) {
    const f32 odd[] = {std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::infinity(), -1e30f, 0.0f,
                       1e-30f, 1e30f};
    const u16 counts[] = {0, 1, 65535, 32768, 3, 2};
    const int rounds = 1 + int(rng() % 3);
    for (int r = 0; r < rounds; ++r) {
        switch (rng() % 6) {
        case 0:
            if (!bytes.empty()) {
                const std::size_t at = rng() % bytes.size();
                bytes[at] = char(u8(bytes[at]) ^ u8(1u << (rng() % 8)));
            }
            break;
        // The new length runs from 0 to the present size, so both an empty file and an uncut one
        // occur.
        case 1: bytes.resize(rng() % (bytes.size() + 1)); break;
        case 2:
            if (bytes.size() >= 6) {
                // Picks byte 2 or 4, the row and column counts that RfCheckGrid reads back.
                const std::size_t at = 2 + 2 * (rng() % 2);
                test::PutLe<u16>(bytes, at, counts[rng() % 6]);
            }
            break;
        case 3:
            if (bytes.size() >= 42) {
                // The eight places are bytes 10 to 38 in steps of 4. The last float ends at byte
                // 41, hence the demand for 42 bytes.
                const std::size_t at = 10 + 4 * (rng() % 8);
                test::PutLe<f32>(bytes, at, odd[rng() % 6]);
            }
            break;
        case 4:
            if (bytes.size() >= 2) bytes[rng() % 2] = char(rng() % 3 == 0 ? 10 : (rng() % 2 ? 2 : 255));
            break;
        default: {
            // Appends 0 to 8 copies of a single random byte; an odd number leaves half a sample at
            // the end.
            const std::size_t len = std::size_t(rng() % 9);
            bytes.append(len, char(rng()));
            break;
        }
        }
    }
    return bytes;
}

// A written file is a 128-byte header and two bytes per cell: 9 rows of 11 columns give 128 + 198
// = 326. The counts are widened before multiplying, so large ones do not overflow.
void RfCheckGrid(const std::string& bytes) {
    ASSERT_GE(bytes.size(), 128u);
    const u16 rows = test::GetLe<u16>(bytes, 2), columns = test::GetLe<u16>(bytes, 4);
    EXPECT_EQ(bytes.size(), 128 + 2 * std::size_t(rows) * columns);
}

TEST_F(ReliefRenderingFuzz, MutatedReliefsAndSettings) {
    std::vector<i16> grid(9 * 11);
    // The heights stay within -1000 to 2999, the zmin and zmax given to the seed.
    for (std::size_t k = 0; k < grid.size(); ++k) grid[k] = i16((k * 733) % 4000 - 1000);
    grid[17] = kReliefUnset;
    const std::string seed = test::ReliefFileBytes(
        ReliefSpec{.rows = 9, .columns = 11, .zmin = -1000, .zmax = 2999, .dx = 0.1f, .dy = 0.1f, .dz = 0.001f}, grid);
    const char* env = std::getenv("QUOR_RELIEF_RENDERING_FUZZ_CASES");
    const int cases = env ? std::atoi(env) : 200;
    std::mt19937 rng(9071);
    for (int n = 0; n < cases; ++n) {
        SCOPED_TRACE(n);
        // Odd cases damage the relief, even ones the background. Together with n % 3 this repeats
        // every six cases, so each operation meets both kinds of damage.
        const std::string relief = n % 2 ? RfMutate(seed, rng) : seed;
        const std::string background = n % 2 ? seed : RfMutate(seed, rng);
        WriteAll(RunPath("RELAR0.TMR"), relief);
        WriteAll(RunPath(kReliefBackgroundFile), background);
        switch (n % 3) {
        case 0:
            if (!CombineWithBackground(kReliefBackgroundFile, TBackgroundOp(rng() % 3))) {
                EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), relief);
            } else {
                RfCheckGrid(ReadAll(RunPath("RELAR0.TMR")));
            }
            break;
        case 1: {
            // Shifts of 0 to 3 include the pair 0 and 0.
            const i32 c = i32(rng() % 4);
            const i32 r = i32(rng() % 4);
            if (!ShiftReliefCopy(CurrentReliefFile, kReliefBackgroundFile, c, r)) {
                EXPECT_EQ(ReadAll(RunPath(kReliefBackgroundFile)), background);
            } else {
                RfCheckGrid(ReadAll(RunPath(kReliefBackgroundFile)));
            }
            break;
        }
        default: {
            TReliefRaster r;
            ReadReliefRecord("RELAR0.TMR", r);
            const f64 angles[] = {0.5, -0.5, 1.5707963, std::numeric_limits<f64>::quiet_NaN(), 0};
            // Detail 0 to 3 and contrast 0 to 4 go past the limits that the settings check below
            // demands, so TiltRelief meets values the settings would not give it.
            const u8 detail = u8(rng() % 4);
            const f32 contrast = f32(rng() % 5);
            const f64 tilt = angles[rng() % 5];
            const f64 turn = angles[rng() % 5];
            if (TiltRelief(r, detail, contrast, tilt, turn)) {
                EXPECT_LE(r.Columns(), 65534);
                EXPECT_TRUE(ReliefRasterFits(r.header));
                for (i32 i = 0; i < r.Rows(); ++i)
                    for (i32 k = 0; k < r.Columns(); ++k) {
                        if (r.Row(i)[k] < 0 || r.Row(i)[k] > kTiltedHeightTop) {
                            ADD_FAILURE() << i << "," << k << " " << r.Row(i)[k];
                            // Ends the outer loop too, so a bad grid is reported once and not for
                            // each cell.
                            i = r.Rows();
                            break;
                        }
                    }
            }
            break;
        }
        }
        ReliefIoState = 0;
        CamError = 0;
        EXPECT_EQ(ReadAll(RunPath(sys::BesideName("RELAR0.TMR"))), "");
        // Parameter record 5 with bytes from the mutation.
        std::vector<u8> rec(static_cast<std::size_t>(kRenderRecordBytes));
        // The store is not reset between cases, so damage can build up from one case to the next.
        ReadParamRecord(kRenderRecord, rec.data(), kRenderRecordBytes);
        for (int k = 0; k < 6; ++k) {
            // The offset is 87 to 126. A float at 126 ends at byte 129, so the record must hold at
            // least 130 bytes; memcpy copes with the unaligned places.
            const i32 at = 87 + i32(rng() % 40);
            if (rng() % 2) {
                const f32 odd[] = {std::numeric_limits<f32>::quiet_NaN(), -std::numeric_limits<f32>::infinity(), 1e30f,
                                   -5, 123456};
                std::memcpy(rec.data() + at, &odd[rng() % 5], 4);
            } else {
                rec[std::size_t(at)] = u8(rng());
            }
        }
        WriteParamRecord(kRenderRecord, rec.data(), kRenderRecordBytes);
        const TRenderSettings s = ReadRenderSettings();
        for (const f32 v : {s.lightWX, s.lightWY, s.tilt, s.turn}) EXPECT_TRUE(std::isfinite(v));
        EXPECT_TRUE(s.lightWX >= -90 && s.lightWX <= 90 && s.lightWY >= -90 && s.lightWY <= 90);
        EXPECT_TRUE(s.lightDistance >= kLightDistanceMin && s.lightDistance <= kLightDistanceMax);
        EXPECT_TRUE(s.detail >= 1 && s.detail <= 2 && s.smoothing >= 1 && s.smoothing <= 3 && s.contrast >= 1 &&
                    s.contrast <= 4 && s.dialogOption <= 3);
        // Settings within their limits must also give a finite light point.
        const TVectorRecord light = RenderLightPoint(s.lightWX, s.lightWY, s.lightDistance);
        EXPECT_TRUE(std::isfinite(light.x) && std::isfinite(light.y) && std::isfinite(light.value));
    }
}

}  // namespace
}  // namespace quor
