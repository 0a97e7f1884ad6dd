// Probe-and-mill projection: the block roles, the grid marking, the fill
// order, the segment steps and the profile spacing as tables; grid mode on
// a tilted plane and profile mode on a cylinder against the ZRK simulator,
// read back by numpy; the refusals (no probe, no block, a short polyline,
// a failed probe) and long jobs.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <cstdlib>
#include <random>
#include <cstring>
#include <string>
#include <vector>

#include "../nc/Record14.h"
#include "../toolpath/PathRecordFiles.h"
#include "ZrkTestSupport.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolRecord.h"
#include "machine/MachineOps.h"
#include "machine/ProbeLimitsRecord.h"
#include "machine/ProbeAndProjectCommand.h"
#include "machine/ProbeProjection.h"
#include "nc/DinIsoWriter.h"
#include "support/FuzzMutation.h"
#include "support/Recorders.h"
#include "toolpath/PathBlocks.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

constexpr f64 kProjPi = 3.14159265358979323846;

// A path block whose kind-157 value is code, with 2D lines at the tool depth.
std::vector<TVectorRecord> ProjBlock(f32 code, f32 depth, const std::vector<std::pair<f32, f32>>& points,
                                     bool threeD = false) {
    TToolRecord t{};
    InitToolRecord(t, 1);
    t.FEt = depth;
    TPathHeader h{};
    BuildPathHeader(0, t, h, kPathKindMilling);
    h[11].value = code;
    std::vector<TVectorRecord> r(&h[0], &h[0] + kPathHeaderRecords);
    for (std::size_t i = 0; i < points.size(); ++i)
        r.push_back(MakeRecord(i == 0 ? 11 : (threeD ? 12 : 10), points[i].first, points[i].second, threeD ? depth : 0));
    // A 3D path plunges at its first point.
    if (threeD && !points.empty())
        r.insert(r.begin() + kPathHeaderRecords + 1, MakeRecord(12, points[0].first, points[0].second, depth));
    r.push_back(h[12]);
    return r;
}

// The Z of every feed move LinuxCNC's interpreter makes of a program in
// dir (rs274 -g); false when it reports an error.
bool ProjFeedDepths(const std::string& dir, const std::string& program, std::vector<std::array<f64, 3>>& feeds) {
    { std::ofstream(dir + "prog.ngc", std::ios::binary) << program; }
    { std::ofstream(dir + "tools.tbl", std::ios::binary) << "T3 P3 D1.0 Z0 ;engraver\n"; }
    const std::string cmd = "cd '" + dir + "' && HOME='" + dir + "' rs274 -g -t '" + dir + "tools.tbl' '" + dir +
                            "prog.ngc' '" + dir + "calls.txt' > '" + dir + "rs274.log' 2>&1";
    if (std::system(cmd.c_str()) != 0) return false;
    std::ifstream in(dir + "calls.txt");
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t p = line.find("STRAIGHT_FEED(");
        std::array<f64, 3> at{};
        if (p != std::string::npos && std::sscanf(line.c_str() + p, "STRAIGHT_FEED(%lf, %lf, %lf", &at[0], &at[1], &at[2]) == 3)
            feeds.push_back(at);
    }
    return true;
}

std::vector<i16> gProjErrors;
void ProjRecordError(i16 message) { gProjErrors.push_back(message); }

std::string ProjOracle(const std::string& args) {
    return quor::test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) + "/tests/machine/probed_surface.py' " + args;
}

// ---- Tables ------------------------------------------------------------------------

TEST(ProbeProjectionTables, BlockRolesFromTheStationValue) {
    struct Case {
        f32 value;
        bool normal;
        i16 group, station;
    } const cases[] = {{1203, true, 12, 3}, {7, true, 0, 7}, {9012, false, 12, 0}, {9999, false, 999, 0},
                       {-5, true, 0, 0}, {std::nanf(""), true, 0, 0}};
    for (const Case& c : cases) {
        i16 group = -1, station = -1;
        EXPECT_EQ(ProbeBlockRole(c.value, group, station), c.normal) << c.value;
        EXPECT_EQ(group, c.group) << c.value;
        if (c.normal) {
            EXPECT_EQ(station, c.station) << c.value;
        }
    }
}

