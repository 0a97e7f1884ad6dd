/*
 * Shows a modal panel in which a cut height, and in one variant an offset too, is set by step
 * buttons or direct input. LevelChooser and LevelOffsetChooser open the window, lay out their
 * steppers and hand them to RunChooserPanel, which polls the mouse and passes hits to
 * StepperFieldClick. A click changes the stepper's own value and may redraw the preview in the
 * graphic view. The caller's variables are written after OK, so cancelling leaves them as they
 * were. Heights in the panel are millimetres; the colour and slice functions convert them to the
 * relief's raw units.
 */
#include "relief/LevelChooserPanel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <memory>

#include "foundation/base/RealText.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/Icons.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/ViewCursor.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "ui/ButtonBox.h"
#include "ui/Frames.h"
#include "ui/NumberFields.h"
#include "ui/OwnButtons.h"
#include "ui/Palettes.h"
#include "ui/ScreenWindows.h"

namespace quor {

namespace {

constexpr i16 kLcFrameCode = 274, kLcFaceCode = 260, kLcBoxFill = 15, kLcTextBack = 261;
constexpr u8 kLcLeft = 2, kLcRight = 4;

// The character column of a pixel x: x div 8 + 1, one more when x is not
// on a cell edge.
i16 CellColumnOf(i32 x) { return i16(x / 8 + 1 + (x % 8 > 0 ? 1 : 0)); }

// Edges count as inside. Neighbouring parts of a stepper share an edge column, so there the order
// of the tests in StepperFieldClick decides.
bool Inside(const TButtonRec& b, i32 x, i32 y) { return x >= b.left && x <= b.right && y >= b.top && y <= b.bottom; }

void DrawStepButton(const std::string& icon, const TButtonRec& button) {
    DrawButton(" ", icon, button, kLcFaceCode, kLcFrameCode, 0);
}

// A negative mode has to be caught first, as the even/odd test is meant for slice modes: 0 or 2
// flattens the top, 1 or 3 the bottom.
void ShowPreview(i16 mode, f32 value) {
    if (mode < 0) DrawReliefCutLevel(value);
    else DrawSlicePreview(mode % 2 == 0, value);
}

// The panel window with its title face, cancel and OK buttons and the
// range lines.
struct TChooserPanel {
    // Position and size must be filled in before OpenScreenWindow; RunChooserPanel closes the
    // window again.
    TScreenWindow window;
    TButtonRec cancel{}, ok{};
};

void OpenChooserPanel(TChooserPanel& p, const std::string& title, bool plainTitle, const TReliefHeader& header,
                      f32 min, f32 max) {
    TScreenWindow& w = p.window;
    w.left = i16(ScreenWidth - kChooserWidth);
    w.right = ScreenWidth;
    w.top = kChooserTop;
    w.rows = kChooserRows;
    // With top 80 and 11 rows of 16 pixels the last pixel line is 80 + 176 - 1 = 255.
    w.bottom = i16(w.top + kChooserRows * 16 - 1);
    OpenScreenWindow(w);
    if (plainTitle) DrawPlainButton(w.left, w.top, w.right, title, w.bottom);
    else DrawStyledButton(w.left, w.top, w.right, 19, title, w.bottom);
    p.cancel = TButtonRec{1, i16(w.right - 26), i16(w.top + 4), i16(w.right - 3), i16(w.top + 26)};
    p.ok = TButtonRec{1, i16(w.right - 48), i16(w.top + 4), i16(w.right - 25), i16(w.top + 26)};
    DrawTextButton("", p.cancel, kLcFaceCode, kLcFrameCode, false);
    DrawNamedBitmap(p.cancel.left + 3, p.cancel.top + 3, 16, 16, "Abbruch", kSrcCopy);
    DrawTextButton("", p.ok, kLcFaceCode, kLcFrameCode, false);
    DrawNamedBitmap(p.ok.left + 3, p.ok.top + 3, 16, 16, "OK", kSrcCopy);
    // The limits passed in contain z0 when ZSignMode is set, while LevelColourIndex works in raw
    // units. So z0 is taken off before dividing by dz; otherwise the colours would be shifted
    // against the relief.
    const f32 zoff = ZSignMode ? header.z0 : 0.0f;
    const i16 column = CellColumnOf(w.left);
    const struct {
        i16 row;
        const char* label;
        f32 value;
    } lines[] = {{7, "Max=", max}, {8, "Min=", min}};
    for (const auto& l : lines) {
        // The palette index serves twice: as the background of the text and as the basis for a
        // text colour that goes with it.
        const i32 back = LevelColourIndex((l.value - zoff) / header.dz, header);
        CellText(column, l.row, l.label + FormatReal(8, 3, l.value), i16(back), ReadoutTextColour(back), false);
    }
}

// One stepper of a panel with its field box and the preview of a change.
struct TChooserField {
    // Stepper and box are borrowed from the caller and must outlive RunChooserPanel; both choosers
    // keep them as locals across the call.
    TLevelStepper* stepper;
    const TButtonRec* box;
    bool preview;
    // Read only when preview is set.
    i16 mode;
};

// The panel's modal loop: cancel, OK, then the fields in order; the right
// button cancels. Returns the result; the panel is closed.
u8 RunChooserPanel(TChooserPanel& p, std::initializer_list<TChooserField> fields) {
    // Waits out a button still held from the command that opened the panel, so that this press is
    // not taken as a click in it.
    WaitMouseRelease();
    u8 result = 0;
    while (result == 0) {
        TrackViewCursor();
        const u8 buttons = MouseButtons();
        if (buttons == kLcLeft) {
            if (ButtonClicked(p.cancel)) {
                result = kLevelCancelled;
            } else if (ButtonClicked(p.ok)) {
                result = kLevelChosen;
            } else {
                // The first field hit ends the search, so one press changes at most one stepper.
                for (const TChooserField& f : fields) {
                    if (ButtonClicked(*f.box)) {
                        StepperFieldClick(*f.stepper, f.preview, f.mode);
                        break;
                    }
                }
            }
            // Without this wait a held button would be handled again on the next pass of the loop.
            WaitMouseRelease();
        } else if (buttons == kLcRight) {
            result = kLevelCancelled;
        }
    }
    CloseScreenWindow(p.window);
    return result;
}

}  // namespace

i32 LevelColourIndex(f32 x, const TReliefHeader& header) {
    const i32 index = Round(f64(x - f32(header.zmin)) * f64(ColourScale(header.zmax, header.zmin))) + PaletteOffset;
    // The lower bound is applied last and wins. A height equal to zmin gives exactly
    // PaletteOffset, and heights outside the header's range take the end colours.
    return std::max(std::min(index, i32(PaletteEntryCount)), i32(PaletteOffset));
}

void DrawStepperValue(i16 column, i16 row, const TButtonRec& box, bool shown, f32 value) {
    HideMouseCursor();
    SetFillStyle(1, kLcBoxFill);
    // Stays inside the frame, which InitStepperField draws just once; clearing the full box would
    // erase it.
    GdiRectangle(box.left + 1, box.top + 1, box.right - 2, box.bottom - 2);
    if (shown) CellText(column, row, FormatReal(8, 3, value), kLcTextBack, kLcFrameCode, false);
}

void InitStepperField(TLevelStepper& s, TButtonRec& fieldBox, i16 x, i16 y, i16 width, const std::string& caption,
                      f32 min, f32 max, f32 step, f32 value) {
    // With the width of 168 used here, minus covers x to x + 28, the value box x + 28 to x + 140
    // and plus x + 140 to x + 168. fieldBox starts three pixels higher than these parts.
    s.minus = TButtonRec{1, x, i16(y + 3), i16(x + 28), i16(y + 28)};
    s.box = TButtonRec{1, i16(x + 28), i16(y + 3), i16(x + width - 28), i16(y + 28)};
    s.plus = TButtonRec{1, i16(x + width - 28), i16(y + 3), i16(x + width), i16(y + 28)};
    fieldBox = TButtonRec{1, x, y, i16(x + width), i16(y + 28)};
    SetDrawColor(kLcFrameCode);
    GdiFrameRect(s.box.left, s.box.top, s.box.right, s.box.bottom - 1);
    s.minusIcon = "StepMinus";
    s.plusIcon = "StepPlus";
    DrawStepButton(s.minusIcon, s.minus);
    DrawStepButton(s.plusIcon, s.plus);
    TextOutSmall(x + 2, y - 7, caption);
    // The start value is shown as given; the limits first act on a step or an input.
    s.value = value;
    s.step = step;
    s.max = max;
    s.min = min;
    s.cellColumn = u16(CellColumnOf(s.box.left));
    // The text row follows from the lower box edge: a field at y 216 ends at 244, and 244 / 16 - 1
    // = 14.
    s.cellRow = i16(s.box.bottom / 16 - 1);
    DrawStepperValue(i16(s.cellColumn), s.cellRow, s.box, true, value);
}

// A step over a limit stops on it: with limits 0 and 10, 9.9 + 0.2 gives 10. The next step down
// then leads to 9.8, not back to 9.9.
f32 SteppedValue(f32 value, f32 delta, f32 min, f32 max) {
    value += delta;
    if (value < min) value = min;
    else if (value > max) value = max;
    return value;
}

void StepStepperField(const std::string& icon, const TButtonRec& button, const TButtonRec& box, f32 min, f32 max,
                      f32 delta, f32& value, i16 row, i16 column) {
    DrawStepButton(icon, button);
    value = SteppedValue(value, delta, min, max);
    DrawStepperValue(column, row, box, true, value);
    // Holding the button does not repeat the step; the button is drawn a second time after the
    // release.
    WaitMouseRelease();
    DrawStepButton(icon, button);
}

void EditStepperValue(const TButtonRec& box, f32& value, i16 column, i16 row, f32 min, f32 max) {
    DrawStepperValue(column, row, box, false, value);
    // Input works on a copy, so that result 3 (cancelled) can drop it and the old value is drawn
    // again.
    f32 copy = value;
    TFieldResult result = 0;
    InputRealField3(copy, column, row, max, min, result);
    if (result != 3) value = copy;
    DrawStepperValue(column, row, box, true, value);
    WaitMouseRelease();
}

// Tests the global mouse position, minus first, so a shared edge column goes to the button on its
// left or to the box before plus. A click in the top three pixel lines of the field box hits no
// part and returns false without a preview.
bool StepperFieldClick(TLevelStepper& s, bool preview, i16 mode) {
    const i16 column = i16(s.cellColumn);
    if (Inside(s.minus, MouseX, MouseY)) StepStepperField(s.minusIcon, s.minus, s.box, s.min, s.max, -s.step, s.value, s.cellRow, column);
    else if (Inside(s.box, MouseX, MouseY)) EditStepperValue(s.box, s.value, column, s.cellRow, s.min, s.max);
    else if (Inside(s.plus, MouseX, MouseY)) StepStepperField(s.plusIcon, s.plus, s.box, s.min, s.max, s.step, s.value, s.cellRow, column);
    else return false;
    if (preview) ShowPreview(mode, s.value);
    return true;
}

// Flattens one height and returns it relative to zmin. With zmin -100, zmax 400 and L 200, height
// 250 gives 500 when up and 350 when not; height 150 gives 250 when up and 0 when not.
i32 SlicePreviewIndex(i16 h, i32 L, bool up, const TReliefHeader& header) {
    if (h < kReliefUnsetBelow) return kSlicePreviewBackground;
    i32 v = h;
    if (up && v >= L) v = header.zmax;
    else if (!up && v <= L) v = header.zmin;
    return v - header.zmin;
}

void DrawSlicePreview(bool up, f32 level) {
    TReliefHeader h{};
    if (!ReadWorkReliefHeader(h)) return;
    const f64 zoff = ZSignMode ? f64(h.z0) : 0.0;
    // Turns millimetres into raw units: level 5 with z0 1 and dz 0.01 gives 400. The clamp keeps
    // the cut within the relief's own range.
    const i32 L = std::clamp(Round((f64(level) - zoff) / f64(h.dz)), i32(h.zmin), i32(h.zmax));
    // 64 KB, held on the heap rather than the stack.
    auto table = std::make_unique<std::array<u8, 65536>>();
    BuildHeightColourTable(h.zmax, h.zmin, *table);
    DrawWorkReliefMapped(
        [&](i16 v) {
            const i32 at = SlicePreviewIndex(v, L, up, h);
            // Negative indices are drawn as background; the clamp keeps the others within the
            // table.
            return at < 0 ? kSlicePreviewBackground : i32((*table)[std::size_t(std::clamp(at, 0, 65535))]);
        },
        false);
}

void LevelChooser(f32& level, i16 mode, const TReliefHeader& header, f32 min, f32 max, u8& result) {
    TChooserPanel p;
    OpenChooserPanel(p, MessageText(kMsgLevelTitle, -20), false, header, min, max);
    TLevelStepper stepper;
    TButtonRec field{};
    const TScreenWindow& w = p.window;
    InitStepperField(stepper, field, i16(w.left + 4), i16(w.top + 136), 168, MessageText(kMsgLevelTitle, -39), min,
                     max, std::fabs(max - min) / 50.0f, level);
    // First preview at the start value; later ones come from StepperFieldClick.
    ShowPreview(mode, level);
    result = RunChooserPanel(p, {{&stepper, &field, true, mode}});
    if (result == kLevelChosen) level = stepper.value;
}

// The offset runs from 0 to 10 dx, matching the ten shrinking passes that TraceLevelCurve allows.
// Changing it redraws no preview, since the cut view depends on the level alone.
void LevelOffsetChooser(f32& level, f32& offset, const TReliefHeader& header, f32 min, f32 max, u8& result) {
    TChooserPanel p;
    OpenChooserPanel(p, MessageText(kMsgOffsetTitle, -15), true, header, min, max);
    TLevelStepper offsetStepper, levelStepper;
    TButtonRec offsetField{}, levelField{};
    const TScreenWindow& w = p.window;
    InitStepperField(offsetStepper, offsetField, i16(w.left + 4), i16(w.top + 88), 168,
                     MessageText(kMsgOffsetCaption, -39), 0.0f, 10.0f * header.dx, header.dx, offset);
    InitStepperField(levelStepper, levelField, i16(w.left + 4), i16(w.top + 136), 168,
                     MessageText(kMsgLevelTitle, -39), min, max, std::fabs(max - min) / 50.0f, level);
    DrawReliefCutLevel(level);
    result = RunChooserPanel(p, {{&offsetStepper, &offsetField, false, -1}, {&levelStepper, &levelField, true, -1}});
    if (result == kLevelChosen) {
        offset = offsetStepper.value;
        level = levelStepper.value;
    }
}

}  // namespace quor
