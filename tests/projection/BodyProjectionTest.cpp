// The body frame's projection core, the radius body, the V-tool core, the
// unrolling and the frustum and torus profiles, without a window. The
// projected cylinders are held against numpy (tests/projection/oracles/
// cylinder.py): every point lies on the circle of the corrected radius or
// beside the band at its flat depth; the V cutter's flank lines are solved
// there on their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <cstdio>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/settings/ParamStore.h"
#include "projection/BodyProfiles.h"
#include "projection/BodyProjection.h"
#include "projection/ProjectionServices.h"
#include "projection/ProjectionTestSupport.h"
#include "projection/RadiusBody.h"
#include "projection/VToolProjection.h"
#include "support/Fixture.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

using test::GetRecords;
using test::PutRecords;
using test::Rec;

class BodyProjection : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        ResetParamsToDefaults();
        CamError = 0;
    }
};

std::string BodyText(const std::vector<TVectorRecord>& recs) {
    std::ostringstream s;
    for (const TVectorRecord& r : recs) s << int(r.kind) << " " << r.x << " " << r.y << " " << r.value << "\n";
    return s.str();
}

// Runs the core from records onto a depth function.
std::vector<TVectorRecord> ProjectRecords(const std::vector<TVectorRecord>& in, const BodyDepth& depth, f32 step,
                                   f32 start, TBodyRunState& run, const TBodyRunHooks& hooks = {}) {
    PutRecords("in.TMP", in);
    std::remove("out.TMP");
    TBodyCore core;
    core.depth = depth;
    core.step = step;
    core.bodyCode = 23;
    ProjectOntoBody("in.TMP", "out.TMP", start, core, hooks, run);
    return GetRecords("out.TMP");
}

std::vector<std::vector<std::string>> AskCylinderOracle(const std::string& dir,
                                                         const std::vector<std::string>& queries) {
    std::string cmd = "cd '" + dir + "' && " + test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
                      "/tests/projection/oracles/cylinder.py' cylinder-answers.txt";
    for (const std::string& q : queries) cmd += " '" + q + "'";
    std::vector<std::vector<std::string>> out;
    if (std::system(cmd.c_str()) != 0) return out;
    std::ifstream in(dir + "cylinder-answers.txt");
    std::string line;
    out.emplace_back();
    while (std::getline(in, line)) {
        if (line == "--") out.emplace_back();
        else out.back().push_back(line);
    }
    out.pop_back();
    return out;
}

