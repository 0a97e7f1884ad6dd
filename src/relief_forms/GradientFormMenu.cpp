/*
 * Runs the gradient tool from the selected contour through the side menu to the stored object. The
 * contour lives in the selection file during the whole run: the reference entries clean it, take
 * picks on it and write it back with marks, and the menu reads the kind from those marks. Applying
 * a new gradient computes the layer at once and then moves the contour to the relief objects or
 * back to the pool. A re-edit changes only the object's records and leaves the layer to the
 * rebuild.
 */
#include "relief_forms/GradientFormMenu.h"

#include <array>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "drawing/NearestSearch.h"
#include "drawing/RedrawCommands.h"
#include "drawing/Selection.h"
#include "drawing/SelectionState.h"
#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/base/RealText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewDraw.h"
#include "relief/ProjectNames.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefLayers.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "relief/ReliefToolKit.h"
#include "relief/ReliefToolMenus.h"
#include "relief_tools/ReliefObjectTable.h"
#include "relief_tools/ReliefRebuildCommands.h"
#include "relief_tools/ReliefToolPatternMenu.h"
#include "toolpath/PathOptimiser.h"
#include "toolpath/PropertyContours.h"
#include "toolpath/ReliefObjectProps.h"
#include "ui/MenuLists.h"
#include "ui/PointInput.h"

