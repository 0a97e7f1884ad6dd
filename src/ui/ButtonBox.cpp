/*
 * Draws the button bars, frames and small boxes that dialogs share, and tests clicks against them.
 * The bar and frame functions draw the face first and then place icon buttons through
 * PlaceIconButton, which fills in the rectangles that later hit tests use. ButtonMessageBox is the
 * modal part: it cuts its text into lines, has ButtonMessageBoxSpec describe the box, and loops
 * until a button or key gives a result. PictureTextBox and ShowInfoPanel only draw and return at
 * once, so removing their output is up to the caller.
 */
#include "ui/ButtonBox.h"

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/PictureArchive.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/Icons.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/screen/SystemBoxes.h"
#include "foundation/view/ViewCursor.h"
#include "platform/Backend.h"
#include "ui/Frames.h"
#include "ui/HelpPictures.h"

namespace quor {

namespace {
constexpr i16 kMsgInfoTitle = 2674;
}  // namespace

namespace {

// A short caption for a square icon button whose picture is missing: the
// dialog buttons by what they do, any other by its keyword's first letters.
std::string IconButtonStandIn(const std::string& icon) {
    // A keyword not in this table is cut to three characters, so "Drucker" would show as "Dru".
    static const struct {
        const char* icon;
        const char* text;
    } kStandIns[] = {{"OK", "OK"}, {"Abbruch", "Esc"}, {"SpeichUnter", "Sav"}, {"OEFFNEN", "Opn"}, {"KHilfe", "?"}};
    for (const auto& s : kStandIns)
        if (icon == s.icon) return s.text;
    return icon.substr(0, 3);
}

}  // namespace

// A record whose visible flag is 0 is left alone and nothing is drawn, so callers must set the
// flag first. Otherwise the record is replaced by a 22 by 22 square at (x, y), in which the 16 by
// 16 picture leaves a border of 3 pixels.
void PlaceIconButton(TButtonRec& button, i32 x, i32 y, const std::string& icon) {
    if (!button.visible) return;
    button = ButtonRec(1, x, y, x + 22, y + 22);
    if (NamedPictureExists(icon)) {
        DrawTextButton(" ", button, 260, 274, false);
        DrawNamedBitmap(x + 3, y + 3, 16, 16, icon, kSrcCopy);
        return;
    }
    // Without its picture the button says what it does instead of showing
    // a blank face.
    DrawTextButton(IconButtonStandIn(icon), button, 260, 274, false);
}

void PlaceCancelButton(i32 x, i32 y, TButtonRec& button) {
    // The record may come in zeroed or hidden, and PlaceIconButton would then skip it.
    button.visible = 1;
    PlaceIconButton(button, x, y, "Abbruch");
}

void PlaceOkButton(i32 x, i32 y, TButtonRec& button) {
    button.visible = 1;
    PlaceIconButton(button, x, y, "OK");
}

// Row, rightColumn and rows are in character cells of 8 by 16 pixels: row 2 with 10 rows covers y
// 32 to 191. The window always starts at the left screen edge.
void OpenOkCancelWindow(TScreenWindow& window, i16 row, i16 rightColumn, TButtonRec& ok, TButtonRec& cancel,
                        const std::string& caption, i16 rows) {
    window.left = 0;
    window.right = i16(8 * rightColumn);
    window.top = i16(16 * row);
    window.bottom = i16(16 * row + 16 * rows - 1);
    window.rows = rows;
    OpenScreenWindow(window);
    DrawStyledButton(window.left, window.top, window.right, 1, caption, window.bottom);
    PlaceCancelButton(window.right - 26, window.top + 4, cancel);
    // Buttons are 22 pixels wide, so OK at right - 48 ends exactly where cancel at right - 26
    // begins.
    PlaceOkButton(window.right - 48, window.top + 4, ok);
}

void DrawOkCancelBar(i32 left, i32 top, i32 right, TButtonRec& cancel, TButtonRec& ok, const std::string& caption,
                     i32 bottom) {
    DrawStyledButton(left, top, right, 1, caption, bottom);
    PlaceCancelButton(right - 26, top + 4, cancel);
    PlaceOkButton(right - 48, top + 4, ok);
}

void DrawDialogFrame(const TScreenWindow& w, const std::string& caption, bool sunken, TButtonRec& cancel,
                     TButtonRec& ok) {
    // The caption loses characters from its end until it leaves 60 pixels free, 48 of them for the
    // two buttons; a window 300 wide keeps at most 240 pixels of text.
    std::string cap = caption;
    while (!cap.empty() && TextWidthSmall(cap) > w.right - w.left - 60) cap.pop_back();
    DrawStyledButton(w.left, w.top, w.right, 3, cap, w.bottom);
    if (sunken) DrawSunkenBox(w.left + 4, w.top + 27, w.right - 4, 0, w.bottom - 4);
    else DrawSunkenFrame(w.left + 4, w.top + 27, w.right - 4, w.bottom - 4);
    PlaceCancelButton(w.right - 26, w.top + 4, cancel);
    PlaceOkButton(w.right - 48, w.top + 4, ok);
}

void DrawDialogBar5(i32 left, i32 top, i32 right, TButtonRec& cancel, TButtonRec& ok, TButtonRec& saveAs,
                    TButtonRec& open, TButtonRec& help, i32 style, const std::string& caption, i32 bottom) {
    DrawStyledButton(left, top, right, style, caption, bottom);
    // Both arrays must keep the same order, as position k also sets the place: cancel is outermost
    // and each further button sits 22 pixels to its left.
    TButtonRec* buttons[5] = {&cancel, &ok, &saveAs, &open, &help};
    const char* icons[5] = {"Abbruch", "OK", "SpeichUnter", "OEFFNEN", "KHilfe"};
    for (int k = 0; k < 5; ++k) {
        buttons[k]->visible = 1;
        PlaceIconButton(*buttons[k], right - 26 - 22 * k, top + 4, icons[k]);
    }
}

bool MouseInRect(const TButtonRec& b) { return PointInRect(b, MouseX, MouseY); }

bool ButtonClicked(const TButtonRec& b) { return ButtonCode == 2 && MouseInRect(b); }

namespace {
// The edges themselves don't count, so a click on a border line hits nothing.
bool ButtonBoxStrictlyInside(i32 l, i32 t, i32 r, i32 b, i32 x, i32 y) { return x > l && x < r && y > t && y < b; }
}  // namespace

// Rows are 16 pixels high from top: with top 100 and first 3, a click at y 140 gives 3 + 40 / 16 =
// 5. A click below the last row but inside the area selects last; without a hit row keeps its
// value.
void HitTestRows(i32 left, i32 top, i32 right, i32 bottom, i16 first, i16 last, i16& row) {
    i16 x, y;
    ReadMouse(x, y);
    if (ButtonCode != 2 || !ButtonBoxStrictlyInside(left, top, right, bottom, x, y)) return;
    const i32 r = first + (y - top) / 16;
    if (r < first) return;
    row = i16(std::min<i32>(r, last));
}

// OK is tested first, then cancel, then the rows. Result becomes 8 for OK or 3 for cancel and is
// otherwise untouched, so the caller must preset it to tell a new result from an old one.
void HitTestDialog(i32 left, i32 top, i32 right, i32 bottom, i16 first, i16 last, const TButtonRec& okRect,
                   const TButtonRec& cancelRect, i16& row, i16& result) {
    i16 x, y;
    ReadMouse(x, y);
    if (ButtonCode != 2) return;
    if (ButtonBoxStrictlyInside(okRect.left, okRect.top, okRect.right, okRect.bottom, x, y)) result = 8;
    else if (ButtonBoxStrictlyInside(cancelRect.left, cancelRect.top, cancelRect.right, cancelRect.bottom, x, y))
        result = 3;
    else HitTestRows(left, top, right, bottom, first, last, row);
}

namespace {

// Lines up to CR or LF, each cut to 80 characters; runs of line breaks
// count as one, so empty lines vanish. At most six.
std::vector<std::string> BoxLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t i = 0;
    while (i < text.size() && lines.size() < 6) {
        std::size_t end = text.find_first_of("\r\n", i);
        if (end == std::string::npos) end = text.size();
        // The cut drops the rest of a long line instead of wrapping it, because i moves on to the
        // line's real end.
        lines.push_back(text.substr(i, std::min<std::size_t>(end - i, 80)));
        i = end;
        while (i < text.size() && (text[i] == '\r' || text[i] == '\n')) ++i;
    }
    return lines;
}

}  // namespace

