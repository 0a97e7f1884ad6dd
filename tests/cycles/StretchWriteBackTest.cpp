// The write back of an edited contour into the current layer: a full disk
// while the layer is rebuilt, or a failed replace, leaves the layer as it
// was and no scratch file behind.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "cycles/ContourStretchCommands.h"
#include "foundation/files/LayerFiles.h"
#include "platform/PascalFile.h"
#include "support/Fixture.h"
#include "../toolpath/PathRecordFiles.h"

namespace quor {
namespace {

using WriteBackRecs = std::vector<TVectorRecord>;

class StretchWriteBack : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        CurrentLayer = 0;
        // More records than one block of the copy.
        for (int k = 0; k < 12000; ++k) layer_.push_back(MakeRecord(k % 100 == 0 ? 11 : 10, f32(k), f32(k % 7)));
        test::WriteRecordFile("Layer0.TMP", layer_);
    }
    void TearDown() override {
        faults::ClearFaults();
        RunDirTest::TearDown();
    }
    WriteBackRecs layer_;
    const WriteBackRecs contour_{MakeRecord(11, 1, 1, -3), MakeRecord(10, 2, 2), MakeRecord(12, 3, 1, 2)};
};

TEST_F(StretchWriteBack, AppendsOrLeavesTheLayerWhole) {
    struct Case {
        const char* what;
        faults::Op op;
        int k;
        bool ok;
    } cases[] = {
        {"the disk fills during the rebuild", faults::Op::Write, 2, false},
        {"the replace fails", faults::Op::Rename, 1, false},
        {"nothing fails", faults::Op::Any, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::WriteRecordFile("Layer0.TMP", layer_);
        if (c.k > 0) faults::FailOperation("VekARSt.TMP", c.k, c.op == faults::Op::Write ? ENOSPC : EXDEV, c.op);
        EXPECT_EQ(AppendToLayerSafely(contour_), c.ok);
        faults::ClearFaults();
        WriteBackRecs expected = layer_;
        if (c.ok) expected.insert(expected.end(), contour_.begin(), contour_.end());
        EXPECT_TRUE(test::ReadFileBytes("Layer0.TMP") == test::BytesOfRecords(expected));
        EXPECT_FALSE(Exists(RunPath("VekARSt.TMP")));
    }
    test::WriteRecordFile("Layer0.TMP", layer_);
    faults::FailOperation("VekARSt.TMP", 1, ENOSPC, faults::Op::Write);
    EXPECT_FALSE(ReplaceLayerSafely(contour_));
    faults::ClearFaults();
    EXPECT_TRUE(test::ReadFileBytes("Layer0.TMP") == test::BytesOfRecords(layer_));
    EXPECT_TRUE(ReplaceLayerSafely(contour_));
    EXPECT_TRUE(test::ReadFileBytes("Layer0.TMP") == test::BytesOfRecords(contour_));
}

}  // namespace
}  // namespace quor
