// Drill files read into hole points and layer switches: the fixed-digit
// dialect and Excellon case by case, then hand fixtures and gerbv's own
// drill export given to gerbv as the independent reader: every hole gerbv
// draws is one we read, at the same place within 0.001 mm, on the layer of
// its tool (tool n, told apart by its diameter, on layer n - 1).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "DrillSupport.h"
#include "exchange/DrillFiles.h"
#include "exchange/PlainTextRuns.h"

namespace quor {
namespace {

struct DrillCase {
    const char* what;
    const char* text;
    std::vector<test::DrillHoleAt> holes;  // layer -1: no switch before it
    int skipped = 0;
};

void ExpectDrillHoles(const TDrillRead& r, const DrillCase& c) {
    const auto got = test::DrillHolesOf(r.records);
    ASSERT_EQ(got.size(), c.holes.size()) << c.what;
    for (std::size_t k = 0; k < got.size(); ++k) {
        EXPECT_EQ(got[k].layer, c.holes[k].layer) << c.what << " hole " << k;
        EXPECT_NEAR(got[k].x, c.holes[k].x, 1e-5) << c.what << " hole " << k;
        EXPECT_NEAR(got[k].y, c.holes[k].y, 1e-5) << c.what << " hole " << k;
    }
    EXPECT_EQ(r.skippedLines, c.skipped) << c.what;
    EXPECT_EQ(r.holes, i32(c.holes.size())) << c.what;
}

TEST(DrillFiles, FixedDigitLines) {
    const std::vector<DrillCase> cases = {
        {"three and four digits", "X021500Y067890\n", {{0, 21.5, 67.89}}},
        {"one fraction digit means tenths", "X01234Y0675\n", {{0, 12.34, 67.5}}},
        {"runs of three characters or fewer read 0", "X12Y5\n", {{0, 0, 0}}},
        // The sign is read: the hole is not mirrored to (21.5, 0).
        {"minus sign", "X-021500Y000000\n", {{0, -21.5, 0}}},
        // A decimal point: the value as written (mm), not 0.
        {"decimal coordinates", "X10.000Y10.000\nX1.5Y-.25\n", {{0, 10, 10}, {0, 1.5, -0.25}}},
        {"a decimal beside fixed digits", "X1.5000Y010\n", {{0, 1.5, 0}}},
        {"a run of two points does not read", "X0001\nX1.2.3\n", {{0, 0.1, 0}}, 1},
        // Coordinates are modal: a missing one keeps its value, Y lines drill.
        {"missing Y keeps its value", "X0001Y0020\nX021500\n", {{0, 0.1, 2}, {0, 21.5, 2}}},
        {"Y line", "X0015Y0020\nY-0105\n", {{0, 1.5, 2}, {0, 1.5, -10.5}}},
        {"tool before the header is ignored", "T3\nX0001\n%\nT3\nX0002\n", {{0, 0.1, 0}, {2, 0.2, 0}}},
        {"tool 0 is layer 0", "%\nT2\nX0001\nT0\nX0002\n", {{1, 0.1, 0}, {0, 0.2, 0}}},
        {"tool past the layers", "%\nT99\nX0001\nT1234567890\nX0002\n", {{15, 0.1, 0}, {15, 0.2, 0}}},
        {"leading blanks, M and other lines", "  M48\nG90\n;X0015\n  X0015Y0025\n", {{0, 1.5, 2.5}}},
        {"X or Y without digits", "X0015Y0025\nX\nXY0001\nY-\nX0025\n", {{0, 1.5, 2.5}, {0, 2.5, 2.5}}, 3},
        {"CR line ends and a last line without one", "X0001\rX0002\r\nX0003", {{0, 0.1, 0}, {0, 0.2, 0}, {0, 0.3, 0}}},
    };
    for (const DrillCase& c : cases) {
        TDrillRead r;
        ReadGerberDrillText(c.text, 15, r);
        ASSERT_FALSE(r.records.empty());
        // Points before any tool line go to layer 0, whatever the current layer.
        EXPECT_EQ(r.records[0].kind, kDrillLayerSwitch) << c.what;
        EXPECT_EQ(f32(r.records[0].x), 0.0f) << c.what;
        ExpectDrillHoles(r, c);
    }
}

TEST(DrillFiles, ExcellonLines) {
    const std::vector<DrillCase> cases = {
        {"default unit", "X12500Y-3000\n", {{-1, 12.5, -3}}},
        {"inch", "INCH\nX10000Y10000\n", {{-1, 25.4, 25.4}}},
        {"modal Y line", "X1000Y1000\nY2000\n", {{-1, 1, 1}, {-1, 1, 2}}},
        {"tool before the header ignored", "T2\nX1000\n%\nT2\nX2000\n", {{-1, 1, 0}, {1, 2, 0}}},
        {"T0 changes nothing", "%\nT3\nX1000\nT0\nX2000\n", {{2, 1, 0}, {2, 2, 0}}},
        // A decimal point: a decimal number in the file's unit, not 0.
        {"decimal metric", "X1.5Y2\n", {{-1, 1.5, 0.002}}},
        {"decimal inch", "INCH,TZ\nX1.5Y-.25\n", {{-1, 38.1, -6.35}}},
        {"M30 and comments", "M30\n;X1000\nG05\n", {}},
        {"metric LZ fills 3.3 from the left", "METRIC,LZ\nX0125Y-003\nY2\n", {{-1, 12.5, -3}, {-1, 12.5, 200}}},
        {"inch LZ fills 2.4 from the left", "INCH,LZ\nX01Y-0005\n", {{-1, 25.4, -1.27}}},
        {"inch TZ", "INCH,TZ\nX-2500Y5000\n", {{-1, -6.35, 12.7}}},
        {"explicit digit format", "METRIC,LZ,000.0000\nX01234567Y021500\n", {{-1, 12.34567, 21.5}}},
        {"metric after inch", "INCH\nMETRIC\nX1000\n", {{-1, 1, 0}}},
        {"tool and point on one line", "%\nT4X1000Y1000\n", {{3, 1, 1}}},
        {"runs that do not convert read 0", "X1.2.3Y+-5\n", {{-1, 0, 0}}},
        // No digits after the letter, a value no float holds: the line is
        // skipped and the position stays.
        {"X or Y without digits", "X1000Y1000\nX\nXY5\nY-\nX2000\n", {{-1, 1, 1}, {-1, 2, 1}}, 3},
        {"beyond a float", "X1000\nX1000000000000000000000000000000000000000000000\nY1.0e39\nY400000000000000000000000000000000000000000.0\n",
         {{-1, 1, 0}, {-1, 1, 1}}, 2},
        {"tool of ten digits", "%\nT9999999999\nX1000\n", {{15, 1, 0}}},
    };
    for (const DrillCase& c : cases) {
        TDrillRead r;
        ReadExcellonText(c.text, 15, r);
        ExpectDrillHoles(r, c);
    }
}

// Gerber images are no drill files: both readers refuse them whole, while
// the "%" header and M48 of drill files stay theirs.
TEST(DrillFiles, GerberImagesAreRefused) {
    struct Case {
        const char* what;
        const char* text;
        bool gerber;
    };
    const Case cases[] = {
        {"RS-274X", "G04 board*\n%FSLAX24Y24*%\n%MOMM*%\n%ADD10C,0.8*%\nD10*\nX100000Y100000D03*\nM02*\n", true},
        {"a region", "G36*\nX0Y0D02*\nX1000Y0D01*\nG37*\n", true},
        {"flashes without a header", "X021500Y067890D03*\n", true},
        {"an Excellon file", "M48\nMETRIC,TZ\nT1C0.8\n%\nT1\nX10.0Y10.0\nM30\n", false},
        {"a fixed-digit file", "%\nT2\nX021500Y067890\nM30\n", false},
    };
    for (const Case& c : cases) {
        for (int reader = 0; reader < 2; ++reader) {
            TDrillRead r;
            if (reader == 0) ReadGerberDrillText(c.text, 15, r);
            else ReadExcellonText(c.text, 15, r);
            EXPECT_EQ(r.gerber, c.gerber) << c.what << " reader " << reader;
            if (c.gerber) {
                EXPECT_TRUE(r.records.empty()) << c.what;
                EXPECT_EQ(r.holes, 0) << c.what;
            } else {
                EXPECT_EQ(r.holes, 1) << c.what << " reader " << reader;
            }
        }
    }
}

TEST(DrillFiles, NumberRuns) {
    struct Run {
        const char* text;
        bool ok;
        double value;
    };
    const Run runs[] = {{"12", true, 12},   {"-1.5", true, -1.5}, {".5", true, 0.5},   {"3.", true, 3},
                        {"+7", true, 7},    {"", false, 0},       {"-", false, 0},     {".", false, 0},
                        {"1.2.3", false, 0}, {"+-1", false, 0},   {"1-2", false, 0},   {"0.000", true, 0}};
    for (const Run& r : runs) {
        f64 v = -99;
        EXPECT_EQ(PlainRunToReal(r.text, v), r.ok) << r.text;
        if (r.ok) {
            EXPECT_DOUBLE_EQ(v, r.value) << r.text;
        }
    }
    f64 big = 0;
    ASSERT_TRUE(PlainRunToReal(std::string(400, '9'), big));
    EXPECT_FALSE(PlainFitsF32(big));
}

// ---------------------------------------------------------------------------
// gerbv as the independent reader.

class DrillGerbv : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::GerbvInstalled()) GTEST_SKIP() << "gerbv not installed";
        char tmpl[] = "/tmp/quor-drill-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = std::string(tmpl) + "/";
    }
    void TearDown() override {
        if (!dir_.empty()) std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream out(dir_ + name, std::ios::binary);
        out << text;
    }
    // Our holes (read by the reader given) against gerbv's circles of the
    // same file: same count, each within 0.001 mm, on the layer of the tool
    // whose diameter gerbv drew.
    void ExpectAsGerbv(const std::string& name, const std::string& text, bool excellon, size_t expectHoles) {
        Write(name, text);
        std::string err;
        const auto circles = test::GerbvCircles(dir_, name, err);
        TDrillRead r;
        if (excellon) ReadExcellonText(text, 50, r);
        else ReadGerberDrillText(text, 50, r);
        const auto ours = test::DrillHolesOf(r.records);
        ASSERT_EQ(ours.size(), expectHoles) << name;
        ASSERT_EQ(circles.size(), ours.size()) << name << ": " << err;
        const auto tools = test::DrillToolDiameters(text);
        std::vector<bool> used(ours.size(), false);
        for (const test::GerbvCircle& c : circles) {
            int tool = 0;
            double best = 1e9;
            for (const auto& [n, d] : tools)
                if (std::fabs(d - c.diameter) < best) best = std::fabs(d - c.diameter), tool = n;
            const int layer = tool >= 1 ? tool - 1 : 0;
            bool found = false;
            for (std::size_t k = 0; k < ours.size() && !found; ++k) {
                if (used[k] || std::hypot(ours[k].x - c.x, ours[k].y - c.y) > 0.001) continue;
                EXPECT_EQ(ours[k].layer, layer) << name << " at " << c.x << ", " << c.y;
                used[k] = found = true;
            }
            EXPECT_TRUE(found) << name << ": gerbv's hole at " << c.x << ", " << c.y << " not read";
        }
    }
    std::string dir_;
};

