// Depth passes: pass counts and levels, ramps, the helix, the pass orders,
// groups without depth, return runs and the failure paths that must keep
// the input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "CorrFixtures.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/settings/ToolDefaults.h"
#include "PathRecordFiles.h"
#include "platform/PascalFile.h"
#include "support/RecordBuilders.h"
#include "toolpath/DepthPasses.h"
#include "toolpath/PathBlocks.h"
#include "ToolpathFixture.h"

namespace quor {
namespace {

using test::CountKind;
using test::R;
using test::ReadRecordFile;
using test::WriteRecordFile;

class DepthPassTest : public fake::ToolpathTest {};

TToolRecord Tool(f32 depth, f32 tip = 0.2f, f32 angle = 0.0f) {
    TToolRecord t{};
    InitToolRecord(t, 1);
    t.FEt = depth;
    t.FrS = tip;
    t.FWi = angle;
    return t;
}

// A closed square as a move and four line-tos.
std::vector<TVectorRecord> DepthSquare(f32 x0, f32 y0, f32 side) {
    return {R(11, x0, y0), R(10, x0 + side, y0), R(10, x0 + side, y0 + side), R(10, x0, y0 + side), R(10, x0, y0)};
}

// One path block of a tool around the given path records.
std::vector<TVectorRecord> Block(const TToolRecord& tool, const std::vector<TVectorRecord>& path) {
    TPathHeader h{};
    BuildPathHeader(1, tool, h, kPathKindMilling);
    std::vector<TVectorRecord> r(&h[0], &h[0] + kPathHeaderRecords);
    r.insert(r.end(), path.begin(), path.end());
    r.push_back(h[12]);
    return r;
}

std::vector<TVectorRecord> Split(const std::vector<TVectorRecord>& in, TToolRecord tool, TDepthPassParams p,
                                 bool* cancelledOut = nullptr) {
    std::vector<TVectorRecord> out;
    bool cancelled = false;
    f32 deepest = 0.0f;
    SplitRecordsIntoPasses(in, out, tool, p, cancelled, deepest);
    if (cancelledOut) *cancelledOut = cancelled;
    return out;
}

f32 Deepest(const std::vector<TVectorRecord>& r) {
    f32 z = 0.0f;
    for (const auto& x : r)
        if (x.kind == 12) z = std::max(z, +x.value);
    return z;
}

TEST_F(DepthPassTest, PassCountForDepthTable) {
    struct Case {
        f32 depth, passDepth;
        i32 passes;
    };
    const Case cases[] = {
        {3.0f, 1.0f, 3},       {1.0f, 1.0f, 1},   {0.5f, 1.0f, 1},  {3.5f, 1.0f, 4},
        {1000.0f, 0.001f, 999}, {5.0f, 0.0f, 1},  {5.0f, -2.0f, 1}, {5.0f, 0.0005f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << " / " << c.passDepth);
        EXPECT_EQ(PassCountForDepth(c.depth, c.passDepth), c.passes);
    }
}

TEST_F(DepthPassTest, LevelsOfFixedPassDepthAndEqualPasses) {
    struct Case {
        i32 n;
        f32 D, passDepth;
        std::vector<f32> levels;
    };
    const Case cases[] = {
        {0, 2.5f, 1.0f, {1.0f, 2.0f, 2.5f}},
        {0, 2.001f, 1.0f, {1.0f, 2.001f}},  // a rest of 0.002 or less joins the last pass
        {0, 3.0f, 1.0f, {1.0f, 2.0f, 3.0f}},
        {0, 2.0f, 5.0f, {2.0f}},
        {0, 2.0f, 0.0f, {2.0f}},            // no pass depth: one pass, no endless loop
        {0, 2.0f, -1.0f, {2.0f}},
        {3, 3.0f, 0.0f, {1.0f, 2.0f, 3.0f}},
        {4, 2.0f, 9.0f, {0.5f, 1.0f, 1.5f, 2.0f}},
    };
    const TToolRecord tool = Tool(2.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << " D " << c.D << " pass " << c.passDepth);
        const std::vector<f32> got = DepthPassLevels(c.n, 'L', 0.0f, c.D, c.passDepth, tool);
        ASSERT_EQ(got.size(), c.levels.size());
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.levels[i], 1e-5);
    }
    EXPECT_EQ(DepthPassLevels(0, 'L', 0.0f, 1000.0f, 0.001f, tool).size(), 999u);
}

