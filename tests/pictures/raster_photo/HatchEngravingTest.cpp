// Hatch engraving of a picture relief: the level and line counts of the
// information panel, the value clamping of the S-word variants record by
// record, the patterns of the methods, whole runs (tool checks, the spacing
// refusal, the inverted picture put back after a failed envelope) and the
// NC program of a run read back by rs274, judged over walls against the
// exact drop of the envelope's cutter.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ParamStore.h"
#include "nc/DinIsoJob.h"
#include "nc/DinIsoWriter.h"
#include "pictures/raster_photo/HatchEngraveCommand.h"
#include "pictures/raster_photo/HatchEngraving.h"
#include "pictures/raster_photo/PeerRows.h"
#include "pictures/raster_photo/RasterCutTestSupport.h"
#include "platform/PascalFile.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/PicturesToRelief.h"
#include "relief/ReliefGrid.h"
#include "support/Fixture.h"
#include "support/ExactDrop.h"
#include "support/OraclePython.h"
#include "support/Recorders.h"
#include "toolpath/ToolTable.h"

namespace quor::test {
namespace {

class HatchEngraving : public RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        params = DefaultRasterParams();
        params.ToolSlot = kHatchToolSlot;
        params.HatchMethod = 0;
        params.LineAngle = 0;
        params.WidthPercent = 100;
        params.ZStep = 10;
        params.Gradation = 0;
        params.InvertPicture = 0;
        CamError = 0;
        ReliefIoState = 0;
    }
    void Store() { StoreRasterPhotoParams(params); }
    // A 6 x 4 mm picture: ramps along x down to a floor 2.55 mm below the
    // top in the middle third (depths are measured from the top; the hatch
    // lines end half a spacing inside the picture).
    void RampRelief() {
        WriteAll(RunPath("RELAR0.TMR"), RasterRelief(40, 60, 0.1f, 0.1f, [](i32 c, i32) {
                     return i16(255 - std::min(255, std::min(c, 59 - c) * 255 / 20));
                 }));
    }
    std::vector<TVectorRecord> Result() { return ReadVectorRecords(RunPath("WLayer0.TMP")); }
    TRasterPhotoParams params;
};

TEST_F(HatchEngraving, LevelAndLineCountsOfThePanel) {
    const struct {
        f32 range, step;
        i32 levels;
    } levels[] = {{2.5f, 1.0f, 3}, {5.0f, 0.01f, 99}, {10.0f, 0.1f, 99}, {0.0f, 1.0f, 1}, {2.5f, 0.0f, 99}, {0.0f, 0.0f, 1}};
    for (const auto& c : levels) EXPECT_EQ(HatchLevelCount(c.range, c.step), c.levels) << c.range << "/" << c.step;
    const struct {
        f32 x, y, angle, spacing;
        i16 method;
        i32 lines;
    } lines[] = {{100, 50, 0, 1, 0, 49}, {100, 50, 0, 1, 1, 98}, {100, 50, 90, 1, 0, 99},
                 {100, 50, 0, 0.0005f, 0, 0}, {10, 10, 45, 1, 2, 13}};
    for (const auto& c : lines)
        EXPECT_EQ(HatchLineCount(c.x, c.y, c.angle, c.spacing, c.method), c.lines) << c.angle << " " << c.method;
}

