// The computation of the track display: option bits, the width of a tool's
// track, the tool-table copy that keeps a width once computed, and the
// contour buffer with the reader that splits a layer into contours (a
// contour longer than the memory block keeps its mark and every record).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TrackFiles.h"
#include "foundation/base/CamState.h"
#include "jobs/TrackContours.h"
#include "foundation/settings/ParamStore.h"
#include "support/Fixture.h"
#include "toolpath/ToolTable.h"

namespace quor::test {
namespace {

// Gives each test its own run directory and then a new parameter block reset to defaults, so that
// tool records and files left by one test cannot reach the next. The base set-up runs first. The
// kernel tests above the file-based ones use plain TEST because they work on values alone.
class TrackContours : public RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
    }
};

TEST(TrackContoursKernel, OptionBitsOfRecordZero) {
    // Three bits of b114 (4, 8 and 0x10) and bit 8 of b113 each switch one option. 0xE3 is 0xFF
    // without 0x1C, and 0xF7 is 0xFF without 8, so that row shows that no neighbouring bit leaks
    // into an option.
    struct Case {
        u8 b113, b114;
        bool depth, exact, fill, keep;
    } cases[] = {
        {0, 0, false, false, false, false},
        {0, 4, true, false, false, false},
        {0, 8, false, true, false, false},
        {0, 0x10, false, false, true, false},
        {8, 0, false, false, false, true},
        {0xF7, 0xE3, false, false, false, false},  // every other bit set
        {0xFF, 0xFF, true, true, true, true},
    };
    for (const Case& c : cases) {
        const TTrackOptions o = TrackOptionsOf(c.b113, c.b114);
        EXPECT_EQ(o.widthAtDepth, c.depth) << int(c.b114);
        EXPECT_EQ(o.exactOffsets, c.exact) << int(c.b114);
        EXPECT_EQ(o.fillAreas, c.fill) << int(c.b114);
        EXPECT_EQ(o.keepLayerColour, c.keep) << int(c.b113);
    }
}

// At the tip the width is FrS. At depth the flank adds to it: 0.1 + tan 30° is about 0.677, which
// stays below an SnR of 5 but is cut to 0.4 when SnR is 0.4. A WSt of 0 gives no width under
// either option.
TEST(TrackContoursKernel, TrackWidthByStationAndDepth) {
    TToolRecord v{};
    v.WSt = 3;
    v.FrS = 0.1f;
    v.FWi = 30.0f;
    v.FEt = 1.0f;
    v.SnR = 5.0f;
    TToolRecord shaft = v;
    shaft.SnR = 0.4f;
    TToolRecord none = v;
    none.WSt = 0;
    const TTrackOptions tip = TrackOptionsOf(0, 0), depth = TrackOptionsOf(0, 4);
    struct Case {
        const TToolRecord* tool;
        TTrackOptions options;
        double width;
    } cases[] = {
        {&v, tip, 0.1},
        {&v, depth, 0.1 + std::tan(30.0 * kPi / 180.0)},
        {&shaft, depth, 0.4},  // cut at the shaft
        {&none, tip, 0.0},
        {&none, depth, 0.0},
    };
    for (const Case& c : cases) {
        const TToolRecord before = *c.tool;
        EXPECT_NEAR(TrackWidth(*c.tool, c.options), c.width, 1e-5);
        EXPECT_EQ(0, std::memcmp(&before, c.tool, sizeof before)) << "the tool is not changed";
    }
}

TEST_F(TrackContours, ToolTableCopyKeepsTheFirstWidth) {
    TToolRecord t{};
    // Starts from the stored slot so that the fields not set here keep their default values.
    GetTool(t, 4);
    t.WSt = 1;
    t.FrS = 0.75f;
    t.SnR = 3.0f;
    PutTool(t, 4);
    TTrackToolTable table;
    // Must follow PutTool, because the table works on a copy taken at this moment.
    table.Load();
    EXPECT_FALSE(table.Marked(4));
    EXPECT_FLOAT_EQ(table.WidthOf(4, TrackOptionsOf(0, 0)), 0.75f);
    EXPECT_TRUE(table.Marked(4));
    // The copy keeps the computed width in SnR, overwriting the 3.0 loaded there; the mark tells
    // that the field now holds a width.
    EXPECT_FLOAT_EQ(+table.table.slots[4].SnR, 0.75f);
    // Later lines of the layer reuse it whatever they ask.
    EXPECT_FLOAT_EQ(table.WidthOf(4, TrackOptionsOf(0, 4)), 0.75f);
    // The stored table is not touched.
    GetTool(t, 4);
    EXPECT_FLOAT_EQ(+t.SnR, 3.0f);
    // Slot numbers outside the table, on either side, give width 0.
    EXPECT_EQ(table.WidthOf(-1, TrackOptionsOf(0, 0)), 0.0f);
    EXPECT_EQ(table.WidthOf(kToolSlots, TrackOptionsOf(0, 0)), 0.0f);
}

