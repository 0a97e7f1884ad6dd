// Crown meshes turned and measured, against numpy: a closed ellipsoid made
// by the oracle (tests/dental/oracles/mesh_extent_oracle.py) measured in
// memory after turns in each plane, all three together, about a centre and
// with z negated, and as a triangle file turned about the rotary axis (the
// 180 degree side among them). Damaged triangle files (cut records, values
// that are no number, bit flips) are measured from what is whole and
// finite, never read past.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "dental/DentalMeshRelief.h"
#include "foundation/files/VectorRecords.h"
#include "support/Fixture.h"
#include "support/FuzzMutation.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

struct MrCase {
    f32 cx, cy, cz, axy, ayz, axz;
    u8 negate;
};

class DentalMeshExtent : public test::RunDirTest {
protected:
    bool Oracle(const std::string& args) {
        const std::string cmd = "cd '" + RunDir() + "' && " + test::OraclePython() + " '" +
                                std::string(QUOR_SOURCE_DIR) + "/tests/dental/oracles/mesh_extent_oracle.py' " + args;
        return std::system(cmd.c_str()) == 0;
    }
    // The oracle's extents of the file's records for the cases.
    std::vector<std::vector<f64>> Expected(const std::string& file, const std::vector<MrCase>& cases) {
        std::string args = "extent " + file + " answers.txt";
        for (const MrCase& c : cases) {
            std::ostringstream s;
            s.precision(9);
            s << " '" << c.cx << "," << c.cy << "," << c.cz << "," << c.axy << "," << c.ayz << "," << c.axz << ","
              << int(c.negate) << "'";
            args += s.str();
        }
        EXPECT_TRUE(Oracle(args));
        std::vector<std::vector<f64>> out;
        std::ifstream in(RunPath("answers.txt"));
        for (std::size_t k = 0; k < cases.size(); ++k) {
            std::vector<f64> e(6);
            for (f64& v : e) in >> v;
            out.push_back(e);
        }
        return out;
    }
    static void ExpectExtent(const TExtent3D& e, const std::vector<f64>& want, const std::string& what) {
        const f64 got[6] = {e.min.x, e.min.y, e.min.value, e.max.x, e.max.y, e.max.value};
        for (int k = 0; k < 6; ++k) EXPECT_NEAR(got[k], want[std::size_t(k)], 2e-4) << what << " value " << k;
    }
};

TEST_F(DentalMeshExtent, TurnedMeshesMeasureAsNumpyTurnsThem) {
    ASSERT_TRUE(Oracle("make mesh.TMP"));
    const f32 pi = 3.14159265f;
    const std::vector<MrCase> cases = {
        {0, 0, 0, 0, 0, 0, 0},        {0, 0, 0, 0.7f, 0, 0, 0},         {0, 0, 0, 0, -1.1f, 0, 0},
        {0, 0, 0, 0, 0, 2.3f, 0},     {1, 2, 3, 0.4f, 0.9f, -0.6f, 0},  {0, 0, 0, 0.3f, 0, 0.5f, 1},
        {0.5f, 1.5f, 2, 0, pi, 0, 0}, {-2, 0.25f, 1, pi / 2, 0, 0, 0},
    };
    const std::vector<std::vector<f64>> want = Expected("mesh.TMP", cases);
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const MrCase& c = cases[k];
        TRecordBuffer mesh;
        LoadVectorFile(RunPath("mesh.TMP"), mesh);
        ASSERT_EQ(mesh.count, 48 * 24 * 2 * 3);
        const f32 z0 = mesh.records[0].value;
        TExtent3D e;
        RotatedMeshExtent(mesh, MakeRecord(0, c.cx, c.cy, c.cz), e, c.negate, c.axy, c.ayz, c.axz);
        ExpectExtent(e, want[k], "case " + std::to_string(k));
        // Negating stays in the buffer; turning does not.
        const f32 z1 = mesh.records[0].value;
        EXPECT_EQ(z1, c.negate ? -z0 : z0) << k;
        if (!c.negate) {
            TExtent3D about;
            MeshExtentAbout(mesh, MakeRecord(0, c.cx, c.cy, c.cz), about, c.axy, c.ayz, c.axz);
            ExpectExtent(about, want[k], "about, case " + std::to_string(k));
        }
        FreeRecordBuffer(mesh);
    }
    // The triangle file turned about the rotary axis: 0, 180 degrees (the
    // point goes to (x, 2 cy - y, 2 cz - z)) and a slant.
    const std::vector<MrCase> sides = {{0, 0, 0, 0, 0, 0, 0}, {0, 1.5f, 2, 0, pi, 0, 0}, {3, -1, 0.5f, 0, 0.4f, 0, 0}};
    const std::vector<std::vector<f64>> side = Expected("mesh.TMP", sides);
    for (std::size_t k = 0; k < sides.size(); ++k) {
        TExtent3D e;
        RotatedMeshFileExtent(RunPath("mesh.TMP"), MakeRecord(0, sides[k].cx, sides[k].cy, sides[k].cz), e,
                              sides[k].ayz, 0);
        ExpectExtent(e, side[k], "file, case " + std::to_string(k));
    }
}

