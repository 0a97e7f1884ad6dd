// The machine words of the G-code-like dialects read back by LinuxCNC's
// interpreter (rs274, package linuxcnc-uspace): the canonical calls it
// makes of them carry the tool, spindle speed, feed and coolant written.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "nc/DialectTraits.h"
#include "nc/NcArcBlocks.h"
#include "nc/NcLinearMove.h"
#include "nc/NcMachineWords.h"
#include "nc/NcOutput.h"
#include "nc/NcPositioning.h"
#include "nc/NcProgramEnd.h"
#include "nc/NcProgramHeader.h"
#include "nc/NcStartBlock.h"
#include "nc/NcToolWords.h"
#include "nc/NcWords.h"
#include "NcJobFixture.h"
#include "NcTestSupport.h"
#include "support/Fixture.h"

namespace quor {
namespace {

using test::Buffered;
using test::MakeNcContext;

class NcRs274 : public test::RunDirTest {
protected:
    // Runs the interpreter on a program; its canonical calls, or the
    // reason it stopped.
    bool Interpret(const std::string& program, std::string& calls,
                   const std::string& tools = "T1 P1 D0.2 Z0 ;engraver\nT5 P5 D3.0 Z0 ;cutter\n") {
        WriteAll(RunPath("prog.ngc"), program);
        WriteAll(RunPath("tools.tbl"), tools);
        // The interpreter maps its tool table into $HOME/.tool.mmap; parallel
        // runs sharing one file die of SIGBUS when another truncates it. Each
        // run gets its own home: the run directory.
        std::filesystem::remove(RunPath("calls.txt"));
        const std::string cmd = "cd '" + RunDir() + "' && HOME='" + RunDir() + "' rs274 -g -t '" + RunPath("tools.tbl") + "' '" + RunPath("prog.ngc") + "' '" +
                                RunPath("calls.txt") + "' > '" + RunPath("rs274.log") + "' 2>&1";
        const int rc = std::system(cmd.c_str());
        calls = ReadAll(RunPath("calls.txt")) + ReadAll(RunPath("rs274.log"));
        return rc == 0;
    }
};

TEST_F(NcRs274, ToolSpindleFeedAndCoolantWordsOfTheGCodeDialects) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    for (TDinIsoDialect d : {0, 15, 17, 50, 94, 95, 96, 110, 125}) {
        SCOPED_TRACE("dialect " + std::to_string(d));
        auto ctx = MakeNcContext(d, 1);
        ctx->DinIsoSettings.DialectOptions[d].ToolChangeCode = 1;
        ctx->CurrentTool = 5;
        std::string toolLine = NcToolCallWord(*ctx);
        toolLine += NcToolChangeWord(*ctx);
        WriteNcLine(toolLine, *ctx);
        ctx->SpindleSpeed = 12000.0f;
        WriteNcLine(NcSpindleWord(*ctx) + " M3", *ctx);
        ctx->LastFeed = 1.2f;
        TVectorRecord target{10, 10.0f, 5.0f, 2.0f};
        WriteNcLine("G1" + NcMoveWords(target, *ctx) + NcFeedWord(*ctx), *ctx);
        const std::string coolant = NcCoolantWord(*ctx);
        WriteNcLine(coolant, *ctx);
        WriteNcLine("M2", *ctx);
        const std::string program = Buffered(*ctx);

        std::string calls;
        ASSERT_TRUE(Interpret(program, calls)) << program << calls;
        EXPECT_NE(calls.find("SELECT_TOOL(5)"), std::string::npos) << program << calls;
        EXPECT_NE(calls.find("CHANGE_TOOL("), std::string::npos) << program << calls;
        EXPECT_NE(calls.find("SET_SPINDLE_SPEED(0, 12000.0000)"), std::string::npos) << program << calls;
        EXPECT_NE(calls.find("START_SPINDLE_CLOCKWISE("), std::string::npos) << program << calls;
        EXPECT_NE(calls.find("SET_FEED_RATE(1200.0000)"), std::string::npos) << program << calls;
        EXPECT_NE(calls.find("STRAIGHT_FEED(10.0000, 5.0000, -2.0000,"), std::string::npos) << program << calls;
        // Dialects 94 and 95 have no coolant word.
        EXPECT_EQ(coolant.empty(), d == 94 || d == 95);
        EXPECT_EQ(calls.find("FLOOD_ON()") != std::string::npos, !coolant.empty()) << program << calls;
    }
}

// The canonical calls, one per line, up to the first feed move.
std::vector<std::string> CallsBeforeFirstFeed(const std::string& calls) {
    std::vector<std::string> out;
    std::istringstream in(calls);
    std::string line;
    while (std::getline(in, line)) {
        if (line.find("STRAIGHT_FEED(") != std::string::npos) return out;
        out.push_back(line);
    }
    return {};
}

// The start blocks of dialects 0, 15 and 17, a cut and "M30": the program
// reads without error, and before the first feed move the traverses lift
// the tool to the safety height where it stands and then reach the
// approach point at that height. The approach point is the start position
// (5, 6), or the job's first move (12.5, 7.25) when it is not set.
TEST_F(NcRs274, StartBlocksOfTheGCodeDialects) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    for (TDinIsoDialect d : {0, 15, 17}) {
        for (bool set : {true, false}) {
            SCOPED_TRACE("dialect " + std::to_string(d) + (set ? " set" : " not set"));
            auto ctx = test::MakeNcJobContext(d, 1, set);
            WriteNcStartBlock(*ctx);
            WriteNcLine("G1 Z-0.5 F500", *ctx);
            WriteNcLine("G1 X40 Y7.25", *ctx);
            WriteNcLine("M30", *ctx);
            const std::string program = Buffered(*ctx);

            std::string calls;
            ASSERT_TRUE(Interpret(program, calls)) << program << calls;
            EXPECT_NE(calls.find("SELECT_TOOL(1)"), std::string::npos) << program << calls;
            EXPECT_NE(calls.find("SET_SPINDLE_SPEED(0, 18000.0000)"), std::string::npos) << program << calls;
            const std::vector<std::string> before = CallsBeforeFirstFeed(calls);
            std::vector<std::string> traverses;
            for (const std::string& c : before)
                if (c.find("STRAIGHT_TRAVERSE(") != std::string::npos) traverses.push_back(c);
            ASSERT_EQ(traverses.size(), 2u) << program << calls;
            const std::string xy = set ? "5.0000, 6.0000, " : "12.5000, 7.2500, ";
            EXPECT_NE(traverses[0].find("STRAIGHT_TRAVERSE(0.0000, 0.0000, 10.0000"), std::string::npos)
                << traverses[0];
            EXPECT_NE(traverses[1].find("STRAIGHT_TRAVERSE(" + xy + "10.0000"), std::string::npos) << traverses[1];
        }
    }
}

