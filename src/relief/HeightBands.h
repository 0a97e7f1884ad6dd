// Heights of whole relief files: flooding the valleys of a relief up to a
// level (the kernel of command 1789, HeightBandCommands.h) and copying the band of heights between two
// limits into a relief of its own, shifted to start at zero.
//
// Both kernels check their source with CheckReliefFile first: a damaged
// relief (truncated rows, a size beyond the file, steps that are zero or not
// numbers) is refused with ReliefIoState 2 and nothing is written.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "relief/ReliefGrid.h"

namespace quor {

// Every height at or below the level (mm above height 0, z0 not added; the
// raw level Round(level / dz) kept within zmin..zmax) becomes that level,
// unset points too; zmin follows and z0 becomes -zmax dz, so the highest
// point lies at z = 0. The caller rescans the range. Returns the check of
// the file; anything but Ok leaves it as it was.
TReliefCheck FloodReliefFile(const std::string& name, f32 level);

// Writes the target relief: every height v of the source becomes v - low,
// kept within 0..w (w = high - low), and -1 at or below 0 with unsetBelow.
// A band wider than 32767 is halved first (values, low and w divided by 2
// towards zero, dz doubled). zmin is -1 with unsetBelow, else 0; zmax is w.
// Returns the source's check. The target is written only whole: a refused
// source, high <= low, a band wider than 65535, a read that comes up short
// (ReliefIoState 2) or Esc (ReliefIoState 1) leave no target.
TReliefCheck CopyHeightBand(const std::string& sourceName, const std::string& targetName, i32 low, i32 high,
                            bool unsetBelow);

}  // namespace quor
