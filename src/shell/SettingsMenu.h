// The settings menu (command 1092): a tab box over the view, milling,
// program, path and text settings and the colour-scheme picture; command
// 1094 opens the milling settings alone.
#pragma once

#include "platform/Pascal.h"

namespace quor {

// Record 3 byte 103 (16-bit) is 1.
extern bool ProgramSwitch103;

void InitSettingsMenu();

// Command 1092.
void ColourSettingsMenu();
// helpFlags: 0 from command 1094, 128 from the menu (a click outside ends
// the dialog). True when the view must be redrawn.
bool MillingSettingsDialog(u8 helpFlags);
bool ViewSettingsDialog(u8 helpFlags);
// True when the display mode or the layer count changed.
bool ProgramSettingsDialog();
void TextDefaultsDialog();
// True when a scheme was chosen (the box is closed then).
bool ColourLayoutChooser();
// The scheme cell of a click at (x, y) from the panel's left edge and the
// picture's top, -1 outside the picture.
int SchemeCellAt(i32 x, i32 y);

// A new number of layers n: more layers are accepted (their files made);
// fewer are refused while a dropped layer holds records, else the dropped
// layer files are erased.
bool ApplyLayerCount(int n);
// Creates the missing layer files of layers 0 .. n - 1.
void PrepareLayerFiles(int n);

}  // namespace quor
