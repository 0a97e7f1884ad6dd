// A run directory with both shared channel buffers allocated.
#pragma once

#include "foundation/files/FileChannels.h"
#include "support/Fixture.h"

namespace quor::test {

class VectorBufferTest : public RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        VectorBuffers(1, true);
        VectorBuffers(3, true);
    }
    void TearDown() override {
        VectorBuffers(1, false);
        VectorBuffers(3, false);
        RunDirTest::TearDown();
    }
};

}  // namespace quor::test
