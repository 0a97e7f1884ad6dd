// Stored surface objects mutated under the sanitizers: the object's records
// (its area, the join mark, its support grid) with bits flipped, cut inside
// a record, coordinates that are no number or huge, records doubled or
// dropped, split again and computed in both interpolations, and a line
// whose counts are damaged. A grid the file does not hold whole computes
// nothing and says so (text 1289); nothing reads or writes outside its
// buffers, nothing hangs. QUOR_RELIEF_FUZZ_CASES sets the number of cases.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "relief/ProjectNames.h"
#include "relief/ReliefGuardedIo.h"
#include "relief_forms/SupportPointSurfaceForm.h"
#include "relief_forms/SupportPointSurfaceFormMenu.h"
#include "relief_forms/ReliefFormTestSupport.h"
#include "support/FuzzMutation.h"
#include "support/Recorders.h"
#include "toolpath/ReliefObjectProps.h"

namespace quor {
namespace {

class SurfaceFuzz : public test::FormToolTest {};

TEST_F(SurfaceFuzz, MutatedObjectsSplitAndComputeWithoutHarm) {
    // The object as an apply leaves it: the area, then the grid behind the mark.
    std::vector<TVectorRecord> grid;
    for (int j = 0; j < 4; ++j) {
        grid.push_back(test::Rec(11, 1.4f, 1.4f + j * 5.4f));
        for (int i = 0; i < 5; ++i) grid.push_back(test::Rec(12, 1.4f + i * 4.05f, 1.4f + j * 5.4f, 0.1f * (i + j)));
    }
    WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes(test::Square(2, 2, 15, -1001.0f)));
    WriteAll(RunPath(kSupportGridFile), test::RecordBytes(grid));
    AppendToSelectionFile(kObjectSelectionFile, kSupportGridFile);
    const std::string object = ReadAll(RunPath("VekAR1.TMP"));
    ASSERT_EQ(object.size(), (5 + grid.size()) * 13);
    std::mt19937 rng(20261217);
    const int cases = test::FuzzCases("QUOR_RELIEF_FUZZ_CASES", 80);
    const std::string relief = test::ReliefFileBytes(test::FormReliefSpec(), std::vector<i16>(1600, 0));
    test::BoxRecorder boxes;
    int refused = 0;
    for (int k = 0; k < cases; ++k) {
        WriteAll(RunPath("VekAR1.TMP"), test::MutateOutsideBytes(object, rng));
        WriteAll(RunPath("RELAR0.TMR"), relief);
        SplitSelectionFile(kObjectSelectionFile, kSupportGridFile);
        TReliefSupportGrid g;
        const bool whole = ReadSupportGrid(kSupportGridFile, g);
        if (whole) {
            ASSERT_GE(g.nx, 3);
            ASSERT_LE(g.nx, 50);
            ASSERT_EQ(g.records.size(), std::size_t(g.ny) * std::size_t(g.nx + 1));
        }
        const std::size_t before = boxes.Texts().size();
        ComputeSurface(u8(k % 2), cmAdd, 0.25f);
        if (!whole) {
            ++refused;
            EXPECT_GT(boxes.Texts().size(), before) << "case " << k;
            EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), relief) << "case " << k;
        }
        CamError = 0;
        ReliefIoState = 0;
    }
    EXPECT_GT(refused, 0);
}

TEST_F(SurfaceFuzz, DamagedCountsInTheLineAreNotUsed) {
    // The line's nx and ny are taken from the grid: 1 and 1 (no line), and
    // 32766 from a damaged line, compute the grid's own 5 x 4.
    std::vector<TVectorRecord> grid;
    for (int j = 0; j < 4; ++j) {
        grid.push_back(test::Rec(11, 1.4f, 1.4f + j * 5.4f));
        for (int i = 0; i < 5; ++i) grid.push_back(test::Rec(12, 1.4f + i * 4.05f, 1.4f + j * 5.4f, 1.0f));
    }
    WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes(test::Square(2, 2, 15, -1001.0f)));
    WriteAll(RunPath(kSupportGridFile), test::RecordBytes(grid));
    AppendToSelectionFile(kObjectSelectionFile, kSupportGridFile);
    WriteAll(RunPath(kPropertyStoreFile), "#000001\r\nSURFAS 0 32766 -32766 1 4\r\n");
    RegisterReliefObjectType(ptSurfas, {.tool = nullptr, .reEdit = nullptr, .reapply = ReapplySurfaceObject});
    ReapplySurfaceObject(1);
    EXPECT_EQ(CamError, 0);
    const std::vector<i16> h = test::ReliefHeights(Relief());
    EXPECT_EQ(*std::max_element(h.begin(), h.end()), 100);
}

}  // namespace
}  // namespace quor
