/*
 * Brings the relief of another drawing layer into the current one. InsertReliefLayer moves the
 * working relief aside, builds the source layer under the same working file name, keeps the result
 * as the object's stored layer, puts the working relief back and merges. The steps share the
 * working relief file, the current layer and the selection file, so their order matters and each
 * has to be restored before the next step relies on it. ReliefToolLayerInsert runs the menu around
 * this and writes the object's properties, while ReapplyLayerInsertObject merges the stored layer
 * again or rebuilds it.
 */
#include "relief_forms/LayerInsertMenu.h"

#include <algorithm>
#include <array>
#include <string>
#include <tuple>

#include "drawing/RecordScans.h"
#include "drawing/RedrawCommands.h"
#include "drawing/Selection.h"
#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/ViewDraw.h"
#include "relief/NewReliefDialog.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayers.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "relief/ReliefRotateMirror.h"
#include "relief/ReliefToolKit.h"
#include "relief/ReliefToolMenus.h"
#include "relief_tools/ReliefObjectTable.h"
#include "relief_tools/ReliefRebuildCommands.h"
#include "relief_tools/ReliefToolPatternMenu.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "toolpath/LayerChooserDialog.h"
#include "toolpath/PropertyContours.h"
#include "toolpath/PropertyStore.h"
#include "toolpath/ReliefObjectProps.h"
#include "toolpath/ToolTable.h"
#include "ui/MenuLists.h"

