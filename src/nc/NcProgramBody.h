// The middle of a DIN/ISO program: the job's path records become approach,
// positioning, line and arc blocks in the order the job gives them, while
// the same path is drawn into the view. Path headers only request feed,
// depth and tool; the positioning writer changes the tool lazily before
// the next positioning block.
#pragma once

#include "nc/NcContext.h"

namespace quor {

// The fitted job: the writer's own scratch, which no other part reads or
// writes, so that an export leaves the workspaces' VekAR*.TMP files alone
// (the projection workspace holds its graphic source in VekAR2.TMP).
constexpr const char* kNcFittedJobFile = "VekARFit.TMP";
// Parameter record 0 and the arc fitting tolerance in it.
constexpr int kNcGeneralRecord = 0;
constexpr int kNcGeneralRecordSize = 165;
constexpr int kNcArcToleranceOffset = 27;

// Walks ctx.JobFile and writes its blocks. Stops after the record where a
// write failed; a confirmed Esc (polled after each block of 5000 records)
// sets BodyAborted.
void WriteProgramBody(TNcExportContext& ctx);

// Snaps the job to the output grid and fits its point runs into arcs
// (kNcFittedJobFile becomes the job), unless rotary output, the dialect or a
// tolerance of 0 in parameter record 0 rule it out. An Esc in the fitting
// sets BodyAborted.
void PrepareArcFitting(TNcExportContext& ctx);
// The dialect's depth offset taken off z, never below 0.
void ApplyDepthOffset(f32& z, const TNcExportContext& ctx);
// The offset of the drill head a tool number above 1000 selects.
void ApplyHeadOffset(f32& x, f32& y, const TNcExportContext& ctx);
// Dialect 55 in wrap mode: y less the cylinder block's y offset.
void ApplyWrapOffset(TVectorRecord& record, const TNcExportContext& ctx);
// The record lies on the move target at the output resolution.
bool IsPlungeAtMoveTarget(const TVectorRecord& record, const TNcExportContext& ctx);
// Dialect 55 in wrap mode: the start or end snippet of a cylinder block.
void InsertDinSnippet(bool start, TNcExportContext& ctx);

}  // namespace quor