TEST(ProbeProjectionTables, GridMarksOneLineNearItAndTwoOtherwise) {
    // The grid of a block from (10, 10) at resolution 1: x0 = 9. A point
    // 0.04 mm right of the line x = 12 probes that column only; 0.06 mm
    // probes 12 and 13.
    struct Case {
        f32 dx;
        std::size_t points;
    } const cases[] = {{0.04f, 1}, {0.06f, 2}, {0.96f, 1}, {0.5f, 2}};
    for (const Case& c : cases) {
        const f32 x = 12 + c.dx;
        const std::vector<TVectorRecord> block = {MakeRecord(11, 10, 10), MakeRecord(11, x, 12), MakeRecord(10, x, 12),
                                                  MakeRecord(11, 14, 14)};
        TProbeGrid grid;
        ASSERT_TRUE(BuildProbeGrid(block, 1, grid));
        EXPECT_FLOAT_EQ(grid.x0, 9);
        const std::vector<TProbePoint> p = GridProbePoints(block, grid, TProjectionView{});
        EXPECT_EQ(p.size(), c.points) << c.dx;
    }
}

TEST(ProbeProjectionTables, LaterPointsDoNotOverwriteNeighboursAlreadySet) {
    TProbeGrid g;
    g.x0 = 0;
    g.y0 = 0;
    g.step = 1;
    g.dz = 0.01f;
    g.columns = 4;
    g.rows = 1;
    g.cells.assign(4, kProbeCellUnset);
    FillProbeGrid(g, {TProbePoint{1, 0, 1.0f}, TProbePoint{2, 0, 2.0f}});
    EXPECT_EQ(g.At(0, 0), -100);  // neighbour of the first
    EXPECT_EQ(g.At(1, 0), -100);
    EXPECT_EQ(g.At(2, 0), -200);  // its own cell: set by the second point
    EXPECT_EQ(g.At(3, 0), -200);
    // Bilinear and 0 outside.
    EXPECT_NEAR(SurfaceDepthAt(g, 1.5f, 0), 0, 1e-6);  // a single row has no cell to interpolate in
    g.rows = 2;
    g.cells.resize(8, 0);
    EXPECT_FLOAT_EQ(SurfaceDepthAt(g, -0.5f, 0), 0);
}

f32 SlopeSurface(const void*, f32 x, f32) { return x * 0.1f; }
f32 FlatSurface(const void*, f32, f32) { return 1.0f; }

TEST(ProbeProjectionTables, SegmentStepsAndHeldRuns) {
    const std::vector<TVectorRecord> block = {MakeRecord(156, 10, 0.5f, 0), MakeRecord(11, 0, 0),
                                              MakeRecord(10, 10, 0)};
    std::vector<TVectorRecord> sloped, flat;
    ASSERT_TRUE(WriteProjectedBlock(block, nullptr, SlopeSurface, 1, false, sloped));
    ASSERT_TRUE(WriteProjectedBlock(block, nullptr, FlatSurface, 1, false, flat));
    // 156, the move, the plunge to surface + tool depth, then the steps.
    ASSERT_EQ(sloped.size(), 3u + 10u);
    EXPECT_EQ(sloped[1].kind, 11);
    EXPECT_FLOAT_EQ(sloped[1].value, 0);
    EXPECT_EQ(sloped[2].kind, 12);
    EXPECT_FLOAT_EQ(sloped[2].value, 0.5f);
    for (int i = 1; i <= 10; ++i) {
        EXPECT_FLOAT_EQ(sloped[std::size_t(2 + i)].x, f32(i));
        EXPECT_NEAR(sloped[std::size_t(2 + i)].value, 0.5 + 0.1 * i, 1e-5);
    }
    // On a flat surface the steps of equal depth collapse into the last one.
    ASSERT_EQ(flat.size(), 4u);
    EXPECT_FLOAT_EQ(flat[3].x, 10);
    EXPECT_FLOAT_EQ(flat[3].value, 1.5f);
    // Kind 155 says which mode wrote the block.
    std::vector<TVectorRecord> marked;
    WriteProjectedBlock({MakeRecord(155, 50, 0, 0)}, nullptr, FlatSurface, 1, true, marked);
    EXPECT_FLOAT_EQ(marked[0].x, 32);
}

