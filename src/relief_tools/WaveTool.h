// The wave tool's build: a band with the cross-section of a profile file
// laid along one contour whose height changes from a start height through
// a middle zone of constant height to an end height, joined by two
// S-shaped transitions (cubic Bezier curves). Heights are multiples of the
// band's own height. The height path is stamped as the weave's is
// (WeaveTool.h). docs/relief-tools-bands.md gives the rules in full.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/HeightProfiles.h"
#include "relief/ReliefLayers.h"
#include "toolpath/ReliefObjectProps.h"

namespace quor {

constexpr i16 kWaveOp = -961;
constexpr i16 kWaveCommand = 1818;
// The step count of the transitions, in the tool and on re-application
// alike (the rebuild gives the relief of the apply).
constexpr i32 kWaveSteps = 40;

// The stored parameters, in the order of the RWEAS1 line.
using TWaveParams = TWaveProps;

TWaveParams WaveDefaults();
// ReadRWEAS1Object: object n's values (the defaults without a line); numbers
// that are not finite become the defaults, the others keep the menu's
// limits.
void ReadRWEAS1Object(i32 n, TWaveParams& p);
bool WriteRWEAS1Object(const std::string& file, const TWaveParams& p);
void SanitizeWaveParams(TWaveParams& p);

// The transition curve from (0, from) to (length, to) with its inflection
// at the fraction: the cubic Bezier (0, from), (f·length, from),
// (f·length, to), (length, to) flattened into steps + 1 points and
// resampled.
void WaveTransitionCurve(f32 length, f32 fraction, f32 from, f32 to, i32 steps, TProfileCurve& curve);
// The height path of the wave; input's values are overwritten with the
// positions. Sets ReliefIoState (0 when built; 2 fewer than two records;
// 3 several contours or a middle zone leaving less than 0.01 mm).
void BuildWavePath(std::vector<TVectorRecord>& input, i32 count, std::vector<TVectorRecord>& output, i32 steps,
                   const TWaveParams& p, f32 bandHeight, i32& outCount);
// The wave of VekAR1.TMP into the open layer.
void WaveIntoLayer(const TWaveParams& p, i32 steps, u8 stampFlag, TReliefRaster& layer, i32& rowIndex);
// GenerateWave: the same into the working relief, merged with the mode.
void GenerateWave(const TWaveParams& p, i32 steps, u8 stampFlag);

}  // namespace quor
