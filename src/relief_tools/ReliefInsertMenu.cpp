/*
 * Lets the user place a relief over the drawing and stores the result as an object with a
 * placement frame. The entry functions fill one TReliefInsertState, prepare a work copy of the
 * form and hand both to ReliefInsertTool, which runs the side menu and then applies or drops the
 * placement. The menu steps change that shared state in place while its outline stands on the
 * screen in XOR, so a step that moves, turns or reshapes it draws once before the change and once
 * after. The end state carries the outcome back: 2 applies, 3 cancels.
 */
#include "relief_tools/ReliefInsertMenu.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <numbers>

#include "cycles/SnapInputCommands.h"
#include "drawing/RedrawCommands.h"
#include "drawing/Selection.h"
#include "foundation/base/CamState.h"
#include "foundation/base/DisplayText.h"
#include "foundation/base/RealText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "relief/PicturesToRelief.h"
#include "relief/PicturesToReliefCommands.h"
#include "relief/PointMarkerDisplay.h"
#include "relief/ProjectNames.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "relief/ReliefToolKit.h"
#include "relief/ReliefToolMenus.h"
#include "relief_tools/ReliefRasterInsertPanel.h"
#include "relief_tools/ReliefRebuildCommands.h"
#include "toolpath/PropertyContours.h"
#include "ui/InputLine.h"
#include "ui/MenuLists.h"
#include "ui/ParamDialog.h"
#include "ui/PointInput.h"
#include "ui/PromptStrip.h"
#include "ui/ScreenWindows.h"
#include "ui/Steppers.h"

