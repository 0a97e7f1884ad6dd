// The layer commands: the layer chooser on the layer button (7926), a click
// on the layer bar (7927), deleting layers (7937) and the selection (Del),
// showing and hiding layers (1109), and ClearWorkData with its redraw.
#pragma once

#include "drawing/ClearWorkData.h"
#include "platform/Pascal.h"

namespace quor {

constexpr i16 kCmdChangeLayer = 7926, kCmdPickLayerFromBar = 7927, kCmdDeleteLayers = 7937,
              kCmdLayerVisibility = 1109;
// Layer-chooser modes used here.
constexpr u8 kChoosePick = 0, kChoosePickAndShow = 1, kChooseDelete = 6, kChooseVisibility = 12;
// Pixels per row of the layer bar.
constexpr int kLayerBarRow = 20;
// Below this many records in all layers Del redraws the view; above it the
// selection is only drawn over in the background colour.
constexpr i32 kDeleteRedrawLimit = 20001;
// The selection shows the new layer's colour this long after a bar switch.
constexpr i32 kBarSwitchShowMs = 200;

// Runs the layer chooser in a mode on a table of one byte per layer.
bool ChooseLayer(u8 mode, u8* table);
void ChangeCurrentLayer(bool redraw);
void PickLayerFromBar();
// Makes layer n current (the selection, if any, now belongs to it): counts,
// layer button, window title and the session log follow.
void MakeLayerCurrent(u8 layer);
void DeleteLayersCommand();
void DeleteSelection();
// 1109: toggles the shown layers, then redraws the view.
void LayerVisibilityCommand();
// ClearWorkFiles, then (flags not 0) the view redrawn on the layout limits
// and the window title renewed.
void ClearWorkData(TClearParts flags);

}  // namespace quor
