// Clearing inside contours (command 864): the area inside the contours of
// VekArZw.TMP is cleared with the tool of a layer by one of eight
// strategies, and the clearing passes are followed by the contour pass:
// 1 zig-zag lines, 2 lines in the boundary, 3 offsets by the radius rule,
// 4 offsets by the diameter rule, 5 a contour spiral per region, 6 a
// circle spiral per region, 7 the morph swirl, 8 the automat, which runs
// lines, offsets, (recessed only) both spirals and the morph swirl, keeps
// the best by the layer's criterion and writes the comparison report.
//
// With e the tool's width at depth plus the allowance, w the tool's FrS and
// ovl the overlap, the line spacing is s1 w and the spiral pitch s1 e with
// s1 = 2 - ovl / 50; the offset rings step (1 - ovl / 100) w.
//
// Work files: VekArZw.TMP the oriented input, VekAR1.TMP the corrected
// contours, VekAR8.TMP / VekAR3.TMP the contour pass (the clearing
// boundary), VekAR13.TMP its copy in the automat, VekArZwih1/2/3.TMP the
// automat's best and current candidate and the tool-load staging file,
// VekAR2/6/7/9/10.TMP scratch. Failures stay in CamError.
#pragma once

#include <string>
#include <vector>

#include "clearing/ClearingLayerSettings.h"
#include "clearing/ClearingReport.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"

namespace quor {

inline const char* const kMillOrientedInput = "VekArZw.TMP";
inline const char* const kMillBlockFile = "VekAR12.TMP";
inline const char* const kMillBoundary = "VekAR3.TMP";
inline const char* const kMillBoundaryCopy = "VekAR13.TMP";
inline const char* const kMillBest = "VekArZwih1.TMP";
inline const char* const kMillCandidate = "VekArZwih2.TMP";
inline const char* const kMillStaging = "VekArZwih3.TMP";

// CamError of a region with holes given to the contour spiral.
constexpr i32 kCamErrRegionHasHoles = 311;

// Message texts of the run.
constexpr u16 kMsgMillSpiralCrosses = 28644;
constexpr u16 kMsgMillSpiralFailed = 28645;
constexpr u16 kMsgMillRegionHoles1 = 28646;
constexpr u16 kMsgMillRegionHoles2 = 28647;
constexpr u16 kMsgMillStepWarning = 4233;
constexpr u16 kMsgMillStepRatio = 4234;

// What the strategies of one run share.
struct TContourMillContext {
    TClearingLayerSettings settings{};
    TToolRecord tool{};
    f32 e = 0;   // tool width at depth + allowance
    f32 w = 0;   // tool FrS
    f32 s1 = 0;  // 2 - overlap / 50
    f32 f = 0;   // correction distance of the input
    TExtent2D extent{};
    i16 colour = -1;
    // The frame file that bounds the clearing (FrameFileName), empty for none.
    std::string frame;
    // The contour pass (as built, before any corner treatment).
    std::vector<TVectorRecord> contourPass;
};

// The settings of a run from a layer's entry as command 864 fixes them
// (allowance 0).
TContourMillContext ContourMillContextFor(const TClearingLayerSettings& settings, const TToolRecord& tool);

// The clearing passes and the contour pass of VekArZw.TMP appended to the
// output file; extent receives the input's extent. CamError set: the
// output then holds no valid path.
void ContourMillPaths(TContourMillContext& ctx, TExtent2D& extent, i16 colour, const std::string& output);

// Strategies: each appends its passes to the output file.
void ClearLinesToFile(const TContourMillContext& ctx, bool zigZag, const std::string& output);
void ClearOffsetsToFile(const TContourMillContext& ctx, bool offsetPocket, const std::string& output);
// Per region of the boundary file (an outer contour with its holes): code
// 5 the contour spiral (regions with holes: CamError 311), code 6 the
// circle spiral; pitch g; the start depth is passed on for the kernels.
void RegionSpirals(const std::string& boundary, i16 direction, bool side, const std::string& output, bool messages,
                   bool circleLinks, i32 code, f32 depth, f32 g);
// One region (an outer contour and its holes, written to VekAR9.TMP first):
// code 6 the circle spiral (linked across the region when circleLinks and
// one contour), code 5 the contour spiral (one contour only, else CamError
// 311 with texts when messages). The step ratio of a contour spiral goes
// to SpiralStepRatio.
void RegionSpiral(std::vector<TVectorRecord>& region, i32 contours, i16 direction, bool side,
                  const std::string& output, bool messages, bool circleLinks, i32 code, f32 g);
void RegionCircleSpiral(std::vector<TVectorRecord>& region, i32 contours, i16 direction,
                        const std::string& output, bool circleLinks, f32 g);
void RegionContourSpiral(std::vector<TVectorRecord>& region, bool side, const std::string& output, bool messages,
                         f32 g);
// The morph swirl of the boundary file (rewritten on the way): trochoidal
// loops of step g along the centre line, sized by the distance to the
// boundary; a stretch of the centre line shorter than its largest loop (the
// middle point of a round pocket) gets laps about its start first, g apart
// out to its first loop; w the tool's tip value.
void MorphSwirl(const std::string& boundary, const std::string& output, f32 g, f32 w);
// Steps of the swirl: the centre line at radius r into VekAR2.TMP; the
// sized centre line into VekAR3.TMP.
bool MorphCore(const std::string& boundary, f32 r);
void MorphOffsets(f32 r, f32 w);
// Copies the records of kinds 10, 11, 12 without points that come back to
// a point copied before (|dx| + |dy| below 0.0001, checked once more than 3
// records are copied): such a point and every move-to becomes the pending
// start of the next stretch, written (after a move-to at its point when it
// is no move) before the next copied record.
void DropRevisitedPoints(const std::vector<TVectorRecord>& in, std::vector<TVectorRecord>& out);
// The automat into the output; the report is written.
void ClearingAutomat(const TContourMillContext& ctx, const std::string& output);
// Feed control by the tool load of a path file in place (record 83 takes
// the entry's four values and the file's name).
void ToolLoadFile(const TClearingLayerSettings& settings, const TToolRecord& tool, const std::string& pathFile);
// Gives the feed records of a marked path the tool's depth and clearance,
// so that the program writers keep the cutting depth across them.
void SetFeedRecordDepths(std::vector<TVectorRecord>& records, const TToolRecord& tool);

}  // namespace quor
