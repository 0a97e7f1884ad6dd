// The connector commands on a one-object project in the headless backend:
// the object turned by (10, -5, 30) degrees; a connector drawn from left of
// the crown to its centre (3516) is added to the connector mesh and, placed
// as the milling places it, its outer ring lies around the drawn end and
// its inner end sits on the crown's edge pushed in; 3517 answered "no"
// leaves the mesh and the project's mesh file byte for byte, "yes" removes
// the connected piece; a line of one point is refused and writes nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "DentalProjectSupport.h"
#include "DentalTestSupport.h"
#include "dental/DentalConnectorCommands.h"
#include "dental/DentalMillingCommands.h"
#include "dental/DentalProject.h"
#include "dental/DentalWorkspace.h"
#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewFurniture.h"
#include "support/Headless.h"

namespace quor {
namespace {

constexpr f64 kCctDeg = 0.0174532925199433;

class DentalConnectorCommands : public test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        ViewLeft = 0;
        ViewTop = 0;
        ViewRight = i16(ScreenWidth - 200);
        ViewBottom = ScreenHeight;
        NewParamBlock();
        DefaultAllParams();
        QuietMode = true;
        job_ = test::FactoryDentalJob();
        job_.CONNSEGS = 6;
        job_.CONNDIAM = 1.0f;
        job_.CONNZOFF = 0;
        job_.CONNEXT = 0.2f;
        DentalLoop.job = job_;
        InitDentalProject(job_);
        CamError = 0;
        test::QprSpec spec;
        test::QprObject o;
        o.number = 1;
        o.px = 2;
        o.py = 1;
        o.ax = f32(10 * kCctDeg);
        o.ay = f32(-5 * kCctDeg);
        o.turn = f32(30 * kCctDeg);
        o.crown = 6;
        o.half = 3;
        spec.objects = {o};
        // The crown: a square of 3 mm half width at z 2, two triangles (the
        // record pairs the snap walks hold its left edge).
        std::vector<TVectorRecord> meshes = {MakeRecord(12, -3, -3, 2), MakeRecord(12, 3, -3, 2),
                                             MakeRecord(12, 3, 3, 2),   MakeRecord(12, 3, 3, 2),
                                             MakeRecord(12, -3, 3, 2),  MakeRecord(12, -3, -3, 2)};
        for (const TVectorRecord& r : test::QprSquare(3)) meshes.push_back(r);
        ASSERT_TRUE(test::PackQpr(RunDir(), spec, "one.QPR", &meshes));
        ASSERT_EQ(ReadDentalProjectFile(WorkDir + "one.QPR"), TDentalProjectResult::Taken);
        TExtent2D box;
        box.min = TQ2RRecord{1, -20, -15};
        box.max = TQ2RRecord{5, 20, 15};
        ZoomToBox(box);
        QuietMode = false;
        RedrawRequest = 0;
        GridShown = 0;
    }
    void TearDown() override {
        DentalProjectTable.reset();
        QuietMode = true;
        HeadlessTest::TearDown();
    }
    static std::string Click(f32 x, f32 y) {
        i16 sx = 0, sy = 0;
        WorldToScreen(x, y, sx, sy);
        const std::string at = std::to_string(sx) + " " + std::to_string(sy);
        return "move " + at + "\npolls 3\ndown left " + at + "\npolls 3\nup left " + at + "\npolls 3\n";
    }
    std::vector<TVectorRecord> Connectors() const {
        TRecordBuffer b;
        ReadObjectConnectors(DentalProjectTable->objects[0], b);
        std::vector<TVectorRecord> out(b.records, b.records + std::max(b.count, 0));
        FreeRecordBuffer(b);
        return out;
    }
    TDentalJobParams job_;
};

TEST_F(DentalConnectorCommands, DrawnPlacedAndRemoved) {
    Script("polls 10\n" + Click(-8, 1) + Click(2, 1));
    AddConnector(job_, 0);
    std::vector<TVectorRecord> conn = Connectors();
    ASSERT_EQ(conn.size(), 36u);  // 12 triangles
    // Placed as the milling places it: the outer ring around (-8, 1).
    TRecordBuffer placed;
    AllocRecordBufferN(placed, i32(conn.size()));
    std::copy(conn.begin(), conn.end(), placed.records);
    placed.count = i32(conn.size());
    const TDentalObject o = DentalProjectTable->objects[0];
    const TVectorRecord a = o.orientation, p = o.position;
    TExtent3D e;
    PlaceMesh(placed, e, a.x, a.y, a.value, p.x, p.y);
    f64 ox = 0, oy = 0;
    int above = 0, below = 0;
    for (i32 t = 0; t < 12; t += 2) {
        ox += placed.records[3 * t].x / 6.0;
        oy += placed.records[3 * t].y / 6.0;
        // The inner ring: above the axis it meets the crown (z 1.2 to 2.8)
        // and moves onto its left edge, 0.2 further in; below it no pair
        // counts and it stays at the drawn end.
        const TVectorRecord in = placed.records[3 * t + 1];
        if (in.value > 0.1f) {
            ++above;
            EXPECT_GT(f32(in.x), -2.2f) << t;
            EXPECT_LT(f32(in.x), -0.8f) << t;
        } else if (in.value < -0.1f) {
            ++below;
            EXPECT_NEAR(f32(in.x), 2.0f, 0.05f) << t;
        }
    }
    EXPECT_GT(above, 0);
    EXPECT_GT(below, 0);
    EXPECT_NEAR(ox, -8, 0.05);
    EXPECT_NEAR(oy, 1, 0.05);
    FreeRecordBuffer(placed);

    // 3517 answered no: nothing changes, nothing is written.
    const std::string meshFile = RunPath(kProjectMeshFile);
    const std::string before = ReadAll(meshFile);
    {
        test::DentalBoxRecorder boxes({false});
        Script("polls 10\n" + Click(-7.6f, 1));
        DeleteConnectorPiece(job_, 0);
        EXPECT_EQ(boxes.boxes.size(), 1u);
    }
    EXPECT_EQ(ReadAll(meshFile), before);
    const std::vector<TVectorRecord> after = Connectors();
    ASSERT_EQ(after.size(), conn.size());
    for (std::size_t k = 0; k < after.size(); ++k) EXPECT_EQ(int(after[k].kind), 12) << k;
    // Yes: the piece goes.
    {
        test::DentalBoxRecorder boxes({true});
        Script("polls 10\n" + Click(-7.6f, 1));
        DeleteConnectorPiece(job_, 0);
    }
    EXPECT_TRUE(Connectors().empty());
}

// No selection: message 42. Both clicks of the line on one point: the
// degenerate axis is refused with its message and nothing is written.
TEST_F(DentalConnectorCommands, RefusalsWriteNothing) {
    test::DentalBoxRecorder boxes;
    AddConnector(job_, -1);
    DeleteConnectorPiece(job_, 5);
    EXPECT_EQ(boxes.boxes.size(), 2u);
    const std::string before = ReadAll(RunPath(kProjectMeshFile));
    Script("polls 10\n" + Click(-6, 1) + Click(-6, 1));
    AddConnector(job_, 0);
    ASSERT_EQ(boxes.boxes.size(), 3u);
    EXPECT_NE(boxes.boxes[2].find(MessageText(kMsgConnectorAxisShort, -39)), std::string::npos);
    EXPECT_EQ(ReadAll(RunPath(kProjectMeshFile)), before);
    EXPECT_TRUE(Connectors().empty());
}

}  // namespace
}  // namespace quor
