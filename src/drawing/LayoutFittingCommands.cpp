/*
 * Moves the drawing, its layout limits, or both, relative to each other. The commands measure the
 * drawing with its texts, work out an offset, and let MoveTargets apply it to the layer files and
 * text lines, or they change the shared LayoutLimits instead. Placement by mouse runs through
 * DragOutline, which changes only an outline on the screen; files are touched after it has
 * returned 2. Changed limits are stored with the view settings, and the commands that change the
 * drawing finish with a redraw.
 */
#include "drawing/LayoutFittingCommands.h"

#include <string>
#include <vector>

#include "drawing/LayoutLimits.h"
#include "drawing/LayoutTransforms.h"
#include "drawing/RedrawCommands.h"
#include "drawing/Selection.h"
#include "drawing/TextLineHelpers.h"
#include "drawing/TextToGraphicDialog.h"
#include "drawing/UndoStore.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewFurniture.h"
#include "platform/Backend.h"
#include "ui/InputLine.h"
#include "ui/PointInput.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr i16 kMsgLimitsTitle = 89, kMsgNotUsable = 58, kMsgLayoutFittingPoint = 6, kMsgFreeRotation = 784;
constexpr i16 kOutlineColour = 12;
// Byte positions inside parameter record 3: the 18 bytes of the limits fill 14 to 31, so the
// options start directly behind them at 32.
constexpr int kViewFlagsByte = 10, kLimitsByte = 14, kOptionsByte = 32, kRecord3Size = 126;
constexpr u8 kKeyF3 = 61, kKeyF4 = 62;

TVectorRecord LayoutFittingPoint(f64 x, f64 y) { return MakeRecord(0, f32(x), f32(y)); }

void ExtentWithTexts(bool all, TExtent2D& e) {
    if (all)
        AllLayersExtent(true, e);
    else
        CurrentLayerExtent(true, e);
}

std::vector<std::string> TargetFiles(bool all) {
    if (!all) return {CurrentLayerFile()};
    std::vector<std::string> files;
    for (int n = 0; n <= LayerCount; ++n) files.push_back(LayerTmpName(n));
    return files;
}

// The target layer files and their text lines moved by the offset (and the
// files turned about the centre when angle is not 0).
void MoveTargets(bool all, f64 dx, f64 dy, f64 angle = 0, const TVectorRecord& centre = TVectorRecord{}) {
    // The offset is applied before any turn, so the centre must be given at its moved position.
    const TVectorRecord offset = LayoutFittingPoint(dx, dy);
    for (const std::string& file : TargetFiles(all)) {
        TransformVectorFile(file, LayoutFittingPoint(0, 0), offset, 1);
        if (angle != 0) RotateVectorFile(file, centre, angle);
    }
    // Text lines receive only the offset, not the angle; -1 stands for the lines of all layers.
    TransformTextLines(all ? -1 : CurrentLayer, offset, LayoutFittingPoint(0, 0), kTextMove);
}

void SetLimitsBox(f32 x0, f32 y0, f32 x1, f32 y1) {
    LayoutLimits.min.x = x0;
    LayoutLimits.min.y = y0;
    LayoutLimits.max.x = x1;
    LayoutLimits.max.y = y1;
}

// ---- The drag outline -----------------------------------------------------------------------

void LineToWorld(f32 x, f32 y, bool move) {
    i32 sx, sy;
    WorldToScreenPlain(x, y, sx, sy);
    if (move)
        GdiMoveTo(sx, sy);
    else
        GdiLineTo(sx, sy);
}

// Drawn in XOR: drawing it again erases it. The box dotted, the sample's
// points solid (contour starts 11 and 27 as moves).
void LayoutFittingXorOutline(const TDragOutline& o, i16 colour) {
    HideMouseCursor();
    SetDrawMode(kRopXor, colour);
    SetLineStyle(4, 0x3333, 1);
    // No closing line is added here, so the box points themselves must lead back to the first
    // corner.
    for (std::size_t k = 0; k < o.box.size(); ++k) LineToWorld(o.box[k].x, o.box[k].y, k == 0);
    SetLineStyle(0, 0xFFFF, 1);
    bool started = false;
    for (const TVectorRecord& r : o.sample) {
        if (!RecordHoldsPoint(r)) continue;
        // The first point is always a move; otherwise a line would run to it from the end of the
        // box.
        const bool move = !started || r.kind == 11 || r.kind == 27;
        LineToWorld(r.x, r.y, move);
        started = true;
    }
    SetDrawMode(kRopCopy, colour);
}

