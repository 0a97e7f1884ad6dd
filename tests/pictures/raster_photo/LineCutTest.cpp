// The line cut: its menu under a script (circle kinds grey the wave
// entries, OK stores the invert toggle cleared, the depth comes back as at
// least 20 mm, the pattern preview as a PNG), the Z levels of flat and deep
// pictures, the negative sampled when the toggle was set, the tool check,
// and straight lines at 0 degrees against LinuxCNC's image-to-gcode with a
// flat tool, both read by rs274.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "nc/DinIsoJob.h"
#include "nc/DinIsoWriter.h"
#include "pictures/raster_photo/LineCutCommand.h"
#include "pictures/raster_photo/LineCutDialog.h"
#include "pictures/raster_photo/PeerRows.h"
#include "pictures/raster_photo/RasterCutTestSupport.h"
#include "relief/PicturesToRelief.h"
#include "relief/ReliefGuardedIo.h"
#include "support/Headless.h"
#include "support/MenuScript.h"
#include "support/Recorders.h"
#include "toolpath/ToolTable.h"
#include "ui/ButtonBox.h"

namespace quor::test {
namespace {

class LineCut : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        params = DefaultRasterParams();
        params.ToolSlot = 0;
        params.ZStep = 10;
        StoreRasterPhotoParams(params);
        PutTool(BuiltInHatchTool(), 0);
        CamError = 0;
        ReliefIoState = 0;
    }
    static std::string Click(const TButtonRec& e) {
        const i32 x = e.left + 12, y = (e.top + e.bottom) / 2;
        return "move " + ScriptAt(x, y) + "\nwait 50\ndown left " + ScriptAt(x, y) + "\nwait 50\nup left " +
               ScriptAt(x, y) + "\nwait 300\n";
    }
    static std::string Entry(const TRasterPhotoParams& p, int entry) {
        TMenuList list;
        BuildLineCutMenu(list, p);
        return Click(LayoutMenuList(list, 21, 0, 2).entries[std::size_t(entry - 1)]);
    }
    // Heights rising along x over the range (mm) on a 0.1 mm grid.
    void Ramp(f32 rangeMm) {
        const i16 top = 3000;
        std::string bytes = RasterRelief(30, 40, 0.1f, 0.1f, [&](i32 c, i32) { return i16(c * top / 39); }, top);
        f32 dz = rangeMm / top;
        std::memcpy(bytes.data() + 18, &dz, 4);
        WriteAll(RunPath("RELAR0.TMR"), bytes);
    }
    std::vector<TVectorRecord> Body() {
        std::vector<TVectorRecord> r = ReadVectorRecords(RunPath("WLayer0.TMP"));
        return r.size() > 12 ? std::vector<TVectorRecord>(r.begin() + 12, r.end()) : std::vector<TVectorRecord>{};
    }
    TRasterPhotoParams params;
};

TEST_F(LineCut, MenuGreysTheWaveEntriesOfCirclesAndOkStoresInvertCleared) {
    TRasterPhotoParams p = params;
    p.PatternKind = 14;
    TMenuList list;
    BuildLineCutMenu(list, p);
    for (int e : {3, 5, 6, 7}) EXPECT_EQ(list.States[std::size_t(e - 1)], 19) << e;
    EXPECT_EQ(list.States[7], 1);
    p.PatternKind = 3;
    BuildLineCutMenu(list, p);
    for (int e : {3, 5, 6, 7}) EXPECT_EQ(list.States[std::size_t(e - 1)], 1) << e;
    EXPECT_EQ(list.States[7], 19);
    EXPECT_EQ(LinePatternKindOfEntry(1), 2);
    EXPECT_EQ(LinePatternKindOfEntry(6), 10);
    EXPECT_EQ(LinePatternKindOfEntry(14), 18);
    EXPECT_EQ(LinePatternKindOfEntry(15), 0);
    // A picture of 4 x 3 mm, 2.55 mm deep; the toggle set, then OK.
    WriteAll(RunPath("RELAR0.TMR"), RasterRelief(30, 40, 0.1f, 0.1f, [](i32 c, i32) { return i16(c * 255 / 39); }));
    params.InvertPicture = 1;
    StoreRasterPhotoParams(params);
    Script("wait 200\npng " + RunPath("line-cut-menu.png") + "\n" + Entry(params, 15));
    f32 depth = 0;
    EXPECT_TRUE(RunLineCut(depth));
    EXPECT_EQ(depth, 20.0f);
    TRasterPhotoParams stored;
    LoadRasterPhotoParams(stored);
    EXPECT_EQ(stored.InvertPicture, 0);
    EXPECT_TRUE(Exists(RunPath("line-cut-menu.png")));
    EXPECT_FALSE(Exists(RunPath("SRELAR1.TMR")));
    EXPECT_GT(Body().size(), 20u);
    // Closed with the right button: nothing stored, false.
    params.LineSpacing = 5;
    StoreRasterPhotoParams(params);
    Script("wait 200\nclick right 700 500\nwait 200\n");
    EXPECT_FALSE(RunLineCut(depth));
    LoadRasterPhotoParams(stored);
    EXPECT_FLOAT_EQ(f32(stored.LineSpacing), 5.0f);
}

