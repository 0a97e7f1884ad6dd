// Relief milling that never cuts into the relief: a picture-like relief
// with vertical walls (a raised square, a ring, the letters T and L) and a
// smooth dome, at two grid steps, milled by the three-stage milling (a
// 6 mm flat roughing with 0.3 mm allowance, a ball or a cone finishing)
// and by the layer roughing and outlines; each program written in G-code,
// read back by LinuxCNC's rs274 and judged by numpy
// (tests/relief_workspace/oracles/exact_drop.py): the cutter stamped along
// every feed move every 0.02 mm never lies deeper than the exact drop
// cutter over the grid plus the stage's allowance by more than the path
// tolerance. Beside it the exact heights against a brute-force drop, and
// the answer to Esc of both layer commands.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../nc/DinIsoJob.h"
#include "../nc/Record14.h"
#include "foundation/base/CamState.h"
#include "foundation/settings/ParamStore.h"
#include "nc/DinIsoWriter.h"
#include "../exchange/ExchangeArgv.h"
#include "relief/LevelRoughing.h"
#include "relief/PicturesToRelief.h"
#include "relief/ReliefScaling.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayerTestSupport.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "relief/ReliefTestFiles.h"
#include "relief/ToolEnvelope.h"
#include "relief/ToolHeights.h"
#include "relief_workspace/ReliefLayerCommands.h"
#include "relief_workspace/ReliefLayerMilling.h"
#include "relief_workspace/ReliefMilling.h"
#include "relief_workspace/ReliefMillingCommands.h"
#include "relief_workspace/ReliefMillingTestSupport.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "shell/PLayerFiles.h"
#include "support/Headless.h"
#include "support/ExactDrop.h"
#include "support/OraclePython.h"
#include "support/Recorders.h"
#include "toolpath/CamFiles.h"
#include "toolpath/CamInput.h"
#include "toolpath/ToolTable.h"

