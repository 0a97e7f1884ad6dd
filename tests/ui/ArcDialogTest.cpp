// The arc dialog: the values as it opens (W from R and H, H cut below R,
// the letter from the sign), the derived value of each mode, and by script
// OK (F1) and cancel (Esc).
#include <gtest/gtest.h>

#include <cmath>

#include "support/Headless.h"
#include "ui/ArcDialog.h"

namespace quor {
namespace {

class ArcDialogTest : public test::HeadlessTest {};

TEST_F(ArcDialogTest, ValuesFollowTheMode) {
    TArcDialogState s;
    ArcDialogEnter(s, 10, 2, -1);
    EXPECT_FLOAT_EQ(s.width, 12);
    EXPECT_EQ(s.letter, 'N');
    EXPECT_EQ(s.mode, 1);
    EXPECT_FALSE(s.extraShown);
    s.mode = 3;
    s.width = 16;
    UpdateArcValues(s);
    EXPECT_FLOAT_EQ(s.radius, 17);

    ArcDialogEnter(s, 10, -3, 0.5f);
    EXPECT_EQ(s.letter, 'J');
    EXPECT_FLOAT_EQ(s.height, 3);
    EXPECT_TRUE(s.extraShown);
    ArcDialogEnter(s, 5, 7, -1);
    EXPECT_FLOAT_EQ(s.height, 5 - 0.0001f);

    struct Case {
        TArcDialogMode mode;
        f32 r, h, w;
        f32 wantR, wantH, wantW;
    };
    const Case cases[] = {
        {1, 10, 2, 0, 10, 2, 12},
        {1, 2, 3, 0, 3.0001f, 3, 2 * std::sqrt(3.0001f * 3.0001f - 0.0001f * 0.0001f)},
        {2, 10, 0, 12, 10, 2, 12},
        {2, 4, 0, 12, 6.0001f, 6.0001f - std::sqrt(6.0001f * 6.0001f - 36), 12},
        {3, 0, 2, 16, 17, 2, 16},
        {3, 0, 0, 16, (0.0001f * 0.0001f + 64) / 0.0002f, 0.0001f, 16},  // no height: held at the margin
    };
    for (const Case& c : cases) {
        TArcDialogState t;
        t.mode = c.mode;
        t.radius = c.r, t.height = c.h, t.width = c.w;
        UpdateArcValues(t);
        EXPECT_NEAR(t.radius, c.wantR, 1e-3 * std::max(1.0f, c.wantR)) << c.mode;
        EXPECT_NEAR(t.height, c.wantH, 1e-4) << c.mode;
        EXPECT_NEAR(t.width, c.wantW, 1e-4) << c.mode;
        EXPECT_TRUE(std::isfinite(t.radius));
    }
}

TEST_F(ArcDialogTest, OkKeepsTheSignAndCancelRestores) {
    f32 r = 10, h = -3, e = -1;
    Script("wait 200\nkey F1\nwait 100\n");
    EXPECT_TRUE(ArcDialog(r, h, e));
    EXPECT_FLOAT_EQ(r, 10);
    EXPECT_FLOAT_EQ(h, -3);
    EXPECT_FLOAT_EQ(e, -1);
    test::Drain(Backend());

    r = 10, h = 2, e = 1.5f;
    Script("wait 200\nkey Esc\nwait 100\n");
    EXPECT_FALSE(ArcDialog(r, h, e));
    EXPECT_FLOAT_EQ(r, 10);
    EXPECT_FLOAT_EQ(h, 2);
    EXPECT_FLOAT_EQ(e, 1.5f);
    test::Drain(Backend());
}

}  // namespace
}  // namespace quor
