// The grid reduction commands of the scale menu and the header and Z mode
// helpers the relief commands share.
#include "relief/ReliefGridReduction.h"

#include <array>
#include <cmath>

#include "drawing/Redraw.h"
#include "drawing/RedrawCommands.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/view/ViewCursor.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "relief/ReliefRasters.h"
#include "relief/ReliefTransforms.h"
#include "ui/ParamDialog.h"

namespace quor {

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

bool ResampledSize(i32 rows, i32 columns, f32 f, i32& newRows, i32& newColumns) {
    newRows = rows;
    newColumns = columns;
    if (!(f > 0.0f && f <= 1.0f)) return false;
    newRows = Round(f64(rows) * f64(f));
    newColumns = Round(f64(columns) * f64(f));
    return newRows >= kResampleMinPoints && newColumns >= kResampleMinPoints;
}

void ResampleReliefFile(std::string_view from, std::string_view to, f32 f) {
    ReliefIoState = ReliefSourceState(from);
    if (ReliefIoState != 0) return;
    TReliefHeader h{};
    ReadReliefHeaderFile(from, h);
    i32 rows = 0, columns = 0;
    if (!ResampledSize(h.rows, h.columns, f, rows, columns)) {
        ReliefIoState = kReliefIoBadFactor;
        return;
    }
    TReliefRaster raster;
    LoadReliefRecord(from, raster);
    if (ReliefIoState == 0 && raster.Rows() == 0) ReliefIoState = kReliefIoBadFactor;
    if (ReliefIoState == 0) ResampleFloatRelief(raster, f);
    if (ReliefIoState == 0) WriteRasterFile(raster, to);
    FreeLayer(raster);
}

bool ResampleWorkRelief(f32 f) {
    TReliefHeader h{};
    i32 rows = 0, columns = 0;
    if (!ReadWorkReliefHeader(h) || !ResampledSize(h.rows, h.columns, f, rows, columns)) {
        ReliefIoState = kReliefIoBadFactor;
        return false;
    }
    PushReliefUndo();
    // The backup is refreshed here: it is the relief being reduced, never a
    // stale copy of an earlier command.
    MoveReliefToBak();
    ResampleReliefFile(kWorkReliefBakFile, CurrentReliefFile, f);
    if (ReliefIoState != 0) {
        const i16 state = ReliefIoState;
        RestoreReliefFromBak();
        ReliefIoState = state;
        return false;
    }
    RescanReliefRange(CurrentReliefFile);
    return true;
}

namespace {

void GrdReduce(f32 f, bool reduces) {
    if (reduces && ResampleWorkRelief(f)) {
        DeleteRoTmrFiles();
        Redraw("", kModeReliefSet);
    }
    WaitMouseRelease();
}

}  // namespace

void ReduceByPercentCommand() {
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
    f32 value = h.dx;
    u8 result = 0;
    RunValueDialog(MessageText(kMsgReduceTitle, -29), MessageText(kMsgReduceLine1, -39),
                   MessageText(kMsgReduceLine2, -39), MessageText(kMsgReduceStepLine, -20), value, h.dx,
                   100.0f * h.dx, result);
    if (result == 3 || value == 0) {
        WaitMouseRelease();
        return;
    }
    const f32 f = std::fabs(h.dx / value);
    GrdReduce(f, StepReduces(f));
}

bool ReplaceReliefHeader(const TReliefHeader& header) {
    if (CopyReliefFile(CurrentReliefFile, kWorkReliefBakFile)) {
        ShowErrorNumber(kMsgWriteError);
        return false;
    }
    WriteReliefHeaderFile(CurrentReliefFile, header);
    return true;
}

void EnsureZSignMode() {
    if (ZSignMode != 0) return;
    ShowInfo(MessageText(kMsgZSignNotice1, -29) + "\r\n" + MessageText(kMsgZSignNotice2, -39));
    SetZSignMode(1);
}

}  // namespace quor