TEST_F(HatchEngraving, ClampingLiftsBetweenLitStretchesRecordByRecord) {
    const std::vector<TVectorRecord> in = {
        MakeRecord(1, 0, 0, 0),        // header records pass unchanged
        MakeRecord(11, 0, 0, 0.5f),    // a move counts as 0
        MakeRecord(12, 1, 0, 0.5f),    // first lit point: a move at 0 before it
        MakeRecord(12, 2, 0, 1.2f),    // 1.2 -> 1
        MakeRecord(12, 3, 0, 0.005f),  // below the lower cut-off: the last lit point again at 0
        MakeRecord(12, 4, 0, 0.002f),  // dark: nothing
        MakeRecord(12, 5, 0, 0.3f),    // lit again after a dark point: the point at 0 first
        MakeRecord(12, 6, 0, 0.99f),   // above the upper cut-off -> 1
    };
    std::string bytes;
    for (const TVectorRecord& r : in) bytes.append(reinterpret_cast<const char*>(&r), 13);
    WriteAll(RunPath("IN.TMP"), bytes);
    ClampPointValues("IN.TMP", "OUT.TMP", 0.01f, 0.95f);
    const std::vector<TVectorRecord> out = ReadVectorRecords(RunPath("OUT.TMP"));
    const struct {
        u8 kind;
        f32 x, value;
    } want[] = {{1, 0, 0}, {11, 1, 0}, {12, 1, 0.5f}, {12, 2, 1}, {12, 2, 0}, {12, 5, 0}, {12, 5, 0.3f}, {12, 6, 1}};
    ASSERT_EQ(out.size(), std::size(want));
    for (std::size_t k = 0; k < out.size(); ++k) {
        EXPECT_EQ(out[k].kind, want[k].kind) << k;
        EXPECT_FLOAT_EQ(out[k].x, want[k].x) << k;
        EXPECT_FLOAT_EQ(out[k].value, want[k].value) << k;
    }
}

TEST_F(HatchEngraving, CrossMethodHasTwiceTheLinesAndEveryMethodLaysAPattern) {
    TExtent3D e{};
    e.min = MakeRecord(1, 0, 0, 0);
    e.max = MakeRecord(5, 10, 10, 2);
    auto moves = [&](char letter) {
        ReliefIoState = 0;
        RunHatchStrategy(letter, 0.5, 0, e, 0.1, 0.1);
        EXPECT_EQ(ReliefIoState, 0) << letter;
        i32 n = 0;
        for (const TVectorRecord& r : ReadVectorRecords(RunPath(kHatchPatternFile))) {
            n += r.kind == 11;
            const f32 x = r.x;
            EXPECT_GE(x, -0.3f) << letter;
            EXPECT_LE(x, 10.3f) << letter;
        }
        return n;
    };
    const i32 lines = moves('b');
    EXPECT_GT(lines, 10);
    EXPECT_EQ(moves('y'), 2 * lines);
    for (const THatchMethodInfo& m : kHatchMethods) {
        RunHatchStrategy(m.letter, 0.5, 30, e, 0.1, 0.1);
        EXPECT_EQ(ReliefIoState, 0) << m.letter;
        EXPECT_FALSE(ReadVectorRecords(RunPath(kHatchPatternFile)).empty()) << m.letter;
    }
}

TEST_F(HatchEngraving, RunCutsTheRampInLevelsBehindTheToolHeader) {
    RampRelief();
    params.ZStep = 1.0f;
    params.WidthPercent = 20;
    Store();
    f32 depth = 0;
    HatchEngraveRun(depth, 0);
    EXPECT_EQ(depth, 20.0f);
    const std::vector<TVectorRecord> r = Result();
    ASSERT_GT(r.size(), 12u);
    f32 deepest = 0;
    i32 points = 0;
    for (std::size_t k = 12; k < r.size(); ++k)
        if (r[k].kind == 12 || r[k].kind == 10) {
            deepest = std::max(deepest, std::fabs(r[k].value));
            ++points;
        }
    EXPECT_GT(points, 100);
    EXPECT_NEAR(deepest, 2.55f, 0.05f);
    EXPECT_FALSE(Exists(RunPath(kHatchEnvelopeFile)));
}

