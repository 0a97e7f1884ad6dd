/*
 * Turns the scan raster into vector paths in the current layer. The command first asks whether a
 * filled layer is extended or replaced, then takes the tracing settings from a dialog, and only
 * then traces. The dialog leaves its values in the scan globals and in parameter record 8, and the
 * later stages read the globals, so it has to come first. Tracing, smoothing, arc fitting and
 * optimising hand their paths on through work files, and the last step transfers the result to the
 * layer file. CamError links the stages: once it is above 0, the following steps are skipped.
 */
#include "pictures/scan/VectoriseCommand.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "commands/TracedCorners.h"
#include "drawing/ArcFitting.h"
#include "drawing/CornerSmoothing.h"
#include "drawing/ScanRaster.h"
#include "drawing/ScanViewCommands.h"
#include "drawing/UndoStore.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewFurniture.h"
#include "pictures/scan/ContourTracers.h"
#include "pictures/scan/ScanPictures.h"
#include "platform/Backend.h"
#include "shell/ReadCommand.h"
#include "toolpath/PathOptimiser.h"
#include "ui/ButtonBox.h"
#include "ui/MenuLists.h"
#include "ui/NumberFields.h"
#include "ui/OwnButtons.h"
#include "ui/ParamDialog.h"
#include "ui/PopupLists.h"
#include "ui/PromptStrip.h"
#include "ui/ScreenWindows.h"

