// The probing cycles: the angle turn, the centres from touch values and
// three points (degenerate ones refused), the automatic probing step against
// the ZRK simulator with a virtual workpiece (golden bytes, values out of
// their limits refused before anything moves), and the dialogs run from
// scripted input: the rectangle, the special rectangle, the boss and the
// bore measured to 0.002 mm, failures that never give a centre, the inside
// cycle entering the bore once and leaving it after a failure, touches and
// a start taught by jogging.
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
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/SystemBoxes.h"
#include "machine/ComPort.h"
#include "machine/JogPositionDialog.h"
#include "machine/MachineOps.h"
#include "machine/MachineReport.h"
#include "machine/ProbeCycleDialog.h"
#include "machine/ProbeCycles.h"
#include "machine/ZrkStatusPanel.h"
#include "support/Headless.h"
#include "support/MenuScript.h"
#include "support/Recorders.h"

namespace quor::test {
namespace {

std::string ProbeMsg(i16 n) { return MessageText(n, -kMessageTextLength); }

// ---- Kernel --------------------------------------------------------------------------

TEST(ProbeKernel, AngleTurnTable) {
    struct Case {
        f64 angle;
        char x, y;
        f64 turned;
        bool recognised;
    } const cases[] = {
        {0, 'X', 'Y', 0, true},      {90, 'X', 'Y', 90, true},   {180, 'X', 'Y', 180, true},
        // Both axes reversed turn by half a circle: 90 becomes -90, so the
        // probe moves towards the edge it is meant to touch.
        {270, 'X', 'Y', -90, true},  {0, 'x', 'y', 180, true},   {90, 'x', 'y', -90, true},
        {0, 'Y', 'X', 0, true},      {30, 'y', 'x', 30, true},   {-90, 'X', 'y', 90, true},
        {90, 'x', 'Y', 90, true},    {0, 'x', 'Y', -180, true},
        {90, 'Q', 'Y', 90, false},   {90, 'Y', '?', 0, false},   {720, 'X', 'Y', 0, true},
        {-540, 'X', 'Y', -180, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.angle) + " " + c.x + c.y);
        const TProbeAngle a = TurnProbeAngle(c.angle, c.x, c.y);
        EXPECT_NEAR(a.degrees, c.turned, 1e-9);
        EXPECT_EQ(a.recognised, c.recognised);
    }
    // Any value ends in bounded time; a non-finite one stays non-finite.
    EXPECT_LE(std::fabs(TurnProbeAngle(1e30, 'X', 'Y').degrees), 180.0);
    EXPECT_FALSE(std::isfinite(TurnProbeAngle(std::numeric_limits<f64>::quiet_NaN(), 'X', 'Y').degrees));
}

TEST(ProbeKernel, MoveValuesMustKeepTheirLimits) {
    const f32 nan = std::numeric_limits<f32>::quiet_NaN(), inf = std::numeric_limits<f32>::infinity();
    struct Case {
        const char* name;
        f32 travel, angle, x;
        bool valid;
    } const cases[] = {
        {"ordinary", 100, 30, 10, true},     {"zero travel", 0, 0, 0, true},      {"travel NaN", nan, 0, 0, false},
        {"travel -1", -1, 0, 0, false},      {"travel 1e9", 1e9f, 0, 0, false},   {"angle 1e30", 10, 1e30f, 0, false},
        {"angle 361", 10, 361, 0, false},    {"start X inf", 10, 0, inf, false},  {"start X 10001", 10, 0, 10001, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProbeMoveValuesValid(c.travel, c.angle, c.x, 0, 0), c.valid);
    }
}

TEST(ProbeKernel, RectangleCentresFromRealTouchesOnly) {
    TMachineSetup setup{};
    setup.AxisLetterY = 'Y';
    TProbeCycleState s = NewProbeCycleState(TProbeCycleKind::Rectangle);
    RectangleTouch(s, kProbePlusX, 5, 0, setup);
    RectangleTouch(s, kProbePlusX, 10, 0, setup);  // the newest +X counts
    EXPECT_FALSE(IsMeasured(s.centreX));
    RectangleTouch(s, kProbeMinusX, 50, 0, setup);
    EXPECT_FLOAT_EQ(s.centreX, 30.0f);
    EXPECT_FALSE(IsMeasured(s.centreY));
    // A failed -X leaves the direction unprobed and takes the centre away;
    // the +X touch stays.
    RectangleTouchFailed(s, kProbeMinusX, TProbeFailure::LimitPassed);
    EXPECT_FALSE(IsMeasured(s.centreX));
    EXPECT_EQ(s.probed, 1);
    EXPECT_EQ(s.failure, TProbeFailure::LimitPassed);
    RectangleTouch(s, kProbeMinusY, 0, 40, setup);
    RectangleTouch(s, kProbePlusY, 0, 20, setup);
    EXPECT_FLOAT_EQ(s.centreY, 30.0f);
    EXPECT_EQ(s.failure, TProbeFailure::None);

    // The special cycle: centre Y is the +Y edge moved by the offset.
    struct Case {
        char letterY;
        f32 centreY;
    } const special[] = {{'y', 5.0f}, {'x', 5.0f}, {'Y', 35.0f}, {'X', 35.0f}, {'Q', NotMeasured}};
    for (const Case& c : special) {
        SCOPED_TRACE(c.letterY);
        setup.AxisLetterY = c.letterY;
        setup.EdgeOffsetY = 15.0f;
        TProbeCycleState t = NewProbeCycleState(TProbeCycleKind::RectangleSpecial);
        RectangleTouch(t, kProbePlusY, 0, 20, setup);
        EXPECT_FLOAT_EQ(t.centreY, c.centreY);
        RectangleTouch(t, kProbeMinusY, 0, 99, setup);  // no -Y in this cycle
        EXPECT_FLOAT_EQ(t.centreY, c.centreY);
    }
}

TEST(ProbeKernel, CircleFromThreePoints) {
    struct Case {
        const char* name;
        TProbeCycleKind kind;
        std::array<f32, 6> p;  // x1, y1, x2, y2, x3, y3
        f32 tip;
        bool solved;
        f32 cx, cy, radius;
    } const cases[] = {
        {"outside", TProbeCycleKind::CircleOutside, {10, 0, 0, 10, -10, 0}, 2, true, 0, 0, 9},
        {"inside adds half the tip", TProbeCycleKind::CircleInside, {10, 0, 0, 10, -10, 0}, 2, true, 0, 0, 11},
        {"tip larger than the circle", TProbeCycleKind::CircleOutside, {10, 0, 0, 10, -10, 0}, 30, true, 0, 0, 0},
        {"collinear", TProbeCycleKind::CircleOutside, {0, 0, 5, 5, 10, 10}, 0, false, 0, 0, 0},
        {"coinciding", TProbeCycleKind::CircleOutside, {3, 3, 3, 3, 8, 1}, 0, false, 0, 0, 0},
        {"nearly flat", TProbeCycleKind::CircleInside, {0, 0, 50, 0.02f, 100, 0}, 0, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TProbeCycleState s = NewProbeCycleState(c.kind);
        CircleTouch(s, 1, c.p[0], c.p[1], c.tip);
        CircleTouch(s, 2, c.p[2], c.p[3], c.tip);
        EXPECT_FALSE(IsMeasured(s.centreX));  // two points: nothing yet
        EXPECT_FALSE(IsMeasured(s.radius));
        CircleTouch(s, 3, c.p[4], c.p[5], c.tip);
        EXPECT_EQ(IsMeasured(s.centreX), c.solved);
        EXPECT_EQ(IsMeasured(s.centreY), c.solved);
        if (c.solved) {
            EXPECT_NEAR(s.centreX, c.cx, 1e-4);
            EXPECT_NEAR(s.centreY, c.cy, 1e-4);
            EXPECT_NEAR(s.radius, c.radius, 1e-4);
        } else {
            EXPECT_EQ(s.failure, TProbeFailure::Degenerate);
            EXPECT_FALSE(IsMeasured(s.radius));
        }
        // A failed point takes the circle away again.
        CircleTouchFailed(s, 2, TProbeFailure::Escaped);
        EXPECT_FALSE(IsMeasured(s.centreX));
        EXPECT_EQ(s.probed, 5);
    }
}

// Values as a damaged setup record or a wild controller may give them: any
// bit pattern for the move values, points anywhere in a machine's reach.
// Nothing hangs or crashes; a refused move is refused for a reason; a
// circle is either solved with finite values or left NotMeasured.
TEST(ProbeKernel, FuzzedValuesStayContained) {
    const char* env = std::getenv("QUOR_PROBE_FUZZ_CASES");
    const int cases = env ? std::max(1, std::atoi(env)) : 400;
    std::mt19937 rng(11);
    auto anyFloat = [&] {
        const u32 bits = u32(rng());
        f32 v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    };
    std::uniform_real_distribution<f32> reach(-20000.0f, 20000.0f);
    for (int i = 0; i < cases; ++i) {
        const f32 travel = anyFloat(), angle = i % 3 ? anyFloat() : reach(rng), x = anyFloat();
        const bool valid = ProbeMoveValuesValid(travel, angle, x, 0, 0);
        if (valid) {
            EXPECT_TRUE(std::isfinite(travel) && travel >= 0 && travel <= kProbeTravelMax);
            const char letterX = "XYxyQ"[rng() % 5];
            const char letterY = "XYxyQ"[rng() % 5];
            const TProbeAngle a = TurnProbeAngle(angle, letterX, letterY);
            EXPECT_LE(std::fabs(a.degrees), 180.0);
        }
        TProbeCycleState s = NewProbeCycleState(i % 2 ? TProbeCycleKind::CircleInside : TProbeCycleKind::CircleOutside);
        for (i16 p = 1; p <= 3; ++p) {
            // Now and then a point repeated or on the line of the others.
            const f32 px = (rng() % 8 == 0) ? s.touchX[0] : reach(rng), py = (rng() % 8 == 0) ? s.touchY[0] : reach(rng);
            CircleTouch(s, p, px, py, std::fabs(reach(rng)) / 200.0f);
        }
        if (IsMeasured(s.centreX)) {
            EXPECT_TRUE(std::isfinite(s.centreX) && std::isfinite(s.centreY) && std::isfinite(s.radius));
            EXPECT_GE(s.radius, 0.0f);
        } else {
            EXPECT_FALSE(IsMeasured(s.radius));
        }
    }
}

// ---- Workpieces of the simulator (0.001 mm a step) ------------------------------------

constexpr f64 kProbeStep = 0.001;
ZrkSimWorkpiece ProbeBlock(f64 cx, f64 cy, f64 halfX, f64 halfY) {
    ZrkSimWorkpiece w;
    w.kind = ZrkSimWorkpiece::Block;
    w.x0 = (cx - halfX) / kProbeStep;
    w.x1 = (cx + halfX) / kProbeStep;
    w.y0 = (cy - halfY) / kProbeStep;
    w.y1 = (cy + halfY) / kProbeStep;
    w.topZ = 2000;
    return w;
}
ZrkSimWorkpiece ProbeRound(ZrkSimWorkpiece::Kind kind, f64 cx, f64 cy, f64 r) {
    ZrkSimWorkpiece w;
    w.kind = kind;
    w.cx = cx / kProbeStep;
    w.cy = cy / kProbeStep;
    w.r = r / kProbeStep;
    w.topZ = 2000;
    return w;
}

// The rectangle: centre (130, 70), edges off the step grid.
constexpr f64 kBlockX = 130.0, kBlockY = 70.0, kBlockHalfX = 29.8766, kBlockHalfY = 19.4321;
// The boss and the bore.
constexpr f64 kBossX = 60.4321, kBossY = 150.1234, kBossR = 15.5;
constexpr f64 kBoreX = 200.2468, kBoreY = 150.1357, kBoreR = 12.3456;

void ProbeSetupForSim(TMachineSetup& s) {
    for (int k = 0; k < 3; ++k) s.MmPerStep[k] = 0.001f;
    s.Travel[0] = 300;
    s.Travel[1] = 250;
    s.Travel[2] = 60;
    s.ZeroAtConnect = 'N';
    s.ProbeTravel = 30;
    s.ProbeTipDiameter = 0;
    s.AutoProbing = 'J';
    s.AxisLetterX = 'X';
    s.AxisLetterY = 'Y';
    s.RectStart[0] = TProbeStart{95, 70, 5};
    s.RectStart[1] = TProbeStart{130, 45, 5};
    s.RectStart[2] = TProbeStart{165, 70, 5};
    s.RectStart[3] = TProbeStart{130, 95, 5};
    const f64 angles[3] = {30, 150, -90};
    for (int p = 0; p < 3; ++p) {
        const f64 a = angles[p] * 3.14159265358979323846 / 180.0;
        s.CircleStart[p] = TCircleStart{f32(kBossX - (kBossR + 8) * std::cos(a)), f32(kBossY - (kBossR + 8) * std::sin(a)),
                                        5, f32(angles[p])};
    }
    s.InnerStart = TProbeStart{199, 151, 5};
}

// ---- The automatic step on the simulator -----------------------------------------------

class ProbeStepTest : public ZrkTest {
protected:
    void SetUp() override {
        ZrkTest::SetUp();
        ProbeSetupForSim(setup);
        sim.AddWorkpiece(ProbeBlock(kBlockX, kBlockY, kBlockHalfX, kBlockHalfY));
    }
};

TEST_F(ProbeStepTest, OneEdgeTouchedWithGoldenBytes) {
    f32 x = 0, y = 0;
    TProbeFailure why = TProbeFailure::Refused;
    ASSERT_TRUE(AutoProbeStep(0, setup, x, y, 30, 0, 5, 70, 95, why));
    EXPECT_EQ(why, TProbeFailure::None);
    EXPECT_NEAR(x, kBlockX - kBlockHalfX, 0.0011);
    EXPECT_NEAR(y, 70.0, 1e-4);
    AwaitDisconnect();
    EXPECT_EQ(sim.Position(), (std::array<i32, 3>{95000, 70000, 0}));  // back over the start at Z 0
    ExpectGolden(peer.Received(), "machine/zrk_probe_edge.bin");
}

TEST_F(ProbeStepTest, BadValuesAndLettersMoveNothing) {
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    struct Case {
        const char* name;
        f32 travel, angle, startX;
    } const cases[] = {{"travel NaN", nan, 0, 95}, {"travel -1", -1, 0, 95}, {"travel 1e9", 1e9f, 0, 95},
                       {"angle 1e30", 30, 1e30f, 95}, {"start X NaN", 30, 0, nan}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f32 x = 1, y = 2;
        TProbeFailure why = TProbeFailure::None;
        EXPECT_FALSE(AutoProbeStep(0, setup, x, y, c.travel, c.angle, 5, 70, c.startX, why));
        EXPECT_EQ(why, TProbeFailure::Refused);
        EXPECT_EQ(y, 70.0f);
    }
    // Unknown axis letters ask first; no moves nothing.
    setup.AxisLetterX = 'Q';
    {
        BoxRecorder boxes(kIdNo);
        f32 x = 0, y = 0;
        TProbeFailure why = TProbeFailure::None;
        EXPECT_FALSE(AutoProbeStep(0, setup, x, y, 30, 0, 5, 70, 95, why));
        EXPECT_EQ(why, TProbeFailure::Declined);
        ASSERT_EQ(boxes.Texts().size(), 1u);
        EXPECT_EQ(boxes.Texts()[0], ProbeMsg(kMsgProbeLettersQuestion) + "\r\n" + ProbeMsg(kMsgProbeContinue));
    }
    EXPECT_TRUE(peer.Received().empty());
    // Yes probes with the angle the known letter turned (here unchanged).
    BoxRecorder yes(kIdYes);
    f32 x = 0, y = 0;
    TProbeFailure why = TProbeFailure::None;
    EXPECT_TRUE(AutoProbeStep(0, setup, x, y, 30, 0, 5, 70, 95, why));
    EXPECT_NEAR(x, kBlockX - kBlockHalfX, 0.0011);
    AwaitDisconnect();
}

// A controller that falls silent in the middle of the search: the named
// error, no touch, no command left half sent, the machine error reported
// and cleared so the next step can connect.
TEST_F(ProbeStepTest, SilentControllerGivesTheInterfaceError) {
    BoxRecorder boxes;
    ComTimeoutGrace = 300;
    sim.SilenceAfterCommands(40);
    f32 x = 0, y = 0;
    TProbeFailure why = TProbeFailure::None;
    EXPECT_FALSE(AutoProbeStep(0, setup, x, y, 30, 0, 5, 70, 95, why));
    EXPECT_EQ(why, TProbeFailure::MachineFault);
    EXPECT_EQ(x, 95.0f);
    EXPECT_EQ(MachineErrorState, 0);
    ASSERT_FALSE(boxes.Texts().empty());
    EXPECT_NE(boxes.Texts().back().find(MessageText(835, -kMessageTextLength)), std::string::npos);
    AwaitDisconnect();  // the safe end still reaches the controller
    EXPECT_FALSE(sim.InCommand());
    EXPECT_EQ(ProbeFailureText(why), ProbeMsg(kMsgZrkProbeFault));
}

// ---- The dialogs on the simulator ------------------------------------------------------

// After a probing run: its virtual time grows with the real latency of the
// controller's answers, so the next event waits long enough for any load
// (an idle wait costs nothing).
const std::string kAfterProbe = "wait 600000\n";

class ProbeDialogTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        f = ProbeDialogFrame();
        savedScreen_ = ZrkScreen;
        WireZrkScreen();
        peer.MapPort(kPeerPort);
        peer.PauseAfterCatchUp();
        sim.Attach(peer);
        SetMachineDriver(kMachineZrk, &ZrkDriver());
        setup = ZrkTestSetup();
        ProbeSetupForSim(setup);
        WriteMachineSetup(setup);
        sim.AddWorkpiece(ProbeBlock(kBlockX, kBlockY, kBlockHalfX, kBlockHalfY));
        sim.AddWorkpiece(ProbeRound(ZrkSimWorkpiece::Boss, kBossX, kBossY, kBossR));
        MachineErrorState = 0;
        CamError = 0;
    }
    void TearDown() override {
        peer.SetResponder(nullptr);
        ZrkFreeState();
        CloseComPort();
        SetMachineDriver(kMachineZrk, nullptr);
        ZrkScreen = savedScreen_;
        MachineErrorState = 0;
        ComTimeoutGrace = 250;
        HeadlessTest::TearDown();
    }
    std::string Tap(TProbeCycleKind kind, int record) const {
        return MoveTap((ProbeDialogRecord(f, kind, record).left + ProbeDialogRecord(f, kind, record).right) / 2,
                       (ProbeDialogRecord(f, kind, record).top + ProbeDialogRecord(f, kind, record).bottom) / 2);
    }
    // Select a direction and probe it; the run takes virtual time.
    std::string ProbeDirection(TProbeCycleKind kind, int d) const {
        return Tap(kind, kProbeRecordFirstSquare + d - 1) + Tap(kind, kProbeRecordProbe) + kAfterProbe;
    }
    TProbeCycleState Run(TProbeCycleKind kind, const std::string& script) {
        Script(script);
        return ProbeCycleFrame(kind, setup, cx, cy);
    }
    // Waits (bounded) until the controller has every connection's end of
    // transmission and no command half received.
    void AwaitSimIdle() {
        for (int i = 0; i < 300; ++i) {
            const auto c = sim.Commands();
            const auto u = std::count(c.begin(), c.end(), "U"), t = std::count(c.begin(), c.end(), "T");
            if (u == t && !sim.InCommand()) return;
            peer.AwaitReceived(peer.Received().size() + 1, 10);
        }
    }
    // Sim positions between the first and the last probing input query.
    std::vector<std::array<i32, 3>> TraceBetweenQueries() const {
        const auto commands = sim.Commands();
        const auto trace = sim.PositionTrace();
        std::size_t first = commands.size(), last = 0;
        for (std::size_t i = 0; i < commands.size(); ++i)
            if (commands[i] == "in") {
                first = std::min(first, i);
                last = i;
            }
        std::vector<std::array<i32, 3>> out;
        for (std::size_t i = first; i <= last && i < trace.size(); ++i) out.push_back(trace[i]);
        return out;
    }

