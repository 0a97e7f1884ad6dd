/*
 * Runs the tool for laying out guide curves and rebuilds the surface of stored objects. The picked
 * curves sit in one file-wide holder, GcmHeld, which the menu and the drawing code share. A run
 * fills the holder from picks or from the selection file, loops over the menu, takes back what
 * previews did to the relief, and then writes curves and values to the selection file before
 * passing them on. Re-applying an object uses local curves and leaves the holder alone.
 */
#include "relief_tools/GuideCurvesMenu.h"

#include <algorithm>
#include <cmath>

#include "drawing/RedrawCommands.h"
#include "drawing/Selection.h"
#include "drawing/SelectionCommands.h"
#include "drawing/SelectionState.h"
#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/base/RealText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "relief/ProjectNames.h"
#include "relief/ProjectProfilePanel.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "relief/ReliefToolKit.h"
#include "relief/ReliefToolMenus.h"
#include "relief_tools/GuideProfileDialog.h"
#include "relief_tools/ReliefObjectTable.h"
#include "relief_tools/ReliefRebuildCommands.h"
#include "relief_tools/ReliefToolPatternMenu.h"
#include "shell/HelpTips.h"
#include "toolpath/PropertyContours.h"
#include "ui/MenuLists.h"
#include "ui/PromptStrip.h"
#include "ui/Steppers.h"

