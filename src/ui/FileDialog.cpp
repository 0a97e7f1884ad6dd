// Sections: filter texts; layout; the dialog's state and preparation;
// drawing; the events (selection, filter, note, buttons, closing); the run;
// the note form.
#include "ui/FileDialog.h"

#include <algorithm>
#include <cctype>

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
#include "ui/FileListDialog.h"
#include "ui/FilePreviews.h"
#include "ui/Frames.h"
#include "ui/MenuLists.h"
#include "ui/OwnButtons.h"
#include "ui/ScreenWindows.h"
#include "ui/TextFieldEditor.h"

namespace quor {

void InitFileDialog() {}

// ---- Filter texts ------------------------------------------------------------------

namespace {
// A typed path longer than the system keeps (7404: longer than 255).
constexpr i16 kMsgTypedPathTooLong = 7404;
// Applied in TryClose both to the finished path and to the length of the name field.
constexpr std::size_t kDialogPathMax = 255;

// Lower-cases A to Z and the accented capitals 0xC0 to 0xDE, which lie 32 below their small
// letters: 0xC4 becomes 0xE4. 0xD7 is the multiplication sign in this code page and has no small
// form.
char LowerCp1252(u8 c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return char(c + 32);
    return char(c);
}
}  // namespace

// Reads "caption|pattern|caption|pattern". The added bars make the loop flush the last piece:
// "Text|*.TXT|Alle|*.*" gives an empty piece, then Text, *.TXT, Alle and *.*, hence two entries. A
// last caption without a pattern is dropped. Patterns are lower-cased, captions keep their case.
std::vector<TFilterEntry> SplitFilter(const std::string& filter) {
    std::vector<std::string> pieces;
    std::string cur;
    for (char c : "|" + filter + "|") {
        if (c == '|') {
            pieces.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // pieces[0] is empty; then caption, pattern, caption, pattern, ...
    std::vector<TFilterEntry> out;
    for (std::size_t i = 1; i + 1 < pieces.size(); i += 2) {
        if (pieces[i].empty() && pieces[i + 1].empty()) continue;
        std::string p = pieces[i + 1];
        std::transform(p.begin(), p.end(), p.begin(), [](char c) { return char(LowerCp1252(u8(c))); });
        out.push_back({pieces[i], p});
    }
    return out;
}

// Expects a pattern that begins with "*." and takes what follows, up to the first semicolon:
// "*.tm1;*.rlf" gives "tm1". "*.*" leaves "*", which is no extension, so the result is empty and
// names are then left without one.
std::string DefaultExtensionOf(const std::string& pattern) {
    std::string e = PCopy(pattern, 3, 255);
    const std::size_t semi = e.find(';');
    if (semi != std::string::npos) e.resize(semi);
    while (!e.empty() && e.back() == ' ') e.pop_back();
    if (e.find_first_of("*?") != std::string::npos) e.clear();
    return e;
}

// Needs four lines at the pointer. The result has three line breaks even when lines are empty, so
// each text keeps its line number when SplitNote takes it apart again.
std::string NoteLinesText(const ShortString<kNoteLineLength>* lines) {
    std::string t;
    for (int k = 0; k < 4; ++k) {
        if (k) t += "\r\n";
        t += lines[k].Str();
    }
    return t;
}

namespace {

std::array<ShortStr, 4> SplitNote(const std::string& text) {
    std::array<ShortStr, 4> lines;
    std::size_t k = 0, start = 0;
    while (k < 4 && start <= text.size()) {
        std::size_t end = text.find("\r\n", start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (line.size() > std::size_t(kNoteLineLength)) line.resize(kNoteLineLength);
        lines[k++] = line;
        if (end == std::string::npos) break;
        start = end + 2;
    }
    return lines;
}

}  // namespace

// ---- Layout -------------------------------------------------------------------------

TFileDialogLayout FileDialogLayout() {
    constexpr i32 kCols = 90, kRows = 31;
    // ScreenWidth and ScreenHeight count as the last pixel, hence the + 1. With 1023 there are 128
    // columns, (128 - 90) / 2 = 19 and the window starts at x 152. A screen with fewer than 90
    // columns or 31 rows gives 0, and the window runs over the edge.
    const i32 col0 = std::max(((ScreenWidth + 1) / 8 - kCols) / 2, 0);
    const i32 row0 = std::max(((ScreenHeight + 1) / 16 - kRows) / 2, 0);
    const i32 l = col0 * 8, t = row0 * 16, r = l + kCols * 8 - 1;
    TFileDialogLayout L;
    L.window = ButtonRec(1, l, t, r, t + kRows * 16 - 1);
    L.listRows = 14;
    // Room for the 14 rows of 16 pixels, beginning two pixels below the box's top as FileDrawList
    // and ListRow assume. A change of listRows has to be made in both boxes too.
    L.folders = ButtonRec(1, l + 8, t + 48, l + 208, t + 48 + 14 * 16 + 3);
    L.files = ButtonRec(1, l + 216, t + 48, r - 8, t + 48 + 14 * 16 + 3);
    L.nameColumn = i16(col0 + 14);
    L.nameRow = i16(row0 + 18);
    // The field is 56 cells wide; DrawNameField and EditName use the same number and must change
    // with it.
    L.nameField = ButtonRec(1, L.nameColumn * 8, L.nameRow * 16, L.nameColumn * 8 + 56 * 8, L.nameRow * 16 + 15);
    L.ok = ButtonRec(1, r - 120, t + 284, r - 8, t + 308);
    L.filterButton = ButtonRec(1, l + 112, t + 318, l + 112 + 448, t + 338);
    L.cancel = ButtonRec(1, r - 120, t + 316, r - 8, t + 340);
    L.memoColumn = i16(col0 + 1);
    L.memoRow = i16(row0 + 23);
    // The box lies two pixels outside the text cells: memoColumn is at l + 8 and memoRow at t +
    // 368, and 50 columns by four rows take 400 by 64 pixels.
    L.memo = ButtonRec(1, l + 6, t + 366, l + 8 + 400 + 1, t + 368 + 64 + 1);
    L.previewCheck = ButtonRec(1, l + 8 + 240, t + 350, l + 8 + 240 + 13, t + 363);
    L.preview = ButtonRec(1, L.memo.right + 5, t + 350, L.memo.right + 5 + 174, t + 350 + 130);
    // The three lower buttons hang on the memo's bottom edge and on each other, so moving or
    // resizing the memo moves them all.
    L.edit = ButtonRec(1, l + 8, L.memo.bottom + 5, l + 8 + 103, L.memo.bottom + 30);
    L.project = ButtonRec(1, L.edit.right + 5, L.edit.top, L.edit.right + 5 + 103, L.edit.bottom);
    L.library = ButtonRec(1, L.project.right + 5, L.edit.top, L.project.right + 5 + 103, L.edit.bottom);
    return L;
}

namespace {

// ---- State and preparation -------------------------------------------------------

struct TFileDialog {
    explicit TFileDialog(TFileDialogRequest& r) : req(r) {}
    // Results go back to the caller through this reference, so the request must outlive the
    // dialog.
    TFileDialogRequest& req;
    bool save = false;
    std::string folder;  // ends in "\"
    ShortStr name;
    std::vector<TFilterEntry> filters;
    // Counts from 1, as the request and the filter menu do; the filter itself is
    // filters[filterIndex - 1].
    int filterIndex = 1;
    // The pattern may hold several masks separated by semicolons; defaultExt comes from the first
    // one and has no dot.
    std::string defaultExt, pattern;
    std::vector<std::string> previewExts, folderList, fileList;
    // The first visible entry of each list, and the index of the chosen file in fileList, -1 for
    // none.
    int folderTop = 0, fileTop = 0, selected = -1;
    std::array<ShortStr, 4> memo;
    // previewOn is set only while previewEnabled is set, so code that draws needs to ask for
    // previewOn alone.
    bool previewOn = false, previewEnabled = false;
    bool editEnabled = false, projectEnabled = false, libraryEnabled = false;
    // Tell ExecuteFileDialog which of the two buttons closed the dialog, since FileRunDialog
    // returns false for both of them and for a cancel.
    bool projectFlag = false, libraryFlag = false;
    const std::array<ShortStr, 4>* carriedMemo = nullptr;  // the note typed before the project or library button
    TFileDialogLayout L;
};

// Texts are numbered from 1 here but stored from 0. An empty text in the request gives the
// fallback.
std::string FileText(const TFileDialog& d, int n, const char* fallback = "") {
    const std::string& t = d.req.texts[std::size_t(n - 1)];
    return t.empty() ? std::string(fallback) : t;
}

// The extension comes with its dot, in the form in which previewExts and the comparisons in
// PaintPreview hold it.
std::string LowerExt(const std::string& name) {
    std::string e;
    FileNamePart(name, 'E', e);
    std::transform(e.begin(), e.end(), e.begin(), [](char c) { return char(LowerCp1252(u8(c))); });
    return e;
}

std::string WithSlash(std::string f) {
    if (!f.empty() && f.back() != '\\') f += '\\';
    return f;
}

// An index outside the list moves to the nearest filter, so 0 gives the first. Without filters the
// pattern stays empty, and ListFolder then finds no files.
void ChooseFilter(TFileDialog& d, int index) {
    if (d.filters.empty()) return;
    d.filterIndex = std::clamp(index, 1, int(d.filters.size()));
    d.pattern = d.filters[std::size_t(d.filterIndex - 1)].pattern;
    d.defaultExt = DefaultExtensionOf(d.pattern);
}

// Rebuilds both lists from folder and pattern and drops the scroll positions and the selection,
// whose indexes would point into the old lists. The name is left alone; the caller decides about
// it and redraws.
void ListFolder(TFileDialog& d) {
    d.folderList.clear();
    d.fileList.clear();
    d.folderTop = d.fileTop = 0;
    d.selected = -1;
    // The root "\" has no parent. The entry is added before the sorted folders so that it stays on
    // top.
    if (d.folder.size() > 1) d.folderList.push_back("..");
    TFindEntry f;
    std::vector<std::string> dirs;
    // Hidden folders (on this system those whose name starts with a dot,
    // such as the home folder's settings) are not listed; a typed path
    // still reaches them.
    for (i32 r = FindFirstEntry(d.folder + "*.*", 0x10 | 0x05, f); r == 0; r = FindNextEntry(f))
        if ((f.rec.Attr & 0x10) && f.rec.Name != "." && f.rec.Name != "..") dirs.push_back(f.rec.Name);
    FindCloseEntry(f);
    SortFileNames(dirs);
    d.folderList.insert(d.folderList.end(), dirs.begin(), dirs.end());
    // The added semicolon makes the loop search the last mask as well: "*.tm1;*.rlf" leads to two
    // searches. A file that fits both masks is entered once, and the list is sorted only after all
    // of them, so the order of the masks does not show.
    std::string p;
    for (char c : d.pattern + ";") {
        if (c != ';') {
            p += c;
            continue;
        }
        while (!p.empty() && p.back() == ' ') p.pop_back();
        if (!p.empty())
            for (i32 r = FindFirstEntry(d.folder + p, 0x07, f); r == 0; r = FindNextEntry(f))
                if (!(f.rec.Attr & 0x10) &&
                    std::find(d.fileList.begin(), d.fileList.end(), f.rec.Name) == d.fileList.end())
                    d.fileList.push_back(f.rec.Name);
        FindCloseEntry(f);
        p.clear();
    }
    SortFileNames(d.fileList);
}

// Turns the request into the dialog's state. ListFolder has to come last because it needs the
// folder and the pattern chosen before it. ExecuteFileDialog comes through here anew in each
// round, so whatever is to survive a round must lie in the request or in carriedMemo.
void FilePrepare(TFileDialog& d) {
    TFileDialogRequest& r = d.req;
    d.save = r.mode == 1;
    d.previewEnabled = r.previewAllowed != 0;
    d.previewOn = d.previewEnabled && r.previewOn != 0;
    std::string start = r.nameBuffer;
    // The closing backslash marks the whole path as a folder; without it the last folder's name
    // would be taken for a file name.
    if (DirExists(start)) start = WithSlash(start);
    std::string part;
    FileNamePart(start, 'N', part);
    std::string ext;
    FileNamePart(start, 'E', ext);
    part += ext;
    d.folder = FileDirOf(start);
    // A mask such as "*.tm1" only says where to start and is not offered as a name.
    d.name = part.find('*') != std::string::npos ? std::string() : part;
    // Without a folder of its own the dialog starts in the user's documents
    // folder: the program directory holds the program's files, not the user's.
    if (d.folder.empty() || !DirExists(d.folder)) d.folder = UserDocumentsFolder();
    // Last resort when there is no documents folder either.
    if (d.folder.empty()) d.folder = WorkDir;
    d.previewExts.clear();
    std::string piece;
    // The extensions are run together with dots: ".TM1.RLF" gives ".tm1" and ".rlf". The added dot
    // closes the last one, and the empty piece before the first dot is skipped.
    for (char c : r.previewExtensions + ".") {
        if (c != '.') {
            piece += char(LowerCp1252(u8(c)));
            continue;
        }
        if (!piece.empty()) d.previewExts.push_back("." + piece);
        piece.clear();
    }
    d.filters = SplitFilter(r.filter);
    ChooseFilter(d, r.filterIndex);
    // The note can be changed only when saving, and only if the caller supplied lines to take it.
    d.editEnabled = d.save && r.noteLines != nullptr;
    std::string project = r.projectFolder;
    // The folder is tested without its closing backslash, but a drive root such as "C:\" has three
    // characters and keeps it.
    if (project.size() > 3 && project.back() == '\\') project.pop_back();
    d.projectEnabled = !project.empty() && DirExists(project);
    d.libraryEnabled = r.libraryCallback != nullptr;
    // A note typed in the round before wins over the caller's lines, which get new text only when
    // the dialog ends with OK.
    if (d.carriedMemo) d.memo = *d.carriedMemo;
    else if (r.noteLines)
        for (int k = 0; k < 4; ++k) d.memo[std::size_t(k)] = r.noteLines[k].Str();
    d.L = FileDialogLayout();
    ListFolder(d);
}

// ---- Drawing ------------------------------------------------------------------------

void FileLabel(i32 x, i32 y, const std::string& t, i16 colour = 274) {
    SetBkOpaque(false);
    SetDrawColor(colour);
    TextOutPlain(x, y, t);
}

void FileDrawList(const TButtonRec& box, const std::vector<std::string>& items, int top, int selected, int rows,
              bool folders) {
    GdiFillRect(box.left, box.top, box.right, box.bottom, ColorCodeToRgb(261));
    DrawSunkenFrame(box.left, box.top, box.right, box.bottom);
    // Row k is drawn two pixels below the box's top plus 16 * k, which ListRow reverses for a
    // click. Text too wide for the box loses characters at its end, and for a folder the closing
    // bracket goes first.
    for (int k = 0; k < rows && top + k < int(items.size()); ++k) {
        const int i = top + k;
        const i32 y = box.top + 2 + 16 * k;
        std::string t = folders ? "[" + items[std::size_t(i)] + "]" : items[std::size_t(i)];
        while (!t.empty() && TextWidthSmall(t) > box.right - box.left - 8) t.pop_back();
        if (i == selected) GdiFillRect(box.left + 2, y, box.right - 2, y + 15, ColorCodeToRgb(12));
        SetBkOpaque(false);
        SetDrawColor(i == selected ? 261 : 274);
        TextOutSmall(box.left + 4, y + 2, t);
    }
}

void DrawNameField(const TFileDialog& d) {
    // A name longer than the field shows its end.
    const std::string_view name = d.name.View();
    // A name of 70 characters is shown from its fifteenth on. The padding to 56 overwrites what a
    // longer name left behind.
    CellTextRgbBox(d.L.nameColumn, d.L.nameRow, PadRight(name.substr(name.size() > 56 ? name.size() - 56 : 0), 56),
                   0xFFFFFF, 0, false);
}

void DrawMemo(const TFileDialog& d) {
    GdiFillRect(d.L.memo.left, d.L.memo.top, d.L.memo.right, d.L.memo.bottom, ColorCodeToRgb(261));
    DrawSunkenFrame(d.L.memo.left, d.L.memo.top, d.L.memo.right, d.L.memo.bottom);
    for (int k = 0; k < 4; ++k)
        CellTextRgbBox(d.L.memoColumn, d.L.memoRow + k, PadRight(d.memo[std::size_t(k)].View(), kNoteLineLength),
                       0xFFFFFF, 0x800000, false);
}

void DrawCheck(const TFileDialog& d) {
    const TButtonRec& b = d.L.previewCheck;
    GdiFillRect(b.left, b.top, b.right, b.bottom, ColorCodeToRgb(d.previewEnabled ? 261 : 260));
    DrawSunkenFrame(b.left, b.top, b.right, b.bottom);
    if (d.previewOn) {
        CodeLine(274, b.left + 3, b.top + 3, b.right - 2, b.bottom - 2);
        CodeLine(274, b.right - 3, b.top + 3, b.left + 2, b.bottom - 2);
    }
    FileLabel(b.right + 6, b.top - 1, FileText(d, 9, "Vorschau"), d.previewEnabled ? 274 : 272);
}

// Only the colour shows that a button is disabled; LeftClick has to test the matching flag itself.
void ShowButton(const TButtonRec& b, const std::string& caption, bool enabled, bool pressed = false) {
    DrawTextButton(caption, b, 0, enabled ? 274 : 272, pressed);
}

// The selected (or typed) name with its folder.
std::string SelectedPath(const TFileDialog& d) {
    std::string n = d.name.Str();
    if (n.empty()) return std::string();
    // A name typed with slashes, as paths read on this system, is taken in
    // the program's own form.
    std::replace(n.begin(), n.end(), '/', '\\');
    // A name that begins with a backslash is a full path; others lie below the current folder. In
    // "\DATA\" the typed "SUB/PLAN.TM1" becomes "\DATA\SUB\PLAN.TM1".
    return n.front() == '\\' ? n : d.folder + n;
}

// Repaints the preview box and, in open mode, the memo with the note.
void PaintPreview(TFileDialog& d) {
    const TButtonRec& p = d.L.preview;
    GdiFillRect(p.left, p.top, p.right, p.bottom, ColorCodeToRgb(261));
    DrawSunkenFrame(p.left, p.top, p.right, p.bottom);
    // Cleared first when opening, so that the note of the file shown before does not remain if
    // there is no new one. When saving, the memo is the user's own text and must not be touched.
    if (!d.save)
        for (auto& m : d.memo) m = "";
    const std::string full = SelectedPath(d);
    if (full.size() > 4) {
        const std::string e = LowerExt(full);
        if (d.previewOn) {
            const TButtonRec box = ButtonRec(1, p.left + 1, p.top + 1, p.right - 1, p.bottom - 1);
            // The caller's extensions come before the two built-in kinds. Here the file is not
            // checked for existence, so the callback must be ready for a typed name that has no
            // file.
            if (std::find(d.previewExts.begin(), d.previewExts.end(), e) != d.previewExts.end()) {
                if (d.req.previewCallback) d.req.previewCallback(DrawDC, box, full);
            } else if (e == ".tm1" && FileExistsStr(full)) {
                PreviewVectorFile(box, full);
            } else if (e == ".rlf" && FileExistsStr(full)) {
                PreviewReliefFile(box, full);
            }
            // Comes before the memo is drawn, because a preview may have left its own viewport
            // set.
            ResetViewPort();
        }
        if (!d.save) d.memo = SplitNote(ReadFileNote(full, e));
    }
    DrawMemo(d);
}

// Repaints everything from the state in d and is therefore also the answer to a redraw request and
// to a form or menu that lay on top. PaintPreview at the end draws the memo as well, and when
// opening it reads the note from the file again.
void FileDrawDialog(TFileDialog& d) {
    const TFileDialogLayout& L = d.L;
    const i32 l = L.window.left, t = L.window.top;
    DrawPlainButton(L.window.left, L.window.top, L.window.right, d.req.title, L.window.bottom);
    FileLabel(l + 8, t + 34, FileText(d, d.save ? 7 : 6));
    FileLabel(l + 112, t + 34, DisplayPath(d.folder));
    FileDrawList(L.folders, d.folderList, d.folderTop, -1, L.listRows, true);
    FileDrawList(L.files, d.fileList, d.fileTop, d.selected, L.listRows, false);
    FileLabel(l + 8, L.nameField.top + 2, FileText(d, 5));
    DrawNameField(d);
    FileLabel(l + 8, L.filterButton.top + 4, FileText(d, 4));
    // Without filters the button is drawn blank.
    const std::string caption = d.filters.empty() ? std::string() : d.filters[std::size_t(d.filterIndex - 1)].caption;
    ShowButton(L.filterButton, caption, true);
    ShowButton(L.ok, FileText(d, d.save ? 2 : 1, "OK"), true);
    ShowButton(L.cancel, FileText(d, 3), true);
    FileLabel(l + 8, L.previewCheck.top - 1, FileText(d, 8, "Notiz:"));
    DrawCheck(d);
    // The hex escape ends before the n, which is no hex digit; a letter from a to f in its place
    // would be read as part of the number.
    ShowButton(L.edit, FileText(d, 10, "\xC4ndern"), d.editEnabled);
    ShowButton(L.project, FileText(d, 11, "Projekt"), d.projectEnabled);
    ShowButton(L.library, FileText(d, 12, "Bibliothek"), d.libraryEnabled);
    PaintPreview(d);
}

// ---- Events ---------------------------------------------------------------------------

// The name gets the default extension when it has none.
std::string WithDefaultExtension(const TFileDialog& d, std::string n) {
    // With the default "tm1", both "PLAN" and "PLAN." become "PLAN.tm1", while "PLAN.txt" stays as
    // it is. When the pattern gives no default the name is not changed.
    if (d.defaultExt.empty()) return n;
    if (!n.empty() && n.back() == '.') return n + d.defaultExt;
    std::string e;
    FileNamePart(n, 'E', e);
    return e.empty() ? n + "." + d.defaultExt : n;
}

// When saving, the name follows the file type: "PLAN.tm1" becomes "PLAN.rlf" under the filter
// "*.rlf". A filter such as "*.*" has no default extension and leaves the name alone. The lists
// are rebuilt here, but drawing them is left to the caller.
void TypeChange(TFileDialog& d, int index) {
    ChooseFilter(d, index);
    if (d.save && !d.name.Empty() && !d.defaultExt.empty()) {
        const std::string n = d.name.Str();
        std::string e;
        FileNamePart(n, 'E', e);
        d.name = n.substr(0, n.size() - e.size()) + "." + d.defaultExt;
    }
    ListFolder(d);
}

void ChooseFilterByMenu(TFileDialog& d) {
    TMenuList m;
    InitMenuList(m);
    m.X = d.L.filterButton.left;
    m.Y = i16(d.L.filterButton.bottom + 2);
    for (std::size_t k = 0; k < d.filters.size() && k < std::size_t(kMenuListEntries); ++k)
        m.Captions[k] = d.filters[k].caption.substr(0, 49);
    RunMenuList(m);
    // Menu results count from 1 like filterIndex. A result outside the list means that nothing was
    // chosen and keeps the filter.
    if (m.Result >= 1 && m.Result <= int(d.filters.size())) TypeChange(d, m.Result);
}

// True when the line was left with a left click (still to act).
bool EditMemoLine(TFileDialog& d, int k) {
    TFieldResult r = 0;
    // The editor works on a copy, so leaving it with result 3 keeps the old line.
    ShortStr line = d.memo[std::size_t(k)];
    EditTextField(d.L.memoColumn, i16(d.L.memoRow + k), kNoteLineLength, 0, line, 261, 1, r);
    if (r != 3) d.memo[std::size_t(k)] = line.View().substr(0, kNoteLineLength);
    DrawMemo(d);
    return r == 2 && TextFieldEndedByClick;
}

// How the name field was left: with Enter or Tab, with a left click (which
// then acts where it landed), or otherwise.
enum class TNameLeft { Key, Click, Other };

TNameLeft EditName(TFileDialog& d) {
    TFieldResult r = 0;
    ShortStr n = d.name;
    // A typed path may be longer than the field: it scrolls.
    EditScrollingTextField(d.L.nameColumn, d.L.nameRow, 56, 255, 0, n, 261, 274, r);
    if (r != 3) d.name = n;
    DrawNameField(d);
    // Result 2 covers both a key and a click; TextFieldEndedByClick tells them apart, and
    // LeftClick treats the two quite differently.
    if (r != 2) return TNameLeft::Other;
    return TextFieldEndedByClick ? TNameLeft::Click : TNameLeft::Key;
}

// The program's own run-time data in its directory (menus, messages, help,
// settings, session log, picture archives, work files): never the target
// of a save. Fonts are left out: the font editor saves them there.
bool IsProgramDataFile(const std::string& path) {
    // Only a file that is already there counts. A new name with one of these extensions may be
    // saved even in the program folder.
    if (!IsProgramFolder(FileDirOf(path)) || !FileExistsStr(path)) return false;
    std::string ext;
    FileNamePart(path, 'E', ext);
    // The cast to an unsigned byte is needed because toupper is undefined for negative values,
    // which characters above 0x7F can be.
    for (char& c : ext) c = char(std::toupper(u8(c)));
    for (const char* own : {".TXT", ".TX0", ".PAR", ".DAT", ".ASC", ".ACK", ".TMP", ".TMR", ".INI"})
        if (ext == own) return true;
    return false;
}

// Stay keeps the loop in FileRunDialog going. Other closes for the project or library button, and
// the flags in TFileDialog say which.
enum class TFileClose { Stay, Ok, Cancel, Other };

// Closing with OK: the checks of the name, the note lines, the name buffer.
TFileClose TryClose(TFileDialog& d) {
    // Checks run from the cheapest refusal to the question that needs an answer, and each failure
    // returns Stay with the dialog still open. The request is written only after the last check,
    // so a refused name leaves it as it was.
    std::string full = SelectedPath(d);
    if (full.empty()) return TFileClose::Stay;
    // Names hold 255 characters: a longer path, or a name field that is
    // full (what was typed past it is lost), is no file that could be meant,
    // unless one of that name is there.
    if ((full.size() > kDialogPathMax || std::size_t(d.name.Length()) >= kDialogPathMax) && !FileExistsStr(full) &&
        !DirExists(full)) {
        ShowInfo(MessageText(kMsgTypedPathTooLong, -39));
        return TFileClose::Stay;
    }
    // A typed folder is entered instead of closing the dialog. This must happen before the
    // extension is added, or "\DATA" would turn into "\DATA.tm1" and no longer be found as a
    // folder.
    if (DirExists(full)) {
        d.folder = WithSlash(full);
        d.name = "";
        ListFolder(d);
        FileDrawDialog(d);
        return TFileClose::Stay;
    }
    full = WithDefaultExtension(d, full);
    if (!DirExists(FileDirOf(full))) {
        ShowInfo(MessageText(kMsgFolderMissing, -39));
        return TFileClose::Stay;
    }
    if (!d.save && !FileExistsStr(full)) {
        ShowInfo(MessageText(kMsgFileMissing, -39));
        return TFileClose::Stay;
    }
    // Stands before the question about replacing, so the user is not asked to confirm something
    // that is refused anyway.
    if (d.save && IsProgramDataFile(full)) {
        ShowInfo(MessageText(kMsgProgramFile, -kMessageTextLength) + "\r\n" +
                 MessageText(kMsgProgramFileChoose, -kMessageTextLength));
        return TFileClose::Stay;
    }
    if (d.save && FileExistsStr(full) && !AskQuestion(full + "\r\n" + MessageText(kMsgReplaceFile, -39)))
        return TFileClose::Stay;
    d.req.nameBuffer = full;
    // The note reaches the caller here, together with the accepted name, and at no other place.
    if (d.save && d.req.noteLines)
        for (int k = 0; k < 4; ++k) d.req.noteLines[k] = d.memo[std::size_t(k)].View().substr(0, kNoteLineLength);
    return TFileClose::Ok;
}

bool FileHit(const TButtonRec& b) { return PointInRect(b, CursorPosX, CursorPosY); }

void ClickFile(TFileDialog& d, int row) {
    const int i = d.fileTop + row;
    // The empty rows below a short list can be clicked too and do nothing.
    if (i < 0 || i >= int(d.fileList.size())) return;
    d.selected = i;
    d.name = d.fileList[std::size_t(i)];
    FileDrawList(d.L.files, d.fileList, d.fileTop, d.selected, d.L.listRows, false);
    DrawNameField(d);
    PaintPreview(d);
}

void ClickFolder(TFileDialog& d, int row) {
    const int i = d.folderTop + row;
    if (i < 0 || i >= int(d.folderList.size())) return;
    const std::string f = d.folderList[std::size_t(i)];
    if (f == "..") {
        // Without its closing backslash "\A\B\" is "\A\B", whose directory part is the parent
        // "\A\".
        std::string up = d.folder.substr(0, d.folder.size() - 1);
        d.folder = FileDirOf(up);
        if (d.folder.empty()) d.folder = "\\";
    } else {
        d.folder += f + "\\";
    }
    // A name picked from the old folder's list means nothing in the new one, while a name typed
    // with no file selected is kept for saving there. The test must come before ListFolder, which
    // resets selected.
    if (d.selected >= 0) d.name = "";
    ListFolder(d);
    FileDrawDialog(d);
}

// The wheel moves the folder list while the pointer is over it, and the file list from everywhere
// else.
void FileScroll(TFileDialog& d, int delta) {
    const bool overFolders = FileHit(d.L.folders);
    int& top = overFolders ? d.folderTop : d.fileTop;
    const int n = int(overFolders ? d.folderList.size() : d.fileList.size());
    // The last page stays full: 20 entries in 14 rows scroll no further than 6, and a list that
    // fits does not scroll at all.
    const int to = std::clamp(top + delta, 0, std::max(n - d.L.listRows, 0));
    if (to == top) return;
    top = to;
    FileDrawList(d.L.folders, d.folderList, d.folderTop, -1, d.L.listRows, true);
    FileDrawList(d.L.files, d.fileList, d.fileTop, d.selected, d.L.listRows, false);
}

// Reverses the row positions of FileDrawList: 35 pixels below the box's top is (35 - 2) / 16 = row
// 2. The two pixels above the first row also give 0, since the division rounds towards zero.
int ListRow(const TButtonRec& box) { return (CursorPosY - box.top - 2) / 16; }

// Acts on the click at the tracked pointer position. Branches that do not close fall through to
// the wait at the end, without which a button still held down would be taken as a new click by the
// loop in FileRunDialog.
TFileClose LeftClick(TFileDialog& d) {
    const TFileDialogLayout& L = d.L;
    if (FileHit(L.ok)) {
        ShowButton(L.ok, FileText(d, d.save ? 2 : 1, "OK"), true, true);
        WaitMouseRelease();
        ShowButton(L.ok, FileText(d, d.save ? 2 : 1, "OK"), true);
        return TryClose(d);
    }
    if (FileHit(L.cancel)) {
        WaitMouseRelease();
        return TFileClose::Cancel;
    }
    if (FileHit(L.files)) ClickFile(d, ListRow(L.files));
    else if (FileHit(L.folders)) ClickFolder(d, ListRow(L.folders));
    else if (FileHit(L.nameField)) {
        const TNameLeft left = EditName(d);
        if (left == TNameLeft::Key) return TryClose(d);
        // The click that ended typing is the user's next click: OK after a
        // typed name saves at once.
        if (left == TNameLeft::Click) {
            // The position must be read anew, because the click that ended the typing lies
            // somewhere else than the one that began it. A click in the same field is not passed
            // on.
            TrackViewCursorPlain();
            if (!FileHit(L.nameField)) return LeftClick(d);
        }
    } else if (FileHit(L.filterButton)) {
        ChooseFilterByMenu(d);
        FileDrawDialog(d);
    } else if (FileHit(L.previewCheck) && d.previewEnabled) {
        d.previewOn = !d.previewOn;
        DrawCheck(d);
        PaintPreview(d);
    } else if (FileHit(L.memo) && (d.editEnabled || d.save)) {
        if (EditMemoLine(d, std::clamp((CursorPosY - d.L.memoRow * 16) / 16, 0, 3))) {
            TrackViewCursorPlain();
            if (!FileHit(L.memo)) return LeftClick(d);
        }
    } else if (FileHit(L.edit) && d.editEnabled) {
        WaitMouseRelease();
        std::string note;
        for (int k = 0; k < 4; ++k) note += (k ? "\r\n" : "") + d.memo[std::size_t(k)].Str();
        if (RunNoteForm(note, FileText(d, 13), FileText(d, 3), FileText(d, 14), FileText(d, 15), FileText(d, 16)))
            d.memo = SplitNote(note);
        FileDrawDialog(d);
    } else if (FileHit(L.project) && d.projectEnabled) {
        WaitMouseRelease();
        // The next round starts from the name buffer, so this alone takes the dialog to the
        // project folder.
        d.req.nameBuffer = d.req.projectFolder;
        d.projectFlag = true;
        return TFileClose::Other;
    } else if (FileHit(L.library) && d.libraryEnabled) {
        WaitMouseRelease();
        // Without a name the library gets the current folder. A typed folder gets its backslash so
        // that FileDirOf in ExecuteFileDialog returns that folder and not its parent.
        std::string n = d.name.Empty() ? d.folder : SelectedPath(d);
        if (DirExists(n)) n = WithSlash(n);
        d.req.nameBuffer = n;
        d.libraryFlag = true;
        return TFileClose::Other;
    }
    WaitMouseRelease();
    return TFileClose::Stay;
}

// Runs one dialog; the result and the flags are left in d.
bool FileRunDialog(TFileDialog& d) {
    FilePrepare(d);
    TScreenWindow w;
    w.left = d.L.window.left;
    w.right = d.L.window.right;
    w.top = d.L.window.top;
    w.bottom = d.L.window.bottom;
    w.rows = RowsForHeight(w.bottom - w.top + 1);
    ShowArrowCursor();
    // Kept so that the caller's pointer mode can be put back after the window is closed.
    const u8 savedMode = CursorMode;
    CursorMode = 4;  // the pointer is not snapped to the grid
    OpenScreenWindow(w);
    FileDrawDialog(d);
    WaitMouseRelease();
    TFileClose result = TFileClose::Stay;
    while (result == TFileClose::Stay) {
        if (WheelDelta != 0) {
            FileScroll(d, WheelDelta < 0 ? 3 : -3);
            // Must be cleared by hand, or the same turn of the wheel would scroll again in every
            // pass.
            WheelDelta = 0;
        }
        TrackViewCursorPlain();
        if (ButtonCode == 4) {
            WaitMouseRelease();
            result = TFileClose::Cancel;
        } else if (ButtonCode == 2) {
            result = LeftClick(d);
        }
        if (RedrawRequest) {
            RedrawRequest = 0;
            FileDrawDialog(d);
        }
    }
    CloseScreenWindow(w);
    CursorMode = savedMode;
    // Both go back however the dialog was closed, so the round after a project or library trip
    // keeps the filter and the preview setting.
    d.req.previewOn = d.previewOn ? 1 : 0;
    d.req.filterIndex = d.filterIndex;
    return result == TFileClose::Ok;
}

}  // namespace

// ---- The run --------------------------------------------------------------------------

bool ExecuteFileDialog(TFileDialogRequest& request) {
    // Without a window nobody can choose.
    if ((request.mode != 0 && request.mode != 1) || !ActiveBackend()) return false;
    // A note typed in save mode survives the trip to the project folder or
    // the library; it reaches the note lines only with OK.
    std::array<ShortStr, 4> memo;
    bool carried = false;
    // Each round builds a fresh dialog from the request. A project trip, or a library call that
    // chose nothing, starts another round; a cancel, an accepted name or a library choice ends the
    // function.
    for (;;) {
        TFileDialog d(request);
        if (carried) d.carriedMemo = &memo;
        const bool ok = FileRunDialog(d);
        if (d.save) {
            // Copied out because d ends with the round, while carriedMemo of the next one points
            // here.
            memo = d.memo;
            carried = true;
        }
        if (d.libraryFlag) {
            std::string chosen;
            const std::string folder = FileDirOf(request.nameBuffer);
            // The callback is set whenever this point is reached, as the library button is
            // disabled without one. Its choice is returned directly and does not pass through the
            // checks of TryClose.
            if (request.libraryCallback(folder, d.pattern, chosen)) {
                request.nameBuffer = chosen;
                return true;
            }
            continue;
        }
        if (d.projectFlag) continue;
        return ok;
    }
}

// ---- The note form ----------------------------------------------------------------------

bool RunNoteForm(std::string& note, const std::string& okCaption, const std::string& cancelCaption,
                 const std::string& /*questionCaption*/, const std::string& formCaption,
                 const std::string& /*questionText*/) {
    // Four fields of 50 characters: the 4 x 50 limit holds while typing,
    // so the question on excess text never arises.
    if (!ActiveBackend()) return false;
    std::array<ShortStr, 4> lines = SplitNote(note);
    TScreenWindow w;
    // The form is 56 cells wide and 12 high: three columns of margin, the 50 of a field and three
    // more. With ScreenWidth 1023 it starts at column (128 - 56) / 2 = 36.
    const i32 col0 = std::max(((ScreenWidth + 1) / 8 - 56) / 2, 0), row0 = std::max(((ScreenHeight + 1) / 16 - 12) / 2, 0);
    w.left = i16(col0 * 8);
    w.right = i16(w.left + 56 * 8 - 1);
    w.top = i16(row0 * 16);
    w.bottom = i16(w.top + 12 * 16 - 1);
    w.rows = 12;
    const u8 savedMode = CursorMode;
    CursorMode = 4;
    OpenScreenWindow(w);
    DrawPlainButton(w.left, w.top, w.right,
                    formCaption.empty() ? std::string("Dateinotiz-Eingabe - maximal 4 x 50 Zeichen") : formCaption,
                    w.bottom);
    const TButtonRec ok = ButtonRec(1, w.left + 112, w.top + 136, w.left + 112 + 81, w.top + 161);
    const TButtonRec cancel = ButtonRec(1, w.left + 248, w.top + 136, w.left + 248 + 81, w.top + 161);
    auto draw = [&] {
        for (int k = 0; k < 4; ++k)
            CellTextRgbBox(col0 + 3, row0 + 3 + k, PadRight(lines[std::size_t(k)].View(), kNoteLineLength), 0xFFFFFF, 0,
                           false);
        DrawTextButton(okCaption.empty() ? std::string("OK") : okCaption, ok, 0, 274, false);
        DrawTextButton(cancelCaption.empty() ? std::string("Abbrechen") : cancelCaption, cancel, 0, 274, false);
    };
    draw();
    WaitMouseRelease();
    int result = 0;
    bool clickPending = false;  // a field was left with a click that still acts
    while (result == 0) {
        TrackViewCursorPlain();
        clickPending = false;
        if (ButtonCode == 4) {
            result = 2;
        } else if (ButtonCode == 2) {
            // Fields begin three rows below the form's top, so row 0 to 3 is the index into lines;
            // anything else is outside them.
            const i32 row = CursorPosY / 16 - (row0 + 3);
            if (PointInRect(ok, CursorPosX, CursorPosY)) result = 1;
            else if (PointInRect(cancel, CursorPosX, CursorPosY)) result = 2;
            else if (row >= 0 && row < 4 && CursorPosX >= (col0 + 3) * 8 && CursorPosX < (col0 + 53) * 8) {
                TFieldResult r = 0;
                ShortStr line = lines[std::size_t(row)];
                // As in EditMemoLine, a copy is edited and result 3 discards it.
                EditTextField(i16(col0 + 3), i16(row0 + 3 + row), kNoteLineLength, 0, line, 261, 274, r);
                if (r != 3) lines[std::size_t(row)] = line.View().substr(0, kNoteLineLength);
                draw();
                clickPending = r == 2 && TextFieldEndedByClick;
            }
        }
        // After an edit that ended with a click there is no wait, so the next pass still finds the
        // button down and acts on its new position. This lets one click go from a field to OK or
        // to another field.
        if (ButtonCode != 0 && !clickPending) WaitMouseRelease();
    }
    CloseScreenWindow(w);
    CursorMode = savedMode;
    // On cancel the caller's note has not been touched, since the edits were made in lines.
    if (result != 1) return false;
    note.clear();
    for (int k = 0; k < 4; ++k) note += (k ? "\r\n" : "") + lines[std::size_t(k)].Str();
    return true;
}

}  // namespace quor
