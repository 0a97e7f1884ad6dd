#include "shell/TextEditor.h"
#include <algorithm>
#include <vector>
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/screen/SystemBoxes.h"
#include "platform/Backend.h"
#include "platform/Cp1252.h"
#include "shell/PullDownMenus.h"
#include "shell/ShellServices.h"
#include "shell/TextFiles.h"
#include "ui/FileSelection.h"
#include "ui/Frames.h"
#include "ui/TextInputBox.h"

namespace quor {

namespace {

// The editor's own texts (the caller may replace them).
constexpr i16 kMsgEditorCaption = 7950;
constexpr i16 kMsgMenuFirst = 7951;  // 7951..7967: the seventeen menu captions
constexpr i16 kMsgQuestionCaption = 7968, kMsgQuestionText = 7969;
constexpr i16 kMsgTextEditorErrorCaption = 7970, kMsgLoadError = 7971, kMsgSaveError = 7972;
constexpr i16 kMsgFindPrompt = 7973, kMsgReplacePrompt = 7974, kMsgReplaceWith = 7975;
constexpr i16 kMsgMatchCase = 7977;

constexpr i32 kTextEditorCaptionHeight = 20, kMenuHeight = 18, kTextEditorRow = 16, kColumn = 8;
constexpr int kFileMenu = 0, kEditMenu = 7;
enum TTextEditorItem {
    kNew = 1,
    kOpen,
    kSaveAs,
    kPrinterSetup,
    kPrint,
    kQuit,
    kUndo = 8,
    kCut,
    kCopy,
    kPaste,
    kDelete,
    kFind,
    kFindNext,
    kReplace,
    kSelectAll
};

std::string Own(i16 n) { return MessageText(n, -kMessageTextLength); }
std::string StripAmp(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), '&'), s.end());
    return s;
}

class Editor {
public:
    explicit Editor(TTextEditRequest& r) : r_(r) {}
    bool Run();

private:
    std::string Caption(int k) const {
        const std::string& c = r_.menu[size_t(k)];
        return StripAmp(c.empty() ? Own(i16(kMsgMenuFirst + k)) : c);
    }
    void Place();
    void Load(const std::string& file, bool reportMissing);
    void Paint();
    void Snapshot() { undo_.push_back({text_, cursor_}); if (undo_.size() > 200) undo_.erase(undo_.begin()); }
    void Changed() { modified_ = true; }
    bool HasSelection() const { return anchor_ >= 0 && anchor_ != cursor_; }
    std::pair<i32, i32> Selection() const { return {std::min(anchor_, cursor_), std::max(anchor_, cursor_)}; }
    void DeleteSelection();
    void Insert(const std::string& s);
    void Key(u8 key, bool extended);
    void Menu(int item);
    void MenuClick(i32 x);
    bool CloseQuery();
    void Error(bool saving, const std::string& file);
    void Find(bool askText);
    void ReplaceDialog();
    void SaveAs();
    void Open();
    // Line and column of a position, and back.
    void LineCol(i32 pos, i32& line, i32& col) const;
    i32 PosOf(i32 line, i32 col) const;
    void Click(i32 x, i32 y);

    TTextEditRequest& r_;
    std::string text_;
    i32 cursor_ = 0, anchor_ = -1;
    i32 firstLine_ = 0, firstCol_ = 0;
    bool modified_ = false, done_ = false;
    std::vector<std::pair<std::string, i32>> undo_;
    std::string findText_;
    bool matchCase_ = false;
    i32 left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    i32 fileMenuX_ = 0, editMenuX_ = 0, editMenuEnd_ = 0;
};

