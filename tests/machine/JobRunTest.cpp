// The job run against the ZRK simulator on a pseudo-terminal: a two-path job
// with a tool changer and cut depths 1, 2, 3, its bytes against a golden
// file and its tool-tip trace against the job's contours; repetitions,
// arrays, axis letters, stations and the second spindle as a table; the
// safe end on a stop click, a silent controller, a hang-up and a probe
// without contact; the preview in graphic output sending nothing.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <thread>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../toolpath/PathRecordFiles.h"
#include "TextDriverTestSupport.h"
#include "ZrkTestSupport.h"
#include "foundation/base/CamState.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ToolDefaults.h"
#include "machine/ComPort.h"
#include "machine/JobRunCommands.h"
#include "machine/MachineJobCommand.h"
#include "machine/MachineOps.h"
#include "machine/MachineReport.h"
#include "machine/RunStartChoice.h"
#include "machine/ToolChangeCommand.h"
#include "machine/VhfDriver.h"
#include "machine/ZrkDriver.h"
#include "drawing/IsoViewCommands.h"
#include "platform/PascalFile.h"
#include "support/Headless.h"
#include "support/Recorders.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/ToolTable.h"

namespace quor::test {
namespace {

constexpr const char* kRunJobName = "RUNJOB.TMP";
constexpr f32 kRunStep = 0.01f;  // mm per step of the test setup

std::vector<TVectorRecord> RunHeader(f32 fet, f32 off, f32 station, f32 spd) {
    TToolRecord t{};
    InitToolRecord(t, 2);
    t.Nam = "Cutter";
    t.FEt = fet;
    t.Off = off;
    t.FrS = 0.2f;
    t.VXY = 1.2f;
    t.EVZ = 0.6f;
    t.Spd = spd;
    t.WSt = 1;
    TPathHeader h{};
    BuildPathHeader(0, t, h, kPathKindMilling);
    h[11].value = station;
    return std::vector<TVectorRecord>(&h[0], &h[0] + kPathHeaderRecords);
}

std::vector<std::array<f32, 2>> RunSquare(f32 x, f32 y, f32 side) {
    return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}};
}

void RunAppendContour(std::vector<TVectorRecord>& to, const std::vector<std::array<f32, 2>>& c) {
    to.push_back(MakeRecord(11, c[0][0], c[0][1]));
    for (std::size_t k = 1; k < c.size(); ++k) to.push_back(MakeRecord(10, c[k][0], c[k][1]));
}

// The fixture job: path 1 on station 1 (a 20 mm square), path 2 on station 2
// (a 10 mm square), both 3 mm deep with clearance 1.
const std::vector<std::array<f32, 2>> kRunPath1 = RunSquare(10, 10, 20);
const std::vector<std::array<f32, 2>> kRunPath2 = RunSquare(50, 10, 10);

std::vector<TVectorRecord> RunFixtureJob(f32 station2 = 2) {
    std::vector<TVectorRecord> r = RunHeader(3, 1, 1, 12000);
    RunAppendContour(r, kRunPath1);
    const auto h2 = RunHeader(3, 1, station2, 15000);
    r.insert(r.end(), h2.begin(), h2.end());
    RunAppendContour(r, kRunPath2);
    r.push_back(MakeRecord(kKindBlockEnd, 0, 0));
    return r;
}

// Waits (real time) until the simulator's thread has caught up.
bool RunWaitUntil(const std::function<bool()>& done, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

struct RunMove {
    f32 x, y, z;  // mm
};

class JobRunTest : public HeadlessTest {
public:
    void SetUp() override {
        HeadlessTest::SetUp();
        peer.MapPort(kPeerPort);
        peer.PauseAfterCatchUp();
        sim.Attach(peer);
        InstallZrkTestScreen();
        SetMachineDriver(kMachineZrk, &ZrkDriver());
        setup = ZrkTestSetup();
        for (int a = 0; a < 3; ++a) setup.MmPerStep[a] = kRunStep;
        setup.Travel[0] = 300;
        setup.Travel[1] = 200;
        setup.Travel[2] = 80;
        setup.ZeroAtConnect = 'N';
        setup.FixedSafetyHeight = 'N';
        setup.ToolPlaces = 0;
        setup.ToolChangerPresent = 'J';
        setup.ToolChangerLength = 20;
        setup.ToolLengthMode = 3;
        setup.SpindleStation = 1;
        setup.SendSpindleSpeeds = 'J';
        setup.JobOption335 = 'J';
        setup.Option344 = 'N';
        setup.ParkX = 250;
        setup.ParkY = 150;
        setup.LastX = 0;
        setup.LastY = 0;
        setup.RapidSpeedKuhlPcNc = 3;
        setup.RapidSpeedText = 2.4f;
        setup.AxisAssign[0] = 'X';
        setup.AxisAssign[1] = 'Y';
        setup.AxisAssign[2] = 'Z';
        setup.ZeroPointIndex = 1;
        setup.ClampingEntries[0] = TZeroPoint{};
        setup.ClampingEntries[0].X = 10;
        setup.ClampingEntries[0].Y = 20;
        setup.ClampingEntries[0].Z = 5;
        setup.ClampingEntries[0].CentreOnX = 'N';
        setup.ClampingEntries[0].CentreOnY = 'N';
        for (int k = 0; k < 99; ++k) setup.Stations[k] = TToolStation{0, 0, 0, 0, 0, 5};
        setup.Stations[0] = TToolStation{200, 10, 30, 200, 30, 5};
        setup.Stations[1] = TToolStation{220, 10, 31, 220, 30, 5};
        setup.JobOption3913 = 'N';
        setup.JobOption3914 = 'N';
        setup.ReferenceAtOpen = 'N';
        setup.KeepPortOpen = 'N';
        setup.ProbingValues[0] = 0;
        WriteJobRepeatFields(setup, TJobRepeatFields{});
        MachineErrorState = 0;
        CamError = 0;
        ComError = 0;
    }
    void TearDown() override {
        peer.SetResponder(nullptr);
        ZrkFreeState();
        CloseComPort();
        SetMachineDriver(kMachineZrk, nullptr);
        MachineErrorState = 0;
        HeadlessTest::TearDown();
    }

    TMachineJob Job(const std::vector<TVectorRecord>& recs, std::array<f32, 5> cut1 = {1, 2, 3, 3, 3}) {
        WriteRecordFile(RunPath(kRunJobName), recs);
        TMachineJob job;
        job.jobFile = kRunJobName;
        ScanMachineJob(job, false, 0);
        for (int k = 0; k < 5; ++k) job.tools[0].depth[k] = cut1[std::size_t(k)];
        return job;
    }
    // Runs and waits until the controller has every byte (the end of
    // transmission, or the line's end).
    void Run(TMachineJob& job, bool send = true, bool awaitEnd = true) {
        RunMachineJob(job, send, setup);
        if (send && awaitEnd) {
            EXPECT_TRUE(RunWaitUntil([&] {
                const auto c = sim.Commands();
                return !c.empty() && c.back() == "T";
            }, 5000));
        }
    }
    static int CountOf(const std::vector<std::string>& c, const std::string& what) {
        int n = 0;
        for (const auto& x : c) n += x == what;
        return n;
    }
    // Where the controller stood after each move it received (absolute
    // and relative), in mm.
    std::vector<RunMove> Moves() const {
        std::vector<RunMove> m;
        long p[3] = {0, 0, 0};
        for (const auto& c : sim.Commands()) {
            std::istringstream in(c);
            std::string word;
            in >> word;
            if (word == "abs") {
                in >> p[0] >> p[1] >> p[2];
            } else if (word == "rel") {
                std::string code;
                long d[3] = {0, 0, 0};
                in >> code >> d[0] >> d[1] >> d[2];
                const unsigned bits = unsigned(std::stoul(code, nullptr, 16));
                for (int i = 0; i < 3; ++i) p[i] += (bits & (4u >> i)) ? -d[i] : d[i];
            } else {
                continue;
            }
            m.push_back({f32(p[0]) * kRunStep, f32(p[1]) * kRunStep, f32(p[2]) * kRunStep});
        }
        return m;
    }
    // The XY points of each run of consecutive moves at depth z.
    std::vector<std::vector<std::array<f32, 2>>> PassesAt(f32 z) const {
        std::vector<std::vector<std::array<f32, 2>>> passes;
        bool in = false;
        for (const RunMove& m : Moves()) {
            const bool at = std::fabs(m.z - z) < 0.006f;
            if (at && !in) passes.emplace_back();
            if (at) passes.back().push_back({m.x, m.y});
            in = at;
        }
        // Long moves arrive in pieces: keep the corners.
        for (auto& pass : passes) {
            std::vector<std::array<f32, 2>> kept;
            for (const auto& q : pass) {
                if (!kept.empty() && std::fabs(kept.back()[0] - q[0]) < 1e-4f && std::fabs(kept.back()[1] - q[1]) < 1e-4f)
                    continue;
                if (kept.size() >= 2) {
                    const auto& a = kept[kept.size() - 2];
                    const auto& b = kept.back();
                    const f32 cross = (b[0] - a[0]) * (q[1] - b[1]) - (b[1] - a[1]) * (q[0] - b[0]);
                    const f32 dot = (b[0] - a[0]) * (q[0] - b[0]) + (b[1] - a[1]) * (q[1] - b[1]);
                    if (std::fabs(cross) < 1e-3f && dot > 0) kept.pop_back();
                }
                kept.push_back(q);
            }
            pass = kept;
        }
        return passes;
    }
    static void ExpectContour(const std::vector<std::array<f32, 2>>& got, const std::vector<std::array<f32, 2>>& want,
                              f32 dx, f32 dy) {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t k = 0; k < want.size(); ++k) {
            EXPECT_NEAR(got[k][0], want[k][0] + dx, kRunStep) << k;
            EXPECT_NEAR(got[k][1], want[k][1] + dy, kRunStep) << k;
        }
    }
    int ParkVisits() const {
        int n = 0;
        for (const RunMove& m : Moves())
            n += std::fabs(m.x - setup.ParkX) < 0.006f && std::fabs(m.y - setup.ParkY) < 0.006f && m.z == 0;
        return n;
    }

    PtyPeer peer;
    ZrkSim sim;
    TMachineSetup setup;
};

