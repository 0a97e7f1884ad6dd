/*
 * Edits the tool changer's settings and station positions, and the table of tool lengths, in two
 * windows built alike. Each entry function computes a frame, opens the window over a saved
 * background, draws it and hands control to RunStationsLoop, which passes arrow clicks and box
 * clicks to the dialog's callbacks. A box click enters an edit loop that moves from field to field
 * until Esc, F1 or a click outside the rows. Accepted values go into the setup at once, so nothing
 * can be cancelled, and the setup is written after the window has closed.
 */
#include "machine/ToolStationsDialog.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "foundation/base/CamState.h"
#include "foundation/base/KeyCodes.h"
#include "foundation/base/RealText.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/screen/SystemBoxes.h"
#include "machine/JogPositionDialog.h"
#include "platform/Backend.h"
#include "ui/Frames.h"
#include "ui/NumberFields.h"
#include "ui/OwnButtons.h"
#include "ui/ScreenWindows.h"

namespace quor {

namespace {

constexpr i32 kStationsWidth = 360;
constexpr f32 kStationValueMax = 9999.999f;
constexpr i32 kChangerCountMax = 1000;
// Field results of the input routines.
constexpr TFieldResult kStationsEnter = 2, kStationsEsc = 3, kStationsUp = 4, kStationsDown = 5,
                       kStationsPgDn = 6, kStationsPgUp = 7, kStationsF1 = 8, kStationsF2 = 9;
// Teaching by jogging: X, Y, Z movable (with the park question), or X and Y.
constexpr u8 kTeachXYZ = kPositionEnabled | kPositionX | kPositionY | kPositionZ;
constexpr u8 kTeachXY = kPositionEnabled | kPositionX | kPositionY;
// The index is the arrow number that StationArrowAt returns, so the order has to match the
// kStationArrow constants the step functions switch on.
const char* const kStationArrowCaptions[kStationArrows] = {"-5", "-1", "+1", "+5"};
const char* const kLengthArrowCaptions[kStationArrows] = {"-8", "-1", "+1", "+8"};

std::string StationsText(i16 n) { return MessageText(n, -kMessageTextLength); }
std::string StationsValue(f32 v) { return FormatReal(8, 3, v); }
std::string StationsNumber(i32 v, int width) {
    // Sixteen characters hold the longest i32 (11 with its sign) and the widths 2 and 8 used here.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%*d", width, v);
    return buf;
}

// Enter, Down and PgDn all go one field on; Up and PgUp go one back. F1 and Esc belong to neither
// group and are tested first.
bool StationsNext(TFieldResult r) { return r == kStationsEnter || r == kStationsDown || r == kStationsPgDn; }
bool StationsPrevious(TFieldResult r) { return r == kStationsUp || r == kStationsPgUp; }

// A left click that ended a field: inside the box it picks the row there,
// else the fields end (the click stays for the dialog's loop).
int ClickedStationRow(const TToolStationsFrame& f, i32 boxTop, i32 boxBottom, i32 firstRow, int rows) {
    i16 mx = 0, my = 0;
    ReadMouse(mx, my);
    // The right limit of 44 leaves out the arrow buttons, which start 40 pixels from the frame's
    // edge. A click on an arrow therefore ends the fields and reaches the loop, which runs the
    // arrow.
    if (mx <= f.left + 12 || mx >= f.right - 44 || my <= boxTop || my >= boxBottom) return 0;
    // Text rows are 16 pixels high. With firstRow 14 a click at y 230 falls in cell row 14 and
    // gives row 1, one at y 250 gives row 2.
    const int row = my / 16 - firstRow + 1;
    return row >= 1 && row <= rows ? row : 0;
}

void DrawStationArrows(const TToolStationsFrame& f, const char* const captions[kStationArrows]) {
    for (int k = 0; k < kStationArrows; ++k) DrawTextButton(captions[k], StationArrowRect(f, k), kFace, kBlack, false);
}

int StationArrowAt(const TToolStationsFrame& f, i16 x, i16 y) {
    // The rectangles come from the same StationArrowRect that draws the buttons, so picture and
    // click area cannot drift apart.
    for (int k = 0; k < kStationArrows; ++k)
        if (PointInRect(StationArrowRect(f, k), x, y)) return k;
    return -1;
}

// The frame, boxes and caption of a dialog, saved background included.
void OpenStationsWindow(TScreenWindow& w, const TToolStationsFrame& f, const std::string& caption) {
    // The record is cleared, then gets its bounds before OpenScreenWindow. The caller keeps it and
    // must give it to CloseScreenWindow.
    w = TScreenWindow{};
    w.left = i16(f.left);
    w.right = i16(f.right);
    w.top = i16(f.top);
    w.bottom = i16(f.bottom);
    w.rows = RowsForHeight(f.bottom - f.top + 1);
    // The pointer is hidden before drawing; the methods that repaint values do the same.
    HideMouseCursor();
    OpenScreenWindow(w);
    FillGradientRect(f.left, f.top, f.right, f.bottom);
    DrawRaisedFrame(f.left, f.top, f.right, f.bottom);
    DrawPlainButton(f.left + 2, f.top + 2, f.right - 2, caption, f.top + 26);
}

// ---- ToolChangerSetup ----------------------------------------------------------

// Field k (0..4: X, Y, Z, X2, Y2) of a station, by value: the record is packed.
f32 StationValue(const TToolStation& s, int k) {
    switch (k) {
    case 0: return s.X;
    case 1: return s.Y;
    case 2: return s.Z;
    case 3: return s.X2;
    default: return s.Y2;
    }
}

// The counterpart of StationValue: both must use the same numbering, because EditStation reads a
// field with one and writes it with the other.
void SetStationValue(TToolStation& s, int k, f32 v) {
    switch (k) {
    case 0: s.X = v; break;
    case 1: s.Y = v; break;
    case 2: s.Z = v; break;
    case 3: s.X2 = v; break;
    default: s.Y2 = v; break;
    }
}

struct TChangerDialog {
    TMachineSetup& setup;
    TToolStationsFrame f;
    // The station shown, counted from 1. StepShownStation and the range test in EditStation keep
    // it within the table, which Station() relies on for its index.
    i16 station = kToolStationFirst;