// The z of a STRAIGHT_TRAVERSE call (its third number), or NaN.
double TraverseZ(const std::string& call) {
    double x = 0, y = 0, z = 0;
    const std::size_t at = call.find("STRAIGHT_TRAVERSE(");
    if (at == std::string::npos ||
        std::sscanf(call.c_str() + at, "STRAIGHT_TRAVERSE(%lf, %lf, %lf", &x, &y, &z) != 3)
        return std::nan("");
    return z;
}

// "G90", the positioning to the first contour, a cut, the tool change to
// tool 3 with the next contour's position, a cut, "M30": the program reads
// without error, and between the two cuts the interpreter retracts to the
// safety height, selects tool 3 (and changes it where the row writes the
// tool-change word), and traverses to the next start before it feeds.
TEST_F(NcRs274, ToolChangeBetweenTwoCutsOfTheGCodeDialects) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    for (TDinIsoDialect d : {0, 15, 17, 50, 94, 95, 96, 110, 125}) {
        SCOPED_TRACE("dialect " + std::to_string(d));
        auto ctx = test::MakeNcJobContext(d, 1, true);
        ctx->CurrentTool = ctx->RequestedTool = 1;
        ctx->SpindleSpeed = ctx->RequestedSpindle = 18000.0f;
        WriteNcLine("G90", *ctx);

        ctx->MoveTarget = MakeRecord(11, 12.5f, 7.25f, 0.0f);
        TVectorRecord first = ctx->MoveTarget;
        WritePositioningBlock(NcXYWords(first, *ctx), *ctx);
        WriteNcLine("G1 Z-0.5 F500", *ctx);
        WriteNcLine("G1 X40 Y7.25", *ctx);
        const std::size_t changeAt = ctx->OutBufferUsed;

        ctx->RequestedTool = 3;
        ctx->RequestedSpindle = 12000.0f;
        ctx->MoveTarget = MakeRecord(11, 0.0f, -2.0f, 0.0f);
        TVectorRecord next = ctx->MoveTarget;
        WritePositioningBlock(NcXYWords(next, *ctx), *ctx);
        const std::string change = Buffered(*ctx).substr(changeAt);
        WriteNcLine("G1 Z-1.5 F500", *ctx);
        WriteNcLine("G1 X10 Y5", *ctx);
        WriteNcLine("M30", *ctx);
        const std::string program = Buffered(*ctx);

        std::string calls;
        ASSERT_TRUE(Interpret(program, calls, "T1 P1 D0.2 Z0 ;engraver\nT3 P3 D3.0 Z0 ;cutter\n"))
            << program << calls;
        // The calls after the first cut's last feed move, up to the next feed.
        std::vector<std::string> between;
        {
            std::istringstream in(calls);
            std::string line;
            int feeds = 0;
            while (std::getline(in, line)) {
                if (line.find("STRAIGHT_FEED(") != std::string::npos) {
                    if (++feeds == 3) break;
                    continue;
                }
                if (feeds == 2) between.push_back(line);
            }
        }
        ASSERT_FALSE(between.empty()) << program << calls;
        std::size_t retract = between.size(), select = between.size(), changed = between.size(),
                    approach = between.size();
        for (std::size_t i = 0; i < between.size(); ++i) {
            const std::string& c = between[i];
            if (retract == between.size() && std::fabs(TraverseZ(c) - 10.0) < 1e-4) retract = i;
            if (c.find("SELECT_TOOL(3)") != std::string::npos) select = i;
            if (c.find("CHANGE_TOOL(") != std::string::npos) changed = i;
            if (c.find("STRAIGHT_TRAVERSE(0.0000, -2.0000,") != std::string::npos) approach = i;
        }
        EXPECT_LT(retract, select) << program << calls;
        EXPECT_LT(select, approach) << program << calls;
        EXPECT_LT(approach, between.size()) << program << calls;
        const bool writesM6 = change.find(" M6") != std::string::npos || change.find(" M06") != std::string::npos;
        if (writesM6) {
            EXPECT_GT(changed, select) << program << calls;
            EXPECT_LT(changed, approach) << program << calls;
        } else {
            EXPECT_EQ(changed, between.size()) << program << calls;
        }
    }
}

