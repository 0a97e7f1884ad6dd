// The DIN/ISO reader: its word and motion rules as one table, the arc
// centre and radius cases, damaged programs (mutated seeds), and programs
// read by LinuxCNC's rs274 (the oracle of what a program means) compared
// with the imported records by shapely's Hausdorff distance.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "DinIsoJob.h"
#include "DinIsoReadGeometry.h"
#include "foundation/settings/ParamStore.h"
#include "nc/DinIsoImport.h"
#include "nc/DinIsoWriter.h"
#include "support/Fixture.h"

namespace quor {
namespace {

TDinIsoReadResult ReadGText(const std::string& text, u8 options, bool answerK = true) {
    std::istringstream in(text);
    TDinIsoReadHooks hooks;
    hooks.askK = [answerK] { return answerK; };
    hooks.toolHeader = [](u16 tool, f32, f32, std::vector<TVectorRecord>& h) {
        for (int k = 0; k < 12; ++k) h.push_back(MakeRecord(150, f32(tool), 0, 0));
    };
    return ReadDinIsoProgram(in, options, hooks);
}

std::string GRecords(const std::vector<TVectorRecord>& v) {
    std::string s;
    char buf[96];
    for (const TVectorRecord& r : v) {
        std::snprintf(buf, sizeof buf, "%d:%.4g,%.4g,%.4g ", r.kind, double(r.x), double(r.y), double(r.value));
        s += buf;
    }
    if (!s.empty()) s.pop_back();
    return s;
}

TEST(DinIsoRead, WordsAndMotionsAsATable) {
    struct Case {
        std::string program;
        u8 options;
        const char* records;
        DinIsoAbort abort;
    };
    const Case cases[] = {
        {"N10 G1 X10 Y20 Z-1\n", 1, "10:10,20,0", DinIsoAbort::None},
        {"N10 G1 X10 Y20 Z-1\n", 1 | kDinIso3D, "12:10,20,1", DinIsoAbort::None},
        // No Z given: 2D takes the moves anyway, 3D puts them at depth 0.
        {"G0 X1 Y1\nG1 X5 Y1\n", 1, "11:1,1,0 10:5,1,0", DinIsoAbort::None},
        {"G0 X1 Y1\nG1 X5 Y1\n", 1 | kDinIso3D, "11:1,1,0 12:5,1,-0", DinIsoAbort::None},
        // Clockwise half circle of radius 5 from the origin; R4 cannot reach: a line.
        {"G1 X0 Y0 Z0\nG2 X10 Y0 R5\n", 1, "10:0,0,0 13:5,3.142,-3.142", DinIsoAbort::None},
        {"G1 X0 Y0 Z0\nG2 X10 Y0 R4\n", 1, "10:0,0,0 10:10,0,0", DinIsoAbort::None},
        // A block without axis words after an arc moves nothing (not the
        // arc again from its end, a full circle).
        {"G1 X0 Y0 Z0\nG2 X10 Y0 R5\nM9\nS0 F100\n", 1, "10:0,0,0 13:5,3.142,-3.142", DinIsoAbort::None},
        // G17 keeps the mode; G1 as the last word sets it.
        {"G0 X0 Y0 Z0\nG17 X3 Y0\n", 1, "11:0,0,0 11:3,0,0", DinIsoAbort::None},
        {"G0 X0 Y0 Z0\nX3 Y0 G1\n", 1, "11:0,0,0 10:3,0,0", DinIsoAbort::None},
        {"G1 X1,5 Y0 Z0\n", 1, "10:1.5,0,0", DinIsoAbort::None},
        {"G1 X1.2.3 Y0 Z0\n", 1, "", DinIsoAbort::NumberError},
        {"G1 X--5 Y0\n", 1, "", DinIsoAbort::NumberError},
        // Skipped lines, comments and lower case.
        {"/G1 X9 Y9\n%\n(G1 X9 Y9)\nG1 X5 Y0 (comment) Y7\n", 1, "10:5,0,0", DinIsoAbort::None},
        {"G1 X1 Y1\ng1 x5\n", 1, "10:1,1,0", DinIsoAbort::None},
        // Inch programs scale lengths, not angles.
        {"G1 X0 Y0\nG1 X1 Y0\nG3 X-1 Y0 I0 J0\n", 3 | kDinIsoInch, "10:0,0,0 10:25.4,0,0 13:25.4,0,3.142",
         DinIsoAbort::None},
        // Automatic mode: a first arc fitting both readings is absolute.
        {"G1 X5 Y0\nG3 X-5 Y0 I0 J0\n", 1, "10:5,0,0 13:5,0,3.142", DinIsoAbort::None},
        // From (10,10), I5 J0 fits only as incremental: centre (15,10).
        {"G1 X10 Y10\nG2 X20 Y10 I5 J0\n", 1, "10:10,10,0 13:5,3.142,-3.142", DinIsoAbort::None},
        // A chord 0.001 longer than the diameter is still the half circle.
        {"G1 X0 Y0\nG2 X10.001 Y0 R5\nG1 X20 Y0\n", 1, "10:0,0,0 13:5.001,3.142,-3.142 10:20,0,0", DinIsoAbort::None},
        // CR-only line ends end lines; NUL bytes and binary before a word are passed over.
        {"G1 X1 Y2\rG1 X3 Y4\r", 1, "10:1,2,0 10:3,4,0", DinIsoAbort::None},
        {std::string("G1 X1 Y2\n\0\xff\x01G1 X3 Y4\n", 21), 1, "10:1,2,0 10:3,4,0", DinIsoAbort::None},
        {"G1 X1e400 Y0\n", 1, "10:1,0,0", DinIsoAbort::None},
        // A tool word in 3D opens a block closed at the end.
        {"T2\nG0 X0 Y0 Z1\n", kDinIso3D | 1, "150:2,0,0 150:2,0,0 150:2,0,0 150:2,0,0 150:2,0,0 150:2,0,0 150:2,0,0 "
                                              "150:2,0,0 150:2,0,0 150:2,0,0 150:2,0,0 150:2,0,0 11:0,0,0 9:0,0,0",
         DinIsoAbort::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const TDinIsoReadResult r = ReadGText(c.program, c.options);
        EXPECT_EQ(r.abort, c.abort);
        if (c.abort == DinIsoAbort::None) {
            EXPECT_EQ(GRecords(r.records), c.records);
        }
    }
    // The R arc made a line is counted; K stops when the user says no.
    EXPECT_EQ(ReadGText("G1 X0 Y0\nG2 X10 Y0 R4\n", 1).longChords, 1);
    EXPECT_EQ(ReadGText("G1 X0 Y0\nG2 X1 Y0 K5\n", 1, false).abort, DinIsoAbort::Stopped);
    // Nothing moved: no straight moves or arcs.
    EXPECT_FALSE(ReadGText("G0 X1 Y1\n", 1).anyMotion);
}

TEST(DinIsoRead, CleanupKeepsTheLastMoveToAndLoneSegments) {
    std::vector<TVectorRecord> v = {MakeRecord(11, 0, 0),      MakeRecord(11, 5, 5), MakeRecord(10, 5, 5.0005f),
                                    MakeRecord(10, 9, 5),      MakeRecord(128, 1, 0), MakeRecord(11, 1, 1),
                                    MakeRecord(10, 1, 1.0005f), MakeRecord(11, 7, 7)};
    CleanupImportedMoves(v);
    EXPECT_EQ(GRecords(v), "11:5,5,0 10:9,5,0 11:1,1,0 10:1,1,0");
    std::vector<TVectorRecord> w = {MakeRecord(11, 0, 0), MakeRecord(10, 3, 0)};
    CleanupImportedMoves(w);
    EXPECT_EQ(GRecords(w), "11:0,0,0 10:3,0,0");
}

TEST(DinIsoRead, MutatedProgramsNeverCrash) {
    const std::vector<std::string> seeds = {
        "%\nN10 G90 G21\nN20 G0 X0 Y0 Z5\nN30 G1 Z-1 F300\nN40 G2 X10 Y0 I5 J0\nN50 G3 X0 Y0 R-5\nM30\n",
        "T3 S12000\nG0 X1,5 Y2 Z1\nG01 X10 Y10 Z-0.5\nG02 X20 Y10 R5\nG03 X10 Y10 I15 J10\nK1\n"};
    const char* env = std::getenv("QUOR_FUZZ_CASES");
    const int n = env ? std::max(1, std::atoi(env)) : 400;
    std::mt19937 rng(131);
    for (int k = 0; k < n; ++k) {
        std::string s = seeds[std::size_t(k) % seeds.size()];
        const int edits = 1 + int(rng() % 8);
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = rng() % (s.size() + 1);
            switch (rng() % 6) {
                case 0: if (at < s.size()) s[at] = char(s[at] ^ (1 << (rng() % 8))); break;
                case 1: s.resize(at); break;
                case 2: {
                    const std::size_t len = 1000 + rng() % 100000;
                    s.insert(at, std::string(len, char('0' + rng() % 10)));
                    break;
                }
                case 3: s.insert(at, "1e400"); break;
                case 4: s.insert(at, std::string(1, '\0')); break;
                default: s.insert(at, "X--5 G2 R"); break;
            }
        }
        for (u8 options : {u8(1), u8(2), u8(3), u8(1 | kDinIso3D | kDinIsoRapidPoints | kDinIsoInch)}) {
            const TDinIsoReadResult r = ReadGText(s, options);
            for (const TVectorRecord& rec : r.records)
                ASSERT_TRUE(std::isfinite(rec.x) && std::isfinite(rec.y) && std::isfinite(rec.value)) << k;
        }
    }
}

// The program end as the dialects write it, and where it is missing; the
// first seed cut at 10, 50, 75 and 90 % has none.
TEST(DinIsoRead, ProgramEndAndCutPrograms) {
    struct Case {
        const char* program;
        bool end;
        i64 lines;
    };
    const Case cases[] = {
        {"G0 X1 Y1\nG1 X2 Y2\nM30\n", true, 3},
        {"G0 X1 Y1\r\nG1 X2 Y2 M02\r\n", true, 2},
        {"N10 G0 X1 Y1\rN20 M2\r", true, 2},
        {"%\nG0 X1 Y1\nG1 X2 Y2\n%\n", true, 4},
        {"G1 X1 Y1\nEND PGM 1 MM\n", true, 2},
        {"G1 X1 Y1\nM99\n", true, 2},
        {"G1 X1 Y1\nPROGEND\n", true, 2},
        {"%\nG0 X1 Y1\nG1 X2 Y2\n", false, 3},
        {"G0 X1 Y1\nG1 X2 Y2 (M30 in a comment)\nM300\nM3\nM20 S30", false, 5},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        const TDinIsoReadResult r = ReadGText(c.program, 1);
        EXPECT_EQ(r.programEnd, c.end) << c.program;
        EXPECT_EQ(r.lines, c.lines) << c.program;
    }
    const std::string seed = "%\nN10 G90 G21\nN20 G0 X0 Y0 Z5\nN30 G1 Z-1 F300\nN40 G2 X10 Y0 I5 J0\nM30\n%\n";
    for (const std::size_t percent : {10u, 50u, 75u, 90u})
        EXPECT_FALSE(ReadGText(seed.substr(0, seed.size() * percent / 100), 1).programEnd) << percent;
}

class DinIsoReadOracle : public test::RunDirTest {
protected:
    double Hausdorff(const test::GPolyline& a, const test::GPolyline& b) { return test::GHausdorff(RunDir(), a, b); }
    void Compare(const std::string& program, u8 options, double unit) {
        std::string calls;
        ASSERT_TRUE(test::InterpretWithRs274(RunDir(), program, "T1 P1 D1 Z0\nT3 P3 D3 Z0\n", calls)) << ReadAll(RunPath("rs274.log"));
        const TDinIsoReadResult r = ReadGText(program, options);
        ASSERT_EQ(r.abort, DinIsoAbort::None);
        const double d = Hausdorff(test::RecordsGeometry(r.records), test::Rs274Geometry(calls, unit));
        EXPECT_GE(d, 0.0) << ReadAll(RunPath("gh.txt"));
        EXPECT_LT(d, 0.002) << program << GRecords(r.records) << "\n" << calls;
    }
};

TEST_F(DinIsoReadOracle, ProgramsReadLikeRs274) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0) << "scripts/deps.sh installs linuxcnc-uspace";
    struct Case {
        const char* program;
        u8 options;
        double unit;
    };
    const Case cases[] = {
        // Incremental I/J arcs, both senses.
        {"G21 G17 G90\nG0 X0 Y0 Z1\nG1 Z-1 F100\nG1 X10 Y0\nG3 X20 Y10 I0 J10\nG2 X30 Y20 I10 J0\nG1 X30 Y30\nM2\n", 2, 1},
        // R arcs, one whose chord is 0.001 too long, and a long-way arc.
        {"G21 G17 G90\nG0 X0 Y0 Z1\nG1 Z-1 F100\nG2 X10.001 Y0 R5\nG3 X20 Y0 R-6\nG1 X25 Y5\nM2\n", 1, 1},
        // Inch, automatic centres.
        {"G20 G17 G90\nG0 X0 Y0 Z0.1\nG1 Z-0.02 F4\nG1 X1 Y0\nG3 X2 Y1 I0 J1\nG1 X2 Y2\nM2\n", 1 | kDinIsoInch, 25.4},
        // A full circle.
        {"G21 G90\nG0 X5 Y0 Z1\nG1 Z-1 F100\nG2 X5 Y0 I-5 J0\nM2\n", 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        Compare(c.program, c.options, c.unit);
    }
}

TEST_F(DinIsoReadOracle, WrittenProgramsReadBackOntoTheirJob) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0) << "scripts/deps.sh installs linuxcnc-uspace";
    NewParamBlock();
    ResetParamsToDefaults();
    test::SetArcTolerance(0.01f);
    WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes(test::DinIsoJob()));
    WriteDinIsoProgram("VekAR1.TMP", "PROG.NC", "PROG", true, 0);
    Compare(ReadAll(RunPath("PROG.NC")), 1, 1);
}

}  // namespace
}  // namespace quor
