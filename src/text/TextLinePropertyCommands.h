// The commands of the text workspace that change one property of the
// current line: the value steppers with live preview (Esc takes every
// change back), the arc width in millimetres or degrees, and the choosers
// of direction, case mode, alignment, line gap and font.
#pragma once

#include "foundation/base/CommandState.h"
#include "platform/Pascal.h"

namespace quor {

// The stepper of a value code (10-12, 14-20).
void EditLineValue(u8 code);
void ArcWidthMenu();
// The status box of arc text (with the width for code 20).
void ShowArcValues(u8 code);
void ChooseTextDirection();
void ChooseCaseMode();
void ChooseLineAlignment();
void EditLineSpacing();
void ChooseFontFile();

// The workspace commands 1320-1322 and 1324-1332.
void TextLinePropertyCommand(TCommandCode code);

}  // namespace quor
