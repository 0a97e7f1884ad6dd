// The division of the client area: the top strip (menu bar, tool bar,
// prompts), the right column (menu list and icon panel), the optional left
// strip and rulers, and the graphic view that takes the rest.
#pragma once

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "ui/OwnButtons.h"

namespace quor {

constexpr i16 kTopStripHeight = 51;
constexpr i16 kRightColumnWidth = 176;
constexpr i16 kLeftStripWidth = 21;
constexpr i16 kRulerWidth = 14;
constexpr i16 kMenuListHeight = 478;
constexpr i16 kIconPanelHeight = 672;

// Display modes of the right column.
constexpr u8 kDisplayListOnly = 1;
constexpr u8 kDisplayPanelOnly = 2;
constexpr u8 kDisplayBoth = 3;

// The areas of one layout, from the client's largest x and y.
struct TScreenAreas {
    i16 screenWidth = 0, screenHeight = 0;
    i16 topStripHeight = kTopStripHeight;
    i16 rightColumnLeft = 0;
    i16 rightColumnLeft2 = 0;  // the value stored beside it (one less)
    TButtonRec view{};         // visible byte: shown (rulers on)
    TButtonRec leftStrip{};
    TButtonRec horizontalRuler{};
    TButtonRec verticalRuler{};
    TButtonRec upperStrip{};
    TButtonRec lowerLeftStrip{};
    TButtonRec menuBar{};
    TButtonRec menuList{};
    TButtonRec iconPanel{};
};

// Whether a workspace kind may show the rulers (the drawing workspaces).
bool ViewContextAllowsRulers(u16 viewContext);
// The view, left strip, ruler and strip records for the given switches.
void ComputeViewLayout(TScreenAreas& a, bool leftStrip, bool rulers);
// The view without left strip and rulers; ruler records untouched.
void ComputeResetViewLayout(TScreenAreas& a);
// The whole layout: the rulers and left strip only where the workspace kind
// allows them, then menu bar, menu list and icon panel.
TScreenAreas ComputeScreenAreas(i16 screenWidth, i16 screenHeight, u16 viewContext, bool leftStrip, bool rulers,
                                u8 displayMode);

// ---- The layout of the running program -------------------------------------------------

// The areas last laid out (rulers, strips); the view rectangle itself lives
// in ViewLeft .. ViewBottom.
extern TScreenAreas ScreenAreas;
extern u8 LayoutDone;

// Lays the client area out from the client extent and paints the strips.
void ScreenLayout();
void SetViewLayout(bool leftStrip, bool rulers);
void ApplyRulerSettings();
void ResetViewLayout();
// The paint-redraw hook and command 1: rebuild the screen and redraw the
// view for what it shows.
void RedrawCurrentView();
void RebuildScreen();
void RestoreDrawingScreen();
void ClosePopupsHook();
// Redraws the screen in a mode through the drawing core's redraw service.
void RedrawScreenMode(i16 mode);

void InitScreenLayout();

}  // namespace quor
