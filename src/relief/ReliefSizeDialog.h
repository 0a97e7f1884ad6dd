// The size of the working relief in millimetres or percent by dialog, and
// the layout area fitted to the relief. Scaling changes the header's steps
// only (ReliefScaling); the grid stays.
#pragma once

#include "platform/Pascal.h"
#include "relief/ReliefScaling.h"

namespace quor {

// Texts: the dialog's title by mode, its note, the labels by mode.
constexpr i16 kMsgRsdTitleMm = 1748, kMsgRsdTitlePercent = 1749, kMsgRsdProportional = 1063;
constexpr i16 kMsgRsdFirstMmLabel = 1742, kMsgRsdFirstPercentLabel = 1745;

// The dialog (result 8 OK, 3 cancelled): x, y, z start as the relief's
// extent in mm (mode 'M') or as 100 % (mode 'S'); with proportions kept a
// changed value scales the other two alike. infoFlag 0 shows the raster
// info window beside the dialog.
void ReliefSizeDialog(TScaleMode mode, u8 infoFlag, f32& x, f32& y, f32& z, u8& result);
// The dialog, then on OK an undo level, the header scaled and the view
// redrawn. True when the relief was scaled.
bool ReliefSizeCommand(TScaleMode mode, u8 infoFlag);
// The starting values of the dialog for the working relief.
void ReliefSizeStart(TScaleMode mode, f32& x, f32& y, f32& z);
// The other two values when one changed from old to now with proportions
// kept (old 0 changes nothing).
void KeepReliefProportions(f32 old, f32 now, f32& a, f32& b);

// The layout limits become the relief's extent and the view shows it
// (redrawn); nothing without a usable working relief.
void ZoomToRelief();
// The same; without the flag the view is only re-zoomed.
void SetLayoutToRelief(bool redraw);

}  // namespace quor
