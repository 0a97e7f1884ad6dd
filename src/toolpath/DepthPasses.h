// Depth passes: path blocks split into Z levels, each level entered over a
// back-and-forth ramp or, for closed contours and a flat ramp angle, as one
// helical descent; return runs over every contour; the stamp-layer variant.
// Depths are positive downwards. File failures leave CamError set and the
// callers store nothing.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"
#include "toolpath/CamCycleSettings.h"

namespace quor {

// Parameter record 0 as the generator takes it.
constexpr int kRecord0Size = 165;
using TParamRecord0 = std::array<u8, kRecord0Size>;

// The five depth-pass fields of record 0 (bytes 57, 61, 65, 67, 103).
struct TDepthPassParams {
    f32 mirrorDepth = 0.0f;
    f32 passDepth = 1.0f;
    i16 division = 2;      // 1 equal passes, 2 fixed pass depth
    f32 rampAngle = 30.0f; // degrees; 90 plunges, below 5 the helix
    char order = 'N';      // 'J' all passes of a contour first
};
TDepthPassParams DepthPassFields(const TParamRecord0& rec);
void PutDepthPassFields(TParamRecord0& rec, const TDepthPassParams& p);
TParamRecord0 ReadRecord0();

// Record 0 with the given mirror and pass depth, the ramp angle clamped to
// 5..90 (below 0.1: 90), order 'N' and division 2.
void InitDepthPassParams(TParamRecord0& params, f32 mirrorDepth, f32 passDepth, f32 rampAngle);

// Passes for a depth: Trunc((depth - 0.002) / passDepth) + 1 within 1..999;
// a pass depth below 0.001 gives one pass.
i32 PassCountForDepth(f32 depth, f32 passDepth);

// The pass levels from start (above 0 or at -10000 and below: 0) to D: n
// equal steps ('L') or equal cross-sections of a V cutter ('V'), or with
// n = 0 steps of passDepth, a rest of 0.002 or less merged into the last.
// A tool angle below 1 degree takes 'L'; n is at most 999. The last level is
// D.
std::vector<f32> DepthPassLevels(i32 n, char mode, f32 start, f32 D, f32 passDepth, const TToolRecord& tool);

// One contour group split into levels with ramps (records appended to out).
// Kinds 10, 11, 12 of the group take part. orderN writes every move.
void WriteLayeredPasses(const std::vector<TVectorRecord>& group, std::vector<TVectorRecord>& out, i32 n,
                        char mode, f32 start, f32 D, f32 mirrorDepth, f32 passDepth, f32 rampAngle,
                        const TToolRecord& tool, bool orderN, bool& cancelled);

// One closed contour as a continuous descent; an open one shows its message
// and cancels.
void WriteHelicalPasses(const std::vector<TVectorRecord>& group, std::vector<TVectorRecord>& out, i32 n, f32 start,
                        f32 D, f32 mirrorDepth, f32 passDepth, bool& cancelled);

// Records with a ramp at every contour start: the tool descends from startZ
// over half the ramp length forward and back, then runs the stretch at depth.
void RampRecords(const std::vector<TVectorRecord>& in, std::vector<TVectorRecord>& out, f32 startZ, f32 targetZ,
                 f32 rampLength);
// The same on files: the input appended to the output (created when
// missing). False with CamError set when a file failed; the output is then
// left as it was.
bool InsertRampEntries(const std::string& input, const std::string& output, f32 startZ, f32 targetZ,
                       f32 rampLength);
// Ramp length from the angle; steep or short ramps append the input as it is.
bool RampFileByAngle(const std::string& input, const std::string& output, f32 angle, f32 targetZ, f32 startZ);

// The splitting of every path block of a record list (the generator without
// files). The tool follows the headers read; deepest is the deepest group.
void SplitRecordsIntoPasses(const std::vector<TVectorRecord>& in, std::vector<TVectorRecord>& out,
                            TToolRecord& tool, const TDepthPassParams& params, bool& cancelled, f32& deepest);

// The generator: the input's blocks split into VekAR2.TMP, a re-edit entry
// recorded. False (nothing stored) on a cancel or a file failure.
bool BuildDepthPasses(const std::string& input, TToolRecord& tool, const TParamRecord0& params, bool& cancelled);

// Path blocks (kind 157 records) and the deepest point of a file: line-to
// records at the FEt of the last kind 156 record, points at their z.
i32 CountPathBlocks(const std::string& file, f32& deepest);
i32 CountPathBlocks(const std::vector<TVectorRecord>& recs, f32& deepest);
// Kind 155 records whose second value is above 0.
i32 CountDepthPassedBlocks(const std::string& file);

// The re-edit data of a depth-pass run (kind 100 of the CAM edit store).
#pragma pack(push, 1)
struct TDepthPassReEditBlock {
    f32 mirrorDepth;
    f32 passDepth;
    i16 division;
    f32 rampAngle;
    char order;
    f32 cuttingDepth;
    i32 passCount;
};
#pragma pack(pop)
static_assert(sizeof(TDepthPassReEditBlock) == 23);
constexpr i32 kCamEditDepthPasses = 100;

// Return runs: every contour is followed by its way back to its start.
// Lengths of the forward runs and of forward plus return.
void AddReturnRuns(const std::vector<TVectorRecord>& in, std::vector<TVectorRecord>& out, f64& before, f64& after);
// The same on a file, rewritten in place through its .BAK name; false (the
// file unchanged) on a file failure.
bool WriteReturnPasses(const std::string& file, f64& before, f64& after);

// The tool of a stamp-layer file's 12 header records; false when the file
// has 12 records or fewer or its fifth record is not a 150. alreadySplit:
// the 155 record's second value is above 0.
bool ReadPathHeaderTool(const std::string& file, TToolRecord& tool, bool& alreadySplit);
// One stamp-layer file split with the entry's passes; false when it was left
// alone (no 155 record at the tenth place, a file failure) or cancelled.
bool StampLayerPasses(int n, const TStampPassSettings& settings, bool& cancelled);

}  // namespace quor
