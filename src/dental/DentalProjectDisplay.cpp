/*
 * Draws the project's objects into the view, each with a shaded preview kept in two cache files, a
 * relief and a contour. DrawProjectObjects walks the table, has BuildRenderCache make a preview
 * that is not there yet, and has DrawRenderCache paint it line by line inside its contour. A
 * preview is turned by the object's orientation but not moved to its position; the position is
 * added only while painting, so an object can move without a new cache. CamError is shared by
 * these steps: it stops a build early, and Esc sets it during painting.
 */
#include "dental/DentalProjectDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cycles/BooleanMerge.h"
#include "dental/DentalMeshDisplay.h"
#include "dental/DentalMeshRelief.h"
#include "dental/DentalObjectPick.h"
#include "dental/DentalProject.h"
#include "dental/DentalRenderCaches.h"
#include "dental/DentalStagePaths.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/geometry/Geometry2D.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewDraw.h"
#include "relief/ContourFill.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefLayers.h"
#include "ui/NumberFields.h"

namespace quor {

namespace {

constexpr i16 kProjectOutlineColour = 274, kProjectLabelColour = 274;
constexpr i32 kProjectLabelDrop = 16;
constexpr i16 kPreviewOutlineMode = 0;
constexpr f32 kPreviewOutlineTolerance = 0.3f;

// Maps zmin..zmax linearly to 0..255: with 0..200, a value of 50 gives 63.75 and so 64. A relief
// without height range gives 0, which also avoids dividing by zero.
u8 PreviewGrey(i16 v, i16 zmin, i16 zmax) {
    if (zmax <= zmin) return 0;
    const f64 g = std::round((f64(v) - zmin) / (f64(zmax) - zmin) * 255.0);
    return u8(std::clamp(g, 0.0, 255.0));
}

}  // namespace

// Joins crown and connectors, rasterizes them into the work relief, traces the contour from that
// and stores a shaded copy. The old cache goes first and the relief is written last, so a build
// that stops early leaves no relief and DrawRenderCache paints nothing for it. CamError must be 0
// on entry, or the build ends after rasterizing.
void BuildRenderCache(TRecordBuffer& crown, const TRecordBuffer& connectors, const TRecordBuffer& outline,
                      u8 viewFromBelow, f32 cell, const TVectorRecord& orientation, i32 number) {
    DeleteRenderCache(number);
    std::string reliefName, contourName;
    RenderCacheName(kRenderReliefPrefix, number, reliefName);
    RenderCacheName(kRenderContourPrefix, number, contourName);
    TRecordBuffer joined;
    // The extra record keeps the request above zero when both parts are empty. The count then
    // restarts at 0 because the loops use it as the write position.
    AllocRecordBufferN(joined, crown.count + connectors.count + 1);
    joined.count = 0;
    if (!joined.records) return;
    for (i32 k = 0; k < crown.count; ++k) joined.records[joined.count++] = crown.records[k];
    for (i32 k = 0; k < connectors.count; ++k) joined.records[joined.count++] = connectors.records[k];
    const f32 angXY = orientation.value, angYZ = orientation.y, angXZ = orientation.x;
    RasterizeMeshRecords(joined, viewFromBelow, angXY, angYZ, angXZ, cell);
    FreeRecordBuffer(joined);
    if (CamError != 0) return;
    std::string work;
    WorkReliefName(work);
    ReliefOutlineToFile(work, contourName, kPreviewOutlineMode, 0, kPreviewOutlineTolerance);
    if (CamError != 0) return;
    // The object's own outline widens the contour where the relief is thin.
    if (outline.count > 1) {
        TRecordBuffer turned;
        AllocRecordBufferN(turned, outline.count);
        turned.count = 0;
        if (!turned.records) return;
        const TVectorRecord origin = MakeRecord(0, 0.0f, 0.0f);
        for (i32 k = 0; k < outline.count; ++k) {
            TVectorRecord r = outline.records[k];
            // Only the XY angle is applied to the outline. The turn works on local copies because
            // RotateAboutB changes its arguments in place and the fields of a packed record cannot
            // be bound to references.
            f32 x = r.x, y = r.y;
            if (angXY != 0) RotateAboutB(x, y, origin, angXY);
            r.x = x;
            r.y = y;
            turned.records[turned.count++] = r;
        }
        i32 written = 0;
        SaveVectorFile(kPreviewOutlineScratch, turned, written);
        FreeRecordBuffer(turned);
        // Merges only an outline that was written whole, and replaces the contour only after a
        // successful merge; otherwise the contour traced from the relief stays in use.
        if (written == outline.count &&
            BooleanMergeContours(kPreviewOutlineScratch, contourName, kPreviewMergeScratch, 0, 1, false)) {
            EraseIfExists(contourName);
            RenameIfExists(kPreviewMergeScratch, contourName);
        }
        EraseIfExists(kPreviewOutlineScratch);
        EraseIfExists(kPreviewMergeScratch);
    }
    TReliefRaster raster;
    ReadReliefRecord(work, raster);
    if (raster.Rows() == 0) return;
    const TVectorRecord light = MakeRecord(12, kPreviewLightX, kPreviewLightY, kPreviewLightZ);
    if (!ShadeReliefPointLight(raster, light)) return;
    WriteReliefRecord(raster, reliefName, false);
}

// Paints one screen line at a time: the contour's crossings with the line are paired into spans,
// and each span is filled with grey from the nearest relief column. The offsets move the preview
// to the object's place, y before x.
void DrawRenderCache(const std::string& reliefName, const std::string& contourName, f32 offsetY, f32 offsetX) {
    // In a view wider or higher than this span the preview is left out; the caller still draws
    // fill, outline and label.
    if (ViewMaxX - ViewOriginX > kPreviewViewSpanMax || ViewMaxY - ViewOriginY > kPreviewViewSpanMax) return;
    if (FileSizeOf(contourName) < 40 || FileSizeOf(reliefName) <= 128) return;
    const TReliefCheck check = CheckReliefFile(reliefName);
    if (check != TReliefCheck::Ok) {
        LogCommand(0, std::string("Preview cache refused (") + ReliefCheckName(check) + "): " + reliefName);
        // Both files go together, since one is of no use without the other, and a later draw can
        // then build a fresh pair.
        EraseIfExists(reliefName);
        EraseIfExists(contourName);
        return;
    }
    TRecordBuffer contour;
    LoadVectorFile(contourName, contour);
    TReliefRaster raster;
    ReadReliefRecordFlipped(reliefName, raster);
    const i32 rows = raster.Rows();
    // The scales are divisors below; written as !(x > 0), the test also turns away NaN.
    if (contour.count < 2 || rows == 0 || raster.IsFloat() || !(ViewScaleX > 0) || !(ViewScaleY > 0)) {
        FreeRecordBuffer(contour);
        return;
    }
    const TReliefHeader& h = raster.header;
    const i32 columns = h.columns;
    const i16 zmin = h.zmin, zmax = h.zmax;
    const f32 x0 = h.x0, dx = h.dx;
    TExtent2D extent;
    RecordsExtent(contour.records, contour.count, extent);
    f64 yStart = 0, yEnd = 0;
    GridScanRange(yStart, yEnd, h, extent);
    const f64 pixelY = 1.0 / ViewScaleY, pixelX = 1.0 / ViewScaleX;
    // The view's limits are moved into the preview's own coordinates, 3 pixels inside the edge.
    // With the view starting at 10, 20 pixels a unit and an offset of 4, leftX is 10 + 0.15 - 4 =
    // 6.15.
    const f64 lowY = ViewOriginY + 3 * pixelY - offsetY, highY = ViewMaxY - 3 * pixelY - offsetY;
    const f64 leftX = ViewOriginX + 3 * pixelX - offsetX, rightX = ViewMaxX - 3 * pixelX - offsetX;
    const f64 firstColumnX = x0, lastColumnX = f64(x0) + f64(dx) * (columns - 1);
    // Only the lines inside the view are walked: a damaged grid or contour
    // far outside it costs nothing.
    if (!std::isfinite(yStart) || !std::isfinite(yEnd) || !std::isfinite(highY) || !std::isfinite(lowY)) {
        FreeRecordBuffer(contour);
        return;
    }
    // Skips whole pixel steps, so the lines keep their spacing from the first one: from 12.35 with
    // a step of 0.1 and highY 10, 24 steps lead to 9.95.
    if (yStart > highY) yStart = yStart - std::ceil((yStart - highY) / pixelY) * pixelY;
    yEnd = std::max(yEnd, lowY);
    TCrossingList crossings;
    for (f64 y = yStart; y >= yEnd; y -= pixelY) {
        if (y < lowY || y > highY) continue;
        i32 n = 0;
        ScanLineCrossings(contour.records, contour.count, crossings, n, pixelY / 10, y);
        if (n <= 0) continue;
        i32 rowIndex = 0;
        const i16* row = SelectLayerRow(raster, rowIndex, y);
        for (;;) {
            // Takes the two highest crossings not yet used as a span and clears their flags; an
            // index left at n means none remain. Crossings at 10, 20, 30 and 40 give 30 to 40,
            // then 10 to 20, so the gap between stays unpainted.
            i32 right = n, left = n;
            MaxCrossingIndex(crossings, n, right);
            if (right >= n) break;
            crossings[std::size_t(right)].flag = 0;
            MaxCrossingIndex(crossings, n, left);
            if (left >= n) break;
            crossings[std::size_t(left)].flag = 0;
            f64 x1 = crossings[std::size_t(left)].coordinate, x2 = crossings[std::size_t(right)].coordinate;
            if (x1 > x2) std::swap(x1, x2);
            // Spans wholly outside the view or the relief's columns are dropped first; limiting
            // them instead would turn their ends around.
            if (x2 < leftX || x1 > rightX || x2 < firstColumnX || x1 > lastColumnX) continue;
            x1 = std::max({x1, leftX, firstColumnX});
            x2 = std::min({x2, rightX, lastColumnX});
            x1 = SnapColumnX(h, f32(x1));
            x2 = SnapColumnX(h, f32(x2));
            i32 sx1 = 0, sy = 0, sx2 = 0, unused = 0;
            WorldToScreen32(f32(x1 + offsetX), f32(y + offsetY), sx1, sy);
            WorldToScreen32(f32(x2 + offsetX), f32(y + offsetY), sx2, unused);
            // Both end pixels count, so equal ends give a width of 1. The upper limit also keeps
            // the width within the u16 passed on.
            const i32 width = sx2 - sx1 + 1;
            if (width <= 0 || width > 32000) continue;
            TRgbBlock* block = nullptr;
            AllocRgbRow(block, u16(width));
            for (i32 p = 0; p < width; ++p) {
                const f64 x = x1 + p * pixelX;
                // Nearest column: with x0 = 0 and dx = 0.5, x = 1.3 gives 2.6 and so column 3. The
                // clamp keeps pixel rounding at the span's ends from reading outside the row.
                const i32 column = std::clamp<i32>(i32(std::lround((x - x0) / dx)), 0, columns - 1);
                SetRowGrey(block, p, PreviewGrey(row[column], zmin, zmax));
            }
            DrawRgbRow(block, sx1, sy);
            FreeRgbRow(block);
        }
        if (EscPressedKeepClip()) {
            // Leaves only the line loop, so the contour is still freed; CamError stays set for the
            // caller.
            CamError = 1;
            break;
        }
    }
    FreeRecordBuffer(contour);
}

// The drawing order is fill, preview, outline, label, so that each lies over what came before. The
// cache is looked up by |number|, which milling does not change, while the sign picks the fill
// colour.
void DrawProjectObjects(u8 viewFromBelow) {
    if (!DentalProjectTable) return;
    const f32 cell = DentalProjectTable->previewCell;
    for (std::size_t index = 0; index < DentalProjectTable->objects.size(); ++index) {
        const TDentalObject o = DentalProjectTable->objects[index];
        const i32 number = std::abs(i32(o.number));
        TRecordBuffer crown, connectors, outline;
        if (RenderCacheMissing(number)) {
            ReadObjectCrownConnectorsOutline(o, crown, connectors, outline);
            // BuildRenderCache gives up when CamError is set, so an earlier error is put aside for
            // the build and restored after it. A failed preview thus does not reach the caller as
            // an error.
            const i32 before = CamError;
            CamError = 0;
            if (cell > 0) BuildRenderCache(crown, connectors, outline, viewFromBelow, cell, o.orientation, number);
            CamError = before;
        } else {
            ReadObjectOutline(o, outline);
        }
        std::vector<TVectorRecord> placed;
        PlaceMesh(outline, o.orientation, o.position, placed);
        // Refers to the memory of placed, so it is not freed with the other buffers, and placed
        // must not grow while it is in use.
        const TRecordBuffer shown = RecordBufferOver(placed);
        const i32 milled = o.number;
        FillOutline(shown, milled < 0 ? kMilledObjectFill : kOpenObjectFill);
        std::string relief, contour;
        RenderCacheName(kRenderReliefPrefix, number, relief);
        RenderCacheName(kRenderContourPrefix, number, contour);
        const TVectorRecord position = o.position;
        DrawRenderCache(relief, contour, position.y, position.x);
        if (!placed.empty()) {
            DrawRecordArray(placed.data(), i32(placed.size()), kRopCopy, kProjectOutlineColour);
            const auto top = std::max_element(placed.begin(), placed.end(), [](const TVectorRecord& a,
                                                                               const TVectorRecord& b) {
                const f32 ay = a.y, by = b.y;
                return ay < by;
            });
            char label[8];
            // The label is the object's place in the table, not its number, so it changes when an
            // earlier object is deleted. Three digits are shown: the first object is 001, the
            // thousandth 000.
            std::snprintf(label, sizeof label, "%03d", int(index + 1) % 1000);
            const f32 tx = top->x, ty = top->y;
            // The label hangs from the outline's highest point. The drop is in pixels, and
            // dividing by the scale keeps it the same on screen at any zoom: at 8 pixels a unit,
            // 16 pixels are 2 units.
            DrawLabelAt(label, kProjectLabelColour, true, tx, ty - f32(kProjectLabelDrop / ViewScaleY));
        }
        for (TRecordBuffer* b : {&crown, &connectors, &outline}) FreeRecordBuffer(*b);
    }
}

}  // namespace quor