// Describes the box without drawing it. Buttons without a caption are left out, but the others
// keep their numbers: with only the first and third captions set, spec.buttons holds 1 and 3.
BoxSpec ButtonMessageBoxSpec(const std::string& caption, const std::string& text, const std::string& caption1,
                             const std::string& icon1, const std::string& caption2, const std::string& icon2,
                             const std::string& caption3, const std::string& icon3) {
    const std::vector<std::string> lines = BoxLines(text);
    BoxSpec spec;
    spec.caption = caption.substr(0, 29);
    spec.warningIcon = false;
    for (std::size_t k = 0; k < lines.size(); ++k) spec.text += (k ? "\n" : "") + lines[k];
    const std::string captions[3] = {caption1.substr(0, 16), caption2.substr(0, 16), caption3.substr(0, 16)};
    const std::string* icons[3] = {&icon1, &icon2, &icon3};
    i32 widest = 0;
    for (int k = 0; k < 3; ++k) {
        widest = std::max(widest, TextWidthSmall(captions[k]) + (icons[k]->empty() ? 0 : 16));
        if (!captions[k].empty()) {
            spec.buttons.push_back(k + 1);
            spec.labels.push_back(captions[k]);
        }
    }
    // All buttons share the width of the widest caption plus 16 pixels, rounded up to a multiple
    // of 8: a widest of 50 gives 8 * (73 / 8) = 72.
    spec.buttonWidth = 8 * ((widest + 16 + 7) / 8);
    return spec;
}

