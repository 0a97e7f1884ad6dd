// Surface digitising: the grid axes and the adaptive start depth as tables;
// scans on the ZRK simulator with a probed surface (a sphere cap checked
// cell by cell by numpy, the serpentine order, the golden bytes of a small
// field); failed probes (silence, garbage, hang-up) and Esc; the heights
// file read back into a relief and fuzzed.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "ZrkTestSupport.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/WorkFileNames.h"
#include "machine/ComPort.h"
#include "machine/MachineOps.h"
#include "machine/MachinePositions.h"
#include "machine/MachineReport.h"
#include "machine/ProbeLimitsRecord.h"
#include "machine/SurfaceProbing.h"
#include "relief/ReliefGrid.h"
#include "support/FuzzMutation.h"
#include "support/Recorders.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

// ---- Tables ------------------------------------------------------------------------

TEST(GridAxisCountTest, CountsFirstPointAndStartShift) {
    struct Case {
        f32 a, b, resolution;
        i64 count;
        f32 first;
    } const cases[] = {
        {0, 10, 1, 10, 0},      // 10 points at 0..9
        {0, 10, 3, 4, 0},       // 0, 3, 6, 9
        {10, 0, 1, 10, 0},      // reversed corners start at the smaller value
        {-5, 5, 2.5f, 4, -5},   // exact quotient
        {0, 10.4f, 1, 11, 0},   // a remainder adds one point
        {3, 3, 1, 0, 3},        // no width
        {0, 10, 0, 0, 0},       // no resolution
        {0, 10, -1, 0, 0},
        {0, std::numeric_limits<f32>::quiet_NaN(), 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " .. " + std::to_string(c.b) + " at " + std::to_string(c.resolution));
        const TGridAxis axis = GridAxisCount(c.a, c.b, c.resolution);
        EXPECT_EQ(axis.count, c.count);
        if (c.count > 0) {
            EXPECT_FLOAT_EQ(axis.first, c.first);
        }
    }
    // The start depth follows the surface: 0.5 travel with minimum 2 raises
    // it by 1.5, 12 with maximum 10 lowers it by 2, inside it stays.
    EXPECT_FLOAT_EQ(AdaptProbeStart(5, 0.5f, 2, 10), 3.5f);
    EXPECT_FLOAT_EQ(AdaptProbeStart(5, 12, 2, 10), 7.0f);
    EXPECT_FLOAT_EQ(AdaptProbeStart(5, 6, 2, 10), 5.0f);
    // The dialogs keep the maximum path above the minimum.
    TProbeLimits l{};
    l.MinPath = 2;
    l.MaxPath = 1;
    KeepMaxPathAboveMin(l);
    EXPECT_FLOAT_EQ(l.MaxPath, 2.01f);
    l.MaxPath = 5;
    KeepMaxPathAboveMin(l);
    EXPECT_FLOAT_EQ(l.MaxPath, 5.0f);
}

TEST(GridAxisCountTest, GridLimitsAreCheckedBeforeProbing) {
    EXPECT_EQ(CheckProbeGrid(0, 5), TProbeGridCheck::Empty);
    EXPECT_EQ(CheckProbeGrid(65535, 1), TProbeGridCheck::TooManyColumns);
    EXPECT_EQ(CheckProbeGrid(1, 65536), TProbeGridCheck::TooManyRows);
    EXPECT_EQ(CheckProbeGrid(1001, 1000), TProbeGridCheck::TooManyCells);
    EXPECT_EQ(CheckProbeGrid(1000, 1000), TProbeGridCheck::Ok);
    // A 1000 mm block at 0.01 mm asks for 10^10 points: refused, nothing moves.
    const TGridAxis big = GridAxisCount(0, 1000, 0.01f);
    EXPECT_NE(CheckProbeGrid(big.count, big.count), TProbeGridCheck::Ok);
}

// ---- Scans on the simulator ---------------------------------------------------------

std::string SurfOracle(const std::string& args) {
    return quor::test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) + "/tests/machine/probed_surface.py' " + args;
}

int gEscAfter = -1;
bool SurfEscCounter() { return gEscAfter >= 0 && gEscAfter-- == 0; }

