// The contour edit commands of the main loop that work on a contour the
// user picks in the current layer: close (610), insert a point (617),
// split at a point (621), sharp corner in a box (641), intersection corner
// (660), join ends (637), append a segment (638), connect or close ends
// (629), delete the contour at a point (640, 69 without a selection), the
// line-type menu (628), split or bridge closed contours (631) and split at
// vertices (639). Each pushes one undo level of the current layer; the
// edited contour is appended to the layer, so it becomes its last contour.
#pragma once

#include <string>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Half sizes in pixels (5..100) of the box of the sharp-corner command;
// they keep their values between uses.
extern u8 CornerBoxHalfWidth, CornerBoxHalfHeight;

void CloseContourCommand();
void InsertPointCommand();
void SplitContourCommand();
void SharpCornerCommand();
void IntersectionCornerCommand();

// The corner box placed with the mouse; Ctrl held sizes it by the pointer's
// distance from where Ctrl went down. The point comes back with kind 10,
// or kind 0 when the input ended with the right button or Esc.
void BoxPointInput(const std::string& prompt, TVectorRecord& point);

void LineTypeMenu();
void JoinContourEnds();
void AppendContourSegment();
void ConnectContourEnds();
void DeleteContourAtPoint(const std::string& file);

void SplitOrBridgeClosedContours();
void SplitContoursAtVertices();

void InitContourEditCommands();

}  // namespace quor