TEST_F(BodyProjection, CoreCutsMergesAndCopiesAsTheFrameSays) {
    TBodyRunState run;
    const BodyDepth one = [](f64, f64) { return 1.0; };
    const BodyDepth alongX = [](f64 x, f64) { return x; };
    struct Case {
        const char* what;
        std::vector<TVectorRecord> in;
        BodyDepth depth;
        std::vector<TVectorRecord> want;
    };
    const Case cases[] = {
        // A contour that starts with kind 10 from its move: a move at the
        // surface, then the same place at body depth plus start depth.
        {"first point",
         {Rec(11, 0, 0), Rec(10, 0.05f, 0)},
         one,
         {Rec(11, 0, 0, 0), Rec(12, 0, 0, 1.5f), Rec(12, 0.05f, 0, 1.5f)}},
        // 2.5 steps: three equal parts, each on its own depth.
        {"2.5 steps",
         {Rec(11, 0, 0), Rec(10, 0.25f, 0)},
         alongX,
         {Rec(11, 0, 0, 0), Rec(12, 0, 0, 0.5f), Rec(12, 0.083333f, 0, 0.583333f), Rec(12, 0.166667f, 0, 0.666667f),
          Rec(12, 0.25f, 0, 0.75f)}},
        // A flat stretch: its first and its last point only.
        {"flat", {Rec(11, 0, 0), Rec(10, 1, 0)}, one, {Rec(11, 0, 0, 0), Rec(12, 0, 0, 1.5f), Rec(12, 1, 0, 1.5f)}},
        // A plunge: the same place with a new depth, one record.
        {"plunge",
         {Rec(11, 0, 0), Rec(12, 0, 0, 0.2f), Rec(12, 0, 0, 0.7f)},
         one,
         {Rec(11, 0, 0, 0), Rec(12, 0, 0, 1.2f), Rec(12, 0, 0, 1.7f)}},
        // Headers: 155 carries the body code, the others go unchanged; 156
        // sets the start depth of the following kind-10 records.
        {"headers",
         {Rec(155, 7, 8, 9), Rec(156, 1, 0.25f, 3), Rec(11, 0, 0), Rec(10, 0, 0)},
         one,
         {Rec(155, 23, 8, 9), Rec(156, 1, 0.25f, 3), Rec(11, 0, 0, 0), Rec(12, 0, 0, 1.25f)}},
    };
    for (const Case& c : cases) {
        const auto got = ProjectRecords(c.in, c.depth, 0.1f, 0.5f, run);
        ASSERT_EQ(got.size(), c.want.size()) << c.what << "\n" << BodyText(got);
        for (std::size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].kind, c.want[k].kind) << c.what << " " << k;
            EXPECT_NEAR(got[k].x, c.want[k].x, 1e-5) << c.what << " " << k;
            EXPECT_NEAR(got[k].y, c.want[k].y, 1e-5) << c.what << " " << k;
            EXPECT_NEAR(got[k].value, c.want[k].value, 1e-5) << c.what << " " << k;
        }
    }
    EXPECT_FALSE(run.aborted);
    EXPECT_NEAR(run.zMax, 1.7f, 1e-6);
}

TEST_F(BodyProjection, EscAndPointsThatAreNoNumberStopTheRun) {
    std::vector<TVectorRecord> in{Rec(11, 0, 0)};
    for (int i = 1; i <= 100; ++i) in.push_back(Rec(10, f32(i), 0));
    TBodyRunHooks hooks;
    hooks.escPressed = [] { return true; };
    TBodyRunState run;
    ProjectRecords(in, [](f64, f64) { return 0.0; }, 0, 0, run, hooks);
    EXPECT_TRUE(run.aborted);
    EXPECT_EQ(run.recordsIn, 20);
    // A later file of the run is not projected.
    EXPECT_FALSE(ProjectOntoBody("in.TMP", "out2.TMP", 0, TBodyCore{}, {}, run));

    TBodyRunState bad;
    const auto got =
        ProjectRecords(in, [](f64 x, f64) { return x > 50 ? std::numeric_limits<f64>::quiet_NaN() : 0.0; }, 0, 0, bad);
    EXPECT_TRUE(bad.nonFinite);
    for (const TVectorRecord& r : got) EXPECT_TRUE(std::isfinite(r.value)) << BodyText(got);
}

