// Relief forms from outside through the placing routines: mutated .QRL and
// packed .QRP files (bit flips, cuts, counts and steps that are no number,
// appended bytes, stray header fields) made into the work copy, mirrored
// and rasterised into a 64 x 64 layer, and the mutated file rasterised
// directly. Nothing reads outside a file or a buffer (the sanitizer build
// watches) and the working relief is never touched.
// QUOR_RELIEF_FUZZ_CASES sets the number of cases for long runs.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNotices.h"
#include "foundation/files/MessageTexts.h"
#include "relief/QRL_Pack.h"
#include "relief/ReliefLayers.h"
#include "relief/ReliefTestFiles.h"
#include "relief_tools/ReliefRasterInsert.h"
#include "support/FuzzMutation.h"
#include "support/Headless.h"
#include "support/Recorders.h"

namespace quor {
namespace {

class ReliefRasterInsertFuzz : public test::HeadlessTest {};

// One header field (counts, range, steps, origin) set to an awkward value.
std::string MutateHeaderField(std::string bytes, std::mt19937& rng) {
    if (bytes.size() < 42) return bytes;
    const f32 reals[] = {std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::infinity(), 0.0f,
                         -1.0f, 1e-30f, 3e38f};
    const u16 words[] = {0, 1, 2, 0x7FFF, 0x8000, 0xFFFF};
    if (rng() % 2) {
        const u16 w = words[rng() % 6];
        std::memcpy(&bytes[2 + 2 * (rng() % 4)], &w, 2);
    } else {
        const f32 r = reals[rng() % 6];
        std::memcpy(&bytes[10 + 4 * (rng() % 8)], &r, 4);
    }
    return bytes;
}

TEST_F(ReliefRasterInsertFuzz, MutatedFormsArePlacedOrRefusedWithoutHarm) {
    test::ReliefSpec work;
    work.rows = work.columns = 64;
    work.dx = work.dy = 0.25f;
    const std::string relief = test::ReliefFileBytes(work, std::vector<i16>(64 * 64, 7));
    WriteAll(RunPath("RELAR0.TMR"), relief);
    test::ReliefSpec form;
    form.rows = 5;
    form.columns = 6;
    form.dx = 0.9f;
    form.dy = 0.8f;
    form.dz = 0.01f;
    form.zmin = 0;
    form.zmax = 290;
    std::vector<i16> heights;
    for (int k = 0; k < 30; ++k) heights.push_back(i16(k * 10));
    const std::string seed = test::ReliefFileBytes(form, heights);
    WriteAll(RunPath("SEED.QRL"), seed);
    ASSERT_TRUE(PackReliefFile("SEED.QRL", "SEED.QRP"));
    const std::string packed = ReadAll(RunPath("SEED.QRP"));
    test::BoxRecorder boxes;
    std::mt19937 rng(20261216);
    const int cases = test::FuzzCases("QUOR_RELIEF_FUZZ_CASES", 120);
    // One form placed: the working relief is never touched. A form taken
    // for the work copy answers true.
    auto place = [&](bool qrp, const std::string& bytes, std::mt19937& rng) {
        const std::string file = qrp ? "F.qrp" : "F.QRL";
        WriteAll(RunPath(file), bytes);
        bool taken = false;
        TReliefRaster layer;
        i32 row = 0;
        OpenLayer(layer, row);
        const TVectorRecord P{0, f32(rng() % 20) - 4.0f, f32(rng() % 20) - 4.0f, 0.1f};
        const TVectorRecord S{0, 0.5f + f32(rng() % 4), 0.5f + f32(rng() % 4), 1.0f};
        const f32 angle = f32(rng() % 7) * 0.5f;
        std::string name = file;
        if (PrepareReliefWorkCopy(name, 255)) {
            taken = true;
            MirrorReliefFile(name, u8(rng() % 8));
            TExtent3D extent{};
            ReliefFileExtentAtOrigin(name, extent);
            RasterReliefFile(layer, row, P, angle, S, name, extent, 0);
        }
        TExtent3D extent{};
        ReliefFileExtentAtOrigin(file, extent);
        RasterReliefFile(layer, row, P, angle, S, file, extent, 0);
        FreeLayer(layer);
        EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), relief);
        return taken;
    };
    // The seeds cut at 10, 50, 75 and 90 % (refused or told), with 0xFF
    // headers and count bombs.
    const std::string cutNotice = MessageText(kMsgFileCut, -39);
    ASSERT_FALSE(cutNotice.empty());
    std::mt19937 edgeRng(1216);
    ASSERT_TRUE(place(false, seed, edgeRng));
    ASSERT_TRUE(place(true, packed, edgeRng));
    for (const bool qrp : {false, true})
        for (const test::TFuzzEdgeFile& edge : test::FuzzEdgeFiles(qrp ? packed : seed)) {
            SCOPED_TRACE(std::string(qrp ? "packed, " : "plain, ") + edge.what);
            boxes.Clear();
            const bool taken = place(qrp, edge.bytes, edgeRng);
            bool told = false;
            for (const std::string& t : boxes.Texts()) told = told || t.find(cutNotice) != std::string::npos;
            if (edge.cut) { EXPECT_TRUE(!taken || told); }
            if (HasFailure()) return;
        }
    for (int k = 0; k < cases; ++k) {
        SCOPED_TRACE(k);
        const bool qrp = rng() % 3 == 0;
        std::string bytes = qrp ? packed : seed;
        for (int r = 0, n = 1 + int(rng() % 2); r < n; ++r)
            bytes = rng() % 2 ? MutateHeaderField(bytes, rng) : test::MutateOutsideBytes(bytes, rng, 2);
        place(qrp, bytes, rng);
        if (HasFailure()) return;
    }
}

}  // namespace
}  // namespace quor