// The fixture job: golden bytes, the trace at the scaled depths, each pass
// from the path's first record, the changer's visits in order.
TEST_F(JobRunTest, TwoPathsWithChangerAndCutDepths) {
    BoxRecorder boxes(kIdYes);
    TMachineJob job = Job(RunFixtureJob());
    ASSERT_EQ(job.status, kMachineJobUsable);
    Run(job);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(MachineErrorState, 0);
    if (std::getenv("QUOR_JOBRUN_TRACE"))
        for (const RunMove& m : Moves()) std::fprintf(stderr, "%g %g %g\n", m.x, m.y, m.z);
    const f32 zeroX = 10, zeroY = 20;
    // Machine Z = job Z + zero Z (5) - tool length (5): the cut heights are
    // Off + 1, 2, 3 for path 1 and Off + 3 once for path 2 (five equal depths).
    for (f32 d : {1.0f, 2.0f}) {
        SCOPED_TRACE(d);
        const auto passes = PassesAt(1 + d);
        ASSERT_EQ(passes.size(), 1u);
        ExpectContour(passes[0], kRunPath1, zeroX, zeroY);
    }
    const auto deepest = PassesAt(4);
    ASSERT_EQ(deepest.size(), 2u);
    ExpectContour(deepest[0], kRunPath1, zeroX, zeroY);
    ExpectContour(deepest[1], kRunPath2, zeroX, zeroY);
    // The changer: station 1 put back (down to its Z 30), station 2 fetched
    // (down to 31), both between the two paths.
    std::vector<f32> downs;
    for (const RunMove& m : Moves())
        if (m.z >= 29.99f) downs.push_back(m.z);
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_NEAR(downs[0], 30, 0.006f);
    EXPECT_NEAR(downs[1], 31, 0.006f);
    EXPECT_EQ(i16(setup.SpindleStation), 2);
    EXPECT_EQ(sim.SpindleRpm(), 0u);
    // Golden: every command the controller received.
    std::string got;
    for (const auto& c : sim.Commands()) got += c + "\n";
    const std::string golden = std::string(QUOR_SOURCE_DIR) + "/tests/machine/golden/job-run-two-paths.txt";
    if (std::getenv("QUOR_UPDATE_GOLDEN")) std::ofstream(golden) << got;
    std::ifstream in(golden);
    std::stringstream want;
    want << in.rdbuf();
    EXPECT_EQ(got, want.str());
}

struct RunEdgeCase {
    const char* what;
    bool sends;
    std::function<void(TMachineSetup&, TMachineJob&)> prepare;
    std::function<void(JobRunTest&, const TMachineSetup&, const std::vector<std::string>& boxes)> check;
};

int CountContaining(const std::vector<std::string>& boxes, const std::string& text) {
    int n = 0;
    for (const auto& b : boxes) n += b.find(text) != std::string::npos;
    return n;
}

