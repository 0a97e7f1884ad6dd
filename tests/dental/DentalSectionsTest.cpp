// Section profiles of the orientation dialog and the triangles it gathers:
// a sphere's and a turned cube's sections against their analytic profiles
// (highest and lowest per column within a height step), a line that misses
// the mesh, strips wider than 4000 cells, the span rules, the gathering
// codes and the steps and typed values of the steppers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "dental/DentalOrientationDialog.h"
#include "dental/DentalSections.h"

namespace quor {
namespace {

constexpr f64 kSectionsPi = 3.14159265358979323846;

TVectorRecord P(f64 x, f64 y, f64 z) { return TVectorRecord{12, f32(x), f32(y), f32(z)}; }

// A UV sphere of radius r about the origin.
std::vector<TTriangleRecord> Sphere(f64 r, int slices, int stacks) {
    std::vector<TTriangleRecord> out;
    auto at = [&](int i, int j) {
        const f64 th = kSectionsPi * j / stacks, ph = 2 * kSectionsPi * i / slices;
        return P(r * std::sin(th) * std::cos(ph), r * std::sin(th) * std::sin(ph), r * std::cos(th));
    };
    for (int j = 0; j < stacks; ++j)
        for (int i = 0; i < slices; ++i) {
            out.push_back(TTriangleRecord{{at(i, j), at(i + 1, j), at(i + 1, j + 1)}});
            out.push_back(TTriangleRecord{{at(i, j), at(i + 1, j + 1), at(i, j + 1)}});
        }
    return out;
}

// The cube [-h, h]^3 as twelve triangles.
std::vector<TTriangleRecord> Cube(f64 h) {
    std::vector<TTriangleRecord> out;
    for (int axis = 0; axis < 3; ++axis)
        for (int side = -1; side <= 1; side += 2) {
            TVectorRecord c[4];
            const f64 u[4] = {-h, h, h, -h}, v[4] = {-h, -h, h, h};
            for (int k = 0; k < 4; ++k) {
                f64 p[3];
                p[axis] = side * h;
                p[(axis + 1) % 3] = u[k];
                p[(axis + 2) % 3] = v[k];
                c[k] = P(p[0], p[1], p[2]);
            }
            out.push_back(TTriangleRecord{{c[0], c[1], c[2]}});
            out.push_back(TTriangleRecord{{c[0], c[2], c[3]}});
        }
    return out;
}

TSectionGrid Grid(i32 columns, i32 rows, f32 zLow, f32 zHigh) {
    TSectionGrid g;
    // 0.05 mm cells from (-10, -10).
    InitSectionGrid(g, -10, -10, 20, 20, columns, rows, zLow, zHigh);
    return g;
}

// The sphere's section at y = c is the circle of radius sqrt(r^2 - c^2):
// per column the highest height is +sqrt(...), the lowest -sqrt(...).
TEST(DentalSections, SphereAgainstTheAnalyticSection) {
    const f64 r = 5, c = 1.5;
    const std::vector<TTriangleRecord> sphere = Sphere(r, 180, 90);
    TSectionGrid g = Grid(400, 400, -5, 5);
    ComputeSections(sphere.data(), i32(sphere.size()), 0, 0, 0, c, -2.0, true, true, g);
    const f64 rc = std::sqrt(r * r - c * c), rx = std::sqrt(r * r - 4.0);
    // Mesh facets sag inside the true sphere by r (1 - cos(pi / 90)).
    const f64 tol = g.dz + r * (1 - std::cos(kSectionsPi / 90)) + 0.01;
    int checked = 0;
    for (i32 k = 0; k < g.columns; ++k) {
        const f64 x = g.x0 + k * g.dx;
        if (std::fabs(x) > rc - 0.3) continue;
        // The column covers x +- dx / 2: its profile lies between the
        // circle's heights at the column's outer and inner edges.
        const f64 near = std::max(0.0, std::fabs(x) - g.dx / 2), far = std::fabs(x) + g.dx / 2;
        const f64 hiTop = std::sqrt(rc * rc - near * near), loTop = std::sqrt(rc * rc - far * far);
        const f64 high = g.z0 + g.upperHigh[std::size_t(k)] * g.dz, low = g.z0 + g.upperLow[std::size_t(k)] * g.dz;
        EXPECT_LE(high, hiTop + tol) << x;
        EXPECT_GE(high, loTop - tol) << x;
        EXPECT_GE(low, -hiTop - tol) << x;
        EXPECT_LE(low, -loTop + tol) << x;
        ++checked;
    }
    EXPECT_GT(checked, 100);
    for (i32 k = 0; k < g.rows; ++k) {
        const f64 y = g.y0 + k * g.dy;
        if (std::fabs(y) > rx - 0.3) continue;
        const f64 near = std::max(0.0, std::fabs(y) - g.dy / 2), far = std::fabs(y) + g.dy / 2;
        const f64 high = g.z0 + g.rightHigh[std::size_t(k)] * g.dz;
        EXPECT_LE(high, std::sqrt(rx * rx - near * near) + tol) << y;
        EXPECT_GE(high, std::sqrt(rx * rx - far * far) - tol) << y;
    }
    // Columns beyond the circle stay empty.
    EXPECT_EQ(g.upperHigh[0], kSectionEmptyHigh);
    EXPECT_EQ(g.upperLow[std::size_t(g.columns - 1)], kSectionEmptyLow);
}

// The cube turned by 45 degrees in the XY plane: the section at y = 0 runs
// from -h sqrt 2 to h sqrt 2 with the top at h and the bottom at -h.
TEST(DentalSections, TurnedCubeSection) {
    const f64 h = 3;
    const std::vector<TTriangleRecord> cube = Cube(h);
    TSectionGrid g = Grid(400, 400, -3, 3);
    ComputeSections(cube.data(), i32(cube.size()), f32(kSectionsPi / 4), 0, 0, 0.01, 0.01, true, false, g);
    const f64 half = h * std::sqrt(2.0);
    for (i32 k = 0; k < g.columns; ++k) {
        const f64 x = g.x0 + k * g.dx;
        if (std::fabs(x) < half - 0.1) {
            EXPECT_NEAR(g.z0 + g.upperHigh[std::size_t(k)] * g.dz, h, g.dz) << x;
            EXPECT_NEAR(g.z0 + g.upperLow[std::size_t(k)] * g.dz, -h, g.dz) << x;
        } else if (std::fabs(x) > half + 0.1) {
            EXPECT_EQ(g.upperHigh[std::size_t(k)], kSectionEmptyHigh) << x;
        }
    }
    // The right strip was off.
    for (i16 v : g.rightHigh) EXPECT_EQ(v, kSectionEmptyHigh);
}

// A line that misses the mesh leaves its strip empty, and the grid's
// height range follows only what was written.
TEST(DentalSections, MissedLineLeavesTheStripEmpty) {
    const std::vector<TTriangleRecord> cube = Cube(1);
    TSectionGrid g = Grid(400, 400, -1, 1);
    ComputeSections(cube.data(), i32(cube.size()), 0, 0, 0, 5.0, 0.0, true, true, g);
    for (i16 v : g.upperHigh) EXPECT_EQ(v, kSectionEmptyHigh);
    for (i16 v : g.upperLow) EXPECT_EQ(v, kSectionEmptyLow);
    EXPECT_EQ(g.zmax, SectionHeight(g, 1.0));
    EXPECT_EQ(g.zmin, SectionHeight(g, -1.0));
}

// Strips of a large screen (5000 by 4200 cells) get arrays as long as they
// are; spans near and past their ends are cut, never written past them.
TEST(DentalSections, StripsLongerThanFourThousandCells) {
    TSectionGrid g;
    InitSectionGrid(g, 0, 0, 1, 1, 5000, 4200, 0, 10);
    ASSERT_EQ(g.upperHigh.size(), 5000u);
    ASSERT_EQ(g.rightLow.size(), 4200u);
    WriteSectionSpan(g, true, 4990.2, 1, 5200, 2);
    WriteSectionSpan(g, false, -50, 1, 4199.6, 2);
    WriteSectionSpan(g, true, 6000, 1, 7000, 2);
    WriteSectionSpan(g, true, -9, 1, -2, 2);
    WriteSectionSpan(g, true, std::numeric_limits<f64>::quiet_NaN(), 1, 3, 2);
    EXPECT_NE(g.upperHigh[4999], kSectionEmptyHigh);
    EXPECT_EQ(g.upperHigh[4989], kSectionEmptyHigh);
    EXPECT_NE(g.rightHigh[0], kSectionEmptyHigh);
    EXPECT_NE(g.rightHigh[4199], kSectionEmptyHigh);
    EXPECT_EQ(g.upperHigh[0], kSectionEmptyHigh);
}

// The span rules: one cell takes z1; otherwise the end cells outside the
// span take their end heights and the cells between are interpolated.
TEST(DentalSections, SpanWriting) {
    TSectionGrid g;
    InitSectionGrid(g, 0, 0, 1, 1, 20, 20, 0, 10);
    WriteSectionSpan(g, true, 3.1, 4, 3.3, 8);
    EXPECT_EQ(g.upperHigh[3], SectionHeight(g, 4));
    WriteSectionSpan(g, true, 5.2, 2, 9.6, 6.4);
    EXPECT_EQ(g.upperHigh[5], SectionHeight(g, 2));
    EXPECT_EQ(g.upperHigh[10], SectionHeight(g, 6.4));
    EXPECT_EQ(g.upperHigh[7], SectionHeight(g, 2 + (7 - 5.2) / 4.4 * 4.4));
    EXPECT_EQ(g.upperHigh[4], kSectionEmptyHigh);
    EXPECT_EQ(g.upperHigh[11], kSectionEmptyHigh);
}

// Crossings: a vertex exactly on the line moves the line and tries again.
TEST(DentalSections, CutTriangleRetriesAtAVertex) {
    const TVectorRecord poly[4] = {P(0, 0, 0), P(4, 2, 2), P(0, 4, 4), P(0, 0, 0)};
    f64 u[2], z[2];
    ASSERT_EQ(CutTriangle(poly, true, 2.0, 0.01, u, z), 2);
    EXPECT_NEAR(std::fmax(u[0], u[1]), 4 * 1.99 / 2, 1e-6);
    EXPECT_EQ(CutTriangle(poly, true, 9.0, 0.01, u, z), 0);
}

std::vector<TVectorRecord> Mesh(int triangles, f64 x) {
    std::vector<TVectorRecord> r;
    for (int t = 0; t < triangles; ++t) {
        r.push_back(P(x + t, 0, 0));
        r.push_back(P(x + t, 1, 0));
        r.push_back(P(x + t + 1, 0, 1));
    }
    return r;
}

// Code -1 takes every crown triangle and nothing else; explicit step bits
// take every n-th triangle of all three meshes; 513 (step 0, fineness 2)
// takes the step of the size class of the total; NaN triangles are left out.
TEST(DentalSections, GatherTrianglesByCode) {
    std::vector<TVectorRecord> crown = Mesh(10, 0), conn = Mesh(4, 100), margin = Mesh(6, 200);
    crown.push_back(P(1, 1, 1));  // an incomplete triangle
    const TRecordBuffer c = RecordBufferOver(crown), n = RecordBufferOver(conn), m = RecordBufferOver(margin);
    std::vector<TTriangleRecord> out;
    GatherTriangles(c, n, m, out, -1);
    EXPECT_EQ(out.size(), 10u);
    GatherTriangles(c, n, m, out, i16(2 << 4));
    EXPECT_EQ(out.size(), 5u + 2u + 3u);
    GatherTriangles(c, n, m, out, 513);
    EXPECT_EQ(out.size(), 20u);  // 20 triangles are the finest class: step 1
    crown[4].value = std::numeric_limits<f32>::quiet_NaN();
    GatherTriangles(c, n, m, out, -1);
    EXPECT_EQ(out.size(), 9u);
    const std::vector<TVectorRecord> two = {P(0, 0, 0), P(1, 0, 0)};
    std::vector<TVectorRecord> twoCopy = two;
    GatherTriangles(RecordBufferOver(twoCopy), n, m, out, -1);
    EXPECT_TRUE(out.empty());
}

TEST(DentalSections, FineStepsAndWrappedAngles) {
    EXPECT_EQ(OrientFineStep(10), 1.0f);
    EXPECT_EQ(OrientFineStep(4), 1.0f);
    EXPECT_EQ(OrientFineStep(2), 0.5f);
    EXPECT_EQ(WrapOrientAngle(185), -175);
    EXPECT_EQ(WrapOrientAngle(-190), 170);
    EXPECT_EQ(WrapOrientAngle(180), 180);
}

// OK without a change writes the same angles and the turned extent.
TEST(DentalSections, StoreOrientationKeepsTheAngles) {
    const std::vector<TTriangleRecord> cube = Cube(2);
    TDentalObject o{};
    o.orientation = TVectorRecord{87, 0.1f, -0.05f, 0.3f};
    const f32 deg[3] = {f32(0.3f / 0.0174532925199433), f32(-0.05f / 0.0174532925199433),
                        f32(0.1f / 0.0174532925199433)};
    const TExtent3D e = TurnedTrianglesExtent(cube, 0.3f, -0.05f, 0.1f);
    StoreOrientation(o, deg, e);
    const TVectorRecord after = o.orientation;
    EXPECT_NEAR(after.x, 0.1f, 1e-7);
    EXPECT_NEAR(after.y, -0.05f, 1e-7);
    EXPECT_NEAR(after.value, 0.3f, 1e-7);
    EXPECT_EQ(int(after.kind), 87);
    const TExtent3D stored = o.extent;
    EXPECT_GT(stored.max.x - stored.min.x, 4.0f);
}

}  // namespace
}  // namespace quor
