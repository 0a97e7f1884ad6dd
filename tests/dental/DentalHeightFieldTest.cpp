// The working relief of a crown stage against numpy: meshes made by the
// oracle (tests/dental/oracles/crown_relief_oracle.py: a cube, a sphere of
// 48 segments and a crown-like solid hollowed underneath) are rasterised
// from above (0 degrees) and turned about the rotary axis (180 degrees);
// before the gap filters every cell must hold numpy's highest z over the
// cell's sample point (x0 + i dx, y0 + (j + 0.2) dy) within one height step
// (the silhouette cells within the slope there). The grid's margins, depth,
// height step and unset cells as the edge cases give them; grids that
// cannot be a relief refused before anything is written; crown outlines
// against shapely's union of the projected triangles (buffered by the
// allowance): within three cells along the perimeter, two of them the
// erosion of the outline's mode 2, one the tracing on the cell grid.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "DentalTestSupport.h"
#include "dental/DentalMeshRelief.h"
#include "dental/DentalStageCommands.h"
#include "dental/DentalWorkLog.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/geometry/Geometry2D.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefLayers.h"
#include "support/Fixture.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

// The layer the probe saw last: memory row j at y0 + j dy.
struct DhfProbed {
    TReliefHeader header{};
    std::vector<i16> values;
    i32 rows = 0, columns = 0;
};
DhfProbed gDhfProbed;

void DhfProbe(const TReliefRaster& layer) {
    gDhfProbed.header = layer.header;
    gDhfProbed.rows = layer.Rows();
    gDhfProbed.columns = layer.Columns();
    gDhfProbed.values.assign(std::size_t(gDhfProbed.rows) * std::size_t(gDhfProbed.columns), 0);
    for (i32 j = 0; j < gDhfProbed.rows; ++j)
        for (i32 i = 0; i < gDhfProbed.columns; ++i)
            gDhfProbed.values[std::size_t(j) * std::size_t(gDhfProbed.columns) + std::size_t(i)] = layer.Row(j)[i];
}

class DentalHeightField : public test::RunDirTest {
protected:
    void SetUp() override {
        test::RunDirTest::SetUp();
        DentalRasterProbe = DhfProbe;
        CamError = 0;
    }
    void TearDown() override {
        DentalRasterProbe = nullptr;
        test::RunDirTest::TearDown();
    }
    std::string Oracle(const std::string& args) { return test::CrownOracle(RunDir(), args); }
    static TExtent3D FileExtent(const std::string& name) {
        TRecordBuffer b;
        LoadVectorFile(name, b);
        TExtent3D e;
        RecordBufferExtent(b, e);
        FreeRecordBuffer(b);
        return e;
    }
    static TDentalJobParams Job(const TExtent3D& model, f32 relvauf, f32 cy, f32 cz) {
        TDentalJobParams job = test::FactoryDentalJob();
        job.RELVAUF = relvauf;
        job.RMSKA = model;
        job.DREHMP = MakeRecord(0, 0.0f, cy, cz);
        return job;
    }
    static TReliefHeader WorkHeader() {
        TReliefHeader h{};
        ReadReliefHeaderFile("RELAR0.TMR", h);
        return h;
    }
    // Compares the probed layer with numpy's z-buffer of the same grid.
    void ExpectZBuffer(const std::string& mesh, bool turned, f32 cy, f32 cz, const std::string& what) {
        const DhfProbed& p = gDhfProbed;
        ASSERT_GT(p.rows, 0) << what;
        const TReliefHeader h = p.header;
        char args[400];
        std::snprintf(args, sizeof args, "zbuffer %s zb.bin %.9g %.9g %.9g %.9g %d %d %d %.9g %.9g", mesh.c_str(),
                      f64(h.x0), f64(h.y0), f64(h.dx), f64(h.dy), p.columns, p.rows, turned ? 1 : 0, f64(cy), f64(cz));
        Oracle(args);
        std::vector<f64> zb(std::size_t(p.rows) * std::size_t(p.columns));
        std::ifstream in(RunPath("zb.bin"), std::ios::binary);
        in.read(reinterpret_cast<char*>(zb.data()), std::streamsize(zb.size() * sizeof(f64)));
        ASSERT_TRUE(in.good()) << what;
        const f64 dz = h.dz, z0 = h.z0;
        auto at = [&](i32 j, i32 i) { return zb[std::size_t(j) * std::size_t(p.columns) + std::size_t(i)]; };
        // A cell inside a span holds the plane's height at its sample point
        // (one height step: the rounding); the end cells of a span take the
        // crossing's height, up to half a cell away, so where the surface
        // slopes they may stand higher by half the slope over a cell.
        i32 interior = 0, withinStep = 0, hits = 0;
        for (i32 j = 0; j < p.rows; ++j)
            for (i32 i = 1; i + 1 < p.columns; ++i) {
                const f64 want = at(j, i);
                const i16 v = p.values[std::size_t(j) * std::size_t(p.columns) + std::size_t(i)];
                if (std::isnan(want)) continue;
                ++hits;
                if (std::isnan(at(j, i - 1)) || std::isnan(at(j, i + 1))) continue;
                ++interior;
                ASSERT_GT(v, kReliefUnsetBelow) << what << " cell " << i << "," << j << " unset";
                const f64 got = z0 + dz * v;
                const f64 slope = std::max(std::fabs(at(j, i + 1) - want), std::fabs(want - at(j, i - 1)));
                EXPECT_LE(std::fabs(got - want), dz + slope + 1e-5) << what << " cell " << i << "," << j;
                if (std::fabs(got - want) <= dz) ++withinStep;
            }
        EXPECT_GT(hits, 100) << what;
        EXPECT_GE(withinStep, interior / 2) << what << ": " << withinStep << " of " << interior;
    }
};

