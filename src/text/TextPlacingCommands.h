// The interactive side of picking and placing text lines: the line under a
// click, a line's layer by the chooser or the layer bar, a point for a
// mark, the extent of a picked contour, and placing a line beside an
// object on six temporary help lines.
#pragma once

#include "fonts/TextStore.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Waits for a click in the view; number is the line whose frame holds it
// (0 none, -1 the right button), point the clicked point.
void PickTextLineAt(const char* file, i16& number, TVectorRecord& point);
// The layer chooser (or a click on the layer bar) on a line's layer; the
// current layer is kept.
bool ChooseTextLayer(u16& layer);
void PickTextLayerFromBar(u16& layer);
// A point asked with message 1167; true for a left click.
bool AskPointForMark(TQ2RRecord& point);
// The extent of the contour at a point the user gives (Ctrl: the nearest
// of any layer). A selection present before is kept aside and put back.
bool PickContourExtent(TExtent2D& extent);
// Places the line beside an object at distance d: a point on the help
// lines round it gives the position and, for straight lines, the alignment.
// False when the line was not moved.
bool PlaceTextBesideObject(TTextLine& line);

// The distance to the object of the last placing (0 to 9999 mm).
extern f32 TextObjectDistance;
void InitTextPlacing();

}  // namespace quor