TEST_F(HatchEngraving, ToolChecksAndTheSpacingRefusalWriteNothing) {
    RampRelief();
    // A cylinder in slot 3: variant 0 refuses it, variant 2 turns its flank
    // to 10 degrees and runs.
    TToolRecord t = BuiltInHatchTool();
    t.FWi = 0;
    PutTool(t, 3);
    params.ToolSlot = 3;
    Store();
    f32 depth = 0;
    HatchEngraveRun(depth, 0);
    EXPECT_FALSE(Exists(RunPath("WLayer0.TMP")));
    HatchEngraveRun(depth, 2);
    EXPECT_TRUE(Exists(RunPath("WLayer0.TMP")));
    // A flat picture gives the built-in tool no width to space lines by.
    std::remove(RunPath("WLayer0.TMP").c_str());
    WriteAll(RunPath("RELAR0.TMR"), RasterRelief(20, 20, 0.1f, 0.1f, [](i32, i32) { return i16(0); }, 0, 0));
    params.ToolSlot = kHatchToolSlot;
    params.WidthPercent = 10;
    Store();
    BoxRecorder boxes;
    HatchEngraveRun(depth, 0);
    EXPECT_FALSE(Exists(RunPath("WLayer0.TMP")));
    ASSERT_FALSE(boxes.Boxes().empty());
    EXPECT_NE(boxes.Texts().back().find(MessageText(i16(kMsgHatchNoData), -39)), std::string::npos);
}

TEST_F(HatchEngraving, InvertedPictureComesBackWhenTheEnvelopeFails) {
    RampRelief();
    const std::string before = ReadAll(RunPath("RELAR0.TMR"));
    params.InvertPicture = 1;
    Store();
    f32 depth = 0;
    faults::FailOperation(kHatchEnvelopeFile, 1, ENOSPC, faults::Op::Write, 1000);
    HatchEngraveRun(depth, 0);
    faults::ClearFaults();
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), before);
    // And after a run that went through, too.
    HatchEngraveRun(depth, 0);
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), before);
    EXPECT_TRUE(Exists(RunPath("WLayer0.TMP")));
}

TEST_F(HatchEngraving, DamagedPictureReliefsWriteNothing) {
    RampRelief();
    const std::string whole = ReadAll(RunPath("RELAR0.TMR"));
    std::string noRows = whole, noColumns = whole;
    PutLe<u16>(noRows, 2, 0);
    PutLe<u16>(noColumns, 4, 0);
    const std::string cases[] = {noRows, noColumns, whole.substr(0, 128 + 2 * 60 * 7 + 3), whole.substr(0, 100)};
    Store();
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        WriteAll(RunPath("RELAR0.TMR"), bytes);
        std::remove(RunPath("WLayer0.TMP").c_str());
        BoxRecorder boxes;
        f32 depth = 0;
        HatchEngraveRun(depth, 0);
        EXPECT_FALSE(Exists(RunPath("WLayer0.TMP")));
        EXPECT_EQ(ReliefIoState, 0);  // reported and taken
    }
}

// The result of a run exported in dialect 0 reads back in rs274, as deep
// as the picture.
TEST_F(HatchEngraving, NcProgramReadsBackInRs274) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0) << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    RampRelief();
    params.LineAngle = 45;
    params.WidthPercent = 20;
    Store();
    f32 depth = 0;
    HatchEngraveRun(depth, 0);
    WriteDinIsoProgram(WLayerTmpName(0), RunPath("HATCH.NC"), "HATCH", true, 0);
    const std::string program = ReadAll(RunPath("HATCH.NC"));
    ASSERT_FALSE(program.empty());
    std::string calls;
    ASSERT_TRUE(InterpretWithRs274(RunDir(), program, "T1 P1 D0.002 Z0 ;hatch\n", calls))
        << program.substr(0, 2000) << ReadAll(RunPath("rs274.log"));
    f64 lowest = 0;
    for (const TCanonMove& m : CanonMoves(calls)) lowest = std::min(lowest, m.to.z);
    EXPECT_NEAR(lowest, -2.55, 0.05) << program.substr(0, 1000);
}

