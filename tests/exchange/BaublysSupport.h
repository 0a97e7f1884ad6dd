// Helpers of the DATRON and Baublys tests: job records, the fixture with the
// parameters loaded and the arc fitting off, and the independent reader of
// the Baublys files (baublys_oracle.py).
#pragma once

#include <string>
#include <vector>

#include "DxfExportSupport.h"
#include "ExchangeArgv.h"
#include "SorSupport.h"
#include "exchange/DatronExport.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/VectorRecords.h"
#include "platform/PascalFile.h"
#include "support/OraclePython.h"

namespace quor::test {

inline TVectorRecord BaRec(u8 kind, f32 x, f32 y, f32 value = 0) { return TVectorRecord{kind, x, y, value}; }

// What the independent reader prints of a file (mode tk3, dig or 3).
inline std::string BaublysOracle(const std::string& mode, const std::string& path) {
    const ArgvResult r = RunArgv(
        {quor::test::OraclePython(), std::string(QUOR_SOURCE_DIR) + "/tests/exchange/baublys_oracle.py", mode, path});
    EXPECT_EQ(r.code, 0) << r.err;
    return r.out;
}

class BaublysTest : public SorTest {
protected:
    void SetUp() override {
        SorTest::SetUp();
        DatronEscPressed = [] { return false; };
    }
    void TearDown() override {
        DatronEscPressed = KernelEscPressed;
        faults::SetFakeDiskFree(-1);
        SorTest::TearDown();
    }
};

}  // namespace quor::test
