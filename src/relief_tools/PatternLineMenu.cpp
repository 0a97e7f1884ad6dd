/*
 * Connects the line pattern to the shared relief tool menu: a descriptor names the entries and
 * callbacks, and the tool kit runs them for a new object, a re-edit or a rebuild. The settings
 * live in TReliefToolValues as a row of floats and three file names; PlmProps and PlmFromProps
 * convert them to and from the stored properties. The form number decides which file name is in
 * use, and with it the side panel, the profile entry, the readiness test and the name that is
 * written. The panel's window and its open flag are shared by the title, profile and end
 * callbacks.
 */
#include "relief_tools/PatternLineMenu.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "relief/ProfileFileDialog.h"
#include "relief/ProjectNames.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefToolKit.h"
#include "relief/ReliefToolMenus.h"
#include "relief_tools/PatternLine.h"
#include "relief_tools/PatternToolMenu.h"
#include "relief_tools/ReliefRasterInsertPanel.h"
#include "ui/Frames.h"
#include "ui/ParamDialog.h"
#include "ui/ScreenWindows.h"
#include "ui/Steppers.h"

namespace quor {

namespace {

// The values' numbers in order, and the texts: the own relief file, the
// gradient profile, the outline profile.
enum : i32 {
    // PlmFromProps fills the numbers by position and the menu entries refer to them by index, so a
    // change of order here must be made there too.
    kPlmForm, kPlmDistance, kPlmEqualisation, kPlmTurn, kPlmXScale, kPlmYScale, kPlmZScale, kPlmSizeMode,
    kPlmSizeFactor, kPlmBase, kPlmCount
};
// kPlmTextCount doubles as the answer for a form that needs no file.
enum : i32 { kPlmReliefFile, kPlmGradientProfile, kPlmOutlineProfile, kPlmTextCount };

// The form picker's texts are the pattern tool's.
constexpr i16 kMsgPlmPicker = 3458, kMsgPlmNext = 3459, kMsgPlmPrevious = 3460, kMsgPlmTake = 18502;
constexpr i16 kMsgPlmTitle = 3465, kMsgPlmOwnFile = 3462, kMsgPlmRelief = 697, kMsgPlmLibrary = 3461,
              kMsgPlmFormNo = 3463, kMsgPlmProfile = 1951, kMsgPlmDistance = 3466, kMsgPlmEqualise = 18504,
              kMsgPlmTurn = 3467, kMsgPlmYes = 100, kMsgPlmNo = 101, kMsgPlmScales = 712, kMsgPlmSizes = 3468,
              kMsgPlmFactor = 3469, kMsgPlmBase = 1969, kMsgPlmNoRelief = 3464, kMsgPlmNoProfile = 18501,
              kMsgPlmScaleTitle = 3447, kMsgPlmXScale = 3455, kMsgPlmYScale = 3456, kMsgPlmZScale = 3457;
// The equalisation captions: none, nearest, fewer links, more links.
constexpr i16 kPlmEqualiseTexts[] = {3318, 18503, 3319, 3320};
// Indexed by the size mode, 0..2.
constexpr const char* kPlmSizeCaptions[] = {"1 - 1 - 1", "1 < 2 < 3", "1 < 2 > 3"};
constexpr i16 kPlmStepperRow = 6, kPlmHeightCode = 12;

// Grows a short list before handing out the reference, so writing is possible on values that were
// never filled; PlmGet reads a missing number as 0 instead.
f32& PlmNum(TReliefToolValues& v, i32 k) {
    if (v.numbers.size() < std::size_t(kPlmCount)) v.numbers.resize(std::size_t(kPlmCount), 0.0f);
    return v.numbers[std::size_t(k)];
}
f32 PlmGet(const TReliefToolValues& v, i32 k) {
    return std::size_t(k) < v.numbers.size() ? v.numbers[std::size_t(k)] : 0.0f;
}
// Whole numbers are kept as floats, so they are rounded, not cut off, on the way back.
i32 PlmInt(const TReliefToolValues& v, i32 k) { return i32(std::lround(PlmGet(v, k))); }
std::string& PlmText(TReliefToolValues& v, i32 k) {
    if (v.texts.size() < std::size_t(kPlmTextCount)) v.texts.resize(std::size_t(kPlmTextCount));
    return v.texts[std::size_t(k)];
}
i32 PlmForm(const TReliefToolValues& v) { return PlmInt(v, kPlmForm); }

// The text index of the form's source; kPlmTextCount for the solid forms.
i32 PlmSourceIndex(i32 form) {
    if (form == kPatternLineOwnFile) return kPlmReliefFile;
    if (form >= 6 && form <= 23) return kPlmGradientProfile;
    if (form >= 24 && form <= kPatternLineLastForm) return kPlmOutlineProfile;
    // Form 0 ends here too, as does any other number outside the library.
    return kPlmTextCount;
}
std::string PlmSource(const TReliefToolValues& v) {
    // A form without a file has index 3, one past the three names, and so gets an empty name. This
    // holds only while the list has no more than kPlmTextCount entries.
    const std::size_t k = std::size_t(PlmSourceIndex(PlmForm(v)));
    return k < v.texts.size() ? v.texts[k] : std::string();
}

// Leaves the name empty; PlmWrite adds it, and PlmCompute passes the source separately.
TPatternLineProps PlmProps(const TReliefToolValues& v) {
    TPatternLineProps p;
    p.form = i16(PlmForm(v));
    p.distance = PlmGet(v, kPlmDistance);
    p.stepEqualisation = i16(PlmInt(v, kPlmEqualisation));
    p.scaleX = PlmGet(v, kPlmXScale);
    p.scaleY = PlmGet(v, kPlmYScale);
    p.scaleZ = PlmGet(v, kPlmZScale);
    p.sizeMode = i16(PlmInt(v, kPlmSizeMode));
    p.sizeFactor = PlmGet(v, kPlmSizeFactor);
    p.turn = PlmGet(v, kPlmTurn) != 0 ? 'J' : 'N';
    p.baseHeight = PlmGet(v, kPlmBase);
    p.mode = v.mode;
    return p;
}

void PlmFromProps(const TPatternLineProps& p, TReliefToolValues& v) {
    v.mode = p.mode;
    v.numbers = {f32(p.form), p.distance, f32(p.stepEqualisation), p.turn == 'J' ? 1.0f : 0.0f, p.scaleX,
                 p.scaleY,    p.scaleZ,   f32(p.sizeMode),         p.sizeFactor,                 p.baseHeight};
    // All three names are blanked, so a caller that has a name must set it after this call.
    v.texts.assign(std::size_t(kPlmTextCount), std::string());
}

void PlmDefaults(TReliefToolValues& v) { PlmFromProps(PatternLineDefaults(), v); }

// The name goes to the source of the form (the profiles resolved in the
// project folder); the other two stay empty.
void PlmRead(i32 n, TReliefToolValues& v) {
    TPatternLineProps p;
    // The values arrive sanitised, so the form is -1, 0 or 1..57.
    ReadMUSTLIObject(n, p);
    PlmFromProps(p, v);
    const i32 k = PlmSourceIndex(p.form);
    if (k == kPlmTextCount) return;
    std::string& name = PlmText(v, k);
    name = p.name;
    if (k != kPlmReliefFile && !name.empty()) ResolveProjectFile(name, 255);
}

bool PlmWrite(const std::string& selection, const TReliefToolValues& v) {
    // Only the name of the current form's source is stored; names chosen for the other two sources
    // are not kept with the object. Profile names are shortened relative to the project, the
    // counterpart of the resolving in PlmRead, and this happens on a copy, so the menu keeps its
    // full name.
    TPatternLineProps p = PlmProps(v);
    p.name = PlmSource(v);
    if (PlmSourceIndex(p.form) != kPlmReliefFile && !p.name.empty()) ProjectRelativeName(p.name, 255);
    return WriteMUSTLIObject(selection, p);
}

void PlmCompute(const TReliefToolValues& v, TReliefRaster& layer, i32& rowIndex, u8 interactive) {
    const TPatternLineProps p = PlmProps(v);
    const std::string source = PlmSource(v);
    // The profile of a profile form as the form routines read it.
    if (p.form >= 6 && p.form <= kPatternLineLastForm)
        TransferVectorFile(source, kProfileWorkFile, kTransferReplace, -1);
    // The profile must be in the work file by now, because the builder reads it from there and
    // uses the source name only for an own relief file.
    PatternLineIntoLayer(p, source, interactive, layer, rowIndex);
}

// False for form 0, which the reader gives to a stored form outside the valid numbers and for
// which the builder places nothing.
bool PlmPrepareReapply(TReliefToolValues& v) { return PlmForm(v) != 0; }

// Solid forms need no file. The others need a name whose file exists; if not, the message tells
// whether the relief or the profile is lacking.
bool PlmReady(const TReliefToolValues& v) {
    const i32 k = PlmSourceIndex(PlmForm(v));
    if (k == kPlmTextCount) return true;
    const std::string source = PlmSource(v);
    if (!source.empty() && FileExistsWild(source)) return true;
    ShowInfo(MessageText(k == kPlmReliefFile ? kMsgPlmNoRelief : kMsgPlmNoProfile, -39));
    return false;
}

// ---- The source panel ------------------------------------------------------------
TScreenWindow PlmPanel{};
// Tells whether PlmPanel holds an open window; opening and closing both go by it.
bool PlmPanelOpen = false;

void PlmClosePanel() {
    // May be called with no panel open, as happens when a solid form is chosen or the tool ends.
    if (!PlmPanelOpen) return;
    CloseScreenWindow(PlmPanel);
    PlmPanelOpen = false;
}

// Before the menu is shown each time: the own relief file's size, the
// profile of a profile form (a blank face without one); no panel for the
// solid forms.
void PlmDrawPanel(const TReliefToolValues& v) {
    const i32 k = PlmSourceIndex(PlmForm(v));
    if (k == kPlmTextCount) {
        PlmClosePanel();
        return;
    }
    // Opened once and then drawn over on later calls, so going from one source to another keeps
    // the same window.
    if (!PlmPanelOpen) {
        OpenSidePanel(kProfilePanelRow, PlmPanel);
        PlmPanelOpen = true;
    }
    const std::string source = PlmSource(v);
    if (k == kPlmReliefFile) {
        // The face is painted first because the file information goes into the same rectangle.
        DrawGradientButton(PlmPanel.left, PlmPanel.top, PlmPanel.right, "", PlmPanel.bottom);
        ShowReliefFileInfo(PlmPanel.left, PlmPanel.top, PlmPanel.right, PlmPanel.bottom, source, source);
    } else if (source.empty()) {
        DrawGradientButton(PlmPanel.left, PlmPanel.top, PlmPanel.right, "", PlmPanel.bottom);
    } else {
        DrawProfilePreview(source, PlmPanel);
    }
}

// Fetching the title also brings the panel up to date, which is how a form changed in the menu
// gets its panel the next time the menu shows.
std::string PlmTitle(const TReliefToolValues& v) {
    PlmDrawPanel(v);
    return MessageText(kMsgPlmTitle, -39);
}
bool PlmBegin(TReliefToolValues&, u8) {
    // Only the flag is reset; PlmEnd has closed the panel of the run before.
    PlmPanelOpen = false;
    return true;
}
void PlmEnd(TReliefToolValues&, u8, i16) { PlmClosePanel(); }

// ---- Entries -------------------------------------------------------------------
std::string PlmShowSwitch(const TReliefToolValues& v) {
    return MessageText(kMsgPlmOwnFile, -39) + ":" +
           MessageText(PlmForm(v) == kPatternLineOwnFile ? kMsgPlmRelief : kMsgPlmLibrary, -39);
}
void PlmEditSwitch(TReliefToolValues& v, i32) {
    // Back from the own file the choice starts at form 1, not at the library form used before: 30
    // becomes -1, then 1. The file names stay in their places, so the own relief is still set on
    // the next switch.
    PlmNum(v, kPlmForm) = PlmForm(v) == kPatternLineOwnFile ? 1.0f : f32(kPatternLineOwnFile);
}
std::string PlmShowForm(const TReliefToolValues& v) {
    // This entry serves both sources: it shows the relief file's caption or the form's number, and
    // its icon and edit action follow the same test.
    if (PlmForm(v) == kPatternLineOwnFile) return OwnReliefFileCaption(PlmSource(v));
    return MessageText(kMsgPlmFormNo, -39) + ":#" + std::to_string(PlmForm(v));
}
std::string PlmFormIcon(const TReliefToolValues& v) {
    return PlmForm(v) == kPatternLineOwnFile ? "Relief" : "Parameter";
}
void PlmEditForm(TReliefToolValues& v, i32) {
    if (PlmForm(v) == kPatternLineOwnFile) {
        // Edited on a copy, so a choice that comes back empty leaves the present file in place.
        std::string name = PlmText(v, kPlmReliefFile);
        ChooseReliefFile(name, 255);
        if (!name.empty()) PlmText(v, kPlmReliefFile) = name;
        return;
    }
    // The picker works on a whole number while the value is stored as a float. Going from a
    // gradient to an outline form also changes which profile name applies.
    i32 form = PlmForm(v);
    ChooseLineForm(form);
    PlmNum(v, kPlmForm) = f32(form);
}
std::string PlmShowProfile(const TReliefToolValues&) { return MessageText(kMsgPlmProfile, -39); }
i16 PlmProfileState(const TReliefToolValues& v) {
    const i32 k = PlmSourceIndex(PlmForm(v));
    // Solid forms and the own relief file take no profile.
    return k == kPlmGradientProfile || k == kPlmOutlineProfile ? kEntryPlain : kEntryGreyed;
}
void PlmEditProfile(TReliefToolValues& v, i32) {
    const i32 k = PlmSourceIndex(PlmForm(v));
    if (k != kPlmGradientProfile && k != kPlmOutlineProfile) return;
    // The file choice is handed the panel's window, so that must be open first.
    if (!PlmPanelOpen) PlmDrawPanel(v);
    // The name is edited in place in the slot of the form's own group; the last argument tells
    // gradient (0) from outline (1).
    ChooseProfileFile(PlmText(v, k), 255, PlmPanel, k == kPlmGradientProfile ? 0 : 1);
}
void PlmStepper(TReliefToolValues& v, i32 k, i16 text, f32 lo, f32 hi, f32 step) {
    f32 value = PlmGet(v, k);
    u8 result = 0;
    StepperDialog(MessageText(text, -39), kPlmStepperRow, value, lo, hi, step, result);
    // Result 3 discards the stepped value; with any other result it is stored.
    if (result != 3) PlmNum(v, k) = value;
}
// The limits here and for the factor are those of SanitizePatternLineValues, so a stepped value is
// not changed again when the pattern is built.
void PlmEditDistance(TReliefToolValues& v, i32) { PlmStepper(v, kPlmDistance, kMsgPlmDistance, 0.01f, 1000, 1); }
std::string PlmShowEqualise(const TReliefToolValues& v) {
    // Clamped because the number is an index into the four captions.
    const i32 m = std::clamp(PlmInt(v, kPlmEqualisation), 0, 3);
    return MessageText(kMsgPlmEqualise, -39) + ":" + MessageText(kPlmEqualiseTexts[m], -39);
}
void PlmEditEqualise(TReliefToolValues& v, i32) {
    // Goes round the four choices: 0, 1, 2, 3, then 0 again.
    PlmNum(v, kPlmEqualisation) = f32((std::clamp(PlmInt(v, kPlmEqualisation), 0, 3) + 1) % 4);
}
std::string PlmShowTurn(const TReliefToolValues& v) {
    return MessageText(kMsgPlmTurn, -39) + ":" +
           MessageText(PlmGet(v, kPlmTurn) != 0 ? kMsgPlmYes : kMsgPlmNo, -39).substr(0, 5);
}
// Any value other than 0 counts as on, and turning it off stores exactly 0.
void PlmEditTurn(TReliefToolValues& v, i32) { PlmNum(v, kPlmTurn) = PlmGet(v, kPlmTurn) != 0 ? 0.0f : 1.0f; }
std::string PlmShowScales(const TReliefToolValues&) { return MessageText(kMsgPlmScales, -39); }
void PlmEditScales(TReliefToolValues& v, i32) {
    // The first call sizes the numbers: the references stay valid.
    f32& x = PlmNum(v, kPlmXScale);
    f32& y = PlmNum(v, kPlmYScale);
    f32& z = PlmNum(v, kPlmZScale);
    PatternLineScaleDialog(x, y, z);
}
std::string PlmShowSizes(const TReliefToolValues& v) {
    return MessageText(kMsgPlmSizes, -39) + ":" + kPlmSizeCaptions[std::clamp(PlmInt(v, kPlmSizeMode), 0, 2)];
}
void PlmEditSizes(TReliefToolValues& v, i32) {
    // Goes round equal, growing, and growing then shrinking: 0, 1, 2, then 0.
    PlmNum(v, kPlmSizeMode) = f32((std::clamp(PlmInt(v, kPlmSizeMode), 0, 2) + 1) % 3);
}
void PlmEditFactor(TReliefToolValues& v, i32) { PlmStepper(v, kPlmSizeFactor, kMsgPlmFactor, 0.1f, 10, 0.05f); }
void PlmEditBase(TReliefToolValues& v, i32) {
    // Edited directly in the stored values, with no limits set here.
    InputReliefHeight(kPlmHeightCode, MessageText(kMsgPlmBase, -39), PlmNum(v, kPlmBase));
}

// Two kinds of entries: those with a caption show the number at their index, and those with
// caption 0 and number -1 build their whole text in the shown callback. The order here is the
// order in the menu.
const TReliefParamEntry kPlmEntries[] = {
    {.caption = 0, .icon = "Relief", .number = -1, .shown = PlmShowSwitch, .edit = PlmEditSwitch},
    {.caption = 0, .icon = "Parameter", .number = -1, .shown = PlmShowForm, .edit = PlmEditForm, .state = 0,
     .stateOf = nullptr, .iconOf = PlmFormIcon},
    {.caption = 0, .icon = "1_VTRSVERLAUF32", .number = -1, .shown = PlmShowProfile, .edit = PlmEditProfile,
     .state = 0, .stateOf = PlmProfileState},
    {.caption = kMsgPlmDistance, .icon = "MassX", .number = kPlmDistance, .shown = nullptr,
     .edit = PlmEditDistance},
    {.caption = 0, .icon = "_RELKETTEAUSGL", .number = -1, .shown = PlmShowEqualise, .edit = PlmEditEqualise},
    {.caption = 0, .icon = "DREHEN", .number = -1, .shown = PlmShowTurn, .edit = PlmEditTurn},
    {.caption = 0, .icon = "MassX", .number = -1, .shown = PlmShowScales, .edit = PlmEditScales},
    {.caption = 0, .icon = "MassX", .number = -1, .shown = PlmShowSizes, .edit = PlmEditSizes},
    {.caption = kMsgPlmFactor, .icon = "MassX", .number = kPlmSizeFactor, .shown = nullptr,
     .edit = PlmEditFactor},
    {.caption = kMsgPlmBase, .icon = "1_VTRGRUNDH32", .number = kPlmBase, .shown = nullptr, .edit = PlmEditBase},
};

// computeLayer stays null because the build needs the interactive flag, which only
// computeLayerFlag passes on.
const TReliefToolDescriptor kPlmTool = {
    .op = kPatternLineOp,
    .command = kPatternLineCommand,
    .title = kMsgPlmTitle,
    .applyIcon = "1_MUSTERLIN32",
    // Open and closed contours alike.
    .requiredKinds = 0,
    .kindsMode = 0,
    .kindsMessage = 1289,
    .kindsAsInfo = false,
    .menuRowOffset = 160,
    .entries = kPlmEntries,
    .combineExtras = 384,
    .previewMode = kPreviewWithChosenMode,
    .defaults = PlmDefaults,
    .read = PlmRead,
    .write = PlmWrite,
    .computeLayer = nullptr,
    .prepareReapply = PlmPrepareReapply,
    .begin = PlmBegin,
    .ready = PlmReady,
    .end = PlmEnd,
    .previewOnRelief = false,
    .profileText = -1,
    .profileKind = 1,
    .preview = true,
    // The source panel is drawn each time before the menu shows.
    .titleOf = PlmTitle,
    .computeLayerFlag = PlmCompute,
};

}  // namespace

void ChooseLineForm(i32& form) {
    TFormPicker p;
    // The picker covers the library alone; the own relief file is chosen through the switch entry,
    // and PlmEditForm does not come here for form -1.
    p.last = kPatternLineLastForm;
    p.top = 47;
    p.bottom = 157;
    p.insetX = 25;
    p.insetY = 4;
    p.title = MessageText(kMsgPlmPicker, -39);
    p.next = MessageText(kMsgPlmNext, -39);
    p.previous = MessageText(kMsgPlmPrevious, -39);
    p.take = MessageText(kMsgPlmTake, -39);
    p.picture = [](i32 n) { return FormPictureName("FUP", n); };
    ChooseFormByPicture(form, p);
}

void PatternLineScaleDialog(f32& scaleX, f32& scaleY, f32& scaleZ) {
    std::array<TParamField, kParamOutputRecord> f{};
    SetParamField(f[0], MessageText(kMsgPlmXScale, -29), scaleX, 'R', 0.1f, 10, 8, 3);
    SetParamField(f[1], MessageText(kMsgPlmYScale, -29), scaleY, 'R', 0.1f, 10, 8, 3);
    SetParamField(f[2], MessageText(kMsgPlmZScale, -29), scaleZ, 'R', 0.1f, 10, 8, 3);
    // Result 3 leaves all three scales as they were; otherwise they are taken over together. Only
    // the first three fields of the array are filled and shown.
    if (ParamDialogEx(MessageText(kMsgPlmScaleTitle, -39), f, 3, "", 0, 0, 1) == 3) return;
    scaleX = f[0].Value;
    scaleY = f[1].Value;
    scaleZ = f[2].Value;
}

const TReliefToolDescriptor& PatternLineTool() { return kPlmTool; }
// The interactive run and the rebuild below share one descriptor, so both read, check and build an
// object by the same callbacks.
void ReliefToolPatternLine(u8 flag) { RunReliefTool(kPlmTool, flag); }
void ReapplyPatternLineObject(i32 n) { ReapplyReliefTool(kPlmTool, n); }

}  // namespace quor