class SurfaceScanTest : public test::ZrkTest {
protected:
    void SetUp() override {
        ZrkTest::SetUp();
        for (int k = 0; k < 3; ++k) setup.MmPerStep[k] = 0.001f;
        setup.Travel[0] = 300;
        setup.Travel[1] = 250;
        setup.Travel[2] = 60;
        setup.ZeroAtConnect = 'N';
        setup.AxisLetterX = 'X';
        setup.AxisLetterY = 'Y';
        setup.AxisLetterZ = 'Z';
        setup.ParkX = 0;
        setup.ParkY = 0;
        sim.SetSurface(test::ZrkSimSurface::SphereCap(20, 15, 100, 5), {0.001, 0.001, 0.001});
        limits = TProbeLimits{};
        limits.LeftX = 0;
        limits.BottomY = 0;
        limits.RightX = 40;
        limits.TopY = 30;
        limits.LowDepth = 3;
        limits.HighDepth = 3.2f;
        limits.ResolutionX = 2;
        limits.ResolutionY = 2;
        limits.MinPath = 1;
        limits.MaxPath = 4;
        oldSignals = KernelSignals;
        gEscAfter = -1;
        KernelSignals.escPressed = SurfEscCounter;
    }
    void TearDown() override {
        KernelSignals = oldSignals;
        ZrkTest::TearDown();
    }
    // The heights of VekAR2.TMP behind its header.
    std::vector<f32> StoredHeights(TProbeLimits& header) {
        const std::string bytes = ReadAll(RunPath(kProbeHeightsFile));
        std::memcpy(&header, bytes.data(), std::min(bytes.size(), sizeof header));
        std::vector<f32> z((bytes.size() - std::min(bytes.size(), sizeof header)) / 4);
        if (!z.empty()) std::memcpy(z.data(), bytes.data() + sizeof header, z.size() * 4);
        return z;
    }
    // The X, Y (steps) of every probing command, in order.
    std::vector<std::array<i32, 2>> ProbePoints() {
        const auto c = sim.Commands();
        const auto t = sim.PositionTrace();
        std::vector<std::array<i32, 2>> p;
        for (std::size_t k = 0; k < c.size(); ++k)
            if (c[k] == "7") p.push_back({t[k][0], t[k][1]});
        return p;
    }

    TProbeLimits limits{};
    TKernelSignals oldSignals;
};

TEST_F(SurfaceScanTest, SphereCapBecomesTheReliefWithinOneStep) {
    Connect();
    const TProbeScanEnd end = ScanProbeGrid(setup, limits, TProbeScanView{});
    ASSERT_EQ(end, TProbeScanEnd::Completed);
    EXPECT_EQ(MachineErrorState, 0);
    EXPECT_FLOAT_EQ(limits.PointsPerRow, 20);
    EXPECT_FLOAT_EQ(limits.RowCount, 15);
    // Serpentine: row 1 left to right, row 2 back over the same X positions.
    const auto points = ProbePoints();
    ASSERT_EQ(points.size(), 300u);
    for (int row = 0; row < 15; ++row)
        for (int k = 0; k < 20; ++k) {
            const int column = row % 2 == 0 ? k : 19 - k;
            EXPECT_EQ(points[std::size_t(row * 20 + k)], (std::array<i32, 2>{column * 2000, row * 2000}));
        }
    // Heights are depths below the first start depth (3): the lowest and the
    // highest follow the heights, not the corner depths.
    TProbeLimits header{};
    const std::vector<f32> z = StoredHeights(header);
    ASSERT_EQ(z.size(), 300u);
    EXPECT_FLOAT_EQ(header.PointsPerRow, 20);
    EXPECT_FLOAT_EQ(header.LowDepth, *std::min_element(z.begin(), z.end()));
    EXPECT_FLOAT_EQ(header.HighDepth, *std::max_element(z.begin(), z.end()));
    EXPECT_NEAR(z[0], 5 + 100 - std::sqrt(100.0 * 100 - 20 * 20 - 15 * 15) - 3, 0.0011);
    // The machine ends parked at depth 0.
    ASSERT_TRUE(RealWaitUntil([&] { return sim.Position() == (std::array<i32, 3>{0, 0, 0}); }));
    ASSERT_EQ(ProbeGridToRelief(), TProbeReliefEnd::Built);
    TReliefHeader h{};
    ASSERT_TRUE(ReadReliefHeaderFile(CurrentReliefFile, h));
    EXPECT_EQ(h.name.Str(), "RelTast");
    EXPECT_EQ(CheckReliefFile(CurrentReliefFile), TReliefCheck::Ok);
    const f64 tol = f64(h.dz) + 0.001;
    EXPECT_EQ(std::system(SurfOracle("relief '" + RunPath(CurrentReliefFile) + "' 3 " + std::to_string(tol) +
                                     " sphere 20 15 100 5")
                              .c_str()),
              0);
}

