// Contour milling after its dialog: the path block written into the target
// layer held against an independent offset measure, the re-edit block and
// its link, the take-over of contours as a path, what becomes of the source
// contours, and layer milling with its own settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "../toolpath/CorrFixtures.h"
#include "../toolpath/PathRecordFiles.h"
#include "cycles/ContourMilling.h"
#include "drawing/CamEditData.h"
#include "drawing/UndoStore.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "platform/PascalFile.h"
#include "support/Fixture.h"
#include "toolpath/CamInput.h"
#include "toolpath/DepthPassCommands.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/ToolTable.h"
#include "support/OraclePython.h"

namespace quor::test {
namespace {

using Recs = std::vector<TVectorRecord>;

// Cutter() puts this into FrS, and the path checks below hold vertices at this distance from the
// source contours.
constexpr f32 kRadius = 1.5f;
// Output rounding of the correction plus the thinning of its input.
constexpr double kTol = 0.002 + 0.01;

// The tests depend on these numbers: the header test reads FrS 1.5 and FEt 3 back from the block,
// and the depth test expects levels up to 3. Change them only together with those expectations.
TToolRecord Cutter() {
    TToolRecord t{};
    InitToolRecord(t, 1);
    t.FEt = 3.0f;
    t.FrS = kRadius;
    t.SnR = 3.0f;
    t.FWi = 0.0f;
    t.FrK = 0.0f;
    t.VXY = 1.0f;
    t.EVZ = 0.5f;
    t.Spd = 20000.0f;
    t.WSt = 1;
    return t;
}

// Puts each test at the same starting point: default parameters, 20 layers with layer 1 current,
// the cutter in slot 1 and no selection. Layer() and Select() lay out the input as files in the
// run directory, Mill() and TakeOver() run the command steps on it, and LayerRecs() reads the
// result back. Layer 17 is the usual target.
class ContourMillingTest : public RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        DefaultAllParams();
        AllocUndoStacks();
        EnsureCamEditDatabase();
        LayerCount = 20;
        CurrentLayer = 1;
        tool_ = Cutter();
        PutTool(tool_, 1);
        // The flag lives in a shared object outside the fixture, so one left set by an earlier
        // test would otherwise carry over into this one.
        CamInputServices.setSelectionPresent(false);
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the undo stacks go first, the run directory's fixture last.
        FreeUndoStacks();
        RunDirTest::TearDown();
    }
    // Starts from parameter record 32, so fields not set here, deleteSource and storeWithTool
    // among them, keep their defaults. Side 1 puts the path outside the shape and 2 inside.
    // Clearing 4 gives the contour path alone, while 1 to 3 add clearing passes before it.
    TCamCycleParams Params(i16 side, i16 direction, i16 clearing, i16 target = 17) {
        TCamCycleParams p{};
        ReadParamRecord(32, &p, sizeof p);
        p.toolSlot = 1;
        p.targetLayer = target;
        p.orientation = side;
        p.sideCode = direction;
        p.areaClearing = clearing;
        p.roundingAngle = 5.0f;
        return p;
    }
    // The record count of a layer is kept apart from its file, so it has to be taken again after
    // the file is written directly; otherwise the program would go on with the count of the former
    // content.
    void Layer(int n, const Recs& r) {
        WriteRecordFile(RunPath("Layer" + std::to_string(n) + ".TMP"), r);
        CountLayerRecordsOf(n);
    }
    Recs LayerRecs(int n) { return ReadRecordFile(RunPath("Layer" + std::to_string(n) + ".TMP")); }
    // A selection consists of the input file and the flag together. The selected records do not
    // lie in a layer meanwhile, so a test that uses this gives layer 1 only what was not selected.
    void Select(const Recs& r) {
        WriteRecordFile(RunPath(kCamInputFile), r);
        CamInputServices.setSelectionPresent(true);
    }
    // The command's steps after its dialog, as 701 runs them.
    bool Mill(const TCamCycleParams& p) {
        // CamError is global and keeps its value between calls; clearing it first makes the check
        // below speak for PrepareCamInput alone.
        CamError = 0;
        PrepareCamInput();
        EXPECT_EQ(CamError, 0);
        // Taken before the path is written, so that it describes only what was there beforehand.
        // When the target is the source layer itself, the new block must not be counted among the
        // contours to delete.
        const TMillingSource source = TakeMillingSource();
        // A local copy, so whatever the call does to its tool argument does not reach tool_ and
        // the next run.
        TToolRecord tool = tool_;
        const bool made = MillContourPath(p, tool);
        // The result goes along because a path that was not made must leave the source in place,
        // whatever deleteSource says.
        TreatSourceContours(source, p.deleteSource, made);
        // Callers judge a run by the return value; an error left by a failed run must not leak
        // into the next steps of the test.
        CamError = 0;
        return made;
    }
    // Same order as Mill(), but the contours are written as they are, without a correction. The
    // result is not asked for: the source treatment is told true and so follows deleteSource
    // alone.
    void TakeOver(const TCamCycleParams& p) {
        CamError = 0;
        PrepareCamInput();
        const TMillingSource source = TakeMillingSource();
        TakeOverContourPath(p, tool_);
        TreatSourceContours(source, p.deleteSource, true);
    }

