// The drawing view in the SDL window under Xvfb: background, rulers, work
// area and a vector file show exactly the pixels of the headless backend,
// with the file's lines where the transform puts them. The parent test
// starts this binary again under xvfb-run for the child part.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <SDL.h>

#include "foundation/DrawLayer.h"
#include "foundation/LayerColors.h"
#include "foundation/MainWindow.h"
#include "foundation/Modules.h"
#include "foundation/ParamStore.h"
#include "foundation/ScreenAreas.h"
#include "foundation/ScreenImages.h"
#include "foundation/ScreenState.h"
#include "foundation/View.h"
#include "foundation/ViewDraw.h"
#include "foundation/ViewFurniture.h"
#include "platform/HeadlessBackend.h"
#include "platform/ImageFiles.h"
#include "platform/sdl/SdlBackend.h"
#include "support/Fixture.h"

using namespace quor;

namespace {

constexpr i32 kW = 320, kH = 240;

u32 Pal(int n) { return (u32(8 * n) << 16) | (u32(255 - 8 * n) << 8) | u32(100 + n); }

std::string DrawingBytes() {
    const TVectorRecord recs[] = {
        MakeRecord(128, 1, 0), MakeRecord(11, 10, 10), MakeRecord(10, 40, 10), MakeRecord(10, 40, 30),
        MakeRecord(128, 2, 0), MakeRecord(11, 5, 45, -1001), MakeRecord(10, 120, 45),
    };
    std::string bytes(sizeof recs, '\0');
    std::memcpy(bytes.data(), recs, sizeof recs);
    return bytes;
}

// 4 px per mm from (0, 0) at the view's lower left corner (30, 220).
void DrawScene() {
    CreateMainWindow(0, 3);
    AcquireDrawDC();
    GetClientExtent(ScreenWidth, ScreenHeight);
    ResetViewPort();
    std::vector<u8> rgb;
    for (int n = 0; n < 32; ++n) {
        rgb.push_back(u8(8 * n));
        rgb.push_back(u8(255 - 8 * n));
        rgb.push_back(u8(100 + n));
    }
    SetPaletteEntries(rgb.data(), 0, 32);
    GdiFillRect(0, 0, ScreenWidth, ScreenHeight, 0xE0D0C0);
    ViewLeft = 30;
    ViewTop = 20;
    ViewRight = 310;
    ViewBottom = 220;
    ViewRulersOn = 1;
    ViewScaleX = ViewScaleY = 4.0f;
    ViewOriginX = ViewOriginY = 0.0f;
    ViewMaxX = 70.0f;
    ViewMaxY = 50.0f;
    LayoutLimits = MakeBox(0, 0, 60, 40);
    ViewBackColor = 15;
    DrawViewBackground();
    DrawWorkArea(true);
    DrawVectorFile("VIEWSDL.TMP", kRopCopy, 7, 0);
}

TEST(ViewSdlChild, DrawTheViewIntoTheWindow) {
    const char* out = std::getenv("QUOR_VIEW_SMOKE_OUT");
    if (!out) GTEST_SKIP() << "runs only as the child of ViewSdl";
    InitModules();
    std::string err;
    std::unique_ptr<SdlBackend> b = SdlBackend::Create(kW, kH, false, &err);
    ASSERT_TRUE(b) << err;
    SetActiveBackend(b.get());
    DrawScene();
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
    ASSERT_TRUE(SavePng(std::string(out) + "/view.png", grab));
    SetActiveBackend(nullptr);
    FinalModules();
}

class ViewSdl : public test::RunDirTest {};

TEST_F(ViewSdl, TheViewShowsTheSamePixelsInBothBackends) {
    WriteAll(RunPath("VIEWSDL.TMP"), DrawingBytes());
    HeadlessBackend headless(kW, kH);
    SetActiveBackend(&headless);
    DrawScene();
    SetActiveBackend(nullptr);
    const Image& mine = headless.Screen();
    // Where the transform puts the lines, in their layer colours, and
    // nothing of the last line beyond the view's right edge.
    EXPECT_EQ(mine.At(30 + 100, 220 - 40), Pal(6));
    EXPECT_EQ(mine.At(30 + 160, 220 - 80), Pal(6));
    EXPECT_EQ(mine.At(315, 220 - 180), 0xC0D0E0u);  // the fill, 0x00BBGGRR given

    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = '\0';
    std::string cmd = "ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" QUOR_VIEW_SMOKE_OUT='" + RunDir() +
                      "' SDL_VIDEODRIVER=x11 timeout 60 xvfb-run -a -s '-screen 0 640x480x24' '" + std::string(self) +
                      "' --gtest_filter=ViewSdlChild.DrawTheViewIntoTheWindow > '" + RunDir() + "child.log' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << ReadAll(RunPath("child.log"));
    Image sdl;
    ASSERT_TRUE(LoadPng(RunPath("view.png"), sdl)) << ReadAll(RunPath("child.log"));
    ASSERT_EQ(sdl.w, kW);
    ASSERT_EQ(sdl.h, kH);
    int differ = 0;
    for (std::size_t k = 0; k < sdl.px.size(); ++k)
        if (sdl.px[k] != mine.px[k]) ++differ;
    EXPECT_EQ(differ, 0);
}

}  // namespace
