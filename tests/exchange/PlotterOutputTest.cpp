// The plotter output: the command sets' edge cases on the job state, the
// walk into a file (the HP-GL line sequence, the safe height, every dialect
// against its golden file), the failure paths (Esc, a failed arc fitting, a
// damaged stored dialect, values that are no numbers) and the printer
// route through the folder queue.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "PlotterOutputSupport.h"
#include "PrintSupport.h"
#include "exchange/ExchangeServices.h"
#include "exchange/PlotterDialects.h"
#include "exchange/PlotterOutputCommands.h"
#include "foundation/base/ProgramDirs.h"
#include "support/Fixture.h"
#include "support/Recorders.h"

namespace quor {
namespace {

class PlotterOutputTest : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        test::ResetPlotterTestState();
        test::EditPlotterSettings([](TPlotterSettings& s) { s.Route = 'J'; });
    }
    void TearDown() override {
        test::RestorePlotterHooks();
        RunDirTest::TearDown();
    }
    // A state for the dialect with the stored settings, writing into text.
    TPlotterJobState& Fresh(TPlotterDialect d, f32 step = 0.025f, char sep = ' ') {
        text_.clear();
        TPlotterSettings s{};
        ReadPlotterSettings(s);
        s.StepSize = step;
        s.Separator = sep;
        st_.sink = &text_;
        InitPlotterJobState(st_, s, d);
        return st_;
    }
    std::string Out() {
        FlushPlotterBuffer(st_);
        return text_;
    }
    std::string Written(const std::vector<TVectorRecord>& job, TPlotterDialect d) {
        test::WritePlotterJobFile(RunPath("VekAR1.TMP"), job);
        EXPECT_TRUE(WritePlotterJob("VekAR1.TMP", "OUT.PLT", d));
        return ReadAll(RunPath("OUT.PLT"));
    }

    TPlotterJobState st_;
    std::string text_;
};

TEST_F(PlotterOutputTest, NumberTexts) {
    const struct {
        f64 v;
        const char* a;
    } angles[] = {{360, "360"}, {-12.25, "-12.25"}, {90, "90"}, {45.5, "45.5"}, {0.0001, "0.0001"}, {-360, "-360"}};
    for (const auto& c : angles) EXPECT_EQ(PlotterAngleText(c.v), c.a) << c.v;
    EXPECT_EQ(PlotterReal(3, 1.5), "1.5");
    EXPECT_EQ(PlotterReal(3, 2.0), "2");
    EXPECT_EQ(PlotterReal(1, 2.0), "2.0");
    EXPECT_EQ(FeedVisionStep(2.0f), 30);
    EXPECT_EQ(FeedVisionStep(0.01f), 1);
    EXPECT_EQ(FeedMmPerSecond(0.03f), 1.0f);
    EXPECT_EQ(BitPatternText(3), "0011");
    TPlotterJobState& st = Fresh(-1);
    EXPECT_EQ(PlotterInt(st, 2.5), "2");  // ties to even
    EXPECT_EQ(PlotterInt(st, -3.5), "-4");
    EXPECT_EQ(PlotterInt(st, 1e12), "2147483647");
    EXPECT_EQ(PlotterInt(st, std::numeric_limits<f64>::quiet_NaN()), "0");
    EXPECT_EQ(st.clamped, 2);
}

