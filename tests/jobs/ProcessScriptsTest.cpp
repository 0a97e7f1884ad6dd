// Process scripts: the records of hand-made process files (.ABL) decoded
// into scripts, the damaged files ending their process with a note line,
// and the interpreter run on small scripts against layer files, its
// geometry compared with shapely's shapes; fuzz tests of both readers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "AblFiles.h"
#include "TrackFiles.h"
#include "fonts/TextStore.h"
#include "foundation/base/CamState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "jobs/ProcessScriptCommands.h"
#include "jobs/ProcessScriptRunCommands.h"
#include "jobs/ProcessScripts.h"
#include "support/Fixture.h"
#include "support/FuzzMutation.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

using test::AblFile;
using test::AblPut;
using test::AblRec;
using test::AblRecord;
using test::AblText;

// Cuts at CR LF pairs only. A closing pair adds no empty entry, an unterminated tail is kept and
// an empty string gives an empty vector: "a\r\nb\r\n" and "a\r\nb" both give "a" and "b".
std::vector<std::string> SplitLines(const std::string& s) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < s.size()) {
        std::size_t e = s.find("\r\n", at);
        if (e == std::string::npos) e = s.size();
        out.push_back(s.substr(at, e - at));
        // After an unterminated tail this lands two past the end of the string, which the loop
        // condition takes as finished.
        at = e + 2;
    }
    return out;
}

// Each test starts from default parameters and four empty layer files, numbered 0 to 3, with layer
// 0 as the output. Expected values such as the modulo 4 for WERKZEUG and the refusal of LAYER 9
// rest on the layer count of 3 set here.
class ProcessScripts : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        LayerCount = 3;
        CurrentLayer = 0;
        // The bound is inclusive because LayerCount holds the highest layer index, so a count of 3
        // needs four files.
        for (int k = 0; k <= 3; ++k) WriteAll(RunPath(LayerTmpName(k)), "");
    }
    // Runs the script lines against layer 0; its records.
    test::TrackRecs RunLines(const std::string& text, const std::string& name = "T.TMA") {
        // The layer file is not emptied here. A test that runs several scripts clears Layer0.TMP
        // between them, or the records of one run would be counted with those of the next.
        WriteAll(RunPath(name), text);
        RunScriptOn(name);
        return test::ReadTrackFile(RunPath("Layer0.TMP"));
    }
    // Reads the whole record 21, changes byte 7 alone and writes all 8 bytes back, so the other
    // seven keep their defaults. With 'S' the text keywords fill the text store instead of drawing
    // into the layer.
    void SetTextMode(char mode) {
        u8 r[8] = {};
        ReadParamRecord(21, r, 8);
        r[7] = u8(mode);
        WriteParamRecord(21, r, 8);
    }
    // A missing script reads as an empty string, the same as an empty file, so tests that care
    // about the difference ask Exists.
    std::string ScriptFile(int k) { return Exists(RunPath(ScriptFileName(k))) ? ReadAll(RunPath(ScriptFileName(k))) : ""; }
};

// ---- process files ----

TEST(AblNumbers, PackedNumbersReadBothSigns) {
    // The sign travels in the hundredths byte: a negative number has 100 added there, while the
    // whole part stays unsigned. So -1.25 becomes 1 and 125, and -0.5 becomes 0 and 150, which
    // keeps the sign even where the whole part is 0.
    const struct {
        f64 value;
        u16 whole;
        u8 hundredths;
    } cases[] = {{1.25, 1, 25}, {-1.25, 1, 125}, {0, 0, 0}, {655.35, 655, 35}, {-0.5, 0, 150}};
    for (const auto& c : cases) {
        u16 w = 0;
        u8 h = 0;
        AblPack(c.value, w, h);
        EXPECT_EQ(w, c.whole) << c.value;
        EXPECT_EQ(h, c.hundredths) << c.value;
        // The whole part lies low byte first at offset 0 and the hundredths follow at offset 2;
        // these are the two offsets handed to AblNumber.
        const u8 rec[3] = {u8(w & 0xFF), u8(w >> 8), h};
        EXPECT_DOUBLE_EQ(AblNumber(rec, 0, 2), c.value);
    }
}

