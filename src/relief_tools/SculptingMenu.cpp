/*
 * Offers the sculpting form's parameters as menu entries and connects them to the relief-tool
 * runner through one descriptor table. Everything the user edits lives in a TReliefToolValues: a
 * vector of numbers indexed by the kSc constants, one text for the relief file, and the combine
 * mode. SculptValuesOf fills it from the defaults or from a stored object and must run before an
 * entry writes to it. Entry functions then change single numbers in place. SculptParamsOf turns
 * the values back into kernel parameters, both for stamping into the layer and for writing the
 * object's line.
 */
#include "relief_tools/SculptingMenu.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "foundation/base/CamState.h"
#include "foundation/base/RealText.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/MessageTexts.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefToolKit.h"
#include "relief_tools/ReliefRasterInsertPanel.h"
#include "toolpath/PropertyStore.h"
#include "toolpath/ReliefObjectProps.h"
#include "ui/Steppers.h"

namespace quor {

namespace {

constexpr i16 kSctStepperRow = 6;
constexpr i32 kSctNameMax = 255;

// A missing number reads as 0, so a vector that is too short does no harm here. The edit functions
// index the vector directly when writing and have no such guard.
f32 SctNumber(const TReliefToolValues& v, std::size_t k) { return k < v.numbers.size() ? v.numbers[k] : 0.0f; }
// A number of the values as a small integer (0 for no number).
i32 SctInt(const TReliefToolValues& v, std::size_t k) {
    const f32 x = SctNumber(v, k);
    // A NaN fails both comparisons and gives 0. The cast cuts towards zero, so 2.9 becomes 2. The
    // range also lets WriteSCULPTObject narrow these values to i16 without loss.
    return x >= -32768.0f && x <= 32767.0f ? i32(x) : 0;
}
std::string SctText(const TReliefToolValues& v) { return v.texts.empty() ? std::string() : v.texts[0]; }
std::string SctReal(f32 x) { return FormatReal(0, 3, x); }
std::string SctMessage(i16 n) { return MessageText(n, -29); }

// The file's name without folder and extension.
std::string SctShortName(const std::string& path) {
    // The folder is cut off before the dot is looked for, so a dot in a folder name is not taken
    // for an extension: "a.b\leaf" gives "leaf", and "c:\work\leaf.x" gives "leaf" too.
    std::string name = path.substr(path.find_last_of("\\/") == std::string::npos ? 0 : path.find_last_of("\\/") + 1);
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Runs the stepper on a copy of number k and stores it only if finite, because clamp would let a
// NaN through. A finite value is pulled to the nearer limit: 150 with limits 0.01..100 is stored
// as 100. The write needs a vector already sized by SculptValuesOf.
void SctStep(TReliefToolValues& v, std::size_t k, const std::string& caption, f32 low, f32 high, f32 step) {
    f32 x = SctNumber(v, k);
    u8 result = 0;
    StepperDialog(caption, kSctStepperRow, x, low, high, step, result);
    if (std::isfinite(x)) v.numbers[k] = std::clamp(x, low, high);
}

// The functions from here to SctShowHeight build the whole line of an entry, caption included,
// which is why their rows in kSctEntries have caption 0 and number -1.
std::string SctShowProcedure(const TReliefToolValues& v) {
    return SctMessage(kMsgSculptProcedure) + ":" + SculptProcedureCaption(SctInt(v, kScProcedure));
}
std::string SctShowFile(const TReliefToolValues& v) {
    return SctMessage(kMsgSculptReliefFile) + ":\"" + SctShortName(SctText(v)) + "\"";
}
std::string SctShowHeightMode(const TReliefToolValues& v) {
    return SctMessage(kMsgSculpt3DMode) + ":" + SculptHeightModeCaption(SctInt(v, kScHeightMode));
}
std::string SctShowRotate(const TReliefToolValues& v) {
    return SctMessage(kMsgSculptRotate) + ":" + SculptRotateCaption(SctInt(v, kScRotate));
}
std::string SctShowGradient(const TReliefToolValues& v) {
    return SctMessage(kMsgSculptGradient) + ":" + SculptGradientCaption(SctInt(v, kScGradient));
}
std::string SctShowPositionX(const TReliefToolValues& v) {
    return SctMessage(kMsgSculptPosition) + " X " + SctReal(SctNumber(v, kScPositionX));
}
std::string SctShowPositionY(const TReliefToolValues& v) {
    return SctMessage(kMsgSculptPosition) + " Y " + SctReal(SctNumber(v, kScPositionY));
}
std::string SctShowHeight(const TReliefToolValues& v) {
    return SctMessage(kMsgSculptHeight) + ":" + SctReal(SctNumber(v, kScHeight));
}

void SctCycleProcedure(TReliefToolValues& v, i32) {
    const i32 p = SctInt(v, kScProcedure) + 1;
    // After 3 the cycle returns to 0, and a negative stored number also lands on 0, so the result
    // stays within the four known procedures.
    v.numbers[kScProcedure] = f32(p > 3 || p < 0 ? 0 : p);
}
// Acts only for procedure 1, the same condition under which SctFileState shows the entry plain. An
// empty choice or a name with a double quote leaves the previous file in place.
void SctChooseFile(TReliefToolValues& v, i32) {
    if (SctInt(v, kScProcedure) != spReliefFile) return;
    std::string name;
    ChooseReliefFile(name, kSctNameMax);
    if (name.empty()) return;
    if (name.find('"') != std::string::npos) {
        ShowError(MessageText(kMsgQuotedFileName, -39));
        return;
    }
    if (v.texts.empty()) v.texts.emplace_back();
    v.texts[0] = name;
}
// The condition must agree with SctRadiusState, or the entry would look editable and do nothing.
void SctEditRadius(TReliefToolValues& v, i32) {
    if (SctInt(v, kScProcedure) != spSmoothCushion) return;
    SctStep(v, kScRadius, SctMessage(kMsgSculptRadius), 0.01f, 100.0f, 0.1f);
}
void SctCycleHeightMode(TReliefToolValues& v, i32) {
    const i32 m = SctInt(v, kScHeightMode) + 1;
    v.numbers[kScHeightMode] = f32(m > 3 || m < 0 ? 0 : m);
}
void SctEditExtentX(TReliefToolValues& v, i32) {
    SctStep(v, kScExtentX, SctMessage(kMsgSculptExtentX), 0.01f, 100.0f, 0.1f);
}
void SctEditExtentY(TReliefToolValues& v, i32) {
    SctStep(v, kScExtentY, SctMessage(kMsgSculptExtentY), 0.01f, 100.0f, 0.1f);
}
void SctEditHeight(TReliefToolValues& v, i32) {
    SctStep(v, kScHeight, SctMessage(kMsgSculptHeight), 0.01f, 100.0f, 0.1f);
}
// The limits are those ClampSculptParams applies to a stored flat share, so an edited value comes
// back unchanged when the object is read again. The same holds for the positions below.
void SctEditFlat(TReliefToolValues& v, i32) { SctStep(v, kScFlat, SctMessage(kMsgSculptFlat), 0.0f, 0.9f, 0.1f); }
void SctEditAngle(TReliefToolValues& v, i32) {
    SctStep(v, kScAngle, SctMessage(kMsgSculptAngle), -180.0f, 180.0f, 1.0f);
}
// Any non-zero number counts as on and turns to 0, so the stored value need not be exactly 1.
void SctToggleRotate(TReliefToolValues& v, i32) { v.numbers[kScRotate] = SctInt(v, kScRotate) != 0 ? 0.0f : 1.0f; }
void SctCycleGradient(TReliefToolValues& v, i32) {
    v.numbers[kScGradient] = f32(NextSculptGradient(SctInt(v, kScGradient)));
}
void SctEditPositionX(TReliefToolValues& v, i32) {
    SctStep(v, kScPositionX, SctMessage(kMsgSculptPosition) + "X", -0.9f, 0.9f, 0.1f);
}
void SctEditPositionY(TReliefToolValues& v, i32) {
    SctStep(v, kScPositionY, SctMessage(kMsgSculptPosition) + "Y", -0.9f, 0.9f, 0.1f);
}
// The base height has no limits here, unlike the stepper entries: every finite input is taken as
// it is, and one that is not finite leaves the old value.
void SctEditBase(TReliefToolValues& v, i32) {
    f32 x = SctNumber(v, kScBase);
    InputReliefValue(SctMessage(kMsgSculptBase), x, kSctStepperRow, true);
    if (std::isfinite(x)) v.numbers[kScBase] = x;
}

// The entries that depend on the procedure: plain where the value acts,
// greyed where the procedure does not read it.
i16 SctStateWhen(bool applies) { return applies ? kEntryPlain : kEntryGreyed; }
i16 SctFileState(const TReliefToolValues& v) { return SctStateWhen(SctInt(v, kScProcedure) == spReliefFile); }
i16 SctRadiusState(const TReliefToolValues& v) { return SctStateWhen(SctInt(v, kScProcedure) == spSmoothCushion); }
// Flat share and gradient shape the height profile, which a relief file does not use since it
// brings its own form.
i16 SctProfileState(const TReliefToolValues& v) { return SctStateWhen(SctInt(v, kScProcedure) != spReliefFile); }
// Used for the angle and the turning with the path, both greyed for the point bump only.
i16 SctTurnState(const TReliefToolValues& v) { return SctStateWhen(SctInt(v, kScProcedure) != spPointBump); }
i16 SctCushionState(const TReliefToolValues& v) {
    const i32 p = SctInt(v, kScProcedure);
    return SctStateWhen(p == spCushion || p == spSmoothCushion);
}

std::string SctGradientIconOf(const TReliefToolValues& v) { return SculptGradientIcon(SctInt(v, kScGradient)); }

// A row either names a caption and the index of its number, or supplies a shown function that
// builds the text. Rows without a stateOf function apply to all four procedures. A row's stateOf
// should follow what the kernel reads for each procedure.
const TReliefParamEntry kSctEntries[] = {
    {.caption = 0, .icon = "Relief", .number = -1, .shown = SctShowProcedure, .edit = SctCycleProcedure},
    {.caption = 0, .icon = "Relief", .number = -1, .shown = SctShowFile, .edit = SctChooseFile,
     .stateOf = SctFileState},
    {.caption = kMsgSculptRadius, .icon = "BAHNGLAE", .number = kScRadius, .shown = nullptr, .edit = SctEditRadius,
     .stateOf = SctRadiusState},
    {.caption = 0, .icon = "Relief", .number = -1, .shown = SctShowHeightMode, .edit = SctCycleHeightMode},
    {.caption = kMsgSculptExtentX, .icon = "ProjER", .number = kScExtentX, .shown = nullptr, .edit = SctEditExtentX},
    {.caption = kMsgSculptExtentY, .icon = "ProjER", .number = kScExtentY, .shown = nullptr, .edit = SctEditExtentY},
    {.caption = 0, .icon = "ProjEZ", .number = -1, .shown = SctShowHeight, .edit = SctEditHeight},
    {.caption = kMsgSculptFlat, .icon = "RelSpiegFla", .number = kScFlat, .shown = nullptr, .edit = SctEditFlat,
     .stateOf = SctProfileState},
    {.caption = kMsgSculptAngle, .icon = "DreheWagger", .number = kScAngle, .shown = nullptr, .edit = SctEditAngle,
     .stateOf = SctTurnState},
    {.caption = 0, .icon = "DREHEN", .number = -1, .shown = SctShowRotate, .edit = SctToggleRotate,
     .stateOf = SctTurnState},
    {.caption = 0, .icon = "RelLLin", .number = -1, .shown = SctShowGradient, .edit = SctCycleGradient,
     .stateOf = SctProfileState, .iconOf = SctGradientIconOf},
    {.caption = 0, .icon = "PPosEingabe", .number = -1, .shown = SctShowPositionX, .edit = SctEditPositionX,
     .stateOf = SctCushionState},
    {.caption = 0, .icon = "PPosEingabe", .number = -1, .shown = SctShowPositionY, .edit = SctEditPositionY,
     .stateOf = SctCushionState},
    {.caption = kMsgSculptBase, .icon = "GrenzeUnten", .number = kScBase, .shown = nullptr, .edit = SctEditBase},
};

// The defaults are the member initialisers of TSculptParams, so changing them there changes what a
// new object starts with.
void SctDefaults(TReliefToolValues& v) { SculptValuesOf(TSculptParams{}, v); }

// Loads the selected contours and hands them to the kernel with the current values. The count is
// limited to the vector's size so that the kernel cannot read past the loaded records. The extent
// is required by the loader but not used.
void SctCompute(const TReliefToolValues& v, TReliefRaster& layer, i32& rowIndex) {
    std::vector<TVectorRecord> records;
    TExtent2D extent{};
    i32 count = 0;
    LoadSelectionWithExtent(records, extent, count);
    // The tool passes no step: the grid's dx + dy.
    SculptLayer(SculptParamsOf(v), records.data(), std::min(count, i32(records.size())), -1.0f, layer, rowIndex);
}

// Checks a copy of the name, because the values are const here and a failed check clears the
// string it is given. The stored name therefore survives a refusal.
bool SctReady(const TReliefToolValues& v) {
    std::string name = SctText(v);
    return CheckSculptReliefFile(SctInt(v, kScProcedure), name);
}

// Checks the stored name itself, so a missing file leaves it empty in the values. The text is
// created first because texts[0] must exist to be passed by reference.
bool SctPrepareReapply(TReliefToolValues& v) {
    if (v.texts.empty()) v.texts.emplace_back();
    return CheckSculptReliefFile(SctInt(v, kScProcedure), v.texts[0]);
}

// The one table behind a new object, a re-edit and a re-apply: SculptingTool and ReapplySculpting
// both pass it to the common runner. The begin and end hooks stay null because the tool keeps no
// state outside its values.
const TReliefToolDescriptor kSctTool = {
    .op = ptSculpt,
    .command = kSculptingCommand,
    .title = kMsgSculptTitle,
    .applyIcon = "_SCULPING",
    .requiredKinds = 0,
    .kindsMessage = 1289,
    .kindsAsInfo = false,
    .menuRowOffset = 32,
    .entries = kSctEntries,
    .combineExtras = 0x1C0,
    .previewMode = kPreviewWithChosenMode,
    .defaults = SctDefaults,
    .read = ReadSCULPTObject,
    .write = WriteSCULPTObject,
    .computeLayer = SctCompute,
    .prepareReapply = SctPrepareReapply,
    .begin = nullptr,
    .ready = SctReady,
    .end = nullptr,
    .previewOnRelief = false,
    // The tool stamps on apply only.
    .preview = false,
};

}  // namespace

// The inverse of SculptValuesOf. Nothing is clamped here, and missing numbers arrive as 0. A new
// parameter needs a kSc index, a line in both functions, and a place in the read and write calls
// below.
TSculptParams SculptParamsOf(const TReliefToolValues& v) {
    TSculptParams p;
    p.procedure = SctInt(v, kScProcedure);
    p.reliefFile = SctText(v);
    p.smoothRadius = SctNumber(v, kScRadius);
    p.heightMode = SctInt(v, kScHeightMode);
    p.extentX = SctNumber(v, kScExtentX);
    p.extentY = SctNumber(v, kScExtentY);
    p.height = SctNumber(v, kScHeight);
    p.flatShare = SctNumber(v, kScFlat);
    p.angle = SctNumber(v, kScAngle);
    p.rotateWithPath = SctInt(v, kScRotate);
    p.gradient = SctInt(v, kScGradient);
    p.positionX = SctNumber(v, kScPositionX);
    p.positionY = SctNumber(v, kScPositionY);
    p.baseHeight = SctNumber(v, kScBase);
    p.mode = v.mode;
    return p;
}

void SculptValuesOf(const TSculptParams& p, TReliefToolValues& v) {
    v.mode = p.mode;
    // Sizes the vector to all 13 numbers, which makes the direct writes here and in the edit
    // functions stay in bounds.
    v.numbers.assign(kScNumbers, 0.0f);
    v.numbers[kScProcedure] = f32(p.procedure);
    v.numbers[kScRadius] = p.smoothRadius;
    v.numbers[kScHeightMode] = f32(p.heightMode);
    v.numbers[kScExtentX] = p.extentX;
    v.numbers[kScExtentY] = p.extentY;
    v.numbers[kScHeight] = p.height;
    v.numbers[kScFlat] = p.flatShare;
    v.numbers[kScAngle] = p.angle;
    v.numbers[kScRotate] = f32(p.rotateWithPath);
    v.numbers[kScGradient] = f32(p.gradient);
    v.numbers[kScPositionX] = p.positionX;
    v.numbers[kScPositionY] = p.positionY;
    v.numbers[kScBase] = p.baseHeight;
    v.texts.assign(1, p.reliefFile);
}

// The relief file has a text of its own outside the run of procedure texts, so the cushions move
// down by one: procedure 2 gives 14406 + 2 - 1 = 14407 and procedure 3 gives 14408. Without the
// -1, procedure 3 would show 14409, the first height-mode text.
std::string SculptProcedureCaption(TSculptProcedure procedure) {
    if (procedure == spReliefFile) return SctMessage(kMsgSculptReliefFile);
    if (procedure == spPointBump) return SctMessage(kMsgSculptProcedureFirst);
    if (procedure == spCushion || procedure == spSmoothCushion)
        return SctMessage(i16(kMsgSculptProcedureFirst + procedure - 1));
    return SctMessage(kMsgSculptError);
}

// Modes 0..3 map to texts 14409..14412. The next number, 14413, is the error text, so the range
// check must grow together with the texts.
std::string SculptHeightModeCaption(TSculptHeightMode mode) {
    return mode >= 0 && mode <= 3 ? SctMessage(i16(kMsgSculptModeFirst + mode)) : SctMessage(kMsgSculptError);
}

std::string SculptRotateCaption(i32 rotate) { return SctMessage(rotate != 0 ? 100 : 101); }

namespace {
// The gradient types the entry offers, in the order of their texts and icons.
constexpr i32 kSctGradients[] = {0, 1, 2, 4, 5};
// Must keep the length and order of kSctGradients, since SctGradientIndex supplies the position
// for both.
constexpr const char* kSctGradientIcons[] = {"RelSprung", "RelLLin", "_RELLRADIUS", "RelLParab", "RelLCUBIC"};
// Gives the position in the list and not the type, because the types skip 3: type 4 has position 3
// and so text 14417, type 5 has position 4 and text 14418. Type 3 or any unknown type gives -1.
i32 SctGradientIndex(i32 gradient) {
    for (std::size_t k = 0; k < std::size(kSctGradients); ++k)
        if (kSctGradients[k] == gradient) return i32(k);
    return -1;
}
}  // namespace

std::string SculptGradientCaption(i32 gradient) {
    const i32 k = SctGradientIndex(gradient);
    return k < 0 ? SctMessage(kMsgSculptError) : SctMessage(i16(kMsgSculptGradientFirst + k));
}

std::string SculptGradientIcon(i32 gradient) {
    const i32 k = SctGradientIndex(gradient);
    return k < 0 ? SctMessage(kMsgSculptError) : std::string(kSctGradientIcons[k]);
}

// The successors are written out separately from kSctGradients, so a type added to that list must
// be added here too, or the entry would never reach it. Type 3 is not offered but can still be
// left towards 4.
i32 NextSculptGradient(i32 gradient) {
    switch (gradient) {
    case 0: return 1;
    case 1: return 2;
    case 2:
    case 3: return 4;
    case 4: return 5;
    default: return 0;
    }
}

// The other procedures pass without a look at the name, so a chosen file is kept while the user
// cycles through them.
bool CheckSculptReliefFile(TSculptProcedure procedure, std::string& name) {
    if (procedure != spReliefFile) return true;
    if (!name.empty() && FileExistsStr(name)) return true;
    ShowError(MessageText(kMsgSculptFileMissing, -39));
    name.clear();
    return false;
}

const TReliefToolDescriptor& SculptingDescriptor() { return kSctTool; }

void SculptingTool(u8 isNew) { RunReliefTool(kSctTool, isNew); }

void SculptingCommand() { SculptingTool(1); }

void ReapplySculpting(i32 n) { ReapplyReliefTool(kSctTool, n); }

void ReadSCULPTObject(i32 n, TReliefToolValues& v) {
    TSculptParams p;
    // The property reader works with 16-bit integers while the parameters hold 32-bit ones, hence
    // these locals. They start at the same values as the defaults of TSculptParams.
    i16 procedure = 0, heightMode = 0, rotate = 1, gradient = 1;
    ReadSculptProps(n, procedure, p.reliefFile, p.smoothRadius, heightMode, p.extentX, p.extentY, p.height,
                    p.flatShare, p.angle, rotate, gradient, p.positionX, p.positionY, p.baseHeight, p.mode);
    p.procedure = procedure;
    p.heightMode = heightMode;
    p.rotateWithPath = rotate;
    p.gradient = gradient;
    // Clamping comes before the conversion, so the menu and the kernel both start from values
    // within their limits, whatever the stored line held.
    ClampSculptParams(p);
    SculptValuesOf(p, v);
}

// After the file name, the arguments run in the reverse of the order ReadSculptProps uses. Many
// neighbours share the type f32, so two swapped ones would compile and quietly store wrong values.
bool WriteSCULPTObject(const std::string& selection, const TReliefToolValues& v) {
    const TSculptParams p = SculptParamsOf(v);
    return WriteSculptProps(selection, i16(p.procedure), p.reliefFile, p.mode, p.baseHeight, p.positionY, p.positionX,
                            i16(p.gradient), i16(p.rotateWithPath), p.angle, p.flatShare, p.height, p.extentY,
                            p.extentX, i16(p.heightMode), p.smoothRadius);
}

}  // namespace quor