TEST_F(PlotterOutputTest, CommandSetEdgeCases) {
    // HP-GL: a draw within one step is dropped and the next is measured
    // from the older point.
    TPlotterJobState* st = &Fresh(-1);
    st->last = {10, 0, 0, 0};
    EmitPlotterMove(*st, 10, 0.02f, 0, 0);
    EmitPlotterMove(*st, 10, 0.03f, 0, 0);
    EXPECT_EQ(Out(), "PD1 0;\r\n");
    // PERITEC 3D accumulates rounded steps.
    st = &Fresh(0);
    for (f32 x : {0.01f, 0.02f, 0.03f}) EmitPlotterMove(*st, 10, x, 0, 0);
    EXPECT_EQ(Out(), "MR0 0 0;\r\nMR1 0 0;\r\nMR0 0 0;\r\n");
    // PERITEC 2.5D: the bare prefix when the kind repeats.
    st = &Fresh(2);
    st->last = {10, 0, 0, 0};
    EmitPlotterMove(*st, 10, 0.1f, 0, 0);
    EXPECT_EQ(Out(), "PR 4 0;\r\n");
    // PORTATEC repeats the pen command after a feed change.
    st = &Fresh(4, 0.0025f);
    st->last = {11, 0, 0, 0};
    EmitPlotterFeed(*st, 1.2f);
    EmitPlotterMove(*st, 11, 1, 0, 0);
    EmitPlotterMove(*st, 11, 2, 0, 0);
    EXPECT_EQ(Out(), "VS20;\r\nPD;PU;PA400 0 0;\r\nPA800 0 0;\r\n");
    // Roland 3D: speed in mm/s with the lower limit 1.
    st = &Fresh(8);
    EmitPlotterFeed(*st, 1.2f);
    EmitPlotterFeed(*st, 0.03f);
    EXPECT_EQ(Out(), "V 20\r\nF 20\r\nV 1\r\nF 1\r\n");
    // VISION's speed steps.
    st = &Fresh(14);
    EmitPlotterFeed(*st, 2.0f);
    EXPECT_EQ(Out(), "VS30\r\nVZ30\r\n");
    // The dental unit writes only what changed.
    st = &Fresh(17, 0.001f, ',');
    st->last = {11, 0, 0, 0};
    EmitPlotterMove(*st, 11, 0, 0, 1.0f);
    EXPECT_EQ(Out(), "GA,,1000;\r\n");
    // The same feed twice is written once.
    st = &Fresh(-1);
    EmitPlotterFeed(*st, 1.0f);
    EmitPlotterFeed(*st, 1.0f);
    EXPECT_EQ(Out(), "VS1;\r\n");
    // Roland 2D: the tool change once; the spindle within its limits.
    st = &Fresh(16);
    EmitPlotterToolChange(*st, 2);
    EmitPlotterToolChange(*st, 2);
    EXPECT_EQ(Out(), "!MC 0\r\n^PU\r\n!NR\r\n!MC 1\r\n!RC8000\r\n");
    EXPECT_EQ(st->currentTool, 2);
    // The dental unit's fourth axis.
    st = &Fresh(17);
    EmitPlotterAxisLevel(*st, 1.5f);
    EmitPlotterAxisLevel(*st, 1.5f);
    EXPECT_EQ(Out(), "GV,,0;\r\nGA,,,150;\r\n");
}

TEST_F(PlotterOutputTest, ArcsOfTheArcDialects) {
    // A quarter turn about (10, 0) from (20, 0): the arc line, and the last
    // point at its end.
    TPlotterJobState* st = &Fresh(14);
    st->last = {10, 20, 0, 0};
    st->pendingArc = MakeRecord(19, 10, 0, f32(M_PI / 2));
    st->arcPending = true;
    EmitPlotterArc(*st);
    EXPECT_EQ(Out(), "AA400 0 90;\r\n");
    EXPECT_NEAR(st->last.x, 10, 1e-4);
    EXPECT_NEAR(st->last.y, 10, 1e-4);
    EXPECT_FALSE(st->arcPending);
    // A zero radius writes no arc (the end point follows as a line).
    st = &Fresh(9);
    st->last = {10, 10, 10, 0};
    st->pendingArc = MakeRecord(19, 10, 10, 1.0f);
    st->arcPending = true;
    EmitPlotterArc(*st);
    EXPECT_EQ(Out(), "");
    EXPECT_FALSE(st->arcPending);
}

TEST_F(PlotterOutputTest, HpglLineSequence) {
    std::vector<TVectorRecord> job;
    job.push_back(MakeRecord(156, 1.0f, 0.0f, 0.0f));
    job.push_back(MakeRecord(157, 1000.0f, 0.0f, 1.0f));
    job.push_back(MakeRecord(11, 10, 10));
    job.push_back(MakeRecord(10, 20, 10));
    EXPECT_EQ(Written(job, -1), "IN;PA;\r\nSP1;\r\nPU400 400;\r\nVS1;\r\nPD800 400;\r\nPU800 400;\r\nPU0 0;\r\nSP0;\r\n");
    TPlotterSettings s{};
    ReadPlotterSettings(s);
    EXPECT_EQ(s.Dialect, -1);
}

