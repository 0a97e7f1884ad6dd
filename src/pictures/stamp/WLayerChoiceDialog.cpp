/*
 * Loads sixteen flags from a parameter record, shows them as yes/no fields and writes them back
 * unless the dialog ends with answer 3. Reading and storing share one record layout, and both turn
 * a nonzero byte into 1, so callers see only 0 or 1.
 */
#include "pictures/stamp/WLayerChoiceDialog.h"

#include <algorithm>
#include <string>

#include "drawing/Redraw.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "ui/ParamDialog.h"

namespace quor {

namespace {

constexpr TParamRecord kWLayerChoiceRecord = 7;
constexpr i32 kWLayerChoiceBytes = kWLayerUsedByte + 16;

}  // namespace

std::array<u8, 16> ReadActiveWLayers() {
    u8 record[kWLayerChoiceBytes] = {};
    ReadParamRecord(kWLayerChoiceRecord, record, kWLayerChoiceBytes);
    std::array<u8, 16> active{};
    for (int n = 0; n < 16; ++n) active[std::size_t(n)] = record[kWLayerUsedByte + n] != 0 ? 1 : 0;
    return active;
}

void StoreActiveWLayers(const std::array<u8, 16>& active) {
    // The record is read before it is written so that the bytes in front of the flags go back as
    // they were; only the sixteen flag bytes change.
    u8 record[kWLayerChoiceBytes] = {};
    ReadParamRecord(kWLayerChoiceRecord, record, kWLayerChoiceBytes);
    for (int n = 0; n < 16; ++n) record[kWLayerUsedByte + n] = active[std::size_t(n)] != 0 ? 1 : 0;
    WriteParamRecord(kWLayerChoiceRecord, record, kWLayerChoiceBytes);
}

bool WLayerChoiceDialog() {
    std::array<u8, 16> active = ReadActiveWLayers();
    std::array<TParamField, kParamOutputRecord> f{};
    for (int n = 0; n < 16; ++n)
        SetParamField(f[std::size_t(n)], "WLayer " + std::to_string(n) + ":", active[std::size_t(n)] ? 1.0f : 0.0f,
                      'B', 0, 1, 5, 0);
    // Leaving with 3 returns before the store, so the record keeps its old flags.
    if (ParamDialogPlain(MessageText(i16(kMsgWLayerChoiceTitle), -39), f, 16) == 3) return false;
    for (int n = 0; n < 16; ++n) active[std::size_t(n)] = f[std::size_t(n)].Value > 0.5f ? 1 : 0;
    StoreActiveWLayers(active);
    return true;
}

}  // namespace quor
