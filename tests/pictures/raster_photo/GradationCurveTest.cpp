// The grey gradation curve: its shape for the edge values of g, the index
// rule of ApplyGradation, the single-precision Bezier it is built from, and
// GradeFileDepths' rules on when a file is read and written.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "foundation/geometry/CurveFlattening.h"
#include "pictures/raster_photo/GradationCurve.h"
#include "support/Fixture.h"

namespace quor::test {
namespace {

// Checks curve building, value mapping, Bezier flattening and in-place grading of a record file
// against each other and against fixed numbers. The fixture builds a curve of evenly spaced
// samples for a given g, reads it at a fraction of its length, and stores records as raw bytes in
// the run directory. The file test works out its expected depths with the same curve and mapping
// calls, so it relies on the earlier tests to pin those down and itself proves only which records
// and files are touched.
class GradationCurve : public RunDirTest {
protected:
    static TProfileCurve Curve(f32 g) {
        TProfileCurve c;
        BuildGradationCurve(c, g);
        return c;
    }
    // x is a fraction of the scale, not a sample number: 0.25 reads sample 500, since 0.25 * 1999
    // = 499.75 is rounded.
    static f32 At(const TProfileCurve& c, f64 x) { return c.samples[GradationIndex(x)]; }
    // The records go out exactly as they lie in memory, 13 bytes each with no padding; the byte
    // offsets used further down depend on that.
    void PutRecords(const std::string& name, const std::vector<TVectorRecord>& r) {
        WriteAll(RunPath(name), std::string(reinterpret_cast<const char*>(r.data()), r.size() * sizeof(TVectorRecord)));
    }
};

TEST_F(GradationCurve, EdgeValuesBendTheCurveAsTheyShould) {
    for (f32 g : {-0.5f, -0.25f, 0.0f, 0.25f, 0.5f}) {
        const TProfileCurve c = Curve(g);
        EXPECT_FLOAT_EQ(c.length, 1.0f) << g;
        EXPECT_FLOAT_EQ(c.endHeight, 1.0f) << g;
        EXPECT_FLOAT_EQ(c.samples[kGradationLastSample], 1.0f) << g;
        EXPECT_EQ(c.samples[0], c.samples[1]) << g;
        // (0.5, 0.5) lies between samples 999 and 1000.
        EXPECT_NEAR((c.samples[999] + c.samples[1000]) / 2, 0.5f, 1e-4f) << g;
        // The curve may stay level but must not fall, or a greater depth would be graded to a
        // smaller one than its neighbour.
        for (i32 j = 1; j < kProfileSampleCount; ++j) ASSERT_GE(c.samples[j], c.samples[j - 1]) << g << " " << j;
    }
    const TProfileCurve identity = Curve(0.0f);
    // Starts at 1 because sample 0 repeats sample 1, about 0.0005, which would miss the tolerance
    // of 2e-5 around 0.
    for (i32 j = 1; j < kProfileSampleCount; j += 37) EXPECT_NEAR(identity.samples[j], j / 1999.0, 2e-5) << j;
    // g = 0.5 leaves (0, 0) and reaches (1, 1) flat: contrast.
    const TProfileCurve steep = Curve(0.5f);
    // The bounds come in pairs mirrored about (0.5, 0.5): below 0.002 at 0.02 goes with above
    // 0.998 at 0.98.
    EXPECT_LT(At(steep, 0.02), 0.002f);
    EXPECT_GT(At(steep, 0.98), 0.998f);
    EXPECT_LT(At(steep, 0.25), 0.2f);
    EXPECT_GT(At(steep, 0.75), 0.8f);
    // g = -0.5 leaves and reaches them steeply: the middle tones flatten.
    const TProfileCurve flat = Curve(-0.5f);
    EXPECT_GT(At(flat, 0.01), 0.1f);
    EXPECT_LT(At(flat, 0.99), 0.9f);
    EXPECT_GT(At(flat, 0.25), 0.35f);
    EXPECT_LT(At(flat, 0.75), 0.65f);
    // Beyond +-0.5 the curve is that of the limit; no number counts as 0.
    const TProfileCurve beyond = Curve(0.9f), none = Curve(std::numeric_limits<f32>::quiet_NaN());
    // Compared bit for bit, so g has to be limited before the curve is built; a merely similar
    // curve would not pass.
    EXPECT_EQ(std::memcmp(steep.samples, beyond.samples, sizeof steep.samples), 0);
    EXPECT_EQ(std::memcmp(identity.samples, none.samples, sizeof none.samples), 0);
}

TEST_F(GradationCurve, ValuesMapBySampleIndexAndScale) {
    const TProfileCurve c = Curve(0.3f);
    struct Case {
        f32 value, scale;
        i32 sample;
    };
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    const Case cases[] = {
        {2.0f, 2.0f, 1999},    // the value equal to the scale: the last sample
        {3.0f, 2.0f, 1999},    // above it: the same
        {1.0f, 2.0f, 1000},    // 999.5 rounds to the even 1000
        {0.0f, 2.0f, 0},
        {-0.5f, 2.0f, 0},      // below 0: sample 0
        {nan, 2.0f, 0},
        {0.25f, 1.0f, 500},    // 499.75
    };
    for (const Case& k : cases) {
        f32 v = k.value;
        ApplyGradation(v, c, k.scale);
        // The sample is multiplied by the scale again, so 3.0 at scale 2 comes back as about 2,
        // and a NaN comes back as a number.
        EXPECT_EQ(v, c.samples[k.sample] * k.scale) << k.value << " / " << k.scale;
    }
}

TEST_F(GradationCurve, BezierInSinglePrecisionFollowsTheDoubleOne) {
    const TQ2RRecord p0{11, 0, 0}, p1{10, 0.9f, 0}, p2{10, 0.1f, 1}, p3{10, 1, 1};
    TQ2RRecord out[kCurveRecordsMax];
    i32 count = 0;
    CubicBezierToQ2R(p0, p1, p2, count, out, 20, p3);
    ASSERT_EQ(count, 20);
    TVectorRecord w[kCurveRecordsMax];
    i16 wide = 0;
    CubicBezierToRecords(MakeRecord(11, 0, 0), MakeRecord(10, 0.9f, 0), MakeRecord(10, 0.1f, 1), MakeRecord(10, 1, 1),
                         20, w, wide);
    ASSERT_EQ(wide, 20);
    for (i32 k = 0; k < 20; ++k) {
        EXPECT_EQ(out[k].kind, 10);
        EXPECT_NEAR(out[k].x, w[k].x, 1e-6f);
        EXPECT_NEAR(out[k].y, w[k].y, 1e-6f);
    }
    EXPECT_EQ(f32(out[19].x), 1.0f);
    EXPECT_EQ(f32(out[19].y), 1.0f);
    // count still holds 20 from the first call, so this also shows that a call with no steps
    // resets it.
    CubicBezierToQ2R(p0, p1, p2, count, out, 0, p3);
    EXPECT_EQ(count, 0);
}

TEST_F(GradationCurve, FileDepthsAreGradedOnlyWhenTheyShouldBe) {
    // The records of kinds 11 and 10 carry depths too, 0.3 and 0.7, so grading them by mistake
    // would show up in the comparison.
    const std::vector<TVectorRecord> in = {MakeRecord(1, 0, 0), MakeRecord(11, 1, 1, 0.3f),
                                           MakeRecord(12, 2, 1, 0.5f), MakeRecord(10, 3, 1, 0.7f),
                                           MakeRecord(12, 4, 1, 1.5f), MakeRecord(12, 5, 1, 2.0f)};
    const std::string original(reinterpret_cast<const char*>(in.data()), in.size() * sizeof(TVectorRecord));
    struct Case {
        f32 g, scale;
        bool rewritten;
    };
    // 0.019 and 0.02 enclose the smallest g that counts, judged by its size without the sign. A
    // scale of 0 or below, or a g that is NaN, leaves the file alone even though the other value
    // is usable.
    const Case cases[] = {
        {0.019f, 2.0f, false}, {-0.019f, 2.0f, false}, {0.02f, 2.0f, true}, {-0.3f, 2.0f, true},
        {0.3f, 0.0f, false},   {0.3f, -1.0f, false},   {std::numeric_limits<f32>::quiet_NaN(), 2.0f, false},
    };
    for (const Case& k : cases) {
        // Written afresh for each case, because a rewritten file would otherwise be graded a
        // second time.
        PutRecords("PATH.TMP", in);
        GradeFileDepths(RunPath("PATH.TMP"), k.g, k.scale);
        const std::string got = ReadAll(RunPath("PATH.TMP"));
        ASSERT_EQ(got.size(), original.size());
        if (!k.rewritten) {
            EXPECT_EQ(got, original) << k.g << " " << k.scale;
            continue;
        }
        const TProfileCurve c = Curve(k.g);
        for (std::size_t r = 0; r < in.size(); ++r) {
            TVectorRecord want = in[r];
            if (want.kind == 12) {
                // ApplyGradation changes its argument in place, so the depth passes through a
                // local and is then put back into the expected record.
                f32 z = want.value;
                ApplyGradation(z, c, k.scale);
                want.value = z;
            }
            EXPECT_EQ(std::memcmp(got.data() + r * 13, &want, 13), 0) << "record " << r << " g " << k.g;
        }
        // The last point lies at the scale: it stays there.
        f32 last;
        // The depth is the last 4 of a record's 13 bytes, so that of record 5 starts at 5 * 13 + 9
        // = 74. That is no multiple of 4, hence the copy instead of a float pointer.
        std::memcpy(&last, got.data() + 5 * 13 + 9, 4);
        EXPECT_FLOAT_EQ(last, 2.0f);
    }
    // A file without kind-12 records is written back as it was; a missing
    // file stays missing.
    const std::vector<TVectorRecord> flat = {MakeRecord(11, 0, 0), MakeRecord(10, 1, 1, 0.4f)};
    PutRecords("FLAT.TMP", flat);
    // g and scale both pass the limits tested above, so only the lack of kind-12 records keeps the
    // content the same.
    GradeFileDepths(RunPath("FLAT.TMP"), 0.4f, 1.0f);
    EXPECT_EQ(ReadAll(RunPath("FLAT.TMP")), std::string(reinterpret_cast<const char*>(flat.data()), 26));
    GradeFileDepths(RunPath("NONE.TMP"), 0.4f, 1.0f);
    EXPECT_FALSE(Exists(RunPath("NONE.TMP")));
}

}  // namespace
}  // namespace quor::test
