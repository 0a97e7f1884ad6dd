// The redraw of the view: the dispatcher that repaints the whole view from
// the work files by redraw mode, the redraws after commands, the choice of
// a background, the view's repaint hook, the painters of the layers, help
// lines and crossing marks, the contour directions (command 40) and the
// storing of the view settings.
#pragma once

#include <string>

#include "fonts/TextPicking.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Mode byte: bits 0-6 the mode, bit 7 no work-area background. Flags byte:
// bits 0-6 the drawing flags of the layers (the given file and the
// selection get 64 added), bit 7 no tool-bar restore.
void RedrawWithMode(const std::string& file, u8 mode, u8 flags);
// Zooms to the window, redraws with the flags of parameter record 0 and
// marks the view window as chosen.
void RedrawView(const std::string& file, const TExtent2D& window, u8 mode);
// The chosen view window again, else the layout limits.
void Redraw(const std::string& file, u8 mode);
// The redraw that ends a command.
void RedrawScreen(i16 mode);
void RedrawWithView(const TExtent2D& window, i16 mode);
// Mode 7 in the current window (the relief tools).
void RedrawDefault();
// The view's repaint (RedrawHook): the last mode again, without tool bar.
void ViewRedrawHook();
// A shown and present background replaces the mode; else its low 5 bits.
// The relief workspace's mode 7 stays as it is.
void ChooseRedrawMode(u8& mode);

// The painters. DrawLayers: the visible layers with records, the current
// one last; flag 1 draws the W-layer files instead.
void DrawLayers(u8 flags);
// The visible layers with records but the current one, until an abort; the
// current layer when it is visible and holds records.
void DrawOtherLayers(u8 flags);
void DrawCurrentLayer(u8 flags);
// Help lines, crossing marks, texts, layers.
void DrawViewContent(u8 flags);
void DrawWLayerFiles();
void DrawWLayerTracks();
// A dotted line across the view at a world x (vertical) or y, when the
// coordinate is above -10000 and inside the visible window.
void DrawGuideLine(bool vertical, i16 rop, i16 colour, f32 coordinate);
void DrawHelpLines(const THelpLineTable& table, i16 rop);
void DrawStoredHelpLines();
void DrawCrossingMarks();

// Arrows on the points of a file in the visible window (one per 5 pixels),
// squares at contour starts and triangles at contour ends; dotsOnly: a small
// square on every point instead of the arrows.
void ShowContourDirections(const std::string& file, bool dotsOnly);
// Command 40.
void ContourDirectionsCommand();

// LayoutLimits and LayoutOptions into parameter record 3, and the title.
void StoreViewSettings();

// The visible world window of the view.
TExtent2D VisibleWindow();
// The window the view was zoomed to, or the layout limits before any.
TExtent2D CurrentViewWindow();

}  // namespace quor