TEST_F(BodyProjection, RadiusBodyEdgeCases) {
    struct Case {
        const char* what;
        f32 R, h, ball;
        u8 axis;
        f64 x, y;  // the point; the axis at 50
        f64 want;
    };
    const Case cases[] = {
        {"trough axis", 10, 2, 0, 1, 3, 50, 2},
        {"trough edge", 10, 2, 0, 1, 3, 56, 0},
        {"trough beyond", 10, 2, 0, 1, 3, 70, 0},
        {"segment crest", 10, -2, 0, 1, 3, 50, 0},
        {"segment edge", 10, -2, 0, 1, 3, 44, 2},
        {"segment beyond", 10, -2, 0, 1, 3, 20, 2},
        {"axis X takes y", 10, 2, 0, 1, 50, 50, 2},
        {"axis Y takes x", 10, 2, 0, 0, 50, 3, 2},
        {"ball: still h on the axis", 10, 2, 1, 1, 0, 50, 2},
        {"ball: the narrower band", 10, 2, 1, 1, 0, 50 + std::sqrt(81.0 - 49.0), 0},
    };
    for (const Case& c : cases) {
        TProjectionSettings s{};
        s.cornerRadius = c.ball;
        SetProjectionFieldF32(s, kRadiusRadiusAt, c.R);
        SetProjectionFieldF32(s, kRadiusHeightAt, c.h);
        SetProjectionFieldF32(s, kRadiusAxisPosAt, 50);
        SetProjectionFieldByte(s, kRadiusAxisAt, c.axis);
        TRadiusBody b;
        ASSERT_TRUE(PrepareRadiusBody(s, c.ball > 0, b)) << c.what;
        EXPECT_NEAR(RadiusBodyDepth(b, c.x, c.y), c.want, 1e-4) << c.what;
    }
    // A correction larger than the trough's radius leaves nothing to
    // project onto (it gave a spike of h on the axis line before).
    TProjectionSettings s{};
    s.cornerRadius = 12;
    SetProjectionFieldF32(s, kRadiusRadiusAt, 10);
    SetProjectionFieldF32(s, kRadiusHeightAt, 2);
    TRadiusBody b;
    EXPECT_FALSE(PrepareRadiusBody(s, true, b));
    EXPECT_TRUE(PrepareRadiusBody(s, false, b));
}

TEST_F(BodyProjection, ProjectedCylindersLieOnTheirCircle) {
    struct Case {
        u8 axis;
        f32 R, h, ball;
    };
    const Case cases[] = {{1, 10, 2, 0}, {1, 10, -2, 0}, {0, 10, 2, 0}, {0, 10, -2, 0},
                          {1, 40, 5, 1}, {0, 40, -5, 1}, {1, 12, 11, 0.5f}};
    std::vector<std::string> queries;
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        TProjectionSettings s{};
        s.stepX = s.stepY = 0.05f;
        s.cornerRadius = c.ball;
        SetProjectionFieldF32(s, kRadiusRadiusAt, c.R);
        SetProjectionFieldF32(s, kRadiusHeightAt, c.h);
        SetProjectionFieldF32(s, kRadiusAxisPosAt, 30);
        SetProjectionFieldByte(s, kRadiusAxisAt, c.axis);
        TRadiusBody b;
        ASSERT_TRUE(PrepareRadiusBody(s, c.ball > 0, b));
        // Lines across the axis, and one slanted.
        std::vector<TVectorRecord> in;
        for (f32 along : {0.0f, 7.5f}) {
            const f32 from = 30 - c.R - 3, to = 30 + c.R + 3;
            in.push_back(c.axis == 1 ? Rec(11, along, from) : Rec(11, from, along));
            in.push_back(c.axis == 1 ? Rec(10, along, to) : Rec(10, to, along));
        }
        in.push_back(Rec(11, 0, 0));
        in.push_back(Rec(10, 60, 60));
        PutRecords("in.TMP", in);
        const std::string out = "cyl" + std::to_string(k) + ".TMP";
        std::remove(out.c_str());
        TBodyRunState run;
        ASSERT_TRUE(ProjectOntoRadiusBody("in.TMP", out, 0.3f, s, b, {}, run));
        char q[160];
        std::snprintf(q, sizeof q, "cyl:%s:%d:30:%g:%g:%g:0.3", out.c_str(), c.axis == 1 ? 1 : 0, double(c.R),
                      double(c.h), double(c.ball));
        queries.push_back(q);
    }
    const auto answers = AskCylinderOracle(RunDir(), queries);
    ASSERT_EQ(answers.size(), std::size(cases));
    for (std::size_t k = 0; k < answers.size(); ++k) {
        ASSERT_EQ(answers[k].size(), 1u);
        int count = 0;
        double worst = 1;
        std::sscanf(answers[k][0].c_str(), "%d %lf", &count, &worst);
        EXPECT_GT(count, 100) << k;
        EXPECT_LT(worst, 1e-4) << k << ": " << answers[k][0];
    }
}