TEST_F(DentalMeshExtent, DamagedTriangleFilesMeasureWhatIsWholeAndFinite) {
    auto corner = [](f32 x, f32 y, f32 z) { return MakeRecord(0, x, y, z); };
    const f32 nan = std::numeric_limits<f32>::quiet_NaN(), inf = std::numeric_limits<f32>::infinity();
    const std::vector<TVectorRecord> two = {corner(0, 0, 0), corner(2, 0, 1), corner(0, 3, 1),
                                            corner(nan, 9, 9), corner(-1, inf, 9), corner(1, 1, -2)};
    std::string bytes(reinterpret_cast<const char*>(two.data()), two.size() * sizeof(TVectorRecord));
    const TVectorRecord origin = MakeRecord(0, 0, 0, 0);
    const struct {
        std::string file;
        f32 min[3], max[3];
    } cases[] = {
        {bytes, {0, 0, -2}, {2, 3, 1}},                             // the corners that are numbers
        {bytes + std::string(20, '\x7f'), {0, 0, -2}, {2, 3, 1}},  // a cut record after them: left
        {bytes.substr(0, 39 + 20), {0, 0, 0}, {2, 3, 1}},           // the second triangle cut: the first
    };
    for (const auto& c : cases) {
        WriteAll(RunPath("Krone.TMP"), c.file);
        TExtent3D e;
        RotatedMeshFileExtent(RunPath("Krone.TMP"), origin, e, 0, 0);
        const f32 got[6] = {e.min.x, e.min.y, e.min.value, e.max.x, e.max.y, e.max.value};
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(got[k], c.min[k]) << c.file.size();
            EXPECT_EQ(got[k + 3], c.max[k]) << c.file.size();
        }
    }
    // Missing, empty, no finite corner: the empty extent.
    TExtent3D empty;
    InitExtent3D(empty);
    WriteAll(RunPath("Leer.TMP"), std::string());
    const std::string nanCorner = bytes.substr(39, 13);
    WriteAll(RunPath("Nan.TMP"), nanCorner + nanCorner + nanCorner);
    for (const char* name : {"Fehlt.TMP", "Leer.TMP", "Nan.TMP"}) {
        TExtent3D e;
        RotatedMeshFileExtent(RunPath(name), origin, e, 1.0f, 0);
        EXPECT_EQ(std::memcmp(&e, &empty, sizeof e), 0) << name;
    }
    // Bit flips and cuts: always a finite extent or the empty one.
    std::mt19937 rng(20261216);
    for (int k = 0, n = test::FuzzCases("QUOR_DENTAL_FUZZ_CASES", 250); k < n; ++k) {
        WriteAll(RunPath("Krone.TMP"), test::MutateOutsideBytes(bytes + bytes, rng, 1 + rng() % 39));
        TExtent3D e;
        RotatedMeshFileExtent(RunPath("Krone.TMP"), origin, e, f32(rng() % 7), 0);
        const f32 v[6] = {e.min.x, e.min.y, e.min.value, e.max.x, e.max.y, e.max.value};
        for (f32 x : v) ASSERT_TRUE(std::isfinite(x)) << "case " << k;
    }
}

}  // namespace
}  // namespace quor
