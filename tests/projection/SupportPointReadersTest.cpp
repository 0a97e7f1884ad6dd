// The measuring-file readers: MES header and words, the row rules of MES,
// IBL and MF, repeated points, refusals of missing, empty and damaged
// sources and of coordinates that are no number or lie far out; the grid
// step detection, the chaining of DXF support points and the step rules of
// the relief definition.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "projection/ProjectionTestSupport.h"
#include "projection/SupportPointImportCommands.h"
#include "projection/SupportPointReaders.h"
#include "relief/ReliefGuardedIo.h"
#include "exchange/DxfReader.h"
#include "support/Fixture.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

struct SprtRec {
    int kind;
    f32 x, y, value;
};

class SupportPointReaders : public test::RunDirTest {
protected:
    void SprWritePoints(const std::string& path, const std::vector<SprtRec>& recs) {
        std::string bytes;
        for (const SprtRec& r : recs) {
            const TVectorRecord v{u8(r.kind), r.x, r.y, r.value};
            bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
        }
        WriteAll(path, bytes);
    }
    std::vector<TVectorRecord> Out() { return test::GetRecords(RunPath("OUT.TMP")); }
    void ExpectRecords(const std::vector<SprtRec>& want) {
        const auto got = Out();
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t k = 0; k < want.size(); ++k) {
            SCOPED_TRACE(k);
            const TVectorRecord g = got[k];
            const f32 x = g.x, y = g.y, v = g.value;
            EXPECT_EQ(int(g.kind), want[k].kind);
            EXPECT_NEAR(x, want[k].x, 1e-5);
            EXPECT_NEAR(y, want[k].y, 1e-5);
            EXPECT_NEAR(v, want[k].value, 1e-5);
        }
    }
};

TEST(SupportPointFields, TakeIntRealAndBlanks) {
    struct Case {
        const char* line;
        bool real;
        f64 value;
        const char* rest;
    };
    const Case cases[] = {
        {"X1000 Y2000", false, 1000, "Y2000"},
        {"  -25;7", false, -25, "7"},
        {"Z+-3 rest", false, 0, "rest"},  // no integer: 0, the run still leaves
        {"abc", false, 0, ""},
        {"12.5 3", false, 12, "5 3"},     // the integer stops at the dot
        {"d 10.25 20", true, 10.25, "20"},
        {"-.5", true, -0.5, ""},
        {"99999999999999", false, 99999999999999.0, ""},  // no wrap past 32 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string line = c.line;
        EXPECT_DOUBLE_EQ(c.real ? TakeRealField(line) : TakeIntField(line), c.value);
        EXPECT_EQ(line, c.rest);
    }
    std::string b = "   x ";
    SkipLeadingBlanks(b);
    EXPECT_EQ(b, "x ");
}

TEST_F(SupportPointReaders, MesHeaderWordsAndRows) {
    // Steps 1 and 0.5, reference 20; a word of another letter is passed over.
    WriteAll(RunPath("A.MES"), "0 0 0 0 100000 100000 1000 500 20000\r\n"
                               "X1000 Y2000 Z500\r\n"
                               "  X2000 Q77 Z600\r\n"
                               "X2000.5\n"
                               "X3000\n"
                               "\n"
                               "X5000 Z0\n"
                               "X6000\n");
    const TSupportReadResult r = ReadMesFile(RunPath("A.MES"), RunPath("OUT.TMP"));
    EXPECT_EQ(r.status, TSupportRead::kOk);
    EXPECT_EQ(CamError, 0);
    EXPECT_FLOAT_EQ(r.stepX, 1);
    EXPECT_FLOAT_EQ(r.stepY, 0.5f);
    // X2000.5 reads X2000 (the dot ends the integer): the same point, not
    // written; the jump of 2 mm (more than 1.9 steps) starts a row.
    ExpectRecords({{11, 1, 2, 0}, {12, 1, 2, 19.5f}, {12, 2, 2, 19.4f}, {12, 3, 2, 19.4f}, {11, 5, 2, 0},
                   {12, 5, 2, 20}, {12, 6, 2, 20}});
}

TEST_F(SupportPointReaders, IblAndMfRows) {
    // The second line repeats the first within 0.0005; a comment line
    // between blocks starts the second row.
    WriteAll(RunPath("A.IBL"), "10.0 20.0 -3.5\n10.0003 20.0 -3.6\n11 20 -1\n; block 2\n10 21 -2\n11 21 -2\n");
    EXPECT_EQ(ReadIblFile(RunPath("A.IBL"), RunPath("OUT.TMP")).status, TSupportRead::kOk);
    ExpectRecords({{11, 10, 20, 0}, {12, 10, 20, 3.5f}, {12, 11, 20, 1}, {11, 10, 21, 0}, {12, 10, 21, 2},
                   {12, 11, 21, 2}});

    // m, d, a line of another letter, d: one row of three points.
    WriteAll(RunPath("A.MF"), "m 1 2 -3\nd 2 2 -3\nx 9 9 9\nd 3 2 -4");
    EXPECT_EQ(ReadMfFile(RunPath("A.MF"), RunPath("OUT.TMP")).status, TSupportRead::kOk);
    ExpectRecords({{11, 1, 2, 0}, {12, 1, 2, 3}, {12, 2, 2, 3}, {12, 3, 2, 4}});
}

