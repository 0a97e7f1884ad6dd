/*
 * Turns a relief file into a lit picture that is itself stored as a relief and can be drawn grey.
 * The heights are loaded, tilted or reduced where asked, smoothed, shaded from the light point and
 * written to the target. CamError is checked between these stages, so a failure before the writing
 * leaves the target alone. The path preview and the simulation light take the same route with
 * fixed settings. All of them share global state and fixed work file names, so renders must follow
 * one another, and RenderReliefView needs its relief in the backup file beforehand.
 */
#include "relief/ReliefRenderDisplay.h"

#include <cmath>
#include <vector>

#include "drawing/RecordScans.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolDefaults.h"
#include "relief/PathMillingCommands.h"
#include "relief/ReliefBackups.h"
#include "relief/GreyReliefWindow.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGridReduction.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayers.h"
#include "relief/ReliefRefine.h"
#include "relief/ReliefRendering.h"

namespace quor {

namespace {

constexpr const char* kRvScratchRelief = "RELAR2.TMR";
constexpr const char* kRvScratchBak = "RELAR2.BAK";

// The relief to light: the source, or its reduced copy for a fast render
// of a large relief. Empty (no rows) when it could not be read.
void RvLoadPlan(const std::string& source, u8 detail, TReliefRaster& raster) {
    std::string name = source;
    if (detail == 1) {
        const i32 sizeClass = ReliefSizeClass(source);
        // Small reliefs are lit at full resolution even in a fast render; reduction starts at size
        // class 2.
        if (sizeClass >= 2) {
            ReliefIoState = 0;
            ResampleReliefFile(source, kRenderReducedFile, SizeClassFactor(sizeClass));
            // When the reduction fails, the name still points to the source, so the render goes on
            // at full size. The error code is then cleared because the failure has been dealt
            // with.
            if (ReliefIoState == 0) name = kRenderReducedFile;
            ReliefIoState = 0;
        }
    }
    ReadReliefRecord(name, raster);
}

}  // namespace

void RenderReliefView(u8 contrast, u8 detail, u8 smoothing, f64 tilt, f64 turn, const TVectorRecord& light,
                      i16 drawFlag) {
    RenderReliefFileView(kWorkReliefBakFile, CurrentReliefFile, contrast, detail, smoothing, tilt, turn, light,
                         drawFlag);
}

void RenderReliefFileView(const std::string& source, const std::string& target, u8 contrast, u8 detail,
                          u8 smoothing, f64 tilt, f64 turn, const TVectorRecord& light, i16 drawFlag) {
    CamError = 0;
    const f32 factor = RenderContrastFactor(contrast);
    TReliefRaster raster;
    // Only a view with both angles exactly 0 takes the plan route. A tilted view reads the full
    // source and hands the detail level to TiltRelief instead.
    if (tilt != 0 || turn != 0) {
        ReadReliefRecord(source, raster);
        if (raster.Rows() == 0 || raster.IsFloat()) {
            CamError = 1;
            return;
        }
        TiltRelief(raster, detail, factor, tilt, turn);
    } else {
        RvLoadPlan(source, detail, raster);
        if (raster.Rows() == 0 || raster.IsFloat()) CamError = 1;
    }
    if (CamError != 0) return;
    if (smoothing == 1 || smoothing == 2) {
        SmoothRaster(raster, smoothing == 1 ? 7 : 5);
        // SmoothRaster reports through ReliefIoState while the stages here go by CamError, so an
        // abort is carried over and the code cleared.
        if (ReliefIoState == kReliefIoAborted) CamError = 1;
        ReliefIoState = 0;
    }
    if (CamError != 0) return;
    ShadeReliefPointLight(raster, light);
    if (CamError != 0) return;
    WriteReliefRecord(raster, target, false);
    FreeLayer(raster);
    // A negative flag writes the picture without drawing it.
    if (drawFlag >= 0) DrawGreyRelief();
    EraseIfExists(kRvScratchRelief);
    EraseIfExists(kRvScratchBak);
}

void ShowPathAsRelief(const std::string& pathFile, bool show3D, f32 value) {
    if (FileSizeOf(pathFile) < 14 || !HasSpecialRecords(pathFile)) return;
    std::vector<u8> record(std::size_t(kRenderRecordBytes), 0);
    // Reading and writing back use the same count, limited to the buffer, so a larger stored
    // record cannot overrun it.
    const i32 recordBytes = std::min(kRenderRecordBytes, ParamRecordSize(kRenderRecord));
    ReadParamRecord(kRenderRecord, record.data(), recordBytes);
    const TRenderSettings s = ReadRenderSettings();
    constexpr f64 kDegree = 3.14159265358979323846 / 180.0;
    const f64 tilt = 30 * kDegree, turn = -30 * kDegree;
    TVectorRecord light{};
    light.kind = 12;
    // The light is shifted to match the view angles: with a distance of 1000 the point is x = 500,
    // y = -500, value = 1000.
    light.x = f32(-std::sin(turn) * s.lightDistance);
    light.y = f32(-std::sin(tilt) * s.lightDistance);
    light.value = s.lightDistance;
    const u8 objects = ReliefObjectLayerVisible, parked = ReliefShowParkedContours;
    ReliefObjectLayerVisible = 0;
    ReliefShowParkedContours = 0;
    // The user's relief and its backup wait under names of their own.
    const bool hadRelief = ReliefFileExists(CurrentReliefFile);
    if (hadRelief) MoveReliefToUndo();
    // A parked backup left from before would stand in the way of the rename, so it goes first.
    EraseIfExists(kPreviewParkedBak);
    RenameIfExists(kWorkReliefBakFile, kPreviewParkedBak);
    TExtent3D extent{};
    extent.min = MakeRecord(1, LayoutLimits.min.x, LayoutLimits.min.y, 0.0f);
    extent.max = MakeRecord(5, LayoutLimits.max.x, LayoutLimits.max.y, value);
    TToolRecord tool{};
    InitToolRecord(tool, 0);
    bool aborted = false;
    MillPathIntoRelief(2, extent, tool, pathFile, 0.0f, 1, aborted);
    if (!aborted && show3D) {
        const TReliefDisplayMode display = ReliefDisplayMode();
        SetReliefDisplayMode(kReliefModeGrey);
        // RenderReliefView reads the backup and writes the working relief, so the milled relief
        // moves there first and returns after the drawing.
        MoveWorkReliefToBak();
        RenderReliefView(4, 2, 3, tilt, turn, light, 145);
        RestoreReliefFromBak();
        SetReliefDisplayMode(display);
    }
    WriteParamRecord(kRenderRecord, record.data(), recordBytes);
    // The milled preview has to go before the user's relief comes back under the same name. If
    // there was none before, none remains.
    EraseIfExists(CurrentReliefFile);
    if (hadRelief) RestoreUndoRelief();
    EraseIfExists(kWorkReliefBakFile);
    RenameIfExists(kPreviewParkedBak, kWorkReliefBakFile);
    ReliefObjectLayerVisible = objects;
    ReliefShowParkedContours = parked;
}

bool RenderSimulationLight(f32 lightX, f32 lightY, f32 lightZ) {
    TVectorRecord light{};
    light.kind = 12;
    light.x = lightX;
    light.y = lightY;
    light.value = lightZ;
    // Both angles are 0, so the contrast has no effect here; detail 1 allows the reduced copy.
    RenderReliefView(2, 1, 0, 0, 0, light, 135);
    return CamError == 0;
}

}  // namespace quor
