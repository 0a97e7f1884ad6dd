// The readers of the stage kernels over damaged files: triangle files
// (cut records, values that are no number or huge, all points on one spot)
// into the stage relief at both angles, outlines and passes into the
// clipping, stage files into the layer append. Whatever the files hold, the
// run ends, the relief written is whole (CheckReliefFile) or the old one is
// left, the clipped points lie inside the outline, and a stage without its
// header adds nothing to the layer (the sanitizer build watches the reads).
// Each reader also meets its seed cut at 10, 50, 75 and 90 %, headers of
// 0xFF and count bombs with the same ends.
// QUOR_DENTAL_FUZZ_CASES sets the number of cases (default 60, fixed seed).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "DentalTestSupport.h"
#include "dental/DentalObjectPick.h"
#include "dental/DentalStageCommands.h"
#include "dental/DentalStageLayers.h"
#include "dental/DentalStagePaths.h"
#include "foundation/base/CamState.h"
#include "foundation/files/LayerFiles.h"
#include "relief/ReliefGrid.h"
#include "support/Fixture.h"
#include "support/FuzzMutation.h"

namespace quor {
namespace {

// Runs damaged files through three readers: the one that turns triangles into a relief, the one
// that clips passes to an outline, and the one that appends a stage to a layer. Each test builds a
// small valid file in memory, writes a damaged copy into the run directory, resets the global
// error or the target file, calls the reader and accepts only the permitted results. The random
// tests start from fixed seeds, so a failing case number comes back on the next run. The last test
// replaces random damage with a fixed list of edge files.
int DsfCases() {
    const char* v = std::getenv("QUOR_DENTAL_FUZZ_CASES");
    // A text that is no number gives 0 from atoi and is raised to 1, as negative counts are, so
    // the loops run at least once.
    return v ? std::max(1, std::atoi(v)) : 60;
}

// A small closed box of triangles round (1, 1, 1).
std::string DsfBoxTriangles() {
    std::string bytes;
    // Corners 0 to 3 lie at z 0, and corner k + 4 sits 2 above corner k. The index table below
    // makes two triangles for each of the six sides.
    const f32 p[8][3] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 2}, {2, 0, 2}, {2, 2, 2}, {0, 2, 2}};
    const int f[12][3] = {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& t : f)
        for (const int v : t) {
            // A triangle is simply three records in a row with no header: 12 triangles give 36
            // records.
            const TVectorRecord r = MakeRecord(0, p[v][0], p[v][1], p[v][2]);
            bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
        }
    return bytes;
}

std::string DsfRecordBytes(const test::DentalRecords& r) {
    return std::string(reinterpret_cast<const char*>(r.data()), r.size() * sizeof(TVectorRecord));
}

// The tests write files by full path but hand the readers bare names, so those names have to
// resolve to the run directory.
class DentalStageFuzz : public test::RunDirTest {};

TEST_F(DentalStageFuzz, DamagedTriangleFilesGiveAWholeReliefOrNone) {
    std::mt19937 rng(242);
    const std::string seed = DsfBoxTriangles();
    TDentalJobParams job = test::FactoryDentalJob();
    job.RELVAUF = 0.1f;
    // The job has to fit the box: this point has y 1 and z 1, the middle of the box in both, and
    // the limits below run from 0 to 2 like its corners.
    job.DREHMP = MakeRecord(0, 0, 1, 1);
    job.RMSKA.min = MakeRecord(10, 0, 0, 0);
    job.RMSKA.max = MakeRecord(5, 2, 2, 2);
    for (int n = 0; n < DsfCases(); ++n) {
        // Both files are damaged in each case, with different bytes because the generator moves on
        // between the calls.
        WriteAll(RunPath("Krone.TMP"), test::MutateOutsideBytes(seed, rng, 39));
        WriteAll(RunPath("Stege.TMP"), test::MutateOutsideBytes(seed, rng, 13));
        test::DentalBoxRecorder boxes;
        for (const f32 angle : {0.0f, 180.0f}) {
            // The error is global, so a fault at angle 0 would still stand at 180 and be taken for
            // that run's own result.
            CamError = 0;
            RasterizeCrownAndConnectors(job, "Krone.TMP", "Stege.TMP", angle, 0.2f, 0.1f, 0);
            // Only two ends are allowed. Without an error the relief file must pass its full
            // check; otherwise the code must be exactly 1, and nothing is asked of the file.
            if (CamError == 0) {
                EXPECT_EQ(CheckReliefFile("RELAR0.TMR"), TReliefCheck::Ok) << n;
            } else {
                EXPECT_EQ(CamError, 1) << n;
            }
        }
    }
}