    TToolStation& Station() { return setup.Stations[station - 1]; }

    void ShowSettings() {
        HideMouseCursor();
        const i32 r = f.upperFirstRow;
        CellText(f.labelColumn, r, StationsText(kMsgChangerPresent), kFace, kBlack, false);
        CellText(f.valueColumn, r, YesNoText(setup.ToolChangerPresent), 260, kBlack, false);
        CellText(f.labelColumn, r + 1, StationsText(kMsgChangerLength), kFace, kBlack, false);
        CellText(f.valueColumn, r + 1, StationsValue(setup.ToolChangerLength), 260, kBlack, false);
        CellText(f.labelColumn, r + 2, StationsText(kMsgChangerCount), kFace, kBlack, false);
        CellText(f.valueColumn, r + 2, StationsNumber(setup.ToolChangerCount, 8), 260, kBlack, false);
    }

    void ShowStation() {
        HideMouseCursor();
        const i32 r = f.firstRow;
        CellText(f.labelColumn, r, StationsText(kMsgStationNumber), kFace, kBlack, false);
        CellText(f.valueColumn, r, StationsNumber(station, 2), 260, kBlack, false);
        for (int k = 0; k < 5; ++k) {
            // The five label texts must have consecutive numbers in the order X, Y, Z, X2, Y2, the
            // order StationValue uses.
            CellText(f.labelColumn, r + 1 + k, StationsText(i16(kMsgStationX + k)), kFace, kBlack, false);
            CellText(f.valueColumn, r + 1 + k, StationsValue(StationValue(Station(), k)), 260, kBlack, false);
        }
    }

