/*
 * Lets the user drag a box outline with the cursor and returns how far it went. DragBoxOffset
 * draws the outline once, erases and redraws it on each cursor move and erases it at the end, so
 * the XOR calls come in pairs and leave the picture unchanged. Each erase must use the offset last
 * drawn, which ox and oy hold.
 */
#include "drawing/DragBoxOffsetCommand.h"

#include "foundation/base/ScreenColours.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "platform/Backend.h"

namespace quor {

void DrawBoxOutlineXor(const TExtent2D& box, f32 dx, f32 dy, i16 colour) {
    const f32 xs[4] = {box.min.x + dx, box.max.x + dx, box.max.x + dx, box.min.x + dx};
    const f32 ys[4] = {box.min.y + dy, box.min.y + dy, box.max.y + dy, box.max.y + dy};
    SetDrawMode(kRopXor, colour);
    ViewMoveTo(xs[0], ys[0]);
    // The index wraps, so the fourth stroke returns to the first corner.
    for (int i = 1; i <= 4; ++i) ViewDrawTo(xs[i % 4], ys[i % 4]);
    SetDrawMode(kRopCopy, colour);
}

bool DragBoxOffset(const TExtent2D& box, f32& dx, f32& dy) {
    dx = dy = 0;
    WaitMouseRelease();
    TrackViewCursor();
    const f32 sx = CursorRec.x, sy = CursorRec.y;
    f32 ox = 0, oy = 0;
    DrawBoxOutlineXor(box, ox, oy, kMarkColour);
    ButtonCode = 0;
    PendingKey = 255;
    while (ButtonCode == 0) {
        // Without a backend no click could end the loop, so the drag counts as cancelled.
        if (!ActiveBackend()) {
            ButtonCode = 4;
            break;
        }
        TrackViewCursor();
        if (PendingKey == 27) ButtonCode = 4;
        const f32 nx = CursorRec.x - sx, ny = CursorRec.y - sy;
        if (nx != ox || ny != oy) {
            DrawBoxOutlineXor(box, ox, oy, kMarkColour);
            ox = nx;
            oy = ny;
            DrawBoxOutlineXor(box, ox, oy, kMarkColour);
        }
    }
    DrawBoxOutlineXor(box, ox, oy, kMarkColour);
    const bool placed = ButtonCode == 2;
    WaitMouseRelease();
    if (placed) {
        dx = ox;
        dy = oy;
    }
    return placed;
}

}  // namespace quor