namespace quor {
namespace {

using test::ReliefSpec;

constexpr i16 kExRougher = 1, kExFinisher = 2;
constexpr f32 kExTolerance = 0.01f, kExAllowance = 0.3f;
// The judge's sampling along each move (mm).
constexpr f64 kExJudgeStep = 0.02;

// Heights in grey steps of 0.02 mm over 30 x 30 mm: a square plateau of
// grey 200, a ring of grey 150 (walls at radii 3 and 5 mm), the letters T
// and L at grey 255 and a dome of grey 125 at most; everything else 0. The
// grid step chooses the resolution; file rows top first.
std::vector<i16> ExWalls(f64 step, i32& size) {
    size = i32(std::lround(30.0 / step)) + 1;
    std::vector<i16> v;
    for (i32 r = 0; r < size; ++r)
        for (i32 c = 0; c < size; ++c) {
            const f64 x = c * step, y = (size - 1 - r) * step;
            auto in = [&](f64 x1, f64 y1, f64 x2, f64 y2) { return x >= x1 && x <= x2 && y >= y1 && y <= y2; };
            i16 g = 0;
            const f64 ring = std::hypot(x - 21.0, y - 8.0);
            const f64 dome = std::hypot(x - 24.0, y - 22.0) / 5.0;
            if (in(3, 3, 11, 11)) g = 200;
            else if (ring >= 3.0 && ring <= 5.0) g = 150;
            else if (in(3, 24, 11, 27) || in(6, 16, 8, 24) || in(14, 16, 16, 27) || in(14, 16, 20, 18)) g = 255;
            else if (dome < 1.0) g = i16(std::lround(125.0 * std::sqrt(1.0 - dome * dome)));
            v.push_back(g);
        }
    return v;
}

// One feature with upright walls, 4.8 mm high (grey 120 in steps of 0.04
// mm) on 0, over 24 x 24 mm at 0.25 mm: a ring (radii 3.5 and 6 mm), a
// raised square (12 mm a side) or the block letters T, L, E and H turned
// 45 degrees (strokes 0.9 mm wide). File rows top first.
enum class TExFeature { Ring, Square, Letters };

bool ExInLetters(f64 x, f64 y) {
    // Rectangles on a grid of 5 x 7 units, y downwards.
    static const f64 kRects[][4][4] = {
        {{0, 0, 5, 1}, {2, 1, 3, 7}},
        {{0, 0, 1, 7}, {1, 6, 5, 7}},
        {{0, 0, 1, 7}, {1, 0, 5, 1}, {1, 3, 4, 4}, {1, 6, 5, 7}},
        {{0, 0, 1, 7}, {4, 0, 5, 7}, {1, 3, 4, 4}},
    };
    constexpr f64 kUnit = 0.9, kC = 0.7071067811865476;
    for (int k = 0; k < 4; ++k) {
        // Into the letter's own frame: turned back by 45 degrees about its
        // middle.
        const f64 u = x - (3.75 + 5.5 * k), v = 12.0 - y;
        const f64 lx = (u * kC + v * kC) / kUnit + 2.5, ly = (-u * kC + v * kC) / kUnit + 3.5;
        for (const auto& r : kRects[k])
            if (r[2] > r[0] && lx >= r[0] && lx <= r[2] && ly >= r[1] && ly <= r[3]) return true;
    }
    return false;
}

std::vector<i16> ExFeatureHeights(TExFeature f, i32& size) {
    constexpr f64 kStep = 0.25;
    size = 97;
    std::vector<i16> v;
    for (i32 r = 0; r < size; ++r)
        for (i32 c = 0; c < size; ++c) {
            const f64 x = c * kStep, y = (size - 1 - r) * kStep;
            bool in = false;
            if (f == TExFeature::Ring) {
                const f64 d = std::hypot(x - 12.0, y - 12.0);
                in = d >= 3.5 && d <= 6.0;
            } else if (f == TExFeature::Square) {
                in = x >= 6.0 && x <= 18.0 && y >= 6.0 && y <= 18.0;
            } else {
                in = ExInLetters(x, y);
            }
            v.push_back(in ? 120 : 0);
        }
    return v;
}

struct TExCutter {
    const char* name;
    f32 FrS, FWi, FrK, SnR;
};

std::string ExNum(f64 v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.9g", v);
    return b;
}

class ReliefExactHeightsTest : public test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        // No ramps; the roughing allowance and the path tolerance.
        u8 r0[165] = {};
        ReadParamRecord(0, r0, 165);
        const f32 ramp = 90.0f, offset = kExAllowance, tol = kExTolerance;
        std::memcpy(r0 + 71, &ramp, 4);
        std::memcpy(r0 + 95, &offset, 4);
        std::memcpy(r0 + 99, &tol, 4);
        WriteParamRecord(0, r0, 165);
        test::PutMillTool(kExRougher, 3.0f, 0.0f);
        // Each tool at its own station, so that the program changes the
        // tool and the judge tells the moves apart.
        TToolRecord t{};
        GetTool(t, kExRougher);
        t.WSt = kExRougher;
        PutTool(t, kExRougher);
        ReliefIoState = 0;
        CamError = 0;
        ZSignMode = 0;
    }
    void TearDown() override {
        ReliefIoState = 0;
        CamError = 0;
        HeadlessTest::TearDown();
    }
    void PutFinisher(const TExCutter& c) {
        test::PutMillTool(kExFinisher, c.FrS, c.FrK);
        TToolRecord t{};
        GetTool(t, kExFinisher);
        t.FWi = c.FWi;
        t.SnR = c.SnR;
        t.WSt = kExFinisher;
        PutTool(t, kExFinisher);
    }
    void WriteWalls(f64 step) {
        i32 size = 0;
        heights_ = ExWalls(step, size);
        WriteHeights(size, step, 0.02f);
    }
    void WriteHeights(i32 size, f64 step, f32 dz) {
        i16 hi = 0;
        for (i16 h : heights_) hi = std::max(hi, h);
        spec_ = ReliefSpec{.rows = size, .columns = size, .zmin = 0, .zmax = hi, .dx = f32(step), .dy = f32(step),
                           .dz = dz, .x0 = 0, .y0 = 0};
        WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(spec_, heights_));
        WriteAll(RunPath("relief.raw"), test::RawI16(heights_));
    }
    // Stage 1 the 6 mm flat (B, 50 %, 2 layers), stage 3 the finisher
    // (B along the rows at the step-over given), as 1757 stores them.
    void StoreStages(i16 finishPercent) {
        TReliefStages st{};
        LoadReliefStages(st);
        st.stage[0].tool = kExRougher;
        st.stage[0].letter = 'B';
        st.stage[0].stepPercent = 50;
        st.stage[0].layers = 2;
        st.stage[1].tool = -1;
        st.stage[2].tool = kExFinisher;
        st.stage[2].letter = 'B';
        st.stage[2].side = 'A';
        st.stage[2].stepPercent = finishPercent;
        st.stage[2].layers = 1;
        st.stage[2].pathAngle = 0;
        st.stage[1].switch27 = 0;
        st.stage[2].switch27 = 0;
        SaveReliefStages(st);
    }
    // The stage paths as 9926 gathers them, in G-code, read by rs274: its
    // canonical calls in calls.txt.
    void Program(const std::string& tools) {
        WriteLayersToFile(kCamInputFile, 2);
        // Dialect 0, no arcs fitted: every move a straight one.
        test::UseDinIsoDialect0();
        WriteDinIsoProgram(kCamInputFile, "RELIEF.NC", "RELIEF", true, 0);
        const std::string program = ReadAll(RunPath("RELIEF.NC"));
        ASSERT_FALSE(program.empty());
        std::string calls;
        ASSERT_TRUE(test::InterpretWithRs274(RunDir(), program, tools, calls)) << ReadAll(RunPath("rs274.log"));
        WriteAll(RunPath("calls.txt"), calls);
    }
    using TVerdict = test::TExactDropVerdict;
    // The judge over the feed moves of the tool in calls.txt, the
    // approaches to each chain of moves included.
    TVerdict Judge(i16 tool, const TToolRecord& t, f32 allowance) {
        const ReliefSpec& s = spec_;
        const test::TExactDropGrid g{s.rows, s.columns, s.dx, s.dy, s.dz, s.x0, s.y0, f64(s.zmax) * f64(s.dz)};
        TVerdict v;
        EXPECT_TRUE(test::JudgeExactDrop(RunPath("relief.raw"), g, t.FrS, t.FWi, t.FrK, t.SnR, RunPath("calls.txt"), tool,
                                         allowance, kExTolerance, kExJudgeStep, v));
        return v;
    }
    // 1757 through its dialog with the stages of StoreStages and the
    // finisher, the program read back, the finishing judged.
    TVerdict FinishAndJudge(const TExCutter& finisher, i16 finishPercent) {
        PutFinisher(finisher);
        StoreStages(finishPercent);
        test::BoxRecorder boxes;
        Script("wait 100\nkey F1\n");
        ReliefStagedMilling();
        EXPECT_TRUE(StagePathsFromRelief());
        Program("T1 P1 D6.0 Z0 ;flat\nT2 P2 D2.0 Z0 ;finisher\n");
        return Judge(kExFinisher, Tool(kExFinisher), 0.0f);
    }
    static TToolRecord Tool(i16 slot) {
        TToolRecord t{};
        GetTool(t, slot);
        return t;
    }
    ReliefSpec spec_;
    std::vector<i16> heights_;
};