    // Mill() and TakeOver() hand this tool over directly, which is how KernelErrorKeepsTheSource
    // gets its unusable tool into a run.
    TToolRecord tool_{};
};

// The runs of a path (a move-to and the records after it), header and end
// record left out.
std::vector<std::vector<Pt>> Runs(const Recs& recs) {
    std::vector<std::vector<Pt>> runs;
    for (const TVectorRecord& r : recs) {
        // Kind 11 opens a run, kinds 10 and 12 extend it, and other kinds are passed over, as are
        // points before the first move-to. The unary plus turns a record field into a plain value,
        // so that no reference binds to the field itself.
        if (r.kind == 11) runs.push_back({{+r.x, +r.y}});
        else if ((r.kind == 10 || r.kind == 12) && !runs.empty()) runs.back().push_back({+r.x, +r.y});
    }
    return runs;
}

// Projects p onto the line through a and b and clamps the foot to the segment. For p (5,3), a
// (0,0), b (4,0) t is 20/16, clamped to 1, so the distance is measured to b: about 3.16. A segment
// of length zero takes t = 0 and gives the distance to a instead of dividing by zero.
double SegDistance(Pt p, Pt a, Pt b) {
    const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0.0;
    return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

// The smallest distance to an edge of the rings, with the edge from the last point back to the
// first included. It carries no sign, so the side of the contour has to be asked from InArea().
double Distance(Pt p, const std::vector<Ring>& rings) {
    double d = 1e300;
    for (const Ring& r : rings)
        for (std::size_t i = 0; i < r.size(); ++i) d = std::min(d, SegDistance(p, r[i], r[(i + 1) % r.size()]));
    return d;
}

// Shoelace sum, positive for counter-clockwise. The edge from the last point to the first is not
// added, so the list must repeat its start at the end. The points (0,0), (20,0), (20,20), (0,20),
// (0,0) give (0 + 400 + 400 + 0) / 2 = 400.
double SignedArea(const std::vector<Pt>& l) {
    double a = 0;
    for (std::size_t i = 0; i + 1 < l.size(); ++i) a += l[i].x * l[i + 1].y - l[i + 1].x * l[i].y;
    return a / 2;
}

// Even-odd: inside an odd number of the rings.
bool InArea(Pt p, const std::vector<Ring>& rings) {
    bool in = false;
    // Counts the edges crossed by a ray from p to the right. An edge counts only if exactly one
    // end lies above p.y, which leaves out horizontal edges and with them a division by zero. For
    // (10,10) in the square with hole the ray crosses x = 14 and x = 20: two flips, so the point
    // is outside.
    for (const Ring& r : rings)
        for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++)
            if ((r[i].y > p.y) != (r[j].y > p.y) &&
                p.x < (r[j].x - r[i].x) * (p.y - r[i].y) / (r[j].y - r[i].y) + r[i].x)
                in = !in;
    return in;
}

// The name is more than a label: the first test compares it with "square with hole" to find the
// hole, which must then be ring 1.
struct Shape {
    const char* name;
    std::vector<Ring> rings;
};