// The drag loop; result 2 with the final lower-left corner, 3 cancelled.
u8 DragOutline(TDragOutline& o, bool turns, i16 colour, const std::string& prompt, f64& px, f64& py) {
    TrackViewCursorPlain();
    // The first shift puts the lower-left corner on the cursor: a corner at (20, 10) and a cursor
    // at (50, 40) give (30, 30). Later shifts are differences between cursor positions.
    MoveDragOutline(o, f64(CursorRec.x) - o.extent.min.x, f64(CursorRec.y) - o.extent.min.y);
    f32 lastX = CursorRec.x, lastY = CursorRec.y;
    LayoutFittingXorOutline(o, colour);
    ShowPrompt(prompt);
    // The click and keys that started the command must not count as the answer to the drag.
    WaitMouseRelease();
    ClearKeyBuffer();
    ButtonCode = 0;
    ShortStr text;
    while (ButtonCode != 2 && ButtonCode != 4) {
        ButtonCode = 0;
        EditInputLine(text);
        // A lost backend ends the drag as cancelled instead of looping without input.
        if (!ActiveBackend()) ButtonCode = 4;
        if (TypedEntryRefused(text, prompt)) continue;
        const bool f3 = turns && ExtendedKeyFlag && PendingKey == kKeyF3;
        const bool f4 = turns && ExtendedKeyFlag && PendingKey == kKeyF4;
        // Without a turn or a movement the outline is left alone, which avoids needless flicker.
        if (!f3 && !f4 && CursorRec.x == lastX && CursorRec.y == lastY) continue;
        // The outline must be erased in its old shape before it is turned or moved; XOR with a
        // changed shape would leave the old lines standing.
        LayoutFittingXorOutline(o, colour);
        if (f3 || f4) {
            // The key is used up here, so that one press turns the outline once.
            PendingKey = 255;
            TurnDragOutline(o, f3 ? kDragTurnStep : -kDragTurnStep);
        }
        MoveDragOutline(o, f64(CursorRec.x) - lastX, f64(CursorRec.y) - lastY);
        lastX = CursorRec.x;
        lastY = CursorRec.y;
        LayoutFittingXorOutline(o, colour);
    }
    // The loop always leaves the outline drawn, so this call removes it for both outcomes.
    LayoutFittingXorOutline(o, colour);
    ClearPromptArea();
    if (ButtonCode != 2) {
        WaitMouseRelease();
        return 3;
    }
    px = o.extent.min.x;
    py = o.extent.min.y;
    TParsedPoints typed{};
    i16 count = 0;
    if (!text.Str().empty()) ParseCoordinates(text.Str(), typed, 0, count);
    // Typed numbers replace the corner only when exactly two were parsed; otherwise the dragged
    // position holds.
    if (count == 2) {
        px = typed.p[0].x;
        py = typed.p[0].y;
    }
    WaitMouseRelease();
    return 2;
}

}  // namespace

bool CommitLayoutLimits(const TExtent2D& saved) {
    // Normalising comes before the area test, so limits entered the wrong way round are accepted.
    NormaliseLimits(LayoutLimits);
    if (!LimitsHaveArea(LayoutLimits, 0.001f)) {
        LayoutLimits = saved;
        ShowError(MessageText(kMsgLimitsTitle, -kMessageTextLength) + " " +
                  MessageText(kMsgNotUsable, -kMessageTextLength));
        return false;
    }
    u8 record[kRecord3Size] = {};
    // The record is read first because only the flags, limits and options are replaced; its other
    // bytes go back as they were read.
    ReadParamRecord(3, record, kRecord3Size);
    const u8 flags = ViewFlagsWithLimits(record[kViewFlagsByte], ViewOptions, LayoutLimits.min.kind == 1);
    record[kViewFlagsByte] = flags;
    // The flags in memory and in the record must stay equal, so both receive the same value.
    ViewOptions = flags;
    std::memcpy(record + kLimitsByte, &LayoutLimits, 18);
    std::memcpy(record + kOptionsByte, LayoutOptions, 18);
    WriteParamRecord(3, record, kRecord3Size);
    StoreViewSettings();
    return true;
}

