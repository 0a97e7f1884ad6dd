// The profiled bodies: the lying cone, the polyradius body, the polyline
// profile body, the two-profile body and the polyring with its roll. Projected files are held against
// numpy's bodies written from their descriptions
// (tests/projection/oracles/profiled_bodies.py); the closed cases of their
// constants and profiles, and the profiles that are none (too short, not
// numbers, falling back).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/settings/ParamStore.h"
#include "projection/BodyProjection.h"
#include "projection/ConeBody.h"
#include "projection/PolyRadiusBody.h"
#include "projection/PolylineBody.h"
#include "projection/PolyringBody.h"
#include "projection/ProfilePairBody.h"
#include "projection/ProjectionServices.h"
#include "projection/ProjectionTestSupport.h"
#include "projection/RadiusBody.h"
#include "relief/ProfilePaths.h"
#include "support/Fixture.h"

namespace quor {
namespace {

using test::GetRecords;
using test::PutRecords;
using test::Rec;

// A profile's points as move and line records, behind a path header when
// asked.
std::vector<TVectorRecord> ProfileRecs(bool header, const std::vector<std::pair<f32, f32>>& points) {
    std::vector<TVectorRecord> v;
    if (header) v.push_back(Rec(155, 0, 0));
    for (std::size_t k = 0; k < points.size(); ++k) v.push_back(Rec(k == 0 ? 11 : 10, points[k].first, points[k].second));
    return v;
}

// Eleven strokes along x and eleven across them over 0..100 x 0..50, a
// little beyond it, behind a path header.
void PutCrossingStrokes(const std::string& file) {
    std::vector<TVectorRecord> src{Rec(155, 0, 0)};
    for (int k = 0; k < 11; ++k) {
        const f32 a = 5 * f32(k);
        src.push_back(Rec(11, -3, a));
        src.push_back(Rec(10, 103, a + 1));
        src.push_back(Rec(11, a * 2, -3));
        src.push_back(Rec(10, a * 2 + 3, 53));
    }
    PutRecords(file, src);
}

class ProfiledBodies : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        ResetParamsToDefaults();
        CamError = 0;
    }
    // The oracle's answer: worst error and count.
    std::pair<f64, int> Ask(const std::string& query) {
        const auto a = test::AskRecordOracle(RunDir(), {query}, "profiled_bodies.py");
        if (a.size() != 1 || a[0].size() != 1) return {1e9, 0};
        f64 worst = 0;
        int n = 0;
        std::sscanf(a[0][0].c_str(), "%lf %d", &worst, &n);
        return {worst, n};
    }
};

// Strokes over x0..x0+w, y0..y0+h, diagonal ones among them, behind a
// path header.
std::vector<TVectorRecord> ConeStrokes(f32 x0, f32 y0, f32 w, f32 h) {
    std::vector<TVectorRecord> v{Rec(155, 0, 0)};
    for (int k = 0; k < 9; ++k) {
        const f32 y = y0 + h * f32(k) / 8;
        v.push_back(Rec(11, x0, y));
        v.push_back(Rec(10, x0 + w / 2, y + h / 9));
        v.push_back(Rec(10, x0 + w, y));
        v.push_back(Rec(10, x0 + w / 3, h - y + 2 * y0));
    }
    return v;
}

struct ConeShape {
    u8 axis;
    f32 P, h1, h2, R1, R2;
};

TProjectionSettings ConeSettings(const ConeShape& c) {
    TProjectionSettings s{};
    s.stepX = s.stepY = 0.25f;
    SetProjectionFieldByte(s, kConeAxisAt, c.axis);
    SetProjectionFieldF32(s, kConeAxisPosAt, c.P);
    SetProjectionFieldF32(s, kConeHeight1At, c.h1);
    SetProjectionFieldF32(s, kConeHeight2At, c.h2);
    SetProjectionFieldF32(s, kConeRadius1At, c.R1);
    SetProjectionFieldF32(s, kConeRadius2At, c.R2);
    return s;
}

TEST_F(ProfiledBodies, ConePointsLieOnNumpysCone) {
    struct Case {
        ConeShape shape;
        f32 r;                       // corner radius of a corrected run
        f64 xMin, xMax, yMin, yMax;  // the layout
    };
    const Case cases[] = {
        {{1, 25, 2, 4, 10, 20}, 0, 0, 100, 0, 50},
        {{1, 25, 2, 2, 10, 10}, 0, 0, 100, 0, 50},
        {{1, 25, 3, 1, 15, 8}, 0.5f, 20, 120, 0, 50},  // the layout starts at x 20
        {{0, 40, 2, 5, 10, 12}, 0, 0, 100, 10, 60},    // axis Y at x 40
        {{1, 25, -4, -2, 10, 20}, 0, 0, 100, 0, 50},   // raised, crest sinking towards the second end
        {{1, 25, -2, -4, 12, 6}, 0, 0, 100, 0, 50},    // raised, dh < 0
        {{0, 50, -3, -1, 8, 16}, 0.5f, 0, 100, 0, 50}, // raised along Y, corrected
    };
    for (const Case& c : cases) {
        TProjectionSettings s = ConeSettings(c.shape);
        s.cornerRadius = c.r;
        TConeBody b;
        ASSERT_TRUE(PrepareConeBody(s, c.r > 0, c.xMin, c.xMax, c.yMin, c.yMax, b));
        PutRecords("src.TMP", ConeStrokes(f32(c.xMin), f32(c.yMin), f32(c.xMax - c.xMin), f32(c.yMax - c.yMin)));
        std::remove("out.TMP");
        TBodyRunState run;
        ASSERT_TRUE(ProjectOntoConeBody("src.TMP", "out.TMP", 0.3f, s, b, {}, run));
        const ConeShape& k = c.shape;
        const f32 r1 = c.r == 0 ? k.R1 : (k.h1 > 0 ? k.R1 - c.r : k.R1 + c.r);
        const f32 r2 = c.r == 0 ? k.R2 : (k.h2 > 0 ? k.R2 - c.r : k.R2 + c.r);
        const f64 start = k.axis == 1 ? c.xMin : c.yMin, len = k.axis == 1 ? c.xMax - c.xMin : c.yMax - c.yMin;
        char spec[256];
        std::snprintf(spec, sizeof spec, "cone:out.TMP:%d,%g,%g,%g,%g,%g,%g,%g:0.3", int(k.axis), f64(k.P), start, len,
                      f64(r1), f64(r2), f64(k.h1), f64(k.h2));
        const auto [worst, n] = Ask(spec);
        EXPECT_GT(n, 100) << spec;
        EXPECT_LT(worst, 2e-4) << spec;
        int headers = 0;
        for (const TVectorRecord& r : GetRecords("out.TMP")) {
            if (r.kind != 155) continue;
            ++headers;
            EXPECT_EQ(+r.x, kConeBodyCode);
            EXPECT_EQ(kConeBodyCode, 28.0f);
        }
        EXPECT_EQ(headers, 1);
    }
}