TEST_F(ProcessScripts, EveryOpcodeGivesItsLine) {
    // Two empty processes come first, so the records belong to process 2, the number that the
    // heading line must show.
    const std::vector<u8> bytes = AblFile({{}, {}, test::AblEveryOpcode()});
    const std::vector<std::string> lines = ProcessScriptLines(bytes, 2, true);
    std::string text;
    // The joined text serves only as the failure message; the comparison itself is made line by
    // line.
    for (const std::string& l : lines) text += l + "\n";
    // The match is exact, padding included: in GERADE2, for instance, the keyword fills ten
    // columns and each number nine, with three decimals. The lines stand in the order of the
    // records, after one heading.
    const std::vector<std::string> expected = {
        "ANMERKUNG Ablauf: 2",
        "ANMERKUNG RAHMENOR   10.500  -20.250",
        "ANMERKUNG RAHMENGR  100.000   50.000",
        "ANMERKUNG Kommentar",
        "GERADE2       1.250   -1.250 e",
        "POSITION2     1.250   -1.250 e",
        "KREISBESR     1.250   -1.250 e",
        "KREIS         5.000   90.000  -45.500",
        "GERADE3       5.000   90.000  -45.500",
        "POSITION3     5.000   90.000  -45.500",
        "TEXTESC   :Hallo \x8eWelt\x9a",
        "HOEHE    2.500",
        "EINTAUCHT     2.500 \x15",
        "NEIGUNGSW     2.500",
        "TEXTBREIT     2.500",
        "FRAESERRAD    2.500",
        "OFLANTASZ     2.500 \x1b",
        "3DOFFSETZ     2.500 \x1b",
        "SPIEGEL       2.500",
        "SPINDELDR     2.500 \x15",
        "VERZERR       3.750",
        "ZEICHABST     3.750",
        "ZEILEABST     3.750",
        "MODUS      Z",
        "ANMERKUNG OFLANTAST  J \x1b",
        "LFDNR      41 -2",
        "STOP       \x15",
        "SCHILDEND  \x1b",
        "SPLINEEND ",
        "KALIBRIER  \x1b",
        "RGVAUS     \x1b",
        "RGVEIN     \x1b",
        "RUFEABL    7",
        "VORSCHUB   7 \x15",
        "WERKZEUG   7",
        "WARTEEING  7 \x1b",
        "AUSGSETZ   7 \x1b",
        "AUSGLOESCH 7 \x1b",
        "LADEZEICH  ABC.ZEI 3 \x15",
        "VOLLKREIS     4.000 A",
        "RECHTECK     20.000   10.000 I",
        "SPLISTART  4660.000    9.000",
        "TEXTRET   :Zeile",
        "leer",
    };
    EXPECT_EQ(lines, expected) << text;
    // Without the conversion the brackets stay.
    const std::vector<std::string> plain = ProcessScriptLines(bytes, 2, false);
    // Index 10 is the text line: the heading is 0 and nine records come before the text. A record
    // added ahead of it in AblEveryOpcode would shift this index as well as the list above.
    EXPECT_EQ(plain[10], "TEXTESC   :Hallo [Welt]");
}

TEST_F(ProcessScripts, LongTextsAreSplitAndJoinedAgain) {
    std::string text;
    // The running alphabet makes lost, repeated or swapped pieces visible. A line takes 39
    // characters, so 90 are split into 39, 39 and 12; TEXT& marks a piece that continues and
    // TEXTESC the last one.
    for (int k = 0; k < 90; ++k) text += char('A' + k % 26);
    const std::vector<std::string> lines = ProcessScriptLines(AblFile({{}, {AblText(5, text)}}), 1, false);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "TEXT&     :" + text.substr(0, 39));
    EXPECT_EQ(lines[2], "TEXT&     :" + text.substr(39, 39));
    EXPECT_EQ(lines[3], "TEXTESC   :" + text.substr(78));
    // Run in text-line mode: the store's new line holds the 90 characters.
    SetTextMode('S');
    std::string script;
    for (std::size_t k = 1; k < lines.size(); ++k) script += lines[k] + "\r\n";
    EXPECT_TRUE(RunLines(script).empty()) << "text lines leave the layer alone";
    TTextLine line{};
    ASSERT_GT(ReadStoredTextLine(kTextStoreName, 1, line), 0);
    EXPECT_EQ(std::string(line.text.View()), text);
}

