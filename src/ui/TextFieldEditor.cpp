/*
 * Runs a one-line input field in character cells and reports as a small number why it ended.
 * EditScrollingTextField polls the mouse, takes keys from the buffer, changes the text held in a
 * TEditedField and draws it again until a result other than 0 appears. EditTextField is the same
 * loop with no room to scroll. The cursor bar is painted over before each change and shown again
 * after the redraw. The two TextFieldEnded flags are cleared when a field starts, so a caller has
 * to read them before it opens the next one.
 */
#include "ui/TextFieldEditor.h"

#include <algorithm>
#include <string>

#include "foundation/base/KeyCodes.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/calculator/PocketCalculator.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/Clipboard.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/ViewCursor.h"
#include "platform/Backend.h"
#include "ui/InputLine.h"

namespace quor {

bool TextFieldEndedByClick = false;
bool TextFieldEndedByTab = false;
void (*TextFieldTypingHook)(const std::string& text) = nullptr;

namespace {

// Scan codes of the Ctrl keys the editor knows, and the codes the key
// buffer gives for Ctrl+Home and Ctrl+End.
enum : u8 {
    kScanCtrlLeft = 115,
    kScanCtrlRight = 116,
    kTextFieldScanCtrlEnd = 117,
    kTextFieldScanCtrlHome = 119,
    kCtrlHomeKey = 254,
    kCtrlEndKey = 255
};

// Alt keys of mode 0 that type a special character: scan code, character.
constexpr u8 kAltSpecials[][2] = {{20, 31}, {21, 27}, {22, 22}, {25, 4},  {31, 19}, {33, 219}, {34, 24},
                                  {35, 30}, {37, 25}, {44, 8},  {45, 26}, {47, 29}, {49, 15}};

// Function and cursor keys shared with ReadKeyCode; 0 for others.
u8 KeyResult(u8 scan) {
    // With the usual scan code 59 for F1 this gives 8, and F8 (66) gives 15.
    if (scan >= kScanF1 && scan <= kScanF8) return u8(scan - 51);
    switch (scan) {
    case kScanF10: return 17;
    case kScanUp: return 4;
    case kScanDown: return 5;
    case kScanPgDn: return 6;
    case kScanPgUp: return 7;
    default: return 0;
    }
}

bool IsNumberStart(u8 c) { return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+'; }

// A key from the buffer, waiting for it (bounded by the input source).
bool NextKey(u8& key) {
    for (;;) {
        if (!ActiveBackend()) return false;
        if (KeyBuffer.count > 0) {
            key = ReadKey();
            return true;
        }
        // The mouse is read here too, so that a held button ends the wait for the second key and
        // the main loop can act on the button.
        MouseButtonState();
        if (ButtonCode != 0) return false;
    }
}

struct TEditedField {
    i16 column, row, width;
    TFieldMode mode;
    std::string text;
    i16 background, textColour;
    // Counts from 1 and stands before the character at this place; text.size() + 1 is the place
    // after the last one. The index into text is therefore cursor - 1.
    int cursor = 1;
    TCursorBar bar;
    i32 maxLength = 0;  // characters the text may hold (the width, or more with scrolling)
    int offset = 0;     // characters scrolled out to the left

    // Keeps the cursor inside the cells.
    void Scroll() {
        if (maxLength <= width) {
            offset = 0;
            return;
        }
        // With 10 cells, 20 characters and the cursor at 21, the second test moves offset to 11,
        // which puts the cursor in cell 10. If the text then shrinks to 15 with the cursor at 16,
        // the clamp pulls offset back to 6, so that hidden characters come back into cells that
        // would otherwise stay empty.
        if (cursor - 1 < offset) offset = cursor - 1;
        if (cursor - offset > width) offset = cursor - width;
        offset = std::clamp(offset, 0, std::max(0, int(text.size()) + 1 - width));
    }
    void ShowBar() {
        Scroll();
        bar.column = column;
        bar.row = row;
        bar.width = width;
        bar.pos = i16(cursor - offset);
        bar.Show();
    }
    void PaintOverBar() { bar.PaintOver(); }
    void Blink() { bar.Blink(); }
    void Draw() {
        const i32 rgb = background == 260 ? ColorCodeToRgb(510) : ColorCodeToRgb(background);
        GdiFillRect(8 * column, 16 * row + 4, 8 * (column + width) - 1, 16 * row + 15, rgb);
        Scroll();
        // One asterisk for each character keeps the cursor and the scrolling the same as for plain
        // text.
        std::string shown = mode == 6 ? std::string(text.size(), '*') : text;
        if (maxLength > width) shown = shown.substr(std::size_t(std::min<int>(offset, int(shown.size()))), std::size_t(width));
        CellText(column, row, shown, background, textColour, false);
        CopyPenMode();
    }
    void Insert(u8 c) {
        // At the limit the character is dropped with a beep, and text and cursor stay as they are.
        if (i32(text.size()) < maxLength) {
            text.insert(std::size_t(cursor - 1), 1, char(c));
            ++cursor;
        } else {
            BeepBySetting();
        }
    }
};

}  // namespace

void ReadKeyCode(TFieldResult& result) {
    const u8 scan = ReadKey();
    if (scan == kScanF9) {
        CallHelpHook();
        return;
    }
    // A scan code without a mapping leaves result as the caller set it.
    if (u8 r = KeyResult(scan)) result = r;
}

void EditTextField(i16 column, i16 row, i16 width, TFieldMode mode, ShortStr& text, i16 background,
                   i16 textColour, TFieldResult& result) {
    // The width doubles as maxLength, so Scroll keeps the offset at 0.
    EditScrollingTextField(column, row, width, width, mode, text, background, textColour, result);
}

void EditScrollingTextField(i16 column, i16 row, i16 width, i32 maxLength, TFieldMode mode, ShortStr& text,
                            i16 background, i16 textColour, TFieldResult& result) {
    result = 0;
    TEditedField f{column, row, width, mode, text.Str(), background, textColour, 1, TCursorBar{}};
    // Never less than the cells; more only up to a short string's 255.
    f.maxLength = std::max<i32>(width < 0 ? 0 : width, std::min<i32>(maxLength, 255));
    f.cursor = i32(f.text.size()) + 1;
    // From mode 2 up, a digit, point or sign typed as the very first key replaces the old text:
    // 12.5 and then 7 gives 7. Another first key, such as End, uses up this chance, and 7 then
    // gives 12.57.
    bool firstKey = mode >= 2;
    // Without this wait a button still down from the click that led here would end the field at
    // once through FieldMouseResult.
    WaitMouseRelease();
    HideMouseCursor();
    f.Draw();
    f.ShowBar();
    // With no window to take input from, the loop is skipped and the field counts as cancelled.
    if (!ActiveBackend()) result = 3;
    TextFieldEndedByClick = false;
    TextFieldEndedByTab = false;
    while (result == 0) {
        if ((result = FieldMouseResult()) != 0) {
            TextFieldEndedByClick = result == 2;
            break;
        }
        if (KeyBuffer.count > 0) {
            u8 key = ReadKey();
            if (mode == 1 || mode == 6) key = UpperKey(key);
            // Mode 5 is left out because number lists need their commas.
            if (key == ',' && mode >= 2 && mode <= 4) key = '.';
            const bool first = firstKey;
            firstKey = false;
            f.PaintOverBar();
            if (key >= 32) {
                // In a field of one cell each typed character takes the place of the old one.
                if (width == 1 || (first && IsNumberStart(key))) {
                    f.text.assign(1, char(key));
                    f.cursor = 2;
                } else {
                    f.Insert(key);
                }
            } else if (key != 0) {
                switch (key) {
                case 1:  // Ctrl-A: cut everything
                    TextToClipboard(f.text);
                    f.text.clear();
                    f.cursor = 1;
                    break;
                case 3: TextToClipboard(f.text); break;
                case 22:  // Ctrl-V: append the clipboard
                    // The clipboard goes to the end, wherever the cursor stands. With room for 10,
                    // 6 characters held and 8 pasted, the 14 are cut to 10 and the cursor lands on
                    // 11.
                    f.text += ClipboardText();
                    f.cursor = i32(f.text.size()) + 1;
                    if (i32(f.text.size()) > f.maxLength) {
                        f.text.resize(std::size_t(f.maxLength < 0 ? 0 : f.maxLength));
                        f.cursor = f.maxLength + 1;
                    }
                    break;
                case 8:
                    if (f.cursor > 1) {
                        // With the cursor at 4 in "abcd" this removes index 2, the c, and the
                        // cursor goes to 3.
                        f.text.erase(std::size_t(f.cursor - 2), 1);
                        --f.cursor;
                    }
                    break;
                case 25:
                    f.text.clear();
                    f.cursor = 1;
                    // The text is cleared in each mode, but only mode 0 also leaves the field.
                    if (mode == 0) result = 18;
                    break;
                case 13: result = 2; break;
                case 9:
                    result = 2;
                    TextFieldEndedByTab = true;
                    break;
                case 27: result = 3; break;
                case 2:
                    if (mode == 0) result = u8(155 + f.cursor);
                    break;
                case 5:
                    if (mode == 0) result = 126;
                    break;
                case 12:
                    if (mode == 0) result = 125;
                    break;
                case 19:
                    if (mode == 0) result = 127;
                    break;
                case 11:
                    // Ctrl-K and a letter or a Ctrl-letter; any other key,
                    // an extended one read whole, ends the request.
                    if (mode == 0) {
                        u8 next = 0;
                        if (NextKey(next)) {
                            if (next == 0) {
                                u8 scan = 0;
                                NextKey(scan);
                            } else {
                                next = UpperKey(next);
                                // Ctrl-K and then C gives 18 + 2 + 1 = 21; Ctrl-C, code 3, gives
                                // 18 + 3 = 21 as well.
                                if (next >= 'A' && next <= 'Z') result = u8(18 + next - 'A' + 1);
                                else if (next >= 1 && next <= 26) result = u8(18 + next);
                            }
                        }
                    }
                    break;
                default: break;
                }
            } else if (KeyBuffer.count > 0) {
                const u8 scan = ReadKey();
                const bool ctrl = !IsCtrlUp();
                switch (scan) {
                case kScanHome: f.cursor = 1; break;
                case kScanEnd: f.cursor = i32(f.text.size()) + 1; break;
                case kScanLeft:
                case kScanRight:
                    // Ctrl with an arrow counts both as a plain arrow code with Ctrl held and as
                    // one of the separate codes below, with the same results.
                    if (ctrl) result = scan == kScanRight ? 121 : 122;
                    else if (mode == 3) result = scan == kScanLeft ? 45 : 46;
                    else if (scan == kScanLeft && f.cursor > 1) --f.cursor;
                    else if (scan == kScanRight && f.cursor <= i32(f.text.size())) ++f.cursor;
                    break;
                case kScanCtrlRight: result = 121; break;
                case kScanCtrlLeft: result = 122; break;
                case kTextFieldScanCtrlHome: case kCtrlHomeKey: result = 123; break;
                case kTextFieldScanCtrlEnd: case kCtrlEndKey: result = 124; break;
                case kScanDel:
                    // These modes erase nothing here; the caller gets 47 and decides what Del
                    // does.
                    if (mode == 3 || mode == 4) result = 47;
                    else if (f.cursor <= i32(f.text.size())) f.text.erase(std::size_t(f.cursor - 1), 1);
                    break;
                case kScanAltE: result = 44; break;
                case kScanF9: CallHelpHook(); break;
                case kScanAltR:
                    if (mode >= 2) {
                        ShortStr calc;
                        PocketCalculator(calc);
                        // An empty answer from the calculator leaves the text and the cursor
                        // alone.
                        if (!calc.Empty()) {
                            f.text = calc.Str().substr(0, std::size_t(f.maxLength < 0 ? 0 : f.maxLength));
                            f.cursor = i32(f.text.size()) + 1;
                        }
                        break;
                    }
                    [[fallthrough]];
                default:
                    if (u8 r = KeyResult(scan)) {
                        result = r;
                    } else if (mode == 0) {
                        // The room test comes first so that a full field ignores the key without
                        // the beep of Insert. Insert is called directly because most of these
                        // characters lie below 32: a 27 or an 8 sent through the key branch above
                        // would act as Esc or Backspace.
                        for (const auto& s : kAltSpecials)
                            if (s[0] == scan && i32(f.text.size()) < f.maxLength) f.Insert(s[1]);
                    }
                    break;
                }
            }
            f.Draw();
            // The hook runs between the redraw and the bar, so the bar goes on last, over whatever
            // the hook may draw.
            if (TextFieldTypingHook != nullptr) TextFieldTypingHook(f.text);
            f.ShowBar();
        }
        f.Blink();
        // A pending redraw replaces a result that a key has just given, so 3 can also follow an
        // Enter.
        if (RedrawRequest != 0) result = 3;
    }
    f.PaintOverBar();
    f.Draw();
    // The edited text goes back on each way out, also after Esc. A caller that wants the old text
    // must keep a copy, as CheckedTextInput does.
    text = f.text;
}

u8 UpperKey(u8 c) {
    if (c >= 'a' && c <= 'z') return u8(c - 32);
    // The umlauts are not 32 apart as a-z and A-Z are, so each needs its own pair.
    if (c == 129) return 154;  // DOS umlauts
    if (c == 132) return 142;
    if (c == 148) return 153;
    return c;
}

TFieldResult FieldMouseResult() {
    MouseButtonState();
    switch (ButtonCode) {
    case 2: return 2;
    case 4: case 6: return 3;
    case 1: return 9;
    default: return 0;
    }
}

}  // namespace quor
