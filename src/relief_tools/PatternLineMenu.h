// The pattern along a line's side menu and entries: the form and its
// source, the step and its equalisation, turning, the scales, the size
// sequence, the base height; the object stored as MUSTLI (op -960) and
// re-applied on rebuilds.
#pragma once

#include "platform/Pascal.h"
#include "relief_tools/ReliefToolPatternMenu.h"

namespace quor {

constexpr i16 kPatternLineCommand = 1819;

// The form picker of the pattern along a line: forms 1..57 with the
// "FUP" preview pictures; Esc keeps form.
void ChooseLineForm(i32& form);
// The scales of the placed form (0.1..10 each); cancel keeps them.
void PatternLineScaleDialog(f32& scaleX, f32& scaleY, f32& scaleZ);

const TReliefToolDescriptor& PatternLineTool();
// ReliefToolPatternLine: flag 1 new, 0 re-edit of the object of the
// selection.
void ReliefToolPatternLine(u8 flag);
void ReapplyPatternLineObject(i32 n);

}  // namespace quor
