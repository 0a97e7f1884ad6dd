/*
 * Loads, corrects and stores the raster-photo settings record as one packed block. Loading fills
 * the caller's struct from the parameter store, or from a temporary block of defaults when no
 * store is in memory, and then passes it through the clamp. The clamp walks a table of byte
 * offsets, so a new real field with limits needs only a new row there. Storing writes the struct
 * as given, and out-of-range values are corrected at the next load.
 */
#include "pictures/raster_photo/RasterPhotoRecord.h"

#include <cmath>
#include <cstring>
#include <iterator>

#include "foundation/settings/ParamDefaults.h"

namespace quor {

namespace {

// The narrowing loses nothing, since the record has 369 bytes and the last offset is 365.
constexpr u16 RasterPhotoOffset(std::size_t o) { return u16(o); }

// Copies the bytes instead of using a float pointer, because the packed record puts reals at
// unaligned offsets, WidthPercent at 317 for example.
f32 RasterPhotoReal(const TRasterPhotoParams& p, u16 offset) {
    f32 v;
    std::memcpy(&v, reinterpret_cast<const u8*>(&p) + offset, 4);
    return v;
}

void SetRasterPhotoReal(TRasterPhotoParams& p, u16 offset, f32 v) {
    std::memcpy(reinterpret_cast<u8*>(&p) + offset, &v, 4);
}

}  // namespace

// The limits the dialogs keep and the defaults of the record.
const TRasterPhotoLimit kRasterPhotoLimits[] = {
    {RasterPhotoOffset(offsetof(TRasterPhotoParams, TipWidth)), 0.01f, 1.0f, 0.05f},
    {RasterPhotoOffset(offsetof(TRasterPhotoParams, FlankAngle)), 1.0f, 85.0f, 45.0f},
    {RasterPhotoOffset(offsetof(TRasterPhotoParams, RasterDensity)), 4.0f, 31000.0f, 32.0f},
    {RasterPhotoOffset(offsetof(TRasterPhotoParams, DepthCorrection)), -50.0f, 50.0f, 0.0f},
    {RasterPhotoOffset(offsetof(TRasterPhotoParams, ToolOffset)), 0.0f, 100.0f, 0.5f},
    {RasterPhotoOffset(offsetof(TRasterPhotoParams, MaxDepth)), 0.0f, 10.0f, 0.1f},
    {RasterPhotoOffset(offsetof(TRasterPhotoParams, DitherDensity)), -0.5f, 0.5f, 0.0f},
    {RasterPhotoOffset(offsetof(TRasterPhotoParams, DitherScatter)), 0.0f, 1.0f, 0.3f},
    {RasterPhotoOffset(offsetof(TRasterPhotoParams, DitherBrightness)), -0.5f, 0.5f, 0.0f},
    {RasterPhotoOffset(offsetof(TRasterPhotoParams, Gradation)), -0.5f, 0.5f, 0.0f},
    {RasterPhotoOffset(offsetof(TRasterPhotoParams, WidthPercent)), 10.0f, 500.0f, 150.0f},
    {RasterPhotoOffset(offsetof(TRasterPhotoParams, LineSpacing)), 0.1f, 1000.0f, 2.0f},
    {RasterPhotoOffset(offsetof(TRasterPhotoParams, WaveLength)), 0.1f, 1000.0f, 10.0f},
    {RasterPhotoOffset(offsetof(TRasterPhotoParams, Amplitude)), 0.0f, 1000.0f, 80.0f},
    {RasterPhotoOffset(offsetof(TRasterPhotoParams, XOffset)), 0.0f, 100.0f, 0.0f},
    {RasterPhotoOffset(offsetof(TRasterPhotoParams, CornerDistance)), -9999.0f, 9999.0f, 0.0f},
    {RasterPhotoOffset(offsetof(TRasterPhotoParams, LineAngle)), -90.0f, 90.0f, 45.0f},
    {RasterPhotoOffset(offsetof(TRasterPhotoParams, ZStep)), 0.1f, 10.0f, 1.0f},
    {RasterPhotoOffset(offsetof(TRasterPhotoParams, LowerCutoff)), 0.0f, 0.2f, 0.01f},
    {RasterPhotoOffset(offsetof(TRasterPhotoParams, UpperCutoff)), 0.8f, 1.0f, 1.0f},
    {RasterPhotoOffset(offsetof(TRasterPhotoParams, HatchFeed)), 0.1f, 10.0f, 2.0f},
    // Not edited by a dialog: only a value that is no number is replaced.
    {RasterPhotoOffset(offsetof(TRasterPhotoParams, PictureWidth)), -3.4e38f, 3.4e38f, 1.0f},
    {RasterPhotoOffset(offsetof(TRasterPhotoParams, PictureHeight)), -3.4e38f, 3.4e38f, 1.0f},
};
// The header declares the table without a size, so users of it need this count to walk the rows.
const i32 kRasterPhotoLimitCount = i32(std::size(kRasterPhotoLimits));

// Indexes the table directly, so its rows must stay in value order without gaps: method 7 gives
// row 6. The pointer leads into the constant table and is not to be freed.
const TRasterMethodInfo* RasterMethodInfo(i16 method) {
    if (method < kRasterMethodFirst || method > kRasterMethodLast) return nullptr;
    return &kRasterMethods[method - kRasterMethodFirst];
}

void ClampRasterPhotoParams(TRasterPhotoParams& params) {
    for (const TRasterPhotoLimit& l : kRasterPhotoLimits) {
        f32 v = RasterPhotoReal(params, l.offset);
        // This test has to come first: a NaN fails both comparisons below and would pass through
        // unchanged. For TipWidth, NaN gives 0.05, while 5.0 gives 1.0 and 0.001 gives 0.01.
        if (!std::isfinite(v)) v = l.fallback;
        else if (v < l.minimum) v = l.minimum;
        else if (v > l.maximum) v = l.maximum;
        SetRasterPhotoReal(params, l.offset, v);
    }
    // The whole-number fields are outside the real-valued table and are checked by hand.
    if (params.RasterMethod < kRasterMethodFirst || params.RasterMethod > kRasterMethodLast)
        params.RasterMethod = kRasterMethodDefault;
    if (params.HatchMethod < 0 || params.HatchMethod > 9) params.HatchMethod = 0;
}

void LoadRasterPhotoParams(TRasterPhotoParams& params) {
    if (ParamBlock == nullptr) {
        // No store in memory: the defaults, built by the store's own routine
        // in a block of their own.
        NewParamBlock();
        DefaultRasterPhotoParams();
        ReadParamRecord(kRasterPhotoRecord, &params, kRasterPhotoBytes);
        // The temporary block is dropped again, so the next load also finds no store and builds
        // fresh defaults.
        delete[] ParamBlock;
        ParamBlock = nullptr;
    } else {
        ReadParamRecord(kRasterPhotoRecord, &params, kRasterPhotoBytes);
    }
    // Runs on both paths, so callers get limited values whatever the store held.
    ClampRasterPhotoParams(params);
}

void StoreRasterPhotoParams(const TRasterPhotoParams& params) {
    WriteParamRecord(kRasterPhotoRecord, &params, kRasterPhotoBytes);
}

}  // namespace quor
