// The whole program wired on a headless 1280 x 1024 screen, for benchmarks
// that draw: the backend lives as long as this object.
#pragma once

#include "app/Modules.h"
#include "app/Wiring.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "platform/HeadlessBackend.h"

namespace quor::bench {

class HeadlessScreen {
public:
    HeadlessScreen() : backend_(1280, 1024) {
        SetActiveBackend(&backend_);
        InitModules();
        WireProgram();
        CreateMainWindow(0, 3);
        AcquireDrawDC();
        GetClientExtent(ScreenWidth, ScreenHeight);
    }
    HeadlessScreen(const HeadlessScreen&) = delete;
    // The view the drawing benchmarks share: a 1060 x 940 pixel view showing
    // 400 x 300 mm layout limits.
    static void PlaceView() {
        ViewLeft = 40;
        ViewTop = 60;
        ViewRight = 1100;
        ViewBottom = 1000;
        LayoutLimits = MakeBox(0, 0, 400, 300);
        ZoomToBox(LayoutLimits);
    }
    HeadlessScreen& operator=(const HeadlessScreen&) = delete;
    // The backend, for the input scripts of dialogs a benchmark runs through.
    HeadlessBackend& Backend() { return backend_; }

private:
    HeadlessBackend backend_;
};

}  // namespace quor::bench
