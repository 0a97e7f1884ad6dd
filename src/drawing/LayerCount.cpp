/*
 * Raises the number of layers and keeps the layer files, the record counts and the stored
 * parameter in step with it.
 */
#include "drawing/LayerCount.h"

#include <algorithm>
#include <cstring>

#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"

namespace quor {

namespace {

constexpr i32 kRecord3Head = 126;
constexpr i32 kLayerCountOffset = 60;  // i16: number of layers

}  // namespace

void ExtendLayerCount(int n) {
    n = std::min(n, kMaxLayers);
    if (int(LayerCount) >= n - 1) return;
    // LayerCount is the highest layer number: going from 2 with n = 5 adds layers 3 and 4.
    const int old = LayerCount;
    LayerCount = u8(n - 1);
    for (int k = old + 1; k <= n - 1; ++k) {
        CreateEmptyFile(LayerTmpName(k));
        LayerRecordCounts[k] = 0;
    }
    u8 head[kRecord3Head];
    // Read first so that only the two bytes of the count change.
    ReadParamRecord(3, head, kRecord3Head);
    const i16 count = i16(n);
    std::memcpy(head + kLayerCountOffset, &count, sizeof count);
    WriteParamRecord(3, head, kRecord3Head);
}

}  // namespace quor