// 'V' levels cut equal cross-sections of the V cutter and end at the group
// depth, also when it lies below the tool depth.
TEST_F(DepthPassTest, VLevelsCutEqualAreasDownToTheGroupDepth) {
    const TToolRecord tool = Tool(1.0f, 0.4f, 30.0f);
    const double t = std::tan(30.0 * M_PI / 180.0);
    for (f32 D : {1.0f, 3.0f}) {
        SCOPED_TRACE(D);
        const std::vector<f32> levels = DepthPassLevels(5, 'V', 0.0f, D, 0.0f, tool);
        ASSERT_EQ(levels.size(), 5u);
        EXPECT_FLOAT_EQ(levels.back(), D);
        auto area = [&](double r) { return r * (tool.FrS + t * r); };
        const double each = area(D) / 5;
        for (std::size_t i = 0; i < levels.size(); ++i) EXPECT_NEAR(area(levels[i]), each * double(i + 1), 1e-4);
        EXPECT_TRUE(std::is_sorted(levels.begin(), levels.end()));
    }
    // A cylindrical tool has no V: linear levels.
    const std::vector<f32> flat = DepthPassLevels(4, 'V', 0.0f, 2.0f, 0.0f, Tool(1.0f));
    EXPECT_NEAR(flat[0], 0.5f, 1e-6);
}

// A ramp goes down over half its length, back to the start and then runs
// at depth; no point lies deeper than its own level or off the contour.
TEST_F(DepthPassTest, RampDescendsForwardAndBackNeverBelowTheLevel) {
    std::vector<TVectorRecord> level = {R(11, 0, 0), R(12, 0, 0, 1.0f)};
    for (int i = 1; i <= 10; ++i) level.push_back(R(12, f32(i), 0, 1.0f));
    std::vector<TVectorRecord> out;
    RampRecords(level, out, 0.0f, 1.0f, 4.0f);
    ASSERT_GE(out.size(), 4u);
    EXPECT_EQ(out[0].kind, 11);
    EXPECT_FLOAT_EQ(+out[1].value, 0.0f);  // the ramp starts at the surface
    f32 furthestDown = 0.0f;
    std::size_t back = 0;
    for (std::size_t i = 1; i < out.size(); ++i) {
        EXPECT_EQ(out[i].kind, 12);
        EXPECT_LE(+out[i].value, 1.0f + 1e-6);
        EXPECT_NEAR(+out[i].y, 0.0f, 1e-6);
        EXPECT_LE(+out[i].x, 10.0f + 1e-6);
        furthestDown = std::max(furthestDown, +out[i].x);
        if (out[i].x == 0.0f && out[i].value > 0.99f && back == 0) back = i;
    }
    ASSERT_GT(back, 0u);  // back at the start at full depth
    // The turning point lies at half the ramp length, half way down.
    const auto turn = std::max_element(out.begin() + 1, out.begin() + long(back),
                                       [](const TVectorRecord& a, const TVectorRecord& b) { return a.x < b.x; });
    EXPECT_NEAR(turn->x, 2.0f, 1e-5);
    EXPECT_NEAR(turn->value, 0.5f, 1e-5);
    EXPECT_FLOAT_EQ(out.back().x, 10.0f);
    EXPECT_FLOAT_EQ(out.back().value, 1.0f);
    // A contour shorter than the 0.01 a ramp needs keeps its points at depth.
    std::vector<TVectorRecord> shortOut;
    RampRecords({R(11, 0, 0), R(12, 0, 0, 1.0f), R(12, 0.004f, 0, 1.0f)}, shortOut, 0.0f, 1.0f, 4.0f);
    EXPECT_EQ(shortOut.size(), 3u);
    EXPECT_EQ(Deepest(shortOut), 1.0f);
}

