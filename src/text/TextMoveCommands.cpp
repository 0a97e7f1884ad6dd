#include "text/TextMoveCommands.h"

#include <cstdio>

#include "cycles/HelpLineCommands.h"
#include "cycles/SnapInputCommands.h"
#include "drawing/UndoStore.h"
#include "fonts/TextStore.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "platform/Backend.h"
#include "text/TextBlocks.h"
#include "text/TextWorkspace.h"
#include "ui/InputLine.h"
#include "ui/MenuLists.h"
#include "ui/PointInput.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr i16 kMsgTextMoveMoveTitle = 777, kMsgOutsideView = 3140;
constexpr i16 kMsgPromptAbsolute = 32, kMsgPromptRelative = 79, kMsgPromptAlongX = 80, kMsgPromptAlongY = 81;

struct TModeEntry {
    i16 caption;
    const char* keyword;
    u8 mode;
};
constexpr TModeEntry kTextMoveModes[] = {{664, "ABSOLUT", kMoveAbsolute},
                                 {665, "RELATIV", kMoveRelative},
                                 {666, "SCHIEBEN", kMoveAlongX},
                                 {667, "SCHIEBEY", kMoveAlongY}};

std::string TextMoveFixed3(f32 v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.3f", f64(v));
    return buf;
}

i16 TextMovePromptOf(u8 mode) {
    switch (mode) {
    case kMoveRelative: return kMsgPromptRelative;
    case kMoveAlongX: return kMsgPromptAlongX;
    case kMoveAlongY: return kMsgPromptAlongY;
    default: return kMsgPromptAbsolute;
    }
}

// The axes of the mode take the point.
void FollowPoint(u8 mode, f32 px, f32 py, f32& x, f32& y) {
    if (mode & kMoveAlongX) x = px;
    if (mode & kMoveAlongY) y = py;
}

bool InsideView(f32 x, f32 y) {
    i32 sx = 0, sy = 0;
    WorldToScreenPlain(x, y, sx, sy);
    return sx >= ViewLeft && sx <= ViewRight && sy >= ViewTop && sy <= ViewBottom;
}

void DrawMoveItems(const TTextMove& m) {
    DrawCachedFrame();
    DrawPositionMarkAt(m.x, m.y);
}

void EraseMoveItems() {
    EraseBlockFrame();
    ErasePositionMark();
}

}  // namespace

void MoveModeMenu(TMenuList& list) {
    InitMenuList(list);
    list.X = i16(ScreenWidth - 200);
    list.Y = 80;
    list.Title = MessageText(kMsgTextMoveMoveTitle, -20);
    for (std::size_t k = 0; k < std::size(kTextMoveModes); ++k) {
        list.Captions[k] = MessageText(kTextMoveModes[k].caption, -12);
        list.Keywords[k] = kTextMoveModes[k].keyword;
    }
    list.Result = 1;
}

u8 ChooseMoveMode() {
    TMenuList list;
    MoveModeMenu(list);
    RunMenuList(list);
    if (list.Result < 1 || list.Result > i16(std::size(kTextMoveModes))) return 0;
    return kTextMoveModes[std::size_t(list.Result - 1)].mode;
}

std::string MoveDeltaText(const TTextMove& m) {
    const f32 dx = m.x - m.startX, dy = m.y - m.startY;
    switch (m.mode) {
    case kMoveAlongX: return "dX=" + TextMoveFixed3(dx);
    case kMoveAlongY: return "dY=" + TextMoveFixed3(dy);
    case kMoveRelative: return "dX=" + TextMoveFixed3(dx) + " dY=" + TextMoveFixed3(dy);
    default: return "X=" + TextMoveFixed3(m.x) + " Y=" + TextMoveFixed3(m.y);
    }
}

void ShowMoveDelta(TTextMove& m) {
    const f32 dx = m.x - m.shownX, dy = m.y - m.shownY;
    if (TextMarks.frameKind == 1) {
        TextMarks.blockExtent.min.x += dx;
        TextMarks.blockExtent.min.y += dy;
        TextMarks.blockExtent.max.x += dx;
        TextMarks.blockExtent.max.y += dy;
    } else if (TextMarks.frameKind == 2) {
        for (TFramePoint* c : {&TextMarks.lineFrame.c0, &TextMarks.lineFrame.c1, &TextMarks.lineFrame.c2,
                               &TextMarks.lineFrame.c3}) {
            c->x += dx;
            c->y += dy;
        }
    }
    m.shownX = m.x;
    m.shownY = m.y;
    ShowStatusInfo(m.mode == kMoveAbsolute ? "PosAbs" : "PosRel", MoveDeltaText(m));
}

