// The blocks between cuts: the retract of every form, the approach with
// its compensation words and the plunge, and the rotary rapid, each as a
// table over the dialects' rows, with the state they leave.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "nc/DinIsoSettings.h"
#include "nc/NcApproach.h"
#include "NcTestSupport.h"
#include "support/Fixture.h"

namespace quor {
namespace {

using test::Buffered;

class NcApproach : public test::RunDirTest {
protected:
    // Dialect d with tool 1 in the spindle and due, at (10, 10) and depth
    // 1; retract height 5; the next contour starts at (30, 40); feed 1.2,
    // plunge feed 0.3 m/min, the feed 1.2 written; coolant not due.
    static std::unique_ptr<TNcExportContext> Context(TDinIsoDialect d) {
        auto ctx = test::MakeNcContext(d, 0);
        ctx->CurrentTool = ctx->RequestedTool = 1;
        ctx->CoolantPending = 0;
        ctx->LastWritten = MakeRecord(10, 10.0f, 10.0f, 1.0f);
        ctx->RetractHeight = 5.0f;
        ctx->MoveTarget = MakeRecord(11, 30.0f, 40.0f, 0.0f);
        ctx->Feed = 1.2f;
        ctx->PlungeFeed = 0.3f;
        ctx->LastFeed = 1.2f;
        ctx->ZOffset = 0.0f;
        ctx->DinIsoSettings.CylinderDiameter = 40.0f;
        return ctx;
    }
};

using RowSetup = std::function<void(TNcExportContext&)>;

struct Row {
    TDinIsoDialect dialect;
    const char* out;
    RowSetup setup = nullptr;
};

const RowSetup kTool7 = [](TNcExportContext& c) { c.CurrentTool = c.RequestedTool = 7; };
const RowSetup kDrillHead = [](TNcExportContext& c) { c.CurrentTool = c.RequestedTool = 1003; };
const RowSetup kAngle = [](TNcExportContext& c) { c.AuxAtTarget = MakeRecord(131, 0.5f, 0.0f, 0.0f); };
RowSetup Side(u8 side) {
    return [side](TNcExportContext& c) { c.RadiusCompSide = side; };
}

TEST_F(NcApproach, RetractOfEveryForm) {
    const Row rows[] = {
        {0, "G0 Z5\r\n"},
        {1, "G00 Z5 *\r\n"},
        {22, "L Z5 R FMAX M\r\n"},
        {11, "N1 G0 Y5\r\n"},
        {25, "G00 Z-5.\r\n"},
        {81, "G00 Z-5.\r\n"},
        {113, "G00 Z-5.\r\n"},
        {31, "MOV Z-5.00\r\n"},
        {45, "G00 Z-5.\r\n"},
        {80, "G0 Z-0.1969\r\n"},
        {32, "G0 Z5.\r\n"},
        {32, "G0 X5.\r\n", [](TNcExportContext& c) { c.TurretWrap = true; }},
        {38, ""},
        {93, ""},
        {39, "G0 Z5 A28.648\r\n", kAngle},
        {108, "G0 Z5 A28.648\r\n", kAngle},
        {44, "PTP {Z 5}\r\n"},
        {74, "G0 X5\r\n"},
        {87, "G00 Z+5000 D+07\r\n", kTool7},
        {100, "G0 Z5\r\n"},
        {102, "G01 X45 F12000\r\n"},
        {103, "G01 Z5 F12000\r\n"},
        {107, "S0\r\n"},
        {111, "S0\r\n"},
        {117, "S0\r\n"},
        {121, "M5\r\nG0 Z5\r\n"},
        {122, "M5\r\nG0 Z5\r\n"},
        {123, "G0 Z5\r\n"},
        // already at the retract height
        {0, "", [](TNcExportContext& c) { c.LastWritten.value = -5.0f; }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("dialect " + std::to_string(r.dialect));
        auto ctx = Context(r.dialect);
        if (r.setup) r.setup(*ctx);
        RetractToSafeHeight(*ctx);
        EXPECT_EQ(Buffered(*ctx), r.out);
        EXPECT_FLOAT_EQ(ctx->LastWritten.value, -5.0f);
        EXPECT_FLOAT_EQ(ctx->MoveTarget.value, -5.0f);
    }
    // The offset word names the tool asked for: with a change due the
    // retract is the position of the tool-change block.
    auto change = Context(87);
    change->RequestedTool = 9;
    RetractToSafeHeight(*change);
    const std::string out = Buffered(*change);
    EXPECT_EQ(out.substr(out.size() - 17), "G00 Z+5000 D+09\r\n") << out;

    auto lathe = Context(100);
    RetractToSafeHeight(*lathe);
    EXPECT_FLOAT_EQ(lathe->LastWritten.y, 5.0f);
}

// With a tool change due, 123 writes no retract: the tool-change block
// goes to the safety height, which the position then holds. 102 writes
// the tool change with the positioning first, then the retract.
TEST_F(NcApproach, ApproachWithAToolChangeDue) {
    auto ctx = Context(123);
    ctx->RequestedTool = 2;
    RetractToSafeHeight(*ctx);
    EXPECT_EQ(Buffered(*ctx), "");
    EXPECT_FLOAT_EQ(ctx->LastWritten.value, -10.0f);
    EXPECT_FLOAT_EQ(ctx->MoveTarget.value, -10.0f);

    auto app = Context(123);
    app->RequestedTool = 2;
    app->PendingMove = true;
    ApproachAndPlunge(2.0f, *app);
    EXPECT_EQ(Buffered(*app),
              "G0 Z10\r\nT2 M6\r\nS1000 M3\r\nG43 H2\r\nG0 X30 Y40\r\nM8\r\nG0 Z5\r\nG1 Z-2 F300\r\n");

    auto lathe = Context(102);
    lathe->RequestedTool = 2;
    lathe->PendingMove = true;
    ApproachAndPlunge(2.0f, *lathe);
    const std::string out = Buffered(*lathe);
    const std::string tail = "T0202\r\nG98\r\nS1000 M23 M7\r\nM60\r\nG107 C20\r\nG01 Z30 C40 F12000\r\n"
                             "G01 X45 F12000\r\nG01 X38 F300\r\n";
    EXPECT_EQ(out, tail);
}

TEST_F(NcApproach, ApproachOfEveryFormAndThePlunge) {
    const Row rows[] = {
        {0, "G0 Z5\r\nG0 X30 Y40\r\nG1 Z-2 F300\r\n"},
        {5, "G0 Z5\r\nG0 G41 X30 Y40\r\nG1 Z-2 F300\r\n", Side(2)},
        {5, "G0 Z5\r\nG0 G42 X30 Y40\r\nG1 Z-2 F300\r\n", Side(3)},
        {5, "G0 Z5\r\nG0 X30 Y40\r\nG1 Z-2 F300\r\n", Side(1)},
        {12, "N1 G0 Z5\r\nN2 G0 G41 X30 Y40 Z5\r\nN3 G1 X30 Y40 Z-2 G27 F300\r\n",
         [](TNcExportContext& c) { c.Dialect12Comp = true; }},
        {12, "N1 G0 Z5\r\nN2 G0 X30 Y40 Z5\r\nN3 G1 X30 Y40 Z-2 G27 F300\r\n"},
        {81, "G00 Z-5.\r\nG00 X30. Y40.\r\nG41\r\nM12\r\nG01 Z2. F5\r\n", Side(2)},
        {81, "G00 Z-5.\r\nG00 X30. Y40.\r\nG42\r\nM12\r\nG01 Z2. F5\r\n", Side(3)},
        {81, "G00 Z-5.\r\nG00 X30. Y40.\r\nM12\r\nG01 Z2. F5\r\n", Side(1)},
        {25, "G00 Z-5.\r\nG00 X30. Y40.\r\nM12\r\nG01 Z2. F5\r\n", kTool7},
        {25, "G00 Z-5.\r\nG00 X30. Y40.\r\nG01 Z2. F5\r\n", kDrillHead},
        {113, "G00 Z-5.\r\nG00 X30. Y40.\r\nG01 Z2. F5\r\n", kDrillHead},
        {39, "G0 Z5 A28.648\r\nG0 X30 Y40\r\nG1 Z-2 F300\r\n", kAngle},
        {123, "G0 Z5\r\nG0 X30 Y40\r\nG1 Z-2 F300\r\n"},
        {100, "G0 Z5\r\nG0 X30\r\nG1 Z40 F5\r\n"},
        {102, "G01 X45 F12000\r\nG01 Z30 C40 F12000\r\nG01 X38 F300\r\n"},
        {121, "M5\r\nG0 Z5\r\nG0 X30 Y40\r\nG1 Z-2 F300\r\nS1000 M3\r\n"},
        {122, "M5\r\nG0 Z5\r\nG0 X30 Y40\r\nS1000 M3\r\nG1 Z-2 F300\r\n"},
        {38, "G0 X30. Y40.\r\n"},
        {93, "L X30 Y40 F MAX\r\n"},
        {87, "G00 Z+5000 D+07\r\nG00 X+30000 Y+40000\r\nG01 Z-2000 D+07 F300\r\n", kTool7},
        {44, "PTP {Z 5}\r\nPTP {X 30, Y 40}\r\nLIN {Z -2}\r\n"},
        {74, "G0 X5\r\nG0 Z30 Y-40\r\nG1 X-2 F300\r\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("dialect " + std::to_string(r.dialect));
        auto ctx = Context(r.dialect);
        if (r.setup) r.setup(*ctx);
        ctx->PendingMove = true;
        ctx->PointRun = true;
        ctx->PointPlungeZ = 3.0f;
        ApproachAndPlunge(2.0f, *ctx);
        EXPECT_EQ(Buffered(*ctx), r.out);
        EXPECT_FALSE(ctx->PendingMove);
        EXPECT_FALSE(ctx->PointRun);
        EXPECT_FLOAT_EQ(ctx->PointPlungeZ, 0.0f);
        // Compensation is on exactly where a compensation word was written.
        const std::string out = Buffered(*ctx);
        const bool comp = out.find("G41") != std::string::npos || out.find("G42") != std::string::npos;
        EXPECT_EQ(ctx->RadiusCompActive, comp);
    }
}

// "M12" once for the first plunge of a single tool, "M22" with the next
// retract; none for a drill head.
TEST_F(NcApproach, ToolDownAndUpOfDialect25) {
    auto ctx = Context(25);
    kTool7(*ctx);
    ctx->PendingMove = true;
    ApproachAndPlunge(2.0f, *ctx);
    ctx->PendingMove = true;
    ctx->MoveTarget = MakeRecord(11, 50.0f, 40.0f, 0.0f);
    ApproachAndPlunge(2.0f, *ctx);
    EXPECT_EQ(Buffered(*ctx), "G00 Z-5.\r\nG00 X30. Y40.\r\nM12\r\nG01 Z2. F5\r\n"
                              "G00 Z-5.\r\nM22\r\nG00 X50.\r\nM12\r\nG01 Z2. F5\r\n");
    EXPECT_TRUE(ctx->ToolDownWritten);
}

TEST_F(NcApproach, PlungeFeedOnlyBelowTheOffsetAndPointRunsContinue) {
    struct Case {
        f32 depth;
        const char* out;
        i16 plungeMove;
    };
    for (const Case& c : {Case{0.5f, "G1 Z-0.5 F1200\r\n", 0}, Case{2.0f, "G1 Z-2 F300\r\n", 1}}) {
        auto ctx = Context(0);
        ctx->LastWritten.value = 0.0f;
        ctx->MoveTarget = ctx->LastWritten;
        ctx->LastFeed = 0.0f;
        ctx->ZOffset = 1.0f;
        ApproachAndPlunge(c.depth, *ctx);
        EXPECT_EQ(Buffered(*ctx), c.out);
        EXPECT_EQ(ctx->PlungeMove, c.plungeMove);
        EXPECT_FLOAT_EQ(ctx->PointPlungeZ, 1.0f);
    }
    // Not deeper than the target, no point run: nothing.
    auto still = Context(0);
    still->MoveTarget.value = 3.0f;
    ApproachAndPlunge(2.0f, *still);
    EXPECT_EQ(Buffered(*still), "");

    // A point run goes on from the last point, whatever the target held.
    auto run = Context(0);
    run->PointRun = true;
    run->LastWritten = MakeRecord(12, 12.0f, 13.0f, 1.0f);
    ApproachAndPlunge(2.0f, *run);
    EXPECT_EQ(Buffered(*run), "G1 Z-2 F300\r\n");
    EXPECT_FLOAT_EQ(run->MoveTarget.x, 12.0f);
    EXPECT_FLOAT_EQ(run->MoveTarget.y, 13.0f);
    EXPECT_FLOAT_EQ(run->MoveTarget.value, 2.0f);
}

TEST_F(NcApproach, RotaryRapidOfEveryForm) {
    const RowSetup comp = [](TNcExportContext& c) { c.RadiusCompActive = true; };
    const Row rows[] = {
        {0, "G0 A90\r\n"},
        {0, "G0 B90\r\n", [](TNcExportContext& c) { c.RotaryLetter = 2; }},
        {0, "G0 C90\r\n", [](TNcExportContext& c) { c.RotaryLetter = 3; }},
        {1, "G00 A90 *\r\n"},
        {42, "G00 A90.0\r\n"},
        {4, "R A90.\r\n"},
        {5, "G0 A90\r\n"},
        {5, "G40\r\nG0 A90\r\n", comp},
        {81, "G40\r\nG0 A90.\r\n", comp},
        {9, "FASTABS A90000\r\n"},
        {106, "COOLANT OFF\r\nFASTABS A90000\r\n", [](TNcExportContext& c) { c.CoolantState = 1; }},
        {12, "N1 G0 A90\r\n"},
        {12, "N1 S1000 M36\r\nN2 G0 G40 A90\r\n",
         [](TNcExportContext& c) {
             c.RadiusCompActive = true;
             c.CoolantPending = 1;
         }},
        {22, "L A90 R FMAX M\r\n"},
        {47, "L A90 R FMAX M\r\n"},
        {54, "L A90 R FMAX M\r\n"},
        {69, "L A90 F MAX\r\n"},
        {93, "L A90 F MAX\r\n"},
        {105, "L A90 F MAX\r\n"},
        {114, "L A90 F MAX\r\n"},
        {70, "L A90 F5000\r\n"},
        {71, "L A90 F5000\r\n"},
        // with rotary output, or without a letter: nothing at all
        {5, "", [](TNcExportContext& c) { c.WrapActive = true; c.RadiusCompActive = true; }},
        {0, "", [](TNcExportContext& c) { c.RotaryLetter = 0; }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("dialect " + std::to_string(r.dialect));
        auto ctx = Context(r.dialect);
        ctx->RotaryLetter = 1;
        if (r.setup) r.setup(*ctx);
        const bool wrap = ctx->WrapActive;
        WriteRotaryRapid(MakeRecord(132, 90.0f, 7.0f, 0.0f), *ctx);
        EXPECT_EQ(Buffered(*ctx), r.out);
        EXPECT_EQ(ctx->RadiusCompActive, wrap);
        EXPECT_EQ(ctx->CoolantPending, 0);
    }
    // Dialect 55's cylinder blocks take the offset, rotary output or not.
    for (bool wrap : {false, true}) {
        for (u8 snippets : {0, 1}) {
            auto ctx = Context(55);
            ctx->RotaryLetter = 1;
            ctx->WrapActive = wrap;
            ctx->DinIsoSettings.UseSnippetFiles = snippets;
            WriteRotaryRapid(MakeRecord(132, 90.0f, 7.0f, 0.0f), *ctx);
            EXPECT_FLOAT_EQ(ctx->WrapYOffset, snippets ? 7.0f : 0.0f);
            EXPECT_EQ(Buffered(*ctx), wrap ? "" : "G0 A90\r\n");
        }
    }
}

}  // namespace
}  // namespace quor
