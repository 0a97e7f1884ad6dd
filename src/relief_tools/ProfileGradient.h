// The profile gradient: the inside of closed contours raised into a shape
// whose height at a grid point is read from a height profile at an
// effective distance from the contours. Method 00 takes the plain distance
// to the nearest contour; methods 01 to 08 and 09 take inverse-distance
// averages over points of the contours. The same build fills the gradient
// forms of the pattern tools and the ramp of the level tool's run-out.
//
// Heights go into an open layer as round((profile height + base) / dz),
// kept within -32766..32767; a point keeps the larger of its value and the
// new one. Rows run from the top down; only every n-th column of a span is
// computed (the ends and their neighbours always), the caller fills the
// rest (FillRowGaps, FillColumnGaps).
#pragma once

#include <cstddef>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/ContourFill.h"
#include "relief/HeightProfiles.h"
#include "relief/ReliefLayers.h"

namespace quor {

// Distance method codes: 1 method 00 (nearest distance); 0x12 .. 0x82
// methods 01 to 08 (low bits 2, the number in bits 4..14); 3 method 09.
// Any other code behaves like 1.
using TProfileMethod = u8;
constexpr TProfileMethod pmNearest = 1, pmInverse = 3;
constexpr TProfileMethod kProfileMethods[10] = {1, 0x12, 0x22, 0x32, 0x42, 0x52, 0x62, 0x72, 0x82, 3};
// Method 00 switches from segment distances to sampled points above this
// many contour records.
constexpr i32 kGradientSegmentRecords = 50;

// The method number 0..9 of a code (0 for unknown codes).
i32 ProfileMethodNumber(TProfileMethod method);

// What GradientHeightAt needs besides the profile: the segments (method 00
// up to 50 records), the vertices (method 09) or the sampled points (the
// other methods), and for method 00 with sampled points the window of the
// current row (sorted by x).
struct TGradientSource {
    i32 mode = 0;      // 0 nearest segments, 1 nearest points, 2 averages, 3 method 09
    i32 average = 1;   // methods 01..08: the method number
    std::vector<TVectorRecord> segments;  // start and end of each segment
    std::vector<f32> vertices;  // x, y per vertex
    std::vector<TPathPoint> points;   // sampled, sorted by y for the window
    std::vector<f32> windowX, windowY;  // the row window, sorted by x
    f64 windowLow = 1, windowHigh = 0;  // empty before the first row
};

// The profile height (mm) at the point: h = end height past the profile's
// length, else the sample of the effective distance.
f32 GradientHeightAt(const TGradientSource& source, const TProfileCurve& profile, f64 x, f64 y);
// The span's columns from xleft to xright into row (see above).
void FillGradientSpan(const TGradientSource& source, const TProfileCurve& profile, const TReliefHeader& header,
                      i16* row, f64 y, f64 xLeft, f64 xRight, f32 base, i32 step);
// The crossings paired from the largest x downwards, each pair a span; an
// unpaired last crossing is dropped.
void FillGradientRow(const TGradientSource& source, const TProfileCurve& profile, const TReliefHeader& header,
                     i16* row, f64 y, TCrossingList& crossings, i32 n, f32 base, i32 step);
// Refreshes the row window of the sampled points of method 00.
void RefreshGradientWindow(TGradientSource& source, f64 y, f64 length, f64 dy);
// The rows of the layer from the top of the extent down; Esc sets
// CamError 1 and ends the scan.
void ScanGradientRows(TGradientSource& source, const TProfileCurve& profile, const std::vector<TVectorRecord>& records,
                      i32 count, const TExtent2D& extent, TReliefRaster& layer, i32& rowIndex, f32 base, i32 step);
// Methods 01 to 08: the highest value m > 0 scaled to round((base + end
// height) / dz); every positive value v := round(v T / m).
void NormalizeLayerPeak(TReliefRaster& layer, f32 base, f32 endHeight);
// The whole build over contour records in memory (records may grow by the
// frame).
void BuildProfileGradient(std::vector<TVectorRecord>& records, i32 count, TExtent2D extent, TReliefRaster& layer,
                          i32& rowIndex, const TProfileCurve& profile, f32 base, i32 step, TProfileMethod method,
                          u8 frame);
// The gradient of the contours of VekAR1.TMP with a loaded and scaled
// profile into an open layer. Neither opens nor closes the layer, fills no
// gaps and smooths nothing: the layer holds round((h + base) / dz) inside
// the contours and stays unset elsewhere; CamError 1 after Esc.
void ProfileGradientFromSelection(u8 step, TProfileMethod method, u8 frame, const TProfileCurve& profile,
                                  TReliefRaster& layer, i32& rowIndex, f32 base);

// Layer value of a height in layer units, kept within -32766..32767 (never
// the unset value).
i16 SaturatedLayerValue(f64 units);

}  // namespace quor

namespace quor {

// The parameters of one profile gradient (also parameter record 63 and the
// "SPIEGF" line).
struct TProfileGradientParams {
    TCombineMode mode = cmAdd;
    u8 step = 2;        // interpolation step 1..9
    f32 base = 0;       // base height, mm
    u8 smoothing = 0;   // passes of radius s, 0..5
    TProfileMethod method = pmNearest;
    f32 zScale = 1, xScale = 1;
    u8 frame = 0;
};

// A profile scale as every reader takes it: 0 (and no number) as 1, then
// within 0.01..100.
f32 ClampProfileScale(f32 scale);
// Values out of their ranges become the defaults (step 2, smoothing 0,
// frame 1 for any non-zero, base 0 when no number), the scales clamped.
void ClampProfileGradientParams(TProfileGradientParams& p);

// Parameter record 63 (17 bytes): base height at 0, Z scale at 4, X scale
// at 8, combine mode 12, step 13, method 14, smoothing 15, frame 16.
constexpr i16 kProfileGradientRecord = 63;
#pragma pack(push, 1)
struct TProfileGradientRecord {
    f32 base;
    f32 zScale;
    f32 xScale;
    u8 mode;
    u8 step;
    u8 method;
    u8 smoothing;
    u8 frame;
};
#pragma pack(pop)
static_assert(sizeof(TProfileGradientRecord) == 17);
static_assert(offsetof(TProfileGradientRecord, zScale) == 4);
static_assert(offsetof(TProfileGradientRecord, xScale) == 8);
static_assert(offsetof(TProfileGradientRecord, mode) == 12);
static_assert(offsetof(TProfileGradientRecord, step) == 13);
static_assert(offsetof(TProfileGradientRecord, method) == 14);
static_assert(offsetof(TProfileGradientRecord, smoothing) == 15);
static_assert(offsetof(TProfileGradientRecord, frame) == 16);

void LoadProfileGradientDefaults(TProfileGradientParams& p);
void StoreProfileGradientDefaults(const TProfileGradientParams& p);

// Steps 2 to 5 of an apply into an open layer: the profile of SPVERL.TMP
// loaded and scaled, the gradient, the gaps of the step filled, smoothing.
void ComputeProfileGradientLayer(const TProfileGradientParams& p, TReliefRaster& layer, i32& rowIndex);
// The whole apply to the working relief: a layer opened, computed and
// merged with the mode (the layer kept as ROSICH.TMR).
void RunProfileGradient(TCombineMode mode, u8 step, u8 smoothing, TProfileMethod method, u8 frame, f32 base,
                        f32 zScale, f32 xScale);

}  // namespace quor
