// Command 1305: a small window at the right edge of the screen in which the
// user adjusts the tip width, flank angle and depth of the current layer's
// tool while watching its profile and a preview of the layer's tracks, and
// stores the tool into the layer's slot.
#pragma once

#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"

namespace quor {

void MillingTrackToolCommand();

// The layer's tracks and text lines drawn over a fresh view background with
// the edited tool (nothing when the current layer is hidden).
void PreviewLayerTrack(const TToolRecord& tool);

// The value lines of the window: 1 FrS, 2 FWi, 3 FEt; the upper limit of
// each (FrS up to the tool's SnR).
f32 TrackToolFieldLimit(int field, const TToolRecord& tool);

}  // namespace quor
