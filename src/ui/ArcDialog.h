// The arc dialog: a circular segment given by whichever two of radius R,
// segment height H and chord width W the user knows, raised or recessed,
// and optionally one extra value. A picture explains the dimensions; the
// third value follows while the user types. Used by the projection bodies,
// the arc input of the drawing commands and the polyline profile editor.
#pragma once

#include "platform/Pascal.h"
#include "ui/OwnButtons.h"
#include "ui/ScreenWindows.h"

namespace quor {

constexpr i16 kMsgArcDialogTitle = 252, kMsgArcDialogMode = 2436, kMsgArcDialogRadius = 994, kMsgArcDialogHeight = 995,
              kMsgArcDialogWidth = 996, kMsgArcDialogRaised = 997, kMsgArcDialogExtra = 998;

// The two values given: 1 R and H, 2 R and W, 3 H and W.
using TArcDialogMode = i16;

struct TArcDialogState {
    f32 radius = 0, height = 0, width = 0, extra = -1;
    TArcDialogMode mode = 1;
    char letter = 'N';  // 'J' raised (H stored negative), 'N' recessed
    bool extraShown = false;
    TScreenWindow window;
    TButtonRec cancel{}, ok{};
    i16 labelColumn = 0, valueColumn = 0, firstRow = 10;
};

// The values as the dialog opens: the letter from the sign of H, H made
// positive and cut to R - 0.0001, W from R and H, mode 1.
void ArcDialogEnter(TArcDialogState& s, f32 radius, f32 height, f32 extra);
// The derived value of the mode from the two given ones.
void UpdateArcValues(TArcDialogState& s);
// What a left click at (x, y) means: -1 cancel, -2 OK, 1..6 the row whose
// value box it hit, 0 nothing.
i16 ArcDialogMouse(const TArcDialogState& s, i16 x, i16 y);
// True on OK with R, H (negative when raised) and E as edited; on cancel the
// three keep their values. E < 0 on entry: no extra row.
bool ArcDialog(f32& radius, f32& height, f32& extra);

}  // namespace quor
