// The 3D effect's kernels: the extrusion model (base, six wall records per
// segment, the closing line-to only for a closed last contour), the start
// height, and the turned model's depths against a rotation in double
// precision.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "jobs/ThreeDEffect.h"

namespace quor {
namespace {

using EffectRecs = std::vector<TVectorRecord>;

// A closed square (move-to and four line-tos) and an open L (three records).
EffectRecs EffectFixture(bool openLast) {
    EffectRecs r = {MakeRecord(11, 0, 0), MakeRecord(10, 10, 0), MakeRecord(10, 10, 10), MakeRecord(10, 0, 10),
                    MakeRecord(10, 0, 0)};
    if (openLast) {
        r.push_back(MakeRecord(11, 20, 0));
        r.push_back(MakeRecord(10, 30, 0));
        r.push_back(MakeRecord(10, 30, 8));
    }
    return r;
}

TExtent3D EffectExtentOf(const EffectRecs& recs) {
    TExtent3D e;
    InitExtent3D(e);
    for (const TVectorRecord& r : recs) {
        if (r.kind != 10 && r.kind != 11 && r.kind != 12) continue;
        if (r.x < e.min.x) e.min.x = r.x;
        if (r.y < e.min.y) e.min.y = r.y;
        if (r.x > e.max.x) e.max.x = r.x;
        if (r.y > e.max.y) e.max.y = r.y;
        if (r.kind == 12) {
            if (r.value < e.min.value) e.min.value = r.value;
            if (r.value > e.max.value) e.max.value = r.value;
        }
    }
    return e;
}

TEST(ThreeDEffect, ModelBaseWallsAndClosingLine) {
    const EffectRecs closed = EffectFixture(false);
    const EffectRecs m = ExtrudeContours(closed, 2.5f);
    // Base: move-to + point, four points, the closing line-to; walls: 4 x 6.
    ASSERT_EQ(m.size(), 2u + 4u + 1u + 24u);
    EXPECT_EQ(+m[0].kind, 11);
    EXPECT_EQ(+m[1].kind, 12);
    EXPECT_EQ(+m[6].kind, 10) << "a closed last contour is closed back to its start";
    EXPECT_EQ(+m[6].x, 0.0f);
    const TVectorRecord* wall = &m[7];  // the first segment (0,0) -> (10,0)
    const u8 kinds[6] = {11, 12, 12, 12, 12, 12};
    const f32 xs[6] = {0, 0, 10, 10, 0, 0}, zs[6] = {0, 0, 0, 2.5f, 2.5f, 0};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(+wall[k].kind, kinds[k]) << k;
        EXPECT_EQ(+wall[k].x, xs[k]) << k;
        EXPECT_EQ(+wall[k].value, zs[k]) << k;
    }

    // An open last contour gets no stroke it never had.
    const EffectRecs open = EffectFixture(true);
    const EffectRecs mo = ExtrudeContours(open, 2.5f);
    EXPECT_EQ(mo.size(), (2u + 4u) + (2u + 2u) + 6u * 6u);
    for (const TVectorRecord& r : mo) EXPECT_NE(+r.kind, 10);