TEST_F(TrackContours, BufferReplacesALoneMoveAndSpillsFullBlocks) {
    TContourBuffer b;
    b.file = RunPath("Spill.TMP");
    ResetContourBuffer(b);
    AppendContourRecord(b, MakeRecord(11, 500, 500));
    // The point at 500 would remain as the maximum if the extent were only widened and not started
    // again with the new move-to.
    AppendContourRecord(b, MakeRecord(11, 1, 2, -2.0f));
    EXPECT_EQ(b.count, 1);
    EXPECT_EQ(+b.held.front().x, 1.0f);
    EXPECT_EQ(+b.extent.max.x, 1.0f) << "the replaced move leaves the extent";
    // Two blocks and seven records more force spilling. The loop starts at 1 because the move-to
    // is already record 0.
    const int n = 2 * kTrackContourBlock + 7;
    for (int k = 1; k < n; ++k) AppendContourRecord(b, MakeRecord(10, f32(k), f32(-k)));
    EXPECT_EQ(b.count, n);
    EXPECT_LE(i32(b.held.size()), kTrackContourBlock);
    // Spilled and held records must add up to n, so none is lost or stored twice at a block
    // boundary.
    EXPECT_EQ(i32(ReadTrackFile(b.file).size() + b.held.size()), n);
    const TrackRecs all = ContourRecords(b);
    ASSERT_EQ(i32(all.size()), n);
    EXPECT_EQ(+all[std::size_t(n - 1)].x, f32(n - 1));
    // y falls with every record, so the minimum comes from the last one, -(n-1).
    EXPECT_EQ(+b.extent.min.y, -f32(n - 1));
    EXPECT_FALSE(ContourClosed(b));
    // A reset must empty the spill file too, or the next contour would begin with this one's
    // records.
    ResetContourBuffer(b);
    EXPECT_TRUE(ReadTrackFile(b.file).empty());
    EXPECT_EQ(b.count, 0);
}

// The reader: contours of more than one record reach the callee with their
// mark, however long; other kinds are skipped; curve points are expanded.
TEST_F(TrackContours, ReaderHandsOverWholeContoursWithTheirMarks) {
    TrackRecs layer;
    layer.push_back(MakeRecord(11, 0, 0));  // a lone move-to: no contour
    // The circle closes with an extra line-to, so this contour has 2 * kTrackContourBlock + 501
    // records and cannot fit in memory.
    const TrackRecs longOne = TrackCircle(50, 50, 30, 2 * kTrackContourBlock + 500, kTrackMarkRight);
    layer.insert(layer.end(), longOne.begin(), longOne.end());
    layer.push_back(MakeRecord(150, 1, 2, 3));  // header kinds are no contour records
    const TrackRecs square = TrackRectangle(0, 0, 10, 10, true, -1005.0f);
    layer.insert(layer.end(), square.begin(), square.end());
    // A smoothed curve: 17 at its ends, 18 inside.
    layer.push_back(MakeRecord(11, 0, 20));
    layer.push_back(MakeRecord(17, 5, 25));
    for (int k = 0; k < 6; ++k) layer.push_back(MakeRecord(18, f32(10 + 5 * k), k % 2 ? 20.0f : 30.0f));
    layer.push_back(MakeRecord(17, 45, 25));
    WriteTrackFile(RunPath("Layer3.TMP"), layer);

    // Values are taken inside the callback because one buffer serves all contours in turn. onFile
    // is the size of what ContourRecords returns, spilled and held records together.
    struct Seen {
        i32 count;
        f32 mark;
        bool closed;
        std::size_t onFile;
    };
    std::vector<Seen> seen;
    TContourBuffer b;
    b.file = RunPath("Contour.TMP");
    ASSERT_TRUE(ReadTrackContours(
        RunPath("Layer3.TMP"), b,
        [&](TContourBuffer& c) { seen.push_back({c.count, ContourMark(c), ContourClosed(c), ContourRecords(c).size()}); },
        [] { return false; }));
    // The circle, the square and the curve; the lone move-to at the start is replaced by the
    // circle's own.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].count, i32(longOne.size()));
    EXPECT_EQ(seen[0].onFile, longOne.size());
    EXPECT_EQ(seen[0].mark, kTrackMarkRight);
    EXPECT_TRUE(seen[0].closed);
    EXPECT_EQ(seen[1].count, 5);
    EXPECT_EQ(seen[1].mark, -1005.0f);
    EXPECT_TRUE(seen[1].closed);
    // The curve is stored as only nine records, so a count above 20 can come only from expansion.
    EXPECT_GT(seen[2].count, 20) << "the curve's pieces are expanded into points";
    EXPECT_FALSE(seen[2].closed);
    EXPECT_EQ(CamError, 0);
}

TEST_F(TrackContours, EscBeforeABlockEndsTheReading) {
    WriteTrackFile(RunPath("Layer1.TMP"), TrackRectangle(0, 0, 5, 5, true));
    TContourBuffer b;
    b.file = RunPath("Contour.TMP");
    int contours = 0;
    ReadTrackContours(RunPath("Layer1.TMP"), b, [&](TContourBuffer&) { ++contours; }, [] { return true; });
    EXPECT_EQ(contours, 0);
    EXPECT_EQ(CamError, 1);
    // CamError is global, so it is cleared here to keep the abort from showing up in later checks.
    CamError = 0;
    EXPECT_FALSE(ReadTrackContours(RunPath("Missing.TMP"), b, [&](TContourBuffer&) { ++contours; }, nullptr));
}

}  // namespace
}  // namespace quor::test