TEST_F(PlotterOutputTest, SafeHeightIsAtLeastHalfAMillimetre) {
    test::EditPlotterSettings([](TPlotterSettings& s) { s.SafeZ = 0.2f; });
    std::vector<TVectorRecord> job{MakeRecord(11, 10, 10), MakeRecord(10, 20, 10)};
    const std::string out = Written(job, 7);
    EXPECT_EQ(out.substr(0, out.find("\r\n", out.find("\r\n") + 2)), "DF;IN;ZP0;IP;SC;IW;RO;VS;!MC1;\r\nZM400 400 -20;");
    TPlotterSettings s{};
    ReadPlotterSettings(s);
    const f32 stored = s.SafeZ;
    EXPECT_EQ(stored, 0.2f);
}

TEST_F(PlotterOutputTest, PortatecSetsItsStepSize) {
    test::BoxRecorder boxes;
    std::vector<TVectorRecord> job{MakeRecord(11, 1, 0), MakeRecord(10, 2, 0)};
    const std::string out = Written(job, 4);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{MessageText(1611, -kMessageTextLength)});
    TPlotterSettings s{};
    ReadPlotterSettings(s);
    const f32 step = s.StepSize;
    EXPECT_EQ(step, 0.0025f);
    // The move to x = 1 mm in steps of 0.0025 mm.
    EXPECT_NE(out.find("PA400 0 0;"), std::string::npos) << out;
}

TEST_F(PlotterOutputTest, EveryDialectMatchesItsGoldenFile) {
    WriteAll(RunPath("ErgaenzStart.plt"), "; start of job\r\nPU;\r\n");
    const std::vector<TVectorRecord> job = test::PlotterFixtureJob();
    for (TPlotterDialect d = -1; d <= 17; ++d) {
        SCOPED_TRACE(d);
        test::EditPlotterSettings([d](TPlotterSettings& s) {
            s.Separator = (d == 8 || d == 16 || d == 10 || d == 17) ? ',' : ' ';
            s.StepSize = d == 4 ? 0.0025f : (d == 10 || d == 17) ? 0.001f : 0.025f;
            s.ParkX = 5;
            s.ParkY = 7;
            s.SafeZ = 3;
        });
        const std::string out = Written(job, d);
        test::ExpectGolden(out, "plotter/dialect" + std::to_string(d) + ".plt");
    }
}

// The polylines of an SVG that hp2xx wrote, in mm (hp2xx writes points).
std::vector<std::vector<std::pair<f64, f64>>> SvgPolylines(const std::string& svg) {
    std::vector<std::vector<std::pair<f64, f64>>> lines;
    std::size_t at = 0;
    while ((at = svg.find("<path d=\"", at)) != std::string::npos) {
        at += 9;
        const std::size_t end = svg.find('"', at);
        std::string d = svg.substr(at, end - at);
        for (char& c : d)
            if (c == 'M' || c == 'L' || c == ',') c = ' ';
        std::vector<std::pair<f64, f64>> pts;
        std::size_t pos = 0;
        const char* p = d.c_str();
        char* next = nullptr;
        for (;;) {
            const f64 x = std::strtod(p + pos, &next);
            if (next == p + pos) break;
            pos = std::size_t(next - p);
            const f64 y = std::strtod(p + pos, &next);
            pos = std::size_t(next - p);
            pts.emplace_back(x * 25.4 / 72.0, y * 25.4 / 72.0);
        }
        if (pts.size() >= 2) lines.push_back(pts);
        at = end;
    }
    return lines;
}

