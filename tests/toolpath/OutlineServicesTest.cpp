// The outline entries over the correction core and the pocket passes: the
// outline of a contour lies at the distance all round it, the clearing
// entries add passes inside that outline and nothing outside it, distances
// below the limits leave the files alone, and the crossing check tells a
// looped contour from a clean one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/base/CamState.h"
#include "PathRecordFiles.h"
#include "support/Fixture.h"
#include "toolpath/OutlineServices.h"
#include "toolpath/PathParams.h"

namespace quor::test {
namespace {

using OutlineServicesRecords = std::vector<TVectorRecord>;
constexpr f32 kOutlineServicesTestPi = 3.14159265f;

OutlineServicesRecords OutlineServicesPolyline(const std::vector<std::pair<f32, f32>>& pts) {
    OutlineServicesRecords r;
    for (std::size_t i = 0; i < pts.size(); ++i)
        r.push_back(TVectorRecord{u8(i == 0 ? 11 : 10), pts[i].first, pts[i].second, 0.0f});
    return r;
}

// A closed square of side 10 (the correction takes closed contours only).
const OutlineServicesRecords kOutlineServicesStroke =
    OutlineServicesPolyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});

double OutlineServicesSegmentDistance(double px, double py, const TVectorRecord& a, const TVectorRecord& b) {
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / l2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

double OutlineServicesStrokeDistance(const TVectorRecord& p) {
    double d = 1e9;
    for (std::size_t i = 1; i < kOutlineServicesStroke.size(); ++i)
        d = std::min(d, OutlineServicesSegmentDistance(p.x, p.y, kOutlineServicesStroke[i - 1], kOutlineServicesStroke[i]));
    return d;
}

struct OutlineServicesSpread {
    double lo = 1e9, hi = 0.0;
    int points = 0;
};

OutlineServicesSpread OutlineServicesDistances(const OutlineServicesRecords& recs) {
    OutlineServicesSpread s;
    for (const TVectorRecord& r : recs) {
        if (r.kind != 10 && r.kind != 11 && r.kind != 12) continue;
        const double d = OutlineServicesStrokeDistance(r);
        s.lo = std::min(s.lo, d);
        s.hi = std::max(s.hi, d);
        ++s.points;
    }
    return s;
}

class OutlineServicesTest : public RunDirTest {};

TEST_F(OutlineServicesTest, OffsetOutlineReplacesTheSelectionByTheOutline) {
    WriteRecordFile(RunPath("VekAR1.TMP"), kOutlineServicesStroke);
    CamError = 0;
    OffsetOutline(0, 0.5f, kOutlineServicesTestPi);
    ASSERT_EQ(CamError, 0);
    const OutlineServicesRecords out = ReadRecordFile(RunPath("VekAR1.TMP"));
    const OutlineServicesSpread s = OutlineServicesDistances(out);
    ASSERT_GE(s.points, 5);
    EXPECT_NEAR(s.lo, 0.5, 0.01);
    EXPECT_NEAR(s.hi, 0.5, 0.01);
    EXPECT_EQ(CountKind(out, 11), 1);

    // Below the smallest distance nothing changes.
    WriteRecordFile(RunPath("VekAR1.TMP"), kOutlineServicesStroke);
    OffsetOutline(0, 0.0005f, kOutlineServicesTestPi);
    EXPECT_EQ(BytesOfRecords(ReadRecordFile(RunPath("VekAR1.TMP"))), BytesOfRecords(kOutlineServicesStroke));
}

// Both clearing entries: the outline first (at the distance), then passes
// inside it; no pass outside the outline. A pass width of
// 0.01 or less gives the outline alone, a distance below 0.01 nothing.
TEST_F(OutlineServicesTest, ClearingEntriesFillTheOutline) {
    using Entry = void (*)(const std::string&, const std::string&, const TPathParams&, f32, f32, f32);
    const struct {
        const char* name;
        Entry entry;
    } entries[] = {{"parallel", OutlineAndClearParallel}, {"stepwise", OutlineAndClearStepwise}};
    const TPathParams params = ReadPathParams();
    for (const auto& e : entries) {
        SCOPED_TRACE(e.name);
        WriteRecordFile(RunPath("STROKE.TMP"), kOutlineServicesStroke);
        WriteRecordFile(RunPath("OUT.TMP"), {});
        CamError = 0;
        e.entry("STROKE.TMP", "OUT.TMP", params, 13.0f, 0.0f, 0.5f);
        ASSERT_EQ(CamError, 0);
        const OutlineServicesRecords ring = ReadRecordFile(RunPath("OUT.TMP"));
        const OutlineServicesSpread r = OutlineServicesDistances(ring);
        EXPECT_NEAR(r.lo, 0.5, 0.01);
        EXPECT_NEAR(r.hi, 0.5, 0.01);

        WriteRecordFile(RunPath("OUT.TMP"), {});
        e.entry("STROKE.TMP", "OUT.TMP", params, 13.0f, 0.15f, 0.5f);
        ASSERT_EQ(CamError, 0);
        const OutlineServicesRecords filled = ReadRecordFile(RunPath("OUT.TMP"));
        ASSERT_GT(filled.size(), ring.size());
        // The outline leads the output unchanged.
        EXPECT_EQ(BytesOfRecords(OutlineServicesRecords(filled.begin(), filled.begin() + long(ring.size()))), BytesOfRecords(ring));
        // Every pass inside the outline's box, some of them well away from
        // the contour: the inside was cleared.
        const OutlineServicesSpread f = OutlineServicesDistances(filled);
        EXPECT_GT(f.hi, 1.0);
        for (const TVectorRecord& rec : filled) {
            if (rec.kind != 10 && rec.kind != 11) continue;
            EXPECT_TRUE(rec.x >= -0.51f && rec.x <= 10.51f && rec.y >= -0.51f && rec.y <= 10.51f)
                << rec.x << " " << rec.y;
        }
        EXPECT_GT(CountKind(filled, 11), CountKind(ring, 11));

        const OutlineServicesRecords before = {TVectorRecord{11, 1, 1, 0}};
        WriteRecordFile(RunPath("OUT.TMP"), before);
        e.entry("STROKE.TMP", "OUT.TMP", params, 13.0f, 0.15f, 0.005f);
        EXPECT_EQ(CamError, 0);
        EXPECT_EQ(BytesOfRecords(ReadRecordFile(RunPath("OUT.TMP"))), BytesOfRecords(before));
    }
}

TEST_F(OutlineServicesTest, CrossingsRemainAfterOptimisingOnlyForLoops) {
    const struct {
        const char* name;
        OutlineServicesRecords contour;
        bool crosses;
    } cases[] = {
        {"square", OutlineServicesPolyline({{0, 0}, {5, 0}, {5, 5}, {0, 5}, {0, 0}}), false},
        {"bow tie", OutlineServicesPolyline({{0, 0}, {5, 5}, {5, 0}, {0, 5}, {0, 0}}), true},
    };
    for (const auto& c : cases) {
        WriteRecordFile(RunPath("LOOP.TMP"), c.contour);
        EXPECT_EQ(CrossingsAfterOptimising("LOOP.TMP", 0.5f), c.crosses) << c.name;
    }
}

}  // namespace
}  // namespace quor::test
