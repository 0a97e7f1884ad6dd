#include "support/ViewSetup.h"

#include <cmath>
#include <vector>

#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"

namespace quor::test {

void OpenMainWindow() {
    CreateMainWindow(0, 3);
    AcquireDrawDC();
    GetClientExtent(ScreenWidth, ScreenHeight);
    ResetViewPort();
}

void LoadTestPalette() {
    std::vector<u8> rgb;
    for (int n = 0; n < 32; ++n) {
        rgb.push_back(u8(8 * n));
        rgb.push_back(u8(255 - 8 * n));
        rgb.push_back(u8(100 + n));
    }
    SetPaletteEntries(rgb.data(), 0, 32);
}

u32 TestPaletteColour(int n) { return (u32(8 * n) << 16) | (u32(255 - 8 * n) << 8) | u32(100 + n); }

void PlaceView(const TestView& v) {
    ViewLeft = v.left;
    ViewTop = v.top;
    ViewRight = v.right;
    ViewBottom = v.bottom;
    ViewScaleX = ViewScaleY = 4.0f;
    ViewOriginX = ViewOriginY = 0.0f;
    ViewMaxX = v.maxX;
    ViewMaxY = v.maxY;
    LayoutLimits = MakeBox(0, 0, v.limitX, v.limitY);
}

bool ExtentsNear(const TExtent2D& a, const TExtent2D& b, f32 tolerance) {
    return std::abs(a.min.x - b.min.x) <= tolerance && std::abs(a.min.y - b.min.y) <= tolerance &&
           std::abs(a.max.x - b.max.x) <= tolerance && std::abs(a.max.y - b.max.y) <= tolerance;
}

}  // namespace quor::test