// The order matters, as the clearing test picks the L, the square with hole and the 72-gon by
// their indices 2, 3 and 4. The mix of ring directions shows that the result does not depend on
// how the source was drawn.
std::vector<Shape> Shapes() {
    const Ring l{{0, 0}, {20, 0}, {20, 8}, {8, 8}, {8, 20}, {0, 20}};
    return {
        {"square ccw", {Rect(0, 0, 20, 20)}},
        {"square cw", {Rect(0, 0, 20, 20, true)}},
        {"L", {l}},
        {"square with hole", {Rect(0, 0, 20, 20), Rect(6, 6, 14, 14)}},
        {"72-gon", {Circle(10, 10, 10, 72)}},
        {"two contours", {Rect(0, 0, 10, 10), Rect(20, 0, 30, 10, true)}},
    };
}

// The block a run appended: its header at start, end record last.
struct Block {
    // The path is kept without header and end record, so it can be compared with input records or
    // split by Runs().
    Recs header, path;
    TVectorRecord end{};
};
// Takes everything from the header up to the layer's last record, so the block at start must be
// the last one in the layer. The layer must hold at least the header and an end record after
// start; otherwise the ranges would run backwards.
Block BlockAt(const Recs& layer, std::size_t start) {
    Block b;
    b.header.assign(layer.begin() + std::ptrdiff_t(start), layer.begin() + std::ptrdiff_t(start) + kPathHeaderRecords);
    b.path.assign(layer.begin() + std::ptrdiff_t(start) + kPathHeaderRecords, layer.end() - 1);
    b.end = layer.back();
    return b;
}

TEST_F(ContourMillingTest, ContourPathLiesAtTheToolRadiusOnTheChosenSide) {
    for (const Shape& s : Shapes()) {
        for (i16 side : {1, 2}) {
            for (i16 direction : {1, 2}) {
                SCOPED_TRACE(testing::Message() << s.name << " side " << side << " direction " << direction);
                Layer(1, RingsToRecords(s.rings));
                // An empty target makes the block begin at record 0, so its length is also the
                // length of the layer.
                Layer(17, {});
                ASSERT_TRUE(Mill(Params(side, direction, 4)));
                const Recs out = LayerRecs(17);
                ASSERT_GT(out.size(), std::size_t(kPathBlockRecords));
                const Block b = BlockAt(out, 0);
                EXPECT_EQ(b.end.kind, kKindBlockEnd);
                // The first header record carries the record count of the whole block, header and
                // end record included.
                EXPECT_EQ(RecordInt(b.header[0]), i32(out.size()));
                const auto runs = Runs(b.path);
                // With clearing 4 there are no other passes, so each source ring must give exactly
                // one run.
                ASSERT_EQ(runs.size(), s.rings.size());
                for (const auto& run : runs) {
                    const Pt first = run.front();
                    // Raised: the path of an outer contour lies outside the
                    // shape, recessed: inside; every vertex at the radius.
                    const bool outside = !InArea(first, s.rings);
                    // This holds for the hole as well: with side 1 its path runs from 7.5 to 12.5
                    // within the hole 6 to 14, which the even-odd rule counts as outside the area.
                    EXPECT_EQ(outside, side == 1);
                    // Outer corners must be rounded to pass: a sharp corner would lie 1.5 times
                    // the root of 2, about 2.12, from the contour, far beyond the tolerance of
                    // 0.012.
                    for (const Pt& p : run) EXPECT_NEAR(Distance(p, s.rings), kRadius, kTol) << p.x << " " << p.y;
                    // Cutting direction equal to the side runs outer paths
                    // clockwise, otherwise counter-clockwise (holes the other way).
                    const double area = SignedArea(run);
                    // Finds the source ring this run belongs to, as the order of the runs is not
                    // relied on.
                    std::size_t nearest = 0;
                    for (std::size_t k = 1; k < s.rings.size(); ++k)
                        if (Distance(first, {s.rings[k]}) < Distance(first, {s.rings[nearest]})) nearest = k;
                    const bool aroundHole = s.name == std::string("square with hole") && nearest == 1;
                    // The second comparison acts as an exclusive or and turns the sense round for
                    // the hole. Side 1 with direction 2 runs counter-clockwise around the outside
                    // and clockwise along the hole.
                    const bool counterClockwise = (direction != side) != aroundHole;
                    EXPECT_EQ(area > 0, counterClockwise) << area;
                }
            }
        }
    }
}

