// The depth-point list of the Extra menu: a picked vertex (or the vertices
// in a dragged window) given a typed depth, depth vertices at the crossings
// with picked kink lines, and contours cut at picked boundary lines (the
// clipping subsystem's split, every piece kept). The kernels are in
// drawing/DepthPoints.h.
#pragma once

#include "drawing/DepthPoints.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

// The Extra menu's entry of the list.
constexpr i16 kCmdDepthList = 8806;

constexpr u16 kMsgDepthListTitle = 1873, kMsgDepthVertex = 1874, kMsgDepthKinks = 1875, kMsgDepthTrim = 617;
constexpr u16 kMsgDepthPickPoint = 32, kMsgDepthAsk = 241, kMsgDepthContours = 1876, kMsgDepthKinkLines = 1877,
              kMsgDepthToolUnsuitable = 508;

// A rubber rectangle dragged from the point while the left button stays
// down; false when the button is already up.
bool DragWindowRect(const TQ2RRecord& from, TExtent2D& rect);

void SetVertexDepth();
void InsertKinkDepths();
// The list of the three at the view cursor.
void FillDepthList(TMenuList& list);
void DepthList();

}  // namespace quor
