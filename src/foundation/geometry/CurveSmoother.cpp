/*
 * Turns a stream of points into samples of a smooth curve. After InitCurveSmoother the first three
 * points only fill the window, behind a phantom start point; from the fourth on, each added point
 * runs one smoothing step whose samples land in out. FlushSmoother ends a producing run with a
 * phantom end point and puts the state back to 0.
 */
#include "foundation/geometry/CurveSmoother.h"

#include <algorithm>

namespace quor {

void InitCurveSmoother(TCurveSmoother& s, int window, int pointsPerSpan) {
    (void)window;  // the window of this smoother is always three points
    s = TCurveSmoother{};
    s.pointsPerSpan = i16(std::clamp(pointsPerSpan, 1, kSmoothPointsMax));
    s.step.pointsPerPiece = s.pointsPerSpan;
}

void AddSmootherPoint(TCurveSmoother& s, const TVectorRecord& p) {
    // Cleared on every call, so a point that only fills the window reports no samples instead of
    // the previous call's count.
    s.count = 0;
    TVectorRecord q = MakeRecord(10, p.x, p.y, 0.0f);
    switch (s.state) {
        case 0:
            s.held[0] = q;
            s.state = kSmootherOnePoint;
            return;
        case kSmootherOnePoint:
            s.held[1] = q;
            s.state = kSmootherTwoPoints;
            return;
        case kSmootherTwoPoints: {
            s.held[2] = q;
            // The window: a phantom point before the first, then the three.
            s.step.window[0] = EndExtension(s.held[0], s.held[1], s.held[2], true);
            for (int i = 0; i < kSmootherWindow; ++i) s.step.window[i + 1] = s.held[i];
            SmoothCurveStep(s.step, s.out, 4, 0.0f, false);
            s.state = kSmootherFull;
            return;
        }
        default:
            // The fourth point finds slots 0 to 3 filled and slot 4 free; shifting already then
            // would drop the phantom start point.
            if (s.state == kSmootherProducing)
                for (int i = 0; i < 4; ++i) s.step.window[i] = s.step.window[i + 1];
            s.step.window[4] = q;
            s.count = SmoothCurveStep(s.step, s.out, 5, 0.0f, false);
            s.state = kSmootherProducing;
            return;
    }
}

void FlushSmoother(TCurveSmoother& s) {
    s.count = 0;
    if (s.state != kSmootherProducing) return;
    TSmoothState& w = s.step;
    for (int i = 0; i < 4; ++i) w.window[i] = w.window[i + 1];
    // A phantom point behind the last one closes the curve at it.
    w.window[4] = EndExtension(w.window[1], w.window[2], w.window[3], false);
    s.count = SmoothCurveStep(w, s.out, 5, 0.0f, true);
    s.state = 0;
}

}  // namespace quor
