// The stamp run and the deep cut on real shapes: the retry table and the
// tries a failing builder makes, the finishing and widest entries, the
// corner-radius notice once per try, the deep cut's level paths and
// clearing checked against shapely, and the auto-sequence keywords on a
// drawing layer whose work layers export to a program rs274 reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "exchange/ExchangeArgv.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "nc/DinIsoJob.h"
#include "nc/DinIsoWriter.h"
#include "pictures/stamp/DeepCut.h"
#include "pictures/stamp/StampEngraving.h"
#include "pictures/stamp/StampTestSupport.h"
#include "shell/AutoSequence.h"
#include "shell/ShellToolServices.h"
#include "support/Fixture.h"
#include "support/OraclePython.h"
#include "support/Recorders.h"
#include "toolpath/CamInput.h"
#include "toolpath/CorrFiles.h"

namespace quor::test {
namespace {

std::vector<std::string> gStampInfoLines;
void StampRecordInfoLine(int n, std::string_view text, int, int) {
    if (n > 0) gStampInfoLines.emplace_back(text);
}

class StampJobs : public RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        CamError = 0;
        CorrIoState = 0;
        gStampInfoLines.clear();
        KernelSignals.infoLine = StampRecordInfoLine;
    }
    void TearDown() override {
        KernelSignals.infoLine = nullptr;
        RunDirTest::TearDown();
    }
    std::string Oracle(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {OraclePython(),
                                         std::string(QUOR_SOURCE_DIR) + "/tests/pictures/stamp/stamp_oracle.py"};
        argv.insert(argv.end(), args.begin(), args.end());
        const ArgvResult r = RunArgv(argv);
        return r.out + r.err;
    }
    // Runs rs274 on the work layers exported in dialect 0; the lowest Z.
    f64 ExportedLowestZ(const std::string& name) {
        WriteLayersToFile("VekAR1.TMP", u16(TextLayerLastFlag() + 1));
        WriteDinIsoProgram("VekAR1.TMP", RunPath(name + ".NC"), name, true, 0);
        const std::string program = ReadAll(RunPath(name + ".NC"));
        EXPECT_FALSE(program.empty());
        std::string calls;
        EXPECT_TRUE(InterpretWithRs274(RunDir(), program, "T1 P1 D0.2 Z0 ;stamp\nT2 P2 D1.0 Z0 ;cutter\n", calls))
            << program.substr(0, 1500) << ReadAll(RunPath("rs274.log"));
        f64 lowest = 0;
        for (const TCanonMove& m : CanonMoves(calls)) lowest = std::min(lowest, m.to.z);
        return lowest;
    }
};

TEST(StampRetry, TheTableSoftensTheSettings) {
    TPathParams p{};
    const struct {
        i32 k;
        u8 thinning;
        f32 overlap, a0, a4;
    } rows[] = {{1, 2, 10, 15, 15}, {2, 1, 10, 25, 25}, {3, 1, 12, 18, 20}, {4, 1, 10, 12, 12}};
    for (const auto& r : rows) {
        ApplyStampRetry(p, r.k);
        EXPECT_EQ(p.PN, r.thinning) << r.k;
        EXPECT_FLOAT_EQ(p.ÜO, r.overlap) << r.k;
        EXPECT_FLOAT_EQ(p.A2, r.a0) << r.k;
        EXPECT_FLOAT_EQ(p.A3, r.a4) << r.k;
    }
}

TEST(StampEntries, TheOnlyToolIsFinishingAndWidest) {
    TStampTools tools;
    for (TStampTool& t : tools) t = EmptyCorrectionToolRow();
    tools[0].slot = 7;
    tools[0].effectiveWidth = 0.4f;
    TStampJob job = StampJobOf(tools, 0.1f);
    EXPECT_EQ(job.finishing, 0);
    EXPECT_EQ(job.widestSlot, 7);
    EXPECT_FLOAT_EQ(job.offsetWidth, 0.5f);
    tools[3].slot = 9;
    tools[3].effectiveWidth = 0.2f;
    tools[1].slot = 8;
    tools[1].effectiveWidth = 1.5f;
    job = StampJobOf(tools, 0.0f);
    EXPECT_EQ(job.finishing, 3);
    EXPECT_EQ(job.widestSlot, 8);
}

