// The gradient against a numpy model of its cells (ray from the nearest
// reference point through the cell to the contour, oracles/gradient_cells.py)
// on a square with a reference vertex, edge and path; heights 0/0 write
// nothing; 5/-1 writes only where the hit's height is not below 0; the marks
// set by the reference inputs (the start vertex turns the contour forward,
// the tag stays on the first record); unpaired or reversed marks compute
// nothing; the clean-up keeps a contour of more than 5000 records whole;
// record 54; mutated contour files; the tool from its menu with a rebuild
// and a re-edit that stores its contour back in its place.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "relief_forms/GradientForm.h"
#include "relief_forms/GradientFormMenu.h"
#include "relief_forms/ReliefFormTestSupport.h"
#include "toolpath/ReliefObjectProps.h"

namespace quor {
namespace {

using test::ExactReal;
using test::Rec;

// The last record repeats the start, which closes the contour, so indices 0 and 4 name the same
// corner (4, 4). The sides are 24 long and there are four corners in five records.
const std::vector<TVectorRecord> kGfSquare = {Rec(11, 4, 4), Rec(10, 28, 4), Rec(10, 28, 28), Rec(10, 4, 28),
                                              Rec(10, 4, 4)};

// Shared ground for the cell tests: a flat 64 by 64 relief, a rasteriser run that starts from a
// contour file, and a comparison with the model's output. The grid in spec_ goes both to the
// relief file and to the model, so the two must be changed together.
class GradientCells : public test::FormToolTest {
protected:
    void SetUp() override {
        test::FormToolTest::SetUp();
        spec_ = test::FormReliefSpec();
        spec_.rows = spec_.columns = 64;
        WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(spec_, std::vector<i16>(64 * 64, 0)));
    }
    // The contour reaches RasteriseGradient through VekAR1.TMP, not as an argument, so the file
    // has to be written first. Mind the order of the heights: contour first and reference second
    // here, the other way round in Compare.
    std::vector<i16> Rasterised(const std::vector<TVectorRecord>& contour, f32 zc, f32 zr) {
        WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes(contour));
        TReliefRaster layer;
        i32 row = 0;
        OpenLayer(layer, row);
        RasteriseGradient(zc, zr, layer, row);
        return test::LayerValues(layer);
    }
    // Runs the model and returns how many cells were really compared. Callers demand a minimum,
    // since a mask that left out every cell would otherwise pass unnoticed. first and last count
    // the square's corners from 0, so corner 2 is (28, 28).
    int Compare(const std::vector<i16>& got, f32 zr, f32 zc, int first, int last) {
        const std::string grid = "64 64 " + ExactReal(spec_.dx) + " " + ExactReal(spec_.dy) + " " +
                                 ExactReal(spec_.dz) + " 0 0";
        EXPECT_TRUE(test::RunFormOracle("gradient_cells.py", "'" + grid + "' " + ExactReal(zr) + " " + ExactReal(zc) +
                                                                 " '4 4 28 4 28 28 4 28' " + std::to_string(first) +
                                                                 " " + std::to_string(last) + " '" +
                                                                 RunPath("want.raw") + "' '" + RunPath("care.raw") +
                                                                 "'"));
        const std::vector<i16> want = test::FromRawI16(ReadAll(RunPath("want.raw")));
        const std::string care = ReadAll(RunPath("care.raw"));
        // EXPECT is used because ASSERT cannot stand in a function that returns a value. The loop
        // below therefore runs to the shorter length, and a wrong size is reported without reading
        // past either layer.
        EXPECT_EQ(want.size(), got.size());
        int compared = 0;
        for (std::size_t k = 0; k < std::min(want.size(), got.size()); ++k) {
            // A zero in the mask takes the cell out of the comparison and out of the count.
            if (care[k] == 0) continue;
            ++compared;
            // -32767 stands for a cell that was not written. It has to match exactly on both
            // sides; written heights may differ by one step.
            if (want[k] == -32767 || got[k] == -32767) {
                EXPECT_EQ(got[k], want[k]) << "cell " << k;
            } else {
                EXPECT_NEAR(got[k], want[k], 1) << "cell " << k;
            }
        }
        return compared;
    }
    test::ReliefSpec spec_;
};