TEST_F(ProfiledBodies, ConeClosedCases) {
    // Equal ends: the radius body's trough.
    TProjectionSettings s = ConeSettings({1, 0, 2, 2, 10, 10});
    TConeBody b;
    ASSERT_TRUE(PrepareConeBody(s, false, 0, 100, -50, 50, b));
    TProjectionSettings rs{};
    SetProjectionFieldF32(rs, kRadiusRadiusAt, 10);
    SetProjectionFieldF32(rs, kRadiusHeightAt, 2);
    SetProjectionFieldByte(rs, kRadiusAxisAt, 1);
    TRadiusBody rb;
    ASSERT_TRUE(PrepareRadiusBody(rs, false, rb));
    for (f64 y = -12; y <= 12; y += 0.7) EXPECT_NEAR(ConeBodyDepth(b, 37, y), RadiusBodyDepth(rb, 37, y), 1e-9) << y;
    EXPECT_NEAR(ConeBodyDepth(b, 10, 0), 2.0, 1e-12);
    EXPECT_EQ(ConeBodyDepth(b, 10, 6), 0.0);

    // R 10 -> 20, h 2 -> 4: 3 on the axis at x 50, band edge at abs(b) 9.
    s = ConeSettings({1, 0, 2, 4, 10, 20});
    ASSERT_TRUE(PrepareConeBody(s, false, 0, 100, -50, 50, b));
    EXPECT_NEAR(ConeBodyDepth(b, 50, 0), 3.0, 1e-12);
    EXPECT_NEAR(ConeBodyDepth(b, 0, 0), 2.0, 1e-12);
    EXPECT_NEAR(ConeBodyDepth(b, 100, 0), 4.0, 1e-12);
    EXPECT_EQ(ConeBodyDepth(b, 50, 9), 0.0);
    EXPECT_EQ(ConeBodyDepth(b, 50, -9.001), 0.0);
    EXPECT_GT(ConeBodyDepth(b, 50, 8.99), 0.0);
    EXPECT_STREQ(ConeBodyPicture(s), "ProjBKegXV");

    // Raised, h1 -4, h2 -2: crest 0 at the first end, 2 at the second,
    // nowhere deeper than 4.
    s = ConeSettings({1, 0, -4, -2, 10, 20});
    ASSERT_TRUE(PrepareConeBody(s, false, 0, 100, -50, 50, b));
    EXPECT_NEAR(ConeBodyDepth(b, 0, 0), 0.0, 1e-12);
    EXPECT_NEAR(ConeBodyDepth(b, 100, 0), 2.0, 1e-12);
    EXPECT_NEAR(ConeBodyDepth(b, 50, 0), 1.0, 1e-12);
    for (f64 x = 0; x <= 100; x += 7)
        for (f64 y = -30; y <= 30; y += 3) EXPECT_LE(ConeBodyDepth(b, x, y), 4.0);
    EXPECT_EQ(ConeBodyDepth(b, 50, 40), 4.0);
    EXPECT_STREQ(ConeBodyPicture(s), "ProjBKegXE");

    // A layout from x 20: x 20 is the first end in the projection too.
    s = ConeSettings({1, 0, 2, 4, 10, 20});
    ASSERT_TRUE(PrepareConeBody(s, false, 20, 120, -50, 50, b));
    EXPECT_NEAR(ConeBodyDepth(b, 20, 0), 2.0, 1e-12);
    EXPECT_NEAR(ConeBodyDepth(b, 70, 0), 3.0, 1e-12);

    // Axis Y: along y from the layout's minimum y, across x from P.
    s = ConeSettings({0, 5, 2, 4, 10, 20});
    ASSERT_TRUE(PrepareConeBody(s, false, -50, 50, 10, 110, b));
    EXPECT_NEAR(ConeBodyDepth(b, 5, 60), 3.0, 1e-12);
    EXPECT_EQ(ConeBodyDepth(b, 14, 60), 0.0);
    EXPECT_STREQ(ConeBodyPicture(s), "ProjBKegYV");
    EXPECT_EQ(ConeBodyCore(s, b).step, f32(s.stepX));
    EXPECT_EQ(ConeBodyCore(ConeSettings({1, 0, 2, 4, 10, 20}), b).block, kConeCoreBlock);
}

