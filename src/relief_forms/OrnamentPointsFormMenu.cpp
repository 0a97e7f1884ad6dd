/*
 * Runs the point pattern tool and reapplies its stored objects. ReliefToolPointPattern loops over
 * a side menu that edits one TMpiValues; its apply either hands over to PlacePointForms, which
 * stamps and stores one object per entered point, or rewrites the line of the object being
 * re-edited. ReapplyPointPatternObject works from the stored line without a menu. Each computation
 * goes through ComputePointForm, which reads the profile from SPVERL.TMP, so the profile has to be
 * copied there first. The relief is saved before the menu and restored after it, so a preview does
 * not stay in it.
 */
#include "relief_forms/OrnamentPointsFormMenu.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "drawing/RedrawCommands.h"
#include "drawing/Selection.h"
#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/base/RealText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/ViewCursor.h"
#include "relief/ProfileFileDialog.h"
#include "relief/ProjectNames.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefLayers.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "relief/ReliefToolKit.h"
#include "relief/ReliefToolMenus.h"
#include "relief_forms/FormProfilePanel.h"
#include "relief_forms/OrnamentPointsForm.h"
#include "relief_forms/PointPatternForms.h"
#include "relief_tools/PatternToolMenu.h"
#include "relief_tools/ReliefObjectTable.h"
#include "relief_tools/ReliefRebuildCommands.h"
#include "relief_tools/ReliefToolPatternMenu.h"
#include "toolpath/PropertyContours.h"
#include "toolpath/ReliefObjectProps.h"
#include "ui/Frames.h"
#include "ui/InputLine.h"
#include "ui/MenuLists.h"
#include "ui/PointInput.h"
#include "ui/PromptStrip.h"
#include "ui/ScreenWindows.h"
#include "ui/Steppers.h"

