// Relief milling in stages: the stage engines on a hemisphere, a steep ramp
// that the roughing stage reduces, and a bumpy picture-like relief keep
// every feed move on or above the exact heights of their cutter (numpy,
// tests/relief_workspace/oracles/exact_drop.py) and start their
// files with the tool's header; the letters a roughing stage does not mill;
// record 25 bounded on load; the dialogs' letter rules and tool check; the
// commands with their dialogs answered: the stage 3 arguments of 1757 with
// stage 1 on and off, a failed stage and an Esc at any poll of the run
// that leave nothing to export, a damaged relief refused before anything is
// deleted, the stage 3 defaults
// of 1787 kept after a cancel, and the guard of the output 9926.
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "../nc/Record14.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "platform/PascalFile.h"
#include "relief/LevelRoughing.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayerTestSupport.h"
#include "relief/ReliefTestFiles.h"
#include "relief_workspace/ReliefMilling.h"
#include "relief_workspace/ReliefMillingCommands.h"
#include "relief_workspace/ReliefMillingDialog.h"
#include "relief_workspace/ReliefMillingTestSupport.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "shell/PLayerFiles.h"
#include "support/Headless.h"
#include "support/MenuScript.h"
#include "support/OraclePython.h"
#include "support/Recorders.h"
#include "nc/DinIsoWriter.h"
#include "toolpath/CamFiles.h"
#include "toolpath/CamInput.h"
#include "toolpath/ToolTable.h"

