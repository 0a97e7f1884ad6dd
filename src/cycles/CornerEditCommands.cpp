#include "cycles/CornerEditCommands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cycles/ContourStretchCommands.h"
#include "cycles/CornerEdits.h"
#include "cycles/SnapInputCommands.h"
#include "drawing/ContourEdits.h"
#include "drawing/DataCheckDialog.h"
#include "drawing/NearestSearch.h"
#include "drawing/Picking.h"
#include "drawing/RedrawCommands.h"
#include "drawing/SelectionState.h"
#include "drawing/UndoStore.h"
#include "foundation/base/MathConstants.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "shell/DialogFields.h"
#include "ui/InputLine.h"
#include "ui/ParamDialog.h"
#include "ui/PointInput.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr u16 kMsgCornerPick = 32, kMsgNewStart = 1506, kMsgNewStartPoint = 1507, kMsgStartNotClosed = 1508,
              kMsgCornerRefused = 1285, kMsgSingleCornerTitle = 116, kMsgCornerSize = 117, kMsgCornerShape = 1859,
              kMsgCornerShapeArc = 1860, kMsgCornerShapeAbout = 2431, kMsgCornerShapeBevel = 1861,
              kMsgAlignAnchor = 118, kMsgAlignDirection = 119, kMsgAlignAngleRefused = 6164;
constexpr u8 kCornerGiven = 10;
constexpr i16 kCornerXor = 12;
constexpr int kCornerSizeAt = 124, kCornerShapeAt = 128;
// Picks of a new start closer than this many pixels to a record take the
// record itself.
constexpr f64 kStartSnapPixels = 5;

bool CornerAsk(const std::string& prompt, TPointInput& p) {
    p = TPointInput{};
    InputPoint(prompt, p);
    return p.kind == kCornerGiven;
}

// The contour at the point taken out of the current layer into the
// selection file; an undo level is saved only when the probe finds one.
bool CornerTakeContour(const TPointInput& at, u8 bySegment, TCornerRecords& contour) {
    const std::string layer = CurrentLayerFile();
    bool found = false;
    SelectContourAt(layer, at, bySegment, found);
    SaveRecordList(kSelectionFile, {}, false);
    if (!found) return false;
    SaveUndoState(kUndoCurrentLayer);
    SelectContourAt(layer, at, u8(bySegment | kPickRemove), found);
    if (!found) return false;
    if (!LoadRecordList(kSelectionFile, contour)) contour.clear();
    return true;
}

// The contour (edited or not) back at the end of the layer; should even
// that fail, it stays the selection, from which the next edit merges it.
void CornerPutBack(const TCornerRecords& original, const TCornerRecords* edited) {
    if (edited) {
        DrawRecordArray(original.data(), i32(original.size()), kRopCopy, ViewBackColor);
        if (AppendToLayerSafely(*edited)) {
            SaveRecordList(kSelectionFile, {}, false);
            SelectionPresent = 0;
            return;
        }
    }
    if (original.empty() || AppendToLayerSafely(original)) {
        SaveRecordList(kSelectionFile, {}, false);
        SelectionPresent = 0;
        return;
    }
    SaveRecordList(kSelectionFile, original, false);
    SelectionPresent = 1;
    DrawRecordArray(original.data(), i32(original.size()), kRopCopy, CurrentLayerColor());
    ShowErrorNumber(kMsgWriteError);
}

void CornerStartMark(const TVectorRecord& at, i16 colour) {
    if (!(at.x > ViewOriginX && at.x < ViewMaxX && at.y > ViewOriginY && at.y < ViewMaxY))
        return;
    SetDrawMode(kRopCopy, colour);
    DrawSquareMark(3, at.x, at.y);
}

}  // namespace

