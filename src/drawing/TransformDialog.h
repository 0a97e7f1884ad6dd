// The transform dialog: moves, rotates, scales, sizes or tilts the selection
// (VekAR1.TMP) by typed numbers about one of nine reference points of its
// extent, applied to the selection itself or to a copy (the untransformed
// selection then stays in the current layer). Command 643, Tab or Space
// while grips are shown, and Tab or Space in the grip edit loop.
#pragma once

#include <array>

#include "drawing/GripCommands.h"
#include "drawing/TransformMemory.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "ui/ScreenWindows.h"

namespace quor {

constexpr int kTransformButtons = 28;

// The dialog's working record, alive while the dialog is open.
struct TTransformDialogState {
    TScreenWindow window;
    f32 offsetX = 0, offsetY = 0;      // mode 1, relative
    f32 angle = 0;                     // mode 2
    f32 sizeX = 0, sizeY = 0;          // mode 4
    f32 tiltH = 0, tiltV = 0;          // mode 5
    f32 percentX = 100, percentY = 100;  // mode 3
    f32 centreRelX = 0, centreRelY = 0;  // mode 2, relative to the reference point
    f32 centreAbsX = 0, centreAbsY = 0;  // mode 2, absolute
    f32 values[3] = {0, 0, 0};         // the three rows shown
    f32 step = 0.1f;
    i16 valueColumn = 0, firstRow = 0;  // character column of the boxes, text row r
    i16 proportional = 0;
    TExtent2D extent{};
    std::array<TGripRecord, kTransformButtons> buttons{};
    u8 mode = 1, subMode = 1, referencePoint = 5, apply = 1;
    u8 threeD = 0, allowDuplicate = 0;
};

// The state of the open dialog; null while it is closed.
extern TTransformDialogState* TransformDialogState;

void InitTransformDialog();

// The row (1..3) that takes the focus after a value edit of row ended with
// the field result; 0 for none (wait for a button), -1 for cancel.
int TransformFocusAfter(u8 result, int row, int mode);
// The rows a mode uses (2, or 3 in mode 2).
int TransformRowCount(int mode);

// Runs the dialog for the extent, starting from and writing back the memory;
// true for OK (memory.apply then tells copy 1 or selection 2).
bool RunTransformDialog(const TExtent2D& extent, TTransformMemory& memory, bool allowDuplicate);
// With a selection that holds records: the dialog, and on OK the change
// applied (one undo level for the current layer and the selection) and the
// extent renewed.
void TransformSelectionDialog(TGripArray& grips, TExtent2D& extent, bool allowDuplicate);
// Applies the memory's mode to the selection about its reference point of
// the extent (mode 1 absolute: the memory's values become the offset). With
// apply 1 the selection is first appended to the current layer; when that
// copy fails nothing else happens (CamError is pending).
void ApplyTransform(TTransformMemory& memory, TExtent2D& extent);
// Command 643.
void TransformCommand();
// The grips around the selection until the right button: Tab or Space opens
// the dialog without copies, a left press goes to the grips (moves without
// an undo level).
void GripEditLoop();
// The shell's hook for Tab and Space while grips are shown.
void TransformAtGrips();

}  // namespace quor
