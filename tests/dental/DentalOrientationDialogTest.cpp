// The orientation dialog in the headless backend: a crown of fewer than two
// records ends at once with result 0; cancel leaves the object record byte
// for byte; OK without a change writes the same angles and the extent of
// the turned mesh; the view is given back as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DentalTestSupport.h"
#include "dental/DentalOrientationDialog.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/View.h"
#include "support/Headless.h"
#include "support/MenuScript.h"

namespace quor {
namespace {

class DentalOrientationDialog : public test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        ViewLeft = 0;
        ViewTop = 40;
        ViewRight = i16(ScreenWidth - 200);
        ViewBottom = ScreenHeight;
        RightColumnLeft = i16(ScreenWidth - 176);
        TExtent2D box;
        box.min = TQ2RRecord{1, -20, -15};
        box.max = TQ2RRecord{5, 20, 15};
        ZoomToBox(box);
        // A tetrahedron-like crown: four triangles.
        const TVectorRecord a = MakeRecord(12, -3, -2, 0), b = MakeRecord(12, 3, -2, 0), c = MakeRecord(12, 0, 3, 0),
                            d = MakeRecord(12, 0, 0, 4);
        records_ = {a, b, c, a, b, d, b, c, d, c, a, d};
        crown_ = RecordBufferOver(records_);
        object_.orientation = TVectorRecord{87, 0.05f, -0.1f, 0.3f};
        object_.extent.min = MakeRecord(1, -3, -2, 0);
        object_.extent.max = MakeRecord(5, 3, 3, 4);
    }
    std::string ButtonTap(bool ok) {
        TButtonRec cancel, okButton;
        OrientDialogButtons(cancel, okButton);
        const TButtonRec& r = ok ? okButton : cancel;
        return test::MoveTap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    std::vector<TVectorRecord> records_;
    TRecordBuffer crown_;
    TDentalObject object_{};
};

TEST_F(DentalOrientationDialog, TooSmallCrownEndsAtOnce) {
    const TRecordBuffer none{};
    for (i32 n : {0, 1}) {
        TRecordBuffer small = crown_;
        small.count = n;
        u8 result = 9;
        OrientObjectModel(small, none, none, object_, -1, 15, test::FactoryDentalJob(), result);
        EXPECT_EQ(result, 0) << n;
    }
}

TEST_F(DentalOrientationDialog, CancelKeepsTheRecordOkWritesTheTurnedExtent) {
    const TRecordBuffer none{};
    const f32 view[4] = {ViewScaleX, ViewScaleY, ViewOriginX, ViewOriginY};
    TDentalObject before = object_;
    Script("wait 300\n" + ButtonTap(false) + "wait 300\n");
    u8 result = 0;
    OrientObjectModel(crown_, none, none, object_, -1, 15, test::FactoryDentalJob(), result);
    EXPECT_EQ(result, kOrientCancelled);
    EXPECT_EQ(std::memcmp(&before, &object_, sizeof object_), 0);
    EXPECT_EQ(ViewScaleX, view[0]);
    EXPECT_EQ(ViewOriginY, view[3]);

    Script("wait 300\npng orient-ok.png\nwait 300\n" + ButtonTap(true) + "wait 300\n");
    OrientObjectModel(crown_, none, none, object_, -1, 15, test::FactoryDentalJob(), result);
    EXPECT_EQ(result, kOrientAccepted);
    const TVectorRecord o = object_.orientation, was = before.orientation;
    EXPECT_NEAR(f32(o.x), f32(was.x), 1e-7);
    EXPECT_NEAR(f32(o.y), f32(was.y), 1e-7);
    EXPECT_NEAR(f32(o.value), f32(was.value), 1e-7);
    std::vector<TTriangleRecord> tris;
    GatherTriangles(crown_, none, none, tris, -1);
    const TExtent3D want = TurnedTrianglesExtent(tris, was.value, was.y, was.x), got = object_.extent;
    EXPECT_NEAR(f32(got.min.x), f32(want.min.x), 1e-4);
    EXPECT_NEAR(f32(got.max.value), f32(want.max.value), 1e-4);
    EXPECT_TRUE(Exists(RunPath("orient-ok.png")));
}

// A section that meets one height only is a line at mid-strip (no
// division by the empty height range); its columns alone are drawn.
TEST_F(DentalOrientationDialog, OneHeightSectionDrawsAtMidStrip) {
    TSectionGrid g;
    InitSectionGrid(g, 0, 0, 1, 1, 200, 200, 0, 10);
    WriteSectionSpan(g, true, 10, 5, 20, 5);
    WriteSectionSpan(g, false, 30, 5, 40, 5);
    ASSERT_EQ(g.zmin, g.zmax);
    const u32 white = 0xFFFFFFFFu;
    ClearScreen(white);
    DrawSections(g, 100, 100, 300, 200, 400, 100, 500, 300);
    EXPECT_LT(CountPixels(white, 110, 149, 120, 151), 3 * 11);
    EXPECT_EQ(CountPixels(white, 110, 100, 120, 140), 11 * 41);
    EXPECT_EQ(CountPixels(white, 130, 100, 299, 200), 170 * 101);
    EXPECT_LT(CountPixels(white, 449, 260, 451, 270), 3 * 11);
}

}  // namespace
}  // namespace quor
