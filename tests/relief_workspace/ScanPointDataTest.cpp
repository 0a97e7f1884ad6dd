// Scanner point files: the header's edge cases (missing, zero, out of
// range, no number), the data values (the first number of a line, clamped),
// a short file refused with the scratch relief erased, the export's full
// range and inverted values, reliefs whose top lies at or below zero, and
// export followed by import giving the relief back within the height step;
// a damaged file leaves the working relief byte for byte as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefTestFiles.h"
#include "relief_workspace/ScanPointData.h"
#include "relief_workspace/StlImportCommands.h"
#include "support/Headless.h"

namespace quor::test {
namespace {

// A header of the scanner's layout with a few lines replaced or left out
// (a value "-" leaves the line out).
std::string ScanHeader(const std::vector<std::pair<std::string, std::string>>& changes) {
    std::vector<std::pair<std::string, std::string>> lines = {
        {"Date", "01.02.2026"},  {"Time", "10:11:12"},   {"FileType", "ASCIIFile"}, {"ScanX", "3.0000"},
        {"ScanY", "2.0000"},     {"ScanXStep", "1.0000"}, {"ScanYStep", "1.0000"},  {"ScanMaxDistVal", "1000.0000"},
        {"FullRange", "1000"},   {"NumberDataLines", "2"}, {"NumberDataInLine", "3"},
    };
    for (const auto& change : changes) {
        auto it = std::find_if(lines.begin(), lines.end(), [&](const auto& l) { return l.first == change.first; });
        if (it != lines.end()) it->second = change.second;
    }
    std::string s;
    for (const auto& [key, value] : lines)
        if (value != "-") s += key + "=" + value + "\r\n";
    return s + "**\r\n";
}

std::string ScanData(const std::vector<std::string>& values) {
    std::string s;
    for (const std::string& v : values) s += v + "\r\n";
    return s;
}

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

class ScanPointData : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        CamError = 0;
        ReliefIoState = 0;
    }
    std::string Header(const std::string& text, const std::string& key) {
        for (const std::string& l : LinesOf(text))
            if (l.rfind(key + "=", 0) == 0) return l.substr(key.size() + 1);
        return "?";
    }
};

