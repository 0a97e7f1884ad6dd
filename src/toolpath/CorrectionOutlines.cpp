#include "toolpath/CorrectionOutlines.h"

#include <algorithm>
#include <cmath>

#include "cycles/ContourDirection.h"
#include "cycles/ContourThinning.h"
#include "drawing/ContourEdits.h"
#include "drawing/VectorExtents.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolRecord.h"
#include "toolpath/CamErrors.h"
#include "toolpath/CamInput.h"
#include "toolpath/CorrectionInterface.h"
#include "toolpath/PathParams.h"
#include "toolpath/PieceLinking.h"
#include "toolpath/ToolTable.h"

namespace quor {

namespace {

constexpr u16 kMsgWriteError = 8;
constexpr i32 kNoMoreContours = 100;
constexpr const char* kSelection = "VekAR1.TMP";
constexpr const char* kResult = "VekAR10.TMP";
constexpr const char* kThinned = "VekAR9.TMP";
constexpr const char* kCorrected = "VekAR2.TMP";
constexpr const char* kOriented = "VekAR3.TMP";
constexpr f32 kPi = 3.14159265f;

TPathParams Params() {
    TPathParams p{};
    ReadParamRecord(kPathParamsRecord, &p, sizeof p);
    p.GL = 1;
    return p;
}

void Empty(const std::string& file) { SaveRecordList(file, {}, false); }

bool Usable(f32 x) {
    CamError = 0;
    return FileRecordCount(kSelection) > 0 && x >= kOutlineMinDistance;
}

void AppendToLayer(const std::string& file) {
    TransferVectorFile(file, CurrentLayerFile(), kTransferDraw, CurrentLayerColor());
}

}  // namespace

f32 CurrentToolWidth() {
    TToolRecord t{};
    GetTool(t, CurrentLayer);
    return ToolWidthAtDepth(t);
}

bool OutlineByCorrection(u8 flags, f32 x, const std::string& frame) {
    if (!Usable(x)) return false;
    TPathParams p = Params();
    if (!(flags & kOutlineClear)) {
        Empty(kResult);
        CorrectAndBuildPath(kSelection, kResult, 8, x, x, p);
        const bool ok = CamError == 0;
        if (ok) {
            if (flags & kOutlineKeepSource) AppendToLayer(kSelection);
            AppendToLayer(kResult);
        }
        if (CamError > 0) ReportCamError();
        return ok;
    }
    TExtent2D e{};
    FileExtent2D(kSelection, e);
    e.min.x = std::min(f32(e.min.x - x), f32(LayoutLimits.min.x));
    e.min.y = std::min(f32(e.min.y - x), f32(LayoutLimits.min.y));
    e.max.x = std::max(f32(e.max.x + x), f32(LayoutLimits.max.x));
    e.max.y = std::max(f32(e.max.y + x), f32(LayoutLimits.max.y));
    TransferVectorFile(kSelection, kResult, kTransferReplace | kTransferDraw, CurrentLayerColor());
    const f32 d = CorrectionTolerance(LayoutLimits, x);
    OffsetUntilEmpty(kSelection, kResult, frame, p, d, x, x, 2, e, CurrentLayerColor());
    if (CamError == 0 || CamError == kNoMoreContours) {
        CamError = 0;
        LinkPathPieces(kResult, CurrentLayerFile(), kSelection, 0, p.AV, CurrentLayerColor(), x);
    }
    if (CamError == kNoMoreContours) CamError = 0;
    if (CamError > 0) ReportCamError();
    return true;
}

bool OutlineKeepNarrow(f32 x) {
    if (!Usable(x)) return false;
    TPathParams p = Params();
    const f32 d = CorrectionTolerance(LayoutLimits, x);
    CopyThinnedVectorFile(kSelection, kThinned, 7, 0.001f, -f32(p.PN), d, 0.0001f);
    KernelInfoLine(0, {}, 0, 0);
    if (FileRecordCount(kThinned) == 0) return false;
    RadiusCorrectFile(kThinned, 1, d, p.A2 * kPi / 180.0f, kPi);
    if (CamError == 0) {
        Empty(kCorrected);
        RadiusCorrectToFile("VekAR9", kCorrected, 1, d, x, 0.0f, 0, 13, 1);
    }
    const bool ok = CamError == 0;
    if (ok) AppendCleanPath(kCorrected, CurrentLayerFile());
    if (CamError > 0) ReportCamError();
    return ok;
}

bool OutlineOriented(bool keep, bool small, bool keepSource, f32 x) {
    if (!Usable(x)) return false;
    TPathParams p = Params();
    p.A2 = small ? 20.0f : 160.0f;
    Empty(kResult);
    Empty(kOriented);
    AppendContoursOriented(kSelection, kOriented, 0, 0, 0);
    if (!keep) ReverseContours(kOriented, -1);
    CorrectAndBuildPath(kOriented, kResult, 8, x, x, p);
    const bool ok = CamError == 0;
    if (ok) {
        if (keepSource) AppendToLayer(kSelection);
        AppendToLayer(kResult);
    }
    if (CamError > 0) ReportCamError();
    return ok;
}

void AppendCleanPath(const std::string& source, const std::string& destination) {
    TRecordList in, out;
    LoadRecordList(source, in);
    bool has = false;
    TVectorRecord last{};
    for (const TVectorRecord& r : in) {
        if (r.kind == 10 || r.kind == 12) {
            if (has && std::fabs(f64(r.x) - last.x) <= 1e-4 && std::fabs(f64(r.y) - last.y) <= 1e-4) continue;
            last = TVectorRecord{10, r.x, r.y, 0.0f};
        } else if (r.kind == 11) {
            last = TVectorRecord{11, r.x, r.y, 0.0f};
        } else {
            continue;
        }
        has = true;
        out.push_back(last);
    }
    const std::string scratch = "VekAR5.TMP";
    if (!SaveRecordList(scratch, out, false)) {
        ShowErrorNumber(kMsgWriteError);
        return;
    }
    if (!TransferVectorFile(scratch, destination, kTransferDraw, CurrentLayerColor())) ShowErrorNumber(kMsgWriteError);
    Empty(scratch);
}

}  // namespace quor
