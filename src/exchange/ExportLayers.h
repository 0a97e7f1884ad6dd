// Which layers an export takes: the layer-range text typed in the layer
// dialog ("1-3,7") or the export flags of parameter record 19, as the
// 51-byte list export preparation reads (layer numbers, then 255).
#pragma once

#include <string_view>

#include "drawing/ExportJob.h"
#include "toolpath/LayerChoice.h"

namespace quor {

// Numbers of up to two digits (further digits are ignored) separated by any
// other character; "a-b" with a below b names a to b, any other pair names b
// alone. Numbers above 50 or above layerCount are left out, and a layer is
// listed once however often it is named.
TLayerList ParseLayerRange(std::string_view text, int layerCount);

// Layers 0..layerCount whose flag is set, in order.
TLayerList FlaggedLayers(const TLayerChoiceFlags& flags, int layerCount);

}  // namespace quor