namespace quor {
namespace {

using test::ReliefSpec;

constexpr i16 kFlatSlot = 1, kBallSlot = 2;
constexpr f32 kMillTolerance = 0.01f;

struct TMillRelief {
    const char* name;
    ReliefSpec spec;
    std::vector<i16> heights;
};

std::vector<i16> MillHemisphere(i32 rows, i32 cols) {
    std::vector<i16> v;
    for (i32 j = 0; j < rows; ++j)
        for (i32 k = 0; k < cols; ++k) {
            const f64 d2 = ((k - 19.6) * (k - 19.6) + (j - 17.3) * (j - 17.3)) / (13.0 * 13.0);
            v.push_back(i16(d2 < 1.0 ? std::lround(800.0 * std::sqrt(1.0 - d2)) : 0));
        }
    return v;
}

// One raw unit per column: with dz 0.05 mm and dx 0.05 mm a slope of 1.
std::vector<i16> MillRamp(i32 rows, i32 cols) {
    std::vector<i16> v;
    for (i32 j = 0; j < rows; ++j)
        for (i32 k = 0; k < cols; ++k) v.push_back(i16(k));
    return v;
}

// Grey-value bumps as a picture gives them: sums of waves, cut at 0.
std::vector<i16> MillBumps(i32 rows, i32 cols) {
    std::vector<i16> v;
    for (i32 j = 0; j < rows; ++j)
        for (i32 k = 0; k < cols; ++k) {
            const f64 z = 300 + 180 * std::sin(k * 0.31) * std::cos(j * 0.23) + 90 * std::sin((k + 2 * j) * 0.17);
            v.push_back(i16(std::lround(std::max(0.0, z))));
        }
    return v;
}

std::vector<TMillRelief> MillReliefs() {
    std::vector<TMillRelief> r;
    r.push_back({"hemisphere", ReliefSpec{.rows = 36, .columns = 40, .zmin = 0, .zmax = 800, .dx = 0.5f, .dy = 0.5f,
                                          .dz = 0.01f, .x0 = 12, .y0 = 7},
                 MillHemisphere(36, 40)});
    r.push_back({"ramp", ReliefSpec{.rows = 16, .columns = 1200, .zmin = 0, .zmax = 1199, .dx = 0.05f, .dy = 0.05f,
                                    .dz = 0.05f, .x0 = -3, .y0 = 2},
                 MillRamp(16, 1200)});
    r.push_back({"bumps", ReliefSpec{.rows = 50, .columns = 64, .zmin = 0, .zmax = 570, .dx = 0.25f, .dy = 0.25f,
                                     .dz = 0.01f, .x0 = 0, .y0 = 0},
                 MillBumps(50, 64)});
    for (TMillRelief& m : r) {
        i16 lo = 32767, hi = -32767;
        for (i16 h : m.heights) lo = std::min(lo, h), hi = std::max(hi, h);
        m.spec.zmin = lo;
        m.spec.zmax = hi;
    }
    return r;
}

std::string MillNum(f64 v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.9g", v);
    return b;
}

class ReliefMillingTest : public test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        // No ramps, no Z offset, the point tolerance of the paths.
        u8 r0[165] = {};
        ReadParamRecord(0, r0, 165);
        const f32 ramp = 90.0f, offset = 0.0f, tol = kMillTolerance;
        std::memcpy(r0 + 71, &ramp, 4);
        std::memcpy(r0 + 95, &offset, 4);
        std::memcpy(r0 + 99, &tol, 4);
        WriteParamRecord(0, r0, 165);
        test::PutMillTool(kFlatSlot, 3.0f, 0.0f);
        test::PutMillTool(kBallSlot, 0.0f, 1.0f);
        ReliefIoState = 0;
        CamError = 0;
    }
    void TearDown() override {
        ReliefIoState = 0;
        CamError = 0;
        faults::ClearFaults();
        HeadlessTest::TearDown();
    }
    static TToolRecord Tool(i16 slot) {
        TToolRecord t{};
        GetTool(t, slot);
        return t;
    }
    void WriteRelief(const TMillRelief& m) {
        WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(m.spec, m.heights));
        WriteAll(RunPath("relief.raw"), test::RawI16(m.heights));
    }
    // The stage file's first twelve records are the tool's header.
    void ExpectToolHeader(const std::vector<TVectorRecord>& recs, i32 layer, const TToolRecord& tool) {
        std::array<TVectorRecord, 13> head{};
        BuildLayerHeader(u16(layer), tool, head, kLayerHeaderValue);
        ASSERT_GE(recs.size(), 12u);
        EXPECT_EQ(std::memcmp(recs.data(), head.data(), 12 * sizeof(TVectorRecord)), 0);
    }
    // The stage file's feed moves (a move-to, then points) as canonical
    // calls in program Z (the relief's top at 0), judged by numpy against
    // the exact drop of the cutter over the grid
    // (tests/relief_workspace/oracles/exact_drop.py): "samples below worst
    // x y", below the samples deeper than the exact heights by more than
    // the path tolerance.
    std::string BelowExact(const TMillRelief& m, const std::string& pathFile, const TToolRecord& tool) {
        const std::vector<TVectorRecord> recs = ReadWholeFile(pathFile);
        std::ostringstream calls;
        int n = 0;
        for (std::size_t k = 12; k < recs.size(); ++k) {
            const TVectorRecord& r = recs[k];
            if (r.kind == 11) {
                calls << "STRAIGHT_TRAVERSE(" << MillNum(r.x) << ", " << MillNum(r.y) << ", 50)\n";
            } else if (r.kind == 12) {
                calls << "STRAIGHT_FEED(" << MillNum(r.x) << ", " << MillNum(r.y) << ", " << MillNum(-r.value) << ")\n";
                ++n;
            }
        }
        EXPECT_GT(n, 8) << pathFile;
        WriteAll(RunPath("calls.txt"), calls.str());
        const ReliefSpec& s = m.spec;
        const std::string cmd = test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
                                "/tests/relief_workspace/oracles/exact_drop.py' '" + RunPath("relief.raw") + "' " +
                                std::to_string(s.rows) + " " + std::to_string(s.columns) + " " + MillNum(s.dx) + " " +
                                MillNum(s.dy) + " " + MillNum(s.dz) + " " + MillNum(s.x0) + " " + MillNum(s.y0) + " " +
                                MillNum(f64(s.zmax) * f64(s.dz)) + " " + MillNum(tool.FrS) + " " + MillNum(tool.FWi) +
                                " " + MillNum(tool.FrK) + " " + MillNum(tool.SnR) + " '" + RunPath("calls.txt") +
                                "' 0 0 " + MillNum(kMillTolerance) + " 0.02 > '" + RunPath("below.txt") + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return ReadAll(RunPath("below.txt"));
    }
    static long BelowCount(const std::string& verdict) {
        std::istringstream in(verdict);
        long samples = 0, below = -1;
        in >> samples >> below;
        return below;
    }
    static void StageOne(char letter, bool reduce = true, i32 layers = 3) {
        TStageSettings set;
        LoadStageSettings(set);
        MillStageOne("RELAR0.TMR", kMillingBoundaryFile, Tool(kFlatSlot), 50.0f, reduce, false, 2, letter, 'A', 0.0f,
                     set.zOffset, set.rampAngle, layers, set.angle, 5.0f, 0.0f, set.offsets, set.tolerance);
    }
    static void StageThree(bool prePass, i32 layers) {
        TStageSettings set;
        LoadStageSettings(set);
        MillStageThree("RELAR0.TMR", kMillingBoundaryFile, Tool(kBallSlot), 25.0f, false, false, false, 2, prePass,
                       'B', 'A', 50.0f, set.zOffset, set.rampAngle, layers, set.angle, 5.0f, 0.0f, set.offsets,
                       set.tolerance);
    }
    // Record 25 with stage 1 (flat, B) and stage 3 (ball, B, 25 %).
    static void StoreStages(bool stageOne, i16 stage3Layers = 2, i16 prePass = 50) {
        TReliefStages st{};
        LoadReliefStages(st);
        st.stage[0].tool = stageOne ? kFlatSlot : -1;
        st.stage[0].letter = 'B';
        st.stage[0].stepPercent = 50;
        st.stage[0].layers = 2;
        st.stage[1].tool = -1;
        st.stage[2].tool = kBallSlot;
        st.stage[2].letter = 'B';
        st.stage[2].side = 'A';
        st.stage[2].stepPercent = 25;
        st.stage[2].prePass = prePass;
        st.stage[2].layers = stage3Layers;
        st.stage[1].switch27 = 0;
        st.stage[2].switch27 = 0;
        st.stage[2].pathAngle = 0;
        SaveReliefStages(st);
    }
};