const std::vector<RunEdgeCase>& RunEdgeCases() {
    static const std::vector<RunEdgeCase> cases = {
        {"repeat count 2 runs three times, asking before runs 2 and 3", true,
         [](TMachineSetup& s, TMachineJob&) {
             TJobRepeatFields f;
             f.arrayMode = 'J';
             f.columns = 2;
             f.rows = 2;
             f.repeatCount = 2;
             WriteJobRepeatFields(s, f);
             s.ReferenceAtOpen = 'J';
             s.ToolChangerPresent = 'N';
             s.ProbingValues[0] = 40;  // no prompts by hand
         },
         [](JobRunTest& t, const TMachineSetup& s, const std::vector<std::string>& boxes) {
             EXPECT_EQ(t.PassesAt(4).size(), 6u);  // two paths at full depth, three times
             EXPECT_EQ(CountContaining(boxes, MessageText(kMsgJobRunNextRepeat, -kMessageTextLength)), 2);
             EXPECT_EQ(ReadJobRepeatFields(s).arrayMode, 'N');
         }},
        {"3 x 2 array from column 3 of row 1: parts 3-6, only part 6 parks", true,
         [](TMachineSetup& s, TMachineJob& job) {
             TJobRepeatFields f;
             f.arrayMode = 'J';
             f.columns = 3;
             f.rows = 2;
             f.pitchX = 70;
             f.pitchY = 60;
             WriteJobRepeatFields(s, f);
             s.Option344 = 'J';
             s.ToolChangerPresent = 'N';
             s.ProbingValues[0] = 40;
             s.Travel[0] = 400;
             job.startColumn = 3;
         },
         [](JobRunTest& t, const TMachineSetup&, const std::vector<std::string>&) {
             // Path 1's deepest pass per part: columns 3, 1, 2, 3 with the
             // zero X 10 and the rows' Y.
             const auto passes = t.PassesAt(4);
             ASSERT_EQ(passes.size(), 8u);
             const f32 want[4][2] = {{140, 0}, {0, 60}, {70, 60}, {140, 60}};
             for (int p = 0; p < 4; ++p) JobRunTest::ExpectContour(passes[std::size_t(2 * p)], kRunPath1, 10 + want[p][0], 20 + want[p][1]);
             EXPECT_EQ(t.ParkVisits(), 1);
         }},
        {"lower-case y for machine X: X = -(y + offset)", true,
         [](TMachineSetup& s, TMachineJob&) {
             s.AxisAssign[0] = 'y';
             s.AxisAssign[1] = 'X';
             s.ClampingEntries[0].X = 100;  // the controller counts from 0
             s.ClampingEntries[0].Y = 0;
         },
         [](JobRunTest& t, const TMachineSetup&, const std::vector<std::string>&) {
             const auto passes = t.PassesAt(4);
             ASSERT_FALSE(passes.empty());
             std::vector<std::array<f32, 2>> want;
             for (const auto& p : kRunPath1) want.push_back({100 - p[1], p[0]});
             JobRunTest::ExpectContour(passes[0], want, 0, 0);
         }},
        {"an array offset beyond the Y travel refuses that part", true,
         [](TMachineSetup& s, TMachineJob&) {
             TJobRepeatFields f;
             f.arrayMode = 'J';
             f.columns = 1;
             f.rows = 2;
             f.pitchY = 160;
             WriteJobRepeatFields(s, f);
         },
         [](JobRunTest& t, const TMachineSetup&, const std::vector<std::string>& boxes) {
             EXPECT_EQ(t.PassesAt(4).size(), 2u);  // the first part only
             ASSERT_FALSE(boxes.empty());
             EXPECT_NE(boxes.back().find("YMax"), std::string::npos);
         }},
        {"station 120 asks for a change by hand", true,
         [](TMachineSetup& s, TMachineJob& job) {
             job.tools[1].WSt = 120;
             s.ToolChangerPresent = 'N';
             s.ProbingValues[0] = 40;
         },
         [](JobRunTest& t, const TMachineSetup& s, const std::vector<std::string>& boxes) {
             EXPECT_EQ(CountContaining(boxes, MessageText(kMsgJobRunManualStation, -kMessageTextLength) + " 120"), 1);
             EXPECT_EQ(i16(s.SpindleStation), 120);
             EXPECT_EQ(t.PassesAt(4).size(), 2u);
         }},
        {"second spindle 40 mm on shifts the second path, no prompt", true,
         [](TMachineSetup& s, TMachineJob&) {
             s.ToolChangerPresent = 'N';
             s.ProbingValues[0] = 40;
         },
         [](JobRunTest& t, const TMachineSetup&, const std::vector<std::string>& boxes) {
             EXPECT_TRUE(boxes.empty());
             const auto passes = t.PassesAt(4);
             ASSERT_EQ(passes.size(), 2u);
             JobRunTest::ExpectContour(passes[1], kRunPath2, 50, 20);
         }},
        {"points with depth: a clamped first depth holds deeper points, the full depth follows", true,
         [](TMachineSetup&, TMachineJob& job) {
             std::vector<TVectorRecord> r = RunHeader(3, 1, 1, 12000);
             r.push_back(MakeRecord(11, 0, 0));
             r.push_back(MakeRecord(12, 5, 0, 1));
             r.push_back(MakeRecord(12, 10, 0, 3));
             r.push_back(MakeRecord(12, 15, 0, 2));
             r.push_back(MakeRecord(kKindBlockEnd, 0, 0));
             WriteRecordFile(job.jobFile, r);
             ScanMachineJob(job, false, 0);
             const f32 depths[5] = {2, 3, 3, 3, 3};
             for (int k = 0; k < 5; ++k) job.tools[0].depth[k] = depths[k];
             job.tools[0].depthFlags = 1;  // the first depth clamps
         },
         [](JobRunTest& t, const TMachineSetup&, const std::vector<std::string>&) {
             // Z at the three points (zero point 10, 20; approach = Off 1).
             std::vector<f32> z;
             for (const RunMove& m : t.Moves())
                 if (std::fabs(m.y - 20) < 0.006f && m.x > 14.99f && m.z > 0.5f) z.push_back(m.z);
             const std::vector<f32> want = {2, 3, 3, 2, 4, 3};
             ASSERT_EQ(z.size(), want.size());
             for (std::size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(z[k], want[k], 0.006f) << k;
         }},
        {"part marking by corner points after an array part", true,
         [](TMachineSetup& s, TMachineJob&) {
             TJobRepeatFields f;
             f.arrayMode = 'J';
             f.columns = 1;
             f.rows = 1;
             f.markMode = 3;
             f.markTool = 7;
             WriteJobRepeatFields(s, f);
             TToolRecord mark{};
             InitToolRecord(mark, 3);
             mark.Nam = "Marker";
             mark.FEt = 0.5f;
             mark.Off = 1;
             mark.VXY = 1;
             mark.EVZ = 0.5f;
             mark.Spd = 15000;
             mark.WSt = 2;  // the last path's station: no change
             PutTool(mark, 7);
         },
         [](JobRunTest& t, const TMachineSetup&, const std::vector<std::string>&) {
             // The mapped extent's corners on the zero point, at Off + FEt.
             std::vector<std::array<f32, 2>> got;
             for (const RunMove& m : t.Moves())
                 if (std::fabs(m.z - 1.5f) < 0.006f) got.push_back({m.x, m.y});
             const std::vector<std::array<f32, 2>> want = {{20, 30}, {70, 30}, {70, 50}, {20, 50}};
             JobRunTest::ExpectContour(got, want, 0, 0);
         }},
        {"counts outside 1..1000 are refused before the machine opens", false,
         [](TMachineSetup& s, TMachineJob&) {
             TJobRepeatFields f;
             f.repeatCount = -5;
             WriteJobRepeatFields(s, f);
         },
         [](JobRunTest& t, const TMachineSetup&, const std::vector<std::string>& boxes) {
             EXPECT_TRUE(t.sim.Commands().empty());
             ASSERT_EQ(boxes.size(), 1u);
         }},
    };
    return cases;
}

class JobRunEdge : public JobRunTest, public ::testing::WithParamInterface<int> {};

TEST_P(JobRunEdge, Case) {
    const RunEdgeCase& c = RunEdgeCases()[std::size_t(GetParam())];
    SCOPED_TRACE(c.what);
    BoxRecorder boxes(kIdYes);
    TMachineJob job = Job(RunFixtureJob());
    c.prepare(setup, job);
    Run(job, true, c.sends);
    c.check(*this, setup, boxes.Texts());
}

INSTANTIATE_TEST_SUITE_P(Table, JobRunEdge, ::testing::Range(0, int(RunEdgeCases().size())));


// A right click answered yes: the run lifts at the current XY and switches
// the spindle off before it ends; state 5 shows nothing more.
TEST_F(JobRunTest, StopClickLiftsAndSwitchesTheSpindleOff) {
    BoxRecorder boxes(kIdYes);
    TMachineJob job = Job(RunFixtureJob());
    Script("wait 1\nclick right 100 200\n");
    Run(job);
    EXPECT_EQ(MachineErrorState, 0);
    ASSERT_EQ(boxes.Texts().size(), 1u);  // the abort question only
    EXPECT_NE(boxes.Texts()[0].find(MessageText(29, -kMessageTextLength)), std::string::npos);
    const std::vector<RunMove> moves = Moves();
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back().z, 0.0f);
    EXPECT_EQ(sim.Position()[2], 0);
    EXPECT_FALSE(sim.Output(kZrkOutSpindleA));
    EXPECT_FALSE(sim.Output(kZrkOutSpindleB));
    EXPECT_EQ(PassesAt(4).size(), 0u);  // stopped in path 1's first pass
}

