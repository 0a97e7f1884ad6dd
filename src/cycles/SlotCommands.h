// The dialogs of the typed outlines: the slot menu with the straight and
// the arc slot (command 136 of the geometry input), the shaped rectangles,
// the ellipse and the rhombus (entries 7-12 of the rectangle menu). Each
// writes its outline into the caller's array of kShapeRecordsMax records;
// count 0 when nothing was made.
#pragma once

#include "cycles/SlotShapes.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

constexpr i16 kMsgSlotNotUsable = 58, kMsgSlotTooNarrow = 2720, kMsgCornerTooLarge = 2751;

// The slot menu at the pointer (32 pixels higher), entry 1 preset.
void BuildSlotMenu(TMenuList& list);
void SlotMenu(TVectorRecord* records, i16& count);
void LinearSlotDialog(TVectorRecord* records, i16& count);
void ArcSlotDialog(TVectorRecord* records, i16& count);

// Shapes 1-4: corners rounded outwards, rounded inwards, cut off, notched.
void CornerShapeDialog(u8 shape, TVectorRecord* records, i16& count);
// Shape 1 the ellipse, 2 the rhombus.
void EllipseRhombusDialog(u8 shape, TVectorRecord* records, i16& count);
// The reference point picked in the view (or typed); left as it was when
// the pick is aborted.
void PickReferencePoint(f32& x, f32& y);

// The arc slot window's choice keys: "Z" 1 and "M" 2 for the reference;
// "1"/"L", "2"/"B", "3"/"A", "4"/"E" for the extent mode; 0 for others.
u8 ArcSlotReferenceKey(char key);
u8 ArcSlotModeKey(char key);
// The arc length of mode 2 is at least twice the width.
f32 ArcSlotLengthAtLeast(f32 length, f32 width);

}  // namespace quor