TEST_F(SurfaceScanTest, SmallFieldBytesAreGolden) {
    Connect();
    limits.RightX = 6;  // 3 points a row, 2 rows
    limits.TopY = 4;
    const std::size_t before = peer.Received().size();
    ASSERT_EQ(ScanProbeGrid(setup, limits, TProbeScanView{}), TProbeScanEnd::Completed);
    Settle();
    const std::string bytes = peer.Received().substr(before);
    test::ExpectGolden(bytes.substr(0, bytes.size() - 2), "machine/zrk_digitise_3x2.bin");  // without Settle's wait
    EXPECT_EQ(ProbePoints().size(), 6u);
    EXPECT_EQ(sim.Position(), (std::array<i32, 3>{0, 0, 0}));  // parked at depth 0
}

TEST_F(SurfaceScanTest, StartDepthFollowsTheSurface) {
    // A plane falling 0.5 mm per mm in X: the travel from the first start
    // grows beyond the maximum path and the start follows it down.
    sim.SetSurface(test::ZrkSimSurface::TiltedPlane(4, std::atan(0.5) * 180 / 3.14159265358979323846, 0),
                   {0.001, 0.001, 0.001});
    Connect();
    limits.RightX = 20;
    limits.TopY = 0.5f;
    limits.ResolutionX = 4;
    ASSERT_EQ(ScanProbeGrid(setup, limits, TProbeScanView{}), TProbeScanEnd::Completed);
    TProbeLimits header{};
    const std::vector<f32> z = StoredHeights(header);
    ASSERT_EQ(z.size(), 5u);
    for (std::size_t k = 0; k < z.size(); ++k) EXPECT_NEAR(z[k], 4 + 0.5 * 4 * f64(k) - 3, 0.0011) << k;
    // Every probe after the first started within the maximum path of the surface.
    const auto c = sim.Commands();
    const auto t = sim.PositionTrace();
    int probes = 0;
    for (std::size_t k = 0; k < c.size(); ++k) {
        if (c[k] != "7") continue;
        const f64 surface = 4 + 0.5 * t[k][0] * 0.001;
        const f64 travel = surface - t[k][2] * 0.001;
        if (probes++ > 0) {
            EXPECT_LE(travel, 4 + 2 + 0.002) << k;
        }
        EXPECT_GE(travel, 0) << k;
    }
}

// The seventh probe fails: nothing is recorded for it, the scan ends with
// the error, the six heights stay in VekAR2.TMP, the machine is parked
// while the line works, and the report shows one box.
TEST_F(SurfaceScanTest, FailedProbeEndsTheScanAndKeepsSixHeights) {
    struct Case {
        const char* name;
        test::ZrkSimProbeFault fault;
        bool lineWorks;
    } const cases[] = {{"no answer", test::ZrkSimProbeFault::Silent, true},
                       {"garbage", test::ZrkSimProbeFault::Garbage, true},
                       {"hang-up", test::ZrkSimProbeFault::HangUp, false}};
    ComTimeoutGrace = 300;
    setup.ProbingSpeed = 60;  // mm/s * 0.06: a short limit on the virtual clock
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZrkFreeState();
        CloseComPort();
        sim.SetProbeFault(sim.Probes() + 7, c.fault);
        Connect();
        const int probesBefore = sim.Probes();
        TProbeLimits l = limits;
        const TProbeScanEnd end = ScanProbeGrid(setup, l, TProbeScanView{});
        EXPECT_EQ(end, TProbeScanEnd::MachineError);
        EXPECT_NE(MachineErrorState, 0);
        EXPECT_EQ(sim.Probes() - probesBefore, 7);
        TProbeLimits header{};
        const std::vector<f32> z = StoredHeights(header);
        EXPECT_EQ(z.size(), 6u);
        EXPECT_FLOAT_EQ(header.PointsPerRow, 20);
        for (f32 v : z) EXPECT_TRUE(v >= 0 && v < 10) << v;
        if (c.lineWorks) {
            // Visit of the last point at depth 0, then the park position.
            ASSERT_TRUE(RealWaitUntil([&] { return sim.Position() == (std::array<i32, 3>{0, 0, 0}); }));
            const auto cmds = sim.Commands();
            ASSERT_GE(cmds.size(), 2u);
            EXPECT_EQ(cmds[cmds.size() - 1], "abs 0 0 0");
            EXPECT_EQ(cmds[cmds.size() - 2], "abs 12000 0 0");
        }
        test::BoxRecorder boxes;
        MachineCloseAndReport(setup);
        EXPECT_EQ(boxes.Texts().size(), 1u);
        EXPECT_EQ(MachineErrorState, 0);
    }
}

