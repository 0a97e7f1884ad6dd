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
#include "relief_workspace/ReliefRowWindow.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/screen/CharCells.h"
#include "toolpath/ToolTable.h"
#include "ui/MenuLists.h"
#include "ui/NumberFormat.h"
#include "ui/ParamDialog.h"
#include "ui/Steppers.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/view/ViewCursor.h"
#include "platform/Backend.h"
#include "ui/ButtonBox.h"
#include "ui/NumberFields.h"
#include "ui/OwnButtons.h"
#include "ui/ScreenWindows.h"
#include "ui/TextFieldEditor.h"
#include "ui/InputLine.h"
#include "ui/StepperGroup.h"
#include "foundation/base/PlatformHelpers.h"

namespace quor {

namespace {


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
    std::array<f32, 3> p = {t.scaleX * 100.0f, t.scaleY * 100.0f, t.scaleZ * 100.0f};
    for (f32& v : p) v = RtfBounded(v, kScalePercentMin, kScalePercentMax, 100.0f);
    char proportional = 'J';
    TReliefRowWindow d;
    d.rows = 4;
    d.valueColumn = 38;
    d.firstRow = 12;
    d.Open(0, 160, 440, 105);
    d.Frame(RtfText(kMsgRtfScaleTitle));
    const std::array<i16, 4> labels = {kMsgScaleProportional, kMsgScaleX, kMsgScaleY, kMsgScaleZ};
    for (int r = 0; r < 4; ++r) d.Label(r, RtfText(labels[std::size_t(r)]));
    const auto values = [&] {
        d.Value(0, std::string(1, proportional), 4);
        for (int k = 0; k < 3; ++k) d.Value(k + 1, FormatReal(10, 3, p[std::size_t(k)]));
    };
    values();
    u8 end = 0;
    while (end == 0) {
        TFieldResult res = 0;
        if (d.row == 0) {
            res = ReliefYesNoRow(d, proportional, "");
        } else {
            TextFieldEndedByClick = false;
            const std::size_t k = std::size_t(d.row - 1);
            const f32 before = p[k];
            f32 v = before;
            InputRealFieldWidth(v, d.valueColumn, d.Row(d.row), kScalePercentMax, kScalePercentMin, 10, 3, res);
            if (res != 3 && std::isfinite(v)) {
                p[k] = std::clamp(v, kScalePercentMin, kScalePercentMax);
                // The other two follow each typed value at once.
                if (proportional == 'J' && p[k] != before) ScaleProportionally(p, int(k), before);
            }
        }
        values();
        end = d.Next(res);
    }
    d.Close();
    if (end != 8) return false;
    t.scaleX = p[0] / 100.0f;
    t.scaleY = p[1] / 100.0f;
    t.scaleZ = p[2] / 100.0f;
    return true;
}

bool ReductionDialog(TReliefTransforms& t) {
    TReliefRowWindow d;
    d.rows = 1;
    d.valueColumn = 41;
    d.labelColumn = 1;
    d.Open(0, ViewTop, 416, 95);
    d.firstRow = i16((ViewTop + 27) / 16 + 1);
    d.Frame(RtfText(kMsgTransformReduce));
    CellTextPlain(d.labelColumn, d.firstRow, RtfText(kMsgRtfReduceLine1), kFace, kBlack);
    CellTextPlain(d.labelColumn, d.firstRow + 1, RtfText(kMsgRtfReduceLine2), kFace, kBlack);
    // The field stands in the third line, starting at 100 every time.
    d.firstRow = i16(d.firstRow + 2);
    d.Label(0, RtfText(kMsgReducePercent));
    f32 v = 100.0f;
    u8 end = 0;
    while (end == 0) {
        TextFieldEndedByClick = false;
        TFieldResult res = 0;
        InputRealFieldWidth(v, d.valueColumn, d.Row(0), 100.0f, 1.0f, 8, 3, res);
        end = d.Next(res);
    }
    d.Close();
    if (end != 8) return false;
    t.reduction = RtfBounded(std::fabs(v), 1.0f, 100.0f, 100.0f) / 100.0f;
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

TScreenWindow TiltDialogWindow() {
    TScreenWindow w{};
    w.left = i16(ViewLeft);
    w.right = i16(std::max<i32>(ViewRight, ViewLeft + 400));
    w.top = i16(ViewTop);
    w.bottom = i16(std::max<i32>(ViewBottom, ViewTop + 24 * 16));
    w.rows = RowsForHeight(w.bottom - w.top + 1);
    return w;
}

void PlaceTiltStepper(std::size_t k, TStepperField& stepper) {
    const TScreenWindow w = TiltDialogWindow();
    const i32 stepLeft = w.right - 4 - kTiltStepperWidth;
    PlaceStepperBoxes(stepper, stepLeft, stepLeft + kTiltStepperWidth, k == 0 ? 13 : 17);
}

bool TiltPreviewDialog(TReliefTransforms& t) {
    TRtfTiltPreview preview;
    preview.angleX = t.tiltX;
    preview.angleY = t.tiltY;
    const bool shown = RtfPreviewCopy(preview.copy);
    ReliefIoState = 0;
    // One window over the graphic view: the preview square below the
    // title, the two angle steppers (text rows 13 and 17) at its right.
    TScreenWindow w = TiltDialogWindow();
    TButtonRec cancel{}, ok{};
    const u8 cursorMode = CursorMode;
    ShowArrowCursor();
    OpenScreenWindow(w);
    DrawDialogFrame(w, RtfText(kMsgRtfTiltTitle), false, cancel, ok);
    const i32 stepLeft = w.right - 4 - kTiltStepperWidth;
    const i32 side = std::max(std::min(stepLeft - 8 - (w.left + 4), w.bottom - 4 - (w.top + 31)), 16);
    if (shown) {
        const f32 scale = f32(side) / f32(std::max(preview.copy.Rows(), preview.copy.Columns()));
        preview.area = TButtonRec{1, i16(w.left + 4), i16(w.top + 31),
                                  i16(w.left + 4 + i32(f32(preview.copy.Columns()) * scale)),
                                  i16(w.top + 31 + i32(f32(preview.copy.Rows()) * scale))};
        gRtfPreview = &preview;
        RtfDrawPreview();
    }
    std::array<TStepperField, 2> steppers{};
    const std::array<f32, 2> start = {RtfBounded(t.tiltX, -kTiltLimit, kTiltLimit, 0.0f),
                                      RtfBounded(t.tiltY, -kTiltLimit, kTiltLimit, 0.0f)};
    const std::array<i16, 2> captions = {kMsgTiltAngleX, kMsgTiltAngleY};
    for (std::size_t k = 0; k < 2; ++k) {
        TStepperField& st = steppers[k];
        st.decimals = 3;
        st.value = start[k];
        st.minimum = -kTiltLimit;
        st.maximum = kTiltLimit;
        st.step = 5.0f;
        st.repeatStamp = CurrentHundredths();
        st.cancel = cancel;
        st.ok = ok;
        PlaceTiltStepper(k, st);
        DrawStepper(st, RtfText(captions[k]));
    }
    WaitMouseRelease();
    ClearKeyBuffer();
    auto changed = [&](std::size_t k) {
        if (!shown) return;
        (k == 0 ? RtfPreviewX : RtfPreviewY)(steppers[k].value);
        DrawStepper(steppers[k], RtfText(captions[k]));
    };
    u8 result = 0;
    // The steppers are visited in turn, and the visited one takes a pending
    // wheel notch. The input is read once a visit and both steppers are
    // served that event: a click or an Enter reaches the stepper under the
    // mouse however short it is.
    for (std::size_t visit = 0; result == 0; visit = (visit + 1) % 2) {
        TStepperField& visited = steppers[visit];
        const f32 wheeled = visited.value;
        if (StepperWheelStep(visited) && visited.value != wheeled) changed(visit);
        ReadStepperEvent();
        for (std::size_t k = 0; k < 2 && result == 0; ++k) {
            TStepperField& st = steppers[k];
            const f32 before = st.value;
            const bool typed = ServeStepperEvent(st);
            if (!ActiveBackend()) st.result = 3;
            if (st.result == 3 || (st.result == 2 && !st.typing)) result = st.result;
            else if (st.text.Empty() && st.value != before) changed(k);
            // The field read the input on: the rest of the event is gone.
            if (typed) break;
        }
    }
    CloseScreenWindow(w);
    gRtfPreview = nullptr;
    HideMouseCursor();
    CursorMode = cursorMode;
    WaitMouseRelease();
    RedrawDefault();
    if (result != kRtfStepperOk) return false;
    // Typed values are taken as the dialog ends.
    std::array<f32, 2> a{};
    for (std::size_t k = 0; k < 2; ++k) {
        a[k] = steppers[k].value;
        if (!steppers[k].text.Empty()) {
            i32 err = 0;
            const f32 typed = EvalNumberExpr(steppers[k].text.View(), err);
            if (err == 0) a[k] = typed;
        }
    }
    t.tiltX = RtfBounded(a[0], -kTiltLimit, kTiltLimit, 0.0f);
    t.tiltY = RtfBounded(a[1], -kTiltLimit, kTiltLimit, 0.0f);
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

namespace {
// The tool's side profile at the right of the envelope dialog.
const TButtonRec kRtfProfile = ButtonRec(1, 320, 190, 440, 296);
}  // namespace

u8 ToolEnvelopeDialog(TReliefStage& s) {
    i16 tool = std::clamp(i16(s.tool), i16(0), kEnvelopeToolMax);
    u8 kind = s.toolKind == 3 ? 3 : 2;
    char full = s.fullEnvelope == 'J' ? 'J' : 'N';
    TReliefRowWindow d;
    d.rows = 3;
    d.valueColumn = 34;
    d.firstRow = 12;
    d.Open(0, 160, 448, 9 * 16);
    d.Frame(RtfText(kMsgEnvelopeTitle));
    const std::array<i16, 3> labels = {kMsgEnvelopeTool, kMsgEnvelopeKind, kMsgEnvelopeFull};
    for (int r = 0; r < 3; ++r) d.Label(r, RtfText(labels[std::size_t(r)]));
    const auto values = [&] {
        d.Value(0, IntToText(tool, 8), 8);
        d.Value(1, IntToText(kind, 8), 8);
        d.Value(2, std::string(1, full), 4);
    };
    values();
    DrawReliefToolBox(kRtfProfile, tool, kEnvelopeToolMax);
    u8 end = 0;
    while (end == 0) {
        TextFieldEndedByClick = false;
        TFieldResult res = 0;
        if (d.row == 0) {
            res = ReliefToolRow(d, tool, 0, kEnvelopeToolMax);
        } else if (d.row == 1) {
            i32 v = kind;
            InputLongField(v, 3, 2, d.valueColumn, d.Row(1), res);
            if (res == 6) kind = 2;
            else if (res == 7) kind = 3;
            else if (res != 3) kind = u8(std::clamp<i32>(v, 2, 3));
            if (res == 9) {
                CutterKindMenu(kind);
                res = 0;
            }
        } else {
            res = ReliefYesNoRow(d, full, RtfText(kMsgEnvelopeFullQuestion));
        }
        values();
        DrawReliefToolBox(kRtfProfile, tool, kEnvelopeToolMax);
        if (res == 2 && (TextFieldEndedByClick || ButtonCode == 2) && PointInRect(kRtfProfile, MouseX, MouseY)) {
            WaitMouseRelease();
            ChooseReliefTool(tool, kEnvelopeToolMax);
            values();
            DrawReliefToolBox(kRtfProfile, tool, kEnvelopeToolMax);
            continue;
        }
        end = d.Next(res);
    }
    d.Close();
    if (end != 8) return 3;
    s.tool = tool;
    s.toolKind = kind;
    s.fullEnvelope = full;
    return 8;
}

void ReliefToolEnvelope() {
    CamError = 0;
    if (!CheckReliefPresent()) return;
    HideMouseCursor();
    DimBackground(80);
    ShowReliefRasterInfo(false);
    TReliefStages stages{};
    LoadReliefStages(stages);
    TReliefStage& s = stages.stage[0];
    const u8 answer = ToolEnvelopeDialog(s);
    RestoreBackground();
    CloseReliefRasterInfo();
    if (answer != 8) {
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