// Each engine's file starts with its tool's header, and no point of a feed
// move lies below the exact heights of its own cutter over the relief (the
// ball of stage 3, the flat of stage 1, whatever copy the roughing ran
// on) by more than the path tolerance.
TEST_F(ReliefMillingTest, StagesKeepAboveTheExactHeightsOfTheirTool) {
    for (const TMillRelief& m : MillReliefs()) {
        SCOPED_TRACE(m.name);
        WriteRelief(m);
        StageThree(false, 1);
        ASSERT_EQ(ReliefIoState, 0);
        ExpectToolHeader(ReadWholeFile("PLayer0.TMP"), 0, Tool(kBallSlot));
        const std::string finish = BelowExact(m, "PLayer0.TMP", Tool(kBallSlot));
        EXPECT_EQ(BelowCount(finish), 0) << finish;

        StageOne('B');
        ASSERT_EQ(ReliefIoState, 0);
        ExpectToolHeader(ReadWholeFile("PLayer2.TMP"), 2, Tool(kFlatSlot));
        const std::string rough = BelowExact(m, "PLayer2.TMP", Tool(kFlatSlot));
        EXPECT_EQ(BelowCount(rough), 0) << rough;
        // The scratch reliefs of the stages are gone.
        EXPECT_FALSE(Exists(RunPath(kStageEnvelopeFile)));
        EXPECT_FALSE(Exists(RunPath(kStageCopyFile)));
    }
}

// Letters the roughing stages do not mill leave the tool header alone.
TEST_F(ReliefMillingTest, LettersWithoutRoughingLeaveTheHeaderOnly) {
    WriteRelief(MillReliefs()[0]);
    for (char c : {'J', 'S', 'X', 'y'}) {
        SCOPED_TRACE(std::string(1, c));
        EXPECT_FALSE(StageOneMillsLetter(c));
        StageOne(c);
        EXPECT_EQ(ReliefIoState, 0);
        EXPECT_EQ(ReadWholeFile("PLayer2.TMP").size(), 12u);
    }
    for (char c : {'A', 'B', 'I', 'K', 'R', 'T', 'W', 'Y', 'Z', 'a', 'b', 'q', 'r', 's', 'z'})
        EXPECT_TRUE(StageOneMillsLetter(c)) << c;
}

// Record 25 from the store is bounded as the dialogs bound their fields
// (the layers as the layer milling's, 1..1000).
TEST_F(ReliefMillingTest, StoredStagesAreBoundedOnLoad) {
    struct Case {
        i16 tool, step, prePass, layers;
        f32 angle, distance;
        char letter, side;
        i16 wantTool, wantStep, wantPrePass, wantLayers;
        f32 wantAngle, wantDistance;
        char wantLetter, wantSide;
    };
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    const Case cases[] = {
        {500, 0, -4, 0, nan, nan, 'B', 'A', -1, 1, 0, 1, 0, 5, 'B', 'A'},
        // Layer counts up to 1000 (the layer milling stores them) come back
        // as written.
        {-7, 3000, 1200, 1500, 45, 2, 'T', 'I', -1, 2000, 999, 1000, 45, 2, 'T', 'I'},
        {199, 50, 10, 500, 1e9f, 0.0f, '\x01', 'x', 199, 50, 10, 500, 0, 5, 'B', 'A'},
        {0, 1, 0, 1, -359, 1000, 'y', 'A', 0, 1, 0, 1, -359, 1000, 'y', 'A'},
    };
    for (const Case& c : cases) {
        TReliefStages st{};
        for (TReliefStage& s : st.stage) {
            s.tool = c.tool;
            s.stepPercent = c.step;
            s.prePass = c.prePass;
            s.layers = c.layers;
            s.pathAngle = c.angle;
            s.spiralDistance = c.distance;
            s.letter = c.letter;
            s.side = c.side;
        }
        WriteParamRecord(kReliefStagesRecord, &st, sizeof st);
        TReliefStages got{};
        LoadReliefStages(got);
        for (const TReliefStage& s : got.stage) {
            EXPECT_EQ(test::Val(s.tool), c.wantTool);
            EXPECT_EQ(test::Val(s.stepPercent), c.wantStep);
            EXPECT_EQ(test::Val(s.prePass), c.wantPrePass);
            EXPECT_EQ(test::Val(s.layers), c.wantLayers);
            EXPECT_FLOAT_EQ(test::Val(s.pathAngle), c.wantAngle);
            EXPECT_FLOAT_EQ(test::Val(s.spiralDistance), c.wantDistance);
            EXPECT_EQ(test::Val(s.letter), c.wantLetter);
            EXPECT_EQ(test::Val(s.side), c.wantSide);
        }
    }
    // The stored defaults of a new settings file are stages switched off.
    ResetParamsToDefaults();
    TReliefStages st{};
    LoadReliefStages(st);
    for (const TReliefStage& s : st.stage) EXPECT_EQ(test::Val(s.tool), -1);
    EXPECT_EQ(test::Val(st.stage[0].stepPercent), 50);
}