// The exact heights equal a brute-force drop over every grid point within
// the cutter's reach, at points off the grid and along rows of samples at
// the column lines, for each cutter kind; a straight move's dip equals the
// deepest of the brute-force dips along it.
TEST_F(ReliefExactHeightsTest, TipHeightsEqualABruteForceDrop) {
    WriteWalls(0.25);
    const TExCutter cutters[] = {
        {"ball", 0.0f, 0.0f, 1.0f, 1.0f}, {"flat", 3.0f, 0.0f, 0.0f, 3.0f},
        {"cone", 0.0f, 30.0f, 0.0f, 1.5f}, {"bull", 1.0f, 0.0f, 0.5f, 1.5f},
    };
    std::mt19937 rng(7);
    std::uniform_real_distribution<f64> at(-1.0, 31.0);
    for (const TExCutter& c : cutters) {
        SCOPED_TRACE(c.name);
        TToolHeights th;
        ASSERT_TRUE(LoadToolHeights("RELAR0.TMR", c.FrS, c.FWi, c.FrK, c.SnR, th));
        const f64 reach = th.cutter.reach;
        // The grid points within the reach, each with the cutter's own
        // profile (ToolProfileHeight) taken the slack nearer.
        auto brute = [&](f64 x, f64 y) {
            f64 best = -1e300;
            const i32 k1 = std::max(0, i32(std::floor((x - reach) / 0.25))), k2 = std::min(spec_.columns - 1, i32(std::ceil((x + reach) / 0.25)));
            const i32 j1 = std::max(0, i32(std::floor((y - reach) / 0.25))), j2 = std::min(spec_.rows - 1, i32(std::ceil((y + reach) / 0.25)));
            for (i32 j = j1; j <= j2; ++j)
                for (i32 k = k1; k <= k2; ++k) {
                    const f64 rho = std::hypot(k * 0.25 - x, j * 0.25 - y);
                    if (rho > reach) continue;
                    const f32 t = ToolProfileHeight(f32(std::max(0.0, rho - kToolHeightsPlaneSlack)), c.FrS, c.FWi,
                                                    c.FrK, c.SnR);
                    if (t < 0.0f) continue;
                    const i32 r = spec_.rows - 1 - j;
                    best = std::max(best, heights_[std::size_t(r) * std::size_t(spec_.columns) + std::size_t(k)] * 0.02 - t);
                }
            return best;
        };
        for (int n = 0; n < 300; ++n) {
            const f64 x = at(rng);
            const f64 y = at(rng);
            f64 h = 0;
            const bool found = ToolTipHeight(th, x, y, h);
            const f64 want = brute(x, y);
            ASSERT_EQ(found, want > -1e299) << x << " " << y;
            if (found) {
                EXPECT_NEAR(h, want, 1e-5) << x << " " << y;
            }
        }
        // Along a row of samples at the column lines (one kernel for the
        // row): the same heights.
        TRowKernel kernel;
        for (int n = 0; n < 300; ++n) {
            const i32 column = i32(n * 7 % spec_.columns);
            const f64 y = n < 150 ? 12.3 : at(rng);
            f64 hk = 0;
            i64 w = -1;
            const bool found = ToolTipHeightOnColumn(th, column, y, kernel, hk, w);
            const f64 want = brute(column * 0.25, y);
            ASSERT_EQ(found, want > -1e299) << column << " " << y;
            if (found) {
                EXPECT_NEAR(hk, want, 1e-5) << column << " " << y;
            }
        }
        // Moves across the walls at the plateau's height less 1 mm: the dip
        // is the deepest brute-force dip along them.
        for (int n = 0; n < 6; ++n) {
            TTipPoint a, b;
            a.x = at(rng);
            a.y = at(rng);
            a.z = 3.0;
            b.x = a.x + at(rng) / 4.0 - 3.75;
            b.y = a.y + at(rng) / 4.0 - 3.75;
            b.z = 2.0;
            f64 t = 0;
            const f64 dip = MoveDipBelow(th, a, b, -1e9, t);
            f64 deepest = -1e300;
            for (int k = 0; k <= 1500; ++k) {
                const f64 f = k / 1500.0, x = a.x + f * (b.x - a.x), y = a.y + f * (b.y - a.y);
                const f64 e = brute(x, y);
                if (e > -1e299) deepest = std::max(deepest, e - (a.z + f * (b.z - a.z)));
            }
            if (deepest < -1e299) continue;
            EXPECT_GE(dip, deepest - 1e-6) << n;
            EXPECT_LE(dip, deepest + 0.01) << n;
        }
    }
}

