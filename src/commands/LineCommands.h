// The point and line routines of the drawing commands: start and end
// points, single points, polylines with the keys A (new start), E (end
// point) and S (close), single lines, continuous polylines, lines relative
// to the last point or in polar form (also on a 15-degree raster), the
// keyboard-line menu, points with a height, freehand lines, closing the
// contour and stepping back. Each runs inside one GeometryInput call and
// writes move-to (11), line-to (10) and height points (12) into its target.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

void RemoveLastContour();     // 90
void RemoveLastRecord();      // 91
void RemoveLastRecordPair();  // 229: with the end-point record before it
void PointLeftRight();        // 93
void SinglePoint();           // 94
void StartPoint();            // 102
void EndPoint();              // 103
void StartPointRubber();      // 104
void PolylinePoint();         // 105
void SingleLine();            // 106
void FreehandLine();          // 107
void CloseContour();          // 108, 236
void StartPointRelative();    // 113
void LineRelative();          // 114
void StartPointPolar();       // 115
void LinePolar();             // 116
void LinePolar15();           // 117
void ContinuousPolyline();    // 123
void PointWithHeight();       // 131
void KeyboardLineMenu();      // 135

// One relative or polar input (modes of TRelativeMode) written as kind.
void RelativeLine(i16 mode, u8 kind);

// The eight entries of the keyboard-line menu at the mouse.
void BuildKeyboardLineMenu(TMenuList& list);

}  // namespace quor
