// The append of a stage into its layer as record tables: the four edge
// cases (one block, a line after a feed and a level marker, the reference
// marker, two starts in a row), a two-block stage, the header's count and
// extent, the layer's record count; stage files without a header refused.
// The tool header's own kind-156 record sets the base depth (FEt 3) and
// the lift (the value at byte 46, 2) before the stage's records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DentalTestSupport.h"
#include "dental/DentalStageCommands.h"
#include "dental/DentalStageLayers.h"
#include "dental/DentalStagePaths.h"
#include "foundation/base/CamState.h"
#include "foundation/files/LayerFiles.h"
#include "support/Fixture.h"
#include "toolpath/PathBlocks.h"

namespace quor {
namespace {

// Stage writes a stage file and empties layer 9, AppendStageToLayer carries the stage over,
// Appended reads the result back without its tool header, and Expect compares it with a table.
class DentalStageLayers : public test::RunDirTest {
protected:
    void SetUp() override {
        test::RunDirTest::SetUp();
        CamError = 0;
    }
    // A stage of the tool header and the records; Layer9.TMP emptied.
    static void Stage(const test::DentalRecords& body) {
        // The three edge cases run in one test and compare the whole tail of the layer, so this
        // write has to start the stage file anew; the body goes behind it.
        WriteStageHeader(test::DentalStageTool(0.5f, 0.5f));
        for (const TVectorRecord& r : body) AppendStageRecord(r);
        // With nothing in the layer the block starts at record 0, which Appended relies on when it
        // skips a fixed twelve records.
        test::SaveRecords(LayerTmpName(9), {});
    }
    static test::DentalRecords Appended() {
        const test::DentalRecords all = test::LoadRecords(LayerTmpName(9));
        // Twelve header records and at least an end record must be there. A shorter result is
        // returned whole, since begin() + 12 would otherwise lie past its end.
        EXPECT_GE(all.size(), 13u);
        return all.size() < 13 ? all : test::DentalRecords(all.begin() + 12, all.end());
    }
    static void Expect(const test::DentalRecords& got, const test::DentalRecords& want, const char* what) {
        ASSERT_EQ(got.size(), want.size()) << what;
        for (std::size_t k = 0; k < got.size(); ++k) {
            const f32 gx = got[k].x, gy = got[k].y, gz = got[k].value, wx = want[k].x, wy = want[k].y,
                      wz = want[k].value;
            EXPECT_EQ(+got[k].kind, +want[k].kind) << what << " record " << k;
            EXPECT_FLOAT_EQ(gx, wx) << what << " record " << k;
            EXPECT_FLOAT_EQ(gy, wy) << what << " record " << k;
            // The value of the kind-9 end record is left open; the 0 in the tables is a filler.
            if (got[k].kind != 9) {
                EXPECT_FLOAT_EQ(gz, wz) << what << " record " << k;
            }
        }
    }
};

TEST_F(DentalStageLayers, EdgeCasesAsRecordTables) {
    // The expected values are sums. In the first case the kind-156 record brings 2 and 1: the line
    // of kind 10 becomes kind 12 at 0.5 + 2 = 2.5, and the closing lift is 0 - 1. In the second
    // the reference -2 shifts the kind-27 value to 0.5 - 2 = -1.5 and the closing lift to -2 - 2 =
    // -4. In the third the second start first repeats the lift at (1, 1), then lifts at (2, 2).
    const struct {
        const char* what;
        test::DentalRecords body, want;
    } cases[] = {
        {"line after feed and level marker",
         {MakeRecord(156, 900, 2, 1), MakeRecord(128, -1, 0, 0.5f), MakeRecord(10, 1, 1, 0)},
         {MakeRecord(156, 900, 2, 1), MakeRecord(128, -1, 0, 0), MakeRecord(12, 1, 1, 2.5f),
          MakeRecord(27, 1, 1, 0 - 1), MakeRecord(9, 0, 0, 0)}},
        {"reference marker not written",
         {MakeRecord(128, -999, 0, -2), MakeRecord(12, 1, 2, 0.25f), MakeRecord(27, 3, 4, 0.5f)},
         {MakeRecord(12, 1, 2, 0.25f), MakeRecord(27, 3, 4, -1.5f), MakeRecord(27, 3, 4, -4),
          MakeRecord(9, 0, 0, 0)}},
        {"two starts in a row",
         {MakeRecord(11, 1, 1, 0), MakeRecord(11, 2, 2, 0), MakeRecord(12, 3, 3, 1)},
         {MakeRecord(27, 1, 1, 2), MakeRecord(27, 1, 1, 2), MakeRecord(27, 2, 2, 2), MakeRecord(12, 3, 3, 1),
          MakeRecord(27, 3, 3, -2), MakeRecord(9, 0, 0, 0)}},
    };
    for (const auto& c : cases) {
        Stage(c.body);
        EXPECT_EQ(AppendStageToLayer(9), TStageAppendResult::Appended) << c.what;
        Expect(Appended(), c.want, c.what);
    }
}

TEST_F(DentalStageLayers, BlocksGetTheirCountExtentAndEndRecord) {
    // Something in the layer already: the block starts behind it.
    const test::DentalRecords before = {MakeRecord(11, 0, 0, 0), MakeRecord(10, 1, 1, 0)};
    WriteStageHeader(test::DentalStageTool(0.5f, 0.5f));
    const test::DentalRecords header = test::ReadVectorRecords(kDentalStageFile);
    test::DentalRecords stage = header;
    for (const TVectorRecord& r : {MakeRecord(12, -1, 2, 1), MakeRecord(12, 4, -3, 1)}) stage.push_back(r);
    stage.insert(stage.end(), header.begin(), header.end());
    for (const TVectorRecord& r : {MakeRecord(12, 10, 20, 1), MakeRecord(12, 12, 25, 2)}) stage.push_back(r);
    test::WriteVectorRecords(kDentalStageFile, stage);
    // Two records lie ahead, so block 1 covers the records 2 to 16 and block 2 the records 17 to
    // 32.
    test::SaveRecords(LayerTmpName(9), before);
    ASSERT_EQ(AppendStageToLayer(9), TStageAppendResult::Appended);
    const test::DentalRecords got = test::LoadRecords(LayerTmpName(9));
    // before, block 1 (12 + 2 points + end), block 2 (12 + 2 points + lift + end)
    ASSERT_EQ(got.size(), 2u + 15u + 16u);
    // The count in memory covers the whole layer, here 2 + 15 + 16 = 33, not just the appended
    // blocks.
    EXPECT_EQ(LayerRecordCounts[9], i64(got.size()));
    const struct {
        std::size_t start, end;
        f32 minX, minY, maxX, maxY;
    } blocks[] = {{2, 16, -1, -3, 4, 2}, {17, 32, 10, 20, 12, 25}};
    for (const auto& b : blocks) {
        const TVectorRecord h0 = got[b.start], h1 = got[b.start + 1], h3 = got[b.start + 3];
        // The extent is spread over the block's first records: the minimum in the first, the
        // maximum in the second, and the minimum once more in the second's value and the fourth's
        // y.
        const f32 minX = h0.x, minY = h0.y, maxX = h1.x, maxY = h1.y, minXAgain = h1.value, minYAgain = h3.y;
        EXPECT_EQ(+h0.kind, 1);
        // The count includes the first and the end record: 16 - 2 + 1 = 15 for block 1 and 32 - 17
        // + 1 = 16 for block 2.
        EXPECT_EQ(RecordInt(h0), i32(b.end - b.start + 1));
        EXPECT_EQ(minX, b.minX);
        EXPECT_EQ(minY, b.minY);
        EXPECT_EQ(maxX, b.maxX);
        EXPECT_EQ(maxY, b.maxY);
        EXPECT_EQ(minXAgain, b.minX);
        EXPECT_EQ(minYAgain, b.minY);
        EXPECT_EQ(+got[b.end].kind, 9);
    }
}

TEST_F(DentalStageLayers, StageFilesWithoutAHeaderWriteNothing) {
    test::SaveRecords(LayerTmpName(9), {MakeRecord(11, 0, 0, 0)});
    test::WriteVectorRecords(kDentalStageFile, {});
    EXPECT_EQ(AppendStageToLayer(9), TStageAppendResult::NoStage);
    test::WriteVectorRecords(kDentalStageFile, {MakeRecord(11, 1, 1, 0), MakeRecord(12, 2, 2, 1)});
    EXPECT_EQ(AppendStageToLayer(9), TStageAppendResult::NoHeader);
    // A kind-1 record alone is no header, because the rest of the twelve records are missing.
    test::WriteVectorRecords(kDentalStageFile, {MakeRecord(1, 1, 1, 0)});
    EXPECT_EQ(AppendStageToLayer(9), TStageAppendResult::NoHeader);
    EXPECT_EQ(test::LoadRecords(LayerTmpName(9)).size(), 1u);
    // The stage file still lacks its header here, so the answer shows that the bad layer number is
    // reported ahead of it.
    EXPECT_EQ(AppendStageToLayer(-1), TStageAppendResult::WriteFailed);
}

}  // namespace
}  // namespace quor

