// The meshes of a new object from STL files: centred on the crown's
// extent as read and scaled by the job (1 unless MATSKAR is 2), the
// connector file moved with the crown; files the reader cannot take give
// their named result and leave the buffers empty and the job as it was;
// the placement view's records with and without the allowance contour.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "DentalTestSupport.h"
#include "dental/DentalObjectMeshes.h"
#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "support/Fixture.h"

namespace quor {
namespace {

using DomTriangle = std::array<f32, 9>;

// A binary STL file: header, count (the triangles' unless given), facets.
std::string DomBinaryStl(const std::vector<DomTriangle>& tris, i64 count = -1) {
    std::string bytes(80, ' ');
    const u32 n = u32(count < 0 ? i64(tris.size()) : count);
    bytes.append(reinterpret_cast<const char*>(&n), 4);
    for (const DomTriangle& t : tris) {
        const f32 normal[3] = {0, 0, 1};
        bytes.append(reinterpret_cast<const char*>(normal), 12);
        bytes.append(reinterpret_cast<const char*>(t.data()), 36);
        bytes.append(2, '\0');
    }
    return bytes;
}

// A tetrahedron over the box (0..10, 0..10, 0..4): extent centre (5, 5, 2).
std::vector<DomTriangle> DomTetra(f32 shift = 0) {
    const f32 a[3] = {0 + shift, 0, 0}, b[3] = {10 + shift, 0, 0}, c[3] = {0 + shift, 10, 0},
              d[3] = {10 + shift, 10, 4};
    auto tri = [](const f32* p, const f32* q, const f32* r) {
        return DomTriangle{p[0], p[1], p[2], q[0], q[1], q[2], r[0], r[1], r[2]};
    };
    return {tri(a, b, c), tri(a, b, d), tri(b, c, d), tri(a, c, d)};
}

class DentalObjectMeshes : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        QuietMode = true;
        CamError = 0;
    }
};

TEST_F(DentalObjectMeshes, TheCrownIsCentredOnItsExtentAndScaledByTheJob) {
    WriteAll(RunPath("crown.stl"), DomBinaryStl(DomTetra()));
    WriteAll(RunPath("conn.stl"), DomBinaryStl(DomTetra(20)));
    const std::vector<DomTriangle> tetra = DomTetra();
    for (const i16 matskar : {1, 2}) {
        SCOPED_TRACE(matskar);
        TDentalJobParams job = test::FactoryDentalJob();
        job.MATSKAR = matskar;
        job.MATSKAX = job.MATSKAY = job.MATSKAZ = 1.25f;
        const f32 s = matskar == 2 ? 1.25f : 1.0f;
        TRecordBuffer crown, connectors, margin;
        ASSERT_EQ(LoadObjectMeshes(job, WorkDir + "crown.stl", WorkDir + "conn.stl", std::string(), crown,
                                   connectors, margin),
                  TDentalStlResult::Read);
        // The extent as read, before centring.
        EXPECT_FLOAT_EQ(job.RMORG.min.x, 0);
        EXPECT_FLOAT_EQ(job.RMORG.max.x, 10);
        EXPECT_FLOAT_EQ(job.RMORG.max.y, 10);
        EXPECT_FLOAT_EQ(job.RMORG.max.value, 4);
        ASSERT_EQ(crown.count, 12);
        EXPECT_EQ(margin.count, 0);
        for (i32 k = 0; k < 12; ++k) {
            const DomTriangle& t = tetra[std::size_t(k / 3)];
            const f32 x = crown.records[k].x, y = crown.records[k].y, z = crown.records[k].value;
            EXPECT_FLOAT_EQ(x, s * (t[std::size_t(3 * (k % 3))] - 5)) << k;
            EXPECT_FLOAT_EQ(y, s * (t[std::size_t(3 * (k % 3) + 1)] - 5)) << k;
            EXPECT_FLOAT_EQ(z, s * (t[std::size_t(3 * (k % 3) + 2)] - 2)) << k;
        }
        // The connectors move with the crown's centre, not their own.
        ASSERT_EQ(connectors.count, 12);
        const f32 cx = connectors.records[0].x;
        EXPECT_FLOAT_EQ(cx, s * 15);
        for (TRecordBuffer* b : {&crown, &connectors, &margin}) FreeRecordBuffer(*b);
    }
}

