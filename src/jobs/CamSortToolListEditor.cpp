/*
 * Edits the order, on/off state, tools and stations of the tool list in its own window. The editor
 * state keeps a copy of the entries in fixed places and separate lines that point to them by
 * index, so cutting, pasting and sorting move lines while the indices stay valid. Cut lines wait
 * in the clipboard and return to the list before a sort, a station or text edit, or the close.
 * ReorderFromLines turns the line order into numbered entries, and TakeOrderedList carries a
 * changed entry list back. The command around the mouse loop stores the list only after OK.
 */
#include "jobs/CamSortToolListEditor.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/screen/Sounds.h"
#include "foundation/settings/ToolDefaults.h"
#include "foundation/settings/ToolRecord.h"
#include "foundation/view/ViewCursor.h"
#include "jobs/CamSortFiles.h"
#include "jobs/CamSortToolListCommands.h"
#include "jobs/CamSortWorkspace.h"
#include "platform/Backend.h"
#include "shell/CamSortData.h"
#include "shell/HelpWindow.h"
#include "toolpath/ToolDialog.h"
#include "toolpath/ToolTable.h"
#include "ui/OwnButtons.h"
#include "ui/ScreenWindows.h"

namespace quor {

namespace {

constexpr i16 kTleWidth = 480, kTleHeight = 368, kTleListTop = 48, kTleRowHeight = 16;
constexpr i16 kTleOffColour = 7, kTleOnColour = 1;
constexpr i32 kTlePause = 700;
constexpr int kTleToolsMax = 200;
constexpr i16 kTleMsgTooManyTools = 3725;
constexpr u8 kTleArrowCursor = 4;  // the arrow, not the view's cross

std::string TleText(i16 n) { return MessageText(n, -kMessageTextLength); }

// A single clicked line has selEnd -1, so a range needs two different lines. SortEditorLines uses
// this to choose between sorting the range and sorting the whole list.
bool TleHasRange(const TToolListEditorState& s) { return s.selStart >= 0 && s.selEnd >= 0 && s.selEnd != s.selStart; }

// The selected lines as [first, last]; false without a selection.
bool TleSelection(const TToolListEditorState& s, int& first, int& last) {
    // On false, first and last keep the caller's values; DrawEditorLines relies on that with its
    // preset -1. An end beyond the last line is pulled back to it.
    const int n = int(s.lines.size());
    if (s.selStart < 0 || s.selStart >= n) return false;
    first = s.selStart;
    last = s.selEnd >= 0 ? std::min(s.selEnd, n - 1) : s.selStart;
    if (last < first) std::swap(first, last);
    return true;
}

void TleClearSelection(TToolListEditorState& s) { s.selStart = s.selEnd = -1; }

}  // namespace

std::string FormatEditorLine(const TToolListEntry& e, i32 sequence) {
    char head[32];
    // The sign of the object number is the off switch and is left out here, and three digits are
    // kept: object -1234 shows as 234.
    std::snprintf(head, sizeof head, "%3d %3d ", int(sequence), std::abs(int(e.objectNumber)) % 1000);
    // Cut or padded to exactly 20 characters so that the number columns after it line up.
    std::string name = e.tool.Nam.Str().substr(0, 20);
    name.resize(20, ' ');
    char tail[64];
    std::snprintf(tail, sizeof tail, " %6.3f %6.3f %6.3f %6.3f", double(e.tool.FrS), double(e.tool.FWi),
                  double(e.tool.FrK), double(e.tool.FEt));
    return std::string(head) + name + tail;
}

TToolListEditorState OpenEditorState(const TToolList& entries) {
    TToolListEditorState s;
    s.entries = entries;
    // At the start line k points to entry k. From here on the entries keep their places and the
    // lines change theirs.
    for (std::size_t k = 0; k < entries.size(); ++k) s.lines.push_back(TEditorLine{i32(k), std::string()});
    FillEditorLines(s);
    return s;
}

void FillEditorLines(TToolListEditorState& s) {
    const i32 n = i32(s.entries.size());
    for (std::size_t k = 0; k < s.lines.size(); ++k) {
        TEditorLine& l = s.lines[k];
        // The number shown is the line's position, not the entry's stored sequence, so this has to
        // run again after each change of the order. A line whose index lies outside the entries
        // keeps its old text.
        if (l.entry >= 0 && l.entry < n) l.text = FormatEditorLine(s.entries[std::size_t(l.entry)], i32(k + 1));
    }
}

TToolList ReorderFromLines(const std::vector<TEditorLine>& lines, const TToolList& entries) {
    TToolList out;
    std::vector<u8> taken(entries.size(), 0);
    auto take = [&](std::size_t id) {
        taken[id] = 1;
        out.push_back(entries[id]);
        out.back().sequence = i32(out.size());
    };
    for (const TEditorLine& l : lines)
        if (l.entry >= 0 && std::size_t(l.entry) < entries.size() && !taken[std::size_t(l.entry)])
            take(std::size_t(l.entry));
    for (std::size_t id = 0; id < entries.size(); ++id)
        if (!taken[id]) take(id);
    return out;
}

void SelectLineAt(TToolListEditorState& s, int row, bool shift) {
    // The row counts from the top of the visible part; the scroll position makes it a line of the
    // whole list. A click below the last line leaves the selection as it is.
    const int line = row + s.scroll;
    if (row < 0 || row >= kEditorRows || line >= int(s.lines.size())) return;
    if (s.selStart < 0 || !shift) {
        s.selStart = line;
        s.selEnd = -1;
        return;
    }
    s.selEnd = line;
    if (s.selEnd < s.selStart) std::swap(s.selStart, s.selEnd);
}

void CutLines(TToolListEditorState& s) {
    int first = 0, last = 0;
    if (!TleSelection(s, first, last)) return;
    // Appended, not replaced: several cuts collect in the clipboard in the order they were made,
    // and one paste inserts them together.
    s.clipboard.insert(s.clipboard.end(), s.lines.begin() + first, s.lines.begin() + last + 1);
    s.lines.erase(s.lines.begin() + first, s.lines.begin() + last + 1);
    TleClearSelection(s);
    // The list has become shorter, so the scroll position may now lie past the last full page.
    s.scroll = std::clamp(s.scroll, 0, std::max(0, int(s.lines.size()) - kEditorRows));
}

void PasteLines(TToolListEditorState& s) {
    if (s.clipboard.empty()) return;
    // Inserts before the selected line, or at the end when nothing is selected or the selection
    // lies past the last line.
    const int at = s.selStart >= 0 && s.selStart < int(s.lines.size()) ? s.selStart : int(s.lines.size());
    s.lines.insert(s.lines.begin() + at, s.clipboard.begin(), s.clipboard.end());
    // Emptied because a line belongs either to the list or to the clipboard; a second paste would
    // put the same entry in twice.
    s.clipboard.clear();
    TleClearSelection(s);
    FillEditorLines(s);
}

void MoveLinesTo(TToolListEditorState& s, int target) {
    const int old = s.selStart;
    // Lines already in the clipboard would be moved along with the selection, so the move is
    // refused while it holds any.
    if (old < 0 || !s.clipboard.empty()) return;
    CutLines(s);
    // The target counts in the list after the cut. Moving B out of A B C D E to target 3 leaves A
    // C D E and gives A C D B E. A negative target puts the lines back at their old start.
    s.selStart = std::min(target < 0 ? old : target, int(s.lines.size()));
    s.selEnd = -1;
    PasteLines(s);
}

void ToggleOff(TToolListEditorState& s) {
    int first = 0, last = 0;
    if (!TleSelection(s, first, last)) return;
    const auto& lead = s.lines[std::size_t(first)];
    // The first selected line decides for the whole range, so a mixed range ends up in one state.
    // Objects 4, -7, 9 become -4, -7, -9, and the same range toggled again becomes 4, 7, 9.
    const bool on = lead.entry >= 0 && std::size_t(lead.entry) < s.entries.size() &&
                    s.entries[std::size_t(lead.entry)].objectNumber < 0;
    for (int k = first; k <= last; ++k) {
        const i32 id = s.lines[std::size_t(k)].entry;
        if (id < 0 || std::size_t(id) >= s.entries.size()) continue;
        i32& number = s.entries[std::size_t(id)].objectNumber;
        number = on ? std::abs(number) : -std::abs(number);
    }
    TleClearSelection(s);
    FillEditorLines(s);
}

// Puts cut lines at the end of the list, not at their old place. True tells the caller that
// something came back, so that it can inform the user.
bool PutBackClipboard(TToolListEditorState& s) {
    if (s.clipboard.empty()) return false;
    s.lines.insert(s.lines.end(), s.clipboard.begin(), s.clipboard.end());
    s.clipboard.clear();
    s.putBack = true;
    FillEditorLines(s);
    return true;
}

// Takes over an entry list that was sorted or edited outside the state. Blocks are matched by
// headerIndex, and the changed entry is stored in its old place so that line indices stay valid.
// Lines still in the clipboard are not looked at, so callers put them back first.
void TakeOrderedList(TToolListEditorState& s, const TToolList& ordered) {
    std::vector<TEditorLine> lines;
    std::vector<u8> named(s.entries.size(), 0);
    for (const TToolListEntry& e : ordered)
        for (std::size_t id = 0; id < s.entries.size(); ++id) {
            // The flag lets an entry be matched once, so two entries with the same headerIndex
            // still get a line each.
            if (named[id] || s.entries[id].headerIndex != e.headerIndex) continue;
            s.entries[id] = e;
            named[id] = 1;
            lines.push_back(TEditorLine{i32(id), std::string()});
            break;
        }
    // Lines the list no longer names keep their place at the end.
    for (const TEditorLine& l : s.lines)
        if (l.entry >= 0 && std::size_t(l.entry) < named.size() && !named[std::size_t(l.entry)]) {
            named[std::size_t(l.entry)] = 1;
            lines.push_back(l);
        }
    s.lines = lines;
    FillEditorLines(s);
}

// Sorts the whole list, or only the selected range when it spans several lines. The sorter gets
// copies of the entries and may change their values as well as their order; both are carried back
// by headerIndex.
void SortEditorLines(TToolListEditorState& s, const std::function<void(TToolList&)>& sorter) {
    if (!TleHasRange(s)) {
        PutBackClipboard(s);
        TleClearSelection(s);
        TToolList ordered = ReorderFromLines(s.lines, s.entries);
        sorter(ordered);
        TakeOrderedList(s, ordered);
        return;
    }
    // Remembered before CutLines clears the selection; the sorted lines go back in at this
    // position.
    const int start = std::min(s.selStart, s.selEnd);
    // Has to come before the cut, or older clipboard lines would be sorted into the range. They
    // are added at the end of the list, so the selected positions do not shift.
    PutBackClipboard(s);
    CutLines(s);
    std::vector<TEditorLine> cut;
    // Leaves the clipboard empty, to be refilled in sorted order and returned through PasteLines.
    cut.swap(s.clipboard);
    TToolList part;
    for (const TEditorLine& l : cut)
        if (l.entry >= 0 && std::size_t(l.entry) < s.entries.size()) part.push_back(s.entries[std::size_t(l.entry)]);
    sorter(part);
    // The clipboard again in the sorted order (by the blocks' headers).
    std::vector<u8> used(cut.size(), 0);
    for (const TToolListEntry& e : part)
        for (std::size_t k = 0; k < cut.size(); ++k) {
            if (used[k] || s.entries[std::size_t(cut[k].entry)].headerIndex != e.headerIndex) continue;
            used[k] = 1;
            s.entries[std::size_t(cut[k].entry)] = e;
            s.clipboard.push_back(cut[k]);
            break;
        }
    // Lines whose entry the sorter did not return follow the sorted ones instead of disappearing.
    for (std::size_t k = 0; k < cut.size(); ++k)
        if (!used[k]) s.clipboard.push_back(cut[k]);
    s.selStart = start;
    s.selEnd = -1;
    PasteLines(s);
}

TToolList CloseEditorState(TToolListEditorState& s) {
    // ReorderFromLines does not see the clipboard and would append its entries in their old order;
    // put back first, they come in the order they were cut.
    PutBackClipboard(s);
    return ReorderFromLines(s.lines, s.entries);
}

namespace {

// The window: an own screen window with the list, its scroll arrows and
// twelve buttons in three columns.
struct TTleWindow {
    TScreenWindow w;
    TToolListEditorLayout lay;
    std::array<TButtonRec, 4> arrows{};  // one line up, ten up, ten down, one down
};

// The values index both the button rectangles of the layout and the faces in TleDrawButtons,
// counted down the columns with four to a column. A change of order has to be made in all three
// places.
enum TTleButton { kTleCut = 0, kTlePaste, kTleSwitch, kTleTools, kTleSort, kTleStations, kTleTextEdit, kTleDots1,
                  kTleHelp, kTleOk, kTleCancel, kTleDots2 };

void TleLayout(TTleWindow& t) {
    t.lay = ToolListEditorLayout();
    t.w.left = t.lay.window.left;
    t.w.right = t.lay.window.right;
    t.w.top = t.lay.window.top;
    t.w.bottom = t.lay.window.bottom;
    t.w.rows = RowsForHeight(kTleHeight);
}

void DrawEditorLines(TTleWindow& t, const TToolListEditorState& s) {
    HideMouseCursor();
    DrawButton("", "", t.lay.list, kWhite, kBlack, 1);
    int first = -1, last = -1;
    TleSelection(s, first, last);
    for (int r = 0; r < kEditorRows; ++r) {
        const int k = s.scroll + r;
        // The window's top is a multiple of 16 and the list text starts 48 below it, so the
        // division into text rows leaves no remainder: top 32 puts the first line at y 80, row 5.
        const i32 y = t.lay.list.top + 1 + r * kTleRowHeight;
        if (k >= int(s.lines.size())) continue;
        const TEditorLine& l = s.lines[std::size_t(k)];
        const bool off = l.entry >= 0 && std::size_t(l.entry) < s.entries.size() &&
                         s.entries[std::size_t(l.entry)].objectNumber < 0;
        std::string text = l.text;
        // Brought to the full width so that the mark colour covers the whole line and not just its
        // text.
        text.resize(std::size_t(kEditorLineWidth), ' ');
        const bool marked = first >= 0 && k >= first && k <= last;
        CellText(t.lay.window.left / 8 + 1, y / kTleRowHeight, text, marked ? kMarkColour : kWhite,
                 off ? kTleOffColour : kTleOnColour, false);
    }
    DrawScrollArrows(t.lay.window.right - 3, t.lay.list.top, t.lay.list.bottom, 14, t.arrows[0], t.arrows[1],
                     t.arrows[2], t.arrows[3]);
}

// Button captions and states by the selection, clipboard and moving mode.
void TleDrawButtons(TTleWindow& t, const TToolListEditorState& s) {
    const bool sel = s.selStart >= 0;
    int first = 0, last = 0;
    const bool leadOff = TleSelection(s, first, last) && s.lines[std::size_t(first)].entry >= 0 &&
                         s.entries[std::size_t(s.lines[std::size_t(first)].entry)].objectNumber < 0;
    struct TTleFace { std::string caption; const char* icon; bool active; };
    // The same button moves or pastes: with a selection and an empty clipboard it starts a move,
    // otherwise it pastes. The mouse loop makes the same choice, so the two conditions must stay
    // alike.
    const bool pasteMove = sel && s.clipboard.empty();
    const std::array<TTleFace, 12> faces = {{
        {TleText(kMsgEditorCut), "Ausschneiden", sel},
        {TleText(pasteMove ? kMsgEditorMove : kMsgEditorPaste), "Einfuegen", sel || !s.clipboard.empty()},
        {TleText(leadOff ? kMsgEditorSwitchOn : kMsgEditorSwitchOff), "LOESCHEN", sel},
        {TleText(kMsgEditorTools), "Werkzeug", sel},
        {TleText(TleHasRange(s) ? kMsgEditorSortRange : kMsgEditorSortAll), "Werkzeug", true},
        {TleText(kMsgEditorStations), "Werkzeug", true},
        {TleText(kMsgEditorText), "TEXEDIT", true},
        {"...", "", false},
        {TleText(kMsgEditorHelp), "HILFE_W", true},
        {"OK", "OK", true},
        {TleText(kMsgEditorCancel), "Abbruch", true},
        {"...", "", false},
    }};
    HideMouseCursor();
    for (std::size_t k = 0; k < faces.size(); ++k) {
        const bool active = faces[k].active && (!s.moving || k == kTleOk || k == kTleCancel) && !s.moving;
        DrawButton(faces[k].caption, faces[k].icon, t.lay.buttons[k], 0, active ? kBlack : kGrey, 0);
    }
}

void TleDrawWindow(TTleWindow& t, const TToolListEditorState& s) {
    HideMouseCursor();
    DrawScreenWindowFrame(t.w, TleText(kMsgEditorTitle) + " #1 .. " + std::to_string(s.entries.size()));
    DrawTextButton("OK", t.lay.okTitle, 0, kBlack, false);
    DrawTextButton(TleText(kMsgEditorCancel), t.lay.cancelTitle, 0, kBlack, false);
    const i16 l = t.w.left;
    CellText((l + 40) / 8, (t.w.top + 32) / kTleRowHeight, "Obj", kFace, kBlack, false);
    DrawEditorLines(t, s);
    TleDrawButtons(t, s);
}

void TleScroll(TToolListEditorState& s, int by) {
    // A list shorter than the window gives 0 here and cannot be scrolled.
    const int most = std::max(0, int(s.lines.size()) - kEditorRows);
    s.scroll = std::clamp(s.scroll + by, 0, most);
}

// The tools of the selected lines in the tool dialog (at most 200).
void EditLineTools(TToolListEditorState& s) {
    int first = 0, last = 0;
    if (!TleSelection(s, first, last)) return;
    // One slot per selected line, not per distinct tool, so equal tools can be given different
    // values.
    std::vector<i32> ids;
    for (int k = first; k <= last; ++k) {
        const i32 id = s.lines[std::size_t(k)].entry;
        if (id >= 0 && std::size_t(id) < s.entries.size()) ids.push_back(id);
    }
    if (int(ids.size()) > kTleToolsMax) {
        ShowInfo(TleText(kTleMsgTooManyTools) + " " + std::to_string(ids.size()) + " > " + std::to_string(kTleToolsMax));
        return;
    }
    TToolTable table{};
    for (int k = 0; k < kToolSlots; ++k) InitToolRecord(table.slots[k], kTleOffColour);
    for (std::size_t k = 0; k < ids.size(); ++k) {
        const TToolListEntry& e = s.entries[std::size_t(ids[k])];
        table.slots[k] = e.tool;
        // Pass depth and plunge angle are kept beside the tool in the entry. They travel through
        // the dialog in the slot's own fields and are copied back after OK.
        table.slots[k].Smx = e.passDepth;
        table.slots[k].Etw = e.plungeAngle;
    }
    i16 index = 0;
    if (ChooseToolFrom(TleText(1509), table, index, int(ids.size()) - 1, 0)) {
        for (std::size_t k = 0; k < ids.size(); ++k) {
            TToolListEntry& e = s.entries[std::size_t(ids[k])];
            // The whole tool record is taken over, unlike in the station dialog, because slot k
            // belongs to exactly one entry.
            e.tool = table.slots[k];
            e.passDepth = table.slots[k].Smx;
            e.plungeAngle = table.slots[k].Etw;
        }
    }
    TleClearSelection(s);
    FillEditorLines(s);
}

void TleInfoPutBack(TToolListEditorState& s) {
    if (PutBackClipboard(s)) ShowInfo(TleText(kMsgEditorPutBack1) + " " + TleText(kMsgEditorPutBack2));
}

}  // namespace

TToolListEditorLayout ToolListEditorLayout() {
    TToolListEditorLayout t;
    // Placed at the right edge on the grid of 8 by 16 pixel cells that CellText needs; 480 pixels
    // are 60 cells. ScreenWidth 1024 gives 8 * (128 - 60) = 544, and ViewTop 50 gives top 48.
    const i16 left = i16(8 * std::max(0, ScreenWidth / 8 - 60)), top = i16(ViewTop / 16 * 16);
    t.window = ButtonRec(1, left, top, left + kTleWidth - 1, top + kTleHeight - 1);
    // 56 character cells from left + 8, the scroll arrows at the right.
    t.list = ButtonRec(1, left + 5, top + kTleListTop - 1, left + 8 + 8 * kEditorLineWidth + 2,
                       top + kTleListTop + 10 * kTleRowHeight);
    t.okTitle = ButtonRec(1, left + kTleWidth - 88, top + 4, left + kTleWidth - 50, top + 20);
    t.cancelTitle = ButtonRec(1, left + kTleWidth - 46, top + 4, left + kTleWidth - 6, top + 20);
    const i16 xs[3] = {8, 165, 322}, ys[4] = {230, 262, 294, 326};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 4; ++r)
            t.buttons[std::size_t(c * 4 + r)] =
                ButtonRec(1, left + xs[c], top + ys[r], left + xs[c] + 148, top + ys[r] + 27);
    return t;
}