TEST_F(GradientCells, HeightsRunAlongTheRayFromTheReferenceToTheContour) {
    const struct Case {
        const char* name;
        u8 kind;
        // Record indices into kGfSquare; j is used by the path alone. An edge is named by the
        // record it ends on: i = 2 is the edge from corner 1 to corner 2, and the path from 2 to 3
        // covers corners 1 to 3, as first and last say.
        i32 i, j;
        f32 zr, zc;
        int first, last;
    } cases[] = {
        {"vertex", kGradientPoint, 2, 0, 5, 0, 2, 2},
        {"edge", kGradientVector, 2, 0, 5, 0, 1, 2},
        {"path", kGradientPath, 2, 3, 4, 1, 1, 3},
        {"vertex to -1", kGradientPoint, 2, 0, 5, -1, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TVectorRecord> r = kGfSquare;
        const bool marked = c.kind == kGradientPoint    ? MarkReferencePoint(r, c.i)
                            : c.kind == kGradientVector ? MarkReferenceVector(r, c.i)
                                                        : MarkReferencePath(r, c.i, c.j);
        ASSERT_TRUE(marked);
        EXPECT_EQ(GradientReferenceKind(r), c.kind);
        const std::vector<i16> got = Rasterised(r, c.zc, c.zr);
        EXPECT_GT(Compare(got, c.zr, c.zc, c.first, c.last), 1500);
    }
    // The vertex at (28, 28), 5 falling to 0 at the far sides: the middle
    // (16, 16) is half way.
    std::vector<TVectorRecord> r = kGfSquare;
    MarkReferencePoint(r, 2);
    const std::vector<i16> got = Rasterised(r, 0, 5);
    // The ray from (28, 28) through (16, 16) ends at (4, 4), so the cell gets half of 5, which is
    // 250 in steps of 0.01. Cell 32 of a row or column lies at 16.
    EXPECT_NEAR(got[32 * 64 + 32], 250, 1);
    // 5 and -1: a cell whose hit lies on a far side (height -1) gets nothing.
    const std::vector<i16> low = Rasterised(r, -1, 5);
    // This cell is at (8, 8), and its ray from (28, 28) ends at the corner (4, 4), where the
    // contour height -1 applies.
    EXPECT_EQ(low[16 * 64 + 16], -32767);
    // 0 and 0: nothing.
    for (i16 v : Rasterised(r, 0, 0)) ASSERT_EQ(v, -32767);
}

TEST_F(GradientCells, PickingTheStartTurnsTheContourAndKeepsItsTag) {
    std::vector<TVectorRecord> r = kGfSquare;
    // The tag must end up on whichever record is first after the turn, not travel with the corner
    // (4, 4).
    r[0].value = -1003;
    // The closing record (the start picked): turned forward by one vertex.
    ASSERT_TRUE(MarkReferencePoint(r, 4));
    // Each row is kind, x, y and value. The picked corner (4, 4) now lies inside the contour,
    // between a record of kind 12 with value -1 before it and one with -2 after it. The contour
    // starts and closes at (28, 4), so five records become seven.
    const std::vector<std::vector<f32>> want = {{11, 28, 4, -1003}, {10, 28, 28, 0}, {10, 4, 28, 0}, {12, 4, 4, -1},
                                                {10, 4, 4, 0},      {12, 4, 4, -2},  {10, 28, 4, 0}};
    ASSERT_EQ(r.size(), want.size());
    for (std::size_t k = 0; k < r.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(r[k].kind, u8(want[k][0]));
        EXPECT_EQ(f32(r[k].x), want[k][1]);
        EXPECT_EQ(f32(r[k].y), want[k][2]);
        EXPECT_EQ(f32(r[k].value), want[k][3]);
    }
    // The move record itself: turned back, the old start inside.
    std::vector<TVectorRecord> b = kGfSquare;
    ASSERT_TRUE(MarkReferencePoint(b, 0));
    // The new start is (4, 28), the corner before the old start, whereas picking the closing
    // record moved the start on to (28, 4).
    EXPECT_EQ(b[0].kind, 11);
    EXPECT_EQ(f32(b[0].x), 4.0f);
    EXPECT_EQ(f32(b[0].y), 28.0f);
    EXPECT_EQ(GradientReferenceKind(b), kGradientPoint);
    // The path picked backwards is rotated: chain from vertex 2 to vertex 1
    // round the end.
    std::vector<TVectorRecord> p = kGfSquare;
    ASSERT_TRUE(MarkReferencePath(p, 3, 1));
    EXPECT_EQ(GradientReferenceKind(p), kGradientPath);
    // The edges ending on records 3, 4 and 1 give four points: (28, 28), (4, 28), (4, 4) and (28,
    // 4).
    EXPECT_EQ(BuildGradientLists(p, 0, 5).reference.size(), 4u);
    // An index beyond the records is refused.
    EXPECT_FALSE(MarkReferencePoint(p, 99));
}

TEST_F(GradientCells, UnpairedOrReversedMarksComputeNothing) {
    // In turn: the closing mark before the opening one, an opening mark alone, two opening marks
    // before one closing mark, and no marks.
    const std::vector<std::vector<TVectorRecord>> bad = {
        {Rec(11, 4, 4), Rec(12, 28, 4, -2), Rec(10, 28, 4), Rec(12, 28, 4, -1), Rec(10, 28, 28), Rec(10, 4, 4)},
        {Rec(11, 4, 4), Rec(12, 28, 4, -1), Rec(10, 28, 4), Rec(10, 28, 28), Rec(10, 4, 4)},
        {Rec(11, 4, 4), Rec(12, 28, 4, -1), Rec(12, 28, 4, -1), Rec(10, 28, 4), Rec(12, 28, 4, -2), Rec(10, 4, 4)},
        kGfSquare,
    };
    for (const auto& r : bad) {
        EXPECT_EQ(GradientReferenceKind(r), kGradientNoReference);
        // With heights 0 and 5 a valid reference would write cells, so the empty layer comes from
        // the marks and not from the rule for 0 and 0.
        for (i16 v : Rasterised(r, 0, 5)) ASSERT_EQ(v, -32767);
    }
}

TEST_F(GradientCells, TheCleanUpKeepsAContourOfMoreThan5000RecordsWhole) {
    std::vector<TVectorRecord> circle;
    for (int k = 0; k <= 6000; ++k) {
        const f64 t = 2 * 3.14159265358979 * k / 6000;
        circle.push_back(Rec(k == 0 ? 11 : 10, f32(16 + 10 * std::cos(t)), f32(16 + 10 * std::sin(t))));
    }
    // The computed end may miss the start by rounding; copying the first point closes the circle
    // exactly.
    circle.back() = Rec(10, circle.front().x, circle.front().y);
    std::vector<TVectorRecord> marked = circle;
    // The first insertion pushes record 5500 to 5501, so the second, at 5502, lands right behind
    // it. Both marks thus enclose one point, and they lie beyond record 5000.
    marked.insert(marked.begin() + 5500, Rec(12, marked[5500].x, marked[5500].y, -1));
    marked.insert(marked.begin() + 5502, Rec(12, marked[5501].x, marked[5501].y, -2));
    WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes(marked));
    EXPECT_TRUE(CleanGradientContour());
    EXPECT_EQ(ReadAll(RunPath("VekAR1.TMP")), test::RecordBytes(circle));
    // An open contour stays as it is.
    std::vector<TVectorRecord> open = kGfSquare;
    // Without its closing record the contour ends at (4, 28), away from its start.
    open.pop_back();
    WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes(open));
    EXPECT_FALSE(CleanGradientContour());
    EXPECT_EQ(ReadAll(RunPath("VekAR1.TMP")), test::RecordBytes(open));
}

