// The import path over damaged STL files and the project view over damaged
// preview caches. Seeds: the crown oracle's mesh as a binary STL (python3-
// stl) and as an ASCII STL (admesh); mutated by bit flips, cuts, counts,
// coordinates that are no number and lines on one point. Every file gives
// a named result: a refused one leaves the buffers empty and the job as it
// was, a taken one goes through the crown outline (the sanitizer build
// watches the reads). Cache pairs: the relief and contour file of a built
// preview, mutated; a relief the check refuses is erased with its contour,
// anything else is drawn. QUOR_DENTAL_FUZZ_CASES sets the number of cases
// (default 60 files and 60 pairs, fixed seed).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "DentalProjectSupport.h"
#include "DentalTestSupport.h"
#include "dental/DentalMeshRelief.h"
#include "dental/DentalObjectMeshes.h"
#include "dental/DentalProject.h"
#include "dental/DentalProjectDisplay.h"
#include "dental/DentalRenderCaches.h"
#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "relief/ReliefGrid.h"
#include "support/FuzzMutation.h"
#include "support/Headless.h"

namespace quor {
namespace {

std::string DsfMutateStl(std::string bytes, std::mt19937& rng) {
    if (bytes.size() > 84 && bytes.compare(0, 5, "solid") != 0 && rng() % 4 == 0) {
        const u32 counts[] = {0, 1, 7, 0x7FFFFFFFu, 0xFFFFFFFFu};
        std::memcpy(&bytes[80], &counts[rng() % 5], 4);
        return bytes;
    }
    if (bytes.size() > 84 && bytes.compare(0, 5, "solid") != 0) {
        std::string body = bytes.substr(84);
        body = test::MutateOutsideBytes(body, rng, 50);
        return bytes.substr(0, 84) + body;
    }
    return test::MutateOutsideBytes(bytes, rng, 40);
}

class DentalStlFuzz : public test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        DefaultAllParams();
        QuietMode = true;
        CamError = 0;
    }
    void TearDown() override {
        DentalProjectTable.reset();
        HeadlessTest::TearDown();
    }
};

// Without the screen: the readers' Esc polls cost no virtual time.
class DentalStlFileFuzz : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        DefaultAllParams();
        QuietMode = true;
        CamError = 0;
    }
};

TEST_F(DentalStlFileFuzz, DamagedStlFilesGiveANamedResultOrAWholeMesh) {
    test::CrownOracle(RunDir(), "make crown crown.TMP");
    test::CrownOracle(RunDir(), "stl crown.TMP bin.STL");
    test::CrownOracle(RunDir(), "stl crown.TMP ascii.STL ascii");
    const std::string seeds[2] = {ReadAll(RunPath("bin.STL")), ReadAll(RunPath("ascii.STL"))};
    ASSERT_GT(seeds[0].size(), 1000u);
    ASSERT_GT(seeds[1].size(), 1000u);
    TDentalJobParams job = test::FactoryDentalJob();
    job.RELVAUF = 0.2f;
    // Both seeds are taken whole.
    for (const char* name : {"bin.STL", "ascii.STL"}) {
        TRecordBuffer crown, connectors, margin;
        EXPECT_EQ(LoadObjectMeshes(job, WorkDir + name, "", "", crown, connectors, margin), TDentalStlResult::Read)
            << name;
        EXPECT_EQ(crown.count, i32(ReadAll(RunPath("crown.TMP")).size() / 13)) << name;
        FreeRecordBuffer(crown);
    }
    // A refused mesh grid says so in a box.
    test::DentalBoxRecorder boxes;
    // Cut files, 0xFF headers and count bombs: a cut file is refused.
    for (const std::string& seed : seeds)
        for (const test::TFuzzEdgeFile& edge : test::FuzzEdgeFiles(seed, 84)) {
            SCOPED_TRACE(edge.what);
            WriteAll(RunPath("e.STL"), edge.bytes);
            TDentalJobParams j = job;
            TRecordBuffer crown, connectors, margin;
            CamError = 0;
            const TDentalStlResult r = LoadObjectMeshes(j, WorkDir + "e.STL", "", "", crown, connectors, margin);
            if (edge.cut) { EXPECT_NE(r, TDentalStlResult::Read); }
            if (r != TDentalStlResult::Read) { EXPECT_EQ(crown.count, 0); }
            FreeRecordBuffer(crown);
            CamError = 0;
        }
    std::mt19937 rng(20261217);
    const int cases = test::FuzzCases("QUOR_DENTAL_FUZZ_CASES", 60);
    for (int k = 0; k < cases; ++k) {
        std::string bytes = seeds[k % 2];
        for (int r = 0, n = 1 + int(rng() % 2); r < n; ++r) bytes = DsfMutateStl(bytes, rng);
        WriteAll(RunPath("f.STL"), bytes);
        TDentalJobParams j = job;
        const std::string before = test::JobBytes(j);
        TRecordBuffer crown, connectors, margin, outline;
        CamError = 0;
        const TDentalStlResult r = LoadObjectMeshes(j, WorkDir + "f.STL", "", "", crown, connectors, margin);
        if (r != TDentalStlResult::Read) {
            ASSERT_EQ(crown.count, 0) << "case " << k;
            ASSERT_EQ(test::JobBytes(j), before) << "case " << k;
            ASSERT_NE(DentalStlResultMessage(r), 0) << "case " << k;
            continue;
        }
        ASSERT_EQ(crown.count % 3, 0) << "case " << k;
        for (i32 i = 0; i < crown.count; ++i) {
            const f32 x = crown.records[i].x, y = crown.records[i].y, z = crown.records[i].value;
            ASSERT_TRUE(std::isfinite(x) && std::isfinite(y) && std::isfinite(z)) << "case " << k;
        }
        const TVectorRecord zero = MakeRecord(87, 0, 0, 0);
        CrownOutlineFromMesh(j, zero, crown, outline);
        CamError = 0;
        for (TRecordBuffer* b : {&crown, &outline}) FreeRecordBuffer(*b);
    }
}