// The line hangs up mid-run: the run ends without waiting on a dead line,
// reports the transport kind once and leaves the port closed.
TEST_F(JobRunTest, HangUpEndsTheRun) {
    BoxRecorder boxes(kIdYes);
    TMachineJob job = Job(RunFixtureJob());
    sim.HangUpAfter(200);
    Run(job, true, false);
    EXPECT_EQ(ComError, 8);
    EXPECT_FALSE(ComPortIsOpen());
    EXPECT_EQ(CountContaining(boxes.Texts(), MessageText(kMsgMachineTransport, -kMessageTextLength)), 1);
}

// The controller falls silent: the run ends within the layer's time
// limits, reports the transport kind once and closes the port.
TEST_F(JobRunTest, SilentControllerEndsTheRun) {
    BoxRecorder boxes(kIdYes);
    ComTimeoutGrace = 300;
    TMachineJob job = Job(RunFixtureJob());
    sim.SilenceAfterCommands(40);
    Run(job, true, false);
    EXPECT_EQ(CountContaining(boxes.Texts(), MessageText(kMsgMachineTransport, -kMessageTextLength)), 1);
    EXPECT_FALSE(ComPortIsOpen());
    EXPECT_EQ(MachineErrorState, 0);
}

// Probing by the machine without contact: state 8, no length stored, the
// spindle off and the machine lifted.
TEST_F(JobRunTest, ProbeWithoutContactStoresNoLength) {
    BoxRecorder boxes(kIdYes);
    setup.ToolLengthMode = 1;
    setup.SpindleStation = 3;  // the first path changes to station 1
    setup.Stations[0].Length = 7.5f;
    sim.SetProbeCount(0xFFFF);  // beyond the Z travel: no contact
    TMachineJob job = Job(RunFixtureJob());
    Run(job);
    EXPECT_EQ(f32(setup.Stations[0].Length), 7.5f);
    EXPECT_EQ(CountContaining(boxes.Texts(), MessageText(kMsgMachineStopped, -kMessageTextLength)), 1);
    EXPECT_EQ(sim.Position()[2], 0);
    EXPECT_FALSE(sim.Output(kZrkOutSpindleA));
    EXPECT_TRUE(PassesAt(4).empty());
}

// Graphic output draws the job's moves into the preview's record and sends
// nothing; the recording holds one projected point per move the machine
// would have received.
TEST_F(JobRunTest, GraphicOutputSendsNothing) {
    BoxRecorder boxes(kIdYes);
    TMachineJob sent = Job(RunFixtureJob());
    setup.ToolChangerPresent = 'N';
    setup.ProbingValues[0] = 40;
    setup.JobOption3913 = 'J';
    setup.JobOption3914 = 'J';
    setup.JobOption3915 = 'J';
    Run(sent);
    const std::vector<RunMove> machine = Moves();
    const std::size_t bytes = peer.Received().size();
    ASSERT_FALSE(machine.empty());
    TIsoPen pen;
    TExtent3D box{MakeRecord(1, 0, 0, 0), MakeRecord(5, setup.Travel[0], setup.Travel[1], setup.Travel[2])};
    IsoBegin(box, pen, setup.JobValue3916, setup.JobValue3920, 'J', false, false);
    std::vector<std::array<f32, 2>> want;
    for (const RunMove& m : machine) {
        f32 sx = 0, sy = 0;
        IsoProject(pen, m.x, m.y, m.z, sx, sy);
        want.push_back({sx, sy});
    }
    TMachineJob drawn = Job(RunFixtureJob());
    RunMachineJob(drawn, false, setup);
    EXPECT_EQ(peer.Received().size(), bytes);
    const std::vector<TVectorRecord> rec = ReadRecordFile(RunPath(kIsoRecordFile));
    std::vector<std::array<f32, 2>> got;
    for (const TVectorRecord& r : rec) got.push_back({r.x, r.y});
    // The same points in the same order (a move that stays where it is,
    // like the tool change's lifts at Z 0 that graphic output skips, draws
    // nothing).
    auto distinct = [](const std::vector<std::array<f32, 2>>& in) {
        std::vector<std::array<f32, 2>> out;
        for (const auto& q : in)
            if (out.empty() || std::fabs(out.back()[0] - q[0]) > 0.01f || std::fabs(out.back()[1] - q[1]) > 0.01f)
                out.push_back(q);
        return out;
    };
    const auto w = distinct(want), g = distinct(got);
    ASSERT_EQ(g.size(), w.size());
    for (std::size_t k = 0; k < w.size(); ++k) {
        EXPECT_NEAR(g[k][0], w[k][0], 0.01f) << k;
        EXPECT_NEAR(g[k][1], w[k][1], 0.01f) << k;
    }
}


