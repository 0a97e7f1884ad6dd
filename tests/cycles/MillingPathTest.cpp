// The milling-path command after its form: the kinds' paths in the target
// layer, the path block around them, the delete option, and the geometry of
// the concentric passes and of the outline against shapely.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "../toolpath/PathRecordFiles.h"
#include "cycles/MillingPathCommand.h"
#include "drawing/SelectionState.h"
#include "foundation/base/CamState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "support/Fixture.h"
#include "support/Recorders.h"
#include "toolpath/CamInput.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/ToolTable.h"
#include "toolpath/OffsetPockets.h"
#include "support/OraclePython.h"

namespace quor {
namespace {
namespace milling_path {

using Recs = std::vector<TVectorRecord>;

Recs Rectangle30x20() {
    return {MakeRecord(11, 10, 10), MakeRecord(10, 40, 10), MakeRecord(10, 40, 30), MakeRecord(10, 10, 30),
            MakeRecord(10, 10, 10)};
}

TToolRecord PathTool() {
    TToolRecord t{};
    t.Nam = "Cutter";
    t.FEt = 1.5f;
    t.FrS = 1.0f;
    t.Off = 2.0f;
    t.VXY = 1.5f;
    t.EVZ = 0.5f;
    t.Spd = 12000.0f;
    t.WSt = 2;
    t.Smx = 0.5f;
    return t;
}

struct RunResult {
    Recs target, current;
    std::vector<std::string> boxes;
};

class MillingPathRun : public test::RunDirTest {
protected:
    void SetUp() override {
        test::RunDirTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        LayoutLimits.min = TQ2RRecord{1, 0, 0};
        LayoutLimits.max = TQ2RRecord{5, 200, 100};
        PutTool(PathTool(), 1);
        CamError = 0;
    }
    static TCamCycleParams Params(i16 kind, f32 first, f32 second, char del, char store) {
        TCamCycleParams p{};
        ReadParamRecord(32, &p, i32(sizeof p));
        p.toolSlot = store == 'J' ? 1 : -1;
        p.targetLayer = 17;
        p.millingPathKind = kind;
        p.allowance = first;
        p.secondDistance = second;
        p.deleteSource = del;
        p.storeWithTool = store;
        return p;
    }
    RunResult Run(const TCamCycleParams& p, i32 answer = kIdOk) {
        test::WriteRecordFile(RunPath("Layer17.TMP"), {});
        test::WriteRecordFile(RunPath("Layer0.TMP"), {});
        test::WriteRecordFile(RunPath(kCamInputFile), Rectangle30x20());
        SelectionPresent = 1;
        CurrentLayer = 0;
        TToolRecord t{};
        GetTool(t, 1);
        test::BoxRecorder boxes(answer);
        RunMillingPath(p, t);
        RunResult r;
        r.target = test::ReadRecordFile(RunPath("Layer17.TMP"));
        r.current = test::ReadRecordFile(RunPath("Layer0.TMP"));
        r.boxes = boxes.Texts();
        return r;
    }
    // The move-to records after the header.
    static int Runs(const Recs& l) {
        int n = 0;
        for (const TVectorRecord& r : l) n += r.kind == 11;
        return n;
    }
    // The oracle's lines for the target layer.
    struct OracleRun {
        int points;
        double h;
        int side;
    };
    // Run k of the target layer against the source offset by distances[k].
    std::vector<OracleRun> Oracle(const std::vector<std::string>& distances) {
        test::WriteRecordFile(RunPath("source.bin"), Rectangle30x20());
        const std::string command = quor::test::OraclePython() + " " + QUOR_SOURCE_DIR +
                                "/tests/cycles/millpath_oracle.py '" + RunPath("source.bin") + "' '" +
                                RunPath("Layer17.TMP") + "'";
        std::string cmd = command;
        for (const std::string& d : distances) cmd += " " + d;
        cmd += " > '" + RunPath("oracle.out") + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        std::istringstream in(ReadAll(RunPath("oracle.out")));
        std::vector<OracleRun> out;
        std::string word;
        OracleRun o{};
        while (in >> word >> o.points >> o.h >> o.side) out.push_back(o);
        return out;
    }
};

TEST_F(MillingPathRun, KindsBlocksAndTheSourceContours) {
    const struct {
        const char* name;
        TCamCycleParams p;
        bool header;
        int runs;  // -1: at least one
        bool refused;
        i32 answer = kIdOk;
    } cases[] = {
        {"kind 1 stored with the tool", Params(1, 1, 1, 'J', 'J'), true, 1, false},
        {"kind 1 bare", Params(1, 1, 1, 'J', 'N'), false, 1, false},
        {"kind 3 width 5 step 1", Params(3, 1, 5, 'J', 'N'), false, 5, false},
        {"kind 3 width 5 step 2", Params(3, 2, 5, 'J', 'N'), false, 2, false},
        {"kind 3 step 0.001 with the tool", Params(3, 0.001f, 5, 'J', 'J'), false, 0, true},
        {"kind 3 step above the width", Params(3, 6, 5, 'J', 'J'), false, 0, true},
        {"kind 6 stored with the tool", Params(6, 2, 1, 'J', 'J'), true, 1, false},
        {"kind 2 stored with the tool", Params(2, 2, 1, 'J', 'J'), true, -1, false},
        {"kind 4 bare", Params(4, 1.5f, 1, 'J', 'N'), false, 1, false},
        // Kind 5 asks whether to take the offset: taken it lands in the
        // block; refused, the block goes too.
        {"kind 5 taken", Params(5, 1.5f, 1, 'J', 'J'), true, 1, false, kIdYes},
        {"kind 5 refused", Params(5, 1.5f, 1, 'J', 'J'), false, 0, true, kIdNo},
    };
    for (const auto& c : cases) {
        const RunResult r = Run(c.p, c.answer);
        EXPECT_EQ(r.boxes.size(), c.refused || c.p.millingPathKind == 5 ? 1u : 0u) << c.name;
        if (c.refused) {
            // No path, so no block: an empty block would export as a tool
            // change without a cut.
            EXPECT_TRUE(r.target.empty()) << c.name;
            continue;
        }
        ASSERT_FALSE(r.target.empty()) << c.name;
        EXPECT_EQ(RecordsHaveToolHeader(r.target.data(), int(r.target.size())), c.header) << c.name;
        if (c.header) {
            EXPECT_EQ(r.target.back().kind, kKindBlockEnd) << c.name;
            EXPECT_EQ(RecordInt(r.target[0]), i32(r.target.size())) << c.name;
        }
        if (c.runs >= 0) {
            EXPECT_EQ(Runs(r.target), c.runs) << c.name;
        } else {
            EXPECT_GE(Runs(r.target), 1) << c.name;
        }
        EXPECT_EQ(LayerRecordCounts[17], i64(r.target.size())) << c.name;
        // Deleted: the source went, nothing came back into the current layer.
        EXPECT_TRUE(r.current.empty()) << c.name;
        EXPECT_EQ(CurrentLayer, 0) << c.name;
    }
    // Kind 1 keeps the contours as they are between header and end record.
    const RunResult r = Run(Params(1, 1, 1, 'J', 'J'));
    const Recs body(r.target.begin() + kPathHeaderRecords, r.target.end() - 1);
    EXPECT_EQ(test::BytesOfRecords(body), test::BytesOfRecords(Rectangle30x20()));
}

// Delete option 'N': the source goes back into the current layer, not the
// target.
TEST_F(MillingPathRun, KeptSourceReturnsToTheCurrentLayer) {
    const RunResult r = Run(Params(6, 2, 1, 'N', 'N'));
    EXPECT_EQ(test::BytesOfRecords(r.current), test::BytesOfRecords(Rectangle30x20()));
    EXPECT_EQ(Runs(r.target), 1);
}

// The passes at s, 2 s, ... inside the rectangle, and the outline at d on
// either side, within 0.005 of shapely's distances.
TEST_F(MillingPathRun, PassesAndOutlinesAgainstShapely) {
    ASSERT_EQ(std::system((quor::test::OraclePython() + " -c 'import shapely' 2>/dev/null").c_str()), 0) << "shapely is missing";
    Run(Params(3, 1, 4, 'J', 'N'));
    std::vector<OracleRun> o = Oracle({"-1", "-2", "-3", "-4"});
    ASSERT_EQ(o.size(), 4u);
    for (std::size_t k = 0; k < o.size(); ++k) {
        EXPECT_LE(o[k].h, 0.005) << k;
        EXPECT_EQ(o[k].side, 1) << k;
    }
    // Kind 6 offsets along the left of the contour's direction with the
    // negated distance: outside the counter-clockwise rectangle for d > 0.
    const struct {
        f32 d;
        int side;
    } outlines[] = {{2.0f, -1}, {-2.0f, 1}, {0.5f, -1}};
    for (const auto& c : outlines) {
        Run(Params(6, c.d, 1, 'J', 'N'));
        o = Oracle({std::to_string(c.d)});
        ASSERT_EQ(o.size(), 1u) << c.d;
        EXPECT_LE(o[0].h, 0.005) << c.d;
        EXPECT_EQ(o[0].side, c.side) << c.d;
    }
    // Kind 4: the corrected path at d on the correction settings' side,
    // inside the counter-clockwise rectangle with the default settings.
    Run(Params(4, 1.5f, 1, 'J', 'N'));
    o = Oracle({"r-1.5"});
    ASSERT_EQ(o.size(), 1u);
    EXPECT_LE(o[0].h, 0.01);
    EXPECT_EQ(o[0].side, 1);
}

// Kind 5 keeps the corners of the correction: sharp inside the rectangle
// with the default side. Kind 2 clears the band between the contours and
// the layout limits with passes every d, the first d off the contours: a
// tool of radius d sweeps all of it (but the last ring's corners) and never
// touches the contours.
TEST_F(MillingPathRun, CorneredOffsetAndFrameClearingAgainstShapely) {
    ASSERT_EQ(std::system((quor::test::OraclePython() + " -c 'import shapely' 2>/dev/null").c_str()), 0) << "shapely is missing";
    Run(Params(5, 1.5f, 1, 'J', 'N'), kIdYes);
    std::vector<OracleRun> o = Oracle({"-1.5"});
    ASSERT_EQ(o.size(), 1u);
    EXPECT_LE(o[0].h, 0.01);
    EXPECT_EQ(o[0].side, 1);

    const struct {
        f32 d;
        const char* r;
    } frames[] = {{1.5f, "1.5"}, {4.0f, "4"}};
    for (const auto& c : frames) {
        const RunResult r = Run(Params(2, c.d, 1, 'J', 'J'));
        ASSERT_FALSE(r.target.empty()) << c.d;
        EXPECT_EQ(r.target.back().kind, kKindBlockEnd) << c.d;
        for (const TVectorRecord& rec : r.target) EXPECT_NE(rec.kind, kPassMarkerKind) << c.d;
        const std::string cmd = quor::test::OraclePython() + " " + QUOR_SOURCE_DIR +
                                "/tests/cycles/millpath_frame_oracle.py '" + RunPath("source.bin") + "' '" +
                                RunPath("Layer17.TMP") + "' " + c.r + " 0 0 200 100 > '" + RunPath("oracle.out") + "'";
        test::WriteRecordFile(RunPath("source.bin"), Rectangle30x20());
        ASSERT_EQ(std::system(cmd.c_str()), 0) << c.d;
        std::istringstream in(ReadAll(RunPath("oracle.out")));
        std::string w1, w2;
        double uncovered = -1, near = -1;
        in >> w1 >> uncovered >> w2 >> near;
        EXPECT_LE(uncovered, 0.05) << c.d;
        EXPECT_GE(near, c.d - 0.01) << c.d;
    }
}

// Without the clearing flag the offset frame is the corrected path at d,
// with flag 2 after the source contours.
TEST_F(MillingPathRun, OffsetFrameWithoutClearing) {
    for (const u8 flags : {u8(0), kOffsetFrameWithSource}) {
        test::WriteRecordFile(RunPath("Layer17.TMP"), {});
        test::WriteRecordFile(RunPath(kCamInputFile), Rectangle30x20());
        CurrentLayer = 17;
        EXPECT_TRUE(OffsetFramePathToLayer(flags, 1.5f)) << int(flags);
        const Recs l = test::ReadRecordFile(RunPath("Layer17.TMP"));
        EXPECT_EQ(Runs(l), flags == 0 ? 1 : 2) << int(flags);
        if (flags != 0) {
            const Recs source(l.begin(), l.begin() + 5);
            EXPECT_EQ(test::BytesOfRecords(source), test::BytesOfRecords(Rectangle30x20()));
        }
    }
    CurrentLayer = 0;
}

TEST(MillingPathKinds, PassCountsAndNames) {
    const struct {
        f32 w, s;
        i32 n;
    } cases[] = {{5, 1, 5}, {5, 2, 2}, {5, 0.001f, 0}, {5, 6, 0}, {5, 5, 1}, {500, 1, 100}, {4, 1, 4}};
    for (const auto& c : cases) EXPECT_EQ(ConcentricPassCount(c.w, c.s), c.n) << c.w << " " << c.s;
    // The window's elements under the pointer; the second distance only
    // answers for kind 3.
    const struct {
        i32 x, y;
        i16 kind;
        int element;
    } hits[] = {{433, 63, 1, 1}, {411, 63, 1, 2}, {100, 88, 1, 3}, {300, 120, 1, 5}, {100, 152, 3, 7},
                {100, 152, 1, 0}, {100, 184, 1, 9}, {380, 150, 1, 10}, {100, 40, 1, 0}, {330, 100, 1, 10}};
    for (const auto& h : hits) EXPECT_EQ(MillingPathElementAt(h.x, h.y, h.kind), h.element) << h.x << " " << h.y;
    EXPECT_EQ(MillingPathKindName(8), "   Error");
    EXPECT_EQ(MillingPathKindName(0), "   Error");
    EXPECT_EQ(MillingPathKindName(9), "   Error");
}

}  // namespace milling_path
}  // namespace
}  // namespace quor
