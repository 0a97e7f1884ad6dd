// Hatch engraving of the grey picture held as the working relief: a flat
// clearing pattern is laid over the picture, every point takes the depth of
// the tool envelope under it, and the result is cut in Z levels (variant 0)
// or its values are clamped for the controllers that take an S word from Z
// (variants 1 and 2). The result goes to WLayer0.TMP behind the tool's
// layer header. The raster-photo workspace, the guided sequences and the
// main-loop raster commands run it through HatchEngraveCommand.
#pragma once

#include <string_view>

#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ToolRecord.h"
#include "pictures/raster_photo/RasterPhotoRecord.h"

namespace quor {

struct TReliefHeader;
struct TToolHeights;

// The clearing pattern of HatchMethod (values outside 0..9 act as 0).
enum class THatchMethod : i16 {
    Lines = 0,
    Cross = 1,
    Meander = 2,
    CrossMeander = 3,
    RectangleLaps = 4,
    CircleLaps = 5,
    Spiral = 6,
    RoundedRows = 7,
    Rays = 8,
    RoundSpiral = 9,
};

struct THatchMethodInfo {
    THatchMethod method;
    char letter;          // strategy letter
    const char* keyword;  // menu icon
    u16 caption;          // message text
    const char* what;     // plain words
};
inline constexpr THatchMethodInfo kHatchMethods[] = {
    {THatchMethod::Lines, 'b', "_SCHRINNEN", 4004, "parallel lines over the relief extent"},
    {THatchMethod::Cross, 'y', "_SchraffKreuz", 4005, "parallel lines and a second pass at +90 degrees"},
    {THatchMethod::Meander, 'B', "_AbraemWink", 4006, "lines joined into a meander, clipped"},
    {THatchMethod::CrossMeander, 'Y', "_SchraffMaeander", 4007, "crossed meander, clipped"},
    {THatchMethod::RectangleLaps, 't', "_AbraeumRechteck", 1278, "rectangular laps in the inner rectangle"},
    {THatchMethod::CircleLaps, 'k', "_FAbrKrEck", 1411, "circular laps in the inner rectangle"},
    {THatchMethod::Spiral, 'L', "_FAbrKrEck", 1419, "elliptic spiral clipped to the inner rectangle"},
    {THatchMethod::RoundedRows, 'P', "_ZeilRadRecht", 4008, "one-way rays to the edge of the inner rectangle"},
    {THatchMethod::Rays, 'O', "_AbrRadRecht", 4009, "zig-zag rays to the edge of the outer rectangle, clipped"},
    {THatchMethod::RoundSpiral, 'C', "_ReSpirRund", 2606, "round spiral in the inner rectangle"},
};
const THatchMethodInfo& HatchMethodInfo(i16 method);

// The built-in hatch tool (slot value 1001).
constexpr i16 kHatchToolSlot = 1001;
TToolRecord BuiltInHatchTool();

// Slots 0..199 from the tool table, 1001 the built-in tool; other values
// leave the record untouched.
void HatchToolFor(TToolRecord& tool, i32 slot);
// The tool check of the run (fields 30) and a flank of at least 5 degrees
// (else text 3948 as information).
bool CheckHatchTool(const TToolRecord& tool);
// The tool's width at the depth, times per cent / 100.
f32 HatchLineSpacing(const TToolRecord& tool, f32 percent, f32 depth);
// Maximum z - minimum z of the header's extent, z0 included.
f32 ReliefHeightRange(const TReliefHeader& header);
// Levels of a depth range: trunc(range / step) + 1, 1..99.
i32 HatchLevelCount(f32 range, f32 zStep);
// Lines of the pattern the information panel reports: the picture X by Y
// turned by the angle (degrees), trunc(height / spacing) - 1, 0 for a
// spacing below kHatchSpacingMin; doubled for the cross method.
i32 HatchLineCount(f32 x, f32 y, f32 lineAngle, f32 spacing, i16 method);
// The f32 at byte 82 of parameter record 5, in radians.
f32 ReliefStrategyAngle();
// The path tolerance: the f32 at byte 99 of parameter record 0.
f32 HatchPathTolerance();

// Work files.
constexpr const char* kHatchEnvelopeFile = "SRELAR1.TMR";
constexpr const char* kHatchPatternFile = "VekAR1.TMP";
constexpr const char* kHatchSampledFile = "VekAR2.TMP";

// Texts.
constexpr u16 kMsgHatchFlankTooSmall = 3948;
constexpr u16 kMsgHatchNoData = 42;

// The smallest line spacing (mm) a run accepts.
constexpr f32 kHatchSpacingMin = 0.001f;

// Steps of the run, for the benchmark and the tests.
struct THatchBuild {
    char letter = 'b';
    f32 tolerance = 0.01f;
    f32 lineAngle = 0;     // degrees
    i32 levels = 1;
    f32 rampAngle = 90;
    f32 widthPercent = 100;
    f32 gradation = 0;
    i16 variant = 0;
    f32 lowerCutoff = 0.01f, upperCutoff = 1.0f;
    TToolRecord tool{};
    // The exact tip heights of the envelope's cutter over the picture, or
    // nullptr for the blend of the envelope's nodes.
    const TToolHeights* exact = nullptr;
};
// Pattern over the envelope, sampled, graded, and levelled or clamped into
// the target (appended behind what it holds). A spacing below
// kHatchSpacingMin shows text 42 and writes nothing.
void HatchEngraveBuildPaths(std::string_view envelope, std::string_view target, const THatchBuild& b);
// The flat pattern of VekAR1.TMP sampled over the relief into VekAR2.TMP,
// its depths graded (by gradeScale, or when that is not above 0 by the
// largest depth the sampling met), and levelled or clamped into the target
// as HatchEngraveBuildPaths does. The line cut shares it. With exact
// heights every point takes the cutter's exact tip height and every move
// that would pass below them by more than the tolerance is split, in the
// sampled file and, when the depths are levelled ungraded, in the target.
void SampleAndLevelPattern(std::string_view relief, const TReliefHeader& header, std::string_view target,
                           const THatchBuild& b, f32 gradeScale);
// The clearing strategies under the names the hatch engraving gives them,
// over the relief clearing's layouts. HatchStrategy: parallel lines at the
// angle (degrees) over the extent less half a grid step into VekAR1.TMP
// (replaced); y and Y add the pass at +90 degrees, B and Y join the lines.
// The others write their letter's pattern over the rectangle into the
// target (created new); mode 'A' works from the outside inward.
void HatchStrategy(const TExtent3D& extent, char letter, f64 spacing, f64 dx, f64 dy, f64 angle);
void ConcentricStrategy(char letter, char mode, std::string_view target, f64 x0, f64 y0, f64 x1, f64 y1,
                        f64 spacing);
void LetterStrategy(char letter, char mode, std::string_view target, f64 x0, f64 y0, f64 x1, f64 y1, f64 spacing,
                    f64 angle);
void RoundSpiralStrategy(char letter, char mode, std::string_view target, f64 x0, f64 y0, f64 x1, f64 y1,
                         f64 spacing, f64 rounding);
// The flat pattern of the letter into VekAR1.TMP over the envelope extent
// (x0, y0)-(x1, y1) with column and row steps dx, dy.
void RunHatchStrategy(char letter, f64 spacing, f64 lineAngle, const TExtent3D& extent, f64 dx, f64 dy);
// Values clamped for the S-word controllers, appended to the target.
void ClampPointValues(std::string_view source, std::string_view target, f32 lower, f32 upper);
// Negates and swaps the z range when the clearing strategies' Z-sign mode
// is set, else moves it to start at 0.
void NormaliseDepthRange(TExtent3D& extent);

}  // namespace quor