// 1757 with a 6 mm flat roughing (B, 50 %, 2 layers, allowance 0.3 mm) and
// a ball or a cone finishing (a V-cutter with a tip 0.2 mm wide; B, 25 %)
// at grid steps of 0.25 and 0.1 mm:
// no sample of any feed move lies below the exact heights (plus 0.3 mm for
// the roughing) by more than 0.01 mm.
TEST_F(ReliefExactHeightsTest, StagedMillingNeverCutsIntoTheRelief) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    const struct {
        f64 step;
        TExCutter finisher;
    } cases[] = {
        {0.25, {"ball", 0.0f, 0.0f, 1.0f, 1.0f}},
        {0.25, {"cone", 0.1f, 30.0f, 0.0f, 1.5f}},
        {0.1, {"ball", 0.0f, 0.0f, 1.0f, 1.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.finisher.name) + " at " + ExNum(c.step));
        WriteWalls(c.step);
        PutFinisher(c.finisher);
        StoreStages(25);
        test::BoxRecorder boxes;
        Script("wait 100\nkey F1\n");
        ReliefStagedMilling();
        ASSERT_TRUE(StagePathsFromRelief());
        Program("T1 P1 D6.0 Z0 ;flat\nT2 P2 D2.0 Z0 ;finisher\n");
        const TVerdict rough = Judge(kExRougher, Tool(kExRougher), kExAllowance);
        EXPECT_GT(rough.samples, 1000);
        EXPECT_EQ(rough.below, 0) << "roughing " << rough.worst << " mm at " << rough.x << " " << rough.y;
        const TVerdict finish = Judge(kExFinisher, Tool(kExFinisher), 0.0f);
        EXPECT_GT(finish.samples, 10000);
        EXPECT_EQ(finish.below, 0) << "finishing " << finish.worst << " mm at " << finish.x << " " << finish.y;
        EXPECT_EQ(finish.unreached, 0) << "every point of the picture's area is reached by the finisher";
    }
}

