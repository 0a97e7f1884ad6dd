// Rhinestone layouts: stone positions along contours, in rows or rings
// inside closed areas, as patterns clipped to areas or as a (random)
// raster, written into a layer file as stone point pairs (a move-to and a
// line-to at the same point, value 0). The settings of the layout commands
// are parameter record 79.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr i16 kRhinestoneRecord = 79;
constexpr i32 kRhinestoneRecordSize = 150;
constexpr i32 kStoneLevelCount = 17;

#pragma pack(push, 1)
// Parameter record 79. Flag bytes hold 'J' (yes) or 'N' (no).
struct TRhinestoneParams {
    i16 tool = 0;                  // 0   tool slot of hole cycles and corner marks
    u8 flag2 = 'J';                // 2   not read here
    u8 keepSource = 'N';           // 3   always 'N'
    i16 layer = 16;                // 4   the layer that receives the stones
    f32 correctionAngle = 25.0f;   // 6   degrees, area preparation
    i16 fillKind = 2;              // 10  2 rows, 3 rings
    f32 edgeDistance = 0.0f;       // 12  area preparation (at least 0.02)
    f32 angle = 45.0f;             // 16  row or raster direction, degrees
    u8 outline = 'J';              // 20  also stones along the area's outline
    i16 patternKind = 1;           // 21  1 spiral, 2 circles, 3 radial lines
    f32 centreX = 0.0f;            // 23
    f32 centreY = 0.0f;            // 27
    f32 rowPitch = 8.0f;           // 31  raster row pitch, pattern step
    u8 centreFromExtent = 1;       // 35  1 middle of the area's extent, 0 picked
    f32 pitch = 2.0f;              // 36  distance of neighbouring stone centres
    f32 minDistance = 1.0f;        // 40  never more than pitch - 0.01
    i16 countRule = 1;             // 44  0..3
    i16 weightMode = 0;            // 46
    f32 weight = 1.0f;             // 48
    i16 seed = 1;                  // 52  raster seed 0..100
    f32 growth = 1.0f;             // 54  pitch growth (mode 1), raster x factor
    f32 yFactor = 1.0f;            // 58  raster y factor
    f32 holeDiameter = 1.0f;       // 62  circles and holes
    i16 greyLevels = 6;            // 66  levels of the picture fill
    f32 levelDiameters[kStoneLevelCount] = {1.9f, 1.9f, 1.9f, 1.9f, 1.9f, 1.9f, 1.9f, 1.9f, 1.9f,
                                            1.9f, 1.9f, 1.9f, 1.9f, 1.9f, 1.9f, 1.9f, 1.9f};  // 68
    f32 markDiameter = 3.0f;       // 136 corner marks of the picture fill
    i16 markKind = 1;              // 140 1 circles, 2 hole cycles
    f32 markDx = 10.0f;            // 142
    f32 markDy = 10.0f;            // 146
};
#pragma pack(pop)
static_assert(sizeof(TRhinestoneParams) == kRhinestoneRecordSize);
static_assert(offsetof(TRhinestoneParams, outline) == 20 && offsetof(TRhinestoneParams, centreFromExtent) == 35);
static_assert(offsetof(TRhinestoneParams, seed) == 52 && offsetof(TRhinestoneParams, levelDiameters) == 68);
static_assert(offsetof(TRhinestoneParams, markDy) == 146);

TRhinestoneParams ReadRhinestoneParams();
void WriteRhinestoneParams(const TRhinestoneParams& p);
// What every layout dialog applies on confirmation: the minimum distance is
// at most pitch - 0.01.
void ClampStoneDistance(TRhinestoneParams& p);

// One stone of a run: a weight above 0 is written, -1 marks a removed one.
struct TStone {
    f32 x = 0.0f, y = 0.0f, weight = 1.0f;
};
using TStoneList = std::vector<TStone>;
// A run never holds more stones than this; the rest is dropped with
// message 1097, shown once.
constexpr std::size_t kStoneListMax = 200000;
// Raster points of one run.
constexpr std::size_t kStoneRasterMax = 200001;

constexpr i16 kMsgStoneListFull = 1097;
constexpr i16 kMsgStonePitchShrunk = 3954;

// Notes of a run, shown by the caller's routine once each.
struct TStoneNotes {
    bool listFull = false;
    i32 pitchShrunk = 0;  // contours whose growing pitch hit 1 % of the pitch
};

