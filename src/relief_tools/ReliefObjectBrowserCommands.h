// The list of the relief's objects for the user: the object browser (1734)
// that steps through the objects of the relief object layer with an icon
// row and a short description each, previews an object's cached layer and
// hands the current object to an action (re-open its tool, change its place,
// delete or dissolve it, copy its contour to the pool, give it new
// contours); the order menu (1733) and the contour replacement (1775). None
// of them rebuilds the relief: the next rebuild shows the change. The file
// work is ReliefObjectList.
#pragma once

#include <array>
#include <string>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief_tools/ReliefObjectList.h"
#include "foundation/screen/ScreenAreas.h"
#include "ui/ScreenWindows.h"

namespace quor {

// Texts. 1168, 1651, 2327 and 845 hold other texts: 16000-16003 stand for them.
constexpr i16 kMsgOlOrderTitle = 1443, kMsgOlToNumber = 2117, kMsgOlToFront = 1491, kMsgOlToEnd = 1492,
              kMsgOlOneUp = 1500, kMsgOlOneDown = 1501, kMsgOlReverse = 1502, kMsgOlOk = 787,
              kMsgOlTipOrder = 2120, kMsgOlTipDelete = 2014, kMsgOlTipCopy = 2272, kMsgOlTipReplace = 2273,
              kMsgOlReplacePick = 2304, kMsgOlReplaceFromPool = 2305;
constexpr i16 kMsgOlOrderPick = 16000, kMsgOlTipEdit = 16001, kMsgOlCaption = 16002, kMsgOlNumber = 16003,
              kMsgOlNotAnObject = 16004;
// The point forms of the ornament points: 32202 others, 32203.. forms 1..6.
constexpr i16 kMsgOlPointFormOther = 32202;

// Browser results.
enum : i32 { kBrowseEdit = 6, kBrowseOrder = 7, kBrowseDelete = 8, kBrowseCopy = 9, kBrowseReplace = 10,
             kBrowseNone = 11, kBrowseCancel = -1 };

// What a row of the list shows of an object.
struct TObjectRowData {
    std::string typeIcon, modeIcon, subIcon, text;
};
// The row of the object with the tag (the z of its move record); empty for
// an unknown type.
TObjectRowData DescribeReliefObject(f32 tag);

// The browser window's parts, laid out for the screen as it is.
struct TObjectBrowserLayout {
    TScreenWindow window;
    TButtonRec title, cancel, help, number, numberBox, last, next, previous, first;
    std::array<TButtonRec, 6> actions;  // edit, order, delete, copy, replace, inactive (never enabled)
    TButtonRec list;
};
TObjectBrowserLayout ObjectBrowserLayout();
TObjectBrowserLayout ObjectBrowserLayoutAt(i32 left, i32 top);
// The list row under a screen y: (y - list top - 4) div 16, toward zero.
i32 BrowserRowAt(const TObjectBrowserLayout& l, i32 y);

struct TBrowserResult {
    i32 action = kBrowseCancel;
    i32 index = 0;
    i32 position = -1;
};
TBrowserResult RunReliefObjectBrowser();

void ReliefObjectBrowserCommand();    // 1734
void ReliefObjectOrderCommand();      // 1733
void ReliefObjectOrderMenu(i32 position);
void ReplaceObjectContoursCommand();  // 1775
void ReplaceObjectContours(i32 position);
void DeleteBrowsedObject(i32 position);

// The contour at the position drawn in the colour code; with 12 its pen-up
// draws are drawn as moves.
void DrawLayerObjectAt(i32 position, i16 colour);
// The cached layer of the object at (or after) the position in a panel left
// of the browser, until a key or a click.
void PreviewObjectLayer(i32 position);
// A relief file drawn into the box as colour rows from the bottom up, each
// height through the height colour table of its z range.
void DrawReliefFilePreview(const std::string& file, const TButtonRec& box);
// The list's rows around the current object.
void DrawObjectList(const TButtonRec& list, const TObjectWindow& w);
// One row at y: the ordinal, the icons and the description cut to fit.
void DrawObjectListRow(const TButtonRec& list, i32 y, i32 ordinal, bool current, f32 tag);
// The order menu's panel left of the side-menu column.
void OpenObjectListPanel(TScreenWindow& panel);

}  // namespace quor
