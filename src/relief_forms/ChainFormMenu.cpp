/*
 * Ties the chain form to the shared relief tool runner, which reaches the functions here through
 * the descriptor kKtTool, both for the interactive tool and for reapplying a stored object. A
 * value set of eight numbers and a combine mode comes from the defaults or from the object's
 * properties, is changed by the menu entries, and is then written back or turned into a layer. The
 * numbers keep one order, R, S, T, Mi, V, Ty, A, B, which KtDefaults, KtRead and the kChain
 * indices must share. V, Ty and A are whole-number choices held as floats.
 */
#include "relief_forms/ChainFormMenu.h"

#include <cmath>
#include <string>

#include "foundation/base/RealText.h"
#include "foundation/files/MessageTexts.h"
#include "relief/ReliefDisplay.h"
#include "relief_forms/ChainForm.h"
#include "toolpath/PropertyStore.h"
#include "toolpath/ReliefObjectProps.h"
#include "ui/Steppers.h"

namespace quor {

namespace {

constexpr i16 kMsgKtTitle = 3321, kMsgKtR = 16304, kMsgKtS = 3322, kMsgKtT = 3323, kMsgKtMi = 3324,
              kMsgKtV = 3325, kMsgKtTy = 16305, kMsgKtA = 16306, kMsgKtB = 1969;
constexpr i16 kKtStepperRow = 6, kKtBaseRow = 12;

// A missing value reads as 0. A negative index is covered too, because the cast to an unsigned
// type makes it larger than any vector size.
f32 KtNumber(const TReliefToolValues& v, i32 k) {
    return std::size_t(k) < v.numbers.size() ? v.numbers[std::size_t(k)] : 0.0f;
}
// Rounds a stored float back to its choice number. NaN, infinity and magnitudes from 1e9 up give
// -1, since converting an out-of-range float to an integer is undefined.
i32 KtInt(const TReliefToolValues& v, i32 k) {
    const f32 x = KtNumber(v, k);
    return std::isfinite(x) && std::fabs(x) < 1e9f ? i32(std::nearbyint(x)) : -1;
}

// ---- The tool -----------------------------------------------------------------------

void KtDefaults(TReliefToolValues& v) {
    v.mode = cmMax;
    v.numbers = {3.0f, 2.0f, 0.5f, 0.5f, 2.0f, 3.0f, 1.0f, 0.0f};
}

void KtRead(i32 n, TReliefToolValues& v) {
    f32 r = 0, s = 0, t = 0, mi = 0, b = 0;
    i16 shape = 0, eq = 0, ty = 0;
    TCombineMode mode = cmMax;
    ReadRketteProps(n, r, s, t, mi, shape, eq, b, mode, ty);
    v.mode = mode;
    v.numbers = {r, s, t, mi, f32(ChainShape(shape)), f32(ChainWireProfile(ty)), f32(ChainEqualising(eq)), b};
}

bool KtWrite(const std::string& selection, const TReliefToolValues& v) {
    // The property call has its own order: the base height and the mode come before the wire
    // profile, and shape is followed directly by equalising. The three choices pass through the
    // same normalising functions as in KtRead, so a stored object and a loaded one agree.
    return WriteRketteProps(selection, KtNumber(v, kChainR), KtNumber(v, kChainS), KtNumber(v, kChainT),
                            KtNumber(v, kChainMi), i16(ChainShape(KtInt(v, kChainV))),
                            i16(ChainEqualising(KtInt(v, kChainA))), KtNumber(v, kChainB), v.mode,
                            i16(ChainWireProfile(KtInt(v, kChainTy))));
}

void KtComputeLayer(const TReliefToolValues& v, TReliefRaster& layer, i32& rowIndex) {
    FillChainLayer(layer, rowIndex, KtInt(v, kChainV), KtInt(v, kChainA), KtNumber(v, kChainR), KtNumber(v, kChainS),
                   KtNumber(v, kChainT), KtNumber(v, kChainMi), KtNumber(v, kChainB), KtInt(v, kChainTy));
}

void KtStepper(TReliefToolValues& v, i32 k, i16 caption, f32 low, f32 high) {
    f32 value = KtNumber(v, k);
    u8 result = 0;
    // T and Mi move in steps of 0.2, the other stepper values in steps of 0.5.
    StepperDialog(MessageText(caption, -39), kKtStepperRow, value, low, high, k == kChainT || k == kChainMi ? 0.2f : 0.5f,
                  result);
    // The dialog works on a local copy, so result 3 leaves the old value untouched. The write is
    // by plain index and needs the full set of eight numbers.
    if (result != 3) v.numbers[std::size_t(k)] = value;
}

void KtEdit(TReliefToolValues& v, i32 entry) {
    // Entries count from 0 while the kChainEntry constants count from 1.
    switch (entry + 1) {
    case kChainEntryR: KtStepper(v, kChainR, kMsgKtR, 0.1f, 100.0f); break;
    case kChainEntryS: KtStepper(v, kChainS, kMsgKtS, 0.0f, 100.0f); break;
    // The upper limit of T follows the current R: with the default R of 3 it is 1.
    case kChainEntryT: KtStepper(v, kChainT, kMsgKtT, 0.05f, KtNumber(v, kChainR) / 3); break;
    case kChainEntryMi: KtStepper(v, kChainMi, kMsgKtMi, 0.0f, 1.0f); break;
    case kChainEntryV: {
        const i32 s = KtInt(v, kChainV);
        // Cycles 1, 2, 3 and back to 1; a value outside the cycle, such as the -1 of KtInt,
        // restarts at 1.
        v.numbers[std::size_t(kChainV)] = f32(s == 1 ? 2 : s == 2 ? 3 : 1);
        break;
    }
    case kChainEntryTy: {
        const i32 t = KtInt(v, kChainTy);
        // Cycles 0, 129, 3 and back to 0, and anything else also goes to 0. The values are not
        // consecutive, so adding one would not work here.
        v.numbers[std::size_t(kChainTy)] = f32(t == 0 ? 129 : t == 129 ? 3 : 0);
        break;
    }
    case kChainEntryA: {
        const i32 a = KtInt(v, kChainA);
        // Cycles 0 to 3; both 3 and an invalid -1 lead to 0.
        v.numbers[std::size_t(kChainA)] = f32(a >= 0 && a < 3 ? a + 1 : 0);
        break;
    }
    case kChainEntryB:
        InputReliefHeight(kKtBaseRow, MessageText(kMsgKtB, -39), v.numbers[std::size_t(kChainB)]);
        break;
    default: break;
    }
}

std::string KtValue(i16 caption, f32 value) { return MessageText(caption, -29) + ":" + FormatReal(0, 3, value); }
std::string KtShowR(const TReliefToolValues& v) { return KtValue(kMsgKtR, KtNumber(v, kChainR)); }
std::string KtShowS(const TReliefToolValues& v) { return KtValue(kMsgKtS, KtNumber(v, kChainS)); }
std::string KtShowT(const TReliefToolValues& v) { return KtValue(kMsgKtT, KtNumber(v, kChainT)); }
std::string KtShowMi(const TReliefToolValues& v) { return KtValue(kMsgKtMi, KtNumber(v, kChainMi)); }
std::string KtShowB(const TReliefToolValues& v) { return KtValue(kMsgKtB, KtNumber(v, kChainB)); }
std::string KtShowV(const TReliefToolValues& v) {
    const i32 s = ChainShape(KtInt(v, kChainV));
    return MessageText(kMsgKtV, -29) + ":" + MessageText(s == 1 ? 446 : s == 3 ? 3317 : 3316, -29);
}
std::string KtShowTy(const TReliefToolValues& v) {
    const i32 t = ChainWireProfile(KtInt(v, kChainTy));
    return MessageText(kMsgKtTy, -29) + ":" + MessageText(t == 0 ? 2458 : t == 3 ? 2459 : 1728, -29);
}
std::string KtShowA(const TReliefToolValues& v) {
    static constexpr i16 kNames[] = {3318, 16307, 3319, 3320};
    // The table is indexed without a check, so ChainEqualising must return 0 to 3.
    return MessageText(kMsgKtA, -29) + ":" + MessageText(kNames[ChainEqualising(KtInt(v, kChainA))], -29);
}

// KtEdit recognises an entry by its position alone, so the order of these rows must match the
// kChainEntry constants. Moving a row without its constant would make it edit another value than
// the one it shows.
const TReliefParamEntry kKtEntries[] = {
    {.caption = 0, .icon = "_RELKETTERAD", .number = -1, .shown = KtShowR, .edit = KtEdit},
    {.caption = 0, .icon = "_RELKETTESTRECK", .number = -1, .shown = KtShowS, .edit = KtEdit},
    {.caption = 0, .icon = "_RELKETTESTARK", .number = -1, .shown = KtShowT, .edit = KtEdit},
    {.caption = 0, .icon = "_RELKETTEMITT", .number = -1, .shown = KtShowMi, .edit = KtEdit},
    {.caption = 0, .icon = "_RELKETTEVERB", .number = -1, .shown = KtShowV, .edit = KtEdit},
    {.caption = 0, .icon = "_RELKETTTYP", .number = -1, .shown = KtShowTy, .edit = KtEdit},
    {.caption = 0, .icon = "_RELKETTEAUSGL", .number = -1, .shown = KtShowA, .edit = KtEdit},
    {.caption = 0, .icon = "1_VTRGRUNDH32", .number = -1, .shown = KtShowB, .edit = KtEdit},
};

const TReliefToolDescriptor kKtTool = {
    .op = ptRkette,
    .command = kChainHint,
    .title = kMsgKtTitle,
    .applyIcon = "1_VTRKETTE32",
    .requiredKinds = 0,
    .entries = kKtEntries,
    .defaults = KtDefaults,
    .read = KtRead,
    .write = KtWrite,
    .computeLayer = KtComputeLayer,
};

}  // namespace

const TReliefToolDescriptor& ChainTool() { return kKtTool; }
void ReliefToolChain(u8 flag) { RunReliefTool(kKtTool, flag); }
void ReapplyChainObject(i32 n) { ReapplyReliefTool(kKtTool, n); }

}  // namespace quor
