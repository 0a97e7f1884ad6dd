// Path sampling: a flat path of move-to and line-to records is draped over
// a relief. Each line-to segment is walked in small steps, the relief
// height under every step is interpolated bilinearly, steps that a straight
// 3D line through their neighbours already describes within a tolerance are
// dropped, and the rest are written as point records (kind 12, z in the
// value field, a depth that grows downward) behind move-tos (kind 11, z 0).
// Beside it the meander: a file of one-way passes becomes one continuous
// path by reversing every second pass.
//
// Relief milling, the relief clearing drivers and the dental module call
// these kernels; they have no command of their own. Failures are left in
// ReliefIoState (the guarded relief I/O state).
#pragma once

#include <string_view>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "platform/PascalFile.h"
#include "relief/ReliefGrid.h"
#include "relief/ToolHeights.h"

namespace quor {

// How a relief height becomes a path depth: clear, the depth below the
// relief's top; set, max(0, -z0) minus the height in mm. Relief milling
// sets it before each stage; the Z-level slicing reads it too.
extern u8 PathZSignMode;

// Records of the sampler's output buffer and of the meander's blocks.
constexpr i32 kSampleBufferRecords = 200000;
// Records read per block of the float and of the 16-bit sampler.
constexpr i32 kSampleFloatBlock = 2000;
constexpr i32 kSampleInt16Block = 5000;
// Coordinates farther than this from the origin (mm), or not numbers, are
// no positions: such records are skipped.
constexpr f64 kSampleCoordinateLimit = 100000.0;

// Drapes the flat path of the input file over the relief file and writes
// the 3D path to the output file (rewritten). The header (as
// ReadReliefFileHeader gives it) chooses the sampler: kind or sub-kind 10
// float heights, anything else 16-bit heights. The Z offset is subtracted
// from every written height; a negative one counts as 0 and also switches
// the drawing off (otherwise the path is drawn while it is sampled). The
// walking step is max(min(dx, dy), sampleStep / 8). maximumDepth receives
// the largest depth met inside the grid (before the offset), at least 0.
// The float sampler does nothing when ReliefIoState is above 0 on entry. A
// relief the loaders refuse (its state), one whose heights were no numbers
// (state 3) or whose grid steps are not positive numbers (state 2) stops
// the run before the output is created. Esc (confirmed) sets state 1 and
// ends the run after the current block; what was sampled is kept.
void SamplePathFile(std::string_view inputName, std::string_view outputName, std::string_view reliefName,
                    const TReliefHeader& header, f32 zOffset, f32 sampleStep, f32& maximumDepth, f32 tolerance);
// How a path draped over exact heights keeps to them.
enum class TExactSides : u8 {
    // The points take the exact heights and the point reduction above
    // thins them; what dips between them is the lift's
    // (LiftPathFileAboveRelief): the roughing and the pre-pass.
    Below,
    // The finishing: every straight move lies within the tolerance of the
    // exact heights from above as well as from below (the lift keeps the
    // side below along the whole move). The samples lie where a segment
    // crosses the grid's columns and rows (half steps for a cutter whose
    // tip drops more than the tolerance between grid points); between two
    // whose heights step, or that no grid point holds the cutter at both,
    // the middle is taken until the straight move holds there, and where
    // the cutter leaves a grid point's reach (a wall, where it drops off
    // the edge) the move goes straight down or up at the lower side's
    // sample. The samples are then thinned within the tolerance along each
    // segment (both sides), instead of by the window; the walking step is
    // not used.
    Both,
};
// The shortest stretch over which the finishing looks for where the exact
// heights step (mm): half the rounding of a program's coordinates.
constexpr f64 kFollowShortest = 0.0005;
// How far (mm) the samples either side of where the cutter leaves a grid
// point's reach lie from that edge: a written point's coordinates are
// single precision (six hundredths of a micron at a metre), and the lift
// has to see it on the same side.
constexpr f64 kFollowEdgeClear = 0.00025;

// The same with exact heights: each point's depth is the depth reference
// (ToolHeightsDepthReference under PathZSignMode) less the tip height of
// the cutter lowered there onto the relief the heights were loaded from
// (ToolTipHeight; 0 where no grid point lies under the cutter). The relief
// file is not read: its header gives only the walking step. Without heights
// (nullptr) the blend of the relief file's nodes above. The working
// tolerance of the heights (ToolHeightsWorkingTolerance) serves the
// finishing.
void SamplePathFile(std::string_view inputName, std::string_view outputName, std::string_view reliefName,
                    const TReliefHeader& header, f32 zOffset, f32 sampleStep, f32& maximumDepth, f32 tolerance,
                    const TToolHeights* exact, TExactSides sides = TExactSides::Below);

// Keeps the feed moves of a path file (a move-to, whose depth the program
// plunges to, and the kind-12 points after it; depths in the value field)
// at or above the exact heights plus the allowance: from record first on,
// a move-to or point deeper than that by more than
// the tolerance is lifted to it, and a straight move between two points
// that would pass deeper by more than the tolerance gets the points
// SplitMoveAboveRelief finds. A depth is reference minus the tip height
// (ToolHeightsDepthReference for the stage files). The file is rewritten
// only when something changed; false when it could not be read or written
// (ReliefIoState says why).
bool LiftPathFileAboveRelief(std::string_view fileName, i64 first, const TToolHeights& exact, f64 reference,
                             f32 allowance, f32 tolerance);
// The records of a vector file (0 when it is missing or unreadable).
i64 PathFileRecords(std::string_view fileName);

// ---- The point reduction (one window for the program) ------------------------------

// The window restarts at the point: W[0] = p, count 1.
void RestartReduction(const TVectorRecord& p);
// Hands a sampled point (kind 12, z in value) to the reduction. True when a
// point has to be written; it is returned in written. The tolerance shrinks
// as the window fills (t up to 5 points, t/2 up to 9, t/5 beyond).
bool ReduceSampledPoint(const TVectorRecord& p, f32 tolerance, TVectorRecord& written);
// The points in the window (for tests and checks).
i32 ReductionWindowCount();

// ---- Writing ------------------------------------------------------------------------

// The sampler's output: a guarded file behind a buffer of 200000 records.
struct TSampleWriter {
    TFile file;
    std::vector<TVectorRecord> buffer;
    TVectorRecord last{};
    bool haveLast = false;
    bool failed = false;  // a block did not arrive
};
// Creates the file (guarded rewrite, 13-byte records); false when it failed.
bool OpenSampleWriter(TSampleWriter& w, std::string_view name);
// Drops a record whose kind, x and y equal those written just before
// (whatever its z); writes the buffer out when it is full.
void EmitSampledRecord(TSampleWriter& w, const TVectorRecord& r);
// Writes out what the buffer holds and closes the file.
void CloseSampleWriter(TSampleWriter& w);

// ---- The meander ---------------------------------------------------------------------

// Rewrites the vector file so that its one-way passes form one meander:
// the 1st, 3rd, ... pass forward, the 2nd, 4th, ... reversed, every pass
// after the first without its move-to. The file is first renamed to its
// ".BAK" name and rewritten from it; the backup is erased only when the new
// file was written whole, otherwise the new file is erased and the backup
// gets the file's name again. Nothing while ReliefIoState is above 0.
void LinkPassesAlternating(std::string_view fileName);

// Module init: the sign mode clear, the window empty.
void InitPathSampling();

}  // namespace quor
