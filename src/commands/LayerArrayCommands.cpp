/*
 * Lays copies of whole layer files out in a row or a grid and, on request, repeats the text lines
 * with them. LayerArrayList lets the user pick the layout and calls LayerArray, which works in a
 * fixed order: scope, counts, extent, layout question, disk check, undo state, record copies,
 * texts. Every early return of the checks comes before the first copy is appended. One scope
 * steers the extent, the offsets, the files and the text lines, so a change to what is copied has
 * to reach each of those steps.
 */
#include "commands/LayerArrayCommands.h"

#include <string>

#include "commands/ArrayCommands.h"
#include "commands/LayerArray.h"
#include "commands/SelectionCopies.h"
#include "drawing/LayerQueries.h"
#include "drawing/LayoutTransforms.h"
#include "drawing/Selection.h"
#include "drawing/TextLineHelpers.h"
#include "drawing/UndoStore.h"
#include "drawing/VectorExtents.h"
#include "fonts/ByteFile.h"
#include "fonts/TextLineLayout.h"
#include "fonts/TextStore.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/view/ViewDraw.h"
#include "ui/MenuLists.h"
#include "ui/NumberFields.h"

namespace quor {

namespace {

constexpr i16 kMsgLayerArrayTitle = 579, kMsgLayerArrayRow = 1722, kMsgLayerArrayGrid = 574,
              kMsgLayerArrayNothing = 42, kMsgLayerArrayNoSpace = 59, kMsgLayerArrayTextLimit = 1920;

// What a run works on: the family, whether every layer of it is repeated,
// the text lines' layer (-1 every layer) and whether texts go along.
struct TLayerArrayScope {
    u8 family = 0;
    bool everyLayer = false;
    bool texts = false;
    int textLayer = -1;
};

TLayerArrayScope LayerArrayScopeOf(u8 flags) {
    TLayerArrayScope s;
    s.family = u8(flags & kLayerArrayFamilyBits);
    // Two bits can also hold 3, which names no family and falls back to the drawing layers: flags
    // 7 gives family 0 with texts.
    if (s.family > 2) s.family = 0;
    const bool allLayers = AllLayersMode == 1;
    // The tool-path families are repeated whole; the drawing layers as the
    // all-layers switch says.
    s.everyLayer = s.family != 0 || allLayers;
    s.texts = (flags & kLayerArrayWithTexts) != 0;
    // Follows the all-layers switch alone, not the family: with the switch off, a tool-path run
    // repeats all its files but only the text lines of the current layer.
    s.textLayer = allLayers ? -1 : int(CurrentLayer);
    return s;
}

TUndoParts LayerArrayUndoParts(const TLayerArrayScope& s) {
    const bool all = AllLayersMode == 1;
    if (all) return TUndoParts(s.texts ? (kUndoAllLayers | kUndoTextStore) : kUndoAllLayers);
    return TUndoParts(s.texts ? (kUndoCurrentLayer | kUndoTextStore) : kUndoCurrentLayer);
}

}  // namespace

void LayerArray(u8 mode, u8 flags) {
    const TLayerArrayScope scope = LayerArrayScopeOf(flags);
    // Comes before all counting and measuring, so that these see the layer file as the merge
    // leaves it.
    if (scope.family == 0 && !MergeSelectionInto(CurrentLayerFile())) return;
    CountAllLayerRecords();

    const bool anyRecords = scope.everyLayer ? AnyLayerFileUsed(scope.family)
                                             : FileRecordCount(CurrentLayerFile()) > 0;
    // Stays 0 when texts were not asked for, which also switches off the text extent, the store's
    // share of the disk estimate and the repetition at the end.
    const int textLines = scope.texts ? CountLayerTextLines(scope.textLayer) : 0;
    if (!anyRecords && textLines <= 0) {
        ShowErrorNumber(kMsgLayerArrayNothing);
        return;
    }

    TExtent2D extent{};
    if (scope.everyLayer) VisibleLayersExtent(u8(scope.family | kExtentKeepEmpty), extent);
    else FileExtentBusy(CurrentLayerFile(), true, extent);
    // The steps come from the joined extent, so a text reaching beyond the drawing widens them:
    // records from x 0 to 50 and a text up to 70 give a step of 70.
    if (textLines > 0) {
        TExtent2D texts{};
        TextLinesExtent(scope.textLayer, texts);
        UnionExtent2D(extent, texts, extent);
    }
    f32 stepX = extent.max.x - extent.min.x, stepY = extent.max.y - extent.min.y;
    // The negated test catches NaN as well as an inverted extent; min 10 and max 4 would give -6
    // and become 0.
    if (!(stepX > 0)) stepX = 0;
    if (!(stepY > 0)) stepY = 0;
    // Preset to the value that ends the command, so a layout question that leaves it alone makes
    // no copies.
    u8 result = 3;
    f32 rows = 1, columns = 1;
    AskArrayLayout(mode, stepX, stepY, result, rows, columns);
    if (result == 3) return;
    const TLayerArrayOffsets offsets = ArrayOffsets(mode, stepX, stepY, i32(columns), i32(rows));

    const i64 records = CountLayerRecords(scope.family);
    const i64 storeBytes = textLines > 0 ? bytefile::Size(kTextStoreName) : 0;
    // Lines that are stored but not repeated: 30 in the store with 12 on the layer leave 18.
    const i64 otherLines = textLines > 0 ? CountLayerTextLines(-1) - textLines : 0;
    const i64 bytes = LayerArrayBytes(records, i64(offsets.size()), storeBytes, textLines, otherLines);
    if (!LayerArrayFitsDisk(bytes, DiskFreeBytes(0))) {
        ShowErrorNumber(kMsgLayerArrayNoSpace);
        return;
    }
    // Taken after the last check that can give up and before the first append, so it holds the
    // files without copies. Tool-path runs save no undo state.
    if (scope.family == 0) SaveUndoState(LayerArrayUndoParts(scope));

    bool stopped = false;
    const int first = scope.everyLayer ? 0 : int(CurrentLayer);
    const int last = scope.everyLayer ? LayerArrayLastLayer(scope.family) : int(CurrentLayer);
    const int skip = scope.family == 0 ? 0 : kLayerArrayHeaderRecords;
    for (int n = first; n <= last && !stopped; ++n) {
        const std::string file = LayerArrayFile(scope.family, n);
        // A tool-path file with just its 12 header records has nothing to repeat; from 13 records
        // on there is something to copy.
        if (!FileExistsWild(file) || FileRecordCount(file) <= skip) continue;
        const i16 colour = i16(LayerColor(i16(n)));
        SetFillStyle(8, colour);
        SetDrawMode(kRopCopy, colour);
        const i32 made = AppendLayerArrayCopies(
            file, skip, offsets, [](const TVectorRecord& r) {
                if (RecordHoldsPoint(r)) ViewDrawRecord(r);
            },
            [] { return EscPressed(); }, stopped);
        FlushPolygonBuffer();
        // A file that failed (its error is pending) ends the run as Esc does.
        if (made < 0) stopped = true;
    }
    // Also reached after a stop, since the files handled up to then may have grown.
    CountAllLayerRecords();
    // A stopped run leaves the text store as it was; this function does not take back record
    // copies already made.
    if (stopped || textLines <= 0) return;

    const TTextRepeatResult r = RepeatLayerArrayTexts(
        offsets, scope.textLayer, [](const TTextBlockHeader& header, const TTextLine& line) { DrawTextLine(header, line); },
        [] { return EscPressed(); });
    if (r.limitReached) ShowErrorNumber(kMsgLayerArrayTextLimit);
}

void LayerArrayList(u8 flags) {
    TMenuList list;
    InitMenuList(list);
    list.X = MouseX;
    list.Y = i16(MouseY - 32);
    list.Title = MessageText(kMsgLayerArrayTitle, -kMessageTextLength);
    list.Captions[0] = MessageText(kMsgLayerArrayRow, -kMessageTextLength);
    list.Keywords[0] = "REIHE";
    list.Captions[1] = MessageText(kMsgLayerArrayGrid, -kMessageTextLength);
    list.Keywords[1] = "SCHMulti";
    RunMenuList(list);
    // Results count from 1 while the captions count from 0; any other result starts nothing.
    switch (list.Result) {
        case 1: LayerArray(kArrayRow, flags); break;
        case 2: LayerArray(kArrayGrid, flags); break;
        default: break;
    }
}

}  // namespace quor
