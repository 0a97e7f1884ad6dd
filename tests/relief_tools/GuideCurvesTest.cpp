// The guide-curve surface against the model of the two-sided sweep
// (numpy): two parallel lines with the profile across them, scaled with
// the gap or not, with a base and a target height; a centre curve that
// crosses part of the rungs moves the apex there (shapely). Beside it the
// sample counts, the resampling, the apex split, the curve files, and the
// cases that end with a message and build nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "relief/ReliefToolKit.h"
#include "relief_tools/GuideCurves.h"
#include "relief_tools/GuideCurvesMenu.h"
#include "relief_tools/GuideHammerTestSupport.h"
#include "relief_tools/GuideProfile.h"

namespace quor {
namespace {

using test::Rec;

// A held curve: move, point record at the start, then the points.
std::vector<TVectorRecord> Curve(std::initializer_list<std::pair<f32, f32>> points) {
    std::vector<TVectorRecord> c;
    const auto first = *points.begin();
    c.push_back(Rec(11, first.first, first.second));
    c.push_back(Rec(12, first.first, first.second));
    bool skip = true;
    for (const auto& p : points) {
        if (skip) {
            skip = false;
            continue;
        }
        c.push_back(Rec(10, p.first, p.second));
    }
    return c;
}

class GuideCurvesBuild : public test::GuideHammerTest {
protected:
    // The profile of the values as P.PLI; its points for the oracle.
    std::string Profile(const TGuideProfileValues& v) {
        const std::string file = RunPath("P.PLI");
        EXPECT_TRUE(WriteGuideProfileFile(v, file));
        std::vector<TQ2RRecord> p;
        LoadGuideProfile(file, p);
        std::ostringstream s;
        s.precision(9);
        for (const TQ2RRecord& r : p) s << r.x << " " << r.y << "\n";
        WriteAll(RunPath("profile.txt"), s.str());
        return file;
    }
    // The steepest slope of the profile (height per width).
    static f64 Slope(const std::vector<TQ2RRecord>& p) {
        f64 s = 0;
        for (std::size_t k = 1; k < p.size(); ++k)
            if (p[k].x - p[k - 1].x > 1e-6) s = std::max(s, std::fabs(f64(p[k].y - p[k - 1].y) / (p[k].x - p[k - 1].x)));
        return s;
    }
    static TGuideCurveProps Props(const std::string& profile, i16 scale, f32 base, f32 target) {
        TGuideCurveProps v = GuideCurveDefaults();
        v.name = profile;
        v.scaleHeights = scale;
        v.baseHeight = base;
        v.targetHeight = target;
        v.mode = cmMax;
        return v;
    }
};

TGuideProfileValues GcbValues(f32 hl, f32 ewl, f32 hs, f32 swl, f32 swr, f32 hr, f32 ewr) {
    TGuideProfileValues v;
    v.v = {hl, ewl, hs, swl, swr, hr, ewr};
    return v;
}

TEST_F(GuideCurvesBuild, SampleCountsFollowTheResolutionAndTheGrid) {
    EXPECT_EQ(GuideSampleCount(2, 100, 100, 0.1), 400);
    EXPECT_EQ(GuideSampleCount(2, 100, 100, 0.2), 250);
    // The longer curve decides: rungs join equal fractions of both.
    EXPECT_EQ(GuideSampleCount(2, 100, 30, 0.1), 400);
    EXPECT_EQ(GuideSampleCount(0, 100, 100, 0.1), 100);
    EXPECT_EQ(GuideSampleCount(5, 1000, 1000, 0.1), 2500);
    // A stored resolution outside 0..5 counts as the nearest class.
    EXPECT_EQ(GuideSampleCount(9, 1000, 1000, 0.1), 2500);
    EXPECT_EQ(GuideSampleCount(-3, 1000, 1000, 0.1), 100);
    EXPECT_EQ(ResolutionName(2), MessageText(29604, -39));
    std::vector<TVectorRecord> s;
    ResampleCurve(Curve({{0, 5}, {60, 5}, {100, 5}}), 0.25, s, 1000);
    ASSERT_EQ(s.size(), 401u);
    EXPECT_FLOAT_EQ(f32(s[0].x), 0.0f);
    EXPECT_NEAR(f32(s[240].x), 60.0f, 1e-4);
    EXPECT_NEAR(f32(s.back().x), 100.0f, 1e-4);
}

TEST_F(GuideCurvesBuild, ParallelLinesCarryTheProfileScaledByTheGap) {
    struct Case {
        f32 yb;
        i16 scale;
        f32 base, target, hs;
        f64 f;
        const char* what;
    };
    const Case cases[] = {
        {15, 1, 0, 0, 2, 10.0 / 6, "gap 10 scaled"},
        {17, 1, 0, 0, 2, 2.0, "gap 12 doubles"},
        {15, 0, 0.5f, 0, 2, 1.0, "unscaled with base"},
        {15, 0, 0, 5, 2.5f, 2.0, "target 5 on 2.5"},
    };
    for (const Case& c : cases) {
        FlatRelief(220, 1010, 0.1f);
        const TGuideProfileValues pv = GcbValues(0, 45, c.hs, 0, 0, 0, 45);
        const std::string profile = Profile(pv);
        TGuideCurves curves;
        curves.curve1 = Curve({{0, 5}, {100, 5}});
        curves.curve2 = Curve({{0, c.yb}, {100, c.yb}});
        ASSERT_TRUE(SweepGuideCurves(curves, Props(profile, c.scale, c.base, c.target))) << c.what;
        EXPECT_EQ(CamError, 0);
        std::vector<TQ2RRecord> p;
        LoadGuideProfile(profile, p);
        const f64 slope = Slope(p) * c.f * 6.0 / (c.yb - 5);
        const f64 tol = (0.01 + slope * 0.1) * (c.target > 0 ? 2 : 1) + 1e-6;
        EXPECT_TRUE(Oracle("ridge " + RawHeights("h.raw") + " " + Grid() + " 5 " + std::to_string(c.yb) + " 0 100 '" +
                           RunPath("profile.txt") + "' " + test::ExactReal(c.f) + " " + test::ExactReal(c.base) + " " +
                           test::ExactReal(tol)))
            << c.what;
        const std::vector<i16> h = test::ReliefHeights(Relief());
        const i16 top = *std::max_element(h.begin(), h.end());
        EXPECT_NEAR(top * 0.01, c.hs * c.f + c.base, 0.02) << c.what;
    }
}

TEST_F(GuideCurvesBuild, CentreCurveMovesTheApexOnTheRungsItCrosses) {
    FlatRelief(220, 1010, 0.1f);
    // A sharp apex (apex angles -30) so that the ridge is one line.
    const std::string profile = Profile(GcbValues(0, 45, 2, -30, -30, 0, 45));
    TGuideCurves curves;
    curves.curve1 = Curve({{0, 5}, {100, 5}});
    curves.curve2 = Curve({{0, 15}, {100, 15}});
    curves.centre = Curve({{20, 7}, {60, 12}});
    // Heights are never scaled with a centre curve.
    ASSERT_TRUE(SweepGuideCurves(curves, Props(profile, 1, 0, 0)));
    WriteAll(RunPath("centre.txt"), "20 7\n60 12\n");
    EXPECT_TRUE(Oracle("apex " + RawHeights("h.raw") + " " + Grid() + " 5 15 0 100 '" + RunPath("centre.txt") +
                       "' 0.25"));
    EXPECT_NEAR(HeightAt(80, 10) * 0.01, 2.0, 0.03);
    EXPECT_NEAR(HeightAt(40, 9.5f) * 0.01, 2.0, 0.03);
}

TEST_F(GuideCurvesBuild, SplitAtTheApexRecordOrWhereTheArcReachesTheWidth) {
    std::vector<TQ2RRecord> left, right;
    const std::vector<TQ2RRecord> marked = {{11, 0, 0}, {10, 1, 1}, {16, 2, 2}, {10, 5, 0}};
    SplitProfileAtApex(marked, left, right);
    ASSERT_EQ(left.size(), 3u);
    ASSERT_EQ(right.size(), 2u);
    EXPECT_FLOAT_EQ(f32(right[0].x), 0.0f);
    EXPECT_FLOAT_EQ(f32(right[1].x), 3.0f);
    EXPECT_FLOAT_EQ(GuideProfileWidth(left), 2.0f);
    // Without a mark: an edge of 3 then 6 across; the arc reaches the
    // width 6 at x 3, where a split point is put in.
    const std::vector<TQ2RRecord> plain = {{11, 0, 0}, {10, 0, 3}, {10, 6, 3}};
    SplitProfileAtApex(plain, left, right);
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(left.back().kind, 16);
    EXPECT_FLOAT_EQ(f32(left.back().x), 3.0f);
    ASSERT_EQ(right.size(), 2u);
    EXPECT_FLOAT_EQ(f32(right[0].x), 0.0f);
    EXPECT_FLOAT_EQ(f32(right[1].x), 3.0f);
}

TEST_F(GuideCurvesBuild, OppositeDirectionsAreReported) {
    TGuideCurves& held = HeldGuideCurves();
    held.curve1 = Curve({{0, 5}, {100, 5}});
    held.curve2 = Curve({{0, 15}, {100, 15}});
    EXPECT_FALSE(GuideCurveStartsApart(held));
    CheckGuideCurveStarts();
    EXPECT_FALSE(WasShown(kMsgGuideStartsApart));
    held.curve2 = Curve({{100, 15}, {0, 15}});
    EXPECT_TRUE(GuideCurveStartsApart(held));
    CheckGuideCurveStarts();
    EXPECT_TRUE(WasShown(kMsgGuideStartsApart));
    // A centre curve starting far away counts as well.
    held.curve2 = Curve({{0, 15}, {100, 15}});
    held.centre = Curve({{90, 10}, {10, 10}});
    EXPECT_TRUE(GuideCurveStartsApart(held));
    ReleaseGuideCurves(false);
    EXPECT_TRUE(held.curve1.empty());
}

TEST_F(GuideCurvesBuild, ShortCurvesAndProfilesWithoutWidthEndWithAMessage) {
    FlatRelief(40, 40, 0.5f);
    const std::string flat = Relief();
    const std::string profile = Profile(GcbValues(0, 45, 2, 0, 0, 0, 45));
    struct Case {
        TGuideCurves curves;
        std::string profile;
        i16 message;
    };
    WriteAll(RunPath("narrow.PLI"), "");
    const std::vector<TQ2RRecord> narrow = {{11, 1, 0}, {10, 1, 2}, {10, 1, 0}};
    WritePointFile(RunPath("narrow.PLI"), narrow.data(), 3);
    const Case cases[] = {
        // A curve of length 0 would make the resampling step 0.
        {{Curve({{2, 2}, {2, 2}}), Curve({{2, 8}, {15, 8}}), {}}, profile, kMsgGuideCurveTooShort},
        {{Curve({{2, 2}, {15, 2}}), Curve({{2, 8}, {2.5f, 8}}), {}}, profile, kMsgGuideCurveTooShort},
        // A profile of width 0, or none.
        {{Curve({{2, 2}, {15, 2}}), Curve({{2, 8}, {15, 8}}), {}}, RunPath("narrow.PLI"), kMsgGuideNoProfile},
        {{Curve({{2, 2}, {15, 2}}), Curve({{2, 8}, {15, 8}}), {}}, "", kMsgGuideNoProfile},
    };
    for (const Case& c : cases) {
        Shown().clear();
        EXPECT_FALSE(SweepGuideCurves(c.curves, Props(c.profile, 1, 0, 0)));
        EXPECT_TRUE(WasShown(c.message)) << c.message;
        EXPECT_EQ(Relief(), flat);
        CamError = 0;
    }
}

TEST_F(GuideCurvesBuild, CurveFilesJoinWithMarkersAndSplitAgain) {
    TGuideCurves curves;
    curves.curve1 = Curve({{0, 0}, {5, 0}});
    curves.curve1[0].value = -1001;  // the object's tag stays on curve 1
    curves.curve2 = Curve({{0, 3}, {5, 3}, {6, 4}});
    curves.centre = Curve({{1, 1}, {4, 2}});
    const std::string file = RunPath("joined.TMP");
    CreateEmptyFile(file);
    ASSERT_TRUE(WriteGuideCurves(file, curves, true));
    const std::vector<TVectorRecord> run = test::RecordsOf(ReadAll(file));
    ASSERT_EQ(run.size(), 10u);
    EXPECT_EQ(run[3].kind, 10);
    EXPECT_FLOAT_EQ(f32(run[3].value), kGuideCurveMarker);
    EXPECT_FLOAT_EQ(f32(run[7].value), kGuideCurveMarker);
    TGuideCurves back;
    ASSERT_TRUE(LoadGuideCurves(file, back));
    EXPECT_EQ(test::RecordBytes(back.curve1), test::RecordBytes(curves.curve1));
    EXPECT_EQ(test::RecordBytes(back.curve2), test::RecordBytes(curves.curve2));
    EXPECT_EQ(test::RecordBytes(back.centre), test::RecordBytes(curves.centre));
    // Records after a third marker are dropped.
    std::vector<TVectorRecord> more = run;
    more.push_back(Rec(10, 9, 9, kGuideCurveMarker));
    more.push_back(Rec(10, 9, 10));
    WriteAll(file, test::RecordBytes(more));
    ASSERT_TRUE(LoadGuideCurves(file, back));
    EXPECT_EQ(back.centre.size(), 3u);
    // Written separately: three contours, each with its move.
    CreateEmptyFile(file);
    ASSERT_TRUE(WriteGuideCurves(file, curves, false));
    int moves = 0;
    for (const TVectorRecord& r : test::RecordsOf(ReadAll(file))) moves += r.kind == 11;
    EXPECT_EQ(moves, 3);
}

TEST_F(GuideCurvesBuild, ProfileReaderDropsHeadersAndStopsAtFiveThousandPoints) {
    std::vector<TQ2RRecord> pli = {{135, 7, 3}, {11, 0, 0}, {137, 1, 1}, {16, 1, 2}, {10, 2, 0}};
    WritePointFile(RunPath("a.PLI"), pli.data(), i32(pli.size()));
    std::vector<TQ2RRecord> p;
    LoadGuideProfile(RunPath("a.PLI"), p);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[1].kind, 16);
    // A 13-byte file: only the leading header records are skipped.
    WriteAll(RunPath("a.TM1"), test::RecordBytes({Rec(135, 7, 3), Rec(136, 2, 6), Rec(11, 0, 0), Rec(10, 1, 1)}));
    LoadGuideProfile(RunPath("a.TM1"), p);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_FLOAT_EQ(f32(p[1].y), 1.0f);
    std::vector<TQ2RRecord> lots(6000);
    for (std::size_t k = 0; k < lots.size(); ++k) lots[k] = TQ2RRecord{10, f32(k) * 0.01f, 1};
    WritePointFile(RunPath("long.PLI"), lots.data(), i32(lots.size()));
    LoadGuideProfile(RunPath("long.PLI"), p);
    EXPECT_EQ(p.size(), std::size_t(kGuideProfilePointsMax));
    LoadGuideProfile(RunPath("other.XYZ"), p);
    EXPECT_TRUE(p.empty());
}

}  // namespace
}  // namespace quor
