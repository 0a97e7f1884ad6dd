// STL meshes into triangle files: against admesh and numpy-stl, the hand
// cases of the format, and mutated files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/ExchangeArgv.h"
#include "exchange/Stl.h"
#include "exchange/StlTestMeshes.h"
#include "support/Fixture.h"
#include "toolpath/CorrFiles.h"
#include "support/OraclePython.h"

namespace quor::test {
namespace {

class StlReaderTest : public RunDirTest {};

// The triangle file's corners, nine a triangle.
std::vector<f32> StlCorners(const std::string& bytes) {
    std::vector<f32> out;
    // A corner takes 13 bytes, the kind byte 12 and three f32, so a triangle takes 39. A partial
    // record at the end is ignored here, which is why the tests check the file size separately.
    for (std::size_t i = 0; i + 13 <= bytes.size(); i += 13) {
        EXPECT_EQ(u8(bytes[i]), 12);
        f32 v[3];
        // The floats start one byte into the record and are not aligned, hence the copy.
        std::memcpy(v, bytes.data() + i + 1, 12);
        out.insert(out.end(), v, v + 3);
    }
    return out;
}

struct AdmeshFacts {
    // Stays -1 when admesh prints no facet line, so the caller's check for a positive count also
    // catches a failed run.
    int facets = -1;
    double min[3] = {}, max[3] = {};
};

AdmeshFacts Admesh(const std::string& path) {
    const ArgvResult r = RunArgv({"admesh", "-c", path});
    AdmeshFacts f;
    std::istringstream in(r.out);
    std::string line;
    while (std::getline(in, line)) {
        char axis;
        double lo, hi;
        int a, b;
        // The second axis letter is read by %*c, which is not counted, so a full match returns 3.
        // The range check keeps the index within 0 to 2: a line for Y fills element 1.
        if (std::sscanf(line.c_str(), "Min %c = %lf, Max %*c = %lf", &axis, &lo, &hi) == 3 && axis >= 'X' &&
            axis <= 'Z') {
            f.min[axis - 'X'] = lo;
            f.max[axis - 'X'] = hi;
        }
        // The line carries two counts, before and after admesh's processing, and the second is
        // kept. A blank in the format matches any run of blanks, so column padding does not
        // matter.
        if (std::sscanf(line.c_str(), "Number of facets : %d %d", &a, &b) == 2) f.facets = a;
    }
    return f;
}

void ExpectNear(double a, double b) { EXPECT_LE(std::fabs(a - b), 1e-5 * std::max(1.0, std::fabs(b))) << a << " vs " << b; }

// A sphere written as ASCII, turned into binary and back by admesh: each
// file gives admesh's facet count and extent, and the corners numpy-stl
// reads.
TEST_F(StlReaderTest, AgreesWithAdmeshAndNumpyStl) {
    const std::vector<StlTri> sphere = StlSphere(12, 24, 20.0f, 5.0f, -3.0f, 12.5f);
    WriteAll(RunPath("mesh_a.stl"), StlAsciiText(sphere, "ball"));
    ASSERT_EQ(RunArgv({"admesh", "-c", "-b", RunPath("mesh_b.stl"), RunPath("mesh_a.stl")}).code, 0);
    ASSERT_EQ(RunArgv({"admesh", "-c", "-a", RunPath("mesh_a2.stl"), RunPath("mesh_b.stl")}).code, 0);
    for (const char* name : {"mesh_a.stl", "mesh_b.stl", "mesh_a2.stl"}) {
        SCOPED_TRACE(name);
        const AdmeshFacts facts = Admesh(RunPath(name));
        ASSERT_GT(facts.facets, 0);
        TExtent3D e;
        std::string text;
        const i32 n = ReadStlFile(name, "TRI.TMP", e, 255, text);
        EXPECT_EQ(CorrIoState, 0);
        EXPECT_EQ(n, facts.facets);
        EXPECT_EQ(ReadAll(RunPath("TRI.TMP")).size(), std::size_t(n) * 39);
        // In the extent's two records the value field holds z.
        const f32 lo[3] = {e.min.x, e.min.y, e.min.value}, hi[3] = {e.max.x, e.max.y, e.max.value};
        for (int k = 0; k < 3; ++k) {
            ExpectNear(lo[k], facts.min[k]);
            ExpectNear(hi[k], facts.max[k]);
        }
        EXPECT_EQ(e.min.kind, 1);
        EXPECT_EQ(e.max.kind, 5);
        // The prefix shows which form the reader recognised; rfind from position 0 is a
        // starts-with test.
        EXPECT_EQ(text.rfind(std::string(name) == "mesh_b.stl" ? "STL - Binary " : "STL - ASCII ", 0), 0u) << text;

        const ArgvResult py = RunArgv({quor::test::OraclePython(), std::string(QUOR_SOURCE_DIR) + "/tests/exchange/stl_oracle.py",
                                       RunPath(name)});
        ASSERT_EQ(py.code, 0) << py.err;
        const std::vector<f32> got = StlCorners(ReadAll(RunPath("TRI.TMP")));
        std::istringstream in(py.out);
        std::size_t i = 0;
        double v;
        while (in >> v) {
            // Stops before got is read past its end when Python prints more numbers; the check
            // after the loop catches the case where it prints fewer.
            ASSERT_LT(i, got.size());
            ExpectNear(got[i++], v);
        }
        EXPECT_EQ(i, got.size());
    }
}

// The hand cases of the format, one row each.
TEST_F(StlReaderTest, HandCases) {
    // The highest z of the triangles is 1, 2 and 7 in turn, so the extent tells how many were
    // read: 2 after two facets, 7 after all three.
    const std::vector<StlTri> three = {{{0, 0, 0, 1, 0, 0, 0, 1, 1}}, {{2, 2, 2, 3, 2, 2, 2, 3, -4}}, {{-1, 5, 0, 0, 5, 0, 0, 6, 7}}};
    const f32 nan = std::numeric_limits<f32>::quiet_NaN(), inf = std::numeric_limits<f32>::infinity();
    std::vector<StlTri> withBad = three;
    // One bad facet goes in the middle, so the reader has to carry on after a skipped one to reach
    // the z of 7; the other goes last.
    withBad.insert(withBad.begin() + 1, StlTri{{0, nan, 0, 1, 1, 1, 2, 2, 2}});
    withBad.push_back(StlTri{{0, 0, inf, 1, 1, 1, 2, 2, 2}});
    struct Case {
        const char* name;
        std::string bytes;
        i32 triangles;
        f32 maxZ;            // of the extent
        const char* text;    // the description's start
    };
    const std::string upper =
        "SOLID Part\r\n FACET NORMAL 0 0 0\r\n\tOUTER LOOP\r\n VERTEX 1 2 3\r\n VERTEX 4 5 6\r\n VERTEX 1.5E+01 +2 -3e0\r\n"
        " ENDLOOP\r\nENDFACET\r\nENDSOLID\r\n";
    // The fourth vertex has z 99 and the solid after endsolid has z 50. Reading either would raise
    // the expected maximum of 0.
    const std::string fourVertices =
        "solid four\nfacet normal 0 0 0\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nvertex 0 0 99\n"
        "endloop\nendfacet\nendsolid four\nsolid after\nfacet normal 0 0 0\nouter loop\nvertex 0 0 50\nvertex 1 0 0\n"
        "vertex 0 1 0\nendloop\nendfacet\n";
    const std::string noLoop = "solid x\nfacet normal 0 0 0\nvertex 0 0 7\nvertex 1 0 0\nvertex 0 1 0\nendfacet\nendsolid\n";
    // The text 2-3 is no number, and the 4 behind it must not be taken as z, or the maximum would
    // be 4 instead of 0. The triangle itself still counts.
    const std::string badNumber = "solid y\nfacet normal 0 0 0\nouter loop\nvertex 1 2-3 4\nvertex 1 0 0\nvertex 0 1 0\n"
                                  "endloop\nendfacet\nendsolid\n";
    // A binary file has 84 bytes before its facets and 50 for each. The 120 trailing bytes would
    // hold two more facets, so that row shows the count being obeyed; the 50-byte file ends inside
    // the header. A maximum of -1000000 is the start extent, left when no corner was taken.
    const Case cases[] = {
        {"lower-case ASCII", StlAsciiText(three, "low"), 3, 7, "STL - ASCII solid low"},
        {"upper case, CR LF, blanks and tabs, exponents", upper, 1, 6, "STL - ASCII SOLID Part"},
        {"a fourth vertex is ignored; reading ends at endsolid", fourVertices, 1, 0, "STL - ASCII solid four"},
        {"vertices outside a loop are ignored", noLoop, 0, -1000000, "STL - ASCII solid x"},
        {"a number that does not convert ends the corner", badNumber, 1, 0, "STL - ASCII solid y"},
        {"binary whose header starts with solid", StlBinaryBytes(three, "solid but binary", 3), 3, 7,
         "STL - Binary 3 Faces solid but binary"},
        {"count 5 with 3 facets: cut short", StlBinaryBytes(three, "five", 5), 3, 7,
         "STL - Binary 5 Faces five (cut)"},
        {"trailing bytes after the counted facets", StlBinaryBytes(three, "pad", 3) + std::string(120, 'x'), 3, 7,
         "STL - Binary 3 Faces pad"},
        {"count 2 of 3 facets", StlBinaryBytes(three, "two", 2), 2, 2, "STL - Binary 2 Faces two"},
        {"facets that are not finite are left out", StlBinaryBytes(withBad, "bad", 5), 3, 7,
         "STL - Binary 5 Faces bad (2 skipped)"},
        {"empty file", "", 0, -1000000, ""},
        {"header cut short", std::string(50, 'a'), 0, -1000000, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(RunPath("IN.STL"), c.bytes);
        // Old contents in the target and a stale description show that both are replaced even when
        // no triangle is found.
        WriteAll(RunPath("TRI.TMP"), "old contents");
        TExtent3D e;
        std::string text = "stale";
        EXPECT_EQ(ReadStlFile("IN.STL", "TRI.TMP", e, 255, text), c.triangles);
        EXPECT_EQ(CorrIoState, 0);
        EXPECT_EQ(ReadAll(RunPath("TRI.TMP")).size(), std::size_t(c.triangles) * 39);
        EXPECT_EQ(f32(e.max.value), c.maxZ);
        EXPECT_EQ(text, c.text);
    }
    // The corners of the upper-case case, exponent and sign included.
    WriteAll(RunPath("IN.STL"), upper);
    TExtent3D e;
    std::string text;
    // The limit of 10 cuts the description to its first ten characters, and the corners are not
    // affected.
    ReadStlFile("IN.STL", "TRI.TMP", e, 10, text);
    EXPECT_EQ(StlCorners(ReadAll(RunPath("TRI.TMP"))), (std::vector<f32>{1, 2, 3, 4, 5, 6, 15, 2, -3}));
    EXPECT_EQ(text, "STL - ASCI");
    EXPECT_EQ(f32(e.min.x), 1.0f);
    EXPECT_EQ(f32(e.max.x), 15.0f);
    EXPECT_EQ(f32(e.min.value), -3.0f);
    // A missing file: the start extent, an empty target, the open failure.
    EXPECT_EQ(ReadStlFile("NONE.STL", "TRI.TMP", e, 255, text), 0);
    // The return value is 0 for an empty file too; only the state tells a failed open from a mesh
    // without facets.
    EXPECT_EQ(CorrIoState, 1001);
    EXPECT_EQ(ReadAll(RunPath("TRI.TMP")), "");
    // The start extent is inside out, minimum above maximum, so that the first corner replaces
    // both.
    EXPECT_EQ(f32(e.min.x), 100000.0f);
    EXPECT_EQ(f32(e.min.value), 1000000.0f);
    EXPECT_EQ(f32(e.max.y), -100000.0f);
}

// More triangles than the buffer holds are written in order.
TEST_F(StlReaderTest, LargeMeshAndScaling) {
    const std::vector<StlTri> sphere = StlSphere(100, 120, 7.0f, 0, 0, 0);
    // Guards the purpose of the test: if the buffer grew beyond this mesh, the assertion would
    // fail instead of the multi-buffer path going untested.
    ASSERT_GT(sphere.size(), std::size_t(kStlTriangleBuffer));
    WriteAll(RunPath("BIG.STL"), StlBinaryBytes(sphere, "big", u32(sphere.size())));
    TExtent3D e;
    std::string text;
    ASSERT_EQ(ReadStlFile("BIG.STL", "TRI.TMP", e, 255, text), i32(sphere.size()));
    const std::vector<f32> corners = StlCorners(ReadAll(RunPath("TRI.TMP")));
    ASSERT_EQ(corners.size(), sphere.size() * 9);
    // Compares bit for bit, order included, which relies on StlTri being nine f32 in a row.
    EXPECT_EQ(std::memcmp(corners.data(), sphere.data(), corners.size() * 4), 0);

    ScaleRecordFile("TRI.TMP", 2.5f);
    EXPECT_EQ(CorrIoState, 0);
    const std::vector<f32> scaled = StlCorners(ReadAll(RunPath("TRI.TMP")));
    ASSERT_EQ(scaled.size(), corners.size());
    // 997 leaves 7 when divided by 9, so successive samples move through all nine coordinate
    // places of a triangle.
    for (std::size_t i = 0; i < scaled.size(); i += 997) EXPECT_EQ(scaled[i], corners[i] * 2.5f);
    // A file that cannot be read stays as it is.
    ScaleRecordFile("NONE.TMP", 2.0f);
    EXPECT_EQ(CorrIoState, 1001);
    EXPECT_FALSE(Exists(RunPath("NONE.TMP")));
}

// Mutated ASCII and binary meshes: no crash, no hang; the target holds
// whole triangles, and the extent only finite corners.
TEST_F(StlReaderTest, FuzzedMeshes) {
    const char* env = std::getenv("QUOR_FUZZ_ITERATIONS");
    // A value that is not a number becomes 0 and the loop does not run.
    const int iterations = env ? std::atoi(env) : 300;
    // Seeds as admesh writes them, ASCII and binary.
    const std::vector<StlTri> seedMesh = StlSphere(4, 8, 4.0f, 1, 2, 3);
    WriteAll(RunPath("seed.stl"), StlAsciiText(seedMesh, "seed"));
    ASSERT_EQ(RunArgv({"admesh", "-c", "-a", RunPath("seed_a.stl"), "-b", RunPath("seed_b.stl"), RunPath("seed.stl")}).code,
              0);
    const std::string seeds[] = {ReadAll(RunPath("seed_a.stl")), ReadAll(RunPath("seed_b.stl"))};
    ASSERT_FALSE(seeds[0].empty());
    // The mutations below write at fixed offsets, 80 for the count and 84 for the first facet, so
    // the binary seed must have this layout.
    ASSERT_EQ(seeds[1].size(), 84 + 50 * seedMesh.size());
    // A fixed seed makes a failing iteration repeatable.
    std::mt19937 rng(4711);
    for (int it = 0; it < iterations; ++it) {
        // Each iteration starts from a fresh seed, ASCII when even and binary when odd, so
        // mutations do not add up.
        std::string s = seeds[it % 2];
        switch (rng() % 5) {
            case 0:
                for (int k = 0; k < 10; ++k) s[rng() % s.size()] ^= char(1u << (rng() % 8));
                break;
            case 1: s.resize(rng() % s.size()); break;
            case 2:
                if (it % 2) {  // huge facet counts
                    // The file keeps its size, so the large counts promise far more facets than
                    // there are and reading has to end with the data.
                    const u32 counts[] = {0xFFFFFFFFu, 0x7FFFFFFFu, 0, 1000000};
                    std::memcpy(&s[80], &counts[rng() % 4], 4);
                } else {
                    // The line may land inside another one, so it splits words as well as bringing
                    // in values that overflow or are not numbers.
                    s.insert(rng() % s.size(), "vertex 1e999 -1e999 nan\n");
                }
                break;
            case 3: {
                const f32 vals[] = {std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::infinity(), 3e38f};
                for (int k = 0; k < 5; ++k) {
                    const f32 v = vals[rng() % 3];
                    // The highest offset is size - 5, so the four bytes stay inside the string.
                    // Offsets need not match a field, and in the ASCII seed raw bytes land in the
                    // text.
                    std::memcpy(&s[84 + rng() % (s.size() - 88)], &v, 4);
                }
                break;
            }
            default: {
                const std::size_t len = rng() % 300;
                s += std::string(len, char(rng()));
                break;
            }
        }
        WriteAll(RunPath("F.STL"), s);
        TExtent3D e;
        std::string text;
        const i32 n = ReadStlFile("F.STL", "TRI.TMP", e, 80, text);
        // A triangle written in part, or counted without being written, would break this equality.
        ASSERT_EQ(ReadAll(RunPath("TRI.TMP")).size(), std::size_t(n) * 39);
        EXPECT_LE(text.size(), 80u);
        if (n > 0) {
            for (f32 v : {e.min.x, e.min.y, e.min.value, e.max.x, e.max.y, e.max.value}) ASSERT_TRUE(std::isfinite(v));
        }
    }
}

}  // namespace
}  // namespace quor::test