TEST_F(ContourMillingTest, HeaderCarriesToolExtentAndLinkToTheReEditBlock) {
    const Recs source = RingsToRecords({Rect(0, 0, 20, 20), Rect(6, 6, 14, 14)});
    Layer(1, source);
    Layer(17, RingsToRecords({Rect(50, 50, 60, 60)}));
    // The target already holds a contour, so the new block has to be found behind these records.
    const std::size_t before = LayerRecs(17).size();
    TCamCycleParams p = Params(1, 1, 4);
    p.allowance = 0.0f;
    ASSERT_TRUE(Mill(p));
    const Recs out = LayerRecs(17);
    const Block b = BlockAt(out, before);
    TToolRecord read{};
    ToolFromHeaderRecords(b.header.data(), read);
    EXPECT_FLOAT_EQ(+read.FrS, kRadius);
    EXPECT_FLOAT_EQ(+read.FEt, 3.0f);
    // Looked up by its kind, so the check does not depend on the record's place within the header.
    const auto feedKind = std::find_if(b.header.begin(), b.header.end(), [](auto& r) { return r.kind == 155; });
    ASSERT_NE(feedKind, b.header.end());
    EXPECT_EQ(+feedKind->x, kPathKindMilling);
    // The count covers the block only, not the records that stood in the layer before it.
    EXPECT_EQ(RecordInt(b.header[0]), i32(out.size() - before));
    // The extent is the input's.
    EXPECT_EQ(+b.header[0].x, 0.0f);
    EXPECT_EQ(+b.header[0].y, 0.0f);
    // The path itself lies 1.5 outside the square and reaches from -1.5 to 21.5, so 0 and 20 can
    // only stem from the source contours.
    EXPECT_EQ(+b.header[1].x, 20.0f);
    EXPECT_EQ(+b.header[1].y, 20.0f);
    // The colour record links block 0 of CAMEdDB.TMP; the block holds record
    // 32 as run (offset override -1) and names the queue file, which holds
    // the input contours.
    const auto colour = std::find_if(b.header.begin(), b.header.end(), [](auto& r) { return r.kind == 151; });
    ASSERT_NE(colour, b.header.end());
    // The link is the block's position in the database plus 100. Position 0 gives 100; the second
    // block starts after one head and 119 bytes of data, and its link below is larger by just that
    // amount.
    EXPECT_EQ(+colour->y, 100.0f);
    TCamCycleParams stored{};
    const TCamEditBlock e = ReadCamEditBlock(0, &stored, i32(sizeof stored), 255);
    EXPECT_EQ(e.kind, kCamEditKindCorrection);
    EXPECT_EQ(e.size, 119);
    EXPECT_EQ(e.name, "CAMEdQDat001.TMP");
    TCamCycleParams expected = p;
    expected.fixedOffset = -1.0f;
    // Compared as strings of full length, so that zero bytes do not end the comparison and a
    // difference in any field shows.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&stored), sizeof stored),
              std::string(reinterpret_cast<const char*>(&expected), sizeof expected));
    const auto queued = Runs(ReadRecordFile(RunPath("CAMEdQDat001.TMP")));
    ASSERT_EQ(queued.size(), 2u);
    for (const auto& run : queued)
        for (const Pt& q : run) EXPECT_LT(Distance(q, {Rect(0, 0, 20, 20), Rect(6, 6, 14, 14)}), 1e-4);
    // A second run appends a second block linked to the next re-edit block.
    const std::size_t second = out.size();
    // Layer 1 is the input once more, so this relies on the default deleteSource having left the
    // contours there.
    ASSERT_TRUE(Mill(p));
    const Recs twice = LayerRecs(17);
    EXPECT_EQ(Recs(twice.begin(), twice.begin() + std::ptrdiff_t(second)).size(), second);
    // Appending must leave the first block untouched, its count and its link included.
    EXPECT_EQ(BytesOfRecords(Recs(twice.begin(), twice.begin() + std::ptrdiff_t(second))), BytesOfRecords(out));
    const Block b2 = BlockAt(twice, second);
    const auto colour2 = std::find_if(b2.header.begin(), b2.header.end(), [](auto& r) { return r.kind == 151; });
    EXPECT_EQ(+colour2->y, 100.0f + f32(kCamEditHeadSize + 119));
    EXPECT_EQ(ReadCamEditBlock(kCamEditHeadSize + 119, &stored, i32(sizeof stored), 255).name, "CAMEdQDat002.TMP");
}

