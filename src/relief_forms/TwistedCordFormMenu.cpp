/*
 * Describes the cord tool to the common relief tool menu as a table of callbacks. The state passed
 * between them is one TReliefToolValues, with four numbers indexed by kCordShare to kCordBase and
 * the profile name in texts[0]. RunReliefTool and ReapplyReliefTool get the same descriptor, so a
 * new cord and a rebuilt one are computed by the same KdmCompute, which hands the values to
 * FillCordLayer. The menu table, the entry constants and the switch in KdmEdit have to agree in
 * order.
 */
#include "relief_forms/TwistedCordFormMenu.h"

#include <cctype>
#include <cmath>
#include <string>

#include "foundation/base/RealText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/MessageTexts.h"
#include "relief/HeightProfiles.h"
#include "relief/ProfileFileDialog.h"
#include "relief/ProjectNames.h"
#include "relief/ReliefDisplay.h"
#include "relief_forms/FormProfilePanel.h"
#include "relief_forms/TwistedCordForm.h"
#include "toolpath/PropertyStore.h"
#include "toolpath/ReliefObjectProps.h"
#include "ui/Steppers.h"

namespace quor {

namespace {

constexpr i16 kKdmStepperRow = 6, kKdmBaseRow = 12;
constexpr i32 kKdmNameLength = 255, kKdmSegments = 40;

// Reads a missing number as 0, so a short vector is harmless for display, storing and computing.
f32 KdmNumber(const TReliefToolValues& v, std::size_t k) { return k < v.numbers.size() ? v.numbers[k] : 0.0f; }
std::string& KdmName(TReliefToolValues& v) {
    // Creates the slot first, as callers need a reference through which the name can be changed in
    // place.
    if (v.texts.empty()) v.texts.emplace_back();
    return v.texts[0];
}
std::string KdmNameOf(const TReliefToolValues& v) { return v.texts.empty() ? std::string() : v.texts[0]; }

void KdmDefaults(TReliefToolValues& v) {
    v.mode = cmAdd;
    // Order of the kCord indices: share 30, gap -25, angle 30, base height 0.
    v.numbers = {30.0f, -25.0f, 30.0f, 0.0f};
    v.texts.assign(1, std::string());
}

void KdmRead(i32 n, TReliefToolValues& v) {
    std::string name;
    f32 share = 30, gap = -25, angle = 0, base = 0;
    TCombineMode mode = cmAdd;
    // The property call passes the angle before the base height, and the vector below keeps that
    // order; KdmWrite instead puts the mode directly after the name.
    ReadKordelProps(n, name, share, gap, angle, base, mode);
    v.mode = mode;
    v.numbers = {share, gap, angle, base};
    v.texts.assign(1, name);
}

bool KdmWrite(const std::string& selection, const TReliefToolValues& v) {
    return WriteKordelProps(selection, KdmNameOf(v), v.mode, KdmNumber(v, kCordShare), KdmNumber(v, kCordGap),
                            KdmNumber(v, kCordAngle), KdmNumber(v, kCordBase));
}

void KdmCompute(const TReliefToolValues& v, TReliefRaster& layer, i32& rowIndex) {
    FillCordLayer(KdmNameOf(v), KdmNumber(v, kCordBase), KdmNumber(v, kCordShare), KdmNumber(v, kCordGap),
                  KdmNumber(v, kCordAngle), layer, rowIndex);
}

void KdmStepper(TReliefToolValues& v, std::size_t k, i16 caption, f32 low, f32 high) {
    f32 value = KdmNumber(v, k);
    u8 result = 0;
    StepperDialog(MessageText(caption, -39), kKdmStepperRow, value, low, high, 5.0f, result);
    // Result 3 keeps the old value, as does a number that is not finite. The plain index relies on
    // KdmEdit having grown the vector first.
    if (result != 3 && std::isfinite(value)) v.numbers[k] = value;
}

void KdmEdit(TReliefToolValues& v, i32 entry) {
    // The steppers and the base height input index numbers directly, so the vector must hold four
    // entries before the switch.
    if (v.numbers.size() < kCordNumbers) v.numbers.resize(kCordNumbers, 0.0f);
    // The entry argument counts from 0 and the kCordEntry constants from 1: entry 1 becomes 2, the
    // share. Mode, preview and apply have no case here and change nothing.
    switch (entry + 1) {
    case kCordEntryProfile:
        ChooseProfileFile(KdmName(v), kKdmNameLength, ReliefToolProfilePanel(), 1);
        break;
    case kCordEntryShare: KdmStepper(v, kCordShare, kMsgCordShare, kCordShareMin, kCordShareMax); break;
    case kCordEntryGap: KdmStepper(v, kCordGap, kMsgCordGap, kCordGapMin, kCordGapMax); break;
    case kCordEntryAngle: KdmStepper(v, kCordAngle, kMsgCordAngle, kCordAngleMin, kCordAngleMax); break;
    case kCordEntryBase: InputReliefHeight(kKdmBaseRow, MessageText(1969, -39), v.numbers[kCordBase]); break;
    default: break;
    }
}

std::string KdmValue(i16 caption, f32 value) { return MessageText(caption, -29) + ":" + FormatReal(0, 3, value); }
std::string KdmShowShare(const TReliefToolValues& v) { return KdmValue(kMsgCordShare, KdmNumber(v, kCordShare)); }
std::string KdmShowGap(const TReliefToolValues& v) { return KdmValue(kMsgCordGap, KdmNumber(v, kCordGap)); }
std::string KdmShowAngle(const TReliefToolValues& v) { return KdmValue(kMsgCordAngle, KdmNumber(v, kCordAngle)); }
std::string KdmShowBase(const TReliefToolValues& v) { return KdmValue(1969, KdmNumber(v, kCordBase)); }

// The position in this table is the number KdmEdit switches on, so a row moved here would open the
// wrong input. Rows with caption 0 build their text through shown, which includes the current
// value.
const TReliefParamEntry kKdmEntries[] = {
    {.caption = 1951, .icon = "1_VTRSVERLAUF32", .edit = KdmEdit},
    {.caption = 0, .icon = "QuerVerlauf", .shown = KdmShowShare, .edit = KdmEdit},
    {.caption = 0, .icon = "QuerAbstand", .shown = KdmShowGap, .edit = KdmEdit},
    {.caption = 0, .icon = "QuerWinkel", .shown = KdmShowAngle, .edit = KdmEdit},
    {.caption = 0, .icon = "1_VTRGRUNDH32", .shown = KdmShowBase, .edit = KdmEdit},
};

// Tests the profile name alone; the numbers have usable defaults.
bool KdmReady(const TReliefToolValues& v) { return FormProfileReady(KdmNameOf(v)); }

// The stored name after the frame resolved it in the project folder: a
// name without the extension ".PLI" names a standard profile; a profile
// that no longer exists is reported and the object skipped.
bool KdmPrepareReapply(TReliefToolValues& v) {
    // A reference into v, so the name that ResolveStandardProfile works on is the one the later
    // computation reads.
    std::string& name = KdmName(v);
    if (name.empty()) return false;
    // A name under four characters gets an empty extension and is therefore treated as a standard
    // profile.
    std::string ext = name.size() >= 4 ? name.substr(name.size() - 4) : std::string();
    // Upper case makes "wave.pli" count as a profile file too; the cast is needed because toupper
    // is undefined for negative char values.
    for (char& ch : ext) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    if (ext != ".PLI") ResolveStandardProfile(name, kKdmNameLength, kKdmSegments);
    // Checked after the resolving step, so a standard profile has to exist as well. False makes
    // the rebuild leave this object out.
    if (!FileExistsWild(name)) {
        ReportMissingFile(name);
        return false;
    }
    return true;
}

// Unlike the wall tool, the cord asks for no closed contours and has a prepareReapply step, which
// mends the stored name before a rebuild.
const TReliefToolDescriptor kKdmTool = {
    .op = ptKordel,
    .command = kCordHint,
    .title = kMsgCordTitle,
    .applyIcon = "1_VTRKORDEL32",
    .requiredKinds = 0,
    .kindsMode = 1,
    .menuRowOffset = 160,
    .entries = kKdmEntries,
    .defaults = KdmDefaults,
    .read = KdmRead,
    .write = KdmWrite,
    .computeLayer = KdmCompute,
    .prepareReapply = KdmPrepareReapply,
    .ready = KdmReady,
    .profileText = 0,
    .profileKind = 1,
};

}  // namespace

const TReliefToolDescriptor& CordTool() { return kKdmTool; }
void ReliefToolCord(u8 flag) { RunReliefTool(kKdmTool, flag); }
void ReapplyCordObject(i32 n) { ReapplyReliefTool(kKdmTool, n); }

}  // namespace quor
