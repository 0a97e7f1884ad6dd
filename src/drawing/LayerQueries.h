// Queries over the layer file families (0 Layer<n>.TMP, 1 WLayer<n>.TMP,
// 2 PLayer<n>.TMP) that commands use: is there data, the extent of the shown
// layers, record counts, and the emptying of the W-layer files.
#pragma once

#include "foundation/files/LayerFiles.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr u8 kFamilyLayers = 0, kFamilyWLayers = 1, kFamilyPLayers = 2;
// VisibleLayersExtent: keep an empty extent instead of the layout limits.
constexpr u8 kExtentKeepEmpty = 0x80;
// The W-layer and P-layer families have the kWorkLayerFiles files 0..15
// (foundation/files/LayerFiles.h).

// Some file of the family exists and holds records.
bool AnyLayerHasData(u8 family);
// Layer data: a layer 0..LayerCount with a positive record count whose file
// holds records. Texts: the text store holds a non-empty line (its header is
// read into TextBlockHeader, a single line into CurrentTextLine).
void DrawingHasContent(bool& layerData, bool& textPresent);
// Creates every missing layer file 0..LayerCount empty.
void EnsureLayerFiles();
// Widens the extent by the records of kinds 10, 11, 12, 17 and 18 of layer
// n's file of the family.
void LayerFamilyExtent(u8 family, int n, TExtent2D& extent);
// The extent over the shown layers' files of the family (bits 0-1); unless
// kExtentKeepEmpty, an extent with a bound still empty becomes LayoutLimits.
void VisibleLayersExtent(u8 family, TExtent2D& extent);
// Family 0: the sum of LayerRecordCounts over 0..LayerCount; 1 and 2: the
// records of the 16 files 0..15.
i32 CountLayerRecords(u8 family);
// Empties WLayer<n>.TMP for n = 0..15.
void ClearWLayerFiles();

}  // namespace quor
