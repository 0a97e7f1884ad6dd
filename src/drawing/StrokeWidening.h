// Wider single-line strokes: a contour replaced by n parallel strokes over a
// total width, joined into one path that runs back and forth across the
// width; and the end of a stroke moved to a gap before the line of a
// neighbouring segment.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Parameter record 0: total width W (f32, byte 4), stroke count n (u16,
// byte 8), gap G (f32, byte 10).
struct TStrokeSettings {
    f32 width = 1.0f;
    u16 count = 2;
    f32 gap = 0.1f;
};
constexpr i32 kStrokeWidthAt = 4, kStrokeCountAt = 8, kStrokeGapAt = 10;
TStrokeSettings ReadStrokeSettings();
void StoreStrokeSettings(const TStrokeSettings& s);

// The n strokes of the contour in the file spread over the width W, as one
// path (the first record keeps its kind, all others are line records).
// Offsets are thinned at the stroke distance and drawn in the colour.
std::vector<TVectorRecord> WidenStrokeFile(const std::string& contour, f32 width, u16 count, i16 colour);

// Moves the end E of the contour (its start when atStart) to the gap g from
// where the line E-F (F its neighbour) meets the line a-b, on F's side, or
// onto F when F lies nearer than g. False for parallel lines or a contour of
// fewer than two records (unchanged).
bool ShortenEndAtLine(std::vector<TVectorRecord>& contour, bool atStart, const TVectorRecord& a,
                      const TVectorRecord& b, f32 g);

}  // namespace quor
