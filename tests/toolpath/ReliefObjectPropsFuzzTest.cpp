// Damaged relief-tool property lines through the readers of every type:
// mutated seed lines (bit flips, cuts, missing and extra tokens, garbage
// tokens, huge and non-finite numbers, stray quotes, lines at and past 255
// characters) read through the store. Every reader gives values inside its
// form and clamps, never reads past the line, and what it gives is stored
// again unchanged or refused cleanly, while the objects around it keep their
// lines. QUOR_RELIEF_PROPS_FUZZ_CASES sets the number of cases for long runs
// (default 400, fixed seed).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "support/Fixture.h"
#include "foundation/files/VectorRecords.h"
#include "toolpath/PropertyStore.h"
#include "toolpath/ReliefPropertySchema.h"

namespace quor {
namespace {

// A golden value text of every type, as its writer stores it.
std::string PropFuzzGolden(i16 type) {
    switch (type) {
    case ptSchraeg: return "1 2 3 4 5 6 7 8 9 5 r 10.5 11 -12.25";
    case ptSpiegf: return "\"prof.pli\" 1 7 -1.25 3 6 0.5 2.5 1";
    case ptRandfl: return "\"edge.pli\" 2.75 1 5 1";
    case ptStreck: return "\"s.pli\" 1 2 0.5 2";
    case ptLiniea: return "6 10 20 30 40 1.5 2 3";
    case ptRelief: return "\"in.qrl\" 1 2 3 2 2 0.5 90 1 5";
    case ptEllips: return "1 2.5 3 2";
    case ptVerlau: return "1.5 -2 8";
    case ptKozyli: return "\"k.pli\" 0.25 1 2 3 4 7";
    case ptLinver: return "\"a.pli\" \"b.pli\" 1.125 0";
    case ptSurfa2: return "11 10 9 8 7 6 0.5 3 1 5";
    case ptGitter: return "\"leer\" 7 45 6 4 1 3 1 5";
    case ptLingra: return "\"l.pli\" 0 2 1.5 1";
    case ptSurfa3: return "2 0.5 0 1 3 1 7 \".pli\" 4";
    case ptRmauer: return "\"leer\" 8 3 30 0.5 1 2";
    case ptSurfas: return "2.5 12 -3 0 1";
    case ptSand: return "0 0.2 3 4";
    case ptOrnpkt: return "1.5 2 5 \"o.pli\" -0.5";
    case ptStreka: return "\"c.pli\" 0 6 0.75 1";
    case ptRsskal: return "2 3 1.5 0 2 0.5 0";
    case ptKontur: return "\"kontur.pli\" 0 2 5 1.5";
    case ptEinfueg: return "7 2";
    case ptFlae3d: return "0.25 -1.25 3 6.5 -20 37.5 1 2";
    case ptPolyra: return "\"r.pli\" 0.5 6 2.5";
    case ptSurfar: return "30 0.75 \"a.pli\" \"*\" 5 2 1";
    case ptPolyla: return "1.5 5 3 4 1 0";
    case ptKordel: return "\"c.pli\" 35 -20 45 0.5 2";
    case ptBallfl: return "2.5 3 0 1.5 -1 10 20 5 6 7";
    case ptLine3d: return "\"leer\" 2 3.5 0 1 2";
    case ptRkette: return "4 3 0.75 0.25 1 0 2 5 2";
    case ptMustfl: return "3 12 14 1.5 2 42 30 1 2 3 \"m.qrl\" 0.5 4 1 1.25 -1.25 1";
    case ptRweave: return "\"w.pli\" -1 129 3 12.5 7.5 2 30 2.5 10 129 0 1 2";
    case ptRschne: return "\"s.pli\" 5 6 20 1 2 90 5 0.5 3 Y 0.5 2";
    case ptHammer: return "2 0.5 1 12 8 1.5 0.5 7 10 11 5 3 1";
    case ptRweas1: return "\"v.pli\" 6 0.25 1.5 0.75 3 0.4 0.5 -0.5 4";
    case ptMustli: return "7 \"f.pli\" 12.5 0 1 2 3 1 0.5 J 0.25 5";
    case ptLeitku: return "3 2.5 0.5 0 6 \"g.pli\"";
    case ptSculpt: return "2 \"s.qrl\" 1.5 1 6 4 2 0.25 45 0 0 10 20 0.5 4";
    case ptDrehba: return "5 1.5 0.5 20 0.2 -0.5 1 3";
    default: return "";
    }
}

// Seed value texts per type: its golden line, and a full line and a short
// one of the right forms built from the schema itself.
std::vector<std::string> PropFuzzSeeds(const TPropSchema& s) {
    std::string full, shortLine;
    for (std::size_t k = 0; k < s.fields.size(); ++k) {
        const TPropField& f = s.fields[k];
        std::string token;
        if (f.form == TPropForm::Text) token = "\"#Rad00" + std::to_string(k) + ".000\"";
        else if (f.form == TPropForm::Letter) token = "r";
        else token = std::to_string(int(k) * 7 % 300) + (k % 2 ? ".125" : "");
        full += (k ? " " : "") + token;
        if (k < s.fields.size() / 2) shortLine += (k ? " " : "") + token;
    }
    return {PropFuzzGolden(s.type), full, shortLine};
}

std::string MutatePropLine(std::string line, std::mt19937& rng) {
    const char* const kTokens[] = {"1,5", "abc", "1e40", "-1e40", "\"", "\"\"", "nan", "inf", "-0",
                                          "99999999999999999999999999999999999999999999", "2.5.7", "+-", ".",
                                          "\"unterminated", "255", "256", "-1", "32767", "\xC4\xDC"};
    const int rounds = 1 + int(rng() % 3);
    for (int r = 0; r < rounds; ++r) {
        switch (rng() % 6) {
        case 0:  // bit flips
            if (!line.empty()) {
                const std::size_t at = rng() % line.size();
                line[at] = char(u8(line[at]) ^ u8(1u << (rng() % 8)));
            }
            break;
        case 1:  // cut
            line.resize(rng() % (line.size() + 1));
            break;
        case 2: {  // a garbage token put in at a blank, or replacing the line's end
            const std::string token = kTokens[rng() % (sizeof kTokens / sizeof *kTokens)];
            const std::size_t at = line.empty() ? 0 : rng() % (line.size() + 1);
            line.insert(at, " " + token + " ");
            break;
        }
        case 3:  // extra tokens
            for (int k = int(rng() % 4); k >= 0; --k) line += " " + std::to_string(int(rng() % 1000) - 500);
            break;
        case 4: {  // a line at or past the limit
            const std::size_t len = std::size_t(240 + rng() % 40) - std::min<std::size_t>(line.size(), 240);
            line.append(len, rng() % 2 ? ' ' : '7');
            break;
        }
        default: {  // a blank dropped or doubled
            const std::size_t blank = line.find(' ', rng() % (line.size() + 1));
            if (blank != std::string::npos) {
                if (rng() % 2) line.erase(blank, 1);
                else line.insert(blank, " ");
            }
            break;
        }
        }
    }
    // Line ends would split the stored line; the store writes them as blanks.
    std::replace(line.begin(), line.end(), '\r', ' ');
    std::replace(line.begin(), line.end(), '\n', ' ');
    return line;
}

// Whether v lies within what field f's reader can give.
bool PropWithinForm(const TPropField& f, const TPropValue& v) {
    if (f.form == TPropForm::Text) return v.text.size() <= kPropertyLineMax;
    if (f.form == TPropForm::Letter) {
        const std::string letters = f.letters;
        return letters.empty() ? v.text.size() <= 1 : v.text.size() == 1 && letters.find(v.text[0]) != std::string::npos;
    }
    const f32 x = v.number;
    if (!std::isfinite(x)) return false;
    switch (f.form) {
    case TPropForm::Byte:
    case TPropForm::RangedByte:
        if (x != std::round(x) || x < 0 || x > 255) return false;
        if (f.form == TPropForm::RangedByte && (x < f.lo || x > f.hi) && x != f.elseValue) return false;
        break;
    case TPropForm::SmallInt:
        if (x != std::round(x) || std::fabs(x) >= 32767) return false;
        break;
    default: break;
    }
    switch (f.rule) {
    case TPropRule::ScaleLimits: return x >= f.lo && x <= f.hi;
    case TPropRule::OutsideReadsAs: return x >= f.lo && x <= f.hi;
    case TPropRule::BelowReadsAs: return x >= f.lo;
    case TPropRule::AboveReadsAs: return x <= f.hi;
    case TPropRule::AlwaysAs: return x == f.elseValue;
    case TPropRule::ZeroReadsAs: return x != 0;
    default: return true;
    }
}

class ReliefObjectPropsFuzz : public test::RunDirTest {};

// The blocks around the damaged one: they must read the same before and
// after the damaged object is read and stored again.
constexpr const char* kFuzzBefore = "SAND__ 1 0.5 2 7";
constexpr const char* kFuzzAfter = "DREHBA 5 1.5 0.5 20 0.2 -0.5 1 3";

TEST_F(ReliefObjectPropsFuzz, DamagedLinesReadAsValuesInsideTheirFormsAndClamps) {
    const char* env = std::getenv("QUOR_RELIEF_PROPS_FUZZ_CASES");
    const int cases = env ? std::max(1, std::atoi(env)) : 400;
    std::mt19937 rng(20261214u);
    const auto schemas = PropSchemas();
    for (const TPropSchema& s : schemas) EXPECT_FALSE(PropFuzzGolden(s.type).empty()) << s.type;
    // One contour linked to the damaged object 9.
    const std::vector<TVectorRecord> contour = {MakeRecord(11, 0, 0, -1009.0f), MakeRecord(10, 10, 0),
                                                MakeRecord(10, 10, 10), MakeRecord(10, 0, 0)};
    const std::string contourBytes(reinterpret_cast<const char*>(contour.data()), contour.size() * sizeof(TVectorRecord));
    int refusedAgain = 0;
    for (int c = 0; c < cases; ++c) {
        const TPropSchema& s = schemas[std::size_t(c) % schemas.size()];
        const std::vector<std::string> seeds = PropFuzzSeeds(s);
        const std::string damaged = MutatePropLine(seeds[std::size_t(rng() % seeds.size())], rng);
        const std::string code(PropertyTypeCode(s.type));
        // Through the store, as a user's edited file brings it in.
        test::RunDirTest::WriteAll(RunPath(kPropertyStoreFile), std::string("#000008\r\n") + kFuzzBefore +
                                                                   "\r\n#000009\r\n" + code + " " + damaged +
                                                                   "\r\n#000010\r\n" + kFuzzAfter + "\r\n");
        TPropValues values;
        const bool present = ReadPropRecord(9, s, values);
        SCOPED_TRACE(code + " [" + damaged + "]");
        EXPECT_TRUE(present);
        ASSERT_EQ(values.size(), s.fields.size());
        for (std::size_t k = 0; k < s.fields.size(); ++k)
            EXPECT_TRUE(PropWithinForm(s.fields[k], values[k])) << c << " field " << k;

        // What was read is stored again as it reads, or refused as a whole;
        // the neighbouring objects keep their lines either way.
        std::string text;
        const TPropRefusal refusal = BuildPropValueText(s, values, text);
        test::RunDirTest::WriteAll(RunPath("VekAR1.TMP"), contourBytes);
        const bool stored = WritePropRecord("VekAR1.TMP", s, values);
        EXPECT_EQ(stored, refusal == prNone) << c;
        EXPECT_EQ(ReadPropertyBlock(8)[0], kFuzzBefore) << c;
        EXPECT_EQ(ReadPropertyBlock(10)[0], kFuzzAfter) << c;
        CamError = 0;
        if (refusal != prNone) {
            ++refusedAgain;
            EXPECT_TRUE(refusal == prLineTooLong || refusal == prBadText) << c;
            continue;
        }
        EXPECT_EQ(ReadPropertyBlock(9)[0], code + " " + text) << c;
        TPropValues again;
        ReadPropRecord(9, s, again);
        std::string text2;
        ASSERT_EQ(BuildPropValueText(s, again, text2), prNone) << c;
        EXPECT_EQ(text2, text) << c;
    }
    EXPECT_LT(refusedAgain, cases / 2);
}

}  // namespace
}  // namespace quor
