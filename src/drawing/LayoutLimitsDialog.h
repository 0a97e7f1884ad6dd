// The layout-limits dialog (command 20): the size of the plate with its
// zero point at one of nine points or anywhere, the margin box, centre lines
// and origin mark, whether the limits are shown, and the four layout
// functions on the current layer or on all layers.
#pragma once

#include <array>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "ui/ScreenWindows.h"

namespace quor {

// Mode bits: the low two choose the fields (0 all; 1 without the limits
// shown, which are hidden; 2 without the margin rows, their option cleared
// and the limits hidden; 3 without the margin rows); further bits.
constexpr u8 kLimitsFunctionsOff = 4, kLimitsZeroPoints = 8, kLimitsNoRedraw = 128;
constexpr u8 kLimitsCommandMode = 8, kLimitsCamSortMode = 141;

// Click areas: 0 title bar, 1 cancel, 2 OK, 3-6 the layout functions, 7-10
// the values, 11-13 the option fields, 14-17 the margins, 18 limits shown,
// 19-27 the zero points, 28 the free origin, 29 the all-layers toggle.
constexpr int kLimitsAreas = 30;
enum : int {
    kAreaTitle = 0, kAreaCancel = 1, kAreaOk = 2, kAreaFit = 3, kAreaCentreDrawing = 4, kAreaCentreLimits = 5,
    kAreaDrag = 6, kAreaFirstField = 7, kAreaShown = 18, kAreaAllLayers = 29
};

struct TLimitsArea {
    u8 used = 0;
    i16 left = 0, top = 0, right = 0, bottom = 0;
};

// The working record of the open dialog.
struct TLayoutLimitsDialogState {
    TScreenWindow window;
    i16 valueColumn = 0, firstRow = 0;  // character cells of field row 1
    int button = 28;                    // the chosen zero point (19-28)
    int lastField = 18;
    std::array<TLimitsArea, kLimitsAreas> areas{};
    u8 mode = 8;
    f32 width = 0, height = 0;
};

extern TLayoutLimitsDialogState* LayoutLimitsDialogState;

void InitLayoutLimitsDialog();

// The last field a mode offers.
int LimitsLastField(u8 mode);
// Whether field f (7-18) takes input with the zero point and options.
bool LimitsFieldActive(int f, int button, u8 options, u8 mode);
// The field after f in direction dir (+1, -1), skipping inactive ones; f
// itself at the ends (7 and the mode's last field).
int LimitsNextField(int f, int dir, int button, u8 options, u8 mode);

void LayoutLimitsDialog(u8 mode);
// Command 20.
void LayoutLimitsCommand();

}  // namespace quor
