// The projection core every body module shares: the path records of a file
// are cut into steps across the body, each point gets the body's depth at
// its place added to its own depth, runs of equal depth are merged, and the
// result is appended to a result file. A body supplies only its depth
// function, the step, its body code and the block size (TBodyCore); the
// screen (the drawn path, the Esc question) comes through hooks so that the
// core runs the same in a test and under the workspace.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"
#include "projection/ProjectionSettings.h"

namespace quor {

// The depth a body adds at a world point (mm, positive into the material).
using BodyDepth = std::function<f64(f64 x, f64 y)>;

struct TBodyCore {
    BodyDepth depth;
    f32 step = 0.1f;     // subdivision step; 0 or less: segments are not cut
    f32 bodyCode = 23;   // into the x of the kind-155 header record
    i32 block = 1000;    // records read per block and held in the output buffer
    // At a contour start a point at the move's position is written always,
    // or (false: the planes, which do not cut segments) only for a kind-10
    // record or a first point on the move.
    bool startPointAlways = true;
    // A subdivided point whose depth lies within this of the last written
    // depth is held back like one on the same depth (0: equal only).
    f32 mergeDepth = 0;
};

// What a run shows on the screen and asks the user; empty hooks draw and
// ask nothing.
struct TBodyRunHooks {
    // 11 move, 10/12 line to the point.
    void (*draw)(u8 kind, f32 x, f32 y) = nullptr;
    // Asked every 20 records: true when the user confirmed an abort.
    bool (*escPressed)() = nullptr;
    // The colour of the drawn paths.
    void (*colour)(i16 colour) = nullptr;
};

// The state of one run of the driver over its files.
struct TBodyRunState {
    bool aborted = false;
    bool nonFinite = false;  // a point without a finite coordinate stopped the run
    f32 zMax = 0;            // the deepest projected point of the run
    f32 zMin = 3.0e38f;      // the highest (the least deep) projected point
    i64 recordsIn = 0, recordsOut = 0;
};

// The output buffer of a core: one block write per full buffer. A point
// (kinds 10, 11, 12, 27) with a coordinate that is not a finite number is
// refused (false); other records (the headers carry names in their bytes)
// go as they are.
class TProjectedOutput {
public:
    TProjectedOutput(const std::string& fileName, i32 capacity);
    ~TProjectedOutput();
    TProjectedOutput(const TProjectedOutput&) = delete;
    TProjectedOutput& operator=(const TProjectedOutput&) = delete;
    bool IsOpen() const { return open_; }
    bool PutProjectedRecord(u8 kind, f32 x, f32 y, f32 value);
    void Put(const TVectorRecord& r);
    void Flush();
    i64 Written() const { return written_; }

private:
    std::string name_;
    std::vector<TVectorRecord> buffer_;
    std::size_t capacity_;
    i64 written_ = 0;
    bool open_ = false;
    struct TImpl;
    TImpl* file_ = nullptr;
};

// Reads a record file in blocks; false at its end or on a read error.
class TRecordBlocks {
public:
    TRecordBlocks(const std::string& fileName, i32 block);
    ~TRecordBlocks();
    TRecordBlocks(const TRecordBlocks&) = delete;
    TRecordBlocks& operator=(const TRecordBlocks&) = delete;
    bool IsOpen() const { return open_; }
    // The next block (short at the end; empty when the file is done).
    bool Next(std::vector<TVectorRecord>& out);

private:
    struct TImpl;
    TImpl* file_ = nullptr;
    i32 block_;
    i32 total_ = 0, done_ = 0;
    bool open_ = false;
};

// The core: the records of input appended to output, each point on the
// body. startDepth is the depth given to kind-10 records (a kind-156 record
// sets it anew). False when the run stopped (abort, a non-finite point, a
// file that would not open).
bool ProjectOntoBody(const std::string& input, const std::string& output, f32 startDepth, const TBodyCore& body,
                     const TBodyRunHooks& hooks, TBodyRunState& run);

// The records of one file copied over another (created anew); false when
// a file would not open or a read fell short.
bool CopyRecordFile(const std::string& from, const std::string& to);

// A tool the projection can use from a path header: depth >= 0, a tip
// width or a corner radius, a feed and a station. A plunge feed below
// 0.001 gives a notice through the hook, whatever the answer.
bool ToolUsableForProjection(const TToolRecord& tool, void (*notice)() = nullptr);

// Reads and writes of the body fields at their record offsets.
f32 ProjectionFieldF32(const TProjectionSettings& s, i32 offset);
void SetProjectionFieldF32(TProjectionSettings& s, i32 offset, f32 value);
u8 ProjectionFieldByte(const TProjectionSettings& s, i32 offset);
void SetProjectionFieldByte(TProjectionSettings& s, i32 offset, u8 value);

}  // namespace quor
