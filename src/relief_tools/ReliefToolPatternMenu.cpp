/*
 * Drives every relief modelling tool through one session, with the tool supplying only settings
 * and callbacks in its descriptor. RunReliefTool gathers the input and values, loops over the side
 * menu, and then stores the object or gives its contours back. ReapplyReliefTool rebuilds a stored
 * object without a menu. Both compute through ComputeReliefToolLayer and share the layer file in
 * WorkDir, which is erased wherever it could be mistaken for another object's layer. A new object
 * is merged into the relief here, while a re-edit stores its values and leaves the merging to a
 * rebuild.
 */
#include "relief_tools/ReliefToolPatternMenu.h"

#include "drawing/RedrawCommands.h"
#include "drawing/Selection.h"
#include "drawing/SelectionState.h"
#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/base/RealText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/ScreenState.h"
#include "relief/ProjectNames.h"
#include "relief/ProjectProfilePanel.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "relief/ReliefToolKit.h"
#include "relief/ReliefToolMenus.h"
#include "relief_tools/ReliefObjectTable.h"
#include "relief_tools/ReliefRebuildCommands.h"
#include "platform/PascalFile.h"
#include "ui/MenuLists.h"
#include "ui/ScreenWindows.h"

namespace quor {

namespace {

// The default state is kEntrySecond (258), not kEntryNormal (257).
constexpr i16 kRtpStateNormal = kEntrySecond, kRtpStateApply = kEntryApply;
constexpr i16 kRtpAppliedColour = 13, kRtpPoolColour = 11;
constexpr i16 kRtpHeightRow = 2;
constexpr const char* kRtpBaseHeightIcon = "1_VTRGRUNDH32";
constexpr const char* kRtpPreviewIcon = "1_VTRANSICHT32";

std::string RtpLayerBackup() { return WorkDir + kReliefLayerFile; }

// The profile panel while a tool's menu runs.
TScreenWindow RtpOpenPanel{};

// The profile name of a tool with a profile file (the texts grown to hold
// it); null for the others.
std::string* RtpProfile(const TReliefToolDescriptor& tool, TReliefToolValues& v) {
    // The pointer leads into v.texts and dies when that vector grows, so callers fetch it again
    // instead of keeping it. With profileText 2 and one text present, the vector grows to three.
    if (tool.profileText < 0) return nullptr;
    if (v.texts.size() <= std::size_t(tool.profileText)) v.texts.resize(std::size_t(tool.profileText) + 1);
    return &v.texts[std::size_t(tool.profileText)];
}

// Opens or closes the profile panel as the values ask.
void RtpShowPanel(bool shown, TScreenWindow& panel, bool& panelOpen) {
    // Asking for the state the panel already has does nothing, so this may be called on every menu
    // pass and again when the tool ends.
    if (shown == panelOpen) return;
    if (shown) {
        OpenSidePanel(kProfilePanelRow, panel);
        RtpOpenPanel = panel;
    } else {
        CloseScreenWindow(panel);
        // Cleared so that ReliefToolProfilePanel reports equal edges once the panel is gone.
        RtpOpenPanel = TScreenWindow{};
    }
    panelOpen = shown;
}

// k counts from 0. An edit callback takes the whole input over; without one, an entry with a
// negative number has nothing to edit. A number the tool has not set yet starts at 0.
void RtpEditNumber(const TReliefToolDescriptor& tool, TReliefToolValues& v, i32 k) {
    const TReliefParamEntry& e = tool.entries[std::size_t(k)];
    if (e.edit) {
        e.edit(v, k);
        return;
    }
    if (e.number < 0) return;
    if (std::size_t(e.number) >= v.numbers.size()) v.numbers.resize(std::size_t(e.number) + 1, 0.0f);
    InputReliefHeight(kRtpHeightRow, MessageText(e.caption, -39), v.numbers[std::size_t(e.number)]);
}

}  // namespace

// computeLayerFlag wins over computeLayer when a tool has both, and neither runs if OpenLayer left
// CamError set. CloseLayer and the closed callback run in every case, so closed must expect a
// failed or stopped computation.
void ComputeReliefToolLayer(const TReliefToolDescriptor& tool, const TReliefToolValues& values, TCombineMode mode,
                            i32 backup, u8 interactive) {
    TReliefRaster layer;
    i32 rowIndex = 0;
    OpenLayer(layer, rowIndex);
    if (CamError == 0 && tool.computeLayerFlag) tool.computeLayerFlag(values, layer, rowIndex, interactive);
    else if (CamError == 0 && tool.computeLayer) tool.computeLayer(values, layer, rowIndex);
    CloseLayer(layer, backup, mode);
    if (tool.closed) tool.closed(values);
}

// The order here must stay that of ReliefToolMenuEntries, because RunReliefTool pairs captions and
// states by index. Any optional entry needs the same condition in both.
std::vector<i16> ReliefToolMenuStates(const TReliefToolDescriptor& tool, const TReliefToolValues& values) {
    std::vector<i16> out;
    for (const TReliefParamEntry& e : tool.entries) {
        const i16 state = e.stateOf ? e.stateOf(values) : e.state;
        out.push_back(state != 0 ? state : kRtpStateNormal);
    }
    if (!tool.noModeEntry) out.push_back(kRtpStateNormal);
    if (tool.preview) out.push_back(kRtpStateNormal);
    out.push_back(kRtpStateApply);
    return out;
}

std::vector<TReliefToolMenuEntry> ReliefToolMenuEntries(const TReliefToolDescriptor& tool,
                                                        const TReliefToolValues& values, u8 flag) {
    std::vector<TReliefToolMenuEntry> out;
    for (const TReliefParamEntry& e : tool.entries) {
        // An entry without a text shows its choice's caption alone.
        std::string caption = e.caption > 0 ? MessageText(e.caption, -29) : std::string();
        // A choice's text takes precedence over the number. An index beyond the stored numbers
        // leaves the caption without a value.
        if (e.shown) caption += (caption.empty() ? "" : " ") + e.shown(values);
        else if (e.number >= 0 && std::size_t(e.number) < values.numbers.size())
            caption += " " + FormatReal(0, 3, values.numbers[std::size_t(e.number)]);
        // Only an empty fixed icon falls back to the base height icon; an empty name from iconOf
        // is passed on as it is.
        out.push_back({caption, e.iconOf ? e.iconOf(values) : std::string(*e.icon ? e.icon : kRtpBaseHeightIcon)});
    }
    if (!tool.noModeEntry) {
        std::string modeCaption, modeIcon;
        CombineModeCaption(values.mode, modeCaption);
        CombineModeIcon(values.mode, modeIcon);
        out.push_back({MessageText(kMsgToolCombineMode, -29) + ":" + modeCaption, modeIcon});
    }
    if (tool.preview) out.push_back({MessageText(kMsgToolPreview, -29), kRtpPreviewIcon});
    out.push_back({MessageText(flag ? kMsgToolApplyNew : kMsgToolApplyAgain, -29), tool.applyIcon});
    return out;
}

// The early returns for a new object come before the panel is opened and the undo copy taken, so
// they leave nothing to undo. Past them, each path runs through the common ending, which closes
// the panel, settles the profile copy and clears the selection.
void RunReliefTool(const TReliefToolDescriptor& tool, u8 flag) {
    TReliefToolValues v;
    if (tool.defaults) tool.defaults(v);
    // A layer an earlier run left (cancelled after a preview) is no layer of
    // this run's object.
    EraseIfExists(RtpLayerBackup());
    if (flag != 0) {
        if (!CheckReliefPresent()) return;
        if (!tool.pointObject) {
            SelectToolContours(tool.command);
            if (!SelectionPresent) return;
            DrawSelectionRed();
        }
    }
    TMenuList menu;
    InitSideMenu(menu);
    menu.Y = i16(ViewTop + tool.menuRowOffset);
    // A new point object has no input contours to scan.
    const bool noInput = tool.pointObject && flag != 0;
    const TContourKinds kinds = noInput ? TContourKinds{} : ScanContourKinds(kObjectSelectionFile, tool.kindsMode);
    // -1 means undecided, 0 cancelled or refused, and above 0 applied; the ending relies on this
    // sign.
    i16 r = -1;
    bool written = false;
    // The flags must be equal, not merely include the required ones: closed contours mixed with
    // another kind are refused too.
    if (tool.requiredKinds != 0 && kinds.flags != tool.requiredKinds && !noInput) {
        if (tool.kindsMessage > 0 && tool.kindsAsInfo) ShowInfo(MessageText(tool.kindsMessage, -39));
        else if (tool.kindsMessage > 0) ShowError(MessageText(tool.kindsMessage, -39));
        r = 0;
    } else if (!noInput) {
        // Stored values are read only in a re-edit whose contours link to an object; otherwise the
        // defaults stand.
        if (kinds.link < 1 || flag != 0) ClearSelectionTag();
        else if (tool.read) tool.read(kinds.link, v);
    }
    TScreenWindow panel{};
    bool panelOpen = false;
    // The project copy of a profile the run made is settled once, after the
    // menu or when the menu is never reached.
    bool profileOwned = false;
    if (r == -1 && RtpProfile(tool, v) != nullptr) {
        profileOwned = true;
        std::string& name = *RtpProfile(tool, v);
        if (flag == 0) ResolveProjectFile(name, 255);
        RtpShowPanel(true, panel, panelOpen);
        EnsureProfileFile(name, 255, panel, tool.profileKind);
    }
    // begin is not called once the input is refused. When it returns false, end is not called
    // either.
    if (r != -1 || (tool.begin && !tool.begin(v, flag))) {
        r = 0;
    } else {
        // Without the undo copy neither a preview nor the tool may touch the
        // working relief: it could not be brought back.
        const bool undoTaken = !SaveUndoRelief();
        // ROSICH.TMR holds the layer of the values as they stand.
        bool layerFresh = false;
        const i16 entries = i16(tool.entries.size());
        // Menu results count from 1. Three parameters with mode and preview give mode 4, preview
        // 5, apply 6; without the mode entry preview is 4 and apply 5; without the preview the
        // apply is 5.
        const i16 modeEntry = tool.noModeEntry ? i16(-1) : i16(entries + 1);
        const i16 afterMode = i16(entries + (tool.noModeEntry ? 1 : 2));
        const i16 previewEntry = tool.preview ? afterMode : i16(-1);
        const i16 applyEntry = tool.preview ? i16(afterMode + 1) : afterMode;
        for (;;) {
            if (tool.panelShown) RtpShowPanel(tool.panelShown(v), panel, panelOpen);
            if (tool.beforeMenu) tool.beforeMenu(v);
            // Built anew on each pass, since captions, icons and states can follow the values just
            // edited.
            const std::vector<TReliefToolMenuEntry> shown = ReliefToolMenuEntries(tool, v, flag);
            const std::vector<i16> states = ReliefToolMenuStates(tool, v);
            for (std::size_t k = 0; k < shown.size() && k < std::size_t(kMenuListEntries); ++k) {
                menu.Captions[k] = shown[k].caption;
                menu.Keywords[k] = shown[k].icon;
                menu.States[k] = states[k];
            }
            menu.Title = tool.titleOf ? tool.titleOf(v) : MessageText(tool.title, -39);
            menu.Result = 1;
            RunSideMenu(menu);
            r = menu.Result;
            if (r == 0) {
                if (tool.confirmCancel && !tool.confirmCancel(v)) continue;
                break;
            }
            if (r < 0 || r > applyEntry) continue;
            if (r <= entries) {
                RtpEditNumber(tool, v, r - 1);
                layerFresh = false;
            } else if (r == modeEntry) {
                // The mode does not touch layerFresh: the layer file holds the tool's own heights,
                // and the mode is applied when they are merged.
                CombineModeMenu(tool.combineExtras, v.mode);
            } else if (tool.ready && !tool.ready(v)) {
                continue;
            } else if (const i16 answer = r == applyEntry && tool.confirmApply ? tool.confirmApply(v) : kApplyGo;
                       answer != kApplyGo) {
                if (answer == kApplyLeave) {
                    // r still holds the apply entry's number here and would otherwise count as
                    // applied.
                    r = 0;
                    break;
                }
                continue;
            } else if (!undoTaken) {
                ShowError(MessageText(kMsgReliefWriteFailed, -39));
            } else if (r == previewEntry) {
                if (CombineModeInactive(v.mode)) ShowInfo(MessageText(kMsgToolInactivePreview, -39));
                // Each preview starts from the undo copy or a flat relief, so successive previews
                // do not pile up.
                if (tool.previewOnRelief) CopyReliefFile(kReliefToolUndoFile, CurrentReliefFile);
                else ZeroWorkRelief();
                if (tool.previewBase) tool.previewBase(v);
                const TCombineMode mode =
                    tool.previewMode == kPreviewWithChosenMode ? v.mode : TCombineMode(tool.previewMode);
                ComputeReliefToolLayer(tool, v, mode, 0);
                // A stopped computation may leave an incomplete file, so the file's existence
                // alone does not make it fresh.
                layerFresh = CamError == 0 && sys::FileExists(RtpLayerBackup());
                RedrawDefault();
                DrawSelectionRed();
                if (tool.previewShown) tool.previewShown(v);
            } else {
                break;  // apply
            }
        }
        // Runs before the object is written, so a point object can still put its contour into the
        // selection file.
        if (tool.end) tool.end(v, flag, r);
        RtpShowPanel(false, panel, panelOpen);
        if (profileOwned) {
            profileOwned = false;
            DeleteProjectCopy(flag, r, *RtpProfile(tool, v));
        }
        // Needed for the apply as well as the cancel: the final layer must merge onto the relief
        // from before the tool, not onto a preview.
        if (undoTaken) RestoreUndoRelief();
        if (r > 0) {
            if (flag != 0) {
                // A layer left by a preview with other values must not be
                // kept as this object's when the computation stops early.
                EraseIfExists(RtpLayerBackup());
                ComputeReliefToolLayer(tool, v, v.mode, 0);
                RedrawDefault();
                ConvertPenUpMoves(kObjectSelectionFile, 1);
            } else if (!layerFresh) {
                // The last preview used other values (or none ran): the
                // object's cache is dropped and the next rebuild computes it.
                EraseIfExists(RtpLayerBackup());
            }
            // The stored name is relative to the project folder.
            if (std::string* name = RtpProfile(tool, v)) ProjectRelativeName(*name, 255);
            written = tool.write && tool.write(kObjectSelectionFile, v);
        }
    }
    if (profileOwned) {
        // The tool never reached its menu.
        RtpShowPanel(false, panel, panelOpen);
        // Result 0 settles the copy as a cancelled run does.
        DeleteProjectCopy(flag, 0, *RtpProfile(tool, v));
    }
    if (flag != 0) {
        // An apply whose write was refused ends like a cancel: the layer is erased and picked
        // contours go back to the pool.
        if (r > 0 && written) {
            TransferVectorFile(kObjectSelectionFile, ReliefObjectsFile(), kTransferDraw, kRtpAppliedColour);
        } else {
            EraseIfExists(RtpLayerBackup());
            if (!tool.pointObject)
                TransferVectorFile(kObjectSelectionFile, kContourPoolFile, kTransferDraw, kRtpPoolColour);
        }
        WarnHeightRangeLimit();
    } else {
        if (r <= 0) EraseIfExists(RtpLayerBackup());
        DrawSelection();
    }
    ClearSelection();
}

const TScreenWindow& ReliefToolProfilePanel() { return RtpOpenPanel; }

// Defaults are set before the read so that values the object does not store are still defined. An
// inactive mode ends the work before any file is touched.
void ReapplyReliefTool(const TReliefToolDescriptor& tool, i32 n) {
    TReliefToolValues v;
    if (tool.defaults) tool.defaults(v);
    if (tool.read) tool.read(n, v);
    if (CombineModeInactive(v.mode)) return;
    // The cached layer is tried first; a result of 0 from ReapplyObjectLayer falls through to a
    // full computation.
    if (CachedLayerFits(n) && ReapplyObjectLayer(n, v.mode) != 0) return;
    if (std::string* name = RtpProfile(tool, v)) ResolveProjectFile(*name, 255);
    if (tool.prepareReapply && !tool.prepareReapply(v)) return;
    // Without this, a computation that writes no layer would let another object's layer be
    // committed as the backup of n.
    EraseIfExists(RtpLayerBackup());
    // Backup 0 makes CloseLayer write the layer file, which CommitReliefBackup needs next; the
    // last 0 tells the tool that no menu is running.
    ComputeReliefToolLayer(tool, v, v.mode, 0, 0);
    CommitReliefBackup(n);
}

}  // namespace quor
