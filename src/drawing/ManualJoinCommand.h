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
constexpr u16 kMsgJoinTitle = 2770;
constexpr u16 kMsgJoinEnds = 2771;
constexpr u16 kMsgJoinInsertPoints = 2772;
constexpr u16 kMsgJoinDeleteVector = 2773;
constexpr u16 kMsgJoinReference = 2774;
constexpr u16 kMsgJoinDisplay = 2775;
constexpr u16 kMsgJoinNormalView = 2776;
constexpr u16 kMsgJoinZoomIn = 2777;
constexpr u16 kMsgJoinZoomOut = 2778;
constexpr u16 kMsgJoinPan = 2779;
constexpr u16 kMsgJoinHeaders = 2780;
constexpr u16 kMsgJoinHeaders2 = 2781;
constexpr u16 kMsgJoinHeaders3 = 2782;
constexpr u16 kMsgJoinEndArrows = 601;
constexpr u16 kMsgJoinMarkersOnly = 2717;
constexpr u16 kMsgJoinNoHeader = 2718;
constexpr u16 kMsgJoinArcsTitle = 2750;
constexpr u16 kMsgJoinArcsFound = 1633;
constexpr u16 kMsgJoinArcsContinue = 15;
constexpr u16 kMsgJoinToolWindow = 2805;
constexpr u16 kMsgJoinNoContours = 2808;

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
