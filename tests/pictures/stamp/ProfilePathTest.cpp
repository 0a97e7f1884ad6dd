// The profile 3D path: profile points past the end, the rounded level's
// shape (refused outside (0, 1]), the offsets method on profiles that are
// positive only or negative only (which once never ended), a maximum width
// below the tolerance floor, and the island order that takes nested
// contours with their outer one.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "pictures/stamp/ProfilePathCommand.h"
#include "pictures/stamp/StampTestSupport.h"
#include "support/Fixture.h"
#include "support/Recorders.h"
#include "toolpath/CorrFiles.h"

namespace quor::test {
namespace {

std::vector<TVectorRecord> Profile(const std::vector<std::pair<f32, f32>>& pts) {
    std::vector<TVectorRecord> v;
    for (std::size_t i = 0; i < pts.size(); ++i) v.push_back(MakeRecord(i == 0 ? 11 : 10, pts[i].first, pts[i].second));
    return v;
}

class ProfilePath : public RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        CamError = 0;
        CorrIoState = 0;
        std::vector<TVectorRecord> square;
        AddPolygon(square, {{0, 0}, {20, 0}, {20, 20}, {0, 20}});
        PutStampRecords(RunPath("VekAR1.TMP"), square);
    }
    TProfileJob Job(const std::vector<std::pair<f32, f32>>& pts, i32 method, f32 maxWidth) {
        TProfileJob job;
        job.settings = StampPathParams();
        job.settings.value38 = method;
        job.settings.value42 = maxWidth;
        job.profile = Profile(pts);
        job.shape = 0.8f;
        job.result = WLayerTmpName(11);
        return job;
    }
    std::vector<TVectorRecord> Result() { return PointRecordsOf(GetStampRecords(RunPath("WLayer11.TMP"))); }
};

TEST(ProfilePoints, PastTheEndReadsTheLastPoint) {
    const std::vector<TVectorRecord> p = Profile({{0, 0}, {0.5f, 0.2f}, {0.5f, 0.4f}, {2, 1}});
    TProfileStep s = ProfilePointAt(p, 1);
    EXPECT_FLOAT_EQ(s.step, 0.5f);
    EXPECT_FLOAT_EQ(s.depth, 0.2f);
    s = ProfilePointAt(p, 2);
    EXPECT_FLOAT_EQ(s.step, 0.0001f);  // no step: the floor
    s = ProfilePointAt(p, 9);
    EXPECT_FLOAT_EQ(s.offset, 2.0f);
    EXPECT_FLOAT_EQ(s.depth, 1.0f);
    s = ProfilePointAt({}, 1);
    EXPECT_FLOAT_EQ(s.offset, 0.0f);
}

TEST(RoundedEdge, ShapeOutsideZeroToOneIsRefused) {
    f32 d = -1;
    for (f32 k : {0.0f, -0.5f, 1.5f, std::nanf("")}) EXPECT_FALSE(RoundedDepth(k, 2.0f, 1.0f, d)) << k;
    for (f32 k : {0.2f, 0.7f, 1.0f}) {
        ASSERT_TRUE(RoundedDepth(k, 2.0f, 1.0f, d));
        EXPECT_NEAR(d, 2.0f, 1e-5) << k;  // u = 1 reaches the depth
        ASSERT_TRUE(RoundedDepth(k, 2.0f, 0.0f, d));
        EXPECT_NEAR(d, 0.0f, 1e-6);
        f32 half = 0;
        ASSERT_TRUE(RoundedDepth(k, 2.0f, 0.5f, half));
        EXPECT_GT(half, 0.0f);
        EXPECT_LT(half, 1.0f + 1e-5f);  // a rounded edge lies below the chord
    }
    // Pieces start and end where u crosses 0; the level filter keeps what
    // lies at or below z0.
    const std::vector<TVectorRecord> extracted = {MakeRecord(11, 0, 0, -1), MakeRecord(10, 1, 0, 1),
                                                  MakeRecord(10, 2, 0, 1), MakeRecord(10, 3, 0, -1)};
    const std::vector<TVectorRecord> all = RoundedLevelRecords(extracted, 1.0f, 2.0f, 0.0f, 1.0f);
    ASSERT_GE(all.size(), 4u);
    EXPECT_EQ(all[0].kind, 11);
    EXPECT_NEAR(all[0].x, 0.5f, 1e-5);
    for (const TVectorRecord& r : all) EXPECT_GE(f32(r.value), 0.0f);
    const std::vector<TVectorRecord> deep = RoundedLevelRecords(extracted, 1.0f, 2.0f, 1.5f, 1.0f);
    for (const TVectorRecord& r : deep)
        if (r.kind == 12) {
            EXPECT_GE(f32(r.value), 1.5f - 1e-5f);
        }
}