TEST_F(PlotterOutputTest, HpglIsReadByHp2xx) {
    if (std::system("command -v hp2xx >/dev/null 2>&1") != 0) GTEST_SKIP() << "hp2xx not installed";
    const std::string out = Written(test::PlotterFixtureJob(), -1);
    ASSERT_FALSE(out.empty());
    const std::string cmd = "cd '" + RunDir() +
                            "' && hp2xx -q -t -m svg -f out.svg OUT.PLT 2>err.txt && hp2xx -q -m hpgl -f out.hpgl "
                            "OUT.PLT 2>>err.txt";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << ReadAll(RunPath("err.txt"));
    EXPECT_EQ(ReadAll(RunPath("err.txt")), "");
    EXPECT_FALSE(ReadAll(RunPath("out.hpgl")).empty());
    // The drawn contours of the job (the circle is one point in HP-GL).
    const std::vector<std::vector<std::pair<f64, f64>>> expected = {
        {{10, 10}, {30, 10}, {30, 20}, {10, 20}, {10, 10}}, {{5, 40}, {15, 40}, {25, 42}}, {{40, 45}, {45, 45}}};
    const auto got = SvgPolylines(ReadAll(RunPath("out.svg")));
    ASSERT_EQ(got.size(), expected.size());
    // hp2xx moves the drawing to its corner and turns y downwards.
    const f64 ox = expected[0][0].first - got[0][0].first, oy = expected[0][0].second + got[0][0].second;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(got[i].size(), expected[i].size()) << i;
        for (std::size_t k = 0; k < expected[i].size(); ++k) {
            EXPECT_NEAR(got[i][k].first + ox, expected[i][k].first, 0.025) << i << "," << k;
            EXPECT_NEAR(oy - got[i][k].second, expected[i][k].second, 0.025) << i << "," << k;
        }
    }
}

TEST_F(PlotterOutputTest, EscKeepsTheOldFileAndWritesNothing) {
    WriteAll(RunPath("OUT.PLT"), "old");
    int polls = 0;
    static int* pollCount = nullptr;
    pollCount = &polls;
    PlotterEscPressed = [] {
        if (++*pollCount < 5) return false;
        CamError = 1;
        return true;
    };
    test::WritePlotterJobFile(RunPath("VekAR1.TMP"), test::PlotterFixtureJob());
    EXPECT_FALSE(WritePlotterJob("VekAR1.TMP", "OUT.PLT", -1));
    EXPECT_EQ(ReadAll(RunPath("OUT.PLT")), "old");
    EXPECT_FALSE(Exists(RunPath("OUT.PLT.part")));
}

TEST_F(PlotterOutputTest, FailedArcFittingStopsTheOutput) {
    std::array<u8, 31> rec{};
    ReadParamRecord(0, rec.data(), 31);
    const f32 tol = 0.01f;
    std::memcpy(rec.data() + 27, &tol, 4);
    WriteParamRecord(0, rec.data(), 31);
    const auto oldFit = ExchangeServices.reduceAndFitArcs;
    ExchangeServices.reduceAndFitArcs = [](const std::string&, const std::string& target, u8, f32, f32, f32) {
        // A partial fitting left behind, then Esc.
        test::WritePlotterJobFile(target, {MakeRecord(11, 1, 1), MakeRecord(10, 2, 2)});
        CamError = 1;
    };
    test::WritePlotterJobFile(RunPath("VekAR1.TMP"), test::PlotterFixtureJob());
    EXPECT_FALSE(WritePlotterJob("VekAR1.TMP", "OUT.PLT", 14));
    EXPECT_EQ(CamError, 1);
    EXPECT_FALSE(Exists(RunPath("OUT.PLT")));
    ExchangeServices.reduceAndFitArcs = oldFit;
}

TEST_F(PlotterOutputTest, DentalJobFileStaysUnrotated) {
    const std::vector<TVectorRecord> job{MakeRecord(11, 1, 2), MakeRecord(10, 3, 4)};
    test::WritePlotterJobFile(RunPath("VekAR1.TMP"), job);
    const std::string before = ReadAll(RunPath("VekAR1.TMP"));
    ASSERT_TRUE(WritePlotterJob("VekAR1.TMP", "A.PLT", 17));
    ASSERT_TRUE(WritePlotterJob("VekAR1.TMP", "B.PLT", 17));
    EXPECT_EQ(ReadAll(RunPath("VekAR1.TMP")), before);
    EXPECT_EQ(ReadAll(RunPath("A.PLT")), ReadAll(RunPath("B.PLT")));
    EXPECT_NE(ReadAll(RunPath("A.PLT")).find("GA-40 -80;"), std::string::npos);
}

