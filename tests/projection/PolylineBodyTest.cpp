// The polyline profile body: projected files held against numpy's
// interpolation of the profile (tests/projection/oracles/profiled_bodies.py)
// for both directions and for the corner's offset profile of a run of the
// graphic source; the profile's end rules and the profiles that are none.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/settings/ParamStore.h"
#include "projection/BodyProjection.h"
#include "projection/PolylineBody.h"
#include "projection/ProjectionTestSupport.h"
#include "relief/ProfilePaths.h"
#include "support/Fixture.h"

namespace quor {
namespace {

using test::GetRecords;
using test::PutRecords;
using test::Rec;

std::vector<TVectorRecord> PolylineRecords(const std::vector<std::pair<f32, f32>>& points) {
    std::vector<TVectorRecord> v;
    for (std::size_t k = 0; k < points.size(); ++k) v.push_back(Rec(k == 0 ? 11 : 10, points[k].first, points[k].second));
    return v;
}

class PolylineBodyTest : public test::RunDirTest {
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

TEST_F(PolylineBodyTest, ProjectedPointsMatchNumpysProfile) {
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
        PutRecords(kProjectionResultFile, PolylineRecords(profile));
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

TEST_F(PolylineBodyTest, EndRulesStepsAndBounds) {
    TProjectionSettings s{};
    s.stepX = s.stepY = 1;
    SetProjectionFieldByte(s, kPolylineDirectionAt, 0);
    PutRecords(kProjectionResultFile, PolylineRecords({{0, 0}, {10, -5}, {20, 0}}));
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
    PutRecords(kProjectionResultFile, PolylineRecords({{0, 0}, {10, 0}, {10, 5}, {20, 5}}));
    SetProjectionFieldByte(s, kPolylineDirectionAt, 1);
    ASSERT_TRUE(LoadPolylineProfile(s, false, 0, 100, 0, 100, b));
    EXPECT_NEAR(PolylineBodyDepth(b, 50, 10), 5.0, 1e-12);
    EXPECT_NEAR(PolylineBodyDepth(b, 50, 10.001), 0.0, 1e-12);
    EXPECT_NEAR(PolylineBodyDepth(b, 7, 10.001), 0.0, 1e-12);
    EXPECT_STREQ(PolylineBodyPicture(s), "ProjBPLinX");
}

// No profile, one point, not numbers or falling back: no body (before: a
// profile of one point read the point before the first).
TEST_F(PolylineBodyTest, ProfilesThatAreNone) {
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    TProjectionSettings s{};
    TPolylineBody b;
    std::remove(kProjectionResultFile);
    EXPECT_FALSE(LoadPolylineProfile(s, false, 0, 10, 0, 10, b));
    for (const auto& bad : {PolylineRecords({{3, 4}}), PolylineRecords({{0, 0}, {5, nan}, {9, 1}}),
                            PolylineRecords({{0, 0}, {5, 1}, {4, 1}}), std::vector<TVectorRecord>{}}) {
        PutRecords(kProjectionResultFile, bad);
        EXPECT_FALSE(LoadPolylineProfile(s, false, 0, 10, 0, 10, b));
        EXPECT_EQ(PolylineProfileDepth(b, 2), 0.0);
    }
}

}  // namespace
}  // namespace quor
