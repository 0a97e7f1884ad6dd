// A stand-in for the colour service the toolpath kernel reaches through its
// seam, installed through the seam's hooks for one test and removed with it,
// and the fixture of the toolpath tests.
#pragma once

#include <string>
#include <vector>

#include "platform/Pascal.h"
#include "support/Fixture.h"
#include "support/Recorders.h"
#include "toolpath/ToolpathSeam.h"

namespace quor::fake {

class SeamFakes {
public:
    SeamFakes();
    ~SeamFakes();
    SeamFakes(const SeamFakes&) = delete;
    SeamFakes& operator=(const SeamFakes&) = delete;

private:
    TToolpathSeam old_;
};

// The colour code of a Windows RGB value, exact matches only.
i16 RgbToCode(u32 rgb);

// Work-layer file names as they lie in the run directory.
std::string LayerName(int n);
std::string WLayerName(int n);
std::string PLayerName(int n);

// The lines of the session log in the run directory.
std::vector<std::string> LogLines();

// A run directory with the colour stand-in installed, the boxes recorded
// and a parameter block in memory.
class ToolpathTest : public test::RunDirTest {
protected:
    void SetUp() override;
    const std::vector<test::RecordedBox>& Boxes() const { return boxes_.Boxes(); }
    // A fresh session log and no boxes.
    void Restart();

    SeamFakes seam_;
    test::BoxRecorder boxes_;
};

}  // namespace quor::fake
