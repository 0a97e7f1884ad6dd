// Command 604: the selected 2D contours become a tilted 3D wire picture
// (extruded walls of a height, turned about two axes) whose points carry
// depths, so that it engraves like a 3D path. A small dialog sets the
// height and the two angles with a live preview.
#pragma once

#include "platform/Pascal.h"
#include "ui/Steppers.h"

namespace quor {

// The dialog's values (read by tests).
struct TThreeDEffectState {
    f32 height = 0, angleA = 10, angleB = 20;
    u8 result = 0;  // 0 open, 2 accepted, 3 cancelled
};
extern TThreeDEffectState ThreeDEffectState;

void ThreeDEffectCommand();
// Where the dialog's stepper k (0 height, 1 angle A, 2 angle B) and its
// boxes stand, nothing drawn.
void PlaceEffectStepper(int k, TStepperField& stepper);

}  // namespace quor
