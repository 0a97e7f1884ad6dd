// Headless tests of the selection's files: a 640 x 480 screen with a test
// palette and a view at 4 px per mm (a pick reaches 5 mm), the fault seam
// cleared around each test, and records written to and read from the run
// directory.
#pragma once

#include <string>

#include "drawing/DrawingFixture.h"
#include "foundation/files/LayerColors.h"
#include "platform/PascalFile.h"
#include "support/Headless.h"
#include "support/ViewSetup.h"

namespace quor::test {

class SelectionFilesTest : public HeadlessTest {
protected:
    SelectionFilesTest() : HeadlessTest(640, 480) {}
    void SetUp() override {
        HeadlessTest::SetUp();
        LoadTestPalette();
        PlaceView(kView640);
        ViewBackColor = 15;
        ClearScreen(kBack);
        faults::ClearFaults();
    }
    void TearDown() override {
        faults::ClearFaults();
        HeadlessTest::TearDown();
    }
    void Put(const std::string& name, const Records& r) { WriteAll(RunPath(name), Pack(r)); }
    Records Get(const std::string& name) { return Unpack(ReadAll(RunPath(name))); }
    // Screen position of a world point of the view.
    static i32 Sx(f32 x) { return 40 + i32(4 * x); }
    static i32 Sy(f32 y) { return 450 - i32(4 * y); }
    static constexpr u32 kBack = 0x010203;
};

}  // namespace quor::test
