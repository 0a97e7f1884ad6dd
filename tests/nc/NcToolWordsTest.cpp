#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nc/NcMachineWords.h"
#include "nc/NcOutput.h"
#include "nc/NcToolWords.h"
#include "NcTestSupport.h"
#include "support/Fixture.h"
#include "support/Recorders.h"

namespace quor {
namespace {

using test::Buffered;
using test::MakeNcContext;

struct WordRow {
    std::vector<TDinIsoDialect> dialects;
    i32 tool;
    const char* word;
};

// One row per group of dialects that call a tool alike.
TEST(NcToolCall, WordOfEveryDialectGroup) {
    const WordRow rows[] = {
        {{0, 1, 7, 15, 50, 86, 125, 126}, 5, "T5"},
        {{2, 78}, 5, "T5"},
        {{6}, 5, "T5"},
        {{6}, 1003, "TT3"},
        {{6}, 1000, "TT0"},
        {{9, 106}, 5, "GETTOOL 5"},
        {{12}, 5, "T5"},
        {{18}, 5, "T5 D5"},
        {{22, 54, 68, 99, 105, 114}, 5, "TOOL CALL 5 Z"},
        {{47, 69, 70, 71, 73, 93}, 5, "TOOL CALL 5 W"},
        {{25, 113}, 5, "G00 T5"},
        {{32}, 5, "T0500.0"},
        {{40}, 5, "TT=5"},
        {{42, 74, 75, 87}, 5, "T05"},
        {{42, 74, 75, 87}, 12, "T12"},
        {{60}, 5, "(Werkzeug: T5)"},
        {{80}, 5, "G0 C5"},
        {{81}, 5, "G00 T5"},
        {{98}, 5, "G17 T5"},
        {{102, 103}, 5, "T0505"},
        {{102, 103}, 12, "T1212"},
        {{23, 29, 30, 31, 35, 38, 44, 82, 104, kDentalDialect}, 5, ""},
        // Tool numbers past 16 bits stay whole.
        {{0}, 70000, "T70000"},
        {{42}, 40000, "T40000"},
    };
    for (const WordRow& row : rows)
        for (TDinIsoDialect d : row.dialects) {
            auto ctx = MakeNcContext(d);
            ctx->TurretFlags = 16;
            ctx->CurrentTool = row.tool;
            EXPECT_EQ(NcToolCallWord(*ctx), row.word) << "dialect " << d << " tool " << row.tool;
        }
}

// Dialects 2 and 78 follow dialect 2's tool-change code: with M66 the
// call is T0.
TEST(NcToolCall, KoernerCallsT0WhenDialect2ChangesWithM66) {
    for (TDinIsoDialect d : {2, 78}) {
        auto ctx = MakeNcContext(d);
        ctx->CurrentTool = 5;
        ctx->DinIsoSettings.DialectOptions[2].ToolChangeCode = 2;
        EXPECT_EQ(NcToolCallWord(*ctx), "T0") << d;
        ctx->DinIsoSettings.DialectOptions[2].ToolChangeCode = 1;
        ctx->DinIsoSettings.DialectOptions[78].ToolChangeCode = 2;
        EXPECT_EQ(NcToolCallWord(*ctx), "T5") << d;
    }
}

// Every tool call numbers the next line in mode 4 and starts the tool's
// cut length again; only dialect 12 raises its tool-call flag.
TEST(NcToolCall, EveryDialectRaisesTheNumberingFlagAndZeroesTheCutLength) {
    std::vector<TDinIsoDialect> all;
    for (int d = 0; d < kDinIsoDialectCount; ++d) all.push_back(d);
    all.push_back(kDentalDialect);
    for (TDinIsoDialect d : all) {
        auto ctx = MakeNcContext(d, 4);
        ctx->ToolName = "Cutter";
        ctx->CurrentTool = 5;
        ctx->CutLength = 123.0;
        ctx->ToolCallFlag = 0;
        WriteNcLine("A", *ctx);
        NcToolCallWord(*ctx);
        EXPECT_TRUE(ctx->NumberingFlags[1]) << d;
        EXPECT_EQ(ctx->CutLength, 0.0) << d;
        EXPECT_EQ(ctx->ToolCallFlag, d == 12 ? 1 : 0) << d;
        if (d == 44 || d == 48) continue;  // never number a line
        WriteNcLine("B", *ctx);
        WriteNcLine("C", *ctx);
        const std::string out = Buffered(*ctx);
        // A unnumbered, B numbered, C unnumbered again.
        EXPECT_EQ(out.find("A"), 0u) << d << ": " << out;
        EXPECT_EQ(out.find("\nB"), std::string::npos) << d << ": " << out;
        EXPECT_NE(out.find("\nC"), std::string::npos) << d << ": " << out;
    }
}

// A multi-spindle drill: tools above 1000 choose a head; the block goes
// down once, changes heads, and comes up before an ordinary tool.
TEST(NcToolCall, DrillHeadsOfDialects25And113) {
    struct Step {
        i32 tool;
        const char* word;
        i32 head;
    };
    const Step steps[] = {{5, "G00 T5", 0},
                          {1002, "M38\r\nG98 P300 D2", 2},
                          {1002, "", 2},
                          {1003, "\r\nG98 P300 D3", 3},
                          {7, "M48\r\nG00 T7", 0},
                          {1000, "G00 T1000", 0},
                          {40000, "M38\r\nG98 P300 D39000", 39000},
                          {40000, "", 39000}};
    for (TDinIsoDialect d : {25, 113}) {
        auto ctx = MakeNcContext(d);
        for (const Step& s : steps) {
            ctx->CurrentTool = s.tool;
            EXPECT_EQ(NcToolCallWord(*ctx), s.word) << d << " tool " << s.tool;
            EXPECT_EQ(ctx->DrillHead, s.head) << d << " tool " << s.tool;
        }
    }
}

// Dialect 32: digit count, offset part and suffix of the turret code.
TEST(NcToolCall, TurretCodeOfDialect32) {
    struct Row {
        u8 flags;
        i32 tool;
        const char* word;
    };
    const Row rows[] = {
        {16, 5, "T0500.0"},   {17, 5, "T005000.0"},   {20, 5, "T0505.0"},    {2, 5, "T0500"},
        {0, 5, "T0500"},      {0x24, 5, "T0505.1"},   {0x30, 5, "T0500"},    {0x15, 300, "T300000.0"},
        {0x15, 255, "T255255.0"}, {0x04, 123, "T123123"}, {0x00, 123, "T12300"}, {0x11, 1234, "T1234000.0"},
        // A digit count of 3 is read as two digits.
        {0x13, 5, "T0500.0"}, {0x17, 5, "T0505.0"},
    };
    for (const Row& r : rows) {
        auto ctx = MakeNcContext(32);
        ctx->TurretFlags = r.flags;
        ctx->CurrentTool = r.tool;
        EXPECT_EQ(NcToolCallWord(*ctx), r.word) << int(r.flags) << " tool " << r.tool;
    }
}

class NcNamedTool : public test::RunDirTest {};

// Dialects 36 and 51 call a tool by its name; an unnamed tool gets
// Werkzeug and its number, and one note in the whole run says so.
TEST_F(NcNamedTool, UnnamedToolIsCalledByNumberWithOneNotePerRun) {
    for (TDinIsoDialect d : {36, 51}) {
        test::BoxRecorder boxes;
        auto ctx = MakeNcContext(d);
        ctx->CurrentTool = 5;
        EXPECT_EQ(NcToolCallWord(*ctx), "T=\"Werkzeug5\"") << d;
        ctx->CurrentTool = 6;
        ctx->ToolName = "   ";
        EXPECT_EQ(NcToolCallWord(*ctx), "T=\"Werkzeug6\"") << d;
        ctx->ToolName = "V-Cutter 30   ";
        EXPECT_EQ(NcToolCallWord(*ctx), "T=\"V-Cutter 30\"") << d;
        ctx->ToolName = std::string(40, 'N');
        EXPECT_EQ(NcToolCallWord(*ctx), "T=\"" + std::string(40, 'N') + "\"") << d;
        ASSERT_EQ(boxes.Texts().size(), 1u) << d;
        EXPECT_EQ(boxes.Texts()[0], "Tool name= Werkzeug5\r\nName the tool in the tool table.") << d;
        EXPECT_EQ(ctx->ToolNameWarned, 1) << d;
    }
}

TEST(NcToolChange, WordByCodeAndDialect) {
    struct Row {
        u8 code;
        std::vector<TDinIsoDialect> dialects;
        const char* word;
    };
    const Row rows[] = {
        {1, {1, 22, 42, 47, 54, 69, 70, 71, 90, 105, 118}, " M06"},
        {1, {114}, " L M06"},
        {1, {48, 93, kDentalDialect}, ""},
        {1, {0, 2, 7, 50, 125, 126}, " M6"},
        {2, {48, 93, kDentalDialect}, ""},
        {2, {0, 1, 22, 114, 126}, " M66"},
        {3, {22, 47, 54, 69, 70, 71, 105}, " M"},
        {3, {114}, " L M"},
        {3, {0, 1, 42, 48, 93, 126, kDentalDialect}, ""},
        {4, {48, 93, kDentalDialect}, ""},
        {4, {0, 1, 22, 114, 126}, " M00"},
        // Codes the editor does not offer give no word.
        {0, {0, 1, 22, 114}, ""},
        {5, {0, 1, 22, 114}, ""},
        {255, {0}, ""},
    };
    for (const Row& row : rows)
        for (TDinIsoDialect d : row.dialects) {
            auto ctx = MakeNcContext(d);
            TDinIsoSettings& s = ctx->DinIsoSettings;
            s.DialectOptions[d == kDentalDialect ? kDinIsoDialectSlots - 1 : d].ToolChangeCode = row.code;
            EXPECT_EQ(NcToolChangeWord(*ctx), row.word) << "dialect " << d << " code " << int(row.code);
        }
}

// A job table with n filled slots, station 11 + slot, each with its own
// geometry.
void FillJobTools(TNcExportContext& ctx, int filled) {
    ctx.JobTools = std::make_unique<TToolRecord[]>(kNcJobToolSlots);
    for (int i = 0; i < kNcJobToolSlots; ++i) {
        TToolRecord& t = ctx.JobTools[i];
        t = TToolRecord{};
        t.WSt = u16(11 + i);
        t.FrS = 0.5f;
        t.FWi = 45.0f;
        t.FrK = 0.0f;
        t.SnR = 3.0f;
        t.FEt = 1.25f;
    }
    ctx.JobToolCount = i16(filled);
}

TEST(NcNextTool, Dialect61NamesTheNextBlocksToolAndTheFirstAfterTheLast) {
    auto ctx = MakeNcContext(61);
    FillJobTools(*ctx, 3);
    const char* want[] = {"T12", "T13", "T11"};
    for (int slot = 0; slot < 3; ++slot) {
        ctx->HeaderCount = i16(slot);
        ctx->NumberingFlags[1] = false;
        ctx->CutLength = 9.0;
        EXPECT_EQ(NcNextToolWord(*ctx), want[slot]);
        EXPECT_TRUE(ctx->NumberingFlags[1]);
        EXPECT_EQ(ctx->CutLength, 0.0);
    }
    // The other dialects get no word, but the flags all the same.
    auto other = MakeNcContext(0);
    FillJobTools(*other, 3);
    other->CutLength = 9.0;
    EXPECT_EQ(NcNextToolWord(*other), "");
    EXPECT_TRUE(other->NumberingFlags[1]);
    EXPECT_EQ(other->CutLength, 0.0);
}

TEST(NcToolVariables, SixLinesOfTheSlotsToolWhenItIsInTheSpindle) {
    struct Row {
        i16 slot;
        i32 tool;  // in the spindle
        int numbering;
        const char* lines;
    };
    const Row rows[] = {
        // Tip radius 0.5 at 45 degrees and depth 1.25: width 1.75 at the depth.
        {0, 11, 1,
         "N1 //\r\nN2 $Tooldia=1\r\nN3 $Tooltip=0\r\nN4 $Toolangle=45\r\nN5 $Tooldia2=3.5\r\n"
         "N6 $ZTIEFE=1.25\r\n"},
        // Tip radius 0.75 and ball 0.25 reaching 0.1 deep: 0.75 + sqrt(0.25^2 - 0.15^2) = 0.95.
        {1, 12, 0, "//\r\n$Tooldia=1.5\r\n$Tooltip=0.25\r\n$Toolangle=0\r\n$Tooldia2=1.9\r\n$ZTIEFE=0.1\r\n"},
        // Another tool in the spindle: nothing.
        {0, 12, 0, ""},
    };
    for (const Row& r : rows) {
        auto ctx = MakeNcContext(0, r.numbering);
        FillJobTools(*ctx, 2);
        TToolRecord& ball = ctx->JobTools[1];
        ball.FrK = 0.25f;
        ball.FWi = 0.0f;
        ball.FrS = 0.75f;
        ball.FEt = 0.1f;
        ctx->HeaderCount = r.slot;
        ctx->CurrentTool = r.tool;
        NcToolVariableLines(*ctx);
        EXPECT_EQ(Buffered(*ctx), r.lines) << r.slot << " " << r.tool;
    }
}

// The body counts path headers from -1 without a cap, the scan fills at
// most 200 slots and JobToolCount stops at 199: every word that reads the
// table or names a slot reads min(HeaderCount, 199), and only a slot below
// JobToolCount.
TEST(NcToolSlots, NoWordReadsOutsideTheFilledSlots) {
    struct Row {
        int headers;  // path headers in the job
        i16 count;    // HeaderCount at the word
        bool reads;
    };
    const Row rows[] = {
        {3, -1, false}, {3, 0, true},     {3, 2, true},      {3, 3, false},    {199, 198, true},
        {199, 199, false}, {200, 198, true}, {200, 199, false}, {250, 199, false}, {250, 200, false},
        {250, 249, false}, {250, 32767, false}, {250, -32768, false}, {0, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("headers " + std::to_string(row.headers) + " count " + std::to_string(row.count));
        auto make = [&](TDinIsoDialect d) {
            auto ctx = MakeNcContext(d);
            TJobScanState st;
            BeginJobScan(*ctx, st);
            std::vector<TVectorRecord> recs;
            for (int h = 0; h < row.headers; ++h) recs.push_back(MakeRecord(157, 12000, 0, f32(11 + h)));
            ScanJobRecords(*ctx, st, recs.data(), int(recs.size()));
            EndJobScan(*ctx, st);
            ctx->HeaderCount = row.count;
            return ctx;
        };
        auto ctx = make(0);
        ASSERT_EQ(ctx->JobToolCount, row.headers < 199 ? row.headers : 199);
        const i32 slot = row.count > 199 ? 199 : row.count;
        EXPECT_EQ(NcJobToolSlot(*ctx), row.reads ? slot : -1);
        ctx->CurrentTool = slot >= 0 ? 11 + slot : 0;
        NcToolVariableLines(*ctx);
        EXPECT_EQ(Buffered(*ctx).empty(), !row.reads);

        auto next = make(61);
        const std::string word = NcNextToolWord(*next);
        EXPECT_EQ(word.empty(), !row.reads) << word;

        auto bes = make(37);
        bes->DinIsoSettings.DialectOptions[0].BesGravOption = 1;
        bes->SpindleSpeed = 12000;
        bes->LastFeed = 1.2f;
        const std::string n = std::to_string(slot + 1);
        EXPECT_EQ(NcSpindleWord(*bes), row.reads ? "S[SpdDrehz__" + n + "]" : "");
        EXPECT_EQ(NcFeedWord(*bes), row.reads ? " F[VorschubXY" + n + "]" : "");
    }
}

TEST(NcToolLines, G188LineByItsFeed) {
    struct Row {
        TDinIsoDialect dialect;
        f32 feed;
        const char* line;
    };
    const Row rows[] = {{7, 0.0f, "G188 G79\r\n"},
                        {7, 0.01f, "G188 G79\r\n"},
                        {7, 0.0101f, "F10.1 G188 G79\r\n"},
                        {7, 1.5f, "F1500 G188 G79\r\n"},
                        {4, 1.5f, "F1500. G188 G79\r\n"}};
    for (const Row& r : rows) {
        auto ctx = MakeNcContext(r.dialect);
        ctx->DinIsoSettings.G188Feed = r.feed;
        NcG188Line(*ctx);
        EXPECT_EQ(Buffered(*ctx), r.line) << r.feed;
    }
}

TEST(NcToolLines, ConditionLinesCountUp) {
    auto ctx = MakeNcContext(0, 1);
    NcUseCounterLine(*ctx);
    NcUseCounterLine(*ctx);
    EXPECT_EQ(Buffered(*ctx), "N1 if $nutze1==1\r\nN2 if $nutze2==1\r\n");
    EXPECT_EQ(ctx->UseCounter, 2);
}

}  // namespace
}  // namespace quor