// The other side of every move: along each finishing program's own XY path
// the cut surface lies within the path tolerance of what the exact cutter
// cuts there on at least 99 % of the grid points (95 % for a V-cutter, whose
// tip the notches between grid points hold), and no sample dips. Walls of
// 4.8 mm (a ring, a raised square, letters turned 45 degrees), milled by
// 1757 with a 6 mm flat roughing and a ball, a flat or a V finisher along
// the rows: at each wall's foot the finishing goes down at the drop, not
// in a slope across the floor.
TEST_F(ReliefExactHeightsTest, FinishingFollowsTheExactHeightsFromBothSides) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    const struct {
        const char* name;
        TExFeature feature;
    } features[] = {{"ring", TExFeature::Ring}, {"square", TExFeature::Square}, {"letters", TExFeature::Letters}};
    const struct {
        TExCutter cutter;
        i16 percent;  // step-over: 0.25 mm
        f64 share;    // of the grid points the program may leave above
    } finishers[] = {
        {{"ball", 0.0f, 0.0f, 1.0f, 1.0f}, 25, 0.01},
        {{"flat", 1.0f, 0.0f, 0.0f, 1.0f}, 25, 0.01},
        {{"V", 0.1f, 30.0f, 0.0f, 1.5f}, 250, 0.05},
    };
    for (const auto& f : features)
        for (const auto& c : finishers) {
            SCOPED_TRACE(std::string(c.cutter.name) + " over the " + f.name);
            i32 size = 0;
            heights_ = ExFeatureHeights(f.feature, size);
            WriteHeights(size, 0.25, 0.04f);
            const TVerdict v = FinishAndJudge(c.cutter, c.percent);
            EXPECT_GT(v.nodes, 8000);
            EXPECT_EQ(v.below, 0) << v.worst << " mm deep at " << v.x << " " << v.y;
            EXPECT_LE(v.OverShare(), c.share) << v.over << " of " << v.nodes << " grid points, up to " << v.highest
                                              << " mm at " << v.hx << " " << v.hy;
            std::printf("%s over the %s: %ld of %ld grid points more than 0.01 mm above, up to %.4f mm at %.2f %.2f\n",
                        c.cutter.name, f.name, v.over, v.nodes, v.highest, v.hx, v.hy);
        }
}

