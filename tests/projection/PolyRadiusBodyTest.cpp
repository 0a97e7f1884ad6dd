// The polyradius body: projected files held against numpy's body written
// from its description (tests/projection/oracles/profiled_bodies.py), the
// closed cases of the radius profile, and profiles that must not be read:
// too short, not numbers or falling back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/settings/ParamStore.h"
#include "projection/BodyProjection.h"
#include "projection/PolyRadiusBody.h"
#include "projection/ProjectionTestSupport.h"
#include "support/Fixture.h"

namespace quor {
namespace {

using test::GetRecords;
using test::PutRecords;
using test::Rec;

TProjectionSettings PolyRadiusSettings(u8 axis, f32 axisPos, u8 sign) {
    TProjectionSettings s{};
    s.stepX = s.stepY = 0.25f;
    SetProjectionFieldByte(s, kPolyRadiusAxisAt, axis);
    SetProjectionFieldF32(s, kPolyRadiusAxisPosAt, axisPos);
    SetProjectionFieldByte(s, kPolyRadiusSignAt, sign);
    return s;
}

std::vector<TVectorRecord> ProfileRecords(const std::vector<std::pair<f32, f32>>& points) {
    std::vector<TVectorRecord> v{Rec(155, 0, 0)};
    for (std::size_t k = 0; k < points.size(); ++k) v.push_back(Rec(k == 0 ? 11 : 10, points[k].first, points[k].second));
    return v;
}

class PolyRadiusBodyTest : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        ResetParamsToDefaults();
        CamError = 0;
    }
    std::pair<f64, int> Ask(const std::string& query) {
        const auto a = test::AskRecordOracle(RunDir(), {query}, "profiled_bodies.py");
        if (a.size() != 1 || a[0].size() != 1) return {1e9, 0};
        f64 worst = 0;
        int n = 0;
        std::sscanf(a[0][0].c_str(), "%lf %d", &worst, &n);
        return {worst, n};
    }
};

TEST_F(PolyRadiusBodyTest, ProjectedPointsMatchNumpysBody) {
    struct Case {
        u8 axis, sign;
        f32 axisPos;
    };
    const std::vector<std::pair<f32, f32>> profile{{0, 5}, {30, 12}, {55, 8}, {80, 8}, {100, 3}};
    const Case cases[] = {{1, 1, 25}, {1, 0, 25}, {0, 1, 40}, {0, 0, 60}};
    for (const Case& c : cases) {
        TProjectionSettings s = PolyRadiusSettings(c.axis, c.axisPos, c.sign);
        PutRecords(kPolyRadiusProfileFile, ProfileRecords(profile));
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

TEST_F(PolyRadiusBodyTest, ClosedCases) {
    TProjectionSettings s = PolyRadiusSettings(1, 0, 1);
    PutRecords(kPolyRadiusProfileFile, ProfileRecords({{0, 5}, {100, 10}}));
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
    PutRecords(kPolyRadiusProfileFile, ProfileRecords({{0, -4}, {20, 6}, {40, 6}}));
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
    PutRecords(kPolyRadiusProfileFile, ProfileRecords({{0, 8}, {50, 8}, {100, 8}}));
    ASSERT_TRUE(LoadRadiusProfile(s, true, b));
    EXPECT_NEAR(ProfileRadiusAt(b, 40), 7.0, 1e-5);
    SetProjectionFieldByte(s, kPolyRadiusSignAt, 0);
    ASSERT_TRUE(LoadRadiusProfile(s, true, b));
    EXPECT_NEAR(ProfileRadiusAt(b, 40), 9.0, 1e-5);
    EXPECT_NEAR(b.H, 9.0, 1e-5);
}

// Profiles that leave no body (before: a profile of one point read the
// point before the first, and the driver checked nothing).
TEST_F(PolyRadiusBodyTest, ProfilesThatAreNoProfile) {
    const f32 nan = std::numeric_limits<f32>::quiet_NaN(), inf = std::numeric_limits<f32>::infinity();
    const std::vector<std::vector<TVectorRecord>> bad{
        {},
        ProfileRecords({{10, 5}}),
        ProfileRecords({{0, 5}, {nan, 6}, {20, 7}}),
        ProfileRecords({{0, 5}, {10, inf}, {20, 7}}),
        ProfileRecords({{0, 5}, {10, 6}, {9.999f, 7}, {20, 7}}),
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
    PutRecords(kPolyRadiusProfileFile, ProfileRecords({{0, 5}, {10, 6}, {9.9995f, 7}, {20, 7}}));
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
        if (r.kind == 12) EXPECT_NEAR(+r.value, 0.2f, 1e-6);
}

}  // namespace
}  // namespace quor
