/*
 * Runs the side menu of the line and cylinder tool, from the choice of contours to the stored
 * object. ProfileSweepTool takes its parameters from the defaults or from the selected object,
 * then loops over the menu until the user applies or cancels. Previews overwrite the working
 * relief, so an undo copy is taken before the loop and restored after it, ahead of the final
 * sweep. The parameters are written into the selection file before the selection is moved to its
 * layer file and cleared.
 */
#include "relief/ProfileSweepMenu.h"

#include "drawing/RedrawCommands.h"
#include "drawing/Selection.h"
#include "foundation/base/RealText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "relief/ProfileFileDialog.h"
#include "relief/ProjectNames.h"
#include "relief/ProjectProfilePanel.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayers.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "relief/ReliefToolKit.h"
#include "relief/ReliefToolMenus.h"
#include "toolpath/PropertyContours.h"
#include "toolpath/ReliefObjectProps.h"
#include "ui/MenuLists.h"
#include "ui/ScreenWindows.h"

namespace quor {

namespace {

constexpr i16 kPsmStateNormal = 258, kPsmStateApply = 33;
constexpr i16 kPsmPanelRow = 2, kPsmInputRow = 2;
constexpr i16 kPsmAppliedColour = 13, kPsmCancelledColour = 11;
constexpr u8 kPsmProfileKind = 1;

void PsmFillMenu(TMenuList& menu, const TSweepParams& p, u8 isNew) {
    InitSideMenu(menu);
    menu.Title = MessageText(kMsgSweepTitle, -39);
    std::string modeCaption, modeIcon;
    CombineModeCaption(p.mode, modeCaption);
    CombineModeIcon(p.mode, modeIcon);
    // The order must match the kSweepEntry constants, which count from 1: captions[3], the base
    // height, belongs to kSweepEntryBase, 4. The icons follow the same order.
    const std::string captions[7] = {
        MessageText(kMsgSweepProfile, -29),
        MessageText(kMsgSweepEnds, -29) + ":" + MessageText(p.ends ? kMsgSweepRoundEnds : kMsgSweepFlatEnds, -29),
        MessageText(kMsgSweepType, -29) + ":" + SweepTypeCaption(p.type),
        MessageText(kMsgSweepBase, -29) + ":" + FormatReal(0, 3, p.base),
        MessageText(kMsgSweepMode, -29) + ":" + modeCaption,
        MessageText(kMsgSweepPreview, -29),
        MessageText(isNew ? kMsgSweepApply : kMsgSweepReedit, -29),
    };
    const std::string icons[7] = {"1_VTRSVERLAUF32", p.ends ? "1_RELENDRUND32" : "1_RELENDGLATT32",
                                  "1_STRECKEZYL32",  "1_VTRGRUNDH32",
                                  modeIcon,          "1_VTRANSICHT32",
                                  "1_STRECKEZYL32"};
    for (std::size_t k = 0; k < 7; ++k) {
        menu.Captions[k] = captions[k];
        menu.Keywords[k] = icons[k];
        menu.States[k] = kPsmStateNormal;
    }
    // Set after the loop, which gives every entry the normal state and would overwrite it.
    menu.States[6] = kPsmStateApply;
    menu.Result = 1;
}

// The selection appended to a layer file as it stands, drawn in the colour,
// then cleared: each object keeps the tag of its move record (a join into
// the file's last contour would leave it untagged for the rebuild).
void PsmStoreSelection(const std::string& target, i16 colour) {
    // The transfer reads the selection file, so the selection can be cleared only afterwards.
    TransferVectorFile(kToolSelectionFile, target, kTransferDraw, colour);
    ClearSelection();
}

bool PsmSelectionPresent() { return ReliefFileExists(kToolSelectionFile) && FileSizeOf(kToolSelectionFile) >= 13; }

}  // namespace

std::string SweepTypeCaption(i16 type) {
    // Any value other than 1 or 2 gets the caption of type 0.
    const i16 n = type == 1 ? kMsgSweepType1 : type == 2 ? kMsgSweepType2 : kMsgSweepType0;
    return MessageText(n, -29);
}

void ProfileSweepTool(u8 isNew) {
    if (isNew != 0) {
        if (!CheckReliefPresent()) return;
        SelectToolContours(kProfileSweepCommand);
        if (!PsmSelectionPresent()) return;
        DrawSelectionRed();
    } else if (!PsmSelectionPresent()) {
        return;
    }
    TSweepParams p;
    const TContourKinds kinds = ScanContourKinds(kToolSelectionFile, 0);
    // Without a positive link there is no stored object to read, so even a re-edit then starts
    // from the default parameters.
    const i32 object = kinds.link > 0 ? kinds.link : 0;
    if (isNew != 0 || object == 0) {
        p = TSweepParams{};
        ClearSelectionTag();
    } else {
        ReadStreckProps(object, p.profile, p.ends, p.type, p.base, p.mode);
        // Applying stores the name through ProjectRelativeName, so it has to be resolved to a
        // usable file name here.
        ResolveProjectFile(p.profile, 255);
    }
    TScreenWindow panel;
    OpenSidePanel(kPsmPanelRow, panel);
    EnsureProfileFile(p.profile, 255, panel, kPsmProfileKind);
    // Without the undo copy neither a preview nor the sweep may touch the
    // working relief: it could not be brought back.
    const bool undoTaken = !SaveUndoRelief();
    i16 result = 0;
    for (;;) {
        // Built anew on each pass, so the captions show the parameter that was just changed.
        TMenuList menu;
        PsmFillMenu(menu, p, isNew);
        RunSideMenu(menu);
        // A negative result counts as 0, which cancels. Cancel and a permitted apply are the two
        // ways out of the loop.
        result = menu.Result < 0 ? 0 : menu.Result;
        if (result == 0) break;
        if (result == kSweepEntryProfile) {
            ChooseProfileFile(p.profile, 255, panel, kPsmProfileKind);
        } else if (result == kSweepEntryEnds) {
            p.ends = p.ends ? 0 : 1;
        } else if (result == kSweepEntryType) {
            p.type = NextSweepType(p.type);
        } else if (result == kSweepEntryBase) {
            InputReliefHeight(kPsmInputRow, MessageText(kMsgSweepBase, -39), p.base);
        } else if (result == kSweepEntryMode) {
            CombineModeMenu(0, p.mode);
        } else if (result == kSweepEntryPreview || result == kSweepEntryApply) {
            // Preview and apply share these two checks. A failed one returns to the menu with the
            // parameters kept.
            if (p.profile.empty()) {
                ShowInfo(MessageText(kMsgSweepNoProfile, -39));
                continue;
            }
            if (!undoTaken) {
                ShowError(MessageText(kMsgReliefWriteFailed, -39));
                continue;
            }
            // Apply leaves before the relief is cleared; its sweep waits until the undo copy is
            // back.
            if (result == kSweepEntryApply) break;
            if (CombineModeInactive(p.mode)) ShowInfo(MessageText(kMsgSweepInactive, -39));
            // Each preview starts from a cleared relief, so earlier previews do not add up. An
            // inactive combine mode only brings a message, and the preview still runs.
            ZeroWorkRelief();
            SweepProfileCommand(p.profile, p.type, p.ends, p.mode, p.base, 1, 0);
            RedrawDefault();
            DrawSelectionRed();
        }
    }
    CloseScreenWindow(panel);
    // Takes the previews out again, on cancel as well as on apply. If the undo copy failed,
    // previews were refused and there is nothing to bring back.
    if (undoTaken) RestoreUndoRelief();
    DeleteProjectCopy(isNew, result, p.profile);
    const bool applied = result == kSweepEntryApply;
    if (applied) {
        // Only a new object is swept here. For a re-edited one the relief stays as restored and
        // just the properties are rewritten.
        if (isNew != 0) {
            SweepProfileCommand(p.profile, p.type, p.ends, p.mode, p.base, 1, 0);
            ConvertPenUpMoves(kToolSelectionFile, 0);
            RedrawDefault();
        }
        // Shortened only after the sweep, which still opens the profile under its resolved name.
        ProjectRelativeName(p.profile, 255);
        WriteStreckProps(kToolSelectionFile, p.profile, p.ends, p.mode, p.base, p.type);
    }
    if (isNew != 0) {
        // A cancelled new selection is not dropped: its contours go to VekArZw.TMP in another
        // colour. An applied one already carries its properties when it is appended to the object
        // layer.
        if (applied) PsmStoreSelection(ReliefObjectLayerFile, kPsmAppliedColour);
        else PsmStoreSelection("VekArZw.TMP", kPsmCancelledColour);
        WarnHeightRangeLimit();
    } else {
        // A re-edited object's contours are only redrawn and deselected; they are not appended to
        // a layer file a second time.
        DrawSelection();
        ClearSelection();
    }
}

void ProfileSweepCommand() { ProfileSweepTool(1); }

}  // namespace quor
