// Damaged jobs through the DXF export in every mode: bit flips, cuts, odd
// kinds, values that are no numbers or far too large. Nothing crashes, no
// "nan" or "inf" is written, and ezdxf reads every file that was written.
// QUOR_DXF_FUZZ_CASES sets the number of cases for longer runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../nc/DinIsoJob.h"
#include "DxfExportSupport.h"
#include "drawing/CornerSmoothing.h"
#include "exchange/DxfExport.h"
#include "exchange/ExchangeServices.h"
#include "foundation/base/CamState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "support/Fixture.h"
#include "support/Recorders.h"
#include "foundation/base/KernelSignals.h"

namespace quor {
namespace {

// Damages the bytes of one sound job with random edits and sends each result through the DXF
// export in varying modes. The test keeps the path of each file the export agrees to write,
// searches its text for words of non-finite numbers, and at the end hands the files in batches to
// an outside reader. The fixture swaps global hooks for the run, so SetUp must save the arc fitter
// before replacing it and TearDown must put it back before the base class cleans up.
class DxfFuzzTest : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        OpenMessageFile();
        // A constant false keeps a key press during a long run from cancelling an export.
        DxfEscPressed = [] { return false; };
        savedFit_ = ExchangeServices.reduceAndFitArcs;
        ExchangeServices.reduceAndFitArcs = ReduceAndFitArcs;
        CurrentLayer = 0;
    }
    void TearDown() override {
        DxfEscPressed = KernelEscPressed;
        ExchangeServices.reduceAndFitArcs = savedFit_;
        CamError = 0;
        RunDirTest::TearDown();
    }
    decltype(ExchangeServices.reduceAndFitArcs) savedFit_ = nullptr;
};

void DxfPutFloat(std::string& bytes, std::size_t at, f32 v) {
    // Near a cut end the four bytes may not fit; the edit is then dropped instead of writing past
    // the string.
    if (at + 4 <= bytes.size()) std::memcpy(bytes.data() + at, &v, 4);
}

std::string DxfMutate(std::string bytes, std::mt19937& rng) {
    const f32 odd[] = {std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::infinity(),
                       -std::numeric_limits<f32>::infinity(), 1e30f, -3e38f, 1e15f, 0.0f, -0.0f, 1e-30f, 65536.0f};
    const u8 kinds[] = {10, 11, 12, 13, 19, 128, 157, 0, 255};
    const int edits = 1 + int(rng() % 6);
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
        // May name the piece after the last whole record: 30 bytes give rec 0 to 2, and record 2
        // starts at byte 26 with four bytes left. The cases below therefore check bounds
        // themselves.
        const std::size_t rec = rng() % (bytes.size() / 13 + 1);
        switch (rng() % 5) {
        case 0: bytes[rng() % bytes.size()] ^= char(1 << (rng() % 8)); break;
        // The new length is below the old one and may be 0, which ends the loop.
        case 1: bytes.resize(rng() % bytes.size()); break;
        case 2: {
            // A record is a kind byte followed by three floats at offsets 1, 5 and 9.
            const std::size_t at = rec * 13 + 1 + 4 * (rng() % 3);
            DxfPutFloat(bytes, at, odd[rng() % std::size(odd)]);
            break;
        }
        case 3:
            if (rec * 13 < bytes.size()) bytes[rec * 13] = char(kinds[rng() % std::size(kinds)]);
            break;
        default: {
            // A run of arcs with random values.
            for (int k = 0; k < 4 && rec * 13 + 13 * k + 13 <= bytes.size(); ++k) {
                bytes[rec * 13 + 13 * std::size_t(k)] = char(13);
                const std::size_t at = rec * 13 + 13 * std::size_t(k) + 1 + 4 * (rng() % 3);
                DxfPutFloat(bytes, at, f32(std::uniform_real_distribution<double>(-1e6, 1e6)(rng)));
            }
        }
        }
    }
    return bytes;
}

TEST_F(DxfFuzzTest, DamagedJobsGiveReadableFiles) {
    int cases = 300;
    // Text that is not a number reads as 0 and is raised to one case.
    if (const char* env = std::getenv("QUOR_DXF_FUZZ_CASES")) cases = std::max(1, std::atoi(env));
    const std::string seed = test::RecordBytes(test::DxfFixtureJob());
    // The fixed seed makes runs repeatable: case i gets the same damage however many cases follow.
    std::mt19937 rng(20261214);
    std::vector<std::string> written;
    test::BoxRecorder boxes;
    for (int i = 0; i < cases; ++i) {
        SCOPED_TRACE(i);
        WriteAll(RunPath("VekAR1.TMP"), DxfMutate(seed, rng));
        test::SetDxfArcTolerance(i % 3 == 0 ? 0.01f : 0.0f);
        const std::string out = RunPath("F" + std::to_string(i) + ".DXF");
        CamError = 0;
        // Refusing a damaged job is a valid outcome. Case 4, for example, runs with mode 7, last
        // argument 2 and tolerance 0.
        if (!WriteDxfFile("VekAR1.TMP", out, 3 + i % 6, 1.0, 1 + i % 3)) continue;
        const std::string text = ReadAll(out);
        for (const char* bad : {"nan", "NAN", "inf", "INF"}) EXPECT_EQ(text.find(bad), std::string::npos) << bad;
        written.push_back(out);
    }
    ASSERT_FALSE(written.empty());
    // One run of the reader for all files, in groups to keep command lines short.
    for (std::size_t first = 0; first < written.size(); first += 100) {
        const std::vector<std::string> group(written.begin() + long(first),
                                             written.begin() + long(std::min(written.size(), first + 100)));
        std::istringstream in(test::DxfRunCommand(test::DxfOracleCommand(group, true)));
        std::string line;
        std::size_t read = 0;
        while (std::getline(in, line)) {
            // A line other than a FILE line is a complaint; the count below also catches a reader
            // that stops early.
            if (line.rfind("FILE ", 0) == 0) ++read;
            else ADD_FAILURE() << line;
        }
        EXPECT_EQ(read, group.size());
    }
}

}  // namespace
}  // namespace quor
