#include "exchange/PlateTilingCommands.h"

#include <string>

#include "drawing/ExportJob.h"
#include "drawing/RecordBlocks.h"
#include "drawing/RedrawCommands.h"
#include "drawing/Selection.h"
#include "drawing/VectorCopies.h"
#include "exchange/Clipping.h"
#include "exchange/ExportImportCommands.h"
#include "exchange/ExportLayers.h"
#include "exchange/FormatMenus.h"
#include "exchange/TilingDialog.h"
#include "fonts/TextStore.h"
#include "foundation/base/CamState.h"
#include "foundation/base/CommandState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "shell/MenuBar.h"
#include "shell/ScreenLayout.h"
#include "toolpath/LayerChoice.h"
#include "toolpath/LayerChooserDialog.h"
#include "ui/OwnButtons.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr i16 kMsgTileOutput = 1164, kMsgTileAsk = 1165, kMsgTilingAbort = 29;
constexpr i16 kTilingMenuSet = 26;
constexpr u8 kTilingLayerMode = 7;
constexpr const char* kTilingSourceFile = "TileJob.TMP";

// A tile worth exporting holds a line or a point.
bool TileHasPaths() {
    bool found = false;
    ReadRecordBlocks(kTileFile, kRecordBlock, 0, [&found](const TVectorRecord* records, i32 n) {
        for (i32 i = 0; i < n && !found; ++i) found = records[i].kind == 10 || records[i].kind == 12;
        return !found;
    });
    return found;
}

// The screen while the tiles go out: tool bar 2, no menus, the plate.
i16 BeginTilingScreen() {
    const i16 set = CurrentMenuSet;
    ToolBarKind = 2;
    RestoreToolBar();
    SetMenuGroups(0);
    ResetViewLayout();
    ZoomToBox(LayoutLimits);
    return set;
}

void EndTilingScreen(i16 set) {
    ClearSelection();
    ToolBarKind = 1;
    RestoreToolBar();
    SetMenuGroups(7);
    ApplyRulerSettings();
    SelectMenu(set);
    RedrawScreen(2);
}

}  // namespace

int RunTilingLoop(const TTilingSettings& s, const TExtent2D& plate, const std::function<bool(int number)>& output) {
    // The exporters use the VekAR files as scratch: the tiles are cut from
    // a copy of the job of the tiling's own.
    if (!CopyVectorFile(kTilingJobFile, kTilingSourceFile)) return 0;
    int counted = 0;
    for (const TTile& t : TileGrid(s, plate)) {
        ClipVectorFile(kTilingSourceFile, kTileFile, 0, t.x, t.y, t.x + s.width, t.y + s.height, t.x, t.y);
        const bool goOn = !TileHasPaths() || output(t.number);
        CrossOutTile(s, t);
        ++counted;
        if (!goOn) break;
    }
    EraseIfExists(kTilingSourceFile);
    return counted;
}

bool OutputTile(int number) {
    for (;;) {
        // Nobody to ask (quiet mode keeps this preset): the tile goes out.
        bool yes = true;
        AskTwoLines(MessageText(kMsgTileOutput, -kMessageTextLength) + " " + std::to_string(number),
                    MessageText(kMsgTileAsk, -kMessageTextLength), yes);
        if (yes) break;
        bool abort = false;
        AskMessage(kMsgTilingAbort, abort);
        // Without a box to answer the question would come back for ever.
        if (abort || !GetMessageBoxHooks().show) return false;
    }
    switch (GetOutputMode()) {
        case 0:
        case 1: ExportMenu(kTileFile); break;
        case 2:
            CurrentCommand = kHandOffCommand;
            ExportImportDispatch(kTileFile, false);
            break;
        default: break;
    }
    return true;
}

void PlateTilingExport() {
    MergeSelection();
    TLayerChoiceFlags flags{};
    ReadParamRecord(kExportLayerChoiceRecord, flags.flag, kMaxLayers);
    if (!RunLayerChoiceSimple(kTilingLayerMode, flags)) return;
    const TLayerList list = FlaggedLayers(flags, LayerCount);
    if (list[0] == 255) return;  // nothing chosen
    WriteParamRecord(kExportLayerChoiceRecord, flags.flag, kMaxLayers);
    const i16 set = BeginTilingScreen();
    CamError = 0;
    PrepareExportJob(kTextStoreName, kTilingJobFile, list, true, false);
    SelectMenu(kTilingMenuSet);
    SetMenuGroups(0);
    if (CamError <= 0) {
        // OK on settings the tiling cannot run on opens the window again.
        while (TilingDialog()) {
            const TTilingSettings s = ReadTilingSettings();
            if (!TilingSettingsUsable(s)) continue;
            RunTilingLoop(s, LayoutLimits, OutputTile);
            break;
        }
    }
    EndTilingScreen(set);
}

}  // namespace quor
