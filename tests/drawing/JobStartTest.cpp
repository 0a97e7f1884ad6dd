// The job start position on a two-block job: statistics, the position kept
// consistent over its four items, the cuts (read back by the NC job scan)
// and the single tool block.
#include <gtest/gtest.h>

#include <memory>

#include "drawing/DrawingFixture.h"
#include "drawing/JobFixture.h"
#include "drawing/JobStart.h"
#include "nc/NcContext.h"
#include "nc/NcOutput.h"
#include "support/Fixture.h"
#include "toolpath/PathBlocks.h"

namespace quor::test {
namespace {

// Builds the two-block job and its statistics afresh for each test, then checks what is derived
// from them: the totals, a position kept in step over its four fields, the job cut at a position,
// and one tool block taken out. The statistics must belong to the same records, since positions
// and cuts are worked out from both. Cuts are compared in memory and also written to a file, which
// the NC job scan reads back for its tool count.
class JobStart : public RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        job_ = TwoBlockJob();
        BuildJobStatistics(job_, stats_);
    }
    // Each scan gets a new context, so no tool count carries over from an earlier one. The
    // returned reference holds until the next call, which replaces the context.
    TNcExportContext& Scan(const Records& recs) {
        WriteRecords("JOB.TMP", recs);
        ctx_ = std::make_unique<TNcExportContext>();
        ctx_->JobFile = "JOB.TMP";
        ScanJobFile(*ctx_);
        return *ctx_;
    }
    Records job_;
    TJobStatistics stats_;
    std::unique_ptr<TNcExportContext> ctx_;
};

// Each block has 12 header records and 4 path records, so the contours start at 12 and 16 + 12 =
// 28. The point record counts as path: block 1 gives 5 + 10 = 15, and the total is 20 + 15 = 35.
TEST_F(JobStart, StatisticsOfTwoBlocks) {
    EXPECT_EQ(stats_.toolHeaders, 2);
    EXPECT_EQ(stats_.records, 32);
    EXPECT_EQ(stats_.blockEnds, 2);
    EXPECT_FLOAT_EQ(stats_.totalLength, 35.0f);
    ASSERT_EQ(stats_.contours.size(), 2u);
    EXPECT_EQ(stats_.contours[0].start, 12);
    EXPECT_EQ(stats_.contours[0].lastDraw, 14);
    EXPECT_FLOAT_EQ(stats_.contours[0].length, 20.0f);
    EXPECT_EQ(stats_.contours[1].start, 28);
    EXPECT_EQ(stats_.contours[1].lastDraw, 30);
    EXPECT_FLOAT_EQ(stats_.contours[1].length, 15.0f);
    ASSERT_EQ(stats_.blocks.size(), 2u);
    EXPECT_EQ(stats_.blocks[1].headerStart, 16);
    EXPECT_EQ(stats_.blocks[1].end, 31);
    EXPECT_FLOAT_EQ(stats_.blocks[0].length, 20.0f);
}

TEST_F(JobStart, PositionStaysConsistent) {
    struct Case {
        TJobItem item;
        TJobPosition in, want;
    } cases[] = {
        {TJobItem::Block, {1, 0, 0, 0}, {1, 1, 16, 20}},
        {TJobItem::Contour, {0, 1, 0, 0}, {1, 1, 28, 20}},
        {TJobItem::Record, {0, 0, 14, 0}, {0, 0, 14, 20}},
        {TJobItem::Record, {0, 0, 29, 0}, {1, 1, 29, 25}},
        {TJobItem::Length, {0, 0, 0, 25}, {1, 1, 29, 25}},
        {TJobItem::Length, {0, 0, 0, 5}, {0, 0, 12, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.item));
        TJobPosition p = c.in;
        // The item says which field leads; the others are overwritten. Length 25 is reached
        // exactly at record 29 (20 + 5), while length 5 falls inside the draw that ends at 10, so
        // the record stays on the move at 12.
        SyncJobPosition(job_, stats_, c.item, p);
        EXPECT_EQ(p.block, c.want.block);
        EXPECT_EQ(p.contour, c.want.contour);
        EXPECT_EQ(p.record, c.want.record);
        EXPECT_FLOAT_EQ(p.length, c.want.length);
    }
}

TEST_F(JobStart, CutsStartTheJobThere) {
    struct Case {
        const char* what;
        TJobPosition at;
        Records startRecords;
        i32 count;
    } cases[] = {
        {"draw record", {0, 0, 13, 0}, {MakeRecord(11, 10, 0)}, 15},
        {"header record", {0, 0, 3, 0}, {MakeRecord(11, 0, 0)}, 16},
        {"point record", {1, 1, 29, 0}, {MakeRecord(11, 20, 5, 1), MakeRecord(12, 20, 5, 1)}, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Records cut = JobCutAt(job_, stats_, c.at);
        const i32 h = stats_.blocks[std::size_t(c.at.block)].headerStart;
        // Stops before the iterator ranges below could run past a cut that is too short.
        ASSERT_GT(cut.size(), std::size_t(kPathHeaderRecords) + c.startRecords.size());
        EXPECT_EQ(Pack(Records(cut.begin() + 1, cut.begin() + kPathHeaderRecords)),
                  Pack(Records(job_.begin() + h + 1, job_.begin() + h + kPathHeaderRecords)));
        EXPECT_EQ(Pack(Records(cut.begin() + kPathHeaderRecords,
                               cut.begin() + kPathHeaderRecords + i32(c.startRecords.size()))),
                  Pack(c.startRecords));
        // Record 0 holds the block's record count, 999 in the fixture, so the header comparison
        // above starts at record 1. Cutting at 13 leaves 12 header records, a move to (10, 0), one
        // draw and the end: 15.
        EXPECT_EQ(RecordInt(cut[0]), c.count);
        EXPECT_EQ(cut[std::size_t(c.count - 1)].kind, 9);
        EXPECT_EQ(Scan(cut).JobToolCount, c.at.block == 0 ? 2 : 1);
    }
    // A job without headers gets no header copied.
    const Records plain = {MakeRecord(11, 0, 0), MakeRecord(10, 5, 0), MakeRecord(10, 5, 5), MakeRecord(12, 6, 6)};
    TJobStatistics s;
    BuildJobStatistics(plain, s);
    const Records cut = JobCutAt(plain, s, {0, 0, 1, 0});
    EXPECT_EQ(Pack(cut), Pack(Records{MakeRecord(11, 5, 0), MakeRecord(10, 5, 5), MakeRecord(12, 6, 6)}));
    EXPECT_EQ(Scan(cut).JobToolCount, 0);
}

TEST_F(JobStart, OneToolBlockAndTheSafeRewrite) {
    const Records kept = JobToolBlock(job_, 16 + 4);
    EXPECT_EQ(Pack(kept), Pack(Records(job_.begin() + 16, job_.end())));
    EXPECT_TRUE(JobToolBlock(job_, 2).empty());

    WriteRecords("JOB.TMP", job_);
    ASSERT_TRUE(ReplaceJobFile("JOB.TMP", kept));
    EXPECT_EQ(Pack(ReadRecords("JOB.TMP")), Pack(kept));
    EXPECT_FALSE(Exists(RunPath("JOB.TMP.part")));
}

}  // namespace
}  // namespace quor::test
