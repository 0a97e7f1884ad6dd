// Growing the number of layers when data names a layer past LayerCount
// (document loaders, the distribution of marked files, the layer commands).
#pragma once

#include "platform/Pascal.h"

namespace quor {

// Makes layers 0..n - 1 exist: when LayerCount < n - 1, LayerCount becomes
// n - 1, every new layer gets an empty Layer<k>.TMP and n is stored as the
// layer count in parameter record 3. n is kept within the 51 layers there
// are; a smaller n changes nothing.
void ExtendLayerCount(int n);

}  // namespace quor
