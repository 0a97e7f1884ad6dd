// Command 856: how the selected contours are to be machined. Breakout
// inside or outside and support points are marks in the z of each contour
// start (-1, -2, -4; 0 none); a pocket and the three drill holes are blocks
// of the property store ("TASCHE", "BOHRUN", "SPIRBO", "SENKUN"). The drill
// entries first turn every selected contour into the drill point at its
// centre. Every action ends with the selection merged into the current
// layer.
#pragma once

#include <array>
#include <string_view>

#include "platform/Pascal.h"
#include "toolpath/PropertyContours.h"
#include "toolpath/PropertyStore.h"
#include "ui/MenuLists.h"

namespace quor {

constexpr int kMillingMenuEntries = 10;

// The list menu of command 856 for a selection of these kinds and the block
// its link names (empty when the link is not a block), placed above the
// view cursor. The text lines are the caller's and must outlive the run.
struct TMillingPropertyMenu {
    TMenuList list;
    std::array<ShortString<39>, 11> lines{};
};
void BuildMillingPropertyMenu(TMillingPropertyMenu& menu, const TContourKinds& kinds, const TPropertyLines& block);

void MillingPropertyMenu();

// Drill properties on the selection: 1 plain hole, 2 spiral hole with the
// closing circle (variant 2), 3 countersink, 4 spiral hole without it
// (variant 4). The dialog starts from the first linked drill point's block,
// else from the drill defaults; when confirmed, every contour becomes a
// drill point with a new block of its own.
void EditDrillProperty(i32 kind);
// A pocket on a selection of closed contours only.
void SetPocketProperty();
// Contour-kind marks on the contours of the file: 1 breakout inside (-1),
// 2 breakout outside (-2), 3 no property (0), 4 support points (-4).
// Kinds 1 and 2 want closed contours only.
void MarkContourKind(std::string_view file, i32 kind);
// Turns the selection's contours to one rotation sense, reversed when a
// equals b. False, with the selection as it was, when that failed.
bool OrientSelectionContours(i32 a, i32 b);

}  // namespace quor
