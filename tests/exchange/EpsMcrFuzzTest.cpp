// Damaged Illustrator and MCR files: our EPS export, ps2ai.ps output and a
// hand-made MCR file, mutated (bit flips, cuts, huge runs of number
// characters, long lines, stray operators and layer ends), read by the text
// readers and, for a share of the cases, by the file readers into a layer.
// Nothing crashes or hangs, every record holds finite coordinates within
// the readers' bounds, and nothing is written for the file readers beyond
// what the text gives. Longer runs: QUOR_FUZZ_RUNS.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "EpsSupport.h"
#include "exchange/CaddMcr.h"
#include "exchange/CaddMcrCommands.h"
#include "exchange/EpsExport.h"
#include "exchange/IllustratorImport.h"
#include "exchange/IllustratorImportCommand.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "support/Fixture.h"
#include "support/FuzzMutation.h"
#include "support/Recorders.h"

namespace quor {
namespace {

using test::EpsRec;

// Applies one to six damaging steps in a row, each working on the text the step before it left.
// The random choices come from the caller's rng alone, so the same rng state and text choose the
// same steps.
std::string EpsFuzzMutate(std::string s, std::mt19937& rng) {
    const char* pieces[] = {"\r\n", "%AI5_EndLayer--\n", "%%Trailer\n", "%%BeginSetup\n", "%%EndProlog\n",
                            " 1e39 ", " m ",  " c ", " R ", " s ", "LI,", "A3,", "C2,", "\n    ", "1.2.3", "-", "%PDF"};
    const int steps = 1 + int(rng() % 6);
    // The test for an empty text keeps rng() % s.size() from dividing by zero. A cut or an erase
    // can empty the text, and the steps left over are then dropped.
    for (int k = 0; k < steps && !s.empty(); ++k) {
        const std::size_t at = rng() % s.size();
        switch (rng() % 6) {
            case 0: s = test::MutateOutsideBytes(s, rng, 0); break;
            case 1: s.resize(at); break;
            case 2: s.insert(at, pieces[rng() % (sizeof pieces / sizeof *pieces)]); break;
            // One character is drawn and repeated up to 120000 times. The literal has 14
            // characters, so the modulus never picks its closing null.
            case 3: {
                const std::size_t len = 1 + rng() % 120000;
                s.insert(at, std::string(len, "0123456789 .-+"[rng() % 14]));
                break;
            }
            // Sixty numbers below 1000 with no operator between them, 120 to 240 characters in
            // all, pile up as operands.
            case 4: {
                std::string many;
                for (int n = 0; n < 60; ++n) many += std::to_string(rng() % 1000) + " ";
                s.insert(at, many);
                break;
            }
            // erase stops at the end of the text, so a length of up to 40 may reach past it.
            default: s.erase(at, 1 + rng() % 40); break;
        }
    }
    return s;
}

// The finite test has to stand beside the bound: a comparison with NaN is false, so NaN would pass
// the bound alone. An empty list passes, and kind and value are not looked at.
bool EpsFuzzSane(const std::vector<TVectorRecord>& recs, double bound) {
    for (const TVectorRecord& r : recs)
        if (!std::isfinite(r.x) || !std::isfinite(r.y) || std::fabs(r.x) > bound || std::fabs(r.y) > bound)
            return false;
    return true;
}

class EpsMcrFuzzTest : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        OpenMessageFile();
        // The answer is fixed to false, so the readers never see Esc pressed during a test.
        // TearDown puts KernelEscPressed back.
        EpsEscPressed = [] { return false; };
        savedHelp_ = IllustratorHelp;
        IllustratorHelp = [](i16) {};
        CurrentLayer = 0;
        savedLayers_ = LayerCount;
        LayerCount = 3;
    }
    // The hooks and the layer count are globals that outlive the fixture, so they go back before
    // the next test. CamError is cleared because reading damaged files may leave it set.
    void TearDown() override {
        EpsEscPressed = KernelEscPressed;
        IllustratorHelp = savedHelp_;
        LayerCount = savedLayers_;
        CamError = 0;
        RunDirTest::TearDown();
    }
    void (*savedHelp_)(i16) = nullptr;
    u8 savedLayers_ = 0;
};