TEST_F(GradientCells, RecordFiftyFourAndHeightsThatAreNoNumbers) {
    StoreGradientParams({5, -1, 3}, kGradientVector);
    TGradientParams r{};
    ReadParamRecord(kGradientRecord, &r, i32(sizeof r));
    // Looking at bytes pins the positions of the reference kind and the third parameter within the
    // stored record, which a check through the members would not notice moving.
    const auto* b = reinterpret_cast<const u8*>(&r);
    EXPECT_EQ(b[8], kGradientVector);
    EXPECT_EQ(b[9], 3);
    const TGradient g = LoadGradientParams();
    EXPECT_EQ(g.referenceHeight, 5.0f);
    EXPECT_EQ(g.contourHeight, -1.0f);
    r.referenceHeight = std::numeric_limits<f32>::quiet_NaN();
    r.contourHeight = std::numeric_limits<f32>::infinity();
    WriteParamRecord(kGradientRecord, &r, i32(sizeof r));
    // Each height that is not finite is loaded as 0, while the negative contour height above came
    // back unchanged.
    EXPECT_EQ(LoadGradientParams().referenceHeight, 0.0f);
    EXPECT_EQ(LoadGradientParams().contourHeight, 0.0f);
}

TEST_F(GradientCells, MutatedContourFilesNeitherCrashNorHang) {
    // The fixed seed repeats the same edits on every run, so a failing round can be reproduced.
    std::mt19937 rng(17);
    std::vector<TVectorRecord> base = kGfSquare;
    MarkReferencePath(base, 2, 3);
    for (int round = 0; round < 200; ++round) {
        std::vector<TVectorRecord> r = base;
        const int edits = 1 + int(rng() % 4);
        for (int e = 0; e < edits && !r.empty(); ++e) {
            // The reference x must not be used after the erase or push_back below, as either can
            // invalidate it.
            TVectorRecord& x = r[rng() % r.size()];
            switch (rng() % 6) {
            case 0: x.kind = u8(rng()); break;
            // Values from -3 to 1, so that marks -1 and -2 are often lost, doubled or swapped.
            case 1: x.value = f32(int(rng() % 5) - 3); break;
            case 2: x.x = std::numeric_limits<f32>::quiet_NaN(); break;
            case 3: x.y = f32(rng() % 1000) - 500; break;
            case 4: r.erase(r.begin() + std::ptrdiff_t(rng() % r.size())); break;
            default: r.push_back(r[rng() % r.size()]); break;
            }
        }
        WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes(r));
        CleanGradientContour();
        // Rasterised writes r to the file again, so it works on the damaged contour and not on
        // what the clean-up left.
        Rasterised(r, f32(rng() % 3), 5);
        std::vector<TVectorRecord> again;
        ReadRecordFile(kObjectSelectionFile, again);
        MarkReferencePoint(again, i32(rng() % 12) - 2);
        // Drawn in its own statement because the order in which arguments are evaluated is not
        // fixed; two draws inside the call could differ between compilers. The indices run from -2
        // to 9, so some lie outside the contour.
        const i32 from = i32(rng() % 12) - 2;
        MarkReferencePath(again, from, i32(rng() % 12) - 2);
    }
    SUCCEED();
}

