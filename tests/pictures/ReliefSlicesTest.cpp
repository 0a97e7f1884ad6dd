// A relief cut into the scan raster and traced: a hemisphere sliced at three
// heights gives discs of the section radius within one grid step, the
// slice value's limits, an unreadable relief; and traced contours copied
// as tagged pass records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "drawing/ScanRaster.h"
#include "foundation/base/CamState.h"
#include "foundation/settings/ParamStore.h"
#include "pictures/ScanTestSupport.h"
#include "pictures/scan/ContourTracers.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefSlices.h"
#include "relief/ReliefTestFiles.h"
#include "support/Fixture.h"

namespace quor::test {
namespace {

class ReliefSlices : public RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        CamError = 0;
        ReliefIoState = 0;
    }
};

TEST_F(ReliefSlices, AHemisphereSlicesIntoDiscsOfTheSectionRadius) {
    // Radius 20 mm on a 0.5 mm grid, heights in steps of 0.01 mm, z0 1 mm.
    ReliefSpec s;
    s.rows = s.columns = 101;
    s.dx = s.dy = 0.5f;
    s.dz = 0.01f;
    s.x0 = 10;
    s.y0 = -5;
    s.z0 = 1;
    s.zmin = 0;
    s.zmax = 2000;
    const f64 R = 20, cx = s.x0 + 25, cy = s.y0 + 25;
    std::vector<i16> h;
    for (i32 j = 0; j < s.rows; ++j)
        for (i32 i = 0; i < s.columns; ++i) {
            const f64 x = s.x0 + i * s.dx, y = s.y0 + (s.rows - 1 - j) * s.dy;
            const f64 r2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            h.push_back(i16(r2 < R * R ? std::lround(std::sqrt(R * R - r2) / s.dz) : 0));
        }
    WriteAll(RunPath("HEMI.TMR"), ReliefFileBytes(s, h));
    for (const f64 z : {5.0, 12.0, 18.0}) {
        SCOPED_TRACE(z);
        // Absolute: the level is minus z0 + z.
        ASSERT_EQ(SliceReliefToBitmap(RunPath("HEMI.TMR"), RunPath("Scan0.TMP"), true, f32(-(s.z0 + z))), 1);
        EXPECT_EQ(ScanWidth, 104);
        EXPECT_EQ(ScanHeight, 103);
        ScanQuality = 2;
        ScanMethod = 2;
        TraceScanContours(0, 0, false, s.dx, s.dy, s.x0 - s.dx, s.y0 - 2 * s.dy, RunPath("slice.vec"));
        ASSERT_EQ(CamError, 0);
        const auto r = ReadVectorRecords(RunPath("slice.vec"));
        ASSERT_EQ(CountKind(r, 11), 1);
        const f64 area = std::fabs(ContourAreas(r)[0]);
        EXPECT_NEAR(std::sqrt(area / M_PI), std::sqrt(R * R - z * z), s.dx);
        f64 x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
        for (const TVectorRecord& v : r) {
            x0 = std::min<f64>(x0, v.x), x1 = std::max<f64>(x1, v.x);
            y0 = std::min<f64>(y0, v.y), y1 = std::max<f64>(y1, v.y);
        }
        EXPECT_NEAR((x0 + x1) / 2, cx, s.dx / 2);
        EXPECT_NEAR((y0 + y1) / 2, cy, s.dx / 2);
        // Relative to the top: the depth below it.
        ASSERT_EQ(SliceReliefToBitmap(RunPath("HEMI.TMR"), RunPath("rel.TMP"), false, f32(20 - z)), 1);
        EXPECT_TRUE(ReadAll(RunPath("rel.TMP")) == ReadAll(RunPath("Scan0.TMP")));
    }
    // Below the lowest slice value (zmin + 2) the slice stays at it: the flat
    // ground (values 0) is never set; above zmax the slice is zmax.
    ASSERT_EQ(SliceReliefToBitmap(RunPath("HEMI.TMR"), RunPath("Scan0.TMP"), true, f32(-(s.z0 - 50))), 1);
    const std::string low = ReadAll(RunPath("Scan0.TMP"));
    EXPECT_TRUE(ScanBit(low, 104, 51, 51));
    EXPECT_FALSE(ScanBit(low, 104, 2, 2));
    ASSERT_EQ(SliceReliefToBitmap(RunPath("HEMI.TMR"), RunPath("Scan0.TMP"), true, f32(-(s.z0 + 99))), 1);
    const std::string top = ReadAll(RunPath("Scan0.TMP"));
    int set = 0;
    for (i32 y = 0; y < 103; ++y)
        for (i32 x = 0; x < 104; ++x) set += ScanBit(top, 104, x, y);
    EXPECT_EQ(set, 1);
    // A missing relief: -1 and nothing written.
    EXPECT_EQ(SliceReliefToBitmap(RunPath("NONE.TMR"), RunPath("none.TMP"), true, -3), -1);
    EXPECT_FALSE(Exists(RunPath("none.TMP")));
}

TEST_F(ReliefSlices, ContoursBecomeTaggedPassRecords) {
    const std::vector<TVectorRecord> src = {
        {11, 1, 2, 0}, {10, 3, 2, 0}, {10, 3, 4, 0}, {18, 9, 9, 0}, {12, 5, 5, 7}, {11, 6, 6, 0}, {10, 7, 6, 0},
    };
    std::string bytes(src.size() * sizeof(TVectorRecord), '\0');
    std::memcpy(bytes.data(), src.data(), bytes.size());
    WriteAll(RunPath("pass.vec"), bytes);
    ASSERT_TRUE(CopyContoursTagged(RunPath("pass.vec"), RunPath("tagged.vec"), true, 3, -2.5f));
    struct Want {
        u8 kind;
        f32 x, y, value;
    };
    const Want want[] = {{11, 1, 2, 0}, {12, 1, 2, -2.5f}, {12, 3, 2, -2.5f}, {12, 3, 4, -2.5f},
                         {11, 6, 6, 0}, {12, 6, 6, -2.5f}, {12, 7, 6, -2.5f}};
    auto check = [&](const std::vector<TVectorRecord>& got, std::size_t from) {
        for (std::size_t k = 0; k < std::size(want); ++k) {
            const TVectorRecord& g = got[from + k];
            EXPECT_EQ(g.kind, want[k].kind) << k;
            EXPECT_EQ(f32(g.x), want[k].x) << k;
            EXPECT_EQ(f32(g.y), want[k].y) << k;
            EXPECT_EQ(f32(g.value), want[k].value) << k;
        }
    };
    auto got = ReadVectorRecords(RunPath("tagged.vec"));
    ASSERT_EQ(got.size(), std::size(want));
    check(got, 0);
    // Appended to an existing target; more than one block of 500.
    std::string many;
    for (int k = 0; k < 300; ++k) many += bytes;
    WriteAll(RunPath("many.vec"), many);
    ASSERT_TRUE(CopyContoursTagged(RunPath("many.vec"), RunPath("tagged.vec"), false, 3, -2.5f));
    got = ReadVectorRecords(RunPath("tagged.vec"));
    ASSERT_EQ(got.size(), 301 * std::size(want));
    check(got, 300 * std::size(want));
    EXPECT_FALSE(CopyContoursTagged(RunPath("missing.vec"), RunPath("tagged2.vec"), true, 3, 1));
}

}  // namespace
}  // namespace quor::test