TEST_F(DentalStageFuzz, DamagedOutlinesAndPassesClipInsideOrNotAtAll) {
    std::mt19937 rng(2421);
    // A 4 by 4 square, closed by repeating its first corner as the last record.
    test::DentalRecords square = {MakeRecord(11, 0, 0, 0), MakeRecord(10, 4, 0, 0), MakeRecord(10, 4, 4, 0),
                                  MakeRecord(10, 0, 4, 0), MakeRecord(10, 0, 0, 0)};
    test::DentalRecords passes;
    for (int j = 0; j < 12; ++j) {
        // Each pass runs from x -1 to 5, one unit past the square on both sides, so it has to be
        // cut. The heights go from -0.2 to 0.4 * 11 - 0.2 = 4.2: the first and last pass miss the
        // square, and the ten between cross it.
        passes.push_back(MakeRecord(11, -1, 0.4f * j - 0.2f, 0));
        passes.push_back(MakeRecord(12, 5, 0.4f * j - 0.2f, 1));
    }
    for (int n = 0; n < DsfCases(); ++n) {
        // Even cases damage the outline as well as the passes. Odd cases keep the outline whole,
        // because only then is there a known square to measure the result against.
        const bool outlineDamaged = n % 2 == 0;
        WriteAll(RunPath("outline.TMP"),
                 outlineDamaged ? test::MutateOutsideBytes(DsfRecordBytes(square), rng) : DsfRecordBytes(square));
        WriteAll(RunPath("passes.TMP"), test::MutateOutsideBytes(DsfRecordBytes(passes), rng));
        // The target starts empty, so points left from the case before can't be counted as this
        // one's.
        test::WriteVectorRecords(RunPath("clipped.TMP"), {});
        CamError = 0;
        ClipPassesToOutline("passes.TMP", "outline.TMP", "clipped.TMP", -1);
        // Clipping has to end without an error even on damaged input, unlike the relief run above,
        // which may answer 1.
        EXPECT_EQ(CamError, 0);
        if (outlineDamaged) continue;
        for (const TVectorRecord& r : test::ReadVectorRecords(RunPath("clipped.TMP"))) {
            const f32 x = r.x, y = r.y;
            // Damaged passes can carry values that are no number, and these would fail either
            // comparison, so only finite points are measured. The bounds leave 0.001 on each side
            // for rounding.
            if (r.kind == 12 && std::isfinite(x) && std::isfinite(y)) {
                EXPECT_GE(x, -1e-3f) << n;
                EXPECT_LE(x, 4.001f) << n;
            }
        }
        if (HasFailure()) break;  // the files of the failing case stay for a look
    }
}

TEST_F(DentalStageFuzz, DamagedStageFilesAppendWholeBlocksOrNothing) {
    std::mt19937 rng(2422);
    TToolRecord tool{};
    tool.FrS = 0.5f;
    tool.VXY = 100;
    // The header comes from the real writer and is read back, so the seed follows its format. The
    // body records are then added in memory, and the file is written again for each case.
    WriteStageHeader(tool);
    test::DentalRecords stage = test::ReadVectorRecords(RunPath(kDentalStageFile));
    for (const TVectorRecord& r : {MakeRecord(156, 100, 2, 1), MakeRecord(128, -1, 0, 0.5f), MakeRecord(11, 0, 0, 0),
                                   MakeRecord(10, 1, 1, 0), MakeRecord(12, 2, 2, 1), MakeRecord(27, 3, 3, 1)})
        stage.push_back(r);
    for (int n = 0; n < DsfCases(); ++n) {
        WriteAll(RunPath(kDentalStageFile), test::MutateOutsideBytes(DsfRecordBytes(stage), rng));
        // Layer 8 is emptied before each append, so what is loaded afterwards comes from this call
        // alone.
        test::SaveRecords(LayerTmpName(8), {});
        const TStageAppendResult result = AppendStageToLayer(8);
        const test::DentalRecords got = test::LoadRecords(LayerTmpName(8));
        // Any other result means refusal, and a refused stage must not leave part of itself in the
        // layer.
        if (result != TStageAppendResult::Appended) {
            EXPECT_TRUE(got.empty()) << n;
            continue;
        }
        // This one has to stop the test, since back() on an empty list is undefined.
        ASSERT_FALSE(got.empty()) << n;
        // The layer must end in a record of kind 9 whatever the stage ended with; the body built
        // above ends in kind 27.
        EXPECT_EQ(+got.back().kind, 9) << n;
        // The count in memory must match the records in the file, or later users of the layer
        // would work with a wrong length.
        EXPECT_EQ(LayerRecordCounts[8], i64(got.size())) << n;
    }
}