// An axis of no length leaves the slope undefined (before: a / 0 and a
// start depth from arctan of infinity); a corrected radius below 0 is cut.
TEST_F(ProfiledBodies, ConeUndefinedAxisAndCutRadius) {
    TProjectionSettings s = ConeSettings({1, 0, -4, -2, 10, 20});
    TConeBody b;
    EXPECT_FALSE(PrepareConeBody(s, false, 30, 30, -50, 50, b));
    EXPECT_FALSE(PrepareConeBody(s, false, 30, 30.0005, -50, 50, b));
    EXPECT_TRUE(PrepareConeBody(s, false, 30, 30.002, -50, 50, b));
    // Axis Y measures the y extent.
    SetProjectionFieldByte(s, kConeAxisAt, 0);
    EXPECT_FALSE(PrepareConeBody(s, false, 0, 100, 7, 7, b));
    bool tooDeep = true;
    s.depth = 0.4f;
    EXPECT_EQ(SetConeStartDepth(s, b, tooDeep), 0.4f) << "no slope taken from an undefined axis";
    EXPECT_FALSE(tooDeep);

    s = ConeSettings({1, 0, 2, -3, 1, 10});
    s.cornerRadius = 1.5f;
    ASSERT_TRUE(PrepareConeBody(s, true, 0, 100, 0, 10, b));
    EXPECT_TRUE(b.radiusCut);
    EXPECT_EQ(b.R1, 0.0);
    EXPECT_NEAR(b.R1 + b.dR, 11.5, 1e-6);
    EXPECT_EQ(ConeBodyDepth(b, 0, 0), 0.0);
    s.cornerRadius = 0.5f;
    ASSERT_TRUE(PrepareConeBody(s, true, 0, 100, 0, 10, b));
    EXPECT_FALSE(b.radiusCut);
    EXPECT_NEAR(b.R1, 0.5, 1e-6);
}

TEST_F(ProfiledBodies, ConeStartDepthOnTheCrestSlope) {
    TProjectionSettings s = ConeSettings({1, 0, -4, -2, 10, 20});
    s.depth = 0.5f;
    s.cornerRadius = 1;
    s.value46 = 1;
    TConeBody b;
    ASSERT_TRUE(PrepareConeBody(s, true, 0, 100, -50, 50, b));
    bool tooDeep = true;
    const f64 lift = 1 / std::cos(std::atan(0.02)) - 1;
    EXPECT_NEAR(SetConeStartDepth(s, b, tooDeep), 0.5 - lift, 1e-6);
    EXPECT_FALSE(tooDeep);
    // A steep crest: the correction beyond the first tool value.
    ASSERT_TRUE(PrepareConeBody(s, true, 0, 0.01, -50, 50, b));
    s.value46 = 0.01f;
    EXPECT_LT(SetConeStartDepth(s, b, tooDeep), 0.5f);
    EXPECT_TRUE(tooDeep);
    // A trough keeps the record's depth.
    s = ConeSettings({1, 0, 2, 4, 10, 20});
    s.depth = 0.5f;
    s.cornerRadius = 1;
    ASSERT_TRUE(PrepareConeBody(s, true, 0, 100, -50, 50, b));
    EXPECT_EQ(SetConeStartDepth(s, b, tooDeep), 0.5f);
    EXPECT_FALSE(tooDeep);
}

TEST_F(ProfiledBodies, ConeHeightSignFollowsTheNewValue) {
    struct Case {
        bool first;
        f32 value, h1, h2;
    };
    const Case cases[] = {{true, -3, -3, -4}, {true, 1.5f, 1.5f, 4}, {false, -1, -2, -1}, {false, 0, -2, 0}};
    for (const Case& c : cases) {
        TProjectionSettings s = ConeSettings({1, 0, 2, 4, 10, 20});
        SetConeEndHeight(s, c.first, c.value);
        EXPECT_EQ(ProjectionFieldF32(s, kConeHeight1At), c.h1);
        EXPECT_EQ(ProjectionFieldF32(s, kConeHeight2At), c.h2);
    }
    TProjectionSettings s = ConeSettings({1, 0, 2, 4, 10, 20});
    SetConeEndHeight(s, true, -3);
    EXPECT_STREQ(ConeBodyPicture(s), "ProjBKegXE");
}

TProjectionSettings PolyRadiusSettings(u8 axis, f32 axisPos, u8 sign) {
    TProjectionSettings s{};
    s.stepX = s.stepY = 0.25f;
    SetProjectionFieldByte(s, kPolyRadiusAxisAt, axis);
    SetProjectionFieldF32(s, kPolyRadiusAxisPosAt, axisPos);
    SetProjectionFieldByte(s, kPolyRadiusSignAt, sign);
    return s;
}


