// The work-layer files of the stamp workspace: headers per tool row and the
// check of short loose pieces.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolDefaults.h"
#include "toolpath/CamFiles.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/ToolTable.h"
#include "toolpath/ToolpathFixture.h"
#include "toolpath/WorkLayerCommands.h"
#include "toolpath/WorkLayerFiles.h"

namespace quor::test {
namespace {

TVectorRecord WlRec(u8 kind, f32 x, f32 y, f32 z = 0) { return TVectorRecord{kind, x, y, z}; }

// Twelve header records and the path records.
std::vector<TVectorRecord> WlFile(std::initializer_list<TVectorRecord> path) {
    std::vector<TVectorRecord> recs(12, WlRec(3, 0, 0));
    recs.insert(recs.end(), path);
    return recs;
}

// A short piece: move-to, point with z, line.
void WlShort(std::vector<TVectorRecord>& recs, f32 x0, f32 y0, f32 x1, f32 y1) {
    recs.push_back(WlRec(11, x0, y0));
    recs.push_back(WlRec(12, x0, y0, -1));
    recs.push_back(WlRec(10, x1, y1));
}

void WlLong(std::vector<TVectorRecord>& recs, f32 x0, f32 y0) {
    recs.push_back(WlRec(11, x0, y0));
    recs.push_back(WlRec(12, x0, y0, -1));
    recs.push_back(WlRec(10, x0 + 5, y0));
    recs.push_back(WlRec(10, x0 + 5, y0 + 5));
}

TEST(ShortPieces, LooseOnesGoConnectedAndPairedOnesStay) {
    struct Case {
        const char* what;
        std::vector<TVectorRecord> recs;
        std::size_t removed;  // records removed
        int marks;
    };
    std::vector<Case> cases;
    {
        Case c{"two identical short pieces cancel", WlFile({}), 0, 0};
        WlLong(c.recs, 50, 50);
        WlShort(c.recs, 0, 0, 1, 0);
        WlShort(c.recs, 0, 0, 1, 0);
        cases.push_back(c);
    }
    {
        Case c{"a loose short piece is removed", WlFile({}), 3, 1};
        WlLong(c.recs, 50, 50);
        WlShort(c.recs, 0, 0, 1, 0);
        WlLong(c.recs, 70, 70);
        cases.push_back(c);
    }
    {
        Case c{"a short piece ending at another's start stays", WlFile({}), 0, 0};
        WlShort(c.recs, 0, 0, 50, 50);
        WlLong(c.recs, 50, 50);
        cases.push_back(c);
    }
    {
        Case c{"a connected piece stays beside a loose one", WlFile({}), 3, 1};
        WlShort(c.recs, 0, 0, 50, 50);
        WlLong(c.recs, 50, 50);
        WlShort(c.recs, 20, 20, 21, 20);
        cases.push_back(c);
    }
    {
        Case c{"a short piece starting where a path ends stays", WlFile({}), 0, 0};
        WlLong(c.recs, 50, 50);
        WlShort(c.recs, 55, 55, 60, 60);
        cases.push_back(c);
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TVectorRecord> recs = c.recs;
        const std::vector<TQ2RRecord> starts = RemoveLooseShortPieces(recs);
        EXPECT_EQ(int(starts.size()), c.marks);
        EXPECT_EQ(recs.size(), c.recs.size() - c.removed);
        for (const TVectorRecord& r : recs) EXPECT_NE(r.kind, 0);
    }
    // The loose piece of the mixed case is the one at (20, 20).
    std::vector<TVectorRecord> mixed = cases[3].recs;
    const auto starts = RemoveLooseShortPieces(mixed);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_FLOAT_EQ(+starts[0].x, 20.0f);
    EXPECT_FLOAT_EQ(+mixed.back().x, 55.0f);
}

class WorkLayerFiles : public fake::ToolpathTest {};

std::string WlBytes(const std::vector<TVectorRecord>& recs) {
    return std::string(reinterpret_cast<const char*>(recs.data()), recs.size() * sizeof(TVectorRecord));
}

TEST_F(WorkLayerFiles, CheckShortPiecesRewritesLayersAndMarks) {
    std::vector<TVectorRecord> recs = WlFile({});
    WlLong(recs, 50, 50);
    WlShort(recs, 3, 4, 5, 4);
    WriteAll(RunPath(fake::WLayerName(2)), WlBytes(recs));
    std::vector<TVectorRecord> clean = WlFile({});
    WlLong(clean, 50, 50);
    WriteAll(RunPath(fake::WLayerName(3)), WlBytes(clean));
    CheckShortPieces();
    EXPECT_EQ(ReadAll(RunPath(fake::WLayerName(2))), WlBytes(clean));
    EXPECT_EQ(ReadAll(RunPath(fake::WLayerName(3))), WlBytes(clean));
    TCrossingMarks marks;
    ReadParamRecord(kCrossingMarksRecord, &marks, i32(sizeof marks));
    ASSERT_EQ(+marks.count, 1);
    EXPECT_FLOAT_EQ(+marks.x[0], 3.0f);
    EXPECT_FLOAT_EQ(+marks.y[0], 4.0f);
}

TEST_F(WorkLayerFiles, RowHeadersGoToTheirLayersAndTheExtraRowToLayer10) {
    auto table = std::make_unique<TToolTable>();
    for (int i = 0; i < kToolSlots; ++i) {
        std::memset(static_cast<void*>(&table->slots[i]), 0, sizeof(TToolRecord));
        InitToolRecord(table->slots[i], i16(i % 14 + 1));
        table->slots[i].FrS = 0.01f * f32(i + 1);
    }
    WriteParamRecord(kToolTableRecord, table.get(), kToolTableSize);
    WriteAll(RunPath(fake::WLayerName(15)), std::string(26, 'x'));
    auto header = [&](int layer, int slot) {
        TPathHeader h;
        BuildPathHeader(u16(layer), table->slots[slot], h, 10.0f);
        return std::string(reinterpret_cast<const char*>(h.rec), 12 * sizeof(TVectorRecord));
    };
    TCorrectionToolRow rows[10];
    for (auto& r : rows) r = EmptyCorrectionToolRow();
    rows[0].slot = 4;
    rows[1].slot = 9;
    rows[3].slot = 7;  // behind an empty row: not written
    WriteRowHeaders(rows, 3);
    EXPECT_EQ(ReadAll(RunPath(fake::WLayerName(0))), header(0, 4));
    EXPECT_EQ(ReadAll(RunPath(fake::WLayerName(1))), header(1, 9));
    EXPECT_EQ(ReadAll(RunPath(fake::WLayerName(3))), "");
    EXPECT_EQ(ReadAll(RunPath(fake::WLayerName(10))), header(10, 7));
    EXPECT_EQ(ReadAll(RunPath(fake::WLayerName(15))), "");

    // The first row empty: nothing in 0..9, still the extra row in 10.
    rows[0].slot = -1;
    WriteRowHeaders(rows, 1);
    for (int n = 0; n < 10; ++n) EXPECT_EQ(ReadAll(RunPath(fake::WLayerName(n))), "") << n;
    EXPECT_EQ(ReadAll(RunPath(fake::WLayerName(10))), header(10, 9));

    WriteSingleToolHeader(5);
    EXPECT_EQ(ReadAll(RunPath(fake::WLayerName(0))), header(0, 5));
    EXPECT_EQ(ReadAll(RunPath(fake::WLayerName(10))), "");
}

}  // namespace
}  // namespace quor::test
