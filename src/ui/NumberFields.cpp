/*
 * Edits numbers, letters, choices and yes/no answers in character cells and tells the caller by a
 * result code how the field was left, 3 being a cancel. Integers go through EditInteger and reals
 * through EditReal, which turn the value into text, let EditTextField change it, convert it back
 * and repeat until it is accepted; the public number functions differ in place, colours, width and
 * refusal rule. The letter, mark, choice and yes/no fields share RunLetterField, which polls mouse
 * and keyboard and hands ordinary keys to a callback. The Esc helpers ask before aborting and
 * report an abort through CamError.
 */
#include "ui/NumberFields.h"

#include <algorithm>

#include "foundation/base/CamState.h"
#include "foundation/base/CommandState.h"
#include "foundation/base/KeyCodes.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/Geometry2D.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "platform/Backend.h"
#include "ui/InputLine.h"
#include "ui/MenuLists.h"
#include "ui/NumberFormat.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr i16 kMsgEscAbort = 29;

constexpr i16 kNumberWidth = 8;
constexpr TFieldMode kNumberMode = 2;

// Pascal's two tests in turn: with min above max, max wins.
template <class T>
void NumberFieldsClamp(T& v, T min, T max) {
    if (!(v >= min)) v = min;  // NaN too
    if (v > max) v = max;
}

// Both comparisons are false for NaN, so a NaN is not refused here; the clamp that follows the
// edit loop turns it into min.
template <class T>
bool Outside(T v, T min, T max) {
    return v < min || v > max;
}

// Where a field goes and how it looks while edited.
struct FieldPlace {
    i16 column, row, width;
    i16 box, ink;
};

// Edits an integer until its text converts and the value is accepted.
// refuse tells for a field result whether a value outside the limits is
// sent back for editing.
template <class Text, class Refuse>
void EditInteger(i32& value, i32 max, i32 min, const FieldPlace& at, Text text, Refuse refuse,
                 TFieldResult& result) {
    // Each pass starts from a clamped value. With limits 1 to 10, a typed 25 that is refused is
    // stored, beeps and comes back in the field as 10. Text that does not convert leaves value
    // alone, so editing restarts from the last number and not from the bad text.
    for (;;) {
        NumberFieldsClamp(value, min, max);
        ShortStr s(text(value));
        EditTextField(at.column, at.row, at.width, kNumberMode, s, at.box, at.ink, result);
        i32 err = 0;
        const i32 v = ValInt(s.View(), err);
        // A cancel (Esc, right button, a redraw request, which ends the
        // field at once) keeps the value rather than edit for ever.
        if (err != 0 && result == 3) break;
        if (err != 0) continue;
        value = v;
        // InputIntegerPrompt refuses on result 2 only, the other integer fields on everything but
        // 3. A value outside the limits that is not refused leaves the loop without a beep.
        if (refuse(result) && Outside(v, min, max)) {
            BeepBySetting();
            continue;
        }
        break;
    }
    // Still needed after the loop, because a value that was outside but not refused arrives here
    // unclamped.
    NumberFieldsClamp(value, min, max);
}

// The cut takes characters from the right end: width 8 keeps at most 10 characters, width 12 keeps
// 12.
std::string RealText(f32 value, i16 width, i16 decimals) {
    std::string s = FormatReal(width, decimals, value);
    // Ten characters as in the fields of width 8; a wider field keeps its width.
    const std::size_t keep = std::size_t(std::max<i32>(10, width));
    if (s.size() > keep) s.resize(keep);
    return s;
}

// The real fields. A value that does not convert keeps the previous one.
void EditReal(f32& value, const FieldPlace& at, f32 max, f32 min, i16 decimals, bool onlyClamp,
              TFieldResult& result) {
    // The limits are parameters by value, so rounding them does not touch the caller's. It makes
    // the tested limit the one the field can show: with 2 decimals a max of 2.999 becomes 3.00,
    // and a typed 3 is accepted.
    RoundDecimals(min, decimals);
    RoundDecimals(max, decimals);
    for (;;) {
        NumberFieldsClamp(value, min, max);
        ShortStr s(RealText(value, at.width, decimals));
        EditTextField(at.column, at.row, at.width, kNumberMode, s, at.box, at.ink, result);
        i32 err = 0;
        // The text is evaluated as an expression, so 12+3.5 is stored as 15.5.
        const f32 v = EvalNumberExpr(s.View(), err);
        if (err != 0 && result == 3) break;  // as in EditInteger
        if (err != 0) continue;
        value = v;
        // After a 3 a convertible value is taken without a beep or another round. With onlyClamp
        // the beep is the whole refusal: the loop ends, result stays as it was, and the clamp
        // below brings the value to the nearer limit.
        if (result != 3 && Outside(v, min, max)) {
            BeepBySetting();
            if (!onlyClamp) continue;
        }
        break;
    }
    NumberFieldsClamp(value, min, max);
    // Replaces the text as typed, perhaps a sum or a number beyond the limits, by the value
    // actually kept, in the colours of a field at rest.
    CellText(at.column, at.row, RealText(value, at.width, decimals), kWhite, kBlack, false);
}