// Record 17's slots outside -1..199 read as no tool.
TEST_F(StampJobs, SlotsOutsideTheTableAreNoTool) {
    TCorrectionSettings s = DefaultCorrectionSettings();
    s.rows[0].slot = 200;
    s.rows[1].slot = 32767;
    s.rows[2].slot = -7;
    TStampTools tools;
    BuildStampTools(s, tools);
    for (int i = 0; i < 3; ++i) {
        const i16 slot = tools[i].slot;
        EXPECT_EQ(slot, -1) << i;
    }
}

// A slot narrower than the tool, engraved as one group (grouping mode 0):
// every try fails, exactly three tries are made (the second and third
// announced), the corner-radius notice comes once per try, and the failure
// is reported at the end. Grouping mode 2 engraves group by group, where a
// group without a path is no failure: one try.
TEST_F(StampJobs, AFailingBuilderTriesThreeTimes) {
    PutTool(StampTool(1.0f, 0.0f, 0.2f, 1.0f), 1);
    std::vector<TVectorRecord> slot;
    AddPolygon(slot, {{0, 0}, {30, 0}, {30, 0.3f}, {0, 0.3f}});
    PutStampRecords(RunPath("VekARH0.TMP"), slot);
    TCorrectionSettings s = DefaultCorrectionSettings();
    s.rows[0].slot = 1;
    TStampTools tools;
    BuildStampTools(s, tools);
    const i16 first = tools[0].slot;
    ASSERT_EQ(first, 1);
    const std::string notice = MessageText(1105, -39);
    for (u8 grouping : {u8(0), u8(2)}) {
        SCOPED_TRACE(int(grouping));
        TPathParams p = StampPathParams();
        p.BL = grouping;
        StorePathParams(p);
        gStampInfoLines.clear();
        BoxRecorder boxes;
        char raised = 'V', vMode = 'S', method = 'K';
        f32 allowance = 0, band = 0;
        TExtent2D extent{};
        StampRun(tools, 0.0f, extent, raised, vMode, method, allowance, band);
        EXPECT_EQ(CamError, 0);
        const std::vector<std::string> texts = boxes.Texts();
        const auto notices = std::count(texts.begin(), texts.end(), notice);
        if (grouping == 0) {
            ASSERT_EQ(gStampInfoLines.size(), 2u);
            EXPECT_EQ(gStampInfoLines[0], MessageText(16900, -39));
            EXPECT_EQ(gStampInfoLines[1], MessageText(16901, -39));
            EXPECT_EQ(notices, 3);
            EXPECT_GT(texts.size(), 3u);  // the report of the failure
        } else {
            EXPECT_TRUE(gStampInfoLines.empty());
            EXPECT_EQ(notices, 1);
        }
        // Record 7 itself is not changed by the tries.
        const TPathParams after = StampPathParams();
        EXPECT_EQ(after.PN, p.PN);
        EXPECT_FLOAT_EQ(after.A2, p.A2);
    }
}

// Whole stamp runs on the raised "E" and the ring with one flat tool: the
// band method makes as many passes as whole steps fit (2.5 steps: two
// passes), and the corners of the line clearing are rounded only with byte
// 29 of record 7 set.
TEST_F(StampJobs, BandPassesAndCornerRounding) {
    PutTool(StampTool(0.5f, 0.0f, 0.0f, 0.5f), 1);
    PutStampRecords(RunPath("VekARH0.TMP"), StampShapes());
    TCorrectionSettings s = DefaultCorrectionSettings();
    s.rows[0] = {1, '3'};
    TStampTools tools;
    BuildStampTools(s, tools);
    auto run = [&](char method, f32 band, u8 rounding) {
        TPathParams p = StampPathParams();
        p.BL = 0;
        p.flag29 = rounding;
        StorePathParams(p);
        char raised = 'E', vMode = 'S', m = method;
        f32 allowance = 0;
        TExtent2D extent{};
        StampRun(tools, 0.0f, extent, raised, vMode, m, allowance, band);
        EXPECT_EQ(CamError, 0);
        return PointRecordsOf(GetStampRecords(RunPath("WLayer10.TMP")));
    };
    auto moves = [](const std::vector<TVectorRecord>& v) {
        return std::count_if(v.begin(), v.end(), [](const TVectorRecord& r) { return r.kind == 11; });
    };
    // The step of the band: (1 - 10 / 100) x tip 0.5 = 0.45.
    const auto one = moves(run('B', 0.45f, 0));
    const auto two = moves(run('B', 0.45f * 2.5f, 0));
    ASSERT_GT(one, 0);
    EXPECT_EQ(two, 2 * one);
    // The contour path of the tool lies at its width outside the raised
    // shapes.
    EXPECT_EQ(Oracle({"flat", RunPath("VekARH0.TMP"), RunPath("WLayer0.TMP"), "0.5", "0.02"}), "ok\n");
    const std::vector<TVectorRecord> plain = run('Z', 0.0f, 0);
    const std::vector<TVectorRecord> rounded = run('Z', 0.0f, 1);
    ASSERT_FALSE(plain.empty());
    EXPECT_GT(rounded.size(), plain.size());
    EXPECT_EQ(run('Z', 0.0f, 0).size(), plain.size());
}

