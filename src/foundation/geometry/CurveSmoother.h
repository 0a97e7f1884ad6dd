// A sliding-window curve smoother over the cubic smoothing step: points are
// added one at a time, and once the window is full every added point yields
// the sampled points of one span of the smooth curve through them. The end
// of a run evaluates the remaining spans up to the last point.
#pragma once

#include "foundation/geometry/CubicSmoothing.h"

namespace quor {

// Smoother states: points held while the window fills, then full, then
// producing one span per added point.
constexpr u8 kSmootherOnePoint = 1, kSmootherTwoPoints = 2, kSmootherFull = 254, kSmootherProducing = 255;
// Points held by a full window.
constexpr int kSmootherWindow = 3;

struct TCurveSmoother {
    TSmoothState step{};
    TVectorRecord held[kSmootherWindow]{};  // the points before the window is full
    u8 state = 0;                           // 0 empty, 1, 2, 254, 255
    i16 pointsPerSpan = 5;
    // Output of the last add or flush: the span samples, ending at a
    // window point.
    TVectorRecord out[2 * kSmoothPointsMax]{};
    i16 count = 0;
};

// Empties the smoother; window must be 3 (the only window this smoother
// keeps), pointsPerSpan is clamped to 1..80.
void InitCurveSmoother(TCurveSmoother& s, int window, int pointsPerSpan);
// Adds a point; in the producing state out holds the samples of one span
// (pointsPerSpan points from just after the span start up to its end).
void AddSmootherPoint(TCurveSmoother& s, const TVectorRecord& p);
// In the producing state evaluates the last spans in final mode: out holds
// every sample up to the last point added. Otherwise out is empty.
void FlushSmoother(TCurveSmoother& s);

}  // namespace quor