TEST_F(ContourMillingTest, ClearingPassesLieInsideTheAreaBeforeTheContourPath) {
    const std::vector<Shape> shapes = {Shapes()[2], Shapes()[3], Shapes()[4]};
    for (const Shape& s : shapes) {
        for (i16 clearing : {1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << s.name << " clearing " << clearing);
            Layer(1, RingsToRecords(s.rings));
            Layer(17, {});
            // Side 2 keeps the tool inside the area, so the passes may neither leave the outline
            // nor enter the hole.
            ASSERT_TRUE(Mill(Params(2, 1, clearing)));
            const Recs out = LayerRecs(17);
            ASSERT_GT(out.size(), std::size_t(kPathBlockRecords));
            const Block b = BlockAt(out, 0);
            // Only the bare path goes to the script, without header and end record. The number of
            // rings goes along as its last argument.
            WriteRecordFile(RunPath("path.bin"), b.path);
            WriteRecordFile(RunPath("source.bin"), RingsToRecords(s.rings));
            const std::string cmd = quor::test::OraclePython() + " " + QUOR_SOURCE_DIR +
                                    "/tests/cycles/milling_oracle.py '" + RunPath("source.bin") + "' '" +
                                    RunPath("path.bin") + "' " + std::to_string(s.rings.size());
            FILE* pipe = popen(cmd.c_str(), "r");
            ASSERT_NE(pipe, nullptr);
            int runs = -1, outside = -1;
            // Both numbers must be read; a script that fails or prints something else stops the
            // test here instead of leaving the -1 values to be judged.
            ASSERT_EQ(std::fscanf(pipe, "runs %d\noutside %d", &runs, &outside), 2);
            pclose(pipe);
            // A path without runs would also have nothing outside, so the zero below means
            // something only together with this.
            EXPECT_GT(runs, 0);
            EXPECT_EQ(outside, 0);
            // The last runs are the contour path at the radius inside.
            const auto all = Runs(b.path);
            // The contour path has one run per ring and comes after the clearing passes, so for
            // the square with hole the last two runs are checked.
            for (std::size_t k = all.size() - s.rings.size(); k < all.size(); ++k)
                for (const Pt& q : all[k]) EXPECT_NEAR(Distance(q, s.rings), kRadius, kTol);
        }
    }
}

