/*
 * Shows the files of a folder as pages of twelve preview cells and returns the full name of the
 * chosen one; apart from that it opens and closes a small window listing the PROJECT folder.
 * FileListDialog collects and sorts the names, then RunList handles the mouse until the result in
 * the shared ListState is set. DrawPage also fills in the button rectangles, so it has to run
 * before a click is tested. The project window hangs on one global pointer, through which its
 * paint callback, having no parameters, finds it.
 */
#include "ui/FileListDialog.h"

#include <algorithm>

#include "fonts/ByteFile.h"
#include "foundation/base/DisplayText.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/ViewCursor.h"
#include "platform/Backend.h"
#include "ui/FilePreviews.h"
#include "ui/Frames.h"
#include "ui/MenuLists.h"
#include "ui/OwnButtons.h"
#include "ui/PromptStrip.h"
#include "ui/ScreenWindows.h"

namespace quor {

namespace {

// Owned here. Null means that no project list is open, and the show, paint and close functions all
// test for it.
TScreenWindow* ProjectList = nullptr;

constexpr i16 kMsgNameTooLong = 7400;

// Windows-1252 letters with accents and umlauts to their base letter.
char FoldLetter(unsigned char c) {
    // kFrom and kTo run in step: the letter at position i of one is replaced by position i of the
    // other, so both must keep the same length.
    static const char* const kFrom =
        "\xC0\xC1\xC2\xC3\xC4\xC5\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF\xD1\xD2\xD3\xD4\xD5\xD6\xD8\xD9\xDA\xDB\xDC\xDD"
        "\xE0\xE1\xE2\xE3\xE4\xE5\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF\xF1\xF2\xF3\xF4\xF5\xF6\xF8\xF9\xFA\xFB\xFC\xFD"
        "\xFF\x8A\x8E\x9A\x9E\x9F";
    static const char* const kTo = "AAAAAACEEEEIIIINOOOOOOUUUUY" "AAAAAACEEEEIIIINOOOOOOUUUUY" "YSZSZY";
    for (int i = 0; kFrom[i]; ++i)
        if (static_cast<unsigned char>(kFrom[i]) == c) return kTo[i];
    return char(c);
}

struct ListState {
    std::string folder, patterns;
    std::vector<std::string> names;
    // first and selected are entry numbers counted from 1 over the whole list, not cell numbers;
    // selected 0 means none. result is 0 while the dialog runs, 1 after OK and 3 after cancelling.
    int first = 1, selected = 0, result = 0;
    TScreenWindow window;
    std::array<TButtonRec, 12> cells{};
    TButtonRec arrows[4]{}, ok{}, cancel{};
};

int FileListCount(const ListState& s) { return int(s.names.size()); }

void DrawName(const ListState& s, int cell, i16 colour) {
    const int entry = s.first + cell;
    if (entry > FileListCount(s)) return;
    std::string t = s.names[std::size_t(entry - 1)];
    // The cut to 35 characters bounds the measuring loop below, which then shortens the name to
    // the 180 pixels of a cell.
    if (t.size() > 35) t.resize(35);
    while (!t.empty() && TextWidthSmallSized(t, 4, 12) > 180) t.pop_back();
    const TButtonRec& b = s.cells[std::size_t(cell)];
    // Wipes the strip under the cell first, so a name can be drawn again in another colour: 1
    // plain, 12 selected.
    GdiFillRect(b.left + 1, b.bottom + 2, b.right, b.bottom + 13, ColorCodeToRgb(260));
    SetBkOpaque(false);
    SetDrawColor(colour);
    TextOutSmallSized(b.left, b.bottom + 4, t, 4, 12);
}

void DrawPage(ListState& s) {
    const u8 kind = ViewKind;
    ViewKind = 254;
    TScreenWindow& w = s.window;
    DrawPlainButton(w.left, w.top, w.right,
                    MessageText(kMsgLibraryCaption, -20) + " [" + DisplayPath(s.folder) + "] " + s.patterns, w.bottom);
    // The four arrow rectangles, like ok and cancel below, are what RunList tests clicks against.
    DrawScrollArrows(w.right - 8, w.top + 32, w.top + 448, 17, s.arrows[0], s.arrows[1], s.arrows[2], s.arrows[3]);
    s.ok = ButtonRec(1, w.right - 224, w.top + 464, w.right - 224 + 92, w.top + 464 + 28);
    s.cancel = ButtonRec(1, w.right - 124, w.top + 464, w.right - 124 + 92, w.top + 464 + 28);
    DrawButton("OK", "OK", s.ok, 0, 274, 0);
    DrawButton(MessageText(kMsgCancel, -kMessageTextLength), "Esc", s.cancel, 0, 274, 0);
    for (int k = 0; k < 12; ++k) {
        const TButtonRec& b = s.cells[std::size_t(k)];
        // Clears the name strip too. Otherwise a last page with fewer than twelve files would keep
        // names of the page before.
        GdiFillRect(b.left, b.top, b.right, b.bottom + 13, ColorCodeToRgb(260));
        DrawSunkenFrame(b.left, b.top, b.right, b.bottom);
    }
    for (int k = 0; k < 12 && s.first + k <= FileListCount(s); ++k) {
        const std::string& n = s.names[std::size_t(s.first + k - 1)];
        PreviewByExtension(s.folder + n, s.cells[std::size_t(k)]);
        DrawName(s, k, 1);
    }
    ResetViewPort();
    ViewKind = 0;
    // The page is fresh now, so a pending request must not make the loop draw it a second time.
    RedrawRequest = 0;
    ViewKind = kind;
}

void ShowNoteOf(const std::string& file) {
    u8 h[379];
    if (bytefile::Size(file) < 379 || bytefile::ReadAt(file, 0, h, 379) != 379) return;
    // Byte 175 holds the length and the text follows from 176. The limit of 50 keeps the read
    // inside the 379 bytes whatever the length byte says.
    const int len = std::min<int>(h[175], 50);
    CellText(1, 2, std::string(reinterpret_cast<const char*>(h + 176), std::size_t(len)), 260, 274, false);
}

// Moves by a row (4) or a page (12). Backwards stops at entry 1. Forwards stops at n - 3 for a row
// and n - 7 for a page: with 30 files, pages start at 1, 13 and 23, the last one showing 23 to 30.
void Page(ListState& s, int delta) {
    const int n = FileListCount(s);
    int to = s.first + delta;
    if (delta < 0) to = std::max(to, 1);
    else to = std::min(to, delta >= 12 ? n - 7 : n - 3);
    // At either end nothing moves, and the selection stays and no preview is painted again. A real
    // move drops the selection, so OK needs a new choice.
    if ((delta < 0 && to < s.first) || (delta > 0 && to > s.first)) {
        s.first = to;
        s.selected = 0;
        ClearPromptArea();
        DrawPage(s);
    }
}

void SelectCell(ListState& s, int k) {
    const int entry = s.first + k;
    if (entry > FileListCount(s) || entry == s.selected) return;
    const TButtonRec& b = s.cells[std::size_t(k)];
    if (!(CursorPosX >= b.left && CursorPosX <= b.right && CursorPosY >= b.top && CursorPosY <= b.bottom + 12)) return;
    // Sets the old selection back to the plain colour; DrawName skips cells beyond the last file.
    if (s.selected != 0)
        for (int c = 0; c < 12; ++c) DrawName(s, c, 1);
    // Removes the note of the file selected before, as only an .SLD file puts a new one there.
    ClearPromptArea();
    s.selected = entry;
    DrawName(s, k, 12);
    std::string e;
    FileNamePart(s.names[std::size_t(entry - 1)], 'E', e);
    UpperCaseUml(e);
    if (e == ".SLD") ShowNoteOf(s.folder + s.names[std::size_t(entry - 1)]);
}

// Draws the button in state 1 until the mouse is released, then in state 0. A flag of 0 leaves the
// result alone, so OK without a selection keeps the dialog open.
void FileListPressButton(const TButtonRec& b, const std::string& caption, const char* icon, int flag, ListState& s) {
    DrawButton(caption, icon, b, 0, 274, 1);
    if (flag) s.result = flag;
    WaitMouseRelease();
    DrawButton(caption, icon, b, 0, 274, 0);
}

void RightButtonMenu(ListState& s) {
    TMenuList m;
    InitMenuList(m);
    m.X = CursorPosX;
    m.Y = i16(CursorPosY - 32);
    m.Title = MessageText(kMsgLibraryCaption, -20);
    m.Captions[0] = "OK";
    m.Keywords[0] = "OK";
    m.States[0] = s.selected == 0 ? 3 : 1;
    m.Captions[1] = MessageText(kMsgCancel, -39);
    m.Keywords[1] = "Abbruch";
    RunMenuList(m);
    // Leaving the menu in any way but OK with a selected file cancels the whole dialog, since
    // RunList ends after this call.
    s.result = m.Result == 1 && s.selected != 0 ? 1 : 3;
}

// The early returns leave result at 0, which FileListDialog reports as nothing chosen. They stand
// before the first change to ViewKind and CursorMode, so there is nothing to restore.
void RunList(ListState& s) {
    if (!ActiveBackend()) return;  // without a window nobody can choose
    TFindEntry probe;
    const bool any = FindFirstEntry(s.folder + "*.*", 31, probe) == 0;
    FindCloseEntry(probe);
    if (!any) return;
    if (ScreenWidth < 772 || ScreenHeight < TopStripHeight + 501) {
        ShowInfo(MessageText(kMsgScreenTooSmall1, 39) + "\r\n" + MessageText(kMsgScreenTooSmall2, 39));
        return;
    }
    const u8 kind = ViewKind, savedMode = CursorMode;
    ViewKind = 6;
    CursorMode = 4;  // the pointer is not snapped to the grid
    PollMouseButtons();
    RedrawRequest = 0;
    ClearPromptArea();
    TScreenWindow& w = s.window;
    w.left = 1;
    w.right = 772;
    w.top = i16(TopStripHeight + 1);
    w.bottom = i16(TopStripHeight + 501);
    w.rows = 32;
    OpenScreenWindow(w);
    s.cells = FileListCells(w.left, w.top);
    DrawPage(s);
    // A button still held down from before must not count as a click in the new window.
    WaitMouseRelease();
    while (s.result == 0) {
        if (WheelDelta != 0) {
            Page(s, WheelDelta < 0 ? 12 : -12);
            // Without the reset the same turn of the wheel would page again on each pass.
            WheelDelta = 0;
        }
        TrackViewCursorPlain();
        if (ButtonCode == 4) {
            RightButtonMenu(s);
            break;
        }
        if (ButtonCode == 2) {
            // In the order of s.arrows: row back, page back, page on, row on.
            const int deltas[4] = {-4, -12, 12, 4};
            // Once a target has taken the click, the remaining ones are skipped.
            bool hit = false;
            for (int a = 0; a < 4 && !hit; ++a)
                if (PointInRect(s.arrows[a], CursorPosX, CursorPosY)) {
                    Page(s, deltas[a]);
                    WaitMouseRelease();
                    hit = true;
                }
            if (!hit && PointInRect(s.ok, CursorPosX, CursorPosY)) {
                FileListPressButton(s.ok, "OK", "OK", s.selected >= 1 ? 1 : 0, s);
                hit = true;
            }
            if (!hit && PointInRect(s.cancel, CursorPosX, CursorPosY)) {
                FileListPressButton(s.cancel, MessageText(kMsgCancel, -kMessageTextLength), "Esc", 3, s);
                hit = true;
            }
            for (int k = 0; k < 12 && !hit; ++k) {
                const TButtonRec& b = s.cells[std::size_t(k)];
                // The 12 pixels below the cell let a click on the name select the file too.
                if (CursorPosX >= b.left && CursorPosX <= b.right && CursorPosY >= b.top && CursorPosY <= b.bottom + 12) {
                    SelectCell(s, k);
                    hit = true;
                }
            }
        }
        if (RedrawRequest) DrawPage(s);
    }
    CloseScreenWindow(w);
    ViewKind = kind;
    CursorMode = savedMode;
    WaitMouseRelease();
}

}  // namespace

void InitFileListDialog() {
    delete ProjectList;
    ProjectList = nullptr;
}

// Each dot starts a slot, and ";" or "*" ends it: "*.sld;*.tm1" gives ".SLD" and ".TM1". "*.*"
// leaves a bare ".", which ListFolderFiles matches with no file.
TExtensionSlots ParsePatternExtensions(std::string_view patterns) {
    std::string up(patterns);
    UpperCaseUml(up);
    TExtensionSlots slots;
    int n = 0;
    bool open = false;
    for (char c : up) {
        if (c == '.') {
            // All slots are taken; further extensions are ignored.
            if (n == kExtensionSlots) break;
            slots[std::size_t(n++)] = ".";
            open = true;
        } else if (c == ';' || c == '*') {
            open = false;
        } else if (open) {
            slots[std::size_t(n - 1)] += c;
        }
    }
    return slots;
}

std::vector<std::string> ListFolderFiles(const std::string& folder, const TExtensionSlots& slots) {
    std::vector<std::string> names;
    TFindEntry f;
    // The limit applies before sorting, so in a larger folder the files found first are kept, not
    // the first by name. The folder must end in its separator, because the pattern is added
    // directly.
    for (i32 r = FindFirstEntry(folder + "*.*", 31, f); r == 0 && int(names.size()) < kMaxListedFiles;
         r = FindNextEntry(f)) {
        // Attribute 0x10 marks a directory.
        if (f.rec.Attr & 0x10) continue;
        std::string e;
        FileNamePart(f.rec.Name, 'E', e);
        UpperCaseUml(e);
        // Keeps names without a real extension from matching an empty slot or a bare ".".
        if (e.size() < 2) continue;
        if (std::find(slots.begin(), slots.end(), e) == slots.end()) continue;
        names.push_back(f.rec.Name);
    }
    FindCloseEntry(f);
    SortFileNames(names);
    return names;
}

// For comparing only; the names themselves stay as they are. Accented letters sort with their base
// letter, and 0xDF counts as two letters.
std::string FileNameSortKey(std::string_view name) {
    std::string key(name);
    UpperCaseUml(key);
    std::string out;
    for (unsigned char c : key) {
        if (c == 0xDF) out += "SS";
        else out += FoldLetter(c);
    }
    return out;
}

void SortFileNames(std::vector<std::string>& names) {
    if (names.size() < 2) return;
    // Stable, so names with equal keys stay in the order in which the folder gave them.
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return FileNameSortKey(a) < FileNameSortKey(b); });
}