namespace quor {

namespace {

constexpr i16 kMsgGcmTitle = 4245, kMsgGcmProfile = 1951, kMsgGcmResolution = 4246, kMsgGcmScale = 4247,
              kMsgGcmBase = 1969, kMsgGcmTarget = 4248;
constexpr i16 kGcmEntries = 8, kGcmApply = 8;
constexpr i16 kGcmAppliedColour = 13, kGcmPoolColour = 11;
// The scale entry while a centre curve is held (heights are never scaled then).
constexpr i16 kGcmScaleWithCentre = 259;
constexpr const char* kGcmScratch = "VekAR2.TMP";

TGuideCurves GcmHeld;

std::string GcmLayerBackup() { return WorkDir + kReliefLayerFile; }

void GcmFillMenu(TMenuList& menu, const TGuideCurveProps& v, u8 flag) {
    const bool centre = GcmHeld.centre.size() >= 2;
    std::string yes, mode, modeIcon;
    YesNoCaption(v.scaleHeights == 1 ? 1 : 0, yes);
    CombineModeCaption(v.mode, mode);
    CombineModeIcon(v.mode, modeIcon);
    const std::pair<std::string, std::string> items[kGcmEntries] = {
        {MessageText(kMsgGcmProfile, -39), "1_VTRSVERLAUF32"},
        {MessageText(kMsgGcmResolution, -39) + ":" + ResolutionName(v.resolution), "1_VTRRASTERA32"},
        {MessageText(kMsgGcmScale, -39) + ":" + yes, "1_VARHOEHE32"},
        {MessageText(kMsgGcmBase, -39) + ": " + FormatReal(0, 3, v.baseHeight), "1_VTRGRUNDH32"},
        {MessageText(kMsgGcmTarget, -39) + ":" + FormatReal(0, 3, v.targetHeight), "1_VTRSKALZ32"},
        {MessageText(kMsgToolCombineMode, -39) + ":" + mode, modeIcon},
        {MessageText(kMsgToolPreview, -39), "1_VTRANSICHT32"},
        {MessageText(flag ? kMsgToolApplyNew : kMsgToolApplyAgain, -39), "1_VTRLEITKURV32"},
    };
    // Entries are filled from index 0 but the menu result counts from 1, so items[7] answers as 8,
    // kGcmApply. A new order needs the same change in the switch of ReliefToolGuideCurves and in
    // the fixed state indices below.
    for (i16 k = 0; k < kGcmEntries; ++k) {
        menu.Captions[std::size_t(k)] = items[k].first;
        menu.Keywords[std::size_t(k)] = items[k].second;
        menu.States[std::size_t(k)] = kEntrySecond;
    }
    menu.States[2] = centre ? kGcmScaleWithCentre : kEntryNormal;
    menu.States[7] = kEntryApply;
    menu.Title = MessageText(kMsgGcmTitle, -39);
}

void GcmAppendToPool(const std::vector<TVectorRecord>& curve) {
    if (curve.empty()) return;
    TGuideCurves one;
    one.curve1 = curve;
    // WriteGuideCurves appends to a file of more than two records, so without emptying it first,
    // older contents would go to the pool with this curve.
    CreateEmptyFile(kObjectSelectionFile);
    WriteGuideCurves(kObjectSelectionFile, one, false);
    TransferVectorFile(kObjectSelectionFile, kContourPoolFile, kTransferDraw, kGcmPoolColour);
    CreateEmptyFile(kObjectSelectionFile);
}

void GcmPreview(const TGuideCurveProps& v) {
    if (CombineModeInactive(v.mode)) ShowInfo(MessageText(kMsgToolInactivePreview, -39));
    if (v.name.empty()) {
        ShowInfo(MessageText(kMsgGuideNoProfile, -39));
        return;
    }
    // The sweep merges into the working relief, so a second preview would otherwise build on the
    // first. This wipes the relief, which is why the menu calls here only when an undo copy
    // exists.
    ZeroWorkRelief();
    SweepGuideCurves(GcmHeld, v);
    RedrawDefault();
    DrawGuideCurves();
}

}  // namespace

TGuideCurveProps GuideCurveDefaults() {
    TGuideCurveProps v;
    v.resolution = 2;
    v.targetHeight = 0;
    v.baseHeight = 0;
    v.scaleHeights = 1;
    v.mode = cmMax;
    v.name.clear();
    return v;
}

void ReadGuideCurveObject(i32 n, TGuideCurveProps& values) {
    ReadLeitkuProps(n, values);
    values.resolution = i16(std::clamp<i32>(values.resolution, 0, kGuideResolutionLast));
    // A NaN or infinity from a stored record would carry on into the heights computed from it.
    if (!std::isfinite(values.targetHeight)) values.targetHeight = 0;
    if (!std::isfinite(values.baseHeight)) values.baseHeight = 0;
}

TGuideCurves& HeldGuideCurves() { return GcmHeld; }

std::vector<TVectorRecord> PickGuideCurve(const std::string& prompt, bool withTip) {
    ClearSelection();
    ShowInfoLine(1, prompt, 274, 261);
    BeepBySetting();
    TScreenWindow tip;
    const bool shown = withTip && HelpTipsEnabled() && ShowHelpTip(kGuideCurvesCommand, tip, true);
    InteractiveSelect(kContourPoolFile, 24);
    if (shown) CloseHelpTip(tip);
    ResetTopStrip();
    std::vector<TVectorRecord> records;
    // With nothing selected the file is not read, so records left there earlier cannot pass for a
    // pick.
    if (SelectionPresent) ReadRecordFile(kObjectSelectionFile, records);
    MakeHeldCurve(records);
    CreateEmptyFile(kObjectSelectionFile);
    return records;
}

void DrawGuideCurves() {
    CreateEmptyFile(kGcmScratch);
    const std::vector<TVectorRecord>* curves[] = {&GcmHeld.curve1, &GcmHeld.curve2, &GcmHeld.centre};
    const char* labels[] = {"1", "2", "Z"};
    for (std::size_t k = 0; k < 3; ++k) {
        const std::vector<TVectorRecord>& c = *curves[k];
        if (c.empty()) continue;
        TGuideCurves one;
        one.curve1 = c;
        // Emptied for each curve, since the write may append and the earlier curves would then be
        // drawn again.
        CreateEmptyFile(kGcmScratch);
        WriteGuideCurves(kGcmScratch, one, false);
        ShowContourDirections(kGcmScratch, false);
        i16 sx = 0, sy = 0;
        WorldToScreen(c[0].x, c[0].y, sx, sy);
        if (sx < ViewLeft || sx > ViewRight || sy < ViewTop || sy > ViewBottom) continue;
        // The label is drawn twice, one pixel apart in two colours, to stand out from the lines
        // beneath. A start at screen (100, 200) puts the copies at (110, 172) and (111, 173).
        SetDrawColor(15);
        TextOutSmallSized(sx + 10, sy - 10 - 18, labels[k], 9, 18);
        SetDrawColor(274);
        TextOutSmallSized(sx + 11, sy - 9 - 18, labels[k], 9, 18);
    }
}

void ReleaseGuideCurves(bool giveBack) {
    if (giveBack) {
        GcmAppendToPool(GcmHeld.curve1);
        GcmAppendToPool(GcmHeld.curve2);
        GcmAppendToPool(GcmHeld.centre);
    }
    GcmHeld = TGuideCurves{};
}

void CheckGuideCurveStarts() {
    if (GuideCurveStartsApart(GcmHeld)) ShowInfo(MessageText(kMsgGuideStartsApart, -39));
}

// A nonzero flag makes a new surface from picks; 0 edits the object whose records are already in
// the selection file. Only a new surface is swept on apply; an edit just stores curves and values.
void ReliefToolGuideCurves(u8 flag) {
    GcmHeld = TGuideCurves{};
    EraseIfExists(GcmLayerBackup());
    if (flag != 0) {
        if (!CheckReliefPresent()) return;
        GcmHeld.curve1 = PickGuideCurve(MessageText(kMsgGuidePick1, -39), true);
        if (!GcmHeld.curve1.empty()) GcmHeld.curve2 = PickGuideCurve(MessageText(kMsgGuidePick2, -39), true);
        // Two curves are the minimum, so a single pick goes back to the pool; the centre curve may
        // stay empty.
        if (GcmHeld.curve1.empty() || GcmHeld.curve2.empty()) {
            ReleaseGuideCurves(true);
            return;
        }
        GcmHeld.centre = PickGuideCurve(MessageText(kMsgGuidePickCentre, -39), false);
        CheckGuideCurveStarts();
        // The curves are the tool's selection while it runs.
        WriteGuideCurves(kObjectSelectionFile, GcmHeld, true);
        SelectionPresent = 1;
    } else {
        LoadGuideCurves(kObjectSelectionFile, GcmHeld);
    }
    CreateEmptyFile(kGcmScratch);
    DrawGuideCurves();
    TMenuList menu;
    InitSideMenu(menu);
    menu.Y = i16(ViewTop + 160);
    const TContourKinds kinds = ScanContourKinds(kObjectSelectionFile, 0);
    TGuideCurveProps v = GuideCurveDefaults();
    if (flag == 0 && kinds.link > 0) {
        ReadGuideCurveObject(kinds.link, v);
        ResolveProjectFile(v.name, 255);
    } else {
        ClearSelectionTag();
    }
    TScreenWindow panel{};
    OpenSidePanel(kProfilePanelRow, panel);
    DrawProfilePreview(v.name, panel);
    // A zero return counts as success. Without the copy neither a preview nor the final sweep is
    // run, though the values can still be edited.
    const bool undoTaken = !SaveUndoRelief();
    i16 r = 0;
    for (;;) {
        GcmFillMenu(menu, v, flag);
        menu.Result = 1;
        RunSideMenu(menu);
        r = menu.Result;
        if (r <= 0 || r >= kGcmApply) break;
        switch (r) {
        case 1:
            EditGuideProfile(v.name, panel);
            break;
        // Steps up and wraps round: 4 becomes 5, 5 becomes 0, and a value out of range also lands
        // on 0.
        case 2: v.resolution = v.resolution >= 0 && v.resolution < kGuideResolutionLast ? i16(v.resolution + 1) : 0; break;
        case 3:
            if (GcmHeld.centre.size() >= 2) v.scaleHeights = 0;
            else v.scaleHeights = v.scaleHeights == 1 ? 0 : 1;
            break;
        case 4: InputReliefHeight(2, MessageText(kMsgGcmBase, -39), v.baseHeight); break;
        case 5: {
            // The dialog works on a copy, so leaving it with result 3 keeps the old height.
            f32 value = v.targetHeight;
            u8 result = 0;
            StepperDialog(MessageText(kMsgGuideTargetHeight, -39), 6, value, 0.0f, 1000.0f, 0.1f, result);
            if (result != 3) v.targetHeight = value;
            break;
        }
        case 6: CombineModeMenu(0, v.mode); break;
        case 7:
            if (!undoTaken) ShowError(MessageText(kMsgReliefWriteFailed, -39));
            else GcmPreview(v);
            break;
        default: break;
        }
    }
    CloseScreenWindow(panel);
    // Must come before the final sweep, which would otherwise merge into the zeroed relief with
    // the last preview still in it.
    if (undoTaken) RestoreUndoRelief();
    bool written = false;
    CreateEmptyFile(kObjectSelectionFile);
    if (r >= kGcmApply) {
        EraseIfExists(GcmLayerBackup());
        if (flag != 0) {
            if (v.name.empty()) ShowInfo(MessageText(kMsgGuideNoProfile, -39));
            else if (undoTaken) SweepGuideCurves(GcmHeld, v);
        }
        // Joined, the curves form one record run that shares the single set of values added below.
        // The cancel branch keeps them apart, so a new surface's picks return to the pool as
        // separate contours.
        WriteGuideCurves(kObjectSelectionFile, GcmHeld, true);
        if (flag != 0) RedrawDefault();
        // Comes after the sweep, which works with the resolved name; reading the object later
        // resolves the stored name again.
        ProjectRelativeName(v.name, 255);
        written = WriteLeitkuProps(kObjectSelectionFile, v);
    } else {
        WriteGuideCurves(kObjectSelectionFile, GcmHeld, false);
    }
    if (flag != 0) {
        // A new surface becomes a relief object only when its values were written too; otherwise
        // the curves go to the pool and are not lost.
        if (r >= kGcmApply && written) {
            TransferVectorFile(kObjectSelectionFile, ReliefObjectsFile(), kTransferDraw, kGcmAppliedColour);
        } else {
            EraseIfExists(GcmLayerBackup());
            TransferVectorFile(kObjectSelectionFile, kContourPoolFile, kTransferDraw, kGcmPoolColour);
        }
        WarnHeightRangeLimit();
    } else {
        if (r < kGcmApply) EraseIfExists(GcmLayerBackup());
        DrawSelection();
    }
    ClearSelection();
    // The curves have already been written out above, so giving them back here would put them in
    // the pool a second time.
    ReleaseGuideCurves(false);
}

void GuideCurvesCommand() { ReliefToolGuideCurves(1); }

// Only the values are looked up by n; the caller must have put the object's curves in the
// selection file beforehand.
void ReapplyGuideCurveObject(i32 n) {
    TGuideCurveProps v;
    ReadGuideCurveObject(n, v);
    if (CombineModeInactive(v.mode)) return;
    ResolveProjectFile(v.name, 255);
    // A fitting cached layer saves the sweep and needs no profile file, so this comes before the
    // check for a missing one. A zero return falls through to a new sweep.
    if (CachedLayerFits(n) && ReapplyObjectLayer(n, v.mode) != 0) return;
    if (v.name.empty() || FileSizeOf(v.name) <= 1) {
        ReportMissingFile(v.name);
        return;
    }
    TGuideCurves curves;
    LoadGuideCurves(kObjectSelectionFile, curves);
    if (curves.curve1.size() < 2 || curves.curve2.size() < 2) return;
    EraseIfExists(GcmLayerBackup());
    SweepGuideCurves(curves, v);
    CommitReliefBackup(n);
}

}  // namespace quor