const char* const kDrillMetricLz =
    "M48\r\nMETRIC,LZ\r\nT1C0.800\r\nT2C1.000\r\nT3C1.200\r\n%\r\nT1\r\nX012500Y-003000\r\nY002\r\n"
    "X-0015Y0105\r\nT2\r\nX1.5Y2.25\r\nX-3.75\r\nT3\r\nX100Y100\r\nM30\r\n";
const char* const kDrillInchTz =
    "M48\r\nINCH,TZ\r\nT1C0.0300\r\nT2C0.0400\r\nT4C0.0500\r\nT5C0.0600\r\n%\r\nT1\r\nX10000Y10000\r\n"
    "X-2500Y5000\r\nT2\r\nY7500\r\nT4\r\nX1.25Y-0.5\r\nT5\r\nX0Y0\r\nM30\r\n";
const char* const kDrillMetricDecimal =
    "M48\r\n; DRILL file\r\nFMAT,2\r\nMETRIC\r\nT1C0.400\r\nT2C0.800\r\nT3C3.000\r\n%\r\nG90\r\nG05\r\nT1\r\n"
    "X144.78Y-88.9\r\nX150.0Y-88.9\r\nT2\r\nX10.16Y-20.32\r\nT3\r\nX0.5Y0.5\r\nT0\r\nM30\r\n";