// The travel check before a part puts the job's corners where the moves
// put them, the clamping entry's centre shift included: a square at
// (-60..-20, -60..-20) fits the 300 x 200 travel at the zero point, but its
// middle moved onto the zero point passes the travel's end in X (0x404) or
// Y (0x504); the reverse, a job that fits only once it is centred, runs.
struct TCentreCase {
    const char* name;
    char centreX, centreY;
    f32 zeroX, zeroY;
    u16 state;
};

const TCentreCase kCentreCases[] = {
    {"centred in X beyond the X travel", 'J', 'N', 290, 100, 0x404},
    {"centred in Y beyond the Y travel", 'N', 'J', 100, 190, 0x504},
    {"fits only centred", 'J', 'J', 30, 30, 0},
    {"fits uncentred", 'N', 'N', 230, 150, 0},
};

class TravelCentreChecks : public JobRunTest, public ::testing::WithParamInterface<int> {};

TEST_P(TravelCentreChecks, Case) {
    const TCentreCase& c = kCentreCases[GetParam()];
    SCOPED_TRACE(c.name);
    BoxRecorder boxes(kIdYes);
    std::vector<TVectorRecord> recs = RunHeader(3, 1, 1, 12000);
    RunAppendContour(recs, RunSquare(-60, -60, 40));
    recs.push_back(MakeRecord(kKindBlockEnd, 0, 0));
    TMachineJob job = Job(recs);
    ASSERT_EQ(job.status, kMachineJobUsable);
    setup.ClampingEntries[0].X = c.zeroX;
    setup.ClampingEntries[0].Y = c.zeroY;
    setup.ClampingEntries[0].CentreOnX = c.centreX;
    setup.ClampingEntries[0].CentreOnY = c.centreY;
    LastReportedMachineError = 0;
    Run(job, true, c.state == 0);
    EXPECT_EQ(LastReportedMachineError, c.state);
    // A refused part cuts nothing; an accepted one cuts its square where
    // the shift puts it.
    const auto passes = PassesAt(2);
    if (c.state != 0) {
        EXPECT_TRUE(passes.empty());
        return;
    }
    ASSERT_FALSE(passes.empty());
    const f32 dx = c.centreX == 'J' ? c.zeroX + 40 : c.zeroX, dy = c.centreY == 'J' ? c.zeroY + 40 : c.zeroY;
    ExpectContour(passes[0], RunSquare(-60, -60, 40), dx, dy);
}

INSTANTIATE_TEST_SUITE_P(Table, TravelCentreChecks, ::testing::Range(0, int(std::size(kCentreCases))));

// The machine window's job commands: the checks before a real run refuse a
// job that does not fit the machine without a byte to the controller; kind 1
// always starts at the job's beginning; kind 3 leaves the start as it was.
struct JobCmdCase {
    const char* name;
    i16 kind;
    int paths;  // 2: the fixture job; 3: a third path on station 3
    std::function<void(TMachineSetup&, TMachineJob&)> prepare;
    bool machineContact;
    i16 boxText;  // a box holding this text, 0 = no box
    i32 boxLines;  // lines of that box, 0 = not checked
};

std::vector<JobCmdCase> JobCmdCases() {
    return {
        {"SecondSpindleThreeToolsRefused", kJobCmdRun, 3,
         [](TMachineSetup& s, TMachineJob&) {
             s.ProbingValues[0] = 40;
             s.ToolChangerPresent = 'N';
         },
         false, kMsgJobCmdSecondSpindle, 2},
        {"SecondSpindleWithChangerTwoPathsRefused", kJobCmdRun, 2,
         [](TMachineSetup& s, TMachineJob&) { s.ProbingValues[0] = 40; }, false, kMsgJobCmdSecondSpindle, 2},
        {"VhfTwoToolsAnsweredNo", kJobCmdRun, 2,
         [](TMachineSetup& s, TMachineJob&) { s.MachineType = kMachineVhf; }, false, kMsgJobCmdToolChanges, 3},
        {"ReferenceToolAsLongAsTheProbeHeight", kJobCmdRun, 2,
         [](TMachineSetup& s, TMachineJob&) {
             s.ToolLengthMode = 1;
             s.MeasureStation = 2;
             s.ProbeHeight = s.Stations[1].Length;
         },
         false, kMsgJobCmdNoReference1, 7},
        {"DeepestZBeyondTheTravel", kJobCmdRun, 2, [](TMachineSetup& s, TMachineJob&) { s.Travel[2] = 7.5f; },
         false, 0, 0},
        {"RunStartsAtTheBeginning", kJobCmdRun, 2,
         [](TMachineSetup&, TMachineJob& j) {
             j.startPath = 2;
             j.startRecord = j.paths[1].headerRecord + 8;
         },
         true, 0, 0},
        {"GraphicOutputKeepsTheStart", kJobCmdGraphic, 2,
         [](TMachineSetup&, TMachineJob& j) {
             j.startPath = 2;
             j.startRecord = j.paths[1].headerRecord + 8;
             j.endRecord = j.startRecord + 3;
         },
         false, 0, 0},
    };
}

class JobCommandChecks : public JobRunTest, public ::testing::WithParamInterface<int> {};

TEST_P(JobCommandChecks, Case) {
    const JobCmdCase c = JobCmdCases()[std::size_t(GetParam())];
    SCOPED_TRACE(c.name);
    BoxRecorder boxes(kIdNo);
    std::vector<TVectorRecord> recs = RunFixtureJob();
    if (c.paths == 3) {
        recs.pop_back();
        const auto h3 = RunHeader(3, 1, 3, 15000);
        recs.insert(recs.end(), h3.begin(), h3.end());
        RunAppendContour(recs, RunSquare(80, 10, 5));
        recs.push_back(MakeRecord(kKindBlockEnd, 0, 0));
    }
    TMachineJob job = Job(recs);
    ASSERT_EQ(job.pathCount, c.paths);
    c.prepare(setup, job);
    const TMachineJob before = job;
    const char graphic = setup.JobOption3913;
    ASSERT_TRUE(MachineJobCommand(setup, job, c.kind));
    if (c.machineContact) {
        EXPECT_TRUE(RunWaitUntil([&] {
            const auto cmds = sim.Commands();
            return !cmds.empty() && cmds.back() == "T";
        }, 5000));
        // Path 1's square at the first cut depth: the run began at the
        // job's first path record whatever start was set before.
        const auto passes = PassesAt(2);  // clearance 1 + the first cut depth 1
        ASSERT_FALSE(passes.empty());
        ExpectContour(passes[0], kRunPath1, setup.ClampingEntries[0].X, setup.ClampingEntries[0].Y);
    } else {
        EXPECT_TRUE(peer.Received().empty());
        EXPECT_EQ(job.startRecord, before.startRecord);
        EXPECT_EQ(job.startPath, before.startPath);
        EXPECT_EQ(job.endRecord, before.endRecord);
        EXPECT_EQ(setup.JobOption3913, graphic);
    }
    const std::vector<std::string> texts = boxes.Texts();
    if (c.boxText != 0) {
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_NE(texts[0].find(MessageText(c.boxText, -kMessageTextLength)), std::string::npos) << texts[0];
        std::size_t lines = 1;
        for (std::size_t at = texts[0].find("\r\n"); at != std::string::npos; at = texts[0].find("\r\n", at + 2))
            ++lines;
        EXPECT_EQ(i32(lines), c.boxLines) << texts[0];
    }
    if (std::string(c.name) == "DeepestZBeyondTheTravel") {
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_NE(texts[0].find("ZMax"), std::string::npos) << texts[0];
    }
}