    TProbeDialogFrame f;
    PtyPeer peer;
    ZrkSim sim;
    TMachineSetup setup;
    f32 cx = 0, cy = 0;

private:
    TZrkScreen savedScreen_;
};

TEST_F(ProbeDialogTest, RectangleFromFourEdges) {
    BoxRecorder boxes;
    const auto k = TProbeCycleKind::Rectangle;
    std::string script;
    for (int d = 1; d <= 4; ++d) script += ProbeDirection(k, d);
    script += "png " + RunPath("rectangle.png") + "\n" + Tap(k, kProbeRecordAccept) + "wait 200\n";
    const TProbeCycleState s = Run(k, script);
    EXPECT_EQ(s.probed, 15);
    EXPECT_NEAR(cx, kBlockX, 0.002);
    EXPECT_NEAR(cy, kBlockY, 0.002);
    EXPECT_NEAR(s.TouchMinusX, kBlockX + kBlockHalfX, 0.0011);
    EXPECT_NEAR(s.TouchMinusY, kBlockY + kBlockHalfY, 0.0011);
    ASSERT_FALSE(boxes.Texts().empty());
    EXPECT_EQ(boxes.Texts().back(), ProbeMsg(kMsgProbeGaveXY));
    EXPECT_TRUE(Exists(RunPath("rectangle.png")));
}

