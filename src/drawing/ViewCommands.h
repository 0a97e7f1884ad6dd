// The view commands: zoom out, zoom to a window, to the extents of what a
// mode shows, the zoom menu with its fixed factors, zoom to the selection,
// panning in a 3 x 3 grid and the view-command loop on the zoom pad.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

// Messages of the zoom menu.
constexpr i16 kMsgZoomExtents = 2302;
constexpr i16 kMsgZoomSelection = 2303;

// A window three times as wide and as high around the centre of the view.
void ZoomOutView(const std::string& file, u8 mode);
// Asks for a rectangle and zooms to it; cancelled: the tool bar again.
void ZoomWindow(const std::string& file, u8 mode);
// The extent of what the mode shows, when it spans a width both ways.
void ZoomToExtents(const std::string& file, u8 mode);
// The centre of the layout limits plus and minus factor times their size.
void ZoomByFactor(f32 factor, const std::string& file = std::string(), u8 mode = 2);
// The selection's extent, when there is one that spans a width both ways.
void ZoomToSelection(const std::string& file = std::string(), u8 mode = 2);
// Directions 1-4 and 6-9 (numbered from the top row), 11 zooms out.
void PanView(u8 direction, const std::string& file = std::string(), u8 mode = 2);
// Mode bit 0x20: the layout limits, then steps until the zoom pad is closed;
// otherwise one step.
void RunViewCommand(const std::string& file, u8 mode);
// The zoom menu's rows, at the upper left of the view: extents, selection (state 20 while a
// selection exists and the selection mode is not 255, else 19), then the
// factors 10% to 500%.
void BuildZoomMenu(TMenuList& list, u8 selectionMode);
// Selection mode 255: the selection row does nothing.
void ZoomMenu(const std::string& file, u8 mode, u8 selectionMode);

// The tool-bar commands: the layout limits first when no window is chosen.
void ZoomOutCommand(u8 mode);
void ZoomWindowCommand(u8 mode);
void ZoomExtentsCommand(u8 mode);

}  // namespace quor
