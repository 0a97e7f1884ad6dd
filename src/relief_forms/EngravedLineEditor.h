// The engraved line editor: re-opens a stored engraved line (the re-edit of
// "LINGRA" objects) for another profile, end shape, base height or combine
// mode, moved points and changed point depths, with a preview of the sweep.
// The relief is given back as it was; the rebuild of the objects computes
// the changed line.
#pragma once

#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Editor menu entries.
enum : i16 {
    kLineEditProfile = 1,
    kLineEditEnds = 2,
    kLineEditBase = 3,
    kLineEditMove = 4,
    kLineEditStep = 5,
    kLineEditEnter = 6,
    kLineEditMode = 7,
    kLineEditPreview = 8,
    kLineEditAccept = 9,
};
constexpr i16 kMsgLineEditEnds = 1959, kMsgLineEditRound = 1727, kMsgLineEditFlat = 446, kMsgLineEditBase = 1969,
              kMsgLineEditMove = 665, kMsgLineEditStep = 2137, kMsgLineEditEnter = 2138, kMsgLineEditAccept = 787,
              kMsgLineEditMovePrompt = 727, kMsgLineEditStepPrompt = 2136, kMsgLineEditEnterPrompt = 2134,
              kMsgLineEditDepth = 17714;

// The editor (no arguments): the object's line in VekAR1.TMP.
void EngravedLineEditor();
// The tool entry of the object type: flag 1 command 1743, 0 the editor.
void EngravedLineTool(u8 flag);

// The point edits on the line in VekAR1.TMP; each true when it wrote.
// MoveLinePoint: the record at index to (x, y) (kind and depth kept), the
// start move too when index is 1; nothing when (x, y) lies within 0.001 of
// the clicked position.
bool MoveLinePoint(i32 index, f32 x, f32 y, f32 clickedX, f32 clickedY);
// The depth of the record at index.
bool SetLinePointDepth(i32 index, f32 depth);
// The interactive edits of the editor's menu.
bool StepPointDepth(i32 index, f32 step);
bool EnterPointDepth(i32 index);
// A marker at every record of VekAR1.TMP: squares of 7 and 9 pixels, copy
// mode, colour 13.
void DrawLineNodes();

}  // namespace quor