TEST_F(ReliefMillingTest, DialogLetterRulesAndToolCheck) {
    struct Letter {
        char in;
        bool boundary, blockY;
        char want;
    } letters[] = {
        {'R', true, false, 'A'}, {'A', false, false, 'R'}, {'z', false, false, 'R'}, {'D', true, false, 'D'},
        {'K', true, false, 'A'}, {'b', false, false, 'b'}, {'H', false, false, 'B'}, {'V', false, false, 'B'},
        {'y', true, true, 'y'},  {'y', true, false, 'A'}, {'J', false, false, 'B'}, {'U', true, false, 'U'},
    };
    for (const Letter& l : letters)
        EXPECT_EQ(NormaliseStageLetter(l.in, l.boundary, l.blockY), l.want) << l.in << " boundary " << l.boundary;

    auto tool = [](f32 frs, f32 frk) {
        TToolRecord t{};
        t.FrS = frs;
        t.FrK = frk;
        return t;
    };
    struct Set {
        i16 t1, t2, t3;
        f32 s1, s2, s3;
        bool ok;
    } sets[] = {
        {1, 2, 3, 4, 4, 4, true},    {1, 2, 3, 4, 5, 3, false},  {-1, 2, -1, 4, 4, 4, false},
        {1, -1, 3, 6, 0, 2, true},   {1, -1, 3, 2, 0, 6, false}, {1, -1, -1, 3, 0, 0, true},
        {-1, -1, 3, 0, 0, 1, true},  {-1, -1, 3, 0, 0, 0, false}, {1, -1, 3, 0, 0, 0, false},
        {1, 2, 3, 4, 0, 0, false},   {1, 2, -1, 4, 4, 0, false}, {-1, -1, -1, 1, 1, 1, false},
    };
    for (const Set& s : sets) {
        TReliefStages st{};
        st.stage[0].tool = s.t1;
        st.stage[1].tool = s.t2;
        st.stage[2].tool = s.t3;
        const std::array<TToolRecord, 3> tools = {tool(s.s1, 0), tool(0, s.s2), tool(s.s3 / 2, s.s3 / 2)};
        EXPECT_EQ(CheckStageTools(st, tools), s.ok) << s.t1 << " " << s.t2 << " " << s.t3 << " sizes " << s.s1 << " "
                                                    << s.s2 << " " << s.s3;
    }
    // Strategy y keeps the side, step-over and pre-pass rows out of reach.
    for (int row : {4, 5, 6}) EXPECT_FALSE(StageRowApplies(row, 'y', 'A', true, true)) << row;
    EXPECT_TRUE(StageRowApplies(4, 'R', 'A', false, false));
    EXPECT_FALSE(StageRowApplies(4, 'R', 'A', false, true));
    EXPECT_TRUE(StageRowApplies(6, 'B', 'A', false, false));
    EXPECT_FALSE(StageRowApplies(6, 'B', 'I', false, false));
    EXPECT_FALSE(StageRowApplies(6, 'B', 'A', true, false));
}

// 1757 hands stage 3 the pre-pass and its own layer count only when stage
// 1 is off: its file is what the engine makes with those arguments.
TEST_F(ReliefMillingTest, StageThreeOfTheThreeStageCommandFollowsStageOne) {
    WriteRelief(MillReliefs()[0]);
    for (bool stageOne : {false, true}) {
        SCOPED_TRACE(stageOne ? "stage 1 on" : "stage 1 off");
        StoreStages(stageOne, 3, 50);
        test::BoxRecorder boxes;
        Script("wait 100\nkey F1\n");
        ReliefStagedMilling();
        EXPECT_EQ(CamError, 0);
        EXPECT_TRUE(boxes.Boxes().empty()) << (boxes.Texts().empty() ? "" : boxes.Texts()[0]);
        const std::string made = ReadAll(RunPath("PLayer0.TMP"));
        EXPECT_EQ(Exists(RunPath("PLayer2.TMP")), stageOne);
        EXPECT_TRUE(StagePathsFromRelief());
        StageThree(!stageOne, stageOne ? 1 : 3);
        EXPECT_EQ(ReadAll(RunPath("PLayer0.TMP")), made);
    }
}

