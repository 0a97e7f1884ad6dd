// The raster cut in a running program: Esc typed while it cuts (the script
// answers yes to the abort question) keeps the bands done so far, which are
// the first bands of an uninterrupted run; and mutated reliefs and record-27
// buffers end without a hang, a crash or a read past the row buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/LayerFiles.h"
#include "pictures/raster_photo/RasterCutTestSupport.h"
#include "support/FuzzMutation.h"
#include "support/Headless.h"

namespace quor::test {
namespace {

class RasterCutEsc : public HeadlessTest {};

TEST_F(RasterCutEsc, EscKeepsTheFirstBandsOfTheFullRun) {
    TRasterPhotoParams p = DefaultRasterParams();
    SetRasterCutSeed(5);
    WriteAll(RunPath("RELAR0.TMR"),
             RasterRelief(200, 60, 0.1f, 0.1f, [](i32 c, i32 r) { return i16((c * 7 + r * 3) % 256); }));
    RasterCutRun(WLayerTmpName(0), p);
    const std::string full = ReadAll(RunPath("WLayer0.TMP"));
    // The band ends of the full run, in records.
    const std::vector<TVectorRecord> whole = ReadVectorRecords(RunPath("WLayer0.TMP"));
    std::vector<std::size_t> ends;
    for (std::size_t k = 13; k <= whole.size(); ++k)
        if (k == whole.size() || whole[k].y != whole[k - 1].y) ends.push_back(k);
    ASSERT_GT(ends.size(), 10u);

    // Esc comes while the cut is about a quarter through its bands.
    Script("polls 300\nkey Esc\nanswer yes\n");
    CamError = 0;
    RasterCutRun(WLayerTmpName(0), p);
    EXPECT_EQ(CamError, 1);
    const std::string part = ReadAll(RunPath("WLayer0.TMP"));
    ASSERT_EQ(part.size() % 13, 0u);
    const std::size_t records = part.size() / 13;
    EXPECT_GT(records, 12u);  // some bands were cut
    EXPECT_LT(records, whole.size());
    EXPECT_EQ(part, full.substr(0, part.size()));
    EXPECT_NE(std::find(ends.begin(), ends.end(), records), ends.end()) << records << " records end inside a band";
    EXPECT_NE(ReadAll(RunPath("MENUREC.TXT")).find("Abbruch mit Esc-Taste"), std::string::npos);
}

class RasterCutFuzz : public RunDirTest {};

// Mutated reliefs (header and rows) and record-27 buffers, both as stored
// and through the loader's limits: every run ends, writes whole records
// only, and either nothing, the header block or a block of marks.
TEST_F(RasterCutFuzz, MutatedReliefsAndRecordsEnd) {
    const TRasterPhotoParams defaults = DefaultRasterParams();
    SetRasterCutSeed(11);
    const std::string relief =
        RasterRelief(24, 30, 0.1f, 0.1f, [](i32 c, i32 r) { return i16((c * 9 + r * 5) % 256); });
    std::mt19937 rng(20261216);
    const int cases = FuzzCases("QUOR_FUZZ_CASES", 250);
    for (int n = 0; n < cases; ++n) {
        // The relief: header mutations most of the time (they steer the cut).
        std::string bytes = relief;
        if (rng() % 4 != 0) {
            const std::string head = MutateOutsideBytes(bytes.substr(0, 128), rng, 2);
            bytes = head + (head.size() == 128 ? bytes.substr(128) : std::string());
        } else {
            bytes = MutateOutsideBytes(bytes, rng, 2);
        }
        WriteAll(RunPath("RELAR0.TMR"), bytes);
        // The record: its bytes mutated, as four-byte floats.
        TRasterPhotoParams p = defaults;
        p.RasterMethod = i16(1 + rng() % 10);
        std::string record(reinterpret_cast<const char*>(&p), sizeof p);
        record = MutateOutsideBytes(record, rng, 4);
        record.resize(sizeof p, '\0');
        std::memcpy(&p, record.data(), sizeof p);
        if (n % 2 == 1) ClampRasterPhotoParams(p);
        CamError = 0;
        RasterCutRun(WLayerTmpName(0), p);
        const std::string out = ReadAll(RunPath("WLayer0.TMP"));
        ASSERT_EQ(out.size() % 13, 0u) << "case " << n;
        if (!out.empty()) {
            ASSERT_GE(out.size(), 12u * 13u) << "case " << n;
            EXPECT_EQ(u8(out[0]), 1) << "case " << n;
        }
        for (std::size_t k = 12 * 13; k < out.size(); k += 13) {
            const u8 kind = u8(out[k]);
            ASSERT_TRUE(kind == 10 || kind == 11 || kind == 12) << "case " << n << " kind " << int(kind);
        }
        if (n % 2 == 1) {
            EXPECT_NE(CamError, 51) << "case " << n << ": a loaded record always has a step";
        }
    }
}

}  // namespace
}  // namespace quor::test