// Walls (a raised square of grey 200, a ring of 150, a bar of 255, all on
// 0) hatched with a V-cutter whose tip is a 1 mm ball: the program read
// back by rs274 and judged by numpy
// (tests/relief_workspace/oracles/exact_drop.py) with the envelope's cutter
// (the ball; the envelope leaves the flank out) stamped along every feed
// move every 0.02 mm: no point lies below the cutter's exact height over
// the picture by more than the path tolerance of 0.01 mm, and the surface
// left at the grid points follows the exact cutter's from above as well.
TEST_F(HatchEngraving, FeedMovesKeepAboveTheExactHeightsOverWalls) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0) << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    constexpr i32 kSide = 151;
    std::vector<i16> h;
    for (i32 r = 0; r < kSide; ++r)
        for (i32 c = 0; c < kSide; ++c) {
            const f64 x = c * 0.1, y = (kSide - 1 - r) * 0.1, ring = std::hypot(x - 10.0, y - 10.0);
            i16 g = 0;
            if (x >= 2 && x <= 6 && y >= 2 && y <= 6) g = 200;
            else if (ring >= 2.0 && ring <= 3.0) g = 150;
            else if (x >= 3 && x <= 5 && y >= 9 && y <= 13) g = 255;
            h.push_back(g);
        }
    WriteAll(RunPath("RELAR0.TMR"), RasterRelief(kSide, kSide, 0.1f, 0.1f, [&](i32 c, i32 r) {
                 return h[std::size_t(r) * kSide + std::size_t(c)];
             }));
    WriteAll(RunPath("relief.raw"), std::string(reinterpret_cast<const char*>(h.data()), h.size() * 2));
    u8 r0[165] = {};
    ReadParamRecord(0, r0, 165);
    const f32 tolerance = 0.01f;
    std::memcpy(r0 + 99, &tolerance, 4);
    WriteParamRecord(0, r0, 165);
    TToolRecord t = BuiltInHatchTool();
    t.FrS = 0;
    t.FrK = 0.5f;
    t.FWi = 10;
    PutTool(t, 3);
    params.ToolSlot = 3;
    params.WidthPercent = 15;
    Store();
    f32 depth = 0;
    HatchEngraveRun(depth, 0);
    WriteDinIsoProgram(WLayerTmpName(0), RunPath("HATCH.NC"), "HATCH", true, 0);
    std::string calls;
    ASSERT_TRUE(InterpretWithRs274(RunDir(), ReadAll(RunPath("HATCH.NC")), "T1 P1 D4.0 Z0 ;hatch\n", calls))
        << ReadAll(RunPath("rs274.log"));
    WriteAll(RunPath("calls.txt"), calls);
    const TExactDropGrid g{kSide, kSide, 0.1, 0.1, 0.01, 0, 0, 2.55};
    TExactDropVerdict v;
    ASSERT_TRUE(JudgeExactDrop(RunPath("relief.raw"), g, 0, 0, 0.5, 0.5, RunPath("calls.txt"), 0, 0, 0.01, 0.02, v));
    EXPECT_GT(v.samples, 10000);
    EXPECT_EQ(v.below, 0) << v.worst << " mm at " << v.x << " " << v.y;
    // The other side: along the program's own path the ball leaves the
    // exact cutter's surface within the tolerance on 99 % of the grid
    // points it reaches (a drop off a wall goes straight down).
    EXPECT_GT(v.nodes, 10000);
    EXPECT_LE(v.OverShare(), 0.01) << v.over << " of " << v.nodes << " grid points, up to " << v.highest << " mm at "
                                   << v.hx << " " << v.hy;
}

// ---- Against LinuxCNC's image-to-gcode ----------------------------------------