// The whole headers of the G-code-like dialects (title block and start
// block), a cut and "M30": the program reads without error; the first tool
// is selected (and changed where the row writes the tool-change word), the
// spindle started at its speed, the first traverse lifts the tool to the
// safety height where it stands, and a traverse at that height goes to the
// start position or, when it is not set, to the job's first move (dialect
// 50: the first move, and only when the start position is set).
TEST_F(NcRs274, WholeHeadersOfTheGCodeDialects) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    struct {
        TDinIsoDialect d;
        bool change;  // the row writes T + M6
    } const cases[] = {{0, true},  {15, false}, {17, false}, {50, true}, {94, true},
                       {95, true}, {96, true},  {110, true}, {125, true}};
    for (const auto& c : cases) {
        for (bool set : {true, false}) {
            SCOPED_TRACE("dialect " + std::to_string(c.d) + (set ? " set" : " not set"));
            auto ctx = test::MakeNcJobContext(c.d, 1, set);
            ctx->DinIsoSettings.DialectOptions[c.d].ToolChangeCode = 1;
            ctx->DinIsoSettings.CurrentDialect = u16(c.d);
            WriteProgramHeader(*ctx);
            WriteNcLine("G1 Z-0.5 F500", *ctx);
            WriteNcLine("G1 X40 Y7.25", *ctx);
            WriteNcLine("M30", *ctx);
            const std::string program = Buffered(*ctx);

            std::string calls;
            ASSERT_TRUE(Interpret(program, calls)) << program << calls;
            EXPECT_NE(calls.find("SELECT_TOOL(1)"), std::string::npos) << program << calls;
            EXPECT_EQ(calls.find("CHANGE_TOOL(") != std::string::npos, c.change) << program << calls;
            EXPECT_NE(calls.find("SET_SPINDLE_SPEED(0, 18000.0000)"), std::string::npos) << program << calls;
            EXPECT_NE(calls.find("START_SPINDLE_CLOCKWISE("), std::string::npos) << program << calls;
            std::vector<std::string> traverses;
            for (const std::string& line : CallsBeforeFirstFeed(calls))
                if (line.find("STRAIGHT_TRAVERSE(") != std::string::npos) traverses.push_back(line);
            ASSERT_FALSE(traverses.empty()) << program << calls;
            EXPECT_NE(traverses[0].find("STRAIGHT_TRAVERSE(0.0000, 0.0000, 10.0000"), std::string::npos)
                << traverses[0];
            if (c.d == 50 && !set) {
                EXPECT_EQ(traverses.size(), 1u) << program << calls;
                continue;
            }
            ASSERT_GE(traverses.size(), 2u) << program << calls;
            const std::string xy = set && c.d != 50 ? "5.0000, 6.0000, " : "12.5000, 7.2500, ";
            EXPECT_NE(traverses[1].find("STRAIGHT_TRAVERSE(" + xy + "10.0000"), std::string::npos) << traverses[1];
        }
    }
}

