// Thinning and cleaning of vector files: points that deviate from the path
// by less than the tolerances go, small clockwise specks go, contour ends
// are closed or snapped, points are rounded to a fine grid. The file is
// written aside and replaces the original only when the whole result was
// written, so a failed run leaves it as it was.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

struct TOptimiseArgs {
    i16 minCount = 2;     // contours with fewer records go; 300 or more is 299
    u8 close = 0;         // 1 closes open contours, 0 only snaps nearly closed ones
    f32 grid = 0.001f;    // points rounded to multiples of it (positive)
    f32 minSize = 0.0f;   // a clockwise speck smaller than this in width or height goes
    f32 areaTol = 0.0f;   // a point whose doubled triangle area is at most this goes
    f32 boxTol = 0.0f;    // a point within this of the next in x and y goes
    f32 chordTol = 0.0f;  // a point nearer than this to the chord goes
    i16 colour = 256;     // below 256: counters shown, written records drawn
};

// Colour code of a silent run.
constexpr i16 kOptimiseSilent = 256;

// Counters of the last run, for the status line and the tests.
struct TOptimiseCounts {
    i64 read = 0;
    i64 written = 0;
    i64 contours = 0;
    bool failed = false;  // a write failed; the file was left as it was
};
extern TOptimiseCounts LastOptimiseCounts;

// Optimises the file in place; nothing is done when it cannot be opened. A
// failed write shows error message 8 and leaves the file unchanged.
void OptimisePathFile(const std::string& name, const TOptimiseArgs& args);
void OptimisePathFile(const std::string& name, i16 minCount, u8 close, f32 grid, f32 minSize, f32 areaTol,
                      f32 boxTol, f32 chordTol, i16 colour);

// Fixed tolerances for the tracing and import commands: minimum count 2,
// grid 0.0001, speck 0.01, box tolerance 0.05 x |size|. Scaled closes
// contours and is silent; Sized only snaps and draws in the colour.
void OptimisePathScaled(const std::string& name, f32 size);
void OptimisePathSized(const std::string& name, i16 colour, f32 size);

// Cleans traced contours from both directions; true when the result
// crosses itself or has coincident points.
bool CleanTracedContours(const std::string& name, f32 minSize);

void InitPathOptimiser();

}  // namespace quor