// A portrait hatched with method 0 at 0 degrees in one level, beside
// image-to-gcode's rows of the same picture with a V tool of the same
// flanks: along each of our rows the depths agree within one grid step
// times the flank's tangent plus 0.01 mm, over the same X range.
TEST_F(HatchEngraving, DepthsAgreeWithImageToGcode) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0) << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    std::string out;
    ASSERT_EQ(RunHatchPeer("portrait '" + RunPath("FACE.BMP") + "' 160 120", out), 0) << out;
    ASSERT_EQ(Bmp8ToRelief("FACE.BMP", "RELAR0.TMR"), TPictureRelief::Done);
    params.WidthPercent = 10;
    params.ZStep = 10;
    Store();
    f32 depth = 0;
    HatchEngraveRun(depth, 0);
    WriteDinIsoProgram(WLayerTmpName(0), RunPath("HATCH.NC"), "HATCH", true, 0);
    std::string ours;
    ASSERT_TRUE(InterpretWithRs274(RunDir(), ReadAll(RunPath("HATCH.NC")), "T1 P1 D0.002 Z0 ;hatch\n", ours))
        << ReadAll(RunPath("rs274.log"));
    ASSERT_EQ(RunHatchPeer("peer '" + RunPath("FACE.BMP") + "' '" + RunPath("PEER.NC") + "' 1 2.55", out), 0) << out;
    int tool = 0;
    ASSERT_EQ(std::sscanf(out.c_str(), "tool %d", &tool), 1) << out;
    std::string theirs;
    ASSERT_TRUE(InterpretWithRs274(RunDir(), ReadAll(RunPath("PEER.NC")), "", theirs)) << ReadAll(RunPath("rs274.log"));
    // image-to-gcode gives the corner cell of the tool's window in a picture
    // padded by a tool's size; the tool's centre lies half the window on, at
    // a cell edge, where our grid points are cell centres.
    const auto mine = RowsOf(ours, 0), peer = RowsOf(theirs, -0.1 * (tool + 1) / 2.0);
    ASSERT_GT(mine.size(), 10u);
    ASSERT_GT(peer.size(), 100u);
    const f64 tolerance = 0.1 * 1.0 + 0.01;
    f64 worst = 0, xlo = 1e9, xhi = -1e9, plo = 1e9, phi = -1e9;
    int compared = 0;
    for (const auto& [key, row] : mine) {
        const f64 y = f64(key) / 1000;
        auto above = peer.lower_bound(key);
        ASSERT_NE(above, peer.end()) << "no peer row above y " << y;
        ASSERT_NE(above, peer.begin()) << "no peer row below y " << y;
        auto below = std::prev(above);
        const f64 ya = f64(below->first) / 1000, yb = f64(above->first) / 1000;
        for (f64 x = row.front().first; x <= row.back().first; x += 0.05) {
            const f64 z = RowDepthAt(row, x);
            const f64 za = RowDepthAt(below->second, x), zb = RowDepthAt(above->second, x);
            ASSERT_FALSE(std::isnan(za) || std::isnan(zb)) << "peer rows do not reach x " << x << " at y " << y;
            const f64 zp = yb - ya < 1e-9 ? za : za + (zb - za) * (y - ya) / (yb - ya);
            worst = std::max(worst, std::fabs(z - zp));
            if (z < -0.05) {
                xlo = std::min(xlo, x);
                xhi = std::max(xhi, x);
            }
            if (zp < -0.05) {
                plo = std::min(plo, x);
                phi = std::max(phi, x);
            }
            ++compared;
            EXPECT_LE(std::fabs(z - zp), tolerance) << "x " << x << " y " << y << " ours " << z << " peer " << zp;
            if (std::fabs(z - zp) > tolerance) return;
        }
    }
    EXPECT_GT(compared, 1000);
    // Both cut the face over the same X range.
    EXPECT_NEAR(xlo, plo, 0.2);
    EXPECT_NEAR(xhi, phi, 0.2);
    EXPECT_LT(xlo, 3.0);
    EXPECT_GT(xhi, 13.0);
    RecordProperty("worst", std::to_string(worst));
}

}  // namespace
}  // namespace quor::test