    // field is 1 for the changer's presence, 2 for its length, 3 for its count. The value is
    // stored and repainted before the loop looks at how the field was left, so Esc ends the
    // editing but does not bring an old value back.
    void EditSettings(int field) {
        for (;;) {
            TFieldResult result = 0;
            const i16 row = i16(f.upperFirstRow + field - 1);
            if (field == 1) {
                TChoiceOptions options{};
                options[0] = {'J', YesNoText('J')};
                options[1] = {'N', YesNoText('N')};
                options[2] = {'Y', YesNoText('Y')};
                char letter = setup.ToolChangerPresent;
                EditChoiceField(letter, options, i16(f.valueColumn), row, result);
                // Y is accepted as a second letter for yes but stored as J, since other code
                // compares with 'J'. A letter outside the three becomes N.
                setup.ToolChangerPresent = letter == 'Y' ? 'J' : (letter == 'J' || letter == 'N' ? letter : 'N');
            } else if (field == 2) {
                f32 v = setup.ToolChangerLength;
                InputRealField(v, i16(f.valueColumn), row, kStationValueMax, 0.0f, 3, result);
                // A value outside the range, or one that is no number, is dropped, and
                // ShowSettings then paints the stored value again.
                if (v >= 0.0f && v <= kStationValueMax) setup.ToolChangerLength = v;
            } else {
                i32 v = setup.ToolChangerCount;
                InputLongField(v, kChangerCountMax, 0, i16(f.valueColumn), row, result);
                if (v >= 0 && v <= kChangerCountMax) setup.ToolChangerCount = i16(v);
            }
            ShowSettings();
            if (result == kStationsEsc || result == kStationsF1) return;
            // A click is looked at before the keys, because it may have ended the field. A picked
            // row of 0 returns without waiting for the release, so that RunStationsLoop still sees
            // the button down and can act on it.
            if (ButtonCode == 2) {
                const int picked = ClickedStationRow(f, f.upperTop, f.upperBottom, f.upperFirstRow, 3);
                if (picked == 0) return;
                // The button must be up before the next field starts, or the same click would end
                // that field too.
                WaitButtonsReleased();
                field = picked;
            } else if (StationsNext(result)) {
                // At the last field the next key stays there, and at the first the previous key
                // does; the fields do not wrap around.
                field = std::min(field + 1, 3);
            } else if (StationsPrevious(result)) {
                field = std::max(field - 1, 1);
            }
        }
    }

    void Teach(int field) {
        TToolStation& s = Station();
        // Fields 5 and 6 are X2 and Y2, the approach point; the others teach the station's place.
        // The jog works on local copies, so the station changes only after it has ended without
        // Esc.
        f32 x = field >= 5 ? s.X2 : s.X, y = field >= 5 ? s.Y2 : s.Y, z = s.Z, a = 0.0f;
        const u8 mode = setup.UsePositionReadout == 'J' ? kJogModeJoystick : kJogModePlain;
        // Cleared so that a 1 afterwards can only come from this jog.
        CamError = 0;
        if (field >= 5) {
            // Only X and Y can be jogged here; z is passed along as the call needs it, and its
            // value is not stored afterwards.
            MachinePositionInput(StationsText(kMsgTeachApproach), "", kTeachXY, mode, x, y, z, a, setup, nullptr, 0,
                                 true);
        } else {
            MachinePositionInput(StationsText(kMsgTeachStation), "", kTeachXYZ, mode, x, y, z, a, setup, nullptr, 0,
                                 true);
        }
        if (CamError == 1) return;  // left with Esc: the station keeps its values
        TToolStation& t = Station();
        if (field >= 5) {
            t.X2 = x;
            t.Y2 = y;
        } else {
            t.X = x;
            t.Y = y;
            t.Z = z;
        }
    }