TEST_F(BodyProjection, VToolRestsOnBothWalls) {
    // A 30 degree flank in a trough of R 20.35, h 5 (limit 15.35), tip 0.1.
    const TVToolShape v = MakeVToolShape(30, 0.1, 20.35, 15.35);
    const f64 p = 50;
    std::string points;
    struct VProbe {
        f64 u, z0;
    };
    const VProbe probes[] = {{46, 0.3}, {48, 0.5}, {49.5, 0.3}, {44, 0.1}, {38, 0.3}};
    for (const VProbe& pr : probes) {
        char item[48];
        std::snprintf(item, sizeof item, "%s%.6f,%.6f", points.empty() ? "" : ";", pr.u, pr.z0);
        points += item;
    }
    char q[400];
    std::snprintf(q, sizeof q, "vtool:%.6f:%.6f:%.10f:%.6f:%.6f:%s", v.R, v.L, v.T, v.tip, p, points.c_str());
    const auto answers = AskCylinderOracle(RunDir(), {q});
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_EQ(answers[0].size(), std::size(probes));
    for (std::size_t k = 0; k < std::size(probes); ++k) {
        f64 tip = 0, a = 0, gap1 = 1, gap2 = 1;
        std::sscanf(answers[0][k].c_str(), "%lf %lf %lf %lf", &tip, &a, &gap1, &gap2);
        f64 z = 0, u = 0;
        VToolDepthInTrough(v, probes[k].u, p, probes[k].z0, z, u);
        EXPECT_LT(gap1, 0.01) << k;
        EXPECT_LT(gap2, 0.01) << k;
        if (tip >= probes[k].z0) {
            EXPECT_NEAR(z, tip, 1e-6) << k;
            EXPECT_NEAR(u, a, 1e-6) << k;
        } else {
            // Above its own depth the point keeps depth and place.
            EXPECT_EQ(z, probes[k].z0) << k;
            EXPECT_EQ(u, probes[k].u) << k;
        }
    }
    // Beyond R: unchanged. The far side mirrors the near side.
    f64 z = 0, u = 0;
    VToolDepthInTrough(v, 10, p, 0.3, z, u);
    EXPECT_EQ(z, 0.3);
    EXPECT_EQ(u, 10);
    f64 zNear = 0, uNear = 0, zFar = 0, uFar = 0;
    VToolDepthInTrough(v, 46, p, 0.3, zNear, uNear);
    VToolDepthInTrough(v, 54, p, 0.3, zFar, uFar);
    EXPECT_NEAR(zFar, zNear, 1e-9);
    EXPECT_NEAR(uFar - p, p - uNear, 1e-9);
    // The lifts of a Z offset (depth -20): the trough's plain depth added,
    // never a root of a negative number.
    for (f64 at : {50.0, 45.0, 35.0, 31.0}) {
        VToolDepthInTrough(v, at, p, -20, z, u);
        ASSERT_TRUE(std::isfinite(z)) << at;
        const f64 s = std::sqrt(v.R * v.R - (at - p) * (at - p));
        EXPECT_NEAR(z, std::max(s - v.L, 0.0) - 20, 1e-9) << at;
    }
}