namespace quor {

// Global because a nested insert arrives through the rebuild of the source layer, where no
// parameter could carry the state.
bool LayerInsertInProgress = false;

namespace {

constexpr i16 kLiAppliedColour = 13, kLiSelectionColour = 12;
constexpr const char* kLiSavedSelection = "VekAR2.TMP";

// Sets LayerInsertInProgress for one insert and clears it however the
// insert ends.
struct TLiInsertGuard {
    TLiInsertGuard() { LayerInsertInProgress = true; }
    ~TLiInsertGuard() { LayerInsertInProgress = false; }
    // Not copyable: the destructor of a copy would clear the flag while the insert is still
    // running.
    TLiInsertGuard(const TLiInsertGuard&) = delete;
    TLiInsertGuard& operator=(const TLiInsertGuard&) = delete;
};

std::string LiLayerName(i16 n) { return "Layer#" + std::to_string(n); }

// An installed hook takes the place of the quiet rebuild; the two are never both run.
void LiRebuildSourceLayer() {
    if (ReliefRebuildHook) ReliefRebuildHook();
    else RebuildReliefQuiet();
}

std::string LiToolName(i16 layer) {
    TToolRecord tool{};
    // Clamped so that a number outside 0..LayerCount still reads an existing tool. The quoted
    // "none" for an unnamed tool is compared literally in LiFill.
    GetTool(tool, std::clamp<i32>(layer, 0, LayerCount));
    const std::string name(tool.Nam.View());
    return name.empty() ? "\"none\"" : name;
}

}  // namespace

std::string LayerInsertNestedText() {
    return MessageText(kMsgLayerInsertNested, -79) + " " + MessageText(kMsgLayerInsertNested2, -79);
}

// Layer 3 gives 2 and layer 0 gives 1, so the default never equals the current layer.
i16 DefaultSourceLayer(i16 current) { return current == 0 ? 1 : i16(current - 1); }

std::vector<TVectorRecord> LayoutRectangle() {
    const f32 x1 = LayoutLimits.min.x, y1 = LayoutLimits.min.y, x2 = LayoutLimits.max.x, y2 = LayoutLimits.max.y;
    // The fifth record repeats the first corner, which closes the contour.
    return {MakeRecord(11, x1, y1), MakeRecord(10, x2, y1), MakeRecord(10, x2, y2), MakeRecord(10, x1, y2),
            MakeRecord(10, x1, y1)};
}

// The floating-point steps and origins are compared exactly. A single difference makes
// ReapplyLayerInsertObject rebuild the source layer instead of merging the stored one.
bool StoredLayerMatches(i32 n) {
    if (!CachedLayerFits(n)) return false;
    TReliefHeader stored{}, work{};
    if (!ReadReliefHeaderFile(ReliefBackupName(n), stored) || !ReadReliefHeaderFile(CurrentReliefFile, work))
        return false;
    return stored.kind == work.kind && stored.subKind == work.subKind && stored.rows == work.rows &&
           stored.columns == work.columns && stored.dx == work.dx && stored.dy == work.dy && stored.dz == work.dz &&
           stored.x0 == work.x0 && stored.y0 == work.y0 && stored.z0 == work.z0;
}

// The range is tested first, so the later tests and the file name only see a number within
// 0..LayerCount.
bool CheckSourceLayer(i16 layer) {
    if (layer < 0 || layer > i16(LayerCount)) {
        ShowInfo(MessageText(kMsgLayerInsertUnusable, -79));
        return false;
    }
    if (layer == i16(ReliefObjectLayer)) {
        ShowInfo(MessageText(kMsgLayerInsertSame1, -79) + "\n" + MessageText(kMsgLayerInsertSame2, -79));
        return false;
    }
    if (!HasPropertyLinks(LayerTmpName(layer))) {
        ShowInfo(MessageText(kMsgLayerInsertEmpty1, -79) + "\n" + MessageText(kMsgLayerInsertEmpty2, -79));
        return false;
    }
    return true;
}

void InsertReliefLayer(i16 source, TCombineMode mode, bool fromTool, i32 n) {
    const i16 current = i16(ReliefObjectLayer);
    // Without an object number there is no name to store the layer under.
    if (source == current || n == 0) return;
    if (source < 0 || source > i16(LayerCount)) {
        ShowInfo(MessageText(kMsgLayerInsertUnusable, -79));
        return;
    }
    if (LayerInsertInProgress) {
        ShowInfo(LiLayerName(source) + " > " + LiLayerName(current) + "\n" + LayerInsertNestedText());
        return;
    }
    // Set only after the nesting test, which would otherwise refuse every insert; from here on
    // each return clears the flag.
    const TLiInsertGuard guard;
    TReliefHeader header{};
    // Read before the file is parked, because the source layer is built on a flat relief with this
    // header and so gets the same grid as the working relief.
    if (!ReadReliefHeaderFile(CurrentReliefFile, header)) return;
    // The working relief parked under its layer's name.
    const std::string parked = RelLayTmrName(current);
    GuardedRename(CurrentReliefFile, parked);
    // The rename is judged by its effect: the working name must be free and the parked file
    // present. Going on without both would let the source layer overwrite the only working relief.
    if (FileExistsStr(CurrentReliefFile) || !FileExistsStr(parked)) {
        // Not parked: the working relief stays as it is, nothing is built.
        ShowInfo(MessageText(kMsgLayerInsertUnusable, -79) + " " + parked);
        return;
    }
    // An empty file takes the working name while the layer is switched; CreateFlatRelief then lays
    // the start for the rebuild.
    CreateEmptyFile(CurrentReliefFile);
    SwitchCurrentLayer(u16(source), fromTool);
    CreateFlatRelief(header, 0);
    LiRebuildSourceLayer();
    // If the rebuild left no relief, an older stored layer is erased too, so that outdated content
    // is not merged for this object.
    if (FileExistsStr(CurrentReliefFile)) ReliefMirrorRowsCopy(CurrentReliefFile, ReliefBackupName(n));
    else EraseIfExists(ReliefBackupName(n));
    // The current layer has to be back before the merge below, which belongs to this layer and its
    // working relief.
    SwitchCurrentLayer(u16(current), fromTool);
    // The source layer's relief goes; the parked one takes its name again.
    EraseIfExists(CurrentReliefFile);
    GuardedRename(parked, CurrentReliefFile);
    // Both names are checked again. If the parked relief did not come back, the merge is skipped,
    // since it would have no proper working relief to change.
    if (!FileExistsStr(CurrentReliefFile) || FileExistsStr(parked)) {
        ShowError(MessageText(kMsgLayerInsertNotBack, -79) + " " + parked);
        return;
    }
    if (ReapplyObjectLayer(n, mode) == 0) ShowInfo(MessageText(kMsgLayerInsertUnusable, -79));
}

void ReapplyLayerInsertObject(i32 n) {
    i16 source = 0;
    TCombineMode mode = cmAdd;
    ReadEinfugProps(n, source, mode);
    if (CombineModeInactive(mode)) return;
    // The stored layer is reused when its grid still matches and the merge succeeds; otherwise the
    // source layer is built again, which also stores it anew.
    if (!(StoredLayerMatches(n) && ReapplyObjectLayer(n, mode) != 0)) InsertReliefLayer(source, mode, false, n);
    WarnHeightRangeLimit();
}

namespace {

// Unlike InsertReliefLayer this neither parks the relief nor switches back: the source layer stays
// the current one. The header is read before the switch so that the flat relief takes over the
// present grid.
void LiShowSourceLayer(i16 source) {
    TReliefHeader header{};
    if (!ReadReliefHeaderFile(CurrentReliefFile, header)) return;
    SwitchCurrentLayer(u16(source), false);
    CreateFlatRelief(header, 0);
    LiRebuildSourceLayer();
    RedrawDefault();
    RelObjBrowserPos = 0;
}

// Entry 2 depends on the flag: for a new object it shows the source layer's tool, in a re-edit it
// offers to show that layer. It is filled anew before each menu run, so captions follow the
// values.
void LiFill(TMenuList& menu, i16 source, TCombineMode mode, u8 flag) {
    std::string modeCaption, modeIcon;
    CombineModeCaption(mode, modeCaption);
    CombineModeIcon(mode, modeIcon);
    const std::string tool = flag ? LiToolName(source) : MessageText(kMsgLayerInsertShow, -29);
    const std::array<std::tuple<std::string, std::string, i16>, 4> entries = {{
        {MessageText(kMsgLayerInsertSource, -29) + ":" + std::to_string(source), "LayerNummer", kEntryNormal},
        {tool, flag ? "Parameter" : "KopAusLayer", i16(flag && tool != "\"none\"" ? 1 : 3)},
        {MessageText(kMsgToolCombineMode, -29) + ":" + modeCaption, modeIcon, kEntryNormal},
        {MessageText(flag ? kMsgToolApplyNew : kMsgToolApplyAgain, -29), "RelLayerEinf", kEntryApply},
    }};
    for (std::size_t k = 0; k < entries.size(); ++k) {
        menu.Captions[k] = std::get<0>(entries[k]);
        menu.Keywords[k] = std::get<1>(entries[k]);
        menu.States[k] = std::get<2>(entries[k]);
    }
    menu.Title = MessageText(kMsgLayerInsertTitle, -39);
}

}  // namespace

void ReliefToolLayerInsert(u8 flag) {
    if (flag != 0) {
        if (!CheckReliefPresent()) return;
        // A new object needs no selection by the user; the layout rectangle is written to the
        // selection file and treated as its contour.
        const std::vector<TVectorRecord> rect = LayoutRectangle();
        WriteRecordFile(kObjectSelectionFile, rect.data(), i32(rect.size()));
        DrawRecordArray(rect.data(), i32(rect.size()), kRopCopy, kLiSelectionColour);
    }
    const TContourKinds kinds = ScanContourKinds(kObjectSelectionFile, 1);
    i16 source = DefaultSourceLayer(i16(ReliefObjectLayer));
    TCombineMode mode = cmAdd;
    // The link found in the contour is the object's property number; a contour without one keeps
    // the defaults.
    if (flag == 0 && kinds.link > 0) ReadEinfugProps(kinds.link, source, mode);
    TMenuList menu;
    InitSideMenu(menu);
    menu.Y = i16(ViewTop + 32);
    i16 r = 0;
    for (;;) {
        LiFill(menu, source, mode, flag);
        menu.Result = 1;
        RunSideMenu(menu);
        r = menu.Result;
        if (r == 0) break;
        if (r == kLayerInsertEntryTool && flag == 0) {
            // Shows the source layer and leaves the tool.
            LiShowSourceLayer(source);
            ClearSelection();
            return;
        }
        if (r == kLayerInsertEntrySource || r == kLayerInsertEntryTool) {
            // Picked into a copy, so a cancelled or refused choice leaves the previous source
            // standing.
            i16 chosen = source;
            if (PickLayer(chosen) && CheckSourceLayer(chosen)) source = chosen;
        } else if (r == kLayerInsertEntryMode) {
            CombineModeMenu(0, mode);
        }
        // Tested after every entry, so an unusable default source is reported even if only the
        // mode was changed. Apply leaves the loop only when the test passes; otherwise the menu
        // comes up again.
        const bool ok = CheckSourceLayer(source);
        if (r == kLayerInsertEntryApply && ok) break;
    }
    bool written = false;
    if (r > 0) {
        i32 n = kinds.link;
        if (flag != 0) {
            n = NextPropertyNumber();
            // The rebuild of the source layer runs between these two transfers, so the rectangle
            // is saved and restored around it; the properties below must be written to this
            // contour and not to whatever the selection file holds by then.
            TransferVectorFile(kObjectSelectionFile, kLiSavedSelection, kTransferReplace, -1);
            InsertReliefLayer(source, mode, true, n);
            TransferVectorFile(kLiSavedSelection, kObjectSelectionFile, kTransferReplace, -1);
            RedrawDefault();
        }
        // A re-edit gets here without any merge: it only stores the new source and mode.
        written = WriteEinfugProps(kObjectSelectionFile, source, mode);
    }
    // The contour of a new object joins the relief objects only after its properties were written;
    // on cancel or a failed write it is dropped with the selection.
    if (flag == 0) {
        DrawSelection();
    } else if (r > 0 && written) {
        TransferVectorFile(kObjectSelectionFile, ReliefObjectsFile(), kTransferDraw, kLiAppliedColour);
    }
    ClearSelection();
}

void LayerInsertCommand() { ReliefToolLayerInsert(1); }

}  // namespace quor
