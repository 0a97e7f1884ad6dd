// Smoothing of a point chain by an Akima-type spline in chord-length
// parameter: each point gets a tangent from the four chords around it, each
// chord becomes a cubic Hermite piece emitted as n points. A sliding window
// of five points advances one point per step; phantom points beyond the ends
// come from reflecting a Bezier point through the end point.
#pragma once

#include "foundation/files/VectorRecords.h"

namespace quor {

constexpr int kSmoothPointsMax = 80;              // points per piece
constexpr double kMinChordLength = 0.00001;

struct TSmoothState {
    TVectorRecord window[5];   // W0..W4; the caller fills and moves them
    double dir[4][3];          // unit directions of W0W1, W1W2, W2W3, W3W4
    double length[4];
    double tangent[3];         // tangent at the start of the next piece
    double coef[3][4];         // current piece: value, tangent, c2, c3
    i16 pointsPerPiece;        // n
    i16 emitted;               // records emitted by the last step
};

// The phantom point behind p2 (atStart false) or before p0 (atStart true).
TVectorRecord EndExtension(const TVectorRecord& p0, const TVectorRecord& p1, const TVectorRecord& p2,
                           bool atStart);
// Unit direction and length of b - a (x, y and, with threeD, z); lengths
// below kMinChordLength count as kMinChordLength.
void ChordDirection(const TVectorRecord& a, const TVectorRecord& b, double d[3], double& length,
                    bool threeD = true);
// One tangent coordinate from the chord directions c+1, c0, c-1, c-2.
double AkimaTangent(double m1, double m0, double mm1, double mm2);
// Cubic coefficients of one coordinate over 0 <= s <= h.
void HermitePiece(double a, double b, double ta, double tb, double h, double coef[4]);
// Appends n points of the current piece (coef, length h) behind state.emitted.
void EmitPiecePoints(TSmoothState& state, TVectorRecord* out, double h, bool threeD, f32 value);

// 3D window step: phase 4 starts (W0..W3 filled), phase 5 advances (W4 new).
// out needs room for 2 n records. Returns the records emitted.
i16 SmoothChainStep(TSmoothState& state, TVectorRecord* out, int phase, bool emitEnd);
// The same in x, y with kind-10 output carrying value; phase 0 with emit
// emits the piece W2W3 with the stored tangent.
i16 SmoothCurveStep(TSmoothState& state, TVectorRecord* out, int phase, f32 value, bool emit);

// Smooths count records into out: a copy of the first record, then n points
// per chord (kind 12). outCount = 1 + (count - 1) n for count >= 2; a chain
// of two points becomes n points on its chord. No record is written at or
// beyond outCapacity (whole pieces are left off).
void SmoothPointChain(const TVectorRecord* records, int count, int pointsPerPiece, i16& outCount,
                      TVectorRecord* out, int outCapacity = 32767);

}  // namespace quor
