// The stamp workspace's choice of work layers: twelve buttons that switch
// work layers 0 to 11 on and off, and two yes/no options of the track
// display, all kept in parameter record 7.
#pragma once

#include <array>

#include "platform/Pascal.h"
#include "ui/OwnButtons.h"

namespace quor {

constexpr int kWorkLayerChoices = 12;

// Where the dialog puts its parts on the current screen.
struct TWorkLayerDialogLayout {
    i16 left = 0, top = 0, right = 0, bottom = 0;
    std::array<TButtonRec, kWorkLayerChoices> buttons{};  // work layer n at [n]
    TButtonRec ok{}, cancel{};
    i16 textColumn = 0, textRow = 0;   // message 188
    std::array<i16, 2> optionRow{};     // the two option lines (character rows)
    i16 labelColumn = 0, valueColumn = 0;
};
TWorkLayerDialogLayout LayoutWorkLayerDialog();

// Runs the dialog; OK writes record 7, cancel and the right button leave it.
void WorkLayerDialog();

}  // namespace quor
