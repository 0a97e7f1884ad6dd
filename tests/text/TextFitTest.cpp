// Fitting the store's lines into the free area, checked on the store's
// bytes: heights, gaps and width factors by the modes, the centred block,
// the placement edge; failures leave the store byte-identical.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fonts/FontFixture.h"
#include "fonts/TextLayoutSupport.h"
#include "fonts/TextStore.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "support/Fixture.h"
#include "support/Recorders.h"
#include "text/TextFit.h"
#include "text/TextFitDialog.h"

namespace quor {
namespace {

// hgd holds the height, gap and distortion modes in that order and must have three characters.
// "VAA" gives height mode 'V' and leaves gap and distortion at 'A'.
TFitSettings Modes(const char* hgd, char horizontal) {
    TFitSettings s{};
    s.heightMode = hgd[0];
    s.gapMode = hgd[1];
    s.distortionMode = hgd[2];
    s.vertical = 'M';
    s.horizontal = horizontal;
    return s;
}

// Lines "AB" (16 mm wide at height 10 in T.QZE) with the given heights and
// line gaps, stacked from y = 100.
std::vector<TTextLine> Lines(std::vector<f32> heights, f32 gap = 15) {
    std::vector<TTextLine> out;
    f32 y = 100;
    for (f32 h : heights) {
        // The x of 7 matches no x expected below, so a fit that forgot to place a line
        // horizontally would show.
        TTextLine l = test::TestLine("AB", 76, 7, y);
        l.height = h;
        l.lineGap = gap;
        out.push_back(l);
        // The baselines stand at 100, 80, 60 whatever the heights and gaps say, so positions that
        // were kept can be told from positions that were recomputed.
        y -= 20;
    }
    return out;
}

class TextFit : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        test::ResetFontTestState();
        WriteAll(RunPath("T.QZE"), test::TestFontBytes());
        // Dropping the cache after writing T.QZE keeps glyph data cached earlier from standing in
        // for the file of this run.
        FreeFontCache();
    }
    void Store(const std::vector<TTextLine>& lines) {
        WriteAll(RunPath(kTextStoreName), test::StoreBytes(test::TestHeader(), lines));
        // The bytes went straight to disk, so the header in memory has to be reloaded to agree
        // with them.
        LoadTextBlockHeader();
    }
    std::vector<TTextLine> Stored(int n) {
        std::vector<TTextLine> out(std::size_t(n), TTextLine{});
        // Store lines count from 1, the vector from 0. A failed read is reported but does not stop
        // the loop.
        for (int k = 1; k <= n; ++k) EXPECT_EQ(ReadStoredTextLine(kTextStoreName, k, out[std::size_t(k - 1)]), kTextSlotSize);
        return out;
    }
    test::BoxRecorder boxes_;
};

struct Want {
    // height, gap and factor need an entry for each line. y may be shorter; lines beyond its end
    // go without a position check.
    std::vector<f32> height, gap, factor, y;
    f32 x;
    u8 alignment;
};