bool TypedMoveTarget(u8 mode, const std::string& typed, f32 startX, f32 startY, f32 cursorX, f32 cursorY, f32& x,
                     f32& y) {
    x = startX;
    y = startY;
    if (typed.find_first_not_of(' ') == std::string::npos) {
        FollowPoint(mode, cursorX, cursorY, x, y);
        return true;
    }
    TParsedPoints pts{};
    i16 count = 0;
    ParseCoordinates(typed, pts, 0, count);
    const f32 a = pts.p[0].x, b = pts.p[0].y;
    switch (mode) {
    case kMoveAlongX:
        if (count != 1) return false;
        x = startX + a;
        return true;
    case kMoveAlongY:
        if (count != 1) return false;
        y = startY + a;
        return true;
    case kMoveRelative:
        if (count != 2) return false;
        x = startX + a;
        y = startY + b;
        return true;
    case kMoveAbsolute:
        if (count != 2) return false;
        x = a;
        y = b;
        return true;
    default: return false;
    }
}

void MoveTextLine(u8 mode) {
    if (mode == 0) mode = ChooseMoveMode();
    if (mode == 0) return;
    ShowPrompt(MessageText(TextMovePromptOf(mode), -kMessageTextLength));
    WriteCurrentTextLine();
    SaveUndoState(kUndoTextStore);
    ErasePositionMark();

    // The block's first line is what moves.
    const i16 current = CurrentTextLineNo;
    int first = current, last = current;
    FindTextBlock(current, TextBlockMode != 0, first, last);
    CurrentTextLineNo = i16(first);
    LoadOrCreateTextLine(CurrentTextLineNo);

    const TTextWorkspaceMarks saved = TextMarks;
    TTextMove m;
    m.mode = mode;
    m.startX = m.x = m.shownX = CurrentTextLine.x;
    m.startY = m.y = m.shownY = CurrentTextLine.y;
    FollowPoint(mode, CursorRec.x, CursorRec.y, m.x, m.y);

    // A move entered with the button held (a click on the current line) is
    // a drag: the line follows the cursor's way from where it was grabbed,
    // so a click that does not move leaves it where it is.
    const bool drag = mode == kMoveRelative && (MouseFlags & 1);
    TQ2RRecord grab{};
    grab.kind = 10;
    grab.x = CursorRec.x;
    grab.y = CursorRec.y;
    SnapToHelpLines(grab);
    if (drag) {
        m.x = m.startX;
        m.y = m.startY;
    }

    HideMouseCursor();
    EraseBlockFrame();
    ShowMoveDelta(m);
    DrawMoveItems(m);

    // The axes of the mode follow the cursor snapped to the help lines.
    auto follow = [&] {
        TQ2RRecord at{};
        at.kind = 10;
        at.x = CursorRec.x;
        at.y = CursorRec.y;
        SnapToHelpLines(at);
        if (drag) {
            at.x = m.startX + (at.x - grab.x);
            at.y = m.startY + (at.y - grab.y);
        }
        f32 x = m.x, y = m.y;
        FollowPoint(mode, at.x, at.y, x, y);
        if (x == m.x && y == m.y) return;
        EraseMoveItems();
        m.x = x;
        m.y = y;
        ShowMoveDelta(m);
        DrawMoveItems(m);
    };
    ShortStr text;
    bool accepted = false;
    if (drag) {
        do {
            if (!ActiveBackend()) ButtonCode = 4;
            else TrackViewCursor();
            follow();
        } while (ButtonCode == 2);
        accepted = ButtonCode == 0;
    } else {
        WaitMouseRelease();
        ClearKeyBuffer();
        ButtonCode = 0;
        // Text that is no number, or a value out of reach, is refused; a
        // count of numbers that does not fit the mode cancels the move.
        do {
            EditInputLine(text);
            if (!ActiveBackend()) ButtonCode = 4;
            if (TypedEntryRefused(text, MessageText(TextMovePromptOf(mode), -kMessageTextLength), 0)) continue;
            follow();
        } while (ButtonCode == 0);
        accepted = ButtonCode == 2;
    }
    EraseMoveItems();

    bool moved = false;
    if (accepted && drag) {
        moved = true;
        CurrentTextLine.x = m.x;
        CurrentTextLine.y = m.y;
    } else if (accepted) {
        TQ2RRecord cursor{};
        SnapMousePoint(cursor);
        f32 x = 0, y = 0;
        if (TypedMoveTarget(mode, text.Str(), m.startX, m.startY, cursor.x, cursor.y, x, y)) {
            if (!InsideView(x, y)) ShowInfo(MessageText(kMsgOutsideView, -kMessageTextLength));
            m.x = x;
            m.y = y;
            ShowMoveDelta(m);
            CurrentTextLine.x = x;
            CurrentTextLine.y = y;
            moved = true;
        }
    }
    if (!moved) TextMarks = saved;
    TextMarks.frameDrawn = 0;
    TextMarks.markDrawn = 0;
    ClearPromptArea();
    WaitMouseRelease();

    DrawMouseCursor(CursorPosX, CursorPosY);
    ApplyLineProperty(first, CurrentTextLine, 0);
    CurrentTextLineNo = current;
    LoadOrCreateTextLine(CurrentTextLineNo);
    DrawBlockFrame();
    DrawPositionMark();
}

}  // namespace quor
