#include "ui/PointInput.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "foundation/base/CommandState.h"
#include "foundation/base/KeyCodes.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "platform/Backend.h"
#include "ui/InputLine.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr i16 kMsgTypedPointRefused = 6160, kMsgTypedPointRange = 6161;
// Typed coordinates farther from the origin than this are refused.
constexpr f32 kTypedCoordinateLimit = 1000000.0f;
constexpr i16 kMsgFirstCorner = 6, kMsgPointInputSecondCorner = 7, kMsgCountMismatch = 1610, kMsgShowInputHelp = 1865;
// The help on typed input.
constexpr TCommandCode kTypedInputHelp = 7802;
// Press-drag-release: the button still held this long and moved this far.
constexpr u32 kDragDelayMs = 200;
constexpr i32 kPointInputDragPixels = 6;

bool PointInputIsNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == '*' || c == 'x' || c == '/' ||
           c == ':' || c == 'W' || c == 'w' || c == ',';
}

// Slot 1..6: x1, y1, x2, y2, x3, y3 (packed fields: set by value).
void SetSlot(TParsedPoints& p, int slot, f32 value) {
    TQ2RRecord& r = p.p[(slot - 1) / 2];
    if (slot % 2 == 1) r.x = value;
    else r.y = value;
}

void AskForInputHelp() {
    const std::string question =
        MessageText(kMsgCountMismatch, -kMessageTextLength) + "\r\n" + MessageText(kMsgShowInputHelp, -kMessageTextLength);
    if (!AskQuestion(question)) return;
    const TCommandCode held = CurrentCommand;
    CurrentCommand = kTypedInputHelp;
    CallHelpHook();
    CurrentCommand = held;
}

// The point typed into text, when it holds two values.
bool PointInputTypedPoint(const ShortStr& text, TQ2RRecord& point) {
    TParsedPoints parsed;
    i16 count = 0;
    ParseCoordinates(text.View(), parsed, 2, count);
    if (count != 2) return false;
    point.x = parsed.p[0].x;
    point.y = parsed.p[0].y;
    return true;
}

bool PointInputNothingTyped(const ShortStr& text) {
    for (char c : text.View())
        if (c != ' ') return false;
    return true;
}

}  // namespace

// Typed text that is not a point within reach: anything but two finite
// numbers, each within the coordinate limit, is refused with a message (a
// silent stand-in, the pointer's position, would draw where the user never
// meant). A count other than two already asked whether to show the help on
// typed input: that question is the message then.
bool TypedPointRefused(const ShortStr& text) {
    if (PointInputNothingTyped(text)) return false;
    TParsedPoints parsed;
    i16 count = 0;
    ParseCoordinates(text.View(), parsed, 2, count);
    if (count > 0 && count != 2) return true;
    return TypedNumbersRefused(text, 1u << 2);
}

bool TypedNumbersRefused(const ShortStr& text, u8 acceptedCounts) {
    if (PointInputNothingTyped(text)) return false;
    TParsedPoints parsed;
    i16 count = 0;
    ParseCoordinates(text.View(), parsed, 0, count);
    bool refused = count == 0 || (acceptedCounts != 0 && (acceptedCounts & (1u << count)) == 0);
    for (int k = 0; k < count && !refused; ++k) {
        const f32 v = k % 2 == 0 ? f32(parsed.p[k / 2].x) : f32(parsed.p[k / 2].y);
        refused = !std::isfinite(v) || std::fabs(v) > kTypedCoordinateLimit;
    }
    if (refused)
        ShowInfo(MessageText(kMsgTypedPointRefused, -kMessageTextLength) + "\r\n" +
                 MessageText(kMsgTypedPointRange, -kMessageTextLength));
    return refused;
}

bool TypedEntryRefused(ShortStr& text, const std::string& prompt, u8 acceptedCounts) {
    if (ButtonCode != 2) return false;
    const bool refused =
        acceptedCounts == kTypedPointCounts ? TypedPointRefused(text) : TypedNumbersRefused(text, acceptedCounts);
    if (!refused) return false;
    RestartTypedEntry(text, prompt);
    return true;
}

