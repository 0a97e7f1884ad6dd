// The grid reduction commands of the scale menu and the absolute Z mode
// notice.
#include "relief/ReliefGridReductionCommands.h"

#include <array>
#include <cmath>

#include "drawing/Redraw.h"
#include "drawing/RedrawCommands.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/view/ViewCursor.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "ui/ParamDialog.h"

namespace quor {

// Asks for one number in a dialog and turns it into a factor for reducing the working relief, by
// percentage or by column step. Both commands run RunValueDialog, which answers 2 for a confirmed
// value or 3 for a cancelled one, then pass the factor to GrdReduce. A confirmed value is clamped
// to its limits, a non-finite entry keeps the starting value, and cancelling leaves the caller's
// value untouched. EnsureZSignMode stands apart and deals only with the Z sign setting.
void RunValueDialog(const std::string& title, const std::string& line1, const std::string& line2,
                    const std::string& line3, f32& value, f32 lower, f32 upper, u8& result) {
    TValueDialog d;
    d.title = title.substr(0, 29);
    d.line1 = line1.substr(0, 39);
    d.line2 = line2.substr(0, 39);
    d.line3 = line3.substr(0, 39);
    d.value = &value;
    d.lower = lower;
    d.upper = upper;
    d.result = &result;
    // The two explanation lines stand above the value, the third labels it.
    std::array<TParamField, kParamOutputRecord> fields{};
    SetParamField(fields[0], d.line1, 0, 'X', 0, 0, 0, 0);
    SetParamField(fields[1], d.line2, 0, 'X', 0, 0, 0, 0);
    SetParamField(fields[2], d.line3, value, 'S', lower, upper, 8, 3);
    *d.result = 0;
    const u8 r = ParamDialogPlain(d.title, fields, 3);
    if (r == 3) {
        *d.result = 3;
        return;
    }
    const f32 v = fields[2].Value;
    *d.value = std::isfinite(v) ? std::fmin(std::fmax(v, d.lower), d.upper) : *d.value;
    *d.result = 2;
}

namespace {

void GrdReduce(f32 f, bool reduces) {
    // The relief is touched only when the caller's test says the factor reduces it, and redrawn
    // only after ResampleWorkRelief succeeds. The mouse wait follows in every case.
    if (reduces && ResampleWorkRelief(f)) Redraw("", kModeReliefSet);
    WaitMouseRelease();
}

}  // namespace

void ReduceByPercentCommand() {
    // Starts at 100 percent within limits of 1 to 100, so the dialog cannot return an enlargement.
    f32 value = 100;
    u8 result = 0;
    RunValueDialog(MessageText(kMsgReduceTitle, -29), MessageText(kMsgReduceLine1, -39),
                   MessageText(kMsgReduceLine2, -39), MessageText(kMsgReducePercentLine, -39), value, 1, 100, result);
    if (result == 3) {
        WaitMouseRelease();
        return;
    }
    const f32 f = PercentFactor(value);
    GrdReduce(f, PercentReduces(f));
}

void ReduceToStepCommand() {
    TReliefHeader h{};
    if (!ReadWorkReliefHeader(h)) {
        ShowErrorNumber(kMsgReliefNothing);
        return;
    }
    // The present column step is both the starting value and the lower limit, so the grid can only
    // get coarser, up to 100 times the step.
    f32 value = h.dx;
    u8 result = 0;
    RunValueDialog(MessageText(kMsgReduceTitle, -29), MessageText(kMsgReduceLine1, -39),
                   MessageText(kMsgReduceLine2, -39), MessageText(kMsgReduceStepLine, -20), value, h.dx,
                   100.0f * h.dx, result);
    // A zero step is turned away here because the value is the divisor below.
    if (result == 3 || value == 0) {
        WaitMouseRelease();
        return;
    }
    // A wider step means a smaller factor: going from 0.1 to 0.4 mm gives 0.25, a quarter of the
    // rows and columns.
    const f32 f = std::fabs(h.dx / value);
    GrdReduce(f, StepReduces(f));
}

void EnsureZSignMode() {
    // A mode already chosen is kept and no notice appears; only 0 is replaced by 1.
    if (ZSignMode != 0) return;
    ShowInfo(MessageText(kMsgZSignNotice1, -29) + "\r\n" + MessageText(kMsgZSignNotice2, -39));
    SetZSignMode(1);
}

}  // namespace quor