TEST_F(SurfaceScanTest, EscInTheSecondRowParksAndKeepsTheHeader) {
    Connect();
    gEscAfter = 24;  // the 25th point: the fifth of the second row
    const TProbeScanEnd end = ScanProbeGrid(setup, limits, TProbeScanView{});
    EXPECT_EQ(end, TProbeScanEnd::Escaped);
    EXPECT_EQ(MachineErrorState, 0);
    TProbeLimits header{};
    const std::vector<f32> z = StoredHeights(header);
    EXPECT_EQ(z.size(), 25u);
    EXPECT_FLOAT_EQ(header.PointsPerRow, 20);
    EXPECT_FLOAT_EQ(header.RowCount, 15);
    EXPECT_FLOAT_EQ(header.LowDepth, *std::min_element(z.begin(), z.end()));
    EXPECT_FLOAT_EQ(header.HighDepth, *std::max_element(z.begin(), z.end()));
    ASSERT_TRUE(RealWaitUntil([&] { return sim.Position() == (std::array<i32, 3>{0, 0, 0}); }));
}

TEST_F(SurfaceScanTest, RefusedFieldsMoveNothing) {
    Connect();
    const std::size_t before = peer.Received().size();
    TProbeLimits flat = limits;
    flat.TopY = flat.BottomY;
    EXPECT_EQ(ScanProbeGrid(setup, flat, TProbeScanView{}), TProbeScanEnd::EmptyField);
    TProbeLimits huge = limits;
    huge.RightX = 1000;
    huge.TopY = 1000;
    huge.ResolutionX = huge.ResolutionY = 0.01f;
    EXPECT_EQ(ScanProbeGrid(setup, huge, TProbeScanView{}), TProbeScanEnd::GridTooLarge);
    EXPECT_EQ(peer.Received().size(), before);
    EXPECT_EQ(sim.Probes(), 0);
}

// ---- The heights file read back --------------------------------------------------------

class ProbeReliefTest : public test::RunDirTest {
protected:
    static std::string HeightsFile(TProbeLimits l, const std::vector<f32>& z) {
        std::string bytes(sizeof l + z.size() * 4, '\0');
        std::memcpy(bytes.data(), &l, sizeof l);
        if (!z.empty()) std::memcpy(bytes.data() + sizeof l, z.data(), z.size() * 4);
        return bytes;
    }
    static TProbeLimits Header3x2() {
        TProbeLimits l{};
        l.LeftX = 10;
        l.RightX = 0;  // reversed: the grid starts at the smaller X
        l.BottomY = 0;
        l.TopY = 4;
        l.ResolutionX = 5;
        l.ResolutionY = 4;
        l.PointsPerRow = 3;
        l.RowCount = 2;
        l.LowDepth = 1;
        l.HighDepth = 2;
        return l;
    }
};

