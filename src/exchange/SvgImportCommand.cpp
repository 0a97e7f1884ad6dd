/*
 * Replaces the current layer's file with the records of a chosen SVG: the drawing is first read
 * completely into memory, and only a good read goes on to save an undo level, write the layer,
 * recount it and redraw.
 */
#include "exchange/SvgImportCommand.h"

#include <vector>

#include "drawing/RedrawCommands.h"
#include "drawing/UndoStore.h"
#include "exchange/SvgImport.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "ui/FileSelection.h"

namespace quor {

namespace {
constexpr TParamRecord kSvgFolderRecord = 50;
constexpr i32 kSvgFolderSize = 256;
}  // namespace

void ImportSvg() {
    ShortString<255> folder;
    ReadParamRecord(kSvgFolderRecord, &folder, kSvgFolderSize);
    std::string chosen;
    SelectFile(folder.Str(), ".SVG", 10, 0, chosen);
    if (chosen.empty()) return;
    // Stored before the file is read, so the folder is remembered even when the drawing itself is
    // refused.
    folder = FileDirOf(chosen);
    WriteParamRecord(kSvgFolderRecord, &folder, kSvgFolderSize);
    std::vector<TVectorRecord> records;
    const TSvgReadResult r = ReadSvgRecords(chosen, records);
    if (r.code != kSvgOk) {
        ShowErrorNumber(SvgErrorMessage(r.code));  // the layer stays as it was
        return;
    }
    // The import replaces the layer: keep its earlier content as an undo level.
    SaveUndoState(kUndoCurrentLayer);
    const TRecordBuffer b = RecordBufferOver(records);
    i32 written = 0;
    SaveVectorFile(CurrentLayerFile(), b, written);
    CountLayerRecordsOf(CurrentLayer);
    // Has to come before the redraw, which is given LayoutLimits; without a viewBox the limits in
    // force stay.
    if (r.hasViewBox) LayoutLimits = r.viewBoxLimits;
    RedrawWithView(LayoutLimits, 2);
    if (written != b.count) ShowErrorNumber(kMsgSvgUnreadable);
    if (r.hadText) ShowErrorNumber(kMsgSvgTexts);
}

}  // namespace quor