// Waiting for the release keeps the click that led here from also ending the field, and emptying
// the buffer keeps keys typed earlier out of the answer. Both must happen before editing starts.
void PrepareInputLine(const std::string& prompt) {
    ShowPrompt(prompt);
    WaitMouseRelease();
    ClearKeyBuffer();
}

// Tab, Enter, Esc and the extended keys; false for any other key.
bool FieldKey(u8 key, TFieldResult& result) {
    switch (key) {
    case kKeyTab: result = 5; return true;
    case kKeyEnter: result = 2; return true;
    case kKeyEsc: result = 3; return true;
    case 0: ReadKeyCode(result); return true;
    default: return false;
    }
}

// Runs a letter field: key is called for every other key until the field
// ends. As in the text field editor, a button that ends the field may still
// be held when it returns.
template <class Key>
void RunLetterField(TFieldResult& result, Key key, bool endOnRedraw = false) {
    // Zero means the field is still open. The callbacks capture the same result variable, so a
    // callback ends the loop by setting it, as EditLetterField does with 2.
    result = 0;
    WaitMouseRelease();
    // Without a backend no mouse or key input could end the loop, so the field counts as
    // cancelled.
    if (!ActiveBackend()) result = 3;
    while (result == 0) {
        if ((result = FieldMouseResult()) != 0) break;
        if (endOnRedraw && RedrawRequest != 0) {
            result = 3;
            break;
        }
        // ReadKey is called only when a key is waiting, so that the mouse and the redraw request
        // go on being polled in between.
        if (KeyBuffer.count == 0) continue;
        const u8 k = ReadKey();
        if (!FieldKey(k, result)) key(k);
    }
}

std::string YesText() { return MessageText(kMsgYes, 5); }
std::string NoText() { return MessageText(kMsgNo, -kMessageTextLength); }

// Tests capitals only: a lower-case j counts as no. Typed keys therefore go through UpperKey
// first, and the stored answer is J or N.
bool IsYes(char letter) { return letter == 'J' || letter == 'O' || letter == 'Y'; }

}  // namespace

// ---- Number fields ------------------------------------------------------------

void InputIntegerPrompt(const std::string& prompt, i16& value, i16 max, i16 min, TFieldResult& result) {
    PrepareInputLine(prompt);
    // Kept because EditInteger clamps even before the first edit. With a max of 20 and a value of
    // 50 the field shows 20, yet a cancel gives back 50.
    const i16 held = value;
    i32 v = value;
    const FieldPlace at{InputLineState.column, kInputLineRow, kNumberWidth, kWhite, kBlack};
    EditInteger(
        v, max, min, at, [](i32 x) { return IntToText(x, kNumberWidth); }, [](TFieldResult r) { return r == 2; },
        result);
    value = i16(v);
    ClearPromptArea();
    if (result == 3) value = held;
}

void InputRealField(f32& value, i16 column, i16 row, f32 max, f32 min, i16 decimals, TFieldResult& result) {
    EditReal(value, FieldPlace{column, row, kNumberWidth, kBlack, kWhite}, max, min, decimals, false, result);
}

void InputRealField3(f32& value, i16 column, i16 row, f32 max, f32 min, TFieldResult& result) {
    InputRealField(value, column, row, max, min, 3, result);
}

void InputRealFieldWidth(f32& value, i16 column, i16 row, f32 max, f32 min, i16 width, i16 decimals,
                         TFieldResult& result) {
    EditReal(value, FieldPlace{column, row, width, kBlack, kWhite}, max, min, decimals, false, result);
}

