/*
 * Connects the pattern build to the shared relief tool menu. The descriptor kPtmTool hands the
 * runner functions that fill, read, write, check and compute one TReliefToolValues, whose numbers
 * and texts are addressed by the two enums below. PtmProps and PtmFromProps translate between that
 * record and TPatternFillProps, with the source name handled apart from them. The form number
 * steers the rest: which text is the source, whether a profile is needed, whether the panel is
 * open and which dialogs appear. The picture picker and the caption helpers take plain arguments
 * and do not depend on the tool's values.
 */
#include "relief_tools/PatternToolMenu.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "relief/ProfileFileDialog.h"
#include "relief/ProjectNames.h"
#include "relief/ProjectProfilePanel.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefToolMenus.h"
#include "relief_tools/PatternTool.h"
#include "relief_tools/ReliefRasterInsertPanel.h"
#include "toolpath/PropertyStore.h"
#include "ui/Frames.h"
#include "ui/MenuLists.h"
#include "ui/ParamDialog.h"
#include "ui/Pictures.h"
#include "ui/ScreenWindows.h"
#include "ui/Steppers.h"

namespace quor {

namespace {

// The values' numbers in order, and the texts: the own relief file, the
// line/outline profile, the gradient profile.
enum : i32 {
    // PtmFromProps lists its values in exactly this order without naming the indices, so a new
    // entry has to be added in both places. kPtmLastForm exists only for the menu and is not
    // stored with the object: it remembers the library form while the own file is in use.
    kPtmForm, kPtmXDist, kPtmYDist, kPtmXFactor, kPtmYFactor, kPtmSeed, kPtmRotation, kPtmXScale, kPtmYScale,
    kPtmZScale, kPtmBase, kPtmInvert, kPtmXOffset, kPtmYOffset, kPtmTurn, kPtmLastForm, kPtmCount
};
enum : i32 { kPtmReliefFile, kPtmLineProfile, kPtmGradientProfile, kPtmTextCount };

constexpr i16 kMsgPtmTitle = 3446, kMsgPtmOwnFile = 3462, kMsgPtmRelief = 697, kMsgPtmLibrary = 3461,
              kMsgPtmFormNo = 3463, kMsgPtmProfile = 1951, kMsgPtmXDist = 3407, kMsgPtmYDist = 3408,
              kMsgPtmLayout = 3447, kMsgPtmRotation = 1000, kMsgPtmBase = 1969, kMsgPtmInvert = 2752,
              kMsgPtmNoRelief = 3464, kMsgPtmNoProfile = 18501, kMsgPtmAngle = 2746, kMsgPtmTurn = 3448,
              kMsgPtmRotationTitle = 3449, kMsgPtmXOffset = 3450, kMsgPtmYOffset = 3451, kMsgPtmXFactor = 3452,
              kMsgPtmYFactor = 3453, kMsgPtmSeed = 3454, kMsgPtmXScale = 3455, kMsgPtmYScale = 3456,
              kMsgPtmZScale = 3457, kMsgPtmPicker = 3458, kMsgPtmNext = 3459, kMsgPtmPrevious = 3460,
              kMsgPtmOk = 18502;
constexpr i16 kPtmStepperRow = 6;
// This range has to fit the gap that PtmProfiled leaves between 43 and 49 and the solid forms of
// PlaceLibraryForm.
constexpr i32 kPtmFirstSolid = 44, kPtmLastSolid = 48;
constexpr const char* kPtmPictureArchive = "TKSBild.DAT";

// Grows to the full count at once, so a reference handed out earlier is not moved by a later call.
f32& PtmNum(TReliefToolValues& v, i32 k) {
    if (v.numbers.size() < std::size_t(kPtmCount)) v.numbers.resize(std::size_t(kPtmCount), 0.0f);
    return v.numbers[std::size_t(k)];
}
// The reading counterpart works on constant values and cannot grow them; a missing number reads as
// 0.
f32 PtmGet(const TReliefToolValues& v, i32 k) {
    return std::size_t(k) < v.numbers.size() ? v.numbers[std::size_t(k)] : 0.0f;
}
std::string& PtmText(TReliefToolValues& v, i32 k) {
    if (v.texts.size() < std::size_t(kPtmTextCount)) v.texts.resize(std::size_t(kPtmTextCount));
    return v.texts[std::size_t(k)];
}
// The form is kept as a float among the other numbers, and rounding gives the whole number back,
// -1 included.
i32 PtmForm(const TReliefToolValues& v) { return i32(std::lround(PtmGet(v, kPtmForm))); }

// The name stays empty here: PtmWrite adds it, and PtmCompute passes the source separately. The
// values are not limited either, which PatternIntoLayer does on its own copy.
TPatternFillProps PtmProps(const TReliefToolValues& v) {
    TPatternFillProps p;
    p.form = i16(PtmForm(v));
    p.spacingX = PtmGet(v, kPtmXDist);
    p.spacingY = PtmGet(v, kPtmYDist);
    p.stepX = PtmGet(v, kPtmXFactor);
    p.stepY = PtmGet(v, kPtmYFactor);
    p.seed = i16(std::lround(PtmGet(v, kPtmSeed)));
    p.rotation = PtmGet(v, kPtmRotation);
    p.scaleX = PtmGet(v, kPtmXScale);
    p.scaleY = PtmGet(v, kPtmYScale);
    p.scaleZ = PtmGet(v, kPtmZScale);
    p.baseHeight = PtmGet(v, kPtmBase);
    p.mode = v.mode;
    p.invert = PtmGet(v, kPtmInvert) != 0 ? 1 : 0;
    p.offsetX = PtmGet(v, kPtmXOffset);
    p.offsetY = PtmGet(v, kPtmYOffset);
    p.turnCopies = PtmGet(v, kPtmTurn) != 0 ? 1 : 0;
    return p;
}

// All three texts are emptied and p.name is not taken over, so a caller that has a source must set
// it after this call. The last form is at least 1: an object with its own file (-1) goes to form 1
// when switched to the library.
void PtmFromProps(const TPatternFillProps& p, TReliefToolValues& v) {
    v.mode = p.mode;
    v.numbers = {f32(p.form),  p.spacingX, p.spacingY,     p.stepX,          p.stepY,        f32(p.seed),
                 p.rotation,   p.scaleX,   p.scaleY,       p.scaleZ,         p.baseHeight,   f32(p.invert),
                 p.offsetX,    p.offsetY,  f32(p.turnCopies), f32(std::max<i32>(p.form, 1))};
    v.texts.assign(std::size_t(kPtmTextCount), std::string());
}

// The same ranges decide in PatternIntoLayer whether a profile file is loaded. If they differed, a
// form could pass PtmReady without the profile that its build reads.
bool PtmProfiled(i32 form) { return (form >= 1 && form <= 43) || (form >= 49 && form <= kPatternLastForm); }
bool PtmGradient(i32 form) { return form >= 49 && form <= kPatternLastForm; }

// The form's source: the own relief file, the line/outline or the gradient
// profile; none for the solid forms.
std::string PtmSource(const TReliefToolValues& v) {
    const i32 form = PtmForm(v);
    // Starts past the last text, so solid forms and form 0 fall through to an empty name.
    std::size_t k = kPtmTextCount;
    if (form == kPatternOwnFile) k = kPtmReliefFile;
    else if (PtmGradient(form)) k = kPtmGradientProfile;
    else if (PtmProfiled(form)) k = kPtmLineProfile;
    return k < v.texts.size() ? v.texts[k] : std::string();
}

void PtmDefaults(TReliefToolValues& v) { PtmFromProps(PatternDefaults(), v); }

// The order matters: PtmFromProps clears the texts, so the name goes into its slot afterwards.
// Only the slot that fits the form is filled; the other two stay empty on a re-edit.
void PtmRead(i32 n, TReliefToolValues& v) {
    TPatternFillProps p;
    ReadMUSTFLObject(n, p);
    PtmFromProps(p, v);
    const i32 form = p.form;
    if (form == kPatternOwnFile) {
        PtmText(v, kPtmReliefFile) = p.name;
        ResolveProjectRelief(PtmText(v, kPtmReliefFile), 255);
    } else if (PtmGradient(form) && !p.name.empty()) {
        PtmText(v, kPtmGradientProfile) = p.name;
        ResolveProjectFile(PtmText(v, kPtmGradientProfile), 255);
    } else if (PtmProfiled(form)) {
        // The common pattern resolves the line profile and shows it.
        PtmText(v, kPtmLineProfile) = p.name;
    }
}

// Only the source of the current form is stored. The name is made relative on the copy in p, so
// the menu goes on working with the name it had.
bool PtmWrite(const std::string& selection, const TReliefToolValues& v) {
    TPatternFillProps p = PtmProps(v);
    p.name = PtmSource(v);
    if (!p.name.empty()) ProjectRelativeName(p.name, 255);
    return WriteMUSTFLObject(selection, p);
}

void PtmCompute(const TReliefToolValues& v, TReliefRaster& layer, i32& rowIndex, u8 interactive) {
    const TPatternFillProps p = PtmProps(v);
    // The menu holds degrees and the build expects radians: 90 becomes about 1.571.
    PatternIntoLayer(p, PtmSource(v), f64(p.rotation) * kPi / 180.0, interactive, layer, rowIndex);
}

bool PtmPrepareReapply(TReliefToolValues& v) {
    // Form 0 is what reading gives for an object without usable values, and there is nothing to
    // rebuild from it.
    return PtmForm(v) != 0;
}

// Own files and profiled forms need a source that exists, each with its own message. The solid
// forms 44 to 48 have none and pass directly.
bool PtmReady(const TReliefToolValues& v) {
    const i32 form = PtmForm(v);
    const std::string source = PtmSource(v);
    if (form == kPatternOwnFile && (source.empty() || !FileExistsWild(source))) {
        ShowInfo(MessageText(kMsgPtmNoRelief, -39));
        return false;
    }
    if (PtmProfiled(form) && (source.empty() || !FileExistsWild(source))) {
        ShowInfo(MessageText(kMsgPtmNoProfile, -39));
        return false;
    }
    return true;
}


// The solid forms have no source: their panel is closed.
bool PtmPanelShown(const TReliefToolValues& v) {
    const i32 form = PtmForm(v);
    return form < kPtmFirstSolid || form > kPtmLastSolid;
}

// Before the menu is shown each time, the source panel (open unless
// PtmPanelShown closed it): the own relief file's size, the profile of the
// form (line/outline or gradient; a blank face without one).
std::string PtmTitle(const TReliefToolValues& v) {
    const TScreenWindow& w = ReliefToolProfilePanel();
    // A closed panel has no width, and drawing is left out then.
    if (w.right > w.left) {
        const i32 form = PtmForm(v);
        const std::string source = PtmSource(v);
        // The blank face goes first, so that the picture of an earlier source does not stay when
        // the form has none.
        DrawGradientButton(w.left, w.top, w.right, "", w.bottom);
        if (form == kPatternOwnFile) ShowReliefFileInfo(w.left, w.top, w.right, w.bottom, source, source);
        else if (PtmProfiled(form) && !source.empty()) DrawProfilePreview(source, w);
    }
    return MessageText(kMsgPtmTitle, -39);
}

// ---- Entries -------------------------------------------------------------------
std::string PtmShowSwitch(const TReliefToolValues& v) {
    return PtmForm(v) == kPatternOwnFile ? MessageText(kMsgPtmOwnFile, -39) + ":" + MessageText(kMsgPtmRelief, -39)
                                         : MessageText(kMsgPtmLibrary, -39);
}
// Switches between own file and library without losing the chosen form. Form 12 is saved in
// kPtmLastForm before -1 overwrites it, and the next switch brings 12 back; the lower limit of 1
// covers a saved 0.
void PtmEditSwitch(TReliefToolValues& v, i32) {
    if (PtmForm(v) == kPatternOwnFile) {
        PtmNum(v, kPtmForm) = std::max(1.0f, PtmGet(v, kPtmLastForm));
    } else {
        PtmNum(v, kPtmLastForm) = PtmGet(v, kPtmForm);
        PtmNum(v, kPtmForm) = f32(kPatternOwnFile);
    }
}
std::string PtmShowForm(const TReliefToolValues& v) {
    if (PtmForm(v) == kPatternOwnFile) return OwnReliefFileCaption(v.texts.empty() ? "" : v.texts[kPtmReliefFile]);
    return MessageText(kMsgPtmFormNo, -39) + ":#" + std::to_string(PtmForm(v));
}
std::string PtmFormIcon(const TReliefToolValues& v) {
    return PtmForm(v) == kPatternOwnFile ? "Relief" : "Parameter";
}
void PtmEditForm(TReliefToolValues& v, i32) {
    if (PtmForm(v) == kPatternOwnFile) {
        // The dialog works on a copy, so an empty answer keeps the file chosen before.
        std::string name = PtmText(v, kPtmReliefFile);
        ChooseReliefFile(name, 255);
        if (!name.empty()) PtmText(v, kPtmReliefFile) = name;
    } else {
        i32 form = PtmForm(v);
        ChooseLibraryForm(form);
        PtmNum(v, kPtmForm) = f32(form);
    }
}
std::string PtmShowProfile(const TReliefToolValues&) { return MessageText(kMsgPtmProfile, -39); }
i16 PtmProfileState(const TReliefToolValues& v) {
    return PtmProfiled(PtmForm(v)) ? kEntryNormal : kEntryGreyed;
}
void PtmEditProfile(TReliefToolValues& v, i32) {
    const i32 form = PtmForm(v);
    // The entry is greyed for these forms, but the check also keeps a direct call from filling the
    // line profile for a form that has no profile.
    if (!PtmProfiled(form)) return;
    const bool gradient = PtmGradient(form);
    ChooseProfileFile(PtmText(v, gradient ? kPtmGradientProfile : kPtmLineProfile), 255, ReliefToolProfilePanel(),
                      gradient ? 0 : 1);
}
// The dialog changes a local value, which is stored unless the result is 3. A cancelled entry thus
// leaves the number as it was.
void PtmStepper(TReliefToolValues& v, i32 k, i16 text, f32 lo, f32 hi, f32 step) {
    f32 value = PtmGet(v, k);
    u8 result = 0;
    StepperDialog(MessageText(text, -39), kPtmStepperRow, value, lo, hi, step, result);
    if (result != 3) PtmNum(v, k) = value;
}
void PtmEditXDist(TReliefToolValues& v, i32) { PtmStepper(v, kPtmXDist, kMsgPtmXDist, 0.1f, 100.0f, 0.5f); }
void PtmEditYDist(TReliefToolValues& v, i32) { PtmStepper(v, kPtmYDist, kMsgPtmYDist, 0.1f, 100.0f, 0.5f); }
std::string PtmShowLayout(const TReliefToolValues&) { return MessageText(kMsgPtmLayout, -39); }
void PtmEditLayout(TReliefToolValues& v, i32) { PatternLayoutDialog(v); }
void PtmEditRotation(TReliefToolValues& v, i32) {
    // Only copies of an own file can be turned themselves, so only they get the dialog with that
    // switch. Library forms are placed at angle 0, and for them the rotation turns just the grid.
    if (PtmForm(v) == kPatternOwnFile) PatternRotationDialog(v);
    else PtmStepper(v, kPtmRotation, kMsgPtmRotation, -180.0f, 360.0f, 1.0f);
}
void PtmEditBase(TReliefToolValues& v, i32) {
    // The height is edited in place through the reference, with no result to check here.
    InputReliefHeight(12, MessageText(kMsgPtmBase, -39), PtmNum(v, kPtmBase));
}
std::string PtmShowInvert(const TReliefToolValues& v) {
    std::string yes;
    YesNoCaption(PtmGet(v, kPtmInvert) != 0 ? 1 : 0, yes);
    return MessageText(kMsgPtmInvert, -39) + ":" + yes;
}
void PtmEditInvert(TReliefToolValues& v, i32) { PtmNum(v, kPtmInvert) = PtmGet(v, kPtmInvert) != 0 ? 0.0f : 1.0f; }

// Entries with caption 0 build their text in .shown, because it depends on the form or a switch.
// The others name a message and the index of their number, which must agree with the number their
// edit function changes.
const TReliefParamEntry kPtmEntries[] = {
    {.caption = 0, .icon = "Relief", .number = -1, .shown = PtmShowSwitch, .edit = PtmEditSwitch},
    {.caption = 0, .icon = "Parameter", .number = -1, .shown = PtmShowForm, .edit = PtmEditForm, .state = 0,
     .stateOf = nullptr, .iconOf = PtmFormIcon},
    {.caption = 0, .icon = "1_VTRSVERLAUF32", .number = -1, .shown = PtmShowProfile, .edit = PtmEditProfile,
     .state = 0, .stateOf = PtmProfileState},
    {.caption = kMsgPtmXDist, .icon = "_FORMABSTX", .number = kPtmXDist, .shown = nullptr, .edit = PtmEditXDist},
    {.caption = kMsgPtmYDist, .icon = "_FORMABSTY", .number = kPtmYDist, .shown = nullptr, .edit = PtmEditYDist},
    {.caption = 0, .icon = "_FORMDABSTX", .number = -1, .shown = PtmShowLayout, .edit = PtmEditLayout},
    {.caption = kMsgPtmRotation, .icon = "DreheWagger", .number = kPtmRotation, .shown = nullptr,
     .edit = PtmEditRotation},
    {.caption = kMsgPtmBase, .icon = "1_VTRGRUNDH32", .number = kPtmBase, .shown = nullptr, .edit = PtmEditBase},
    {.caption = 0, .icon = "1_VTRUMKONT32", .number = -1, .shown = PtmShowInvert, .edit = PtmEditInvert},
};

// The build is connected through computeLayerFlag and not computeLayer, since PtmCompute needs the
// interactive flag to pass on. profileText is an index into the texts and belongs to the
// line/outline profile, so the gradient profile has no standard one from here.
const TReliefToolDescriptor kPtmTool = {
    .op = kPatternOp,
    .command = kPatternToolCommand,
    .title = kMsgPtmTitle,
    .applyIcon = "1_VTRMUSTER32",
    .requiredKinds = kContourClosed,
    .kindsMode = 0,
    .kindsMessage = 1289,
    .kindsAsInfo = true,
    .menuRowOffset = 160,
    .entries = kPtmEntries,
    .combineExtras = 384,
    .previewMode = kPreviewWithChosenMode,
    .defaults = PtmDefaults,
    .read = PtmRead,
    .write = PtmWrite,
    .computeLayer = nullptr,
    .prepareReapply = PtmPrepareReapply,
    .begin = nullptr,
    .ready = PtmReady,
    .end = nullptr,
    .previewOnRelief = false,
    // The line/outline profile: a standard one while none is chosen.
    .profileText = kPtmLineProfile,
    .profileKind = 1,
    .preview = true,
    .titleOf = PtmTitle,
    .panelShown = PtmPanelShown,
    .computeLayerFlag = PtmCompute,
};

}  // namespace

// The folder is removed before the extension, so a dot in a folder name cannot cut the file name.
// Only the last extension goes: "a.b/leaf.v2.x" shows as "leaf.v2".
std::string OwnReliefFileCaption(std::string name) {
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.erase(dot);
    return MessageText(kMsgPtmRelief, -39) + ":\"" + name + "\"";
}

// Form 7 with prefix "Fu" gives "Fu007.GIF". The clamp keeps the number at three digits, which
// leaves room for a prefix of up to 16 characters; a longer one would be cut by snprintf.
std::string FormPictureName(const char* prefix, i32 form) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%s%03d.GIF", prefix, std::clamp(form, 0, 999));
    return buf;
}