void Editor::Place() {
    const i32 sw = ScreenWidth + 1, sh = ScreenHeight + 1;
    if (r_.left >= 0 && r_.left < sw - 50 && r_.top >= 0 && r_.top < sh - 50 && r_.width > 50 && r_.width <= sw &&
        r_.height > 50 && r_.height <= sh) {
        left_ = r_.left;
        top_ = r_.top;
        width_ = r_.width;
        height_ = r_.height;
    } else {
        width_ = std::min(640, sw);
        height_ = std::min(480, sh);
        left_ = (sw - width_) / 2;
        top_ = (sh - height_) / 2;
    }
    width_ = std::min(width_, sw - left_);
    height_ = std::min(height_, sh - top_);
}

void Editor::Error(bool saving, const std::string& file) {
    TTextEditRequest r = r_;
    r.fileName = file;
    ShowMessageBox(Own(kMsgTextEditorErrorCaption), EditorErrorText(r, saving), 0);
}

void Editor::Load(const std::string& file, bool reportMissing) {
    std::string t;
    if (!ReadTextFileAll(file, t)) {
        if (reportMissing) Error(false, file);
        return;
    }
    text_ = t;
    cursor_ = 0;
    anchor_ = -1;
    firstLine_ = firstCol_ = 0;
}

void Editor::LineCol(i32 pos, i32& line, i32& col) const {
    line = 0;
    i32 start = 0;
    for (i32 i = 0; i < pos && i < i32(text_.size()); ++i)
        if (text_[size_t(i)] == '\n') {
            ++line;
            start = i + 1;
        }
    col = pos - start;
}

i32 Editor::PosOf(i32 line, i32 col) const {
    i32 pos = 0;
    for (i32 l = 0; l < line; ++l) {
        const size_t nl = text_.find('\n', size_t(pos));
        if (nl == std::string::npos) return i32(text_.size());
        pos = i32(nl) + 1;
    }
    size_t end = text_.find('\n', size_t(pos));
    if (end == std::string::npos) end = text_.size();
    return std::min(pos + std::max(0, col), i32(end));
}

void Editor::Paint() {
    HideMouseCursor();
    const i32 right = left_ + width_ - 1, bottom = top_ + height_ - 1;
    GdiFillRect(left_, top_, right, top_ + kTextEditorCaptionHeight - 1, ColorCodeToRgb(1));
    SetBkOpaque(false);
    SetDrawColor(15);
    std::string caption = r_.caption.empty() ? Own(kMsgEditorCaption) + " - [" + r_.fileName + "]" : r_.caption;
    TextOutSmall(left_ + 6, top_ + 6, caption);
    const i32 menuTop = top_ + kTextEditorCaptionHeight;
    GdiFillRect(left_, menuTop, right, menuTop + kMenuHeight - 1, ColorCodeToRgb(260));
    SetDrawColor(0);
    fileMenuX_ = left_ + 6;
    TextOutSmall(fileMenuX_, menuTop + 5, Caption(kFileMenu));
    editMenuX_ = fileMenuX_ + TextWidthSmall(Caption(kFileMenu)) + 16;
    TextOutSmall(editMenuX_, menuTop + 5, Caption(kEditMenu));
    editMenuEnd_ = editMenuX_ + TextWidthSmall(Caption(kEditMenu));
    const i32 textTop = menuTop + kMenuHeight;
    GdiFillRect(left_, textTop, right, bottom, ColorCodeToRgb(261));
    SetPenColorCode(7);
    GdiFrameRect(left_, top_, right, bottom);
    // Keep the cursor in sight.
    const i32 rows = std::max(1, (bottom - textTop - 4) / kTextEditorRow), cols = std::max(1, (width_ - 8) / kColumn);
    i32 line, col;
    LineCol(cursor_, line, col);
    if (line < firstLine_) firstLine_ = line;
    if (line >= firstLine_ + rows) firstLine_ = line - rows + 1;
    if (col < firstCol_) firstCol_ = col;
    if (col >= firstCol_ + cols) firstCol_ = col - cols + 1;
    const auto [selFrom, selTo] = HasSelection() ? Selection() : std::pair<i32, i32>{-1, -1};
    i32 pos = PosOf(firstLine_, 0);
    for (i32 r = 0; r < rows && pos <= i32(text_.size()); ++r) {
        size_t end = text_.find('\n', size_t(pos));
        if (end == std::string::npos) end = text_.size();
        const i32 y = textTop + 2 + r * kTextEditorRow;
        for (i32 c = firstCol_; c < firstCol_ + cols && pos + c < i32(end); ++c) {
            const i32 at = pos + c, x = left_ + 4 + (c - firstCol_) * kColumn;
            const bool sel = at >= selFrom && at < selTo;
            if (sel) GdiFillRect(x, y, x + kColumn - 1, y + kTextEditorRow - 1, ColorCodeToRgb(1));
            SetDrawColor(sel ? 15 : 0);
            char ch = text_[size_t(at)];
            if (ch == '\t') ch = ' ';
            TextOutDos(x, y + 3, std::string(1, ch));
        }
        if (line == firstLine_ + r) {
            const i32 x = left_ + 4 + (col - firstCol_) * kColumn;
            GdiFillRect(x, y, x + 1, y + kTextEditorRow - 1, ColorCodeToRgb(0));
        }
        if (end >= text_.size()) break;
        pos = i32(end) + 1;
    }
    PresentIfChanged(true);
}