void SetContourStartCommand() {
    if (!PrepareCurrentLayer(kCheckPathRecords | kCheck3DRecords | kCheckPropertyLinks)) return;
    TPointInput first;
    if (!CornerAsk(MessageText(kMsgNewStart, -kMessageTextLength), first)) return;
    TCornerRecords contour;
    if (!CornerTakeContour(first, kPickBySegment, contour)) return;
    if (contour.size() < 2) {
        CornerPutBack(contour, nullptr);
        return;
    }
    DrawRecordArray(contour.data(), i32(contour.size()), kRopCopy, kMarkColour);
    if (!ContourIsClosed(contour)) {
        ShowError(MessageText(kMsgStartNotClosed, -kMessageTextLength));
        CornerPutBack(contour, nullptr);
        return;
    }
    CornerStartMark(contour.front(), 2);
    TPointInput second;
    const bool given = CornerAsk(MessageText(kMsgNewStartPoint, -kMessageTextLength), second);
    CornerStartMark(contour.front(), ViewBackColor);
    TCornerRecords edited;
    TCornerRecords withFoot = contour;
    if (given) {
        const i32 k = ContourStartIndex(withFoot, second.x, second.y, kStartSnapPixels / ViewScaleX);
        if (k > 0 && RestartContourAt(withFoot, k, edited)) {
            CornerStartMark(edited.front(), 2);
            CornerPutBack(contour, &edited);
            return;
        }
    }
    CornerPutBack(contour, nullptr);
}

void DeleteSegmentCommand() {
    if (!PrepareCurrentLayer(kCheckPathRecords | kCheck3DRecords | kCheckPropertyLinks)) return;
    TPointInput at;
    if (!CornerAsk(MessageTextRaw(kMsgCornerPick), at)) return;
    TCornerRecords contour;
    if (!CornerTakeContour(at, kPickBySegment, contour)) {
        SaveRecordList(kSelectionFile, {}, false);
        SelectionPresent = 0;
        return;
    }
    TQ2RRecord q = at;
    i32 k = 0;
    FindNearestInFile(kSelectionFile, q, k, kSearchSegments);
    if (q.kind == 0 || k < 1 || k >= i32(contour.size())) {
        CornerPutBack(contour, nullptr);
        return;
    }
    const TCornerRecords edited = DeleteSegmentRecords(contour, k);
    CornerPutBack(contour, &edited);
}

bool RoundCornerDialog() {
    f32 size = ParamGet<f32>(0, kCornerSizeAt);
    u8 shape = ParamGet<u8>(0, kCornerShapeAt);
    if (!(size >= 0.001f && size <= 9999.999f)) size = 1;
    if (shape < 1 || shape > 3) shape = kCornerBevel;
    DialogFields f;
    const int fs = f.Real(i16(kMsgCornerSize), size, 0.001f, 9999.999f);
    const int fk = f.List(i16(kMsgCornerShape), shape,
                          {MsgCut(i16(kMsgCornerShapeArc), 20), MsgCut(i16(kMsgCornerShapeAbout), 20),
                           MsgCut(i16(kMsgCornerShapeBevel), 20)});
    if (ParamDialogHelp(MessageText(i16(kMsgSingleCornerTitle), -kMessageTextLength), f.All(), f.Count(), "BogenFase", 92, 31) == 3)
        return false;
    ParamPut<f32>(0, kCornerSizeAt, f.Value(fs));
    ParamPut<u8>(0, kCornerShapeAt, u8(std::clamp<i32>(f.IntValue(fk), 1, 3)));
    return true;
}

void RoundCornerCommand() {
    if (!PrepareCurrentLayer(kCheckPathRecords | kCheck3DRecords | kCheckPropertyLinks)) return;
    if (!RoundCornerDialog()) return;
    const f32 size = ParamGet<f32>(0, kCornerSizeAt);
    const u8 shape = ParamGet<u8>(0, kCornerShapeAt);
    if (!(size >= 0.001f)) return;
    bool saved = false;
    for (;;) {
        TPointInput at;
        if (!CornerAsk(MessageTextRaw(kMsgCornerPick), at)) break;
        const std::string layer = CurrentLayerFile();
        bool found = false;
        SelectContourAt(layer, at, 0, found);
        SaveRecordList(kSelectionFile, {}, false);
        if (!found) break;
        // One undo level covers every corner of the command.
        if (!saved) SaveUndoState(kUndoCurrentLayer);
        saved = true;
        SelectContourAt(layer, at, kPickRemove, found);
        TCornerRecords contour;
        if (!found || !LoadRecordList(kSelectionFile, contour)) {
            if (found) CornerPutBack(contour, nullptr);
            break;
        }
        TQ2RRecord q = at;
        i32 k = 0;
        FindNearestInFile(kSelectionFile, q, k, 0);
        TCornerRecords edited;
        if (q.kind != 0 && RoundContourCorner(contour, k, size, shape, edited)) {
            CornerPutBack(contour, &edited);
            continue;
        }
        const TVectorRecord b = contour.empty() ? TVectorRecord{} : contour[std::size_t(std::clamp<i32>(k, 0, i32(contour.size()) - 1))];
        SetDrawMode(kRopXor, kCornerXor);
        DrawPointMark(1, b.x, b.y);
        ShowError(MessageText(i16(kMsgCornerRefused), -kMessageTextLength));
        SetDrawMode(kRopXor, kCornerXor);
        DrawPointMark(1, b.x, b.y);
        CopyPenMode();
        CornerPutBack(contour, nullptr);
    }
    ClearPromptArea();
}