TEST_F(ProfilePath, RoundedLevelRefusesAFlatFlankWithoutWriting) {
    BoxRecorder boxes;
    RoundedLevel("VekAR1.TMP", "VekAR4.TMP", 0.0f, 1.0f, 0.0f, 1.0f, 0.5f, 0.6f, StampPathParams());
    EXPECT_EQ(CamError, 1);
    EXPECT_FALSE(Exists(RunPath("VekAR4.TMP")));
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find(MessageText(3240, -39)), std::string::npos);
}

// A profile of negative offsets only used to keep the outer loop reading
// its last point for ever; it ends at the last point now.
TEST_F(ProfilePath, OffsetsEndAtTheProfilesLastPoint) {
    TProfileJob job = Job({{-1.5f, 0}, {-1.0f, 0.3f}, {-0.5f, 0.6f}, {-0.2f, 0.8f}}, 2, 1.0f);
    ProfileOffsets("VekAR1.TMP", job);
    EXPECT_LE(CamError, 1);
    EXPECT_GE(job.levelsWritten, 1);
    for (const TVectorRecord& r : Result()) {
        // Offsets of the outer part lie outside the square.
        const bool inside = r.x > 0.05f && r.x < 19.95f && r.y > 0.05f && r.y < 19.95f;
        EXPECT_FALSE(inside) << r.x << " " << r.y;
    }
}

TEST_F(ProfilePath, PositiveProfilesSkipTheOuterPart) {
    TProfileJob job = Job({{0, 0}, {0.5f, 0.3f}, {1.0f, 0.6f}, {1.5f, 0.8f}}, 2, 2.0f);
    ProfileOffsets("VekAR1.TMP", job);
    EXPECT_LE(CamError, 1);
    const std::vector<TVectorRecord> r = Result();
    ASSERT_FALSE(r.empty());
    for (const TVectorRecord& p : r) {
        EXPECT_GE(f32(p.x), -0.01f);
        EXPECT_LE(f32(p.x), 20.01f);
        EXPECT_GE(f32(p.y), -0.01f);
        EXPECT_LE(f32(p.y), 20.01f);
    }
}

TEST_F(ProfilePath, AMaximumWidthBelowTheFloorGivesNoPath) {
    for (i32 method : {2, 3}) {
        CreateEmptyFile(WLayerTmpName(11));
        TProfileJob job = Job({{0, 0}, {0.5f, 0.3f}, {1.0f, 0.6f}}, method, 0.005f);
        ConvertByProfile("VekAR1.TMP", job);
        EXPECT_TRUE(Result().empty()) << method;
        EXPECT_EQ(job.levelsWritten, 0) << method;
    }
}

TEST_F(ProfilePath, RoundedProfileWritesRisingLevels) {
    TProfileJob job = Job({{0, 0}, {0.3f, 0.3f}, {0.6f, 0.6f}, {0.9f, 0.9f}}, 3, 1.0f);
    PutStampRecords(RunPath("VekAR12.TMP"), job.profile);
    RoundedProfile("VekAR1.TMP", job);
    EXPECT_LE(CamError, 1);
    EXPECT_GE(job.levelsWritten, 1);
}

// More contours than the contour table holds are converted in one go, and
// the session log says so.
TEST_F(ProfilePath, TooManyIslandsAreConvertedInOneGo) {
    std::vector<TVectorRecord> many;
    many.reserve(4 * (kProfileMaxContours + 1));
    for (i32 k = 0; k <= kProfileMaxContours; ++k) {
        const f32 x = f32(k % 256) * 2.0f, y = f32(k / 256) * 2.0f;
        AddPolygon(many, {{x, y}, {x + 1, y}, {x + 1, y + 1}});
    }
    PutStampRecords(RunPath("VekAR1.TMP"), many);
    TProfileJob job = Job({{0, 0}, {0.5f, 0.3f}}, 2, 0.005f);
    ConvertIslands(job);
    EXPECT_NE(ReadAll(RunPath("MENUREC.TXT")).find("converted in one go"), std::string::npos);
}

TEST(ProfileIslands, NestedContoursGoWithTheirOuterOne) {
    std::vector<TVectorRecord> recs;
    AddPolygon(recs, {{30, 0}, {40, 0}, {40, 10}, {30, 10}});  // 0: apart, lower right
    AddPolygon(recs, {{0, 0}, {20, 0}, {20, 20}, {0, 20}});    // 1: outer
    AddPolygon(recs, {{50, 30}, {55, 30}, {55, 35}});          // 2: apart, top right
    AddPolygon(recs, {{5, 5}, {10, 5}, {10, 10}, {5, 10}});    // 3: inside 1
    const std::vector<std::vector<i32>> islands = IslandOrder(recs);
    ASSERT_EQ(islands.size(), 3u);
    std::vector<i32> withOuter;
    for (const auto& island : islands)
        if (island.front() == 1) withOuter = island;
    EXPECT_EQ(withOuter, (std::vector<i32>{1, 3}));
    EXPECT_EQ(islands.front().front(), 2);  // the scan starts at the top
}

}  // namespace
}  // namespace quor::test
