/*
 * Fits the poly radius into the common relief tool pattern: kPrmTool gathers the menu entries and
 * callbacks, and RunReliefTool and ReapplyReliefTool work from that table. The values travel as a
 * TReliefToolValues, which PolyRadiusOf and PolyRadiusValuesOf convert to and from the
 * computation's own struct. They start from the parameter record or from a stored object, and go
 * back to the record when the tool ends with a positive result.
 */
#include "relief_forms/PolyRadiusFormMenu.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/RealText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/MessageTexts.h"
#include "relief/ProfileFileDialog.h"
#include "relief/ProjectNames.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefToolKit.h"
#include "relief/ReliefToolMenus.h"
#include "relief_tools/ReliefObjectTable.h"
#include "toolpath/PropertyStore.h"
#include "toolpath/ReliefObjectProps.h"
#include "ui/Steppers.h"

namespace quor {

namespace {

constexpr i16 kPrmHeightRow = 12;
constexpr i16 kPrmProfileKind = 1;  // the standard profile "#Rad003.000"

// A missing number reads as 0, because callers with const values cannot fill them up through
// PrmSize first.
f32 PrmNumber(const TReliefToolValues& v, std::size_t k) { return k < v.numbers.size() ? v.numbers[k] : 0.0f; }
// Brings the values to at least two numbers and one text; the editors call it first because they
// index both directly.
void PrmSize(TReliefToolValues& v) {
    if (v.numbers.size() < kPolyRadiusNumbers) v.numbers.resize(kPolyRadiusNumbers, 0.0f);
    if (v.texts.empty()) v.texts.emplace_back();
}
std::string PrmProfile(const TReliefToolValues& v) { return v.texts.empty() ? "" : v.texts[0]; }

void PrmChooseProfile(TReliefToolValues& v, i32) {
    PrmSize(v);
    // The limit of 255 matches the ShortString that holds the profile name in the parameter
    // record.
    ChooseProfileFile(v.texts[0], 255, ReliefToolProfilePanel(), kPrmProfileKind);
}

void PrmEditTarget(TReliefToolValues& v, i32) {
    PrmSize(v);
    f32 value = v.numbers[kPolyRadiusTarget];
    u8 result = 0;
    StepperDialog(MessageText(kMsgPolyRadiusTargetCaption, -29), kPolyRadiusTargetRow, value, 0.0f,
                  kPolyRadiusTargetMax, kPolyRadiusTargetStep, result);
    // Result 3 keeps the old value. The finite test is needed beside the clamp, since std::clamp
    // lets NaN through.
    if (result != 3 && std::isfinite(value)) v.numbers[kPolyRadiusTarget] = std::clamp(value, 0.0f, kPolyRadiusTargetMax);
}

void PrmEditBase(TReliefToolValues& v, i32) {
    PrmSize(v);
    InputReliefHeight(kPrmHeightRow, MessageText(kMsgPolyRadiusBase, -39), v.numbers[kPolyRadiusBase]);
}

std::string PrmShowTarget(const TReliefToolValues& v) { return ":" + FormatReal(0, 3, PrmNumber(v, kPolyRadiusTarget)); }
std::string PrmShowBase(const TReliefToolValues& v) { return " " + FormatReal(0, 3, PrmNumber(v, kPolyRadiusBase)); }

const TReliefParamEntry kPrmEntries[] = {
    {.caption = kMsgPolyRadiusProfile, .icon = "1_VTRSVERLAUF32", .number = -1, .shown = nullptr,
     .edit = PrmChooseProfile, .state = kEntryNormal},
    {.caption = kMsgPolyRadiusTarget, .icon = "1_VTRSKALZ32", .number = -1, .shown = PrmShowTarget,
     .edit = PrmEditTarget, .state = kEntryNormal},
    {.caption = kMsgPolyRadiusBase, .icon = "1_VTRGRUNDH32", .number = -1, .shown = PrmShowBase,
     .edit = PrmEditBase, .state = kEntryNormal},
};

// The target height starts at 0 here, as the parameter record does not hold it.
void PrmDefaults(TReliefToolValues& v) { v = PolyRadiusValuesOf(LoadPolyRadiusParams()); }

void PrmCompute(const TReliefToolValues& v, TReliefRaster& layer, i32& rowIndex) {
    const TPolyRadius p = PolyRadiusOf(v);
    // The callback returns nothing, so a refused line or profile is passed on through CamError.
    // The layer comes from the caller; unlike ComputePolyRadius, nothing is opened or closed here.
    if (!PolyRadiusFromSelection(p.profile, p.targetHeight, p.baseHeight, layer, rowIndex)) CamError = 1;
}

// The selection is one straight line.
bool PrmBegin(TReliefToolValues& v, u8) {
    PrmSize(v);
    std::vector<TVectorRecord> records;
    TVectorRecord s{}, e{};
    // Applies the same PolyRadiusLine test as the computation, so a selection of more than two
    // records or a line under 0.001 mm is turned away before the menu values matter.
    if (!ReadRecordFile(kObjectSelectionFile, records) || !PolyRadiusLine(records, s, e)) {
        ShowError(MessageText(1289, -39));
        return false;
    }
    return true;
}

// Checks only that a name is there; whether the file yields points is found out in
// PolyRadiusFromSelection.
bool PrmReady(const TReliefToolValues& v) {
    if (!PrmProfile(v).empty()) return true;
    ShowInfo(MessageText(kMsgPolyRadiusNoProfile, -39));
    return false;
}

void PrmEnd(TReliefToolValues& v, u8, i16 result) {
    // A result of 0 or less leaves the record as it was.
    if (result > 0) StorePolyRadiusParams(PolyRadiusOf(v));
}

// A stored profile must name a file of more than one byte (the resolution
// in the project folder empties the name of a shorter one).
bool PrmPrepareReapply(TReliefToolValues& v) {
    const std::string name = PrmProfile(v);
    if (name.empty()) {
        ShowInfo(MessageText(kMsgPolyRadiusNoProfile, -39));
        return false;
    }
    // The size is asked only once the file is known to exist; a file of 0 or 1 byte is reported
    // like a missing one.
    if (ReliefFileExists(name) && FileSizeOf(name) > 1) return true;
    ReportMissingFile(name);
    return false;
}

// The designated initialisers must follow the member order of TReliefToolDescriptor. The text 1289
// for a wrong kind of contour is the one PrmBegin shows for a line that is not straight, so both
// refusals read alike.
const TReliefToolDescriptor kPrmTool = {
    .op = ptPolyra,
    .command = kPolyRadiusCommand,
    .title = kMsgPolyRadiusName,
    .applyIcon = "1_POLYRADIUS32",
    .requiredKinds = kContourOpen,
    .kindsMode = 0,
    .kindsMessage = 1289,
    .kindsAsInfo = false,
    .menuRowOffset = 160,
    .entries = kPrmEntries,
    .combineExtras = 0,
    .previewMode = cmCopy,
    .defaults = PrmDefaults,
    .read = ReadPOLYRAObject,
    .write = WritePOLYRAObject,
    .computeLayer = PrmCompute,
    .prepareReapply = PrmPrepareReapply,
    .begin = PrmBegin,
    .ready = PrmReady,
    .end = PrmEnd,
    .previewOnRelief = false,
    .profileText = 0,
    .profileKind = kPrmProfileKind,
};

}  // namespace

TPolyRadius PolyRadiusOf(const TReliefToolValues& v) {
    TPolyRadius p;
    p.mode = v.mode;
    p.profile = PrmProfile(v);
    p.targetHeight = PrmNumber(v, kPolyRadiusTarget);
    p.baseHeight = PrmNumber(v, kPolyRadiusBase);
    return p;
}

// Record and object values both enter the pattern here, so heights that are not finite become 0
// for either source.
TReliefToolValues PolyRadiusValuesOf(const TPolyRadius& p) {
    TReliefToolValues v;
    v.mode = p.mode;
    v.numbers.assign(kPolyRadiusNumbers, 0.0f);
    v.numbers[kPolyRadiusTarget] = std::isfinite(p.targetHeight) ? p.targetHeight : 0.0f;
    v.numbers[kPolyRadiusBase] = std::isfinite(p.baseHeight) ? p.baseHeight : 0.0f;
    v.texts = {p.profile};
    return v;
}

const TReliefToolDescriptor& PolyRadiusDescriptor() { return kPrmTool; }

void ReliefToolPolyRadius(u8 flag) { RunReliefTool(kPrmTool, flag); }

void NewPolyRadius() { ReliefToolPolyRadius(1); }

void ReapplyPolyRadiusObject(i32 n) { ReapplyReliefTool(kPrmTool, n); }

void ReadPOLYRAObject(i32 n, TReliefToolValues& v) {
    TPolyRadius p;
    ReadPolyraProps(n, p.profile, p.baseHeight, p.mode, p.targetHeight);
    v = PolyRadiusValuesOf(p);
}

bool WritePOLYRAObject(const std::string& selection, const TReliefToolValues& v) {
    const TPolyRadius p = PolyRadiusOf(v);
    // The mode stands before the base height here, while ReadPolyraProps takes the base height
    // first; keep the two orders apart when changing either call.
    return WritePolyraProps(selection, p.profile, p.mode, p.baseHeight, p.targetHeight);
}

}  // namespace quor