TEST_F(BodyProjection, VToolCasesThroughTheCore) {
    TProjectionSettings s{};
    s.stepX = s.stepY = 0.1f;
    SetProjectionFieldF32(s, kRadiusRadiusAt, 20);
    SetProjectionFieldF32(s, kRadiusAxisPosAt, 50);
    TToolRecord tool{};
    tool.FEt = 0.3f;
    tool.FWi = 30;
    tool.FrS = 0.1f;
    struct Case {
        u8 axis;
        f32 h;
        TVToolCase want;
    };
    for (const Case& c : {Case{1, 5, 1}, Case{1, -5, 2}, Case{0, 5, 3}, Case{0, -5, 4}}) {
        SetProjectionFieldF32(s, kRadiusHeightAt, c.h);
        SetProjectionFieldByte(s, kRadiusAxisAt, c.axis);
        const TVToolPass pass = RadiusVToolPass(s, tool);
        EXPECT_EQ(pass.vcase, c.want);
        EXPECT_NEAR(pass.R, c.h > 0 ? 20 + 0.35 * 0.3 : 20, 1e-6);
        EXPECT_NEAR(pass.L, c.h > 0 ? pass.R - 5 : 5, 1e-6);
        // A segment parallel to the axis (here with a Z offset's lift):
        // its end point only, every depth a number.
        const bool x = c.axis == 1;
        PutRecords("in.TMP", {Rec(11, x ? 0 : 45, x ? 45 : 0), Rec(10, x ? 30 : 45, x ? 45 : 30),
                              Rec(12, x ? 30 : 45, x ? 45 : 30, -20), Rec(12, x ? 30 : 55, x ? 55 : 30, -20)});
        std::remove("out.TMP");
        TBodyRunState run;
        ASSERT_TRUE(ProjectRadiusWithVTool("in.TMP", "out.TMP", s, tool, {}, run));
        const auto got = GetRecords("out.TMP");
        ASSERT_GE(got.size(), 4u) << BodyText(got);
        EXPECT_EQ(got[0].kind, 11);
        EXPECT_NEAR(got[2].x, x ? 30 : got[1].x, 1e-5) << BodyText(got);
        for (const TVectorRecord& r : got) EXPECT_TRUE(std::isfinite(r.value) && std::isfinite(r.x) && std::isfinite(r.y));
    }
}

TEST_F(BodyProjection, UnrollingGivesArcLengths) {
    const f32 R = 20, c0 = 40, step = 0.1f;
    const f32 quarter = f32(3.14159265358979 * R / 2);
    TProjectionSettings s{};
    s.source = kSourceGraphic;
    s.stepX = s.stepY = step;
    SetProjectionFieldF32(s, kRadiusRadiusAt, R);
    SetProjectionFieldF32(s, kRadiusAxisPosAt, c0);
    SetProjectionFieldByte(s, kRadiusAxisAt, 1);
    // Across the axis over a quarter turn each way; then a longer line,
    // and a kind-10 contour after a kind-12 point.
    PutRecords(kGraphicSourceFile, {Rec(156, 0, 0.4f), Rec(11, 5, c0 - quarter), Rec(10, 5, c0 + quarter),
                                    Rec(11, 9, c0), Rec(10, 9, c0 + 2 * quarter), Rec(12, 12, c0, 0.2f),
                                    Rec(10, 12, c0 + 1)});
    ASSERT_EQ(UnrollForCylinder(s, nullptr), TUnrollResult::Done);
    const auto got = GetRecords(kGraphicSourceFile);
    std::vector<TVectorRecord> first, second, third;
    for (const TVectorRecord& r : got) {
        if (r.kind > 12) continue;
        (r.x == 5 ? first : r.x == 9 ? second : third).push_back(r);
    }
    ASSERT_GT(first.size(), 100u);
    EXPECT_NEAR(first.front().y, c0 - R, 1e-3);
    EXPECT_NEAR(first.back().y, c0 + R, 1e-3);
    // The arc length from the axis to each point is its plan distance.
    const f64 part = 2.0 * quarter / f64(first.size() - 1);
    for (std::size_t k = 0; k < first.size(); ++k) {
        const f64 arc = R * std::asin(std::clamp((first[k].y - c0) / R, -1.0f, 1.0f));
        EXPECT_NEAR(arc, -quarter + part * f64(k), step) << k;
    }
    // Beyond a quarter turn the points stay on the band's edge.
    EXPECT_NEAR(second.back().y, c0 + R, 1e-4);
    // The contour after the kind-12 point inherits the kind-156 depth.
    ASSERT_FALSE(third.empty());
    EXPECT_EQ(third.back().kind, 12);
    EXPECT_NEAR(third.back().value, 0.4f, 1e-6);

    // Without a radius, or from the corrected paths: refused, no change.
    const std::string before = ReadAll(kGraphicSourceFile);
    SetProjectionFieldF32(s, kRadiusRadiusAt, 0);
    EXPECT_EQ(UnrollForCylinder(s, nullptr), TUnrollResult::NoRadius);
    s.source = kSourceCorrected;
    SetProjectionFieldF32(s, kRadiusRadiusAt, R);
    EXPECT_EQ(UnrollForCylinder(s, nullptr), TUnrollResult::NotGraphic);
    EXPECT_EQ(ReadAll(kGraphicSourceFile), before);
}