// Order 'J' runs all passes of a closed contour from one move; 'N' moves to
// every contour on every level. A ramp angle of 90 plunges.
TEST_F(DepthPassTest, OneMovePerContourOrPerContourAndLevel) {
    const TToolRecord tool = Tool(3.0f);
    std::vector<TVectorRecord> path = DepthSquare(0, 0, 10);
    const auto second = DepthSquare(20, 0, 10);
    path.insert(path.end(), second.begin(), second.end());
    const auto in = Block(tool, path);
    TDepthPassParams p;
    p.passDepth = 1.0f;
    p.division = 2;
    p.rampAngle = 90.0f;
    p.order = 'J';
    const auto j = Split(in, tool, p);
    EXPECT_EQ(CountKind(j, 11), 2);
    EXPECT_FLOAT_EQ(Deepest(j), 3.0f);
    p.order = 'N';
    const auto n = Split(in, tool, p);
    EXPECT_EQ(CountKind(n, 11), 6);
    // Both keep the header and end record, marked as split.
    for (const auto* out : {&j, &n}) {
        EXPECT_EQ(CountKind(*out, kKindBlockEnd), 1);
        const auto feedKind = std::find_if(out->begin(), out->end(), [](auto& r) { return r.kind == 155; });
        ASSERT_NE(feedKind, out->end());
        EXPECT_FLOAT_EQ(feedKind->y, 1.0f);
    }
    // With a ramp the levels of 'J' still hang together without a lift.
    p.order = 'J';
    p.rampAngle = 30.0f;
    EXPECT_EQ(CountKind(Split(in, tool, p), 11), 2);
}

// A group without depth and without mirror depth stays where it stands
// instead of joining the next block or being dropped at the end.
TEST_F(DepthPassTest, GroupWithoutDepthIsWrittenWhereItStands) {
    const TToolRecord flat = Tool(0.0f);
    const TToolRecord deep = Tool(2.0f);
    std::vector<TVectorRecord> in = Block(flat, DepthSquare(0, 0, 5));
    const auto b2 = Block(deep, DepthSquare(10, 0, 5));
    in.insert(in.end(), b2.begin(), b2.end());
    const auto b3 = Block(flat, DepthSquare(20, 0, 5));
    in.insert(in.end(), b3.begin(), b3.end());
    TDepthPassParams p;
    p.passDepth = 1.0f;
    p.rampAngle = 90.0f;
    p.order = 'J';
    const auto out = Split(in, flat, p);
    // The first block's square sits between its header and end record.
    const auto firstEnd = std::find_if(out.begin(), out.end(), [](auto& r) { return r.kind == kKindBlockEnd; });
    ASSERT_NE(firstEnd, out.end());
    const auto sq = DepthSquare(0, 0, 5);
    ASSERT_GE(firstEnd - out.begin(), long(sq.size()));
    for (std::size_t i = 0; i < sq.size(); ++i) EXPECT_EQ(+(firstEnd - long(sq.size()) + long(i))->x, +sq[i].x);
    // The trailing flat block is kept too.
    EXPECT_EQ(CountKind(out, kKindBlockEnd), 3);
    EXPECT_EQ(std::count_if(out.begin(), out.end(), [](auto& r) { return r.kind == 10 && r.x == 25.0f; }), 2);
}

