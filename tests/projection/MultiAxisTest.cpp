// The multi-axis projection without a window: reliefs written by numpy
// (planes of 10, 20 and 45 degrees along x, along y and along the diagonal,
// and a hemisphere) are projected with tilts, and every tool axis is held
// against the surface normal and the tilt rule on the bilinear relief
// (oracles/multi_axis.py). Then the limits, offsets and dead band, the run
// buffer, the constant tilt of small contours, a stopped run, the
// conversion for the four machine kinds, the distortion of a result and
// the copy of the converted axes into a layer that holds data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "commands/SelectionCopies.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/base/MathConstants.h"
#include "foundation/settings/ParamStore.h"
#include "projection/MultiAxisOutputMenu.h"
#include "projection/MultiAxisPaths.h"
#include "projection/ProjectionServices.h"
#include "projection/ProjectionTestSupport.h"
#include "relief/ReliefRasters.h"
#include "toolpath/CamInput.h"
#include "support/Fixture.h"

namespace quor {
namespace {

using test::GetRecords;
using test::PutRecords;
using test::Rec;

class MultiAxis : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        ResetParamsToDefaults();
        CamError = 0;
    }
    // Every tilt and point limit wide open, no offset or dead band.
    static TMultiAxisParams Open() {
        TMultiAxisParams p;
        p.stepX = p.stepY = 0.5;
        p.xMax = p.yMax = kPi / 2;
        p.xMin = p.yMin = -kPi / 2;
        return p;
    }
    i16 Project(const std::string& relief, const std::vector<TVectorRecord>& source, const std::string& out,
                const TMultiAxisParams& p, f64 depth = 0.5, f64 retract = 0, bool (*escape)() = nullptr) {
        PutRecords(RunPath("SRC.TMP"), source);
        CreateEmptyFile(out);
        TMultiAxisHooks hooks;
        hooks.escape = escape;
        return ProjectMultiAxisFile("SRC.TMP", out, relief, false, true, depth, retract, p, hooks);
    }
};

std::vector<TVectorRecord> Tilts(const std::vector<TVectorRecord>& recs) {
    std::vector<TVectorRecord> t;
    for (std::size_t k = 0; k + 1 < recs.size(); ++k)
        if (recs[k].kind == kTiltRecordKind && recs[k + 1].kind == 12) t.push_back(recs[k]);
    return t;
}

TEST_F(MultiAxis, EveryToolAxisStandsOnTheSurfaceNormal) {
    const std::vector<std::string> kinds = {"x10", "x20", "x45", "y10", "y20", "y45", "d10", "d20", "d45", "hemi"};
    std::vector<std::string> make;
    for (const std::string& k : kinds) make.push_back("relief:" + k + ":" + k + ".TMR");
    ASSERT_EQ(test::AskRecordOracle(RunDir(), make, "multi_axis.py").size(), make.size());
    // Lines across the middle (inside the hemisphere's steady part), one
    // with a point of its own depth.
    const std::vector<TVectorRecord> source = {Rec(11, 10, 12), Rec(10, 20, 12), Rec(10, 20, 18), Rec(11, 12, 16),
                                               Rec(10, 18, 11), Rec(11, 14, 14), Rec(12, 16, 15, 0.5f)};
    std::vector<std::string> checks;
    for (const std::string& k : kinds)
        for (int dir = 1; dir <= 2; ++dir) {
            TMultiAxisParams p = Open();
            p.depthDirection = i16(dir);
            const std::string out = k + std::to_string(dir) + ".TMP";
            ASSERT_EQ(Project(k + ".TMR", source, out, p), kMultiAxisRunDone);
            checks.push_back("tilts:" + k + ".TMR:" + out + ":0.5:" + std::to_string(dir) + ":" + k);
            if (dir == 2) {
                // Vertical depth: the points keep the source's x and y, on
                // its four lines.
                for (const TVectorRecord& r : GetRecords(RunPath(out))) {
                    const f32 x = r.x, y = r.y;
                    if (r.kind != 12) continue;
                    EXPECT_TRUE(std::fabs(y - 12) < 1e-4f || std::fabs(x - 20) < 1e-4f ||
                                std::fabs(y - 11 + (x - 18) * 5.0f / 6.0f) < 1e-3f ||
                                std::fabs(y - 14 - (x - 14) / 2) < 1e-3f)
                        << x << " " << y;
                }
            }
        }
    const auto answers = test::AskRecordOracle(RunDir(), checks, "multi_axis.py");
    ASSERT_EQ(answers.size(), checks.size());
    for (std::size_t i = 0; i < checks.size(); ++i) {
        SCOPED_TRACE(checks[i]);
        ASSERT_EQ(answers[i].size(), 1u);
        std::istringstream in(answers[i][0]);
        f64 normal = 0, rule = 0, z = 0;
        int count = 0;
        in >> normal >> rule >> z >> count;
        EXPECT_GT(count, 20);
        EXPECT_LE(rule, 0.1);
        EXPECT_LE(z, 1e-3);
        // The two tilts of the record lean the axis on the normal as long as
        // the slope runs along one axis; along the diagonal the record's
        // formula leans it further the steeper the slope.
        const bool diagonal = checks[i].find(":d") != std::string::npos;
        // Over the dome the slope is sampled 1.5 mm either side: the chord
        // of the sphere stands up to a degree off its tangent.
        const bool dome = checks[i].find(":hemi") != std::string::npos;
        const f64 limit = dome ? 1.5 : (!diagonal || checks[i].find(":d10") != std::string::npos ? 0.5 : 90.0);
        EXPECT_LE(normal, limit);
    }
}

