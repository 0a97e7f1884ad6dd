// Command 662: the view for joining, splitting and cleaning the contours of
// the current layer by hand. The layer is drawn with start and end markers,
// direction arrows and the colours of the regions of a reference layer its
// contours lie in; a menu offers joining, point insertion, vector deletion,
// the reference layer, the display mode, zoom and pan. A path header of the
// layer is taken off while editing and put back afterwards.
#pragma once

#include <string>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

constexpr i16 kCmdManualJoin = 662;

// Message numbers of the view.
constexpr u16 kMsgManualJoinTitle = 2770;
constexpr u16 kMsgManualJoinEnds = 2771;
constexpr u16 kMsgManualJoinInsertPoints = 2772;
constexpr u16 kMsgManualJoinDeleteVector = 2773;
constexpr u16 kMsgManualJoinReference = 2774;
constexpr u16 kMsgManualJoinDisplay = 2775;
constexpr u16 kMsgManualJoinNormalView = 2776;
constexpr u16 kMsgManualJoinZoomIn = 2777;
constexpr u16 kMsgManualJoinZoomOut = 2778;
constexpr u16 kMsgManualJoinPan = 2779;
constexpr u16 kMsgManualJoinHeaders = 2780;
constexpr u16 kMsgManualJoinHeaders2 = 2781;
constexpr u16 kMsgManualJoinHeaders3 = 2782;
constexpr u16 kMsgManualJoinEndArrows = 601;
constexpr u16 kMsgManualJoinMarkersOnly = 2717;
constexpr u16 kMsgManualJoinNoHeader = 2718;
constexpr u16 kMsgManualJoinArcsTitle = 2750;
constexpr u16 kMsgManualJoinArcsFound = 1633;
constexpr u16 kMsgManualJoinArcsContinue = 15;
constexpr u16 kMsgManualJoinToolWindow = 2805;
constexpr u16 kMsgManualJoinNoContours = 2808;

// The reference layer the view starts with: the first layer other than
// the current one whose file holds at least 14 bytes and only contour
// records; -1 for none.
i16 InitialReferenceLayer();

// Draws the region groups of VekAR2.TMP as filled areas in their colours,
// then the reference layer's own file in colour 8. Nothing without a
// reference layer. The groups pass through a scratch file of the view's
// own: the selection file stays as it is.
void DrawRegionOverlay(i16 referenceLayer);
// Draws the file's contours with markers, arrows of the display mode and,
// with a reference layer, their region colours and dotted joins.
void DrawContourOrderView(const std::string& file, u8 mode, i16 referenceLayer);
// The view's menu: title, rows 1-9 with the reference layer's number and
// the display mode's label, at the right edge below the tool window.
void FillManualJoinMenu(TMenuList& m, i16 reference, u8 mode, bool toolWindow);
// The menu loop of the view over the file.
void ManualJoinMenu(TExtent2D& view, const std::string& file, i16& referenceLayer, bool toolWindow);
void ManualJoinCommand();

}  // namespace quor