// A stage that fails leaves nothing 9926 would export: every stage file
// deleted, the mark clear, the failure reported; the later stages do not
// start. 9926 then answers that there is nothing.
TEST_F(ReliefMillingTest, AFailedStageLeavesNothingToExport) {
    WriteRelief(MillReliefs()[0]);
    StoreStages(true);
    SetMillingTopZ(1.0f);
    faults::FailOperation("PLayer2.TMP", 1, ENOSPC, faults::Op::Write, 1000);
    test::BoxRecorder boxes;
    Script("wait 100\nkey F1\n");
    ReliefStagedMilling();
    for (int n = 0; n <= 2; ++n) EXPECT_FALSE(Exists(RunPath("PLayer" + std::to_string(n) + ".TMP"))) << n;
    EXPECT_FALSE(StagePathsFromRelief());
    ASSERT_FALSE(boxes.Texts().empty());
    const std::string shown = boxes.Texts().back();
    EXPECT_TRUE(shown.find(MessageText(kMsgReliefWriteStopped, 39).substr(0, 10)) != std::string::npos ||
                shown.find(MessageText(kMsgReliefRefused, 39).substr(0, 10)) != std::string::npos)
        << shown;
    faults::ClearFaults();
    boxes.Clear();
    EXPECT_FALSE(ReliefPathOutput());
    ASSERT_FALSE(boxes.Texts().empty());
    EXPECT_NE(boxes.Texts()[0].find(MessageText(kMsgNothingThere, 39).substr(0, 10)), std::string::npos);
}

// Esc wherever the run polls it ends the whole run: the later stages do not
// start, every stage file is deleted and the paths are not marked as made
// from the relief, so 9926 has nothing to export. On the ramp stage 1 mills
// a reduced copy; the reduction breaks off at an Esc with no relief result,
// only CamError 1, and the run must stop on that as well.
TEST_F(ReliefMillingTest, EscAnywhereInTheRunLeavesNothingToExport) {
    static int polls, escAt;
    struct EscHook {
        bool (*keep)() = KernelSignals.escPressed;
        ~EscHook() { KernelSignals.escPressed = keep; }
    } hook;
    KernelSignals.escPressed = [] { return ++polls == escAt; };
    WriteRelief(MillReliefs()[1]);
    StoreStages(true);
    polls = 0;
    escAt = -1;
    Script("wait 100\nkey F1\n");
    ReliefStagedMilling();
    ASSERT_EQ(CamError, 0);
    ASSERT_TRUE(StagePathsFromRelief());
    const int total = polls;
    ASSERT_GT(total, 2);
    for (escAt = 1; escAt <= total; ++escAt) {
        SCOPED_TRACE("Esc at poll " + std::to_string(escAt) + " of " + std::to_string(total));
        SetMillingTopZ(1.0f);
        polls = 0;
        CamError = 0;
        test::BoxRecorder boxes;
        Script("wait 100\nkey F1\n");
        ReliefStagedMilling();
        EXPECT_NE(CamError, 0);
        for (int n = 0; n <= 2; ++n) EXPECT_FALSE(Exists(RunPath("PLayer" + std::to_string(n) + ".TMP"))) << n;
        ASSERT_FALSE(StagePathsFromRelief());
        boxes.Clear();
        EXPECT_FALSE(ReliefPathOutput());
        ASSERT_FALSE(boxes.Texts().empty());
        EXPECT_NE(boxes.Texts()[0].find(MessageText(kMsgNothingThere, 39).substr(0, 10)), std::string::npos);
    }
}

// A damaged working relief is refused before any stage file is deleted.
TEST_F(ReliefMillingTest, ADamagedReliefIsRefusedBeforeAnythingIsDeleted) {
    TMillRelief m = MillReliefs()[0];
    std::string bytes = test::ReliefFileBytes(m.spec, m.heights);
    bytes.resize(bytes.size() - 7);
    WriteAll(RunPath("RELAR0.TMR"), bytes);
    WriteAll(RunPath("PLayer0.TMP"), std::string(13 * 12, '\0'));
    StoreStages(true);
    test::BoxRecorder boxes;
    ReliefStagedMilling();
    EXPECT_EQ(ReadAll(RunPath("PLayer0.TMP")), std::string(13 * 12, '\0'));
    ASSERT_FALSE(boxes.Texts().empty());
    EXPECT_NE(boxes.Texts()[0].find("RELAR0.TMR"), std::string::npos) << boxes.Texts()[0];
}

// 1787 without a stage 3 tool stores the defaults before its dialog, and
// they stay when the dialog is cancelled; Esc leaves CamError 1 and no
// paths.
TEST_F(ReliefMillingTest, FinishingDefaultsStayAfterACancel) {
    WriteRelief(MillReliefs()[0]);
    Script("wait 100\nkey Esc\n");
    ReliefFinishingCommand();
    EXPECT_EQ(CamError, 1);
    TReliefStages st{};
    LoadReliefStages(st);
    EXPECT_EQ(test::Val(st.stage[2].tool), kStageToolMax);
    EXPECT_EQ(test::Val(st.stage[2].letter), 'b');
    EXPECT_EQ(test::Val(st.stage[2].stepPercent), 50);
    EXPECT_FLOAT_EQ(test::Val(st.stage[2].pathAngle), 45.0f);
    EXPECT_EQ(test::Val(st.stage[2].switch27), 1);
    EXPECT_FALSE(Exists(RunPath("PLayer0.TMP")));
    TToolRecord t = Tool(kStageToolMax);
    EXPECT_GT(t.FrS + t.FrK, 0.0f);
}

