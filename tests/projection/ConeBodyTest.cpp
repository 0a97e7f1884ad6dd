// The lying cone: its depth held against numpy's cone written from its
// description (tests/projection/oracles/profiled_bodies.py) over projected
// files, and the closed cases of its constants, start depth and sign rule.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/settings/ParamStore.h"
#include "projection/BodyProjection.h"
#include "projection/ConeBody.h"
#include "projection/ProjectionServices.h"
#include "projection/ProjectionTestSupport.h"
#include "projection/RadiusBody.h"
#include "support/Fixture.h"

namespace quor {
namespace {

using test::GetRecords;
using test::PutRecords;
using test::Rec;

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

class ConeBodyTest : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        ResetParamsToDefaults();
        CamError = 0;
    }
    // Strokes over x0..x0+w, y0..y0+h, diagonal ones among them, behind a
    // path header.
    static std::vector<TVectorRecord> Strokes(f32 x0, f32 y0, f32 w, f32 h) {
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
    std::pair<f64, int> Ask(const std::string& query) {
        const auto a = test::AskRecordOracle(RunDir(), {query}, "profiled_bodies.py");
        if (a.size() != 1 || a[0].size() != 1) return {1e9, 0};
        f64 worst = 0;
        int n = 0;
        std::sscanf(a[0][0].c_str(), "%lf %d", &worst, &n);
        return {worst, n};
    }
};

TEST_F(ConeBodyTest, ProjectedPointsLieOnNumpysCone) {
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
        PutRecords("src.TMP", Strokes(f32(c.xMin), f32(c.yMin), f32(c.xMax - c.xMin), f32(c.yMax - c.yMin)));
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

TEST_F(ConeBodyTest, ClosedCases) {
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
TEST_F(ConeBodyTest, UndefinedAxisAndCutRadius) {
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

TEST_F(ConeBodyTest, StartDepthOnTheCrestSlope) {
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

TEST_F(ConeBodyTest, HeightSignFollowsTheNewValue) {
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

}  // namespace
}  // namespace quor
