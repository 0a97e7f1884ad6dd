#include "fonts/DrawingGlyphCommands.h"

#include <string>

#include "drawing/FontChooserDialog.h"
#include "drawing/RedrawCommands.h"
#include "drawing/Selection.h"
#include "drawing/SelectionCommands.h"
#include "drawing/SelectionState.h"
#include "drawing/UndoStore.h"
#include "drawing/VectorExtents.h"
#include "drawing/VectorFlattening.h"
#include "fonts/FontEditorWorkspace.h"
#include "fonts/GlyphEditCommands.h"
#include "fonts/GlyphExchange.h"
#include "fonts/QzeFont.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/view/ViewCursor.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

std::string DgtText(u16 n) { return MessageText(i16(n), -39); }

void DgtInfo(int line, const std::string& text) { ShowInfoLine(line, text, 261, 12); }

std::string DgtTargetLine() { return DgtText(kMsgGlyphToolTargetIs) + " " + TargetFont.name.Str(); }

// The font chooser with the target font as default; empty when cancelled.
std::string DgtChooseFont(u16 prompt) {
    DgtInfo(1, DgtText(prompt));
    EraseTargetFontBackup();
    std::string chosen = TargetFont.name.Str();
    ChooseFont(chosen, std::string());
    return chosen;
}

void DgtRefreshLayerCount(int layer, const std::string& file) {
    if (layer >= 0 && layer < kMaxLayers) LayerRecordCounts[layer] = FileRecordCount(file);
}

}  // namespace

void GraphicToFont() {
    MergeSelection();
    const std::string layer = CurrentLayerFile();
    if (FileRecordCount(layer) < 2) {
        ShowInfo(DgtText(kMsgGlyphToolNoData));
        return;
    }
    const std::string chosen = DgtChooseFont(kMsgGlyphToolChooseTarget);
    if (chosen.empty()) return;
    TargetFont.name = chosen;
    TargetFont.state = 1;
    TargetFont.current = 64;
    LoadFont(chosen);
    const TExtent2D saved = ViewWindow;
    for (;;) {
        DgtInfo(0, DgtTargetLine());
        ClearSelection();
        WaitMouseRelease();
        DgtInfo(1, DgtText(kMsgGlyphToolChooseChar));
        SelectCommand(layer, 1);
        if (SelectionPresent == 0 || FileRecordCount(kSelectionFile) < 1) {
            if (AskQuestion(DgtText(kMsgGlyphToolNothingSelected) + "\r\n" + DgtText(kMsgGlyphToolCancelInput))) break;
            continue;
        }
        TransferVectorFile(kSelectionFile, kGlyphScratchFile, kTransferReplace, 0);
        Delay(200);
        DgtInfo(0, DgtTargetLine() + "  " + std::to_string(FileRecordCount(kGlyphScratchFile)));
        // The graphic starts at x = 0 and keeps its heights.
        TExtent2D e{};
        FileExtentBusy(kGlyphScratchFile, true, e);
        TransformVectorFile(kGlyphScratchFile, MakeRecord(0, 0, 0, 0), MakeRecord(0, -e.min.x, 0, 0), 1);
        CopyGlyphVectors(kGlyphScratchFile, kGlyphWorkFile);
        ShowGlyphView(TargetFont);
        ++TargetFont.current;
        if (StoreEditedGlyph()) {
            ClearSelection();
        } else {
            MergeSelection();
        }
        ViewWindow = saved;
        RedrawWithView(saved, 2);
        ClearPromptArea();
    }
    ViewWindow = saved;
    RedrawScreen(2);
    RestoreToolBar();
}

void ChooseEditFonts() {
    const std::string original = DgtChooseFont(kMsgGlyphToolChooseOriginal);
    if (original.empty()) return;
    TargetFont.name = original;
    TargetFont.state = 1;
    TargetFont.current = 32;
    LoadFont(original);
    RestoreToolBar();
    const std::string background = DgtChooseFont(kMsgGlyphToolChooseBackground);
    if (!background.empty()) {
        BackgroundFont.name = background;
        BackgroundFont.state = 1;
        BackgroundFont.current = 32;
    }
    RestoreToolBar();
}

void NextGlyphInDrawing() {
    // Without a font to take the glyph from, the layers would be emptied.
    if (!TargetFontChosen(TargetFont)) return;
    // The current layer and the reference layer are replaced below.
    SaveUndoState(kUndoAllLayers | kUndoSelection);
    MergeSelection();
    const std::string layer = CurrentLayerFile();
    if (FileRecordCount(layer) > 1) {
        LoadFont(TargetFont.name.View());
        DgtInfo(0, DgtTargetLine() + "  " + std::to_string(FileRecordCount(layer)));
        CopyGlyphVectors(layer, kGlyphWorkFile);
        ShowGlyphView(TargetFont);
        CellText(2, 4, DgtText(kMsgGlyphPutAt), kFace, kBlack, false);
        StoreEditedGlyph();
        ClearPromptArea();
    }
    CellText(2, 4, DgtText(kMsgGlyphToTake), kFace, kBlack, false);
    LoadFont(TargetFont.name.View());
    ++TargetFont.current;
    FetchGlyphForEdit();
    FlattenCurves(kGlyphWorkFile, layer, CurrentLayerColor(), 0);
    DgtRefreshLayerCount(CurrentLayer, layer);
    LoadFont(BackgroundFont.name.View());
    BackgroundFont.current = TargetFont.current;
    if (BackgroundFont.current < 256) {
        ExportGlyph(kGlyphWorkFile, BackgroundFont.current);
        const std::string reference = LayerTmpName(kReferenceGlyphLayer);
        FlattenCurves(kGlyphWorkFile, reference, LayerColor(kReferenceGlyphLayer), 0);
        DgtRefreshLayerCount(kReferenceGlyphLayer, reference);
    }
    RedrawScreen(2);
    RestoreToolBar();
}

}  // namespace quor