void Editor::DeleteSelection() {
    if (!HasSelection()) return;
    const auto [a, b] = Selection();
    text_.erase(size_t(a), size_t(b - a));
    cursor_ = a;
    anchor_ = -1;
}

void Editor::Insert(const std::string& s) {
    Snapshot();
    DeleteSelection();
    text_.insert(size_t(cursor_), s);
    cursor_ += i32(s.size());
    Changed();
}

void Editor::Find(bool askText) {
    if (askText || findText_.empty()) {
        ShortStr t(findText_);
        u8 result = 0;
        TextInputBox(Caption(kFind), Own(kMsgFindPrompt), t, TFieldMode{}, 5, 40, result);
        if (result == 3) return;
        findText_ = t.Str();
        matchCase_ = AskQuestion(Own(kMsgMatchCase));
    }
    const i32 start = HasSelection() ? Selection().second : cursor_;
    const i32 at = FindText(text_, findText_, start, matchCase_);
    if (at < 0) return;
    anchor_ = at;
    cursor_ = at + i32(findText_.size());
}

void Editor::ReplaceDialog() {
    ShortStr what(findText_), with;
    u8 result = 0;
    TextInputBox(Caption(kReplace), Own(kMsgReplacePrompt), what, TFieldMode{}, 5, 40, result);
    if (result == 3 || what.Str().empty()) return;
    TextInputBox(Caption(kReplace), Own(kMsgReplaceWith), with, TFieldMode{}, 5, 40, result);
    if (result == 3) return;
    findText_ = what.Str();
    matchCase_ = AskQuestion(Own(kMsgMatchCase));
    Snapshot();
    if (ReplaceAllText(text_, findText_, with.Str(), matchCase_) > 0) Changed();
    cursor_ = std::min(cursor_, i32(text_.size()));
    anchor_ = -1;
}

void Editor::SaveAs() {
    std::string name;
    SelectFile(WorkDir, r_.defaultExt.empty() ? ".TXT" : r_.defaultExt, TFileKind(10), TFileDialogMode(1), name);
    if (name.empty()) return;
    if (name.rfind('.') == std::string::npos || name.rfind('.') < name.rfind('\\'))
        name += r_.defaultExt.empty() ? ".txt" : r_.defaultExt;
    if (!WriteTextFileSafely(name, text_)) Error(true, name);
}

void Editor::Open() {
    std::string name;
    SelectFile(WorkDir, ".*", TFileKind(10), TFileDialogMode(0), name);
    if (name.empty()) return;
    Snapshot();
    Load(name, true);
    Changed();
}

