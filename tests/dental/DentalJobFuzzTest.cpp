// The .PAT reader and the tool-block load over damaged files: seeds written
// by the writer, then bit flips, cuts, values that are no number or lie
// outside their tables, long lines, lost line ends and the end marker gone,
// after the seeds' cut files, 0xFF headers and count bombs.
// Whatever the file holds, nothing outside record 75 and tool slots 0..5 is
// written, record 75 holds no faulting value afterwards, and every tool
// taken is a plausible one (the sanitizer build watches the reads).
// QUOR_DENTAL_FUZZ_CASES sets the number of cases for long runs (default
// 250, fixed seed).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "DentalTestSupport.h"
#include "dental/DentalJobFile.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "support/Fixture.h"
#include "support/FuzzMutation.h"
#include "toolpath/ToolTable.h"

namespace quor {
namespace {

const char* const kPatFuzzValues[] = {"nan", "inf", "-inf", "1e40", "-0", "0x10", "0", "1e-9", "70000",
                                      "-5", "250", "4", "7", "  -1", "", "abc", "9999999999999"};

std::string MutatePatText(std::string bytes, std::mt19937& rng) {
    const auto pick = [&](std::size_t n) { return n == 0 ? std::size_t(0) : std::size_t(rng() % n); };
    switch (rng() % 5) {
        case 0: {  // a value replaced
            const std::size_t line = bytes.find("\r\n", pick(bytes.size()));
            const std::size_t start = line == std::string::npos ? 0 : bytes.rfind('\n', line - 1);
            const std::size_t at = (start == std::string::npos ? 0 : start + 1) + 9;
            if (line != std::string::npos && at < line) bytes.replace(at, line - at, kPatFuzzValues[rng() % 17]);
            break;
        }
        case 1: {  // a long line
            const std::size_t at = pick(bytes.size());
            const std::size_t len = 200 + rng() % 400;
            const char digit = char('0' + rng() % 10);
            bytes.insert(at, std::string(len, digit));
            break;
        }
        case 2: {  // line ends lost
            for (int k = 0; k < 5; ++k) {
                const std::size_t at = bytes.find('\n', pick(bytes.size()));
                if (at != std::string::npos) bytes.erase(at, 1);
            }
            break;
        }
        case 3: {  // the end marker gone or its line cut
            const std::size_t at = bytes.find(kDentalJobEndKey);
            if (at != std::string::npos) bytes.erase(at, 1 + rng() % 10);
            break;
        }
        default: bytes = test::MutateOutsideBytes(bytes, rng, 1 + rng() % 140); break;
    }
    return bytes;
}

class DentalJobFuzz : public test::RunDirTest {};

TEST_F(DentalJobFuzz, DamagedFilesWriteOnlyTheJobAndTheSixTools) {
    std::filesystem::create_directories(RunPath("QDental"));
    NewParamBlock();
    DefaultAllParams();
    QuietMode = true;
    // Seeds: the factory job and a job of other values, each with its tools.
    std::string table(std::size_t(kToolTableSize), '\0');
    ReadParamRecord(kToolTableRecord, table.data(), kToolTableSize);
    TDentalJobParams other = test::FactoryDentalJob();
    other.STLNAME = "C:\\Kronen\\Molar.stl";
    other.MATX = 33.25f;
    other.BLANKNR = 4;
    other.VFRWZNR = 17;
    other.RMSKA.max.value = 12.5f;
    const std::string tools = table.substr(0, std::size_t(kDentalToolBlockSize));
    const std::string seeds[] = {DentalJobText(test::FactoryDentalJob()) + tools, DentalJobText(other) + tools};
    std::mt19937 rng(20261216);
    const int cases = test::FuzzCases("QUOR_DENTAL_FUZZ_CASES", 250);
    const std::string name = WorkDir + "F.PAT";
    const i32 r75 = ParamRecordOffset(kDentalJobParamRecord), r15 = ParamRecordOffset(kToolTableRecord);
    // The seeds' edge files (cut files, 0xFF headers, count bombs) first.
    std::vector<std::string> edges;
    for (const std::string& seed : seeds)
        for (const test::TFuzzEdgeFile& e : test::FuzzEdgeFiles(seed)) edges.push_back(e.bytes);
    const int edgeCount = int(edges.size());
    for (int k = 0; k < edgeCount + cases; ++k) {
        std::string bytes;
        if (k < edgeCount) {
            bytes = edges[std::size_t(k)];
        } else {
            bytes = seeds[(k - edgeCount) % 2];
            for (int r = 0, n = 1 + int(rng() % 3); r < n; ++r) bytes = MutatePatText(bytes, rng);
        }
        WriteAll(RunPath("F.PAT"), bytes);
        const std::string block(reinterpret_cast<const char*>(ParamBlock), std::size_t(kParamBlockSize));
        // The working copy is the stored job, as in the workspace.
        TDentalJobParams job;
        ReadDentalJobRecord(job);
        LoadDentalJobFrom(name, job);
        std::string after(reinterpret_cast<const char*>(ParamBlock), std::size_t(kParamBlockSize));
        // Apart from record 75 and tool slots 0..5 the block is as it was.
        std::string before = block;
        for (std::string* b : {&before, &after}) {
            b->replace(std::size_t(r75), std::size_t(kDentalJobSize), std::size_t(kDentalJobSize), '\0');
            b->replace(std::size_t(r15), std::size_t(kDentalToolBlockSize), std::size_t(kDentalToolBlockSize), '\0');
        }
        ASSERT_TRUE(after == before) << "case " << k;
        // No faulting value reached the job or record 75.
        TDentalJobParams stored;
        ReadDentalJobRecord(stored);
        ASSERT_EQ(test::JobBytes(stored), test::JobBytes(job)) << "case " << k;
        TDentalJobParams copy = stored;
        ASSERT_EQ(CheckDentalJobRanges(copy, stored), 0) << "case " << k;
        for (int slot = 0; slot < kDentalToolCount; ++slot) {
            TToolRecord t;
            GetTool(t, slot);
            const bool same = std::memcmp(&t, &table[std::size_t(slot) * sizeof t], sizeof t) == 0;
            ASSERT_TRUE(same || (!ToolRecordImplausible(t) && t.Nam.len <= 40)) << "case " << k << " slot " << slot;
        }
        // The parser alone on the same bytes ends and stays inside them.
        TDentalJobParams parsed = test::FactoryDentalJob();
        const TDentalJobRead r = ParseDentalJobText(bytes, parsed);
        ASSERT_LE(r.consumed, bytes.size());
    }
}

// Every seed cut at 10, 50, 75 and 90 % (in the keys, or inside the tool
// block), and files of 0xFF bytes: refused, nothing of them taken.
TEST_F(DentalJobFuzz, CutFilesTakeNothing) {
    std::filesystem::create_directories(RunPath("QDental"));
    NewParamBlock();
    DefaultAllParams();
    QuietMode = true;
    std::string table(std::size_t(kToolTableSize), '\0');
    ReadParamRecord(kToolTableRecord, table.data(), kToolTableSize);
    const std::string seed = DentalJobText(test::FactoryDentalJob()) + table.substr(0, std::size_t(kDentalToolBlockSize));
    std::vector<std::pair<std::string, std::string>> files;
    for (const std::size_t percent : {10u, 50u, 75u, 90u})
        files.emplace_back("cut at " + std::to_string(percent) + " %", seed.substr(0, seed.size() * percent / 100));
    files.emplace_back("all 0xFF", std::string(seed.size(), '\xFF'));
    files.emplace_back("0xFF after the keys", DentalJobText(test::FactoryDentalJob()) + std::string(300, '\xFF'));
    TDentalJobParams working = test::FactoryDentalJob();
    working.MATX = 41.5f;
    WriteDentalJobRecord(working);
    const std::string block(reinterpret_cast<const char*>(ParamBlock), std::size_t(kParamBlockSize));
    for (const auto& [what, bytes] : files) {
        SCOPED_TRACE(what);
        WriteAll(RunPath("C.PAT"), bytes);
        TDentalJobParams job = working;
        const TDentalJobLoadResult r = LoadDentalJobFrom(WorkDir + "C.PAT", job);
        EXPECT_NE(r.state, TDentalJobLoad::Loaded);
        EXPECT_EQ(r.toolsTaken, 0);
        EXPECT_EQ(test::JobBytes(job), test::JobBytes(working));
        EXPECT_TRUE(std::string(reinterpret_cast<const char*>(ParamBlock), std::size_t(kParamBlockSize)) == block);
    }
    // The whole seed loads.
    WriteAll(RunPath("C.PAT"), seed);
    TDentalJobParams job = working;
    EXPECT_EQ(LoadDentalJobFrom(WorkDir + "C.PAT", job).state, TDentalJobLoad::Loaded);
}

}  // namespace
}  // namespace quor
