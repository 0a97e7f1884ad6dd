// Fixture for interaction and drawing tests: a run directory (RunDirTest)
// plus the headless backend, the main window and an acquired drawing
// context. A failing test leaves a PNG of the screen in its run directory.
#pragma once

#include <string>

#include "platform/HeadlessBackend.h"
#include "support/Fixture.h"

namespace quor::test {

class HeadlessTest : public RunDirTest {
protected:
    explicit HeadlessTest(i32 width = 1280, i32 height = 1024) : width_(width), height_(height) {}
    void SetUp() override;
    void TearDown() override;

    HeadlessBackend& Backend() { return *backend_; }
    Image& Screen() { return backend_->Screen(); }
    u32 Pixel(i32 x, i32 y) { return Screen().At(x, y); }
    // Appends script lines; the test fails on a bad line.
    void Script(const std::string& text);
    // Fills the screen with one pixel value and returns it (a caller that
    // keeps it as it is now takes a copy).
    const Image& ClearScreen(u32 pixel);
    // Counts the pixels of value pixel inside [x1, x2] x [y1, y2].
    int CountPixels(u32 pixel, i32 x1, i32 y1, i32 x2, i32 y2);

private:
    i32 width_, height_;
    HeadlessBackend* backend_ = nullptr;
};

// Polls the mouse until the backend's script is used up.
void Drain(HeadlessBackend& b);

}  // namespace quor::test