namespace quor {

std::string ZReferenceCaption(i16 reference) {
    return reference >= 1 && reference <= 3 ? MessageText(i16(kMsgInsertZFirst + reference - 1), -39) : std::string();
}

const char* ZReferenceIcon(i16 reference) {
    static constexpr const char* kIcons[] = {"1_VTRRELZMIN32", "1_VTRRELZNUL32", "1_VTRRELZMAX32"};
    return reference >= 1 && reference <= 3 ? kIcons[reference - 1] : "1_VTRRELZNUL32";
}

namespace {

// The project-folder names' lookup of a stored form under the name the
// insert calls it by: the project copy, else the stored name, else empty.
constexpr auto& ResolveReliefFileName = ResolveProjectRelief;

// The state keeps its angle in radians while menu and stepper show degrees: dividing by this
// factor gives degrees, multiplying gives radians, so 90 becomes about 1.5708.
constexpr f64 kRimDegree = std::numbers::pi / 180.0;
constexpr i16 kRimPanelRow = 2, kRimHeightRow = 12, kRimMarkerColour = 12, kRimOutlineColour = 15,
              kRimSelectionColour = 274, kRimFrameColour = 13, kRimApplyState = 33;
constexpr i32 kRimNameMax = 255;

// The running tool's info panel and state (the rotation's preview reaches
// them).
TScreenWindow RimPanel;
// The stepper's preview callback receives nothing but the angle, so it finds the state here. The
// pointer refers to a variable of the calling entry function and must not outlive the menu, which
// resets it to null.
TReliefInsertState* RimState = nullptr;

std::string RimText(i16 n, std::size_t cut) { return MessageText(n, -39).substr(0, cut); }
std::string RimReal(f32 x) { return FormatReal(0, 3, x); }

void RimMarkerOff() { DrawMarker(0); }

void RimShowInfo(const TReliefInsertState& st) {
    ShowReliefFileInfo(RimPanel.left, RimPanel.top, RimPanel.right, RimPanel.bottom, st.formName, st.workName);
}


// A chosen form name that an object line could not hold.
bool RimNameRefused(const std::string& name) {
    if (name.find('"') == std::string::npos) return false;
    ShowError(MessageText(kMsgInsertQuotedName, -39));
    return true;
}

// The start of a new insert on the chosen form.
void RimRunNew(const std::string& form) {
    // The selection is emptied first because the tool later writes its frame and object there. The
    // preparation works on a second string, so formName keeps the user's choice.
    TReliefInsertState st;
    ResetInsertPlacement(st);
    ClearSelection();
    st.formName = form;
    std::string work = form;
    if (PrepareReliefWorkCopy(work, kRimNameMax)) {
        st.workName = work;
        ReliefInsertTool(st, 0);
    }
    EraseIfExists(kReliefWorkCopyFile);
    WarnHeightRangeLimit();
}

// The rotation stepper's preview: the outline at the stepped angle.
void RimRotatePreview(f32 degrees) {
    if (!RimState || !std::isfinite(degrees)) return;
    // Drawn at the old angle this erases the outline; changing the angle first would XOR a
    // different shape and leave both on the screen.
    DrawOutlineXor(*RimState);
    RimState->angle = f32(degrees * kRimDegree);
    DrawOutlineXor(*RimState);
}

// The re-apply's way to a form: the project folder's copy or the stored
// name; a missing or damaged one shows the missing-file line and asks for a
// replacement, which the object's line then names.
bool RimResolve(i32 n, TReliefInsertState& st) {
    std::string name = st.formName;
    ResolveReliefFileName(name, kRimNameMax);
    std::string extension;
    if (!name.empty()) {
        const std::size_t dot = name.find_last_of('.');
        extension = dot == std::string::npos ? std::string() : name.substr(dot);
        // Upper case makes the comparison below independent of how the name was written. The cast
        // to u8 is needed because toupper is undefined for negative char values, which letters
        // beyond ASCII can have.
        for (char& c : extension) c = char(std::toupper(u8(c)));
    }
    // A .QRP form is accepted by its extension alone; other forms must pass CheckReliefFile.
    if (!name.empty() && (extension == ".QRP" || CheckReliefFile(name) == TReliefCheck::Ok)) {
        st.formName = name;
        return true;
    }
    ShowMissingReliefFile(st.formName);
    std::string replacement;
    ChooseReliefFile(replacement, kRimNameMax);
    if (!replacement.empty() && !RimNameRefused(replacement)) {
        st.formName = replacement;
        RewriteRELIEFObject(n, st);
    } else {
        replacement.clear();
    }
    RedrawToolBarStrip();
    return !replacement.empty();
}

}  // namespace

void DrawPlacementMarker(const TReliefInsertState& st) {
    DrawNumberedMarker(TQ2RRecord{10, st.p.x, st.p.y}, kRimMarkerColour, -1, st.p.value);
}

// The shape is computed afresh from st.p, st.s, the extent and the angle, so an erasing call needs
// these exactly as they were when the outline was drawn.
void DrawOutlineXor(const TReliefInsertState& st) {
    TPlacementOutline outline;
    i32 count = 0;
    ReliefPlacementOutline(st.p, st.s, st.extent, true, count, outline, st.angle);
    DrawRecordArray(outline.data(), count, kRopXor, kRimOutlineColour);
}

void ShowMissingReliefFile(const std::string& name) {
    ShowInfoLine(1, "Relief " + DisplayPath(name) + " " + MessageText(kMsgInsertMissing, -39), 261, 274);
    ErrorSound();
}

void InsertReliefNew() {
    if (!CheckReliefPresent()) return;
    std::string form;
    ChooseReliefFile(form, kRimNameMax);
    if (form.empty() || RimNameRefused(form)) return;
    RimRunNew(form);
}

// Turns the picture into a relief file under a new name, then continues like an insert of a chosen
// form. The project folder is created before a free name in it is sought.
void InsertPictureAsRelief() {
    if (!CheckReliefPresent()) return;
    std::string picture;
    // The relief core's picture chooser (folder of record 10).
    if (!ChoosePictureFile(picture, kRimNameMax)) return;
    const std::string folder = ReliefProjectFolder();
    EnsureFolderExists(folder);
    const std::string form = NextPixRelName(folder);
    if (form.empty()) {
        ShowError(MessageText(kMsgInsertNoPixRelName, -39));
        return;
    }
    if (PictureToRelief(picture, form) != TPictureRelief::Done) return;
    if (!NormalisePictureRelief(form) || RimNameRefused(form)) return;
    RimRunNew(form);
}

void ReEditReliefInsert() {
    // The flags must equal kContourClosed with no other kind mixed in, and a positive link must
    // name the object whose stored values are read. Otherwise it returns without a change.
    const TContourKinds kinds = ScanContourKinds(kToolSelectionFile, 0);
    if (kinds.flags != kContourClosed || kinds.link <= 0) return;
    DrawVectorFile(kToolSelectionFile, kRopCopy, kRimSelectionColour, 0);
    TReliefInsertState st;
    ReadRELIEFObject(kinds.link, st);
    std::string name = st.formName;
    ResolveReliefFileName(name, kRimNameMax);
    st.formName = name;
    std::string work = name;
    if (!name.empty() && PrepareReliefWorkCopy(work, kRimNameMax)) {
        st.workName = work;
        // The work copy is made from the unmirrored form, so the saved flags are applied to it
        // here. From now on the copy and st.mirror agree, and the mirror menu can flip one axis at
        // a time.
        MirrorReliefFile(kReliefWorkCopyFile, st.mirror);
    } else {
        st.workName.clear();
    }
    ReliefInsertTool(st, 1);
    EraseIfExists(kReliefWorkCopyFile);
}

void ReapplyRELIEFObject(i32 n) { ReapplyRELIEFObjectWith(n, RimResolve); }

// A new insert first merges the relief with InsertReliefFileAsLayer and then writes frame and
// object; a re-edit skips the merge. An empty work name, set when a re-edit could not prepare its
// copy, ends the tool before the menu opens.
void ReliefInsertTool(TReliefInsertState& st, u8 reEdit) {
    if (st.workName.empty()) {
        if (reEdit != 0) DrawSelection();
        ClearSelection();
        return;
    }
    HideMouseCursor();
    // A layer an earlier tool left is never this object's.
    EraseIfExists(kReliefLayerFile);
    // The placement supplies the position, so the file's own origin is zeroed before extent and
    // contour are taken from it. Both must be ready before the first outline is drawn.
    ZeroReliefOrigin(st.workName);
    ReliefFileExtentAtOrigin(st.workName, st.extent);
    TraceReliefOutline(st.workName);
    DrawOutlineXor(st);
    st.endState = 0;
    ReliefInsertMenu(st, reEdit);
    DrawOutlineXor(st);
    bool applied = st.endState == 2;
    if (applied && reEdit == 0) {
        TPlacementOutline outline;
        i32 count = 0;
        ReliefPlacementOutline(st.p, st.s, st.extent, false, count, outline, st.angle);
        // Cleared so that the value tested after the call comes from this merge and not from an
        // earlier step.
        CamError = 0;
        InsertReliefFileAsLayer(st.p, st.s, st.mode, st.angle, st.workName, outline.data());
        // An apply stopped with Esc (or failed) ends as a cancel: the
        // relief was not merged, and no object or frame is stored.
        applied = CamError == 0;
        if (!applied) EraseIfExists(kReliefLayerFile);
    }
    if (applied) {
        TPlacementOutline outline;
        i32 count = 0;
        ReliefPlacementOutline(st.p, st.s, st.extent, false, count, outline, st.angle);
        const f32 link = WriteFrameToSelection(outline);
        // The object is written while the layer file still exists; the file is erased afterwards.
        // The layer's frame is updated through link only if this write succeeds.
        if (WriteRELIEFObject(kToolSelectionFile, st)) {
            DrawVectorFile(kToolSelectionFile, kRopCopy, kRimFrameColour, 0);
            UpdateLayerFrame(ReliefObjectsFile(), link);
        }
        EraseIfExists(kReliefLayerFile);
        ClearSelection();
        RedrawDefault();
        return;
    }
    if (reEdit != 0) {
        DrawSelection();
        ClearSelection();
    } else {
        ClearSelection();
        RedrawDefault();
    }
}

// Rebuilds the menu on each pass so the captions show the current position, angle, height and
// mode. The Z reference starts at 2 on every opening.
void ReliefInsertMenu(TReliefInsertState& st, u8 reEdit) {
    st.zReference = 2;
    RimState = &st;
    OpenSidePanel(kRimPanelRow, RimPanel);
    RimShowInfo(st);
    DrawPlacementMarker(st);
    while (st.endState == 0) {
        TMenuList menu;
        InitSideMenu(menu);
        menu.Title = MessageText(kMsgInsertTitle, -39);
        std::string modeCaption, modeIcon;
        CombineModeCaption(st.mode, modeCaption);
        CombineModeIcon(st.mode, modeIcon);
        // The order is the dispatch table: entry k, counted from 1, is handled by case k below,
        // and States[11] belongs to the twelfth entry, the apply. A moved entry must take its case
        // along.
        const std::array<std::pair<std::string, std::string>, 12> entries = {{
            {RimText(kMsgInsertMove, 20), "1_VTRPEINXY32"},
            {RimText(kMsgInsertMoveX, 19) + " :" + RimReal(st.p.x), "1_VERSCHIEBENX32"},
            {RimText(kMsgInsertMoveY, 19) + " :" + RimReal(st.p.y), "1_VERSCHIEBENY32"},
            {RimText(kMsgInsertProportional, 20), "1_GROESSE32"},
            {RimText(kMsgInsertFreeSize, 20), "1_VERZERREN32"},
            {RimText(kMsgInsertRotate, 20) + ":" + RimReal(f32(st.angle / kRimDegree)), "1_VTRDREHEN32"},
            {RimText(kMsgInsertMirror, 20), "1_VTRSPIEGELNX32"},
            {ZReferenceCaption(st.zReference), ZReferenceIcon(st.zReference)},
            {RimText(kMsgInsertBase, 20) + " Z:" + RimReal(st.p.value), "1_VTRGRUNDH32"},
            {RimText(kMsgInsertParameters, 20), "1_VTRPARAMETER32"},
            {RimText(kMsgInsertCombine, 12) + ":" + modeCaption, modeIcon},
            {RimText(reEdit != 0 ? kMsgInsertApplyAgain : kMsgInsertApplyNew, 20), "1_RELIEFEINF32"},
        }};
        for (std::size_t k = 0; k < entries.size(); ++k) {
            menu.Captions[k] = entries[k].first;
            menu.Keywords[k] = entries[k].second;
        }
        menu.States[11] = kRimApplyState;
        menu.Result = 1;
        RunSideMenu(menu);
        switch (menu.Result) {
        case 0: st.endState = 3; break;
        case 1: DragPlacement(st, kPlaceMove); break;
        case 2: DragPlacement(st, kPlaceMoveX); break;
        case 3: DragPlacement(st, kPlaceMoveY); break;
        case 4: DragPlacement(st, kPlaceProportional); break;
        case 5: DragPlacement(st, kPlaceFreeSize); break;
        case 6: RotatePlacement(st); break;
        case 7: MirrorPlacementMenu(st); break;
        case 8:
            ZReferenceMenu(st);
            // Choosing a reference changes just the stored choice; ApplyZReference runs only after
            // a yes. The marker comes off first because it is drawn with the height in st.p.value.
            if (AskQuestion(MessageText(kMsgInsertAdjustZ, -39))) {
                RimMarkerOff();
                ApplyZReference(st);
                DrawPlacementMarker(st);
            }
            break;
        case 9: {
            f32 z = st.p.value;
            InputReliefHeight(kRimHeightRow, MessageText(kMsgInsertBase, -39), z);
            if (std::isfinite(z)) st.p.value = z;
            break;
        }
        case 10: PlacementParamDialog(st); break;
        case 11: {
            TCombineMode mode = st.mode;
            CombineModeMenu(0, mode);
            st.mode = mode;
            break;
        }
        case 12: st.endState = 2; break;
        default: break;
        }
    }
    CloseScreenWindow(RimPanel);
    RimMarkerOff();
    RimState = nullptr;
}

// Typed 0 means the point follows the mouse; a positive value is the count from ParseCoordinates.
// Typed input first puts back st.p, st.s and the angle from start, so what the mouse did before is
// dropped.
void FollowPlacement(TReliefInsertState& st, const TReliefInsertState& start, i32 mode, f32 x, f32 y, f32 third,
                     i32 typed) {
    DrawOutlineXor(st);
    if (typed > 0) {
        st.p = start.p;
        st.s = start.s;
        st.angle = start.angle;
    }
    PlacementFromPoint(st, start, mode, x, y, third, typed);
    DrawOutlineXor(st);
}

// Follows the snapped cursor until a button ends the loop. Code 2 keeps the result or takes typed
// coordinates; another code restores the start. An unknown mode returns before marker or outline
// is touched.
void DragPlacement(TReliefInsertState& st, i32 mode) {
    i16 prompt = 0;
    switch (mode) {
    case kPlaceMove: prompt = 1960; break;
    case kPlaceFreeSize: prompt = 1961; break;
    case kPlaceProportional: prompt = 1962; break;
    case kPlaceMoveX: prompt = 80; break;
    case kPlaceMoveY: prompt = 81; break;
    default: return;
    }
    ShowPrompt(MessageText(prompt, -39));
    if (mode == kPlaceMove) ShowStatusText("APosX=" + RimReal(st.p.x) + " Y=" + RimReal(st.p.y));
    RimMarkerOff();
    const TReliefInsertState start = st;
    // The starting point is snapped the same way as in the loop, so opening the step without
    // moving the mouse leaves the placement as it is.
    TQ2RRecord last{10, CursorRec.x, CursorRec.y};
    SnapPoint(last, SnapSource());
    ShortStr text;
    ButtonCode = 0;
    do {
        EditInputLine(text);
        TQ2RRecord point{10, CursorRec.x, CursorRec.y};
        SnapPoint(point, SnapSource());
        if (point.x != last.x || point.y != last.y) {
            last = point;
            FollowPlacement(st, start, mode, point.x, point.y, 0, 0);
        }
    } while (ButtonCode == 0);
    if (ButtonCode == 2) {
        TParsedPoints parsed{};
        i16 count = 0;
        // Without typed text count stays 0 and the placement last followed by the mouse stands.
        // The third value is the x of the second parsed point.
        if (text.Length() > 0) ParseCoordinates(text.Str(), parsed, 0, count);
        if (count >= 1) FollowPlacement(st, start, mode, parsed.p[0].x, parsed.p[0].y, parsed.p[1].x, count);
    } else {
        DrawOutlineXor(st);
        st.p = start.p;
        st.s = start.s;
        st.angle = start.angle;
        DrawOutlineXor(st);
    }
    DrawPlacementMarker(st);
    ClearPromptArea();
}

// The preview changes st.angle while the stepper runs. On return the outline on the screen is
// therefore the one at st.angle, which is erased before the final angle is set.
void RotatePlacement(TReliefInsertState& st) {
    RimMarkerOff();
    RimState = &st;
    f32 degrees = f32(st.angle / kRimDegree);
    const f32 before = st.angle;
    u8 result = 0;
    StepperDialog(MessageText(kMsgInsertAngle, -39), 6, degrees, -360.0f, 360.0f, 2.0f, result, RimRotatePreview);
    DrawOutlineXor(st);
    // A cancel, code 3, takes back the saved radians rather than converting the degrees again. An
    // accepted 45 is stored as about 0.7854.
    st.angle = result == 3 || !std::isfinite(degrees) ? before
                                                      : f32(std::clamp(f64(degrees), -360.0, 360.0) * kRimDegree);
    DrawOutlineXor(st);
    DrawPlacementMarker(st);
}

void MirrorPlacementMenu(TReliefInsertState& st) {
    TMenuList menu;
    InitSideMenu(menu);
    menu.Y = i16(MouseY - 32);
    menu.Title = MessageText(kMsgInsertMirrorTitle, -39);
    menu.Captions[0] = RimText(kMsgInsertMirrorX, 20);
    menu.Keywords[0] = "1_VTRSPIEGELNX32";
    menu.Captions[1] = RimText(kMsgInsertMirrorY, 20);
    menu.Keywords[1] = "1_VTRSPIEGELNY32";
    menu.Captions[2] = RimText(kMsgInsertMirrorZ, 20);
    menu.Keywords[2] = "1_VTRSPIEGELNZ32";
    menu.Result = 1;
    RunSideMenu(menu);
    static constexpr u8 kFlags[] = {4, 2, 1};
    if (menu.Result < 1 || menu.Result > 3) return;
    const u8 flag = kFlags[menu.Result - 1];
    // XOR makes a second mirroring on the same axis cancel the first: mirror 4 becomes 0 with X
    // and 6 with Y. The file gets just the new flag, since it already carries the earlier ones.
    st.mirror = u8(st.mirror ^ flag);
    MirrorReliefFile(st.workName, flag);
    RimShowInfo(st);
    RimMarkerOff();
    // The old outline is erased with the contour traced earlier; after TraceReliefOutline it could
    // no longer be reproduced.
    DrawOutlineXor(st);
    TraceReliefOutline(st.workName);
    DrawOutlineXor(st);
    DrawPlacementMarker(st);
}

void ZReferenceMenu(TReliefInsertState& st) {
    TMenuList menu;
    InitSideMenu(menu);
    menu.Y = i16(MouseY - 32);
    menu.Title = MessageText(kMsgInsertZTitle, -39);
    for (i16 k = 1; k <= 3; ++k) {
        menu.Captions[std::size_t(k - 1)] = ZReferenceCaption(k);
        menu.Keywords[std::size_t(k - 1)] = ZReferenceIcon(k);
    }
    menu.Result = st.zReference;
    RunSideMenu(menu);
    if (menu.Result >= 1 && menu.Result <= 3) st.zReference = menu.Result;
}

void PlacementParamDialog(TReliefInsertState& st) {
    ShowReliefRasterInfoFor(st.workName, false);
    const TPlacementDialogValues start = PlacementDialogStart(st);
    std::array<TParamField, kParamOutputRecord> f{};
    // Rows 0 to 2 hold the position, 3 to 5 the percentages, 6 to 8 the sizes and 9 the angle; the
    // reading below uses the same indices. The lower limits of 1 and 0.01 keep percentages and
    // sizes away from zero.
    const struct {
        i16 label;
        f32 value, low, high;
    } rows[10] = {
        {2103, start.px, -10000, 10000},        {2104, start.py, -10000, 10000},
        {2105, start.pz, -10000, 10000},        {2106, start.percent[0], 1, 10000},
        {2107, start.percent[1], 1, 10000},     {2108, start.percent[2], 1, 10000},
        {1464, start.size[0], 0.01f, 10000},    {1465, start.size[1], 0.01f, 10000},
        {1466, start.size[2], 0.01f, 10000},    {2109, start.degrees, -360, 360},
    };
    for (std::size_t k = 0; k < 10; ++k)
        SetParamField(f[k], MessageText(rows[k].label, -39), rows[k].value, 'S', rows[k].low, rows[k].high, 8, 3);
    // The title is the name after the last separator and before the last dot: C:\forms\rose.rel
    // gives rose. Without a dot find_last_of returns npos and the whole name stays.
    std::string title = st.formName.substr(st.formName.find_last_of("\\/") == std::string::npos
                                               ? 0
                                               : st.formName.find_last_of("\\/") + 1);
    title = title.substr(0, title.find_last_of('.'));
    const u8 result = ParamDialogNoDim(title, f, 10, "", 0, 0, 1);
    if (result != 3) {
        TPlacementDialogValues v;
        v.px = f[0].Value;
        v.py = f[1].Value;
        v.pz = f[2].Value;
        for (int k = 0; k < 3; ++k) {
            v.percent[k] = f[std::size_t(3 + k)].Value;
            v.size[k] = f[std::size_t(6 + k)].Value;
        }
        v.degrees = f[9].Value;
        DrawOutlineXor(st);
        RimMarkerOff();
        ApplyPlacementDialog(st, v);
        DrawOutlineXor(st);
        DrawPlacementMarker(st);
    }
    CloseReliefRasterInfo();
}

}  // namespace quor