// The stage file, the triangle files and the outline as cut files, 0xFF
// headers and count bombs: the ends the mutated files have, and a stage
// file is taken in whole records only.
TEST_F(DentalStageFuzz, EdgeFilesOfStagesTrianglesAndOutlines) {
    TToolRecord tool{};
    tool.FrS = 0.5f;
    tool.VXY = 100;
    WriteStageHeader(tool);
    test::DentalRecords stage = test::ReadVectorRecords(RunPath(kDentalStageFile));
    for (const TVectorRecord& r : {MakeRecord(156, 100, 2, 1), MakeRecord(128, -1, 0, 0.5f), MakeRecord(11, 0, 0, 0),
                                   MakeRecord(10, 1, 1, 0), MakeRecord(12, 2, 2, 1), MakeRecord(27, 3, 3, 1),
                                   MakeRecord(11, 4, 0, 0), MakeRecord(10, 4, 4, 0), MakeRecord(12, 0, 4, 1)})
        stage.push_back(r);
    for (const test::TFuzzEdgeFile& edge : test::FuzzEdgeFiles(DsfRecordBytes(stage))) {
        // Adds the name of the edge file to failures in this pass, in place of the case number
        // used in the random tests.
        SCOPED_TRACE(edge.what);
        WriteAll(RunPath(kDentalStageFile), edge.bytes);
        test::SaveRecords(LayerTmpName(8), {});
        const TStageAppendResult result = AppendStageToLayer(8);
        const test::DentalRecords got = test::LoadRecords(LayerTmpName(8));
        if (result != TStageAppendResult::Appended) {
            EXPECT_TRUE(got.empty());
            continue;
        }
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(+got.back().kind, 9);
        EXPECT_EQ(LayerRecordCounts[8], i64(got.size()));
    }
    TDentalJobParams job = test::FactoryDentalJob();
    job.RELVAUF = 0.1f;
    job.DREHMP = MakeRecord(0, 0, 1, 1);
    job.RMSKA.min = MakeRecord(10, 0, 0, 0);
    job.RMSKA.max = MakeRecord(5, 2, 2, 2);
    const std::string box = DsfBoxTriangles();
    for (const test::TFuzzEdgeFile& edge : test::FuzzEdgeFiles(box)) {
        SCOPED_TRACE(edge.what);
        // One file is damaged at a time while the other stays whole, so a failure points to the
        // input that caused it.
        for (const bool crownDamaged : {true, false}) {
            WriteAll(RunPath("Krone.TMP"), crownDamaged ? edge.bytes : box);
            WriteAll(RunPath("Stege.TMP"), crownDamaged ? box : edge.bytes);
            test::DentalBoxRecorder boxes;
            CamError = 0;
            RasterizeCrownAndConnectors(job, "Krone.TMP", "Stege.TMP", 0.0f, 0.2f, 0.1f, 0);
            // The same two ends as with random damage: a whole relief, or error 1.
            if (CamError == 0) {
                EXPECT_EQ(CheckReliefFile("RELAR0.TMR"), TReliefCheck::Ok);
            } else {
                EXPECT_EQ(CamError, 1);
            }
        }
    }
    const test::DentalRecords square = {MakeRecord(11, 0, 0, 0), MakeRecord(10, 4, 0, 0), MakeRecord(10, 4, 4, 0),
                                        MakeRecord(10, 0, 4, 0), MakeRecord(10, 0, 0, 0)};
    test::DentalRecords passes;
    for (int j = 0; j < 12; ++j) {
        passes.push_back(MakeRecord(11, -1, 0.4f * j - 0.2f, 0));
        passes.push_back(MakeRecord(12, 5, 0.4f * j - 0.2f, 1));
    }
    for (const bool outlineDamaged : {true, false}) {
        // The seed is the file to be damaged, and the two writes below put the other one on disk
        // unchanged. Every edge file thus meets a good partner.
        const std::string seed = DsfRecordBytes(outlineDamaged ? square : passes);
        for (const test::TFuzzEdgeFile& edge : test::FuzzEdgeFiles(seed)) {
            SCOPED_TRACE(edge.what);
            WriteAll(RunPath("outline.TMP"), outlineDamaged ? edge.bytes : DsfRecordBytes(square));
            WriteAll(RunPath("passes.TMP"), outlineDamaged ? DsfRecordBytes(passes) : edge.bytes);
            test::WriteVectorRecords(RunPath("clipped.TMP"), {});
            CamError = 0;
            ClipPassesToOutline("passes.TMP", "outline.TMP", "clipped.TMP", -1);
            EXPECT_EQ(CamError, 0);
            // With a broken outline there is no square to compare with, so finishing without an
            // error is all that is asked.
            if (outlineDamaged) continue;
            for (const TVectorRecord& r : test::ReadVectorRecords(RunPath("clipped.TMP"))) {
                const f32 x = r.x;
                // Only cutting points with a finite x are held to the square, with the same 0.001
                // margin as in the random test.
                if (r.kind == 12 && std::isfinite(x)) {
                    EXPECT_GE(x, -1e-3f);
                    EXPECT_LE(x, 4.001f);
                }
            }
        }
    }
}

}  // namespace
}  // namespace quor
