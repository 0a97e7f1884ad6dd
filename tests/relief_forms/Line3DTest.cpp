// The 3D line's computation: the sweep against a numpy model, the height
// ramp, the normal form of the contours and the write-back of an object's
// contours into the object layer.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "relief_forms/Line3DForm.h"
#include "relief_forms/Line3DFormMenu.h"
#include "relief_forms/ReliefFormTestSupport.h"

namespace quor {
namespace {

using test::ExactReal;

// A ball profile of radius 2 on the 2000 samples.
std::unique_ptr<TProfileCurve> L3tBall() {
    auto c = std::make_unique<TProfileCurve>();
    c->length = 2.0f;
    // The 2000 samples span 1999 steps, so the last one falls on the radius itself; dividing by
    // 2000 would leave the curve one step short of its end.
    c->step = 2.0f / 1999.0f;
    for (int k = 0; k < kProfileSampleCount; ++k) {
        const f64 x = k * f64(c->step);
        // At the last sample x is about 2, and rounding in the step can push x * x just past 4.
        // The clamp then gives a root of 0 where the bare difference would give NaN.
        c->samples[k] = f32(std::sqrt(std::max(0.0, 4.0 - x * x)));
    }
    c->endHeight = c->samples[kProfileSampleCount - 1];
    return c;
}

// Opens a contour with a move (kind 11) onto its first point, so that position stands in the
// result twice: as the move and as the first record. The tag travels in the move's value. The list
// must not be empty, since front() is read.
std::vector<TVectorRecord> L3tRun(std::vector<TVectorRecord> points, f32 tag = 0) {
    points.insert(points.begin(), MakeRecord(11, points.front().x, points.front().y, tag));
    return points;
}

// Runs the same records through the C++ sweep and through the Python model, both with the profile
// from L3tBall, so that a test can compare the two layers cell by cell.
class Line3DSweep : public test::FormToolTest {
protected:
    std::vector<i16> Swept(const std::vector<TVectorRecord>& records, u8 ends, i16 variant) {
        TReliefRaster layer;
        i32 row = 0;
        OpenLayer(layer, row);
        // The ball's temporary owner lives until the end of this statement, so the sweep may use
        // the curve during the call but must not keep a reference to it.
        SweepLine3DRecords(records, layer, *L3tBall(), ends, variant);
        return test::LayerValues(layer);
    }
    std::vector<i16> Model(const std::vector<TVectorRecord>& records, u8 ends, i16 variant) {
        const test::ReliefSpec s = test::FormReliefSpec();
        const std::string grid = std::to_string(s.rows) + " " + std::to_string(s.columns) + " " + ExactReal(s.dx) +
                                 " " + ExactReal(s.dy) + " " + ExactReal(s.dz) + " " + ExactReal(s.x0) + " " +
                                 ExactReal(s.y0);
        auto c = L3tBall();
        // The samples go over as the raw bytes of the whole array; sizeof gives its full size only
        // while the member is an array and not a pointer.
        WriteAll(RunPath("profile.raw"),
                 std::string(reinterpret_cast<const char*>(c->samples), sizeof c->samples));
        std::string lines;
        // Each record becomes one line of kind, x, y and value. The reals go through ExactReal
        // because std::to_string would cut them to six decimals, and the layers are compared
        // without a tolerance.
        for (const TVectorRecord& r : records)
            lines += std::to_string(r.kind) + " " + ExactReal(r.x) + " " + ExactReal(r.y) + " " +
                     ExactReal(r.value) + "\n";
        WriteAll(RunPath("records.txt"), lines);
        const std::string curve = ExactReal(c->length) + " " + ExactReal(c->step) + " " + ExactReal(c->endHeight);
        // An ASSERT cannot stand here because the function returns a value. A failed run is
        // recorded as a test failure and control still goes on to the read below.
        EXPECT_TRUE(test::RunFormOracle(
            "line3d_sweep.py", "'" + grid + "' '" + curve + "' '" + RunPath("profile.raw") + "' '" +
                                   std::to_string(ends) + " " + std::to_string(variant) + "' '" +
                                   RunPath("records.txt") + "' '" + RunPath("sweep.raw") + "'"));
        return test::FromRawI16(ReadAll(RunPath("sweep.raw")));
    }
};

TEST_F(Line3DSweep, CellsFollowTheNumpyModel) {
    const std::vector<TVectorRecord> bend = ApplyLineZRampRecords(
        L3tRun({MakeRecord(10, 3, 3), MakeRecord(10, 12, 5), MakeRecord(10, 14, 15)}), 0.5f, 2.5f);
    // Two parallel contours in one list, each with its own ramp from 1 to 3. They lie 10 apart,
    // more than twice the ball's reach of 2, so their strokes do not overlap.
    std::vector<TVectorRecord> two = ApplyLineZRampRecords(L3tRun({MakeRecord(10, 2, 2), MakeRecord(10, 17, 2)}), 1, 3);
    for (const TVectorRecord& r :
         ApplyLineZRampRecords(L3tRun({MakeRecord(10, 2, 12), MakeRecord(10, 17, 12)}), 1, 3))
        two.push_back(r);
    // The last case skips the ramp: its points are already of kind 12 and carry their own heights,
    // and they are only 0.3 apart.
    const struct Case {
        const char* what;
        std::vector<TVectorRecord> records;
        u8 ends;
        i16 variant;
    } cases[] = {
        {"a bent line raised, round ends", bend, 1, kLine3DRaise},
        {"the same with flat ends", bend, 0, kLine3DRaise},
        {"scaled by the ramp", bend, 1, kLine3DScale},
        {"the 2D variant", bend, 1, 0},
        {"two contours", two, 1, kLine3DRaise},
        {"a segment shorter than dx", L3tRun({MakeRecord(12, 8, 8, 1), MakeRecord(12, 8.3f, 8, 2)}), 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<i16> got = Swept(c.records, c.ends, c.variant);
        EXPECT_EQ(got, Model(c.records, c.ends, c.variant));
        // Two empty layers would also compare equal, so a minimum number of cells must differ from
        // -32767, the value of a cell the sweep left unset.
        i32 set = 0;
        for (i16 v : got) set += v != -32767 ? 1 : 0;
        EXPECT_GT(set, 10);
    }
}

TEST_F(Line3DSweep, ZeroEqualOneGivesAConstantGrooveAndTheRampReachesBothEnds) {
    // Raise: the deepest value along the line is its height.
    const auto along = [&](f32 z0, f32 z1, i32 column) {
        // The line runs along y = 10 from x = 2 to x = 18, which is row 20, columns 4 to 36, of
        // the 40-column grid.
        const std::vector<i16> h = Swept(
            ApplyLineZRampRecords(L3tRun({MakeRecord(10, 2, 10), MakeRecord(10, 18, 10)}), z0, z1), 1, kLine3DRaise);
        return h[std::size_t(20 * 40 + column)];
    };
    EXPECT_EQ(along(1, 1, 4), 100);
    EXPECT_EQ(along(1, 1, 20), 100);
    EXPECT_EQ(along(1, 1, 36), 100);
    // Heights count in hundredths: 0.5 gives 50 at the start and 2.5 gives 250 at the end. Column
    // 20 is halfway, so 0.5 + 2.0 / 2 = 1.5 gives 150. The profile's own centre height of 2 does
    // not show in these values.
    EXPECT_EQ(along(0.5f, 2.5f, 4), 50);
    EXPECT_EQ(along(0.5f, 2.5f, 36), 250);
    EXPECT_EQ(along(0.5f, 2.5f, 20), 150);
}

TEST(Line3DRecords, TheRampRunsFromZ0ToZ1OnEveryContourAndDropsPointsAndBadRuns) {
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    std::vector<TVectorRecord> in = L3tRun({MakeRecord(10, 0, 0), MakeRecord(10, 3, 0), MakeRecord(10, 3, 4)}, -1001);
    in.push_back(MakeRecord(11, 9, 9));
    in.push_back(MakeRecord(10, 9, 9));  // no length
    in.push_back(MakeRecord(11, 0, 10));
    in.push_back(MakeRecord(10, nan, 10));
    // This contour already has heights of 7, which the ramp must replace with 1 and 3.
    in.push_back(MakeRecord(11, 0, 20));
    in.push_back(MakeRecord(12, 0, 20, 7));
    in.push_back(MakeRecord(12, 10, 20, 7));
    const std::vector<TVectorRecord> out = ApplyLineZRampRecords(in, 1, 3);
    // Five records come from the first contour and three from the last; the run without length and
    // the one with a NaN leave nothing, not even their moves.
    ASSERT_EQ(out.size(), 8u);
    EXPECT_EQ(out[0].kind, 11);
    EXPECT_EQ(f32(out[0].value), -1001.0f);  // the tag stays
    // Heights follow the path length, here 3 + 4 = 7. The start stands twice at length 0, hence 1
    // two times; the corner at length 3 gets 1 + 2 * 3 / 7, about 1.857, and the end gets 3.
    const f32 want[] = {1.0f, 1.0f, 1.0f + 2.0f * 3 / 7, 3.0f};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(out[std::size_t(k + 1)].kind, 12);
        EXPECT_NEAR(f32(out[std::size_t(k + 1)].value), want[k], 1e-6);
    }
    EXPECT_EQ(out[5].kind, 11);
    EXPECT_EQ(f32(out[6].value), 1.0f);
    EXPECT_EQ(f32(out[7].value), 3.0f);
}

TEST(Line3DRecords, NormalFormTurnsPenUpsIntoMovesAndDrawsIntoPoints) {
    // The draw with value -10000 is the pen-up that starts a second contour, and the record of
    // kind 0 belongs to neither contour and is dropped.
    const std::vector<TVectorRecord> in = {MakeRecord(11, 1, 1, -1003), MakeRecord(10, 1.0005f, 1, 0.4f),
                                           MakeRecord(10, 5, 1), MakeRecord(10, 6, 6, -10000),
                                           MakeRecord(12, 7, 7, 2), MakeRecord(0, 1, 1), MakeRecord(10, 8, 8)};
    std::vector<TVectorRecord> ends;
    const std::vector<TVectorRecord> out = NormaliseLine3DRecords(in, &ends);
    // The first move is followed by a draw and is repeated as a point; the second is followed by a
    // record of kind 12 and is not. That makes four records for the first contour and three for
    // the second.
    const u8 kinds[] = {11, 12, 12, 12, 11, 12, 12};
    ASSERT_EQ(out.size(), std::size(kinds));
    for (std::size_t k = 0; k < out.size(); ++k) EXPECT_EQ(out[k].kind, kinds[k]) << k;
    EXPECT_EQ(f32(out[1].x), 1.0f);  // the move repeated as a point
    EXPECT_NEAR(f32(out[2].x), 1.0015f, 1e-6);  // moved off it by 0.001
    EXPECT_EQ(f32(out[2].value), 0.4f);
    // The pen-up mark must not survive as a height of -10000 in the new move.
    EXPECT_EQ(f32(out[4].value), 0.0f);
    // Two entries for each contour, with the contour's last point at the odd index.
    ASSERT_EQ(ends.size(), 4u);
    EXPECT_EQ(f32(ends[1].x), 5.0f);
    EXPECT_EQ(f32(ends[3].x), 8.0f);
}

class Line3DWriteBack : public test::FormToolTest {};

TEST_F(Line3DWriteBack, AnObjectOfAnotherLengthLeavesTheNextObjectByteIdentical) {
    // The pen-up inside this object must not be taken for its end: all four records up to the next
    // tagged move have to be replaced together.
    const std::vector<TVectorRecord> first = {MakeRecord(11, 0, 0, -1001), MakeRecord(12, 1, 0, 1),
                                              MakeRecord(10, 2, 0, -10000), MakeRecord(12, 3, 0, 1)};
    const std::vector<TVectorRecord> second = {MakeRecord(11, 5, 5, -1002), MakeRecord(10, 6, 6),
                                               MakeRecord(10, 7, 5)};
    // A shorter, an equally long and a longer replacement for the four stored records, so the
    // following object has to move forward, stay, or move back.
    for (const std::size_t length : {2u, 4u, 9u}) {
        SCOPED_TRACE(length);
        std::vector<TVectorRecord> stored = first;
        stored.insert(stored.end(), second.begin(), second.end());
        WriteAll(RunPath("Layer3.TMP"), test::RecordBytes(stored));
        // The tag -1001 in the move is what ties this line to the first stored object.
        std::vector<TVectorRecord> line{MakeRecord(11, 0, 0, -1001)};
        for (std::size_t k = 1; k < length; ++k) line.push_back(MakeRecord(12, f32(k), 1, 2));
        WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes(line));
        ASSERT_TRUE(WriteBackObjectRecords());
        EXPECT_EQ(Objects(), test::RecordBytes(line) + test::RecordBytes(second));
        EXPECT_FALSE(Exists(RunPath("Layer3.TMP.TMP")));
    }
    // Without a tag the line is appended.
    WriteAll(RunPath("Layer3.TMP"), test::RecordBytes(second));
    // L3tRun leaves the tag at 0 here, so no stored object matches and the one tagged -1002 must
    // stay in front unchanged.
    WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes(L3tRun({MakeRecord(12, 1, 1, 1)})));
    ASSERT_TRUE(WriteBackObjectRecords());
    EXPECT_EQ(Objects(), test::RecordBytes(second) + test::RecordBytes(L3tRun({MakeRecord(12, 1, 1, 1)})));
}

}  // namespace
}  // namespace quor