TEST_F(TextFit, FitsByTheModes) {
    const f32 vs = 100.0f / 31;  // 'V': T = 10 + 8 x 1.5 + 6 x 1.5 in 100 mm
    struct Case {
        const char* what;
        TFitSettings settings;
        std::vector<TTextLine> lines;
        TFitArea area;
        Want want;
    };
    // Three lines of height 10 with gap 15 take 10 + 15 + 15 = 40 mm. In 100 mm that is a factor
    // of 2.5: height 25, first baseline 100 - 25 = 75, then 37.5 lower each time. In 50 mm the
    // factor is 1.25, the 16 mm width becomes 20, and 200 / 20 gives width factor 10. With gaps
    // fitted, 60 - 30 leaves two gaps of 15, stored as 10 + 15 = 25. Placed unscaled, 60 mm stay
    // free, 30 below the block, so its baselines are 60, 45 and 30.
    const Case cases[] = {
        {"height: T = 40 in 100 gives 25, centred", Modes("EAA", 'l'), Lines({10, 10, 10}), {0, 0, 1000, 100},
         {{25, 25, 25}, {15, 15, 15}, {1, 1, 1}, {75, 37.5f, 0}, 0, 'L'}},
        {"height and distortion: three lines in 50", Modes("EAE", 'l'), Lines({10, 10, 10}), {0, 0, 200, 50},
         {{12.5f, 12.5f, 12.5f}, {15, 15, 15}, {10, 10, 10}, {37.5f, 18.75f, 0}, 0, 'L'}},
        {"gaps: 10, 10, 10 in 60 get 15 mm (line 1's height for all)", Modes("AEA", 'r'), Lines({10, 8, 13}),
         {20, 0, 300, 60}, {{10, 10, 10}, {25, 25, 25}, {1, 1, 1}, {50, 25, 0}, 300, 'R'}},
        {"distortion alone: FW / M, vertical positions kept", Modes("AAE", 'z'), Lines({10, 10, 10}),
         {0, 0, 200, 10}, {{10, 10, 10}, {15, 15, 15}, {12.5f, 12.5f, 12.5f}, {100, 80, 60}, 100, 'Z'}},
        {"placed: the block centred at its size", Modes("AAA", 'l'), Lines({10, 10, 10}), {5, 0, 500, 100},
         {{10, 10, 10}, {15, 15, 15}, {1, 1, 1}, {60, 45, 30}, 5, 'L'}},
        {"enlarged: every height by one factor", Modes("VAA", 'z'), Lines({10, 8, 6}), {0, 0, 1000, 100},
         {{10 * vs, 8 * vs, 6 * vs}, {15, 15, 15}, {1, 1, 1}, {100 - 10 * vs}, 500, 'Z'}},
    };
    for (const Case& c : cases) {
        Store(c.lines);
        // The recorder outlives the loop's rounds, so it is emptied before each fit.
        boxes_.Clear();
        EXPECT_TRUE(FitTextToLimits(c.settings, c.area)) << c.what;
        EXPECT_TRUE(boxes_.Boxes().empty()) << c.what;
        const std::vector<TTextLine> got = Stored(int(c.lines.size()));
        for (std::size_t k = 0; k < got.size(); ++k) {
            SCOPED_TRACE(std::string(c.what) + ", line " + std::to_string(k + 1));
            EXPECT_NEAR(got[k].height, c.want.height[k], 1e-3);
            EXPECT_NEAR(got[k].lineGap, c.want.gap[k], 1e-3);
            EXPECT_NEAR(got[k].widthFactor, c.want.factor[k], 1e-3);
            if (k < c.want.y.size()) {
                EXPECT_NEAR(got[k].y, c.want.y[k], 1e-3);
            }
            EXPECT_FLOAT_EQ(got[k].x, c.want.x);
            // The settings hold the alignment in lower case, the stored line in upper case: 'l'
            // becomes 'L'.
            EXPECT_EQ(got[k].alignment, c.want.alignment);
            EXPECT_EQ(got[k].text.Str(), "AB");
        }
    }
}

TEST_F(TextFit, AFailedFitLeavesTheStoreByteIdentical) {
    std::vector<TTextLine> arc = Lines({10, 12, 14});
    // One unsuitable line among straight ones is enough to refuse the whole fit, also when it is
    // not the first.
    arc[1].radius = -50;
    std::vector<TTextLine> turned = Lines({10, 12, 14});
    turned[2].angle = 30;
    std::vector<TTextLine> empty = Lines({10, 12});
    for (TTextLine& l : empty) l.text = "";
    struct Case {
        const char* what;
        TFitSettings settings;
        std::vector<TTextLine> lines;
        TFitArea area;
        i16 message;
    };
    // The 500 by 200 area has ample room for these lines, so those refusals come from the lines
    // and not from the size. In the 39 mm case the block needs 40 mm and misses by one.
    const Case cases[] = {
        {"an arc line in gap mode", Modes("AEA", 'l'), arc, {0, 0, 500, 200}, 333},
        {"a turned line", Modes("EAA", 'l'), turned, {0, 0, 500, 200}, 333},
        {"too high without scaling", Modes("AAA", 'l'), Lines({10, 10, 10}), {0, 0, 500, 39}, 334},
        {"gaps: equalised heights above the area", Modes("AEA", 'l'), Lines({10, 12, 14}), {0, 0, 500, 30}, 334},
        {"no line with text", Modes("EAA", 'l'), empty, {0, 0, 500, 200}, 42},
    };
    for (const Case& c : cases) {
        Store(c.lines);
        // Taken after the store is written and before the fit, so the comparison covers header and
        // lines alike.
        const std::string before = ReadAll(RunPath(kTextStoreName));
        boxes_.Clear();
        EXPECT_FALSE(FitTextToLimits(c.settings, c.area)) << c.what;
        EXPECT_EQ(ReadAll(RunPath(kTextStoreName)), before) << c.what;
        // This has to be an assertion that stops the test, since the next line reads element 0.
        ASSERT_EQ(boxes_.Texts().size(), 1u) << c.what;
        // Comparing the first 12 characters identifies the message without depending on how the
        // box shows the rest of it.
        EXPECT_NE(boxes_.Texts()[0].find(MessageText(c.message, -39).substr(0, 12)), std::string::npos) << c.what;
    }
}