void RestartTypedEntry(ShortStr& text, const std::string& prompt) {
    if (prompt.empty()) {
        // The caller's prompt stays; only the typed text goes.
        HideMouseCursor();
        CellText(InputLineState.column, kInputLineRow, std::string(text.Str().size() + 1, ' '), kWhite, kBlack, false);
        CopyPenMode();
        InputLineState.cursor = 1;
        InputLineState.cursorShown = 0;
    } else {
        ShowPrompt(prompt);
    }
    text = ShortStr();
    // Keys typed after the refusal are the new entry: the buffer is kept.
    WaitMouseRelease();
    ButtonCode = 0;
}

namespace {

// The point typed into text, or the cross-hair when nothing was typed.
void TypedOrCursorPoint(const ShortStr& text, TPointInput& point) {
    if (!PointInputNothingTyped(text) && PointInputTypedPoint(text, point)) return;
    point.x = CursorRec.x;
    point.y = CursorRec.y;
}

// retry: the prompt again after a refused entry; keys typed since belong to
// the new entry, so the key buffer is kept.
void StartInput(const std::string& prompt, bool retry = false) {
    ShowPrompt(prompt);
    WaitMouseRelease();
    if (!retry) ClearKeyBuffer();
    ButtonCode = 0;
}

bool IsEndKey() {
    return ExtendedKeyFlag && (PendingKey == kScanF1 || PendingKey == kScanF3 || PendingKey == kScanF4);
}

// The box spanned by two corners (packed fields copied first).
TExtent2D Spanned(const TQ2RRecord& a, const TQ2RRecord& b) {
    const f32 ax = a.x, ay = a.y, bx = b.x, by = b.y;
    return MakeBox(std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by));
}

// The rubber band between two corners, in XOR.
void PointInputBand(const TQ2RRecord& a, const TQ2RRecord& b) {
    SetDrawMode(kRopXor, 12);
    SetLineStyle(0, 0xFFFF, 1);
    ViewDrawBox(Spanned(a, b));
    CopyPenMode();
}

// Moves the band's second corner to the (snapped) cross-hair when it moved.
void FollowCursor(const TQ2RRecord& first, TQ2RRecord& second, TPointSnapProc snap) {
    TQ2RRecord at{0, CursorRec.x, CursorRec.y};
    if (snap) snap(at);
    if (at.x == second.x && at.y == second.y) return;
    HideMouseCursor();
    PointInputBand(first, second);
    second.x = at.x;
    second.y = at.y;
    PointInputBand(first, second);
}

}  // namespace

void ParseCoordinates(std::string_view text, TParsedPoints& points, i16 expected, i16& count) {
    points = TParsedPoints{};
    count = 0;
    std::string t(text);
    std::size_t pos = 0;
    for (int slot = 1; slot <= 6; ++slot) {
        while (pos < t.size() && !PointInputIsNumberChar(t[pos])) ++pos;
        const std::size_t start = pos;
        while (pos < t.size() && PointInputIsNumberChar(t[pos])) {
            if (t[pos] == ',') t[pos] = '.';  // 10,5 is one number
            ++pos;
        }
        if (pos == start) break;
        i32 err = 0;
        const f32 v = EvalNumberExpr(std::string_view(t).substr(start, pos - start), err);
        if (err == 0) {
            SetSlot(points, slot, v);
            count = i16(slot);
        } else {
            SetSlot(points, slot, 0);
            count = 0;
        }
    }
    points.p[0].kind = u8(count);
    if (count > 0 && expected > 0 && count != expected) AskForInputHelp();
}

void InputPoint(const std::string& prompt, TPointInput& point) {
    const bool continuous = point.kind == 255;
    if (!continuous) point.kind = 0;
    i16 state = 1;
    ShortStr text;
    for (bool retry = false;; retry = true) {
        StartInput(prompt, retry);
        text = ShortStr();
        do {
            EditInputLine(text);
            if (continuous) MouseInViewArea(state);
        } while (ButtonCode == 0 && state != 2);
        if (ButtonCode != 2 || state == 2 || !TypedPointRefused(text)) break;
    }
    TypedOrCursorPoint(text, point);
    point.kind = ButtonCode == 4 ? 0 : 10;
    ClearPromptArea();
    if (state == 2) point.kind = 255;
}