namespace {

struct TAlignLine {
    f64 e1x = 0, e1y = 0, e2x = 0, e2y = 0;
};

TAlignLine AlignLineThrough(const TVectorRecord& a, const TVectorRecord& b) {
    TAlignLine l;
    AlignmentLineEnds(a.x, a.y, b.x, b.y, 2.0 * (f64(ViewMaxY) - ViewOriginY), l.e1x, l.e1y, l.e2x, l.e2y);
    return l;
}

void AlignDrawLine(const TAlignLine& l, u8 rop, i16 colour) {
    SetDrawMode(rop, colour);
    ViewMoveTo(f32(l.e1x), f32(l.e1y));
    ViewLineTo(f32(l.e2x), f32(l.e2y));
    CopyPenMode();
}

// The segments at record k of the layer (to it from a line record, from it
// to a next line record) drawn in the colour.
void AlignDrawAround(const std::vector<TVectorRecord>& layer, i32 k, i16 colour) {
    const i32 n = i32(layer.size());
    const TVectorRecord& r = layer[std::size_t(k)];
    SetDrawMode(kRopCopy, colour);
    if (r.kind != 11 && k > 0) {
        ViewMoveTo(layer[std::size_t(k - 1)].x, layer[std::size_t(k - 1)].y);
        ViewLineTo(r.x, r.y);
    }
    if (k + 1 < n && layer[std::size_t(k + 1)].kind != 11) {
        ViewMoveTo(r.x, r.y);
        ViewLineTo(layer[std::size_t(k + 1)].x, layer[std::size_t(k + 1)].y);
    }
    CopyPenMode();
}

// The end of the contour whose start is k (the record before the next
// move-to, or the last one).
i32 AlignContourEnd(const std::vector<TVectorRecord>& layer, i32 k) {
    i32 last = k + 1;
    while (last < i32(layer.size()) && layer[std::size_t(last)].kind != 11) ++last;
    return last - 1;
}

// Record k projected onto the line, in the layer file and on the screen.
void AlignProject(std::vector<TVectorRecord>& layer, i32 k, const TAlignLine& l) {
    if (k < 0 || k >= i32(layer.size())) return;
    const i32 end = layer[std::size_t(k)].kind == 11 ? AlignContourEnd(layer, k) : -1;
    AlignDrawAround(layer, k, ViewBackColor);
    if (end > k) AlignDrawAround(layer, end, ViewBackColor);
    AlignRecordToLine(layer, k, l.e1x, l.e1y, l.e2x, l.e2y);
    AlignDrawAround(layer, k, CurrentLayerColor());
    if (end > k) AlignDrawAround(layer, end, CurrentLayerColor());
}

}  // namespace

TAlignTyped TypedAlignDirection(std::string_view text, const TVectorRecord& anchor, TVectorRecord& b) {
    TParsedPoints parsed;
    i16 count = 0;
    ParseCoordinates(text, parsed, 0, count);
    bool typed = false;
    for (char c : text) typed = typed || c != ' ';
    if (!typed) return TAlignTyped::kNothing;
    if (count == 1 && std::fabs(parsed.p[0].x) <= 360) {
        const f64 ang = f64(parsed.p[0].x) * kDegToRad;
        b = MakeRecord(10, f32(anchor.x + 10 * std::cos(ang)), f32(anchor.y + 10 * std::sin(ang)));
        return TAlignTyped::kDirection;
    }
    if (count == 2) {
        b = MakeRecord(10, parsed.p[0].x, parsed.p[0].y);
        return TAlignTyped::kDirection;
    }
    return TAlignTyped::kRefused;
}

