// The stage outline of a side: copied as it is at 0 and 90 degrees, and at
// 180 degrees mirrored about the rotation centre's y (y' = 2 cy - y), the
// rule the relief of that side is turned by; a centre off the axis (1.5)
// moves the mirror with it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DentalTestSupport.h"
#include "dental/DentalStagePaths.h"
#include "support/Fixture.h"

namespace quor {
namespace {

class DentalStagePaths : public test::RunDirTest {};

TEST_F(DentalStagePaths, SideOutlineMirrorsAboutTheRotationCentreOnlyAt180Degrees) {
    const test::DentalRecords outline = {MakeRecord(11, -1, 0.5f, 0), MakeRecord(10, 2, 4, 0),
                                         MakeRecord(10, 3, -2.25f, 0), MakeRecord(10, -1, 0.5f, 0)};
    test::WriteVectorRecords(RunPath("QDent1.TMP"), outline);
    const struct {
        f32 angle, centreY;
        bool mirrored;
    } cases[] = {{0, 0, false}, {90, 1.5f, false}, {180, 0, true}, {180, 1.5f, true}};
    for (const auto& c : cases) {
        CopyOutlineForSide(RunPath("QDent1.TMP"), RunPath("VekAR1.TMP"), c.angle, c.centreY);
        const test::DentalRecords got = test::ReadVectorRecords(RunPath("VekAR1.TMP"));
        ASSERT_EQ(got.size(), outline.size()) << c.angle;
        for (std::size_t k = 0; k < got.size(); ++k) {
            const f32 x = got[k].x, y = got[k].y, wantX = outline[k].x, y0 = outline[k].y;
            EXPECT_EQ(+got[k].kind, +outline[k].kind);
            EXPECT_EQ(x, wantX);
            EXPECT_EQ(y, c.mirrored ? 2 * c.centreY - y0 : y0) << c.angle << " " << c.centreY << " record " << k;
        }
    }
}

}  // namespace
}  // namespace quor
