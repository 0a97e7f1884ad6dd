// The edge and plane tool: the plane inside the contours against the
// shapely model (COPY and ADD), the edge of a ball profile against the
// brute-force maximum over the segments, a plane far above the 16-bit range
// kept at the top value, the surround frame independent of the view, the
// all-zero call of the pattern tools, "RANDFL" values read back, and the
// profile panel's caption naming the project profile with slashes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/files/MessageTexts.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "platform/TextRender.h"
#include "relief_forms/PatternToolTestSupport.h"
#include "relief_forms/EdgePlaneFormMenu.h"
#include "relief_forms/EdgePlaneForm.h"
#include "relief_tools/ReliefObjectTable.h"
#include "toolpath/ReliefObjectProps.h"

namespace quor {
namespace {

using test::ExactReal;

const std::vector<std::pair<f32, f32>> kEpShape = {{3.1f, 2.7f}, {16.3f, 4.2f}, {14.6f, 15.9f}, {6.2f, 12.4f}};

class EdgePlane : public test::FormToolTest {
protected:
    void SetUp() override {
        test::FormToolTest::SetUp();
        WriteAll(RunPath(kObjectSelectionFile), test::RecordBytes(test::PatternPolygon(kEpShape)));
    }
    // form_cells.py's model: fill (the plane, a flat profile) or strokes
    // (the profile along the contour's segments).
    test::PatternModel Model(const char* mode, const std::string& profile, const std::string& shape) {
        const std::string args = std::string(mode) + " '" + test::PatternGrid(test::FormReliefSpec()) + "' 0 '" +
                                 profile + "' '" + shape + "' '" + RunPath("want.raw") + "' '" + RunPath("care.raw") +
                                 "'";
        EXPECT_TRUE(test::RunFormOracle("form_cells.py", args));
        return test::ReadPatternModel(RunPath("want.raw"), RunPath("care.raw"));
    }
    test::PatternModel Plane(f32 zp) {
        return Model("fill", "0 " + ExactReal(zp) + " 1000 " + ExactReal(zp), test::PatternPoints(kEpShape));
    }
};

TEST_F(EdgePlane, ThePlaneFillsTheInsideWithCopyAndRisesByItWithAdd) {
    const test::PatternModel plane = Plane(1.5f);
    ComputeEdgePlane(0, cmCopy, 0, 0, 0, 1.5f);
    std::vector<i16> h = test::ReliefHeights(Relief());
    // The relief file runs from the top row down; the model from the bottom.
    std::vector<i16> bottomUp(h.size());
    for (std::size_t j = 0; j < 40; ++j)
        for (std::size_t i = 0; i < 40; ++i) bottomUp[j * 40 + i] = h[(39 - j) * 40 + i];
    test::PatternModel zeroOutside = plane;
    for (i16& v : zeroOutside.want) v = v == -32767 ? 0 : v;
    EXPECT_GT(test::ExpectLayerNearModel(bottomUp, zeroOutside, 0), 1000);
    // ADD on a relief of 7 everywhere: 157 inside, 7 outside.
    WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(test::FormReliefSpec(), std::vector<i16>(1600, 7)));
    ComputeEdgePlane(0, cmAdd, 0, 0, 0, 1.5f);
    h = test::ReliefHeights(Relief());
    for (std::size_t j = 0; j < 40; ++j)
        for (std::size_t i = 0; i < 40; ++i) bottomUp[j * 40 + i] = h[(39 - j) * 40 + i];
    for (i16& v : zeroOutside.want) v = i16(v + 7);
    test::ExpectLayerNearModel(bottomUp, zeroOutside, 0);
}

TEST_F(EdgePlane, TheEdgeIsTheBallProfilesMaximumOverTheSegments) {
    // A ball of radius 2 as the profile: p(d) = sqrt(4 - d^2).
    std::vector<TVectorRecord> profile;
    std::string points;
    for (int k = 0; k <= 20; ++k) {
        const f32 d = 2.0f * f32(k) / 20, z = std::sqrt(std::max(0.0f, 4 - d * d));
        profile.push_back(MakeRecord(k == 0 ? 11 : 10, d, z));
        points += ExactReal(d) + " " + ExactReal(z) + " ";
    }
    WriteAll(RunPath(kProfileWorkFile), test::RecordBytes(profile));
    const std::vector<i16> got = test::FilledLayer([](TReliefRaster& l, i32& r) { FillEdgePlaneLayer(l, r, 1, 0, 0.5f); });
    const test::PatternModel plane = Plane(0.5f);
    test::PatternModel edge = Model("strokes", points, test::PatternSegments(kEpShape));
    // The plane first, then the edge where it is higher.
    for (std::size_t k = 0; k < edge.want.size(); ++k) {
        edge.want[k] = std::max(edge.want[k], plane.want[k]);
        edge.care[k] = edge.care[k] && plane.care[k];
    }
    // The ball's flank is steep near its rim: a few hundredths of a mm.
    EXPECT_GT(test::ExpectLayerNearModel(got, edge, 5), 500);
    // Without the edge flag the profile is not used.
    const std::vector<i16> flat = test::FilledLayer([](TReliefRaster& l, i32& r) { FillEdgePlaneLayer(l, r, 0, 0, 0.5f); });
    test::ExpectLayerNearModel(flat, plane, 0);
}

TEST_F(EdgePlane, APlaneAboveTheCellRangeStaysAtTheTopValue) {
    // 500 mm at 0.01: 50000 steps, beyond what a cell holds.
    const std::vector<i16> got = test::FilledLayer([](TReliefRaster& l, i32& r) { FillEdgePlaneLayer(l, r, 0, 0, 500); });
    EXPECT_EQ(got[10 * 40 + 20], 32767);
    const std::vector<i16> low = test::FilledLayer([](TReliefRaster& l, i32& r) { FillEdgePlaneLayer(l, r, 0, 0, -500); });
    EXPECT_EQ(low[10 * 40 + 20], -32766);
}

TEST_F(EdgePlane, TheSurroundFrameDoesNotDependOnTheView) {
    const auto layer = [] {
        return test::FilledLayer([](TReliefRaster& l, i32& r) { FillEdgePlaneLayer(l, r, 0, 1, 1.0f); });
    };
    const std::vector<i16> first = layer();
    // Another zoom and other layout limits.
    ViewScaleX *= 3;
    ViewScaleY *= 3;
    LayoutLimits.max = TQ2RRecord{5, 300.0f, 300.0f};
    EXPECT_EQ(layer(), first);
    // The contour is a hole in a plane that reaches the relief's edges.
    EXPECT_EQ(first[0], 100);
    EXPECT_EQ(first[39], 100);
    EXPECT_EQ(first[39 * 40 + 39], 100);
    EXPECT_EQ(first[18 * 40 + 20], -32767);
}

TEST_F(EdgePlane, EveryValueZeroSetsTheInsideToZeroWithCopy) {
    WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(test::FormReliefSpec(), std::vector<i16>(1600, 9)));
    RunPlaneToolLayer(0, 0, 0, 0, 0, 0);
    const std::vector<i16> h = test::ReliefHeights(Relief());
    EXPECT_EQ(h[(39 - 18) * 40 + 20], 0);
    EXPECT_EQ(h[0], 9);
}