std::string LibraryFormPicture(i32 form) { return FormPictureName("Fu", form); }

// The window sits at the right edge of the screen, as wide as the side panel, with top and bottom
// counted from ViewTop. Its rows follow from the height: 46 to 157 gives 111 / 16 + 1 = 7. The
// caller has to close it.
TScreenWindow OpenFormPictureWindow(i16 top, i16 bottom) {
    TScreenWindow w{};
    w.left = i16(ScreenWidth - kSidePanelWidth);
    w.right = ScreenWidth;
    w.top = i16(ViewTop + top);
    w.bottom = i16(ViewTop + bottom);
    w.rows = i16((w.bottom - w.top) / 16 + 1);
    HideMouseCursor();
    OpenScreenWindow(w);
    return w;
}

void DrawFormPicture(const TScreenWindow& w, const std::string& name, i16 insetX, i16 insetY) {
    DrawGradientButton(w.left, w.top, w.right, "", w.bottom);
    if (name.empty()) return;
    DrawArchivePicture(kPtmPictureArchive, name, w.left + insetX, w.top + insetY, w.right - insetX, w.bottom - insetY,
                       0);
}

void ChooseFormByPicture(i32& form, const TFormPicker& picker) {
    // The picker steps through a copy, so form changes only when the choice is taken. The inner
    // maximum keeps the clamp's upper limit from falling below its lower one, which std::clamp
    // does not allow.
    i32 n = std::clamp(form, 1, std::max(picker.last, 1));
    TScreenWindow w = OpenFormPictureWindow(picker.top, picker.bottom);
    TMenuList menu;
    InitSideMenu(menu);
    menu.Title = picker.title;
    for (;;) {
        menu.Result = 1;
        // Drawn again on each pass, as the number may have changed; the caption of the third entry
        // follows it in the same way.
        DrawFormPicture(w, picker.picture ? picker.picture(n) : std::string(), picker.insetX, picker.insetY);
        menu.Captions[0] = picker.next;
        menu.Keywords[0] = "_PLUSNAECHSTE";
        menu.Captions[1] = picker.previous;
        menu.Keywords[1] = "_MINUSLETZTE";
        menu.Captions[2] = picker.take + ":#" + std::to_string(n);
        menu.Keywords[2] = "OK";
        menu.States[0] = menu.States[1] = menu.States[2] = kEntryNormal;
        RunSideMenu(menu);
        // The steps stop at both ends and do not wrap around: next on the last form stays there.
        if (menu.Result == 1) n = std::min(n + 1, picker.last);
        else if (menu.Result == 2) n = std::max(n - 1, 1);
        else break;
    }
    // Any other result leaves the caller's form untouched, while the window is closed in both
    // cases.
    if (menu.Result == 3) form = n;
    CloseScreenWindow(w);
}