    // The height never changes the record count; 3D points keep their z in
    // the base and stand at z 0 in the walls.
    EXPECT_EQ(ExtrudeContours(open, 40.0f).size(), mo.size());
    const EffectRecs pts = {MakeRecord(11, 0, 0), MakeRecord(12, 5, 0, 1.5f), MakeRecord(12, 5, 5, 0.5f)};
    const EffectRecs mp = ExtrudeContours(pts, 1.0f);
    ASSERT_EQ(mp.size(), 4u + 12u);
    EXPECT_EQ(+mp[2].value, 1.5f);
    EXPECT_EQ(+mp[4 + 6 + 1].value, 0.0f);  // second wall starts at (5, 0) at z 0
    // Other kinds are dropped.
    EXPECT_TRUE(ExtrudeContours({MakeRecord(150, 1, 1), MakeRecord(128, 0, 0)}, 1.0f).empty());
}

TEST(ThreeDEffect, StartHeight) {
    struct HeightCase {
        f32 yExtent, height;
    };
    const HeightCase cases[] = {{0.3f, 0.1f}, {8.0f, 1.0f}, {10.0f, 1.3f}, {100.0f, 12.5f}, {0.0f, 0.1f}};
    for (const HeightCase& c : cases) {
        TExtent3D e;
        InitExtent3D(e);
        e.min.x = 0;
        e.max.x = 5;
        e.min.y = 2;
        e.max.y = 2 + c.yExtent;
        EXPECT_NEAR(EffectStartHeight(e), c.height, 1e-6) << c.yExtent;
    }
}

TEST(ThreeDEffect, TurnedModelDepths) {
    const EffectRecs sel = EffectFixture(true);
    const EffectRecs model = ExtrudeContours(sel, 3.0f);
    const TExtent3D ext = EffectExtentOf(sel);
    const TVectorRecord c = EffectCentre(ext);
    EXPECT_EQ(+c.x, 15.0f);
    EXPECT_EQ(+c.y, 5.0f);
    EXPECT_EQ(+c.value, 0.0f);

    // A = B = 0: x and y stay, depths follow the height alone.
    const EffectRecs flat = ApplyRotation(model, c, 0, 0);
    ASSERT_EQ(flat.size(), model.size());
    for (std::size_t k = 0; k < model.size(); ++k) {
        EXPECT_EQ(+flat[k].x, +model[k].x);
        EXPECT_EQ(+flat[k].y, +model[k].y);
        if (model[k].kind == 12) {
            EXPECT_EQ(+flat[k].value, 3.0f - model[k].value);
        } else if (model[k].kind == 11) {
            EXPECT_EQ(+flat[k].value, 0.0f);
        }
    }

    // Turned: every point against the rotation in double precision; the
    // highest point lies at depth 0.
    const double a = 10.0 * M_PI / 180.0, b = 20.0 * M_PI / 180.0;
    const EffectRecs out = ApplyRotation(model, c, 10, 20);
    std::vector<double> zs(model.size());
    double largest = -1e9;
    for (std::size_t k = 0; k < model.size(); ++k) {
        const double x = model[k].x - c.x, y = model[k].y - c.y, z = (model[k].kind == 12 ? model[k].value : 0.0f) - c.value;
        const double x1 = x * std::cos(a) - y * std::sin(a), y1 = x * std::sin(a) + y * std::cos(a);
        const double y2 = y1 * std::cos(b) - z * std::sin(b), z2 = y1 * std::sin(b) + z * std::cos(b);
        EXPECT_NEAR(out[k].x, x1 + c.x, 1e-4) << k;
        EXPECT_NEAR(out[k].y, y2 + c.y, 1e-4) << k;
        zs[k] = z2 + c.value;
        if (model[k].kind == 12) largest = std::max(largest, zs[k]);
    }
    double shallowest = 1e9;
    for (std::size_t k = 0; k < model.size(); ++k) {
        if (out[k].kind == 11) {
            EXPECT_EQ(+out[k].value, 0.0f) << "a move-to always has z 0";
        } else if (out[k].kind == 12) {
            EXPECT_NEAR(out[k].value, largest - zs[k], 1e-4) << k;
            shallowest = std::min(shallowest, double(out[k].value));
        }
    }
    EXPECT_NEAR(shallowest, 0.0, 1e-6);
}

TEST(ThreeDEffect, PreviewBoxWidensAndJoins) {
    const EffectRecs sel = EffectFixture(true);
    const TExtent3D ext = EffectExtentOf(sel);
    const TVectorRecord c = EffectCentre(ext);
    const TExtent3D same = RotatedCornersExtent(ext, c, 0, 0);
    EXPECT_NEAR(same.min.x, 0, 1e-5);
    EXPECT_NEAR(same.max.y, 10, 1e-5);
    TExtent2D sel2{};
    sel2.min.x = 0;
    sel2.min.y = 0;
    sel2.max.x = 30;
    sel2.max.y = 10;
    const TExtent2D box = EffectPreviewBox(same, sel2);
    EXPECT_NEAR(box.min.x, -0.3, 1e-5);
    EXPECT_NEAR(box.max.y, 10.1, 1e-5);
    // A huge turned extent stays within -9999..9999.
    TExtent3D huge = same;
    huge.min.x = -50000;
    huge.max.x = 50000;
    const TExtent2D limited = EffectPreviewBox(huge, sel2);
    EXPECT_EQ(+limited.min.x, -9999.0f);
    EXPECT_EQ(+limited.max.x, 9999.0f);
}

}  // namespace
}  // namespace quor
