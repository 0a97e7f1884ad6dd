// The palette dialog: the fourteen curve presets side by side, each tried on
// the view with a click and inverted with the button beside it; OK keeps the
// chosen preset and the presets' invert flags.
#pragma once

#include "platform/Pascal.h"

namespace quor {

// Redraws the caller's view for a view kind after a preset was tried.
using PaletteRedrawProc = void (*)(i16 viewKind);

// The preset numbers of the dialog's rows 0..13.
constexpr i16 kPaletteDialogPresets[14] = {1010, 1012, 1014, 1017, 1013, 1015, 1011,
                                           1018, 1019, 1020, 1021, 1008, 1016, 1022};
constexpr i16 kMsgPaletteDialogTitle = 3367;

// True when the dialog ended with OK: record 74 is written back and record 3
// bytes 50-51 get the chosen row's preset. Cancel, Esc or the right button
// drop the changes. In every case the configured palette is applied and the
// menu bar's palette strip redrawn.
bool PaletteDialog(PaletteRedrawProc redraw);

}  // namespace quor