TEST_F(ProfiledBodies, PolyRadiusPointsMatchNumpysBody) {
    struct Case {
        u8 axis, sign;
        f32 axisPos;
    };
    const std::vector<std::pair<f32, f32>> profile{{0, 5}, {30, 12}, {55, 8}, {80, 8}, {100, 3}};
    const Case cases[] = {{1, 1, 25}, {1, 0, 25}, {0, 1, 40}, {0, 0, 60}};
    for (const Case& c : cases) {
        TProjectionSettings s = PolyRadiusSettings(c.axis, c.axisPos, c.sign);
        PutRecords(kPolyRadiusProfileFile, ProfileRecs(true, profile));
        TPolyRadiusBody b;
        ASSERT_TRUE(LoadRadiusProfile(s, false, b));
        EXPECT_EQ(b.H, 12.0);
        // Strokes inside the profile's range, across the axis.
        std::vector<TVectorRecord> src{Rec(155, 0, 0)};
        for (int k = 0; k < 9; ++k) {
            const f32 along = 2 + 95 * f32(k) / 8, across = c.axisPos - 16 + 4 * f32(k);
            const auto at = [&c](f32 a, f32 b) { return c.axis == 1 ? std::pair{a, b} : std::pair{b, a}; };
            const auto [x0, y0] = at(along, c.axisPos - 15);
            const auto [x1, y1] = at(97 - along / 2, c.axisPos + 15);
            const auto [x2, y2] = at(3, across);
            const auto [x3, y3] = at(97, across);
            src.push_back(Rec(11, x0, y0));
            src.push_back(Rec(10, x1, y1));
            src.push_back(Rec(11, x2, y2));
            src.push_back(Rec(10, x3, y3));
        }
        PutRecords("src.TMP", src);
        std::remove("out.TMP");
        TBodyRunState run;
        ASSERT_TRUE(ProjectOntoPolyRadius("src.TMP", "out.TMP", 0.2f, s, b, {}, run));
        char spec[256];
        std::snprintf(spec, sizeof spec, "polyradius:out.TMP:%d,%g,%d:0,5,30,12,55,8,80,8,100,3:0.2", int(c.axis),
                      f64(c.axisPos), int(c.sign));
        const auto [worst, n] = Ask(spec);
        EXPECT_GT(n, 200) << spec;
        EXPECT_LT(worst, 2e-4) << spec;
        int headers = 0;
        for (const TVectorRecord& r : GetRecords("out.TMP"))
            if (r.kind == 155) {
                ++headers;
                EXPECT_EQ(+r.x, 24.0f);
            }
        EXPECT_EQ(headers, 1);
    }
}

TEST_F(ProfiledBodies, PolyRadiusClosedCases) {
    TProjectionSettings s = PolyRadiusSettings(1, 0, 1);
    PutRecords(kPolyRadiusProfileFile, ProfileRecs(true, {{0, 5}, {100, 10}}));
    TPolyRadiusBody b;
    ASSERT_TRUE(LoadRadiusProfile(s, false, b));
    EXPECT_NEAR(ProfileRadiusAt(b, 50), 7.5, 1e-12);
    EXPECT_NEAR(PolyRadiusBodyDepth(b, 50, 0), 7.5, 1e-12);
    EXPECT_NEAR(PolyRadiusBodyDepth(b, 50, 6), 4.5, 1e-12);
    EXPECT_EQ(PolyRadiusBodyDepth(b, 120, 0), 0.0);
    EXPECT_EQ(PolyRadiusBodyDepth(b, 50, 7.5), 0.0);
    // Before the first point: the first radius and 0.0001 of the slope.
    EXPECT_NEAR(ProfileRadiusAt(b, -20), 5 + 0.0001 * 0.05, 1e-12);
    EXPECT_STREQ(PolyRadiusPicture(s), "ProjBPolyRXV");

    s = PolyRadiusSettings(1, 0, 0);
    ASSERT_TRUE(LoadRadiusProfile(s, false, b));
    EXPECT_EQ(b.H, 10.0);
    EXPECT_NEAR(PolyRadiusBodyDepth(b, 50, 0), 2.5, 1e-12);
    EXPECT_EQ(PolyRadiusBodyDepth(b, 50, 8), 10.0);
    EXPECT_EQ(PolyRadiusBodyDepth(b, 120, 0), 10.0);
    EXPECT_STREQ(PolyRadiusPicture(s), "ProjBPolyRXE");

    // Axis Y: along y, across x; negative radii taken as 0.
    s = PolyRadiusSettings(0, 10, 1);
    PutRecords(kPolyRadiusProfileFile, ProfileRecs(true, {{0, -4}, {20, 6}, {40, 6}}));
    ASSERT_TRUE(LoadRadiusProfile(s, false, b));
    EXPECT_NEAR(ProfileRadiusAt(b, 0), 0.0001 * 0.3, 1e-12);
    EXPECT_NEAR(PolyRadiusBodyDepth(b, 10, 30), 6.0, 1e-12);
    EXPECT_NEAR(PolyRadiusBodyDepth(b, 13, 30), std::sqrt(27.0), 1e-12);
    EXPECT_STREQ(PolyRadiusPicture(s), "ProjBPolyRYV");
    EXPECT_EQ(PolyRadiusCore(s, b).step, 0.25f);
    EXPECT_EQ(PolyRadiusCore(s, b).block, kPolyRadiusCoreBlock);

    // A run of the graphic source: the profile offset inward by the corner
    // radius for a trough, outward for a raised body.
    s = PolyRadiusSettings(1, 0, 1);
    s.cornerRadius = 1;
    PutRecords(kPolyRadiusProfileFile, ProfileRecs(true, {{0, 8}, {50, 8}, {100, 8}}));
    ASSERT_TRUE(LoadRadiusProfile(s, true, b));
    EXPECT_NEAR(ProfileRadiusAt(b, 40), 7.0, 1e-5);
    SetProjectionFieldByte(s, kPolyRadiusSignAt, 0);
    ASSERT_TRUE(LoadRadiusProfile(s, true, b));
    EXPECT_NEAR(ProfileRadiusAt(b, 40), 9.0, 1e-5);
    EXPECT_NEAR(b.H, 9.0, 1e-5);
}