TEST_F(ProbeDialogTest, SpecialRectangleGivesXAndTheOffsetEdge) {
    BoxRecorder boxes;
    setup.EdgeOffsetY = 15.0f;
    const auto k = TProbeCycleKind::RectangleSpecial;
    std::string script;
    for (int d = 1; d <= 3; ++d) script += ProbeDirection(k, d);
    script += Tap(k, kProbeRecordAccept) + "wait 200\n";
    Run(k, script);
    EXPECT_NEAR(cx, kBlockX, 0.002);
    EXPECT_NEAR(cy, kBlockY - kBlockHalfY + 15.0, 0.002);
}

TEST_F(ProbeDialogTest, BossFromThreePoints) {
    BoxRecorder boxes;
    const auto k = TProbeCycleKind::CircleOutside;
    std::string script;
    for (int p = 1; p <= 3; ++p) script += ProbeDirection(k, p);
    script += Tap(k, kProbeRecordAccept) + "wait 200\n";
    const TProbeCycleState s = Run(k, script);
    EXPECT_NEAR(cx, kBossX, 0.002);
    EXPECT_NEAR(cy, kBossY, 0.002);
    EXPECT_NEAR(s.radius, kBossR, 0.002);
}

// The bore in one series: into the bore once at the start, out after the
// third point, and the centre to 0.002 mm.
TEST_F(ProbeDialogTest, BoreFromOneSeriesEnteringOnce) {
    BoxRecorder boxes;
    sim.ClearWorkpieces();
    sim.AddWorkpiece(ProbeRound(ZrkSimWorkpiece::Bore, kBoreX, kBoreY, kBoreR));
    const auto k = TProbeCycleKind::CircleInside;
    const std::string script = Tap(k, kProbeRecordProbe) + kAfterProbe + "png " + RunPath("bore.png") + "\n" +
                               Tap(k, kProbeRecordAccept) + "wait 200\n";
    const TProbeCycleState s = Run(k, script);
    AwaitSimIdle();
    EXPECT_EQ(s.probed, 7);
    EXPECT_NEAR(cx, kBoreX, 0.002);
    EXPECT_NEAR(cy, kBoreY, 0.002);
    EXPECT_NEAR(s.radius, kBoreR, 0.002);
    const auto between = TraceBetweenQueries();
    ASSERT_FALSE(between.empty());
    for (const auto& p : between) EXPECT_EQ(p[2], 5000);  // never up at Z 0 between the points
    if (HasFailure()) {
        const auto c = sim.Commands();
        const auto t = sim.PositionTrace();
        for (const auto& b : boxes.Texts()) std::printf("box: %s\n", b.c_str());
    }
    EXPECT_EQ(sim.Position()[2], 0);
    EXPECT_TRUE(Exists(RunPath("bore.png")));
}

