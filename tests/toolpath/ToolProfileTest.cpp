// The side view of a cutter: the outline points for the kinds of tool, the
// placement in a box, the filled outline against PIL's rasterisation of the
// same polygon, and the twenty tool types with the type window.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ToolDefaults.h"
#include "support/Headless.h"
#include "toolpath/ToolProfile.h"
#include "toolpath/ToolProfilePanel.h"
#include "toolpath/ToolTypes.h"
#include "toolpath/ToolTypeWindow.h"
#include "support/OraclePython.h"

namespace quor::test {
namespace {

TToolRecord ProfileTool(f32 snr, f32 frs, f32 fwi, f32 frk, f32 fet) {
    TToolRecord t;
    std::memset(static_cast<void*>(&t), 0, sizeof t);
    InitToolRecord(t, 9);
    t.SnR = snr;
    t.FrS = frs;
    t.FWi = fwi;
    t.FrK = frk;
    t.FEt = fet;
    return t;
}

struct ProfileCase {
    const char* what;
    TToolRecord tool;
    // Number of points on the right half, from the tip to the shaft top; the whole outline has
    // twice as many.
    int half;
    f32 w;
    std::vector<TProfilePoint> leading;  // the first points of the right half
    TProfilePoint flank;                 // the point before the shaft top
};

TEST(ToolProfilePoints, KindsOfTool) {
    // Height at which the drill's flank meets the shaft: the radius grows by 1.5 - 0.05 = 1.45 at
    // 59 degrees from the axis, which gives about 0.87.
    const f64 rise = 1.45 / std::tan(59.0 * M_PI / 180.0);
    // With an angle of 0 the cylinder's flank adds no width, so its point falls on the one before
    // it. The ball has 19 points: the tip, 16 on the arc, the flank and the shaft top.
    const ProfileCase cases[] = {
        {"no shaft", ProfileTool(0, 1, 0, 0, 1), 0, 0, {}, {}},
        {"cylinder: width is Res", ProfileTool(3, 1, 0, 0, 2), 4, 1.0f, {{0, 0}, {1, 0}}, {1, 0}},
        {"drill", ProfileTool(1.5f, 0.05f, 59, 0, 3), 4, 1.5f, {{0, 0}, {0.05f, 0}}, {1.5f, f32(rise)}},
        {"ball cutter", ProfileTool(2, 0, 0, 2, 1), 19, 2.0f,
         {{0, 0}, {f32(2 * std::sin(0.1)), f32(2 - 2 * std::cos(0.1))}}, {2, 2}},
    };
    for (const ProfileCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TToolProfile p = ToolProfilePoints(c.tool);
        ASSERT_EQ(p.half, c.half);
        // Without a shaft there is no outline, and the indexes half - 2 and half - 1 used below
        // would be negative.
        if (c.half == 0) {
            EXPECT_EQ(p.count, 0);
            continue;
        }
        EXPECT_EQ(p.count, 2 * c.half);
        EXPECT_FLOAT_EQ(p.w, c.w);
        for (std::size_t i = 0; i < c.leading.size(); ++i) {
            EXPECT_NEAR(+p.pts[i].x, +c.leading[i].x, 1e-5) << i;
            EXPECT_NEAR(+p.pts[i].y, +c.leading[i].y, 1e-5) << i;
        }
        EXPECT_NEAR(+p.pts[std::size_t(p.half - 2)].x, +c.flank.x, 1e-4);
        EXPECT_NEAR(+p.pts[std::size_t(p.half - 2)].y, +c.flank.y, 1e-4);
        EXPECT_FLOAT_EQ(+p.pts[std::size_t(p.half - 1)].y, 1000.0f);
        // The mirror closes the outline around the axis.
        for (int i = 0; i < p.half; ++i) {
            // Point i and point count - 1 - i share their height and have opposite x. With half 4,
            // point 7 mirrors the tip and point 4 the shaft top, so the tip stands at both ends of
            // the list.
            EXPECT_EQ(+p.pts[std::size_t(p.count - 1 - i)].x, -+p.pts[std::size_t(i)].x);
            EXPECT_EQ(+p.pts[std::size_t(p.count - 1 - i)].y, +p.pts[std::size_t(i)].y);
        }
    }
    // The ball's quarter arc: 15 points between the tip and the end of the
    // sweep, all on the circle.
    const TToolProfile ball = ToolProfilePoints(ProfileTool(2, 0, 0, 2, 1));
    // The circle has radius 2 and its centre at height 2, so it touches the tip at 0. Steps of 0.1
    // radians reach 1.5 at point 15, and point 16 closes the quarter at the full radius.
    for (int i = 1; i <= 16; ++i) {
        const TProfilePoint q = ball.pts[std::size_t(i)];
        EXPECT_NEAR(std::hypot(+q.x, +q.y - 2.0), 2.0, 1e-5) << i;
    }
    EXPECT_NEAR(+ball.pts[16].x, 2.0, 1e-6);
}

TEST(ToolProfilePlacement, SurfaceAndPeckLines) {
    // A plunge depth that fills the drawing height: the surface stops at the
    // top limit, 10 pixels below the box.
    const TProfileScreen deep = PlaceToolProfile(ProfileTool(2, 0.1f, 30, 0, 100), 0, 0, 600, 200, 0);
    EXPECT_EQ(deep.surface, 10);
    // Screen y grows downwards, so no outline point may lie above the surface limit, although the
    // shaft itself runs up to height 1000.
    for (const auto& q : deep.outline) EXPECT_GE(q[1], 10);

    // Depth 3 in pecks of 1 gives lines at depths 1 and 2, which are 2 and 1 above the tip at yb.
    // The third peck ends at the tip itself and gets no line.
    TToolRecord drill = ProfileTool(1.5f, 0.05f, 59, 0, 3);
    drill.Smx = 1;
    const TProfileScreen pecked = PlaceToolProfile(drill, 0, 0, 148, 234, kProfileDrilling);
    ASSERT_EQ(pecked.peckLines.size(), 2u);
    EXPECT_EQ(pecked.peckLines[0], pecked.yb - Round(2 * pecked.scale));
    EXPECT_EQ(pecked.peckLines[1], pecked.yb - Round(1 * pecked.scale));
    // Lines need both the drilling flag and a nonzero peck depth; each is taken away once here.
    EXPECT_TRUE(PlaceToolProfile(drill, 0, 0, 148, 234, 0).peckLines.empty());
    drill.Smx = 0;
    EXPECT_TRUE(PlaceToolProfile(drill, 0, 0, 148, 234, kProfileDrilling).peckLines.empty());
}

class ToolProfileScreenTest : public HeadlessTest {};

// PIL's fill of the polygon over the box: one string per row.
std::vector<std::string> PilFill(const std::string& dir, const std::vector<std::array<i32, 2>>& outline, int w,
                                 int h) {
    // The script's input is the raster size on the first line and one outline point on each line
    // after it.
    const std::string in = dir + "polygon.txt";
    if (FILE* f = std::fopen(in.c_str(), "w")) {
        std::fprintf(f, "%d %d\n", w, h);
        for (const auto& q : outline) std::fprintf(f, "%d %d\n", q[0], q[1]);
        std::fclose(f);
    }
    const std::string cmd =
        quor::test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) + "/tests/toolpath/oracles/fill_polygon.py' '" + in + "'";
    std::vector<std::string> rows;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        // The buffer has room for a row of w characters, its line end and the terminator; only the
        // w characters are kept.
        std::vector<char> line(size_t(w) + 8);
        while (std::fgets(line.data(), int(line.size()), p)) rows.emplace_back(line.data(), std::size_t(w));
        pclose(p);
    }
    return rows;
}

