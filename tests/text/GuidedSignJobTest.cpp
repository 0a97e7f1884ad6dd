// The guided sign job's stages: which steps move the job on (limits and
// tool together, a background loaded late, the text), the highlighted
// entries of each stage, and the background grid offered as layout limits
// only when it is whole and wider and higher than 1 mm; damaged grids
// through a fuzz run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "foundation/settings/ParamStore.h"
#include "relief/ReliefGrid.h"
#include "shell/BackgroundPicture.h"
#include "support/FuzzMutation.h"
#include "support/Headless.h"
#include "text/GuidedSignJobCommand.h"

namespace quor {
namespace {

// Each test drives the stage functions directly, without the program's menus, and builds its
// background files from bytes in memory.
class GuidedSignJobKernel : public test::HeadlessTest {
protected:
    // Builds a whole relief file: the header, then two zero bytes for each of the rows x columns
    // cells. The lower left corner is fixed at (5, 7), which the extent test relies on. Callers
    // cut or mutate the returned string to get damaged files.
    static std::string Grid(i32 rows, i32 columns, f32 dx, f32 dy) {
        TReliefHeader h{};
        InitReliefHeader(h, rows, columns, 0, 100, dx, dy, 0.01f, 5, 7, 0, "BG");
        std::string bytes(sizeof h, '\0');
        std::memcpy(bytes.data(), &h, sizeof h);
        bytes.append(std::size_t(rows) * std::size_t(columns) * 2, '\0');
        return bytes;
    }
};

TEST_F(GuidedSignJobKernel, StepsMoveTheStage) {
    struct Step {
        int entry;
        // Passed to GuidedJobAfterStep after the step. It decides entry 1 in stage 2: true goes
        // back to stage 1, false keeps stage 2. In stage 0 entry 1 counts towards the limits even
        // when this is false.
        bool loaded;
    };
    const struct {
        const char* what;
        u8 stage;
        std::vector<Step> steps;
        u8 stageAfter;
    } cases[] = {
        {"limits then tool", 0, {{2, false}, {3, false}}, 1},
        {"tool then limits", 0, {{3, false}, {2, false}}, 1},
        {"tool twice", 0, {{3, false}, {3, false}}, 0},
        {"background then tool", 0, {{1, false}, {3, false}}, 1},
        {"background loaded in stage 2", 2, {{1, true}}, 1},
        {"background cancelled in stage 2", 2, {{1, false}}, 2},
        {"text", 1, {{5, false}}, 2},
        {"help lines in stage 2", 2, {{4, false}}, 1},
        {"tracks", 0, {{6, false}}, 2},
        {"help keeps the stage", 2, {{8, false}}, 2},
        {"end", 2, {{9, false}}, 0},
    };
    for (const auto& c : cases) {
        // One progress record runs through all steps of a case, so the done bits left by the first
        // step are there for the second; that is how limits and tool together reach stage 1 while
        // the tool twice stays at 0.
        TGuidedJobProgress p{c.stage, 0};
        for (const Step& s : c.steps) {
            GuidedJobBeforeStep(p, s.entry);
            GuidedJobAfterStep(p, s.entry, s.loaded);
        }
        EXPECT_EQ(+p.stage, +c.stageAfter) << c.what;
    }
    // The text step starts the done bits afresh.
    TGuidedJobProgress p{1, 1};
    // The cases above start with no done bits, so this one starts with a bit set to show that the
    // after-step call clears it.
    GuidedJobAfterStep(p, 5, false);
    EXPECT_EQ(+p.done, 0);
}

TEST_F(GuidedSignJobKernel, HighlightedEntriesPerStage) {
    const std::array<i16, kGuidedJobEntries> s0 = GuidedJobEntryStates(0), s1 = GuidedJobEntryStates(1),
                                             s2 = GuidedJobEntryStates(2);
    const i16 N = kGuidedStepNow, A = kGuidedStepAlways, L = kGuidedStepLater;
    // Index k belongs to menu entry k + 1: entries 1 to 3 are due in stage 0, 4 and 5 in stage 1,
    // 6 and 7 in stage 2, while 8 and 9 look the same in each.
    EXPECT_EQ(s0, (std::array<i16, 9>{N, N, N, L, L, L, L, A, A}));
    EXPECT_EQ(s1, (std::array<i16, 9>{L, L, L, N, N, L, L, A, A}));
    EXPECT_EQ(s2, (std::array<i16, 9>{L, L, L, L, L, N, N, A, A}));
}

TEST_F(GuidedSignJobKernel, BackgroundExtentAsLimits) {
    TExtent2D limits{};
    // Must come before the first WriteAll, while the run directory holds no background.
    EXPECT_FALSE(BackgroundExtentForLimits(limits)) << "no background";
    WriteAll(RunPath(kBackgroundFile), Grid(41, 81, 0.5f, 0.25f));
    ASSERT_TRUE(BackgroundExtentForLimits(limits));
    EXPECT_FLOAT_EQ(limits.min.x, 5);
    EXPECT_FLOAT_EQ(limits.min.y, 7);
    // The extent spans the steps between grid points, one fewer than the columns: 81 columns of
    // 0.5 give 40, so x runs from 5 to 45, and 41 rows of 0.25 give y from 7 to 17.
    EXPECT_FLOAT_EQ(limits.max.x, 5 + 80 * 0.5f);
    EXPECT_FLOAT_EQ(limits.max.y, 7 + 40 * 0.25f);
    // Five rows of 0.25 are exactly 1 high, which is still refused. The cut at 2000 bytes falls
    // short of the 41 x 81 x 2 = 6642 data bytes.
    const struct {
        const char* what;
        std::string bytes;
    } refused[] = {
        {"one millimetre high", Grid(5, 81, 0.5f, 0.25f)},
        {"short header", Grid(41, 81, 0.5f, 0.25f).substr(0, 100)},
        {"grid cut", Grid(41, 81, 0.5f, 0.25f).substr(0, 2000)},
        {"no steps", Grid(41, 81, 0.0f, 0.25f)},
    };
    for (const auto& r : refused) {
        WriteAll(RunPath(kBackgroundFile), r.bytes);
        EXPECT_FALSE(BackgroundExtentForLimits(limits)) << r.what;
    }
}

// QUOR_FUZZ_BACKGROUND for long runs.
TEST_F(GuidedSignJobKernel, FuzzedBackgroundsOfferOnlyWholeExtents) {
    const std::vector<std::string> seeds = {Grid(41, 81, 0.5f, 0.25f), Grid(3, 400, 0.1f, 2.0f)};
    std::mt19937 rng(1318);
    const int cases = test::FuzzCases("QUOR_FUZZ_BACKGROUND", 300);
    for (int k = 0; k < cases; ++k) {
        // Each case mutates an untouched seed, the two taken in turn, so damage does not pile up
        // from case to case.
        const std::string bytes = test::MutateOutsideBytes(seeds[std::size_t(k) % seeds.size()], rng, 4);
        WriteAll(RunPath(kBackgroundFile), bytes);
        TExtent2D limits{};
        // Refusing a damaged file is a valid outcome; the checks below apply only to extents that
        // were offered.
        if (!BackgroundExtentForLimits(limits)) continue;
        ASSERT_EQ(CheckReliefFile(kBackgroundFile), TReliefCheck::Ok) << k;
        // Needed besides the size checks, since an infinite maximum would pass as greater than 1.
        ASSERT_TRUE(std::isfinite(limits.min.x) && std::isfinite(limits.max.x)) << k;
        ASSERT_TRUE(std::isfinite(limits.min.y) && std::isfinite(limits.max.y)) << k;
        ASSERT_GT(limits.max.x - limits.min.x, 1.0f) << k;
        ASSERT_GT(limits.max.y - limits.min.y, 1.0f) << k;
    }
}

}  // namespace
}  // namespace quor