// Every clearing method leaves a clearing path outside the raised shapes
// (grown by the tool less the tolerance), and no error.
TEST_F(StampJobs, EveryMethodClearsAroundTheShapes) {
    PutTool(StampTool(0.5f, 0.0f, 0.0f, 0.5f), 1);
    PutStampRecords(RunPath("VekARH0.TMP"), StampShapes());
    TCorrectionSettings s = DefaultCorrectionSettings();
    s.rows[0] = {1, '3'};
    TStampTools tools;
    BuildStampTools(s, tools);
    TPathParams p = StampPathParams();
    p.BL = 0;
    StorePathParams(p);
    for (char method : {'A', 'C', 'D', 'S', 'Y', 'Z'}) {
        SCOPED_TRACE(method);
        char raised = 'E', vMode = 'S', m = method;
        f32 allowance = 0, band = 0;
        TExtent2D extent{};
        BoxRecorder boxes;
        StampRun(tools, 0.3f, extent, raised, vMode, m, allowance, band);
        EXPECT_TRUE(boxes.Texts().empty()) << (boxes.Texts().empty() ? "" : boxes.Texts().front());
        EXPECT_TRUE(gStampInfoLines.empty());
        const std::vector<TVectorRecord> cleared = PointRecordsOf(GetStampRecords(RunPath("WLayer10.TMP")));
        ASSERT_FALSE(cleared.empty());
        // Every line and point record as a point at depth 0.5 for the check.
        std::vector<TVectorRecord> asPoints = cleared;
        for (TVectorRecord& r : asPoints) {
            if (r.kind == 10) r.kind = 12;
            r.value = 0.5f;
        }
        PutStampRecords(RunPath("cleared.TMP"), asPoints);
        EXPECT_EQ(Oracle({"outside", RunPath("VekARH0.TMP"), RunPath("cleared.TMP"), "0.5", "0.45"}), "ok\n");
    }
}

