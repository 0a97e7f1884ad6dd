// Sharp corners of depth paths and the start points of closed contours.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PathRecordFiles.h"
#include "foundation/base/CamState.h"
#include "support/Fixture.h"
#include "toolpath/EngravingCorners.h"

namespace quor::test {
namespace {

using Recs = std::vector<TVectorRecord>;

TCorrectionToolRow CornerRow(f32 depth, f32 angle, f32 width = 1.0f) {
    TCorrectionToolRow r = EmptyCorrectionToolRow();
    r.slot = 1;
    r.colour = 5;
    r.FEt = depth;
    r.FWi = angle;
    r.FrS = 0.1f;
    r.effectiveWidth = width;
    return r;
}

// The closed square of side 10 at depth z, counter-clockwise: every corner
// turns left.
Recs CornerDepthSquare(f32 z) {
    return {{11, 0, 0, z}, {12, 10, 0, z}, {12, 10, 10, z}, {12, 0, 10, z}, {12, 0, 0, z}};
}

class EngravingCorners : public RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        CamError = 0;
        in_ = RunPath("corner-in.tmp");
        out_ = RunPath("corner-out.tmp");
        WriteRecordFile(out_, {{7, 0, 0, 0}});
    }
    Recs Sharpen(const Recs& input, u8 side, const TCorrectionToolRow& row) {
        WriteRecordFile(in_, input);
        SharpenDepthCorners(in_, out_, side, row);
        Recs r = ReadRecordFile(out_);
        EXPECT_FALSE(r.empty());
        if (!r.empty()) r.erase(r.begin());  // the record that was there
        return r;
    }
    std::string in_, out_;
};

// Each left corner of the square gains the surface point where the two cut
// edges of the 30-degree cone meet, on the outer side: the corner moved
// outwards by tan(30) along both edge normals, and the corner again.
TEST_F(EngravingCorners, SquareCornersGainTheSurfacePointOfTheCone) {
    const Recs out = Sharpen(CornerDepthSquare(1.0f), 0, CornerRow(1.0f, 30.0f));
    ASSERT_EQ(out.size(), 13u);
    const f64 t = std::tan(30.0 * 3.14159265358979323846 / 180.0);
    // Corner, outward directions (right of travel on the two edges).
    const struct {
        f64 x, y, ox, oy;
    } corners[4] = {{10, 0, 1, -1}, {10, 10, 1, 1}, {0, 10, -1, 1}, {0, 0, -1, -1}};
    EXPECT_EQ(out[0].kind, 11);
    for (int c = 0; c < 4; ++c) {
        const TVectorRecord& b = out[std::size_t(1 + 3 * c)];
        const TVectorRecord& x = out[std::size_t(2 + 3 * c)];
        const TVectorRecord& back = out[std::size_t(3 + 3 * c)];
        EXPECT_EQ(b.kind, 12) << c;
        EXPECT_FLOAT_EQ(+b.x, f32(corners[c].x)) << c;
        EXPECT_FLOAT_EQ(+b.value, 1.0f) << c;
        EXPECT_EQ(x.kind, 12) << c;
        EXPECT_NEAR(+x.x, corners[c].x + t * corners[c].ox, 1e-5) << c;
        EXPECT_NEAR(+x.y, corners[c].y + t * corners[c].oy, 1e-5) << c;
        EXPECT_EQ(+x.value, 0.0f) << c;
        EXPECT_FLOAT_EQ(+back.x, +b.x) << c;
        EXPECT_FLOAT_EQ(+back.y, +b.y) << c;
        EXPECT_FLOAT_EQ(+back.value, 1.0f) << c;
    }
    // The other side: no corner turns that way, the path is copied.
    WriteRecordFile(out_, {{7, 0, 0, 0}});
    const Recs same = Sharpen(CornerDepthSquare(1.0f), 1, CornerRow(1.0f, 30.0f));
    EXPECT_EQ(BytesOfRecords(same), BytesOfRecords(CornerDepthSquare(1.0f)));
}