INSTANTIATE_TEST_SUITE_P(Table, JobCommandChecks, ::testing::Range(0, int(JobCmdCases().size())));

// The tools a run uses: station changes from the start path to the end
// record, the first path counting as one.
TEST_F(JobRunTest, CountJobToolsFollowsStartAndEnd) {
    struct {
        f32 station2;
        i16 startPath;
        bool endBeforePath2;
        i32 want;
    } const cases[] = {{2, 1, false, 2}, {1, 1, false, 1}, {2, 2, false, 1}, {2, 1, true, 1}};
    for (const auto& c : cases) {
        TMachineJob job = Job(RunFixtureJob(c.station2));
        job.startPath = c.startPath;
        if (c.endBeforePath2) job.endRecord = job.paths[1].headerRecord - 5;
        EXPECT_EQ(CountJobTools(job), c.want) << c.station2 << " " << c.startPath << " " << c.endBeforePath2;
    }
}

// The tool change of the machine window against the simulator: the station
// typed into the dialog, the changer's visits, the probe's touch.
class ToolChangeCommandTest : public JobRunTest {
public:
    void SetUp() override {
        JobRunTest::SetUp();
        setup.ToolLengthMode = 1;
        setup.SensorX = 150;
        setup.SensorY = 100;
        setup.SensorDepth = 10;
        setup.ProbeHeight = 40;
        setup.MeasureStation = 3;
        setup.LastX = 5;
        setup.LastY = 6;
        sim.SetProbeCount(2500);  // the touch 25 mm down
    }
    // The corners the machine went through, in mm (long moves arrive in
    // pieces along one line).
    std::vector<RunMove> Corners() const {
        std::vector<RunMove> kept;
        for (const RunMove& q : Moves()) {
            if (!kept.empty() && std::fabs(kept.back().x - q.x) < 1e-4f && std::fabs(kept.back().y - q.y) < 1e-4f &&
                std::fabs(kept.back().z - q.z) < 1e-4f)
                continue;
            if (kept.size() >= 2) {
                const RunMove& a = kept[kept.size() - 2];
                const RunMove& b = kept.back();
                const f32 u[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, v[3] = {q.x - b.x, q.y - b.y, q.z - b.z};
                const f32 c = std::fabs(u[1] * v[2] - u[2] * v[1]) + std::fabs(u[2] * v[0] - u[0] * v[2]) +
                              std::fabs(u[0] * v[1] - u[1] * v[0]);
                if (c < 1e-3f && u[0] * v[0] + u[1] * v[1] + u[2] * v[2] > 0) kept.pop_back();
            }
            kept.push_back(q);
        }
        return kept;
    }
    bool Change(const std::string& station, bool askSame = true) {
        Script("polls 5\ntext " + station + "\nkey Enter\n");
        TMachineJob job = Job(RunFixtureJob());
        const bool ok = ChangeAndMeasureTool(job, setup, askSame, true);
        if (!peer.Received().empty()) {
            EXPECT_TRUE(RunWaitUntil([&] { return !ComPortIsOpen(); }, 5000));
        }
        return ok;
    }
};

// With the changer, station 1 to 2: the old tool goes back to its place,
// the new one is fetched, then the probe touches 25 mm down: the length is
// the probe height less that.
TEST_F(ToolChangeCommandTest, ChangerSwapsAndProbes) {
    BoxRecorder boxes(kIdYes);
    ASSERT_TRUE(Change("2"));
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(i16(setup.SpindleStation), 2);
    EXPECT_NEAR(f32(setup.Stations[1].Length), 40 - 25, 1e-4f);
    EXPECT_EQ(f32(setup.Stations[0].Length), 5.0f);
    // Without parking the machine stands at the sensor after the probe.
    EXPECT_EQ(f32(setup.LastX), 150.0f);
    EXPECT_EQ(f32(setup.LastY), 100.0f);
    const std::vector<RunMove> want = {
        {200, 30, 0},  {200, 30, 20}, {200, 10, 20}, {200, 10, 30}, {200, 10, 20}, {200, 30, 20},
        {220, 30, 20}, {220, 10, 20}, {220, 10, 31}, {220, 10, 20}, {220, 30, 20}, {220, 30, 0},
        {150, 100, 0}};
    const std::vector<RunMove> got = Corners();
    ASSERT_GE(got.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) {
        EXPECT_NEAR(got[k].x, want[k].x, kRunStep) << k;
        EXPECT_NEAR(got[k].y, want[k].y, kRunStep) << k;
        EXPECT_NEAR(got[k].z, want[k].z, kRunStep) << k;
    }
    EXPECT_EQ(CountOf(sim.Commands(), "7"), 1);
}

// The cases without a probe touch or without a swap, as one table: what is
// shown, whether the machine is contacted and what is stored.
struct ToolChgCase {
    const char* name;
    std::string typed;
    std::function<void(TMachineSetup&, ZrkSim&)> prepare;
    i16 box;        // a box holding this text, 0 none
    bool contact;
    i16 spindle;    // SpindleStation afterwards
    f32 length2;    // station 2's length afterwards
    f32 lastX, lastY;
};

std::vector<ToolChgCase> ToolChgCases() {
    return {
        {"SameStationWithoutMeasuringOnlyTells", "1", [](TMachineSetup& s, ZrkSim&) { s.ToolLengthMode = 3; },
         kMsgToolChgSameTool1, false, 1, 5, 5, 6},
        {"SameStationMeasuredAgainOnYes", "1", [](TMachineSetup&, ZrkSim&) {}, kMsgToolChgMeasureAgain, true, 1, 5,
         150, 100},
        {"NoProbeContactStoresNothing", "2", [](TMachineSetup&, ZrkSim& z) { z.SetProbeCount(0xFFFF); }, 0, true, 1,
         5, 150, 100},
        // No measuring: the machine stays at station 2's approach point,
        // which is what is remembered, not the sensor.
        {"NoMeasuringRemembersTheChangerPoint", "2", [](TMachineSetup& s, ZrkSim&) { s.ToolLengthMode = 3; }, 0,
         true, 2, 5, 220, 30},
        // Without a changer: lifted where it stands, the box, then the probe.
        {"ByHandLiftsInPlace", "2", [](TMachineSetup& s, ZrkSim&) { s.ToolChangerPresent = 'N'; },
         kMsgJobRunManualFirst, true, 2, 15, 150, 100},
        {"ParkedAtTheEnd", "2", [](TMachineSetup& s, ZrkSim&) { s.Option344 = 'J'; }, 0, true, 2, 15, 250, 150},
        {"CancelledDialogMakesNoContact", "", [](TMachineSetup&, ZrkSim&) {}, 0, false, 1, 5, 5, 6},
    };
}

class ToolChangeCases : public ToolChangeCommandTest, public ::testing::WithParamInterface<int> {};

TEST_P(ToolChangeCases, Case) {
    const ToolChgCase c = ToolChgCases()[std::size_t(GetParam())];
    SCOPED_TRACE(c.name);
    BoxRecorder boxes(kIdYes);
    c.prepare(setup, sim);
    if (c.typed.empty()) {
        Script("polls 5\nkey Esc\n");
        TMachineJob job = Job(RunFixtureJob());
        EXPECT_FALSE(ChangeAndMeasureTool(job, setup, true, true));
    } else {
        Change(c.typed);
    }
    EXPECT_EQ(!peer.Received().empty(), c.contact);
    EXPECT_EQ(i16(setup.SpindleStation), c.spindle);
    EXPECT_NEAR(f32(setup.Stations[1].Length), c.length2, 1e-4f);
    EXPECT_NEAR(f32(setup.LastX), c.lastX, 1e-4f);
    EXPECT_NEAR(f32(setup.LastY), c.lastY, 1e-4f);
    EXPECT_EQ(MachineErrorState, 0);
    const std::vector<std::string> texts = boxes.Texts();
    if (c.box != 0) {
        EXPECT_EQ(CountContaining(texts, MessageText(c.box, -kMessageTextLength)), 1) << ::testing::PrintToString(texts);
    }
    if (std::string(c.name) == "SameStationWithoutMeasuringOnlyTells") {
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_NE(texts[0].find(MessageText(kMsgToolChgSameTool2, -kMessageTextLength)), std::string::npos);
    }
    if (std::string(c.name) == "ByHandLiftsInPlace") {
        // The first move lifts at the remembered position.
        const std::vector<RunMove> got = Corners();
        ASSERT_FALSE(got.empty());
        EXPECT_NEAR(got[0].x, 5, kRunStep);
        EXPECT_NEAR(got[0].y, 6, kRunStep);
        EXPECT_NEAR(got[0].z, 0, kRunStep);
    }
    if (std::string(c.name) == "NoProbeContactStoresNothing") {
        EXPECT_EQ(CountContaining(texts, MessageText(kMsgMachineStopped, -kMessageTextLength)), 1) << ::testing::PrintToString(texts);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ToolChangeCases, ::testing::Range(0, int(ToolChgCases().size())));

// The line drops during the swap: the spindle station and the lengths stay
// as they were, the transport error is reported.
TEST_F(ToolChangeCommandTest, LineDropDuringSwapKeepsTheStation) {
    BoxRecorder boxes(kIdYes);
    sim.HangUpAfter(120);
    EXPECT_FALSE(Change("2"));
    EXPECT_EQ(ComError, 8);
    EXPECT_EQ(CountOf(sim.Commands(), "7"), 0);
    EXPECT_EQ(i16(setup.SpindleStation), 1);
    EXPECT_EQ(f32(setup.Stations[1].Length), 5.0f);
    EXPECT_EQ(CountContaining(boxes.Texts(), MessageText(kMsgMachineTransport, -kMessageTextLength)), 1);
}

// Before probing: a reference tool not below the probe height refuses with
// state 11 and no machine contact; mode 3 asks nothing; "no" goes on.
TEST_F(ToolChangeCommandTest, ProbeInSpindleCheck) {
    TMachineJob job = Job(RunFixtureJob());
    {
        BoxRecorder boxes(kIdNo);
        setup.Stations[2].Length = 40;
        EXPECT_FALSE(CheckProbeInSpindle(job, setup, true));
        EXPECT_EQ(MachineErrorState, kToolChgCancelled);
        ASSERT_EQ(boxes.Texts().size(), 1u);
        EXPECT_NE(boxes.Texts()[0].find(MessageText(kMsgToolChgNoReference3, -kMessageTextLength)), std::string::npos);
        MachineErrorState = 0;
        setup.ToolLengthMode = 3;
        EXPECT_TRUE(CheckProbeInSpindle(job, setup, true));
        EXPECT_EQ(boxes.Texts().size(), 1u);
        setup.ToolLengthMode = 1;
        setup.Stations[2].Length = 5;
        EXPECT_TRUE(CheckProbeInSpindle(job, setup, true));
        ASSERT_EQ(boxes.Texts().size(), 2u);
        EXPECT_NE(boxes.Texts()[1].find(MessageText(kMsgToolChgProbeStation, -kMessageTextLength) + " 3 !"),
                  std::string::npos);
    }
    EXPECT_TRUE(peer.Received().empty());
}

// The start steps on the fixture job (path 1: a 20 mm square from its
// move-to, path 2: a 10 mm square) as one table: where the start goes and
// the contour counted there.
TEST_F(JobRunTest, StartStepsOnTheFixtureJob) {
    TMachineJob job = Job(RunFixtureJob());
    const i32 f1 = PathFirstRecord(job, 1), f2 = PathFirstRecord(job, 2);
    const std::vector<TVectorRecord> recs = RunFixtureJob();
    ASSERT_EQ(recs[std::size_t(f1)].kind, 11);
    ASSERT_EQ(recs[std::size_t(f2)].kind, 11);
    struct {
        const char* name;
        i32 from;  // offset from path 1's first record
        TStartStep step;
        f32 mm;
        i32 want;  // offset from path 1's first record
        i32 contour;
    } const cases[] = {
        {"PlusPosInsidePath", 1, TStartStep::PlusPos, 0, 2, 1},
        {"PlusPosAtPathEndStays", 4, TStartStep::PlusPos, 0, 4, 1},
        {"MinusPosAtFirstRecordStays", 0, TStartStep::MinusPos, 0, 0, 1},
        {"MinusContourToTheMoveTo", 3, TStartStep::MinusContour, 0, 0, 1},
        {"PlusContourStopsAtTheHeader", 1, TStartStep::PlusContour, 0, 1, 1},
        {"PlusMmWithinTheSquare", 1, TStartStep::PlusMm, 25, 3, 1},
        {"PlusMmLongerThanTheRestStays", 1, TStartStep::PlusMm, 100, 1, 1},
        {"MinusMmBack", 4, TStartStep::MinusMm, 25, 2, 1},
        {"MinusMmNearTheBlockHeadToThePathStart", 2, TStartStep::MinusMm, 100, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        job.startPath = 1;
        job.startRecord = f1 + c.from;
        const bool moved = StepStartPosition(job, c.step, c.mm);
        EXPECT_EQ(job.startRecord, f1 + c.want);
        EXPECT_EQ(moved, c.want != c.from);
        if (moved) {
            EXPECT_EQ(job.startContour, c.contour);
        }
    }
    // In path 2, + Pos at its last record stays: the block end follows.
    job.startPath = 2;
    job.startRecord = f2 + 4;
    EXPECT_FALSE(StepStartPosition(job, TStartStep::PlusPos, 0));
    job.startRecord = f2;
    RecountStartContour(job);
    EXPECT_EQ(job.startContour, 1);
    // Cut depths: path 1 at 1, 2, 3 of a 3 mm path.
    job.startPath = 1;
    EXPECT_EQ(CountCutDepths(job), 3);
    // A start beyond the file stays.
    job.startRecord = 100000;
    for (TStartStep s : {TStartStep::PlusPos, TStartStep::MinusPos, TStartStep::PlusContour, TStartStep::PlusMm})
        EXPECT_FALSE(StepStartPosition(job, s, 5));
}

// The start by distance over the whole file: 0 at the first line, the
// plunge counted, beyond the total at the last line, a distance inside
// path 2 makes path 2 the start path.
TEST_F(JobRunTest, StartAtDistanceFollowsThePath) {
    TMachineJob job = Job(RunFixtureJob());
    const i32 f1 = PathFirstRecord(job, 1), f2 = PathFirstRecord(job, 2);
    struct {
        f64 distance;
        i32 record;
        i16 path;
    } const cases[] = {
        {0, f1 + 1, 1},        // the first line (plunge 3 + 20 mm side)
        {23, f1 + 1, 1},       // reached exactly with the plunge
        {22.9, f1 + 1, 1},
        {23.1, f1 + 2, 1},
        {83 + 3 + 30, f2 + 3, 2},
        {1e30, f2 + 4, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        job.startPath = 1;
        job.startCutDepth = 3;
        ASSERT_TRUE(StartAtDistance(job, c.distance));
        EXPECT_EQ(job.startRecord, c.record);
        EXPECT_EQ(job.startPath, c.path);
        EXPECT_EQ(job.startCutDepth, 1);
    }
}

// Picking: the nearest segment of the start path only; the contour's
// move-to or the segment itself.
TEST_F(JobRunTest, StartAtPickedPoint) {
    TMachineJob job = Job(RunFixtureJob());
    const i32 f1 = PathFirstRecord(job, 1), f2 = PathFirstRecord(job, 2);
    job.startPath = 1;
    // Beside the square's right side (30,10)-(30,30): record f1 + 2.
    ASSERT_TRUE(StartAtPickedPoint(job, 31, 20, true));
    EXPECT_EQ(job.startRecord, f1 + 2);
    ASSERT_TRUE(StartAtPickedPoint(job, 31, 20, false));
    EXPECT_EQ(job.startRecord, f1);
    // Near path 2's square, but path 1 is the start path.
    ASSERT_TRUE(StartAtPickedPoint(job, 55, 12, true));
    EXPECT_LE(job.startRecord, f1 + 4);
    job.startPath = 2;
    ASSERT_TRUE(StartAtPickedPoint(job, 55, 9, true));
    EXPECT_EQ(job.startRecord, f2 + 1);
    // The one-path run of path 1 ends before path 2's header.
    StartOnePath(job, 0);
    EXPECT_EQ(job.startRecord, f1);
    EXPECT_EQ(job.endRecord, job.paths[1].headerRecord - 4);
    StartOnePath(job, 1);
    EXPECT_EQ(job.endRecord, kJobToTheEnd);
}

// The vhf changes with its own changer: the station typed (0 allowed),
// the spindle stopped, the change command, parked, the station stored.
TEST_F(ToolChangeCommandTest, VhfChangesWithItsOwnChanger) {
    BoxRecorder boxes(kIdYes);
    VhfSim vhf;
    vhf.Attach(peer);
    TMachineSetup v = TextDriverSetup(kMachineVhf);
    v.SpindleStation = 1;
    v.Option344 = 'J';
    v.ParkX = 25;
    v.ParkY = 15;
    SetMachineDriver(kMachineVhf, &VhfDriver());
    VhfInitPending = 0;  // no init file to send
    Script("polls 5\ntext 3\nkey Enter\n");
    TMachineJob job = Job(RunFixtureJob());
    ToolChangeVhf(job, v, true);
    EXPECT_TRUE(RunWaitUntil([&] { return CountOf(vhf.Commands(), "SP2,1") == 1; }, 5000))
        << peer.Received().size();
    const std::vector<std::string> c = vhf.Commands();
    EXPECT_EQ(CountOf(c, "SP2,1"), 1) << ::testing::PrintToString(c);
    EXPECT_EQ(i16(v.SpindleStation), 3);
    EXPECT_EQ(f32(v.LastX), 25.0f);
    EXPECT_EQ(f32(v.LastY), 15.0f);
    EXPECT_TRUE(boxes.Boxes().empty()) << ::testing::PrintToString(boxes.Texts());
    // Types 8-10 only record the station.
    Script("polls 5\ntext 0\nkey Enter\n");
    SetSpindleStation(v);
    EXPECT_EQ(i16(v.SpindleStation), 0);
    VhfFreeState();
    SetMachineDriver(kMachineVhf, nullptr);
}

// The one-path run of path 1 on the simulator: all its cut depths, then
// it ends before path 2 (no change to station 2, no pass of path 2).
TEST_F(JobRunTest, OnePathRunMillsAllPassesOfItsPath) {
    BoxRecorder boxes(kIdYes);
    TMachineJob job = Job(RunFixtureJob());
    StartOnePath(job, 0);
    Run(job);
    EXPECT_EQ(MachineErrorState, 0);
    for (f32 z : {2.0f, 3.0f, 4.0f}) {
        SCOPED_TRACE(z);
        const auto passes = PassesAt(z);
        ASSERT_EQ(passes.size(), 1u);
        ExpectContour(passes[0], kRunPath1, 10, 20);
    }
    EXPECT_EQ(i16(setup.SpindleStation), 1);
    for (const RunMove& m : Moves()) EXPECT_LT(m.x, 50 + 10 - 0.5f);
}

}  // namespace
}  // namespace quor::test