TEST_F(DentalHeightField, ReliefsFromBothSidesEqualNumpysZBuffer) {
    const f32 cy = 0.75f, cz = 4.0f;
    for (const char* kind : {"cube", "sphere", "crown"}) {
        const std::string mesh = std::string(kind) + ".TMP";
        Oracle(std::string("make ") + kind + " " + mesh);
        const TDentalJobParams job = Job(FileExtent(mesh), 0.1f, cy, cz);
        for (const f32 angle : {0.0f, 180.0f}) {
            const std::string what = std::string(kind) + " at " + std::to_string(int(angle));
            gDhfProbed = DhfProbed{};
            CamError = 0;
            RasterizeCrownAndConnectors(job, mesh, "", angle, 0.5f, 0.1f, 0);
            ASSERT_EQ(CamError, 0) << what;
            EXPECT_EQ(CheckReliefFile("RELAR0.TMR"), TReliefCheck::Ok) << what;
            ExpectZBuffer(mesh, angle == 180.0f, cy, cz, what);
        }
    }
}

TEST_F(DentalHeightField, GridMarginsDepthAndUnsetCellsAsTheEdgeCasesGiveThem) {
    Oracle("make cube cube.TMP");  // 10 mm from (1, 2, 3)
    Oracle("make sphere sphere.TMP");
    const TExtent3D cube = FileExtent("cube.TMP");
    // Angle 0 takes the job's stored extent and never measures the file.
    TExtent3D stored = cube;
    stored.min.x -= 5;
    TDentalJobParams job = Job(stored, 0.1f, 0, 0);
    RasterizeCrownAndConnectors(job, "cube.TMP", "", 0, 2.0f, 0.1f, 0);
    ASSERT_EQ(CamError, 0);
    TReliefHeader h = WorkHeader();
    {
        const f32 x0 = h.x0, y0 = h.y0, dz = h.dz, z0 = h.z0, dx = h.dx;
        const u16 columns = h.columns, rows = h.rows;
        EXPECT_NEAR(x0, stored.min.x - 2.4f, 1e-4);  // 2 RELVAUF + 2 + 2 cells
        EXPECT_NEAR(y0, cube.min.y - 2.4f, 1e-4);
        EXPECT_EQ(columns, u16(std::lround((10 + 5 + 4.8) / 0.1) + 1));
        EXPECT_EQ(rows, u16(std::lround((10 + 4.8) / 0.1) + 1));
        EXPECT_FLOAT_EQ(dz, HeightStepForRange(1.5f * 10.12f));
        EXPECT_NEAR(z0, 3.0f, 1e-6);
        EXPECT_EQ(dx, 0.1f);
    }
    // The top lies at 10 mm over the lowest point, which is height 0; the
    // cells outside the mesh keep the flat 0 of a relief made from files.
    TReliefRaster r;
    ReadReliefRecordFlipped("RELAR0.TMR", r);
    ASSERT_GT(r.Rows(), 0);
    const i32 mid = r.Rows() / 2;
    {
        const f32 z0 = h.z0, dz = h.dz;
        EXPECT_NEAR(z0 + dz * r.Row(mid)[r.Columns() / 2 + 25], 13.0f, dz);
    }
    EXPECT_EQ(r.Row(mid)[2], 0);
    EXPECT_EQ(r.Row(1)[r.Columns() / 2], 0);
    FreeLayer(r);

    // Another angle measures the turned file; a connector adds its cells,
    // an empty connector name rasterises the crown alone.
    job = Job(cube, 0.1f, 0, 0);
    RasterizeCrownAndConnectors(job, "cube.TMP", "", 180, 0, 0.1f, 0);
    ASSERT_EQ(CamError, 0);
    h = WorkHeader();
    {
        const f32 y0 = h.y0, z0 = h.z0;
        EXPECT_NEAR(y0, -cube.max.y - 0.4f, 1e-4);
        EXPECT_NEAR(z0, -13.0f, 1e-4);
    }
    const i32 alone = i32(gDhfProbed.rows);
    RasterizeCrownAndConnectors(job, "cube.TMP", "sphere.TMP", 0, 0, 0.1f, 0);
    ASSERT_EQ(CamError, 0);
    EXPECT_EQ(i32(gDhfProbed.rows), alone);
    i32 setCells = 0;
    for (const i16 v : gDhfProbed.values) setCells += v > kReliefUnsetBelow;
    RasterizeCrownAndConnectors(job, "cube.TMP", "", 0, 0, 0.1f, 0);
    i32 crownCells = 0;
    for (const i16 v : gDhfProbed.values) crownCells += v > kReliefUnsetBelow;
    EXPECT_GT(setCells, crownCells);

    // An empty crown name: -1002 and nothing else.
    const std::string before = ReadAll(RunPath("RELAR0.TMR"));
    CamError = 0;
    RasterizeCrownAndConnectors(job, "", "sphere.TMP", 0, 0, 0.1f, 0);
    EXPECT_EQ(CamError, kDentalNoModel);
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), before);

    // From memory: the cells no triangle reached stay unset in the file.
    CamError = 0;
    TRecordBuffer mesh;
    LoadVectorFile("sphere.TMP", mesh);
    RasterizeMeshRecords(mesh, 0, 0, 0, 0, 0.1f);
    FreeRecordBuffer(mesh);
    ASSERT_EQ(CamError, 0);
    ReadReliefRecordFlipped("RELAR0.TMR", r);
    ASSERT_GT(r.Rows(), 10);
    EXPECT_EQ(r.Row(1)[1], kReliefUnset);
    EXPECT_GT(r.Row(r.Rows() / 2)[r.Columns() / 2], 0);
    FreeLayer(r);
}

