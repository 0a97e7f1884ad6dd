// The job file before output: its statistics (contours, path blocks,
// lengths), a start position kept consistent over block, contour, record and
// travelled length, the cut that makes the job start there, and the cut down
// to one tool's path block. A job is rewritten through a temporary file that
// replaces it only when complete, so a failed write leaves the old job.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

struct TJobContour {
    i32 start = 0;     // its move record
    i32 lastDraw = 0;  // its last draw record (the start when it has none)
    f32 length = 0.0f;
};
struct TJobBlock {
    i32 headerStart = 0;  // its kind-1 record
    i32 end = 0;          // its kind-9 record
    f32 length = 0.0f;
};
// The tables grow with the job.
struct TJobStatistics {
    i32 toolHeaders = 0;  // kind-157 records
    i32 records = 0;
    f32 totalLength = 0.0f;
    i32 blockEnds = 0;
    std::vector<TJobContour> contours;
    std::vector<TJobBlock> blocks;
};

// One pass over the job's records.
void BuildJobStatistics(const std::vector<TVectorRecord>& job, TJobStatistics& s);

struct TJobPosition {
    i32 block = 0;
    i32 contour = 0;
    i32 record = 0;
    f32 length = 0.0f;  // travelled before the record
};
enum class TJobItem : u8 { Block, Contour, Record, Length };
// Sets the other three items from the one that changed.
void SyncJobPosition(const std::vector<TVectorRecord>& job, const TJobStatistics& s, TJobItem changed,
                     TJobPosition& p);

// The job starting at the position: block b's header (when the job has
// headers), the start record (never inside the header; a draw becomes a move,
// a point is preceded by a move to it), then the rest, the header's count
// patched at the first end record.
std::vector<TVectorRecord> JobCutAt(const std::vector<TVectorRecord>& job, const TJobStatistics& s,
                                    const TJobPosition& p);
// The block whose kind-150 record lies at position: from its header start to
// its end record.
std::vector<TVectorRecord> JobToolBlock(const std::vector<TVectorRecord>& job, i32 kind150Position);

// Writes the records to a temporary file beside the job and puts it in the
// job's place; false (the job unchanged) when the write fails.
bool ReplaceJobFile(const std::string& jobFile, const std::vector<TVectorRecord>& recs);

}  // namespace quor
