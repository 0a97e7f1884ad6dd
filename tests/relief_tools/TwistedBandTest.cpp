// The twisted band: its stations (the twist along open and closed paths,
// the cut of the segments, the normal), the faces against the shapely model
// of the turned outline, the limits (resolution, short closed contours,
// outlines of more than 200 points, more than 200000 stations), the target
// height and the chooser's pictures (damaged input: TwistedBandFuzzTest).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/MessageTexts.h"
#include "relief/ReliefFaceRaster.h"
#include "relief/ReliefGrid.h"
#include "relief_forms/PointPatternForms.h"
#include "relief_forms/ReliefFormTestSupport.h"
#include "relief_tools/ReliefObjectTestSupport.h"
#include "relief_tools/TwistedBand.h"
#include "relief_tools/TwistedBandMenu.h"
#include "support/Recorders.h"

namespace quor {
namespace {

constexpr f64 kTbtPi = std::numbers::pi;

std::vector<TVectorRecord> TbtCircle(f64 length, i32 points) {
    const f64 r = length / (2 * kTbtPi);
    std::vector<TVectorRecord> c;
    for (i32 k = 0; k <= points; ++k) {
        const f64 t = 2 * kTbtPi * (k % points) / points;
        c.push_back(test::Rec(k == 0 ? 11 : 10, f32(30 + r * std::cos(t)), f32(30 + r * std::sin(t))));
    }
    return c;
}

class TwistedBandTest : public test::FormToolTest {
protected:
    std::vector<i16> Layer(const TTwistedBandParams& p) {
        TReliefRaster layer;
        i32 row = 0;
        OpenLayer(layer, row);
        TwistedBandIntoLayer(p, layer);
        std::vector<i16> out;
        for (i32 j = 0; j < layer.Rows(); ++j) out.insert(out.end(), layer.Row(j), layer.Row(j) + layer.Columns());
        FreeLayer(layer);
        return out;
    }
};

TEST_F(TwistedBandTest, TheTwistMakesWholeTurnsOnClosedPathsAndKeepsItsRateOnOpenOnes) {
    // Open: 10 mm at 18 degrees a mm turn by 180 degrees.
    const std::vector<TVectorRecord> line = {test::Rec(11, 2, 10), test::Rec(10, 12, 10)};
    bool closed = true;
    const f64 rate = 18 * kTbtPi / 180;
    EXPECT_DOUBLE_EQ(TwistRate(line, rate, closed), rate);
    EXPECT_FALSE(closed);
    std::vector<TBandStation> s;
    TwistStations(line, rate, 0.2f, kBandOpenStart, s);
    EXPECT_EQ(s.front().kind, kBandOpenStart);
    EXPECT_NEAR(s.back().angle, kTbtPi, 1e-5);
    // Closed, 100 mm: 5 turns at 18 and at 17 degrees a mm (4.72 rounded).
    for (const f64 degrees : {18.0, 17.0}) {
        const std::vector<TVectorRecord> circle = TbtCircle(100, 720);
        const f64 k = TwistRate(circle, degrees * kTbtPi / 180, closed);
        EXPECT_TRUE(closed);
        f64 length = 0;
        for (std::size_t i = 1; i < circle.size(); ++i)
            length += std::hypot(f64(circle[i].x) - circle[i - 1].x, f64(circle[i].y) - circle[i - 1].y);
        EXPECT_NEAR(k * length, 2 * kTbtPi * 5, 1e-9) << degrees;
        TwistStations(circle, k, 0.2f, kBandClosedStart, s);
        EXPECT_NEAR(s.back().angle, 2 * kTbtPi * 5, 1e-3) << degrees;
    }
    // A closed contour without length is not followed.
    const std::vector<TVectorRecord> dot = {test::Rec(11, 5, 5), test::Rec(10, 5, 5), test::Rec(10, 5, 5)};
    EXPECT_EQ(TwistRate(dot, rate, closed), 0.0);
    EXPECT_TRUE(closed);
}

TEST_F(TwistedBandTest, SegmentsAreCutByTheResolution) {
    const std::vector<TVectorRecord> mm = {test::Rec(11, 0, 0), test::Rec(10, 1, 0)};
    std::vector<TBandStation> s;
    // 1 mm at 0.2: trunc(5) + 1 = 6 pieces of 1/6 mm after the start.
    TwistStations(mm, 0, 0.2f, kBandOpenStart, s);
    ASSERT_EQ(s.size(), 7u);
    for (std::size_t i = 1; i < s.size(); ++i) {
        EXPECT_EQ(s[i].kind, kBandAlong);
        EXPECT_NEAR(s[i].x - s[i - 1].x, 1.0 / 6, 1e-6);
    }
    // A resolution of 0 or below, or not a number, is kept within 0.01..1.
    const std::pair<f32, std::size_t> clamped[] = {{0.0f, 102}, {-3.0f, 102}, {NAN, 2}, {5.0f, 2}, {0.5f, 4}};
    for (const auto& [res, stations] : clamped) {
        TwistStations(mm, 0, res, kBandOpenStart, s);
        EXPECT_EQ(s.size(), stations) << res;
    }
    // Beyond 200000 stations the list grows: 2100 mm at 0.01.
    const std::vector<TVectorRecord> longLine = {test::Rec(11, 0, 0), test::Rec(10, 2100, 0)};
    TwistStations(longLine, 0, 0.01f, kBandOpenStart, s);
    EXPECT_GT(s.size(), 200000u);
    EXPECT_NEAR(s.back().x, 2100.0f, 1e-2);
    // A segment far off any grid needs more than the ceiling: refused.
    EXPECT_FALSE(TwistStations({test::Rec(11, 0, 0), test::Rec(10, 3e38f, 0)}, 0, 0.01f, kBandOpenStart, s));
    EXPECT_TRUE(s.empty());
}

TEST_F(TwistedBandTest, TheNormalKeepsItsRuleAtEveryKindOfStation) {
    auto st = [](f32 x, f32 y) { return TBandStation{kBandAlong, x, y, 0, 0}; };
    struct Case {
        const char* name;
        std::vector<TBandStation> stations;
        std::size_t i;
        bool closed;
        f64 nx, ny;
    };
    const Case cases[] = {
        {"start of a line", {st(0, 0), st(1, 0), st(2, 0)}, 0, false, 0, 1},
        {"end of a line", {st(0, 0), st(1, 0), st(2, 0)}, 2, false, 0, 1},
        // A corner: the mean of the two normals, not normalised again.
        {"corner", {st(0, 0), st(1, 0), st(1, 1)}, 1, false, -0.5, 0.5},
        {"dead end", {st(0, 0), st(0, 0)}, 1, false, -0.1, 0.1},
        {"short outgoing after a usable one", {st(0, 0), st(1, 0), st(1, 0)}, 1, false, -0.1, 0.1},
        {"short both ways", {st(0, 0), st(0, 0), st(0, 0)}, 1, false, 0, 0},
        // Closed: the first station's incoming segment comes from the
        // second-to-last station.
        {"closed start", {st(0, 0), st(1, 0), st(1, 1), st(0, 0)}, 0, true, 0.5 / std::sqrt(2.0),
         0.5 - 0.5 / std::sqrt(2.0)},
    };
    for (const Case& c : cases) {
        f64 nx = 9, ny = 9;
        StationNormal(c.stations, c.i, c.closed, nx, ny);
        EXPECT_NEAR(nx, c.nx, 1e-6) << c.name;
        EXPECT_NEAR(ny, c.ny, 1e-6) << c.name;
    }
}

TEST_F(TwistedBandTest, AFlattenedRectangleTwistsAlongALineAsTheShapelyModelSays) {
    // Form 0 at FactorX 2, FactorY 0.5: the square becomes 4 x 1.
    std::vector<TVectorRecord> outline = PatternFormOutline(0, 0, 0, 1, 1);
    ScaleFormOutline(outline, 2, 0.5f);
    f32 maxX = 0, maxY = 0;
    for (const TVectorRecord& r : outline) {
        maxX = std::max(maxX, std::fabs(r.x));
        maxY = std::max(maxY, std::fabs(r.y));
    }
    EXPECT_EQ(maxX, 2.0f);
    EXPECT_EQ(maxY, 0.5f);
    WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes({test::Rec(11, 4, 10, -1001), test::Rec(10, 14, 10)}));
    TTwistedBandParams p;
    p.factorX = 2;
    p.factorY = 0.5f;
    const std::vector<i16> got = Layer(p);
    EXPECT_EQ(CamError, 0);
    const std::string raw = RunPath("band.raw");
    WriteAll(raw, std::string(reinterpret_cast<const char*>(got.data()), got.size() * 2));
    EXPECT_TRUE(test::RunReliefOracle("../../relief_tools/oracles/twisted_band.py",
                                      raw + " 40 40 0.5 0.01 4 14 10 2 0.5 18"));
    // The target height: 0.009 leaves the heights, 1.5 puts the top there.
    p.targetHeight = 0.009f;
    EXPECT_EQ(Layer(p), got);
    p.targetHeight = 1.5f;
    const std::vector<i16> scaled = Layer(p);
    EXPECT_EQ(*std::max_element(scaled.begin(), scaled.end()), 150);
}

TEST_F(TwistedBandTest, LimitsEndWithAMessageOrNothingBuilt) {
    std::vector<TVectorRecord> outline = PatternFormOutline(17, 0, 0, 1, 1);
    const std::vector<TVectorRecord> line = {test::Rec(11, 4, 10), test::Rec(10, 14, 10)};
    // More than 200 outline points: refused with the text, nothing written.
    std::vector<TVectorRecord> many;
    for (i32 k = 0; k <= kBandRingLimit; ++k) many.push_back(test::Rec(k == 0 ? 11 : 10, f32(k % 7), f32(k % 3)));
    test::BoxRecorder boxes;
    CamError = 0;
    EXPECT_EQ(BuildTwistedBandFaces(line, many, 0.3, 0.2f, "VekAR2.TMP"), 0);
    EXPECT_EQ(CamError, 1);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find(MessageText(kMsgBandTooManyPoints, -39)), std::string::npos);
    // A path of one record: CamError 1, no face.
    CamError = 0;
    EXPECT_EQ(BuildTwistedBandFaces({test::Rec(11, 4, 10)}, outline, 0.3, 0.2f, "VekAR2.TMP"), 0);
    EXPECT_EQ(CamError, 1);
    // A closed contour without length is skipped; the line beside it
    // still gets its faces.
    CamError = 0;
    std::vector<TVectorRecord> path = {test::Rec(11, 2, 2), test::Rec(10, 2, 2), test::Rec(10, 2, 2)};
    path.insert(path.end(), line.begin(), line.end());
    const i64 faces = BuildTwistedBandFaces(path, outline, 0.3, 0.2f, "VekAR2.TMP");
    EXPECT_EQ(CamError, 0);
    EXPECT_EQ(faces, i64(51 * (outline.size() - 1)));
    EXPECT_EQ(Exists(RunPath("VekAR2.TMP")) ? ReadAll(RunPath("VekAR2.TMP")).size() : 0u,
              std::size_t(faces) * kFaceRecords * sizeof(TVectorRecord));
}

TEST_F(TwistedBandTest, PointsAloneAreRefusedAndGoBackToThePool) {
    // Two point objects: refused with 1289 before the menu, nothing stored.
    const std::vector<TVectorRecord> points = {test::Rec(11, 5, 5), test::Rec(12, 5, 5), test::Rec(11, 9, 9),
                                               test::Rec(12, 9, 9)};
    WriteAll(RunPath("VekArZw.TMP"), test::RecordBytes(points));
    const std::string before = Relief();
    test::BoxRecorder boxes;
    ReliefToolTwistedBand(1);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find(MessageText(1289, -39)), std::string::npos);
    EXPECT_EQ(Store(), "");
    EXPECT_EQ(Relief(), before);
    EXPECT_EQ(test::RecordsOf(ReadAll(RunPath("VekArZw.TMP"))).size(), points.size());
}

TEST_F(TwistedBandTest, TheChooserShowsThePicturesOfTheForms) {
    const std::pair<i32, const char*> pictures[] = {{0, "FUP041.GIF"}, {1, "FUP006.GIF"}, {17, "FUP022.GIF"}};
    for (const auto& [form, name] : pictures) EXPECT_EQ(BandFormPicture(form), name);
}

}  // namespace
}  // namespace quor
