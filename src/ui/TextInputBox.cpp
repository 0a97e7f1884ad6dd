/*
 * Puts windows around the field editor. PlaceBox or MaskedTextBoxLayout fixes the position, and
 * the two TextInputBox functions open the window and run EditTextField again until a key or a
 * click ends the box. Clicks are sorted out here, because the editor reports only that the button
 * went down. CheckedTextInput repeats the first box until the characters pass or the user cancels.
 * AskNumberList builds on that and hands the text to ReadNumberList, which feeds a ListReader one
 * character at a time.
 */
#include "ui/TextInputBox.h"

#include <algorithm>

#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/ViewCursor.h"
#include "ui/ButtonBox.h"
#include "ui/Frames.h"
#include "ui/ScreenWindows.h"

namespace quor {

namespace {

constexpr i16 kMsgNumberListError = 6400;
constexpr char kNumberListChars[] = "1234567890-, ";
constexpr TFieldMode kNumberListMode = 5;
constexpr i16 kNumberListLength = 255;

bool TextInputBoxStrictlyInside(i32 l, i32 t, i32 r, i32 b, i32 x, i32 y) { return x > l && x < r && y > t && y < b; }

// The number-list reader's state: a number being read, a range start.
struct ListReader {
    explicit ListReader(TNumberFlags& f) : flags(f) {}
    TNumberFlags& flags;
    std::string buffer;
    i32 rangeStart = -1;  // none
    bool error = false;

