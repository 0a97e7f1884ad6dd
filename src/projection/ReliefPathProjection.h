// Paths laid onto a relief: every segment of a path file is subdivided,
// the relief depth (ReliefSampler.h) under each point is added, and runs
// of equal depth keep only their first and last point.
//
// Two kernels share the sampler and the depth rule:
// - ProjectPathsOntoRelief: the relief whole in memory; line records (10)
//   behind moves (11) become moves and points (12) with the relief depth
//   less an offset. The relief workspace's milling diagnosis calls it as
//   the projection of lines onto a relief.
// - ProjectOntoRelief: the relief body's core for one source file,
//   reading the relief two rows at a time; the path's own depths are kept
//   and the relief's added, header records are copied (the body code 33
//   into the kind-155 record).
#pragma once

#include <string_view>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/ReliefLayers.h"

namespace quor {

// The body code of the relief body in the result files' kind-155 record.
constexpr f32 kReliefBodyCode = 33.0f;
// The out state of a run the user stopped with Esc.
constexpr i16 kReliefRunStopped = 4;
// Records of the readers' blocks and of the output buffers.
constexpr i32 kReliefPathBlock = 5000;
constexpr i32 kReliefBodyBlock = 1000;
constexpr i32 kReliefBodyBuffer = 5000;

struct TReliefPathRun {
    f32 maxDepth = 0;     // the largest relief depth met
    i16 state = 0;        // 0, or kReliefRunStopped
    i32 unsetPoints = 0;  // points over unset cells, given depth 0
    bool refused = false; // the relief failed the file check: nothing written
};

// The relief file is checked (CheckReliefFile) and read whole; a refused
// one leaves the output untouched. The step is max(min(dx, dy), length /
// 8); a negative offset counts as 0 and switches the drawing off. The
// output is written anew.
void ProjectPathsOntoRelief(std::string_view source, std::string_view output, std::string_view reliefFile,
                            f32 length, f32 offset, bool zSign, TReliefPathRun& run);
// The same over a relief already in memory (rows in file order).
void ProjectPathsOntoRaster(std::string_view source, std::string_view output, const TReliefRaster& relief,
                            f32 length, f32 offset, bool zSign, TReliefPathRun& run);

// One file of the relief body: the source read in blocks of 1000 records,
// the result appended (created when missing). startDepth is the depth of
// line records (10) until a kind-156 record sets another. Steps are the
// subdivision along x and y. Esc after a block sets stop and ends the run.
struct TReliefBodyRun {
    f32 maxDepth = 0;
    i32 unsetPoints = 0;
    bool stop = false;
    bool failed = false;  // a file did not open or a block did not arrive
};
void ProjectOntoRelief(std::string_view source, std::string_view result, std::string_view reliefFile,
                       const TReliefHeader& header, bool zSign, f32 stepX, f32 stepY, f32 startDepth,
                       TReliefBodyRun& run);

// The number in characters 11 to 40 of a relief name that starts with
// "STL #ZKORR"; false when it has none or it is no number.
bool ReliefCorrectionValue(std::string_view name, f32& value);

}  // namespace quor