// The finishing alone (1787, through its single-stage dialog: the stage's
// own layer and the pre-pass) over the ring with the ball follows the
// exact heights from both sides as 1757's stage 3 does.
TEST_F(ReliefExactHeightsTest, FinishingCommandFollowsFromBothSides) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    i32 size = 0;
    heights_ = ExFeatureHeights(TExFeature::Ring, size);
    WriteHeights(size, 0.25, 0.04f);
    PutFinisher({"ball", 0.0f, 0.0f, 1.0f, 1.0f});
    StoreStages(25);
    test::BoxRecorder boxes;
    Script("wait 100\nkey F1\n");
    ReliefFinishingCommand();
    ASSERT_TRUE(StagePathsFromRelief());
    Program("T2 P2 D2.0 Z0 ;finisher\n");
    const TVerdict v = Judge(kExFinisher, Tool(kExFinisher), 0.0f);
    EXPECT_GT(v.nodes, 8000);
    EXPECT_EQ(v.below, 0) << v.worst << " mm deep at " << v.x << " " << v.y;
    EXPECT_LE(v.OverShare(), 0.01) << v.over << " of " << v.nodes << " grid points, up to " << v.highest << " mm at "
                                   << v.hx << " " << v.hy;
}

// A picture as users import one (bench/relief_milling_peer.py walls: 200 x
// 200 pixels at 0.25 mm with raised squares, rings, letters turned 45
// degrees and domes on soft waves), made the working relief by the relief
// workspace's import and 5 mm high as its size dialog sets it, milled by
// 1757 with the 6 mm flat roughing and a ball or a flat finisher: along
// the finishing program's own path the cut surface lies within 0.01 mm of
// the exact cutter's on at least 99 % of the grid points, and no sample of
// its moves dips below the exact heights.
TEST_F(ReliefExactHeightsTest, ImportedPictureFollowedFromBothSides) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    const test::ArgvResult made = test::RunArgv(
        {test::OraclePython(), std::string(QUOR_SOURCE_DIR) + "/bench/relief_milling_peer.py", "walls", "200", RunPath("walls.png")});
    ASSERT_EQ(made.code, 0) << made.err;
    ASSERT_EQ(PictureToRelief(RunPath("walls.png"), "RELAR0.TMR"), TPictureRelief::Done);
    ASSERT_TRUE(SetReliefHeightRange(5.0f));
    TReliefHeader h{};
    ASSERT_TRUE(ReadReliefHeaderFile("RELAR0.TMR", h));
    spec_ = ReliefSpec{.rows = h.rows, .columns = h.columns, .zmin = h.zmin, .zmax = h.zmax, .dx = h.dx, .dy = h.dy,
                       .dz = h.dz, .x0 = h.x0, .y0 = h.y0};
    EXPECT_NEAR(h.dx, 0.25, 1e-6);
    WriteAll(RunPath("relief.raw"), ReadAll(RunPath("RELAR0.TMR")).substr(kReliefHeaderSize));
    for (const TExCutter& c : {TExCutter{"ball", 0.0f, 0.0f, 1.0f, 1.0f}, TExCutter{"flat", 1.0f, 0.0f, 0.0f, 1.0f}}) {
        SCOPED_TRACE(c.name);
        const TVerdict v = FinishAndJudge(c, 25);
        EXPECT_GT(v.nodes, 35000);
        EXPECT_EQ(v.below, 0) << v.worst << " mm deep at " << v.x << " " << v.y;
        EXPECT_LE(v.OverShare(), 0.01) << v.over << " of " << v.nodes << " grid points, up to " << v.highest << " mm at "
                                       << v.hx << " " << v.hy;
        std::printf("%s over the picture: %ld of %ld grid points more than 0.01 mm above, up to %.4f mm at %.2f %.2f\n",
                    c.name, v.over, v.nodes, v.highest, v.hx, v.hy);
    }
}

