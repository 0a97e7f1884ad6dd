// Damaged packed, .RLF and .BFF files through their importers: mutated
// seeds (bit flips, cuts, huge or zero counts, non-finite floats, bytes
// appended). An import either brings in a relief that passes the relief
// check or is refused with ReliefIoState 2 and leaves the target, its
// backup and the object layers byte for byte; the sanitizer build watches
// every read. QUOR_RELIEF_FUZZ_CASES sets the number of cases per format
// for long runs (default 300, fixed seed).
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "relief/QRL_Pack.h"
#include "relief/ReliefFileCommands.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefTestFiles.h"
#include "support/Fixture.h"
#include "support/FuzzMutation.h"
#include "support/Recorders.h"

namespace quor {
namespace {

using test::PutLe;
using test::ReliefFileBytes;
using test::ReliefSpec;

std::string ExchangeMutate(std::string bytes, std::mt19937& rng, std::size_t headerBytes) {
    const f32 odd[] = {std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::infinity(), 0.0f, -1e30f,
                       1e-40f, -2.0f};
    const u16 counts[] = {0, 1, 2, 65534, 65535, 32768, 7};
    const int rounds = 1 + int(rng() % 3);
    for (int r = 0; r < rounds && !bytes.empty(); ++r) {
        const std::size_t head = std::min(bytes.size(), headerBytes);
        switch (rng() % 6) {
        case 0: {  // bit flips, mostly near the start
            const std::size_t at = rng() % 2 ? rng() % head : rng() % bytes.size();
            bytes[at] = char(u8(bytes[at]) ^ u8(1u << (rng() % 8)));
            break;
        }
        case 1: bytes.resize(rng() % (bytes.size() + 1)); break;
        case 2:
            if (head >= 4) {
                const std::size_t at = rng() % (head - 1);
                PutLe<u16>(bytes, at, counts[rng() % 7]);
            }
            break;
        case 3:
            if (head >= 5) {
                const std::size_t at = rng() % (head - 3);
                PutLe<f32>(bytes, at, odd[rng() % 6]);
            }
            break;
        case 4: bytes[rng() % bytes.size()] = char(rng()); break;
        default: {
            const std::size_t len = std::size_t(rng() % 40);
            bytes.append(len, char(rng()));
            break;
        }
        }
    }
    return bytes;
}

class ReliefExchangeFuzz : public test::RunDirTest {};

TEST_F(ReliefExchangeFuzz, DamagedImportsAreRefusedOrWhole) {
    const char* env = std::getenv("QUOR_RELIEF_FUZZ_CASES");
    const int cases = env ? std::max(1, std::atoi(env)) : 300;
    std::mt19937 rng(152u);
    // Seeds: a packed relief with every row code, an .RLF and a .BFF.
    std::vector<i16> h(7 * 9);
    for (std::size_t k = 0; k < h.size(); ++k) h[k] = i16(k % 9 < 3 ? 5 : (k % 5 == 0 ? 30000 : i16(k * 3)));
    for (int k = 27; k < 36; ++k) h[std::size_t(k)] = h[std::size_t(k - 9)];  // a repeated row
    const ReliefSpec spec{.rows = 7, .columns = 9, .zmax = 30000, .x0 = 1, .name = "SEED"};
    WriteAll(RunPath("seed.QRL"), ReliefFileBytes(spec, h));
    ASSERT_TRUE(PackReliefFile(RunPath("seed.QRL"), RunPath("seed.QRP")));
    ASSERT_TRUE(ExportRlfRelief(RunPath("seed.QRL"), RunPath("seed.RLF")));
    std::string bff(128, '\0');
    PutLe<f32>(bff, 13, 0.5f);
    PutLe<f32>(bff, 17, 0.5f);
    PutLe<u16>(bff, 29, 5);
    PutLe<u16>(bff, 33, 4);
    for (int k = 0; k < 20; ++k) {
        const f32 v = f32(k % 7) * 0.25f;
        bff.append(reinterpret_cast<const char*>(&v), 4);
    }
    const std::string seeds[3] = {ReadAll(RunPath("seed.QRP")), ReadAll(RunPath("seed.RLF")), bff};
    const std::string working = ReliefFileBytes(ReliefSpec{.rows = 1, .columns = 2, .zmax = 2}, {1, 2});
    const std::string backup = ReliefFileBytes(ReliefSpec{.rows = 1, .columns = 1}, {0});
    test::BoxRecorder boxes;
    int refused[3] = {}, taken[3] = {};
    // Cut files, 0xFF headers and count bombs first (a cut file is refused),
    // then the mutations.
    struct Input {
        int format;
        std::string bytes;
        bool cut;
    };
    std::vector<Input> inputs;
    for (int format = 0; format < 3; ++format)
        for (const test::TFuzzEdgeFile& edge : test::FuzzEdgeFiles(seeds[format], format == 0 ? 60 : 40))
            inputs.push_back({format, edge.bytes, edge.cut});
    for (int c = 0; c < 3 * cases; ++c) {
        const int format = c % 3;
        inputs.push_back({format, ExchangeMutate(seeds[format], rng, format == 0 ? 60 : 128), false});
    }
    for (std::size_t c = 0; c < inputs.size(); ++c) {
        const int format = inputs[c].format;
        const std::string& bytes = inputs[c].bytes;
        WriteAll(RunPath("in.dat"), bytes);
        WriteAll(RunPath("RELAR0.TMR"), working);
        WriteAll(RunPath("RELAR0.BAK"), backup);
        WriteAll(RunPath("RO2.TMR"), "objects");
        ReliefIoState = 0;
        CamError = 0;
        bool ok = false;
        if (format == 0) {
            ok = UnpackReliefFile(RunPath("in.dat"), RunPath("RELAR0.TMR.part")) && MoveReliefImportIn("RELAR0.TMR");
        } else if (format == 1) {
            ok = ImportRlfRelief(RunPath("in.dat"), "RELAR0.TMR");
        } else {
            ok = ImportBffRelief(RunPath("in.dat"), "From in.BFF");
        }
        if (ok) {
            ++taken[format];
            EXPECT_FALSE(inputs[c].cut) << c << " format " << format << ": a cut file taken as whole";
            EXPECT_EQ(CheckReliefFile("RELAR0.TMR"), TReliefCheck::Ok) << c;
            EXPECT_EQ(ReadAll(RunPath("RELAR0.BAK")), working) << c;
        } else {
            ++refused[format];
            EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), working) << c << " format " << format;
            EXPECT_EQ(ReadAll(RunPath("RELAR0.BAK")), backup) << c;
            EXPECT_EQ(ReadAll(RunPath("RO2.TMR")), "objects") << c;
            // A .BFF without a height range is no damage: nothing is said.
            if (!(format == 2 && ReliefIoState == 0)) {
                EXPECT_EQ(ReliefIoState, 2) << c << " format " << format;
            }
        }
        EXPECT_FALSE(Exists(RunPath("RELAR0.TMR.part"))) << c;
        EXPECT_FALSE(Exists(RunPath("RELAR0.TMR.part.part"))) << c;
    }
    for (int f = 0; f < 3; ++f) {
        EXPECT_GT(refused[f], cases / 10) << f;
        EXPECT_GT(taken[f], 0) << f;
    }
    ReliefIoState = 0;
}

}  // namespace
}  // namespace quor
