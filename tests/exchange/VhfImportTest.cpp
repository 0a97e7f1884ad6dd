// vhf controller files read back as path blocks: the reader's cases as one
// table of golden records (the tool comment into the block's header, empty
// fields, ignored commands, the two outputs, malformed commands, stations
// out of range), the drawing already in the target kept, a file of the
// plotter output's vhf dialect read back with y mirrored, and damaged
// files that end with message 58 and never crash.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "../toolpath/PathRecordFiles.h"
#include "PlotterOutputSupport.h"
#include "exchange/VhfImportCommands.h"
#include "support/Fixture.h"
#include "support/FuzzMutation.h"

namespace quor {
namespace {

using test::PlotterRec;

class VhfImportTest : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        test::ResetPlotterTestState();
    }
    void DeleteIfThere() { std::remove(RunPath("OUT.TMP").c_str()); }
    std::vector<TVectorRecord> Read(const std::string& text, TVhfReadResult* r = nullptr) {
        WriteAll(RunPath("IN.PLT"), text);
        const TVhfReadResult res = ReadVhfPlotterFile(RunPath("IN.PLT"), RunPath("OUT.TMP"), RunPath("OUT.TMP"));
        if (r != nullptr) *r = res;
        return test::ReadRecordFile(RunPath("OUT.TMP"));
    }
};

void ExpectVhfPoints(const std::vector<TVectorRecord>& got, std::size_t from,
                     const std::vector<TVectorRecord>& want) {
    ASSERT_GE(got.size(), from + want.size());
    for (std::size_t k = 0; k < want.size(); ++k) {
        EXPECT_EQ(got[from + k].kind, want[k].kind) << k;
        EXPECT_NEAR(got[from + k].x, want[k].x, 1e-5) << k;
        EXPECT_NEAR(got[from + k].y, want[k].y, 1e-5) << k;
        EXPECT_NEAR(got[from + k].value, want[k].value, 1e-5) << k;
    }
}

TEST_F(VhfImportTest, ToolCommentSetsTheBlockAfterTheDrawing) {
    // The target's drawing stays in front of what is read.
    const TVectorRecord before = PlotterRec(11, 7, 7);
    WriteAll(RunPath("OUT.TMP"), std::string(reinterpret_cast<const char*>(&before), 13));
    TVhfReadResult r;
    const auto recs = Read("T5;\r\n/T5 FrS=0.200 FWi=30.000 SnR=0.000 FEt=0.100 VXY=1000 VEZ=500 Spd=12000  "
                           "Cutter\\;\r\nGA1000,2000,-5000;PA1000,2000,100;T0;\r\n",
                           &r);
    EXPECT_TRUE(r.read);
    EXPECT_EQ(r.malformed, 0);
    ASSERT_EQ(recs.size(), 1u + 12 + 3);
    EXPECT_EQ(recs[0].kind, 11);
    const u8 kinds[] = {1, 5, 6, 7, 150, 151, 152, 153, 154, 155, 156, 157};
    for (int k = 0; k < 12; ++k) EXPECT_EQ(recs[std::size_t(1 + k)].kind, kinds[k]) << k;
    const TVectorRecord* h = &recs[1];
    EXPECT_FLOAT_EQ(h[4].y, 0.2f);    // FrS
    EXPECT_FLOAT_EQ(h[4].value, 30);  // FWi
    EXPECT_FLOAT_EQ(h[9].x, 80);      // imported path
    EXPECT_FLOAT_EQ(h[9].value, 0.5f);
    EXPECT_FLOAT_EQ(h[10].x, 1.0f);
    EXPECT_FLOAT_EQ(h[10].y, 0.1f);
    EXPECT_FLOAT_EQ(h[11].x, 12000);
    EXPECT_FLOAT_EQ(h[11].value, 5);
    ExpectVhfPoints(recs, 13, {PlotterRec(27, 1, 2, -5), PlotterRec(12, 1, 2, 0.1f), PlotterRec(9, 0, 0)});
}