// Point 2 finds no wall within the travel: the series stops, the probe
// leaves the bore to Z 0, point 3 is never searched and nothing comes back.
TEST_F(ProbeDialogTest, BoreSeriesStopsAndRetractsAfterAFailure) {
    BoxRecorder boxes;
    sim.ClearWorkpieces();
    // Off-centre: 2.2 mm to the wall at 30 degrees, 7.4 mm at 150 degrees.
    sim.AddWorkpiece(ProbeRound(ZrkSimWorkpiece::Bore, 196.0, 151.0, 5.0));
    setup.InnerStart = TProbeStart{199, 151, 5};
    setup.ProbeTravel = 5;
    const auto k = TProbeCycleKind::CircleInside;
    const std::string script =
        Tap(k, kProbeRecordProbe) + kAfterProbe + Tap(k, kProbeRecordAccept) + "wait 200\n";
    const TProbeCycleState s = Run(k, script);
    AwaitSimIdle();
    EXPECT_EQ(s.probed, 1);
    EXPECT_EQ(s.failure, TProbeFailure::LimitPassed);
    EXPECT_FALSE(IsMeasured(cx));
    EXPECT_FALSE(IsMeasured(cy));
    EXPECT_EQ(sim.Position()[2], 0);
    // Point 3 points to -90 degrees: nothing went below the start's Y once
    // the search began.
    const auto commands = sim.Commands();
    const auto trace = sim.PositionTrace();
    const std::size_t first = std::size_t(std::find(commands.begin(), commands.end(), "in") - commands.begin());
    ASSERT_LT(first, trace.size());
    for (std::size_t i = first; i < trace.size(); ++i) EXPECT_GE(trace[i][1], 151000) << i;
    EXPECT_EQ(boxes.Texts().back(), ProbeMsg(kMsgProbeNothingFirst) + "\r\n" + ProbeMsg(kMsgProbeNothingSecond));
}

