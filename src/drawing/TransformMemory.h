// What the transform dialog had when it was last closed: its mode,
// reference point and the values of its three rows. Kept until the program
// ends and reset when a new drawing starts.
#pragma once

#include "platform/Pascal.h"

namespace quor {

struct TTransformMemory {
    f32 values[3];      // rows 1, 2 and 3 of the dialog
    u8 mode;            // 1 position, 2 rotation, 3 scale by percent, 4 size, 5 tilt
    u8 subMode;         // 1 relative, 2 absolute (modes 1 and 2)
    u8 referencePoint;  // 1..9 over the selection's extent, 5 the centre
    u8 apply;           // 1 to a copy, 2 to the selection
};

extern TTransformMemory TransformMemory;

// The start values: all three values 0, mode 1, absolute, reference point 5,
// applied to a copy.
void ResetTransformMemory();

}  // namespace quor