// Damaged files: the process ends with a note line, the others come whole.
TEST_F(ProcessScripts, DamagedRecordsEndTheirProcessWithANote) {
    AblRecord good = AblRec(2, 9);
    AblPut(good, 2, 4, 3);
    struct Case {
        const char* what;
        std::vector<AblRecord> records;
        // The heading, the whole records before the damage, and the note. For {good, zero, good}
        // that is 1 + 1 + 1 = 3: the good record after the damage is not reached, since a bad
        // length leaves no known start for the next one.
        std::size_t lines;
    };
    AblRecord shortLine = AblRec(1, 3);
    AblRecord shortText = AblRec(5, 2);
    AblRecord zero = AblRec(2, 9);
    // Byte 0 is the record's length. A length of 0 would never move the reader forward, so it has
    // to end the process.
    zero[0] = 0;
    AblRecord pastEnd = AblRec(2, 9);
    // Announces 200 bytes where the record has 9.
    pastEnd[0] = 200;
    const Case cases[] = {
        {"length 0", {good, zero, good}, 3},
        {"a record past the process", {good, pastEnd}, 3},
        {"shorter than its opcode reads", {good, shortLine, good}, 3},
        {"a text record of 2 bytes", {shortText}, 2},
    };
    for (const Case& c : cases) {
        // The damaged process stands between two whole ones, so the checks on 0 and 2 show that
        // the damage stays inside process 1. Each of those two gives its heading and one record.
        const std::vector<u8> bytes = AblFile({{good}, c.records, {good}});
        const std::vector<std::string> lines = ProcessScriptLines(bytes, 1, false);
        ASSERT_EQ(lines.size(), c.lines) << c.what;
        EXPECT_NE(lines.back().find("ANMERKUNG Datensatz bei Byte"), std::string::npos) << c.what;
        EXPECT_EQ(ProcessScriptLines(bytes, 0, false).size(), 2u) << c.what;
        EXPECT_EQ(ProcessScriptLines(bytes, 2, false).size(), 2u) << c.what;
    }
    // A directory offset past the bytes: a note, and process 0 whole.
    std::vector<u8> bytes = AblFile({{good}, {good, good}});
    // Directory entries are 6 bytes apart. Entry 99 gets the start 0x1000, low byte first, which
    // is 4096 and beyond this small file. The end offset is raised to 0xFFFF, so the start still
    // lies below the declared end and only the real number of bytes shows that nothing is there.
    bytes[kAblDirectory + 6 * 99] = 0x00;
    bytes[kAblDirectory + 6 * 99 + 1] = 0x10;
    bytes[kAblEndOffset] = 0xFF;
    bytes[kAblEndOffset + 1] = 0xFF;
    EXPECT_EQ(ProcessScriptLines(bytes, 0, false).size(), 2u);
    const std::vector<std::string> cut = ProcessScriptLines(bytes, 99, false);
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_NE(cut[1].find("Datensatz"), std::string::npos);
    // A directory of all 0xFF holds no process at all.
    std::vector<u8> ff(4000, 0xFF);
    // An empty list, without even a heading, stands for a process that is not there; a damaged one
    // still gives its heading and a note.
    for (int k = 0; k < kAblProcesses; ++k) EXPECT_TRUE(ProcessScriptLines(ff, k, false).empty());
}

TEST_F(ProcessScripts, ImportWritesOneScriptPerProcessAndKeepsProcessZero) {
    AblRecord p0 = AblRec(2, 9), p1 = AblRec(1, 9);
    AblPut(p0, 2, 4, 1);
    AblPut(p1, 2, 4, 2);
    // Byte 5 holds the letter that closes the POSITION2 line in the script.
    p0[5] = 'A';
    WriteAll(RunPath("OLD.TMA"), "");
    // The imported file has no process 55, so this script can disappear only by being deleted, not
    // by being overwritten. OLD.TMA does not carry the name pattern of the imported scripts and
    // has to survive.
    WriteAll(RunPath("Ablauf55.TMA"), "ANMERKUNG alt\r\n");
    WriteAll(RunPath("JOB.ABL"), test::AblBytesText(AblFile({{p0}, {p1}})));
    ASSERT_TRUE(ImportAblBytesFrom(RunPath("JOB.ABL")));
    EXPECT_EQ(SplitLines(ScriptFile(0)),
              (std::vector<std::string>{"ANMERKUNG Ablauf: 0", "POSITION2     1.000    0.000 A"}));
    EXPECT_EQ(SplitLines(ScriptFile(1))[0], "ANMERKUNG Ablauf: 1");
    EXPECT_FALSE(Exists(RunPath("Ablauf55.TMA"))) << "old scripts are replaced";
    EXPECT_TRUE(Exists(RunPath("OLD.TMA")));
    // A file larger than any offset reaches is refused and changes nothing.
    std::vector<u8> big = AblFile({{p0}});
    // One byte over the limit, so the check is made at its exact edge.
    big.resize(std::size_t(kAblLargestFile) + 1, 0);
    WriteAll(RunPath("BIG.ABL"), test::AblBytesText(big));
    EXPECT_FALSE(ImportAblBytesFrom(RunPath("BIG.ABL")));
    // Still the script of the first import: the refusal comes before old scripts are removed.
    EXPECT_TRUE(Exists(RunPath(ScriptFileName(0))));
    // A file past 60000 bytes is read whole: its last process is complete.
    std::vector<AblRecord> many(7000, p0);
    // 7000 records of 9 bytes are 63000 bytes, which puts process 3 behind the 60000 mark. If
    // reading stopped there, process 2 would miss lines and process 3 its record.
    std::vector<u8> large = AblFile({{}, {}, many, {p1}});
    ASSERT_GT(large.size(), 60000u);
    WriteAll(RunPath("LARGE.ABL"), test::AblBytesText(large));
    ASSERT_TRUE(ImportAblBytesFrom(RunPath("LARGE.ABL")));
    // The heading and 7000 records.
    EXPECT_EQ(SplitLines(ScriptFile(2)).size(), 7001u);
    EXPECT_EQ(SplitLines(ScriptFile(3)).size(), 2u);
}

