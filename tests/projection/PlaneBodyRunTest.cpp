// The drivers of the plane and ellipse bodies with the screen: a plane
// whose points lie on a line, and an ellipse of a fresh record (RX 0), are
// no bodies (message 302) and leave the results as they were; a plane
// that puts points above the surface projects them and says so afterwards
// (message 380), its results carrying body code 21.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "projection/EllipseBody.h"
#include "projection/EllipseBodyWorkspace.h"
#include "projection/InclinedPlaneWorkspace.h"
#include "projection/LayerPlanes.h"
#include "projection/ProjectionTestSupport.h"
#include "support/Headless.h"
#include "support/Recorders.h"

namespace quor {
namespace {

using test::GetRecords;
using test::PutRecords;
using test::Rec;

class PlaneBodyRun : public test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        CamError = 0;
        LayoutLimits.min = {1, 0, 0};
        LayoutLimits.max = {5, 100, 50};
        s.source = kSourceCorrected;
        s.stepX = s.stepY = 0.1f;
        for (int n = 0; n <= 15; ++n) std::remove(RunPath("WLayer" + std::to_string(n) + ".TMP").c_str());
        PutRecords(RunPath("WLayer0.TMP"), {Rec(11, 10, 10), Rec(10, 60, 20), Rec(10, 80, 40)});
        PutRecords(RunPath("PLayer0.TMP"), earlier);
    }
    static TLayerPlane Plane(f32 z, f32 x3, f32 y3) {
        TLayerPlane p{};
        const f32 x[3] = {0, 100, x3}, y[3] = {0, 0, y3};
        for (int k = 0; k < 3; ++k) {
            p.point[k].kind = 10;
            p.point[k].x = x[k];
            p.point[k].y = y[k];
            p.depth[k] = z;
        }
        return p;
    }
    static bool Said(const test::BoxRecorder& boxes, i16 n) {
        const std::string want = MessageText(n, -39).substr(0, 12);
        for (const std::string& t : boxes.Texts())
            if (t.find(want) != std::string::npos) return true;
        return false;
    }
    TProjectionSettings s{};
    const std::vector<TVectorRecord> earlier = {Rec(11, 1, 1), Rec(12, 2, 2, 1)};
};

TEST_F(PlaneBodyRun, NoBodyProjectsNothing) {
    test::BoxRecorder boxes(kIdOk);
    SetInclinedPlane(s, Plane(1, 50, 0));  // the three points on the x axis
    ProjectInclinedPlaneSources(s, 0);
    EXPECT_TRUE(Said(boxes, kMsgPlaneNotDefined));
    EXPECT_EQ(GetRecords(RunPath("PLayer0.TMP")).size(), earlier.size());
    boxes.Clear();
    ProjectEllipseSources(s, 0);
    EXPECT_TRUE(Said(boxes, kMsgEllipseNotDefined));
    EXPECT_EQ(GetRecords(RunPath("PLayer0.TMP")).size(), earlier.size());
}

TEST_F(PlaneBodyRun, PointsAboveTheSurfaceAreProjectedAndReported) {
    SetInclinedPlane(s, Plane(-2, 0, 50));  // the corrected paths' 1 less 2
    test::BoxRecorder boxes(kIdOk);
    Script("wait 300\nkey F1\nwait 300\n");
    ProjectInclinedPlaneSources(s, 0);
    test::Drain(Backend());
    EXPECT_TRUE(Said(boxes, kMsgPlaneBelowSurface));
    const auto got = GetRecords(RunPath("PLayer0.TMP"));
    int points = 0;
    for (const TVectorRecord& r : got)
        if (r.kind == 12) {
            ++points;
            EXPECT_NEAR(r.value, -1.0f, 1e-5);
        }
    EXPECT_EQ(points, 3);
}

}  // namespace
}  // namespace quor
