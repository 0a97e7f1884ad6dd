/*
 * Reads, repairs and writes one layer's clearing settings inside the record that holds all layers.
 * Reading loads the whole record, copies one entry, clamps it and then fixes its target layer;
 * writing loads the record again, replaces one entry and stores everything back. Repairs live in
 * the returned copy and reach the record only when a caller writes that copy.
 */
#include "clearing/ClearingLayerSettings.h"

#include <algorithm>
#include <cmath>

#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"

namespace quor {

namespace {

// std::clamp would let NaN through because its comparisons fail, so it is caught first; infinities
// of either sign also end at lo.
f32 ClampSettingReal(f32 v, f32 lo, f32 hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : lo; }
i16 ClampSettingWord(i16 v, i16 lo, i16 hi) { return std::clamp(v, lo, hi); }
char ClampSettingFlag(char c) { return c == 'J' ? 'J' : 'N'; }

}  // namespace

i16 FixedClearingTarget(i16 stored, i32 layer, i32 layerCount) {
    // With layerCount 50, an unset target gives layer 3 the value 19 mod 51 = 19 and layer 40 the
    // value 56 mod 51 = 5. The max keeps the divisor at 1 or more.
    if (stored == -1 || stored == layer || stored < 0 || stored > layerCount)
        return i16((layer + 16) % (std::max(layerCount, 0) + 1));
    return stored;
}

void ClampClearingSettings(TClearingLayerSettings& s) {
    s.orientation = ClampSettingWord(s.orientation, 1, 2);
    s.sideCode = ClampSettingWord(s.sideCode, 1, 2);
    s.roundingAngle = ClampSettingReal(s.roundingAngle, 5.0f, 180.0f);
    s.overlap = ClampSettingReal(s.overlap, 0.0f, 90.0f);
    s.lineAngle = ClampSettingReal(s.lineAngle, -180.0f, 180.0f);
    s.depthPasses = ClampSettingFlag(s.depthPasses);
    s.passDepth = ClampSettingReal(s.passDepth, 0.001f, 9999.0f);
    s.rampAngle = ClampSettingReal(s.rampAngle, 0.0f, 90.0f);
    s.passOrder = ClampSettingFlag(s.passOrder);
    s.passDivision = ClampSettingWord(s.passDivision, 1, 2);
    s.strategy = ClampSettingWord(s.strategy, 1, 8);
    s.conventionalFeed = ClampSettingReal(s.conventionalFeed, 0.0f, 100.0f);
    s.cornerFinishing = ClampSettingFlag(s.cornerFinishing);
    // 0x107 becomes 0x106: code 7 is clamped to 6, bit 0x100 is put back and other high bits are
    // dropped.
    const i16 code = i16(std::clamp<i32>(s.criterion & 0xFF, 1, 6));
    s.criterion = i16(code | (s.criterion & 0x100));
    s.rapidFeed = ClampSettingReal(s.rapidFeed, 1.0f, 50.0f);
    s.circleLinks = ClampSettingFlag(s.circleLinks);
    s.toolLoad = ClampSettingFlag(s.toolLoad);
    s.loadUpperAngle = ClampSettingReal(s.loadUpperAngle, 60.0f, 180.0f);
    s.loadLowerAngle = ClampSettingReal(s.loadLowerAngle, 0.0f, 90.0f);
    s.loadFeedAbove = ClampSettingReal(s.loadFeedAbove, 2.0f, 100.0f);
    s.loadFeedBelow = ClampSettingReal(s.loadFeedBelow, 100.0f, 500.0f);
}

void ReadClearingRecord(TLayerCamSettings (&entries)[kLayerCamEntries]) {
    ReadParamRecord(kClearingSettingsRecord, entries, i32(sizeof(entries)));
}

TClearingLayerSettings ReadClearingEntry(i32 layer) {
    TLayerCamSettings entries[kLayerCamEntries];
    ReadClearingRecord(entries);
    TClearingLayerSettings s = entries[std::clamp(layer, 0, kClearingLastEntryLayer)];
    ClampClearingSettings(s);
    s.targetLayer = FixedClearingTarget(s.targetLayer, layer, LayerCount);
    return s;
}

void WriteClearingEntry(i32 layer, const TClearingLayerSettings& entry) {
    if (layer < 0 || layer > kClearingLastEntryLayer) return;
    TLayerCamSettings entries[kLayerCamEntries];
    // The other entries go back exactly as stored, unclamped, so saving one layer leaves the rest
    // alone.
    ReadClearingRecord(entries);
    entries[layer] = entry;
    WriteParamRecord(kClearingSettingsRecord, entries, i32(sizeof(entries)));
}

}  // namespace quor