TEST_F(ProcessScripts, DamagedProcessFilesAreSafe) {
    const std::vector<u8> seed = AblFile({test::AblEveryOpcode(), {AblText(5, std::string(90, 'x'))}});
    const char* env = std::getenv("QUOR_FUZZ_RUNS");
    const int runs = env ? std::atoi(env) : 300;
    // The fixed seed gives the same mutations on every run, so a failure can be repeated.
    // QUOR_FUZZ_RUNS sets the number of rounds.
    std::mt19937 rng(2903);
    for (int r = 0; r < runs; ++r) {
        std::string m = test::MutateOutsideBytes(test::AblBytesText(seed), rng, 6);
        const std::vector<u8> bytes(m.begin(), m.end());
        // Goes through all process numbers although the seed fills two, because a mutated
        // directory can make other entries point somewhere.
        for (int k = 0; k < kAblProcesses; ++k) {
            const std::vector<std::string> lines = ProcessScriptLines(bytes, k, r % 2 == 0);
            // Bounds the output, so a reader that takes the same bytes again and again is noticed
            // by its number of lines.
            ASSERT_LT(lines.size(), 70000u);
        }
    }
    WriteAll(RunPath("F.ABL"), test::AblBytesText(seed));
    EXPECT_TRUE(ImportAblBytesFrom(RunPath("F.ABL")));
}

// ---- script lines ----

TEST(ScriptLines, KeywordsNumbersWordsAndTexts) {
    // One line with several rules at once: the keyword is raised to capitals and ends at the tab,
    // a comma serves as decimal point, -3*2 is worked out to -6, and the semicolon cuts off the
    // rest. The Script functions consume the line from left to right, so the order of the calls
    // below matters.
    TScriptLineReader r = ReadScriptLine("position2\t12,5 -3*2 e ; comment");
    EXPECT_EQ(r.keyword, "POSITION2");
    EXPECT_DOUBLE_EQ(ScriptNumber(r), 12.5);
    EXPECT_DOUBLE_EQ(ScriptNumber(r), -6.0);
    EXPECT_EQ(ScriptLetter(r), 'E');
    EXPECT_DOUBLE_EQ(ScriptNumber(r), 0.0) << "a missing number reads as 0";
    // Bad numbers read as 0; "1e999" is the numbers 1 and 999.
    TScriptLineReader bad = ReadScriptLine("X 5/0 1e999");
    // The failed division uses up its own text, which is why the next call goes on with 1 instead
    // of meeting 5/0 again.
    EXPECT_DOUBLE_EQ(ScriptNumber(bad), 0.0);
    EXPECT_DOUBLE_EQ(ScriptNumber(bad), 1.0);
    EXPECT_DOUBLE_EQ(ScriptNumber(bad), 999.0);
    // Keywords are cut to 10 characters.
    EXPECT_EQ(ReadScriptLine(std::string(200, 'k')).keyword, std::string(10, 'K'));
    EXPECT_EQ(ScriptText(ReadScriptLine("TEXTESC   :a;b")), "a") << "a semicolon cuts the text";
    // The line is cut to 255 characters before anything else is looked for, so the colon at
    // position 300 is lost.
    EXPECT_EQ(ReadScriptLine(std::string(300, 'a') + ":x").line.size(), 255u);
}

// ---- the interpreter ----

