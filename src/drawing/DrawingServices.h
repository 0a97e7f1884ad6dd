// Services of the screen and of later modules that the kernels of the
// drawing core call: the mouse cursor, the error sound, the layer button,
// the view window, its scale, point marks, the shown layers and the
// painters of the redraw that later modules bring. Every entry
// starts as its named stand-in; the program's wiring fills them (wiring, not
// state: the module inits do not clear them).
#pragma once

#include <string>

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
    // Pixels per mm of the view in x (picks and drags are measured in
    // pixels); 0 while there is no view.
    QUOR_SEAM(DrawingServices, pixelsPerMm, f32 (*)());
    // Marks a found point with a small square (half-size 2) in colour 13.
    QUOR_SEAM(DrawingServices, markPoint, void (*)(f32 x, f32 y));
    // The layer is shown in the view.
    QUOR_SEAM(DrawingServices, layerShown, bool (*)(i16 layer));
    // A file after a clean-up: the view cleared, the file drawn in colour
    // 11 and its lines again in XOR with colour 4.
    QUOR_SEAM(DrawingServices, showCleanedFile, void (*)(const std::string& file));
    // Painters of the redraw that later modules bring; until then they draw
    // nothing. Mode 2's filled display of closed contours:
    QUOR_SEAM(DrawingServices, drawFilledLayers, void (*)());
    // The scan settings and the scan raster (Scan0.TMP) and its extent.
    QUOR_SEAM(DrawingServices, drawScanRaster, void (*)());
    QUOR_SEAM(DrawingServices, scanRasterExtent, void (*)(TExtent2D& extent));
    // The working relief: its outline, the relief, its slope display, a
    // relief-format file (the relief or Hintergr.TMH) as a grey picture
    // behind the drawing, and the relief's extent.
    QUOR_SEAM(DrawingServices, drawReliefOutline, void (*)());
    QUOR_SEAM(DrawingServices, drawRelief, void (*)());
    QUOR_SEAM(DrawingServices, drawReliefSlope, void (*)());
    QUOR_SEAM(DrawingServices, drawReliefPicture, void (*)(const std::string& file));
    QUOR_SEAM(DrawingServices, reliefExtent, void (*)(TExtent2D& extent));
    // Links the ordered path pieces into the output along the contours of
    // the contour file (nearest-piece linking of the toolpath kernel).
    QUOR_SEAM(DrawingServices, linkPathPieces,
              void (*)(const std::string& pieces, const std::string& output, const std::string& contours, u8 flag1,
                       u8 flag2, i16 value, f32 real));
    // A document being read names a font that is not there: shows the
    // line's text and the font's name and lets the user choose a font; the
    // chosen file name, empty when none was chosen.
    QUOR_SEAM(DrawingServices, chooseMissingFont, std::string (*)(const std::string& lineText, const std::string& font));
};

extern TDrawingServices DrawingServices;

}  // namespace quor
