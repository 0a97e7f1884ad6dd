// What the NC writer does to the job file before it reads it, for the
// dialects that need it: the job turned by 90 degrees into a second work
// file, or every contour of a cylinder job wrapped into a block that turns
// the cylinder to the contour's centre and brackets the contour with the
// start and end snippets.
#pragma once

#include <memory>
#include <string_view>

#include "foundation/files/VectorRecords.h"
#include "nc/NcContext.h"

namespace quor {

// The work file the turned job goes to.
constexpr std::string_view kNcTurnedJobFile = "VekAR3.TMP";

// Record kinds of the cylinder blocks: rapid to the safety height and turn
// to x degrees (y the contour's centre y); position over the contour's
// centre (x, y) and write the start snippet; write the end snippet.
constexpr TVectorRecordKind kNcCylinderTurn = 132;
constexpr TVectorRecordKind kNcCylinderStart = 134;
constexpr TVectorRecordKind kNcCylinderEnd = 130;

// Writes the job turned by 90 degrees (x' = -y, y' = x for the points;
// every other record, the extent records too, copied unchanged) into
// target and draws it in the graphic view, zoomed to the turned extent.
// File failures set CamError.
void TurnJobFile90(std::string_view source, std::string_view target);

// The writer state of the cylinder blocks: the open target, its buffer of
// 5000 records and the degrees per millimetre of the cylinder.
struct TCylinderBlockWriter {
    TFile file;
    std::unique_ptr<TVectorRecord[]> buffer;
    i32 count = 0;
    f32 factor = 1.0f;
    const TVectorRecord* records = nullptr;  // the loaded job
};

// Rewrites the job so that each contour (a start record of kind 11 or 27
// and the kind-10 and kind-12 records after it) becomes: a turn record, a
// start record, the contour, an end record. Other records are copied once;
// a contour of a single record is dropped. The blocks are written beside
// the job, which is replaced only when it was read and the blocks written
// whole; otherwise the job stays as it was and CamError is set, so the
// writer stops.
void SplitJobIntoCylinderBlocks(std::string_view fileName, f32 degreesPerMm);

// The block of records first..last (0-based, inclusive) of the loaded job.
void EmitCylinderBlock(i32 first, i32 last, TCylinderBlockWriter& w);
void AppendRecord(const TVectorRecord& r, TCylinderBlockWriter& w);
void FlushRecordBuffer(TCylinderBlockWriter& w);

// The dialect's preparation of ctx.JobFile before the writer scans it:
// the turned job replaces the job file; the cylinder blocks are made when
// the settings switch the snippet files on and rotary output is on.
void PrepareNcJob(TNcExportContext& ctx);

}  // namespace quor