TEST_F(ProcessScripts, EdgeCasesOfTheKeywordTable) {
    struct Case {
        const char* what;
        const char* script;
        std::vector<TVectorRecord> expected;
    };
    // Mirroring at 50 takes x to 2 * 50 - x, so 10 becomes 90. In the POSITION2 case the current
    // point is (5, 5), and a move relative to it would give (6, 6) instead of (1, 1). An output
    // record of kind 133 has 1 for set or 2 for clear in x and the output number in y; WARTEEING
    // 17 leaves none.
    const Case cases[] = {
        {"GERADE2 with X moves without a record", "GERADE2 10 0 X\r\nGERADE2 0 0 E\r\n", {MakeRecord(10, 10, 0)}},
        {"SPIEGEL 50 mirrors x", "SPIEGEL 50\r\nPOSITION2 10 0 E\r\n", {MakeRecord(10, 90, 0)}},
        {"POSITION2 is relative to the origin", "GERADE2 5 5 X\r\nPOSITION2 1 1 E\r\n",
         {MakeRecord(10, 1, 1)}},
        {"TEXTRET goes one line down and keeps x", "GERADE2 3 0 X\r\nTEXTRET :AB\r\nGERADE2 0 0 E\r\n", {}},
        {"out of range does nothing", "GERADE2 10000 0 E\r\nPOSITION2 1 99999 E\r\nFRAESERRAD 0\r\n", {}},
        {"Z keeps its A-axis angle when mirrored", "SPIEGEL 50\r\nZ 10 30 0 0\r\n",
         {MakeRecord(132, 30, 0), MakeRecord(11, 90, 0), MakeRecord(10, 90, 0)}},
        {"outputs go straight to the layer", "AUSGSETZ 3\r\nWARTEEING 17\r\nAUSGLOESCH 2\r\n",
         {MakeRecord(133, 1, 3), MakeRecord(133, 2, 2)}},
        {"unknown keywords and bad bytes are skipped", "STOP\r\n\x01\x02\xff\r\nKALIBRIER 1\r\n!X 1\r\n", {}},
    };
    for (const Case& c : cases) {
        test::TrackRecs got = RunLines(c.script);
        // The TEXTRET case is picked by the start of its description and has an empty expected
        // list, so rewording that text would send it to the wrong branch.
        if (std::string(c.what).rfind("TEXTRET", 0) == 0) {
            ASSERT_FALSE(got.empty()) << c.what;
            EXPECT_EQ(got.back().kind, 10);
            EXPECT_NEAR(got.back().x, 3.0f, 1e-4) << c.what;
            // With the default text settings one line down is 15. The closing GERADE2 0 0 E has no
            // length and only records where the current point is.
            EXPECT_NEAR(got.back().y, -15.0f, 1e-4) << c.what;
        } else {
            ASSERT_EQ(got.size(), c.expected.size()) << c.what;
            for (std::size_t k = 0; k < got.size(); ++k) {
                EXPECT_EQ(got[k].kind, c.expected[k].kind) << c.what << " record " << k;
                EXPECT_NEAR(got[k].x, c.expected[k].x, 1e-4) << c.what << " record " << k;
                EXPECT_NEAR(got[k].y, c.expected[k].y, 1e-4) << c.what << " record " << k;
            }
        }
        WriteAll(RunPath("Layer0.TMP"), "");
    }
}

TEST_F(ProcessScripts, CalledScriptsNestOneLevel) {
    // A script calling itself, and a called script calling a third one:
    // those lines do nothing.
    EXPECT_EQ(RunLines("RUFEABL 7\r\nPOSITION2 1 1 E\r\n", "ABLAUF7.TMA").size(), 1u);
    WriteAll(RunPath("Layer0.TMP"), "");
    WriteAll(RunPath("Ablauf2.TMA"), "POSITION2 2 2 E\r\nRUFEABL 3\r\n");
    WriteAll(RunPath("Ablauf3.TMA"), "POSITION2 3 3 E\r\n");
    // The origin starts at (0, 0), so the first call draws at 2. The second starts from there and
    // draws at 2 + 2 = 4. The last line draws at 4 because the origin is back at 0; otherwise it
    // would be 6. A fourth record would mean that the nested RUFEABL 3 had run.
    const test::TrackRecs got = RunLines("RUFEABL 2\r\nRUFEABL 2\r\nPOSITION2 4 4 E\r\n");
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(+got[0].x, 2.0f);
    // The second call runs too; its origin is the current point (2, 2),
    // and the origin goes back to (0, 0) when a script ends.
    EXPECT_EQ(+got[1].x, 4.0f);
    EXPECT_EQ(+got[2].x, 4.0f);
    // A missing called script is skipped with the open error.
    CamError = 0;
    WriteAll(RunPath("Layer0.TMP"), "");
    EXPECT_EQ(RunLines("RUFEABL 9\r\nPOSITION2 4 4 E\r\n").size(), 1u);
    EXPECT_EQ(CamError, 1003);
    // CamError is a global that outlives the run, so the provoked error is cleared before it can
    // reach other checks.
    CamError = 0;
}

TEST_F(ProcessScripts, LayersAreSwitchedWithinRange) {
    // LAYER 9 is above the count of 3 and ignored, so (1, 1) lands in layer 0. LOADLAYER 1 comes
    // while layer 1 is itself the output; the single record found there below shows that it adds
    // nothing.
    const test::TrackRecs got = RunLines("LAYER 9\r\nPOSITION2 1 1 E\r\nLAYER 2\r\nPOSITION2 2 2 E\r\n"
                                         "WERKZEUG 5\r\nPOSITION2 5 5 E\r\nLOADLAYER 1 1 1 0\r\n");
    ASSERT_EQ(got.size(), 1u) << "LAYER above the layer count keeps the output layer";
    const test::TrackRecs two = test::ReadTrackFile(RunPath("Layer2.TMP"));
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(+two[0].x, 2.0f);
    // WERKZEUG 5 is layer 5 mod 4 = 1.
    const test::TrackRecs one = test::ReadTrackFile(RunPath("Layer1.TMP"));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(+one[0].x, 5.0f);
}