// Profiles that leave no body (before: a profile of one point read the
// point before the first, and the driver checked nothing).
TEST_F(ProfiledBodies, PolyRadiusProfilesThatAreNone) {
    const f32 nan = std::numeric_limits<f32>::quiet_NaN(), inf = std::numeric_limits<f32>::infinity();
    const std::vector<std::vector<TVectorRecord>> bad{
        {},
        ProfileRecs(true, {{10, 5}}),
        ProfileRecs(true, {{0, 5}, {nan, 6}, {20, 7}}),
        ProfileRecs(true, {{0, 5}, {10, inf}, {20, 7}}),
        ProfileRecs(true, {{0, 5}, {10, 6}, {9.999f, 7}, {20, 7}}),
        {Rec(155, 0, 0), Rec(156, 3, 4)},
    };
    TProjectionSettings s = PolyRadiusSettings(1, 0, 1);
    for (std::size_t k = 0; k < bad.size(); ++k) {
        PutRecords(kPolyRadiusProfileFile, bad[k]);
        TPolyRadiusBody b;
        EXPECT_FALSE(LoadRadiusProfile(s, false, b)) << k;
        EXPECT_EQ(b.H, 0.0) << k;
        EXPECT_EQ(ProfileRadiusAt(b, 10), 0.0) << k;
        EXPECT_EQ(PolyRadiusBodyDepth(b, 10, 0), 0.0) << k;
    }
    // A place falling back by less than 0.001 is kept.
    PutRecords(kPolyRadiusProfileFile, ProfileRecs(true, {{0, 5}, {10, 6}, {9.9995f, 7}, {20, 7}}));
    TPolyRadiusBody b;
    EXPECT_TRUE(LoadRadiusProfile(s, false, b));
    // No file at all.
    std::remove(kPolyRadiusProfileFile);
    EXPECT_FALSE(LoadRadiusProfile(s, false, b));
    // The raised body without a profile adds nothing either.
    SetProjectionFieldByte(s, kPolyRadiusSignAt, 0);
    EXPECT_FALSE(LoadRadiusProfile(s, false, b));
    EXPECT_EQ(PolyRadiusBodyDepth(b, 10, 0), 0.0);
    // A projection onto no profile writes the path depths unchanged.
    PutRecords("src.TMP", {Rec(155, 0, 0), Rec(11, 0, 0), Rec(10, 10, 0)});
    TBodyRunState run;
    ASSERT_TRUE(ProjectOntoPolyRadius("src.TMP", "out.TMP", 0.2f, s, b, {}, run));
    for (const TVectorRecord& r : GetRecords("out.TMP"))
        if (r.kind == 12) {
            EXPECT_NEAR(+r.value, 0.2f, 1e-6);
        }
}


TEST_F(ProfiledBodies, PolylinePointsMatchNumpysProfile) {
    // A moulding: a step, a groove and a slope; the layout 0..100 x 0..60.
    const std::vector<std::pair<f32, f32>> profile{{-5, 0}, {10, 0}, {10, -3}, {25, -3}, {35, -8}, {45, -3}, {70, 1}};
    struct Case {
        u8 direction;
        f32 r;  // corner radius of a run of the graphic source
    };
    for (const Case& c : {Case{1, 0}, Case{0, 0}, Case{1, 0.5f}, Case{0, 0.5f}}) {
        TProjectionSettings s{};
        s.stepX = 0.4f;
        s.stepY = 0.2f;
        s.cornerRadius = c.r;
        SetProjectionFieldByte(s, kPolylineDirectionAt, c.direction);
        PutRecords(kProjectionResultFile, ProfileRecs(false, profile));
        TPolylineBody b;
        ASSERT_TRUE(LoadPolylineProfile(s, c.r > 0, 0, 100, 0, 60, b));
        std::vector<TVectorRecord> src{Rec(155, 0, 0)};
        for (int k = 0; k < 11; ++k) {
            const f32 a = 6 * f32(k);
            src.push_back(Rec(11, -3, a));
            src.push_back(Rec(10, 103, a + 2));
            src.push_back(Rec(11, a * 1.6f, -3));
            src.push_back(Rec(10, a * 1.6f + 5, 63));
        }
        PutRecords("src.TMP", src);
        std::remove("out.TMP");
        TBodyRunState run;
        ASSERT_TRUE(ProjectOntoPolylineBody("src.TMP", "out.TMP", 0.1f, s, b, {}, run));
        const f64 half = (c.direction == 1 ? 0.2 : 0.4) / 2;
        char spec[256];
        // The offset profile of the corrected run as the relief core left it.
        std::snprintf(spec, sizeof spec, "polyline:out.TMP:%d,%g,%g,%g,%g:%s:0.1", int(c.direction), -half,
                      100 + half, -half, 60 + half, c.r > 0 ? kFlankToolPathFile : kProjectionResultFile);
        const auto [worst, n] = Ask(spec);
        EXPECT_GT(n, 400) << spec;
        EXPECT_LT(worst, 2e-4) << spec;
        int headers = 0;
        for (const TVectorRecord& r : GetRecords("out.TMP"))
            if (r.kind == 155) {
                ++headers;
                EXPECT_EQ(+r.x, 29.0f);
            }
        EXPECT_EQ(headers, 1);
        if (c.r > 0) {
            // The offset lies 0.5 above the flat start of the drawn profile.
            EXPECT_NEAR(b.py.front(), 0.5, 1e-3);
        }
    }
}