TEST_F(ScanPointData, HeaderValuesAreCheckedAndShortDataRefused) {
    const std::string six = ScanData({"0", "1", "2", "3", "4", "5"});
    const struct {
        const char* what;
        std::string text;
        i32 error;
    } cases[] = {
        {"as written", ScanHeader({}) + six, 0},
        {"no FullRange", ScanHeader({{"FullRange", "-"}}) + six, kScanHeaderBad},
        {"FullRange 0", ScanHeader({{"FullRange", "0"}}) + six, kScanHeaderBad},
        {"FullRange of 1000 mm", ScanHeader({{"FullRange", "1000000"}}) + six, kScanHeaderBad},
        {"FullRange no number", ScanHeader({{"FullRange", "abc"}}) + six, kScanHeaderBad},
        {"no NumberDataLines", ScanHeader({{"NumberDataLines", "-"}}) + six, kScanHeaderBad},
        {"NumberDataLines 0", ScanHeader({{"NumberDataLines", "0"}}) + six, kScanHeaderBad},
        {"NumberDataLines negative", ScanHeader({{"NumberDataLines", "-2"}}) + six, kScanHeaderBad},
        {"NumberDataInLine huge", ScanHeader({{"NumberDataInLine", "70000"}}) + six, kScanHeaderBad},
        {"NumberDataInLine 1e99", ScanHeader({{"NumberDataInLine", "1E99"}}) + six, kScanHeaderBad},
        {"ScanXStep 0.000001", ScanHeader({{"ScanXStep", "0.000001"}}) + six, kScanHeaderBad},
        {"ScanXStep 100", ScanHeader({{"ScanXStep", "100"}}) + six, 0},
        {"ScanYStep 101", ScanHeader({{"ScanYStep", "101"}}) + six, kScanHeaderBad},
        {"ScanYStep empty", ScanHeader({{"ScanYStep", ""}}) + six, kScanHeaderBad},
        {"one value short", ScanHeader({}) + ScanData({"0", "1", "2", "3", "4"}), kScanDataEnded},
        {"no data", ScanHeader({}), kScanDataEnded},
        {"lines without numbers skipped", ScanHeader({}) + ScanData({"0", "x", "1", "", "2", "3", "/", "4", "5"}), 0},
        {"one byte", "*", kScanFileMissing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(RunPath("in.dat"), c.text);
        std::remove(RunPath("out.tmr").c_str());
        ReadScanPointFile(RunPath("in.dat"), RunPath("out.tmr"));
        EXPECT_EQ(CamError, c.error);
        // A refused file leaves no relief with missing rows behind.
        EXPECT_EQ(Exists(RunPath("out.tmr")), c.error == 0);
        if (c.error == 0) {
            EXPECT_EQ(CheckReliefFile(RunPath("out.tmr")), TReliefCheck::Ok);
        }
    }
    ReadScanPointFile(RunPath("missing.dat"), RunPath("out.tmr"));
    EXPECT_EQ(CamError, kScanFileMissing);
}

TEST_F(ScanPointData, ValuesAreTheFirstNumberOfALineClamped) {
    WriteAll(RunPath("in.dat"), ScanHeader({{"FullRange", "32767"}}) +
                                    ScanData({"17000 / 50", "40000 / 50", "-5 / 50", "0", "32767", "1.6"}));
    ReadScanPointFile(RunPath("in.dat"), RunPath("out.tmr"));
    ASSERT_EQ(CamError, 0);
    TReliefHeader h{};
    ASSERT_TRUE(ReadReliefHeaderFile(RunPath("out.tmr"), h));
    EXPECT_EQ(i32(h.rows), 2);
    EXPECT_EQ(i32(h.columns), 3);
    EXPECT_FLOAT_EQ(f32(h.zmaxMm), 32.767f);
    const f64 dz = h.dz;
    const std::vector<i16> v = ReliefHeights(ReadAll(RunPath("out.tmr")));
    const f64 expected[] = {17, 32.767, 0, 0, 32.767, 0.002};
    ASSERT_EQ(v.size(), 6u);
    for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(v[k] * dz, expected[k], dz) << k;
}

TEST_F(ScanPointData, ExportWritesTheFullRangeAndInvertedValues) {
    WriteAll(RunPath("RELAR0.TMR"), ReliefFileBytes(ReliefSpec{.rows = 2, .columns = 2, .zmin = 0, .zmax = 1000,
                                                               .dx = 0.5f, .dy = 0.25f, .dz = 0.01f},
                                                    std::vector<i16>{0, 1000, 500, -32767}));
    ReliefToScanPointFile(RunPath("out.dat"));
    const std::string text = ReadAll(RunPath("out.dat"));
    EXPECT_EQ(Header(text, "FullRange"), "10000");
    EXPECT_EQ(Header(text, "ScanXStep"), "0.5000");
    EXPECT_EQ(Header(text, "ScanYStep"), "0.2500");
    EXPECT_EQ(Header(text, "ScanX"), "1.0000");
    EXPECT_EQ(Header(text, "NumberDataLines"), "2");
    EXPECT_EQ(Header(text, "NumberDataInLine"), "2");
    const std::vector<std::string> lines = LinesOf(text);
    const auto star = std::find(lines.begin(), lines.end(), "**");
    ASSERT_NE(star, lines.end());
    const std::vector<std::string> data(star + 1, lines.end());
    // Lowest point 32767, highest 0; the unset point as the lowest one.
    // (500 x the stored step 0.01f lies just below half the range.)
    EXPECT_EQ(data, (std::vector<std::string>{"32767 / 50", "0 / 50", "16383 / 50", "32767 / 50"}));
    EXPECT_NE(text.find("\r\n"), std::string::npos);
}

// A relief 6.000 mm high says 6000 micrometres, whatever float step makes
// it up (0.001f lies a hair above a micrometre).
TEST_F(ScanPointData, TheRangeIsTheReliefsHeightInWholeMicrometres) {
    const struct {
        f32 dz;
        i16 zmax;
        const char* range;
    } cases[] = {{0.001f, 6000, "6000"}, {0.0002f, 30000, "6000"}, {0.01f, 600, "6000"}, {0.001f, 6001, "6001"},
                 {0.0003f, 20001, "6001"}};
    for (const auto& c : cases) {
        WriteAll(RunPath("r.tmr"), ReliefFileBytes(ReliefSpec{.rows = 1, .columns = 2, .zmin = 0, .zmax = c.zmax,
                                                              .dz = c.dz},
                                                   {0, c.zmax}));
        OutputScanPointFile(RunPath("r.tmr"), RunPath("o.dat"));
        EXPECT_EQ(Header(ReadAll(RunPath("o.dat")), "FullRange"), c.range) << c.dz << " " << c.zmax;
    }
}

// A relief whose top lies at or below zero has no full range by the
// scanner's rule: it takes the largest height, and no value leaves
// 0..32767.
TEST_F(ScanPointData, ReliefsBelowZeroStillGiveAFullRange) {
    const struct {
        i16 zmin, zmax;
        std::vector<i16> h;
    } cases[] = {{-1000, -10, {-1000, -10, -500, -32767}}, {0, 0, {0, 0, 0, 0}}, {-200, 0, {-200, 0, -100, -50}}};
    for (const auto& c : cases) {
        WriteAll(RunPath("r.tmr"), ReliefFileBytes(ReliefSpec{.rows = 2, .columns = 2, .zmin = c.zmin, .zmax = c.zmax}, c.h));
        OutputScanPointFile(RunPath("r.tmr"), RunPath("o.dat"));
        const std::string text = ReadAll(RunPath("o.dat"));
        const long range = std::stol(Header(text, "FullRange"));
        EXPECT_GE(range, 1) << c.zmax;
        const std::vector<std::string> lines = LinesOf(text);
        const auto star = std::find(lines.begin(), lines.end(), "**");
        ASSERT_NE(star, lines.end());
        for (auto it = star + 1; it != lines.end(); ++it) {
            const long v = std::stol(*it);
            EXPECT_TRUE(v >= 0 && v <= 32767) << *it;
        }
        WriteAll(RunPath("o.dat"), "");
    }
}

// Export then import: the relief back within the height step, the old one
// kept as the backup; a damaged file leaves the working relief untouched.
TEST_F(ScanPointData, ExportedFilesReadBackAndDamagedOnesChangeNothing) {
    std::vector<i16> h;
    for (i32 r = 0; r < 7; ++r)
        for (i32 c = 0; c < 9; ++c) h.push_back(i16(std::lround(600 + 400 * std::sin(0.7 * c) * std::cos(0.4 * r))));
    const auto [lo, hi] = std::minmax_element(h.begin(), h.end());
    (void)lo;
    h[0] = 0;
    const ReliefSpec spec{.rows = 7, .columns = 9, .zmin = 0, .zmax = *hi, .dx = 0.2f, .dy = 0.3f, .dz = 0.005f};
    WriteAll(RunPath("RELAR0.TMR"), ReliefFileBytes(spec, h));
    ReliefToScanPointFile(RunPath("round.dat"));
    ASSERT_TRUE(ScanPointFileToRelief(RunPath("round.dat")));
    TReliefHeader back{};
    ASSERT_TRUE(ReadReliefHeaderFile(RunPath("RELAR0.TMR"), back));
    EXPECT_EQ(i32(back.rows), 7);
    EXPECT_EQ(i32(back.columns), 9);
    EXPECT_FLOAT_EQ(f32(back.dx), 0.2f);
    EXPECT_FLOAT_EQ(f32(back.dy), 0.3f);
    const std::vector<i16> v = ReliefHeights(ReadAll(RunPath("RELAR0.TMR")));
    ASSERT_EQ(v.size(), h.size());
    const f64 dz = back.dz;
    for (std::size_t k = 0; k < h.size(); ++k) EXPECT_NEAR(v[k] * dz + back.z0, h[k] * 0.005, dz + 0.005) << k;
    EXPECT_TRUE(Exists(RunPath("RELAR0.BAK")));

    // Damaged files: the working relief byte for byte, no new backup.
    const std::string before = ReadAll(RunPath("RELAR0.TMR"));
    std::remove(RunPath("RELAR0.BAK").c_str());
    const std::string good = ReadAll(RunPath("round.dat"));
    const std::string cases[] = {good.substr(0, good.size() / 2), "x", ScanHeader({{"FullRange", "-"}}),
                                 ScanHeader({{"NumberDataLines", "70000"}}) + "1\r\n"};
    // Each refusal is a message box that waits for its OK.
    std::string keys;
    for (int k = 0; k < 4; ++k) keys += "wait 200\nkey Enter\nwait 200\n";
    Script(keys);
    for (const std::string& c : cases) {
        WriteAll(RunPath("bad.dat"), c);
        EXPECT_FALSE(ScanPointFileToRelief(RunPath("bad.dat")));
        EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), before);
        EXPECT_FALSE(Exists(RunPath("RELAR0.BAK")));
        EXPECT_EQ(CamError, 0);
    }
}

}  // namespace
}  // namespace quor::test
