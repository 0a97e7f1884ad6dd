/*
 * Draws a generation run on the screen; GenerateSerialSigns reaches these functions through the
 * fields of a TSerialSignDrawer. World coordinates become pixels through the current view, and
 * only the area drawing sets that view, so it has to come before the boxes, lines and borders.
 */
#include "text/SerialSignWindow.h"

#include <algorithm>
#include <string>

#include "foundation/files/LayerColors.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/view/View.h"
#include "text/SerialSigns.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr i16 kSerialAreaFill = 7, kSerialAreaOutline = 13, kSerialBoxFill = 15, kSerialBoxOutline = 12;
constexpr u16 kSerialFramePattern = 0x7070;

// An axis can run the other way on the screen than in the world, so the corners are sorted after
// the conversion. Callers can rely on l <= r and t <= bottom.
void SerialScreenRect(const TSerialBox& b, i32& l, i32& t, i32& r, i32& bottom) {
    i32 ax, ay, bx, by;
    WorldToScreenPlain(b.x1, b.y1, ax, ay);
    WorldToScreenPlain(b.x2, b.y2, bx, by);
    l = std::min(ax, bx);
    r = std::max(ax, bx);
    t = std::min(ay, by);
    bottom = std::max(ay, by);
}

}  // namespace

void DrawSerialLayoutArea(const TExtent2D& limits) {
    ZoomToBox(limits);
    i32 l, t, r, b;
    SerialScreenRect(TSerialBox{limits.min.x, limits.min.y, limits.max.x, limits.max.y}, l, t, r, b);
    GdiFillRect(l, t, r, b, ColorCodeToRgb(kSerialAreaFill));
    SetDrawMode(kRopCopy, kSerialAreaOutline);
    GdiFrameRect(l, t, r, b);
}

void DrawSignBox(const TSerialBox& sign, const TSerialBox& frame) {
    i32 l, t, r, b;
    SerialScreenRect(sign, l, t, r, b);
    GdiFillRect(l, t, r, b, ColorCodeToRgb(kSerialBoxFill));
    SetDrawMode(kRopCopy, kSerialBoxOutline);
    GdiFrameRect(l, t, r, b);
    SerialScreenRect(frame, l, t, r, b);
    // The pattern has three bits set and five clear, twice over, which makes the dashes. The line
    // style outlasts this call, so the solid one is put back below; otherwise the next outlines
    // would be dashed too.
    SetLineStyle(4, kSerialFramePattern, 1);
    GdiFrameRect(l, t, r, b);
    SetLineStyle(0, 0xFFFF, 1);
}

void DrawSerialLine(const TTextBlockHeader& header, const TTextLine& line, const TTextFrame& frame) {
    // The drawing works on a copy, because the caller still stores its own frame with the line
    // afterwards.
    TTextFrame f = frame;
    SetDrawMode(kRopCopy, i16(LayerColor(i16(line.layer))));
    TextLineToVectors(header, line, f, 0);
}

void DrawSerialBorder(const std::vector<TVectorRecord>& records, i16 colour) {
    SetDrawMode(kRopCopy, colour);
    i32 px = 0, py = 0;
    for (const TVectorRecord& rec : records) {
        i32 sx, sy;
        WorldToScreenPlain(rec.x, rec.y, sx, sy);
        // A line starts where the previous record ended: kinds 11, 10, 10 at A, B, C draw A-B and
        // B-C. The first record must therefore be a move, or the line would start at pixel 0, 0.
        if (rec.kind == 10) GdiLine(px, py, sx, sy);
        px = sx;
        py = sy;
    }
}

void ShowSerialProgress(int made, int wanted) {
    ShowPrompt(std::to_string(made) + "/" + std::to_string(wanted) + " " +
               MessageText(kMsgSerialSignsMade, -kMessageTextLength));
}

// GenerateSerialSigns tests each field before calling it, so a field left empty drops that drawing
// and does not change the generated signs.
TSerialSignDrawer SerialSignScreenDrawer() {
    TSerialSignDrawer d;
    d.area = DrawSerialLayoutArea;
    d.sign = DrawSignBox;
    d.line = DrawSerialLine;
    d.border = DrawSerialBorder;
    d.progress = ShowSerialProgress;
    return d;
}

}  // namespace quor
