// The spiral pattern's build: a height profile (the cross-section) stamped
// along an Archimedean spiral around a centre point, from a start radius to
// an end radius with a fixed pitch per turn; the path's z rises from a start
// z to an end z over the same turns, and full circles can close the spiral
// at its inner end, its outer end or both. The spiral's points come from
// GenerateSpiral (relief_forms/PatternLines.h). docs/relief-tools-bands.md
// gives the rules in full.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/CombineMode.h"
#include "relief/HeightProfiles.h"
#include "relief/ReliefLayers.h"

namespace quor {

constexpr i16 kSpiralOp = -963;

// 'N' no circle, 'E' at the inner end, 'J' at the outer end, 'K' both.
using TSpiralCircles = char;

struct TSpiralPatternParams {
    std::string profile;
    TVectorRecord centre = MakeRecord(10, 0, 0);
    f32 startRadius = 10, endRadius = 0, pitch = 1;
    f32 startAngle = 0, angleStep = 2;  // degrees
    f32 startZ = 0.1f, endZ = 4;
    TSpiralCircles endCircles = 'N';
    f32 baseHeight = 0;
    TCombineMode mode = 1;
};

// The defaults of a new spiral: centred in the layout limits.
TSpiralPatternParams SpiralDefaults();
// ReadRSCHNEObject: object n's values (the defaults at (0, 0) without a
// line); an end-circle letter outside N, E, J, K reads as 'N'.
void ReadRSCHNEObject(i32 n, TSpiralPatternParams& p);
bool WriteRSCHNEObject(const std::string& file, const TSpiralPatternParams& p);

// The z rise per turn: |Z1 - Z0| over the turns |R0 - R1| / P; 0 when
// there are no turns (equal radii) or their number is not finite.
f64 SpiralRisePerTurn(const TSpiralPatternParams& p);
// The spiral's records (GenerateSpiral with the angles in radians); false
// when the values give no spiral.
bool SpiralPathRecords(const TSpiralPatternParams& p, std::vector<TVectorRecord>& records, i32& count);
// SpiralToLayer: the profile points resampled (scales 1) and stamped along
// the spiral's records into the open layer at the base height. Nothing
// when the values give no spiral.
void SpiralToLayer(const TSpiralPatternParams& p, const TProfilePoint* points, i32 pointCount, TReliefRaster& layer,
                   i32& rowIndex);
// RunSpiralPattern: the profile file (more than one byte, else reported)
// copied to SPVERL.TMP, its points loaded, SpiralToLayer.
void RunSpiralPattern(const TSpiralPatternParams& p, TReliefRaster& layer, i32& rowIndex);
// The profile name of a stored spiral before a re-apply.
void ResolveSpiralProfile(std::string& name);
// WriteSpiralCentreContour: VekAR1.TMP becomes the centre's contour, a move
// at the centre and a draw there with z 0; the move keeps the z (the object
// tag) of the file's first record when keepTag is set, else z 0.
bool WriteSpiralCentreContour(const TVectorRecord& centre, bool keepTag);

}  // namespace quor
