// The relief as adaptive meshes: a flat grid becomes six by six blocks, a
// peak gives small facets only around it, blocks of no width at the last
// column make nothing, Esc leaves a readable file with its count, and the
// three STL variants read back by admesh and numpy-stl (corners on the
// grid, no degenerate facets, the connected mesh without open inner edges
// or T-junctions, the closed mesh without cracks, the plain one with
// them), the adaptive DXF by ezdxf.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "relief/ReliefLayers.h"
#include "relief_workspace/ReliefMeshes.h"
#include "ReliefExchangeSupport.h"

namespace quor::test {
namespace {

class ReliefMeshes : public ReliefExchangeTest {
protected:
    // Writes the relief file "R.TMR" and the mesh of it in the format.
    u32 Export(const ReliefSpec& spec, const std::function<i16(i32, i32)>& f, u8 format, f32 tolerance,
               const std::string& out) {
        WriteRelief("R.TMR", spec, f);
        TReliefRaster raster;
        ReadRaster("R.TMR", raster);
        EXPECT_EQ(raster.Rows(), spec.rows);
        return WriteReliefFacetFile(raster, RunPath(out), 6, nullptr, format, tolerance);
    }
    // admesh's counts: facets, degenerate facets, disconnected edges; with
    // repair (admesh's full check and fixing, nothing written) also the
    // parts, what it fixed (edges, facets removed, added and reversed,
    // backwards edges, normals) and the volume.
    struct AdmeshCounts {
        long facets = -1, degenerate = -1, disconnected = -1, parts = -1, fixed = -1;
        f64 volume = 0;
        std::string text;
    };
    AdmeshCounts Admesh(const std::string& file, bool repair = false) {
        const ArgvResult r =
            repair ? RunArgv({"admesh", RunPath(file)}) : RunArgv({"admesh", "-e", RunPath(file)});
        EXPECT_EQ(r.code, 0) << r.err;
        auto field = [&](const std::string& label) {
            const std::size_t at = r.out.find(label);
            if (at == std::string::npos) return -1L;
            return std::stol(r.out.substr(r.out.find(':', at) + 1));
        };
        AdmeshCounts c;
        c.text = r.out;
        c.facets = field("Number of facets");
        c.degenerate = field("Degenerate facets");
        c.disconnected = field("Facets with 1 disconnected edge") + 2 * field("Facets with 2 disconnected edges") +
                         3 * field("Facets with 3 disconnected edges");
        c.parts = field("Number of parts");
        c.fixed = 0;
        for (const char* label : {"Edges fixed", "Facets removed", "Facets added", "Facets reversed", "Backwards edges",
                                  "Normals fixed"}) {
            const long n = field(label);
            c.fixed += n < 0 ? 1000000 : n;
        }
        const std::size_t at = r.out.find("Volume");
        if (at != std::string::npos) c.volume = std::stod(r.out.substr(r.out.find(':', at) + 1));
        return c;
    }
};

i16 Peak(i32 c, i32 r, i32 pc, i32 pr) {
    const f64 d = std::hypot(f64(c - pc), f64(r - pr));
    return d < 4.0 ? i16(Round(300.0 * (4.0 - d))) : i16(0);
}

TEST_F(ReliefMeshes, FlatGridGivesSixBySixBlocksWithTheCountAndTheHeader) {
    const ReliefSpec spec{.rows = 600, .columns = 600, .dx = 0.1f, .dy = 0.1f, .dz = 0.01f, .name = "Wappen"};
    // The closed solid adds two wall facets per rim segment (6 per side)
    // and a base facet under each.
    struct Case {
        u8 format;
        u32 facets;
    } cases[] = {{kMeshStlPlain, 72}, {kMeshStlConnected, 72}, {kMeshStlClosed, 72 + 24 * 3}};
    for (const Case& c : cases) {
        const u8 format = c.format;
        EXPECT_EQ(Export(spec, [](i32, i32) { return i16(120); }, format, 0.01f, "flat.stl"), c.facets) << int(format);
        const std::string stl = ReadAll(RunPath("flat.stl"));
        ASSERT_EQ(stl.size(), 84u + c.facets * 50u) << int(format);
        EXPECT_EQ(GetLe<u32>(stl, 80), c.facets);
        EXPECT_EQ(stl.substr(0, 80), std::string("TKS: Wappen") + std::string(69, '\0'));
        EXPECT_FALSE(Exists(RunPath(kFacetBlockFile)));
    }
    EXPECT_EQ(Export(spec, [](i32, i32) { return i16(120); }, kMeshDxfFaces, 0.01f, "flat.dxf"), 36u);
}

TEST_F(ReliefMeshes, PeakGivesSmallFacetsOnlyAroundIt) {
    // 61 x 61 points: blocks of 11 cells; the peak at (27, 27) with its
    // radius of 4 cells lies inside the block of columns and rows 22..33.
    const ReliefSpec spec{.rows = 61, .columns = 61, .dx = 1, .dy = 1, .dz = 0.01f};
    const u32 n = Export(spec, [](i32 c, i32 r) { return Peak(c, r, 27, 27); }, kMeshStlPlain, 0.01f, "peak.stl");
    const std::string stl = ReadAll(RunPath("peak.stl"));
    ASSERT_EQ(stl.size(), 84u + 50u * n);
    EXPECT_GT(n, 72u);
    EXPECT_LT(n, 7200u / 4);
    int small = 0;
    for (u32 k = 0; k < n; ++k) {
        f32 lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
        for (int v = 0; v < 3; ++v)
            for (int a = 0; a < 2; ++a) {
                const f32 x = GetLe<f32>(stl, 84 + 50 * k + 12 + 12 * v + 4 * a);
                lo[a] = std::min(lo[a], x);
                hi[a] = std::max(hi[a], x);
            }
        // The outer blocks are 11 cells, those of the last column and row 5.
        if (hi[0] - lo[0] >= 5 && hi[1] - lo[1] >= 5) continue;
        ++small;
        // Column range 22..33 is x 22..33; rows 22..33 are y 38..27.
        EXPECT_TRUE(lo[0] >= 22 && hi[0] <= 33 && lo[1] >= 27 && hi[1] <= 38)
            << "facet " << k << " at " << lo[0] << "," << lo[1] << " .. " << hi[0] << "," << hi[1];
    }
    EXPECT_GT(small, 0);
}

// 13 columns and rows with blocks of 3 cells: the blocks at column and row
// 12 have no width or height and give nothing (no division by zero).
TEST_F(ReliefMeshes, BlocksOfNoWidthAtTheLastColumnGiveNothing) {
    const ReliefSpec spec{.rows = 13, .columns = 13, .dx = 1, .dy = 1, .dz = 0.01f};
    EXPECT_EQ(Export(spec, [](i32, i32) { return i16(5); }, kMeshStlPlain, 0.01f, "d.stl"), 32u);
    const auto a = Admesh("d.stl");
    EXPECT_EQ(a.facets, 32);
    EXPECT_EQ(a.degenerate, 0);
    // Ramps along both axes split the blocks down to single cells.
    const u32 n = Export(spec, [](i32 c, i32 r) { return i16((c * c * 37 + r * r * 11) % 900); }, kMeshStlClosed, 0.01f,
                         "d2.stl");
    const auto m = Oracle("mesh_oracle.py", {RunPath("d2.stl"), RunPath("R.TMR"), "solid"});
    EXPECT_EQ(Num(m, "facets"), long(n));
    EXPECT_EQ(Num(m, "degenerate"), 0);
    EXPECT_EQ(Num(m, "uncovered"), 0);
    const auto a2 = Admesh("d2.stl", true);
    EXPECT_EQ(a2.parts, 1) << a2.text;
    EXPECT_EQ(a2.disconnected, 0) << a2.text;
}

TEST_F(ReliefMeshes, EscLeavesAReadableFileWithTheCountOfWhatWasWritten) {
    static int polls;
    const ReliefSpec spec{.rows = 600, .columns = 600, .dx = 0.1f, .dy = 0.1f, .dz = 0.01f};
    struct Case {
        u8 format;
        u32 facets;  // after three flat blocks
    } cases[] = {{kMeshStlPlain, 6}, {kMeshStlConnected, 0}, {kMeshStlClosed, 0}};
    for (const Case& c : cases) {
        polls = 0;
        KernelSignals.escPressed = [] { return ++polls == 3; };
        EXPECT_EQ(Export(spec, [](i32, i32) { return i16(7); }, c.format, 0.01f, "esc.stl"), c.facets);
        const std::string stl = ReadAll(RunPath("esc.stl"));
        EXPECT_EQ(stl.size(), 84u + 50u * c.facets) << int(c.format);
        EXPECT_EQ(GetLe<u32>(stl, 80), c.facets);
        EXPECT_FALSE(Exists(RunPath(kFacetBlockFile)));
        KernelSignals.escPressed = nullptr;
        CamError = 0;
    }
    polls = 0;
    KernelSignals.escPressed = [] { return ++polls == 3; };
    EXPECT_EQ(Export(spec, [](i32, i32) { return i16(7); }, kMeshDxfFaces, 0.01f, "esc.dxf"), 3u);
    const std::string dxf = ReadAll(RunPath("esc.dxf"));
    const std::string tail = "0\r\nENDSEC\r\n0\r\nEOF\r\n";
    ASSERT_GE(dxf.size(), tail.size());
    EXPECT_EQ(dxf.substr(dxf.size() - tail.size()), tail);
}

// A peak, a ramp and an unset point in one relief through every variant.
TEST_F(ReliefMeshes, VariantsReadBackByAdmeshAndNumpyStl) {
    const ReliefSpec spec{.rows = 49, .columns = 61, .dx = 0.5f, .dy = 0.5f, .dz = 0.01f, .x0 = 3, .y0 = -2, .z0 = 1};
    auto relief = [](i32 c, i32 r) {
        if (c == 40 && r == 12) return kReliefUnset;
        // A peak, a ramp, and a gentle bowl that leaves blocks flat within
        // the tolerance but not exactly linear along their edges.
        return i16(Peak(c, r, 20, 30) + (c > 40 ? 15 * (c - 40) : 0) + ((c - 30) * (c - 30) + (r - 24) * (r - 24)) / 40);
    };
    struct Case {
        u8 format;
        const char* name;
    } cases[] = {{kMeshStlPlain, "plain"}, {kMeshStlConnected, "connected"}, {kMeshStlClosed, "closed"}};
    for (const Case& c : cases) {
        const std::string file = std::string(c.name) + ".stl";
        const u32 n = Export(spec, relief, c.format, 0.01f, file);
        const bool closed = c.format == kMeshStlClosed;
        const AdmeshCounts a = Admesh(file, closed);
        const auto m = closed ? Oracle("mesh_oracle.py", {RunPath(file), RunPath("R.TMR"), "solid"})
                              : Oracle("mesh_oracle.py", {RunPath(file), RunPath("R.TMR")});
        EXPECT_EQ(a.facets, long(n)) << c.name;
        EXPECT_EQ(a.degenerate, 0) << c.name;
        EXPECT_EQ(Num(m, "facets"), long(n)) << c.name;
        EXPECT_EQ(Num(m, "count"), long(n)) << c.name;
        EXPECT_EQ(Num(m, "degenerate"), 0) << c.name;
        EXPECT_EQ(Num(m, "downward"), 0) << c.name;
        EXPECT_EQ(Num(m, "offgrid"), 0) << c.name;
        EXPECT_EQ(Num(m, "uncovered"), 0) << c.name;
        // Flat means within the tolerance of the corners' bilinear surface;
        // the two triangles leave that surface by a quarter of the corners'
        // twist, and the closed mesh's moved corners add their own share.
        EXPECT_LE(Real(m, "deviation"), 2 * 0.01) << c.name;
        const long rim = Num(m, "rim");
        EXPECT_GE(rim, 2 * (6 + 5)) << c.name;  // the outline, cut at least at every outer block corner
        switch (c.format) {
            case kMeshStlPlain:
                EXPECT_EQ(Num(m, "offheight"), 0);  // unset point at the lowest height, no spike
                EXPECT_GT(Num(m, "cracks"), 0);      // T-junctions whose heights differ
                EXPECT_GT(a.disconnected, rim);
                break;
            case kMeshStlConnected:
                EXPECT_EQ(Num(m, "offheight"), 0);
                EXPECT_EQ(Num(m, "tjunctions"), 0);
                EXPECT_EQ(Num(m, "open"), 0);
                EXPECT_EQ(a.disconnected, rim);  // every inner edge has its neighbour
                break;
            default:
                // One closed body: its surface split at every T-junction
                // (corners moved onto the larger neighbour's edge), walls
                // on the outline, the base on the base plane; admesh finds
                // every edge with its neighbour and nothing to fix.
                EXPECT_EQ(Num(m, "tjunctions"), 0);
                EXPECT_EQ(Num(m, "cracks"), 0);
                EXPECT_EQ(Num(m, "open"), 0);
                EXPECT_GT(Num(m, "walls"), 0);
                EXPECT_EQ(Num(m, "walloff"), 0);
                EXPECT_EQ(Num(m, "baseoff"), 0);
                EXPECT_EQ(a.disconnected, 0) << a.text;
                EXPECT_EQ(a.parts, 1) << a.text;
                EXPECT_EQ(a.fixed, 0) << a.text;
                EXPECT_NEAR(a.volume, Real(m, "volume"), 1e-3 * std::fabs(Real(m, "volume"))) << a.text;
                break;
        }
    }
    // The same blocks as DXF faces: ezdxf reads them and its audit finds nothing.
    const u32 faces = Export(spec, relief, kMeshDxfFaces, 0.01f, "faces.dxf");
    const auto d = Oracle("dxf_faces_oracle.py", {"read", RunPath("faces.dxf")});
    EXPECT_EQ(Num(d, "errors"), 0);
    EXPECT_EQ(Num(d, "faces"), long(faces));
    const std::string dxf = ReadAll(RunPath("faces.dxf"));
    EXPECT_EQ(dxf.rfind("999\r\nTEST\r\n999\r\n61Pkte. x 49Pkte. / 30.5000mm x 24.5000mm\r\n0\r\nSECTION\r\n", 0), 0u);
}

// A dome 6 mm high over a relief whose zero lies below its lowest point:
// the closed STL is one body over the base whose volume is the relief's
// (the grid integrated cell by cell) within what the flatness tolerance
// allows, twice over for the moved corners, and within 5e-4 of it.
TEST_F(ReliefMeshes, ClosedStlIsOneBodyWithTheReliefsVolume) {
    const ReliefSpec spec{.rows = 81, .columns = 101, .dx = 0.5f, .dy = 0.5f, .dz = 0.001f, .x0 = -10, .y0 = 5,
                          .z0 = -1};
    auto dome = [](i32 c, i32 r) {
        const f64 d2 = (f64(c - 50) * (c - 50) + f64(r - 40) * (r - 40)) * 0.25;
        return i16(500 + (d2 < 400 ? Round(6000.0 * (1.0 - d2 / 400)) : 0));
    };
    const f32 tolerance = 0.001f;
    const u32 n = Export(spec, dome, kMeshStlClosed, tolerance, "dome.stl");
    const AdmeshCounts a = Admesh("dome.stl", true);
    const auto m = Oracle("mesh_oracle.py", {RunPath("dome.stl"), RunPath("R.TMR"), "solid"});
    EXPECT_EQ(a.facets, long(n));
    EXPECT_EQ(a.parts, 1) << a.text;
    EXPECT_EQ(a.disconnected, 0) << a.text;
    EXPECT_EQ(a.fixed, 0) << a.text;
    EXPECT_EQ(Num(m, "tjunctions"), 0);
    EXPECT_EQ(Num(m, "downward"), 0);
    EXPECT_EQ(Num(m, "walloff"), 0);
    EXPECT_EQ(Num(m, "baseoff"), 0);
    const f64 area = 50.0 * 40.0, grid = Real(m, "gridvolume");
    EXPECT_NEAR(Real(m, "volume"), grid, 2 * tolerance * area);
    EXPECT_NEAR(a.volume, grid, 5e-4 * grid) << a.text;
}

TEST_F(ReliefMeshes, NormalsFromTheEdgeSlopes) {
    // A plane rising by 1 in x per 2 mm: both triangles of a block get nx =
    // -1 / sqrt(5), ny 0, nz 2 / sqrt(5).
    const f32 a[3][3] = {{0, 2, 0}, {2, 0, 1}, {2, 2, 1}};
    const f32 b[3][3] = {{0, 2, 0}, {0, 0, 0}, {2, 0, 1}};
    for (const auto* t : {a, b}) {
        f32 n[3];
        FacetNormal(t, n);
        EXPECT_NEAR(n[0], -1.0 / std::sqrt(5.0), 1e-6);
        EXPECT_NEAR(n[1], 0.0, 1e-6);
        EXPECT_NEAR(n[2], 2.0 / std::sqrt(5.0), 1e-6);
    }
    EXPECT_EQ(DxfFaceNumber(12.34567f), "12.3457");
    EXPECT_EQ(DxfFaceNumber(-0.5f), "-0.5000");
}

}  // namespace
}  // namespace quor::test