void ToolListEditor(TToolList& entries, i16& result) {
    const TToolList backup = entries;
    TToolListEditorState s = OpenEditorState(entries);
    result = 0;
    TTleWindow t;
    TleLayout(t);
    HideMouseCursor();
    OpenScreenWindow(t.w);
    TleDrawWindow(t, s);
    const u8 savedCursor = CursorMode;
    CursorMode = kTleArrowCursor;
    // Waits out the click that opened the editor, which could otherwise act on the new window at
    // once.
    WaitMouseRelease();
    int moveOrigin = -1;
    while (result == 0) {
        TrackViewCursor();
        // Without a backend no more input can come, so the loop ends as a cancel and the entries
        // are not changed.
        if (!ActiveBackend()) {
            result = 3;
            break;
        }
        if (WheelDelta != 0) {
            TleScroll(s, WheelDelta > 0 ? -1 : 1);
            WheelDelta = 0;
            DrawEditorLines(t, s);
        }
        if (RedrawRequest) {
            RedrawRequest = 0;
            TleDrawWindow(t, s);
        }
        if (s.moving && ButtonCode == 4) {
            // A right click puts the lines back where they were.
            s.moving = false;
            // The cut removed the lines from moveOrigin on, so inserting there restores the old
            // order. A move starts with an empty clipboard, so nothing else is inserted with them.
            s.selStart = moveOrigin;
            s.selEnd = -1;
            PasteLines(s);
            TleDrawWindow(t, s);
            WaitMouseRelease();
            continue;
        }
        if (ButtonCode != 2) continue;
        const i16 x = MouseX, y = MouseY;
        auto hit = [&](const TButtonRec& r) { return PointInRect(r, x, y); };
        // During a move the twelve buttons do not react. The list, the scroll arrows and the OK
        // and Cancel in the title still do, so the target can be scrolled into view.
        auto hitButton = [&](int k) { return !s.moving && hit(t.lay.buttons[std::size_t(k)]); };
        const int listTop = t.lay.list.top + 1;
        int arrow = -1;
        for (int k = 0; k < 4; ++k)
            if (hit(t.arrows[std::size_t(k)])) arrow = k;
        if (arrow >= 0) {
            const int by[4] = {-1, -kEditorRows, kEditorRows, 1};
            TleScroll(s, by[arrow]);
        } else if (hit(t.lay.list)) {
            const int row = (y - listTop) / kTleRowHeight;
            if (s.moving) {
                // A click below the last line is a valid target here and appends the moved lines.
                const int target = std::min(row + s.scroll, int(s.lines.size()));
                s.moving = false;
                Delay(kTlePause);
                s.selStart = target;
                s.selEnd = -1;
                PasteLines(s);
            } else {
                SelectLineAt(s, row, !IsShiftUp());
            }
        } else if (hit(t.lay.okTitle) || hitButton(kTleOk)) {
            Delay(kTlePause);
            result = 2;
        } else if (hit(t.lay.cancelTitle) || hitButton(kTleCancel)) {
            BeepKind(1);
            Delay(kTlePause);
            result = 3;
        } else if (hitButton(kTleCut)) {
            CutLines(s);
            Delay(kTlePause);
        } else if (hitButton(kTlePaste)) {
            if (s.selStart < 0 || !s.clipboard.empty()) {
                PasteLines(s);
            } else {
                // Saved before CutLines clears the selection; the right click needs it to undo the
                // move.
                moveOrigin = s.selStart;
                s.moving = true;
                CutLines(s);
            }
            Delay(kTlePause);
        } else if (hitButton(kTleSwitch)) {
            ToggleOff(s);
            Delay(kTlePause);
        } else if (hitButton(kTleTools)) {
            EditLineTools(s);
        } else if (hitButton(kTleSort)) {
            // Done here so that the user is told; SortEditorLines then finds the clipboard empty.
            // The selection is kept because it decides what is sorted.
            if (PutBackClipboard(s)) ShowInfo(TleText(kMsgEditorPutBack1) + " " + TleText(kMsgEditorPutBack2));
            SortEditorLines(s, [](TToolList& l) { SortToolListMenu(l); });
        } else if (hitButton(kTleStations)) {
            TleInfoPutBack(s);
            // The station menu works on the complete list, so a selected range has no meaning for
            // it.
            TleClearSelection(s);
            TToolList ordered = ReorderFromLines(s.lines, s.entries);
            i16 r = 3;
            StationMenu(ordered, r);
            TakeOrderedList(s, ordered);
        } else if (hitButton(kTleTextEdit)) {
            TleInfoPutBack(s);
            TleClearSelection(s);
            TToolList ordered = ReorderFromLines(s.lines, s.entries);
            EditToolListText(ordered);
            // A refused text leaves the ordered list unchanged, and the lines then come back in
            // the order they had.
            TakeOrderedList(s, ordered);
            RedrawCamSort();
        } else if (hitButton(kTleHelp)) {
            ShowHelpEntry(3415);
        }
        TleDrawWindow(t, s);
        // One press acts once; without the wait the loop would take the held button as the next
        // click.
        WaitMouseRelease();
    }
    CursorMode = savedCursor;
    if (!s.clipboard.empty()) TleInfoPutBack(s);
    if (result == 3) {
        entries = backup;
    } else {
        entries = CloseEditorState(s);
        // Asked after OK only. The station menu changes the entries directly, and the result stays
        // 2 whatever is chosen, so the list is stored in either case.
        if (!StationsConsistent(entries)) {
            const std::string q = TleText(3696) + "\r\n" + TleText(3697) + "\r\n" + TleText(3698) + "\r\n" +
                                  TleText(3699) + "\r\n" + TleText(3700);
            if (AskQuestion(q)) {
                i16 r = 3;
                StationMenu(entries, r);
            }
        }
    }
    HideMouseCursor();
    CloseScreenWindow(t.w);
    WaitMouseRelease();
}

void ToolListEditorCommand() {
    if (!CamSortFileHasObjects(kCamSortFile)) {
        ShowErrorNumber(42);
        return;
    }
    TToolList entries;
    if (!ReadToolList(kCamSortFile, entries)) return;
    // The editor shows the entries in list order, so they are first brought into sequence order
    // and numbered without gaps.
    NumberToolList(entries);
    i16 result = 3;
    ToolListEditor(entries, result);
    if (result == 2) WriteToolListBack(kCamSortFile, entries);
    RedrawCamSortLayers();
}

}  // namespace quor