TEST_F(ProcessScripts, RectanglesAndDrillHolesFollowTheCutterRadius) {
    struct Case {
        const char* script;
        f64 area;
        const char* orientation;
    };
    // With radius 1 the outside path is 22 x 12 = 264 and the inside path 18 x 8 = 144; with x the
    // contour keeps its 20 x 10 = 200 whatever the cutter. A negative area means clockwise.
    const Case cases[] = {{"FRAESERRAD 1\r\nRECHTECK 20 10 A\r\n", -264, "cw"},
                          {"FRAESERRAD 1\r\nRECHTECK 20 10 I\r\n", 144, "ccw"},
                          {"FDURCH 2\r\nRECHTECK 20 10 x\r\n", 200, "ccw"}};
    for (const Case& c : cases) {
        const test::TrackRecs got = RunLines(std::string("GERADE2 50 50 X\r\n") + c.script);
        ASSERT_EQ(got.size(), 5u);
        EXPECT_EQ(got[0].kind, 11);
        // The shoelace sum over neighbouring points. The fifth record repeats the first corner, so
        // no closing term is needed.
        f64 area = 0;
        for (std::size_t k = 0; k + 1 < got.size(); ++k)
            area += (f64(got[k].x) * got[k + 1].y - f64(got[k + 1].x) * got[k].y) / 2;
        EXPECT_NEAR(area, c.area, 1e-3) << c.script;
        WriteAll(RunPath("Layer0.TMP"), "");
    }
    // BOHREN d 10, s 2, R 1: radii 2 and 4, both clockwise from (x + 2, y).
    const test::TrackRecs holes = RunLines("FRAESERRAD 1\r\nGERADE2 20 10 X\r\nBOHREN 0 0 10 0 2 0\r\n");
    // Each circle opens with a record of kind 11, so these indices mark where the passes begin.
    // The outer radius is half of 10 less the cutter radius, 5 - 1 = 4, and the step of 2 puts one
    // pass inside it.
    std::vector<std::size_t> moves;
    for (std::size_t k = 0; k < holes.size(); ++k)
        if (holes[k].kind == 11) moves.push_back(k);
    ASSERT_EQ(moves.size(), 2u);
    for (std::size_t m : moves) {
        EXPECT_NEAR(holes[m].x, 22.0f, 1e-4);
        EXPECT_NEAR(holes[m].y, 10.0f, 1e-4);
    }
    EXPECT_NEAR(std::hypot(holes[2].x - 20.0, holes[2].y - 10.0), 2.0, 1e-3);
    EXPECT_LT(+holes[2].y, 10.0f) << "clockwise";
    // The second pass also starts at x + 2, inside its own circle, so its radius is measured at
    // the last point. A path that leaves a point right of the centre towards smaller y runs
    // clockwise.
    EXPECT_NEAR(std::hypot(holes.back().x - 20.0, holes.back().y - 10.0), 4.0, 1e-3);
    EXPECT_LT(+holes[moves[1] + 1].y, 10.0f) << "clockwise";
}

// The drawn records against shapely's circles, ellipses and lines.
std::string ShapeOracle(const test::TrackRecs& recs, const std::string& shape) {
    // The process number in the name keeps test programs that run side by side from overwriting
    // each other's points.
    const std::string pts = "/tmp/quor-script-points-" + std::to_string(::getpid()) + ".txt";
    {
        // The stream lives in its own block so that the file is flushed and closed before the
        // script opens it.
        std::ofstream f(pts);
        for (const TVectorRecord& r : recs) f << r.x << " " << r.y << "\n";
    }
    // The error output is joined to the answer, so a message from the script can show up in the
    // failure text of the caller.
    const std::string cmd = quor::test::OraclePython() + " " + QUOR_SOURCE_DIR +
                            "/tests/jobs/oracles/script_shapes.py " + pts + " " + shape + " 2>&1";
    std::string out;
    if (FILE* pipe = popen(cmd.c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, pipe)) out += line;
        pclose(pipe);
    }
    // Removed only now, because pclose has waited for the script to finish reading.
    std::remove(pts.c_str());
    return out;
}