    // The number in the buffer, or -1 (an error) when it is not one of 0..199.
    i32 Number() {
        i32 pos = 0;
        const i32 n = ValInt(buffer, pos);
        if (pos != 0 || n < 0 || n >= i32(flags.size())) {
            // The error is only remembered. Reading goes on, and later numbers still set their
            // flags.
            error = true;
            return -1;
        }
        return n;
    }
    void SetRange(i32 from, i32 to) {
        if (to < from) {
            error = true;
            return;
        }
        for (i32 k = from; k <= to; ++k) flags[std::size_t(k)] = 1;
    }
    // Ends a number at a comma, a blank or the end of the text. For 5-8 it finds 5 in rangeStart
    // and 8 in the buffer and sets the flags 5 to 8; without a start it sets just the one number.
    // An empty buffer returns early, so repeated commas count as one.
    void Close() {
        if (buffer.empty()) return;
        const i32 n = Number();
        buffer.clear();
        if (n >= 0) SetRange(rangeStart >= 0 ? rangeStart : n, n);
        rangeStart = -1;
    }
    // The number before a hyphen becomes the start of a range and is not flagged yet. In 5-8-10
    // the second hyphen sets 5 to 8 and makes 8 the new start, from which Close sets 8 to 10.
    void Hyphen() {
        if (buffer.empty()) return;
        const i32 n = Number();
        buffer.clear();
        if (n < 0) return;
        if (rangeStart >= 0) SetRange(rangeStart, n);
        rangeStart = n;
    }
};

}  // namespace

void PlaceBox(i16 placement, i32 width, i32 height, i32& left, i32& top) {
    i16 cx = 0, cy = 0;
    ScreenCentre(cx, cy);
    const bool keypad = placement >= 1 && placement <= 9;
    const i32 column = keypad ? (placement - 1) % 3 : 1, line = keypad ? (placement - 1) / 3 : 1;
    left = column == 0 ? ViewLeft : column == 1 ? cx - width / 2 : ScreenWidth - width;
    top = line == 0 ? ViewTop : line == 1 ? cy - height / 2 : ScreenHeight - height;
    // Rounding down puts the box on the 8 x 16 cells in which the editor draws: 724 becomes 720. A
    // box larger than the screen starts at 0 instead of at a negative place.
    left = std::max(left, 0) / 8 * 8;
    top = std::max(top, 0) / 16 * 16;
}

void TextInputBox(const std::string& title, const std::string& prompt, ShortStr& text, TFieldMode mode,
                  i16 placement, i16 width, u8& result) {
    // The field and one cell of margin on either side.
    const i32 w = (width + 2) * 8, h = 70;
    i32 left = 0, top = 0;
    PlaceBox(placement, w, h, left, top);
    TScreenWindow win;
    win.left = i16(left);
    win.top = i16(top);
    win.right = i16(left + w);
    win.bottom = i16(top + h);
    win.rows = i16(h / 16 + 1);
    win.rowSized = 1;
    HideMouseCursor();
    OpenScreenWindow(win);
    TButtonRec cancel{}, ok{};
    auto draw = [&] {
        DrawDialogFrame(win, title, false, cancel, ok);
        // With the top at 160 the bottom is 230 and the row 13, so the cells of the field begin at
        // y 208 and the prompt at 198.
        const i32 column = win.left / 8 + 1, row = win.bottom / 16 - 1;
        GdiFillRect(8 * column - 2, 16 * row + 2, 8 * (column + width) + 1, 16 * row + 17, ColorCodeToRgb(261));
        SetDrawColor(3);
        SetBkOpaque(false);
        TextOutSmall(8 * column, 16 * row - 10, prompt);
        CopyPenMode();
    };
    draw();
    result = 0;
    while (result != 3 && result != 8) {
        // Worked out from win on each pass, since a drag of the title strip can move the window
        // between two edits.
        const i16 column = i16(win.left / 8 + 1), row = i16(win.bottom / 16 - 1);
        TFieldResult r = 0;
        EditTextField(column, row, width, mode, text, 261, 1, r);
        result = r;
        // Without a left click there is no place to test, and the loop condition decides: 3 and 8
        // leave, other results start the editor again with the text so far.
        if (ButtonCode != 2) continue;
        // The limits themselves do not count as inside, so the line at win.right - 26 belongs to
        // neither button.
        if (TextInputBoxStrictlyInside(win.right - 48, win.top + 4, win.right - 26, win.top + 26, MouseX, MouseY)) {
            result = 8;
        } else if (TextInputBoxStrictlyInside(win.right - 26, win.top + 4, win.right - 4, win.top + 26, MouseX,
                                              MouseY)) {
            result = 3;
        } else if (placement > 0 && MouseY > win.top && MouseY < win.top + 22) {
            CursorPosX = MouseX;
            CursorPosY = MouseY;
            DragScreenWindow(win);
            result = 0;
        }
    }
    CloseScreenWindow(win);
}

TMaskedBoxLayout MaskedTextBoxLayout(const std::string& caption, const std::string& label, i16 fieldWidth) {
    const i32 labelWidth = TextWidthSmall(label);
    // With a label of 100 pixels, 10 cells and a caption of 200 pixels the first sum is 128 + 80 +
    // 16 = 224 and the second 264, so the caption decides.
    const i32 width = std::max(((labelWidth + 30) / 8) * 8 + 8 * fieldWidth + 16, TextWidthSmall(caption) + 64);
    TMaskedBoxLayout b;
    b.left = ((ScreenWidth - width) / 2) / 8 * 8;
    b.top = std::max(0, (ScreenHeight / 2 - 48) / 16 * 16);
    b.right = b.left + width;
    b.bottom = b.top + 94;
    // The 100 pixel label gives 130 / 8 = 16 columns. The field then begins 128 pixels from the
    // box edge, clear of the label, which is drawn from 8 to 108.
    b.fieldColumn = i16((labelWidth + 30) / 8 + b.left / 8);
    b.fieldRow = i16(b.top / 16 + 3);
    return b;
}

void TextInputBox(const std::string& caption, const std::string& label, ShortStr& text, i16 fieldWidth,
                  i16 maxLength) {
    const TMaskedBoxLayout b = MaskedTextBoxLayout(caption, label, fieldWidth);
    TScreenWindow win;
    win.left = i16(b.left);
    win.top = i16(b.top);
    win.right = i16(b.right);
    win.bottom = i16(b.bottom);
    win.rows = i16(94 / 16 + 1);
    win.rowSized = 1;
    HideMouseCursor();
    OpenScreenWindow(win);
    TButtonRec cancel{}, ok{};
    DrawDialogFrame(win, caption, false, cancel, ok);
    SetDrawColor(3);
    SetBkOpaque(false);
    TextOutSmall(b.left + 8, b.top + 54, label);
    TextOutSmall(8 * b.fieldColumn, 16 * (b.fieldRow - 1), text.Str());
    CopyPenMode();
    ShortStr copy;
    // The editor writes its text back even on a cancel, so it works on a copy and the caller's
    // text is set only after the loop.
    copy = text.View().substr(0, std::size_t(kMaskedEditLength));
    u8 result = 0;
    while (result != 2 && result != 3 && result != 8) {
        TFieldResult r = 0;
        EditTextField(b.fieldColumn, b.fieldRow, fieldWidth, 6, copy, 261, 1, r);
        result = r;
        // Enter also gives 2 but goes on from here to the loop condition, which ends the box. The
        // reset to 0 below therefore meets only clicks.
        if (ButtonCode != 2) continue;
        if (TextInputBoxStrictlyInside(b.right - 26, b.top + 3, b.right - 3, b.top + 26, MouseX, MouseY)) result = 3;
        else if (TextInputBoxStrictlyInside(b.right - 48, b.top + 3, b.right - 25, b.top + 26, MouseX, MouseY))
            result = 8;
        else if (result == 2) result = 0;  // a click elsewhere keeps editing
    }
    if (result != 3) text = copy.View().substr(0, std::size_t(std::max<i16>(maxLength, 0)));
    CloseScreenWindow(win);
}

void CheckedTextInput(const std::string& title, const std::string& prompt, ShortStr& text, i16 maxLength,
                      TFieldMode mode, std::string_view allowed, i16 placement, i16 width, u8& result) {
    // What a cancel gives back; a text longer than maxLength comes back cut.
    const std::string held = text.Str().substr(0, std::size_t(std::max<i16>(maxLength, 0)));
    do {
        TextInputBox(title, prompt, text, mode, placement, width, result);
        // The box ends only with 3 or 8, so 2 and 3 are the two results left from here on.
        if (result == 8) result = 2;
        if (result != 2) continue;
        if (!allowed.empty()) {
            for (char c : text.View())
                if (allowed.find(c) == std::string_view::npos) {
                    ErrorSound();
                    result = 0;
                    break;
                }
        }
    } while (result != 2 && result != 3);
    if (result == 3) text = held;
    else if (text.Length() > maxLength) text.SetLength(std::max<i16>(maxLength, 0));
}

bool ReadNumberList(std::string_view text, TNumberFlags& flags) {
    flags.fill(0);
    ListReader r(flags);
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    char previous = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ') {
            // A blank after a hyphen leaves previous alone, so "5 - 8" reads as 5-8. In "1 2" the
            // 2 finds a blank before it and first closes the 1.
            if (previous != '-') previous = ' ';
            continue;
        }
        if (c >= '0' && c <= '9') {
            if (previous == ' ') r.Close();  // blanks separate numbers
            r.buffer += c;
        } else if (c == ',') {
            r.Close();
        } else if (c == '-') {
            r.Hyphen();
        } else {
            // AskNumberList lets no such character through, but a direct caller can get here.
            r.error = true;
        }
        previous = c;
    }
    // The last number has no separator after it.
    r.Close();
    return !r.error;
}

void AskNumberList(const std::string& title, const std::string& prompt, TNumberFlags& flags, i16 placement,
                   i16 width, u8& result) {
    ShortStr text;
    CheckedTextInput(title, prompt, text, kNumberListLength, kNumberListMode, kNumberListChars, placement, width,
                     result);
    // Needed for the cancel; ReadNumberList clears the flags for itself.
    flags.fill(0);
    if (result == 3) return;
    // The characters have passed by now, so what fails here is a number such as 200 or a range
    // such as 8-5.
    if (!ReadNumberList(text.View(), flags)) {
        ShowInfo(MessageText(kMsgNumberListError, -kMessageTextLength));
        result = 3;
    }
}

}  // namespace quor