bool Editor::CloseQuery() {
    if (!modified_) return true;
    const std::string caption = r_.questionCaption.empty() ? Own(kMsgQuestionCaption) : r_.questionCaption;
    const std::string question = r_.questionText.empty() ? Own(kMsgQuestionText) : r_.questionText;
    const i32 answer = RunFlagsBox(caption, question, kMbYesNoCancel);
    if (answer == 2 || answer == kIdNone) return false;  // cancel keeps the editor open
    if (answer == 7) return true;                        // no: close without saving
    if (WriteTextFileSafely(r_.fileName, text_)) return true;
    Error(true, r_.fileName);
    return false;
}

void Editor::Menu(int item) {
    switch (item) {
    case kNew: Snapshot(); text_.clear(); cursor_ = 0; anchor_ = -1; Changed(); break;
    case kOpen: Open(); break;
    case kSaveAs: SaveAs(); break;
    case kPrinterSetup: ShellServices.printSetup(); break;
    case kPrint: ShellServices.printPlainText(text_, r_.printTitle.empty() ? kDefaultPrintTitle : r_.printTitle); break;
    case kQuit: done_ = CloseQuery(); break;
    case kUndo:
        if (!undo_.empty()) {
            text_ = undo_.back().first;
            cursor_ = std::min(undo_.back().second, i32(text_.size()));
            anchor_ = -1;
            undo_.pop_back();
            Changed();
        }
        break;
    case kCut: case kCopy:
        if (HasSelection()) {
            const auto [a, b] = Selection();
            if (Backend* be = ActiveBackend()) be->SetClipboardText(Cp1252ToUtf8(text_.substr(size_t(a), size_t(b - a))));
            if (item == kCut) {
                Snapshot();
                DeleteSelection();
                Changed();
            }
        }
        break;
    case kPaste:
        if (Backend* be = ActiveBackend()) {
            std::string s = Utf8ToCp1252Dropped(be->ClipboardText());
            s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
            if (!s.empty()) Insert(s);
        }
        break;
    case kDelete:
        if (HasSelection()) {
            Snapshot();
            DeleteSelection();
            Changed();
        }
        break;
    case kFind: Find(true); break;
    case kFindNext: Find(false); break;
    case kReplace: ReplaceDialog(); break;
    case kSelectAll: anchor_ = 0; cursor_ = i32(text_.size()); break;
    default: break;
    }
}

void Editor::MenuClick(i32 x) {
    const bool file = x < editMenuX_ - 8;
    const int first = file ? kNew : kUndo, last = file ? kQuit : kSelectAll;
    TMenuList list;
    InitPullDownList(list);
    list.X = i16(file ? fileMenuX_ : editMenuX_);
    list.Y = i16(top_ + kTextEditorCaptionHeight + kMenuHeight);
    for (int k = first; k <= last; ++k) list.Captions[size_t(k - first)] = Caption(k);
    RunMenuListEx(list, 17, 1, 4, 0);
    if (list.Result >= 1 && list.Result <= last - first + 1) Menu(first + list.Result - 1);
}

void Editor::Click(i32 x, i32 y) {
    const i32 menuTop = top_ + kTextEditorCaptionHeight, textTop = menuTop + kMenuHeight;
    if (y >= menuTop && y < textTop && x >= fileMenuX_ && x <= editMenuEnd_) {
        MenuClick(x);
        return;
    }
    if (y < textTop || x < left_ || x >= left_ + width_ || y >= top_ + height_) return;
    const i32 line = firstLine_ + (y - textTop - 2) / kTextEditorRow,
              col = firstCol_ + (x - left_ - 4 + kColumn / 2) / kColumn;
    cursor_ = PosOf(line, col);
    anchor_ = -1;
}

