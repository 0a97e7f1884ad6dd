// Milling path files into a relief: the cutter side profile as a table of
// tools, the path stampers, and whole files milled into a new working relief
// against a numpy stamp of the cutter profile
// (tests/relief/oracles/path_stamp.py), with the aborts that must keep the
// user's relief, and a path file cut at 10, 50, 75 and 90 %, with headers of
// 0xFF and count bombs in the tool's header records.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "relief/PathMilling.h"
#include "relief/PathMillingCommands.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayerTestSupport.h"
#include "relief/ReliefTestFiles.h"
#include "support/Fixture.h"
#include "support/FuzzMutation.h"
#include "support/RecordBuilders.h"
#include "toolpath/ToolTable.h"

namespace quor {
namespace {

using test::ReliefSpec;

TToolRecord PmillTestTool(f32 FrS, f32 FWi, f32 FrK, f32 SnR, f32 FEt = 0.4f, u16 station = 1) {
    TToolRecord t{};
    t.FrS = FrS;
    t.FWi = FWi;
    t.FrK = FrK;
    t.SnR = SnR;
    t.FEt = FEt;
    t.WSt = station;
    return t;
}

// The header records of a path block for the tool (kinds 150 .. 157).
std::vector<TVectorRecord> PmillHeader(const TToolRecord& t) {
    return {test::R(150, t.SnR, t.FrS, t.FWi), test::R(151, t.FrK, 0, 0), test::R(155, 0, 0, 1),
            test::R(156, 2, t.FEt, 5),         test::R(157, 20000, 0, f32(t.WSt))};
}

class PathMilling : public test::RunDirTest {
protected:
    void SetUp() override {
        test::RunDirTest::SetUp();
        keptLayout_ = LayoutLimits;
        keptLayer_ = CurrentLayer;
        keptTool_ = TToolRecord{};
        GetTool(keptTool_, CurrentLayer);
        ReliefViewServices.viewTransform = [](TReliefViewTransform& t) {
            t.left = 0;
            t.top = 0;
            t.right = 200;
            t.bottom = 160;
        };
        LayoutLimits.min = {1, 0, 0};
        LayoutLimits.max = {5, 10, 8};
    }
    void TearDown() override {
        LayoutLimits = keptLayout_;
        PutTool(keptTool_, CurrentLayer);
        CurrentLayer = keptLayer_;
        KernelSignals = TKernelSignals{};
        ReliefIoState = 0;
        CamError = 0;
        test::RunDirTest::TearDown();
    }
    void WritePath(const std::string& name, const std::vector<TVectorRecord>& records) {
        WriteAll(RunPath(name), std::string(reinterpret_cast<const char*>(records.data()), records.size() * 13));
    }
    std::vector<TVectorRecord> Records(const std::string& name) {
        const std::string bytes = ReadAll(RunPath(name));
        std::vector<TVectorRecord> r(bytes.size() / 13);
        std::memcpy(r.data(), bytes.data(), r.size() * 13);
        return r;
    }
    // A working relief the user had before the milling.
    std::string UserRelief() {
        const ReliefSpec s{.rows = 3, .columns = 4, .zmin = 1, .zmax = 12, .name = "MINE"};
        const std::string bytes = test::ReliefFileBytes(s, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
        WriteAll(RunPath("RELAR0.TMR"), bytes);
        return bytes;
    }

    TExtent2D keptLayout_{};
    u8 keptLayer_ = 0;
    TToolRecord keptTool_{};
};

TEST_F(PathMilling, CutterProfileOfEachToolShape) {
    struct Case {
        const char* what;
        TToolRecord tool;
        // The records' points; a circle check for the corner arcs instead
        // where arcCentreX is set (every arc point at FrK from it).
        std::vector<std::pair<f32, f32>> points;
        f32 arcCentreX = -1, arcCentreY = 0, arcRadius = 0;
    };
    const f32 vTip = f32(1.9 / std::tan(30.0 * M_PI / 180.0));
    const std::vector<Case> cases = {
        {"flat end mill", PmillTestTool(2, 0, 0, 2), {{0, 0}, {2, 0}}},
        {"flat wider than its shaft", PmillTestTool(3, 0, 0, 2), {{0, 0}, {2, 0}}},
        {"V 60 with a tip of 0.1", PmillTestTool(0.1f, 30, 0, 2), {{0, vTip}, {0.1f, vTip}, {2, 0}}},
        {"pointed V 90", PmillTestTool(0, 45, 0, 1), {{0, 1}, {1, 0}}},
        {"ball", PmillTestTool(0, 0, 1.5f, 1.5f), {{0, 1.5f}, {1.5f, 0}}, 0, 0, 1.5f},
        {"bull-nose", PmillTestTool(1, 0, 0.5f, 1.5f), {{0, 0.5f}, {1, 0.5f}, {1.5f, 0}}, 1, 0, 0.5f},
    };
    std::vector<TVectorRecord> out(kCutterProfileMax);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        i32 n = 0;
        BuildCutterProfile(c.tool, out.data(), n);
        ASSERT_GE(n, i32(c.points.size()));
        EXPECT_EQ(+out[0].kind, 11);
        for (i32 k = 1; k < n; ++k) EXPECT_EQ(+out[std::size_t(k)].kind, 10);
        // The named points: the first ones in order, the last one last.
        for (std::size_t k = 0; k + 1 < c.points.size(); ++k) {
            EXPECT_NEAR(+out[k].x, c.points[k].first, 1e-5);
            EXPECT_NEAR(+out[k].y, c.points[k].second, 1e-5);
        }
        EXPECT_NEAR(+out[std::size_t(n - 1)].x, c.points.back().first, 1e-5);
        EXPECT_EQ(+out[std::size_t(n - 1)].y, 0.0f);
        if (c.arcCentreX >= 0) {
            EXPECT_GT(n, 8);
            for (i32 k = i32(c.points.size()) - 2; k < n; ++k) {
                const TVectorRecord& p = out[std::size_t(k)];
                EXPECT_NEAR(std::hypot(p.x - c.arcCentreX, p.y - c.arcCentreY), c.arcRadius, 1e-5) << k;
            }
        } else {
            EXPECT_EQ(n, i32(c.points.size()));
        }
    }
    // A tapered ball: the arc stops where the flank takes over at 10
    // degrees, and the flank runs straight out to SnR.
    i32 n = 0;
    BuildCutterProfile(PmillTestTool(0, 10, 1, 3), out.data(), n);
    ASSERT_GT(n, 3);
    const TVectorRecord& knee = out[std::size_t(n - 2)];
    EXPECT_NEAR(+knee.x, std::sin(80.0 * M_PI / 180.0), 1e-5);
    EXPECT_NEAR((knee.y - out[std::size_t(n - 1)].y) / (3.0 - knee.x), 1.0 / std::tan(10.0 * M_PI / 180.0), 1e-4);