TEST_F(ProbeReliefTest, RowsTurnBackAndMissingRowsStayZero) {
    // Row 1 left to right, row 2 right to left.
    WriteAll(RunPath(kProbeHeightsFile), HeightsFile(Header3x2(), {1.0f, 1.5f, 2.0f, 1.2f, 1.4f, 1.6f}));
    ASSERT_EQ(ProbeGridToRelief(), TProbeReliefEnd::Built);
    TReliefHeader h{};
    ASSERT_TRUE(ReadReliefHeaderFile(CurrentReliefFile, h));
    EXPECT_EQ(h.rows, 2);
    EXPECT_EQ(h.columns, 3);
    EXPECT_FLOAT_EQ(h.x0, 0);
    EXPECT_FLOAT_EQ(h.z0, 1);
    const std::string bytes = ReadAll(RunPath(CurrentReliefFile));
    ASSERT_EQ(bytes.size(), 128u + 12u);
    auto cell = [&](int fileRow, int column) {
        i16 v;
        std::memcpy(&v, bytes.data() + 128 + 2 * (fileRow * 3 + column), 2);
        return 1.0 + f64(v) * f64(h.dz);
    };
    // File row 0 is the top row (y = 4): the second scanned row turned back.
    EXPECT_NEAR(cell(0, 0), 1.6, h.dz);
    EXPECT_NEAR(cell(0, 2), 1.2, h.dz);
    EXPECT_NEAR(cell(1, 0), 1.0, h.dz);
    EXPECT_NEAR(cell(1, 2), 2.0, h.dz);
    // A scan that ended in the second row: that row stays 0.
    WriteAll(RunPath(kProbeHeightsFile), HeightsFile(Header3x2(), {1.0f, 1.5f, 2.0f, 1.2f}));
    ASSERT_EQ(ProbeGridToRelief(), TProbeReliefEnd::Built);
    const std::string part = ReadAll(RunPath(CurrentReliefFile));
    EXPECT_EQ(part.substr(128, 6), std::string(6, '\0'));
}

TEST_F(ProbeReliefTest, DamagedFilesGiveNamedErrors) {
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    struct Case {
        const char* name;
        std::string bytes;
        TProbeReliefEnd end;
    };
    TProbeLimits huge = Header3x2();
    huge.PointsPerRow = 1e9f;
    huge.RowCount = 1e9f;
    TProbeLimits nanRange = Header3x2();
    nanRange.HighDepth = nan;
    TProbeLimits zeroStep = Header3x2();
    zeroStep.ResolutionY = 0;
    const std::vector<f32> six = {1, 1, 1, 1, 1, 1};
    const std::vector<Case> cases = {
        {"counts of 1e9", HeightsFile(huge, six), TProbeReliefEnd::BadHeader},
        {"NaN range", HeightsFile(nanRange, six), TProbeReliefEnd::BadHeader},
        {"zero step", HeightsFile(zeroStep, six), TProbeReliefEnd::BadHeader},
        {"NaN height", HeightsFile(Header3x2(), {1, nan, 1, 1, 1, 1}), TProbeReliefEnd::BadHeight},
        {"short header", HeightsFile(Header3x2(), {}).substr(0, 30), TProbeReliefEnd::ShortFile},
        {"less than a row", HeightsFile(Header3x2(), {1, 1}), TProbeReliefEnd::ShortFile},
    };
    WriteAll(RunPath(CurrentReliefFile), "keep");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(RunPath(kProbeHeightsFile), c.bytes);
        EXPECT_EQ(ProbeGridToRelief(), c.end);
        EXPECT_EQ(ReadAll(RunPath(CurrentReliefFile)), "keep");  // the working relief stays
    }
    EraseIfExists(kProbeHeightsFile);
    EXPECT_EQ(ProbeGridToRelief(), TProbeReliefEnd::Missing);
}

TEST_F(ProbeReliefTest, FuzzedHeightsFiles) {
    const int cases = test::FuzzCases("QUOR_PROBE_FUZZ_CASES", 300);
    std::mt19937 rng(144);
    const std::string seed = HeightsFile(Header3x2(), {1.0f, 1.5f, 2.0f, 1.2f, 1.4f, 1.6f});
    for (int k = 0; k < cases; ++k) {
        std::string bytes = test::MutateOutsideBytes(seed, rng, 4);
        if (k % 3 == 0 && bytes.size() >= 4) {  // a value that is no number or far
            const f32 odd[] = {std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::infinity(), 1e9f, -1e9f};
            const std::size_t at = (rng() % (bytes.size() / 4)) * 4;
            std::memcpy(&bytes[at], &odd[rng() % 4], 4);
        }
        WriteAll(RunPath(kProbeHeightsFile), bytes);
        const TProbeReliefEnd end = ProbeGridToRelief();
        if (end == TProbeReliefEnd::Built) {
            EXPECT_EQ(CheckReliefFile(CurrentReliefFile), TReliefCheck::Ok) << k;
            TReliefHeader h{};
            ReadReliefHeaderFile(CurrentReliefFile, h);
            EXPECT_LE(i64(h.rows) * h.columns, kProbeGridMaxCells) << k;
        }
    }
}

}  // namespace
}  // namespace quor