TEST_F(ProcessScripts, CurvesMatchTheirShapes) {
    struct Case {
        const char* script;
        std::size_t skip;  // records before the curve
        const char* shape;
        const char* orientation;
    };
    // The full circle of 8 with cutter radius 1 runs at 7 when cut inside, and clockwise; with x
    // it stays at 8 and runs counter-clockwise. No cutter radius is set before the ellipse, so its
    // half axes remain 20 and 6.
    const Case cases[] = {
        {"GERADE2 30 20 X\r\nVOLLKREIS 8 x\r\n", 0, "circle 30 20 8", "ccw"},
        {"FRAESERRAD 1\r\nGERADE2 30 20 X\r\nVOLLKREIS 8 I\r\n", 0, "circle 30 20 7", "cw"},
        {"GERADE2 -5 7 X\r\nELLIPSE 20 6 A\r\n", 0, "ellipse -5 7 20 6", "ccw"},
        // KREIS: the current point at 90 degrees on a circle of 10, a
        // half turn on to 270: the left half of the circle around (0, -10).
        {"POSITION2 0 0 A\r\nKREIS 10 90 180\r\n", 0, "arc 0 -10 10 90 180", "open"},
        {"AXYZ 1 0 0 0 0 0\r\nFRAESERRAD 1\r\nAXYZ 2 10 0 -1 1 0\r\nAXYZ 2 10 10 -1 0 0\r\n", 0,
         "polyline 0 0 12 0 10 10", "open"},
    };
    for (const Case& c : cases) {
        const test::TrackRecs got = RunLines(c.script);
        ASSERT_GE(got.size(), 3u) << c.script;
        // The script answers with the distance, the arc step, the area and the orientation, in
        // this order.
        std::istringstream in(ShapeOracle(got, c.shape));
        f64 distance = -1, step = 0, area = 0;
        std::string orientation;
        in >> distance >> step >> area >> orientation;
        ASSERT_GE(distance, 0) << c.script << ": " << in.str();
        if (std::string(c.shape).rfind("polyline", 0) == 0) {
            // Straight lines have no arc step to excuse a deviation, so they get a fixed narrow
            // limit; curves are drawn as chords and may be off by up to one step.
            EXPECT_LT(distance, 1e-4) << c.script;
        } else {
            EXPECT_LE(distance, step) << c.script << " within the arc step";
        }
        if (std::string(c.orientation) != "open") {
            EXPECT_EQ(orientation, c.orientation) << c.script;
        }
        WriteAll(RunPath("Layer0.TMP"), "");
    }
}

TEST_F(ProcessScripts, SplinesEndWithTheirLastPiece) {
    const std::string points = "POSITION2 0 0 A\r\nSPLISTART 5\r\nPOSITION2 10 0 E\r\nPOSITION2 20 5 E\r\n"
                               "POSITION2 30 0 E\r\nPOSITION2 40 5 E\r\nPOSITION2 50 0 E\r\n";
    // Both runs use the same points and differ only in the SPLINEEND line, so equal record counts
    // mean that the end of the script writes the last piece too.
    const test::TrackRecs ended = RunLines(points + "SPLINEEND\r\n");
    WriteAll(RunPath("Layer0.TMP"), "");
    const test::TrackRecs open = RunLines(points);
    // The script names six positions; more records than that show that a curve was drawn between
    // them instead of the bare points.
    EXPECT_GT(ended.size(), 6u);
    EXPECT_EQ(open.size(), ended.size()) << "a script ending with the spline on finishes it";
}

TEST_F(ProcessScripts, PartsAreScaledTurnedAndMovedWhole) {
    // A part with its extent, a line and an arc point: every position
    // follows the part to the current point.
    test::TrackRecs part = {MakeRecord(1, 0, 0), MakeRecord(5, 10, 5), MakeRecord(11, 0, 0), MakeRecord(10, 10, 0),
                            MakeRecord(14, 10, 5, 2.5f), MakeRecord(150, 7, 8, 1)};
    test::WriteTrackFile(RunPath("PART.TM1"), part);
    // A contour file of 9-byte records: kind, x, y.
    std::string q2r;
    for (const TVectorRecord& r : {MakeRecord(11, 1, 2), MakeRecord(10, 3, 4)}) {
        q2r += char(r.kind);
        const f32 xy[2] = {r.x, r.y};
        // Two raw 4-byte floats after the kind byte make up the 9 bytes of a record.
        q2r.append(reinterpret_cast<const char*>(xy), 8);
    }
    WriteAll(RunPath("OUTLINE.Q2R"), q2r);
    const test::TrackRecs got =
        RunLines("GERADE2 100 50 X\r\nLOAD PART.TM1 2 2 90\r\nLOAD PART.DXF 1 1 0\r\nLOAD OUTLINE.Q2R 1 1 0\r\n");
    // The two extra records come from the contour file, so the LOAD of PART.DXF, which does not
    // exist, added none.
    ASSERT_EQ(got.size(), part.size() + 2);
    // Scaled by 2, turned by 90 degrees and moved to (100, 50), a point (x, y) goes to (100 - 2y,
    // 50 + 2x): (10, 5) becomes (90, 70). The record of kind 150 keeps its 7 and 8, as it is not
    // transformed. The contour's (3, 4) lands at (103, 54), so the current point did not move with
    // the first LOAD.
    const f32 expected[][2] = {{100, 50}, {90, 70}, {100, 50}, {100, 70}, {90, 70}, {7, 8}};
    EXPECT_NEAR(got[6].x, 101.0f, 1e-3);
    EXPECT_NEAR(got[7].y, 54.0f, 1e-3);
    for (std::size_t k = 0; k < part.size(); ++k) {
        EXPECT_EQ(got[k].kind, part[k].kind);
        EXPECT_NEAR(got[k].x, expected[k][0], 1e-3) << k;
        EXPECT_NEAR(got[k].y, expected[k][1], 1e-3) << k;
    }
}

