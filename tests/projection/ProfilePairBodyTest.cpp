// The two-profile body: projected files held against numpy's combination
// of the two interpolated profiles (tests/projection/oracles/
// profiled_bodies.py) for OR, AND and ADD, plain and offset for the
// corner; the closed cases and the profiles that are none.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/settings/ParamStore.h"
#include "projection/BodyProjection.h"
#include "projection/PolylineBody.h"
#include "projection/ProfilePairBody.h"
#include "projection/ProjectionTestSupport.h"
#include "relief/ProfilePaths.h"
#include "support/Fixture.h"

namespace quor {
namespace {

using test::GetRecords;
using test::PutRecords;
using test::Rec;

std::vector<TVectorRecord> PairProfile(const std::vector<std::pair<f32, f32>>& points) {
    std::vector<TVectorRecord> v;
    for (std::size_t k = 0; k < points.size(); ++k) v.push_back(Rec(k == 0 ? 11 : 10, points[k].first, points[k].second));
    return v;
}

class ProfilePairBodyTest : public test::RunDirTest {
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

TEST_F(ProfilePairBodyTest, ProjectedPointsMatchNumpysCombination) {
    // Different tops: the y profile's is 1 higher.
    const auto xProfile = PairProfile({{-2, 0}, {30, -4}, {50, -1}, {80, 0}});
    const auto yProfile = PairProfile({{-2, 1}, {20, -2}, {25, -2}, {40, 1}, {55, 1}});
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
            std::vector<TVectorRecord> src{Rec(155, 0, 0)};
            for (int k = 0; k < 11; ++k) {
                const f32 a = 5 * f32(k);
                src.push_back(Rec(11, -3, a));
                src.push_back(Rec(10, 103, a + 1));
                src.push_back(Rec(11, a * 2, -3));
                src.push_back(Rec(10, a * 2 + 3, 53));
            }
            PutRecords("src.TMP", src);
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

TEST_F(ProfilePairBodyTest, ClosedCases) {
    TProjectionSettings s{};
    s.stepX = s.stepY = 1;
    // x profile 2 deep at x 10, y profile 3 deep at y 20, both tops 0.
    PutRecords(kProjectionResultFile, PairProfile({{0, 0}, {10, -2}, {20, 0}}));
    PutRecords(kProjectionSecondFile, PairProfile({{0, 0}, {20, -3}, {40, 0}}));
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
    PutRecords(kProjectionSecondFile, PairProfile({{0, 0}, {100, 0}}));
    ASSERT_TRUE(LoadProfilePair(s, false, 0, 100, 0, 100, b));
    EXPECT_NEAR(ProfilePairBodyDepth(b, 5, 37), 1.0, 1e-12);
    SetProjectionFieldByte(s, kProfilePairCombinationAt, kProfilesAnd);
    ASSERT_TRUE(LoadProfilePair(s, false, 0, 100, 0, 100, b));
    EXPECT_EQ(ProfilePairBodyDepth(b, 5, 37), 0.0);
    // Different tops: the lower profile is measured from the higher top.
    PutRecords(kProjectionSecondFile, PairProfile({{0, 4}, {100, 4}}));
    SetProjectionFieldByte(s, kProfilePairCombinationAt, kProfilesAdd);
    ASSERT_TRUE(LoadProfilePair(s, false, 0, 100, 0, 100, b));
    EXPECT_NEAR(ProfilePairBodyDepth(b, 10, 50), 6.0, 1e-12);
    // Either profile missing or too short: no body.
    PutRecords(kProjectionSecondFile, PairProfile({{0, 4}}));
    EXPECT_FALSE(LoadProfilePair(s, false, 0, 100, 0, 100, b));
    std::remove(kProjectionSecondFile);
    EXPECT_FALSE(LoadProfilePair(s, false, 0, 100, 0, 100, b));
    EXPECT_EQ(ProfilePairBodyDepth(b, 10, 20), 0.0);
}

}  // namespace
}  // namespace quor