// The layer roughing (1760, allowance 0.3 mm) and the layer outlines (1761,
// none) with a 2 mm ball keep above the exact heights plus their allowance
// along every feed move.
TEST_F(ReliefExactHeightsTest, LayerMillingKeepsItsAllowance) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    WriteWalls(0.25);
    PutFinisher({"ball", 0.0f, 0.0f, 1.0f, 1.0f});
    SaveLayerOptions(90.0f, 1);
    for (const bool outlines : {false, true}) {
        SCOPED_TRACE(outlines ? "1761" : "1760");
        TLayerJob job;
        job.outlines = outlines;
        job.toolSlot = kExFinisher;
        job.tool = Tool(kExFinisher);
        TReliefStages st{};
        LoadReliefStages(st);
        job.stage = st.stage[0];
        job.stage.layers = 6;
        job.stage.allowance = kExAllowance;
        job.stage.clearingMode = 'N';
        job.stage.addOutline = 'J';
        job.stage.stepPercent = 50;
        job.resolution = 1;
        WorkReliefExtent(job.extent, false);
        job.topHeight = job.extent.max.value;
        LayerZRange(job.extent, false);
        job.topZ = job.extent.max.value;
        test::BoxRecorder boxes;
        ASSERT_EQ(RunLayerJob(job), 0);
        Program("T2 P2 D2.0 Z0 ;ball\n");
        const TVerdict v = Judge(kExFinisher, Tool(kExFinisher), outlines ? 0.0f : kExAllowance);
        EXPECT_GT(v.samples, 1000);
        EXPECT_EQ(v.below, 0) << v.worst << " mm at " << v.x << " " << v.y;
    }
}

// Esc during the layers answers alike in both layer commands: the run
// stops, no stage file is left and the paths are not marked relief-made.
TEST_F(ReliefExactHeightsTest, EscStopsBothLayerCommandsAlike) {
    WriteWalls(0.25);
    PutFinisher({"ball", 0.0f, 0.0f, 1.0f, 1.0f});
    TReliefStages st{};
    LoadReliefStages(st);
    st.stage[0].tool = kExFinisher;
    st.stage[0].layers = 20;
    st.stage[0].allowance = 0.0f;
    SaveReliefStages(st);
    SaveLayerOptions(90.0f, 1);
    for (const bool outlines : {false, true}) {
        SCOPED_TRACE(outlines ? "1761" : "1760");
        SetMillingTopZ(1.0f);
        test::BoxRecorder boxes;
        Script("wait 100\nkey F1\nkey Esc\nkey Esc\nkey Esc\nkey Esc\n");
        if (outlines) ReliefLayerOutlines();
        else ReliefLayerRoughing();
        EXPECT_FALSE(Exists(RunPath("PLayer0.TMP")));
        EXPECT_FALSE(StagePathsFromRelief());
    }
}

}  // namespace
}  // namespace quor