TEST_F(LineCut, LevelsFollowTheDepthRange) {
    struct Case {
        f32 range, step;
        i32 levels;
    };
    for (const Case& c : {Case{0, 1, 1}, Case{150, 1, 99}, Case{2.55f, 1, 3}, Case{10, 0.1f, 99}})
        EXPECT_EQ(LineCutLevelCount(c.range, c.step), c.levels) << c.range << " " << c.step;
    // A flat picture: one level at the surface, so nothing below it to cut;
    // the tool's layer header stands alone.
    WriteAll(RunPath("RELAR0.TMR"), RasterRelief(30, 40, 0.1f, 0.1f, [](i32, i32) { return i16(100); }, 100, 100));
    params.ZStep = 0.1f;
    StoreRasterPhotoParams(params);
    f32 depth = -1;
    LineCutRun(depth);
    EXPECT_NEAR(depth, 0.0f, 0.01f);
    EXPECT_EQ(ReadVectorRecords(RunPath("WLayer0.TMP")).size(), 12u);
    // 150 mm deep in steps of 1 mm: 99 levels of 150 / 99 mm each.
    Ramp(150);
    params.ZStep = 1;
    StoreRasterPhotoParams(params);
    LineCutRun(depth);
    EXPECT_NEAR(depth, 150.0f, 0.1f);
    // The floors of levels 1..98 (k x 150 / 99 mm and the allowance) are
    // cut, the 99th reaches the bottom at 150 mm.
    std::set<i64> depths;
    for (const TVectorRecord& r : Body())
        if (r.kind == 12) depths.insert(std::llround(f64(f32(r.value)) * 100));
    for (int k = 1; k < 99; ++k) EXPECT_TRUE(depths.count(std::llround((k * 150.0 / 99 + 0.01) * 100))) << k;
    ASSERT_FALSE(depths.empty());
    EXPECT_NEAR(f64(*depths.rbegin()), 15000.0, 1.0);
}

TEST_F(LineCut, ToggleSamplesTheNegativeAndTheToolCheckWritesNothing) {
    WriteAll(RunPath("RELAR0.TMR"), RasterRelief(30, 40, 0.1f, 0.1f, [](i32 c, i32) { return i16(c * 255 / 39); }));
    const std::string relief = ReadAll(RunPath("RELAR0.TMR"));
    params.PatternKind = 1;
    params.Amplitude = 0;
    params.LineAngle = 0;
    params.LineSpacing = 1;
    StoreRasterPhotoParams(params);
    // Lines along x over heights rising to the right: the cut is deeper at
    // the left end of the lines, and at the right end for the negative.
    auto leftDeeper = [&](bool invert) {
        f32 depth = 0;
        LineCutRun(depth, invert);
        f32 left = 1e9f, right = -1e9f, atLeft = 0, atRight = 0;
        for (const TVectorRecord& r : Body()) {
            const f32 v = r.value, x = r.x;
            if (r.kind != 12) continue;
            if (x < left) left = x, atLeft = std::fabs(v);
            if (x > right) right = x, atRight = std::fabs(v);
        }
        return atLeft > atRight + 1.0f;
    };
    EXPECT_TRUE(leftDeeper(false));
    EXPECT_FALSE(leftDeeper(true));
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), relief);
    // A tool whose flank is below 5 degrees: information 3948, nothing written.
    TToolRecord flat = BuiltInHatchTool();
    flat.FWi = 2;
    PutTool(flat, 0);
    std::remove(RunPath("WLayer0.TMP").c_str());
    BoxRecorder boxes;
    f32 depth = 0;
    LineCutRun(depth);
    EXPECT_EQ(depth, 20.0f);
    EXPECT_FALSE(Exists(RunPath("WLayer0.TMP")));
    EXPECT_FALSE(boxes.Boxes().empty());
}