TEST_F(EdgePlane, ARebuildWhoseEdgeProfileIsGoneReportsItAndComputesThePlane) {
    ASSERT_TRUE(WriteRandflProps(kObjectSelectionFile, "gone.PLI", 1, 0, cmAdd, 1.0f));
    Script("answer ok\n");
    ReapplyEdgePlaneObject(1);
    EXPECT_TRUE(Backend().ScriptEmpty());
    const std::vector<i16> h = test::ReliefHeights(Relief());
    EXPECT_EQ(h[(39 - 18) * 40 + 20], 100);
    EXPECT_EQ(h[0], 0);
    EXPECT_TRUE(Exists(Cache(1)));
}

TEST_F(EdgePlane, StoredValuesComeBackAndAPlaceholderNameIsNone) {
    WriteAll(RunPath(kObjectSelectionFile), test::RecordBytes(test::PatternPolygon(kEpShape)));
    TReliefToolValues v;
    EdgePlaneTool().defaults(v);
    EXPECT_EQ(v.mode, cmAdd);
    EXPECT_EQ(v.numbers[kEdgePlaneHeight], 1.0f);
    v.texts = {"RAND1.PLI"};
    v.numbers = {2.25f, 1, 1};
    v.mode = cmCopy;
    ASSERT_TRUE(EdgePlaneTool().write(kObjectSelectionFile, v));
    EXPECT_NE(Store().find("RANDFL \"RAND1.PLI\" 2.25 1 0 1"), std::string::npos) << Store();
    TReliefToolValues back;
    EdgePlaneTool().read(1, back);
    EXPECT_EQ(back.numbers, v.numbers);
    EXPECT_EQ(back.texts, v.texts);
    EXPECT_EQ(back.mode, cmCopy);
}

std::vector<std::string> gEpDrawn;
void EpWatch(i32, i32, std::u32string_view s) { gEpDrawn.emplace_back(s.begin(), s.end()); }

// A new plane copies the standard profile into the project folder: the
// panel's caption names that copy as paths are shown, with slashes.
TEST_F(EdgePlane, TheProfilePanelShowsTheProjectProfileWithSlashes) {
    WriteAll(RunPath(kContourPoolFile), test::RecordBytes(test::PatternPolygon(kEpShape)));
    gEpDrawn.clear();
    text::SetTextWatcher(EpWatch);
    Script("wait 500\nkey Esc\nwait 200\n");
    NewEdgePlane();
    text::SetTextWatcher(nullptr);
    const auto caption = std::find_if(gEpDrawn.begin(), gEpDrawn.end(), [](const std::string& t) {
        return t.find("LINE0001.PLI") != std::string::npos;
    });
    ASSERT_NE(caption, gEpDrawn.end());
    EXPECT_TRUE(caption->ends_with("PROJECT/LINE0001.PLI")) << *caption;
    EXPECT_EQ(caption->find('\\'), std::string::npos) << *caption;
}

}  // namespace
}  // namespace quor
