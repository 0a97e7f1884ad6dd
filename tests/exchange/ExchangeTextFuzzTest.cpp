// Damaged drill, APT and ASCII files: cut at every byte, bit flips, lines of
// 100 kB, NUL bytes, letters without digits, tool numbers of many digits,
// numbers far beyond a float. Nothing crashes or hangs, and every record
// read holds finite numbers. QUOR_TEXT_FUZZ_CASES sets the number of
// mutated cases for longer runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "exchange/AptImport.h"
#include "exchange/AsciiExchange.h"
#include "exchange/DrillFiles.h"

namespace quor {
namespace {

// The cut tests find this seed's program end with rfind("M30") and expect `ended` from that byte
// on, so M30 must stay its last command. Units and zero format change halfway, from METRIC,LZ to
// INCH,TZ, so cuts and mutations meet both.
const char* const kTextFuzzExcellon =
    "M48\r\nMETRIC,LZ,000.000\r\nT1C0.8\r\nT2C1.0\r\n%\r\nT1\r\nX012500Y-003000\r\nY002\r\nT2\r\nX1.5Y2.25\r\n"
    "INCH,TZ\r\nX10000\r\nM30\r\n";
const char* const kTextFuzzGerber = "%\r\nT1\r\nX021500Y067890\r\nX-01234Y0675\r\nY0001\r\nT3\r\nX12Y5\r\nM30\r\n";
// The GOTO broken by a single $ puts its last number on the next line, and $$ starts a remark, so
// cuts also fall inside a continued statement. FINI must stay the last statement for the APT cut
// test.
const char* const kTextFuzzApt =
    "PARTNO X\r\nCUTTER/6\r\nFROM/0,0,50\r\nFEDRAT/1500\r\nSPINDL/12000\r\nGOTO/10,10,$\r\n45\r\n$$ note\r\n"
    "GOTO/20,10,50\r\nFINI\r\n";
const char* const kTextFuzzAscii =
    "W1 1 2 3\r\nW2 0.5 0 6\r\nW3 Flat 3mm\r\nW6 50 0 1\r\nW7 1.25 0 1\r\nW8 18000 0 0\r\nPA 0 0 -1003\r\n"
    "PE 10 0 0\r\nKR 10 10 1.57\r\nB1 1 2 0\r\nB2 3 4 0\r\nBE 5 6 0\r\nBT 3 0 0\r\n";

// True for an empty list. Records of the four kinds skipped below are not judged, whatever their
// fields hold.
bool TextFuzzFinite(const std::vector<TVectorRecord>& recs) {
    for (const TVectorRecord& r : recs) {
        if (r.kind == 151 || r.kind == 152 || r.kind == 153 || r.kind == 7) continue;
        if (!(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.value))) return false;
    }
    return true;
}

// Gives the same text to all four readers, whichever format it was written for. It must return
// void because ASSERT_* leaves by a plain return; that ends only this helper, so a caller that
// wants to stop has to ask HasFatalFailure().
void TextFuzzReadAll(const std::string& text, const std::string& what) {
    TDrillRead drill;
    ReadGerberDrillText(text, 50, drill);
    ASSERT_TRUE(TextFuzzFinite(drill.records)) << what << " fixed-digit";
    ReadExcellonText(text, 50, drill);
    ASSERT_TRUE(TextFuzzFinite(drill.records)) << what << " Excellon";
    for (const TVectorRecord& r : drill.records) {
        if (r.kind == kDrillLayerSwitch) {
            // The upper bound is the 50 handed to the readers above; change them together.
            ASSERT_TRUE(r.x >= 0 && r.x <= 50) << what;
        }
    }
    TAptRead apt;
    ReadAptText(text, apt);
    ASSERT_TRUE(TextFuzzFinite(apt.records)) << what << " APT";
    // Holds even for the empty text, which the cut test passes at n = 0: the APT reader has to
    // deliver at least 13 records whatever it finds.
    ASSERT_GE(apt.records.size(), 13u) << what;
    ASSERT_LE(apt.texts.size(), 25u) << what;
    std::vector<TVectorRecord> ascii;
    i32 skipped = 0;
    ReadAsciiText(text, ascii, skipped);
    ASSERT_TRUE(TextFuzzFinite(ascii)) << what << " ASCII";
}

// Draws every choice from the caller's generator, so the same generator state and seed text give
// the same damage.
std::string TextFuzzMutate(std::string s, std::mt19937& rng) {
    const char* pieces[] = {"\r\n", "X", "Y", "T", "%", "GOTO/", "FROM/", "$", "$$", "W3 ", "W2 0 0 ", "-", ".",
                            "1e39", "nan", "inf", "9999999999", "999999999999999999999999999999999999999999999", "\0", "\x1a", "\t",
                            "INCH,LZ", "METRIC,TZ,000000.000000"};
    const int steps = 1 + int(rng() % 6);
    // Stops once the text is empty, as a cut at position 0 leaves it, because the next position
    // would be taken modulo zero.
    for (int k = 0; k < steps && !s.empty(); ++k) {
        const std::size_t at = rng() % s.size();
        switch (rng() % 6) {
        case 0: s[at] = char(u8(s[at]) ^ u8(1u << (rng() % 8))); break;
        case 1: s.resize(at); break;
        case 2: {
            // Even steps insert a NUL, built by count because conversion from a C string would
            // stop at it; odd steps pick one of the pieces.
            const std::string piece = k % 2 ? std::string(pieces[rng() % (sizeof pieces / sizeof *pieces)])
                                            : std::string(1, '\0');
            s.insert(at, piece);
            break;
        }
        case 3: {
            const std::size_t len = 1 + rng() % 3000;
            // The 19 is the number of characters in the literal without its terminator. One of
            // them is repeated 1 to 3000 times, giving very long numbers or runs of line breaks.
            s.insert(at, std::string(len, "0123456789 -.,$\r\nXY"[rng() % 19]));
            break;
        }
        case 4: s.insert(at, s.substr(at, std::min<std::size_t>(200, s.size() - at))); break;
        default: s.erase(at, 1 + rng() % 20); break;
        }
    }
    return s;
}

TEST(TextFuzz, CutAtEveryByte) {
    for (const char* seed : {kTextFuzzExcellon, kTextFuzzGerber, kTextFuzzApt, kTextFuzzAscii}) {
        const std::string s = seed;
        // Runs from the empty text to the whole one, both included.
        for (std::size_t n = 0; n <= s.size(); ++n) TextFuzzReadAll(s.substr(0, n), "cut " + std::to_string(n));
        if (HasFatalFailure()) return;
    }
}

// An APT file cut anywhere before its whole FINI is cut short; whole, or
// ending in the post-processor's END, it is not.
TEST(TextFuzz, AptFilesCutBeforeTheirEnd) {
    const std::string s = kTextFuzzApt;
    const std::size_t end = s.rfind("FINI") + 4;
    for (std::size_t n = 0; n <= s.size(); ++n) {
        TAptRead apt;
        ReadAptText(s.substr(0, n), apt);
        // The line break after FINI is not needed: at n = end the text stops right behind the word
        // and counts as ended, one byte less leaves "FIN" and does not.
        EXPECT_EQ(apt.ended, n >= end) << "cut at " << n;
    }
    struct Case {
        const char* text;
        bool ended;
    };
    // The end word counts in lower case and between blanks, but not as the start of a longer word
    // or inside a $$ remark. A statement after FINI does not take the end back.
    const Case cases[] = {{"GOTO/1,2,3\r\nEND\r\n", true},     {"GOTO/1,2,3\r\n  fini  \r\n", true},
                          {"GOTO/1,2,3\r\nFINISH\r\n", false}, {"GOTO/1,2,3\r\n$$ FINI\r\n", false},
                          {"FINI\r\nGOTO/1,2,3\r\n", true}};
    for (const Case& c : cases) {
        TAptRead apt;
        ReadAptText(c.text, apt);
        EXPECT_EQ(apt.ended, c.ended) << c.text;
        // Two lines in each case: the final line break opens no third one, and the line after FINI
        // is still counted.
        EXPECT_EQ(apt.lines, 2) << c.text;
    }
}

// A drill file cut anywhere before its whole program end (M30) is cut
// short; whole, it is not. Excellon's M00 and the fixed-digit file's M02
// end a program too, with blanks after them.
TEST(TextFuzz, DrillFilesCutBeforeTheirEnd) {
    for (const bool excellon : {true, false}) {
        const std::string s = excellon ? kTextFuzzExcellon : kTextFuzzGerber;
        const std::size_t end = s.rfind("M30") + 3;
        for (std::size_t n = 0; n <= s.size(); ++n) {
            TDrillRead drill;
            if (excellon) ReadExcellonText(s.substr(0, n), 50, drill);
            else ReadGerberDrillText(s.substr(0, n), 50, drill);
            EXPECT_EQ(drill.ended, n >= end) << (excellon ? "Excellon" : "fixed-digit") << " cut at " << n;
        }
    }
    struct Case {
        const char* text;
        bool excellon, ended;
    };
    // M02 ends only the fixed-digit program, where M2 followed by a tab does too. M300 and M30X1
    // show that further characters directly behind the code spoil it.
    const Case cases[] = {{"%\r\nX1Y1\r\nM00 \r\n", true, true},  {"%\r\nX1Y1\r\nM02\r\n", true, false},
                          {"%\r\nX0010000\r\nM02\r\n", false, true}, {"%\r\nX0010000\r\nM2\t\r\n", false, true},
                          {"%\r\nX0010000\r\nM300\r\n", false, false}, {"%\r\nX0010000\r\nM30X1\r\n", false, false}};
    for (const Case& c : cases) {
        TDrillRead drill;
        if (c.excellon) ReadExcellonText(c.text, 50, drill);
        else ReadGerberDrillText(c.text, 50, drill);
        EXPECT_EQ(drill.ended, c.ended) << c.text;
        EXPECT_EQ(drill.lines, 3) << c.text;
    }
}

TEST(TextFuzz, HostileLines) {
    // The entry with NULs needs its explicit length of 14, or the string would end after the first
    // X.
    const std::vector<std::string> hostile = {
        std::string(100 * 1024, 'X'),
        "%\r\nT1\r\nX" + std::string(100 * 1024, '1') + "Y1\r\n",
        std::string(100 * 1024, '$') + "\r\nGOTO/1,2,3\r\n",
        "GOTO/1,2,$\r\n" + std::string(200000, '$') + "\r\n",
        "PA " + std::string(100 * 1024, '9') + " 1 2\r\n",
        std::string("X\0Y\0T\0%\0PA\0W3\0", 14),
        "%\r\nT99999999999999999999999999\r\nX0001\r\nT-5\r\nX0002\r\n",
        "X\r\nY\r\nX-\r\nY+\r\nX.\r\n",
        std::string(70000, '\n'),
    };
    // No stop after a failure here, so each hostile text gets its turn and is reported by its
    // index.
    for (std::size_t k = 0; k < hostile.size(); ++k) TextFuzzReadAll(hostile[k], "hostile " + std::to_string(k));
}

TEST(TextFuzz, MutatedSeeds) {
    const std::vector<std::string> seeds = {kTextFuzzExcellon, kTextFuzzGerber, kTextFuzzApt, kTextFuzzAscii};
    const char* env = std::getenv("QUOR_TEXT_FUZZ_CASES");
    // Text that is no number, zero or a negative count still runs one case. The default of 400
    // gives each of the four seeds 100 cases.
    const int cases = env ? std::max(1, std::atoi(env)) : 400;
    // The fixed seed makes runs repeatable, and a larger count only adds cases behind the same
    // first ones. All cases share this generator, so repeating case k means running those before
    // it too.
    std::mt19937 rng(20261215);
    for (int k = 0; k < cases; ++k) {
        TextFuzzReadAll(TextFuzzMutate(seeds[std::size_t(k) % seeds.size()], rng), "case " + std::to_string(k));
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace quor
