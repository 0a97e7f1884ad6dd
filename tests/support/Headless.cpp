/*
 * Gives each test a screen without a display, on top of the run directory. SetUp makes the backend
 * active before the main window opens, and TearDown takes things down in reverse, the base fixture
 * last. The pixel helpers work straight on the backend's image.
 */
#include "support/Headless.h"

#include <algorithm>

#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenState.h"
#include "support/ViewSetup.h"

namespace quor::test {

void HeadlessTest::SetUp() {
    RunDirTest::SetUp();
    backend_ = new HeadlessBackend(width_, height_);
    SetActiveBackend(backend_);
    OpenMainWindow();
}

void HeadlessTest::TearDown() {
    // Comes first, while the backend still exists; the base TearDown keeps a failed test's
    // directory.
    if (HasFailure() && backend_) backend_->DumpPng(RunPath("failed-screen.png"));
    // The drawing context draws into the backend's screen: a later test
    // without a window must find no context rather than a freed screen.
    ReleaseDrawDC();
    SetActiveBackend(nullptr);
    delete backend_;
    backend_ = nullptr;
    RunDirTest::TearDown();
}

void HeadlessTest::Script(const std::string& text) {
    std::string error;
    ASSERT_TRUE(backend_->AddScript(text, &error)) << error;
}

const Image& HeadlessTest::ClearScreen(u32 pixel) {
    std::fill(Screen().px.begin(), Screen().px.end(), pixel);
    ++Screen().version;
    return Screen();
}

int HeadlessTest::CountPixels(u32 pixel, i32 x1, i32 y1, i32 x2, i32 y2) {
    int n = 0;
    // Both ends count: (0, 0) to (1, 1) looks at four pixels.
    for (i32 y = y1; y <= y2; ++y)
        for (i32 x = x1; x <= x2; ++x)
            if (Screen().Inside(x, y) && Pixel(x, y) == pixel) ++n;
    return n;
}

void Drain(HeadlessBackend& b) {
    while (!b.ScriptEmpty()) MouseButtonState();
}

}  // namespace quor::test