void AlignPointsToLineCommand() {
    if (!PrepareCurrentLayer(kCheckPathRecords | kCheck3DRecords | kCheckPropertyLinks)) return;
    const std::string layerFile = CurrentLayerFile();
    ShowContourDirections(layerFile, true);
    TPointInput first = TPointInput{};
    InputPoint(MessageTextRaw(kMsgCornerPick), first);
    if (first.kind == 0) return;
    std::vector<TVectorRecord> layer;
    TQ2RRecord q = first;
    i32 a = -1;
    FindNearestInFile(layerFile, q, a, kSearchMark);
    if (q.kind == 0 || a < 0 || !LoadRecordList(layerFile, layer) || a >= i32(layer.size())) {
        RedrawScreen(2);
        return;
    }
    SaveUndoState(kUndoCurrentLayer);
    const TVectorRecord found = layer[std::size_t(a)];
    TVectorRecord anchor = found;
    TPointInput given = TPointInput{};
    InputPoint(MessageText(i16(kMsgAlignAnchor), -kMessageTextLength), given);
    if (given.kind == kCornerGiven) anchor = MakeRecord(10, given.x, given.y);
    // The line turns about the anchor following the cursor.
    ShowPrompt(MessageText(i16(kMsgAlignDirection), -kMessageTextLength));
    char status[80];
    std::snprintf(status, sizeof status, "X=%.4f Y=%.4f", f64(found.x), f64(found.y));
    ShowStatusText(status);
    TVectorRecord b = anchor;
    TAlignLine line = AlignLineThrough(anchor, b);
    AlignDrawLine(line, kRopXor, 13);
    WaitMouseRelease();
    ClearKeyBuffer();
    ButtonCode = 0;
    ShortStr text;
    TVectorRecord typed = b;
    do {
        ReadSnappedPoint(text, u8((1u << 1) | (1u << 2)));  // an angle or a point
        if (ButtonCode == 2 && TypedAlignDirection(text.View(), anchor, typed) == TAlignTyped::kRefused) {
            ShowInfo(MessageText(i16(kMsgAlignAngleRefused), -kMessageTextLength) + "\r\n" +
                     MessageText(i16(kMsgAlignAngleRefused + 1), -kMessageTextLength));
            RestartTypedEntry(text, std::string());
            continue;
        }
        if (CursorRec.x != b.x || CursorRec.y != b.y) {
            HideMouseCursor();
            AlignDrawLine(line, kRopXor, 13);
            b = MakeRecord(10, CursorRec.x, CursorRec.y);
            line = AlignLineThrough(anchor, b);
            AlignDrawLine(line, kRopXor, 13);
        }
    } while (ButtonCode == 0);
    HideMouseCursor();
    AlignDrawLine(line, kRopXor, 13);
    if (ButtonCode != 4 && TypedAlignDirection(text.View(), anchor, typed) == TAlignTyped::kDirection) b = typed;
    ClearPromptArea();
    if (ButtonCode == 4) {
        RedrawScreen(2);
        return;
    }
    line = AlignLineThrough(anchor, b);
    AlignDrawLine(line, kRopCopy, 13);
    AlignProject(layer, a, line);
    bool ok = ReplaceLayerSafely(layer);
    while (ok) {
        WaitForClick();
        if (ButtonCode != 2) break;
        TQ2RRecord at{10, CursorRec.x, CursorRec.y};
        i32 k = -1;
        FindNearestInFile(layerFile, at, k, kSearchNoPenalty);
        if (at.kind == 0 || k < 0 || k >= i32(layer.size())) continue;
        AlignProject(layer, k, line);
        ok = ReplaceLayerSafely(layer);
    }
    if (!ok) ShowErrorNumber(kMsgWriteError);
    RedrawScreen(2);
}

}  // namespace quor
