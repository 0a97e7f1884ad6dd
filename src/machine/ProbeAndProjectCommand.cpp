/*
 * Prepares a machining job for a run over a probed surface. The job is redrawn and scanned into
 * block tables, ProjectionWindow gives the area and step, and ProbeAndProjectBlocks does the
 * probing, reporting through callbacks that draw on the redrawn view. The caller's job name
 * changes only when the projected file was written.
 */
#include "machine/ProbeAndProjectCommand.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "drawing/RedrawCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/base/RealText.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewDraw.h"
#include "machine/MachineOps.h"

namespace quor {

namespace {

std::string ProjText(i16 n) { return MessageText(n, -kMessageTextLength); }

constexpr i16 kProjectColour = 12, kProjectTextBack = 261, kProjectPathColour = 13;

void ProjShowProbePoint(f32 x, f32 y, f32 d) {
    CellTextPlain(1, 1, "X=" + StrReal(x, 0, 3) + " Y=" + StrReal(y, 0, 3) + " Z=" + StrReal(d, 0, 3),
                  kProjectTextBack, kProjectColour);
    SetPenColorCode(kProjectColour);
    DrawPointMark(6, x, y);
}

void ProjMarkCell(f32 x, f32 y) {
    SetPenColorCode(kProjectPathColour);
    DrawSquareMark(2, x, y);
}

void ProjShowError(i16 message) { ShowError(ProjText(message)); }

void ProjInsertProbe() { ShowInfo(ProjText(kMsgProjectInsertProbe) + "\r\n" + ProjText(kMsgProjectConfirmClamped)); }

}  // namespace

void ProjectionWindow(TExtent2D& window, f32& profileStep) {
    // At least 25 bytes, so both 4-byte values at offsets 17 and 21 can be copied even when the
    // record is shorter; missing bytes count as zero.
    std::vector<u8> record(std::size_t(std::max(ParamRecordSize(5), 25)), 0);
    ReadParamRecord(5, record.data(), ParamRecordSize(5));
    f32 a = 0, b = 0;
    std::memcpy(&a, &record[17], 4);
    std::memcpy(&b, &record[21], 4);
    f32 s = (a + b) / 2;
    // A mean that is negative or not finite becomes 0: the window is then not enlarged and the
    // step falls back to 1. Values 2 and 4 give a mean of 3, so each side moves out by 1.5 and the
    // step is 3.
    if (!std::isfinite(s) || s < 0) s = 0;
    profileStep = s > 0 ? s : 1.0f;
    window.min = TQ2RRecord{1, std::min(ViewOriginX, ViewMaxX) - s / 2, std::min(ViewOriginY, ViewMaxY) - s / 2};
    window.max = TQ2RRecord{5, std::max(ViewOriginX, ViewMaxX) + s / 2, std::max(ViewOriginY, ViewMaxY) + s / 2};
}

TProjectionEnd ProbeAndProjectJob(std::string& jobFile, TMachineSetup& setup, f32& surfaceOffset) {
    surfaceOffset = 0;
    RedrawView(jobFile, LayoutLimits, kProjectJobView);
    // Scanning and projecting use a copy of the name, so jobFile stays as it was on each path but
    // Written.
    std::string copy = jobFile;
    TProbeJobTables tables;
    if (!ScanJobBlocks(copy, tables)) {
        ShowError(ProjText(kMsgProjectWriteFailed));
        return TProjectionEnd::FileFailed;
    }
    TExtent2D window{};
    f32 step = 1;
    ProjectionWindow(window, step);
    TProjectionView view;
    view.showProbePoint = ProjShowProbePoint;
    view.markCell = ProjMarkCell;
    view.error = ProjShowError;
    view.insertProbe = ProjInsertProbe;
    const TProjectionEnd end = ProbeAndProjectBlocks(setup, copy, tables, window, step, surfaceOffset, view);
    if (end == TProjectionEnd::FileFailed) ShowError(ProjText(kMsgProjectWriteFailed));
    if (end == TProjectionEnd::Written) jobFile = kProjectedJobFile;
    return end;
}

}  // namespace quor