// Returns 1 to 3 for the caption buttons, 0 for the cancel button or ButtonCode 4, and the
// caller's own values for F1 and F2. With empty text or no backend it returns before the box opens
// and result stays as it was, so callers should preset it.
void ButtonMessageBox(const std::string& caption, const std::string& text, const std::string& caption1,
                      const std::string& icon1, const std::string& caption2, const std::string& icon2,
                      const std::string& caption3, const std::string& icon3, i16 resultF1, i16 resultF2,
                      i16& result) {
    HideMouseCursor();
    const std::vector<std::string> lines = BoxLines(text);
    if (lines.empty()) return;
    const BoxSpec spec = ButtonMessageBoxSpec(caption, text, caption1, icon1, caption2, icon2, caption3, icon3);
    if (!ActiveBackend()) return;

    i32 l, t, r, b;
    BoxRect(spec, l, t, r, b);
    TScreenWindow w;
    w.left = i16(l);
    w.top = i16(t);
    w.right = i16(r + 1);
    w.bottom = i16(b + 1);
    w.rows = RowsForHeight(b - t + 3);
    OpenScreenWindow(w);
    DrawBox(spec, l, t, r, b);
    // Index 0 is the cancel button and 1 to 3 are the button numbers, so the index found in the
    // loop is the result itself. Numbers without a button stay zeroed and are ignored through
    // their visible flag.
    TButtonRec hit[4] = {};
    PlaceCancelButton(r - 26, t + 4, hit[0]);
    for (std::size_t k = 0; k < spec.buttons.size(); ++k) {
        i32 bl, bt, br, bb;
        BoxButtonRect(spec, k, bl, bt, br, bb);
        hit[spec.buttons[k]] = ButtonRec(1, bl, bt, br, bb);
    }
    const std::string& last = lines.back();
    // Text that begins with a line break yields an empty first line, so the last line may be empty
    // and back() needs this check.
    if (!last.empty() && (last.back() == '!' || last.back() == '?')) ErrorSound();

    const u8 savedMode = CursorMode;
    CursorMode = 4;
    // A button still held from the click that led here must not answer the box at once.
    WaitMouseRelease();
    for (bool done = false; !done;) {
        TrackViewCursorPlain();
        if (ButtonCode == 2) {
            for (int k = 0; k < 4 && !done; ++k)
                if (hit[k].visible && PointInRect(hit[k], CursorPosX, CursorPosY)) {
                    result = i16(k);
                    done = true;
                }
        } else if (ButtonCode == 4) {
            result = 0;
            done = true;
        } else if (ButtonCode == 1 && ExtendedKeyFlag) {  // F2
            result = resultF2;
            done = true;
        } else if (ExtendedKeyFlag && PendingKey == 59) {
            // 59 is the scan code of F1.
            result = resultF1;
            done = true;
        }
    }
    // The closing click is used up here, before the window goes, so that it can't act on what lies
    // beneath.
    WaitMouseRelease();
    HideMouseCursor();
    CursorMode = savedMode;
    CloseScreenWindow(w);
}