TEST_F(VhfImportTest, Commands) {
    const std::string tooLong = "PA" + std::string(300, '1') + ";";
    const struct {
        const char* name;
        std::string text;
        std::vector<TVectorRecord> points;  // after the header of T1
        i32 malformed;
    } cases[] = {
        {"empty fields keep the last point", "T1;PA1000,2000,100;GA,,500;",
         {PlotterRec(12, 1, 2, 0.1f), PlotterRec(27, 1, 2, 0.5f)}, 0},
        {"second character not A", "T1;GV,,0;PA1,1,1;", {PlotterRec(12, 0.001f, 0.001f, 0.001f)}, 0},
        {"T10 and T20 ignored", "T1;T10;T20;PA1000,0,0;", {PlotterRec(12, 1, 0, 0)}, 0},
        {"a field that does not read", "T1;PA1.2.3,0,0;PA1000,0,0;", {PlotterRec(12, 1, 0, 0)}, 1},
        {"stations beyond 99", "T1;T99999;T-3;PA1000,0,0;", {PlotterRec(12, 1, 0, 0)}, 2},
        {"a command of 300 characters", "T1;" + tooLong + "PA1000,0,0;", {PlotterRec(12, 1, 0, 0)}, 1},
        {"a second tool ends the block", "T1;PA1000,0,0;T2;", {PlotterRec(12, 1, 0, 0), PlotterRec(9, 0, 0)}, 0},
        {"switch lines add a travel point", "T1;PA1000,2000,3000;GA,,,18000;",
         {PlotterRec(12, 1, 2, 3), PlotterRec(27, 1, 2, 3)}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteIfThere();
        TVhfReadResult r;
        const auto recs = Read(c.text, &r);
        EXPECT_EQ(r.malformed, c.malformed);
        ASSERT_GE(recs.size(), 12u);
        EXPECT_EQ(recs[0].kind, 1);
        EXPECT_FLOAT_EQ(recs[11].value, 1);  // station 1
        ExpectVhfPoints(recs, 12, c.points);
        EXPECT_EQ(recs.size(), 12 + c.points.size() + (c.name == std::string("a second tool ends the block") ? 12 : 0));
    }
}

TEST_F(VhfImportTest, CommentBeforeAToolAndTwoOutputs) {
    // Before the first tool the comment has no block: the header keeps its
    // defaults.
    auto recs = Read("/T1 FrS=0.500 Spd=12345;T1;");
    ASSERT_EQ(recs.size(), 12u);
    EXPECT_NE(recs[11].x, 12345.0f);
    // "GA,,,0" sends what follows to output A, "GA,,,18000" back to B.
    WriteAll(RunPath("IN.PLT"), "T1;GA1000,0,0;GA,,,0;PA2000,0,0;GA,,,18000;PA3000,0,0;");
    const TVhfReadResult r = ReadVhfPlotterFile(RunPath("IN.PLT"), RunPath("A.TMP"), RunPath("B.TMP"));
    EXPECT_TRUE(r.read);
    const auto a = test::ReadRecordFile(RunPath("A.TMP")), b = test::ReadRecordFile(RunPath("B.TMP"));
    ExpectVhfPoints(a, 0, {PlotterRec(27, 1, 0, 0), PlotterRec(12, 2, 0, 0)});
    EXPECT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 12u + 3);
    ExpectVhfPoints(b, 12, {PlotterRec(27, 1, 0, 0), PlotterRec(27, 2, 0, 0), PlotterRec(12, 3, 0, 0)});
}

// The plotter output's vhf dialect writes -y in thousandths of a mm (step
// 0.001): its points come back mirrored.
TEST_F(VhfImportTest, PlotterOutputReadsBackMirrored) {
    test::EditPlotterSettings([](TPlotterSettings& s) {
        s.StepSize = 0.001f;
        s.Separator = ',';
    });
    test::WritePlotterJobFile(RunPath("VekAR1.TMP"), test::PlotterFixtureJob());
    ASSERT_TRUE(WritePlotterJobToFile("VekAR1.TMP", RunPath("V10.PLT"), 10));
    const TVhfReadResult r = ReadVhfPlotterFile(RunPath("V10.PLT"), RunPath("OUT.TMP"), RunPath("OUT.TMP"));
    EXPECT_TRUE(r.read);
    EXPECT_EQ(r.malformed, 0);
    const auto recs = test::ReadRecordFile(RunPath("OUT.TMP"));
    // The first tool's square, corner by corner, mirrored.
    for (const auto& [x, y] : std::vector<std::pair<f32, f32>>{{30, 10}, {30, 20}, {10, 20}, {10, 10}}) {
        bool found = false;
        for (const TVectorRecord& p : recs)
            found = found || (p.kind == 12 && std::fabs(p.x - x) < 1e-3 && std::fabs(p.y + y) < 1e-3);
        EXPECT_TRUE(found) << x << ", " << y;
    }
    int headers = 0;
    for (const TVectorRecord& p : recs) headers += p.kind == 157;
    EXPECT_EQ(headers, 2);
}

TEST_F(VhfImportTest, DamagedFilesEndWithTheNamedError) {
    const std::string seed =
        "T5;\r\n/T5 FrS=0.200 FWi=30.000 SnR=0.000 FEt=0.100 VXY=1000 VEZ=500 Spd=12000  Cutter\\;\r\n"
        "GA1000,2000,-5000;PA1000,2000,100;GA,,,0;PA1,2,3;GA,,,18000;T2;PA-5,5,5;T0;\r\n";
    std::mt19937 rng(20261215);
    const int cases = test::FuzzCases("QUOR_FUZZ_RUNS", 150);
    for (int k = 0; k < cases; ++k) {
        std::string text = test::MutateOutsideBytes(seed, rng, 0);
        if (k % 5 == 0) {
            const std::size_t at = rng() % (text.size() + 1);
            text.insert(at, std::string(100000, "1,;PT\r"[rng() % 6]));
        }
        DeleteIfThere();
        TVhfReadResult r;
        const auto recs = Read(text, &r);
        for (const TVectorRecord& p : recs)
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.value)) << "case " << k;
        if (r.malformed > 0) {
            EXPECT_EQ(CamError, 1);
        }
    }
    // A command of 100 kB without an end: skipped, named, what came before stays.
    DeleteIfThere();
    TVhfReadResult r;
    const auto recs = Read("T1;PA1000,0,0;PA" + std::string(100000, '7'), &r);
    EXPECT_EQ(r.malformed, 1);
    EXPECT_EQ(CamError, 1);
    ExpectVhfPoints(recs, 12, {PlotterRec(12, 1, 0, 0)});
}

}  // namespace
}  // namespace quor