TEST_F(DentalHeightField, GridsThatCannotBeAReliefAreRefusedBeforeAnythingIsWritten) {
    Oracle("make cube cube.TMP");
    const TExtent3D cube = FileExtent("cube.TMP");
    TDentalJobParams job = Job(cube, 0.1f, 0, 0);
    RasterizeCrownAndConnectors(job, "cube.TMP", "", 0, 0, 0.1f, 0);
    ASSERT_EQ(CamError, 0);
    const std::string before = ReadAll(RunPath("RELAR0.TMR"));
    TExtent3D huge = cube;
    huge.max.x = 1.0e6f;  // a model in micrometres
    TExtent3D nan = cube;
    nan.max.y = std::numeric_limits<f32>::quiet_NaN();
    TExtent3D empty;
    InitExtent3D(empty);
    const struct {
        TExtent3D model;
        f32 cell;
        const char* what;
    } cases[] = {
        {cube, 0.0f, "cell 0"},
        {cube, -0.1f, "negative cell"},
        {cube, std::numeric_limits<f32>::quiet_NaN(), "cell NaN"},
        {cube, 1e-4f, "more than 65534 columns"},
        {huge, 0.05f, "micrometres"},
        {nan, 0.1f, "NaN extent"},
        {empty, 0.1f, "empty extent"},
    };
    for (const auto& c : cases) {
        test::DentalBoxRecorder boxes;
        CamError = 0;
        job.RMSKA = c.model;
        RasterizeCrownAndConnectors(job, "cube.TMP", "", 0, 0, c.cell, 0);
        EXPECT_EQ(CamError, 1) << c.what;
        EXPECT_EQ(boxes.boxes.size(), 1u) << c.what;
        EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), before) << c.what;
    }
    // 2 x rows x columns of 1 GiB: refused though each count fits.
    TMeshReliefGrid g;
    TExtent3D wide = cube;
    wide.min.x = 0;
    wide.max.x = 6553.3f;
    wide.min.y = 0;
    wide.max.y = 8200;
    EXPECT_FALSE(PlanMeshRelief(wide, 0.1f, 10, g));
    wide.max.y = 800;
    EXPECT_TRUE(PlanMeshRelief(wide, 0.1f, 10, g));
    EXPECT_EQ(g.columns, 65534);
}

