// The projection settings record (parameter record 5, 2862 bytes): one copy
// lives for the whole projection workspace and is handed by reference to
// every body module and projection command. The offsets are a format shared
// with the spiral command (58..86), the clearing patterns (44..57), the
// relief milling (13, 17, 21, 2708, 2723) and the stored parameter file.
#pragma once

#include <array>
#include <cstddef>
#include <type_traits>

#include "foundation/base/CommandState.h"
#include "platform/Pascal.h"

namespace quor {

constexpr i16 kProjectionRecord = 5;
constexpr i32 kProjectionRecordBytes = 2862;

// The source of a projection (byte 25): the current drawing layer with its
// texts ('H', VekAR2.TMP) or the corrected paths of all layers ('W',
// WLayer0..15.TMP).
enum TProjectionSource : char { kSourceGraphic = 'H', kSourceCorrected = 'W' };

// Offsets of the record's fields.
constexpr i32 kProjValue46At = 0;          // f32 the tool's value at offset 46
constexpr i32 kProjDepthAt = 4;            // f32 start depth of records without one
constexpr i32 kProjCornerRadiusAt = 8;     // f32 FrK of the projection tool
constexpr i32 kProjToolAngleAt = 12;       // byte tool-angle flag
constexpr i32 kProjZMaxAt = 13;            // f32 deepest projected point so far
constexpr i32 kProjStepXAt = 17;           // f32 subdivision step in X (0.001..10)
constexpr i32 kProjStepYAt = 21;           // f32 subdivision step in Y (0.001..10)
constexpr i32 kProjSourceAt = 25;          // char 'H' or 'W'
constexpr i32 kProjSpiralAt = 58;          // 7 x f32 and a byte of command 852
constexpr i32 kProjViewTiltAt = 87;        // f32 3D path view elevation (degrees)
constexpr i32 kProjViewTurnAt = 91;        // f32 3D path view turn (degrees)
constexpr i32 kProjViewModeAt = 120;       // byte 3D path view display mode
constexpr i32 kProjViewZAt = 121;          // f32 3D path view Z level
constexpr i32 kProjBodyFirstAt = 133;      // 133..2722 the body modules' fields
constexpr i32 kProjRunMarkAt = 2723;       // byte cleared before every projection run
constexpr i32 kProjBodySecondAt = 2724;    // 2724..2755 frustum and torus dialogs
constexpr i32 kProjUnrollXAt = 2756;       // f32 unrolling line start x
constexpr i32 kProjUnrollYAt = 2760;       // f32 start y
constexpr i32 kProjUnrollAngleAt = 2764;   // f32 angle (degrees)
constexpr i32 kProjUnrollStepAt = 2768;    // f32 step
constexpr i32 kProjUnrollAutoAt = 2772;    // char 'J'/'N'
constexpr i32 kProjZOffsetOnAt = 2773;     // byte Z offset switched on
constexpr i32 kProjZOffsetAt = 2774;       // f32 Z offset (mm, 0..100)
constexpr i32 kProjZOffsetAppliedAt = 2778;  // byte the offset went into the source files
constexpr i32 kProjYSlopeMaxAt = 2779, kProjYSlopeMinAt = 2783;  // f32 Y-slope tilt limits
constexpr i32 kProjXSlopeMaxAt = 2787, kProjXSlopeMinAt = 2791;  // f32 X-slope tilt limits
constexpr i32 kProjYSlopeAddAt = 2795, kProjXSlopeAddAt = 2799;  // f32 tilt offsets
constexpr i32 kProjRetractAt = 2803;       // f32 retract along the tool axis (mm)
constexpr i32 kProjMachineKindAt = 2807;   // i16 1 XYZ, 2 XYZB, 3/4 XYZBC left/right
constexpr i32 kProjDepthDirectionAt = 2809;  // i16 1 along the tool axis, 2 vertical
constexpr i32 kProjMouldTurnAt = 2811;     // f32 rotation of the lying mould (radians)
constexpr i32 kProjMouldDistanceAt = 2815;  // f32 distance of the standing mould (mm)
constexpr i32 kProjTravelHeightAt = 2819;  // f32 travel height (mm)
constexpr i32 kProjBMaxAt = 2823, kProjBMinAt = 2827;  // f32 B angle limits
constexpr i32 kProjCMaxAt = 2831, kProjCMinAt = 2835;  // f32 C angle limits
constexpr i32 kProjTiltChangeAt = 2839;    // f32 largest tilt change between points
constexpr i32 kProjMouldSideAt = 2843;     // i16 1 left, 2 right
constexpr i32 kProjMultiAxisAt = 2845;     // byte multi-axis mode
constexpr i32 kProjProbeXAt = 2846, kProjProbeYAt = 2850;  // f32 distortion probe offset
constexpr i32 kProjContourExtentAt = 2854;  // f32 largest contour with one tilt (mm)
constexpr i32 kProjContourSpreadAt = 2858;  // f32 largest tilt spread of it (degrees)

// Ranges the settings dialog keeps and a damaged store is brought into.
constexpr f32 kProjStepMin = 0.001f, kProjStepMax = 10.0f, kProjStepDefault = 0.1f;
constexpr f32 kProjZOffsetMax = 100.0f;

#pragma pack(push, 1)
struct TProjectionSettings {
    f32 value46;
    f32 depth;
    f32 cornerRadius;
    u8 toolAngle;
    f32 zMax;
    f32 stepX;
    f32 stepY;
    TProjectionSource source;
    u8 clearing[kProjSpiralAt - kProjSourceAt - 1];
    u8 spiral[kProjViewTiltAt - kProjSpiralAt];
    f32 viewTilt;
    f32 viewTurn;
    u8 viewOther[kProjViewModeAt - kProjViewTurnAt - 4];
    u8 viewMode;
    f32 viewZ;
    u8 viewRest[kProjBodyFirstAt - kProjViewZAt - 4];
    u8 bodyFirst[kProjRunMarkAt - kProjBodyFirstAt];
    u8 runMark;
    u8 bodySecond[kProjUnrollXAt - kProjBodySecondAt];
    f32 unrollX, unrollY, unrollAngle, unrollStep;
    char unrollAuto;
    u8 zOffsetOn;
    f32 zOffset;
    u8 zOffsetApplied;
    f32 ySlopeMax, ySlopeMin, xSlopeMax, xSlopeMin, ySlopeAdd, xSlopeAdd;
    f32 retract;
    i16 machineKind;
    i16 depthDirection;
    f32 mouldTurn, mouldDistance, travelHeight;
    f32 bMax, bMin, cMax, cMin;
    f32 tiltChange;
    i16 mouldSide;
    u8 multiAxis;
    f32 probeX, probeY;
    f32 contourExtent;
    f32 contourSpread;
};
#pragma pack(pop)

static_assert(sizeof(TProjectionSettings) == kProjectionRecordBytes);
static_assert(std::is_trivially_copyable_v<TProjectionSettings>);
static_assert(offsetof(TProjectionSettings, value46) == kProjValue46At);
static_assert(offsetof(TProjectionSettings, depth) == kProjDepthAt);
static_assert(offsetof(TProjectionSettings, cornerRadius) == kProjCornerRadiusAt);
static_assert(offsetof(TProjectionSettings, toolAngle) == kProjToolAngleAt);
static_assert(offsetof(TProjectionSettings, zMax) == kProjZMaxAt);
static_assert(offsetof(TProjectionSettings, stepX) == kProjStepXAt);
static_assert(offsetof(TProjectionSettings, stepY) == kProjStepYAt);
static_assert(offsetof(TProjectionSettings, source) == kProjSourceAt);
static_assert(offsetof(TProjectionSettings, spiral) == kProjSpiralAt);
static_assert(offsetof(TProjectionSettings, viewTilt) == kProjViewTiltAt);
static_assert(offsetof(TProjectionSettings, viewTurn) == kProjViewTurnAt);
static_assert(offsetof(TProjectionSettings, viewMode) == kProjViewModeAt);
static_assert(offsetof(TProjectionSettings, viewZ) == kProjViewZAt);
static_assert(offsetof(TProjectionSettings, bodyFirst) == kProjBodyFirstAt);
static_assert(offsetof(TProjectionSettings, runMark) == kProjRunMarkAt);
static_assert(offsetof(TProjectionSettings, bodySecond) == kProjBodySecondAt);
static_assert(offsetof(TProjectionSettings, unrollX) == kProjUnrollXAt);
static_assert(offsetof(TProjectionSettings, unrollY) == kProjUnrollYAt);
static_assert(offsetof(TProjectionSettings, unrollAngle) == kProjUnrollAngleAt);
static_assert(offsetof(TProjectionSettings, unrollStep) == kProjUnrollStepAt);
static_assert(offsetof(TProjectionSettings, unrollAuto) == kProjUnrollAutoAt);
static_assert(offsetof(TProjectionSettings, zOffsetOn) == kProjZOffsetOnAt);
static_assert(offsetof(TProjectionSettings, zOffset) == kProjZOffsetAt);
static_assert(offsetof(TProjectionSettings, zOffsetApplied) == kProjZOffsetAppliedAt);
static_assert(offsetof(TProjectionSettings, ySlopeMax) == kProjYSlopeMaxAt);
static_assert(offsetof(TProjectionSettings, ySlopeMin) == kProjYSlopeMinAt);
static_assert(offsetof(TProjectionSettings, xSlopeMax) == kProjXSlopeMaxAt);
static_assert(offsetof(TProjectionSettings, xSlopeMin) == kProjXSlopeMinAt);
static_assert(offsetof(TProjectionSettings, ySlopeAdd) == kProjYSlopeAddAt);
static_assert(offsetof(TProjectionSettings, xSlopeAdd) == kProjXSlopeAddAt);
static_assert(offsetof(TProjectionSettings, retract) == kProjRetractAt);
static_assert(offsetof(TProjectionSettings, machineKind) == kProjMachineKindAt);
static_assert(offsetof(TProjectionSettings, depthDirection) == kProjDepthDirectionAt);
static_assert(offsetof(TProjectionSettings, mouldTurn) == kProjMouldTurnAt);
static_assert(offsetof(TProjectionSettings, mouldDistance) == kProjMouldDistanceAt);
static_assert(offsetof(TProjectionSettings, travelHeight) == kProjTravelHeightAt);
static_assert(offsetof(TProjectionSettings, bMax) == kProjBMaxAt);
static_assert(offsetof(TProjectionSettings, bMin) == kProjBMinAt);
static_assert(offsetof(TProjectionSettings, cMax) == kProjCMaxAt);
static_assert(offsetof(TProjectionSettings, cMin) == kProjCMinAt);
static_assert(offsetof(TProjectionSettings, tiltChange) == kProjTiltChangeAt);
static_assert(offsetof(TProjectionSettings, mouldSide) == kProjMouldSideAt);
static_assert(offsetof(TProjectionSettings, multiAxis) == kProjMultiAxisAt);
static_assert(offsetof(TProjectionSettings, probeX) == kProjProbeXAt);
static_assert(offsetof(TProjectionSettings, probeY) == kProjProbeYAt);
static_assert(offsetof(TProjectionSettings, contourExtent) == kProjContourExtentAt);
static_assert(offsetof(TProjectionSettings, contourSpread) == kProjContourSpreadAt);

// The body commands of the workspace: each runs its body module with its
// own menu set and, but for the polyradius, the palette strip first; the
// body code stands in the x of the result headers' kind-155 record.
struct TProjectionBody {
    TCommandCode code;
    const char* keyword;
    u8 bodyCode;
    bool paletteStrip;
};
constexpr TCommandCode kFirstBodyCommand = 9932, kLastBodyCommand = 9943;
constexpr std::array<TProjectionBody, 12> kProjectionBodies = {{
    {9932, "PSchraege", 22, true},    // three-point plane per drawing layer
    {9933, "PSchraege", 21, true},    // inclined plane
    {9934, "Projektionen", 23, true}, // radius / cylinder
    {9935, "PSattel", 25, true},      // saddle
    {9936, "PEllipse", 26, true},     // ellipse
    {9937, "PLiegKegel", 28, true},   // lying cone
    {9938, "PPolylinie", 29, true},   // polyline profile across one axis
    {9939, "PPolyRad", 24, false},    // polyradius
    {9940, "PPolylinie", 30, true},   // two profiles combined
    {9941, "PStuetzpkt", 31, true},   // support-point surface
    {9942, "PPolyring", 32, true},    // polyring
    {9943, "PStuetzpkt", 33, true},   // the working relief
}};
// The body code the multi-axis projection writes.
constexpr u8 kMultiAxisBodyCode = 33;
// The body (null for other codes) and its menu set: the drawing
// workspace's import, export, workspace and help sets hold 32, 33, 37 and
// 38, so the body sets lie at 100 + (code - 9900).
const TProjectionBody* ProjectionBodyOf(TCommandCode code);
i16 ProjectionBodyMenuSet(TCommandCode code);

// Reads record 5 and brings what an old or damaged store left out of range
// into it: steps to 0.001..10 (0.1 when not a number), the source to 'W'
// unless 'H', the Z offset to 0..100 (0 when not a number).
void ReadProjectionSettings(TProjectionSettings& s);
void BringProjectionSettingsIntoRange(TProjectionSettings& s);
void StoreProjectionSettings(const TProjectionSettings& s);
// The fields that live only while a workspace runs: the Z offset applied
// flag, the multi-axis mode and the probe offsets.
void ClearProjectionRunState(TProjectionSettings& s);
// WLayer0..15.TMP created empty where missing.
void CreateMissingWLayerFiles();

// The redraw mode of the source's plan view: 15 ('W') or 16 ('H') in the
// multi-axis mode, else 10 or 11.
u8 ProjectionRedrawMode(const TProjectionSettings& s);

}  // namespace quor
