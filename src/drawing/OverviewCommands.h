// The overview navigator (command 1110): a small window with the whole work
// area and a frame the user moves, sizes and pages with the keys; a click
// takes the framed part as the view window. Panning by drag (command 1112):
// the work area dragged with the mouse moves the view.
#pragma once

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "ui/OwnButtons.h"

namespace quor {

constexpr i16 kMsgOverviewCaption = 1459;

// Results of NavigatorRun.
constexpr i16 kNavigatorTaken = 2;
constexpr i16 kNavigatorCancelled = 3;

// The overview's window around the view's centre for a view rectangle:
// the window, its cancel button and its drawing area. False when a quarter
// of the view's width or height rounds to 10 pixels or less.
struct TOverviewLayout {
    TButtonRec window{}, cancel{}, area{};
};
bool OverviewLayout(TOverviewLayout& layout);

// 1110: on a taken frame the view window becomes it and the view is drawn
// anew; a cancel leaves the view as it was.
void OverviewNavigator();

// Draws the overview into area and runs the frame until a button: 2 with
// frame holding the new window, 3 cancelled (frame unchanged). The view's
// transform, rectangle and window are the same afterwards either way.
i16 NavigatorRun(const TButtonRec& area, const TButtonRec& cancel, TExtent2D& frame);

// 1112: a left drag moves the view by the dragged distance; the right
// button (or Esc) ends without a change. waitRelease: wait until the
// buttons are up before tracking (the main loop passes false).
void PanViewByDrag(bool waitRelease, i16 mode);

}  // namespace quor
