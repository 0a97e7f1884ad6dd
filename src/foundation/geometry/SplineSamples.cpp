/*
 * Samples a curve span by span, running x, y and value through the same cubic so that depth
 * follows the curve as the position does. The auxiliary end nodes come from EndExtension and serve
 * as the outer nodes of the first and last span.
 */
#include "foundation/geometry/SplineSamples.h"

#include "foundation/geometry/CubicSmoothing.h"

namespace quor {

namespace {

double SplSampleCoord(double a, double b, double c, double d, double t) {
    const double t2 = t * t, t3 = t2 * t;
    // Gives b at t = 0 and c at t = 1. Evenly spaced nodes stay straight: 0, 1, 2, 3 at t = 0.5
    // give 1.5.
    return 0.5 * (2.0 * b + (c - a) * t + (2.0 * a - 5.0 * b + 4.0 * c - d) * t2 + (3.0 * b - a - 3.0 * c + d) * t3);
}

}  // namespace

TVectorRecord SplineAuxPoint(const TVectorRecord& p0, const TVectorRecord& p1, const TVectorRecord& p2,
                             bool atStart) {
    // The phantom point of the smoothing spline, which reflects a Bezier
    // point of the end chord through the end node.
    return EndExtension(p0, p1, p2, atStart);
}

void SplineSegmentSamples(const TVectorRecord& a, const TVectorRecord& b, const TVectorRecord& c,
                          const TVectorRecord& d, int count, std::vector<TVectorRecord>& out) {
    for (int k = 1; k <= count; ++k) {
        // Copying c keeps rounding out of the joint between spans. Node b is not emitted, so the
        // caller supplies the line's first point.
        if (k == count) {
            out.push_back(MakeRecord(12, c.x, c.y, c.value));
            break;
        }
        const double t = double(k) / double(count);
        out.push_back(MakeRecord(12, f32(SplSampleCoord(a.x, b.x, c.x, d.x, t)),
                                 f32(SplSampleCoord(a.y, b.y, c.y, d.y, t)),
                                 f32(SplSampleCoord(a.value, b.value, c.value, d.value, t))));
    }
}

}  // namespace quor
