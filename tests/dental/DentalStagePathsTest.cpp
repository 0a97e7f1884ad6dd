// The paths of the dental stages: the stage outline of a side (mirrored
// about the rotation centre at 180 degrees only), the control records as
// golden records, the clipping against shapely's intersection (a lift at
// every exit and entry, crossings on outline vertices found), the depth
// limit and the collinear reduction as record tables, the free-space
// levels, the outline and area roughing, and the finishing passes lying on
// scipy's ball envelope of the relief inside the outline.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "DentalTestSupport.h"
#include "clearing/PathSampling.h"
#include "dental/DentalMeshRelief.h"
#include "dental/DentalObjectPick.h"
#include "dental/DentalStageCommands.h"
#include "dental/DentalStagePaths.h"
#include "dental/DentalWorkLog.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayers.h"
#include "relief/ToolEnvelope.h"
#include "relief/ToolHeights.h"
#include "relief/ReliefRefine.h"
#include "dental/DentalStageLayers.h"
#include "support/Fixture.h"
#include "support/ExactDrop.h"
#include "support/OraclePython.h"
#include "toolpath/PathBlocks.h"

namespace quor {
namespace {

// Builds a closed contour: one start of kind 11, then lines of kind 10. The loop runs one step
// past the last point and the remainder brings it back to the first, so four corners give five
// records. The list must not be empty, or the remainder would divide by zero.
std::vector<TVectorRecord> DstContour(const std::vector<std::pair<f32, f32>>& pts) {
    std::vector<TVectorRecord> out;
    for (std::size_t k = 0; k <= pts.size(); ++k) {
        const auto& p = pts[k % pts.size()];
        out.push_back(MakeRecord(k == 0 ? 11 : 10, p.first, p.second, 0));
    }
    return out;
}

// Compares all kinds exactly and the numbers within a small tolerance, since clipping and depth
// limiting compute new coordinates. The size assertion comes first because want is indexed by k;
// it leaves this helper but not the calling test.
void DstExpectRecords(const test::DentalRecords& got, const test::DentalRecords& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t k = 0; k < got.size(); ++k) {
        const f32 gx = got[k].x, gy = got[k].y, gz = got[k].value, wx = want[k].x, wy = want[k].y,
                  wz = want[k].value;
        EXPECT_EQ(+got[k].kind, +want[k].kind) << what << " record " << k;
        EXPECT_NEAR(gx, wx, 1e-4) << what << " record " << k;
        EXPECT_NEAR(gy, wy, 1e-4) << what << " record " << k;
        EXPECT_NEAR(gz, wz, 1e-5) << what << " record " << k;
    }
}

// The tests pass their data through files in the run directory: an outline, a relief and a stage
// file go in by name, and the stage file is read back as records. Errors come back in the global
// CamError, not as return values.
class DentalStagePaths : public test::RunDirTest {
protected:
    void SetUp() override {
        test::RunDirTest::SetUp();
        // Both globals outlive a single test, so a failure or a sign mode left by an earlier test
        // would otherwise change this one.
        CamError = 0;
        PathZSignMode = 0;
    }
    std::string Oracle(const std::string& args) { return test::CrownOracle(RunDir(), args); }
    // A sphere of radius 4 round (2, 1, 5) rasterised from above at 0.1.
    TDentalJobParams HemisphereRelief() {
        // The order matters: the oracle makes the mesh file, its extent goes into the job, and
        // then the rasterising runs with that job. The relief ends up in RELAR0.TMR, where the
        // later tests find it.
        Oracle("make sphere Krone.TMP");
        TDentalJobParams job = test::FactoryDentalJob();
        TRecordBuffer b;
        LoadVectorFile("Krone.TMP", b);
        RecordBufferExtent(b, job.RMSKA);
        FreeRecordBuffer(b);
        job.RELVAUF = 0.1f;
        // A rotation centre at the origin and an angle of 0 keep the sphere where the oracle put
        // it, so the expected positions and depths can be written down directly.
        job.DREHMP = MakeRecord(0, 0, 0, 0);
        job.ADREHWI = 0;
        RasterizeMeshFile(job, "Krone.TMP", 0, 0.1f);
        // An ASSERT cannot stand here because it returns without a value and this function returns
        // the job.
        EXPECT_EQ(CamError, 0);
        return job;
    }
};

TEST_F(DentalStagePaths, SideOutlineMirrorsAboutTheRotationCentreOnlyAt180Degrees) {
    const test::DentalRecords outline = {MakeRecord(11, -1, 0.5f, 0), MakeRecord(10, 2, 4, 0),
                                         MakeRecord(10, 3, -2.25f, 0), MakeRecord(10, -1, 0.5f, 0)};
    test::WriteVectorRecords(RunPath("QDent1.TMP"), outline);
    const struct {
        // Mirroring is y' = 2 * centreY - y. About 1.5 the values 0.5, 4 and -2.25 become 2.5, -1
        // and 5.25; these are exact in binary, so the test can compare for equality. The row with
        // 90 degrees and the same centre shows that the centre alone changes nothing.
        f32 angle, centreY;
        bool mirrored;
    } cases[] = {{0, 0, false}, {90, 1.5f, false}, {180, 0, true}, {180, 1.5f, true}};
    for (const auto& c : cases) {
        CopyOutlineForSide(RunPath("QDent1.TMP"), RunPath("VekAR1.TMP"), c.angle, c.centreY);
        const test::DentalRecords got = test::ReadVectorRecords(RunPath("VekAR1.TMP"));
        ASSERT_EQ(got.size(), outline.size()) << c.angle;
        for (std::size_t k = 0; k < got.size(); ++k) {
            const f32 x = got[k].x, y = got[k].y, wantX = outline[k].x, y0 = outline[k].y;
            EXPECT_EQ(+got[k].kind, +outline[k].kind);
            EXPECT_EQ(x, wantX);
            EXPECT_EQ(y, c.mirrored ? 2 * c.centreY - y0 : y0) << c.angle << " " << c.centreY << " record " << k;
        }
    }
}

// The side's stage outline: offset outwards around the copied crown
// outline; an outline that comes out empty stops the job with a message.
TEST_F(DentalStagePaths, SideOutlineOffsetsOutwardsAndRefusesAnEmptyOutline) {
    test::WriteVectorRecords("QDent1.TMP", DstContour({{0, 0}, {4, 0}, {4, 4}, {0, 4}}));
    // The source is not an argument: the crown outline comes from QDent1.TMP. Mirroring about 1.5
    // turns y 0 .. 4 into -1 .. 3, and the offset of 0.5 widens that to -1.5 .. 3.5 and x to -0.5
    // .. 4.5. The bounds below add 0.01 for rounding.
    SideOutline("QDent2.TMP", 180, 1.5f, 0.5f);
    ASSERT_EQ(CamError, 0);
    const test::DentalRecords got = test::ReadVectorRecords("QDent2.TMP");
    ASSERT_GT(got.size(), 4u);
    for (const TVectorRecord& r : got) {
        const f32 x = r.x, y = r.y;
        EXPECT_TRUE(x >= -0.51f && x <= 4.51f && y >= -1.51f && y <= 3.51f) << x << ", " << y;
    }
    EXPECT_TRUE(PointInOutline(2, 1, got.data(), i32(got.size())));
    // This point lies outside the copied square and inside the widened one, so it tells an outward
    // offset from an inward one.
    EXPECT_TRUE(PointInOutline(-0.4f, 1, got.data(), i32(got.size())));

    const test::DentalRecords before = test::ReadVectorRecords("QDent2.TMP");
    // Two crowns that enclose nothing: no records at all, and a lone start.
    for (const test::DentalRecords& crown : {test::DentalRecords{}, test::DentalRecords{MakeRecord(11, 1, 1, 0)}}) {
        test::WriteVectorRecords("QDent1.TMP", crown);
        // A fresh recorder for each crown, so that the count of one message applies to this call
        // and not to the sum of both.
        test::DentalBoxRecorder boxes;
        CamError = 0;
        SideOutline("QDent2.TMP", 0, 0, 0.5f);
        EXPECT_EQ(CamError, 1);
        EXPECT_EQ(boxes.boxes.size(), 1u);
        // A refused outline must leave the earlier file in place; its record count serves as the
        // sign of that.
        EXPECT_EQ(test::ReadVectorRecords("QDent2.TMP").size(), before.size());
    }
}

TEST_F(DentalStagePaths, ControlRecordsAsGoldenRecords) {
    TDentalJobParams job = test::FactoryDentalJob();
    // The angle and the height of the reference come from the job: they reappear below as the 180
    // and the 1.5 of the record whose x is -999. The turn record has the same kind 128 and differs
    // by its x of -1.
    job.ADREHWI = 180;
    job.VFRAUSZ = 1.5f;
    WriteStageHeader(test::DentalStageTool(0.5f, 0.5f));
    WriteStageReference(job);
    WriteTurnRecord(2.5f, 180);
    // The feed goes into x and the lift into the value of the kind-156 record, and y stays 0.
    WriteFeedRecord(1200, 3);
    AppendStageRecord(MakeRecord(11, 1, 2, 0));
    const test::DentalRecords got = test::ReadVectorRecords("PLayer0.TMP");
    ASSERT_EQ(got.size(), 12u + 4u);
    EXPECT_TRUE(RecordsHaveToolHeader(got.data(), 12));
    EXPECT_EQ(+got[0].kind, 1);
    DstExpectRecords(test::DentalRecords(got.begin() + 12, got.end()),
                     {MakeRecord(128, -999, 180, 1.5f), MakeRecord(128, -1, 180, 2.5f), MakeRecord(156, 1200, 0, 3),
                      MakeRecord(11, 1, 2, 0)},
                     "control records");
}

// A pass across a square: in, out through a side and back in, as records;
// passes through outline vertices are clipped at the vertex.
TEST_F(DentalStagePaths, ClippedPassesAsRecordTables) {
    const f32 lift = -3;
    // A crossing takes the value of the segment's end point and is not interpolated. In the vertex
    // case the segment from (0, 1) at 1 to (0, 4) at 2 leaves at (0, 2) with 2, not with 1.33. The
    // vertex belongs to two edges but yields a single crossing. An exit feeds to the crossing and
    // then lifts there; an entry lifts to the crossing and then feeds. A pass that ends inside
    // gets no closing lift, as the last case shows.
    const struct {
        const char* what;
        std::vector<TVectorRecord> outline;
        test::DentalRecords passes, want;
    } cases[] = {
        {"in, out, in",
         DstContour({{0, 0}, {4, 0}, {4, 4}, {0, 4}}),
         {MakeRecord(11, 1, 1, 0), MakeRecord(12, 3, 1, 0.5f), MakeRecord(12, 6, 1, 0.5f), MakeRecord(12, 6, 3, 0.5f),
          MakeRecord(12, 2, 3, 0.75f), MakeRecord(11, 9, 9, 0), MakeRecord(12, 9, 8, 1)},
         {MakeRecord(11, 1, 1, 0), MakeRecord(12, 3, 1, 0.5f), MakeRecord(12, 4, 1, 0.5f), MakeRecord(27, 4, 1, lift),
          MakeRecord(27, 4, 3, lift), MakeRecord(12, 4, 3, 0.75f), MakeRecord(12, 2, 3, 0.75f),
          MakeRecord(27, 2, 3, lift)}},
        {"through a vertex",
         DstContour({{0, -2}, {2, 0}, {0, 2}, {-2, 0}}),
         {MakeRecord(11, -4, 0, 0), MakeRecord(12, 0, 0, 1), MakeRecord(12, 0, 1, 1), MakeRecord(12, 0, 4, 2)},
         {MakeRecord(27, -2, 0, lift), MakeRecord(12, -2, 0, 1), MakeRecord(12, 0, 0, 1), MakeRecord(12, 0, 1, 1),
          MakeRecord(12, 0, 2, 2), MakeRecord(27, 0, 2, lift)}},
        {"other kinds pass",
         DstContour({{0, 0}, {4, 0}, {4, 4}, {0, 4}}),
         {MakeRecord(11, 1, 1, 0), MakeRecord(128, -1, 0, 2), MakeRecord(12, 2, 2, 1)},
         {MakeRecord(11, 1, 1, 0), MakeRecord(128, -1, 0, 2), MakeRecord(12, 2, 2, 1)}},
    };
    for (const auto& c : cases) {
        test::WriteVectorRecords("outline.TMP", c.outline);
        test::WriteVectorRecords("passes.TMP", c.passes);
        // The target is emptied first, so records of the preceding case cannot enter the
        // comparison.
        test::WriteVectorRecords("clipped.TMP", {});
        ClipPassesToOutline("passes.TMP", "outline.TMP", "clipped.TMP", lift);
        EXPECT_EQ(CamError, 0);
        DstExpectRecords(test::ReadVectorRecords("clipped.TMP"), c.want, c.what);
    }
}

// Zig-zag passes over a star and a concave crown outline: what is kept is
// shapely's intersection, nothing lies outside.
TEST_F(DentalStagePaths, ClippedZigZagEqualsShapelysIntersection) {
    std::vector<std::pair<f32, f32>> star, crown;
    // The radius alternates between 5 and 2, which gives five tips with notches between them; a
    // pass can therefore enter and leave several times. The crown below has three lobes and a
    // ripple, so its crossings fall at uneven places.
    for (int k = 0; k < 10; ++k) {
        const f64 a = k * 3.14159265358979 / 5, r = (k % 2) ? 2.0 : 5.0;
        star.push_back({f32(r * std::cos(a)), f32(r * std::sin(a))});
    }
    for (int k = 0; k < 60; ++k) {
        const f64 a = k * 2 * 3.14159265358979 / 60, r = 4 + 1.2 * std::cos(3 * a) + 0.3 * std::sin(7 * a);
        crown.push_back({f32(1.2 * r * std::cos(a) + 0.5), f32(r * std::sin(a) - 0.25)});
    }
    for (const auto* shape : {&star, &crown}) {
        test::DentalRecords passes;
        // Forty-one passes from y -6.5 to 5.5 run alternately left and right. Just the first
        // record is a start; the links between passes are feeds at x = -8 or 8, beyond both
        // shapes, and must vanish in the clipping. The points stand 1 apart, so crossings fall
        // within segments as well as near their ends.
        for (int j = 0; j <= 40; ++j) {
            const f32 y = -6.5f + 0.3f * f32(j);
            const bool ltr = j % 2 == 0;
            passes.push_back(MakeRecord(j == 0 ? 11 : 12, ltr ? -8.0f : 8.0f, y, 0.5f));
            for (int i = 1; i <= 16; ++i) passes.push_back(MakeRecord(12, ltr ? -8.0f + i : 8.0f - i, y, 0.5f));
        }
        test::WriteVectorRecords("outline.TMP", DstContour(*shape));
        test::WriteVectorRecords("passes.TMP", passes);
        test::WriteVectorRecords("clipped.TMP", {});
        ClipPassesToOutline("passes.TMP", "outline.TMP", "clipped.TMP", -2);
        ASSERT_EQ(CamError, 0);
        // The starting values fail the checks below, so an oracle that prints nothing readable
        // cannot pass as agreement.
        f64 hausdorff = 1, got = 0, want = 0, outside = 1;
        std::sscanf(Oracle("clip passes.TMP outline.TMP clipped.TMP").c_str(), "%lf %lf %lf %lf", &hausdorff, &got,
                    &want, &outside);
        EXPECT_LT(hausdorff, 1e-4);
        EXPECT_NEAR(got, want, 1e-3);
        // Guards against two empty results that would agree with each other.
        EXPECT_GT(want, 10.0);
        EXPECT_LT(outside, 1e-6);
        // Every piece (the passes start and end outside) is entered from a
        // lift at its first point and left by a lift at its last.
        const test::DentalRecords clipped = test::ReadVectorRecords(RunPath("clipped.TMP"));
        i32 pieces = 0;
        for (std::size_t k = 0; k < clipped.size(); ++k) {
            // Goes on just at the first record of a run of kind 12; later records of the run were
            // covered by the inner loop.
            if (clipped[k].kind != 12 || (k > 0 && clipped[k - 1].kind == 12)) continue;
            std::size_t end = k;
            while (end + 1 < clipped.size() && clipped[end + 1].kind == 12) ++end;
            ++pieces;
            // Both neighbours must exist before they are read. A run at the very start or end of
            // the file would also mean a missing lift.
            ASSERT_GT(k, 0u);
            ASSERT_LT(end + 1, clipped.size());
            const TVectorRecord in = clipped[k - 1], first = clipped[k], last = clipped[end], out = clipped[end + 1];
            EXPECT_EQ(+in.kind, 27);
            EXPECT_EQ(+out.kind, 27);
            EXPECT_TRUE(in.x == first.x && in.y == first.y) << k;
            EXPECT_TRUE(out.x == last.x && out.y == last.y) << end;
            const f32 inZ = in.value, outZ = out.value;
            EXPECT_EQ(inZ, -2.0f);
            EXPECT_EQ(outZ, -2.0f);
        }
        EXPECT_GT(pieces, 20);
    }
}

TEST(DentalStageDepth, ReduceCollinearAsARecordTable) {
    // The window holds the last two points, and b is written when the new point r leaves the line
    // from a through b. The depth counts as a third coordinate: equal XY direction with a value of
    // 1.5 instead of 1 still writes b, while steps of (1, 1, 1) and (2, 2, 2) are one line. A
    // repeat of b is dropped and leaves the window alone. When a is a start of kind 11, b is not
    // written even though the path turns.
    const struct {
        TVectorRecord a, b, r;
        bool writesB, dropped;
    } cases[] = {
        {MakeRecord(12, 0, 0, 1), MakeRecord(12, 1, 0, 1), MakeRecord(12, 2, 0, 1), false, false},
        {MakeRecord(12, 0, 0, 1), MakeRecord(12, 1, 0, 1), MakeRecord(12, 1, 1, 1), true, false},
        {MakeRecord(12, 0, 0, 1), MakeRecord(12, 1, 0, 1), MakeRecord(12, 2, 0, 1.5f), true, false},
        {MakeRecord(12, 0, 0, 1), MakeRecord(12, 1, 1, 2), MakeRecord(12, 3, 3, 4), false, false},
        {MakeRecord(12, 0, 0, 1), MakeRecord(12, 1, 0, 1), MakeRecord(12, 1, 0, 1), false, true},
        {MakeRecord(11, 0, 0, 0), MakeRecord(12, 1, 0, 1), MakeRecord(12, 5, 5, 1), false, false},
    };
    for (const auto& c : cases) {
        TCollinearWindow w{c.a, c.b};
        std::vector<TVectorRecord> out;
        ReduceCollinear(w, c.r, out);
        EXPECT_EQ(out.size(), c.writesB ? 1u : 0u);
        const TVectorRecord b = w.b;
        const f32 bx = b.x, rx = c.r.x, cbx = c.b.x;
        // After the call b is the new point, whether the old b was written or skipped; a dropped
        // point leaves it as it was.
        EXPECT_EQ(bx, c.dropped ? cbx : rx);
    }
}

TEST_F(DentalStagePaths, DepthLimitAsRecordTables) {
    std::filesystem::create_directories(RunPath("QDental"));
    // The log has to exist and be empty beforehand, so that the first call can be shown to add
    // nothing and the second to add its line.
    CreateEmptyFile(DentalWorkLogName());
    const test::DentalRecords paths = {
        MakeRecord(11, 0, 0, 0),      MakeRecord(12, 1, 0, 0.5f), MakeRecord(12, 2, 0, 2.0f),
        MakeRecord(12, 3, 0, 1.5f),   MakeRecord(12, 4, 0, 1.0f), MakeRecord(128, -1, 0, 2),
        MakeRecord(11, 0, 5, 0),      MakeRecord(10, 2, 5, 0),
    };
    // Limit above the top: unchanged, no log line.
    test::WriteVectorRecords("path.TMP", paths);
    LimitFinishingDepth("path.TMP", 5, 6);
    DstExpectRecords(test::ReadVectorRecords("path.TMP"), paths, "limit above top");
    EXPECT_EQ(ReadAll(RunPath("QDental/ARBEIREC.TXT")), "");

    // The values 2.0 and 1.5 are held at 1, which puts (2, 0), (3, 0) and (4, 0) on one line, and
    // the middle one drops out. The point (4, 0) is still held back when the level marker comes,
    // so it follows the marker. A start gets a feed at its own place with the depth of the next
    // point, 0.5 in the first path. The line of kind 10 comes out as kind 12 at the limit, and its
    // end point appears twice at the close of the file.
    LimitFinishingDepth("path.TMP", 5, 1);
    ASSERT_EQ(CamError, 0);
    DstExpectRecords(test::ReadVectorRecords("path.TMP"),
                     {MakeRecord(11, 0, 0, 0), MakeRecord(12, 0, 0, 0.5f), MakeRecord(12, 1, 0, 0.5f),
                      MakeRecord(12, 2, 0, 1), MakeRecord(128, -1, 0, 2), MakeRecord(12, 4, 0, 1),
                      MakeRecord(11, 0, 5, 0), MakeRecord(12, 0, 5, 1), MakeRecord(12, 2, 5, 1),
                      MakeRecord(12, 2, 5, 1)},
                     "limit 1");
    EXPECT_NE(ReadAll(RunPath("QDental/ARBEIREC.TXT")).find("  Schlichtweg Tiefenbegrenzung auf 1.000mm"), std::string::npos);
}

TEST_F(DentalStagePaths, FreeSpaceLevelsByTheFreeHeight) {
    TDentalJobParams job = HemisphereRelief();
    test::WriteVectorRecords("QDent2.TMP", DstContour({{-3, -3}, {7, -3}, {7, 5}, {-3, 5}}));
    // The sphere stands on z 1 .. 9, not centred in the blank's height: the
    // free height runs from the blank's top down to its top.
    TExtent3D side;
    WorkReliefExtent(side, true);
    const f32 top = side.max.value;
    // With an allowance of 0.2 and a step of 2 the free height decides the number of levels: 5 / 2
    // = 2.5 gives three, 2.09 / 2 = 1.045 gives one.
    job.VFROFFS = 0.2f;
    job.FREISCH = 2;
    job.FREIGRZ = 1;
    job.VVORSER = 50;
    job.VFREINW = 90;
    job.VFRAUSZ = 0;
    const struct {
        f32 free;     // the free height wanted per side
        f32 freigrz;  // the limit below which nothing is done
        i32 levels;   // 0: nothing written
    } cases[] = {{1.0f, 1.0f, 1}, {0.99f, 1.0f, 0}, {2.09f, 1.0f, 1}, {5.0f, 1.0f, 3}};
    for (const auto& c : cases) {
        // The blank's top is built from the wanted free height: for a top near 9 and a free height
        // of 1 it lies at -(9 + 0.2 + 1) = -10.2. The other face is its mirror image.
        job.RMMAT.min.value = -(top + job.VFROFFS + c.free);
        job.RMMAT.max.value = -job.RMMAT.min.value;
        const f32 blankTop = job.RMMAT.min.value, f = -blankTop - top - job.VFROFFS;
        // The limit is set from f as it comes out in floats, not from the round number in the
        // table. Otherwise rounding could push the case of equality to either side. A free height
        // equal to the limit is still roughed; one 0.01 below it is not.
        job.FREIGRZ = c.levels == 0 ? f + 0.01f : (c.free == c.freigrz ? f : c.freigrz);
        test::WriteVectorRecords("PLayer0.TMP", {});
        CamError = 0;
        FreeSpaceRoughing(job, test::DentalStageTool(0.5f, 0.5f), "PLayer0.TMP", 60);
        ASSERT_EQ(CamError, 0) << c.free;
        const test::DentalRecords got = test::ReadVectorRecords("PLayer0.TMP");
        if (c.levels == 0) {
            EXPECT_TRUE(got.empty()) << c.free;
            continue;
        }
        ASSERT_GT(got.size(), 3u) << c.free;
        DstExpectRecords(test::DentalRecords(got.begin(), got.begin() + 3),
                         {MakeRecord(128, -999, 0, blankTop), MakeRecord(128, -1, 0, blankTop),
                          MakeRecord(156, 500, 0, 2)},
                         "free space");
        // The call stores the height of its reference record back into the job, which the stages
        // after it can then read.
        EXPECT_EQ(job.VFRAUSZ, blankTop);
        // Passes of one level share one exact depth, so the number of distinct values is the
        // number of levels, and the largest is the deepest, which must reach the sphere's top less
        // the allowance.
        std::set<f32> depths;
        for (std::size_t k = 3; k < got.size(); ++k) {
            const f32 x = got[k].x, y = got[k].y, z = got[k].value;
            if (got[k].kind == 12) depths.insert(z);
            if (got[k].kind == 10 || got[k].kind == 12) {
                EXPECT_GE(x, -3.01f);
                EXPECT_LE(y, 5.01f);
            }
        }
        EXPECT_EQ(i32(depths.size()), c.levels) << c.free;
        EXPECT_NEAR(*depths.rbegin(), f, 0.02f) << c.free;
    }
}

// Method 1 takes the z range over the step, rounded, as its level count,
// but never fewer than one level: a relief lower than half a step (here a
// step 2.5 times the crown's height) is roughed in the one level that a
// step of its whole height gives, not left without passes.
TEST_F(DentalStagePaths, RoughingByLevelsGivesALowReliefOneLevel) {
    TDentalJobParams job = HemisphereRelief();
    test::WriteVectorRecords("QDent2.TMP", DstContour({{-3, -3}, {7, -3}, {7, 5}, {-3, 5}}));
    TExtent3D e;
    WorkReliefExtent(e, false);
    const f32 range = e.max.value - e.min.value;
    ASSERT_GT(range, 1.0f);
    std::vector<test::DentalRecords> got;
    // A step equal to the range gives 1 level directly. With 2.5 times the range the quotient is
    // 0.4, which rounds to 0 and has to be raised to 1.
    for (const f32 step : {range, 2.5f * range}) {
        test::WriteVectorRecords("PLayer0.TMP", {});
        CamError = 0;
        RoughingByLevels(job, "RELAR0.TMR", test::DentalStageTool(0.5f, 0.5f), 0.1f, 0, 50000, 2, 1, step);
        ASSERT_EQ(CamError, 0) << step;
        got.push_back(test::ReadVectorRecords("PLayer0.TMP"));
    }
    i32 feeds = 0;
    for (const TVectorRecord& r : got[0]) feeds += r.kind == 12 || r.kind == 10;
    // The first result must hold real passes; two empty files would otherwise count as equal.
    EXPECT_GT(feeds, 20);
    DstExpectRecords(got[1], got[0], "a step beyond the relief");
}

// Methods 2 and 3 over the hemisphere: the turn record by MATSKAR, the
// outline widened by VFKONFF, the level fractions with VFRSCHZ outside 1..3
// stored back as 2; the area passes lie on the relief (depth less the
// allowance) inside the outline.
TEST_F(DentalStagePaths, OutlineAndAreaRoughingOnTheHemisphere) {
    TDentalJobParams job = HemisphereRelief();
    test::WriteVectorRecords("QDent2.TMP", DstContour({{-1.5f, -2.5f}, {5.5f, -2.5f}, {5.5f, 4.5f}, {-1.5f, 4.5f}}));
    job.MATZ = 12;
    job.FREISCH = 1;
    job.VFROFFS = 0.1f;
    job.VFREINW = 90;
    job.VFRU000 = 10;
    job.VFRU180 = 20;
    // Depths count down from the relief's top in the side's frame (its
    // highest point, z 9).
    TExtent3D side;
    WorkReliefExtent(side, true);
    // The extent has heights upwards and the paths count downwards, hence the sign: a top at 9
    // stands in the records as -9.
    const f32 top = -side.max.value;
    EXPECT_NEAR(top, -9.0f, 0.05f);
    // With MATSKAR 1 the turn record holds half the material height, -12 / 2 = -6; with 2 it holds
    // the relief's top. The third row keeps the turn and changes the widening alone.
    const struct {
        i16 matskar;
        f32 vfkonff, turnZ;
    } cases[] = {{1, 0, -6}, {2, 0, top}, {2, 0.2f, top}};
    for (const auto& c : cases) {
        job.MATSKAR = c.matskar;
        job.VFKONFF = c.vfkonff;
        test::WriteVectorRecords("PLayer0.TMP", {});
        OutlineRoughing(job, test::DentalStageTool(0.5f, 0.5f), "RELAR0.TMR", "QDent2.TMP");
        ASSERT_EQ(CamError, 0);
        const test::DentalRecords got = test::ReadVectorRecords("PLayer0.TMP");
        ASSERT_GT(got.size(), 3u);
        const f32 turnZ = got[0].value;
        EXPECT_EQ(+got[0].kind, 128);
        EXPECT_NEAR(turnZ, c.turnZ, 1e-5);
        // The outline is a square about (2, 1) with half a side of 3.5. The farthest feed in x or
        // y from that centre is therefore 3.5, or 3.7 with the widening of 0.2.
        f32 reach = 0;
        for (const TVectorRecord& r : got)
            if (r.kind == 12) reach = std::max(reach, std::max(std::fabs(r.x - 2.0f), std::fabs(r.y - 1.0f)));
        EXPECT_NEAR(reach, 3.5f + c.vfkonff, 0.05f) << c.vfkonff;
    }
    std::string relief;
    WorkReliefName(relief);
    TReliefHeader h{};
    ReadReliefHeaderFile(relief, h);
    TReliefRaster r;
    ReadReliefRecordFlipped(relief, r);
    // The raster holds heights in steps of dz, so the highest step times dz is the top in path
    // units.
    const f32 zTop = h.dz * h.zmax;
    // Interpolates the relief between its four neighbours and returns the depth below the top. The
    // cell index stops at the last but one column and row, because i + 1 and j + 1 are read too; a
    // point on the far edge is then reached with a fraction of 1.
    auto depthAt = [&](f32 x, f32 y) {
        const f64 fx = (f64(x) - h.x0) / h.dx, fy = (f64(y) - h.y0) / h.dy;
        const i32 i = std::clamp(i32(std::floor(fx)), 0, r.Columns() - 2), j = std::clamp(i32(std::floor(fy)), 0, r.Rows() - 2);
        const f64 u = fx - i, v = fy - j;
        const f64 z = (1 - u) * (1 - v) * r.Row(j)[i] + u * (1 - v) * r.Row(j)[i + 1] + (1 - u) * v * r.Row(j + 1)[i] +
                      u * v * r.Row(j + 1)[i + 1];
        return f64(zTop) - z * h.dz;
    };
    for (const i16 schz : {i16(1), i16(5)}) {
        job.VFRSCHZ = schz;
        test::WriteVectorRecords("PLayer0.TMP", {});
        AreaRoughing(job, relief, "QDent2.TMP", 1, 0, 50, test::DentalStageTool(0.5f, 0.5f));
        ASSERT_EQ(CamError, 0);
        // The routine corrects the job it is given: 5 lies outside the range and comes back as 2,
        // while 1 stays.
        EXPECT_EQ(job.VFRSCHZ, schz == 1 ? 1 : 2);
        const test::DentalRecords got = test::ReadVectorRecords("PLayer0.TMP");
        const test::DentalRecords outline = test::ReadVectorRecords("QDent2.TMP");
        i32 points = 0;
        for (const TVectorRecord& p : got) {
            if (p.kind != 12) continue;
            const f32 x = p.x, y = p.y, z = p.value;
            EXPECT_TRUE(PointInsideOutline(x, y, outline.data(), i32(outline.size()))) << x << ", " << y;
            if (schz == 1) {
                ++points;
                // The passes stay 0.1 above the relief, so a point where the relief is 3 deep is
                // expected at 2.9. The tolerance allows for the passes' sampling and one height
                // step.
                EXPECT_NEAR(z, depthAt(x, y) - job.VFROFFS, 0.001 + 0.1 + h.dz) << x << ", " << y;
            }
        }
        if (schz == 1) {
            EXPECT_GT(points, 50);
        }
    }
    FreeLayer(r);
}

// The finishing passes over the hemisphere under a ball of 0.5 mm (the
// relief core's envelope, which agrees with scipy's grey_dilation with the
// ball's structure away from the silhouette, where the core's footprint
// reaches a little farther): every point lies inside the outline at the
// envelope's depth within the sampling tolerance and the bilinear error
// over a cell.
TEST_F(DentalStagePaths, FinishingPassesLieOnTheBallEnvelopeInsideTheOutline) {
    TDentalJobParams job = HemisphereRelief();
    test::WriteVectorRecords("QDent2.TMP", DstContour({{-1.5f, -2.5f}, {5.5f, -2.5f}, {5.5f, 4.5f}, {-1.5f, 4.5f}}));
    // The oracle has to read the relief before the next call, which writes the envelope over the
    // same file.
    Oracle("envelope RELAR0.TMR envelope.bin 0.5");
    ToolEnvelopeRelief("RELAR0.TMR", "RELAR0.TMR", kEnvelopeDisk, 0, 0, 0.5f, 0.5f);
    ASSERT_EQ(ReliefIoState, 0);
    TReliefHeader h{};
    ReadReliefHeaderFile("RELAR0.TMR", h);
    const i32 rows = h.rows, columns = h.columns;
    const f64 x0 = h.x0, y0 = h.y0, dx = h.dx, dy = h.dy, dz = h.dz, top = h.zmax;
    std::vector<f64> scipy(std::size_t(rows) * std::size_t(columns));
    {
        FILE* f = std::fopen(RunPath("envelope.bin").c_str(), "rb");
        ASSERT_NE(f, nullptr);
        // A short read means that the oracle's grid has another size than the header read from the
        // envelope, and an index by row and column would then be wrong.
        ASSERT_EQ(std::fread(scipy.data(), sizeof(f64), scipy.size(), f), scipy.size());
        std::fclose(f);
    }
    TReliefRaster env;
    ReadReliefRecordFlipped("RELAR0.TMR", env);
    ASSERT_EQ(env.Rows(), rows);
    i32 agree = 0;
    for (i32 j = 0; j < rows; ++j)
        for (i32 i = 0; i < columns; ++i)
            agree += std::fabs(env.Row(j)[i] - scipy[std::size_t(j) * std::size_t(columns) + std::size_t(i)]) <= 2;
    // Nine tenths of the grid points must agree within two height steps; the rest is left for the
    // silhouette, where the footprints differ.
    EXPECT_GE(agree, rows * columns * 9 / 10);
    // The expected depth comes from the relief core's own envelope, not from scipy's array, since
    // the passes were made on the former. It is interpolated within the cell in height steps and
    // turned into a depth by dz at the end.
    auto envelopeDepth = [&](f64 x, f64 y) {
        const f64 u = (x - x0) / dx, v = (y - y0) / dy;
        const i32 i = std::clamp(i32(u), 0, columns - 2), j = std::clamp(i32(v), 0, rows - 2);
        const f64 fx = u - i, fy = v - j;
        auto at = [&](i32 jj, i32 ii) { return f64(env.Row(jj)[ii]); };
        const f64 w = (1 - fx) * (1 - fy) * at(j, i) + fx * (1 - fy) * at(j, i + 1) + (1 - fx) * fy * at(j + 1, i) +
                      fx * fy * at(j + 1, i + 1);
        return (top - w) * dz;
    };
    TPathParams settings{};
    ReadParamRecord(7, &settings, i32(sizeof settings));
    const test::DentalRecords outline = test::ReadVectorRecords("QDent2.TMP");
    for (const char letter : {'a', 'A'}) {
        test::WriteVectorRecords("PLayer0.TMP", {});
        FinishingPassesOnRelief(job, "RELAR0.TMR", test::DentalStageTool(0, 0.5f), 0.001f, settings, 90, 5, 0.01745f,
                                letter, 40, "QDent2.TMP");
        ASSERT_EQ(CamError, 0) << letter;
        const test::DentalRecords got = test::ReadVectorRecords("PLayer0.TMP");
        ASSERT_GT(got.size(), 10u);
        EXPECT_EQ(+got[0].kind, 128);
        i32 points = 0;
        for (const TVectorRecord& p : got) {
            if (p.kind != 12) continue;
            ++points;
            const f32 x = p.x, y = p.y, z = p.value;
            // Inside the rectangle, or on it ('A' runs the outline too).
            EXPECT_TRUE(x >= -1.501f && x <= 5.501f && y >= -2.501f && y <= 4.501f) << x << ", " << y;
            const f64 want = envelopeDepth(x, y);
            EXPECT_NEAR(z, want, 0.001 + 2 * dz) << letter << " " << x << ", " << y;
        }
        // The checks in the loop say nothing when no feed is found, so a minimum number of points
        // is asked for.
        EXPECT_GT(points, 20) << letter;
    }
    FreeLayer(env);
}

}  // namespace
}  // namespace quor