namespace quor {
namespace {

TEST_F(Line3DWriteBack, TheMenuShowsZ0Z1AndTheIconsOfEndsAndVariant) {
    TReliefToolValues v;
    Line3DDescriptor().defaults(v);
    EXPECT_EQ(v.texts.at(0), "#Rad003.000");
    EXPECT_EQ(v.mode, cmSub);
    v.numbers[kL3vZ0] = 0.5f;
    v.numbers[kL3vEnds] = 0;
    v.numbers[kL3vVariant] = kLine3DScale;
    const std::vector<TReliefToolMenuEntry> e = ReliefToolMenuEntries(Line3DDescriptor(), v, 1);
    // The entries are built from the values passed in, so a change to v shows only after another
    // call, as with the second list below. The size is asserted first because fixed positions are
    // read next.
    ASSERT_EQ(e.size(), 8u);
    EXPECT_EQ(e[1].icon, "1_RELENDGLATT32");
    EXPECT_EQ(e[2].caption, "Z0:0.5");
    EXPECT_EQ(e[4].icon, "1_LIN3DSKAL32");
    v.numbers[kL3vEnds] = 1;
    // The variant is set to a bare number here, and the entry must still come out with an icon.
    v.numbers[kL3vVariant] = 7;
    const std::vector<TReliefToolMenuEntry> f = ReliefToolMenuEntries(Line3DDescriptor(), v, 1);
    EXPECT_EQ(f[1].icon, "1_RELENDRUND32");
    EXPECT_EQ(f[4].icon, "1_VTRGRUNDH32");
}

}  // namespace
}  // namespace quor