// The deep cut on a raised "E" and a ring with a flat tool: every level's
// path lies at W + U from the shapes (tolerance L'); with clearing on the
// last level only, the levels above keep just their contour path and the
// clearing never comes inside the shapes grown by the tool.
TEST_F(StampJobs, DeepCutLevelsLieAtTheirOffsets) {
    PutTool(StampTool(0.3f, 0.0f, 0.0f, 1.0f), 1);
    PutStampRecords(RunPath("VekARH0.TMP"), StampShapes());
    TPathParams p = StampPathParams();
    TDeepCutSettings s = DeepCutSettingsOf(p);
    s.slot = 1;
    s.height = 3.0f;
    s.zStep = 1.0f;
    s.angle = 10.0f;
    s.tipOffset = 0.3f;
    s.extraTip = 0.1f;
    s.rampAngle = 90.0f;
    s.method = 'K';
    s.raised = 'E';
    PutDeepCutSettings(p, s);
    TExtent2D extent{};
    DeepCutRun(p, extent);
    ASSERT_EQ(CamError, 0);
    const std::vector<TVectorRecord> flat = PointRecordsOf(GetStampRecords(RunPath("WLayer0.TMP")));
    std::set<i32> depths;
    for (const TVectorRecord& r : flat)
        if (r.kind == 12) depths.insert(i32(std::lround(r.value * 1000)));
    EXPECT_EQ(depths, (std::set<i32>{1000, 2000, 3000}));
    {
        std::ofstream t(RunPath("offsets.txt"));
        for (f32 d : {1.0f, 2.0f, 3.0f}) {
            const f32 W = f32(std::tan(10.0 * 3.14159265358979 / 180.0)) * d + 0.3f;
            const f32 C = W + 0.1f;
            t << d << " " << C << " " << ToleranceFor(0.15f, C) - C + 0.02f << "\n";
        }
    }
    EXPECT_EQ(Oracle({"levels", RunPath("VekARH0.TMP"), RunPath("WLayer0.TMP"), RunPath("offsets.txt")}), "ok\n");

    s.method = 'Z';
    s.levels = 2;
    PutDeepCutSettings(p, s);
    DeepCutRun(p, extent);
    ASSERT_EQ(CamError, 0);
    const std::vector<TVectorRecord> cleared = PointRecordsOf(GetStampRecords(RunPath("WLayer0.TMP")));
    auto count = [](const std::vector<TVectorRecord>& v, f32 d) {
        return std::count_if(v.begin(), v.end(), [d](const TVectorRecord& r) {
            return r.kind == 12 && std::fabs(r.value - d) < 1e-4f;
        });
    };
    EXPECT_EQ(count(cleared, 1.0f), count(flat, 1.0f));
    EXPECT_EQ(count(cleared, 2.0f), count(flat, 2.0f));
    EXPECT_GT(count(cleared, 3.0f), count(flat, 3.0f));
    const f32 W3 = f32(std::tan(10.0 * 3.14159265358979 / 180.0)) * 3.0f + 0.3f;
    EXPECT_EQ(Oracle({"outside", RunPath("VekARH0.TMP"), RunPath("WLayer0.TMP"), "3",
                      std::to_string(W3 + 0.1f - ToleranceFor(0.15f, W3 + 0.1f))}),
              "ok\n");
    EXPECT_NEAR(ExportedLowestZ("DEEP"), -3.0, 1e-3);
}

// The auto-sequence scripts on a drawing layer: the stamp run with two
// tools and line clearing, then the deep cut 3 mm deep in steps of 1 mm;
// the work layers of each export to a program that rs274 reads, as deep as
// the tools (the cutting height).
TEST_F(StampJobs, AutoSequenceKeywordsWriteTheWorkLayers) {
    PutTool(StampTool(0.1f, 30.0f, 0.0f, 0.5f, 1), 1);
    PutTool(StampTool(0.5f, 0.0f, 0.0f, 0.5f, 2), 2);
    PutStampRecords(RunPath("Layer1.TMP"), StampShapes());
    CurrentLayer = 1;
    CountLayerRecordsOf(1);
    TCorrectionSettings s = DefaultCorrectionSettings();
    s.rows[0] = {1, '3'};
    s.rows[1] = {2, '3'};
    s.method = 'Z';
    s.direction = 'E';
    WriteCorrectionSettings(s);
    TPathParams p = StampPathParams();
    TDeepCutSettings d = DeepCutSettingsOf(p);
    d.slot = 2;
    d.height = 3.0f;
    d.zStep = 1.0f;
    d.angle = 5.0f;
    d.tipOffset = 0.5f;
    d.method = 'Z';
    d.raised = 'E';
    PutDeepCutSettings(p, d);
    StorePathParams(p);

    WriteAll(RunPath("STAMP.AST"), "%AUTOAKORRBERECHN\n");
    RunAutoSequence("STAMP.AST");
    EXPECT_EQ(CamError, 0);
    EXPECT_FALSE(PointRecordsOf(GetStampRecords(RunPath("WLayer0.TMP"))).empty());
    EXPECT_FALSE(PointRecordsOf(GetStampRecords(RunPath("WLayer1.TMP"))).empty());
    EXPECT_FALSE(PointRecordsOf(GetStampRecords(RunPath("WLayer10.TMP"))).empty());
    EXPECT_NEAR(ExportedLowestZ("STAMP"), -0.5, 1e-3);

    WriteAll(RunPath("DEEP.AST"), "%AUTOTIEFESCHNEIDE\n");
    RunAutoSequence("DEEP.AST");
    EXPECT_EQ(CamError, 0);
    EXPECT_TRUE(PointRecordsOf(GetStampRecords(RunPath("WLayer1.TMP"))).empty());
    EXPECT_NEAR(ExportedLowestZ("DEEPAUTO"), -3.0, 1e-3);
}

}  // namespace
}  // namespace quor::test