TEST_F(DrillGerbv, HandFixturesReadAsGerbvReadsThem) {
    ExpectAsGerbv("LZ.NCD", kDrillMetricLz, true, 6);
    ExpectAsGerbv("TZ.NCD", kDrillInchTz, true, 5);
    ExpectAsGerbv("DEC.NCD", kDrillMetricDecimal, true, 4);
}

TEST_F(DrillGerbv, GerbvsOwnDrillExport) {
    for (const char* source : {kDrillMetricLz, kDrillMetricDecimal}) {
        Write("SRC.NCD", source);
        const test::ArgvResult r = test::RunArgv({"gerbv", "-x", "drill", "-o", dir_ + "OUT.NCD", dir_ + "SRC.NCD"});
        ASSERT_EQ(r.code, 0) << r.err;
        std::ifstream in(dir_ + "OUT.NCD", std::ios::binary);
        const std::string exported((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_NE(exported.find("INCH"), std::string::npos) << exported;
        ExpectAsGerbv("OUT.NCD", exported, true, source == kDrillMetricLz ? 6 : 4);
    }
}

// The fixed-digit lines under a header that tells gerbv the same format
// (METRIC, leading zeros, 3.4 digits); our reader skips the header lines.
TEST_F(DrillGerbv, FixedDigitFileReadAsGerbvReadsIt) {
    const std::string text =
        "M48\r\nMETRIC,LZ,000.0000\r\nT1C0.500\r\nT3C0.900\r\n%\r\nT1\r\nX021500Y067890\r\nX01234Y0675\r\n"
        "X-021500Y000000\r\nY-010000\r\nT3\r\nX000500\r\nX1005Y0001\r\nM30\r\n";
    ExpectAsGerbv("FIXED.NCD", text, false, 6);
}

}  // namespace
}  // namespace quor
