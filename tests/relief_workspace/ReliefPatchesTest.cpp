// The relief as VDA-FS patches: a flat grid gives 36 patches of 12
// coefficient lines, every line is 80 columns with its sequence field
// (also with a sender text longer than the statement field), the short
// and the long header, the coefficient format, and the patches evaluated
// by an independent reader (sum of a(i, j) u^i v^j) against the relief for
// a hemisphere, a saddle and grids whose last blocks have no width.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "relief/ReliefLayers.h"
#include "relief_workspace/ReliefPatches.h"
#include "ReliefExchangeSupport.h"

namespace quor::test {
namespace {

class ReliefPatches : public ReliefExchangeTest {
protected:
    u32 Export(const ReliefSpec& spec, const std::function<i16(i32, i32)>& f, f32 tolerance, const TVdaSender& sender = {}) {
        WriteRelief("R.TMR", spec, f);
        TReliefRaster raster;
        ReadRaster("R.TMR", raster);
        return WriteReliefPatchFile(raster, RunPath("out.vda"), 6, sender, nullptr, tolerance);
    }
    // The reader's answer; with lines only, the patches are not evaluated.
    std::map<std::string, std::string> Read(bool linesOnly = false) {
        std::vector<std::string> args = {RunPath("out.vda"), RunPath("R.TMR")};
        if (linesOnly) args.push_back("lines");
        return Oracle("vda_oracle.py", args);
    }
};

TEST_F(ReliefPatches, FlatGridGivesThirtySixPatchesOfTwelveLines) {
    const ReliefSpec spec{.rows = 600, .columns = 600, .dx = 0.1f, .dy = 0.1f, .dz = 0.01f, .z0 = 3};
    EXPECT_EQ(Export(spec, [](i32, i32) { return i16(250); }, 0.01f), 36u);
    const auto m = Read(true);
    EXPECT_EQ(Num(m, "patches"), 36);
    EXPECT_EQ(m.at("coefflines"), "12");
    EXPECT_EQ(Num(m, "header"), 3);
    EXPECT_EQ(Num(m, "badwidth"), 0);
    EXPECT_EQ(Num(m, "badsequence"), 0);
    EXPECT_EQ(Num(m, "end"), 1);
    EXPECT_EQ(Num(m, "lines"), 4 + 36 * 13 + 1);
    const std::string vda = ReadAll(RunPath("out.vda"));
    EXPECT_EQ(vda.substr(0, 82), VdaLine("VDADAT    = HEADER / 3", 1) + "\r\n");
    EXPECT_EQ(vda.substr(72, 8), "00000010");
    EXPECT_EQ(vda.substr(82 + 72, 8), "00000020");
}

TEST_F(ReliefPatches, CoefficientsAndLines) {
    EXPECT_EQ(VdaCoefficient(12.5), " 1.2500000E+0001");
    EXPECT_EQ(VdaCoefficient(-0.00123), "-1.2300000E-0003");
    EXPECT_EQ(VdaCoefficient(0.0), " 0.0000000E+0000");
    EXPECT_EQ(VdaCoefficient(-0.0), " 0.0000000E+0000");
    const std::string long80 = VdaLine(std::string(200, 'x'), 7);
    EXPECT_EQ(long80.size(), 80u);
    EXPECT_EQ(long80.substr(71), " 00000070");
    std::array<std::array<f64, 4>, 4> n{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) n[std::size_t(i)][std::size_t(j)] = i * 10 + j * j + (i == 1 && j == 1 ? 5 : 0);
    const auto a = BezierToPower(n);
    EXPECT_DOUBLE_EQ(a[1][0], 3 * (n[1][0] - n[0][0]));
    EXPECT_DOUBLE_EQ(a[1][1], 9 * (n[0][0] - n[0][1] - n[1][0] + n[1][1]));
    EXPECT_DOUBLE_EQ(a[0][0], n[0][0]);
}

// A firm and address longer than the statement field: the long header, cut
// so that every line keeps its 80 columns.
TEST_F(ReliefPatches, SenderTextsAreCutToTheStatementField) {
    TVdaSender s;
    s.firm = std::string(120, 'F');
    s.address = {"Hauptstrasse 1", "12345 Musterstadt", std::string(90, 'A'), ""};
    s.program = "QUOR";
    s.dateTime = "16.12.2026 18:00";
    const ReliefSpec spec{.rows = 30, .columns = 30, .dx = 1, .dy = 1, .dz = 0.01f, .name = "Wappen"};
    Export(spec, [](i32, i32) { return i16(0); }, 0.01f, s);
    const auto m = Read();
    EXPECT_EQ(Num(m, "header"), 12);
    EXPECT_EQ(Num(m, "badwidth"), 0);
    EXPECT_EQ(Num(m, "badsequence"), 0);
    const std::string vda = ReadAll(RunPath("out.vda"));
    EXPECT_EQ(vda.substr(4 * 82, 21 + 50), "Sendefirma         : " + std::string(50, 'F'));
    EXPECT_EQ(vda.substr(11 * 82, 27), "Sende-Filename     : Wappen");
}

// The sender texts from the user's address file: firm, then four address
// lines, whatever the line ends; long lines cut, control characters blank.
TEST_F(ReliefPatches, SenderTextsComeFromTheAddressFile) {
    const struct {
        const char* what;
        std::string bytes;  // empty what: no file
        std::string firm;
        std::array<std::string, 4> address;
    } cases[] = {
        {"no file", "", "", {}},
        {"empty", "", "", {}},
        {"CR LF", "Gravur Meier GmbH\r\nHauptstrasse 1\r\n12345 Musterstadt\r\n\r\nGermany\r\nmore\r\n",
         "Gravur Meier GmbH", {"Hauptstrasse 1", "12345 Musterstadt", "", "Germany"}},
        {"CR only", "Firm\rA\rB", "Firm", {"A", "B", "", ""}},
        {"LF and no end", "Firm  \nA", "Firm", {"A", "", "", ""}},
        {"empty first line", "\r\nStreet\r\n", "", {"Street", "", "", ""}},
        {"long line", std::string(300, 'a') + "\nB\n", std::string(255, 'a'), {"B", "", "", ""}},
        {"control characters", std::string("Fi\0rm\tX\x1A\n", 9), "Fi rm X", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(RunPath(kVdaSenderFile).c_str());
        if (std::string(c.what) != "no file") WriteAll(RunPath(kVdaSenderFile), c.bytes);
        TVdaSender s;
        s.address[2] = "stale";
        EXPECT_EQ(ReadVdaSender(RunPath(kVdaSenderFile), s), !c.firm.empty());
        EXPECT_EQ(s.firm, c.firm);
        EXPECT_EQ(s.address, c.address);
    }
}

TEST_F(ReliefPatches, HemisphereAndSaddleAgreeWithTheRelief) {
    // Every written patch keeps to the grid heights it covers within the
    // tolerance, up to the rounding of the coefficients to 8 digits: also
    // at the hemisphere's rim, where the height drops 3.8 mm within one
    // cell and blocks are split down to single cells.
    const ReliefSpec spec{.rows = 81, .columns = 91, .dx = 0.5f, .dy = 0.5f, .dz = 0.01f, .x0 = 5, .y0 = -3, .z0 = 1};
    struct Case {
        const char* what;
        std::function<i16(i32, i32)> f;
        f32 tolerance;
    } cases[] = {
        {"saddle", [](i32 c, i32 r) { return i16((c - 45) * (r - 40)); }, 0.01f},
        {"one unset point at the lowest height",
         [](i32 c, i32 r) { return c == 10 && r == 10 ? kReliefUnset : i16(100 + c); }, 0.01f},
        {"hemisphere of radius 15 mm",
         [](i32 c, i32 r) {
             const f64 d2 = (c - 45) * (c - 45) * 0.25 + (r - 40) * (r - 40) * 0.25;
             return d2 < 225 ? i16(Round(std::sqrt(225 - d2) * 100)) : i16(0);
         },
         0.05f},
    };
    for (const Case& c : cases) {
        const u32 n = Export(spec, c.f, c.tolerance);
        const auto m = Read();
        EXPECT_EQ(Num(m, "patches"), long(n)) << c.what;
        EXPECT_EQ(Num(m, "uncovered"), 0) << c.what;
        EXPECT_EQ(Num(m, "badwidth"), 0) << c.what;
        EXPECT_LE(Real(m, "deviation"), c.tolerance + 1e-4) << c.what << ", " << n << " patches";
    }
}

// 13 x 13 points with blocks of 3 cells: the blocks at column and row 12
// have no width and give no patch.
TEST_F(ReliefPatches, BlocksOfNoWidthGiveNoPatch) {
    const ReliefSpec spec{.rows = 13, .columns = 13, .dx = 1, .dy = 1, .dz = 0.01f};
    EXPECT_EQ(Export(spec, [](i32 c, i32 r) { return i16(3 * c + r); }, 0.01f), 16u);
    // A plane: the patches are exact and cover every grid point.
    const auto m = Read();
    EXPECT_EQ(Num(m, "patches"), 16);
    EXPECT_EQ(Num(m, "uncovered"), 0);
    EXPECT_LT(Real(m, "deviation"), 1e-3);
}

}  // namespace
}  // namespace quor::test