TEST_F(GradientCells, AGradientFromTheMenuIsStoredWithItsMarksAndRebuilt) {
    // The rebuilds below need this entry to find the function that computes a gradient object
    // again. The re-edit is left null, as the test calls the tool directly.
    RegisterReliefObjectType(ptVerlau,
                             {.tool = ReliefToolGradient, .reEdit = nullptr, .reapply = ReapplyGradientObject});
    spec_ = test::FormReliefSpec();
    WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(spec_, std::vector<i16>(1600, 0)));
    StoreGradientParams({5, 0, cmAdd}, kGradientNoReference);
    WriteAll(RunPath("VekArZw.TMP"), test::RecordBytes(test::Square(2, 2, 15)));
    // The script has to be set before the tool starts, since the tool takes its input from it:
    // choose the point entry, type the position, then apply.
    Script(Entry(kGradientEntryPoint) + "wait 100\ntext 17 17\nkey Enter\nwait 300\n" + Entry(kGradientEntryApply) +
           "wait 300\n");
    ReliefToolGradient(1);
    test::Drain(Backend());
    EXPECT_EQ(Store(), "#000001\r\nVERLAU 5 0 4\r\n");
    const std::vector<TVectorRecord> stored = test::RecordsOf(Objects());
    EXPECT_EQ(GradientReferenceKind(stored), kGradientPoint);
    const std::string applied = Relief();
    const std::vector<i16> h = test::ReliefHeights(applied);
    EXPECT_GT(*std::max_element(h.begin(), h.end()), 400);
    EXPECT_TRUE(Exists(Cache(1)));
    // With the cached layer gone, the rebuild has to compute the heights from the stored contour
    // and its marks, and equal heights show that both were stored completely.
    EraseIfExists(Cache(1));
    RebuildReliefFromObjects(1);
    EXPECT_EQ(test::ReliefHeights(Relief()), h);
    // The re-edit: an edge as the reference; its contour goes back in the
    // place of the old one, its layer is dropped for the rebuild.
    PickObject(1);
    Script(Entry(kGradientEntryVector) + "wait 100\ntext 17 17\nkey Enter\nwait 300\n" + Entry(kGradientEntryApply) +
           "wait 300\n");
    ReliefToolGradient(0);
    test::Drain(Backend());
    const std::vector<TVectorRecord> edited = test::RecordsOf(Objects());
    EXPECT_EQ(GradientReferenceKind(edited), kGradientVector);
    ASSERT_FALSE(edited.empty());
    // The tag of object 1 survives the edit, and the unchanged store text below shows that no
    // second object was added.
    EXPECT_EQ(f32(edited[0].value), -1001.0f);
    EXPECT_EQ(Store(), "#000001\r\nVERLAU 5 0 4\r\n");
    EXPECT_FALSE(Exists(Cache(1)));
    RebuildReliefFromObjects(1);
    // Different heights prove that the rebuild used the edge and not the old corner.
    EXPECT_NE(test::ReliefHeights(Relief()), h);
}

}  // namespace
}  // namespace quor