TEST_F(ProfiledBodies, PolylineEndRulesStepsAndBounds) {
    TProjectionSettings s{};
    s.stepX = s.stepY = 1;
    SetProjectionFieldByte(s, kPolylineDirectionAt, 0);
    PutRecords(kProjectionResultFile, ProfileRecs(false, {{0, 0}, {10, -5}, {20, 0}}));
    TPolylineBody b;
    ASSERT_TRUE(LoadPolylineProfile(s, false, 0, 100, 0, 100, b));
    EXPECT_EQ(b.T, 0.0);
    EXPECT_NEAR(PolylineProfileDepth(b, 10), 5.0, 1e-12);
    EXPECT_NEAR(PolylineProfileDepth(b, 5), 2.5, 1e-12);
    EXPECT_NEAR(PolylineProfileDepth(b, 20), 0.0, 1e-12);
    EXPECT_EQ(PolylineProfileDepth(b, 25), 0.0);
    EXPECT_NEAR(PolylineProfileDepth(b, -3), 0.0, 1e-4);
    // Direction Y: the depth follows x, the same for every y; outside the
    // layout grown by half a step: 0.
    EXPECT_NEAR(PolylineBodyDepth(b, 5, 50), 2.5, 1e-12);
    EXPECT_NEAR(PolylineBodyDepth(b, 5, 100.4), 2.5, 1e-12);
    EXPECT_EQ(PolylineBodyDepth(b, 5, 100.6), 0.0);
    EXPECT_EQ(PolylineBodyDepth(b, -0.6, 3), 0.0);
    EXPECT_STREQ(PolylineBodyPicture(s), "ProjBPLinY");
    EXPECT_STREQ(PolylineAxisLetterText(s), "   Y");
    // A vertical step: at its x the first point's height, past it the
    // second's.
    PutRecords(kProjectionResultFile, ProfileRecs(false, {{0, 0}, {10, 0}, {10, 5}, {20, 5}}));
    SetProjectionFieldByte(s, kPolylineDirectionAt, 1);
    ASSERT_TRUE(LoadPolylineProfile(s, false, 0, 100, 0, 100, b));
    EXPECT_NEAR(PolylineBodyDepth(b, 50, 10), 5.0, 1e-12);
    EXPECT_NEAR(PolylineBodyDepth(b, 50, 10.001), 0.0, 1e-12);
    EXPECT_NEAR(PolylineBodyDepth(b, 7, 10.001), 0.0, 1e-12);
    EXPECT_STREQ(PolylineBodyPicture(s), "ProjBPLinX");
}

// No profile, one point, not numbers or falling back: no body (before: a
// profile of one point read the point before the first).
TEST_F(ProfiledBodies, PolylineProfilesThatAreNone) {
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    TProjectionSettings s{};
    TPolylineBody b;
    std::remove(kProjectionResultFile);
    EXPECT_FALSE(LoadPolylineProfile(s, false, 0, 10, 0, 10, b));
    for (const auto& bad : {ProfileRecs(false, {{3, 4}}), ProfileRecs(false, {{0, 0}, {5, nan}, {9, 1}}),
                            ProfileRecs(false, {{0, 0}, {5, 1}, {4, 1}}), std::vector<TVectorRecord>{}}) {
        PutRecords(kProjectionResultFile, bad);
        EXPECT_FALSE(LoadPolylineProfile(s, false, 0, 10, 0, 10, b));
        EXPECT_EQ(PolylineProfileDepth(b, 2), 0.0);
    }
}


TEST_F(ProfiledBodies, ProfilePairPointsMatchNumpysCombination) {
    // Different tops: the y profile's is 1 higher.
    const auto xProfile = ProfileRecs(false, {{-2, 0}, {30, -4}, {50, -1}, {80, 0}});
    const auto yProfile = ProfileRecs(false, {{-2, 1}, {20, -2}, {25, -2}, {40, 1}, {55, 1}});
    for (const u8 comb : {kProfilesOr, kProfilesAnd, kProfilesAdd}) {
        for (const f32 r : {0.0f, 0.5f}) {
            TProjectionSettings s{};
            s.stepX = s.stepY = 0.3f;
            s.cornerRadius = r;
            SetProjectionFieldByte(s, kProfilePairCombinationAt, comb);
            SetProjectionFieldByte(s, kPolylineDirectionAt, 1);
            PutRecords(kProjectionResultFile, xProfile);
            PutRecords(kProjectionSecondFile, yProfile);
            TProfilePairBody b;
            ASSERT_TRUE(LoadProfilePair(s, r > 0, 0, 100, 0, 50, b));
            // The offset profiles as the relief core leaves them, for numpy.
            if (r > 0) {
                std::vector<TVectorRecord> xs, ys;
                LoadFlankToolPath(kProjectionResultFile, xs, r);
                PutRecords("xoffset.TMP", xs);
                LoadFlankToolPath(kProjectionSecondFile, ys, r);
                PutRecords("yoffset.TMP", ys);
            }
            PutCrossingStrokes("src.TMP");
            std::remove("out.TMP");
            TBodyRunState run;
            ASSERT_TRUE(ProjectOntoProfilePairBody("src.TMP", "out.TMP", 0.1f, s, b, {}, run));
            char spec[256];
            std::snprintf(spec, sizeof spec, "pair:out.TMP:%d,-0.15,100.15,-0.15,50.15:%s:0.1", int(comb),
                          r > 0 ? "xoffset.TMP,yoffset.TMP" : "ProjAr08.TMP,ProjAr07.TMP");
            const auto [worst, n] = Ask(spec);
            EXPECT_GT(n, 400) << spec;
            EXPECT_LT(worst, 2e-4) << spec;
            int headers = 0;
            for (const TVectorRecord& rec : GetRecords("out.TMP"))
                if (rec.kind == 155) {
                    ++headers;
                    EXPECT_EQ(+rec.x, 30.0f);
                }
            EXPECT_EQ(headers, 1);
        }
    }
}