    // Field 1 is the station number, fields 2 to 6 are values 0 to 4 of StationValue: field 2 is
    // X, field 6 is Y2.
    void EditStation(int field) {
        for (;;) {
            TFieldResult result = 0;
            const i16 row = i16(f.firstRow + field - 1);
            if (field == 1) {
                i32 v = station;
                InputLongField(v, kToolStationLast, kToolStationFirst, i16(f.valueColumn), row, result);
                // A new number takes effect at once: ShowStation paints that station's values, and
                // the fields that follow edit it.
                if (v >= kToolStationFirst && v <= kToolStationLast) station = i16(v);
            } else {
                f32 v = StationValue(Station(), field - 2);
                InputRealField(v, i16(f.valueColumn), row, kStationValueMax, 0.0f, 3, result);
                if (v >= 0.0f && v <= kStationValueMax) SetStationValue(Station(), field - 2, v);
                // F2 comes after the typed value is stored, so the jog starts from it. Afterwards
                // the same field opens again with the taught value.
                if (result == kStationsF2) Teach(field);
            }
            ShowStation();
            if (result == kStationsEsc || result == kStationsF1) return;
            if (ButtonCode == 2) {
                const int picked = ClickedStationRow(f, f.boxTop, f.boxBottom, f.firstRow, 6);
                if (picked == 0) return;
                WaitButtonsReleased();
                field = picked;
            } else if (StationsNext(result)) {
                field = std::min(field + 1, 6);
            } else if (StationsPrevious(result)) {
                field = std::max(field - 1, 1);
            }
        }
    }
};

// ---- ToolLengthTable -------------------------------------------------------------

struct TLengthDialog {
    TMachineSetup& setup;
    TToolStationsFrame f;
    // The station in the top row. It must not pass kLengthTableLastStart, because Show and Edit
    // index the table up to first + kLengthTableRows - 1.
    i16 first = kToolStationFirst;

    void Show() {
        HideMouseCursor();
        const std::string label = StationsText(kMsgStationLengthLabel);
        for (int r = 0; r < kLengthTableRows; ++r) {
            const i16 station = i16(first + r);
            const i32 row = f.firstRow + r;
            // The label carries the row's place in the window, the column next to the value the
            // real station: with first 9 the third row reads 3 in the label and 11 before the
            // value.
            CellText(f.labelColumn, row, label + " " + std::to_string(r + 1), kFace, kBlack, false);
            CellText(f.valueColumn - 4, row, StationsNumber(station, 2) + ":", kFace, kBlack, false);
            CellText(f.valueColumn, row, StationsValue(setup.Stations[station - 1].Length), 260, kBlack, false);
        }
    }

