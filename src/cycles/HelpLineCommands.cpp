/*
 * Runs the interactive side of help lines: placing, moving, deleting and switching them, and
 * snapping input to them. A command enters at HelpLineMenu, which loads the stored table into
 * HelpLines, carries out one action or loops over the menu, and writes the result back with
 * HelpLineStore. The snap functions ignore HelpLines and read the stored record into a table of
 * their own, so a change reaches them only once it is stored. SnapToHelpLines looks at
 * StartupSettings.HelpLineSnap before it reads anything, so that flag has to follow every change
 * of shown or snap.
 */
#include "cycles/HelpLineCommands.h"

#include <cmath>

#include "cycles/SnapInputCommands.h"
#include "foundation/base/CommandState.h"
#include "foundation/base/KeyCodes.h"
#include "foundation/base/RealText.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "platform/Backend.h"
#include "shell/ShellServices.h"
#include "ui/InputLine.h"
#include "ui/MenuLists.h"
#include "ui/PointInput.h"
#include "ui/PromptStrip.h"

namespace quor {

THelpLineTable HelpLines;

namespace {

// Where the help-line menu was left (it stays there between showings).
i16 lastX_ = 0, lastY_ = 0;

constexpr i16 kMsgPlaceVertical = 1135, kMsgPlaceHorizontal = 1136, kMsgListFull = 1137, kMsgHelpLineMenuTitle = 1138,
              kMsgNewHorizontal = 1139, kMsgNewVertical = 1140, kMsgMoveLine = 1141, kMsgDeleteAll = 1142,
              kMsgShowLines = 1143, kMsgHideLines = 1144, kMsgSnapOn = 1145, kMsgSnapOff = 1146,
              kMsgLinesHidden = 1147, kMsgOnFrame = 103, kMsgThroughMiddle = 2481;
constexpr i16 kPlacedColour = 1, kFollowColour = 12;
// The menu opens this far above the cursor.
constexpr i16 kMenuAbove = 32;

// Converts a pixel distance to mm at the current zoom: 10 pixels at a ViewScaleX of 4 give 2.5 mm.
// The x scale serves for distances in y as well.
f32 SnapRadiusMm(i16 pixels) { return f32(pixels) / ViewScaleX; }

// Only the coordinate across the line counts, x for a vertical line and y for a horizontal one; a
// line exactly on the border of the view is visible.
bool Visible(bool vertical, f32 p) {
    return vertical ? p >= ViewOriginX && p <= ViewMaxX : p >= ViewOriginY && p <= ViewMaxY;
}

// Snapping needs visible lines: with shown 0 and snap 1 the flag becomes false, while the table
// keeps snap for later.
void KeepSnapFlag(const THelpLineTable& t) { StartupSettings.HelpLineSnap = t.shown != 0 && t.snap != 0; }

// Writes the record and the flag together, so that the quick test in SnapToHelpLines agrees with
// the stored table.
void HelpLineStore() {
    WriteHelpLineTable(HelpLines);
    KeepSnapFlag(HelpLines);
}

void HelpLineRedraw(i16 mode, i16 redrawMode) {
    if (!(mode & kHelpLinesNoRedraw)) ShellServices.redrawScreen(redrawMode);
}

void LinesHidden(bool asError) {
    const std::string text = MessageText(kMsgLinesHidden, -kMessageTextLength);
    if (asError) ShowError(text);
    else ShowInfo(text);
}

// Adds a line and draws it; a full list gives the error box.
void AddAndDraw(bool vertical, f32 position) {
    // The returned slot number counts as true, and 0 means the list is full. A line outside the
    // view is still stored; DrawGuideLine just skips it.
    if (AddHelpLine(HelpLines, vertical, position)) {
        HideMouseCursor();
        DrawGuideLine(vertical, position, kRopCopy, kPlacedColour);
    } else {
        ShowError(MessageText(kMsgListFull, -kMessageTextLength));
    }
}

// Tracks the cursor until a button is pressed.
void TrackUntilButton() {
    do {
        // Without a backend no button could ever arrive, so the wait ends as a cancel:
        // MoveHelpLine returns at once on button 4.
        if (!ActiveBackend()) {
            ButtonCode = 4;
            break;
        }
        TrackViewCursor();
    } while (ButtonCode == 0);
}

void RunMenu(i16 mode, i16 redrawMode) {
    TMenuList list;
    i16 previous = 1;
    for (;;) {
        BuildHelpLineMenu(list, HelpLines);
        // The first showing and those after entries 1 to 3 open at the mouse, so MouseY 200 gives
        // Y 168. After other results the menu reappears where it was left.
        if (previous >= 1 && previous <= 3) {
            list.X = MouseX;
            list.Y = i16(MouseY - kMenuAbove);
        } else {
            list.X = lastX_;
            list.Y = lastY_;
        }
        RunMenuList(list);
        lastX_ = list.X;
        lastY_ = list.Y;
        const i16 r = list.Result;
        previous = r;
        if (r == 0) break;
        // A negative result carries out nothing and shows the menu again; only 0 leaves the loop.
        if (r < 1) continue;
        switch (r) {
        case 1:
        case 2:
            if (HelpLines.shown) {
                NewHelpLine(r == 2);
                HelpLineStore();
            } else {
                LinesHidden(false);
            }
            break;
        case 3:
        case 4:
            if (!HelpLines.shown) {
                LinesHidden(true);
                break;
            }
            if (r == 3) {
                const TExtent2D l = LayoutLimits;
                // The four lines are added one by one, so a list can fill up halfway: with 49
                // vertical lines the left edge takes slot 50, the right edge gives the error box,
                // and the horizontal lines are still tried.
                AddAndDraw(true, l.min.x);
                AddAndDraw(true, l.max.x);
                AddAndDraw(false, l.min.y);
                AddAndDraw(false, l.max.y);
            } else {
                const TExtent2D l = LayoutLimits;
                AddAndDraw(true, (l.min.x + l.max.x) / 2);
                AddAndDraw(false, (l.min.y + l.max.y) / 2);
            }
            HelpLineStore();
            break;
        case 5:
            if (HelpLines.shown) {
                // This click picks the line to move. It must come before MoveHelpLine, which takes
                // the line nearest to the cursor at the moment of the call.
                TrackUntilButton();
                MoveHelpLine();
                HelpLineStore();
            } else {
                LinesHidden(false);
            }
            break;
        case 6:
            if (!HelpLines.shown) {
                LinesHidden(true);
                break;
            }
            // This clears shown and snap too, so the rebuilt menu offers showing the lines again
            // and the stored snap flag turns false.
            DeleteAllHelpLines(HelpLines);
            HelpLineStore();
            HelpLineRedraw(mode, redrawMode);
            break;
        case 7:
            HelpLines.shown = HelpLines.shown ? 0 : 1;
            // Showing the lines also turns snapping on; hiding them leaves snap as it is, and
            // KeepSnapFlag then disables it through shown.
            if (HelpLines.shown) HelpLines.snap = 1;
            HelpLineStore();
            HelpLineRedraw(mode, redrawMode);
            break;
        case 8: {
            const bool wasHidden = !HelpLines.shown;
            HelpLines.snap = HelpLines.snap ? 0 : 1;
            // Switching snap on makes hidden lines visible, which needs a redraw. Switching it off
            // changes nothing on the screen.
            if (HelpLines.snap) HelpLines.shown = 1;
            HelpLineStore();
            if (HelpLines.snap && wasHidden) HelpLineRedraw(mode, redrawMode);
            break;
        }
        default: break;
        }
        KeepSnapFlag(HelpLines);
    }
}

}  // namespace

void BuildHelpLineMenu(TMenuList& list, const THelpLineTable& table) {
    InitMenuList(list);
    const bool shown = table.shown != 0;
    list.Title = MessageText(kMsgHelpLineMenuTitle, -kMessageTextLength);
    const i16 captions[6] = {kMsgNewHorizontal, kMsgNewVertical, kMsgOnFrame, kMsgThroughMiddle, kMsgMoveLine,
                             kMsgDeleteAll};
    const char* keys[6] = {"HiNeuHoriz", "HiNeuVert", "HiLinRahmen", "HiLinKreuz", "HiVersch", "HiLoeschAlle"};
    for (int i = 0; i < 6; ++i) {
        list.Captions[std::size_t(i)] = MessageText(captions[i], i == 2 || i == 3 ? -19 : -29);
        list.Keywords[std::size_t(i)] = keys[i];
    }
    // The last two captions name the action that a choice would perform, so they depend on the
    // present state of the table.
    list.Captions[6] = MessageText(shown ? kMsgHideLines : kMsgShowLines, -29);
    list.Keywords[6] = shown ? "HiZeigen" : "HiNZeigen";
    list.Captions[7] = MessageText(table.snap ? kMsgSnapOff : kMsgSnapOn, -29);
    list.Keywords[7] = table.snap ? "HiFangen" : "HiNFangen";
    // Index 6 is the show/hide entry; it stays selectable while the lines are hidden, as the way
    // to bring them back.
    for (int i = 0; i < 8; ++i) list.States[std::size_t(i)] = shown || i == 6 ? 1 : 3;
}

// Resets the working table only; the stored record is not written here.
void InitHelpLineCommands() {
    DeleteAllHelpLines(HelpLines);
    HelpLines.spare = 0;
    lastX_ = lastY_ = 0;
}

void SnapToHelpLines(TQ2RRecord& point) {
    if (!StartupSettings.HelpLineSnap) return;
    THelpLineTable t{};
    ReadHelpLineTable(t);
    f32 dx = 0, dy = 0;
    SnapToHelpLineTable(t, point, dx, dy, SnapRadiusMm(kHelpLineSnapPixels));
}

void SnapCursorRecToHelpLines() {
    TQ2RRecord p{CursorRec.kind, CursorRec.x, CursorRec.y};
    SnapToHelpLines(p);
    CursorRec.kind = p.kind;
    CursorRec.x = p.x;
    CursorRec.y = p.y;
}

bool CursorNearHelpLine() {
    THelpLineTable t{};
    ReadHelpLineTable(t);
    if (!t.shown || !t.snap) return false;
    const f32 r = SnapRadiusMm(kHelpLineSnapPixels);
    // The test works on a copy whose kind starts at 0, so kind 10 afterwards can only come from a
    // snap, and CursorRec does not move.
    TQ2RRecord p{0, CursorRec.x, CursorRec.y};
    f32 dx = r, dy = r;
    SnapToHelpLineTable(t, p, dx, dy, r);
    return p.kind == 10;
}

void SnapExtentToHelpLines(TExtent2D& extent) {
    THelpLineTable t{};
    ReadHelpLineTable(t);
    if (!t.shown || !t.snap) return;
    SnapExtentToHelpLineTable(t, extent, SnapRadiusMm(kHelpLineSnapPixels));
}

void DrawGuideLine(bool vertical, f32 position, i16 rop, i16 colour) {
    // The test gives the same answer for both halves of an XOR pair as long as the view stays put,
    // so a skipped line needs no erasing.
    if (!Visible(vertical, position)) return;
    SetDrawMode(rop, colour);
    SetLineStyle(4, 0x3333, 1);
    if (vertical) {
        ViewMoveTo(position, ViewOriginY);
        ViewLineTo(position, ViewMaxY);
    } else {
        ViewMoveTo(ViewOriginX, position);
        ViewLineTo(ViewMaxX, position);
    }
    // Puts back the solid line style and the copy pen, so that later drawing is neither dotted nor
    // XORed.
    SetLineStyle(0, 0xFFFF, 1);
    CopyPenMode();
}

void HelpLineCommand(i16 mode) { HelpLineMenu(mode, 2); }
void HelpLineCommand1695() { HelpLineCommand(3); }
void HelpLineCommand1696() { HelpLineCommand(1); }
void HelpLineCommand1697() { HelpLineCommand(2); }
void HelpLineCommand1698() { HelpLineCommand(0); }

void HelpLineMenu(i16 mode, i16 redrawMode) {
    ReadHelpLineTable(HelpLines);
    // Starting any of these commands while the lines are hidden first switches on both the lines
    // and snapping, and stores that.
    if (!HelpLines.shown) {
        HelpLines.shown = 1;
        HelpLines.snap = 1;
        HelpLineStore();
        HelpLineRedraw(mode, redrawMode);
    }
    HideMouseCursor();
    const u8 heldMode = CursorMode;
    CursorMode = kHelpLineCursorMode;
    // The mask removes the no-redraw bit: 0x102 places a vertical line just as 2 does. Modes 1 to
    // 3 perform one action and end the command, while mode 0 stays in the menu until it is left.
    switch (mode & 0xFF) {
    case 1:
    case 2:
        WaitMouseRelease();
        if (HelpLines.shown) NewHelpLine((mode & 0xFF) == 2);
        else LinesHidden(false);
        HelpLineStore();
        CurrentCommand = 0;
        break;
    case 3:
        WaitMouseRelease();
        if (HelpLines.shown) MoveHelpLine();
        else LinesHidden(false);
        HelpLineStore();
        CurrentCommand = 0;
        break;
    case 0: RunMenu(mode, redrawMode); break;
    default: break;
    }
    CursorMode = heldMode;
}

bool PlaceHelpLine(f32& position, bool moving, bool vertical) {
    const f32 held = position;
    ShowPrompt(MessageText(vertical ? kMsgPlaceVertical : kMsgPlaceHorizontal, -kMessageTextLength));
    if (moving) ShowStatusText(FormatReal(8, 3, position));
    ClearKeyBuffer();
    ButtonCode = 0;
    ShortStr text;
    bool del = false;
    HideMouseCursor();
    // This first XOR must precede the loop, because the first movement erases the line by drawing
    // it again at the same position.
    DrawGuideLine(vertical, position, kRopXor, kFollowColour);
    do {
        EditInputLine(text);
        // A refused entry goes on to the loop condition, so a pressed button still ends the wait.
        if (TypedEntryRefused(text, std::string(), u8(1u << 1))) continue;  // one number: the position
        del = ExtendedKeyFlag && PendingKey == kScanDel;
        const f32 at = vertical ? CursorRec.x : CursorRec.y;
        // Only movement across the line redraws it. The old position is XORed away before the new
        // one is drawn, which restores the picture beneath.
        if (at != position) {
            HideMouseCursor();
            DrawGuideLine(vertical, position, kRopXor, kFollowColour);
            position = at;
            DrawGuideLine(vertical, position, kRopXor, kFollowColour);
        }
    } while (ButtonCode == 0 && !del);
    HideMouseCursor();
    // Removes the following line in every outcome; the callers draw the final one in copy mode.
    DrawGuideLine(vertical, position, kRopXor, kFollowColour);
    ClearPromptArea();
    if (ButtonCode == 4) {
        position = held;
        return false;
    }
    TParsedPoints typed;
    i16 count = 0;
    ParseCoordinates(text.View(), typed, 0, count);
    // A typed number beats the cursor and is taken unsnapped, for a horizontal line too.
    if (count == 1) {
        position = typed.p[0].x;  // one number fills the first slot
    } else {
        TQ2RRecord p{};
        SnapCursorToData(p);
        position = vertical ? p.x : p.y;
    }
    // Del overrides a typed number or the cursor position, but only when a line is being moved.
    if (moving && del) position = kNoHelpLine;
    return true;
}

void NewHelpLine(bool vertical) {
    f32 position = 0;
    if (!PlaceHelpLine(position, false, vertical)) return;
    AddAndDraw(vertical, position);
}

void MoveHelpLine() {
    if (ButtonCode == 4) return;
    const TQ2RRecord at{0, CursorRec.x, CursorRec.y};
    f32 position = 0;
    bool vertical = false;
    int slot = 0;
    if (!NearestHelpLine(HelpLines, at, position, vertical, slot)) return;
    HideMouseCursor();
    // Painting in the background colour takes the line off its old place, while the table keeps
    // the entry until the move is confirmed.
    DrawGuideLine(vertical, position, kRopCopy, ViewBackColor);
    // The click that picked the line must be over, or it could also count as the one that places
    // it.
    WaitMouseRelease();
    const f32 old = position;
    if (PlaceHelpLine(position, true, vertical)) {
        // Del comes back as -10000 and reaches the delete branch because that lies outside the
        // view. Dragging or typing a position beyond the view deletes the line in the same way.
        if (Visible(vertical, position)) {
            (vertical ? HelpLines.vertical : HelpLines.horizontal)[slot - 1] = position;
            HideMouseCursor();
            DrawGuideLine(vertical, position, kRopCopy, kPlacedColour);
        } else {
            DeleteHelpLine(HelpLines, vertical, slot);
        }
    } else {
        // After a cancel the table still holds the old position, so only the picture has to be
        // restored.
        HideMouseCursor();
        DrawGuideLine(vertical, old, kRopCopy, kPlacedColour);
    }
}

}  // namespace quor