void ChooseLibraryForm(i32& form) {
    TFormPicker p;
    p.last = kPatternLastForm;
    p.top = 46;
    p.bottom = 157;
    p.insetX = 26;
    p.insetY = 6;
    p.title = MessageText(kMsgPtmPicker, -39);
    p.next = MessageText(kMsgPtmNext, -39);
    p.previous = MessageText(kMsgPtmPrevious, -39);
    p.take = MessageText(kMsgPtmOk, -39);
    p.picture = LibraryFormPicture;
    ChooseFormByPicture(form, p);
}

// The limits match those of SanitizePatternValues, so an accepted entry is not changed again by
// the build. The two factors are growth per step with seed 0 and random spread with any other
// seed.
void PatternLayoutDialog(TReliefToolValues& v) {
    std::array<TParamField, kParamOutputRecord> f{};
    SetParamField(f[0], MessageText(kMsgPtmXOffset, -29), PtmGet(v, kPtmXOffset), 'R', -10000, 10000, 8, 3);
    SetParamField(f[1], MessageText(kMsgPtmYOffset, -29), PtmGet(v, kPtmYOffset), 'R', -10000, 10000, 8, 3);
    SetParamField(f[2], MessageText(kMsgPtmXFactor, -29), PtmGet(v, kPtmXFactor), 'R', 1, 10, 8, 3);
    SetParamField(f[3], MessageText(kMsgPtmYFactor, -29), PtmGet(v, kPtmYFactor), 'R', 1, 10, 8, 3);
    SetParamField(f[4], MessageText(kMsgPtmSeed, -29), PtmGet(v, kPtmSeed), 'I', 0, 100, 8, 0);
    SetParamField(f[5], MessageText(kMsgPtmXScale, -29), PtmGet(v, kPtmXScale), 'R', 0.1f, 10, 8, 3);
    SetParamField(f[6], MessageText(kMsgPtmYScale, -29), PtmGet(v, kPtmYScale), 'R', 0.1f, 10, 8, 3);
    SetParamField(f[7], MessageText(kMsgPtmZScale, -29), PtmGet(v, kPtmZScale), 'R', 0.1f, 10, 8, 3);
    if (ParamDialogEx(MessageText(kMsgPtmLayout, -39), f, 8, "", 0, 0, 1) == 3) return;
    // These indices must stand in the order of the fields above, since the values are copied back
    // by position.
    const i32 keys[] = {kPtmXOffset, kPtmYOffset, kPtmXFactor, kPtmYFactor, kPtmSeed, kPtmXScale, kPtmYScale, kPtmZScale};
    for (std::size_t k = 0; k < 8; ++k) PtmNum(v, keys[k]) = f[k].Value;
    // Follows the loop to replace the raw value it stored: 12.6 becomes 13, a whole number as
    // PtmProps expects.
    PtmNum(v, kPtmSeed) = f32(std::clamp<long>(std::lround(f[4].Value), 0, 100));
}

