// The DATRON writer: the number format, the program of a simple contour line
// by line, the cases that change single lines (arcs, spindle, tool changes,
// the end block), records whose numbers are no positions, the tool list and
// workpiece line of a real job, and the old program kept after Esc.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../toolpath/PathRecordFiles.h"
#include "BaublysSupport.h"
#include "exchange/DatronExport.h"
#include "foundation/settings/ParamStore.h"
#include "support/Recorders.h"
#include "toolpath/ToolTable.h"

namespace quor {
namespace {

using test::BaRec;

constexpr f32 kDatronTestPi = 3.14159265f;

// The cases fix the edges of the format: trailing zeros and a bare point are dropped (12.0 gives
// 12), a value that rounds to zero loses its minus sign (-0.00001 gives 0), and NaN is written as
// 0.
TEST(DatronFormat, NumberTexts) {
    const std::vector<std::pair<f64, const char*>> cases = {
        {12.34, "12.34"}, {12.0, "12"},     {12.3456, "12.3456"}, {0, "0"},      {-0.00001, "0"},
        {-1, "-1"},       {0.5, "0.5"},     {2.02, "2.02"},       {10.1, "10.1"}, {-9999.999, "-9999.999"},
        {123456.5, "123456.5"}, {std::numeric_limits<f64>::quiet_NaN(), "0"},
    };
    for (const auto& [v, text] : cases) {
        SCOPED_TRACE(v);
        EXPECT_EQ(FormatDatronNumber(v), text);
    }
}

// Builds the program with a fixed workpiece line and returns what follows that line, or the whole
// text if the line is not found. The count of left-out records is handed on only when skipped is
// not null.
std::string DatronBody(const std::vector<TVectorRecord>& job, const TDatronSettings& s, i32* skipped = nullptr) {
    TDatronProgram p;
    BuildDatronProgram(job, s, {}, "wdef W", "M", TDatronView{}, p);
    if (skipped) *skipped = p.skipped;
    const std::string head = "wdef W\r\n";
    const std::size_t at = p.text.find(head);
    return at == std::string::npos ? p.text : p.text.substr(at + head.size());
}

// The baseline the cases vary. With start choice '0' no start position is written before the job;
// with end choice '0' the program retracts to endZ, here the 5 in "Axyz 1,10,0,5,0,0;", and then
// writes Park.
TDatronSettings DatronPlainSettings() {
    TDatronSettings s;
    s.startChoice = '0';
    s.endChoice = '0';
    s.endZ = 5;
    return s;
}

class DatronExportTest : public test::BaublysTest {};

// A contour from (0, 0) to (10, 0) after a feed header (20, 1, 2): the whole
// program as written, header and end block included.
TEST_F(DatronExportTest, SimpleContourProgram) {
    // The header's numbers can be followed into the text: 20 is the feed in the Vorschub line,
    // depth 1 becomes Z -1 in the cutting moves, and 2 is the height at which the tool reaches the
    // first point. The kind 11 record gives three lines (approach, feed, plunge), the kind 10
    // record one.
    const std::vector<TVectorRecord> job = {BaRec(156, 20, 1, 2), BaRec(11, 0, 0), BaRec(10, 10, 0)};
    TDatronProgram p;
    BuildDatronProgram(job, DatronPlainSettings(), {"T1 tool"}, "wdef 100, 50, 3.03, 0, 0, 1, 0", "M 1.1.26", {},
                       p);
    EXPECT_FALSE(p.escaped);
    // The literal is split after \xE4 because a hex escape takes in every hex digit that follows,
    // and the c of "che" is one.
    EXPECT_EQ(p.text, test::SorLines({"!M 1.1.26!", "!Bearbeitungsnullpunkt (Z=0) = Materialoberfl\xE4" "che!", " ",
                                      "_sprache 0;", "Dimension 1;", " ", ";!(T1 tool)!", " ",
                                      "wdef 100, 50, 3.03, 0, 0, 1, 0", "Drehzahl 3, 30, 0, 0;", "Axyz 1,0,0,2,0,0;",
                                      "Vorschub 20, 1, 20, 20;", "Axyz 0,0,0,-1,0,0;", "Axyz 0,10,0,-1,0,0;",
                                      "Axyz 1,10,0,5,0,0;", "Park", ";!Programmende!"}));
}

// The cases that change single lines, as the lines that must (and must not)
// appear after the workpiece line.
TEST_F(DatronExportTest, LinesOfTheCases) {
    struct Case {
        const char* what;
        std::vector<TVectorRecord> job;
        TDatronSettings s;
        // Each entry is searched as a plain substring. One that contains CR LF also fixes which
        // lines stand next to each other, and the trailing commas in the absent entries keep a
        // longer number from matching.
        std::vector<const char*> present, absent;
    };
    TDatronSettings changer = DatronPlainSettings();
    // With the changer on, the third number of a 157 record is written as the station: 2 gives
    // "Werkzeug 2". With it off the same record gives station 0. Fdurch carries twice the second
    // number of the 150 record, so 1.5 gives 3 and 1 gives 2.
    changer.toolChanger = 'J';
    TDatronSettings retractOnly = DatronPlainSettings();
    retractOnly.endChoice = 'J';
    TDatronSettings given = DatronPlainSettings();
    // Start choice 'N' takes the position from the settings, giving "Axyz 1,7,8,9,0,0;". End
    // choice 'N' travels to (-5, 6) after the retract, at the endZ of 5 inherited from the plain
    // settings.
    given.startChoice = 'N';
    given.startX = 7;
    given.startY = 8;
    given.startZ = 9;
    given.endChoice = 'N';
    given.endX = -5;
    given.endY = 6;
    TDatronSettings firstPoint = DatronPlainSettings();
    // Start choice 'J' takes X and Y from the job's first point and only the height from startZ:
    // point (3, 4) and height 4 give "Axyz 1,3,4,4,0,0;".
    firstPoint.startChoice = 'J';
    firstPoint.startZ = 4;
    // An arc record holds radius, start angle and sweep, and begins at the current point. From (0,
    // 0), radius 5 and angle pi put the centre at (5, 0), and a sweep of -pi ends at (10, 0), so
    // the line-to there has nothing left to move. Radius 2.5, angle 0 and sweep pi / 2 put the
    // centre at (-2.5, 0) and the end at (-2.5, 2.5). Kreis starts with the diameter, 10 and 5.
    const f32 pi = kDatronTestPi;
    // In the last case the depth of the 3D point is added to the header's: -1 + 0.5 gives Z -0.5.
    // The tool goes there straight from the lifted height, so no plunge at (0, 0) may appear.
    const std::vector<Case> cases = {
        {"a line-to at the arc's end writes no move",
         {BaRec(156, 20, 1, 2), BaRec(11, 0, 0), BaRec(13, 5, pi, -pi), BaRec(10, 10, 0), BaRec(10, 10, 5)},
         DatronPlainSettings(),
         {"Kreis 10,0,0,-360,180,0,0,0,2,1,0;\r\nAxyz 0,10,5,-1,0,0;"},
         {"Axyz 0,10,0,"}},
        {"a positive sweep",
         {BaRec(156, 20, 1, 2), BaRec(11, 0, 0), BaRec(13, 2.5f, 0, pi / 2)},
         DatronPlainSettings(),
         {"Kreis 5,0,0,0,0,90,0,0,2,1,0;", "Axyz 1,-2.5,2.5,5,0,0;"},
         {}},
        {"spindle 18000",
         {BaRec(157, 18000, 0, 0), BaRec(11, 0, 0), BaRec(10, 1, 0)},
         DatronPlainSettings(),
         {"Drehzahl 3, 18, 0, 0;"},
         {"Drehzahl 3, 30,", "Werkzeug"}},
        {"end choice J retracts only", {BaRec(11, 0, 0), BaRec(10, 1, 0)}, retractOnly,
         {"Axyz 1,1,0,5,0,0;\r\n;!Programmende!\r\n"}, {"Park"}},
        {"tool changer off writes station 0",
         {BaRec(150, 0, 1.5f, 0), BaRec(157, 30000, 0, 2), BaRec(11, 0, 0), BaRec(10, 1, 0)},
         DatronPlainSettings(),
         {"Werkzeug 0, 0, 0, 1;\r\nFdurch 3, 0.2, 1;\r\n"},
         {"Werkzeug 2"}},
        {"tool changer on writes the station, retracting first",
         {BaRec(150, 0, 1, 0), BaRec(156, 20, 1, 2), BaRec(11, 0, 0), BaRec(10, 1, 0), BaRec(157, 30000, 0, 2)},
         changer,
         {"Axyz 0,1,0,-1,0,0;\r\nAxyz 1,1,0,2,0,0;\r\nWerkzeug 2, 0, 0, 1;\r\nFdurch 2, 0.2, 1;\r\n"},
         {}},
        {"station 0 in every header writes no tool lines",
         {BaRec(150, 0, 1, 0), BaRec(157, 30000, 0, 0), BaRec(11, 0, 0), BaRec(10, 1, 0), BaRec(157, 30000, 0, 0)},
         changer,
         {"Axyz 0,1,0,0,0,0;"},
         {"Werkzeug", "Fdurch"}},
        {"given start and end positions",
         {BaRec(11, 1, 1), BaRec(10, 2, 1)},
         given,
         {"wdef W\r\nAxyz 1,7,8,9,0,0;\r\n", "Axyz 1,2,1,5,0,0;\r\nAxyz 1,-5,6,5,0,0;\r\n;!Programmende!"},
         {"Park"}},
        {"the job's first point as start",
         {BaRec(150, 0, 1, 0), BaRec(11, 3, 4), BaRec(10, 5, 4)},
         firstPoint,
         {"wdef W\r\nAxyz 1,3,4,4,0,0;\r\n"},
         {}},
        {"a 3D point goes to its depth plus the header's offset",
         {BaRec(156, 20, 1, 2), BaRec(11, 0, 0), BaRec(12, 1, 1, 0.5f)},
         DatronPlainSettings(),
         {"Axyz 1,0,0,2,0,0;\r\nVorschub 20, 1, 20, 20;\r\nAxyz 0,1,1,-0.5,0,0;"},
         {"Axyz 0,0,0,"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TDatronProgram p;
        BuildDatronProgram(c.job, c.s, {}, "wdef W", "M", TDatronView{}, p);
        // The whole program is printed with a failure, since a missing line is rarely understood
        // without its neighbours.
        for (const char* line : c.present) EXPECT_NE(p.text.find(line), std::string::npos) << line << "\n" << p.text;
        for (const char* line : c.absent) EXPECT_EQ(p.text.find(line), std::string::npos) << line << "\n" << p.text;
    }
}

// Records whose numbers are no positions are left out and counted; the
// program around them stays whole.
TEST_F(DatronExportTest, UnusableNumbersLeftOut) {
    const f32 nan = std::numeric_limits<f32>::quiet_NaN(), inf = std::numeric_limits<f32>::infinity();
    // Four of the six records must go: the NaN point, the finite but far too large 3.0e7, the arc
    // of infinite radius and the feed header with a NaN depth. Because that header is dropped as a
    // whole, the last point is cut at Z 0, not at any depth of its own.
    const std::vector<TVectorRecord> job = {BaRec(11, 0, 0),      BaRec(10, nan, 0),   BaRec(10, 3.0e7f, 1),
                                            BaRec(13, inf, 0, 1), BaRec(156, 20, nan, 2), BaRec(10, 4, 0)};
    i32 skipped = 0;
    const std::string body = DatronBody(job, DatronPlainSettings(), &skipped);
    EXPECT_EQ(skipped, 4);
    EXPECT_EQ(body.find("nan"), std::string::npos) << body;
    EXPECT_EQ(body.find("inf"), std::string::npos) << body;
    EXPECT_NE(body.find("Axyz 0,4,0,0,0,0;\r\nAxyz 1,4,0,5,0,0;\r\nPark\r\n;!Programmende!\r\n"), std::string::npos)
        << body;
}

// A prepared job from the files: the tool list from its path header, the
// workpiece from the layout limits and the tool's depth, CR LF lines.
TEST_F(DatronExportTest, ToolListAndWorkpieceOfAJob) {
    PutJob(test::TestMillingBlock({{0, 0}, {40, 0}, {40, 20}}));
    // The second and third fields give the workpiece: 90 - (-10) = 100 and 55 - 5 = 50 are its
    // sizes, and the minimum (-10, 5) follows later in the wdef line.
    LayoutLimits.min = TQ2RRecord{1, -10, 5};
    LayoutLimits.max = TQ2RRecord{5, 90, 55};
    TDatronSettings s = DatronPlainSettings();
    s.toolChanger = 'J';
    // Starts at -1 so that the 0 expected below must have been set by the writer.
    i32 skipped = -1;
    ASSERT_TRUE(WriteDatronFile("VekAR1.TMP", "JOB.MCR", s, TDatronView{}, skipped));
    EXPECT_EQ(skipped, 0);
    const std::string text = ReadAll(RunPath("JOB.MCR"));
    // Rebuilds the tool that the job's path header describes, so these values have to agree with
    // TestMillingBlock. They return in the program as station 3 and as Fdurch 3, twice the FrS of
    // 1.5.
    TToolRecord tool{};
    InitToolRecord(tool, 1);
    tool.FEt = 2.0f;
    tool.FrS = 1.5f;
    tool.WSt = 3;
    const std::string summary = ToolSummaryText(tool);
    // rfind with position 0 can match only at the beginning, so this tests how the text starts.
    EXPECT_EQ(summary.rfind("T3 FrS=", 0), 0u) << summary;
    EXPECT_NE(summary.find(" FEt="), std::string::npos);
    EXPECT_NE(text.find("\r\n;!(" + summary + ")!\r\n \r\nwdef 100, 50, 2.02, -10, 5, 1, 0\r\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Werkzeug 3, 0, 0, 1;\r\nFdurch 3, 0.2, 1;\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.rfind("!" + MessageText(kMsgDatronMaker, -39) + " ", 0), 0u) << text;
    EXPECT_NE(text.find("\r\n;!Programmende!\r\n"), std::string::npos);
    // Every line ends with CR LF: no bare LF.
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (text[k] == '\n') {
            // k > 0 is tested first, so an LF at the very beginning fails the check instead of
            // reading before the text.
            ASSERT_TRUE(k > 0 && text[k - 1] == '\r') << k;
        }
    }
}

// Esc keeps the old program: no file that stops at cutting depth; the
// settings read back as stored.
TEST_F(DatronExportTest, EscKeepsTheOldProgram) {
    std::vector<TVectorRecord> job = {BaRec(156, 20, 1, 2), BaRec(11, 0, 0)};
    // The hook below says Esc whenever it is asked, so the job only has to last until the writer
    // asks; 6000 points leave ample room for that.
    for (int k = 1; k <= 6000; ++k) job.push_back(BaRec(10, f32(k), 0));
    PutJob(job);
    WriteAll(RunPath("USER.MCR"), "OLD PROGRAM");
    DatronEscPressed = [] { return true; };
    test::BoxRecorder boxes;
    i32 skipped = 0;
    EXPECT_FALSE(WriteDatronFile("VekAR1.TMP", "USER.MCR", DatronPlainSettings(), TDatronView{}, skipped));
    EXPECT_EQ(ReadAll(RunPath("USER.MCR")), "OLD PROGRAM");
    // No partly written file may stay beside the old program either.
    EXPECT_FALSE(Exists(RunPath("USER.MCR.part")));
    // The user pressed Esc and knows it, so breaking off shows no message.
    EXPECT_TRUE(boxes.Texts().empty());

    // The numbers are exact in binary floating point, so they can be compared without a tolerance
    // after the round trip. Reading goes into a fresh object, not the one that was written.
    TDatronSettings s;
    s.toolChanger = 'J';
    s.startX = 1.5f;
    s.endZ = -2.25f;
    s.startChoice = 'N';
    s.endChoice = 'J';
    WriteDatronSettings(s);
    TDatronSettings back;
    ReadDatronSettings(back);
    EXPECT_EQ(back.toolChanger, 'J');
    EXPECT_EQ(f32(back.startX), 1.5f);
    EXPECT_EQ(back.endZ, -2.25f);
    EXPECT_EQ(back.startChoice, 'N');
    EXPECT_EQ(back.endChoice, 'J');
}

}  // namespace
}  // namespace quor
