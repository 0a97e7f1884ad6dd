#include "shell/WorkFrame.h"

#include <cmath>

#include "drawing/LayerQueries.h"
#include "drawing/TextLineHelpers.h"
#include "drawing/VectorExtents.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "shell/ShellServices.h"

namespace quor {

namespace {

TExtent2D EmptyExtent() {
    TExtent2D e;
    InitExtent2D(e);
    return e;
}

void LayerFileExtent(const std::string& file, TExtent2D& e) {
    // An empty file has no extent (not one at the origin).
    if (FileSizeOf(file) < 13) {
        e = EmptyExtent();
        return;
    }
    FileExtent(file, true, e);
}

}  // namespace

void DataExtentOfLayers(bool allLayers, TExtent2D& extent, f32& width, f32& height) {
    TExtent2D layers = EmptyExtent(), texts = EmptyExtent();
    if (allLayers) {
        VisibleLayersExtent(kExtentKeepEmpty, layers);
        TextLinesExtent(-1, texts);
    } else {
        LayerFileExtent(CurrentLayerFile(), layers);
        TextLinesExtent(CurrentLayer, texts);
    }
    UnionExtent2D(layers, texts, extent);
    width = std::max(0.0f, extent.max.x - extent.min.x);
    height = std::max(0.0f, extent.max.y - extent.min.y);
}

void ReferencePointShift(const TExtent2D& box, TReferencePoint p, f32& dx, f32& dy) {
    switch (p & 0x3F) {
    case kRefLeft: dx = -box.min.x; break;
    case kRefCentre: dx = -(box.min.x + box.max.x) / 2; break;
    case kRefRight: dx = -box.max.x; break;
    default: dx = 0; break;
    }
    switch (p & 0xC0) {
    case kRefBottom: dy = -box.min.y; break;
    case kRefMiddle: dy = -(box.min.y + box.max.y) / 2; break;
    case kRefTop: dy = -box.max.y; break;
    default: dy = 0; break;
    }
}

TExtent2D WorkFrameBox(const TWorkFrame& f) {
    TExtent2D box = f.data;
    const f32 w = box.max.x - box.min.x, h = box.max.y - box.min.y;
    if (w != f.width) {
        const f32 c = (box.min.x + box.max.x) / 2;
        box.min.x = c - f.width / 2;
        box.max.x = c + f.width / 2;
    }
    if (h != f.height) {
        const f32 c = (box.min.y + box.max.y) / 2;
        box.min.y = c - f.height / 2;
        box.max.y = c + f.height / 2;
    }
    box.min.x -= f.mx;
    box.max.x += f.mx;
    box.min.y -= f.my;
    box.max.y += f.my;
    return box;
}

bool WorkFrameTooNarrow(const TWorkFrame& f) {
    return 2 * f.mx + f.width < kMinFrameSize || 2 * f.my + f.height < kMinFrameSize;
}

void GrowToWholeMillimetres(TWorkFrame& f) {
    f.width = std::trunc(f.width) + 1;
    f.height = std::trunc(f.height) + 1;
}

bool MoveDrawingBy(f32 dx, f32 dy, bool allLayers, TUndoParts extraParts) {
    ShellServices.mergeSelection();
    const TUndoParts layers = allLayers ? kUndoAllLayers : kUndoCurrentLayer;
    const bool saved = SaveUndoState(TUndoParts(extraParts | layers | kUndoTextStore));
    const TVectorRecord shift = MakeRecord(0, dx, dy);
    const TVectorRecord origin = MakeRecord(0, 0, 0);
    if (allLayers) {
        for (int n = 0; n <= LayerCount; ++n) TransformVectorFile(LayerTmpName(n), origin, shift, 1);
    } else {
        TransformVectorFile(CurrentLayerFile(), origin, shift, 1);
    }
    TransformTextLines(allLayers ? -1 : CurrentLayer, shift, origin, kTextMove);
    return saved;
}

void ApplyWorkFrame(TReferencePoint p, const TWorkFrame& f, bool allLayers) {
    const TExtent2D box = WorkFrameBox(f);
    f32 dx, dy;
    ReferencePointShift(box, p, dx, dy);
    MoveDrawingBy(dx, dy, allLayers, kUndoLayoutLimits);
    LayoutLimits = box;
    LayoutLimits.min.x += dx;
    LayoutLimits.max.x += dx;
    LayoutLimits.min.y += dy;
    LayoutLimits.max.y += dy;
    ShellServices.redrawWithView(LayoutLimits, 2);
}

bool MoveReferencePointToOrigin(TReferencePoint choice, TReferencePoint current, bool allLayers) {
    if (choice == current) return false;
    f32 dx, dy;
    ReferencePointShift(LayoutLimits, choice, dx, dy);
    MoveDrawingBy(dx, dy, allLayers, kUndoLayoutLimits);
    LayoutLimits.min.x += dx;
    LayoutLimits.max.x += dx;
    LayoutLimits.min.y += dy;
    LayoutLimits.max.y += dy;
    ShellServices.redrawWithView(LayoutLimits, 2);
    return true;
}

}  // namespace quor