namespace quor {

namespace {

constexpr i16 kGvmValueRow = 6, kGvmStateOn = 1, kGvmStateOff = 2, kGvmMarker = 10;
constexpr i16 kGvmAppliedColour = 13, kGvmPoolColour = 11, kGvmDotColour = 7;
constexpr f32 kGvmOptimise = 0.002f;
constexpr f64 kGvmSamePoint = 0.001;

// A cell that got a height, while a new gradient is computed: a grey dot.
void GvmCellDot(f64 x, f64 y) {
    i32 sx = 0, sy = 0;
    WorldToScreen32(f32(x), f32(y), sx, sy);
    SetRop(kRopCopy);
    SetDrawColor(kGvmDotColour);
    GdiLine(sx, sy, sx + 1, sy);
}

// The selection normalised: kinds 10, 11 and 12 only, 12 read as 10, z 0,
// a record at the point of the one before it dropped.
void GvmNormaliseSelection() {
    std::vector<TVectorRecord> in, out;
    if (!ReadRecordFile(kObjectSelectionFile, in)) return;
    for (TVectorRecord r : in) {
        if (r.kind != 10 && r.kind != 11 && r.kind != 12) continue;
        // Compared with the last record kept, not the last one read, so a run of close points
        // cannot creep along. Without this a doubled point would give an edge of no length.
        if (!out.empty() && std::hypot(f64(r.x) - out.back().x, f64(r.y) - out.back().y) < kGvmSamePoint) continue;
        if (r.kind == 12) r.kind = 10;
        // Zero also wipes earlier marks of -1 and -2, so a new gradient starts without a
        // reference.
        r.value = 0;
        out.push_back(r);
    }
    WriteRecordFile(kObjectSelectionFile, out.data(), i32(out.size()));
}

u8 GvmKindOfSelection() {
    std::vector<TVectorRecord> records;
    ReadRecordFile(kObjectSelectionFile, records);
    return GradientReferenceKind(records);
}

// A pick on the contour: the index of the nearest record, -1 for none.
i32 GvmPick() {
    TPointInput p{};
    InputPoint(MessageText(kMsgGradientPick, -79), p);
    // Input that is not a point of kind 10 ends the pick before the search.
    if (p.kind != 10) return -1;
    i32 index = -1;
    FindNearestInFile(kObjectSelectionFile, p, index, kSearchMark);
    // The search reports through the same record: a kind of 0 afterwards means nothing was found,
    // whatever the index holds.
    return p.kind == 0 ? -1 : index;
}

// The file is written with the marks so that GvmKindOfSelection and the computation find them
// there.
void GvmRewrite(const std::vector<TVectorRecord>& records) {
    WriteRecordFile(kObjectSelectionFile, records.data(), i32(records.size()));
    DrawRecordArray(records.data(), i32(records.size()), kRopCopy, kGvmAppliedColour);
}

void GvmFill(TMenuList& menu, const TGradient& g, u8 kind, u8 isNew) {
    std::string modeCaption, modeIcon;
    CombineModeCaption(g.mode, modeCaption);
    CombineModeIcon(g.mode, modeIcon);
    // At most one of the three reference entries shows as on; without a well-formed pair of marks
    // none does.
    const auto on = [kind](u8 k) { return kind == k ? kGvmStateOn : kGvmStateOff; };
    // The order of these rows has to agree with the entry numbers that ReliefToolGradient tests in
    // the menu's result.
    const std::array<std::tuple<std::string, std::string, i16>, 7> entries = {{
        {MessageText(kMsgGradientReferenceHeight, -29) + " " + FormatReal(0, 3, g.referenceHeight), "VerlBezugsH",
         kEntryNormal},
        {MessageText(kMsgGradientContourHeight, -29) + " " + FormatReal(0, 3, g.contourHeight), "VerlKonturH",
         kEntryNormal},
        {MessageText(kMsgGradientReferencePoint, -29), "VerlBezPunkt", on(kGradientPoint)},
        {MessageText(kMsgGradientReferenceVector, -29), "VerlBezVekt", on(kGradientVector)},
        {MessageText(kMsgGradientReferencePath, -29), "VerlBezStrecke", on(kGradientPath)},
        {MessageText(kMsgToolCombineMode, -29) + ":" + modeCaption, modeIcon, kEntryNormal},
        {MessageText(isNew ? kMsgToolApplyNew : kMsgToolApplyAgain, -29), "VerlBezStrecke", kEntryApply},
    }};
    for (std::size_t k = 0; k < entries.size(); ++k) {
        menu.Captions[k] = std::get<0>(entries[k]);
        menu.Keywords[k] = std::get<1>(entries[k]);
        menu.States[k] = std::get<2>(entries[k]);
    }
    menu.Title = MessageText(kMsgGradientToolTitle, -39);
}

}  // namespace

void SetReferencePoint() {
    std::vector<TVectorRecord> records;
    // Cleaning rewrites the file and fills the list with the same records, so an index picked from
    // the file fits the list. The old marks are gone from then on: a pick that is cancelled leaves
    // the contour without a reference.
    if (!CleanGradientContour(&records)) return;
    const i32 i = GvmPick();
    if (i < 0 || !MarkReferencePoint(records, i)) return;
    GvmRewrite(records);
    for (const TVectorRecord& r : records)
        if (f32(r.value) == kGradientMarkEnd) DrawPointMark(kGvmMarker, r.x, r.y);
}

void SetReferenceVector() {
    std::vector<TVectorRecord> records;
    if (!CleanGradientContour(&records)) return;
    const i32 i = GvmPick();
    // A pick names the edge that ends at the record, so index 0 has no edge.
    if (i < 1 || !MarkReferenceVector(records, i)) return;
    GvmRewrite(records);
}

void SetReferencePath() {
    std::vector<TVectorRecord> records;
    if (!CleanGradientContour(&records)) return;
    const i32 i = GvmPick();
    // The upper bound is tested here because the arrow below reads both records before
    // MarkReferencePath can check the index.
    if (i < 1 || std::size_t(i) >= records.size()) return;
    // The first pick fixes the first edge and the direction of the chain; the arrow shows it
    // before the end is asked for.
    DrawArrowHead(records[std::size_t(i - 1)], records[std::size_t(i)]);
    const i32 j = GvmPick();
    if (j < 0 || !MarkReferencePath(records, i, j)) return;
    GvmRewrite(records);
}

void StoreGradientBack() {
    std::vector<TVectorRecord> records;
    if (!ReadRecordFile(kObjectSelectionFile, records) || records.empty()) return;
    // The value of the first record is the object's tag, which selects the records to replace.
    // That is why the marking functions keep it on the first record when they turn the contour.
    if (ReplaceTaggedRecords(ReliefObjectsFile(), kObjectSelectionFile, records.front().value))
        DrawRecordArray(records.data(), i32(records.size()), kRopCopy, kGvmAppliedColour);
}

// A flag other than 0 makes a new gradient from a fresh selection; 0 edits the contour already in
// the selection file. Both share the menu, and differ in where the values come from and where the
// contour goes afterwards.
void ReliefToolGradient(u8 flag) {
    if (flag != 0) {
        if (!CheckReliefPresent()) return;
        SelectToolContours(kGradientCommand);
        if (!SelectionPresent) return;
        GvmNormaliseSelection();
    }
    const TContourKinds kinds = ScanContourKinds(kObjectSelectionFile, 1);
    // r stays 0 when the contour is refused or the menu is left, so both cases take the cancelled
    // way below.
    i16 r = 0;
    bool written = false;
    if (kinds.flags != kContourClosed) {
        ShowError(MessageText(1289, -39));
    } else {
        TGradient g;
        // A re-edit whose contour links to no object has no values to read and starts from the
        // last accepted ones.
        if (flag != 0 || kinds.link < 1) {
            g = LoadGradientParams();
            ClearSelectionTag();
            OptimisePathScaled(kObjectSelectionFile, kGvmOptimise);
        } else {
            g = ReadGradientObject(kinds.link);
        }
        u8 kind = GvmKindOfSelection();
        TMenuList menu;
        InitSideMenu(menu);
        menu.Y = i16(ViewTop + 160);
        for (;;) {
            GvmFill(menu, g, kind, flag);
            menu.Result = 1;
            RunSideMenu(menu);
            r = menu.Result;
            if (r == 0 || r == kGradientEntryApply) break;
            switch (r) {
            case kGradientEntryReference:
                InputReliefValue(MessageText(kMsgGradientReferenceHeight, -39), g.referenceHeight, kGvmValueRow, false);
                break;
            case kGradientEntryContour:
                InputReliefValue(MessageText(kMsgGradientContourHeight, -39), g.contourHeight, kGvmValueRow, false);
                break;
            case kGradientEntryPoint: SetReferencePoint(); break;
            case kGradientEntryVector: SetReferenceVector(); break;
            case kGradientEntryPath: SetReferencePath(); break;
            case kGradientEntryMode: CombineModeMenu(0, g.mode); break;
            default: break;
            }
            // Counted again after each entry, since a reference entry may have set new marks or,
            // when cancelled, removed the old ones.
            kind = GvmKindOfSelection();
        }
        if (r != 0) {
            if (flag != 0) {
                ConvertPenUpMoves(kObjectSelectionFile, 1);
                // ComputeGradient makes no layer without a reference, so an older layer file left
                // here would pass for the result.
                EraseIfExists(WorkDir + kReliefLayerFile);
                ComputeGradient(g.mode, g.contourHeight, g.referenceHeight, GvmCellDot);
                RedrawDefault();
            }
            StoreGradientParams(g, kind);
            written = WriteVerlauProps(kObjectSelectionFile, g.mode, g.referenceHeight, g.contourHeight);
        }
    }
    if (flag != 0) {
        // The contour becomes an object only when its property line was written. Otherwise the
        // layer is erased and the contour returns to the pool, so no layer remains without an
        // object.
        if (r > 0 && written) {
            TransferVectorFile(kObjectSelectionFile, ReliefObjectsFile(), kTransferDraw, kGvmAppliedColour);
        } else {
            EraseIfExists(WorkDir + kReliefLayerFile);
            TransferVectorFile(kObjectSelectionFile, kContourPoolFile, kTransferDraw, kGvmPoolColour);
        }
        WarnHeightRangeLimit();
    } else {
        // The re-edit's object layer is computed by the rebuild that follows.
        if (r > 0 && written) EraseIfExists(ReliefBackupName(kinds.link));
        // Runs after a cancelled menu too, so the object gets the marks as they stand in the
        // selection file.
        StoreGradientBack();
    }
    ClearSelection();
}

void GradientCommand() { ReliefToolGradient(1); }

}  // namespace quor
