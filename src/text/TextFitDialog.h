// The fit window of the text workspace (three toggle buttons for the
// height, gap and width fitting and two hint lines) and the command that
// fits every line of the store into the layout limits.
#pragma once

#include "platform/Pascal.h"
#include "text/TextFit.h"

namespace quor {

// The toggle buttons of the window.
enum : int { kFitHeightButton = 0, kFitGapButton = 1, kFitDistortionButton = 2 };

// A click on a toggle: the height cycles 'A' -> 'V' -> 'E' -> 'A' (and 'V'
// or 'E' switch the other two off); gap and distortion toggle and switch
// the height off when they come on.
void ToggleFitMode(TFitSettings& settings, int button);
// The message numbers of the two hint lines for the settings.
void FitHintMessages(const TFitSettings& settings, i16& first, i16& second);

// Runs the fit with the settings of record 4 and the alignment of the
// current line: error 42 for an empty store, else an undo level, the
// settings completed and stored, and the fit.
bool RunTextFit(u8 alignment);
// The window at the given top; true when OK fitted the text.
bool FitTextDialog(i32 top, u8 alignment);
// 1301 of the text workspace: the line written, empty lines removed, the
// window run and the fitted lines shown.
void TextFitCommand();

}  // namespace quor