// The frame's close button asks first (no keeps the dialog); its OK button
// accepts like the accept button: X alone here.
TEST_F(ProbeDialogTest, FrameButtonsAskAndAccept) {
    BoxRecorder boxes(kIdNo);
    const auto k = TProbeCycleKind::Rectangle;
    std::string script = ProbeDirection(k, 1) + ProbeDirection(k, 3);
    script += Tap(k, kProbeRecordFrameClose) + "wait 200\n";
    // The right button in a field asks the same question instead of ending.
    script += ScriptClick(f.left + 100, f.bottom - 8, "right") + "wait 200\n";
    script += Tap(k, kProbeRecordFrameOk) + "wait 200\n";
    Run(k, script);
    EXPECT_NEAR(cx, kBlockX, 0.002);
    EXPECT_FALSE(IsMeasured(cy));
    const auto texts = boxes.Texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], ProbeMsg(kMsgProbeAbortQuestion));
    EXPECT_EQ(texts[1], ProbeMsg(kMsgProbeAbortQuestion));
    EXPECT_EQ(texts[2], ProbeMsg(kMsgProbeGaveX));
}

// No material within the travel: the direction stays unprobed, the status
// says why, and accepting hands nothing back.
TEST_F(ProbeDialogTest, NoMaterialWithinTheTravel) {
    BoxRecorder boxes;
    setup.ProbeTravel = 3;
    const auto k = TProbeCycleKind::Rectangle;
    const TProbeCycleState s =
        Run(k, ProbeDirection(k, 1) + Tap(k, kProbeRecordAccept) + "wait 200\n");
    AwaitSimIdle();
    EXPECT_EQ(s.probed, 0);
    EXPECT_EQ(s.failure, TProbeFailure::LimitPassed);
    EXPECT_EQ(ProbeFailureText(s.failure), ProbeMsg(kMsgZrkProbeLimit));
    EXPECT_FALSE(IsMeasured(cx));
    EXPECT_FALSE(IsMeasured(cy));
    EXPECT_EQ(sim.Position()[2], 0);
}