TEST_F(ToolProfileScreenTest, FilledOutlineMatchesPil) {
    constexpr u32 kFill = 0xC0DDFA;
    // The raster is larger than the box from 100,100 to 700,400, so mask and screen share the same
    // coordinates without an offset.
    const int w = 720, h = 420;
    const TToolRecord tools[] = {ProfileTool(1.5f, 0.05f, 59, 0, 3), ProfileTool(2, 0, 0, 2, 1),
                                 ProfileTool(3, 0.5f, 20, 1, 2)};
    for (const TToolRecord& tool : tools) {
        ClearScreen(0xFFFFFF);
        DrawCutterProfile(100, 100, 700, 0, tool, 400);
        // This must name the same box as the drawing call, which takes the bottom edge as its last
        // argument. The outline given to PIL is then the one that was drawn.
        const TProfileScreen s = PlaceToolProfile(tool, 100, 100, 700, 400, 0);
        const std::vector<std::string> mask = PilFill(RunDir(), s.outline, w, h);
        // If the script fails to run there are no rows, and the lookups below would read past the
        // end.
        ASSERT_EQ(mask.size(), std::size_t(h));
        // True only if the pixel and its eight neighbours all hold v. Pixels on the edge match
        // neither '1' nor '0' and are not judged, because two rasterisers may differ there by a
        // pixel.
        auto all = [&](int x, int y, char v) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (mask[std::size_t(y + dy)][std::size_t(x + dx)] != v) return false;
            return true;
        };
        int inside = 0, wrongInside = 0, wrongOutside = 0;
        for (int y = 101; y < 399; ++y)
            for (int x = 101; x < 699; ++x) {
                if (std::abs(x - s.xm) <= 1) continue;  // the axis is drawn over the tool
                const bool fill = Pixel(x, y) == kFill;
                if (all(x, y, '1')) {
                    ++inside;
                    wrongInside += !fill;
                } else if (all(x, y, '0')) {
                    wrongOutside += fill;
                }
            }
        // Without enough pixels inside, the two zero counts below would also hold for an empty
        // mask.
        EXPECT_GT(inside, 1000);
        EXPECT_EQ(wrongInside, 0);
        EXPECT_EQ(wrongOutside, 0);
    }
}

