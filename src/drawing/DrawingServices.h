// Services of the screen and of later modules that the kernels of the
// drawing core call: the mouse cursor, the error sound, the layer button and
// the view window. Every entry starts as its named stand-in; the program's
// wiring fills them (wiring, not state: the module inits do not clear them).
#pragma once

#include "foundation/base/StandIns.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

struct TDrawingServices {
    // Removes the XOR-drawn mouse cursor from the view.
    QUOR_SEAM(DrawingServices, hideMouseCursor, void (*)());
    // The error sound, as the sound settings allow it.
    QUOR_SEAM(DrawingServices, errorSound, void (*)());
    // Returns when no mouse button is held.
    QUOR_SEAM(DrawingServices, waitMouseRelease, void (*)());
    // The layer button of the tool bar shows the layer (not pressed).
    QUOR_SEAM(DrawingServices, drawLayerButton, void (*)(i16 layer));
    // The world window the next redraw shows (a restored undo level sets it
    // to the restored layout limits).
    QUOR_SEAM(DrawingServices, setViewWindow, void (*)(const TExtent2D& window));
};

extern TDrawingServices DrawingServices;

}  // namespace quor