// The stones along one contour (its points in order) by the pitch, the
// count rule and the growth, into found (weight 1).
void ResampleContourStones(const TVectorRecord* points, i32 n, f32 pitch, i16 countRule, f32 growth,
                           std::vector<TStone>& found, TStoneNotes& notes);
// Appends a contour's stones to the list, the last one dropped when it lies
// within 0.01 of the first (a closed contour gets no double stone).
void CollectContourStones(std::vector<TStone>& found, TStoneList& list, TStoneNotes& notes);
// The stones along every contour of the records (a move-to starts a
// contour, kinds 10 and 12 continue it, other kinds are skipped).
void StonesAlongRecords(const TVectorRecord* records, i32 count, f32 pitch, i16 countRule, f32 growth, TStoneList& list,
                        TStoneNotes& notes);

// Removes (weight -1) every stone that has a later one, removed or not,
// closer than the distance: of two close stones the later is kept. Grid
// buckets keep it near linear in the stone count.
void RemoveCloseStones(TStoneList& list, i32 count, f32 distance);
// Appends a stone point pair for every stone of weight above 0, in list
// order; false when the file could not be written (CamError set).
bool AppendStonePoints(const TStoneList& list, i32 count, const std::string& layerFile);

// Shows the notes of a run (messages 3954 and 1097).
void ShowStoneNotes(const TStoneNotes& notes);

// Mode 1's work and the last step of modes 2 and 4: stones along the
// contours of the source, close ones removed, appended to the layer file.
void PlaceStonesAlongFile(const TRhinestoneParams& settings, const std::string& source, const std::string& layerFile);

// The raster of mode 3 over the extent: rows from the top, points from the
// left as line-to records, turned by the angle (degrees) about the grown
// extent's centre. Seed 0 gives the plain (geometrically growing) raster;
// 1..100 seeds the program's generator.
std::vector<TVectorRecord> BuildStoneRaster(const TExtent2D& extent, f32 pitch, f32 rowPitch, f32 xFactor,
                                            f32 yFactor, i16 seed, f32 angleDegrees, TStoneNotes& notes);
// Mode 3: the raster inside the area contours of the source (holes stay
// free), the outline stones after them when asked, close ones removed,
// appended to the layer file.
void RasterStonesInArea(const TRhinestoneParams& settings, const std::string& source, const std::string& layerFile);

// Mode 4's lines: the pattern around the centre clipped to the area
// contours of the source, into linesFile (with the area outline when
// asked). False when the area holds fewer than 2 records or the clip was
// stopped.
bool BuildStonePattern(const TRhinestoneParams& settings, f32 centreX, f32 centreY, const std::string& source,
                       const std::string& linesFile);

// Clips the pattern in VekAR3.TMP to the area (pieces inside kept) into
// linesFile, with the area outline when asked; false when stopped.
bool ClipPatternToArea(const TRhinestoneParams& settings, const std::vector<TVectorRecord>& area,
                       const std::string& linesFile);

// Mode 2's rows: the shrunk area of VekAR3.TMP hatched at the pitch and the
// angle, each row ending max(pitch - edge distance, 0.01) short of the
// edge, appended to VekAR12.TMP. Hatch errors set CamError (error + 20).
void HatchStoneRows(const TRhinestoneParams& settings, f32 edgeDistance, i16 colour);
// Mode 2's work: the lines of PrepareStoneArea, the selection merged back
// into the current layer, the stones along the lines into the stone layer.
void FillStoneArea(const TRhinestoneParams& settings);
// A pending selection merged back into the current layer (byte 3 is 'N').
void KeepSourceContours(const TRhinestoneParams& settings);

// Mode 2's lines: the area contours of the selection shrunk by the edge
// distance, then rows at the angle or offset rings, one pitch apart, into
// VekAR12.TMP (with the corrected outline when asked).
void PrepareStoneArea(const TRhinestoneParams& settings);

// Work files of the layouts.
inline constexpr const char* kStoneInputFile = "VekAR1.TMP";
inline constexpr const char* kStoneOrientedFile = "VekArZw.TMP";
inline constexpr const char* kStoneAreaFile = "VekAR3.TMP";
inline constexpr const char* kStoneBuiltFile = "VekAR8.TMP";
inline constexpr const char* kStoneScratchFile = "VekAR2.TMP";
inline constexpr const char* kStoneLinesFile = "VekAR12.TMP";
inline constexpr const char* kStoneHatchSource = "VekQ2R0.Q2R";
inline constexpr const char* kStoneHatchLines = "VekQ2R1.Q2R";

}  // namespace quor
