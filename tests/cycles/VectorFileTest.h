// The fixture of the contour-service tests: a run directory in which vector
// files are written and read byte for byte, with the fault seam cleared
// after each test.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/PascalFile.h"
#include "support/Fixture.h"

namespace quor::test {

using Records = std::vector<TVectorRecord>;

class VectorFileTest : public RunDirTest {
protected:
    void TearDown() override {
        faults::ClearFaults();
        RunDirTest::TearDown();
    }
    void Write(const std::string& name, const Records& recs) {
        WriteAll(RunPath(name), std::string(reinterpret_cast<const char*>(recs.data()), recs.size() * 13));
    }
    Records Read(const std::string& name) {
        const std::string b = ReadAll(RunPath(name));
        Records recs(b.size() / 13);
        if (!recs.empty()) std::memcpy(recs.data(), b.data(), recs.size() * 13);
        return recs;
    }
    // The contours of a record list, each opened by a move-to.
    static std::vector<Records> Contours(const Records& recs) {
        std::vector<Records> cs;
        for (const TVectorRecord& r : recs) {
            if (r.kind == 11 || cs.empty()) cs.emplace_back();
            cs.back().push_back(r);
        }
        return cs;
    }
};

}  // namespace quor::test