TEST(ProbeProjectionTables, ProfileSpacingAndShortPolylines) {
    struct Case {
        f32 length, resolution;
        bool usable;
        f64 spacing;
        std::size_t points;
    } const cases[] = {{10.4f, 1, true, 1.04, 11}, {10, 1, true, 1.0, 11}, {0.4f, 1, false, 0, 0},
                       {3.2f, 2, true, 1.6, 3}};
    for (const Case& c : cases) {
        std::vector<TProbePoint> p;
        bool more = false;
        f64 h = 0;
        const bool ok = ResampleProfile({MakeRecord(11, 0, 0), MakeRecord(10, c.length, 0)}, c.resolution, p, more, h);
        EXPECT_EQ(ok, c.usable) << c.length;
        if (!ok) continue;
        EXPECT_NEAR(h, c.spacing, 1e-5) << c.length;
        EXPECT_EQ(p.size(), c.points) << c.length;
        EXPECT_FALSE(more);
    }
    std::vector<TProbePoint> p;
    bool more = false;
    f64 h = 0;
    ResampleProfile({MakeRecord(11, 0, 0), MakeRecord(10, 5, 0), MakeRecord(11, 6, 0), MakeRecord(10, 8, 0)}, 1, p,
                    more, h);
    EXPECT_TRUE(more);  // two contours
}

// ---- Runs on the simulator -----------------------------------------------------------

class ProjectionRunTest : public test::ZrkTest {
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
        setup.ZeroPointIndex = 1;
        setup.ClampingEntries[0].X = 0;
        setup.ClampingEntries[0].Y = 0;
        setup.ClampingEntries[0].Z = 0;
        setup.SpindleStation = 0;
        DefaultAllParams();
        TProbeLimits l = ReadProbeLimits();
        l.ResolutionX = 2;
        l.MinPath = 1;
        l.MaxPath = 4;
        l.ReferenceX = 50;
        l.ReferenceY = 20;
        WriteProbeLimits(l);
        window.min = TQ2RRecord{1, -1000, -1000};
        window.max = TQ2RRecord{5, 1000, 1000};
    }
    TProjectionEnd Project(const std::vector<TVectorRecord>& job, f32& offset) {
        test::WriteRecordFile("JOB.TMP", job);
        std::string name = "JOB.TMP";
        TProbeJobTables tables;
        EXPECT_TRUE(ScanJobBlocks(name, tables));
        EXPECT_EQ(name, "JOB.BAK");
        TProjectionView view;
        view.error = ProjRecordError;
        gProjErrors.clear();
        return ProbeAndProjectBlocks(setup, name, tables, window, 1, offset, view);
    }
    TExtent2D window{};
};

TEST_F(ProjectionRunTest, GridModeFollowsATiltedPlane) {
    sim.SetSurface(test::ZrkSimSurface::TiltedPlane(2, 5, 0), {0.001, 0.001, 0.001});
    // Two blocks of the letters' kind: 2D lines at 0.3 mm and a 3D path at 0.2 mm.
    std::vector<TVectorRecord> job = ProjBlock(1203, 0.3f, {{10, 10}, {40, 10}, {40, 25}, {10, 25}, {10, 10}});
    const std::vector<TVectorRecord> second = ProjBlock(1203, 0.2f, {{12, 14}, {30, 21}, {38, 14}}, true);
    job.insert(job.end(), second.begin(), second.end());
    f32 offset = -1;
    ASSERT_EQ(Project(job, offset), TProjectionEnd::Written);
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(MachineErrorState, 0);
    const std::string out = ReadAll(RunPath(kProjectedJobFile));
    ASSERT_EQ(out.size() % 13, 0u);
    // The stations are the real ones, the blocks marked as projected.
    std::vector<TVectorRecord> r(out.size() / 13);
    std::memcpy(r.data(), out.data(), out.size());
    int stations = 0;
    for (const TVectorRecord& x : r) {
        if (x.kind == 157) {
            EXPECT_FLOAT_EQ(x.value, 3);
            ++stations;
        }
        if (x.kind == 155) {
            EXPECT_FLOAT_EQ(x.x, 33);
        }
    }
    EXPECT_EQ(stations, 2);
    // Path depths by nearest path point: 0.3 on the first block, 0.2 on the second.
    std::string depths;
    for (f32 x = 10; x <= 40; x += 0.5f) depths += std::to_string(x) + " 10 0.3\n" + std::to_string(x) + " 25 0.3\n";
    for (f32 y = 10; y <= 25; y += 0.5f) depths += "10 " + std::to_string(y) + " 0.3\n40 " + std::to_string(y) + " 0.3\n";
    for (f32 t = 0; t <= 1; t += 0.02f)
        depths += std::to_string(12 + 18 * t) + " " + std::to_string(14 + 7 * t) + " 0.2\n" + std::to_string(30 + 8 * t) +
                  " " + std::to_string(21 - 7 * t) + " 0.2\n";
    WriteAll(RunPath("depths.txt"), depths);
    EXPECT_EQ(std::system(ProjOracle("job '" + RunPath(kProjectedJobFile) + "' 0.01 '" + RunPath("depths.txt") +
                                     "' plane 2 " + std::to_string(std::tan(5 * kProjPi / 180)) + " 0")
                              .c_str()),
              0);
    // The last grid is the working relief.
    EXPECT_GT(FileSizeOf("RELAR0.TMR"), 128);
}

