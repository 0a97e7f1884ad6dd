/*
 * Connects the character projection to the shared relief tool runner through the descriptor
 * kCpjTool. The edited state is one profile name in texts[0] and three numbers for base height,
 * fill switch and reserved byte; CpjDefaults gives both vectors their size, and the entries then
 * index them directly. Heights are computed by FillCharProjectionLayer, which reports failure
 * through CamError. A new object starts in add mode, but CpjEnd switches the mode to maximum,
 * which is why the menu offers no choice of mode.
 */
#include "relief_forms/CharProjectionFormMenu.h"

#include <cctype>
#include <string>

#include "foundation/base/CamState.h"
#include "foundation/base/RealText.h"
#include "foundation/files/MessageTexts.h"
#include "relief/HeightProfiles.h"
#include "relief/ProjectNames.h"
#include "relief/ReliefDisplay.h"
#include "relief_forms/FormProfilePanel.h"
#include "relief_tools/ReliefObjectTable.h"
#include "relief_tools/ReliefToolPatternMenu.h"
#include "toolpath/PropertyStore.h"
#include "toolpath/ReliefObjectProps.h"

namespace quor {

namespace {

constexpr std::size_t kCpjBase = 0, kCpjFill = 1, kCpjReserved = 2, kCpjNumbers = 3;

f32 CpjNumber(const TReliefToolValues& v, std::size_t k) { return k < v.numbers.size() ? v.numbers[k] : 0.0f; }
// Creates the name slot when it is missing, so callers can edit the name in place. The reference
// is valid only until the texts vector changes size.
std::string& CpjName(TReliefToolValues& v) {
    if (v.texts.empty()) v.texts.emplace_back();
    return v.texts[0];
}
std::string CpjNameOf(const TReliefToolValues& v) { return v.texts.empty() ? std::string() : v.texts[0]; }

void CpjChoose(TReliefToolValues& v, i32) { ChooseFormProfile(CpjName(v)); }
// Any nonzero value counts as on and becomes 0, so the switch holds exactly 0 or 1 after the first
// use.
void CpjToggleFill(TReliefToolValues& v, i32) { v.numbers[kCpjFill] = CpjNumber(v, kCpjFill) != 0 ? 0.0f : 1.0f; }
void CpjEditBase(TReliefToolValues& v, i32) {
    InputReliefHeight(12, MessageText(1969, -39), v.numbers[kCpjBase]);
}

std::string CpjTrimmed(std::string s) {
    // The cut comes before the trimming, so blanks count towards the five characters: "  ab cdef"
    // becomes "  ab " and then "ab".
    s = s.substr(0, 5);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(s.begin());
    return s;
}
std::string CpjShowFill(const TReliefToolValues& v) {
    return MessageText(kMsgCharProjFill, -29) + ":" + CpjTrimmed(MessageText(CpjNumber(v, kCpjFill) != 0 ? 100 : 101, -29));
}
std::string CpjShowBase(const TReliefToolValues& v) {
    return MessageText(1969, -29) + ":" + FormatReal(0, 3, CpjNumber(v, kCpjBase));
}

std::string CpjFillIcon(const TReliefToolValues& v) { return CpjNumber(v, kCpjFill) != 0 ? "FuellenJA" : "FuellenNein"; }

const TReliefParamEntry kCpjEntries[] = {
    {.caption = 1951, .icon = "1_VTRSVERLAUF32", .edit = CpjChoose},
    {.caption = 0, .icon = "FuellenNein", .shown = CpjShowFill, .edit = CpjToggleFill, .iconOf = CpjFillIcon},
    {.caption = 0, .icon = "1_VTRGRUNDH32", .shown = CpjShowBase, .edit = CpjEditBase},
};

void CpjDefaults(TReliefToolValues& v) {
    v.mode = cmAdd;
    v.numbers.assign(kCpjNumbers, 0.0f);
    v.numbers[kCpjReserved] = 1;
    v.texts.assign(1, std::string());
}

void CpjRead(i32 n, TReliefToolValues& v) {
    std::string name;
    u8 reserved = 1, fill = 0;
    f32 base = 0;
    TCombineMode mode = cmAdd;
    ReadStrekaProps(n, name, reserved, base, fill, mode);
    // Sizes both vectors before they are indexed. It also resets the mode to add, so the stored
    // mode has to be assigned afterwards.
    CpjDefaults(v);
    v.mode = mode;
    v.texts[0] = name;
    v.numbers[kCpjBase] = base;
    v.numbers[kCpjFill] = fill != 0 ? 1.0f : 0.0f;
    // Carried along unchanged, so that editing an object does not alter the byte it was stored
    // with.
    v.numbers[kCpjReserved] = reserved;
}

bool CpjWrite(const std::string& selection, const TReliefToolValues& v) {
    const f32 reserved = CpjNumber(v, kCpjReserved);
    return WriteStrekaProps(selection, StoredFormProfile(CpjNameOf(v)),
                            u8(reserved >= 0 && reserved <= 255 ? reserved : 1), CpjNumber(v, kCpjBase),
                            CpjNumber(v, kCpjFill) != 0 ? 1 : 0, v.mode);
}

void CpjCompute(const TReliefToolValues& v, TReliefRaster& layer, i32& rowIndex) {
    // The returned flag is not needed here, because a failure also leaves its code in CamError,
    // where CpjClosed looks for it.
    FillCharProjectionLayer(CpjNameOf(v), CpjNumber(v, kCpjFill) != 0 ? 1 : 0, CpjNumber(v, kCpjBase), layer,
                            rowIndex);
}

// A profile that computed nothing was reported already; nothing is pending.
void CpjClosed(const TReliefToolValues&) {
    if (CamError == kCharProjNothing) CamError = 0;
}

bool CpjBegin(TReliefToolValues& v, u8 flag) {
    BeginFormProfile(CpjName(v), flag);
    return true;
}
bool CpjReady(const TReliefToolValues& v) { return FormProfileReady(CpjNameOf(v)); }
// The apply and the stored object always take the maximum.
void CpjEnd(TReliefToolValues& v, u8 flag, i16 result) {
    EndFormProfile(CpjNameOf(v), flag, result);
    // Set whatever the result is, replacing both the add mode of a new object and a mode read from
    // a stored one.
    v.mode = cmMax;
}

// A stored name without the extension ".PLI" names a standard profile.
bool CpjPrepareReapply(TReliefToolValues& v) {
    std::string& name = CpjName(v);
    // A name shorter than four characters leaves the extension empty and is therefore treated as a
    // standard profile.
    std::string ext = name.size() >= 4 ? name.substr(name.size() - 4) : std::string();
    // The comparison ignores case: "ROUND.pli" is resolved as a project file, while "ROUND" yields
    // "OUND" and goes to the standard profiles. The unsigned cast is required because toupper is
    // undefined for negative characters.
    for (char& ch : ext) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    if (ext != ".PLI") ResolveStandardProfile(name, 255, 40);
    else ResolveProjectFile(name, 255);
    return true;
}

// The entries with caption 0 supply their text through a shown function, so the menu displays the
// current value. The fill entry also derives its icon from the switch.
const TReliefToolDescriptor kCpjTool = {
    .op = ptStreka,
    .command = kCharProjectionCommand,
    .title = kMsgCharProjTitle,
    .applyIcon = "1_CHARPROJEK32",
    .requiredKinds = 0,
    .menuRowOffset = 160,
    .entries = kCpjEntries,
    .defaults = CpjDefaults,
    .read = CpjRead,
    .write = CpjWrite,
    .computeLayer = CpjCompute,
    .prepareReapply = CpjPrepareReapply,
    .begin = CpjBegin,
    .ready = CpjReady,
    .end = CpjEnd,
    .closed = CpjClosed,
    .noModeEntry = true,
};

}  // namespace

// Passes 1 for a new object and 0 for editing an existing one; reapplying goes through the same
// descriptor and so uses the same compute function.
void ReliefToolCharProjection(u8 isNew) { RunReliefTool(kCpjTool, isNew); }
void NewCharProjection() { ReliefToolCharProjection(1); }
void ReapplyCharProjectionObject(i32 n) { ReapplyReliefTool(kCpjTool, n); }

}  // namespace quor
