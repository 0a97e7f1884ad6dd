#include "relief_workspace/ReliefTransformCommands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "drawing/RedrawCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/WindowTitle.h"
#include "relief/CombineMode.h"
#include "relief/LevelRoughing.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGridReduction.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayers.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "relief/ReliefRasters.h"
#include "relief/ReliefToolMenus.h"
#include "relief/ReliefTransforms.h"
#include "toolpath/ToolTable.h"
#include "ui/MenuLists.h"
#include "ui/NumberFormat.h"
#include "ui/ParamDialog.h"
#include "ui/Steppers.h"

namespace quor {

namespace {

using TTransformFields = std::array<TParamField, kParamOutputRecord>;

constexpr f32 kRtfDegrees = 3.14159265358979f / 180.0f;
constexpr i16 kEnvelopeToolMax = 199;
constexpr u8 kEnvelopeToolMask = 30;
constexpr u8 kRtfStepperOk = 2;

std::string RtfText(i16 n) { return MessageText(n, 39); }

f32 RtfBounded(f32 v, f32 lo, f32 hi, f32 fallback) { return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback; }

std::string RtfJoined(std::initializer_list<f32> values) {
    std::string s;
    for (const f32 v : values) s += (s.empty() ? "" : ", ") + FixedText(v, 0, 3);
    return s;
}

// The transform code of each menu entry (entry 10 ends the menu).
constexpr std::array<u8, 9> kRtfCodes = {1, 3, 5, 6, 7, 8, 9, 10, 11};
constexpr std::array<const char*, 10> kRtfIcons = {"SkalierProz", "Reduzieren", "TeModZe",  "TeModMi",
                                                   "SpiegelnZ",   "SpiegelnZ",  "drehep90", "drehem90",
                                                   "_VAZ_NEIGUNG", "VERZERRENXYZ"};

}  // namespace

void BuildReliefTransformMenu(TMenuList& m, const TReliefTransforms& t, bool withTilt) {
    InitSideMenu(m);
    m.Y = i16(ViewTop + 32);
    m.Title = RtfText(kMsgRtfMenuTitle);
    const std::array<std::string, 10> captions = {
        RtfText(kMsgTransformScale) + " " + RtfJoined({t.scaleX * 100.0f, t.scaleY * 100.0f, t.scaleZ * 100.0f}),
        RtfText(kMsgTransformReduce) + " " + FixedText(t.reduction * 100.0f, 0, 3),
        RtfText(kMsgTransformMirrorX),
        RtfText(kMsgTransformMirrorY),
        RtfText(kMsgTransformInvert),
        RtfText(kMsgTransformMirrorInvert),
        RtfText(kMsgTransformRotate) + " +90\xB0",
        RtfText(kMsgTransformRotate) + " -90\xB0",
        RtfText(kMsgTransformTilt) + " " + RtfJoined({t.tiltX, t.tiltY}),
        RtfText(withTilt ? kMsgTransformCalculate : kMsgTransformEnd)};
    for (std::size_t k = 0; k < captions.size(); ++k) {
        m.Captions[k] = captions[k];
        m.Keywords[k] = kRtfIcons[k];
        m.States[k] = k == 9 ? 33 : (kRtfCodes[k] == t.transform ? 1 : 2);
    }
}

void LoadReliefTransforms(TReliefTransforms& t) {
    t = TReliefTransforms{1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 4, kTransformScale};
    const i32 size = std::min<i32>(i32(sizeof t), ParamRecordSize(kReliefTransformRecord));
    if (size > 0) ReadParamRecord(kReliefTransformRecord, &t, size);
    const f32 lo = kScalePercentMin / 100.0f, hi = kScalePercentMax / 100.0f;
    t.scaleX = RtfBounded(t.scaleX, lo, hi, 1.0f);
    t.scaleY = RtfBounded(t.scaleY, lo, hi, 1.0f);
    t.scaleZ = RtfBounded(t.scaleZ, lo, hi, 1.0f);
    t.reduction = RtfBounded(t.reduction, 0.01f, 1.0f, 1.0f);
    t.tiltX = RtfBounded(t.tiltX, -kTiltLimit, kTiltLimit, 0.0f);
    t.tiltY = RtfBounded(t.tiltY, -kTiltLimit, kTiltLimit, 0.0f);
    const u8 code = t.transform;
    if (std::find(kRtfCodes.begin(), kRtfCodes.end(), code) == kRtfCodes.end()) t.transform = kTransformScale;
}

void SaveReliefTransforms(const TReliefTransforms& t) {
    const i32 size = std::min<i32>(i32(sizeof t), ParamRecordSize(kReliefTransformRecord));
    if (size > 0) WriteParamRecord(kReliefTransformRecord, &t, size);
}

void ScaleProportionally(std::array<f32, 3>& percent, int changed, f32 before) {
    if (changed < 0 || changed > 2 || !(before > 0.0f)) return;
    const f64 ratio = f64(percent[std::size_t(changed)]) / f64(before);
    for (int k = 0; k < 3; ++k)
        if (k != changed)
            percent[std::size_t(k)] =
                f32(std::clamp(f64(percent[std::size_t(k)]) * ratio, f64(kScalePercentMin), f64(kScalePercentMax)));
}

bool ScaleFactorsDialog(TReliefTransforms& t) {
    const std::array<f32, 3> start = {t.scaleX * 100.0f, t.scaleY * 100.0f, t.scaleZ * 100.0f};
    TTransformFields f{};
    SetParamField(f[0], RtfText(kMsgScaleProportional), 1.0f, 'B', 0, 1, 4, 0);
    const std::array<i16, 3> labels = {kMsgScaleX, kMsgScaleY, kMsgScaleZ};
    for (std::size_t k = 0; k < 3; ++k)
        SetParamField(f[k + 1], RtfText(labels[k]), start[k], 'S', kScalePercentMin, kScalePercentMax, 9, 3);
    if (ParamDialogPlain(RtfText(kMsgRtfScaleTitle), f, 4) != 8) return false;
    std::array<f32, 3> p{};
    for (std::size_t k = 0; k < 3; ++k) p[k] = RtfBounded(f[k + 1].Value, kScalePercentMin, kScalePercentMax, start[k]);
    if (f[0].Value == 1.0f)
        for (int k = 0; k < 3; ++k)
            if (p[std::size_t(k)] != start[std::size_t(k)]) {
                ScaleProportionally(p, k, start[std::size_t(k)]);
                break;
            }
    t.scaleX = p[0] / 100.0f;
    t.scaleY = p[1] / 100.0f;
    t.scaleZ = p[2] / 100.0f;
    return true;
}

bool ReductionDialog(TReliefTransforms& t) {
    TTransformFields f{};
    SetParamField(f[0], RtfText(kMsgRtfReduceLine1), 0, 'F', 0, 0, 0, 0);
    SetParamField(f[1], RtfText(kMsgRtfReduceLine2), 0, 'F', 0, 0, 0, 0);
    SetParamField(f[2], RtfText(kMsgReducePercent), 100.0f, 'S', 1.0f, 100.0f, 8, 3);
    if (ParamDialogPlain(RtfText(kMsgTransformReduce), f, 3) != 8) return false;
    t.reduction = RtfBounded(std::fabs(f[2].Value), 1.0f, 100.0f, 100.0f) / 100.0f;
    return true;
}

namespace {

// The preview of the tilt dialog: the copy (top row first), the leaned
// raster shown, the square area and the angles.
struct TRtfTiltPreview {
    TReliefRaster copy, shown;
    TButtonRec area{};
    f32 angleX = 0, angleY = 0;
};
TRtfTiltPreview* gRtfPreview = nullptr;

void RtfDrawPreview() {
    TRtfTiltPreview& p = *gRtfPreview;
    TiltPreviewRaster(p.copy, p.shown, p.angleX, p.angleY);
    DrawReliefRasterInRect(p.shown, p.area);
}
void RtfPreviewX(f32 v) {
    gRtfPreview->angleX = RtfBounded(v, -kTiltLimit, kTiltLimit, 0.0f);
    RtfDrawPreview();
}
void RtfPreviewY(f32 v) {
    gRtfPreview->angleY = RtfBounded(v, -kTiltLimit, kTiltLimit, 0.0f);
    RtfDrawPreview();
}

// The working relief as the preview copy, reduced to fit the view's width
// less 8 pixels; false when it cannot be made.
bool RtfPreviewCopy(TReliefRaster& copy) {
    TReliefHeader h{};
    if (!ReadWorkReliefHeader(h)) return false;
    const i32 limit = std::max(ViewRight - ViewLeft - 8, 16);
    const i32 larger = std::max<i32>(h.rows, h.columns);
    ReliefIoState = 0;
    if (larger > limit) ResampleReliefFile(CurrentReliefFile, kTiltPreviewFile, f32(limit) / f32(larger));
    else if (CopyReliefFile(CurrentReliefFile, kTiltPreviewFile)) return false;
    if (ReliefIoState != 0) return false;
    LoadReliefRecord(kTiltPreviewFile, copy);
    return copy.Rows() > 0 && ReliefIoState == 0;
}

}  // namespace

void TiltPreviewRaster(const TReliefRaster& copy, TReliefRaster& shown, f32 angleX, f32 angleY) {
    if (shown.Rows() != copy.Rows() || shown.Columns() != copy.Columns()) {
        shown.header = copy.header;
        std::memset(shown.header.rowTable, 0, sizeof shown.header.rowTable);
        if (!AllocLayerRows(shown)) return;
    }
    FillLayer(shown, copy.header.zmin);
    // The copy's rows run from the top: a positive Y leans towards row 0.
    ShearRaster(copy, shown, angleX * kRtfDegrees, angleY * kRtfDegrees, false);
}

bool TiltPreviewDialog(TReliefTransforms& t) {
    TRtfTiltPreview preview;
    preview.angleX = t.tiltX;
    preview.angleY = t.tiltY;
    const bool shown = RtfPreviewCopy(preview.copy);
    ReliefIoState = 0;
    if (shown) {
        // A square area below the title, as wide as the view less 8.
        const i32 side = std::min(ViewRight - ViewLeft - 8, ViewBottom - ViewTop - 40);
        const f32 scale = f32(side) / f32(std::max(preview.copy.Rows(), preview.copy.Columns()));
        preview.area = TButtonRec{1, i16(ViewLeft + 4), i16(ViewTop + 24),
                                  i16(ViewLeft + 4 + i32(f32(preview.copy.Columns()) * scale)),
                                  i16(ViewTop + 24 + i32(f32(preview.copy.Rows()) * scale))};
        gRtfPreview = &preview;
        RtfDrawPreview();
    }
    f32 x = t.tiltX, y = t.tiltY;
    u8 result = 0;
    StepperDialog(RtfText(kMsgTiltAngleX), 13, x, -kTiltLimit, kTiltLimit, 5.0f, result,
                  shown ? RtfPreviewX : nullptr);
    if (result == kRtfStepperOk)
        StepperDialog(RtfText(kMsgTiltAngleY), 17, y, -kTiltLimit, kTiltLimit, 5.0f, result,
                      shown ? RtfPreviewY : nullptr);
    gRtfPreview = nullptr;
    RedrawDefault();
    if (result != kRtfStepperOk) return false;
    t.tiltX = RtfBounded(x, -kTiltLimit, kTiltLimit, 0.0f);
    t.tiltY = RtfBounded(y, -kTiltLimit, kTiltLimit, 0.0f);
    return true;
}

void ReadWorkReliefRaster(TReliefRaster& raster) { ReadReliefRecordFlipped(CurrentReliefFile, raster); }

void ApplyReliefTilt(f32 angleX, f32 angleY) {
    TReliefRaster source;
    ReadWorkReliefRaster(source);
    if (source.Rows() == 0) return;
    TReliefRaster layer;
    layer.header = source.header;
    std::memset(layer.header.rowTable, 0, sizeof layer.header.rowTable);
    if (!AllocLayerRows(layer)) return;
    FillLayer(layer, source.header.zmin);
    // The raster's rows run from the bottom: Y turns round so that a
    // positive angle leans towards the top, as in the dialog.
    ShearRaster(source, layer, angleX * kRtfDegrees, -angleY * kRtfDegrees, true);
    FreeLayer(source);
    CamError = 0;
    CloseLayer(layer, -1, cmCopy);
}

void ReliefTransformMenu(bool withTilt) {
    if (!CheckReliefPresent()) return;
    TReliefTransforms t;
    LoadReliefTransforms(t);
    t.runMark = 0;
    for (;;) {
        TMenuList m;
        BuildReliefTransformMenu(m, t, withTilt);
        CamError = 0;
        RunSideMenu(m);
        const i16 r = m.Result;
        if (r == 0) {
            // Cancelled: record 66 stays as it was.
            WarnHeightRangeLimit();
            return;
        }
        if (r < 1 || r > 10) continue;
        if (r == 10) break;
        t.transform = kRtfCodes[std::size_t(r - 1)];
        if (r == 1) ScaleFactorsDialog(t);
        else if (r == 2) ReductionDialog(t);
        else if (r == 9) TiltPreviewDialog(t);
    }
    CamError = 0;
    if (withTilt && t.transform == kTransformTilt) {
        ApplyReliefTilt(t.tiltX, t.tiltY);
        RedrawDefault();
    }
    SaveReliefTransforms(t);
    WarnHeightRangeLimit();
}

void CutterKindMenu(u8& kind) {
    TMenuList m;
    InitMenuList(m);
    m.X = MouseX;
    m.Y = i16(MouseY - 32);
    m.Title = RtfText(kMsgKindTitle);
    m.Captions[0] = RtfText(kMsgKindExact);
    m.Keywords[0] = "RelFrKExakt";
    m.Captions[1] = RtfText(kMsgKindTip);
    m.Keywords[1] = "RelFrSpitz";
    m.States[0] = kind == 2 ? 2 : 1;
    m.States[1] = kind == 3 ? 2 : 1;
    RunMenuList(m);
    if (m.Result == 1) kind = 2;
    else if (m.Result == 2) kind = 3;
    CamError = 0;
}

u8 ToolEnvelopeDialog(TReliefStage& s) {
    for (;;) {
        TTransformFields f{};
        SetParamField(f[0], RtfText(kMsgEnvelopeTool), f32(std::max<i16>(s.tool, 0)), 'W', 0, kEnvelopeToolMax, 4, 0);
        f[0].ToolFlags = 0x21;
        const u8 kind = s.toolKind;
        SetParamField(f[1], RtfText(kMsgEnvelopeKind), f32(kind == 3 ? 3 : 2), 'I', 2, 3, 2, 0);
        SetParamField(f[2], RtfText(kMsgEnvelopeFull), s.fullEnvelope == 'J' ? 1.0f : 0.0f, 'B', 0, 1, 4, 0);
        SetParamField(f[3], RtfText(kMsgKindTitle), 0, 'D', 0, 1, 4, 0);
        const u8 r = ParamDialogPlain(RtfText(kMsgEnvelopeTitle), f, 4);
        if (r == 3) return 3;
        s.tool = i16(std::clamp(f[0].Value, 0.0f, f32(kEnvelopeToolMax)));
        s.toolKind = u8(f[1].Value >= 2.5f ? 3 : 2);
        s.fullEnvelope = f[2].Value == 1.0f ? 'J' : 'N';
        if (f[3].Value == 1.0f) {
            u8 k = s.toolKind;
            CutterKindMenu(k);
            s.toolKind = k;
            continue;
        }
        if (r == 8) return 8;
    }
}

void ReliefToolEnvelope() {
    CamError = 0;
    if (!CheckReliefPresent()) return;
    ShowReliefRasterInfo(false);
    TReliefStages stages{};
    LoadReliefStages(stages);
    TReliefStage& s = stages.stage[0];
    if (ToolEnvelopeDialog(s) != 8) {
        CamError = 1;
        return;
    }
    TToolRecord tool{};
    GetTool(tool, s.tool);
    if (!CheckToolWithMessage(tool, kEnvelopeToolMask)) {
        CamError = 1;
        return;
    }
    SaveReliefStages(stages);
    RedrawDefault();
    StartStopwatch();
    RenameReliefToBak();
    ReliefIoState = 0;
    ReducedToolEnvelope(kWorkReliefBakFile, CurrentReliefFile, tool.FrS, tool.FWi, tool.FrK, tool.SnR, s.toolKind,
                        s.fullEnvelope != 'J');
    const u8 result = TakeReliefResult();
    if (result != 0 || !ReliefFileUsable(CurrentReliefFile)) {
        ReportReliefResult(result != 0 ? result : 1);
        EraseIfExists(CurrentReliefFile);
        ReNameFile(kWorkReliefBakFile, CurrentReliefFile);
        CamError = 1;
    }
    RedrawDefault();
    ShowElapsedTime();
    UpdateWindowTitle(kProgramVersion);
}

i16 ReliefBodyChooser() {
    static std::array<ShortString<39>, 11> lines;
    TMenuList m;
    InitMenuList(m);
    m.X = MouseX;
    m.Y = i16(MouseY - 32);
    m.Title = RtfText(kMsgBodiesTitle);
    m.PictureName = "ProjBRing";
    m.PictureWidth = 60;
    m.PictureHeight = 36;
    for (ShortString<39>& l : lines) l = std::string();
    lines[0] = RtfText(kMsgBodiesLine1);
    lines[1] = RtfText(kMsgBodiesLine2);
    m.TextLines = lines.data();
    constexpr std::array<const char*, 6> icons = {"Projektionen", "PPolyRad", "PSattel",
                                                  "PLiegKegel",   "PPolylinie", "PPolyring"};
    for (std::size_t k = 0; k < icons.size(); ++k) {
        m.Captions[k] = RtfText(i16(kMsgBodyFirst + i16(k)));
        m.Keywords[k] = icons[k];
        m.States[k] = 1;
    }
    RunMenuList(m);
    return m.Result;
}

}  // namespace quor