TEST_F(ProfiledBodies, ProfilePairClosedCases) {
    TProjectionSettings s{};
    s.stepX = s.stepY = 1;
    // x profile 2 deep at x 10, y profile 3 deep at y 20, both tops 0.
    PutRecords(kProjectionResultFile, ProfileRecs(false, {{0, 0}, {10, -2}, {20, 0}}));
    PutRecords(kProjectionSecondFile, ProfileRecs(false, {{0, 0}, {20, -3}, {40, 0}}));
    TProfilePairBody b;
    const struct {
        u8 comb;
        f64 at;
        const char* picture;
    } cases[] = {{kProfilesOr, 3, "ProjBPLinXYOR"}, {kProfilesAnd, 2, "ProjBPLinXYAND"}, {kProfilesAdd, 5, "ProjBPLinXYADD"}};
    for (const auto& c : cases) {
        SetProjectionFieldByte(s, kProfilePairCombinationAt, c.comb);
        ASSERT_TRUE(LoadProfilePair(s, false, 0, 100, 0, 100, b));
        EXPECT_NEAR(ProfilePairBodyDepth(b, 10, 20), c.at, 1e-12) << c.picture;
        EXPECT_STREQ(ProfilePairPicture(s), c.picture);
    }
    // Past the x profile's last point u = 0: AND 0, OR w.
    SetProjectionFieldByte(s, kProfilePairCombinationAt, kProfilesAnd);
    ASSERT_TRUE(LoadProfilePair(s, false, 0, 100, 0, 100, b));
    EXPECT_EQ(ProfilePairBodyDepth(b, 30, 20), 0.0);
    SetProjectionFieldByte(s, kProfilePairCombinationAt, kProfilesOr);
    ASSERT_TRUE(LoadProfilePair(s, false, 0, 100, 0, 100, b));
    EXPECT_NEAR(ProfilePairBodyDepth(b, 30, 20), 3.0, 1e-12);
    // Outside the layout grown by half a step: 0.
    EXPECT_EQ(ProfilePairBodyDepth(b, 10, 100.6), 0.0);
    // A y profile flat at the common top: OR is the x profile alone, AND 0.
    PutRecords(kProjectionSecondFile, ProfileRecs(false, {{0, 0}, {100, 0}}));
    ASSERT_TRUE(LoadProfilePair(s, false, 0, 100, 0, 100, b));
    EXPECT_NEAR(ProfilePairBodyDepth(b, 5, 37), 1.0, 1e-12);
    SetProjectionFieldByte(s, kProfilePairCombinationAt, kProfilesAnd);
    ASSERT_TRUE(LoadProfilePair(s, false, 0, 100, 0, 100, b));
    EXPECT_EQ(ProfilePairBodyDepth(b, 5, 37), 0.0);
    // Different tops: the lower profile is measured from the higher top.
    PutRecords(kProjectionSecondFile, ProfileRecs(false, {{0, 4}, {100, 4}}));
    SetProjectionFieldByte(s, kProfilePairCombinationAt, kProfilesAdd);
    ASSERT_TRUE(LoadProfilePair(s, false, 0, 100, 0, 100, b));
    EXPECT_NEAR(ProfilePairBodyDepth(b, 10, 50), 6.0, 1e-12);
    // Either profile missing or too short: no body.
    PutRecords(kProjectionSecondFile, ProfileRecs(false, {{0, 4}}));
    EXPECT_FALSE(LoadProfilePair(s, false, 0, 100, 0, 100, b));
    std::remove(kProjectionSecondFile);
    EXPECT_FALSE(LoadProfilePair(s, false, 0, 100, 0, 100, b));
    EXPECT_EQ(ProfilePairBodyDepth(b, 10, 20), 0.0);
}

TEST_F(ProfiledBodies, PolyringPointsMatchNumpysRing) {
    const auto profile = ProfileRecs(false, {{0, 5}, {10, 5}, {20, 0}, {32, 2}, {45, 1}});
    for (const f32 r : {0.0f, 0.5f}) {
        TProjectionSettings s{};
        s.stepX = 0.2f;
        s.stepY = 0.4f;
        s.cornerRadius = r;
        SetProjectionFieldF32(s, kRingCentreXAt, 40);
        SetProjectionFieldF32(s, kRingCentreYAt, 25);
        PutRecords(kProjectionResultFile, profile);
        TPolyringBody b;
        ASSERT_TRUE(LoadRingProfile(s, r > 0, 0, 100, 0, 50, b));
        // The offset profile as the relief core leaves it, for numpy.
        if (r > 0) {
            std::vector<TVectorRecord> offset;
            LoadFlankToolPath(kProjectionResultFile, offset, r);
            PutRecords("offset.TMP", offset);
        }
        PutCrossingStrokes("src.TMP");
        std::remove("out.TMP");
        TBodyRunState run;
        ASSERT_TRUE(ProjectOntoPolyring("src.TMP", "out.TMP", 0.1f, s, b, {}, run));
        // The layout grown by (step X + step Y) / 4.
        char spec[256];
        std::snprintf(spec, sizeof spec, "ring:out.TMP:40,25,-0.15,100.15,-0.15,50.15:%s:0.1",
                      r > 0 ? "offset.TMP" : kProjectionResultFile);
        const auto [worst, n] = Ask(spec);
        EXPECT_GT(n, 300) << spec;
        EXPECT_LT(worst, 2e-3) << spec;
        for (const TVectorRecord& rec : GetRecords("out.TMP"))
            if (rec.kind == 155) {
                EXPECT_EQ(+rec.x, 32.0f);
            }
    }
}