namespace quor {

namespace {

constexpr i32 kMpiNameLength = 255;
constexpr i16 kMpiStepperRow = 6, kMpiBaseRow = 12, kMpiAppliedColour = 13, kMpiMenuRow = 160;
constexpr i16 kMpiPickerTop = 47, kMpiPickerBottom = 157, kMpiPickerInsetX = 25, kMpiPickerInsetY = 4;

// The values of the running tool.
struct TMpiValues {
    i32 form = 1;
    f32 size = kPointFormSizeDefault, base = 0;
    TCombineMode mode = cmAdd;
    // Kept apart for the two families, so switching from an outline form to a stroke form and back
    // does not lose the profile already chosen.
    std::string outline, stroke;
};

// The profile the form uses (empty for forms 1 to 5).
const std::string& MpiProfile(const TMpiValues& v) {
    // Static because a reference is returned: the empty string has to outlive the call.
    static const std::string none;
    switch (PointFormProfileOf(v.form)) {
    case TPointFormProfile::Outline: return v.outline;
    case TPointFormProfile::Stroke: return v.stroke;
    default: return none;
    }
}

// The check of a preview or the apply: the form's profile chosen and there.
bool MpiProfileReady(const TMpiValues& v) {
    if (PointFormProfileOf(v.form) == TPointFormProfile::None) return true;
    const std::string& name = MpiProfile(v);
    if (!name.empty() && FileExistsWild(name)) return true;
    ShowInfo(MessageText(kMsgFormNoProfile, -39));
    return false;
}

// The profile copied to the work copy the forms read.
void MpiTakeProfile(const std::string& name) {
    // An empty name copies nothing and leaves SPVERL.TMP with its former contents; forms 1 to 5 do
    // not read it.
    if (!name.empty()) TransferVectorFile(name, kPointFormProfileFile, kTransferReplace, -1);
}

// The entries stand in the order of the kPointEntry numbers that ReliefToolPointPattern compares
// the menu's result with, so both must change together. The profile is greyed for forms without
// one, the preview for a new object, which has no point yet.
void MpiFillMenu(TMenuList& menu, const TMpiValues& v, u8 isNew) {
    std::string modeCaption, modeIcon;
    CombineModeCaption(v.mode, modeCaption);
    CombineModeIcon(v.mode, modeIcon);
    const bool profiled = PointFormProfileOf(v.form) != TPointFormProfile::None;
    const struct {
        std::string caption, icon;
        i16 state;
    } entries[] = {
        {MessageText(kMsgOrnamentFormList, -29) + ":#" + std::to_string(v.form), "Parameter", kEntryNormal},
        {MessageText(1951, -29), "1_VTRSVERLAUF32", profiled ? kEntryPlain : kEntryGreyed},
        {MessageText(kMsgOrnamentSize, -29) + " " + FormatReal(0, 3, v.size), "ProjER", kEntryNormal},
        {MessageText(1969, -29) + ":" + FormatReal(0, 3, v.base), "1_VTRGRUNDH32", kEntryNormal},
        {MessageText(kMsgToolCombineMode, -29) + ":" + modeCaption, modeIcon, kEntrySecond},
        {MessageText(kMsgToolPreview, -29), "1_VTRANSICHT32", isNew ? kEntryGreyed : kEntryPlain},
        {MessageText(isNew ? kMsgToolApplyNew : kMsgToolApplyAgain, -29), "1_MUSTPUNKT32", kEntryApply},
    };
    for (std::size_t k = 0; k < std::size(entries); ++k) {
        menu.Captions[k] = entries[k].caption;
        menu.Keywords[k] = entries[k].icon;
        menu.States[k] = entries[k].state;
    }
    menu.Title = MessageText(kMsgOrnamentTitle, -39);
}

// The profile panel for the form: closed for forms 1 to 5, else opened once
// and showing the family's profile (an empty face without one).
void MpiShowPanel(const TMpiValues& v, TScreenWindow& panel, bool& open) {
    if (PointFormProfileOf(v.form) == TPointFormProfile::None) {
        if (open) CloseScreenWindow(panel);
        open = false;
        return;
    }
    if (!open) OpenSidePanel(kProfilePanelRow, panel);
    open = true;
    const std::string& name = MpiProfile(v);
    if (name.empty()) DrawGradientButton(panel.left, panel.top, panel.right, " ", panel.bottom);
    else DrawProfilePreview(name, panel);
}

// Both records of a stored object lie at the same place, so the first is enough. An unreadable or
// empty selection gives 0, 0.
void MpiStoredPoint(f32& x, f32& y) {
    std::vector<TVectorRecord> records;
    x = y = 0;
    if (!ReadRecordFile(kObjectSelectionFile, records) || records.empty()) return;
    x = records.front().x;
    y = records.front().y;
}

// Stores the point as an object: its two records, its line (the next free
// number, the layer committed) and the records in the relief's objects.
bool MpiStorePoint(f32 x, f32 y, const TMpiValues& v, const std::string& name) {
    const TVectorRecord point[2] = {MakeRecord(11, x, y, 0.0f), MakeRecord(10, x, y, 0.0f)};
    // Each step runs only if the one before it succeeded, so a point whose line could not be
    // written does not reach the relief's objects. The selection is cleared either way, ready for
    // the next point.
    bool stored = WriteRecordFile(kObjectSelectionFile, point, 2) &&
                  WriteOrnpktProps(kObjectSelectionFile, i16(v.form), v.mode, v.size, name, v.base);
    if (stored) stored = TransferVectorFile(kObjectSelectionFile, ReliefObjectsFile(), kTransferDraw, kMpiAppliedColour);
    ClearSelection();
    return stored;
}

}  // namespace

void FormListMenu(i32& form) {
    TFormPicker p;
    p.last = kPatternFormCount;
    p.top = kMpiPickerTop;
    p.bottom = kMpiPickerBottom;
    p.insetX = kMpiPickerInsetX;
    p.insetY = kMpiPickerInsetY;
    p.title = MessageText(kMsgOrnamentChoice, -39);
    p.next = MessageText(kMsgOrnamentNext, -39);
    p.previous = MessageText(kMsgOrnamentPrevious, -39);
    p.take = MessageText(kMsgOrnamentTake, -39);
    p.picture = PointFormPicture;
    ChooseFormByPicture(form, p);
}

// Takes points until the input ends with a button code other than 2. The profile is copied once,
// under its full name, since every point uses the same one; the objects store the project-relative
// name.
void PlacePointForms(i32 form, const std::string& profile, TCombineMode mode, f32 baseHeight, f32 size) {
    MpiTakeProfile(profile);
    TMpiValues v;
    v.form = form;
    v.mode = mode;
    v.base = baseHeight;
    v.size = size;
    std::string stored = profile;
    if (!stored.empty()) ProjectRelativeName(stored, kMpiNameLength);
    for (;;) {
        ShowPrompt(MessageText(kMsgOrnamentPrompt, -39));
        ShortStr text;
        // Cleared for each point: the code of the previous point would otherwise end the loop
        // below after one pass.
        ButtonCode = 0;
        do {
            EditInputLine(text);
        } while (ButtonCode == 0);
        if (ButtonCode != 2) break;
        // The cursor's position is the fallback. Typed text replaces it only when the parser
        // counts exactly two values and both are finite.
        f32 x = CursorRec.x, y = CursorRec.y;
        if (text.Length() > 0) {
            TParsedPoints parsed{};
            i16 count = 0;
            ParseCoordinates(text.Str(), parsed, 2, count);
            const f32 px = parsed.p[0].x, py = parsed.p[0].y;
            if (count == 2 && std::isfinite(px) && std::isfinite(py)) {
                x = px;
                y = py;
            }
        }
        // ComputePointForm returns without writing when it refuses its values; the previous
        // point's layer would then pass for this one's.
        EraseIfExists(WorkDir + kReliefLayerFile);
        ComputePointForm(form, x, y, mode, size, baseHeight, 1);
        // A stamping the user stopped is no object: the next rebuild must
        // not add it.
        if (CamError == 1) {
            EraseIfExists(WorkDir + kReliefLayerFile);
            RedrawDefault();
            break;
        }
        MpiStorePoint(x, y, v, stored);
        RedrawDefault();
        // Keeps the press that set this point from setting the next one as well.
        WaitMouseRelease();
    }
    ShowPrompt("");
}

void ReapplyPointPatternObject(i32 n) {
    f32 size = 0, base = 0;
    i16 form = 1;
    TCombineMode mode = cmAdd;
    std::string name;
    ReadOrnpktProps(n, size, form, mode, name, base);
    if (CombineModeInactive(mode)) return;
    // Tried before the profile is looked for, so an object with a fitting layer can be reapplied
    // even if its profile file is gone. A result of 0 falls through to the full computation.
    if (CachedLayerFits(n) && ReapplyObjectLayer(n, mode) != 0) return;
    if (!name.empty()) {
        ResolveProjectFile(name, kMpiNameLength);
        // Stops here rather than going on with the profile that another object left in SPVERL.TMP.
        if (!FileExistsWild(name)) {
            ReportMissingFile(name);
            return;
        }
        MpiTakeProfile(name);
    }
    f32 x = 0, y = 0;
    MpiStoredPoint(x, y);
    // Leaves no other object's layer behind for CommitReliefBackup in case ComputePointForm
    // refuses the stored values.
    EraseIfExists(WorkDir + kReliefLayerFile);
    ComputePointForm(form, x, y, mode, size, base, 0);
    CommitReliefBackup(n);
}

// A flag other than 0 starts new points and needs a relief; flag 0 re-edits the selected object
// and returns at once unless the selection holds point contours and no other kind. Result 0 leaves
// the menu without applying. The apply entry leaves it only when the form's profile is there,
// otherwise the menu comes back.
void ReliefToolPointPattern(u8 flag) {
    const u8 isNew = flag != 0 ? 1 : 0;
    if (isNew && !CheckReliefPresent()) return;
    TMenuList menu;
    InitSideMenu(menu);
    menu.Y = i16(ViewTop + kMpiMenuRow);
    const TContourKinds kinds = ScanContourKinds(kObjectSelectionFile, 0);
    if (!isNew && kinds.flags != kContourPoint) return;
    TMpiValues v;
    // Without a link number there is no stored line to read, so a re-edit then begins with the
    // defaults too.
    if (isNew || kinds.link < 1) {
        ClearSelectionTag();
    } else {
        i16 form = 1;
        std::string name;
        ReadOrnpktProps(kinds.link, v.size, form, v.mode, name, v.base);
        // A stored number that names no form shows the first.
        v.form = form >= 1 && form <= kPatternFormCount ? form : 1;
        if (!name.empty()) ResolveProjectFile(name, kMpiNameLength);
        // The line holds a single profile name; the form decides which family it belongs to.
        if (PointFormProfileOf(v.form) == TPointFormProfile::Outline) v.outline = name;
        else if (PointFormProfileOf(v.form) == TPointFormProfile::Stroke) v.stroke = name;
    }
    // A layer an earlier run left is no layer of this object.
    EraseIfExists(WorkDir + kReliefLayerFile);
    // SaveUndoRelief returns true on failure, hence the negation. Without the saved copy a preview
    // is refused and the apply block below is not entered, since the relief could not be brought
    // back.
    const bool undoTaken = !SaveUndoRelief();
    TScreenWindow panel{};
    bool panelOpen = false;
    i16 r = 0;
    for (;;) {
        MpiShowPanel(v, panel, panelOpen);
        MpiFillMenu(menu, v, isNew);
        menu.Result = 1;
        RunSideMenu(menu);
        r = menu.Result;
        if (r == 0) break;
        if (r < 1 || r > kPointEntryApply) continue;
        if (r == kPointEntryForm) {
            FormListMenu(v.form);
        } else if (r == kPointEntryProfile) {
            const TPointFormProfile family = PointFormProfileOf(v.form);
            if (family == TPointFormProfile::Outline) ChooseProfileFile(v.outline, kMpiNameLength, panel, 0);
            else if (family == TPointFormProfile::Stroke) ChooseProfileFile(v.stroke, kMpiNameLength, panel, 1);
        } else if (r == kPointEntrySize) {
            f32 s = v.size;
            u8 result = 0;
            StepperDialog(MessageText(kMsgOrnamentSize, -39), kMpiStepperRow, s, kPatternFormMinSize, kPointFormSizeMax,
                          0.1f, result);
            // Result code 3 keeps the old size; anything else finite is brought into the limits,
            // so 250 becomes 100.
            if (result != 3 && std::isfinite(s)) v.size = std::clamp(s, kPatternFormMinSize, kPointFormSizeMax);
        } else if (r == kPointEntryBase) {
            InputReliefHeight(kMpiBaseRow, MessageText(1969, -39), v.base);
        } else if (r == kPointEntryMode) {
            CombineModeMenu(0, v.mode);
        } else if (r == kPointEntryPreview) {
            // A preview computes the values as they stand; the object's
            // line changes only with the apply.
            if (isNew || !MpiProfileReady(v)) continue;
            if (!undoTaken) {
                ShowError(MessageText(kMsgReliefWriteFailed, -39));
                continue;
            }
            if (CombineModeInactive(v.mode)) ShowInfo(MessageText(kMsgToolInactivePreview, -39));
            // The preview changes the work relief itself; the copy taken before the menu brings it
            // back when the menu ends.
            ZeroWorkRelief();
            MpiTakeProfile(MpiProfile(v));
            f32 x = 0, y = 0;
            MpiStoredPoint(x, y);
            ComputePointForm(v.form, x, y, v.mode, v.size, v.base, 1);
            // The layer holds values that may never be applied, so it must not be left as the
            // object's layer.
            EraseIfExists(WorkDir + kReliefLayerFile);
            RedrawDefault();
        } else if (MpiProfileReady(v)) {
            break;  // apply
        }
    }
    if (panelOpen) CloseScreenWindow(panel);
    // Done after a cancel and an apply alike, and before the stamping: restoring later would wipe
    // out the new points.
    if (undoTaken) RestoreUndoRelief();
    if (r == kPointEntryApply && undoTaken) {
        std::string name = MpiProfile(v);
        if (isNew) {
            // Passes the full name, because PlacePointForms copies the file before it shortens the
            // name for storage.
            PlacePointForms(v.form, name, v.mode, v.base, v.size);
            RedrawDefault();
        } else {
            if (!name.empty()) ProjectRelativeName(name, kMpiNameLength);
            // The object's layer is computed anew by the next rebuild.
            EraseIfExists(WorkDir + kReliefLayerFile);
            WriteOrnpktProps(kObjectSelectionFile, i16(v.form), v.mode, v.size, name, v.base);
        }
        WarnHeightRangeLimit();
    }
    if (!isNew) {
        RedrawDefault();
        DrawSelection();
        ClearSelection();
    }
}

}  // namespace quor