void FitLayoutToDrawing(bool allLayers) {
    TExtent2D e{};
    ExtentWithTexts(allLayers, e);
    // Too thin an extent leaves the limits, the stored settings and the view unchanged.
    if (ExtentTooThin(e)) return;
    // The kind bytes of the limits (the shown flag) stay.
    SetLimitsBox(e.min.x, e.min.y, e.max.x, e.max.y);
    StoreViewSettings();
    RedrawWithView(LayoutLimits, 2);
}

// The caller is responsible for undo; CentreInLayoutCommand merges the selection and saves a level
// before calling this.
void CentreDrawingInLayout(bool allLayers) {
    TExtent2D e{};
    ExtentWithTexts(allLayers, e);
    if (ExtentTooThin(e)) return;
    f64 dx, dy;
    CentringOffset(LayoutLimits, e, dx, dy);
    MoveTargets(allLayers, dx, dy);
    RedrawWithView(LayoutLimits, 2);
}

void CentreLayoutOnOrigin(bool undoPushed) {
    const bool all = AllLayersMode == 1;
    // The selection is merged first, so that the undo level and the move both cover its records.
    MergeSelectionInto(CurrentLayerFile());
    TExtent2D centred{};
    f64 dx, dy;
    OriginCentring(LayoutLimits, centred, dx, dy);
    // The level holds the limits too, so that one undo brings back both.
    if (!undoPushed)
        SaveUndoState(TUndoParts(kUndoLayoutLimits | kUndoTextStore | (all ? kUndoAllLayers : kUndoCurrentLayer)));
    // The new limits wait in centred until here, because the undo level must take the old ones.
    LayoutLimits = centred;
    MoveTargets(all, dx, dy);
    RedrawWithView(LayoutLimits, 2);
    StoreViewSettings();
}

void DragDrawingPlacement(bool allLayers) {
    TExtent2D e{};
    ExtentWithTexts(allLayers, e);
    if (ExtentTooThin(e)) return;
    TDragOutline o;
    // The outline is built from the files as they are, and the files stay unchanged during the
    // drag.
    StartDragOutline(o, e, TargetFiles(allLayers));
    const std::string prompt = MessageText(kMsgLayoutFittingPoint, -kMessageTextLength) + " (" +
                               MessageText(kMsgFreeRotation, -kMessageTextLength) + " <F3>:+30\xB0 <F4>:-30\xB0)";
    f64 px = 0, py = 0;
    if (DragOutline(o, true, kOutlineColour, prompt, px, py) != 2) return;
    const f64 dx = px - e.min.x, dy = py - e.min.y;
    TVectorRecord centre{};
    if (o.angle != 0) {
        // The centre is that of the moved extent: 20 to 60 in x with dx = 30 gives 40 + 30 = 70,
        // matching the order in MoveTargets.
        centre = LayoutFittingPoint((f64(e.min.x) + e.max.x) / 2 + dx, (f64(e.min.y) + e.max.y) / 2 + dy);
        // The question comes only when the outline was turned and texts exist; a refusal leaves
        // before anything has been moved.
        if (TextStorePresent() && !AskTextToGraphic()) return;
    }
    MoveTargets(allLayers, dx, dy, o.angle, centre);
    RedrawScreen(2);
}

void DragBox(const TExtent2D& box, i16 colour, f32& offsetX, f32& offsetY, u8& result) {
    TDragOutline o;
    // Without files there is no sample, so the box alone is drawn, and F3 and F4 have no effect.
    StartDragOutline(o, box, {});
    f64 px = 0, py = 0;
    result = DragOutline(o, false, colour, MessageTextRaw(kMsgLayoutFittingPoint), px, py);
    // On a cancelled drag the offsets keep the caller's values, so result must be tested before
    // they are used.
    if (result != 2) return;
    offsetX = f32(px - box.min.x);
    offsetY = f32(py - box.min.y);
}

}  // namespace quor
