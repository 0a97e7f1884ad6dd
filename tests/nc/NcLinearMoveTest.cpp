// The cutting move line of every dialect group: the spindle, feed and
// coolant words where they change (a line of their own, appended, or
// queued at a fixed spot), the move line forms, the dialects with state
// words, the incremental lathe words and the path length.
#include <gtest/gtest.h>

#include <limits>

#include <functional>
#include <string>
#include <vector>

#include "foundation/base/KernelSignals.h"
#include "nc/NcLinearMove.h"
#include "nc/NcOutput.h"
#include "nc/NcPositioning.h"
#include "nc/NcWords.h"
#include "NcJobFixture.h"
#include "support/Fixture.h"

namespace quor {
namespace {

using test::Buffered;
using TSetup = std::function<void(TNcExportContext&)>;

class NcLinearMove : public test::RunDirTest {};

// Dialect d at (12.5, 7.25), depth 0.5, tool 1 at 12000 rpm, feed 1 m/min
// written, coolant not due, "SCI" and "M14" written; then the setup and
// one move line " X20" at the feed.
std::unique_ptr<TNcExportContext> Moved(TDinIsoDialect d, const TSetup& setup, f32 feed = 1.0f,
                                        const char* text = " X20") {
    auto ctx = test::MakeNcJobContext(d, 0, true);
    ctx->CurrentTool = ctx->RequestedTool = 1;
    ctx->SpindleSpeed = ctx->RequestedSpindle = 12000.0f;
    ctx->LastFeed = 1.0f;
    ctx->CoolantPending = 0;
    ctx->ToolCallFlag = 0;
    ctx->CircleModeWritten = true;
    ctx->ArcModeState = 1;
    ctx->LastWritten = MakeRecord(0, 12.5f, 7.25f, 0.5f);
    setup(*ctx);
    WriteLinearMoveLine(text, feed, *ctx);
    return ctx;
}

struct TLineCase {
    TDinIsoDialect d;
    const char* line;
};

void Check(const std::vector<TLineCase>& cases, const TSetup& setup, f32 feed) {
    for (const TLineCase& c : cases) {
        SCOPED_TRACE("dialect " + std::to_string(c.d));
        EXPECT_EQ(Buffered(*Moved(c.d, setup, feed)), c.line);
    }
}

const TSetup kNothing = [](TNcExportContext&) {};
const TSetup kNewSpeed = [](TNcExportContext& c) { c.RequestedSpindle = 15000.0f; };
const TSetup kCoolantDue = [](TNcExportContext& c) { c.CoolantPending = 1; };

// Nothing changed: the move line of each form, with the queued " F" and
// " M" of 22, 47 and 54.
TEST_F(NcLinearMove, MoveLineOfEveryForm) {
    Check({
              {0, "G1 X20\r\n"},  // G1
              {1, "G01 X20 *\r\n"},  // G01
              {9, "MOVEABS X20\r\n"},  // MOVEABS
              {11, "N1 G1 X20\r\n"},
              {22, "L X20 R F M\r\n"},  // L ... R, " F" and " M"
              {31, "LIN X20\r\n"},  // LIN
              {44, "LIN { X20}\r\n"},  // LIN { }
              {68, "L X20\r\n"},  // L
              {69, "L X20\r\n"},  // L and the queued texts
              {102, "G01 X20\r\n"},
              {106, "COOLANT ON\r\nMOVEABS X20\r\n"},  // coolant on line; MOVEABS
              {119, "G1 X20;\r\n"},
              {999, "G1 X20\r\n"},
          },
          kNothing, 1.0f);
}

// A path block asks for another speed with the same tool: one row per
// form of the spindle table; the speed is taken.
TEST_F(NcLinearMove, SpindleChange) {
    Check({
              {0, "G1 X20 S15000\r\n"},  // appended
              {4, "G1 X20  S28\r\n"},
              {2, "S15000\r\nG1 X20\r\n"},  // a line
              {36, "S15000\r\nG01 X20\r\n"},
              {9, "SPINDLE CW RPM15000 TIME2000\r\nMOVEABS X20\r\n"},
              {20, "P2000=15000 M03\r\nG1 X20\r\n"},  // + " M03"
              {56, "S15000 M03\r\nG1 X20\r\n"},
              {61, "S15000 M3\r\nG1 X20\r\n"},  // + " M3"
              {116, "S15000. M3\r\nG1 X20\r\n"},
              {25, "G97 S15000\r\nG01 X20\r\n"},  // "G97 "
              {59, "G0  E15000 M3\r\nG1 X20\r\n"},  // "G0 " ... " M3"
              {83, "M3 S15000\r\nG1 X20\r\n"},  // "M3 "
              {101, "G1 E=P713\r\nG1 X20\r\n"},  // "G1"
              {21, "G1 X20 S15000 M3\r\n"},  // appended with " M3"
              {22, "L X20 R F MS15000\r\n"},  // queued
              {69, "L X20S15000\r\n"},
              {68, "L X20\r\n"},  // queued, not written
              {38, "G1 X20\r\n"},  // nothing
              {999, "G1 X20\r\n"},
              {23, "G1 X20 \r\n"},  // no spindle word: the blank alone
          },
          kNewSpeed, 1.0f);
    EXPECT_FLOAT_EQ(Moved(0, kNewSpeed)->SpindleSpeed, 15000.0f);
}

// A new feed: one row per form of the feed table.
TEST_F(NcLinearMove, FeedChange) {
    Check({
              {0, "G1 X20 F1200\r\n"},  // appended
              {3, "G1 X20 F1.2\r\n"},
              {9, "VEL 20000\r\nMOVEABS X20\r\n"},  // a line
              {31, "FED 1200\r\nLIN X20\r\n"},
              {101, "G1 F=P711\r\nG1 X20\r\n"},  // "G1" + F
              {12, "N1 G1 X20 F1200\r\n"},  // appended (no tool call before)
              {22, "L X20 R F1200 M\r\n"},  // queued
              {69, "L X20 F1200\r\n"},
              {38, "G1 X20\r\n"},  // nothing
          },
          kNothing, 1.2f);
    EXPECT_FLOAT_EQ(Moved(0, kNothing, 1.2f)->LastFeed, 1.2f);
}

// The coolant left due by a tool change: one row per form of the coolant
// table; afterwards the coolant is due only where no word was made.
TEST_F(NcLinearMove, CoolantDue) {
    Check({
              {0, "G1 X20 M8\r\n"},  // appended
              {1, "G01 X20 M13 *\r\n"},
              {2, "M8\r\nG1 X20\r\n"},  // a line
              {9, "COOLANT ON\r\nMOVEABS X20\r\n"},
              {24, "M8;\r\nG1 X20;\r\n"},  // a line with coolant on
              {43, "M8\r\nG1 X20\r\n"},
              {124, "G1 X20 M53\r\nM52\r\nM55\r\n"},  // appended with coolant on
              {125, "G1 X20 M8\r\n"},
              {12, "N1 G0 M36\r\nN2 G1 X20\r\n"},  // "G0 " + C, then "G1" + text
              {22, "L X20 R F M13\r\n"},  // queued
              {69, "L X20 M13\r\n"},
              {114, "L M3\r\nL X20 L M8\r\n"},  // "L M3", then queued
              {25, "G01 X20\r\n"},  // dropped
              {999, "G1 X20\r\n"},
              {21, "G1 X20\r\n"},  // kept due
              {94, "G1 X20\r\n"},
              {106, "COOLANT ON\r\nMOVEABS X20\r\n"},
          },
          kCoolantDue, 1.0f);
    for (TDinIsoDialect d : {21, 94, 106, 24, 124}) {
        const bool off = d == 24 || d == 124;
        auto ctx = Moved(d, [off](TNcExportContext& c) {
            c.CoolantPending = 1;
            if (off) c.DinIsoSettings.CoolantOn = 0;
        });
        EXPECT_EQ(+ctx->CoolantPending, 1) << d;
    }
    for (TDinIsoDialect d : {0, 2, 12, 22, 114, 25, 999}) EXPECT_EQ(+Moved(d, kCoolantDue)->CoolantPending, 0) << d;
    // With coolant off, 24 and 124 write no coolant word.
    const TSetup off = [](TNcExportContext& c) {
        c.CoolantPending = 1;
        c.DinIsoSettings.CoolantOn = 0;
    };
    EXPECT_EQ(Buffered(*Moved(24, off)), "G1 X20;\r\n");
    EXPECT_EQ(Buffered(*Moved(124, off)), "G1 X20\r\n");
}

// Speed, feed and coolant changing at once in the dialects that queue
// them at fixed spots of the line.
TEST_F(NcLinearMove, QueuedWords) {
    const TSetup all = [](TNcExportContext& c) {
        c.RequestedSpindle = 15000.0f;
        c.CoolantPending = 1;
    };
    Check({
              {22, "L X20 R F1200 M13S15000\r\n"},
              {47, "L X20 R F1200 M13S15000\r\n"},
              {54, "L X20 R F1200 M13S15000\r\n"},
              {69, "L X20 F1200 M13S15000\r\n"},
              {70, "L X20 F1200 M8S15000\r\n"},
              {71, "L X20 F1200 M8S15000\r\n"},
              {73, "L X20 F1200 M13S15000\r\n"},
              {93, "L X20 F1200S15000\r\n"},  // no coolant queued: it stays due
              {105, "L X20 F1200 M3 M7S15000\r\n"},
              {114, "L M3\r\nL X20 F1200 L M8S15000\r\n"},
              {68, "L X20 F1200 M8\r\n"},  // the spindle queued, not written
              {99, "L X20 F1200 M8\r\n"},
          },
          all, 1.2f);
}

// The edge cases: an empty move text changes nothing; the first cut after
// a tool change; dialect 12's " G27" after a tool call; "SCI" of 31 and
// "M14" of 101 once; the drill head of 25 and 113 selected before the
// first "G01".
TEST_F(NcLinearMove, StateWordsAndEdgeCases) {
    auto empty = Moved(0, [](TNcExportContext& c) {
        c.RequestedSpindle = 15000.0f;
        c.CoolantPending = 1;
    }, 1.2f, "");
    EXPECT_EQ(Buffered(*empty), "");
    EXPECT_FLOAT_EQ(empty->SpindleSpeed, 12000.0f);
    EXPECT_FLOAT_EQ(empty->LastFeed, 1.0f);
    EXPECT_EQ(+empty->CoolantPending, 1);

    const TSetup afterChange = [](TNcExportContext& c) {
        c.CoolantPending = 1;
        c.LastFeed = 0.0f;
    };
    EXPECT_EQ(Buffered(*Moved(0, afterChange, 1.2f)), "G1 X20 F1200 M8\r\n");

    auto g27 = Moved(12, [](TNcExportContext& c) { c.ToolCallFlag = 1; }, 1.2f);
    EXPECT_EQ(Buffered(*g27), "N1 G1 X20 G27 F1200\r\n");
    EXPECT_EQ(+g27->ToolCallFlag, 0);

    auto sci = Moved(31, [](TNcExportContext& c) { c.CircleModeWritten = false; });
    EXPECT_EQ(Buffered(*sci), "SCI\r\nLIN X20\r\n");
    EXPECT_TRUE(sci->CircleModeWritten);
    sci->OutBufferUsed = 0;
    WriteLinearMoveLine(" X30", 1.0f, *sci);
    EXPECT_EQ(Buffered(*sci), "LIN X30\r\n");

    auto m14 = Moved(101, [](TNcExportContext& c) { c.ArcModeState = 255; });
    EXPECT_EQ(Buffered(*m14), "M14\r\nG1 X20\r\n");
    EXPECT_EQ(+m14->ArcModeState, 1);
    m14->OutBufferUsed = 0;
    WriteLinearMoveLine(" X30", 1.0f, *m14);
    EXPECT_EQ(Buffered(*m14), "G1 X30\r\n");

    for (TDinIsoDialect d : {25, 113}) {
        auto head = Moved(d, [](TNcExportContext& c) { c.RequestedTool = 1003; });
        EXPECT_EQ(Buffered(*head), "M38\r\nG98 P300 D3\r\nG01 X20\r\n") << d;
        EXPECT_EQ(head->CurrentTool, 1003) << d;
        head->OutBufferUsed = 0;
        WriteLinearMoveLine(" X30", 1.0f, *head);
        EXPECT_EQ(Buffered(*head), "G01 X30\r\n") << d;
    }
}

// With N2's clamp a speed above the dialect's limit is written once, not
// on every move.
TEST_F(NcLinearMove, SpindleAboveTheLimitIsWrittenOnce) {
    for (TDinIsoDialect d : {0, 4, 48}) {
        auto ctx = Moved(d, [](TNcExportContext& c) { c.RequestedSpindle = 200000.0f; });
        EXPECT_EQ(Buffered(*ctx), d == 0 ? "G1 X20 S100000\r\n" : d == 4 ? "G1 X20  S100\r\n" : "G1 X20 U25\r\n") << d;
        ctx->OutBufferUsed = 0;
        WriteLinearMoveLine(" X30", 1.0f, *ctx);
        WriteLinearMoveLine(" X40", 1.0f, *ctx);
        EXPECT_EQ(Buffered(*ctx), "G1 X30\r\nG1 X40\r\n") << d;
    }
}

// The move text: incremental W, H, U words on the lathe with rotary output,
// the depth kept by 100, the path length in XY.
TEST_F(NcLinearMove, MoveTextAndPathLength) {
    auto lathe = test::MakeNcJobContext(32, 0, true);
    lathe->TurretWrap = true;
    lathe->WrapFactor = 2.0f;
    lathe->LastFeed = 1.0f;
    lathe->SpindleSpeed = lathe->RequestedSpindle;
    lathe->CoolantPending = 0;
    lathe->LastWritten = MakeRecord(0, 12.5f, 7.25f, 0.5f);
    TVectorRecord onlyY = MakeRecord(10, 12.5f, 8.25f, 0.5f);
    WriteLinearMove(onlyY, TVectorRecord{}, 1.0f, *lathe);
    EXPECT_EQ(Buffered(*lathe), "G1 H-2.\r\n");
    lathe->OutBufferUsed = 0;
    TVectorRecord all = MakeRecord(10, 14.5f, 9.25f, 1.0f);
    WriteLinearMove(all, TVectorRecord{}, 1.0f, *lathe);
    EXPECT_EQ(Buffered(*lathe), "G1 W2. H-2. U-0.5\r\n");
    EXPECT_FLOAT_EQ(f32(lathe->LastWritten.x), 14.5f);
    EXPECT_FLOAT_EQ(f32(lathe->LastWritten.y), 9.25f);
    EXPECT_FLOAT_EQ(f32(lathe->LastWritten.value), 1.0f);

    auto keep = Moved(100, kNothing, 1.0f, "");
    TVectorRecord deeper = MakeRecord(10, 20.0f, 7.25f, 1.5f);
    WriteLinearMove(deeper, TVectorRecord{}, 1.0f, *keep);
    EXPECT_EQ(Buffered(*keep), "G1 X20\r\n");
    EXPECT_FLOAT_EQ(f32(deeper.value), 0.5f);

    auto other = Moved(0, kNothing, 1.0f, "");
    TVectorRecord plunge = MakeRecord(10, 20.0f, 7.25f, 1.5f);
    WriteLinearMove(plunge, TVectorRecord{}, 1.0f, *other);
    EXPECT_EQ(Buffered(*other), "G1 X20 Z-1.5\r\n");

    auto len = Moved(0, kNothing, 1.0f, "");
    len->CutLength = 1.0;
    AddToolPathLength(MakeRecord(10, 15.5f, 11.25f, 3.0f), *len);
    EXPECT_DOUBLE_EQ(len->CutLength, 6.0);
}


// What the info line and the view got.
std::string gInfo;
std::vector<std::string> gPointMarks;

// Tool life 100 mm, sister tools 50 numbers on. The body's steps around a
// cutting move: path length, move line, tool-life check; at a path header
// the tool the header really gets; at a contour start the positioning.
class NcToolLife : public test::RunDirTest {
protected:
    std::unique_ptr<TNcExportContext> ctx = test::MakeNcJobContext(0, 0, true);