    // Tools without a profile.
    const std::vector<TToolRecord> none = {PmillTestTool(1, 0, 0, 0), PmillTestTool(0, 0, 0, 2),
                                           PmillTestTool(NAN, 0, 1, 1), PmillTestTool(0, 0, 1, INFINITY)};
    for (const TToolRecord& t : none) {
        BuildCutterProfile(t, out.data(), n);
        EXPECT_EQ(n, 0);
    }
    // The stored file holds exactly the records.
    StoreCutterProfile(PmillTestTool(0, 45, 0, 1), "CUT.TMP");
    const std::vector<TVectorRecord> stored = Records("CUT.TMP");
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(+stored[1].x, 1.0f);
}

TEST_F(PathMilling, ToolHasShapeNeedsDepthTipAndStation) {
    struct Case {
        TToolRecord tool;
        bool want;
    };
    const std::vector<Case> cases = {
        {PmillTestTool(0, 0, 1, 1), true},          {PmillTestTool(1, 0, 0, 1), true},
        {PmillTestTool(0, 30, 0, 1), false},        {PmillTestTool(1, 0, 0, 1, -0.1f), false},
        {PmillTestTool(1, 0, 0, 1, 0.4f, 0), false}, {PmillTestTool(1, 0, 0, 1, 0.0f), true},
    };
    for (std::size_t k = 0; k < cases.size(); ++k) EXPECT_EQ(ToolHasShape(cases[k].tool), cases[k].want) << k;
}

// A ball of radius 1 in a 41 x 41 layer at 0.1 mm, the profile read from
// its file as the walk does.
struct PmillBallLayer {
    TReliefRaster layer;
    TProfileCurve curve;
    f32 maxHeight = 0;
    PmillBallLayer() {
        test::MakeLayer(layer, 41, 41, std::vector<i16>(41 * 41, kReliefUnset));
        layer.header.dx = layer.header.dy = 0.1f;
        layer.header.dz = 0.001f;
        StoreCutterProfile(PmillTestTool(0, 0, 1, 1), "BALL.TMP");
        LoadProfileCurve("BALL.TMP", curve.samples, curve.length, curve.step, curve.endHeight);
        ProfileMaxHeight(curve, maxHeight);
    }
    // Memory row i lies at y = i * 0.1.
    i16 At(f32 x, f32 y) const { return layer.Row(i32(std::lround(y / 0.1f)))[std::lround(x / 0.1f)]; }
};

TEST_F(PathMilling, StampAlongPath3DCutsRampsMovesAndLevelCuts) {
    {
        // A move 0.5 deep is stamped where it stands; the cut away from it
        // rises to the surface, so the depth falls along the ramp.
        PmillBallLayer b;
        const std::vector<TVectorRecord> r = {test::R(11, 1, 2, 0.5f), test::R(12, 3, 2, 0.0f)};
        StampAlongPath3D(r.data(), i32(r.size()), b.curve, b.maxHeight, 0.2f, b.layer);
        EXPECT_EQ(b.At(1, 2), 500);
        EXPECT_GT(b.At(1.5f, 2), b.At(2, 2));
        EXPECT_GT(b.At(2, 2), b.At(2.5f, 2));
        EXPECT_GT(b.At(2.5f, 2), 0);
        EXPECT_EQ(b.At(3.5f, 2), kReliefUnset);  // nothing deeper than 0.0005 mm there
    }
    {
        // A level cut is swept at its depth; kinds that are no path points
        // are skipped (a tool record taken as a point would cut from it).
        PmillBallLayer b;
        const std::vector<TVectorRecord> r = {test::R(11, 1, 1, -1), test::R(12, 1, 1, 0.3f),
                                              test::R(150, 3, 3, 3), test::R(10, 3, 1, 0.3f),
                                              test::R(9, 0, 0, 0)};
        StampAlongPath3D(r.data(), i32(r.size()), b.curve, b.maxHeight, 0.4f, b.layer);
        EXPECT_EQ(b.At(2, 1), 300);
        // The sweep's scan lines may sit up to dy / 10 off their rows.
        EXPECT_NEAR(b.At(2, 1.5f), std::lround((0.3 - (1 - std::sqrt(1 - 0.25))) / 0.001), 6);
        EXPECT_EQ(b.At(3, 2.5f), kReliefUnset);
    }
    {
        // The plane form writes the profile itself over the depth.
        PmillBallLayer b;
        const std::vector<TVectorRecord> r = {test::M(1, 2), test::L(3, 2, 7)};
        SweepProfile(r.data(), i32(r.size()), 0.25f, b.curve, b.layer);
        EXPECT_EQ(b.At(2, 2), 1250);
        EXPECT_NEAR(b.At(0.5f, 2), std::lround((std::sqrt(1 - 0.25) + 0.25) / 0.001), 2);
    }
}

// Mills the file with keepExtent off (the layout 0..10 x 0..8 at 0.05 mm)
// and compares the working relief with the numpy stamp of the segment:
// within one height step on the cut's centre line; elsewhere within one
// height step plus the steepest stamped slope times a quarter grid step
// (the stampers' scan lines and point samples sit that far off).
TEST_F(PathMilling, MillPathFileGivesTheNumpyStampOfTheCutter) {
    struct Case {
        const char* what;
        std::vector<TVectorRecord> path;
        TToolRecord tool;
        f32 ax, ay, bx, by, z;
    };
    const TToolRecord ball = PmillTestTool(0, 0, 1, 1, 0.4f);
    const TToolRecord vee = PmillTestTool(0.05f, 45, 0, 1.5f, 0.3f);
    auto block = [](const TToolRecord& t, std::vector<TVectorRecord> body) {
        std::vector<TVectorRecord> r = PmillHeader(t);
        r.insert(r.end(), body.begin(), body.end());
        r.push_back(test::R(9, 0, 0, 0));
        return r;
    };
    const std::vector<Case> cases = {
        {"2D line of a ball at FEt", block(ball, {test::R(11, 2, 3, -5), test::L(7, 5.5f)}), ball, 2, 3, 7, 5.5f,
         0.4f},
        {"2D line of a V at FEt", block(vee, {test::R(11, 6, 6, -5), test::L(3, 2.5f)}), vee, 6, 6, 3, 2.5f, 0.3f},
        // The lowest z is -3: every point goes 3 deeper, the drill point at
        // -3 to the surface (nothing cut), the level cut to 0.4.
        {"3D points raised by the lowest z",
         block(ball, {test::R(11, 1.5f, 1.5f, -5), test::R(12, 1.5f, 1.5f, -3), test::R(11, 3, 4, -5),
                      test::R(12, 3, 4, -2.6f), test::R(12, 7, 4, -2.6f)}),
         ball, 3, 4, 7, 4, 0.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WritePath("JOB.TMP", c.path);
        // The current layer's tool has no shape: the file's headers rule.
        PutTool(PmillTestTool(0, 0, 0, 0, 0, 0), CurrentLayer);
        bool aborted = true;
        MillPathFile(RunPath("JOB.TMP"), false, 2, 0, aborted);
        ASSERT_FALSE(aborted);
        const std::string bytes = ReadAll(RunPath("RELAR0.TMR"));
        TReliefHeader h{};
        ASSERT_GE(bytes.size(), 128u);
        std::memcpy(&h, bytes.data(), 128);
        ASSERT_EQ(+h.columns, 201);
        ASSERT_EQ(+h.rows, 161);
        EXPECT_FLOAT_EQ(+h.dx, 0.05f);
        EXPECT_EQ(+h.z0, 0.0f);
        const std::vector<i16> got = test::ReliefHeights(bytes);
        ASSERT_EQ(got.size(), 201u * 161u);
        WriteAll(RunPath("prof.raw"), ReadAll(RunPath(kCutterProfileFile)));
        char args[512];
        std::snprintf(args, sizeof args, "'%s' 161 201 %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g '%s' '%s'",
                      RunPath("prof.raw").c_str(), f64(h.dx), f64(h.dy), f64(h.x0), f64(h.y0), f64(c.ax), f64(c.ay), f64(c.bx), f64(c.by), f64(c.z),
                      RunPath("want.raw").c_str(), RunPath("caps.raw").c_str());
        ASSERT_TRUE(test::RunReliefOracle("path_stamp.py", args));
        const std::string want = ReadAll(RunPath("want.raw")), caps = ReadAll(RunPath("caps.raw"));
        ASSERT_EQ(want.size(), got.size() * 8);
        // One sample of the 2000-sample curve at the steepest stamped slope.
        TProfileCurve curve;
        LoadProfileCurve(RunPath(kCutterProfileFile), curve.samples, curve.length, curve.step, curve.endHeight);
        f64 slope = 0;
        for (i32 k = 1; k < kProfileSampleCount; ++k)
            if (curve.samples[0] - curve.samples[k] < c.z)
                slope = std::max(slope, (f64(curve.samples[k - 1]) - curve.samples[k]) / curve.step);
        i32 cut = 0, worst = 0;
        for (std::size_t k = 0; k < got.size(); ++k) {
            f64 w = 0;
            std::memcpy(&w, want.data() + 8 * k, 8);
            // Along the cut every cell is within one height step; the end
            // caps are point stamps, which take the profile sample below the
            // distance (no interpolation), so they may lie one sample lower.
            const f64 tolerance = h.dz * 1.0001 + (caps[k] ? slope * h.dx / 4 : 0.0);
            const f64 miss = std::fabs(got[k] * f64(h.dz) - w);
            if (miss > tolerance && ++worst < 5) ADD_FAILURE() << "cell " << k << " got " << got[k] << " want " << w;
            if (w < 0) ++cut;
        }
        EXPECT_GT(cut, 1000);
    }
}

// A flat tool's slanted cuts: the grid points the spans take in beyond the
// rim stay uncut, none is cut below the tool's depth.
TEST_F(PathMilling, FlatToolCutsNoDeeperThanItsDepth) {
    const TToolRecord flat = PmillTestTool(1, 0, 0, 3, 0.5f);
    std::vector<TVectorRecord> path = PmillHeader(flat);
    for (const TVectorRecord& r : {test::R(11, 2, 3, -5), test::L(7, 5.5f), test::L(4, 9), test::L(2, 3)})
        path.push_back(r);
    path.push_back(test::R(9, 0, 0, 0));
    WritePath("JOB.TMP", path);
    PutTool(PmillTestTool(0, 0, 0, 0, 0, 0), CurrentLayer);
    bool aborted = true;
    MillPathFile(RunPath("JOB.TMP"), false, 2, 0, aborted);
    ASSERT_FALSE(aborted);
    const std::string bytes = ReadAll(RunPath("RELAR0.TMR"));
    TReliefHeader h{};
    ASSERT_GE(bytes.size(), 128u);
    std::memcpy(&h, bytes.data(), 128);
    const std::vector<i16> got = test::ReliefHeights(bytes);
    const i16 deepest = *std::min_element(got.begin(), got.end());
    EXPECT_NEAR(deepest * f64(h.dz), -0.5, h.dz * 0.5);
}

TEST_F(PathMilling, AbortsKeepTheUsersRelief) {
    const TToolRecord ball = PmillTestTool(0, 0, 1, 1, 0.4f);
    PutTool(PmillTestTool(0, 0, 0, 0, 0, 0), CurrentLayer);
    bool aborted = false;
    {
        // Points without a tool: aborted, the old relief waits in the backup.
        const std::string mine = UserRelief();
        WritePath("NOTOOL.TMP", {test::M(2, 2), test::L(4, 4), test::L(5, 2)});
        MillPathFile(RunPath("NOTOOL.TMP"), false, 2, 0, aborted);
        EXPECT_TRUE(aborted);
        EXPECT_EQ(CamError, 0);
        EXPECT_EQ(ReadAll(RunPath("RELAR0.BAK")), mine);
    }
    {
        // Esc: the old relief comes back byte for byte, no z0 written.
        const std::string mine = UserRelief();
        std::vector<TVectorRecord> path = PmillHeader(ball);
        path.push_back(test::R(11, 2, 2, -5));
        path.push_back(test::R(12, 2, 2, -3));
        path.push_back(test::R(12, 6, 2, -3));
        WritePath("ESC.TMP", path);
        KernelSignals.escPressed = [] { return true; };
        MillPathFile(RunPath("ESC.TMP"), false, 2, 0, aborted);
        KernelSignals = TKernelSignals{};
        EXPECT_TRUE(aborted);
        EXPECT_EQ(CamError, 1);
        EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), mine);
        CamError = 0;
    }
    {
        // A path thinner than 0.1 mm with its own extent, a file too short
        // to hold a record: nothing changes.
        const std::string mine = UserRelief();
        std::remove(RunPath("RELAR0.BAK").c_str());
        std::vector<TVectorRecord> path = PmillHeader(ball);
        path.push_back(test::M(2, 2));
        path.push_back(test::L(2.05f, 6));
        WritePath("THIN.TMP", path);
        MillPathFile(RunPath("THIN.TMP"), true, 2, 0, aborted);
        EXPECT_TRUE(aborted);
        WritePath("SHORT.TMP", {test::M(2, 2)});
        MillPathFile(RunPath("SHORT.TMP"), false, 2, 0, aborted);
        EXPECT_FALSE(aborted);
        EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), mine);
        EXPECT_FALSE(Exists(RunPath("RELAR0.BAK")));
    }
}

