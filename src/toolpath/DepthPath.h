// The depth path of a pointed tool: the path extracted at the tool's
// effective width, whose values give the fraction of that width the tool
// has room for, becomes a path of point records whose depth follows the
// room (V-carving). Optionally the stretches at nearly full depth are left
// out, so that only the rising and falling parts remain.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "toolpath/CorrectionToolRecord.h"

namespace quor {

// Size of the writer's record buffer.
constexpr i32 kDepthRecordBuffer = 1000;
// The clip stage leaves out depths within this of the full depth.
constexpr f32 kDepthClipBand = 0.02f;

// After a RadiusCorrectFile run at core distance c: the path at the row's
// effective width + b into VekAR2.TMP, turned into the depth path appended
// to the destination (clip with strategy 'A'). A width that leaves no room
// above the tip (effective width <= tip width + 0.001) is refused with
// CamError 51.
void BuildDepthPath(const std::string& destination, u8 side, const TCorrectionToolRow& row, f32 c, f32 b);

// Appends the depth path of the extraction file to the destination: depth
// = ((value - 1) k + 1) D within 0..D; kind 11 moves, kind 12 points, kind
// 10 at full depth. colour < 0 draws nothing. k must be a positive number
// (else CamError 51); a short write gives 50.
void WriteDepthPath(const std::string& input, const std::string& destination, u8 clip, f32 k, f32 D, i16 colour);

// The stages of the writer, for one WriteDepthPath run: the clip stage, the
// buffered writer and its flush.
void ClipDepthRecord(u8 kind, f32 depth, f32 x, f32 y);
void AppendDepthRecord(u8 kind, f32 depth, f32 x, f32 y);
void FlushDepthRecords();

void InitDepthPath();

}  // namespace quor
