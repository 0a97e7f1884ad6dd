// The project readers over damaged files: seeds written by the project
// writer, then bit flips, cuts, counts and part numbers out of range,
// values that are no number. A refused file leaves the work files and the
// table as they were; a taken one describes only meshes that are there, so
// listing it and reading every object's parts stay inside the files (the
// sanitizer build watches the reads). The same bytes as the table's work
// file go through the loader. QUOR_DENTAL_FUZZ_CASES sets the number of
// cases for long runs (default 250, fixed seed).
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "DentalProjectSupport.h"
#include "DentalTestSupport.h"
#include "dental/DentalObjectPick.h"
#include "dental/DentalProject.h"
#include "dental/DentalProjectListing.h"
#include "foundation/base/CamState.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "support/Fixture.h"
#include "support/FuzzMutation.h"

namespace quor {
namespace {

std::string MutateProject(std::string bytes, std::mt19937& rng) {
    const i32 values[] = {-1, 0, 1, 3, 202, 1 << 20, std::numeric_limits<i32>::max(), std::numeric_limits<i32>::min()};
    switch (rng() % 3) {
        case 0: {  // a count, first record or part number of the table replaced
            const std::size_t objects = bytes.size() > 261 ? (bytes.size() - 261) / 263 : 0;
            std::size_t at = 8;
            if (objects > 0 && rng() % 4 != 0) {
                const std::size_t fields[] = {0, 4, 8, 64, 68, 72, 76};
                const std::size_t object = std::size_t(rng() % std::min<std::size_t>(objects, 4));
                at = 261 + 263 * object + fields[rng() % 7];
            }
            if (at + 4 <= bytes.size()) {
                const i32 v = values[rng() % 8];
                std::memcpy(&bytes[at], &v, 4);
            }
            break;
        }
        case 1:  // a length byte of a name
            if (bytes.size() > 261 + 263) bytes[261 + 80 + 61 * (rng() % 3)] = char(rng() % 256);
            break;
        default: bytes = test::MutateOutsideBytes(bytes, rng, 1 + rng() % 263); break;
    }
    return bytes;
}

class DentalProjectFuzz : public test::RunDirTest {};

TEST_F(DentalProjectFuzz, DamagedProjectsAreRefusedOrDescribeOnlyTheirMeshes) {
    NewParamBlock();
    DefaultAllParams();
    QuietMode = true;
    InitDentalProject(test::FactoryDentalJob());
    // Seeds: the three objects and one object with long names, each as the writer writes it.
    test::QprSpec one;
    test::QprObject o;
    o.crownName = std::string(60, 'K');
    o.connectors = 6;
    one.objects = {o};
    std::string seeds[2];
    const test::QprSpec specs[] = {test::ThreeObjects(), one};
    for (int k = 0; k < 2; ++k) {
        ASSERT_TRUE(test::PackQpr(RunDir(), specs[k], "seed.QPR"));
        ASSERT_EQ(ReadDentalProjectFile(WorkDir + "seed.QPR"), TDentalProjectResult::Taken);
        ASSERT_TRUE(WriteDentalProjectFile(WorkDir + "w.QPR"));
        seeds[k] = ReadAll(RunPath("w.QPR"));
    }
    // Cut files, 0xFF headers and count bombs: a cut project is refused and
    // leaves the open one as it was.
    for (const std::string& seed : seeds)
        for (const test::TFuzzEdgeFile& edge : test::FuzzEdgeFiles(seed, 64)) {
            SCOPED_TRACE(edge.what);
            WriteAll(RunPath("e.QPR"), edge.bytes);
            const std::string meshes = ReadAll(RunPath(kProjectMeshFile));
            const TDentalProjectResult r = ReadDentalProjectFile(WorkDir + "e.QPR");
            if (edge.cut) { EXPECT_NE(r, TDentalProjectResult::Taken); }
            if (r != TDentalProjectResult::Taken) { EXPECT_EQ(ReadAll(RunPath(kProjectMeshFile)), meshes); }
        }
    std::mt19937 rng(20261217);
    const int cases = test::FuzzCases("QUOR_DENTAL_FUZZ_CASES", 250);
    for (int k = 0; k < cases; ++k) {
        std::string bytes = seeds[k % 2];
        for (int r = 0, n = 1 + int(rng() % 3); r < n; ++r) bytes = MutateProject(bytes, rng);
        WriteAll(RunPath("f.QPR"), bytes);
        const std::string meshes = ReadAll(RunPath(kProjectMeshFile)), table = ReadAll(RunPath(kProjectTableFile));
        const i32 count = DentalProjectTable->Count();
        const TDentalProjectResult r = ReadDentalProjectFile(WorkDir + "f.QPR");
        if (r != TDentalProjectResult::Taken) {
            ASSERT_EQ(ReadAll(RunPath(kProjectMeshFile)), meshes) << "case " << k;
            ASSERT_EQ(ReadAll(RunPath(kProjectTableFile)), table) << "case " << k;
            ASSERT_EQ(DentalProjectTable->Count(), count) << "case " << k;
        }
        const std::size_t records = ReadAll(RunPath(kProjectMeshFile)).size() / 13;
        for (const TDentalObject& obj : DentalProjectTable->objects) {
            const i32 first = obj.firstRecord, n = obj.recordCount;
            ASSERT_TRUE(first >= 0 && n >= 0 && std::size_t(first) + std::size_t(n) <= records) << "case " << k;
            TRecordBuffer c, s, m, l;
            ReadObjectParts(obj, c, s, m, l);
            for (TRecordBuffer* b : {&c, &s, &m, &l}) FreeRecordBuffer(*b);
        }
        (void)ProjectListingText(*DentalProjectTable);
        (void)FindObjectAtPoint(0, 0);
        // The same bytes as the table's work file.
        WriteAll(RunPath(kProjectTableFile), bytes);
        const std::string image(reinterpret_cast<const char*>(DentalProjectTable->objects.data()),
                                DentalProjectTable->objects.size() * sizeof(TDentalObject));
        if (LoadProjectTable() != TDentalProjectResult::Taken) {
            ASSERT_EQ(std::string(reinterpret_cast<const char*>(DentalProjectTable->objects.data()),
                                  DentalProjectTable->objects.size() * sizeof(TDentalObject)),
                      image)
                << "case " << k;
        }
        (void)ProjectListingText(*DentalProjectTable);
        SaveProjectTable();
    }
    DentalProjectTable.reset();
}

}  // namespace
}  // namespace quor
