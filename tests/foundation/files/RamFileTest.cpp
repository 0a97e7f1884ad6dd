#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foundation/files/MessageTexts.h"
#include "foundation/files/RamFile.h"
#include "platform/PascalFile.h"
#include "support/Fixture.h"
#include "support/Recorders.h"

using namespace quor;

namespace {

class RamFiles : public quor::test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        OpenMessageFile();  // the boxes' texts come from it
        f_ = std::make_unique<TRamFile>();
        RamFileInit(*f_);
    }
    void TearDown() override {
        RamFileFree(*f_);
        RunDirTest::TearDown();
    }
    int Blocks() const {
        int n = 0;
        for (auto* b : f_->blocks) n += b != nullptr;
        return n;
    }
    std::unique_ptr<TRamFile> f_;
    quor::test::BoxRecorder boxes_;
};

std::vector<TVectorRecord> Records(i32 n, i32 from = 0) {
    std::vector<TVectorRecord> v;
    for (i32 i = 0; i < n; ++i) v.push_back(MakeRecord(10, f32(from + i), 0, 0));
    return v;
}

}  // namespace

TEST_F(RamFiles, WriteReadAcrossBlocks) {
    auto recs = Records(4097);
    i32 n = 0;
    RamFileWrite(*f_, recs.data(), 4097, n);
    EXPECT_EQ(n, 4097);
    EXPECT_EQ(f_->size, 4097);
    EXPECT_EQ(f_->position, 4097);
    EXPECT_EQ(Blocks(), 2);
    RamFileSeek(*f_, 4090);
    std::vector<TVectorRecord> back(20);
    RamFileRead(*f_, back.data(), 20, n);
    EXPECT_EQ(n, 7);  // never past size
    EXPECT_FLOAT_EQ(back[6].x, 4096);
    RamFileRead(*f_, back.data(), 20, n);
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(RamFiles, HoldsItsFullCapacityAndNoMore) {
    auto block = Records(kRamBlockRecords);
    i32 n = 0;
    for (int k = 0; k < kRamMaxBlocks; ++k) {
        RamFileWrite(*f_, block.data(), kRamBlockRecords, n);
        ASSERT_EQ(n, kRamBlockRecords) << k;
    }
    EXPECT_EQ(f_->size, 2097152);
    EXPECT_EQ(Blocks(), 512);
    RamFileSeek(*f_, 2097151);
    TVectorRecord r;
    RamFileRead(*f_, &r, 1, n);
    EXPECT_EQ(n, 1);
    EXPECT_FLOAT_EQ(r.x, 4095);
    RamFileWrite(*f_, block.data(), 1, n);  // position 2,097,152
    EXPECT_EQ(n, 0);
    EXPECT_EQ(f_->error, -3);
    EXPECT_EQ(boxes_.Texts(), (std::vector<std::string>{"RAM file: read past the last block"}));
}

TEST_F(RamFiles, ErrorsAreStickyUntilInit) {
    RamFileSeek(*f_, 10000);
    EXPECT_EQ(f_->size, 10000);
    RamFileSeek(*f_, 0);
    TVectorRecord r;
    i32 n = 5;
    RamFileRead(*f_, &r, 1, n);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(f_->error, -1);
    EXPECT_EQ(boxes_.Texts(), (std::vector<std::string>{"RAM file: internal error"}));
    auto recs = Records(1);
    RamFileWrite(*f_, recs.data(), 1, n);
    EXPECT_EQ(n, 0);
    RamFileWrite(*f_, recs.data(), 0, n);
    EXPECT_EQ(boxes_.Boxes().size(), 3u);
    RamFileFree(*f_);
    RamFileWrite(*f_, recs.data(), 1, n);
    EXPECT_EQ(n, 1);
    // No memory for a new block.
    RamFileSeek(*f_, kRamBlockRecords);
    faults::SetFakeFreeMemory(kRamBlockBytes);
    RamFileWrite(*f_, recs.data(), 1, n);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(f_->error, -2);
    EXPECT_EQ(boxes_.Texts().back(), "RAM file: no memory to write");
    RamFileNewBlock(*f_, 0);
    EXPECT_EQ(f_->error, -1);  // exists already
    RamFileNewBlock(*f_, 512);
    EXPECT_EQ(f_->error, -3);
}

TEST_F(RamFiles, TruncateKeepsTheBlockOfThePosition) {
    auto recs = Records(3 * kRamBlockRecords);
    i32 n = 0;
    RamFileWrite(*f_, recs.data(), i32(recs.size()), n);
    EXPECT_EQ(Blocks(), 3);
    RamFileSeek(*f_, 4096);
    RamFileTruncate(*f_);
    EXPECT_EQ(Blocks(), 2);
    EXPECT_EQ(f_->size, 4096);
    EXPECT_NE(f_->blocks[1], nullptr);
    RamFileError(0);
    RamFileError(-2);
    EXPECT_EQ(boxes_.Texts(), (std::vector<std::string>{"RAM file: no memory to write"}));
}
