// The line equalisation: the three profiles against the numpy model of the
// distances to the contour and to the guide (a line and a point), the
// column step's computed columns and interpolated gaps, and the stored
// line read back (no block keeps no earlier guide; a step and a profile
// type outside their cycles); the special-forms menu's items of the line
// equalisation, the contour course and the character projection.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "relief_forms/CharProjectionFormMenu.h"
#include "relief_forms/ContourCourseFormMenu.h"
#include "relief_forms/LineEqualiseForm.h"
#include "relief_forms/LineEqualiseFormMenu.h"
#include "relief_forms/SlopeBandTestSupport.h"
#include "relief_tools/ReliefObjectMenus.h"

namespace quor {
namespace {

using test::SlopeBandReals;

class LineEqualise : public test::SlopeBandTest {
protected:
    void SetUp() override {
        SlopeBandTest::SetUp();
        UseFlatRelief(test::SlopeBandSpec());
        UseSelection(test::SlopeBandRect(4, 6, 22, 18));
    }
    std::vector<i16> Fill(const TGuidePoints& g, u8 step, i16 type, f32 zt) {
        return Layer([&](TReliefRaster& l, i32& r) { FillLineEqualisationLayer(l, r, g, step, type, zt); });
    }
};

TEST_F(LineEqualise, TheProfilesFollowTheDistancesToContourAndGuide) {
    const struct Case {
        const char* what;
        TGuidePoints guide;
        i16 type;
    } cases[] = {
        {"linear to a line", {TQ2RRecord{10, 10, 15}, TQ2RRecord{10, 20, 15}}, 0},
        {"parabolic to a line", {TQ2RRecord{10, 10, 15}, TQ2RRecord{10, 20, 15}}, 1},
        {"cubic to a line", {TQ2RRecord{10, 10, 15}, TQ2RRecord{10, 20, 15}}, 2},
        {"linear to a point", {TQ2RRecord{10, 15, 12}, TQ2RRecord{0, 15, 12}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const f32 zt = 3;
        const std::vector<i16> got = Fill(c.guide, 1, c.type, zt);
        const std::vector<f64> want =
            OracleReals("lineeq " + Grid() + " " + SlopeBandReals({4, 6, 26, 24}) + " " +
                        SlopeBandReals({c.guide[0].x, c.guide[0].y, c.guide[1].x, c.guide[1].y}) + " " +
                        std::to_string(c.type) + " 3");
        ASSERT_EQ(got.size(), want.size());
        i32 set = 0;
        i16 top = 0;
        for (std::size_t k = 0; k < got.size(); ++k) {
            if (got[k] == -32767) continue;
            ++set;
            top = std::max(top, got[k]);
            ASSERT_LE(std::fabs(got[k] * 0.01 - want[k]), 0.0101) << k;
        }
        EXPECT_GT(set, 1500);
        // On the guide the height is zt (the point (15, 12) and the line's
        // cells lie on grid points; the scan line passes 0.05 above them).
        EXPECT_GE(top, 290);
    }
}

TEST_F(LineEqualise, WithStepThreeTheOtherColumnsAreInterpolated) {
    const TGuidePoints g{TQ2RRecord{10, 10, 15}, TQ2RRecord{10, 20, 15}};
    const std::vector<i16> every = Fill(g, 1, 2, 3);
    const std::vector<i16> third = Fill(g, 3, 2, 3);
    // The rectangle spans columns 8..52 in rows 12..47.
    for (i32 j = 12; j <= 47; ++j)
        for (i32 i = 8; i <= 52; ++i) {
            const std::size_t k = std::size_t(j * 64 + i);
            if (i % 3 == 0 || i <= 9 || i >= 51) {
                ASSERT_EQ(third[k], every[k]) << j << " " << i;
                continue;
            }
            // Between the computed columns on either side.
            const i32 a = i - i % 3, b = a + 3;
            const f64 t = f64(i - a) / 3;
            const f64 lin = third[std::size_t(j * 64 + a)] * (1 - t) + third[std::size_t(j * 64 + std::min(b, 51))] * t;
            if (b <= 51) {
                ASSERT_LE(std::fabs(third[k] - lin), 1.0) << j << " " << i;
            }
            ASSERT_NE(third[k], -32767);
        }
}

TEST_F(LineEqualise, StoredValuesAreReadSoundly) {
    UseSelection(test::SlopeBandRect(4, 6, 22, 18));
    const TGuidePoints g{TQ2RRecord{10, 10, 15}, TQ2RRecord{10, 20, 15}};
    ASSERT_TRUE(WriteLinieaProps(RunPath("VekAR1.TMP"), 4, 9, 7, 2.5f, g));
    TCombineMode mode = 0;
    TGuidePoints got{TQ2RRecord{10, 99, 99}, TQ2RRecord{10, 98, 98}};
    u8 step = 0;
    i16 type = 0;
    f32 level = 0;
    ReadLineEqualisationObject(1, mode, got, step, type, level);
    EXPECT_EQ(step, 5);
    EXPECT_EQ(type, 2);
    EXPECT_EQ(f32(level), 2.5f);
    EXPECT_EQ(got[0].kind, 10);
    EXPECT_EQ(got[1].kind, 10);
    EXPECT_EQ(f32(got[1].x), 20.0f);
    // An object without a line: the new object's guide, not the one the
    // variables held.
    got = TGuidePoints{TQ2RRecord{10, 99, 99}, TQ2RRecord{10, 98, 98}};
    ReadLineEqualisationObject(7, mode, got, step, type, level);
    EXPECT_EQ(got[0].kind, 0);
    EXPECT_EQ(f32(got[0].x), 0.0f);
    EXPECT_EQ(f32(got[1].y), 0.0f);
    EXPECT_EQ(mode, 4);
    EXPECT_EQ(step, 1);
}

}  // namespace
}  // namespace quor

namespace quor {
namespace {

// Items 5, 7 and 8 of the special-forms menu start the line equalisation,
// the contour course and the character projection as new objects.
class SpecialFormsItems : public test::FormToolTest {};

TEST_F(SpecialFormsItems, StartTheirFormsAsNewObjects) {
    RegisterReliefObjectType(ptLiniea, {.tool = ReliefToolLineEqualise, .reEdit = nullptr,
                                        .reapply = ReapplyLineEqualisationObject});
    RegisterReliefObjectType(ptKontur, {.tool = ReliefToolContourCourse, .reEdit = nullptr,
                                        .reapply = ReapplyContourCourseObject});
    RegisterReliefObjectType(ptStreka, {.tool = ReliefToolCharProjection, .reEdit = nullptr,
                                        .reapply = ReapplyCharProjectionObject});
    const struct Case {
        int item, apply;
        const char* line;
    } cases[] = {{5, 7, "LINIEA 4 "}, {7, 7, "KONTUR \""}, {8, 5, "STREKA \""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        WriteAll(RunPath("VekArZw.TMP"), test::RecordBytes(test::Square(4, 4, 8)));
        Script(Entry(c.item) + Entry(c.apply));
        ReliefSpecialFormsMenu();
        test::Drain(Backend());
        EXPECT_NE(Store().find(c.line), std::string::npos) << Store();
    }
}

}  // namespace
}  // namespace quor
