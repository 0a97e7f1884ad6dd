// Damaged working reliefs through every view and readout of the relief
// display on the headless screen: rows cut short, counts beyond the file,
// steps that are no number, heights below zmin and above zmax, the range
// upside down. Each draws what it can read or nothing, and nothing reads
// outside a buffer (the sanitizer build watches). QUOR_RELIEF_FUZZ_CASES
// sets the number of cases for long runs (default 60, fixed seed).
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefTestFiles.h"
#include "support/Headless.h"
#include "support/Recorders.h"
#include "support/ViewSetup.h"

namespace quor::test {
namespace {

std::vector<std::string> DisplaySeeds() {
    std::vector<i16> grid(9 * 7);
    for (std::size_t k = 0; k < grid.size(); ++k) grid[k] = i16(k * 37 % 500 - 100);
    grid[4] = kReliefUnset;
    grid[20] = 0;
    grid[21] = 0;
    std::vector<std::string> seeds;
    seeds.push_back(ReliefFileBytes(ReliefSpec{.rows = 9, .columns = 7, .zmin = -100, .zmax = 399, .dx = 3, .dy = 3,
                                               .x0 = 5, .y0 = 5},
                                    grid));
    seeds.push_back(ReliefFileBytes(ReliefSpec{.rows = 2, .columns = 2, .zmax = 9, .dx = 20, .dy = 20, .x0 = 10, .y0 = 10},
                                    {0, 9, 3, 4}));
    return seeds;
}

std::string MutateRelief(std::string bytes, std::mt19937& rng) {
    constexpr std::size_t kFloats[] = {10, 14, 18, 22, 26, 30, 34, 38};
    const f32 odd[] = {std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::infinity(), 0.0f, -1e30f,
                       1e-40f, -3.0f};
    const u16 counts[] = {0, 1, 2, 65534, 65535, 32768, 3};
    for (int round = 0, n = 1 + int(rng() % 3); round < n; ++round) {
        switch (rng() % 7) {
        case 0:
            if (!bytes.empty()) bytes[rng() % bytes.size()] ^= char(1u << (rng() % 8));
            break;
        case 1: bytes.resize(rng() % (bytes.size() + 1)); break;  // rows cut short
        case 2:
            if (bytes.size() >= 6) {
                const std::size_t at = 2 + 2 * (rng() % 2);
                PutLe<u16>(bytes, at, counts[rng() % 7]);
            }
            break;
        case 3:
            if (bytes.size() >= 42) {
                const std::size_t at = kFloats[rng() % 8];
                PutLe<f32>(bytes, at, odd[rng() % 6]);
            }
            break;
        case 4:  // the range upside down, or narrower than the heights
            if (bytes.size() >= 10) {
                PutLe<i16>(bytes, 6, i16(rng() % 2 ? 30000 : 50));
                PutLe<i16>(bytes, 8, i16(rng() % 2 ? -30000 : 60));
            }
            break;
        case 5:  // heights far outside the range
            for (int k = 0; k < 4 && bytes.size() > 130; ++k) {
                const std::size_t at = 128 + 2 * (rng() % ((bytes.size() - 128) / 2));
                PutLe<i16>(bytes, at, i16(rng() % 2 ? 32767 : -32768));
            }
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

class ReliefDisplayFuzz : public HeadlessTest {
protected:
    ReliefDisplayFuzz() : HeadlessTest(320, 240) {}
};

TEST_F(ReliefDisplayFuzz, DamagedReliefsDrawWhatIsReadableOrNothing) {
    // The views poll Esc on every row: hours of virtual time, no input.
    Backend().SetWatchdog(3600000);
    NewParamBlock();
    ResetParamsToDefaults();
    ViewLeft = 10;
    ViewTop = 10;
    ViewRight = 300;
    ViewBottom = 230;
    ViewScaleX = ViewScaleY = 4.0f;
    ViewOriginX = ViewOriginY = 0.0f;
    ViewMaxX = 72.5f;
    ViewMaxY = 55.0f;
    CurrentReliefFile = "RELAR0.TMR";
    BoxRecorder boxes;
    const char* env = std::getenv("QUOR_RELIEF_FUZZ_CASES");
    const int cases = env ? std::max(1, std::atoi(env)) : 60;
    std::mt19937 rng(0x5EED08);
    const std::vector<std::string> seeds = DisplaySeeds();
    for (int n = 0; n < cases; ++n) {
        const std::string bytes = MutateRelief(seeds[std::size_t(n) % seeds.size()], rng);
        WriteAll(RunPath("RELAR0.TMR"), bytes);
        SCOPED_TRACE(n);
        for (const u8 mode : {0, 1, 2, 3, 5, 10, 11, 30, 31}) {
            u8 record[kReliefDisplayRecordBytes] = {};
            ReadParamRecord(kReliefDisplayRecord, record, kReliefDisplayRecordBytes);
            record[kReliefDisplayModeByte] = mode;
            record[kReliefSlopeContrastByte] = u8(n % 7);
            WriteParamRecord(kReliefDisplayRecord, record, kReliefDisplayRecordBytes);
            DrawRelief();
        }
        DrawShadedReliefFile("RELAR0.TMR", -1);
        DrawShadedReliefFile("RELAR0.TMR", 25);
        DrawGreyReliefFileContrast("RELAR0.TMR");
        DrawReliefCutLevel(1.0f);
        DrawReliefShadow();
        f32 z = 123;
        ReliefHeightAt(z, 12, 12);
        if (CheckReliefFile("RELAR0.TMR") != TReliefCheck::Ok) { EXPECT_EQ(z, 123) << "a damaged relief has no height"; }
        i32 cells[4];
        WorkReliefAreaToGrid(TExtent2D{}, cells);
        CheckWorkReliefSanity();
        CamError = 0;
    }
}

}  // namespace
}  // namespace quor::test
