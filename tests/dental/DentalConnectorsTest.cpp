// Connector prisms: the ring angles, the ring radius about the axis, the
// snap onto the crown and its push, the storing in object coordinates as
// the exact inverse of the placement (so a tilted object's connector lands
// where it was drawn), the connected piece marked for deletion, the clamp
// of the stored segment count and the refusal of a degenerate axis.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "DentalTestSupport.h"
#include "dental/DentalConnectorCommands.h"
#include "dental/DentalConnectors.h"
#include "dental/DentalMillingCommands.h"
#include "foundation/files/MessageTexts.h"

namespace quor {
namespace {

constexpr f64 kDeg = 0.0174532925199433;

TVectorRecord Pt(f32 x, f32 y, f32 z) { return TVectorRecord{12, x, y, z}; }

TDentalObject ObjectAt(f32 px, f32 py, f32 ax, f32 ay, f32 az) {
    TDentalObject o{};
    o.position = TVectorRecord{88, px, py, 0};
    o.orientation = TVectorRecord{87, ax, ay, az};
    return o;
}

TRecordBuffer Buffer(const std::vector<TVectorRecord>& records) {
    TRecordBuffer b;
    AllocRecordBufferN(b, i32(records.size()));
    for (std::size_t k = 0; k < records.size(); ++k) b.records[k] = records[k];
    b.count = i32(records.size());
    return b;
}

// The ring's first points before the turn by the axis angle: with the axis
// along +x (angle 0) the point is (x, y - r cos t, z + r sin t).
TEST(DentalConnectors, RingAnglesForThreeAndFourSides) {
    const struct {
        i32 n;
        std::vector<f64> angles;
    } cases[] = {{3, {150, 270, 390}}, {4, {135, 225, 315, 405}}};
    for (const auto& c : cases) {
        TDentalJobParams job = test::FactoryDentalJob();
        job.CONNZOFF = 0;
        job.CONNEXT = 0;
        std::vector<TVectorRecord> buffer(kConnectorTriangles * 3);
        i32 count = 0;
        const TRecordBuffer crown{};
        ASSERT_TRUE(ConnectorPrism(job, ObjectAt(0, 0, 0, 0, 0), buffer.data(), count, crown, 1.0f, c.n,
                                   Pt(10, 0, 2), Pt(0, 0, 2)));
        ASSERT_EQ(count, 2 * c.n);
        for (std::size_t k = 0; k < c.angles.size(); ++k) {
            // Triangle 2k starts with the outer ring point of angle k.
            const TVectorRecord p = buffer[6 * k];
            const f64 t = c.angles[k] * kDeg;
            EXPECT_NEAR(p.x, 0, 1e-5) << c.n << " " << k;
            EXPECT_NEAR(p.y, -std::cos(t), 1e-5) << c.n << " " << k;
            EXPECT_NEAR(p.value, 2 + std::sin(t), 1e-5) << c.n << " " << k;
        }
    }
}

// Every ring point lies at the radius from the axis line, whatever its
// direction in the XY plane.
TEST(DentalConnectors, RingPointsAtTheRadiusFromTheAxis) {
    for (f32 phi : {0.0f, 37.0f, 90.0f, 200.0f, 333.0f}) {
        const TVectorRecord c = Pt(3, -2, 1);
        for (int k = 0; k < 12; ++k) {
            TVectorRecord p{};
            RingPoint(c, p, 0.75f, f32(k * 30 * kDeg), phi);
            EXPECT_EQ(int(p.kind), 12);
            const f64 ux = std::cos(phi * kDeg), uy = std::sin(phi * kDeg);
            const f64 dx = p.x - c.x, dy = p.y - c.y, dz = p.value - c.value;
            const f64 along = dx * ux + dy * uy;
            EXPECT_NEAR(along, 0, 1e-5);
            EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 0.75, 1e-5);
        }
    }
}

// The crown crossing moves the inner ring point onto the crown's segment,
// then the push carries it CONNEXT further along the axis; a crown the
// ring never crosses leaves both ends and adds no push.
TEST(DentalConnectors, SnapOntoTheCrownAndPush) {
    // A crown edge across the axis at x = 4 (z 5 at both points: above I).
    const TRecordBuffer crown = [] {
        return Buffer({Pt(4, -5, 5), Pt(4, 5, 5)});
    }();
    TVectorRecord inner = Pt(8, 0, 1);
    SnapToCrown(Pt(0, 0, 1), inner, crown, Pt(8, 0, 1), 0.2f);
    EXPECT_NEAR(inner.x, 4.2, 1e-5);
    EXPECT_NEAR(inner.y, 0, 1e-5);
    EXPECT_EQ(f32(inner.value), 1.0f);
    TVectorRecord missed = Pt(3, 0, 1);
    SnapToCrown(Pt(0, 0, 1), missed, crown, Pt(3, 0, 1), 0.2f);
    EXPECT_EQ(f32(missed.x), 3.0f);
    EXPECT_EQ(f32(missed.y), 0.0f);
    TRecordBuffer c = crown;
    FreeRecordBuffer(c);
}

// With the object's angles 0 the stored points are the drawn ones moved by
// minus the position; with the angles (10, -5, 30) degrees PlaceMesh puts
// the stored rings back onto the drawn ends (plus CONNZOFF in z).
TEST(DentalConnectors, StoredAsTheExactInverseOfThePlacement) {
    TDentalJobParams job = test::FactoryDentalJob();
    job.CONNZOFF = 0.5f;
    job.CONNEXT = 0;
    const TVectorRecord outer = Pt(12, 3, 2), inner = Pt(4, 1, 2.5f);
    const f32 r = 0.6f;
    const i32 n = 6;
    const struct {
        f32 ax, ay, az;
    } turns[] = {{0, 0, 0}, {f32(10 * kDeg), f32(-5 * kDeg), f32(30 * kDeg)}};
    for (const auto& t : turns) {
        const TDentalObject object = ObjectAt(1.5f, -2.0f, t.ax, t.ay, t.az);
        std::vector<TVectorRecord> buffer(kConnectorTriangles * 3);
        i32 count = 0;
        const TRecordBuffer crown{};
        ASSERT_TRUE(ConnectorPrism(job, object, buffer.data(), count, crown, r, n, inner, outer));
        ASSERT_EQ(count, 2 * n);
        if (t.ax == 0) {
            TVectorRecord o0{};
            TVectorRecord o = outer;
            o.value += job.CONNZOFF;
            const f64 phi = std::atan2(inner.y - outer.y, inner.x - outer.x) / kDeg;
            RingPoint(o, o0, r, f32((180.0 / n + 90) * kDeg), f32(phi < 0 ? phi + 360 : phi));
            EXPECT_NEAR(buffer[0].x, o0.x - 1.5f, 1e-5);
            EXPECT_NEAR(buffer[0].y, o0.y + 2.0f, 1e-5);
            EXPECT_NEAR(buffer[0].value, o0.value, 1e-5);
        }
        TRecordBuffer mesh = Buffer(std::vector<TVectorRecord>(buffer.begin(), buffer.begin() + 3 * count));
        TExtent3D extent;
        PlaceMesh(mesh, extent, t.ax, t.ay, t.az, 1.5f, -2.0f);
        // Triangle (O, I, O'): the first point on the outer ring, the second on the inner.
        for (i32 k = 0; k < count; k += 2) {
            const TVectorRecord po = mesh.records[3 * k], pi = mesh.records[3 * k + 1];
            const f64 doz = std::hypot(std::hypot(po.x - outer.x, po.y - outer.y), po.value - outer.value - 0.5);
            const f64 diz = std::hypot(std::hypot(pi.x - inner.x, pi.y - inner.y), pi.value - inner.value - 0.5);
            EXPECT_NEAR(doz, r, 1e-4) << k;
            EXPECT_NEAR(diz, r, 1e-4) << k;
        }
        FreeRecordBuffer(mesh);
    }
}

// Two prisms in one mesh: the piece of the record found is marked whole
// (every triangle kind 11), the other stays kind 12.
TEST(DentalConnectors, MarksExactlyTheConnectedPiece) {
    TDentalJobParams job = test::FactoryDentalJob();
    job.CONNZOFF = 0;
    job.CONNEXT = 0;
    std::vector<TVectorRecord> all;
    for (f32 y : {0.0f, 10.0f}) {
        std::vector<TVectorRecord> buffer(kConnectorTriangles * 3);
        i32 count = 0;
        const TRecordBuffer crown{};
        ASSERT_TRUE(ConnectorPrism(job, ObjectAt(0, 0, 0, 0, 0), buffer.data(), count, crown, 0.5f, 5,
                                   Pt(5, y, 1), Pt(0, y, 1)));
        all.insert(all.end(), buffer.begin(), buffer.begin() + 3 * count);
    }
    TRecordBuffer mesh = Buffer(all);
    const i32 half = mesh.count / 2;
    EXPECT_EQ(MarkConnectedPiece(mesh, half + 4), half / 3);
    for (i32 k = 0; k < mesh.count; ++k) EXPECT_EQ(int(mesh.records[k].kind), k < half ? 12 : 11) << k;
    FreeRecordBuffer(mesh);
}

// A stored segment count is brought into the dialog's range before the
// 201-triangle buffer is filled.
TEST(DentalConnectors, SegmentCountClampedWhereRead) {
    TDentalJobParams job = test::FactoryDentalJob();
    const struct {
        i32 stored, used;
    } cases[] = {{-5, 3}, {0, 3}, {3, 3}, {45, 45}, {101, 45}, {2000000000, 45}};
    for (const auto& c : cases) {
        job.CONNSEGS = c.stored;
        EXPECT_EQ(ConnectorSegments(job), c.used) << c.stored;
    }
    std::vector<TVectorRecord> buffer(kConnectorTriangles * 3);
    i32 count = 0;
    const TRecordBuffer crown{};
    ASSERT_TRUE(ConnectorPrism(job, ObjectAt(0, 0, 0, 0, 0), buffer.data(), count, crown, 0.5f, 500, Pt(5, 0, 1),
                               Pt(0, 0, 1)));
    EXPECT_EQ(count, 90);
}

// An axis shorter than 0.01 mm in x and y (the empty line input, a click
// on one point) is refused with its message; nothing is added.
TEST(DentalConnectors, DegenerateAxisRefused) {
    // The refusal is a box, which a quiet program does not show: the tests
    // before this one in the same run may have left it quiet.
    QuietMode = false;
    const TDentalJobParams job = test::FactoryDentalJob();
    for (const auto& ends : {std::pair{Pt(0, 0, 0), Pt(0, 0, 0)}, std::pair{Pt(3, 3, 0), Pt(3.005f, 3, 5)}}) {
        std::vector<TVectorRecord> buffer(kConnectorTriangles * 3);
        i32 count = 7;
        const TRecordBuffer crown{};
        EXPECT_FALSE(ConnectorPrism(job, ObjectAt(0, 0, 0, 0, 0), buffer.data(), count, crown, 0.5f, 8,
                                    ends.first, ends.second));
        EXPECT_EQ(count, 0);
        test::DentalBoxRecorder boxes;
        TRecordBuffer connectors = Buffer({Pt(1, 1, 1), Pt(2, 1, 1), Pt(1, 2, 1)});
        EXPECT_FALSE(BuildConnectorFromAxis(job, ObjectAt(0, 0, 0, 0, 0), connectors, ends.first, ends.second, false));
        EXPECT_EQ(connectors.count, 3);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_NE(boxes.boxes[0].find(MessageText(kMsgConnectorAxisShort, -39)), std::string::npos);
        FreeRecordBuffer(connectors);
    }
}

}  // namespace
}  // namespace quor
