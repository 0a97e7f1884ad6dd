// The SOR reader: the records of the edge-case programs, the error codes of
// bad and hostile ones, the import's distribution to the tool layers and its
// reports, and a fuzz run over mutated programs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "SorSupport.h"
#include "exchange/SorCommands.h"
#include "exchange/SorImport.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/geometry/CurveFlattening.h"
#include "support/Recorders.h"
#include "ui/FilePreviews.h"

namespace quor {
namespace {

using test::SorLines;

// Smaller bounds keep the cases that reach them quick under the sanitizers;
// the bounds work the same at any size.
constexpr TSorLimits kSorTestLimits{200'000, 1'000'000};

struct SorWant {
    u8 kind;
    f64 x, y, z;
};

class SorImportTest : public test::SorTest {};

// Programs whose records are known one by one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
TEST_F(SorImportTest, RecordsOfPrograms) {
    struct Case {
        const char* what;
        std::string program;
        std::vector<SorWant> records;
        i16 code = 0;
        std::string words;
    };
    const std::vector<Case> cases = {
        {"no MAIN", SorLines({"PR SUB", "M 0 0", "D 1 1", "END"}), {}, kSorNoMain},
        {"a block named main is no main block", SorLines({"pr main", "m 1 1", "d 2 2", "end"}), {}, kSorNoMain},
        {"keywords in lower case", SorLines({"pr MAIN", "m 1 1", "d 2 2", "end"}), {{11, 1, 1, 0}, {10, 2, 2, 0}}},
        {"two PR without END", SorLines({"PR MAIN", "M 1 1", "PR SUB", "END"}), {}, kSorBlockNotClosed},
        {"the repeated move is ignored", SorLines({"PR MAIN", "M 10 10", "D 20 10", "M 10 10", "D 10 20", "END"}),
         {{11, 10, 10, 0}, {10, 20, 10, 0}, {10, 10, 20, 0}}},
        {"move, move, WZ: the last move before the tool", SorLines({"PR MAIN", "M 1 1", "M 2 2", "WZ 3", "D 3 3", "END"}),
         {{11, 2, 2, 0}, {128, 3, 0, 0}, {10, 3, 3, 0}}},
        {"one number on a D line", SorLines({"PR MAIN", "M 0 0", "D 10", "END"}), {}, kSorNoNumber},
        {"1.2.3", SorLines({"PR MAIN", "M 0 0", "D 1.2.3 4", "END"}), {}, kSorBadNumber},
        {"a comment between the numbers", SorLines({"PR MAIN", "M 0 0", "D 10 ; 20", "END"}), {}, kSorNoNumber},
        {"letters before numbers are skipped, comma is a point", SorLines({"PR MAIN", "M X10 Y20", "D 12,5 -3", "END"}),
         {{11, 10, 20, 0}, {10, 12.5, -3, 0}}},
        {"relative moves and lines, a point with depth",
         SorLines({"PR MAIN", "M 1 1", "MR 2 0", "DR 0 3", "D3A 5 5 0.5", "END"}),
         {{11, 3, 1, 0}, {10, 3, 4, 0}, {12, 5, 5, -0.5}}},
        {"rectangles", SorLines({"PR MAIN", "RQ 1 2 3 4", "RQA 0 0 -2 -1", "END"}),
         {{11, 1, 2, 0}, {10, 4, 2, 0}, {10, 4, 6, 0}, {10, 1, 6, 0}, {10, 1, 2, 0},
          {11, 0, 0, 0}, {10, -2, 0, 0}, {10, -2, -1, 0}, {10, 0, -1, 0}, {10, 0, 0, 0}}},
        {"three points on one line draw nothing", SorLines({"PR MAIN", "OP 0 0 5 5 10 10", "END"}), {}},
        {"PIK", SorLines({"PR MAIN", "PIK 3 4", "END"}), {{11, 3, 4, 0}, {10, 3, 4, 0}}},
        {"CALL with a name only runs once at the current point",
         SorLines({"PR MAIN", "M 5 5", "CALL SQ", "END", "PR SQ", "M 0 0", "D 1 0", "END"}),
         {{11, 5, 5, 0}, {10, 6, 5, 0}}},
        {"CALL turned by 90 each run, mirrored in x, four runs",
         SorLines({"PR MAIN", "M 0 0", "CALL L 1 1 0 90 X 3", "END", "PR L", "M 0 0", "D 10 0", "END"}),
         {{11, 0, 0, 0}, {10, -10, 0, 0}, {10, -10, 10, 0}, {10, 0, 10, 0}, {10, 0, 0, 0}}},
        {"CALL scaled, the factor applied from the second run on",
         SorLines({"PR MAIN", "M 0 0", "CALL L 2 3 0 0 N 1", "END", "PR L", "M 0 0", "D 1 0", "END"}),
         {{11, 0, 0, 0}, {10, 2, 0, 0}, {10, 8, 0, 0}}},
        {"CALL of a name that is not there", SorLines({"PR MAIN", "M 0 0", "CALL NOPE 2", "D 1 0", "END"}),
         {{11, 0, 0, 0}, {10, 1, 0, 0}}},
        {"CALL without a name", SorLines({"PR MAIN", "M 0 0", "CALL", "D 1 0", "END", "PR", "D 9 9", "END"}),
         {{11, 0, 0, 0}, {10, 1, 0, 0}}},
        {"WZ rounds its number", SorLines({"PR MAIN", "WZ 3.4", "END"}), {{128, 3, 0, 0}}},
        {"unrecognised words once per occurrence",
         SorLines({"PR MAIN", "FOO 1", "BAR", "FOO", ";note", " D 5 5", "RE", "RA", "END"}), {}, 0, "FOO BAR FOO "},
        {"END without PR, then MAIN", SorLines({"END", "PR MAIN", "M 1 0", "END"}), {}},
        {"a fillet of 100 on a 10 mm corner", SorLines({"PR MAIN", "M 0 0", "D 10 0", "R 100", "D 10 10", "END"}), {},
         kSorFilletFailed},
        {"a fillet on a segment of zero length", SorLines({"PR MAIN", "M 0 0", "D 10 0", "D 10 0", "R 1", "D 10 10", "END"}),
         {}, kSorFilletFailed},
        {"a self-calling subprogram", SorLines({"PR MAIN", "CALL A", "END", "PR A", "M 0 0", "CALL A", "END"}), {},
         kSorNestingTooDeep},
        {"subprograms calling each other", SorLines({"PR MAIN", "CALL A", "END", "PR A", "CALL B", "END", "PR B",
                                                     "CALL A 1 1 0 0 N 5", "END"}),
         {}, kSorNestingTooDeep},
        {"an O line without its direction", SorLines({"PR MAIN", "M 10 0", "O 0 0 10 0 10", "END"}), {}, kSorCancelled},
        {"repeats beyond the number range", SorLines({"PR MAIN", "CALL A 1 1 0 0 N 2000000000", "END", "PR A", "END"}),
         {}, kSorBadNumber},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string words;
        i16 code = -1;
        const std::vector<TVectorRecord> got = Read(c.program, &words, &code);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(words, c.words);
        if (c.code != 0) continue;
        ASSERT_EQ(got.size(), c.records.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].kind, c.records[i].kind);
            EXPECT_NEAR(got[i].x, c.records[i].x, 1e-4);
            EXPECT_NEAR(got[i].y, c.records[i].y, 1e-4);
            EXPECT_NEAR(got[i].value, c.records[i].z, 1e-4);
        }
    }
}

#pragma GCC diagnostic pop

// Arcs, circles and fillets: where the points lie rather than each point.
TEST_F(SorImportTest, CurvesLieOnTheirCircles) {
    struct Case {
        const char* what;
        std::string program;
        f64 cx, cy, r;
        f64 startX, startY, endX, endY;
        int minPoints;
    };
    const std::vector<Case> cases = {
        {"OK 5 at the origin", SorLines({"PR MAIN", "OK 5", "END"}), 0, 0, 5, 5, 0, 5, 0, 20},
        {"OB a quarter from (10, 0)", SorLines({"PR MAIN", "M 10 0", "OB 0 90 10", "END"}), 0, 0, 10, 10, 0, 0, 10, 8},
        {"OBM a half clockwise", SorLines({"PR MAIN", "M 4 0", "OBM 0 -180 4 0 0", "END"}), 0, 0, 4, 4, 0, -4, 0, 6},
        {"O counter-clockwise to the top", SorLines({"PR MAIN", "M 10 0", "O 0 0 10 0 10 +", "END"}), 0, 0, 10, 10, 0, 0,
         10, 8},
        {"OP through three points", SorLines({"PR MAIN", "OP 10 0 0 10 -6 8", "END"}), 0, 0, 10, 10, 0, -6, 8, 10},
        {"a sweep above 360 is one full circle", SorLines({"PR MAIN", "M 3 0", "OB 0 1000000 3", "END"}), 0, 0, 3, 3, 0,
         3, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        i16 code = -1;
        const std::vector<TVectorRecord> got = Read(c.program, nullptr, &code);
        ASSERT_EQ(code, 0);
        ASSERT_GE(int(got.size()), c.minPoints);
        EXPECT_LT(got.size(), 2000u);
        EXPECT_EQ(got.front().kind, 11);
        EXPECT_NEAR(got.front().x, c.startX, 1e-3);
        EXPECT_NEAR(got.front().y, c.startY, 1e-3);
        EXPECT_NEAR(got.back().x, c.endX, 1e-3);
        EXPECT_NEAR(got.back().y, c.endY, 1e-3);
        for (const TVectorRecord& p : got) EXPECT_NEAR(std::hypot(p.x - c.cx, p.y - c.cy), c.r, 1e-3);
    }
    // A radius of 0 or less draws nothing and is no error.
    i16 code = -1;
    EXPECT_TRUE(Read(SorLines({"PR MAIN", "OK -1", "OB 0 90 0", "END"}), nullptr, &code).empty());
    EXPECT_EQ(code, 0);

    // The fillet of 2 on the corner (10, 0): the tangent points and the arc about (8, 2).
    const std::vector<TVectorRecord> f =
        Read(SorLines({"PR MAIN", "M 0 0", "D 10 0", "R 2", "D 10 10", "END"}), nullptr, &code);
    ASSERT_EQ(code, 0);
    ASSERT_GE(f.size(), 5u);
    EXPECT_NEAR(f[1].x, 8, 1e-4);
    EXPECT_NEAR(f[1].y, 0, 1e-4);
    for (std::size_t i = 1; i + 1 < f.size(); ++i) EXPECT_NEAR(std::hypot(f[i].x - 8, f[i].y - 2), 2, 1e-3);
    EXPECT_NEAR(f[f.size() - 2].x, 10, 1e-3);
    EXPECT_NEAR(f[f.size() - 2].y, 2, 1e-3);
    EXPECT_NEAR(f.back().y, 10, 1e-4);
    for (const TVectorRecord& p : f) EXPECT_FALSE(std::fabs(p.x - 10) < 1e-3 && std::fabs(p.y) < 1e-3);
}

// Outside text at its worst: a named error or ignored words, never a crash,
// a hang or memory without bound.
TEST_F(SorImportTest, HostilePrograms) {
    std::string subs = "PR MAIN\r\nEND\r\n";
    for (int k = 0; k < 1000; ++k) subs += "PR S" + std::to_string(k) + "\r\nEND\r\n";
    std::string subsOk = "PR MAIN\r\nCALL S998\r\nEND\r\n";
    for (int k = 0; k < 999; ++k) subsOk += "PR S" + std::to_string(k) + "\r\nD " + std::to_string(k) + " 0\r\nEND\r\n";
    struct Case {
        const char* what;
        std::string program;
        i16 code;
        std::size_t records;
    };
    const std::vector<Case> cases = {
        {"a line of 100,000 characters keeps its last number",
         "PR MAIN\r\nM 0 0\r\nD " + std::string(100000, ' ') + "7 8\r\nEND\r\n", 0, 2},
        {"a long RQ line is read whole", "PR MAIN\r\nRQ" + std::string(80, ' ') + "1 2 3 4\r\nEND\r\n", 0, 5},
        {"binary bytes", std::string("PR MAIN\r\n\x01\xff\x80 1 2\r\nM \x7f 1 2\r\nEND\r\n", 27), 0, 0},
        {"1,2,3", SorLines({"PR MAIN", "M 1,2,3 0", "END"}), kSorBadNumber, 0},
        {"400 digits", "PR MAIN\r\nM " + std::string(400, '9') + " 0\r\nEND\r\n", kSorBadNumber, 0},
        {"beyond a million mm", SorLines({"PR MAIN", "M 1000001 0", "END"}), kSorBadNumber, 0},
        {"a relative line that leaves the range",
         SorLines({"PR MAIN", "M 900000 0", "DR 900000 0", "END"}), kSorBadNumber, 0},
        {"a scale that grows past the range",
         SorLines({"PR MAIN", "M 0 0", "CALL A 10000 10000 0 0 N 5", "END", "PR A", "D 100 0", "END"}), kSorBadNumber, 0},
        {"1000 subprograms", subs, kSorTooManyBlocks, 0},
        {"999 subprograms", subsOk, 0, 1},
        {"an empty file", "", kSorNoMain, 0},
        {"LF line ends only", "PR MAIN\nM 1 1\nD 2 2\nEND\n", 0, 2},
        {"a repeated empty subprogram runs out of lines",
         SorLines({"PR MAIN", "CALL A 1 1 0 0 N 999999", "END", "PR A", "CALL B 1 1 0 0 N 999999", "END", "PR B", "END"}),
         kSorTooLarge, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        i16 code = -1;
        std::string words;
        const auto t0 = std::chrono::steady_clock::now();
        const std::vector<TVectorRecord> got = Read(c.program, &words, &code, kSorTestLimits);
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(20));
        EXPECT_EQ(code, c.code);
        if (c.code == 0) {
            EXPECT_EQ(got.size(), c.records);
        }
        EXPECT_LE(words.size(), kSorUnknownWordsMax);
    }
}

// The expansion stops at the bound on records with error 10.
TEST_F(SorImportTest, ExpansionIsBounded) {
    EXPECT_EQ(kSorMaxRecords, 10'000'000);
    i16 code = -1;
    const std::vector<TVectorRecord> got = Read(
        SorLines({"PR MAIN", "CALL A 1 1 0 0 N 999999", "END", "PR A", "RQ 0 0 1 1", "END"}), nullptr, &code, kSorTestLimits);
    EXPECT_EQ(code, kSorTooLarge);
    EXPECT_EQ(i64(got.size()), kSorTestLimits.records);
}

class SorLoadTest : public test::SorTest {
protected:
    std::vector<TVectorRecord> Layer(int n) { return test::SorReadRecords(LayerPath(n)); }
    std::string LayerPath(int n) const { return RunPath("Layer" + std::to_string(n) + ".TMP"); }
};

// The import: one layer per tool, the reports, and nothing distributed on
// an error or when the file cannot be read.
TEST_F(SorLoadTest, ToolsGoToTheirLayers) {
    struct Case {
        const char* what;
        u8 layerCount;
        std::string program;
        std::vector<std::vector<int>> layerRecords;  // {layer, records}
        i16 code;  // its text is the one box
    };
    const std::string tools =
        SorLines({"PR MAIN", "M 0 0", "D 1 0", "WZ 3", "M 5 5", "D 6 6", "D3A 7 7 1", "WZ 17", "M 9 9", "D 9 8", "END"});
    const std::vector<Case> cases = {
        {"layers by tool modulo LayerCount", 15, tools, {{0, 2}, {3, 3}, {2, 2}}, kSorOk},
        {"LayerCount 0: everything on layer 0", 0, tools, {{0, 7}}, kSorOk},
        {"an error distributes nothing", 15, SorLines({"PR MAIN", "M 0 0", "D 1 0", "PR X", "END"}), {{0, 0}},
         kSorBlockNotClosed},
        {"nesting too deep", 15, SorLines({"PR MAIN", "CALL A", "END", "PR A", "CALL A", "END"}), {{0, 0}},
         kSorNestingTooDeep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int n = 0; n < kMaxLayers; ++n) std::remove(LayerPath(n).c_str());
        WriteAll(RunPath("P.SOR"), c.program);
        LayerCount = c.layerCount;
        CurrentLayer = 0;
        test::BoxRecorder boxes;
        const i16 loaded = LoadSorProgram("P.SOR", LayerTmpName(0));
        EXPECT_EQ(loaded, c.code);
        for (const std::vector<int>& l : c.layerRecords) EXPECT_EQ(int(Layer(l[0]).size()), l[1]) << "layer " << l[0];
        ASSERT_EQ(boxes.Texts().size(), c.code == kSorOk ? 0u : 1u);
        if (c.code != kSorOk) {
            EXPECT_FALSE(SorErrorText(c.code).empty());
            EXPECT_NE(boxes.Texts()[0].find(SorErrorText(c.code)), std::string::npos) << boxes.Texts()[0];
        }
    }
    // A file that cannot be read says so, and the last read's records stay out.
    for (int n = 0; n < kMaxLayers; ++n) std::remove(LayerPath(n).c_str());
    LayerCount = 15;
    WriteAll(RunPath("STALE.SOR"), tools);
    LoadSorProgram("STALE.SOR", LayerTmpName(0));
    ASSERT_EQ(Layer(0).size(), 2u);
    test::BoxRecorder boxes;
    EXPECT_EQ(LoadSorProgram("MISSING.SOR", LayerTmpName(0)), kSorUnreadable);
    EXPECT_EQ(Layer(0).size(), 2u);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find("file cannot be read"), std::string::npos);
}

// The file dialog's preview reads through the same reader, into its own file.
TEST_F(SorLoadTest, PreviewReadsThePreviewFile) {
    WriteAll(RunPath("P.SOR"), SorLines({"PR MAIN", "RQ 0 0 10 5", "END"}));
    WriteAll(RunPath("Q.SOR"), SorLines({"PR X", "END"}));
    ASSERT_TRUE(FilePreviewServices.sorToVectors("P.SOR", kPreviewVectorFile));
    EXPECT_EQ(test::SorReadRecords(RunPath(kPreviewVectorFile)).size(), 5u);
    EXPECT_FALSE(FilePreviewServices.sorToVectors("Q.SOR", kPreviewVectorFile));
    EXPECT_FALSE(FilePreviewServices.sorToVectors("NONE.SOR", kPreviewVectorFile));
}

// Mutated fixture programs through the reader under the sanitizers: every
// case ends, in time, with a code from the table. SOR_FUZZ_CASES sets the
// number of cases for long runs.
TEST_F(SorImportTest, FuzzMutatedPrograms) {
    const std::vector<std::string> seeds = {ReadAll(test::FixturePath("sor/seed-main.sor")),
                                            ReadAll(test::FixturePath("sor/seed-arcs.sor"))};
    for (const std::string& s : seeds) ASSERT_FALSE(s.empty());
    int cases = 400;
    if (const char* env = std::getenv("SOR_FUZZ_CASES")) cases = std::max(1, std::atoi(env));
    std::mt19937 rng(9117);
    const std::vector<std::string> inserts = {"CALL STAR 1 1 0 0 XY 999999\r\n", "1e999", "-", ",", ";", "\r\n",
                                              "999999999", "PR MAIN\r\n", "END\r\n", "OK 1000000\r\n", "R 5\r\n",
                                              "CALL TWO\r\n", "nan", std::string(1, '\0')};
    for (int k = 0; k < cases; ++k) {
        std::string p = seeds[std::size_t(k) % seeds.size()];
        const int edits = 1 + int(rng() % 6);
        for (int e = 0; e < edits && !p.empty(); ++e) {
            const std::size_t at = rng() % p.size();
            switch (rng() % 4) {
            case 0: p[at] = char(p[at] ^ char(1 << (rng() % 8))); break;
            case 1: p.resize(at); break;
            case 2: p.insert(at, inserts[rng() % inserts.size()]); break;
            default: p.erase(at, 1 + rng() % 8); break;
            }
        }
        SCOPED_TRACE(k);
        i16 code = -1;
        std::string words;
        const auto t0 = std::chrono::steady_clock::now();
        const std::vector<TVectorRecord> got = Read(p, &words, &code, kSorTestLimits);
        ASSERT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10)) << p;
        ASSERT_GE(code, 0);
        ASSERT_LE(code, kSorUnreadable);
        for (const TVectorRecord& r : got) {
            ASSERT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.value));
        }
    }
}

}  // namespace
}  // namespace quor
