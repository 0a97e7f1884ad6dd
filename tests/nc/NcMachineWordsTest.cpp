/*
 * Pins the spindle, feed and coolant words, the cylinder line and the dwell lines, mostly through
 * tables that group dialects with the same output. The word functions return text, but they also
 * change the context: the spindle word limits the written and the asked speed, and the coolant
 * word clears CoolantPending. The line functions write into the output buffer instead. Some
 * options come from the slot of the stored dialect, CurrentDialect in the settings, which can
 * differ from the dialect the context writes, so several tests set the two apart.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nc/NcMachineWords.h"
#include "nc/NcOutput.h"
#include "NcTestSupport.h"
#include "support/Fixture.h"
#include "support/Recorders.h"

namespace quor {
namespace {

using test::Buffered;
using test::MakeNcContext;

using Dialects = std::vector<TDinIsoDialect>;

// The dialects whose spindle word is "S" and the speed as an integer.
const Dialects kIntegerSpindle = {25, 26, 27, 28, 32, 33, 34, 36, 40, 41, 42, 43, 45, 46, 49, 50,
                                  51, 52, 60, 61, 72, 81, 84, 89, 90, 104, 110, 112, 113, 118, 124, 126};

// Limits change the stored speed, formatting does not: 12000.4 is written as S12000 and stays
// 12000.4, while 120000 is written as S100000 and becomes 100000. Dialect 4 writes a percentage of
// 54000, so 27000 gives S50. Dialect 48 writes steps of 2400 between 4800 and 60000, so 1000 is
// raised to 4800 and gives U2. Speed 0 gives no word in most of the rows that try it, but dialect
// 112 answers with "S0 M22".
TEST(NcSpindle, WordOfEveryDialectGroup) {
    struct Row {
        Dialects dialects;
        f32 speed;
        const char* word;
        f32 stored;  // SpindleSpeed afterwards
    };
    // One spindle word can span several output lines, so it carries its own line breaks. The
    // string has to outlive the table, because the row keeps just the pointer from c_str().
    const std::string sev = "SEV VV99 12000\r\nSEO 99\r\nWTT 99\r\nSEO 110\r\nWTT 110\r\nTIM 2500";
    const Row rows[] = {
        {{0, 1, 7, 15, 17, 94, 86, 125}, 12000.4f, "S12000", 12000.4f},
        {{82, 83}, 12000, "S12000", 12000},
        {{116, 120}, 12000, "S12000.", 12000},  // the number forms of the coordinates
        {{80}, 12700, "S500", 12700},             // the inch form of the coordinates
        {{0}, 120000, "S100000", 100000},
        {{0, 4, 48, 126}, 0, "", 0},
        {{112}, 0, "S0 M22", 0},
        {{4}, 27000, " S50", 27000},
        {{4}, 60000, " S100", 54000},
        {{5}, 100, " S100", 100},
        {{6, 8, 10, 19}, 12000, " S12000", 12000},
        {{9, 106}, 12000, " SPINDLE CW RPM12000 TIME2000", 12000},
        {{20, 39, 55, 88}, 12000, " P2000=12000", 12000},
        {{31}, 12000, sev.c_str(), 12000},
        {{37}, 12000, "S12000", 12000},
        {{48}, 1000, "U2", 4800},
        {{48}, 24000, "U10", 24000},
        {{48}, 70000, "U25", 60000},
        {{59, 66, 91, 108, 109}, 12000, " E12000", 12000},
        {{74, 75}, 12000, "S2=12000", 12000},
        {{76}, 12000, "M3 S12000", 12000},
        {{87, 98}, 12000, "S+12000", 12000},
        {{101}, 12000, " E=P713", 12000},
        {{107, 111, 117}, 12000, "S0", 12000},
        {kIntegerSpindle, 12000.5f, "S12000", 12000.5f},
        {kIntegerSpindle, 150000, "S100000", 100000},
        {{23, 29, 30, 35, 38, 44}, 12000, "", 12000},
    };
    for (const Row& row : rows)
        for (TDinIsoDialect d : row.dialects) {
            // A new context for every dialect, since the call may overwrite both speeds and a
            // limit from one case would carry into the next.
            auto ctx = MakeNcContext(d);
            ctx->SpindleSpeed = row.speed;
            ctx->RequestedSpindle = row.speed;
            EXPECT_EQ(NcSpindleWord(*ctx), row.word) << "dialect " << d << " speed " << row.speed;
            EXPECT_EQ(ctx->SpindleSpeed, row.stored) << "dialect " << d << " speed " << row.speed;
        }
}

// The move block compares the asked speed with the written one: whatever
// limit the word puts on the written speed, it puts on the asked one.
TEST(NcSpindle, TheAskedSpeedIsHeldInTheSameLimits) {
    // The word is made from SpindleSpeed, yet RequestedSpindle is limited along with it. If the
    // asked speed stayed at 120000 while the written one became 100000, the two would differ at
    // each following move and the word would be repeated. An asked 5000 is left alone, so a real
    // change is still seen.
    struct Row {
        TDinIsoDialect dialect;
        f32 speed, asked;
        f32 stored, askedAfter;
    };
    const Row rows[] = {
        {0, 120000, 120000, 100000, 100000},
        {4, 60000, 60000, 54000, 54000},
        {48, 1000, 1000, 4800, 4800},
        {48, 70000, 70000, 60000, 60000},
        // An asked speed inside the limits stays as asked.
        {0, 120000, 5000, 100000, 5000},
        {48, 70000, 5000, 60000, 5000},
        // A zero speed writes no word, but the asked one keeps the cap.
        {48, 0, 200000, 0, 100000},
    };
    for (const Row& r : rows) {
        auto ctx = MakeNcContext(r.dialect);
        ctx->SpindleSpeed = r.speed;
        ctx->RequestedSpindle = r.asked;
        const std::string first = NcSpindleWord(*ctx);
        EXPECT_EQ(ctx->SpindleSpeed, r.stored) << r.dialect;
        // With speed 0 in dialect 48 the asked 200000 ends at the general cap of 100000, not at
        // the dialect's 60000: the cap comes before the exit for speed 0, the dialect's own limit
        // after it.
        EXPECT_EQ(ctx->RequestedSpindle, r.askedAfter) << r.dialect;
        // Holds just for rows that start with equal speeds; the others keep a difference that is
        // still to be written.
        if (r.speed == r.asked) {
            // As the move block does: the speeds agree, nothing to repeat.
            EXPECT_EQ(ctx->SpindleSpeed, ctx->RequestedSpindle) << r.dialect;
            ctx->SpindleSpeed = ctx->RequestedSpindle;
            // Limiting must be stable: 70000 became 60000 and gave U25, and a second call starting
            // from 60000 has to give U25 again.
            EXPECT_EQ(NcSpindleWord(*ctx), first) << r.dialect;
        }
    }
}

class NcSpindleNote : public test::RunDirTest {};

// Dialect 5 writes at most S127 and says so once in a run.
TEST_F(NcSpindleNote, Dialect5CapsAt127WithOneNotePerRun) {
    // The recorder must be in place before the first word is made, or the note for speed 200 would
    // not be collected.
    test::BoxRecorder boxes;
    auto ctx = MakeNcContext(5);
    // One context stands for one run. Speed 200 is the first above the limit and raises the note;
    // 300 and 128 are cut to 127 silently because SpindleLimitWarned is set by then, and 127
    // itself is within the limit.
    for (f32 speed : {200.0f, 300.0f, 127.0f, 128.0f}) {
        ctx->SpindleSpeed = speed;
        ctx->RequestedSpindle = speed;
        EXPECT_EQ(NcSpindleWord(*ctx), " S127") << speed;
        EXPECT_EQ(ctx->RequestedSpindle, 127.0f) << speed;
    }
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], "Spindle speed above 127!\r\nThe S word is limited to 127.");
    EXPECT_EQ(ctx->SpindleLimitWarned, 1);
    // A new run notes it again.
    auto next = MakeNcContext(5);
    // SpindleLimitWarned belongs to the context, so the new one starts without it and 500 raises
    // the second note.
    next->SpindleSpeed = 500;
    NcSpindleWord(*next);
    EXPECT_EQ(boxes.Texts().size(), 2u);
}

// With BesGravOption set, dialect 37 writes the name of a variable where the number would stand.
// The index in the name is HeaderCount + 1, so header 0 gives _1 and header 1 gives _2. PlungeMove
// selects the Z feed variable instead of the XY one. Two things must agree: the dialect written
// has to be one that knows variables, and the option has to be set in the slot of the stored
// dialect.
TEST(NcSpindle, BesGravVariablesFollowTheStoredDialectsOption) {
    auto ctx = MakeNcContext(37);
    ctx->JobTools = std::make_unique<TToolRecord[]>(kNcJobToolSlots);
    ctx->JobToolCount = 2;
    ctx->HeaderCount = 0;
    ctx->SpindleSpeed = 12000;
    ctx->LastFeed = 1.2f;
    TDinIsoSettings& s = ctx->DinIsoSettings;
    s.CurrentDialect = 37;
    s.DialectOptions[37].BesGravOption = 1;
    EXPECT_EQ(NcSpindleWord(*ctx), "S[SpdDrehz__1]");
    EXPECT_EQ(NcFeedWord(*ctx), " F[VorschubXY1]");
    ctx->PlungeMove = 1;
    ctx->HeaderCount = 1;
    EXPECT_EQ(NcFeedWord(*ctx), " F[VorschubZ_2]");
    // The option of the stored dialect counts, not that of the one written.
    s.CurrentDialect = 0;
    EXPECT_EQ(NcSpindleWord(*ctx), "S12000");
    EXPECT_EQ(NcFeedWord(*ctx), " F1200");
    s.DialectOptions[0].BesGravOption = 1;
    EXPECT_EQ(NcSpindleWord(*ctx), "S[SpdDrehz__2]");
    // None stored: the empty slot's options.
    s.CurrentDialect = 0xFFFF;
    EXPECT_EQ(NcSpindleWord(*ctx), "S12000");
    // Other dialects never name variables.
    auto other = MakeNcContext(0);
    other->DinIsoSettings.DialectOptions[0].BesGravOption = 1;
    other->SpindleSpeed = 12000;
    EXPECT_EQ(NcSpindleWord(*other), "S12000");
}

// LastFeed is in metres per minute and the dialects differ in the unit they write. For 1.2 the
// common form is F1200 in mm per minute, dialects 13 and 25 write F20 in mm per second, and
// dialect 9 writes 20000 in thousandths of a mm per second. Feed 1.0 tells the rounding apart:
// 16.667 in dialect 13, 17 in dialect 25. A feed of 0.01 or less gives no word, even in dialect
// 101 where the word is a fixed name; 0.0101 gives F10.1.
TEST(NcFeed, WordOfEveryDialectGroup) {
    struct Row {
        Dialects dialects;
        f32 feed;
        const char* word;
    };
    const Row rows[] = {
        {{0, 1, 7, 15, 94, 125}, 1.2f, " F1200"},
        {{0, 25, 101}, 0.01f, ""},
        {{0, 9}, 0.005f, ""},
        {{0}, 0.0101f, " F10.1"},
        {{116}, 1.2f, " F1200."},
        {{42, 118}, 1.2f, " F1200.0"},
        {{3, 56}, 1.2f, " F1.2"},
        {{4, 26, 27, 28, 30, 32, 33, 34, 36, 37, 49, 50, 51, 52, 60, 61, 72, 87, 89, 98, 104, 126}, 1.2f, " F1200"},
        {{4, 26}, 1.2344f, " F1234"},
        {{9, 106}, 1.2f, " VEL 20000"},
        {{13, kDentalDialect}, 1.2f, " F20"},
        {{13, kDentalDialect}, 1.0f, " F16.667"},
        {{25, 41, 58, 81, 100, 107, 113}, 1.2f, " F20"},
        {{25, 41, 58, 81, 100, 107, 113}, 1.0f, " F17"},
        {{31}, 1.2f, " FED 1200"},
        {{48}, 1.2f, " F200"},
        {{48}, 1.0f, " F167"},
        {{80}, 1.2f, " F0.031"},
        {{101}, 1.2f, " F=P711"},
        {{29, 35, 38, 44}, 1.2f, ""},
    };
    for (const Row& row : rows)
        for (TDinIsoDialect d : row.dialects) {
            auto ctx = MakeNcContext(d);
            ctx->LastFeed = row.feed;
            const std::string want = row.word;
            EXPECT_EQ(NcFeedWord(*ctx), want) << "dialect " << d << " feed " << row.feed;
            // Repeats the call as a plunge. PlungeMove matters where variables are named, as in
            // the test above; a feed written as a number has to stay the same.
            ctx->PlungeMove = 1;
            EXPECT_EQ(NcFeedWord(*ctx), want) << "plunge, dialect " << d << " feed " << row.feed;
        }
}

// The on and off columns hold the word expected for CoolantOn 1 and 0. An empty string means that
// the dialect writes nothing for that state.
struct CoolantRow {
    Dialects dialects;
    const char* on;
    const char* off;
};

// Besides the words, this test checks that its own table is complete. A dialect listed twice or
// left out fails in the last loop, so raising kDinIsoDialectCount needs a new entry here.
TEST(NcCoolant, WordOfEveryDialectGroup) {
    const CoolantRow rows[] = {
        {{0, 2, 3, 4, 5, 13, 24, 78}, "M8", ""},
        {{1, 22, 47, 54, 69, 73, 93}, "M13", "M03"},
        {{7, 55, 77, 120}, "M8", "M9"},
        {{8, 10, 19}, "M3 M8", "M3"},
        {{12}, "M36", ""},
        {{42, 90}, "M08", "M09"},
        {{48}, "M10 O4.1", "M10 O4.0"},
        {{57}, "M8", "M9"},
        {{74, 75}, "M7", "M27"},
        {{88}, "M8", "M9"},
        {{92}, "M12", "M22"},
        {{98}, "M8 G4 F4", "M9"},
        {{101}, "M70", "M71"},
        {{102, 103}, "M7", "M9"},
        {{105}, "M3 M7", "M3"},
        {{108, 109, 119}, "M8", ""},
        {{114}, "L M8", ""},
        {{116}, "M8\r\nM83\r\nM59 P90\r\nM59 P91", "M9\r\nM84\r\nM69 P90\r\nM69 P91"},
        {{124}, "M53\r\nM52\r\nM55", "M63\r\nM62\r\nM65"},
        {{21, 23, 25, 27, 29, 30, 31, 35, 38, 44, 45, 46, 79, 80, 81, 82, 84, 94, 95, 104, 113, 121, 122,
          kDentalDialect},
         "",
         ""},
        {{6, 11, 14, 15, 16, 17, 18, 20, 26, 28, 32, 33, 34, 36, 37, 39, 40, 41, 43, 49, 50, 51, 52, 53, 56, 58,
          59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 70, 71, 72, 76, 83, 85, 86, 87, 89, 91, 96, 97, 99, 100, 107,
          110, 111, 112, 115, 117, 118, 123, 125, 126},
         "M8",
         "M9"},
    };
    std::vector<int> seen(kDinIsoDialectCount, 0);
    for (const CoolantRow& row : rows)
        for (TDinIsoDialect d : row.dialects) {
            // The range check keeps a dialect number outside the table from indexing past the
            // vector; its words are still compared below.
            if (d >= 0 && d < kDinIsoDialectCount) ++seen[std::size_t(d)];
            auto ctx = MakeNcContext(d);
            ctx->DinIsoSettings.CoolantOn = 1;
            EXPECT_EQ(NcCoolantWord(*ctx), row.on) << "dialect " << d;
            EXPECT_EQ(ctx->CoolantPending, 0) << d;
            // The first call cleared the flag, so it is set again to show that the off word clears
            // it too. Dialects with an empty word also have to clear it, otherwise the coolant
            // would stay due.
            ctx->CoolantPending = 1;
            ctx->DinIsoSettings.CoolantOn = 0;
            EXPECT_EQ(NcCoolantWord(*ctx), row.off) << "dialect " << d;
            EXPECT_EQ(ctx->CoolantPending, 0) << d;
        }
    // The rows name every dialect of the state-free words once.
    for (int d = 0; d < kDinIsoDialectCount; ++d)
        EXPECT_EQ(seen[std::size_t(d)], d == 9 || d == 106 ? 0 : 1) << "dialect " << d;
}

// Code 2 selects M7 in dialects 7, 55, 77, 88 and 120. Code 3 has a word of its own, M50, in
// dialect 88 and falls back to M8 in the other four. Dialects 0, 6, 57 and 42 keep their usual
// word whatever code is tried here. CoolantOn is not set, so the rows rely on a new context having
// it on.
TEST(NcCoolant, CoolantCodeVariants) {
    struct Row {
        Dialects dialects;
        u8 code;
        const char* on;
    };
    const Row rows[] = {
        {{7, 55, 77, 120, 88}, 1, "M8"}, {{7, 55, 77, 120, 88}, 2, "M7"}, {{7, 55, 77, 120}, 3, "M8"},
        {{88}, 3, "M50"},                {{0, 6, 57}, 2, "M8"},           {{42}, 3, "M08"},
    };
    for (const Row& r : rows)
        for (TDinIsoDialect d : r.dialects) {
            auto ctx = MakeNcContext(d);
            ctx->DinIsoSettings.CoolantCode = r.code;
            EXPECT_EQ(NcCoolantWord(*ctx), r.on) << "dialect " << d << " code " << int(r.code);
        }
}

// The two flags work independently and append in a fixed order: flag 1 adds M50 or M51, flag 2
// adds M52 or M53, after the M8 or M9.
TEST(NcCoolant, MitsubishiFlagsOfDialect57) {
    struct Row {
        u8 flag1, flag2;
        const char* on;
        const char* off;
    };
    const Row rows[] = {{0, 0, "M8", "M9"},
                        {1, 0, "M8 M50", "M9 M51"},
                        {0, 1, "M8 M52", "M9 M53"},
                        {1, 1, "M8 M50 M52", "M9 M51 M53"}};
    for (const Row& r : rows) {
        auto ctx = MakeNcContext(57);
        ctx->DinIsoSettings.DialectOptions[57].MitsubishiFlag1 = r.flag1;
        ctx->DinIsoSettings.DialectOptions[57].MitsubishiFlag2 = r.flag2;
        EXPECT_EQ(NcMitsubishiCoolantWord(true, *ctx), r.on);
        // The argument decides between on and off, not the setting: CoolantOn is still on here,
        // and the off word is returned. NcCoolantWord below follows the setting.
        EXPECT_EQ(NcMitsubishiCoolantWord(false, *ctx), r.off);
        EXPECT_EQ(NcCoolantWord(*ctx), r.on);
        ctx->DinIsoSettings.CoolantOn = 0;
        EXPECT_EQ(NcCoolantWord(*ctx), r.off);
    }
}

// Dialects 9 and 106 keep the coolant state: a word that would not change
// it is not written.
TEST(NcCoolant, StateWordsOfDialects9And106AreNotRepeated) {
    for (TDinIsoDialect d : {9, 106}) {
        auto ctx = MakeNcContext(d);
        std::vector<std::string> got;
        // The same context takes the whole sequence, since the repeats at the second and fourth
        // step are the point. A skipped word still clears CoolantPending; if it did not, the
        // coolant would remain due although the machine is already in the wanted state.
        for (u8 on : {1, 1, 0, 0, 1}) {
            ctx->DinIsoSettings.CoolantOn = on;
            ctx->CoolantPending = 1;
            got.push_back(NcCoolantWord(*ctx));
            EXPECT_EQ(ctx->CoolantPending, 0);
            EXPECT_EQ(ctx->CoolantState, on);
        }
        EXPECT_EQ(got, (std::vector<std::string>{"COOLANT ON", "", "COOLANT OFF", "", "COOLANT ON"})) << d;
        // From the start state either word is written.
        auto off = MakeNcContext(d);
        off->DinIsoSettings.CoolantOn = 0;
        EXPECT_EQ(NcCoolantWord(*off), "COOLANT OFF") << d;
    }
}

// Five calls write three lines, and a skipped call uses up no block number, so the numbers run 1,
// 2, 3 without a gap.
TEST(NcCoolantLines, WrittenOnlyWhenTheStateChanges) {
    auto ctx = MakeNcContext(9, 1);
    NcCoolantOnLine(*ctx);
    NcCoolantOnLine(*ctx);
    NcCoolantOffLine(*ctx);
    NcCoolantOffLine(*ctx);
    NcCoolantOnLine(*ctx);
    EXPECT_EQ(Buffered(*ctx), "N000001 COOLANT ON\r\nN000002 COOLANT OFF\r\nN000003 COOLANT ON\r\n");
    auto off = MakeNcContext(0);
    // The line function writes the same text in dialect 0, whose own coolant words are different,
    // so choosing it for the right dialects is up to the caller. A new context counts as neither
    // on nor off, which is why this first off line is written.
    NcCoolantOffLine(*off);
    EXPECT_EQ(Buffered(*off), "COOLANT OFF\r\n");
    EXPECT_EQ(off->CoolantState, 0);
}

// The line holds half the cylinder diameter: 30.5 gives 15.25, and dialect 9 writes it in
// thousandths as 15250. Axis 1 gives Y0, while 0 and 2 both give X0. Letters 1 to 3 are A, B and
// C; 0 and 4 leave a blank in that place, hence the two blanks in the expected text. With the wrap
// inactive nothing is written.
TEST(NcCylinderLine, G115WithTheRotaryLetterAndTheRadius) {
    struct Row {
        u8 on, axis, letter;
        TDinIsoDialect dialect;
        const char* line;
    };
    const Row rows[] = {
        {1, 1, 1, 0, "G115 Y0 A15.25\r\n"}, {1, 2, 2, 0, "G115 X0 B15.25\r\n"},
        {1, 2, 3, 0, "G115 X0 C15.25\r\n"}, {1, 0, 4, 0, "G115 X0  15.25\r\n"},
        {1, 2, 0, 0, "G115 X0  15.25\r\n"}, {1, 2, 1, 4, "G115 X0 A15.25\r\n"},
        {1, 1, 1, 9, "G115 Y0 A15250\r\n"}, {0, 1, 1, 0, ""},
    };
    for (const Row& r : rows) {
        auto ctx = MakeNcContext(r.dialect);
        ctx->DinIsoSettings.CylinderDiameter = 30.5f;
        ctx->WrapActiveAtStart = r.on;
        ctx->WrapAxis = r.axis;
        ctx->RotaryLetter = r.letter;
        NcCylinderLine(*ctx);
        EXPECT_EQ(Buffered(*ctx), r.line) << int(r.axis) << int(r.letter);
    }
}

// The dwell grows in steps: X2 up to 15000, X3 up to 30000 and X4 above that, and a speed of 0
// still dwells. The rows around 15000 show that the speed is rounded before it is compared:
// 15000.5 still counts as 15000, 15000.6 counts as 15001.
TEST(NcDwellLines, SpinUpDwellBySpeed) {
    struct Row {
        f32 speed;
        const char* line;
    };
    const Row rows[] = {{0, "G4 X2\r\n"},         {15000, "G4 X2\r\n"}, {15000.4f, "G4 X2\r\n"},
                        {15000.5f, "G4 X2\r\n"},  {15000.6f, "G4 X3\r\n"}, {15001, "G4 X3\r\n"},
                        {30000, "G4 X3\r\n"},     {30001, "G4 X4\r\n"}, {100000, "G4 X4\r\n"}};
    for (const Row& r : rows) {
        auto ctx = MakeNcContext(0);
        ctx->SpindleSpeed = r.speed;
        NcSpinUpDwellLine(*ctx);
        EXPECT_EQ(Buffered(*ctx), r.line) << r.speed;
    }
}

// The dwell of the stored dialect's options, whichever dialect is written.
TEST(NcDwellLines, ConfiguredDwellOfTheStoredDialect) {
    // Times of zero or less write nothing. The test for that comes before the rounding to three
    // decimals, so 0.0004 still produces a line, with X0.
    struct Row {
        u16 stored;
        f32 time;
        const char* line;
    };
    const Row rows[] = {{7, 0.0f, ""},          {7, -1.0f, ""},         {7, 1.5f, "G04 X1.5\r\n"},
                        {7, 2.0f, "G04 X2\r\n"}, {7, 0.125f, "G04 X0.125\r\n"}, {7, 0.0004f, "G04 X0\r\n"},
                        {0, 0.0f, ""},          {0xFFFF, 0.0f, ""}};
    for (const Row& r : rows) {
        auto ctx = MakeNcContext(0);
        TDinIsoSettings& s = ctx->DinIsoSettings;
        s.CurrentDialect = r.stored;
        // A decoy for the rows with stored dialect 7 or none: if the slot of the written dialect
        // were used, they would give X3. The row with stored dialect 0 overwrites it with its own
        // time in the next statement.
        s.DialectOptions[0].DwellTime = 3.0f;  // the dialect written
        // 0xFFFF has no slot, so the time of that row is not stored and an empty output is
        // expected.
        if (r.stored < kDinIsoDialectSlots) s.DialectOptions[r.stored].DwellTime = r.time;
        NcDwellLine(*ctx);
        EXPECT_EQ(Buffered(*ctx), r.line) << r.stored << " " << r.time;
    }
}

}  // namespace
}  // namespace quor
