// The whole program wired on a headless 1280 x 1024 screen, for benchmarks
// that draw: the backend lives as long as this object.
#pragma once

#include "app/Modules.h"
#include "app/Wiring.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenState.h"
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
    HeadlessScreen& operator=(const HeadlessScreen&) = delete;

private:
    HeadlessBackend backend_;
};

}  // namespace quor::bench
