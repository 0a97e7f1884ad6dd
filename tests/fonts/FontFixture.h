// A run directory with the generated data and fresh stand-ins of the
// foundation services.
#pragma once

#include "fonts/doubles/NeighbourDoubles.h"
#include "support/Fixture.h"

namespace quor::test {

class FontTest : public RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        ResetNeighbourDoubles();
    }
};

}  // namespace quor::test
