/*
 * Describes the lattice to the common relief tool code: kLtTool bundles the callbacks that
 * default, read, edit, write and compute one TReliefToolValues, whose numbers are addressed by the
 * kLattice indices. The strand file is generated at entry and again after the dialog, while the
 * layer step generates its own strands from the same values. The Pattern functions take the
 * value's index as a parameter, so that tools with another order of numbers can use them. A
 * reapply first makes sure that the profile can be found if the object has to be computed.
 */
#include "relief_forms/LatticeFormMenu.h"

#include <array>
#include <cmath>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/RealText.h"
#include "foundation/files/MessageTexts.h"
#include "drawing/VectorExtents.h"
#include "relief/ProfileFileDialog.h"
#include "relief/ProjectNames.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefGuardedIo.h"
#include "relief_forms/PatternLines.h"
#include "relief_forms/LatticeForm.h"
#include "relief_tools/ReliefObjectTable.h"
#include "toolpath/PropertyStore.h"
#include "toolpath/ReliefObjectProps.h"
#include "ui/ParamDialog.h"

namespace quor {

namespace {

constexpr i16 kMsgLtTitle = 710, kMsgLtParameters = 711, kMsgLtPitch = 705, kMsgLtAngle = 706,
              kMsgLtStrandHeight = 707, kMsgLtWidth = 708, kMsgLtSmoothing = 709;
constexpr i16 kMsgPatProfile = 1951, kMsgPatEnds = 1959, kMsgPatRound = 1727, kMsgPatSmooth = 446,
              kMsgPatBase = 1969, kMsgPatNoProfile = 16301;
constexpr i16 kPatBaseRow = 12;

// An index past the end reads as 0, and so does a negative one, because the cast turns it into a
// huge size. Callers need no size check of their own.
f32 LtNumber(const TReliefToolValues& v, i32 k) {
    return std::size_t(k) < v.numbers.size() ? v.numbers[std::size_t(k)] : 0.0f;
}

void LtDefaults(TReliefToolValues& v) {
    v.mode = cmAdd;
    // The order must follow the kLattice indices: pitch 5, angle 0, strand height 2, width 2,
    // smoothing 0, base height 2, ends 0 (smooth).
    v.numbers = {5.0f, 0.0f, 2.0f, 2.0f, 0.0f, 2.0f, 0.0f};
    // The empty name makes PatternProfileChosen refuse until a profile has been picked.
    v.texts = {""};
}

void LtRead(i32 n, TReliefToolValues& v) {
    std::string name;
    f32 p = 0, zb = 0, w = 0, zh = 0, angle = 0;
    TCombineMode mode = cmAdd;
    u8 ends = 0, smoothing = 0;
    // The property record delivers the values in another order than the indices, so they go
    // through locals and are sorted into place below; swapping two of them there would silently
    // exchange, for example, width and strand height.
    ReadGitterProps(n, name, p, mode, ends, zb, smoothing, w, zh, angle);
    v.mode = mode;
    v.numbers = {p, angle, zh, w, f32(smoothing), zb, f32(ends)};
    v.texts = {PatternProfileFromStore(name, kLatticeStandardProfile)};
}

// Counterpart of LtRead: the profile name is converted back to its stored form, and smoothing and
// end style are narrowed to bytes again.
bool LtWrite(const std::string& selection, const TReliefToolValues& v) {
    return WriteGitterProps(selection, PatternProfileToStore(v.texts.empty() ? std::string() : v.texts[0]),
                            u8(LtNumber(v, kLatticeSmoothing)), v.mode, u8(LtNumber(v, kLatticeEnds)),
                            LtNumber(v, kLatticeBase), LtNumber(v, kLatticeWidth), LtNumber(v, kLatticeStrandHeight),
                            LtNumber(v, kLatticeAngle), LtNumber(v, kLatticePitch));
}

void LtComputeLayer(const TReliefToolValues& v, TReliefRaster& layer, i32& rowIndex) {
    FillLatticeLayer(layer, rowIndex, u8(LtNumber(v, kLatticeSmoothing)), v.texts.empty() ? "" : v.texts[0],
                     u8(LtNumber(v, kLatticeEnds)), LtNumber(v, kLatticeBase), LtNumber(v, kLatticeWidth),
                     LtNumber(v, kLatticeStrandHeight), LtNumber(v, kLatticeAngle), LtNumber(v, kLatticePitch));
}

// The strands for the contours' extent, at entry and after each dialog.
void LtLines(const TReliefToolValues& v) {
    TExtent2D extent{};
    FileExtentBusy(kObjectSelectionFile, true, extent);
    GenerateLatticeStrands(kPatternLinesFile, extent, u8(LtNumber(v, kLatticeSmoothing)), LtNumber(v, kLatticeWidth),
                           LtNumber(v, kLatticeStrandHeight), LtNumber(v, kLatticeAngle), LtNumber(v, kLatticePitch));
    // An error while these strands are made must not linger and block the tool; FillLatticeLayer
    // generates them anew and keeps its own error.
    CamError = 0;
}
bool LtBegin(TReliefToolValues& v, u8) {
    LtLines(v);
    return true;
}

// The dialog writes straight into the elements, so numbers must already hold the first five
// values; LtDefaults and LtRead both supply seven. After a cancel the strands are made again from
// unchanged values.
void LtEditDialog(TReliefToolValues& v, i32) {
    // Smoothing is kept as f32 but the dialog wants a u8 reference, hence the local copy that is
    // written back below.
    u8 s = u8(LtNumber(v, kLatticeSmoothing)), result = 0;
    LatticeDialog(v.numbers[std::size_t(kLatticePitch)], v.numbers[std::size_t(kLatticeAngle)],
                  v.numbers[std::size_t(kLatticeStrandHeight)], v.numbers[std::size_t(kLatticeWidth)], s, result);
    v.numbers[std::size_t(kLatticeSmoothing)] = f32(s);
    LtLines(v);
}

std::string LtDialogShown(const TReliefToolValues&) { return PatternCaption(kMsgLtParameters, 19); }
std::string LtEndsShown(const TReliefToolValues& v) { return PatternEndsShown(v, kLatticeEnds); }
std::string LtEndsIcon(const TReliefToolValues& v) { return PatternEndsIcon(v, kLatticeEnds); }
void LtToggleEnds(TReliefToolValues& v, i32) {
    // Any value other than 1 counts as smooth and becomes 1, so two toggles always end in exactly
    // 0 or 1.
    v.numbers[std::size_t(kLatticeEnds)] = LtNumber(v, kLatticeEnds) == 1 ? 0.0f : 1.0f;
}
std::string LtBaseShown(const TReliefToolValues& v) { return PatternBaseShown(v, kLatticeBase); }
void LtInputBase(TReliefToolValues& v, i32) { PatternInputBase(v, kLatticeBase); }

// The order gives the side-menu entries 1 to 4 named in LatticeForm.h. Entries with caption 0 get
// their text from the shown callback, which can include the current value; the end style also
// changes its icon through iconOf.
const TReliefParamEntry kLtEntries[] = {
    {.caption = 0, .icon = "1_VTRGITTER32", .number = -1, .shown = LtDialogShown, .edit = LtEditDialog},
    {.caption = kMsgPatProfile, .icon = "1_VTRSVERLAUF32", .number = -1, .shown = nullptr,
     .edit = PatternChooseProfile},
    {.caption = 0, .icon = "1_RELENDGLATT32", .number = -1, .shown = LtEndsShown, .edit = LtToggleEnds, .state = 0,
     .stateOf = nullptr, .iconOf = LtEndsIcon},
    {.caption = 0, .icon = "1_VTRGRUNDH32", .number = -1, .shown = LtBaseShown, .edit = LtInputBase},
};

// The ready callback is the check for a chosen profile, and profileText is the index of the
// profile name in texts, so it has to agree with LtRead and LtWrite.
const TReliefToolDescriptor kLtTool = {
    .op = ptGitter,
    .command = kLatticeHint,
    .title = kMsgLtTitle,
    .applyIcon = "1_VTRGITTER32",
    .requiredKinds = kContourClosed,
    .menuRowOffset = 160,
    .entries = kLtEntries,
    .defaults = LtDefaults,
    .read = LtRead,
    .write = LtWrite,
    .computeLayer = LtComputeLayer,
    .begin = LtBegin,
    .ready = PatternProfileChosen,
    .profileText = 0,
    .profileKind = 1,
};

}  // namespace


// The text is cut first and trimmed afterwards, so the result can be shorter than n: two blanks
// followed by "Pitch" with n 5 is cut to two blanks and "Pit", which leaves "Pit".
std::string PatternCaption(i16 text, std::size_t n) {
    std::string s = MessageText(text, -39).substr(0, n);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(0, 1);
    return s;
}

std::string PatternEndsShown(const TReliefToolValues& v, i32 ends) {
    // Round only for exactly 1; a missing element or any other value shows as smooth, the same
    // rule as in PatternEndsIcon.
    const bool round = std::size_t(ends) < v.numbers.size() && v.numbers[std::size_t(ends)] == 1;
    return MessageText(kMsgPatEnds, -29) + ":" + MessageText(round ? kMsgPatRound : kMsgPatSmooth, -29);
}

const char* PatternEndsIcon(const TReliefToolValues& v, i32 ends) {
    const bool round = std::size_t(ends) < v.numbers.size() && v.numbers[std::size_t(ends)] == 1;
    return round ? "1_RELENDRUND32" : "1_RELENDGLATT32";
}

std::string PatternBaseShown(const TReliefToolValues& v, i32 base) {
    const f32 zb = std::size_t(base) < v.numbers.size() ? v.numbers[std::size_t(base)] : 0.0f;
    return MessageText(kMsgPatBase, -29) + ":" + FormatReal(0, 3, zb);
}

void PatternInputBase(TReliefToolValues& v, i32 base) {
    // The element is handed to the input directly, so it has to exist first; added elements start
    // at 0.
    if (v.numbers.size() <= std::size_t(base)) v.numbers.resize(std::size_t(base) + 1, 0.0f);
    InputReliefHeight(kPatBaseRow, MessageText(kMsgPatBase, -39), v.numbers[std::size_t(base)]);
}

bool PatternProfileChosen(const TReliefToolValues& v) {
    if (!v.texts.empty() && !v.texts[0].empty()) return true;
    ShowInfo(MessageText(kMsgPatNoProfile, -39));
    return false;
}

void PatternChooseProfile(TReliefToolValues& v, i32) {
    // Makes sure there is a text 0 for the file choice to fill.
    if (v.texts.empty()) v.texts.resize(1);
    ChooseProfileFile(v.texts[0], 255, ReliefToolProfilePanel(), 1);
}

// The parameters are only copied into fields at first and written back after the dialog, so a
// cancel leaves all five untouched. The field positions 0 to 4 must match in both halves.
void LatticeDialog(f32& pitch, f32& angle, f32& strandHeight, f32& width, u8& smoothing, u8& result) {
    std::array<TParamField, kParamOutputRecord> f{};
    SetParamField(f[0], PatternCaption(kMsgLtPitch, 29), pitch, 'S', 0.1f, 9999.0f, 8, 3);
    SetParamField(f[1], PatternCaption(kMsgLtAngle, 29), angle, 'S', -360.0f, 360.0f, 8, 3);
    SetParamField(f[2], PatternCaption(kMsgLtStrandHeight, 29), strandHeight, 'S', 0.0f, 9999.0f, 8, 3);
    SetParamField(f[3], PatternCaption(kMsgLtWidth, 29), width, 'S', 0.0f, 9999.0f, 8, 3);
    SetParamField(f[4], PatternCaption(kMsgLtSmoothing, 29), f32(smoothing), 'B', 0.0f, 1.0f, 5, 0);
    result = ParamDialogHelp(PatternCaption(kMsgLtParameters, 19), f, 5, "RelGitterEing", 160, 100);
    if (result == 3) return;
    pitch = f[0].Value;
    angle = f[1].Value;
    strandHeight = f[2].Value;
    width = f[3].Value;
    // The field is a real number and is rounded to a flag: 0.4 gives 0, 0.6 gives 1.
    smoothing = std::nearbyint(f[4].Value) >= 1 ? 1 : 0;
}

const TReliefToolDescriptor& LatticeTool() { return kLtTool; }
void ReliefToolLattice(u8 flag) { RunReliefTool(kLtTool, flag); }
void ReapplyLatticeObject(i32 n) {
    if (PatternProfileStillThere(kLtTool, n)) ReapplyReliefTool(kLtTool, n);
}

// Loads the object's values as a reapply needs them, defaults first so that a tool without a read
// callback still has a valid set.
bool PatternProfileStillThere(const TReliefToolDescriptor& tool, i32 n) {
    TReliefToolValues v;
    if (tool.defaults) tool.defaults(v);
    if (tool.read) tool.read(n, v);
    // An inactive mode computes nothing and a fitting cached layer needs no sweep, so a lost
    // profile does not matter in either case and is not reported.
    if (CombineModeInactive(v.mode) || CachedLayerFits(n)) return true;
    const std::string name = v.texts.empty() ? std::string() : v.texts[0];
    // Resolving changes the string, so it works on a copy and the message can still show the name
    // as read.
    std::string resolved = name;
    ResolveProjectFile(resolved, 255);
    if (!resolved.empty() && ReliefFileExists(resolved)) return true;
    ReportMissingFile(name);
    return false;
}

}  // namespace quor