// Two good X touches, then -X again from a start typed far away, with Esc
// during that long search: the centre formed before is gone and nothing is
// handed back.
TEST_F(ProbeDialogTest, EscDuringTheSearchTakesTheCentreAway) {
    BoxRecorder boxes(kIdYes);
    setup.ProbeTravel = 60;
    const auto k = TProbeCycleKind::Rectangle;
    std::string script = ProbeDirection(k, 1) + ProbeDirection(k, 3);
    script += "text 200\nkey Enter\nwait 100\n";  // start X of -X
    script += Tap(k, kProbeRecordProbe) + "wait 5\nkey Esc\n" + kAfterProbe;
    script += Tap(k, kProbeRecordAccept) + "wait 200\n";
    const TProbeCycleState s = Run(k, script);
    EXPECT_EQ(s.probed, 1);
    EXPECT_EQ(s.failure, TProbeFailure::Escaped);
    EXPECT_FALSE(IsMeasured(cx));
    AwaitSimIdle();  // the safe end may still be on its way
    EXPECT_FALSE(sim.InCommand());  // stopped between whole commands
    const TProbeStart typed = setup.RectStart[2];
    EXPECT_FLOAT_EQ(typed.X, 200.0f);
}

// The line dropped during a move: the interface message, the transport
// error reported once, the port closed (nothing more can go out), unprobed
// and no centre.
TEST_F(ProbeDialogTest, LineDroppedDuringAMove) {
    BoxRecorder boxes;
    ComTimeoutGrace = 300;
    sim.HangUpAfter(90);  // in the middle of the search
    const auto k = TProbeCycleKind::Rectangle;
    const TProbeCycleState s =
        Run(k, ProbeDirection(k, 1) + kAfterProbe + Tap(k, kProbeRecordAccept) + "wait 200\n");
    EXPECT_EQ(s.probed, 0);
    EXPECT_EQ(s.failure, TProbeFailure::MachineFault);
    EXPECT_EQ(ProbeFailureText(s.failure), ProbeMsg(kMsgZrkProbeFault));
    EXPECT_FALSE(IsMeasured(cx));
    EXPECT_FALSE(ComPortIsOpen());
    int transport = 0;
    for (const auto& t : boxes.Texts()) transport += t.find(MessageText(835, -kMessageTextLength)) != std::string::npos;
    EXPECT_EQ(transport, 1);
}