// The "Parameter" button of the three-stage dialog opens the options;
// confirmed, they clear stage 1's byte 27 and keep the switches they show,
// and the stages dialog comes back for its own OK. The path tolerance the
// options edit (record 0 at 99) is the one the engines read; the depth-pass
// letter at 103 beside it stays.
TEST_F(ReliefMillingTest, OptionsFromTheStagesDialog) {
    WriteRelief(MillReliefs()[0]);
    StoreStages(true);
    TReliefStages st{};
    LoadReliefStages(st);
    st.stage[0].switch27 = 1;
    st.stage[0].reduce = 1;
    st.stage[2].switch27 = 0;
    SaveReliefStages(st);
    std::array<TToolRecord, 3> tools{};
    // A click on "Parameter"; the options' last field typed, Enter past
    // it; OK in the stages dialog.
    std::string s = "wait 100\n" + test::TapCentre(StageDialogLayout(3).parameter) + "wait 200\n";
    for (int k = 0; k < 6; ++k) s += "key Tab\nwait 30\n";
    s += "key End\n";
    for (int k = 0; k < 10; ++k) s += "key Back\n";
    s += "text 0.05\nkey Enter\nwait 200\nkey F1\n";
    Script(s);
    EXPECT_EQ(ReliefStagesDialog(st, tools, 0), kStageDialogConfirmed);
    EXPECT_EQ(test::Val(st.stage[0].switch27), 0);
    EXPECT_EQ(test::Val(st.stage[0].reduce), 1);
    EXPECT_EQ(test::Val(st.stage[2].switch27), 0);
    EXPECT_EQ(test::Val(tools[2].FrK), 1.0f);
    TStageSettings set;
    LoadStageSettings(set);
    EXPECT_FLOAT_EQ(set.tolerance, 0.05f);
    u8 r0[165] = {};
    ReadParamRecord(0, r0, 165);
    EXPECT_EQ(r0[103], 'N');
    // The defaults' tolerance, not the letters after it.
    ResetParamsToDefaults();
    LoadStageSettings(set);
    EXPECT_FLOAT_EQ(set.tolerance, 0.001f);
}

// The strategy menus offer the letters of their boundary case (y only to
// the finishing dialog with a boundary), and the rows show the caption of
// the stored letter.
TEST_F(ReliefMillingTest, StrategyMenusOfferTheLettersOfTheirCase) {
    auto letters = [](bool boundary, bool lastStage, bool blockY) {
        std::string s;
        for (const TStrategyMenuEntry& e : StrategyMenuEntries(boundary, lastStage, blockY)) s += e.letter;
        return s;
    };
    EXPECT_EQ(letters(false, false, false), "RKLBbMNOPTC");
    EXPECT_EQ(letters(false, true, true), "RKLBbMNOPTC");
    EXPECT_EQ(letters(true, false, false), "AaZzDEFGQqU");
    EXPECT_EQ(letters(true, true, true), "AaZzDEFGQqUy");
    EXPECT_NE(StrategyMenuEntries(false, true, false)[0].caption, StrategyMenuEntries(false, false, false)[0].caption);
    // Every letter a menu offers keeps itself when the dialog opens again
    // (b too without a boundary), and has a caption of its own.
    for (bool boundary : {false, true})
        for (const TStrategyMenuEntry& e : StrategyMenuEntries(boundary, true, true)) {
            EXPECT_EQ(NormaliseStageLetter(e.letter, boundary, true), e.letter) << e.letter;
            EXPECT_FALSE(StrategyCaption(e.letter, true).empty()) << e.letter;
        }
    EXPECT_NE(StrategyCaption('R', true), StrategyCaption('R', false));
    TReliefStage s{};
    s.pathAngle = 12.5f;
    s.spiralDistance = 3.0f;
    const TStrategyMenuEntry angle{3776, "_AbraemWink", 'B', kAskPathAngle}, distance{2479, "_ReSpirRund", 'T', kAskDistance};
    EXPECT_NE(StrategyMenuCaption(angle, s).find(": 12.500\xB0"), std::string::npos) << StrategyMenuCaption(angle, s);
    EXPECT_NE(StrategyMenuCaption(distance, s).find(": 3.000mm"), std::string::npos);
}

