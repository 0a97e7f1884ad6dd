// What the export aids and the volume view take from other subsystems:
// listings, the start chooser and the single tool block, point smoothing,
// the object inspector, the 3D path view, the volume relief of paths and
// the relief viewers. The wiring fills each; one whose owner is not in the
// program yet answers with the not-available line.
#pragma once

#include <string>

#include "foundation/base/StandIns.h"
#include "platform/Pascal.h"

namespace quor {

struct TExportAidsServices {
    // Statistics of a vector file's layers and paths.
    QUOR_SEAM(ExportAidsServices, layerStatisticsListing, void (*)(const std::string& file));
    // The tools of a job's path headers as a list.
    QUOR_SEAM(ExportAidsServices, jobToolList, void (*)(const std::string& file));
    // Cuts the job so that it starts at a chosen position.
    QUOR_SEAM(ExportAidsServices, editStartPosition, void (*)(const std::string& file));
    // Cuts the job down to the path block of one chosen tool.
    QUOR_SEAM(ExportAidsServices, editToolObjects, void (*)(const std::string& file));
    // Smooths the points of the file's paths within the tolerance, in place.
    QUOR_SEAM(ExportAidsServices, smoothPathPoints, void (*)(const std::string& file, f32 tolerance));
    QUOR_SEAM(ExportAidsServices, objectInspector, void (*)(const std::string& file));
    // The paths in 3D: mode 1 the plain view, 2 the zoomed one.
    QUOR_SEAM(ExportAidsServices, view3DPaths, void (*)(u8 mode));
    // The volume view of a vector file (the aids' entry and commands 1203,
    // 1841 once the volume relief is there).
    QUOR_SEAM(ExportAidsServices, volumeView, void (*)(const std::string& file));
    // Computes into the working relief what the paths of the file would
    // mill; false when cancelled or impossible.
    QUOR_SEAM(ExportAidsServices, volumeRelief, bool (*)(const std::string& file, u8 mode, u8 resolution));
    QUOR_SEAM(ExportAidsServices, shadedReliefViewer, void (*)());
    QUOR_SEAM(ExportAidsServices, relief3DView, void (*)());
    QUOR_SEAM(ExportAidsServices, showReliefCursorHeight, void (*)());
    QUOR_SEAM(ExportAidsServices, showReliefSection, void (*)());
};
extern TExportAidsServices ExportAidsServices;

}  // namespace quor
