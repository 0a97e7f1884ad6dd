#include "relief/FlankProfileEditor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "foundation/base/RealText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/Icons.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "platform/Backend.h"
#include "relief/ProfileFileDialog.h"
#include "relief/ProfileMenu.h"
#include "relief/ProfilePaths.h"
#include "relief/ReliefToolKit.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/PathOptimiser.h"
#include "toolpath/PathParamsDialog.h"
#include "toolpath/ToolDialog.h"
#include "toolpath/ToolProfilePanel.h"
#include "toolpath/ToolTable.h"
#include "ui/Frames.h"
#include "ui/MenuLists.h"
#include "ui/NumberFields.h"
#include "ui/ScreenWindows.h"
#include "ui/TextFieldEditor.h"

namespace quor {

namespace {

constexpr u16 kMsgTooManyRecords = 27, kMsgNoProfile = 42, kMsgLeftOfStart = 86, kMsgSecondContour = 87,
              kMsgProfileUnusable = 11, kMsgNotAtZero1 = 1813, kMsgNotAtZero2 = 1452;
constexpr i16 kMsgToolLabel = 714, kMsgFlankStepLabel = 715, kMsgTypeLabel = 716, kMsgOpenButton = 720,
              kMsgFirstCorrection = 752, kMsgFirstTypeCaption = 1363, kMsgTitleMode0 = 1371,
              kMsgTitleMode1 = 1372, kMsgValueLabel = 1373, kMsgExplainMode0 = 1374, kMsgExplainMode1 = 1378,
              kMsgParameterButton = 1456;
constexpr i32 kEditorWidth = 416, kEditorHeight = 366;
constexpr f32 kStepMin = 0.01f, kStepMax = 99.999f;
constexpr i32 kToolMax = 199;

// Coordinates farther than 100 m from the origin are no profile (they would
// place positions by the billion).
constexpr f32 kFlankFar = 100000.0f;
bool FpFinite(const TVectorRecord& r) { return std::fabs(r.x) <= kFlankFar && std::fabs(r.y) <= kFlankFar; }
// The most tool positions a depth curve takes (its curve is resampled to
// 2000 samples anyway).
constexpr f64 kFlankPositionsMax = 1000000.0;
bool FpDrawn(u8 kind) { return kind == 10 || kind == 12; }

void FpWiden(TExtent2D& e, f32 x, f32 y) {
    e.min.x = std::min(f32(e.min.x), x);
    e.min.y = std::min(f32(e.min.y), y);
    e.max.x = std::max(f32(e.max.x), x);
    e.max.y = std::max(f32(e.max.y), y);
}

}  // namespace

TStampSettings StampSettingsOf(const TPathParams& record) {
    TStampSettings s{};
    std::memcpy(&s, reinterpret_cast<const u8*>(&record) + kStampSettingsOffset, sizeof s);
    return s;
}

void PutStampSettings(TPathParams& record, const TStampSettings& settings) {
    std::memcpy(reinterpret_cast<u8*>(&record) + kStampSettingsOffset, &settings, sizeof settings);
}

TStampSettings ReadStampSettings() {
    TPathParams record{};
    ReadParamRecord(kPathParamsRecord, &record, i32(sizeof record));
    return StampSettingsOf(record);
}

u16 StampSettingsRefusal(const TStampSettings& settings) {
    if (!(settings.step >= kStepMin && settings.step <= kStepMax)) return kMsgStampStepRefused;
    if (settings.toolNumber < 0 || settings.toolNumber > kToolMax) return kMsgStampToolRefused;
    return 0;
}

void CheckFlankProfile(i16& result, TExtent2D& extent, f32& startX) {
    extent.min.x = extent.min.y = 10000.0f;
    extent.max.x = extent.max.y = -10000.0f;
    startX = 0;
    std::vector<TVectorRecord> records;
    ReadRecordFile(kFlankProfileFile, records);
    if (records.size() >= std::size_t(kFlankProfileRecordsMax)) {
        ShowErrorNumber(kMsgTooManyRecords);
        records.resize(std::size_t(kFlankProfileRecordsMax));
    }
    result = kFlankNoProfile;
    bool started = false, drawn = false;
    for (const TVectorRecord& r : records) {
        if (!started) {
            // Records before the first move have no start to lie right of.
            if (r.kind != 11) continue;
            if (!FpFinite(r)) break;
            started = true;
            startX = r.x;
            FpWiden(extent, r.x, r.y);
            continue;
        }
        if (FpDrawn(r.kind)) {
            if (!FpFinite(r) || r.x < startX) {
                if (FpFinite(r)) FpWiden(extent, r.x, r.y);
                result = kFlankLeftOfStart;
                return;
            }
            FpWiden(extent, r.x, r.y);
            drawn = true;
        } else if (r.kind == 11) {
            if (FpFinite(r)) FpWiden(extent, r.x, r.y);
            result = kFlankSecondContour;
            return;
        }
    }
    result = drawn ? kFlankGood : kFlankNoProfile;
}

i16 BuildStampDepthCurve(std::vector<TVectorRecord>& records, bool rises, f32 step, f32 radius, f32 topY, i32 type,
                         TFlankPositionProc onPosition) {
    if (!(step >= kStepMin && step <= kStepMax) || !std::isfinite(radius) || !std::isfinite(topY))
        return kFlankNoProfile;
    records.erase(std::remove_if(records.begin(), records.end(), [](const TVectorRecord& r) { return !FpFinite(r); }),
                  records.end());
    if (records.empty()) return kFlankNoProfile;
    if (FlankTypeCuts(type)) {
        const auto at = std::find_if(records.begin(), records.end(), [](const TVectorRecord& r) { return r.x >= 0; });
        // Nothing at or right of the edge: there is nothing to cut from.
        if (at == records.end()) return kFlankBadZero;
        if (at != records.begin()) {
            records.erase(records.begin(), at - 1);
            TVectorRecord& a = records[0];
            const TVectorRecord& b = records[1];
            if (b.x != a.x) a.y = f32(f64(a.y) + (f64(b.y) - a.y) * (0.0 - a.x) / (f64(b.x) - a.x));
            a.x = 0;
        }
    }
    f32 smallest = records[0].x, largest = records[0].x;
    for (const TVectorRecord& r : records) {
        smallest = std::min(smallest, f32(r.x));
        largest = std::max(largest, f32(r.x));
    }
    const f64 grid = std::max(f64(largest - smallest) / 4999.0, 0.01);
    // The path resampled on an x grid: the first record, then every grid
    // position on the segments whose x grows.
    std::vector<TVectorRecord> path;
    path.reserve(5001);
    path.push_back(MakeRecord(10, records[0].x, records[0].y));
    for (std::size_t k = 1; k < records.size(); ++k) {
        const TVectorRecord &a = records[k - 1], &b = records[k];
        const f64 dx = f64(b.x) - a.x;
        if (!(dx > 0)) continue;
        for (i64 j = i64((f64(a.x) - smallest) / grid) + 1; smallest + f64(j) * grid <= b.x; ++j) {
            const f64 t = (smallest + f64(j) * grid - a.x) / dx;
            path.push_back(MakeRecord(10, f32(a.x + t * dx), f32(a.y + t * (f64(b.y) - a.y))));
        }
    }
    f64 total = 0;
    for (std::size_t k = 1; k < path.size(); ++k)
        total += std::hypot(f64(path[k].x) - path[k - 1].x, f64(path[k].y) - path[k - 1].y);
    if (total / step > kFlankPositionsMax) return kFlankNoProfile;
    // Tool positions every step along it.
    std::vector<TVectorRecord> out;
    out.push_back(MakeRecord(11, 0, 0));
    f64 walked = 0, next = rises ? 0.0 : f64(step);
    auto place = [&](f64 x, f64 y) {
        if (onPosition) onPosition(f32(x), f32(y));
        out.push_back(MakeRecord(10, f32(x), f32(f64(topY) + radius - y)));
    };
    if (next == 0.0) {
        place(path[0].x, path[0].y);
        next = step;
    }
    for (std::size_t k = 1; k < path.size(); ++k) {
        const TVectorRecord &a = path[k - 1], &b = path[k];
        const f64 dx = f64(b.x) - a.x, dy = f64(b.y) - a.y;
        const f64 s = std::max(std::hypot(dx, dy), 0.0001);
        while (next <= walked + s) {
            const f64 t = (next - walked) / s;
            place(a.x + t * dx, a.y + t * dy);
            next += step;
        }
        walked += s;
    }
    WriteRecordFile(kStampDepthCurveFile, out.data(), i32(out.size()));
    return kFlankGood;
}

namespace {

// The preview's screen mapping while the depth curve is drawn.
i32 FpLastX = 0, FpLastY = 0;
bool FpPenDown = false;
TFlankBox FpClip;

void FpDrawPosition(f32 x, f32 y) {
    i16 sx = 0, sy = 0;
    WorldToScreen(x, y, sx, sy);
    const i32 cx = std::clamp<i32>(sx, FpClip.left, FpClip.right),
              cy = std::clamp<i32>(sy, FpClip.top, FpClip.bottom);
    if (FpPenDown) GdiLine(FpLastX, FpLastY, cx, cy);
    FpLastX = cx;
    FpLastY = cy;
    FpPenDown = true;
}

}  // namespace

i16 DrawFlankPreview(const TToolRecord& tool, const TStampSettings& settings, const TFlankBox& preview,
                     const TFlankBox& info, f32& width) {
    i16 result = kFlankGood;
    TExtent2D extent;
    f32 startX = 0;
    CheckFlankProfile(result, extent, startX);
    if (result == kFlankGood && (std::fabs(extent.min.x) > 0.001f || std::fabs(extent.min.y) > 0.001f)) {
        ShowInfo(MessageText(kMsgNotAtZero1, -39) + "\r\n" + MessageText(kMsgNotAtZero2, -39));
        result = kFlankBadZero;
    }
    SetDrawMode(kRopCopy, 15);
    GdiFillRect(preview.left + 1, preview.top + 1, preview.right - 1, preview.bottom - 1, ColorCodeToRgb(15));
    if (result != kFlankGood) return result;
    const f32 radius = std::isfinite(tool.FrK) ? std::max(f32(tool.FrK), 0.0f) : 0.0f;
    const bool rises = ProfileFileRises(kFlankProfileFile);
    FlankToToolPath(kFlankProfileFile, kFlankCentreFile, FlankTypeWidens(settings.profileType) ? 1 : 0, radius);
    // The view fitted to the profile, widened by 2 FrK on the left, FrK at
    // the top and a tenth of its height at the bottom.
    TViewStateSnapshot view;
    SaveViewState(view);
    const f32 h = extent.max.y - extent.min.y;
    const f32 x0 = extent.min.x - 2 * radius, x1 = extent.max.x, y0 = extent.min.y - h / 10, y1 = extent.max.y + radius;
    const f32 w = std::max(x1 - x0, 0.001f), hh = std::max(y1 - y0, 0.001f);
    const i32 pw = std::max(preview.right - preview.left - 8, 1), ph = std::max(preview.bottom - preview.top - 8, 1);
    const f32 size = std::max({w / f32(pw), hh / f32(ph), 0.001f});
    ViewScaleX = ViewScaleY = 1.0f / size;
    ViewOriginX = x0;
    ViewOriginY = y0;
    ViewLeft = i16(preview.left + 4);
    ViewTop = i16(preview.top + 4);
    ViewRight = i16(preview.right - 4);
    ViewBottom = i16(preview.bottom - 4);
    ViewMaxX = x0 + f32(pw) * size;
    ViewMaxY = y0 + f32(ph) * size;
    std::vector<TVectorRecord> records;
    ReadRecordFile(kFlankCentreFile, records);
    if (records.size() > std::size_t(kFlankProfileRecordsMax)) records.resize(std::size_t(kFlankProfileRecordsMax));
    CreateEmptyFile(kStampDepthCurveFile);
    if (!records.empty()) {
        SetDrawMode(kRopCopy, 9);
        i16 ax = 0, ay = 0, bx = 0, by = 0;
        WorldToScreen(extent.min.x - 20, extent.min.y, ax, ay);
        WorldToScreen(extent.max.x + 20, extent.min.y, bx, by);
        GdiLine(std::max<i32>(ax, preview.left), ay, std::min<i32>(bx, preview.right), by);
        WorldToScreen(extent.min.x, extent.max.y, ax, ay);
        WorldToScreen(extent.max.x + 20, extent.max.y, bx, by);
        GdiLine(std::max<i32>(ax, preview.left), ay, std::min<i32>(bx, preview.right), by);
        SetDrawMode(kRopCopy, 12);
        FpPenDown = false;
        FpClip = preview;
        const i16 built = BuildStampDepthCurve(records, rises, settings.step, radius, extent.max.y,
                                               settings.profileType, FpDrawPosition);
        if (built != kFlankGood) result = built;
    }
    DrawVectorFile(kFlankProfileFile, kRopCopy, 13, 0);
    RestoreViewState(view);
    SetDrawColor(0);
    const std::string size2 = "dx=" + StrReal(extent.max.x - extent.min.x, 0, 3) +
                              " dy=" + StrReal(extent.max.y - extent.min.y, 0, 3);
    TextOutSmall(info.right - 4 - TextWidthSmall(size2), info.top + 4, size2);
    CopyPenMode();
    if (result == kFlankGood) width = extent.max.x - extent.min.x;
    return result;
}

namespace {

// The editor's state while its window is open.
struct FpEditor {
    TScreenWindow window;
    TToolRecord tool{};
    TPathParams record{};
    TStampSettings settings{};
    u8 mode = 0;
    i16 check = kFlankNoProfile;
    TFlankBox toolBox, preview, info;
    TButtonRec cancel{}, ok{}, open{}, parameters{}, title{};
    i16 labelColumn = 0, valueColumn = 0, firstRow = 0;
};
FpEditor* Fp = nullptr;

bool FpHit(const TButtonRec& b, i32 x, i32 y) {
    return b.visible && x >= b.left && x <= b.right && y >= b.top && y <= b.bottom;
}

void FpLayOut(FpEditor& e, i16 left, i16 top) {
    e.window.left = left;
    e.window.top = top;
    e.window.right = i16(left + kEditorWidth);
    e.window.bottom = i16(top + kEditorHeight);
    e.window.rows = 23;
    const i32 l = left, t = top, r = e.window.right, b = e.window.bottom;
    e.title = {1, i16(l), i16(t), i16(r - 49), i16(t + 22)};
    e.cancel = {1, i16(r - 22), i16(t + 4), i16(r - 6), i16(t + 20)};
    e.ok = {1, i16(r - 44), i16(t + 4), i16(r - 28), i16(t + 20)};
    e.toolBox = {l + 6, t + 29, l + 125, t + 177};
    e.preview = {l + 130, t + 29, r - 9, t + 177};
    e.info = {l + 6, e.preview.bottom + 6, r - 6, b - 6};
    e.open = {1, i16(l + 12), i16(t + 192), i16(l + 132), i16(t + 216)};
    e.parameters = {1, i16(l + 140), i16(t + 192), i16(l + 260), i16(t + 216)};
    e.labelColumn = i16(l / 8 + 2);
    e.valueColumn = i16(l / 8 + 30);
    // The fields in the text rows below the buttons.
    e.firstRow = i16((t + 222 + 15) / 16);
}

i16 FpRowOf(const FpEditor& e, i32 field) {
    if (e.mode == 0) return i16(e.firstRow + field - 1);
    // Mode 1: tool, step, then the three pairs side by side on rows 3 to 5.
    if (field <= 2) return i16(e.firstRow + field - 1);
    return i16(e.firstRow + 2 + (field - 3) / 2);
}

i16 FpColumnOf(const FpEditor& e, i32 field) {
    if (e.mode == 1 && field >= 3 && field % 2 == 0) return i16(e.valueColumn + 9);
    return e.valueColumn;
}

std::string FpValueText(const FpEditor& e, i32 field) {
    const TStampSettings& s = e.settings;
    if (field == 1) return std::to_string(s.toolNumber);
    if (field == 2) return StrReal(s.step, 0, 3);
    if (e.mode == 0) return field == 3 ? std::to_string(s.profileType) : StrReal(s.value, 0, 3);
    return std::to_string(s.correction[field - 3]);
}

// The value cell of a field: 8 characters, sunken; the value of types 2, 3,
// 6 and 7 is highlighted.
void FpDrawValue(const FpEditor& e, i32 field) {
    const i16 column = FpColumnOf(e, field), row = FpRowOf(e, field);
    const bool highlight = e.mode == 0 && field == 4 && (e.settings.profileType & 2) != 0;
    std::string text = FpValueText(e, field);
    text.resize(8, ' ');
    DrawCellBox(column, row, 8);
    CellText(column, row, text, highlight ? 274 : 260, 0, false);
    if (e.mode == 1 && field >= 3 && field % 2 == 0)
        CellText(column + 8, row, e.settings.correction[field - 4] < 2 ? "0" : "#", 260, 0, false);
}

void FpDrawTool(FpEditor& e) {
    const TFlankBox& b = e.toolBox;
    GdiFillRect(b.left, b.top, b.right, b.bottom, ColorCodeToRgb(15));
    DrawSunkenFrame(b.left, b.top, b.right, b.bottom);
    GetTool(e.tool, e.settings.toolNumber);
    DrawToolProfile(b.left + 2, b.top + 2, b.right - 2, 0, e.tool, b.bottom - 2);
}

void FpDrawPreview(FpEditor& e) {
    DrawSunkenFrame(e.preview.left, e.preview.top, e.preview.right, e.preview.bottom);
    f32 width = e.settings.value;
    e.check = DrawFlankPreview(e.tool, e.settings, e.preview, e.info, width);
    if (e.check == kFlankGood && e.mode == 0) {
        e.settings.value = std::clamp(width, kStepMin, kStepMax);
        FpDrawValue(e, 4);
    }
}

void FpPaint() {
    if (!Fp) return;
    FpEditor& e = *Fp;
    HideMouseCursor();
    const TScreenWindow& w = e.window;
    GdiFillRect(w.left, w.top, w.right, w.bottom, ColorCodeToRgb(510));
    DrawRaisedFrame(w.left, w.top, w.right, w.bottom);
    DrawCaptionBar(w.left + 2, w.top + 2, w.right - 2,
                   MessageText(e.mode == 0 ? kMsgTitleMode0 : kMsgTitleMode1, -39), 0, w.top + 24);
    DrawNamedBitmap(e.cancel.left, e.cancel.top, 16, 16, "Abbruch", kSrcCopy);
    DrawNamedBitmap(e.ok.left, e.ok.top, 16, 16, "OK", kSrcCopy);
    DrawSunkenFrame(e.info.left, e.info.top, e.info.right, e.info.bottom);
    DrawPlainButton(e.open.left, e.open.top, e.open.right, MessageText(kMsgOpenButton, -39), e.open.bottom);
    DrawPlainButton(e.parameters.left, e.parameters.top, e.parameters.right, MessageText(kMsgParameterButton, -39),
                    e.parameters.bottom);
    const i32 last = e.mode == 0 ? 4 : 8;
    for (i32 f = 1; f <= last; ++f) {
        i16 label = 0;
        if (f == 1) label = kMsgToolLabel;
        else if (f == 2) label = kMsgFlankStepLabel;
        else if (e.mode == 0) label = f == 3 ? kMsgTypeLabel : kMsgValueLabel;
        else if (f % 2 == 1) label = i16(kMsgFirstCorrection + (f - 3) / 2);
        if (label) CellTextNoBox(e.labelColumn, FpRowOf(e, f), MessageText(label, -24), 0, 0, false);
        FpDrawValue(e, f);
    }
    const i16 firstLine = e.mode == 0 ? kMsgExplainMode0 : kMsgExplainMode1;
    const i32 lines = e.mode == 0 ? 4 : 3;
    const i32 below = 16 * (FpRowOf(e, last) + 1) + 4;
    SetDrawColor(0);
    for (i32 k = 0; k < lines; ++k)
        TextOutNarrow(e.info.left + 6, below + 12 * k, MessageText(i16(firstLine + k), -39));
    CopyPenMode();
    FpDrawTool(e);
    FpDrawPreview(e);
}

// Field 0: a profile chosen in the profile file dialog becomes SPVERL.TMP.
void FpOpenProfile(FpEditor& e) {
    std::string name = kFlankOpenName;
    ChooseProfileFile(name, 255, e.window, 3);
    if (name != kFlankOpenName) {
        if (!name.empty()) ProfileFileToWork(name, kFlankProfileFile);
    } else if (FileRecordCount(kFlankOpenName) > 1) {
        TransferVectorFile(kFlankOpenName, kFlankProfileFile, kTransferReplace, -1);
    }
}

// One field edited; its end code (2 next, 3 cancel, 4 previous).
TFieldResult FpEditField(FpEditor& e, i32 field) {
    TFieldResult r = 0;
    const i16 column = FpColumnOf(e, field), row = FpRowOf(e, field);
    TStampSettings& s = e.settings;
    if (field == 1) {
        const i32 before = s.toolNumber;
        i32 tool = before;
        InputLongFieldWidth(tool, kToolMax, 0, 8, column, row, r);
        if (r == 9) {
            i16 index = i16(tool);
            EditToolTable(index, kToolMax, 0);
            tool = std::clamp<i32>(index, 0, kToolMax);
            r = 2;
        }
        s.toolNumber = std::clamp(tool, 0, kToolMax);
        if (s.toolNumber != before) {
            FpDrawTool(e);
            FpDrawPreview(e);
        }
    } else if (field == 2) {
        const f32 before = s.step;
        f32 step = before;
        InputRealField(step, column, row, kStepMax, kStepMin, 3, r);
        s.step = step >= kStepMin && step <= kStepMax ? step : before;
        if (s.step != before) FpDrawPreview(e);
    } else if (e.mode == 0 && field == 3) {
        const i32 before = s.profileType;
        i32 type = before;
        InputLongFieldWidth(type, 7, 0, 8, column, row, r);
        if (r == 9) {
            // The pick key: the type list, one caption per type.
            TMenuList list;
            InitMenuList(list);
            list.X = i16(MouseX);
            list.Y = i16(MouseY - 32);
            list.Title = MessageText(kMsgTypeLabel, -39);
            for (i32 k = 0; k <= 7; ++k)
                list.Captions[std::size_t(k)] =
                    MessageText(i16(kMsgFirstTypeCaption + k), -40) + " [" + std::to_string(k) + "]";
            RunMenuList(list);
            if (list.Result >= 1 && list.Result <= 8) type = list.Result - 1;
            r = 2;
        }
        s.profileType = std::clamp(type, 0, 7);
        if (s.profileType != before) {
            FpDrawValue(e, 4);
            FpDrawPreview(e);
        }
    } else if (e.mode == 0 && field == 4) {
        f32 value = s.value;
        InputRealField(value, column, row, kStepMax, kStepMin, 3, r);
        s.value = value >= kStepMin && value <= kStepMax ? value : kStepMin;
    } else if (e.mode == 1) {
        const i32 k = field - 3;
        i16 v = s.correction[k];
        const i16 max = k % 2 == 1 ? 100 : (k == 0 ? 3 : 2);
        InputIntField(v, max, 0, 8, column, row, r);
        s.correction[k] = u8(std::clamp<i16>(v, 0, max));
    }
    FpDrawValue(e, field);
    return r;
}

}  // namespace

void FlankProfileEditor(i16& result, f64& cosine, u8 mode) {
    if (!FileExistsWild(kFlankProfileFile)) CreateEmptyFile(kFlankProfileFile);
    OptimisePathFile(kFlankProfileFile, 2, 0, 0.0002667f, 0.005f, 0.0000000645f, 0.001f, 0.0001f, kOptimiseSilent);
    DimBackground(80);
    delete Fp;
    Fp = new FpEditor{};
    FpEditor& e = *Fp;
    e.mode = mode > 1 ? 1 : mode;
    FpLayOut(e, 0, ViewTop);
    ReadParamRecord(kPathParamsRecord, &e.record, i32(sizeof e.record));
    e.settings = StampSettingsOf(e.record);
    if (!(e.settings.step >= kStepMin && e.settings.step <= kStepMax)) e.settings.step = 0.1f;
    e.settings.toolNumber = std::clamp(i32(e.settings.toolNumber), 0, kToolMax);
    e.settings.profileType = std::clamp(i32(e.settings.profileType), 0, 7);
    if (!(e.settings.value >= kStepMin && e.settings.value <= kStepMax)) e.settings.value = 1.0f;
    OpenScreenWindowCB(FpPaint, e.window);
    FpPaint();
    WaitMouseRelease();
    const i32 last = e.mode == 0 ? 4 : 8;
    i32 field = 1;
    result = 0;
    while (result == 0) {
        if (!ActiveBackend()) {
            result = 3;
            break;
        }
        if (field == 0) {
            FpOpenProfile(e);
            FpPaint();
            field = 1;
            continue;
        }
        if (field == -1) {
            PutStampSettings(e.record, e.settings);
            WriteParamRecord(kPathParamsRecord, &e.record, i32(sizeof e.record));
            EditPathParameters(0, 0);
            ReadParamRecord(kPathParamsRecord, &e.record, i32(sizeof e.record));
            e.settings = StampSettingsOf(e.record);
            FpPaint();
            field = 0;
            continue;
        }
        const TFieldResult r = FpEditField(e, field);
        if (r == 2 && TextFieldEndedByClick) {
            const i32 mx = MouseX, my = MouseY;
            WaitMouseRelease();
            if (FpHit(e.ok, mx, my)) result = 8;
            else if (FpHit(e.cancel, mx, my)) result = 3;
            else if (FpHit(e.open, mx, my)) field = 0;
            else if (FpHit(e.parameters, mx, my)) field = -1;
            else if (mx >= e.toolBox.left && mx <= e.toolBox.right && my >= e.toolBox.top && my <= e.toolBox.bottom) {
                i16 index = i16(e.settings.toolNumber);
                EditToolTable(index, kToolMax, 0);
                e.settings.toolNumber = std::clamp<i32>(index, 0, kToolMax);
                FpPaint();
            } else if (FpHit(e.title, mx, my)) {
                DragScreenWindow(e.window);
                FpLayOut(e, e.window.left, e.window.top);
                FpPaint();
            }
        } else if (r == 2 || r == 5) {
            field = std::min(field + 1, last);
        } else if (r == 4) {
            field = std::max(field - 1, -1);
        } else if (r == 3) {
            result = 3;
        }
    }
    PutStampSettings(e.record, e.settings);
    if (result != 3) {
        WriteParamRecord(kPathParamsRecord, &e.record, i32(sizeof e.record));
        GetTool(e.tool, e.settings.toolNumber);
        if (!CheckToolWithMessage(e.tool, 30)) result = 3;
    }
    if (result != 3) {
        for (int n = 0; n <= 15; ++n) CreateEmptyFile(WLayerTmpName(n));
        TToolRecord tool = e.tool;
        tool.FEt = 0;
        TPathHeader header{};
        BuildPathHeader(kStampPathLayer, tool, header, kPathKindMilling);
        WriteRecordFile(WLayerTmpName(kStampPathLayer), header.rec, 12);
    }
    cosine = std::cos(f64(e.tool.FWi) * 3.14159265358979323846 / 180.0);
    if (result != 3 && e.check != kFlankGood) {
        if (e.check == kFlankNoProfile) ShowErrorNumber(kMsgNoProfile);
        else if (e.check == kFlankLeftOfStart) ShowErrorNumber(kMsgLeftOfStart);
        else if (e.check == kFlankSecondContour) ShowErrorNumber(kMsgSecondContour);
        else if (e.check == 13) ShowErrorNumber(kMsgProfileUnusable);
        result = 3;
    }
    CloseScreenWindowCB(e.window);
    delete Fp;
    Fp = nullptr;
    RestoreBackground();
}

}  // namespace quor