    void SetUp() override {
        test::RunDirTest::SetUp();
        ctx->ToolLife = 100.0;
        ctx->DinIsoSettings.ReplacementToolOffset = 50;
        ctx->CurrentTool = ctx->RequestedTool = 0;
        KernelSignals.infoLine = [](int, std::string_view text, int, int) { Info() = std::string(text); };
        NcWriterServices.drawPointMark = [](i16 type, f32 x, f32 y) {
            Marks().push_back(std::to_string(type) + "@" + std::to_string(int(x)) + "," + std::to_string(int(y)));
        };
        Info().clear();
        Marks().clear();
    }
    void TearDown() override {
        KernelSignals = TKernelSignals{};
        test::RunDirTest::TearDown();
    }
    static std::string& Info() { return gInfo; }
    static std::vector<std::string>& Marks() { return gPointMarks; }

    // A path block of tool `tool`: a contour from (0, y) cut in steps of
    // 10 mm along X for `length` mm; true when the sister tool was taken.
    bool Block(i32 tool, int length, f32 y) {
        ctx->RequestedTool = NcToolForHeader(tool, *ctx);
        ctx->RequestedSpindle = 12000.0f;
        ctx->PendingMove = false;
        ctx->MoveTarget = MakeRecord(11, 0.0f, y, 0.0f);
        TVectorRecord start = ctx->MoveTarget;
        WritePositioningBlock(NcXYWords(start, *ctx), *ctx);
        const i32 before = ctx->RequestedTool;
        for (int x = 10; x <= length; x += 10) {
            TVectorRecord p = MakeRecord(10, f32(x), y, 0.5f);
            AddToolPathLength(p, *ctx);
            WriteLinearMove(p, TVectorRecord{}, 1.0f, *ctx);
            CheckToolLife(*ctx);
            if (ctx->RequestedTool != before) return true;
        }
        return false;
    }
};

TEST_F(NcToolLife, TheMoveReachingTheLifeSwitchesToTheSisterTool) {
    EXPECT_FALSE(Block(3, 90, 0.0f));
    EXPECT_TRUE(Block(3, 100, 5.0f));  // 90 + 10 in the next block of tool 3
    EXPECT_EQ(ctx->RequestedTool, 53);
    EXPECT_TRUE(ctx->PendingMove);
    EXPECT_TRUE(ctx->SisterToolUsed);
    EXPECT_EQ(Info(), "Tool life reached, sister tool  53");
    EXPECT_EQ(Marks(), std::vector<std::string>{"6@10,5"});
    // The next contour start goes back to where the tool stopped, with 53.
    EXPECT_FLOAT_EQ(f32(ctx->MoveTarget.x), 10.0f);
    EXPECT_FLOAT_EQ(ctx->PointPlungeZ, 0.5f);
    ctx->OutBufferUsed = 0;
    WritePositioningBlock(" X10 Y5", *ctx);
    EXPECT_EQ(Buffered(*ctx), "G0 Z10\r\nT53\r\nS12000 M3\r\nG0 X10 Y5\r\n");
    EXPECT_EQ(ctx->CurrentTool, 53);
    // A later block asking for tool 3 gets 53, never the worn tool.
    EXPECT_EQ(NcToolForHeader(3, *ctx), 53);
    EXPECT_FALSE(Block(3, 20, 10.0f));
    EXPECT_EQ(ctx->CurrentTool, 53);
}

// Tools 3 and 5 alternate in blocks of 40 mm: tool 3 reaches its life in
// its third block (each call continues its length), and 5 follows in its
// own third block; the sister's wear counts on from its own length.
TEST_F(NcToolLife, AlternatingToolsKeepTheirWear) {
    EXPECT_FALSE(Block(3, 40, 0.0f));
    EXPECT_FALSE(Block(5, 40, 1.0f));
    EXPECT_FALSE(Block(3, 40, 2.0f));
    EXPECT_FALSE(Block(5, 40, 3.0f));
    EXPECT_TRUE(Block(3, 40, 4.0f));
    EXPECT_EQ(ctx->RequestedTool, 53);
    EXPECT_DOUBLE_EQ(ctx->ToolCutLengths[3], 100.0);
    EXPECT_TRUE(Block(5, 40, 5.0f));
    EXPECT_EQ(ctx->RequestedTool, 55);
    EXPECT_EQ(NcToolForHeader(3, *ctx), 53);
    EXPECT_EQ(NcToolForHeader(5, *ctx), 55);
    // 53 wears out in turn: 3 then leads to 103.
    EXPECT_FALSE(Block(3, 90, 6.0f));
    EXPECT_TRUE(Block(3, 10, 7.0f));
    EXPECT_EQ(NcToolForHeader(3, *ctx), 103);
}

TEST_F(NcToolLife, OffsetZeroSwitchesNothing) {
    ctx->DinIsoSettings.ReplacementToolOffset = 0;
    EXPECT_FALSE(Block(3, 200, 0.0f));
    EXPECT_EQ(ctx->RequestedTool, 3);
    EXPECT_FALSE(ctx->SisterToolUsed);
    EXPECT_EQ(Info(), "");
}

// A tool number at the top of the range (a header naming 3e9 rounds to
// it) still gets a sister number, formed without overflow.
TEST_F(NcToolLife, SisterOfTheLargestToolNumberDoesNotWrap) {
    const i32 top = std::numeric_limits<i32>::max();
    Block(top, 100, 0.0f);
    EXPECT_TRUE(ctx->SisterToolUsed);
    EXPECT_EQ(ctx->RequestedTool, top);
}

}  // namespace
}  // namespace quor