TEST_F(TextFit, RunTextFitTakesLimitsMarginsAndTheAlignment) {
    LayoutLimits.min = TQ2RRecord{1, 0, 0};
    LayoutLimits.max = TQ2RRecord{5, 200, 150};
    // Left 10 % of the width, bottom 5 mm, right 10 mm, top 15 mm.
    const f32 margins[4] = {10, -5, -10, -15};
    const int at[4] = {1, 5, 10, 14};
    // The four floats lie at offsets 1, 5, 10 and 14, which are not float-aligned, hence the byte
    // copy.
    for (int k = 0; k < 4; ++k) std::memcpy(&LayoutOptions[at[k]], &margins[k], 4);
    TFitSettings s = Modes("AAA", 'z');
    // A value other than 0 is stored on purpose: the run is expected to write it back as 0.
    s.value0 = 15;
    WriteFitSettings(s);
    Store(Lines({10, 10, 10}));
    // The argument wins over the stored 'z': the lines end up right-aligned and 'r' is saved in
    // the settings.
    ASSERT_TRUE(RunTextFit('R'));
    const std::vector<TTextLine> got = Stored(3);
    // The right limit 200 less the 10 mm margin.
    EXPECT_FLOAT_EQ(got[0].x, 190);
    EXPECT_EQ(got[0].alignment, 'R');
    // Free height 5 .. 135, block of 40 centred.
    EXPECT_NEAR(got[0].y, 5 + 20 + 65 - 10, 1e-3);
    TFitSettings stored{};
    ReadFitSettings(stored);
    EXPECT_EQ(stored.value0, 0);
    EXPECT_EQ(stored.vertical, 'M');
    EXPECT_EQ(stored.horizontal, 'r');

    // Enlarging centres whatever the column.
    s.heightMode = 'V';
    WriteFitSettings(s);
    ASSERT_TRUE(RunTextFit(204));
    // The left margin is 10 % of 200, so the free width runs from 20 to 190 and its middle is 105.
    EXPECT_FLOAT_EQ(Stored(1)[0].x, 105);
    EXPECT_EQ(Stored(1)[0].alignment, 'Z');

    // An empty store: error 42 and nothing fitted.
    WriteAll(RunPath(kTextStoreName), "");
    boxes_.Clear();
    EXPECT_FALSE(RunTextFit('L'));
    ASSERT_EQ(boxes_.Texts().size(), 1u);
}

TEST(TextFitWindow, TogglesAndHints) {
    struct Step {
        int button;
        const char* modes;  // height, gap, distortion after the click
        i16 first, second;
    };
    // The rows build on each other, so their order matters. Height clicks cycle A, V, E, A. From
    // "EAA" a gap click puts height back to 'A', a distortion click then joins it as "AEE", and a
    // second gap click leaves "AAE". Going to 'V' clears the distortion again.
    const Step steps[] = {
        {kFitHeightButton, "VAA", 2411, 2073}, {kFitHeightButton, "EAA", 2072, 2073},
        {kFitGapButton, "AEA", 2076, 2077},    {kFitDistortionButton, "AEE", 2074, 2075},
        {kFitGapButton, "AAE", 2078, 2079},    {kFitHeightButton, "VAA", 2411, 2073},
        {kFitHeightButton, "EAA", 2072, 2073}, {kFitHeightButton, "AAA", 2070, 2071},
    };
    // Declared outside the loop because each click starts from the modes the previous one left.
    TFitSettings s = Modes("AAA", 'l');
    for (const Step& st : steps) {
        ToggleFitMode(s, st.button);
        EXPECT_EQ(std::string({s.heightMode, s.gapMode, s.distortionMode}), st.modes);
        i16 a = 0, b = 0;
        FitHintMessages(s, a, b);
        EXPECT_EQ(a, st.first) << st.modes;
        EXPECT_EQ(b, st.second) << st.modes;
    }
}

}  // namespace
}  // namespace quor
