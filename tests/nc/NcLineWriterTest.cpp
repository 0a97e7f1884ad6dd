/*
 * Pins how an NC line is put together from the block number prefix, the text and the dialect's
 * line end, and what lands in the output buffer. The tests build a context for a dialect and a
 * numbering mode, write to it, then compare the buffered text. BlockNumber in that context holds
 * the next count and carries over from line to line, so several checks need a sequence of writes.
 * The last test covers the Esc query of a running export; it works on global hooks and the key
 * buffer and puts the hooks back afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MainWindow.h"
#include "nc/NcOutput.h"
#include "NcTestSupport.h"

namespace quor {
namespace {

using test::Buffered;
using test::MakeNcContext;

struct NumberingCase {
    int dialect;
    int mode;
    std::vector<const char*> expected;  // three lines "A", "B", "C"
};

// Three lines per row are needed because the start and the step of the counter show only in a
// sequence: dialect 69 in mode 1 runs 0, 1, 2, while dialect 0 in mode 3 runs 10, 20, 30. The
// width is the dialect's as well: count 1 is N1, N0001 or N000001.
TEST(NcLineWriter, NumberingAndLineEndsPerDialect) {
    const NumberingCase cases[] = {
        {0, 1, {"N1 A\r\n", "N2 B\r\n", "N3 C\r\n"}},
        {1, 1, {"N1 A *\r\n", "N2 B *\r\n", "N3 C *\r\n"}},
        {24, 1, {"N1 A;\r\n", "N2 B;\r\n", "N3 C;\r\n"}},
        {119, 0, {"A;\r\n", "B;\r\n", "C;\r\n"}},
        {0, 3, {"N10 A\r\n", "N20 B\r\n", "N30 C\r\n"}},
        {87, 3, {"N0010 A\r\n", "N0020 B\r\n", "N0030 C\r\n"}},
        {87, 1, {"N0001 A\r\n", "N0002 B\r\n", "N0003 C\r\n"}},
        {106, 1, {"N000001 A\r\n", "N000002 B\r\n", "N000003 C\r\n"}},
        {9, 3, {"N10 A\r\n", "N20 B\r\n", "N30 C\r\n"}},
        {106, 2, {"N1 A\r\n", "B\r\n", "C\r\n"}},  // first line after a rapid only
        {69, 1, {"0 A\r\n", "1 B\r\n", "2 C\r\n"}},  // counter starts at 0
        {54, 1, {"1 A\r\n", "2 B\r\n", "3 C\r\n"}},
        {74, 1, {":10 A\r\n", ":20 B\r\n", ":30 C\r\n"}},
        {75, 3, {":10 A\r\n", ":20 B\r\n", ":30 C\r\n"}},
        {48, 1, {"A\r\n", "B\r\n", "C\r\n"}},
        {48, 3, {"A\r\n", "B\r\n", "C\r\n"}},
        {0, 0, {"A\r\n", "B\r\n", "C\r\n"}},
        {0, 7, {"A\r\n", "B\r\n", "C\r\n"}},  // unknown mode: no numbers
        {44, 1, {"A\r\n", "B\r\n", "C\r\n"}},  // numbering forced off
        {12, 0, {"N1 A\r\n", "N2 B\r\n", "N3 C\r\n"}},  // numbering forced on
        {0, 4, {"A\r\n", "B\r\n", "C\r\n"}},  // no tool call yet
    };
    for (const NumberingCase& c : cases) {
        auto ctx = MakeNcContext(c.dialect, c.mode);
        std::string want;
        for (const char* text : {"A", "B", "C"}) WriteNcLine(text, *ctx);
        // The expected lines are joined with their line ends, so a missing or doubled end fails as
        // surely as a wrong number.
        for (const char* line : c.expected) want += line;
        EXPECT_EQ(Buffered(*ctx), want) << "dialect " << c.dialect << " mode " << c.mode;
    }
}

// NcLinePrefix returns the prefix and moves the counter on as a side effect, hence a new context
// for each form. BlockNumber holds the plain count, not the printed number: 12 is printed as 120
// by dialect 74 in both modes.
TEST(NcLineWriter, PrefixForms) {
    auto d74 = MakeNcContext(74, 3);
    d74->BlockNumber = 12;
    EXPECT_EQ(NcLinePrefix(*d74), ":120 ");
    auto d74m1 = MakeNcContext(74, 1);
    d74m1->BlockNumber = 12;
    EXPECT_EQ(NcLinePrefix(*d74m1), ":120 ");
    // Dialect 48 counts in mode 3 without showing the number, not in mode 1.
    auto d48 = MakeNcContext(48, 3);
    EXPECT_EQ(NcLinePrefix(*d48), "");
    EXPECT_EQ(d48->BlockNumber, 2);
    auto d48m1 = MakeNcContext(48, 1);
    EXPECT_EQ(NcLinePrefix(*d48m1), "");
    EXPECT_EQ(d48m1->BlockNumber, 1);
    // Ten times the largest counter does not overflow.
    auto d30 = MakeNcContext(30, 3);
    // Printed tenfold this is 9999999990, beyond a signed 32-bit number, so the product has to be
    // formed in a wider type.
    d30->BlockNumber = 999999999;
    EXPECT_EQ(NcLinePrefix(*d30), "N9999999990 ");
    // This count was the dialect's last one, so the counter is back at 1 rather than at
    // 1000000000.
    EXPECT_EQ(d30->BlockNumber, 1);
}

// In mode 4 a line gets a number only while NumberingFlags[1] is set, and the numbered line uses
// the flag up. T1 takes N1, the two moves stay bare, and T2 takes N2 after the flag is set again.
// The counter ends at 3 because the bare lines did not count.
TEST(NcLineWriter, ToolCallNumberingCountsNumberedLinesOnly) {
    auto ctx = MakeNcContext(0, 4);
    ctx->NumberingFlags[1] = true;
    WriteNcLine("T1 M6", *ctx);
    WriteNcLine("G0 X1", *ctx);
    WriteNcLine("G1 X2", *ctx);
    ctx->NumberingFlags[1] = true;
    WriteNcLine("T2 M6", *ctx);
    WriteNcLine("G0 X3", *ctx);
    EXPECT_EQ(Buffered(*ctx), "N1 T1 M6\r\nG0 X1\r\nG1 X2\r\nN2 T2 M6\r\nG0 X3\r\n");
    EXPECT_EQ(ctx->BlockNumber, 3);
}

// The limit applies to the count, before mode 3 multiplies it: dialect 1 prints 65535 as N655350
// and goes on with count 1, printed as N10.
TEST(NcLineWriter, CounterWrapsAfterTheDialectsMaximum) {
    struct Case { int dialect; int mode; i32 start; const char* first; const char* next; };
    const Case cases[] = {
        {87, 1, 9999, "N9999 A\r\n", "N0001 A\r\n"},
        {0, 1, 99999, "N99999 A\r\n", "N1 A\r\n"},
        {67, 1, 8999, "N8999 A\r\n", "N1 A\r\n"},
        {1, 3, 65535, "N655350 A *\r\n", "N10 A *\r\n"},
        {22, 1, 99999, "99999 A\r\n", "1 A\r\n"},  // starts at 0, goes on at 1
    };
    for (const Case& c : cases) {
        auto ctx = MakeNcContext(c.dialect, c.mode);
        ctx->BlockNumber = c.start;
        WriteNcLine("A", *ctx);
        WriteNcLine("A", *ctx);
        EXPECT_EQ(Buffered(*ctx), std::string(c.first) + c.next) << c.dialect;
    }
    // The rows set their own counter, so the start value 0 of dialect 22 needs this check; after a
    // wrap the same dialect continues at 1.
    EXPECT_EQ(MakeNcContext(22, 1)->BlockNumber, 0);
}

// An empty text and a single blank are both dropped whole, without number or line end. The prefix
// already ends in a blank, which takes the place of the text's first one: "  G0" keeps one of its
// two blanks after "N1 ".
TEST(NcLineWriter, BlanksAndEmptyTexts) {
    auto ctx = MakeNcContext(0, 1);
    WriteNcLine("", *ctx);
    WriteNcLine(" ", *ctx);
    EXPECT_EQ(Buffered(*ctx), "");
    EXPECT_EQ(ctx->BlockNumber, 1) << "no number spent on an empty line";
    WriteNcLine("  G0", *ctx);
    WriteNcLine(" G1", *ctx);
    EXPECT_EQ(Buffered(*ctx), "N1  G0\r\nN2 G1\r\n");
}

// The text is cut, not the line end. With count 12, dialect 0 has 4 characters of prefix, 249 of
// text and 2 of line end, which makes 255; dialect 1 has room for 247 because its end is " *" plus
// the line break.
TEST(NcLineWriter, OverlongLineKeepsItsLineEnd) {
    for (int dialect : {0, 1, 87}) {
        auto ctx = MakeNcContext(dialect, 1);
        ctx->BlockNumber = 12;
        const std::string longText(300, 'X');
        WriteNcLine(longText, *ctx);
        WriteNcLine("G1", *ctx);
        const std::string out = Buffered(*ctx);
        const std::string end(NcLineEnd(*ctx));
        const std::size_t first = out.find("\r\n");
        ASSERT_NE(first, std::string::npos);
        EXPECT_EQ(first + 2, 255u) << "the cut line is 255 characters with its end";
        // Compares the dialect's whole end, so the " *" of dialect 1 must survive the cut along
        // with the line break.
        EXPECT_EQ(out.substr(first + 2 - end.size(), end.size()), end);
        EXPECT_EQ(out.substr(first + 2, 4), dialect == 87 ? "N001" : "N13 ") << "next block on a line of its own";
    }
}

// AppendNcText adds the raw text, so a caller building a line in pieces must add the end itself.
// The bytes are 2 + 3 + 2 = 7, and no block number is used.
TEST(NcLineWriter, AppendCountsBytesWithoutPrefixOrEnd) {
    auto ctx = MakeNcContext(0, 1);
    AppendNcText("G1", *ctx);
    AppendNcText(" X1", *ctx);
    AppendNcText(NcLineEnd(*ctx), *ctx);
    EXPECT_EQ(Buffered(*ctx), "G1 X1\r\n");
    EXPECT_EQ(ctx->BytesWritten, 7);
    EXPECT_EQ(ctx->BlockNumber, 1);
}

// A call of NcAbortRequested takes at most one waiting key. It returns true only for Esc answered
// with yes; with 'A' before Esc the first call returns false and leaves Esc waiting.
TEST(NcLineWriter, AbortTestAsksOnlyForEsc) {
    struct Case {
        std::vector<u8> keys;
        bool (*answer)();
        bool abort;
        int keysLeft;
    };
    bool (*const yes)() = [] { return true; };
    bool (*const no)() = [] { return false; };
    const Case cases[] = {
        {{}, yes, false, 0},           // no key waiting
        {{'A', 27}, yes, false, 1},    // another key is dropped, Esc stays for the next test
        {{27}, yes, true, 0},
        {{27}, no, false, 0},
        {{27}, nullptr, false, 0},     // nobody to answer (the stand-in): the export goes on
    };
    QuietMode = true;
    // The hooks are global and would leak into later tests. The checks up to the restore are
    // EXPECT, which do not leave the function on failure, so the restore is reached; an ASSERT in
    // between could skip it.
    const TKernelSignals keepSignals = KernelSignals;
    const TNcWriterServices keepServices = NcWriterServices;
    KernelSignals.escKeyTaken = TakeEscKey;
    for (const Case& c : cases) {
        ClearKeyBuffer();
        for (u8 k : c.keys) PushKey(k);
        // Starts each row from the default services, so that the nullptr row does not inherit the
        // answer of the row before it.
        NcWriterServices = TNcWriterServices{};
        if (c.answer) NcWriterServices.askAbortYesNo = c.answer;
        CamError = 0;
        EXPECT_EQ(NcAbortRequested(), c.abort) << c.keys.size();
        EXPECT_EQ(CamError, 0) << "the writer's own test sets no error";
        int left = 0;
        // The bound of 20 ends the loop even if KeyPressed keeps reporting a key.
        while (KeyPressed() && left < 20) {
            ReadKey();
            ++left;
        }
        EXPECT_EQ(left, c.keysLeft);
    }
    KernelSignals = keepSignals;
    NcWriterServices = keepServices;
    QuietMode = false;
}

}  // namespace
}  // namespace quor
