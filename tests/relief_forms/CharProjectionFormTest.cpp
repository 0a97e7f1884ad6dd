// The character projection and the contour course against the numpy models
// of their cells: strokes (straight, a 90 degree corner with its cap, a
// 1 degree bend) on a flat relief, on a tilted one and over a hole in the
// relief; the fill of a closed contour; a missing or one-byte profile; the
// contour course of a square outside and inside, and an inside course
// longer than the square's inradius, a re-edit to the other side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "relief_forms/CharProjectionForm.h"
#include "relief_forms/ContourCourseForm.h"
#include "relief_forms/ContourCourseFormMenu.h"
#include "relief_forms/SlopeBandTestSupport.h"
#include "relief_tools/ReliefObjectTable.h"
#include "relief_tools/ReliefRebuildCommands.h"
#include "support/Recorders.h"
#include "toolpath/PropertyStore.h"

namespace quor {
namespace {

using test::SlopeBandReals;

// A profile file of (distance, height) points.
std::string ProfileBytes(const std::vector<f32>& p) {
    std::string b;
    for (std::size_t k = 0; k + 1 < p.size(); k += 2) {
        const TQ2RRecord r{10, p[k], p[k + 1]};
        b.append(reinterpret_cast<const char*>(&r), sizeof r);
    }
    return b;
}

class CharBands : public test::SlopeBandTest {
protected:
    void SetUp() override {
        SlopeBandTest::SetUp();
        WriteAll(RunPath("BAND.PLI"), ProfileBytes(profile_));
    }
    // A relief rising 5 steps a column and 2 a row; unset cells where asked.
    std::vector<i16> Tilted() {
        std::vector<i16> v(64 * 64);
        for (i32 j = 0; j < 64; ++j)
            for (i32 i = 0; i < 64; ++i) v[std::size_t(j * 64 + i)] = i16(5 * i + 2 * j);
        return v;
    }
    // The layer against the model on the cells it is sure of.
    void ExpectBands(const std::vector<std::vector<f32>>& lines, const std::vector<i16>& relief, i32 setAtLeast) {
        UseRelief(test::SlopeBandSpec(), relief);
        std::vector<TVectorRecord> r;
        std::string arg = "'";
        for (const std::vector<f32>& l : lines) {
            for (std::size_t k = 0; k + 1 < l.size(); k += 2) {
                r.push_back(test::Rec(k == 0 ? 11 : 10, l[k], l[k + 1]));
                arg += (k == 0 && arg.size() > 1 ? ";" : (k == 0 ? "" : " ")) + test::ExactReal(l[k]) + " " +
                       test::ExactReal(l[k + 1]);
            }
        }
        arg += "'";
        UseSelection(r);
        const std::vector<i16> got =
            Layer([&](TReliefRaster& l, i32& row) { FillCharProjectionLayer(RunPath("BAND.PLI"), 0, 0.25f, l, row); });
        WriteAll(RunPath("relief.raw"), test::RawI16(relief));
        std::vector<f64> prof(profile_.begin(), profile_.end());
        const std::vector<i16> want = test::FromRawI16(Oracle("band " + Grid() + " " + arg + " " + SlopeBandReals(prof) +
                                                                  " 0.25 '" + RunPath("relief.raw") + "' '" +
                                                                  RunPath("want.raw") + "'",
                                                              "care.raw"));
        const std::string care = ReadAll(RunPath("care.raw"));
        const std::vector<i16> model = test::FromRawI16(ReadAll(RunPath("want.raw")));
        (void)want;
        ASSERT_EQ(model.size(), got.size());
        ASSERT_EQ(care.size(), got.size());
        i32 set = 0;
        for (std::size_t k = 0; k < got.size(); ++k) {
            set += got[k] != -32767 ? 1 : 0;
            if (care[k] == 0) continue;
            if (model[k] == -32767) {
                ASSERT_EQ(got[k], -32767) << k % 64 << " " << k / 64;
            } else {
                ASSERT_LE(std::abs(got[k] - model[k]), 1) << k % 64 << " " << k / 64;
            }
        }
        EXPECT_GE(set, setAtLeast);
        EXPECT_EQ(CamError, 0);
    }
    std::vector<f32> profile_ = {0, 1.5f, 2, 0.5f};
};

TEST_F(CharBands, StrokesLieOnTheReliefUnderTheirCentreLine) {
    const std::vector<i16> flat(64 * 64, 0);
    ExpectBands({{6, 10.3f, 24, 14.1f}}, flat, 150);
    ExpectBands({{6, 10.3f, 24, 14.1f}}, Tilted(), 150);
    // A right angle: the cap fills the outer corner.
    ExpectBands({{6, 8, 20, 8, 20, 24}}, Tilted(), 250);
    // A bend of 1 degree: one band without a seam.
    const f32 t = f32(std::tan(std::acos(-1.0) / 180) * 10);
    ExpectBands({{4, 16, 14, 16, 24, 16 + t}}, Tilted(), 200);
    // Two strokes; the second a single point, which draws nothing.
    ExpectBands({{6, 6, 12, 6}, {20, 20, 20, 20}}, flat, 80);
    const std::vector<i16> dot =
        Layer([&](TReliefRaster& l, i32& row) { FillCharProjectionLayer(RunPath("BAND.PLI"), 0, 0.25f, l, row); });
    EXPECT_EQ(dot[std::size_t(40 * 64 + 40)], -32767);
}

TEST_F(CharBands, AHoleInTheReliefStaysAHoleUnderTheBand) {
    std::vector<i16> relief = Tilted();
    for (i32 j = 15; j <= 30; ++j)
        for (i32 i = 20; i <= 30; ++i) relief[std::size_t(j * 64 + i)] = -32767;
    ExpectBands({{4, 11, 28, 11}}, relief, 120);
    // Directly over the hole nothing was set.
    const std::vector<i16> got =
        Layer([&](TReliefRaster& l, i32& row) { FillCharProjectionLayer(RunPath("BAND.PLI"), 0, 0.25f, l, row); });
    EXPECT_EQ(got[std::size_t(22 * 64 + 24)], -32767);
    EXPECT_NE(got[std::size_t(22 * 64 + 10)], -32767);
}

TEST_F(CharBands, TheFillRaisesTheInsideToTheHighestProfileHeight) {
    const std::vector<i16> relief = Tilted();
    UseRelief(test::SlopeBandSpec(), relief);
    UseSelection(test::SlopeBandRect(6, 6, 20, 20));
    const std::vector<i16> got =
        Layer([&](TReliefRaster& l, i32& row) { FillCharProjectionLayer(RunPath("BAND.PLI"), 1, 0.25f, l, row); });
    // (16, 16): 10 mm from the outline, far beyond the band.
    EXPECT_EQ(got[std::size_t(32 * 64 + 32)], relief[std::size_t(32 * 64 + 32)] + 175);
    EXPECT_EQ(got[std::size_t(2 * 64 + 2)], -32767);
}

TEST_F(CharBands, AMissingOrOneByteProfileComputesNothing) {
    UseSelection(test::SlopeBandRect(6, 6, 20, 20));
    WriteAll(RunPath("ONE.PLI"), "x");
    for (const char* name : {"NONE.PLI", "ONE.PLI"}) {
        SCOPED_TRACE(name);
        UseFlatRelief(test::SlopeBandSpec());
        const std::string before = Relief();
        test::BoxRecorder boxes;
        ComputeCharProjection(RunPath(name), cmMax, 1, 0, 0);
        EXPECT_EQ(Relief(), before);
        EXPECT_EQ(CamError, 0);
        ASSERT_EQ(boxes.Texts().size(), 1u);
        EXPECT_NE(boxes.Texts()[0].find(name), std::string::npos) << boxes.Texts()[0];
    }
    // A profile of one point has no length: nothing computed, nothing to
    // report.
    WriteAll(RunPath("POINT.PLI"), ProfileBytes({0, 1}));
    UseFlatRelief(test::SlopeBandSpec());
    const std::string before = Relief();
    test::BoxRecorder boxes;
    ComputeCharProjection(RunPath("POINT.PLI"), cmMax, 1, 1, 0);
    EXPECT_EQ(Relief(), before);
    EXPECT_EQ(CamError, 0);
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(CharBands, HeightsBeyondTheCellRangeSaturateInsteadOfWrapping) {
    // 300 mm above a relief at 300 mm: 60000 steps are kept at 32767.
    UseRelief(test::SlopeBandSpec(), std::vector<i16>(64 * 64, 30000));
    UseSelection({test::Rec(11, 6, 16), test::Rec(10, 24, 16)});
    const std::vector<i16> got =
        Layer([&](TReliefRaster& l, i32& row) { FillCharProjectionLayer(RunPath("BAND.PLI"), 0, 300, l, row); });
    EXPECT_EQ(got[std::size_t(32 * 64 + 30)], 32767);
}

class ContourCourse : public test::SlopeBandTest {
protected:
    void SetUp() override {
        SlopeBandTest::SetUp();
        UseFlatRelief(test::SlopeBandSpec());
    }
    // Around the corners the offsets are mitred (sharp) or polygons of
    // their arcs (round): there a cell may be off by twice the increment.
    void ExpectCourse(u8 side, const std::vector<f32>& profile, i32 setAtLeast, u8 corner = 0) {
        WriteAll(RunPath("COURSE.PLI"), ProfileBytes(profile));
        UseSelection(test::SlopeBandRect(10, 10, 12, 12));
        PrepareCourseContours(side);
        test::BoxRecorder boxes;
        const std::vector<i16> got = Layer(
            [&](TReliefRaster& l, i32& row) { FillContourCourseLayer(RunPath("COURSE.PLI"), corner, 0.2f, l, row); });
        EXPECT_TRUE(boxes.Texts().empty()) << (boxes.Texts().empty() ? "" : boxes.Texts()[0]);
        EXPECT_EQ(CamError, 0);
        std::vector<f64> prof(profile.begin(), profile.end());
        const std::vector<f64> want = OracleReals("course " + Grid() + " " + SlopeBandReals({10, 10, 22, 22}) + " " +
                                                  SlopeBandReals(prof) + " 0.2 " + std::to_string(side));
        ASSERT_EQ(want.size(), got.size());
        // The slope of the profile times one offset increment (a quarter of
        // a cell), and a step.
        f64 slope = 0;
        for (std::size_t k = 2; k + 1 < profile.size(); k += 2)
            slope = std::max(slope, std::fabs(f64(profile[k + 1] - profile[k - 1]) / f64(profile[k] - profile[k - 2])));
        const f64 tolerance = slope * 0.25 * 1.5 + 0.0101;
        i32 set = 0, checked = 0;
        for (std::size_t k = 0; k < got.size(); ++k) {
            if (got[k] == -32767) continue;
            ++set;
            if (!std::isfinite(want[k])) continue;
            const f64 x = f64(k % 64) * 0.5, y = f64(k / 64) * 0.5;
            const bool atCorner = (x < 10 || x > 22) && (y < 10 || y > 22);
            if (corner == 1 && atCorner) continue;
            ++checked;
            ASSERT_LE(std::fabs(got[k] * 0.01 - want[k]), atCorner ? 2 * tolerance : tolerance) << k % 64 << " " << k / 64;
        }
        EXPECT_GE(set, setAtLeast);
        EXPECT_GE(checked, setAtLeast / 2);
    }
};

TEST_F(ContourCourse, TheHeightIsTheProfileAtTheDistanceFromTheOutline) {
    const std::vector<f32> ramp = {0, 2, 3, 0.5f};
    ExpectCourse(1, ramp, 300);
    ExpectCourse(0, ramp, 300);
    ExpectCourse(1, ramp, 300, 1);
}

TEST_F(ContourCourse, AnInsideCourseLongerThanTheInradiusEndsQuietly) {
    // 8 mm of profile in a square of 6 mm inradius: the passes beyond 6 mm
    // find no offset any more.
    ExpectCourse(0, {0, 3, 8, 0.5f}, 500);
}

// A re-edit that moves the course to the other side stores the contours
// prepared for that side: the rebuild gives what a new object of that side
// gives.
TEST_F(ContourCourse, AReEditToTheOtherSideIsWhatTheRebuildComputes) {
    RegisterReliefObjectType(ptKontur, {.tool = ReliefToolContourCourse, .reEdit = nullptr,
                                        .reapply = ReapplyContourCourseObject});
    std::filesystem::create_directories(RunPath("PROJECT"));
    const auto fresh = [&] {
        UseFlatRelief(test::SlopeBandSpec());
        CreatePropertyStore();
        CreateEmptyFile(RunPath("Layer3.TMP"));
        WriteAll(RunPath("VekArZw.TMP"), test::RecordBytes(test::Square(10, 10, 12)));
    };
    const auto run = [&](u8 flag, const std::string& keys) {
        Script(keys);
        ReliefToolContourCourse(flag);
        test::Drain(Backend());
    };
    fresh();
    run(1, Entry(3) + Entry(7));  // a new object inside
    const std::string inside = Relief();
    fresh();
    run(1, Entry(7));  // outside
    const std::string outside = Relief();
    EXPECT_NE(inside, outside);
    PickObject(1);
    run(0, Entry(3) + Entry(7));  // re-edited to the inside
    RebuildReliefFromObjects(1);
    EXPECT_EQ(test::ReliefHeights(Relief()), test::ReliefHeights(inside));
    EXPECT_NE(Store().find("KONTUR"), std::string::npos);
    EXPECT_EQ(Store().find("#000002"), std::string::npos);
}

// A profile far longer than the grid: the passes end where the offsets
// leave the grid, the farthest corner of the grid included.
TEST_F(ContourCourse, AProfileLongerThanTheGridEndsAtTheGridsReach) {
    WriteAll(RunPath("LONG.PLI"), ProfileBytes({0, 1, 1e6f, 1}));
    UseSelection(test::SlopeBandRect(2, 2, 4, 4));
    PrepareCourseContours(1);
    const std::vector<i16> got =
        Layer([&](TReliefRaster& l, i32& row) { FillContourCourseLayer(RunPath("LONG.PLI"), 0, 0, l, row); });
    EXPECT_EQ(CamError, 0);
    EXPECT_EQ(got[std::size_t(63 * 64 + 63)], 100);
}

}  // namespace
}  // namespace quor
