// The direction surface: its chords against the numpy model (angles 0, 90
// and 30, a base height, chords of one cell with the second profile read
// from each side), the steps around them (a profile too short, no profile,
// smoothing 0 and a stored smoothing out of range), the "SURFAR" line, and
// a stored object whose profile has gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "relief/HeightProfiles.h"
#include "relief/LayerGaps.h"
#include "relief_forms/DirectionSurfaceForm.h"
#include "relief_forms/DirectionSurfaceFormMenu.h"
#include "relief_forms/ReliefFormTestSupport.h"
#include "support/Recorders.h"
#include "toolpath/ReliefObjectProps.h"

namespace quor {
namespace {

using test::ExactReal;
using test::Rec;

// Builds a closed contour: the first point gets kind 11, the later ones 10, and the first point is
// repeated at the end, so a triangle gives four records. The list must not be empty, because p[0]
// is read for the closing record.
std::vector<TVectorRecord> Polygon(const std::vector<std::pair<f32, f32>>& p) {
    std::vector<TVectorRecord> r;
    for (std::size_t k = 0; k < p.size(); ++k) r.push_back(Rec(k == 0 ? 11 : 10, p[k].first, p[k].second));
    r.push_back(Rec(10, p[0].first, p[0].second));
    return r;
}

// Each test computes a layer with the program's functions and checks it against the numpy model,
// against another layer or against values worked out by hand. The relief on disk and the grid
// handed to the model both come from spec_, so cell k means the same place in both.
class DirectionSurface : public test::FormToolTest {
protected:
    void SetUp() override {
        test::FormToolTest::SetUp();
        spec_ = test::FormReliefSpec();
        spec_.rows = spec_.columns = 64;
        WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(spec_, std::vector<i16>(64 * 64, 0)));
    }
    // A profile file of (distance, height) points, read back as the tool reads it.
    TProfileCurve Profile(const std::string& name, const std::vector<std::pair<f32, f32>>& points) {
        // The points go through a real file instead of being put into the curve directly, so the
        // samples and the step are those the loader makes. The file stays in the run folder, where
        // tests can also name it as a tool's profile.
        std::string bytes;
        for (const auto& [x, z] : points) {
            const TQ2RRecord r{12, x, z};
            bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
        }
        WriteAll(RunPath(name), bytes);
        TProfileCurve c;
        LoadProfileSamples(RunPath(name), c, 1.0f, 1.0f);
        return c;
    }
    TProfileCurve Hump() { return Profile("HUMP.PLI", {{0, 0}, {2, 1}, {4, 0.5f}, {6, 2}}); }
    // Repeats the tool's own steps without smoothing: chords first, then the gap closing. A later
    // test relies on this when it expects the whole tool at smoothing 0 to give exactly this
    // layer.
    std::vector<i16> Rasterised(const std::vector<TVectorRecord>& contour, const TProfileCurve& p,
                                const TProfileCurve& second, f64 angle, f64 base, u8 side) {
        TReliefRaster layer;
        i32 row = 0;
        OpenLayer(layer, row);
        RasteriseDirectionChords(contour, p, second, angle, base, side, layer);
        // Slanted chords can leave cells between them unset. They are closed here, before the
        // comparison, as the model's heights are compared with the finished layer.
        FillRowGaps(layer, kDirSurfGapCells + 1);
        return test::LayerValues(layer);
    }
    // Raw 32 bit floats in a fixed order: length, step, then all samples. The model gets the
    // samples the program uses, so a difference in the result cannot come from reading the profile
    // differently.
    void WriteCurve(const std::string& name, const TProfileCurve& c) {
        std::vector<f32> v = {c.length, c.step};
        v.insert(v.end(), std::begin(c.samples), std::end(c.samples));
        WriteAll(RunPath(name), std::string(reinterpret_cast<const char*>(v.data()), v.size() * 4));
    }
    std::vector<i16> Model(const std::vector<TVectorRecord>& contour, const TProfileCurve& p,
                           const TProfileCurve& second, f64 angle, f64 base, u8 side) {
        WriteCurve("p.f32", p);
        WriteCurve("s.f32", second);
        // The loop stops one record early and so leaves out the closing point that Polygon
        // repeats: a rectangle of five records is passed as four corners.
        std::string pts;
        for (std::size_t k = 0; k + 1 < contour.size(); ++k)
            pts += ExactReal(contour[k].x) + " " + ExactReal(contour[k].y) + " ";
        // The script takes the grid as one quoted argument, so the order of these seven values is
        // part of the interface with direction_surface.py.
        const std::string grid = std::to_string(spec_.rows) + " " + std::to_string(spec_.columns) + " " +
                                 ExactReal(spec_.dx) + " " + ExactReal(spec_.dy) + " " + ExactReal(spec_.dz) + " " +
                                 ExactReal(spec_.x0) + " " + ExactReal(spec_.y0);
        const std::string values = ExactReal(angle) + " " + ExactReal(base) + " " + std::to_string(side);
        EXPECT_TRUE(test::RunFormOracle("direction_surface.py", "'" + grid + "' '" + values + "' '" + RunPath("p.f32") +
                                                                    "' '" + RunPath("s.f32") + "' '" + pts + "' '" +
                                                                    RunPath("model.raw") + "'"));
        return test::FromRawI16(ReadAll(RunPath("model.raw")));
    }
    // Cells where program and model differ by more than one height step.
    static int Differences(const std::vector<i16>& got, const std::vector<i16>& want, std::string& where) {
        int bad = 0;
        // A size mismatch returns -1, which fails the callers' check for 0 and avoids indexing
        // past the shorter layer.
        if (got.size() != want.size()) return -1;
        for (std::size_t k = 0; k < got.size(); ++k) {
            const bool gotSet = got[k] != kFormUnsetValue, wantSet = want[k] != kFormUnsetValue;
            // Set and unset must agree exactly; only two set cells may differ, by one step. 100
            // against 101 passes, 100 against 102 counts, and so does 0 against an unset cell.
            if (gotSet != wantSet || (gotSet && std::abs(got[k] - want[k]) > 1)) {
                // Every bad cell is counted, but only the first five are described, which keeps a
                // failure message readable.
                if (++bad <= 5)
                    where +=
                        " cell " + std::to_string(k) + ": " + std::to_string(got[k]) + " vs " + std::to_string(want[k]);
            }
        }
        return bad;
    }
    test::ReliefSpec spec_;
};

TEST_F(DirectionSurface, ChordsFollowTheNumpyModel) {
    const TProfileCurve hump = Hump();
    const std::vector<TVectorRecord> rect = Polygon({{3.2f, 4.1f}, {25.3f, 4.1f}, {25.3f, 20.6f}, {3.2f, 20.6f}});
    const std::vector<TVectorRecord> triangle = Polygon({{4, 3}, {28, 6}, {12, 27}});
    // The angles cover both axes, a slanted direction and reversals: -150 is 30 turned by 180
    // degrees, so the same triangle is crossed the other way, this time with a base height.
    const struct Case {
        const char* what;
        const std::vector<TVectorRecord>* contour;
        f64 angle, base;
    } cases[] = {
        {"angle 0: the profile from the left edge to the right on every row", &rect, 0, 0},
        {"angle 90: along the columns", &rect, 90, 0},
        {"angle 30 over a triangle, gaps closed", &triangle, 30, 0},
        {"angle -150 with a base height", &triangle, -150, 0.5},
        {"angle 180: from the right edge to the left", &rect, 180, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<i16> got = Rasterised(*c.contour, hump, FlatSecondProfile(), c.angle, c.base, 0);
        std::string where;
        EXPECT_EQ(Differences(got, Model(*c.contour, hump, FlatSecondProfile(), c.angle, c.base, 0), where), 0)
            << where;
        // Two empty layers would also agree, so a minimum number of set cells is asked for as
        // well.
        EXPECT_GT(std::count_if(got.begin(), got.end(), [](i16 v) { return v != kFormUnsetValue; }), 200);
    }
    // Angle 0 by hand: a row starts with the profile's start at the left
    // edge and rises to 2 mm towards the right edge.
    const std::vector<i16> flat = Rasterised(rect, hump, FlatSecondProfile(), 0, 0, 0);
    // Layers are stored row by row with 64 cells each, so row 20 starts at index 1280.
    const i16* row = &flat[std::size_t(20 * 64)];
    // Cells 5 and 51 are the neighbours just outside the chord; they catch a chord that runs one
    // cell past either edge.
    EXPECT_EQ(row[5], kFormUnsetValue);
    EXPECT_EQ(row[6], 0);
    EXPECT_GT(row[50], 180);
    EXPECT_EQ(row[51], kFormUnsetValue);
}

TEST_F(DirectionSurface, ChordsOfOneCellTakeTheMiddleSampleScaledByTheSecondProfileFromEachSide) {
    const TProfileCurve hump = Hump();
    // 0.1 mm wide: every chord covers one cell. The second profile is 3 mm
    // long, a ramp, shorter than the strip: beyond it the factor is 1.
    const TProfileCurve second = Profile("SECOND.PLI", {{0, 0.5f}, {3, 2}});
    // The strip is 10.3 mm long across the chords and the second profile only 3 mm, so one run
    // covers both the ramp and the stretch beyond its end.
    const std::vector<TVectorRecord> strip = Polygon({{10.02f, 5}, {10.12f, 5}, {10.12f, 15.3f}, {10.02f, 15.3f}});
    for (u8 side : {u8(0), u8(1), u8(2)}) {
        SCOPED_TRACE(int(side));
        const std::vector<i16> got = Rasterised(strip, hump, second, 0, 0.25, side);
        std::string where;
        EXPECT_EQ(Differences(got, Model(strip, hump, second, 0, 0.25, side), where), 0) << where;
        EXPECT_GE(std::count_if(got.begin(), got.end(), [](i16 v) { return v != kFormUnsetValue; }), 20);
    }
    // The factor itself: below 0 it is the first sample, past the length 1.
    EXPECT_EQ(SecondProfileFactor(second, -0.05), second.samples[0]);
    EXPECT_EQ(SecondProfileFactor(second, 3.5), 1.0);
    // Halfway along the ramp from 0.5 to 2 the factor is 0.5 + 1.5 * 0.5 = 1.25; the tolerance
    // allows for the curve being held as samples.
    EXPECT_NEAR(SecondProfileFactor(second, 1.5), 1.25, 0.01);
}

TEST_F(DirectionSurface, TheStepsAroundTheChords) {
    // Called for the file it writes: s.profile names HUMP.PLI below.
    Hump();
    Profile("SHORT.PLI", {{0, 1}, {0.005f, 1}});
    const std::vector<TVectorRecord> rect = Polygon({{3.2f, 4.1f}, {25.3f, 4.1f}, {25.3f, 20.6f}, {3.2f, 20.6f}});
    WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes(rect));
    // Opens a new layer for each call, so no heights carry over from one setting to the next.
    auto layerOf = [&](const TDirectionSurface& s) {
        TReliefRaster layer;
        i32 row = 0;
        OpenLayer(layer, row);
        DirectionSurfaceLayer(s, layer, row);
        return test::LayerValues(layer);
    };
    TDirectionSurface s;
    s.profile = RunPath("HUMP.PLI");
    // The angle, base height and side passed here must match the defaults of TDirectionSurface,
    // since s changes only its profile before the comparison.
    const std::vector<i16> chords = Rasterised(rect, Hump(), FlatSecondProfile(), 0, 0, 0);
    EXPECT_EQ(layerOf(s), chords) << "smoothing 0 leaves the rasterised heights";
    s.smoothing = 2;
    const std::vector<i16> smoothed = layerOf(s);
    EXPECT_NE(smoothed, chords);
    // Smoothing 5 is computed as the reference for the out of range value that follows.
    s.smoothing = 5;
    const std::vector<i16> five = layerOf(s);
    s.smoothing = 200;  // a damaged line: taken as 5
    EXPECT_EQ(layerOf(s), five);
    // A layer without a single set cell is the expected result for each of the three unusable
    // profiles: too short, not named, and named but absent from the disk.
    const std::vector<i16> none(64 * 64, kFormUnsetValue);
    s.smoothing = 0;
    s.profile = RunPath("SHORT.PLI");
    EXPECT_EQ(layerOf(s), none) << "a profile shorter than 0.01 mm";
    s.profile.clear();
    EXPECT_EQ(layerOf(s), none) << "no profile";
    s.profile = RunPath("missing.pli");
    EXPECT_EQ(layerOf(s), none);
}

TEST_F(DirectionSurface, TheLineKeepsItsValuesAndAStarForNoSecondProfile) {
    WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes(test::Square(2, 2, 5)));
    TDirectionSurface s;
    s.mode = cmMax;
    // The angle and the base height are exactly representable as floats, so the values read back
    // can be compared for equality. The mode and the angle also differ from the defaults checked
    // at the end, so a read that found no line could not pass.
    s.angle = -30;
    s.baseHeight = 0.25f;
    s.smoothing = 3;
    s.side = 2;
    s.profile = "Prof1.PLI";
    ASSERT_TRUE(WriteSURFARObject(kObjectSelectionFile, DirectionValuesOf(s)));
    EXPECT_NE(Store().find("SURFAR"), std::string::npos);
    // An empty second profile is stored as a quoted star and must come back as an empty name, not
    // as a star.
    EXPECT_NE(Store().find("\"*\""), std::string::npos) << Store();
    TReliefToolValues v;
    ReadSURFARObject(1, v);
    const TDirectionSurface back = DirectionSurfaceOf(v);
    EXPECT_EQ(back.mode, cmMax);
    EXPECT_EQ(back.angle, -30.0f);
    EXPECT_EQ(back.baseHeight, 0.25f);
    EXPECT_EQ(back.smoothing, 3);
    EXPECT_EQ(back.side, 2);
    EXPECT_EQ(back.profile, "Prof1.PLI");
    EXPECT_EQ(back.profile2, "");
    // Without a line: the defaults.
    ReadSURFARObject(7, v);
    EXPECT_EQ(DirectionSurfaceOf(v).mode, cmAdd);
    EXPECT_EQ(DirectionSurfaceOf(v).angle, 0.0f);
}

TEST_F(DirectionSurface, AStoredObjectWithoutItsProfileIsNamedAndSkipped) {
    WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes(test::Square(2, 2, 5)));
    TDirectionSurface s;
    s.profile = "gone.pli";
    ASSERT_TRUE(WriteSURFARObject(kObjectSelectionFile, DirectionValuesOf(s)));
    WriteAll(RunPath("empty.pli"), "x");
    const std::string before = Relief();
    // The recorder has to exist before the reapply, whose message it collects.
    test::BoxRecorder boxes;
    ReapplyDirectionSurfaceObject(1);
    EXPECT_EQ(Relief(), before);
    // Stops the test here if no message came, because back() on an empty list is undefined.
    ASSERT_FALSE(boxes.Texts().empty());
    EXPECT_NE(boxes.Texts().back().find("gone.pli"), std::string::npos);
}

}  // namespace
}  // namespace quor
