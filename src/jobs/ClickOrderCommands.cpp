/*
 * Lets the user fix the order of a layer's items by clicking near their starts, then rewrites the
 * layer in that order. The records are read into memory and cut into items; each click copies one
 * item's range to an output list, and the right button adds the rest. Marks and the rubber band
 * are drawn in XOR mode, so a second identical call removes them, and the loop depends on that
 * pairing. The undo copy is taken before the selection is merged, since a run that finds too few
 * items goes back to it.
 */
#include "jobs/ClickOrderCommands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "drawing/RecordScans.h"
#include "drawing/RedrawCommands.h"
#include "drawing/Selection.h"
#include "drawing/UndoStore.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "jobs/ClickOrder.h"
#include "jobs/ContourGrouping.h"
#include "platform/Backend.h"
#include "ui/MenuLists.h"

namespace quor {

namespace {

constexpr const char* kOrderWorkFile = "VekAR2.TMP";
constexpr i16 kMsgOrderTitle = 2703, kMsgOrderSingle = 2704, kMsgOrderGroups = 2705, kMsgOrderExplain = 2706;
constexpr i16 kMsgOrderOneItem = 2709, kMsgOrderPathHeaders = 2710;
constexpr i16 kMsgOrderNoClosed = 2955, kMsgOrderNoContour = 1854;
constexpr i16 kMsgOrderTooMany = 24140;
constexpr i16 kOrderMarkType = 12, kOrderMarkColour = 13, kOrderBandColour = 14, kOrderLineColour = 12;

// Asks for 39 characters, what one explanation line holds, and cuts trailing blanks; a text of
// blanks only comes out empty.
std::string OrderText(i16 n) {
    std::string s = MessageText(n, 39);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Toggles the band between e and c: one call draws it, the next with the same points removes it.
// So e or c may change only after the old band is gone. While e.kind is 0 no item has been placed
// and nothing is drawn.
void OrderBand(const TVectorRecord& e, const TVectorRecord& c) {
    if (e.kind == 0) return;
    SetDrawMode(kRopXor, kOrderBandColour);
    ViewMoveTo(e.x, e.y);
    ViewLineTo(c.x, c.y);
    CopyPenMode();
}

void OrderMark(const TVectorRecord& r) {
    SetDrawMode(kRopXor, kOrderMarkColour);
    DrawPointMark(kOrderMarkType, r.x, r.y);
    CopyPenMode();
}

}  // namespace

void OrderByClicking(bool grouped) {
    const std::string layer = CurrentLayerFile();
    if (!grouped && HasSpecialRecords(layer)) {
        ShowInfo(OrderText(kMsgOrderPathHeaders) + "\r\n" + OrderText(kMsgOrderPathHeaders + 1) + "\r\n" +
                 OrderText(kMsgOrderPathHeaders + 2));
        return;
    }
    // Taken before the merge changes the layer file, so that the exit for too few items can bring
    // back both the layer and the selection.
    const bool saved = SaveUndoState(kUndoCurrentLayer | kUndoSelection);
    MergeSelectionInto(layer);
    // The layer itself stays as it is until the items are known: a layer
    // with too few (or too many) items is never emptied, whether or not the
    // undo store could keep it.
    bool ok = true;
    std::vector<TVectorRecord> recs;
    if (grouped) ok = GroupContoursIntoFile(layer, kOrderWorkFile) && ReadWholeFile(kOrderWorkFile, recs);
    else ok = ReadWholeFile(layer, recs) && WriteRecordsAside(kOrderWorkFile, 13, recs.data(), i64(recs.size()), false);
    std::vector<TOrderItem> items;
    // A failed read, write or grouping counts as 0 items and takes the same exit as a layer
    // without contours; a negative count stands for too many.
    const i32 count = ok ? BuildOrderItems(recs, grouped, items) : 0;
    if (count < 2) {
        WriteRecordsAside(kOrderWorkFile, 13, nullptr, 0, false);
        if (saved && RestoreUndoState(0)) RedrawScreen(2);
        if (count < 0) ShowInfo(OrderText(kMsgOrderTooMany));
        else if (count == 1) ShowInfo(OrderText(kMsgOrderOneItem));
        else ShowInfo(OrderText(kMsgOrderNoClosed) + "\r\n" + OrderText(kMsgOrderNoContour));
        return;
    }
    for (i32 k = 0; k < count; ++k) OrderMark(items[std::size_t(k)].start);
    WaitMouseRelease();
    std::vector<TVectorRecord> out;
    out.reserve(recs.size());
    TVectorRecord e{};  // the last placed item's end; kind 0 while none
    // Stands for no target yet: unless a start lies exactly here, the first item found differs
    // from it and becomes the target below.
    TVectorRecord c = MakeRecord(10, -10000.0f, -10000.0f);
    i32 number = 0;
    bool found = true;
    ButtonCode = 0;
    do {
        TrackViewCursor();
        // A result of -1 ends the loop before the button is looked at, and what has been collected
        // is then written.
        const i32 k = NearestOrderItem(items, count, CursorRec.x, CursorRec.y);
        found = k >= 0;
        if (!found) break;
        TOrderItem& item = items[std::size_t(k)];
        // Only a new target touches the band, which is removed with the old c before c takes the
        // new start.
        if (std::hypot(f64(item.start.x) - c.x, f64(item.start.y) - c.y) > 0.0) {
            HideMouseCursor();
            OrderBand(e, c);
            c = MakeRecord(10, item.start.x, item.start.y);
            OrderBand(e, c);
        }
        if (ButtonCode == 2) {
            HideMouseCursor();
            // Band and start mark are removed by drawing them again; the connecting line then goes
            // down in copy mode and stays. The first item placed has e.kind 0 and gets no line.
            OrderBand(e, c);
            OrderMark(item.start);
            if (e.kind != 0) {
                SetDrawMode(kRopCopy, kOrderLineColour);
                ViewMoveTo(e.x, e.y);
                ViewLineTo(c.x, c.y);
                CopyPenMode();
            }
            // Item k runs up to the record before the next item, so items needs one entry beyond
            // the last counted one. With items beginning at records 5 and 12, the range copied is
            // 5 to 11.
            CopyRecordRange(recs, item.first, items[std::size_t(k) + 1].first - 1, out);
            item.available = 0;
            // c still holds the item's start here, so the label lands there; the numbers begin at
            // 0.
            DrawLabelAt(std::to_string(number), kOrderLineColour, false, c.x, c.y);
            ++number;
            e = item.end;
            c = item.end;
            // Without the wait and the reset, one long press could place several items.
            WaitMouseRelease();
            ButtonCode = 0;
        }
    } while (ButtonCode != 4 && ActiveBackend());
    HideMouseCursor();
    OrderBand(e, c);
    // The layer is written once the order is complete; a run cut short
    // (the program told to end) leaves it as it was.
    if (found && ButtonCode == 4) CopyRemainingItems(recs, items, count, out);
    if (!found || ButtonCode == 4) {
        WriteRecordsAside(layer, 13, out.data(), i64(out.size()), false);
        CountCurrentLayerRecords();
    }
    RedrawScreen(2);
}

// The menu holds a pointer to lines, so the array has to outlive the returned value. Three of its
// eleven entries are filled, with messages 2706 to 2708.
TMenuList PathOrderMenu(i16 x, i16 y, std::array<ShortString<39>, 11>& lines) {
    for (int k = 0; k < 3; ++k) lines[std::size_t(k)] = OrderText(i16(kMsgOrderExplain + k));
    TMenuList m;
    InitMenuList(m);
    m.X = x;
    // Held at 0 near the top of the screen: y 100 gives 68, y 20 gives 0.
    m.Y = i16(std::max(y - 32, 0));
    m.Title = OrderText(kMsgOrderTitle);
    m.Captions[0] = OrderText(kMsgOrderSingle);
    m.Keywords[0] = "BahnSort";
    m.Captions[1] = OrderText(kMsgOrderGroups);
    m.Keywords[1] = "_SortWerkzeug";
    m.TextLines = lines.data();
    return m;
}

void PathOrderCommand() {
    std::array<ShortString<39>, 11> lines{};
    TMenuList m = PathOrderMenu(MouseX, MouseY, lines);
    RunMenuList(m);
    if (m.Result == 1) OrderByClicking(false);
    else if (m.Result == 2) OrderByClicking(true);
}

}  // namespace quor
