// Height profiles: loading profile files, resampling, the parametric shapes
// against their analytic curves (arcs by radius, Bezier curves by numpy),
// the standard profiles and the path point lists.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "foundation/base/ProgramDirs.h"
#include "relief/HeightProfiles.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayerTestSupport.h"
#include "support/Fixture.h"

namespace quor {
namespace {

// Builds small lists of profile records, feeds them to the code under test in memory or through
// files in the run directory, and compares the outcome with numbers worked out by hand or by an
// oracle script. On the file route, records become raw bytes, then a file, then points, then a
// resampled curve. The resampled curves share one rule: sample k stands at x = k * length / 1999.
// ReliefIoState and CamError are globals that outlive a test, so the fixture clears them after
// each one, and a state left by one test cannot reach the next.
class HeightProfiles : public test::RunDirTest {
protected:
    void TearDown() override {
        ReliefIoState = 0;
        CamError = 0;
        test::RunDirTest::TearDown();
    }
};

// Copies the records byte for byte, so the file layout is the memory layout of TVectorRecord. The
// standard profile test reads such files back at 13 bytes a record, which holds only while the
// struct has no padding.
std::string ProfVectorBytes(const std::vector<TVectorRecord>& r) {
    return std::string(reinterpret_cast<const char*>(r.data()), r.size() * sizeof(TVectorRecord));
}

std::string ProfQ2RBytes(const std::vector<TQ2RRecord>& r) {
    return std::string(reinterpret_cast<const char*>(r.data()), r.size() * sizeof(TQ2RRecord));
}

// Both scales are 1, so length and heights come back in the units of the file. The caller owns the
// curve.
std::unique_ptr<TProfileCurve> ProfLoad(const std::string& file) {
    auto c = std::make_unique<TProfileCurve>();
    LoadProfileSamples(file, *c, 1, 1);
    return c;
}

TEST_F(HeightProfiles, ResamplingEdgeCases) {
    struct Case {
        const char* what;
        std::vector<TProfilePoint> points;
        f32 length, endHeight;
        std::vector<std::pair<i32, f32>> samples;  // index, height
    };
    // The length is the x of the last point, not the span: points at x = 2 and 4 give 4. Ahead of
    // the first point its line is extended backwards, so sample 100 (x = 0.2) has height -0.8.
    // Sample 0 repeats sample 1, which is why the diagonal starts at 10/1999 and not at 0. An end
    // height of 0 comes back as 0.001.
    const Case cases[] = {
        {"one point", {{11, 5, 3}}, 5, 3, {{0, 3}, {1, 3}, {1000, 3}, {1999, 3}}},
        {"diagonal", {{11, 0, 0}, {10, 10, 10}}, 10, 10,
         {{1000, 1000 * 10.0f / 1999}, {0, 10.0f / 1999}, {1, 10.0f / 1999}}},
        {"start at x = 2", {{11, 2, 1}, {10, 4, 3}}, 4, 3, {{100, 100 * 4.0f / 1999 - 1}, {999, 999 * 4.0f / 1999 - 1}}},
        {"end at height 0", {{11, 0, -1}, {10, 1, -1}, {10, 2, 0}}, 2, 0.001f, {{500, -1}, {1500, -0.49925f}}},
        {"first two at one x", {{11, 1, 5}, {10, 1, 2}, {10, 4, 2}}, 4, 2, {{1, 2}, {0, 2}, {200, 2}, {1500, 2}}},
        {"no points", {}, 0, 0.001f, {{0, 0}, {1999, 0}}},
    };
    for (const Case& c : cases) {
        auto curve = std::make_unique<TProfileCurve>();
        ResampleProfile(c.points.data(), i32(c.points.size()), *curve, 1, 1);
        EXPECT_FLOAT_EQ(curve->length, c.length) << c.what;
        EXPECT_FLOAT_EQ(curve->endHeight, c.endHeight) << c.what;
        // Without points the length is 0, yet the step is 1 and not 0.
        EXPECT_FLOAT_EQ(curve->step, c.points.empty() ? 1.0f : c.length / 1999) << c.what;
        for (auto [k, h] : c.samples) EXPECT_NEAR(curve->samples[k], h, 2e-5) << c.what << " sample " << k;
        // Two points at one x make a segment of zero width; dividing by that width would put an
        // infinity or a NaN into the samples.
        for (f32 s : curve->samples) ASSERT_TRUE(std::isfinite(s)) << c.what;
    }
    // Scales apply to length, step, end height and samples.
    const TProfilePoint d[] = {{11, 0, 0}, {10, 10, 10}};
    // The first scale stretches x (10 becomes 20), the second the heights (10 becomes 5). Sample
    // 1000 stays halfway along the curve, so only the height scale shows in it: about 2.5 instead
    // of 5.
    auto scaled = std::make_unique<TProfileCurve>();
    ResampleProfile(d, 2, *scaled, 2, 0.5f);
    EXPECT_FLOAT_EQ(scaled->length, 20);
    EXPECT_FLOAT_EQ(scaled->endHeight, 5);
    EXPECT_NEAR(scaled->samples[1000], 0.5f * 1000 * 10.0f / 1999, 1e-4);
}

TEST_F(HeightProfiles, ProfileFilesByExtension) {
    // Kind 138 stands between the two points on purpose: the Q2R formats keep it and count 3,
    // while the vector formats drop it and count 2. The last x is 4 either way.
    const std::vector<TQ2RRecord> q2r = {{136, 9, 9}, {137, 9, 9}, {11, 0, 1}, {138, 1, 2}, {10, 4, 2}};
    std::vector<TVectorRecord> tm1;
    for (const TQ2RRecord& r : q2r) tm1.push_back(MakeRecord(r.kind, r.x, r.y, 0));
    WriteAll(RunPath("p.PLI"), ProfQ2RBytes(q2r));
    WriteAll(RunPath("p.Q2R"), ProfQ2RBytes(q2r));
    WriteAll(RunPath("p.TM1"), ProfVectorBytes(tm1));
    WriteAll(RunPath("p.TMP"), ProfVectorBytes(tm1));
    WriteAll(RunPath("p.DXF"), ProfVectorBytes(tm1));
    WriteAll(RunPath("p.tm1"), ProfVectorBytes(tm1));
    WriteAll(RunPath("empty.TM1"), "");
    // Eight bytes are less than one 13-byte record, so no point can be read.
    WriteAll(RunPath("short.TM1"), std::string(8, '\x0b'));
    WriteAll(RunPath("headers.PLI"), ProfQ2RBytes({{135, 1, 1}, {139, 2, 2}}));
    struct Case {
        const char* file;
        i32 count;
        f32 lastX;
    };
    const Case cases[] = {
        {"p.PLI", 3, 4},  // header records only dropped at the start
        {"p.Q2R", 3, 4},
        {"p.TM1", 2, 4},  // dropped wherever they stand
        {"p.TMP", 2, 4},
        {"p.DXF", 0, 0},
        {"p.tm1", 0, 0},  // the extension is compared as written
        {"empty.TM1", 0, 0},
        {"short.TM1", 0, 0},
        {"headers.PLI", 0, 0},
        {"missing.TM1", 0, 0},
    };
    for (const Case& c : cases) {
        // LoadProfilePoints gets a bare pointer and no capacity, so the buffer has to hold the
        // largest profile.
        std::vector<TProfilePoint> pts(kProfilePointsMax + 1);
        // Starting at -1 shows whether the count is really set to 0 for files that give no points.
        i32 n = -1;
        // A failed load may leave its state behind; clearing it keeps the cases independent of
        // their order in the table.
        ReliefIoState = 0;
        LoadProfilePoints(RunPath(c.file), pts.data(), n);
        EXPECT_EQ(n, c.count) << c.file;
        if (n > 0) {
            EXPECT_EQ(f32(pts[std::size_t(n - 1)].x), c.lastX) << c.file;
        }
        const auto curve = ProfLoad(RunPath(c.file));
        EXPECT_EQ(curve->length, c.lastX) << c.file;
        if (n == 0) {
            EXPECT_EQ(curve->step, 1.0f) << c.file;
        }
    }
    // More than 2000 records: the first 2000 are read.
    std::vector<TVectorRecord> many;
    // Record k lies at x = k, so the length tells how many records were read: 1999 after 2000
    // records, 2000 if the last one were taken too.
    for (i32 k = 0; k < 2001; ++k) many.push_back(MakeRecord(k ? 10 : 11, f32(k), 1, 0));
    WriteAll(RunPath("many.TM1"), ProfVectorBytes(many));
    EXPECT_EQ(ProfLoad(RunPath("many.TM1"))->length, 1999.0f);
    // LoadProfileCurve hands the same curve out in pieces.
    std::vector<f32> samples(kProfileSampleCount);
    f32 length = 0, step = 0, end = 0;
    LoadProfileCurve(RunPath("p.TM1"), samples.data(), length, step, end);
    EXPECT_EQ(length, 4.0f);
    EXPECT_FLOAT_EQ(step, 4.0f / 1999);
    EXPECT_EQ(end, 2.0f);
    // The points left are (0, 1) and (4, 2), a slope of 0.25, so x = 2.001 gives 1.50025. Had the
    // record of kind 138 at (1, 2) been kept, the height here would be 2.
    EXPECT_NEAR(samples[1000], 1 + 0.25 * 1000 * 4.0 / 1999, 1e-5);
}

TEST_F(HeightProfiles, CurveOperations) {
    auto c = std::make_unique<TProfileCurve>();
    for (f32& s : c->samples) s = 1.0f;
    c->endHeight = 3;
    // The curve starts at 1, and a rise of 0.002 does not count yet, while 0.0021 does.
    c->samples[700] = 1.002f;
    EXPECT_FALSE(ProfileRisesAboveStart(*c));
    c->samples[700] = 1.0021f;
    EXPECT_TRUE(ProfileRisesAboveStart(*c));
    f32 m = 0;
    c->samples[1200] = 7.5f;
    ProfileMaxHeight(*c, m);
    EXPECT_EQ(m, 7.5f);
    // Inverting replaces a sample by endHeight minus the sample: 3 - 7.5 = -4.5 and 3 - 1 = 2. The
    // end height itself stays, so a second inversion would bring the samples back.
    InvertProfileCurve(*c);
    EXPECT_FLOAT_EQ(c->samples[1200], -4.5f);
    EXPECT_FLOAT_EQ(c->samples[0], 2.0f);
    EXPECT_EQ(c->endHeight, 3.0f);
}

TEST_F(HeightProfiles, KindsWithTheSameShape) {
    const std::pair<i32, i32> same[] = {{0, 128}, {3, 6}};
    for (auto [a, b] : same) {
        auto ca = std::make_unique<TProfileCurve>(), cb = std::make_unique<TProfileCurve>();
        ProfileShapeCurve(a, *ca, 2.5f, 1.0f, 1, 1);
        ProfileShapeCurve(b, *cb, 2.5f, 1.0f, 1, 1);
        EXPECT_EQ(ca->length, cb->length) << a << " " << b;
        // The heights must be equal to the bit, and ASSERT stops at the first difference instead
        // of reporting the rest of the curve.
        for (i32 k = 0; k < kProfileSampleCount; ++k) ASSERT_EQ(ca->samples[k], cb->samples[k]) << a << " " << b;
    }
}

// Each shape's records against the analytic curve: arcs by their centre and
// radius, Bezier curves by numpy at the same parameters, slopes by the line.
TEST_F(HeightProfiles, ShapesFollowTheirCurves) {
    // s is the size of the shape and e the length of its flat. The Bezier control points further
    // down are written out for 4 and 1.5 and must change with them.
    const f32 s = 4.0f, e = 1.5f;
    std::vector<TVectorRecord> recs(kProfileShapeRecordsMax + 1);
    struct ArcCase {
        i32 kind;
        f64 cx, cy, r;
        f32 endX;  // where the curve meets the end flat
    };
    const ArcCase arcs[] = {
        {2, s, 0, s, s},   // convex quarter circle rising from 0 to s
        {3, 0, 0, s, s},   // dome edge falling from s to 0
        {130, e, 0, s, e + s},
    };
    for (const ArcCase& a : arcs) {
        i32 n = 0;
        ProfileShapeRecords(a.kind, recs.data(), n, s, e);
        // Too few records would let the loop below pass without testing an arc.
        ASSERT_GT(n, 10) << a.kind;
        EXPECT_EQ(recs[0].kind, 11);
        for (i32 k = 0; k < n; ++k) {
            EXPECT_EQ(f32(recs[std::size_t(k)].value), 0.0f);
            const TVectorRecord& r = recs[std::size_t(k)];
            // Records on a flat are not on the circle and are skipped. Kind 130 also has a flat in
            // front, up to x = e; for the other kinds the lower bound of -1 excludes nothing, as
            // they start at 0.
            if (r.x < a.endX - 1e-4 && r.x > (a.kind == 130 ? e + 1e-4 : -1)) {
                EXPECT_NEAR(std::hypot(r.x - a.cx, r.y - a.cy), a.r, 1e-4) << "kind " << a.kind << " record " << k;
            }
        }
        // These kinds end at 5.5: kinds 2 and 3 add the flat after the arc (4 + 1.5), kind 130 has
        // it in front, so its arc ends there.
        EXPECT_NEAR(f32(recs[std::size_t(n - 1)].x), a.kind == 130 ? a.endX : a.endX + e, 1e-4) << a.kind;
    }
    // A circle segment of radius 5 and depth 2: from (0, -2) to (4, 0) on
    // the circle about (0, 3).
    TProfileShape seg{};
    // The centre lies radius - depth = 3 above the zero line, and the half chord is sqrt(25 - 9) =
    // 4, which gives the end point (4, 0).
    seg.code = kProfileCircleSegment;
    seg.radius = 5;
    seg.depth = 2;
    i32 n = 0;
    GenerateProfileShape(seg, recs.data(), n, 50);
    ASSERT_GT(n, 3);
    EXPECT_EQ(f32(recs[0].y), -2.0f);
    for (i32 k = 0; k < n; ++k) EXPECT_NEAR(std::hypot(recs[std::size_t(k)].x, recs[std::size_t(k)].y - 3), 5, 1e-4);
    EXPECT_NEAR(f32(recs[std::size_t(n - 1)].x), 4, 1e-3);
    // The 45-degree slope of kind 1 (mirrored: rising).
    ProfileShapeRecords(1, recs.data(), n, s, e);
    ASSERT_EQ(n, 3);
    EXPECT_NEAR(f32(recs[1].x), s, 1e-5);
    EXPECT_NEAR(f32(recs[1].y), s, 1e-5);
    EXPECT_NEAR(f32(recs[2].x), s + e, 1e-5);
    // Bezier kinds against numpy: kind 4 (unmirrored heights s - y) and 5.
    struct BezCase {
        i32 kind;
        std::string controls;
    };
    // The controls are x y pairs: three points make a quadratic curve, four a cubic one. Kind 132
    // is shifted right by e = 1.5 and is not mirrored.
    const BezCase bez[] = {
        {4, "0 4 2 0 4 0"},
        {5, "0 4 2.2 4 2.4 0 4 0"},
        {132, "1.5 4 3.5 4 5.5 0"},
    };
    for (const BezCase& b : bez) {
        ProfileShapeRecords(b.kind, recs.data(), n, s, e);
        const std::string out = RunPath("bez.txt");
        ASSERT_TRUE(test::RunReliefOracle("bezier_oracle.py", "'" + out + "' 50 " + b.controls));
        std::ifstream in(out);
        // Kinds below 128 store s - y, so a curve that starts at height 4 in the oracle starts at
        // 0 in the records.
        const bool mirrored = b.kind < 128;
        const i32 first = b.kind == 132 ? 2 : 1;  // after the move (and the start flat)
        for (i32 k = 0; k < 50; ++k) {
            f64 x = 0, y = 0;
            in >> x >> y;
            const TVectorRecord& r = recs[std::size_t(first + k)];
            EXPECT_NEAR(f32(r.x), x, 1e-4) << b.kind << " " << k;
            EXPECT_NEAR(f32(mirrored ? s - r.y : r.y), y, 1e-4) << b.kind << " " << k;
        }
    }
}

TEST_F(HeightProfiles, StandardProfilesAreWrittenOnDemand) {
    struct Case {
        const char* name;
        f32 x0, y0, x1, y1;  // first and last point
        f64 cx, cy;          // arc centre, or -1 for the straight slope
    };
    const Case cases[] = {
        {"", 0, 0, 1, 1, 1, 0},
        {"#Rad002.000", 0, 0, 1, 1, 0, 1},
        {"#Rad003.000", 0, 1, 1, 0, 0, 0},
        {"#Rad004.000", 0, 0.2f, 0.2f, 0, 0, 0},
        {"#Rad005.000", 0, 0, 10, 10, -1, 0},
    };
    for (const Case& c : cases) {
        // ResolveStandardProfile replaces the name it is given by the path of the written file, so
        // it works on a copy. The cases share that one file, which is why it is read before the
        // next case.
        std::string name = c.name;
        ResolveStandardProfile(name, 80, 50);
        EXPECT_EQ(name, WorkDir + kStandardProfileFile) << c.name;
        const std::string bytes = ReadAll(RunPath(kStandardProfileFile));
        ASSERT_EQ(bytes.size() % 13, 0u);
        std::vector<TVectorRecord> r(bytes.size() / 13);
        ASSERT_GE(r.size(), 2u) << c.name;
        std::memcpy(r.data(), bytes.data(), bytes.size());
        EXPECT_NEAR(f32(r.front().x), c.x0, 1e-5) << c.name;
        EXPECT_NEAR(f32(r.front().y), c.y0, 1e-5) << c.name;
        EXPECT_NEAR(f32(r.back().x), c.x1, 1e-4) << c.name;
        EXPECT_NEAR(f32(r.back().y), c.y1, 1e-4) << c.name;
        if (c.cx >= 0) {
            // A quarter circle is as wide as its radius, so x1 - x0 serves as the radius, for
            // example 0.2 for #Rad004.000.
            for (const TVectorRecord& p : r) EXPECT_NEAR(std::hypot(p.x - c.cx, p.y - c.cy), c.x1 - c.x0, 1e-4) << c.name;
        }
    }
    std::string other = "Chamfer.TM1";
    ResolveStandardProfile(other, 80, 50);
    EXPECT_EQ(other, "Chamfer.TM1");
}

TEST_F(HeightProfiles, PathPointLists) {
    struct Case {
        const char* what;
        std::vector<TVectorRecord> records;
        f32 step;
        i32 total;
        f32 lastX, lastY;
    };
    // The count is the whole steps along the line plus the start point: a length of 1 at step 0.5
    // gives 3. A step of 0 still gives a finite count, 6 points over 0.05. The last point lies on
    // the end of the line even when the step does not divide it evenly.
    const Case cases[] = {
        {"dx 1 dy 0.3 step 0.25", {MakeRecord(11, 0, 0), MakeRecord(10, 1, 0.3f)}, 0.25f, 5, 1, 0.3f},
        {"zero length", {MakeRecord(11, 2, 2), MakeRecord(10, 2, 2)}, 0.25f, 0, 0, 0},
        {"break below -10000", {MakeRecord(11, 0, 0), MakeRecord(10, 3, 0, -10000)}, 0.5f, 0, 0, 0},
        {"point with z, tiny step", {MakeRecord(11, 0, 0), MakeRecord(12, 0.05f, 0, 4)}, 0.0f, 6, 0.05f, 0},
        {"drawn record first", {MakeRecord(10, 1, 1), MakeRecord(10, 1, 2)}, 0.5f, 3, 1, 2},
    };
    for (const Case& c : cases) {
        TPointLists lists;
        RecordsToPointLists(c.records.data(), i32(c.records.size()), lists.blockIndex, lists.countInBlock, lists.blocks,
                            lists.total, c.step, 2.0f);
        EXPECT_EQ(lists.total, c.total) << c.what;
        if (c.total > 0) {
            // Only valid with points present: with none, countInBlock - 1 could point ahead of the
            // block.
            const TPathPoint& last = lists.blocks[lists.blockIndex][lists.countInBlock - 1];
            EXPECT_NEAR(f32(last.x), c.lastX, 1e-6) << c.what;
            EXPECT_NEAR(f32(last.y), c.lastY, 1e-6) << c.what;
            EXPECT_EQ(last.weight, 2.0f);
        }
        // The blocks belong to the caller and have to be freed for each case.
        FreePointerArray(lists.blockIndex, lists.blocks);
    }
    // 4500 points fill blocks 0 and 1 and open block 2; from a file too.
    const std::vector<TVectorRecord> line = {MakeRecord(11, 0, 0), MakeRecord(10, 449.95f, 0)};
    // 449.95 / 0.1 gives 4499 whole steps, plus the start 4500 points. Blocks hold 2000, so 500
    // are left for block 2.
    WriteAll(RunPath("path.TMP"), ProfVectorBytes(line));
    TPointLists lists;
    PathToPointLists(RunPath("path.TMP"), lists.blockIndex, lists.countInBlock, lists.blocks, lists.total, 0.1f, 1);
    EXPECT_EQ(lists.total, 4500);
    EXPECT_EQ(lists.blockIndex, 2);
    EXPECT_EQ(lists.countInBlock, 500);
    FreePointerArray(lists.blockIndex, lists.blocks);
    // Freeing also clears the pointer, so the lists do not keep an address of freed memory.
    EXPECT_EQ(lists.blocks[0], nullptr);
}

}  // namespace
}  // namespace quor
