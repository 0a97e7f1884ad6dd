// The prepared machine job: what the job run, the start choice and the
// machine window know of a job file before it runs. A job file is a vector
// file of 13-byte records made of path blocks; one scan lists per path block
// the tool of its header, its milled length, its contours and its depth, and
// the job's 3D extent. Nothing here draws or asks: the question and the tool
// dialog that repair a job without header are machine/MachineJobDialog.
//
// Record indices (header record, start and end record) count from 0 over the
// whole file. The lists grow with the job: a job of any number of paths is
// listed whole (nothing stored depends on a fixed count).
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ToolRecord.h"
#include "machine/MachineSetupRecord.h"
#include "platform/Pascal.h"

namespace quor {

// One path block of the job.
struct TJobPathInfo {
    i32 headerRecord = 0;  // index of the block's kind-150 record
    i32 contourCount = 0;
    f32 pathDepth = 0;     // deepest FEt of its flat contours and deepest z of its points, mm
};

// Job states.
enum : i16 {
    kMachineJobUsable = 0,
    kMachineJobNotPrepared = -1,  // no job read (the window's tools of the job say 840)
    kMachineJobEmpty = -2,        // no extent
    kMachineJobNoHeader = -3,     // no path header (no kind-157 record)
};

// The run reads to the end of the file.
constexpr i32 kJobToTheEnd = 2147483647;
// The first path record of a job whose file holds no tool record.
constexpr i32 kJobFirstRecordDefault = 12;
// Records read at a time.
constexpr i32 kJobReadBlock = 5000;

struct TMachineJob {
    // One tool per path (entry [pathCount] is the path being read, so the
    // list has pathCount + 1 entries after a scan). In these copies the
    // tool's depth[5] are the path's five cut depths, depthFlags the
    // cut-depth clamp bits and byte 108 the milled length (JobMilledLength).
    std::vector<TToolRecord> tools;
    std::vector<TJobPathInfo> paths;  // as many as tools
    i32 pathCount = 0;
    TVectorRecord extentMin{};  // kind 1: x, y, z minimum
    TVectorRecord extentMax{};  // kind 5: x, y, z maximum
    i16 status = kMachineJobNotPrepared;
    std::string jobFile;     // the vector file to run
    std::string secondFile;  // the job file when the window opens; probe-and-mill keeps its own here
    i16 repetition = 0;
    i32 startRecord = kJobFirstRecordDefault;
    i32 endRecord = kJobToTheEnd;
    i16 startPath = 1, startCutDepth = 1;
    i32 startContour = 1;
    i16 startColumn = 1, startRow = 1;
    // The start the start panel opens with and returns to when cancelled;
    // set only by ResetJobStart.
    i32 savedStartRecord = kJobFirstRecordDefault;
    i16 savedStartPath = 1, savedStartCutDepth = 1;
    i32 savedStartContour = 1;
    i16 savedStartColumn = 1, savedStartRow = 1;
    // A run the machine finishes ends with the end-of-job box over the run
    // window (the machine window's run entries set it for their run).
    bool confirmEnd = false;
};

// The milled length of a path in the job's copy of its tool (byte 108).
inline f32 JobMilledLength(const TToolRecord& tool) { return tool.shownCount; }
inline void SetJobMilledLength(TToolRecord& tool, f32 length) { tool.shownCount = length; }

// The setup's SafetyDistance when FixedSafetyHeight is 'J', else 0.
f32 FixedSafetyDistance(const TMachineSetup& setup);

// The scan of the job file (job.jobFile): the lists, the extent and the
// status (0, -2 empty, -3 no path header; -3 wins). withExtent lets the
// extent records (kinds 1 and 5) widen the extent too; a fixedOff above 0
// replaces every tool's clearance Off. Also ResetJobStart, repetition 0.
// Points with coordinates that are not finite are passed over; lengths and
// extents stay finite whatever the file holds. A file that cannot be read
// sets CamError through the file wrappers and scans as empty.
void ScanMachineJob(TMachineJob& job, bool withExtent, f32 fixedOff);

// Start path, cut depth, contour, column and row 1, start record
// FirstPathRecord, end record to the end; the saved start likewise with
// saved start record 12.
void ResetJobStart(TMachineJob& job);
// The index after the first kind-157 record of the file's first 5000
// records, or 12 when they hold none.
i32 FirstPathRecord(const TMachineJob& job);
// Frees the lists; the job counts as not prepared.
void ReleaseMachineJob(TMachineJob& job);

// The tool a job without header gets (entry 0): "Export Grafik", FEt 1,
// Off 1, FrS 0.1, FWi 10, FrK 0, SnR 2, Vxy 1, EVZ 0.8, Spd 10000, StZ 0,
// station 1, the colour of layer 0.
void DefaultJobTool(TToolRecord& tool);
// Makes tool entry 0 the default tool and the job one path (status stays).
void UseDefaultJobTool(TMachineJob& job);

// Puts a path header for tool entry 0 (block number 0) in front of the job
// file's records and its kind-9 end record behind them. The new file is
// written beside the job (sys::BesideName) and takes the job's place only
// when it was written whole; on any failure the job file stays as it was and the
// result is false (CamError tells the failure). The header's extent and
// record count are those of the whole block.
bool InsertDefaultPathHeader(const TMachineJob& job);

// After the user confirmed a complete default tool: the cut depths and the
// extent's Z maximum from it, the header written; status 0 only when the
// header is in the file, else it stays -3.
void ApplyDefaultPathHeader(TMachineJob& job);

}  // namespace quor