// Below 5 degrees the closed contour descends in one helix: depth grows
// linearly with the path length, one move, a flat last turn at D.
TEST_F(DepthPassTest, DepthLinearInPathLength) {
    std::vector<TVectorRecord> out;
    bool cancelled = false;
    WriteHelicalPasses(DepthSquare(0, 0, 10), out, 0, 0.0f, 2.0f, 0.0f, 1.0f, cancelled);
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(CountKind(out, 11), 1);
    ASSERT_EQ(out.size(), 1u + 3 * 4);
    // Two descending turns of 40 mm by 1 mm each, then the flat turn.
    for (std::size_t i = 1; i <= 8; ++i) EXPECT_NEAR(+out[i].value, f32(i) * 10.0f / 40.0f, 1e-5) << i;
    for (std::size_t i = 9; i < out.size(); ++i) EXPECT_FLOAT_EQ(+out[i].value, 2.0f);
    // An open contour cancels the run.
    out.clear();
    WriteHelicalPasses({R(11, 0, 0), R(10, 5, 0), R(10, 5, 5), R(10, 9, 9)}, out, 0, 0.0f, 2.0f, 0.0f, 1.0f,
                       cancelled);
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(out.empty());
}

// Return runs: a move and a line-to gain one line-to back; a lone move none;
// a contour far longer than any fixed buffer is reversed whole.
TEST_F(DepthPassTest, ReturnRunsAndLengths) {
    std::vector<TVectorRecord> out;
    f64 before = 0, after = 0;
    AddReturnRuns({R(11, 0, 0), R(10, 3, 4), R(11, 9, 9)}, out, before, after);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[2].kind, 10);
    EXPECT_EQ(+out[2].x, 0.0f);
    EXPECT_EQ(out[3].kind, 11);
    EXPECT_DOUBLE_EQ(before, 5.0);
    EXPECT_DOUBLE_EQ(after, 10.0);

    std::vector<TVectorRecord> longContour = {R(11, 0, 0)};
    for (int i = 1; i <= 250000; ++i) longContour.push_back(R(12, f32(i) * 0.01f, 0, 1.0f));
    out.clear();
    AddReturnRuns(longContour, out, before, after);
    ASSERT_EQ(out.size(), 2 * longContour.size() - 1);
    EXPECT_EQ(out.back().kind, 12);
    EXPECT_FLOAT_EQ(out.back().x, 0.0f);
    EXPECT_FLOAT_EQ(out.back().value, 0.0f);
    EXPECT_NEAR(after, 2 * before, 1e-6);
}


// Reading failures store nothing: no result, the input as it was, the
// file's .BAK-free rewrite never cuts the file.
TEST_F(DepthPassTest, FileFailuresKeepTheInput) {
    const TToolRecord tool = Tool(2.0f);
    const auto in = Block(tool, DepthSquare(0, 0, 10));
    WriteRecordFile(RunPath("PATH.TMP"), in);
    TParamRecord0 rec{};
    InitDepthPassParams(rec, 0.0f, 1.0f, 30.0f);
    TToolRecord t = tool;
    bool cancelled = false;
    faults::FailOperation("PATH.TMP", 1, 5, faults::Op::Read);
    EXPECT_FALSE(BuildDepthPasses("PATH.TMP", t, rec, cancelled));
    EXPECT_NE(CamError, 0);
    EXPECT_FALSE(FileExistsWild("VekAR2.TMP"));
    faults::ClearFaults();
    CamError = 0;

    f64 before = 0, after = 0;
    faults::FailOperation("PATH.TMP.part", 1, 28, faults::Op::Write);
    EXPECT_FALSE(WriteReturnPasses("PATH.TMP", before, after));
    faults::ClearFaults();
    EXPECT_EQ(test::ReadFileBytes(RunPath("PATH.TMP")), test::BytesOfRecords(in));

    CamError = 0;
    EXPECT_TRUE(BuildDepthPasses("PATH.TMP", t, rec, cancelled));
    const auto out = ReadRecordFile(RunPath("VekAR2.TMP"));
    EXPECT_FLOAT_EQ(Deepest(out), 2.0f);
    // The first colour record links the re-edit entry.
    const auto colour = std::find_if(out.begin(), out.end(), [](auto& r) { return r.kind == 151; });
    ASSERT_NE(colour, out.end());
    EXPECT_GE(+colour->y, 100.0f);
}

}  // namespace
}  // namespace quor
