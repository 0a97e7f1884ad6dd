/*
 * Checks how a pending number in the global CamError becomes a message box, a log line and a
 * remaining code. The tests put a code into CamError, call ReportCamError() and read what the
 * fixture collected through Boxes() and fake::LogLines(). Restart() comes between runs in the
 * loops, so that the counts belong to a single report. SetCamErrorFromHatch() is covered as the
 * step before, which turns a hatcher result into such a code or leaves the pending one alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/CommandState.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "toolpath/CamErrors.h"
#include "toolpath/ToolpathFixture.h"

using namespace quor;

namespace {

class CamErrors : public fake::ToolpathTest {};

// One row of the report table. Without a caption the text is not compared, as there is no box to
// hold it.
struct ReportCase {
    i32 code;
    const char* caption;  // nullptr: no box
    std::string text;
    const char* logLine;
    // Equals the code for rows that stay pending, and is 0 for 1000 to 1100, where reporting also
    // clears the error.
    i32 after;            // CamError after the report
};

// A std::string rather than a literal, so that the rows for 7 and 12 can append it to their own
// text with +.
const std::string kAdvice =
    "\r\nReduce the amount of data and/or\r\nraise the rounding angle!";

TEST_F(CamErrors, EachCodeRangeReachesTheUserWithItsBoxAndLogLine) {
    // Rows sit on both sides of the range edges: 119 has no box but 120 has the plain "Error:
    // 120", and 1100 is a file error while 1101 is not. Row 43 shows the hatcher's own number, 43
    // - 20 = 23.
    const ReportCase cases[] = {
        {2, "Error", "QRKORRD : too many vectors per path", "#0000 : Fehler 2", 2},
        {3, "Error", "QRKORRD : too many contours (>20000)", "#0000 : Fehler 3", 3},
        {4, "Error", "QRKORRD : disk error", "#0000 : Fehler 4", 4},
        {5, nullptr, "", "#0000 : Fehler 5", 5},
        {6, "Error", "QRKORRD : crossing in path(s)?", "#0000 : Fehler 6", 6},
        {7, "QUOR", "QRKORRD : too many control vectors!" + kAdvice, "#0000 : Fehler 7", 7},
        {8, "Error", "QRKORRD : crossing in path(s)?", "#0000 : Fehler 8", 8},
        {9, "Error", "QRKORRD : calculation too deep", "#0000 : Fehler 9", 9},
        {10, "Error", "QRKORRD :\r\nToo many 3D vectors from one contour vector!", "#0000 : Fehler 10", 10},
        {11, "Error", "QRKORRD : crossing in path(s)?", "#0000 : Fehler 11", 11},
        {12, "QUOR", "QRKORRD : too many points." + kAdvice, "#0000 : Fehler 12", 12},
        {13, "Error", "QRKORRD : fault in the contour!", "#0000 : Fehler 13", 13},
        {14, "Error", "QRKORRD : not enough memory!", "#0000 : Fehler 14", 14},
        {15, "Error", "This contour crosses itself: 3\r\nCrossing at 10.000, -5.500", "#0000 : Fehler 15", 15},
        {16, "Error", "Settings too long to keep: not stored", "#0000 : Fehler 16", 16},
        {17, "Error", "Quote or line break in a name refused", "#0000 : Fehler 17", 17},
        {18, "Error", "A value is not a number: not stored", "#0000 : Fehler 18", 18},
        {20, "Error", "The path would cut into contour 3\r\nToo near at 10.000, -5.500", "#0000 : Fehler 20", 20},
        {21, "Error", "A point of this contour is no number: 3", "#0000 : Fehler 21", 21},
        {23, nullptr, "", "#0000 : Fehler 23", 23},
        {40, "Error", "QSCHRAFF : wrong clearing boundary", "#0000 : Fehler 40", 40},
        {41, "Error", "QSCHRAFF : no data - empty field", "#0000 : Fehler 41", 41},
        {42, "Error", "QSCHRAFF : wrong clearing data", "#0000 : Fehler 42", 42},
        {43, "Error", "QSCHRAFF : error 23", "#0000 : Fehler 43", 43},
        {44, "Error", "QSCHRAFF : too many clearing paths", "#0000 : Fehler 44", 44},
        {45, "Error", "QSCHRAFF : wrong clearing angle", "#0000 : Fehler 45", 45},
        {50, "Error", "Error writing the file!", "#0000 : Fehler 50", 50},
        {51, "Error", "Tool tip width is 0!", "#0000 : Fehler 51", 51},
        {52, "Error", "No tool angle!", "#0000 : Fehler 52", 52},
        {53, nullptr, "", "#0000 : Fehler 53", 53},
        {54, "Error", "Contour start at a sharp corner", "#0000 : Fehler 54", 54},
        {60, "Error", "Not enough free disk space", "#0000 : Fehler 60", 60},
        {100, "Error", "KONTBILD : no data", "#0000 : Fehler 100", 100},
        {101, "Error", "KONTBILD : too many path pieces", "#0000 : Fehler 101", 101},
        {102, "Error", "Error writing the file!", "#0000 : Fehler 102", 102},
        {103, "Error", "KONTBILD : path cannot be made", "#0000 : Fehler 103", 103},
        {104, "Error", "KONTBILD : path cannot be made", "#0000 : Fehler 104", 104},
        {105, "QUOR", "Done, see the information line", "#0000 : Fehler 105", 105},
        {119, nullptr, "", "#0000 : Fehler 119", 119},
        {120, "Error", "Error: 120", "#0000 : Fehler 120", 120},
        {150, "Error", "Error: 150", "#0000 : Fehler 150", 150},
        {199, "Error", "Error: 199", "#0000 : Fehler 199", 199},
        {200, "QUOR", "This picture format is not supported!", "#0000 : Fehler 200", 200},
        {300, nullptr, "", "#0000 : Fehler 300", 300},
        {303, nullptr, "", "#0000 : Fehler 303", 303},
        {310, "QUOR", "Contour spiral: crosses the contour!", "#0000 : Fehler 310", 310},
        {999, nullptr, "", "#0000 : Fehler 999", 999},
        {1000, "Error", " File-Error IOResult=1000", "#0000 : IOFehler 1000", 0},
        {1001, "Error", " File-Error IOResult=1001", "#0000 : IOFehler 1001", 0},
        {1011, "Error", " File-Error IOResult=1011", "#0000 : IOFehler 1011", 0},
        {1100, "Error", " File-Error IOResult=1100", "#0000 : IOFehler 1100", 0},
        {1101, nullptr, "", "#0000 : Fehler 1101", 1101},
        {1200, nullptr, "", "#0000 : Fehler 1200", 1200},
        {-5, nullptr, "", "#0000 : Fehler -5", -5},
    };
    // The contour that codes 15 and 20 name, as the correction leaves it.
    CamErrorContour = 3;
    // The texts print three decimals, so 10.0 reads "10.000" and -5.5 reads "-5.500". The values
    // are set once, so they must survive both Restart() and the reports of earlier rows.
    CamErrorX = 10.0;
    CamErrorY = -5.5;
    for (const ReportCase& c : cases) {
        // Comes before the code is set, so that nothing the restart resets can replace it.
        Restart();
        CamError = c.code;
        ReportCamError();
        if (c.caption) {
            // An ASSERT, because Boxes()[0] is read next. A failure ends the whole loop, so later
            // rows are then not tried.
            ASSERT_EQ(Boxes().size(), 1u) << c.code;
            EXPECT_EQ(Boxes()[0].caption, c.caption) << c.code;
            EXPECT_EQ(Boxes()[0].text, c.text) << c.code;
        } else {
            EXPECT_TRUE(Boxes().empty()) << c.code;
        }
        ASSERT_EQ(fake::LogLines().size(), 1u) << c.code;
        EXPECT_EQ(fake::LogLines()[0], c.logLine) << c.code;
        EXPECT_EQ(CamError, c.after) << c.code;
    }
}

TEST_F(CamErrors, QuietModeSkipsBoxesButStillLogs) {
    const i32 codes[] = {2, 7, 50, 105, 150, 1011};
    for (const i32 code : codes) {
        Restart();
        QuietMode = true;
        CamError = code;
        ReportCamError();
        // Put back before the checks: a failing ASSERT returns from the test at once and would
        // leave the global switched on.
        QuietMode = false;
        EXPECT_TRUE(Boxes().empty()) << code;
        ASSERT_EQ(fake::LogLines().size(), 1u) << code;
        // 1011 lies in the file error range, so its log prefix differs and it is cleared even
        // though no box was shown.
        EXPECT_EQ(fake::LogLines()[0], (code == 1011 ? "#0000 : IOFehler " : "#0000 : Fehler ") + std::to_string(code));
        EXPECT_EQ(CamError, code == 1011 ? 0 : code);
    }
}

TEST_F(CamErrors, NothingPendingShowsAndLogsNothing) {
    CamError = 0;
    ReportCamError();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(fake::LogLines().empty());
}

// The cancel mark is joined to the line LogCommand() began, which is why two lines are expected
// and not three. The error line that follows carries #0000 although CurrentCommand is 612.
TEST_F(CamErrors, CancelMarksTheCommandLineThenLogs) {
    CurrentCommand = 612;
    LogCommand(612, "Fraesbahn");
    CamError = ceCancelled;
    ReportCamError();
    EXPECT_TRUE(Boxes().empty());
    ASSERT_EQ(fake::LogLines().size(), 2u);
    EXPECT_EQ(fake::LogLines()[0], "#0612 : Fraesbahn : AbbruchEsc");
    EXPECT_EQ(fake::LogLines()[1], "#0000 : Fehler 1");
    EXPECT_EQ(CamError, 1);  // the command loop clears it
}

// Hatcher results are moved up by 20, so 20 becomes 40 and 25 becomes 45. Result 3 after a cancel
// is the exception: the pending 1 stays, where the sum would give 23.
TEST_F(CamErrors, HatchCancelStaysACancel) {
    struct Case { i32 before; u8 hatch; i32 after; };
    const Case cases[] = {
        {1, 3, 1},     // Esc in the hatcher: EscPressed's 1 survives
        {0, 20, 40},
        {0, 21, 41},
        {0, 23, 43},
        {0, 25, 45},
        {1011, 0, 1011},  // no hatch error leaves a pending code alone
    };
    for (const Case& c : cases) {
        CamError = c.before;
        SetCamErrorFromHatch(c.hatch);
        // The cast matters because a u8 would be streamed as a character.
        EXPECT_EQ(CamError, c.after) << int(c.hatch);
    }
    Restart();
    CamError = 1;
    SetCamErrorFromHatch(3);
    ReportCamError();
    EXPECT_TRUE(Boxes().empty());
    // Looks at the last line without checking the count, since a cancel may also write its mark to
    // the log.
    EXPECT_EQ(fake::LogLines().back(), "#0000 : Fehler 1");
}

}  // namespace
