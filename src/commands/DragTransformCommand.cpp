#include "commands/DragTransformCommand.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cycles/HelpLineCommands.h"
#include "cycles/SnapInputCommands.h"
#include "drawing/Selection.h"
#include "drawing/SelectionState.h"
#include "drawing/SnapMenu.h"
#include "drawing/UndoStore.h"
#include "drawing/VectorExtents.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "ui/InputLine.h"
#include "ui/PointInput.h"
#include "ui/PromptStrip.h"

namespace quor {

TDragState DragState;

namespace {

constexpr u16 kMsgPickReference = 730;

u16 DragTransformPromptOf(u8 fullMode) {
    switch (fullMode) {
    case 1: return 79;
    case 17: return 32;
    case 2: return 46;
    case 3:
    case 4: return 47;
    case 5:
    case 6: return 48;
    case 7: return 80;
    case 23: return 74;
    case 8: return 81;
    case 24: return 75;
    default: return 0;
    }
}

bool DragTransformIsMove(u8 mode) { return mode == kDragMove || mode == kDragMoveX || mode == kDragMoveY; }

std::string DragTransformFixed(f64 v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

TDragValues ValuesAtEnd(const TDragState& d) { return DragValuesAt(d.mode, d.frame, d.end.x, d.end.y); }

void DragTransformDrawRecords(const std::vector<TVectorRecord>& r, i16 rop, i16 colour) {
    if (!r.empty()) DrawRecordArray(r.data(), i32(r.size()), rop, colour);
}

// XOR: a second call erases the first.
void DragTransformDrawPreview(const TDragState& d) {
    const TAffine2D m = DragMap(d.mode, d.frame, ValuesAtEnd(d));
    if (d.fullPreview) {
        std::vector<TVectorRecord> r = d.records;
        for (TVectorRecord& x : r) ApplyAffine(m, x);
        DragTransformDrawRecords(r, kRopXor, kMarkColour);
    } else {
        const f64 xs[4] = {d.extent.min.x, d.extent.max.x, d.extent.max.x, d.extent.min.x};
        const f64 ys[4] = {d.extent.min.y, d.extent.min.y, d.extent.max.y, d.extent.max.y};
        SetDrawMode(kRopXor, kMarkColour);
        for (int i = 0; i <= 4; ++i) {
            const f64 x = xs[i % 4], y = ys[i % 4];
            const f32 px = f32(m.a * x + m.b * y + m.c), py = f32(m.d * x + m.e * y + m.f);
            if (i == 0) ViewMoveTo(px, py);
            else ViewDrawTo(px, py);
        }
        SetDrawMode(kRopCopy, kMarkColour);
    }
    const TDragValues v = ValuesAtEnd(d);
    std::string readout;
    switch (d.mode) {
    case kDragMove: {
        TQ2RRecord ref{};
        ref.x = f32(d.frame.rx);
        ref.y = f32(d.frame.ry);
        readout = FormatDistanceReadout(ref, d.end);
        break;
    }
    case kDragMoveX: readout = "dx=" + DragTransformFixed(v.dx, 4); break;
    case kDragMoveY: readout = "dy=" + DragTransformFixed(v.dy, 4); break;
    case kDragScale:
    case kDragScaleX: readout = DragTransformFixed(v.sx * 100, 2) + "%"; break;
    case kDragScaleY: readout = DragTransformFixed(v.sy * 100, 2) + "%"; break;
    case kDragRotate: readout = "Wi=" + DragTransformFixed(v.degrees, 3); break;
    default: break;
    }
    if (!readout.empty()) ShowStatusText(readout);
}

TQ2RRecord CursorAt() {
    TQ2RRecord p{};
    p.x = CursorRec.x;
    p.y = CursorRec.y;
    return p;
}

// One step of the input line; the middle button runs the snap menu on the
// current layer with the selection set aside.
void PollDragInputLine(TDragState& d) {
    EditInputLine(d.text);
    // A move takes a point, the other modes one value.
    if (TypedEntryRefused(d.text, std::string(), d.mode == kDragMove ? u8(1u << 2) : u8(1u << 1))) return;
    if (ButtonCode != 1) return;
    std::string backup;
    BackupFileName(kSelectionFile, backup);
    RenameIfExists(kSelectionFile, backup);
    CreateEmptyFile(kSelectionFile);
    InputPointWithSnap(nullptr, d.text, u16(kSnapCurrentLayer));
    EraseIfExists(kSelectionFile);
    RenameIfExists(backup, kSelectionFile);
    SelectionPresent = 1;
    if (d.text.Str().empty()) ButtonCode = 2;
}

bool AskReference(TDragState& d) {
    TPointInput p{};
    InputPoint(MessageText(kMsgPickReference, -39), p);
    if (p.kind != 10 || ButtonCode != 2) return false;
    SnapPointFlags(p, kSnapSelection);
    d.frame.rx = p.x;
    d.frame.ry = p.y;
    WaitMouseRelease();
    ClearKeyBuffer();
    return true;
}

}  // namespace

void ApplyDragTransform(u8 state) {
    TDragState& d = DragState;
    if (state != 2) {
        if (d.repeat == kDragPlaceThenCopy) ClearSelection();
        else DrawVectorFile(kSelectionFile, kRopCopy, kMarkColour, 0);
        return;
    }
    TDragValues v;
    bool typed = false;
    if (!d.text.Str().empty()) {
        TParsedPoints parsed{};
        i16 count = 0;
        ParseCoordinates(d.text.Str(), parsed, d.mode == kDragMove ? 2 : 1, count);
        const f64 n[2] = {parsed.p[0].x, parsed.p[0].y};
        typed = DragValuesTyped(d.mode, (d.fullMode & kDragAbsolute) != 0, d.frame, n, count, v);
    } else {
        SnapMousePoint(d.end);
    }
    if (!typed) v = ValuesAtEnd(d);
    if (!d.ownReference) SaveUndoState(kUndoCurrentLayer | kUndoSelection);
    if (d.repeat == kDragCopy) {
        AppendVectorFile(kSelectionFile, CurrentLayerFile());
        DragTransformDrawRecords(d.records, kRopCopy, CurrentLayerColor());
        CountCurrentLayerRecords();
    } else {
        if (d.repeat == kDragPlaceThenCopy) d.repeat = kDragCopy;
        DragTransformDrawRecords(d.records, kRopCopy, ViewBackColor);
    }
    const TAffine2D m = DragMap(d.mode, d.frame, v);
    for (TVectorRecord& r : d.records) ApplyAffine(m, r);
    if (DragTransformIsMove(d.mode)) {
        d.frame.rx += v.dx;
        d.frame.ry += v.dy;
    }
    WriteVectorRecords(kSelectionFile, d.records);
    SetFillStyle(8, kMarkColour);
    DragTransformDrawRecords(d.records, kRopCopy, kMarkColour);
    FlushPolygonBuffer();
}

void DragTransform(u8 mode, u8 repeat) {
    TDragState& d = DragState;
    d = TDragState{};
    d.fullMode = mode;
    d.mode = mode & 15;
    d.repeat = repeat;
    if (!ReadVectorRecords(kSelectionFile, d.records) || d.records.empty()) return;
    d.fullPreview = i32(d.records.size()) < kDragFullPreviewLimit;
    InitExtent2D(d.extent);
    for (const TVectorRecord& r : d.records)
        if (RecordHoldsPoint(r)) GrowExtent2D(r, d.extent);
    d.extent.max.x = std::max(+d.extent.max.x, d.extent.min.x + 0.001f);
    d.extent.max.y = std::max(+d.extent.max.y, d.extent.min.y + 0.001f);
    const TVectorRecord& first = d.records.front();
    d.ownReference = first.kind == 11 && first.value == -3.0f;
    d.frame.height = d.extent.max.y - d.extent.min.y;
    if (d.mode >= kDragScale && d.mode <= kDragShear) {
        if (d.ownReference) {
            d.frame.rx = first.x;
            d.frame.ry = first.y;
            d.frame.w = std::max(d.frame.rx - d.extent.min.x, d.extent.max.x - d.frame.rx);
            d.frame.h = std::max(d.frame.ry - d.extent.min.y, d.extent.max.y - d.frame.ry);
        } else {
            d.frame.rx = d.extent.min.x;
            d.frame.ry = d.extent.min.y;
            d.frame.w = d.extent.max.x - d.extent.min.x;
            d.frame.h = d.extent.max.y - d.extent.min.y;
        }
    } else if (d.ownReference) {
        d.frame.rx = first.x;
        d.frame.ry = first.y;
    } else if (!AskReference(d)) {
        ClearPromptArea();
        return;
    }
    if (const u16 prompt = DragTransformPromptOf(mode)) ShowPrompt(MessageText(i16(prompt), -39));

    u8 last = 0;
    do {
        WaitMouseRelease();
        Delay(50);
        d.start = d.end = CursorAt();
        DragTransformDrawPreview(d);
        d.text = ShortStr();
        ClearKeyBuffer();
        ButtonCode = 0;
        do {
            PollDragInputLine(d);
            if ((d.mode <= kDragScaleY || d.mode >= kDragMoveX) && SnapRadius() == 0) SnapCursorToHelpLines();
            if (ButtonCode == 0 && (CursorRec.x != d.end.x || CursorRec.y != d.end.y)) {
                DragTransformDrawPreview(d);
                d.end = CursorAt();
                DragTransformDrawPreview(d);
            }
        } while (ButtonCode == 0);
        last = ButtonCode;
        DragTransformDrawPreview(d);
        ApplyDragTransform(last);
    } while (DragTransformIsMove(d.mode) && last != 4 && !IsCtrlUp() && d.repeat != kDragOnce);
    ClearPromptArea();
    if (last != 2 && SelectionPresent) DrawVectorFile(kSelectionFile, kRopCopy, kMarkColour, 0);
    d.records.clear();
}

}  // namespace quor