TEST_F(ProcessScripts, TextsAreLaidOutAndCutAtTheLineCapacity) {
    // The GERADE2 without length leaves a record at the current point, which makes the end of the
    // text line readable from the layer.
    const test::TrackRecs laid = RunLines("TEXTESC :HI\r\nGERADE2 0 0 E\r\n");
    ASSERT_GT(laid.size(), 3u);
    EXPECT_GT(+laid.back().x, 5.0f) << "the current point moves to the end of the line";
    WriteAll(RunPath("Layer0.TMP"), "");
    // Text lines: each TEXTESC adds one line to the store and nothing to
    // the layer; continuation beyond 100 characters is cut.
    SetTextMode('S');
    std::string script;
    // Four pieces of 40 are 160 characters. The store's line takes two of them and 20 of the
    // third; the rest and the closing "end" are dropped.
    for (int k = 0; k < 4; ++k) script += "TEXT& :" + std::string(40, char('a' + k)) + "\r\n";
    script += "TEXTESC :end\r\nTEXTESC :two\r\n";
    EXPECT_TRUE(RunLines(script).empty());
    TTextLine line{};
    ASSERT_GT(ReadStoredTextLine(kTextStoreName, 1, line), 0);
    EXPECT_EQ(line.text.len, 100);
    ASSERT_GT(ReadStoredTextLine(kTextStoreName, 2, line), 0);
    // The overfull line has no effect on the next: TEXTESC closed it, so "two" starts a line of
    // its own.
    EXPECT_EQ(std::string(line.text.View()), "two");
}

TEST_F(ProcessScripts, DamagedScriptsAreSafe) {
    const std::string seed =
        "FRAESERRAD 1\r\nPOSITION2 5 5 A\r\nRECHTECK 20 10 A\r\nVOLLKREIS 5 I\r\nELLIPSE 4 2 x\r\nKREIS 3 0 90\r\n"
        "BOHREN 0 0 10 0 2 0\r\nSPLISTART 4\r\nPOSITION2 1 1 E\r\nPOSITION2 2 3 E\r\nPOSITION2 4 1 E\r\n"
        "POSITION2 6 3 E\r\nSPIEGEL 10\r\nZ 1 2 3 1\r\nD 1 2 3 1\r\nTEXT& :ab\r\nTEXTESC :cd\r\nLFDNR 5 0\r\n"
        "LAYER 1\r\nRUFEABL 1\r\nAXYZ 2 1 1 1 1 1\r\nGERADE3 1 1 1\r\n";
    // The called script calls itself and another one, so the seed's RUFEABL 1 meets the nesting
    // limit in both forms.
    WriteAll(RunPath("ABLAUF1.TMA"), "RUFEABL 1\r\nRUFEABL 2\r\n");
    WriteAll(RunPath("ABLAUF2.TMA"), "POSITION2 1 1 E\r\n");
    const char* env = std::getenv("QUOR_FUZZ_RUNS");
    // A script run writes and reads files, and the setting is divided by 5 here: 500 gives 100
    // runs.
    const int runs = env ? std::atoi(env) / 5 : 40;
    std::mt19937 rng(2904);
    for (int r = 0; r < runs; ++r) {
        const std::string m = test::MutateOutsideBytes(seed, rng, 16);
        RunLines(m);
        CamError = 0;
        // All four layers are emptied, since a mutated LAYER or WERKZEUG line can send records to
        // another one and the files would grow from run to run.
        for (int k = 0; k <= 3; ++k) WriteAll(RunPath(LayerTmpName(k)), "");
    }
    // A keyword far beyond its 10 characters and a line that begins with a number. No records are
    // compared: the test passes when every run returns.
    RunLines(std::string(1000, 'Z') + "\r\n5/0 1e999\r\n");
}

}  // namespace
}  // namespace quor
