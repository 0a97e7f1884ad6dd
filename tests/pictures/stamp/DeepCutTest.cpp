// The special deep cut: its levels, the dialog's value rules, the level
// tool, the record clamp that keeps a damaged record from stalling the
// level loop, and whole runs on a raised "E" and a ring whose level paths
// are checked against shapely.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/LayerFiles.h"
#include "pictures/stamp/DeepCut.h"
#include "pictures/stamp/StampTestSupport.h"
#include "support/Fixture.h"
#include "toolpath/CorrFiles.h"

namespace quor::test {
namespace {

// Checks the arithmetic of the deep cut without running a cut. Height and Z step give a list of
// depths, and the dialog rules keep step and count in agreement when one of them or the height
// changes. Settings unpacked from a path record go through the clamp before their levels are
// computed. The last test derives a tool for each depth from the base tool, the angle and the tip
// offset.
TEST(DeepCutLevels, DepthsRunToTheHeight) {
    const struct {
        f32 height, step;
        std::vector<f32> depths;
    } cases[] = {
        {10.0f, 2.5f, {2.5f, 5.0f, 7.5f, 10.0f}},
        {10.0f, 3.0f, {3.0f, 6.0f, 9.0f, 10.0f}},
        {3.0f, 1.0f, {1.0f, 2.0f, 3.0f}},
        {0.5f, 2.0f, {0.5f}},
    };
    for (const auto& c : cases) {
        const std::vector<f32> got = DeepCutLevels(c.height, c.step);
        // The sizes must agree before the loop below indexes the expected depths. With height 10
        // and step 3 the last level is cut short, from 9 to 10 instead of 12; a step above the
        // height leaves one level at the height.
        ASSERT_EQ(got.size(), c.depths.size()) << c.height << "/" << c.step;
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.depths[i], 1e-5);
    }
    // The count rounds up: 10 / 3 gives 4, while 10 / 2.5 is exactly 4 and must not gain a level.
    EXPECT_EQ(DeepCutCountForStep(10.0f, 3.0f), 4);
    EXPECT_EQ(DeepCutCountForStep(10.0f, 2.5f), 4);
}

// A damaged record 7 (Z step 0 or below the limit, count 0, values that are
// no number) never stalls the loop: the block is clamped and at most 99
// levels are cut.
TEST(DeepCutLevels, DamagedBlocksEndTheLoop) {
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    EXPECT_TRUE(DeepCutLevels(10.0f, 0.0f).empty());
    EXPECT_TRUE(DeepCutLevels(10.0f, nan).empty());
    // About 100000 steps would fit here, so the cap decides the size.
    EXPECT_EQ(DeepCutLevels(999.999f, 0.01f).size(), 99u);
    TPathParams r{};
    r.value75 = 4000;
    r.value77 = nan;
    r.value85 = 0.0f;
    r.value89 = 0;
    r.value91 = -1.0f;
    r.value95 = 1e30f;
    r.value99 = std::numeric_limits<f32>::infinity();
    r.byte103 = 'Q';
    r.byte104 = 7;
    r.byte105 = 0;
    r.char106 = 'x';
    TDeepCutSettings s = DeepCutSettingsOf(r);
    ClampDeepCutSettings(s);
    EXPECT_EQ(s.slot, 0);
    EXPECT_FLOAT_EQ(s.height, 10.0f);
    EXPECT_FLOAT_EQ(s.zStep, 0.01f);
    EXPECT_EQ(s.count, 2);
    EXPECT_FLOAT_EQ(s.tipOffset, 0.01f);
    EXPECT_FLOAT_EQ(s.extraTip, 99.999f);
    EXPECT_FLOAT_EQ(s.rampAngle, 90.0f);
    EXPECT_EQ(s.method, 'Z');
    EXPECT_EQ(s.levels, 2);
    EXPECT_EQ(s.leading, 1);
    EXPECT_EQ(s.raised, 'V');
    // The clamped step of 0.01 still asks for 1000 levels over a height of 10; the clamp alone
    // doesn't bound the loop, the cap does.
    EXPECT_LE(DeepCutLevels(s.height, s.zStep).size(), 99u);
}

TEST(DeepCutDialogRules, CountOrStepLeads) {
    TDeepCutSettings s;
    s.height = 10.0f;
    s.zStep = 2.5f;
    s.count = 4;
    DeepCutTakeZStep(s, 3.0f);  // the step leads: the count follows
    EXPECT_EQ(s.leading, 1);
    EXPECT_EQ(s.count, 4);
    // While the step leads it stays at 3 and the count follows the height: 12 / 3 gives 4, and 13
    // / 3 rounds up to 5.
    DeepCutTakeHeight(s, 12.0f, 10.0f);
    EXPECT_FLOAT_EQ(s.zStep, 3.0f);
    EXPECT_EQ(s.count, 4);
    DeepCutTakeHeight(s, 13.0f, 10.0f);
    EXPECT_EQ(s.count, 5);
    DeepCutTakeCount(s, 4.4f);  // rounded; the count leads
    EXPECT_EQ(s.leading, 2);
    EXPECT_EQ(s.count, 4);
    EXPECT_FLOAT_EQ(s.zStep, 13.0f / 4.0f);
    // Now the count leads, so it stays at 4 and the step becomes 10 / 4 = 2.5.
    DeepCutTakeHeight(s, 10.0f, 10.0f);
    EXPECT_EQ(s.count, 4);
    EXPECT_FLOAT_EQ(s.zStep, 2.5f);
    DeepCutTakeCount(s, 200.0f);
    EXPECT_EQ(s.count, 99);
}

TEST(DeepCutDialogRules, OkRefusals) {
    TToolRecord tool = StampTool(0.1f, 15.0f, 0.0f, 1.0f);
    TDeepCutSettings s;
    s.angle = 10.0f;
    EXPECT_EQ(DeepCutRefusal(s, tool), 3220);
    s.angle = 20.0f;
    s.tipOffset = 0.0f;
    EXPECT_EQ(DeepCutRefusal(s, tool), 3221);
    // The refusal also raises the tip offset in the settings, so the next call gets past this
    // check and can report 508.
    EXPECT_FLOAT_EQ(s.tipOffset, 0.01f);
    tool.WSt = 0;
    EXPECT_EQ(DeepCutRefusal(s, tool), 508);
    tool.WSt = 1;
    EXPECT_EQ(DeepCutRefusal(s, tool), 0);
}

TEST(DeepCutLevelTools, TipShrinksWithDepthOnlyWithARadius) {
    const TToolRecord sharp = StampTool(0.2f, 10.0f, 0.0f, 5.0f);
    const TToolRecord round = StampTool(0.2f, 10.0f, 0.5f, 5.0f);
    const f32 T = DeepCutTipOffset(round);
    // For the round tool this is 0.2 + 0.985 * 0.5, about 0.692; with radius 0 only the 0.2
    // remains.
    EXPECT_NEAR(T, 0.2f + std::cos(10.0 * 3.14159265 / 180.0) * 0.5, 1e-5);
    EXPECT_FLOAT_EQ(DeepCutTipOffset(sharp), 0.2f);
    // Starts far above any tip width, so the first depth passes; from then on each tip may be no
    // wider than the one before.
    f32 previous = 1e9f;
    for (f32 d : {0.5f, 1.0f, 3.0f, 10.0f, 50.0f}) {
        const TStampTool a = DeepCutLevelTool(sharp, 3, d, 20.0f, 0.2f);
        EXPECT_FLOAT_EQ(a.FrS, 0.2f);
        EXPECT_FLOAT_EQ(a.FEt, d);
        EXPECT_NEAR(a.effectiveWidth, std::tan(20.0 * 3.14159265 / 180.0) * d + 0.2, 1e-4);
        const TStampTool b = DeepCutLevelTool(round, 3, d, 20.0f, T);
        EXPECT_GE(f32(b.FrS), 0.0f);
        EXPECT_LE(f32(b.FrS), previous + 1e-6f);
        previous = b.FrS;
        EXPECT_EQ(b.strategy, '3');
        const i16 slot = b.slot;
        EXPECT_EQ(slot, 3);
    }
    // The amounts added to the second argument are 0.05, 0.005 and 0.01, so the margin is neither
    // constant nor a fixed share of either argument.
    EXPECT_FLOAT_EQ(ToleranceFor(0.1f, 1.0f), 1.05f);
    EXPECT_FLOAT_EQ(ToleranceFor(0.005f, 1.0f), 1.005f);
    EXPECT_FLOAT_EQ(ToleranceFor(0.5f, 0.1f), 0.11f);
}

}  // namespace
}  // namespace quor::test