// Jogging instead of the automatic step: the information, the jog dialog
// driven by keys, confirmed with E; Esc in the jog dialog takes nothing.
TEST_F(ProbeDialogTest, TouchesByJoggingAndAStartTaught) {
    BoxRecorder boxes(kIdYes);
    setup.AutoProbing = 'N';
    setup.RectStart[0] = TProbeStart{10, 20, 0};
    setup.RectStart[2] = TProbeStart{50, 20, 0};
    const auto k = TProbeCycleKind::Rectangle;
    // Jog keys: right once, up twice from the start, take X, Y, Z, confirm.
    const std::string jog = "wait 20000\nkey Right\nkey Up\nkey Up\nkey X\nkey Y\nkey Z\nwait 100\nkey E\n" + kAfterProbe;
    std::string script = Tap(k, kProbeRecordProbe) + jog;                        // +X
    script += Tap(k, kProbeRecordFirstSquare + 2) + Tap(k, kProbeRecordProbe) + jog;  // -X
    // -Y jogged, but left with Esc: nothing taken, -Y stays unprobed.
    script += Tap(k, kProbeRecordFirstSquare + 3) + Tap(k, kProbeRecordProbe) + "wait 20000\nkey Esc\n" + kAfterProbe;
    // F2 on start X of -Y teaches its start.
    script += "key F2\n" + jog;
    script += Tap(k, kProbeRecordAccept) + "wait 200\n";
    const TProbeCycleState s = Run(k, script);
    EXPECT_EQ(s.probed, 5);
    EXPECT_EQ(s.failure, TProbeFailure::JogCancelled);
    const f32 step = s.TouchPlusX - 10.0f;
    EXPECT_GT(step, 0.0f);
    EXPECT_FLOAT_EQ(s.TouchMinusX, 50.0f + step);
    EXPECT_FLOAT_EQ(cx, 30.0f + step);
    EXPECT_FALSE(IsMeasured(cy));  // X alone handed back
    const TProbeStart taught = setup.RectStart[3];
    EXPECT_FLOAT_EQ(taught.X, 130.0f + step);
    EXPECT_FLOAT_EQ(taught.Y, 95.0f + 2 * step);
    EXPECT_FLOAT_EQ(taught.Z, 0.0f);
    const auto texts = boxes.Texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), ProbeMsg(kMsgProbeAutoFirst) + "\r\n" + ProbeMsg(kMsgProbeAutoFirst + 1) + "\r\n" +
                                 ProbeMsg(kMsgProbeAutoFirst + 2));
    EXPECT_EQ(texts.back(), ProbeMsg(kMsgProbeGaveX));
}

// Field 8 of the special cycle is reached only while +Y is selected; a
// left click outside every record only clears the pending key.
TEST_F(ProbeDialogTest, SpecialOffsetFieldOnlyForPlusY) {
    BoxRecorder boxes;
    const auto k = TProbeCycleKind::RectangleSpecial;
    // +X selected: Down from travel stays on travel; 7 typed there.
    const std::string fiveDowns = "key Down\nwait 50\nkey Down\nwait 50\nkey Down\nwait 50\nkey Down\nwait 50\nkey Down\nwait 50\n";
    std::string script = fiveDowns + "text 7\nkey Enter\nwait 50\n";
    // +Y selected: Down from travel reaches the offset; 12.5 typed there.
    script += Tap(k, kProbeRecordFirstSquare + 1);
    script += fiveDowns + "text 12.5\nkey Enter\nwait 50\n";
    script += MoveTap(f.left + 200, f.bottom - 8) + "key Esc\nwait 100\n";
    Run(k, script);
    EXPECT_FLOAT_EQ(setup.ProbeTravel, 7.0f);
    EXPECT_FLOAT_EQ(setup.EdgeOffsetY, 12.5f);
    EXPECT_FALSE(IsMeasured(cx));
}

}  // namespace
}  // namespace quor::test