// Empty lines are dropped and the box is centred in the view. With 30 characters as the longest
// line, a 200 by 100 picture and three lines, it is 240 + 16 = 256 wide and 100 + 48 + 64 = 212
// high.
void PictureTextBox(const std::string& caption, const std::array<std::string, 6>& lines,
                    const std::string& pictureName, i32 pictureWidth, i32 pictureHeight) {
    std::vector<std::string> shown;
    std::size_t longest = 0;
    for (const std::string& l : lines) {
        if (l.empty()) continue;
        shown.push_back(l);
        longest = std::max(longest, l.size());
    }
    const i32 width = std::max<i32>(8 * i32(longest), pictureWidth) + 16;
    const i32 height = pictureHeight + 16 * i32(shown.size()) + 64;
    const i32 left = (ViewLeft + ViewRight) / 2 - width / 2, top = (ViewTop + ViewBottom) / 2 - height / 2;
    const i32 right = left + width, bottom = top + height, middle = (left + right) / 2;
    HideMouseCursor();
    DrawGradientButton(left, top, right, caption, bottom);
    DrawSunkenFrame(left + 4, top + 28, right - 4, bottom - 4);
    DrawArchivePictureAt(ProgramDir + kProgramPictureArchive, pictureName, middle - pictureWidth / 2, 1.0, top + 32,
                         pictureHeight, pictureWidth);
    SetDrawColor(274);
    SetTextJustify(1, 2);
    for (std::size_t k = 0; k < shown.size(); ++k)
        TextOutNarrow(middle, top + pictureHeight + 48 + 16 * i32(k), shown[k]);
    // The justification outlasts this call, so left alignment is set again for the text drawn
    // later.
    SetTextJustify(0, 2);
    CopyPenMode();
}

void ShowInfoPanel(const std::array<std::string, 7>& labels, const std::array<std::string, 7>& values) {
    int rows = 0;
    // This condition must match the skip in the drawing loop, or the panel's height would no
    // longer fit its lines.
    for (int k = 0; k < 7; ++k)
        if (!labels[std::size_t(k)].empty() || !values[std::size_t(k)].empty()) ++rows;
    const i32 x = ViewLeft, top = ViewTop;
    HideMouseCursor();
    DrawPlainButton(x, top, x + 320, MessageText(kMsgInfoTitle, -kMessageTextLength), top + 16 * (4 + rows) - 11);
    SetBkOpaque(false);
    // Text starts on the character grid whatever the view's top is: a top of 40 is rounded down to
    // 32 and gives y 80.
    i32 y = 16 * (top / 16) + 48;
    for (int k = 0; k < 7; ++k) {
        if (labels[std::size_t(k)].empty() && values[std::size_t(k)].empty()) continue;
        SetDrawColor(274);
        TextOutSmallSized(x + 8, y, labels[std::size_t(k)], 7, 12);
        SetDrawColor(1);
        TextOutSmallSized(x + 216, y, values[std::size_t(k)], 7, 12);
        y += 16;
    }
    CopyPenMode();
}

void SetMenuListPicture(const std::string& fileName, i16 width, i16 height, TMenuList& list) {
    // When no such file exists, the list keeps the picture settings it already had.
    if (!FileExistsWild(fileName)) return;
    list.PictureName = fileName;
    list.PictureWidth = width;
    list.PictureHeight = height;
}

}  // namespace quor