// Straight lines at 0 degrees every 0.1 mm over a PIL portrait, beside
// image-to-gcode's rows with a flat tool: along each of our lines the
// depths agree within one grid step times the steepest slope plus 0.01 mm.
TEST_F(LineCut, StraightLinesAgreeWithImageToGcode) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0) << "rs274 is missing";
    std::string out;
    ASSERT_EQ(RunHatchPeer("portrait '" + RunPath("FACE.BMP") + "' 160 120", out), 0) << out;
    ASSERT_EQ(Bmp8ToRelief("FACE.BMP", "RELAR0.TMR"), TPictureRelief::Done);
    params.PatternKind = 1;
    params.Amplitude = 0;
    params.LineAngle = 0;
    params.LineSpacing = 0.5f;
    params.ZStep = 10;
    StoreRasterPhotoParams(params);
    f32 depth = 0;
    LineCutRun(depth);
    WriteDinIsoProgram(WLayerTmpName(0), RunPath("LINES.NC"), "LINES", true, 0);
    std::string ours;
    ASSERT_TRUE(InterpretWithRs274(RunDir(), ReadAll(RunPath("LINES.NC")), "T1 P1 D0.002 Z0 ;lines\n", ours))
        << ReadAll(RunPath("rs274.log"));
    ASSERT_EQ(RunHatchPeer("peer '" + RunPath("FACE.BMP") + "' '" + RunPath("PEER.NC") + "' 1 2.55 flat", out), 0)
        << out;
    int tool = 0;
    ASSERT_EQ(std::sscanf(out.c_str(), "tool %d", &tool), 1) << out;
    std::string theirs;
    ASSERT_TRUE(InterpretWithRs274(RunDir(), ReadAll(RunPath("PEER.NC")), "", theirs)) << ReadAll(RunPath("rs274.log"));
    const auto mine = RowsOf(ours, 0), peer = RowsOf(theirs, -0.1 * (tool + 1) / 2.0);
    ASSERT_GT(mine.size(), 10u);
    ASSERT_GT(peer.size(), 100u);
    // The portrait's steepest step is 8 grey values (0.08 mm) per 0.1 mm.
    const f64 tolerance = 0.08 + 0.01;
    int compared = 0;
    for (const auto& [key, row] : mine) {
        const f64 y = f64(key) / 1000;
        auto above = peer.lower_bound(key);
        if (above == peer.end() || above == peer.begin()) continue;
        auto below = std::prev(above);
        const f64 ya = f64(below->first) / 1000, yb = f64(above->first) / 1000;
        for (f64 x = row.front().first + 0.1; x <= row.back().first - 0.1; x += 0.05) {
            const f64 z = RowDepthAt(row, x);
            const f64 za = RowDepthAt(below->second, x), zb = RowDepthAt(above->second, x);
            if (std::isnan(za) || std::isnan(zb)) continue;
            const f64 zp = yb - ya < 1e-9 ? za : za + (zb - za) * (y - ya) / (yb - ya);
            ++compared;
            ASSERT_LE(std::fabs(z - zp), tolerance) << "x " << x << " y " << y << " ours " << z << " peer " << zp;
        }
    }
    EXPECT_GT(compared, 1000);
}

}  // namespace
}  // namespace quor::test