void PatternRotationDialog(TReliefToolValues& v) {
    std::array<TParamField, kParamOutputRecord> f{};
    SetParamField(f[0], MessageText(kMsgPtmAngle, -29), PtmGet(v, kPtmRotation), 'R', -360, 360, 8, 3);
    SetParamField(f[1], MessageText(kMsgPtmTurn, -29), PtmGet(v, kPtmTurn) != 0 ? 1.0f : 0.0f, 'B', 0, 1, 5, 0);
    if (ParamDialogEx(MessageText(kMsgPtmRotationTitle, -39), f, 2, "", 0, 0, 1) == 3) return;
    PtmNum(v, kPtmRotation) = f[0].Value;
    // The switch comes back as a float, so it is rounded before the comparison and stored as
    // exactly 0 or 1.
    PtmNum(v, kPtmTurn) = std::lround(f[1].Value) == 1 ? 1.0f : 0.0f;
}

// The menu and the rebuild of stored objects share this one descriptor, so a change to its
// functions affects both.
const TReliefToolDescriptor& PatternTool() { return kPtmTool; }
void ReliefToolPattern(u8 flag) { RunReliefTool(kPtmTool, flag); }
void ReapplyPatternObject(i32 n) { ReapplyReliefTool(kPtmTool, n); }

}  // namespace quor