// The treatment of the source contours, and what is stored with them.
TEST_F(ContourMillingTest, SourceContoursAndStoredBlocksPerOption) {
    // This one lies in layer 1 without being selected; it must survive when a selection is
    // deleted, and it stands first when the selection is put back behind it.
    const Recs other = RingsToRecords({Rect(40, 40, 50, 50)});
    const Recs marked = RingsToRecords({{{0, 0}, {20, 0}, {20, 8}, {8, 8}, {8, 20}, {0, 20}}});
    struct Case {
        const char* name;
        bool selection;
        char deleteSource;
        char storeWithTool;
        i16 target;
        Recs layerAfter;  // layer 1 without the path block written into it
        bool reEdit;
    } cases[] = {
        {"keep, selection", true, 'N', 'J', 17, [&] { Recs r = other; r.insert(r.end(), marked.begin(), marked.end()); return r; }(), true},
        {"delete, selection", true, 'J', 'J', 17, other, true},
        {"delete, whole layer", false, 'J', 'J', 17, {}, true},
        {"delete, whole layer into itself", false, 'J', 'J', 1, {}, true},
        {"keep, no header", true, 'N', 'N', 17, [&] { Recs r = other; r.insert(r.end(), marked.begin(), marked.end()); return r; }(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case must start without re-edit blocks and queue files, or the last one, which
        // expects neither, would find those of the cases before it.
        ResetCamEditData();
        Layer(17, {});
        if (c.selection) {
            Layer(1, other);
            Select(marked);
        } else {
            Layer(1, marked);
        }
        const std::size_t layerBefore = LayerRecs(1).size();
        // Direction equal to the side: the path builder reverses its copy
        // of the input, which must not come back.
        TCamCycleParams p = Params(1, 1, 4, c.target);
        p.deleteSource = c.deleteSource;
        p.storeWithTool = c.storeWithTool;
        ASSERT_TRUE(Mill(p));
        // Writing into another layer must not leave that layer as the current one.
        EXPECT_EQ(CurrentLayer, 1);
        const Recs layer1 = LayerRecs(1);
        const Recs target = LayerRecs(c.target);
        if (c.target == 1) {
            // The path block stays; only what the layer held went.
            ASSERT_GT(layer1.size(), std::size_t(kPathBlockRecords));
            EXPECT_TRUE(RecordsHaveToolHeader(layer1.data(), int(layer1.size())));
            // The count kept in memory has to follow the file, after the path is added and the old
            // contour removed.
            EXPECT_EQ(LayerRecordCounts[1], i64(layer1.size()));
        } else {
            // The selection comes back as it was taken: every record.
            EXPECT_EQ(BytesOfRecords(layer1), BytesOfRecords(c.layerAfter));
            EXPECT_EQ(LayerRecordCounts[1], i64(layer1.size()));
            // Layer 1 held records beforehand, so an empty layer now is the result of the
            // deletion.
            EXPECT_NE(layerBefore, 0u);
        }
        // Store with tool 'N': bare path records, nothing linked or stored.
        EXPECT_EQ(RecordsHaveToolHeader(target.data(), int(target.size())), c.storeWithTool == 'J');
        EXPECT_EQ(std::count_if(target.begin(), target.end(), [](auto& r) { return r.kind == kKindBlockEnd; }),
                  c.storeWithTool == 'J' ? 1 : 0);
        // Database block and queue file belong together: either both are there or neither is.
        EXPECT_EQ(FileSizeOf(kCamEditDatabase) > 0, c.reEdit);
        EXPECT_EQ(FileExistsWild("CAMEdQDat001.TMP"), c.reEdit);
        // The selection is used up by the run, even where its records were kept and went back into
        // the layer.
        EXPECT_EQ(CamInputServices.selectionPresent(), false);
    }
}

// A tool the correction cannot use (tip width 0): no path, the source stays
// even with delete-source 'J'.
TEST_F(ContourMillingTest, KernelErrorKeepsTheSource) {
    TToolRecord bad = tool_;
    bad.FrS = 0.0f;
    bad.SnR = 0.0f;
    // Mill() takes its tool from here, so the replacement works for both rounds of the loop.
    tool_ = bad;
    const Recs marked = RingsToRecords({Rect(0, 0, 20, 20)});
    for (bool selection : {true, false}) {
        SCOPED_TRACE(selection ? "selection" : "layer");
        Layer(17, {});
        // The contour lies either in the layer or in the selection, never in both; either way
        // layer 1 must end up holding exactly these records.
        Layer(1, selection ? Recs{} : marked);
        if (selection) Select(marked);
        TCamCycleParams p = Params(1, 1, 4);
        p.deleteSource = 'J';
        EXPECT_FALSE(Mill(p));
        EXPECT_EQ(BytesOfRecords(LayerRecs(1)), BytesOfRecords(marked));
    }
}

TEST_F(ContourMillingTest, TakeOverKeepsArcsAndRecordsUnchanged) {
    // The record of kind 13 makes the difference here: a path that was flattened or offset would
    // no longer match the input byte for byte.
    Recs input = {MakeRecord(11, 0, 0), MakeRecord(10, 10, 0), MakeRecord(13, 10, 5, 1.0f), MakeRecord(10, 10, 10),
                  MakeRecord(10, 0, 10), MakeRecord(10, 0, 0)};
    for (char store : {'J', 'N'}) {
        SCOPED_TRACE(store);
        Layer(1, {});
        Layer(17, RingsToRecords({Rect(50, 50, 60, 60)}));
        const Recs before = LayerRecs(17);
        Select(input);
        TCamCycleParams p = Params(1, 1, 4);
        p.storeWithTool = store;
        TakeOver(p);
        const Recs out = LayerRecs(17);
        Recs expected = before;
        if (store == 'J') {
            const Block b = BlockAt(out, before.size());
            EXPECT_EQ(BytesOfRecords(b.path), BytesOfRecords(input));
            EXPECT_EQ(RecordInt(b.header[0]), i32(out.size() - before.size()));
            EXPECT_EQ(+b.header[1].x, 10.0f);
            EXPECT_EQ(+b.header[1].y, 10.0f);
        } else {
            // Without the tool the records are simply appended to what the target held, with no
            // header or end record around them.
            expected.insert(expected.end(), input.begin(), input.end());
            EXPECT_EQ(BytesOfRecords(out), BytesOfRecords(expected));
        }
        // The selection went back into layer 1 unchanged; no re-edit block.
        EXPECT_EQ(BytesOfRecords(LayerRecs(1)), BytesOfRecords(input));
        // This holds for store 'J' too, unlike Mill(), which stores a re-edit block together with
        // the header.
        EXPECT_FALSE(FileExistsWild("CAMEdQDat001.TMP"));
    }
}

TEST_F(ContourMillingTest, ProposedTargetOfLayerMilling) {
    // A stored target other than the current layer is kept, as 7 is. A stored target equal to the
    // current layer gives 0, since 5 would be the source itself. With -1 stored, the proposal
    // depends on the number of layers.
    const struct {
        i16 stored;
        int current, layerCount;
        i16 expected;
    } cases[] = {{-1, 3, 20, 19}, {-1, 3, 10, 8}, {0, 0, 0, 0}, {5, 5, 20, 0}, {7, 3, 20, 7}};
    for (const auto& c : cases)
        EXPECT_EQ(ProposedTargetLayer(c.stored, c.current, c.layerCount), c.expected)
            << c.stored << " " << c.current << " " << c.layerCount;
    TLayerCamSettings e{};
    // Entries end at 50 whatever LayerCount is, which is 20 here. An entry not yet set has target
    // -1, the stored value of the first two cases above.
    EXPECT_FALSE(ReadLayerCamEntry(51, e));
    EXPECT_TRUE(ReadLayerCamEntry(50, e));
    EXPECT_EQ(e.targetLayer, -1);
}

// Layer milling with depth passes: the target layer holds only the passes;
// passes that fail leave the single-depth block, never VekAR2.TMP.
TEST_F(ContourMillingTest, LayerMillingDepthPassesOrTheSingleDepthBlock) {
    // BuildLayerPocket() takes no arguments: its tool, layer and settings must all be in place
    // before the call.
    PutTool(tool_, 1);
    Layer(1, RingsToRecords({Rect(0, 0, 20, 20)}));
    TLayerCamSettings e{};
    // Read first, so the fields not set below keep their defaults when the entry is written back.
    ReadLayerCamEntry(1, e);
    e.targetLayer = 17;
    e.depthPasses = 'J';
    e.passDepth = 1.0f;
    e.rampAngle = 90.0f;
    e.areaClearing = 4;
    WriteLayerCamEntry(1, e);
    ASSERT_TRUE(BuildLayerPocket());
    std::vector<f32> levels;
    // Records of kind 12 carry their level in value. Each level is kept once, then sorted, because
    // the order of the passes is not what is checked.
    for (const TVectorRecord& r : LayerRecs(17))
        if (r.kind == 12 && std::find(levels.begin(), levels.end(), +r.value) == levels.end()) levels.push_back(+r.value);
    std::sort(levels.begin(), levels.end());
    EXPECT_EQ(levels, (std::vector<f32>{1.0f, 2.0f, 3.0f}));

    // A stale VekAR2.TMP, and passes whose result cannot be written.
    WriteRecordFile(RunPath("VekAR2.TMP"), RingsToRecords({Rect(90, 90, 99, 99)}));
    // The write to the .part file fails, while the stale VekAR2.TMP stays in place under the name
    // a careless caller would read.
    faults::FailOperation("VekAR2.TMP.part", 1, 28, faults::Op::Write);
    EXPECT_TRUE(BuildLayerPocket());
    // Ended at once, so that the fault cannot hit the file work that follows.
    faults::ClearFaults();
    const Recs out = LayerRecs(17);
    ASSERT_GT(out.size(), std::size_t(kPathBlockRecords));
    EXPECT_TRUE(RecordsHaveToolHeader(out.data(), int(out.size())));
    EXPECT_EQ(out.back().kind, kKindBlockEnd);
    for (const TVectorRecord& r : out) {
        // The passes of the first call were in this layer, so they must have been replaced as
        // well, not just left without new ones.
        EXPECT_NE(r.kind, 12);
        if (r.kind == 10 || r.kind == 11) {
            // The stale square begins at (90,90), about 99 away from this one, so one of its
            // points would fail here.
            EXPECT_NEAR(Distance({+r.x, +r.y}, {Rect(0, 0, 20, 20)}), kRadius, kTol);
        }
    }
}

}  // namespace
}  // namespace quor
