// The drill position marks of the work area as commands: one in the
// centre, or one in each corner (and edge middle), appended to the current
// layer. The mark records are built by drawing/DrillMarks.h.
#pragma once

namespace quor {

// One mark in the centre of LayoutLimits, appended to the current layer
// with an undo level.
void CentreDrillMark();
// Asks the insets (AskDrillInsets); cancelled: nothing happens and no undo
// level is pushed. Otherwise four marks (eight with edge middles) are
// appended to the current layer, counter-clockwise from the lower left.
void CornerDrillMarks(bool withEdgeMiddles);

}  // namespace quor
