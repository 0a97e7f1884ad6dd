// The paths of the dental milling stages. A stage fills the stage file
// PLayer0.TMP (13-byte records, no header of its own: the tool's path
// header, then control records and paths) for one side of the blank:
//   rotary record  kind 128, x -999, y the stage angle, z the top of the
//                  material (taken as the reference when appended);
//   turn record    kind 128, x -1, y the stage angle, z the z offset of the
//                  following paths (copied into the stage layer);
//   feed record    kind 156, x the feed, y 0, z the retract distance;
//   paths          kind 11 move, 10 line, 12 point with z, 27 rapid with z;
//                  z counts downwards from the reference.
// The 180 degree side is the blank turned about the rotary axis, which runs
// along x through the job's rotation centre, so a point's y goes to
// 2 * centreY - y (the rule the side's relief is turned by).
//
// Every routine returns at once when CamError is set on entry or after a
// step that can set it; the stage file then holds what was written so far.
// The area and level strategies are the clearing kernels (src/clearing/);
// docs/dental.md maps their arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dental/DentalJobRecord.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"
#include "toolpath/PathParams.h"

namespace quor {

struct TToolHeights;

constexpr const char* kDentalStageFile = "PLayer0.TMP";
constexpr const char* kDentalStageOutline = "QDent2.TMP";
constexpr const char* kDentalLevelPasses = "QDent3.TMP";
constexpr const char* kDentalPassScratch = "VekAR1.TMP";
constexpr const char* kDentalSampledScratch = "VekAR2.TMP";
constexpr const char* kDentalOutlineAllowanceScratch = "VekAR4.TMP";
constexpr u8 kStageControlKind = 128;
constexpr u8 kStageFeedKind = 156;
constexpr u8 kStageLiftKind = 27;
constexpr f32 kStageRotaryX = -999.0f;
constexpr f32 kStageTurnX = -1.0f;
// Records of the clip buffer and of the depth-limit buffer.
constexpr i32 kClipBufferRecords = 1000;
constexpr i32 kDepthLimitBufferRecords = 2000;
// CamError of an Esc during the depth limit.
constexpr i32 kDepthLimitCancelled = 3;
// Text: the outline of a stage came out empty.
constexpr i16 kMsgStageOutlineEmpty = 14601;

// Appends one record to the stage file (created when missing).
void AppendStageRecord(const TVectorRecord& record);
// A kind-128 record (x, y, z).
void WriteRotaryRecord(f32 x, f32 y, f32 z);
// WriteRotaryRecord(-1, angle, z).
void WriteTurnRecord(f32 z, f32 angle);
// The kind-156 record (feed, 0, retract).
void WriteFeedRecord(f32 feed, f32 retract);
// WriteRotaryRecord(-999, ADREHWI, VFRAUSZ).
void WriteStageReference(const TDentalJobParams& job);

// Copies a file of 13-byte records; when the angle is exactly 180 every y
// is mirrored about centreY (the rotation centre's y).
void CopyOutlineForSide(std::string_view source, std::string_view target, f32 angle, f32 centreY);
// The crown outline QDent1.TMP for the side (VekAR1.TMP), offset outwards
// by distance (VekAR10.TMP; below 0.001 not offset) and copied over the
// target. An offset that failed or came out without a closed contour shows
// text 14601, sets CamError 1 and leaves the target as it was.
void SideOutline(std::string_view target, f32 angle, f32 centreY, f32 distance);

// The free space above the model in Z levels, hatched inside the stage
// outline and appended to target: nothing when the free height per side F
// is below FREIGRZ; one level up to 1.05 FREISCH, else F / FREISCH + 1.
// Sets job.VFRAUSZ to the blank's top.
void FreeSpaceRoughing(TDentalJobParams& job, const TToolRecord& tool, std::string_view target, f32 stepFactor);

// Appends the parts of the passes inside the outline to the target: a
// kind-27 lift at liftZ at every exit and entry. A pass segment is cut at
// every crossing along it, in order (a concave outline is left and entered
// again within one segment), a crossing on an outline vertex found by
// moving the segment as the inside test moves its line, else by halving.
// Esc sets CamError 1. A missing passes file or an outline of fewer than 2
// records appends nothing.
void ClipPassesToOutline(std::string_view passes, std::string_view outline, std::string_view target, f32 liftZ);

// Roughing method 1: level contours of the relief (at least one level),
// clipped to the stage outline QDent2.TMP.
void RoughingByLevels(const TDentalJobParams& job, std::string_view relief, const TToolRecord& tool, f32 allowance,
                      u8 climb, i32 maxCount, i16 approach, i16 turn, f32 step);
// Methods 2 and 3: the outline sampled on the relief in levels from the
// top, then the area hatched inside it (along X or Y) and sampled.
void OutlineRoughing(const TDentalJobParams& job, const TToolRecord& tool, std::string_view relief,
                     std::string_view outline);
// VFRSCHZ outside 1..3 is stored back as 2 in the job.
void AreaRoughing(TDentalJobParams& job, std::string_view relief, std::string_view outline, u8 alongX,
                  u8 withOutline, f32 distance, const TToolRecord& tool);
// Finishing passes of strategy 'a' or 'A' at the angle (degrees) with the
// stepover (percent of tip width + corner radius), sampled with the
// tolerance and appended as one level. value1 and value2 serve other
// strategies only. With the exact heights of the tool over the crown the
// passes follow them from both sides (TExactSides::Both) instead of the
// blend of the relief's nodes.
void FinishingPassesOnRelief(const TDentalJobParams& job, std::string_view relief, const TToolRecord& tool,
                             f32 tolerance, const TPathParams& settings, f32 angle, f32 value1, f32 value2,
                             char strategy, f32 stepover, std::string_view outline,
                             const TToolHeights* exact = nullptr);

// The outline of the relief cut the tolerance above its floor, eroded mode
// times (1..10), traced, simplified and (allowance > 0) offset outwards,
// copied over the target.
void ReliefOutlineToFile(std::string_view relief, std::string_view target, i16 mode, f32 allowance, f32 tolerance);
// The source's contours simplified and offset outwards by distance into
// result; empty unless CamError is 0, distance > 0 and the source holds
// more than 3 records.
void OffsetOutlineInMemory(const TRecordBuffer& source, TRecordBuffer& result, f32 distance);

// The last two kept points of the collinear reduction; B is still to be
// written.
struct TCollinearWindow {
    TVectorRecord a{};
    TVectorRecord b{};
};
// Drops a record equal to B (kind, x, y, z); with A, B and R all kind 12,
// writes B into out unless it lies exactly on the line A-R; then A := B,
// B := R.
void ReduceCollinear(TCollinearWindow& window, const TVectorRecord& r, std::vector<TVectorRecord>& out);
// Limits the finishing paths of the file to the depth limit (nothing when
// limit > top): lines become points at the top, points deeper than the
// limit are raised to it, every path starts with a move at depth 0 and a
// plunge, collinear points go. Logs the limit to the work log. Esc (asked
// every 100 records) sets CamError 3 and leaves the file as it was.
void LimitFinishingDepth(std::string_view file, f32 top, f32 limit);

}  // namespace quor