TEST_F(PlotterOutputTest, RecordsWithoutNumbersAreSkipped) {
    const f32 nan = std::numeric_limits<f32>::quiet_NaN(), inf = std::numeric_limits<f32>::infinity();
    std::vector<TVectorRecord> job{MakeRecord(11, 1, 1), MakeRecord(10, nan, 2), MakeRecord(156, inf, 0, 0),
                                   MakeRecord(12, 3, 3, nan), MakeRecord(10, 2, 1)};
    const std::string out = Written(job, -1);
    EXPECT_EQ(LastPlotterSkippedRecords(), 3);
    EXPECT_EQ(out.find("nan"), std::string::npos);
    EXPECT_NE(out.find("PD80 40;"), std::string::npos);
}

TEST_F(PlotterOutputTest, FuzzedJobsInEveryDialect) {
    const char* env = std::getenv("QUOR_PLOTTER_FUZZ_CASES");
    const int cases = env ? std::atoi(env) : 300;
    const std::vector<TVectorRecord> seed = test::PlotterFixtureJob();
    std::mt19937 rng(20261214);
    for (int c = 0; c < cases; ++c) {
        std::string bytes(reinterpret_cast<const char*>(seed.data()), seed.size() * sizeof(TVectorRecord));
        const int flips = 1 + int(rng() % 12);
        for (int i = 0; i < flips; ++i) {
            const std::size_t at = rng() % bytes.size();
            switch (rng() % 4) {
            case 0: bytes[at] = char(bytes[at] ^ char(1u << (rng() % 8))); break;
            case 1: {
                const f32 odd[] = {std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::infinity(),
                                   -1e30f, 3e9f, 0.0f};
                const std::size_t rec = (at / 13) * 13 + 1 + 4 * (rng() % 3);
                if (rec + 4 <= bytes.size()) std::memcpy(&bytes[rec], &odd[rng() % 5], 4);
                break;
            }
            case 2: bytes.resize(std::max<std::size_t>(13, bytes.size() - rng() % 40)); break;
            default: bytes[at] = char(rng() % 256); break;
            }
        }
        WriteAll(RunPath("VekAR1.TMP"), bytes);
        const TPlotterDialect d = TPlotterDialect(int(rng() % 19) - 1);
        WritePlotterJob("VekAR1.TMP", "FUZZ.PLT", d);
        CamError = 0;
        ComError = 0;
    }
}

TEST_F(PlotterOutputTest, PrinterRouteHandsTheFileToTheQueue) {
    const test::PrintQueueFolder queue(RunDir(), {"Roland EGX-350"});
    const std::string fileBytes = Written(test::PlotterFixtureJob(), 8);
    test::EditPlotterSettings([](TPlotterSettings& s) { s.Route = 'D'; });
    test::WritePlotterJobFile(RunPath("VekAR1.TMP"), test::PlotterFixtureJob());
    ASSERT_TRUE(WritePlotterJob("VekAR1.TMP", "", 8));
    ASSERT_EQ(queue.JobCount(), 1);
    EXPECT_EQ(ReadAll(queue.Job(1, "raw")), fileBytes);
    EXPECT_FALSE(Exists(RunPath("PlthDat.prn")));
    // Esc mid-job: no job and no file.
    PlotterEscPressed = [] {
        CamError = 1;
        return true;
    };
    test::WritePlotterJobFile(RunPath("VekAR1.TMP"), test::PlotterFixtureJob());
    EXPECT_FALSE(WritePlotterJob("VekAR1.TMP", "", 8));
    EXPECT_EQ(queue.JobCount(), 1);
    EXPECT_FALSE(Exists(RunPath("PlthDat.prn")));
}

}  // namespace
}  // namespace quor
