// The ellipse form: the cap and the dish against the numpy model of their
// cells (defaults, a cap of 5 on R = Q = 10, stretched by Q = 20, a centre
// above the relief, a form wholly below it, a base height), the value rules
// of the side menu's steppers, dialog and accept, the object's contour, and
// "ELLIPS" lines with missing or broken fields.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "relief_forms/EllipseForm.h"
#include "relief_forms/ReliefFormTestSupport.h"
#include "toolpath/ReliefObjectProps.h"

namespace quor {
namespace {

using test::ExactReal;

class EllipseCap : public test::FormToolTest {
protected:
    // The layer the rasteriser gives on the working relief's grid.
    std::vector<i16> Rasterised(f32 base, f32 r, f32 q, f32 h, f32 yc, f32 xc) {
        TReliefRaster layer;
        i32 row = 0;
        OpenLayer(layer, row);
        RasteriseEllipseCap(layer, row, base, r, q, h, yc, xc);
        return test::LayerValues(layer);
    }
    std::vector<i16> Model(f32 base, f32 r, f32 q, f32 h, f32 yc, f32 xc) {
        const test::ReliefSpec s = test::FormReliefSpec();
        const std::string grid = std::to_string(s.rows) + " " + std::to_string(s.columns) + " " + ExactReal(s.dx) +
                                 " " + ExactReal(s.dy) + " " + ExactReal(s.dz) + " " + ExactReal(s.x0) + " " +
                                 ExactReal(s.y0);
        const std::string form = ExactReal(base) + " " + ExactReal(r) + " " + ExactReal(q) + " " + ExactReal(h) +
                                 " " + ExactReal(yc) + " " + ExactReal(xc);
        EXPECT_TRUE(test::RunFormOracle("ellipse_cap.py", "'" + grid + "' '" + form + "' '" + RunPath("cap.raw") + "'"));
        return test::FromRawI16(ReadAll(RunPath("cap.raw")));
    }
};

TEST_F(EllipseCap, CellsFollowTheNumpyModel) {
    const struct Case {
        const char* what;
        f32 base, r, q, h, yc, xc;
        i32 setAtLeast;  // cells the form sets, at least
    } cases[] = {
        {"defaults: a dish 0.1 deep", 0, 10, 10, 0.1f, 9.75f, 9.75f, 20},
        {"Z 5 on R = Q = 10: a cap", 0, 10, 10, -5, 9.75f, 9.75f, 900},
        {"Q 20 stretches it in x", 0, 10, 20, -5, 9.75f, 9.75f, 1200},
        {"a centre above the relief's top", 0, 10, 10, -5, 24.0f, 9.0f, 100},
        {"a height above both radii is kept below them", 0, 4, 6, -9, 10, 10, 100},
        {"a base height", 1.5f, 10, 10, -2, 5, 14, 300},
        {"wholly below the relief", 0, 10, 10, -5, -30, 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<i16> got = Rasterised(c.base, c.r, c.q, c.h, c.yc, c.xc);
        EXPECT_EQ(got, Model(c.base, c.r, c.q, c.h, c.yc, c.xc));
        i32 set = 0;
        for (i16 v : got) set += v != -32767 ? 1 : 0;
        EXPECT_GE(set, c.setAtLeast);
        if (c.setAtLeast == 0) {
            EXPECT_EQ(set, 0);
        }
    }
}

TEST_F(EllipseCap, TheDishLeavesItsCentreCellUnsetAndTheCapPeaksAtItsHeight) {
    // Centre on a grid point (10, 10): column and row 20.
    const std::vector<i16> dish = Rasterised(0, 10, 10, 0.1f, 10, 10);
    EXPECT_EQ(dish[20 * 40 + 20], -32767);
    // Half a cell off: 10 - sqrt(99.75) = 0.0125 mm, one step.
    EXPECT_EQ(dish[20 * 40 + 21], 1);
    const std::vector<i16> cap = Rasterised(0, 10, 10, -5, 10, 10);
    EXPECT_EQ(cap[20 * 40 + 20], 500);
}

TEST(EllipseRules, SteppersDialogAndAcceptKeepTheHeightBelowTheRadii) {
    // Z raised to 12 with R = Q = 10 raises both to 12.001.
    TEllipseForm f;
    EllipseStepZ(f, 12);
    EXPECT_FLOAT_EQ(f.h, -12);
    EXPECT_FLOAT_EQ(f.r, 12.001f);
    EXPECT_FLOAT_EQ(f.q, 12.001f);
    // Q below |h| shrinks h, keeping its sign.
    f = TEllipseForm{};
    f.h = -8;
    EllipseStepQ(f, 5);
    EXPECT_FLOAT_EQ(f.q, 5);
    EXPECT_FLOAT_EQ(f.h, -4.999f);
    f = TEllipseForm{};
    f.h = 8;
    EllipseStepR(f, 3);
    EXPECT_FLOAT_EQ(f.r, 3);
    EXPECT_FLOAT_EQ(f.h, 2.999f);
    // Q and R together: both move by value - Q, each at least 0.001.
    f = TEllipseForm{};
    f.r = 4;
    f.h = -3.5f;
    EllipseStepQR(f, 7);
    EXPECT_FLOAT_EQ(f.q, 7);
    EXPECT_FLOAT_EQ(f.r, 1);
    EXPECT_FLOAT_EQ(f.h, -0.999f);
    // The dialog: h = -Z, the radii raised to |h| + 0.001.
    f = TEllipseForm{};
    EllipseTakeDialog(f, 3, 4, 15, 2, 20);
    EXPECT_FLOAT_EQ(f.xc, 3);
    EXPECT_FLOAT_EQ(f.yc, 4);
    EXPECT_FLOAT_EQ(f.h, -15);
    EXPECT_FLOAT_EQ(f.q, 15.001f);
    EXPECT_FLOAT_EQ(f.r, 20);

    const struct Case {
        f32 h, q, r;
        i32 flags;
        f32 hAfter;
    } accepts[] = {
        {-5, 10, 10, 0, -5},
        {-9.9995f, 10, 10, 0, -9.999f},  // not within 0.0001: no message, still cut to 0.001 below
        {-12, 10, 11, kEllipseFitMessage, -9.999f},
        {12, 20, 11, kEllipseFitMessage, 10.999f},
        {0.0005f, 10, 10, kEllipseFitStop, 0.0005f},
        {-5, 0, 10, kEllipseFitMessage | kEllipseFitStop, -5},
        {std::numeric_limits<f32>::quiet_NaN(), 10, 10, kEllipseFitMessage | kEllipseFitStop, 0},
    };
    for (const Case& c : accepts) {
        SCOPED_TRACE(c.h);
        TEllipseForm a;
        a.h = c.h;
        a.q = c.q;
        a.r = c.r;
        EXPECT_EQ(FitEllipseHeight(a), c.flags);
        if (std::isfinite(c.h)) {
            EXPECT_FLOAT_EQ(a.h, c.hAfter);
        }
    }
    const std::vector<TVectorRecord> contour = EllipseFormContour(3, 4, -1005);
    ASSERT_EQ(contour.size(), 2u);
    EXPECT_EQ(contour[0].kind, 11);
    EXPECT_EQ(contour[1].kind, 10);
    EXPECT_EQ(f32(contour[0].value), -1005.0f);
    EXPECT_EQ(f32(contour[1].value), 0.0f);
    EXPECT_EQ(f32(contour[1].x), 3.0f);
    EXPECT_EQ(f32(contour[1].y), 4.0f);
}

class EllipseLines : public test::FormToolTest {};

TEST_F(EllipseLines, BrokenFieldsGiveDefaultsOrNothingComputed) {
    const struct Case {
        const char* line;
        f32 h, q, r;
        TCombineMode mode;
        bool computes;
    } cases[] = {
        {"ELLIPS -5 10 10 4", -5, 10, 10, 4, true},
        {"ELLIPS -5 10 10 0.6", -5, 10, 10, 1, true},
        {"ELLIPS -5 10 10 300", -5, 10, 10, 4, true},
        {"ELLIPS -5 10 10 -3", -5, 10, 10, 4, true},
        // A missing number reads as 0, the mode too (COPY).
        {"ELLIPS -5", -5, 0, 0, 0, false},
        {"ELLIPS", 0, 0, 0, 0, false},
        {"ELLIPS x y z w", 0, 0, 0, 0, false},
        {"ELLIPS -5 0 10 4", -5, 0, 10, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        WriteAll(RunPath(kPropertyStoreFile), std::string("#000001\r\n") + c.line + "\r\n");
        f32 h = 1, q = 1, r = 1;
        TCombineMode mode = 99;
        ReadEllipsProps(1, h, q, r, mode);
        EXPECT_FLOAT_EQ(h, c.h);
        EXPECT_FLOAT_EQ(q, c.q);
        EXPECT_FLOAT_EQ(r, c.r);
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(EllipseFormComputable(h, q, r), c.computes);
    }
    // No block at all: h = Q = R = 0 and ADD.
    f32 h = 1, q = 1, r = 1;
    TCombineMode mode = 99;
    ReadEllipsProps(7, h, q, r, mode);
    EXPECT_EQ(h, 0.0f);
    EXPECT_EQ(mode, cmAdd);
}

}  // namespace
}  // namespace quor