namespace quor {
namespace {

// Every routine the milling job builds on is declared in src/dental/.
TEST(DentalStageNames, EveryStageRoutineIsDeclared) {
    const char* const names[] = {
        "RasterizeCrownAndConnectors", "RasterizeMeshFile", "RotatedMeshFileExtent", "MakeCrownOutline",
        "RasterizeMeshRecords", "RotatedMeshExtent", "MeshExtentAbout", "CrownOutlineFromMesh", "MeshOutline",
        "OffsetOutlineBuffer", "WriteStageHeader", "AppendStageRecord", "WriteRotaryRecord", "WriteTurnRecord",
        "WriteFeedRecord", "WriteStageReference", "CopyOutlineForSide", "SideOutline", "FreeSpaceRoughing",
        "ClipPassesToOutline", "PointInOutline", "FirstOutlineCrossing", "RoughingByLevels", "OutlineRoughing",
        "AreaRoughing", "FinishingPassesOnRelief", "ReliefOutlineToFile", "OffsetOutlineInMemory",
        "LimitFinishingDepth", "ReduceCollinear", "FinishingPassAtAngle", "AppendStageToLayer"};
    std::string headers;
    test::ForEachSourceFile([&](const std::string& file, const std::string& text) {
        if (file.rfind("Dental", 0) == 0 && file.size() > 2 && file.substr(file.size() - 2) == ".h")
            headers += text;
    });
    // The space and the bracket pin the whole name, so a longer name that ends in it does not
    // count. The search is plain text: a declaration whose name opens a line or follows a star or
    // ampersand is not found.
    for (const char* n : names) EXPECT_NE(headers.find(std::string(" ") + n + "("), std::string::npos) << n;
}

}  // namespace
}  // namespace quor
