// Stand-ins for the services the toolpath kernel reaches through its seam
// (parameter store, layer files, colours, command code), installed through
// the seam's hooks for one test and removed with it.
#pragma once

#include <string>
#include <vector>

#include "platform/Pascal.h"
#include "support/Fixture.h"
#include "support/Recorders.h"
#include "toolpath/ToolpathSeam.h"

namespace quor::fake {

// What the stand-ins hold and saw.
extern std::vector<u8> param7;         // parameter record 7
extern i32 layerRecordCounts[51];      // as refreshed through the seam
extern u8 currentLayer;
extern i16 currentCommand;

class SeamFakes {
public:
    SeamFakes();
    ~SeamFakes();
    SeamFakes(const SeamFakes&) = delete;
    SeamFakes& operator=(const SeamFakes&) = delete;

private:
    TToolpathSeam old_;
};

// Layer file names: "Layer" n ".TMP" and so on, in the current directory.
std::string LayerName(int n);
std::string WLayerName(int n);
std::string PLayerName(int n);
// The colour table of the 16-colour codes (Windows RGB order).
i32 ColorRgb(i16 code);

// The lines of the session log in the run directory.
std::vector<std::string> LogLines();

// A run directory with the stand-ins installed and the boxes recorded.
class ToolpathTest : public test::RunDirTest {
protected:
    const std::vector<test::RecordedBox>& Boxes() const { return boxes_.Boxes(); }
    // A fresh session log and no boxes.
    void Restart();

    SeamFakes seam_;
    test::BoxRecorder boxes_;
};

}  // namespace quor::fake