// The single-stage dialog: Enter on the strategy row opens the icon menu,
// an entry chosen by keys stores its letter and asks its angle or distance
// in a stepper, and the selection goes on to the side row, where Enter
// opens the side menu. Esc in a menu changes nothing and does not cancel
// the dialog.
TEST_F(ReliefMillingTest, StrategyAndSideMenusSetTheStage) {
    WriteRelief(MillReliefs()[0]);
    const std::string away = "wait 200\nmove 10 " + std::to_string(ScreenHeight - 10) + "\nwait 60\n";
    // From the tool row past the profile to the strategy row.
    const std::string toStrategy = "wait 100\nkey Down\nwait 50\nkey Down\nwait 50\nkey Enter\n";
    auto entry = [&](int k) {
        std::string s = away;
        for (int i = 0; i < k; ++i) s += "key Down\nwait 20\n";
        return s + "key Enter\nwait 300\n";
    };
    struct Case {
        const char* name;
        u8 lastStage;
        std::string script;
        char letter, side;
        f32 angle, distance;
    } cases[] = {
        {"rows at an angle", 1, toStrategy + entry(4) + "text 30\nkey Enter\nwait 200\nkey F1\n", 'B', 'A', 30.0f,
         5.0f},
        {"spiral, then outside", 0,
         toStrategy + entry(10) + "text 2.5\nkey Enter\nwait 200\nkey Enter\n" + entry(2) + "wait 100\nkey F1\n", 'T',
         'I', 45.0f, 2.5f},
        {"menu closed", 0, toStrategy + away + "key Esc\nwait 200\nkey F1\n", 'R', 'A', 45.0f, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TReliefStages st{};
        LoadReliefStages(st);
        TReliefStage work{};
        ReliefStageThreeDefaults(work);
        work.tool = kBallSlot;
        work.letter = 'R';
        TToolRecord tool{};
        CamError = 0;
        Script(c.script);
        EXPECT_EQ(ReliefStageDialog(st, work, tool, 0, c.lastStage, kMsgFinishingTitle, 1787, 1), kStageDialogConfirmed);
        EXPECT_EQ(CamError, 0);
        EXPECT_EQ(test::Val(work.letter), c.letter);
        EXPECT_EQ(test::Val(work.side), c.side);
        EXPECT_FLOAT_EQ(test::Val(work.pathAngle), c.angle);
        EXPECT_FLOAT_EQ(test::Val(work.spiralDistance), c.distance);
        EXPECT_EQ(test::Val(tool.FrK), 1.0f);
    }
}

// The three-stage window by keys and clicks: PgDn and PgUp move between the
// stage columns (a stage without a tool keeps the selection in its first
// two rows), Enter goes on from a stage's last row to the next stage's tool
// and Up from a tool row back to the previous stage's pre-pass; the number
// rows show their help pictures; Tab in a tool row opens the tool table and
// the help button the command's help, and neither ends the dialog or
// leaves it cancelled. Each value typed lands in the stage and row the
// keys say.
TEST_F(ReliefMillingTest, StagesWindowKeysColumnsAndButtons) {
    WriteRelief(MillReliefs()[0]);
    StoreStages(true);
    TReliefStages st{};
    LoadReliefStages(st);
    st.stage[1].tool = -1;
    SaveReliefStages(st);
    const TStageDialogLayout l = StageDialogLayout(3);
    std::string s = "wait 100\npng stages-window.png\n";
    // Stage 3's step-over, past its profile, strategy and side rows.
    s += "key PgDn\nwait 50\npng stage-two.png\nkey PgDn\nwait 50\n";
    for (int k = 0; k < 4; ++k) s += "key Down\nwait 30\n";
    s += "wait 100\npng step-over-picture.png\ntext 30\nkey Enter\nwait 100\npng pre-pass-picture.png\nkey Enter\n";
    s += "wait 100\npng layers-picture.png\nkey Enter\nwait 50\n";
    // Back over the empty stage 2 (its profile row) to stage 1, down to its
    // layers; Enter goes on to stage 2's tool, Up back to stage 1's pre-pass.
    s += "key PgUp\nwait 50\nkey PgUp\nwait 50\n";
    for (int k = 0; k < 5; ++k) s += "key Down\nwait 30\n";
    s += "text 4\nkey Enter\nwait 50\nkey Up\nwait 50\ntext 7\nkey Enter\nwait 50\n";
    // Up to stage 1's tool; Tab: the tool table, left with Esc.
    for (int k = 0; k < 6; ++k) s += "key Up\nwait 30\n";
    s += "key Tab\nwait 300\npng tool-table.png\nkey Esc\nwait 300\n";
    // The help button, its window closed with Esc; OK.
    s += test::TapCentre(l.help) + "wait 300\npng help.png\nkey Esc\nwait 300\npng stages-after.png\nkey F1\n";
    Script(s);
    std::array<TToolRecord, 3> tools{};
    CamError = 0;
    EXPECT_EQ(ReliefStagesDialog(st, tools, 0), kStageDialogConfirmed);
    EXPECT_EQ(CamError, 0);
    EXPECT_EQ(test::Val(st.stage[2].stepPercent), 30);
    EXPECT_EQ(test::Val(st.stage[0].layers), 4);
    EXPECT_EQ(test::Val(st.stage[0].prePass), 7);
    EXPECT_EQ(test::Val(st.stage[0].tool), kFlatSlot);
    EXPECT_EQ(test::Val(st.stage[1].tool), -1);
    EXPECT_EQ(test::Val(tools[2].FrK), 1.0f);
}

// Each stage's caption stands whole over its column, in the English and in
// the German set (stage 2's is the longest).
TEST_F(ReliefMillingTest, StageCaptionsStandWhole) {
    for (const char* set : {"", "QUOR_DE.TX0"}) {
        SCOPED_TRACE(set);
        if (*set != 0) {
            sys::Close(MessageFile);
            sys::Assign(MessageFile, ProgramDir + set);
            sys::Reset(MessageFile, 1);
        }
        for (int k = 0; k < 3; ++k) {
            const std::string whole = MessageText(kMsgStageCaption[k], -39);
            ASSERT_GT(whole.size(), 10u);
            const TStageCaptionFit f = StageCaptionFit(k);
            EXPECT_EQ(f.text, whole) << k;
            EXPECT_GE(f.width, 4) << k;
        }
    }
    sys::Close(MessageFile);
    OpenMessageFile();
}

// The right column: the layer depth in mm and in per cent of the tool's
// size, and the step-over in mm; a stage without a tool or a tool without
// size gives 0 per cent and 0 mm.
TEST_F(ReliefMillingTest, RightColumnFigures) {
    const struct {
        i16 tool, layers, step;
        f32 frs, frk, range, depth, percent, stepMm;
    } cases[] = {
        {1, 2, 50, 6.0f, 0.0f, 5.0f, 2.5f, 2.5f / 6.0f * 100.0f, 3.0f},
        {2, 1, 25, 0.0f, 1.0f, 4.0f, 4.0f, 400.0f, 0.25f},
        {2, 4, 10, 0.0f, 0.0f, 4.0f, 1.0f, 0.0f, 0.0f},
        {-1, 3, 50, 6.0f, 0.0f, 3.0f, 1.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        TReliefStage s{};
        s.tool = c.tool;
        s.layers = c.layers;
        s.stepPercent = c.step;
        TToolRecord t{};
        t.FrS = c.frs;
        t.FrK = c.frk;
        const std::array<f32, 3> v = StageColumnFigures(s, t, c.range);
        EXPECT_NEAR(v[0], c.depth, 1e-4) << c.tool << " " << c.layers;
        EXPECT_NEAR(v[1], c.percent, 1e-3) << c.tool << " " << c.layers;
        EXPECT_NEAR(v[2], c.stepMm, 1e-4) << c.tool << " " << c.layers;
    }
}

// 9926 refuses paths a relief command did not make (message 1254).
TEST_F(ReliefMillingTest, OutputRefusesPathsNotMadeFromTheRelief) {
    WriteLayerHeader(Tool(kBallSlot), 0, PLayerFileName(0));
    std::vector<TVectorRecord> recs = ReadWholeFile(PLayerFileName(0));
    recs.push_back(MakeRecord(11, 1, 1, 0));
    recs.push_back(MakeRecord(12, 2, 1, 0.5f));
    std::string bytes(reinterpret_cast<const char*>(recs.data()), recs.size() * sizeof(TVectorRecord));
    WriteAll(RunPath(PLayerFileName(0)), bytes);
    ClearMillingMark();
    test::BoxRecorder boxes;
    EXPECT_FALSE(ReliefPathOutput());
    ASSERT_FALSE(boxes.Texts().empty());
    EXPECT_NE(boxes.Texts()[0].find(MessageText(kMsgPathsNotFromRelief, 39).substr(0, 10)), std::string::npos);
}

// The stage paths as 9926 gathers them, written in G-code (dialect 0), are
// read by LinuxCNC's interpreter without error; the Z span of its feed
// moves is the relief's height range with the top at 0, and below it as
// deep as the finishing ball sinks between four grid points of the floor
// (the exact heights of a cutter over the grid points).
TEST_F(ReliefMillingTest, StagePathsBecomeAProgramTheInterpreterReads) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    const TMillRelief m = MillReliefs()[0];
    WriteRelief(m);
    StoreStages(true);
    test::BoxRecorder boxes;
    Script("wait 100\nkey F1\n");
    ReliefStagedMilling();
    ASSERT_TRUE(StagePathsFromRelief());
    WriteLayersToFile(kCamInputFile, 2);
    TDinIsoSettings s = test::StoredRecord14();
    s.CurrentDialect = 0;
    s.NumberingMode = 1;
    test::StoreRecord14(s);
    WriteDinIsoProgram(kCamInputFile, "RELIEF.NC", "RELIEF", true, 0);
    const std::string program = ReadAll(RunPath("RELIEF.NC"));
    ASSERT_FALSE(program.empty());
    std::string calls;
    ASSERT_TRUE(test::InterpretWithRs274(RunDir(), program, "T1 P1 D6.0 Z0 ;flat\nT2 P2 D2.0 Z0 ;ball\n", calls))
        << ReadAll(RunPath("rs274.log"));
    const test::TFeedSpan span = test::FeedSpan(calls);
    EXPECT_GT(span.feeds, 100);
    const double range = f64(m.spec.zmax - m.spec.zmin) * f64(m.spec.dz);
    EXPECT_NEAR(span.hi, 0.0, 0.05) << program.substr(0, 2000);
    const TToolRecord ball = Tool(kBallSlot);
    EXPECT_LE(span.lo, -range + 0.05) << program.substr(0, 2000);
    EXPECT_GE(span.lo, -range - test::FloorSink(ball.FrS, ball.FrK, m.spec.dx, m.spec.dy) - 0.05) << program.substr(0, 2000);
}

}  // namespace
}  // namespace quor
