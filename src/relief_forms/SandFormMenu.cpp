/*
 * Connects the sand computation to the common relief tool pattern through one descriptor. Its
 * functions supply default values, read and write the stored object, edit single values and fill a
 * layer. The values travel as a list of numbers indexed by the kSand constants, and the same
 * descriptor serves both the menu run and the reapplying of a stored object.
 */
#include "relief_forms/SandFormMenu.h"

#include <string>

#include "foundation/files/MessageTexts.h"
#include "relief/ReliefDisplay.h"
#include "relief_forms/SandForm.h"
#include "toolpath/PropertyStore.h"
#include "toolpath/ReliefObjectProps.h"
#include "ui/Steppers.h"

namespace quor {

namespace {

constexpr i16 kMsgSandTitle = 2125, kMsgSandScatter = 1016, kMsgSandDensity = 16300, kMsgSandBase = 1969;
constexpr i16 kSandStepperRow = 6;

// Gives 0 for an index beyond the list, so a short list can still be read.
f32 SdNumber(const TReliefToolValues& v, i32 k) {
    return std::size_t(k) < v.numbers.size() ? v.numbers[std::size_t(k)] : 0.0f;
}

void SdDefaults(TReliefToolValues& v) {
    v.mode = cmAdd;
    // The order is base, scatter, density, as the kSand constants index it. SdRead must build the
    // same order.
    v.numbers = {0.0f, 0.2f, 3.0f};
}

void SdRead(i32 n, TReliefToolValues& v) {
    f32 base = 0, scatter = 0, density = 0;
    TCombineMode mode = cmAdd;
    ReadSandProps(n, base, scatter, density, mode);
    v.mode = mode;
    v.numbers = {base, scatter, density};
}

bool SdWrite(const std::string& selection, const TReliefToolValues& v) {
    return WriteSandProps(selection, v.mode, SdNumber(v, kSandBase), SdNumber(v, kSandScatter),
                          SdNumber(v, kSandDensity));
}

void SdComputeLayer(const TReliefToolValues& v, TReliefRaster& layer, i32& rowIndex) {
    // The density goes through SandDensity here because the stored number may be fractional or out
    // of range.
    FillSandLayer(layer, rowIndex, SandDensity(SdNumber(v, kSandDensity)), SdNumber(v, kSandBase),
                  SdNumber(v, kSandScatter));
}

void SdInputScatter(TReliefToolValues& v, i32) {
    f32 value = SdNumber(v, kSandScatter);
    InputReliefValue(MessageText(kMsgSandScatter, -39), value, kSandStepperRow, false);
    // Writes by index without a check, so the list must already hold all three numbers, as
    // SdDefaults and SdRead leave it.
    v.numbers[std::size_t(kSandScatter)] = value;
}

void SdInputDensity(TReliefToolValues& v, i32) {
    // The stepper starts from the effective density: a stored 27.4 is shown as 20. Result 3 keeps
    // the stored number.
    f32 value = f32(SandDensity(SdNumber(v, kSandDensity)));
    u8 result = 0;
    StepperDialog(MessageText(kMsgSandDensity, -39), kSandStepperRow, value, 1.0f, 20.0f, 1.0f, result);
    if (result != 3) v.numbers[std::size_t(kSandDensity)] = value;
}

const TReliefParamEntry kSdEntries[] = {
    {.caption = kMsgSandScatter, .icon = "StreuHoehe", .number = kSandScatter, .shown = nullptr,
     .edit = SdInputScatter},
    {.caption = kMsgSandDensity, .icon = "StreuDichte", .number = kSandDensity, .shown = nullptr,
     .edit = SdInputDensity},
    {.caption = kMsgSandBase, .icon = "1_VTRGRUNDH32", .number = kSandBase},
};

const TReliefToolDescriptor kSdTool = {
    .op = ptSand,
    .command = kSandHint,
    .title = kMsgSandTitle,
    .applyIcon = "1_VTRSAND32",
    .requiredKinds = kContourClosed,
    .entries = kSdEntries,
    .previewMode = cmCopy,
    .defaults = SdDefaults,
    .read = SdRead,
    .write = SdWrite,
    .computeLayer = SdComputeLayer,
};

}  // namespace

const TReliefToolDescriptor& SandTool() { return kSdTool; }
void ReliefToolSand(u8 flag) { RunReliefTool(kSdTool, flag); }
void ReapplySandObject(i32 n) { ReapplyReliefTool(kSdTool, n); }

}  // namespace quor