// The projected job as a DIN/ISO program (dialect 0): LinuxCNC's
// interpreter reads it without an error, and every cut ends at minus the
// plane's depth plus the engraving depth.
TEST_F(ProjectionRunTest, ProjectedJobReadBackByRs274) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    const f64 slope = std::tan(5 * kProjPi / 180);
    sim.SetSurface(test::ZrkSimSurface::TiltedPlane(2, 5, 0), {0.001, 0.001, 0.001});
    // Two strokes of a letter "T" engraved 0.3 mm deep.
    std::vector<TVectorRecord> job = ProjBlock(1203, 0.3f, {{10, 30}, {30, 30}});
    const std::vector<TVectorRecord> stem = ProjBlock(1203, 0.3f, {{20, 30}, {20, 10}});
    job.insert(job.end(), stem.begin(), stem.end());
    f32 offset = 0;
    ASSERT_EQ(Project(job, offset), TProjectionEnd::Written);
    TDinIsoSettings d = test::StoredRecord14();
    d.CurrentDialect = 0;
    test::StoreRecord14(d);
    CamError = 0;
    WriteDinIsoProgram(kProjectedJobFile, RunPath("PROJ.NC"), "PROJ", true, 0);
    ASSERT_EQ(CamError, 0);
    const std::string program = ReadAll(RunPath("PROJ.NC"));
    std::vector<std::array<f64, 3>> feeds;
    ASSERT_TRUE(ProjFeedDepths(RunDir(), program, feeds)) << program.substr(0, 2000) << ReadAll(RunPath("rs274.log"));
    // Cuts are the feeds below the work zero (the writer feeds to Z 0 first).
    int cuts = 0;
    for (const auto& f : feeds) {
        if (f[2] >= 0) continue;
        EXPECT_NEAR(f[2], -(2 + slope * f[0] + 0.3), 0.01) << f[0] << " " << f[1];
        ++cuts;
    }
    EXPECT_GE(cuts, 13);
}

TEST_F(ProjectionRunTest, ProfileModeOnACylinder) {
    // A cylinder along Y round x = 50 (r 80, top at depth 3): a grid that
    // varies in X only. The reference point lies on its axis line at y = 20,
    // the polyline and the path along y = 20.
    test::ZrkSimSurface cyl;
    cyl.kind = test::ZrkSimSurface::Grid;
    cyl.columns = 401;
    cyl.rows = 2;
    cyl.x0 = 0;
    cyl.y0 = 0;
    cyl.step = 0.25;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 401; ++c) {
            const double x = c * 0.25 - 50;
            cyl.values.push_back(3 + 80 - std::sqrt(std::max(0.0, 80.0 * 80 - x * x)));
        }
    sim.SetSurface(cyl, {0.001, 0.001, 0.001});
    std::vector<TVectorRecord> job = ProjBlock(9999, 0, {{50, 20}, {80, 20}});
    const std::vector<TVectorRecord> path = ProjBlock(1201, 0.25f, {{55, 20}, {78, 20}, {60, 20}});
    job.insert(job.end(), path.begin(), path.end());
    f32 offset = -1;
    ASSERT_EQ(Project(job, offset), TProjectionEnd::Written);
    EXPECT_EQ(offset, 0);  // no depth above the zero plane
    const std::string out = ReadAll(RunPath(kProjectedJobFile));
    std::vector<TVectorRecord> r(out.size() / 13);
    std::memcpy(r.data(), out.data(), out.size());
    for (const TVectorRecord& x : r)
        if (x.kind == 155) {
            EXPECT_FLOAT_EQ(x.x, 32);
        }
    EXPECT_EQ(std::system(ProjOracle("job '" + RunPath(kProjectedJobFile) + "' 0.01 0.25 cylinder 50 80 3").c_str()), 0);
}

