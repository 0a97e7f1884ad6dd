/*
 * Cuts the current layer or all layers to a rectangle the user draws, and runs the menu that
 * offers these cuts. Both clip commands keep one order: merge the selection, stop when there is
 * too little to cut, ask for the rectangle, save the undo state, and only then replace layer
 * files. Layers are cut one after the other through a shared work file, which is emptied at the
 * end.
 */
#include "exchange/ClipCommands.h"

#include <string>

#include "cycles/BooleanMergeCommands.h"
#include "drawing/RedrawCommands.h"
#include "drawing/Selection.h"
#include "drawing/UndoStore.h"
#include "exchange/Clipping.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/screen/MouseCursor.h"
#include "ui/MenuLists.h"
#include "ui/PointInput.h"

namespace quor {

namespace {

constexpr const char* kClipWorkFile = "VekAR1.TMP";
constexpr i16 kMsgClipTitle = 610, kMsgClipByLayer = 611;
constexpr i16 kMsgClipEntries[4] = {748, 749, 750, 751};
constexpr i16 kClipMenuAbove = 32;

// The rectangle the user draws; false when cancelled (the work file is
// emptied then).
bool AskClipRectangle(TExtent2D& rect) {
    bool ok = false;
    InputRectangle(rect, ok);
    if (!ok) CreateEmptyFile(kClipWorkFile);
    return ok;
}

// One layer file clipped through the work file, which then replaces it;
// a clip that did not finish leaves the layer as it was.
void ClipLayerFile(const std::string& layer, const TExtent2D& rect, bool moveToOrigin) {
    // The clip subtracts this offset from the points it keeps: with the lower left corner at (30,
    // 20) a point (35, 28) ends at (5, 8).
    const f32 dx = moveToOrigin ? rect.min.x : 0.0f, dy = moveToOrigin ? rect.min.y : 0.0f;
    if (ClipVectorFile(layer, kClipWorkFile, 1, rect.min.x, rect.min.y, rect.max.x, rect.max.y, dx, dy))
        RenameIfExists(kClipWorkFile, layer);
}

}  // namespace

void ClipCurrentLayer(bool moveToOrigin) {
    MergeSelection();
    if (FileRecordCount(CurrentLayerFile()) < 2) return;
    TExtent2D rect{};
    if (!AskClipRectangle(rect)) return;
    // Saved after the rectangle is accepted, so that a cancelled command leaves no undo step, and
    // before the first layer file is replaced.
    SaveUndoState(kUndoCurrentLayer);
    ClipLayerFile(CurrentLayerFile(), rect, moveToOrigin);
    RedrawScreen(2);
    CreateEmptyFile(kClipWorkFile);
}

void ClipAllLayers(bool moveToOrigin) {
    MergeSelection();
    if (TotalLayerRecords() < 2) return;
    TExtent2D rect{};
    if (!AskClipRectangle(rect)) return;
    SaveUndoState(kUndoAllLayers);
    // Layer numbers run from 0 up to and including LayerCount; a layer with fewer than two records
    // is left alone.
    for (int layer = 0; layer <= LayerCount; ++layer)
        if (FileRecordCount(LayerTmpName(layer)) > 1) ClipLayerFile(LayerTmpName(layer), rect, moveToOrigin);
    RedrawScreen(2);
    CreateEmptyFile(kClipWorkFile);
}

void BuildClipMenu(TMenuList& m) {
    InitMenuList(m);
    m.X = CursorPosX;
    m.Y = i16(CursorPosY - kClipMenuAbove);
    m.Title = MessageText(kMsgClipTitle, -39);
    for (int k = 0; k < 4; ++k) m.Captions[std::size_t(k)] = MessageText(kMsgClipEntries[k], -39);
    m.Captions[4] = MessageText(kMsgClipByLayer, -39);
}

void ClipMenu() {
    TMenuList m;
    BuildClipMenu(m);
    RunMenuList(m);
    switch (m.Result) {
        case 1: ClipCurrentLayer(false); break;
        case 2: ClipAllLayers(false); break;
        case 3: ClipCurrentLayer(true); break;
        case 4: ClipAllLayers(true); break;
        case 5:
            // The trim can leave path blocks without points, so the removal has to follow it.
            TrimLayerToBoundaryLayer();
            RemoveEmptyPathBlocks(CurrentLayerFile());
            break;
        default: return;
    }
    // Results 2 and 4 may have changed any layer; the others touch only the current one. The count
    // also runs after a cancelled rectangle, since the commands do not report it.
    if (m.Result == 2 || m.Result == 4)
        CountAllLayerRecords();
    else
        CountCurrentLayerRecords();
}

}  // namespace quor