// A path file as cut files, 0xFF headers and count bombs in its tool header
// (the first 65 bytes): milled into a whole working relief, or aborted with
// the user's relief back or kept in the backup.
TEST_F(PathMilling, EdgeFilesEndInAWholeReliefOrKeepTheUsers) {
    const TToolRecord ball = PmillTestTool(0, 0, 1, 1, 0.4f);
    std::vector<TVectorRecord> path = PmillHeader(ball);
    for (const TVectorRecord& r : {test::R(11, 2, 3, -5), test::L(7, 5.5f), test::R(11, 3, 4, -5),
                                   test::R(12, 3, 4, -2.6f), test::R(12, 7, 4, -2.6f)})
        path.push_back(r);
    path.push_back(test::R(9, 0, 0, 0));
    const std::string seed(reinterpret_cast<const char*>(path.data()), path.size() * 13);
    // The whole file mills.
    WriteAll(RunPath("EDGE.TMP"), seed);
    PutTool(PmillTestTool(0, 0, 0, 0, 0, 0), CurrentLayer);
    bool wholeAborted = true;
    MillPathFile(RunPath("EDGE.TMP"), false, 2, 0, wholeAborted);
    ASSERT_FALSE(wholeAborted);
    for (const test::TFuzzEdgeFile& edge : test::FuzzEdgeFiles(seed, 65)) {
        SCOPED_TRACE(edge.what);
        const std::string mine = UserRelief();
        WriteAll(RunPath("EDGE.TMP"), edge.bytes);
        PutTool(PmillTestTool(0, 0, 0, 0, 0, 0), CurrentLayer);
        CamError = 0;
        ReliefIoState = 0;
        bool aborted = false;
        MillPathFile(RunPath("EDGE.TMP"), false, 2, 0, aborted);
        if (!aborted) {
            EXPECT_EQ(CheckReliefFile(RunPath("RELAR0.TMR")), TReliefCheck::Ok);
        } else {
            EXPECT_TRUE(ReadAll(RunPath("RELAR0.TMR")) == mine || ReadAll(RunPath("RELAR0.BAK")) == mine);
        }
        if (HasFailure()) break;
    }
}

}  // namespace
}  // namespace quor