void StepperTypedField(f32& value, i16 column, i16 row, f32 max, f32 min, i16 decimals, TFieldResult& result) {
    EditReal(value, FieldPlace{column, row, kNumberWidth, kBlack, kWhite}, max, min, decimals, true, result);
}

void InputRealFieldClamped(f32& value, i16 column, i16 row, f32 max, f32 min, i16 width, i16 decimals,
                           TFieldResult& result) {
    EditReal(value, FieldPlace{column, row, width, kBlack, kWhite}, max, min, decimals, true, result);
}

// A false return does not mean an untouched value: text that converts is stored and clamped even
// on Esc, so a caller that needs the old number must keep its own copy.
bool AskReal(const std::string& prompt, f32& value, i16 decimals, f32 max, f32 min) {
    PrepareInputLine(prompt);
    TFieldResult result = 0;
    // The input line is edited black on white.
    EditReal(value, FieldPlace{InputLineState.column, kInputLineRow, kNumberWidth, kWhite, kBlack}, max, min,
             decimals, false, result);
    ClearPromptArea();
    return result != 3;
}

void InputLongField(i32& value, i32 max, i32 min, i16 column, i16 row, TFieldResult& result) {
    const FieldPlace at{column, row, kNumberWidth, kBlack, kWhite};
    EditInteger(
        value, max, min, at, [](i32 x) { return LongToText(x, kNumberWidth); },
        [](TFieldResult r) { return r != 3; }, result);
    // Shows the value after clamping and takes the field out of its inverted colours.
    CellText(column, row, LongToText(value, kNumberWidth), kWhite, kBlack, false);
}

void InputLongFieldWidth(i32& value, i32 max, i32 min, i16 width, i16 column, i16 row, TFieldResult& result) {
    const FieldPlace at{column, row, width, kBlack, kWhite};
    EditInteger(
        value, max, min, at, [width](i32 x) { return LongToText(x, width); }, [](TFieldResult r) { return r != 3; },
        result);
    CellText(column, row, LongToText(value, width), kWhite, kBlack, false);
}

void InputIntField(i16& value, i16 max, i16 min, i16 width, i16 column, i16 row, TFieldResult& result) {
    // Editing in 32 bits lets a typed 40000 be seen as outside the limits; converted straight to
    // 16 bits it would wrap to -25536. After the clamp the value fits i16 again.
    i32 v = value;
    const FieldPlace at{column, row, width, kBlack, kWhite};
    EditInteger(
        v, max, min, at, [width](i32 x) { return IntToText(x, width); }, [](TFieldResult r) { return r != 3; },
        result);
    value = i16(v);
    CellText(column, row, IntToText(value, width), kWhite, kBlack, false);
}

// ---- Letter and choice fields -----------------------------------------------------

void EditLetterField(char& letter, const std::string& allowed, i16 column, i16 row, TFieldResult& result) {
    auto show = [&](bool highlight) { CellText(column, row, std::string(1, letter), kWhite, kBlack, highlight); };
    show(true);
    RunLetterField(result, [&](u8 k) {
        // The exact letter is tried before the capital, so a list holding both cases can tell them
        // apart. With "aB" a typed a gives a, and a typed b gives B.
        std::size_t at = allowed.find(char(k));
        if (at == std::string::npos) at = allowed.find(char(UpperKey(k)));
        if (at == std::string::npos) return;
        letter = allowed[at];
        show(true);
        result = 2;
    });
    show(false);
}

void WaitOnMarkField(char mark, i16 column, i16 row, TFieldResult& result) {
    auto show = [&](bool highlight) { CellText(column, row, std::string(1, mark), kWhite, kBlack, highlight); };
    show(true);
    // The empty callback drops ordinary keys, and the true argument lets a redraw request end the
    // wait.
    RunLetterField(result, [](u8) {}, true);
    show(false);
}