TEST_F(DentalStlFuzz, DamagedCachePairsAreDrawnOrErased) {
    test::CrownOracle(RunDir(), "make crown crown.TMP");
    ASSERT_TRUE(test::PackCrownProject(RunDir(), 1, "crown.QPR", test::ReadVectorRecords));
    InitDentalProject(test::FactoryDentalJob());
    ASSERT_EQ(ReadDentalProjectFile(WorkDir + "crown.QPR"), TDentalProjectResult::Taken);
    DentalProjectTable->previewCell = 0.1f;
    TExtent2D box;
    box.min = TQ2RRecord{1, -20, -15};
    box.max = TQ2RRecord{5, 20, 15};
    ZoomToBox(box);
    DrawProjectObjects(0);
    const std::string reliefFile = RunPath("_RelRenderRe0001.TMP"), contourFile = RunPath("_RelRenderKo0001.TMP");
    const std::string seeds[2] = {ReadAll(reliefFile), ReadAll(contourFile)};
    ASSERT_GT(seeds[0].size(), 128u);
    ASSERT_GE(seeds[1].size(), 40u);
    std::string relief, contour;
    RenderCacheName(kRenderReliefPrefix, 1, relief);
    RenderCacheName(kRenderContourPrefix, 1, contour);
    std::mt19937 rng(20261218);
    const int cases = test::FuzzCases("QUOR_DENTAL_FUZZ_CASES", 60);
    for (int k = 0; k < cases; ++k) {
        std::string r = seeds[0], c = seeds[1];
        switch (rng() % 3) {
            case 0: {  // the relief header: counts, steps, kind
                const std::size_t at = rng() % 48;
                r[at] = char(rng());
                break;
            }
            case 1: r = test::MutateOutsideBytes(r, rng, 2); break;
            default: c = test::MutateOutsideBytes(c, rng, 13); break;
        }
        WriteAll(reliefFile, r);
        WriteAll(contourFile, c);
        const bool refused = r.size() > 128 && c.size() >= 40 && CheckReliefFile(relief) != TReliefCheck::Ok;
        CamError = 0;
        DrawRenderCache(relief, contour, 1, -2);
        if (refused) {
            ASSERT_FALSE(Exists(reliefFile)) << "case " << k;
            ASSERT_FALSE(Exists(contourFile)) << "case " << k;
        }
    }
}

}  // namespace
}  // namespace quor
