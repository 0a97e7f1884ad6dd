// The clearing settings of a layer: the layer's entry of parameter record
// 80 (TLayerCamSettings, 75 bytes, layers 0..50), which travels with the
// drawing. Commands 864 and 865 read the entry of the current layer with
// every value brought into its dialog range (a stored record may hold
// anything) and an unset target layer fixed.
#pragma once

#include "platform/Pascal.h"
#include "toolpath/CamCycleSettings.h"

namespace quor {

using TClearingLayerSettings = TLayerCamSettings;

constexpr i32 kClearingSettingsRecord = 80;
// The highest layer with an entry of its own.
constexpr i32 kClearingLastEntryLayer = kLayerCamEntries - 1;

// The target of layer L's entry: a stored -1, L itself or a layer outside
// 0..layerCount becomes (L + 16) mod (layerCount + 1).
i16 FixedClearingTarget(i16 stored, i32 layer, i32 layerCount);
// Brings every field into its dialog range (values that are not numbers
// to the lower end, yes/no fields to 'N' unless 'J'); the criterion keeps
// its no-pendulum bit.
void ClampClearingSettings(TClearingLayerSettings& s);
// The whole record (51 entries), as stored.
void ReadClearingRecord(TLayerCamSettings (&entries)[kLayerCamEntries]);
// The entry of a layer (layers above 50 read entry 50), clamped, its
// target fixed against LayerCount.
TClearingLayerSettings ReadClearingEntry(i32 layer);
// Stores the entry at the layer's place and writes record 80; layers
// outside 0..50 write nothing.
void WriteClearingEntry(i32 layer, const TClearingLayerSettings& entry);

}  // namespace quor