    void Edit(int row) {
        for (;;) {
            TFieldResult result = 0;
            // Both first and row count from 1, hence the 2: first 9 and row 3 give index 10, which
            // is station 11.
            TToolStation& s = setup.Stations[first + row - 2];
            f32 v = s.Length;
            InputRealField(v, i16(f.valueColumn), i16(f.firstRow + row - 1), kStationValueMax, 0.0f, 3, result);
            if (v >= 0.0f && v <= kStationValueMax) s.Length = v;
            Show();
            if (result == kStationsEsc || result == kStationsF1) return;
            if (ButtonCode == 2) {
                const int picked = ClickedStationRow(f, f.boxTop, f.boxBottom, f.firstRow, kLengthTableRows);
                if (picked == 0) return;
                WaitButtonsReleased();
                row = picked;
            } else if (StationsNext(result)) {
                // On the last row the table scrolls by one instead and the row stays, so the next
                // station comes under the cursor. At the end of the table neither changes and the
                // same length is edited again. Going up mirrors this.
                if (row < kLengthTableRows) ++row;
                else if (first < kLengthTableLastStart) ++first;
                // Painted a second time because first may have moved since the Show above.
                Show();
            } else if (StationsPrevious(result)) {
                if (row > 1) --row;
                else if (first > kToolStationFirst) --first;
                Show();
            }
        }
    }
};

// The loop both dialogs share: until the right button or F1. onClick gets
// each left click (false: not in a box).
template <typename Click, typename Arrow>
void RunStationsLoop(Click onClick, Arrow onArrow, const TToolStationsFrame& f) {
    // The click that opened the window must be released first, or it would count as a click in the
    // dialog.
    WaitButtonsReleased();
    for (;;) {
        // Without a backend no input can arrive, so the loop ends; the caller still closes the
        // window and writes the setup.
        if (!ActiveBackend()) return;
        i16 mx = 0, my = 0;
        ReadMouse(mx, my);
        if (ButtonCode == 4 || ButtonCode == 6) {
            WaitButtonsReleased();
            return;
        }
        if (ButtonCode == 2) {
            // Arrows are tested before the boxes, because they lie inside the box area and onClick
            // does not know them.
            const int arrow = StationArrowAt(f, mx, my);
            if (arrow >= 0) {
                WaitButtonsReleased();
                onArrow(arrow);
            } else {
                // A field ended by a click elsewhere leaves that click (or a
                // right click) for the next round.
                onClick(mx, my);
            }
            // The keyboard is skipped for this round, so a button left down by a field is handled
            // before any waiting key.
            continue;
        }
        if (KeyBuffer.count > 0) {
            const u8 key = ReadKey();
            // A special key arrives as 0 followed by its scan code, and both are taken from the
            // buffer. Apart from F1 keys are read and dropped; Esc does not close the window.
            if (key == 0 && KeyBuffer.count > 0) {
                if (ReadKey() == kScanF1) return;
            }
        }
    }
}

}  // namespace

// Keeps the station within 1..99. Far back takes 7 to 2 and 6 to 1; far on takes 93 to 98 and 94
// to 99. An unknown arrow changes nothing.
i16 StepShownStation(i16 station, int arrow) {
    switch (arrow) {
    case kStationArrowBack: return i16(std::max(station - 1, 1));
    case kStationArrowBackFar: return station < 7 ? i16(1) : i16(station - 5);
    case kStationArrowOnFar: return station > 93 ? i16(99) : i16(station + 5);
    case kStationArrowOn: return i16(std::min(station + 1, 99));
    default: return station;
    }
}

// The same stepping for the top row of the length table, by 1 or 8: far back takes 10 to 2 and 9
// to 1, far on takes 83 to 91, and from 84 it goes straight to the last start.
i16 StepLengthTableStart(i16 first, int arrow) {
    switch (arrow) {
    case kStationArrowBack: return i16(std::max(first - 1, 1));
    case kStationArrowBackFar: return first <= 9 ? i16(1) : i16(first - 8);
    case kStationArrowOnFar: return first >= 84 ? kLengthTableLastStart : i16(first + 8);
    case kStationArrowOn: return i16(std::min<i32>(first + 1, kLengthTableLastStart));
    default: return first;
    }
}

// Lays the window out on the text grid of 8 by 16 pixels; top + 20 is a multiple of 16 so that the
// rows fit their boxes. On a 1024 x 768 screen left is 328, top 252 and upperFirstRow 18, so the
// three upper rows cover y 288 to 335 within the box from 284 to 340. The lower rows start at cell
// row 22, y 352, in the box from 348. Changing one offset alone breaks this fit.
TToolStationsFrame ToolChangerSetupFrame() {
    TToolStationsFrame f;
    f.left = (ScreenWidth / 2 - 180) / 8 * 8;
    f.top = (ScreenHeight / 2 - 104) / 16 * 16 - 20;
    f.right = f.left + kStationsWidth;
    f.bottom = f.top + 216;
    f.labelColumn = f.left / 8 + 2;
    f.valueColumn = f.left / 8 + 32;
    f.upperTop = f.top + 32;
    f.upperBottom = f.top + 88;
    f.upperFirstRow = (f.top + 20) / 16 + 1;
    f.boxTop = f.top + 96;
    f.boxBottom = f.bottom - 12;
    f.firstRow = (f.top + 20) / 16 + 5;
    return f;
}

// One box only, so the upper fields are not set here. At a screen height of 768 top is 268 and
// firstRow 19: the first row begins at y 304, just inside the box that starts at 300 and ends at
// 440.
TToolStationsFrame ToolLengthTableFrame() {
    TToolStationsFrame f;
    f.left = (ScreenWidth / 2 - 180) / 8 * 8;
    f.top = (ScreenHeight / 2 - 88) / 16 * 16 - 20;
    f.right = f.left + kStationsWidth;
    f.bottom = f.top + 184;
    f.labelColumn = f.left / 8 + 2;
    f.valueColumn = f.left / 8 + 32;
    f.boxTop = f.top + 32;
    f.boxBottom = f.bottom - 12;
    f.firstRow = (f.top + 20) / 16 + 1;
    return f;
}

TButtonRec StationArrowRect(const TToolStationsFrame& f, int arrow) {
    const i32 right = f.right - 16, left = right - 24;
    const i32 span = f.boxBottom - f.boxTop - 8;
    // The four buttons share the box height. For a box from 348 to 456 the span is 100 and the
    // step 25: the first button runs from 352 to 373, the last from 427 to 448, with 4 pixels
    // between neighbours.
    const i32 step = span / kStationArrows;
    const i32 top = f.boxTop + 4 + arrow * step;
    return ButtonRec(1, left, top, right, top + step - 4);
}

void ToolChangerSetup(TMachineSetup& setup) {
    TChangerDialog d{setup, ToolChangerSetupFrame()};
    // Refers to the frame inside d, so the drawing, the loop and the edit methods all work with
    // the same geometry.
    const TToolStationsFrame& f = d.f;
    TScreenWindow w;
    OpenStationsWindow(w, f, StationsText(kMsgChangerCaption));
    // The boxes are drawn first, since the arrows and values lie on top of them.
    DrawSunkenBox(f.left + 12, f.upperTop, f.right - 12, 0, f.upperBottom);
    DrawSunkenBox(f.left + 12, f.boxTop, f.right - 12, 0, f.boxBottom);
    DrawStationArrows(f, kStationArrowCaptions);
    d.ShowSettings();
    d.ShowStation();
    RunStationsLoop(
        [&](i16 x, i16 y) {
            if (x <= f.left + 12 || x >= f.right - 12) return;
            // Both row numbers are computed for each click, and the box limits decide which one
            // counts. A click between the two boxes matches neither and is ignored.
            const int upper = y / 16 - f.upperFirstRow + 1, lower = y / 16 - f.firstRow + 1;
            if (y > f.upperTop && y < f.upperBottom && upper >= 1 && upper <= 3) {
                WaitButtonsReleased();
                d.EditSettings(upper);
            } else if (y > f.boxTop && y < f.boxBottom && lower >= 1 && lower <= 6) {
                WaitButtonsReleased();
                d.EditStation(lower);
            }
        },
        [&](int arrow) {
            // The arrows only choose which station is shown; the station's values stay as they
            // are.
            d.station = StepShownStation(d.station, arrow);
            d.ShowStation();
        },
        f);
    HideMouseCursor();
    CloseScreenWindow(w);
    // The only write of this dialog, made on each way out of the loop, so all edits of a session
    // are stored together.
    WriteMachineSetup(setup);
}

void ToolLengthTable(TMachineSetup& setup) {
    TLengthDialog d{setup, ToolLengthTableFrame()};
    const TToolStationsFrame& f = d.f;
    TScreenWindow w;
    OpenStationsWindow(w, f, StationsText(kMsgLengthTableCaption));
    DrawSunkenBox(f.left + 12, f.boxTop, f.right - 12, 0, f.boxBottom);
    DrawStationArrows(f, kLengthArrowCaptions);
    d.Show();
    RunStationsLoop(
        [&](i16 x, i16 y) {
            const int row = y / 16 - f.firstRow + 1;
            // Clicks beside the rows or in the arrow column are ignored here, with the same limits
            // that ClickedStationRow uses while a field is open.
            if (x <= f.left + 12 || x >= f.right - 44 || y <= f.boxTop || y >= f.boxBottom) return;
            if (row < 1 || row > kLengthTableRows) return;
            WaitButtonsReleased();
            d.Edit(row);
        },
        [&](int arrow) {
            // Moves the visible part of the table; the row numbers in the labels stay while the
            // stations beside them change.
            d.first = StepLengthTableStart(d.first, arrow);
            d.Show();
        },
        f);
    HideMouseCursor();
    CloseScreenWindow(w);
    WriteMachineSetup(setup);
}

}  // namespace quor