void EditChoiceField(char& letter, const TChoiceOptions& options, i16 column, i16 row, TFieldResult& result) {
    auto find = [&](char l) -> const TChoiceOption* {
        for (const TChoiceOption& o : options)
            if (o.letter != 0 && o.letter == l) return &o;
        return nullptr;
    };
    // Length of the text now on screen, kept between calls of show. When a text of 6 characters
    // gives way to one of 3, three blanks are written from column + 3 on.
    std::size_t shownLength = 0;
    auto show = [&](bool highlight) {
        const TChoiceOption* o = find(letter);
        std::string s = o ? o->text.substr(0, kChoiceTextMax) : std::string();
        // An empty choice still needs one cell, or nothing would show where the highlighted field
        // is.
        if (s.empty()) s = " ";
        CellText(column, row, s, kWhite, kBlack, highlight);
        // A shorter text than the one before: the rest of the old one goes.
        if (shownLength > s.size())
            CellText(column + i32(s.size()), row, std::string(shownLength - s.size(), ' '), kWhite, kBlack, false);
        shownLength = s.size();
    };
    show(true);
    RunLetterField(result, [&](u8 k) {
        char c = char(UpperKey(k));
        // Done before the search, so a typed O looks for the option lettered J. A blank passes
        // without having an option.
        if (c == 'O') c = 'J';
        if (c != ' ' && !find(c)) return;
        letter = c;
        show(true);
    });
    show(false);
}

void AskYesNoList(i16 x, i16 y, const std::string& question, char& answer) {
    TMenuList list;
    InitMenuList(list);
    list.X = x;
    list.Y = y;
    list.Title = question;
    list.Captions[0] = YesText();
    list.Keywords[0] = "OK";
    list.Captions[1] = NoText();
    list.Keywords[1] = "Abbruch";
    list.Result = 1;
    RunMenuList(list);
    // Only the two entries change the answer; closing the list or clicking outside gives another
    // result and leaves it as it was.
    if (list.Result == 1) answer = 'J';
    else if (list.Result == 2) answer = 'N';
}

// Results 6 and 7 stay set, so the caller can still act on the key. After the list the result
// becomes 0, the value of a field not yet ended. The list's y is in pixels: row 5 gives 16 * 5 +
// 18 = 98.
void YesNoFromResult(char& answer, TFieldResult& result, i16 x, i16 row) {
    if (result == 6) {
        answer = 'N';
    } else if (result == 7) {
        answer = 'J';
    } else if (result == 9) {
        AskYesNoList(x, i16(16 * row + 18), "", answer);
        result = 0;
    }
}

std::string YesNoText(char letter) { return "   " + (IsYes(letter) ? YesText() : NoText()); }

std::string YesNoFieldText(char letter) {
    const std::string yes = YesText(), no = NoText();
    std::string shown = IsYes(letter) ? yes : no;
    shown.resize(std::max(yes.size(), no.size()), ' ');
    return shown;
}

void EditYesNoField(char& answer, i16 column, i16 row, TFieldResult& result, bool letterEnds) {
    // An answer that is no yes letter, a blank for instance, is shown with the no text but stays
    // unchanged until a letter is typed.
    auto show = [&](bool highlight) { CellText(column, row, YesNoFieldText(answer), kWhite, kBlack, highlight); };
    show(true);
    RunLetterField(result, [&](u8 k) {
        const u8 key = UpperKey(k);
        if (key == 'J' || key == 'O' || key == 'Y') answer = 'J';
        else if (key == 'N') answer = 'N';
        else return;
        show(true);
        if (letterEnds) result = 2;
    });
    show(false);
}

f32 IsYesLetter(char letter) { return IsYes(letter) ? 1.0f : 0.0f; }

// ---- Esc test ------------------------------------------------------------------

bool EscPressed() { return TakeEscKey() && ConfirmEscAbort(); }

// A no leaves CamError alone and writes no log line, so the polling loop can simply go on.
bool ConfirmEscAbort() {
    bool yes = false;
    AskMessage(kMsgEscAbort, yes);
    if (!yes) return false;
    CamError = 1;
    LogCommand(u16(CurrentCommand), TimeText() + " " + "Abbruch mit Esc-Taste");
    return true;
}

bool EscPressedKeepClip() {
    // Clip and window size are read before the reset, since the question may stay open while the
    // window is resized.
    const i16 left = ViewPortLeft, top = ViewPortTop, right = ViewPortRight, bottom = ViewPortBottom;
    const i16 width = ScreenWidth, height = ScreenHeight;
    ResetViewPort();
    if (EscPressed()) return true;
    // A clip marked invalid is not put back once the window changed size.
    const bool invalid = left < 0 && top < 0;
    // The clip is skipped only if left and top are both negative and width and height have both
    // changed. On an abort this line is not reached and the full client area stays in force.
    if (!(invalid && ScreenWidth != width && ScreenHeight != height)) SetViewPort(left, top, right, bottom);
    return false;
}

}  // namespace quor