std::array<TButtonRec, 12> FileListCells(i32 left, i32 top) {
    std::array<TButtonRec, 12> cells{};
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 4; ++c) {
            // Each cell is 180 by 124 pixels, with 4 pixels between columns and 20 below for the
            // name. Row 2, column 3 with left 1 lies at x 377 and y top + 176 and has index 6, so
            // cells run row by row like the names.
            const i32 l = left + 8 + (c - 1) * 184, t = top + 32 + (r - 1) * 144;
            cells[std::size_t(4 * (r - 1) + c - 1)] = ButtonRec(1, l, t, l + 180, t + 124);
        }
    return cells;
}

// name is cleared before folder is read again, so the two must not be the same string. It stays
// empty whenever the result is false.
bool FileListDialog(const std::string& folder, const std::string& patterns, std::string& name, int maxLength) {
    ShowArrowCursor();
    ListState s;
    s.folder = folder;
    s.patterns = patterns;
    s.names = ListFolderFiles(folder, ParsePatternExtensions(patterns));
    if (!s.names.empty()) RunList(s);
    name.clear();
    if (s.result != 1 || s.selected < 1) return false;
    const std::string full = folder + s.names[std::size_t(s.selected - 1)];
    // A full name of exactly maxLength characters still passes.
    if (int(full.size()) > maxLength) {
        ShowInfo(MessageText(kMsgNameTooLong, -39));
        return false;
    }
    name = full;
    return true;
}

