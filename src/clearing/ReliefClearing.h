// Relief clearing drivers: one call clears (or finishes) a relief milling
// stage by strategy letter. The letter's flat passes are laid out in
// VekAR1.TMP, draped over the relief into VekAR2.TMP and cut into Z levels
// appended to the stage's path file. The letters and their passes are
// listed in docs/relief-core.md.
#pragma once

#include <string_view>
#include <vector>

#include "clearing/LetterStrategies.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "toolpath/PathParams.h"

namespace quor {

struct TReliefHeader;
struct TToolHeights;

constexpr const char* kStagePassFile = "VekAR1.TMP";
constexpr const char* kStageDrapedFile = "VekAR2.TMP";
constexpr const char* kStageHatchSource = "VekQ2R0.Q2R";
constexpr const char* kStageHatchLines = "VekQ2R1.Q2R";


// An offset record for stages the caller gives none: rounding angle 20
// degrees, thinning choice 5, correction on the left.
inline TPathParams DefaultStageOffsets() {
    TPathParams p{};
    p.A2 = 20.0f;
    p.PN = 5;
    return p;
}

// The settings of one stage.
struct TReliefStageParams {
    char direction = 'A';      // 'A' outside inward (and the boundary pass)
    TStrategyLetter letter = 'H';
    f32 tipWidth = 0;          // FrS (mm)
    f32 radius = 0;            // FrK (mm)
    f32 stepPercent = 50;      // step-over in percent of FrK + FrS
    f32 zOffset = 0;           // ClearReliefStage only
    f32 rampAngle = 90;        // degrees
    i32 levelCount = 1;
    f32 spiralAngleStep = 0.05f;  // radians, K and L
    f32 rounding = 0;          // corner radius of T (mm)
    f32 hatchAngle = 0;        // radians
    bool firstDepth = false;   // FinishReliefStage only
    f32 tolerance = 0.01f;
    // Path and correction settings of the offset passes (D, E, F), in the
    // layout of parameter record 7; GL set reverses the contours first.
    TPathParams offsets = DefaultStageOffsets();
    // The exact tip heights of the stage's cutter over the relief as made:
    // the draped passes take their depths from them (SamplePathFile) instead
    // of blending the stage relief's nodes. Not owned; none: the blend.
    const TToolHeights* exact = nullptr;
};

// Step-over: (FrK + FrS) x percentage / 100.
f64 StageStepOver(const TReliefStageParams& p);

// True for the letters the stage driver clears with (S and y only in
// FinishReliefStage, when finishing is set).
bool IsStageStrategyLetter(TStrategyLetter letter, bool finishing);

// Roughing stage. Nothing when ReliefIoState is above 0 on entry; an unknown
// letter sets kReliefIoUnknownStrategy and appends nothing. The letters
// that work inside contours (A a Z z D E F G Q U q u, finishing y) take
// them from the contour file; fewer than 4 records there: ReliefIoState 2.
// Any failure of a layout (kReliefIoHatchFailed,
// kReliefIoContourClearingFailed with CamError, a file error) appends
// nothing.
void ClearReliefStage(std::string_view reliefName, std::string_view pathName, std::string_view contourName,
                      const TReliefStageParams& p);
// Finishing stage: Z offset 0, sample step dx, the first-depth flag.
void FinishReliefStage(std::string_view reliefName, std::string_view pathName, std::string_view contourName,
                       const TReliefStageParams& p);
// One pass around the usable rectangle (ellipse for K, M, N) in levels of
// its own, before an outside-in stage. levelPercent: level depth in percent
// of FrK + FrS (9.999 < p < 999).
void ReliefBoundaryPass(std::string_view reliefName, std::string_view pathName, f32 levelPercent,
                        const TReliefStageParams& p);

// The border of the boundary pass over the usable rectangle: for K, M, N
// the inscribed ellipse clockwise from angle 0 in 5-degree steps, closed;
// for S nothing; for any other letter the rectangle from (x1, y1) up the
// left side and round clockwise.
void BoundaryFrameByLetter(TStrategyLetter letter, f64 x1, f64 y1, f64 x2, f64 y2,
                           std::vector<TVectorRecord>& frame);

// Hatch of the relief extent less half a grid step (B, Y, b, y) into
// VekAR1.TMP; Y and y add the pass at +90 degrees, B and Y join the lines. False (CamError = hatch error + 20, ReliefIoState
// kReliefIoHatchFailed) when the hatch failed.
bool HatchRectangle(const TExtent3D& extent, TStrategyLetter letter, f64 stepOver, f64 dx, f64 dy,
                    f64 hatchAngle);

// Slanted lines over the extent, r downward and s upward, step s.
void HelixLines(TStrategyLetter letter, std::string_view outputName, f64 x1, f64 y1, f64 x2, f64 y2, f64 s);

}  // namespace quor