// Every refused file: its named result, empty buffers, the job unchanged.
TEST_F(DentalObjectMeshes, FilesTheReaderCannotTakeGiveTheirResultAndNoMesh) {
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    std::vector<DomTriangle> nanOnly = {{nan, 0, 0, 1, 0, 0, 0, 1, 0}};
    // All corners in the tilted plane z = x + y; all on one line.
    std::vector<DomTriangle> plane = {{0, 0, 0, 1, 0, 1, 0, 1, 1}, {1, 1, 2, 3, 0, 3, 0, 2, 2}};
    std::vector<DomTriangle> line = {{0, 0, 0, 1, 1, 1, 2, 2, 2}, {3, 3, 3, 1, 1, 1, 0, 0, 0}};
    std::string cut = DomBinaryStl(DomTetra(), 4);
    cut.resize(cut.size() - 60);  // the count says 4 and some bytes past the third remain
    struct Case {
        const char* name;
        std::string bytes;
        TDentalStlResult result;
    } cases[] = {
        {"missing", "", TDentalStlResult::NotOpened},
        {"no facets", DomBinaryStl({}), TDentalStlResult::Empty},
        {"NaN facets only", DomBinaryStl(nanOnly), TDentalStlResult::Empty},
        {"a plane", DomBinaryStl(plane), TDentalStlResult::Flat},
        {"a line", DomBinaryStl(line), TDentalStlResult::Flat},
        {"cut binary", cut, TDentalStlResult::Damaged},
        {"ASCII without endsolid",
         "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 1\nendloop\nendfacet\n",
         TDentalStlResult::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = WorkDir + "bad.stl";
        if (std::string(c.name) == "missing") std::remove(file.c_str());
        else WriteAll(RunPath("bad.stl"), c.bytes);
        TDentalJobParams job = test::FactoryDentalJob();
        const std::string before = test::JobBytes(job);
        TRecordBuffer crown, connectors, margin;
        EXPECT_EQ(LoadObjectMeshes(job, file, std::string(), std::string(), crown, connectors, margin), c.result);
        EXPECT_EQ(crown.count, 0);
        EXPECT_EQ(crown.records, nullptr);
        EXPECT_EQ(test::JobBytes(job), before);
        EXPECT_NE(DentalStlResultMessage(c.result), 0);
        EXPECT_EQ(CamError, 0);
    }
    // A NaN facet among good ones is skipped.
    std::vector<DomTriangle> mixed = DomTetra();
    mixed.push_back(nanOnly[0]);
    WriteAll(RunPath("mixed.stl"), DomBinaryStl(mixed));
    TDentalJobParams job = test::FactoryDentalJob();
    TRecordBuffer crown, connectors, margin;
    EXPECT_EQ(LoadObjectMeshes(job, WorkDir + "mixed.stl", "", "", crown, connectors, margin),
              TDentalStlResult::Read);
    EXPECT_EQ(crown.count, 12);
    FreeRecordBuffer(crown);
}

TEST_F(DentalObjectMeshes, ThePlacementRecordsAddTheAllowanceContour) {
    TRecordBuffer square;
    AllocRecordBufferN(square, 5);
    const f32 xy[5][2] = {{-3, -3}, {3, -3}, {3, 3}, {-3, 3}, {-3, -3}};
    for (int k = 0; k < 5; ++k) square.records[k] = MakeRecord(k == 0 ? 11 : 10, xy[k][0], xy[k][1]);
    TRecordBuffer records;
    PlacementRecords(square, 0, records);
    EXPECT_EQ(records.count, 5);
    PlacementRecords(square, 0.5f, records);
    ASSERT_GT(records.count, 5);
    // The second contour lies 0.5 outside the square (its corners rounded or not).
    for (i32 k = 5; k < records.count; ++k) {
        const f32 x = records.records[k].x, y = records.records[k].y;
        const f32 ox = std::max(std::fabs(x) - 3.0f, 0.0f), oy = std::max(std::fabs(y) - 3.0f, 0.0f);
        EXPECT_NEAR(std::hypot(ox, oy), 0.5f, 0.02f) << k;
    }
    FreeRecordBuffer(records);
    FreeRecordBuffer(square);
}

}  // namespace
}  // namespace quor
