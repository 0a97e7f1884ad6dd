// The SDL backend under Xvfb shows exactly the pixels that the headless
// backend renders for the same drawing calls. The parent test starts this
// test binary again under xvfb-run for the child part.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <SDL.h>

#include "foundation/DrawLayer.h"
#include "foundation/MainWindow.h"
#include "foundation/Modules.h"
#include "foundation/ScreenImages.h"
#include "foundation/ScreenState.h"
#include "foundation/SystemBoxes.h"
#include "platform/HeadlessBackend.h"
#include "platform/ImageFiles.h"
#include "platform/sdl/SdlBackend.h"
#include "support/Fixture.h"

using namespace quor;

namespace {

constexpr i32 kW = 320, kH = 240;

void OpenWindow() {
    CreateMainWindow(0, 3);
    AcquireDrawDC();
    GetClientExtent(ScreenWidth, ScreenHeight);
    ResetViewPort();
}

void DrawScene() {
    GdiFillRect(0, 0, ScreenWidth, ScreenHeight, 0xE0D0C0);
    u8 rgb[6] = {200, 30, 30, 20, 90, 200};
    SetPaletteEntries(rgb, 0, 2);
    SetFillStyle(3, 1);
    SetDrawColor(0);
    GdiRectangle(10, 10, 80, 60);
    SetFillStyle(1, 0);
    GdiEllipse(100, 10, 170, 60);
    SetDrawMode(kRopXor, 12);
    SetLineStyle(4, 0x7070, 1);
    gfx::Point pts[] = {{5, 80}, {300, 90}, {150, 200}, {5, 80}};
    GdiPolyline(4, pts);
    SetLineStyle(0, 0xFFFF, 3);
    SetDrawMode(kRopCopy, 1);
    GdiLine(200, 20, 300, 70);
    SetDrawColor(274);
    TextOutDos(10, 100, "Quor \x81 0123");
    TextOutSmall(10, 120, "Small text");
    BoxSpec box;
    box.caption = "QUOR";
    box.text = "Box";
    box.buttons = {kIdOk};
    i32 l, t, r, b;
    DrawBox(box, l, t, r, b);
}

TEST(SdlSmokeChild, DrawIntoTheWindow) {
    const char* out = std::getenv("QUOR_SMOKE_OUT");
    if (!out) GTEST_SKIP() << "runs only as the child of SdlSmoke";
    InitModules();
    std::string err;
    std::unique_ptr<SdlBackend> b = SdlBackend::Create(kW, kH, false, &err);
    ASSERT_TRUE(b) << err;
    SetActiveBackend(b.get());
    OpenWindow();
    ASSERT_EQ(b->Screen().w, kW);
    ASSERT_EQ(b->Screen().h, kH);
    DrawScene();
    // Let the window appear, answering its expose events, then show the frame.
    for (int k = 0; k < 20; ++k) {
        Message m;
        while (b->PollMessage(m, false)) {
        }
        PresentIfChanged(true);
        SDL_Delay(20);
    }
    b->Present();
    Image grab;
    ASSERT_TRUE(b->GrabWindow(grab));
    ASSERT_TRUE(SavePng(std::string(out) + "/sdl.png", grab));
    SetActiveBackend(nullptr);
    FinalModules();
}

class SdlSmoke : public test::RunDirTest {};

TEST_F(SdlSmoke, WindowShowsTheHeadlessPixels) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = '\0';
    // The child leaves SDL's system libraries' leaks unreported.
    std::string cmd = "ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" QUOR_SMOKE_OUT='" + RunDir() + "' SDL_VIDEODRIVER=x11 timeout 60 xvfb-run -a -s '-screen 0 640x480x24' '" +
                      std::string(self) + "' --gtest_filter=SdlSmokeChild.DrawIntoTheWindow > '" + RunDir() +
                      "child.log' 2>&1";
    int rc = std::system(cmd.c_str());
    ASSERT_EQ(rc, 0) << ReadAll(RunPath("child.log"));
    Image sdl;
    ASSERT_TRUE(LoadPng(RunPath("sdl.png"), sdl)) << ReadAll(RunPath("child.log"));

    HeadlessBackend headless(kW, kH);
    SetActiveBackend(&headless);
    OpenWindow();
    DrawScene();
    SetActiveBackend(nullptr);
    ASSERT_EQ(sdl.w, kW);
    ASSERT_EQ(sdl.h, kH);
    int differ = 0;
    for (std::size_t k = 0; k < sdl.px.size(); ++k)
        if (sdl.px[k] != headless.Screen().px[k]) ++differ;
    if (differ) headless.DumpPng(RunPath("headless.png"));
    EXPECT_EQ(differ, 0);
}

}  // namespace