TEST_F(DentalHeightField, CrownOutlinesCoverTheMeshSeenFromAbove) {
    std::filesystem::create_directories(RunPath("QDental"));
    CreateEmptyFile(DentalWorkLogName());
    Oracle("make crown crown.TMP");
    Oracle("make sphere Krone.TMP");
    TDentalJobParams job = Job(FileExtent("Krone.TMP"), 0.05f, 0, 0);
    job.GRKVORH = 0;
    MakeCrownOutline(job);
    ASSERT_EQ(CamError, 0);
    EXPECT_EQ(job.GRKVORH, 1);
    f64 symdiff = 0, perimeter = 0;
    std::sscanf(Oracle("outline Krone.TMP QDent1.TMP 0").c_str(), "%lf %lf", &symdiff, &perimeter);
    EXPECT_GT(perimeter, 10.0);
    EXPECT_LT(symdiff, perimeter * 3 * 0.1) << "cell 2 RELVAUF";

    job.VFKONFF = 0.3f;
    TRecordBuffer mesh, outline;
    LoadVectorFile("crown.TMP", mesh);
    CrownOutlineFromMesh(job, MakeRecord(0, 0, 0, 0), mesh, outline);
    ASSERT_EQ(CamError, 0);
    ASSERT_GT(outline.count, 3);
    EXPECT_TRUE(SameRecordPoint(outline.records[0], outline.records[outline.count - 1]));
    std::sscanf(Oracle("outline crown.TMP QDent1.TMP 0.3").c_str(), "%lf %lf", &symdiff, &perimeter);
    EXPECT_LT(symdiff, perimeter * 3 * 0.1);
    MeshOutline(job, MakeRecord(0, 0, 0, 0), mesh, outline);
    ASSERT_EQ(CamError, 0);
    std::sscanf(Oracle("outline crown.TMP QDent1.TMP 0").c_str(), "%lf %lf", &symdiff, &perimeter);
    EXPECT_LT(symdiff, perimeter * 3 * 0.1);
    FreeRecordBuffer(mesh);
    FreeRecordBuffer(outline);

    // Two cubes apart trace two contours: the outline's first and last
    // points differ, CamError 1, and the buffer holds what was traced.
    Oracle("make cube cube.TMP");
    TRecordBuffer two;
    LoadVectorFile("cube.TMP", two);
    const i32 n = two.count;
    TRecordBuffer both;
    AllocRecordBufferN(both, 2 * n);
    for (i32 k = 0; k < n; ++k) {
        both.records[k] = two.records[k];
        both.records[n + k] = two.records[k];
        both.records[n + k].x = two.records[k].x + 20;
    }
    CamError = 0;
    CrownOutlineFromMesh(job, MakeRecord(0, 0, 0, 0), both, outline);
    EXPECT_EQ(CamError, 1);
    EXPECT_GT(outline.count, 8);
    CamError = 0;
    MeshOutline(job, MakeRecord(0, 0, 0, 0), both, outline);
    EXPECT_EQ(CamError, 0);
    FreeRecordBuffer(two);
    FreeRecordBuffer(both);
    FreeRecordBuffer(outline);
}

}  // namespace
}  // namespace quor