// The whole command as the machine window calls it: the probe is asked for
// once, the name becomes VekAR10.TMP, and a job without a normal block
// keeps its name and says "Datenfehler!".
TEST_F(ProjectionRunTest, CommandHandsBackTheProjectedJob) {
    sim.SetSurface(test::ZrkSimSurface::TiltedPlane(2, 5, 0), {0.001, 0.001, 0.001});
    test::WriteRecordFile("JOB.TMP", ProjBlock(1203, 0.3f, {{10, 10}, {20, 12}}));
    std::string name = "JOB.TMP";
    f32 offset = -1;
    {
        test::BoxRecorder boxes;
        EXPECT_EQ(ProbeAndProjectJob(name, setup, offset), TProjectionEnd::Written);
        EXPECT_EQ(name, kProjectedJobFile);
        EXPECT_EQ(offset, 0);
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Please insert the probe\r\nand confirm when it is clamped."});
    }
    test::WriteRecordFile("PROFILE.TMP", ProjBlock(9999, 0, {{10, 10}, {20, 12}}));
    name = "PROFILE.TMP";
    test::BoxRecorder boxes;
    EXPECT_EQ(ProbeAndProjectJob(name, setup, offset), TProjectionEnd::NoBlocks);
    EXPECT_EQ(name, "PROFILE.TMP");
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Data error!"});
    MachineErrorState = 0;
    CamError = 0;
}

TEST_F(ProjectionRunTest, RefusalsWriteNoJob) {
    f32 offset = 0;
    {
        SCOPED_TRACE("no probe on this machine type");
        setup.MachineType = 3;
        EXPECT_EQ(Project(ProjBlock(1203, 0.3f, {{10, 10}, {20, 10}}), offset), TProjectionEnd::NoProbe);
        EXPECT_FALSE(FileExistsWild(kProjectedJobFile));
        EXPECT_EQ(gProjErrors, std::vector<i16>{27255});
        setup.MachineType = kMachineZrk;
    }
    {
        SCOPED_TRACE("only a profile");
        EXPECT_EQ(Project(ProjBlock(9999, 0, {{10, 10}, {20, 10}}), offset), TProjectionEnd::NoBlocks);
        EXPECT_NE(MachineErrorState, 0);
        EXPECT_EQ(CamError, 1);
        MachineErrorState = 0;
        CamError = 0;
    }
    EXPECT_TRUE(peer.Received().empty());
}

TEST_F(ProjectionRunTest, ShortPolylineAndFailedProbe) {
    sim.SetSurface(test::ZrkSimSurface::TiltedPlane(2, 5, 0), {0.001, 0.001, 0.001});
    f32 offset = 0;
    {
        std::vector<TVectorRecord> job = ProjBlock(9999, 0, {{10, 10}, {10.3f, 10}});
        const std::vector<TVectorRecord> path = ProjBlock(1201, 0.25f, {{15, 10}, {20, 10}});
        job.insert(job.end(), path.begin(), path.end());
        EXPECT_EQ(Project(job, offset), TProjectionEnd::BadProfile);
        EXPECT_EQ(gProjErrors, std::vector<i16>{27247});  // "Error in polyline!"
    }
    {
        test::BoxRecorder boxes;
        ComTimeoutGrace = 300;
        setup.ProbingSpeed = 60;
        sim.SetProbeFault(sim.Probes() + 3, test::ZrkSimProbeFault::Silent);
        EXPECT_EQ(Project(ProjBlock(1203, 0.3f, {{10, 10}, {20, 10}}), offset), TProjectionEnd::MachineError);
        EXPECT_NE(MachineErrorState, 0);  // set again after the report for the caller
        EXPECT_EQ(boxes.Texts().size(), 1u);
        MachineErrorState = 0;
    }
}