TEST_F(ProfiledBodies, PolyringClosedCasesAndMergedDepths) {
    TProjectionSettings s{};
    s.stepX = s.stepY = 0.1f;
    PutRecords(kProjectionResultFile, ProfileRecs(false, {{0, 5}, {10, 5}, {20, 0}}));
    TPolyringBody b;
    ASSERT_TRUE(LoadRingProfile(s, false, -100, 100, -100, 100, b));
    EXPECT_EQ(b.T, 5.0);
    // At the centre the first segment at 0.0001 past its start.
    const struct {
        f64 d, depth;
    } cases[] = {{0, 0}, {5, 0}, {15, 2.5}, {20, 5}, {25, 0}};
    for (const auto& c : cases) {
        EXPECT_NEAR(RingProfileDepth(b, c.d, 0), c.depth, 1e-9) << c.d;
        EXPECT_NEAR(RingProfileDepth(b, 0, -c.d), c.depth, 1e-9) << c.d;
    }
    // Outside the layout grown by a quarter of the steps: 0.
    ASSERT_TRUE(LoadRingProfile(s, false, -10, 10, -10, 10, b));
    EXPECT_NEAR(PolyringBodyDepth(b, 10.04, 5), 0.5 * (std::hypot(10.04, 5) - 10), 1e-9);
    EXPECT_EQ(PolyringBodyDepth(b, 10.06, 5), 0.0);
    // A slope of 0.001 per mm: the subdivided points' depths differ by
    // 0.0001, so only about every tenth (1/1000 deeper) is written, with
    // the held point before it (of the 101 points).
    PutRecords(kProjectionResultFile, ProfileRecs(false, {{0, 0}, {100, -0.1f}}));
    ASSERT_TRUE(LoadRingProfile(s, false, -100, 100, -100, 100, b));
    PutRecords("src.TMP", {Rec(155, 0, 0), Rec(11, 0, 0), Rec(10, 10, 0)});
    std::remove("out.TMP");
    TBodyRunState run;
    ASSERT_TRUE(ProjectOntoPolyring("src.TMP", "out.TMP", 0, s, b, {}, run));
    std::vector<f32> depths;
    for (const TVectorRecord& rec : GetRecords("out.TMP"))
        if (rec.kind == 12) depths.push_back(+rec.value);
    ASSERT_GE(depths.size(), 8u);
    EXPECT_LE(depths.size(), 24u);
    for (std::size_t k = 1; k < depths.size(); ++k) EXPECT_LE(depths[k] - depths[k - 1], 0.0011f);
    EXPECT_NEAR(depths.back(), 0.01, 1e-5);
    // Without a profile: no body.
    PutRecords(kProjectionResultFile, ProfileRecs(false, {{3, 4}}));
    EXPECT_FALSE(LoadRingProfile(s, false, -100, 100, -100, 100, b));
}

TEST_F(ProfiledBodies, PolyringRollKeepsDistancesAlongTheProfile) {
    // A 45-degree cone: a flat distance r lies at r / sqrt 2 on it.
    const std::vector<f64> px{0, 10}, py{0, 10};
    EXPECT_NEAR(RolledRadius(px, py, 10 * std::sqrt(2.0)), 10, 1e-9);
    EXPECT_NEAR(RolledRadius(px, py, 5), 5 / std::sqrt(2.0), 1e-9);
    // Longer than the profile: the whole profile's x run.
    EXPECT_NEAR(RolledRadius(px, py, 100), 10, 1e-9);
    const f64 cx = 50, cy = 20;
    const f32 far = 10 * f32(std::sqrt(2.0));
    const std::vector<TVectorRecord> in{
        Rec(155, 1, 2),
        Rec(11, 50.0005f, 20),  // at the centre: as it is
        Rec(12, 50 + far, 20, 0.3f),
        Rec(156, 0, 0.7f),      // the current depth
        Rec(10, 50, 20 + far),  // after a kind 12: kind 12 at 0.7
    };
    const auto out = RollRecordsOntoRing(in, cx, cy, px, py, 1.0);
    ASSERT_GE(out.size(), 4u);
    EXPECT_EQ(+out[0].kind, 155);
    EXPECT_EQ(+out[1].kind, 11);
    EXPECT_NEAR(out[1].x, 50.0005, 1e-6);
    // The line out along +x in 15 parts, rolled onto the ray: its end 10
    // from the centre at the line's value.
    std::size_t k = 2;
    for (; k < out.size() && out[k].kind == 12; ++k) EXPECT_NEAR(out[k].y, 20, 1e-5);
    EXPECT_EQ(k, 2u + 15u);
    EXPECT_NEAR(out[k - 1].x, 60, 1e-4);
    EXPECT_NEAR(out[k - 1].value, 0.3, 1e-6);
    ASSERT_LT(k, out.size());
    EXPECT_EQ(+out[k].kind, 156);
    // On to the point up the y axis: kind 12, its value from 0.3 to 0.7,
    // ending 10 above the centre; every part at the rolled distance.
    std::size_t parts = 0;
    for (++k; k < out.size(); ++k, ++parts) {
        EXPECT_EQ(+out[k].kind, 12);
        const f64 t = f64(parts + 1) / 15, x = 50 + far * (1 - t), y = 20 + far * t;
        const f64 r = std::hypot(x - cx, y - cy);
        EXPECT_NEAR(std::hypot(out[k].x - cx, out[k].y - cy), RolledRadius(px, py, r), 1e-4);
        EXPECT_NEAR(out[k].value, 0.3 + 0.4 * t, 1e-5);
    }
    EXPECT_EQ(parts, 15u);
    EXPECT_NEAR(out.back().x, 50, 1e-4);
    EXPECT_NEAR(out.back().y, 30, 1e-4);
    // A point closer than 0.005 to the last written one is left out.
    const auto twice = RollRecordsOntoRing({Rec(11, 51, 20), Rec(11, 51.003f, 20)}, cx, cy, px, py, 1.0);
    EXPECT_EQ(twice.size(), 1u);
}

}  // namespace
}  // namespace quor