// The fixture job's two contours (tool 1, then tool 3) written as the body
// writes them: each contour start through the positioning block, each
// path point through the cutting move, "M30" at the end. The program reads
// without error; every feed move ends at the job's point (X = x, Y = y,
// Z = minus the depth) within the dialect's resolution, and the feed rate
// in force is the path's feed (1.2 m/min) in mm/min.
TEST_F(NcRs274, CuttingMovesOfTwoContoursOfTheGCodeDialects) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    const std::vector<TVectorRecord> job = test::NcFixtureJob();
    for (TDinIsoDialect d : {0, 15, 17, 50, 94, 95, 96, 110, 125}) {
        SCOPED_TRACE("dialect " + std::to_string(d));
        auto ctx = test::MakeNcJobContext(d, 1, true);
        ctx->CurrentTool = ctx->RequestedTool = 1;
        ctx->SpindleSpeed = ctx->RequestedSpindle = 18000.0f;
        WriteNcLine("G90", *ctx);

        std::vector<TVectorRecord> points;  // the job's cut points, in order
        f32 feed = 0.0f;                    // the path's XY feed, m/min
        for (const TVectorRecord& rec : job) {
            const u8 kind = rec.kind;
            if (kind == 156) feed = f32(rec.x);
            if (kind == 157) {
                ctx->RequestedTool = i32(std::lround(f32(rec.value)));
                ctx->RequestedSpindle = f32(rec.x);
            }
            if (kind == 11) {
                ctx->PendingMove = false;
                ctx->MoveTarget = rec;
                TVectorRecord start = ctx->MoveTarget;
                WritePositioningBlock(NcXYWords(start, *ctx), *ctx);
            }
            if (kind == 10) {
                points.push_back(rec);
                TVectorRecord p = rec;
                AddToolPathLength(p, *ctx);
                WriteLinearMove(p, TVectorRecord{}, feed, *ctx);
            }
        }
        WriteNcLine("M30", *ctx);
        const std::string program = Buffered(*ctx);
        ASSERT_FLOAT_EQ(feed, 1.2f);

        std::string calls;
        ASSERT_TRUE(Interpret(program, calls, "T1 P1 D0.2 Z0 ;engraver\nT3 P3 D3.0 Z0 ;cutter\n"))
            << program << calls;
        const double tol = 0.5 / NcDialectTraits(d).Resolution + 1e-4;
        std::vector<std::string> feeds;
        std::vector<double> rates;  // the feed rate in force at each feed move
        {
            std::istringstream in(calls);
            std::string line;
            double rate = std::nan("");
            while (std::getline(in, line)) {
                const std::size_t at = line.find("SET_FEED_RATE(");
                if (at != std::string::npos) rate = std::atof(line.c_str() + at + 14);
                if (line.find("STRAIGHT_FEED(") != std::string::npos) {
                    feeds.push_back(line);
                    rates.push_back(rate);
                }
            }
        }
        ASSERT_EQ(feeds.size(), points.size()) << program << calls;
        for (std::size_t i = 0; i < feeds.size(); ++i) {
            double x = 0, y = 0, z = 0;
            ASSERT_EQ(std::sscanf(feeds[i].c_str() + feeds[i].find("STRAIGHT_FEED("), "STRAIGHT_FEED(%lf, %lf, %lf",
                                  &x, &y, &z),
                      3)
                << feeds[i];
            EXPECT_NEAR(x, f32(points[i].x), tol) << program << feeds[i];
            EXPECT_NEAR(y, f32(points[i].y), tol) << program << feeds[i];
            EXPECT_NEAR(z, -f32(points[i].value), tol) << program << feeds[i];
            EXPECT_NEAR(rates[i], 1200.0, 1e-3) << program << feeds[i];
        }
    }
}