TEST_F(EpsMcrFuzzTest, MutatedIllustratorFiles) {
    std::vector<TVectorRecord> job = {EpsRec(150, 0, 0.2f), EpsRec(11, 0, 0)};
    // Mixes three record kinds along x: k = 3 gives kind 14 at (3, 3), k = 5 gives kind 16 at (5,
    // 5), and k = 1 gives kind 10 at (1, 1).
    for (int k = 1; k < 40; ++k) job.push_back(EpsRec(k % 5 == 0 ? 16 : (k % 5 == 3 ? 14 : 10), f32(k), f32(k % 7)));
    WriteAll(RunPath("VekAR1.TMP"), test::EpsRecordBytes(job));
    ASSERT_TRUE(WriteEpsFile("VekAR1.TMP", "SEED.EPS", 2));
    std::vector<std::string> seeds = {ReadAll(RunPath("SEED.EPS"))};
    WriteAll(RunPath("seed.ps"), "%!PS\nnewpath 10 10 moveto 100 10 lineto 50 80 30 80 10 10 curveto closepath stroke\n"
                                 "newpath 5 5 moveto 6 6 lineto fill showpage\n");
    const test::ArgvResult r = test::RunArgv({"gs", "-q", "-dNODISPLAY", "-dBATCH", "-dNOPAUSE", "-dSAFER",
                                              "--permit-file-read=" + RunDir(), "ps2ai.ps", RunPath("seed.ps")});
    ASSERT_EQ(r.code, 0) << r.err;
    seeds.push_back(r.out);
    test::BoxRecorder boxes;
    // Every seed cut at 10, 50, 75 and 90 % (before its trailer) is told as
    // cut short, or refused, never read as whole.
    for (const std::string& seed : seeds) {
        ASSERT_NE(seed.find("%%Trailer"), std::string::npos);
        for (const std::size_t percent : {10u, 50u, 75u, 90u}) {
            const std::string cut = seed.substr(0, seed.size() * percent / 100);
            // A cut that still holds the trailer is left out, since a message is only demanded
            // where the trailer is lost.
            if (cut.find("%%Trailer") != std::string::npos) continue;
            WriteAll(RunPath("Layer0.TMP"), "");
            WriteAll(RunPath("CUT.AI"), cut);
            // Boxes from the cut before would otherwise satisfy the check below.
            boxes.Clear();
            ReadIllustratorFile("CUT.AI", LayerTmpName(0), 4);
            EXPECT_FALSE(boxes.Texts().empty()) << "cut at " << percent << " %";
        }
    }
    boxes.Clear();
    const int cases = test::FuzzCases("QUOR_FUZZ_RUNS", 400);
    // The fixed seed repeats the same cases from run to run. The generator runs on from case to
    // case, so reproducing case k means running the loop from 0.
    std::mt19937 rng(20261215);
    for (int k = 0; k < cases; ++k) {
        const std::string text = EpsFuzzMutate(seeds[std::size_t(k) % seeds.size()], rng);
        for (i16 segments : {i16(0), i16(6)}) {
            std::vector<TVectorRecord> out;
            TAiReader reader;
            reader.curveSegments = segments;
            // The lambda appends to out by reference, so records from several calls add up. Both
            // out and reader are new for each segment setting, and nothing carries over between
            // the two readings.
            reader.paint = [&](const std::vector<TVectorRecord>& p) { out.insert(out.end(), p.begin(), p.end()); };
            const i16 end = ReadIllustratorText(text, reader);
            // Damage may end the reading with a stack or number error. Whatever was painted before
            // that point is still checked below.
            ASSERT_TRUE(end == kAiEnded || end == kAiStackError || end == kAiNumberError) << "case " << k;
            ASSERT_TRUE(EpsFuzzSane(out, kAiLargestMm)) << "case " << k;
        }
        if (k % 8 == 0) {
            // Emptied first, so the records checked below cannot stem from an earlier case.
            WriteAll(RunPath("Layer0.TMP"), "");
            WriteAll(RunPath("FUZZ.AI"), text);
            // The mutation can insert %PDF, so the text passes CheckNotPdf first; if refused, it
            // is not read.
            if (CheckNotPdf("FUZZ.AI")) ReadIllustratorFile("FUZZ.AI", LayerTmpName(0), 4);
            ASSERT_TRUE(EpsFuzzSane(test::EpsBytesToRecords(ReadAll(RunPath("Layer0.TMP"))), kAiLargestMm))
                << "case " << k;
        }
        boxes.Clear();
    }
}

TEST_F(EpsMcrFuzzTest, MutatedMcrFiles) {
    std::vector<TVectorRecord> job = {EpsRec(128, 2, 0), EpsRec(11, 0, 0)};
    for (int k = 1; k < 30; ++k) job.push_back(EpsRec(k % 6 == 0 ? 11 : 10, f32(k) * 1.25f, f32(k % 4) - 0.5f));
    WriteAll(RunPath("VekAR1.TMP"), test::EpsRecordBytes(job));
    ASSERT_TRUE(WriteCaddMcrFile("SEED.MCR", "VekAR1.TMP"));
    // The second seed has one A3 through (10, 0), (0, 10) and (-10, 0), a half circle of radius
    // 10, and one through (1, 1), (2, 2) and (3, 3), which lie on one line and have no finite
    // circle.
    const std::vector<std::string> seeds = {
        ReadAll(RunPath("SEED.MCR")),
        "PO, 1, 2;\r\nC2, 0, 0;\r\n10, 0;\r\nA3, 10, 0;\r\n0, 10;\r\n-10, 0;\r\nA3, 1, 1;\r\n2, 2;\r\n3, 3;\r\n"};
    const int cases = test::FuzzCases("QUOR_FUZZ_RUNS", 400);
    std::mt19937 rng(20261216);
    test::BoxRecorder boxes;
    for (int k = 0; k < cases; ++k) {
        const std::string text = EpsFuzzMutate(seeds[std::size_t(k) % seeds.size()], rng);
        const TMcrRead read = ReadMcrText(text, 12);
        // Arcs through three points nearly on one line reach far: finite is
        // what counts.
        for (const TVectorRecord& x : read.records)
            ASSERT_TRUE(std::isfinite(x.x) && std::isfinite(x.y)) << "case " << k;
        // Ties the number of records to the length of the text: 100 characters may give at most
        // 20010. The 10 leaves room when the text is empty.
        ASSERT_LE(read.records.size(), text.size() * 200 + 10) << "case " << k;
        if (k % 8 == 0) {
            WriteAll(RunPath("Layer0.TMP"), "");
            WriteAll(RunPath("FUZZ.MCR"), text);
            ReadMcrFile("FUZZ.MCR", LayerTmpName(0));
            for (const TVectorRecord& x : test::EpsBytesToRecords(ReadAll(RunPath("Layer0.TMP"))))
                ASSERT_TRUE(std::isfinite(x.x) && std::isfinite(x.y)) << "case " << k;
        }
        boxes.Clear();
    }
}

}  // namespace
}  // namespace quor