namespace quor {
namespace {

TEST_F(DentalStagePaths, OffsetOutlineInMemoryWidensOrLeavesEmpty) {
    const test::DentalRecords square = DstContour({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    TRecordBuffer source, result;
    AllocRecordBufferN(source, i32(square.size()));
    // The buffer has room for the number of records asked for above, so the copy must not exceed
    // square.size().
    std::copy(square.begin(), square.end(), source.records);
    OffsetOutlineInMemory(source, result, 0.5f);
    ASSERT_EQ(CamError, 0);
    ASSERT_GT(result.count, 4);
    f32 lo = 1e9f, hi = -1e9f;
    for (i32 k = 0; k < result.count; ++k) {
        const f32 x = result.records[k].x;
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    EXPECT_NEAR(lo, -0.5f, 0.01f);
    EXPECT_NEAR(hi, 4.5f, 0.01f);
    // An offset of 0 gives an empty result and not a copy of the source. The result still held the
    // widened outline, so this also shows that old records are dropped.
    OffsetOutlineInMemory(source, result, 0);
    EXPECT_EQ(result.count, 0);
    // Lowering the count makes the source look like three records, too few for an outline here,
    // without a second buffer.
    source.count = 3;
    OffsetOutlineInMemory(source, result, 0.5f);
    EXPECT_EQ(result.count, 0);
    FreeRecordBuffer(source);
    FreeRecordBuffer(result);
}

}  // namespace
}  // namespace quor

namespace quor {
namespace {

// A working relief the relief core refuses (cut short, its header's steps
// no numbers) stops every relief stage with CamError set; nothing but the
// control records reaches the stage file.
TEST_F(DentalStagePaths, DamagedReliefsStopTheStage) {
    TDentalJobParams job = HemisphereRelief();
    test::WriteVectorRecords("QDent2.TMP", DstContour({{-1.5f, -2.5f}, {5.5f, -2.5f}, {5.5f, 4.5f}, {-1.5f, 4.5f}}));
    // The whole file is kept in memory because the loop below overwrites it on disk with a damaged
    // version for each stage.
    const std::string whole = ReadAll(RunPath("RELAR0.TMR"));
    std::string nanSteps = whole;
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    // Byte 10 lies within the header, where one of the steps is stored. The copy by bytes avoids
    // writing a float through a pointer at an offset that need not be aligned.
    std::memcpy(&nanSteps[10], &nan, 4);
    TPathParams settings{};
    ReadParamRecord(7, &settings, i32(sizeof settings));
    job.VFRSCHZ = 1;
    // The first form keeps its beginning and lacks heights; the second has its full length and a
    // step that is not a number. A check of the file size alone would miss the second.
    for (const std::string& damaged : {whole.substr(0, whole.size() / 2), nanSteps}) {
        for (int stage = 0; stage < 4; ++stage) {
            // Relief, stage file and error flag are set anew for each stage, so that a stage
            // cannot pass on the error or the records of the one before.
            WriteAll(RunPath("RELAR0.TMR"), damaged);
            test::WriteVectorRecords("PLayer0.TMP", {});
            CamError = 0;
            switch (stage) {
                case 0: RoughingByLevels(job, "RELAR0.TMR", test::DentalStageTool(0.5f, 0.5f), 0.1f, 0, 50000, 2, 1, 1); break;
                case 1: OutlineRoughing(job, test::DentalStageTool(0.5f, 0.5f), "RELAR0.TMR", "QDent2.TMP"); break;
                case 2: AreaRoughing(job, "RELAR0.TMR", "QDent2.TMP", 1, 0, 50, test::DentalStageTool(0.5f, 0.5f)); break;
                default:
                    FinishingPassesOnRelief(job, "RELAR0.TMR", test::DentalStageTool(0.5f, 0.5f), 0.001f, settings, 0, 5,
                                            0.01745f, 'a', 40, "QDent2.TMP");
                    break;
            }
            EXPECT_NE(CamError, 0) << "stage " << stage;
            for (const TVectorRecord& r : test::ReadVectorRecords("PLayer0.TMP"))
                EXPECT_TRUE(r.kind == 128 || r.kind == 156) << "stage " << stage << " kind " << int(r.kind);
        }
    }
}

}  // namespace
}  // namespace quor

namespace quor {
namespace {

// The banded outline of the clipping answers as PointInOutline on random
// points, points level with vertices and points just beside them, for a
// star, a wavy ring of 2,000 vertices and random polygons that cross
// themselves.
TEST(DentalStageBands, BandedInsideAnswersAsThePlainTest) {
    // The fixed seed repeats the same sequence in every run of a given build, so a failing point
    // can be found again.
    std::mt19937 rng(2423);
    std::uniform_real_distribution<f32> u(-8, 8);
    std::vector<std::vector<TVectorRecord>> shapes;
    std::vector<std::pair<f32, f32>> star, ring;
    for (int k = 0; k < 10; ++k) {
        const f64 a = k * 3.14159265358979 / 5, r = (k % 2) ? 2.0 : 5.0;
        star.push_back({f32(r * std::cos(a)), f32(r * std::sin(a))});
    }
    for (int k = 0; k < 2000; ++k) {
        const f64 a = 6.2831853 * k / 2000, r = 6 + std::cos(5 * a) + 0.3 * std::sin(37 * a);
        ring.push_back({f32(r * std::cos(a)), f32(r * std::sin(a))});
    }
    shapes.push_back(DstContour(star));
    shapes.push_back(DstContour(ring));
    for (int n = 0; n < 5; ++n) {
        std::vector<std::pair<f32, f32>> poly;
        // Rounding y to whole numbers puts several vertices on the same level and makes horizontal
        // edges likely, where a test by crossings has to decide ties. The braces fix the order of
        // the two draws, x before y.
        for (int k = 0; k < 7 + n * 5; ++k) poly.push_back({u(rng), std::round(u(rng))});
        shapes.push_back(DstContour(poly));
    }
    for (const auto& shape : shapes) {
        // The bands are built once for a shape and then asked 3,000 times, against the plain test
        // that walks the same records.
        const TOutlineBands bands(shape.data(), i32(shape.size()));
        for (int k = 0; k < 3000; ++k) {
            f32 x = u(rng), y = u(rng);
            // A third of the points keeps its random y, a third takes the exact y of a vertex, and
            // a third the next float above it. The last two fall on and just beside the limits
            // between edges, where a different rounding or a strict comparison would show.
            if (k % 3 == 1) y = shape[std::size_t(rng() % shape.size())].y;
            if (k % 3 == 2) y = std::nextafter(shape[std::size_t(rng() % shape.size())].y, 100.0f);
            EXPECT_EQ(bands.Inside(x, y), PointInOutline(x, y, shape.data(), i32(shape.size()))) << x << ", " << y;
        }
    }
}

}  // namespace
}  // namespace quor

namespace quor {
namespace {

// The finishing over the crown's exact heights, as the finishing stages
// run it (the heights of the crown as rasterised, its envelope smoothed
// upwards, the passes along X, the lift): along the passes' own XY path
// the ball leaves the surface the exact cutter cuts there within 0.01 mm
// on at least 99 % of the grid points it reaches, also below the sphere's
// equator, where it drops to the floor, and cuts into none (numpy:
// tests/relief_workspace/oracles/exact_drop.py).
TEST_F(DentalStagePaths, FinishingFollowsTheCrownsExactHeights) {
    TDentalJobParams job = HemisphereRelief();
    test::WriteVectorRecords("QDent2.TMP", DstContour({{-3, -4}, {7, -4}, {7, 6}, {-3, 6}}));
    TReliefHeader h{};
    ASSERT_TRUE(ReadReliefHeaderFile("RELAR0.TMR", h));
    const std::string bytes = ReadAll(RunPath("RELAR0.TMR"));
    // After the header the file must hold two bytes for each grid point, or the raw heights
    // written next would not match the grid given to the judge.
    ASSERT_EQ(bytes.size(), std::size_t(kReliefHeaderSize) + std::size_t(h.rows) * std::size_t(h.columns) * 2);
    WriteAll(RunPath("crown.raw"), bytes.substr(kReliefHeaderSize));
    const TToolRecord ball = test::DentalStageTool(0, 0.5f);
    TToolHeights exact;
    // The crown's heights are loaded here because the envelope and the smoothing below overwrite
    // RELAR0.TMR. The raw copy for the judge is taken before that for the same reason.
    ASSERT_TRUE(LoadToolHeights("RELAR0.TMR", ball.FrS, ball.FWi, ball.FrK, ball.SnR, exact));
    ToolEnvelopeRelief("RELAR0.TMR", "RELAR0.TMR", kEnvelopeDisk, ball.FrS, ball.FWi, ball.FrK, ball.SnR);
    SmoothReliefFileAbove("RELAR0.TMR", "RELAR0.TMR", 5);
    ASSERT_EQ(ReliefIoState, 0);
    test::WriteVectorRecords("PLayer0.TMP", {});
    FinishingPassAtAngle(job, "RELAR0.TMR", "QDent2.TMP", ball, 40, 0, 1, &exact);
    ASSERT_EQ(CamError, 0);
    // The header was read before the envelope was made, so this is the top of the crown itself,
    // and both the lift and the judge measure from it.
    const f64 top = f64(h.zmax) * f64(h.dz);
    ASSERT_TRUE(LiftPathFileAboveRelief("PLayer0.TMP", 0, exact, top, 0.0f, 0.01f));
    std::string calls;
    for (const TVectorRecord& r : test::ReadVectorRecords("PLayer0.TMP")) {
        char line[128];
        // Starts become traverses at a height of 50 and feeds go down to the negated value, since
        // the records count depth downwards and the calls take heights. Records of other kinds are
        // left out.
        if (r.kind == 11) std::snprintf(line, sizeof line, "STRAIGHT_TRAVERSE(%.4f, %.4f, 50)\n", f64(r.x), f64(r.y));
        else if (r.kind == 12) std::snprintf(line, sizeof line, "STRAIGHT_FEED(%.4f, %.4f, %.4f)\n", f64(r.x), f64(r.y), -f64(r.value));
        else continue;
        calls += line;
    }
    WriteAll(RunPath("calls.txt"), calls);
    const test::TExactDropGrid g{h.rows, h.columns, h.dx, h.dy, h.dz, h.x0, h.y0, top};
    test::TExactDropVerdict v;
    ASSERT_TRUE(test::JudgeExactDrop(RunPath("crown.raw"), g, 0, 0, 0.5, 0.5, RunPath("calls.txt"), 0, 0, 0.01, 0.02, v));
    // The share of points left too high is taken over the judged points, so a path that reached
    // only a few of them would prove little.
    EXPECT_GT(v.nodes, 5000);
    EXPECT_EQ(v.below, 0) << v.worst << " mm deep at " << v.x << " " << v.y;
    EXPECT_LE(v.OverShare(), 0.01) << v.over << " of " << v.nodes << " grid points, up to " << v.highest << " mm at "
                                   << v.hx << " " << v.hy;
}

}  // namespace
}  // namespace quor
