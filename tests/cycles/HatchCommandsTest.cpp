// Hatching as a path block and laser hatching after their forms: the path
// block, the safety question, the outside area beyond the layout limits,
// block-wise runs, the direction sets, the contour path after the lines;
// and the depth profile over the distance to the contours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "../toolpath/PathRecordFiles.h"
#include "cycles/HatchCommands.h"
#include "cycles/ProfileDepth.h"
#include "drawing/SelectionState.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "support/Fixture.h"
#include "support/Recorders.h"
#include "toolpath/CamInput.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/ToolTable.h"

namespace quor {
namespace {
namespace hatch_commands {

using HcRecs = std::vector<TVectorRecord>;

// Returns a closed contour of five records: kind 11 starts it, four records of kind 10 draw the
// edges, and the last one repeats the start point. Checks further down count on these five records
// when they index back from the end of a block.
HcRecs HcSquare(f32 x0, f32 y0, f32 x1, f32 y1) {
    return {MakeRecord(11, x0, y0), MakeRecord(10, x1, y0), MakeRecord(10, x1, y1), MakeRecord(10, x0, y1),
            MakeRecord(10, x0, y0)};
}

// A 20 x 20 square with a 4 x 4 hole in its middle.
HcRecs HcFrame() {
    // The outline comes first and the hole second. The block-wise check relies on this order when
    // it looks for the outline ten records from the end and the hole five from the end.
    HcRecs r = HcSquare(10, 10, 30, 30);
    const HcRecs hole = HcSquare(18, 18, 22, 22);
    r.insert(r.end(), hole.begin(), hole.end());
    return r;
}

// Builds parameters with everything not named here zeroed. The area comes from the data by
// default; tests that need the area outside the contours set boundsFromData back to 0.
THatchParams HcHatch(f32 spacing, f32 safety, f32 angle) {
    THatchParams h{};
    h.spacing = spacing;
    h.inset = safety;
    h.angle = angle;
    h.boundsFromData = 1;
    h.copyContours = 'N';
    h.laserDirections = 1;
    return h;
}

// The line segments of the records between header and end record.
struct HcLine {
    f64 x0, y0, x1, y1;
};
// Pairs each record of kind 10 with the record before it. A record of kind 11 starts a new chain,
// so the jump from the end of one chain to the start of the next is not counted as a line. Empty
// input or a single record gives no lines.
std::vector<HcLine> HcLines(const HcRecs& recs) {
    std::vector<HcLine> out;
    for (std::size_t i = 1; i < recs.size(); ++i)
        if (recs[i].kind == 10 && (recs[i - 1].kind == 11 || recs[i - 1].kind == 10))
            out.push_back({recs[i - 1].x, recs[i - 1].y, recs[i].x, recs[i].y});
    return out;
}

// Runs each hatch command in a run directory of its own, with source and result passed as record
// files: the contours go in through the CAM input file and the result is read back from
// Layer17.TMP.
class HatchCommandRun : public test::RunDirTest {
protected:
    void SetUp() override {
        test::RunDirTest::SetUp();
        // The block must exist before the defaults are written into it. HcParams reads its
        // starting values from here, so no test sees parameters left by another.
        NewParamBlock();
        ResetParamsToDefaults();
        // The layout spans x 0 to 200 and y 0 to 100. Hatches that do not take their bounds from
        // the data are measured against it, so the squares in the tests are placed with these
        // numbers in mind.
        LayoutLimits.min = TQ2RRecord{1, 0, 0};
        LayoutLimits.max = TQ2RRecord{5, 200, 100};
        TToolRecord t{};
        t.Nam = "Engraver";
        t.FEt = 0.2f;
        t.FrS = 0.1f;
        t.VXY = 1.0f;
        t.EVZ = 0.5f;
        t.WSt = 1;
        PutTool(t, 1);
        CamError = 0;
    }
    void TearDown() override {
        // KernelSignals is global, so handlers left in place would still be called in the next
        // test.
        KernelSignals = TKernelSignals{};
        test::RunDirTest::TearDown();
    }
    // Starts from parameter record 32 and overrides only what the tests depend on. Storing with
    // 'J' goes with tool slot 1, which SetUp fills; any other letter gives slot -1 and bare
    // records.
    static TCamCycleParams HcParams(char store) {
        TCamCycleParams p{};
        ReadParamRecord(32, &p, i32(sizeof p));
        p.toolSlot = store == 'J' ? 1 : -1;
        p.targetLayer = 17;
        p.storeWithTool = store;
        p.deleteSource = 'N';
        p.orientation = 2;
        p.laserSpacing = 0.5f;
        p.allowance = 0.0f;
        return p;
    }
    // Empties both layers before writing the source, so that a loop over several cases never reads
    // the output of the case before. Layer 0 is the current layer, and the source is expected back
    // there after the run.
    void Input(const HcRecs& src) {
        test::WriteRecordFile(RunPath("Layer17.TMP"), {});
        test::WriteRecordFile(RunPath("Layer0.TMP"), {});
        test::WriteRecordFile(RunPath(kCamInputFile), src);
        SelectionPresent = 1;
        CurrentLayer = 0;
    }
    HcRecs Target() { return test::ReadRecordFile(RunPath("Layer17.TMP")); }
    // Strips the tool header and the single end record from a stored block, leaving the hatch
    // lines and copied contours. Records without a header are returned unchanged, so both ways of
    // storing can be checked by the same code.
    static HcRecs Body(const HcRecs& t) {
        if (!RecordsHaveToolHeader(t.data(), int(t.size()))) return t;
        return HcRecs(t.begin() + kPathHeaderRecords, t.end() - 1);
    }
};

TEST_F(HatchCommandRun, PathBlockCasesOfTheHatch) {
    struct Case {
        const char* name;
        THatchParams h;
        char store;
        // The reply given to a message box. For the safety question, Yes lowers 0.8 to half the
        // spacing of 1.0, so 0.5 is stored, and No keeps 0.8.
        i32 answer;
        u8 error;
        // Counts the safety question and the failure message alike. A safety of 0.1 is below half
        // the spacing and raises no question, so the one box in the angle 360 case is the failure
        // message.
        std::size_t boxes;
        f32 storedSafety;  // in record 24 after the run
    };
    THatchParams blockWise = HcHatch(1.0f, 0.1f, 0.0f);
    blockWise.blockWise = 1;
    blockWise.copyContours = 'J';
    const Case cases[] = {
        {"safety 0.8 taken down to half the spacing", HcHatch(1.0f, 0.8f, 0.0f), 'J', kIdYes, 0, 1, 0.5f},
        {"safety 0.8 kept", HcHatch(1.0f, 0.8f, 0.0f), 'J', kIdNo, 0, 1, 0.8f},
        {"stored without the tool", HcHatch(1.0f, 0.1f, 0.0f), 'N', kIdOk, 0, 0, 0.1f},
        {"block-wise with the contours", blockWise, 'J', kIdOk, 0, 0, 0.1f},
        {"angle 360 refused by the hatcher", HcHatch(1.0f, 0.1f, 360.0f), 'J', kIdOk, heBadAngle, 1, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Input(HcFrame());
        TToolRecord tool{};
        GetTool(tool, 1);
        test::BoxRecorder boxes(c.answer);
        const u8 error = RunHatch(c.h, HcParams(c.store), tool);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(boxes.Texts().size(), c.boxes);
        THatchParams stored{};
        // Read back even for the refused angle: the parameters are stored although no hatch is
        // written.
        ReadParamRecord(kHatchParamRecord, &stored, i32(sizeof stored));
        EXPECT_FLOAT_EQ(stored.inset, c.storedSafety);
        const HcRecs t = Target();
        if (c.error != 0) {
            EXPECT_TRUE(t.empty());
            EXPECT_EQ(boxes.Texts()[0], MessageText(kMsgHatchFailed, -kMessageTextLength));
            continue;
        }
        ASSERT_FALSE(t.empty());
        EXPECT_EQ(RecordsHaveToolHeader(t.data(), int(t.size())), c.store == 'J');
        if (c.store == 'J') {
            // The unary plus passes a copy of the field, so the macro binds no reference to a
            // member of the 13-byte record, and a one-byte kind prints as a number.
            EXPECT_EQ(+t.back().kind, kKindBlockEnd);
        }
        // Every line lies in the frame and outside the hole, the safety
        // distance away from both.
        const f64 keep = c.storedSafety - 1e-3;
        const HcRecs body = Body(t);
        int lines = 0;
        for (const HcLine& l : HcLines(body)) {
            // Recognises copied contour edges as vertical or horizontal segments lying exactly on
            // a coordinate of the outline or the hole. They sit on the contour itself and would
            // fail the safety distance below.
            const bool contour = (l.x0 == l.x1 && (l.x0 == 10 || l.x0 == 30 || l.x0 == 18 || l.x0 == 22)) ||
                                 (l.y0 == l.y1 && (l.y0 == 10 || l.y0 == 30 || l.y0 == 18 || l.y0 == 22));
            if (contour && c.h.copyContours == 'J') continue;
            ++lines;
            EXPECT_NEAR(l.y0, l.y1, 1e-4);
            for (const f64 x : {l.x0, l.x1}) {
                EXPECT_GE(x, 10 + keep);
                EXPECT_LE(x, 30 - keep);
                if (l.y0 > 18 && l.y0 < 22) {
                    EXPECT_TRUE(x <= 18 - keep || x >= 22 + keep) << x << " " << l.y0;
                }
            }
        }
        // Keeps the loop from passing on an empty result. The frame is 20 high and the spacing 1,
        // so even with 0.8 taken off at both sides there are about 18 rows, and those at the hole
        // are split in two.
        EXPECT_GT(lines, 15);
        if (c.h.blockWise == 1) {
            // The outline and the hole follow the lines of their region.
            EXPECT_EQ(+body[body.size() - 10].x, 10.0f);
            EXPECT_EQ(+body[body.size() - 5].x, 18.0f);
        }
        // The source went back into its layer.
        EXPECT_EQ(test::ReadRecordFile(RunPath("Layer0.TMP")).size(), HcFrame().size());
    }
}

TEST_F(HatchCommandRun, OutsideHatchBeyondTheLimitsWritesNothing) {
    Input(HcSquare(150, 50, 250, 90));  // reaches past x 200
    THatchParams h = HcHatch(1.0f, 0.1f, 0.0f);
    // With 0 the area is taken from LayoutLimits. The square ends at x 250, beyond the limit of
    // 200, so the run must refuse with heBounds and leave the target empty.
    h.boundsFromData = 0;
    TToolRecord tool{};
    GetTool(tool, 1);
    test::BoxRecorder boxes;
    EXPECT_EQ(RunHatch(h, HcParams('J'), tool), heBounds);
    EXPECT_TRUE(Target().empty());
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], MessageText(kMsgHatchFailed, -kMessageTextLength));
}

TEST(LaserHatchAngles, DirectionSets) {
    const std::vector<std::vector<f32>> want = {
        {0}, {0, 90}, {0, 60, 120}, {0, 45, 90, 135}, {0, 36, 72, 108, 144}, {0, 30, 60, 90, 120, 150}};
    // Set k holds k directions spaced 180 / k degrees apart, starting at 0: set 5 steps by 36 and
    // ends at 144. Sets count from 1, hence the index k - 1.
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(LaserHatchAngles(k), want[std::size_t(k - 1)]) << k;
    TToolRecord t{};
    // The width 0.6 arrives halved, as 0.3, in both FrS and SnR.
    InitLaserTool(t, 3, 0.6f);
    EXPECT_EQ(t.Nam.View(), "Laser");
    EXPECT_FLOAT_EQ(t.FrS, 0.3f);
    EXPECT_FLOAT_EQ(t.SnR, 0.3f);
    EXPECT_FLOAT_EQ(t.FEt, 0.0f);
    EXPECT_EQ(t.WSt, 1);
    EXPECT_EQ(t.version, 53);
}

// The directions of the lines in the target (degrees in 0..180).
std::set<int> HcDirections(const HcRecs& body) {
    std::set<int> d;
    for (const HcLine& l : HcLines(body)) {
        // Very short segments are left out because coordinate rounding can turn their angle
        // noticeably.
        if (std::hypot(l.x1 - l.x0, l.y1 - l.y0) < 0.5) continue;
        double a = std::atan2(l.y1 - l.y0, l.x1 - l.x0) * 180.0 / 3.14159265358979323846;
        // A line drawn backwards has the same direction, so angles are folded into one half turn:
        // -135 becomes 45. Values just below 0 stay and round to 0, and 179.8 becomes -0.2 below
        // and also rounds to 0.
        if (a < -0.5) a += 180.0;
        if (a >= 179.5) a -= 180.0;
        d.insert(int(std::lround(a)));
    }
    return d;
}

TEST_F(HatchCommandRun, LaserDirectionsAreasAndContourPath) {
    struct Case {
        const char* name;
        u8 set;
        i16 side;      // 1 raised, 2 recessed
        char engrave;
        char store;
    };
    // Contours are copied only with sets 2 and 6, which both contain 0 and 90 degrees. The edges
    // of the square therefore add no direction that the comparison with the wanted set would
    // reject.
    const Case cases[] = {
        {"set 1 recessed", 1, 2, 'N', 'J'},
        {"set 4 writes four directions", 4, 2, 'N', 'J'},
        {"set 6 recessed with the contours", 6, 2, 'J', 'J'},
        {"set 2 raised", 2, 1, 'N', 'J'},
        {"slot -1: bare records", 2, 2, 'J', 'N'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Input(HcSquare(10, 10, 30, 30));
        THatchParams h = HcHatch(0.5f, 0.0f, 0.0f);
        h.laserDirections = c.set;
        h.copyContours = c.engrave;
        // A recessed form is hatched within the bounds of its own data; a raised one needs the
        // surroundings, so its area comes from the layout limits.
        h.boundsFromData = c.side == 2 ? 1 : 0;
        TCamCycleParams p = HcParams(c.store);
        p.orientation = c.side;
        TToolRecord tool{};
        InitLaserTool(tool, 17, 1.0f);
        test::BoxRecorder boxes;
        EXPECT_TRUE(RunLaserHatch(h, p, tool));
        EXPECT_TRUE(boxes.Texts().empty());
        const HcRecs t = Target();
        ASSERT_FALSE(t.empty());
        EXPECT_EQ(RecordsHaveToolHeader(t.data(), int(t.size())), c.store == 'J');
        const HcRecs body = Body(t);
        std::set<int> want;
        for (const f32 a : LaserHatchAngles(c.set)) want.insert(int(std::lround(a)));
        EXPECT_EQ(HcDirections(body), want);
        for (const TVectorRecord& r : body) {
            const bool inSquare = r.x >= 10 && r.x <= 30 && r.y >= 10 && r.y <= 30;
            // Recessed: only inside; raised: only outside (or on) the square.
            if (c.side == 2) {
                EXPECT_TRUE(inSquare) << r.x << "," << r.y;
            } else {
                // The margin of 0.01 allows for line ends that lie on the edge of the square, give
                // or take rounding.
                EXPECT_FALSE(r.x > 10.01f && r.x < 29.99f && r.y > 10.01f && r.y < 29.99f) << r.x << "," << r.y;
            }
        }
        if (c.engrave == 'J') {
            // The contour (oriented, allowance 0) closes the block.
            const HcRecs tail(body.end() - 5, body.end());
            EXPECT_EQ(+tail[0].kind, 11);
            for (const TVectorRecord& r : tail) EXPECT_TRUE(r.x == 10 || r.x == 30) << r.x;
        }
    }
}

// --- the depth profile ----------------------------------------------------------

TProfileCurve HcRamp(f32 length, f32 depth) {
    // Sample k holds depth * k / kProfileSampleCount, so the samples stop one step short of the
    // full depth, which only endHeight holds. For length 3 and depth 2 the profile rises by 2/3
    // per mm.
    TProfileCurve c;
    c.length = length;
    c.step = length / kProfileSampleCount;
    c.endHeight = depth;
    for (int k = 0; k < kProfileSampleCount; ++k) c.samples[k] = depth * f32(k) / kProfileSampleCount;
    return c;
}

TEST(ProfileDepth, DistancesDepthsAndThinning) {
    // A 10 x 4 rectangle; a profile of 3 mm rising to 2.
    const std::vector<TVectorRecord> contours = StoreDepthContours(
        {MakeRecord(11, 0, 0), MakeRecord(10, 10, 0), MakeRecord(10, 10, 0), MakeRecord(10, 10, 4),
         MakeRecord(10, 0, 4), MakeRecord(10, 0, 0)});
    EXPECT_EQ(contours.size(), 5u) << "the repeated point is dropped";
    const TProfileCurve curve = HcRamp(3.0f, 2.0f);
    EXPECT_EQ(ProfileDepthAt(curve, 5.0), 2.0f) << "beyond the profile: its end height";
    // The nearest edge to (5, 1) is the bottom one at distance 1. The point (50, 50) is much
    // farther away, and its result is capped at the limit of 3 passed in.
    EXPECT_NEAR(ContourDistance(contours, 5, 1, 3.0), 1.0, 1e-6);
    EXPECT_NEAR(ContourDistance(contours, 50, 50, 3.0), 3.0, 1e-6);
    // A vertical path across the rectangle: depths symmetric about y = 2.
    bool cancelled = false;
    const std::vector<TVectorRecord> across = ProfileDepthRecords(
        contours, {MakeRecord(11, 5, 0), MakeRecord(10, 5, 4)}, curve, 0.1f, 1.0f, cancelled);
    ASSERT_FALSE(cancelled);
    ASSERT_GT(across.size(), 10u);
    EXPECT_EQ(+across[0].kind, 11);
    for (std::size_t i = 1; i < across.size(); ++i) {
        const TVectorRecord& r = across[i];
        ASSERT_EQ(+r.kind, 12);
        // At x 5 the left and right edges are 5 away while the top or bottom is never more than 2
        // away, so only y matters. Halfway up, the distance 2 gives a depth of about 1.33.
        const f64 d = std::min(f64(r.y), 4.0 - f64(r.y));
        // Within one sample: the points are stored as 32-bit floats.
        EXPECT_NEAR(r.value, ProfileDepthAt(curve, d), 0.0011);
    }
    // A flat stretch far from every contour: the start point, then the
    // segment's first and last samples only.
    const std::vector<TVectorRecord> flat = ProfileDepthRecords(
        contours, {MakeRecord(11, 20, 20), MakeRecord(10, 40, 20)}, curve, 0.1f, 1.0f, cancelled);
    ASSERT_EQ(flat.size(), 4u);
    EXPECT_EQ(+flat[1].x, 20.0f);
    EXPECT_LT(+flat[2].x, 20.1f);
    EXPECT_EQ(+flat[3].x, 40.0f);
    // The whole stretch is more than 3 mm from the rectangle, so every sample has the end height 2
    // and the ones in between can be dropped without changing the path.
    for (std::size_t i = 1; i < flat.size(); ++i) EXPECT_EQ(+flat[i].value, 2.0f);
}

// Sets up the contour file and an output file that already holds one record at (99, 99). That
// record shows whether a run appends to the output or leaves it untouched.
class ProfileDepthRun : public test::RunDirTest {
protected:
    void SetUp() override {
        test::RunDirTest::SetUp();
        CamError = 0;
        test::WriteRecordFile(RunPath("CONT.TMP"), HcSquare(0, 0, 10, 4));
        test::WriteRecordFile(RunPath("OUT.TMP"), {MakeRecord(11, 99, 99)});
    }
    void Profile(const std::vector<TVectorRecord>& points) { test::WriteRecordFile(RunPath(kProfileDepthCurveFile), points); }
};

TEST_F(ProfileDepthRun, HatchedOrGivenPathsAndDamagedProfiles) {
    Profile({MakeRecord(11, 0, 0), MakeRecord(10, 3, 2)});
    // A 9-byte path file: read like 13-byte points with value 0.
    const TQ2RRecord narrow[2] = {{11, 5, 0}, {10, 5, 4}};
    WriteAll(RunPath("PATH.Q2R"), std::string(reinterpret_cast<const char*>(narrow), sizeof narrow));
    ProfileDepthByContourDistance("CONT.TMP", "PATH.Q2R", "OUT.TMP", 0.1f, 1.0f);
    EXPECT_EQ(CamError, 0);
    const std::vector<TVectorRecord> out = test::ReadRecordFile(RunPath("OUT.TMP"));
    // Record 0 is the one from SetUp, so the appended path begins at index 1.
    ASSERT_GT(out.size(), 5u);
    EXPECT_EQ(+out[1].kind, 11);
    EXPECT_EQ(+out[1].x, 5.0f);
    // No path file: hatch lines inside the rectangle.
    test::WriteRecordFile(RunPath("OUT.TMP"), {});
    ProfileDepthByContourDistance("CONT.TMP", "", "OUT.TMP", 0.5f, 1.0f);
    EXPECT_EQ(CamError, 0);
    const std::vector<TVectorRecord> hatched = test::ReadRecordFile(RunPath("OUT.TMP"));
    ASSERT_GT(hatched.size(), 4u);
    for (const TVectorRecord& r : hatched) {
        EXPECT_TRUE(r.x > 0 && r.x < 10 && r.y > 0 && r.y < 4) << r.x << "," << r.y;
    }
    // Damaged profiles: a named error and nothing appended.
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    // The profiles have, in turn, no points, a single point, two points at the same x and so no
    // length, and coordinates that are not numbers.
    const std::vector<std::vector<TVectorRecord>> bad = {
        {}, {MakeRecord(11, 0, 0)}, {MakeRecord(11, 0, 0), MakeRecord(10, 0, 2)},
        {MakeRecord(11, 0, nan), MakeRecord(10, nan, nan)}};
    for (const auto& b : bad) {
        test::WriteRecordFile(RunPath("OUT.TMP"), {});
        Profile(b);
        ProfileDepthByContourDistance("CONT.TMP", "PATH.Q2R", "OUT.TMP", 0.1f, 1.0f);
        EXPECT_EQ(CamError, kProfileDepthBadProfile) << b.size();
        EXPECT_TRUE(test::ReadRecordFile(RunPath("OUT.TMP")).empty());
    }
    // Fewer than 4 contour records and no path file: no output, no error.
    test::WriteRecordFile(RunPath("CONT.TMP"), {MakeRecord(11, 0, 0), MakeRecord(10, 1, 0)});
    // A valid profile again, so the damaged one from the loop cannot cause the result. CamError
    // still holds the error of the last round, so the 0 expected below also shows that a run
    // resets it.
    Profile({MakeRecord(11, 0, 0), MakeRecord(10, 3, 2)});
    ProfileDepthByContourDistance("CONT.TMP", "", "OUT.TMP", 0.1f, 1.0f);
    EXPECT_EQ(CamError, 0);
    EXPECT_TRUE(test::ReadRecordFile(RunPath("OUT.TMP")).empty());
}

TEST_F(ProfileDepthRun, EscLeavesTheOutputAsItWas) {
    Profile({MakeRecord(11, 0, 0), MakeRecord(10, 3, 2)});
    test::WriteRecordFile(RunPath("PATH.TMP"), {MakeRecord(11, 5, 0), MakeRecord(10, 5, 4), MakeRecord(10, 6, 4)});
    // Static, so that the lambda can use it without a capture. It is set to 0 separately because a
    // static keeps its value when the test is repeated in one process.
    static int calls;
    calls = 0;
    // The first three polls answer no and the fourth yes, so the cancel arrives after work has
    // begun. Only the record from SetUp may then be in the output file.
    KernelSignals.escPressed = [] { return ++calls > 3; };
    ProfileDepthByContourDistance("CONT.TMP", "PATH.TMP", "OUT.TMP", 0.1f, 1.0f);
    KernelSignals = TKernelSignals{};
    EXPECT_EQ(CamError, 1);
    EXPECT_EQ(test::ReadRecordFile(RunPath("OUT.TMP")).size(), 1u);
}

// Damages a valid profile file in four ways and runs each result. Whether a damaged file is
// refused or accepted is left open; the run must return, and each depth it writes must be finite.
TEST_F(ProfileDepthRun, DamagedProfileFilesNeverCrash) {
    int cases = 300;
    // The environment variable sets the number of cases; text that is not a number reads as 0 and
    // is raised to 1.
    if (const char* env = std::getenv("QUOR_FUZZ_CASES")) cases = std::max(1, std::atoi(env));
    std::vector<TVectorRecord> seed = {MakeRecord(11, 0, 0)};
    for (int k = 1; k <= 12; ++k) seed.push_back(MakeRecord(10, f32(k) * 0.25f, f32(std::sin(k)) + 1.0f));
    const std::string seedBytes = test::BytesOfRecords(seed);
    test::WriteRecordFile(RunPath("PATH.TMP"), {MakeRecord(11, 5, 0), MakeRecord(10, 5, 4)});
    // The fixed seed repeats the same damage in each run, so a reported case number can be
    // reproduced.
    std::mt19937 rng(1510);
    const f32 odd[] = {std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::infinity(), 1e30f, -1e30f,
                       0.0f, 1e-30f};
    for (int k = 0; k < cases; ++k) {
        std::string b = seedBytes;
        switch (k % 4) {
            case 0:
                // Flips one bit in each of four random bytes.
                for (int f = 0; f < 4; ++f) b[rng() % b.size()] ^= char(1 << (rng() % 8));
                break;
            // Cuts the 169 bytes of the 13 records to a length from 0 to 168, which can end in the
            // middle of a record.
            case 1: b.resize(rng() % b.size()); break;
            case 2: {
                const f32 v = odd[rng() % 6];
                const std::size_t rec = rng() % seed.size();
                const std::size_t field = rng() % 3;
                // A record is one kind byte followed by three 4-byte floats. Record 2, field 1
                // thus starts at byte 2 * 13 + 1 + 4 = 31, which is unaligned, hence the memcpy.
                std::memcpy(&b[rec * 13 + 1 + 4 * field], &v, 4);
                break;
            }
            // Replaces only the kind byte at the start of a record and leaves its coordinates
            // valid.
            default: b[(rng() % seed.size()) * 13] = char(rng() % 256); break;
        }
        WriteAll(RunPath(kProfileDepthCurveFile), b);
        test::WriteRecordFile(RunPath("OUT.TMP"), {});
        ProfileDepthByContourDistance("CONT.TMP", "PATH.TMP", "OUT.TMP", 0.1f, 1.0f);
        for (const TVectorRecord& r : test::ReadRecordFile(RunPath("OUT.TMP")))
            if (!std::isfinite(r.value)) {
                ADD_FAILURE() << "case " << k << ": a depth that is not a number";
                // Leaves the loop over the records, so a case is reported once and the next one
                // still runs.
                break;
            }
    }
}

}  // namespace hatch_commands
}  // namespace
}  // namespace quor
