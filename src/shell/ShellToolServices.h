// Services of other subsystems that the shell's tools call: the steps an
// auto-sequence script runs, the relief imports behind a background picture
// and the redraws of the CAM-sort view. Every entry starts as its named
// stand-in and is filled by the wiring of the subsystem that owns it.
//
// The steps and imports answer true when they ran; their own failures they
// report through CamError or a message. A false answer means the service did
// not run (an entry left unfilled): the script stops and the picture load
// says so.
#pragma once

#include <string>

#include "foundation/base/StandIns.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

struct TShellToolServices {
    // Script steps: stamp workspace and correction (pictures to toolpaths),
    // the depth passes of the corrected paths (toolpath kernel) and the
    // projection onto the relief.
    QUOR_SEAM(ShellToolServices, autoDeepCut, bool (*)());
    QUOR_SEAM(ShellToolServices, autoCorrection, bool (*)());
    QUOR_SEAM(ShellToolServices, correctedDepthPasses, bool (*)(i16 mode));
    QUOR_SEAM(ShellToolServices, correctWorkLayersForExport, bool (*)());
    QUOR_SEAM(ShellToolServices, projectLayersOntoRelief, bool (*)(i16 mode));  // 1 work layers, 0 current
    QUOR_SEAM(ShellToolServices, normalProjection, bool (*)());
    QUOR_SEAM(ShellToolServices, exportProjectedPLayers, bool (*)());
    QUOR_SEAM(ShellToolServices, gatherWorkLayerExportData, bool (*)());
    QUOR_SEAM(ShellToolServices, gatherPLayerExportData, bool (*)());
    // Writes a vector file as a DIN/ISO program of a dialect.
    QUOR_SEAM(ShellToolServices, exportDinIsoFile,
              bool (*)(const std::string& source, const std::string& target, i16 dialect));
    // Relief imports into a relief grid file; format 1 GIF, 2 JPEG.
    QUOR_SEAM(ShellToolServices, bmpToRelief, bool (*)(const std::string& picture, const std::string& relief));
    QUOR_SEAM(ShellToolServices, pcxToRelief, bool (*)(const std::string& picture, const std::string& relief));
    QUOR_SEAM(ShellToolServices, pictureToGreyRelief,
              bool (*)(const std::string& picture, const std::string& relief, i16 format));
    QUOR_SEAM(ShellToolServices, copyReliefFile, bool (*)(const std::string& from, const std::string& relief));
    QUOR_SEAM(ShellToolServices, unpackReliefFile, bool (*)(const std::string& from, const std::string& relief));
    QUOR_SEAM(ShellToolServices, reliefScaleDialog, void (*)());
    // Fonts: the nine-point chooser at the cursor (starting at a point; the
    // start comes back when cancelled) and the caption of a point.
    QUOR_SEAM(ShellToolServices, chooseAlignmentAtCursor, u8 (*)(u8 start, const std::string& caption));
    QUOR_SEAM(ShellToolServices, textModeCaption, std::string (*)(u8 point));
    // Drawing core: zoom to the extents of a view mode (7: the relief).
    QUOR_SEAM(ShellToolServices, zoomToExtentsMode, void (*)(i16 mode));
    // Drawing core: the redraws of a file in a view kind.
    QUOR_SEAM(ShellToolServices, redrawFile, void (*)(const std::string& file, i16 kind));
    QUOR_SEAM(ShellToolServices, redrawFileInBox, void (*)(const std::string& file, const TExtent2D& box, i16 kind));
    QUOR_SEAM(ShellToolServices, zoomOutFile, void (*)(const std::string& file, i16 kind));
    QUOR_SEAM(ShellToolServices, redrawPreviousViewOfFile, void (*)(const std::string& file, i16 kind));
    QUOR_SEAM(ShellToolServices, zoomToExtentsOfFile, void (*)(const std::string& file, i16 kind));
    QUOR_SEAM(ShellToolServices, zoomMenuOfFile, void (*)(const std::string& file, i16 kind, i16 mode));
    // Drawing core: the layout limits and view values into parameter record 3.
    QUOR_SEAM(ShellToolServices, storeViewSettings, void (*)());
    // Construction commands: the row or grid of copies of the whole drawing
    // (flags: the layer family, 4 with the text lines); false when that
    // command is not in the program.
    QUOR_SEAM(ShellToolServices, layerArrayList, bool (*)(u8 flags));
};

extern TShellToolServices ShellToolServices;

}  // namespace quor
