// The closed figures of the drawing commands: rectangles in four
// constructions, regular polygons, stars, the polygon-shapes menu and the
// copying of ready shapes (rounded and chamfered rectangles, rhombus,
// ellipse, arc-shaped slot) that other modules compute. Each runs inside
// one GeometryInput call, shows the figure in XOR while the cursor moves
// and writes it at the end of the target as a closed contour of line
// records; a cancelled input erases the figure and writes nothing.
#pragma once

#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

// Construction 0 centre and corner, 1 centre and size, 2 corner and size,
// 3 two corners.
void RectangleInput(i16 construction);
void RectangleTwoCorners();     // 118, 230
void RectangleCentreCorner();   // 119, 231
void RectangleCentreSize();     // 120, 232
void RectangleCornerSize();     // 121, 233

// Variant 1 first corner at the angle, 2 flat base (circumradius); 3 and 4
// the same with the inscribed radius.
void InputRegularPolygon(i16 variant);
void PolygonVariant1();  // 109
void PolygonVariant2();  // 110
void PolygonVariant3();  // 111
void PolygonVariant4();  // 112
void InputStar();        // 122

void PolygonShapesMenu();  // 132
void BuildPolygonShapesMenu(TMenuList& list);

// A ready shape or arc slot as its module returns it: every record is
// appended to the target as it is (however many there are) and drawn.
void WriteReadyShape(const std::vector<TVectorRecord>& records);
void InputArcSlot(const std::vector<TVectorRecord>& records);
// The first count records of a typed outline as a ready shape (nothing for
// count 0).
void WriteShapeRecords(std::vector<TVectorRecord>& records, i16 count);
// The slot menu of the geometry input (136).
void InputSlot();

}  // namespace quor
