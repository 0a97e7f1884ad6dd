// The turning dialog of the 3D path and relief views: arrow buttons turn
// the picture left and right and tilt it up and down by 5 degrees, with
// auto-repeat while a button is held. The preview variant turns a small
// plate model and the caller redraws only when the user confirms; in the
// live variant every step returns to the caller, which redraws its view and
// calls again while the dialog window stays open. The angles, the variant
// and the display option live in parameter record 5.
#pragma once

#include "platform/Pascal.h"
#include "foundation/screen/ScreenAreas.h"
#include "ui/ScreenWindows.h"

namespace quor {

// Results.
enum : u8 {
    kTurnViewChanged = 97,    // live: the angles changed (window stays open)
    kTurnViewGoneLive = 98,   // switched to the live variant (window stays open)
    kTurnViewZoom = 99,       // zoom asked (open unless projection kinds are offered)
    kTurnViewConfirmed = 2,   // OK in the preview variant
    kTurnViewLiveOk = 92,     // OK in the live variant
    kTurnViewCancelled = 3,
};

// Record 5 fields.
constexpr i16 kViewSettingsRecord = 5;
constexpr i32 kTurnTiltOffset = 87, kTurnTurnOffset = 91, kTurnVariantOffset = 115, kTurnOptionOffset = 120;
constexpr f32 kTurnMaxAngle = 89.99f;
constexpr i32 kTurnFirstRepeatMs = 500, kTurnRepeatMs = 70;

// Kept between the calls while the dialog window is open.
struct TViewRotationState {
    u32 lastStep = 0;        // TickCount of the last step
    i32 repeatInterval = 0;  // ms
    u8 firstRepeat = 1;
    TScreenWindow window;
    u8 windowOpen = 0;
    u8 live = 0;  // the variant the window is laid out for
    u8 awaitRelease = 0;  // the press that (re)opened the window is still held
};
extern TViewRotationState* ViewRotationState;

// turn, tilt (degrees) and displayOption are loaded from record 5 first;
// projectionKind 0 offers no kind buttons, 1..4 the chosen kind.
void TurnViewDialog(f32& turn, f32& tilt, i16& projectionKind, u8& result, u8& displayOption);
// Closes a dialog window left open by the live variant (background
// restored, state freed); for callers that leave their loop another way.
void CloseTurnViewDialog();

// Where button n (1..17, numbered as the dialog's table) of the variant's
// window lies on the screen.
TButtonRec TurnViewButtonRect(int n, bool live, bool kinds);

// The angles after a step: whole degrees (halves to even), turn within
// -89.99..89.99, tilt within 0..89.99.
void ClampTurnAngles(f32& turn, f32& tilt);

void InitTurnViewDialog();

}  // namespace quor