void Editor::Key(u8 key, bool extended) {
    i32 line, col;
    LineCol(cursor_, line, col);
    if (extended) {
        const bool shift = !IsShiftUp();
        if (shift && anchor_ < 0) anchor_ = cursor_;
        if (!shift && key != 83) anchor_ = -1;
        switch (key) {
        case 75: cursor_ = std::max(0, cursor_ - 1); break;                      // Left
        case 77: cursor_ = std::min(i32(text_.size()), cursor_ + 1); break;      // Right
        case 72: if (line > 0) cursor_ = PosOf(line - 1, col); break;            // Up
        case 80: cursor_ = PosOf(line + 1, col); break;                          // Down
        case 71: cursor_ = PosOf(line, 0); break;                                // Home
        case 79: cursor_ = PosOf(line, 1 << 30); break;                          // End
        case 73: cursor_ = PosOf(std::max(0, line - 20), col); break;            // PgUp
        case 81: cursor_ = PosOf(line + 20, col); break;                         // PgDn
        case 254: cursor_ = 0; break;                                            // Ctrl+Home
        case 255: cursor_ = i32(text_.size()); break;                            // Ctrl+End
        case 61: Menu(kFindNext); break;                                         // F3
        case 83:                                                                 // Del
            if (HasSelection()) {
                Menu(kDelete);
            } else if (cursor_ < i32(text_.size())) {
                Snapshot();
                text_.erase(size_t(cursor_), 1);
                Changed();
            }
            anchor_ = -1;
            break;
        default: break;
        }
        return;
    }
    switch (key) {
    case 1: Menu(kSelectAll); return;
    case 3: Menu(kCopy); return;
    case 6: Menu(kFind); return;
    case 14: Menu(kNew); return;
    case 15: Menu(kOpen); return;
    case 16: Menu(kPrint); return;
    case 18: Menu(kReplace); return;
    case 19: Menu(kSaveAs); return;
    case 22: Menu(kPaste); return;
    case 24: Menu(kCut); return;
    case 26: Menu(kUndo); return;
    case 27: Menu(kQuit); return;
    case 8:
        if (HasSelection()) {
            Menu(kDelete);
        } else if (cursor_ > 0) {
            Snapshot();
            text_.erase(size_t(cursor_ - 1), 1);
            --cursor_;
            Changed();
        }
        return;
    case 13: Insert("\n"); return;
    default: break;
    }
    if (key == 9 || key >= 32) Insert(std::string(1, char(key)));
}

bool Editor::Run() {
    if (!ActiveBackend()) return false;
    Place();
    Load(r_.fileName, true);
    modified_ = false;
    HBitmap under = 0;
    SaveScreenRect(left_, top_, left_ + width_ - 1, top_ + height_ - 1, under);
    WaitButtonsReleased();
    Paint();
    while (!done_) {
        if (TakeCloseRequest()) {
            done_ = CloseQuery();
            if (!done_) Paint();
            continue;
        }
        if (KeyBuffer.count > 0) {
            u8 k = ReadKey();
            bool ext = false;
            if (k == 0 && KeyBuffer.count > 0) {
                k = ReadKey();
                ext = true;
            }
            Key(k, ext);
            if (!done_) Paint();
            continue;
        }
        MouseButtonState();
        if (ButtonCode == 2) {
            i16 x, y;
            ReadMouse(x, y);
            WaitButtonsReleased();
            Click(x, y);
            Paint();
        } else if (ButtonCode != 0) {
            WaitButtonsReleased();
        }
    }
    r_.left = std::max(0, left_);
    r_.top = std::max(0, top_);
    r_.width = std::min(width_, i32(ScreenWidth + 1));
    r_.height = std::min(height_, i32(ScreenHeight + 1));
    RestoreScreenRect(left_, top_, under);
    ClearKeyBuffer();
    return modified_;
}

}  // namespace

std::string EditorErrorText(const TTextEditRequest& r, bool saving) {
    const std::string& text = saving ? r.saveError : r.loadError;
    if (!r.errorCaption.empty() && !text.empty()) return r.errorCaption + ":\r" + text + "\r" + r.fileName;
    return Own(kMsgTextEditorErrorCaption) + ":\r" + Own(saving ? kMsgSaveError : kMsgLoadError) + "\r" + r.fileName;
}

bool RunTextEditor(TTextEditRequest& request) {
    Editor e(request);
    return e.Run();
}

}  // namespace quor
