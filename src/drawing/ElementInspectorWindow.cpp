/*
 * Runs the inspector as one modal loop: ElementInspector loads the file's records, saves the
 * screen column it covers, then carries out keys until one ends the loop and the column is
 * restored. InspReadKey turns typed keys, bar buttons and mouse clicks into the same key codes, so
 * that each action exists once. All helpers share a TInspectorRun, whose browse position decides
 * what is listed, traced and edited. The row mark is drawn by XOR, so a step takes it off the old
 * row before moving and sets it on the new one afterwards. Edits go to the records in memory, the
 * view and the file.
 */
#include "drawing/ElementInspectorWindow.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "drawing/ElementInspector.h"
#include "drawing/NearestSearch.h"
#include "drawing/SelectionState.h"
#include "drawing/UndoStore.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/base/CamState.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "ui/Frames.h"
#include "ui/OwnButtons.h"
#include "ui/PointInput.h"
#include "ui/PromptStrip.h"
#include "ui/ScreenWindows.h"
#include "ui/TextFieldEditor.h"

namespace quor {

namespace {

constexpr i16 kInspTextColour = 274, kInspBackColour = 261, kInspBarColour = 260;
constexpr i16 kInspTraceColour = 13;
constexpr i16 kInspMarkColour = 12, kInspNeedleColour = 9;
constexpr i16 kInspMsgNoData = 42, kInspMsgPrompt = 482, kInspMsgHelpStart = 1648, kInspMsgPick = 32;
constexpr i16 kInspMsgOnlyOwnFiles = 1658, kInspMsgLineRefused = 6166;
// Bound for typed coordinates: a size of exactly 1000000 is refused already.
constexpr f32 kInspLimit = 1000000.0f;
constexpr u8 kInspEsc = 27;


}  // namespace

bool ReadPointEditLine(std::string_view line, TVectorRecord& r) {
    std::string head;
    // Only the first two characters are compared, in upper case, so "pe 1 2" is accepted. A line
    // shorter than two characters matches no label, which also keeps substr(2) below within the
    // line.
    for (std::size_t k = 0; k < line.size() && head.size() < 2; ++k) head += char(std::toupper(u8(line[k])));
    u8 kind = 0;
    i16 needed = 0;
    if (head == "PE") kind = 10, needed = 2;
    else if (head == "PA") kind = 11, needed = 2;
    else if (head == "P3") kind = 12, needed = 3;
    else return false;
    TParsedPoints pts{};
    i16 count = 0;
    ParseCoordinates(line.substr(2), pts, 0, count);
    if (count < needed) return false;
    // The parsed numbers come in pairs, so the third number of a P3 line is the x of the second
    // pair. PE and PA lines get the value 0.
    const f32 x = pts.p[0].x, y = pts.p[0].y, z = kind == 12 ? pts.p[1].x : 0.0f;
    for (const f32 v : {x, y, z})
        if (!std::isfinite(v) || std::fabs(v) >= kInspLimit) return false;
    // Written only after every check has passed, so a refused line leaves the record as it was.
    // The kind follows the label: typing PA over a PE line turns a draw into a move.
    r = MakeRecord(kind, x, y, z);
    return true;
}

namespace {

// The inspector's window: the list column, the button bar and the state of
// one run.
struct TInspectorRun {
    std::string file;
    i16 colour = 0;
    // The whole file in memory; the browse index counts into this list.
    std::vector<TVectorRecord> recs;
    TInspectorBrowse b;
    i32 left = 0;
    // Set when a record of kind 131 was found near the start of the file; the list is then
    // shorter, to leave room for the box.
    bool directionBox = false;
    // Whether this run has already saved the undo state.
    bool edited = false;
    // Length of the readout last written, so that a shorter one can blank out its rest.
    std::size_t lastReadout = 0;
    f32 needleX = 0, needleY = 0;
    // True while the current key came from a click on the bar; a step then leaves the mouse
    // pointer on the button.
    bool clickOnBar = false;
    u8 hoverKey = 0;
    TButtonRec cancel{}, buttons[7]{};
};

// Icons, keys and help messages are parallel tables: entry k of each belongs to button k. The keys
// have to be ones that the switch in ElementInspector handles.
const char* const kInspIcons[7] = {"TBZeileVor", "TBSeiteVor", "TBBisPosA", "TBBisEnde",
                                   "TBZeileZur", "MarkPos",    "TBPosEdit"};
const u8 kInspButtonKeys[7] = {' ', 'S', 'A', 'L', 'Z', 'M', 'E'};
const i16 kInspHelp[7] = {1649, 1654, 1650, 1652, 1655, 1653, 1651};

// Rows are 16 pixels high: the first list row, 8, starts at 128, just below the button bar, which
// ends at 126.
i32 InspRowY(i32 row) { return row * 16; }

void InspShowPrompt() { ShowInfoLine(-2, MessageText(kInspMsgPrompt, -kMessageTextLength), kInspBackColour, kInspTextColour); }

void InspHelpLine(TInspectorRun& w, const std::string& text) {
    FillGradientBar(w.left + 2, 67, ScreenWidth - 2, 73);
    GdiFillRect(w.left + 2, 100, ScreenWidth - 2, 122, ColorCodeToRgb(kInspBarColour));
    SetDrawColor(kInspTextColour);
    SetBkOpaque(false);
    TextOutSmall(w.left + 6, 104, text);
    CopyPenMode();
}

void InspDrawRow(TInspectorRun& w, i32 row, i32 record) {
    GdiFillRect(w.left, InspRowY(row) + 1, ScreenWidth, InspRowY(row) + 16, ColorCodeToRgb(kInspBackColour));
    // The background has been cleared by now, so a record number past the end leaves an empty row
    // at the end of the list.
    if (record < 0 || record >= i32(w.recs.size())) return;
    SetDrawColor(kInspTextColour);
    SetBkOpaque(false);
    TextOutSmall(w.left + 2, InspRowY(row) + 7 - 4, InspectorRowText(w.recs[std::size_t(record)]));
    CopyPenMode();
}

void InspMarkRow(TInspectorRun& w, i32 row) {
    // Drawn by XOR: a second call with the same row removes the mark. Calls therefore come in
    // pairs, and the browse row must not change between drawing a mark and erasing it.
    SetDrawMode(kRopXor, kInspMarkColour);
    GdiLine(w.left, InspRowY(row) + 4, ScreenWidth, InspRowY(row) + 4);
    GdiLine(w.left, InspRowY(row) + 18, ScreenWidth, InspRowY(row) + 18);
    CopyPenMode();
}

void InspListPage(TInspectorRun& w) {
    // Four pixels beyond the last row, because the lower mark line of a row lies 18 pixels below
    // its top and so reaches into the next row.
    const i32 bottom = InspRowY(w.b.LastRow() + 1) + 4;
    GdiFillRect(w.left, InspRowY(TInspectorBrowse::kFirstRow) + 1, ScreenWidth, bottom, ColorCodeToRgb(kInspBackColour));
    for (i32 k = 0; k < w.b.rows; ++k) InspDrawRow(w, TInspectorBrowse::kFirstRow + k, w.b.top + k);
}

void InspDirectionBox(TInspectorRun& w) {
    if (!w.directionBox) return;
    const i32 top = InspRowY(w.b.LastRow() + 1) + 6;
    DrawFieldBox(w.left + 2, top, ScreenWidth - 2, ScreenHeight - 2);
    const i32 cx = (w.left + ScreenWidth) / 2, cy = (top + ScreenHeight) / 2;
    SetDrawColor(kInspTextColour);
    GdiLine(cx - 13, cy, cx + 13, cy);
    GdiLine(cx, cy - 13, cx, cy + 13);
    GdiFrameRect(cx - 2, cy - 2, cx + 3, cy + 3);
    SetDrawColor(kInspNeedleColour);
    // A needle of 31 pixels at most, from the angles of the last record of kind 131 stepped onto:
    // the second angle moves it sideways, the first up. An angle of 90 degrees gives the full 31
    // pixels, an angle of 0 none.
    GdiLine(cx, cy, cx + i32(std::lround(31 * std::sin(double(w.needleY)))),
            cy - i32(std::lround(31 * std::sin(double(w.needleX)))));
    CopyPenMode();
}

void InspButtonBar(TInspectorRun& w) {
    GdiFillRect(w.left, 65, ScreenWidth, 126, ColorCodeToRgb(kInspBarColour));
    DrawRaisedFrame(w.left, 65, ScreenWidth, 126);
    w.cancel = ButtonRec(1, w.left + 6, 75, w.left + 26, 95);
    DrawIconButtonCentred("Abbruch", w.cancel, kInspBarColour, false);
    for (int k = 0; k < 7; ++k) {
        // Buttons stand 20 pixels apart, after a gap of 4 behind the cancel button: the first runs
        // from left + 30 to left + 50.
        const i32 x = w.left + 6 + 20 * (k + 1) + 4;
        w.buttons[k] = ButtonRec(1, x, 75, x + 20, 95);
        DrawIconButtonCentred(kInspIcons[k], w.buttons[k], kInspBarColour, false);
    }
    InspHelpLine(w, MessageText(kInspMsgHelpStart, -kMessageTextLength));
}

void InspReadout(TInspectorRun& w) {
    std::string t = DirectionReadout(w.recs, w.b.index);
    const std::size_t len = std::max(t.size(), w.lastReadout);
    // Padded with blanks to the length shown before, so that no old characters stay. After a
    // 35-character readout an empty one writes 35 blanks, and the remembered length then falls
    // back to 0.
    t.resize(len, ' ');
    w.lastReadout = t.find_last_not_of(' ') == std::string::npos ? 0 : t.size();
    ShowInfoLine(1, t, kInspBackColour, kInspTextColour);
}

bool InspPointInView(f32 x, f32 y, i16& sx, i16& sy) {
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    WorldToScreen(x, y, sx, sy);
    return sx > ViewLeft && sx < ViewRight && sy > ViewTop && sy < ViewBottom;
}

bool InspIsTraced(u8 kind) { return (kind >= 10 && kind <= 12) || kind == 27; }

// The current record drawn from the previous record's point.
void InspTrace(TInspectorRun& w, i32 at, i16 colour) {
    if (at < 0 || at >= i32(w.recs.size())) return;
    const TVectorRecord& r = w.recs[std::size_t(at)];
    if (!InspIsTraced(r.kind)) return;
    TVectorRecord pair[2] = {r, r};
    // The first record of the pair only sets the starting point. For record 0 that is the record's
    // own point, so no segment from elsewhere is drawn.
    pair[0].kind = 11;
    if (at > 0) pair[0] = w.recs[std::size_t(at - 1)], pair[0].kind = 11;
    if (at > 0 && colour != kInspTraceColour && w.recs[std::size_t(at - 1)].kind == 11) pair[1].kind = 11;
    DrawRecordArray(pair, 2, kRopCopy, colour);
}

void InspStepForward(TInspectorRun& w) {
    bool newPage = false;
    // Takes the mark off. If the step fails at the last record, the second call puts it back on
    // the same row.
    InspMarkRow(w, w.b.row);
    if (!w.b.Forward(newPage)) {
        InspMarkRow(w, w.b.row);
        return;
    }
    if (newPage) InspListPage(w);
    InspMarkRow(w, w.b.row);
    const TVectorRecord& r = w.recs[std::size_t(w.b.index)];
    InspTrace(w, w.b.index, kInspTraceColour);
    i16 sx = 0, sy = 0;
    // The pointer follows the traced point, but not after a click on the bar: it would leave the
    // button, and the next click would miss it.
    if (InspIsTraced(r.kind) && !w.clickOnBar && InspPointInView(r.x, r.y, sx, sy)) SetMousePos(sx, sy);
    if (r.kind == 131) {
        w.needleX = r.x;
        w.needleY = r.y;
        InspDirectionBox(w);
    }
}

void InspStepBack(TInspectorRun& w) {
    // Kept because Back changes the index, and it is the record being left that has to go back to
    // the file's colour.
    const i32 was = w.b.index;
    bool newPage = false;
    InspMarkRow(w, w.b.row);
    if (!w.b.Back(newPage)) {
        InspMarkRow(w, w.b.row);
        return;
    }
    InspTrace(w, was, w.colour);
    if (newPage) InspListPage(w);
    InspMarkRow(w, w.b.row);
}

void InspNewPage(TInspectorRun& w) {
    InspMarkRow(w, w.b.row);
    w.b.StartPage();
    InspListPage(w);
    InspMarkRow(w, w.b.row);
}

void InspPick(TInspectorRun& w) {
    TPointInput p{};
    InputPoint(MessageText(kInspMsgPick, -kMessageTextLength), p);
    InspShowPrompt();
    if (p.kind != 10) return;
    TQ2RRecord q = p;
    i32 k = 0;
    FindNearestInFile(w.file, q, k, 1);
    // A result of kind 0 means nothing was found; the index is checked too, as it steers the loops
    // below.
    if (q.kind == 0 || k < 0 || k >= i32(w.recs.size())) return;
    // Walks record by record instead of jumping, so that each segment on the way gets its trace
    // colour, or loses it when going back. A step that does not move ends the loop.
    while (w.b.index < k) {
        const i32 before = w.b.index;
        InspStepForward(w);
        if (w.b.index == before) break;
    }
    while (w.b.index > k) {
        const i32 before = w.b.index;
        InspStepBack(w);
        if (w.b.index == before) break;
    }
    InspNewPage(w);
}

bool InspMayEdit(const std::string& file) {
    // These are the two files that InspEdit puts into the undo state before its first change.
    return file == LayerTmpName(CurrentLayer) || file == kSelectionFile;
}

void InspEdit(TInspectorRun& w) {
    if (w.b.index < 0) return;
    TVectorRecord& r = w.recs[std::size_t(w.b.index)];
    if (r.kind < 10 || r.kind > 12) {
        InspShowPrompt();
        return;
    }
    if (!InspMayEdit(w.file)) {
        ShowInfo(MessageText(kInspMsgOnlyOwnFiles, -kMessageTextLength));
        InspShowPrompt();
        return;
    }
    ClearPromptArea();
    ShortStr text(PointEditText(r));
    TFieldResult res = 0;
    TVectorRecord edited = r;
    bool taken = false;
    for (;;) {
        do {
            EditTextField(1, 2, 40, 0, text, kInspBackColour, kInspTextColour, res);
            // Without a backend no key can arrive; the result 3 leaves the field, so the loop
            // cannot hang.
            if (!ActiveBackend()) res = 3;
        } while (res != 2 && res != 3 && res != 8);
        WaitMouseRelease();
        if (res == 3) break;
        taken = ReadPointEditLine(text.View(), edited);
        if (taken) break;
        // A known label whose numbers are missing, do not parse or lie out
        // of reach is refused with a box and the field stays for a new
        // entry; any other line is left.
        std::string head;
        for (std::size_t k = 0; k < text.View().size() && head.size() < 2; ++k)
            head += char(std::toupper(u8(text.View()[k])));
        if (head != "PE" && head != "PA" && head != "P3") break;
        ShowError(MessageText(kInspMsgLineRefused, -kMessageTextLength) + "\r\n" +
                  MessageText(i16(kInspMsgLineRefused + 1), -kMessageTextLength));
    }
    if (!taken) {
        InspShowPrompt();
        return;
    }
    if (!w.edited) {
        // Saved once, before the first change of the run, so the undo state holds the file as it
        // was before all edits made in this run.
        SaveUndoState(kUndoCurrentLayer | kUndoSelection);
        w.edited = true;
    }
    const i32 at = w.b.index;
    // A copy is needed: r refers to the record in the list and is overwritten before the new
    // segments are drawn.
    const TVectorRecord old = r;
    const bool hasPrev = at > 0, hasNext = at + 1 < i32(w.recs.size());
    // The old segments erased, the new ones drawn.
    if (hasPrev) {
        TVectorRecord seg[2] = {w.recs[std::size_t(at - 1)], old};
        seg[0].kind = 11;
        DrawRecordArray(seg, 2, kRopCopy, ViewBackColor);
    }
    if (hasNext) {
        TVectorRecord seg[2] = {old, w.recs[std::size_t(at + 1)]};
        seg[0].kind = 11;
        DrawRecordArray(seg, 2, kRopCopy, ViewBackColor);
    }
    r = edited;
    if (hasPrev) {
        TVectorRecord seg[2] = {w.recs[std::size_t(at - 1)], r};
        seg[0].kind = 11;
        DrawRecordArray(seg, 2, kRopCopy, kInspTraceColour);
    }
    if (hasNext) {
        TVectorRecord seg[2] = {r, w.recs[std::size_t(at + 1)]};
        seg[0].kind = 11;
        // The segment after the record gets the file's colour, as the browse has not reached the
        // next record yet; the one before it gets the trace colour.
        DrawRecordArray(seg, 2, kRopCopy, w.colour);
    }
    // The record written back at its place; bytes behind the last whole
    // record stay as they are.
    std::vector<u8> bytes;
    // Read again as bytes and checked to reach past the record: for index 3 and 13-byte records
    // the file needs at least 52 bytes, and the new record goes to offset 39.
    if (ReadWholeFile(w.file, 1, bytes) && bytes.size() >= std::size_t(at + 1) * sizeof(TVectorRecord)) {
        std::memcpy(bytes.data() + std::size_t(at) * sizeof(TVectorRecord), &r, sizeof r);
        WriteRecordsAside(w.file, 1, bytes.data(), i64(bytes.size()), false);
    }
    InspDrawRow(w, w.b.row, at);
    InspMarkRow(w, w.b.row);
    InspShowPrompt();
}

// One key of the browse loop: typed (upper case; cursor keys as their scan
// codes), a button of the bar, or a mouse click anywhere else.
u8 InspReadKey(TInspectorRun& w) {
    w.clickOnBar = false;
    for (;;) {
        // A closed backend, a quit signal or a redraw request ends the inspector just as Esc does.
        if (!ActiveBackend() || QuitSignalPending()) return kInspEsc;
        MouseButtonState();
        if (RedrawRequest) return kInspEsc;
        u8 hover = 0;
        i32 hoverAt = -1;
        if (PointInRect(w.cancel, MouseX, MouseY)) hover = kInspEsc;
        for (int k = 0; k < 7; ++k)
            if (PointInRect(w.buttons[k], MouseX, MouseY)) hover = kInspButtonKeys[k], hoverAt = k;
        // The help line is redrawn only when the pointer enters another button or leaves one, not
        // on each turn of the loop.
        if (hover != w.hoverKey) {
            w.hoverKey = hover;
            InspHelpLine(w, hoverAt >= 0 ? MessageText(kInspHelp[hoverAt], -kMessageTextLength)
                                         : MessageText(kInspMsgHelpStart, -kMessageTextLength));
        }
        if (KeyPressed()) {
            u8 c = ReadKey();
            // Cursor keys arrive as 0 followed by the scan code. Scan codes and letters share one
            // range from here on: Down is 0x50, which is also 'P', so both step forward.
            if (c == 0) c = ReadKey();
            return UpperKey(c);
        }
        if (ButtonCode != 0) {
            // Taken before the wait, which may change the global button state.
            const u8 code = ButtonCode;
            WaitMouseRelease();
            if (code == 2 && hover != 0) {
                w.clickOnBar = true;
                return hover;
            }
            // Away from the buttons, code 2 walks a page, code 1 steps one record and any other
            // button leaves.
            if (code == 2) return 'S';
            if (code == 1) return ' ';
            return kInspEsc;
        }
    }
}

}  // namespace

void ElementInspector(const std::string& file) {
    TInspectorRun w;
    w.file = InspectedFile(file, w.colour);
    if (w.file.empty() || !ReadWholeFile(w.file, w.recs) || w.recs.empty()) {
        ShowError(MessageText(kInspMsgNoData, -kMessageTextLength));
        return;
    }
    HideMouseCursor();
    const std::string sample = "PE 999.999 999.999 99.999";
    w.left = std::min<i32>(ViewRight + 1, ScreenWidth - TextWidthSmall(sample) - 6);
    // Only the first 5000 records are searched for kind 131; one that first appears later gets no
    // direction box.
    const std::size_t scanned = std::min<std::size_t>(w.recs.size(), 5000);
    const bool has131 = std::any_of(w.recs.begin(), w.recs.begin() + std::ptrdiff_t(scanned),
                                    [](const TVectorRecord& r) { return r.kind == 131; });
    // A screen 768 pixels high has 48 rows. With the box 43 remain, of which 35 are list rows; the
    // box then starts at 694.
    i32 rows = ScreenHeight / 16;
    if (has131 && rows > 10) rows -= 5, w.directionBox = true;
    w.b.count = i32(w.recs.size());
    w.b.rows = std::max<i32>(1, rows - TInspectorBrowse::kFirstRow);
    u32 saved = 0;
    // Has to come before anything is drawn in the column, since RestoreWindowArea brings back what
    // is saved here.
    SaveWindowArea(i16(w.left), ScreenWidth, 32, saved, i16((ScreenHeight - 32) / 16 + 1));
    InspShowPrompt();
    InspButtonBar(w);
    InspListPage(w);
    InspDirectionBox(w);
    // No record is current yet, so this marks row 7, above the list. It is needed all the same:
    // the first step begins by erasing the mark, and without one it would draw it instead.
    InspMarkRow(w, w.b.row);
    // The loop starts with a step forward, so that the first record is current before a key is
    // read.
    u8 key = ' ';
    for (;;) {
        switch (key) {
            case ' ':
            case 0x50: InspStepForward(w); break;
            case 'S':
            case 0x51: {
                // At least one step, then on to the last row of the page. Pressed on the last row,
                // it opens the next page and walks to its end, so no record goes untraced.
                do InspStepForward(w);
                while (w.b.row < w.b.LastRow() && w.b.index + 1 < w.b.count);
                break;
            }
            case 'A': {
                // One step first, to get off a move on which the last search stopped; then on to
                // the next record of kind 11 or 27, or to the end of the file.
                InspStepForward(w);
                while (w.b.index + 1 < w.b.count && w.recs[std::size_t(w.b.index)].kind != 11 &&
                       w.recs[std::size_t(w.b.index)].kind != 27)
                    InspStepForward(w);
                InspNewPage(w);
                break;
            }
            case 'L':
            case 0x4F: {
                while (w.b.index + 1 < w.b.count) InspStepForward(w);
                InspNewPage(w);
                break;
            }
            case 'Z':
            case 0x48:
            case 0x49: InspStepBack(w); break;
            case 'M': InspPick(w); break;  // also Right (0x4D)
            case 'E': InspEdit(w); break;
            default: break;
        }
        InspReadout(w);
        key = InspReadKey(w);
        if (key == kInspEsc) break;
    }
    RestoreWindowArea(i16(w.left), 32, saved);
    ClearPromptArea();
    WaitMouseRelease();
}

void ElementInspectorCommand() { ElementInspector(""); }

}  // namespace quor
