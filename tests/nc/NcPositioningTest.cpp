// The positioning block without a tool change, for every dialect: the
// line each dialect writes for a position text, nothing for an empty one,
// the rapid numbering flag raised either way, and the state the rows
// change (feed, compensation, the arc and circle flags, the position).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "foundation/base/StandIns.h"
#include "nc/NcPositioning.h"
#include "NcJobFixture.h"
#include "support/Fixture.h"

namespace quor {
namespace {

using test::Buffered;

class NcPositioning : public test::RunDirTest {
protected:
    // Dialect d with tool 1 in the spindle and due: the target (12.5, 7.25)
    // at depth 0.5, feed 1 m/min, coolant not due, rapid flag cleared.
    static std::unique_ptr<TNcExportContext> Context(TDinIsoDialect d) {
        auto ctx = test::MakeNcJobContext(d, 0, true);
        ctx->CurrentTool = ctx->RequestedTool = 1;
        ctx->MoveTarget = MakeRecord(11, 12.5f, 7.25f, 0.5f);
        ctx->LastFeed = 1.0f;
        ctx->NumberingFlags[0] = false;
        ctx->DinIsoSettings.NcMindRetract = 0;
        return ctx;
    }
};

const char* const kP = " X12.5 Y7.25";

// The line end of the dialect, and the block number of the dialects that
// never switch numbering off.
std::string E(TDinIsoDialect d) { return d == 1 ? " *\r\n" : d == 24 || d == 119 ? ";\r\n" : "\r\n"; }
std::string N(TDinIsoDialect d) { return d == 11 || d == 12 || d == 14 ? "N1 " : ""; }

TEST_F(NcPositioning, EveryDialectsLineWithoutToolChange) {
    const struct {
        std::vector<TDinIsoDialect> dialects;
        const char* line;  // "|" stands for the line end
        bool feedZero;
    } groups[] = {
        {{1, 25, 30, 33, 36, 42, 45, 51, 52, 72, 87, 98, 113}, "G00 X12.5 Y7.25|", false},
        {{4}, "R X12.5 Y7.25|", false},
        {{9}, "FASTABS X12.5 Y7.25|", false},
        {{20, 39, 56, 108, 109, 55}, "G0 X12.5 Y7.25|", true},
        {{22, 47, 54}, "L X12.5 Y7.25 R FMAX M|", true},
        {{31}, "MOV X12.5 Y7.25|", false},
        {{40}, "G0 Z10|G0 X12.5 Y7.25|G0 X12.5 Y7.25|", false},
        {{44}, "PTP { X12.5 Y7.25}|", false},
        {{68, 69, 73, 93, 105, 114}, "L X12.5 Y7.25 F MAX|", true},
        {{70, 71}, "L X12.5 Y7.25 F5000|", true},
        {{81}, "G00 X12.5 Y7.25|", false},
        {{99}, "L X12.5 Y7.25 FMAX|", true},
        {{102, 103}, "G01 X12.5 Y7.25 F12000|", false},
        {{106}, "COOLANT OFF|FASTABS X12.5 Y7.25|", false},
    };
    std::set<TDinIsoDialect> special;
    for (const auto& g : groups) special.insert(g.dialects.begin(), g.dialects.end());
    std::vector<TDinIsoDialect> all;
    for (TDinIsoDialect d = 0; d <= 126; ++d) all.push_back(d);
    all.push_back(999);
    for (TDinIsoDialect d : all) {
        SCOPED_TRACE("dialect " + std::to_string(d));
        std::string want = "G0 X12.5 Y7.25|";
        bool feedZero = false;
        for (const auto& g : groups)
            for (TDinIsoDialect x : g.dialects)
                if (x == d) {
                    want = g.line;
                    feedZero = g.feedZero;
                }
        std::string bytes;
        for (char c : want) bytes += c == '|' ? E(d) : std::string(1, c);
        // The block number where numbering is forced (those rows write one line).
        bytes = N(d) + bytes;

        auto ctx = Context(d);
        WritePositioningBlock(kP, *ctx);
        EXPECT_EQ(Buffered(*ctx), bytes);
        EXPECT_FLOAT_EQ(ctx->LastFeed, feedZero ? 0.0f : 1.0f);
        EXPECT_EQ(ctx->CurrentTool, 1);

        // An empty text: nothing, but the rapid flag is raised.
        auto empty = Context(d);
        WritePositioningBlock("", *empty);
        EXPECT_EQ(Buffered(*empty), "");
        EXPECT_TRUE(empty->NumberingFlags[0]);
        EXPECT_FLOAT_EQ(empty->LastFeed, 1.0f);
    }
}

// Rows that depend on a state: compensation off first (5, 12, 81), the
// coolant word when due (12), "HCI" after "SCI" (31), "M15" after "M14"
// (101), the retract and XY approach of 55 with NcMindRetract, and the
// position the XY lines leave (40).
TEST_F(NcPositioning, RowsThatDependOnState) {
    for (TDinIsoDialect d : {5, 12, 81}) {
        auto ctx = Context(d);
        ctx->RadiusCompActive = true;
        ctx->CoolantPending = d == 12;
        WritePositioningBlock(kP, *ctx);
        const std::string want = d == 5    ? "G40\r\nG0 X12.5 Y7.25\r\n"
                                 : d == 12 ? "N1 M36\r\nN2 G0 G40 X12.5 Y7.25\r\n"
                                           : "G40\r\nG00 X12.5 Y7.25\r\n";
        EXPECT_EQ(Buffered(*ctx), want) << d;
        EXPECT_FALSE(ctx->RadiusCompActive) << d;
        EXPECT_EQ(+ctx->CoolantPending, 0) << d;
    }

    auto d31 = Context(31);
    d31->CircleModeWritten = true;
    WritePositioningBlock(kP, *d31);
    EXPECT_EQ(Buffered(*d31), "HCI\r\nMOV X12.5 Y7.25\r\n");
    EXPECT_FALSE(d31->CircleModeWritten);

    for (u8 state : {u8(1), u8(255)}) {
        auto d101 = Context(101);
        d101->ArcModeState = state;
        WritePositioningBlock(kP, *d101);
        EXPECT_EQ(Buffered(*d101), state == 1 ? "M15\r\nG0 X12.5 Y7.25\r\n" : "G0 X12.5 Y7.25\r\n");
        EXPECT_EQ(+d101->ArcModeState, 0);
    }

    auto d55 = Context(55);
    d55->DinIsoSettings.NcMindRetract = 1;
    WritePositioningBlock(kP, *d55);
    EXPECT_EQ(Buffered(*d55), "G0 Z10\r\nG0 X12.5 Y7.25\r\nG0 X12.5 Y7.25\r\n");
    EXPECT_FLOAT_EQ(d55->LastFeed, 0.0f);

    auto d40 = Context(40);
    d40->MoveTarget = MakeRecord(11, 1.23456f, -2.0f, 0.5f);
    WritePositioningBlock(" X1.235 Y-2", *d40);
    EXPECT_EQ(Buffered(*d40), "G0 Z10\r\nG0 X1.235 Y-2\r\nG0 X1.235 Y-2\r\n");
    EXPECT_FLOAT_EQ(f32(d40->LastWritten.x), 1.235f);
    EXPECT_FLOAT_EQ(f32(d40->LastWritten.y), -2.0f);
}

// Three calls in a row (coolant on, default options): the same tool with a position text, the same tool
// with an empty text, then the change from tool 1 to tool 3 ("Cutter 3mm",
// 12000 rpm) with a position text. Dialects 23, 36 and 122 get a block
// modelled on their start blocks: retract, tool, positioning.
TEST_F(NcPositioning, ToolChangeBlocksBuiltSoFar) {
    const struct {
        TDinIsoDialect d;
        const char* first;   // same tool, position text
        const char* change;  // tool 1 -> 3
        u8 coolantPending;
        float speed = 12000.0f;
        float feed = 1.0f;
        bool takesTool = true;
    } cases[] = {
        {0, "G0 X12.5 Y7.25\r\n", "G0 Z10\r\nT3\r\nS12000 M3\r\nG0 X12.5 Y7.25\r\n", 1},
        {15, "G0 X12.5 Y7.25\r\n", "G0 Z10\r\nT3 M6\r\nS12000 M3\r\nG0 X12.5 Y7.25\r\n", 1},
        {94, "G0 X12.5 Y7.25\r\n", "G0 Z10\r\nT3 M6\r\nS12000 M3\r\nG0 X12.5 Y7.25\r\n", 1},
        {95, "G0 X12.5 Y7.25\r\n", "G0 Z10\r\nT3 M6\r\nS12000 M3\r\nG0 X12.5 Y7.25\r\n", 1},
        {96, "G0 X12.5 Y7.25\r\n", "G0 Z10\r\nT3 M6\r\nS12000 M3\r\nG0 X12.5 Y7.25\r\n", 1},
        {23, "G0 X12.5 Y7.25\r\n", "G0 Z10.0\r\nG0 X12.5 Y7.25\r\n", 1},  // one decimal kept
        {36, "G00 X12.5 Y7.25\r\n",
         "G00 Z10\r\nT=\"Cutter 3mm\" M6\r\nS12000 M3\r\nG00 X12.5 Y7.25\r\n", 1},
        {122, "G0 X12.5 Y7.25\r\n", "G0 Z10\r\nT3 M6\r\nG0 X12.5 Y7.25\r\n", 0},
        {999, "G0 X12.5 Y7.25\r\n", "G0 Z10\r\nG0 X12.5 Y7.25\r\n", 1},
        {3, "G0 X12.5 Y7.25\r\n", "G0 Z10\r\nT3 S12000\r\nG0 X12.5 Y7.25\r\n", 1},
        {13, "G0 X12.5 Y7.25\r\n", "G0 Z10\r\nT3 S12000\r\nG0 X12.5 Y7.25\r\n", 1},
        // The spindle held at dialect 5's limit of 127.
        {5, "G0 X12.5 Y7.25\r\n", "G0 Z10\r\nT3 M66\r\nS127 M3\r\nG0 X12.5 Y7.25\r\n", 1, 127.0f},
        {6, "G0 X12.5 Y7.25\r\n", "G0 Z10\r\nT3 S12000 M6\r\nG0 X12.5 Y7.25 M3\r\n", 1},
        {8, "G0 X12.5 Y7.25\r\n", "G0 Z10\r\nT3 S12000 M3\r\nG0 X12.5 Y7.25\r\n", 1},
        {16, "G0 X12.5 Y7.25\r\n", "G0 Z10\r\nT3\r\nS12000\r\nG0 X12.5 Y7.25\r\nM8\r\n", 0},
        {17, "G0 X12.5 Y7.25\r\n", "G0 Z10\r\nT3\r\nS12000\r\nG0 X12.5 Y7.25\r\nM8\r\n", 0},
        {18, "G0 X12.5 Y7.25\r\n", "G0 Z10\r\nT3 D3\r\nM6\r\nG43\r\nG0 X12.5 Y7.25\r\nS12000 M3\r\n", 1},
        {37, "G0 X12.5 Y7.25\r\n", "M5\r\nG0 Z10\r\nT3 M6\r\nS12000 M3\r\nG0 X12.5 Y7.25\r\n", 1, 12000.0f,
         0.0f},
        {41, "G0 X12.5 Y7.25\r\n", "G0 Z10\r\nT3 S12000 M6\r\nG0 X12.5 Y7.25 M3\r\n", 1},
        {46, "G0 X12.5 Y7.25\r\n", "G0 Z10\r\nT3 S12000 M3\r\nG0 X12.5 Y7.25\r\n", 1},
        {49, "G0 X12.5 Y7.25\r\n", "G0 Z10\r\nT3\r\nS12000 M3\r\nG0 X12.5 Y7.25\r\n", 1},
        {56, "G0 X12.5 Y7.25\r\n", "G0 Z10\r\nM9\r\nT3\r\nS12000 M3\r\nG0 X12.5 Y7.25\r\nM8\r\n", 0,
         12000.0f, 0.0f},
        {58, "G0 X12.5 Y7.25\r\n", "G0 Z10\r\nT3 S12000 M6\r\nG0 X12.5 Y7.25 M3\r\nM8\r\n", 0},
        {100, "G0 X12.5 Y7.25\r\n", "G0 Z10\r\nT3 S12000 M6\r\nG0 X12.5 Y7.25 M3\r\nM8\r\n", 0},
        // The first change leaves out the tool-change word.
        {10, "G0 X12.5 Y7.25\r\n", "G0 Z10\r\nT3 S12000 M3\r\nG0 X12.5 Y7.25\r\n", 1},
        // Blocks without positioning.
        {21, "G0 X12.5 Y7.25\r\n", "G0 Z10\r\nT3 M6\r\nS12000 M3\r\n", 0},
        {33, "G00 X12.5 Y7.25\r\n", "G00 Z10.\r\nT3 M6\r\nM8\r\nS12000\r\n", 0},
        {34, "G0 X12.5 Y7.25\r\n", "G00 Z10\r\nT3 M6\r\nM8\r\nS12000\r\n", 0},
        {35, "G0 X12.5 Y7.25\r\n", "M6\r\n", 0},
        {45, "G00 X12.5 Y7.25\r\n", "G00 Z-10.\r\nG00 T3\r\nS12000\r\n", 0},
        {51, "G00 X12.5 Y7.25\r\n", "G00 Z10\r\nS0\r\nT=\"Cutter 3mm\"\r\nM8\r\nS12000\r\n", 0},
        {52, "G00 X12.5 Y7.25\r\n", "G00 Z10\r\nT3\r\nM8\r\nS12000 M3\r\n", 0},
        {104, "G0 X12.5 Y7.25\r\n", "G0 Z10.\r\nS12000 M13\r\n", 1},
        // The tool taken without its speed.
        {29, "G0 X12.5 Y7.25\r\n", "G00 X12.5 Y7.25\r\n", 0, 1000.0f},
        {30, "G00 X12.5 Y7.25\r\n", "G00 X12.5 Y7.25\r\n", 0, 1000.0f},
        {31, "MOV X12.5 Y7.25\r\n", "MOV X12.5 Y7.25\r\n", 0, 1000.0f},
        // No tool taken: every positioning of the path block repeats the block.
        {38, "G0 X12.5 Y7.25\r\n", "M21M24\r\nG0 X12.5 Y7.25\r\n", 0, 1000.0f, 1.0f, false},
        {44, "PTP { X12.5 Y7.25}\r\n", "PTP { X12.5 Y7.25}\r\n", 0, 1000.0f, 1.0f, false},
        {79, "G0 X12.5 Y7.25\r\n", "G0 Z10\r\nG67 P3\r\nT3 S12000\r\nG68 P3\r\nG0 X12.5 Y7.25\r\n", 1},
        {82, "G0 X12.5 Y7.25\r\n", "G00 Z-10\r\nS12000\r\nG0 X12.5 Y7.25\r\n", 0},
        {125, "G0 X12.5 Y7.25\r\n",
         "G0 Z10\r\nM9\r\nM05\r\nT3 S12000 M6\r\nG0 X12.5 Y7.25\r\nG0 X12.5 Y7.25 M3\r\nM8\r\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("dialect " + std::to_string(c.d));
        auto ctx = Context(c.d);
        ctx->CoolantPending = 0;
        WritePositioningBlock(kP, *ctx);
        EXPECT_EQ(Buffered(*ctx), c.first);
        ctx->OutBufferUsed = 0;
        ctx->NumberingFlags[0] = false;
        WritePositioningBlock("", *ctx);
        EXPECT_EQ(Buffered(*ctx), "");
        EXPECT_TRUE(ctx->NumberingFlags[0]);

        ctx->RequestedTool = 3;
        ctx->RequestedSpindle = 12000.0f;
        ctx->ToolName = "Cutter 3mm";
        WritePositioningBlock(kP, *ctx);
        EXPECT_EQ(Buffered(*ctx), c.change);
        EXPECT_EQ(ctx->CurrentTool, c.takesTool ? 3 : 1);
        EXPECT_FLOAT_EQ(ctx->SpindleSpeed, c.speed);
        EXPECT_EQ(+ctx->CoolantPending, +c.coolantPending);
        EXPECT_FLOAT_EQ(ctx->LastFeed, c.feed);
        EXPECT_FALSE(ctx->RadiusCompActive);

        // The next contour of the same path block only positions.
        ctx->OutBufferUsed = 0;
        WritePositioningBlock(kP, *ctx);
        EXPECT_EQ(Buffered(*ctx), c.takesTool ? c.first : c.change);
    }
}

// Tool changes that move to the start position in mid-program leave out a
// start coordinate that is not set, and a line left without an axis word.
TEST_F(NcPositioning, ToolChangesToTheStartPositionNeverSendTheUnsetValue) {
    const struct {
        TDinIsoDialect d;
        const char* set;
        const char* notSet;
        u8 coolantPending;
        float feed;
    } cases[] = {
        {7, "G0 Z10\r\nT3 M6\r\nG188 G79\r\nS12000 M3\r\nG0 X12.5 Y7.25\r\nG0 X12.5 Y7.25\r\n",
         "G0 Z10\r\nT3 M6\r\nG188 G79\r\nS12000 M3\r\nG0 X12.5 Y7.25\r\nG0 X12.5 Y7.25\r\n", 1, 1.0f},
        // At the safety height already: no retract line.
        {39,
         "M05\r\nM09\r\nN3 T3 M6\r\nM114\r\nP2000=12000 M03\r\nG4 X2\r\nG0 X5 Y6\r\nG0 Z10 B0\r\n"
         "G0 X12.5 Y7.25\r\nM8\r\n",
         "M05\r\nM09\r\nN3 T3 M6\r\nM114\r\nP2000=12000 M03\r\nG4 X2\r\nG0 Z10 B0\r\nG0 X12.5 Y7.25\r\n"
         "M8\r\n",
         0, 0.0f},
        {84, "G53 Z100. M5\r\nT3 M6\r\nS12000 M3\r\nG90 G0 X5. Y6. Z10.\r\nG0 X12.5 Y7.25\r\n",
         "G53 Z100. M5\r\nT3 M6\r\nS12000 M3\r\nG90 G0 Z10.\r\nG0 X12.5 Y7.25\r\n", 0, 1.0f},
        {108, "M05\r\nM09\r\nT3 M6\r\nE12000 M3\r\nG0 X5 Y6\r\nG0 Z10 B0\r\nG0 X12.5 Y7.25\r\nM8\r\n",
         "M05\r\nM09\r\nT3 M6\r\nE12000 M3\r\nG0 Z10 B0\r\nG0 X12.5 Y7.25\r\nM8\r\n", 0, 0.0f},
        {109, "M05\r\nM09\r\nT3 M6\r\nE12000 M3\r\nG0 X5 Y6\r\nG0 Z10 B0\r\nG0 X12.5 Y7.25\r\nM8\r\n",
         "M05\r\nM09\r\nT3 M6\r\nE12000 M3\r\nG0 Z10 B0\r\nG0 X12.5 Y7.25\r\nM8\r\n", 0, 0.0f},
    };
    for (const auto& c : cases) {
        for (bool set : {true, false}) {
            SCOPED_TRACE("dialect " + std::to_string(c.d) + (set ? " set" : " not set"));
            auto ctx = Context(c.d);
            ctx->CoolantPending = 0;
            if (!set) ctx->DinIsoSettings.StartPosX = ctx->DinIsoSettings.StartPosY = kNcPositionNotSet;
            ctx->RequestedTool = 3;
            ctx->RequestedSpindle = 12000.0f;
            WritePositioningBlock(kP, *ctx);
            EXPECT_EQ(Buffered(*ctx), set ? c.set : c.notSet);
            EXPECT_EQ(ctx->CurrentTool, 3);
            EXPECT_EQ(+ctx->CoolantPending, +c.coolantPending);
            EXPECT_FLOAT_EQ(ctx->LastFeed, c.feed);
        }
    }

    // One coordinate set: only its word.
    auto half = Context(39);
    half->DinIsoSettings.StartPosX = -9999.0f;
    half->RequestedTool = 3;
    WritePositioningBlock(kP, *half);
    EXPECT_NE(Buffered(*half).find("\r\nG0 Y6\r\n"), std::string::npos) << Buffered(*half);

    // Dialect 7 with rotary output: "G0 Y" SY, or no line at all.
    for (bool set : {true, false}) {
        auto ctx = Context(7);
        if (!set) ctx->DinIsoSettings.StartPosY = kNcPositionNotSet;
        ctx->WrapActive = true;
        ctx->RequestedTool = 3;
        WritePositioningBlock(kP, *ctx);
        const std::string out = Buffered(*ctx);
        EXPECT_EQ(out.find("\r\nG0 Y6\r\n") != std::string::npos, set) << out;
        EXPECT_EQ(out.find("9999"), std::string::npos) << out;
        EXPECT_EQ(out.find("\r\nG0\r\n"), std::string::npos) << out;
    }

    // Away from the safety height 39 retracts first; 108 calls the axes
    // when the job holds axis records.
    auto low = Context(39);
    low->LastWritten.value = -2.0f;
    low->RequestedTool = 3;
    WritePositioningBlock(kP, *low);
    EXPECT_EQ(Buffered(*low).rfind("G0 Z10\r\nM05\r\n", 0), 0u) << Buffered(*low);
    auto axes = Context(108);
    axes->HasAuxAxes = true;
    axes->RequestedTool = 3;
    WritePositioningBlock(kP, *axes);
    EXPECT_NE(Buffered(*axes).find("T3 M6\r\nG114 K=P781 B0 L2\r\n"), std::string::npos) << Buffered(*axes);
}

// Dialect 10 leaves out the tool-change word at the first change only.
TEST_F(NcPositioning, Dialect10WritesTheToolChangeWordFromTheSecondChangeOn) {
    auto ctx = Context(10);
    for (int tool : {3, 4}) {
        ctx->OutBufferUsed = 0;
        ctx->RequestedTool = tool;
        ctx->RequestedSpindle = 12000.0f;
        WritePositioningBlock(kP, *ctx);
        EXPECT_EQ(Buffered(*ctx), tool == 3 ? "G0 Z10\r\nT3 S12000 M3\r\nG0 X12.5 Y7.25\r\n"
                                            : "G0 Z10\r\nM6\r\nT4 S12000 M3\r\nG0 X12.5 Y7.25\r\n");
        EXPECT_EQ(+ctx->SkipToolChangeWord, 0);
    }
}

// The tool-change rows not built yet say that they ran.
TEST_F(NcPositioning, OtherToolChangeBlocksAreStandIns) {
    ClearStandInCalls();
    auto ctx = Context(1);
    ctx->RequestedTool = 3;
    WritePositioningBlock(kP, *ctx);
    EXPECT_TRUE(StandInCalled("NcPositioning.toolChangeRows"));
    EXPECT_TRUE(ctx->NumberingFlags[0]);
    ClearStandInCalls();
}

}  // namespace
}  // namespace quor