namespace {

void PaintProjectList() {
    if (!ProjectList) return;
    const TScreenWindow& w = *ProjectList;
    DrawStyledButton(w.left, w.top, w.right, 2, "[..\\PROJECT\\]", w.bottom);
    GdiFillRect(w.left + 4, w.top + 26, w.right - 4, w.bottom - 4, ColorCodeToRgb(261));
    DrawSunkenFrame(w.left + 4, w.top + 26, w.right - 4, w.bottom - 4);
    const i32 width = w.right - w.left - 16;
    i32 y = w.top + 32;
    TFindEntry f;
    SetBkOpaque(false);
    SetDrawColor(274);
    // Reads the folder anew at each painting, in the order found, and stops when the next 16-pixel
    // line would not fit.
    for (i32 r = FindFirstEntry(WorkDir + "PROJECT\\*.*", 36, f); r == 0 && y + 16 <= w.bottom - 6;
         r = FindNextEntry(f)) {
        std::string t = f.rec.Name;
        // The lower bound of 0 matters in a very narrow window, where a negative count would turn
        // into a huge size.
        if (i32(t.size()) > width / 6 - 1) t.resize(std::size_t(std::max(width / 6 - 1, 0)));
        while (!t.empty() && TextWidthSmall(t) > width) t.pop_back();
        TextOutSmall(w.left + 8, y, t);
        y += 16;
    }
    FindCloseEntry(f);
}

}  // namespace

void ShowProjectFolderList() {
    if (ProjectList) return;
    // Set before the window is opened, because PaintProjectList returns at once while the pointer
    // is null.
    ProjectList = new TScreenWindow();
    TScreenWindow& w = *ProjectList;
    w.left = i16(RightColumnLeft - 80);
    w.right = ScreenWidth;
    w.top = i16(ViewTop + 16);
    w.rows = i16(std::max((ViewBottom - ViewTop) / 16 - 1, 1));
    // A view 480 pixels high gives 29 rows, and the window ends at ViewTop + 479.
    w.bottom = i16(w.top + 16 * w.rows - 1);
    OpenScreenWindowCB(PaintProjectList, w);
    PaintProjectList();
}

void CloseProjectFolderList() {
    if (!ProjectList) return;
    // Closing needs the record, so it comes before the delete; the null afterwards lets the list
    // be opened again.
    CloseScreenWindowCB(*ProjectList);
    delete ProjectList;
    ProjectList = nullptr;
}

}  // namespace quor