void InputPointTracked(const std::string& prompt, TPointInput& point, TPointTrackProc track) {
    point.kind = 0;
    ShortStr text;
    bool drawn = false;
    f32 bx = 0, by = 0;
    for (;;) {
        StartInput(prompt);
        text = ShortStr();
        do {
            EditInputLine(text);
            const f32 cx = CursorRec.x, cy = CursorRec.y;
            if (!drawn || cx != bx || cy != by) {
                if (drawn) track(bx, by);
                track(cx, cy);
                bx = cx;
                by = cy;
                drawn = true;
            }
        } while (ButtonCode == 0);
        if (ButtonCode != 2 || !TypedPointRefused(text)) break;
    }
    if (drawn) track(bx, by);
    TypedOrCursorPoint(text, point);
    point.kind = ButtonCode == 4 ? 0 : 10;
    ClearPromptArea();
}

void InputPointOrKey(const std::string& prompt, TPointInput& point, void (*idle)()) {
    point.kind = 0;
    ShortStr text;
    for (bool retry = false;; retry = true) {
        StartInput(prompt, retry);
        text = ShortStr();
        do {
            EditInputLine(text);
            if (idle) idle();
        } while (ButtonCode == 0 && !IsEndKey());
        if (ButtonCode != 2 || !TypedPointRefused(text)) break;
    }
    if (ButtonCode == 0) {
        point.x = CursorRec.x;
        point.y = CursorRec.y;
        point.kind = PendingKey == kScanF1 ? 8 : PendingKey == kScanF3 ? 10 : 11;
    } else {
        TypedOrCursorPoint(text, point);
        point.kind = ButtonCode == 4 ? 0 : ButtonCode;
    }
    ClearPromptArea();
}

void InputRectangle(TExtent2D& rect, bool& ok) { InputRectangleSnapping(rect, ok, nullptr); }

void InputRectangleSnapping(TExtent2D& rect, bool& ok, TPointSnapProc snap) {
    ok = false;
    TQ2RRecord& first = rect.min;
    TQ2RRecord& second = rect.max;
    first.x = first.y = 0;
    second = first;
    InputPoint(MessageText(kMsgFirstCorner, -kMessageTextLength), first);
    if (first.kind != 10) return;
    if (snap) {
        snap(first);
        first.kind = 10;
    }
    second = first;
    Delay(20);
    HideMouseCursor();
    PointInputBand(first, second);
    const i16 x0 = MouseX, y0 = MouseY;
    const u32 t0 = TickCount();
    // Released at once: click-move-click; held and moved: press-drag-release.
    bool dragging = false;
    for (;;) {
        if (!ActiveBackend()) {
            ButtonCode = 4;
            break;
        }
        TrackViewCursor();
        if (ButtonCode != 2) break;
        if (TickCount() - t0 > kDragDelayMs && (std::abs(MouseX - x0) > kPointInputDragPixels || std::abs(MouseY - y0) > kPointInputDragPixels)) {
            dragging = true;
            break;
        }
    }
    if (dragging) {
        // Until the button is let go (a right button or a redraw request
        // cancels).
        do {
            FollowCursor(first, second, snap);
            if (!ActiveBackend()) ButtonCode = 4;
            else TrackViewCursor();
        } while (ButtonCode == 2);
        ok = ButtonCode == 0;
        if (ok) FollowCursor(first, second, snap);
        HideMouseCursor();
        PointInputBand(first, second);
    } else if (ButtonCode == 0) {
        ShortStr text;
        ClearKeyBuffer();  // once: keys typed after a refusal are the new entry
        for (;;) {
            ShowPrompt(MessageText(kMsgPointInputSecondCorner, -kMessageTextLength));
            text = ShortStr();
            do {
                EditInputLine(text);
                FollowCursor(first, second, snap);
            } while (ButtonCode == 0);
            if (ButtonCode != 2 || !TypedPointRefused(text)) break;
                WaitMouseRelease();
            ButtonCode = 0;
        }
        ok = ButtonCode == 2;
        HideMouseCursor();
        PointInputBand(first, second);
        if (ok && !PointInputNothingTyped(text)) PointInputTypedPoint(text, second);
        ClearPromptArea();
        WaitMouseRelease();
    }
    const TExtent2D box = Spanned(first, second);
    first.x = box.min.x;
    first.y = box.min.y;
    second.x = box.max.x;
    second.y = box.max.y;
    if (second.x - first.x < 0.001f || second.y - first.y < 0.001f) ok = false;
    first.kind = ok ? 255 : 0;
    if (ok) {
        HideMouseCursor();
        PointInputBand(first, second);
    }
}

}  // namespace quor