TEST_F(SupportPointReaders, RefusedSourcesWriteNothing) {
    struct Case {
        const char* name;
        std::string bytes;  // empty name content "-" means: no file
        int reader;         // 0 MES, 1 IBL, 2 MF
        TSupportRead status;
    };
    const std::string longLine(5000, '7');
    const Case cases[] = {
        {"missing", "-", 0, TSupportRead::kNoSource},
        {"one byte", "X", 1, TSupportRead::kNoSource},
        {"empty header", "\nX1 Y1 Z1\n", 0, TSupportRead::kEmptyHeader},
        {"far step", "0 0 0 0 0 0 999999999999 1 1\nX1\n", 0, TSupportRead::kBadCoordinate},
        {"MES far x", "0 0 0 0 0 0 1000 1000 0\nX99999999999999 Y0 Z0\n", 0, TSupportRead::kBadCoordinate},
        {"IBL far y", "1 200000 3\n", 1, TSupportRead::kBadCoordinate},
        {"IBL huge run", "1 " + std::string(400, '9') + " 3\n", 1, TSupportRead::kBadCoordinate},
        {"MF far z", "m 1 1 -100001\n", 2, TSupportRead::kBadCoordinate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(RunPath("OUT.TMP").c_str());
        std::remove(RunPath("S.TXT").c_str());
        if (std::string(c.bytes) != "-") WriteAll(RunPath("S.TXT"), c.bytes);
        CamError = 0;
        const std::string s = RunPath("S.TXT"), o = RunPath("OUT.TMP");
        const TSupportReadResult r = c.reader == 0 ? ReadMesFile(s, o) : c.reader == 1 ? ReadIblFile(s, o)
                                                                                      : ReadMfFile(s, o);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(CamError, 1);
        EXPECT_EQ(ReliefIoState, 0);
        if (c.status != TSupportRead::kBadCoordinate) {
            EXPECT_FALSE(Exists(o));
        }
    }
    // Long lines are cut, binary bytes and a missing final line end read
    // without harm.
    WriteAll(RunPath("B.IBL"), longLine + "\n1 2 -3\n\x01\xff\x00 junk\n4 5 -6");
    CamError = 0;
    const TSupportReadResult r = ReadIblFile(RunPath("B.IBL"), RunPath("OUT.TMP"));
    EXPECT_EQ(r.status, TSupportRead::kBadCoordinate);  // the 255 sevens are far out
    WriteAll(RunPath("C.IBL"), "1 2 -3\n\x01\xff junk\n4 5 -6");
    EXPECT_EQ(ReadIblFile(RunPath("C.IBL"), RunPath("OUT.TMP")).status, TSupportRead::kOk);
    ExpectRecords({{11, 1, 2, 0}, {12, 1, 2, 3}, {11, 4, 5, 0}, {12, 4, 5, 6}});
}

TEST_F(SupportPointReaders, GridStepsAreTheCommonestDistances) {
    // Rows along X, points 1 mm apart (one 1.0004: the same entry), rows
    // 2 mm apart.
    std::vector<SprtRec> recs;
    for (int r = 0; r < 4; ++r) {
        recs.push_back({11, 0, f32(2 * r), 0});
        for (int c = 0; c < 6; ++c) recs.push_back({12, c == 5 ? 5.0004f : f32(c), f32(2 * r), 1});
        recs.push_back({156, 0, 99, 0});  // passed over
    }
    SprWritePoints(RunPath("P.TMP"), recs);
    f32 sx = -1, sy = -1;
    DetectGridSteps(RunPath("P.TMP"), sx, sy);
    EXPECT_NEAR(sx, 1, 1e-6);
    EXPECT_NEAR(sy, 2, 1e-6);
    SprWritePoints(RunPath("Q.TMP"), {{11, 1, 1, 0}, {12, 1, 1, 0}});
    DetectGridSteps(RunPath("Q.TMP"), sx, sy);
    EXPECT_EQ(sx, 0);
    EXPECT_EQ(sy, 0);
}

TEST(SupportPointSteps, ReliefStepRules) {
    struct Case {
        f32 x, y, wantX, wantY;
        i16 stepClass;
    };
    const Case cases[] = {{0.5f, 0.52f, 0.5f, 0.5f, 2}, {0.5f, 0.6f, 0.5f, 0.6f, 2}, {0, 0, 0.0005f, 0.0005f, 1},
                          {0.0001f, 3, 0.0005f, 3, 1}, {NAN, 1, 0.0005f, 1, 1}};
    for (const Case& c : cases) {
        const TSupportSteps s = ReliefStepsOfPoints(c.x, c.y);
        EXPECT_FLOAT_EQ(s.x, c.wantX);
        EXPECT_FLOAT_EQ(s.y, c.wantY);
        EXPECT_EQ(s.stepClass, c.stepClass);
    }
    EXPECT_EQ(GaussKruegerRaster(800, 0), 0);
    EXPECT_EQ(GaussKruegerRaster(800, 30), 53);
    EXPECT_EQ(PointFileTitle("C:\\A\\B\\scan.IBL"), "scan.IBL");
    EXPECT_EQ(PointFileTitle("/a/b.MES"), "b.MES");
}

TEST_F(SupportPointReaders, DxfSupportPointsChainIntoRows) {
    // POINT entities as the DXF reader writes them: a move and a point.
    // A 1 mm raster row x = 0..3, a 3 mm gap, x = 6..7, then a point far
    // from both neighbours, then x = 20..21.
    std::vector<SprtRec> recs{{22, 0, 0, 0}};
    for (f32 x : {0.f, 1.f, 2.f, 3.f, 6.f, 7.f, 12.f, 20.f, 21.f}) {
        recs.push_back({11, x, 5, 0});
        recs.push_back({10, x, 5, x});
        recs.push_back({12, x + 0.5f, 5, 0});  // not the first point after the move
    }
    SprWritePoints(RunPath("D.TMP"), recs);
    const i32 n = ThinDxfPoints(RunPath("D.TMP"), RunPath("OUT.TMP"), 2.83);
    ExpectRecords({{11, 0, 5, 0},
                   {12, 0, 5, 0},
                   {12, 1, 5, -1},
                   {12, 2, 5, -2},
                   {12, 3, 5, -3},
                   {11, 6, 5, 0},
                   {12, 6, 5, -6},
                   {12, 7, 5, -7},
                   {11, 20, 5, 0},
                   {12, 20, 5, -20},
                   {12, 21, 5, -21}});
    EXPECT_EQ(n, 11);
}

TEST_F(SupportPointReaders, DxfPointsWrittenByEzdxf) {
    // POINT entities on a 1 mm raster in three rows: x = 0..5, a 3 mm gap,
    // x = 9..11; then an isolated point. Heights z = x / 10.
    const std::string py = R"PY(
import ezdxf, sys
d = ezdxf.new('R12')
m = d.modelspace()
for y in range(3):
    for x in list(range(6)) + [9, 10, 11]:
        m.add_point((x, y, x / 10.0))
m.add_point((30, 30, 1))
d.saveas(sys.argv[1])
print('ok')
)PY";
    WriteAll(RunPath("mk.py"), py);
    const std::string cmd = test::OraclePython() + " " + RunPath("mk.py") + " " + RunPath("P.DXF");
    FILE* pipe = popen(cmd.c_str(), "r");
    ASSERT_TRUE(pipe);
    char line[64] = {};
    ASSERT_TRUE(std::fgets(line, sizeof line, pipe));
    EXPECT_EQ(pclose(pipe), 0);
    TDxfInfoFlags flags = 0;
    TDxfReadError error = kDxfOk;
    ReadDxfFile(RunPath("P.DXF"), RunPath("VekAR3.TMP"), RunPath("VekAR2.TMP"), RunPath("Linetype.TMP"), flags,
                error);
    ASSERT_EQ(error, kDxfOk);
    f32 sx = 0, sy = 0;
    DetectGridSteps(RunPath("VekAR3.TMP"), sx, sy);
    EXPECT_NEAR(sx, 1, 1e-5);
    EXPECT_NEAR(sy, 1, 1e-5);
    const f64 limit = 2 * std::sqrt(f64(sx) * sx + f64(sy) * sy);
    EXPECT_EQ(ThinDxfPoints(RunPath("VekAR3.TMP"), RunPath("OUT.TMP"), limit), 33);
    std::vector<SprtRec> want;
    for (int y = 0; y < 3; ++y)
        for (const std::vector<int>& run : {std::vector<int>{0, 1, 2, 3, 4, 5}, std::vector<int>{9, 10, 11}}) {
            want.push_back({11, f32(run[0]), f32(y), 0});
            for (int x : run) want.push_back({12, f32(x), f32(y), -f32(x) / 10});
        }
    ExpectRecords(want);
}

TEST_F(SupportPointReaders, ExtentOfAPointFile) {
    SprWritePoints(RunPath("E.TMP"), {{11, 1, 2, 0}, {12, 1, 2, 2}, {12, 5, -3, 7}, {27, -1, 0, 50}, {156, 0, 9, 0}});
    TExtent3D e;
    PointFileExtent3D(RunPath("E.TMP"), e);
    const f32 minX = e.min.x, maxX = e.max.x, minY = e.min.y, maxY = e.max.y, minZ = e.min.value, maxZ = e.max.value;
    EXPECT_FLOAT_EQ(minX, -1);
    EXPECT_FLOAT_EQ(maxX, 5);
    EXPECT_FLOAT_EQ(minY, -3);
    EXPECT_FLOAT_EQ(maxY, 2);
    EXPECT_FLOAT_EQ(minZ, 2);
    EXPECT_FLOAT_EQ(maxZ, 9);  // the path depth raises the maximum
}

}  // namespace
}  // namespace quor