TEST_F(EngravingCorners, GentleOrShallowCornersAndLineRecordsStay) {
    const f64 a = 30.0 * 3.14159265358979323846 / 180.0;
    const Recs gentle = {{11, 0, 0, 1}, {12, 10, 0, 1}, {12, f32(10 + 10 * std::cos(a)), f32(10 * std::sin(a)), 1}};
    EXPECT_EQ(BytesOfRecords(Sharpen(gentle, 0, CornerRow(1.0f, 30.0f))), BytesOfRecords(gentle));
    const Recs shallow = CornerDepthSquare(0.005f);
    WriteRecordFile(out_, {{7, 0, 0, 0}});
    EXPECT_EQ(BytesOfRecords(Sharpen(shallow, 0, CornerRow(1.0f, 30.0f))), BytesOfRecords(shallow));
    // Line records take the row's depth; an open path keeps its last point.
    WriteRecordFile(out_, {{7, 0, 0, 0}});
    const Recs lines = Sharpen({{11, 0, 0, 0}, {10, 10, 0, 0}, {10, 10, 10, 0}}, 0, CornerRow(0.5f, 30.0f));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines.back().kind, 10);
    EXPECT_FLOAT_EQ(+lines.back().y, 10.0f);
    EXPECT_FLOAT_EQ(+lines.back().value, 0.5f);
}

TEST_F(EngravingCorners, ToolsTooSmallSetError54AndWriteNothing) {
    const TCorrectionToolRow bad[] = {CornerRow(0.005f, 30.0f), CornerRow(1.0f, 0.5f), CornerRow(1.0f, 30.0f, 0.0f),
                                      CornerRow(std::nanf(""), 30.0f)};
    for (const TCorrectionToolRow& row : bad) {
        CamError = 0;
        WriteRecordFile(out_, {{7, 0, 0, 0}});
        EXPECT_TRUE(Sharpen(CornerDepthSquare(1.0f), 0, row).empty());
        EXPECT_EQ(CamError, kCamErrorSharpenTool);
    }
    CamError = 0;
}

// A triangle whose sharpest left corner is vertex 2.
Recs Triangle() { return {{11, 0, 2, 0}, {10, 0, 0, 0}, {10, 10, 0, 0}, {10, 0, 2, 0}}; }

TEST_F(EngravingCorners, ContourStartsAtTheSharpestCornerOrTheLongestSegment) {
    const std::string f = RunPath("starts.tmp");
    const Recs shortOne = {{11, 20, 20, 0}, {10, 21, 20, 0}, {10, 20, 20, 0}};
    const struct {
        const char* name;
        u8 turn;
        i16 mode;
        Recs want;
    } cases[] = {
        {"sharpest left corner", 1, 2, {{11, 10, 0, 0}, {10, 0, 2, 0}, {10, 0, 0, 0}, {10, 10, 0, 0}}},
        {"turns against the flag keep vertex 0", 0, 2, Triangle()},
        {"longest segment", 1, 3, {{11, 5, 1, 0}, {10, 0, 2, 0}, {10, 0, 0, 0}, {10, 10, 0, 0}, {10, 5, 1, 0}}},
        {"mode 1 leaves the file", 1, 1, Triangle()},
    };
    for (const auto& c : cases) {
        // A short contour before and after: written as they are.
        const Recs tri = Triangle();
        Recs file = shortOne;
        file.insert(file.end(), tri.begin(), tri.end());
        file.insert(file.end(), shortOne.begin(), shortOne.end());
        WriteRecordFile(f, file);
        ChooseContourStarts(f, c.turn, c.mode, -1);
        Recs want = shortOne;
        want.insert(want.end(), c.want.begin(), c.want.end());
        want.insert(want.end(), shortOne.begin(), shortOne.end());
        EXPECT_EQ(BytesOfRecords(ReadRecordFile(f)), BytesOfRecords(want)) << c.name;
    }
}

}  // namespace
}  // namespace quor::test
