// The level chooser: a small panel at the right edge of the screen in which
// the user sets the height at which a relief command cuts the working
// relief, while the graphic view previews the cut on the relief itself. It
// shows the height range ("Max=", "Min=" in the relief's own height
// colours) and one or two stepper fields (a value box between a minus and a
// plus button, direct input in the box), and runs its own modal loop until
// OK, cancel or the right mouse button.
//
// The previews: the two-colour cut view (DrawReliefCutLevel), or the relief
// with the heights beyond the level flattened (DrawSlicePreview).
#pragma once

#include <string>

#include "foundation/screen/ScreenAreas.h"
#include "platform/Pascal.h"
#include "relief/ReliefGrid.h"

namespace quor {

// One stepper field: minus button, value box, plus button, the icons, the
// value with its step and limits, and the character cell of the value text.
struct TLevelStepper {
    TButtonRec minus{}, box{}, plus{};
    std::string minusIcon = "StepMinus", plusIcon = "StepPlus";
    f32 value = 0, step = 0, max = 0, min = 0;
    u16 cellColumn = 0;
    i16 cellRow = 0;
};

// Chooser results.
constexpr u8 kLevelChosen = 2, kLevelCancelled = 3;
// Texts.
constexpr i16 kMsgLevelTitle = 1736, kMsgOffsetTitle = 851, kMsgOffsetCaption = 1735;
// The panel: 176 pixels at the right screen edge, from y 80, 11 rows.
constexpr i32 kChooserWidth = 176, kChooserTop = 80, kChooserRows = 11;

// Palette index of a height (height units): Round((x - zmin) ColourScale)
// + PaletteOffset, at most PaletteColourCount, at least PaletteOffset.
i32 LevelColourIndex(f32 x, const TReliefHeader& header);

// Lays out and draws one stepper at (x, y), width w; fieldBox covers it.
void InitStepperField(TLevelStepper& stepper, TButtonRec& fieldBox, i16 x, i16 y, i16 width,
                      const std::string& caption, f32 min, f32 max, f32 step, f32 value);
// Clears the value box and, when shown, writes the value.
void DrawStepperValue(i16 column, i16 row, const TButtonRec& box, bool shown, f32 value);
// One click on a step button: value + delta, kept within min..max.
void StepStepperField(const std::string& icon, const TButtonRec& button, const TButtonRec& box, f32 min, f32 max,
                      f32 delta, f32& value, i16 row, i16 column);
// Direct input into the value box (3 decimals, the limits); a cancelled
// input keeps the value.
void EditStepperValue(const TButtonRec& box, f32& value, i16 column, i16 row, f32 min, f32 max);
// A click inside a stepper (minus, box, plus, edges included); with preview
// the cut is shown again at the new value (mode < 0 the two-colour view,
// else the slice preview with up = mode even). True when a part was hit.
bool StepperFieldClick(TLevelStepper& stepper, bool preview, i16 mode);
// The value a click on a step button leaves (the clamp of StepStepperField).
f32 SteppedValue(f32 value, f32 delta, f32 min, f32 max);

// The working relief in the graphic view with the heights at or above the
// level (mm; z0 counts with ZSignMode) shown as the top (up) or those at or
// below it as the bottom. Unset points are drawn in the background colour.
void DrawSlicePreview(bool up, f32 level);
// The slice preview's palette index for one height: kBackground for unset
// points, else the height colour after flattening; L the raw level.
constexpr i32 kSlicePreviewBackground = -1;
i32 SlicePreviewIndex(i16 h, i32 L, bool up, const TReliefHeader& header);

// One level within [min, max]; mode < 0 previews the two-colour cut, else
// the slice with up = (mode even). result 2 = OK (level taken), 3 =
// cancelled.
void LevelChooser(f32& level, i16 mode, const TReliefHeader& header, f32 min, f32 max, u8& result);
// A level and an inward offset (0 .. 10 dx in steps of dx); the preview is
// the two-colour cut.
void LevelOffsetChooser(f32& level, f32& offset, const TReliefHeader& header, f32 min, f32 max, u8& result);

}  // namespace quor