namespace quor {

// Set when the vectorise dialog is accepted and read by PostProcessVectors; only 'J' turns arc
// fitting on.
char ScanFitArcs = 'N';

namespace {

// The tracers write to the first or the second work file depending on the way taken, but the
// optimiser and the transfer to the layer work on the first, so each way must end there. The third
// is used only between corner smoothing and arc fitting.
constexpr const char* kVek1 = "VekAR1.TMP";
constexpr const char* kVek2 = "VekAR2.TMP";
constexpr const char* kVek3 = "VekAR3.TMP";
constexpr f32 kFullTurn = f32(2 * std::numbers::pi);
constexpr u8 kCopyWithoutHeaders = 29;  // replace, draw, no path headers, no layer switches
constexpr i32 kSmoothMaxPoints = 200000;
constexpr i32 kSmoothMinPoints = 6;

// The dialog's frame: row 3, 49 characters wide, the four lines below the
// caption bar.
constexpr i16 kDialogRow = 3, kDialogWidth = 49, kDialogRows = 7;
// The four value boxes stand on rows 5 to 8.
constexpr i16 kFirstFieldRow = kDialogRow + 2;

std::string VectoriseMsg(u16 n) { return MessageText(i16(n), -39); }

// The ten entries of the index lists; the standard one (6) is a message
// text.
const char* const kIndexEntries[10] = {"1(min.)1", "       2", "       3", "       4", "       5",
                                       nullptr,    "       7", "       8", "       9", "(max.)10"};
constexpr i16 kMsgStandardIndex = 32209;

struct TVectoriseField {
    u16 label;
    i16 width;
};
// The position in this table is the field number used throughout the dialog: 0 resolution, 1
// method, 2 arcs, 3 quality. Reordering it means changing FieldText, RunFieldList and the redraws
// in VectoriseDialog as well.
constexpr TVectoriseField kFields[4] = {{kMsgVectoriseResolution, 8}, {kMsgVectoriseMethod, 20},
                                        {kMsgVectoriseArcs, 8}, {kMsgVectoriseQuality, 20}};

// The boxes are right-aligned at column 48: a width of 8 starts at column 40, a width of 20 at
// column 28.
i16 ValueColumn(int field) { return i16(kDialogWidth - 1 - kFields[field].width); }
i16 FieldRow(int field) { return i16(kFirstFieldRow + field); }

// Text is cut or filled to exactly the box width, so a short new value also covers the end of a
// longer old one.
std::string PadField(std::string s, i16 width) {
    if (i32(s.size()) > width) s.resize(std::size_t(width));
    s.append(std::size_t(width - i32(s.size())), ' ');
    return s;
}

std::string ArcAnswerText(char answer) { return MessageText(answer == 'J' ? kMsgYes : kMsgNo, 8); }

// A working copy of the settings: the globals and the record change only on OK, so cancelling
// needs no undoing.
struct TDialogValues {
    i32 dpi;
    u8 method, quality;
    char arcs;
};

std::string FieldText(const TDialogValues& v, int field) {
    switch (field) {
    case 0: return std::to_string(v.dpi);
    // The five method texts have consecutive message numbers; the limit of 4 keeps the number
    // within them.
    case 1: return VectoriseMsg(u16(kMsgVectoriseMethods + std::min<u8>(v.method, 4)));
    case 2: return ArcAnswerText(v.arcs);
    default: return VectoriseMsg(u16(kMsgVectoriseQualities + std::min<u8>(v.quality, 4)));
    }
}

void DrawField(const TDialogValues& v, int field) {
    // The quality is greyed while the method leaves no choice of it.
    const bool grey = field == 3 && v.method <= 1;
    CellText(ValueColumn(field), FieldRow(field), PadField(FieldText(v, field), kFields[field].width), 261,
             grey ? 8 : 274, false);
}

void DrawDialogLines(const TDialogValues& v, const TScreenWindow& w) {
    SetTextJustify(0, 2);
    SetBkOpaque(false);
    SetDrawColor(274);
    for (int k = 0; k < 4; ++k) {
        std::string label = VectoriseMsg(kFields[k].label);
        if (k == 0) label += " " + VectoriseMsg(kMsgVectoriseListHint);
        // Text rows are 16 pixels high, so the label of row 5 is drawn at y = 82, level with its
        // value box.
        TextOutSmall(w.left + 8, FieldRow(k) * 16 + 2, label);
        DrawField(v, k);
    }
    CopyPenMode();
}

// The list of resolutions at the mouse; the chosen one, or 0.
i32 ChooseResolution() {
    TMenuList m;
    InitMenuList(m);
    m.X = MouseX;
    m.Y = MouseY;
    m.Title = VectoriseMsg(kMsgVectoriseResolution);
    for (std::size_t k = 0; k < kVectoriseResolutions.size(); ++k) {
        std::string e = std::to_string(kVectoriseResolutions[k]);
        // Numbers are right-aligned to 7 characters: 300 gets four leading spaces. The inner
        // minimum stops the unsigned subtraction from wrapping.
        m.Captions[k] = std::string(7 - std::min<std::size_t>(7, e.size()), ' ') + e;
    }
    m.Result = 1;
    RunMenuList(m);
    // Leaving the list without a choice gives 0, on which the dialog keeps the old resolution.
    if (m.Result < 1 || m.Result > i16(kVectoriseResolutions.size())) return 0;
    return kVectoriseResolutions[std::size_t(m.Result - 1)];
}

// A pop-up list at a value box; the result as the other fields give it.
i16 RunFieldList(TDialogValues& v, int field) {
    TPopupList list;
    list.Column = ValueColumn(field);
    list.Row = FieldRow(field);
    list.Width = kFields[field].width;
    if (field == 1) {
        for (int k = 0; k < 5; ++k) list.Entries[std::size_t(k)] = VectoriseMsg(u16(kMsgVectoriseMethods + k));
        // List selections count from 1 and the stored methods from 0, so method 2 selects entry 3.
        // The quality list works the same way.
        list.Selected = i16(v.method + 1);
    } else if (field == 2) {
        list.Entries[0] = ArcAnswerText('J');
        list.Entries[1] = ArcAnswerText('N');
        list.Selected = v.arcs == 'J' ? 1 : 2;
    } else {
        for (int k = 0; k < 5; ++k) list.Entries[std::size_t(k)] = VectoriseMsg(u16(kMsgVectoriseQualities + k));
        list.Selected = i16(v.quality + 1);
    }
    RunPopupList(list, true);
    // Only these results take over the selection; after another one, such as cancel or a step
    // back, the value stays as it was.
    if (list.Result == 1 || list.Result == 2 || list.Result == 5) {
        const i16 s = std::max<i16>(list.Selected, 1);
        if (field == 1) v.method = u8(std::min<i16>(s, 5) - 1);
        else if (field == 2) v.arcs = s == 1 ? 'J' : 'N';
        else v.quality = u8(std::min<i16>(s, 5) - 1);
    }
    // Result 1 is passed on as 2, so the dialog loop handles it like the end of the number field:
    // a step onward, or a click when ButtonCode is 2.
    return list.Result == 1 ? 2 : list.Result;
}

}  // namespace

// For the 49-character window the right edge is 392 and the top 52, so OK spans x 344 to 366 and
// cancel 366 to 388, both down to y 74.
void VectoriseDialogButtons(TButtonRec& ok, TButtonRec& cancel) {
    // As the OK-cancel window lays them out: at its right end of the caption.
    const i32 right = 8 * kDialogWidth, top = 16 * kDialogRow + 4;
    ok = ButtonRec(1, right - 48, top, right - 26, top + 22);
    cancel = ButtonRec(1, right - 26, top, right - 4, top + 22);
}

// Each pass of the loop runs the input of one field and gets a code: 8 accepts, 3 cancels, 4 goes
// back a field, 2 and 5 go on. Returns false without a backend, before a window is opened, and
// true only after the values were stored.
bool VectoriseDialog() {
    const TScanSettings stored = ReadScanSettings();
    TDialogValues v{stored.Dpi, std::min<u8>(stored.Method, 4), std::min<u8>(stored.Quality, 4),
                    stored.FitArcs == 'J' ? 'J' : 'N'};
    if (!ActiveBackend()) return false;
    TScreenWindow w;
    TButtonRec ok{}, cancel{};
    OpenOkCancelWindow(w, kDialogRow, kDialogWidth, ok, cancel, VectoriseMsg(kMsgVectoriseCaption), kDialogRows);
    DrawDialogLines(v, w);
    const u8 savedCursor = CursorMode;
    CursorMode = 4;
    int field = 0;
    i16 code = 0;
    while (code != 3 && code != 8) {
        TFieldResult r = 0;
        if (field == 0) {
            // The number field works on 16 bits; the upper limit of 9600 fits, so nothing is lost
            // in the copy.
            i16 dpi = i16(v.dpi);
            InputIntField(dpi, 9600, 50, kFields[0].width, ValueColumn(0), FieldRow(0), r);
            v.dpi = dpi;
            // Code 9 asks for the list of resolutions. The continue leaves code as it was, so the
            // dialog stays on this field afterwards.
            if (r == 9) {
                if (const i32 chosen = ChooseResolution()) v.dpi = chosen;
                DrawField(v, 0);
                continue;
            }
        } else {
            const u8 methodBefore = v.method;
            r = TFieldResult(RunFieldList(v, field));
            DrawField(v, field);
            // Whether the quality is greyed depends on the method, so a changed method needs that
            // box drawn again.
            if (v.method != methodBefore) {
                DrawField(v, 2);
                DrawField(v, 3);
            }
        }
        code = i16(r);
        // With method 0 or 1 the quality cannot be reached: stepping on from the arcs stays at the
        // arcs.
        const int last = v.method > 1 ? 3 : 2;
        if (code == 2 && ButtonCode == 2) {
            // A click ended the field: OK, cancel, another value box, or on.
            i16 row = 0, hit = 0;
            // Rows are counted from 1, so a click on row 3 selects field 2. A click on the greyed
            // quality with method 1 gives row 4, which is limited to field 2.
            HitTestDialog(ValueColumn(1) * 8, kFirstFieldRow * 16, kDialogWidth * 8, (kFirstFieldRow + 4) * 16, 1, 4,
                          ok, cancel, row, hit);
            if (hit == 8 || hit == 3) code = hit;
            else if (row >= 1) field = std::min<int>(row - 1, last);
            else field = std::min(field + 1, last);
        } else if (code == 2 || code == 5) {
            field = std::min(field + 1, last);
        } else if (code == 4) {
            field = std::max(field - 1, 0);
        }
    }
    WaitMouseRelease();
    CursorMode = savedCursor;
    CloseScreenWindow(w);
    if (code != 8) return false;
    ScanDpi = std::clamp(v.dpi, 50, 9600);
    ScanMethod = v.method;
    ScanQuality = v.quality;
    ScanFitArcs = v.arcs;
    // The record is written whole, so it is read again and only the dialog's four values are
    // replaced; size and smoothing values survive. FitArcs has to be stored here, because
    // PutScanSettings writes only bytes 0 to 13.
    TScanSettings s = ReadScanSettings();
    s.Dpi = ScanDpi;
    s.Method = ScanMethod;
    s.Quality = ScanQuality;
    s.FitArcs = ScanFitArcs;
    WriteParamRecord(kScanSettingsRecord, &s, i32(sizeof s));
    return true;
}

// Entry 6 is null in the table and comes from the message texts; an index outside 1 to 10 gives an
// empty string.
std::string SmoothingIndexEntry(int index) {
    if (index < 1 || index > 10) return std::string();
    const char* entry = kIndexEntries[index - 1];
    return entry ? std::string(entry) : MessageText(kMsgStandardIndex, 8);
}

// On cancel both the record and choice stay untouched, so the caller must not use choice after
// false.
bool SmoothingDialog(TSmoothingChoice& choice) {
    TScanSettings s = ReadScanSettings();
    std::array<TParamField, kParamOutputRecord> f{};
    SetParamField(f[0], VectoriseMsg(3442), f32(std::clamp(i32(s.Smoothing), 1, 200)), 'I', 1, 200, 8, 0);
    const i32 indices[3] = {s.SmoothLength, s.CornerLevel, s.Accuracy};
    for (int k = 0; k < 3; ++k) {
        TParamField& field = f[std::size_t(k + 1)];
        SetParamField(field, VectoriseMsg(u16(3443 + k)), f32(indices[k]), 'A', 1, 10, 8, 0);
        NewPopupList(field.List);
        for (int e = 0; e < 10; ++e) field.List->Entries[std::size_t(e)] = SmoothingIndexEntry(e + 1);
    }
    if (ParamDialogEx(VectoriseMsg(kMsgSmoothingTitle), f, 4, "", 0, 0, 1) == 3) return false;
    // The dialog returns floating-point values. Rounding and limiting them to 1..10 keeps the
    // table lookups below in range, index 10 being element 9.
    auto index = [&](int k) { return std::clamp(Round(f[std::size_t(k)].Value), 1, 10); };
    s.Smoothing = std::clamp(Round(f[0].Value), 1, 200);
    s.SmoothLength = index(1);
    s.CornerLevel = index(2);
    s.Accuracy = index(3);
    WriteParamRecord(kScanSettingsRecord, &s, i32(sizeof s));
    choice.strength = s.Smoothing;
    choice.smoothingFactor = kSmoothLengthTable[std::size_t(s.SmoothLength - 1)];
    choice.cornerFactor = kCornerLevelTable[std::size_t(s.CornerLevel - 1)];
    choice.accuracyDivisor = kAccuracyTable[std::size_t(s.Accuracy - 1)];
    return true;
}

// Expects the traced paths in the second work file. The layer file is written only by the last
// call, so an error that returns earlier leaves the layer's content alone.
void PostProcessVectors(i16 mode, i16 count, bool emptyLayerFirst) {
    if (CamError > 0) return;
    const i16 colour = CurrentLayerColor();
    // The tolerance from the resolution itself, not the pixel size the
    // tracers work on.
    f32 t = 25.4f / f32(std::clamp(ScanDpi, 50, 9600));
    // Both branches read the second work file and write the first. Methods 1 to 4 become the
    // smoothing kinds 0 to 3.
    if (ScanMethod == 0) TransferVectorFile(kVek2, kVek1, kCopyWithoutHeaders, colour);
    else SmoothContourFile(kVek2, kVek1, u8(std::min<u8>(ScanMethod, 4) - 1), u8(count), t);
    if (CamError > 0) return;
    if (ScanFitArcs == 'J') {
        // The corners go to the third file so that arc fitting can write its result back to the
        // first, where the optimiser expects it.
        SmoothCorners(kVek1, kVek3, -1, t / 3);
        FitArcsToFile(kVek3, kVek1, 7, 5000.0f, t / 3, kFullTurn);
        if (CamError > 0) return;
    }
    // At 300 dpi t starts at about 0.0847 mm; methods 0 to 3 optimise with about 0.0071 mm and
    // method 4 with about 0.0212 mm, three times as coarse.
    t = ScanMethod <= 3 ? t / 12 : t / 4;
    ClearPromptArea();
    OptimisePathFile(kVek1, count, mode == kVectoriseOutlines ? 1 : 0, t, t, 2 * t * t, 0.001f, 0.001f, colour);
    TransferVectorFile(kVek1, CurrentLayerFile(), emptyLayerFirst ? kTransferReplace : 0, colour);
}

// Chooses one of three ways: outlines with methods 1 to 4, strokes, or smooth outlines for method
// 0. The last has its own dialog and bypasses PostProcessVectors, so it fits arcs whatever
// ScanFitArcs says.
void VectoriseRaster(i16 mode, bool emptyLayerFirst) {
    WaitMouseRelease();
    if (!ScanDataPresent()) {
        CreateEmptyFile(ScanRasterPath());
        return;
    }
    // The undo level is saved before any stage can write to the layer, so it holds the paths as
    // they were.
    SaveUndoState(kUndoCurrentLayer);
    ShowFullScan();
    PutScanSettings();
    const f32 p = ScanMmPerPixel();
    if (mode == kVectoriseOutlines && ScanMethod != 0) {
        TraceScanContours(0, 0, false, p, p, p / 2, -p / 2, kVek1);
        ZoomToScan();
        // The contour tracer wrote the first file and PostProcessVectors reads the second, so this
        // step also moves the paths across. After a tracing error it is skipped and
        // PostProcessVectors returns at once.
        if (CamError <= 0) SmoothCorners(kVek1, kVek2, -1, p);
        PostProcessVectors(mode, 4, emptyLayerFirst);
    } else if (mode == kVectoriseStrokes) {
        // Strokes go straight into the second file, with no corner smoothing in between.
        TraceStrokeLines(0, 0, false, p, p, p / 2, -p / 2, true, kVek2);
        ZoomToScan();
        PostProcessVectors(mode, 2, emptyLayerFirst);
    } else {
        TSmoothingChoice c;
        // Cancelling here returns before the tracing, so the layer keeps its content; the first
        // dialog's settings are already stored.
        if (!SmoothingDialog(c)) return;
        // A larger divisor gives a finer tolerance for the optimiser.
        const f32 t = p / c.accuracyDivisor;
        // The arc tolerance is a quarter pixel but at most 0.01: a pixel of 0.02 gives 0.005, one
        // of 0.08 gives 0.01.
        const f32 a = std::min(p / 4, 0.01f);
        TraceSmoothContours(0, 0, false, p, p, p / 2, -p / 2, kSmoothMinPoints, p / 2, c.strength, c.smoothingFactor,
                            c.cornerFactor, kSmoothMaxPoints, kVek2);
        if (CamError > 0) return;
        FitArcsToFile(kVek2, kVek1, 7, 10000.0f, a, kFullTurn);
        if (CamError > 0) return;
        ClearPromptArea();
        ZoomToScan();
        const i16 colour = CurrentLayerColor();
        OptimisePathFile(kVek1, 4, 1, t, t, 2 * t * t, 0.001f, 0.001f, colour);
        TransferVectorFile(kVek1, CurrentLayerFile(), emptyLayerFirst ? kTransferReplace : 0, colour);
        ZoomToScan();
    }
    ResetTopStrip();
    // The transfer may have changed the number of records in the layer, so they are counted again.
    CountCurrentLayerRecords();
}

namespace {

// The question's texts are gathered once, so the box specification and the box really shown cannot
// differ in wording.
struct TLayerQuestion {
    std::string caption, text, append, replace, cancel;
};
TLayerQuestion LayerQuestion() {
    return {VectoriseMsg(kMsgVectoriseLayerCaption),
            VectoriseMsg(kMsgVectoriseLayerHolds) + "\r\n" + VectoriseMsg(kMsgVectoriseLayerAsk),
            VectoriseMsg(kMsgVectoriseAppend), VectoriseMsg(kMsgVectoriseReplace), VectoriseMsg(kMsgVectoriseCancel)};
}

}  // namespace

BoxSpec VectoriseLayerBoxSpec() {
    const TLayerQuestion q = LayerQuestion();
    return ButtonMessageBoxSpec(q.caption, q.text, q.append, "OK", q.replace, "LOESCHEN", q.cancel, "Abbruch");
}

// Gives 1 for append and 2 for replace. The answer starts at 0, and the caller treats everything
// but 1 and 2 as a stop.
i16 AskVectoriseLayer() {
    const TLayerQuestion q = LayerQuestion();
    i16 answer = 0;
    // F1 replaces, F2 stops.
    ButtonMessageBox(q.caption, q.text, q.append, "OK", q.replace, "LOESCHEN", q.cancel, "Abbruch", 2, 3, answer);
    return answer;
}

void VectoriseCommand(i16 mode) {
    if (!ScanDataPresent()) {
        ShowInfo(VectoriseMsg(kMsgVectoriseNoRaster));
        return;
    }
    bool emptyLayerFirst = false;
    // An empty layer needs no question; its paths are then simply appended.
    if (FileRecordCount(CurrentLayerFile()) > 0) {
        const i16 answer = AskVectoriseLayer();
        if (answer != 1 && answer != 2) return;
        // The layer is emptied only once the dialogs were accepted, after
        // its undo level: a cancelled dialog keeps it.
        emptyLayerFirst = answer == 2;
    }
    if (!VectoriseDialog()) return;
    VectoriseRaster(mode, emptyLayerFirst);
    // 9998 is the code at which the scanner workspace's loop ends, so the user returns to the
    // drawing. Stopping at the layer question or the first dialog returns earlier and stays in the
    // workspace.
    CurrentCommand = 9998;
}

}  // namespace quor