TEST_F(ProjectionRunTest, LongJobsKeepEveryBlock) {
    std::vector<TVectorRecord> job;
    for (int k = 0; k < 150; ++k) {
        const auto b = ProjBlock(f32(100 * (k % 3) + 1), 0.1f, {{f32(k), 0}, {f32(k) + 0.5f, 0}});
        job.insert(job.end(), b.begin(), b.end());
    }
    for (int k = 0; k < 120; ++k) {
        const auto b = ProjBlock(f32(9000 + k), 0, {{0, 0}, {10, 0}});
        job.insert(job.end(), b.begin(), b.end());
    }
    test::WriteRecordFile("JOB.TMP", job);
    std::string name = "JOB.TMP";
    TProbeJobTables tables;
    ASSERT_TRUE(ScanJobBlocks(name, tables));
    EXPECT_EQ(tables.blocks.size(), 150u);
    EXPECT_EQ(tables.profiles.size(), 120u);
    EXPECT_EQ(tables.blocks[1].group, 1);
    EXPECT_EQ(tables.profiles[119].group, 119);
    EXPECT_EQ(tables.profilePoints.size(), 240u);
}

// Damaged jobs (bit flips, cuts, numbers that are none or far, huge counts):
// the scan, the grid, the marks and the projected block stay bounded and
// finite where they write.
TEST_F(ProjectionRunTest, FuzzedJobs) {
    const int cases = test::FuzzCases("QUOR_PROBE_JOB_FUZZ_CASES", 200);
    std::mt19937 rng(1441);
    std::vector<TVectorRecord> seedJob = ProjBlock(1203, 0.3f, {{10, 10}, {40, 10}, {40, 25}, {10, 25}, {10, 10}});
    const auto profile = ProjBlock(9012, 0, {{0, 0}, {30, 0}});
    seedJob.insert(seedJob.end(), profile.begin(), profile.end());
    std::string seed(seedJob.size() * 13, '\0');
    std::memcpy(seed.data(), seedJob.data(), seed.size());
    for (int k = 0; k < cases; ++k) {
        WriteAll(RunPath("JOB.TMP"), test::MutateOutsideBytes(seed, rng));
        std::string name = "JOB.TMP";
        TProbeJobTables tables;
        if (!ScanJobBlocks(name, tables)) continue;
        for (const TProbeBlockEntry& b : tables.blocks) {
            ASSERT_LE(b.first, b.last) << k;
            const std::string bytes = ReadAll(RunPath(name));
            ASSERT_LE(std::size_t(b.last + 1) * 13, bytes.size()) << k;
            std::vector<TVectorRecord> block(std::size_t(b.last - b.first + 1));
            std::memcpy(block.data(), bytes.data() + std::size_t(b.first) * 13, block.size() * 13);
            TProbeGrid grid;
            if (BuildProbeGrid(block, 1, grid)) {
                std::vector<TProbePoint> points = GridProbePoints(block, grid, TProjectionView{});
                for (TProbePoint& p : points) p.depth = 1;
                FillProbeGrid(grid, points);
            }
            std::vector<TVectorRecord> out;
            WriteProjectedBlock(block, nullptr, FlatSurface, 1, false, out);
            EXPECT_LE(out.size(), block.size() * 100002) << k;
        }
        for (const TProbeBlockEntry& p : tables.profiles) {
            const std::vector<TVectorRecord> poly(tables.profilePoints.begin() + p.first,
                                                  tables.profilePoints.begin() + p.last + 1);
            std::vector<TProbePoint> points;
            bool more = false;
            f64 h = 0;
            ResampleProfile(poly, 1, points, more, h);
            EXPECT_LE(i32(points.size()), kProfilePointLimit) << k;
        }
        CamError = 0;
    }
}

}  // namespace
}  // namespace quor