// The arc block of each G-code centre form read back: the half circle
// from (10, 10) to (20, 10) about (15, 10) in both directions, and the
// full circle back to its start, give ARC_FEED with that end, that centre
// and the turn of the direction (1 counter-clockwise, -1 clockwise). Each
// block comes from its own context at (10, 10); the program returns there
// before each. Absolute centres need G90.1 first. 87 writes micrometres.
TEST_F(NcRs274, ArcBlocksOfEveryCentreForm) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    struct Form {
        TDinIsoDialect dialect;
        bool absolute;
        double unit;
    };
    const Form forms[] = {{15, true, 1},   {4, true, 1},   {92, true, 1},  {125, false, 1}, {110, false, 1},
                          {87, false, 1000}, {86, false, 1}, {115, false, 1}, {50, true, 1},  {67, true, 1}};
    struct Arc {
        bool ccw;
        f32 endX;
    };
    const Arc arcs[] = {{true, 20.0f}, {false, 20.0f}, {true, 10.0f}};
    for (const Form& f : forms) {
        SCOPED_TRACE("dialect " + std::to_string(f.dialect));
        const std::string home = "G0 X" + std::to_string(10 * f.unit) + " Y" + std::to_string(10 * f.unit) + "\n";
        std::string program = std::string(f.absolute ? "G90.1\n" : "") + home + "G1 Z-1 F100\n";
        for (const Arc& a : arcs) {
            auto ctx = MakeNcContext(f.dialect, 0);
            ctx->LastWritten = MakeRecord(10, 10.0f, 10.0f, 1.0f);
            ctx->LastFeed = 0.1f;
            WriteArcBlock(MakeRecord(19, 15.0f, 10.0f, a.ccw ? 1.0f : 0.0f), MakeRecord(10, a.endX, 10.0f, 1.0f),
                          0.1f, *ctx);
            program += Buffered(*ctx) + home;
        }
        program += "M30\n";
        std::string calls;
        ASSERT_TRUE(Interpret(program, calls)) << program << calls;
        std::size_t at = 0;
        for (const Arc& a : arcs) {
            at = calls.find("ARC_FEED(", at);
            ASSERT_NE(at, std::string::npos) << program << calls;
            double ex = 0, ey = 0, cx = 0, cy = 0;
            int turn = 0;
            ASSERT_EQ(std::sscanf(calls.c_str() + at, "ARC_FEED(%lf, %lf, %lf, %lf, %d", &ex, &ey, &cx, &cy, &turn), 5);
            EXPECT_NEAR(ex, a.endX * f.unit, 1e-3) << program;
            EXPECT_NEAR(ey, 10 * f.unit, 1e-3) << program;
            EXPECT_NEAR(cx, 15 * f.unit, 1e-3) << program;
            EXPECT_NEAR(cy, 10 * f.unit, 1e-3) << program;
            EXPECT_EQ(turn, a.ccw ? 1 : -1) << program;
            ++at;
        }
    }
}

// A short body and the program end of the G-code dialects: the program
// reads without an error and its last canonical call (before the
// interpreter's own resets) is the program end.
// Park X 5 is set and park Y is not, so the park move is read too.
TEST_F(NcRs274, ProgramEndsOfTheGCodeDialects) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    for (TDinIsoDialect d : {0, 7, 8, 10, 15, 17, 19, 24, 26, 27, 56, 58, 62, 65, 66, 82, 85, 94, 95, 96, 110, 111,
                             115, 116, 117, 123, 125, 126}) {
        SCOPED_TRACE("dialect " + std::to_string(d));
        auto ctx = MakeNcContext(d, 0);
        ctx->DinIsoSettings.EndPosX = 5.0f;
        ctx->DinIsoSettings.EndPosY = -9999.999f;
        ctx->ProgramName = "PROG";
        WriteNcLine("G0 X1 Y1 Z2", *ctx);
        WriteNcLine("G1 Z-1 F100", *ctx);
        ctx->LastWritten = MakeRecord(10, 1.0f, 1.0f, 1.0f);
        ctx->SpindleSpeed = 12000.0f;
        ctx->CoolantState = 1;
        WriteProgramEnd(*ctx);
        const std::string program = Buffered(*ctx);

        std::string calls;
        ASSERT_TRUE(Interpret(program, calls)) << program << calls;
        EXPECT_EQ(calls.find("rror"), std::string::npos) << program << calls;
        std::string last;
        std::istringstream in(ReadAll(RunPath("calls.txt")));
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line.find("ON_RESET()") == std::string::npos) last = line;
        EXPECT_NE(last.find("PROGRAM_END"), std::string::npos) << program << calls;
    }
}

}  // namespace
}  // namespace quor