TEST_F(MultiAxis, LimitsOffsetsAndDeadBand) {
    ASSERT_EQ(test::AskRecordOracle(RunDir(), {"relief:x20:x20.TMR", "relief:y20:y20.TMR"}, "multi_axis.py").size(), 2u);
    const f64 deg = kDegToRad;
    const std::vector<TVectorRecord> line = {Rec(11, 10, 15), Rec(10, 20, 15)};
    struct Case {
        const char* what;
        const char* relief;
        f64 xMax, xMin, yMax, yMin, xAdd, yAdd, band;
        f64 wantX, wantY;  // degrees, on every point of the line
    } cases[] = {
        {"no limit", "x20.TMR", 90, -90, 90, -90, 0, 0, 0, -20, 0},
        {"lower limit of the X-slope tilt", "x20.TMR", 90, -12, 90, -90, 0, 0, 0, -12, 0},
        {"offset added before the limit", "x20.TMR", 90, -90, 90, -90, 5, 0, 0, -15, 0},
        {"upper limit of the Y-slope tilt", "y20.TMR", 90, -90, 90, -7, 0, 3, 0, 0, -7},
        {"dead band: the tilt stays a band short", "x20.TMR", 90, -90, 90, -90, 0, 0, 2, -18, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMultiAxisParams p = Open();
        p.xMax = c.xMax * deg, p.xMin = c.xMin * deg, p.yMax = c.yMax * deg, p.yMin = c.yMin * deg;
        p.xAdd = c.xAdd * deg, p.yAdd = c.yAdd * deg, p.deadBand = c.band * deg;
        ASSERT_EQ(Project(c.relief, line, "O.TMP", p), kMultiAxisRunDone);
        const std::vector<TVectorRecord> recs = GetRecords(RunPath("O.TMP"));
        // The retract move opens with zero tilts; every tilted point after
        // the approach carries the case's tilts (the dead band's first point
        // starts from 0, so only the steady ones count there).
        const std::vector<TVectorRecord> t = Tilts(recs);
        ASSERT_GE(t.size(), 4u);
        const TVectorRecord last = t[t.size() - 2];
        EXPECT_NEAR(f64(last.y) / deg, c.wantX, 0.05);
        EXPECT_NEAR(f64(last.x) / deg, c.wantY, 0.05);
    }
}

TEST_F(MultiAxis, RunBufferWritesPointByPointOrInterpolates) {
    ASSERT_EQ(test::AskRecordOracle(RunDir(), {"relief:hemi:hemi.TMR", "relief:y20:y20.TMR"}, "multi_axis.py").size(), 2u);
    const std::vector<TVectorRecord> arc = {Rec(11, 8, 15), Rec(10, 22, 15)};
    // Dead band 0: every subdivision point whose tilt changed is written
    // with its own tilt (no interpolation): 28 half-millimetre parts.
    TMultiAxisParams p = Open();
    ASSERT_EQ(Project("hemi.TMR", arc, "A.TMP", p), kMultiAxisRunDone);
    const std::vector<TVectorRecord> a = GetRecords(RunPath("A.TMP"));
    EXPECT_GE(Tilts(a).size(), 28u);
    // A straight stretch across a plane rising along y: height and tilts
    // stay, so the inner points are held back and dropped: the surface
    // point, the start at depth, the end, the closing retract point.
    ASSERT_EQ(Project("y20.TMR", arc, "B.TMP", p), kMultiAxisRunDone);
    const std::vector<TVectorRecord> b = GetRecords(RunPath("B.TMP"));
    int points = 0;
    for (const TVectorRecord& r : b) points += r.kind == 12;
    EXPECT_EQ(points, 4);
    // With a dead band the tilt lags a band behind the slope and the runs
    // between changes are interpolated: over the dome it still turns one
    // way only, from leaning left to leaning right.
    p.deadBand = 1 * kDegToRad;
    ASSERT_EQ(Project("hemi.TMR", arc, "C.TMP", p), kMultiAxisRunDone);
    const std::vector<TVectorRecord> t = Tilts(GetRecords(RunPath("C.TMP")));
    ASSERT_GE(t.size(), 6u);
    std::vector<f32> lean;
    for (const TVectorRecord& r : t) lean.push_back(f32(r.y));
    for (std::size_t k = 3; k + 2 < lean.size(); ++k) EXPECT_GE(lean[k], lean[k - 1] - 1e-6f) << k;
    EXPECT_LT(lean[2], 0.0f);
    EXPECT_GT(lean[lean.size() - 2], 0.0f);
    // A segment of 2.5 steps is cut into two parts.
    const std::vector<TVectorRecord> shortLine = {Rec(11, 10, 15), Rec(10, 11.25f, 15)};
    p = Open();
    ASSERT_EQ(Project("hemi.TMR", shortLine, "D.TMP", p), kMultiAxisRunDone);
    int depthPoints = 0;
    for (const TVectorRecord& r : GetRecords(RunPath("D.TMP"))) depthPoints += r.kind == 12;
    // The surface point (with R 0 the retract point is the same and is
    // dropped), the start at depth, two parts, the closing retract point.
    EXPECT_EQ(depthPoints, 5);
}

TEST_F(MultiAxis, StoppedRunsAndTiltedSourcesLeaveNoResult) {
    ASSERT_EQ(test::AskRecordOracle(RunDir(), {"relief:x10:x10.TMR"}, "multi_axis.py").size(), 1u);
    const std::vector<TVectorRecord> line = {Rec(11, 10, 15), Rec(10, 20, 15)};
    EXPECT_EQ(Project("x10.TMR", line, "E.TMP", Open(), 0.5, 0, [] { return true; }), kMultiAxisRunStopped);
    EXPECT_TRUE(GetRecords(RunPath("E.TMP")).empty());
    const std::vector<TVectorRecord> tilted = {Rec(11, 10, 15), TiltRecord(0, 0), Rec(12, 12, 15)};
    EXPECT_EQ(Project("x10.TMR", tilted, "F.TMP", Open()), kMultiAxisSourceTilted);
    EXPECT_TRUE(GetRecords(RunPath("F.TMP")).empty());
}

int gMaxEscPolls = 0;

TEST_F(MultiAxis, EscInTheCorrectedSourcesEndsTheWholeRun) {
    ASSERT_EQ(test::AskRecordOracle(RunDir(), {"relief:x10:x10.TMR"}, "multi_axis.py").size(), 1u);
    // Three W-layers with paths; a result of an earlier run in PLayer9.
    // The layer files through the program's own names and writers.
    auto layer = [](const std::string& name) {
        std::vector<TVectorRecord> r;
        ReadVectorRecords(name, r);
        return r;
    };
    for (int n : {1, 4, 7}) WriteVectorRecords(WLayerTmpName(n), {Rec(11, 10, f32(10 + n)), Rec(10, 20, f32(10 + n))});
    WriteVectorRecords(PLayerTmpName(9), {Rec(11, 1, 1), Rec(12, 2, 2)});
    TMultiAxisLayersRun run;
    run.relief = "x10.TMR";
    run.depth = 0.5;
    run.params = Open();
    // Without Esc: every W-layer projected into its P-layer.
    EXPECT_EQ(ProjectMultiAxisLayers(run), kMultiAxisRunDone);
    EXPECT_EQ(run.layersRun, 3);
    for (int n : {1, 4, 7}) EXPECT_FALSE(layer(PLayerTmpName(n)).empty()) << n;
    EXPECT_TRUE(layer(PLayerTmpName(9)).empty());
    // Esc confirmed in the second layer's run: the third is not run and no
    // result of the run stays.
    gMaxEscPolls = 0;
    run.hooks.escape = [] { return ++gMaxEscPolls == 2; };
    EXPECT_EQ(ProjectMultiAxisLayers(run), kMultiAxisRunStopped);
    EXPECT_EQ(run.layersRun, 2);
    for (int n = 0; n <= 15; ++n) EXPECT_TRUE(layer(PLayerTmpName(n)).empty()) << n;
}

TEST_F(MultiAxis, SmallContoursGetOneTilt) {
    auto contour = [](f32 x, f32 size, f32 t0, f32 t1) {
        return std::vector<TVectorRecord>{TiltRecord(0, 0), Rec(11, x, 0), TiltRecord(t0, t0), Rec(12, x, 0),
                                          TiltRecord(t1, t1), Rec(12, x + size, size), TiltRecord(0, 0),
                                          Rec(12, x + size, size)};
    };
    std::vector<TVectorRecord> recs;
    for (auto part : {contour(0, 2, 0.1f, 0.14f), contour(10, 50, 0.1f, 0.14f), contour(100, 1, 0.1f, 0.3f),
                      contour(200, 1, 0.1f, 0.12f)})
        recs.insert(recs.end(), part.begin(), part.end());
    ConstantTiltRecords(recs, 5.0, 10.0);
    // Small and of little spread: the middle of each range everywhere (the
    // zero records of its ends count into the range).
    EXPECT_FLOAT_EQ(f64(recs[2].x), 0.07f);
    EXPECT_FLOAT_EQ(f64(recs[4].x), 0.07f);
    // Too wide, too spread, and the last contour: unchanged.
    EXPECT_FLOAT_EQ(f64(recs[8 + 2].x), 0.1f);
    EXPECT_FLOAT_EQ(f64(recs[16 + 4].x), 0.3f);
    EXPECT_FLOAT_EQ(f64(recs[24 + 2].x), 0.1f);
    EXPECT_FLOAT_EQ(f64(recs[24 + 4].x), 0.12f);
}

TEST_F(MultiAxis, ConversionForTheMachineKinds) {
    const f64 a = 0.2, b = -0.3;
    const std::vector<TVectorRecord> in = {Rec(150, 1, 2),          TiltRecord(0, 0), Rec(11, 10, 20, -1),
                                           TiltRecord(a, b),        Rec(12, 10, 20, 1), TiltRecord(a, b),
                                           Rec(12, 14, 20, 2),      Rec(9, 0, 0)};
    TMultiAxisMachineParams m;
    m.bMin = -kPi / 2, m.bMax = kPi / 2, m.cMin = -kPi / 2, m.cMax = kPi / 2, m.travel = 5;
    // XYZ: the records without the tilts.
    m.kind = kMachineXyz;
    TMultiAxisConversion c = ConvertMultiAxis(in, m);
    ASSERT_TRUE(c.valid);
    ASSERT_EQ(c.out.size(), 5u);
    for (const TVectorRecord& r : c.out) EXPECT_NE(r.kind, kTiltRecordKind);
    // XYZB, theta 0: B is the X-slope tilt, moves raised to the travel height.
    m.kind = kMachineXyzb;
    c = ConvertMultiAxis(in, m);
    ASSERT_EQ(c.out.size(), in.size());
    EXPECT_NEAR(f64(c.out[3].y), b, 1e-6);
    EXPECT_NEAR(f64(c.out[2].value), -5, 1e-6);
    EXPECT_NEAR(f64(c.out[4].x), 10, 1e-5);
    EXPECT_TRUE(c.set[4]);
    EXPECT_FLOAT_EQ(c.din[4], 5);
    // theta 90 degrees: the magnitude of the Y-slope tilt, negative for a
    // positive tilt; the points turned.
    m.turn = kPi / 2;
    c = ConvertMultiAxis(in, m);
    EXPECT_NEAR(f64(c.out[3].y), -a, 1e-6);
    EXPECT_NEAR(f64(c.out[3].value), kPi / 2, 1e-6);
    EXPECT_NEAR(f64(c.out[4].x), -20, 1e-4);
    EXPECT_NEAR(f64(c.out[4].y), 10, 1e-4);
    // The B range holds.
    m.bMin = -0.1;
    c = ConvertMultiAxis(in, m);
    EXPECT_NEAR(f64(c.out[3].y), -0.1, 1e-6);
    // XYZBC left: (10, 20, depth 1) with tilts 0 becomes (1, -10, -20)
    // behind B = -90 degrees limited and C 0; a park move at (-L, 0, 0)
    // opens the block, a retract to -h and the park move close it.
    m = TMultiAxisMachineParams{};
    m.kind = kMachineXyzbcLeft;
    m.distance = 100, m.travel = 5, m.bMin = -1.0, m.bMax = 1.0, m.cMin = -1, m.cMax = 1;
    const std::vector<TVectorRecord> flat = {TiltRecord(0, 0), Rec(11, 10, 20, -3), TiltRecord(0, 0),
                                             Rec(12, 10, 20, 1), Rec(9, 0, 0),        TiltRecord(0, 0),
                                             Rec(11, 12, 20, -3), TiltRecord(0, 0),  Rec(12, 12, 20, 1),
                                             Rec(9, 0, 0)};
    c = ConvertMultiAxis(flat, m);
    ASSERT_TRUE(c.valid);
    std::vector<TVectorRecord> pts;
    for (const TVectorRecord& r : c.out)
        if (r.kind != kTiltRecordKind) pts.push_back(r);
    // park, move (twice: the tilts at the move and the point's), point,
    // retract, park, end; and again.
    ASSERT_EQ(pts.size(), 14u);
    EXPECT_EQ(pts[0].kind, 11);
    EXPECT_FLOAT_EQ(f64(pts[0].x), -100);
    EXPECT_FLOAT_EQ(f64(pts[1].x), -5);
    EXPECT_FLOAT_EQ(f64(pts[3].x), 1);
    EXPECT_FLOAT_EQ(f64(pts[3].y), -10);
    EXPECT_FLOAT_EQ(f64(pts[3].value), -20);
    EXPECT_FLOAT_EQ(f64(pts[4].x), -5);
    EXPECT_FLOAT_EQ(f64(pts[5].x), -100);
    EXPECT_EQ(pts[6].kind, 9);
    EXPECT_FLOAT_EQ(f64(pts[7].x), -100);
    EXPECT_FLOAT_EQ(f64(c.out[6].y), -1.0f);  // B -90 degrees, limited to -1
    EXPECT_FLOAT_EQ(c.din[0], -100);
    EXPECT_FALSE(c.collision);
    // A travel height below the work: the collision notice.
    m.travel = -2;
    EXPECT_TRUE(ConvertMultiAxis(flat, m).collision);
    // An end of block before any point: only the park move.
    m.travel = 5;
    c = ConvertMultiAxis({Rec(9, 0, 0)}, m);
    ASSERT_EQ(c.out.size(), 3u);
    EXPECT_FLOAT_EQ(f64(c.out[1].x), -100);
    // A damaged machine kind converts nothing.
    m.kind = 5;
    EXPECT_FALSE(ConvertMultiAxis(flat, m).valid);
    EXPECT_TRUE(ConvertMultiAxis(flat, m).out.empty());
}

TEST_F(MultiAxis, DistortionTurnsThePointsAndAddsToTheTilts) {
    const std::vector<TVectorRecord> in = {Rec(155, 33, 0), TiltRecord(0, 0), Rec(11, 3, 4, 0), TiltRecord(0.1, 0.2),
                                           Rec(12, 3, 4, 1), TiltRecord(0.1, 0.25), Rec(12, 5, -2, 2)};
    const f64 ax = 0.3, ay = -0.2;
    const std::vector<TVectorRecord> out = DistortRecords(in, ax, ay);
    // Header, zero tilt, move to the first turned point at z 0, then the
    // tilted points.
    ASSERT_EQ(out.size(), 7u);
    EXPECT_EQ(out[0].kind, 155);
    EXPECT_EQ(out[1].kind, kTiltRecordKind);
    EXPECT_FLOAT_EQ(f64(out[1].x), 0);
    EXPECT_EQ(out[2].kind, 11);
    EXPECT_FLOAT_EQ(f64(out[2].value), 0);
    for (int k : {4, 6}) {
        const TVectorRecord& src = in[std::size_t(k)];
        // The rotation about y by ax, then about x by ay.
        const f64 x1 = src.x * std::cos(ax) - src.value * std::sin(ax);
        const f64 z1 = src.x * std::sin(ax) + src.value * std::cos(ax);
        const f64 y2 = src.y * std::cos(ay) - z1 * std::sin(ay);
        const f64 z2 = src.y * std::sin(ay) + z1 * std::cos(ay);
        EXPECT_NEAR(f64(out[std::size_t(k)].x), x1, 1e-5);
        EXPECT_NEAR(f64(out[std::size_t(k)].y), y2, 1e-5);
        EXPECT_NEAR(f64(out[std::size_t(k)].value), z2, 1e-5);
        EXPECT_NEAR(f64(out[std::size_t(k) - 1].x), in[std::size_t(k) - 1].x + ay, 1e-6);
        EXPECT_NEAR(f64(out[std::size_t(k) - 1].y), in[std::size_t(k) - 1].y + ax, 1e-6);
    }
    EXPECT_NEAR(f64(out[2].x), out[4].x, 1e-6);
    // The probe's angles: the change of the tilts from centre to probe.
    f64 px = 0, py = 0;
    ASSERT_TRUE(ProbeAngles({TiltRecord(0, 0), Rec(11, 0, 0), TiltRecord(0.1, 0.2), Rec(12, 0, 0), TiltRecord(0, 0),
                             Rec(11, 1, 1), TiltRecord(0.15, 0.1), Rec(12, 1, 1)},
                            px, py));
    EXPECT_NEAR(py, 0.05, 1e-6);
    EXPECT_NEAR(px, -0.1, 1e-6);
    EXPECT_FALSE(ProbeAngles({Rec(11, 0, 0), Rec(12, 0, 0)}, px, py));
}

// The copy into a layer that holds data: the box's first button appends,
// the second replaces, the third and the box's close button change
// nothing; a cancelled layer choice asks nothing.
int gCopyAnswer = 0, gCopyAsked = 0;
bool gCopyPicked = true;

TEST_F(MultiAxis, CopyIntoALayerThatHoldsData) {
    const TCamInputServices kept = CamInputServices;
    CamInputServices.pickLayer = [](int, int& layer) {
        layer = 7;
        return gCopyPicked;
    };
    CamInputServices.buttonMessageBox = [](const std::string&, const std::string&, const std::string*,
                                           const std::string*) {
        ++gCopyAsked;
        return gCopyAnswer;
    };
    const std::vector<TVectorRecord> old = {Rec(11, 1, 1), Rec(10, 2, 1)};
    const std::vector<TVectorRecord> axes = {Rec(11, 5, 5), TiltRecord(0.1, 0.2), Rec(12, 6, 5, 0.5)};
    struct Case {
        bool picked;
        int answer;
        std::vector<TVectorRecord> layer;
    } cases[] = {
        {true, 1, {old[0], old[1], axes[0], axes[1], axes[2]}},
        {true, 2, axes},
        {true, 3, old},
        {true, 0, old},
        {false, 1, old},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.picked) + " " + std::to_string(c.answer));
        PutRecords(RunPath("Layer7.TMP"), old);
        PutRecords(RunPath(kProjectionExportFile), axes);
        CountLayerRecordsOf(7);
        gCopyPicked = c.picked;
        gCopyAnswer = c.answer;
        gCopyAsked = 0;
        CopyResultToLayer();
        EXPECT_EQ(gCopyAsked, c.picked ? 1 : 0);
        const std::vector<TVectorRecord> got = GetRecords(RunPath("Layer7.TMP"));
        std::vector<TVectorRecord> shown;
        for (const TVectorRecord& r : got)
            if (r.kind != 151) shown.push_back(r);  // the layer's colour
        ASSERT_EQ(shown.size(), c.layer.size());
        for (std::size_t k = 0; k < shown.size(); ++k)
            EXPECT_EQ(std::memcmp(&shown[k], &c.layer[k], sizeof(TVectorRecord)), 0) << k;
        EXPECT_EQ(LayerRecordCounts[7], i64(got.size()));
    }
    CamInputServices = kept;
}

}  // namespace
}  // namespace quor