// The names are message texts: a run directory holds the text file.
class ToolTypeTemplates : public RunDirTest {};

TEST_F(ToolTypeTemplates, TwentyToolsByteForByte) {
    struct Row {
        f32 FEt, FrS, FWi, FrK, SnR, Smx, BrZ, Sof;
        i16 name;
    };
    // Four groups of five sizes, in the order of the template call: row 7 is group 2, size 3. The
    // name does not follow the group, since the first group holds three tools named by text 2890
    // and two by 2891.
    const Row rows[20] = {
        {2, 1, 0, 0, 3, 1, 1, 10, 2890},       {3, 1.5f, 0, 0, 3, 1.5f, 1, 10, 2890},
        {4, 2, 0, 0, 3, 2, 1, 10, 2890},       {3, 0.05f, 59, 0, 1.5f, 3, 1, 10, 2891},
        {3, 0.05f, 59, 0, 2, 3, 1, 10, 2891},  {0.2f, 0.1f, 20, 0, 2, 0, 0, 0, 2892},
        {0.2f, 0.15f, 20, 0, 2, 0, 0, 0, 2892}, {0.2f, 0.2f, 20, 0, 2, 0, 0, 0, 2892},
        {0.2f, 0.1f, 25, 0, 2, 0, 0, 0, 2892}, {0.2f, 0.15f, 25, 0, 2, 0, 0, 0, 2892},
        {1, 0.05f, 30, 0, 2, 0, 0, 0, 2893},   {1, 0.1f, 30, 0, 2, 0, 0, 0, 2893},
        {1, 0.2f, 30, 0, 2, 0, 0, 0, 2893},    {1, 0.4f, 30, 0, 2, 0, 0, 0, 2893},
        {1, 0.8f, 30, 0, 2, 0, 0, 0, 2893},    {0, 0, 25, 0.2f, 2, 0, 0, 0, 2894},
        {0, 0, 20, 0.5f, 2, 0, 0, 0, 2894},    {0, 0, 10, 1, 2, 0, 0, 0, 2894},
        {0, 0, 0, 2, 2, 0, 0, 0, 2894},        {0, 0, 0, 3, 3, 0, 0, 0, 2894},
    };
    for (int k = 0; k < 20; ++k) {
        const Row& r = rows[k];
        TToolRecord want;
        // The comparison below covers the whole record, so the bytes that no field assignment
        // reaches have to be zero too.
        std::memset(static_cast<void*>(&want), 0, sizeof want);
        InitToolRecord(want, 0);
        want.VXY = 1;
        want.EVZ = 0.8f;
        want.Spd = 40000;
        want.WSt = 1;
        want.Nam = MessageText(r.name, -kMessageTextLength);
        want.FEt = r.FEt;
        want.FrS = r.FrS;
        want.FWi = r.FWi;
        want.FrK = r.FrK;
        want.SnR = r.SnR;
        want.Smx = r.Smx;
        want.BrZ = r.BrZ;
        want.Sof = r.Sof;
        const TToolRecord got = ToolTypeTemplate(k / 5 + 1, k % 5 + 1);
        EXPECT_EQ(std::memcmp(&got, &want, sizeof want), 0) << "group " << k / 5 + 1 << " size " << k % 5 + 1;
    }
}

class ToolTypeWindowTest : public HeadlessTest {};

TEST_F(ToolTypeWindowTest, ClickTakesTemplateRightClickNothing) {
    TToolRecord tool = ProfileTool(1, 0.3f, 10, 0, 1);
    tool.colour = 12;
    const TToolRecord before = tool;
    // The right button leaves the window without a choice; the tool must keep every byte.
    Script("wait 50\ndown right 300 300\npolls 3\nup right 300 300\n");
    EXPECT_FALSE(ChooseToolType(154, 8, tool));
    EXPECT_EQ(std::memcmp(&tool, &before, sizeof tool), 0);

    const TButtonRec tile = ToolTypeTile(154, 8, 4, 5);
    EXPECT_EQ(+tile.left, 531);
    EXPECT_EQ(+tile.top, 353);
    // The click at 575, 400 lies 44 pixels right of and 47 below the corner of the tile for group
    // 4, size 5.
    Script("png " + RunPath("types.png") + "\nwait 50\ndown left 575 400\npolls 3\nup left 575 400\n");
    EXPECT_TRUE(ChooseToolType(154, 8, tool));
    // The old tool had depth 1 and angle 10, so the zeros show that the template replaces values
    // instead of filling in only its nonzero ones.
    EXPECT_EQ(+tool.FEt, 0);
    EXPECT_EQ(+tool.FWi, 0);
    EXPECT_EQ(+tool.FrK, 3.0f);
    EXPECT_EQ(+tool.SnR, 3.0f);
    EXPECT_EQ(+tool.Spd, 40000);
    EXPECT_EQ(+tool.WSt, 1);
    EXPECT_EQ(tool.Nam.View(), MessageText(2894, -kMessageTextLength));
}

}  // namespace
}  // namespace quor::test