TEST_F(BodyProjection, FrustumAndTorusProfiles) {
    TProjectionSettings s{};
    SetProjectionFieldF32(s, kFrustumD1At, 0);
    SetProjectionFieldF32(s, kFrustumD2At, 20);
    SetProjectionFieldF32(s, kFrustumAngleAt, 45);
    const f64 h = FrustumHeightFromAngle(0, 20, 45);
    EXPECT_NEAR(h, 10, 1e-9);
    SetProjectionFieldF32(s, kFrustumHeightAt, f32(h));
    const auto frustum = FrustumProfile(s);
    ASSERT_EQ(frustum.size(), 2u);
    EXPECT_EQ(BodyText(frustum), "11 0 10 0\n10 10 0 0\n");
    // A negative angle: a recess, the small face at 0.
    SetProjectionFieldF32(s, kFrustumD1At, 4);
    SetProjectionFieldF32(s, kFrustumHeightAt, f32(FrustumHeightFromAngle(4, 20, -30)));
    EXPECT_LT(ProjectionFieldF32(s, kFrustumHeightAt), 0);
    const auto recess = FrustumProfile(s);
    ASSERT_EQ(recess.size(), 3u);
    EXPECT_EQ(+recess[0].y, 0.0f);
    EXPECT_NEAR(recess[2].y, 8 * std::tan(30 * 3.14159265358979 / 180), 1e-5);
    // D1 = D2: no angle follows from a height; the angle stays.
    EXPECT_EQ(FrustumAngleFromHeight(10, 10, 5, 33), 33);
    EXPECT_NEAR(FrustumAngleFromHeight(0, 20, 10, 0), 45, 1e-9);

    EXPECT_NEAR(TorusWidthFromHeight(5, 2), 8, 1e-9);
    EXPECT_NEAR(TorusHeightFromWidth(5, 8, true), -2, 1e-6);
    SetProjectionFieldF32(s, kTorusRingAt, 30);
    SetProjectionFieldF32(s, kTorusRadiusAt, 5);
    SetProjectionFieldF32(s, kTorusHeightAt, 2);
    SetProjectionFieldF32(s, kTorusWidthAt, 8);
    WriteTorusProfile(s);
    const auto torus = GetRecords("ProjAr08.TMP");
    ASSERT_GT(torus.size(), 4u);
    EXPECT_EQ(torus[0].kind, 11);
    EXPECT_NEAR(torus[1].x, 26, 1e-5);
    f32 lowest = 0;
    for (std::size_t k = 2; k < torus.size(); ++k) {
        EXPECT_EQ(torus[k].kind, 10);
        EXPECT_NEAR(std::hypot(torus[k].x - 30.0, torus[k].y - 3.0), 5, 1e-3) << k;
        const f32 y = torus[k].y;
        lowest = std::min(lowest, y);
    }
    EXPECT_NEAR(lowest, -2, 0.01);
    EXPECT_NEAR(torus.back().x, 34, 1e-3);
    EXPECT_NEAR(torus.back().y, 0, 1e-3);
}

}  // namespace
}  // namespace quor
