// The tool dialog's table operations (fields, diameters, copying, ranges,
// paging), tool libraries (.WZB) and the sort of path blocks by tool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fonts/FontFixture.h"
#include "foundation/base/CamState.h"
#include "foundation/files/LayerColors.h"
#include "foundation/settings/ToolDefaults.h"
#include "platform/PascalFile.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/PathRecordFiles.h"
#include "toolpath/ToolFields.h"
#include "toolpath/ToolLibrary.h"
#include "ui/TextInputBox.h"

namespace quor::test {
namespace {

// Zeroing the record first gives its bytes a known value even where InitToolRecord sets nothing.
// The tests compare whole records with memcmp, so a leftover byte from the stack would make equal
// tools differ.
TToolRecord LibTool(i16 colour = 0) {
    TToolRecord t;
    std::memset(static_cast<void*>(&t), 0, sizeof t);
    InitToolRecord(t, colour);
    return t;
}

// Each slot can be told apart by its station and name, which carry the slot number. The angle
// repeats after 60 slots, so slot 150 has WSt 150 and Nam "T150" but FWi 30.
std::unique_ptr<TToolTable> NumberedTable() {
    auto t = std::make_unique<TToolTable>();
    for (int i = 0; i < kToolSlots; ++i) {
        t->slots[i] = LibTool(i16(i % 14 + 1));
        t->slots[i].WSt = u16(i);
        t->slots[i].FWi = f32(i % 60);
        t->slots[i].Nam = "T" + std::to_string(i);
    }
    return t;
}

TEST(ToolFields, DiameterModeShowsAndStoresRadii) {
    TToolRecord t = LibTool();
    t.SnR = 1.5f;
    EXPECT_FLOAT_EQ(ToolFieldValue(t, 10, 0, true), 3.0f);
    EXPECT_FLOAT_EQ(ToolFieldValue(t, 10, 0, false), 1.5f);
    // The upper limit of field 11 is the shaft radius set above, shown doubled: 1.5 becomes 3.0.
    // The fixed limit of field 10 doubles in the same way.
    EXPECT_FLOAT_EQ(ToolFieldLimits(t, 11, 0, true).max, 3.0f);
    EXPECT_FLOAT_EQ(ToolFieldLimits(t, 10, 0, true).max, 2 * 99.999f);
    // Input runs the other way: 2.0 typed as a diameter is stored as the radius 1.0.
    SetToolFieldValue(t, 11, 0, true, 2.0f);
    EXPECT_FLOAT_EQ(+t.FrS, 1.0f);
    // Angles are never doubled.
    SetToolFieldValue(t, 12, 0, true, 30.0f);
    EXPECT_FLOAT_EQ(+t.FWi, 30.0f);
}

TEST(ToolFields, ChipDepthsRiseAndRound) {
    TToolRecord t = LibTool();
    // The value is rounded as it is stored, so 1.00049 becomes exactly the 1.0 that the limit of
    // the next depth is taken from below.
    SetToolFieldValue(t, 21, 1, false, 1.00049f);
    EXPECT_FLOAT_EQ(t.depth[0], 1.0f);
    // Field 23 is the second depth in mode 1. Its minimum is the first depth instead of the 0.01
    // that field 21 starts from, so the limits follow the record's current contents.
    const TFieldLimits second = ToolFieldLimits(t, 23, 1, false);
    EXPECT_FLOAT_EQ(second.min, 1.0f);  // 0.5 below depth 1 is refused
    EXPECT_FLOAT_EQ(ToolFieldLimits(t, 21, 1, false).min, 0.01f);
    // The mode decides what a field number means: 22 is a depth switch in mode 1 but an ordinary
    // number in mode 2.
    EXPECT_TRUE(IsDepthSwitchField(22, 1));
    EXPECT_FALSE(IsDepthSwitchField(22, 2));
    // Rows do not follow from field numbers by one fixed offset: field 29 sits one row lower in
    // number, field 23 of mode 2 three higher and field 14 of mode 0 two higher.
    EXPECT_EQ(ToolFieldRow(29, 1), 28);
    EXPECT_EQ(ToolFieldRow(23, 2), 26);
    EXPECT_EQ(ToolFieldRow(14, 0), 16);
}

TEST(ToolFields, CopyPasteOnlyTheCopiedField) {
    TToolRecord from = LibTool(3), to = LibTool(5);
    from.FWi = 42;
    from.SnR = 7;
    from.Nam = "Source";
    const TToolRecord before = to;
    // Copied for field 12: pasting copies FWi alone, whichever field the
    // menu was opened on.
    CopyToolField(from, to, 12, 0);
    // The expected record is the old target with one field replaced. Comparing all its bytes also
    // catches a stray copy of SnR or Nam, which were set in the source for that purpose.
    TToolRecord want = before;
    want.FWi = 42;
    EXPECT_EQ(std::memcmp(&to, &want, sizeof to), 0);
    // The whole tool keeps the target's colour.
    CopyToolField(from, to, kFieldWholeTool, 0);
    EXPECT_EQ(to.Nam.View(), "Source");
    EXPECT_EQ(+to.colour, 5);
    // Field 22 is BrZ in mode 2, Etw in mode 3.
    from.BrZ = 4;
    // Both fields are filled in the source, so a copy that ignored the mode would show up as a
    // nonzero value in the wrong one of the two targets.
    from.Etw = 9;
    TToolRecord m2 = LibTool(), m3 = LibTool();
    CopyToolField(from, m2, 22, 2);
    CopyToolField(from, m3, 22, 3);
    EXPECT_EQ(+m2.BrZ, 4);
    EXPECT_EQ(+m2.Etw, 0);
    EXPECT_EQ(+m3.Etw, 9);
    EXPECT_EQ(+m3.BrZ, 0);
}

TEST(ToolFields, ApplyToRangeAndToAll) {
    auto table = NumberedTable();
    // Tool 9 is the source. Its new station has to be set before the snapshot below is taken, so
    // that the snapshot holds 77 for it as well.
    table->slots[9].WSt = 77;
    TNumberFlags flags{};
    ASSERT_TRUE(ReadNumberList("1,3,7-11 15", flags));
    const auto before = std::make_unique<TToolTable>(*table);
    // Slot 9 lies inside the range 7-11 but is missing from the changed list below: as the source
    // it keeps its own value, and the snapshot already expects 77 there.
    ApplyFieldToToolRange(*table, 9, 199, 20, 0, flags);
    for (int i = 0; i < kToolSlots; ++i) {
        const bool changed = i == 1 || i == 3 || i == 7 || i == 8 || i == 10 || i == 11 || i == 15;
        EXPECT_EQ(+table->slots[i].WSt, changed ? 77 : +before->slots[i].WSt) << i;
        EXPECT_EQ(+table->slots[i].FWi, +before->slots[i].FWi) << i;
    }
    // Beyond the highest index offered nothing changes.
    ApplyFieldToAllTools(*table, 9, 20, 12, 0);
    // FWi of slot 9 is 9, so slots 0 to 20 end up with 9.0 and slot 21 onwards keep their angles.
    // The earlier snapshot still serves, because the range call changed only WSt.
    for (int i = 0; i < kToolSlots; ++i)
        EXPECT_EQ(+table->slots[i].FWi, i <= 20 && i != 9 ? 9.0f : +before->slots[i].FWi) << i;
}

TEST(ToolFields, Paging) {
    // The start position is given as index, top row and highest index. The list shows five rows,
    // so a top that follows the index down ends at index - 4.
    struct Case {
        const char* what;
        TToolListPos start;
        bool (*move)(TToolListPos&);
        bool moved;
        int index, top;
    };
    // Paging goes to multiples of five: from 7 down to 10, or up to 5. From 197 the next multiple
    // is 200, beyond 199, so the index stops at 199 with top 199 - 4 = 195. That move reports
    // false although the index changed. On a list ending at 2 the top stays at 0 instead of going
    // negative.
    const Case cases[] = {
        {"page down near the end", {197, 193, 199}, PageDownTools, false, 199, 195},
        {"page down to the next five", {7, 5, 199}, PageDownTools, true, 10, 10},
        {"page up from 5", {5, 5, 199}, PageUpTools, true, 0, 0},
        {"page up from 7", {7, 5, 199}, PageUpTools, true, 5, 5},
        {"page up from 0", {0, 0, 199}, PageUpTools, false, 0, 0},
        {"next at highest", {3, 0, 3}, NextTool, false, 3, 0},
        {"next leaves the list", {4, 0, 199}, NextTool, true, 5, 1},
        {"previous at 0", {0, 0, 199}, PreviousTool, false, 0, 0},
        {"previous above the list", {5, 5, 199}, PreviousTool, true, 4, 4},
        {"page down on a short list", {1, 0, 2}, PageDownTools, false, 2, 0},
    };
    for (const Case& c : cases) {
        // The move functions change the position in place, so each case works on its own copy.
        TToolListPos p = c.start;
        EXPECT_EQ(c.move(p), c.moved) << c.what;
        EXPECT_EQ(p.index, c.index) << c.what;
        EXPECT_EQ(p.top, c.top) << c.what;
    }
}

class ToolLibraryTest : public FontTest {};

// A library file begins with these 204 bytes, and the first tool record follows directly.
std::string NoteBytes(const TToolLibraryNote& n) { return std::string(reinterpret_cast<const char*>(n.data()), 204); }

TEST_F(ToolLibraryTest, SavedBytesAndLoadedSlots) {
    auto table = NumberedTable();
    // A record marked 52 with Etw filled in checks the conversion on loading: it must come back as
    // version 53 with Etw cleared.
    table->slots[4].version = 52;
    table->slots[4].Etw = 5;
    TToolLibraryNote note{};
    note[0] = "Router set";
    note[3] = "shop 2";
    const std::string lib = RunPath("SET.WZB");
    ASSERT_TRUE(WriteToolLibraryFile(lib, note, *table));
    // The file is the note followed by 200 records of 140 bytes, 28204 bytes in all. Saving
    // converts nothing, so slot 4 is still written as version 52.
    EXPECT_EQ(ReadAll(lib), NoteBytes(note) + std::string(reinterpret_cast<const char*>(table.get()), 28000));
    EXPECT_FALSE(Exists(lib + ".part"));

    auto loaded = std::make_unique<TToolTable>();
    for (auto& t : loaded->slots) t = LibTool(1);
    const TToolLibraryLoad r = ReadToolLibraryFile(lib, *loaded);
    EXPECT_EQ(r.loaded, 200);
    EXPECT_EQ(r.skipped, 0);
    EXPECT_EQ(+loaded->slots[4].version, 53);
    EXPECT_EQ(+loaded->slots[4].Etw, 0);
    EXPECT_EQ(loaded->slots[150].Nam.View(), "T150");

    // A note and three tools and a half record: slots 0..2 only.
    const std::string bytes = ReadAll(lib);
    struct Short {
        std::size_t size;
        int loaded;
    };
    // The sizes are 624 and 694 bytes. The 70 bytes left over in the second are half a record and
    // must not reach slot 3, so both files load three tools.
    for (const Short s : {Short{204 + 3 * 140, 3}, Short{204 + 3 * 140 + 70, 3}}) {
        WriteAll(RunPath("SHORT.WZB"), bytes.substr(0, s.size));
        auto mine = std::make_unique<TToolTable>();
        for (auto& t : mine->slots) t = LibTool(2);
        const auto before = std::make_unique<TToolTable>(*mine);
        EXPECT_EQ(ReadToolLibraryFile(RunPath("SHORT.WZB"), *mine).loaded, s.loaded);
        for (int i = 0; i < kToolSlots; ++i) {
            // Slots 0 to 2 can be compared byte for byte because none of them carries the old
            // version 52. The other slots must still hold what the table had before the call.
            const TToolRecord& want = i < 3 ? table->slots[i] : before->slots[i];
            EXPECT_EQ(std::memcmp(&mine->slots[i], &want, 140), 0) << s.size << " slot " << i;
        }
    }
}

TEST_F(ToolLibraryTest, ImplausibleRecordsAreSkipped) {
    auto table = NumberedTable();
    // Two kinds of damage are tried: a number that is NaN in slot 1, and a name length of 255 in
    // slot 2.
    table->slots[1].FrS = std::numeric_limits<f32>::quiet_NaN();
    std::string bytes = std::string(204, '\0') + std::string(reinterpret_cast<const char*>(table.get()), 28000);
    bytes[204 + 2 * 140 + 1] = char(255);  // name length of slot 2
    WriteAll(RunPath("BAD.WZB"), bytes);
    auto mine = std::make_unique<TToolTable>();
    for (auto& t : mine->slots) t = LibTool(6);
    const TToolLibraryLoad r = ReadToolLibraryFile(RunPath("BAD.WZB"), *mine);
    EXPECT_EQ(r.skipped, 2);
    EXPECT_EQ(r.loaded, 198);
    // In the file these slots have colours 2 and 3, so a 6 proves that the skipped records left
    // the table's own tools in place.
    EXPECT_EQ(+mine->slots[1].colour, 6);
    EXPECT_EQ(+mine->slots[2].colour, 6);
    // Skipping does not close the gap: the record after the two bad ones still goes to its own
    // slot 3.
    EXPECT_EQ(mine->slots[3].Nam.View(), "T3");
}

// A library of zeros (or with no plausible record at all) loads nothing
// and leaves the table as it was.
TEST_F(ToolLibraryTest, ALibraryWithoutAPlausibleToolChangesNothing) {
    TToolRecord zero{};
    EXPECT_TRUE(ToolRecordImplausible(zero));
    // After the 204 bytes of the note, 3892 bytes remain, which is 27 whole records of zeros and a
    // rest of 112 bytes. There are records to judge, and each has to be rejected.
    WriteAll(RunPath("ZERO.WZB"), std::string(4096, '\0'));
    auto mine = std::make_unique<TToolTable>();
    for (auto& t : mine->slots) t = LibTool(6);
    const auto before = std::make_unique<TToolTable>(*mine);
    const TToolLibraryLoad r = ReadToolLibraryFile(RunPath("ZERO.WZB"), *mine);
    // Opening the file succeeds even though nothing is loaded, so a caller has to look at both
    // results.
    EXPECT_TRUE(r.opened);
    EXPECT_EQ(r.loaded, 0);
    EXPECT_EQ(std::memcmp(mine.get(), before.get(), sizeof(TToolTable)), 0);
}

TEST_F(ToolLibraryTest, FailedWriteKeepsTheOldLibrary) {
    auto table = NumberedTable();
    const std::string lib = RunPath("KEEP.WZB");
    WriteAll(lib, "old library");
    for (faults::Op op : {faults::Op::Write, faults::Op::Rename}) {
        // The new library is written to the .part file and then renamed over the old one. A
        // failure at either step must leave the old bytes alone and remove the .part file.
        faults::FailOperation("KEEP.WZB.part", 1, ENOSPC, op);
        // CamError is global and would carry the failure of the first pass into the second.
        CamError = 0;
        EXPECT_FALSE(WriteToolLibraryFile(lib, TToolLibraryNote{}, *table));
        EXPECT_EQ(ReadAll(lib), "old library");
        EXPECT_FALSE(Exists(lib + ".part"));
        faults::ClearFaults();
    }
    CamError = 0;
}

// ---- The tools of path files ---------------------------------------------

struct BlockSpec {
    u16 station;
    const char* name;
    f32 snr;
    int body;  // contour records after the header
};

// Apart from station, name and shaft radius all these tools are alike, so a test that changes one
// more field knows that it is the only other difference.
TToolRecord BlockTool(const BlockSpec& b) {
    TToolRecord t = LibTool(9);
    t.WSt = b.station;
    t.Nam = b.name;
    t.SnR = b.snr;
    t.FrS = 0.1f;
    t.FEt = 0.2f;
    return t;
}

// Path blocks, each: the 13 header records, body records tagged with the
// block number in their value, and the end record.
std::vector<TVectorRecord> PathFile(const std::vector<BlockSpec>& blocks, int leading = 0) {
    std::vector<TVectorRecord> r;
    // Records ahead of the first block carry the value -1, which no block uses as its tag.
    for (int k = 0; k < leading; ++k) r.push_back({u8(k == 0 ? 11 : 10), f32(k), 1, -1});
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        TPathHeader h;
        // Block numbers in the header count from 1, while the tags in the body count from 0: block
        // 8 is blocks[7] and its body records hold 7.
        BuildPathHeader(u16(i + 1), BlockTool(blocks[i]), h, 50);
        for (const TVectorRecord& x : h.rec) r.push_back(x);
        for (int k = 0; k < blocks[i].body; ++k) r.push_back({u8(k == 0 ? 11 : 10), f32(k), f32(i), f32(i)});
        r.push_back({9, 0, 0, 0});
    }
    return r;
}

// The block numbers (kind-7 values) in file order.
std::vector<int> BlockNumbers(const std::vector<TVectorRecord>& r) {
    std::vector<int> n;
    for (const TVectorRecord& x : r)
        if (x.kind == 7) {
            i32 v = 0;
            // The block number is stored as the bits of an integer in a float field, so the four
            // bytes are copied; a numeric conversion would give a different number.
            std::memcpy(&v, &x.value, 4);
            n.push_back(v);
        }
    return n;
}

std::string Key(const TVectorRecord& r) { return std::string(reinterpret_cast<const char*>(&r), sizeof r); }

TEST_F(ToolLibraryTest, SortOrders) {
    struct Case {
        const char* what;
        std::vector<BlockSpec> blocks;
        int criterion;
        std::vector<int> order;
    };
    // The orders list block numbers from 1. In the first case blocks 1 and 3 share station 3 and
    // come out with the later one first, so the sort does not keep the file order of equals. By
    // bytes capitals precede small letters, which puts "Bohrer" and "V30" before "bohrer".
    const Case cases[] = {
        {"stations ascending", {{3, "A", 1, 2}, {1, "B", 1, 3}, {3, "C", 1, 1}}, 1, {2, 3, 1}},
        {"stations descending", {{3, "A", 1, 2}, {1, "B", 1, 3}, {5, "C", 1, 1}}, 2, {3, 1, 2}},
        {"names byte-wise", {{1, "bohrer", 1, 2}, {1, "V30", 1, 2}, {1, "Bohrer", 1, 2}}, 3, {3, 2, 1}},
        {"shaft radius", {{1, "A", 3, 2}, {1, "B", 1.5f, 2}, {1, "C", 2, 2}}, 4, {2, 3, 1}},
        {"reverse", {{1, "A", 1, 2}, {2, "B", 1, 2}, {3, "C", 1, 2}}, 14, {3, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = RunPath("Layer3.TMP");
        WriteRecordFile(file, PathFile(c.blocks));
        SortPathBlocksByTool(file, c.criterion);
        EXPECT_EQ(CamError, 0);
        EXPECT_EQ(BlockNumbers(ReadRecordFile(file)), c.order);
    }
}

TEST_F(ToolLibraryTest, SortWritesEveryBlockOnce) {
    // A leading contour, a station 500 the ascending picks never reach and
    // 250 blocks in all (more than the 199 the tool lists hold).
    std::vector<BlockSpec> blocks;
    // The factor 37 has no common divisor with 120, so the stations run through 1 to 120 in mixed
    // order and repeat after 120 blocks. Bodies of one to four records make the blocks differ in
    // length.
    for (int i = 0; i < 250; ++i) blocks.push_back({u16(i == 7 ? 500 : (i * 37) % 120 + 1), "X", 1, i % 4 + 1});
    const std::vector<TVectorRecord> in = PathFile(blocks, 3);
    const std::string file = RunPath("Layer4.TMP");
    WriteRecordFile(file, in);
    SortPathBlocksByTool(file, 1);
    const std::vector<TVectorRecord> out = ReadRecordFile(file);
    ASSERT_EQ(out.size(), in.size());
    // Counting records up for the input and down for the output shows a lost, doubled or altered
    // record as a nonzero count, whatever the order.
    std::map<std::string, int> count;
    for (const TVectorRecord& r : in) ++count[Key(r)];
    for (const TVectorRecord& r : out) --count[Key(r)];
    for (const auto& [k, n] : count) EXPECT_EQ(n, 0);
    // The leading records stay in front; every block is whole; station 500
    // comes last.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(Key(out[std::size_t(k)]), Key(in[std::size_t(k)]));
    const std::vector<int> numbers = BlockNumbers(out);
    ASSERT_EQ(numbers.size(), 250u);
    EXPECT_EQ(numbers.back(), 8);
    // The walk starts behind the three leading records and moves on by 13 header records, the body
    // and one end record, so 15 to 18 records for a block. A wrong length anywhere would put the
    // next kind check on the wrong record.
    std::size_t at = 3;
    for (const int n : numbers) {
        const BlockSpec& b = blocks[std::size_t(n - 1)];
        ASSERT_EQ(+out[at].kind, 1);
        for (int k = 0; k < b.body; ++k) EXPECT_EQ(+out[at + 13 + std::size_t(k)].value, f32(n - 1));
        EXPECT_EQ(+out[at + 13 + std::size_t(b.body)].kind, 9);
        at += 13 + std::size_t(b.body) + 1;
    }
    // The last block, station 500, was checked above and is left out. Equal neighbours are allowed
    // because most stations occur twice or more.
    for (std::size_t k = 1; k + 1 < numbers.size(); ++k)
        EXPECT_LE(blocks[std::size_t(numbers[k - 1] - 1)].station, blocks[std::size_t(numbers[k] - 1)].station);
}

TEST_F(ToolLibraryTest, SortWithoutChangeLeavesTheFile) {
    const std::string file = RunPath("Layer5.TMP");
    WriteRecordFile(file, PathFile({{3, "A", 1, 4}}, 2));
    const std::string before = ReadAll(file);
    SortPathBlocksByTool(file, 1);
    EXPECT_EQ(ReadAll(file), before);
    // A single block leaves nothing to sort: the user gets one message and the file keeps its
    // bytes.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], MessageText(2626, -kMessageTextLength));

    // Stations 3, 1, 2 are out of order, so the sort really has to write a new file and reaches
    // the failures set up below.
    WriteRecordFile(file, PathFile({{3, "A", 1, 4}, {1, "B", 1, 2}, {2, "C", 1, 3}}, 2));
    const std::string three = ReadAll(file);
    // The first and then the second write fails, which covers a break before anything was written
    // and one partway through.
    for (int k : {1, 2}) {
        faults::FailOperation("Layer5.TMP.part", k, ENOSPC, faults::Op::Write);
        SortPathBlocksByTool(file, 1);
        EXPECT_NE(CamError, 0);
        EXPECT_EQ(ReadAll(file), three) << k;
        faults::ClearFaults();
        CamError = 0;
    }
    faults::FailOperation("Layer5.TMP.part", 1, EACCES, faults::Op::Rename);
    SortPathBlocksByTool(file, 1);
    EXPECT_EQ(ReadAll(file), three);
    faults::ClearFaults();
    CamError = 0;
}

TEST_F(ToolLibraryTest, EqualToolsAndStationConflicts) {
    std::vector<TToolRecord> tools = {BlockTool({2, "A", 1, 0}), BlockTool({2, "B", 1, 0})};
    EXPECT_TRUE(AllToolsEqual(tools.data(), 2));  // names do not count
    EXPECT_TRUE(AllToolsEqual(tools.data(), 1));
    tools[1].Smx = 0.5f;
    EXPECT_FALSE(AllToolsEqual(tools.data(), 2));

    // Station 2 twice in different shapes: one box; station 0 pairs are not
    // reported before another station was.
    std::vector<TToolRecord> w = {BlockTool({0, "A", 1, 0}), BlockTool({0, "B", 1, 0}), BlockTool({2, "C", 1, 0}),
                                  BlockTool({2, "D", 1, 0}), BlockTool({2, "E", 1, 0})};
    // The two tools of station 0 differ as well, so the silence about them comes from the station
    // and not from equal shapes.
    w[1].FrS = 0.3f;
    w[3].FWi = 30;
    // C, D and E all differ in angle, which makes more than one conflict for station 2, yet it is
    // reported once.
    w[4].FWi = 40;
    ClearBoxes();
    WarnStationConflicts(w);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find(MessageText(1608, -kMessageTextLength) + " 2"), std::string::npos);
}

}  // namespace
}  // namespace quor::test
